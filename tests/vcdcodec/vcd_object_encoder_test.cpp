// Object encoder: exact bytes of headers, chunked and fixed-size properties
// and polygons; the polygon rules at their edges (widths, deltas, 100 points,
// refused shapes); round trips through the decoders for every property the
// encoder writes; seeded random shapes and property lengths.
#include "vcdcodec/vcd_object_encoder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/tracked_alloc.h"
#include "object_record_bytes.h"
#include "test_node_pool.h"
#include "vcaconfig/huffman_code.h"
#include "vcdcodec/vcd_object_decoder.h"
#include "vcdcodec/vcdcodec_texts.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Deterministic pseudo-random numbers.
struct Lcg {
  uint64_t s;
  uint32_t next() {
    // The multiplication and addition wrap modulo 2^64, which is well defined for unsigned
    // numbers. The shift by 33 keeps the top 31 bits, so next() gives 0 to 2^31 - 1, and one
    // starting value of s repeats the same sequence on each run.
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(s >> 33);
  }
  // Both ends are included: range(3, 99) takes next() modulo 97 and adds 3. The span is worked out
  // in 64 bits because hi - lo can exceed an int32_t. It must stay below 2^32, otherwise the cast
  // turns it into 0 and the modulo divides by zero.
  int32_t range(int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(next() % static_cast<uint32_t>(static_cast<int64_t>(hi) - lo + 1));
  }
};

// A buffer with sentinel bytes behind `size` usable bytes.
struct Buffer {
  // The writer is told about `usable` bytes only, so the 8 extra ones take a write that runs over
  // the end without touching foreign memory.
  explicit Buffer(uint32_t size) : bytes(size + 8, 0xCC), usable(size) {}
  // The writer points into `bytes`, so the Buffer has to outlive it and any encoder built from it.
  C_BitWriter writer() { return C_BitWriter(bytes.data(), usable); }
  Bytes written(const C_VCDObjectEncoder& e) const {
    return Bytes(bytes.begin(), bytes.begin() + e.getWriter().bytePosition());
  }
  // Checks the usable bytes as well as the sentinels, so it proves that a refused call wrote
  // nothing at all, not merely that it stayed in bounds.
  bool untouched() const {
    for (uint8_t b : bytes)
      if (b != 0xCC) return false;
    return true;
  }
  Bytes bytes;
  uint32_t usable;
};

struct Pt {
  int32_t x, y;
};

// Needs at least one point, since pts[0] is read unchecked. The checks are EXPECT and not ASSERT
// because a gtest ASSERT can't be used in a function that returns a value.
VCDShape closedShape(const std::vector<Pt>& pts) {
  VCDShape s;
  (void)s.begin(pts[0].x, pts[0].y);
  for (size_t i = 1; i < pts.size(); ++i) EXPECT_TRUE(s.addPoint(pts[i].x, pts[i].y));
  EXPECT_TRUE(s.close());
  return s;
}

VCDShape square() { return closedShape({{0, 0}, {10, 0}, {10, 10}, {0, 10}}); }

// An empty result means the encoder refused the shape; `ok`, when given, says the same. 1024 bytes
// leave ample room: even 100 points with 16-bit deltas take 400 bytes after the header.
Bytes polygonBytes(const VCDShape& shape, bool* ok = nullptr) {
  Bytes out(1024);
  C_BitWriter w(out.data(), static_cast<uint32_t>(out.size()));
  const bool done = encodeVCDShapePolygon(w, shape);
  if (ok != nullptr) *ok = done;
  out.resize(done ? w.bytesUsed() : 0);
  return out;
}

// Reads the polygon back the way the decoders do.
bool readBack(const Bytes& polygon, VCDShape& shape) {
  C_BitReader r(polygon.data(), static_cast<uint32_t>(polygon.size()));
  return decodeVCDShapePolygon(r, shape, true);
}

// Compares the figures but not the points, because a shape whose points can't be carried comes
// back with the same figures and the four box corners as points.
void expectSameFigures(const VCDShape& got, const VCDShape& want) {
  EXPECT_EQ(got.minX, want.minX);
  EXPECT_EQ(got.minY, want.minY);
  EXPECT_EQ(got.maxX, want.maxX);
  EXPECT_EQ(got.maxY, want.maxY);
  EXPECT_EQ(got.centreX, want.centreX);
  EXPECT_EQ(got.centreY, want.centreY);
  EXPECT_EQ(got.anchorX, want.anchorX);
  EXPECT_EQ(got.anchorY, want.anchorY);
  EXPECT_EQ(got.firstX, want.firstX);
  EXPECT_EQ(got.firstY, want.firstY);
  EXPECT_EQ(got.area, want.area);
}

