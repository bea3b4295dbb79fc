// C_DisplayVCAInfo: the first update's dash layout, trails, marks with their
// aging and blinking, the timeout after frames stop, the motion map's binding
// rules, and on the scene-graph path the mark windows, the group window and
// the pruning and bound of the mark list.
#include "plugin/ui/display_vca_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "plugin/ui/graphic_canvas.h"
#include "plugin/ui/sg_builder_proxy.h"
#include "support/recording_builder.h"

namespace {

using ZelmovPlus::C_DisplayVCAInfo;
using ZelmovPlus::DecodedFrame;
using ZelmovPlus::DisplayMark;
using ZelmovPlus::ObjectRecord;
namespace DisplayOption = ZelmovPlus::DisplayOption;

constexpr uint64_t kSecond = 90000;

std::unique_ptr<DecodedFrame> newFrame(uint32_t width = 176, uint32_t height = 144) {
  auto frame = std::make_unique<DecodedFrame>();
  std::memset(static_cast<void*>(frame.get()), 0, sizeof(DecodedFrame));
  frame->imageWidth = width;
  frame->imageHeight = height;
  return frame;
}

// Adds an object whose shape has the box (x0, y0)-(x1, y1) and its centre.
ObjectRecord& addObject(DecodedFrame& frame, uint32_t id, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  ObjectRecord& o = frame.objects[frame.objectCount++];
  std::memset(static_cast<void*>(&o), 0, sizeof o);
  o.id = id;
  o.shape.valid = 1;
  o.shape.x0 = x0;
  o.shape.y0 = y0;
  o.shape.x1 = x1;
  o.shape.y1 = y1;
  o.shape.centreX = (x0 + x1) / 2;
  o.shape.centreY = (y0 + y1) / 2;
  return o;
}

void setBinaryMap(DecodedFrame& frame, int columns, int rows, int cell) {
  frame.motionMap.valid = 1;
  frame.motionMap.levels = 0;
  frame.motionMap.columns = columns;
  frame.motionMap.rows = rows;
  frame.motionMap.cellWidth = cell;
  frame.motionMap.cellHeight = cell;
}

// A display plane on a surface without window or image (GDI+ path):
// invalidations only grow the surface's dirty rectangle.
struct GdiFixture {
  GraphicCanvas canvas{nullptr, nullptr};
  C_DisplayVCAInfo display;
  std::unique_ptr<DecodedFrame> frame = newFrame();
  explicit GdiFixture(int viewWidth = 176, int viewHeight = 144) {
    canvas.setViewSize(viewWidth, viewHeight);
    canvas.attachPlane(0, &display);
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) canvas.onMessage(PlaneMessage::kTick, 0, 0);
  }
};

TEST(DisplayUpdate, FirstUpdateLaysOutBothDashRows) {
  GdiFixture f;
  f.canvas.setDisplayOptions(DisplayOption::kDashes);
  f.display.update(f.frame.get());
  EXPECT_EQ(f.display.statusBox(), Gdiplus::Rect(176 - 12, 2, 8, 4));
  EXPECT_EQ(f.display.alarmBox(), Gdiplus::Rect(176 - 34, 8, 30, 4));
  EXPECT_EQ(f.display.shownStatus(), 0u);
  EXPECT_EQ(f.display.shownAlarm(), 0u);
  EXPECT_FALSE(isEmptyRect(f.canvas.dirty()));

  // Status bits 6, 5, 4, 3, 0 become dash bits 0..4; the frame keeps them in
  // the order 6, 4, 5, 3, 0.
  f.frame->status[1] = 1;  // bit 4 -> dash 2
  f.frame->status[4] = 1;  // bit 0 -> dash 4
  f.frame->alarmBits = 0x81;
  f.display.update(f.frame.get());
  EXPECT_EQ(f.display.shownStatus(), 0x14u);
  EXPECT_EQ(f.display.shownAlarm(), 0x81u);

  // Without the option nothing is laid out.
  GdiFixture g;
  g.display.update(g.frame.get());
  EXPECT_EQ(g.display.statusBox(), Gdiplus::Rect(0, 0, 0, 0));
  EXPECT_EQ(g.display.shownStatus(), 0xFFu);
}

