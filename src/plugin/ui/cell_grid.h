// CellGrid: the drawing plane of a CellModel. It lays the model's cells out
// over the analysis image (origin and cell size in view units), draws them as
// outlines, intensity fills or hatch runs through a PlanePainter (GDI+ or the
// scene-graph builder proxy), and turns the model's changes into
// invalidations of the surface. The live display plane holds one; the block
// editor is one.
#pragma once
#include <cstdint>

#include "platform/gdiplus.h"
#include "plugin/ui/cell_model.h"
#include "plugin/ui/graphic_canvas.h"
#include "plugin/ui/plane_painter.h"
#include "plugin/ui/sg_builder_proxy.h"

namespace ZelmovPlus {

// Bits of CellGrid's flags word.
namespace CellGridFlag {
inline constexpr uint32_t kFilled = 0x01;        // intensity or hatch runs instead of outlines
inline constexpr uint32_t kFillOutside = 0x02;   // paint the area outside the grid in the cleared colour
inline constexpr uint32_t kDiagonalHatch = 0x04; // hatch style 18 instead of 9
}  // namespace CellGridFlag

class CellGrid : public GraphicPlane, private CellChanges {
 public:
  // The third colour is taken and not kept. Nothing is bound or attached.
  CellGrid(uint32_t setColour, uint32_t clearedColour, uint32_t unusedColour, uint32_t smallColour);
  ~CellGrid() override;
  CellGrid(const CellGrid&) = delete;
  CellGrid& operator=(const CellGrid&) = delete;

  // GDI+ drawing (draw on the plane's graphics); nothing without graphics.
  void paint(const Gdiplus::Rect* clip) override;
  // Takes the surface's graphics on the attached and geometry messages.
  void onMessage(uint32_t message, uint16_t word, uint32_t value, Gdiplus::PointF* point) override;
  // Scene-graph drawing (draw into the builder's open group); nothing
  // without a builder.
  void paintSceneGraph(const Gdiplus::Rect* clip, SGBuilderProxy* builder);
  // The cells that meet clip (view units), and with kFillOutside the area
  // around the grid. Nothing without cells, clip or cell size. Leaves an
  // image in source-copy compositing.
  virtual void draw(PlanePainter& painter, const Gdiplus::Rect* clip);

  // Stores the flags and colours; nothing is invalidated.
  void setColours(uint32_t flags, uint32_t setColour, uint32_t clearedColour, uint32_t smallColour);
  // Stores the geometry (view units); nothing is invalidated.
  void setGeometry(uint16_t originX, uint16_t originY, uint16_t cellWidth, uint16_t cellHeight, uint16_t imageWidth,
                   uint16_t imageHeight);

  // The model's operations with the plane's invalidations (when attached):
  // a binding invalidates changed cells and the grid unless the scene graph
  // draws (the scene is rebuilt whole anyway); a new minimum and a painted
  // square invalidate the grid; setAll each changed cell; fillRectangle
  // nothing (the editor repaints everything after it).
  void setCells(uint16_t columns, uint16_t rows, uint16_t stride, uint8_t* cells);
  void setMinObjectSize(uint16_t size);
  [[nodiscard]] bool setAll(uint8_t value);
  [[nodiscard]] bool paintSquare(uint32_t column, uint32_t row, uint8_t value, uint32_t half);
  [[nodiscard]] bool fillRectangle(uint32_t column0, uint32_t row0, uint32_t column1, uint32_t row1, uint8_t value);
  bool evaluate() { return model_.evaluate(); }
  void invalidateGrid();

  // The display plane hands its graphics over before each GDI+ paint.
  void setGraphics(Gdiplus::Graphics* graphics) { graphics_ = graphics; }
  void setIntensity(bool on) { model_.setIntensity(on); }
  void setSceneGraph(bool on) { sceneGraph_ = on; }

  [[nodiscard]] const CellModel& model() const { return model_; }
  [[nodiscard]] bool intensity() const { return model_.intensity(); }
  [[nodiscard]] bool sceneGraph() const { return sceneGraph_; }
  [[nodiscard]] uint32_t flags() const { return flags_; }
  [[nodiscard]] uint32_t setColour() const { return setColour_; }
  [[nodiscard]] uint32_t clearedColour() const { return clearedColour_; }
  [[nodiscard]] uint32_t smallColour() const { return smallColour_; }
  [[nodiscard]] uint32_t translucentSet() const { return translucentSet_; }
  [[nodiscard]] uint32_t translucentCleared() const { return translucentCleared_; }
  [[nodiscard]] uint32_t translucentSmall() const { return translucentSmall_; }
  [[nodiscard]] uint32_t minObjectSize() const { return model_.minObjectSize(); }
  [[nodiscard]] uint16_t columns() const { return model_.columns(); }
  [[nodiscard]] uint16_t rows() const { return model_.rows(); }
  [[nodiscard]] uint16_t stride() const { return model_.stride(); }
  [[nodiscard]] uint16_t gridRight() const { return gridRight_; }
  [[nodiscard]] uint16_t gridBottom() const { return gridBottom_; }
  [[nodiscard]] const uint8_t* cells() const { return model_.cells(); }
  [[nodiscard]] const uint8_t* shadow() const { return model_.shadow(); }
  [[nodiscard]] uint16_t componentSize(uint32_t label) const { return model_.componentSize(label); }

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
  [[nodiscard]] float columnX(uint32_t column) const { return static_cast<float>(column) * cellWidth_ + originX_; }
  [[nodiscard]] float rowY(uint32_t row) const { return static_cast<float>(row) * cellHeight_ + originY_; }
  void updateGridEdges();
  void invalidateCell(uint32_t column, uint32_t row);
  void cellChanged(uint32_t column, uint32_t row) override { invalidateCell(column, row); }

  void drawOutlines(PlanePainter& painter, const CellRange& range) const;
  void drawIntensity(PlanePainter& painter, const CellRange& range) const;
  void drawHatchRuns(PlanePainter& painter, const CellRange& range) const;

  CellModel model_;
  uint32_t setColour_;
  uint32_t clearedColour_;
  uint32_t smallColour_;
  uint32_t flags_ = 0;
  float originX_ = 0.0f;
  float originY_ = 0.0f;
  float cellWidth_ = 0.0f;
  float cellHeight_ = 0.0f;
  uint16_t gridRight_ = 0;
  uint16_t gridBottom_ = 0;
  uint16_t geometry_[6] = {};
  bool sceneGraph_ = false;
  uint32_t translucentSet_ = 0;
  uint32_t translucentCleared_ = 0;
  uint32_t translucentSmall_ = 0;
};

// A colour with its alpha replaced by 0x3F, as the scene-graph hatch runs use it.
[[nodiscard]] constexpr uint32_t translucent(uint32_t colour) { return (colour & 0x00FFFFFFu) | 0x3F000000u; }

}  // namespace ZelmovPlus
