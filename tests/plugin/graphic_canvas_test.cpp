/*
 * Exercises GraphicCanvas on both of its drawing routes: GDI+ onto a host bitmap, and a scene
 * graph built through SGBuilderProxy. A test invalidates the canvas or changes its background; the
 * canvas marks a dirty rectangle and posts a repaint command to the host's window, and pump()
 * brings that command back into onMessage, where the planes paint. Planes write to a shared log
 * and the host records repaint callbacks, so order and rectangles are compared as text. Without a
 * window, the GDI+ route paints inside the call itself.
 */
#include "plugin/ui/graphic_canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "plugin/ui/sg_builder_proxy.h"
#include "support/recording_builder.h"
#include "support/test_host.h"

namespace {

using Gdiplus::PointF;
using Gdiplus::Rect;
using hosttest::TestHost;

std::string text(const Rect& r) {
  return std::to_string(r.X) + "," + std::to_string(r.Y) + "," + std::to_string(r.Width) + "," +
         std::to_string(r.Height);
}

// A plane that logs what reaches it and draws one box (GDI+) or one text
// node naming itself (scene graph).
class TestPlane final : public GraphicPlane {
 public:
  TestPlane(std::string name, std::vector<std::string>* log, Gdiplus::ARGB colour = 0, Rect box = {})
      : name_(std::move(name)), log_(log), colour_(colour), box_(box) {}

  // Logs before drawing, so the call is recorded even when the plane has neither builder nor
  // graphics. clip is dereferenced unchecked and must not be null. With a builder present the
  // function returns before the GDI+ fill.
  void paint(const Rect* clip) override {
    log_->push_back(name_ + " paint " + text(*clip));
    if (surface() != nullptr && surface()->builder() != nullptr) {
      SGBuilderProxy* b = surface()->builder();
      b->addNode(b->text(std::u16string(name_.begin(), name_.end()).c_str(), SG::SceneRef()));
      return;
    }
    // Colour 0 draws nothing. The editor plane keeps that default, so pixel checks see the display
    // plane's box alone.
    if (graphics() != nullptr && colour_ != 0) {
      Gdiplus::SolidBrush brush{Gdiplus::Color(colour_)};
      graphics()->FillRectangle(&brush, box_);
    }
  }
  void onMessage(uint32_t message, uint16_t word, uint32_t value, PointF* p) override {
    char line[128];
    std::snprintf(line, sizeof line, "%s %x %x %x (%g,%g)", name_.c_str(), message, word, value, p->X, p->Y);
    log_->push_back(line);
  }
  using GraphicPlane::trackPopupMenu;

 private:
  std::string name_;
  std::vector<std::string>* log_;
  Gdiplus::ARGB colour_;
  Rect box_;
};

// A GDI+ surface on a test host's window and bitmap, with the display and
// editor test planes in their slots and the first full repaint done.
class GdiSurface : public ::testing::Test {
 protected:
  // The arguments size the host's bitmap, while SetUp() sets the view to 176 by 144 regardless. A
  // derived fixture gets another scale that way.
  explicit GdiSurface(int width = 176, int height = 144) : host_(width, height) {}
  void SetUp() override {
    host_.deliverTo([this](uint32_t m, WPARAM w, int32_t l) { canvas_.onMessage(m, w, l); });
    canvas_.setViewSize(176, 144);
    canvas_.attachPlane(0, &display_);
    canvas_.attachPlane(1, &editor_);
  }
  void attach(const Rect* source = nullptr) {
    // Attaching a window and an image queues a first full repaint. It is pumped out here and its
    // traces cleared, so a test starts with nothing dirty and empty logs. host_.delivered is not
    // cleared and keeps that first command.
    canvas_.setBackground(host_.window(), &host_.bitmap(), source);
    host_.pump();
    host_.repaints.clear();
    log_.clear();
  }

