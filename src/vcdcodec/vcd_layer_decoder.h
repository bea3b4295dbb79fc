// The layer decoder of the analytics metadata stream over RTP.
//
// C_VCDLayerDecoder_RTP takes one RTP packet at a time, checks and strips its
// RTP header, appends the payload to a stream buffer the caller provides and
// cuts the buffered stream into records: a first packet plus the continuation
// packets that belong to it. The current record is then read by the typed
// readers (one per record type), by the trajectory readers, or handed as bytes
// to the object decoders.
//
// Packet header (VCDRecordHeader), 32 bits big-endian, then `length` bytes:
//
//   31            30     29 ........ 16   15 .. 12   11 ....... 0
//   continuation  more   type (14 bits)   layer (4)  length (12)
//
// RTP packet as accepted:
//
//   V:2 P:1 X:1 CC:4 | M:1 PT:7 | sequence:16 | timestamp:32 | SSRC:32
//   CSRC:32 * CC | [X: profile:16 L:16 word:32 * L] | payload | [P: padding, its count last]
//
// Reassembly is in place: the one buffer holds the current record's payload
// from its first byte, then the packets not yet taken:
//
//   0 ........ recordEnd ...... readPos ........... streamEnd ...... capacity
//   | record payload |  (free)  | buffered packets |      (free)      |
//
// and recordEnd <= readPos <= streamEnd <= capacity holds after every call.
// Nothing is allocated per packet. The decoder borrows the buffer, which must
// outlive it; one thread at a time uses a decoder.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/bit_stream.h"
#include "vcdcodec/vcd_grid_readers.h"
#include "vcdcodec/vcd_record_readers.h"
#include "vcdcodec/vcd_trajectory.h"

// Record types with a reader here.
namespace VCDRecordType {
inline constexpr uint16_t kTimes = 0;
inline constexpr uint16_t kFrameHeader = 1;
inline constexpr uint16_t kStatus = 2;
inline constexpr uint16_t kMotionMap = 3;
inline constexpr uint16_t kObject = 4;
inline constexpr uint16_t kAlarmBits = 5;
inline constexpr uint16_t kTrajectories6 = 6;
inline constexpr uint16_t kType7 = 7;
inline constexpr uint16_t kType8 = 8;
inline constexpr uint16_t kType10 = 10;
inline constexpr uint16_t kType16 = 16;
inline constexpr uint16_t kType17 = 17;
inline constexpr uint16_t kType18 = 18;
inline constexpr uint16_t kType32 = 32;
inline constexpr uint16_t kType38 = 38;
inline constexpr uint16_t kType48 = 48;
inline constexpr uint16_t kBlockTrackingMap = 49;
inline constexpr uint16_t kType50 = 50;
inline constexpr uint16_t kType51 = 51;
inline constexpr uint16_t kPolarBlockTrackingMap = 52;
inline constexpr uint16_t kType56 = 56;
inline constexpr uint16_t kType58 = 58;
inline constexpr uint16_t kType60 = 60;
inline constexpr uint16_t kTrajectories65 = 65;
inline constexpr uint16_t kTrajectories66 = 66;
inline constexpr uint16_t kType67 = 67;
inline constexpr uint16_t kBoxes69 = 69;
inline constexpr uint16_t kBoxes70 = 70;
inline constexpr uint16_t kType71Map = 71;
inline constexpr uint16_t kType72Map = 72;
inline constexpr uint16_t kBoxes73 = 73;
inline constexpr uint16_t kBoxes74 = 74;
inline constexpr uint16_t kType75 = 75;
inline constexpr uint16_t kType76 = 76;
inline constexpr uint16_t kIlluminationMap = 77;
inline constexpr uint16_t kType78 = 78;
inline constexpr uint16_t kType79 = 79;
inline constexpr uint16_t kType4097 = 4097;
}  // namespace VCDRecordType

struct VCDRecordHeader {
  static constexpr uint32_t kSize = 4;
  static constexpr uint32_t kMaxLength = 0x0FFF;

  bool continuation;
  bool more;
  uint16_t type;  // 14 bits
  uint8_t layer;  // 4 bits
  uint16_t length;

  [[nodiscard]] static VCDRecordHeader fromWord(uint32_t word) {
    return {(word & 0x80000000u) != 0, (word & 0x40000000u) != 0, static_cast<uint16_t>((word >> 16) & 0x3FFFu),
            static_cast<uint8_t>((word >> 12) & 0xFu), static_cast<uint16_t>(word & kMaxLength)};
  }
};

