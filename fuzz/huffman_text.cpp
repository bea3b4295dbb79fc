// Fuzz target for the Huffman text fields: the pair and single-text readers
// over an exact-size copy of the input, then a raw decode with a code and a
// start bit taken from the input. A text that decodes must come back the
// same after our writer and reader, and no read may leave the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "vcaconfig/huffman_code.h"

namespace {

constexpr size_t kMaxInput = 4096;
constexpr int32_t kRawSymbols = 300;

void checkPairRoundTrip(const unsigned char* text1, const unsigned char* text2) {
  unsigned char buffer[1024];
  C_BitWriter writer(buffer, sizeof(buffer));
  if (!encodeVCDTextPair(writer, text1, text2)) std::abort();  // 23 bits at most per symbol fit
  unsigned char a[kVcdTextPairFirst];
  unsigned char b[kVcdTextPairSecond];
  C_BitReader reader(buffer, writer.bytePosition());
  if (!decodeVCDTextPair(reader, a, b) || std::memcmp(a, text1, sizeof(a)) != 0 ||
      std::memcmp(b, text2, sizeof(b)) != 0 || reader.bytePosition() != writer.bytePosition()) {
    std::abort();
  }
}

void checkSingleRoundTrip(const unsigned char* text) {
  unsigned char buffer[1024];
  C_BitWriter writer(buffer, sizeof(buffer));
  if (!encodeVCDText(writer, text)) std::abort();
  unsigned char back[kVcdTextSingle];
  C_BitReader reader(buffer, writer.bytePosition());
  if (!decodeVCDText(reader, back) || std::memcmp(back, text, sizeof(back)) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  std::unique_ptr<unsigned char[]> copy(new unsigned char[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  const uint32_t n = static_cast<uint32_t>(size);

  unsigned char text1[kVcdTextPairFirst];
  unsigned char text2[kVcdTextPairSecond];
  C_BitReader pairReader(copy.get(), n);
  if (decodeVCDTextPair(pairReader, text1, text2)) checkPairRoundTrip(text1, text2);
  if (pairReader.bytePosition() > n) std::abort();

  unsigned char single[kVcdTextSingle];
  C_BitReader singleReader(copy.get(), n);
  if (decodeVCDText(singleReader, single)) checkSingleRoundTrip(single);
  if (singleReader.bytePosition() > n) std::abort();

  if (size > 0) {
    // One code per input, so an input costs one raw decode: the first byte's
    // high half picks it (numbers outside 1..4 must decode nothing), its low
    // half the start bit.
    const uint32_t startBit = copy[0] % 16;
    const int code = (copy[0] >> 4) % (kHuffmanCodeCount + 1);
    unsigned char out[kRawSymbols];
    const uint32_t bits = decodeHuffmanText(code, copy.get(), n, out, kRawSymbols, startBit);
    if (bits != 0 && (code < 1 || code > 4 || bits > n * 8 - startBit)) std::abort();
  }
  return 0;
}
