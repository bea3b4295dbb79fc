// Edge cases of the tag payloads: units, the block mask, limits that readers
// and writers refuse, the optional fields, the shape list's ownership, the
// camera-parameters log lines and the payloads read by free readers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/foundation_texts.h"
#include "foundation/rule_log.h"
#include "foundation/tracked_alloc.h"
#include "platform/win_registry.h"
#include "vcaconfig/config_decoder.h"
#include "vcaconfig/config_encoder.h"
#include "vcaconfig/tag_payloads.h"
#include "vcaconfig/vcaconfig_texts.h"
#include "library_log_fixture.h"
#include "tag_stream_bytes.h"

namespace {

using tagbytes::Bytes;
namespace tp = tag_payload;

using tagbytes::streamOf;

// A decoder standing on the one tag of `stream` (kept alive by the caller).
C_VCAConfigDecoder openOn(const Bytes& stream) {
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and so needs a void
  // function. After a failed open the decoder is still handed back and the test goes on.
  C_VCAConfigDecoder decoder;
  EXPECT_TRUE(decoder.open(C_BitReader(stream.data(), static_cast<uint32_t>(stream.size()))));
  return decoder;
}

// Payload bytes a writer produced.
template <typename Write>
Bytes payloadWritten(Write write, bool* ok = nullptr) {
  unsigned char buffer[4096] = {};
  C_BitWriter writer(buffer, sizeof buffer);
  const bool result = write(writer);
  // The result is handed out through `ok`; the bytes come back even after a failure, as far as the
  // writer got. Tests of a refusal start `ok` as true, so that false can only come from the
  // writer.
  if (ok != nullptr) *ok = result;
  return Bytes(buffer, buffer + writer.bytesUsed());
}

TEST(TagUnits, TimeConversions) {
  struct Row {
    uint16_t stored;
    uint32_t ticks;
  };
  // A stored time counts 1/256 s and a tick is 1/90000 s, so one step is 351.5625 ticks: 1 gives
  // 352 after rounding, 256 gives 90000, and 65535 gives 23039648.
  for (const Row& row : {Row{0, 0}, Row{1, 352}, Row{256, 90000}, Row{512, 180000}, Row{0xFFFF, 23039648}}) {
    EXPECT_EQ(tp::ticksFromStored(row.stored), row.ticks) << row.stored;
    EXPECT_EQ(tp::storedFromTicks(row.ticks), row.stored) << row.ticks;
  }
  // Past the u16 range the stored time saturates instead of wrapping.
  EXPECT_EQ(tp::storedFromTicks(0xFFFFFFFFu), 0xFFFF);
  // These ticks would round to 65536, the first value a u16 cannot hold; wrapped it would be 0.
  EXPECT_EQ(tp::storedFromTicks(23039648 + 400), 0xFFFF);
  // Every stored time survives the trip through ticks, so a tag read and
  // written again keeps its bytes.
  for (uint32_t stored = 0; stored <= 0xFFFF; ++stored) {
    // The counter is 32 bits wide, since a u16 would wrap and never leave the loop. ASSERT ends
    // the test at the first mismatch instead of reporting up to 65536 of them.
    ASSERT_EQ(tp::storedFromTicks(tp::ticksFromStored(static_cast<uint16_t>(stored))), stored);
  }
}

TEST(BlockMask, CellBitsRowByRowMostSignificantFirst) {
  VCABlockMask m;
  m.columns = 5;
  m.rows = 3;
  m.setCell(0, 0, true);   // bit 0
  m.setCell(2, 1, true);   // bit 7
  m.setCell(4, 2, true);   // bit 14
  EXPECT_EQ(m.cells[0], 0x81);
  EXPECT_EQ(m.cells[1], 0x02);
  m.setCell(2, 1, false);
  EXPECT_EQ(m.cells[0], 0x80);
  EXPECT_TRUE(m.cell(4, 2));
  // A cell whose bit lies past the cell area is neither written nor read.
  m.columns = 255;
  // The bit is 254 * 255 + 254 = 65024, in byte 8128, while the largest mask the readers accept
  // has 4095 cells. The write must be dropped, and the read must answer false.
  m.setCell(254, 254, true);
  EXPECT_FALSE(m.cell(254, 254));
}

TEST(BlockMask, CopyTakesInsideCellsAndSetsTheRest) {
  VCABlockMask source;
  source.columns = 2;
  source.rows = 2;
  source.setCell(1, 0, true);
  VCABlockMask destination;
  destination.columns = 3;
  destination.rows = 2;
  destination.cellWidth = 9;
  // Only the cells are copied. The destination's own columns and rows decide what is filled, and
  // its cell size must survive; column 2 has no counterpart in the 2 x 2 source and is set.
  copyBlockMask(source, destination);
  EXPECT_FALSE(destination.cell(0, 0));
  EXPECT_TRUE(destination.cell(1, 0));
  EXPECT_TRUE(destination.cell(2, 0));  // outside the source grid
  EXPECT_FALSE(destination.cell(0, 1));
  EXPECT_FALSE(destination.cell(1, 1));
  EXPECT_TRUE(destination.cell(2, 1));
  EXPECT_EQ(destination.columns, 3);
  EXPECT_EQ(destination.cellWidth, 9);
}

TEST(BlockMask, PairOnlyWhereAskedAndWhenBothAreSet) {
  VCABlockMask m;
  m.columns = 3;
  m.rows = 1;
  m.setCell(1, 0, true);
  m.pair1 = 0x0102;
  m.pair2 = 0x0304;
  const Bytes with = payloadWritten([&](C_BitWriter& w) { return tp::writeBlockMask(w, m, true); });
  // columns, rows, cell width/height, origin, one cell byte 010 00000, pair.
  EXPECT_EQ(with, (Bytes{3, 1, 0, 0, 0, 0, 0x40, 1, 2, 3, 4}));
  // One zero value suppresses the whole pair: 6 header bytes and one cell byte are left.
  m.pair2 = 0;
  EXPECT_EQ(payloadWritten([&](C_BitWriter& w) { return tp::writeBlockMask(w, m, true); }).size(), 7u);

  VCABlockMask read;
  C_BitReader reader(with.data(), static_cast<uint32_t>(with.size()));
  ASSERT_TRUE(tp::readBlockMask(reader, &read, true));
  EXPECT_EQ(read.pair1, 0x0102);
  EXPECT_EQ(read.pair2, 0x0304);
  // Fewer than four bytes behind the cells: both 0.
  C_BitReader cut(with.data(), 10);
  // Set to 9 first, so the zeros below must come from the reader. The cut stream has 7 bytes up to
  // the cells and 3 of the pair's 4.
  read.pair1 = read.pair2 = 9;
  ASSERT_TRUE(tp::readBlockMask(cut, &read, true));
  EXPECT_EQ(read.pair1, 0);
  EXPECT_EQ(read.pair2, 0);
}

TEST(BlockMask, FourThousandNinetySixCellsAreRefused) {
  const Bytes header = {64, 64, 5, 5, 5, 6};
  Bytes payload = header;
  // All 512 mask bytes are there, so the refusal is due to the number of cells and not to a short
  // input.
  payload.resize(6 + 512, 0xFF);
  VCABlockMask m;
  C_BitReader reader(payload.data(), static_cast<uint32_t>(payload.size()));
  EXPECT_FALSE(tp::readBlockMask(reader, &m, false));
  m.columns = 64;
  m.rows = 64;
  bool ok = true;
  (void)payloadWritten([&](C_BitWriter& w) { return tp::writeBlockMask(w, m, false); }, &ok);
  EXPECT_FALSE(ok);
  // 4095 cells are held.
  Bytes most = {63, 65, 0, 0, 0, 0};
  most.resize(6 + 512, 0xFF);
  C_BitReader reader2(most.data(), static_cast<uint32_t>(most.size()));
  ASSERT_TRUE(tp::readBlockMask(reader2, &m, false));
  // The last cell: bit 64 * 63 + 62 = 4094, in byte 511.
  EXPECT_TRUE(m.cell(62, 64));
}

TEST(Tag2, DebounceOfTwoSecondsStores512) {
  VCATag2 field;
  field.time = 180000;
  field.pointCount = 3;
  const Bytes payload = payloadWritten([&](C_BitWriter& w) { return tp::writeField2(w, field); });
  ASSERT_GE(payload.size(), 4u);
  // Offsets 2 and 3 hold the time behind a u16: 180000 ticks are 2 s, stored as 2 * 256 = 0x0200.
  EXPECT_EQ(payload[2], 0x02);
  EXPECT_EQ(payload[3], 0x00);
  EXPECT_EQ(payload.size(), 8u + 3 * 8);  // no triple: its third value is 0
  VCATag2 read;
  read.triple[0] = 99;
  const Bytes stream = streamOf(2, payload);
  C_VCAConfigDecoder decoder = openOn(stream);
  ASSERT_TRUE(decoder.readTag2(&read));
  EXPECT_EQ(read.time, 180000u);
  EXPECT_EQ(read.triple[0], 0);  // absent triple reads as 0
}

TEST(FieldTags, PointCountLimits) {
  VCATag2 two;
  VCATag20 twenty;
  VCATag21 one;
  C_VCAConfigEncoder encoder;
  unsigned char buffer[512];
  encoder = C_VCAConfigEncoder(C_BitWriter(buffer, sizeof buffer));
  two.pointCount = 2;
  // Tag 2 fails with 2 points and with 17, while 3 pass in the test above. A refusal must leave
  // the writer at its old position, which the byte count after the last call confirms.
  EXPECT_FALSE(encoder.writeTag2(&two));
  two.pointCount = 17;
  EXPECT_FALSE(encoder.writeTag2(&two));
  twenty.pointCount = 1;
  EXPECT_FALSE(encoder.writeTag20(&twenty));
  one.pointCount = 9;
  EXPECT_FALSE(encoder.writeTag21(&one));
  EXPECT_EQ(encoder.getWriter().bytesUsed(), 0u);  // no tag added

  // Readers: 17 points (tag 2), 17 (tag 20), 9 (tag 21) are refused before
  // any point is read.
  Bytes p2 = {0, 1, 0, 0, 0, 0, 17, 0};
  // The space for all 17 points is there, so the count is what fails. It stands at offset 6 in tag
  // 2, 5 in tag 20 and 7 in tag 21, where a point takes 10 bytes.
  p2.resize(8 + 17 * 8);
  const Bytes s2 = streamOf(2, p2);
  EXPECT_FALSE(openOn(s2).readTag2(&two));
  Bytes p20 = {0, 1, 0, 0, 0, 17, 0, 0};
  p20.resize(8 + 17 * 8);
  const Bytes s20 = streamOf(20, p20);
  EXPECT_FALSE(openOn(s20).readTag20(&twenty));
  Bytes p21 = {0, 1, 0, 0, 0, 0, 0, 9};
  p21.resize(8 + 9 * 10);
  const Bytes s21 = streamOf(21, p21);
  EXPECT_FALSE(openOn(s21).readTag21(&one));
}

TEST(Tag21, ValueDMayBeAbsent) {
  // id, time, a, b, c, n = 2, two points {x, y, value}, no value d.
  Bytes payload = {0, 7, 0, 0, 1, 2, 3, 2};
  payload.resize(8 + 2 * 10);
  VCATag21 record;
  // A left-over value the read has to clear: the 28 payload bytes end with the last point.
  record.valueD = 5;
  const Bytes stream = streamOf(21, payload);
  ASSERT_TRUE(openOn(stream).readTag21(&record));
  EXPECT_EQ(record.valueD, 0);
  EXPECT_EQ(record.pointCount, 2);
}

TEST(Tag18, GeometryBytesOnlyWhenNotStandard) {
  VCATag18 t;
  t.grid.columns = 45;
  t.grid.rows = 35;
  t.grid.cellWidth = 5;
  t.grid.cellHeight = 5;
  t.grid.originX = 5;
  t.grid.originY = 6;
  const Bytes standard = payloadWritten([&](C_BitWriter& w) { return tp::writeTag18(w, t); });
  // name length 0, a, b (u16), c, columns, rows, 1575 bits in 197 bytes.
  EXPECT_EQ(standard.size(), 7u + 197);
  t.grid.cellWidth = t.grid.cellHeight = t.grid.originX = t.grid.originY = 8;
  const Bytes other = payloadWritten([&](C_BitWriter& w) { return tp::writeTag18(w, t); });
  // With 8, 8, 8, 8 instead of 5, 5, 5, 6 the four geometry bytes are added. When they are
  // missing, the reader has to fill in the standard values itself, as the checks below show.
  EXPECT_EQ(other.size(), standard.size() + 4);

  VCATag18 read;
  const Bytes stream = streamOf(18, standard);
  ASSERT_TRUE(openOn(stream).readTag18(&read));
  EXPECT_EQ(read.grid.cellWidth, 5);
  EXPECT_EQ(read.grid.originY, 6);
  const Bytes stream2 = streamOf(18, other);
  ASSERT_TRUE(openOn(stream2).readTag18(&read));
  EXPECT_EQ(read.grid.originY, 8);
}

TEST(Tag18, SixtyFourBySixtyFourIsRefused) {
  Bytes payload = {0, 1, 0, 2, 3, 64, 64};
  payload.resize(7 + 512);
  VCATag18 read;
  const Bytes stream = streamOf(18, payload);
  EXPECT_FALSE(openOn(stream).readTag18(&read));
  VCATag18 t;
  t.grid.columns = 64;
  t.grid.rows = 64;
  bool ok = true;
  (void)payloadWritten([&](C_BitWriter& w) { return tp::writeTag18(w, t); }, &ok);
  EXPECT_FALSE(ok);
}

TEST(Tag1, ReadsTheCellsOfTheGridTheRecordHolds) {
  // name "ab", a, b, then 3 x 2 cells 101 100, align.
  const Bytes payload = {2, 'a', 'b', 7, 0x12, 0x34, 0xB0};
  VCATag18 record;
  record.grid.columns = 3;
  record.grid.rows = 2;
  const Bytes stream = streamOf(1, payload);
  // The payload of tag 1 has no grid, so the caller must set columns and rows before the read;
  // they decide how many bits are taken. 0xB0 is 1011 0000: row 0 is 1 0 1, row 1 is 1 0 0.
  ASSERT_TRUE(openOn(stream).readTag18(&record));
  EXPECT_EQ(record.valueB, 0x1234);
  EXPECT_TRUE(record.grid.cell(0, 0));
  EXPECT_FALSE(record.grid.cell(1, 0));
  EXPECT_TRUE(record.grid.cell(2, 0));
  EXPECT_TRUE(record.grid.cell(0, 1));
  EXPECT_FALSE(record.grid.cell(2, 1));
}

TEST(Tag10, OlderSixByteLayoutInSeconds) {
  const Bytes older = {0, 1, 0, 30, 0, 3};
  VCATag10 record;
  const Bytes stream = streamOf(10, older);
  // The payload length selects the layout: 6 bytes hold the time as u16 seconds, 30 * 90000 =
  // 2700000 ticks; 8 bytes hold it as a u32 in ticks, 0x002932E0, the same time.
  ASSERT_TRUE(openOn(stream).readTag10(&record));
  EXPECT_EQ(record.time, 2700000u);
  EXPECT_EQ(record.third, 3);
  const Bytes newer = {0, 1, 0, 0x29, 0x32, 0xE0, 0, 3};
  const Bytes stream2 = streamOf(10, newer);
  ASSERT_TRUE(openOn(stream2).readTag10(&record));
  EXPECT_EQ(record.time, 2700000u);
}

TEST(Tag9, OptionalPairSetsThePresenceFlag) {
  VCATag9 record;
  const Bytes three = streamOf(9, {1, 0, 2, 3});
  ASSERT_TRUE(openOn(three).readTag9(&record));
  EXPECT_FALSE(record.hasExtra);
  const Bytes four = streamOf(9, {1, 0, 2, 3, 4});
  // The fifth byte alone makes the pair present, with a missing sixth read as 0, so extra2 == 0
  // does not tell whether that byte was in the stream.
  ASSERT_TRUE(openOn(four).readTag9(&record));
  EXPECT_TRUE(record.hasExtra);
  EXPECT_EQ(record.extra1, 4);
  EXPECT_EQ(record.extra2, 0);
  const Bytes two = streamOf(9, {1, 0});
  EXPECT_FALSE(openOn(two).readTag9(&record));
}

TEST(Tag87, AnglesInHundredthsAndTheMirrorFlag) {
  // angle 1 a quarter turn, angle 2 half a turn, value 3 = 1.5 in 16.16.
  const Bytes base = {0x40, 0, 0, 0, 0x80, 0, 0, 0, 0, 1, 0x80, 0};
  Bytes mirrored = base;
  mirrored.push_back(0x80);
  VCATag87 record;
  const Bytes s1 = streamOf(87, mirrored);
  ASSERT_TRUE(openOn(s1).readTag87(&record));
  // A full turn is 2^32, so 0x40000000 is 9000 hundredths of a degree. With the byte 0x80 behind
  // the values the angle counts the other way round: 36000 - 9000 = 27000. Without that byte it
  // stays 9000 and flagAbsent is set.
  EXPECT_EQ(record.angle1, 27000);
  EXPECT_EQ(record.angle2, 18000);
  EXPECT_EQ(record.value3, 150);
  EXPECT_FALSE(record.flagAbsent);
  const Bytes s2 = streamOf(87, base);
  ASSERT_TRUE(openOn(s2).readTag87(&record));
  EXPECT_EQ(record.angle1, 9000);
  EXPECT_TRUE(record.flagAbsent);
  // Extremes stay inside the u16 range instead of wrapping.
  const Bytes s3 = streamOf(87, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80});
  ASSERT_TRUE(openOn(s3).readTag87(&record));
  EXPECT_LE(record.angle1, 36000);
  // 0xFFFFFFFF in 16.16 is almost 65536, and times 100 far beyond a u16, so the value is held at
  // 0xFFFF.
  EXPECT_EQ(record.value3, 0xFFFF);
}

