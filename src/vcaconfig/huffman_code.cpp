// Canonical Huffman coders, the table of the four codes, and the text fields.
//
// Decoding looks at the next kMaxLength bits (fewer at the end of the data,
// filled up with zero bits that no accepted codeword may use) and walks the
// lengths upward: the codeword of length L is found when the top L bits lie in
// [first[L], first[L] + count[L]). Canonical order makes every shorter prefix
// fall below first[L], so the first hit is the one codeword.
#include "vcaconfig/huffman_code.h"

#include <cstring>

namespace {

// Up to 24 bits from bit `pos` on, right-aligned; the caller guarantees that
// all `n` bits lie inside the data.
uint32_t peekBits(const unsigned char* data, uint64_t pos, uint32_t n) {
  const uint64_t firstByte = pos / 8;
  const uint32_t skip = static_cast<uint32_t>(pos % 8);
  const uint32_t bytes = (skip + n + 7) / 8;  // at most 4
  uint32_t acc = 0;
  for (uint32_t i = 0; i < bytes; ++i) acc = (acc << 8) | data[firstByte + i];
  const uint32_t used = bytes * 8;
  return (acc >> (used - skip - n)) & ((1u << n) - 1u);
}

}  // namespace

template <typename Traits>
uint32_t C_HuffmanCode<Traits>::decode(const unsigned char* data, uint32_t size, unsigned char* out, int32_t count,
                                       uint32_t startBit) const {
  const uint64_t totalBits = static_cast<uint64_t>(size) * 8;
  if (data == nullptr || out == nullptr || count <= 0 || startBit >= totalBits) return 0;
  uint64_t pos = startBit;
  for (int32_t i = 0; i < count; ++i) {
    const uint64_t left = totalBits - pos;
    const uint32_t avail = left < kMaxLength ? static_cast<uint32_t>(left) : kMaxLength;
    if (avail == 0) return 0;
    const uint32_t window = peekBits(data, pos, avail) << (kMaxLength - avail);
    uint32_t length = 0;
    for (uint32_t l = 1; l <= avail; ++l) {
      const uint32_t code = window >> (kMaxLength - l);
      if (code - m_first[l] < m_count[l]) {
        out[i] = Traits::kOrder[m_offset[l] + (code - m_first[l])];
        length = l;
        break;
      }
    }
    if (length == 0) return 0;  // no codeword, or the data ends inside one
    pos += length;
  }
  const uint64_t bits = pos - startBit;
  return bits > UINT32_MAX ? 0 : static_cast<uint32_t>(bits);
}

template <typename Traits>
uint32_t C_HuffmanCode<Traits>::encode(unsigned char* buffer, uint32_t size, const unsigned char* symbols,
                                       int32_t count, uint32_t startBit) const {
  const uint64_t totalBits = static_cast<uint64_t>(size) * 8;
  if (buffer == nullptr || symbols == nullptr || count <= 0 || startBit >= totalBits) return 0;
  uint64_t pos = startBit;
  uint32_t byteIndex = startBit / 8;
  uint32_t accBits = startBit % 8;
  // The kept high bits of the first byte start the accumulator.
  uint32_t acc = accBits == 0 ? 0u : static_cast<uint32_t>(buffer[byteIndex]) >> (8 - accBits);
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t length = m_length[symbols[i]];
    if (length == 0 || length > totalBits - pos) return 0;
    acc = (acc << length) | m_code[symbols[i]];
    accBits += length;
    pos += length;
    while (accBits >= 8) {
      accBits -= 8;
      buffer[byteIndex++] = static_cast<unsigned char>(acc >> accBits);
      acc &= (1u << accBits) - 1u;
    }
  }
  // pos is not on a byte boundary here, so byteIndex < size.
  if (accBits > 0) buffer[byteIndex] = static_cast<unsigned char>(acc << (8 - accBits));
  const uint64_t bits = pos - startBit;
  return bits > UINT32_MAX ? 0 : static_cast<uint32_t>(bits);
}

template class C_HuffmanCode<VCD_Code1_traits>;
template class C_HuffmanCode<VCD_Code2_traits>;
template class C_HuffmanCode<VCD_Code3_traits>;
template class C_HuffmanCode<VCD_Code4_traits>;

namespace {

constinit const C_HuffmanCode<VCD_Code1_traits> kCode1;
constinit const C_HuffmanCode<VCD_Code2_traits> kCode2;
constinit const C_HuffmanCode<VCD_Code3_traits> kCode3;
constinit const C_HuffmanCode<VCD_Code4_traits> kCode4;

constinit const C_Coding<unsigned char>* const kCodeTable[kHuffmanCodeCount] = {nullptr, &kCode1, &kCode2, &kCode3,
                                                                                 &kCode4};

const C_Coding<unsigned char>* codeAt(int codeIndex) {
  return codeIndex >= 1 && codeIndex < kHuffmanCodeCount ? kCodeTable[codeIndex] : nullptr;
}

}  // namespace

