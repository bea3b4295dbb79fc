// The converter classes on their own, one conversion at a time: what each
// kind writes into the three parts, where it stops when a step fails, and the
// converters that no walk of the built-in graph runs.
#include "vcaconfig/version_converters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/config_blob.h"
#include "support/source_configs.h"
#include "vcaconfig/tag_payloads.h"
#include "converter_fixture.h"

namespace {

using convfix::Bytes;
using convfix::Config;
using testblob::Blob;

constexpr int kPart = static_cast<int>(kVCAPartSize);

// Tag 1, older motion configuration: name length 1, the name byte, value a
// 0x32, value b 0x0258, then the cell bits of the 33 x 26 grid.
Blob tag1(uint8_t name) {
  return Blob().tag(1, Blob().u8(1).u8(name).u8(0x32).u16(0x0258).append(sourcecfg::cellBits(33, 26)));
}
const sourcecfg::Grid kPalSmall = sourcecfg::gridOf(0x7A510006);  // 33 x 26, 5-pixel cells
const sourcecfg::Grid kPalLarge = sourcecfg::gridOf(0x00070002);  // 20 x 16, 8-pixel cells

Blob part2With(const Blob& tags) { return testblob::stream(0x08000110, tags); }

TEST(Converters, RestampingOnesChangeOnlyPart1sVersion) {
  const Blob part1 = testblob::stream(0x7A510006, Blob().tag(8, {1, 2}));
  const Blob part2 = part2With(Blob().tag(17, {3}));
  Config c(part1, part2);
  motion6_to_motion8PAL converter(0x7A510006, 0x7A510008);
  EXPECT_TRUE(converter.findConversionPath(0x7A510006, 0x7A510008));
  EXPECT_FALSE(converter.findConversionPath(0x7A510006, 0x7A510009));
  ASSERT_TRUE(converter.convertConfig(&c.chameleon));
  EXPECT_EQ(c.version(1), 0x7A510008u);
  const Bytes after1 = c.bytes(1);
  const Bytes after2 = c.bytes(2);
  EXPECT_EQ(Bytes(after1.begin() + 4, after1.begin() + static_cast<long>(part1.size())),
            Bytes(part1.vec().begin() + 4, part1.vec().end()));
  EXPECT_EQ(Bytes(after2.begin(), after2.begin() + static_cast<long>(part2.size())), part2.vec());
}

// Edge 54 starts at a version no edge reaches, so only a direct call runs it.
TEST(Converters, MobRestampKeepsTheTags) {
  Config c(testblob::stream(0x000E0F01, Blob().tag(37, {1}).tag(91, {2, 3})));
  tarsel_mob1_to_mob2 converter(0x000E0F01, 0x000E0F02);
  ASSERT_TRUE(converter.convertConfig(&c.chameleon));
  EXPECT_EQ(c.version(1), 0x000E0F02u);
  EXPECT_EQ(c.ids(1), (std::vector<uint16_t>{37, 91}));
}

TEST(Converters, WithoutASplitConfigurationNothingConverts) {
  C_VCAConfigChameleon none(nullptr);
  motion4_to_motion5 m1(0x7A510004, 0x7A510005);
  tarsel630_to_tarsel760 a10(0x000A0F09, 0x000A0F0A);
  motion560PAL_to_motion610 p(0x7A510009, 0x7A510F0B);
  EXPECT_FALSE(m1.convertConfig(&none));
  EXPECT_FALSE(a10.convertConfig(&none));
  EXPECT_FALSE(p.convertConfig(nullptr));
}

// ------------------------------------------------------------ motion

// Tag 1 becomes tag 18; the marked second byte goes into tag 18 and the
// derived byte into part 3's byte 9, over whatever that byte held.
TEST(Converters, Motion4To5BuildsAndMarksTag18) {
  struct Case {
    uint8_t name;
    uint8_t marked;
    uint8_t part3Byte;
  };
  for (const Case& k : {Case{0x4A, 0x7A, 0xCA}, Case{0x7A, 0x7A, 0xFA}, Case{0x00, 0x7A, 0x82}}) {
    Bytes part3 = testblob::stream(0x04000001).vec();
    part3.resize(16, 0x55);
    Config c(testblob::stream(0x7A510004, sourcecfg::tag8(kPalSmall).append(tag1(k.name))),
             part2With(Blob().tag(17, {1})), part3);
    motion4_to_motion5 converter(0x7A510004, 0x7A510005);
    ASSERT_TRUE(converter.convertConfig(&c.chameleon)) << int(k.name);
    EXPECT_EQ(c.version(1), 0x7A510005u);
    EXPECT_EQ(c.ids(1), (std::vector<uint16_t>{8, 18}));
    const Bytes t18 = c.payload(1, 18);
    ASSERT_GE(t18.size(), 8u);
    EXPECT_EQ(t18[1], k.marked);
    EXPECT_EQ(t18[5], 0x32);  // the byte 50 behind tag 1's header
    EXPECT_EQ(t18[6], 33);    // columns and rows from tag 8
    EXPECT_EQ(t18[7], 26);
    EXPECT_EQ(c.bytes(3)[9], k.part3Byte);
    EXPECT_EQ(c.bytes(2), Bytes(kVCAPartSize, 0));
  }
}

// Each step runs on: the failing one leaves what came before (a cleared
// part 2, the new version).
TEST(Converters, MotionStepsStopAtAMissingTag) {
  {
    Config c(testblob::stream(0x7A510005, sourcecfg::tag8(kPalSmall)), part2With(Blob().tag(17, {1})));
    motion5_to_motion6 converter(0x7A510005, 0x7A510006);
    EXPECT_FALSE(converter.convertConfig(&c.chameleon));
    EXPECT_EQ(c.version(1), 0x7A510006u);
    EXPECT_EQ(c.bytes(2), Bytes(kVCAPartSize, 0));
  }
  {
    // Tag 18 built from tag 1 needs the grid size of tag 0 or 8.
    Config c(testblob::stream(0x7A510004, tag1(0x7A)));
    motion4_to_motion5 converter(0x7A510004, 0x7A510005);
    EXPECT_FALSE(converter.convertConfig(&c.chameleon));
    EXPECT_EQ(c.version(1), 0x7A510005u);
    EXPECT_TRUE(c.ids(1).empty());  // tag 1 is gone in every case
  }
  {
    // Without tag 18 the regrid fails before the version is written.
    Config c(testblob::stream(0x7A510006, sourcecfg::tag8(kPalSmall)));
    motion6_to_motion7 converter(0x7A510006, 0x7A510007);
    EXPECT_FALSE(converter.convertConfig(&c.chameleon));
    EXPECT_EQ(c.version(1), 0x7A510006u);
  }
}

TEST(Converters, Motion6To7LaysTag18OnTheLargeCellGrid) {
  Config c(testblob::stream(0x7A510006, sourcecfg::tag8(kPalSmall).append(sourcecfg::tag18(kPalSmall))),
           part2With(Blob().tag(17, {1})));
  motion6_to_motion7 converter(0x7A510006, 0x7A510007);
  ASSERT_TRUE(converter.convertConfig(&c.chameleon));
  EXPECT_EQ(c.version(1), 0x7A510007u);
  EXPECT_EQ(c.bytes(2), Bytes(kVCAPartSize, 0));
  // Layout 2, name 7A 00, values, 20 x 16 cells all set, geometry 8, 8, 8, 8.
  const Blob expected = Blob()
                            .u8(2).u8(0x7A).u8(0).u8(0x32).u16(0x0258).u8(0x32)
                            .u8(20).u8(16).append(testblob::fullMask(20, 16))
                            .u8(8).u8(8).u8(8).u8(8);
  EXPECT_EQ(c.payload(1, 18), expected.vec());
  const Blob t8 = sourcecfg::tag8(kPalSmall);
  EXPECT_EQ(c.payload(1, 8), Bytes(t8.vec().begin() + 4, t8.vec().end()));
}

// Tags 8 and 18 take the grid of the target's format with small cells;
// cells inside the old grid keep their bits (the first one is clear), the
// others are set.
TEST(Converters, Motion6To8RegridsTags8And18ForTheTargetFormat) {
  struct Case {
    VCAVersionId source;
    VCAVersionId target;
    sourcecfg::Grid grid;  // expected
    size_t tag18Length;
  };
  const Case cases[] = {
      // HD: 29 x 15 cells of 5 pixels at (7, 7).
      {0x7A510506, 0x7A510508, {29, 15, 5, 5, 7, 7, 160, 90}, 9 + 55 + 4},
      // VGA: 29 x 21.
      {0x7A510206, 0x7A510208, {29, 21, 5, 5, 7, 7, 160, 120}, 9 + 77 + 4},
      // NTSC: 33 x 21 at (5, 7): 100 bytes, which the NTSC table does not
      // accept (it wants 104); its checker then puts the default in.
      {0x7A510106, 0x7A510108, {33, 21, 5, 5, 5, 7, 176, 120}, 100},
  };
  for (const Case& k : cases) {
    const sourcecfg::Grid from = sourcecfg::gridOf(k.source);
    Config c(testblob::stream(k.source, sourcecfg::tag8(from).append(sourcecfg::tag18(from))),
             part2With(Blob().tag(17, {1})));
    C_VCAMotion8RegridConverter converter(k.source, k.target);
    ASSERT_TRUE(converter.convertConfig(&c.chameleon)) << std::hex << k.source;
    EXPECT_EQ(c.version(1), k.target);
    EXPECT_EQ(c.bytes(2), Bytes(kVCAPartSize, 0));
    ASSERT_EQ(c.ids(1), (std::vector<uint16_t>{8, 18}));
    const Bytes t8 = c.payload(1, 8);
    ASSERT_GE(t8.size(), 16u);
    EXPECT_EQ(Bytes(t8.begin() + 9, t8.begin() + 15),
              (Bytes{k.grid.columns, k.grid.rows, k.grid.cellWidth, k.grid.cellHeight, k.grid.originX, k.grid.originY}));
    EXPECT_EQ(t8[15] & 0x80, 0);  // the first cell stays clear
    const Bytes t18 = c.payload(1, 18);
    EXPECT_EQ(t18.size(), k.tag18Length);
    ASSERT_GE(t18.size(), 10u);
    EXPECT_EQ(t18[7], k.grid.columns);
    EXPECT_EQ(t18[8], k.grid.rows);
    EXPECT_EQ(t18[9] & 0x80, 0);
  }
}

// ------------------------------------------------------------ analytics 1 to 3

TEST(Converters, Tarsel1_1To2_1AppendsTheOptionTags) {
  Config c(testblob::stream(0x00010001, Blob().tag(14, {1}).tag(0, {9, 9}).tag(15, {2}).tag(3, {4, 4, 4, 4, 4, 4})),
           part2With(Blob().tag(17, {1})));
  tarsel1_1_to_tarsel2_1 converter(0x00010001, 0x00020001);
  ASSERT_TRUE(converter.convertConfig(&c.chameleon));
  EXPECT_EQ(c.version(1), 0x00020001u);
  EXPECT_EQ(c.ids(1), (std::vector<uint16_t>{0, 3, 9, 13}));
  EXPECT_EQ(c.payload(1, 9), (Bytes{0xC0, 0x00, 0x14}));
  EXPECT_EQ(c.payload(1, 13), (Bytes{0x00, 0x01, 0x00}));
  EXPECT_EQ(c.bytes(2), Bytes(kVCAPartSize, 0));
}

TEST(Converters, Tarsel1_1To2_1FailsWhenTheOptionTagsDoNotFit) {
  // A part 1 that leaves 10 bytes: tag 9 (7 bytes and an end tag) does not fit.
  const uint32_t filler = kVCAPartSize - 4 - 4 - 10;
  Config c(testblob::stream(0x00010001, Blob().tag(2, Bytes(filler, 1))));
  tarsel1_1_to_tarsel2_1 converter(0x00010001, 0x00020001);
  EXPECT_FALSE(converter.convertConfig(&c.chameleon));
  EXPECT_EQ(c.version(1), 0x00020001u);
  EXPECT_EQ(c.ids(1), std::vector<uint16_t>{2});
}

TEST(Converters, Tarsel1_xBuildTag18FromTag1) {
  const Blob tags = sourcecfg::tag0(sourcecfg::gridOf(0x7A510004)).tag(15, {1, 2, 3, 4, 5}).tag(14, {1}).append(tag1(0x4A));
  {
    Bytes part3 = testblob::stream(0x04000001).vec();
    part3.resize(16, 0x55);  // byte 9 is written whatever it holds
    Config c(testblob::stream(0x00010001, tags), part2With(Blob().tag(17, {1})), part3);
    tarsel1_1_to_tarsel1_2 converter(0x00010001, 0x00010002);
    ASSERT_TRUE(converter.convertConfig(&c.chameleon));
    EXPECT_EQ(c.version(1), 0x00010002u);
    EXPECT_EQ(c.ids(1), (std::vector<uint16_t>{0, 18}));
    EXPECT_EQ(c.payload(1, 18)[1], 0x7A);
    EXPECT_EQ(c.bytes(3)[9], 0xCA);
    EXPECT_EQ(c.bytes(2), Bytes(kVCAPartSize, 0));
  }
  {
    // 1.2 to 1.3 raises a tag 18 built from tag 1: a second name byte 0.
    Config c(testblob::stream(0x00010002, tags), part2With(Blob().tag(17, {1})));
    tarsel1_2_to_tarsel1_3 converter(0x00010002, 0x00010003);
    ASSERT_TRUE(converter.convertConfig(&c.chameleon));
    EXPECT_EQ(c.version(1), 0x00010003u);
    EXPECT_EQ(c.ids(1), (std::vector<uint16_t>{0, 18}));
    const Bytes t18 = c.payload(1, 18);
    EXPECT_EQ(Bytes(t18.begin(), t18.begin() + 8), (Bytes{2, 0x4A, 0, 0x32, 0x02, 0x58, 0x32, 33}));
    EXPECT_EQ(c.bytes(2), Bytes(kVCAPartSize, 0));
  }
  {
    // An existing tag 18 is kept (tag 1 goes) and raised.
    Config c(testblob::stream(0x00010002, Blob().append(sourcecfg::tag18(kPalSmall)).append(tag1(0x4A))));
    tarsel1_2_to_tarsel1_3 converter(0x00010002, 0x00010003);
    ASSERT_TRUE(converter.convertConfig(&c.chameleon));
    EXPECT_EQ(c.ids(1), std::vector<uint16_t>{18});
  }
  {
    Config c(testblob::stream(0x00010002, Blob().tag(15, {1, 2, 3, 4, 5})));
    tarsel1_2_to_tarsel1_3 converter(0x00010002, 0x00010003);
    EXPECT_FALSE(converter.convertConfig(&c.chameleon));
    EXPECT_EQ(c.version(1), 0x00010003u);
    EXPECT_TRUE(c.ids(1).empty());
  }
}

// ------------------------------------------------------------ rule scripts

using Points = std::vector<std::pair<int32_t, int32_t>>;

// Tag 2: u16 event id, u16 debounce, byte flags, byte b, byte n, byte 0,
// n x {i32 x, i32 y}.
Blob field(uint16_t id, const Points& points) {
  Blob p;
  p.u16(id).u16(0).u8(0).u8(0).u8(static_cast<uint32_t>(points.size())).u8(0);
  for (const auto& [x, y] : points) p.u32(static_cast<uint32_t>(x)).u32(static_cast<uint32_t>(y));
  return Blob().tag(2, p);
}
// Five fields of sixteen far points: more than 2000 bytes of script.
Blob tooManyRules() {
  Points far;
  for (int i = 0; i < 16; ++i) far.push_back({-1000000 - i, -1000000});
  Blob tags;
  for (uint16_t id = 0; id < 5; ++id) tags.append(field(id, far));
  return tags;
}

// The rules become part 2's script; the rule tags leave part 1 and the
// option tags 9, 13 and 24 follow the kept ones.
TEST(Converters, Tarsel1_3To4WritesTheRulesAsAScript) {
  const sourcecfg::Grid g = sourcecfg::gridOf(0x7A510004);
  const Blob tags = sourcecfg::tag0(g)
                        .append(sourcecfg::tag18(g))
                        .tag(15, {1, 2, 3, 4, 5})
                        .tag(14, Bytes(36, 1))
                        .append(sourcecfg::triangleField())
                        .tag(12, {0, 20})  // an event id no rule has
                        .tag(44, Bytes(12, 3));
  Config c(testblob::stream(0x00010003, tags), part2With(Blob().tag(17, {1}).tag(23, {2, 0})));
  tarsel1_3_to_tarsel4 converter(0x00010003, 0x00070001);
  ASSERT_TRUE(converter.convertConfig(&c.chameleon));
  EXPECT_EQ(c.version(1), 0x00070001u);
  EXPECT_EQ(c.ids(1), (std::vector<uint16_t>{0, 18, 9, 13, 24}));
  EXPECT_EQ(c.payload(1, 9), (Bytes{0xC0, 0x00, 0x14, 0x00}));
  EXPECT_EQ(c.payload(1, 24), (Bytes{0x0C, 0x11}));
  EXPECT_EQ(c.version(2), 0x08000001u);
  EXPECT_EQ(c.ids(2), (std::vector<uint16_t>{0, 17}));
  EXPECT_EQ(convfix::scriptText(c.split.part2()), convfix::kTriangleScript);
}

// A script that cannot be written fails the step before anything is
// removed: the rules stay where they were.
TEST(Converters, RuleScriptThatDoesNotFitLeavesTheRules) {
  const Blob part2 = part2With(Blob().tag(17, {1}));
  for (const VCAVersionId source : {0x00010003u, 0x00020001u}) {
    const Blob part1 = testblob::stream(source, tooManyRules().tag(9, {0xC0, 0, 0x14}));
    Config c(part1, part2);
    const Bytes before1 = c.bytes(1);
    const Bytes before2 = c.bytes(2);
    bool converted = true;
    if (source == 0x00010003) {
      tarsel1_3_to_tarsel4 converter(source, 0x00070001);
      converted = converter.convertConfig(&c.chameleon);
    } else {
      tarsel2_to_tarsel3 converter(source, 0x00030001);
      converted = converter.convertConfig(&c.chameleon);
    }
    EXPECT_FALSE(converted) << std::hex << source;
    EXPECT_EQ(c.bytes(1), before1);
    EXPECT_EQ(c.bytes(2), before2);
  }
}

TEST(Converters, Tarsel2To3WritesTheScriptAndBuildsTag18) {
  const sourcecfg::Grid g = sourcecfg::gridOf(0x7A510004);
  const Blob tags =
      sourcecfg::tag0(g).append(tag1(0x4A)).tag(9, {0xC0, 0x00, 0x1E}).tag(13, {0, 1, 0}).append(sourcecfg::triangleField());
  Bytes part3 = testblob::stream(0x04000001).vec();
  part3.resize(16, 0x55);
  Config c(testblob::stream(0x00020001, tags), {}, part3);
  tarsel2_to_tarsel3 converter(0x00020001, 0x00030001);
  ASSERT_TRUE(converter.convertConfig(&c.chameleon));
  EXPECT_EQ(c.version(1), 0x00030001u);
  // Tag 9 keeps its three bytes and takes the fourth from the template.
  EXPECT_EQ(c.ids(1), (std::vector<uint16_t>{0, 13, 18, 9}));
  EXPECT_EQ(c.payload(1, 9), (Bytes{0xC0, 0x00, 0x1E, 0x00}));
  EXPECT_EQ(c.payload(1, 18)[1], 0x7A);
  EXPECT_EQ(c.bytes(3)[9], 0xCA);
  EXPECT_EQ(convfix::scriptText(c.split.part2()), convfix::kTriangleScript);
}

// ------------------------------------------------------------ analytics 3 to 4.2

// A part 2 of version 0 stays as it is; one with a version takes copies of
// part 1's tags 0 and 23 in place of its own.
TEST(Converters, SharedTagsGoToAPart2WithAVersion) {
  const Blob part1 = testblob::stream(0x00030001, Blob().tag(0, {1, 1}).tag(23, {2, 7}).tag(0, {1, 2}).tag(9, {5}));
  {
    Config c(part1);
    tarsel3_to_tarsel35 converter(0x00030001, 0x00060001);
    ASSERT_TRUE(converter.convertConfig(&c.chameleon));
    EXPECT_EQ(c.version(1), 0x00060001u);
    EXPECT_EQ(c.bytes(2), Bytes(kVCAPartSize, 0));
  }
  {
    Config c(part1, part2With(Blob().tag(0, {9}).tag(17, {3}).tag(23, {2, 9})));
    tarsel3_to_tarsel35 converter(0x00030001, 0x00060001);
    ASSERT_TRUE(converter.convertConfig(&c.chameleon));
    EXPECT_EQ(c.version(2), 0x08000001u);
    ASSERT_EQ(c.ids(2), (std::vector<uint16_t>{17, 0, 23, 0}));
    EXPECT_EQ(c.tags(2)[1].payload, (Bytes{1, 1}));
    EXPECT_EQ(c.tags(2)[3].payload, (Bytes{1, 2}));
  }
}

TEST(Converters, Tarsel35To4RaisesTag18AndSetsTag24) {
  Config c(testblob::stream(0x00060001, Blob().tag(0, {1}).tag(18, {1, 0x41, 5, 6}).tag(24, {0x0A})),
           part2With(Blob().tag(17, {3})));
  tarsel35_to_tarsel4 converter(0x00060001, 0x00070001);
  ASSERT_TRUE(converter.convertConfig(&c.chameleon));
  EXPECT_EQ(c.version(1), 0x00070001u);
  EXPECT_EQ(c.payload(1, 18), (Bytes{2, 0x41, 0, 5, 6}));
  EXPECT_EQ(c.payload(1, 24), (Bytes{0x0A, 0x11}));
  EXPECT_EQ(c.version(2), 0x08000102u);
  EXPECT_EQ(c.ids(2), (std::vector<uint16_t>{17, 0}));
  // Without tag 18 the step ends after the version.
  Config bare(testblob::stream(0x00060001, Blob().tag(24, {0x0A})), part2With(Blob().tag(17, {3})));
  EXPECT_FALSE(converter.convertConfig(&bare.chameleon));
  EXPECT_EQ(bare.version(1), 0x00070001u);
  EXPECT_EQ(bare.payload(1, 24), Bytes{0x0A});
  EXPECT_EQ(bare.version(2), 0x08000110u);
}

TEST(Converters, To4_2RegridsTag18) {
  const Blob tags = sourcecfg::tag0(kPalLarge).append(sourcecfg::tag18(kPalSmall)).tag(23, {2, 1});
  for (const auto& [source, target] : {std::pair{0x00070001u, 0x00070002u}, std::pair{0x00080001u, 0x00080002u}}) {
    Config c(testblob::stream(source, tags), part2With(Blob().tag(17, {3})));
    C_VCARegridTag18Converter converter(source, target);
    ASSERT_TRUE(converter.convertConfig(&c.chameleon));
    EXPECT_EQ(c.version(1), target);
    const Bytes t18 = c.payload(1, 18);
    ASSERT_GE(t18.size(), 9u);
    EXPECT_EQ(t18[7], 20);
    EXPECT_EQ(t18[8], 16);
    EXPECT_EQ(c.version(2), 0x08000101u);
    EXPECT_EQ(c.ids(2), (std::vector<uint16_t>{17, 0, 23}));
  }
  Config bare(testblob::stream(0x00070001, Blob().tag(15, {1, 2, 3, 4, 5})));
  tarsel4_to_tarsel4_2 converter(0x00070001, 0x00070002);
  EXPECT_FALSE(converter.convertConfig(&bare.chameleon));
  EXPECT_EQ(bare.version(1), 0x00070002u);
}

// ------------------------------------------------------------ analytics 4.5 to 5.5

TEST(Converters, To5_5MovesTag0ToTag36InBothParts) {
  const Blob t0 = sourcecfg::tag0(kPalLarge);
  Config c(testblob::stream(0x00070003, Blob().append(t0).append(sourcecfg::tag9(4)).tag(24, {0x0C, 0x12})),
           part2With(Blob().tag(17, {3}).append(t0)));
  tarsel45_to_tarsel55_Pal converter(0x00070003, 0x000A0001);
  ASSERT_TRUE(converter.convertConfig(&c.chameleon));
  EXPECT_EQ(c.version(1), 0x000A0001u);
  EXPECT_EQ(c.ids(1), (std::vector<uint16_t>{24, 36, 9}));
  EXPECT_EQ(c.ids(2), (std::vector<uint16_t>{17, 36}));
  EXPECT_EQ(c.payload(1, 36), c.payload(2, 36));
  // Tag 36: the four values, then the mask flag.
  const Bytes t36 = c.payload(1, 36);
  ASSERT_GE(t36.size(), 9u);
  EXPECT_EQ(Bytes(t36.begin(), t36.begin() + 8), Bytes(t0.vec().begin() + 4, t0.vec().begin() + 12));
  EXPECT_EQ(t36[8] & 0x80, 0x80);
  // Tag 9 takes the optional two bytes generation 5.5 needs from its default.
  EXPECT_EQ(c.payload(1, 9), (Bytes{0xC0, 0x00, 0x1E, 0x00, 0xF0, 0x80}));
  // One that has them keeps its own.
  Config six(testblob::stream(0x00070003, Blob().append(t0).tag(9, {0xC0, 0x00, 0x1E, 0x00, 0x11, 0x22})));
  ASSERT_TRUE(converter.convertConfig(&six.chameleon));
  EXPECT_EQ(six.payload(1, 9), (Bytes{0xC0, 0x00, 0x1E, 0x00, 0x11, 0x22}));
}

// Every checker gives part 2 a version; one without camera parameters has
// nothing to move, and the step still succeeds.
TEST(Converters, To5_5WithAPart2WithoutTag0) {
  Config c(testblob::stream(0x00070303, sourcecfg::requiredTags(0x00070303)), testblob::stream(0x08000110));
  tarsel45_to_tarsel55_Hd converter(0x00070303, 0x000A0301);
  ASSERT_TRUE(converter.convertConfig(&c.chameleon));
  EXPECT_EQ(c.version(1), 0x000A0301u);
  EXPECT_TRUE(c.ids(2).empty());
  EXPECT_EQ(c.version(2), 0x08000110u);
}

TEST(Converters, To5_5StopsAtTheFirstMissingTag) {
  // Tag 0 but no tag 9: false, after tag 0 became tag 36.
  Config c(testblob::stream(0x00070003, sourcecfg::tag0(kPalLarge)), part2With(Blob().append(sourcecfg::tag0(kPalLarge))));
  tarsel45_to_tarsel55_Pal converter(0x00070003, 0x000A0001);
  EXPECT_FALSE(converter.convertConfig(&c.chameleon));
  EXPECT_EQ(c.ids(1), std::vector<uint16_t>{36});
  EXPECT_EQ(c.ids(2), std::vector<uint16_t>{0});
  // No tag 0 in part 1.
  Config none(testblob::stream(0x00070003, sourcecfg::tag9(4)));
  EXPECT_FALSE(converter.convertConfig(&none.chameleon));
  EXPECT_EQ(none.version(1), 0x000A0001u);
  EXPECT_EQ(none.ids(1), std::vector<uint16_t>{9});
}

// ------------------------------------------------------------ resolution-independent

// P: the image size of the source's format scales the coordinates and goes
// into the resolution line of part 2's script.
TEST(Converters, ToResolutionIndependentUsesTheSourcesImageSize) {
  struct Case {
    VCAVersionId source;
    VCAVersionId target;
    const char* line;
  };
  const Case cases[] = {
      {0x7A510309, 0x7A510F0B, "Resolution := {Min(0,0) Max(320,180)};\n"},
      {0x7A510208, 0x7A510F0B, "Resolution := {Min(0,0) Max(160,120)};\n"},
      {0x7A510508, 0x7A510F0B, "Resolution := {Min(0,0) Max(160,90)};\n"},
      {0x7A510009, 0x7A510F0B, "Resolution := {Min(0,0) Max(176,144)};\n"},
      {0x7A510109, 0x7A510F0B, "Resolution := {Min(0,0) Max(176,120)};\n"},
      {0x000A0302, 0x000A0F04, "Resolution := {Min(0,0) Max(320,180)};\n"},
      {0x000A0302, 0x000A0F08, "Resolution := {Min(0,0) Max(320,180)};\n"},
      {0x00080305, 0x00080F07, "Resolution := {Min(0,0) Max(320,180)};\n"},
  };
  for (const Case& k : cases) {
    Config c(testblob::stream(k.source, Blob().tag(15, {1, 2, 3, 4, 5})),
             part2With(sourcecfg::plainScriptTag("external Event #1 := true;\n")));
    C_VCAToResolutionIndependentConverter converter(k.source, k.target);
    ASSERT_TRUE(converter.convertConfig(&c.chameleon)) << std::hex << k.source;
    EXPECT_EQ(c.version(1), k.target);
    EXPECT_EQ(c.ids(1), std::vector<uint16_t>{15});
    EXPECT_EQ(convfix::scriptText(c.split.part2()), std::string(k.line) + "external Event #1 := true;\n");
  }
}

// A motion grid that does not read fails the step and changes nothing.
TEST(Converters, ToResolutionIndependentFailsWithoutChanges) {
  Config c(testblob::stream(0x7A510009, Blob().tag(8, {0, 1, 2})), part2With(sourcecfg::plainScriptTag("x\n")));
  const Bytes before1 = c.bytes(1);
  const Bytes before2 = c.bytes(2);
  motion560PAL_to_motion610 converter(0x7A510009, 0x7A510F0B);
  EXPECT_FALSE(converter.convertConfig(&c.chameleon));
  EXPECT_EQ(c.bytes(1), before1);
  EXPECT_EQ(c.bytes(2), before2);
}

// Q: the older region tags become composite regions over the same region
// list. The graph takes the shortcut for these pairs, so only a direct call
// runs them.
TEST(Converters, RegionLayoutConvertersTurnTags68And73Into77And78) {
  // Region list: count 1; flags 1, 0 and point count 0 (3 points); flag 0,
  // spare 0; three points.
  const Blob regions = Blob().u8(1).u8(0x80).u8(0x00).u16(10).u16(1).u16(10).u16(2).u16(10).u16(3);
  // Region header: name length 1, 'z', value a 5, value b 9, value c 1.
  const Blob header = Blob().u8(1).u8('z').u8(5).u16(9).u8(1);
  const Blob tags = Blob().tag(68, regions).tag(14, Bytes(36, 4)).tag(73, Blob().append(header).append(regions));
  struct Case {
    VCAVersionId source;
    VCAVersionId target;
  };
  for (const Case& k : {Case{0x7A510F0A, 0x7A510F0B}, Case{0x000A0F03, 0x000A0F08}, Case{0x00080F06, 0x00080F07}}) {
    Config c(testblob::stream(k.source, tags), part2With(Blob().tag(17, {1})));
    const Bytes part2 = c.bytes(2);
    C_VCARegionLayoutConverter converter(k.source, k.target);
    ASSERT_TRUE(converter.convertConfig(&c.chameleon)) << std::hex << k.source;
    EXPECT_EQ(c.version(1), k.target);
    ASSERT_EQ(c.ids(1), (std::vector<uint16_t>{77, 14, 78}));
    // Composite region: uses-region-list set, no pair, then the list.
    EXPECT_EQ(c.payload(1, 77), Blob().u8(0x80).append(regions).vec());
    EXPECT_EQ(c.payload(1, 78), Blob().append(header).u8(0x80).append(regions).vec());
    EXPECT_EQ(c.bytes(2), part2);
  }
  Config bad(testblob::stream(0x7A510F0A, Blob().tag(68, {3})));
  const Bytes before = bad.bytes(1);
  motion600_to_motion610 converter(0x7A510F0A, 0x7A510F0B);
  EXPECT_FALSE(converter.convertConfig(&bad.chameleon));
  EXPECT_EQ(bad.bytes(1), before);
}

}  // namespace

