// The typed record readers through the layer decoder: every format's fields,
// the list limits at the limit and one past it, the box list's extra array,
// the entry list, a truncation sweep, and the record-type check that leaves
// the outputs untouched.
#include "vcdcodec/vcd_record_readers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "foundation/tracked_alloc.h"
#include "layer_decoder_fixture.h"
#include "test_node_pool.h"
#include "vcdcodec/vcd_layer_decoder.h"

namespace {

using layertest::Bytes;
using layertest::counting;
using streamtest::BitWriter;

// A decoder whose current record is the given one, complete.
class OneRecord {
 public:
  // Frames the payload as one record of the given type, appends it to the decoder and steps with
  // nextRecord until the record is complete. The loop also ends when a step fails, so a record
  // that never completes shows up as a failed expectation rather than a hang. The checks are
  // EXPECT because the ASSERT macros return from the function, which a constructor does not allow.
  OneRecord(uint16_t type, const Bytes& payload) : buffer_(1 << 16), decoder(C_BitWriter(buffer_.data(), 1 << 16)) {
    const Bytes stream = vcdstream::framedRecord(type, 0, payload);
    bool taken = decoder.appendPayload(stream.data(), static_cast<uint32_t>(stream.size()), false);
    while (taken && !decoder.isRecordComplete()) taken = decoder.nextRecord();
    EXPECT_TRUE(decoder.isRecordComplete());
    EXPECT_EQ(decoder.getRecordSize(), payload.size());
  }

 private:
  // Has to stay declared above decoder: members are constructed in declaration order, and the
  // decoder's constructor is given a pointer into this buffer. In the reverse order it would be
  // handed data() of a vector that does not exist yet.
  std::vector<uint8_t> buffer_;

