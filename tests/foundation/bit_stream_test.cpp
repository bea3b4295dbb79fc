// Bit reader and writer: bit fields across byte boundaries, the byte-wise
// integers and their room tests, the length field, and that no failed operation
// moves a cursor or touches a byte outside its array.
#include "foundation/bit_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Position of a reader as one comparable value.
struct Pos {
  uint32_t byte;
  uint64_t bit;
  bool operator==(const Pos&) const = default;
};
Pos posOf(const C_BitReader& r) { return {r.bytePosition(), r.bitPosition()}; }
Pos posOf(const C_BitWriter& w) { return {w.bytePosition(), w.bitPosition()}; }

TEST(BitReader, BitFieldsSpanBytesMostSignificantFirst) {
  const Bytes data = {0b10110101, 0b11000000};
  C_BitReader r(data.data(), 2);
  uint32_t v = 0;
  ASSERT_TRUE(r.readBits(v, 6));
  EXPECT_EQ(v, 0b101101u);
  // 3 bits at bitPos 6: the last 2 of the first byte and the top one of the next.
  ASSERT_TRUE(r.readBits(v, 3));
  EXPECT_EQ(v, 0b011u);
  EXPECT_EQ(r.bytePosition(), 1u);
  EXPECT_EQ(r.bitPosition(), 9u);
  EXPECT_FALSE(r.isAligned());
}

TEST(BitReader, ThirtyTwoBitAndSignedFields) {
  const Bytes word = {0x12, 0x34, 0x56, 0x78};
  C_BitReader r(word.data(), 4);
  uint32_t v = 0;
  ASSERT_TRUE(r.readBits(v, 32));
  EXPECT_EQ(v, 0x12345678u);

  const Bytes minusTwo = {0xFF, 0xFF, 0xFF, 0xFE};
  C_BitReader s(minusTwo.data(), 4);
  int i = 0;
  ASSERT_TRUE(s.readSigned(i, 32));
  EXPECT_EQ(i, -2);

  const Bytes nibbles = {0xF7};
  C_BitReader t(nibbles.data(), 1);
  ASSERT_TRUE(t.readSigned(i, 4));
  EXPECT_EQ(i, -1);
  ASSERT_TRUE(t.readSigned(i, 4));
  EXPECT_EQ(i, 7);
  ASSERT_TRUE(t.readSigned(i, 0));
  EXPECT_EQ(i, 0);

  // readBitsInt does not sign-extend.
  C_BitReader u(nibbles.data(), 1);
  ASSERT_TRUE(u.readBitsInt(i, 4));
  EXPECT_EQ(i, 15);
}

TEST(BitReader, NarrowTargetsRefuseWideCounts) {
  const Bytes data = {0xAB, 0xCD, 0xEF};
  C_BitReader r(data.data(), 3);
  unsigned char b = 0;
  signed char sb = 0;
  uint16_t w = 0;
  int16_t sw = 0;
  EXPECT_FALSE(r.readBits8(b, 9));
  EXPECT_FALSE(r.readBits16(w, 17));
  uint32_t v = 0;
  EXPECT_FALSE(r.readBits(v, 33));
  EXPECT_EQ(r.bitPosition(), 0u);
  ASSERT_TRUE(r.readBits8(sb, 8));
  EXPECT_EQ(static_cast<unsigned char>(sb), 0xAB);
  ASSERT_TRUE(r.readBits16(sw, 16));
  EXPECT_EQ(static_cast<uint16_t>(sw), 0xCDEF);
  EXPECT_FALSE(r.readBits8(b, 1));
}

TEST(BitReader, LastByteReadEndsAtSize) {
  const Bytes data = {0x11, 0x22};
  C_BitReader r(data.data(), 2);
  uint32_t v = 0;
  ASSERT_TRUE(r.readBits(v, 8));
  ASSERT_TRUE(r.readBits(v, 8));
  EXPECT_EQ(v, 0x22u);
  EXPECT_EQ(r.bytePosition(), 2u);
  unsigned char b = 0;
  EXPECT_FALSE(r.readU8(b));
  bool bit = false;
  EXPECT_FALSE(r.readBool(bit));
  EXPECT_EQ(r.bitsLeft(), 0u);
  EXPECT_EQ(r.bytesLeft(), 0u);
}

