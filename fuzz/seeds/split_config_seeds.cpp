// Writes the seed corpus of the split_config fuzz target with our own tag
// stream encoder: plain blobs of each part kind, blobs with nested parts of
// every kind, a long-form variable part and a few cut copies. Build and run
// from the source tree after a default build:
//   g++ -std=c++20 -Isrc -Isrc/platform/include fuzz/seeds/split_config_seeds.cpp \
//     build/default/src/vcaconfig/libzelmov_vcaconfig.a build/default/src/foundation/libzelmov_foundation.a \
//     -Lbuild/default/src/platform -lzelmov_platform -Wl,-rpath,build/default/src/platform \
//     -o /tmp/split-seeds && /tmp/split-seeds fuzz/corpus/split_config
#include <cstdio>
#include <string>
#include <vector>

#include "vcaconfig/config_encoder.h"

namespace {

void save(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes, size_t size) {
  FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(bytes.data(), 1, size, file);
  std::fclose(file);
}

// version, one tag 13 of `filler` bytes, tag 15, end tag.
std::vector<uint8_t> plain(uint32_t version, size_t filler) {
  std::vector<uint8_t> buffer(filler + 64);
  C_VCAConfigEncoder encoder(C_BitWriter(buffer.data(), static_cast<uint32_t>(buffer.size())));
  std::vector<uint8_t> payload(filler, 0x5A);
  const uint8_t five[5] = {1, 2, 3, 4, 5};
  if (!encoder.begin(version) || !encoder.putTag(13, payload.data(), static_cast<int>(filler)) ||
      !encoder.putTag(15, five, 5) || !encoder.end()) {
    return {};
  }
  buffer.resize(encoder.getWriter().bytesUsed());
  return buffer;
}

std::vector<uint8_t> withNested(const std::vector<std::vector<uint8_t>>& inner) {
  size_t total = 16;
  for (const auto& part : inner) total += part.size() + 8;
  std::vector<uint8_t> buffer(total);
  C_VCAConfigEncoder encoder(C_BitWriter(buffer.data(), static_cast<uint32_t>(buffer.size())));
  if (!encoder.begin(0x7A510F0B)) return {};
  uint8_t prefix = 1;
  for (const auto& part : inner) {
    if (!encoder.putNested(part.data(), static_cast<int>(part.size()), prefix++)) return {};
  }
  if (!encoder.end()) return {};
  buffer.resize(encoder.getWriter().bytesUsed());
  return buffer;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const std::string folder = argv[1];
  const auto motion = plain(0x7A510009, 40);
  const auto common = plain(0x08000110, 20);
  const auto third = plain(0x04000001, 12);
  const auto variable = plain(0x02000001, 300);
  save(folder, "plain-7a510009", motion, motion.size());
  save(folder, "plain-08000110", common, common.size());
  save(folder, "plain-00030001", plain(0x00030001, 8), plain(0x00030001, 8).size());
  const auto all = withNested({motion, common, third, variable});
  save(folder, "nested-all-kinds", all, all.size());
  save(folder, "nested-cut", all, all.size() / 2);
  const auto twice = withNested({plain(0x7A510009, 200), plain(0x7A510008, 10)});
  save(folder, "nested-same-kind-twice", twice, twice.size());
  const auto longVariable = withNested({plain(0x02000002, 0x8100)});
  save(folder, "nested-long-variable", longVariable, longVariable.size());
  const auto tooLong = withNested({plain(0x7A510009, 2008)});
  save(folder, "nested-2029", tooLong, tooLong.size());
  std::vector<uint8_t> emptyNested = {0x7A, 0x51, 0x0F, 0x0B, 0x00, 0x10, 0x00, 0x00, 0, 0, 0, 0};
  save(folder, "nested-empty", emptyNested, emptyNested.size());
  return 0;
}
