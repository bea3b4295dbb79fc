// The scene-graph builder proxy: negotiation with the host's factory,
// forwarding, and the fallbacks that build newer operations from older ones.
#include "plugin/ui/sg_builder_proxy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <type_traits>

using SG::Point;
using SG::SceneRef;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kStateOn = 0xFF00C814;
constexpr uint32_t kStateOff = 0xFF808080;
constexpr float kStateLineWidth = 0.7f;
constexpr float kMarkerLineWidth = 0.3f;

// Only bit 0 decides: state 3 gives the on colour and state 2 the off colour.
uint32_t stateColour(uint8_t state) { return (state & 1) != 0 ? kStateOn : kStateOff; }

// Points in [first, last); 0 for a null or reversed range.
template <typename T>
ptrdiff_t rangeCount(const T* first, const T* last) {
  return first != nullptr && last != nullptr && last > first ? last - first : 0;
}

// Compares exactly, and only points next to each other. A closed outline whose last point equals
// its first therefore passes, which arrowMarker() relies on.
bool hasRepeatedNeighbours(const Point* first, ptrdiff_t count) {
  for (ptrdiff_t i = 1; i < count; ++i) {
    if (first[i].x == first[i - 1].x && first[i].y == first[i - 1].y) return true;
  }
  return false;
}

}  // namespace

SGBuilderProxy::~SGBuilderProxy() {
  // All the builder pointers refer to one host object, so it is released once and not once per
  // version.
  if (factory_ != nullptr && builder1_ != nullptr) factory_->release(newest());
  factory_ = nullptr;
  builder1_ = nullptr;
  builder2_ = nullptr;
  builder3_ = nullptr;
  builder5_ = nullptr;
  builder6_ = nullptr;
  builder4_ = nullptr;
}

// The order is by age, not by number: version 4 is the newest, ahead of 6 and 5. hostVersion() and
// the table in connect() use the same order, and a new version has to be placed alike in all
// three.
SG::Interface* SGBuilderProxy::newest() const {
  if (builder4_ != nullptr) return builder4_;
  if (builder6_ != nullptr) return builder6_;
  if (builder5_ != nullptr) return builder5_;
  if (builder3_ != nullptr) return builder3_;
  if (builder2_ != nullptr) return builder2_;
  return builder1_;
}

// Gives the interface id of the newest version in use, or 0 while the proxy is not connected.
uint32_t SGBuilderProxy::hostVersion() const {
  if (builder4_ != nullptr) return SG::kBuilder4Id;
  if (builder6_ != nullptr) return SG::kBuilder6Id;
  if (builder5_ != nullptr) return SG::kBuilder5Id;
  if (builder3_ != nullptr) return SG::kBuilder3Id;
  if (builder2_ != nullptr) return SG::kBuilder2Id;
  return builder1_ != nullptr ? SG::kBuilder1Id : 0;
}

// Connects at most once: with a builder already held it returns false and leaves that connection
// as it is. The factory is kept on success because the destructor needs it to release the builder.
bool SGBuilderProxy::connect(SG::Factory* factory) {
  if (factory == nullptr || builder1_ != nullptr) return false;
  factory_ = factory;
  // Newest first; the first object that is of the class asked for and
  // reports the id asked for is taken.
  struct Version {
    uint32_t id;
    // Each entry pairs an id with the accept() instantiation for its class, so the loop can treat
    // the versions alike.
    bool (SGBuilderProxy::*accept)(SG::Interface* answer, uint32_t id);
  };
  static constexpr Version kVersions[] = {
      {SG::kBuilder4Id, &SGBuilderProxy::accept<SG::Builder4>}, {SG::kBuilder6Id, &SGBuilderProxy::accept<SG::Builder6>},
      {SG::kBuilder5Id, &SGBuilderProxy::accept<SG::Builder5>}, {SG::kBuilder3Id, &SGBuilderProxy::accept<SG::Builder3>},
      {SG::kBuilder2Id, &SGBuilderProxy::accept<SG::Builder2>}, {SG::kBuilder1Id, &SGBuilderProxy::accept<SG::Builder1>},
  };
  for (const Version& v : kVersions) {
    SG::Interface* answer = factory->query(v.id);
    if (answer == nullptr) continue;
    if ((this->*v.accept)(answer, v.id)) return true;
    // Refused (another class or another id): the host gets it back.
    factory->release(answer);
  }
  // accept() sets pointers only after both of its checks pass, so a failed attempt leaves no
  // builder behind, and connect() may be called again with another factory.
  builder1_ = nullptr;
  factory_ = nullptr;
  return false;
}

