/*
 * Checks how Time64 turns text and clock readings into a tick count and back. The count runs at
 * 90000 per second from the start of 2000 and occupies the low 51 bits of the value. Table tests
 * fix each direction, and a round trip joins them. Parsing reports bad input as 0, which is also
 * the value of the starting instant.
 */
#include "zelmov/time64.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win_time.h"

namespace {

// The default form has 23 characters and a terminator, so 26 bytes hold it uncut.
std::string text(Time64 t) {
  char buffer[26];
  return Time64::formatDefault(t, buffer, sizeof buffer);
}

TEST(Time64Format, Table) {
  struct Case {
    uint64_t value;
    const char* expected;
  };
  // One millisecond is 90 ticks, so 45000 ticks print as .500. Shifting 0xFFF8 by 48 sets bits 51
  // to 63, exactly those above the count.
  const Case cases[] = {
      {0, "2000.01.01T00:00:00.000"},
      {90000, "2000.01.01T00:00:01.000"},
      {(uint64_t{1} << 51) | 90000, "2000.01.01T00:00:01.000"},  // bits above the count are ignored
      {uint64_t{0xFFF8} << 48 | 45000, "2000.01.01T00:00:00.500"},
      {86400ull * 90000, "2000.01.02T00:00:00.000"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(Time64(c.value)), c.expected) << c.value;
  // The largest count is about 792.8 years, which ends in 2792.
  EXPECT_EQ(text(Time64(Time64::kTickMask)).substr(0, 5), "2792.");
}

TEST(Time64Format, CutToFitAndTerminated) {
  char buffer[8] = "xxxxxxx";
  // Size 5 leaves room for four characters and the terminator.
  EXPECT_STREQ(Time64::formatDefault(Time64(0), buffer, 5), "2000");
  char untouched[4] = "abc";
  EXPECT_EQ(Time64::formatDefault(Time64(0), untouched, 0), untouched);
  EXPECT_STREQ(untouched, "abc");
  EXPECT_EQ(Time64::formatDefault(Time64(0), nullptr, 10), nullptr);
}

TEST(Time64Parse, Table) {
  struct Case {
    const char* text;
    uint64_t ticks;
  };
  // Digits beyond milliseconds are turned into ticks and rounded down: in .123456 the last 456
  // microseconds give 456 * 90 / 1000 = 41.
  const Case cases[] = {
      {"01:30", 90 * 90000ull},
      {"1:02:03", 3723 * 90000ull},
      {"45", 45 * 90000ull},
      {"00:00:01.5", 90000 + 500 * 90},
      {"00:00:00.123456", 123 * 90 + 41},
      {"00:00:00.1234", 123 * 90 + 36},
      {"2000-01-01T00:00:00.000", 0},
      {"2000-01-01T00:00:01", 90000},
      {"2000-01-02", 86400ull * 90000},  // a date alone is midnight
      {"2000-01-01-01T00:00:00", 0},      // a third "-"
      {"2000-01-01T00:00:00-1", 0},       // a "-" after "T"
      {"1:2:3:4", 0},                     // a third ":"
      {"1999-12-31T23:59:59", 0},         // before the count starts
      {"9999-01-01T00:00:00", 0},         // past the 51-bit count
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Time64::parse(c.text).value, c.ticks) << c.text;
  EXPECT_EQ(Time64::parse(nullptr).value, 0u);
}

TEST(Time64Parse, RoundTripThroughTheDefaultForm) {
  // The date is read with "-" but printed with ".", so the two texts differ by design of the
  // forms.
  EXPECT_EQ(text(Time64::parse("2020-11-09T14:05:03.250")), "2020.11.09T14:05:03.250");
}

TEST(Time64Parse, HugeNumbersDoNotWrap) {
  // Every field saturates; the result is a duration far past the count: 0.
  EXPECT_EQ(Time64::parse("99999999999999999999:99999999999999999999:9999999999999").value, 0u);
  // The fraction saturates at 999 ms and 999 microseconds: 89910 + 89 ticks, one short of a full
  // second.
  EXPECT_EQ(Time64::parse("0.99999999999999999999").value, 999 * 90 + 89u);
}

TEST(Time64Clock, FollowsTheFixedClock) {
  // The third field is the day of the week, so the day of the month is the 4 after it.
  const SYSTEMTIME local{2021, 3, 0, 4, 5, 6, 7, 8};
  const SYSTEMTIME utc{2021, 3, 0, 4, 4, 6, 7, 8};
  platformSetFixedClock(&local, &utc);
  const std::string localText = text(Time64::nowLocal());
  const std::string utcText = text(Time64::nowUtc());
  // Back to the real clock before the checks, so later tests are not affected.
  platformSetFixedClock(nullptr, nullptr);
  EXPECT_EQ(localText, "2021.03.04T05:06:07.008");
  EXPECT_EQ(utcText, "2021.03.04T04:06:07.008");
}

}  // namespace
