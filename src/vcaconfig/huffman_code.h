// Huffman text codes: four fixed canonical codes over byte values
// (VCD_Code1_traits .. VCD_Code4_traits), the coder C_HuffmanCode over the
// byte-coder interface C_Coding<unsigned char>, the process-wide table of the
// four code objects with its dispatch functions, and the text fields built on
// them (fixed-size texts of 128, 16 or 192 bytes).
//
// The code objects are constant-initialised (no code runs to build them), so
// they are usable from any static initialiser and from any thread; they are
// read-only. Nothing here allocates, logs or throws.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/bit_stream.h"

template <typename Symbol>
class C_Coding;

// Byte coder. Bit 0 of a stream is the most significant bit of byte 0.
template <>
class C_Coding<unsigned char> {
 public:
  constexpr virtual ~C_Coding() = default;
  // Decodes exactly `count` symbols from bit `startBit` on, reading no byte at
  // or beyond `size`. Bits consumed; 0 when startBit >= size * 8, when a bit
  // pattern begins no codeword, or when the data ends inside a codeword (`out`
  // may then hold a partial result).
  [[nodiscard]] virtual uint32_t decode(const unsigned char* data, uint32_t size, unsigned char* out, int32_t count,
                                        uint32_t startBit) const = 0;
  // Writes the codewords of `count` symbols from bit `startBit` on: the bits of
  // the first byte before startBit stay, later bytes are written whole, the low
  // bits of a last partial byte are 0. Bits written; 0 when startBit >=
  // size * 8, a symbol has no codeword or the bits do not fit (bytes written
  // before the failure stay written). Never writes at or beyond `size`.
  [[nodiscard]] virtual uint32_t encode(unsigned char* buffer, uint32_t size, const unsigned char* symbols,
                                        int32_t count, uint32_t startBit) const = 0;
  // Length of the symbol's codeword in bits; 0 when it has none.
  [[nodiscard]] virtual uint32_t codeLength(uint32_t symbol) const = 0;
};

namespace huffman_detail {

// 0, 1, ..., 255.
constexpr std::array<uint8_t, 256> ascendingBytes() {
  std::array<uint8_t, 256> order{};
  for (int i = 0; i < 256; ++i) order[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  return order;
}

// Codeword counts for lengths 1..N: `head` for the first lengths, then `run`
// for each further length, then `last` for length N.
template <size_t N, size_t Head>
constexpr std::array<uint16_t, N> counts(const uint16_t (&head)[Head], uint16_t run, uint16_t last) {
  std::array<uint16_t, N> out{};
  for (size_t i = 0; i < Head; ++i) out[i] = head[i];
  for (size_t i = Head; i + 1 < N; ++i) out[i] = run;
  out[N - 1] = last;
  return out;
}

}  // namespace huffman_detail

// Code 1: 256 byte values; lengths 1..23; not complete.
struct VCD_Code1_traits {
  static constexpr uint16_t kHead[] = {1, 0, 1, 2, 2, 2, 4};
  static constexpr std::array<uint16_t, 23> kCounts = huffman_detail::counts<23>(kHead, 16, 4);
  static constexpr std::array<uint8_t, 256> kOrder = huffman_detail::ascendingBytes();
};

// Code 2: 256 byte values; lengths 1..21; not complete.
struct VCD_Code2_traits {
  static constexpr uint16_t kHead[] = {0, 1, 0, 0, 8};
  static constexpr std::array<uint16_t, 21> kCounts = huffman_detail::counts<21>(kHead, 16, 7);
  static constexpr std::array<uint8_t, 256> kOrder = huffman_detail::ascendingBytes();
};

// Code 3: symbols 0..31; lengths 1..14; complete.
struct VCD_Code3_traits {
  static constexpr std::array<uint16_t, 14> kCounts = {1, 0, 2, 2, 3, 1, 1, 1, 1, 0, 0, 0, 12, 8};
  static constexpr std::array<uint8_t, 32> kOrder = {16, 15, 9,  0,  17, 23, 8,  25, 24, 7,  1,
                                                     31, 30, 29, 28, 27, 26, 22, 21, 20, 19, 18,
                                                     14, 13, 12, 11, 10, 6,  5,  4,  3,  2};
};

// Code 4: symbols 0..4; lengths 1..4; complete.
struct VCD_Code4_traits {
  static constexpr std::array<uint16_t, 4> kCounts = {1, 1, 1, 2};
  static constexpr std::array<uint8_t, 5> kOrder = {2, 1, 0, 3, 4};
};

// Canonical Huffman coder over one of the traits above: codewords in order of
// increasing length, within a length in symbol order; the first is 0, the next
// of the same length is one more, each step to the next length doubles.
template <typename Traits>
class C_HuffmanCode final : public C_Coding<unsigned char> {
 public:
  static constexpr uint32_t kMaxLength = static_cast<uint32_t>(Traits::kCounts.size());
  static_assert(kMaxLength <= 24, "a codeword and 7 bits of a partial byte fit in 32 bits");

