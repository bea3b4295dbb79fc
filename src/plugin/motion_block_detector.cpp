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
  for (int r = 0; r < rows_; ++r) maskOfCells(parameters.mask[r], mask_[r], columns_);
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
  // A minimum of 0 is reached by any entry, even an empty one; the entries
  // past the blobs found are 0 and reach no other minimum.
  int raised = minimumObjectSize_ == 0 ? 1 : 0;
  for (int i = 0; i < blobCount_ && raised == 0; ++i) {
    if (blobSizes_[i] >= minimumObjectSize_) raised = 1;
  }
  if (alarm != nullptr) *alarm = raised;
  return 0;
}

namespace {

// Sixteen cells at a time in the compiler's portable vector type; a lane is
// all ones where the comparison holds.
using Lanes = uint8_t __attribute__((vector_size(16)));

Lanes load(const uint8_t* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Marks the cells of rows x columns whose mask is 1 and whose value passes
// the test (activeLanes on sixteen cells, activeCell on one). Branch-free;
// the vector part stays inside each row's columns, the tail goes cell by cell.
template <typename ActiveLanes, typename ActiveCell>
void markActive(const uint8_t (&mask)[kMapRows][kMapColumns], const MotionMap& map, int rows, int columns,
                uint8_t (&work)[MotionBlockDetector::kWorkRows][MotionBlockDetector::kWorkColumns],
                ActiveLanes activeLanes, ActiveCell activeCell) {
  const Lanes one = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  for (int r = 0; r < rows; ++r) {
    const uint8_t* maskRow = mask[r];
    const uint8_t* cells = map.cells[r];
    uint8_t* out = &work[r + 1][1];
    int c = 0;
    for (; columns - c >= 16; c += 16) {
      const Lanes active = reinterpret_cast<Lanes>((load(maskRow + c) == one) & activeLanes(load(cells + c))) & one;
      std::memcpy(out + c, &active, sizeof active);
    }
    for (; c < columns; ++c) out[c] = static_cast<uint8_t>((maskRow[c] == 1) & activeCell(cells[c]));
  }
}

}  // namespace

void maskOfCells(const uint8_t* in, uint8_t* out, int count) {
  const Lanes one = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  int i = 0;
  for (; count - i >= 16; i += 16) {
    const Lanes set = reinterpret_cast<Lanes>(load(in + i) != Lanes{}) & one;
    std::memcpy(out + i, &set, sizeof set);
  }
  for (; i < count; ++i) out[i] = in[i] != 0 ? 1 : 0;
}

void MotionBlockDetector::markActiveLevels(const MotionMap& map) {
  const uint8_t threshold = thresholdByte_;
  const Lanes limit = Lanes{} + threshold;
  markActive(
      mask_, map, rows_, columns_, work_, [limit](Lanes cells) { return cells >= limit; },
      [threshold](uint8_t cell) { return cell >= threshold; });
}

void MotionBlockDetector::markActiveBinary(const MotionMap& map) {
  markActive(
      mask_, map, rows_, columns_, work_, [](Lanes cells) { return cells != Lanes{}; },
      [](uint8_t cell) { return cell != 0; });
}

void MotionBlockDetector::labelComponents() {
  // Entries past the last blob of the previous evaluation are already 0.
  std::memset(blobSizes_, 0, sizeof(uint16_t) * static_cast<size_t>(blobCount_));
  int found = 0;
  const int rows = rows_;
  const int columns = columns_;
  for (int y = 1; y <= rows; ++y) {
    const uint8_t* row = work_[y];
    int x = 1;
    while (x <= columns) {
      // Skip eight idle cells at a time; the row's border and the next row's
      // cells may be read here but are never acted on past the columns.
      uint64_t eight = 0;
      if (columns + 1 - x >= 8) {
        std::memcpy(&eight, row + x, sizeof eight);
        if (eight == 0) {
          x += 8;
          continue;
        }
      }
      if (row[x] == kActive) floodFill(kLabelled + found++, x, y);
      ++x;
    }
  }
  blobCount_ = found;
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