TEST(Tag32, KindFourGetsTheDefaultDirectionAndKindSixFails) {
  const int64_t before = tracked::liveBlocks();
  // leading, n = 2, kind 1 {2 points, direction}, kind 4 {3 points}, trailing.
  const Bytes good = {9, 2, 1, 0, 1, 0, 2, 0, 3, 0, 4, 0, 0, 0, 7, 4, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 8};
  VCATag32 record;
  const Bytes s1 = streamOf(32, good);
  ASSERT_TRUE(openOn(s1).readTag32(&record));
  ASSERT_EQ(record.count, 2);
  EXPECT_EQ(record.items[0]->direction, 7u);
  EXPECT_EQ(record.items[1]->direction, kShapeDefaultDirection);
  EXPECT_EQ(record.trailing, 8);
  EXPECT_EQ(tracked::liveBlocks(), before + 2);
  // The items belong to the caller after a successful read, one tracked block each, and stay
  // allocated until this call.
  releaseTag32(&record);
  EXPECT_EQ(tracked::liveBlocks(), before);

  Bytes bad = good;
  // Byte 15 is the kind of the second item: 2 bytes in front, then 1 + 8 + 4 for the first. The
  // failure thus comes when one item is already allocated.
  bad[15] = 6;
  const Bytes s2 = streamOf(32, bad);
  EXPECT_FALSE(openOn(s2).readTag32(&record));
  EXPECT_EQ(record.count, 0);
  EXPECT_EQ(tracked::liveBlocks(), before);  // the item read first was released
}

