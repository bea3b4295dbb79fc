// A plug-in object starts with algorithm 0x7A510008 and its default block
// configuration.
#include <gtest/gtest.h>

#include "plugin/plugin.h"
#include "support/plugin_access.h"

namespace {

using ZelmovPlus::PluginTestAccess;

void noRepaint(void*, const Gdiplus::Rect*) {}

TEST(PluginBlockConfig, CreatedWithDefaultsOf7A510008) {
  for (RepaintCallback repaint : {static_cast<RepaintCallback>(noRepaint), static_cast<RepaintCallback>(nullptr)}) {
    ZelmovPlus::Plugin plugin(nullptr, nullptr, repaint, nullptr, nullptr);
    EXPECT_EQ(PluginTestAccess::currentAlgorithmId(plugin), 0x7A510008u);
    const BlockConfig& config = PluginTestAccess::blockConfig(plugin);
    EXPECT_EQ(config.magic, 0x7A51);
    EXPECT_EQ(config.version, 3);
    EXPECT_EQ(config.columns, 33);
    EXPECT_EQ(config.rows, 26);
    EXPECT_EQ(config.cellWidth, 5);
    EXPECT_EQ(config.cellHeight, 5);
    EXPECT_EQ(config.originX, 5);
    EXPECT_EQ(config.originY, 6);
    EXPECT_EQ(config.imageWidth, 176);
    EXPECT_EQ(config.imageHeight, 144);
    EXPECT_EQ(config.threshold, 5);
    EXPECT_EQ(config.minObjectSize, 4);
    EXPECT_EQ(config.optionByte, 90);
    EXPECT_EQ(config.reservedByte, 0);
    // Every cell in the alarm area; the block editor bound to the record
    // labels the grid's set cells in place (3: a blob large enough).
    for (int r = 0; r < kMaxRows; ++r) {
      for (int c = 0; c < kMaxColumns; ++c) ASSERT_NE(config.mask[r][c], 0);
    }
  }
}

}  // namespace
