// MotionMetadataDecoder: packet framing, reassembly, layers, gaps, and every
// record kind, fed with payloads written by the stream builder.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "plugin/metadata_decoder.h"
#include "support/stream_builder.h"

namespace {

using namespace streamtest;
using ZelmovPlus::DecodedFrame;
using ZelmovPlus::MotionMetadataDecoder;

// Drives the decoder one payload at a time and checks the return value, the attached frame and the
// decoder's own state. Fixture supplies the frame the decoder writes into. An open frame and a
// half-assembled record outlive a decode call, so many tests send several payloads through one
// Fixture and the order of the calls matters. A result of 0 does not prove that the whole payload
// was used: a bad object drops the records behind it and still gives 0, so tests often put an
// alarm record last to see how far decoding went.
struct Fixture {
  Fixture() {
    frame = std::make_unique<DecodedFrame>();
    // Some tests read frame fields without ever opening a frame, so the fields must start at zero
    // here and not rely on the clearing done by a frame header.
    std::memset(static_cast<void*>(frame.get()), 0, sizeof(DecodedFrame));
    decoder.attachFrame(frame.get());
  }
  // Decodes from an exact-size heap copy, so a read past the payload is caught
  // by the sanitizer build.
  int decode(const Bytes& payload, bool gap = false) {
    std::unique_ptr<uint8_t[]> exact(new uint8_t[payload.size()]);
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes. The zero-size new[] still yields a non-null pointer, so an empty payload tests the
    // length and not the null case.
    if (!payload.empty()) std::memcpy(exact.get(), payload.data(), payload.size());
    return decoder.decode(exact.get(), static_cast<int>(payload.size()), gap);
  }
  int decode(const PayloadBuilder& payload, bool gap = false) { return decode(payload.bytes(), gap); }

