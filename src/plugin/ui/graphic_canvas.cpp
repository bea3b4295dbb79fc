// The drawing surface: coordinate spaces, dirty rectangle, the repaint
// protocol on the GDI+ and scene-graph paths, message forwarding; and the
// plane base.
#include "plugin/ui/graphic_canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "plugin/ui/sg_builder_proxy.h"

namespace {

// x + w as the 32-bit arithmetic of the rectangles has it (wrapping).
int32_t edge(int32_t start, int32_t length) {
  return static_cast<int32_t>(static_cast<uint32_t>(start) + static_cast<uint32_t>(length));
}

// A float truncated toward zero, held inside the int32 range.
int32_t truncClamped(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483520.0f) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace

// --- GraphicPlane ---

GraphicPlane::~GraphicPlane() {
  surface_ = nullptr;
  graphics_ = nullptr;
}

void GraphicPlane::paint(const Gdiplus::Rect*) {}

void GraphicPlane::onMessage(uint32_t, uint16_t, uint32_t, Gdiplus::PointF*) {}

void GraphicPlane::attachTo(GraphicCanvas* canvas) {
  surface_ = canvas;
  graphics_ = canvas == nullptr ? nullptr : canvas->graphics();
}

void GraphicPlane::trackPopupMenu(CMenu* menu) {
  if (menu == nullptr) return;
  POINT cursor{0, 0};
  GetCursorPos(&cursor);
  lock::MutexI* pluginLock = surface_ == nullptr ? nullptr : surface_->pluginLock();
  // Other host threads may use the plug-in while the menu is open.
  if (pluginLock != nullptr) pluginLock->unlock();
  menu->TrackPopupMenu(TPM_CENTERALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y,
                       surface_ == nullptr ? nullptr : surface_->windowObject());
  if (pluginLock != nullptr) pluginLock->lock();
  menu->DestroyMenu();
}

// --- GraphicCanvas ---

GraphicCanvas::GraphicCanvas(RepaintCallback callback, void* context) : callback_(callback), context_(context) {}

// The planes may be gone already (the editor is destroyed first): only the
// surface's own objects are touched.
GraphicCanvas::~GraphicCanvas() { delete graphics_; }

bool GraphicCanvas::hasWindowHandle() const {
  const CWnd* object = windowObject();
  return object != nullptr && object->GetSafeHwnd() != nullptr;
}

void GraphicCanvas::postRepaintCommand() {
  // Only a window object with a handle can take the command; a host without
  // a window never gets one.
  if (hasWindowHandle()) PostMessageW(window_, WM_COMMAND, kRepaintCommand, 0);
}

void GraphicCanvas::notifyHost() {
  if (callback_ == nullptr) return;
  const Gdiplus::Rect rect = dirty_;
  callback_(context_, &rect);
}

void GraphicCanvas::repaintNow() {
  if (builder_ != nullptr) {
    paintSceneGraph();
  } else {
    paint();
  }
}

void GraphicCanvas::requestRepaint() {
  if (window_ == nullptr) {
    repaintNow();
    return;
  }
  // A full repaint still pending (dirty at x 0) is asked for again; the
  // second command finds nothing dirty.
  if (isEmptyRect(dirty_) || dirty_.X == 0) postRepaintCommand();
}

void GraphicCanvas::markWholeViewDirty() {
  const bool wasEmpty = isEmptyRect(dirty_);
  dirty_ = Gdiplus::Rect(0, 0, viewWidth_, viewHeight_);
  if (!wasEmpty) return;
  postRepaintCommand();
  // The host renders the scene itself; it hears of the change at once.
  notifyHost();
}

void GraphicCanvas::invalidate(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (builder_ != nullptr) {
    markWholeViewDirty();
    return;
  }
  const bool wasEmpty = isEmptyRect(dirty_);
  int32_t left = std::min(dirty_.X, x);
  int32_t right = std::max(edge(dirty_.X, dirty_.Width), edge(x, w));
  int32_t top = std::min(dirty_.Y, y);
  int32_t bottom = std::max(edge(dirty_.Y, dirty_.Height), edge(y, h));
  left = std::clamp(left, 0, std::max(viewWidth_, 0));
  right = std::clamp(right, 0, std::max(viewWidth_, 0));
  top = std::clamp(top, 0, std::max(viewHeight_, 0));
  bottom = std::clamp(bottom, 0, std::max(viewHeight_, 0));
  dirty_ = Gdiplus::Rect(left, top, right - left, bottom - top);
  if (!wasEmpty) return;  // a command is already on its way
  if (window_ != nullptr) {
    postRepaintCommand();
  } else {
    paint();
  }
}

void GraphicCanvas::repaintAll() {
  if (builder_ != nullptr) {
    markWholeViewDirty();
    return;
  }
  const Gdiplus::Rect whole(0, 0, viewWidth_, viewHeight_);
  if (window_ != nullptr) {
    requestRepaint();
    dirty_ = whole;
    return;
  }
  // No window: the whole view is repainted at once, so nothing stays dirty.
  dirty_ = whole;
  paint();
}

void GraphicCanvas::paint() {
  if (image_ == nullptr || graphics_ == nullptr || isEmptyRect(dirty_)) return;
  const Gdiplus::Rect clip = dirty_;
  graphics_->SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
  graphics_->SetClip(clip, Gdiplus::CombineModeReplace);
  graphics_->FillRectangle(&clearBrush_, clip);
  graphics_->SetCompositingMode(Gdiplus::CompositingModeSourceOver);
  for (uint32_t slot = 0; slot < kSlots; ++slot) {
    if (planes_[slot] != nullptr) planes_[slot]->paint(&clip);
  }
  Gdiplus::Point corners[2] = {Gdiplus::Point(clip.X, clip.Y),
                               Gdiplus::Point(edge(clip.X, clip.Width), edge(clip.Y, clip.Height))};
  graphics_->TransformPoints(Gdiplus::CoordinateSpaceDevice, Gdiplus::CoordinateSpaceWorld, corners, 2);
  if (callback_ != nullptr) {
    const Gdiplus::Rect device(corners[0].X, corners[0].Y, corners[1].X - corners[0].X, corners[1].Y - corners[0].Y);
    callback_(context_, &device);
  }
  dirty_ = kEmptyRect;
}

void GraphicCanvas::paintSceneGraph() {
  if (builder_ == nullptr || isEmptyRect(dirty_)) return;
  const Gdiplus::Rect clip = dirty_;
  builder_->beginGroup();
  // Editor first, so the display is drawn over it.
  for (uint32_t slot = kSlots; slot-- > 0;) {
    if (planes_[slot] != nullptr) planes_[slot]->paint(&clip);
  }
  const SG::SceneRef group = builder_->endGroup();
  builder_->setScene(static_cast<float>(viewWidth_), static_cast<float>(viewHeight_), group);
  dirty_ = kEmptyRect;
}

void GraphicCanvas::onMessage(uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
    const uint32_t xWord = static_cast<uint32_t>(lParam) & 0xFFFF;
    // An x word above 0x4000 (a point left of the image, say) counts as 0.
    lastMouse_.X = xWord <= 0x4000 ? static_cast<float>(xWord) : 0.0f;
    lastMouse_.Y = static_cast<float>(static_cast<int16_t>((static_cast<uint32_t>(lParam) >> 16) & 0xFFFF));
  }
  if (message == WM_COMMAND && LOWORD(wParam) == kRepaintCommand) {
    repaintNow();
    return;
  }
  for (uint32_t slot = kSlots; slot-- > 0;) {
    GraphicPlane* plane = planes_[slot];
    if (plane == nullptr) continue;
    Gdiplus::PointF p = lastMouse_;
    if (toViewPoint(&p)) plane->onMessage(message, LOWORD(wParam), static_cast<uint32_t>(lParam), &p);
  }
}

