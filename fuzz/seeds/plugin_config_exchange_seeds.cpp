// Writes the seed corpus of the plugin_config_exchange fuzz target: an
// algorithm id and a display mode byte before configurations made by our own
// encoders (block format, motion format of both layouts, a nested blob) and a
// few short ones. Build and run from the source tree after a default build:
//   g++ -std=c++20 -Isrc -Iinclude -Isrc/platform/include fuzz/seeds/plugin_config_exchange_seeds.cpp \
//     build/default/src/plugin/libzelmov_plugin.a build/default/src/vcaconfig/libzelmov_vcaconfig.a \
//     build/default/src/foundation/libzelmov_foundation.a -Lbuild/default/src/platform -lzelmov_platform \
//     -Wl,-rpath,build/default/src/platform -o /tmp/exchange-seeds && /tmp/exchange-seeds fuzz/corpus/plugin_config_exchange
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugin/motion_config.h"
#include "vcaconfig/config_encoder.h"

namespace {

void save(const std::string& folder, const std::string& name, uint32_t id, uint8_t mode,
          const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
  if (file == nullptr) return;
  const uint8_t header[5] = {static_cast<uint8_t>(id >> 24), static_cast<uint8_t>(id >> 16),
                             static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), mode};
  std::fwrite(header, 1, sizeof(header), file);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::vector<uint8_t> blockBytes(uint32_t id) {
  BlockConfig block{};
  defaultBlockConfig(&block, id);
  block.mask[1][1] = 0;
  std::vector<uint8_t> bytes(kBlockEncodedSize);
  int length = 0;
  if (encodeBlockConfig(block, bytes.data(), kBlockEncodedSize, &length) != 0) return {};
  return bytes;
}

std::vector<uint8_t> motionBytes(uint32_t version) {
  auto config = std::make_unique<MotionConfig>();
  std::memset(config.get(), 0, sizeof(MotionConfig));
  config->type = 1;
  config->versionWord = version;
  BlockConfig block{};
  defaultBlockConfig(&block, 0x7A510009);
  block.threshold = 900;
  config->fromBlockConfig(block);
  config->items.grid.columns = block.columns;
  config->items.grid.rows = block.rows;
  std::vector<uint8_t> bytes(2028);
  const int length = config->encode(bytes.data(), 2028);
  if (length <= 0) return {};
  bytes.resize(static_cast<size_t>(length));
  return bytes;
}

std::vector<uint8_t> nested(const std::vector<uint8_t>& inner) {
  std::vector<uint8_t> bytes(inner.size() + 32);
  C_VCAConfigEncoder encoder(C_BitWriter(bytes.data(), static_cast<uint32_t>(bytes.size())));
  if (!encoder.begin(0x7A510009) || !encoder.putNested(inner.data(), static_cast<int>(inner.size()), 0) ||
      !encoder.end()) {
    return {};
  }
  bytes.resize(encoder.getWriter().bytesUsed());
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const std::string folder = argv[1];
  save(folder, "block-7a510003", 0x7A510003, 1, blockBytes(0x7A510008));
  save(folder, "block-needs-conversion", 0x7A510008, 1, blockBytes(0x7A510008));
  save(folder, "block-select-first", 0x7A510608, 1, blockBytes(0x7A510009));
  save(folder, "motion-7a510008", 0x7A510008, 1, motionBytes(0x7A510008));
  save(folder, "motion-7a510008-mode3", 0x7A510008, 3, motionBytes(0x7A510008));
  save(folder, "motion-7a510009-other-id", 0x7A510008, 1, motionBytes(0x7A510009));
  save(folder, "motion-old-00020001", 0x7A510008, 2, motionBytes(0x00020001));
  save(folder, "nested-motion", 0x7A510009, 1, nested(motionBytes(0x7A510009)));
  save(folder, "empty-select-first", 0x7A510600, 1, {});
  save(folder, "three-bytes-select-first", 0x7A510608, 1, {0x7A, 0x51, 0x00});
  save(folder, "empty-id-0", 0, 1, {});
  save(folder, "empty-id-2", 2, 1, {});
  return 0;
}