// A zero-bit field at the very end must not look at the byte past the array (the
// array here is a heap block of exactly its size, so the sanitizer build sees a
// stray read).
TEST(BitReader, ZeroBitReadAtTheEndTouchesNothing) {
  Bytes data = {0x5A};
  C_BitReader r(data.data(), 1);
  unsigned char b = 0;
  ASSERT_TRUE(r.readU8(b));
  uint32_t v = 99;
  ASSERT_TRUE(r.readBits(v, 0));
  EXPECT_EQ(v, 0u);
  int i = 99;
  ASSERT_TRUE(r.readSigned(i, 0));
  EXPECT_EQ(i, 0);
  EXPECT_EQ(r.bytePosition(), 1u);

  C_BitReader empty;
  ASSERT_TRUE(empty.readBits(v, 0));
  EXPECT_FALSE(empty.readBits(v, 1));
}

// A partly read byte outside the array (the size cut below it, or a byte-wise
// read past it, which keeps the bit position) leaves no room: no bit
// operation takes or skips anything there, not even zero bits, and the wide
// window of a long array does not read past the size either.
TEST(BitReader, PartlyReadByteOutsideTheArrayLeavesNoRoom) {
  const Bytes data(12, 0xFF);
  auto expectNoRoom = [](C_BitReader& r, uint64_t at, const char* how) {
    uint32_t v = 7;
    bool b = false;
    unsigned char byte = 0;
    EXPECT_EQ(r.bitsLeft(), 0u) << how;
    EXPECT_EQ(r.bytesLeft(), 0u) << how;
    EXPECT_FALSE(r.readBits(v, 0)) << how;
    EXPECT_FALSE(r.readBits(v, 1)) << how;
    EXPECT_FALSE(r.readBool(b)) << how;
    EXPECT_FALSE(r.skipBits(0)) << how;
    EXPECT_FALSE(r.readU8(byte)) << how;
    EXPECT_EQ(v, 7u) << how;
    EXPECT_EQ(r.bitPosition(), at) << how;
  };
  C_BitReader cut(data.data(), static_cast<uint32_t>(data.size()));
  ASSERT_TRUE(cut.skipBits(5 * 8 + 3));
  for (uint32_t size : {5u, 2u, 0u}) {
    cut.setSize(size);
    expectNoRoom(cut, 5 * 8 + 3, "cut");
  }
  const Bytes small(3, 0xFF);  // exactly its size: the sanitizer build sees a stray read
  C_BitReader past(small.data(), 3);
  ASSERT_TRUE(past.skipBits(2 * 8 + 3));
  unsigned char last = 0;
  ASSERT_TRUE(past.readU8(last));
  expectNoRoom(past, 3 * 8 + 3, "past");
}

TEST(BitReader, ByteWiseReadsKeepTheBitPosition) {
  const Bytes data = {0xF0, 0x12, 0x34};
  C_BitReader r(data.data(), 3);
  uint32_t v = 0;
  ASSERT_TRUE(r.readBits(v, 4));
  // At bitPos 4 a u16 needs three bytes from bytePos on: the partly read byte
  // counts as used, yet the two bytes at bytePos are the ones read.
  uint16_t w = 0;
  ASSERT_TRUE(r.readU16(w));
  EXPECT_EQ(w, 0xF012u);
  EXPECT_EQ(r.bytePosition(), 2u);
  EXPECT_EQ(r.bitPosition(), 2u * 8 + 4);

  C_BitReader two(data.data(), 2);
  ASSERT_TRUE(two.readBits(v, 4));
  EXPECT_FALSE(two.readU16(w));
  EXPECT_EQ(two.bitPosition(), 4u);
}

