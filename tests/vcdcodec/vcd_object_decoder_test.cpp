// Object decoders: record headers of the three kinds, joining chunks in place,
// broken chunk sequences, every typed getter on hand-built payloads, polygons
// and outlines at their limits, truncation sweeps and the factories.
#include "vcdcodec/vcd_object_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/tracked_alloc.h"
#include "object_record_bytes.h"
#include "vcaconfig/huffman_code.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A record of one property of `type` with `payload` behind a plain header.
Bytes recordWith(uint8_t type, const Bytes& payload) {
  // The fixed id 7 and zero flags give a five-byte header without an extra value, so the
  // property's first chunk starts at byte 5 of the record.
  Bytes record = objectHeader(7, 0);
  appendProperty(record, type, payload);
  return record;
}

// Opens a plain decoder over `record` (kept alive by the caller).
bool openPlain(C_VCDObjectDecoder& d, Bytes& record) {
  // The buffer is passed as writable because joining a property's chunks moves bytes inside it.
  // The decoder keeps a view on these bytes, so the vector must not be resized or destroyed while
  // the decoder is in use.
  return d.open(record.data(), static_cast<uint32_t>(record.size()));
}

// Copies the joined payload of the current property out of the record. The copy stays valid when
// the next readChunks moves on, and it is empty when no property is held.
Bytes payloadBytes(const C_VCDObjectDecoder& d) {
  const C_BitReader r = d.getPropertyReader();
  return Bytes(r.data(), r.data() + r.size());
}

// Decodes a record written out byte by byte, so the layout is checked without help from the append
// functions. The chunk's second byte holds the length in its low six bits, with 0x40 for "more
// chunks follow" and 0x80 for "continues the previous chunk". 0x02 is therefore a whole property
// of two bytes.
TEST(ObjectDecoder, SmallRecordThenEnd) {
  Bytes record = {0x00, 0x00, 0x00, 0x07,  // object id 7
                  0x00,                    // flags
                  0x06, 0x02,              // chunk: type 6, first, last, 2 bytes
                  0x12, 0x34};
  C_VCDObjectDecoder d;
  ASSERT_TRUE(openPlain(d, record));
  EXPECT_EQ(d.getObjectId(), 7u);
  EXPECT_EQ(d.getObjectFlags(), 0);
  EXPECT_FALSE(d.hasExtraValue());
  EXPECT_EQ(d.getPropertyType(), 6);
  EXPECT_TRUE(d.isPropertyComplete());
  EXPECT_TRUE(d.isValid());
  EXPECT_EQ(d.getExtensionKind(), 0);
  uint8_t a = 0, b = 0;
  ASSERT_TRUE(d.readProperty6(a, b));
  EXPECT_EQ(a, 0x12);
  EXPECT_EQ(b, 0x34);
  // Running out of record is reported like any other failure, by false and an error flag. A caller
  // that walks a record must look at the flags to tell a plain end from a broken chunk.
  EXPECT_FALSE(d.readChunks());
  EXPECT_EQ(d.getErrorFlags(), kVCDObjectErrorEnd);
  // The failure leaves no property behind: the old payload is not read again.
  EXPECT_EQ(d.getPropertyType(), kVCDNoProperty);
  EXPECT_FALSE(d.isPropertyComplete());
  EXPECT_FALSE(d.readProperty6(a, b));
  EXPECT_EQ(d.getPropertyReader().size(), 0u);
}

TEST(ObjectDecoder, ExtraValueFollowsFlags) {
  // Flag bit 0x20 puts four more bytes between the flags and the first chunk. The middle case
  // shows that hasExtraValue depends on the value as well as the bit: a stored 0 is consumed but
  // counts as no extra value.
  struct Case {
    uint8_t flags;
    uint32_t extra;
    bool has;
  };
  for (const Case c : {Case{0x20, 5, true}, Case{0x20, 0, false}, Case{0x21, 0xFFFFFFFF, true}}) {
    SCOPED_TRACE(static_cast<int>(c.flags));
    Bytes record = objectHeader(9, c.flags, c.extra);
    appendProperty(record, 2, {1, 2, 3, 4});
    C_VCDObjectDecoder d;
    ASSERT_TRUE(openPlain(d, record));
    EXPECT_EQ(d.getObjectFlags(), c.flags);
    EXPECT_EQ(d.getExtraValue(), c.extra);
    EXPECT_EQ(d.hasExtraValue(), c.has);
    uint32_t v = 0;
    // Reading the property proves that the extra value was skipped by exactly four bytes. One byte
    // more or less would make the chunk header come out wrong.
    ASSERT_TRUE(d.readProperty2(v));
    EXPECT_EQ(v, 0x01020304u);
  }
}

TEST(ObjectDecoder, HeaderCutShortOrNoProperty) {
  // The header takes nine bytes here, four for the id, one for the flags and four for the extra
  // value, so each length below nine cuts it.
  const Bytes full = concat({objectHeader(1, 0x20, 3), {0x02, 0x04, 1, 2, 3, 4}});
  for (size_t n = 0; n < 9; ++n) {  // inside id, flags or extra value
    Bytes record(full.begin(), full.begin() + static_cast<long>(n));
    C_VCDObjectDecoder d;
    EXPECT_FALSE(openPlain(d, record)) << n;
    // A cut header fails without setting an error flag. The End flag belongs to the chunk reading
    // that starts after the header, as the bare record below shows.
    EXPECT_EQ(d.getErrorFlags(), 0u) << n;
  }
  // A whole header without a property: the plain decoder says false.
  Bytes bare = objectHeader(1, 0);
  // The five-byte header is complete, so the id is kept although open returns false. False from
  // open therefore does not mean that the header fields are empty.
  C_VCDObjectDecoder d;
  EXPECT_FALSE(openPlain(d, bare));
  EXPECT_EQ(d.getErrorFlags(), kVCDObjectErrorEnd);
  EXPECT_EQ(d.getObjectId(), 1u);
  // No bytes at all.
  EXPECT_FALSE(d.open(nullptr, 20));
}

TEST(ObjectDecoder, JoinsChunksInPlace) {
  // The factor 7 is odd, so the 100 values are all different modulo 256. A byte that is lost,
  // doubled or moved to the wrong place changes the comparison.
  Bytes payload(100);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 7 + 1);
  Bytes record = objectHeader(7, 0);
  // The data begins after the five-byte header and the two bytes of the first chunk header, at
  // offset 7.
  const size_t dataStart = record.size() + 2;
  // 63 is the largest length that six bits can hold. 0x7F is 0x40 (more follows) plus 63, and 0xA5
  // below is 0x80 (continuation) plus the remaining 37.
  appendChunk(record, 9, false, true, Bytes(payload.begin(), payload.begin() + 63));  // 09 7F
  appendChunk(record, 9, true, false, Bytes(payload.begin() + 63, payload.end()));    // 09 A5
  ASSERT_EQ(record[dataStart - 1], 0x7F);
  ASSERT_EQ(record[dataStart + 63 + 1], 0xA5);
  // This property follows directly on the joined one. It can be found only if the object reader
  // counts the second chunk's header, although joining has overwritten those bytes: 7 + 63 + 2 +
  // 37 = 109.
  appendProperty(record, 2, {0, 0, 0, 42});

  C_VCDObjectDecoder d;
  ASSERT_TRUE(openPlain(d, record));
  EXPECT_EQ(d.getPropertyType(), 9);
  const C_BitReader r = d.getPropertyReader();
  EXPECT_EQ(r.size(), 100u);
  EXPECT_EQ(r.data(), record.data() + dataStart);  // a view on the record
  // The 37 bytes of the second chunk have been moved two places forward, over their own chunk
  // header, which makes the payload contiguous in the record itself. A record that has been walked
  // once is therefore no longer in its sent form.
  EXPECT_EQ(Bytes(record.begin() + static_cast<long>(dataStart), record.begin() + static_cast<long>(dataStart) + 100),
            payload);
  // The object reader stands after both chunks; the next property reads.
  EXPECT_EQ(d.getObjectReader().bytePosition(), dataStart + 63 + 2 + 37);
  ASSERT_TRUE(d.readChunks());
  uint32_t v = 0;
  ASSERT_TRUE(d.readProperty2(v));
  EXPECT_EQ(v, 42u);
}

