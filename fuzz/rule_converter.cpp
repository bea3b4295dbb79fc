// Fuzz target for the rule converter over an outside part 1 (a family-2 tag
// stream rich in rule tags): readRules, then writeScript into a full part and
// into a part whose room the input chooses. A failed writeScript leaves the
// part and its size as they were; a stored script is a plain tag 17 of at
// most 2000 bytes ending in its zero, and the stream is zero behind its end.
//   input: byte room / 8 | part 1 (at most 2028 bytes, zero-filled)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/tracked_alloc.h"
#include "vcaconfig/config_decoder.h"
#include "vcaconfig/configuration.h"
#include "vcaconfig/rule_converter.h"

namespace {

constexpr uint8_t kFill = 0xA5;

void checkWrite(C_VCAConfigConverter_tarsel2_to_ruleengine3& converter, uint32_t room) {
  uint8_t part[kVCAPartSize];
  std::memset(part, kFill, sizeof part);
  uint32_t size = room;
  if (!converter.writeScript(part, &size)) {
    if (size != room) std::abort();
    for (uint8_t byte : part) {
      if (byte != kFill) std::abort();
    }
    return;
  }
  if (size > room || size > kVCAPartSize) std::abort();
  for (uint32_t i = size; i < room && i < kVCAPartSize; ++i) {
    if (part[i] != 0) std::abort();
  }
  C_VCAConfigDecoder d;
  if (!d.open(C_BitReader(part, size))) return;  // version and end tag only
  if (d.getVersion() != rule_script::kScriptPartVersion) std::abort();
  do {
    if (d.getTagId() != 17) continue;
    VCAScript script;
    if (!d.readScript(&script) || script.encoding != 0 || script.length == 0 ||
        script.bytes[script.length - 1] != 0 ||
        std::strlen(reinterpret_cast<const char*>(script.bytes)) != script.length - 1) {
      std::abort();
    }
  } while (d.nextTag());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kVCAPartSize + 1) return 0;
  const int64_t live = tracked::liveBlocks();
  {
    uint8_t part1[kVCAPartSize] = {};
    std::memcpy(part1, data + 1, size - 1);
    std::unique_ptr<C_VCAConfigConverter_tarsel2_to_ruleengine3> converter(
        C_VCAConfigConverter_tarsel2_to_ruleengine3::create());
    if (converter == nullptr || !converter->readRules(part1, kVCAPartSize)) std::abort();
    checkWrite(*converter, kVCAPartSize);
    checkWrite(*converter, static_cast<uint32_t>(data[0]) * 8);
  }
  if (tracked::liveBlocks() != live) std::abort();
  return 0;
}
