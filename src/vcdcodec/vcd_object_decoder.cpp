// Object decoders: the record headers, the chunk walk that joins a property's
// chunks in place, the typed getters, and the polygon and outline readers.
#include "vcdcodec/vcd_object_decoder.h"

#include <algorithm>
#include <cstring>

#include "foundation/tracked_alloc.h"
#include "vcaconfig/huffman_code.h"
#include "vcdcodec/vcdcodec_texts.h"

namespace {

// Property types the getters serve.
enum PropertyType : uint8_t {
  kType0 = 0,
  kType1 = 1,
  kType2 = 2,
  kType3 = 3,
  kTypeOutline = 4,
  kTypeValueOutline = 5,
  kType6 = 6,
  kTypeTextPair = 7,
  kTypeText = 8,
  kTypePosition = 9,
  kTypePolygon = 18,
  kTypeValuePolygon = 19,
  kType20 = 20,
  kType21 = 21,
  kType22 = 22,
  kType23 = 23,
  kType24 = 24,
  kType25 = 25,
  kType26 = 26,
};

// Type 0's optional third field is sent in units of 600.
constexpr uint32_t kProperty0Scale = 600;

// Position record scales: 2^-23 for the fine form, 2^-6 otherwise; the three
// trailing bytes in 1/50 and 2 pi / 256.
constexpr float kFineScale = 1.0f / 8388608.0f;
constexpr float kCoarseScale = 1.0f / 64.0f;
constexpr float kByteScale = 50.0f;
constexpr float kAngleScale = 0.024543693f;
constexpr uint32_t kPositionXBits = 31;
constexpr uint32_t kPositionZBits = 22;
constexpr uint32_t kPositionTrailerBytes = 3;

// Width codes: 2 bits c give a field of 4c + 4 bits.
uint32_t widthOf(uint32_t code) { return 4 * code + 4; }

// An unsigned field (up to 32 bits) as a non-negative i32, saturating.
int32_t saturate(uint64_t value) {
  return value > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(value);
}

}  // namespace

// Polygon (types 18, 19), MSB first, no alignment until the end:
//   p:2 e:2                      P = 4p + 4, E = 4e + 4
//   minX:P minY:P                signed
//   maxX-minX-1:E maxY-minY-1:E
//   centreX-minX:E centreY-minY:E
//   anchorX:P anchorY:P          signed, absolute
//   firstX-minX:E firstY-minY:E
//   area-1:2E
//   n:16                         point deltas
//   D-1:4                        delta width D = 1..16
//   n x (dx:D dy:D)              signed
//   fill to the byte
bool decodeVCDShapePolygon(C_BitReader& r, VCDShape& shape, bool whole) {
  uint32_t p = 0, e = 0;
  if (!r.readBits(p, 2) || !r.readBits(e, 2)) return false;
  const uint32_t posBits = widthOf(p);
  const uint32_t extBits = widthOf(e);
  int minX = 0, minY = 0;
  if (!r.readSigned(minX, posBits) || !r.readSigned(minY, posBits)) return false;
  shape.minX = minX;
  shape.minY = minY;
  uint32_t w = 0, h = 0;
  if (!r.readBits(w, extBits) || !r.readBits(h, extBits)) return false;
  // P and E are at most 16 bits: none of these sums leaves 32 bits.
  shape.maxX = minX + static_cast<int32_t>(w) + 1;
  shape.maxY = minY + static_cast<int32_t>(h) + 1;
  uint32_t cx = 0, cy = 0;
  if (!r.readBits(cx, extBits) || !r.readBits(cy, extBits)) return false;
  shape.centreX = minX + static_cast<int32_t>(cx);
  shape.centreY = minY + static_cast<int32_t>(cy);
  int ax = 0, ay = 0;
  if (!r.readSigned(ax, posBits) || !r.readSigned(ay, posBits)) return false;
  shape.anchorX = ax;
  shape.anchorY = ay;
  uint32_t fx = 0, fy = 0;
  if (!r.readBits(fx, extBits) || !r.readBits(fy, extBits)) return false;
  shape.firstX = minX + static_cast<int32_t>(fx);
  shape.firstY = minY + static_cast<int32_t>(fy);
  uint32_t area = 0;
  if (!r.readBits(area, 2 * extBits)) return false;
  // A 32-bit field of all ones would wrap; the area saturates instead.
  shape.area = saturate(static_cast<uint64_t>(area) + 1);
  uint32_t n = 0, widthCode = 0;
  if (!r.readBits(n, 16) || !r.readBits(widthCode, 4)) return false;
  const uint32_t deltaBits = widthCode + 1;
  shape.sideCount = 0;
  shape.pointDeltaWidth = deltaBits;
  shape.lastX = shape.firstX;
  shape.lastY = shape.firstY;
  shape.valid = false;
  // Large outlines come as their box: the deltas are not read.
  const uint32_t deltas = n > kVCDPolygonMaxDeltas ? 0 : n;
  if (static_cast<uint64_t>(2) * deltas * deltaBits > r.bitsLeft()) return false;
  shape.pointCount = deltas;
  if (!whole) return true;

  if (deltas == 0) {
    const VCDShapePoint corners[4] = {
        {shape.minX, shape.minY}, {shape.maxX, shape.minY}, {shape.maxX, shape.maxY}, {shape.minX, shape.maxY}};
    std::copy(std::begin(corners), std::end(corners), shape.points);
    shape.pointCount = 4;
  } else {
    // Each delta moves from the previous point; (0, 0) adds no point. At most
    // 99 deltas of 16 bits: the running point stays far inside 32 bits.
    int32_t x = shape.firstX, y = shape.firstY;
    uint32_t count = 0;
    for (uint32_t i = 0; i < deltas; ++i) {
      int dx = 0, dy = 0;
      if (!r.readSigned(dx, deltaBits) || !r.readSigned(dy, deltaBits)) return false;
      if (dx == 0 && dy == 0) continue;
      x += dx;
      y += dy;
      shape.points[count++] = {x, y};
    }
    shape.pointCount = count;
    shape.lastX = x;
    shape.lastY = y;
  }
  (void)r.byteAlign();
  shape.valid = shape.pointCount > 2;
  return true;
}

