// PluginLog: the text log file of one plug-in object. The plug-in fills in the
// level from VcaLogLevel, opens the log once while it is constructed, and
// writes lines through writeLine; a line is written only when the stream
// exists and the level holds every bit of the line's mask (one severity bit in
// bits 7..0 and one category bit in bits 23..8). The log adds no time stamp or
// prefix. It has no lock: it belongs to one plug-in object, whose lock rules
// apply.
#pragma once
#include <cstdint>
#include <fstream>
#include <memory>
#include <ostream>

#include "foundation/mstring.h"

// A number written in lower-case hexadecimal without leading zeros.
struct LogHex {
  uint32_t value;
};
std::ostream& operator<<(std::ostream& out, LogHex hex);
std::ostream& operator<<(std::ostream& out, const mstring& text);

class PluginLog {
 public:
  static constexpr uint32_t kSeverityMask = 0x000000FF;
  static constexpr uint32_t kCategoryMask = 0x00FFFF00;

  PluginLog() = default;
  // Closes the stream (a failed close only marks it failed), frees it, then
  // releases the file name.
  ~PluginLog();
  PluginLog(const PluginLog&) = delete;
  PluginLog& operator=(const PluginLog&) = delete;

  // True when `level` allows opening: a severity bit and a category bit.
  [[nodiscard]] static bool levelOpens(uint32_t level) {
    return (level & kSeverityMask) != 0 && (level & kCategoryMask) != 0;
  }

  // Keeps an owned copy of the name and creates the stream on it: append mode,
  // text, shared with other readers. A file that cannot be opened leaves a
  // failed stream that ignores every write; nothing is reported.
  void open(const mstring& name);

  [[nodiscard]] bool wants(uint32_t mask) const { return stream != nullptr && (level & mask) == mask; }

  // One line: the parts as given, then a line end; flushed at once so that the
  // file can be read while the plug-in runs.
  template <typename... Parts>
  void writeLine(uint32_t mask, const Parts&... parts) {
    if (!wants(mask)) return;
    (*stream << ... << parts) << '\n';
    stream->flush();
  }

  // Fields read and written directly by the plug-in object.
  cstring fileName;
  uint32_t level = 0;
  std::unique_ptr<std::ofstream> stream;
  int dumpCounter = 0;
};
