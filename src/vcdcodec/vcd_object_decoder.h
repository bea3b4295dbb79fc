// Object decoders of the metadata stream: an object record is a header (one of
// three kinds) followed by properties, each sent as one or more chunks of at
// most 63 bytes. The decoders walk the properties one by one, join the chunks
// of each, and read the joined payload with one typed getter per property type.
//
//   C_VCDObjectDecoder           plain object records
//   C_VCDObjectExtensionDecoder  extension records (kind byte instead of flags)
//   C_VCDFaceObjectDecoder       face records (seven more 16-bit words)
//
// THE RECORD IS REWRITTEN IN PLACE. Joining a property's chunks copies each
// further chunk's data over the chunk header in front of it, so the payload
// ends up contiguous inside the record. The decoders therefore take the record
// as writable bytes (open) or a writable cursor (openReader): the caller keeps
// ownership, the bytes must stay valid and untouched by others while the
// decoder works on them, and after the walk they no longer hold the chunked
// record. No allocation while decoding.
//
// Records come from the network: every field is read through the bounded
// cursors, every count is checked against the bits left before it is used, and
// a getter answers false rather than read past its payload.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/bit_stream.h"
#include "vcdcodec/vcd_shape.h"

// Error flags of readChunks; they accumulate until the next open.
inline constexpr uint32_t kVCDObjectErrorChunk = 0x2;  // a chunk does not continue the property
inline constexpr uint32_t kVCDObjectErrorEnd = 0x4;    // the record ended inside a property or before one

// Chunk header: one big-endian u16.
//   15            8   7     6    5        0
//  +---------------+-----+------+----------+
//  |     type      |cont | more |  length  |
//  +---------------+-----+------+----------+
// cont: 0 on a property's first chunk, 1 on every further one; more: another
// chunk of the same property follows; length: data bytes, 0..63.
inline constexpr uint32_t kVCDChunkMaxData = 63;
inline constexpr uint32_t kVCDChunkHeaderBytes = 2;
inline constexpr uint16_t kVCDChunkContinuation = 0x80;
inline constexpr uint16_t kVCDChunkMore = 0x40;
inline constexpr uint16_t kVCDChunkLengthMask = 0x3F;

// Property type reported while no property is current: before the first one
// and after a failed readChunks. No getter serves it.
inline constexpr uint8_t kVCDNoProperty = 0xFF;

// Object header flags that announce an optional field.
inline constexpr uint8_t kVCDObjectHasExtra = 0x20;  // plain records: u32 extra value
inline constexpr uint8_t kVCDFaceHasValue = 0x40;    // face records: u32 face value

// Shape formats: polygons of this many deltas or more are read as their box
// corners (peers send large outlines that way); outlines take fewer codes
// than kVCDOutlineMaxCodes.
inline constexpr uint32_t kVCDPolygonMaxDeltas = 99;
inline constexpr uint32_t kVCDOutlineMaxCodes = 2048;
static_assert(kVCDPolygonMaxDeltas < kVCDShapeMaxPoints);
static_assert((kVCDOutlineMaxCodes - 1 + 1) / 2 <= kVCDShapeSideBytes, "one 4-bit entry per code");

// Type 9: position record.
struct VCDPositionRecord {
  float x = 0, y = 0, p = 0, q = 0, r = 0, z = 0, w = 0;
  uint8_t flags = 0;  // 0x01 fine scale, 0x02 height group, 0x04 w present, 0x08 trailing bytes present
};
inline constexpr uint8_t kVCDPositionFine = 0x01;
inline constexpr uint8_t kVCDPositionHeight = 0x02;
inline constexpr uint8_t kVCDPositionW = 0x04;
inline constexpr uint8_t kVCDPositionTrailer = 0x08;

// Type 20: up to three i32, two i64 and one i32.
struct VCDProperty20Record {
  uint8_t flags = 0;  // 0x01: a present, 0x02: b and c present
  int32_t a[3] = {};
  int64_t b[2] = {};
  int32_t c = 0;
};
inline constexpr uint8_t kVCDProperty20A = 0x01;
inline constexpr uint8_t kVCDProperty20B = 0x02;