TEST(DisplayUpdate, ScalesFromViewAndFrameSizes) {
  GdiFixture f(352, 288);
  addObject(*f.frame, 1, 10, 20, 30, 40).cross = 1;
  f.canvas.setDisplayOptions(DisplayOption::kTrails);
  f.display.update(f.frame.get());
  EXPECT_FLOAT_EQ(f.display.xScale(), 2.0f);
  EXPECT_FLOAT_EQ(f.display.yScale(), 2.0f);
  // Mark boxes are scaled, trail points are not.
  ASSERT_EQ(f.display.marks().size(), 1u);
  EXPECT_EQ(f.display.marks().front().box, Gdiplus::Rect(20, 40, 40, 40));
  const auto& trail = f.display.trails().at(1);
  ASSERT_EQ(trail.points.size(), 1u);
  EXPECT_EQ(trail.points[0], Gdiplus::PointF(20, 30));

  // No view size yet: the first frame's image size becomes the view, scale 1.
  GraphicCanvas empty(nullptr, nullptr);
  C_DisplayVCAInfo display;
  empty.attachPlane(0, &display);
  auto frame = newFrame(320, 240);
  display.update(frame.get());
  EXPECT_EQ(empty.viewWidth(), 320);
  EXPECT_EQ(empty.viewHeight(), 240);
  EXPECT_FLOAT_EQ(display.xScale(), 1.0f);
  // A frame of width 0 keeps the scale at 1.
  auto zero = newFrame(0, 0);
  display.update(zero.get());
  EXPECT_FLOAT_EQ(display.xScale(), 1.0f);
  EXPECT_FLOAT_EQ(display.yScale(), 1.0f);
}

TEST(DisplayMarks, BoxScaledPastTheIntRangeIsStillRepainted) {
  // A view 65535 pixels wide over frames 1 pixel wide, and a box reaching the
  // end of the stream's coordinate range: scaled, it passes 2^31.
  GdiFixture f(65535, 144);
  f.frame->imageWidth = 1;
  addObject(*f.frame, 1, 0, 10, 131070, 20).cross = 1;
  f.display.update(f.frame.get());
  ASSERT_EQ(f.display.marks().size(), 1u);
  EXPECT_GE(f.display.marks().front().box.Width, 65535);
  // The mark's box plus one pixel, grown one pixel left and top.
  EXPECT_EQ(f.canvas.dirty(), Gdiplus::Rect(0, 9, 65535, 12));
  f.ticks(8);  // aging adds the box again

  // Drawn on a host image: the bracket arithmetic stays in range.
  Gdiplus::Bitmap bitmap(64, 16);
  f.canvas.setBackground(nullptr, &bitmap, nullptr);
  EXPECT_TRUE(isEmptyRect(f.canvas.dirty()));
}

TEST(DisplayTrails, HoldAtMost129PointsAndGoWithTheirObject) {
  GdiFixture f;
  f.canvas.setDisplayOptions(DisplayOption::kTrails);
  for (int i = 0; i < 200; ++i) {
    f.frame->objectCount = 0;
    addObject(*f.frame, 7, i % 150, 10, i % 150 + 2, 12);
    addObject(*f.frame, 8, 0, 0, 4, 4).shape.valid = (i == 199) ? 0 : 1;
    f.display.update(f.frame.get());
  }
  const auto& trail = f.display.trails().at(7);
  ASSERT_EQ(trail.points.size(), C_DisplayVCAInfo::kMaxTrailPoints);
  EXPECT_EQ(trail.points.front().X, static_cast<float>((200 - 129 + 1) % 150));  // oldest first
  EXPECT_EQ(trail.points.back().X, static_cast<float>(199 % 150 + 1));
  // Object 8's shape was not valid in the last frame: not seen, trail removed.
  EXPECT_EQ(f.display.trails().count(8), 0u);

  // One frame without the object removes its trail.
  f.frame->objectCount = 0;
  f.display.update(f.frame.get());
  EXPECT_TRUE(f.display.trails().empty());
}