// ------------------------------------------------------------ old aggregation

namespace {

constexpr char kMarkerLine[] = "@UseOldAggregationTime\n";

// Part 3: its version, then records of u16 id (low 14 bits), u16 length
// (low 12 bits) and the payload.
Bytes part3With(const Blob& records) { return Blob().u32(0x04000001).append(records).vec(); }
Blob record(uint16_t id, uint16_t length, const Bytes& payload) { return Blob().u16(id).u16(length).bytes(payload); }
const Blob kAsks = record(52, 1, {1});

// Tag 17 stored gzip: kind, value, encoding 1, u16 n, the member of the n
// bytes (text and zero).
Blob gzipScriptTag(const std::string& text, uint8_t kind = 1, uint16_t value = 7) {
  VCAScript record;
  EXPECT_TRUE(script_tag::makeGzip(&record, kind, value, text.c_str(), static_cast<uint32_t>(text.size() + 1)));
  return Blob().tag(17, Blob().u8(record.kind).u16(record.value).u8(record.encoding)
                            .bytes(Bytes(record.bytes, record.bytes + record.length)));
}

struct OldAggregation {
  Config c;
  bool converted = false;
  OldAggregation(const Blob& part2Tags, const Bytes& part3) : c(testblob::stream(0x000A0F09, Blob().tag(15, {1, 2, 3, 4, 5})), part2With(part2Tags), part3) {
    tarsel630_to_tarsel760 converter(0x000A0F09, 0x000A0F0A);
    converted = converter.convertConfig(&c.chameleon);
  }
};

}  // namespace

