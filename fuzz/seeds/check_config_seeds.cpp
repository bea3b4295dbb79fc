// Writes the seed corpus of the check_config fuzz target with our own tag
// stream encoder: for every other known version, a configuration built from
// that version's table (each allowed tag, defaults where the table has them,
// an unexpected tag, an over-long tag, a free tag from 0xFF00 on) nested with
// a common part holding the script tag and differing copies of the shared
// tags; some seeds leave the required tags out, some lower the capabilities.
// Build and run from the source tree after a default build:
//   g++ -std=c++20 -Isrc -Isrc/platform/include fuzz/seeds/check_config_seeds.cpp \
//     build/default/src/vcaconfig/libzelmov_vcaconfig.a build/default/src/foundation/libzelmov_foundation.a \
//     -Lbuild/default/src/platform -lzelmov_platform -Wl,-rpath,build/default/src/platform \
//     -o /tmp/check-seeds && /tmp/check-seeds fuzz/corpus/check_config
#include <cstdio>
#include <string>
#include <vector>

#include "vcaconfig/checker_tables.h"
#include "vcaconfig/config_encoder.h"

namespace {

namespace tables = vca_checker_tables;
using Bytes = std::vector<uint8_t>;

void save(const std::string& folder, const std::string& name, const Bytes& bytes) {
  FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

class Stream {
 public:
  explicit Stream(uint32_t version) : buffer_(4096), encoder_(C_BitWriter(buffer_.data(), 4096)) {
    ok_ = encoder_.begin(version);
  }
  void tag(uint32_t id, const Bytes& payload) {
    ok_ = ok_ && encoder_.putTag(static_cast<uint16_t>(id), payload.data(), static_cast<int>(payload.size()));
  }
  void nested(const Bytes& inner, uint8_t prefix) {
    ok_ = ok_ && encoder_.putNested(inner.data(), static_cast<int>(inner.size()), prefix);
  }
  Bytes finish() {
    if (!ok_ || !encoder_.end()) return {};
    return Bytes(buffer_.begin(), buffer_.begin() + encoder_.getWriter().bytesUsed());
  }

 private:
  Bytes buffer_;
  C_VCAConfigEncoder encoder_;
  bool ok_ = false;
};

Bytes payloadFor(const VCATagRule& rule, uint8_t fill) {
  if (rule.defaultTag != nullptr) {
    const uint32_t length = (rule.defaultTag[2] << 8) | rule.defaultTag[3];
    return Bytes(rule.defaultTag + 4, rule.defaultTag + 4 + length);
  }
  Bytes payload(rule.size != 0 ? static_cast<size_t>(rule.size) : 3u, fill);
  if (rule.tag == 9 && !payload.empty()) payload[0] = 0xF0;  // claims capability 1
  if (rule.tag == 31) payload = {1, 9};                      // capability 4 present
  return payload;
}

Bytes seed(const tables::CheckedVersion& entry, uint8_t index, uint32_t capabilities, bool withRequired) {
  Stream part1(entry.version);
  Stream part2(0x08000110);
  part2.tag(17, {1, 0, 1, 0, 'a', 'b'});
  bool overLong = false;
  for (uint32_t i = 0; i < entry.ruleCount; ++i) {
    const VCATagRule& rule = entry.rules[i];
    const bool required = (rule.flags & vca_tag_rule::kRequiredPart1) != 0;
    if ((rule.flags & vca_tag_rule::kAllowedInPart1) != 0 && (withRequired || !required)) {
      part1.tag(rule.tag, payloadFor(rule, 0x11));
    }
    if ((rule.flags & vca_tag_rule::kShared) != 0) part2.tag(rule.tag, payloadFor(rule, 0x22));
    if (!overLong && (rule.flags & vca_tag_rule::kExactSize) != 0) {
      part1.tag(rule.tag, Bytes(static_cast<size_t>(rule.size) + 2, 0x33));
      overLong = true;
    }
  }
  part1.tag(99, {0x63});
  part1.tag(0xFF20, {0x20});
  part2.tag(0xFF20, {0x20});
  Stream outer(entry.version);
  outer.nested(part1.finish(), 1);
  outer.nested(part2.finish(), 2);
  const Bytes blob = outer.finish();
  Bytes out = {index, static_cast<uint8_t>(capabilities >> 24), static_cast<uint8_t>(capabilities >> 16),
               static_cast<uint8_t>(capabilities >> 8), static_cast<uint8_t>(capabilities)};
  out.insert(out.end(), blob.begin(), blob.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const std::string folder = argv[1];
  for (uint32_t i = 0; i < tables::kVersionCount; i += 2) {
    const tables::CheckedVersion& entry = tables::checkedVersions()[i];
    const uint32_t capabilities = (i % 3 == 0) ? 0x00010000 : (i % 3 == 1) ? 0x00030000 : 0;
    char name[64];
    std::snprintf(name, sizeof(name), "%08x-%s", entry.version, i % 4 == 0 ? "without-required" : "full");
    save(folder, name, seed(entry, static_cast<uint8_t>(i), capabilities, i % 4 != 0));
  }
  return 0;
}