  // Declared before the decoder and so destroyed after it: the decoder holds a raw pointer to this
  // frame.
  std::unique_ptr<DecodedFrame> frame;
  MotionMetadataDecoder decoder;
};

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Moves the builder out of the temporary, which dies at the end of the statement. The result is a
// value that tests can go on chaining records to.
PayloadBuilder openFrame() { return std::move(PayloadBuilder().frameHeader(7, 352, 288)); }

// The cell values wrap at 256 and repeat only after 256 cells, so shifted data shows up. Cell 73
// is 73 * 7 + 1 = 512, stored as 0, which gives larger maps a zero cell as well.
MotionMapSpec levelsMap(uint32_t columns, uint32_t rows) {
  MotionMapSpec map;
  map.levels = true;
  map.columns = columns;
  map.rows = rows;
  for (uint32_t i = 0; i < columns * rows; ++i) map.cells.push_back(static_cast<uint8_t>(i * 7 + 1));
  return map;
}

TEST(MetadataDecoder, EmptyAndNullPayloads) {
  Fixture f;
  // A null pointer with a positive length, a zero length and a negative length all count as
  // nothing to do, not as errors.
  EXPECT_EQ(f.decoder.decode(nullptr, 10, false), 0);
  const uint8_t byte = 0;
  EXPECT_EQ(f.decoder.decode(&byte, 0, false), 0);
  EXPECT_EQ(f.decoder.decode(&byte, -5, false), 0);
  EXPECT_FALSE(f.decoder.frameOpen());
}

TEST(MetadataDecoder, FrameHeaderOpensFrameAndStoresSize) {
  Fixture f;
  EXPECT_EQ(f.decode(openFrame()), 0);
  EXPECT_TRUE(f.decoder.frameOpen());
  EXPECT_EQ(f.frame->headerValue, 7u);
  EXPECT_EQ(f.frame->imageWidth, 352u);
  EXPECT_EQ(f.frame->imageHeight, 288u);
}

TEST(MetadataDecoder, RecordsNeedAnOpenFrame) {
  Fixture f;
  MotionMapSpec map;
  map.columns = 4;
  map.rows = 2;
  map.cells = Bytes(8, 1);
  // Records that find no open frame are skipped without an error, so the result is 0 while the
  // frame stays untouched.
  EXPECT_EQ(f.decode(PayloadBuilder().status(0x40).alarmBits(5).motionMap(map)), 0);
  EXPECT_EQ(f.frame->status[0], 0);
  EXPECT_EQ(f.frame->alarmBits, 0u);
  EXPECT_EQ(f.frame->motionMap.columns, 0);
  // Time stamps are read while closed.
  EXPECT_EQ(f.decode(PayloadBuilder().record(RecordType::kTimeStamps, Bytes(12, 0))), -1);
}

TEST(MetadataDecoder, MotionMapSizeCodes) {
  struct Case {
    uint32_t columns, rows;
    int code;
    int result;
  };
  // The limits are 45 columns and 35 rows: both pass together, while 46 columns or 36 rows fail
  // even with the other dimension small. The size code sets the width of the fields, not the
  // limits.
  const Case cases[] = {
      {15, 10, 0, 0},   // 4-bit fields hold 15 x 10
      {45, 35, 1, 0},   // 8-bit fields
      {45, 35, 2, 0},   // 12-bit fields
      {45, 35, 7, 0},   // 32-bit fields
      {46, 10, 1, -1},  // too many columns
      {10, 36, 1, -1},  // too many rows
      {0, 0, 0, 0},     // an empty map is a map
  };
  for (const Case& c : cases) {
    for (bool levels : {false, true}) {
      Fixture f;
      MotionMapSpec map = levelsMap(c.columns, c.rows);
      map.levels = levels;
      map.sizeCode = c.code;
      map.cellWidth = 9;
      map.cellHeight = 6;
      map.originX = 3;
      map.originY = 4;
      // The expected kind must match the map sent, or the map would be stored with valid at 0 and
      // the checks below would fail.
      f.decoder.expectLevels(levels);
      EXPECT_EQ(f.decode(openFrame().motionMap(map)), c.result) << c.columns << "x" << c.rows << " code " << c.code;
      const auto& m = f.frame->motionMap;
      // The size is checked before anything is stored, so a refused map leaves the zeros written
      // by the frame header.
      if (c.result != 0) {
        EXPECT_EQ(m.columns, 0);  // nothing stored
        EXPECT_EQ(m.valid, 0);
        continue;
      }
      EXPECT_EQ(m.valid, 1);
      EXPECT_EQ(m.levels, levels ? 1 : 0);
      EXPECT_EQ(m.columns, static_cast<int>(c.columns));
      EXPECT_EQ(m.rows, static_cast<int>(c.rows));
      EXPECT_EQ(m.cellWidth, 9);
      EXPECT_EQ(m.cellHeight, 6);
      EXPECT_EQ(m.originX, 3);
      EXPECT_EQ(m.originY, 4);
      for (uint32_t r = 0; r < c.rows; ++r) {
        for (uint32_t col = 0; col < c.columns; ++col) {
          const uint8_t written = map.cells[r * c.columns + col];
          // A one-bit map keeps just whether a cell was non-zero, so a written 8 is read back as
          // 1, while a levels map returns the byte itself.
          ASSERT_EQ(m.cells[r][col], levels ? written : (written != 0 ? 1 : 0)) << r << "," << col;
        }
      }
    }
  }
}

// One-bit maps of every width, after fields of every size (so the cells start
// at every bit offset), end at the record's last byte: each row is read from
// its own first bit, and the cells past the columns keep their values.
TEST(MetadataDecoder, OneBitMapsOfEveryWidthAndOffset) {
  // The fixed seed gives the same sizes and cells on every run, so a failure can be repeated.
  std::mt19937 random(11);
  for (uint32_t columns = 1; columns <= 45; ++columns) {
    Fixture f;
    // The frame is opened in a payload of its own, because its header clears the whole frame and
    // would wipe the 0xEE fill if it came with the map.
    ASSERT_EQ(f.decode(openFrame()), 0);
    std::memset(f.frame->motionMap.cells, 0xEE, sizeof f.frame->motionMap.cells);
    MotionMapSpec map;
    map.columns = columns;
    map.rows = 1 + random() % 35;
    map.sizeCode = static_cast<int>(random() % 8);
    if (map.sizeCode == 0 && (columns > 15 || map.rows > 15)) map.sizeCode = 1;  // 4-bit fields hold 15
    for (uint32_t i = 0; i < columns * map.rows; ++i) map.cells.push_back(static_cast<uint8_t>(random() & 1));
    ASSERT_EQ(f.decode(PayloadBuilder().motionMap(map)), 0) << columns;
    const auto& m = f.frame->motionMap;
    for (uint32_t r = 0; r < ZelmovPlus::kMapRows; ++r) {
      for (uint32_t c = 0; c < ZelmovPlus::kMapColumns; ++c) {
        // Inside the map the written bit is expected, outside it the fill. With 5 columns and 3
        // rows, cell 2,4 comes from index 14, while cells 2,5 and 3,0 must still hold 0xEE.
        const uint8_t expected = r < map.rows && c < columns ? map.cells[r * columns + c] : 0xEE;
        ASSERT_EQ(m.cells[r][c], expected) << columns << " columns, code " << map.sizeCode << ", cell " << r << ","
                                           << c;
      }
    }
  }
}

// A map of the other kind is no decoding error: its size and cells are stored and the result is 0,
// but valid stays 0. A reader of the frame has to check valid before using the cells.
TEST(MetadataDecoder, MapOfUnexpectedKindIsStoredInvalid) {
  Fixture f;
  f.decoder.expectLevels(true);
  MotionMapSpec map;
  map.columns = 3;
  map.rows = 2;
  map.cells = {1, 0, 1, 0, 1, 1};
  EXPECT_EQ(f.decode(openFrame().motionMap(map)), 0);
  EXPECT_EQ(f.frame->motionMap.valid, 0);
  EXPECT_EQ(f.frame->motionMap.levels, 0);
  EXPECT_EQ(f.frame->motionMap.columns, 3);
  EXPECT_EQ(f.frame->motionMap.cells[1][2], 1);
}

TEST(MetadataDecoder, CutMapKeepsCellsReadSoFar) {
  for (bool levels : {false, true}) {
    Fixture f;
    f.decoder.expectLevels(levels);
    MotionMapSpec map = levelsMap(10, 4);
    map.levels = levels;
    // All cells are non-zero, so a zero read back can only mean that the cell was never reached.
    map.cells = Bytes(40, 9);
    map.writtenCells = 25;  // two and a half rows
    EXPECT_EQ(f.decode(openFrame().motionMap(map)), -1) << levels;
    const auto& m = f.frame->motionMap;
    EXPECT_EQ(m.columns, 10);
    // Cell 2,0 is index 20, within the 25 written cells. Cell 3,9 is index 39, well past them and
    // past any padding bits that fill up the last byte of a one-bit map.
    EXPECT_NE(m.cells[2][0], 0) << levels;
    EXPECT_EQ(m.cells[3][9], 0) << levels;
  }
}

TEST(MetadataDecoder, AlarmBitOrder) {
  struct Case {
    Bytes payload;
    uint32_t bits;
  };
  // The top bit of a byte becomes the lowest bit of its group of eight: 0x80 in the first byte is
  // bit 0, 0x01 is bit 7, and 0x80 in the second byte is bit 8. After four bytes the position
  // wraps, so 0x40 in the fifth byte adds bit 1 to the 0x1 of the first and gives 0x3. An empty
  // record is valid and gives 0.
  const Case cases[] = {
      {{0x80}, 0x1},
      {{0x01}, 0x80},
      {{0x00, 0x80}, 0x100},
      {{0x00, 0x00, 0x00, 0x01}, 0x80000000},
      {{0x80, 0x00, 0x00, 0x00, 0x40}, 0x3},  // the fifth byte ORs onto the first
      {{}, 0},
  };
  for (const Case& c : cases) {
    Fixture f;
    EXPECT_EQ(f.decode(openFrame().record(RecordType::kAlarmBits, c.payload)), 0);
    EXPECT_EQ(f.frame->alarmBits, c.bits);
  }
  Fixture f;
  EXPECT_EQ(f.decode(openFrame().alarmBits(0x80000081)), 0);
  EXPECT_EQ(f.frame->alarmBits, 0x80000081u);  // the builder writes the reader's order
}

TEST(MetadataDecoder, StatusBits) {
  struct Case {
    uint8_t byte;
    int flags[5];
  };
  // The flags do not follow bit order: 0x10 sets entry 1 and 0x20 sets entry 2. The last case has
  // the three remaining bits, 0x80, 0x04 and 0x02, which set nothing.
  const Case cases[] = {
      {0x40, {1, 0, 0, 0, 0}}, {0x10, {0, 1, 0, 0, 0}}, {0x20, {0, 0, 1, 0, 0}},
      {0x08, {0, 0, 0, 1, 0}}, {0x01, {0, 0, 0, 0, 1}}, {0x86, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Fixture f;
    // The two 0xFF bytes behind the first must have no effect, so a longer status record still
    // decodes from its first byte.
    EXPECT_EQ(f.decode(openFrame().record(RecordType::kStatus, {c.byte, 0xFF, 0xFF})), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(f.frame->status[i], c.flags[i]) << std::hex << int(c.byte) << " " << i;
  }
}

TEST(MetadataDecoder, TimeStampLengths) {
  struct Case {
    Bytes payload;
    int result;
  };
  // The length must match exactly: 12 bytes fail although they are more than the short form needs.
  const Case cases[] = {
      {timeStamps(1, 2, 3, false), 0},  // 10 bytes
      {timeStamps(1, 2, 3, true), 0},   // 18 bytes
      {Bytes(12, 0), -1},
      {Bytes(1, 0), -1},
      {Bytes(), -1},
  };
  for (const Case& c : cases) {
    Fixture f;
    // The alarm record behind it is reached only when the time stamps pass.
    EXPECT_EQ(f.decode(openFrame().record(RecordType::kTimeStamps, c.payload).alarmBits(1)), c.result)
        << c.payload.size();
    EXPECT_EQ(f.frame->alarmBits, c.result == 0 ? 1u : 0u);
  }
}

TEST(MetadataDecoder, PacketHeaderTruncationSweep) {
  // A whole frame; every cut inside a packet fails, every cut between packets passes.
  ShapeSpec s;
  s.minX = 10;
  s.minY = 20;
  s.dx1 = 5;
  s.dy1 = 6;
  s.codes = {1, 2, 3, 4};
  ObjectSpec o;
  o.id = 9;
  o.flags = ObjectFlag::kValuePresent;
  o.value = 1500;
  o.properties = {finePair(-16, 32), shapeProperty(s), outerShapeProperty(77, s)};
  o.chunkSize = 5;
  PayloadBuilder b;
  // Cut 0 leaves an empty payload, which passes, so it belongs to the boundaries.
  std::vector<size_t> boundaries = {0};
  auto mark = [&] { boundaries.push_back(b.bytes().size()); };
  // Time stamps may come ahead of the frame header because they are read without an open frame.
  b.timeStamps(1, 2, 3);
  mark();
  b.frameHeader(1, 176, 144);
  mark();
  b.status(0x40);
  mark();
  b.motionMap(levelsMap(33, 26));
  mark();
  b.object(o);
  mark();
  b.alarmBits(4);
  mark();
  const Bytes& whole = b.bytes();
  // The loop includes the full length, which is the last boundary marked. A new Fixture for each
  // cut keeps an open frame or a partial record from leaking into the next one.
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    Fixture f;
    f.decoder.expectLevels(true);
    const Bytes part(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut));
    const bool atBoundary = std::find(boundaries.begin(), boundaries.end(), cut) != boundaries.end();
    EXPECT_EQ(f.decode(part), atBoundary ? 0 : -1) << cut;
  }
}

TEST(MetadataDecoder, LengthPastTheEndFails) {
  Fixture f;
  // The length is checked against the payload before the record is used, so this header fails and
  // does not open the frame.
  EXPECT_EQ(f.decode(packet(false, false, RecordType::kFrameHeader, 0, frameHeader(1, 2, 3), 7)), -1);
  EXPECT_FALSE(f.decoder.frameOpen());
  EXPECT_EQ(f.decode(Bytes{0x00, 0x01, 0x00}), -1);  // a cut header
}

TEST(MetadataDecoder, RecordTypesAboveFiveAreSkipped) {
  Fixture f;
  // Unknown types are stepped over by their length without looking at the content, so the alarm
  // record behind them is still found.
  EXPECT_EQ(f.decode(openFrame().record(7, Bytes(30, 0xFF)).record(0x3FFF, Bytes{1}).alarmBits(2)), 0);
  EXPECT_EQ(f.frame->alarmBits, 2u);
}

TEST(MetadataDecoder, ReassemblesThreePacketsOf100100And50) {
  // A 27 x 9 levels map with 8-bit fields: 7 header bytes and 243 cells.
  MotionMapSpec map = levelsMap(27, 9);
  map.sizeCode = 1;
  const Bytes record = motionMap(map);
  ASSERT_EQ(record.size(), 250u);
  const std::vector<Bytes> packets = splitRecord(RecordType::kMotionMap, 0, record, {100, 100, 50});
  ASSERT_EQ(packets.size(), 3u);
  ASSERT_EQ(packets[0][0] >> 6, 0b01);  // continuation 0, more 1
  ASSERT_EQ(packets[1][0] >> 6, 0b11);
  ASSERT_EQ(packets[2][0] >> 6, 0b10);

  {  // in one payload
    Fixture f;
    f.decoder.expectLevels(true);
    EXPECT_EQ(f.decode(join({openFrame().bytes(), packets[0], packets[1], packets[2]})), 0);
    EXPECT_EQ(f.frame->motionMap.valid, 1);
    EXPECT_EQ(f.frame->motionMap.columns, 27);
    EXPECT_EQ(f.frame->motionMap.cells[8][26], map.cells.back());
  }
  {  // in three payloads
    Fixture f;
    f.decoder.expectLevels(true);
    EXPECT_EQ(f.decode(join({openFrame().bytes(), packets[0]})), 0);
    EXPECT_EQ(f.decode(packets[1]), 0);
    // Nothing of the record is decoded until its last packet is in, so after two of three packets
    // the map is still invalid.
    EXPECT_EQ(f.frame->motionMap.valid, 0);
    EXPECT_EQ(f.decode(packets[2]), 0);
    EXPECT_EQ(f.frame->motionMap.valid, 1);
    EXPECT_EQ(f.frame->motionMap.cells[8][26], map.cells.back());
    // Pins the buffer size that the growth rule gives for this 250-byte record; changing the rule
    // changes this number.
    EXPECT_EQ(f.decoder.recordAssembler().capacity(), 1600u);
  }
  {  // the first packet missing: both others are dropped
    Fixture f;
    f.decoder.expectLevels(true);
    // A continuation with no record being collected is dropped quietly: the result stays 0 and the
    // stream goes on.
    EXPECT_EQ(f.decode(join({openFrame().bytes(), packets[1], packets[2]})), 0);
    EXPECT_EQ(f.frame->motionMap.valid, 0);
    EXPECT_EQ(f.frame->motionMap.columns, 0);
  }
  {  // a first packet while collecting starts again
    Fixture f;
    f.decoder.expectLevels(true);
    EXPECT_EQ(f.decode(join({openFrame().bytes(), packets[0], packets[0], packets[1], packets[2]})), 0);
    EXPECT_EQ(f.frame->motionMap.valid, 1);
    // Shows that the repeated first packet replaced the old one. Had it been appended, the last
    // cell would be read 100 bytes too early, from cell 142 with value 227, and not from cell 242
    // with value 159.
    EXPECT_EQ(f.frame->motionMap.cells[8][26], map.cells.back());
  }
  {  // a single-packet record in between drops the half-assembled one
    Fixture f;
    f.decoder.expectLevels(true);
    // The status record itself is decoded. The two map packets behind it are then continuations
    // without a beginning and are dropped.
    EXPECT_EQ(f.decode(join({openFrame().bytes(), packets[0], packet(false, false, RecordType::kStatus, 0, {0x40}),
                             packets[1], packets[2]})),
              0);
    EXPECT_EQ(f.frame->status[0], 1);
    EXPECT_EQ(f.frame->motionMap.valid, 0);
  }
}

TEST(MetadataDecoder, OtherLayersAreSkippedAlsoInsideASplitRecord) {
  MotionMapSpec map = levelsMap(27, 9);
  const Bytes record = motionMap(map);
  const std::vector<Bytes> ours = splitRecord(RecordType::kMotionMap, 0, record, {100, 100, 50});
  const std::vector<Bytes> theirs = splitRecord(RecordType::kMotionMap, 3, record, {100, 100, 50});
  {
    Fixture f;
    f.decoder.expectLevels(true);
    // Layer-3 packets, a first one among them, interleaved with ours.
    EXPECT_EQ(f.decode(join({openFrame().bytes(), ours[0], theirs[0], ours[1], theirs[1], theirs[2], ours[2]})), 0);
    EXPECT_EQ(f.frame->motionMap.valid, 1);
    EXPECT_EQ(f.frame->motionMap.cells[8][26], map.cells.back());
  }
  {
    Fixture f;
    f.decoder.expectLevels(true);
    EXPECT_EQ(f.decode(join({openFrame().bytes(), theirs[0], theirs[1], theirs[2]})), 0);
    EXPECT_EQ(f.frame->motionMap.columns, 0);
    // A frame header of another layer opens nothing.
    Fixture g;
    EXPECT_EQ(g.decode(PayloadBuilder().layer(3).frameHeader(1, 2, 3)), 0);
    EXPECT_FALSE(g.decoder.frameOpen());
  }
  {  // a layer range
    Fixture f;
    // The bounds may be given high end first and both belong to the range: 4 and 2 accept layers 3
    // and 2 here, while layer 5 is skipped.
    f.decoder.setLayerRange(4, 2);
    EXPECT_EQ(f.decode(PayloadBuilder().layer(3).frameHeader(1, 2, 3).layer(5).alarmBits(1).layer(2).alarmBits(2)), 0);
    EXPECT_EQ(f.frame->alarmBits, 2u);
    f.decoder.setLayer(15);
    // The frame opened on layer 3 is still open after the change of layer, so no new header is
    // needed. The result is 8 and not 10, since a new alarm record replaces the old bits.
    EXPECT_EQ(f.decode(PayloadBuilder().layer(15).alarmBits(8)), 0);
    EXPECT_EQ(f.frame->alarmBits, 8u);
  }
}

TEST(MetadataDecoder, GapDropsRecordAndSkipsUntilNextFrameHeader) {
  MotionMapSpec map = levelsMap(27, 9);
  const std::vector<Bytes> packets = splitRecord(RecordType::kMotionMap, 0, motionMap(map), {100, 100, 50});
  Fixture f;
  f.decoder.expectLevels(true);
  EXPECT_EQ(f.decode(join({openFrame().bytes(), packets[0], packets[1]})), 0);
  // The gap closes the frame as well as dropping the partial record. The complete status, alarm
  // and map records in this payload are therefore ignored, since they may belong to a frame whose
  // header was lost.
  EXPECT_EQ(f.decode(join({packets[2], PayloadBuilder().status(0x40).alarmBits(3).motionMap(map).bytes()}),
                     /*gap=*/true),
            0);
  EXPECT_FALSE(f.decoder.frameOpen());
  EXPECT_EQ(f.frame->motionMap.valid, 0);
  EXPECT_EQ(f.frame->status[0], 0);
  EXPECT_EQ(f.frame->alarmBits, 0u);
  // A new frame header is enough to recover; no other reset is needed.
  EXPECT_EQ(f.decode(openFrame().alarmBits(3)), 0);
  EXPECT_EQ(f.frame->alarmBits, 3u);
}

TEST(MetadataDecoder, FrameHeaderClearsTheWholeFrame) {
  Fixture f;
  ObjectSpec o;
  o.flags = ObjectFlag::kAlarm | ObjectFlag::kCross;
  PayloadBuilder first = openFrame();
  first.status(0x7F).alarmBits(9).motionMap(levelsMap(4, 4));
  for (uint32_t i = 0; i < 3; ++i) {
    o.id = 100 + i;
    first.object(o);
  }
  f.decoder.expectLevels(true);
  EXPECT_EQ(f.decode(first), 0);
  EXPECT_EQ(f.frame->objectCount, 3u);
  EXPECT_EQ(f.frame->objects[2].cross, 1);
  o.id = 5;
  EXPECT_EQ(f.decode(PayloadBuilder().frameHeader(8, 10, 20).object(o)), 0);
  EXPECT_EQ(f.frame->headerValue, 8u);
  EXPECT_EQ(f.frame->alarmBits, 0u);
  EXPECT_EQ(f.frame->status[0], 0);
  EXPECT_EQ(f.frame->motionMap.columns, 0);
  EXPECT_EQ(f.frame->motionMap.cells[0][0], 0);
  EXPECT_EQ(f.frame->objectCount, 1u);
  EXPECT_EQ(f.frame->objects[0].id, 5u);
  // The new frame has one object, so entries 1 and 2 lie past its count. They must be zero all the
  // same, or data of the old frame would linger there.
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(f.frame->objects[i].id, 0u);
    EXPECT_EQ(f.frame->objects[i].cross, 0);
  }
}

