// MotionBlockDetector: the plug-in's own alarm decision. It marks the cells of
// a motion map that show motion inside the alarm area, groups them into
// 4-connected blobs and raises the alarm when a blob reaches the minimum
// object size. A row of at most 45 cells is one 64-bit word of active cells,
// and blobs are found run by run (each row's runs joined to the runs above
// that share a column). Fixed arrays sized for the largest grid (45 x 35): it
// never allocates and never recurses.
#pragma once
#include <cstdint>

#include "plugin/metadata_decoder.h"

namespace ZelmovPlus {

// The detector's form of the block configuration; the plug-in rebuilds it
// before every hand-over.
struct DetectorParameters {
  uint8_t thresholdByte = 0;
  uint16_t minimumObjectSize = 0;
  uint8_t mask[kMapRows][kMapColumns] = {};  // 1 = the cell belongs to the alarm area
};

// out[i] := 1 where in[i] is not 0, else 0, for i < count: a mask's cells as
// the detector keeps them. Sixteen cells at a time; every configuration
// hand-over runs it over the whole grid. `in` and `out` are one array or do
// not overlap.
void maskOfCells(const uint8_t* in, uint8_t* out, int count);

class MotionBlockDetector {
 public:
  static constexpr int kCells = kMapRows * kMapColumns;
  static_assert(kCells == 1575);
  static_assert(kMapColumns <= 64, "a row of cells is one word");
  // A row holds at most 23 runs of active cells, so the grid at most this many.
  static constexpr int kMaxRuns = kMapRows * ((kMapColumns + 1) / 2);

  // Marks the detector uninitialised; setParameters and evaluate refuse until init.
  void reset() { initialised_ = false; }

  // 1 when columns > 45 or rows > 35 (or negative), with nothing changed.
  // Otherwise stores the size, clears the work grid, sets the mask to 1 over
  // rows x columns (the rest keeps its values), threshold byte 1, minimum size
  // 1, and returns 0.
  [[nodiscard]] int init(int columns, int rows);

  // 1 when not initialised. Copies the parameters' mask over rows x columns,
  // then returns 1 (keeping the new mask, the old threshold and minimum size)
  // when the minimum size exceeds columns x rows; else stores both, returns 0.
  [[nodiscard]] int setParameters(const DetectorParameters& parameters);

  // Evaluates one map. 1, writing through neither pointer, when not
  // initialised, when the map's valid flag is not 1 or when its grid differs
  // from the detector's. Otherwise writes the active cells (0 or 1) over all
  // 35 x 45 cells of `display` (stride 45), sets *alarm to 1 when a blob
  // reaches the minimum size, else 0, and returns 0. `display` may alias the
  // map's own cells: the map is read completely before display is written.
  [[nodiscard]] int evaluate(const MotionMap& map, int* alarm, uint8_t display[kMapRows][kMapColumns]);

  [[nodiscard]] bool initialised() const { return initialised_; }
  [[nodiscard]] int columns() const { return columns_; }
  [[nodiscard]] int rows() const { return rows_; }
  [[nodiscard]] uint8_t thresholdByte() const { return thresholdByte_; }
  [[nodiscard]] uint16_t minimumObjectSize() const { return minimumObjectSize_; }
  [[nodiscard]] uint8_t maskCell(int column, int row) const { return mask_[row][column]; }
  // Size of each blob of the last evaluation in the order found; 0 past the last.
  [[nodiscard]] uint16_t blobSize(int index) const { return blobSizes_[index]; }

 private:
  // One word of active cells per row (bit c: column c), mask and motion test
  // both passed; rows past the grid are 0.
  using RowBits = uint64_t[kMapRows];
  void markActive(const MotionMap& map, RowBits& active) const;
  // Blob sizes in the order of each blob's first cell; returns the count.
  int labelComponents(const RowBits& active);
  void storeMaskRows();

  bool initialised_ = false;
  uint8_t thresholdByte_ = 1;
  uint16_t minimumObjectSize_ = 1;
  uint8_t columns_ = 0;
  uint8_t rows_ = 0;
  uint8_t mask_[kMapRows][kMapColumns] = {};
  uint64_t maskRows_[kMapRows] = {};  // mask_ over rows x columns, a word per row
  uint16_t blobSizes_[kCells] = {};
  int blobCount_ = kCells;  // entries to clear before the next labelling
};

}  // namespace ZelmovPlus
