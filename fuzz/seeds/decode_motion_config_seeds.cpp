// Writes the seed corpus of the decode_motion_config fuzz target with our own
// encoder: the new layout from the block defaults of several ids, the two old
// layouts with fields, range lists, timers, ids and a rule with a combined
// id, and cut copies. Build and run from the source tree after a default
// build:
//   g++ -std=c++20 -Isrc -Iinclude -Isrc/platform/include fuzz/seeds/decode_motion_config_seeds.cpp \
//     build/default/src/plugin/libzelmov_plugin.a build/default/src/vcaconfig/libzelmov_vcaconfig.a \
//     build/default/src/foundation/libzelmov_foundation.a -Lbuild/default/src/platform -lzelmov_platform \
//     -Wl,-rpath,build/default/src/platform -o /tmp/motion-seeds && /tmp/motion-seeds fuzz/corpus/decode_motion_config
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugin/motion_config.h"

namespace {

void save(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes, size_t size) {
  FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(bytes.data(), 1, size, file);
  std::fclose(file);
}

std::vector<uint8_t> encode(uint32_t version, const MotionItems& items) {
  std::vector<uint8_t> buffer(4096);
  uint32_t length = 0;
  if (encodeMotionConfig(version, items, buffer.data(), 4096, &length) != 0) return {};
  buffer.resize(length);
  return buffer;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const std::string folder = argv[1];
  auto config = std::make_unique<MotionConfig>();
  std::memset(config.get(), 0, sizeof(MotionConfig));
  config->type = 1;
  for (const uint32_t id : {0x7A510004u, 0x7A510005u, 0x7A510008u, 0x7A510009u}) {
    BlockConfig block{};
    defaultBlockConfig(&block, id);
    block.mask[3][4] = 0;
    config->fromBlockConfig(block);
    config->items.f1 = 1;
    config->items.detectorValue = 12;
    char name[32];
    std::snprintf(name, sizeof(name), "new-%08x", id);
    const auto bytes = encode(id, config->items);
    save(folder, name, bytes, bytes.size());
  }
  MotionItems& items = config->items;
  items.grid = {12, 10, 8, 8, 8, 8};
  items.areaMask[2][2] = 1;
  items.d1 = 1.5f;
  items.angleA = 0.75f;
  items.p1 = 3.5f;
  items.p7 = 0.25f;
  items.fieldCount = 2;
  items.fields[0] = MotionField{3, 1, 2, 0.5f, 4, {1, 2, 3, 4}, {5, 6, 7, 8}};
  items.fields[1] = MotionField{4, 0, 0, 1.0f, 16, {}, {}};
  items.rangesA.count = 1;
  items.rangesA.entries[0] = {40, 0.5f, 1.0f};
  items.rangesC.count = 2;
  items.rangesC.entries[0] = {30, 0.0f, 1.0f};
  items.rangesC.entries[1] = {31, 1.0f, 2.0f};
  items.timers.count = 1;
  items.timers.entries[0] = {8, 20.0f, 0.5f};
  items.ids1.count = 1;
  items.ids1.ids[0] = 9;
  items.rules.count = 2;
  items.rules.key[0] = 2;
  items.rules.valueCount[0] = 4;
  const uint16_t values[] = {7, 30, 9, 31};
  for (int i = 0; i < 4; ++i) items.rules.values[i][0] = values[i];
  items.rules.key[1] = 3;
  items.rules.valueCount[1] = 1;
  items.rules.values[0][1] = 30;
  for (const uint32_t id : {0x00010001u, 0x00010002u, 0x00020001u, 0x00020003u}) {
    char name[32];
    std::snprintf(name, sizeof(name), "old-%08x", id);
    const auto bytes = encode(id, items);
    save(folder, name, bytes, bytes.size());
    if (id == 0x00020001u) save(folder, "old-00020001-cut", bytes, bytes.size() / 2);
  }
  return 0;
}
