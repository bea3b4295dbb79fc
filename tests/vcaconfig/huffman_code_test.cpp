// Huffman text codes: every code's codewords (canonical order, lengths, known
// checkpoints, round trip of every symbol), the coders' failures and bounds,
// and the text field layout with its truncation sweep.
#include "vcaconfig/huffman_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Each row holds what the tests expect of one code. Loop bounds, permitted codeword lengths and
// the expected Kraft sum come from here, so a code without a row is passed by in the tests that
// walk kCodes.
struct CodeInfo {
  int index;
  uint32_t symbols;       // symbols 0 .. symbols - 1 have codewords
  uint32_t maxLength;
  uint64_t unassigned;    // Kraft deficit in units of 2^-maxLength
};

// A deficit of 0 means the codewords use up the whole code space. Code 4 has the lengths 1, 2, 3,
// 4 and 4, which in units of 2^-4 add up to 8 + 4 + 2 + 1 + 1 = 16, so no bit pattern is left
// over.
const CodeInfo kCodes[] = {
    {1, 256, 23, 7 * 4},  // 7 x 2^-21
    {2, 256, 21, 25},
    {3, 32, 14, 0},
    {4, 5, 4, 0},
};

// "0101" -> bits of a codeword.
struct Checkpoint {
  int code;
  uint32_t symbol;
  const char* bits;
};

// Codewords rise in the code's own symbol order, not by symbol value: in code 4 they run through
// the symbols 2, 1, 0, 3, 4.
const Checkpoint kCheckpoints[] = {
    {1, 0, "0"},
    {1, 1, "100"},
    {1, 2, "1010"},
    {1, 3, "1011"},
    {1, 'a', "1111111100101"},
    {1, 'b', "1111111100110"},
    {1, 'c', "1111111100111"},
    {1, 255, "11111111111111111100011"},
    {2, 0, "00"},
    {2, 1, "01000"},
    {3, 16, "0"},
    {3, 15, "100"},
    {3, 9, "101"},
    {3, 2, "11111111111111"},
    {4, 2, "0"},
    {4, 1, "10"},
    {4, 0, "110"},
    {4, 3, "1110"},
    {4, 4, "1111"},
};

// The bits of `bits` bits from the start of `data`, as text.
std::string bitText(const Bytes& data, uint32_t bits) {
  std::string out;
  // Bits are numbered from the high end of each byte: bit 10 is in byte 1 at shift 7 - 2 = 5. The
  // caller must pass data that holds at least `bits` bits, as nothing here checks the size.
  for (uint32_t i = 0; i < bits; ++i) out += ((data[i / 8] >> (7 - i % 8)) & 1) != 0 ? '1' : '0';
  return out;
}

TEST(HuffmanCode, CheckpointCodewords) {
  for (const Checkpoint& c : kCheckpoints) {
    const unsigned char symbol = static_cast<unsigned char>(c.symbol);
    // Starting from all ones makes the zero fill visible. With a zeroed buffer the padding check
    // below would pass even if the encoder left the rest of the last byte alone. Four bytes hold
    // the longest codeword, 23 bits.
    Bytes buffer(4, 0xFF);
    const uint32_t bits = encodeHuffmanText(c.code, buffer.data(), 4, &symbol, 1, 0);
    EXPECT_EQ(bits, std::strlen(c.bits)) << c.code << "/" << c.symbol;
    EXPECT_EQ(huffmanCodeLength(c.code, c.symbol), bits);
    EXPECT_EQ(bitText(buffer, bits), c.bits) << c.code << "/" << c.symbol;
    // The last partial byte is filled with zero bits.
    if (bits % 8 != 0) {
      // For a 13-bit codeword, 5 bits lie in byte 1, so the mask is (1 << 3) - 1 = 7 and covers
      // the three unused low bits.
      EXPECT_EQ(buffer[bits / 8] & ((1u << (8 - bits % 8)) - 1u), 0u);
    }
  }
}