TEST(DisplayMarks, CrossThenValueOnEveryFrame) {
  GdiFixture f;
  ObjectRecord& both = addObject(*f.frame, 3, 10, 10, 20, 30);
  both.cross = 1;
  both.valuePresent = 1;
  both.alarm = 1;
  addObject(*f.frame, 4, 50, 50, 60, 60).cross = 1;  // no alarm: yellow
  addObject(*f.frame, 5, 70, 70, 80, 80);            // no flags: no mark
  f.display.update(f.frame.get());
  ASSERT_EQ(f.display.marks().size(), 3u);
  auto it = f.display.marks().begin();
  EXPECT_EQ(std::u16string(it->glyph), u"X");
  EXPECT_EQ(it->colour, 0xFFFF0000u);
  EXPECT_EQ(it->blinkCount, 7);
  EXPECT_EQ(it->box, Gdiplus::Rect(10, 10, 10, 20));
  EXPECT_EQ(it->start, Time64(0));
  ++it;
  EXPECT_EQ(std::u16string(it->glyph), u"I");
  ++it;
  EXPECT_EQ(std::u16string(it->glyph), u"X");
  EXPECT_EQ(it->colour, 0xFFFFFF00u);
  f.display.update(f.frame.get());
  EXPECT_EQ(f.display.marks().size(), 6u);
}

TEST(DisplayMarks, AgeEveryEighthTickAndGoAtTheEighthStep) {
  GdiFixture f;
  addObject(*f.frame, 1, 10, 10, 20, 20).cross = 1;
  f.display.update(f.frame.get());
  f.frame->objectCount = 0;
  f.ticks(7);
  EXPECT_EQ(f.display.marks().front().blinkCount, 7);
  f.ticks(1);
  EXPECT_EQ(f.display.marks().front().blinkCount, 6);
  f.ticks(6 * 8);
  ASSERT_EQ(f.display.marks().size(), 1u);
  EXPECT_EQ(f.display.marks().front().blinkCount, 0);
  f.ticks(7);
  EXPECT_EQ(f.display.marks().size(), 1u);
  f.ticks(1);
  EXPECT_TRUE(f.display.marks().empty());
  EXPECT_EQ(f.display.tickCount(), 64u);
}

// Unpremultiplied colour without alpha of the most opaque pixel of a short
// horizontal stretch, 0 when nothing is drawn there.
uint32_t strokeColour(Gdiplus::Bitmap& bitmap, int x0, int x1, int y) {
  uint32_t best = 0;
  for (int x = x0; x <= x1; ++x) {
    for (int dy = -1; dy <= 0; ++dy) {
      Gdiplus::Color c(0);
      (void)bitmap.GetPixel(x, y + dy, &c);
      if ((c.GetValue() >> 24) > (best >> 24)) best = c.GetValue();
    }
  }
  return best == 0 ? 0 : best & 0x00FFFFFFu;
}

TEST(DisplayMarks, BlinkOnTheHostImage) {
  Gdiplus::Bitmap bitmap(176, 144);
  GraphicCanvas canvas(nullptr, nullptr);
  C_DisplayVCAInfo display;
  canvas.setViewSize(176, 144);
  canvas.setBackground(nullptr, &bitmap, nullptr);
  canvas.attachPlane(0, &display);
  auto frame = newFrame();
  addObject(*frame, 1, 40, 40, 80, 70).cross = 1;
  display.update(frame.get());  // no window: the surface repaints at once
  std::filesystem::create_directories(ZELMOV_BUILD_DIR "/png");
  EXPECT_EQ(bitmap.savePng(ZELMOV_BUILD_DIR "/png/display_mark_new.png"), Gdiplus::Ok);
  EXPECT_EQ(strokeColour(bitmap, 42, 48, 40), 0xFFFF00u);  // top-left bracket in yellow
  // The glyph, right-aligned at (x + w - 1, y + h - 9), 6 pixels high.
  bool glyph = false;
  for (int y = 62; y <= 67; ++y) glyph = glyph || strokeColour(bitmap, 72, 78, y) != 0;
  EXPECT_TRUE(glyph);

  frame->objectCount = 0;
  const uint32_t expected[] = {0x101010, 0xFFFF00, 0x101010, 0xFFFF00, 0x101010, 0xFFFF00, 0x101010};
  for (uint32_t colour : expected) {
    for (int i = 0; i < 8; ++i) canvas.onMessage(PlaneMessage::kTick, 0, 0);
    display.update(frame.get());  // flushes the aged box
    EXPECT_EQ(strokeColour(bitmap, 42, 48, 40), colour);
  }
  for (int i = 0; i < 8; ++i) canvas.onMessage(PlaneMessage::kTick, 0, 0);
  display.update(frame.get());
  EXPECT_TRUE(display.marks().empty());
  EXPECT_EQ(strokeColour(bitmap, 40, 80, 40), 0u);
  EXPECT_EQ(strokeColour(bitmap, 40, 80, 70), 0u);  // the bottom brackets are gone too
}