// `count` is passed separately because a closed 100-point shape reads back with 99 points. The
// ASSERT stops the loop from comparing entries beyond a wrong count, but it leaves only this
// helper, not the calling test.
void expectSamePoints(const VCDShape& got, const VCDShape& want, uint32_t count) {
  ASSERT_EQ(got.pointCount, count);
  for (uint32_t i = 0; i < count; ++i) {
    EXPECT_EQ(got.points[i].x, want.points[i].x) << i;
    EXPECT_EQ(got.points[i].y, want.points[i].y) << i;
  }
}

TEST(ObjectEncoder, ObjectHeaders) {
  struct Case {
    uint8_t flags;
    Bytes want;
  };
  // Flag 0x20 decides whether the third argument is written: four bytes of id 7, the flags, then
  // four bytes of 5 make 9 bytes. Without the flag the 5 is dropped and 5 bytes remain.
  const Case cases[] = {
      {0x20, {0x00, 0x00, 0x00, 0x07, 0x20, 0x00, 0x00, 0x00, 0x05}},
      {0x00, {0x00, 0x00, 0x00, 0x07, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.flags));
    Buffer b(64);
    C_VCDObjectEncoder e(b.writer());
    ASSERT_TRUE(e.beginObject(7, c.flags, 5));
    EXPECT_EQ(b.written(e), c.want);
    // One byte short: nothing written.
    Buffer tight(static_cast<uint32_t>(c.want.size() - 1));
    C_VCDObjectEncoder t(tight.writer());
    EXPECT_FALSE(t.beginObject(7, c.flags, 5));
    EXPECT_TRUE(tight.untouched());
  }
}

TEST(ObjectEncoder, FaceHeaderReadsBack) {
  const int16_t words[4] = {-1, 2, -300, 400};
  for (uint8_t flags : {0x00, 0x40}) {
    SCOPED_TRACE(static_cast<int>(flags));
    Buffer b(64);
    C_VCDObjectEncoder e(b.writer());
    ASSERT_TRUE(e.beginFaceObject(0x11223344, 0xA1B2C3D4, flags, 10, 20, 65535, words));
    // A property after the header lets the decoder show that it found the right header length: a
    // wrong one would make readProperty2 miss the 9.
    ASSERT_TRUE(e.putProperty2(9));
    Bytes record = b.written(e);
    const Bytes header = concat({{0x11, 0x22, 0x33, 0x44, flags, 0xFF, 0xFF, 0x00, 0x02, 0xFE, 0xD4, 0x01, 0x90},
                                 {0x00, 0x0A, 0x00, 0x14, 0xFF, 0xFF}});
    EXPECT_EQ(Bytes(record.begin(), record.begin() + 19), header);
    // The header takes 4 + 1 + 8 + 6 = 19 bytes. Flag 0x40 adds the four-byte face value behind
    // them, and the property takes 6: 29 in all, or 25 without the value.
    EXPECT_EQ(record.size(), flags != 0 ? 29u : 25u);
    C_VCDFaceObjectDecoder d;
    ASSERT_TRUE(d.open(record.data(), static_cast<uint32_t>(record.size())));
    EXPECT_EQ(d.getObjectId(), 0x11223344u);
    EXPECT_EQ(d.getObjectFlags(), flags);
    EXPECT_EQ(d.getFaceValue(), flags != 0 ? 0xA1B2C3D4u : 0u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.getFaceSignedWords()[i], words[i]);
    EXPECT_EQ(d.getFaceWords()[2], 65535);
    uint32_t v = 0;
    ASSERT_TRUE(d.readProperty2(v));
    EXPECT_EQ(v, 9u);
  }
  // With flag 0x40 the header needs 19 + 4 = 23 bytes, so this is one byte short.
  Buffer tight(22);
  C_VCDObjectEncoder t(tight.writer());
  EXPECT_FALSE(t.beginFaceObject(1, 2, 0x40, 0, 0, 0, words));
  EXPECT_TRUE(tight.untouched());
}

// Each of these properties is a type byte, the length 4 and four payload bytes, high byte first.
// They stand in the order of the calls, not of their types.
TEST(ObjectEncoder, FixedSizeProperties) {
  Buffer b(64);
  C_VCDObjectEncoder e(b.writer());
  ASSERT_TRUE(e.putProperty2(0x01020304));
  ASSERT_TRUE(e.putProperty0(-2, 3));
  ASSERT_TRUE(e.putProperty1(0xABCD, 1));
  ASSERT_TRUE(e.putProperty3(0xFFFFFFFF));
  EXPECT_EQ(b.written(e), (Bytes{0x02, 0x04, 0x01, 0x02, 0x03, 0x04,    // type 2
                                 0x00, 0x04, 0xFF, 0xFE, 0x00, 0x03,    // type 0
                                 0x01, 0x04, 0xAB, 0xCD, 0x00, 0x01,    // type 1
                                 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFF}));  // type 3
  // A fixed-size property needs 6 bytes. The room is checked before the type byte goes out, so the
  // buffer keeps its sentinels.
  Buffer tight(5);
  C_VCDObjectEncoder t(tight.writer());
  EXPECT_FALSE(t.putProperty2(1));
  EXPECT_TRUE(tight.untouched());
}

