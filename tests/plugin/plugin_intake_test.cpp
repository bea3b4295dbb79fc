// processVcaData on the plug-in object: sequence numbers and gaps, the choice
// between the own decision and the stream's alarm bits, alarm bookkeeping and
// the detector's answer to grid changes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "plugin/plugin.h"
#include "support/plugin_access.h"
#include "support/stream_builder.h"

namespace {

using namespace streamtest;
using ZelmovPlus::Plugin;
using ZelmovPlus::PluginTestAccess;

// Must not be null: without a repaint callback the object would be constructed as a search
// plug-in.
void noRepaint(void*, const Gdiplus::Rect*) {}

// The defaulted comparison lets a test check time and state of a call in one step.
struct Alarm {
  uint64_t time;
  uint32_t state;
  bool operator==(const Alarm&) const = default;
};

// The context is the vector handed over at registration, so it has to outlive the callback. The
// raw time value is stored, with no bits masked off.
void recordAlarm(void* context, Time64 time, uint32_t state) {
  static_cast<std::vector<Alarm>*>(context)->push_back({time.value, state});
}

// A plug-in with a recording alarm callback and a packet feeder.
struct Host {
  Host() : plugin(std::make_unique<Plugin>(nullptr, nullptr, noRepaint, nullptr, nullptr)) {}

  // Registering calls the callback at once with the last state. Without the clear, each expected
  // list would start with one extra entry.
  void listen() {
    plugin->setAlarmCallback(recordAlarm, &alarms);
    alarms.clear();  // the call at registration
  }
  // Consecutive sends are numbered without a gap. The increment here and the assignment in
  // sendWithSequence give the same next number: after 100 both leave 101.
  void send(const Bytes& payload) { sendWithSequence(payload, sequence++); }
  // An explicit number also moves the counter, so plain sends continue behind it without a gap.
  // The cast wraps 65535 to 0, as the 16-bit field in the RTP header does.
  void sendWithSequence(const Bytes& payload, uint16_t number) {
    sequence = static_cast<uint16_t>(number + 1);
    const RtpHeader header = rtpHeader(number);
    plugin->processVcaData(Time64(time), payload.data(), static_cast<int>(payload.size()), header.data());
    // Time runs at 90000 ticks per second, so packets are 40 ms apart. The nth packet sent through
    // the host carries 90000 + (n - 1) * 3600.
    time += 3600;
  }
  // Selects `id` with a block configuration of the given grid and minimum size.
  void selectAlgorithm(uint32_t id, int columns, int rows, int minimum, int maskedColumn = -1, int maskedRow = -1) {
    // Goes through the encoded form, so the configuration reaches the plug-in as bytes, as it
    // would from a host. The defaults are those of 0x7A510008 whatever `id` is. A failed ASSERT
    // leaves only this helper, and the test that called it runs on.
    BlockConfig config{};
    defaultBlockConfig(&config, 0x7A510008);
    config.columns = columns;
    config.rows = rows;
    config.minObjectSize = minimum;
    // The mask is indexed by row first. A masked column must come with a masked row, since the
    // default row of -1 is not tested here.
    if (maskedColumn >= 0) config.mask[maskedRow][maskedColumn] = 0;
    uint8_t bytes[kBlockEncodedSize];
    int length = 0;
    ASSERT_EQ(encodeBlockConfig(config, bytes, sizeof bytes, &length), 0);
    ASSERT_EQ(PluginTestAccess::setAlgorithm(*plugin, id, bytes, length), 0);
  }