TEST(MetadataDecoder, AttachedFrameIsClearedInFullOnTheFirstHeader) {
  Fixture f;
  f.frame->objects[63].id = 42;  // written by someone before the attach
  f.decoder.attachFrame(f.frame.get());
  EXPECT_FALSE(f.decoder.frameOpen());
  // The object count is 0 at this point, so a clear limited to counted entries would leave the 42
  // in the last entry.
  EXPECT_EQ(f.decode(openFrame()), 0);
  EXPECT_EQ(f.frame->objects[63].id, 0u);
}

TEST(MetadataDecoder, NoFrameAttached) {
  MotionMetadataDecoder decoder;
  ObjectSpec o;
  const Bytes payload = openFrame().status(1).motionMap(levelsMap(3, 3)).object(o).alarmBits(1).bytes();
  // Without a frame the records are still walked and the open state is still tracked, but nothing
  // is stored.
  EXPECT_EQ(decoder.decode(payload.data(), static_cast<int>(payload.size()), false), 0);
  EXPECT_TRUE(decoder.frameOpen());
}

TEST(MetadataDecoder, ObjectRoundTrip) {
  ShapeSpec s;
  s.positionCode = 2;  // 12-bit positions
  s.extentCode = 1;    // 8-bit offsets, 16-bit area and count
  s.minX = 300;
  s.minY = 200;
  s.dx1 = 40;
  s.dy1 = 30;
  s.dx2 = 20;
  s.dy2 = 15;
  s.dx3 = 0;
  s.dy3 = 7;
  s.area = 900;
  s.codes = {5, 2, 7};
  ShapeSpec outer = s;
  outer.minX = 290;
  outer.area = 1234;
  outer.codes = {1, 1, 0, 6};
  // The object uses two property types twice or in both variants, repeats type 2 to check that
  // values are appended in order, and ends with type 9, which must be ignored. Raw numbers are
  // scaled on reading: the value by 1/1000 (2500 is 2.5), the fine pair by 1/16 (-24 is -1.5) and
  // the coarse pair by 1/4 (10 is 2.5).
  ObjectSpec o;
  o.id = 0xDEADBEEF;
  o.flags = ObjectFlag::kAlarm | ObjectFlag::kValuePresent | ObjectFlag::kCross | 0x8F;
  o.value = 2500;
  o.properties = {finePair(-24, 40),      coarsePair(10, 6),      value32(2, 11), value32(2, 12),
                  value32(3, 13),         shapeProperty(s),       outerShapeProperty(0xA5A5, outer),
                  Property{9, Bytes(7, 1)}};
  // The chunk size affects only how properties are cut up for sending, so all three runs must give
  // the same object, even with one data byte per chunk.
  for (int chunk : {63, 1, 4}) {
    o.chunkSize = chunk;
    Fixture f;
    EXPECT_EQ(f.decode(openFrame().object(o)), 0) << chunk;
    ASSERT_EQ(f.frame->objectCount, 1u);
    const auto& r = f.frame->objects[0];
    EXPECT_EQ(r.id, 0xDEADBEEFu);
    EXPECT_EQ(r.alarm, 1);
    EXPECT_EQ(r.valuePresent, 1);
    EXPECT_EQ(r.cross, 1);
    EXPECT_FLOAT_EQ(r.value, 2.5f);
    EXPECT_EQ(r.fine.valid, 1);
    EXPECT_FLOAT_EQ(r.fine.a, -1.5f);
    EXPECT_FLOAT_EQ(r.fine.b, 2.5f);
    EXPECT_EQ(r.coarse.valid, 1);
    EXPECT_FLOAT_EQ(r.coarse.a, 2.5f);
    EXPECT_FLOAT_EQ(r.coarse.b, 1.5f);
    EXPECT_EQ(r.type2Count, 2u);
    EXPECT_EQ(r.type2Values[1], 12u);
    EXPECT_EQ(r.type3Count, 1u);
    EXPECT_EQ(r.type3Values[0], 13u);
    // The object's area is that of the inner shape; the 1234 of the outer shape must not overwrite
    // it.
    EXPECT_EQ(r.area, 900u);
    EXPECT_EQ(r.shape.valid, 1);
    EXPECT_EQ(r.shape.x0, 300);
    EXPECT_EQ(r.shape.y0, 200);
    // Offsets count from the minimum corner: 300 + 40 and 200 + 30 give the far corner, 300 + 20
    // and 200 + 15 the centre, 300 + 0 and 200 + 7 the start of the chain.
    EXPECT_EQ(r.shape.x1, 340);
    EXPECT_EQ(r.shape.y1, 230);
    EXPECT_EQ(r.shape.centreX, 320);
    EXPECT_EQ(r.shape.centreY, 215);
    EXPECT_EQ(r.shape.chainStartX, 300);
    EXPECT_EQ(r.shape.chainStartY, 207);
    EXPECT_EQ(r.shape.codeCount, 3u);
    // Codes are packed two to a byte, the first in the high half. With an odd count the last low
    // half is 0, as in 0x70.
    EXPECT_EQ(r.shape.codes[0], 0x52);  // codes 5, 2, 7
    EXPECT_EQ(r.shape.codes[1], 0x70);
    EXPECT_EQ(r.outerShapeWord, 0xA5A5u);
    EXPECT_EQ(r.outerShape.valid, 1);
    EXPECT_EQ(r.outerShape.x0, 290);
    EXPECT_EQ(r.outerShape.codeCount, 4u);
    EXPECT_EQ(r.outerShape.codes[0], 0x11);
    EXPECT_EQ(r.outerShape.codes[1], 0x06);
  }
}

