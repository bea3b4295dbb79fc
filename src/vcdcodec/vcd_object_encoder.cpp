// Object encoder: headers, chunked properties, the fixed-size properties and
// the polygon writer.
#include "vcdcodec/vcd_object_encoder.h"

#include <algorithm>
#include <bit>
#include <climits>

#include "foundation/rule_log.h"
#include "foundation/tracked_alloc.h"
#include "vcdcodec/vcd_object_decoder.h"
#include "vcdcodec/vcdcodec_texts.h"

namespace {

constexpr uint8_t kTypePolygon = 18;
constexpr uint8_t kTypeValuePolygon = 19;
constexpr uint32_t kFixedPayload = 4;
// The width is sent as D - 1 in 4 bits, so 16 is the largest that can be expressed.
constexpr uint32_t kMaxDeltaBits = 16;

// Negation is done in unsigned arithmetic, so even the smallest int64_t, whose positive
// counterpart does not exist, gives its correct magnitude.
uint64_t magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

// Width code of the position and extent fields: 0 for v < 16, 1 below 256, 2
// below 4096, else 3 (fields of 4, 8, 12 and 16 bits).
uint32_t widthCode(uint64_t v) {
  if (v < 0x10) return 0;
  if (v < 0x100) return 1;
  if (v < 0x1000) return 2;
  return 3;
}

void logText(const char* text) {
  if (vcaLogIsOn(0)) vcaLogWrite(text);
}

}  // namespace

// Because the operator is noexcept, a null result makes the new expression yield null without
// running the constructor; callers test the pointer instead of catching an exception.
void* C_VCDObjectEncoder::operator new(size_t size) noexcept {
  using namespace vcdcodec_alloc;
  return trackedAlloc(kObjectEncoderAlloc.file, kObjectEncoderAlloc.line, size, kAlignment, kTag, kFlags);
}

void C_VCDObjectEncoder::operator delete(void* pointer) noexcept {
  trackedFree(vcdcodec_alloc::kObjectEncoderFree.file, vcdcodec_alloc::kObjectEncoderFree.line, pointer);
}

// The room for the whole header is tested first, 4 + 1 bytes or 4 + 1 + 4 with the extra value, so
// a refused header leaves nothing half written. extraValue is ignored unless flags has 0x20.
bool C_VCDObjectEncoder::beginObject(uint32_t id, uint8_t flags, uint32_t extraValue) {
  const bool extra = (flags & kVCDObjectHasExtra) != 0;
  if (m_writer.bytesLeft() < (extra ? 9u : 5u)) return false;
  return m_writer.writeU32(id) && m_writer.writeU8(flags) && (!extra || m_writer.writeU32(extraValue));
}

// Needs 4 + 1 + 8 + 6 = 19 bytes, or 23 with the face value. faceValue comes second in the
// parameters but is written last, and only when flags has 0x40.
bool C_VCDObjectEncoder::beginFaceObject(uint32_t id, uint32_t faceValue, uint8_t flags, uint16_t c, uint16_t d,
                                         uint16_t e, const int16_t (&words)[4]) {
  const bool face = (flags & kVCDFaceHasValue) != 0;
  if (m_writer.bytesLeft() < (face ? 23u : 19u)) return false;
  bool ok = m_writer.writeU32(id) && m_writer.writeU8(flags);
  for (int16_t w : words) ok = ok && m_writer.writeI16(w);
  ok = ok && m_writer.writeU16(c) && m_writer.writeU16(d) && m_writer.writeU16(e);
  return ok && (!face || m_writer.writeU32(faceValue));
}

// Writes the header alone but demands room for its data too, so the caller can place or skip
// `length` bytes right after it. Type 18 with 63 bytes and more to follow gives 0x127F; a closing
// continuation of 10 bytes gives 0x128A.
bool C_VCDObjectEncoder::putChunkHeader(uint8_t type, uint32_t length, bool continuation, bool more) {
  if (length > kVCDChunkMaxData || m_writer.bytesLeft() < length + kVCDChunkHeaderBytes) return false;
  const auto header = static_cast<uint16_t>(type << 8 | (continuation ? kVCDChunkContinuation : 0) |
                                            (more ? kVCDChunkMore : 0) | length);
  return m_writer.writeU16(header);
}

