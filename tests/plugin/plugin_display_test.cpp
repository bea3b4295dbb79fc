// The plug-in object's display plane: in surface slot 0 as attach and the mode
// flags say, fed by processVcaData (also with the own decision, whose active
// cells it shows), ticked by the host's timer command on the GDI+ path only,
// and drawing through the proxy when the host offers a builder.
#include <gtest/gtest.h>

#include <memory>

#include "plugin/plugin.h"
#include "support/plugin_access.h"
#include "support/recording_builder.h"
#include "support/stream_builder.h"

namespace {

using namespace streamtest;
using ZelmovPlus::Plugin;
using ZelmovPlus::PluginTestAccess;

// Does nothing when asked to repaint. It has to be passed all the same, because a plug-in
// constructed with a null repaint callback becomes a search plug-in.
void noRepaint(void*, const Gdiplus::Rect*) {}

// Grid, cell size and image size come from the plug-in's own configuration, so the frame fits it
// and the own decision can judge it. The blob covers columns and rows 3 to 5, nine cells, which is
// why cell [4][4] reads 1 and [0][0] reads 0.
Bytes frameWithBlob(const Plugin& plugin, uint8_t objectFlags) {
  const auto& config = PluginTestAccess::blockConfig(plugin);
  MotionMapSpec map;
  map.columns = static_cast<uint32_t>(config.columns);
  map.rows = static_cast<uint32_t>(config.rows);
  map.cellWidth = static_cast<uint32_t>(config.cellWidth);
  map.cellHeight = static_cast<uint32_t>(config.cellHeight);
  map.cells = rectangleCells(map.columns, map.rows, 3, 3, 3, 3);
  ShapeSpec shape;
  shape.minX = 30;
  shape.minY = 30;
  shape.dx1 = 20;
  shape.dy1 = 20;
  ObjectSpec object;
  object.id = 9;
  object.flags = objectFlags;
  object.properties = {shapeProperty(shape)};
  return PayloadBuilder()
      .frameHeader(1, static_cast<uint16_t>(config.imageWidth), static_cast<uint16_t>(config.imageHeight))
      .motionMap(map)
      .object(object)
      .bytes();
}

void send(Plugin& plugin, const Bytes& payload, uint16_t sequence, uint64_t time) {
  const RtpHeader header = rtpHeader(sequence);
  plugin.processVcaData(Time64(time), payload.data(), static_cast<int>(payload.size()), header.data());
}

TEST(PluginDisplay, SitsInSlotZeroAsAttachAndTheFlagsSay) {
  Plugin plugin(nullptr, nullptr, noRepaint, nullptr, nullptr);
  EXPECT_EQ(PluginTestAccess::surface(plugin).plane(0), &PluginTestAccess::displayPlane(plugin));
  plugin.setMode(1, 0x1000, 0);
  EXPECT_EQ(PluginTestAccess::surface(plugin).plane(0), nullptr);
  // The flags are still 0x1000 here, yet attach puts the plane back into the slot: the last of the
  // two calls decides.
  plugin.attach(nullptr, nullptr, nullptr);
  EXPECT_EQ(PluginTestAccess::surface(plugin).plane(0), &PluginTestAccess::displayPlane(plugin));
  plugin.setMode(1, 0x0001, 0);
  EXPECT_EQ(PluginTestAccess::surface(plugin).plane(0), &PluginTestAccess::displayPlane(plugin));
}

TEST(PluginDisplay, ShowsTheStreamMapAndTheOwnDecisionsActiveCells) {
  // 0xFF01 takes the stream's alarm bits, 0x0004 the own decision. The display must show the same
  // cells for both.
  for (uint32_t flags : {0xFF01u, 0x0004u}) {
    Plugin plugin(nullptr, nullptr, noRepaint, nullptr, nullptr);
    plugin.setMode(1, flags, 0);
    send(plugin, frameWithBlob(plugin, ObjectFlag::kCross), 1, 90000);
    const auto& display = PluginTestAccess::displayPlane(plugin);
    const auto& map = PluginTestAccess::decodedFrame(plugin).motionMap;
    // The plane points at the plug-in's decoded frame and its grid at that frame's cells, so both
    // are compared by address, not by content.
    EXPECT_EQ(display.frame(), &PluginTestAccess::decodedFrame(plugin));
    EXPECT_TRUE(display.mapShown()) << std::hex << flags;
    EXPECT_EQ(display.grid().cells(), &map.cells[0][0]);
    EXPECT_EQ(map.cells[4][4], 1);
    EXPECT_EQ(map.cells[0][0], 0);
    // The own decision still marks the map used.
    EXPECT_EQ(map.valid, flags == 0x0004u ? 0 : 1);
    ASSERT_EQ(display.marks().size(), 1u);
    EXPECT_EQ(display.marks().front().start, Time64(0));  // GDI+ marks keep no time
  }
}

TEST(PluginDisplay, TimerCommandTicksOnlyTheGdiPlusPath) {
  Plugin gdi(nullptr, nullptr, noRepaint, nullptr, nullptr);
  gdi.onMessage(WM_COMMAND, 0x8011, 0);
  gdi.onMessage(WM_COMMAND, 0x8011, 0);
  EXPECT_EQ(PluginTestAccess::displayPlane(gdi).tickCount(), 2u);

  // Declared outside the inner block so that the factory outlives the plug-in that was given its
  // address.
  sgtest::RecordingFactory factory;
  factory.offer(SG::kBuilder4Id, sgtest::Level::k4);
  {
    Plugin scene(nullptr, nullptr, noRepaint, nullptr, &factory);
    ASSERT_NE(PluginTestAccess::builderProxy(scene), nullptr);
    EXPECT_EQ(PluginTestAccess::displayPlane(scene).builder(), PluginTestAccess::builderProxy(scene));
    EXPECT_TRUE(PluginTestAccess::displayPlane(scene).grid().sceneGraph());
    // With a builder proxy the timer command is dropped, so the count stays at 0 where the GDI+
    // object above reached 2.
    scene.onMessage(WM_COMMAND, 0x8011, 0);
    EXPECT_EQ(PluginTestAccess::displayPlane(scene).tickCount(), 0u);

    // Marks take the packet's tick count as their start.
    const uint64_t time = (uint64_t{1} << 60) | (77 * 90000);
    // Bit 60 lies outside the tick count. The mark's start must come out as 77 * 90000 = 6930000,
    // without that bit.
    send(scene, frameWithBlob(scene, ObjectFlag::kValuePresent), 1, time);
    ASSERT_EQ(PluginTestAccess::displayPlane(scene).marks().size(), 1u);
    EXPECT_EQ(PluginTestAccess::displayPlane(scene).marks().front().start, Time64(77 * 90000));
    EXPECT_EQ(std::u16string(PluginTestAccess::displayPlane(scene).marks().front().glyph), u"I");
  }
}

}  // namespace