  // The canvas is given a pointer to host_ and the planes one to log_. Members are destroyed in
  // reverse order, so both targets outlive the objects that point to them.
  TestHost host_;
  GraphicCanvas canvas_{TestHost::onRepaint, &host_};
  std::vector<std::string> log_;
  TestPlane display_{"display", &log_, 0xFFFF0000, Rect(12, 12, 2, 2)};
  TestPlane editor_{"editor", &log_};
};

TEST_F(GdiSurface, TwoInvalidationsPostOneCommandAndRepaintTheirUnion) {
  attach();
  canvas_.invalidate(10, 10, 5, 5);
  EXPECT_EQ(host_.queued(), 1u);
  canvas_.invalidate(40, 20, 10, 10);
  EXPECT_EQ(host_.queued(), 1u);  // pending: dirty only grows
  // The union runs from the smaller left and top to the larger right and bottom: 10,10 to 50,30,
  // hence 40 wide and 20 high.
  EXPECT_EQ(text(canvas_.dirty()), "10,10,40,20");
  EXPECT_TRUE(host_.repaints.empty());  // nothing is painted before the command returns
  EXPECT_EQ(host_.pump(), 1);
  ASSERT_EQ(host_.repaints.size(), 1u);
  EXPECT_EQ(text(host_.repaints[0]), "10,10,40,20");
  EXPECT_EQ(log_, (std::vector<std::string>{"display paint 10,10,40,20", "editor paint 10,10,40,20"}));
  EXPECT_TRUE(isEmptyRect(canvas_.dirty()));
  // Index 0 is the command from attach(), index 1 the one posted here.
  ASSERT_EQ(host_.delivered.size(), 2u);
  EXPECT_EQ(host_.delivered[1].message, WM_COMMAND);
  EXPECT_EQ(host_.delivered[1].wParam, kRepaintCommand);
  EXPECT_EQ(host_.delivered[1].lParam, 0);
}

TEST_F(GdiSurface, InvalidationsAreClampedToTheView) {
  attach();
  struct Case {
    Rect in;
    const char* dirty;
  };
  // Both edges are clamped, not just the origin: -5 + 20 leaves a right edge of 15, and 170 + 20
  // is cut to 176, leaving width 6. In the last case the edges -100 and -50 both land on 0, so the
  // width is 0 while the height stays 10.
  const Case cases[] = {
      {Rect(-5, -5, 20, 20), "0,0,15,15"},
      {Rect(170, 140, 20, 20), "170,140,6,4"},
      {Rect(0, 0, 176, 144), "0,0,176,144"},
      {Rect(-100, 50, 50, 10), "0,50,0,10"},
  };
  for (const Case& c : cases) {
    canvas_.invalidate(c.in.X, c.in.Y, c.in.Width, c.in.Height);
    EXPECT_EQ(text(canvas_.dirty()), c.dirty) << text(c.in);
    // Empties the dirty rectangle; otherwise the next case would be compared against a union with
    // this one.
    host_.pump();
  }
}

TEST_F(GdiSurface, EmptyDirtyRepaintsNothing) {
  attach();
  canvas_.onMessage(WM_COMMAND, kRepaintCommand, 0);
  EXPECT_TRUE(host_.repaints.empty());
  EXPECT_TRUE(log_.empty());
}

TEST_F(GdiSurface, RepaintClearsTheDirtyRegionOnlyAndPlanesDrawIntoIt) {
  attach();
  // The opaque blue fill tells three outcomes apart: blue is untouched, 0 is cleared, red was
  // drawn by a plane. The region covers pixels 10 to 14, so 15 is the first one outside.
  host_.fill(0xFF0000FF);
  canvas_.invalidate(10, 10, 5, 5);
  host_.pump();
  EXPECT_EQ(host_.pixel(10, 10), 0u);  // cleared to transparent where no plane drew
  EXPECT_EQ(host_.pixel(14, 14), 0u);
  EXPECT_EQ(host_.pixel(12, 12), 0xFFFF0000u);  // the display plane's box
  EXPECT_EQ(host_.pixel(13, 13), 0xFFFF0000u);
  EXPECT_EQ(host_.pixel(9, 9), 0xFF0000FFu);  // outside: untouched
  EXPECT_EQ(host_.pixel(15, 12), 0xFF0000FFu);
  EXPECT_EQ(host_.pixel(100, 100), 0xFF0000FFu);
  EXPECT_TRUE(host_.writePng(ZELMOV_BUILD_DIR "/surface_repaint.png"));
}

TEST_F(GdiSurface, RepaintAllAsksAgainOnlyForAFullPendingRepaint) {
  attach();
  canvas_.repaintAll();
  canvas_.repaintAll();  // dirty starts at x 0: asked again
  EXPECT_EQ(host_.queued(), 2u);
  host_.pump();
  EXPECT_EQ(host_.repaints.size(), 1u);  // the second command finds nothing dirty
  // The pump left nothing queued or dirty, so this call posts the one command counted below.
  // repaintAll() then widens the pending rectangle, and that same command covers the whole view.
  canvas_.invalidate(20, 20, 5, 5);
  canvas_.repaintAll();  // pending at x 20: not asked again
  EXPECT_EQ(host_.queued(), 1u);
  EXPECT_EQ(text(canvas_.dirty()), "0,0,176,144");
}

TEST_F(GdiSurface, MouseWordsAndForwardingOrder) {
  attach();
  // The low word is x, the high word y. y is read as signed, so 0xFFFB gives -5. An x word above
  // 0x4000 gives 0, which is why 0xFFFB and 0x4001 become 0 while 0x4000 is kept.
  canvas_.onMessage(WM_MOUSEMOVE, 0x0001, static_cast<LPARAM>(0xFFFBFFFBu));
  EXPECT_EQ(canvas_.lastMousePoint(), PointF(0, -5));
  canvas_.onMessage(WM_LBUTTONDOWN, 0, 0x00214000);
  EXPECT_EQ(canvas_.lastMousePoint(), PointF(0x4000, 0x21));
  canvas_.onMessage(WM_RBUTTONDOWN, 0, 0x00104001);
  EXPECT_EQ(canvas_.lastMousePoint(), PointF(0, 0x10));
  // Sets x 0x30 = 48 and y 0x20 = 32. The button-up message below carries 0x99 in both words,
  // which must not replace them.
  canvas_.onMessage(WM_MOUSEMOVE, 0, 0x00200030);
  log_.clear();
  // Another message keeps the point; the editor hears first, with the point
  // in view coordinates and the low word of wParam.
  canvas_.onMessage(WM_LBUTTONUP, 0xABCD0004, 0x00990099);
  EXPECT_EQ(log_, (std::vector<std::string>{"editor 202 4 990099 (48,32)", "display 202 4 990099 (48,32)"}));
}

TEST_F(GdiSurface, PlaneMessagesOnAttachBackgroundAndOptions) {
  log_.clear();
  TestPlane other("other", &log_);
  canvas_.attachPlane(0, &other);
  EXPECT_EQ(log_, (std::vector<std::string>{"other 10000002 0 0 (0,0)"}));
  EXPECT_EQ(other.surface(), &canvas_);
  // Puts the fixture's plane back, so slot 0 does not keep a pointer to the local plane after the
  // test body ends.
  canvas_.attachPlane(0, &display_);
  // The raw point is x 6, y 8. The source set below is twice the view in each direction, so the
  // planes are told 3,4: the stored point is converted with the new background.
  canvas_.onMessage(WM_MOUSEMOVE, 0, 0x00080006);
  const Rect source(0, 0, 352, 288);
  host_.deliverTo([](uint32_t, WPARAM, int32_t) {});
  log_.clear();
  canvas_.setBackground(host_.window(), &host_.bitmap(), &source);
  // Editor first; the point is the last mouse point in view coordinates.
  EXPECT_EQ(log_, (std::vector<std::string>{"editor 10000004 0 0 (3,4)", "display 10000004 0 0 (3,4)"}));
  EXPECT_EQ(display_.graphics(), canvas_.graphics());
  EXPECT_EQ(editor_.graphics(), canvas_.graphics());
  log_.clear();
  canvas_.setDisplayOptions(0x1B);
  EXPECT_EQ(canvas_.displayOptions(), 0x1Bu);
  // Unlike the background change, this goes to the display plane first and carries 0,0 instead of
  // the last mouse point.
  EXPECT_EQ(log_, (std::vector<std::string>{"display 10000003 0 1b (0,0)", "editor 10000003 0 1b (0,0)"}));
  canvas_.attachPlane(2, &other);  // no such slot
  EXPECT_EQ(canvas_.plane(0), &display_);
}

TEST_F(GdiSurface, BackgroundWithoutImageLeavesNoPlaneWithTheOldGraphics) {
  attach();
  ASSERT_NE(display_.graphics(), nullptr);
  // Each plane reports its own graphics(), so dropping the image has to reset the planes as well
  // as the canvas.
  canvas_.setBackground(host_.window(), nullptr, nullptr);
  EXPECT_EQ(canvas_.graphics(), nullptr);
  EXPECT_EQ(display_.graphics(), nullptr);
  EXPECT_EQ(editor_.graphics(), nullptr);
  canvas_.invalidate(0, 0, 5, 5);
  host_.pump();
  EXPECT_TRUE(host_.repaints.empty());  // no image: nothing painted
}

TEST(GraphicCanvas, WindowDestroyedWhileAttachedIsNoLongerUsed) {
  Gdiplus::Bitmap bitmap(176, 144);
  GraphicCanvas canvas(nullptr, nullptr);
  canvas.setViewSize(176, 144);
  HWND window = platformCreateWindow(nullptr, nullptr);
  canvas.setBackground(window, &bitmap, nullptr);
  ASSERT_NE(canvas.windowObject(), nullptr);
  ASSERT_EQ(platformQueuedMessages(window), 1u);  // the first full repaint
  platformDestroyWindow(window);
  // The host went on without detaching: nothing touches the window's freed
  // object, and nothing can be posted.
  EXPECT_EQ(canvas.windowObject(), nullptr);
  canvas.invalidate(10, 10, 5, 5);
  canvas.repaintAll();
  EXPECT_EQ(platformQueuedMessages(window), 0u);
}

TEST_F(GdiSurface, SameViewSizeChangesNothing) {
  attach();
  // The shift serves as a marker: element 4 is the x offset, and 3 survives if the matrix was not
  // rebuilt. A real change, 176 image pixels over 88 view units, rebuilds it with scale 2 and no
  // offset.
  canvas_.graphics()->TranslateTransform(3, 0);
  canvas_.setViewSize(176, 144);
  Gdiplus::REAL m[6];
  canvas_.graphics()->GetTransformElements(m);
  EXPECT_FLOAT_EQ(m[4], 3.0f);  // not reset
  canvas_.setViewSize(88, 72);
  canvas_.graphics()->GetTransformElements(m);
  EXPECT_FLOAT_EQ(m[0], 2.0f);
  EXPECT_FLOAT_EQ(m[4], 0.0f);
}

// The image is 352 by 288 while the view stays 176 by 144, so a source covering the whole image
// has scale 2.
class ScaledSurface : public GdiSurface {
 protected:
  ScaledSurface() : GdiSurface(352, 288) {}
};

TEST_F(ScaledSurface, HostIsToldTheRectangleInImagePixels) {
  const Rect source(0, 0, 352, 288);
  attach(&source);
  canvas_.invalidate(10, 10, 5, 5);
  host_.pump();
  ASSERT_EQ(host_.repaints.size(), 1u);
  EXPECT_EQ(text(host_.repaints[0]), "20,20,10,10");
  PointF p(40, 60);
  ASSERT_TRUE(canvas_.toViewPoint(&p));
  EXPECT_EQ(p, PointF(20, 30));
}

TEST_F(ScaledSurface, SourceOffsetIsScaledWithTheView) {
  const Rect source(10, 20, 176, 144);
  attach(&source);
  // The new size rescales a source that is already attached: 176 / 88 = 2. With true the rectangle
  // goes from view to image, (0 + 10) * 2 = 20 and (0 + 20) * 2 = 40; false undoes it.
  canvas_.setViewSize(88, 72);
  // image = (view + offset) * 2: the offset is scaled as well.
  EXPECT_EQ(text(canvas_.transformRect(Rect(0, 0, 10, 10), true)), "20,40,20,20");
  EXPECT_EQ(text(canvas_.transformRect(Rect(20, 40, 20, 20), false)), "0,0,10,10");
}

TEST(GraphicCanvas, WithoutWindowPaintsAtOnceAndRepaintAllLeavesNothingDirty) {
  Gdiplus::Bitmap bitmap(176, 144);
  // Serves as the callback's recorder. Its window is not given to the canvas, so no command is
  // posted and each change is painted before the call returns.
  TestHost recorder;
  GraphicCanvas canvas(TestHost::onRepaint, &recorder);
  std::vector<std::string> log;
  TestPlane plane("display", &log);
  canvas.setViewSize(176, 144);
  canvas.attachPlane(0, &plane);
  canvas.setBackground(nullptr, &bitmap, nullptr);
  // The whole view at once, not the old region with the view left dirty.
  ASSERT_EQ(recorder.repaints.size(), 1u);
  EXPECT_EQ(text(recorder.repaints[0]), "0,0,176,144");
  EXPECT_TRUE(isEmptyRect(canvas.dirty()));
  canvas.invalidate(1, 2, 3, 4);
  ASSERT_EQ(recorder.repaints.size(), 2u);
  EXPECT_EQ(text(recorder.repaints[1]), "1,2,3,4");
  canvas.repaintAll();
  EXPECT_EQ(recorder.repaints.size(), 3u);
  EXPECT_TRUE(isEmptyRect(canvas.dirty()));
}

TEST(GraphicCanvas, ConversionsWithoutGraphicsAndWithZeroSizes) {
  GraphicCanvas canvas(nullptr, nullptr);
  const Rect emptySource(5, 6, 0, 0);
  canvas.setBackground(nullptr, nullptr, &emptySource);
  PointF p(10, 10);
  // With an empty source the point is shifted by the source offset and not scaled: 10 - 5 and 10 -
  // 6. The view size is still zero too, and the normalised conversions then answer 0.
  ASSERT_TRUE(canvas.toViewPoint(&p));  // no division by the zero source size
  EXPECT_EQ(p, PointF(5, 4));
  EXPECT_EQ(canvas.viewToNormalised(10, 10), Gdiplus::Point(0, 0));
  EXPECT_EQ(canvas.viewXToNormalised(5), 0);
  EXPECT_EQ(canvas.normalisedToViewX(0x4000), 0);

  canvas.setViewSize(176, 144);
  const Rect source(0, 0, 352, 288);
  canvas.setBackground(nullptr, nullptr, &source);
  p = PointF(100, 50);
  ASSERT_TRUE(canvas.toViewPoint(&p));
  EXPECT_EQ(p, PointF(50, 25));
  // On the normalised scale 0x8000 is the full view size, so 0x4000 is half of 176, and 0x2000 a
  // quarter of each side, 44 and 36.
  EXPECT_EQ(canvas.normalisedToViewX(0x4000), 88);
  EXPECT_EQ(canvas.normalisedToViewY(0x8000), 144);
  EXPECT_EQ(canvas.normalisedToView(0x2000, 0x2000), PointF(44, 36));
  EXPECT_EQ(canvas.viewToNormalised(88, 72), Gdiplus::Point(0x4000, 0x4000));
  // Results are rounded to the nearest integer: 32768 / 176 = 186.18 gives 186, and 32768 / 144 =
  // 227.56 gives 228.
  EXPECT_EQ(canvas.viewToNormalised(PointF(1, 1)), Gdiplus::Point(186, 228));
  EXPECT_EQ(canvas.viewXToNormalised(88), 0x4000);
  EXPECT_EQ(text(canvas.transformRect(Rect(1, 2, 3, 4), true)), "1,2,3,4");  // needs graphics
  canvas.setFrameTime(Time64(0xFFF8000000000123ull));
  EXPECT_EQ(canvas.frameTime().value, 0x123u);
}

TEST(GraphicCanvas, PopupMenuReleasesThePluginLockAndPostsTheChoice) {
  TestHost host;
  lock::Mutex pluginLock;
  GraphicCanvas canvas(nullptr, nullptr);
  canvas.setPluginLock(&pluginLock);
  canvas.setBackground(host.window(), nullptr, nullptr);
  // Empties the queue of anything setBackground() posted, so the message taken at the end is the
  // menu choice.
  host.pump();
  std::vector<std::string> log;
  TestPlane editor("editor", &log);
  canvas.attachPlane(1, &editor);
  platformSetCursorPos(30, 40);
  struct Seen {
    lock::Mutex* lock;
    bool otherThreadGotLock = false;
    int x = 0, y = 0;
  } seen{&pluginLock};
  const PlatformMenuDriver driver{&seen, [](void* context, HMENU, UINT, int x, int y) -> UINT {
                                    auto* s = static_cast<Seen*>(context);
                                    s->x = x;
                                    s->y = y;
                                    // The lock is tried from a second thread because the question
                                    // is whether others can enter while the menu is open. join()
                                    // ensures the result is written before the driver returns.
                                    std::thread other([s] {
                                      s->otherThreadGotLock = s->lock->tryLock();
                                      if (s->otherThreadGotLock) s->lock->unlock();
                                    });
                                    other.join();
                                    return 0x8101;
                                  }};
  platformSetMenuDriver(&driver);
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 0x8101, u"Clear All");
  {
    lock::ScopedLock held(&pluginLock);
    // Entered with the lock held, so the canvas has to release it around the menu and take it back
    // before returning.
    editor.trackPopupMenu(&menu);
    // Taken again afterwards.
    bool otherAfter = true;
    std::thread other([&] {
      otherAfter = pluginLock.tryLock();
      if (otherAfter) pluginLock.unlock();
    });
    other.join();
    EXPECT_FALSE(otherAfter);
  }
  // The driver is set globally and points at locals of this test, so it is withdrawn before they
  // go out of scope.
  platformSetMenuDriver(nullptr);
  EXPECT_TRUE(seen.otherThreadGotLock);
  EXPECT_EQ(seen.x, 30);
  EXPECT_EQ(seen.y, 40);
  EXPECT_EQ(menu.GetSafeHmenu(), nullptr);  // destroyed
  MSG msg{};
  ASSERT_TRUE(platformTakeMessage(host.window(), &msg));
  EXPECT_EQ(msg.message, WM_COMMAND);
  EXPECT_EQ(msg.wParam, 0x8101u);
}