TEST(ObjectDecoder, ManyChunksOfOneProperty) {
  // 0, 1, 63, 64, 200 and 1000 bytes, including empty further chunks.
  for (size_t length : {0u, 1u, 63u, 64u, 200u, 1000u}) {
    SCOPED_TRACE(length);
    Bytes payload(length);
    for (size_t i = 0; i < length; ++i) payload[i] = static_cast<uint8_t>(i ^ 0x5A);
    // A chunk carries at most 63 bytes, so the longest payload of 1000 bytes needs at least 16
    // chunks, and the shift of each further chunk grows by two bytes for every header already
    // removed.
    Bytes record = objectHeader(1, 0);
    appendProperty(record, 21, payload);
    // The second property has the same type 21 on purpose. Only the chunk bits separate the two,
    // so a decoder that joined by type alone would return one payload with the 9 at its end.
    appendChunk(record, 21, false, true, {});  // then an empty first chunk and a short one
    appendChunk(record, 21, true, false, {9});
    C_VCDObjectDecoder d;
    ASSERT_TRUE(openPlain(d, record));
    // For length 0 this compares two empty vectors. A property without data still counts as
    // complete, and open succeeds on it.
    EXPECT_EQ(payloadBytes(d), payload);
    ASSERT_TRUE(d.readChunks());
    EXPECT_EQ(payloadBytes(d), Bytes{9});
    EXPECT_FALSE(d.readChunks());
  }
}

TEST(ObjectDecoder, BrokenChunkSequences) {
  struct Case {
    const char* name;
    // Appends the faulty chunks behind a good property that is already in the record.
    std::function<void(Bytes&)> chunks;
    uint32_t flags;
  };
  const Case cases[] = {
      {"further chunk without continuation",
       [](Bytes& r) {
         // The first chunk announces more with its 0x40 bit, so the next one has to carry the
         // continuation bit and the same type. This case breaks the first condition and the next
         // case the second.
         appendChunk(r, 9, false, true, {1, 2});
         appendChunk(r, 9, false, false, {3});
       },
       kVCDObjectErrorChunk},
      {"further chunk of another type",
       [](Bytes& r) {
         appendChunk(r, 9, false, true, {1, 2});
         appendChunk(r, 10, true, false, {3});
       },
       kVCDObjectErrorChunk},
      {"first chunk with continuation", [](Bytes& r) { appendChunk(r, 9, true, false, {1}); }, kVCDObjectErrorChunk},
      {"chunk longer than the record",
       [](Bytes& r) {
         // The header still announces three bytes while two are left. This is reported as End and
         // not as Chunk, because the sequence itself is in order and only the data is missing.
         appendChunk(r, 9, false, false, {1, 2, 3});
         r.pop_back();
       },
       kVCDObjectErrorEnd},
      {"record ends inside a property", [](Bytes& r) { appendChunk(r, 9, false, true, {1, 2}); },
       kVCDObjectErrorEnd},
      {"record ends inside a chunk header",
       [](Bytes& r) {
         // One byte remains after the first chunk, enough for a type but not for the length byte
         // that belongs to it.
         appendChunk(r, 9, false, true, {1, 2});
         r.push_back(9);
       },
       kVCDObjectErrorEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes record = objectHeader(7, 0);
    // The good property lets open succeed, so the failure falls on readChunks. It also gives the
    // decoder a valid payload that has to disappear when the next property fails.
    appendProperty(record, 2, {0, 0, 0, 1});
    c.chunks(record);
    C_VCDObjectDecoder d;
    ASSERT_TRUE(openPlain(d, record));
    EXPECT_FALSE(d.readChunks());
    EXPECT_EQ(d.getErrorFlags(), c.flags);
    // The value read from property 2 must not stay reachable after the failure. Otherwise a caller
    // that ignores the return value would take the old property for a new one.
    EXPECT_EQ(d.getPropertyType(), kVCDNoProperty);
    uint32_t v = 0;
    EXPECT_FALSE(d.readProperty2(v));
    EXPECT_EQ(d.getPropertyReader().size(), 0u);
  }
}

TEST(ObjectDecoder, ErrorFlagsAccumulateUntilOpen) {
  Bytes record = objectHeader(7, 0);
  // A continuation bit on the first chunk of a record has nothing to continue, so open already
  // fails here, after the header was read.
  appendChunk(record, 9, true, false, {1});
  C_VCDObjectDecoder d;
  EXPECT_FALSE(openPlain(d, record));
  EXPECT_EQ(d.getErrorFlags(), kVCDObjectErrorChunk);
  // The rejected chunk's header is consumed: its data byte reads as a cut header.
  EXPECT_FALSE(d.readChunks());
  // The second failure adds its bit to the first one. Compare with a mask when looking for one
  // kind of error, since equality holds only while a single kind has occurred.
  EXPECT_EQ(d.getErrorFlags(), kVCDObjectErrorChunk | kVCDObjectErrorEnd);
  Bytes good = recordWith(6, {1, 2});
  // The same decoder object is used again after two failures. Opening clears the collected flags,
  // so nothing of the earlier record shows in the new one.
  ASSERT_TRUE(openPlain(d, good));
  EXPECT_EQ(d.getErrorFlags(), 0u);
}

// Every getter that the plain decoder has, with the types it serves.
struct Getter {
  // Used for trace messages and, in FixedLayouts, to leave one getter out by its name.
  const char* name;
  // The types for which the getter returns true. The first entry also selects the getter in
  // FixedLayouts, so the order matters when a getter serves two types.
  std::vector<uint8_t> types;
  // Calls the getter with local outputs that are thrown away, so only success or refusal is
  // visible to the test.
  std::function<bool(C_VCDObjectDecoder&)> call;
};

// A new getter needs an entry here with each type it serves. EachGetterServesOnlyItsTypes then
// tries it on every type in its list, both for the reads that must succeed and for those that must
// be refused.
std::vector<Getter> allGetters() {
  return {
      {"readProperty0Ext", {0}, [](C_VCDObjectDecoder& d) { int16_t a, b; uint32_t c; return d.readProperty0Ext(a, b, c); }},
      {"readProperty0", {0}, [](C_VCDObjectDecoder& d) { int16_t a, b; return d.readProperty0(a, b); }},
      {"readProperty1", {1}, [](C_VCDObjectDecoder& d) { uint16_t a, b; return d.readProperty1(a, b); }},
      {"readProperty2", {2}, [](C_VCDObjectDecoder& d) { uint32_t v; return d.readProperty2(v); }},
      {"readProperty3", {3}, [](C_VCDObjectDecoder& d) { uint32_t v; return d.readProperty3(v); }},
      {"readShape", {18, 4}, [](C_VCDObjectDecoder& d) { VCDShape s; return d.readShape(s); }},
      {"readShapeBox", {18, 4}, [](C_VCDObjectDecoder& d) { VCDShape s; return d.readShapeBox(s); }},
      {"readValueShape", {19, 5}, [](C_VCDObjectDecoder& d) { VCDShape s; uint32_t v; return d.readValueShape(s, v); }},
      {"readValueShapeBox", {19, 5}, [](C_VCDObjectDecoder& d) { VCDShape s; uint32_t v; return d.readValueShapeBox(s, v); }},
      {"readTextPair", {7}, [](C_VCDObjectDecoder& d) { unsigned char a[128], b[16]; return d.readTextPair(a, b); }},
      {"readText", {8}, [](C_VCDObjectDecoder& d) { unsigned char t[192]; return d.readText(t); }},
      {"readProperty6", {6}, [](C_VCDObjectDecoder& d) { uint8_t a, b; return d.readProperty6(a, b); }},
      {"readProperty26", {26}, [](C_VCDObjectDecoder& d) { uint32_t a; uint8_t b; int32_t c; return d.readProperty26(a, b, c); }},
      {"readPosition", {9}, [](C_VCDObjectDecoder& d) { VCDPositionRecord p; return d.readPosition(p); }},
      {"readProperty20", {20}, [](C_VCDObjectDecoder& d) { VCDProperty20Record r; return d.readProperty20(r); }},
      {"readProperty21", {21}, [](C_VCDObjectDecoder& d) { uint8_t o[16]; return d.readProperty21(o); }},
      {"readProperty22", {22}, [](C_VCDObjectDecoder& d) { uint16_t v; return d.readProperty22(v); }},
      {"readProperty23", {23}, [](C_VCDObjectDecoder& d) { VCDProperty23Values v; return d.readProperty23(v); }},
      {"readProperty24", {24}, [](C_VCDObjectDecoder& d) { uint8_t v; bool a, b; return d.readProperty24(v, a, b); }},
      {"readProperty24Byte", {24}, [](C_VCDObjectDecoder& d) { uint8_t v; return d.readProperty24Byte(v); }},
      {"readProperty25", {25}, [](C_VCDObjectDecoder& d) { VCDPointList l; return d.readProperty25(l); }},
  };
}

// A payload that each getter's type reads successfully.
Bytes goodPayload(uint8_t type) {
  // Builds the smallest useful payload for the types whose layout depends on its own content. A
  // type that is not listed gets the zero bytes of the default case.
  switch (type) {
    case 4:
    case 5: {
      // An outline with 4-bit fields: minimum (1, 1), extents 3 by 3, centre and first point each
      // at offset (1, 1), area 9 and a single code 5. Type 5 has the same layout behind a 32-bit
      // value.
      BitSink s;
      if (type == 5) s.u32(1);
      s.put(0, 2).put(0, 2).put(1, 4).put(1, 4).put(3, 4).put(3, 4).put(1, 4).put(1, 4).put(1, 4).put(1, 4);
      return s.put(9, 8).put(1, 8).put(5, 3).fill(false).bytes();
    }
    case 7: {
      // The encoder produces the text payload, so the test does not repeat the text format. The
      // buffer starts at 64 bytes and is cut to what was written, because unused bytes would
      // otherwise become part of the payload.
      Bytes out(64);
      C_BitWriter w(out.data(), 64);
      const unsigned char t1[128] = {'a'}, t2[16] = {'b'};
      if (!encodeVCDTextPair(w, t1, t2)) return {};
      out.resize(w.bytesUsed());
      return out;
    }
    case 8: {
      Bytes out(64);
      C_BitWriter w(out.data(), 64);
      const unsigned char t[192] = {'c'};
      if (!encodeVCDText(w, t)) return {};
      out.resize(w.bytesUsed());
      return out;
    }
    case 18:
    case 19: {
      // A polygon with 4-bit fields and no deltas, which the decoder accepts as its bounding box.
      // Type 19 puts a 32-bit value in front, as type 5 does for outlines.
      BitSink s;
      if (type == 19) s.u32(1);
      // p e, min, extents, centre, anchor, first, area, n = 0, D - 1
      s.put(0, 2).put(0, 2).put(1, 4).put(1, 4).put(3, 4).put(3, 4).put(2, 4).put(2, 4);
      s.put(3, 4).put(5, 4).put(0, 4).put(0, 4).put(15, 8).put(0, 16).put(0, 4);
      return s.fill(true).bytes();
    }
    case 25:
      // With a size code of 0 the start point (1, 2) takes 4 bits per coordinate. The count 0
      // still gives one point, since the start point belongs to the list.
      return BitSink().u32(1).put(0, 2).put(3, 4).put(0, 2).put(1, 4).put(2, 4).u16(0).bytes();
    default:
      // Zero bits also select the shortest form where a layout has optional parts: no height group
      // for type 9 and neither group for type 20.
      return Bytes(40, 0);  // enough for every fixed layout; flag bits clear
  }
}

TEST(ObjectDecoder, EachGetterServesOnlyItsTypes) {
  const std::vector<Getter> getters = allGetters();
  // Types 10 and 255 appear in no getter's list, so every getter has to refuse them although the
  // record itself opens normally.
  for (const uint8_t type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 19, 20, 21, 22, 23, 24, 25, 26, 10, 255}) {
    Bytes record = recordWith(type, goodPayload(type));
    for (const Getter& g : getters) {
      SCOPED_TRACE(std::string(g.name) + " on type " + std::to_string(type));
      // Each getter gets a fresh decoder, so no result can depend on what an earlier getter did
      // with the payload.
      C_VCDObjectDecoder d;
      ASSERT_TRUE(openPlain(d, record));
      // The expectation runs both ways: a getter that refuses its own type fails the test just as
      // one that accepts a foreign type does.
      const bool serves = std::find(g.types.begin(), g.types.end(), type) != g.types.end();
      EXPECT_EQ(g.call(d), serves);
    }
  }
}