TEST(BitReader, AlignSkipRebaseAndCopies) {
  const Bytes data = {0x01, 0x02, 0x03, 0x04, 0x05};
  C_BitReader r(data.data(), 5);
  EXPECT_FALSE(r.byteAlign());
  EXPECT_EQ(r.bitPosition(), 0u);
  ASSERT_TRUE(r.skipBits(11));
  EXPECT_EQ(r.bytePosition(), 1u);
  EXPECT_EQ(r.bitPosition(), 11u);
  C_BitReader copy = r;
  EXPECT_TRUE(r.byteAlign());
  EXPECT_EQ(r.bytePosition(), 2u);
  EXPECT_EQ(copy.bytePosition(), 1u);  // copies are independent

  EXPECT_EQ(copy.rebase(), 1u);
  EXPECT_EQ(copy.data(), data.data() + 1);
  EXPECT_EQ(copy.size(), 4u);
  EXPECT_EQ(copy.bitPosition(), 3u);  // bitPos kept
  EXPECT_EQ(copy.current(), data.data() + 1);

  ASSERT_TRUE(r.skipBytes(3));
  EXPECT_FALSE(r.skipBytes(1));
  EXPECT_FALSE(r.skipBits(1));
  r.rewind();
  EXPECT_EQ(r.bitsLeft(), 40u);
  r.setSize(2);
  EXPECT_EQ(r.bytesLeft(), 2u);
  r.clear();
  EXPECT_EQ(r.data(), nullptr);
  EXPECT_EQ(r.size(), 0u);
}

TEST(BitReader, IntegersAreBigEndian) {
  const Bytes data = {0x80, 0x01, 0xFF, 0xFF, 0xFF, 0xFE, 0x01, 0x02, 0x03, 0x04,
                      0x05, 0x06, 0x07, 0x08, 0xAA, 0xBB, 0xCC};
  C_BitReader r(data.data(), static_cast<uint32_t>(data.size()));
  int16_t i16 = 0;
  ASSERT_TRUE(r.readI16(i16));
  EXPECT_EQ(i16, static_cast<int16_t>(0x8001));
  int32_t i32 = 0;
  ASSERT_TRUE(r.readI32(i32));
  EXPECT_EQ(i32, -2);
  uint64_t u64 = 0;
  ASSERT_TRUE(r.readU64(u64));
  EXPECT_EQ(u64, 0x0102030405060708ull);
  uint32_t v = 0;
  ASSERT_TRUE(r.readBytesBE(v, 3));
  EXPECT_EQ(v, 0xAABBCCu);
  ASSERT_TRUE(r.readBytesBE(v, 0));
  EXPECT_EQ(v, 0u);
  EXPECT_FALSE(r.readBytesBE(v, 5));
}

TEST(BitReader, PeekNeedsMoreThanFourBytes) {
  const Bytes data = {0xDE, 0xAD, 0xBE, 0xEF, 0x00};
  uint32_t v = 0;
  C_BitReader four(data.data(), 4);
  EXPECT_FALSE(four.peekU32(v));  // exactly four are not enough
  C_BitReader five(data.data(), 5);
  ASSERT_TRUE(five.peekU32(v));
  EXPECT_EQ(v, 0xDEADBEEFu);
  EXPECT_EQ(five.bytePosition(), 0u);
}

TEST(BitReader, CopiesNeedATarget) {
  const Bytes data = {'a', 'b', 'c'};
  C_BitReader r(reinterpret_cast<const char*>(data.data()), 3);
  EXPECT_FALSE(r.readBytes(nullptr, 1));
  EXPECT_FALSE(r.readChars(nullptr, 0));
  char text[4] = {};
  EXPECT_FALSE(r.readChars(text, 4));
  ASSERT_TRUE(r.readChars(text, 3));
  EXPECT_STREQ(text, "abc");
}

// 64-bit values are two 32-bit steps: with room for four bytes but not eight,
// the high half is consumed and the result is false.
TEST(BitStream64, HalfReadOrWriteMovesFourBytes) {
  const Bytes six = {1, 2, 3, 4, 5, 6};
  uint64_t v = 0;
  C_BitReader r(six.data(), 6);
  EXPECT_FALSE(r.readU64(v));
  EXPECT_EQ(r.bytePosition(), 4u);
  C_BitReader three(six.data(), 3);
  EXPECT_FALSE(three.readU64(v));
  EXPECT_EQ(three.bytePosition(), 0u);

  Bytes out(6, 0);
  C_BitWriter w(out.data(), 6);
  EXPECT_FALSE(w.writeU64(0x1122334455667788ull));
  EXPECT_EQ(w.bytePosition(), 4u);
  EXPECT_EQ(out, (Bytes{0x11, 0x22, 0x33, 0x44, 0, 0}));
  C_BitWriter small(out.data(), 3);
  EXPECT_FALSE(small.writeI64(-1));
  EXPECT_EQ(small.bytePosition(), 0u);
}