// Error flags.
inline constexpr uint32_t kVCDErrorBufferOverflow = 0x1;  // a payload did not fit the buffer
inline constexpr uint32_t kVCDErrorBrokenSequence = 0x2;  // a record's packets did not follow each other

// RTP payload types of the metadata stream.
inline constexpr uint32_t kVCDFirstPayloadType = 98;
inline constexpr uint32_t kVCDLastPayloadType = 102;
inline constexpr uint32_t kVCDRtpHeaderSize = 12;

// The buffer's positions (see the diagram above), for checks and tests.
struct VCDBufferPositions {
  uint32_t recordEnd;
  uint32_t readPos;
  uint32_t streamEnd;
  uint32_t capacity;
};

class C_VCDLayerDecoder_RTP_Base {
 public:
  /* slot 0 */ virtual ~C_VCDLayerDecoder_RTP_Base() = default;
  /* slot 1 */ [[nodiscard]] virtual bool decodePacket(C_BitReader& packet) = 0;
  /* slot 2 */ [[nodiscard]] virtual bool decodePacket(const uint8_t* data, uint32_t size) = 0;
  /* slot 3 */ virtual bool setAlgorithmVersion(uint32_t version) = 0;
  /* slot 4 */ [[nodiscard]] virtual uint16_t getSequenceNumber() = 0;
  /* slot 5 */ [[nodiscard]] virtual uint32_t getTimestamp() = 0;
  /* slot 6 */ [[nodiscard]] virtual bool getMarker() = 0;
  /* slot 7 */ [[nodiscard]] virtual bool isRecordComplete() = 0;
  /* slot 8 */ [[nodiscard]] virtual bool nextRecord() = 0;
  /* slot 9 */ [[nodiscard]] virtual bool isValid() { return true; }
  /* slot 10 */ virtual void reset() = 0;
  /* slot 11 */ [[nodiscard]] virtual uint8_t getRecordLayer() = 0;
  /* slot 12 */ [[nodiscard]] virtual uint16_t getRecordType() = 0;
  /* slot 13 */ virtual C_BitReader& getRecordReader(C_BitReader& out) = 0;
  /* slot 14 */ [[nodiscard]] virtual uint32_t getRecordSize() = 0;
  /* slot 15 */ [[nodiscard]] virtual const uint8_t* getRecordData() = 0;
  /* slot 16 */ [[nodiscard]] virtual uint32_t getErrorFlags() = 0;
  /* slot 17 */ [[nodiscard]] virtual bool readType58(VCDType58Record& record) = 0;
  /* slot 18 */ [[nodiscard]] virtual bool readType0(uint16_t& a, uint32_t& b, uint32_t& c) = 0;
  /* slot 19 */ [[nodiscard]] virtual bool readType0Times(uint16_t& kind, uint64_t& first, uint64_t& second) = 0;
  /* slot 20 */ [[nodiscard]] virtual bool readType1(uint16_t& value, uint16_t& width, uint16_t& height) = 0;
  /* slot 21 */ [[nodiscard]] virtual bool readType2Mask(uint32_t& mask) = 0;
  /* slot 22 */ [[nodiscard]] virtual bool readMotionMap(VCDMotionMap& map) = 0;
  /* slot 23 */ [[nodiscard]] virtual bool readBlockTrackingMap(VCDBlockTrackingMap& map) = 0;
  /* slot 24 */ [[nodiscard]] virtual bool readPolarBlockTrackingMap(VCDPolarBlockTrackingMap& map) = 0;
  /* slot 25 */ [[nodiscard]] virtual bool readType5Mask(uint32_t& mask) = 0;
  /* slot 26 */ [[nodiscard]] virtual bool readType7(uint32_t& a, uint32_t bc[2]) = 0;
  /* slot 27 */ [[nodiscard]] virtual bool readTrajectories(VCDTrajectory& trajectory) = 0;
  /* slot 28 */ [[nodiscard]] virtual bool readType10List(VCDType10List& list) = 0;
  /* slot 29 */ [[nodiscard]] virtual bool readType79List(VCDType79List& list) = 0;
  /* slot 30 */ [[nodiscard]] virtual bool readType8(uint32_t& a, uint16_t& b, C_BitReader& rest) = 0;
  /* slot 31 */ [[nodiscard]] virtual bool readType16(uint32_t& a, uint32_t& b, uint32_t& c) = 0;
  /* slot 32 */ [[nodiscard]] virtual bool readType17(uint32_t& a, uint32_t& b, uint32_t& c) = 0;
  /* slot 33 */ [[nodiscard]] virtual bool readType18(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) = 0;
  /* slot 34 */ [[nodiscard]] virtual bool readType56(VCDType56Record& record) = 0;
  /* slot 35 */ [[nodiscard]] virtual bool readType50(VCDType50Record& record) = 0;
  /* slot 36 */ [[nodiscard]] virtual bool readType67Data(VCDType67Data& data) = 0;
  /* slot 37 */ [[nodiscard]] virtual bool readType48(uint8_t& value, uint8_t* block) = 0;
  /* slot 38 */ [[nodiscard]] virtual bool readType51List(uint16_t* values, int capacity) = 0;
  /* slot 39 */ [[nodiscard]] virtual bool readType71Map(VCDType71Map& map) = 0;
  /* slot 40 */ [[nodiscard]] virtual bool readType72Map(VCDType72Map& map) = 0;
  /* slot 41 */ [[nodiscard]] virtual bool readType76Flags(bool& a, bool& b, bool& c, bool& d) = 0;
  /* slot 42 */ [[nodiscard]] virtual bool readType38List(VCDType38List& list) = 0;
  /* slot 43 */ [[nodiscard]] virtual bool readBoxes73(VCDBoxList& boxes) = 0;
  /* slot 44 */ [[nodiscard]] virtual bool readBoxes74(VCDBoxList& boxes) = 0;
};