TEST(Tag32, AllocationFailureReleasesTheItemsRead) {
  const int64_t before = tracked::liveBlocks();
  const Bytes good = {9, 2, 1, 0, 1, 0, 2, 0, 3, 0, 4, 0, 0, 0, 7, 4, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 8};
  VCATag32 record;
  const Bytes stream = streamOf(32, good);
  C_VCAConfigDecoder decoder = openOn(stream);
  // One allocation succeeds and the next, for the second item, fails. The decoder is opened before
  // this, and the switch is turned back before the block count is checked, so only the read runs
  // under it.
  tracked::failAfter(1);
  EXPECT_FALSE(decoder.readTag32(&record));
  tracked::failAfter(-1);
  EXPECT_EQ(tracked::liveBlocks(), before);
}

TEST(Tag34, CountAboveThreeAndPolylineHeader) {
  VCATag34 record;
  const Bytes four = streamOf(34, {4});
  EXPECT_FALSE(openOn(four).readTag34(&record));
  // Bits 4..0 of 0x8D are 13, and 3 are added: 16 points of 4 bytes, the most that is accepted.
  // Tag 74 goes through the same reader as tag 34 and is told apart by isTag34.
  Bytes one = {1, 0x8D};
  one.resize(2 + 16 * 4, 1);
  const Bytes s = streamOf(74, one);
  ASSERT_TRUE(openOn(s).readTag34(&record));
  EXPECT_FALSE(record.isTag34);
  EXPECT_EQ(record.polylines[0].pointCount, 16);
  EXPECT_FALSE(record.polylines[0].flag);
  // Header bits 4..0 above 13 ask for more than 16 points.
  Bytes many = {1, 0x0E};
  // 0x0E asks for 14 + 3 = 17 points, and the bytes for all of them follow, so it is the limit
  // that refuses them. isTag34 is set even though the read fails.
  many.resize(2 + 17 * 4);
  const Bytes s2 = streamOf(34, many);
  EXPECT_FALSE(openOn(s2).readTag34(&record));
  EXPECT_TRUE(record.isTag34);
}

