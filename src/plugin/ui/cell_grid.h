// CellGrid: a drawing plane that shows a grid of at most 45 x 35 cells over
// the analysis image. It borrows its cell bytes (the decoded frame's motion map
// or the block configuration's mask), draws them as outlines, intensity fills
// or hatch runs, with GDI+ or through the scene-graph builder proxy, edits them
// for the block editor, and marks the cells of 4-connected blobs smaller than
// the minimum object size with 7 so that the editor can show them.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/gdiplus.h"
#include "plugin/ui/graphic_canvas.h"
#include "plugin/ui/sg_builder_proxy.h"

namespace ZelmovPlus {

// Cell values after an evaluation with a minimum object size of 2 or more.
namespace CellValue {
inline constexpr uint8_t kClear = 0;
inline constexpr uint8_t kSet = 1;         // what the editing operations store
inline constexpr uint8_t kLargeBlob = 3;   // set, blob large enough
inline constexpr uint8_t kSmallBlob = 7;   // set, blob smaller than the minimum
}  // namespace CellValue

// Bits of CellGrid's flags word.
namespace CellGridFlag {
inline constexpr uint32_t kFilled = 0x01;        // intensity or hatch runs instead of outlines
inline constexpr uint32_t kFillOutside = 0x02;   // paint the area outside the grid in the cleared colour
inline constexpr uint32_t kDiagonalHatch = 0x04; // hatch style 18 instead of 9
}  // namespace CellGridFlag

inline constexpr int kGridMaxColumns = 45;
inline constexpr int kGridMaxRows = 35;

class CellGrid : public GraphicPlane {
 public:
  // The third colour is taken and not kept. Nothing is bound or attached.
  CellGrid(uint32_t setColour, uint32_t clearedColour, uint32_t unusedColour, uint32_t smallColour);
  ~CellGrid() override;
  CellGrid(const CellGrid&) = delete;
  CellGrid& operator=(const CellGrid&) = delete;

  // GDI+ drawing of the cells that meet clip (view units). Leaves the
  // graphics in source-copy compositing.
  void paint(const Gdiplus::Rect* clip) override;
  // Takes the surface's graphics on the attached and geometry messages.
  void onMessage(uint32_t message, uint16_t word, uint32_t value, Gdiplus::PointF* point) override;
  // The same figures as paint, as nodes added to the builder's open group.
  virtual void paintSceneGraph(const Gdiplus::Rect* clip, SGBuilderProxy* builder);
  // Blob labelling (see the file comment); always true.
  virtual bool evaluate();

  // Stores the flags and colours; nothing is invalidated.
  void setColours(uint32_t flags, uint32_t setColour, uint32_t clearedColour, uint32_t smallColour);
  // Stores the geometry (view units); nothing is invalidated.
  void setGeometry(uint16_t originX, uint16_t originY, uint16_t cellWidth, uint16_t cellHeight, uint16_t imageWidth,
                   uint16_t imageHeight);
  // Binds a borrowed cell array; the caller guarantees columns <= stride and
  // stride x rows bytes. New dimensions reallocate the shadow and labelling
  // arrays; when that fails the cells are bound but neither evaluated nor
  // invalidated, and the next binding tries again.
  void setCells(uint16_t columns, uint16_t rows, uint16_t stride, uint8_t* cells);
  // Re-evaluates with the new minimum and invalidates the grid when attached.
  void setMinObjectSize(uint16_t size);
  // Returns whether some cell changed between set and clear. False without cells.
  [[nodiscard]] bool setAll(uint8_t value);
  // The (2 half + 1)^2 square around (column, row), cut at the grid's edges.
  // False without cells or with an empty grid.
  [[nodiscard]] bool paintSquare(uint32_t column, uint32_t row, uint8_t value, uint32_t half);
  // The rectangle between the two corners (in any order, clamped to the
  // grid). Evaluates even when nothing changed; invalidates nothing.
  [[nodiscard]] bool fillRectangle(uint32_t column0, uint32_t row0, uint32_t column1, uint32_t row1, uint8_t value);
  void invalidateGrid();

