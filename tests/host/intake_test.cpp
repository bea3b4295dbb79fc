// Metadata intake through the host interface: the built module loaded with
// dlopen, fed RTP payloads with their headers, answering with alarm changes.
#include <gtest/gtest.h>

#include <vector>

#include "host/module.h"
#include "support/config_blob.h"
#include "support/stream_builder.h"

namespace {

using namespace streamtest;

hosttest::Module& module() {
  static hosttest::Module m;
  return m;
}

void noRepaint(void*, const Gdiplus::Rect*) {}

struct Alarm {
  uint64_t time;
  uint32_t state;
};

void recordAlarm(void* context, Time64 time, uint32_t state) {
  static_cast<std::vector<Alarm>*>(context)->push_back({time.value, state});
}

class HostIntake : public ::testing::Test {
 protected:
  void SetUp() override {
    plugin = module().create(nullptr, nullptr, noRepaint, nullptr);
    ASSERT_NE(plugin, nullptr);
  }
  void TearDown() override { module().destroy(plugin); }

  void listen() {
    plugin->setAlarmCallback(recordAlarm, &alarms);
    ASSERT_EQ(alarms.size(), 1u);  // the state at registration
    EXPECT_EQ(alarms[0].state, 0u);
    alarms.clear();
  }
  void send(const Bytes& payload) {
    const RtpHeader header = sequence.next();
    plugin->processVcaData(Time64(time), payload.data(), static_cast<int>(payload.size()), header.data());
    time += 3600;
  }
  std::vector<uint32_t> states() const {
    std::vector<uint32_t> out;
    for (const Alarm& a : alarms) out.push_back(a.state);
    return out;
  }

