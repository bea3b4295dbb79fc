// Time64 clock, text form and parser.
#include <cstdio>

#include "platform/win_time.h"
#include "zelmov/time64.h"

namespace {

// 2000-01-01 00:00:00 as a FILETIME (100-ns units since 1601).
constexpr uint64_t kEpochFileTime = 0x01BF53EB256D4000ull;
// Time64(0) prints as 2000.01.01T00:00:00.000, which is 23 characters, so a buffer needs 24 bytes
// to hold it whole.
constexpr const char* kDefaultFormat = "%04d.%02d.%02dT%02d:%02d:%02d.%03d";
// Numbers in a parsed text saturate here, so no field arithmetic can wrap.
constexpr uint64_t kNumberCap = 0xFFFFFFFFull;
// Fraction digits beyond this many are ignored.
constexpr int kMaxFractionDigits = 9;

uint64_t fileTimeValue(const FILETIME& f) {
  return (static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
}

// Nine ticks make 1000 FILETIME units (100 us), hence 90 ticks per millisecond. SYSTEMTIME carries
// whole milliseconds, so dividing first loses nothing. A date the system refuses and one before
// 2000 both give 0.
Time64 fromSystemTime(const SYSTEMTIME& st) {
  FILETIME f{};
  if (!SystemTimeToFileTime(&st, &f)) return Time64(0);
  const uint64_t value = fileTimeValue(f);
  if (value < kEpochFileTime) return Time64(0);
  return Time64((value - kEpochFileTime) / 1000 * 9);
}

uint64_t pow10(int n) {
  uint64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

}  // namespace

// The result keeps no time zone, so it differs from nowUtc by the local offset and the two cannot
// be compared directly.
Time64 Time64::nowLocal() {
  SYSTEMTIME st{};
  GetLocalTime(&st);
  return fromSystemTime(st);
}

Time64 Time64::nowUtc() {
  SYSTEMTIME st{};
  GetSystemTime(&st);
  return fromSystemTime(st);
}

char* Time64::format(Time64 time, char* buffer, size_t size, const char* format) {
  if (buffer == nullptr || size == 0) return buffer;
  // Dividing first drops up to 8 ticks: 100 ticks become 11000 units, which is 1.1 ms and prints
  // as 001.
  const uint64_t fileTime = time.ticks() / 9 * 1000 + kEpochFileTime;
  const FILETIME f{static_cast<DWORD>(fileTime), static_cast<DWORD>(fileTime >> 32)};
  SYSTEMTIME st{};
  FileTimeToSystemTime(&f, &st);  // cannot fail: the masked count is far below bit 63
  // The caller's format must take at most these seven int arguments, in this order; a longer text
  // is cut to size - 1 characters.
  std::snprintf(buffer, size, format, st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond,
                st.wMilliseconds);
  buffer[size - 1] = '\0';
  return buffer;
}

char* Time64::formatDefault(Time64 time, char* buffer, size_t size) {
  return format(time, buffer, size, kDefaultFormat);
}

// Each run of digits collects in number until the separator after it decides which field it was;
// the last run is assigned after the loop. Characters that are neither digits nor separators are
// skipped without ending a run.
Time64 Time64::parse(const char* text) {
  if (text == nullptr) return Time64(0);
  uint64_t number = 0;
  int digits = 0;
  int dashes = 0;
  int colons = 0;
  bool timePart = false;
  bool afterDot = false;
  uint64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

  auto separator = [&] {
    number = 0;
    digits = 0;
  };

  for (const char* p = text; *p != '\0'; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      if (afterDot && digits >= kMaxFractionDigits) continue;
      number = number * 10 + static_cast<uint64_t>(c - '0');
      if (number > kNumberCap) number = kNumberCap;
      ++digits;
    } else if (c == '-') {
      if (timePart || dashes >= 2) return Time64(0);
      (dashes == 0 ? year : month) = number;
      ++dashes;
      separator();
    } else if (c == 'T') {
      if (dashes == 2 && !timePart) day = number;
      timePart = true;
      separator();
    } else if (c == ':') {
      if (colons >= 2) return Time64(0);
      (colons == 0 ? hour : minute) = number;
      ++colons;
      separator();
    } else if (c == '.') {
      if (!afterDot) {
        // The first dot closes the seconds. With a single colon the text holds minutes and
        // seconds, so 2:30.5 moves the 2 from hour to minute.
        second = number;
        if (colons == 1) {
          minute = hour;
          hour = 0;
        }
        afterDot = true;
      }
      separator();
    }
  }

  uint64_t millis = 0;
  uint64_t extraTicks = 0;
  // The digit count scales the fraction: .5 gives 5 * 100 = 500 ms, while .1234567 gives 123 ms
  // and 4567 * 90 / 10000 = 41 extra ticks.
  if (afterDot) {
    if (digits < 3) {
      millis = number * pow10(3 - digits);
    } else {
      const uint64_t rest = pow10(digits - 3);
      millis = number / rest;
      extraTicks = number % rest * 90 / rest;
    }
  } else if (dashes == 2 && !timePart) {
    // A date alone: midnight of that day.
    day = number;
  } else {
    second = number;
    if (colons == 1) {
      minute = hour;
      hour = 0;
    }
  }

  // The bounds come before the WORD casts, which would wrap a year of 67560 to 2024. Month or day
  // 0 passes here and is refused by SystemTimeToFileTime, which is how 2:30 reaches the duration
  // formula at the end.
  const bool fitsCalendar = year <= 0xFFFF && month <= 12 && day <= 31 && hour <= 23 && minute <= 59 &&
                            second <= 59;
  SYSTEMTIME st{};
  FILETIME f{};
  if (fitsCalendar) {
    st = SYSTEMTIME{static_cast<WORD>(year),   static_cast<WORD>(month),  0,
                    static_cast<WORD>(day),    static_cast<WORD>(hour),   static_cast<WORD>(minute),
                    static_cast<WORD>(second), static_cast<WORD>(millis)};
  }
  if (fitsCalendar && SystemTimeToFileTime(&st, &f)) {
    const uint64_t value = fileTimeValue(f);
    if (value < kEpochFileTime) return Time64(0);  // before the count starts
    // diff * 9 / 1000 without the product, which could leave 64 bits.
    const uint64_t diff = value - kEpochFileTime;
    const uint64_t ticks = diff / 1000 * 9 + diff % 1000 * 9 / 1000 + extraTicks;
    return Time64(ticks > kTickMask ? 0 : ticks);
  }
  // Not a date: a time of day or a duration.
  const uint64_t ticks = ((hour * 60 + minute) * 60 + second) * kTicksPerSecond + millis * 90 + extraTicks;
  return Time64(ticks > kTickMask ? 0 : ticks);
}
