// Conversions end to end through the built-in graph with its real checkers
// and converters: every source and target pair that has a walk and every
// shortcut pair, from the minimal source configuration of each version;
// golden chains whose results are worked out by hand; the known losses of
// the conversions; and the pairs that must fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "library_log_fixture.h"
#include "support/config_blob.h"
#include "support/source_configs.h"
#include "vcaconfig/checker_tables.h"
#include "vcaconfig/config_checker.h"
#include "vcaconfig/conversion_graph_wrapper.h"
#include "vcaconfig/tag_rule.h"
#include "vcaconfig/vcaconfig_texts.h"
#include "converter_fixture.h"

namespace {

using convfix::Bytes;
using convfix::Config;
using testblob::Blob;

constexpr uint32_t kPart = kVCAPartSize;
constexpr VCAVersionId kPart2Version = 0x08000110;

std::string hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", v);
  return text;
}

bool isShortcutPair(VCAVersionId a, VCAVersionId b) {
  return vca_version::isResolutionIndependent(a) && vca_version::isResolutionIndependent(b) &&
         vca_version::family(a) == vca_version::family(b);
}

// Walks a part as a reader would: short-form tags from offset 4, each inside
// the part, up to an end tag that lies inside the part too.
bool walksToItsEndTag(const uint8_t* part) {
  uint32_t pos = 4;
  while (kPart - pos >= 4) {
    const uint32_t id = (uint32_t{part[pos]} << 8) | part[pos + 1];
    const uint32_t length = (uint32_t{part[pos + 2]} << 8) | part[pos + 3];
    if (id == 0 && length == 0) return true;
    if (length >= 0x8000 || length > kPart - pos - 4) return false;
    pos += 4 + length;
  }
  return false;
}

const VCATagRule* ruleOf(const vca_checker_tables::CheckedVersion& table, uint16_t tag) {
  for (uint32_t i = 0; i < table.ruleCount; ++i) {
    if (table.rules[i].tag == tag) return &table.rules[i];
  }
  return nullptr;
}

bool allowedInPart1(const vca_checker_tables::CheckedVersion& table, uint16_t tag) {
  const VCATagRule* rule = ruleOf(table, tag);
  using namespace vca_tag_rule;
  return rule != nullptr && (rule->flags & (kRequiredPart1 | kAllowedPart1 | kShared)) != 0;
}

std::unique_ptr<C_VCAConfigChecker> checkerOf(VCAVersionId version) {
  const vca_checker_tables::CheckedVersion* e = vca_checker_tables::findCheckedVersion(version);
  if (e == nullptr) return nullptr;
  return std::make_unique<C_VCAConfigChecker>(e->version, e->rules, 0, e->featureWord);
}

Bytes defaultPayload(uint32_t number) {
  const uint8_t* tag = vca_checker_tables::defaultTag(number);
  const uint32_t length = (uint32_t{tag[2]} << 8) | tag[3];
  return Bytes(tag + 4, tag + 4 + length);
}

// What a step loses by its design.
struct Losses {
  bool part2Replaced = false;     // cleared, or rebuilt around a new script
  bool part3Byte9 = false;        // the marking of tag 18 writes it
  bool untranslatedTags = false;  // tags outside the resolution-independent table
  bool ntscMaskDefault = false;   // the NTSC regrid gives a tag 18 its table refuses
  bool cameraMaskCut = false;     // generation 4.2 cuts tag 0 to 74 bytes
  [[nodiscard]] bool any() const {
    return part2Replaced || part3Byte9 || untranslatedTags || ntscMaskDefault || cameraMaskCut;
  }
  [[nodiscard]] std::string text() const {
    std::string t;
    if (part2Replaced) t += " part-2-replaced";
    if (part3Byte9) t += " part-3-byte-9";
    if (untranslatedTags) t += " untranslated-tags-dropped";
    if (ntscMaskDefault) t += " ntsc-mask-replaced-by-default";
    if (cameraMaskCut) t += " camera-mask-cut";
    return t.empty() ? " none" : t;
  }
};

struct Step {
  VCAVersionId from, to;
};
bool isOneOf(const Step& s, std::initializer_list<Step> steps) {
  for (const Step& t : steps) {
    if (t.from == s.from && t.to == s.to) return true;
  }
  return false;
}