TEST(Tag31, OnlyChangedCapabilitiesAreWritten) {
  VCATag31 record;
  setDefaultCapabilities(&record);
  EXPECT_EQ(record.mask[0], 0x73000000u);  // bits 1, 2, 3, 6, 7
  setCapabilityBit(&record, 4, true);
  // One entry: count 1, then bit number 4 shifted left by one with the new state in the lowest
  // bit, 4 * 2 + 1 = 0x09. The same coding makes 0xFF bit 127 on and 0x02 bit 1 off in the read
  // below.
  EXPECT_EQ(payloadWritten([&](C_BitWriter& w) { return tp::writeTag31(w, record); }), (Bytes{0x01, 0x09}));
  setDefaultCapabilities(&record);
  EXPECT_EQ(payloadWritten([&](C_BitWriter& w) { return tp::writeTag31(w, record); }), (Bytes{0x00}));
  // Reading applies each byte, any of the 128 bits.
  const Bytes s = streamOf(31, {2, 0xFF, 0x02});
  ASSERT_TRUE(openOn(s).readTag31(&record));
  EXPECT_TRUE(capabilityBit(record, 127));
  EXPECT_FALSE(capabilityBit(record, 1));
}

TEST(Tag0, ScalesAndRatios) {
  VCACameraParameters p;
  p.value1 = 352;
  p.value2 = 288;
  p.scaleX = 1u << 24;
  p.scaleY = 1u << 23;
  const Bytes payload = payloadWritten([&](C_BitWriter& w) { return tp::writeCamera0(w, p); });
  ASSERT_GE(payload.size(), 28u);
  // ratio x = 352 / 1 * 65536 = 0x01600000; ratio y = 288 / 0.5 * 65536.
  EXPECT_EQ(Bytes(payload.begin() + 20, payload.begin() + 28), (Bytes{0x01, 0x60, 0, 0, 0x02, 0x40, 0, 0}));
  // The ratio is the value divided by the scale, so a scale of 0 has none and the write is
  // refused.
  p.scaleY = 0;
  bool ok = true;
  (void)payloadWritten([&](C_BitWriter& w) { return tp::writeCamera0(w, p); }, &ok);
  EXPECT_FALSE(ok);

  // A zero ratio fails the read, keeps the scales and still reads the mask.
  Bytes zero = payload;
  // Bytes 24 to 27 hold the y ratio 02 40 00 00; clearing the first two makes it 0. The x ratio is
  // still good, yet neither scale may change, so after the failure the record holds its old scales
  // beside the new mask.
  zero[24] = zero[25] = 0;
  VCACameraParameters read;
  read.scaleX = 11;
  read.scaleY = 12;
  const Bytes s = streamOf(0, zero);
  EXPECT_FALSE(openOn(s).readCameraParameters(&read));
  EXPECT_EQ(read.scaleX, 11u);
  EXPECT_EQ(read.scaleY, 12u);
  EXPECT_EQ(read.flags & kCameraMaskFlag, kCameraMaskFlag);
  const Bytes s2 = streamOf(0, payload);
  ASSERT_TRUE(openOn(s2).readCameraParameters(&read));
  EXPECT_EQ(read.scaleX, 1u << 24);
  EXPECT_EQ(read.scaleY, 1u << 23);
  EXPECT_EQ(read.value3, 0);
}