TEST(HuffmanCode, EveryCodeIsCanonicalWithTheGivenLengths) {
  for (const CodeInfo& info : kCodes) {
    SCOPED_TRACE(info.index);
    // Kraft sum in units of 2^-maxLength, and canonical order: sorted by
    // (length, symbol order), each codeword is the previous + 1, shifted to the
    // new length.
    uint64_t kraft = 0;
    std::vector<std::pair<uint32_t, std::string>> words;  // length, codeword bits
    for (uint32_t symbol = 0; symbol < 256; ++symbol) {
      const uint32_t length = huffmanCodeLength(info.index, symbol);
      if (symbol >= info.symbols) {
        // A length of 0 marks a symbol the code cannot write. Skipping it here also keeps it out
        // of the Kraft sum, where a length of 0 would add a full 2^maxLength.
        EXPECT_EQ(length, 0u) << symbol;
        continue;
      }
      ASSERT_GE(length, 1u);
      // This has to be a fatal check: a longer length would wrap the unsigned subtraction in the
      // next shift and make the shift count far too large.
      ASSERT_LE(length, info.maxLength);
      kraft += uint64_t{1} << (info.maxLength - length);
      const unsigned char s = static_cast<unsigned char>(symbol);
      Bytes buffer(4, 0);
      ASSERT_EQ(encodeHuffmanText(info.index, buffer.data(), 4, &s, 1, 0), length);
      words.emplace_back(length, bitText(buffer, length));
    }
    EXPECT_EQ(kraft + info.unassigned, uint64_t{1} << info.maxLength);
    // No codeword is a prefix of another: with the Kraft sum this makes the
    // code a prefix code with exactly these lengths.
    for (size_t a = 0; a < words.size(); ++a) {
      for (size_t b = 0; b < words.size(); ++b) {
        // rfind with position 0 looks at the start of the string and nowhere else, so this is a
        // "starts with" test. Two equal codewords count as prefixes of each other, so duplicates
        // fail here too.
        if (a != b && words[b].second.rfind(words[a].second, 0) == 0) {
          ADD_FAILURE() << words[a].second << " is a prefix of " << words[b].second;
        }
      }
    }
    EXPECT_EQ(huffmanCodeLength(info.index, 256), 0u);
  }
}

TEST(HuffmanCode, EveryCodeFollowsTheCanonicalRule) {
  // Rebuild each code from its traits by the rule and compare.
  auto check = [](int index, const auto& counts, const auto& order) {
    SCOPED_TRACE(index);
    uint32_t value = 0;
    size_t next = 0;
    for (uint32_t length = 1; length <= counts.size(); ++length) {
      // counts[length - 1] is the number of codewords of that length, and order gives their
      // symbols one after another. For code 4 the value goes 0 (one bit), then 1 shifted to 10, 11
      // shifted to 110, 111 shifted to 1110, and 1111 as the second four-bit word.
      for (uint32_t i = 0; i < counts[length - 1]; ++i, ++value) {
        const unsigned char symbol = order[next++];
        Bytes buffer(4, 0);
        ASSERT_EQ(encodeHuffmanText(index, buffer.data(), 4, &symbol, 1, 0), length);
        std::string expected;
        for (uint32_t b = length; b-- > 0;) expected += ((value >> b) & 1) != 0 ? '1' : '0';
        EXPECT_EQ(bitText(buffer, length), expected) << int{symbol};
      }
      value <<= 1;
    }
    // The counts must use up the symbol order exactly. A leftover symbol would have no codeword in
    // the rebuilt code.
    EXPECT_EQ(next, order.size());
  };
  check(1, VCD_Code1_traits::kCounts, VCD_Code1_traits::kOrder);
  check(2, VCD_Code2_traits::kCounts, VCD_Code2_traits::kOrder);
  check(3, VCD_Code3_traits::kCounts, VCD_Code3_traits::kOrder);
  check(4, VCD_Code4_traits::kCounts, VCD_Code4_traits::kOrder);
}