// Checks the answer's class and id, then fills the pointers of the versions it serves. Nothing is
// stored before both checks pass, so a refused answer can be released by connect() without leaving
// a dangling pointer.
template <typename B>
bool SGBuilderProxy::accept(SG::Interface* answer, uint32_t id) {
  auto* b = dynamic_cast<B*>(answer);
  // The cast alone is not enough, because it also succeeds for an object of a derived class; the
  // reported id has to match as well.
  if (b == nullptr || b->interfaceId() != id) return false;
  // The one host object serves its own version and every older one.
  builder1_ = b;
  // A class counts as its own base here, so the pointer of the accepted version is set too.
  // Versions that B does not derive from are discarded at compile time and their pointers stay
  // null, which is what sends later calls to the fallbacks.
  if constexpr (std::is_base_of_v<SG::Builder2, B>) builder2_ = b;
  if constexpr (std::is_base_of_v<SG::Builder3, B>) builder3_ = b;
  if constexpr (std::is_base_of_v<SG::Builder5, B>) builder5_ = b;
  if constexpr (std::is_base_of_v<SG::Builder6, B>) builder6_ = b;
  if constexpr (std::is_base_of_v<SG::Builder4, B>) builder4_ = b;
  return true;
}

// --- SG::Builder1 ---

void SGBuilderProxy::setScene(float width, float height, const SceneRef& root) {
  // Without a connection the forwarding calls do nothing, and those that make a node or style
  // return an empty reference, so callers need not ask first whether connect() succeeded.
  if (builder1_ != nullptr) builder1_->setScene(width, height, root);
}
void SGBuilderProxy::beginGroup() {
  if (builder1_ != nullptr) builder1_->beginGroup();
}
void SGBuilderProxy::addNode(const SceneRef& node) {
  if (builder1_ != nullptr) builder1_->addNode(node);
}
SceneRef SGBuilderProxy::endGroup() { return builder1_ != nullptr ? builder1_->endGroup() : SceneRef(); }
SceneRef SGBuilderProxy::translate(Point offset, const SceneRef& node) {
  return builder1_ != nullptr ? builder1_->translate(offset, node) : SceneRef();
}
SceneRef SGBuilderProxy::disc(const SceneRef& base, float radius, const SceneRef& style) {
  return builder1_ != nullptr ? builder1_->disc(base, radius, style) : SceneRef();
}
SceneRef SGBuilderProxy::rotate(float degrees, const SceneRef& node) {
  return builder1_ != nullptr ? builder1_->rotate(degrees, node) : SceneRef();
}
SceneRef SGBuilderProxy::scale(Point factors, const SceneRef& node) {
  return builder1_ != nullptr ? builder1_->scale(factors, node) : SceneRef();
}
SceneRef SGBuilderProxy::fillColour(uint32_t argb, const SceneRef& base) {
  return builder1_ != nullptr ? builder1_->fillColour(argb, base) : SceneRef();
}
SceneRef SGBuilderProxy::strokeColour(uint32_t argb, const SceneRef& base) {
  return builder1_ != nullptr ? builder1_->strokeColour(argb, base) : SceneRef();
}
SceneRef SGBuilderProxy::strokeWidth(float width, const SceneRef& base) {
  return builder1_ != nullptr ? builder1_->strokeWidth(width, base) : SceneRef();
}
SceneRef SGBuilderProxy::opacity(float alpha, const SceneRef& base) {
  return builder1_ != nullptr ? builder1_->opacity(alpha, base) : SceneRef();
}
SceneRef SGBuilderProxy::fontSize(float size, const SceneRef& base) {
  return builder1_ != nullptr ? builder1_->fontSize(size, base) : SceneRef();
}
SceneRef SGBuilderProxy::fontFace(const char16_t* family, uint32_t style, const SceneRef& base) {
  return builder1_ != nullptr ? builder1_->fontFace(family, style, base) : SceneRef();
}
SceneRef SGBuilderProxy::dashPattern(float offset, const float* pattern, int32_t count, const SceneRef& base) {
  return builder1_ != nullptr ? builder1_->dashPattern(offset, pattern, count, base) : SceneRef();
}
void SGBuilderProxy::pushStyle(const SceneRef& style) {
  if (builder1_ != nullptr) builder1_->pushStyle(style);
}
void SGBuilderProxy::popStyle() {
  if (builder1_ != nullptr) builder1_->popStyle();
}
SceneRef SGBuilderProxy::line(Point from, Point to, const SceneRef& style) {
  return builder1_ != nullptr ? builder1_->line(from, to, style) : SceneRef();
}
SceneRef SGBuilderProxy::ellipseArc(Point centre, Point radii, float start, float sweep, float rotation,
                                    const SceneRef& style) {
  return builder1_ != nullptr ? builder1_->ellipseArc(centre, radii, start, sweep, rotation, style) : SceneRef();
}
SceneRef SGBuilderProxy::pie(Point centre, Point radii, float start, float sweep, float rotation,
                             const SceneRef& style) {
  return builder1_ != nullptr ? builder1_->pie(centre, radii, start, sweep, rotation, style) : SceneRef();
}

