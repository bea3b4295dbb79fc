// The converter classes on their own: restamping ones change only part 1's
// version; the conversions not written yet answer false and change nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "support/config_blob.h"
#include "vcaconfig/configuration.h"
#include "vcaconfig/version_converters.h"

using testblob::Blob;

TEST(Converters, RestampingOnesChangeOnlyPart1sVersion) {
  C_VCASplitConfig split;
  const Blob part1 = testblob::stream(0x7A510006, Blob().tag(8, {1, 2}));
  const Blob part2 = testblob::stream(0x08000110, Blob().tag(17, {3}));
  ASSERT_TRUE(split.part1().assign(part1.data(), part1.size()));
  ASSERT_TRUE(split.part2().assign(part2.data(), part2.size()));
  C_VCAConfigChameleon chameleon(&split);
  motion6_to_motion8PAL converter(0x7A510006, 0x7A510008);
  EXPECT_TRUE(converter.findConversionPath(0x7A510006, 0x7A510008));
  EXPECT_FALSE(converter.findConversionPath(0x7A510006, 0x7A510009));
  ASSERT_TRUE(converter.convertConfig(&chameleon));
  EXPECT_EQ(split.part1().getVersion(), 0x7A510008u);
  EXPECT_EQ(std::vector<uint8_t>(split.part1().data() + 4, split.part1().data() + part1.size()),
            std::vector<uint8_t>(part1.data() + 4, part1.data() + part1.size()));
  EXPECT_EQ(std::vector<uint8_t>(split.part2().data(), split.part2().data() + part2.size()), part2.vec());
}

// One converter of each conversion not written yet: it answers false and
// leaves the configuration as it was.
TEST(Converters, ConversionsNotYetWrittenAnswerFalseAndChangeNothing) {
  using Make = std::function<std::unique_ptr<C_VCAConfigVersionManager>()>;
  const std::vector<std::pair<const char*, Make>> converters = {
      {"A1", [] { return std::make_unique<tarsel1_1_to_tarsel2_1>(0x00010001, 0x00020001); }},
      {"A2", [] { return std::make_unique<tarsel1_1_to_tarsel1_2>(0x00010001, 0x00010002); }},
      {"A3", [] { return std::make_unique<tarsel1_2_to_tarsel1_3>(0x00010002, 0x00010003); }},
      {"A4", [] { return std::make_unique<tarsel1_3_to_tarsel4>(0x00010003, 0x00070001); }},
      {"A5", [] { return std::make_unique<tarsel2_to_tarsel3>(0x00020001, 0x00030001); }},
      {"A6", [] { return std::make_unique<tarsel3_to_tarsel35>(0x00030001, 0x00060001); }},
      {"A7", [] { return std::make_unique<tarsel35_to_tarsel4>(0x00060001, 0x00070001); }},
      {"A8", [] { return std::make_unique<flow4_to_flow4_2>(0x00080001, 0x00080002); }},
      {"A9", [] { return std::make_unique<tarsel45_to_tarsel55_Hd>(0x00070303, 0x000A0301); }},
      {"A10", [] { return std::make_unique<tarsel630_to_tarsel760>(0x000A0F09, 0x000A0F0A); }},
      {"M1", [] { return std::make_unique<motion4_to_motion5>(0x7A510004, 0x7A510005); }},
      {"M2", [] { return std::make_unique<motion5_to_motion6>(0x7A510005, 0x7A510006); }},
      {"M3", [] { return std::make_unique<motion6_to_motion7>(0x7A510006, 0x7A510007); }},
      {"M4", [] { return std::make_unique<motion6_to_motion8HD>(0x7A510506, 0x7A510508); }},
      {"P", [] { return std::make_unique<motion560PAL_to_motion610>(0x7A510009, 0x7A510F0B); }},
      {"Q", [] { return std::make_unique<motion600_to_motion610>(0x7A510F0A, 0x7A510F0B); }},
  };
  for (const auto& [kind, make] : converters) {
    const std::unique_ptr<C_VCAConfigVersionManager> converter = make();
    C_VCASplitConfig split;
    const Blob part1 = testblob::stream(converter->getSourceVersion(), Blob().tag(0, {1}).tag(18, {2}));
    ASSERT_TRUE(split.part1().assign(part1.data(), part1.size()));
    C_VCAConfigChameleon chameleon(&split);
    EXPECT_FALSE(converter->convertConfig(&chameleon)) << kind;
    EXPECT_EQ(std::vector<uint8_t>(split.part1().data(), split.part1().data() + part1.size()), part1.vec()) << kind;
  }
}