TEST(MetadataDecoder, ObjectWithoutFlagByteIsNotCounted) {
  Fixture f;
  // The record holds a complete id and nothing else. The id is written to the entry, but the count
  // is raised only for a finished object, so entries past objectCount may hold leftovers.
  EXPECT_EQ(f.decode(openFrame().record(RecordType::kObject, {0, 0, 0, 7}).alarmBits(1)), 0);
  EXPECT_EQ(f.frame->objectCount, 0u);
  EXPECT_EQ(f.frame->objects[0].id, 7u);
  EXPECT_EQ(f.frame->alarmBits, 1u);  // decoding went on
}

TEST(MetadataDecoder, ObjectErrorsEndThePayloadWithoutCounting) {
  ShapeSpec tooMany;
  tooMany.extentCode = 1;
  tooMany.codes = Bytes(1001, 1);
  ShapeSpec most = tooMany;
  most.codes.resize(1000);
  struct Case {
    const char* name;
    ObjectSpec object;
    bool counted;
  };
  ObjectSpec full;
  // Four type-3 values fill the space for them; a fifth is an error and not silently ignored.
  full.properties = {value32(3, 1), value32(3, 2), value32(3, 3), value32(3, 4)};
  ObjectSpec overFull = full;
  overFull.properties.push_back(value32(3, 5));
  ObjectSpec shortId;
  ObjectSpec shortPair;
  shortPair.properties = {Property{0, {1, 2, 3}}};
  ObjectSpec codes1000;
  codes1000.properties = {shapeProperty(most)};
  ObjectSpec codes1001;
  codes1001.properties = {shapeProperty(tooMany)};
  ObjectSpec shortValue;
  shortValue.flags = ObjectFlag::kValuePresent;
  const Case cases[] = {
      {"four values", full, true},          {"five values", overFull, false},
      {"short pair", shortPair, false},     {"1000 codes", codes1000, true},
      {"1001 codes", codes1001, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    // The result is 0 even for a failed object. The alarm record behind it shows the difference:
    // it is read after a good object and lost after a bad one.
    EXPECT_EQ(f.decode(openFrame().object(c.object).alarmBits(1)), 0) << c.name;
    EXPECT_EQ(f.frame->objectCount, c.counted ? 1u : 0u) << c.name;
    EXPECT_EQ(f.frame->alarmBits, c.counted ? 1u : 0u) << c.name;
  }
  {  // short id and short value: raw records
    Fixture f;
    // Three bytes are too few for the id. The second record has a flag byte of 0x20, which
    // announces a value, but two bytes are too few for it.
    EXPECT_EQ(f.decode(openFrame().record(RecordType::kObject, {0, 0, 1}).alarmBits(1)), 0);
    EXPECT_EQ(f.frame->alarmBits, 0u);
    EXPECT_EQ(f.decode(openFrame().record(RecordType::kObject, {0, 0, 0, 1, 0x20, 0, 0}).alarmBits(1)), 0);
    EXPECT_EQ(f.frame->alarmBits, 0u);
  }
  {  // a chunk reaching past the object, and a missing chunk header
    Fixture f;
    // The chunk header announces ten bytes and one follows. The next record stops after one byte
    // of the two-byte chunk header.
    EXPECT_EQ(f.decode(openFrame().record(RecordType::kObject, {0, 0, 0, 1, 0, 2, 10, 1}).alarmBits(1)), 0);
    EXPECT_EQ(f.frame->alarmBits, 0u);
    EXPECT_EQ(f.decode(openFrame().record(RecordType::kObject, {0, 0, 0, 1, 0, 2}).alarmBits(1)), 0);
    EXPECT_EQ(f.frame->alarmBits, 0u);
    EXPECT_EQ(f.frame->objectCount, 0u);
  }
  {  // a type-5 property shorter than its word ends the object only
    Fixture f;
    ObjectSpec o;
    // This failure is milder than the others: the object is not counted, but the records behind it
    // are still decoded.
    o.properties = {Property{5, {1, 2}}};
    EXPECT_EQ(f.decode(openFrame().object(o).alarmBits(1)), 0);
    EXPECT_EQ(f.frame->objectCount, 0u);
    EXPECT_EQ(f.frame->alarmBits, 1u);
  }
  {  // the failed object's entry is taken by the next one
    Fixture f;
    ObjectSpec next;
    next.id = 77;
    EXPECT_EQ(f.decode(openFrame().object(overFull)), 0);
    // Sent as a new payload because the failed object ended the first one. The frame is still open
    // and the count is still 0, so this object goes to entry 0.
    EXPECT_EQ(f.decode(PayloadBuilder().object(next)), 0);
    EXPECT_EQ(f.frame->objectCount, 1u);
    EXPECT_EQ(f.frame->objects[0].id, 77u);
  }
}

TEST(MetadataDecoder, CutChainKeepsTheCodesBeforeTheCut) {
  ShapeSpec s;
  s.extentCode = 0;  // 8-bit area and count
  for (int i = 0; i < 25; ++i) s.codes.push_back(static_cast<uint8_t>(i % 8));
  Bytes data = shape(s);
  // 4 + 16 + 24 + 16 bits of fields, then 75 bits of codes: cut the last two bytes.
  data.resize(data.size() - 2);
  ObjectSpec o;
  o.properties = {Property{4, data}};
  Fixture f;
  EXPECT_EQ(f.decode(openFrame().object(o)), 0);
  EXPECT_EQ(f.frame->objectCount, 0u);
  const auto& shapeRecord = f.frame->objects[0].shape;
  EXPECT_EQ(shapeRecord.valid, 0);
  // The count is stored before the codes are read, so it gives the announced 25 although 20
  // arrived. With valid at 0 it must not be used as the number of codes present.
  EXPECT_EQ(shapeRecord.codeCount, 25u);
  // 60 + 75 = 135 bits need 17 bytes; 15 bytes hold the first 20 codes.
  for (int i = 0; i < 20; ++i) {
    const uint8_t byte = shapeRecord.codes[i / 2];
    EXPECT_EQ((i % 2 == 0) ? byte >> 4 : byte & 0xF, i % 8) << i;
  }
  // Byte 10 would hold codes 20 and 21, the first ones behind the cut.
  EXPECT_EQ(shapeRecord.codes[10], 0);
}

TEST(MetadataDecoder, SixtyFifthObjectEndsThePayload) {
  Fixture f;
  PayloadBuilder b = openFrame();
  ObjectSpec o;
  for (uint32_t i = 0; i < 64; ++i) {
    o.id = i;
    b.object(o);
  }
  o.id = 64;
  b.object(o).alarmBits(1);
  // The object that does not fit is no error for the caller, but it ends the payload. Entry 63
  // keeps its id, so the last object is not overwritten.
  EXPECT_EQ(f.decode(b), 0);
  EXPECT_EQ(f.frame->objectCount, 64u);
  EXPECT_EQ(f.frame->objects[63].id, 63u);
  EXPECT_EQ(f.frame->alarmBits, 0u);  // lost with the rest of the payload
}

TEST(MetadataDecoder, PropertyChunkReassembly) {
  ShapeSpec s;
  s.codes = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
  const Property shape = shapeProperty(s);
  const Bytes chunks = chunkedProperty(shape, 3);
  // Drop the first chunk: the continuation chunks are refused, the object still counts.
  Bytes object = {0, 0, 0, 1, 0};
  Bytes withoutFirst = object;
  // Skips the first chunk, a two-byte header and three data bytes, which leaves continuations
  // without a beginning.
  withoutFirst.insert(withoutFirst.end(), chunks.begin() + 5, chunks.end());
  Fixture f;
  EXPECT_EQ(f.decode(openFrame().record(RecordType::kObject, withoutFirst)), 0);
  // A property lost this way costs the object just that property, unlike a malformed chunk, which
  // ends the payload.
  EXPECT_EQ(f.frame->objectCount, 1u);
  EXPECT_EQ(f.frame->objects[0].shape.valid, 0);
  object.insert(object.end(), chunks.begin(), chunks.end());
  EXPECT_EQ(f.decode(PayloadBuilder().record(RecordType::kObject, object)), 0);
  EXPECT_EQ(f.frame->objectCount, 2u);
  EXPECT_EQ(f.frame->objects[1].shape.valid, 1);
  // Byte 4 holds codes 8 and 9, the last two, so the property was put together to its end.
  EXPECT_EQ(f.frame->objects[1].shape.codes[4], 0x77);
}

TEST(MetadataDecoder, ContinuationFloodIsCapped) {
  // A first packet followed by continuations of 4000 bytes without an end.
  Fixture f;
  EXPECT_EQ(f.decode(join({openFrame().bytes(), packet(false, true, RecordType::kAlarmBits, 0, Bytes(4000, 0xFF))})),
            0);
  const Bytes more = packet(true, true, RecordType::kAlarmBits, 0, Bytes(4000, 0xFF));
  // With the first packet this offers 404000 bytes to one record. Once the cap is passed the
  // record is dropped, and the remaining continuations are refused without a failure.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(f.decode(more), 0);
  EXPECT_LE(f.decoder.recordAssembler().capacity(), MotionMetadataDecoder::kMaxRecordBytes);
  // Complete with length 0 is the idle state: no record is being collected and no bytes of the
  // dropped one are kept.
  EXPECT_TRUE(f.decoder.recordAssembler().complete());
  EXPECT_EQ(f.decoder.recordAssembler().length(), 0u);
  // The end of the dropped record is refused; the stream goes on.
  EXPECT_EQ(f.decode(packet(true, false, RecordType::kAlarmBits, 0, Bytes(4, 0xFF))), 0);
  EXPECT_EQ(f.frame->alarmBits, 0u);
  const std::vector<Bytes> ok = splitRecord(RecordType::kAlarmBits, 0, alarmBits(6), {2, 2});
  EXPECT_EQ(f.decode(join({ok[0], ok[1]})), 0);
  EXPECT_EQ(f.frame->alarmBits, 6u);
}

TEST(MetadataDecoder, RecordAtTheCapIsKept) {
  // Exactly kMaxRecordBytes: alarm bytes of zero but the last one.
  Bytes record(MotionMetadataDecoder::kMaxRecordBytes, 0);
  record.back() = 0x01;  // bit 7 of the fourth byte group
  std::vector<Bytes> packets;
  for (size_t at = 0; at < record.size(); at += 4000) {
    const size_t n = std::min<size_t>(4000, record.size() - at);
    // The first packet is not a continuation, and the last one has no more to follow; those in
    // between carry both marks.
    packets.push_back(packet(at != 0, at + n < record.size(), RecordType::kAlarmBits, 0,
                             Bytes(record.begin() + static_cast<ptrdiff_t>(at),
                                   record.begin() + static_cast<ptrdiff_t>(at + n))));
  }
  Fixture f;
  EXPECT_EQ(f.decode(openFrame()), 0);
  for (const Bytes& p : packets) EXPECT_EQ(f.decode(p), 0);
  // The last byte of the record falls on the fourth position of its group of four, so its lowest
  // bit becomes bit 31. Losing even one byte on the way would move it elsewhere.
  EXPECT_EQ(f.frame->alarmBits, 0x80000000u);
  // One byte more is dropped.
  Fixture g;
  EXPECT_EQ(g.decode(openFrame()), 0);
  for (size_t i = 0; i + 1 < packets.size(); ++i) EXPECT_EQ(g.decode(packets[i]), 0);
  // The extra byte goes in before the final packet, so the record passes the cap by one only when
  // its last packet arrives. It is then dropped whole, not cut to size, and the call still returns
  // 0.
  EXPECT_EQ(g.decode(packet(true, true, RecordType::kAlarmBits, 0, Bytes(1, 0))), 0);
  EXPECT_EQ(g.decode(packets.back()), 0);
  EXPECT_EQ(g.frame->alarmBits, 0u);
}

}  // namespace