// A set record 52 or 92 in part 3 asks for the old aggregation time: part 2
// is rewritten with its tags in their order and the script last, marked.
TEST(OldAggregation, TheScriptMovesLastAndGetsTheMarker) {
  const Blob tags = Blob().tag(43, {1, 0}).append(sourcecfg::plainScriptTag("a := 1;\n")).tag(84, {9});
  for (const Blob& asks : {kAsks, record(92, 2, {0, 1}), record(0xC000 | 52, 0xF001, {1}),
                           record(11, 3, {0, 0, 0}).append(record(92, 2, {1, 0}))}) {
    OldAggregation a(tags, part3With(asks));
    ASSERT_TRUE(a.converted);
    EXPECT_EQ(a.c.version(1), 0x000A0F0Au);
    EXPECT_EQ(a.c.version(2), 0x08000110u);
    EXPECT_EQ(a.c.ids(2), (std::vector<uint16_t>{43, 84, 17}));
    VCAScript header;
    EXPECT_EQ(convfix::scriptText(a.c.split.part2(), &header), std::string("a := 1;\n") + kMarkerLine);
    EXPECT_EQ(header.encoding, 0);
    EXPECT_EQ(header.length, 8 + 23 + 1u);
  }
}

// Without such a record only part 1's version changes.
TEST(OldAggregation, OtherwiseOnlyTheVersionChanges) {
  const Blob tags = Blob().append(sourcecfg::plainScriptTag("a := 1;\n")).tag(84, {9});
  for (const Bytes& part3 : {part3With(record(92, 2, {0, 0})), part3With(record(52, 1, {0})),
                             part3With(record(52, 2, {1, 1})), Bytes{},
                             // A record that does not fit ends the scan.
                             part3With(record(7, 0x0FFF, {1}).append(kAsks))}) {
    Config before(testblob::stream(0x000A0F09), part2With(tags), part3);
    OldAggregation a(tags, part3);
    ASSERT_TRUE(a.converted);
    EXPECT_EQ(a.c.version(1), 0x000A0F0Au);
    EXPECT_EQ(a.c.bytes(2), before.bytes(2));
  }
}

