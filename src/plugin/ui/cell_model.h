// CellModel: the cells of a grid of at most 45 x 35 cells and what the
// planes do with them besides drawing. It borrows its cell bytes (the decoded
// frame's motion map or the block configuration's mask) and
// - binds them, keeping a shadow copy that finds the cells changed since the
//   last binding;
// - labels 4-connected blobs, marking the cells of blobs smaller than the
//   minimum object size with 7 so that the editor can show them;
// - runs the editing operations and reports whether set-ness changed.
// It knows nothing of views or drawing: the operations that change single
// cells tell a CellChanges listener of each as it changes, and the plane
// turns that into invalidations.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace ZelmovPlus {

// Cell values after an evaluation with a minimum object size of 2 or more.
namespace CellValue {
inline constexpr uint8_t kClear = 0;
inline constexpr uint8_t kSet = 1;         // what the editing operations store
inline constexpr uint8_t kLargeBlob = 3;   // set, blob large enough
inline constexpr uint8_t kSmallBlob = 7;   // set, blob smaller than the minimum
}  // namespace CellValue

inline constexpr int kGridMaxColumns = 45;
inline constexpr int kGridMaxRows = 35;

// Any value but 0 is a set cell.
[[nodiscard]] constexpr bool isSetCell(uint8_t value) { return value != CellValue::kClear; }

// Told of a cell whose value an operation has just changed (the operation
// may not have finished).
class CellChanges {
 public:
  virtual void cellChanged(uint32_t column, uint32_t row) = 0;

 protected:
  ~CellChanges() = default;
};

// What a binding did.
enum class CellBinding {
  kUnbound,   // null cells: nothing else happened
  kUnsized,   // new dimensions whose arrays could not be had: an empty grid until a later binding
  kCompared,  // same dimensions: changed cells reported, then evaluated
  kResized,   // new dimensions: arrays made, shadow filled, evaluated
};

class CellModel {
 public:
  CellModel() = default;
  CellModel(const CellModel&) = delete;
  CellModel& operator=(const CellModel&) = delete;

  // Binds a borrowed cell array; the caller guarantees columns <= stride and
  // stride x rows bytes. With the dimensions of the last binding the cells
  // are compared with the shadow, which takes the new values, and `changes`
  // (may be null) hears of each that differs. New dimensions reallocate the
  // shadow and labelling arrays; when that fails the cells are bound but
  // neither sized nor evaluated, and the next binding tries again.
  [[nodiscard]] CellBinding bind(uint16_t columns, uint16_t rows, uint16_t stride, uint8_t* cells,
                                 CellChanges* changes);
  // Stores the minimum and evaluates.
  void setMinObjectSize(uint16_t size);
  // Levels 0..255 instead of set and clear: never labelled.
  void setIntensity(bool on) { intensity_ = on; }
  // Blob labelling (see the file comment); always true. Nothing for levels,
  // without cells or before a sized binding.
  bool evaluate();

  // Every cell := value, each change told to `changes` (may be null) as it is
  // made; then evaluates and refreshes the shadow. Returns whether some cell
  // changed between set and clear. False without cells.
  [[nodiscard]] bool setAll(uint8_t value, CellChanges* changes);
  // The (2 half + 1)^2 square around (column, row), cut at the grid's edges;
  // evaluates when something changed. False without cells or with an empty
  // grid.
  [[nodiscard]] bool paintSquare(uint32_t column, uint32_t row, uint8_t value, uint32_t half);
  // The rectangle between the two corners (in any order, clamped to the
  // grid). Evaluates even when nothing changed.
  [[nodiscard]] bool fillRectangle(uint32_t column0, uint32_t row0, uint32_t column1, uint32_t row1, uint8_t value);

  [[nodiscard]] bool intensity() const { return intensity_; }
  [[nodiscard]] uint32_t minObjectSize() const { return minObjectSize_; }
  [[nodiscard]] uint16_t columns() const { return columns_; }
  [[nodiscard]] uint16_t rows() const { return rows_; }
  [[nodiscard]] uint16_t stride() const { return stride_; }
  [[nodiscard]] const uint8_t* cells() const { return cells_; }
  // Row r of the cells; r < rows and bound cells.
  [[nodiscard]] const uint8_t* row(uint32_t r) const { return cells_ + static_cast<size_t>(r) * stride_; }
  [[nodiscard]] const uint8_t* shadow() const { return shadow_.get(); }
  // Size of the blob with the given label (labels start at 2); 0 past the array.
  [[nodiscard]] uint16_t componentSize(uint32_t label) const;

  // A run of set cells in one row, as the labelling keeps it: the run whose
  // blob it joined (itself for a blob's first run), and for a blob's first
  // run its label and cell count.
  struct CellRun {
    uint32_t parent;
    uint32_t label;
    uint32_t cells;
    uint16_t row;
    uint16_t first;
    uint16_t last;
  };

 private:
  // The same-dimensions part of bind: copies and reports the changed cells.
  void compareWithShadow(CellChanges* changes);

  uint32_t minObjectSize_ = 0;
  std::unique_ptr<uint16_t[]> componentSizes_;
  uint32_t componentCount_ = 0;
  std::unique_ptr<CellRun[]> runs_;
  uint16_t columns_ = 0;
  uint16_t rows_ = 0;
  uint16_t stride_ = 0;
  bool intensity_ = false;
  uint8_t* cells_ = nullptr;
  std::unique_ptr<uint8_t[]> shadow_;
};

}  // namespace ZelmovPlus
