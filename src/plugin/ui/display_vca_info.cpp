// C_DisplayVCAInfo: frame updates, trails, marks, ticks and the figures.
#include "plugin/ui/display_vca_info.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "plugin/ui/image_painter.h"
#include "plugin/ui/scene_painter.h"
#include "plugin/ui/view_units.h"

namespace ZelmovPlus {

static_assert(C_DisplayVCAInfo::kOutlinePoints <= ScenePainter::kPathCapacity);

namespace {

// featureMask bits.
constexpr uint32_t kFeatureGrid = 1u << 1;
constexpr uint32_t kFeatureBoxes = 1u << 8;
constexpr uint32_t kFeatureOutlines = 1u << 9;
constexpr uint32_t kFeatureMarks = 0xFF00u;

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kYellow = 0xFFFFFF00u;
constexpr uint32_t kMarkDark = 0xFF101010u;
constexpr uint32_t kTrailColour = 0xFF00FF00u;
constexpr uint32_t kOuterBoxColour = 0xFF408040u;
constexpr uint32_t kOuterOutlineColour = 0xFF808000u;
constexpr uint32_t kBoxColour = 0xFF80FF80u;
constexpr float kThinPen = 0.1f;
constexpr int kStatusDashes = 5;
constexpr int kAlarmDashes = 16;
constexpr uint16_t kMapStride = kMapColumns;

// Stream coordinates (up to 17 bits) times a large view-to-frame ratio can
// pass the int range; boxes are held within this many view pixels, far past
// any view, so that the mark and dirty arithmetic (x + w, 3w/4, + 1) cannot
// overflow.
constexpr int32_t kBoxLimit = 1 << 24;

// clamp(trunc32(v), -kBoxLimit, kBoxLimit), worked out in single precision
// (kBoxLimit is a float exactly): NaN and everything at or below -kBoxLimit
// give -kBoxLimit.
int32_t boxCoordinate(float v) {
  constexpr float kLimit = static_cast<float>(kBoxLimit);
  static_assert(static_cast<int32_t>(kLimit) == kBoxLimit);
  if (!(v > -kLimit)) return -kBoxLimit;
  if (v >= kLimit) return kBoxLimit;
  return static_cast<int32_t>(v);
}

// 32-bit wrapping arithmetic, as the rectangle encoding relies on it.
int32_t wrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t wrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Chain-code steps 0..7.
constexpr int kStepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kStepY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

uint32_t chainCode(const ObjectShape& shape, uint32_t i) {
  const uint8_t byte = shape.codes[i / 2];
  return (i % 2 == 0 ? byte >> 4 : byte) & 7u;
}

uint32_t chainCount(const ObjectShape& shape) { return std::min<uint32_t>(shape.codeCount, kMaxChainCodes); }

// Bounding box of one trail segment, one pixel larger to the right and bottom.
Gdiplus::Rect segmentBox(const Gdiplus::PointF& a, const Gdiplus::PointF& b) {
  const int32_t x0 = trunc32(std::min(a.X, b.X));
  const int32_t y0 = trunc32(std::min(a.Y, b.Y));
  const int32_t x1 = trunc32(std::max(a.X, b.X));
  const int32_t y1 = trunc32(std::max(a.Y, b.Y));
  return Gdiplus::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

}  // namespace

uint32_t objectColour(const ObjectRecord& object) {
  if (object.valuePresent != 0) return object.alarm != 0 ? 0xFFE080FFu : 0xFF8080FFu;
  if (object.cross != 0) return object.alarm != 0 ? 0xFFC000FFu : 0xFF0000FFu;
  return object.alarm != 0 ? kRed : kYellow;
}

int liveMarkWindows(const DisplayMark& mark, Time64 frameTime) {
  if (mark.blinkCount <= 0) return 0;
  const uint64_t n = static_cast<uint64_t>(mark.blinkCount);
  int live = 0;
  uint64_t t = mark.start.value;
  for (uint64_t k = n; k >= 1; --k) {
    t += C_DisplayVCAInfo::kBlinkWindow;
    // Unsigned: a window that ended before frameTime wraps far ahead.
    if (t - frameTime.value <= n * C_DisplayVCAInfo::kBlinkWindow) ++live;
  }
  return live;
}

C_DisplayVCAInfo::C_DisplayVCAInfo()
    : grid_(0xFFFF0000u, 0x00000000u, 0xFF999999u, 0xFFFF0000u), dirty_(::kEmptyRect) {
  grid_.setColours(CellGridFlag::kFilled, 0xFFFFFF00u, 0x00000000u, 0xFF484848u);
}

C_DisplayVCAInfo::~C_DisplayVCAInfo() = default;

void C_DisplayVCAInfo::setBuilder(SGBuilderProxy* builder) {
  builder_ = builder;
  grid_.setSceneGraph(builder != nullptr);
}

namespace {

// A dirty rectangle held by its edges while rectangles are added to it: the
// right and bottom edges are x + w and y + h in 32-bit wrapping arithmetic,
// as the rectangle encoding relies on (an empty rectangle's are 0).
struct DirtyEdges {
  int32_t left, top, right, bottom;