// Some pixel of the 3 x 3 block around (x, y) has this colour (alpha ignored).
bool colourNear(Gdiplus::Bitmap& bitmap, int x, int y, uint32_t rgb) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      Gdiplus::Color c(0);
      (void)bitmap.GetPixel(x + dx, y + dy, &c);
      if ((c.GetValue() >> 24) != 0 && (c.GetValue() & 0x00FFFFFFu) == rgb) return true;
    }
  }
  return false;
}

TEST(DisplayOptions, BoxesOutlinesDashesAndTrailsOnTheHostImage) {
  // View 352 x 288 over frames of 176 x 144: boxes and outlines doubled,
  // trail points not.
  Gdiplus::Bitmap bitmap(352, 288);
  GraphicCanvas canvas(nullptr, nullptr);
  C_DisplayVCAInfo display;
  canvas.setViewSize(352, 288);
  canvas.setBackground(nullptr, &bitmap, nullptr);
  canvas.attachPlane(0, &display);
  canvas.setDisplayOptions(DisplayOption::kBoxes | DisplayOption::kOutlines | DisplayOption::kDashes |
                           DisplayOption::kTrails);
  auto frame = newFrame();
  frame->alarmBits = 1;  // alarm dash 0 red, the others green
  ObjectRecord& o = addObject(*frame, 4, 20, 20, 60, 50);
  o.shape.chainStartX = 100;
  o.shape.chainStartY = 100;
  o.shape.codes[0] = 0x00;  // codes 0, 0: two steps right
  o.shape.codeCount = 2;
  display.update(frame.get());
  frame->objects[0].shape.centreX = 80;  // the trail's second point: (80, 35)
  display.update(frame.get());
  canvas.repaintAll();
  std::filesystem::create_directories(ZELMOV_BUILD_DIR "/png");
  EXPECT_EQ(bitmap.savePng(ZELMOV_BUILD_DIR "/png/display_options.png"), Gdiplus::Ok);
  EXPECT_TRUE(colourNear(bitmap, 80, 40, 0x80FF80));    // box top edge, (20, 20) doubled
  EXPECT_TRUE(colourNear(bitmap, 120, 100, 0x80FF80));  // box right edge at x 120
  EXPECT_TRUE(colourNear(bitmap, 202, 200, 0xFFFF00));  // outline from (200, 200) to (204, 200)
  EXPECT_TRUE(colourNear(bitmap, 60, 35, 0x00FF00));    // trail (40, 35)-(80, 35), not doubled
  EXPECT_TRUE(colourNear(bitmap, 352 - 34 + 30, 10, 0xFF0000));  // alarm dash 0 at x + w
  EXPECT_TRUE(colourNear(bitmap, 352 - 34 + 28, 10, 0x00FF00));  // alarm dash 1
  EXPECT_TRUE(colourNear(bitmap, 352 - 12 + 8, 4, 0x00FF00));    // status dash 0
}

TEST(DisplayTimeout, ClearsTheFrameAfter21SilentTicksThenEvery2001) {
  GdiFixture f;
  f.frame->alarmBits = 5;
  addObject(*f.frame, 1, 0, 0, 4, 4).shape.valid = 0;  // nothing to invalidate
  f.display.update(f.frame.get());
  ASSERT_TRUE(isEmptyRect(f.canvas.dirty()));
  f.ticks(20);
  EXPECT_EQ(f.frame->alarmBits, 5u);
  EXPECT_TRUE(isEmptyRect(f.canvas.dirty()));
  f.ticks(1);
  EXPECT_EQ(f.frame->alarmBits, 0u);
  EXPECT_EQ(f.frame->objectCount, 0u);
  EXPECT_EQ(f.canvas.dirty(), Gdiplus::Rect(0, 0, 176, 144));
  EXPECT_EQ(f.display.frameTimeout(), 2000);
  f.ticks(2000);
  EXPECT_EQ(f.display.frameTimeout(), 0);
  f.ticks(1);
  EXPECT_EQ(f.display.frameTimeout(), 2000);
  // An update starts the 20 ticks again.
  f.display.update(f.frame.get());
  EXPECT_EQ(f.display.frameTimeout(), 20);
}

