// The plug-in object with its drawing surface: attach, message routing, the
// planes by mode flags, the builder negotiation and the repaint cycle in a
// test host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/plugin.h"
#include "support/plugin_access.h"
#include "support/recording_builder.h"
#include "support/test_host.h"

namespace {

using hosttest::TestHost;
using ZelmovPlus::Plugin;
using ZelmovPlus::PluginTestAccess;

// Logs messages and paints; invalidates on request like a real plane.
class LoggingPlane final : public GraphicPlane {
 public:
  LoggingPlane(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  void paint(const Gdiplus::Rect* clip) override {
    log_->push_back(name_ + " paint " + std::to_string(clip->X) + "," + std::to_string(clip->Y) + "," +
                    std::to_string(clip->Width) + "," + std::to_string(clip->Height));
    if (surface() != nullptr && surface()->builder() != nullptr) {
      SGBuilderProxy* b = surface()->builder();
      const SG::Point strip[4] = {{0, 0}, {4, 0}, {0, 4}, {4, 4}};
      b->addNode(b->triangleStrip(strip, strip + 4, b->fillColour(0xFF00FF00, SG::SceneRef())));
    } else if (graphics() != nullptr) {
      Gdiplus::SolidBrush green(Gdiplus::Color(0xFF00FF00));
      graphics()->FillRectangle(&green, 20, 20, 4, 4);
    }
  }
  void onMessage(uint32_t message, uint16_t word, uint32_t, Gdiplus::PointF*) override {
    char line[64];
    std::snprintf(line, sizeof line, "%s %x %x", name_.c_str(), message, word);
    log_->push_back(line);
  }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

class PluginSurface : public ::testing::Test {
 protected:
  void SetUp() override { host_.deliverTo(&plugin_); }
  void attachPlanes() {
    PluginTestAccess::setPlanes(plugin_, &display_, &editor_);
    plugin_.attach(host_.window(), &host_.bitmap(), nullptr);
    host_.pump();
  }
  TestHost host_;
  Plugin plugin_{nullptr, nullptr, TestHost::onRepaint, &host_, nullptr};
  std::vector<std::string> log_;
  LoggingPlane display_{"display", &log_};
  LoggingPlane editor_{"editor", &log_};
};

TEST_F(PluginSurface, AttachInvalidatePumpRepaintCycle) {
  EXPECT_EQ(PluginTestAccess::builderProxy(plugin_), nullptr);
  EXPECT_EQ(PluginTestAccess::surface(plugin_).viewWidth(), 176);  // from the block configuration
  EXPECT_EQ(PluginTestAccess::surface(plugin_).viewHeight(), 144);
  EXPECT_EQ(PluginTestAccess::surface(plugin_).pluginLock(), PluginTestAccess::pluginLock(plugin_));
  host_.fill(0xFF0000FF);
  attachPlanes();
  ASSERT_EQ(host_.repaints.size(), 1u);
  EXPECT_EQ(host_.repaints[0], Gdiplus::Rect(0, 0, 176, 144));
  EXPECT_EQ(host_.pixel(0, 0), 0u);
  EXPECT_EQ(host_.pixel(21, 21), 0xFF00FF00u);
  // A plane's change comes back as one command and one repaint.
  host_.fill(0xFF0000FF);
  log_.clear();
  PluginTestAccess::surface(plugin_).invalidate(18, 18, 10, 10);
  PluginTestAccess::surface(plugin_).invalidate(30, 30, 2, 2);
  EXPECT_EQ(host_.pump(), 1);
  ASSERT_EQ(host_.repaints.size(), 2u);
  EXPECT_EQ(host_.repaints[1], Gdiplus::Rect(18, 18, 14, 14));
  EXPECT_EQ(log_, (std::vector<std::string>{"display paint 18,18,14,14", "editor paint 18,18,14,14"}));
  EXPECT_EQ(host_.pixel(17, 17), 0xFF0000FFu);
  EXPECT_EQ(host_.pixel(19, 19), 0u);
  EXPECT_EQ(host_.pixel(22, 22), 0xFF00FF00u);
  EXPECT_TRUE(host_.writePng(ZELMOV_BUILD_DIR "/plugin_surface_cycle.png"));
}

TEST_F(PluginSurface, MessagesReachThePlanesByRoute) {
  attachPlanes();
  log_.clear();
  plugin_.onMessage(WM_COMMAND, 0x8011, 0);
  plugin_.onMessage(WM_MOUSEMOVE, 0x10001, 0x00050005);  // editing on in 0xFF01
  plugin_.onMessage(0x0100, 0x41, 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"editor 10000001 0", "display 10000001 0", "editor 200 1",
                                            "display 200 1", "editor 100 41", "display 100 41"}));
  plugin_.setMode(1, 0x0F01, 0);  // editing off: mouse dropped, keys still pass
  host_.pump();
  log_.clear();
  plugin_.onMessage(WM_LBUTTONDOWN, 1, 0);
  plugin_.onMessage(0x0102, 26, 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"editor 102 1a", "display 102 1a"}));
}

