// C_DisplayVCAInfo: frame updates, trails, marks, ticks and both drawing paths.
#include "plugin/ui/display_vca_info.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ZelmovPlus {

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

int32_t trunc32(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(v);
}

// Stream coordinates (up to 17 bits) times a large view-to-frame ratio can
// pass the int range; boxes are held within this many view pixels, far past
// any view, so that the mark and dirty arithmetic (x + w, 3w/4, + 1) cannot
// overflow.
constexpr int32_t kBoxLimit = 1 << 24;

int32_t boxCoordinate(float v) { return std::clamp(trunc32(v), -kBoxLimit, kBoxLimit); }

// 32-bit wrapping arithmetic, as the rectangle encoding relies on it.
int32_t wrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Chain-code steps 0..7.
constexpr int kStepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kStepY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

uint32_t chainCode(const ObjectShape& shape, uint32_t i) {
  const uint8_t byte = shape.codes[i / 2];
  return (i % 2 == 0 ? byte >> 4 : byte) & 7u;
}

uint32_t chainCount(const ObjectShape& shape) { return std::min<uint32_t>(shape.codeCount, kMaxChainCodes); }

// The label font: one per process, made on first use.
const Gdiplus::Font& labelFont() {
  static const Gdiplus::Font font(u"Arial", 6.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  return font;
}

bool touches(const Gdiplus::Rect& c, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return !(c.X > x1 || c.X + c.Width < x0 || c.Y > y1 || c.Y + c.Height < y0);
}

bool touchesBox(const Gdiplus::Rect& box, const Gdiplus::Rect& c) {
  return touches(c, box.X, box.Y, box.X + box.Width, box.Y + box.Height);
}

// Bounding box of one trail segment, one pixel larger to the right and bottom.
Gdiplus::Rect segmentBox(const Gdiplus::PointF& a, const Gdiplus::PointF& b) {
  const int32_t x0 = trunc32(std::min(a.X, b.X));
  const int32_t y0 = trunc32(std::min(a.Y, b.Y));
  const int32_t x1 = trunc32(std::max(a.X, b.X));
  const int32_t y1 = trunc32(std::max(a.Y, b.Y));
  return Gdiplus::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

SG::Point pt(float x, float y) { return SG::Point{x, y}; }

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

void C_DisplayVCAInfo::addDirty(const Gdiplus::Rect& r) {
  // The scene-graph path never flushes dirty; keep it from drifting.
  if (builder_ != nullptr) return;
  const int32_t left = std::min(dirty_.X, r.X) - 1;
  const int32_t top = std::min(dirty_.Y, r.Y) - 1;
  const int32_t right = std::max(wrapAdd(dirty_.X, dirty_.Width), wrapAdd(r.X, r.Width));
  const int32_t bottom = std::max(wrapAdd(dirty_.Y, dirty_.Height), wrapAdd(r.Y, r.Height));
  dirty_ = Gdiplus::Rect(left, top, right - left, bottom - top);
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

Gdiplus::Rect C_DisplayVCAInfo::scaledBox(const ObjectShape& shape) const {
  const int32_t x = boxCoordinate(static_cast<float>(shape.x0) * xScale_);
  const int32_t y = boxCoordinate(static_cast<float>(shape.y0) * yScale_);
  const int32_t w = boxCoordinate(static_cast<float>(shape.x1) * xScale_ - static_cast<float>(x) + 0.5f);
  const int32_t h = boxCoordinate(static_cast<float>(shape.y1) * yScale_ - static_cast<float>(y) + 0.5f);
  return Gdiplus::Rect(x, y, w, h);
}

void C_DisplayVCAInfo::createMarks() {
  const uint32_t count = objectCount();
  const Time64 start = builder_ != nullptr ? frameTime_ : Time64(0);
  for (uint32_t i = 0; i < count; ++i) {
    const ObjectRecord& object = frame_->objects[i];
    if (object.outerShape.valid != 0) addDirty(scaledBox(object.outerShape));
    if (object.shape.valid == 0) continue;
    const Gdiplus::Rect box = scaledBox(object.shape);
    const uint32_t colour = object.alarm != 0 ? kRed : kYellow;
    auto append = [&](char16_t glyph) {
      DisplayMark mark;
      mark.box = box;
      mark.colour = colour;
      mark.blinkCount = kMarkBlinks;
      mark.glyph[0] = glyph;
      mark.start = start;
      DisplayMark dropped;
      if (marks_.push(mark, &dropped)) {
        addDirty(Gdiplus::Rect(dropped.box.X, dropped.box.Y, dropped.box.Width + 1, dropped.box.Height + 1));
      }
    };
    if (object.cross != 0) append(u'X');
    if (object.valuePresent != 0) append(u'I');
    addDirty(Gdiplus::Rect(box.X, box.Y, box.Width + 1, box.Height + 1));
  }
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

// --- GDI+ drawing ---

void C_DisplayVCAInfo::paint(const Gdiplus::Rect* clip) {
  if (builder_ != nullptr) {
    // The surface rebuilds the whole scene; the clip is the whole view.
    paintSceneGraph();
    return;
  }
  if (frame_ == nullptr || surface_ == nullptr || clip == nullptr || graphics_ == nullptr) return;
  const Gdiplus::Rect& c = *clip;
  if ((featureMask_ & kFeatureGrid) != 0 && mapShown_) {
    grid_.setGraphics(graphics_);
    grid_.paint(clip);
  }
  const uint32_t options = surface_->displayOptions();
  if ((options & DisplayOption::kDashes) != 0) {
    drawDashes(statusBox_, shownStatus_, kStatusDashes, c);
    drawDashes(alarmBox_, frame_->alarmBits, kAlarmDashes, c);
  }
  if ((options & DisplayOption::kTrails) != 0) {
    const Gdiplus::Pen pen{Gdiplus::Color(kTrailColour), kThinPen};
    for (const auto& entry : trails_) {
      const std::vector<Gdiplus::PointF>& points = entry.second.points;
      if (points.size() < 2) continue;
      (void)Gdiplus::GdipDrawLines(graphics_->nativeGraphics(), pen.nativePen(), points.data(),
                                   static_cast<INT>(points.size()));
    }
  }
  const uint32_t count = objectCount();
  for (uint32_t i = 0; i < count; ++i) {
    const ObjectRecord& object = frame_->objects[i];
    for (const ObjectShape* shape : {&object.outerShape, &object.shape}) {
      if (shape->valid == 0) continue;
      const int32_t x0 = trunc32(static_cast<float>(shape->x0) * xScale_);
      const int32_t y0 = trunc32(static_cast<float>(shape->y0) * yScale_);
      const int32_t x1 = trunc32(static_cast<float>(shape->x1) * xScale_);
      const int32_t y1 = trunc32(static_cast<float>(shape->y1) * yScale_);
      if (!touches(c, x0, y0, x1, y1)) continue;
      const bool outer = shape == &object.outerShape;
      if ((featureMask_ & kFeatureBoxes) != 0 && (options & DisplayOption::kBoxes) != 0) {
        drawBox(*shape, outer ? kOuterBoxColour : kBoxColour);
      }
      if ((featureMask_ & kFeatureOutlines) != 0 && (options & DisplayOption::kOutlines) != 0) {
        drawOutline(*shape, outer ? kOuterOutlineColour : objectColour(object));
      }
    }
  }
  paintMarks(clip);
}

void C_DisplayVCAInfo::paintMarks(const Gdiplus::Rect* /*clip*/) {
  if (graphics_ == nullptr) return;
  for (const DisplayMark& mark : marks_) drawMark(mark);
}

void C_DisplayVCAInfo::drawDashes(const Gdiplus::Rect& box, uint32_t value, int count, const Gdiplus::Rect& clip) {
  if (!touchesBox(box, clip)) return;
  Gdiplus::Pen red{Gdiplus::Color(kRed), kThinPen};
  Gdiplus::Pen green{Gdiplus::Color(kGreen), kThinPen};
  for (int i = 0; i < count; ++i) {
    const int32_t x = box.X + box.Width - 2 * i;
    (void)graphics_->DrawLine(((value >> i) & 1u) != 0 ? &red : &green, x, box.Y, x, box.Y + box.Height);
  }
}

void C_DisplayVCAInfo::drawBox(const ObjectShape& shape, uint32_t colour) {
  // A pen given only its colour, as boxes have no width of their own.
  const Gdiplus::Pen pen{Gdiplus::Color(colour)};
  const int32_t x0 = trunc32(static_cast<float>(shape.x0) * xScale_);
  const int32_t y0 = trunc32(static_cast<float>(shape.y0) * yScale_);
  const int32_t x1 = trunc32(static_cast<float>(shape.x1) * xScale_);
  const int32_t y1 = trunc32(static_cast<float>(shape.y1) * yScale_);
  (void)graphics_->DrawLine(&pen, x0, y0, x1, y0);
  (void)graphics_->DrawLine(&pen, x0, y0, x0, y1);
  (void)graphics_->DrawLine(&pen, x1, y0, x1, y1);
  (void)graphics_->DrawLine(&pen, x0, y1, x1, y1);
}

void C_DisplayVCAInfo::drawOutline(const ObjectShape& shape, uint32_t colour) {
  const Gdiplus::Pen pen{Gdiplus::Color(colour), kThinPen};
  int32_t x = shape.chainStartX;
  int32_t y = shape.chainStartY;
  const uint32_t count = chainCount(shape);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t code = chainCode(shape, i);
    const int32_t nx = x + kStepX[code];
    const int32_t ny = y + kStepY[code];
    (void)graphics_->DrawLine(&pen, trunc32(static_cast<float>(x) * xScale_), trunc32(static_cast<float>(y) * yScale_),
                              trunc32(static_cast<float>(nx) * xScale_), trunc32(static_cast<float>(ny) * yScale_));
    x = nx;
    y = ny;
  }
}

void C_DisplayVCAInfo::drawMark(const DisplayMark& mark) {
  const uint32_t colour = mark.blinkCount % 2 != 0 ? mark.colour : kMarkDark;
  const Gdiplus::Pen pen{Gdiplus::Color(colour), kThinPen};
  const int32_t x = mark.box.X;
  const int32_t y = mark.box.Y;
  const int32_t w = mark.box.Width;
  const int32_t h = mark.box.Height;
  Gdiplus::Graphics& g = *graphics_;
  (void)g.DrawLine(&pen, x, y, x + w / 4, y);
  (void)g.DrawLine(&pen, x, y, x, y + h / 4);
  (void)g.DrawLine(&pen, x + 3 * w / 4, y, x + w, y);
  (void)g.DrawLine(&pen, x + w, y, x + w, y + h / 4);
  (void)g.DrawLine(&pen, x, y + h, x + w / 4, y + h);
  (void)g.DrawLine(&pen, x, y + 3 * h / 4, x, y + h);
  (void)g.DrawLine(&pen, x + 3 * w / 4, y + h, x + w, y + h);
  (void)g.DrawLine(&pen, x + w, y + 3 * h / 4, x + w, y + h);
  const Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
  Gdiplus::StringFormat format;
  (void)format.SetAlignment(Gdiplus::StringAlignmentFar);
  (void)g.DrawString(mark.glyph, -1, &labelFont(),
                     Gdiplus::PointF(static_cast<float>(x + w - 1), static_cast<float>(y + h - 9)), &format, &brush);
}

// --- scene-graph drawing ---

void C_DisplayVCAInfo::paintSceneGraph() {
  if (frame_ == nullptr || surface_ == nullptr || builder_ == nullptr) return;
  SGBuilderProxy& b = *builder_;
  b.beginGroup();
  if ((featureMask_ & kFeatureGrid) != 0 && mapShown_) {
    const Gdiplus::Rect view(0, 0, surface_->viewWidth(), surface_->viewHeight());
    grid_.paintSceneGraph(&view, builder_);
  }
  const uint32_t options = surface_->displayOptions();
  if ((options & DisplayOption::kDashes) != 0) {
    sceneDashes(statusBox_, shownStatus_, kStatusDashes);
    sceneDashes(alarmBox_, frame_->alarmBits, kAlarmDashes);
  }
  if ((options & DisplayOption::kTrails) != 0) {
    const SG::SceneRef style = b.strokeWidth(0.3f, b.strokeColour(kTrailColour, SG::SceneRef()));
    for (const auto& entry : trails_) {
      const std::vector<Gdiplus::PointF>& points = entry.second.points;
      for (size_t k = 1; k < points.size(); ++k) {
        if (points[k] == points[k - 1]) continue;
        const SG::SceneRef node =
            b.line(pt(points[k - 1].X, points[k - 1].Y), pt(points[k].X, points[k].Y), style);
        b.addNode(node);
      }
    }
  }
  const uint32_t count = objectCount();
  for (uint32_t i = 0; i < count; ++i) {
    const ObjectRecord& object = frame_->objects[i];
    const ObjectShape& shape = object.shape;
    if (shape.valid == 0) continue;
    const float x0 = static_cast<float>(shape.x0) * xScale_;
    const float y0 = static_cast<float>(shape.y0) * yScale_;
    const float x1 = static_cast<float>(shape.x1) * xScale_;
    const float y1 = static_cast<float>(shape.y1) * yScale_;
    if ((featureMask_ & kFeatureBoxes) != 0 && (options & DisplayOption::kBoxes) != 0 && x0 != x1 && y0 != y1) {
      const SG::Point box[5] = {pt(x0, y0), pt(x1, y0), pt(x1, y1), pt(x0, y1), pt(x0, y0)};
      const SG::SceneRef style = b.strokeWidth(0.5f, b.strokeColour(kBoxColour, SG::SceneRef()));
      const SG::SceneRef node = b.polyline(box, box + 5, style);
      b.addNode(node);
    }
    if ((featureMask_ & kFeatureOutlines) != 0 && (options & DisplayOption::kOutlines) != 0) {
      sceneOutline(shape, objectColour(object));
    }
  }
  if ((options & (DisplayOption::kOutlines | DisplayOption::kBoxes)) != 0) {
    marks_.removeIf([this](const DisplayMark& mark) { return !sceneMark(mark); });
  }
  const SG::SceneRef group = b.endGroup();
  const Time64 from = frameTime_;
  const Time64 to(frameTime_.value + kSceneWindow);
  const SG::SceneRef timed = b.visibleDuring(from, to, group);
  b.addNode(timed);
}

void C_DisplayVCAInfo::sceneDashes(const Gdiplus::Rect& box, uint32_t value, int count) {
  if (box.Height == 0) return;
  SGBuilderProxy& b = *builder_;
  const float y0 = static_cast<float>(box.Y);
  const float y1 = static_cast<float>(box.Y + box.Height);
  const SG::SceneRef redLine =
      b.line(pt(0.0f, y0), pt(0.0f, y1), b.strokeWidth(0.5f, b.strokeColour(kRed, SG::SceneRef())));
  const SG::SceneRef greenLine =
      b.line(pt(0.0f, y0), pt(0.0f, y1), b.strokeWidth(0.5f, b.strokeColour(kGreen, SG::SceneRef())));
  for (int i = 0; i < count; ++i) {
    const float x = static_cast<float>(box.X + box.Width - 2 * i);
    const SG::SceneRef node = b.translate(pt(x, 0.0f), ((value >> i) & 1u) != 0 ? redLine : greenLine);
    b.addNode(node);
  }
}

void C_DisplayVCAInfo::sceneOutline(const ObjectShape& shape, uint32_t colour) {
  int32_t x = shape.chainStartX;
  int32_t y = shape.chainStartY;
  size_t n = 0;
  outlinePoints_[n++] = pt(static_cast<float>(x) * xScale_, static_cast<float>(y) * yScale_);
  const uint32_t count = chainCount(shape);
  for (uint32_t i = 0; i < count && n < kOutlinePoints; ++i) {
    const uint32_t code = chainCode(shape, i);
    x += kStepX[code];
    y += kStepY[code];
    outlinePoints_[n++] = pt(static_cast<float>(x) * xScale_, static_cast<float>(y) * yScale_);
  }
  if (n < 2) return;
  SGBuilderProxy& b = *builder_;
  const SG::SceneRef style = b.strokeWidth(0.5f, b.strokeColour(colour, SG::SceneRef()));
  const SG::SceneRef node = b.polyline(outlinePoints_, outlinePoints_ + n, style);
  b.addNode(node);
}

bool C_DisplayVCAInfo::sceneMark(const DisplayMark& mark) {
  const float x = static_cast<float>(mark.box.X);
  const float y = static_cast<float>(mark.box.Y);
  const float w = static_cast<float>(mark.box.Width);
  const float h = static_cast<float>(mark.box.Height);
  if (w == 0.0f || h == 0.0f || mark.blinkCount <= 0) return false;
  SGBuilderProxy& b = *builder_;
  const SG::Point corners[4][3] = {
      {pt(x + w / 4, y), pt(x, y), pt(x, y + h / 4)},
      {pt(x + 3 * w / 4, y), pt(x + w, y), pt(x + w, y + h / 4)},
      {pt(x + w / 4, y + h), pt(x, y + h), pt(x, y + 3 * h / 4)},
      {pt(x + 3 * w / 4, y + h), pt(x + w, y + h), pt(x + w, y + 3 * h / 4)},
  };
  const uint64_t n = static_cast<uint64_t>(mark.blinkCount);
  bool used = false;
  uint64_t t = mark.start.value;
  for (uint64_t k = n; k >= 1; --k, t += kBlinkWindow) {
    const Time64 from(t);
    const Time64 to(t + kBlinkWindow);
    if (to.value - frameTime_.value > n * kBlinkWindow) continue;
    used = true;
    const uint32_t colour = k % 2 != 0 ? mark.colour : kMarkDark;
    const SG::SceneRef style = b.strokeWidth(0.3f, b.strokeColour(colour, SG::SceneRef()));
    for (const auto& corner : corners) {
      const SG::SceneRef line = b.polyline(corner, corner + 3, style);
      const SG::SceneRef timed = b.visibleDuring(from, to, line);
      b.addNode(timed);
    }
    if (mark.glyph[0] != 0) {
      const SG::SceneRef textStyle = b.fontSize(6.0f, b.strokeColour(mark.colour, SG::SceneRef()));
      const SG::SceneRef text = b.text(mark.glyph, textStyle);
      const SG::SceneRef placed = b.translate(pt(x + w - 3, y + h - 9), text);
      const SG::SceneRef timed = b.visibleDuring(from, to, placed);
      b.addNode(timed);
    }
  }
  return used;
}

}  // namespace ZelmovPlus
