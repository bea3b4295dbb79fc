// VcaRuleLog: the process-wide library log of the configuration library and
// the metadata codec. It opens on the first vcaLogIsOn of the process when the
// registry's VcaLogLevel has bit 0x40000 and VcaLogPath names a folder, as
// "<folder>/rule-YYYY-MM-DD-hh-mm-ss.log" (local time), and then stays open, or
// stays off, for the rest of the process. Messages are written as formatted,
// with no prefix; every message text carries its own line end.
//
// Calling pattern: `if (vcaLogIsOn(0)) vcaLogPrintf(text, ...);`. Format
// strings are our own literals only (checked by the compiler); outside text
// goes in as a "%s" argument, never as the format.
//
// Thread safety: no plug-in lock guards the log; the one-time opening is
// serialised internally and writes go through the stream's own locking.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/win_time.h"

// Level bit that switches the library log on.
inline constexpr uint32_t kRuleLogLevelBit = 0x40000;
// Capacity of the built file name, terminator included.
inline constexpr size_t kRuleLogNameSize = 2048;

// Whether the library log is open; the first call of the process reads the
// registry once and opens the file (see above). `level` is accepted and
// ignored: callers pass 0, 48 or 70.
[[nodiscard]] bool vcaLogIsOn(int level);

// When the log is open, writes the formatted text and returns 1; otherwise
// writes nothing and returns 0. Never opens the log itself.
[[gnu::format(printf, 1, 2)]] int vcaLogPrintf(const char* format, ...);

// Writes `text` as it is when the log is open (1); otherwise, or for a null
// text, 0.
int vcaLogWrite(const char* text);

// Formats into the caller's buffer and returns the characters written. -1 when
// formatting fails, when the buffer is null or of size 0, or when the text does
// not fit (the buffer then holds the text cut to size - 1 characters,
// terminated). Writes nothing to the log.
[[gnu::format(printf, 3, 4)]] int vcaLogSprintf(char* buffer, size_t size, const char* format, ...);

// Builds the library log's file name for `folder` at time `t` into `out`.
// False, with `out` holding no usable name, when the name would be cut to
// `size` or an argument is null: such a name is never opened.
[[nodiscard]] bool buildRuleLogName(char* out, size_t size, const char* folder, const SYSTEMTIME& t);

namespace rule_log {

// Test hook only: closes the stream and forgets the level, the folder and the
// registry-read flag, so the next vcaLogIsOn reads the registry again. The
// product never calls it (the log lives as long as the process); tests need it
// because the state is process-wide and each test wants a fresh first call.
void resetForTest();

// The name of the open log file, "" when the log is not open (tests).
[[nodiscard]] const char* openFileName();

}  // namespace rule_log
