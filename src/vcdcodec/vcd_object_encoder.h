// Object encoder of the metadata stream: writes object records in the format
// the object decoders read (vcd_object_decoder.h): the object header, then
// properties, each cut into chunks of at most 63 data bytes behind a two-byte
// chunk header. Writers exist for the fixed-size types 0 to 3, for polygons
// (types 18 and 19), for any property given as bytes, and for the face
// header; other properties are written into getPayloadWriter and passed to
// putPropertyWriter, which chunks them in place.
//
// The encoder writes into the caller's buffer through its own copy of the
// caller's writer; nothing allocates. A failed write keeps the bytes put
// before it in the buffer: the caller discards the record.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/bit_stream.h"
#include "vcdcodec/vcd_shape.h"

class C_VCDObjectEncoderIfc {
 public:
  /* slot 0 */ virtual ~C_VCDObjectEncoderIfc() = default;
  // u32 id, byte flags, and the u32 extra value when flags has 0x20. False,
  // nothing written, when there is no room.
  /* slot 1 */ [[nodiscard]] virtual bool beginObject(uint32_t id, uint8_t flags, uint32_t extraValue) = 0;
  // putProperty (type, the payload writer's bytes, its bytes used).
  /* slot 2 */ [[nodiscard]] virtual bool putPropertyWriter(uint8_t type, const C_BitWriter& payload) = 0;
  // Writes `length` bytes as chunks of `type`: nothing for 0 bytes (true);
  // false, nothing written, when the chunks do not fit. The data may lie
  // anywhere, also in this buffer where getPayloadWriter puts it.
  /* slot 3 */ [[nodiscard]] virtual bool putProperty(uint8_t type, const unsigned char* data, uint32_t length) = 0;
  /* slot 4 */ [[nodiscard]] virtual bool isValid() const = 0;
  // Single chunks of 4 bytes: types 0 (i16 a, b), 1 (u16 a, b), 2 and 3 (u32).
  /* slot 5 */ [[nodiscard]] virtual bool putProperty0(int16_t a, int16_t b) = 0;
  /* slot 6 */ [[nodiscard]] virtual bool putProperty1(uint16_t a, uint16_t b) = 0;
  /* slot 7 */ [[nodiscard]] virtual bool putProperty2(uint32_t value) = 0;
  /* slot 8 */ [[nodiscard]] virtual bool putProperty3(uint32_t value) = 0;
  // Type 18: the polygon (encodeVCDShapePolygon).
  /* slot 9 */ [[nodiscard]] virtual bool putShape(const VCDShape& shape) = 0;
  // Type 19: u32 value, then the polygon.
  /* slot 10 */ [[nodiscard]] virtual bool putValueShape(uint32_t value, const VCDShape& shape) = 0;
  // Obsolete: logs so and fails.
  /* slot 11 */ [[nodiscard]] virtual bool putColorHistogram() = 0;
  // A copy of the writer moved 2 bytes ahead (room for one chunk header) and
  // rebased there, for writing a payload in place; an empty writer when fewer
  // than 2 bytes are free.
  /* slot 12 */ [[nodiscard]] virtual C_BitWriter getPayloadWriter() const = 0;
  // A copy of the writer: where the next bytes go.
  /* slot 13 */ [[nodiscard]] virtual C_BitWriter getWriter() const = 0;
};

class C_VCDObjectEncoder : public C_VCDObjectEncoderIfc {
 public:
  // Writes from the writer's byte position on; the caller's writer does not move.
  explicit C_VCDObjectEncoder(const C_BitWriter& writer) : m_writer(writer) {}
  ~C_VCDObjectEncoder() override = default;

  // Heap encoders go through the tracked allocator ("VCDEncoder"); new
  // answers null when no memory is left.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* pointer) noexcept;

  bool beginObject(uint32_t id, uint8_t flags, uint32_t extraValue) override;
  bool putPropertyWriter(uint8_t type, const C_BitWriter& payload) override;
  bool putProperty(uint8_t type, const unsigned char* data, uint32_t length) override;
  bool isValid() const override { return true; }
  bool putProperty0(int16_t a, int16_t b) override;
  bool putProperty1(uint16_t a, uint16_t b) override;
  bool putProperty2(uint32_t value) override;
  bool putProperty3(uint32_t value) override;
  bool putShape(const VCDShape& shape) override;
  bool putValueShape(uint32_t value, const VCDShape& shape) override;
  bool putColorHistogram() override;
  C_BitWriter getPayloadWriter() const override;
  C_BitWriter getWriter() const override { return m_writer; }

  // Face header: id, flags, the four i16 words, c, d, e, and the face value
  // when flags has 0x40. False, nothing written, when there is no room.
  [[nodiscard]] bool beginFaceObject(uint32_t id, uint32_t faceValue, uint8_t flags, uint16_t c, uint16_t d,
                                     uint16_t e, const int16_t (&words)[4]);
  // One chunk header {type; continuation; more; length}. False when fewer
  // than length + 2 bytes are free or length does not fit its 6 bits.
  [[nodiscard]] bool putChunkHeader(uint8_t type, uint32_t length, bool continuation, bool more);

 private:
  [[nodiscard]] bool putFixed(uint8_t type, uint32_t value);
  [[nodiscard]] bool putPolygon(uint8_t type, const uint32_t* value, const VCDShape& shape);

  C_BitWriter m_writer;
};

// Writes the polygon format at the writer's position, its last byte filled
// with 1 bits. Refused (logged, false) when the shape is not consistent or its
// anchor lies outside -32767..32767; false (logged) when the writer lacks the
// room. Positions get a width that holds the box and the anchor, negative ones
// too. The point deltas use the shape's delta width when it holds them (16 at
// most), else the width they need; deltas that need more than 16 bits are
// dropped (count 0: read back as the box). A shape of 100 points whose last
// repeats the first is sent as 99 deltas, the closing edge implied, so that
// it reads back whole; any other 100-point shape is sent with its 100 deltas.
[[nodiscard]] bool encodeVCDShapePolygon(C_BitWriter& writer, const VCDShape& shape);