Losses lossesOf(const std::vector<VCAVersionId>& chain) {
  Losses l;
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    const Step s{chain[i], chain[i + 1]};
    const bool toIndependent = vca_version::isResolutionIndependent(s.to) && !vca_version::isResolutionIndependent(s.from);
    // Motion 4 to 8 and analytics 1.x clear part 2; the rule scripts and
    // the motion script take its place.
    if (isOneOf(s, {{0x7A510004, 0x7A510005}, {0x7A510005, 0x7A510006}, {0x7A510006, 0x7A510007},
                    {0x7A510106, 0x7A510108}, {0x7A510206, 0x7A510208}, {0x7A510506, 0x7A510508},
                    {0x00010001, 0x00020001}, {0x00010001, 0x00010002}, {0x00010002, 0x00010003},
                    {0x00010003, 0x00070001}, {0x00020001, 0x00030001}}) ||
        (toIndependent && vca_version::family(s.from) == vca_version::kFamilyMotion)) {
      l.part2Replaced = true;
    }
    if (isOneOf(s, {{0x7A510004, 0x7A510005}, {0x00010001, 0x00010002}, {0x00020001, 0x00030001}})) {
      l.part3Byte9 = true;
    }
    if (toIndependent) l.untranslatedTags = true;
    if (s.from == 0x7A510106) l.ntscMaskDefault = true;
    if (s.from == 0x00070001) l.cameraMaskCut = true;
  }
  return l;
}

class Chains : public LibraryLogTest {
 protected:
  // The versions from `from` to the last search's target.
  std::vector<VCAVersionId> chainFrom(VCAVersionId from) {
    std::vector<VCAVersionId> chain = {from};
    for (VCAVersionId v = graph.nextVersion(from); v != 0 && chain.size() <= 80; v = graph.nextVersion(v)) {
      chain.push_back(v);
    }
    return chain;
  }
  // Converts `blob` from `from` to `to`; the configuration is left in *c.
  bool convert(Config* c, const Blob& blob, VCAVersionId from, VCAVersionId to) {
    Config::fromBlob(c, blob.vec());
    return graph.findConversionPath(from, to) && graph.convertConfig(&c->chameleon);
  }

  C_VCAConversionGraph_Wrapper graph;
};

// ------------------------------------------------------------ the sources

// Each minimal source splits, carries its version and passes its own
// checker with nothing to remove or shorten.
TEST_F(Chains, EveryMinimalSourcePassesItsOwnChecker) {
  ASSERT_EQ(sourcecfg::sourceVersions().size(), 51u);
  for (const VCAVersionId v : sourcecfg::sourceVersions()) {
    SCOPED_TRACE(hex(v));
    restartLog();
    Config c;
    Config::fromBlob(&c, sourcecfg::minimalSource(v).vec());
    EXPECT_EQ(c.split.getVersion(), v);
    EXPECT_EQ(c.split.part2().getVersion() != 0, sourcecfg::keepsPart2(v));
    const std::unique_ptr<C_VCAConfigChecker> checker = checkerOf(v);
    ASSERT_NE(checker, nullptr);
    const std::vector<uint16_t> before = c.ids(1);
    ASSERT_TRUE(checker->checkConfig(&c.chameleon));
    const std::vector<uint16_t> after = c.ids(1);
    ASSERT_GE(after.size(), before.size());
    EXPECT_EQ(std::vector<uint16_t>(after.begin(), after.begin() + static_cast<long>(before.size())), before);
    const std::string log = logText();
    EXPECT_EQ(log.find("unexpected"), std::string::npos) << log;
    EXPECT_EQ(log.find("size of tag"), std::string::npos) << log;
  }
}

// ------------------------------------------------------------ every pair

