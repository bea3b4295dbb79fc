// The plug-in log's stream: opening in append mode and closing.
#include "foundation/plugin_log.h"

#include <ios>
#include <new>

std::ostream& operator<<(std::ostream& out, LogHex hex) {
  const std::ios_base::fmtflags flags = out.flags();
  out << std::hex << std::nouppercase << hex.value;
  out.flags(flags);
  return out;
}

std::ostream& operator<<(std::ostream& out, const mstring& text) { return out << text.text(); }

void PluginLog::open(const mstring& name) {
  // A borrowed name is copied into a buffer of the log's own.
  fileName = cstring(name.toOwned());
  if (stream != nullptr) stream->close();
  stream.reset(new (std::nothrow) std::ofstream());
  if (stream == nullptr) return;
  // On this platform a file opened for writing stays readable by others.
  stream->open(name.text(), std::ios::out | std::ios::app);
}

PluginLog::~PluginLog() {
  if (stream != nullptr) {
    stream->close();  // a failed close sets the failbit; nothing else to do
    stream.reset();
  }
  fileName.release();
}
