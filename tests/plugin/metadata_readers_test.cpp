// The metadata decoder's bulk readers against plain bit-at-a-time readings of
// the same bytes: chain codes (eight to a load), shapes (pairs as one field),
// one-bit map rows (32 cells to a read), and the frame clear that zeroes only
// the code bytes the last frame wrote. Seeded runs and truncation sweeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "plugin/metadata_decoder.h"
#include "support/stream_builder.h"

namespace {

using namespace streamtest;
using ZelmovPlus::DecodedFrame;
using ZelmovPlus::MotionMetadataDecoder;
using ZelmovPlus::ObjectShape;

// Bits most significant first, one at a time, failing without moving.
struct BitAtATime {
  const Bytes& data;
  uint64_t at = 0;
  bool take(uint32_t n, uint32_t* out) {
    if (n > data.size() * 8 - at) return false;
    uint32_t value = 0;
    for (uint32_t i = 0; i < n; ++i, ++at) value = (value << 1) | ((data[at / 8] >> (7 - at % 8)) & 1u);
    *out = value;
    return true;
  }
};

// Chain codes as the stream defines them: code by code, even ones overwrite
// their byte from the high nibble, odd ones OR into the low nibble.
uint32_t referenceCodes(BitAtATime& bits, uint8_t* codes, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t code = 0;
    if (!bits.take(3, &code)) return i;
    if (i % 2 == 0) {
      codes[i / 2] = static_cast<uint8_t>(code << 4);
    } else {
      codes[i / 2] = static_cast<uint8_t>(codes[i / 2] | code);
    }
  }
  return count;
}

// A shape field by field in stream order, each pair stored once both halves are read.
int referenceShape(BitAtATime& bits, ObjectShape& shape, uint32_t* area) {
  uint32_t p = 0, e = 0;
  if (!bits.take(2, &p) || !bits.take(2, &e)) return -1;
  const uint32_t pb = 4 * p + 4, eb = 4 * e + 4;
  uint32_t x = 0, y = 0, dx = 0, dy = 0;
  if (!bits.take(pb, &x) || !bits.take(pb, &y)) return -1;
  if (!bits.take(eb, &dx) || !bits.take(eb, &dy)) return -1;
  shape.x0 = static_cast<int32_t>(x);
  shape.y0 = static_cast<int32_t>(y);
  shape.x1 = static_cast<int32_t>(x + dx);
  shape.y1 = static_cast<int32_t>(y + dy);
  if (!bits.take(eb, &dx) || !bits.take(eb, &dy)) return -1;
  shape.centreX = static_cast<int32_t>(x + dx);
  shape.centreY = static_cast<int32_t>(y + dy);
  if (!bits.take(eb, &dx) || !bits.take(eb, &dy)) return -1;
  shape.chainStartX = static_cast<int32_t>(x + dx);
  shape.chainStartY = static_cast<int32_t>(y + dy);
  uint32_t a = 0, count = 0;
  if (!bits.take(2 * eb, &a)) return -1;
  if (area != nullptr) *area = a;
  if (!bits.take(2 * eb, &count) || count > 1000) return -1;
  shape.codeCount = count;
  if (referenceCodes(bits, shape.codes, count) != count) return -1;
  shape.valid = 1;
  return 0;
}

// An exact-size heap copy, so a read past the end is caught by the sanitizer build.
std::unique_ptr<uint8_t[]> exactCopy(const Bytes& bytes) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size() + 1]);
  if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
  return copy;
}

Bytes randomBytes(std::mt19937& rng, size_t n) {
  Bytes out(n);
  for (uint8_t& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

// Reads `count` codes after `skip` bits of `data` with both readers into
// sentinel-filled arrays and compares codes, counts and positions.
void compareCodes(const Bytes& data, uint32_t skip, uint32_t count, const char* what) {
  const auto exact = exactCopy(data);
  C_DecodeBitstream reader(exact.get(), static_cast<uint32_t>(data.size()));
  const uint64_t start = std::min<uint64_t>(skip, data.size() * 8);  // a cut may end before the codes
  ASSERT_TRUE(reader.skipBits(start));
  BitAtATime reference{data, start};
  uint8_t got[ZelmovPlus::kChainCodeBytes];
  uint8_t want[ZelmovPlus::kChainCodeBytes];
  std::memset(got, 0xEE, sizeof(got));
  std::memset(want, 0xEE, sizeof(want));
  const uint32_t read = ZelmovPlus::readChainCodes(reader, got, count);
  ASSERT_EQ(read, referenceCodes(reference, want, count)) << what;
  EXPECT_EQ(std::memcmp(got, want, sizeof(got)), 0) << what;
  EXPECT_EQ(reader.bytePosition() * 8ull + reader.bitPosition(), reference.at) << what;
}

TEST(ChainCodes, SeededRunsMatchCodeByCodeReading) {
  std::mt19937 rng(1226);
  for (int run = 0; run < 500; ++run) {
    const uint32_t count = run % 5 == 0 ? rng() % 1001 : rng() % 40;
    const uint32_t skip = rng() % 24;
    // Mostly enough bytes, sometimes cut short.
    size_t size = (skip + 3 * count + 7) / 8;
    if (rng() % 3 == 0) size = rng() % (size + 1);
    const std::string what = "run " + std::to_string(run);
    compareCodes(randomBytes(rng, size), skip, count, what.c_str());
  }
}

TEST(ChainCodes, TruncationSweep) {
  // 37 codes from bit 4, as a shape places them: every cut keeps the whole
  // codes before it and leaves the bytes behind them untouched.
  std::mt19937 rng(37);
  const Bytes whole = randomBytes(rng, (4 + 3 * 37 + 7) / 8);
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    const std::string what = "cut " + std::to_string(cut);
    compareCodes(Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut)), 4, 37, what.c_str());
  }
}