// Both types carry one 32-bit value in the same layout, so only the type check can keep them
// apart. A refused read leaves the output as it was, which the starting value 77 makes visible.
TEST(ObjectDecoder, Property2And3AreDistinct) {
  Bytes two = recordWith(2, {0, 0, 1, 0});
  Bytes three = recordWith(3, {0, 0, 2, 0});
  C_VCDObjectDecoder d;
  uint32_t v = 77;
  ASSERT_TRUE(openPlain(d, three));
  EXPECT_FALSE(d.readProperty2(v));
  EXPECT_EQ(v, 77u);
  ASSERT_TRUE(d.readProperty3(v));
  EXPECT_EQ(v, 0x200u);
  ASSERT_TRUE(openPlain(d, two));
  EXPECT_FALSE(d.readProperty3(v));
  ASSERT_TRUE(d.readProperty2(v));
  EXPECT_EQ(v, 0x100u);
}

TEST(ObjectDecoder, Property0OptionalThirdField) {
  struct Case {
    Bytes payload;
    bool ok;
    int16_t a, b;
    uint32_t c;
  };
  // The first two fields are signed 16-bit values, so FF FE is -2. The third is optional, unsigned
  // and scaled by 600: 00 02 gives 1200, and the largest, 65535 * 600 = 39321000, still fits 32
  // bits. When it is missing the getter succeeds and writes 0, replacing the 99 set before the
  // call.
  const Case cases[] = {
      {{0xFF, 0xFE, 0x00, 0x05}, true, -2, 5, 0},
      {{0xFF, 0xFE, 0x00, 0x05, 0x00, 0x02}, true, -2, 5, 1200},
      {{0x00, 0x01, 0x00, 0x02, 0xFF, 0xFF}, true, 1, 2, 65535u * 600},
      {{0x00, 0x01, 0x00, 0x02, 0x07}, true, 1, 2, 0},  // one byte is not a value
      {{0x00, 0x01, 0x00}, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload.size());
    Bytes record = recordWith(0, c.payload);
    C_VCDObjectDecoder d;
    ASSERT_TRUE(openPlain(d, record));
    int16_t a = 0, b = 0;
    uint32_t third = 99;
    ASSERT_EQ(d.readProperty0Ext(a, b, third), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
    EXPECT_EQ(third, c.c);
    int16_t a2 = 0, b2 = 0;
    // A second getter reads the same property from its beginning. Getters do not use up the
    // payload, so several may be called until readChunks moves on.
    ASSERT_TRUE(d.readProperty0(a2, b2));
    EXPECT_EQ(a2, c.a);
  }
}

TEST(ObjectDecoder, FixedLayouts) {
  // One record holds six properties in a row, so each read also checks that the previous payload
  // ended where it should.
  Bytes record = objectHeader(3, 0);
  appendProperty(record, 1, {0x12, 0x34, 0xAB, 0xCD});
  // Nine bytes: the 32-bit value DE AD BE EF, the byte 7F, and FF FF FF FE as a signed 32-bit -2.
  appendProperty(record, 26, {0xDE, 0xAD, 0xBE, 0xEF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFE});
  Bytes sixteen(16);
  for (int i = 0; i < 16; ++i) sixteen[static_cast<size_t>(i)] = static_cast<uint8_t>(0xF0 + i);
  appendProperty(record, 21, sixteen);
  appendProperty(record, 22, {0x80, 0x01});
  // The second byte holds the two booleans in its top bits, 0x80 for the first and 0x40 for the
  // second. Each of the two properties sets just one, so swapped booleans would show.
  appendProperty(record, 24, {0x5A, 0b10000000});
  appendProperty(record, 24, {0x01, 0b01000000});
  C_VCDObjectDecoder d;
  ASSERT_TRUE(openPlain(d, record));
  uint16_t a = 0, b = 0;
  ASSERT_TRUE(d.readProperty1(a, b));
  EXPECT_EQ(a, 0x1234);
  EXPECT_EQ(b, 0xABCD);
  ASSERT_TRUE(d.readChunks());
  uint32_t u = 0;
  uint8_t byte = 0;
  int32_t i = 0;
  ASSERT_TRUE(d.readProperty26(u, byte, i));
  EXPECT_EQ(u, 0xDEADBEEFu);
  EXPECT_EQ(byte, 0x7F);
  EXPECT_EQ(i, -2);
  ASSERT_TRUE(d.readChunks());
  uint8_t out[16] = {};
  ASSERT_TRUE(d.readProperty21(out));
  EXPECT_EQ(Bytes(out, out + 16), sixteen);
  ASSERT_TRUE(d.readChunks());
  uint16_t v = 0;
  ASSERT_TRUE(d.readProperty22(v));
  EXPECT_EQ(v, 0x8001);
  // The pairs stand in the order in which the two type 24 properties were appended, since each
  // round moves to the next property.
  for (const auto& [value, first, second] : {std::tuple{0x5A, true, false}, std::tuple{0x01, false, true}}) {
    ASSERT_TRUE(d.readChunks());
    uint8_t got = 0, only = 0;
    // Both booleans start as the opposite of what is expected, so a getter that returns true
    // without writing them fails.
    bool f = !first, s = !second;
    ASSERT_TRUE(d.readProperty24(got, f, s));
    EXPECT_EQ(got, value);
    EXPECT_EQ(f, first);
    EXPECT_EQ(s, second);
    ASSERT_TRUE(d.readProperty24Byte(only));
    EXPECT_EQ(only, value);
  }
  // Short payloads fail each of them.
  for (const auto& [type, length] : {std::pair{1, 3}, std::pair{26, 8}, std::pair{21, 15}, std::pair{22, 1},
                                     std::pair{24, 1}, std::pair{2, 3}, std::pair{6, 1}}) {
    // Each length is one byte below the full layout of its type, for example 8 instead of 4 + 1 +
    // 4 = 9 for type 26.
    SCOPED_TRACE(type);
    Bytes shortRecord = recordWith(static_cast<uint8_t>(type), Bytes(static_cast<size_t>(length), 0));
    C_VCDObjectDecoder s;
    ASSERT_TRUE(openPlain(s, shortRecord));
    bool any = false;
    // The call stands before the "or", so it is made even when an earlier getter has already
    // returned true. readProperty24Byte is left out, so the one-byte payload of type 24 is judged
    // by readProperty24 alone.
    for (const Getter& g : allGetters())
      if (g.types[0] == type && g.name != std::string("readProperty24Byte")) any = g.call(s) || any;
    EXPECT_FALSE(any);
  }
}

// Polygon payload fields (all relative fields unsigned, positions signed).
struct Polygon {
  // Two-bit size codes from 0 to 3. They give the field widths P = 4p + 4 for positions and E = 4e
  // + 4 for relative fields, so 4, 8, 12 or 16 bits.
  uint32_t p = 0, e = 0;
  int32_t minX = 0, minY = 0;
  // Extents are stored one less than their real size, so 9 means 10. The centre is an offset from
  // the minimum.
  uint32_t w = 0, h = 0, cx = 0, cy = 0;
  // The anchor is an absolute position with P bits, unlike the centre and the first point, which
  // are offsets from the minimum.
  int32_t ax = 0, ay = 0;
  uint32_t fx = 0, fy = 0;
  // Stored one less than the area, in 2E bits. The 64-bit type lets it hold the largest 32-bit
  // field value without trouble.
  uint64_t area = 0;
  // n is the number of deltas announced, which a test may set apart from the number it really
  // sends. widthCode is the bit width of a delta coordinate less one.
  uint32_t n = 0, widthCode = 0;
  std::vector<std::pair<int, int>> deltas;
};

Bytes polygonPayload(const Polygon& f) {
  // The widths have to match those the decoder derives from the same codes. With p = 1, e = 1 and
  // widthCode = 3 they are P = 8, E = 8 and D = 4.
  const unsigned P = 4 * f.p + 4, E = 4 * f.e + 4, D = f.widthCode + 1;
  BitSink s;
  s.put(f.p, 2).put(f.e, 2).putSigned(f.minX, P).putSigned(f.minY, P).put(f.w, E).put(f.h, E);
  s.put(f.cx, E).put(f.cy, E).putSigned(f.ax, P).putSigned(f.ay, P).put(f.fx, E).put(f.fy, E);
  s.put(f.area, 2 * E).put(f.n, 16).put(f.widthCode, 4);
  for (const auto& [dx, dy] : f.deltas) s.putSigned(dx, D).putSigned(dy, D);
  return s.fill(true).bytes();
}

bool readPolygon(const Bytes& payload, VCDShape& shape, bool whole = true) {
  // The record is local, so the decoder and its view end with this call, and the test sees only
  // what was written to the shape. False can come from open or from the getter.
  Bytes record = recordWith(18, payload);
  C_VCDObjectDecoder d;
  if (!openPlain(d, record)) return false;
  return whole ? d.readShape(shape) : d.readShapeBox(shape);
}

// Traces one polygon through all its fields. The minimum (-20, 30) with extents 9 and 4 gives the
// maximum (-20 + 9 + 1, 30 + 4 + 1) = (-10, 35), and the offsets (5, 2) and (1, 3) give the centre
// (-15, 32) and the first point (-19, 33).
TEST(ObjectDecoder, PolygonHeaderFields) {
  Polygon f;
  f.p = 1, f.e = 1;  // P = 8, E = 8
  f.minX = -20, f.minY = 30, f.w = 9, f.h = 4, f.cx = 5, f.cy = 2, f.ax = -15, f.ay = 35;
  f.fx = 1, f.fy = 3, f.area = 49, f.n = 2, f.widthCode = 3;
  f.deltas = {{2, 0}, {-1, 1}};
  VCDShape s;
  ASSERT_TRUE(readPolygon(polygonPayload(f), s));
  EXPECT_EQ(s.minX, -20);
  EXPECT_EQ(s.minY, 30);
  EXPECT_EQ(s.maxX, -10);  // min + field + 1
  EXPECT_EQ(s.maxY, 35);
  EXPECT_EQ(s.centreX, -15);
  EXPECT_EQ(s.centreY, 32);
  EXPECT_EQ(s.anchorX, -15);
  EXPECT_EQ(s.anchorY, 35);
  EXPECT_EQ(s.firstX, -19);
  EXPECT_EQ(s.firstY, 33);
  EXPECT_EQ(s.area, 50);
  EXPECT_EQ(s.pointDeltaWidth, 4u);
  EXPECT_EQ(s.sideCount, 0u);
  // Two deltas make two points. The first point only starts the sum and is not stored itself:
  // (-19, 33) + (2, 0) = (-17, 33), then + (-1, 1) = (-18, 34).
  ASSERT_EQ(s.pointCount, 2u);
  EXPECT_EQ(s.points[0].x, -17);
  EXPECT_EQ(s.points[0].y, 33);
  EXPECT_EQ(s.points[1].x, -18);
  EXPECT_EQ(s.points[1].y, 34);

  // The box read stops after the header: point count n, points untouched.
  VCDShape box;
  // Marker values that no delta of this polygon produces, so a box read that wrote points would be
  // noticed.
  box.points[0] = {1234, 5678};
  ASSERT_TRUE(readPolygon(polygonPayload(f), box, false));
  EXPECT_EQ(box.pointCount, 2u);
  EXPECT_EQ(box.points[0].x, 1234);
  EXPECT_EQ(box.maxX, -10);
}

TEST(ObjectDecoder, PolygonPointCounts) {
  struct Case {
    const char* name;
    // The count written in the header. From 100 upwards the decoder uses the four box corners
    // instead of the deltas.
    uint32_t n;
    // The number of deltas really in the payload. It is 0 for the cases with 100 and 65535, so
    // those reads can succeed only if the decoder does not ask for the deltas.
    size_t deltasSent;
    bool zeroDeltas;
    uint32_t points;  // expected point count
    bool corners;
  };
  const Case cases[] = {
      {"no deltas: box corners", 0, 0, false, 4, true},
      {"99 deltas", 99, 99, false, 99, false},
      {"100 deltas: box corners, deltas not read", 100, 0, false, 4, true},
      {"65535 deltas: box corners", 65535, 0, false, 4, true},
      {"zero deltas add no point", 6, 6, true, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Polygon f;
    f.p = 1, f.e = 1, f.minX = 10, f.minY = 20, f.w = 99, f.h = 99, f.cx = 50, f.cy = 50;
    // Two signed bits hold -2 to 1, which is enough for the steps 0 and 1 used below.
    f.ax = 60, f.ay = 120, f.area = 100, f.n = c.n, f.widthCode = 1;  // D = 2
    for (size_t i = 0; i < c.deltasSent; ++i) {
      // In the zero case each odd delta is (0, 0). Of six deltas those at 0, 2 and 4 remain, which
      // gives the expected three points.
      const int step = c.zeroDeltas && i % 2 == 1 ? 0 : 1;
      f.deltas.emplace_back(step, i % 3 == 0 ? step : 0);
    }
    VCDShape s;
    ASSERT_TRUE(readPolygon(polygonPayload(f), s));
    EXPECT_EQ(s.pointCount, c.points);
    // A shape counts as valid from three points up. The box corners pass this too, with four.
    EXPECT_EQ(s.valid, c.points > 2);
    if (c.corners) {
      // The corners run from the minimum along x first and then around the box. The maximum is (10
      // + 99 + 1, 20 + 99 + 1) = (110, 120).
      const VCDShapePoint want[4] = {{10, 20}, {110, 20}, {110, 120}, {10, 120}};
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.points[i].x, want[i].x) << i;
        EXPECT_EQ(s.points[i].y, want[i].y) << i;
      }
    } else {
      // Every point is the previous one plus its non-zero delta.
      int32_t x = s.firstX, y = s.firstY;
      uint32_t k = 0;
      for (const auto& [dx, dy] : f.deltas) {
        // A zero delta neither stores a point nor advances k, so k counts stored points and not
        // deltas.
        if (dx == 0 && dy == 0) continue;
        x += dx, y += dy;
        ASSERT_LT(k, s.pointCount);
        EXPECT_EQ(s.points[k].x, x);
        EXPECT_EQ(s.points[k].y, y);
        ++k;
      }
    }
  }
}