// The record stream over a caller's buffer; the RTP side is the derived class.
class C_VCDLayerDecoder : public C_VCDLayerDecoder_RTP_Base {
 public:
  // No buffer: every non-empty append fails with the buffer message until
  // setBuffer is called.
  C_VCDLayerDecoder() = default;
  explicit C_VCDLayerDecoder(C_BitWriter buffer) { setBuffer(buffer); }
  ~C_VCDLayerDecoder() override = default;
  // A copy would share the buffer with the original.
  C_VCDLayerDecoder(const C_VCDLayerDecoder&) = delete;
  C_VCDLayerDecoder& operator=(const C_VCDLayerDecoder&) = delete;

  // Heap objects go through the tracked allocator; the factories answer null
  // when no memory is left.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* pointer) noexcept;

  // Borrows the writer's array (from its start, its whole size) as the stream
  // buffer, empty; error flags 0, no record, signed centres, no deferral,
  // algorithm version 0.
  void setBuffer(C_BitWriter buffer);

  // Appends stream bytes and takes the next packet. A discontinuity first
  // drops everything buffered (reset). Bytes that do not fit set error bit 0,
  // log the buffer message and are retried once into the emptied buffer;
  // false when they do not fit even there (the buffer is then empty). After a
  // deferNextRecord, true once without taking a packet; otherwise the result
  // of nextRecord. False for null data with a size.
  [[nodiscard]] bool appendPayload(const uint8_t* data, uint32_t size, bool discontinuity);
  // The source's unread whole bytes (from its next byte boundary); the entry
  // for a stream without RTP. The source is not moved.
  [[nodiscard]] bool appendData(C_BitReader& source, bool discontinuity);
  // The next append stores its bytes without taking a packet.
  void deferNextRecord() { m_defer = true; }

  // The header of the next buffered packet, not consumed; false when fewer
  // than four bytes are buffered.
  [[nodiscard]] bool peekPacketHeader(uint16_t& type, uint16_t& length, int& layer) const;

  // Looks ahead for the next whole record of `type` without moving the
  // decoder: its payload is gathered into `collect` (rewound first) and `out`
  // aimed at the gathered bytes. A complete current record of the type is the
  // answer itself; an unfinished one of the type is continued from the
  // buffered packets. A broken sequence inside the wanted record sets error
  // bit 1 and starts over. False, `out` untouched, when no such record is
  // complete in the buffer or the record does not fit `collect`.
  [[nodiscard]] bool findRecord(uint16_t type, C_BitWriter& collect, C_BitReader& out);

