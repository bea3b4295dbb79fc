// Wide strings: number texts, set scans, bracket matching, the stream form
// and the search-expression test.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "foundation/bit_stream.h"
#include "foundation/cwstring.h"
#include "foundation/mstring.h"

namespace {

std::u16string text(const cwstring& s) { return s.c_str(); }

TEST(CwstringOps, NumberTexts) {
  EXPECT_EQ(text(cwstring::fromInt(INT_MIN)), u"-2147483648");
  EXPECT_EQ(cwstring::fromInt(INT_MIN).capacity(), 12U);
  EXPECT_EQ(text(cwstring::fromInt(0)), u"0");
  EXPECT_EQ(text(cwstring::fromInt(-7)), u"-7");
  EXPECT_EQ(text(cwstring::fromUInt(UINT_MAX)), u"4294967295");
  EXPECT_EQ(text(cwstring::fromFloatDigits(2.5F, 6, 2, '.')),
            std::u16string(cwstring(mstring::fromFloatDigits(2.5F, nullptr, 6, 2, '.').c_str()).c_str()));
  EXPECT_EQ(text(cwstring::fromFloatDigits(2.5F, 6, 2, '.')), u"2.5");
  EXPECT_FLOAT_EQ(cwstring::toFloat(cwstring("1.25x")), 1.25F);
  EXPECT_FLOAT_EQ(cwstring::toFloat(cwstring()), 0.0F);
  EXPECT_FLOAT_EQ(wideToFloat(u"-3"), -3.0F);
  EXPECT_FLOAT_EQ(wideToFloat(nullptr), 0.0F);
  EXPECT_TRUE(cwstring("1x").toBool());
  EXPECT_TRUE(cwstring("True").toBool());
  EXPECT_TRUE(cwstring("t").toBool());
  EXPECT_FALSE(cwstring("yes").toBool());
  EXPECT_FALSE(cwstring().toBool());
}

TEST(CwstringOps, ScansAndMatching) {
  cwstring s("  ab(c(d)e)f");
  const cwstring blank(u" ", false);
  EXPECT_EQ(s.span(blank, 0), 2U);
  EXPECT_EQ(s.span(cwstring(), 0), 0U);
  EXPECT_EQ(s.findFirstOf(cwstring("()"), 0), 4U);
  EXPECT_EQ(s.findFirstOf(cwstring(), 0), s.size());
  EXPECT_EQ(s.findFirstOf(cwstring("#"), 0), s.size());
  EXPECT_EQ(s.findMatching(u')', 4), 10U);
  EXPECT_EQ(s.findMatching(u')', 6), 8U);
  EXPECT_EQ(cwstring("(ab").findMatching(u')', 0), 4U);
  // A zero close unit never matches the terminator.
  EXPECT_EQ(cwstring("ab").findMatching(0, 0), 3U);
}

TEST(CwstringOps, StreamRoundTripAndShortStreams) {
  unsigned char bytes[32] = {};
  C_BitWriter writer(bytes, sizeof bytes);
  ASSERT_TRUE(cwstring("a\xE2\x82\xAC").write(writer));
  ASSERT_TRUE(cwstring().write(writer));
  // count 2, then the units 'a' and U+20AC, big-endian; then a zero count.
  const unsigned char expected[] = {0, 0, 0, 2, 0, 'a', 0x20, 0xAC, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + sizeof expected),
            std::vector<unsigned char>(expected, expected + sizeof expected));
  C_BitReader reader(bytes, sizeof expected);
  cwstring back;
  ASSERT_TRUE(back.read(reader));
  EXPECT_EQ(text(back), u"a\u20AC");
  ASSERT_TRUE(back.read(reader));
  EXPECT_TRUE(back.isEmpty());
  EXPECT_TRUE(back.isOwning());

  // count 2 with one unit: that unit, then false.
  const unsigned char shortUnits[] = {0, 0, 0, 2, 0, 'x'};
  C_BitReader r2(shortUnits, sizeof shortUnits);
  cwstring s;
  EXPECT_FALSE(s.read(r2));
  EXPECT_EQ(text(s), u"x");
  // A huge count with no units: no huge buffer, an empty text, false.
  const unsigned char huge[] = {0xFF, 0xFF, 0xFF, 0xFF};
  C_BitReader r3(huge, sizeof huge);
  EXPECT_FALSE(s.read(r3));
  EXPECT_TRUE(s.isEmpty());
  // A failed count read leaves the string as it was.
  cwstring kept("keep");
  for (unsigned cut = 0; cut < 4; ++cut) {
    C_BitReader r4(expected, cut);
    EXPECT_FALSE(kept.read(r4)) << cut;
    EXPECT_EQ(text(kept), u"keep");
  }
  // A full writer fails.
  unsigned char tiny[5] = {};
  C_BitWriter small(tiny, sizeof tiny);
  EXPECT_FALSE(cwstring("ab").write(small));
}

TEST(CwstringOps, SearchExpression) {
  struct Case {
    const char* subject;  // nullptr: no text
    const char* expression;
    bool expected;
  };
  const Case cases[] = {
      {"dark red", "red -blue", true},
      {"red blue", "red -blue", false},
      {"dark red", "=\"dark red\"", true},
      {"dark red light", "=\"dark red\"", false},
      {"a b c", "\"a b\"", true},
      {"b a", "\"a b\"", false},
      {"anything", "", true},
      {nullptr, "", false},
      {"x", "x ", true},  // the trailing space adds an empty required term
      {"green", "=red =green", true},
      {"greenish", "=red =green", false},
      {"pre-set", "pre-set", true},  // '-' inside a word belongs to it
      {"abc", "+abc", true},
      {"abc red", "abc -\"red\"", false},
      {"abc", "-\"red\" abc", true},
  };
  for (const Case& c : cases) {
    const cwstring subject = c.subject != nullptr ? cwstring(c.subject) : cwstring();
    EXPECT_EQ(subject.match(cwstring(c.expression), 6), c.expected)
        << (c.subject != nullptr ? c.subject : "(none)") << " / " << c.expression;
  }
}

}  // namespace
