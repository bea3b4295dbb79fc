// MotionBlockDetector: the plug-in's own alarm decision. It marks the cells of
// a motion map that show motion inside the alarm area, groups them into
// 4-connected blobs with an explicit-stack fill and raises the alarm when a
// blob reaches the minimum object size. Fixed arrays sized for the largest
// grid (45 x 35): it never allocates and never recurses.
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
// hand-over runs it over the whole grid.
void maskOfCells(const uint8_t* in, uint8_t* out, int count);

class MotionBlockDetector {
 public:
  // The work grid has a one-cell border of 0 on every side, so the fill stops
  // at the grid's edges without bounds checks.
  static constexpr int kWorkRows = kMapRows + 2;
  static constexpr int kWorkColumns = kMapColumns + 2;
  static constexpr int kCells = kMapRows * kMapColumns;
  static_assert(kCells == 1575);

  // Work grid values.
  static constexpr uint8_t kIdle = 0;
  static constexpr uint8_t kActive = 1;
  static constexpr uint8_t kLabelled = 4;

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
  void markActiveLevels(const MotionMap& map);
  void markActiveBinary(const MotionMap& map);
  void labelComponents();
  // Fills the blob that starts at work-grid cell (x, y), which holds kActive.
  void floodFill(int label, int x, int y);

  uint8_t work_[kWorkRows][kWorkColumns] = {};
  bool initialised_ = false;
  uint8_t thresholdByte_ = 1;
  uint16_t minimumObjectSize_ = 1;
  uint8_t columns_ = 0;
  uint8_t rows_ = 0;
  uint8_t mask_[kMapRows][kMapColumns] = {};
  uint16_t blobSizes_[kCells] = {};
  int blobCount_ = kCells;  // entries to clear before the next labelling
};

}  // namespace ZelmovPlus