TEST_F(PluginSurface, ModeFlagsPlaceThePlanes) {
  attachPlanes();
  EXPECT_EQ(PluginTestAccess::surface(plugin_).plane(0), &display_);
  EXPECT_EQ(PluginTestAccess::surface(plugin_).plane(1), &editor_);
  plugin_.setMode(1, 0x0000, 0);
  EXPECT_EQ(PluginTestAccess::surface(plugin_).plane(0), nullptr);
  EXPECT_EQ(PluginTestAccess::surface(plugin_).plane(1), nullptr);
  plugin_.setMode(1, 0x0100, 0);
  EXPECT_EQ(PluginTestAccess::surface(plugin_).plane(0), nullptr);
  EXPECT_EQ(PluginTestAccess::surface(plugin_).plane(1), &editor_);
  // attach puts the display plane in whatever the flags say.
  plugin_.attach(host_.window(), &host_.bitmap(), nullptr);
  EXPECT_EQ(PluginTestAccess::surface(plugin_).plane(0), &display_);
  plugin_.setMode(3, 0x1004, 5);
  EXPECT_EQ(PluginTestAccess::surface(plugin_).plane(0), &display_);
  EXPECT_EQ(PluginTestAccess::surface(plugin_).plane(1), &editor_);
  // setMode repaints everything.
  host_.pump();
  host_.repaints.clear();
  plugin_.setMode(1, 0xFF01, 0);
  host_.pump();
  ASSERT_EQ(host_.repaints.size(), 1u);
  EXPECT_EQ(host_.repaints[0], Gdiplus::Rect(0, 0, 176, 144));
}

TEST_F(PluginSurface, PacketTimeBecomesTheFrameTime) {
  plugin_.processVcaData(Time64(0xFFF8000000001234ull), nullptr, 0, nullptr);
  EXPECT_EQ(PluginTestAccess::surface(plugin_).frameTime().value, 0x1234u);
}

TEST(PluginBuilder, FactoryOfferingOnlyBuilder2DrawsThroughTheProxy) {
  const int live = sgtest::liveObjects();
  sgtest::RecordingFactory factory;
  factory.offer(SG::kBuilder2Id, sgtest::Level::k2);
  {
    TestHost host;
    Plugin plugin(nullptr, nullptr, TestHost::onRepaint, &host, &factory);
    host.deliverTo(&plugin);
    ASSERT_NE(PluginTestAccess::builderProxy(plugin), nullptr);
    EXPECT_EQ(PluginTestAccess::builderProxy(plugin)->hostVersion(), SG::kBuilder2Id);
    EXPECT_EQ(PluginTestAccess::surface(plugin).builder(), PluginTestAccess::builderProxy(plugin));
    std::vector<std::string> log;
    LoggingPlane display("display", &log);
    LoggingPlane editor("editor", &log);
    PluginTestAccess::setPlanes(plugin, &display, &editor);
    host.fill(0xFF0000FF);
    plugin.attach(host.window(), &host.bitmap(), nullptr);
    // The host hears at once, in view units; the command rebuilds the scene.
    ASSERT_EQ(host.repaints.size(), 1u);
    EXPECT_EQ(host.repaints[0], Gdiplus::Rect(0, 0, 176, 144));
    log.clear();
    host.pump();
    EXPECT_EQ(host.repaints.size(), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"editor paint 0,0,176,144", "display paint 0,0,176,144"}));
    sgtest::Recording& r = factory.recording();
    EXPECT_EQ(r.scenes, 1);
    EXPECT_EQ(r.sceneWidth, 176);
    EXPECT_EQ(r.count("triangleStrip"), 2);  // Builder2 has it: forwarded
    EXPECT_EQ(host.pixel(0, 0), 0xFF0000FFu);  // the image is not drawn on
    // The timer command is dropped with a builder.
    log.clear();
    plugin.onMessage(WM_COMMAND, 0x8011, 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(factory.returned.size(), 0u);
    r.clearScene();
  }
  EXPECT_EQ(factory.returned.size(), 1u);
  EXPECT_EQ(factory.handedBack(factory.answer(SG::kBuilder2Id)), 1);
  EXPECT_EQ(sgtest::liveObjects(), live);
}

TEST(PluginBuilder, FactoryOfferingNothingDrawsWithGdiplus) {
  sgtest::RecordingFactory factory;
  factory.offer(SG::kBuilder2Id, sgtest::Level::k2, 0x20002);  // wrong id: refused
  TestHost host;
  {
    Plugin plugin(nullptr, nullptr, TestHost::onRepaint, &host, &factory);
    EXPECT_EQ(PluginTestAccess::builderProxy(plugin), nullptr);
    EXPECT_EQ(factory.asked.size(), 6u);
    EXPECT_EQ(factory.returned.size(), 1u);  // the refused one went back
    host.deliverTo(&plugin);
    host.fill(0xFF0000FF);
    plugin.attach(host.window(), &host.bitmap(), nullptr);
    host.pump();
    ASSERT_EQ(host.repaints.size(), 1u);
    EXPECT_EQ(host.pixel(5, 5), 0u);  // repainted with GDI+
  }
  EXPECT_EQ(factory.returned.size(), 1u);
}

}  // namespace
