// BlockEditor: the plane in surface slot 1 that lets the user edit the block
// configuration's cell mask over the live video. It is a CellGrid bound to
// the configuration record's own cells: the left button paints squares of 1,
// 3 or 5 cells or a rubber-band rectangle (Shift clears), Ctrl+Z undoes the
// last stroke, and the right button opens a context menu with the tools, Set
// All, Clear All, Undo and the settings dialog. After an edit that changed the
// mask it calls its owner back.
//
// Runs on the host thread under the plug-in lock; the popup menu and the
// settings dialog release one level of that lock while they are open.
#pragma once
#include <cstdint>
#include <memory>

#include "plugin/block_config_record.h"
#include "plugin/ui/cell_grid.h"

namespace ZelmovPlus {

// Called after an edit that changed the mask, with the context given and the
// record being edited.
using EditorChangedCallback = void (*)(void* context, BlockConfig* config);

// WM_COMMAND ids the editor handles (its menu posts them to the surface's
// window; the host passes them back).
namespace EditorCommand {
inline constexpr uint16_t kUndo = 0;
inline constexpr uint16_t kSetAll = 0x8100;
inline constexpr uint16_t kClearAll = 0x8101;
inline constexpr uint16_t kSettings = 0x8102;
inline constexpr uint16_t kSaveAndExit = 0x8103;
inline constexpr uint16_t kRubberBand = 0x8104;
inline constexpr uint16_t kSmallSquare = 0x8105;
inline constexpr uint16_t kMediumSquare = 0x8106;
inline constexpr uint16_t kLargeSquare = 0x8107;
}  // namespace EditorCommand

// Bits of the menu flags.
namespace EditorMenuFlag {
inline constexpr uint32_t kShowExit = 0x1;
inline constexpr uint32_t kShowSettings = 0x2;
inline constexpr uint32_t kSensitivityEditable = 0x6;  // either bit
}  // namespace EditorMenuFlag

// Window messages and key states the editor reads.
namespace EditorInput {
inline constexpr uint32_t kChar = 0x0102;
inline constexpr uint32_t kMouseLeave = 0x02A3;
inline constexpr uint16_t kLeftButton = 0x0001;  // MK_LBUTTON
inline constexpr uint16_t kShift = 0x0004;       // MK_SHIFT
inline constexpr uint16_t kCtrlZ = 26;
}  // namespace EditorInput

// Tools: the rubber band, or squares of half size 0, 1, 2.
inline constexpr int32_t kToolRubberBand = -1;
inline constexpr int32_t kToolLargestSquare = 2;

class BlockEditor : public CellGrid {
 public:
  // The grid takes the style colours 77 and 63 (alpha at most 0x80) and red
  // for small blobs; menu flags: all but bit 0, which is `showExit`.
  BlockEditor(EditorChangedCallback callback, void* context, bool showExit);
  ~BlockEditor() override;

  // Binds the record (borrowed, may be null: the editor then ignores
  // messages): grid cells, minimum size and geometry from it; the undo buffer
  // holds a copy of the cells, so an undo before the first stroke changes
  // nothing. Repaints when on a surface.
  void setConfig(BlockConfig* config);
  void setMenuFlags(uint32_t flags) { menuFlags_ = flags; }
  virtual void setCallback(EditorChangedCallback callback, void* context);
  // Borrowed; null draws with GDI+.
  void setBuilder(SGBuilderProxy* builder) { builder_ = builder; }

  // Through the builder when one is set, else GDI+.
  void paint(const Gdiplus::Rect* clip) override;
  // The grid and the tool's footprint: the grid first when it is filled, so
  // that the footprint shows over it, else after it.
  void draw(PlanePainter& painter, const Gdiplus::Rect* clip) override;
  // Window and plane messages (see the file comment). Nothing without a
  // surface or configuration; pointer input is ignored while the record's
  // cell width or height is not positive.
  void onMessage(uint32_t message, uint16_t word, uint32_t value, Gdiplus::PointF* point) override;

  [[nodiscard]] uint32_t menuFlags() const { return menuFlags_; }
  [[nodiscard]] int32_t tool() const { return tool_; }
  [[nodiscard]] int32_t hoverColumn() const { return hoverColumn_; }
  [[nodiscard]] int32_t hoverRow() const { return hoverRow_; }
  [[nodiscard]] bool dragging() const { return dragging_; }
  [[nodiscard]] BlockConfig* config() const { return config_; }

 private:
  // A footprint rectangle in cells: x, y, w, h.
  struct CellRect {
    int32_t x, y, w, h;
  };
  [[nodiscard]] bool hasUsableGeometry() const;
  // Cell of a view coordinate, bounded to -1..kMaxColumns (resp. rows) so
  // that no conversion overflows.
  [[nodiscard]] int32_t columnOf(float x) const;
  [[nodiscard]] int32_t rowOf(float y) const;
  [[nodiscard]] CellRect footprint() const;
  bool updateHover(const Gdiplus::PointF& p);
  void invalidateFootprint(int32_t column, int32_t row);
  void invalidateBand(int32_t c0, int32_t r0, int32_t c1, int32_t r1);
  void invalidateView(double x, double y, double w, double h);
  void undo();
  void showContextMenu();
  void runSettingsDialog();
  void drawFootprint(PlanePainter& painter) const;

  void* context_;
  EditorChangedCallback callback_;
  uint32_t menuFlags_;
  int32_t tool_ = kToolRubberBand;
  int32_t hoverColumn_ = -10;
  int32_t hoverRow_ = -10;
  int32_t anchorColumn_ = 0;
  int32_t anchorRow_ = 0;
  bool dragging_ = false;
  // A left-button press was seen and no release since: moves paint only then.
  bool stroke_ = false;
  std::unique_ptr<uint8_t[]> undo_;  // kMaskStride x rows bytes
  SGBuilderProxy* builder_ = nullptr;
  BlockConfig* config_ = nullptr;
};

}  // namespace ZelmovPlus
