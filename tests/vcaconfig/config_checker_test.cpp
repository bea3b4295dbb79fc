// The configuration checker: the scan of both parts, the edit-list limits,
// the fills of required tags, shared tags, the capability step, and a
// minimal configuration of every known version.
#include "vcaconfig/config_checker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "library_log_fixture.h"
#include "stream_tags.h"
#include "support/config_blob.h"
#include "vcaconfig/checker_tables.h"
#include "vcaconfig/configuration.h"

namespace {

using testblob::Blob;
using Bytes = std::vector<uint8_t>;
namespace tables = vca_checker_tables;

constexpr uint32_t kPart = 2028;
constexpr VCAVersionId kPart2Version = 0x08000110;

using streamtags::Tag;

Blob blobOf(const std::vector<Tag>& tags) {
  Blob blob;
  for (const Tag& tag : tags) blob.tag(tag.id, tag.payload);
  return blob;
}

std::vector<Tag> operator+(std::vector<Tag> tags, const std::vector<Tag>& more) {
  tags.insert(tags.end(), more.begin(), more.end());
  return tags;
}

// The tags the decoder yields from a part.
std::vector<Tag> tagsOf(const C_VCAContainer& part) { return streamtags::tagsOf(part.data(), kPart); }

Bytes bytesOf(const C_VCAContainer& part) { return Bytes(part.data(), part.data() + kPart); }

// The checker of a known version, built from its table as the graph does.
C_VCAConfigChecker checkerFor(VCAVersionId version) {
  const tables::CheckedVersion* entry = tables::findCheckedVersion(version);
  EXPECT_NE(entry, nullptr) << std::hex << version;
  return C_VCAConfigChecker(version, entry != nullptr ? entry->rules : nullptr, 0,
                            entry != nullptr ? entry->featureWord : 0);
}

// A tag that fills the rest of a part: with `used` bytes of the part taken
// (version and tags), it leaves exactly `room` bytes behind the end tag. Part
// 1 keeps id 0xFF01 whatever the table says.
Tag filler(uint32_t used, uint32_t room, uint16_t id = 0xFF01) {
  return {id, Bytes(kPart - used - 4 - 4 - room, 0xEE)};
}

uint32_t sizeOf(const std::vector<Tag>& tags) {
  uint32_t size = 4;
  for (const Tag& tag : tags) size += 4 + static_cast<uint32_t>(tag.payload.size());
  return size;
}

class CheckerTest : public LibraryLogTest {
 protected:
  void setPart1(VCAVersionId version, const std::vector<Tag>& tags) { set(split_.part1(), version, tags); }
  void setPart2(VCAVersionId version, const std::vector<Tag>& tags) { set(split_.part2(), version, tags); }

  [[nodiscard]] bool check(VCAVersionId version) {
    C_VCAConfigChecker checker = checkerFor(version);
    return checker.checkConfig(&chameleon_);
  }

  // The log's lines, each without its line end.
  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    std::istringstream in(logText());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  static void set(C_VCAContainer& part, VCAVersionId version, const std::vector<Tag>& tags) {
    const Blob stream = testblob::stream(version, blobOf(tags));
    ASSERT_TRUE(part.assign(stream.data(), stream.size()));
  }