TEST(DisplayMotionMap, BindingRules) {
  GdiFixture f;
  // Before any binary map: an invalid map clears nothing.
  f.frame->motionMap.cells[0][0] = 1;
  f.display.update(f.frame.get());
  EXPECT_EQ(f.frame->motionMap.cells[0][0], 1);
  EXPECT_EQ(f.display.grid().cells(), nullptr);

  // A binary map binds the frame's cells with the map's geometry.
  setBinaryMap(*f.frame, 22, 18, 8);
  f.frame->motionMap.originX = 4;
  f.display.update(f.frame.get());
  EXPECT_EQ(f.display.grid().cells(), &f.frame->motionMap.cells[0][0]);
  EXPECT_EQ(f.display.grid().columns(), 22);
  EXPECT_EQ(f.display.grid().rows(), 18);
  EXPECT_EQ(f.display.grid().stride(), 45);
  EXPECT_EQ(f.display.grid().gridRight(), 4 + 22 * 8);
  EXPECT_FALSE(f.display.grid().intensity());
  EXPECT_EQ(f.frame->motionMap.cells[0][0], 1);  // minimum size 0: no marks

  // A levels map only switches the intensity flag.
  f.frame->motionMap.levels = 1;
  f.frame->motionMap.columns = 10;
  f.frame->motionMap.cellWidth = 3;
  f.display.update(f.frame.get());
  EXPECT_TRUE(f.display.grid().intensity());
  EXPECT_EQ(f.display.grid().columns(), 22);
  EXPECT_EQ(f.display.grid().gridRight(), 4 + 22 * 8);

  // Without a valid map the bound cells are cleared.
  f.frame->motionMap.valid = 0;
  f.frame->motionMap.cells[17][21] = 9;
  f.display.update(f.frame.get());
  EXPECT_EQ(f.frame->motionMap.cells[0][0], 0);
  EXPECT_EQ(f.frame->motionMap.cells[17][21], 0);
}

// --- scene graph ---

struct SceneFixture {
  sgtest::RecordingFactory factory;
  SGBuilderProxy proxy;
  GraphicCanvas canvas{nullptr, nullptr};
  C_DisplayVCAInfo display;
  std::unique_ptr<DecodedFrame> frame = newFrame();
  SceneFixture() {
    factory.offer(SG::kBuilder4Id, sgtest::Level::k4);
    EXPECT_TRUE(proxy.connect(&factory));
    canvas.setBuilder(&proxy);
    display.setBuilder(&proxy);
    canvas.setViewSize(176, 144);
    canvas.attachPlane(0, &display);
  }
  void updateAt(uint64_t ticks) {
    canvas.setFrameTime(Time64(ticks));
    display.update(frame.get());
  }
  std::string paint() {
    canvas.paintSceneGraph();
    return sgtest::Recording::dump(factory.recording().scene);
  }
  int count(const std::string& dump, const std::string& what) const {
    int n = 0;
    for (size_t p = dump.find(what); p != std::string::npos; p = dump.find(what, p + 1)) ++n;
    return n;
  }
};

TEST(DisplayScene, MarkWindowsAndTheGroupWindow) {
  SceneFixture s;
  const uint64_t t = 1000 * kSecond;
  s.canvas.setDisplayOptions(DisplayOption::kBoxes);
  addObject(*s.frame, 1, 10, 10, 30, 20).cross = 1;
  s.updateAt(t);
  ASSERT_EQ(s.display.marks().size(), 1u);
  EXPECT_EQ(s.display.marks().front().start, Time64(t));
  EXPECT_EQ(s.factory.recording().calls.size() > 0, true);

  // Painted at T + 3.5 s: only the windows ending after it, [T+3, T+4) ..
  // [T+6, T+7), each with four brackets and the glyph.
  s.frame->objectCount = 0;
  s.updateAt(t + 3 * kSecond + kSecond / 2);
  const std::string dump = s.paint();
  const std::string groupWindow =
      "visible " + std::to_string(t + 3 * kSecond + kSecond / 2) + ".." + std::to_string(t + 13 * kSecond + kSecond / 2);
  EXPECT_NE(dump.find(groupWindow), std::string::npos) << dump;
  EXPECT_EQ(s.count(dump, "visible "), 1 + 4 * 5) << dump;
  EXPECT_EQ(s.count(dump, "visible " + std::to_string(t + 2 * kSecond) + ".."), 0);
  for (uint64_t k = 3; k < 7; ++k) {
    const std::string window = "visible " + std::to_string(t + k * kSecond) + ".." + std::to_string(t + (k + 1) * kSecond);
    EXPECT_EQ(s.count(dump, window), 5) << window;
  }
  // Window k (7 down to 1) is in the mark's colour when k is odd: [T+3, T+4)
  // is k = 4, dark; [T+4, T+5) is k = 3, yellow.
  const size_t dark = dump.find("visible " + std::to_string(t + 3 * kSecond));
  ASSERT_NE(dark, std::string::npos);
  EXPECT_NE(dump.find("stroke=ff101010", dark), std::string::npos);
  EXPECT_NE(dump.find("text \"X\" {font=6 stroke=ffffff00}"), std::string::npos);
  EXPECT_NE(dump.find("translate (27,11)"), std::string::npos);  // (x + w - 3, y + h - 9)
  EXPECT_EQ(s.display.marks().size(), 1u);

  // At T + 8 s nothing of it is left: the update already dropped it.
  s.updateAt(t + 8 * kSecond);
  EXPECT_TRUE(s.display.marks().empty());
  const std::string later = s.paint();
  EXPECT_EQ(s.count(later, "visible "), 1);
  EXPECT_TRUE(s.factory.recording().errors.empty());
}

