// The motion block detector's marking and run-by-run labelling.
#include "plugin/motion_block_detector.h"

#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ZelmovPlus {

namespace {

// The low `columns` bits.
uint64_t columnBits(int columns) { return columns >= 64 ? ~uint64_t{0} : (uint64_t{1} << columns) - 1; }

// The eight cells (0 or 1) of bits 0..7 of `bits`, column order, as the
// bytes of a word in memory order: the byte is copied into every lane, each
// lane keeps its own bit, and a non-zero lane becomes 1.
uint64_t cellBytes(uint64_t bits) {
  constexpr uint64_t kLaneBits =
      std::endian::native == std::endian::little ? 0x8040201008040201u : 0x0102040810204080u;
  const uint64_t lanes = ((bits & 0xFFu) * 0x0101010101010101u) & kLaneBits;
  return ((lanes + 0x7F7F7F7F7F7F7F7Fu) >> 7) & 0x0101010101010101u;
}

#if defined(__SSE2__)
// One bit per cell of a 45-cell row: loads at 0, 16 and 29 stay inside the
// row, the last one's first three lanes repeat cells 29..31.
template <typename Test>
uint64_t rowBits(const uint8_t* row, Test test) {
  static_assert(kMapColumns == 45);
  const auto bits = [&](int at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at));
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(test(v))));
  };
  return bits(0) | bits(16) << 16 | (bits(29) >> 3) << 32;
}
#endif

}  // namespace

void maskOfCells(const uint8_t* in, uint8_t* out, int count) {
  // Sixteen cells at a time in the compiler's portable vector type; a lane
  // of the comparison is all ones where it holds.
  using Lanes = uint8_t __attribute__((vector_size(16)));
  const Lanes one = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  const auto block = [&](int at) {
    Lanes cells;
    std::memcpy(&cells, in + at, sizeof cells);
    const Lanes set = reinterpret_cast<Lanes>(cells != Lanes{}) & one;
    std::memcpy(out + at, &set, sizeof set);
  };
  if (count >= 16) {
    // A last block that overlaps the one before it ends the row; its cells
    // are read from `in` again, so they come out the same.
    for (int i = 0; count - i > 16; i += 16) block(i);
    block(count - 16);
    return;
  }
  for (int i = 0; i < count; ++i) out[i] = in[i] != 0 ? 1 : 0;
}

int MotionBlockDetector::init(int columns, int rows) {
  if (columns < 0 || rows < 0 || columns > kMapColumns || rows > kMapRows) return 1;
  columns_ = static_cast<uint8_t>(columns);
  rows_ = static_cast<uint8_t>(rows);
  for (int r = 0; r < rows; ++r) std::memset(mask_[r], 1, static_cast<size_t>(columns));
  storeMaskRows();
  thresholdByte_ = 1;
  minimumObjectSize_ = 1;
  initialised_ = true;
  return 0;
}

int MotionBlockDetector::setParameters(const DetectorParameters& parameters) {
  if (!initialised_) return 1;
  for (int r = 0; r < rows_; ++r) maskOfCells(parameters.mask[r], mask_[r], columns_);
  storeMaskRows();
  if (parameters.minimumObjectSize > columns_ * rows_) return 1;
  minimumObjectSize_ = parameters.minimumObjectSize;
  thresholdByte_ = parameters.thresholdByte;
  return 0;
}

void MotionBlockDetector::storeMaskRows() {
#if defined(__SSE2__)
  // Cells past the grid's columns may hold anything from an earlier grid.
  const uint64_t live = columnBits(columns_);
  const __m128i one = _mm_set1_epi8(1);
  for (int r = 0; r < kMapRows; ++r) {
    maskRows_[r] = r < rows_ ? rowBits(mask_[r], [&](__m128i v) { return _mm_cmpeq_epi8(v, one); }) & live : 0;
  }
#else
  for (int r = 0; r < kMapRows; ++r) {
    uint64_t bits = 0;
    for (int c = 0; r < rows_ && c < columns_; ++c) bits |= uint64_t{mask_[r][c] == 1} << c;
    maskRows_[r] = bits;
  }
#endif
}

