// Writes the analytics metadata stream as the plug-in reads it: 32-bit packet
// headers {continuation, more, 14-bit type, 4-bit layer, 12-bit length} and the
// records behind them (time stamps, frame header, status, motion map, objects
// with chunked properties and shapes, alarm bits), records split over packets,
// and the RTP header the host passes beside each payload. Tests, fuzz seeds
// and the demo host use it; it depends on the standard library only.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace streamtest {

using Bytes = std::vector<uint8_t>;

// Record types of the stream.
namespace RecordType {
inline constexpr uint16_t kTimeStamps = 0;
inline constexpr uint16_t kFrameHeader = 1;
inline constexpr uint16_t kStatus = 2;
inline constexpr uint16_t kMotionMap = 3;
inline constexpr uint16_t kObject = 4;
inline constexpr uint16_t kAlarmBits = 5;
}  // namespace RecordType

// Object property types.
namespace PropertyType {
inline constexpr uint8_t kFinePair = 0;
inline constexpr uint8_t kCoarsePair = 1;
inline constexpr uint8_t kValue2 = 2;
inline constexpr uint8_t kValue3 = 3;
inline constexpr uint8_t kShape = 4;
inline constexpr uint8_t kOuterShape = 5;
}  // namespace PropertyType

// Object flag byte bits.
namespace ObjectFlag {
inline constexpr uint8_t kAlarm = 0x40;
inline constexpr uint8_t kValuePresent = 0x20;
inline constexpr uint8_t kCross = 0x10;
}  // namespace ObjectFlag

// Most significant bit first, like the plug-in's reader.
class BitWriter {
 public:
  // Appends the low `bits` bits of value (bits <= 64).
  void put(uint64_t value, int bits);
  // Pads with 0 bits to the next byte boundary.
  void align();
  void putBytes(const Bytes& bytes);
  [[nodiscard]] const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  int bitsUsed_ = 0;  // of the last byte, 0 = aligned
};

struct MotionMapSpec {
  bool levels = false;
  int sizeCode = -1;  // 0..7: fields of 4 * code + 4 bits; -1: the smallest that fits
  uint32_t columns = 0;
  uint32_t rows = 0;
  uint32_t cellWidth = 5;
  uint32_t cellHeight = 5;
  uint32_t originX = 0;
  uint32_t originY = 0;
  Bytes cells;  // columns * rows values, row by row; missing cells are 0
  // Cells actually written (default all of them), to cut a map short.
  int writtenCells = -1;
};

struct ShapeSpec {
  int positionCode = 1;  // P = 4p + 4 bits for min x and min y
  int extentCode = 1;    // E = 4e + 4 bits for the offsets; 2E for area and count
  uint32_t minX = 0, minY = 0;
  uint32_t dx1 = 0, dy1 = 0;  // max - min
  uint32_t dx2 = 0, dy2 = 0;  // centre - min
  uint32_t dx3 = 0, dy3 = 0;  // chain start - min
  uint32_t area = 0;
  Bytes codes;         // 3-bit chain codes
  int64_t count = -1;  // written code count; -1: codes.size()
};

struct Property {
  uint8_t type = 0;
  Bytes data;
};

struct ObjectSpec {
  uint32_t id = 0;
  uint8_t flags = 0;
  uint32_t value = 0;  // written when flags has kValuePresent
  std::vector<Property> properties;
  int chunkSize = 63;  // data bytes per chunk, 1..63
};

// Record payloads.
[[nodiscard]] Bytes timeStamps(uint16_t value, uint64_t first, uint64_t second, bool wide);
[[nodiscard]] Bytes frameHeader(uint16_t value, uint16_t width, uint16_t height);
[[nodiscard]] Bytes motionMap(const MotionMapSpec& map);
// Bit i of `bits` is the i-th bit written (the reader's bit order).
[[nodiscard]] Bytes alarmBits(uint32_t bits);
[[nodiscard]] Bytes object(const ObjectSpec& object);
// One property cut into chunks {type, header (continuation, more, 6-bit length), data}.
[[nodiscard]] Bytes chunkedProperty(const Property& property, int chunkSize);

// Property payloads.
[[nodiscard]] Bytes shape(const ShapeSpec& shape);
[[nodiscard]] Property finePair(int16_t x, int16_t y);
[[nodiscard]] Property coarsePair(uint16_t x, uint16_t y);
[[nodiscard]] Property value32(uint8_t type, uint32_t value);
[[nodiscard]] Property shapeProperty(const ShapeSpec& shape);
[[nodiscard]] Property outerShapeProperty(uint32_t word, const ShapeSpec& shape);

// One packet: the 4-byte header and the payload. `length` overrides the
// header's length field (default: the payload's size).
[[nodiscard]] Bytes packet(bool continuation, bool more, uint16_t type, uint8_t layer, const Bytes& payload,
                           int length = -1);
// A record cut into packets of the given payload sizes (the last piece takes
// the rest): first {0, more}, then {1, more}, the last {1, 0}.
[[nodiscard]] std::vector<Bytes> splitRecord(uint16_t type, uint8_t layer, const Bytes& payload,
                                             std::initializer_list<size_t> sizes);

// Packets appended one after another into one RTP payload.
class PayloadBuilder {
 public:
  // Layer of the packets added after this call (default 0).
  PayloadBuilder& layer(uint8_t layer);
  PayloadBuilder& record(uint16_t type, const Bytes& payload);
  PayloadBuilder& raw(const Bytes& bytes);
  PayloadBuilder& timeStamps(uint16_t value, uint64_t first, uint64_t second, bool wide = false);
  PayloadBuilder& frameHeader(uint16_t value, uint16_t width, uint16_t height);
  PayloadBuilder& status(uint8_t byte);
  PayloadBuilder& motionMap(const MotionMapSpec& map);
  PayloadBuilder& object(const ObjectSpec& object);
  PayloadBuilder& alarmBits(uint32_t bits);
  [[nodiscard]] const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  uint8_t layer_ = 0;
};

inline constexpr size_t kRtpHeaderSize = 12;
using RtpHeader = std::array<uint8_t, kRtpHeaderSize>;

// Version 2, the payload type, the sequence number in bytes 2..3, the 90 kHz
// time stamp and the source id, all big-endian.
[[nodiscard]] RtpHeader rtpHeader(uint16_t sequence, uint32_t timestamp = 0, uint8_t payloadType = 98,
                                  uint32_t ssrc = 0x5A454C4D);
[[nodiscard]] Bytes withRtpHeader(uint16_t sequence, const Bytes& payload);

// Numbers the packets of a stream: 16-bit sequence numbers that wrap.
class RtpSequence {
 public:
  explicit RtpSequence(uint16_t first = 0) : next_(first) {}
  [[nodiscard]] RtpHeader next(uint32_t timestamp = 0) { return rtpHeader(next_++, timestamp); }
  void skip(uint16_t count) { next_ = static_cast<uint16_t>(next_ + count); }
  [[nodiscard]] uint16_t peek() const { return next_; }

 private:
  uint16_t next_;
};

// A grid with a w x h rectangle of value `level` at (x, y); other cells 0.
[[nodiscard]] Bytes rectangleCells(uint32_t columns, uint32_t rows, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                                   uint8_t level = 1);

}  // namespace streamtest
