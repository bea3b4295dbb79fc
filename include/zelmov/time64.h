// Time64: the timestamp that crosses the host interface. 90 kHz ticks since
// 2000-01-01 00:00:00 UTC in bits 50..0; bits 63..51 are not part of the count.
// Passed by value as one 8-byte word.
#pragma once
#include <cstddef>
#include <cstdint>

class Time64 {
 public:
  static constexpr uint64_t kTickMask = (uint64_t{1} << 51) - 1;
  static constexpr uint64_t kTicksPerSecond = 90000;

  constexpr Time64() = default;
  constexpr explicit Time64(uint64_t raw) : value(raw) {}

  constexpr uint64_t ticks() const { return value & kTickMask; }
  friend constexpr bool operator==(Time64 a, Time64 b) { return a.value == b.value; }

  // The operations below live in the module's foundation library; they are
  // not part of what a host links against.

  // Wall clock (local time taken as if it were UTC, or UTC); 0 when the
  // platform cannot convert it.
  static Time64 nowLocal();
  static Time64 nowUtc();
  // Prints year, month, day, hour, minute, second and millisecond (UTC) with
  // the printf-style `format`, cut to fit and always terminated. A null buffer
  // or a size of 0 leaves the buffer untouched. Returns the buffer.
  static char* format(Time64 time, char* buffer, size_t size, const char* format);
  // The same with "%04d.%02d.%02dT%02d:%02d:%02d.%03d".
  static char* formatDefault(Time64 time, char* buffer, size_t size);
  // Reads YYYY-MM-DDThh:mm:ss.fff and its shorter forms (hh:mm:ss, mm:ss, ss,
  // each with an optional fraction). 0 for a malformed text and for a date
  // that the count cannot hold (before 2000 or past its 51-bit range).
  static Time64 parse(const char* text);

  uint64_t value = 0;
};

static_assert(sizeof(Time64) == 8);