// A figure with fewer than three points or with two equal neighbours becomes an empty group rather
// than an empty reference, so the caller still has a node to add. Closing the figure by repeating
// the first point at the end is allowed.
SceneRef SGBuilderProxy::polygon(const Point* first, const Point* last, const SceneRef& style) {
  if (builder1_ == nullptr) return SceneRef();
  const ptrdiff_t count = rangeCount(first, last);
  // Degenerate figures never reach the host.
  if (count < 3 || hasRepeatedNeighbours(first, count)) return emptyGroup();
  return builder1_->polygon(first, last, style);
}

SceneRef SGBuilderProxy::polyline(const Point* first, const Point* last, const SceneRef& style) {
  if (builder1_ == nullptr) return SceneRef();
  const ptrdiff_t count = rangeCount(first, last);
  // Two points are enough here, and a null or reversed range counts as 0 points. The fallbacks
  // below pass their outlines through this check too.
  if (count < 2 || hasRepeatedNeighbours(first, count)) return emptyGroup();
  return builder1_->polyline(first, last, style);
}

SceneRef SGBuilderProxy::text(const char16_t* text, const SceneRef& style) {
  return builder1_ != nullptr ? builder1_->text(text, style) : SceneRef();
}
SceneRef SGBuilderProxy::rectangle(SG::Rect box, const SceneRef& style) {
  return builder1_ != nullptr ? builder1_->rectangle(box, style) : SceneRef();
}
SceneRef SGBuilderProxy::image(const uint32_t* argb, int32_t width, int32_t height, const SceneRef& style) {
  return builder1_ != nullptr ? builder1_->image(argb, width, height, style) : SceneRef();
}
SceneRef SGBuilderProxy::clip(SG::Rect box, const SceneRef& node) {
  return builder1_ != nullptr ? builder1_->clip(box, node) : SceneRef();
}
void SGBuilderProxy::flush() {
  if (builder1_ != nullptr) builder1_->flush();
}
SceneRef SGBuilderProxy::label(const char16_t* text, Point position, float size, uint32_t argb, uint8_t alignment,
                               const SceneRef& style) {
  return builder1_ != nullptr ? builder1_->label(text, position, size, argb, alignment, style) : SceneRef();
}
SceneRef SGBuilderProxy::visibleDuring(Time64 from, Time64 to, const SceneRef& node) {
  return builder1_ != nullptr ? builder1_->visibleDuring(from, to, node) : SceneRef();
}