// Every pair with a walk (130) and every shortcut pair (48), from the
// minimal source: the conversion succeeds, part 1 carries the target and
// only tags the target allows, part 2 the current part-2 version, every part
// is a stream that ends inside its 2028 bytes, and the target's checker finds
// nothing left to repair. Rows whose steps lose data by design name the loss
// and show it.
TEST_F(Chains, EveryPairConvertsToACleanTargetConfiguration) {
  int walks = 0;
  int shortcuts = 0;
  int lossy = 0;
  for (uint32_t i = 0; i < graph.nodeCount(); ++i) {
    for (uint32_t j = 0; j < graph.nodeCount(); ++j) {
      const VCAVersionId from = graph.nodeVersion(i);
      const VCAVersionId to = graph.nodeVersion(j);
      if (from == to) continue;
      const bool shortcut = isShortcutPair(from, to);
      if (!shortcut && !graph.findConversionPath(from, to)) continue;
      const std::vector<VCAVersionId> chain = shortcut ? std::vector<VCAVersionId>{from, to} : chainFrom(from);
      const Losses losses = shortcut ? Losses{} : lossesOf(chain);
      SCOPED_TRACE(hex(from) + " -> " + hex(to) + ", " + std::to_string(chain.size() - 1) +
                   " steps, losses:" + losses.text());
      (shortcut ? shortcuts : walks) += 1;
      if (losses.any()) ++lossy;

      const Blob source = sourcecfg::minimalSource(from);
      Config c;
      ASSERT_TRUE(convert(&c, source, from, to));
      EXPECT_EQ(c.version(1), to);
      EXPECT_EQ(c.version(2), kPart2Version);
      for (int n = 1; n <= 3; ++n) EXPECT_TRUE(walksToItsEndTag(c.part(n).data())) << "part " << n;
      const vca_checker_tables::CheckedVersion* table = vca_checker_tables::findCheckedVersion(to);
      ASSERT_NE(table, nullptr);
      for (const uint16_t id : c.ids(1)) {
        if (id < 0xFF00) {
          EXPECT_TRUE(allowedInPart1(*table, id)) << "tag " << id;
        }
      }
      const Bytes p1 = c.bytes(1);
      const Bytes p2 = c.bytes(2);
      const Bytes p3 = c.bytes(3);
      ASSERT_TRUE(checkerOf(to)->checkConfig(&c.chameleon));
      EXPECT_EQ(c.bytes(1), p1);
      EXPECT_EQ(c.bytes(2), p2);
      EXPECT_EQ(c.bytes(3), p3);

      // A part 2 of the source's own keeps its script along the chain; the
      // step to resolution independence puts the resolution line in front.
      if (sourcecfg::keepsPart2(from) && !losses.part2Replaced) {
        const std::string script = convfix::scriptText(c.split.part2());
        const std::string own = sourcecfg::part2Script();
        ASSERT_GE(script.size(), own.size());
        EXPECT_EQ(script.substr(script.size() - own.size()), own);
        EXPECT_EQ(script.rfind("Resolution := ", 0) == 0, losses.untranslatedTags);
      }
      // The losses, where the minimal source shows them.
      if (losses.part3Byte9) {
        EXPECT_EQ(c.bytes(3)[9], 0xFA);
      }
      if (losses.ntscMaskDefault) {
        EXPECT_EQ(c.payload(1, 18), defaultPayload(5));
      }
      if (losses.untranslatedTags && vca_version::family(from) == 0x0008) {
        EXPECT_TRUE(c.payload(1, 27).empty()) << "tag 27 has no resolution-independent form";
      }
      if (losses.cameraMaskCut) {
        if (vca_version::family(to) == 0x0007) {
          // Tag 0 cut to the table's 74 bytes, its mask header still 33 x 26.
          const Bytes t0 = c.payload(1, 0);
          ASSERT_EQ(t0.size(), 74u);
          EXPECT_EQ(t0[28], 33);
          EXPECT_EQ(t0[29], 26);
        } else if (!vca_version::isResolutionIndependent(to)) {
          // Tag 36 made from the cut tag 0 has no sensitivity mask.
          const Bytes t36 = c.payload(1, 36);
          ASSERT_GT(t36.size(), 8u);
          EXPECT_EQ(t36[8] & 0x80, 0);
        }
      }
    }
  }
  EXPECT_EQ(walks, 130);
  EXPECT_EQ(shortcuts, 48);
  EXPECT_GT(lossy, 0);
}