// Outline (types 4, 5), MSB first:
//   p:2 e:2                      P = 4p + 4, E = 4e + 4
//   minX:P minY:P                unsigned
//   maxX-minX:E maxY-minY:E
//   centreX-minX:E centreY-minY:E
//   firstX-minX:E firstY-minY:E
//   area:2E
//   n:2E                         outline codes, below 2048
//   n x code:3
//   fill to the byte
bool decodeVCDShapeChain(C_BitReader& r, VCDShape& shape, bool whole) {
  uint32_t p = 0, e = 0;
  if (!r.readBits(p, 2) || !r.readBits(e, 2)) return false;
  const uint32_t posBits = widthOf(p);
  const uint32_t extBits = widthOf(e);
  uint32_t minX = 0, minY = 0;
  if (!r.readBits(minX, posBits) || !r.readBits(minY, posBits)) return false;
  shape.minX = static_cast<int32_t>(minX);
  shape.minY = static_cast<int32_t>(minY);
  uint32_t w = 0, h = 0;
  if (!r.readBits(w, extBits) || !r.readBits(h, extBits)) return false;
  shape.maxX = shape.minX + static_cast<int32_t>(w);
  shape.maxY = shape.minY + static_cast<int32_t>(h);
  uint32_t cx = 0, cy = 0;
  if (!r.readBits(cx, extBits) || !r.readBits(cy, extBits)) return false;
  shape.centreX = shape.minX + static_cast<int32_t>(cx);
  shape.centreY = shape.minY + static_cast<int32_t>(cy);
  uint32_t fx = 0, fy = 0;
  if (!r.readBits(fx, extBits) || !r.readBits(fy, extBits)) return false;
  shape.firstX = shape.lastX = shape.minX + static_cast<int32_t>(fx);
  shape.firstY = shape.lastY = shape.minY + static_cast<int32_t>(fy);
  uint32_t area = 0, n = 0;
  if (!r.readBits(area, 2 * extBits) || !r.readBits(n, 2 * extBits)) return false;
  shape.area = saturate(area);
  shape.anchorX = (shape.minX + shape.maxX) / 2;
  shape.anchorY = shape.maxY;
  shape.pointCount = 0;
  shape.valid = false;
  if (n >= kVCDOutlineMaxCodes) {
    shape.sideCount = 0;
    return false;
  }
  shape.sideCount = n;
  // One code per 4-bit entry, the first in the high half of the first byte.
  shape.sideWriter.set(shape.sideBuffer, (n + 1) / 2);
  if (static_cast<uint64_t>(3) * n > r.bitsLeft()) return false;
  if (!whole) return true;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t code = 0;
    if (!r.readBits(code, 3) || !shape.sideWriter.writeBits(code, 4)) return false;
  }
  (void)r.byteAlign();
  return true;
}

