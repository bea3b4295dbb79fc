// Steady-state decoding allocates nothing per packet: once the box list's
// extra array has grown, RTP packets of whole frames go through the layer
// decoder and every record through its reader without touching the heap.
// This file replaces the global operator new of the test binary with a
// counting one; the tracked allocator is made to refuse every block meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "foundation/tracked_alloc.h"
#include "support/counting_new.h"
#include "support/vcd_stream_builder.h"
#include "test_node_pool.h"
#include "vcdcodec/vcd_layer_decoder.h"
#include "vcdcodec/vcd_object_decoder.h"
#include "vcdcodec/vcd_trajectory_coding.h"

namespace {

using vcdstream::Bytes;

// Everything a reader writes into, made once.
struct Results {
  VCDMotionMap motion;
  VCDBlockTrackingMap tracking;
  VCDBoxList boxes;
  VCDShape shape;
  uint16_t value = 0, width = 0, height = 0;
  uint32_t alarm = 0;
};

std::vector<Bytes> steadyPackets() {
  vcdstream::LayerStream s;
  s.raw(vcdstream::frame(1, 45, 36, 64));
  std::vector<vcdstream::WireBox> boxes(40, vcdstream::WireBox{1, 2, 3, 4});
  s.record(74, vcdstream::countedBoxes(boxes));
  s.record(49, vcdstream::blockTrackingMap({-1, 20, 15}, std::vector<vcdstream::TrackingCell>(300, {true, 1, -1, 9})));

  TestNodePool pool(64);
  VCDTrajectory t(&pool);
  t.id = 3;
  for (uint32_t i = 0; i < 20; ++i) {
    TrajectoryPointB p{};
    p.centreX = static_cast<int16_t>(10 + i), p.centreY = 20, p.x1 = 4, p.y1 = 4, p.time = i * 40;
    EXPECT_TRUE(t.push(p));
  }
  std::vector<uint8_t> record(512);
  C_BitWriter w(record.data(), 512);
  EXPECT_TRUE(writeTrajectory6(w, t));
  record.resize(w.bytesUsed());
  t.points.clear();
  s.record(6, record);
  // A record split over packets, so continuations are joined too.
  s.record(3, vcdstream::motionMap({-1, 64, 48}, true, Bytes(64 * 48, 3)), 1000);

  vcdstream::RtpStream rtp(100);
  return rtp.cutEvery(s.bytes(), 1400);
}

TEST(VCDStreamAllocation, SteadyStateDecodingAllocatesNothing) {
  std::vector<Bytes> packets = steadyPackets();
  std::vector<uint8_t> buffer(1 << 16);
  auto decoder = std::make_unique<C_VCDLayerDecoder_RTP>(C_BitWriter(buffer.data(), 1 << 16));
  auto results = std::make_unique<Results>();
  TestNodePool pool(64);
  VCDTrajectory trajectory(&pool);
  std::unique_ptr<C_VCDObjectDecoder> objects(createVCDObjectDecoder());
  ASSERT_NE(objects, nullptr);
  // An object record: every property through its getter.
  auto readObject = [&] {
    bool whole = true;
    for (bool more = objects->open(decoder->recordBytes(), decoder->getRecordSize()); more;
         more = objects->readChunks()) {
      uint16_t a = 0, b = 0;
      whole = whole && (objects->readProperty1(a, b) || objects->readShape(results->shape));
    }
    return whole && objects->getErrorFlags() == kVCDObjectErrorEnd;
  };

  auto pass = [&](uint16_t sequence) {
    int records = 0, read = 0;
    for (Bytes& numbered : packets) {
      numbered[2] = static_cast<uint8_t>(sequence >> 8);
      numbered[3] = static_cast<uint8_t>(sequence);
      ++sequence;
      bool taken = decoder->decodePacket(numbered.data(), static_cast<uint32_t>(numbered.size()));
      for (; taken; taken = decoder->nextRecord()) {
        if (!decoder->isRecordComplete()) continue;
        ++records;
        Results& r = *results;
        read += decoder->readType1(r.value, r.width, r.height) || decoder->readMotionMap(r.motion) ||
                decoder->readType5Mask(r.alarm) || decoder->readBoxes74(r.boxes) ||
                decoder->readBlockTrackingMap(r.tracking) || decoder->readTrajectories(trajectory) ||
                (decoder->getRecordType() == 4 && readObject());
      }
    }
    EXPECT_EQ(read, records);
    return records;
  };

  const int first = pass(1);  // the box list's extra array grows here
  EXPECT_EQ(first, 1 + 1 + 64 + 1 + 1 + 1 + 1 + 1);
  tracked::failAfter(0);
  const long before = countedAllocations.load();
  const int second = pass(static_cast<uint16_t>(1 + packets.size()));
  const long after = countedAllocations.load();
  tracked::failAfter(-1);
  EXPECT_EQ(second, first);
  EXPECT_EQ(after - before, 0) << "heap allocations over " << packets.size() << " packets";
  EXPECT_EQ(decoder->getErrorFlags(), 0u);
  EXPECT_EQ(trajectory.points.count, 20u);
  trajectory.points.clear();
}

}  // namespace