// The analytics sources whose chain moves tag 0 into tag 36 also go without
// a part 2 of their own: a part 2 with nothing to move is no failure.
TEST_F(Chains, SinglePartAnalyticsReachGeneration5) {
  const struct {
    VCAVersionId from, to;
  } cases[] = {{0x00070002, 0x000A0002}, {0x00070102, 0x000A0102}, {0x00070003, 0x000A0001},
               {0x00070103, 0x000A0101}, {0x00070303, 0x000A0302}, {0x00070403, 0x000A0402}};
  for (const auto& k : cases) {
    SCOPED_TRACE(hex(k.from));
    Config c;
    ASSERT_TRUE(convert(&c, sourcecfg::minimalSource(k.from, sourcecfg::Parts::One), k.from, k.to));
    EXPECT_EQ(c.version(1), k.to);
    EXPECT_FALSE(c.payload(1, 36).empty());
    EXPECT_TRUE(c.ids(2).empty());
  }
}

// ------------------------------------------------------------ golden chains

constexpr char kPalMotionScript[] =
    "Resolution := {Min(0,0) Max(176,144)};\n"
    "//@Task T:42 V:0 I:1 \"motion in field\" {\n"
    "//[1.a=;1.b=1;2.b=(g2:0,g3:100,h1:1,h2:0.44,h3:100,v:1);]\n"
    "MotionDetector #1 := { Size(0.44,100)};\n"
    "external SimpleState #1 := DetectedMotion #1;\n"
    "//@}\n";

// 0x7A510004 to 0x7A510F0B: the checker fills in tags 8 (D1) and 1 (D2);
// tag 1 becomes tag 18, marked (second byte 0x7A, so part 3's byte 9 is
// 0xFA), raised, regridded to 20 x 16 cells; the PAL image is 176 x 144.
// Tag 8's threshold 5 gives tag 72 = 100 and its value e = 4 with 5-pixel
// cells the size (4.5 x 25) / 25344 x 100 = 0.44; part 3 holds no tag 53,
// so the script has no field.
TEST_F(Chains, MotionFourToResolutionIndependent) {
  Config c;
  ASSERT_TRUE(graph.findConversionPath(0x7A510004, 0x7A510F0B));
  EXPECT_EQ(chainFrom(0x7A510004),
            (std::vector<VCAVersionId>{0x7A510004, 0x7A510005, 0x7A510006, 0x7A510007, 0x7A510009, 0x7A510F0B}));
  ASSERT_TRUE(convert(&c, sourcecfg::minimalSource(0x7A510004), 0x7A510004, 0x7A510F0B));
  EXPECT_EQ(c.version(1), 0x7A510F0Bu);
  EXPECT_EQ(c.ids(1), (std::vector<uint16_t>{15, 77, 72, 78}));
  EXPECT_EQ(c.payload(1, 72), Bytes{100});
  EXPECT_EQ(c.bytes(3)[9], 0xFA);
  VCAScript header;
  EXPECT_EQ(convfix::scriptText(c.split.part2(), &header), kPalMotionScript);
  EXPECT_EQ(header.kind, 1);
  EXPECT_EQ(header.value, 1);
  EXPECT_EQ(header.encoding, 0);
  EXPECT_EQ(c.ids(2), std::vector<uint16_t>{17});
}

// 0x7A510004 to the plug-in's default 0x7A510008: tag 1 (D2) built, marked
// and raised is exactly the default tag 18 (D3).
TEST_F(Chains, MotionFourToThePluginsDefault) {
  Config c;
  ASSERT_TRUE(convert(&c, sourcecfg::minimalSource(0x7A510004), 0x7A510004, 0x7A510008));
  EXPECT_EQ(chainFrom(0x7A510004), (std::vector<VCAVersionId>{0x7A510004, 0x7A510005, 0x7A510006, 0x7A510008}));
  EXPECT_EQ(c.version(1), 0x7A510008u);
  EXPECT_EQ(c.ids(1), (std::vector<uint16_t>{15, 8, 18}));
  EXPECT_EQ(c.payload(1, 8), defaultPayload(1));
  EXPECT_EQ(c.payload(1, 18), defaultPayload(3));
  EXPECT_EQ(c.bytes(3)[9], 0xFA);
}