// ---------------------------------------------------------------------------
// Heap objects

void* C_VCDObjectDecoder::operator new(size_t size) noexcept {
  using namespace vcdcodec_alloc;
  return trackedAlloc(kObjectDecoderAlloc.file, kObjectDecoderAlloc.line, size, kAlignment, kTag, kFlags);
}

void C_VCDObjectDecoder::operator delete(void* pointer) noexcept {
  trackedFree(vcdcodec_alloc::kObjectDecoderFree.file, vcdcodec_alloc::kObjectDecoderFree.line, pointer);
}

void* C_VCDObjectExtensionDecoder::operator new(size_t size) noexcept {
  using namespace vcdcodec_alloc;
  return trackedAlloc(kExtensionDecoderAlloc.file, kExtensionDecoderAlloc.line, size, kAlignment, kTag, kFlags);
}

void C_VCDObjectExtensionDecoder::operator delete(void* pointer) noexcept {
  trackedFree(vcdcodec_alloc::kExtensionDecoderFree.file, vcdcodec_alloc::kExtensionDecoderFree.line, pointer);
}

void* C_VCDFaceObjectDecoder::operator new(size_t size) noexcept {
  using namespace vcdcodec_alloc;
  return trackedAlloc(kFaceDecoderAlloc.file, kFaceDecoderAlloc.line, size, kAlignment, kTag, kFlags);
}

void C_VCDFaceObjectDecoder::operator delete(void* pointer) noexcept {
  trackedFree(vcdcodec_alloc::kFaceDecoderFree.file, vcdcodec_alloc::kFaceDecoderFree.line, pointer);
}

C_VCDObjectDecoder* createVCDObjectDecoder() { return new C_VCDObjectDecoder(); }

C_VCDObjectExtensionDecoder* createVCDObjectExtensionDecoder() { return new C_VCDObjectExtensionDecoder(); }

// ---------------------------------------------------------------------------
// Records and chunks

bool C_VCDObjectDecoder::open(unsigned char* data, uint32_t size) { return openReader(C_BitWriter(data, size)); }

void C_VCDObjectDecoder::startRecord(const C_BitWriter& record) {
  m_errorFlags = 0;
  dropProperty();
  m_objectId = 0;
  m_flags = 0;
  m_extraValue = 0;
  // No bytes at all: an empty record, whatever size came with it.
  m_record = record.data();
  m_objectReader.set(m_record, m_record != nullptr ? record.size() : 0);
  (void)m_objectReader.skipBytes(record.bytePosition());
}

void C_VCDObjectDecoder::dropProperty() {
  m_propertyType = kVCDNoProperty;
  m_propertyComplete = false;
  m_propertyWriter.clear();
}

bool C_VCDObjectDecoder::openReader(C_BitWriter record) {
  startRecord(record);
  uint32_t id = 0;
  uint8_t flags = 0;
  if (!m_objectReader.readU32(id) || !m_objectReader.readU8(flags)) return false;
  m_objectId = id;
  m_flags = flags;
  if ((flags & kVCDObjectHasExtra) != 0) {
    uint32_t extra = 0;
    if (!m_objectReader.readU32(extra)) return false;
    m_extraValue = extra;
  }
  return readChunks();
}

bool C_VCDObjectExtensionDecoder::openReader(C_BitWriter record) {
  startRecord(record);
  m_kind = 0;
  m_value = 0;
  uint32_t id = 0;
  uint8_t kind = 0, value = 0;
  if (!m_objectReader.readU32(id) || !m_objectReader.readU8(kind) || !m_objectReader.readU8(value)) return false;
  m_objectId = id;
  m_kind = kind;
  m_value = value;
  return readChunks();
}

