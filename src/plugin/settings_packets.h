// Settings packet lists: the compact binary lists in which the host changes
// the detector's sensitivity, minimum object size and option flags, and in
// which the plug-in reports them through the settings callback. This file
// holds the list format and its walker, the two packet kinds the plug-in
// knows (tag 7, the block detector settings; tag 1, the motion detector
// settings) and the 16-byte stored list the plug-in reports outside display
// mode 3.
//
// One packet (all multi-byte fields big-endian):
//
//   byte 0      byte 1      bytes 2..3        bytes 4 .. 4+length-1
//   +---------+-----------+-----------------+----------------------+
//   | 0x00    | tag       | payload length  | payload              |
//   +---------+-----------+-----------------+----------------------+
//
// Packets follow each other directly; a packet whose length bytes are both 0
// ends the list (the plug-in writes four zero bytes).
//
// Tag 7 payload (length 6):            Tag 1 payload (length 5):
//   0  0x00 (not interpreted)            0  0x01 (not interpreted)
//   1  0x01 (not interpreted)            1  flags: bit 6 f1, bit 5 f2,
//   2  option byte                             bit 4 f3, bit 3 f4, bit 0 f5
//   3  sensitivity byte (thresholdToByte) 2  detector value (integer part)
//   4  minimum object size, bits 15..8   3  detector word, bits 15..8
//   5  minimum object size, bits 7..0    4  detector word, bits 7..0
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/byte_order.h"
#include "plugin/block_config.h"

namespace settings_packets {

inline constexpr size_t kHeaderSize = 4;
inline constexpr size_t kEndMarkSize = 4;
inline constexpr uint8_t kLeadByte = 0x00;
inline constexpr uint8_t kTagMotion = 0x01;
inline constexpr uint8_t kTagBlock = 0x07;
inline constexpr uint16_t kBlockPayloadSize = 6;
inline constexpr uint16_t kMotionPayloadSize = 5;
// The bound to pass when the list's size is not known (the host interface
// gives none): the walk then relies on the list's end mark alone.
inline constexpr size_t kUnknownSize = SIZE_MAX;

// The stored list: a tag 7 packet, the end mark and two bytes that are not
// part of the list.
inline constexpr size_t kStoredListSize = 16;
static_assert(kHeaderSize + kBlockPayloadSize + kEndMarkSize <= kStoredListSize);
// The display-mode-3 report: one tag 1 packet and the end mark.
inline constexpr size_t kMotionListSize = kHeaderSize + kMotionPayloadSize + kEndMarkSize;
static_assert(kMotionListSize == 13);

// One packet of a list as the walker sees it; `payload` holds `length` bytes.
struct Packet {
  uint8_t lead;  // byte 0, 0 in every packet the plug-in knows
  uint8_t tag;
  uint16_t length;
  const uint8_t* payload;
};

// Walks the packets of `list` from the first and calls visit(const Packet&)
// for each one before the end mark. The walk never reads past `size` bytes:
// it stops at the end mark, at a header that does not fit and at a packet
// whose payload runs past `size` (that packet is not visited). A null list
// visits nothing. Answers the bytes walked through the end mark, or 0 when no
// end mark was reached inside `size`.
//
// With kUnknownSize nothing but the end mark stops the walk: a list without
// one, or whose lengths jump past its end, reads beyond its memory.
template <typename Visit>
size_t walkPackets(const uint8_t* list, size_t size, Visit&& visit) {
  if (list == nullptr) return 0;
  size_t pos = 0;
  while (kHeaderSize <= size - pos) {
    const uint8_t* header = list + pos;
    const uint16_t length = byte_order::loadBE16(header + 2);
    if (length == 0) return pos + kHeaderSize;
    if (length > size - pos - kHeaderSize) return 0;
    visit(Packet{header[0], header[1], length, header + kHeaderSize});
    pos += kHeaderSize + length;
  }
  return 0;
}

// Bytes of a list through its end mark when the end mark lies inside `size`
// bytes and every packet before it fits; 0 otherwise.
[[nodiscard]] size_t listLength(const uint8_t* list, size_t size);

// Whether a packet is a tag 7 (block) or tag 1 (motion) packet with at least
// its payload; shorter ones and other tags are skipped by the plug-in.
[[nodiscard]] constexpr bool isBlockPacket(const Packet& p) {
  return p.lead == kLeadByte && p.tag == kTagBlock && p.length >= kBlockPayloadSize;
}
[[nodiscard]] constexpr bool isMotionPacket(const Packet& p) {
  return p.lead == kLeadByte && p.tag == kTagMotion && p.length >= kMotionPayloadSize;
}

// Payload bytes 2..5 of a tag 7 packet.
struct BlockSettings {
  uint8_t optionByte;
  uint8_t sensitivity;  // thresholdToByte (threshold), clamped and truncated
  uint16_t minObjectSize;
  bool operator==(const BlockSettings&) const = default;
};

// The block configuration's settings: the option byte's and minimum size's
// low bits and the threshold's byte form.
[[nodiscard]] BlockSettings blockSettingsOf(const BlockConfig& config);
// A tag 7 payload (at least 6 bytes) into the block configuration: option
// byte, threshold (byteToThreshold, clamped to 5..5000 and truncated) and
// minimum object size. Nothing else of the record changes.
void applyBlockPayload(const uint8_t* payload, BlockConfig* config);

// The motion detector settings a tag 1 packet carries.
struct MotionSettings {
  int32_t f1, f2, f3, f4, f5;  // 0 or 1
  float detectorValue;
  uint16_t detectorWord;
};

// A tag 1 payload (at least 5 bytes).
[[nodiscard]] MotionSettings motionSettingsOf(const uint8_t* payload);
// The display-mode-3 report: a tag 1 packet with payload 1, the flags byte
// (a flag counts when non-zero), the detector value's integer part (values
// outside 0..255, which no decoder produces, clamp to it; NaN gives 0), the
// detector word, then the end mark.
void writeMotionList(const MotionSettings& settings, uint8_t (&list)[kMotionListSize]);

// The plug-in's stored settings list: bytes 0x00 0x07 0x00 0x06 (tag 7,
// length 6), payload 0x00 0x01 and four bytes that follow the block
// configuration, then 0x00 0x00 0x00 0x00; the last two bytes are not part of
// the list. Reported to the host outside display mode 3.
class StoredSettingsList {
 public:
  // Payload (0, 1, 0, 0, 0, 0).
  StoredSettingsList();

  [[nodiscard]] const uint8_t* data() const { return bytes_.data(); }
  [[nodiscard]] BlockSettings settings() const;
  // The first six payload bytes of a host's tag 7 packet; the header and the
  // end mark stay.
  void storePayload(const uint8_t* payload);
  // Payload bytes 2..5 := the block configuration's settings, byte by byte.
  // True when any byte differed.
  bool follow(const BlockConfig& config);

 private:
  static constexpr size_t kPayload = kHeaderSize;
  std::array<uint8_t, kStoredListSize> bytes_;
};

}  // namespace settings_packets