// --- helpers of the fallbacks ---

SceneRef SGBuilderProxy::emptyGroup() {
  if (builder1_ == nullptr) return SceneRef();
  // This may run while a caller's group is open, as when a fallback builds a child node, so it
  // depends on groups nesting: the new group is closed again before the caller adds it to its own.
  builder1_->beginGroup();
  return builder1_->endGroup();
}

// The solid line laid under the dashes of dashedStyle(). Both use the same width, so the white
// shows in the gaps and not along the sides.
SceneRef SGBuilderProxy::whiteLineStyle() { return strokeWidth(kStateLineWidth, strokeColour(kWhite, SceneRef())); }

SceneRef SGBuilderProxy::dashedStyle(uint32_t argb) {
  // Dash and gap are equally long, so colour and the white line beneath alternate evenly.
  static constexpr float kDashes[2] = {3.0f, 3.0f};
  return dashPattern(0.0f, kDashes, 2, strokeWidth(kStateLineWidth, strokeColour(argb, SceneRef())));
}

// --- SG::Builder2 ---

SceneRef SGBuilderProxy::discAt(float radius, Point centre, const SceneRef& style) {
  if (builder2_ != nullptr) return builder2_->discAt(radius, centre, style);
  // disc() takes no centre, so the disc is made first and then moved to `centre`.
  return translate(centre, disc(SceneRef(), radius, style));
}

// Without the second version the strip is split into one polygon for each three consecutive
// points. The four corners of a rectangle give two: points 0, 1, 2 and points 1, 2, 3.
SceneRef SGBuilderProxy::triangleStrip(const Point* first, const Point* last, const SceneRef& style) {
  if (builder2_ != nullptr) return builder2_->triangleStrip(first, last, style);
  if (builder1_ == nullptr) return SceneRef();
  const ptrdiff_t count = rangeCount(first, last);
  if (count < 3) return emptyGroup();
  builder1_->beginGroup();
  // The style is pushed once for the whole strip and the polygons are made with an empty one. The
  // matching pop has to come before the group is closed.
  builder1_->pushStyle(style);
  for (ptrdiff_t i = 0; i + 2 < count; ++i) {
    const Point& p0 = first[i];
    const Point& p1 = first[i + 1];
    const Point& p2 = first[i + 2];
    // Twice the signed area. For (0, 0), (10, 0), (0, 5) it is 50; the second half of that
    // rectangle, (10, 0), (0, 5), (10, 5), gives -50. The sign alternates along a strip, so only
    // exactly 0, three points on one line, is skipped.
    const float area = (p2.x - p0.x) * (p0.y - p1.y) - (p0.y - p2.y) * (p1.x - p0.x);
    if (area != 0.0f) builder1_->addNode(polygon(first + i, first + i + 3, SceneRef()));
  }
  builder1_->popStyle();
  return builder1_->endGroup();
}

SceneRef SGBuilderProxy::decorateStyle(const SG::StyleDecoration* first, const SG::StyleDecoration* last,
                                       const SceneRef& base) {
  // A host of the second version takes decorations only from the third on.
  if (builder3_ != nullptr) return builder3_->decorateStyle(first, last, base);
  // The base style is still usable, so the figure is drawn without the decoration.
  return base;
}

SceneRef SGBuilderProxy::repeat(Point origin, Point step, int32_t columns, int32_t rows, const SceneRef& node) {
  if (builder3_ != nullptr) return builder3_->repeat(origin, step, columns, rows, node);
  // Without the third version the node comes out once, where it already is; origin, step and
  // counts have no effect.
  return node;
}

// --- SG::Builder3, 5, 6 ---

SceneRef SGBuilderProxy::transform(float m11, const SceneRef& node, float m12, float m21, float m22, float dx,
                                   float dy) {
  // The node stands between m11 and m12 in the argument list, here and in the host's interface, so
  // keep this order when editing the call.
  if (builder3_ != nullptr) return builder3_->transform(m11, node, m12, m21, m22, dx, dy);
  return node;
}

