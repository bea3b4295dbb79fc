// PlanePainter: the one drawing interface of the planes, in the planes' own
// (view) coordinates. A plane walks each of its figures once and hands the
// pieces to a painter; two back ends draw them:
//   ImagePainter  paints with GDI+ into the host's image, clipped to the
//                 region being repainted;
//   ScenePainter  adds nodes to the open group of the scene-graph builder
//                 proxy, for the host to render.
// Where the two really differ the painter says so (retained, hatches, meets)
// and a figure asks, instead of being written once per back end. Operations
// a back end has no use for do nothing there (time windows and groups on an
// image, blending in a scene).
//
// A painter lives for one paint and borrows its graphics or builder.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/gdiplus.h"
#include "zelmov/time64.h"

namespace ZelmovPlus {

// A hatch run's look: `style` strokes in `colour` with nothing between them
// where the back end has hatch brushes, else a plain wash of `wash`.
struct Hatch {
  Gdiplus::HatchStyle style;
  uint32_t colour;
  uint32_t wash;
};

// How a figure lands on what is already there (images only).
enum class Blend { kOver, kCopy };

// Size of the label face (Arial, in view pixels) that text is set in.
inline constexpr float kLabelSize = 6.0f;

class PlanePainter {
 public:
  virtual ~PlanePainter() = default;
  PlanePainter(const PlanePainter&) = delete;
  PlanePainter& operator=(const PlanePainter&) = delete;

  // A retained scene is built whole for the host, which renders (and clips)
  // it; an image is painted in place. Planes keep their per-back-end looks
  // (widths, joins, insets) in tables chosen by this.
  [[nodiscard]] bool retained() const { return retained_; }
  // Whether hatch runs come out as hatch patterns; without them a run is a
  // wash, and a figure that needs its edges seen draws them.
  [[nodiscard]] bool hatches() const { return !retained_; }
  // Whether a figure whose bounds are (x0, y0)-(x1, y1) can show in what is
  // painted: the image tests its clip, a scene takes everything.
  [[nodiscard]] virtual bool meets(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const = 0;

  virtual void setBlend(Blend blend) = 0;
  // The pen of the lines, polylines and stamps that follow.
  virtual void stroke(uint32_t colour, float width) = 0;
  // The pen of the edges drawn around washed hatch runs, where there are no
  // hatch brushes (the host decorates those lines).
  virtual void edgeStroke(uint32_t colour, float width) = 0;

  // Rectangles of no area give a scene nothing; the image hands every
  // rectangle to GDI+ as it is.
  virtual void fill(const Gdiplus::RectF& box, uint32_t colour) = 0;
  virtual void hatch(const Gdiplus::RectF& box, const Hatch& hatch) = 0;
  // A line of no length gives a scene nothing.
  virtual void line(float x0, float y0, float x1, float y1) = 0;
  // One stroke through `count` points (two or more; fewer draw nothing).
  virtual void polyline(const Gdiplus::PointF* points, size_t count) = 0;
  // Label text in `colour`: on an image it ends at x (right-aligned), with
  // the top of the line at y; a scene has no alignment, so there it starts
  // at x. Empty text gives a scene nothing.
  virtual void text(const WCHAR* text, float x, float y, uint32_t colour) = 0;

  // A line made once in the current pen and placed many times, moved by
  // (dx, dy): a scene adds moved copies of one node. At most kStamps per
  // painter; a stamp past that is -1, which places nothing.
  static constexpr int kStamps = 4;
  [[nodiscard]] virtual int lineStamp(float x0, float y0, float x1, float y1) = 0;
  virtual void place(int stamp, float dx, float dy) = 0;

  // A group of the figures between the two calls, added as one node.
  virtual void beginGroup() {}
  virtual void endGroup() {}
  // Figures added while a window is set are visible only from `from` to
  // `to` (stream time).
  virtual void setWindow(Time64 /*from*/, Time64 /*to*/) {}
  virtual void clearWindow() {}

  // The points as one polyline (joined) or as a line between each two
  // neighbours, each stroked on its own.
  void path(const Gdiplus::PointF* points, size_t count, bool joined) {
    if (joined) {
      polyline(points, count);
      return;
    }
    for (size_t i = 1; i < count; ++i) line(points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y);
  }

 protected:
  explicit PlanePainter(bool retained) : retained_(retained) {}

 private:
  const bool retained_;
};

}  // namespace ZelmovPlus
