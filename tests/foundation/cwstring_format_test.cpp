// cwstring::appendFormat: the conversions it takes, the room rule and the
// formats it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/cwstring.h"

namespace {

// Runs printf-style formats through cwstring::appendFormat and checks both the returned bool and
// the text left behind. withRoom builds a target with a chosen capacity, and text copies the
// result into a std::u16string so that comparisons look at content, not pointers. An accepted
// format returns true and appends; a refused one returns false and keeps the old text, which lets
// several refusals run in a row on one string.
std::u16string text(const cwstring& s) { return s.c_str(); }

// A string of `capacity` units holding `start`.
cwstring withRoom(unsigned capacity, const char16_t* start) {
  cwstring s(capacity);
  // An empty start skips the call, since appendFormat returns false for empty output and would
  // trip the expectation.
  if (*start != 0) {
    EXPECT_TRUE(s.appendFormat(u"%s", start));
  }
  return s;
}

TEST(CwstringFormat, AppendsEachConversion) {
  struct Case {
    std::u16string expected;
    bool (*append)(cwstring&);
  };
  // Expected texts include the "ab" prefix. Length modifiers narrow the argument: 300 under %hhd
  // gives 300 - 256 = 44, and 65535 under %hd gives -1. The %zu row expects 2^64 - 1, so it needs
  // a 64-bit size_t.
  const Case cases[] = {
      {u"ab42-xy", [](cwstring& s) { return s.appendFormat(u"%d-%s", 42, u"xy"); }},
      {u"ab  2.5|", [](cwstring& s) { return s.appendFormat(u"%5.1f|", 2.5); }},
      {u"ab\u00e9\u20ac|Z|%", [](cwstring& s) { return s.appendFormat(u"%hs|%c|%%", "\xC3\xA9\xE2\x82\xAC", u'Z'); }},
      {u"abDEADBEEF 0x1f", [](cwstring& s) { return s.appendFormat(u"%08lX %#x", 0xDEADBEEFUL, 31U); }},
      {u"ab-1099511627776 18446744073709551615",
       [](cwstring& s) { return s.appendFormat(u"%lld %zu", -(1LL << 40), SIZE_MAX); }},
      {u"ab44 -1", [](cwstring& s) { return s.appendFormat(u"%hhd %hd", 300, 65535); }},
      {u"ab7   |  +7", [](cwstring& s) { return s.appendFormat(u"%-4d|%+4d", 7, 7); }},
      {u"abxy   |xyz", [](cwstring& s) { return s.appendFormat(u"%-5ls|%.3s", u"xy", u"xyzw"); }},
      // A precision never splits a surrogate pair.
      {u"ab[]", [](cwstring& s) { return s.appendFormat(u"[%.1s]", u"\U0001F600"); }},
      {u"ab(null)(null)", [](cwstring& s) {
         return s.appendFormat(u"%s%hs", static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr));
       }},
  };
  for (const Case& c : cases) {
    // Narrowing each unit to char garbles non-ASCII rows, which is harmless in a trace label.
    SCOPED_TRACE(std::string(c.expected.begin(), c.expected.end()));
    cwstring s = withRoom(64, u"ab");
    EXPECT_TRUE(c.append(s));
    EXPECT_EQ(text(s), c.expected);
  }
}

TEST(CwstringFormat, OutputMustFitWholeBehindTheText) {
  // Capacity 8 holding "abc": room 5, so at most 4 units.
  cwstring s = withRoom(8, u"abc");
  EXPECT_FALSE(s.appendFormat(u"%d", 12345));
  EXPECT_EQ(text(s), u"abc");
  // "12" alone would fit, but the whole output is five units, so not even the literal part may
  // appear.
  EXPECT_FALSE(s.appendFormat(u"12%s", u"345"));
  EXPECT_EQ(text(s), u"abc");
  EXPECT_TRUE(s.appendFormat(u"%d", 1234));
  EXPECT_EQ(text(s), u"abc1234");
  // Room 1 now: nothing more fits.
  EXPECT_FALSE(s.appendFormat(u"x"));
  EXPECT_EQ(text(s), u"abc1234");
}

TEST(CwstringFormat, NoRoomOrEmptyOutputFails) {
  cwstring none;
  EXPECT_FALSE(none.appendFormat(u"x"));
  // A text converted from UTF-8 has its length as capacity: no room at all.
  cwstring converted("\xE2\x82\xAC");
  ASSERT_EQ(converted.capacity(), 1U);
  EXPECT_FALSE(converted.appendFormat(u"x"));
  EXPECT_EQ(text(converted), u"\u20ac");
  cwstring s = withRoom(16, u"ab");
  // Room is plentiful here; producing no units is itself reported as false.
  EXPECT_FALSE(s.appendFormat(u""));
  EXPECT_FALSE(s.appendFormat(u"%s", u""));
  EXPECT_FALSE(s.appendFormat(nullptr));
  EXPECT_EQ(text(s), u"ab");
}

TEST(CwstringFormat, RefusedFormatsLeaveTextAndArgumentsAlone) {
  // Starts at -1 so that any store made through %n would show.
  int written = -1;
  cwstring s = withRoom(64, u"ab");
  EXPECT_FALSE(s.appendFormat(u"x%n", &written));
  EXPECT_EQ(written, -1);
  EXPECT_FALSE(s.appendFormat(u"%*d", 5, 1));
  EXPECT_FALSE(s.appendFormat(u"%.*f", 2, 1.0));
  EXPECT_FALSE(s.appendFormat(u"%p", static_cast<void*>(&written)));
  EXPECT_FALSE(s.appendFormat(u"%Lf", 1.0L));
  // One past the largest accepted width, 999.
  EXPECT_FALSE(s.appendFormat(u"%1000d", 1));
  EXPECT_FALSE(s.appendFormat(u"%.1000f", 1.0));
  EXPECT_FALSE(s.appendFormat(u"%hf", 1.0));
  EXPECT_FALSE(s.appendFormat(u"%q"));
  EXPECT_FALSE(s.appendFormat(u"ok %"));
  EXPECT_EQ(text(s), u"ab");
  // The largest width still formats.
  cwstring wide = withRoom(1024, u"");
  EXPECT_TRUE(wide.appendFormat(u"%999d", 1));
  // 998 padding spaces plus one digit.
  EXPECT_EQ(wide.length(), 999U);
}

}  // namespace