// An empty property succeeds and leaves no trace in the record, not even a header. The length is
// capped at INT_MAX because the chunk helpers take it as int.
bool C_VCDObjectEncoder::putProperty(uint8_t type, const unsigned char* data, uint32_t length) {
  if (length == 0) return true;
  if (data == nullptr || length > static_cast<uint32_t>(INT_MAX)) return false;
  // The spread size counts the gaps between pieces but not the first header, which is added in the
  // test. 100 bytes split into 63 and 37: 102 spread, 104 in the record.
  const int spread = chunkedSize(static_cast<int>(length), kVCDChunkMaxData, kVCDChunkHeaderBytes);
  if (spread < 0 || static_cast<uint64_t>(spread) + kVCDChunkHeaderBytes > m_writer.bytesLeft()) return false;
  // Pieces of 63 bytes with room for a header between them, behind room for
  // the first header; data already there (a payload written in place) only
  // moves as far as the gaps require.
  if (spreadChunks(data, static_cast<int>(length), m_writer.current() + kVCDChunkHeaderBytes, kVCDChunkMaxData,
                   kVCDChunkHeaderBytes) != 0)
    return false;
  // The data already sits in its final place, so this pass only fills the gaps with headers and
  // steps over each piece. Writing headers before spreading would overwrite a payload built in
  // place.
  uint32_t remaining = length;
  bool first = true;
  while (remaining > 0) {
    const uint32_t piece = std::min(remaining, kVCDChunkMaxData);
    if (!putChunkHeader(type, piece, !first, remaining > piece) || !m_writer.skipBytes(piece)) return false;
    remaining -= piece;
    first = false;
  }
  return true;
}

bool C_VCDObjectEncoder::putPropertyWriter(uint8_t type, const C_BitWriter& payload) {
  return putProperty(type, payload.data(), payload.bytesUsed());
}

// Four bytes fit in one chunk, so the value is written directly, without the spreading step.
bool C_VCDObjectEncoder::putFixed(uint8_t type, uint32_t value) {
  return putChunkHeader(type, kFixedPayload, false, false) && m_writer.writeU32(value);
}

bool C_VCDObjectEncoder::putProperty0(int16_t a, int16_t b) {
  // b goes through uint16_t so that a negative value does not spread its sign bits over a: a = -1,
  // b = 2 gives 0xFFFF0002.
  return putFixed(0, static_cast<uint32_t>(static_cast<uint16_t>(a)) << 16 | static_cast<uint16_t>(b));
}

bool C_VCDObjectEncoder::putProperty1(uint16_t a, uint16_t b) {
  return putFixed(1, static_cast<uint32_t>(a) << 16 | b);
}

bool C_VCDObjectEncoder::putProperty2(uint32_t value) { return putFixed(2, value); }

bool C_VCDObjectEncoder::putProperty3(uint32_t value) { return putFixed(3, value); }

// The payload is built through a copy of the cursor, and m_writer moves only in putPropertyWriter,
// so a polygon that cannot be encoded does not advance the record.
bool C_VCDObjectEncoder::putPolygon(uint8_t type, const uint32_t* value, const VCDShape& shape) {
  C_BitWriter payload = getPayloadWriter();
  if (value != nullptr && !payload.writeU32(*value)) return false;
  return encodeVCDShapePolygon(payload, shape) && putPropertyWriter(type, payload);
}

bool C_VCDObjectEncoder::putShape(const VCDShape& shape) { return putPolygon(kTypePolygon, nullptr, shape); }

bool C_VCDObjectEncoder::putValueShape(uint32_t value, const VCDShape& shape) {
  return putPolygon(kTypeValuePolygon, &value, shape);
}

bool C_VCDObjectEncoder::putColorHistogram() {
  logText(vcdcodec_texts::kColorHistogramObsolete);
  return false;
}

// The copy shares the record's bytes and starts where the first chunk's data will lie; rebasing
// makes its size count from there. m_writer stays put, so anything written through it before the
// payload is handed to putPropertyWriter would overwrite the payload.
C_BitWriter C_VCDObjectEncoder::getPayloadWriter() const {
  C_BitWriter payload = m_writer;
  if (!payload.skipBytes(kVCDChunkHeaderBytes)) return C_BitWriter();
  payload.rebase();
  return payload;
}