TEST(HuffmanCode, AllSymbolsRoundTripAtEveryStartBit) {
  for (const CodeInfo& info : kCodes) {
    Bytes symbols;
    for (uint32_t s = 0; s < info.symbols; ++s) symbols.push_back(static_cast<unsigned char>(s));
    // Running down again after running up gives each symbol a second place in the text, with other
    // neighbours and usually another bit offset.
    for (uint32_t s = info.symbols; s-- > 0;) symbols.push_back(static_cast<unsigned char>(s));
    for (uint32_t start : {0u, 1u, 3u, 7u, 8u, 13u}) {
      SCOPED_TRACE(std::to_string(info.index) + " start " + std::to_string(start));
      // Three bytes for each of at most 512 symbols cover the longest codeword of 23 bits, and the
      // four extra bytes take the start offset of up to 13 bits.
      Bytes buffer(2 * 256 * 3 + 4, 0);
      const uint32_t bits = encodeHuffmanText(info.index, buffer.data(), static_cast<uint32_t>(buffer.size()),
                                              symbols.data(), static_cast<int32_t>(symbols.size()), start);
      uint32_t expected = 0;
      for (unsigned char s : symbols) expected += huffmanCodeLength(info.index, s);
      // The returned count covers the codewords alone and leaves out the start bits, so it is the
      // same for each start.
      ASSERT_EQ(bits, expected);
      // Decode from exactly the bytes used.
      const uint32_t used = (start + bits + 7) / 8;
      Bytes out(symbols.size(), 0xEE);
      // The decoder gets no spare byte after the last codeword, so it has to finish without
      // looking ahead past the data.
      EXPECT_EQ(decodeHuffmanText(info.index, buffer.data(), used, out.data(), static_cast<int32_t>(out.size()),
                                  start),
                bits);
      EXPECT_EQ(out, symbols);
    }
  }
}

TEST(HuffmanCode, TextSizesOfTheWriters) {
  const Bytes zeros(192, 0);
  Bytes buffer(400, 0xFF);
  EXPECT_EQ(encodeHuffmanText(1, buffer.data(), 400, zeros.data(), 128, 0), 128u);
  EXPECT_EQ(encodeHuffmanText(2, buffer.data(), 400, zeros.data(), 16, 0), 32u);
  EXPECT_EQ(encodeHuffmanText(1, buffer.data(), 400, zeros.data(), 192, 0), 192u);
  Bytes abc(128, 0);
  abc[0] = 'a';
  abc[1] = 'b';
  abc[2] = 'c';
  const uint32_t bits = encodeHuffmanText(1, buffer.data(), 400, abc.data(), 128, 0);
  // Three letters of 13 bits and 125 zeros of one bit: 39 + 125 = 164 bits, which round up to 21
  // bytes.
  EXPECT_EQ(bits, 164u);
  EXPECT_EQ((bits + 7) / 8, 21u);
  EXPECT_EQ(bitText(buffer, 39), "111111110010111111111001101111111100111");
}

TEST(HuffmanCode, BadIndexesSymbolsAndPatterns) {
  Bytes buffer(8, 0);
  unsigned char out[4];
  const unsigned char zero = 0;
  // Codes are numbered 1 to 4, so these are the values next to both ends and a negative one.
  // Encoder, decoder and length lookup all answer 0.
  for (int index : {0, 5, -1}) {
    EXPECT_EQ(decodeHuffmanText(index, buffer.data(), 8, out, 1, 0), 0u);
    EXPECT_EQ(encodeHuffmanText(index, buffer.data(), 8, &zero, 1, 0), 0u);
    EXPECT_EQ(huffmanCodeLength(index, 0), 0u);
  }
  const unsigned char forty = 40;
  const unsigned char seven = 7;
  // Code 3 has the symbols 0 to 31 and code 4 the symbols 0 to 4, so both bytes are outside their
  // alphabets.
  EXPECT_EQ(encodeHuffmanText(3, buffer.data(), 8, &forty, 1, 0), 0u);
  EXPECT_EQ(encodeHuffmanText(4, buffer.data(), 8, &seven, 1, 0), 0u);
  // All ones begin no codeword of codes 1 and 2.
  const Bytes ones(8, 0xFF);
  // Canonical order leaves the unassigned patterns at the top of the code space, where all ones
  // lies. Codes 3 and 4 have no deficit, and all ones does begin a codeword there, so they are not
  // tried.
  EXPECT_EQ(decodeHuffmanText(1, ones.data(), 8, out, 1, 0), 0u);
  EXPECT_EQ(decodeHuffmanText(2, ones.data(), 8, out, 1, 0), 0u);
  // Start bit at or beyond the data, empty counts, null buffers.
  EXPECT_EQ(decodeHuffmanText(1, buffer.data(), 8, out, 1, 64), 0u);
  EXPECT_EQ(decodeHuffmanText(1, buffer.data(), 0, out, 1, 0), 0u);
  EXPECT_EQ(encodeHuffmanText(1, buffer.data(), 8, &zero, 1, 64), 0u);
  // An empty or negative count also gives 0, so a caller cannot tell an empty text from a failure
  // by the result.
  EXPECT_EQ(decodeHuffmanText(1, buffer.data(), 8, out, 0, 0), 0u);
  EXPECT_EQ(decodeHuffmanText(1, buffer.data(), 8, out, -3, 0), 0u);
  EXPECT_EQ(decodeHuffmanText(1, nullptr, 8, out, 1, 0), 0u);
  EXPECT_EQ(encodeHuffmanText(1, nullptr, 8, &zero, 1, 0), 0u);
  // The last symbol of 63 good bits then a cut codeword.
  Bytes cut(8, 0);
  cut[7] = 0x01;  // bit 63 starts "1..." of code 1, which needs 3 bits or more
  EXPECT_EQ(decodeHuffmanText(1, cut.data(), 8, out, 1, 63), 0u);
  unsigned char many[64];
  // Bits 0 to 62 are 63 one-bit codewords for symbol 0. Asking for a 64th symbol makes the whole
  // call return 0, not the 63 bits that were good.
  EXPECT_EQ(decodeHuffmanText(1, cut.data(), 8, many, 64, 0), 0u);
  EXPECT_EQ(decodeHuffmanText(1, cut.data(), 8, many, 63, 0), 63u);
}

