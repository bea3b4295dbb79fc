// Fuzz target for getOption and setOption with keys, values and buffer sizes
// from outside bytes, on one plug-in object kept across inputs.
//
// Input: steps, each {op byte, key byte, value length byte, value bytes};
// the last is cut to what remains. Op bits 1..0: 0 getOption, 1 setOption,
// 2 setOption with a null value, 3 the editor's change report (which tells a
// property panel, if one was set). Op bits 7..2 give getOption's buffer size
// (0..61; 62 is a size of -1; 63 asks with a null buffer). Key bytes below 0xC0 pick one of the
// known keys (or a near miss); from 0xC0 on the value bytes are the key too.
// Answers must stay inside the buffer and agree with the whole answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plugin/plugin.h"
#include "reused_plugin.h"

namespace {

constexpr size_t kMaxInput = 4096;
constexpr int kNullBuffer = 63;
constexpr int kNegativeSize = 62;
constexpr size_t kGuard = 16;
constexpr char kFill = 0x5A;
// Larger than every answer.
constexpr int kWholeSize = 4096;

const char* const kKeys[] = {"alarmStateInfo", "helpPath",      "searchlayer", "info",
                             "canConvertFrom", "configMode",    "propertyPanel", "",
                             "searchLayer",    "alarmStateInfo ", "info\n",     "configmode"};
constexpr size_t kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);

// The answer in a buffer of `size` bytes against the whole answer: the same
// length, the text itself when it fits (terminated when shorter than the
// buffer), an empty text when it does not; nothing past the buffer.
void checkGet(ZelmovPlus::Plugin& plugin, const char* key, int size) {
  if (size == kNullBuffer) {
    if (plugin.getOption(key, nullptr, 0) < 0) std::abort();
    return;
  }
  char whole[kWholeSize];
  const int wholeLength = plugin.getOption(key, whole, kWholeSize);
  if (wholeLength < 0 || wholeLength >= kWholeSize) std::abort();
  char out[kNullBuffer + kGuard];
  std::memset(out, kFill, sizeof(out));
  if (size == kNegativeSize) {
    // A size below 1 takes nothing.
    if (plugin.getOption(key, out, -1) != wholeLength) std::abort();
    for (char c : out) {
      if (c != kFill) std::abort();
    }
    return;
  }
  const int length = plugin.getOption(key, out, size);
  if (length != wholeLength) std::abort();
  for (size_t i = static_cast<size_t>(size); i < sizeof(out); ++i) {
    if (out[i] != kFill) std::abort();
  }
  if (length <= size) {
    if (std::memcmp(out, whole, static_cast<size_t>(length)) != 0) std::abort();
    if (length < size && out[length] != '\0') std::abort();
  } else if (size > 0 && out[0] != '\0') {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  static ReusedPlugin reused;
  ZelmovPlus::Plugin& plugin = reused.get();
  size_t pos = 0;
  while (size - pos >= 2) {
    const uint8_t op = data[pos];
    const uint8_t keyByte = data[pos + 1];
    pos += 2;
    size_t n = pos < size ? data[pos++] : 0;
    if (n > size - pos) n = size - pos;
    // Terminated copies of exactly the value's size.
    const std::string value(reinterpret_cast<const char*>(data + pos), n);
    pos += n;
    const std::string key = keyByte >= 0xC0 ? value : kKeys[keyByte % kKeyCount];
    switch (op & 3) {
      case 0:
        checkGet(plugin, key.c_str(), op >> 2);
        break;
      case 1:
        (void)plugin.setOption(key.c_str(), value.c_str());
        break;
      case 2:
        (void)plugin.setOption(key.c_str(), nullptr);
        break;
      default:
        plugin.onEditorChanged();
        break;
    }
  }
  checkGet(plugin, nullptr, 8);
  (void)plugin.setOption(nullptr, "1");
  // Back to a fresh object's options.
  (void)plugin.setOption("searchlayer", "-1");
  (void)plugin.setOption("configMode", "");
  (void)plugin.setOption("propertyPanel", nullptr);
  reused.settle();
  return 0;
}