class SceneSurface : public ::testing::Test {
 protected:
  void SetUp() override {
    factory_.offer(SG::kBuilder5Id, sgtest::Level::k5);
    // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs on an
    // unconnected proxy. The builder is set before the view size, so the size reaches it.
    ASSERT_TRUE(proxy_.connect(&factory_));
    canvas_.setBuilder(&proxy_);
    canvas_.setViewSize(176, 144);
    canvas_.attachPlane(0, &display_);
    canvas_.attachPlane(1, &editor_);
    host_.deliverTo([this](uint32_t m, WPARAM w, int32_t l) { canvas_.onMessage(m, w, l); });
  }
  sgtest::Recording& recording() { return factory_.recording(); }

  sgtest::RecordingFactory factory_;
  SGBuilderProxy proxy_;
  TestHost host_;
  GraphicCanvas canvas_{TestHost::onRepaint, &host_};
  std::vector<std::string> log_;
  TestPlane display_{"display", &log_};
  TestPlane editor_{"editor", &log_};
};

TEST_F(SceneSurface, InvalidationMarksTheWholeViewAndCallsTheHostAtOnce) {
  EXPECT_EQ(recording().viewWidth, 176);
  canvas_.setBackground(host_.window(), &host_.bitmap(), nullptr);
  EXPECT_EQ(canvas_.image(), nullptr);  // the builder draws
  EXPECT_EQ(canvas_.graphics(), nullptr);
  ASSERT_EQ(host_.repaints.size(), 1u);
  EXPECT_EQ(text(host_.repaints[0]), "0,0,176,144");
  EXPECT_EQ(host_.queued(), 1u);
  // setBackground() has already made the whole view dirty, so neither call changes anything, and
  // the host is neither called nor posted to again.
  canvas_.invalidate(10, 10, 5, 5);
  canvas_.repaintAll();
  EXPECT_EQ(host_.repaints.size(), 1u);  // only the first change calls and posts
  EXPECT_EQ(host_.queued(), 1u);
  EXPECT_EQ(text(canvas_.dirty()), "0,0,176,144");
  log_.clear();
  host_.pump();
  EXPECT_EQ(host_.repaints.size(), 1u);  // no callback from the rebuild
  EXPECT_EQ(log_, (std::vector<std::string>{"editor paint 0,0,176,144", "display paint 0,0,176,144"}));
  EXPECT_EQ(recording().scenes, 1);
  EXPECT_EQ(recording().sceneWidth, 176);
  EXPECT_EQ(sgtest::Recording::dump(recording().scene),
            "group\n"
            "  text \"editor\" {}\n"
            "  text \"display\" {}\n");
  EXPECT_TRUE(isEmptyRect(canvas_.dirty()));
  host_.pump();
  EXPECT_EQ(recording().scenes, 1);
  // The scene holds the only reference to what was built.
  const int live = sgtest::liveObjects();
  recording().clearScene();
  // The three objects are the group and its two text nodes. A reference kept elsewhere would leave
  // the count higher.
  EXPECT_EQ(sgtest::liveObjects(), live - 3);
}

TEST_F(SceneSurface, SameViewSizeMakesNoBuilderCall) {
  const int before = recording().count("setViewSize");
  canvas_.setViewSize(176, 144);
  EXPECT_EQ(recording().count("setViewSize"), before);
  canvas_.setViewSize(352, 288);
  EXPECT_EQ(recording().count("setViewSize"), before + 1);
  EXPECT_EQ(recording().viewWidth, 352);
}

TEST_F(SceneSurface, WithoutAWindowNothingIsPosted) {
  HWND stale = platformCreateWindow(nullptr, nullptr);
  platformDestroyWindow(stale);
  canvas_.setBackground(stale, nullptr, nullptr);
  EXPECT_EQ(canvas_.windowObject(), nullptr);
  ASSERT_EQ(host_.repaints.size(), 1u);  // the host still hears of it
  canvas_.setBackground(nullptr, nullptr, nullptr);
  EXPECT_EQ(host_.queued(), 0u);
  // A repaint command the host sends itself still rebuilds the scene.
  canvas_.onMessage(WM_COMMAND, kRepaintCommand, 0);
  EXPECT_EQ(recording().scenes, 1);
}

}  // namespace
