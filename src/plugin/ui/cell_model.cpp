// CellModel: binding, blob labelling and the editing operations.
#include "plugin/ui/cell_model.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace ZelmovPlus {

uint16_t CellModel::componentSize(uint32_t label) const {
  if (label < 2 || label - 2 >= componentCount_ || componentSizes_ == nullptr) return 0;
  return componentSizes_[label - 2];
}

namespace {

constexpr uint64_t kBytes01 = 0x0101010101010101u;
constexpr uint64_t kBytes80 = 0x8080808080808080u;

uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The top bit of each byte of `w` that is 0, and no other bit. Exact (no
// false hits from borrows), so the bits can be walked to find the bytes.
uint64_t zeroBytes(uint64_t w) {
  const uint64_t low7 = ~kBytes80;
  return ~(((w & low7) + low7) | w | low7);
}

// Byte index of the lowest flagged byte in a zeroBytes-style mask (the cells
// are in memory order, so the first cell is the lowest byte).
uint32_t firstFlagged(uint64_t flags) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<uint32_t>(std::countr_zero(flags)) / 8;
  } else {
    return static_cast<uint32_t>(std::countl_zero(flags)) / 8;
  }
}

}  // namespace

// Row by row, eight cells at a time: words equal to the shadow's are passed
// over, and only the bytes that differ are copied and reported, in cell
// order. The common case, a binding that changed nothing, compares the whole
// array at once first.
void CellModel::compareWithShadow(CellChanges* changes) {
  uint8_t* const cells = cells_;
  uint8_t* const shadow = shadow_.get();
  const uint32_t rows = rows_;
  const uint32_t columns = columns_;
  const size_t stride = stride_;
  if (std::memcmp(cells, shadow, stride * rows) == 0) return;
  for (uint32_t r = 0; r < rows; ++r) {
    uint8_t* const row = cells + r * stride;
    uint8_t* const seen = shadow + r * stride;
    for (uint32_t c = 0; c < columns; c += 8) {
      const uint32_t n = columns - c < 8 ? columns - c : 8;
      uint64_t differ;
      if (n == 8) {
        // A flag for each differing byte: the zero bytes of the difference, inverted.
        differ = ~zeroBytes(load64(row + c) ^ load64(seen + c)) & kBytes80;
      } else {
        uint64_t a = 0;
        uint64_t b = 0;
        std::memcpy(&a, row + c, n);
        std::memcpy(&b, seen + c, n);
        differ = ~zeroBytes(a ^ b) & kBytes80;
      }
      while (differ != 0) {
        const uint32_t k = firstFlagged(differ);
        if constexpr (std::endian::native == std::endian::little) {
          differ &= differ - 1;
        } else {
          differ &= ~(uint64_t{0x80} << (56 - 8 * k));
        }
        seen[c + k] = row[c + k];
        if (changes != nullptr) changes->cellChanged(c + k, r);
      }
    }
  }
}

CellBinding CellModel::bind(uint16_t columns, uint16_t rows, uint16_t stride, uint8_t* cells, CellChanges* changes) {
  if (shadow_ != nullptr && (columns != columns_ || rows != rows_ || stride != stride_)) shadow_.reset();
  cells_ = cells;
  if (cells_ == nullptr) return CellBinding::kUnbound;

  CellBinding binding = CellBinding::kCompared;
  if (shadow_ != nullptr) {
    compareWithShadow(changes);
  } else {
    const size_t cellCount = static_cast<size_t>(stride) * rows;
    const size_t sizeCount = (static_cast<size_t>(columns) + 1) * rows / 2;
    std::unique_ptr<uint8_t[]> shadow(new (std::nothrow) uint8_t[cellCount == 0 ? 1 : cellCount]);
    std::unique_ptr<uint16_t[]> sizes(new (std::nothrow) uint16_t[sizeCount == 0 ? 1 : sizeCount]());
    // A row holds at most (columns + 1) / 2 runs, so the grid no more than
    // there can be blobs.
    std::unique_ptr<CellRun[]> runs(new (std::nothrow) CellRun[sizeCount == 0 ? 1 : sizeCount]());
    if (shadow == nullptr || sizes == nullptr || runs == nullptr) {
      // Bound but not sized: every operation sees an empty grid until a
      // later binding gets its arrays.
      columns_ = rows_ = stride_ = 0;
      return CellBinding::kUnsized;
    }
    if (cellCount != 0) std::memcpy(shadow.get(), cells_, cellCount);
    shadow_ = std::move(shadow);
    componentSizes_ = std::move(sizes);
    componentCount_ = static_cast<uint32_t>(sizeCount);
    runs_ = std::move(runs);
    columns_ = columns;
    rows_ = rows;
    stride_ = stride;
    binding = CellBinding::kResized;
  }
  (void)evaluate();
  return binding;
}