bool C_VCDFaceObjectDecoder::openReader(C_BitWriter record) {
  startRecord(record);
  C_BitReader& r = m_objectReader;
  // Every field is attempted even after one failed; a field not read is 0.
  bool read = true;
  uint32_t id = 0;
  uint8_t flags = 0;
  read = r.readU32(id) && read;
  read = r.readU8(flags) && read;
  for (int16_t& word : m_signedWords) {
    word = 0;
    read = r.readI16(word) && read;
  }
  for (uint16_t& word : m_words) {
    word = 0;
    read = r.readU16(word) && read;
  }
  m_faceValue = 0;
  if ((flags & kVCDFaceHasValue) != 0) read = r.readU32(m_faceValue) && read;
  m_objectId = id;
  m_flags = flags;
  // A face record may carry no property at all.
  (void)readChunks();
  return read;
}

bool C_VCDObjectDecoder::readChunks() {
  dropProperty();
  bool first = true;
  uint8_t type = kVCDNoProperty;
  for (;;) {
    uint16_t header = 0;
    if (!m_objectReader.readU16(header)) {
      m_errorFlags |= kVCDObjectErrorEnd;
      dropProperty();
      return false;
    }
    const uint32_t length = header & kVCDChunkLengthMask;
    if (length > m_objectReader.bytesLeft()) {
      m_errorFlags |= kVCDObjectErrorEnd;
      dropProperty();
      return false;
    }
    const auto chunkType = static_cast<uint8_t>(header >> 8);
    const bool continuation = (header & kVCDChunkContinuation) != 0;
    if (first) {
      if (continuation) {
        m_errorFlags |= kVCDObjectErrorChunk;
        dropProperty();
        return false;
      }
      type = chunkType;
      // The payload is collected from this chunk's first data byte on, over
      // the rest of the record; the first chunk's data stays where it is.
      const uint32_t at = m_objectReader.bytePosition();
      m_propertyWriter.set(m_record + at, m_objectReader.size() - at);
      (void)m_propertyWriter.skipBytes(length);
      first = false;
    } else {
      if (!continuation || chunkType != type) {
        m_errorFlags |= kVCDObjectErrorChunk;
        dropProperty();
        return false;
      }
      // Directly behind the data gathered so far, over the chunk headers in
      // between; source and target may overlap.
      std::memmove(m_propertyWriter.current(), m_objectReader.current(), length);
      (void)m_propertyWriter.skipBytes(length);
    }
    (void)m_objectReader.skipBytes(length);
    if ((header & kVCDChunkMore) == 0) {
      m_propertyType = type;
      m_propertyComplete = true;
      return true;
    }
  }
}

C_BitReader C_VCDObjectDecoder::getPropertyReader() const {
  return C_BitReader(m_propertyWriter.data(), m_propertyWriter.bytesUsed());
}

bool C_VCDObjectDecoder::payloadOf(uint8_t type, C_BitReader& payload) const {
  if (!m_propertyComplete || m_propertyType != type) return false;
  payload = getPropertyReader();
  return true;
}

// ---------------------------------------------------------------------------
// Getters

bool C_VCDObjectDecoder::readProperty0Ext(int16_t& a, int16_t& b, uint32_t& c) {
  C_BitReader r;
  if (!payloadOf(kType0, r) || !r.readI16(a) || !r.readI16(b)) return false;
  uint16_t scaled = 0;
  c = r.readU16(scaled) ? scaled * kProperty0Scale : 0;
  return true;
}

bool C_VCDObjectDecoder::readProperty0(int16_t& a, int16_t& b) {
  C_BitReader r;
  return payloadOf(kType0, r) && r.readI16(a) && r.readI16(b);
}

bool C_VCDObjectDecoder::readProperty1(uint16_t& a, uint16_t& b) {
  C_BitReader r;
  return payloadOf(kType1, r) && r.readU16(a) && r.readU16(b);
}

bool C_VCDObjectDecoder::readProperty2(uint32_t& value) {
  C_BitReader r;
  return payloadOf(kType2, r) && r.readU32(value);
}

bool C_VCDObjectDecoder::readProperty3(uint32_t& value) {
  C_BitReader r;
  return payloadOf(kType3, r) && r.readU32(value);
}