// Type 23: three optional u16 values (entries 1, 2, 3 at indexes 0, 1, 2).
struct VCDProperty23Values {
  struct Entry {
    uint16_t value = 0;
    bool present = false;
  };
  Entry entries[3];
};

// Type 25: a value and up to 50 points.
inline constexpr uint32_t kVCDPointListMax = 50;
struct VCDPointList {
  uint32_t value = 0;
  VCDShapePoint points[kVCDPointListMax] = {};
  uint16_t count = 0;
};

// Text property sizes (types 7 and 8).
inline constexpr int kVCDTextPairFirstBytes = 128;
inline constexpr int kVCDTextPairSecondBytes = 16;
inline constexpr int kVCDTextBytes = 192;

// Reads a polygon (types 18, 19) at the reader's position into shape; `whole`
// reads the points too, else only the header fields (points untouched, valid
// false). A polygon of kVCDPolygonMaxDeltas + 1 deltas or more, and one of 0
// deltas, reads as the four corners of its box. False when a field is cut
// short; the shape then holds the fields read so far.
[[nodiscard]] bool decodeVCDShapePolygon(C_BitReader& reader, VCDShape& shape, bool whole);
// Reads an outline (types 4, 5): the header and, when `whole`, the codes into
// the side buffer. False for kVCDOutlineMaxCodes codes or more, or fields cut
// short.
[[nodiscard]] bool decodeVCDShapeChain(C_BitReader& reader, VCDShape& shape, bool whole);

