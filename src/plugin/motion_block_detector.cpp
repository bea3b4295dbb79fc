// The motion block detector's marking, labelling and explicit-stack fill.
#include "plugin/motion_block_detector.h"

#include <cstring>

namespace ZelmovPlus {

int MotionBlockDetector::init(int columns, int rows) {
  if (columns < 0 || rows < 0 || columns > kMapColumns || rows > kMapRows) return 1;
  columns_ = static_cast<uint8_t>(columns);
  rows_ = static_cast<uint8_t>(rows);
  std::memset(work_, 0, sizeof work_);
  for (int r = 0; r < rows; ++r) std::memset(mask_[r], 1, static_cast<size_t>(columns));
  thresholdByte_ = 1;
  minimumObjectSize_ = 1;
  initialised_ = true;
  return 0;
}

int MotionBlockDetector::setParameters(const DetectorParameters& parameters) {
  if (!initialised_) return 1;
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) mask_[r][c] = parameters.mask[r][c] != 0 ? 1 : 0;
  }
  if (parameters.minimumObjectSize > columns_ * rows_) return 1;
  minimumObjectSize_ = parameters.minimumObjectSize;
  thresholdByte_ = parameters.thresholdByte;
  return 0;
}

int MotionBlockDetector::evaluate(const MotionMap& map, int* alarm, uint8_t display[kMapRows][kMapColumns]) {
  if (!initialised_ || map.valid != 1 || map.columns != columns_ || map.rows != rows_) return 1;
  std::memset(work_, 0, sizeof work_);
  if (map.levels == 1) {
    markActiveLevels(map);
  } else {
    markActiveBinary(map);
  }
  // The map has been read in full above, so display may be the map's own cells.
  for (int r = 0; r < kMapRows; ++r) std::memcpy(display[r], &work_[r + 1][1], kMapColumns);
  labelComponents();
  int raised = 0;
  for (uint16_t size : blobSizes_) {
    // A minimum of 0 is reached by any entry, even an empty one.
    if (size >= minimumObjectSize_) {
      raised = 1;
      break;
    }
  }
  if (alarm != nullptr) *alarm = raised;
  return 0;
}

void MotionBlockDetector::markActiveLevels(const MotionMap& map) {
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      if (mask_[r][c] == 1 && map.cells[r][c] >= thresholdByte_) work_[r + 1][c + 1] = kActive;
    }
  }
}

void MotionBlockDetector::markActiveBinary(const MotionMap& map) {
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      if (mask_[r][c] == 1 && map.cells[r][c] != 0) work_[r + 1][c + 1] = kActive;
    }
  }
}

void MotionBlockDetector::labelComponents() {
  std::memset(blobSizes_, 0, sizeof blobSizes_);
  int label = kLabelled;
  for (int y = 1; y <= rows_; ++y) {
    for (int x = 1; x <= columns_; ++x) {
      if (work_[y][x] == kActive) floodFill(label++, x, y);
    }
  }
}

void MotionBlockDetector::floodFill(int label, int x, int y) {
  // Positions are offsets into the work grid; every cell is pushed at most
  // once (it is labelled when pushed), so kCells entries always suffice.
  static constexpr int kNeighbours[4] = {-1, -kWorkColumns, kWorkColumns, 1};  // left, up, down, right
  static_assert(kWorkRows * kWorkColumns <= 0xFFFF);
  uint16_t stack[kCells];
  uint8_t* cells = &work_[0][0];
  int top = 0;
  const int start = y * kWorkColumns + x;
  cells[start] = kLabelled;
  stack[top++] = static_cast<uint16_t>(start);
  int size = 1;
  while (top > 0 && top < kCells) {
    const int at = stack[top - 1];
    int next = -1;
    for (int step : kNeighbours) {
      if (cells[at + step] == kActive) {
        next = at + step;
        break;
      }
    }
    if (next < 0) {
      --top;
      continue;
    }
    cells[next] = kLabelled;
    stack[top++] = static_cast<uint16_t>(next);
    ++size;
  }
  blobSizes_[label - kLabelled] = static_cast<uint16_t>(size);
}

}  // namespace ZelmovPlus