TEST(ObjectDecoder, PolygonCutShort) {
  Polygon f;
  // The header takes 4 + 10 * 4 + 8 + 16 + 4 = 72 bits and the five deltas 5 * 32 = 160, together
  // 232 bits or 29 whole bytes. Each shorter length therefore loses real field bits and not just
  // padding.
  f.p = 0, f.e = 0, f.w = 9, f.h = 9, f.area = 3, f.n = 5, f.widthCode = 15;  // D = 16
  // Steps of 30000 need the full 16 bits, and their sum reaches 150000, so the points must be held
  // in more than 16 bits.
  for (int i = 0; i < 5; ++i) f.deltas.emplace_back(-30000, 30000);
  const Bytes payload = polygonPayload(f);
  VCDShape s;
  ASSERT_TRUE(readPolygon(payload, s));
  EXPECT_EQ(s.pointCount, 5u);
  // Any shorter payload fails, the box read as well once the deltas are cut.
  for (size_t n = 0; n < payload.size(); ++n) {
    SCOPED_TRACE(n);
    const Bytes cut(payload.begin(), payload.begin() + static_cast<long>(n));
    EXPECT_FALSE(readPolygon(cut, s));
    EXPECT_FALSE(readPolygon(cut, s, false));
  }
}

// Uses the widest fields at their limits. An area field of 0xFFFFFFFF plus 1 would be 2 to the
// power of 32, which does not fit the signed result and is held at INT32_MAX. The maximum of x
// becomes -32768 + 65536 = 32768, already outside 16 signed bits.
TEST(ObjectDecoder, PolygonAreaOfAllOnesSaturates) {
  Polygon f;
  f.p = 3, f.e = 3, f.minX = -32768, f.minY = 32767, f.w = 0xFFFF, f.h = 0xFFFF, f.cx = 0xFFFF, f.cy = 0xFFFF;
  f.ax = -32768, f.ay = -32768, f.fx = 0xFFFF, f.fy = 0xFFFF, f.area = 0xFFFFFFFF;
  VCDShape s;
  ASSERT_TRUE(readPolygon(polygonPayload(f), s));
  EXPECT_EQ(s.area, INT32_MAX);
  EXPECT_EQ(s.minX, -32768);
  EXPECT_EQ(s.maxX, -32768 + 0xFFFF + 1);
  EXPECT_EQ(s.maxY, 32767 + 0xFFFF + 1);
  EXPECT_EQ(s.pointCount, 4u);
}

