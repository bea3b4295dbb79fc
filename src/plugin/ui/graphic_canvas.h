// GraphicCanvas: the drawing surface of one plug-in object, and GraphicPlane,
// the base of every plane drawn on it.
//
// The surface holds two plane slots (0: live display, 1: block editor), maps
// between the view (where planes draw), the host's image (device pixels) and
// normalised coordinates (0..0x8000 across the view), collects invalidations
// into one dirty rectangle and runs the repaint protocol with the host: a
// repaint command posted to the host window, which the host passes back, and
// the host's repaint callback. It draws either with GDI+ into the host's image
// or through the scene-graph builder proxy.
//
// No lock of its own: every operation runs under the plug-in lock, which the
// surface keeps so that planes can release it around modal user interface.
#pragma once
#include <cstdint>

#include "foundation/lock.h"
#include "platform/gdiplus.h"
#include "platform/win_window.h"
#include "zelmov/time64.h"
#include "zelmov/vca_ui_plugin.h"

class SGBuilderProxy;
class GraphicCanvas;

// Messages the surface sends to its planes (besides window messages).
namespace PlaneMessage {
inline constexpr uint32_t kTick = 0x10000001;
inline constexpr uint32_t kAttached = 0x10000002;
inline constexpr uint32_t kDisplayOptions = 0x10000003;
inline constexpr uint32_t kGeometry = 0x10000004;
}  // namespace PlaneMessage

// WM_COMMAND id of the repaint command the surface posts to the host window.
inline constexpr uint32_t kRepaintCommand = 0xF001;

// The empty rectangle: x + w and y + h wrap to 0 in 32-bit arithmetic, so it
// adds a right and bottom edge of 0 to a union.
inline constexpr Gdiplus::Rect kEmptyRect{0x7FFFFFFF, 0x7FFFFFFF, static_cast<INT>(0x80000001u),
                                          static_cast<INT>(0x80000001u)};
[[nodiscard]] constexpr bool isEmptyRect(const Gdiplus::Rect& r) { return r.X == 0x7FFFFFFF; }

class GraphicPlane {
 public:
  GraphicPlane() = default;
  virtual ~GraphicPlane();
  GraphicPlane(const GraphicPlane&) = delete;
  GraphicPlane& operator=(const GraphicPlane&) = delete;

  // Draws the part of the plane inside `clip` (view units). The base draws
  // nothing.
  virtual void paint(const Gdiplus::Rect* clip);
  // A window message or plane message with the last mouse point in view
  // coordinates. The base ignores everything.
  virtual void onMessage(uint32_t message, uint16_t word, uint32_t value, Gdiplus::PointF* point);

  // surface := `canvas`, graphics := its graphics (null canvas: both null).
  void attachTo(GraphicCanvas* canvas);
  // Shows `menu` at the cursor, owned by the surface's window object, with
  // one level of the plug-in lock released meanwhile; the chosen command is
  // posted to that window as WM_COMMAND. The menu is destroyed afterwards.
  void trackPopupMenu(CMenu* menu);

  [[nodiscard]] GraphicCanvas* surface() const { return surface_; }
  [[nodiscard]] Gdiplus::Graphics* graphics() const { return graphics_; }

 protected:
  friend class GraphicCanvas;
  GraphicCanvas* surface_ = nullptr;       // borrowed
  Gdiplus::Graphics* graphics_ = nullptr;  // the surface's, borrowed
};

class GraphicCanvas {
 public:
  static constexpr uint32_t kSlots = 2;

  // Keeps the host's repaint callback (may be null) and its context.
  GraphicCanvas(RepaintCallback callback, void* context);
  ~GraphicCanvas();
  GraphicCanvas(const GraphicCanvas&) = delete;
  GraphicCanvas& operator=(const GraphicCanvas&) = delete;

  // The host's window (null: none), image (null: none) and the image area
  // that shows the view (null: the whole image; without image an empty
  // source). Drops the old graphics, makes a new one on the image when
  // drawing with GDI+, hands it (or null) to both planes, tells the planes
  // and repaints everything.
  void setBackground(HWND window, Gdiplus::Image* image, const Gdiplus::Rect* source);
  // Nothing when the size is unchanged.
  void setViewSize(int32_t width, int32_t height);
  // Slot 0 or 1 (others are ignored); a null plane empties the slot.
  void attachPlane(uint32_t slot, GraphicPlane* plane);
  // A changed rectangle in view units.
  void invalidate(int32_t x, int32_t y, int32_t w, int32_t h);
  void repaintAll();
  // Window messages and the plane tick that the plug-in forwards.
  void onMessage(uint32_t message, WPARAM wParam, LPARAM lParam);
  // The GDI+ repaint of the dirty rectangle; nothing without image or dirt.
  void paint();
  // The scene rebuild through the builder; nothing without builder or dirt.
  void paintSceneGraph();
  // Image to view coordinates in place; false when the GDI+ transform fails
  // (the point is then unspecified).
  [[nodiscard]] bool toViewPoint(Gdiplus::PointF* point) const;
  void setDisplayOptions(uint32_t word);

