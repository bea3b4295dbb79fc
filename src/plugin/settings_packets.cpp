// Settings packets: the tag 7 and tag 1 payloads and the stored settings list.
#include "plugin/settings_packets.h"

#include <cmath>

namespace settings_packets {

namespace {
// Bits of the tag 1 flags byte.
constexpr uint8_t kBitF1 = 0x40;
constexpr uint8_t kBitF2 = 0x20;
constexpr uint8_t kBitF3 = 0x10;
constexpr uint8_t kBitF4 = 0x08;
constexpr uint8_t kBitF5 = 0x01;
// The first payload byte of every tag 1 packet the plug-in writes.
constexpr uint8_t kMotionPayloadLead = 1;
// The first two payload bytes of the stored tag 7 packet.
constexpr uint8_t kBlockPayloadLead0 = 0;
constexpr uint8_t kBlockPayloadLead1 = 1;

int32_t flag(uint8_t flags, uint8_t bit) { return (flags & bit) != 0 ? 1 : 0; }

uint8_t valueByte(float value) {
  if (std::isnan(value) || value < 0.0f) return 0;
  if (value > 255.0f) return 255;
  return static_cast<uint8_t>(value);
}
}  // namespace

size_t listLength(const uint8_t* list, size_t size) {
  return walkPackets(list, size, [](const Packet&) {});
}

BlockSettings blockSettingsOf(const BlockConfig& config) {
  return BlockSettings{
      static_cast<uint8_t>(config.optionByte),
      static_cast<uint8_t>(clampThresholdByte(thresholdToByte(static_cast<float>(config.threshold)))),
      static_cast<uint16_t>(config.minObjectSize),
  };
}

void applyBlockPayload(const uint8_t* payload, BlockConfig* config) {
  config->optionByte = payload[2];
  config->threshold = clampThreshold(byteToThreshold(static_cast<float>(payload[3])));
  config->minObjectSize = byte_order::loadBE16(payload + 4);
}

MotionSettings motionSettingsOf(const uint8_t* payload) {
  const uint8_t flags = payload[1];
  return MotionSettings{
      flag(flags, kBitF1),
      flag(flags, kBitF2),
      flag(flags, kBitF3),
      flag(flags, kBitF4),
      flag(flags, kBitF5),
      static_cast<float>(payload[2]),
      byte_order::loadBE16(payload + 3),
  };
}

void writeMotionList(const MotionSettings& settings, uint8_t (&list)[kMotionListSize]) {
  list[0] = kLeadByte;
  list[1] = kTagMotion;
  byte_order::storeBE16(list + 2, kMotionPayloadSize);
  uint8_t* payload = list + kHeaderSize;
  payload[0] = kMotionPayloadLead;
  payload[1] = static_cast<uint8_t>((settings.f1 != 0 ? kBitF1 : 0) | (settings.f2 != 0 ? kBitF2 : 0) |
                                    (settings.f3 != 0 ? kBitF3 : 0) | (settings.f4 != 0 ? kBitF4 : 0) |
                                    (settings.f5 != 0 ? kBitF5 : 0));
  payload[2] = valueByte(settings.detectorValue);
  byte_order::storeBE16(payload + 3, settings.detectorWord);
  uint8_t* end = payload + kMotionPayloadSize;
  for (size_t i = 0; i < kEndMarkSize; ++i) end[i] = 0;
}

StoredSettingsList::StoredSettingsList() : bytes_{} {
  bytes_[0] = kLeadByte;
  bytes_[1] = kTagBlock;
  byte_order::storeBE16(bytes_.data() + 2, kBlockPayloadSize);
  bytes_[kPayload + 0] = kBlockPayloadLead0;
  bytes_[kPayload + 1] = kBlockPayloadLead1;
}

BlockSettings StoredSettingsList::settings() const {
  return BlockSettings{bytes_[kPayload + 2], bytes_[kPayload + 3], byte_order::loadBE16(bytes_.data() + kPayload + 4)};
}

void StoredSettingsList::storePayload(const uint8_t* payload) {
  for (size_t i = 0; i < kBlockPayloadSize; ++i) bytes_[kPayload + i] = payload[i];
}

bool StoredSettingsList::follow(const BlockConfig& config) {
  const BlockSettings now = blockSettingsOf(config);
  uint8_t wanted[4] = {now.optionByte, now.sensitivity, 0, 0};
  byte_order::storeBE16(wanted + 2, now.minObjectSize);
  bool changed = false;
  for (size_t i = 0; i < 4; ++i) {
    uint8_t& stored = bytes_[kPayload + 2 + i];
    if (stored != wanted[i]) {
      stored = wanted[i];
      changed = true;
    }
  }
  return changed;
}

}  // namespace settings_packets