const C_Coding<unsigned char>* const* huffmanCodeTable() { return kCodeTable; }

uint32_t decodeHuffmanText(int codeIndex, const unsigned char* data, uint32_t size, unsigned char* out, int32_t count,
                           uint32_t startBit) {
  const C_Coding<unsigned char>* code = codeAt(codeIndex);
  return code == nullptr ? 0 : code->decode(data, size, out, count, startBit);
}

uint32_t encodeHuffmanText(int codeIndex, unsigned char* buffer, uint32_t size, const unsigned char* symbols,
                           int32_t count, uint32_t startBit) {
  const C_Coding<unsigned char>* code = codeAt(codeIndex);
  return code == nullptr ? 0 : code->encode(buffer, size, symbols, count, startBit);
}

uint32_t huffmanCodeLength(int codeIndex, uint32_t symbol) {
  const C_Coding<unsigned char>* code = codeAt(codeIndex);
  return code == nullptr ? 0 : code->codeLength(symbol);
}

// Text fields, byte-aligned:
//
//   text pair                                   single text
//   +--------+------+----------------------+    +--------+------+----------------------+
//   | 0x00   | code | 128 symbols, coded   |    | 0x00   | code | 192 symbols, coded   |
//   +--------+------+----------------------+    +--------+------+----------------------+
//   | code   | 16 symbols, coded           |      code: 1..4; each coded run is
//   +--------+-----------------------------+      ceil(bits / 8) bytes, MSB first,
//                                                 zero bits after the last codeword
namespace {

// Bytes from the reader's byte position to its end.
uint32_t bytesFrom(const C_BitReader& reader) {
  return reader.size() > reader.bytePosition() ? reader.size() - reader.bytePosition() : 0;
}
uint32_t bytesFrom(const C_BitWriter& writer) {
  return writer.size() > writer.bytePosition() ? writer.size() - writer.bytePosition() : 0;
}

uint32_t wholeBytes(uint32_t bits) { return bits / 8 + (bits % 8 != 0 ? 1u : 0u); }

// Code byte, then `count` coded symbols into `out`.
bool readCodedText(C_BitReader& reader, unsigned char* out, int32_t count) {
  unsigned char codeIndex = 0;
  if (!reader.readU8(codeIndex)) return false;
  const uint32_t bits = decodeHuffmanText(codeIndex, reader.current(), bytesFrom(reader), out, count, 0);
  return bits != 0 && reader.skipBytes(wholeBytes(bits));
}

bool readMarker(C_BitReader& reader) {
  unsigned char marker = 0xFF;
  return reader.readU8(marker) && marker == 0;
}

// Code byte, then `count` symbols coded with it.
bool writeCodedText(C_BitWriter& writer, int codeIndex, const unsigned char* text, int32_t count) {
  if (!writer.writeU8(codeIndex)) return false;
  const uint32_t bits = encodeHuffmanText(codeIndex, writer.current(), bytesFrom(writer), text, count, 0);
  return bits != 0 && writer.skipBytes(wholeBytes(bits));
}

}  // namespace

bool decodeVCDTextPair(C_BitReader& reader, unsigned char* text1, unsigned char* text2) {
  if (text1 == nullptr || text2 == nullptr) return false;
  unsigned char first[kVcdTextPairFirst];
  unsigned char second[kVcdTextPairSecond];
  if (!readMarker(reader) || !readCodedText(reader, first, kVcdTextPairFirst) ||
      !readCodedText(reader, second, kVcdTextPairSecond)) {
    return false;
  }
  std::memcpy(text1, first, sizeof(first));
  std::memcpy(text2, second, sizeof(second));
  return true;
}

bool decodeVCDText(C_BitReader& reader, unsigned char* text) {
  if (text == nullptr) return false;
  unsigned char single[kVcdTextSingle];
  if (!readMarker(reader) || !readCodedText(reader, single, kVcdTextSingle)) return false;
  std::memcpy(text, single, sizeof(single));
  return true;
}

bool encodeVCDTextPair(C_BitWriter& writer, const unsigned char* text1, const unsigned char* text2) {
  if (text1 == nullptr || text2 == nullptr) return false;
  return writer.writeU8(0) && writeCodedText(writer, kVcdTextLongCode, text1, kVcdTextPairFirst) &&
         writeCodedText(writer, kVcdTextShortCode, text2, kVcdTextPairSecond);
}

bool encodeVCDText(C_BitWriter& writer, const unsigned char* text) {
  if (text == nullptr) return false;
  return writer.writeU8(0) && writeCodedText(writer, kVcdTextLongCode, text, kVcdTextSingle);
}
