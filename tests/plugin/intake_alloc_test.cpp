// Steady-state intake allocates nothing per packet: once the reassembly
// buffers have grown, processVcaData runs without touching the heap. This
// file replaces the global operator new of the test binary with a counting
// one (the decoder's buffers come from new[]).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "plugin/plugin.h"
#include "support/counting_new.h"
#include "support/plugin_access.h"
#include "support/stream_builder.h"

namespace {

using namespace streamtest;
using ZelmovPlus::Plugin;
using ZelmovPlus::PluginTestAccess;

// Feeds one Plugin the same four payloads over and over and compares the global allocation count
// before and after. steadyStream covers a motion map, a frame of 64 objects and an object split
// over two payloads, so map, object and reassembly code all run. The first round is expected to
// allocate, which proves that the counter works; the counted rounds after each mode change must
// add nothing.
void noRepaint(void*, const Gdiplus::Rect*) {}
void ignoreAlarm(void*, Time64, uint32_t) {}

std::vector<Bytes> steadyStream() {
  std::vector<Bytes> payloads;
  MotionMapSpec bits;
  bits.columns = 33;
  bits.rows = 26;
  bits.cells = rectangleCells(33, 26, 4, 4, 3, 3);
  payloads.push_back(PayloadBuilder().frameHeader(1, 176, 144).motionMap(bits).alarmBits(1).bytes());

  ShapeSpec s;
  s.extentCode = 1;
  s.minX = 40;
  s.minY = 30;
  s.dx1 = 20;
  s.dy1 = 25;
  s.codes = Bytes(200, 3);
  ObjectSpec o;
  o.flags = ObjectFlag::kValuePresent;
  o.properties = {finePair(1, 2), shapeProperty(s), outerShapeProperty(5, s)};
  PayloadBuilder objects;
  objects.frameHeader(2, 176, 144);
  for (uint32_t i = 0; i < 64; ++i) {
    o.id = i;
    objects.object(o);
  }
  payloads.push_back(objects.bytes());

  // A record split over two payloads.
  const std::vector<Bytes> halves = splitRecord(RecordType::kObject, 0, object(o), {150, 200});
  payloads.push_back(PayloadBuilder().frameHeader(3, 176, 144).raw(halves[0]).bytes());
  payloads.push_back(halves[1]);
  return payloads;
}

TEST(IntakeAllocation, NoHeapAllocationPerPacketInSteadyState) {
  auto plugin = std::make_unique<Plugin>(nullptr, nullptr, noRepaint, nullptr, nullptr);
  plugin->setAlarmCallback(ignoreAlarm, nullptr);
  // Built before the first count is taken, because the vectors inside would be counted too.
  const std::vector<Bytes> stream = steadyStream();
  uint16_t sequence = 0;
  auto feed = [&](int rounds) {
    for (int round = 0; round < rounds; ++round) {
      for (const Bytes& payload : stream) {
        const RtpHeader header = rtpHeader(sequence++);
        plugin->processVcaData(Time64(sequence), payload.data(), static_cast<int>(payload.size()), header.data());
      }
    }
  };
  const long start = countedAllocations.load();
  feed(1);
  EXPECT_GT(countedAllocations.load() - start, 0) << "the hook sees the buffers grow";
  for (uint32_t flags : {0xFF01u, 0x0004u}) {
    plugin->setMode(1, flags, 0);
    // Two uncounted rounds after the mode change let buffers reach their size; the 50 counted
    // rounds, 200 packets, must then add nothing.
    feed(2);
    const long before = countedAllocations.load();
    feed(50);
    EXPECT_EQ(countedAllocations.load() - before, 0) << std::hex << flags;
  }
  // Frame header 3 clears the 64 objects of frame 2, so the one left is the object split over the
  // last two payloads.
  EXPECT_EQ(PluginTestAccess::decodedFrame(*plugin).objectCount, 1u);
  EXPECT_GT(PluginTestAccess::metadataDecoder(*plugin).recordAssembler().capacity(), 0u);
}

}  // namespace