TEST(DisplayScene, MarksArePrunedWithoutPaintingOptions) {
  SceneFixture s;  // display options 0: painting never prunes
  const uint64_t t = 50 * kSecond;
  for (int i = 0; i < 40; ++i) {
    s.frame->objectCount = 0;
    addObject(*s.frame, 1, 10, 10, 30, 20).cross = 1;
    s.updateAt(t + static_cast<uint64_t>(i) * kSecond / 2);
    (void)s.paint();
  }
  // Marks live 7 s; at half-second frames at most 15 are left.
  EXPECT_LE(s.display.marks().size(), 15u);
  EXPECT_GE(s.display.marks().size(), 14u);
  for (const DisplayMark& m : s.display.marks()) {
    EXPECT_GT(ZelmovPlus::liveMarkWindows(m, s.display.frameTime()), 0);
  }
}

TEST(DisplayScene, MarkListIsBounded) {
  SceneFixture s;
  const uint64_t t = 10 * kSecond;
  for (int update = 0; update < 10; ++update) {
    s.frame->objectCount = 0;
    for (int i = 0; i < 64; ++i) {
      ObjectRecord& o = addObject(*s.frame, static_cast<uint32_t>(i), update, 0, update + 5, 5);
      o.cross = 1;
      o.valuePresent = 1;
    }
    s.updateAt(t + static_cast<uint64_t>(update));
  }
  EXPECT_EQ(s.display.marks().size(), C_DisplayVCAInfo::kMaxMarks);
  // 1280 were made; the 256 oldest (two updates) were dropped.
  EXPECT_EQ(s.display.marks().front().box.X, 2);
  EXPECT_EQ(s.display.marks().back().box.X, 9);
}

TEST(DisplayScene, FiguresBehindTheOptions) {
  const int before = sgtest::liveObjects();
  {
    SceneFixture s;
    s.canvas.setDisplayOptions(DisplayOption::kBoxes | DisplayOption::kOutlines | DisplayOption::kDashes |
                               DisplayOption::kTrails);
    ObjectRecord& o = addObject(*s.frame, 2, 10, 10, 20, 16);
    o.shape.chainStartX = 10;
    o.shape.chainStartY = 10;
    o.shape.codes[0] = 0x06;  // codes 0 (+1, 0) and 6 (0, +1)
    o.shape.codeCount = 2;
    s.updateAt(kSecond);
    s.frame->objects[0].shape.centreX += 4;
    s.updateAt(2 * kSecond);
    const std::string dump = s.paint();
    EXPECT_NE(dump.find("polyline (10,10) (20,10) (20,16) (10,16) (10,10) {stroke=ff80ff80 width=0.5}"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("polyline (10,10) (11,10) (11,11) {stroke=ffffff00 width=0.5}"), std::string::npos);
    EXPECT_NE(dump.find("line (15,13) (19,13) {stroke=ff00ff00 width=0.3}"), std::string::npos);
    // Dashes: 5 status and 16 alarm lines, each a translated copy.
    EXPECT_EQ(s.count(dump, "translate ("), 5 + 16);
    EXPECT_NE(dump.find("translate (172,0)"), std::string::npos);  // alarm dash 0 at x + w
    EXPECT_TRUE(s.factory.recording().errors.empty());
  }
  EXPECT_EQ(sgtest::liveObjects(), before);
}

}  // namespace
