// Writes the seed corpus of the apply_settings fuzz target from the plug-in's
// own list writers: the stored tag 7 list, the tag 1 report, both together,
// and a few skipped and cut packets, each behind a choice byte. Build and run
// from the source tree after a default build:
//   g++ -std=c++20 -Isrc -Iinclude -Isrc/platform/include fuzz/seeds/apply_settings_seeds.cpp \
//     build/default/src/plugin/libzelmov_plugin.a build/default/src/vcaconfig/libzelmov_vcaconfig.a \
//     build/default/src/foundation/libzelmov_foundation.a -Lbuild/default/src/platform -lzelmov_platform \
//     -Wl,-rpath,build/default/src/platform -o /tmp/seeds && /tmp/seeds fuzz/corpus/apply_settings
#include <cstdio>
#include <string>
#include <vector>

#include "plugin/settings_packets.h"

namespace {

using Bytes = std::vector<uint8_t>;

void save(const std::string& folder, const char* name, uint8_t choice, const Bytes& list) {
  const std::string path = folder + "/" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  std::fputc(choice, file);
  std::fwrite(list.data(), 1, list.size(), file);
  std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const std::string folder = argv[1];
  using namespace settings_packets;

  BlockConfig config{};
  defaultBlockConfig(&config, 0x7A510008);
  config.threshold = 500;
  config.minObjectSize = 9;
  config.optionByte = 3;
  StoredSettingsList stored;
  (void)stored.follow(config);
  const Bytes block(stored.data(), stored.data() + listLength(stored.data(), kStoredListSize));
  const Bytes blockPacket(block.begin(), block.end() - kEndMarkSize);

  uint8_t motion[kMotionListSize];
  writeMotionList(MotionSettings{1, 0, 1, 0, 1, 12.0f, 0x0102}, motion);
  const Bytes motionList(motion, motion + kMotionListSize);
  const Bytes motionPacket(motionList.begin(), motionList.end() - kEndMarkSize);

  save(folder, "block", 0, block);
  save(folder, "block-own-decision-callback", 5, block);
  save(folder, "motion-mode3-callback", 6, motionList);
  Bytes both = motionPacket;
  both.insert(both.end(), block.begin(), block.end());
  save(folder, "motion-then-block", 7, both);
  // A tag 7 of length 5 and an unknown tag, then the block packet.
  Bytes skipped = {0x00, 0x07, 0x00, 0x05, 0x00, 0x01, 3, 128, 0, 0x00, 0x09, 0x00, 0x01, 0xAA};
  skipped.insert(skipped.end(), block.begin(), block.end());
  save(folder, "skipped-then-block", 4, skipped);
  // No end mark of its own: the harness adds one.
  save(folder, "no-end-mark", 1, blockPacket);
  // A length past the end of the list.
  save(folder, "length-past-end", 4, Bytes{0x00, 0x07, 0x12, 0x34, 0x00, 0x01, 90, 255});
  save(folder, "empty", 0, Bytes{});
  return 0;
}