int MotionBlockDetector::evaluate(const MotionMap& map, int* alarm, uint8_t display[kMapRows][kMapColumns]) {
  if (!initialised_ || map.valid != 1 || map.columns != columns_ || map.rows != rows_) return 1;
  RowBits active;
  markActive(map, active);
  // The map has been read in full above, so display may be the map's own cells.
  // Each row as five words of cells and a sixth that ends at the row's end
  // (overlapping the fifth), so nothing is written past the row.
  static_assert(kMapColumns > 40 && kMapColumns <= 48);
  for (int r = 0; r < kMapRows; ++r) {
    const uint64_t bits = active[r];
    uint8_t* row = display[r];
    const uint64_t words[6] = {cellBytes(bits),       cellBytes(bits >> 8),  cellBytes(bits >> 16),
                               cellBytes(bits >> 24), cellBytes(bits >> 32), cellBytes(bits >> (kMapColumns - 8))};
    for (int k = 0; k < 5; ++k) std::memcpy(row + 8 * k, &words[k], 8);
    std::memcpy(row + kMapColumns - 8, &words[5], 8);
  }
  const int found = labelComponents(active);
  // A minimum of 0 is reached by any entry, even an empty one; the entries
  // past the blobs found are 0 and reach no other minimum.
  int raised = minimumObjectSize_ == 0 ? 1 : 0;
  for (int i = 0; i < found && raised == 0; ++i) {
    if (blobSizes_[i] >= minimumObjectSize_) raised = 1;
  }
  if (alarm != nullptr) *alarm = raised;
  return 0;
}

// A cell is active when its mask is 1 and it shows motion: a level at or
// above the threshold byte, or a set bit of a one-bit map.
void MotionBlockDetector::markActive(const MotionMap& map, RowBits& active) const {
  const int rows = rows_;
  const bool levels = map.levels == 1;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i threshold = _mm_set1_epi8(static_cast<char>(thresholdByte_));
  for (int r = 0; r < rows; ++r) {
    const uint64_t motion =
        levels ? rowBits(map.cells[r], [&](__m128i v) { return _mm_cmpeq_epi8(_mm_max_epu8(v, threshold), v); })
               : ~rowBits(map.cells[r], [&](__m128i v) { return _mm_cmpeq_epi8(v, zero); });
    active[r] = motion & maskRows_[r];
  }
#else
  const uint8_t threshold = thresholdByte_;
  for (int r = 0; r < rows; ++r) {
    uint64_t motion = 0;
    for (int c = 0; c < kMapColumns; ++c) {
      const uint8_t v = map.cells[r][c];
      motion |= uint64_t{levels ? v >= threshold : v != 0} << c;
    }
    active[r] = motion & maskRows_[r];
  }
#endif
  for (int r = rows; r < kMapRows; ++r) active[r] = 0;
}

namespace {

// A run of active cells in one row; parent is the run its blob is known by
// (the blob's first run, which has the lowest index, once joined).
struct Run {
  uint16_t parent;
  uint8_t first;
  uint8_t last;
};

uint32_t rootOf(Run* runs, uint32_t i) {
  while (runs[i].parent != i) {
    runs[i].parent = runs[runs[i].parent].parent;  // halving the path on the way
    i = runs[i].parent;
  }
  return i;
}

// Joins the blobs of runs a and b; the blob's cell count goes to its root.
void join(Run* runs, uint16_t* cells, uint32_t a, uint32_t b) {
  a = rootOf(runs, a);
  b = rootOf(runs, b);
  if (a == b) return;
  if (b < a) std::swap(a, b);
  runs[b].parent = static_cast<uint16_t>(a);
  cells[a] = static_cast<uint16_t>(cells[a] + cells[b]);
}

}  // namespace

// Runs are numbered in scan order, so a blob's first run holds its first
// cell and the blobs come out in the order of their first cells.
int MotionBlockDetector::labelComponents(const RowBits& active) {
  // Entries past the last blob of the previous evaluation are already 0.
  std::memset(blobSizes_, 0, sizeof(uint16_t) * static_cast<size_t>(blobCount_));
  Run runs[kMaxRuns];
  uint16_t cells[kMaxRuns];  // a run's cells, or for a root its blob's
  uint32_t count = 0;
  uint32_t aboveBegin = 0;
  uint32_t aboveEnd = 0;
  for (int r = 0; r < rows_; ++r) {
    const uint32_t begin = count;
    uint32_t above = aboveBegin;
    for (uint64_t bits = active[r]; bits != 0;) {
      const int first = std::countr_zero(bits);
      const int length = std::countr_one(bits >> first);
      const int last = first + length - 1;
      bits &= ~(columnBits(length) << first);
      runs[count] = Run{static_cast<uint16_t>(count), static_cast<uint8_t>(first), static_cast<uint8_t>(last)};
      cells[count] = static_cast<uint16_t>(length);
      // Runs above that end before this one starts meet no later run either.
      while (above < aboveEnd && runs[above].last < first) ++above;
      for (uint32_t a = above; a < aboveEnd && runs[a].first <= last; ++a) join(runs, cells, count, a);
      ++count;
    }
    aboveBegin = begin;
    aboveEnd = count;
  }
  // A root's count is its blob's.
  int found = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (runs[i].parent == i) blobSizes_[found++] = cells[i];
  }
  blobCount_ = found;
  return found;
}

}  // namespace ZelmovPlus
