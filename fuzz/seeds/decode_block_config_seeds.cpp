// Writes the seed corpus of the decode_block_config fuzz target with our own
// encoder: the defaults of every algorithm id, edited masks and grids, and a
// few cut and re-marked copies. Build and run from the source tree after a
// default build:
//   g++ -std=c++20 -Isrc -Iinclude -Isrc/platform/include fuzz/seeds/decode_block_config_seeds.cpp \
//     build/default/src/plugin/libzelmov_plugin.a build/default/src/vcaconfig/libzelmov_vcaconfig.a \
//     build/default/src/foundation/libzelmov_foundation.a -Lbuild/default/src/platform -lzelmov_platform \
//     -Wl,-rpath,build/default/src/platform -o /tmp/seeds && /tmp/seeds fuzz/corpus/decode_block_config
#include <cstdio>
#include <string>

#include "plugin/block_config.h"

namespace {

void save(const std::string& folder, const char* name, const uint8_t* bytes, size_t size) {
  const std::string path = folder + "/" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(bytes, 1, size, file);
  std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const std::string folder = argv[1];
  const uint32_t ids[] = {0x7A510008, 0x7A510009, 0x7A510107, 0x7A510306, 0x7A510406, 0x7A510606, 0x7A510F0B};
  uint8_t bytes[kBlockEncodedSize];
  int length = 0;
  for (uint32_t id : ids) {
    BlockConfig config{};
    defaultBlockConfig(&config, id);
    if (encodeBlockConfig(config, bytes, sizeof(bytes), &length) != 0) return 1;
    char name[32];
    std::snprintf(name, sizeof(name), "default-%08x", id);
    save(folder, name, bytes, static_cast<size_t>(length));
  }
  // Full 45 x 35 grid with a checkered mask, and a 22-row grid.
  BlockConfig full{};
  defaultBlockConfig(&full, 0x7A510008);
  full.columns = kMaxColumns;
  full.rows = kMaxRows;
  full.threshold = 1234;
  full.minObjectSize = 9;
  for (int r = 0; r < kMaxRows; ++r) {
    for (int c = 0; c < kMaxColumns; ++c) full.mask[r][c] = static_cast<uint8_t>((r + c) & 1);
  }
  if (encodeBlockConfig(full, bytes, sizeof(bytes), &length) != 0) return 1;
  save(folder, "full-45x35", bytes, static_cast<size_t>(length));
  save(folder, "full-45x35-exact", bytes, 18 + 197);
  save(folder, "full-45x35-cut", bytes, 18 + 196);
  save(folder, "header-only", bytes, 18);
  bytes[0] = 0x12;
  bytes[1] = 0x34;
  save(folder, "other-magic", bytes, 18 + 197);
  full.rows = 22;
  full.columns = 33;
  if (encodeBlockConfig(full, bytes, sizeof(bytes), &length) != 0) return 1;
  save(folder, "rows-22", bytes, static_cast<size_t>(length));
  return 0;
}