void CellModel::setMinObjectSize(uint16_t size) {
  minObjectSize_ = size;
  (void)evaluate();
}

namespace {

// The run a run's blob is known by, halving the path on the way.
uint32_t rootOf(CellModel::CellRun* runs, uint32_t i) {
  while (runs[i].parent != i) {
    runs[i].parent = runs[runs[i].parent].parent;
    i = runs[i].parent;
  }
  return i;
}

void join(CellModel::CellRun* runs, uint32_t a, uint32_t b) {
  a = rootOf(runs, a);
  b = rootOf(runs, b);
  if (a < b) {
    runs[b].parent = a;
  } else if (b < a) {
    runs[a].parent = b;
  }
}

}  // namespace

// Blobs are found run by run: each row's runs of set cells join the runs of
// the row above that share a column with them (4-connected cells), then each
// blob is labelled in the order of its first cell and its runs are marked.
// Three passes over the runs instead of a search from every cell: the grid is
// labelled again on every binding and every stroke of the editor. Members are
// read once into locals.
bool CellModel::evaluate() {
  if (intensity_ || cells_ == nullptr || runs_ == nullptr) return true;
  uint8_t* const cells = cells_;
  const uint32_t rows = rows_;
  const uint32_t columns = columns_;
  const size_t stride = stride_;
  const uint32_t minimum = minObjectSize_;
  if (minimum < 2) {
    // No blob can be too small: a mark left by an earlier, larger minimum
    // goes back to a plain set cell rather than showing as too small forever.
    // The common case, no mark anywhere in the array, is one search; else
    // row by row, eight cells at a time, a word without a 7 passed over.
    if (std::memchr(cells, CellValue::kSmallBlob, stride * rows) == nullptr) return true;
    const uint64_t sevens = kBytes01 * CellValue::kSmallBlob;
    for (uint32_t r = 0; r < rows; ++r) {
      uint8_t* row = cells + r * stride;
      uint32_t c = 0;
      for (; columns - c >= 8; c += 8) {
        if (zeroBytes(load64(row + c) ^ sevens) == 0) continue;
        for (uint32_t k = c; k < c + 8; ++k) {
          if (row[k] == CellValue::kSmallBlob) row[k] = CellValue::kLargeBlob;
        }
      }
      for (; c < columns; ++c) {
        if (row[c] == CellValue::kSmallBlob) row[c] = CellValue::kLargeBlob;
      }
    }
    return true;
  }
  CellRun* const runs = runs_.get();
  uint32_t count = 0;
  uint32_t aboveBegin = 0;
  uint32_t aboveEnd = 0;
  for (uint32_t r = 0; r < rows; ++r) {
    const uint8_t* row = cells + r * stride;
    const uint32_t begin = count;
    uint32_t above = aboveBegin;
    uint32_t c = 0;
    while (c < columns) {
      if (row[c] == 0) {
        ++c;
        continue;
      }
      const uint32_t first = c;
      // The run ends at the next clear cell.
      const auto* clear = static_cast<const uint8_t*>(std::memchr(row + c, 0, columns - c));
      c = clear != nullptr ? static_cast<uint32_t>(clear - row) : columns;
      const uint32_t last = c - 1;
      runs[count] = CellRun{count, 0, 0, static_cast<uint16_t>(r), static_cast<uint16_t>(first),
                            static_cast<uint16_t>(last)};
      // Runs above that end before this one starts meet no later run either.
      while (above < aboveEnd && runs[above].last < first) ++above;
      for (uint32_t a = above; a < aboveEnd && runs[a].first <= last; ++a) join(runs, count, a);
      ++count;
    }
    aboveBegin = begin;
    aboveEnd = count;
  }
  uint16_t* const sizes = componentSizes_.get();
  const uint32_t sizeCount = componentCount_;
  uint32_t label = 2;
  for (uint32_t i = 0; i < count; ++i) {
    CellRun& root = runs[rootOf(runs, i)];
    if (root.label == 0) root.label = label++;
    root.cells += static_cast<uint32_t>(runs[i].last - runs[i].first) + 1;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const CellRun& run = runs[i];
    const CellRun& root = runs[rootOf(runs, i)];
    if (&run == &root && root.label - 2 < sizeCount) sizes[root.label - 2] = static_cast<uint16_t>(root.cells);
    std::memset(cells + run.row * stride + run.first, root.cells < minimum ? CellValue::kSmallBlob : CellValue::kLargeBlob,
                static_cast<size_t>(run.last - run.first) + 1);
  }
  return true;
}