void SGBuilderProxy::setViewSize(float width, float height) {
  // Older hosts are not told the size; the call is simply dropped.
  if (builder5_ != nullptr) builder5_->setViewSize(width, height);
}

SceneRef SGBuilderProxy::blur(float radius, const SceneRef& node) {
  // This and the effects that follow hand back the node itself when the sixth version is not
  // there, so a figure loses its effect but not its place in the scene.
  return builder6_ != nullptr ? builder6_->blur(radius, node) : node;
}
SceneRef SGBuilderProxy::shadow(uint32_t argb, const SceneRef& node) {
  return builder6_ != nullptr ? builder6_->shadow(argb, node) : node;
}
SceneRef SGBuilderProxy::glow(uint32_t argb, float width, const SceneRef& node) {
  return builder6_ != nullptr ? builder6_->glow(argb, width, node) : node;
}
SceneRef SGBuilderProxy::highlight(uint32_t argb, const SceneRef& node) {
  return builder6_ != nullptr ? builder6_->highlight(argb, node) : node;
}
SceneRef SGBuilderProxy::layer(int32_t depth, const SceneRef& node) {
  return builder6_ != nullptr ? builder6_->layer(depth, node) : node;
}

// --- SG::Builder4 ---

SceneRef SGBuilderProxy::timedStyles(Time64 base, const int64_t* firstDuration, const int64_t* lastDuration,
                                     const SceneRef* firstStyle, const SceneRef* lastStyle, const SceneRef& node) {
  if (builder4_ != nullptr) {
    return builder4_->timedStyles(base, firstDuration, lastDuration, firstStyle, lastStyle, node);
  }
  if (builder1_ == nullptr) return SceneRef();
  // The shorter range decides: three durations with two styles give two entries, so neither array
  // is read past its end.
  const ptrdiff_t count = std::min(rangeCount(firstDuration, lastDuration), rangeCount(firstStyle, lastStyle));
  builder1_->beginGroup();
  for (ptrdiff_t i = 0; i < count; ++i) {
    // The style surrounds only this copy of the node; popping it before the next turn keeps the
    // styles from piling up.
    builder1_->pushStyle(firstStyle[i]);
    const Time64 end(base.value + static_cast<uint64_t>(firstDuration[i]));
    builder1_->addNode(visibleDuring(base, end, node));
    builder1_->popStyle();
  }
  return builder1_->endGroup();
}

void SGBuilderProxy::commit() {
  if (builder4_ != nullptr) builder4_->commit();
}

// The id matters only to a host of version 4. The fallback wants at least three points, one more
// than polyline() asks for, and gives an empty group below that.
SceneRef SGBuilderProxy::statePolyline(uint32_t id, const Point* first, const Point* last, uint8_t state) {
  if (builder4_ != nullptr) return builder4_->statePolyline(id, first, last, state);
  if (builder1_ == nullptr) return SceneRef();
  if (rangeCount(first, last) < 3) return emptyGroup();
  builder1_->beginGroup();
  // The white line has to be added first, so that the coloured dashes lie over it.
  builder1_->addNode(polyline(first, last, whiteLineStyle()));
  builder1_->addNode(polyline(first, last, dashedStyle(stateColour(state))));
  return builder1_->endGroup();
}