bool GraphicCanvas::toViewPoint(Gdiplus::PointF* point) const {
  if (point == nullptr) return false;
  if (graphics_ != nullptr) {
    return graphics_->TransformPoints(Gdiplus::CoordinateSpaceWorld, Gdiplus::CoordinateSpaceDevice, point, 1) ==
           Gdiplus::Ok;
  }
  // A view or source dimension of 0 counts as a ratio of 1.
  const bool scaleX = viewWidth_ != 0 && source_.Width != 0;
  const bool scaleY = viewHeight_ != 0 && source_.Height != 0;
  const float x = scaleX ? point->X * static_cast<float>(viewWidth_) / static_cast<float>(source_.Width) : point->X;
  const float y = scaleY ? point->Y * static_cast<float>(viewHeight_) / static_cast<float>(source_.Height) : point->Y;
  point->X = x - static_cast<float>(source_.X);
  point->Y = y - static_cast<float>(source_.Y);
  return true;
}

void GraphicCanvas::applyWorldTransform() {
  if (graphics_ == nullptr) return;
  graphics_->ResetTransform();
  const float sx = viewWidth_ == 0 ? 1.0f : static_cast<float>(source_.Width) / static_cast<float>(viewWidth_);
  const float sy = viewHeight_ == 0 ? 1.0f : static_cast<float>(source_.Height) / static_cast<float>(viewHeight_);
  graphics_->ScaleTransform(sx, sy);
  // Prepended, so the offset applies first and is scaled with the view.
  graphics_->TranslateTransform(static_cast<float>(source_.X), static_cast<float>(source_.Y),
                                Gdiplus::MatrixOrderPrepend);
}