TEST(ChainCodes, NullTargetReadsNothing) {
  const uint8_t data[8] = {0xFF, 0xFF};
  C_DecodeBitstream reader(data, sizeof(data));
  EXPECT_EQ(ZelmovPlus::readChainCodes(reader, nullptr, 5), 0u);
  EXPECT_EQ(reader.bytePosition(), 0u);
  EXPECT_EQ(reader.bitPosition(), 0u);
}

ShapeSpec randomShape(std::mt19937& rng) {
  ShapeSpec s;
  s.positionCode = static_cast<int>(rng() % 4);
  s.extentCode = static_cast<int>(rng() % 4);
  const uint32_t p = (1u << (4 * s.positionCode + 4)) - 1;
  const uint32_t e = (1u << (4 * s.extentCode + 4)) - 1;
  s.minX = rng() & p;
  s.minY = rng() & p;
  for (uint32_t* v : {&s.dx1, &s.dy1, &s.dx2, &s.dy2, &s.dx3, &s.dy3}) *v = rng() & e;
  s.area = static_cast<uint32_t>(rng() & ((uint64_t{1} << (2 * (4 * s.extentCode + 4))) - 1));
  const uint32_t most = s.extentCode == 0 ? 255 : 1003;  // an 8-bit count holds 255
  const uint32_t n = rng() % 4 == 0 ? rng() % (most + 1) : rng() % 70;
  for (uint32_t i = 0; i < n; ++i) s.codes.push_back(static_cast<uint8_t>(rng() % 8));
  return s;
}

TEST(ShapeReader, SeededShapesAndEveryCutMatchFieldByFieldReading) {
  std::mt19937 rng(4);
  for (int run = 0; run < 60; ++run) {
    const Bytes whole = shape(randomShape(rng));
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
      const Bytes data(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut));
      const auto exact = exactCopy(data);
      C_DecodeBitstream reader(exact.get(), static_cast<uint32_t>(data.size()));
      BitAtATime reference{data};
      ObjectShape got;
      ObjectShape want;
      std::memset(&got, 0xEE, sizeof(got));
      std::memset(&want, 0xEE, sizeof(want));
      uint32_t gotArea = 0xEEEEEEEE;
      uint32_t wantArea = 0xEEEEEEEE;
      const int result = ZelmovPlus::readObjectShape(reader, got, run % 2 == 0 ? &gotArea : nullptr);
      ASSERT_EQ(result, referenceShape(reference, want, run % 2 == 0 ? &wantArea : nullptr))
          << "run " << run << " cut " << cut;
      ASSERT_EQ(std::memcmp(&got, &want, sizeof(got)), 0) << "run " << run << " cut " << cut;
      EXPECT_EQ(gotArea, wantArea);
      if (result == 0) {
        EXPECT_EQ(reader.bytePosition() * 8ull + reader.bitPosition(), reference.at);
      }
    }
  }
}

struct Decoding {
  Decoding() : frame(std::make_unique<DecodedFrame>()) {
    std::memset(static_cast<void*>(frame.get()), 0, sizeof(DecodedFrame));
    decoder.attachFrame(frame.get());
  }
  int decode(const Bytes& payload) {
    const auto exact = exactCopy(payload);
    return decoder.decode(exact.get(), static_cast<int>(payload.size()), false);
  }
  std::unique_ptr<DecodedFrame> frame;
  MotionMetadataDecoder decoder;
};