// Polygon, MSB first (the decoder's diagram in vcd_object_decoder.cpp):
//   p:2 e:2 minX:P minY:P w-1:E h-1:E cx:E cy:E anchorX:P anchorY:P fx:E fy:E
//   area-1:2E n:16 D-1:4 n x (dx:D dy:D) fill with 1 bits
bool encodeVCDShapePolygon(C_BitWriter& writer, const VCDShape& shape) {
  if (!shape.isConsistent() || magnitude(shape.anchorX) > kVCDShapeCoordLimit ||
      magnitude(shape.anchorY) > kVCDShapeCoordLimit) {
    logText(vcdcodec_texts::kPolygonNotValid);
    return false;
  }
  // Signed positions of P bits hold magnitudes below 2^(P - 1): the width
  // covers every position written, so boxes at negative coordinates fit too.
  const uint64_t positions = magnitude(shape.minX) | magnitude(shape.minY) | magnitude(shape.maxX) |
                             magnitude(shape.maxY) | magnitude(shape.anchorX) | magnitude(shape.anchorY);
  // Doubling reserves the sign bit. A largest magnitude of 100 gives 200, code 1 and 8 bits
  // (-128..127); 130 gives 260, code 2 and 12 bits. OR serves as well as a maximum because the
  // code's limits are powers of two.
  const uint32_t p = widthCode(2 * positions);
  const uint32_t posBits = 4 * p + 4;
  // The box is consistent: 0 < extents <= 65534.
  const auto width = static_cast<uint32_t>(static_cast<int64_t>(shape.maxX) - shape.minX);
  const auto height = static_cast<uint32_t>(static_cast<int64_t>(shape.maxY) - shape.minY);
  // Sized by the extents themselves, not by the extent - 1 that is stored, so an offset equal to a
  // full extent fits as well: width 256 gets 12 bits.
  const uint32_t e = widthCode(width | height);
  const uint32_t extBits = 4 * e + 4;

  // Deltas from the first point through every stored point, in 64 bits.
  uint32_t count = std::min(shape.pointCount, kVCDShapeMaxPoints);
  if (count == kVCDShapeMaxPoints && shape.points[count - 1].x == shape.firstX &&
      shape.points[count - 1].y == shape.firstY)
    count = kVCDShapeMaxPoints - 1;  // the closing edge is implied
  int64_t dx[kVCDShapeMaxPoints];
  int64_t dy[kVCDShapeMaxPoints];
  uint64_t spread = 0;
  int64_t px = shape.firstX, py = shape.firstY;
  // From first point (10,10), the points (15,10) and (15,7) give deltas (5,0) and (0,-3). spread
  // becomes 5 | 3 = 7, which needs 3 bits plus the sign, so 4.
  for (uint32_t i = 0; i < count; ++i) {
    dx[i] = shape.points[i].x - px;
    dy[i] = shape.points[i].y - py;
    px = shape.points[i].x;
    py = shape.points[i].y;
    spread |= magnitude(dx[i]) | magnitude(dy[i]);
  }
  // A width of L + 1 bits holds every delta of magnitude below 2^L.
  const auto needed = static_cast<uint32_t>(1 + std::bit_width(spread));
  // The shape's own width is kept when it is large enough and can be sent; with 4 bits needed, 8
  // stays 8 while 3 becomes 4.
  uint32_t deltaBits = shape.pointDeltaWidth >= needed && shape.pointDeltaWidth <= kMaxDeltaBits
                           ? shape.pointDeltaWidth
                           : needed;
  // A delta of 32768 would need 17 bits. The polygon is then sent without deltas, which the
  // decoder reads as the four corners of its box; width 1 merely keeps the D - 1 field valid.
  if (deltaBits > kMaxDeltaBits) {
    deltaBits = 1;
    count = 0;
  }

  // The 32 covers the fixed fields (2 + 2 + 16 + 4 = 24 bits) and up to a byte of fill. The area
  // counts as two of the eight extent fields. With 8-bit positions, 4-bit extents and three 4-bit
  // deltas the total is 24 + 32 + 32 + 32 = 120.
  const uint64_t bitsNeeded =
      static_cast<uint64_t>(2) * deltaBits * count + 4 * posBits + 8 * extBits + 32;
  if (writer.bitsLeft() < bitsNeeded) {
    if (vcaLogIsOn(0))
      vcaLogPrintf(vcdcodec_texts::kPolygonTooBig,
                   static_cast<unsigned>(std::min<uint64_t>(writer.bitsLeft(), UINT_MAX)),
                   static_cast<unsigned>(bitsNeeded));
    return false;
  }
  // The room test covers every field below.
  bool ok = writer.writeBits(p, 2) && writer.writeBits(e, 2);
  writer.writeSigned(shape.minX, posBits);
  writer.writeSigned(shape.minY, posBits);
  ok = ok && writer.writeBits(width - 1, extBits) && writer.writeBits(height - 1, extBits);
  ok = ok && writer.writeBits(static_cast<uint32_t>(shape.centreX - shape.minX), extBits) &&
       writer.writeBits(static_cast<uint32_t>(shape.centreY - shape.minY), extBits);
  writer.writeSigned(shape.anchorX, posBits);
  writer.writeSigned(shape.anchorY, posBits);
  ok = ok && writer.writeBits(static_cast<uint32_t>(shape.firstX - shape.minX), extBits) &&
       writer.writeBits(static_cast<uint32_t>(shape.firstY - shape.minY), extBits);
  ok = ok && writer.writeBits(static_cast<uint32_t>(shape.area - 1), 2 * extBits);
  ok = ok && writer.writeBits(count, 16) && writer.writeBits(deltaBits - 1, 4);
  for (uint32_t i = 0; i < count; ++i) {
    // Narrowing to int loses nothing, since deltas reach this loop only when they fit in 16 bits.
    writer.writeSigned(static_cast<int>(dx[i]), deltaBits);
    writer.writeSigned(static_cast<int>(dy[i]), deltaBits);
  }
  writer.padToByte(true);
  return ok;
}
