// MotionBlockDetector: marking, 4-connected blobs, the minimum size, refusals,
// and the fill checked against a plain reference labelling on random maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "plugin/motion_block_detector.h"

namespace {

using ZelmovPlus::DetectorParameters;
using ZelmovPlus::kMapColumns;
using ZelmovPlus::kMapRows;
using ZelmovPlus::MotionBlockDetector;
using ZelmovPlus::MotionMap;

using Display = uint8_t[kMapRows][kMapColumns];

// Zeroing the whole record first leaves the cells beyond columns and rows at 0 too, so a test can
// build on any grid size without stray values. The valid word has to be exactly 1: evaluate
// refuses both 0 and 2, as Refusals checks.
MotionMap emptyMap(int columns, int rows, bool levels = false) {
  MotionMap map;
  std::memset(&map, 0, sizeof map);
  map.valid = 1;
  map.levels = levels ? 1 : 0;
  map.columns = columns;
  map.rows = rows;
  return map;
}

// The mask is filled over all 35 x 45 cells, not just the grid of one test, so the same parameters
// suit any grid. With the default threshold of 1, any non-zero level counts as active.
DetectorParameters allIn(uint16_t minimum, uint8_t threshold = 1) {
  DetectorParameters p;
  p.minimumObjectSize = minimum;
  p.thresholdByte = threshold;
  std::memset(p.mask, 1, sizeof p.mask);
  return p;
}

// init has to run before setParameters, which returns 1 on a detector without a grid and compares
// the minimum size with that grid. The checks are EXPECT because gtest's ASSERT macros do not
// compile in a function that returns a value.
std::unique_ptr<MotionBlockDetector> ready(int columns, int rows, const DetectorParameters& p) {
  auto d = std::make_unique<MotionBlockDetector>();
  EXPECT_EQ(d->init(columns, rows), 0);
  EXPECT_EQ(d->setParameters(p), 0);
  return d;
}

// The alarm starts at -1, so a result that was not written cannot pass for 0 or 1. The display is
// thrown away; tests that look at it call the member directly.
int evaluate(MotionBlockDetector& d, const MotionMap& map) {
  int alarm = -1;
  Display display;
  EXPECT_EQ(d.evaluate(map, &alarm, display), 0);
  return alarm;
}

// The sizes end at the first 0, which cannot be a real size because a blob has at least one cell.
// The kCells bound ends the loop if no zero entry comes before it.
std::vector<int> blobSizes(const MotionBlockDetector& d) {
  std::vector<int> sizes;
  for (int i = 0; i < MotionBlockDetector::kCells && d.blobSize(i) != 0; ++i) sizes.push_back(d.blobSize(i));
  return sizes;
}

// The map has no active cell and the blob list stays empty, so the alarm here comes from the
// minimum alone and not from a blob that reached it.
TEST(MotionBlockDetector, MinimumSizeZeroAlwaysAlarms) {
  auto d = ready(10, 10, allIn(0));
  EXPECT_EQ(evaluate(*d, emptyMap(10, 10)), 1);
  EXPECT_TRUE(blobSizes(*d).empty());
}

TEST(MotionBlockDetector, SingleCellAgainstMinimumOneAndTwo) {
  MotionMap map = emptyMap(33, 26);
  map.cells[12][20] = 1;
  EXPECT_EQ(evaluate(*ready(33, 26, allIn(1)), map), 1);
  EXPECT_EQ(evaluate(*ready(33, 26, allIn(2)), map), 0);
}

// The two cells touch only at a corner. With a minimum of 2 the alarm must stay 0, since sizes are
// judged per blob and not summed. The second pass reuses the detector: a size left over from the
// first would show up as {3, 1}.
TEST(MotionBlockDetector, CornerContactGivesTwoBlobs) {
  MotionMap map = emptyMap(5, 5);
  map.cells[1][1] = 1;
  map.cells[2][2] = 1;
  auto d = ready(5, 5, allIn(2));
  EXPECT_EQ(evaluate(*d, map), 0);
  EXPECT_EQ(blobSizes(*d), (std::vector<int>{1, 1}));
  map.cells[1][2] = 1;  // an edge joins them
  EXPECT_EQ(evaluate(*d, map), 1);
  EXPECT_EQ(blobSizes(*d), (std::vector<int>{3}));
}

// 45 x 35 is 1575 cells, the largest blob there can be. The minimum equals it, so the size
// comparison has to be inclusive.
TEST(MotionBlockDetector, FullGridIsOneBlob) {
  MotionMap map = emptyMap(45, 35);
  std::memset(map.cells, 1, sizeof map.cells);
  auto d = ready(45, 35, allIn(1575));
  EXPECT_EQ(evaluate(*d, map), 1);
  EXPECT_EQ(blobSizes(*d), (std::vector<int>{1575}));
}

TEST(MotionBlockDetector, LevelsThresholdAndMask) {
  DetectorParameters p = allIn(1, 200);
  p.mask[0][2] = 0;
  auto d = ready(4, 1, p);
  MotionMap map = emptyMap(4, 1, /*levels=*/true);
  map.cells[0][0] = 200;  // active
  map.cells[0][1] = 0;
  map.cells[0][2] = 255;  // outside the mask
  map.cells[0][3] = 199;  // below the threshold
  int alarm = -1;
  Display display;
  ASSERT_EQ(d->evaluate(map, &alarm, display), 0);
  EXPECT_EQ(alarm, 1);
  EXPECT_EQ(display[0][0], 1);
  EXPECT_EQ(display[0][2], 0);
  EXPECT_EQ(display[0][3], 0);
  EXPECT_EQ(blobSizes(*d), (std::vector<int>{1}));
  // A one-bit map ignores the threshold byte.
  MotionMap bits = emptyMap(4, 1);
  // The cell value 1 is far below the threshold of 200 still set in the detector, yet it counts.
  // Column 3 is inside the mask; only column 2 was taken out.
  bits.cells[0][3] = 1;
  EXPECT_EQ(evaluate(*d, bits), 1);
}

TEST(MotionBlockDetector, DisplayAlwaysCovers35By45) {
  auto d = ready(3, 2, allIn(1));
  MotionMap map = emptyMap(3, 2);
  std::memset(map.cells, 1, sizeof map.cells);  // beyond the grid too
  int alarm = -1;
  Display display;
  std::memset(display, 0xEE, sizeof display);
  ASSERT_EQ(d->evaluate(map, &alarm, display), 0);
  for (int r = 0; r < kMapRows; ++r) {
    for (int c = 0; c < kMapColumns; ++c) ASSERT_EQ(display[r][c], (r < 2 && c < 3) ? 1 : 0) << r << "," << c;
  }
  // The map's own cells may be the display.
  ASSERT_EQ(d->evaluate(map, &alarm, map.cells), 0);
  // With input and output in the same array the evaluation replaces the map: cell [2][0] held 1
  // before, lies below the two grid rows and comes back as 0.
  EXPECT_EQ(map.cells[1][2], 1);
  EXPECT_EQ(map.cells[2][0], 0);
}

TEST(MotionBlockDetector, Refusals) {
  MotionBlockDetector uninitialised;
  int alarm = -1;
  Display display;
  std::memset(display, 0xEE, sizeof display);
  EXPECT_EQ(uninitialised.evaluate(emptyMap(3, 3), &alarm, display), 1);
  EXPECT_EQ(uninitialised.setParameters(allIn(1)), 1);

  // With a minimum of 0 an accepted evaluation would set the alarm to 1, so the -1 and the 0xEE
  // checked further down show that none of the refused calls wrote its outputs.
  auto d = ready(10, 8, allIn(0));
  MotionMap valid2 = emptyMap(10, 8);
  valid2.valid = 2;
  EXPECT_EQ(d->evaluate(valid2, &alarm, display), 1);
  EXPECT_EQ(d->evaluate(emptyMap(11, 8), &alarm, display), 1);
  EXPECT_EQ(d->evaluate(emptyMap(10, 7), &alarm, display), 1);
  MotionMap invalid = emptyMap(10, 8);
  invalid.valid = 0;
  EXPECT_EQ(d->evaluate(invalid, &alarm, display), 1);
  EXPECT_EQ(alarm, -1);
  EXPECT_EQ(display[0][0], 0xEE);
  // After reset even a map that fits the former 10 x 8 grid is refused until init runs again.
  d->reset();
  EXPECT_EQ(d->evaluate(emptyMap(10, 8), &alarm, display), 1);
}

// One detector is carried through the whole test, so each block depends on the state the one
// before it left behind.
TEST(MotionBlockDetector, InitAndParameters) {
  MotionBlockDetector d;
  EXPECT_EQ(d.init(46, 10), 1);
  EXPECT_EQ(d.init(10, 36), 1);
  EXPECT_FALSE(d.initialised());
  EXPECT_EQ(d.init(45, 35), 0);
  DetectorParameters p = allIn(7, 150);
  p.mask[0][0] = 0;
  p.mask[34][44] = 9;  // any non-zero value is "in"
  EXPECT_EQ(d.setParameters(p), 0);
  EXPECT_EQ(d.thresholdByte(), 150);
  EXPECT_EQ(d.minimumObjectSize(), 7);
  // maskCell takes the column first, while the mask array is indexed by row first: maskCell(44,
  // 34) reads what was put into mask[34][44], and the 9 there comes back as 1.
  EXPECT_EQ(d.maskCell(0, 0), 0);
  EXPECT_EQ(d.maskCell(44, 34), 1);
  // A failed init leaves everything as it was.
  EXPECT_EQ(d.init(46, 1), 1);
  EXPECT_EQ(d.columns(), 45);
  EXPECT_EQ(d.thresholdByte(), 150);
  // init resets the threshold, the minimum and the mask over its grid only.
  EXPECT_EQ(d.init(20, 16), 0);
  EXPECT_EQ(d.thresholdByte(), 1);
  EXPECT_EQ(d.minimumObjectSize(), 1);
  EXPECT_EQ(d.maskCell(0, 0), 1);
  EXPECT_EQ(d.maskCell(44, 34), 1);
  // A minimum above the grid keeps the new mask, not the new values.
  DetectorParameters big = allIn(321, 90);
  // The cleared cell tells the new mask from the one init set to 1. A refused call is therefore
  // not without effect: 321 is one more than 20 x 16, the values stay at 1, but the mask has
  // changed.
  big.mask[1][1] = 0;
  EXPECT_EQ(d.setParameters(big), 1);
  EXPECT_EQ(d.maskCell(1, 1), 0);
  EXPECT_EQ(d.minimumObjectSize(), 1);
  EXPECT_EQ(d.thresholdByte(), 1);
  big.minimumObjectSize = 320;  // exactly 20 x 16
  EXPECT_EQ(d.setParameters(big), 0);
  EXPECT_EQ(d.minimumObjectSize(), 320);
}

// Breadth-first 4-connected labelling in scan order, as a reference.
std::vector<int> referenceBlobs(const MotionMap& map, const DetectorParameters& p) {
  std::vector<int> seen(kMapRows * kMapColumns, 0);
  // The bounds are tested before the mask and the cells are read, so the fill below may ask about
  // neighbours at row -1 or one past the last column.
  auto active = [&](int r, int c) {
    if (r < 0 || c < 0 || r >= map.rows || c >= map.columns || p.mask[r][c] == 0) return false;
    return map.levels == 1 ? map.cells[r][c] >= p.thresholdByte : map.cells[r][c] != 0;
  };
  std::vector<int> sizes;
  // Blobs are found at their first cell in row order, which fixes the order of the sizes. The
  // detector must list them in the same order, because the test compares the two vectors as they
  // stand.
  for (int r = 0; r < map.rows; ++r) {
    for (int c = 0; c < map.columns; ++c) {
      if (!active(r, c) || seen[r * kMapColumns + c]) continue;
      std::vector<std::pair<int, int>> queue{{r, c}};
      seen[r * kMapColumns + c] = 1;
      // Nothing is removed from the queue; the index walks it while it grows, so its final length
      // is the blob size.
      for (size_t i = 0; i < queue.size(); ++i) {
        // The pair is copied. A reference into the queue would dangle as soon as push_back
        // reallocates.
        const auto [y, x] = queue[i];
        const int dy[4] = {0, -1, 1, 0};
        const int dx[4] = {-1, 0, 0, 1};
        for (int k = 0; k < 4; ++k) {
          const int ny = y + dy[k];
          const int nx = x + dx[k];
          if (active(ny, nx) && !seen[ny * kMapColumns + nx]) {
            // Cells are marked when queued, not when visited. In a 2 x 2 block the last cell is
            // reached from two neighbours and would otherwise be counted twice.
            seen[ny * kMapColumns + nx] = 1;
            queue.push_back({ny, nx});
          }
        }
      }
      sizes.push_back(static_cast<int>(queue.size()));
    }
  }
  return sizes;
}

// The seed is fixed, so the round number printed by a failing check can be found again.
TEST(MotionBlockDetector, MatchesReferenceOnRandomMaps) {
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    const int columns = 1 + static_cast<int>(random() % 45);
    const int rows = 1 + static_cast<int>(random() % 35);
    const bool levels = (random() & 1) != 0;
    const int density = static_cast<int>(random() % 100);
    MotionMap map = emptyMap(columns, rows, levels);
    for (int r = 0; r < kMapRows; ++r) {
      for (int c = 0; c < kMapColumns; ++c) {
        // Cells outside the grid are filled as well, so a detector that looked past its columns or
        // rows would disagree with the reference. The density ranges from 0, an empty map, to 99
        // in 100.
        map.cells[r][c] = static_cast<int>(random() % 100) < density ? static_cast<uint8_t>(random()) : 0;
      }
    }
    DetectorParameters p = allIn(static_cast<uint16_t>(random() % 40), static_cast<uint8_t>(random()));
    for (int r = 0; r < kMapRows; ++r) {
      for (int c = 0; c < kMapColumns; ++c) p.mask[r][c] = (random() % 8) != 0 ? 1 : 0;
    }
    MotionBlockDetector d;
    ASSERT_EQ(d.init(columns, rows), 0);
    // A 5 x 4 grid has 20 cells, so minimums from 21 to 39 are refused there and the round ends
    // without a comparison.
    if (d.setParameters(p) != 0) continue;  // minimum above the grid
    const std::vector<int> expected = referenceBlobs(map, p);
    const int alarm = evaluate(d, map);
    ASSERT_EQ(blobSizes(d), expected) << round;
    // The zero case needs its own test: any_of over an empty list is false, but a minimum of 0
    // alarms without any blob.
    const bool reached = p.minimumObjectSize == 0 ||
                         std::any_of(expected.begin(), expected.end(), [&](int s) { return s >= p.minimumObjectSize; });
    ASSERT_EQ(alarm, reached ? 1 : 0) << round;
  }
}

}  // namespace

TEST(MotionBlockDetector, MaskOfCellsGivesOneForEverySetCellAndLeavesThePastAlone) {
  // Lengths around the sixteen-cell steps; values with only the top bit, with
  // only the low bit and all bits set.
  for (int count : {0, 1, 15, 16, 17, 31, 32, 33, 45}) {
    // Both buffers are longer than the largest count, and the output is filled with 0xEE, so a
    // write past count shows up as a changed byte instead of leaving the array.
    std::vector<uint8_t> in(48), out(48, 0xEE);
    // The cycle of seven values does not divide sixteen, so the same value falls on different
    // places in successive steps. 0x80 and 0xFF are negative as signed bytes, which a signed
    // "greater than zero" test would miss.
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(std::vector<int>{0, 1, 2, 0x80, 0xFF, 0, 7}[i % 7]);
    ZelmovPlus::maskOfCells(in.data(), out.data(), count);
    for (int i = 0; i < 48; ++i) {
      const uint8_t want = i < count ? (in[i] != 0 ? 1 : 0) : 0xEE;
      EXPECT_EQ(out[i], want) << "count " << count << " cell " << i;
    }
  }
}