// The interface of the three decoders, in slot order. Getters take output
// references, check the current property's type first (false and nothing
// written when it is another one or there is none), write fields as they read
// them (a failed getter may leave some set) and answer true only when every
// required field was read.
class C_VCDObjectDecoderIfc {
 public:
  /* slot 0 */ virtual ~C_VCDObjectDecoderIfc() = default;
  // A new record over `size` writable bytes at `data`: openReader over a
  // cursor on them.
  /* slot 1 */ [[nodiscard]] virtual bool open(unsigned char* data, uint32_t size) = 0;
  // A new record: its header starts at the cursor's byte position and it ends
  // at the cursor's size. The bytes are rewritten in place (see the top of
  // this file). Reads the header and the first property.
  /* slot 2 */ [[nodiscard]] virtual bool openReader(C_BitWriter record) = 0;
  /* slot 3 */ [[nodiscard]] virtual bool isPropertyComplete() const = 0;
  // Reads the next property, joining its chunks. False at the end of the
  // record or on a broken chunk (see the error flags); the current property is
  // then empty.
  /* slot 4 */ [[nodiscard]] virtual bool readChunks() = 0;
  /* slot 5 */ [[nodiscard]] virtual bool isValid() const = 0;
  // A reader over the current property's joined payload (empty when none).
  /* slot 6 */ [[nodiscard]] virtual C_BitReader getPropertyReader() const = 0;
  /* slot 7 */ [[nodiscard]] virtual uint32_t getObjectId() const = 0;
  /* slot 8 */ [[nodiscard]] virtual uint8_t getObjectFlags() const = 0;
  /* slot 9 */ [[nodiscard]] virtual bool hasExtraValue() const = 0;
  /* slot 10 */ [[nodiscard]] virtual uint32_t getExtraValue() const = 0;
  /* slot 11 */ [[nodiscard]] virtual uint8_t getPropertyType() const = 0;
  /* slot 12 */ [[nodiscard]] virtual uint32_t getErrorFlags() const = 0;
  // Type 0: i16 a, i16 b, optional u16 c; c := that u16 x 600, or 0 when the
  // payload ends after b.
  /* slot 13 */ [[nodiscard]] virtual bool readProperty0Ext(int16_t& a, int16_t& b, uint32_t& c) = 0;
  /* slot 14 */ [[nodiscard]] virtual bool readProperty0(int16_t& a, int16_t& b) = 0;
  /* slot 15 */ [[nodiscard]] virtual bool readProperty1(uint16_t& a, uint16_t& b) = 0;
  /* slot 16 */ [[nodiscard]] virtual bool readProperty2(uint32_t& value) = 0;
  /* slot 17 */ [[nodiscard]] virtual bool readProperty3(uint32_t& value) = 0;
  // Type 18: the whole polygon; type 4: the whole outline.
  /* slot 18 */ [[nodiscard]] virtual bool readShape(VCDShape& shape) = 0;
  // Type 18 or 4: the header fields only.
  /* slot 19 */ [[nodiscard]] virtual bool readShapeBox(VCDShape& shape) = 0;
  // Type 19 or 5: a u32 value, then the whole polygon or outline.
  /* slot 20 */ [[nodiscard]] virtual bool readValueShape(VCDShape& shape, uint32_t& value) = 0;
  // Type 19 or 5: the value and the header fields.
  /* slot 21 */ [[nodiscard]] virtual bool readValueShapeBox(VCDShape& shape, uint32_t& value) = 0;
  // Type 7: a Huffman-coded text pair. Texts are written only on success.
  /* slot 22 */ [[nodiscard]] virtual bool readTextPair(unsigned char (&text1)[kVCDTextPairFirstBytes],
                                                        unsigned char (&text2)[kVCDTextPairSecondBytes]) = 0;
  // Type 8: a single Huffman-coded text.
  /* slot 23 */ [[nodiscard]] virtual bool readText(unsigned char (&text)[kVCDTextBytes]) = 0;
  /* slot 24 */ [[nodiscard]] virtual bool readProperty6(uint8_t& a, uint8_t& b) = 0;
  /* slot 25 */ [[nodiscard]] virtual bool readProperty26(uint32_t& a, uint8_t& b, int32_t& c) = 0;
  /* slot 26 */ [[nodiscard]] virtual bool readPosition(VCDPositionRecord& position) = 0;
  /* slot 27 */ [[nodiscard]] virtual bool readProperty20(VCDProperty20Record& record) = 0;
  /* slot 28 */ [[nodiscard]] virtual bool readProperty21(uint8_t (&out)[16]) = 0;
  /* slot 29 */ [[nodiscard]] virtual bool readProperty22(uint16_t& value) = 0;
  /* slot 30 */ [[nodiscard]] virtual bool readProperty23(VCDProperty23Values& values) = 0;
  // Type 24: a byte, then two single bits.
  /* slot 31 */ [[nodiscard]] virtual bool readProperty24(uint8_t& value, bool& first, bool& second) = 0;
  // A copy of the object reader, standing after the chunks read so far.
  /* slot 32 */ [[nodiscard]] virtual C_BitReader getObjectReader() const = 0;
  // The extension decoder's kind byte; 0 for the other decoders.
  /* slot 33 */ [[nodiscard]] virtual uint8_t getExtensionKind() const = 0;
};

class C_VCDObjectDecoder : public C_VCDObjectDecoderIfc {
 public:
  C_VCDObjectDecoder() = default;
  ~C_VCDObjectDecoder() override = default;

  // Heap objects go through the tracked allocator; new answers null when no
  // memory is left.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* pointer) noexcept;