  VcaUiPluginBase* plugin = nullptr;
  std::vector<Alarm> alarms;
  RtpSequence sequence{65530};  // wraps during the longer tests
  uint64_t time = 90000;
};

// Header, a one-bit map with a blob x blob square at (2, 2), and stream alarm bits.
Bytes frame(uint16_t width, uint16_t height, uint32_t columns, uint32_t rows, uint32_t blob, uint32_t streamBits) {
  MotionMapSpec map;
  map.columns = columns;
  map.rows = rows;
  map.cells = rectangleCells(columns, rows, 2, 2, blob, blob);
  return PayloadBuilder().frameHeader(1, width, height).motionMap(map).alarmBits(streamBits).bytes();
}

TEST_F(HostIntake, DefaultFlagsReportTheStreamsAlarmBits) {
  listen();
  for (uint32_t bits : {0u, 3u, 3u, 0x100u, 0u}) send(frame(176, 144, 33, 26, 10, bits));
  EXPECT_EQ(states(), (std::vector<uint32_t>{3, 0x100, 0}));
  ASSERT_EQ(alarms.size(), 3u);
  EXPECT_EQ(alarms[0].time, 90000u + 3600);
}

TEST_F(HostIntake, OwnDecisionRaisesOnceAndClears) {
  plugin->setMode(1, 0x0004, 0);
  listen();
  send(frame(176, 144, 33, 26, 2, 0x55));  // 4 cells reach the default minimum of 4
  send(frame(176, 144, 33, 26, 3, 0x55));  // still raised: no callback
  send(frame(176, 144, 33, 26, 0, 0x55));  // no motion
  EXPECT_EQ(states(), (std::vector<uint32_t>{128, 0}));
}

TEST_F(HostIntake, FrameOfAnotherSizeUsesTheStreamBits) {
  plugin->setMode(1, 0x0004, 0);
  listen();
  send(frame(352, 288, 33, 26, 5, 0x44));  // the configuration says 176 x 144
  send(frame(352, 288, 33, 26, 5, 0));
  EXPECT_EQ(states(), (std::vector<uint32_t>{0x44, 0}));
}

TEST_F(HostIntake, OwnDecisionJudgesFramesOfTheConfiguredImageSize) {
  // A motion configuration of 0x7A510008 over a 352 x 288 image: version word,
  // the grid record (image size, option byte, threshold, minimum size, the
  // 33 x 26 grid of 5 x 5 cells at (5, 6), every cell in the area), end mark.
  const testblob::Blob config = testblob::Blob()
                                    .u32(0x7A510008)
                                    .record(8, testblob::Blob()
                                                   .u16(352)
                                                   .u16(288)
                                                   .u8(90)
                                                   .u16(5)
                                                   .u16(4)
                                                   .u8(33).u8(26).u8(5).u8(5).u8(5).u8(6)
                                                   .append(testblob::fullMask(33, 26)))
                                    .end();
  ASSERT_EQ(plugin->setConfiguration(0x7A510008, config.data(), config.length()), 0);
  plugin->setMode(1, 0x0004, 0);
  listen();
  send(frame(352, 288, 33, 26, 2, 0x44));  // judged: a blob of 4 cells
  send(frame(176, 144, 33, 26, 2, 0x44));  // another size: the stream's bits
  EXPECT_EQ(states(), (std::vector<uint32_t>{128, 0x44}));
}

TEST_F(HostIntake, BlockFormatAlgorithmJudgesEveryMap) {
  // The block format: magic, version 3, threshold twice, minimum size, option
  // and reserved bytes, the 33 x 26 grid of 5 x 5 cells at (5, 6), all cells in.
  BitWriter w;
  w.put(0x7A51, 16);
  w.put(3, 16);
  w.put(5, 16);
  w.put(5, 16);
  w.put(4, 16);  // minimum object size
  w.put(90, 8);
  w.put(0, 8);
  for (uint32_t b : {33u, 26u, 5u, 5u, 5u, 6u}) w.put(b, 8);
  for (int i = 0; i < 33 * 26; ++i) w.put(1, 1);
  Bytes block = w.bytes();
  block.resize(512, 0);
  // Select the block algorithm first, so the blob needs no conversion.
  ASSERT_EQ(plugin->setConfiguration(0x7A510003, nullptr, 0), 0);
  ASSERT_EQ(plugin->setConfiguration(0x7A510003, block.data(), static_cast<int>(block.size())), 0);
  plugin->setMode(1, 0x0004, 0);
  listen();
  send(frame(352, 288, 33, 26, 2, 0x44));
  send(frame(704, 576, 33, 26, 1, 0x44));
  EXPECT_EQ(states(), (std::vector<uint32_t>{128, 0}));
}

// With the own decision, every change of the decided state reaches the host
// once, however a frame's records are split over payloads.
TEST_F(HostIntake, OwnDecisionReportsEachChangeOnceWhateverThePayloads) {
  MotionMapSpec blob;  // a 2 x 2 blob: reaches the minimum size of 4
  blob.columns = 33;
  blob.rows = 26;
  blob.cells = rectangleCells(33, 26, 2, 2, 2, 2);
  MotionMapSpec none = blob;
  none.cells = rectangleCells(33, 26, 0, 0, 0, 0);
  const Bytes headerAndBlob = PayloadBuilder().frameHeader(1, 176, 144).motionMap(blob).bytes();
  const Bytes headerAndNone = PayloadBuilder().frameHeader(1, 176, 144).motionMap(none).bytes();
  const Bytes header = PayloadBuilder().frameHeader(1, 176, 144).bytes();
  const Bytes mapNone = PayloadBuilder().motionMap(none).bytes();
  const Bytes alarmBits3 = PayloadBuilder().alarmBits(3).bytes();
  struct Case {
    const char* name;
    std::vector<Bytes> payloads;
    std::vector<uint32_t> states;
  };
  const Case cases[] = {
      {"blob, then none", {headerAndBlob, headerAndNone}, {128, 0}},
      {"blob, then header and map apart", {headerAndBlob, header, mapNone}, {128, 0}},
      {"the same, then blob", {headerAndBlob, header, mapNone, headerAndBlob}, {128, 0, 128}},
      {"stream bits between two blobs", {headerAndBlob, alarmBits3, headerAndBlob}, {128}},
      {"stream bits between two nones", {headerAndNone, alarmBits3, headerAndNone}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plugin->setMode(1, 0x0004, 0);  // forgets the state of the case before
    alarms.clear();
    listen();
    for (const Bytes& payload : c.payloads) send(payload);
    EXPECT_EQ(states(), c.states);
  }
}

TEST_F(HostIntake, DisplayOffDecodesNothing) {
  plugin->setMode(1, 0x1000, 0);
  listen();
  send(frame(176, 144, 33, 26, 5, 7));
  EXPECT_TRUE(alarms.empty());
  // The packet's time was still taken: a new callback hears it.
  plugin->setAlarmCallback(recordAlarm, &alarms);
  ASSERT_EQ(alarms.size(), 1u);
  EXPECT_EQ(alarms[0].time, 90000u);
  EXPECT_EQ(alarms[0].state, 0u);
}

TEST_F(HostIntake, NoCallbackNoReports) {
  plugin->setMode(1, 0x0004, 0);
  send(frame(176, 144, 33, 26, 5, 0));
  // The state was taken without a callback; registering reports it.
  plugin->setAlarmCallback(recordAlarm, &alarms);
  ASSERT_EQ(alarms.size(), 1u);
  EXPECT_EQ(alarms[0].state, 128u);
}

TEST_F(HostIntake, GridChangeReinitialisesTheDetector) {
  plugin->setMode(1, 0x0004, 0);
  listen();
  send(frame(176, 144, 33, 26, 0, 0));
  send(frame(176, 144, 20, 16, 2, 0));  // judged on the new 20 x 16 grid
  send(frame(176, 144, 20, 16, 1, 0));
  send(frame(176, 144, 33, 26, 2, 0));
  EXPECT_EQ(states(), (std::vector<uint32_t>{128, 0, 128}));
}

TEST_F(HostIntake, BadPayloadsAndHeaders) {
  plugin->setMode(1, 0x0004, 0);
  listen();
  const Bytes cut = frame(176, 144, 33, 26, 5, 0);
  for (size_t n : {0, 1, 3, 5, 12, 20}) {  // all cut before the map ends
    send(Bytes(cut.begin(), cut.begin() + static_cast<ptrdiff_t>(n)));
  }
  plugin->processVcaData(Time64(1), nullptr, 50, nullptr);
  send(packet(false, false, RecordType::kFrameHeader, 0, frameHeader(1, 176, 144), 4000));
  EXPECT_TRUE(alarms.empty());
  send(frame(176, 144, 33, 26, 5, 0));
  EXPECT_EQ(states(), (std::vector<uint32_t>{128}));
}

}  // namespace