TEST(ObjectEncoder, ChunkedProperties) {
  struct Case {
    uint32_t length;
    std::vector<std::pair<uint8_t, uint8_t>> headers;  // chunk headers in order
  };
  // In the second header byte the low six bits hold the chunk's length, at most 63; 0x40 says that
  // another chunk follows and 0x80 that this chunk continues the one before. 100 bytes split into
  // 63 and 37: 0x40 + 0x3F = 0x7F, then 0x80 + 0x25 = 0xA5. A middle chunk has both bits, as 0xFF
  // for 127 bytes.
  const Case cases[] = {
      {0, {}},
      {1, {{0x09, 0x01}}},
      {63, {{0x09, 0x3F}}},
      {64, {{0x09, 0x7F}, {0x09, 0x81}}},
      {100, {{0x09, 0x7F}, {0x09, 0xA5}}},
      {126, {{0x09, 0x7F}, {0x09, 0xBF}}},
      {127, {{0x09, 0x7F}, {0x09, 0xFF}, {0x09, 0x81}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Bytes data(c.length);
    for (uint32_t i = 0; i < c.length; ++i) data[i] = static_cast<uint8_t>(i + 1);
    Buffer b(300);
    C_VCDObjectEncoder e(b.writer());
    // For length 0 the call must succeed and write nothing, not even a header, although data() of
    // an empty vector may be null.
    ASSERT_TRUE(e.putProperty(9, data.data(), c.length));
    Bytes want;
    size_t at = 0;
    for (const auto& [type, bits] : c.headers) {
      want.push_back(type);
      want.push_back(bits);
      const size_t n = bits & 0x3F;
      want.insert(want.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
      at += n;
    }
    EXPECT_EQ(b.written(e), want);
    // Guards the table itself: the chunk lengths listed for a case must add up to its whole
    // length.
    EXPECT_EQ(want.size(), c.length + 2 * c.headers.size());
  }
}

TEST(ObjectEncoder, ChunkedPropertyNeedsAllItsRoom) {
  Bytes data(100, 0x5A);
  // 100 bytes take two chunks, so 100 + 2 * 2 = 104 bytes is an exact fit.
  Buffer exact(104);
  C_VCDObjectEncoder e(exact.writer());
  ASSERT_TRUE(e.putProperty(9, data.data(), 100));
  EXPECT_EQ(e.getWriter().bytesLeft(), 0u);
  Buffer shortBy1(103);
  C_VCDObjectEncoder s(shortBy1.writer());
  // The first chunk alone would fit in 103 bytes. The whole property is refused all the same, with
  // the position still at 0, so no half-written property is left in the record.
  EXPECT_FALSE(s.putProperty(9, data.data(), 100));
  EXPECT_TRUE(shortBy1.untouched());
  EXPECT_EQ(s.getWriter().bytePosition(), 0u);
  // A null pointer with a length above 0 is refused.
  EXPECT_FALSE(s.putProperty(9, nullptr, 3));
}

TEST(ObjectEncoder, PayloadWriterChunksInPlace) {
  // 150 bytes written through the payload writer become three chunks in place.
  Buffer b(200);
  C_VCDObjectEncoder e(b.writer());
  ASSERT_TRUE(e.beginObject(1, 0, 0));
  // Taken after beginObject, since the payload writer starts relative to the encoder's current
  // position.
  C_BitWriter payload = e.getPayloadWriter();
  // The two bytes skipped are the place of the first chunk's header, so that chunk's data already
  // lies where it belongs.
  EXPECT_EQ(payload.data(), e.getWriter().current() + 2);
  EXPECT_EQ(payload.bytePosition(), 0u);
  Bytes data(150);
  // Multiplying by 3 modulo 256 gives 150 different values, so data moved to a wrong place can't
  // compare equal by chance.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 3);
  ASSERT_TRUE(payload.writeBytes(data.data(), 150));
  // 150 bytes become chunks of 63, 63 and 24. Each further header pushes the data behind it along
  // by two, so the second chunk's data ends up 2 bytes and the third's 4 bytes beyond where the
  // payload writer put it.
  ASSERT_TRUE(e.putPropertyWriter(21, payload));
  Bytes record = b.written(e);
  C_VCDObjectDecoder d;
  ASSERT_TRUE(d.open(record.data(), static_cast<uint32_t>(record.size())));
  const C_BitReader r = d.getPropertyReader();
  // The decoder hands the three chunks back as one run of 150 bytes, without the headers between
  // them.
  EXPECT_EQ(Bytes(r.data(), r.data() + r.size()), data);
  // No room for a chunk header: an empty payload writer.
  Buffer tiny(1);
  C_VCDObjectEncoder t(tiny.writer());
  EXPECT_EQ(t.getPayloadWriter().size(), 0u);
  EXPECT_EQ(t.getPayloadWriter().data(), nullptr);
}

TEST(ObjectEncoder, TheCallersWriterStays) {
  Buffer b(32);
  C_BitWriter caller = b.writer();
  ASSERT_TRUE(caller.skipBytes(3));
  // The encoder works on its own copy of the writer: the caller's position stays at 3 while the
  // encoder's moves to 3 + 6 = 9. Both still share the same memory, so the type byte shows up in
  // b.bytes[3].
  C_VCDObjectEncoder e(caller);
  ASSERT_TRUE(e.putProperty2(5));
  EXPECT_EQ(caller.bytePosition(), 3u);
  EXPECT_EQ(e.getWriter().bytePosition(), 9u);
  EXPECT_EQ(b.bytes[3], 0x02);
}

TEST(ObjectEncoder, SquarePolygonBytes) {
  const VCDShape s = square();
  ASSERT_EQ(s.pointCount, 4u);
  // p 1, e 0 | min 0, 0 (8 bits) | extents 9, 9 | centre 5, 5 | anchor 5, 10 (8 bits) | first 0, 0 |
  // area - 1 = 99 (8 bits) | 4 deltas | D - 1 = 4 | (10, 0) (0, 10) (-10, 0) (0, -10) in 5 bits
  const Bytes want = {0x40, 0x00, 0x09, 0x95, 0x50, 0x50, 0xA0, 0x06,
                      0x30, 0x00, 0x44, 0x50, 0x00, 0xAB, 0x00, 0x16};
  // The header takes 4 + 4 * 8 + 8 * 4 = 68 bits, the delta count 16, the delta width 4 and the
  // eight deltas 5 each: 128 bits, or 16 bytes. Deltas are two's complement, so -10 is 10110.
  // Extents, area and delta width are stored less one.
  EXPECT_EQ(polygonBytes(s), want);

  // It needs 136 bits free although it writes 128.
  LibraryLogOn log;
  for (uint32_t size : {17u, 16u}) {
    SCOPED_TRACE(size);
    Buffer b(size);
    C_BitWriter w = b.writer();
    EXPECT_EQ(encodeVCDShapePolygon(w, s), size == 17);
  }
  // Exactly one message: the try with 17 bytes adds nothing to the log.
  EXPECT_EQ(log.logText(), "encodeVCDShapePolygon: Too big for buffer (128 < 136)\n");

  // As property 18 and, with a value, 19.
  Buffer b(64);
  C_VCDObjectEncoder e(b.writer());
  ASSERT_TRUE(e.putShape(s));
  ASSERT_TRUE(e.putValueShape(0xDEADBEEF, s));
  // 0x12 and 0x13 are types 18 and 19. The lengths are 0x10 for the 16 polygon bytes alone and
  // 0x14 for the four-byte value in front of them.
  EXPECT_EQ(b.written(e), concat({{0x12, 0x10}, want, {0x13, 0x14, 0xDE, 0xAD, 0xBE, 0xEF}, want}));
}

TEST(ObjectEncoder, RefusedShapes) {
  struct Case {
    const char* name;
    std::function<void(VCDShape&)> spoil;
  };
  // Every case starts from a good square and changes one field, so that field alone causes the
  // refusal. INT32_MIN is a case of its own because its absolute value doesn't fit an int32_t.
  const Case cases[] = {
      {"not finished", [](VCDShape& s) { s.valid = false; }},
      {"centre outside the box", [](VCDShape& s) { s.centreX = 11; }},
      {"box beyond 32767", [](VCDShape& s) { s.maxY = 32768; }},
      {"zero area", [](VCDShape& s) { s.area = 0; }},
      {"anchor beyond 32767", [](VCDShape& s) { s.anchorX = 40000; }},
      {"anchor at INT_MIN", [](VCDShape& s) { s.anchorY = INT32_MIN; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LibraryLogOn log;
    VCDShape s = square();
    c.spoil(s);
    // Starts as true so that the check below proves the call reported the failure.
    bool ok = true;
    EXPECT_TRUE(polygonBytes(s, &ok).empty());
    EXPECT_FALSE(ok);
    // Compared before putShape runs, because that call tries the same spoilt shape again while the
    // log is still on.
    EXPECT_EQ(log.logText(), vcdcodec_texts::kPolygonNotValid);
    Buffer b(64);
    C_VCDObjectEncoder e(b.writer());
    EXPECT_FALSE(e.putShape(s));
    EXPECT_EQ(e.getWriter().bytePosition(), 0u);
  }
}

TEST(ObjectEncoder, SmallTriangleIsAccepted) {
  // Its centre lies inside its box, so the encoder takes it and it reads back.
  const VCDShape t = closedShape({{100, 100}, {103, 100}, {100, 103}});
  EXPECT_EQ(t.centreX, 101);
  EXPECT_EQ(t.centreY, 101);
  ASSERT_TRUE(t.isConsistent());
  bool ok = false;
  const Bytes bytes = polygonBytes(t, &ok);
  ASSERT_TRUE(ok);
  VCDShape back;
  ASSERT_TRUE(readBack(bytes, back));
  expectSameFigures(back, t);
  expectSamePoints(back, t, 3);
}

TEST(ObjectEncoder, NegativeBoxesKeepTheirPositions) {
  // |max| alone would give 8-bit positions; min -300 needs 12.
  const VCDShape s = closedShape({{-300, -250}, {-100, -250}, {-100, -100}, {-300, -100}});
  ASSERT_TRUE(s.isConsistent());
  const Bytes bytes = polygonBytes(s);
  ASSERT_FALSE(bytes.empty());
  // The position code is the top two bits of the first byte. Code 1, as in the square, means 8
  // bits, which reach down to -128 only.
  EXPECT_EQ(bytes[0] >> 6, 2);  // position code 2: 12 bits
  VCDShape back;
  ASSERT_TRUE(readBack(bytes, back));
  expectSameFigures(back, s);
  expectSamePoints(back, s, 4);

  // Boxes at the far corners of the accepted range.
  for (const auto& corner : {Pt{-32767, -32767}, Pt{32000, -32767}, Pt{-32767, 32000}}) {
    SCOPED_TRACE(corner.x);
    // The side of 767 makes the box end exactly at the limit: 32000 + 767 = 32767. At the other
    // end -32767 is the lowest corner tried.
    const VCDShape far = closedShape({corner, {corner.x + 767, corner.y}, {corner.x + 767, corner.y + 767},
                                      {corner.x, corner.y + 767}});
    ASSERT_TRUE(far.isConsistent());
    VCDShape farBack;
    ASSERT_TRUE(readBack(polygonBytes(far), farBack));
    expectSameFigures(farBack, far);
    expectSamePoints(farBack, far, 4);
  }
}

TEST(ObjectEncoder, DeltaWidths) {
  struct Case {
    const char* name;
    uint32_t asked;     // the shape's point delta width
    uint32_t written;   // D in the header
  };
  // Steps of 10 and -10 need 5 bits: 4 signed bits reach only from -8 to 7. A width the shape asks
  // for is kept if it holds all steps and is at most 16, the largest that fits the header's
  // four-bit field of width less one.
  const Case cases[] = {
      {"0: computed", 0, 5},
      {"too small: computed", 2, 5},
      {"wider than needed: kept", 9, 9},
      {"16: kept", 16, 16},
      {"beyond 16: computed", 20, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VCDShape s = square();
    // Set after closing, so the finished shape carries the width under test into the encoder.
    s.pointDeltaWidth = c.asked;
    const Bytes bytes = polygonBytes(s);
    ASSERT_FALSE(bytes.empty());
    VCDShape back;
    ASSERT_TRUE(readBack(bytes, back));
    EXPECT_EQ(back.pointDeltaWidth, c.written);
    expectSamePoints(back, s, 4);
  }
}

TEST(ObjectEncoder, WideDeltasAreDropped) {
  // A step of 40000 needs 17 bits: no points, read back as the box.
  const VCDShape s = closedShape({{-20000, 0}, {20000, 0}, {20000, 10}, {-20000, 10}});
  ASSERT_TRUE(s.isConsistent());
  VCDShape back;
  ASSERT_TRUE(readBack(polygonBytes(s), back));
  expectSameFigures(back, s);
  // With no points written there is no delta width to keep, and the shape comes back with 1.
  EXPECT_EQ(back.pointDeltaWidth, 1u);
  ASSERT_EQ(back.pointCount, 4u);
  EXPECT_EQ(back.points[1].x, 20000);
  EXPECT_EQ(back.points[2].y, 10);

  // A point far outside the box gives 64-bit deltas, never an overflow.
  VCDShape wild = square();
  // Only the point changes; box, centre and area stay those of the square, so the shape is still
  // accepted. The x step away from INT32_MIN is at least 2147483648, one more than an int32_t can
  // hold.
  wild.points[1] = {INT32_MIN, INT32_MAX};
  VCDShape wildBack;
  ASSERT_TRUE(readBack(polygonBytes(wild), wildBack));
  EXPECT_EQ(wildBack.pointCount, 4u);  // the box corners
}

// A closed polygon of exactly 100 stored points: 99 added, then close.
VCDShape hundredPoints(bool closing) {
  VCDShape s;
  (void)s.begin(0, 0);
  for (int i = 1; i < 100; ++i) {
    // The points run round a circle of radius 1000 about (0, 1000), which starts at the (0, 0)
    // given to begin(). Neighbours lie about 63 apart, so rounding can't make two of them equal.
    const double a = 2 * M_PI * i / 100;
    EXPECT_TRUE(s.addPoint(static_cast<int32_t>(std::lround(1000 * std::sin(a))),
                           static_cast<int32_t>(std::lround(1000 - 1000 * std::cos(a)))));
  }
  if (closing) {
    // The closing step supplies the 100th stored point, just as 3 added points and close() give
    // the square its 4.
    EXPECT_TRUE(s.close());
  } else {
    EXPECT_TRUE(s.addPoint(1, 1));  // a last point that is not the first
    EXPECT_TRUE(s.finish());
  }
  return s;
}

TEST(ObjectEncoder, HundredPointShapes) {
  // Closed by repeating the first point: 99 deltas, read back whole.
  const VCDShape closed = hundredPoints(true);
  ASSERT_EQ(closed.pointCount, 100u);
  ASSERT_TRUE(closed.isConsistent());
  VCDShape back;
  ASSERT_TRUE(readBack(polygonBytes(closed), back));
  expectSameFigures(back, closed);
  // The 100th stored point repeats the first, so only the 99 before it are compared.
  expectSamePoints(back, closed, 99);

  // Any other 100-point shape goes out with 100 deltas, which the decoders
  // take as the box.
  const VCDShape open = hundredPoints(false);
  ASSERT_EQ(open.pointCount, 100u);
  ASSERT_TRUE(open.isConsistent());
  const Bytes bytes = polygonBytes(open);
  ASSERT_FALSE(bytes.empty());
  VCDShape corners;
  ASSERT_TRUE(readBack(bytes, corners));
  expectSameFigures(corners, open);
  EXPECT_EQ(corners.pointCount, 4u);
  // n sits after 4 + 4P + 8E bits: P = 12 (|1000| doubled is 2000), E = 12.
  C_BitReader r(bytes.data(), static_cast<uint32_t>(bytes.size()));
  // The count is read straight from the bits because the decoded shape can't show it: four box
  // corners would also come back if no deltas had been written.
  uint32_t n = 0;
  // Two minimums and two anchor coordinates make 4P bits; extents, centre and first point take 6E
  // and the area 2E. That is 4 + 48 + 96 = 148 bits to skip.
  ASSERT_TRUE(r.skipBits(4 + 4 * 12 + 8 * 12));
  ASSERT_TRUE(r.readBits(n, 16));
  EXPECT_EQ(n, 100u);
}

TEST(ObjectEncoder, ColorHistogramIsObsolete) {
  LibraryLogOn log;
  Buffer b(16);
  C_VCDObjectEncoder e(b.writer());
  EXPECT_FALSE(e.putColorHistogram());
  EXPECT_EQ(log.logText(), vcdcodec_texts::kColorHistogramObsolete);
  EXPECT_TRUE(b.untouched());
  // Refusing this property doesn't spoil the encoder, which stays usable for others.
  EXPECT_TRUE(e.isValid());
}

TEST(ObjectEncoder, EveryWrittenPropertyReadsBack) {
  Buffer b(2048);
  C_VCDObjectEncoder e(b.writer());
  const VCDShape shape = closedShape({{-5, -5}, {20, -3}, {18, 30}, {-2, 25}});
  ASSERT_TRUE(e.beginObject(0xCAFE, 0x20, 77));
  // The ends of the signed 16-bit range; the next property does the same for unsigned words with
  // 65535 and 0.
  ASSERT_TRUE(e.putProperty0(-32768, 32767));
  ASSERT_TRUE(e.putProperty1(65535, 0));
  ASSERT_TRUE(e.putProperty2(0x80000000));
  ASSERT_TRUE(e.putProperty3(12345));
  ASSERT_TRUE(e.putShape(shape));
  ASSERT_TRUE(e.putValueShape(99, shape));
  // Texts through the payload writer.
  const unsigned char t1[128] = {'n', 'a', 'm', 'e'}, t2[16] = {'i', 'd'}, t3[192] = {'l', 'o', 'n', 'g'};
  C_BitWriter pair = e.getPayloadWriter();
  ASSERT_TRUE(encodeVCDTextPair(pair, t1, t2));
  ASSERT_TRUE(e.putPropertyWriter(7, pair));
  // A new payload writer is needed for each property, because putPropertyWriter has moved the
  // encoder's position on and the old writer still points to the earlier place.
  C_BitWriter text = e.getPayloadWriter();
  ASSERT_TRUE(encodeVCDText(text, t3));
  ASSERT_TRUE(e.putPropertyWriter(8, text));
  // Any other layout as bytes.
  ASSERT_TRUE(e.putProperty(22, Bytes{0x12, 0x34}.data(), 2));
  Bytes record = b.written(e);

  C_VCDObjectDecoder d;
  ASSERT_TRUE(d.open(record.data(), static_cast<uint32_t>(record.size())));
  EXPECT_EQ(d.getObjectId(), 0xCAFEu);
  EXPECT_EQ(d.getExtraValue(), 77u);
  int16_t a = 0, bb = 0;
  // open() has already loaded the first property, so it is read without readChunks(). From here
  // each readChunks() moves to the next one, and the reads must follow the order of the puts.
  ASSERT_TRUE(d.readProperty0(a, bb));
  EXPECT_EQ(a, -32768);
  EXPECT_EQ(bb, 32767);
  ASSERT_TRUE(d.readChunks());
  // The starting values differ from the expected 65535 and 0, so a read that left them alone would
  // be noticed.
  uint16_t u1 = 0, u2 = 1;
  ASSERT_TRUE(d.readProperty1(u1, u2));
  EXPECT_EQ(u1, 65535);
  EXPECT_EQ(u2, 0);
  ASSERT_TRUE(d.readChunks());
  uint32_t v = 0;
  ASSERT_TRUE(d.readProperty2(v));
  EXPECT_EQ(v, 0x80000000u);
  ASSERT_TRUE(d.readChunks());
  ASSERT_TRUE(d.readProperty3(v));
  EXPECT_EQ(v, 12345u);
  ASSERT_TRUE(d.readChunks());
  VCDShape got;
  ASSERT_TRUE(d.readShape(got));
  expectSameFigures(got, shape);
  expectSamePoints(got, shape, 4);
  ASSERT_TRUE(d.readChunks());
  VCDShape valued;
  ASSERT_TRUE(d.readValueShape(valued, v));
  EXPECT_EQ(v, 99u);
  expectSameFigures(valued, shape);
  expectSamePoints(valued, shape, 4);
  ASSERT_TRUE(d.readChunks());
  unsigned char r1[128], r2[16], r3[192];
  ASSERT_TRUE(d.readTextPair(r1, r2));
  // The whole arrays are compared, so the zeros behind the letters have to come back too.
  EXPECT_EQ(std::memcmp(r1, t1, 128), 0);
  EXPECT_EQ(std::memcmp(r2, t2, 16), 0);
  ASSERT_TRUE(d.readChunks());
  ASSERT_TRUE(d.readText(r3));
  EXPECT_EQ(std::memcmp(r3, t3, 192), 0);
  ASSERT_TRUE(d.readChunks());
  uint16_t w = 0;
  ASSERT_TRUE(d.readProperty22(w));
  EXPECT_EQ(w, 0x1234);
  // Moving past the last property fails and sets the end flag, which tells a finished record from
  // a damaged one.
  EXPECT_FALSE(d.readChunks());
  EXPECT_EQ(d.getErrorFlags(), kVCDObjectErrorEnd);
}

// A star-shaped polygon of `points` stored points (the first among them,
// closed) around a random centre; consecutive points differ.
bool randomShape(Lcg& rng, uint32_t points, VCDShape& s) {
  const int32_t radius = rng.range(2, 4000);
  // Keeping the centre at least `radius` away from both limits holds every point within -32767 to
  // 32767, the range the encoder accepts.
  const int32_t cx = rng.range(-32767 + radius, 32767 - radius);
  const int32_t cy = rng.range(-32767 + radius, 32767 - radius);
  std::vector<Pt> pts;
  for (uint32_t i = 0; i < points; ++i) {
    // The random part is below 1, so the angles rise strictly from point to point and the outline
    // goes round the centre once.
    const double a = 2 * M_PI * (i + rng.next() % 1000 / 1000.0) / points;
    // The distance lies between 30% and just under 100% of the radius.
    const double r = radius * (0.3 + 0.7 * (rng.next() % 1000) / 1000.0);
    const Pt p{cx + static_cast<int32_t>(std::lround(r * std::cos(a))),
               cy + static_cast<int32_t>(std::lround(r * std::sin(a)))};
    // With a small radius, rounding can put two neighbours on the same spot. The shape is then
    // given up, and the caller has to discard the half-built `s`.
    if (!pts.empty() && p.x == pts.back().x && p.y == pts.back().y) return false;
    pts.push_back(p);
  }
  // The same rule for the closing step, which leads from the last point back to the first.
  if (pts.back().x == pts[0].x && pts.back().y == pts[0].y) return false;
  (void)s.begin(pts[0].x, pts[0].y);
  for (size_t i = 1; i < pts.size(); ++i)
    if (!s.addPoint(pts[i].x, pts[i].y)) return false;
  return s.close() && s.isConsistent();
}

TEST(ObjectEncoder, RandomShapesRoundTrip) {
  // The fixed seed makes each attempt number stand for the same shape on each run, so the number
  // in a failure trace is enough to find it again.
  Lcg rng{20240611};
  int checked = 0;
  for (int attempt = 0; attempt < 2000 && checked < 400; ++attempt) {
    // At most 99 stored points, since a shape with 100 doesn't read back with all its points.
    const uint32_t points = static_cast<uint32_t>(rng.range(3, 99));
    VCDShape s;
    if (!randomShape(rng, points, s)) continue;
    ++checked;
    SCOPED_TRACE(attempt);
    Buffer b(1024);
    C_VCDObjectEncoder e(b.writer());
    ASSERT_TRUE(e.beginObject(static_cast<uint32_t>(attempt), 0, 0));
    ASSERT_TRUE(rng.next() % 2 == 0 ? e.putShape(s) : e.putValueShape(rng.next(), s));
    Bytes record = b.written(e);
    C_VCDObjectDecoder d;
    ASSERT_TRUE(d.open(record.data(), static_cast<uint32_t>(record.size())));
    VCDShape back;
    uint32_t value = 0;
    // The type read from the record shows which of the two put calls was drawn. The value of type
    // 19 is read but not compared.
    ASSERT_TRUE(d.getPropertyType() == 18 ? d.readShape(back) : d.readValueShape(back, value));
    expectSameFigures(back, s);
    expectSamePoints(back, s, s.pointCount);
    // An ASSERT in the helpers leaves only the helper, so the loop looks for failures itself and
    // stops at the first bad shape.
    if (::testing::Test::HasFailure()) break;
  }
  // Attempts that gave no usable shape are skipped without a failure; this makes sure that enough
  // shapes were really checked.
  EXPECT_GE(checked, 300);
}

TEST(ObjectEncoder, RandomPropertyLengthsRoundTrip) {
  Lcg rng{777};
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    // A few properties of random length, some written in place.
    Buffer b(8192);
    C_VCDObjectEncoder e(b.writer());
    ASSERT_TRUE(e.beginObject(1, 0, 0));
    std::vector<Bytes> sent;
    // Six properties of 1000 bytes are the most: 16 chunks each, so 1032 bytes with headers, 6192
    // in all plus 5 for the object header. That fits the 8192 bytes.
    const int count = rng.range(1, 6);
    for (int i = 0; i < count; ++i) {
      // The length starts at 1 because an empty property writes nothing and would be missing when
      // the record is read back.
      Bytes data(static_cast<size_t>(rng.range(1, 1000)));
      for (uint8_t& byte : data) byte = static_cast<uint8_t>(rng.next());
      if (rng.next() % 2 == 0) {
        // Each property gets its own type, 40 + i, so the reading loop can check the order as well
        // as the bytes.
        ASSERT_TRUE(e.putProperty(static_cast<uint8_t>(40 + i), data.data(), static_cast<uint32_t>(data.size())));
      } else {
        C_BitWriter payload = e.getPayloadWriter();
        ASSERT_TRUE(payload.writeBytes(data.data(), static_cast<uint32_t>(data.size())));
        ASSERT_TRUE(e.putPropertyWriter(static_cast<uint8_t>(40 + i), payload));
      }
      sent.push_back(data);
    }
    Bytes record = b.written(e);
    C_VCDObjectDecoder d;
    // `more` tells whether a property is loaded: open() answers for the first, readChunks() for
    // each later one. It must hold for all `count` properties and turn false right after the last.
    bool more = d.open(record.data(), static_cast<uint32_t>(record.size()));
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(more) << i;
      EXPECT_EQ(d.getPropertyType(), 40 + i);
      const C_BitReader r = d.getPropertyReader();
      EXPECT_EQ(Bytes(r.data(), r.data() + r.size()), sent[static_cast<size_t>(i)]);
      more = d.readChunks();
    }
    EXPECT_FALSE(more);
  }
}

TEST(ObjectEncoder, HeapEncoderUsesTheTrackedAllocator) {
  // The count is compared with its earlier value, not with 0, because other blocks may be alive.
  // It is taken before the Buffer exists, so the exact rise by 1 also shows that the Buffer's
  // vector isn't counted.
  const int64_t before = tracked::liveBlocks();
  Buffer b(16);
  C_VCDObjectEncoderIfc* e = new C_VCDObjectEncoder(b.writer());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(tracked::liveBlocks(), before + 1);
  // Deleted through the interface pointer, so the block must find its way back to the tracked
  // allocator without the concrete type being named.
  delete e;
  EXPECT_EQ(tracked::liveBlocks(), before);
}

}  // namespace