  // openReader (the derived decoder's) over the bytes.
  bool open(unsigned char* data, uint32_t size) override;
  // Header: u32 object id; byte flags; u32 extra value when flags has 0x20.
  // False when the header is cut short; else the result of readChunks, so a
  // record without a property answers false.
  bool openReader(C_BitWriter record) override;
  bool isPropertyComplete() const override { return m_propertyComplete; }
  bool readChunks() override;
  bool isValid() const override { return true; }
  C_BitReader getPropertyReader() const override;
  uint32_t getObjectId() const override { return m_objectId; }
  uint8_t getObjectFlags() const override { return m_flags; }
  bool hasExtraValue() const override { return m_extraValue != 0; }
  uint32_t getExtraValue() const override { return m_extraValue; }
  uint8_t getPropertyType() const override { return m_propertyType; }
  uint32_t getErrorFlags() const override { return m_errorFlags; }
  bool readProperty0Ext(int16_t& a, int16_t& b, uint32_t& c) override;
  bool readProperty0(int16_t& a, int16_t& b) override;
  bool readProperty1(uint16_t& a, uint16_t& b) override;
  bool readProperty2(uint32_t& value) override;
  bool readProperty3(uint32_t& value) override;
  bool readShape(VCDShape& shape) override;
  bool readShapeBox(VCDShape& shape) override;
  bool readValueShape(VCDShape& shape, uint32_t& value) override;
  bool readValueShapeBox(VCDShape& shape, uint32_t& value) override;
  bool readTextPair(unsigned char (&text1)[kVCDTextPairFirstBytes],
                    unsigned char (&text2)[kVCDTextPairSecondBytes]) override;
  bool readText(unsigned char (&text)[kVCDTextBytes]) override;
  bool readProperty6(uint8_t& a, uint8_t& b) override;
  bool readProperty26(uint32_t& a, uint8_t& b, int32_t& c) override;
  bool readPosition(VCDPositionRecord& position) override;
  bool readProperty20(VCDProperty20Record& record) override;
  bool readProperty21(uint8_t (&out)[16]) override;
  bool readProperty22(uint16_t& value) override;
  bool readProperty23(VCDProperty23Values& values) override;
  bool readProperty24(uint8_t& value, bool& first, bool& second) override;
  C_BitReader getObjectReader() const override { return m_objectReader; }
  uint8_t getExtensionKind() const override { return 0; }

  // Type 25: a point list.
  [[nodiscard]] bool readProperty25(VCDPointList& list);
  // Type 24: the first byte only.
  [[nodiscard]] bool readProperty24Byte(uint8_t& value);

 protected:
  // Starts a record: error flags, property and header fields cleared, the
  // object reader over the record at the cursor's byte position.
  void startRecord(const C_BitWriter& record);
  // The payload reader when the current property has `type`, else false.
  [[nodiscard]] bool payloadOf(uint8_t type, C_BitReader& payload) const;
  void dropProperty();

  C_BitReader m_objectReader;
  uint32_t m_objectId = 0;
  uint8_t m_flags = 0;
  uint32_t m_extraValue = 0;

 private:
  [[nodiscard]] bool readShapeOf(uint8_t polygonType, uint8_t outlineType, bool withValue, bool whole,
                                 VCDShape& shape, uint32_t* value);

  uint8_t m_propertyType = kVCDNoProperty;
  bool m_propertyComplete = false;
  uint32_t m_errorFlags = 0;
  // The record's writable bytes (the object reader reads the same ones).
  unsigned char* m_record = nullptr;
  // Collects the current property's payload in place, from its first data byte.
  C_BitWriter m_propertyWriter;
};

class C_VCDObjectExtensionDecoder : public C_VCDObjectDecoder {
 public:
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* pointer) noexcept;

  // Header: u32 object id; byte kind; byte value. False when it is cut short;
  // else the result of readChunks. Flags and extra value stay 0.
  bool openReader(C_BitWriter record) override;
  uint8_t getExtensionKind() const override { return m_kind; }
  [[nodiscard]] uint8_t getExtensionValue() const { return m_value; }

 private:
  uint8_t m_kind = 0;
  uint8_t m_value = 0;
};

class C_VCDFaceObjectDecoder : public C_VCDObjectDecoder {
 public:
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* pointer) noexcept;

  // Header: u32 object id; byte flags; four i16; three u16; u32 face value
  // when flags has 0x40. Every field is attempted even after a failure (a
  // field not read is 0), then the first property is read; true when every
  // header field was read, whether or not a property follows.
  bool openReader(C_BitWriter record) override;
  [[nodiscard]] const int16_t (&getFaceSignedWords() const)[4] { return m_signedWords; }
  [[nodiscard]] const uint16_t (&getFaceWords() const)[3] { return m_words; }
  [[nodiscard]] uint32_t getFaceValue() const { return m_faceValue; }

 private:
  int16_t m_signedWords[4] = {};
  uint16_t m_words[3] = {};
  uint32_t m_faceValue = 0;
};

// Heap decoders through the tracked allocator; null when no memory is left.
// Release with delete.
[[nodiscard]] C_VCDObjectDecoder* createVCDObjectDecoder();
[[nodiscard]] C_VCDObjectExtensionDecoder* createVCDObjectExtensionDecoder();
