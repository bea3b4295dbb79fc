#include "platform/win_time.h"

#include <gtest/gtest.h>

namespace {

TEST(WinTime, FileTimeRoundTripAndValidation) {
  const SYSTEMTIME st{2000, 1, 0, 1, 0, 0, 0, 0};
  FILETIME f{};
  ASSERT_TRUE(SystemTimeToFileTime(&st, &f));
  const uint64_t value = (uint64_t{f.dwHighDateTime} << 32) | f.dwLowDateTime;
  EXPECT_EQ(value, 0x01BF53EB256D4000ull);
  SYSTEMTIME back{};
  ASSERT_TRUE(FileTimeToSystemTime(&f, &back));
  EXPECT_EQ(back.wYear, 2000);
  EXPECT_EQ(back.wDayOfWeek, 6);  // a Saturday

  const SYSTEMTIME invalid[] = {
      {1600, 12, 0, 31, 0, 0, 0, 0}, {2001, 2, 0, 29, 0, 0, 0, 0}, {2000, 13, 0, 1, 0, 0, 0, 0},
      {2000, 1, 0, 1, 24, 0, 0, 0},  {2000, 1, 0, 0, 0, 0, 0, 0},
  };
  for (const SYSTEMTIME& s : invalid) EXPECT_FALSE(SystemTimeToFileTime(&s, &f)) << s.wYear << "-" << s.wMonth;
  const SYSTEMTIME leap{2000, 2, 0, 29, 0, 0, 0, 0};
  EXPECT_TRUE(SystemTimeToFileTime(&leap, &f));
}

}  // namespace