  C_VCASplitConfig split_;
  C_VCAConfigChameleon chameleon_{&split_};
};

// ------------------------------------------------------------ scan of the parts

// Version 0x7A510009: 8 and 18 required, 15 of 5 bytes and 13 of 3 bytes
// allowed in part 1, 17 in part 2 only.
constexpr VCAVersionId kMotion9 = 0x7A510009;
const std::vector<Tag> kMotion9Tags = {{8, {8, 8, 8}}, {18, {1, 8, 1}}, {15, {1, 2, 3, 4, 5}}, {13, {1, 2, 3}}};

TEST_F(CheckerTest, Part1ScanRemovesUnexpectedAndMissizedTags) {
  struct Case {
    const char* name;
    std::vector<Tag> part1;
    std::vector<Tag> expected;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"unexpected tag 99", kMotion9Tags + std::vector<Tag>{{99, {0x63}}}, kMotion9Tags, {"found unexpected tag 63"}},
      {"tag 15 too long",
       {{8, {8, 8, 8}}, {18, {1, 8, 1}}, {15, {1, 2, 3, 4, 5, 6, 7}}, {13, {1, 2, 3}}},
       kMotion9Tags,
       {"size of tag 0f must be 5 instead of 7"}},
      {"tag 15 too short",
       {{8, {8, 8, 8}}, {18, {1, 8, 1}}, {15, {1, 2, 3, 4}}, {13, {1, 2, 3}}},
       {{8, {8, 8, 8}}, {18, {1, 8, 1}}, {13, {1, 2, 3}}},
       {"size of tag 0f must be 5 instead of 4"}},
      {"tag 17 belongs to part 2", kMotion9Tags + std::vector<Tag>{{17, {1, 0, 1, 0}}}, kMotion9Tags,
       {"found unexpected tag 11"}},
      {"ids from 0xFF00 stay in part 1", kMotion9Tags + std::vector<Tag>{{0xFF20, {7}}},
       kMotion9Tags + std::vector<Tag>{{0xFF20, {7}}}, {}},
      {"tag 0 with a payload is an ordinary tag", kMotion9Tags + std::vector<Tag>{{0, {1, 2}}}, kMotion9Tags,
       {"found unexpected tag 00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    setPart1(kMotion9, c.part1);
    ASSERT_TRUE(check(kMotion9));
    EXPECT_EQ(tagsOf(split_.part1()), c.expected);
    EXPECT_EQ(logLines(), c.log);
  }
}

TEST_F(CheckerTest, Part2ScanLooksUpEveryId) {
  setPart1(kMotion9, kMotion9Tags);
  setPart2(kPart2Version, {{17, {1, 0, 1, 0x41}}, {0xFF20, {7}}, {15, {1, 2, 3, 4, 5}}});
  ASSERT_TRUE(check(kMotion9));
  EXPECT_EQ(tagsOf(split_.part1()), kMotion9Tags);
  EXPECT_EQ(tagsOf(split_.part2()), (std::vector<Tag>{{17, {1, 0, 1, 0x41}}}));
  EXPECT_EQ(logLines(), (std::vector<std::string>{"found unexpected tag ff20", "found unexpected tag 0f"}));
}

// A rule's size applies in both parts, also to a tag the part does not allow.
TEST_F(CheckerTest, SizeRuleAlsoCountsForATagThePartDoesNotAllow) {
  setPart1(kMotion9, kMotion9Tags);
  setPart2(kPart2Version, {{17, {1}}, {15, {1, 2, 3, 4, 5, 6}}});
  ASSERT_TRUE(check(kMotion9));
  EXPECT_EQ(tagsOf(split_.part2()), (std::vector<Tag>{{17, {1}}}));
  EXPECT_EQ(logLines(), (std::vector<std::string>{"found unexpected tag 0f", "size of tag 0f must be 5 instead of 6"}));
}

// Each part's removal and shortening lists hold 15 entries; more fail the
// check and leave that part as it was. The counters go on counting, so the
// message gives the true numbers.
TEST_F(CheckerTest, EditListLimits) {
  struct Case {
    const char* name;
    bool inPart2;
    uint32_t unexpected;
    uint32_t tooLong;
    bool result;
    std::string tooMany;  // "" when the lists hold
  };
  const Case cases[] = {
      {"15 unexpected", false, 15, 0, true, ""},
      {"16 unexpected", false, 16, 0, false, "Too many tags: numRemoveTags - 16, numShortenTags - 0"},
      {"40 unexpected", false, 40, 0, false, "Too many tags: numRemoveTags - 40, numShortenTags - 0"},
      {"15 too long", false, 0, 15, true, ""},
      {"16 too long", false, 0, 16, false, "Too many tags: numRemoveTags - 0, numShortenTags - 16"},
      {"15 and 15", false, 15, 15, true, ""},
      {"15 unexpected in part 2", true, 15, 0, true, ""},
      {"16 unexpected in part 2", true, 16, 0, false, "Too many tags: numRemoveTags - 16, numShortenTags - 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    std::vector<Tag> extra;
    for (uint32_t i = 0; i < c.unexpected; ++i) extra.push_back({static_cast<uint16_t>(100 + i), {1}});
    for (uint32_t i = 0; i < c.tooLong; ++i) extra.push_back({13, {1, 2, 3, 4}});
    // Part 1 also carries one unexpected tag when part 2 is the one tested.
    setPart1(kMotion9, c.inPart2 ? kMotion9Tags + std::vector<Tag>{{99, {1}}} : kMotion9Tags + extra);
    setPart2(kPart2Version, c.inPart2 ? std::vector<Tag>{{17, {1}}} + extra : std::vector<Tag>{});
    const Bytes part1Before = bytesOf(split_.part1());
    const Bytes part2Before = bytesOf(split_.part2());

    EXPECT_EQ(check(kMotion9), c.result);
    const std::vector<std::string> lines = logLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), c.tooMany), c.tooMany.empty() ? 0 : 1);
    if (c.result) {
      // The over-long tags 13 keep their first 3 bytes.
      EXPECT_EQ(tagsOf(split_.part1()), kMotion9Tags + std::vector<Tag>(c.inPart2 ? 0 : c.tooLong, {13, {1, 2, 3}}));
      if (c.inPart2) {
        EXPECT_EQ(tagsOf(split_.part2()), (std::vector<Tag>{{17, {1}}}));
      }
    } else if (!c.inPart2) {
      EXPECT_EQ(bytesOf(split_.part1()), part1Before);
    } else {
      // Part 1 stays repaired; part 2 keeps its bytes (its version was
      // already the common part's).
      EXPECT_EQ(tagsOf(split_.part1()), kMotion9Tags);
      EXPECT_EQ(bytesOf(split_.part2()), part2Before);
    }
  }
}

