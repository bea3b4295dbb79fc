// The planes' two drawing back ends: what a scene gets for each figure
// (nothing for figures of no size, stamps as moved copies, windows around
// nodes, groups) and how the image tests its clip and places stamps.
#include <gtest/gtest.h>

#include <string>

#include "plugin/ui/image_painter.h"
#include "plugin/ui/scene_painter.h"
#include "plugin/ui/sg_builder_proxy.h"
#include "support/recording_builder.h"

namespace {

using ZelmovPlus::Hatch;
using ZelmovPlus::ImagePainter;
using ZelmovPlus::PlanePainter;
using ZelmovPlus::ScenePainter;

// Ties a proxy to a factory that records every node built, so a test can compare the finished
// scene as text. The proxy must connect before build opens a group.
struct Scene {
  sgtest::RecordingFactory factory;
  SGBuilderProxy proxy;
  Scene() {
    factory.offer(SG::kBuilder4Id, sgtest::Level::k4);
    EXPECT_TRUE(proxy.connect(&factory));
  }
  // The group built by `figures` on a fresh painter.
  template <typename Figures>
  std::string build(Figures figures) {
    proxy.beginGroup();
    {
      // The inner block destroys the painter before endGroup closes the group, so the dump is
      // taken only when the painter is done.
      ScenePainter painter(proxy);
      figures(painter);
    }
    return sgtest::Recording::dump(proxy.endGroup());
  }
};

TEST(ScenePainter, FiguresOfNoSizeGiveNoNode) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything.
    void (*figure)(PlanePainter&);
  };
  const Case cases[] = {
      {"fill of no width", [](PlanePainter& p) { p.fill(Gdiplus::RectF(1, 1, 0, 5), 0xFF0000FF); }},
      {"fill of negative height", [](PlanePainter& p) { p.fill(Gdiplus::RectF(1, 1, 5, -2), 0xFF0000FF); }},
      {"wash of no height",
       [](PlanePainter& p) { p.hatch(Gdiplus::RectF(1, 1, 5, 0), Hatch{Gdiplus::HatchStyle25Percent, 1, 2}); }},
      {"line of no length",
       [](PlanePainter& p) {
         // Sets a pen first, so that the missing node is down to the line's length and not to the
         // lack of a stroke.
         p.stroke(0xFFFFFFFF, 1);
         p.line(3, 4, 3, 4);
       }},
      {"polyline of one point",
       [](PlanePainter& p) {
         const Gdiplus::PointF one[1] = {{1, 1}};
         p.polyline(one, 1);
       }},
      {"empty text", [](PlanePainter& p) { p.text(u"", 1, 1, 0xFFFFFFFF); }},
      {"stamp past the last", [](PlanePainter& p) {
         // Uses up every stamp slot. The next request must give -1, and placing -1 must draw
         // nothing. Stamps that are made but never placed leave no node either.
         for (int i = 0; i < PlanePainter::kStamps; ++i) (void)p.lineStamp(0, 0, 0, 1);
         const int extra = p.lineStamp(0, 0, 0, 1);
         EXPECT_EQ(extra, -1);
         p.place(extra, 5, 0);
       }},
  };
  for (const Case& c : cases) {
    // A fresh scene for each case, so no node or stamp carries over from the one before.
    Scene s;
    EXPECT_EQ(s.build(c.figure), "group\n") << c.name;
  }
}

TEST(ScenePainter, StampsWindowsAndGroups) {
  Scene s;
  const std::string dump = s.build([](PlanePainter& p) {
    p.beginGroup();
    p.stroke(0xFFFF0000, 0.5f);
    const int dash = p.lineStamp(0, 2, 0, 6);
    p.setWindow(Time64(10), Time64(20));
    p.place(dash, 7, 0);
    p.clearWindow();
    p.place(dash, 9, 0);
    // The window in force when endGroup runs wraps the whole group: 0..100 ends up outside the
    // group, while the two lines placed earlier keep their own 10..20 or none.
    p.setWindow(Time64(0), Time64(100));
    p.endGroup();
    p.clearWindow();
    // The rectangle is x, y, width, height, so its far corner is (1+3, 2+4) = (4,6) in the strip
    // below.
    p.fill(Gdiplus::RectF(1, 2, 3, 4), 0xFF00FF00);
  });
  EXPECT_EQ(dump,
            "group\n"
            "  visible 0..100\n"
            "    group\n"
            "      visible 10..20\n"
            "        translate (7,0)\n"
            "          line (0,2) (0,6) {stroke=ffff0000 width=0.5}\n"
            "      translate (9,0)\n"
            "        line (0,2) (0,6) {stroke=ffff0000 width=0.5}\n"
            "  triangleStrip (1,2) (4,2) (1,6) (4,6) {fill=ff00ff00}\n");
  // One line node, placed twice.
  EXPECT_EQ(s.factory.recording().count("line"), 1);
  EXPECT_TRUE(s.factory.recording().errors.empty());
}

TEST(ImagePainter, MeetsItsClipAndPlacesStamps) {
  Gdiplus::Bitmap bitmap(20, 10);
  Gdiplus::Graphics graphics(&bitmap);
  ImagePainter painter(graphics, Gdiplus::Rect(5, 2, 10, 4));  // (5, 2) to (15, 6)
  struct Case {
    int32_t x0, y0, x1, y1;
    bool meets;
  };
  // All edges are inclusive: x 15 and y 6 still meet the clip, x 16 and y 7 miss it.
  const Case cases[] = {
      {0, 0, 4, 9, false},   {0, 0, 5, 9, true},     // touching the left edge counts
      {15, 0, 19, 9, true},  {16, 0, 19, 9, false},  //
      {6, 7, 8, 9, false},   {6, 6, 8, 9, true},     //
      {0, 0, 1, 1, false},   {7, 3, 8, 4, true},     // inside
  };
  for (const Case& c : cases) {
    EXPECT_EQ(painter.meets(c.x0, c.y0, c.x1, c.y1), c.meets) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
  }
  // A stamp keeps the pen it was made with.
  painter.stroke(0xFFFF0000, 1.0f);
  const int red = painter.lineStamp(0.5f, 0, 0.5f, 10);
  painter.stroke(0xFF00FF00, 1.0f);
  // Green is the current pen here, yet the stamp must come out red, at x 0.5 + 3 = 3.5.
  painter.place(red, 3, 0);
  painter.line(10.5f, 0, 10.5f, 10);
  Gdiplus::Color c;
  // Column 3 lies left of the clip's edge at 5, so this also shows that place draws outside the
  // rectangle that meets tests against.
  ASSERT_EQ(bitmap.GetPixel(3, 5, &c), Gdiplus::Ok);
  EXPECT_EQ(c.GetValue(), 0xFFFF0000u);
  ASSERT_EQ(bitmap.GetPixel(10, 5, &c), Gdiplus::Ok);
  EXPECT_EQ(c.GetValue(), 0xFF00FF00u);
}

}  // namespace
