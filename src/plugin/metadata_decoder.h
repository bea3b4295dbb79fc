// The plug-in's own reader of the analytics metadata stream: records of one
// layer range, reassembled from their packets, decoded into one DecodedFrame
// (frame header, status flags, alarm bits, motion map, up to 64 objects with
// their shapes; plugin/decoded_frame.h). The detector, the intake and the
// display plane read the frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "plugin/block_config.h"
#include "plugin/decoded_frame.h"

namespace ZelmovPlus {

// Reassembly buffer for a record split over packets, or a property split over
// chunks. Owns its heap buffer, which grows in 1600-byte steps up to a cap and
// stays allocated for reuse.
class C_VCD_TagPacket {
 public:
  static constexpr uint32_t kGrowStep = 1600;

  // `limit` is the largest payload it assembles; a piece that would pass it
  // drops the whole record as a failed allocation does.
  explicit C_VCD_TagPacket(uint32_t limit) : limit_(limit) {}
  virtual ~C_VCD_TagPacket();
  C_VCD_TagPacket(const C_VCD_TagPacket&) = delete;
  C_VCD_TagPacket& operator=(const C_VCD_TagPacket&) = delete;

  // Adds the unread bytes of `piece`. -1 for a continuation while nothing is
  // being assembled, for a failed allocation and for a payload past the
  // limit; the caller then resets. 0 otherwise.
  [[nodiscard]] int append(bool continuation, bool more, const C_DecodeBitstream& piece);
  // -1 while a record is being assembled. Otherwise points `out` at the
  // collected bytes (valid until the next append), empties the buffer and
  // returns 0.
  [[nodiscard]] int take(C_DecodeBitstream& out);
  // Nothing under way; the buffer stays allocated.
  void reset() {
    length_ = 0;
    complete_ = true;
  }

  [[nodiscard]] uint32_t capacity() const { return capacity_; }
  [[nodiscard]] uint32_t length() const { return length_; }
  [[nodiscard]] bool complete() const { return complete_; }

 private:
  std::unique_ptr<uint8_t[]> buffer_;
  uint32_t capacity_ = 0;
  uint32_t length_ = 0;
  bool complete_ = true;
  uint32_t limit_;
};

class MotionMetadataDecoder {
 public:
  // Caps of the two reassembly buffers. The largest record the decoder uses
  // is a 45 x 35 levels map with 32-bit fields, 1600 bytes; the largest
  // property a type-5 outline with 1000 chain codes, 404 bytes. The caps
  // leave about ten times that room, while a hostile run of continuation
  // packets can no longer take the memory.
  static constexpr uint32_t kLargestMapRecord = 1600;
  static constexpr uint32_t kLargestProperty = 404;
  static constexpr uint32_t kMaxRecordBytes = 10 * C_VCD_TagPacket::kGrowStep;
  static constexpr uint32_t kMaxPropertyBytes = 3 * C_VCD_TagPacket::kGrowStep;
  static_assert(kMaxRecordBytes >= 10 * kLargestMapRecord && kMaxPropertyBytes >= 10 * kLargestProperty);

  MotionMetadataDecoder() = default;
  MotionMetadataDecoder(const MotionMetadataDecoder&) = delete;
  MotionMetadataDecoder& operator=(const MotionMetadataDecoder&) = delete;

  // Borrows the frame record (null detaches) and closes the frame. The caller
  // has cleared or preset the record; only this decoder writes its objects
  // until the next attachFrame.
  void attachFrame(DecodedFrame* frame);
  void setLayer(uint8_t layer) { lowestLayer_ = highestLayer_ = layer; }
  void setLayerRange(uint8_t highest, uint8_t lowest) {
    highestLayer_ = highest;
    lowestLayer_ = lowest;
  }
  // Whether a motion map must be a levels map (true) or a one-bit map to be valid.
  void expectLevels(bool levels) { expectLevels_ = levels; }

  // Decodes one RTP payload into the frame. `gap` (a break in the sequence
  // numbers) closes the frame and drops a half-assembled record first. -1 for
  // a malformed payload; the frame keeps what was decoded before the error.
  // Null data or a length below 1 is an empty payload.
  [[nodiscard]] int decode(const uint8_t* data, int length, bool gap);

  [[nodiscard]] bool frameOpen() const { return frameOpen_; }
  [[nodiscard]] uint8_t lowestLayer() const { return lowestLayer_; }
  [[nodiscard]] uint8_t highestLayer() const { return highestLayer_; }
  [[nodiscard]] bool expectsLevels() const { return expectLevels_; }
  [[nodiscard]] const C_VCD_TagPacket& recordAssembler() const { return records_; }
  [[nodiscard]] const C_VCD_TagPacket& propertyAssembler() const { return properties_; }

 private:
  [[nodiscard]] int decodePayload(const uint8_t* data, int length, bool gap);
  [[nodiscard]] int handleRecord(uint32_t type, C_DecodeBitstream& record);
  [[nodiscard]] int decodeTimeStamps(C_DecodeBitstream& record);
  [[nodiscard]] int decodeFrameHeader(C_DecodeBitstream& record);
  [[nodiscard]] int decodeStatus(C_DecodeBitstream& record);
  [[nodiscard]] int decodeMotionMap(C_DecodeBitstream& record);
  [[nodiscard]] int decodeObject(const uint8_t* data, uint32_t size);
  [[nodiscard]] int decodeAlarmBits(C_DecodeBitstream& record);
  [[nodiscard]] int decodeProperty(uint32_t type, const uint8_t* data, uint32_t size, ObjectRecord& object);
  void clearFrame();
  // Gives entries up to `index` the clear the last frame header owes them.
  void clearObjectsThrough(int index);

  bool frameOpen_ = false;
  DecodedFrame* frame_ = nullptr;
  C_VCD_TagPacket records_{kMaxRecordBytes};
  C_VCD_TagPacket properties_{kMaxPropertyBytes};
  uint8_t lowestLayer_ = 0;
  uint8_t highestLayer_ = 0;
  bool expectLevels_ = false;
  // Object entries written since the frame was last cleared: a frame header
  // clears only those, which keeps the 74 KB record off the per-frame path.
  int touchedObjects_ = kMaxObjects;
  // Entries from clearNext_ to clearEnd_ still owe a frame header's clear;
  // none between two calls of decode.
  int clearNext_ = 0;
  int clearEnd_ = 0;
  // Per entry, the leading bytes of its two code arrays that may be non-zero;
  // the rest of each array is still zero from the last clear.
  struct CodeBytes {
    uint16_t outer = 0;
    uint16_t shape = 0;
  };
  CodeBytes codeBytes_[kMaxObjects] = {};
};

// Reads one shape (property types 4 and 5) into `shape`; the area goes to
// *area when it is not null. -1 when a bit is missing or the count passes
// 1000; the fields read before stay, valid is set only on success. The reader
// is left behind the last field read.
[[nodiscard]] int readObjectShape(C_DecodeBitstream& reader, ObjectShape& shape, uint32_t* area);

// Reads `count` (at most 1000) 3-bit chain codes into `codes`, code i into
// byte i / 2: an even code overwrites the byte with itself in the high nibble,
// an odd one is ORed into the low nibble. Returns the codes read: `count`, or
// fewer when the bits run out, with the codes before the cut stored and the
// reader behind the last whole code. 0 for null `codes`.
[[nodiscard]] uint32_t readChainCodes(C_DecodeBitstream& reader, uint8_t* codes, uint32_t count);

}  // namespace ZelmovPlus
