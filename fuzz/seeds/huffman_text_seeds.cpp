// Writes the seed corpus of the huffman_text fuzz target with our own text
// writers: an all-zero pair, a pair and a single text of printable and high
// byte values, and a cut copy. Build and run from the source tree after a
// default build:
//   g++ -std=c++20 -Isrc -Isrc/platform/include fuzz/seeds/huffman_text_seeds.cpp \
//     build/default/src/vcaconfig/libzelmov_vcaconfig.a build/default/src/foundation/libzelmov_foundation.a \
//     -Lbuild/default/src/platform -lzelmov_platform -lz -Wl,-rpath,build/default/src/platform \
//     -o /tmp/huffman-seeds && /tmp/huffman-seeds fuzz/corpus/huffman_text
#include <cstdio>
#include <cstring>
#include <string>

#include "vcaconfig/huffman_code.h"

namespace {

void save(const std::string& folder, const std::string& name, const unsigned char* bytes, size_t size) {
  FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(bytes, 1, size, file);
  std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const std::string folder = argv[1];
  unsigned char buffer[1024];
  unsigned char text1[kVcdTextPairFirst] = {};
  unsigned char text2[kVcdTextPairSecond] = {};
  unsigned char single[kVcdTextSingle] = {};

  C_BitWriter zeros(buffer, sizeof(buffer));
  if (!encodeVCDTextPair(zeros, text1, text2)) return 1;
  save(folder, "pair-zeros", buffer, zeros.bytePosition());

  std::memcpy(text1, "Zone 1: entrance", 16);
  for (int i = 16; i < 128; ++i) text1[i] = static_cast<unsigned char>(i * 2);
  std::memcpy(text2, "Door", 4);
  C_BitWriter pair(buffer, sizeof(buffer));
  if (!encodeVCDTextPair(pair, text1, text2)) return 1;
  save(folder, "pair-text", buffer, pair.bytePosition());
  save(folder, "pair-cut", buffer, pair.bytePosition() / 2);

  std::memcpy(single, "a single text of 192 bytes", 26);
  C_BitWriter one(buffer, sizeof(buffer));
  if (!encodeVCDText(one, single)) return 1;
  save(folder, "single-text", buffer, one.bytePosition());
  return 0;
}
