// The tag tables of the known versions and their default tags: lookups, the
// bytes of the defaults, and the table rules that look odd but are kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vcaconfig/checker_tables.h"

namespace tables = vca_checker_tables;

namespace {

const VCATagRule* ruleFor(uint32_t tableNumber, int32_t tag) {
  uint32_t count = 0;
  const VCATagRule* rules = tables::table(tableNumber, &count);
  for (uint32_t i = 0; rules != nullptr && i < count; ++i) {
    if (rules[i].tag == tag) return &rules[i];
  }
  return nullptr;
}

std::vector<uint8_t> defaultBytes(uint32_t number) {
  const uint8_t* tag = tables::defaultTag(number);
  if (tag == nullptr) return {};
  return std::vector<uint8_t>(tag, tag + 4 + ((tag[2] << 8) | tag[3]));
}

}  // namespace

TEST(CheckerTables, EveryKnownVersionFindsItsOwnEntry) {
  const tables::CheckedVersion* versions = tables::checkedVersions();
  for (uint32_t i = 0; i < tables::kVersionCount; ++i) {
    const tables::CheckedVersion* found = tables::findCheckedVersion(versions[i].version);
    ASSERT_EQ(found, &versions[i]) << std::hex << versions[i].version;
    uint32_t count = 0;
    EXPECT_EQ(found->rules, tables::table(found->tableNumber, &count));
    EXPECT_EQ(found->ruleCount, count);
    EXPECT_EQ(found->rules[found->ruleCount].flags, 0);
    // A checker given no count counts up to the first rule without flags.
    for (uint32_t r = 0; r < found->ruleCount; ++r) EXPECT_NE(found->rules[r].flags, 0) << r;
  }
  for (VCAVersionId unknown : {0u, 0x7A510003u, 0x7A510F09u, 0x08000110u, 0xFFFFFFFFu}) {
    EXPECT_EQ(tables::findCheckedVersion(unknown), nullptr) << std::hex << unknown;
  }
}

TEST(CheckerTables, SharedTablesAndFeatureWords) {
  struct Case {
    VCAVersionId version;
    uint32_t table;
    uint16_t feature;
  };
  const Case cases[] = {
      {0x7A510004, 1, 0x0000},  {0x7A510309, 18, 0xFB40}, {0x000A0F04, 43, 0xFB40}, {0x000A0F08, 43, 0xFB60},
      {0x000A0F06, 45, 0xFB70}, {0x00080404, 51, 0xB300}, {0x00080405, 55, 0xB340}, {0x000E0F02, 60, 0xFB00},
  };
  for (const Case& c : cases) {
    const tables::CheckedVersion* entry = tables::findCheckedVersion(c.version);
    ASSERT_NE(entry, nullptr) << std::hex << c.version;
    EXPECT_EQ(entry->tableNumber, c.table) << std::hex << c.version;
    EXPECT_EQ(entry->featureWord, c.feature) << std::hex << c.version;
  }
}

TEST(CheckerTables, OutOfRangeNumbersGiveNothing) {
  EXPECT_EQ(tables::table(0), nullptr);
  EXPECT_EQ(tables::table(tables::kTableCount + 1), nullptr);
  EXPECT_EQ(tables::defaultTag(0), nullptr);
  EXPECT_EQ(tables::defaultTag(tables::kDefaultCount + 1), nullptr);
}

TEST(CheckerTables, DefaultTagsAreCompleteShortFormTags) {
  // D1: tag 8, 123 payload bytes: a 15-byte head, 107 x FF, C0.
  const std::vector<uint8_t> d1 = defaultBytes(1);
  ASSERT_EQ(d1.size(), 4u + 123u);
  EXPECT_EQ(std::vector<uint8_t>(d1.begin(), d1.begin() + 8),
            (std::vector<uint8_t>{0x00, 0x08, 0x00, 0x7B, 0x00, 0xB0, 0x00, 0x90}));
  EXPECT_EQ(d1[4 + 14], 0x06);
  EXPECT_EQ(d1[4 + 15], 0xFF);
  EXPECT_EQ(d1[4 + 121], 0xFF);
  EXPECT_EQ(d1.back(), 0xC0);
  // D10: tag 0 with a payload, an ordinary tag in spite of its id.
  const std::vector<uint8_t> d10 = defaultBytes(10);
  ASSERT_EQ(d10.size(), 4u + 142u);
  EXPECT_EQ(d10[0], 0x00);
  EXPECT_EQ(d10[1], 0x00);
  EXPECT_EQ(d10[3], 142);
  // D19, the shortest but two, whole.
  EXPECT_EQ(defaultBytes(19), (std::vector<uint8_t>{0x00, 0x1B, 0x00, 0x05, 0x01, 0x80, 0x96, 0x80, 0x20}));
  EXPECT_EQ(defaultBytes(11), (std::vector<uint8_t>{0x00, 0x09, 0x00, 0x04, 0xD0, 0x00, 0x14, 0x00}));
}

// Four tables demand 116 bytes of tag 18 while their default has 117: a
// filled-in default is shortened by the next check. Kept as the tables are.
TEST(CheckerTables, Tag18SizeBelowItsDefaultInFourTables) {
  for (uint32_t number : {2u, 22u, 25u, 26u}) {
    const VCATagRule* rule = ruleFor(number, 18);
    ASSERT_NE(rule, nullptr) << "T" << number;
    EXPECT_EQ(rule->size, 116) << "T" << number;
    EXPECT_EQ(rule->defaultTag, tables::defaultTag(3)) << "T" << number;
  }
  EXPECT_EQ(defaultBytes(3).size(), 4u + 117u);
}

// Required tags that no default can fill in: a configuration lacking one of
// them fails its check.
TEST(CheckerTables, RequiredTagsWithoutDefault) {
  struct Case {
    std::vector<uint32_t> tableNumbers;
    std::vector<int32_t> tags;
  };
  const Case cases[] = {
      {{5, 6, 9, 10, 13, 14, 17, 18}, {8, 18}},
      {{24}, {9}},
      {{32, 33}, {0, 9, 24}},
      {{34, 35, 36, 37, 38, 39, 40, 41}, {36}},
      {{36, 37, 40, 41}, {9, 24}},
      {{51, 52, 55, 56}, {26, 27}},
  };
  for (const Case& c : cases) {
    for (uint32_t number : c.tableNumbers) {
      for (int32_t tag : c.tags) {
        const VCATagRule* rule = ruleFor(number, tag);
        ASSERT_NE(rule, nullptr) << "T" << number << " tag " << tag;
        EXPECT_NE(rule->flags & vca_tag_rule::kRequiredPart1, 0) << "T" << number << " tag " << tag;
        EXPECT_EQ(rule->defaultTag, nullptr) << "T" << number << " tag " << tag;
      }
    }
  }
}
