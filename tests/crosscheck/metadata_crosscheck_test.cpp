// The plug-in's own metadata decoder and the stream codec read the same
// streams alike. Random frames (frame header, status, motion map, objects with
// pairs, values and outlines, alarm bits), records split over packets and the
// packets over payloads, go to both; the codec's records are put into a frame
// record by the plug-in's rules, and the two frames must agree after every
// payload. The streams keep to what both formats share: whole packets per
// payload, grids within 45 x 35, at most 64 objects, outlines within 1000
// codes, one status byte.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "plugin/metadata_decoder.h"
#include "support/stream_builder.h"
#include "vcdcodec/vcd_layer_decoder.h"
#include "vcdcodec/vcd_object_decoder.h"

namespace {

using streamtest::Bytes;
using ZelmovPlus::DecodedFrame;
using ZelmovPlus::ObjectRecord;
using ZelmovPlus::ObjectShape;

// A linear congruential generator with 64-bit wraparound. The state depends only on the seed, so
// each run of a build draws the same streams and a failing frame number can be reproduced.
struct Lcg {
  uint64_t s;
  // Hands out the upper 31 bits of the state, the better mixed ones in such a generator; results
  // are therefore below 2^31.
  uint32_t next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(s >> 33);
  }
  // Gives 0 to n - 1. For n = 0 it answers 0 without advancing the state, which also avoids the
  // division by zero.
  uint32_t below(uint32_t n) { return n == 0 ? 0 : next() % n; }
  // The separate case for 32 and more is needed because shifting a 32-bit value by its full width
  // is undefined. Example: n = 4 masks with 15.
  uint32_t bits(uint32_t n) { return n >= 32 ? next() : next() & ((1u << n) - 1); }
};

// A frame with every byte 0: no valid flags, no objects, zero map rows. Both sides start from it,
// so they compare equal before the first frame header arrives.
std::unique_ptr<DecodedFrame> emptyFrame() {
  auto frame = std::make_unique<DecodedFrame>();
  std::memset(static_cast<void*>(frame.get()), 0, sizeof(DecodedFrame));
  return frame;
}

// The codec side: the layer decoder, the object decoder, and the plug-in's
// rules for putting records into a frame (a frame header opens and clears
// the frame; the other records count only inside an open frame).
class CodecSide {
 public:
  CodecSide() : buffer_(1 << 16), decoder_(C_BitWriter(buffer_.data(), 1 << 16)), objects_(createVCDObjectDecoder()) {}
  // The raw pointer is owned here. The unique_ptr members make the class non-copyable, so it is
  // deleted once.
  ~CodecSide() { delete objects_; }

  // Appends one payload and handles every record it completes. An incomplete record is passed over
  // here and taken in the later call that brings its last piece, so the decoder's state must live
  // on between calls.
  void feed(const Bytes& payload) {
    bool taken = decoder_.appendPayload(payload.data(), static_cast<uint32_t>(payload.size()), false);
    for (; taken; taken = decoder_.nextRecord()) {
      if (decoder_.isRecordComplete()) take();
    }
  }

  std::unique_ptr<DecodedFrame> frame = emptyFrame();
  // Which kind of map counts as valid: true for byte cells. It has to match the value the test
  // gives to plugin.expectLevels, otherwise the valid flags differ.
  bool expectLevels = true;

 private:
  // Puts the current complete record into the frame. The ASSERT macros return from the enclosing
  // function only, so this and its helpers must return void, and a failed read does not stop the
  // loop in feed.
  void take() {
    DecodedFrame& f = *frame;
    const uint16_t type = decoder_.getRecordType();
    if (type == VCDRecordType::kFrameHeader) {
      uint16_t value = 0, width = 0, height = 0;
      ASSERT_TRUE(decoder_.readType1(value, width, height));
      // Clears only after the header was read into locals, so a failed read leaves the old frame
      // intact. The clearing also resets the object count and each object's value counts, on which
      // the appends in takeObject rely.
      std::memset(static_cast<void*>(&f), 0, sizeof f);
      f.headerValue = value, f.imageWidth = width, f.imageHeight = height;
      open_ = true;
      return;
    }
    if (!open_) return;
    uint32_t mask = 0;
    switch (type) {
      case VCDRecordType::kStatus: {
        ASSERT_TRUE(decoder_.readType2Mask(mask));
        // The first byte's bits 6, 4, 5, 3 and 0 are payload bits 1, 3, 2, 4 and 7.
        const int payloadBit[ZelmovPlus::kStatusFlags] = {1, 3, 2, 4, 7};
        // Mask bit n stands for payload bit n, counted from the top of the byte. Example: status
        // byte 0x20 has bit 5 set, which is payload bit 2, and so sets status[2].
        for (int i = 0; i < ZelmovPlus::kStatusFlags; ++i) f.status[i] = (mask >> payloadBit[i]) & 1;
        break;
      }
      case VCDRecordType::kAlarmBits:
        ASSERT_TRUE(decoder_.readType5Mask(mask));
        f.alarmBits = mask;
        break;
      case VCDRecordType::kMotionMap:
        takeMap(f);
        break;
      case VCDRecordType::kObject:
        takeObject(f);
        break;
      default:
        break;
    }
  }