  explicit DirtyEdges(const Gdiplus::Rect& d)
      : left(d.X), top(d.Y), right(wrapAdd(d.X, d.Width)), bottom(wrapAdd(d.Y, d.Height)) {}
  // The union grows by one pixel to the left and top each time.
  void add(const Gdiplus::Rect& r) {
    left = std::min(left, r.X) - 1;
    top = std::min(top, r.Y) - 1;
    right = std::max(right, wrapAdd(r.X, r.Width));
    bottom = std::max(bottom, wrapAdd(r.Y, r.Height));
  }
  [[nodiscard]] Gdiplus::Rect rect() const {
    return Gdiplus::Rect(left, top, wrapSub(right, left), wrapSub(bottom, top));
  }
};

}  // namespace

void C_DisplayVCAInfo::addDirty(const Gdiplus::Rect& r) {
  // The scene-graph path never flushes dirty; keep it from drifting.
  if (builder_ != nullptr) return;
  DirtyEdges edges(dirty_);
  edges.add(r);
  dirty_ = edges.rect();
}

uint32_t C_DisplayVCAInfo::objectCount() const {
  return frame_ == nullptr ? 0 : std::min<uint32_t>(frame_->objectCount, kMaxObjects);
}

void C_DisplayVCAInfo::update(DecodedFrame* frame) {
  const bool sceneGraph = builder_ != nullptr;
  if (!sceneGraph) {
    frameTimeout_ = kFrameTimeoutTicks;
    if (surface_ != nullptr && !isEmptyRect(dirty_)) {
      surface_->invalidate(dirty_.X, dirty_.Y, dirty_.Width, dirty_.Height);
    }
    dirty_ = ::kEmptyRect;
  }
  if (frame_ == nullptr && frame != nullptr) {
    // Forces both dash rows to be laid out on the first frame.
    shownStatus_ = 0xFF;
    shownAlarm_ = ~frame->alarmBits;
  }
  frame_ = frame;
  if (frame_ == nullptr || surface_ == nullptr) return;
  if (sceneGraph) {
    frameTime_ = surface_->frameTime();
    pruneMarks();
  }

  computeScales();
  const uint32_t options = surface_->displayOptions();
  if ((options & DisplayOption::kDashes) != 0) layOutDashes();
  if ((options & DisplayOption::kTrails) != 0) updateTrails();
  if ((featureMask_ & kFeatureMarks) != 0) createMarks();
  updateMotionMap();

  if (sceneGraph) {
    surface_->repaintAll();
  } else if (!isEmptyRect(dirty_)) {
    surface_->invalidate(dirty_.X, dirty_.Y, dirty_.Width, dirty_.Height);
  }
}

void C_DisplayVCAInfo::computeScales() {
  const int32_t viewWidth = surface_->viewWidth();
  if (viewWidth == 0) {
    surface_->setViewSize(static_cast<int32_t>(frame_->imageWidth), static_cast<int32_t>(frame_->imageHeight));
    xScale_ = yScale_ = 1.0f;
    return;
  }
  const int32_t viewHeight = surface_->viewHeight();
  xScale_ = frame_->imageWidth == 0 ? 1.0f : static_cast<float>(viewWidth) / static_cast<float>(frame_->imageWidth);
  yScale_ =
      frame_->imageHeight == 0 ? 1.0f : static_cast<float>(viewHeight) / static_cast<float>(frame_->imageHeight);
}

uint32_t C_DisplayVCAInfo::statusValue() const {
  // The frame keeps the flags in the order of status bits 6, 4, 5, 3, 0; the
  // dashes show them in the order 6, 5, 4, 3, 0.
  constexpr int kFrameIndex[kStatusDashes] = {0, 2, 1, 3, 4};
  uint32_t value = 0;
  for (int bit = 0; bit < kStatusDashes; ++bit) {
    if (frame_->status[kFrameIndex[bit]] == 1) value |= 1u << bit;
  }
  return value;
}

void C_DisplayVCAInfo::layOutDashes() {
  const int32_t viewWidth = surface_->viewWidth();
  const uint32_t status = statusValue();
  if (status != shownStatus_) {
    statusBox_ = Gdiplus::Rect(viewWidth - 12, 2, 8, 4);
    addDirty(statusBox_);
    shownStatus_ = status;
  }
  if (frame_->alarmBits != shownAlarm_) {
    alarmBox_ = Gdiplus::Rect(viewWidth - 34, 8, 30, 4);
    addDirty(alarmBox_);
    shownAlarm_ = frame_->alarmBits;
  }
}

void C_DisplayVCAInfo::updateTrails() {
  for (auto& entry : trails_) entry.second.seen = false;
  const uint32_t count = objectCount();
  for (uint32_t i = 0; i < count; ++i) {
    const ObjectRecord& object = frame_->objects[i];
    ObjectTrail& trail = trails_[static_cast<int32_t>(object.id)];
    if (object.shape.valid == 0) continue;
    // Trails stay in frame image pixels.
    const Gdiplus::PointF point(static_cast<float>(object.shape.centreX), static_cast<float>(object.shape.centreY));
    std::vector<Gdiplus::PointF>& points = trail.points;
    if (points.size() >= kMaxTrailPoints) {
      addDirty(segmentBox(points[0], points[1]));
      points.erase(points.begin());
    }
    points.push_back(point);
    trail.seen = true;
    if (points.size() >= 2) addDirty(segmentBox(points[points.size() - 2], points.back()));
  }
  for (auto it = trails_.begin(); it != trails_.end();) {
    if (it->second.seen) {
      ++it;
      continue;
    }
    const std::vector<Gdiplus::PointF>& points = it->second.points;
    for (size_t k = 1; k < points.size(); ++k) addDirty(segmentBox(points[k - 1], points[k]));
    it = trails_.erase(it);
  }
}

void C_DisplayVCAInfo::resetTrails() {
  trails_.clear();
  if (frame_ != nullptr && surface_ != nullptr) updateTrails();
}

inline Gdiplus::Rect C_DisplayVCAInfo::scaledBox(const ObjectShape& shape) const {
  const int32_t x = boxCoordinate(static_cast<float>(shape.x0) * xScale_);
  const int32_t y = boxCoordinate(static_cast<float>(shape.y0) * yScale_);
  const int32_t w = boxCoordinate(static_cast<float>(shape.x1) * xScale_ - static_cast<float>(x) + 0.5f);
  const int32_t h = boxCoordinate(static_cast<float>(shape.y1) * yScale_ - static_cast<float>(y) + 0.5f);
  return Gdiplus::Rect(x, y, w, h);
}

void C_DisplayVCAInfo::createMarks() {
  const uint32_t count = objectCount();
  const Time64 start = builder_ != nullptr ? frameTime_ : Time64(0);
  // The dirty rectangle grows in registers through the loop (two additions
  // an object, each depending on the last) and is stored once.
  const bool tracked = builder_ == nullptr;
  DirtyEdges dirty(dirty_);
  for (uint32_t i = 0; i < count; ++i) {
    const ObjectRecord& object = frame_->objects[i];
    if (object.outerShape.valid != 0 && tracked) dirty.add(scaledBox(object.outerShape));
    if (object.shape.valid == 0) continue;
    const Gdiplus::Rect box = scaledBox(object.shape);
    const uint32_t colour = object.alarm != 0 ? kRed : kYellow;
    auto append = [&](char16_t glyph) {
      bool full = false;
      Gdiplus::Rect dropped;
      DisplayMark& mark = marks_.append(&full, &dropped);
      mark.box = box;
      mark.colour = colour;
      mark.blinkCount = kMarkBlinks;
      mark.glyph[0] = glyph;
      mark.glyph[1] = mark.glyph[2] = mark.glyph[3] = 0;
      mark.start = start;
      if (full && tracked) dirty.add(Gdiplus::Rect(dropped.X, dropped.Y, dropped.Width + 1, dropped.Height + 1));
    };
    if (object.cross != 0) append(u'X');
    if (object.valuePresent != 0) append(u'I');
    if (tracked) dirty.add(Gdiplus::Rect(box.X, box.Y, box.Width + 1, box.Height + 1));
  }
  if (tracked) dirty_ = dirty.rect();
}

void C_DisplayVCAInfo::pruneMarks() {
  // Ticks never reach this path, so marks whose windows have all passed are
  // dropped here, whatever the display options.
  marks_.removeIf([this](const DisplayMark& mark) { return liveMarkWindows(mark, frameTime_) == 0; });
}

void C_DisplayVCAInfo::updateMotionMap() {
  MotionMap& map = frame_->motionMap;
  mapShown_ = map.valid == 1;
  if (map.valid != 1) {
    // Clears the cells the grid is bound to: the frame's own map cells once
    // a binary map has bound them, nothing before.
    (void)grid_.setAll(0);
    return;
  }
  grid_.setIntensity(map.levels == 1);
  if (map.levels != 0) return;  // a levels map keeps the existing binding
  const auto columns = static_cast<uint16_t>(map.columns);
  const auto rows = static_cast<uint16_t>(map.rows);
  // The frame's cell array holds 35 rows of 45.
  if (columns > kMapColumns || rows > kMapRows) return;
  grid_.setGeometry(static_cast<uint16_t>(map.originX), static_cast<uint16_t>(map.originY),
                    static_cast<uint16_t>(map.cellWidth), static_cast<uint16_t>(map.cellHeight),
                    static_cast<uint16_t>(frame_->imageWidth), static_cast<uint16_t>(frame_->imageHeight));
  grid_.setCells(columns, rows, kMapStride, &map.cells[0][0]);
}

void C_DisplayVCAInfo::onMessage(uint32_t message, uint16_t /*word*/, uint32_t /*value*/,
                                 Gdiplus::PointF* /*point*/) {
  if (message == PlaneMessage::kTick) {
    tick();
  } else if (message == PlaneMessage::kAttached) {
    grid_.attachTo(surface_);
  }
}

void C_DisplayVCAInfo::tick() {
  ++tickCount_;
  if (tickCount_ % kTicksPerAgingStep == 0) {
    marks_.removeIf([this](DisplayMark& mark) {
      // One pixel more to the right and bottom: the bracket lines sit on the
      // box's right and bottom edges.
      addDirty(Gdiplus::Rect(mark.box.X, mark.box.Y, mark.box.Width + 1, mark.box.Height + 1));
      return --mark.blinkCount < 0;
    });
  }
  if (--frameTimeout_ < 0) {
    if (frame_ != nullptr) std::memset(static_cast<void*>(frame_), 0, sizeof(DecodedFrame));
    mapShown_ = false;
    if (surface_ != nullptr) surface_->invalidate(0, 0, surface_->viewWidth(), surface_->viewHeight());
    frameTimeout_ = kSilentTimeoutTicks;
  }
}

// --- drawing ---

namespace {

// How the plane's figures look on each kind of back end. The image is
// painted with hairlines (GDI+ draws them one pixel wide), boxes at the pen's
// default width, every figure at whole view pixels; it strokes each piece of
// an outline, a box or a bracket on its own and shows both shapes of an
// object. The scene is rendered by the host at the widths given and joins
// those pieces into polylines (trails it leaves in pieces); it shows the
// object shape only, and marks only beside boxes or outlines.
struct DisplayLook {
  struct {
    float dash, trail, box, outline, mark;
  } widths;
  struct {
    bool trails, outlines, boxes, brackets;
  } joins;
  bool wholeUnits;
  bool outerShapes;
  bool marksNeedShapes;
  // The glyph ends this far left of the box's right edge on an image (where
  // it is right-aligned) and starts that far left of it in a scene; it
  // blinks with the brackets, or keeps the mark's colour.
  int32_t glyphInset;
  bool glyphBlinks;
};
constexpr DisplayLook kImageLook{
    .widths = {.dash = kThinPen, .trail = kThinPen, .box = 1.0f, .outline = kThinPen, .mark = kThinPen},
    .joins = {.trails = true, .outlines = false, .boxes = false, .brackets = false},
    .wholeUnits = true, .outerShapes = true, .marksNeedShapes = false, .glyphInset = 1, .glyphBlinks = true};
constexpr DisplayLook kSceneLook{
    .widths = {.dash = 0.5f, .trail = 0.3f, .box = 0.5f, .outline = 0.5f, .mark = 0.3f},
    .joins = {.trails = false, .outlines = true, .boxes = true, .brackets = true},
    .wholeUnits = false, .outerShapes = false, .marksNeedShapes = true, .glyphInset = 3, .glyphBlinks = false};

const DisplayLook& lookOf(const PlanePainter& painter) { return painter.retained() ? kSceneLook : kImageLook; }

// Figure coordinates: whole view pixels in integer arithmetic (truncated
// toward zero) or floats, by the look.
class Units {
 public:
  explicit Units(bool whole) : whole_(whole) {}
  // A frame coordinate in view pixels.
  [[nodiscard]] float scaled(int32_t v, float scale) const {
    const float f = static_cast<float>(v) * scale;
    return whole_ ? static_cast<float>(trunc32(f)) : f;
  }
  // base + quarters * length / 4.
  [[nodiscard]] float quarters(int32_t base, int32_t length, int32_t quarters) const {
    if (whole_) return static_cast<float>(base + quarters * length / 4);
    return static_cast<float>(base) + static_cast<float>(quarters) * static_cast<float>(length) / 4.0f;
  }
  // base + length + offset.
  [[nodiscard]] float beyond(int32_t base, int32_t length, int32_t offset) const {
    if (whole_) return static_cast<float>(base + length + offset);
    return static_cast<float>(base) + static_cast<float>(length) + static_cast<float>(offset);
  }

