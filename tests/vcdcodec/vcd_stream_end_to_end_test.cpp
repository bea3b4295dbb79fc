// End to end: objects from the object encoder, trajectories from the
// trajectory writers and grids and boxes from the stream builder go into one
// stream; the builder cuts the records into packets and the packets across
// RTP packets, on two layers, with one RTP packet lost. The layer decoder and
// the readers give back everything that was written, except the one record
// the lost packet broke.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/vcd_stream_builder.h"
#include "test_node_pool.h"
#include "vcdcodec/vcd_layer_decoder.h"
#include "vcdcodec/vcd_object_decoder.h"
#include "vcdcodec/vcd_object_encoder.h"
#include "vcdcodec/vcd_trajectory_coding.h"

namespace {

using vcdstream::Bytes;
using Check = std::function<void(C_VCDLayerDecoder&)>;

// One record that must come out of the decoder, in stream order. The check runs while the decoder
// still stands on that record, because it reads the contents through it.
struct Expected {
  uint16_t type;
  uint8_t layer;
  Check check;
};

// A four-cornered shape that does not fill its box: the box is 30 by 25 = 750, while the area is
// 575. Mixing up the two figures would therefore be noticed.
VCDShape polygon(int32_t x, int32_t y) {
  VCDShape s;
  EXPECT_TRUE(s.begin(x, y));
  EXPECT_TRUE(s.addPoint(x + 30, y));
  EXPECT_TRUE(s.addPoint(x + 30, y + 20));
  EXPECT_TRUE(s.addPoint(x + 10, y + 25));
  EXPECT_TRUE(s.close());
  return s;
}

// An object record with pairs, values, a polygon, a value polygon and a long
// property that needs several chunks (type 21, read here as raw bytes).
Bytes encodeObject(uint32_t id, const VCDShape& shape, const Bytes& longProperty) {
  std::vector<uint8_t> out(2048);
  // The encoder writes straight into out, so the vector must not be resized until the last
  // property has been put.
  C_VCDObjectEncoder encoder(C_BitWriter(out.data(), 2048));
  EXPECT_TRUE(encoder.beginObject(id, 0x20, id * 3));
  // id is unsigned, so -5 - id wraps, and the cast brings it back to a small negative number: id 1
  // gives 0xFFFFFFFA, which becomes -6. checkObject uses the same expression.
  EXPECT_TRUE(encoder.putProperty0(static_cast<int16_t>(-5 - id), 17));
  EXPECT_TRUE(encoder.putProperty1(static_cast<uint16_t>(id), 640));
  EXPECT_TRUE(encoder.putProperty2(0xA0000000u + id));
  EXPECT_TRUE(encoder.putShape(shape));
  EXPECT_TRUE(encoder.putValueShape(id + 1, shape));
  EXPECT_TRUE(encoder.putProperty(21, longProperty.data(), static_cast<uint32_t>(longProperty.size())));
  // Cuts the vector down to the bytes the encoder has written; without this the unused zeros would
  // become part of the record.
  out.resize(encoder.getWriter().bytePosition());
  return out;
}

Check checkObject(uint32_t id, const VCDShape& shape, const Bytes& longProperty) {
  // Captures by value, because the check runs long after the loop variables it was made from are
  // gone.
  return [=](C_VCDLayerDecoder& d) {
    std::unique_ptr<C_VCDObjectDecoder> o(createVCDObjectDecoder());
    // open already stands on the first property, so the loop below reads first and advances with
    // readChunks afterwards.
    ASSERT_TRUE(o->open(d.recordBytes(), d.getRecordSize()));
    EXPECT_EQ(o->getObjectId(), id);
    EXPECT_EQ(o->getExtraValue(), id * 3);
    // Collects the types in the order met. The switch alone would not notice a property that is
    // missing, repeated or out of place; the comparison after the loop does.
    std::vector<uint8_t> types;
    do {
      types.push_back(o->getPropertyType());
      int16_t a = 0, b = 0;
      uint16_t u = 0, v = 0;
      uint32_t w = 0;
      VCDShape read;
      switch (o->getPropertyType()) {
        case 0:
          ASSERT_TRUE(o->readProperty0(a, b));
          EXPECT_EQ(a, static_cast<int16_t>(-5 - id));
          EXPECT_EQ(b, 17);
          break;
        case 1:
          ASSERT_TRUE(o->readProperty1(u, v));
          EXPECT_EQ(u, id);
          EXPECT_EQ(v, 640);
          break;
        case 2:
          ASSERT_TRUE(o->readProperty2(w));
          EXPECT_EQ(w, 0xA0000000u + id);
          break;
        case 18:
        case 19:
          // Both properties were written from the same polygon and share the checks below; type 19
          // carries an extra value in front of them.
          if (o->getPropertyType() == 18) {
            ASSERT_TRUE(o->readShape(read));
          } else {
            ASSERT_TRUE(o->readValueShape(read, w));
            EXPECT_EQ(w, id + 1);
          }
          EXPECT_EQ(read.minX, shape.minX);
          EXPECT_EQ(read.minY, shape.minY);
          EXPECT_EQ(read.maxX, shape.maxX);
          EXPECT_EQ(read.maxY, shape.maxY);
          EXPECT_EQ(read.area, shape.area);
          EXPECT_EQ(read.centreX, shape.centreX);
          break;
        case 21: {
          const C_BitReader payload = o->getPropertyReader();
          // Comparing the whole payload covers its length as well as its bytes, so neither a
          // leftover chunk boundary nor a lost chunk can slip through.
          EXPECT_EQ(Bytes(payload.data(), payload.data() + payload.size()), longProperty);
          break;
        }
        default:
          ADD_FAILURE() << "property type " << int{o->getPropertyType()};
      }
    } while (o->readChunks());
    EXPECT_EQ(types, (std::vector<uint8_t>{0, 1, 2, 18, 19, 21}));
  };
}

// A written record together with its source points. Both point forms are filled for every kind,
// index by index, and the check uses the one that fits.
struct Trajectory {
  Bytes record;
  std::vector<TrajectoryPointA> a;
  std::vector<TrajectoryPointB> b;
};

// Writes one trajectory of the given kind and returns its bytes with the points that went in. The
// centre moves by (4, 1) per point, the times are 40 apart, and the box is always 12 by 6.
Trajectory writeTrajectory(VCDTrajectoryKind kind, int points) {
  TestNodePool pool;
  VCDTrajectory t(&pool);
  t.id = 77 + static_cast<uint32_t>(kind);
  t.timeBase = 90000;
  Trajectory out;
  for (int i = 0; i < points; ++i) {
    TrajectoryPointA a{};
    a.centreX = static_cast<int16_t>(100 + 4 * i), a.centreY = static_cast<int16_t>(50 + i);
    a.x0 = static_cast<int16_t>(a.centreX - 6), a.y0 = static_cast<int16_t>(a.centreY - 3);
    a.x1 = static_cast<int16_t>(a.centreX + 6), a.y1 = static_cast<int16_t>(a.centreY + 3);
    a.time = static_cast<uint32_t>(i * 40), a.status = 5, a.valueA = static_cast<uint16_t>(i);
    TrajectoryPointB b{};
    b.centreX = a.centreX, b.centreY = a.centreY, b.x0 = a.x0, b.y0 = a.y0, b.x1 = a.x1, b.y1 = a.y1;
    b.time = a.time;
    if (kind == VCDTrajectoryKind::type6) b.value = 12 * 6;  // the box area, as the reader derives it
    // The commas keep all three assignments under the one if. The second point is the middle of
    // the box's y0 side.
    if (kind == VCDTrajectoryKind::type66) b.secondX = a.centreX, b.secondY = a.y0, b.value = static_cast<uint32_t>(i);
    // Type 65 stores the A form of a point and the other two kinds the B form, so only one of the
    // two is pushed.
    EXPECT_TRUE(kind == VCDTrajectoryKind::type65 ? t.push(a) : t.push(b));
    out.a.push_back(a);
    out.b.push_back(b);
  }
  out.record.resize(4096);
  C_BitWriter w(out.record.data(), 4096);
  bool ok = false;
  if (kind == VCDTrajectoryKind::type65) ok = writeTrajectory65(w, t);
  if (kind == VCDTrajectoryKind::type66) ok = writeTrajectory66(w, t);
  if (kind == VCDTrajectoryKind::type6) ok = writeTrajectory6(w, t);
  EXPECT_TRUE(ok);
  out.record.resize(w.bytesUsed());
  // The list is emptied while its node pool still exists; out keeps its own copies of the points.
  t.points.clear();
  return out;
}

// Reads the record with the reader for its kind into a new trajectory, then walks the node list
// beside the written points. The count is compared first, which keeps the index within the
// vectors.
Check checkTrajectory(VCDTrajectoryKind kind, const Trajectory& written) {
  return [=](C_VCDLayerDecoder& d) {
    TestNodePool pool;
    VCDTrajectory t(&pool);
    const bool read = kind == VCDTrajectoryKind::type65   ? d.readTrajectories65(t)
                      : kind == VCDTrajectoryKind::type66 ? d.readTrajectories66(t)
                                                          : d.readTrajectories(t);
    ASSERT_TRUE(read);
    EXPECT_EQ(t.id, 77u + static_cast<uint32_t>(kind));
    EXPECT_EQ(t.timeBase, 90000u);
    ASSERT_EQ(t.points.count, written.a.size());
    size_t i = 0;
    for (const VCDPointNode* n = t.points.head; n != nullptr; n = n->next, ++i) {
      if (kind == VCDTrajectoryKind::type65) {
        EXPECT_EQ(n->a.centreX, written.a[i].centreX) << i;
        EXPECT_EQ(n->a.x1, written.a[i].x1) << i;
        EXPECT_EQ(n->a.time, written.a[i].time) << i;
        EXPECT_EQ(n->a.status, written.a[i].status) << i;
        EXPECT_EQ(n->a.valueA, written.a[i].valueA) << i;
      } else {
        EXPECT_EQ(n->b.centreX, written.b[i].centreX) << i;
        EXPECT_EQ(n->b.y0, written.b[i].y0) << i;
        EXPECT_EQ(n->b.y1, written.b[i].y1) << i;
        EXPECT_EQ(n->b.time, written.b[i].time) << i;
        // For type 6 this compares the area the reader works out, 12 * 6 = 72, as the writer side
        // filled in the same figure. For type 66 it is the point's index.
        EXPECT_EQ(n->b.value, written.b[i].value) << i;
      }
    }
    t.points.clear();
  };
}

Check checkMotionMap(uint32_t columns, uint32_t rows, const Bytes& cells) {
  return [=](C_VCDLayerDecoder& d) {
    auto map = std::make_unique<VCDMotionMap>();
    ASSERT_TRUE(d.readMotionMap(*map));
    ASSERT_EQ(map->columns, columns);
    ASSERT_EQ(map->rows, rows);
    for (uint32_t r = 0; r < rows; ++r) {
      // cells is packed without padding while the map is addressed row by row, so each row is
      // compared by itself. With 45 columns, row 2 starts at cell 90.
      EXPECT_EQ(Bytes(map->cell[r], map->cell[r] + columns),
                Bytes(cells.begin() + r * columns, cells.begin() + (r + 1) * columns))
          << "row " << r;
    }
  };
}

Check checkFrameHeader(uint16_t number) {
  return [=](C_VCDLayerDecoder& d) {
    uint16_t value = 0, width = 0, height = 0;
    ASSERT_TRUE(d.readType1(value, width, height));
    EXPECT_EQ(value, number);
    EXPECT_EQ(width, 352);
    EXPECT_EQ(height, 288);
  };
}

TEST(VCDStreamEndToEnd, WhatIsWrittenComesBack) {
  std::vector<Expected> expected;
  // Three separate streams, so that the middle one can be cut into RTP packets of its own and lose
  // one without touching its neighbours.
  vcdstream::LayerStream before, broken, after;

  // Layer 0: a frame header, a 45 x 36 levels map in packets of 500 bytes,
  // objects, trajectories and boxes.
  before.layer(0).record(1, streamtest::frameHeader(1, 352, 288));
  expected.push_back({1, 0, checkFrameHeader(1)});
  Bytes cells(45 * 36);
  // Values wrap at 256. Neighbouring rows of 45 differ by 45 * 13 = 585, which is 73 modulo 256,
  // so swapped or shifted rows are noticed.
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<uint8_t>(i * 13);
  before.record(3, vcdstream::motionMap({-1, 45, 36}, true, cells), 500);
  expected.push_back({3, 0, checkMotionMap(45, 36, cells)});
  for (uint32_t id = 1; id <= 5; ++id) {
    const VCDShape shape = polygon(static_cast<int32_t>(20 * id), 40);
    Bytes longProperty(150);  // three chunks
    // The step depends on the id, which gives every object its own byte pattern and exposes data
    // carried over from another object.
    for (size_t i = 0; i < longProperty.size(); ++i) longProperty[i] = static_cast<uint8_t>(i * id);
    // Object 3 alone is cut at 40 bytes. Its long property has 150 bytes, so the record must be
    // joined again from several packets, between objects that use the default limit.
    before.record(4, encodeObject(id, shape, longProperty), id == 3 ? 40 : vcdstream::kMaxPacketPayload);
    expected.push_back({4, 0, checkObject(id, shape, longProperty)});
  }
  const Trajectory t65 = writeTrajectory(VCDTrajectoryKind::type65, 30);
  const Trajectory t66 = writeTrajectory(VCDTrajectoryKind::type66, 25);
  const Trajectory t6 = writeTrajectory(VCDTrajectoryKind::type6, 20);
  // The records go in as 65, 66, 6, and the entries in expected must follow the same order.
  before.record(65, t65.record, 16).record(66, t66.record).record(6, t6.record);
  expected.push_back({65, 0, checkTrajectory(VCDTrajectoryKind::type65, t65)});
  expected.push_back({66, 0, checkTrajectory(VCDTrajectoryKind::type66, t66)});
  expected.push_back({6, 0, checkTrajectory(VCDTrajectoryKind::type6, t6)});

  // A long record whose second RTP packet is lost.
  broken.layer(0).record(3, vcdstream::motionMap({-1, 40, 30}, true, Bytes(1200, 9)), 300);

  // Layer 3 after the gap: a new frame with boxes and alarm bits.
  after.layer(3).record(1, streamtest::frameHeader(2, 352, 288));
  expected.push_back({1, 3, checkFrameHeader(2)});
  std::vector<vcdstream::WireBox> boxes;
  for (uint16_t i = 0; i < 20; ++i) boxes.push_back({i, static_cast<uint16_t>(2 * i), 10, 5});
  after.record(74, vcdstream::countedBoxes(boxes), 60);
  expected.push_back({74, 3, [](C_VCDLayerDecoder& d) {
                        VCDBoxList list;
                        ASSERT_TRUE(d.readBoxes74(list));
                        ASSERT_EQ(list.count(), 20);
                        // The boxes go in as position and size but come back as corners: the last
                        // one is (19, 38) with size 10 by 5, so its far corner is (29, 43).
                        EXPECT_EQ(list.box(19)->x1, 29);
                        EXPECT_EQ(list.box(19)->y1, 43);
                      }});
  // The highest and the lowest bit are set, so a mask shifted by one place either way would lose
  // one of them.
  after.record(5, streamtest::alarmBits(0x80000001u));
  expected.push_back({5, 3, [](C_VCDLayerDecoder& d) {
                        uint32_t mask = 0;
                        ASSERT_TRUE(d.readType5Mask(mask));
                        EXPECT_EQ(mask, 0x80000001u);
                      }});

  // One object cuts all three streams, so the RTP numbering runs on across them and leaving out a
  // packet shows up as a gap.
  vcdstream::RtpStream rtp(65500);
  std::vector<Bytes> packets = rtp.cutEvery(before.bytes(), 333);
  const std::vector<Bytes> lost = rtp.cut(broken.bytes(), {600, 0});
  // The broken record has no entry in expected. If the decoder reported it as complete, the
  // comparison below would fail on its type.
  packets.push_back(lost[0]);  // lost[1] never arrives
  for (const Bytes& p : rtp.cutEvery(after.bytes(), 97)) packets.push_back(p);

  std::vector<uint8_t> buffer(8192);
  C_VCDLayerDecoder_RTP decoder(C_BitWriter(buffer.data(), 8192));
  size_t taken = 0;
  for (const Bytes& p : packets) {
    // An RTP packet can finish several records: decodePacket gives the first and nextRecord the
    // others, until none is left.
    for (bool more = decoder.decodePacket(p.data(), static_cast<uint32_t>(p.size())); more;
         more = decoder.nextRecord()) {
      // Parts of a record that is still being joined are passed over; only whole ones are counted
      // and checked.
      if (!decoder.isRecordComplete()) continue;
      // Guards the index below, so a surplus record ends the test instead of reading past the
      // vector.
      ASSERT_LT(taken, expected.size()) << "an extra record of type " << decoder.getRecordType();
      const Expected& e = expected[taken++];
      ASSERT_EQ(decoder.getRecordType(), e.type) << "record " << taken - 1;
      EXPECT_EQ(decoder.getRecordLayer(), e.layer) << "record " << taken - 1;
      // A failed ASSERT inside the check leaves only the check itself, so the loop goes on to the
      // remaining records.
      e.check(decoder);
    }
  }
  // The loop cannot notice records that never came; this count does.
  EXPECT_EQ(taken, expected.size());
  // The gap reset the decoder, so the broken record left no error behind.
  EXPECT_EQ(decoder.getErrorFlags(), 0u);
}

}  // namespace