  void takeMap(DecodedFrame& f) {
    ASSERT_TRUE(decoder_.readMotionMap(*map_));
    ZelmovPlus::MotionMap& m = f.motionMap;
    // A map of the unexpected kind is marked not valid, yet its geometry and cells are still
    // stored, because sameFrame compares them whatever the flag says.
    m.valid = map_->byteCells == expectLevels ? 1 : 0;
    m.levels = map_->byteCells ? 1 : 0;
    m.columns = static_cast<int32_t>(map_->columns), m.rows = static_cast<int32_t>(map_->rows);
    m.cellWidth = static_cast<int32_t>(map_->cellWidth), m.cellHeight = static_cast<int32_t>(map_->cellHeight);
    m.originX = static_cast<int32_t>(map_->originX), m.originY = static_cast<int32_t>(map_->originY);
    // Copied row by row, so the two cell arrays need not have the same row length. Cells right of
    // the last column keep the zeros from the frame header.
    for (uint32_t r = 0; r < map_->rows; ++r) std::memcpy(m.cells[r], map_->cell[r], map_->columns);
  }

  static void toShape(const VCDShape& s, ObjectShape& out) {
    out.x0 = s.minX, out.y0 = s.minY, out.x1 = s.maxX, out.y1 = s.maxY;
    out.centreX = s.centreX, out.centreY = s.centreY;
    out.chainStartX = s.firstX, out.chainStartY = s.firstY;
    out.codeCount = s.sideCount;
    // Two codes share a byte, rounded up: 5 codes take 3 bytes. The length is not checked here;
    // the copy relies on the generator keeping outlines within kMaxChainCodes.
    std::memcpy(out.codes, s.sideBuffer, (s.sideCount + 1) / 2);
    out.valid = 1;
  }

  // Fills the next free object slot from the record: first the header fields, then one property
  // per loop pass. An object for which open reports no property still counts, with its header
  // alone.
  void takeObject(DecodedFrame& f) {
    ASSERT_LT(f.objectCount, static_cast<uint32_t>(ZelmovPlus::kMaxObjects));
    ObjectRecord& o = f.objects[f.objectCount];
    // The object decoder joins chunks inside the record, which is ours to change.
    bool more = objects_->open(decoder_.recordBytes(), decoder_.getRecordSize());
    o.id = objects_->getObjectId();
    const uint8_t flags = objects_->getObjectFlags();
    // Example: flags 0x60 give alarm 1, valuePresent 1 and cross 0.
    o.alarm = (flags >> 6) & 1, o.valuePresent = (flags >> 5) & 1, o.cross = (flags >> 4) & 1;
    // Thousandths to units: 1500 becomes 1.5. sameFrame compares floats exactly, so a change to
    // the factor or to the kind of arithmetic here can show up as a mismatch. Without the flag the
    // value stays 0.
    if (o.valuePresent) o.value = static_cast<float>(objects_->getExtraValue()) * 0.001f;
    for (; more; more = objects_->readChunks()) {
      int16_t x = 0, y = 0;
      uint16_t u = 0, v = 0;
      uint32_t word = 0;
      switch (objects_->getPropertyType()) {
        case 0:
          ASSERT_TRUE(objects_->readProperty0(x, y));
          // Signed sixteenths: x = -24 becomes -1.5. The factor is a power of two, so the
          // conversion of a 16-bit number is exact.
          o.fine = {1, static_cast<float>(x) * (1.0f / 16.0f), static_cast<float>(y) * (1.0f / 16.0f)};
          break;
        case 1:
          ASSERT_TRUE(objects_->readProperty1(u, v));
          // Unsigned quarters: u = 10 becomes 2.5, again without rounding.
          o.coarse = {1, static_cast<float>(u) * 0.25f, static_cast<float>(v) * 0.25f};
          break;
        case 2:
          ASSERT_TRUE(objects_->readProperty2(word));
          // Appends without a range check; the room in the list is guaranteed by the streams,
          // which carry each property at most once per object.
          o.type2Values[o.type2Count++] = word;
          break;
        case 3:
          ASSERT_TRUE(objects_->readProperty3(word));
          o.type3Values[o.type3Count++] = word;
          break;
        case 4:
          ASSERT_TRUE(objects_->readShape(shape_));
          toShape(shape_, o.shape);
          // The area is taken from property 4 only. Property 5 fills the same scratch shape_ but
          // hands on just its outline and its extra word.
          o.area = static_cast<uint32_t>(shape_.area);
          break;
        case 5:
          ASSERT_TRUE(objects_->readValueShape(shape_, word));
          o.outerShapeWord = word;
          toShape(shape_, o.outerShape);
          break;
        default:
          break;
      }
    }
    // Counted last: if an assertion above returns early, the half-filled slot stays outside the
    // count.
    ++f.objectCount;
  }