 private:
  bool whole_;
};

}  // namespace

void C_DisplayVCAInfo::paint(const Gdiplus::Rect* clip) {
  if (builder_ != nullptr) {
    // The surface rebuilds the whole scene; the clip is the whole view.
    paintSceneGraph();
    return;
  }
  if (frame_ == nullptr || surface_ == nullptr || clip == nullptr || graphics_ == nullptr) return;
  grid_.setGraphics(graphics_);
  ImagePainter painter(*graphics_, *clip);
  draw(painter, *clip);
}

void C_DisplayVCAInfo::paintSceneGraph() {
  if (frame_ == nullptr || surface_ == nullptr || builder_ == nullptr) return;
  ScenePainter painter(*builder_);
  draw(painter, Gdiplus::Rect(0, 0, surface_->viewWidth(), surface_->viewHeight()));
}

void C_DisplayVCAInfo::paintMarks(const Gdiplus::Rect* clip) {
  if (graphics_ == nullptr) return;
  ImagePainter painter(*graphics_, clip != nullptr ? *clip : Gdiplus::Rect());
  for (const DisplayMark& mark : marks_) (void)drawMark(painter, mark);
}

void C_DisplayVCAInfo::draw(PlanePainter& painter, const Gdiplus::Rect& clip) {
  const DisplayLook& look = lookOf(painter);
  painter.beginGroup();
  if ((featureMask_ & kFeatureGrid) != 0 && mapShown_) grid_.draw(painter, &clip);
  const uint32_t options = surface_->displayOptions();
  if ((options & DisplayOption::kDashes) != 0) {
    drawDashes(painter, statusBox_, shownStatus_, kStatusDashes);
    drawDashes(painter, alarmBox_, frame_->alarmBits, kAlarmDashes);
  }
  if ((options & DisplayOption::kTrails) != 0) {
    painter.stroke(kTrailColour, look.widths.trail);
    for (const auto& entry : trails_) {
      const std::vector<Gdiplus::PointF>& points = entry.second.points;
      painter.path(points.data(), points.size(), look.joins.trails);
    }
  }
  const uint32_t count = objectCount();
  for (uint32_t i = 0; i < count; ++i) {
    const ObjectRecord& object = frame_->objects[i];
    for (const ObjectShape* shape : {&object.outerShape, &object.shape}) {
      const bool outer = shape == &object.outerShape;
      if ((outer && !look.outerShapes) || shape->valid == 0) continue;
      const int32_t x0 = trunc32(static_cast<float>(shape->x0) * xScale_);
      const int32_t y0 = trunc32(static_cast<float>(shape->y0) * yScale_);
      const int32_t x1 = trunc32(static_cast<float>(shape->x1) * xScale_);
      const int32_t y1 = trunc32(static_cast<float>(shape->y1) * yScale_);
      if (!painter.meets(x0, y0, x1, y1)) continue;
      if ((featureMask_ & kFeatureBoxes) != 0 && (options & DisplayOption::kBoxes) != 0) {
        drawBox(painter, *shape, outer ? kOuterBoxColour : kBoxColour);
      }
      if ((featureMask_ & kFeatureOutlines) != 0 && (options & DisplayOption::kOutlines) != 0) {
        drawOutline(painter, *shape, outer ? kOuterOutlineColour : objectColour(object));
      }
    }
  }
  if (!look.marksNeedShapes || (options & (DisplayOption::kOutlines | DisplayOption::kBoxes)) != 0) {
    marks_.removeIf([&](const DisplayMark& mark) { return !drawMark(painter, mark); });
  }
  // A scene's figures are its frame's: shown for the scene window from the
  // frame time, unless a newer frame replaces them.
  painter.setWindow(frameTime_, Time64(frameTime_.value + kSceneWindow));
  painter.endGroup();
  painter.clearWindow();
}

void C_DisplayVCAInfo::drawDashes(PlanePainter& painter, const Gdiplus::Rect& box, uint32_t value, int count) {
  // A row not laid out yet has no height and nothing to show.
  if (box.Height == 0 || !painter.meets(box.X, box.Y, box.X + box.Width, box.Y + box.Height)) return;
  const DisplayLook& look = lookOf(painter);
  const float y0 = static_cast<float>(box.Y);
  const float y1 = static_cast<float>(box.Y + box.Height);
  painter.stroke(kRed, look.widths.dash);
  const int red = painter.lineStamp(0.0f, y0, 0.0f, y1);
  painter.stroke(kGreen, look.widths.dash);
  const int green = painter.lineStamp(0.0f, y0, 0.0f, y1);
  for (int i = 0; i < count; ++i) {
    painter.place(((value >> i) & 1u) != 0 ? red : green, static_cast<float>(box.X + box.Width - 2 * i), 0.0f);
  }
}

void C_DisplayVCAInfo::drawBox(PlanePainter& painter, const ObjectShape& shape, uint32_t colour) {
  const DisplayLook& look = lookOf(painter);
  const Units units(look.wholeUnits);
  const float x0 = units.scaled(shape.x0, xScale_);
  const float y0 = units.scaled(shape.y0, yScale_);
  const float x1 = units.scaled(shape.x1, xScale_);
  const float y1 = units.scaled(shape.y1, yScale_);
  if (look.joins.boxes) {
    // A flat box makes no closed polyline.
    if (x0 == x1 || y0 == y1) return;
    painter.stroke(colour, look.widths.box);
    const Gdiplus::PointF corners[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    painter.polyline(corners, 5);
    return;
  }
  painter.stroke(colour, look.widths.box);
  painter.line(x0, y0, x1, y0);
  painter.line(x0, y0, x0, y1);
  painter.line(x1, y0, x1, y1);
  painter.line(x0, y1, x1, y1);
}

void C_DisplayVCAInfo::drawOutline(PlanePainter& painter, const ObjectShape& shape, uint32_t colour) {
  const DisplayLook& look = lookOf(painter);
  const Units units(look.wholeUnits);
  int32_t x = shape.chainStartX;
  int32_t y = shape.chainStartY;
  size_t n = 0;
  outlinePoints_[n++] = Gdiplus::PointF(units.scaled(x, xScale_), units.scaled(y, yScale_));
  const uint32_t count = chainCount(shape);
  for (uint32_t i = 0; i < count && n < kOutlinePoints; ++i) {
    const uint32_t code = chainCode(shape, i);
    x += kStepX[code];
    y += kStepY[code];
    outlinePoints_[n++] = Gdiplus::PointF(units.scaled(x, xScale_), units.scaled(y, yScale_));
  }
  if (n < 2) return;
  painter.stroke(colour, look.widths.outline);
  painter.path(outlinePoints_, n, look.joins.outlines);
}

bool C_DisplayVCAInfo::drawMark(PlanePainter& painter, const DisplayMark& mark) {
  if (!painter.retained()) {
    // Painted as it is now, in the colour of its current blink.
    drawBrackets(painter, mark, mark.blinkCount % 2 != 0 ? mark.colour : kMarkDark);
    return true;
  }
  // A scene gets one copy for each of the mark's one-second windows still
  // ahead of the frame time (from the newest, k = blinkCount, down to 1),
  // each visible during its window only: the host blinks it.
  if (mark.box.Width == 0 || mark.box.Height == 0 || mark.blinkCount <= 0) return false;
  const uint64_t n = static_cast<uint64_t>(mark.blinkCount);
  bool used = false;
  uint64_t t = mark.start.value;
  for (uint64_t k = n; k >= 1; --k, t += kBlinkWindow) {
    // Unsigned: a window that ended before the frame time wraps far ahead.
    if (t + kBlinkWindow - frameTime_.value > n * kBlinkWindow) continue;
    used = true;
    painter.setWindow(Time64(t), Time64(t + kBlinkWindow));
    drawBrackets(painter, mark, k % 2 != 0 ? mark.colour : kMarkDark);
  }
  painter.clearWindow();
  return used;
}

void C_DisplayVCAInfo::drawBrackets(PlanePainter& painter, const DisplayMark& mark, uint32_t colour) {
  const DisplayLook& look = lookOf(painter);
  const Units units(look.wholeUnits);
  const Gdiplus::Rect& b = mark.box;
  const float left = units.quarters(b.X, b.Width, 0);
  const float innerLeft = units.quarters(b.X, b.Width, 1);
  const float innerRight = units.quarters(b.X, b.Width, 3);
  const float right = units.quarters(b.X, b.Width, 4);
  const float top = units.quarters(b.Y, b.Height, 0);
  const float innerTop = units.quarters(b.Y, b.Height, 1);
  const float innerBottom = units.quarters(b.Y, b.Height, 3);
  const float bottom = units.quarters(b.Y, b.Height, 4);
  // Each corner: the end of its horizontal arm, the corner, the end of its
  // vertical arm; top-left, top-right, bottom-left, bottom-right.
  const Gdiplus::PointF corners[4][3] = {
      {{innerLeft, top}, {left, top}, {left, innerTop}},
      {{innerRight, top}, {right, top}, {right, innerTop}},
      {{innerLeft, bottom}, {left, bottom}, {left, innerBottom}},
      {{innerRight, bottom}, {right, bottom}, {right, innerBottom}},
  };
  painter.stroke(colour, look.widths.mark);
  for (int k = 0; k < 4; ++k) {
    const Gdiplus::PointF* corner = corners[k];
    if (look.joins.brackets) {
      painter.polyline(corner, 3);
      continue;
    }
    // Arms stroked on their own run left to right and top to bottom: where
    // a stroke starts shows at its ends, so the direction stays fixed.
    const Gdiplus::PointF& from = k % 2 == 0 ? corner[1] : corner[0];
    const Gdiplus::PointF& to = k % 2 == 0 ? corner[0] : corner[1];
    painter.line(from.X, from.Y, to.X, to.Y);
    const Gdiplus::PointF& down = k < 2 ? corner[1] : corner[2];
    const Gdiplus::PointF& end = k < 2 ? corner[2] : corner[1];
    painter.line(down.X, down.Y, end.X, end.Y);
  }
  painter.text(mark.glyph, units.beyond(b.X, b.Width, -look.glyphInset), units.beyond(b.Y, b.Height, -9),
               look.glyphBlinks ? colour : mark.colour);
}

}  // namespace ZelmovPlus