// The fallback draws the line as white under dashes, with a small triangle at its middle that
// points to one side. A side other than 1 or 2, or a line of no length, gives an empty group
// without even the line.
SceneRef SGBuilderProxy::stateLine(uint32_t id, Point a, Point b, int32_t side, uint8_t state) {
  if (builder4_ != nullptr) return builder4_->stateLine(id, a, b, side, state);
  if (builder1_ == nullptr) return SceneRef();
  builder1_->beginGroup();
  const double dx = static_cast<double>(b.x) - a.x;
  const double dy = static_cast<double>(b.y) - a.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  // The length is a divisor below, so 0 must not get past this test.
  if ((side == 1 || side == 2) && length > 0.0) {
    const uint32_t colour = stateColour(state);
    builder1_->addNode(line(a, b, whiteLineStyle()));
    builder1_->addNode(line(a, b, dashedStyle(colour)));
    const double mx = (a.x + static_cast<double>(b.x)) / 2, my = (a.y + static_cast<double>(b.y)) / 2;
    // (ux, uy) is 3 units along the line and (nx, ny) is the same turned by a right angle, one way
    // for side 1 and the other for side 2. The triangle therefore keeps its size whatever the
    // line's length.
    const double ux = dx / length * 3, uy = dy / length * 3;
    const double nx = side == 2 ? uy : -uy;
    const double ny = side == 2 ? -ux : ux;
    // For a line from (0, 0) to (10, 0) and side 1 the middle is (5, 0), u is (3, 0) and n is (0,
    // 3). That puts the tip at (5, 3) and the base corners at (8, -3) and (2, -3); side 2 mirrors
    // it, with the tip at (5, -3).
    const Point tip{static_cast<float>(mx + nx), static_cast<float>(my + ny)};
    const Point c1{static_cast<float>(mx + ux - nx), static_cast<float>(my + uy - ny)};
    const Point c2{static_cast<float>(mx - ux - nx), static_cast<float>(my - uy - ny)};
    const Point triangle[3] = {c2, c1, tip};
    builder1_->addNode(triangleStrip(triangle, triangle + 3, fillColour(colour, SceneRef())));
    // A polyline is not closed by itself, so the first corner is repeated to draw the third edge.
    const Point outline[4] = {c2, c1, tip, c2};
    builder1_->addNode(polyline(outline, outline + 4, whiteLineStyle()));
  }
  return builder1_->endGroup();
}

// The fallback has two forms: brackets 1 to 6 draw the four corners of a box, and other values
// draw up to two outlines. The id, `value` and `flags` are used only by a host of version 4.
SceneRef SGBuilderProxy::objectMarker(uint32_t id, const Point* first, const Point* last, uint8_t kind,
                                      uint8_t bracket, uint8_t value, const Point* first2, const Point* last2,
                                      uint32_t flags) {
  if (builder4_ != nullptr) {
    return builder4_->objectMarker(id, first, last, kind, bracket, value, first2, last2, flags);
  }
  if (builder1_ == nullptr) return SceneRef();
  // Kind 3 is red, 2 amber and 4 orange; all other kinds are yellow.
  const uint32_t colour = kind == 3 ? 0xFFFF0000 : kind == 2 ? 0xFFFCAB00 : kind == 4 ? 0xFFFF6400 : 0xFFFFFF00;
  builder1_->beginGroup();
  if (bracket >= 1 && bracket <= 6) {
    // The box corners: top left, top right, bottom right, bottom left.
    if (rangeCount(first, last) >= 4) {
      const Point p0 = first[0], p1 = first[1], p2 = first[2], p3 = first[3];
      builder1_->pushStyle(strokeWidth(kMarkerLineWidth, strokeColour(colour, SceneRef())));
      // Each bracket runs a quarter of the way along both sides that meet in its corner. With p0
      // (0, 0), p1 (40, 0) and p3 (0, 20) the first is (10, 0), (0, 0), (0, 5). Heights come from
      // p0 and p3 and widths from p0 and p1, so the box must be upright.
      const Point brackets[4][3] = {
          {{(3 * p0.x + p1.x) / 4, p0.y}, p0, {p0.x, (3 * p0.y + p3.y) / 4}},
          {{(3 * p1.x + p0.x) / 4, p1.y}, p1, {p1.x, (3 * p0.y + p3.y) / 4}},
          {{(3 * p0.x + p1.x) / 4, p3.y}, p3, {p3.x, (3 * p3.y + p0.y) / 4}},
          {{(3 * p1.x + p0.x) / 4, p2.y}, p2, {p2.x, (3 * p3.y + p0.y) / 4}},
      };
      // The empty style leaves the brackets to the style pushed above.
      for (const auto& b : brackets) builder1_->addNode(polyline(b, b + 3, SceneRef()));
      // Brackets 3 and 5 have corners but no letter.
      const char16_t* glyph = bracket == 1 || bracket == 2 ? u"I" : bracket == 4 || bracket == 6 ? u"X" : nullptr;
      if (glyph != nullptr) {
        // The letter is placed from the bottom right corner, up and to the left: for a corner at
        // (40, 20) it goes to (37, 11). Its style sets only the font size; the colour is left to
        // the pushed style, so this has to stay ahead of popStyle().
        builder1_->addNode(translate(Point{p2.x - 3, p2.y - 9}, text(glyph, fontSize(6.0f, SceneRef()))));
      }
      builder1_->popStyle();
    }
  } else {
    // Only null and empty ranges are skipped here; a single point goes on to polyline(), which
    // turns it into an empty group.
    if (first != nullptr && last != nullptr && first != last) {
      builder1_->addNode(polyline(first, last, strokeWidth(kMarkerLineWidth, strokeColour(colour, SceneRef()))));
    }
    if (first2 != nullptr && last2 != nullptr && first2 != last2) {
      // The second outline is green whatever the kind.
      builder1_->addNode(polyline(first2, last2, strokeWidth(kMarkerLineWidth, strokeColour(0xFF00FF00, SceneRef()))));
    }
  }
  return builder1_->endGroup();
}