TEST(OldAggregation, APart2WithoutScriptGetsTheDefault) {
  OldAggregation a(Blob().tag(84, {9}), part3With(kAsks));
  ASSERT_TRUE(a.converted);
  EXPECT_EQ(a.c.ids(2), (std::vector<uint16_t>{84, 17}));
  VCAScript header;
  EXPECT_EQ(convfix::scriptText(a.c.split.part2(), &header),
            "//@Task T:1 V:0 I:1 \"Detect any object\" {\n"
            "//[1.b=1;]\n"
            "external ObjectState #1 : = true;\n"
            "external Event #1 : = Appeared;\n"
            "//@}\n"
            "@UseOldAggregationTime\n");
  EXPECT_EQ(header.kind, 1);
  EXPECT_EQ(header.value, 32);
  EXPECT_EQ(header.encoding, 0);
  // Part 2 of version 0 (nothing in it) gets the same.
  Config zero(testblob::stream(0x000A0F09), {}, part3With(kAsks));
  tarsel630_to_tarsel760 converter(0x000A0F09, 0x000A0F0A);
  ASSERT_TRUE(converter.convertConfig(&zero.chameleon));
  EXPECT_EQ(zero.version(2), 0x08000110u);
  EXPECT_EQ(zero.ids(2), std::vector<uint16_t>{17});
}