struct LengthCase {
  Bytes bytes;
  uint32_t value;
  uint32_t consumed;
};

TEST(BitStreamLength, ReadsBothForms) {
  const LengthCase cases[] = {
      {{0x00, 0x00}, 0, 2},
      {{0x7F, 0xFF}, 32767, 2},                    // largest short form
      {{0x80, 0x00, 0x80, 0x00}, 32768, 4},        // smallest long form
      {{0xFF, 0xFF, 0xFF, 0xFF}, 0x7FFFFFFF, 4},   // largest long form
      {{0x80, 0x00, 0x00, 0x05}, 5, 4},            // long form of a short value
  };
  for (const LengthCase& c : cases) {
    C_BitReader r(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
    uint32_t v = 0;
    ASSERT_TRUE(r.readLength(v)) << c.value;
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(r.bytePosition(), c.consumed);
  }
}

TEST(BitStreamLength, WritesTheShortestFormAndRefusesTheTopBit) {
  const LengthCase cases[] = {
      {{0x7F, 0xFF}, 32767, 2},
      {{0x80, 0x00, 0x80, 0x00}, 32768, 4},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 0x7FFFFFFF, 4},
  };
  for (const LengthCase& c : cases) {
    Bytes out(4, 0xEE);
    C_BitWriter w(out.data(), 4);
    ASSERT_TRUE(w.writeLength(c.value));
    EXPECT_EQ(w.bytePosition(), c.consumed);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + c.consumed), c.bytes);
  }
  Bytes out(4, 0xEE);
  C_BitWriter w(out.data(), 4);
  EXPECT_FALSE(w.writeLength(0x80000000u));
  EXPECT_FALSE(w.writeLength(0xFFFFFFFFu));
  EXPECT_EQ(w.bytePosition(), 0u);
  EXPECT_EQ(out, Bytes(4, 0xEE));
  C_BitWriter three(out.data(), 3);
  EXPECT_FALSE(three.writeLength(32768));
  ASSERT_TRUE(three.writeLength(32767));
  EXPECT_FALSE(three.writeLength(1));
}

// Every read, at every truncation of a fixture and at every bit offset, either
// gives what the untruncated reader gives or fails without moving and without
// touching its target. Each truncated copy is a heap block of exactly its size,
// so the sanitizer build also sees any read past the end.
constexpr uint64_t kUntouched = 0x5EB7u;

struct ReadOp {
  const char* name;
  std::function<bool(C_BitReader&, uint64_t&)> run;  // out holds the target afterwards
};

template <typename T, typename Call>
ReadOp readOp(const char* name, Call call) {
  return {name, [call](C_BitReader& r, uint64_t& out) {
            T v = static_cast<T>(kUntouched);
            const bool ok = call(r, v);
            out = v == static_cast<T>(kUntouched) ? kUntouched : static_cast<uint64_t>(v) & 0xFFFFFFFFull;
            return ok;
          }};
}