SceneRef SGBuilderProxy::arrowMarker(uint32_t id, float angle, uint8_t yellow, uint8_t size) {
  if (builder4_ != nullptr) return builder4_->arrowMarker(id, angle, yellow, size);
  // Sizes outside 1 to 3 give an empty reference in the fallback, while a host of version 4 is
  // handed the size unchecked.
  if (builder1_ == nullptr || size < 1 || size > 3) return SceneRef();
  // The shaft length. With the head's 2 units added, the arrow is 8/3, 16/3 or 32/3 long for sizes
  // 1, 2 and 3, doubling each time; the shaft itself is about 0.67, 3.33 and 8.67.
  const float l = static_cast<float>((4 << size) / 3.0 - 2.0);
  // The tail is centred on the origin and the tip lies at (l + 2, 0). The shaft is 1 unit thick
  // and the head 4 wide.
  const Point arrow[8] = {{0, -0.5f}, {l, -0.5f}, {l, -2}, {l + 2, 0}, {l, 2}, {l, 0.5f}, {0, 0.5f}, {0, -0.5f}};
  // The stroke colour has alpha 0, so only the fill is seen.
  const SceneRef style =
      strokeWidth(0.5f, strokeColour(0x00000000, fillColour(yellow != 0 ? 0xFFFFFF00 : 0xFFFF0000, SceneRef())));
  return polygon(arrow, arrow + 8, style);
}

// The fallback is an object marker without brackets: red with an alarm, otherwise yellow. An empty
// range gives an empty group.
SceneRef SGBuilderProxy::shapeOutline(const SG::ShapePoint* first, const SG::ShapePoint* last, uint8_t alarm) {
  if (builder4_ != nullptr) return builder4_->shapeOutline(first, last, alarm);
  if (builder1_ == nullptr) return SceneRef();
  std::array<Point, kOutlineCapacity> points;
  // Points beyond the capacity of the local array are dropped from the end. Entries past `count`
  // are never set, so only the range up to it may be passed on.
  const ptrdiff_t count = std::min<ptrdiff_t>(rangeCount(first, last), kOutlineCapacity);
  for (ptrdiff_t i = 0; i < count; ++i) points[static_cast<size_t>(i)] = first[i].position;
  return objectMarker(0, points.data(), points.data() + count, alarm != 0 ? 3 : 0, 0, 0, nullptr, nullptr, 0);
}

SceneRef SGBuilderProxy::tag(uint32_t id, const SceneRef& node) {
  // Older hosts get the node without its id, and it is drawn all the same.
  return builder4_ != nullptr ? builder4_->tag(id, node) : node;
}