TEST(HuffmanCode, DecodeTruncationSweep) {
  // Cutting a coded text anywhere before its last bit fails.
  for (const CodeInfo& info : kCodes) {
    Bytes symbols;
    // The factor 37 mixes short and long codewords: for code 4 the text starts 0, 2, 4, 1, 3 and
    // repeats.
    for (uint32_t i = 0; i < 40; ++i) symbols.push_back(static_cast<unsigned char>((i * 37) % info.symbols));
    Bytes buffer(200, 0);
    const uint32_t bits = encodeHuffmanText(info.index, buffer.data(), 200, symbols.data(), 40, 0);
    ASSERT_GT(bits, 0u);
    const uint32_t used = (bits + 7) / 8;
    // One byte less than `used` already holds fewer bits than the text needs. At size 0 the
    // vector's data pointer may be null, and that must fail in the same way.
    for (uint32_t size = 0; size < used; ++size) {
      // Exact-size copy: a read past it is caught by the sanitizers.
      std::vector<unsigned char> copy(buffer.begin(), buffer.begin() + size);
      Bytes out(40);
      EXPECT_EQ(decodeHuffmanText(info.index, copy.data(), size, out.data(), 40, 0), 0u)
          << info.index << " size " << size;
    }
  }
}

TEST(HuffmanCode, EncodeBoundsAndKeptBits) {
  Bytes abc(128, 0);
  std::memcpy(abc.data(), "abc", 3);
  // 21 bytes needed: into 20 it fails and writes nothing at or past byte 20.
  Bytes buffer(24, 0xEE);
  EXPECT_EQ(encodeHuffmanText(1, buffer.data(), 20, abc.data(), 128, 0), 0u);
  // The guard bytes from 20 on must survive. What a failed call leaves in the bytes before them is
  // not checked.
  for (size_t i = 20; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xEE) << i;
  EXPECT_EQ(encodeHuffmanText(1, buffer.data(), 21, abc.data(), 128, 0), 164u);
  // Exactly full: 128 zeros take 16 bytes.
  EXPECT_EQ(encodeHuffmanText(1, buffer.data(), 16, Bytes(128, 0).data(), 128, 0), 128u);
  EXPECT_EQ(encodeHuffmanText(1, buffer.data(), 15, Bytes(128, 0).data(), 128, 0), 0u);

  // Start bit 3 keeps the three high bits of the first byte.
  Bytes kept = {0xBF, 0xFF, 0xFF};
  const unsigned char one = 1;  // code 1: 100
  EXPECT_EQ(encodeHuffmanText(1, kept.data(), 3, &one, 1, 3), 3u);
  EXPECT_EQ(kept[0], 0xB0);  // 101 kept, 100 written, zero bits after
  EXPECT_EQ(kept[1], 0xFF);
  // Start bit 11 leaves byte 0 alone.
  EXPECT_EQ(encodeHuffmanText(1, kept.data(), 3, &one, 1, 11), 3u);
  EXPECT_EQ(kept[0], 0xB0);
  // The byte was 0xFF: its three high bits stay 111, then comes 100 and two zero bits, so
  // 11110000.
  EXPECT_EQ(kept[1], 0xF0);
}