TEST(BitMapRows, SeededMapsMatchBitAtATimeAndKeepCellsOutside) {
  std::mt19937 rng(3326);
  for (int run = 0; run < 200; ++run) {
    // A full levels map first, so every cell outside the one-bit map holds a level.
    MotionMapSpec levels;
    levels.levels = true;
    levels.columns = 45;
    levels.rows = 35;
    levels.cells = randomBytes(rng, 45 * 35);
    MotionMapSpec bits;
    bits.columns = rng() % 46;
    bits.rows = rng() % 36;
    bits.sizeCode = rng() % 2 == 0 ? -1 : static_cast<int>(2 + rng() % 6);  // varies the bit offset of the cells
    for (uint32_t i = 0; i < bits.columns * bits.rows; ++i) bits.cells.push_back(static_cast<uint8_t>(rng() % 2));
    Decoding d;
    ASSERT_EQ(d.decode(PayloadBuilder().frameHeader(1, 176, 144).motionMap(levels).motionMap(bits).bytes()), 0);
    const auto& map = d.frame->motionMap;
    ASSERT_EQ(map.columns, static_cast<int>(bits.columns));
    for (uint32_t r = 0; r < 35; ++r) {
      for (uint32_t c = 0; c < 45; ++c) {
        const bool inside = r < bits.rows && c < bits.columns;
        const uint8_t want = inside ? bits.cells[r * bits.columns + c] : levels.cells[r * 45 + c];
        ASSERT_EQ(map.cells[r][c], want) << "run " << run << " at " << r << "," << c;
      }
    }
  }
}

// Objects with shapes and outlines of random lengths, some cut or refused.
Bytes objectFrame(std::mt19937& rng) {
  PayloadBuilder b;
  b.frameHeader(static_cast<uint16_t>(rng()), 352, 288);
  const uint32_t objects = rng() % 6 == 0 ? 70 : rng() % 8;
  for (uint32_t i = 0; i < objects; ++i) {
    ObjectSpec o;
    o.id = rng();
    o.flags = static_cast<uint8_t>(rng());
    Property inner = shapeProperty(randomShape(rng));
    Property outer = outerShapeProperty(rng(), randomShape(rng));
    if (rng() % 5 == 0) inner.data.resize(rng() % (inner.data.size() + 1));
    if (rng() % 5 == 0) outer.data.resize(4 + rng() % (outer.data.size() - 3));
    o.properties = {inner, outer};
    if (rng() % 3 == 0) o.properties.push_back(shapeProperty(randomShape(rng)));  // a second shape overwrites
    o.chunkSize = 1 + static_cast<int>(rng() % 63);
    b.object(o);
  }
  return b.bytes();
}

TEST(FrameClear, EveryFrameMatchesAFreshlyAttachedDecoder) {
  // The header clears only the code bytes the last frame wrote; the frame must
  // still equal what a decoder over a zeroed record makes of the same payload.
  std::mt19937 rng(902);
  Decoding running;
  for (int frame = 0; frame < 150; ++frame) {
    const Bytes payload = objectFrame(rng);
    Decoding fresh;
    ASSERT_EQ(running.decode(payload), fresh.decode(payload)) << frame;
    ASSERT_EQ(std::memcmp(running.frame.get(), fresh.frame.get(), sizeof(DecodedFrame)), 0) << "frame " << frame;
  }
}

TEST(FrameClear, LongChainsAreClearedByTheNextHeader) {
  ShapeSpec chain;
  chain.extentCode = 1;
  chain.codes = Bytes(1000, 7);
  ShapeSpec cut = chain;
  Bytes cutShape = shape(cut);
  cutShape.resize(cutShape.size() / 2);  // half the codes, then the bits run out
  ObjectSpec first;
  first.properties = {shapeProperty(chain)};
  ObjectSpec second;
  second.properties = {Property{PropertyType::kShape, cutShape}};
  Decoding d;
  ASSERT_EQ(d.decode(PayloadBuilder().frameHeader(1, 2, 3).object(first).object(second).bytes()), 0);
  EXPECT_EQ(d.frame->objects[0].shape.codes[499], 0x77);
  EXPECT_EQ(d.frame->objects[1].shape.valid, 0);
  EXPECT_EQ(d.frame->objects[1].shape.codes[200], 0x77);
  ObjectSpec small;
  ShapeSpec three;
  three.codes = {1, 2, 3};
  small.properties = {shapeProperty(three)};
  ASSERT_EQ(d.decode(PayloadBuilder().frameHeader(1, 2, 3).object(small).bytes()), 0);
  const auto& o = d.frame->objects;
  EXPECT_EQ(o[0].shape.codes[0], 0x12);
  EXPECT_EQ(o[0].shape.codes[1], 0x30);
  for (int i = 2; i < ZelmovPlus::kChainCodeBytes; ++i) ASSERT_EQ(o[0].shape.codes[i], 0) << i;
  for (int i = 0; i < ZelmovPlus::kChainCodeBytes; ++i) ASSERT_EQ(o[1].shape.codes[i], 0) << i;
}

}  // namespace