  // Must stay declared before decoder_: members are initialised in declaration order, and the
  // decoder's writer is built on this vector's storage. For the same reason the vector must not be
  // resized.
  std::vector<uint8_t> buffer_;
  C_VCDLayerDecoder_RTP decoder_;
  C_VCDObjectDecoder* objects_;
  std::unique_ptr<VCDMotionMap> map_ = std::make_unique<VCDMotionMap>();
  VCDShape shape_;
  // Set by the first frame header and never reset; until then all other records are dropped.
  bool open_ = false;
};

// ------------------------------------------------------------- comparison

::testing::AssertionResult sameShape(const ObjectShape& a, const ObjectShape& b) {
  if (a.valid != b.valid) return ::testing::AssertionFailure() << "valid " << a.valid << " / " << b.valid;
  // Two absent shapes are equal, whatever their other fields hold.
  if (!a.valid) return ::testing::AssertionSuccess();
  if (a.x0 != b.x0 || a.y0 != b.y0 || a.x1 != b.x1 || a.y1 != b.y1) return ::testing::AssertionFailure() << "box";
  if (a.centreX != b.centreX || a.centreY != b.centreY) return ::testing::AssertionFailure() << "centre";
  if (a.chainStartX != b.chainStartX || a.chainStartY != b.chainStartY) {
    return ::testing::AssertionFailure() << "chain start";
  }
  if (a.codeCount != b.codeCount) return ::testing::AssertionFailure() << "codes " << a.codeCount << " / " << b.codeCount;
  // Code i in byte i / 2, the even one in the high half; the low half after an
  // odd count is no code.
  for (uint32_t i = 0; i < a.codeCount; ++i) {
    const int shift = i % 2 == 0 ? 4 : 0;
    if (((a.codes[i / 2] >> shift) & 0xF) != ((b.codes[i / 2] >> shift) & 0xF)) {
      return ::testing::AssertionFailure() << "code " << i;
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameFrame(const DecodedFrame& a, const DecodedFrame& b) {
  auto fail = [] { return ::testing::AssertionFailure(); };
  if (a.headerValue != b.headerValue || a.imageWidth != b.imageWidth || a.imageHeight != b.imageHeight) {
    return fail() << "frame header";
  }
  if (a.alarmBits != b.alarmBits) return fail() << "alarm bits " << a.alarmBits << " / " << b.alarmBits;
  for (int i = 0; i < ZelmovPlus::kStatusFlags; ++i) {
    if (a.status[i] != b.status[i]) return fail() << "status flag " << i;
  }
  const ZelmovPlus::MotionMap &m = a.motionMap, &n = b.motionMap;
  if (m.valid != n.valid || m.levels != n.levels || m.columns != n.columns || m.rows != n.rows ||
      m.cellWidth != n.cellWidth || m.cellHeight != n.cellHeight || m.originX != n.originX || m.originY != n.originY) {
    return fail() << "motion map geometry";
  }
  // The geometry is already known to be equal, so one side's rows and columns bound both. A frame
  // without a map so far has 0 rows and skips the loop.
  for (int r = 0; r < m.rows; ++r) {
    if (std::memcmp(m.cells[r], n.cells[r], static_cast<size_t>(m.columns)) != 0) return fail() << "map row " << r;
  }
  if (a.objectCount != b.objectCount) return fail() << "objects " << a.objectCount << " / " << b.objectCount;
  for (uint32_t i = 0; i < a.objectCount; ++i) {
    const ObjectRecord &o = a.objects[i], &p = b.objects[i];
    if (o.id != p.id || o.alarm != p.alarm || o.valuePresent != p.valuePresent || o.cross != p.cross ||
        o.value != p.value) {
      return fail() << "object " << i << " header";
    }
    if (o.fine.valid != p.fine.valid || o.fine.a != p.fine.a || o.fine.b != p.fine.b) return fail() << "fine " << i;
    if (o.coarse.valid != p.coarse.valid || o.coarse.a != p.coarse.a || o.coarse.b != p.coarse.b) {
      return fail() << "coarse " << i;
    }
    // The counts are tested first and short-circuit, so the memcmp lengths taken from one object
    // hold for the other too.
    if (o.type2Count != p.type2Count || o.type3Count != p.type3Count ||
        std::memcmp(o.type2Values, p.type2Values, o.type2Count * 4) != 0 ||
        std::memcmp(o.type3Values, p.type3Values, o.type3Count * 4) != 0) {
      return fail() << "values " << i;
    }
    if (o.area != p.area || o.outerShapeWord != p.outerShapeWord) return fail() << "area or word " << i;
    if (auto r = sameShape(o.shape, p.shape); !r) return r << " of object " << i;
    if (auto r = sameShape(o.outerShape, p.outerShape); !r) return r << " of outer shape " << i;
  }
  return ::testing::AssertionSuccess();
}

// ----------------------------------------------------------------- streams

streamtest::ShapeSpec randomShape(Lcg& g) {
  streamtest::ShapeSpec s;
  s.positionCode = static_cast<int>(g.below(4));
  s.extentCode = static_cast<int>(g.below(4));
  // Codes 0 to 3 stand for field widths of 4, 8, 12 and 16 bits; e below follows the same rule for
  // the extents.
  const uint32_t p = 4 * static_cast<uint32_t>(s.positionCode) + 4;
  const uint32_t e = 4 * static_cast<uint32_t>(s.extentCode) + 4;
  // At most 15 bits are drawn, so in a 16-bit field the top bit stays clear.
  s.minX = g.bits(std::min(p, 15u)), s.minY = g.bits(std::min(p, 15u));
  s.dx1 = g.bits(e), s.dy1 = g.bits(e), s.dx2 = g.bits(e), s.dy2 = g.bits(e), s.dx3 = g.bits(e), s.dy3 = g.bits(e);
  s.area = g.bits(std::min(2 * e, 31u));
  // The largest code count that fits 2 * e bits, capped by kMaxChainCodes: e = 4 allows 255, while
  // e = 8 would allow 65535. The inner limit of 20 keeps the shift defined, since e = 16 would
  // otherwise shift by 32.
  const uint32_t most = std::min<uint32_t>(ZelmovPlus::kMaxChainCodes, (1u << std::min(2 * e, 20u)) - 1);
  // The + 1 makes the maximum itself reachable; 0 is drawn too, giving an outline without codes.
  s.codes.resize(g.below(most + 1));
  for (uint8_t& c : s.codes) c = static_cast<uint8_t>(g.below(8));
  return s;
}

Bytes randomObject(Lcg& g) {
  streamtest::ObjectSpec o;
  o.id = g.next();
  o.flags = static_cast<uint8_t>(g.bits(8));
  o.value = g.below(100000);
  // Chunk sizes from 1 to 63, so that longer properties get cut into several chunks and the
  // joining of chunks is exercised.
  o.chunkSize = 1 + static_cast<int>(g.below(63));
  // Each property at most once, so the value lists never pass four.
  for (uint8_t type = 0; type <= 5; ++type) {
    // Leaves out each property one time in three.
    if (g.below(3) == 0) continue;
    switch (type) {
      case 0:
        o.properties.push_back(streamtest::finePair(static_cast<int16_t>(g.bits(16)), static_cast<int16_t>(g.bits(16))));
        break;
      case 1:
        o.properties.push_back(streamtest::coarsePair(static_cast<uint16_t>(g.bits(16)), static_cast<uint16_t>(g.bits(16))));
        break;
      case 2:
      case 3:
        o.properties.push_back(streamtest::value32(type, g.next()));
        break;
      case 4:
        o.properties.push_back(streamtest::shapeProperty(randomShape(g)));
        break;
      default:
        o.properties.push_back(streamtest::outerShapeProperty(g.next(), randomShape(g)));
        break;
    }
  }
  // All six are skipped in about one object of 729; this fallback gives such an object one
  // property.
  if (o.properties.empty()) o.properties.push_back(streamtest::value32(2, 1));
  return streamtest::object(o);
}

// The packets of one frame's records; some records are split over packets.
std::vector<Bytes> randomFramePackets(Lcg& g, uint16_t number) {
  std::vector<std::pair<uint16_t, Bytes>> records;
  // The frame header must come first: the codec side ignores other records before the first one,
  // and a later header would wipe what they had stored.
  records.push_back({1, streamtest::frameHeader(number, static_cast<uint16_t>(g.bits(16)),
                                                static_cast<uint16_t>(g.bits(16)))});
  records.push_back({2, Bytes{static_cast<uint8_t>(g.bits(8))}});
  streamtest::MotionMapSpec map;
  map.levels = g.below(2) == 0;
  map.sizeCode = static_cast<int>(1 + g.below(7));
  map.columns = 1 + g.below(45);
  map.rows = 1 + g.below(35);
  map.cellWidth = g.bits(8), map.cellHeight = g.bits(8), map.originX = g.bits(8), map.originY = g.bits(8);
  map.cells.resize(map.columns * map.rows);
  for (uint8_t& c : map.cells) c = static_cast<uint8_t>(g.bits(8));
  records.push_back({3, streamtest::motionMap(map)});
  const uint32_t objects = g.below(12);
  for (uint32_t i = 0; i < objects; ++i) records.push_back({4, randomObject(g)});
  records.push_back({5, streamtest::alarmBits(g.next())});

  std::vector<Bytes> packets;
  for (const auto& [type, payload] : records) {
    // More than 8 bytes are required so that the first two sizes never use up the payload: for 9
    // bytes they are at most 4 + 4 = 8, for 8 bytes they could reach all 8.
    if (payload.size() > 8 && g.below(3) == 0) {
      const size_t first = 1 + g.below(static_cast<uint32_t>(payload.size() / 2));
      for (Bytes& p : streamtest::splitRecord(type, 0, payload, {first, 1 + g.below(4), 0})) {
        packets.push_back(std::move(p));
      }
    } else {
      packets.push_back(streamtest::packet(false, false, type, 0, payload));
    }
  }
  return packets;
}

// Sends 150 random frames through both decoders and compares the whole frame after each payload,
// so a difference shows at the payload that caused it, even in the middle of a frame.
TEST(MetadataCrosscheck, BothDecodersReadTheSameFrames) {
  Lcg g{20};
  CodecSide codec;
  auto pluginFrame = emptyFrame();
  ZelmovPlus::MotionMetadataDecoder plugin;
  plugin.attachFrame(pluginFrame.get());
  plugin.setLayer(0);
  plugin.expectLevels(true);

  int payloads = 0, objects = 0;
  for (uint16_t number = 0; number < 150; ++number) {
    const std::vector<Bytes> packets = randomFramePackets(g, number);
    // Whole packets per payload: one to five of them.
    for (size_t at = 0; at < packets.size();) {
      Bytes payload;
      // A payload may end between the packets of a split record, so both decoders must carry the
      // partial record over to the next call. It never mixes two frames, since the packets come
      // from one frame's list.
      for (size_t n = 1 + g.below(5); n > 0 && at < packets.size(); --n, ++at) {
        payload.insert(payload.end(), packets[at].begin(), packets[at].end());
      }
      ASSERT_EQ(plugin.decode(payload.data(), static_cast<int>(payload.size()), false), 0) << "frame " << number;
      // A fatal assertion inside feed marks the test as failed but does not leave this loop; the
      // comparison below still runs.
      codec.feed(payload);
      ASSERT_TRUE(sameFrame(*pluginFrame, *codec.frame)) << "frame " << number << ", payload " << payloads;
      ++payloads;
    }
    // Read after the frame's last payload and before the next header clears the count.
    objects += static_cast<int>(pluginFrame->objectCount);
  }
  // With 0 to 11 objects per frame the expected total is about 150 * 5.5 = 825, so 500 leaves a
  // wide margin.
  EXPECT_GT(objects, 500);  // the comparison saw real objects
}

}  // namespace
