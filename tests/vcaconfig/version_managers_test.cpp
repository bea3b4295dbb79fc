// The single-step base manager and the resolution-independent manager.
#include <gtest/gtest.h>

#include <cstdint>

#include "vcaconfig/configuration.h"
#include "vcaconfig/version_managers.h"

namespace {

VCAVersionId part1Version(const C_VCASplitConfig& split) { return split.part1().getVersion(); }

}  // namespace

TEST(DefaultVersionManager, AnswersForItsOnePair) {
  C_VCADefaultConfigVersionManager manager(0x7A510004, 0x7A510005);
  EXPECT_TRUE(manager.findConversionPath(0x7A510004, 0x7A510005));
  EXPECT_FALSE(manager.findConversionPath(0x7A510005, 0x7A510004));
  EXPECT_FALSE(manager.findConversionPath(0x7A510004, 0x7A510006));
  EXPECT_TRUE(manager.setTargetVersion(0x7A510005));
  EXPECT_FALSE(manager.setTargetVersion(0x7A510004));
  EXPECT_EQ(manager.countReachable(), 1u);
  EXPECT_EQ(manager.getSourceVersion(), 0x7A510004u);
  EXPECT_EQ(manager.getTargetVersion(), 0x7A510005u);
  EXPECT_FALSE(manager.setDeviceCapabilities(0xFFFFFFFF));

  uint32_t out[2] = {7, 7};
  EXPECT_EQ(manager.listReachable(out, 0), 0u);
  EXPECT_EQ(out[0], 7u);
  EXPECT_EQ(manager.listReachable(out, 2), 1u);
  EXPECT_EQ(out[0], 0x7A510005u);
  EXPECT_EQ(out[1], 7u);
}

TEST(DefaultVersionManager, ConvertRewritesOnlyPart1sVersion) {
  C_VCASplitConfig split;
  const uint8_t body[] = {0x7A, 0x51, 0x00, 0x04, 0x00, 0x0D, 0x00, 0x01, 0x33};
  ASSERT_TRUE(split.part1().assign(body, sizeof(body)));
  C_VCAConfigChameleon chameleon(&split);
  C_VCADefaultConfigVersionManager manager(0x7A510004, 0x7A510005);
  EXPECT_FALSE(manager.checkConfig(&chameleon));
  ASSERT_TRUE(manager.convertConfig(&chameleon));
  EXPECT_EQ(part1Version(split), 0x7A510005u);
  EXPECT_EQ(split.part1().data()[8], 0x33);
  EXPECT_EQ(split.part2().getVersion(), 0u);
  EXPECT_FALSE(manager.convertConfig(nullptr));
}

TEST(ResolutionIndependentManager, AcceptsTwoResolutionIndependentVersionsOfOneFamily) {
  struct Case {
    VCAVersionId from;
    VCAVersionId to;
    bool accepted;
  };
  const Case cases[] = {
      {0x7A510F0A, 0x7A510F0B, true},
      {0x7A510F0B, 0x7A510F09, true},   // the target need not be a known version
      {0x000A0F03, 0x000A0F03, true},
      {0x7A510F0A, 0x000A0F0B, false},  // other family
      {0x7A510F0A, 0x7A510009, false},  // target has a grid
      {0x7A510009, 0x7A510F0A, false},  // source has a grid
      {0x7A510E0A, 0x7A510F0A, false},
  };
  for (const Case& c : cases) {
    C_VCAResolutionIndependentManager manager;
    ASSERT_TRUE(manager.findConversionPath(0x00080F06, 0x00080F07));
    EXPECT_EQ(manager.findConversionPath(c.from, c.to), c.accepted) << std::hex << c.from << " " << c.to;
    EXPECT_EQ(manager.getSourceVersion(), c.accepted ? c.from : 0x00080F06u);
    EXPECT_EQ(manager.getTargetVersion(), c.accepted ? c.to : 0x00080F07u);
  }
}

TEST(ResolutionIndependentManager, ZeroPairClearsAndAnswersFalse) {
  C_VCAResolutionIndependentManager manager;
  EXPECT_EQ(manager.getSourceVersion(), 0u);
  EXPECT_EQ(manager.getTargetVersion(), 0u);
  ASSERT_TRUE(manager.findConversionPath(0x7A510F0A, 0x7A510F0B));
  EXPECT_FALSE(manager.findConversionPath(0, 0));
  EXPECT_EQ(manager.getSourceVersion(), 0u);
  EXPECT_EQ(manager.getTargetVersion(), 0u);
}

TEST(ResolutionIndependentManager, TargetAndConversion) {
  C_VCAResolutionIndependentManager manager;
  EXPECT_FALSE(manager.setTargetVersion(0x7A510009));
  EXPECT_EQ(manager.getTargetVersion(), 0u);
  ASSERT_TRUE(manager.setTargetVersion(0x7A510F0B));
  EXPECT_EQ(manager.getTargetVersion(), 0x7A510F0Bu);
  EXPECT_EQ(manager.countReachable(), 1u);
  uint32_t out[1] = {0};
  EXPECT_EQ(manager.listReachable(out, 1), 1u);
  EXPECT_EQ(out[0], 0x7A510F0Bu);

  C_VCASplitConfig split;
  const uint8_t body[] = {0x7A, 0x51, 0x0F, 0x0A, 0x00, 0x0D, 0x00, 0x01, 0x33};
  ASSERT_TRUE(split.part1().assign(body, sizeof(body)));
  C_VCAConfigChameleon chameleon(&split);
  ASSERT_TRUE(manager.findConversionPath(0x7A510F0A, 0x7A510F0B));
  ASSERT_TRUE(manager.convertConfig(&chameleon));
  EXPECT_EQ(part1Version(split), 0x7A510F0Bu);
  EXPECT_EQ(split.part1().data()[8], 0x33);
}