// Outline payload: header fields, then n codes.
Bytes outlinePayload(uint32_t p, uint32_t e, uint32_t minX, uint32_t minY, uint32_t w, uint32_t h, uint32_t area,
                     uint32_t n, const std::vector<uint32_t>& codes) {
  // Same width rule as for polygons, but the minimum is written unsigned here, the count takes 2E
  // bits instead of 16, and no anchor is stored.
  const unsigned P = 4 * p + 4, E = 4 * e + 4;
  BitSink s;
  s.put(p, 2).put(e, 2).put(minX, P).put(minY, P).put(w, E).put(h, E);
  // The centre is sent as half the extents and the first point as offset (1, 0), so callers need
  // not pass them.
  s.put(w / 2, E).put(h / 2, E).put(1, E).put(0, E).put(area, 2 * E).put(n, 2 * E);
  for (uint32_t c : codes) s.put(c, 3);
  return s.fill(false).bytes();
}

// Traces an outline with P = 8 and E = 4. The minimum y of 200 would come out negative if the 8
// bits were read as signed. The maximum is 100 + 11 = 111 without the extra 1 that polygons add.
TEST(ObjectDecoder, OutlineFieldsAndCodes) {
  Bytes record = recordWith(4, outlinePayload(1, 0, 100, 200, 11, 6, 40, 3, {5, 2, 7}));
  C_VCDObjectDecoder d;
  ASSERT_TRUE(openPlain(d, record));
  VCDShape s;
  ASSERT_TRUE(d.readShape(s));
  EXPECT_EQ(s.minX, 100);
  EXPECT_EQ(s.minY, 200);
  EXPECT_EQ(s.maxX, 111);  // min + field
  EXPECT_EQ(s.maxY, 206);
  EXPECT_EQ(s.centreX, 105);
  EXPECT_EQ(s.centreY, 203);
  EXPECT_EQ(s.firstX, 101);
  EXPECT_EQ(s.firstY, 200);
  EXPECT_EQ(s.area, 40);
  // No anchor is in the payload. It is derived as the centre's x and the maximum's y, here (105,
  // 206).
  EXPECT_EQ(s.anchorX, 105);
  EXPECT_EQ(s.anchorY, 206);
  EXPECT_EQ(s.sideCount, 3u);
  // Two codes share a byte, the earlier one in the high half: 5 and 2 give 0x52, and the lone 7
  // gives 0x70.
  EXPECT_EQ(s.sideBuffer[0], 0x52);
  EXPECT_EQ(s.sideBuffer[1], 0x70);

  // With a leading value (type 5); the box read leaves the side buffer.
  Bytes valued = recordWith(5, concat({{0, 0, 0, 9}, outlinePayload(0, 1, 1, 2, 3, 4, 5, 2, {1, 6})}));
  ASSERT_TRUE(openPlain(d, valued));
  VCDShape box;
  uint32_t value = 0;
  ASSERT_TRUE(d.readValueShapeBox(box, value));
  EXPECT_EQ(value, 9u);
  EXPECT_EQ(box.sideCount, 2u);
  EXPECT_EQ(box.sideBuffer[0], 0);
  // The full read works on the same property after the box read. It fills the buffer with codes 1
  // and 6 as 0x16, while the box read had set only the count.
  ASSERT_TRUE(d.readValueShape(box, value));
  EXPECT_EQ(box.sideBuffer[0], 0x16);
}