bool C_VCDObjectDecoder::readShapeOf(uint8_t polygonType, uint8_t outlineType, bool withValue, bool whole,
                                     VCDShape& shape, uint32_t* value) {
  C_BitReader r;
  const bool polygon = payloadOf(polygonType, r);
  if (!polygon && !payloadOf(outlineType, r)) return false;
  if (withValue && !r.readU32(*value)) return false;
  return polygon ? decodeVCDShapePolygon(r, shape, whole) : decodeVCDShapeChain(r, shape, whole);
}

bool C_VCDObjectDecoder::readShape(VCDShape& shape) {
  return readShapeOf(kTypePolygon, kTypeOutline, false, true, shape, nullptr);
}

bool C_VCDObjectDecoder::readShapeBox(VCDShape& shape) {
  return readShapeOf(kTypePolygon, kTypeOutline, false, false, shape, nullptr);
}

bool C_VCDObjectDecoder::readValueShape(VCDShape& shape, uint32_t& value) {
  return readShapeOf(kTypeValuePolygon, kTypeValueOutline, true, true, shape, &value);
}

bool C_VCDObjectDecoder::readValueShapeBox(VCDShape& shape, uint32_t& value) {
  return readShapeOf(kTypeValuePolygon, kTypeValueOutline, true, false, shape, &value);
}

bool C_VCDObjectDecoder::readTextPair(unsigned char (&text1)[kVCDTextPairFirstBytes],
                                      unsigned char (&text2)[kVCDTextPairSecondBytes]) {
  static_assert(kVCDTextPairFirstBytes == kVcdTextPairFirst && kVCDTextPairSecondBytes == kVcdTextPairSecond);
  C_BitReader r;
  return payloadOf(kTypeTextPair, r) && decodeVCDTextPair(r, text1, text2);
}

bool C_VCDObjectDecoder::readText(unsigned char (&text)[kVCDTextBytes]) {
  static_assert(kVCDTextBytes == kVcdTextSingle);
  C_BitReader r;
  return payloadOf(kTypeText, r) && decodeVCDText(r, text);
}

bool C_VCDObjectDecoder::readProperty6(uint8_t& a, uint8_t& b) {
  C_BitReader r;
  return payloadOf(kType6, r) && r.readU8(a) && r.readU8(b);
}

bool C_VCDObjectDecoder::readProperty26(uint32_t& a, uint8_t& b, int32_t& c) {
  C_BitReader r;
  return payloadOf(kType26, r) && r.readU32(a) && r.readU8(b) && r.readI32(c);
}

// Position record (type 9), MSB first:
//   F:1 X:31                     X signed
//   Y:32                         signed, at the byte
//   B:1 [C:1 Z:22 [W:8]]         Z signed; C and Z when B, W when C
//   fill to the byte
//   [P:8 Q:8 R:8]                optional, R signed
bool C_VCDObjectDecoder::readPosition(VCDPositionRecord& position) {
  C_BitReader r;
  if (!payloadOf(kTypePosition, r)) return false;
  VCDPositionRecord out;
  bool fine = false;
  int x = 0;
  int32_t y = 0;
  if (!r.readBool(fine) || !r.readSigned(x, kPositionXBits)) return false;
  (void)r.byteAlign();
  if (!r.readI32(y)) return false;
  const float scale = fine ? kFineScale : kCoarseScale;
  out.x = static_cast<float>(x) * scale;
  out.y = static_cast<float>(y) * scale;
  if (fine) out.flags |= kVCDPositionFine;
  bool height = false;
  if (!r.readBool(height)) return false;
  if (height) {
    out.flags |= kVCDPositionHeight;
    bool hasW = false;
    int z = 0;
    if (!r.readBool(hasW) || !r.readSigned(z, kPositionZBits)) return false;
    out.z = static_cast<float>(z) * kCoarseScale;
    if (hasW) {
      out.flags |= kVCDPositionW;
      uint8_t w = 0;
      if (!r.readBits8(w, 8)) return false;
      out.w = static_cast<float>(w) / kByteScale;
    }
  }
  (void)r.byteAlign();
  if (r.bytesLeft() >= kPositionTrailerBytes) {
    uint8_t p = 0, q = 0;
    signed char angle = 0;
    if (!r.readU8(p) || !r.readU8(q) || !r.readU8(angle)) return false;
    out.p = static_cast<float>(p) / kByteScale;
    out.q = static_cast<float>(q) / kByteScale;
    out.r = static_cast<float>(angle) * kAngleScale;
    out.flags |= kVCDPositionTrailer;
  }
  position = out;
  return true;
}