  [[nodiscard]] bool isRecordComplete() override { return m_recordComplete; }
  // Takes the next buffered packet: true when one was taken (a first packet
  // or a continuation of the current record); false when no whole packet is
  // buffered (nothing consumed). A completed record is dropped first.
  // Continuations without their first packet are skipped (error bit 1).
  [[nodiscard]] bool nextRecord() override;
  [[nodiscard]] bool isValid() override { return true; }
  // Empties the buffer and the record and clears the error flags. The record
  // type and layer and the defer flag stay.
  void reset() override;
  [[nodiscard]] uint8_t getRecordLayer() override { return m_recordLayer; }
  [[nodiscard]] uint16_t getRecordType() override { return m_recordType; }
  // out := a cursor over the current record's payload, position 0.
  C_BitReader& getRecordReader(C_BitReader& out) override;
  [[nodiscard]] uint32_t getRecordSize() override { return m_recordEnd; }
  // The payload's first byte: the buffer's start. The object decoders join
  // chunks in place, so a caller may hand this record to one as writable
  // bytes (the buffer is the caller's own); it stays until the next packet is
  // taken or the decoder is reset.
  [[nodiscard]] const uint8_t* getRecordData() override { return m_buffer; }
  [[nodiscard]] uint8_t* recordBytes() { return m_buffer; }
  [[nodiscard]] uint32_t getErrorFlags() override { return m_errorFlags; }

  // Typed readers: each answers false, writing nothing, when the current
  // record is not of its type(s); else the result of its payload reader
  // (vcd_record_readers.h, vcd_grid_readers.h).
  [[nodiscard]] bool readType58(VCDType58Record& record) override;
  [[nodiscard]] bool readType0(uint16_t& a, uint32_t& b, uint32_t& c) override;
  [[nodiscard]] bool readType0Times(uint16_t& kind, uint64_t& first, uint64_t& second) override;
  [[nodiscard]] bool readType1(uint16_t& value, uint16_t& width, uint16_t& height) override;
  [[nodiscard]] bool readType2Mask(uint32_t& mask) override;
  [[nodiscard]] bool readMotionMap(VCDMotionMap& map) override;
  [[nodiscard]] bool readBlockTrackingMap(VCDBlockTrackingMap& map) override;
  [[nodiscard]] bool readPolarBlockTrackingMap(VCDPolarBlockTrackingMap& map) override;
  [[nodiscard]] bool readType5Mask(uint32_t& mask) override;
  [[nodiscard]] bool readType7(uint32_t& a, uint32_t bc[2]) override;  // types 7 and 75
  // Type 6, with the decoder's signed-centre flag.
  [[nodiscard]] bool readTrajectories(VCDTrajectory& trajectory) override;
  [[nodiscard]] bool readType10List(VCDType10List& list) override;
  [[nodiscard]] bool readType79List(VCDType79List& list) override;
  [[nodiscard]] bool readType8(uint32_t& a, uint16_t& b, C_BitReader& rest) override;
  [[nodiscard]] bool readType16(uint32_t& a, uint32_t& b, uint32_t& c) override;
  [[nodiscard]] bool readType17(uint32_t& a, uint32_t& b, uint32_t& c) override;
  [[nodiscard]] bool readType18(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) override;
  [[nodiscard]] bool readType56(VCDType56Record& record) override;
  [[nodiscard]] bool readType50(VCDType50Record& record) override;
  [[nodiscard]] bool readType67Data(VCDType67Data& data) override;
  [[nodiscard]] bool readType48(uint8_t& value, uint8_t* block) override;
  [[nodiscard]] bool readType51List(uint16_t* values, int capacity) override;
  [[nodiscard]] bool readType71Map(VCDType71Map& map) override;
  [[nodiscard]] bool readType72Map(VCDType72Map& map) override;
  [[nodiscard]] bool readType76Flags(bool& a, bool& b, bool& c, bool& d) override;
  [[nodiscard]] bool readType38List(VCDType38List& list) override;
  [[nodiscard]] bool readBoxes73(VCDBoxList& boxes) override;  // types 69 and 73
  [[nodiscard]] bool readBoxes74(VCDBoxList& boxes) override;  // types 70 and 74

  // Typed readers without a slot.
  // Type 60: as type 48, but false without a block.
  [[nodiscard]] bool readType60(uint8_t& value, uint8_t* block);
  [[nodiscard]] bool readTrajectories65(VCDTrajectory& trajectory);
  [[nodiscard]] bool readTrajectories66(VCDTrajectory& trajectory);
  [[nodiscard]] bool readBoxes(VCDBoxList& boxes);  // types 73 and 74
  [[nodiscard]] bool readType1Ext(uint16_t& value, uint16_t& width, uint16_t& height, uint16_t& d);
  [[nodiscard]] bool readType4097(uint32_t& word);
  [[nodiscard]] bool readIlluminationMap(VCDIlluminationMap& map);
  [[nodiscard]] bool readType32Flags(uint32_t& value, uint16_t& flags);
  [[nodiscard]] bool readType78(uint32_t& word);

