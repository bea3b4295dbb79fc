// Fuzz target for the object decoders. The first byte picks the decoder (bits
// 0-1: 0 plain, 1 extension, 2 face, 3 plain over a cursor one byte into the
// record); the rest is the record, copied to a buffer of exactly its size
// because the decoders rewrite it in place. Every property is read with every
// getter. A failed walk must leave no property behind, and a polygon that
// reads as a consistent shape must survive the encoder and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "vcdcodec/vcd_object_decoder.h"
#include "vcdcodec/vcd_object_encoder.h"

namespace {

constexpr size_t kMaxInput = 1 << 14;
constexpr uint32_t kShapeBuffer = 1024;

bool sameFigures(const VCDShape& a, const VCDShape& b) {
  return a.minX == b.minX && a.minY == b.minY && a.maxX == b.maxX && a.maxY == b.maxY && a.centreX == b.centreX &&
         a.centreY == b.centreY && a.anchorX == b.anchorX && a.anchorY == b.anchorY && a.firstX == b.firstX &&
         a.firstY == b.firstY && a.area == b.area;
}

bool isBoxCorners(const VCDShape& s) {
  return s.pointCount == 4 && s.points[0].x == s.minX && s.points[0].y == s.minY && s.points[1].x == s.maxX &&
         s.points[1].y == s.minY && s.points[2].x == s.maxX && s.points[2].y == s.maxY && s.points[3].x == s.minX &&
         s.points[3].y == s.maxY;
}

// A polygon read from outside bytes, written again and read back: the figures
// stay; the points stay, or (deltas too wide for the format) become the box.
void checkPolygonRoundTrip(const VCDShape& shape) {
  if (!shape.isConsistent() || shape.anchorX < -kVCDShapeCoordLimit || shape.anchorX > kVCDShapeCoordLimit ||
      shape.anchorY < -kVCDShapeCoordLimit || shape.anchorY > kVCDShapeCoordLimit)
    return;
  std::vector<uint8_t> bytes(kShapeBuffer);
  C_BitWriter w(bytes.data(), kShapeBuffer);
  if (!encodeVCDShapePolygon(w, shape)) std::abort();
  C_BitReader r(bytes.data(), w.bytesUsed());
  auto back = std::make_unique<VCDShape>();
  if (!decodeVCDShapePolygon(r, *back, true) || !sameFigures(*back, shape)) std::abort();
  // The decoder drops a point that repeats the one before it (a box read as
  // its corners may start at the first point).
  VCDShapePoint expected[kVCDShapeMaxPoints];
  uint32_t count = 0;
  VCDShapePoint previous{shape.firstX, shape.firstY};
  for (uint32_t i = 0; i < shape.pointCount; ++i) {
    const VCDShapePoint p = shape.points[i];
    if (p.x != previous.x || p.y != previous.y) expected[count++] = p;
    previous = p;
  }
  const bool samePoints =
      back->pointCount == count && std::memcmp(back->points, expected, sizeof(VCDShapePoint) * count) == 0;
  if (!samePoints && !isBoxCorners(*back)) std::abort();
}

void readEverything(C_VCDObjectDecoder& d, VCDShape& shape) {
  int16_t a16 = 0, b16 = 0;
  uint16_t u16a = 0, u16b = 0;
  uint32_t u32 = 0, value = 0;
  int32_t i32 = 0;
  uint8_t byte = 0, byte2 = 0;
  bool bit1 = false, bit2 = false;
  (void)d.readProperty0Ext(a16, b16, u32);
  (void)d.readProperty0(a16, b16);
  (void)d.readProperty1(u16a, u16b);
  (void)d.readProperty2(u32);
  (void)d.readProperty3(u32);
  if (d.readShape(shape) && d.getPropertyType() == 18) checkPolygonRoundTrip(shape);
  (void)d.readShapeBox(shape);
  if (d.readValueShape(shape, value) && d.getPropertyType() == 19) checkPolygonRoundTrip(shape);
  (void)d.readValueShapeBox(shape, value);
  unsigned char text1[kVCDTextPairFirstBytes], text2[kVCDTextPairSecondBytes], text[kVCDTextBytes];
  (void)d.readTextPair(text1, text2);
  (void)d.readText(text);
  (void)d.readProperty6(byte, byte2);
  (void)d.readProperty26(u32, byte, i32);
  VCDPositionRecord position;
  (void)d.readPosition(position);
  VCDProperty20Record record20;
  (void)d.readProperty20(record20);
  uint8_t sixteen[16];
  (void)d.readProperty21(sixteen);
  (void)d.readProperty22(u16a);
  VCDProperty23Values values;
  (void)d.readProperty23(values);
  (void)d.readProperty24(byte, bit1, bit2);
  (void)d.readProperty24Byte(byte);
  VCDPointList list;
  (void)d.readProperty25(list);
  (void)d.getObjectReader();
  (void)d.getExtensionKind();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  const int kind = data[0] & 3;
  std::vector<uint8_t> record(data + 1, data + size);
  C_VCDObjectDecoder plain;
  C_VCDObjectExtensionDecoder extension;
  C_VCDFaceObjectDecoder face;
  C_VCDObjectDecoder& d = kind == 1 ? static_cast<C_VCDObjectDecoder&>(extension)
                          : kind == 2 ? static_cast<C_VCDObjectDecoder&>(face)
                                      : plain;
  auto shape = std::make_unique<VCDShape>();
  bool more = false;
  if (kind == 3) {
    C_BitWriter cursor(record.data(), static_cast<uint32_t>(record.size()));
    more = cursor.skipBytes(1) && d.openReader(cursor);
  } else {
    more = d.open(record.data(), static_cast<uint32_t>(record.size()));
  }
  more = more && d.isPropertyComplete();
  while (more) {
    readEverything(d, *shape);
    more = d.readChunks();
    if (!more && (d.getPropertyType() != kVCDNoProperty || d.getPropertyReader().size() != 0)) std::abort();
  }
  readEverything(d, *shape);
  return 0;
}