 public:
  C_VCDLayerDecoder_RTP decoder;
};

// Writes each value 16 bits wide, so n values give 2n payload bytes.
Bytes u16s(std::initializer_list<uint32_t> values) {
  BitWriter w;
  for (uint32_t v : values) w.put(v, 16);
  return w.bytes();
}

// The 32-bit counterpart of u16s; n values give 4n bytes.
Bytes u32s(std::initializer_list<uint32_t> values) {
  BitWriter w;
  for (uint32_t v : values) w.put(v, 32);
  return w.bytes();
}

// Concatenates on byte boundaries, which lets a payload mix fields of several widths, such as a
// 16-bit kind followed by 32-bit words.
Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// ------------------------------------------------------------ simple fields

TEST(VCDRecordReaders, TimeStampsInBothForms) {
  {
    // 2 + 4 + 4 bytes. This plain form hands back the two words as they are; readType0Times
    // combines the words of the same record type into 64-bit values instead.
    OneRecord r(0, join({u16s({0x1234}), u32s({0xCAFEBABE, 7})}));
    uint16_t a = 0;
    uint32_t b = 0, c = 0;
    ASSERT_TRUE(r.decoder.readType0(a, b, c));
    EXPECT_EQ(a, 0x1234);
    EXPECT_EQ(b, 0xCAFEBABEu);
    EXPECT_EQ(c, 7u);
  }
  // The number of bytes after the 16-bit kind picks the form. In the first case 100 - 30 = 70 =
  // 0x46 becomes the upper half of the first time and 100 = 0x64 that of the second. With 1 and 2
  // the difference wraps in 32 bits to 0xFFFFFFFF. Any length other than 8 or 16 here is refused.
  const struct {
    const char* name;
    Bytes words;
    bool ok;
    uint64_t first, second;
  } cases[] = {
      // 8 bytes: A, B -> (A - B):FFC00000 and A:FFC00000.
      {"short", u32s({100, 30}), true, 0x00000046FFC00000ull, 0x00000064FFC00000ull},
      {"short, B above A", u32s({1, 2}), true, 0xFFFFFFFFFFC00000ull, 0x00000001FFC00000ull},
      // 16 bytes: the low word first on the wire.
      {"long", u32s({0x11111111, 0x22222222, 0x33333333, 0x44444444}), true, 0x2222222211111111ull,
       0x4444444433333333ull},
      {"12 bytes", u32s({1, 2, 3}), false, 0, 0},
      {"no words", {}, false, 0, 0},
  };
  for (const auto& c : cases) {
    OneRecord r(0, join({u16s({9}), c.words}));
    uint16_t kind = 0;
    uint64_t first = 0, second = 0;
    EXPECT_EQ(r.decoder.readType0Times(kind, first, second), c.ok) << c.name;
    // Holds for the refused cases too: the kind is stored before the length of the rest decides
    // the result, so a false return does not mean that nothing was written.
    EXPECT_EQ(kind, 9) << c.name;
    EXPECT_EQ(first, c.first) << c.name;
    EXPECT_EQ(second, c.second) << c.name;
  }
}

TEST(VCDRecordReaders, FrameHeaderWithAndWithoutTheFourthValue) {
  OneRecord three(1, u16s({5, 352, 288}));
  // d starts at 99 so that the 0 expected from a record without a fourth value must have been
  // written by the reader.
  uint16_t v = 0, w = 0, h = 0, d = 99;
  ASSERT_TRUE(three.decoder.readType1(v, w, h));
  EXPECT_EQ(v, 5);
  EXPECT_EQ(w, 352);
  EXPECT_EQ(h, 288);
  // Reads the same record a second time. A reader starts from the beginning of the record on each
  // call, so one read does not use up the data for the next.
  ASSERT_TRUE(three.decoder.readType1Ext(v, w, h, d));
  EXPECT_EQ(d, 0);
  OneRecord four(1, u16s({5, 352, 288, 0xABCD}));
  ASSERT_TRUE(four.decoder.readType1Ext(v, w, h, d));
  EXPECT_EQ(d, 0xABCD);
}

TEST(VCDRecordReaders, BitMasksFoldEveryPayloadBitModulo32) {
  // Payload bits are numbered from the top bit of the first byte, and bit i sets mask bit i mod
  // 32. In the fifth byte 0xC0 holds bits 32 and 33, which land on bits 0 and 1, giving 0x3. With
  // 0x80 in front and 0x01 at the end, bits 0 and 39 give 0x1 | 0x80 = 0x81.
  const struct {
    const char* name;
    Bytes payload;
    uint32_t mask;
  } cases[] = {
      {"first bit is bit 0", {0x80}, 0x1},
      {"eighth bit is bit 7", {0x01}, 0x80},
      {"32 bits", {0x80, 0x00, 0x00, 0x01}, 0x80000001},
      // Five bytes: bits 32..39 fall onto bits 0..7.
      {"five bytes", {0x00, 0x00, 0x00, 0x00, 0xC0}, 0x3},
      {"five bytes, ORed", {0x80, 0, 0, 0, 0x01}, 0x81},
      {"empty", {}, 0},
  };
  for (const auto& c : cases) {
    for (uint16_t type : {2, 5}) {
      OneRecord r(type, c.payload);
      // A nonzero start value proves that an empty payload still writes the mask, as 0, and is not
      // treated as an error.
      uint32_t mask = 0xDEAD;
      const bool ok = type == 2 ? r.decoder.readType2Mask(mask) : r.decoder.readType5Mask(mask);
      EXPECT_TRUE(ok);
      EXPECT_EQ(mask, c.mask) << c.name << ", type " << type;
    }
  }
}

TEST(VCDRecordReaders, WordRecords) {
  uint32_t a = 0, b = 0, c = 0, d = 0;
  uint32_t bc[2] = {};
  // readType7 serves two record types with the same layout; the second and third words go into the
  // array.
  for (uint16_t type : {7, 75}) {
    OneRecord r(type, u32s({1, 2, 3}));
    ASSERT_TRUE(r.decoder.readType7(a, bc));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(bc[0], 2u);
    EXPECT_EQ(bc[1], 3u);
  }
  OneRecord t16(16, u32s({4, 5, 6}));
  ASSERT_TRUE(t16.decoder.readType16(a, b, c));
  EXPECT_EQ(c, 6u);
  OneRecord t17(17, u32s({7, 8, 9}));
  ASSERT_TRUE(t17.decoder.readType17(a, b, c));
  EXPECT_EQ(a, 7u);
  OneRecord t18(18, u32s({10, 11, 12, 13}));
  ASSERT_TRUE(t18.decoder.readType18(a, b, c, d));
  EXPECT_EQ(d, 13u);
  OneRecord t78(78, u32s({0xFEEDFACE}));
  ASSERT_TRUE(t78.decoder.readType78(a));
  EXPECT_EQ(a, 0xFEEDFACEu);
  OneRecord t4097(4097, u32s({42}));
  ASSERT_TRUE(t4097.decoder.readType4097(a));
  EXPECT_EQ(a, 42u);
}

TEST(VCDRecordReaders, Type8HandsBackTheRest) {
  // 4 + 2 bytes of fixed fields, then three bytes that the reader does not interpret.
  OneRecord r(8, join({u32s({0x01020304}), u16s({0x0506}), {7, 8, 9}}));
  uint32_t a = 0;
  uint16_t b = 0;
  C_BitReader rest;
  ASSERT_TRUE(r.decoder.readType8(a, b, rest));
  EXPECT_EQ(a, 0x01020304u);
  EXPECT_EQ(b, 0x0506);
  EXPECT_EQ(Bytes(rest.data(), rest.data() + rest.size()), (Bytes{7, 8, 9}));
  // The rest begins 6 bytes into the record's own data, so the returned reader is a view and not a
  // copy. It must not be used once that record data has been replaced or freed.
  EXPECT_EQ(rest.data(), r.decoder.getRecordData() + 6);
}

TEST(VCDRecordReaders, Type32FlagsFoldTheBitsAfterTheWord) {
  OneRecord r(32, join({u32s({77}), {0x80, 0x01, 0x00, 0x00, 0x40}}));
  uint32_t value = 0;
  uint16_t flags = 0;
  ASSERT_TRUE(r.decoder.readType32Flags(value, flags));
  EXPECT_EQ(value, 77u);
  // Bit 0, bit 15, and bit 33 folded onto bit 1; the upper half is dropped.
  EXPECT_EQ(flags, 0x8003);
  // Three bytes cannot hold the leading 32-bit word, so the read fails; the flag bits after the
  // word, in contrast, may have any length.
  OneRecord shortWord(32, {1, 2, 3});
  EXPECT_FALSE(shortWord.decoder.readType32Flags(value, flags));
}

TEST(VCDRecordReaders, Type76FourFlags) {
  // 0xA0 is 1010 in its upper four bits, one flag per bit from the top. Each variable starts as
  // the opposite of its expected value, so a flag that is not written fails the test.
  OneRecord r(76, {0xA0});
  bool a = false, b = true, c = false, d = true;
  ASSERT_TRUE(r.decoder.readType76Flags(a, b, c, d));
  EXPECT_TRUE(a);
  EXPECT_FALSE(b);
  EXPECT_TRUE(c);
  EXPECT_FALSE(d);
}

// ------------------------------------------------------------------- lists

Bytes type10Entries(size_t n, uint8_t value) {
  // Five bytes per entry: a 32-bit id counting up from 1000 and an 8-bit value that is the same in
  // all of them. The record carries no count, so the reader has to derive it from the payload
  // length.
  BitWriter w;
  for (size_t i = 0; i < n; ++i) {
    w.put(1000 + i, 32);
    w.put(value, 8);
  }
  return w.bytes();
}

TEST(VCDRecordReaders, Type10MaskTogglesPerEntry) {
  // The one list is reused for all three sizes, which also checks that each read starts over with
  // an empty mask: a 0x8 left from n = 1 would turn the expected 0 for n = 2 into 0x8.
  auto list = std::make_unique<VCDType10List>();
  for (size_t n : {size_t{1}, size_t{2}, size_t{3}}) {
    OneRecord r(10, type10Entries(n, 35));  // 35 mod 32 = 3
    ASSERT_TRUE(r.decoder.readType10List(*list));
    EXPECT_EQ(list->count, n);
    // Each entry flips bit (value mod 32) instead of setting it, so equal values cancel in pairs:
    // one entry gives 0x8, two give 0, three give 0x8 again.
    EXPECT_EQ(list->mask, n % 2 == 1 ? 0x8u : 0u) << n;
    EXPECT_EQ(list->id[n - 1], 1000 + n - 1);
    EXPECT_EQ(list->value[0], 35);
  }
}

TEST(VCDRecordReaders, ListsHoldTheirLimitAndRefuseOneMore) {
  auto l10 = std::make_unique<VCDType10List>();
  auto l79 = std::make_unique<VCDType79List>();
  auto l38 = std::make_unique<VCDType38List>();
  VCDType56Record r56{};
  // Ten bytes per entry. Only the first has a nonzero direction: 9000 is stored as 36000 - 9000 =
  // 27000, while 0 stays 0 instead of becoming 36000.
  auto entries79 = [](size_t n) {
    BitWriter w;
    for (size_t i = 0; i < n; ++i) {
      w.put(i, 32);
      w.put(i == 0 ? 9000 : 0, 16);
      w.put(2, 16);
      w.put(3, 16);
    }
    return w.bytes();
  };
  // A leading 8-bit count, then five bytes per pair: an 8-bit key and a 32-bit value of ten times
  // the index, so entry 31 holds 310.
  auto pairs38 = [](size_t n) {
    BitWriter w;
    w.put(n, 8);
    for (size_t i = 0; i < n; ++i) {
      w.put(i, 8);
      w.put(i * 10, 32);
    }
    return w.bytes();
  };
  // A leading count, then one byte per entry whose top bit is the flag and whose low seven bits
  // are the value: 0x82 reads as flag 1, value 2.
  auto bytes56 = [](size_t n) {
    BitWriter w;
    w.put(n, 8);
    for (size_t i = 0; i < n; ++i) w.put(0x80 | i, 8);
    return w.bytes();
  };
  for (size_t n : {size_t{128}, size_t{129}}) {
    OneRecord r10(10, type10Entries(n, 1));
    EXPECT_EQ(r10.decoder.readType10List(*l10), n == 128) << n;
    // With 129 entries the read returns false, but the first 128 are kept and the count stops
    // there. Types 10 and 79 carry no count of their own, so the excess only appears once the list
    // is full.
    EXPECT_EQ(l10->count, 128u);
    OneRecord r79(79, entries79(n));
    EXPECT_EQ(r79.decoder.readType79List(*l79), n == 128) << n;
    EXPECT_EQ(l79->count, 128u);
    EXPECT_EQ(l79->entry[0].direction, 27000);
    EXPECT_EQ(l79->entry[1].direction, 0);
    EXPECT_EQ(l79->entry[127].c, 3);
  }
  for (size_t n : {size_t{32}, size_t{33}}) {
    OneRecord r(38, pairs38(n));
    EXPECT_EQ(r.decoder.readType38List(*l38), n == 32) << n;
    // Types 38 and 56 behave differently from 10 and 79: the count from the wire is stored before
    // it is checked, so after a refusal it reads 33 (or 4 for type 56). The count describes the
    // entries only when the reader returned true.
    EXPECT_EQ(l38->count, n);  // stored as read
    if (n == 32) {
      EXPECT_EQ(l38->value[31], 310u);
    }
  }
  for (size_t n : {size_t{3}, size_t{4}}) {
    OneRecord r(56, bytes56(n));
    EXPECT_EQ(r.decoder.readType56(r56), n == 3) << n;
    EXPECT_EQ(r56.count, n);
  }
  EXPECT_EQ(r56.flag[2], 1);
  EXPECT_EQ(r56.value[2], 2);
}

TEST(VCDRecordReaders, Type50ListEndsWithZero) {
  // The fixed part is 32 + 16 + 4 + 4 + 8 = 64 bits, 8 bytes. The value c is split over it: the
  // top three bits of the 16-bit word are its upper part and the second 4-bit group its lower
  // part.
  auto head = [] {
    BitWriter w;
    w.put(0xA1B2C3D4, 32);
    w.put(0xBFFF, 16);  // 101 1111111111111
    w.put(0xA, 4);      // flags 1 0 1 0
    w.put(0x6, 4);
    w.put(0x77, 8);
    return w.bytes();
  };
  const struct {
    size_t bytes;
    uint32_t values;  // values read
  } cases[] = {{0, 0}, {1, 0}, {40, 20}, {62, 31}, {64, 32}, {70, 32}};
  for (const auto& c : cases) {
    Bytes payload = head();
    // The last step inserts a single byte when the length is odd. Half a value is not read as one,
    // so the case with 1 byte expects an empty list and still a true result.
    for (size_t i = 0; i < c.bytes; i += 2) {
      const Bytes v = u16s({static_cast<uint32_t>(100 + i / 2)});
      payload.insert(payload.end(), v.begin(), v.begin() + static_cast<ptrdiff_t>(std::min<size_t>(2, c.bytes - i)));
    }
    OneRecord r(50, payload);
    VCDType50Record rec;
    // Filling the record with 0xEE makes the terminating zero visible: without the fill, a list
    // that was never terminated could pass by chance.
    std::memset(&rec, 0xEE, sizeof rec);
    ASSERT_TRUE(r.decoder.readType50(rec)) << c.bytes;
    EXPECT_EQ(rec.a, 0xA1B2C3D4u);
    EXPECT_EQ(rec.b, 0x1FFF);
    EXPECT_EQ(rec.c, 0x56);  // 101 << 4 | 0110
    EXPECT_TRUE(rec.f[0]);
    EXPECT_FALSE(rec.f[1]);
    EXPECT_TRUE(rec.f[2]);
    EXPECT_FALSE(rec.f[3]);
    EXPECT_EQ(rec.d, 0x77);
    // The last of the 32 slots belongs to the terminator. With 62 bytes all 31 values fit in front
    // of it; with 64 or 70 bytes the 32nd value is given up for the zero, and the read still
    // succeeds.
    const uint32_t kept = std::min<uint32_t>(c.values, 31);
    for (uint32_t i = 0; i < kept; ++i) EXPECT_EQ(rec.list[i], 100 + i) << c.bytes;
    EXPECT_EQ(rec.list[kept], 0) << c.bytes;
  }
}

TEST(VCDRecordReaders, Type51FillsWithinTheCapacity) {
  const Bytes payload = u16s({1, 2, 3, 4});
  // The array ends in at least one zero, so capacity 3 keeps the values 1 and 2 only, and capacity
  // 8 fills all four spare slots with zeros. A capacity of 0 or less, or a null array, writes
  // nothing. The result is true in all of these cases: it tells about the record, not about the
  // room.
  const struct {
    const char* name;
    int capacity;
    bool null;
    std::vector<uint16_t> expected;  // the first capacity + 1 entries (the last one is the guard)
  } cases[] = {
      {"room for more", 8, false, {1, 2, 3, 4, 0, 0, 0, 0, 0xEEEE}},
      {"room for exactly the values", 5, false, {1, 2, 3, 4, 0, 0xEEEE}},
      {"room for fewer", 3, false, {1, 2, 0, 0xEEEE}},
      {"capacity 1", 1, false, {0, 0xEEEE}},
      {"capacity 0", 0, false, {0xEEEE}},
      {"capacity -5", -5, false, {0xEEEE}},
      {"null array", 8, true, {0xEEEE}},
  };
  for (const auto& c : cases) {
    OneRecord r(51, payload);
    // Larger than any capacity in the table, so the guard entry after the capacity always lies
    // inside the vector.
    std::vector<uint16_t> values(16, 0xEEEE);
    EXPECT_TRUE(r.decoder.readType51List(c.null ? nullptr : values.data(), c.capacity)) << c.name;
    const std::vector<uint16_t> head(values.begin(), values.begin() + static_cast<ptrdiff_t>(c.expected.size()));
    EXPECT_EQ(head, c.expected) << c.name;
  }
  // An empty record is a valid empty list: the single slot receives the terminator.
  OneRecord empty(51, {});
  uint16_t one = 0xEEEE;
  EXPECT_TRUE(empty.decoder.readType51List(&one, 1));
  EXPECT_EQ(one, 0);
}

TEST(VCDRecordReaders, Type58FieldsFollowTheirFlags) {
  // Flag 0x80 announces direction, b and c, flag 0x40 announces d, and e follows in every form. A
  // nonzero direction is stored as 36000 minus the wire value, in 16 bits: 9000 gives 27000, and
  // 40000 gives -4000, which wraps to 61536. A direction of 0 stays 0.
  const struct {
    const char* name;
    Bytes payload;
    bool ok;
    VCDType58Record expected;  // 0xEEEE / 0xEE where not written
  } cases[] = {
      {"both", join({{0xC0}, u16s({9000, 2, 3, 4}), {5}}), true, {27000, 2, 3, 0xC0, 4, 5}},
      {"direction 0", join({{0x80}, u16s({0, 2, 3}), {5}}), true, {0, 2, 3, 0x80, 0xEEEE, 5}},
      {"d only", join({{0x40}, u16s({4}), {5}}), true, {0xEEEE, 0xEEEE, 0xEEEE, 0x40, 4, 5}},
      {"neither", {0x3F, 5}, true, {0xEEEE, 0xEEEE, 0xEEEE, 0x3F, 0xEEEE, 5}},
      {"e missing", {0x00}, false, {0xEEEE, 0xEEEE, 0xEEEE, 0x00, 0xEEEE, 0xEE}},
      {"direction above a turn", join({{0x80}, u16s({40000, 0, 0}), {1}}), true,
       {61536, 0, 0, 0x80, 0xEEEE, 1}},
  };
  for (const auto& c : cases) {
    OneRecord r(58, c.payload);
    VCDType58Record rec;
    // Fields whose flag is clear are not touched by the reader, so they keep this 0xEE pattern,
    // and the table expects exactly that. A caller has to look at flags before using direction, b,
    // c or d.
    std::memset(&rec, 0xEE, sizeof rec);
    EXPECT_EQ(r.decoder.readType58(rec), c.ok) << c.name;
    EXPECT_EQ(rec.direction, c.expected.direction) << c.name;
    EXPECT_EQ(rec.b, c.expected.b) << c.name;
    EXPECT_EQ(rec.c, c.expected.c) << c.name;
    EXPECT_EQ(rec.flags, c.expected.flags) << c.name;
    EXPECT_EQ(rec.d, c.expected.d) << c.name;
    EXPECT_EQ(rec.e, c.expected.e) << c.name;
  }
}

TEST(VCDRecordReaders, Type67LengthAtTheLimitAndPast) {
  auto data = std::make_unique<VCDType67Data>();
  // An empty block, the largest one allowed and one byte too many. The header fields are stored
  // before the length is judged, so id, flag and length are expected to be right in the refused
  // case as well.
  for (uint32_t length : {0u, 4000u, 4001u}) {
    BitWriter w;
    w.put(0xF123, 16);  // only the low 12 bits are the id
    w.put(1, 1);        // flag
    w.put(0x7F, 7);     // skipped
    w.put(length, 16);
    w.putBytes(counting(length, 1));
    OneRecord r(67, w.bytes());
    EXPECT_EQ(r.decoder.readType67Data(*data), length <= 4000) << length;
    EXPECT_EQ(data->id, 0x123);
    EXPECT_TRUE(data->flag);
    EXPECT_EQ(data->length, length);
    // The contents are compared only where the read succeeds with a full block; a length of 4001
    // is refused.
    if (length == 4000) {
      EXPECT_EQ(0, std::memcmp(data->data, counting(4000, 1).data(), 4000));
    }
  }
  // The length claims more bytes than follow.
  OneRecord cut(67, join({{0x00, 0x01, 0x80, 0x00, 0x0A}, counting(9)}));
  EXPECT_FALSE(cut.decoder.readType67Data(*data));
}

TEST(VCDRecordReaders, Type48And60TakeNothingOrExactly16Bytes) {
  uint8_t block[16];
  uint8_t value = 0;
  // The bytes after the leading value are all or nothing: 0 or exactly 16. Seventeen are refused
  // rather than cut to 16, and the block then stays zeroed.
  const struct {
    size_t extra;
    bool ok48;
  } cases[] = {{0, true}, {3, false}, {15, false}, {16, true}, {17, false}};
  for (const auto& c : cases) {
    const Bytes payload = join({{0x42}, counting(c.extra, 1)});
    OneRecord r48(48, payload);
    std::memset(block, 0xEE, sizeof block);
    EXPECT_EQ(r48.decoder.readType48(value, block), c.ok48) << c.extra;
    // The leading value is delivered even when the length of the rest makes the read fail.
    EXPECT_EQ(value, 0x42);
    // The block is zeroed before the bytes are looked at.
    const Bytes expected = c.extra == 16 ? counting(16, 1) : Bytes(16, 0);
    EXPECT_EQ(Bytes(block, block + 16), expected) << c.extra;
    // Without a block the 16 bytes are ignored.
    EXPECT_EQ(r48.decoder.readType48(value, nullptr), c.ok48) << c.extra;
    OneRecord r60(60, payload);
    EXPECT_EQ(r60.decoder.readType60(value, block), c.ok48) << c.extra;
    // Type 60 insists on a block: null is refused even for the lengths that type 48 accepts
    // without one.
    EXPECT_FALSE(r60.decoder.readType60(value, nullptr));
  }
}

// --------------------------------------------------------------- box lists

std::vector<vcdstream::WireBox> someBoxes(size_t n) {
  // Box i starts at (i, i + 1) with extent 2 by 3, so its position identifies it in a long list
  // and its far corner is (i + 2, i + 4).
  std::vector<vcdstream::WireBox> boxes;
  for (size_t i = 0; i < n; ++i) {
    const auto v = static_cast<uint16_t>(i);
    boxes.push_back({v, static_cast<uint16_t>(v + 1), 2, 3});
  }
  return boxes;
}

TEST(VCDRecordReaders, BoxesAreStoredAsCorners) {
  VCDBoxList boxes;
  // The wire gives a position and an extent, and the far corner is their sum: 10 + 30 = 40 and 20
  // + 40 = 60. In the second box 0xFFFF + 2 wraps to 1 and 0x8000 + 0x8000 to 0.
  OneRecord r(73, vcdstream::countedBoxes({{10, 20, 30, 40}, {0xFFFF, 0x8000, 2, 0x8000}}));
  ASSERT_TRUE(r.decoder.readBoxes73(boxes));
  ASSERT_EQ(boxes.count(), 2);
  const VCDBox* b = boxes.box(0);
  EXPECT_EQ(b->x0, 10);
  EXPECT_EQ(b->y0, 20);
  EXPECT_EQ(b->x1, 40);
  EXPECT_EQ(b->y1, 60);
  // 16-bit wrap-around.
  b = boxes.box(1);
  EXPECT_EQ(b->x0, -1);
  EXPECT_EQ(b->x1, 1);
  EXPECT_EQ(b->y0, -32768);
  EXPECT_EQ(b->y1, 0);
  // Asking for a box at or past the count gives null, so an index can be tested through the
  // pointer.
  EXPECT_EQ(boxes.box(2), nullptr);
}

TEST(VCDRecordReaders, BoxRecordsOfEachForm) {
  // The three flags are the results of readBoxes73, readBoxes74 and readBoxes on the same record.
  // readBoxes73 also takes type 69, readBoxes74 also takes type 70, and readBoxes takes only 73
  // and 74. A type 69 count of 256 is refused with the list left empty, whereas the cut type 70
  // record already counts its one box when the read fails.
  const struct {
    const char* name;
    uint16_t type;
    Bytes payload;
    bool ok73, ok74, okBoxes;
    uint8_t count;
  } cases[] = {
      {"73", 73, vcdstream::countedBoxes(someBoxes(3)), true, false, true, 3},
      {"74", 74, vcdstream::countedBoxes(someBoxes(3)), false, true, true, 3},
      {"69", 69, vcdstream::boxes69(someBoxes(4)), true, false, false, 4},
      {"69 at 255", 69, vcdstream::boxes69(someBoxes(255)), true, false, false, 255},
      {"69 at 256", 69, vcdstream::boxes69(someBoxes(255), 256), false, false, false, 0},
      {"70 present", 70, vcdstream::boxes70(true, 3, {5, 6, 7, 8}), false, true, false, 1},
      {"70 absent", 70, vcdstream::boxes70(false, 15, {}), false, true, false, 0},
      {"70 cut inside its box", 70, Bytes{0x80, 0, 5}, false, false, false, 1},
  };
  for (const auto& c : cases) {
    OneRecord r(c.type, c.payload);
    VCDBoxList a, b, all;
    EXPECT_EQ(r.decoder.readBoxes73(a), c.ok73) << c.name;
    EXPECT_EQ(r.decoder.readBoxes74(b), c.ok74) << c.name;
    EXPECT_EQ(r.decoder.readBoxes(all), c.okBoxes) << c.name;
    // Looks at the list of the reader that accepts this type; the other one stays empty because
    // its reader refused the record.
    const VCDBoxList& read = c.type == 73 || c.type == 69 ? a : b;
    EXPECT_EQ(read.count(), c.count) << c.name;
  }
  OneRecord r(70, vcdstream::boxes70(true, 2, {5, 6, 7, 8}));
  VCDBoxList boxes;
  ASSERT_TRUE(r.decoder.readBoxes74(boxes));
  EXPECT_EQ(boxes.box(0)->x1, 12);
  EXPECT_EQ(boxes.box(0)->y1, 14);
}

TEST(VCDRecordReaders, BoxesBeyond16GoToTheExtraArrayWhichIsReused) {
  VCDBoxList boxes;
  {
    OneRecord r(74, vcdstream::countedBoxes(someBoxes(20)));
    // Taken after the record has been set up, so that the difference covers only what the read
    // itself allocates: one array for the 20 - 16 = 4 boxes beyond the built-in ones.
    const int64_t live = tracked::liveBlocks();
    ASSERT_TRUE(r.decoder.readBoxes74(boxes));
    EXPECT_EQ(tracked::liveBlocks(), live + 1);
    ASSERT_EQ(boxes.count(), 20);
    EXPECT_EQ(boxes.extraCapacity(), 4u);
    EXPECT_EQ(boxes.box(15)->x0, 15);
    EXPECT_EQ(boxes.box(16)->x0, 16);
    EXPECT_EQ(boxes.box(19)->y1, 19 + 1 + 3);
  }
  // The same size or smaller again allocates nothing.
  tracked::failAfter(0);
  // While allocation is set to fail, these reads must live within the existing array of 4. Up to
  // the reset with -1 the checks are EXPECT on purpose: an ASSERT would return early and leave
  // allocation failing for the tests that follow.
  for (size_t n : {size_t{20}, size_t{18}, size_t{3}, size_t{20}}) {
    OneRecord r(74, vcdstream::countedBoxes(someBoxes(n)));
    EXPECT_TRUE(r.decoder.readBoxes74(boxes)) << n;
    EXPECT_EQ(boxes.count(), n);
  }
  // A larger list needs a larger array, and none is to be had: false, and the
  // count stays at what the list holds.
  OneRecord larger(74, vcdstream::countedBoxes(someBoxes(30)));
  EXPECT_FALSE(larger.decoder.readBoxes74(boxes));
  // 30 boxes need 14 extra places and the old array has 4. After the failure the list counts only
  // the 16 built-in places, so box(16) is null.
  EXPECT_EQ(boxes.count(), 16);
  EXPECT_EQ(boxes.box(16), nullptr);
  tracked::failAfter(-1);
  // The failed read does not spoil the list or the record: the same call succeeds once memory is
  // available.
  EXPECT_TRUE(larger.decoder.readBoxes74(boxes));
  EXPECT_EQ(boxes.count(), 30);
  EXPECT_EQ(boxes.box(29)->x0, 29);

  // Moving hands over the extra array without allocating, and assigning an empty list to the new
  // owner frees it. One block fewer at the end shows that it was released exactly once.
  const int64_t live = tracked::liveBlocks();
  VCDBoxList moved(std::move(boxes));
  EXPECT_EQ(moved.count(), 30);
  EXPECT_EQ(moved.box(29)->x0, 29);
  EXPECT_EQ(boxes.count(), 0);  // NOLINT(bugprone-use-after-move): a moved-from list is empty
  moved = VCDBoxList();
  EXPECT_EQ(tracked::liveBlocks(), live - 1);
}

TEST(VCDRecordReaders, TheExtraArrayIsZeroedBeforeUse) {
  VCDBoxList boxes;
  ASSERT_TRUE(boxes.setCount(40));
  // Marks all 24 extra places. The smaller count that follows fits in the same array, so old
  // values would show through if setCount did not clear the places it hands out again.
  for (uint32_t i = 16; i < 40; ++i) boxes.box(i)->x0 = 7;
  ASSERT_TRUE(boxes.setCount(30));
  for (uint32_t i = 16; i < 30; ++i) EXPECT_EQ(boxes.box(i)->x0, 0) << i;
}

// --------------------------------------------------------------- entry list

TEST(VCDRecordReaders, EntryListReader) {
  // The head takes 32 + 32 + 4 + 4 bits = 9 bytes, with the entry count of 2 in the upper half of
  // the last byte. Each entry takes another 10 bytes.
  BitWriter w;
  w.put(0x11111111, 32);
  w.put(0xFFFFFFFF, 32);  // the second word reads as absent
  w.put(2, 4);
  w.put(0xF, 4);
  for (uint32_t i = 0; i < 2; ++i) {
    w.put(100 + i, 32);  // lands in q
    w.put(200 + i, 32);  // lands in p
    w.put(i, 8);
    w.put(9, 8);
  }
  const Bytes bytes = w.bytes();
  VCDEntryListReader list(C_BitReader(bytes.data(), static_cast<uint32_t>(bytes.size())));
  uint32_t word = 0;
  EXPECT_TRUE(list.getFirstWord(word));
  EXPECT_EQ(word, 0x11111111u);
  // The word 0xFFFFFFFF marks an absent value, so the getter returns false although the bytes are
  // there.
  EXPECT_FALSE(list.getSecondWord(word));
  uint32_t p = 0, q = 0;
  uint8_t r = 0, s = 0;
  ASSERT_TRUE(list.nextEntry(p, q, r, s));
  EXPECT_EQ(p, 200u);
  EXPECT_EQ(q, 100u);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(s, 9);
  ASSERT_TRUE(list.nextEntry(p, q, r, s));
  EXPECT_EQ(p, 201u);
  // The list ends after the two counted entries.
  EXPECT_FALSE(list.nextEntry(p, q, r, s));

  // A count beyond the entries that follow; and a head of 8 bytes.
  const Bytes cut(bytes.begin(), bytes.begin() + 9 + 5);
  VCDEntryListReader short1(C_BitReader(cut.data(), static_cast<uint32_t>(cut.size())));
  EXPECT_FALSE(short1.nextEntry(p, q, r, s));
  EXPECT_EQ(short1.entriesLeft(), 1);
  // One byte short of a full head, so the list has neither words nor entries.
  VCDEntryListReader none(C_BitReader(bytes.data(), 8));
  EXPECT_FALSE(none.getFirstWord(word));
  EXPECT_EQ(word, 0xFFFFFFFFu);
  EXPECT_FALSE(none.nextEntry(p, q, r, s));
}

// --------------------------------------------------- truncation and types

struct AllOutputs {
  // One place for each kind of value the readers return; readers share the fields, so the contents
  // mean something only right after a single read. The members must stay plain data, because the
  // tests fill, copy and compare the whole struct as raw bytes.
  uint16_t a16, b16, c16, d16;
  uint32_t a32, b32, c32, d32;
  uint64_t a64, b64;
  uint32_t pair[2];
  uint8_t byte;
  uint8_t block[16];
  bool f[4];
  uint16_t list51[8];
  VCDType10List l10;
  VCDType79List l79;
  VCDType38List l38;
  VCDType50Record r50;
  VCDType56Record r56;
  VCDType58Record r58;
  VCDType67Data r67;
};

using Reader = std::function<bool(C_VCDLayerDecoder&, AllOutputs&)>;

// A reader together with the record types it accepts, behind one common signature so that the
// tests can loop over all of them.
struct ReaderCase {
  const char* name;
  std::set<uint16_t> types;
  Reader read;
};

// Each lambda directs its reader's results into AllOutputs. A new reader with plain outputs has to
// be added here to be covered by the wrong-type test, and the truncation sweep finds its readers
// here by name. The rest returned by readType8 is a local, so it is not part of the byte
// comparison.
std::vector<ReaderCase> everyReader() {
  return {
      {"readType0", {0}, [](auto& d, auto& o) { return d.readType0(o.a16, o.a32, o.b32); }},
      {"readType0Times", {0}, [](auto& d, auto& o) { return d.readType0Times(o.a16, o.a64, o.b64); }},
      {"readType1", {1}, [](auto& d, auto& o) { return d.readType1(o.a16, o.b16, o.c16); }},
      {"readType1Ext", {1}, [](auto& d, auto& o) { return d.readType1Ext(o.a16, o.b16, o.c16, o.d16); }},
      {"readType2Mask", {2}, [](auto& d, auto& o) { return d.readType2Mask(o.a32); }},
      {"readType5Mask", {5}, [](auto& d, auto& o) { return d.readType5Mask(o.a32); }},
      {"readType7", {7, 75}, [](auto& d, auto& o) { return d.readType7(o.a32, o.pair); }},
      {"readType8", {8}, [](auto& d, auto& o) {
         C_BitReader rest;
         return d.readType8(o.a32, o.a16, rest);
       }},
      {"readType10List", {10}, [](auto& d, auto& o) { return d.readType10List(o.l10); }},
      {"readType16", {16}, [](auto& d, auto& o) { return d.readType16(o.a32, o.b32, o.c32); }},
      {"readType17", {17}, [](auto& d, auto& o) { return d.readType17(o.a32, o.b32, o.c32); }},
      {"readType18", {18}, [](auto& d, auto& o) { return d.readType18(o.a32, o.b32, o.c32, o.d32); }},
      {"readType32Flags", {32}, [](auto& d, auto& o) { return d.readType32Flags(o.a32, o.a16); }},
      {"readType38List", {38}, [](auto& d, auto& o) { return d.readType38List(o.l38); }},
      {"readType48", {48}, [](auto& d, auto& o) { return d.readType48(o.byte, o.block); }},
      {"readType50", {50}, [](auto& d, auto& o) { return d.readType50(o.r50); }},
      {"readType51List", {51}, [](auto& d, auto& o) { return d.readType51List(o.list51, 8); }},
      {"readType56", {56}, [](auto& d, auto& o) { return d.readType56(o.r56); }},
      {"readType58", {58}, [](auto& d, auto& o) { return d.readType58(o.r58); }},
      {"readType60", {60}, [](auto& d, auto& o) { return d.readType60(o.byte, o.block); }},
      {"readType67Data", {67}, [](auto& d, auto& o) { return d.readType67Data(o.r67); }},
      {"readType76Flags", {76}, [](auto& d, auto& o) { return d.readType76Flags(o.f[0], o.f[1], o.f[2], o.f[3]); }},
      {"readType78", {78}, [](auto& d, auto& o) { return d.readType78(o.a32); }},
      {"readType79List", {79}, [](auto& d, auto& o) { return d.readType79List(o.l79); }},
      {"readType4097", {4097}, [](auto& d, auto& o) { return d.readType4097(o.a32); }},
  };
}

TEST(VCDRecordReaders, EveryReaderRefusesAnotherTypeAndWritesNothing) {
  // The accepted types of all the readers, plus 3, 999 and 0x3FFF, which none of them takes.
  const std::set<uint16_t> types = {0,  1,  2,  5,  7,  8,  10, 16, 17, 18, 32, 38, 48,  50,
                                    51, 56, 58, 60, 67, 75, 76, 78, 79, 4097, 3, 999, 0x3FFF};
  auto outputs = std::make_unique<AllOutputs>();
  auto sentinel = std::make_unique<AllOutputs>();
  std::memset(sentinel.get(), 0xA5, sizeof(AllOutputs));
  for (uint16_t type : types) {
    // 300 bytes are more than any of the fixed-size formats needs, so those readers cannot refuse
    // merely because the record is too short.
    OneRecord r(type, Bytes(300, 0x55));
    for (const ReaderCase& c : everyReader()) {
      if (c.types.count(type) != 0) continue;
      // Restored before each reader, so that a stray write is reported for the reader that made it
      // and not again for the ones after it.
      std::memcpy(outputs.get(), sentinel.get(), sizeof(AllOutputs));
      EXPECT_FALSE(c.read(r.decoder, *outputs)) << c.name << " on type " << type;
      EXPECT_EQ(0, std::memcmp(outputs.get(), sentinel.get(), sizeof(AllOutputs))) << c.name << " on type " << type;
    }
    // The box, grid and trajectory readers too.
    VCDBoxList boxes;
    // The readers that accept the type are skipped here, so the list is never filled and its count
    // must still be 0 below.
    if (type != 69 && type != 73) {
      EXPECT_FALSE(r.decoder.readBoxes73(boxes)) << type;
    }
    if (type != 70 && type != 74) {
      EXPECT_FALSE(r.decoder.readBoxes74(boxes)) << type;
    }
    if (type != 73 && type != 74) {
      EXPECT_FALSE(r.decoder.readBoxes(boxes)) << type;
    }
    EXPECT_EQ(boxes.count(), 0);
    TestNodePool pool;
    VCDTrajectory t(&pool);
    // None of the types in the set belongs to the trajectory readers, so they are called without a
    // condition.
    EXPECT_FALSE(r.decoder.readTrajectories(t));
    EXPECT_FALSE(r.decoder.readTrajectories65(t));
    EXPECT_FALSE(r.decoder.readTrajectories66(t));
    EXPECT_EQ(t.decoded, 0);
  }
}

// Every prefix of a whole payload fails, except those that end where the
// format may end.
TEST(VCDRecordReaders, TruncationSweep) {
  // A prefix reads where an optional part or a list may end. For readType0Times, 2 + 8 = 10 bytes
  // are the short form; readType1Ext accepts 6 bytes without the fourth value and ignores a lone
  // seventh; the lists of types 10 and 79 may stop after any whole entry, 5 or 10 bytes each, or
  // be empty. Type 38 and 56 lists carry a count, so no shorter length is valid.
  const struct {
    const char* name;
    uint16_t type;
    Bytes payload;
    std::set<size_t> okAt;  // prefix lengths that read (the whole payload always does)
  } cases[] = {
      {"readType0", 0, join({u16s({1}), u32s({2, 3})}), {}},
      {"readType0Times", 0, join({u16s({1}), u32s({2, 3, 4, 5})}), {10}},
      {"readType1", 1, u16s({1, 2, 3}), {}},
      {"readType1Ext", 1, u16s({1, 2, 3, 4}), {6, 7}},
      {"readType7", 7, u32s({1, 2, 3}), {}},
      {"readType8", 8, join({u32s({1}), u16s({2}), {3, 4}}), {6, 7}},
      {"readType10List", 10, type10Entries(3, 1), {0, 5, 10}},
      {"readType16", 16, u32s({1, 2, 3}), {}},
      {"readType18", 18, u32s({1, 2, 3, 4}), {}},
      {"readType32Flags", 32, join({u32s({1}), {0xFF, 0xFF}}), {4, 5}},
      {"readType38List", 38, {2, 1, 0, 0, 0, 1, 2, 0, 0, 0, 2}, {}},
      {"readType48", 48, join({{7}, counting(16)}), {1}},
      {"readType50", 50, join({u32s({1}), u16s({2}), {3, 4}, u16s({5, 6})}), {8, 9, 10, 11}},
      {"readType56", 56, {3, 1, 2, 3}, {}},
      {"readType58", 58, join({{0xC0}, u16s({1, 2, 3, 4}), {5}}), {}},
      {"readType67Data", 67, {0x00, 0x01, 0x80, 0x00, 0x03, 7, 8, 9}, {}},
      {"readType76Flags", 76, {0xF0}, {}},
      {"readType78", 78, u32s({1}), {}},
      {"readType79List", 79, join({u32s({1}), u16s({2, 3, 4}), u32s({5}), u16s({6, 7, 8})}), {0, 10}},
  };
  auto outputs = std::make_unique<AllOutputs>();
  for (const auto& c : cases) {
    // Kept in a local because everyReader returns a new vector and the pointer below refers to one
    // of its elements.
    const std::vector<ReaderCase> readers = everyReader();
    const ReaderCase* reader = nullptr;
    for (const ReaderCase& rc : readers) {
      if (std::string(rc.name) == c.name) reader = &rc;
    }
    // Stops at a name in the table that matches no reader, before the pointer is used.
    ASSERT_NE(reader, nullptr) << c.name;
    // Runs up to and including the full length, so each row also proves that its complete payload
    // is readable.
    for (size_t n = 0; n <= c.payload.size(); ++n) {
      OneRecord r(c.type, Bytes(c.payload.begin(), c.payload.begin() + static_cast<ptrdiff_t>(n)));
      const bool expected = n == c.payload.size() || c.okAt.count(n) != 0;
      EXPECT_EQ(reader->read(r.decoder, *outputs), expected) << c.name << " cut to " << n;
    }
  }
  // The box readers, over each box field.
  const Bytes boxes = vcdstream::countedBoxes(someBoxes(2));
  // Stops one short of the full length. The count in front promises two boxes, so no prefix is
  // acceptable, not even one that ends after the first box.
  for (size_t n = 0; n < boxes.size(); ++n) {
    OneRecord r(73, Bytes(boxes.begin(), boxes.begin() + static_cast<ptrdiff_t>(n)));
    VCDBoxList list;
    EXPECT_FALSE(r.decoder.readBoxes73(list)) << n;
  }
}

}  // namespace