// Text fields.

Bytes textOf(const std::string& text, size_t size) {
  // A shorter text is padded with zeros to the field size. A longer one is cut at the size and
  // then has no terminating zero.
  Bytes out(size, 0);
  std::memcpy(out.data(), text.data(), std::min(text.size(), size));
  return out;
}

TEST(HuffmanText, AllZeroPairLayout) {
  const Bytes text1(128, 0);
  const Bytes text2(16, 0);
  Bytes buffer(64, 0xEE);
  C_BitWriter writer(buffer.data(), 64);
  ASSERT_TRUE(encodeVCDTextPair(writer, text1.data(), text2.data()));
  // One marker, then a code byte and 16 bytes for the first text, then a code byte and 4 bytes for
  // the second: 1 + 1 + 16 + 1 + 4 = 23.
  EXPECT_EQ(writer.bytePosition(), 23u);
  Bytes expected = {/*marker*/ 0x00, /*code*/ 0x01};
  expected.insert(expected.end(), 16, 0x00);  // 128 one-bit codewords
  expected.push_back(0x02);                   // code of the second text
  expected.insert(expected.end(), 4, 0x00);   // 16 two-bit codewords
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 23), expected);

  // Filled with ones so that zeros afterwards can only come from the decoder.
  Bytes a(128, 1), b(16, 1);
  C_BitReader reader(buffer.data(), 23);
  ASSERT_TRUE(decodeVCDTextPair(reader, a.data(), b.data()));
  EXPECT_EQ(reader.bytePosition(), 23u);
  EXPECT_EQ(a, text1);
  EXPECT_EQ(b, text2);
}

TEST(HuffmanText, PairAndSingleRoundTrip) {
  const Bytes text1 = textOf("Zone 1: entrance, all hours \xE4\xF6\xFC", 128);
  const Bytes text2 = textOf("Door", 16);
  Bytes full(128);
  // Gives the bytes 255 down to 128, a text without any zero that fills its field to the last
  // byte.
  for (size_t i = 0; i < full.size(); ++i) full[i] = static_cast<unsigned char>(255 - i);
  Bytes buffer(2048, 0);
  C_BitWriter writer(buffer.data(), 2048);
  ASSERT_TRUE(writer.writeU8(0x7A));  // something before the field
  ASSERT_TRUE(encodeVCDTextPair(writer, text1.data(), text2.data()));
  ASSERT_TRUE(encodeVCDTextPair(writer, full.data(), text2.data()));
  const Bytes single = textOf("a single 192-byte text", 192);
  ASSERT_TRUE(encodeVCDText(writer, single.data()));
  const uint32_t end = writer.bytePosition();

  // The reader ends where the writer stopped. Together with the position check at the end, this
  // shows that each decoder takes as many bytes as its encoder wrote.
  C_BitReader reader(buffer.data(), end);
  ASSERT_TRUE(reader.skipBytes(1));
  Bytes a(128), b(16), c(192);
  ASSERT_TRUE(decodeVCDTextPair(reader, a.data(), b.data()));
  EXPECT_EQ(a, text1);
  EXPECT_EQ(b, text2);
  ASSERT_TRUE(decodeVCDTextPair(reader, a.data(), b.data()));
  EXPECT_EQ(a, full);
  ASSERT_TRUE(decodeVCDText(reader, c.data()));
  EXPECT_EQ(c, single);
  EXPECT_EQ(reader.bytePosition(), end);
}