// 0x00010001 to 0x000A0002 in seven steps, through 0x00010002: the field
// becomes the script of part 2 at 0x00070001 and stays to the end; tag 0
// becomes tag 36 in both parts.
TEST_F(Chains, AnalyticsOneToFivePointSix) {
  ASSERT_TRUE(graph.findConversionPath(0x00010001, 0x000A0002));
  EXPECT_EQ(chainFrom(0x00010001), (std::vector<VCAVersionId>{0x00010001, 0x00010002, 0x00010003, 0x00070001,
                                                              0x00070002, 0x00070003, 0x000A0001, 0x000A0002}));
  Config c;
  const Blob source = testblob::stream(0x00010001, sourcecfg::triangleField().tag(15, {1, 2, 3, 4, 5}));
  ASSERT_TRUE(convert(&c, source, 0x00010001, 0x000A0002));
  EXPECT_EQ(c.version(1), 0x000A0002u);
  EXPECT_EQ(convfix::scriptText(c.split.part2()), convfix::kTriangleScript);
  EXPECT_EQ(c.payload(1, 2), Bytes{}) << "the rule tags left part 1";
  EXPECT_EQ(c.payload(1, 0), Bytes{});
  EXPECT_FALSE(c.payload(1, 36).empty());
  EXPECT_EQ(c.payload(2, 36), c.payload(1, 36));
  // Tag 9 keeps its four bytes and takes the optional two of the default.
  EXPECT_EQ(c.payload(1, 9), (Bytes{0xC0, 0x00, 0x14, 0x00, 0xF0, 0x80}));
  EXPECT_EQ(c.bytes(3)[9], 0xFA);
}

// From 0x00010001 five targets have two ways; the walk takes the one
// through 0x00010002 and 0x00010003, and both ways meet at 0x00070001.
TEST_F(Chains, TheDiamondGoesThroughOnePointTwo) {
  for (const VCAVersionId to : {0x00070001u, 0x00070002u, 0x00070003u, 0x000A0001u, 0x000A0002u}) {
    SCOPED_TRACE(hex(to));
    Config c;
    const Blob source = testblob::stream(0x00010001, sourcecfg::triangleField().tag(15, {1, 2, 3, 4, 5}));
    ASSERT_TRUE(convert(&c, source, 0x00010001, to));
    const std::vector<VCAVersionId> chain = chainFrom(0x00010001);
    ASSERT_GE(chain.size(), 4u);
    EXPECT_EQ(chain[1], 0x00010002u);
    EXPECT_EQ(chain[3], 0x00070001u);
    EXPECT_EQ(c.version(1), to);
    EXPECT_EQ(convfix::scriptText(c.split.part2()), convfix::kTriangleScript);
  }
  // The other way, as far as it goes on its own.
  Config c;
  const Blob source = testblob::stream(0x00010001, sourcecfg::triangleField());
  ASSERT_TRUE(convert(&c, source, 0x00010001, 0x00060001));
  EXPECT_EQ(chainFrom(0x00010001), (std::vector<VCAVersionId>{0x00010001, 0x00020001, 0x00030001, 0x00060001}));
  EXPECT_EQ(convfix::scriptText(c.split.part2()), convfix::kTriangleScript);
}

// ------------------------------------------------------------ known losses

// Kept by design and pinned here: motion steps 4 to 8 and the analytics 1.x
// steps clear part 2.
TEST_F(Chains, KnownLossPart2ClearedAlongMotionAndEarlyAnalytics) {
  for (const auto& [from, to] : {std::pair{0x7A510004u, 0x7A510008u}, std::pair{0x7A510106u, 0x7A510108u},
                                 std::pair{0x00010001u, 0x00020001u}, std::pair{0x00010001u, 0x00010003u}}) {
    SCOPED_TRACE(hex(from));
    Config c;
    ASSERT_TRUE(convert(&c, sourcecfg::minimalSource(from, sourcecfg::Parts::Two), from, to));
    EXPECT_EQ(convfix::scriptText(c.split.part2()), "<none>");
    EXPECT_TRUE(c.ids(2).empty());
  }
}