// The marker goes in once, whole or not at all.
TEST(OldAggregation, TheMarkerGoesInOnceAndWhole) {
  const std::string marked = "@UseOldAggregationTime\nb := 2;\n";
  OldAggregation once(sourcecfg::plainScriptTag(marked), part3With(kAsks));
  ASSERT_TRUE(once.converted);
  EXPECT_EQ(convfix::scriptText(once.c.split.part2()), marked);
  // A script holds 1999 characters: 1976 leave room for the line's 23.
  for (const size_t length : {size_t{1976}, size_t{1977}, size_t{1978}, size_t{1998}}) {
    const std::string text(length, 'x');
    OldAggregation a(sourcecfg::plainScriptTag(text), part3With(kAsks));
    ASSERT_TRUE(a.converted) << length;
    EXPECT_EQ(convfix::scriptText(a.c.split.part2()), length <= 1976 ? text + kMarkerLine : text) << length;
  }
}

// A gzip script is decompressed, marked and stored gzip again with its kind
// and value; one that does not decompress, or of another encoding, is kept.
TEST(OldAggregation, GzipScriptsAndOtherEncodings) {
  OldAggregation gz(gzipScriptTag("c := 3;\n", 1, 7), part3With(kAsks));
  ASSERT_TRUE(gz.converted);
  VCAScript header;
  EXPECT_EQ(convfix::scriptText(gz.c.split.part2(), &header), std::string("c := 3;\n") + kMarkerLine);
  EXPECT_EQ(header.encoding, 1);
  EXPECT_EQ(header.kind, 1);
  EXPECT_EQ(header.value, 7);

  Blob broken = Blob().tag(17, {1, 0, 7, 1, 0, 9, 0x1F, 0x8B, 0x08, 0x00});
  Blob other = Blob().tag(17, {1, 0, 7, 2, 'd', 0});
  for (const Blob& kept : {broken, other}) {
    OldAggregation a(Blob().append(kept).tag(84, {9}), part3With(kAsks));
    ASSERT_TRUE(a.converted);
    EXPECT_EQ(a.c.ids(2), (std::vector<uint16_t>{84, 17}));
    EXPECT_EQ(a.c.payload(2, 17), Bytes(kept.vec().begin() + 4, kept.vec().end()));
  }
}

// When the rewritten part 2 does not fit, it stays as it was: false.
TEST(OldAggregation, ARewriteThatDoesNotFitLeavesPart2) {
  // A tag that leaves 100 bytes: too few for the default script.
  const Blob full = Blob().tag(84, Bytes(kVCAPartSize - 4 - 4 - 4 - 100, 5));
  OldAggregation a(full, part3With(kAsks));
  EXPECT_FALSE(a.converted);
  EXPECT_EQ(a.c.version(1), 0x000A0F0Au);
  const Bytes expected = Config(testblob::stream(0x000A0F09), part2With(full)).bytes(2);
  EXPECT_EQ(a.c.bytes(2), expected);
}