void GraphicCanvas::setBackground(HWND window, Gdiplus::Image* image, const Gdiplus::Rect* source) {
  delete graphics_;
  graphics_ = nullptr;
  window_ = window;
  if (source != nullptr) {
    source_ = *source;
  } else if (image != nullptr) {
    source_ = Gdiplus::Rect(0, 0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
  } else {
    source_ = Gdiplus::Rect(0, 0, 0, 0);
  }
  if (builder_ != nullptr) {
    image_ = nullptr;  // the builder draws; the image is ignored
  } else {
    image_ = image;
    if (image_ != nullptr) {
      graphics_ = Gdiplus::Graphics::FromImage(image_);
      if (graphics_ != nullptr) {
        graphics_->SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        graphics_->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        graphics_->SetClip(Gdiplus::RectF(0, 0, static_cast<float>(image_->GetWidth()),
                                          static_cast<float>(image_->GetHeight())));
        applyWorldTransform();
      }
    }
  }
  // Every plane gets the new wrapper, null included: none may keep the one
  // just deleted.
  for (GraphicPlane* p : planes_) {
    if (p != nullptr) p->graphics_ = graphics_;
  }
  for (uint32_t slot = kSlots; slot-- > 0;) {
    GraphicPlane* plane = planes_[slot];
    if (plane == nullptr) continue;
    Gdiplus::PointF p = lastMouse_;
    if (toViewPoint(&p)) plane->onMessage(PlaneMessage::kGeometry, 0, 0, &p);
  }
  repaintAll();
}

void GraphicCanvas::setViewSize(int32_t width, int32_t height) {
  if (width == viewWidth_ && height == viewHeight_) return;
  if (builder_ != nullptr) builder_->setViewSize(static_cast<float>(width), static_cast<float>(height));
  viewWidth_ = width;
  viewHeight_ = height;
  applyWorldTransform();
}

void GraphicCanvas::attachPlane(uint32_t slot, GraphicPlane* plane) {
  if (slot >= kSlots) return;
  planes_[slot] = plane;
  if (plane != nullptr) {
    plane->surface_ = this;
    plane->graphics_ = graphics_;
    Gdiplus::PointF origin(0, 0);
    plane->onMessage(PlaneMessage::kAttached, 0, 0, &origin);
  }
  if (image_ == nullptr) return;
  if (builder_ != nullptr) {
    markWholeViewDirty();
  } else {
    invalidate(0, 0, viewWidth_, viewHeight_);
  }
  postRepaintCommand();
}

void GraphicCanvas::setDisplayOptions(uint32_t word) {
  displayOptions_ = word;
  for (uint32_t slot = 0; slot < kSlots; ++slot) {
    Gdiplus::PointF origin(0, 0);
    if (planes_[slot] != nullptr) planes_[slot]->onMessage(PlaneMessage::kDisplayOptions, 0, word, &origin);
  }
}

// --- normalised conversions (64-bit intermediates: the products of large
// views do not overflow) ---

int32_t GraphicCanvas::normalisedToViewX(uint16_t v) const {
  return static_cast<int32_t>((int64_t{viewWidth_} * v + 0x4000) / 0x8000);
}

int32_t GraphicCanvas::normalisedToViewY(uint16_t v) const {
  return static_cast<int32_t>((int64_t{viewHeight_} * v + 0x4000) / 0x8000);
}

Gdiplus::PointF GraphicCanvas::normalisedToView(int32_t x, int32_t y) const {
  return Gdiplus::PointF(static_cast<float>(static_cast<int32_t>((int64_t{viewWidth_} * x + 0x4000) / 0x8000)),
                         static_cast<float>(static_cast<int32_t>((int64_t{viewHeight_} * y + 0x4000) / 0x8000)));
}

Gdiplus::Point GraphicCanvas::viewToNormalised(float x, float y) const {
  const int32_t nx = viewWidth_ == 0 ? 0 : truncClamped(x * 32768.0f / static_cast<float>(viewWidth_) + 0.5f);
  const int32_t ny = viewHeight_ == 0 ? 0 : truncClamped(y * 32768.0f / static_cast<float>(viewHeight_) + 0.5f);
  return Gdiplus::Point(nx, ny);
}

int32_t GraphicCanvas::viewXToNormalised(uint16_t x) const {
  if (viewWidth_ == 0) return 0;
  return static_cast<int32_t>((int64_t{x} * 0x8000 + viewWidth_ / 2) / viewWidth_);
}

Gdiplus::Rect GraphicCanvas::transformRect(const Gdiplus::Rect& rect, bool toDevice) const {
  if (graphics_ == nullptr) return rect;
  Gdiplus::Point corners[2] = {Gdiplus::Point(rect.X, rect.Y),
                               Gdiplus::Point(edge(rect.X, rect.Width), edge(rect.Y, rect.Height))};
  const auto to = toDevice ? Gdiplus::CoordinateSpaceDevice : Gdiplus::CoordinateSpaceWorld;
  const auto from = toDevice ? Gdiplus::CoordinateSpaceWorld : Gdiplus::CoordinateSpaceDevice;
  if (graphics_->TransformPoints(to, from, corners, 2) != Gdiplus::Ok) return rect;
  return Gdiplus::Rect(corners[0].X, corners[0].Y, corners[1].X - corners[0].X, corners[1].Y - corners[0].Y);
}