using CameraLog = LibraryLogTest;

TEST_F(CameraLog, BadMaskAndBadCalibrationBlockEachLogOneLine) {
  VCACameraParameters read;
  // four u16, flags with a mask, a mask header of 64 x 64.
  const Bytes badMask = streamOf(36, {0, 1, 0, 2, 0, 3, 0, 4, 0x80, 64, 64, 0, 0, 0, 0});
  EXPECT_FALSE(openOn(badMask).readCameraParameters(&read));
  // four u16, flags without a mask, a calibration block cut short.
  const Bytes badBlock = streamOf(36, {0, 1, 0, 2, 0, 3, 0, 4, 0x00, 0, 39, 0, 0});
  EXPECT_FALSE(openOn(badBlock).readCameraParameters(&read));
  // With level 0 off there would be no text to compare. The whole text is checked: each failed
  // read adds one line, and a bad mask does not add the calibration message as well.
  ASSERT_TRUE(vcaLogIsOn(0));
  EXPECT_EQ(logText(), "SensitivityMask failed\ndecodeVCAConfigCameraParameters2 failed\n");
  EXPECT_STREQ(vcaconfig_texts::kSensitivityMaskFailed, "SensitivityMask failed\n");
  EXPECT_STREQ(vcaconfig_texts::kCameraParametersFailed, "decodeVCAConfigCameraParameters2 failed\n");
}