  // The display plane hands its graphics over before each GDI+ paint.
  void setGraphics(Gdiplus::Graphics* graphics) { graphics_ = graphics; }
  void setIntensity(bool on) { intensity_ = on; }
  void setSceneGraph(bool on) { sceneGraph_ = on; }

  [[nodiscard]] bool intensity() const { return intensity_; }
  [[nodiscard]] bool sceneGraph() const { return sceneGraph_; }
  [[nodiscard]] uint32_t flags() const { return flags_; }
  [[nodiscard]] uint32_t setColour() const { return setColour_; }
  [[nodiscard]] uint32_t clearedColour() const { return clearedColour_; }
  [[nodiscard]] uint32_t smallColour() const { return smallColour_; }
  [[nodiscard]] uint32_t translucentSet() const { return translucentSet_; }
  [[nodiscard]] uint32_t translucentCleared() const { return translucentCleared_; }
  [[nodiscard]] uint32_t translucentSmall() const { return translucentSmall_; }
  [[nodiscard]] uint32_t minObjectSize() const { return minObjectSize_; }
  [[nodiscard]] uint16_t columns() const { return columns_; }
  [[nodiscard]] uint16_t rows() const { return rows_; }
  [[nodiscard]] uint16_t stride() const { return stride_; }
  [[nodiscard]] uint16_t gridRight() const { return gridRight_; }
  [[nodiscard]] uint16_t gridBottom() const { return gridBottom_; }
  [[nodiscard]] const uint8_t* cells() const { return cells_; }
  [[nodiscard]] const uint8_t* shadow() const { return shadow_.get(); }
  // Size of the blob with the given label (labels start at 2); 0 past the array.
  [[nodiscard]] uint16_t componentSize(uint32_t label) const;

 public:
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
  // Cells of one row range and column range that meet a clip rectangle.
  struct CellRange {
    uint32_t firstColumn, lastColumn, firstRow, lastRow;
  };
  [[nodiscard]] CellRange cellRange(const Gdiplus::Rect& clip) const;
  static constexpr int kOutsideBands = 4;
  // The parts of clip above, below, left and right of the grid, those that
  // exist, in this order; returns how many.
  [[nodiscard]] int outsideBands(const Gdiplus::Rect& clip, Gdiplus::Rect bands[kOutsideBands]) const;
  [[nodiscard]] bool canDraw(const Gdiplus::Rect* clip) const;
  [[nodiscard]] uint32_t intensityColour(uint8_t value) const;
  void updateGridEdges();
  void invalidateCell(uint32_t column, uint32_t row);

  void paintOutlines(const CellRange& range);
  void paintIntensity(const CellRange& range);
  void paintHatchRuns(const CellRange& range);
  void sceneOutlines(const CellRange& range, SGBuilderProxy& builder);
  void sceneIntensity(const CellRange& range, SGBuilderProxy& builder);
  void sceneHatchRuns(const CellRange& range, SGBuilderProxy& builder);

  uint32_t setColour_;
  uint32_t clearedColour_;
  uint32_t smallColour_;
  uint32_t flags_ = 0;
  uint32_t minObjectSize_ = 0;
  std::unique_ptr<uint16_t[]> componentSizes_;
  uint32_t componentCount_ = 0;
  std::unique_ptr<CellRun[]> runs_;
  float originX_ = 0.0f;
  float originY_ = 0.0f;
  float cellWidth_ = 0.0f;
  float cellHeight_ = 0.0f;
  uint16_t gridRight_ = 0;
  uint16_t gridBottom_ = 0;
  uint16_t geometry_[6] = {};
  uint16_t columns_ = 0;
  uint16_t rows_ = 0;
  uint16_t stride_ = 0;
  bool intensity_ = false;
  bool sceneGraph_ = false;
  uint8_t* cells_ = nullptr;
  std::unique_ptr<uint8_t[]> shadow_;
  uint32_t translucentSet_ = 0;
  uint32_t translucentCleared_ = 0;
  uint32_t translucentSmall_ = 0;
};

// A colour with its alpha replaced by 0x3F, as the scene-graph hatch runs use it.
[[nodiscard]] constexpr uint32_t translucent(uint32_t colour) { return (colour & 0x00FFFFFFu) | 0x3F000000u; }

}  // namespace ZelmovPlus