// ------------------------------------------------------------ part 2

TEST_F(CheckerTest, Part2VersionAndPresence) {
  struct Case {
    const char* name;
    VCAVersionId version;
    std::vector<Tag> tags;
    bool scanned;
  };
  const Case cases[] = {
      {"all zero", 0, {}, false},
      {"version but no tag", kPart2Version, {}, false},
      {"other version with a tag", 0x08000222, {{99, {1}}}, true},
      {"tags behind version 0", 0, {{99, {1}}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    setPart1(kMotion9, kMotion9Tags);
    setPart2(c.version, c.tags);
    ASSERT_TRUE(check(kMotion9));
    EXPECT_EQ(split_.part2().getVersion(), kPart2Version);
    EXPECT_EQ(tagsOf(split_.part2()).empty(), c.scanned || c.tags.empty());
    EXPECT_EQ(logLines().empty(), !c.scanned);
  }
}

// ------------------------------------------------------------ fills

TEST_F(CheckerTest, MissingRequiredTagIsFilledFromItsDefault) {
  // 0x7A510004: tag 8 required with D1, tag 1 with D2.
  setPart1(0x7A510004, {{1, Bytes(113, 0x11)}});
  ASSERT_TRUE(check(0x7A510004));
  const std::vector<Tag> tags = tagsOf(split_.part1());
  ASSERT_EQ(tags.size(), 2u);
  const uint8_t* d1 = tables::defaultTag(1);
  EXPECT_EQ(tags[1], (Tag{8, Bytes(d1 + 4, d1 + 4 + 123)}));
  EXPECT_EQ(logLines(), (std::vector<std::string>{"filled in missing tag 08"}));
}

TEST_F(CheckerTest, RequiredTagThatCannotBeFilledFailsAfterThreeTries) {
  struct Case {
    const char* name;
    VCAVersionId version;
    std::vector<Tag> part1;
  };
  // 0x7A510206 has no default for tag 8; 0x7A510004 has one, but the part
  // has room for only 100 more bytes.
  const std::vector<Tag> full = {{1, Bytes(113, 0x11)}};
  const Case cases[] = {
      {"no default", 0x7A510206, {{18, {1, 2}}}},
      {"no room", 0x7A510004, full + std::vector<Tag>{filler(sizeOf(full), 100)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    setPart1(c.version, c.part1);
    EXPECT_FALSE(check(c.version));
    EXPECT_EQ(tagsOf(split_.part1()), c.part1);
    EXPECT_EQ(logLines(), (std::vector<std::string>{"filled in missing tag 08", "filled in missing tag 08",
                                                    "filled in missing tag 08", "error patching of tag failed 08"}));
  }
}

// ------------------------------------------------------------ shared tags

// 0x00060001: tag 0 required and shared (D10), 18 (D3) and 9 (D11) required,
// 23 shared with 4 bytes, 17 in part 2.
constexpr VCAVersionId kAnalytics6 = 0x00060001;

std::vector<Tag> analytics6Part1() {
  const uint8_t* d3 = tables::defaultTag(3);
  return {{0, Bytes(142, 0x00)}, {18, Bytes(d3 + 4, d3 + 4 + 116)}, {9, {0xD0, 0, 0x14, 0}}};
}

TEST_F(CheckerTest, SharedTagIsMadeEqualInBothParts) {
  const Tag mine{23, {1, 2, 3, 4}};
  const Tag theirs{23, {9, 9, 9, 9}};
  const Tag tag0{0, Bytes(142, 0x00)};
  const Tag script{17, {1, 0, 1, 0}};
  struct Case {
    const char* name;
    std::vector<Tag> part1Extra;
    std::vector<Tag> part2;
    std::vector<Tag> expected1;
    std::vector<Tag> expected2;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"only in part 2", {}, {tag0, script, theirs}, analytics6Part1() + std::vector<Tag>{theirs},
       {tag0, script, theirs}, {"copied missing shared tag 17"}},
      {"only in part 1", {mine}, {tag0, script}, analytics6Part1() + std::vector<Tag>{mine},
       {tag0, script, mine}, {"copied missing shared tag 17"}},
      {"different", {mine}, {theirs, tag0, script}, analytics6Part1() + std::vector<Tag>{mine},
       {tag0, script, mine}, {"overwrote differing shared tag 17"}},
      {"equal", {mine}, {mine, tag0, script}, analytics6Part1() + std::vector<Tag>{mine}, {mine, tag0, script}, {}},
      {"tag 0 copied too", {mine}, {script}, analytics6Part1() + std::vector<Tag>{mine}, {script, tag0, mine},
       {"copied missing shared tag 00", "copied missing shared tag 17"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    setPart1(kAnalytics6, analytics6Part1() + c.part1Extra);
    setPart2(kPart2Version, c.part2);
    ASSERT_TRUE(check(kAnalytics6));
    EXPECT_EQ(tagsOf(split_.part1()), c.expected1);
    EXPECT_EQ(tagsOf(split_.part2()), c.expected2);
    EXPECT_EQ(logLines(), c.log);
  }
}

TEST_F(CheckerTest, ZeroPart2GetsItsVersionButNoSharedTags) {
  setPart1(kAnalytics6, analytics6Part1() + std::vector<Tag>{{23, {1, 2, 3, 4}}});
  ASSERT_TRUE(check(kAnalytics6));
  Bytes expected(kPart, 0);
  expected[0] = 0x08;
  expected[2] = 0x01;
  expected[3] = 0x10;
  EXPECT_EQ(bytesOf(split_.part2()), expected);
  EXPECT_EQ(logLines(), std::vector<std::string>{});
}

// A shared tag that does not fit into the other part fails the check; the
// receiving part is left as it was, so a differing copy in part 2 is kept
// rather than lost.
TEST_F(CheckerTest, SharedTagThatDoesNotFitIntoPart2FailsTheCheck) {
  // 0x000A0001: tag 36 required and shared, without size or default; tag 17
  // (no size) fills part 2.
  constexpr VCAVersionId kAnalytics55 = 0x000A0001;
  const std::vector<Tag> part1 = {
      {36, Bytes(40, 0x36)}, {18, {1, 2}}, {9, {0xD0, 0, 0x14, 0, 0xF0, 0x80}}, {24, {0x0C, 0x11}}};
  const std::vector<Tag> theirs = {{36, Bytes(10, 0x63)}};
  struct Case {
    const char* name;
    std::vector<Tag> part2;
    std::string first;
  };
  const Case cases[] = {
      // Room for part 2's own copy back, not for part 1's longer one.
      {"differing copy", theirs + std::vector<Tag>{filler(sizeOf(theirs), 20, 17)}, "overwrote differing shared tag 24"},
      {"no copy", {filler(4, 20, 17)}, "copied missing shared tag 24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    setPart1(kAnalytics55, part1);
    setPart2(kPart2Version, c.part2);
    const Bytes before = bytesOf(split_.part2());
    EXPECT_FALSE(check(kAnalytics55));
    EXPECT_EQ(bytesOf(split_.part2()), before);
    EXPECT_EQ(tagsOf(split_.part1()), part1);
    EXPECT_EQ(logLines(), (std::vector<std::string>{c.first, "error patching of tag failed 24"}));
  }
}

TEST_F(CheckerTest, SharedTagThatDoesNotFitIntoPart1FailsTheCheck) {
  const std::vector<Tag> part1 = analytics6Part1();
  const std::vector<Tag> full = part1 + std::vector<Tag>{filler(sizeOf(part1), 5)};
  setPart1(kAnalytics6, full);
  setPart2(kPart2Version, {{0, Bytes(142, 0x00)}, {23, {1, 2, 3, 4}}});
  const Bytes before = bytesOf(split_.part1());
  EXPECT_FALSE(check(kAnalytics6));
  EXPECT_EQ(bytesOf(split_.part1()), before);
  EXPECT_EQ(logLines(), (std::vector<std::string>{"copied missing shared tag 17", "error patching of tag failed 17"}));
}

// ------------------------------------------------------------ capabilities

// 0x00070001: rules for tags 9 (4 bytes) and 31.
constexpr VCAVersionId kAnalytics4 = 0x00070001;

std::vector<Tag> analytics4Part1() {
  const uint8_t* d3 = tables::defaultTag(3);
  return {{0, Bytes(142, 0x00)}, {18, Bytes(d3 + 4, d3 + 4 + 117)}, {24, {0x0C, 0x11}}};
}

TEST(CheckerCapabilities, SetStartsAtTheDefaults) {
  C_VCAConfigChecker checker = checkerFor(kAnalytics4);
  EXPECT_EQ(checker.capabilities().mask[0], 0x73000000u);
  EXPECT_EQ(checker.capabilities().mask[1], 0u);
  EXPECT_EQ(checker.ruleCount(), 11u);
  EXPECT_EQ(checker.featureWord(), 0xFB00);
  EXPECT_EQ(checker.version(), kAnalytics4);
}

TEST(CheckerCapabilities, SetDeviceCapabilities) {
  struct Case {
    VCAVersionId version;
    uint32_t word;
    uint32_t mask0;
  };
  const Case cases[] = {
      {0x7A510004, 0x03FF0000, 0x73000000},  // no tag 31 rule: kept
      {kAnalytics4, 0x00010000, 0x33000000},  // capability 1 absent
      {kAnalytics4, 0x00020002, 0x73000000},  // capability 2 present already
      {kAnalytics4, 0x00000001, 0x73000000},  // value without its select bit
      {kAnalytics4, 0x02080208, 0x7B200000},  // 4 and 10 present
      {kAnalytics4, 0x03FF0000, 0x00000000},  // all ten absent
  };
  for (const Case& c : cases) {
    C_VCAConfigChecker checker = checkerFor(c.version);
    EXPECT_TRUE(checker.setDeviceCapabilities(c.word));
    EXPECT_EQ(checker.capabilities().mask[0], c.mask0) << std::hex << c.version << " " << c.word;
  }
}

TEST_F(CheckerTest, CapabilityTagsFollowTheChecker) {
  struct Case {
    const char* name;
    uint32_t capabilities;  // setDeviceCapabilities word, 0 for none
    std::vector<Tag> tags;  // behind analytics4Part1()
    std::vector<Tag> expected;
  };
  const Tag options{9, {0xF0, 0, 0x14, 0}};
  const Tag optionsWithout{9, {0xD0, 0, 0x14, 0}};
  const Case cases[] = {
      {"defaults, no tag 31", 0, {options}, {options}},
      {"defaults, tag 31 as the defaults", 0, {{31, {1, 3}}, options}, {{31, {1, 3}}, options}},
      {"defaults, tag 31 differs", 0, {{31, {1, 9}}, options}, {options, {31, {0}}}},
      {"defaults, tag 31 twice", 0, {{31, {1, 9}}, options, {31, {1, 11}}}, {options, {31, {0}}}},
      {"capability 1 absent", 0x00010000, {options}, {optionsWithout, {31, {1, 2}}}},
      {"capability 1 absent, two tags 9", 0x00010000, {options, {9, {0x20, 0, 1, 2}}},
       {{9, {0x00, 0, 1, 2}}, {31, {1, 2}}}},
      {"capability 1 absent, tag 31 twice and tag 9", 0x00010000, {{31, {1, 9}}, options, {31, {0}}},
       {{31, {1, 2}}, optionsWithout}},
      {"capability 1 absent, tag 31 already right", 0x00010000, {{31, {1, 2}}, optionsWithout},
       {{31, {1, 2}}, optionsWithout}},
      {"capability 2 present", 0x00020002, {options}, {options}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    setPart1(kAnalytics4, analytics4Part1() + c.tags);
    C_VCAConfigChecker checker = checkerFor(kAnalytics4);
    if (c.capabilities != 0) {
      ASSERT_TRUE(checker.setDeviceCapabilities(c.capabilities));
    }
    ASSERT_TRUE(checker.checkConfig(&chameleon_));
    EXPECT_EQ(tagsOf(split_.part1()), analytics4Part1() + c.expected);
    EXPECT_EQ(logLines(), std::vector<std::string>{});
  }
}

TEST_F(CheckerTest, CapabilityTagThatDoesNotFitFailsTheCheck) {
  const std::vector<Tag> part1 = analytics4Part1();
  setPart1(kAnalytics4, part1 + std::vector<Tag>{filler(sizeOf(part1), 4)});
  C_VCAConfigChecker checker = checkerFor(kAnalytics4);
  ASSERT_TRUE(checker.setDeviceCapabilities(0x00010000));
  EXPECT_FALSE(checker.checkConfig(&chameleon_));
  EXPECT_EQ(logLines(), (std::vector<std::string>{"checkDeviceCapabilities failed"}));
}

TEST_F(CheckerTest, WithoutSplitConfiguration) {
  C_VCAConfigChecker withCapabilities = checkerFor(kAnalytics4);
  C_VCAConfigChecker without = checkerFor(0x7A510004);
  EXPECT_FALSE(withCapabilities.checkConfig(nullptr));
  EXPECT_FALSE(without.checkConfig(nullptr));
  EXPECT_FALSE(withCapabilities.checkDeviceCapabilities(nullptr));
  EXPECT_EQ(logLines(), (std::vector<std::string>{"checkDeviceCapabilities failed", "Split failed"}));
}

TEST(CheckerRuleCount, GivenCountIsUsedUnchanged) {
  uint32_t count = 0;
  const VCATagRule* rules = tables::table(1, &count);
  C_VCAConfigChecker counted(0x7A510004, rules, 0, 0);
  C_VCAConfigChecker given(0x7A510004, rules, 2, 0);
  EXPECT_EQ(counted.ruleCount(), count);
  EXPECT_EQ(given.ruleCount(), 2u);
}

// ------------------------------------------------------------ every version

// Four tables demand 116 bytes of tag 18 while the default that fills it in
// has 117: the check after the fill cuts the last mask byte.
bool shortensItsOwnFill(VCAVersionId version) {
  return version == 0x7A510005 || version == 0x00010002 || version == 0x00030001 || version == 0x00060001;
}

// Part 1 with the version, every required tag that has no default (of its
// rule's size, or 2 bytes) and the first allowed tag that is not required.
std::vector<Tag> minimalPart1(const tables::CheckedVersion& entry) {
  std::vector<Tag> tags;
  bool harmless = false;
  for (uint32_t i = 0; i < entry.ruleCount; ++i) {
    const VCATagRule& rule = entry.rules[i];
    const Bytes payload(rule.size != 0 ? static_cast<size_t>(rule.size) : 2u, 0);
    const auto id = static_cast<uint16_t>(rule.tag);
    if ((rule.flags & vca_tag_rule::kRequiredPart1) != 0 && rule.defaultTag == nullptr) {
      tags.push_back({id, payload});
    } else if (!harmless && (rule.flags & vca_tag_rule::kAllowedPart1) != 0 &&
               (rule.flags & vca_tag_rule::kRequiredPart1) == 0) {
      tags.push_back({id, id == 31 ? Bytes{0} : payload});
      harmless = true;
    }
  }
  return tags;
}

TEST_F(CheckerTest, MinimalConfigurationOfEveryVersion) {
  std::vector<VCAVersionId> changedBySecondCheck;
  for (uint32_t i = 0; i < tables::kVersionCount; ++i) {
    const tables::CheckedVersion& entry = tables::checkedVersions()[i];
    SCOPED_TRACE(testing::Message() << std::hex << entry.version);
    C_VCASplitConfig split;
    C_VCAConfigChameleon chameleon(&split);
    const Blob stream = testblob::stream(entry.version, blobOf(minimalPart1(entry)));
    ASSERT_TRUE(split.part1().assign(stream.data(), stream.size()));
    C_VCAConfigChecker checker(entry.version, entry.rules, 0, entry.featureWord);
    ASSERT_TRUE(checker.checkConfig(&chameleon));
    const Bytes part1 = bytesOf(split.part1());
    const Bytes part2 = bytesOf(split.part2());
    ASSERT_TRUE(checker.checkConfig(&chameleon));
    EXPECT_EQ(bytesOf(split.part2()), part2);
    if (bytesOf(split.part1()) == part1) continue;
    changedBySecondCheck.push_back(entry.version);
    // What changed is the filled-in tag 18, cut by its last byte.
    std::vector<Tag> expected = tagsOf([&] {
      C_VCAContainer copy;
      (void)copy.assign(part1.data(), part1.size());
      return copy;
    }());
    for (Tag& tag : expected) {
      if (tag.id == 18) tag.payload.pop_back();
    }
    EXPECT_EQ(tagsOf(split.part1()), expected);
  }
  EXPECT_EQ(changedBySecondCheck, (std::vector<VCAVersionId>{0x7A510005, 0x00010002, 0x00030001, 0x00060001}));
  for (VCAVersionId version : changedBySecondCheck) EXPECT_TRUE(shortensItsOwnFill(version));
}

}  // namespace