TEST(Tag36, ShortCalibrationBlockReadsOnlyWhatItsSizeHolds) {
  // four u16, no mask, size 23: the five u32 and the extended flags only.
  Bytes payload = {0, 1, 0, 2, 0, 3, 0, 4, 0x00, 0, 23};
  // The size counts itself: 2 + 5 * 4 + 1 = 23, so 21 bytes follow. second[0] lies beyond that and
  // keeps the 5 it was given.
  payload.resize(payload.size() + 21, 0);
  VCACameraParameters read;
  read.second[0] = 5;
  const Bytes s = streamOf(36, payload);
  ASSERT_TRUE(openOn(s).readCameraParameters(&read));
  EXPECT_EQ(read.second[0], 5);  // not in this block
  EXPECT_EQ(read.value1, 1);
  EXPECT_EQ(read.value3, 3);
}

TEST(Tag17, ScriptLimitAndHeaderReader) {
  Bytes payload = {1, 0, 1, 0};
  // One byte over the limit of 2000; the same payload shortened to 4 + 2000 has to read.
  payload.resize(4 + 2001, 'x');
  auto script = std::make_unique<VCAScript>();
  const Bytes s = streamOf(17, payload);
  EXPECT_FALSE(openOn(s).readScript(script.get()));
  payload.resize(4 + 2000);
  const Bytes s2 = streamOf(17, payload);
  ASSERT_TRUE(openOn(s2).readScript(script.get()));
  EXPECT_EQ(script->length, 2000u);
  VCAScriptHeader header;
  ASSERT_TRUE(openOn(s2).readScriptHeader(&header));
  EXPECT_EQ(header.kind, 1);
  EXPECT_EQ(header.value, 1);
  EXPECT_EQ(header.script.size(), 2000u);
  EXPECT_EQ(header.script.data()[0], 'x');
}

