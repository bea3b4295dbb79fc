// Writers for the metadata stream test fixtures; see stream_builder.h.
#include "support/stream_builder.h"

#include <algorithm>

namespace streamtest {

// Serialises fixture descriptions into the metadata stream's bit layout, from single fields up to
// packets and RTP headers. Each payload function fills its own BitWriter and returns the bytes;
// properties are cut into chunks, objects gather the chunks, and PayloadBuilder wraps a finished
// payload in a packet on its current layer and appends it. Bits fill the last byte from the top
// down, and a new byte is begun only when bitsUsed_ is 0, so the counter has to be 0 whenever
// whole bytes are appended directly.
void BitWriter::put(uint64_t value, int bits) {
  for (int i = bits - 1; i >= 0; --i) {
    if (bitsUsed_ == 0) bytes_.push_back(0);
    if (((value >> i) & 1) != 0) bytes_.back() |= static_cast<uint8_t>(0x80 >> bitsUsed_);
    bitsUsed_ = (bitsUsed_ + 1) % 8;
  }
}

// put() creates bytes as 0, so the padding is already in place and resetting the counter is
// enough; when already aligned, nothing changes.
void BitWriter::align() { bitsUsed_ = 0; }

void BitWriter::putBytes(const Bytes& bytes) {
  align();
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

namespace {

// Position of the highest set bit counted from 1, and 0 for value 0; 22 gives 5.
int bitsFor(uint32_t value) {
  int bits = 0;
  while (value != 0) {
    ++bits;
    value >>= 1;
  }
  return bits;
}

}  // namespace

// 10 bytes, or 18 when wide; the narrow form keeps only the low 32 bits of each stamp.
Bytes timeStamps(uint16_t value, uint64_t first, uint64_t second, bool wide) {
  BitWriter w;
  w.put(value, 16);
  w.put(first, wide ? 64 : 32);
  w.put(second, wide ? 64 : 32);
  return w.bytes();
}

Bytes frameHeader(uint16_t value, uint16_t width, uint16_t height) {
  BitWriter w;
  w.put(value, 16);
  w.put(width, 16);
  w.put(height, 16);
  return w.bytes();
}

// An explicit sizeCode is taken as it stands, so a test can choose wider fields than needed;
// values too large for the field lose their upper bits.
Bytes motionMap(const MotionMapSpec& map) {
  int code = map.sizeCode;
  if (code < 0) {
    const uint32_t largest =
        std::max({map.columns, map.rows, map.cellWidth, map.cellHeight, map.originX, map.originY});
    // Rounds up to the next 4-bit step: a largest value of 22 needs 5 bits, (5 - 4 + 3) / 4 = 1,
    // so 8-bit fields; 15 needs 4 bits and gives code 0.
    code = std::max(0, (bitsFor(largest) - 4 + 3) / 4);
  }
  const int fieldBits = 4 * code + 4;
  BitWriter w;
  w.put(map.levels ? 1 : 0, 1);
  w.put(static_cast<uint32_t>(code), 3);
  // The stream carries cell height before cell width.
  for (uint32_t field : {map.columns, map.rows, map.cellHeight, map.cellWidth, map.originX, map.originY}) {
    w.put(field, fieldBits);
  }
  // Level cells start on a byte boundary, while one-bit cells follow the last geometry field
  // directly.
  if (map.levels) w.align();
  // Widened before multiplying, so large column and row counts do not wrap at 32 bits.
  const int64_t cells = static_cast<int64_t>(map.columns) * map.rows;
  const int64_t written = map.writtenCells < 0 ? cells : std::min<int64_t>(cells, map.writtenCells);
  for (int64_t i = 0; i < written; ++i) {
    const uint8_t cell = static_cast<size_t>(i) < map.cells.size() ? map.cells[static_cast<size_t>(i)] : 0;
    if (map.levels) {
      w.put(cell, 8);
    } else {
      w.put(cell != 0 ? 1 : 0, 1);
    }
  }
  return w.bytes();
}

Bytes alarmBits(uint32_t bits) {
  BitWriter w;
  // Lowest bit first, the reverse of put() on a whole word: bits = 1 gives a first byte of 0x80,
  // bits = 0x80 gives 0x01.
  for (int i = 0; i < 32; ++i) w.put((bits >> i) & 1, 1);
  return w.bytes();
}

// With both codes at 1 the fields before the chain codes take 4 + 16 + 48 + 32 = 100 bits; the
// codes follow unaligned and the last byte is filled with 0 bits.
Bytes shape(const ShapeSpec& s) {
  const int p = 4 * s.positionCode + 4;
  const int e = 4 * s.extentCode + 4;
  BitWriter w;
  w.put(static_cast<uint32_t>(s.positionCode), 2);
  w.put(static_cast<uint32_t>(s.extentCode), 2);
  w.put(s.minX, p);
  w.put(s.minY, p);
  for (uint32_t offset : {s.dx1, s.dy1, s.dx2, s.dy2, s.dx3, s.dy3}) w.put(offset, e);
  w.put(s.area, 2 * e);
  // An explicit count changes only this field, not the number of codes written, so the two can be
  // made to disagree.
  w.put(static_cast<uint64_t>(s.count < 0 ? static_cast<int64_t>(s.codes.size()) : s.count), 2 * e);
  for (uint8_t code : s.codes) w.put(code, 3);
  return w.bytes();
}

// The casts keep the two's complement pattern: -2 is written as FF FE.
Property finePair(int16_t x, int16_t y) {
  BitWriter w;
  w.put(static_cast<uint16_t>(x), 16);
  w.put(static_cast<uint16_t>(y), 16);
  return {PropertyType::kFinePair, w.bytes()};
}

Property coarsePair(uint16_t x, uint16_t y) {
  BitWriter w;
  w.put(x, 16);
  w.put(y, 16);
  return {PropertyType::kCoarsePair, w.bytes()};
}

Property value32(uint8_t type, uint32_t value) {
  BitWriter w;
  w.put(value, 32);
  return {type, w.bytes()};
}

Property shapeProperty(const ShapeSpec& s) { return {PropertyType::kShape, shape(s)}; }

Property outerShapeProperty(uint32_t word, const ShapeSpec& s) {
  BitWriter w;
  w.put(word, 32);
  w.putBytes(shape(s));
  return {PropertyType::kOuterShape, w.bytes()};
}

Bytes chunkedProperty(const Property& property, int chunkSize) {
  // The chunk length has 6 bits below the two flags, hence 63 at most; the lower limit of 1 makes
  // the loop advance.
  const size_t step = static_cast<size_t>(std::clamp(chunkSize, 1, 63));
  Bytes out;
  size_t at = 0;
  // Runs at least once, so a property without data still yields one chunk of length 0. With 100
  // bytes and a step of 63 the headers are 0x7F (more, 63) and 0xA5 (continuation, 37).
  do {
    const size_t n = std::min(step, property.data.size() - at);
    const bool continuation = at != 0;
    const bool more = at + n < property.data.size();
    out.push_back(property.type);
    out.push_back(static_cast<uint8_t>((continuation ? 0x80 : 0) | (more ? 0x40 : 0) | n));
    out.insert(out.end(), property.data.begin() + static_cast<ptrdiff_t>(at),
               property.data.begin() + static_cast<ptrdiff_t>(at + n));
    at += n;
  } while (at < property.data.size());
  return out;
}

Bytes object(const ObjectSpec& o) {
  BitWriter w;
  w.put(o.id, 32);
  w.put(o.flags, 8);
  // The value has no placeholder when its flag is clear: properties start at byte 5 without it and
  // at byte 9 with it.
  if ((o.flags & ObjectFlag::kValuePresent) != 0) w.put(o.value, 32);
  for (const Property& property : o.properties) w.putBytes(chunkedProperty(property, o.chunkSize));
  return w.bytes();
}

Bytes packet(bool continuation, bool more, uint16_t type, uint8_t layer, const Bytes& payload, int length) {
  // An override alters the header only; the payload is still written whole. The field keeps 12
  // bits, so the length matches the payload only up to 4095 bytes. Type 4 on layer 0 with more set
  // and 10 bytes gives 40 04 00 0A.
  const uint32_t size = length < 0 ? static_cast<uint32_t>(payload.size()) : static_cast<uint32_t>(length);
  BitWriter w;
  w.put(continuation ? 1 : 0, 1);
  w.put(more ? 1 : 0, 1);
  w.put(type, 14);
  w.put(layer, 4);
  w.put(size, 12);
  w.putBytes(payload);
  return w.bytes();
}

std::vector<Bytes> splitRecord(uint16_t type, uint8_t layer, const Bytes& payload,
                               std::initializer_list<size_t> sizes) {
  std::vector<Bytes> packets;
  size_t at = 0;
  size_t index = 0;
  for (size_t size : sizes) {
    const bool last = index + 1 == sizes.size();
    // The last size is ignored in favour of the remainder: 10 bytes with sizes {4, 4, 1} give
    // pieces of 4, 4 and 2. Earlier sizes beyond the end give empty packets, and an empty list
    // gives none.
    const size_t n = last ? payload.size() - at : std::min(size, payload.size() - at);
    const Bytes piece(payload.begin() + static_cast<ptrdiff_t>(at), payload.begin() + static_cast<ptrdiff_t>(at + n));
    packets.push_back(packet(index != 0, !last, type, layer, piece));
    at += n;
    ++index;
  }
  return packets;
}

PayloadBuilder& PayloadBuilder::layer(uint8_t layer) {
  layer_ = layer;
  return *this;
}

// Writes a single unsplit packet; a longer record goes through splitRecord() and raw().
PayloadBuilder& PayloadBuilder::record(uint16_t type, const Bytes& payload) {
  return raw(packet(false, false, type, layer_, payload));
}

PayloadBuilder& PayloadBuilder::raw(const Bytes& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

PayloadBuilder& PayloadBuilder::timeStamps(uint16_t value, uint64_t first, uint64_t second, bool wide) {
  // The qualifier is needed because the member of the same name hides the free function.
  return record(RecordType::kTimeStamps, streamtest::timeStamps(value, first, second, wide));
}

PayloadBuilder& PayloadBuilder::frameHeader(uint16_t value, uint16_t width, uint16_t height) {
  return record(RecordType::kFrameHeader, streamtest::frameHeader(value, width, height));
}

PayloadBuilder& PayloadBuilder::status(uint8_t byte) { return record(RecordType::kStatus, Bytes{byte}); }

PayloadBuilder& PayloadBuilder::motionMap(const MotionMapSpec& map) {
  return record(RecordType::kMotionMap, streamtest::motionMap(map));
}

PayloadBuilder& PayloadBuilder::object(const ObjectSpec& o) {
  return record(RecordType::kObject, streamtest::object(o));
}

PayloadBuilder& PayloadBuilder::alarmBits(uint32_t bits) {
  return record(RecordType::kAlarmBits, streamtest::alarmBits(bits));
}

RtpHeader rtpHeader(uint16_t sequence, uint32_t timestamp, uint8_t payloadType, uint32_t ssrc) {
  RtpHeader h{};
  h[0] = 0x80;  // version 2, no padding, extension or contributing sources
  // The mask keeps the marker bit, the top bit of this byte, at 0.
  h[1] = static_cast<uint8_t>(payloadType & 0x7F);
  h[2] = static_cast<uint8_t>(sequence >> 8);
  h[3] = static_cast<uint8_t>(sequence);
  for (int i = 0; i < 4; ++i) {
    h[4 + i] = static_cast<uint8_t>(timestamp >> (24 - 8 * i));
    h[8 + i] = static_cast<uint8_t>(ssrc >> (24 - 8 * i));
  }
  return h;
}

Bytes withRtpHeader(uint16_t sequence, const Bytes& payload) {
  const RtpHeader h = rtpHeader(sequence);
  Bytes out(h.begin(), h.end());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Bytes rectangleCells(uint32_t columns, uint32_t rows, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                     uint8_t level) {
  Bytes cells(static_cast<size_t>(columns) * rows, 0);
  // The second bounds clip the rectangle to the grid: with 8 columns, x = 6 and w = 4 mark columns
  // 6 and 7 only.
  for (uint32_t r = y; r < y + h && r < rows; ++r) {
    for (uint32_t c = x; c < x + w && c < columns; ++c) cells[static_cast<size_t>(r) * columns + c] = level;
  }
  return cells;
}

}  // namespace streamtest