// Type 20, MSB first:
//   A:1 B:1 fill to the byte
//   [a0:32 a1:32 a2:32]          when A, signed
//   [b0:64 b1:64 c:32]           when B, signed
bool C_VCDObjectDecoder::readProperty20(VCDProperty20Record& record) {
  C_BitReader r;
  if (!payloadOf(kType20, r)) return false;
  VCDProperty20Record out;
  bool hasA = false, hasB = false;
  if (!r.readBool(hasA) || !r.readBool(hasB)) return false;
  (void)r.byteAlign();
  if (hasA) {
    out.flags |= kVCDProperty20A;
    for (int32_t& a : out.a)
      if (!r.readI32(a)) return false;
  }
  if (hasB) {
    out.flags |= kVCDProperty20B;
    for (int64_t& b : out.b)
      if (!r.readI64(b)) return false;
    if (!r.readI32(out.c)) return false;
  }
  record = out;
  return true;
}

bool C_VCDObjectDecoder::readProperty21(uint8_t (&out)[16]) {
  C_BitReader r;
  return payloadOf(kType21, r) && r.readBytes(out, sizeof out);
}

bool C_VCDObjectDecoder::readProperty22(uint16_t& value) {
  C_BitReader r;
  return payloadOf(kType22, r) && r.readU16(value);
}

// Type 23: u16 for entry 3 (optional), then, when bytes remain, u16 for entry
// 2 and u16 for entry 1, both required.
bool C_VCDObjectDecoder::readProperty23(VCDProperty23Values& values) {
  C_BitReader r;
  if (!payloadOf(kType23, r)) return false;
  VCDProperty23Values out;
  out.entries[2].present = r.readU16(out.entries[2].value);
  if (r.bytesLeft() > 0) {
    if (!r.readU16(out.entries[1].value) || !r.readU16(out.entries[0].value)) return false;
    out.entries[1].present = true;
    out.entries[0].present = true;
  }
  values = out;
  return true;
}

bool C_VCDObjectDecoder::readProperty24(uint8_t& value, bool& first, bool& second) {
  C_BitReader r;
  return payloadOf(kType24, r) && r.readU8(value) && r.readBool(first) && r.readBool(second);
}

bool C_VCDObjectDecoder::readProperty24Byte(uint8_t& value) {
  C_BitReader r;
  return payloadOf(kType24, r) && r.readU8(value);
}

// Type 25, MSB first:
//   value:32
//   s:2 d:4 skip:2               coordinate width W = 4s + 4, delta width d + 1
//   x0:W y0:W                    signed
//   n:16                         count = n + 1, at most 50
//   (count - 1) x (dx:d+1 dy:d+1)  signed, from the previous point
bool C_VCDObjectDecoder::readProperty25(VCDPointList& list) {
  C_BitReader r;
  if (!payloadOf(kType25, r)) return false;
  VCDPointList out;
  uint32_t s = 0, d = 0, n = 0;
  int x = 0, y = 0;
  if (!r.readU32(out.value) || !r.readBits(s, 2) || !r.readBits(d, 4) || !r.skipBits(2)) return false;
  const uint32_t coordBits = widthOf(s);
  const uint32_t deltaBits = d + 1;
  if (!r.readSigned(x, coordBits) || !r.readSigned(y, coordBits) || !r.readBits(n, 16)) return false;
  // n + 1 in 32 bits: n = 65535 gives the full list, not an empty one.
  out.count = static_cast<uint16_t>(std::min(n + 1, kVCDPointListMax));
  out.points[0] = {x, y};
  for (uint32_t i = 1; i < out.count; ++i) {
    int dx = 0, dy = 0;
    if (!r.readSigned(dx, deltaBits) || !r.readSigned(dy, deltaBits)) return false;
    // 16-bit start, 49 deltas of 16 bits: far inside 32 bits.
    x += dx;
    y += dy;
    out.points[i] = {x, y};
  }
  list = out;
  return true;
}