TEST(ByteLists, CountLimits) {
  VCATag23 t23;
  const Bytes zero = streamOf(23, {0});
  EXPECT_FALSE(openOn(zero).readTag23(&t23));  // a count of 0 cannot count itself
  const Bytes one = streamOf(23, {1});
  ASSERT_TRUE(openOn(one).readTag23(&t23));
  EXPECT_EQ(t23.count, 1);
  VCATag43 t43;
  Bytes p43 = {5, 33};
  p43.resize(2 + 33);
  const Bytes s43 = streamOf(43, p43);
  EXPECT_FALSE(openOn(s43).readTag43(&t43));
  unsigned char room[4] = {};
  // The caller provides the room and its size, 4. A count of 5 is refused against that size, and a
  // count of 4 fills the room to the last byte.
  VCACountedBytes counted{4, 0, room};
  const Bytes five = streamOf(99, {5, 1, 2, 3, 4, 5});
  EXPECT_FALSE(openOn(five).readCountedBytes(&counted));
  const Bytes four = streamOf(99, {4, 1, 2, 3, 4});
  ASSERT_TRUE(openOn(four).readCountedBytes(&counted));
  EXPECT_EQ(counted.count, 4u);
  EXPECT_EQ(room[3], 4);
}

TEST(Tag54, KeepsSixtyThreeTextBytesAndAZero) {
  Bytes payload = {0, 1, 0, 0, 0, 2, 70};
  payload.resize(7 + 70, 'n');
  VCATag54 record;
  const Bytes s = streamOf(54, payload);
  ASSERT_TRUE(openOn(s).readTag54(&record));
  // `length` keeps the count from the stream, 70, while the text is cut to 63 characters. Code
  // that goes over the text must stop at its zero byte and not rely on `length`.
  EXPECT_EQ(record.length, 70);
  EXPECT_EQ(std::strlen(record.text), 63u);
}

