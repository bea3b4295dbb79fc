// Clock and calendar conversions in the Windows shapes, computed with a
// proleptic Gregorian calendar so that no time-zone database is involved.
#include "platform/win_time.h"

#include <ctime>
#include <mutex>

namespace {

constexpr uint64_t kTicksPerMilli = 10000;
constexpr uint64_t kTicksPerSecond = 10000000;
constexpr uint64_t kTicksPerDay = 86400 * kTicksPerSecond;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kDaysTo1970 = 134774;

std::mutex gClockMutex;
bool gClockFixed = false;
SYSTEMTIME gFixedLocal{};
SYSTEMTIME gFixedUtc{};

bool isLeap(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int64_t year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a civil date (Howard Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

void fromTm(const std::tm& tm, long nanos, SYSTEMTIME* out) {
  out->wYear = static_cast<WORD>(tm.tm_year + 1900);
  out->wMonth = static_cast<WORD>(tm.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  out->wDay = static_cast<WORD>(tm.tm_mday);
  out->wHour = static_cast<WORD>(tm.tm_hour);
  out->wMinute = static_cast<WORD>(tm.tm_min);
  out->wSecond = static_cast<WORD>(tm.tm_sec > 59 ? 59 : tm.tm_sec);
  out->wMilliseconds = static_cast<WORD>(nanos / 1000000);
}

void readClock(SYSTEMTIME* out, bool local) {
  {
    std::lock_guard<std::mutex> guard(gClockMutex);
    if (gClockFixed) {
      *out = local ? gFixedLocal : gFixedUtc;
      return;
    }
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm tm{};
  if (local) {
    localtime_r(&now.tv_sec, &tm);
  } else {
    gmtime_r(&now.tv_sec, &tm);
  }
  fromTm(tm, now.tv_nsec, out);
}

}  // namespace

void GetLocalTime(SYSTEMTIME* out) { readClock(out, true); }

void GetSystemTime(SYSTEMTIME* out) { readClock(out, false); }

BOOL SystemTimeToFileTime(const SYSTEMTIME* in, FILETIME* out) {
  if (in == nullptr || out == nullptr) return FALSE;
  if (in->wYear < 1601 || in->wYear > 30827 || in->wMonth < 1 || in->wMonth > 12 || in->wDay < 1 ||
      in->wDay > daysInMonth(in->wYear, in->wMonth) || in->wHour > 23 || in->wMinute > 59 ||
      in->wSecond > 59 || in->wMilliseconds > 999) {
    return FALSE;
  }
  const int64_t days = daysFromCivil(in->wYear, in->wMonth, in->wDay) + kDaysTo1970;
  const uint64_t ticks = static_cast<uint64_t>(days) * kTicksPerDay +
                         ((in->wHour * 60ull + in->wMinute) * 60ull + in->wSecond) * kTicksPerSecond +
                         in->wMilliseconds * kTicksPerMilli;
  out->dwLowDateTime = static_cast<DWORD>(ticks);
  out->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* in, SYSTEMTIME* out) {
  if (in == nullptr || out == nullptr) return FALSE;
  const uint64_t ticks = (static_cast<uint64_t>(in->dwHighDateTime) << 32) | in->dwLowDateTime;
  if (ticks >> 63) return FALSE;
  const int64_t days = static_cast<int64_t>(ticks / kTicksPerDay);
  const uint64_t rest = ticks % kTicksPerDay;
  int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  civilFromDays(days - kDaysTo1970, year, month, day);
  out->wYear = static_cast<WORD>(year);
  out->wMonth = static_cast<WORD>(month);
  out->wDay = static_cast<WORD>(day);
  // 1601-01-01 was a Monday.
  out->wDayOfWeek = static_cast<WORD>((days + 1) % 7);
  const uint64_t seconds = rest / kTicksPerSecond;
  out->wHour = static_cast<WORD>(seconds / 3600);
  out->wMinute = static_cast<WORD>(seconds / 60 % 60);
  out->wSecond = static_cast<WORD>(seconds % 60);
  out->wMilliseconds = static_cast<WORD>(rest % kTicksPerSecond / kTicksPerMilli);
  return TRUE;
}

void platformSetFixedClock(const SYSTEMTIME* local, const SYSTEMTIME* utc) {
  std::lock_guard<std::mutex> guard(gClockMutex);
  gClockFixed = local != nullptr || utc != nullptr;
  if (local != nullptr) gFixedLocal = *local;
  if (utc != nullptr) gFixedUtc = *utc;
  if (local == nullptr && utc != nullptr) gFixedLocal = *utc;
  if (utc == nullptr && local != nullptr) gFixedUtc = *local;
}