  [[nodiscard]] uint32_t getAlgorithmVersion() const { return m_algorithmVersion; }
  [[nodiscard]] bool signedCentre() const { return m_signedCentre; }
  [[nodiscard]] VCDBufferPositions positions() const { return {m_recordEnd, m_readPos, m_streamEnd, m_capacity}; }
  // Bytes moved inside the buffer since setBuffer (compaction, records put in
  // place), for the cost figures of the benchmark.
  [[nodiscard]] uint64_t bytesMoved() const { return m_bytesMoved; }

 protected:
  // setAlgorithmVersion's half that the record side keeps.
  bool storeAlgorithmVersion(uint32_t version);

 private:
  [[nodiscard]] C_BitReader recordReader() const { return C_BitReader(m_buffer, m_recordEnd); }
  // False unless the current record is of `type`; else Read over its payload.
  template <auto Read, typename... Out>
  [[nodiscard]] bool readTyped(uint16_t type, Out&&... out);
  // Moves n bytes within the buffer from `from` to `to` (to <= from).
  void moveDown(uint32_t to, uint32_t from, uint32_t n);
  // Reads the packet header at `at`; false when the packet is not whole yet.
  [[nodiscard]] bool wholePacketAt(uint32_t at, VCDRecordHeader& header) const;

  uint8_t m_recordLayer = 0;
  uint16_t m_recordType = 0;
  bool m_recordComplete = false;
  // A record's first packet was taken and its last one not yet. Kept apart
  // from the payload size, so a first packet with an empty payload still
  // takes its continuations.
  bool m_recordOpen = false;
  uint8_t* m_buffer = nullptr;
  uint32_t m_capacity = 0;
  uint32_t m_recordEnd = 0;
  uint32_t m_readPos = 0;
  uint32_t m_streamEnd = 0;
  uint32_t m_errorFlags = 0;
  uint32_t m_algorithmVersion = 0;
  bool m_signedCentre = true;
  bool m_defer = false;
  uint64_t m_bytesMoved = 0;
};

class C_VCDLayerDecoder_RTP : public C_VCDLayerDecoder {
 public:
  C_VCDLayerDecoder_RTP() = default;
  explicit C_VCDLayerDecoder_RTP(C_BitWriter buffer) : C_VCDLayerDecoder(buffer) {}
  ~C_VCDLayerDecoder_RTP() override = default;

  // Checks one RTP packet and appends its payload (the reader's whole bytes
  // from its next byte boundary; the reader is not moved). False, with
  // nothing stored or appended, for a packet under 12 bytes, a payload type
  // outside 98..102 (logged), CSRCs or an extension that do not fit, or a
  // padding count of 0 or beyond the payload. An accepted packet's sequence
  // number, timestamp and marker are kept; a sequence number other than the
  // last + 1 (mod 2^16) is a gap: logged (not for the first packet) and the
  // buffer dropped before the payload is appended. Otherwise the result of
  // appendPayload.
  [[nodiscard]] bool decodePacket(C_BitReader& packet) override;
  [[nodiscard]] bool decodePacket(const uint8_t* data, uint32_t size) override;
  // Keeps the version; centres of type-6 trajectories are signed unless the
  // version's family (bits 31..16) is 0x0007. Returns that flag.
  bool setAlgorithmVersion(uint32_t version) override { return storeAlgorithmVersion(version); }
  [[nodiscard]] uint16_t getSequenceNumber() override { return m_sequence; }
  [[nodiscard]] uint32_t getTimestamp() override { return m_timestamp; }
  [[nodiscard]] bool getMarker() override { return m_marker; }

 private:
  uint16_t m_sequence = 0;
  uint32_t m_timestamp = 0;
  bool m_marker = false;
  bool m_sequenceSeen = false;
};

// Factories: the object from the tracked allocator, or null when none is left.
[[nodiscard]] C_VCDLayerDecoder_RTP* createVCDLayerDecoderRTP(C_BitWriter buffer);
[[nodiscard]] C_VCDLayerDecoder_RTP* createVCDLayerDecoderRTP(uint8_t* data, uint32_t capacity);