// Tags without a typed reader: the free payload readers read what the
// encoder's writers wrote.
TEST(FreePayloadReaders, ReadWhatTheWritersWrote) {
  unsigned char buffer[512];
  C_VCAConfigEncoder encoder(C_BitWriter(buffer, sizeof buffer));
  VCATag38 t38{1, {2, 3, 4, 5, 6}, {}};
  std::memcpy(t38.text, "camera", 6);
  VCATag44 t44{1, 2, 3, 4, 5};
  VCATag55 t55{1, 2, 3, 4, 5, 6};
  VCATag56 t56{{1, 2, 3, 4, 5, 6}};
  VCATag49 t49{3, {7, 8, 9}};
  ASSERT_TRUE(encoder.begin(0x7A510009));
  ASSERT_TRUE(encoder.writeTag38(&t38) && encoder.writeTag44(&t44) && encoder.writeTag55(&t55) &&
              encoder.writeTag56(&t56) && encoder.writeTag49(&t49) && encoder.end());
  C_VCAConfigDecoder decoder;
  ASSERT_TRUE(decoder.open(C_BitReader(buffer, encoder.getWriter().bytesUsed())));
  VCATag38 r38;
  VCATag44 r44;
  VCATag55 r55;
  VCATag56 r56;
  VCATag49 r49;
  // After open() the decoder is already on the first tag, so nextTag() is needed only from the
  // second one on. The tags come in the order they were written, and the readers below depend on
  // it.
  C_BitReader p = decoder.getPayload();
  EXPECT_EQ(decoder.getLength(), 2 + 20 + 64);
  ASSERT_TRUE(tp::readTag38(p, &r38));
  EXPECT_EQ(r38.values[4], 6u);
  // Seven bytes, so the zero behind the six letters is compared as well.
  EXPECT_EQ(std::memcmp(r38.text, "camera", 7), 0);
  ASSERT_TRUE(decoder.nextTag());
  p = decoder.getPayload();
  ASSERT_TRUE(tp::readTag44(p, &r44));
  EXPECT_EQ(r44.value5, 5);
  ASSERT_TRUE(decoder.nextTag());
  p = decoder.getPayload();
  ASSERT_TRUE(tp::readTag55(p, &r55));
  EXPECT_EQ(r55.value4, 6);
  ASSERT_TRUE(decoder.nextTag());
  p = decoder.getPayload();
  ASSERT_TRUE(tp::readTag56(p, &r56));
  EXPECT_EQ(r56.values[5], 6);
  ASSERT_TRUE(decoder.nextTag());
  EXPECT_EQ(decoder.getTagId(), 49);
  p = decoder.getPayload();
  ASSERT_TRUE(tp::readTag49(p, &r49));
  EXPECT_EQ(r49.bytes[2], 9);
  EXPECT_FALSE(decoder.nextTag());
}

TEST(TypedWriters, NoRoomAddsNoTag) {
  unsigned char buffer[16];
  C_VCAConfigEncoder encoder(C_BitWriter(buffer, sizeof buffer));
  ASSERT_TRUE(encoder.begin(0x7A510009));
  VCATag38 t38;
  // The version uses 4 of the 16 bytes, and tag 38 needs 4 + 86. The refused write must take
  // nothing, so that the smaller tag 24 still fits: 4 + 4 + 2 = 10 bytes.
  EXPECT_FALSE(encoder.writeTag38(&t38));
  EXPECT_FALSE(encoder.writeTag38(nullptr));
  EXPECT_EQ(encoder.getWriter().bytesUsed(), 4u);
  VCATag24 t24{1, 2};
  ASSERT_TRUE(encoder.writeTag24(&t24));
  EXPECT_EQ(encoder.getWriter().bytesUsed(), 10u);
}

}  // namespace