// Checks the largest accepted code count from both sides. With E = 8 the count field has 16 bits,
// so the limit comes from the decoder and not from the field width.
TEST(ObjectDecoder, OutlineCodeLimit) {
  struct Case {
    uint32_t n;
    size_t codes;
    bool ok;
  };
  // 2047 codes need 6141 bits; 2048 is refused whatever follows.
  for (const Case c : {Case{2047, 2047, true}, Case{2047, 2046, false}, Case{2048, 2048, false}}) {
    SCOPED_TRACE(c.n);
    std::vector<uint32_t> codes(c.codes);
    for (size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<uint32_t>(i % 8);
    // In the second case the 92 header bits and 2046 codes make 6230 bits, padded to 6232. The
    // read needs 6233, so it fails by a single bit and the padding cannot stand in for the last
    // code.
    Bytes payload = outlinePayload(0, 1, 0, 0, 15, 15, 100, c.n, codes);
    Bytes record = recordWith(4, payload);
    C_VCDObjectDecoder d;
    ASSERT_TRUE(openPlain(d, record));
    VCDShape s;
    EXPECT_EQ(d.readShape(s), c.ok);
    if (c.n >= 2048) {
      // The refused count must not remain in the shape, since a caller that used it would go past
      // the stored codes.
      EXPECT_EQ(s.sideCount, 0u);
    }
    if (c.ok) {
      EXPECT_EQ(s.sideCount, 2047u);
      // Codes 0 and 1 share the first byte. Code 2046 has the value 2046 % 8 = 6 and an even
      // index, so it stands in the high half of byte 1023.
      EXPECT_EQ(s.sideBuffer[0], 0x01);
      EXPECT_EQ(s.sideBuffer[1023], 0x60);  // code 2046 in the high half; the low half unused
    }
  }
}

TEST(ObjectDecoder, Texts) {
  // The rest of each array is zero, and the comparisons below cover the full 128, 16 and 192
  // bytes. The decoder must therefore also deliver the zeros behind the text.
  unsigned char t1[128] = {'h', 'i'}, t2[16] = {'x'}, single[192] = {'o', 'k'};
  Bytes pair(64), text(64);
  C_BitWriter wp(pair.data(), 64), wt(text.data(), 64);
  ASSERT_TRUE(encodeVCDTextPair(wp, t1, t2));
  ASSERT_TRUE(encodeVCDText(wt, single));
  pair.resize(wp.bytesUsed());
  text.resize(wt.bytesUsed());
  Bytes record = objectHeader(1, 0);
  appendProperty(record, 7, pair);
  appendProperty(record, 8, text);
  C_VCDObjectDecoder d;
  ASSERT_TRUE(openPlain(d, record));
  unsigned char r1[128] = {}, r2[16] = {}, r3[192] = {};
  ASSERT_TRUE(d.readTextPair(r1, r2));
  EXPECT_EQ(std::memcmp(r1, t1, 128), 0);
  EXPECT_EQ(std::memcmp(r2, t2, 16), 0);
  ASSERT_TRUE(d.readChunks());
  ASSERT_TRUE(d.readText(r3));
  EXPECT_EQ(std::memcmp(r3, single, 192), 0);

  // A marker byte of 1 is refused.
  pair[0] = 1;
  // Only the first byte differs from the payload that was just read successfully, so the refusal
  // can come from nothing else.
  Bytes bad = recordWith(7, pair);
  ASSERT_TRUE(openPlain(d, bad));
  EXPECT_FALSE(d.readTextPair(r1, r2));
}

// Checks units and optional parts of the position. With F = 0, X and Y count in 1/64, so -128 is
// -2.0 and 640 is 10.0. With F = 1 they count in steps of 2 to the power of -23, so 1 << 23 is
// 1.0. Z stays in 1/64 in both forms, and W is divided by 50, so 100 is 2.0.
TEST(ObjectDecoder, PositionRecords) {
  struct Case {
    const char* name;
    Bytes payload;
    bool ok;
    // The initialisers follow the order x, y, p, q, r, z, w, flags, which is not the order of the
    // payload. Flag 0x02 stands for a height that was present.
    VCDPositionRecord want;
  };
  // F X:31, Y:32, B [C Z:22 [W:8]], fill, [P Q R]
  const Case cases[] = {
      {"coarse, no height, no trailer",
       BitSink().put(0, 1).putSigned(-128, 31).u32(640).put(0, 1).fill(false).bytes(), true,
       {-2.0f, 10.0f, 0, 0, 0, 0, 0, 0x00}},
      {"fine, height with w, trailer",
       BitSink().put(1, 1).putSigned(1 << 23, 31).u32(static_cast<uint32_t>(-(3 << 22))).put(1, 1).put(1, 1)
           .putSigned(-64, 22).u8(100).fill(false).u8(25).u8(50).u8(static_cast<uint8_t>(-64)).bytes(),
       true,
       {1.0f, -1.5f, 0.5f, 1.0f, -64 * 0.024543693f, -1.0f, 2.0f, 0x0F}},
      {"height without w; two trailing bytes are no trailer",
       BitSink().put(0, 1).putSigned(64, 31).u32(0).put(1, 1).put(0, 1).putSigned(320, 22).fill(false).u8(1).u8(2).bytes(),
       true,
       {1.0f, 0, 0, 0, 0, 5.0f, 0, 0x02}},
      {"Y cut", BitSink().put(0, 1).putSigned(1, 31).u16(0).bytes(), false, {}},
      {"height group cut", BitSink().put(0, 1).putSigned(1, 31).u32(0).put(1, 1).put(0, 1).put(0, 6).bytes(), false, {}},
      {"w cut", BitSink().put(0, 1).putSigned(1, 31).u32(0).put(1, 1).put(1, 1).put(0, 22).bytes(), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes record = recordWith(9, c.payload);
    C_VCDObjectDecoder d;
    ASSERT_TRUE(openPlain(d, record));
    VCDPositionRecord got;
    // A marker for the failing cases. The three cuts fall in Y, Z and W, when earlier fields have
    // already been decoded, so the getter may write its output only after the whole record has
    // been read.
    got.x = 123;
    ASSERT_EQ(d.readPosition(got), c.ok);
    if (!c.ok) {
      EXPECT_EQ(got.x, 123);  // nothing committed
      continue;
    }
    EXPECT_FLOAT_EQ(got.x, c.want.x);
    EXPECT_FLOAT_EQ(got.y, c.want.y);
    EXPECT_FLOAT_EQ(got.p, c.want.p);
    EXPECT_FLOAT_EQ(got.q, c.want.q);
    EXPECT_FLOAT_EQ(got.r, c.want.r);
    EXPECT_FLOAT_EQ(got.z, c.want.z);
    EXPECT_FLOAT_EQ(got.w, c.want.w);
    EXPECT_EQ(got.flags, c.want.flags);
  }
}

TEST(ObjectDecoder, Property20Groups) {
  struct Case {
    const char* name;
    Bytes payload;
    bool ok;
    uint8_t flags;
  };
  // Group a is three signed 32-bit values, 12 bytes in all. Group b is two signed 64-bit values
  // and one of 32 bits, 20 bytes in all, with the lowest 64-bit value to show that the sign
  // survives.
  const Bytes a = BitSink().u32(1).u32(static_cast<uint32_t>(-2)).u32(3).bytes();
  const Bytes b = BitSink().put(0x8000000000000000ull, 64).put(5, 64).u32(7).bytes();
  // The leading byte announces the groups with 0x80 for a and 0x40 for b, while the result uses
  // 0x01 and 0x02. When both are present, a comes first.
  const Case cases[] = {
      {"neither", {0x00}, true, 0},
      {"a", concat({{0x80}, a}), true, 0x01},
      {"b", concat({{0x40}, b}), true, 0x02},
      {"both", concat({{0xC0}, a, b}), true, 0x03},
      {"b cut in its last i32", concat({{0x40}, Bytes(b.begin(), b.end() - 1)}), false, 0},
      {"empty", {}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes record = recordWith(20, c.payload);
    C_VCDObjectDecoder d;
    ASSERT_TRUE(openPlain(d, record));
    VCDProperty20Record r;
    ASSERT_EQ(d.readProperty20(r), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(r.flags, c.flags);
    // Groups that were not sent must read as 0, so callers get defined values without looking at
    // the flags first.
    EXPECT_EQ(r.a[1], (c.flags & 1) ? -2 : 0);
    EXPECT_EQ(r.b[0], (c.flags & 2) ? INT64_MIN : 0);
    EXPECT_EQ(r.b[1], (c.flags & 2) ? 5 : 0);
    EXPECT_EQ(r.c, (c.flags & 2) ? 7 : 0);
  }
}

TEST(ObjectDecoder, Property23Entries) {
  struct Case {
    size_t length;
    bool ok;
    bool present[3];
  };
  // The words arrive with the last entry first: two bytes fill only entry 2, and six bytes fill 2,
  // 1 and 0. Lengths 1, 3, 4 and 5 are refused, no bytes at all means no entries, and the seventh
  // byte is ignored.
  const Case cases[] = {
      {0, true, {false, false, false}}, {1, false, {}}, {2, true, {false, false, true}}, {3, false, {}},
      {4, false, {}},                   {5, false, {}}, {6, true, {true, true, true}},   {7, true, {true, true, true}},
  };
  const Bytes full = {0x00, 0x03, 0x00, 0x02, 0x00, 0x01, 0xEE};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Bytes record = recordWith(23, Bytes(full.begin(), full.begin() + static_cast<long>(c.length)));
    C_VCDObjectDecoder d;
    ASSERT_TRUE(openPlain(d, record));
    VCDProperty23Values v;
    ASSERT_EQ(d.readProperty23(v), c.ok);
    if (!c.ok) continue;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(v.entries[i].present, c.present[i]) << i;
      if (c.present[i]) {
        // The words 3, 2, 1 land in entries 2, 1, 0, so each entry holds its index plus 1.
        EXPECT_EQ(v.entries[i].value, i + 1) << i;
      }
    }
  }
}

TEST(ObjectDecoder, Property25PointList) {
  // value, s = 1 (W = 8), d = 3 (deltas of 4 bits), skip, x0, y0, n, deltas
  auto payload = [](uint32_t n, size_t deltas) {
    BitSink s;
    // The bit fields before the count add up to 2 + 4 + 2 + 8 + 8 = 24, so the 16-bit count starts
    // on a byte boundary.
    s.u32(0xABCD).put(1, 2).put(3, 4).put(0, 2).putSigned(-100, 8).putSigned(50, 8).u16(static_cast<uint16_t>(n));
    // 7 and -8 are the limits of four signed bits, so both ends of the delta range are read.
    for (size_t i = 0; i < deltas; ++i) s.putSigned(i % 2 == 0 ? 7 : -8, 4).putSigned(1, 4);
    return s.bytes();
  };
  struct Case {
    const char* name;
    uint32_t n;
    size_t deltas;
    bool ok;
    uint16_t count;
  };
  // n deltas give n + 1 points, as the start point is part of the list. The cap of 50 points
  // therefore needs only 49 deltas in the payload, even when 200 are announced. For 65535, adding
  // 1 in 16 bits would wrap to 0, so the cap has to apply before the count is narrowed.
  const Case cases[] = {
      {"one point", 0, 0, true, 1},
      {"three points", 2, 2, true, 3},
      {"capped at 50", 200, 49, true, 50},
      {"n = 65535 is 50 points, not 0", 65535, 49, true, 50},
      {"a delta missing", 3, 2, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes record = recordWith(25, payload(c.n, c.deltas));
    C_VCDObjectDecoder d;
    ASSERT_TRUE(openPlain(d, record));
    VCDPointList list;
    ASSERT_EQ(d.readProperty25(list), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(list.value, 0xABCDu);
    ASSERT_EQ(list.count, c.count);
    // The expected walk starts at (-100, 50) and compares before it adds, because the start point
    // is entry 0. Polygons differ here: they store only the points after the first.
    int32_t x = -100, y = 50;
    for (uint16_t i = 0; i < list.count; ++i) {
      EXPECT_EQ(list.points[i].x, x) << i;
      EXPECT_EQ(list.points[i].y, y) << i;
      x += i % 2 == 0 ? 7 : -8;
      y += 1;
    }
  }
}

TEST(ExtensionDecoder, HeaderAndKind) {
  Bytes record = {0x00, 0x00, 0x01, 0x00,  // id 256
                  0x07,                    // kind
                  0x2A,                    // value
                  0x02, 0x04, 0, 0, 0, 3};
  // This header is six bytes long, with a kind and a value where the plain header has its flags.
  // Flags and extra value therefore read as absent.
  C_VCDObjectExtensionDecoder d;
  ASSERT_TRUE(d.open(record.data(), static_cast<uint32_t>(record.size())));
  EXPECT_EQ(d.getObjectId(), 256u);
  EXPECT_EQ(d.getExtensionKind(), 7);
  EXPECT_EQ(d.getExtensionValue(), 0x2A);
  EXPECT_EQ(d.getObjectFlags(), 0);
  EXPECT_FALSE(d.hasExtraValue());
  uint32_t v = 0;
  ASSERT_TRUE(d.readProperty2(v));
  EXPECT_EQ(v, 3u);
  // Through the interface, the same.
  C_VCDObjectDecoderIfc& ifc = d;
  // A separate copy, because open takes a writable buffer and the first decoder has already worked
  // on the other one.
  Bytes again = record;
  ASSERT_TRUE(ifc.open(again.data(), static_cast<uint32_t>(again.size())));
  EXPECT_EQ(ifc.getExtensionKind(), 7);
  // Cut inside the header.
  for (size_t n = 0; n < 6; ++n) EXPECT_FALSE(d.open(record.data(), static_cast<uint32_t>(n))) << n;
  // The last attempt had five bytes, which include the kind byte 7. The kind is still 0 after it,
  // so neither that byte nor the kind of the earlier successful open remains.
  EXPECT_EQ(d.getExtensionKind(), 0);
}

Bytes faceHeader(uint8_t flags, bool withValue) {
  BitSink s;
  // The fixed part is 4 + 1 + 4 * 2 + 3 * 2 = 19 bytes, and the optional value makes it 23. The
  // caller must keep withValue in step with flag 0x40, since the two are not tied together here.
  s.u32(0x01020304).u8(flags);
  for (int16_t w : {-1, 2, -3, 4}) s.u16(static_cast<uint16_t>(w));
  for (uint16_t w : {100, 200, 65535}) s.u16(w);
  if (withValue) s.u32(0xCAFEF00D);
  return s.bytes();
}

TEST(FaceDecoder, HeaderWithAndWithoutProperties) {
  // A whole face header without a property: true (the plain decoder says false).
  Bytes bare = faceHeader(0x00, false);
  C_VCDFaceObjectDecoder d;
  ASSERT_TRUE(d.open(bare.data(), static_cast<uint32_t>(bare.size())));
  EXPECT_EQ(d.getObjectId(), 0x01020304u);
  EXPECT_EQ(d.getPropertyType(), kVCDNoProperty);
  // The End flag is set although open returned true. For face records the return value covers only
  // the header, so a caller has to check for a property separately.
  EXPECT_EQ(d.getErrorFlags(), kVCDObjectErrorEnd);
  const int16_t wantSigned[4] = {-1, 2, -3, 4};
  const uint16_t wantWords[3] = {100, 200, 65535};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d.getFaceSignedWords()[i], wantSigned[i]);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d.getFaceWords()[i], wantWords[i]);
  EXPECT_EQ(d.getFaceValue(), 0u);

  // Flags 0x40 add the face value; a property follows.
  Bytes full = faceHeader(0x40, true);
  appendProperty(full, 22, {0x12, 0x34});
  ASSERT_TRUE(d.open(full.data(), static_cast<uint32_t>(full.size())));
  EXPECT_EQ(d.getObjectFlags(), 0x40);
  EXPECT_EQ(d.getFaceValue(), 0xCAFEF00Du);
  uint16_t v = 0;
  ASSERT_TRUE(d.readProperty22(v));
  EXPECT_EQ(v, 0x1234);

  // Any cut inside the header is false; the fields that could not be read are 0.
  for (size_t n = 0; n < full.size() - 4; ++n) {
    // The full record is 23 header bytes plus a property of four, so these lengths run from 0 to
    // 22 and all end inside the header.
    SCOPED_TRACE(n);
    Bytes cut(full.begin(), full.begin() + static_cast<long>(n));
    C_VCDFaceObjectDecoder f;
    EXPECT_FALSE(f.open(cut.data(), static_cast<uint32_t>(cut.size())));
    EXPECT_EQ(f.getPropertyType(), kVCDNoProperty);
  }
  Bytes cut(full.begin(), full.begin() + 17);  // through the second u16 word
  // 17 bytes are the id, the flags, four signed words and two of the three unsigned ones. The
  // decoder still held 65535 and 0xCAFEF00D from the previous open, so the zeros below show that
  // open clears the fields before it reads.
  ASSERT_FALSE(d.open(cut.data(), 17));
  EXPECT_EQ(d.getFaceWords()[1], 200);
  EXPECT_EQ(d.getFaceWords()[2], 0);
  EXPECT_EQ(d.getFaceValue(), 0u);
}

TEST(ObjectDecoder, OpenReaderStartsAtTheCursor) {
  // If the decoder started at the beginning of the buffer instead of the cursor, these bytes would
  // become part of the object id.
  Bytes buffer = {0xEE, 0xEE, 0xEE};  // bytes before the record
  const Bytes record = recordWith(6, {9, 8});
  buffer.insert(buffer.end(), record.begin(), record.end());
  C_BitWriter cursor(buffer.data(), static_cast<uint32_t>(buffer.size()));
  ASSERT_TRUE(cursor.skipBytes(3));
  C_VCDObjectDecoder d;
  ASSERT_TRUE(d.openReader(cursor));
  EXPECT_EQ(d.getObjectId(), 7u);
  uint8_t a = 0, b = 0;
  ASSERT_TRUE(d.readProperty6(a, b));
  EXPECT_EQ(a, 9);
}

// A record with one property of most kinds, as peers would send it.
Bytes richRecord() {
  // Flag 0x20 brings an extra value, so the sweep also cuts through the longer nine-byte header.
  Bytes record = objectHeader(0x00ABCDEF, 0x20, 17);
  appendProperty(record, 0, {0, 1, 0, 2, 0, 3});
  appendProperty(record, 9, BitSink().put(1, 1).putSigned(5, 31).u32(6).put(1, 1).put(1, 1).put(7, 22).u8(8).fill(false).u8(1).u8(2).u8(3).bytes());
  for (uint8_t t : {4, 7, 18, 25}) appendProperty(record, t, goodPayload(t));
  // 100 bytes exceed one chunk, so the walk also has to join chunks, and the sweep cuts between
  // and inside them.
  appendProperty(record, 21, Bytes(100, 0x33));
  appendProperty(record, 23, {0, 1, 0, 2, 0, 3});
  return record;
}

// Opens and walks every property with every getter; returns the properties read.
int walk(C_VCDObjectDecoderIfc& d, Bytes& record) {
  int properties = 0;
  // Both conditions are needed for use through the interface, because a face decoder can open
  // successfully without holding a property.
  bool more = d.open(record.data(), static_cast<uint32_t>(record.size())) && d.isPropertyComplete();
  while (more) {
    ++properties;
    // The outputs stay uninitialised and are not read afterwards. Most calls meet a foreign type
    // and are refused, and this must hold for every property and every cut.
    int16_t a, b;
    uint32_t c;
    VCDShape s;
    (void)d.readProperty0Ext(a, b, c);
    (void)d.readShape(s);
    (void)d.readValueShape(s, c);
    unsigned char t1[128], t2[16];
    (void)d.readTextPair(t1, t2);
    VCDPositionRecord p;
    (void)d.readPosition(p);
    VCDProperty23Values v;
    (void)d.readProperty23(v);
    // Ends the loop at the first failure, whether the record is finished or broken. The count
    // covers complete properties only.
    more = d.readChunks();
  }
  return properties;
}

TEST(ObjectDecoder, TruncationSweep) {
  const Bytes full = richRecord();
  {
    // Walking joins the two chunks of type 21 and so changes the buffer. Each walk needs its own
    // copy, or later ones would start from altered bytes.
    Bytes copy = full;
    C_VCDObjectDecoder d;
    ASSERT_EQ(walk(d, copy), 8);
  }
  // The count for the previous, shorter cut. One more byte may complete another property but must
  // not lose one, so the count can only stay or grow until it reaches 8.
  int last = 0;
  for (size_t n = 0; n <= full.size(); ++n) {
    // An exact-size copy, so a read past the end is caught by the sanitizers.
    Bytes record(full.begin(), full.begin() + static_cast<long>(n));
    C_VCDObjectDecoder d;
    const int got = walk(d, record);
    EXPECT_GE(got, last) << n;
    last = got;
  }
  EXPECT_EQ(last, 8);
}

TEST(ObjectDecoder, FactoriesUseTheTrackedAllocator) {
  // The test compares with this starting count and not with zero, so blocks that are already alive
  // do not disturb it.
  const int64_t before = tracked::liveBlocks();
  C_VCDObjectDecoder* plain = createVCDObjectDecoder();
  C_VCDObjectExtensionDecoder* extension = createVCDObjectExtensionDecoder();
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(extension, nullptr);
  // Created with plain new and still counted among the three blocks, so the tracking does not
  // depend on the factory functions.
  auto* face = new C_VCDFaceObjectDecoder();
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(tracked::liveBlocks(), before + 3);
  C_VCDObjectDecoderIfc* ifcs[] = {plain, extension, face};
  // Deleting through the interface pointer must run the right destructor and give the block back
  // to the same allocator, which the next check confirms.
  for (C_VCDObjectDecoderIfc* d : ifcs) delete d;
  EXPECT_EQ(tracked::liveBlocks(), before);
  // Makes the next tracked allocation fail. The factories must then return null, so their callers
  // have to check the pointer.
  tracked::failAfter(0);
  EXPECT_EQ(createVCDObjectDecoder(), nullptr);
  EXPECT_EQ(createVCDObjectExtensionDecoder(), nullptr);
  // Ends the forced failure. Without this, tracked allocations in later tests of the same process
  // would fail too.
  tracked::failAfter(-1);
  EXPECT_EQ(tracked::liveBlocks(), before);
}

}  // namespace