TEST(BitReaderTruncation, EveryFailingReadLeavesThePositionUnmoved) {
  const Bytes fixture = {0x80, 0x00, 0x80, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
  const std::vector<ReadOp> ops = {
      readOp<uint32_t>("readBits 13", [](C_BitReader& r, uint32_t& v) { return r.readBits(v, 13); }),
      readOp<uint32_t>("readBits 32", [](C_BitReader& r, uint32_t& v) { return r.readBits(v, 32); }),
      readOp<int>("readBitsInt 24", [](C_BitReader& r, int& v) { return r.readBitsInt(v, 24); }),
      readOp<int>("readSigned 9", [](C_BitReader& r, int& v) { return r.readSigned(v, 9); }),
      readOp<bool>("readBool", [](C_BitReader& r, bool& v) { return r.readBool(v); }),
      readOp<unsigned char>("readBits8 8", [](C_BitReader& r, unsigned char& v) { return r.readBits8(v, 8); }),
      readOp<int16_t>("readBits16 16", [](C_BitReader& r, int16_t& v) { return r.readBits16(v, 16); }),
      readOp<char>("readU8", [](C_BitReader& r, char& v) { return r.readU8(v); }),
      readOp<uint16_t>("readU16", [](C_BitReader& r, uint16_t& v) { return r.readU16(v); }),
      readOp<int32_t>("readI32", [](C_BitReader& r, int32_t& v) { return r.readI32(v); }),
      readOp<uint32_t>("readBytesBE 3", [](C_BitReader& r, uint32_t& v) { return r.readBytesBE(v, 3); }),
      readOp<uint32_t>("readLength", [](C_BitReader& r, uint32_t& v) { return r.readLength(v); }),
      readOp<uint32_t>("peekU32", [](C_BitReader& r, uint32_t& v) { return r.peekU32(v); }),
      {"readBytes 5",
       [](C_BitReader& r, uint64_t& out) {
         unsigned char t[5] = {0xB7, 0xB7, 0xB7, 0xB7, 0xB7};
         const bool ok = r.readBytes(t, 5);
         out = t[0] == 0xB7 && t[4] == 0xB7 ? kUntouched : t[0];
         return ok;
       }},
      {"skipBits 19", [](C_BitReader& r, uint64_t& out) { out = kUntouched; return r.skipBits(19); }},
      {"skipBytes 3", [](C_BitReader& r, uint64_t& out) { out = kUntouched; return r.skipBytes(3); }},
  };
  const auto size = static_cast<uint32_t>(fixture.size());
  for (const ReadOp& op : ops) {
    int failures = 0;
    for (uint32_t startBit = 0; startBit < 8 * 5; startBit += 3) {
      C_BitReader full(fixture.data(), size);
      ASSERT_TRUE(full.skipBits(startBit));
      uint64_t expected = 0;
      const bool fullOk = op.run(full, expected);
      EXPECT_TRUE(fullOk) << op.name << " at bit " << startBit;
      for (uint32_t cut = 0; cut <= size; ++cut) {
        const Bytes truncated(fixture.begin(), fixture.begin() + cut);
        C_BitReader r(truncated.data(), cut);
        if (!r.skipBits(startBit)) continue;
        const Pos before = posOf(r);
        uint64_t got = 0;
        if (op.run(r, got)) {
          EXPECT_EQ(got, expected) << op.name << " cut " << cut << " bit " << startBit;
          EXPECT_EQ(posOf(r), posOf(full)) << op.name << " cut " << cut << " bit " << startBit;
        } else {
          ++failures;
          EXPECT_EQ(posOf(r), before) << op.name << " cut " << cut << " bit " << startBit;
          EXPECT_EQ(got, kUntouched) << op.name << " cut " << cut << " bit " << startBit;
        }
      }
    }
    EXPECT_GT(failures, 0) << op.name;  // the sweep reached the failing side
  }
}

TEST(BitWriter, FieldChangesOnlyItsTargetBits) {
  // The value 5 in 3 bits at bitPos 2 sets bits 5 and 3, clears bit 4 and keeps
  // bits 7..6 and 2..0, whatever the byte held.
  const struct {
    unsigned char before;
    unsigned char after;
  } cases[] = {{0x00, 0x28}, {0xFF, 0xEF}, {0x55, 0x6D}};
  for (const auto& c : cases) {
    unsigned char byte = c.before;
    C_BitWriter w(&byte, 1);
    ASSERT_TRUE(w.skipBits(2));
    ASSERT_TRUE(w.writeBits(5, 3));
    EXPECT_EQ(byte, c.after) << int{c.before};
    EXPECT_EQ(w.bitPosition(), 5u);
  }
  // A value wider than its field does not spoil the neighbouring bits.
  Bytes out = {0x00, 0x00};
  C_BitWriter w(out.data(), 2);
  ASSERT_TRUE(w.skipBits(6));
  ASSERT_TRUE(w.writeBits(0xFFFFFFF0u | 0x5, 4));
  EXPECT_EQ(out, (Bytes{0x01, 0x40}));
}

TEST(BitWriter, PadSignedAndBool) {
  Bytes out = {0x00, 0x00};
  C_BitWriter w(out.data(), 2);
  ASSERT_TRUE(w.writeBool(true));
  ASSERT_TRUE(w.writeBits(0, 2));
  EXPECT_EQ(w.bytesUsed(), 1u);
  w.padToByte(true);  // the low five bits of the byte
  EXPECT_EQ(out[0], 0x9F);
  EXPECT_TRUE(w.isAligned());
  EXPECT_EQ(w.bytesUsed(), 1u);
  w.padToByte(true);  // aligned: nothing
  EXPECT_EQ(w.bytePosition(), 1u);
  w.writeSigned(-3, 5);
  EXPECT_EQ(out[1], 0xE8);  // 11101 followed by the untouched low bits
  w.writeSigned(1, 4);      // no room: nothing written
  EXPECT_EQ(w.bitPosition(), 13u);
  w.padToByte(false);
  EXPECT_EQ(out[1], 0xE8);
  EXPECT_EQ(w.bytesUsed(), 2u);
  EXPECT_FALSE(w.writeBool(false));
}

TEST(BitWriter, ByteWritesAndTheirRoom) {
  Bytes out(12, 0);
  C_BitWriter w(reinterpret_cast<char*>(out.data()), 12);
  ASSERT_TRUE(w.writeU8(0x01));
  ASSERT_TRUE(w.writeU8('A'));
  ASSERT_TRUE(w.writeI16(-2));
  ASSERT_TRUE(w.writeU32(0x0A0B0C0D));
  ASSERT_TRUE(w.writeBytesBE(0x00C0FFEE, 3));
  EXPECT_FALSE(w.writeBytesBE(0, 5));
  EXPECT_FALSE(w.writeBytes(nullptr, 1));
  EXPECT_FALSE(w.writeU16(0xFFFF));
  ASSERT_TRUE(w.writeBytes("z", 1));
  EXPECT_EQ(out, (Bytes{0x01, 'A', 0xFF, 0xFE, 0x0A, 0x0B, 0x0C, 0x0D, 0xC0, 0xFF, 0xEE, 'z'}));
  EXPECT_EQ(w.bytesLeft(), 0u);
  EXPECT_FALSE(w.writeU8(0));
}

TEST(BitWriter, PartlyWrittenByteCountsForSkipButNotForByteWrites) {
  Bytes out(3, 0);
  C_BitWriter w(out.data(), 3);
  ASSERT_TRUE(w.writeBits(1, 1));
  EXPECT_EQ(w.bytesLeft(), 2u);
  EXPECT_FALSE(w.skipBytes(3));
  ASSERT_TRUE(w.skipBytes(2));
  EXPECT_EQ(w.bytePosition(), 2u);
  EXPECT_EQ(w.bitPosition(), 17u);
  // bytePos + 1 <= size: the byte write lands on the partly written byte.
  ASSERT_TRUE(w.writeU8(0x77));
  EXPECT_EQ(out[2], 0x77);
  // The cursor now stands past the end with a bit offset: nothing more fits.
  EXPECT_EQ(w.bitsLeft(), 0u);
  EXPECT_FALSE(w.writeBits(1, 1));
  w.padToByte(true);
  w.writeSigned(0, 1);
  EXPECT_EQ(out, (Bytes{0x80, 0x00, 0x77}));
}

// A zero-bit field at the end of the array writes nothing: the guard byte after
// the writer's two bytes keeps its value.
TEST(BitWriter, ZeroBitWriteAtTheEndTouchesNothing) {
  Bytes out = {0x00, 0x00, 0xAA};
  C_BitWriter w(out.data(), 2);
  ASSERT_TRUE(w.writeBits(0xFFFF, 16));
  ASSERT_TRUE(w.writeBits(0, 0));
  ASSERT_TRUE(w.writeBits(0xFFFFFFFF, 0));
  w.writeSigned(-1, 0);
  w.padToByte(true);
  EXPECT_EQ(out[2], 0xAA);
  EXPECT_EQ(w.bytePosition(), 2u);

  C_BitWriter empty;
  ASSERT_TRUE(empty.writeBits(1, 0));
  EXPECT_FALSE(empty.writeBits(1, 1));
  ASSERT_TRUE(empty.writeBytes("", 0));
}

TEST(BitWriter, FailedWritesChangeNoByte) {
  for (uint32_t cap = 0; cap <= 5; ++cap) {
    Bytes out(cap, 0x3C);
    C_BitWriter w(out.data(), cap);
    ASSERT_TRUE(w.skipBits(3) || cap == 0);
    const Pos before = posOf(w);
    const bool okBits = w.writeBits(0, 33);
    EXPECT_FALSE(okBits);
    const bool ok = w.writeBits(0, 30) || w.writeU32(0) || w.writeBytes("abcd", 4) || w.writeLength(40000);
    if (!ok) {
      EXPECT_EQ(posOf(w), before) << cap;
      EXPECT_EQ(out, Bytes(cap, 0x3C)) << cap;
    }
    EXPECT_EQ(ok, cap >= 4) << cap;
  }
}

TEST(BitWriter, RebaseForAHeaderWrittenAfterItsPayload) {
  Bytes out(8, 0);
  C_BitWriter w(out.data(), 8);
  ASSERT_TRUE(w.writeU8(0xA5));
  C_BitWriter payload = w;
  ASSERT_TRUE(payload.skipBytes(2));
  payload.rebase();
  EXPECT_EQ(payload.data(), out.data() + 3);
  EXPECT_EQ(payload.size(), 5u);
  ASSERT_TRUE(payload.writeU32(0x01020304));
  ASSERT_TRUE(w.writeLength(payload.bytesUsed()));
  EXPECT_EQ(out, (Bytes{0xA5, 0x00, 0x04, 0x01, 0x02, 0x03, 0x04, 0x00}));
}

// Mixed bit widths from a fixed seed, across byte boundaries and with byte-wise
// integers after alignment, read back exactly.
TEST(BitStreamRoundTrip, SeededMixedWidths) {
  std::mt19937 rng(20261226);
  struct Item {
    int kind;  // 0 bits, 1 signed, 2 aligned u16, 3 aligned u32, 4 length
    uint32_t n;
    uint32_t value;
  };
  std::vector<Item> items;
  for (int i = 0; i < 2000; ++i) {
    const int kind = static_cast<int>(rng() % 10 < 7 ? rng() % 2 : 2 + rng() % 3);
    const uint32_t n = static_cast<uint32_t>(rng() % 33);
    const uint32_t mask = n == 32 ? 0xFFFFFFFFu : (1u << n) - 1u;
    uint32_t value = static_cast<uint32_t>(rng());
    if (kind <= 1) value &= mask;
    if (kind == 4) value &= rng() % 2 ? 0x7FFFu : 0x7FFFFFFFu;
    items.push_back({kind, n, value});
  }
  Bytes buffer(2000 * 5, 0xC3);
  C_BitWriter w(buffer.data(), static_cast<uint32_t>(buffer.size()));
  for (const Item& it : items) {
    switch (it.kind) {
      case 0: ASSERT_TRUE(w.writeBits(it.value, it.n)); break;
      case 1: w.writeSigned(static_cast<int>(it.value), it.n); break;
      case 2: w.padToByte(false); ASSERT_TRUE(w.writeU16(static_cast<uint16_t>(it.value))); break;
      case 3: w.padToByte(true); ASSERT_TRUE(w.writeU32(it.value)); break;
      default: w.padToByte(false); ASSERT_TRUE(w.writeLength(it.value)); break;
    }
  }
  const uint32_t used = w.bytesUsed();
  Bytes exact(buffer.begin(), buffer.begin() + used);
  C_BitReader r(exact.data(), used);
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    uint32_t v = 0;
    switch (it.kind) {
      case 0:
        ASSERT_TRUE(r.readBits(v, it.n)) << i;
        EXPECT_EQ(v, it.value) << i;
        break;
      case 1: {
        int s = 0;
        ASSERT_TRUE(r.readSigned(s, it.n)) << i;
        const uint32_t mask = it.n == 32 ? 0xFFFFFFFFu : (1u << it.n) - 1u;
        EXPECT_EQ(static_cast<uint32_t>(s) & mask, it.value) << i;
        break;
      }
      case 2: {
        (void)r.byteAlign();
        uint16_t u = 0;
        ASSERT_TRUE(r.readU16(u)) << i;
        EXPECT_EQ(u, static_cast<uint16_t>(it.value)) << i;
        break;
      }
      case 3:
        (void)r.byteAlign();
        ASSERT_TRUE(r.readU32(v)) << i;
        EXPECT_EQ(v, it.value) << i;
        break;
      default:
        (void)r.byteAlign();
        ASSERT_TRUE(r.readLength(v)) << i;
        EXPECT_EQ(v, it.value) << i;
        break;
    }
  }
  EXPECT_EQ(r.bitsLeft(), 8 * static_cast<uint64_t>(used) - r.bitPosition());
  EXPECT_LT(r.bitsLeft(), 8u);
}

}  // namespace