  std::unique_ptr<Plugin> plugin;
  std::vector<Alarm> alarms;
  uint16_t sequence = 100;
  uint64_t time = 90000;
};

// The blob starts at column 2, row 2 and has blob * blob cells, so 3 gives nine cells and 0 gives
// an empty map.
MotionMapSpec bitMap(uint32_t columns, uint32_t rows, uint32_t blob) {
  MotionMapSpec map;
  map.columns = columns;
  map.rows = rows;
  map.cells = rectangleCells(columns, rows, 2, 2, blob, blob);
  return map;
}

// One frame: header, a one-bit map with a blob x blob square, and stream alarm bits.
Bytes frame(uint16_t width, uint16_t height, uint32_t columns, uint32_t rows, uint32_t blob, uint32_t streamBits) {
  // The alarm bits follow the map in the same packet, so one frame can serve both ways of
  // deciding: the mode flags choose whether the blob or `streamBits` sets the state.
  return PayloadBuilder()
      .frameHeader(1, width, height)
      .motionMap(bitMap(columns, rows, blob))
      .alarmBits(streamBits)
      .bytes();
}

std::vector<uint32_t> states(const std::vector<Alarm>& alarms) {
  std::vector<uint32_t> out;
  for (const Alarm& a : alarms) out.push_back(a.state);
  return out;
}

TEST(PluginIntake, DefaultFlagsReportTheStreamBits) {
  Host h;
  ASSERT_EQ(PluginTestAccess::modeFlags(*h.plugin), 0xFF01u);
  h.listen();
  // Five packets give three calls: the first 0 equals the state already known, and the second 5
  // repeats the first. The first call therefore belongs to the second packet, at 90000 + 3600.
  for (uint32_t bits : {0u, 5u, 5u, 0x80000000u, 0u}) h.send(frame(176, 144, 33, 26, 10, bits));
  EXPECT_EQ(states(h.alarms), (std::vector<uint32_t>{5, 0x80000000u, 0}));
  EXPECT_EQ(h.alarms[0].time, 90000u + 3600);
  // The detector was not used: the map stays valid and the cells as sent.
  EXPECT_EQ(PluginTestAccess::decodedFrame(*h.plugin).motionMap.valid, 1);
  // The last map size is recorded when the detector is given a map, so 0 shows that it never was.
  EXPECT_EQ(PluginTestAccess::lastMapColumns(*h.plugin), 0);
}

TEST(PluginIntake, OwnDecisionJudgesEveryMapBelowSizedAlgorithms) {
  for (uint32_t id : {0x7A510003u, 0x7A510004u, 2u}) {
    Host h;
    // The minimum is inclusive: a blob of 2 x 2 makes exactly 4 cells and raises state 128, a
    // single cell does not.
    h.selectAlgorithm(id, 33, 26, 4);
    h.plugin->setMode(1, 0x0004, 0);
    h.listen();
    // Frames of 352 x 288 against the block format's 176 x 144: judged anyway.
    h.send(frame(352, 288, 33, 26, 2, 0x77));  // 4 cells
    h.send(frame(352, 288, 33, 26, 1, 0x77));  // 1 cell
    EXPECT_EQ(states(h.alarms), (std::vector<uint32_t>{128, 0})) << std::hex << id;
    // The stream sent 0x77, but the own decision replaces it, so the frame ends with the bits of
    // the last verdict, 0. The cleared valid mark shows that the map has been used.
    EXPECT_EQ(PluginTestAccess::decodedFrame(*h.plugin).alarmBits, 0u);
    EXPECT_EQ(PluginTestAccess::decodedFrame(*h.plugin).motionMap.valid, 0);
  }
}

TEST(PluginIntake, FrameOfAnotherSizeUsesTheStreamBits) {
  Host h;
  ASSERT_EQ(PluginTestAccess::currentAlgorithmId(*h.plugin), 0x7A510008u);
  ASSERT_EQ(PluginTestAccess::blockConfig(*h.plugin).imageWidth, 176);
  h.plugin->setMode(1, 0x0004, 0);
  h.listen();
  // This algorithm is bound to its image size. 352 x 288 does not match 176 x 144, so the 25-cell
  // blob is not judged and the stream's 0x21 is reported.
  h.send(frame(352, 288, 33, 26, 5, 0x21));
  EXPECT_FALSE(PluginTestAccess::frameFitsConfiguration(*h.plugin));
  // Now the size matches and the detector decides: state 128, although the stream still says 0x21.
  h.send(frame(176, 144, 33, 26, 5, 0x21));
  EXPECT_TRUE(PluginTestAccess::frameFitsConfiguration(*h.plugin));
  EXPECT_EQ(states(h.alarms), (std::vector<uint32_t>{0x21, 128}));
}

TEST(PluginIntake, DisplayOffDecodesNothingButKeepsTimeAndSequence) {
  Host h;
  // 0x1000 alone asks for neither the stream's bits nor the own decision, so the payload is left
  // undecoded.
  h.plugin->setMode(1, 0x1000, 0);
  h.listen();
  h.sendWithSequence(frame(176, 144, 33, 26, 5, 9), 4321);
  EXPECT_TRUE(h.alarms.empty());
  // The number and time are taken before decoding is skipped. Otherwise the first packet after
  // switching the display on again would look like a gap.
  EXPECT_EQ(PluginTestAccess::lastSequenceNumber(*h.plugin), 4321);
  EXPECT_EQ(PluginTestAccess::lastTime(*h.plugin).value, 90000u);
  EXPECT_EQ(PluginTestAccess::decodedFrame(*h.plugin).alarmBits, 0u);
  EXPECT_FALSE(PluginTestAccess::metadataDecoder(*h.plugin).frameOpen());
}

TEST(PluginIntake, AlarmRaisedOnceThenCleared) {
  Host h;
  h.plugin->setMode(1, 0x0004, 0);
  h.listen();
  // Nine cells against the default minimum of 4. The second identical packet causes no call,
  // because only changes of state are reported.
  h.send(frame(176, 144, 33, 26, 3, 0));
  h.send(frame(176, 144, 33, 26, 3, 0));
  h.send(frame(176, 144, 33, 26, 0, 0));
  ASSERT_EQ(h.alarms.size(), 2u);
  EXPECT_EQ(h.alarms[0], (Alarm{90000, 128}));
  EXPECT_EQ(h.alarms[1], (Alarm{90000 + 2 * 3600, 0}));
  // Clearing the alarm leaves its start in place: it still names the packet that raised it, not
  // the one at 97200 that ended it.
  EXPECT_EQ(PluginTestAccess::alarmStart(*h.plugin).value, 90000u);
  EXPECT_EQ(PluginTestAccess::lastAlarmState(*h.plugin), 0u);
  // setMode forgets the state, so a standing alarm is reported again.
  h.send(frame(176, 144, 33, 26, 3, 0));
  // setMode itself makes no call. It only resets the remembered state, so the next packet counts
  // as a change from 0 to 128.
  h.plugin->setMode(1, 0x0004, 0);
  h.send(frame(176, 144, 33, 26, 3, 0));
  EXPECT_EQ(states(h.alarms), (std::vector<uint32_t>{128, 0, 128, 128}));
}

TEST(PluginIntake, NoCallbackLeavesTheAlarmStartAlone) {
  Host h;
  h.plugin->setMode(1, 0x0004, 0);
  h.send(frame(176, 144, 33, 26, 3, 0));
  // The alarm start is written only when there is a callback to tell, while the state is kept
  // either way.
  EXPECT_EQ(PluginTestAccess::alarmStart(*h.plugin).value, 0u);
  EXPECT_EQ(PluginTestAccess::lastAlarmState(*h.plugin), 128u);
}

// A decision needs a new map. If a packet without one were taken as an empty map, the standing
// alarm would be cleared by mistake.
TEST(PluginIntake, PacketWithoutNewMapKeepsTheReportedState) {
  Host h;
  h.plugin->setMode(1, 0x0004, 0);
  h.listen();
  h.send(frame(176, 144, 33, 26, 3, 0));
  EXPECT_EQ(states(h.alarms), (std::vector<uint32_t>{128}));
  // Alarm bits alone: no map, nothing decided; the frame holds the stream's
  // bits, the reported state stays.
  h.send(PayloadBuilder().alarmBits(5).bytes());
  EXPECT_EQ(PluginTestAccess::decodedFrame(*h.plugin).alarmBits, 5u);
  EXPECT_EQ(PluginTestAccess::lastAlarmState(*h.plugin), 128u);
  // A new frame header clears the frame's bits; the state still stands.
  h.send(PayloadBuilder().frameHeader(1, 176, 144).bytes());
  EXPECT_EQ(PluginTestAccess::decodedFrame(*h.plugin).alarmBits, 0u);
  EXPECT_EQ(PluginTestAccess::lastAlarmState(*h.plugin), 128u);
  EXPECT_EQ(h.alarms.size(), 1u);
}

TEST(PluginIntake, SequenceWrapIsNoGapAndAJumpIs) {
  MotionMapSpec map = bitMap(33, 26, 3);
  // The map record is cut in two and travels in two packets. It can be judged only when both parts
  // arrive in sequence.
  const std::vector<Bytes> halves = splitRecord(RecordType::kMotionMap, 0, motionMap(map), {60, 60});
  const Bytes first = PayloadBuilder().frameHeader(1, 176, 144).raw(halves[0]).bytes();
  {
    Host h;
    h.plugin->setMode(1, 0x0004, 0);
    h.listen();
    h.sendWithSequence(first, 65535);
    // 0 follows 65535 in 16 bits, so the second part joins the first and the map is decided.
    h.sendWithSequence(halves[1], 0);
    EXPECT_EQ(states(h.alarms), (std::vector<uint32_t>{128}));
  }
  {
    Host h;
    h.plugin->setMode(1, 0x0004, 0);
    h.listen();
    h.sendWithSequence(first, 10);
    // Number 11 is missing. The half-read map is dropped and the frame closed, because the second
    // part can no longer be matched to the first.
    h.sendWithSequence(halves[1], 12);
    EXPECT_TRUE(h.alarms.empty());
    EXPECT_FALSE(PluginTestAccess::metadataDecoder(*h.plugin).frameOpen());
    // Maps are skipped until the next frame header.
    h.sendWithSequence(PayloadBuilder().motionMap(map).bytes(), 13);
    EXPECT_TRUE(h.alarms.empty());
    // A frame header opens the frame again, so this complete packet is the first one that reports
    // anything.
    h.sendWithSequence(frame(176, 144, 33, 26, 3, 0), 14);
    EXPECT_EQ(states(h.alarms), (std::vector<uint32_t>{128}));
  }
  {  // a null RTP header counts as a gap and keeps the last number
    Host h;
    h.plugin->setMode(1, 0x0004, 0);
    h.listen();
    h.sendWithSequence(first, 20);
    h.plugin->processVcaData(Time64(1), halves[1].data(), static_cast<int>(halves[1].size()), nullptr);
    EXPECT_TRUE(h.alarms.empty());
    EXPECT_EQ(PluginTestAccess::lastSequenceNumber(*h.plugin), 20);
  }
}

TEST(PluginIntake, GridChangeReinitialisesTheDetector) {
  Host h;
  // The configuration masks out cell (0, 0) and cell (19, 15).
  h.selectAlgorithm(0x7A510008, 33, 26, 4, 0, 0);
  h.plugin->setMode(1, 0x0004, 0);
  // An empty map is enough to give the detector its grid; no alarm is needed for that.
  h.send(frame(176, 144, 33, 26, 0, 0));
  EXPECT_EQ(PluginTestAccess::lastMapColumns(*h.plugin), 33);
  EXPECT_EQ(PluginTestAccess::detector(*h.plugin).columns(), 33);
  // The grid differs from the last one, 33 x 26, so the detector is set up again for 20 x 16
  // before it judges.
  h.send(frame(176, 144, 20, 16, 0, 0));
  EXPECT_EQ(PluginTestAccess::lastMapColumns(*h.plugin), 20);
  EXPECT_EQ(PluginTestAccess::lastMapRows(*h.plugin), 16);
  EXPECT_EQ(PluginTestAccess::detector(*h.plugin).columns(), 20);
  EXPECT_EQ(PluginTestAccess::detector(*h.plugin).rows(), 16);
  // The new set-up starts from the configuration again: the masked cell stays masked, its
  // neighbour stays open and the minimum of 4 survives.
  EXPECT_EQ(PluginTestAccess::detector(*h.plugin).maskCell(0, 0), 0);
  EXPECT_EQ(PluginTestAccess::detector(*h.plugin).maskCell(1, 0), 1);
  EXPECT_EQ(PluginTestAccess::detector(*h.plugin).minimumObjectSize(), 4);
}

TEST(PluginIntake, DetectorRefusalAfterAHandOverDoesNotStick) {
  Host h;
  h.plugin->setMode(1, 0x0004, 0);
  h.listen();
  h.send(frame(176, 144, 20, 16, 0, 0));
  // A new configuration re-initialises the detector with its own 33 x 26 grid
  // while the maps keep 20 x 16 (and the last map size stays 20 x 16).
  PluginTestAccess::handOverToDetector(*h.plugin);
  EXPECT_EQ(PluginTestAccess::detector(*h.plugin).columns(), 33);
  // The map size equals the last map size, so comparing those two alone would miss that the
  // detector now holds 33 x 26. The nine-cell blob must still be judged in this very packet, and
  // the first reported state of 128 shows that it was.
  h.send(frame(176, 144, 20, 16, 3, 0));
  EXPECT_EQ(PluginTestAccess::detector(*h.plugin).columns(), 20);
  h.send(frame(176, 144, 20, 16, 0, 0));
  EXPECT_EQ(states(h.alarms), (std::vector<uint32_t>{128, 0}));
}

TEST(PluginIntake, LevelsMapsOnALayer) {
  Host h;
  // A layer above 0 makes the decoder read that layer and expect maps with a level per cell
  // instead of one bit.
  h.plugin->setMode(1, 0x0004, 2);
  EXPECT_TRUE(PluginTestAccess::metadataDecoder(*h.plugin).expectsLevels());
  EXPECT_EQ(PluginTestAccess::metadataDecoder(*h.plugin).lowestLayer(), 2);
  h.listen();
  MotionMapSpec map;
  map.levels = true;
  map.columns = 45;
  map.rows = 35;
  // Threshold 5 is byte 255: only cells of 255 count.
  map.cells = rectangleCells(45, 35, 0, 0, 2, 2, 254);
  const Bytes quiet = PayloadBuilder().layer(2).frameHeader(1, 176, 144).motionMap(map).bytes();
  map.cells = rectangleCells(45, 35, 0, 0, 2, 2, 255);
  const Bytes busy = PayloadBuilder().layer(2).frameHeader(1, 176, 144).motionMap(map).bytes();
  // Four cells of 255 reach the minimum of 4 and raise 128. The same four cells at 254 in the next
  // packet clear it.
  h.send(busy);
  h.send(quiet);
  // Layer 0 is not read any more.
  h.send(frame(176, 144, 33, 26, 5, 3));
  // The layer 0 frame with its 25 cells adds no entry, so it was neither judged nor taken for an
  // empty map.
  EXPECT_EQ(states(h.alarms), (std::vector<uint32_t>{128, 0}));
  h.plugin->setMode(1, 0x0004, 0);
  EXPECT_FALSE(PluginTestAccess::metadataDecoder(*h.plugin).expectsLevels());
}

TEST(PluginIntake, LayersOutOfRangeReadNothing) {
  // Only the low byte counts; no packet carries a layer above 15.
  for (int layer : {16, 300, -1}) {
    Host h;
    h.plugin->setMode(1, 0xFF01, layer);
    // 16 stays 16, 300 becomes 44 and -1 becomes 255. All of them lie above 15, the highest layer
    // a packet is sent on below.
    EXPECT_EQ(PluginTestAccess::metadataDecoder(*h.plugin).lowestLayer(), static_cast<uint8_t>(layer & 0xFF));
    h.listen();
    for (uint8_t packetLayer = 0; packetLayer < 16; ++packetLayer) {
      // The flags take the stream's bits, so a single packet that was read would show up as a call
      // with state 7.
      h.send(PayloadBuilder().layer(packetLayer).frameHeader(1, 176, 144).alarmBits(7).bytes());
    }
    EXPECT_TRUE(h.alarms.empty()) << layer;
    EXPECT_FALSE(PluginTestAccess::metadataDecoder(*h.plugin).frameOpen());
  }
}

TEST(PluginIntake, SetAlgorithmStartsTheFrameAfresh) {
  Host h;
  h.plugin->setMode(1, 0x0004, 0);
  // Leaves an open frame of another image size and grid behind, so that anything surviving the
  // change of algorithm shows in the checks below.
  h.send(frame(352, 288, 20, 16, 1, 0));
  EXPECT_TRUE(PluginTestAccess::metadataDecoder(*h.plugin).frameOpen());
  h.selectAlgorithm(0x7A510009, 33, 26, 4);
  const auto& f = PluginTestAccess::decodedFrame(*h.plugin);
  EXPECT_FALSE(PluginTestAccess::metadataDecoder(*h.plugin).frameOpen());
  EXPECT_EQ(PluginTestAccess::lastMapColumns(*h.plugin), 0);
  // Image size, cell size and origin are filled from the new block configuration before a packet
  // arrives. The map's column count stays 0, since no map has been read, while the detector
  // already has its 33 columns.
  EXPECT_EQ(f.imageWidth, 176u);
  EXPECT_EQ(f.imageHeight, 144u);
  EXPECT_EQ(f.motionMap.cellWidth, PluginTestAccess::blockConfig(*h.plugin).cellWidth);
  EXPECT_EQ(f.motionMap.originX, PluginTestAccess::blockConfig(*h.plugin).originX);
  EXPECT_EQ(f.motionMap.columns, 0);
  EXPECT_EQ(PluginTestAccess::detector(*h.plugin).columns(), 33);
}

TEST(PluginIntake, HostileInputStaysInside) {
  Host h;
  h.plugin->setMode(1, 0x0004, 0);
  // A minimal start of an RTP header: the first byte carries version 2, and the last two bytes
  // give sequence number 1, high byte first.
  const uint8_t header[4] = {0x80, 0x62, 0x00, 0x01};
  // A null payload with a positive length: the length alone must not lead to a read.
  h.plugin->processVcaData(Time64(1), nullptr, 100, header);
  const uint8_t bytes[3] = {0xFF, 0xFF, 0xFF};
  // 3 is the full array; with 0 and -1 there is nothing to read at all.
  for (int length : {0, 1, 3, -1}) h.plugin->processVcaData(Time64(1), bytes, length, header);
  EXPECT_EQ(PluginTestAccess::lastAlarmState(*h.plugin), 0u);
}

}  // namespace