bool CellModel::setAll(uint8_t value, CellChanges* changes) {
  if (cells_ == nullptr) return false;
  bool changed = false;
  for (uint32_t r = 0; r < rows_; ++r) {
    uint8_t* row = cells_ + static_cast<size_t>(r) * stride_;
    for (uint32_t c = 0; c < columns_; ++c) {
      if (row[c] == value) continue;
      if (isSetCell(row[c]) != isSetCell(value)) changed = true;
      row[c] = value;
      if (changes != nullptr) changes->cellChanged(c, r);
    }
  }
  (void)evaluate();
  if (shadow_ != nullptr) std::memcpy(shadow_.get(), cells_, static_cast<size_t>(stride_) * rows_);
  return changed;
}

bool CellModel::paintSquare(uint32_t column, uint32_t row, uint8_t value, uint32_t half) {
  if (cells_ == nullptr || columns_ == 0 || rows_ == 0) return false;
  const uint32_t c0 = column > half ? column - half : 0;
  const uint32_t r0 = row > half ? row - half : 0;
  const uint32_t c1 = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{column} + half, columns_ - 1u));
  const uint32_t r1 = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{row} + half, rows_ - 1u));
  bool changed = false;
  for (uint32_t r = r0; r <= r1; ++r) {
    for (uint32_t c = c0; c <= c1; ++c) {
      const size_t i = static_cast<size_t>(r) * stride_ + c;
      if (isSetCell(cells_[i]) == isSetCell(value)) continue;
      cells_[i] = value;
      if (shadow_ != nullptr) shadow_[i] = value;
      changed = true;
    }
  }
  if (!changed) return false;
  (void)evaluate();
  return true;
}

bool CellModel::fillRectangle(uint32_t column0, uint32_t row0, uint32_t column1, uint32_t row1, uint8_t value) {
  if (cells_ == nullptr || columns_ == 0 || rows_ == 0) return false;
  if (column0 > column1) std::swap(column0, column1);
  if (row0 > row1) std::swap(row0, row1);
  const uint32_t lastColumn = columns_ - 1u;
  const uint32_t lastRow = rows_ - 1u;
  column0 = std::min(column0, lastColumn);
  column1 = std::min(column1, lastColumn);
  row0 = std::min(row0, lastRow);
  row1 = std::min(row1, lastRow);
  bool changed = false;
  for (uint32_t r = row0; r <= row1; ++r) {
    for (uint32_t c = column0; c <= column1; ++c) {
      const size_t i = static_cast<size_t>(r) * stride_ + c;
      if (cells_[i] == value) continue;
      if (isSetCell(cells_[i]) != isSetCell(value)) changed = true;
      cells_[i] = value;
      if (shadow_ != nullptr) shadow_[i] = value;
    }
  }
  (void)evaluate();
  return changed;
}

}  // namespace ZelmovPlus
