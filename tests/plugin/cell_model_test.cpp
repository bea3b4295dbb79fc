// CellModel on its own, without a plane: what each binding did, and the
// changed cells it and setAll report, each as it is made.
#include "plugin/ui/cell_model.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace {

using ZelmovPlus::CellBinding;
using ZelmovPlus::CellChanges;
using ZelmovPlus::CellModel;

constexpr uint16_t kStride = 45;

// Records each reported cell with the values of the watched cell at that
// moment.
struct Recorder final : CellChanges {
  const uint8_t* watched = nullptr;
  std::vector<std::pair<uint32_t, uint32_t>> cells;
  std::vector<uint8_t> watchedThen;
  void cellChanged(uint32_t column, uint32_t row) override {
    cells.emplace_back(column, row);
    if (watched != nullptr) watchedThen.push_back(*watched);
  }
};

TEST(CellModelBinding, ReportsTheCellsChangedSinceTheLastBinding) {
  uint8_t cells[3][kStride] = {};
  CellModel model;
  Recorder changes;
  EXPECT_EQ(model.bind(4, 3, kStride, nullptr, &changes), CellBinding::kUnbound);
  EXPECT_EQ(model.bind(4, 3, kStride, &cells[0][0], &changes), CellBinding::kResized);
  EXPECT_TRUE(changes.cells.empty());  // a new size has nothing to compare with

  cells[0][3] = 1;
  cells[2][1] = 1;
  cells[2][5] = 1;  // past the columns: not a cell of the grid
  EXPECT_EQ(model.bind(4, 3, kStride, &cells[0][0], &changes), CellBinding::kCompared);
  EXPECT_EQ(changes.cells, (std::vector<std::pair<uint32_t, uint32_t>>{{3, 0}, {1, 2}}));
  EXPECT_EQ(model.shadow()[3], 1);

  // Nothing changed since: nothing reported; a null listener is allowed.
  changes.cells.clear();
  EXPECT_EQ(model.bind(4, 3, kStride, &cells[0][0], &changes), CellBinding::kCompared);
  EXPECT_TRUE(changes.cells.empty());
  cells[1][1] = 1;
  EXPECT_EQ(model.bind(4, 3, kStride, &cells[0][0], nullptr), CellBinding::kCompared);
  EXPECT_EQ(model.bind(5, 3, kStride, &cells[0][0], &changes), CellBinding::kResized);
  EXPECT_TRUE(changes.cells.empty());
}

TEST(CellModelEditing, SetAllReportsEachCellAsItChanges) {
  uint8_t cells[2][kStride] = {};
  cells[0][0] = 1;
  CellModel model;
  ASSERT_EQ(model.bind(3, 2, kStride, &cells[0][0], nullptr), CellBinding::kResized);
  Recorder changes;
  changes.watched = &cells[1][2];  // the last cell to change
  EXPECT_TRUE(model.setAll(1, &changes));
  // (0, 0) holds 1 already; every other cell is told of in row order, while
  // the cells after it still hold their old value.
  EXPECT_EQ(changes.cells, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
  EXPECT_EQ(changes.watchedThen, (std::vector<uint8_t>{0, 0, 0, 0, 1}));
  EXPECT_TRUE(model.setAll(0, nullptr));
  EXPECT_EQ(cells[1][2], 0);
}

// Bindings compare eight cells at a time: every width from 1 to 45 (whole
// words, a tail, fewer cells than a word), changes in the first and last
// cell of a word, and bytes past the columns that differ but are no cells.
TEST(CellModelBinding, ReportsTheSameCellsAsACellByCellComparison) {
  std::mt19937 random(7);
  for (uint16_t columns = 1; columns <= 45; ++columns) {
    const uint16_t rows = static_cast<uint16_t>(1 + random() % 35);
    std::vector<uint8_t> cells(static_cast<size_t>(kStride) * rows);
    for (uint8_t& c : cells) c = static_cast<uint8_t>(random() % 3 == 0 ? random() : 0);
    CellModel model;
    ASSERT_EQ(model.bind(columns, rows, kStride, cells.data(), nullptr), CellBinding::kResized);
    for (int round = 0; round < 4; ++round) {
      std::vector<uint8_t> before(model.shadow(), model.shadow() + cells.size());
      const int edits = round == 0 ? 0 : static_cast<int>(random() % 40);
      for (int i = 0; i < edits; ++i) cells[random() % cells.size()] = static_cast<uint8_t>(random() % 4);
      std::vector<std::pair<uint32_t, uint32_t>> expected;
      for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < columns; ++c) {
          const size_t i = r * kStride + c;
          if (cells[i] != before[i]) expected.emplace_back(c, r);
          if (cells[i] != before[i]) before[i] = cells[i];
        }
      }
      Recorder changes;
      ASSERT_EQ(model.bind(columns, rows, kStride, cells.data(), &changes), CellBinding::kCompared);
      ASSERT_EQ(changes.cells, expected) << columns << " columns, round " << round;
      // The shadow takes the cells' values, and keeps its own past the columns.
      ASSERT_EQ(std::vector<uint8_t>(model.shadow(), model.shadow() + cells.size()), before) << columns;
    }
  }
}

// With a minimum below 2, too-small marks (7) go back to 3 wherever they are
// in a row, and bytes past the columns are left alone.
TEST(CellModelLabelling, MarksReturnToSetCellsAtEveryPosition) {
  for (uint16_t columns : {1, 7, 8, 9, 16, 33, 45}) {
    std::vector<uint8_t> cells(kStride * 2, 7);
    CellModel model;
    ASSERT_EQ(model.bind(columns, 2, kStride, cells.data(), nullptr), CellBinding::kResized);
    for (size_t i = 0; i < cells.size(); ++i) {
      const bool inGrid = i % kStride < columns;
      ASSERT_EQ(cells[i], inGrid ? 3 : 7) << columns << " columns, byte " << i;
    }
  }
}

}  // namespace