TEST(HuffmanText, ReadersAcceptAnyCodeAndRefuseBadFields) {
  // A pair written by hand with code 4 for the first text and code 3 for the
  // second: symbol 2 of code 4 is "0", symbol 16 of code 3 is "0".
  Bytes pair = {0x00, 0x04};
  // 128 one-bit codewords take 16 bytes, which puts the second code byte at offset 2 + 16 = 18,
  // the offset the cases below change.
  pair.insert(pair.end(), 16, 0x00);
  pair.push_back(0x03);
  pair.insert(pair.end(), 2, 0x00);
  Bytes a(128), b(16);
  C_BitReader reader(pair.data(), static_cast<uint32_t>(pair.size()));
  ASSERT_TRUE(decodeVCDTextPair(reader, a.data(), b.data()));
  EXPECT_EQ(a, Bytes(128, 2));
  EXPECT_EQ(b, Bytes(16, 16));

  struct Case {
    const char* name;
    size_t at;
    unsigned char value;
  };
  const Case cases[] = {
      {"marker 1", 0, 0x01},
      {"first code 0", 1, 0x00},
      {"first code 5", 1, 0x05},
      {"second code 0", 18, 0x00},
      {"second code 255", 18, 0xFF},
  };
  for (const Case& c : cases) {
    Bytes bad = pair;
    bad[c.at] = c.value;
    // A bad second code is met after the first text's bits, so the first text must not reach the
    // caller before the second has been decoded too.
    Bytes x(128, 0x33), y(16, 0x44);
    C_BitReader r(bad.data(), static_cast<uint32_t>(bad.size()));
    EXPECT_FALSE(decodeVCDTextPair(r, x.data(), y.data())) << c.name;
    EXPECT_EQ(x, Bytes(128, 0x33)) << c.name;  // texts unchanged on failure
    EXPECT_EQ(y, Bytes(16, 0x44)) << c.name;
  }
  Bytes single = {0x01, 0x01};
  // 192 one-bit codewords are 24 bytes, so the field is complete and the marker of 1 is what makes
  // it fail.
  single.insert(single.end(), 24, 0x00);
  Bytes s(192);
  C_BitReader r(single.data(), static_cast<uint32_t>(single.size()));
  EXPECT_FALSE(decodeVCDText(r, s.data()));
}

TEST(HuffmanText, TruncationSweep) {
  const Bytes text1 = textOf("cut anywhere", 128);
  const Bytes text2 = textOf("cut", 16);
  const Bytes single = textOf("a single text cut anywhere", 192);
  Bytes pair(1024, 0), one(1024, 0);
  C_BitWriter w1(pair.data(), 1024), w2(one.data(), 1024);
  ASSERT_TRUE(encodeVCDTextPair(w1, text1.data(), text2.data()));
  ASSERT_TRUE(encodeVCDText(w2, single.data()));
  for (uint32_t size = 0; size < w1.bytePosition(); ++size) {
    Bytes copy(pair.begin(), pair.begin() + size);
    Bytes a(128, 0x33), b(16, 0x44);
    C_BitReader r(copy.data(), size);
    EXPECT_FALSE(decodeVCDTextPair(r, a.data(), b.data())) << size;
    EXPECT_EQ(a, Bytes(128, 0x33));
    EXPECT_EQ(b, Bytes(16, 0x44));
  }
  for (uint32_t size = 0; size < w2.bytePosition(); ++size) {
    Bytes copy(one.begin(), one.begin() + size);
    Bytes c(192, 0x55);
    C_BitReader r(copy.data(), size);
    EXPECT_FALSE(decodeVCDText(r, c.data())) << size;
    EXPECT_EQ(c, Bytes(192, 0x55));
  }
}

TEST(HuffmanText, WritersFailWithoutRoom) {
  const Bytes text1(128, 0);
  const Bytes text2(16, 0);
  // The pair needs 23 bytes, so each smaller room must fail. The eight bytes behind the room show
  // a write past the writer's limit.
  for (uint32_t room = 0; room < 23; ++room) {
    Bytes buffer(room + 8, 0xEE);
    C_BitWriter writer(buffer.data(), room);
    EXPECT_FALSE(encodeVCDTextPair(writer, text1.data(), text2.data())) << room;
    for (size_t i = room; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xEE) << room;
  }
  Bytes buffer(26, 0);
  C_BitWriter writer(buffer.data(), 25);  // 2 + 24 needed
  EXPECT_FALSE(encodeVCDText(writer, Bytes(192, 0).data()));
  C_BitWriter enough(buffer.data(), 26);
  EXPECT_TRUE(encodeVCDText(enough, Bytes(192, 0).data()));
}

TEST(HuffmanCode, TableHoldsTheFourCodes) {
  const C_Coding<unsigned char>* const* table = huffmanCodeTable();
  EXPECT_EQ(table[0], nullptr);
  // Slot 0 stays null so that a code's number is its index. The table entry and the free function
  // must give the same length for the same code.
  for (int i = 1; i < kHuffmanCodeCount; ++i) {
    ASSERT_NE(table[i], nullptr);
    EXPECT_EQ(table[i]->codeLength(0), huffmanCodeLength(i, 0));
  }
  EXPECT_EQ(table[4]->codeLength(2), 1u);
}

}  // namespace