  // Normalised (0..0x8000 across the view) and view coordinates. A view
  // dimension of 0 makes the view-to-normalised results 0.
  [[nodiscard]] int32_t normalisedToViewX(uint16_t v) const;
  [[nodiscard]] int32_t normalisedToViewY(uint16_t v) const;
  [[nodiscard]] Gdiplus::PointF normalisedToView(int32_t x, int32_t y) const;
  [[nodiscard]] Gdiplus::Point viewToNormalised(float x, float y) const;
  [[nodiscard]] Gdiplus::Point viewToNormalised(const Gdiplus::PointF& p) const { return viewToNormalised(p.X, p.Y); }
  [[nodiscard]] int32_t viewXToNormalised(uint16_t x) const;
  // View to image (toDevice) or image to view; without graphics, or when the
  // transform fails, the rectangle comes back unchanged.
  [[nodiscard]] Gdiplus::Rect transformRect(const Gdiplus::Rect& rect, bool toDevice) const;

  // Calls the host callback (when set) with the dirty rectangle.
  void notifyHost();
  // The repaint itself: scene graph with a builder, else GDI+.
  void repaintNow();
  // With a window: posts when dirty is empty or starts at x 0; without a
  // window: repaints now.
  void requestRepaint();
  // Posts the repaint command when a window object with a handle exists.
  void postRepaintCommand();

  void setPluginLock(lock::MutexI* pluginLock) { pluginLock_ = pluginLock; }
  // Also starts the dirty rectangle empty: a region left dirty while there
  // was no image to paint would keep the first change from reaching the host.
  void setBuilder(SGBuilderProxy* builder) {
    builder_ = builder;
    dirty_ = kEmptyRect;
  }
  // Keeps the tick count (low 51 bits) of the last metadata packet's time.
  void setFrameTime(Time64 time) { frameTime_ = Time64(time.ticks()); }

  [[nodiscard]] int32_t viewWidth() const { return viewWidth_; }
  [[nodiscard]] int32_t viewHeight() const { return viewHeight_; }
  [[nodiscard]] uint32_t displayOptions() const { return displayOptions_; }
  [[nodiscard]] Time64 frameTime() const { return frameTime_; }
  // The window's MFC object, looked up at each use: once the host has
  // destroyed its window this is null rather than a freed object.
  [[nodiscard]] CWnd* windowObject() const { return window_ == nullptr ? nullptr : CWnd::FromHandle(window_); }
  [[nodiscard]] HWND window() const { return window_; }
  [[nodiscard]] lock::MutexI* pluginLock() const { return pluginLock_; }
  [[nodiscard]] SGBuilderProxy* builder() const { return builder_; }
  [[nodiscard]] Gdiplus::Graphics* graphics() const { return graphics_; }
  [[nodiscard]] Gdiplus::Image* image() const { return image_; }
  [[nodiscard]] const Gdiplus::Rect& dirty() const { return dirty_; }
  [[nodiscard]] const Gdiplus::Rect& source() const { return source_; }
  [[nodiscard]] Gdiplus::PointF lastMousePoint() const { return lastMouse_; }
  [[nodiscard]] GraphicPlane* plane(uint32_t slot) const { return slot < kSlots ? planes_[slot] : nullptr; }

 private:
  [[nodiscard]] bool hasWindowHandle() const;
  void markWholeViewDirty();
  void applyWorldTransform();

  HWND window_ = nullptr;
  uint32_t displayOptions_ = 0;
  lock::MutexI* pluginLock_ = nullptr;
  GraphicPlane* planes_[kSlots] = {nullptr, nullptr};
  Gdiplus::Image* image_ = nullptr;
  Gdiplus::Graphics* graphics_ = nullptr;  // owned
  Gdiplus::Rect dirty_ = kEmptyRect;
  Gdiplus::SolidBrush clearBrush_{Gdiplus::Color(0x00000000)};
  Gdiplus::Rect source_{0, 0, 0, 0};
  int32_t viewWidth_ = 0;
  int32_t viewHeight_ = 0;
  RepaintCallback callback_;
  void* context_;
  Gdiplus::PointF lastMouse_{0, 0};
  SGBuilderProxy* builder_ = nullptr;
  Time64 frameTime_{0};
};
