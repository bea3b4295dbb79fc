#include "platform/win_string.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace {

std::u16string toWide(const std::string& text) {
  WCHAR out[64] = {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out, 64);
  return std::u16string(out, out + (n > 0 ? n : 0));
}

std::string toNarrow(const std::u16string& text) {
  char out[64] = {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out, 64, nullptr, nullptr);
  return std::string(out, out + (n > 0 ? n : 0));
}

TEST(WinString, ConvertsEveryLengthOfSequenceBothWays) {
  const std::string utf8 = "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80";  // a, a-umlaut, euro sign, emoji
  const std::u16string utf16 = u"a\u00E4\u20AC\U0001F600";
  EXPECT_EQ(toWide(utf8), utf16);
  EXPECT_EQ(toNarrow(utf16), utf8);
}

TEST(WinString, InvalidInputBecomesReplacementCharacters) {
  EXPECT_EQ(toWide("\xC0\xAF"), u"\uFFFD\uFFFD");         // overlong form
  EXPECT_EQ(toWide("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
  EXPECT_EQ(toWide("x\xE2\x82"), u"x\uFFFD");               // cut sequence: one maximal subpart
  EXPECT_EQ(toNarrow(std::u16string(1, u'\xD800') + u"b"), "\xEF\xBF\xBD" "b");
  EXPECT_EQ(toNarrow(std::u16string(1, u'\xDC00')), "\xEF\xBF\xBD");
}

TEST(WinString, CountsTerminatorAsksForSizeAndRefusesSmallOutput) {
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, nullptr, 0), 3);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E4", -1, nullptr, 0, nullptr, nullptr), 3);
  WCHAR small[2] = {u'x', u'x'};
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, small, 2), 0);
  char narrow[2] = {};
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", 1, narrow, 2, nullptr, nullptr), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, nullptr, -1, nullptr, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", 0, nullptr, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "ab", -1, nullptr, 0), 0);
}

TEST(WinString, UserLanguageComesFromTheEnvironment) {
  const char* saved[3] = {getenv("LC_ALL"), getenv("LC_MESSAGES"), getenv("LANG")};
  const std::string keep[3] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "", saved[2] ? saved[2] : ""};
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  setenv("LANG", "de_DE.UTF-8", 1);
  char name[64];
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, name, 64), 3);
  EXPECT_STREQ(name, "de");
  setenv("LC_MESSAGES", "fr_CA", 1);
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, name, 64), 3);
  EXPECT_STREQ(name, "fr");
  setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, name, 64), 3);
  EXPECT_STREQ(name, "en");
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, name, 2), 0);
  const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (int i = 0; i < 3; ++i) {
    if (saved[i] != nullptr) {
      setenv(names[i], keep[i].c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

}  // namespace
