// Settings packet lists: the walker and its bounds, the tag 7 and tag 1
// payloads and the stored settings list.
#include "plugin/settings_packets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace settings_packets;
using Bytes = std::vector<uint8_t>;

struct Seen {
  uint8_t lead;
  uint8_t tag;
  uint16_t length;
  size_t offset;  // of the payload in the list
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> walk(const Bytes& list, size_t size, size_t* walked = nullptr) {
  std::vector<Seen> seen;
  const size_t n = walkPackets(list.data(), size, [&](const Packet& p) {
    seen.push_back({p.lead, p.tag, p.length, static_cast<size_t>(p.payload - list.data())});
  });
  if (walked != nullptr) *walked = n;
  return seen;
}

// A list of three packets and the end mark, 29 bytes.
const Bytes kThreePackets = {
    0x00, 0x07, 0x00, 0x06, 0x00, 0x01, 90, 255, 0x00, 0x04,  // tag 7, length 6
    0x00, 0x03, 0x00, 0x02, 0xAA, 0xBB,                       // tag 3, length 2: skipped by the plug-in
    0x00, 0x01, 0x00, 0x05, 0x01, 0x49, 7, 0x12, 0x34,        // tag 1, length 5
    0x00, 0x00, 0x00, 0x00,                                   // end mark
};

TEST(SettingsPackets, WalkVisitsEachPacketUpToTheEndMark) {
  size_t walked = 0;
  const std::vector<Seen> expected = {{0, 7, 6, 4}, {0, 3, 2, 14}, {0, 1, 5, 20}};
  EXPECT_EQ(walk(kThreePackets, kThreePackets.size(), &walked), expected);
  EXPECT_EQ(walked, kThreePackets.size());
  // Without a bound the end mark alone stops it, at the same place.
  EXPECT_EQ(walk(kThreePackets, kUnknownSize, &walked), expected);
  EXPECT_EQ(walked, kThreePackets.size());
  EXPECT_EQ(listLength(kThreePackets.data(), kThreePackets.size()), kThreePackets.size());
}

TEST(SettingsPackets, EndMarkNeedsOnlyZeroLengthBytes) {
  // Bytes 0..1 of the end packet do not matter; what follows it is not read.
  const Bytes list = {0x00, 0x09, 0x00, 0x00, 0x00, 0x07, 0x00, 0x06};
  size_t walked = 0;
  EXPECT_TRUE(walk(list, list.size(), &walked).empty());
  EXPECT_EQ(walked, 4u);
}

TEST(SettingsPackets, NullListVisitsNothing) {
  EXPECT_EQ(walkPackets(nullptr, kUnknownSize, [](const Packet&) { FAIL(); }), 0u);
  EXPECT_EQ(listLength(nullptr, 100), 0u);
}

TEST(SettingsPacketsBounds, TruncationSweepNeverVisitsPastTheCut) {
  // Cut the list at every length: only packets wholly inside are visited, and
  // no end mark is found before the last byte.
  for (size_t cut = 0; cut < kThreePackets.size(); ++cut) {
    const Bytes list(kThreePackets.begin(), kThreePackets.begin() + static_cast<long>(cut));
    size_t walked = 1;
    const std::vector<Seen> seen = walk(list, list.size(), &walked);
    EXPECT_EQ(walked, 0u) << cut;
    for (const Seen& s : seen) EXPECT_LE(s.offset + s.length, cut) << cut;
    const size_t complete = cut >= 25 ? 3 : cut >= 16 ? 2 : cut >= 10 ? 1 : 0;
    EXPECT_EQ(seen.size(), complete) << cut;
  }
}

TEST(SettingsPacketsBounds, LengthPastTheEndStopsTheWalk) {
  // A packet declaring 0xFFFF bytes inside a 12-byte list: not visited, and
  // nothing after it either.
  const Bytes list = {0x00, 0x07, 0xFF, 0xFF, 0x00, 0x01, 90, 255, 0x00, 0x04, 0x00, 0x00};
  size_t walked = 1;
  EXPECT_TRUE(walk(list, list.size(), &walked).empty());
  EXPECT_EQ(walked, 0u);
}

TEST(SettingsPackets, KnownPacketsNeedTheirWholePayload) {
  struct Case {
    Packet packet;
    bool block;
    bool motion;
  };
  const uint8_t payload[8] = {};
  const Case cases[] = {
      {{0, kTagBlock, 6, payload}, true, false},   {{0, kTagBlock, 8, payload}, true, false},
      {{0, kTagBlock, 5, payload}, false, false},  {{1, kTagBlock, 6, payload}, false, false},
      {{0, kTagMotion, 5, payload}, false, true},  {{0, kTagMotion, 4, payload}, false, false},
      {{0, kTagMotion, 6, payload}, false, true},  {{0x10, kTagMotion, 5, payload}, false, false},
      {{0, 0x08, 6, payload}, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isBlockPacket(c.packet), c.block) << int(c.packet.lead) << " " << int(c.packet.tag) << " "
                                                << c.packet.length;
    EXPECT_EQ(isMotionPacket(c.packet), c.motion) << int(c.packet.lead) << " " << int(c.packet.tag) << " "
                                                  << c.packet.length;
  }
}

TEST(BlockSettings, PayloadSetsOptionThresholdAndMinimumSize) {
  struct Case {
    uint8_t payload[6];
    int32_t option, threshold, minimum;
  };
  const Case cases[] = {
      {{0, 1, 90, 255, 0x00, 0x04}, 90, 5, 4},      // the defaults' packet
      {{0, 1, 3, 0, 0x01, 0x02}, 3, 5000, 258},     // byte 0 is the largest threshold
      {{9, 9, 200, 128, 0xFF, 0xFF}, 200, 479, 65535},  // bytes 0 and 1 are not interpreted
  };
  for (const Case& c : cases) {
    BlockConfig config{};
    defaultBlockConfig(&config, 0x7A510008);
    BlockConfig expected = config;
    applyBlockPayload(c.payload, &config);
    expected.optionByte = c.option;
    expected.threshold = c.threshold;
    expected.minObjectSize = c.minimum;
    EXPECT_EQ(std::memcmp(&config, &expected, sizeof config), 0) << c.threshold;
  }
}

TEST(BlockSettings, OfTheConfigurationTakesTheLowBitsAndTheThresholdByte) {
  BlockConfig config{};
  defaultBlockConfig(&config, 0x7A510008);
  EXPECT_EQ(blockSettingsOf(config), (BlockSettings{90, 255, 4}));
  config.optionByte = 0x1FE;
  config.threshold = 500;
  config.minObjectSize = 0x10203;
  EXPECT_EQ(blockSettingsOf(config), (BlockSettings{0xFE, 125, 0x0203}));
  config.threshold = 6000;  // clamps
  EXPECT_EQ(blockSettingsOf(config).sensitivity, 0);
}

TEST(MotionSettings, FlagBitsValueAndWord) {
  // Flags byte 0b0100'1001: f1 (bit 6), f4 (bit 3), f5 (bit 0).
  const uint8_t payload[5] = {0x01, 0x49, 7, 0x12, 0x34};
  const MotionSettings s = motionSettingsOf(payload);
  EXPECT_EQ((std::vector<int32_t>{s.f1, s.f2, s.f3, s.f4, s.f5}), (std::vector<int32_t>{1, 0, 0, 1, 1}));
  EXPECT_EQ(s.detectorValue, 7.0f);
  EXPECT_EQ(s.detectorWord, 0x1234);
  // Bits 7, 2 and 1 carry nothing.
  const uint8_t others[5] = {0x00, 0x86, 0, 0, 0};
  const MotionSettings none = motionSettingsOf(others);
  EXPECT_EQ((std::vector<int32_t>{none.f1, none.f2, none.f3, none.f4, none.f5}), (std::vector<int32_t>(5, 0)));
}

TEST(MotionSettings, ListRoundTripsThroughThePayload) {
  const MotionSettings s{0, 2, 1, 0, 5, 200.75f, 0xBEEF};  // any non-zero flag counts
  uint8_t list[kMotionListSize];
  std::memset(list, 0xCC, sizeof list);
  writeMotionList(s, list);
  const Bytes expected = {0x00, 0x01, 0x00, 0x05,              // tag 1, length 5
                          0x01, 0x31, 200, 0xBE, 0xEF,         // payload: f2, f3, f5; value 200; word
                          0x00, 0x00, 0x00, 0x00};             // end mark
  EXPECT_EQ(Bytes(list, list + sizeof list), expected);
  EXPECT_EQ(listLength(list, sizeof list), sizeof list);
  const MotionSettings back = motionSettingsOf(list + kHeaderSize);
  EXPECT_EQ((std::vector<int32_t>{back.f1, back.f2, back.f3, back.f4, back.f5}),
            (std::vector<int32_t>{0, 1, 1, 0, 1}));
  EXPECT_EQ(back.detectorValue, 200.0f);
  EXPECT_EQ(back.detectorWord, 0xBEEF);
}

TEST(MotionSettings, ValueOutsideTheByteClamps) {
  struct Case {
    float value;
    uint8_t byte;
  };
  for (const Case c : {Case{-3.5f, 0}, Case{255.9f, 255}, Case{1e9f, 255}, Case{__builtin_nanf(""), 0}}) {
    uint8_t list[kMotionListSize];
    writeMotionList(MotionSettings{0, 0, 0, 0, 0, c.value, 0}, list);
    EXPECT_EQ(list[kHeaderSize + 2], c.byte) << c.value;
  }
}

TEST(StoredSettingsList, StartsAsTagSevenWithEmptySettings) {
  const StoredSettingsList stored;
  const Bytes expected = {0x00, 0x07, 0x00, 0x06,              // tag 7, length 6
                          0x00, 0x01, 0x00, 0x00, 0x00, 0x00,  // payload
                          0x00, 0x00, 0x00, 0x00,              // end mark
                          0x00, 0x00};                         // not part of the list
  EXPECT_EQ(Bytes(stored.data(), stored.data() + kStoredListSize), expected);
  EXPECT_EQ(listLength(stored.data(), kStoredListSize), 14u);
}

TEST(StoredSettingsList, FollowsTheConfigurationAndSaysWhetherAnythingChanged) {
  StoredSettingsList stored;
  BlockConfig config{};
  defaultBlockConfig(&config, 0x7A510008);
  EXPECT_TRUE(stored.follow(config));
  EXPECT_EQ(stored.settings(), (BlockSettings{90, 255, 4}));
  EXPECT_FALSE(stored.follow(config));
  // One changed byte is enough: the low byte of the minimum size.
  config.minObjectSize = 5;
  EXPECT_TRUE(stored.follow(config));
  EXPECT_EQ(stored.settings(), (BlockSettings{90, 255, 5}));
  EXPECT_FALSE(stored.follow(config));
  // The header, the first payload bytes and the end mark never move.
  const Bytes frame = {stored.data()[0], stored.data()[1], stored.data()[2], stored.data()[3],
                       stored.data()[4], stored.data()[5], stored.data()[10], stored.data()[13]};
  EXPECT_EQ(frame, (Bytes{0, 7, 0, 6, 0, 1, 0, 0}));
}

TEST(StoredSettingsList, StorePayloadTakesAllSixBytesAndKeepsTheEndMark) {
  StoredSettingsList stored;
  const uint8_t payload[8] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
  stored.storePayload(payload);
  const Bytes expected = {0x00, 0x07, 0x00, 0x06, 0xA0, 0xA1, 0xA2, 0xA3,
                          0xA4, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(Bytes(stored.data(), stored.data() + kStoredListSize), expected);
}

}  // namespace
