// The scene-graph back end of the planes' drawing interface.
#include "plugin/ui/scene_painter.h"

#include <algorithm>
#include <cstring>

namespace ZelmovPlus {

ScenePainter::ScenePainter(SGBuilderProxy& builder) : PlanePainter(true), builder_(builder) {}

// The figures, stamps and closed groups of this painter reach the builder through here, so the
// time window is applied in one place.
void ScenePainter::add(const SG::SceneRef& node) {
  if (!windowed_) {
    builder_.addNode(node);
    return;
  }
  const SG::SceneRef timed = builder_.visibleDuring(from_, to_, node);
  builder_.addNode(timed);
}

void ScenePainter::stroke(uint32_t colour, float width) {
  // Styles are chained: the colour goes on an empty style and the width on top of that. Stamps
  // already made keep the style they were built with.
  stroke_ = builder_.strokeWidth(width, builder_.strokeColour(colour, SG::SceneRef()));
}

void ScenePainter::edgeStroke(uint32_t colour, float width) {
  // One decoration in the colour: width 0.5, spacing and angle of bits
  // 0x7F000000.
  SG::StyleDecoration decoration{};
  const uint32_t marker = 0x7F000000u;
  decoration.width = 0.5f;
  std::memcpy(&decoration.spacing, &marker, sizeof marker);
  std::memcpy(&decoration.angle, &marker, sizeof marker);
  decoration.colour = colour;
  // The decorations are passed as a range, so the end pointer is one past the single element.
  const SG::SceneRef decorated = builder_.decorateStyle(&decoration, &decoration + 1, SG::SceneRef());
  stroke_ = builder_.strokeWidth(width, decorated);
}

void ScenePainter::fill(const Gdiplus::RectF& box, uint32_t colour) {
  // Written as negated comparisons so that a NaN width or height is rejected along with zero and
  // negative ones.
  if (!(box.Width > 0) || !(box.Height > 0)) return;
  const float x1 = box.X + box.Width;
  const float y1 = box.Y + box.Height;
  // A quadrilateral is a four-point strip: top-left, top-right, bottom-left,
  // bottom-right.
  const SG::Point points[4] = {{box.X, box.Y}, {x1, box.Y}, {box.X, y1}, {x1, y1}};
  const SG::SceneRef style = builder_.fillColour(colour, SG::SceneRef());
  const SG::SceneRef node = builder_.triangleStrip(points, points + 4, style);
  add(node);
}

void ScenePainter::line(float x0, float y0, float x1, float y1) {
  if (x0 == x1 && y0 == y1) return;
  const SG::SceneRef node = builder_.line(SG::Point{x0, y0}, SG::Point{x1, y1}, stroke_);
  add(node);
}

void ScenePainter::polyline(const Gdiplus::PointF* points, size_t count) {
  if (points == nullptr || count < 2) return;
  const size_t n = std::min(count, kPathCapacity);
  // The buffer belongs to the painter and is overwritten by the next polyline.
  for (size_t i = 0; i < n; ++i) points_[i] = SG::Point{points[i].X, points[i].Y};
  const SG::SceneRef node = builder_.polyline(points_, points_ + n, stroke_);
  add(node);
}

void ScenePainter::text(const WCHAR* text, float x, float y, uint32_t colour) {
  if (text == nullptr || text[0] == 0) return;
  // Text takes its colour from the stroke colour, not the fill colour. The text node carries no
  // position, so the translation below puts it at (x, y).
  const SG::SceneRef style = builder_.fontSize(kLabelSize, builder_.strokeColour(colour, SG::SceneRef()));
  const SG::SceneRef node = builder_.text(text, style);
  const SG::SceneRef placed = builder_.translate(SG::Point{x, y}, node);
  add(placed);
}

// The line node is built here but not added to the scene; it shows only through the moved copies
// that place() adds.
int ScenePainter::lineStamp(float x0, float y0, float x1, float y1) {
  if (stampCount_ == kStamps) return -1;
  stamps_[stampCount_] = builder_.line(SG::Point{x0, y0}, SG::Point{x1, y1}, stroke_);
  return stampCount_++;
}

void ScenePainter::place(int stamp, float dx, float dy) {
  if (stamp < 0 || stamp >= stampCount_) return;
  const SG::SceneRef node = builder_.translate(SG::Point{dx, dy}, stamps_[stamp]);
  add(node);
}

void ScenePainter::beginGroup() { builder_.beginGroup(); }

void ScenePainter::endGroup() {
  // The window set at this moment applies to the group as a whole, on top of any window its
  // figures were given as they were added.
  const SG::SceneRef group = builder_.endGroup();
  add(group);
}

// Windows do not nest: a second call replaces the first, and one clearWindow() ends it.
void ScenePainter::setWindow(Time64 from, Time64 to) {
  windowed_ = true;
  from_ = from;
  to_ = to;
}

void ScenePainter::clearWindow() { windowed_ = false; }

}  // namespace ZelmovPlus
