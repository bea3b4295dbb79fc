// The block editor: strokes, rubber band, undo, context menu, settings
// dialog, footprint drawing and the change report to the owner.
#include "plugin/ui/block_editor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/mfc.h"
#include "plugin/ui/block_editor_settings.h"
#include "plugin/ui/style_manager.h"
#include "plugin/ui/translations.h"
#include "plugin/ui/view_units.h"

namespace ZelmovPlus {

namespace {

constexpr char kContext[] = "BlockEditor";
constexpr int kStyleSetSlot = 77;
constexpr int kStyleClearedSlot = 63;
constexpr int kStyleFootprintSlot = 84;
constexpr uint32_t kClearedAlphaMask = 0x80FFFFFF;
constexpr uint32_t kSmallBlobColour = 0xFFFF0000;
constexpr uint32_t kSceneFootprintColour = 0x3F7F0000;
// Room the invalidation adds for the outline pen.
constexpr double kOutlineMargin = 2.5;

}  // namespace

BlockEditor::BlockEditor(EditorChangedCallback callback, void* context, bool showExit)
    : CellGrid(StyleManager::instance().colour(kStyleSetSlot),
               StyleManager::instance().colour(kStyleClearedSlot) & kClearedAlphaMask, 0, kSmallBlobColour),
      context_(context),
      callback_(callback),
      menuFlags_(~EditorMenuFlag::kShowExit | (showExit ? EditorMenuFlag::kShowExit : 0u)) {}

BlockEditor::~BlockEditor() = default;

void BlockEditor::setCallback(EditorChangedCallback callback, void* context) {
  callback_ = callback;
  context_ = context;
}

void BlockEditor::setConfig(BlockConfig* config) {
  config_ = config;
  if (config == nullptr) return;
  const auto columns = static_cast<uint16_t>(std::clamp(config->columns, 0, kMaxColumns));
  const auto rows = static_cast<uint16_t>(std::clamp(config->rows, 0, kMaxRows));
  setCells(columns, rows, kMaskStride, &config->mask[0][0]);
  setMinObjectSize(static_cast<uint16_t>(config->minObjectSize));
  setGeometry(static_cast<uint16_t>(config->originX), static_cast<uint16_t>(config->originY),
              static_cast<uint16_t>(config->cellWidth), static_cast<uint16_t>(config->cellHeight),
              static_cast<uint16_t>(config->imageWidth), static_cast<uint16_t>(config->imageHeight));
  // The buffer starts as a copy of the cells: an undo before the first stroke
  // swaps equal bytes.
  undo_.reset(new uint8_t[static_cast<size_t>(kMaskStride) * (rows == 0 ? 1 : rows)]);
  std::memcpy(undo_.get(), &config->mask[0][0], static_cast<size_t>(kMaskStride) * rows);
  if (surface_ != nullptr) surface_->repaintAll();
}

bool BlockEditor::hasUsableGeometry() const {
  return config_ != nullptr && config_->cellWidth > 0 && config_->cellHeight > 0;
}

int32_t BlockEditor::columnOf(float x) const {
  const double c = std::trunc((static_cast<double>(x) - config_->originX) / config_->cellWidth);
  if (!(c >= -1.0)) return -1;  // also NaN
  return c > kMaxColumns ? kMaxColumns : static_cast<int32_t>(c);
}

int32_t BlockEditor::rowOf(float y) const {
  const double r = std::trunc((static_cast<double>(y) - config_->originY) / config_->cellHeight);
  if (!(r >= -1.0)) return -1;
  return r > kMaxRows ? kMaxRows : static_cast<int32_t>(r);
}

void BlockEditor::invalidateView(double x, double y, double w, double h) {
  if (surface_ == nullptr) return;
  surface_->invalidate(trunc32(x), trunc32(y), trunc32(w), trunc32(h));
}

void BlockEditor::invalidateFootprint(int32_t column, int32_t row) {
  if (!hasUsableGeometry()) return;
  const int32_t half = tool_ < 0 ? 0 : tool_;
  const int32_t n = 2 * half + 1;
  invalidateView(static_cast<double>(column - half) * config_->cellWidth + config_->originX,
                 static_cast<double>(row - half) * config_->cellHeight + config_->originY,
                 static_cast<double>(n) * config_->cellWidth + kOutlineMargin,
                 static_cast<double>(n) * config_->cellHeight + kOutlineMargin);
}

void BlockEditor::invalidateBand(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
  if (!hasUsableGeometry()) return;
  invalidateView(static_cast<double>(std::min(c0, c1)) * config_->cellWidth + config_->originX,
                 static_cast<double>(std::min(r0, r1)) * config_->cellHeight + config_->originY,
                 static_cast<double>(std::abs(c1 - c0) + 1) * config_->cellWidth + kOutlineMargin,
                 static_cast<double>(std::abs(r1 - r0) + 1) * config_->cellHeight + kOutlineMargin);
}

bool BlockEditor::updateHover(const Gdiplus::PointF& p) {
  const int32_t column = std::max(std::min(columnOf(p.X), static_cast<int32_t>(columns()) - 1), 0);
  const int32_t row = std::max(std::min(rowOf(p.Y), static_cast<int32_t>(rows()) - 1), 0);
  if (column == hoverColumn_ && row == hoverRow_) return false;
  if (dragging_) {
    invalidateBand(hoverColumn_, hoverRow_, anchorColumn_, anchorRow_);
    hoverColumn_ = column;
    hoverRow_ = row;
    invalidateBand(hoverColumn_, hoverRow_, anchorColumn_, anchorRow_);
  } else {
    invalidateFootprint(hoverColumn_, hoverRow_);
    hoverColumn_ = column;
    hoverRow_ = row;
    invalidateFootprint(hoverColumn_, hoverRow_);
  }
  return true;
}

void BlockEditor::undo() {
  if (config_ == nullptr || !undo_) return;
  const size_t bytes = static_cast<size_t>(kMaskStride) * rows();
  uint8_t* cells = &config_->mask[0][0];
  std::swap_ranges(cells, cells + bytes, undo_.get());
}

void BlockEditor::onMessage(uint32_t message, uint16_t word, uint32_t value, Gdiplus::PointF* point) {
  if (message == PlaneMessage::kAttached || message == PlaneMessage::kGeometry) {
    CellGrid::onMessage(message, word, value, point);
    return;
  }
  if (surface_ == nullptr || config_ == nullptr) return;
  const uint8_t paintValue = (word & EditorInput::kShift) != 0 ? 0 : 1;
  const bool pointer = message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE || message == WM_LBUTTONUP;
  // Without a cell size no point has a cell; the pointer does nothing.
  if (pointer && (point == nullptr || !hasUsableGeometry())) return;
  bool changed = false;
  switch (message) {
    case EditorInput::kChar:
      if (word == EditorInput::kCtrlZ) {
        undo();
        surface_->repaintAll();
      }
      break;
    case WM_COMMAND:
      switch (word) {
        case EditorCommand::kUndo:
          undo();
          surface_->repaintAll();
          break;
        case EditorCommand::kSetAll:
          changed = setAll(1);
          break;
        case EditorCommand::kClearAll:
          changed = setAll(0);
          break;
        case EditorCommand::kSettings:
          runSettingsDialog();
          break;
        case EditorCommand::kSaveAndExit: {
          GraphicCanvas* surface = surface_;
          surface->attachPlane(1, nullptr);
          hoverColumn_ = -10;
          hoverRow_ = -10;
          surface->repaintAll();
          break;
        }
        case EditorCommand::kRubberBand:
        case EditorCommand::kSmallSquare:
        case EditorCommand::kMediumSquare:
        case EditorCommand::kLargeSquare:
          invalidateFootprint(hoverColumn_, hoverRow_);
          tool_ = static_cast<int32_t>(word) - EditorCommand::kSmallSquare;
          break;
        default:
          break;
      }
      break;
    case WM_LBUTTONDOWN:
      std::memcpy(undo_.get(), &config_->mask[0][0], static_cast<size_t>(kMaskStride) * rows());
      anchorColumn_ = std::max(columnOf(point->X), 0);
      anchorRow_ = std::max(rowOf(point->Y), 0);
      dragging_ = tool_ == kToolRubberBand;
      stroke_ = true;
      invalidateFootprint(hoverColumn_, hoverRow_);
      [[fallthrough]];
    case WM_MOUSEMOVE:
      (void)updateHover(*point);
      // Squares paint only inside a stroke that began with a press here; the
      // rubber band never paints on moves.
      if ((word & EditorInput::kLeftButton) != 0 && !dragging_ && stroke_ && tool_ >= 0) {
        changed = paintSquare(static_cast<uint32_t>(hoverColumn_), static_cast<uint32_t>(hoverRow_), paintValue,
                              static_cast<uint32_t>(tool_));
      }
      break;
    case WM_LBUTTONUP:
      stroke_ = false;
      if (dragging_) {
        anchorColumn_ = std::max(anchorColumn_, 0);
        anchorRow_ = std::max(anchorRow_, 0);
        changed = fillRectangle(static_cast<uint32_t>(hoverColumn_), static_cast<uint32_t>(hoverRow_),
                                static_cast<uint32_t>(anchorColumn_), static_cast<uint32_t>(anchorRow_), paintValue);
        dragging_ = false;
        surface_->repaintAll();
      }
      break;
    case WM_RBUTTONDOWN:
      showContextMenu();
      break;
    case EditorInput::kMouseLeave:
      surface_->repaintAll();
      invalidateFootprint(hoverColumn_, hoverRow_);
      break;
    default:
      break;
  }
  if (changed && callback_ != nullptr) callback_(context_, config_);
}

void BlockEditor::showContextMenu() {
  CMenu tools;
  CMenu menu;
  if (!tools.CreatePopupMenu() || !menu.CreatePopupMenu()) return;
  const struct {
    uint16_t id;
    const char16_t* text;
  } kTools[] = {{EditorCommand::kRubberBand, u"Rubber Band"},
                {EditorCommand::kSmallSquare, u"Small Square"},
                {EditorCommand::kMediumSquare, u"Medium Square"},
                {EditorCommand::kLargeSquare, u"Large Square"}};
  for (const auto& t : kTools) {
    const bool current = static_cast<int32_t>(t.id) - EditorCommand::kSmallSquare == tool_;
    tools.AppendMenu(MF_STRING | (current ? MF_CHECKED : 0u), t.id, tr(kContext, t.text));
  }
  if ((menuFlags_ & EditorMenuFlag::kShowExit) != 0) {
    menu.AppendMenu(MF_STRING, EditorCommand::kSaveAndExit, tr(kContext, u"Save and Exit Editor"));
    menu.AppendMenu(MF_SEPARATOR);
  }
  menu.AppendMenu(MF_STRING, EditorCommand::kUndo, tr(kContext, u"Undo"));
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, EditorCommand::kSetAll, tr(kContext, u"Set All"));
  menu.AppendMenu(MF_STRING, EditorCommand::kClearAll, tr(kContext, u"Clear All"));
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendPopup(MF_STRING, &tools, tr(kContext, u"Tool"));
  if ((menuFlags_ & EditorMenuFlag::kShowSettings) != 0) {
    menu.AppendMenu(MF_STRING, EditorCommand::kSettings, tr(kContext, u"Settings"));
  }
  trackPopupMenu(&menu);
}

