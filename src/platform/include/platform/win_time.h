// Wall-clock time and the FILETIME/SYSTEMTIME conversions, with a hook that
// fixes the clock for tests.
#pragma once
#include "platform/export.h"
#include "platform/win_types.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// 100-ns intervals since 1601-01-01 00:00 UTC, split in two 32-bit halves.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

extern "C" {
ZPLATFORM_API void GetLocalTime(SYSTEMTIME* out);
ZPLATFORM_API void GetSystemTime(SYSTEMTIME* out);
// FALSE when a field is out of range (year below 1601 or above 30827, month
// outside 1..12, day outside its month, hour, minute, second or millisecond
// out of range).
ZPLATFORM_API BOOL SystemTimeToFileTime(const SYSTEMTIME* in, FILETIME* out);
// FALSE when the value has bit 63 set.
ZPLATFORM_API BOOL FileTimeToSystemTime(const FILETIME* in, SYSTEMTIME* out);

// Test hook: while set, GetLocalTime and GetSystemTime answer these values.
// Null for both returns to the real clock.
ZPLATFORM_API void platformSetFixedClock(const SYSTEMTIME* local, const SYSTEMTIME* utc);
}