  constexpr C_HuffmanCode() {
    uint32_t value = 0;
    uint32_t next = 0;
    for (uint32_t length = 1; length <= kMaxLength; ++length) {
      const uint32_t n = Traits::kCounts[length - 1];
      m_first[length] = value;
      m_count[length] = n;
      m_offset[length] = next;
      for (uint32_t i = 0; i < n; ++i) {
        const uint8_t symbol = Traits::kOrder[next++];
        m_code[symbol] = value++;
        m_length[symbol] = static_cast<uint8_t>(length);
      }
      value <<= 1;
    }
  }

  [[nodiscard]] uint32_t decode(const unsigned char* data, uint32_t size, unsigned char* out, int32_t count,
                                uint32_t startBit) const override;
  [[nodiscard]] uint32_t encode(unsigned char* buffer, uint32_t size, const unsigned char* symbols, int32_t count,
                                uint32_t startBit) const override;
  [[nodiscard]] uint32_t codeLength(uint32_t symbol) const override {
    return symbol < 256 ? m_length[symbol] : 0;
  }
  // The symbol's codeword, right-aligned (meaningful when codeLength > 0).
  [[nodiscard]] constexpr uint32_t codeword(uint32_t symbol) const { return symbol < 256 ? m_code[symbol] : 0; }

 private:
  // Encoding: per symbol its codeword and length (0: none).
  std::array<uint32_t, 256> m_code{};
  std::array<uint8_t, 256> m_length{};
  // Decoding, per length: first codeword, number of codewords, and where its
  // symbols start in the symbol order.
  std::array<uint32_t, kMaxLength + 1> m_first{};
  std::array<uint32_t, kMaxLength + 1> m_count{};
  std::array<uint32_t, kMaxLength + 1> m_offset{};
};

extern template class C_HuffmanCode<VCD_Code1_traits>;
extern template class C_HuffmanCode<VCD_Code2_traits>;
extern template class C_HuffmanCode<VCD_Code3_traits>;
extern template class C_HuffmanCode<VCD_Code4_traits>;

// Entries of the code table: 0 is empty, 1..4 are the four codes.
inline constexpr int kHuffmanCodeCount = 5;
// The process-wide code table; read-only.
[[nodiscard]] const C_Coding<unsigned char>* const* huffmanCodeTable();

// The operation of code `codeIndex` of the table; 0 when the index is not 1..4.
[[nodiscard]] uint32_t decodeHuffmanText(int codeIndex, const unsigned char* data, uint32_t size, unsigned char* out,
                                         int32_t count, uint32_t startBit);
[[nodiscard]] uint32_t encodeHuffmanText(int codeIndex, unsigned char* buffer, uint32_t size,
                                         const unsigned char* symbols, int32_t count, uint32_t startBit);
[[nodiscard]] uint32_t huffmanCodeLength(int codeIndex, uint32_t symbol);

// Symbol counts of the text fields.
inline constexpr int kVcdTextPairFirst = 128;
inline constexpr int kVcdTextPairSecond = 16;
inline constexpr int kVcdTextSingle = 192;
// Codes the writers use.
inline constexpr int kVcdTextLongCode = 1;   // 128- and 192-symbol texts
inline constexpr int kVcdTextShortCode = 2;  // 16-symbol texts

// Text pair at the reader's byte position (its bit position is ignored):
// marker 0, code byte, 128 coded symbols, code byte, 16 coded symbols. False on
// a marker other than 0, a code byte outside 1..4, or coded data that is bad
// or cut; the reader is then left where the failing step left it and the
// texts are unchanged (they are written only on success).
[[nodiscard]] bool decodeVCDTextPair(C_BitReader& reader, unsigned char* text1, unsigned char* text2);
// Single text: marker 0, code byte, 192 coded symbols. Failures as above.
[[nodiscard]] bool decodeVCDText(C_BitReader& reader, unsigned char* text);
// Writes a text pair (codes 1 and 2) or a single text (code 1) at the writer's
// byte position. False when the writer has no room; coded bytes may then have
// been written.
[[nodiscard]] bool encodeVCDTextPair(C_BitWriter& writer, const unsigned char* text1, const unsigned char* text2);
[[nodiscard]] bool encodeVCDText(C_BitWriter& writer, const unsigned char* text);