void BlockEditor::runSettingsDialog() {
  // The template lives in this module's state.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  BlockEditorSettings dialog(callback_, context_, surface_->windowObject());
  dialog.setConfig(config_);
  dialog.setEditor(this);
  dialog.setSensitivityEditable((menuFlags_ & EditorMenuFlag::kSensitivityEditable) != 0);
  lock::MutexI* pluginLock = surface_->pluginLock();
  dialog.setPluginLock(pluginLock);
  // Other host threads may use the plug-in while the dialog is open.
  if (pluginLock != nullptr) pluginLock->unlock();
  (void)dialog.DoModal();
  if (pluginLock != nullptr) pluginLock->lock();
}

BlockEditor::CellRect BlockEditor::footprint() const {
  if (dragging_) {
    return CellRect{std::min(anchorColumn_, hoverColumn_), std::min(anchorRow_, hoverRow_),
                    std::abs(anchorColumn_ - hoverColumn_) + 1, std::abs(anchorRow_ - hoverRow_) + 1};
  }
  CellRect r{hoverColumn_ - tool_, hoverRow_ - tool_, 2 * tool_ + 1, 2 * tool_ + 1};
  if (r.x < 0) {
    r.w += r.x;
    r.x = 0;
  }
  if (r.y < 0) {
    r.h += r.y;
    r.y = 0;
  }
  if (r.x + r.w >= columns()) r.w = columns() - r.x;
  if (r.y + r.h >= rows()) r.h = rows() - r.y;
  return r;
}

