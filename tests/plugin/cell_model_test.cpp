// CellModel on its own, without a plane: what each binding did, and the
// changed cells it and setAll report, each as it is made.
#include "plugin/ui/cell_model.h"

#include <gtest/gtest.h>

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

}  // namespace
