// The drawing surface through the host interface only: a plug-in loaded with
// dlopen, a test host window and bitmap, and a recording scene-graph factory.
#include <gtest/gtest.h>

#include "host/module.h"
#include "support/recording_builder.h"
#include "support/test_host.h"

namespace {

hosttest::Module& module() {
  static hosttest::Module m;
  return m;
}

using hosttest::TestHost;

TEST(HostSurface, GdiplusAttachPumpRepaintCycle) {
  TestHost host;
  VcaUiPluginBase* plugin = module().create(nullptr, nullptr, TestHost::onRepaint, &host);
  ASSERT_NE(plugin, nullptr);
  host.deliverTo(plugin);
  // Display plane only: the editor plane, shown from creation, would draw
  // its grid.
  plugin->setMode(1, 0x0001, 0);
  host.fill(0xFF0000FF);
  plugin->attach(host.window(), &host.bitmap(), nullptr);
  EXPECT_TRUE(host.repaints.empty());  // deferred to the posted commands
  EXPECT_GE(host.pump(), 1);
  // However many commands attach asked for, the first repaints, the rest
  // find nothing dirty.
  ASSERT_EQ(host.repaints.size(), 1u);
  EXPECT_EQ(host.repaints[0], Gdiplus::Rect(0, 0, 176, 144));
  EXPECT_EQ(host.pixel(100, 100), 0u);  // cleared: no plane drew there
  // A mode change repaints everything again.
  host.fill(0xFF0000FF);
  plugin->setMode(1, 0xFF01, 0);
  host.pump();
  ASSERT_EQ(host.repaints.size(), 2u);
  EXPECT_EQ(host.pixel(175, 143), 0u);
  EXPECT_TRUE(host.writePng(ZELMOV_BUILD_DIR "/host_surface_gdiplus.png"));
  // Nothing dirty: the command does nothing.
  plugin->onMessage(WM_COMMAND, 0xF001, 0);
  EXPECT_EQ(host.repaints.size(), 2u);
  module().destroy(plugin);
}

TEST(HostSurface, HalfSizeSourceIsReportedInImagePixels) {
  TestHost host(352, 288);
  VcaUiPluginBase* plugin = module().create(nullptr, nullptr, TestHost::onRepaint, &host);
  ASSERT_NE(plugin, nullptr);
  host.deliverTo(plugin);
  const Gdiplus::Rect source(0, 0, 352, 288);
  plugin->attach(host.window(), &host.bitmap(), &source);
  host.pump();
  ASSERT_EQ(host.repaints.size(), 1u);
  EXPECT_EQ(host.repaints[0], Gdiplus::Rect(0, 0, 352, 288));
  module().destroy(plugin);
}

TEST(HostSurface, FactoryOfferingOnlyBuilder2DrawsThroughTheBuilder) {
  const int live = sgtest::liveObjects();
  sgtest::RecordingFactory factory;
  factory.offer(SG::kBuilder2Id, sgtest::Level::k2);
  TestHost host;
  VcaUiPluginBase* plugin = module().createV2(nullptr, nullptr, TestHost::onRepaint, &host, &factory);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(factory.asked, (std::vector<uint32_t>{0x40001, 0x60001, 0x50001, 0x30001, 0x20001}));
  host.deliverTo(plugin);
  host.fill(0xFF0000FF);
  plugin->attach(host.window(), &host.bitmap(), nullptr);
  // The host hears at once with the view; the returning command builds.
  ASSERT_EQ(host.repaints.size(), 1u);
  EXPECT_EQ(host.repaints[0], Gdiplus::Rect(0, 0, 176, 144));
  EXPECT_EQ(host.pump(), 1);
  sgtest::Recording& r = factory.recording();
  EXPECT_EQ(r.scenes, 1);
  EXPECT_EQ(r.sceneWidth, 176);
  EXPECT_EQ(r.sceneHeight, 144);
  EXPECT_EQ(host.repaints.size(), 1u);
  EXPECT_EQ(host.pixel(0, 0), 0xFF0000FFu);  // the image is left alone
  EXPECT_TRUE(r.errors.empty());
  r.clearScene();
  EXPECT_TRUE(factory.returned.empty());
  module().destroy(plugin);
  EXPECT_EQ(factory.returned.size(), 1u);
  EXPECT_EQ(factory.handedBack(factory.answer(SG::kBuilder2Id)), 1);
  EXPECT_EQ(sgtest::liveObjects(), live);
}

TEST(HostSurface, FactoryOfferingNothingDrawsWithGdiplus) {
  sgtest::RecordingFactory factory;
  TestHost host;
  VcaUiPluginBase* plugin = module().createV2(nullptr, nullptr, TestHost::onRepaint, &host, &factory);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(factory.asked.size(), 6u);
  host.deliverTo(plugin);
  host.fill(0xFF0000FF);
  plugin->attach(host.window(), &host.bitmap(), nullptr);
  host.pump();
  ASSERT_EQ(host.repaints.size(), 1u);
  EXPECT_EQ(host.pixel(3, 3), 0u);
  EXPECT_EQ(factory.recording().scenes, 0);
  module().destroy(plugin);
  EXPECT_TRUE(factory.returned.empty());
}

}  // namespace