// Kept by design: the NTSC regrid gives tag 18 33 x 21 cells in 100 bytes,
// the 0x7A510108 table wants 104, so its checker puts the default in place
// of the user's mask.
TEST_F(Chains, KnownLossNtscMaskReplacedByTheDefault) {
  // A user's tag 18 of the 104 bytes the source table wants, a few cells
  // clear.
  Blob t18;
  t18.u8(2).u8(0x7A).u8(0).u8(0x32).u16(0x0258).u8(0x32).u8(33).u8(22);
  t18.u8(0x0F).fill(89, 0xFF).u8(0xFC).u8(5).u8(5).u8(5).u8(5);
  ASSERT_EQ(t18.size(), 104u);
  Config c;
  ASSERT_TRUE(convert(&c, testblob::stream(0x7A510106, Blob().tag(18, t18.vec())), 0x7A510106, 0x7A510108));
  EXPECT_EQ(c.payload(1, 18), defaultPayload(5));
  EXPECT_NE(logText().find("size of tag 12 must be 104 instead of 100\n"), std::string::npos) << logText();
}

// Kept by design: generation 4.2 lays tag 18 on its grid but not tag 0,
// which its table then cuts to 74 bytes: the mask's header and the first 40
// bytes of the old mask stay.
TEST_F(Chains, KnownLossCameraMaskCutToSeventyFourBytes) {
  Config c;
  ASSERT_TRUE(convert(&c, sourcecfg::minimalSource(0x00070001, sourcecfg::Parts::One), 0x00070001, 0x00070002));
  const Bytes d10 = defaultPayload(10);
  EXPECT_EQ(c.payload(1, 0), Bytes(d10.begin(), d10.begin() + 74));
  EXPECT_NE(logText().find("size of tag 00 must be 74 instead of 142\n"), std::string::npos) << logText();
}

// Kept by design: the step to resolution independence drops the tags outside
// its table, each with a line in the log.
TEST_F(Chains, KnownLossUntranslatedTagsDropped) {
  Config c;
  const Blob source = testblob::stream(0x7A510009, Blob().tag(13, {0, 1, 2}).tag(39, {4}).tag(15, {1, 2, 3, 4, 5}));
  ASSERT_TRUE(convert(&c, source, 0x7A510009, 0x7A510F0B));
  EXPECT_EQ(c.payload(1, 13), Bytes{});
  EXPECT_EQ(c.payload(1, 39), Bytes{4});
  EXPECT_NE(logText().find("Not converted tag 0d \n"), std::string::npos) << logText();
}

// ------------------------------------------------------------ failures

TEST_F(Chains, PairsThatDoNotConvert) {
  const auto message = [](const char* format, uint32_t v) {
    char text[128];
    std::snprintf(text, sizeof text, format, v);
    return std::string(text);
  };
  {
    // No edge leaves 0x7A510108: no path, and the configuration stays.
    Config c;
    Config::fromBlob(&c, sourcecfg::minimalSource(0x7A510108).vec());
    const Bytes before = c.bytes(1);
    EXPECT_FALSE(graph.findConversionPath(0x7A510108, 0x7A510F0B));
    EXPECT_FALSE(graph.convertConfig(&c.chameleon));
    EXPECT_EQ(c.bytes(1), before);
    EXPECT_NE(logText().find(message(vcaconfig_texts::kNoConversionPath, 0x7A510108)), std::string::npos);
  }
  {
    // No way back down.
    restartLog();
    Config c;
    Config::fromBlob(&c, sourcecfg::minimalSource(0x7A510009).vec());
    EXPECT_FALSE(graph.findConversionPath(0x7A510009, 0x7A510008));
    EXPECT_FALSE(graph.convertConfig(&c.chameleon));
    EXPECT_EQ(c.version(1), 0x7A510009u);
  }
  {
    // 0x7A510206 without its tag 8, which has no default.
    restartLog();
    Config c;
    const sourcecfg::Grid g = sourcecfg::gridOf(0x7A510206);
    ASSERT_FALSE(convert(&c, testblob::stream(0x7A510206, sourcecfg::tag18(g)), 0x7A510206, 0x7A510F0B));
    EXPECT_EQ(c.version(1), 0x7A510206u);
    EXPECT_NE(logText().find("configuration check failed for version 7a510206\n"), std::string::npos) << logText();
  }
}

}  // namespace