void BlockEditor::drawFootprint(PlanePainter& painter) const {
  if (!hasUsableGeometry()) return;
  const CellRect r = footprint();
  // The image takes the footprint at whole view pixels: its corner rounded,
  // its size cut; the scene as it falls.
  const bool whole = !painter.retained();
  auto edge = [whole](int32_t cells, int32_t size, int32_t origin) {
    if (whole) return static_cast<float>(trunc32(static_cast<double>(cells) * size + origin + 0.5));
    return static_cast<float>(cells) * static_cast<float>(size) + static_cast<float>(origin);
  };
  auto span = [whole](int32_t cells, int32_t size) {
    if (whole) return static_cast<float>(trunc32(std::trunc(static_cast<double>(cells) * size)));
    return static_cast<float>(cells) * static_cast<float>(size);
  };
  const float w = span(r.w, config_->cellWidth);
  const float h = span(r.h, config_->cellHeight);
  // Nothing of no size: the rubber band shows no footprint until a drag.
  if (!(w > 0) || !(h > 0)) return;
  // On an image it lands in the blend the grid left: after a filled grid,
  // copy, so its pattern replaces what is under it.
  const Hatch hatch{Gdiplus::HatchStyle50Percent, StyleManager::instance().colour(kStyleFootprintSlot),
                    kSceneFootprintColour};
  painter.hatch(Gdiplus::RectF(edge(r.x, config_->cellWidth, config_->originX),
                               edge(r.y, config_->cellHeight, config_->originY), w, h),
                hatch);
}

void BlockEditor::paint(const Gdiplus::Rect* clip) {
  if (builder_ != nullptr) {
    paintSceneGraph(clip, builder_);
    return;
  }
  CellGrid::paint(clip);
}

void BlockEditor::draw(PlanePainter& painter, const Gdiplus::Rect* clip) {
  const bool gridFirst = (flags() & CellGridFlag::kFilled) != 0;
  if (gridFirst) CellGrid::draw(painter, clip);
  drawFootprint(painter);
  if (!gridFirst) CellGrid::draw(painter, clip);
}

}  // namespace ZelmovPlus
