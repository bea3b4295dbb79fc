// Tag payloads of the tags below 63 and of tag 87: a round trip per tag
// through the encoder and decoder, a truncation sweep per reader, the block
// mask, the unit conversions and the format's edge cases.
#include "vcaconfig/tag_payloads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/tracked_alloc.h"
#include "vcaconfig/config_decoder.h"
#include "vcaconfig/config_encoder.h"
#include "vcaconfig/vcaconfig_texts.h"
#include "tag_round_trip.h"

namespace {

using tagbytes::Bytes;
using tagbytes::encodeOne;
using tagbytes::payloadOf;
using tagbytes::ReadWrite;
using tagbytes::streamOf;

// Builds the type-erased reader and writer pair that the harness calls for one tag. Record is
// deduced from the two member pointers. A lambda or nullptr passed for prepare or release would
// break that deduction, so such callers name the type, as in readWrite<VCATag32>.
template <typename Record>
ReadWrite readWrite(bool (C_VCAConfigDecoder::*read)(Record*), bool (C_VCAConfigEncoder::*write)(const Record*),
                    std::function<void(Record&)> prepare = nullptr, std::function<void(Record&)> release = nullptr) {
  // Captures by value, because the returned function outlives this call and is run later by
  // several tests.
  return [=](C_VCAConfigDecoder& decoder, C_VCAConfigEncoder* encoder, bool* wrote) {
    auto record = std::make_unique<Record>();
    // Prepare runs before the read, so it can supply state the reader expects to find in the
    // record.
    if (prepare) prepare(*record);
    const bool ok = (decoder.*read)(record.get());
    // wrote is touched only when the read succeeded and an encoder was given. Callers may
    // therefore pass nullptr for both, and a caller that passes an encoder must set its flag to
    // false beforehand.
    if (ok && encoder != nullptr) *wrote = (encoder->*write)(record.get());
    // Runs after a failed read as well, since the truncation sweep counts live blocks after every
    // cut. It must come after the write, which still uses what the record holds.
    if (release) release(*record);
    return ok;
  };
}

// One row of the parameter table. The id has to be the one writeSample puts in the stream: the
// round trip compares it with the decoder's tag id, and the sweep uses it to rebuild the header
// around each shortened payload.
struct Case {
  const char* name;
  uint16_t id;
  std::function<bool(C_VCAConfigEncoder&)> writeSample;
  ReadWrite reread;
  // From this length up the sweep accepts either result. A value of 0 switches the failure check
  // off and leaves the over-read and allocation checks.
  uint32_t required;  // payload bytes below which every cut must fail
};

// Fills a grid with a pattern that is not symmetric in rows and columns, so swapped axes or a
// shifted bit change the encoded bytes. Row 0 sets columns 0, 2, 5, 7 and so on (c = 2 gives 6 % 5
// = 1, below 2), while row 1 sets columns 1, 3, 6, 8.
VCABlockMask sampleMask(uint8_t columns, uint8_t rows) {
  VCABlockMask m;
  m.columns = columns;
  m.rows = rows;
  m.cellWidth = 8;
  m.cellHeight = 7;
  m.originX = 3;
  m.originY = 4;
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < columns; ++c) m.setCell(c, r, (r * 7 + c * 3) % 5 < 2);
  }
  return m;
}

// The extended fields are filled in both variants and only extendedFlags differs, so the two tag
// 36 cases differ in that flag alone. Negative numbers are included to exercise sign handling.
VCACameraParameters sampleCamera(bool extended) {
  VCACameraParameters p;
  p.value1 = 352;
  p.value2 = 288;
  p.value3 = 3;
  p.value4 = 4;
  p.calibration[0] = 10;
  p.calibration[1] = 20;
  p.calibration[2] = 30;
  p.scaleX = 1u << 24;
  p.scaleY = 1u << 23;
  p.flags = kCameraMaskFlag;
  p.extendedFlags = extended ? kCameraExtendedFlag : 0;
  p.extended0 = 7;
  p.extended[0] = -1;
  p.extended[1] = -2;
  p.extended[2] = -3;
  p.second[0] = 11;
  p.second[1] = -12;
  p.third[0] = 13;
  p.third[1] = -14;
  p.mask = sampleMask(11, 9);
  return p;
}

// Fills any of the field records that share these member names. The caller must keep points within
// the capacity of the record's points array.
template <typename Field>
Field sampleField(uint8_t points, bool withValues) {
  Field f;
  f.fieldId = 77;
  f.time = 180000;
  f.valueA = 1;
  f.valueB = 2;
  f.valueC = withValues ? 3 : 0;
  f.valueD = withValues ? 4 : 0;
  f.pointCount = points;
  // The index is cast to a signed type before the arithmetic, so point 0 gets x = -50 instead of a
  // wrapped unsigned number. Point 2 becomes (150, -2), with 11 as its third member when
  // withValues is set and 0 otherwise.
  for (uint32_t i = 0; i < points; ++i) f.points[i] = {static_cast<int32_t>(i * 100) - 50, -static_cast<int32_t>(i), static_cast<uint16_t>(withValues ? i + 9 : 0)};
  f.triple[0] = 5;
  f.triple[1] = 6;
  f.triple[2] = 7;
  return f;
}

VCATag18 sampleTag18(uint8_t columns, uint8_t rows, bool standardGeometry) {
  VCATag18 t;
  t.nameLength = 4;
  // Copies four characters without a terminator; nameLength carries the length.
  std::memcpy(t.name, "zone", 4);
  t.valueA = 9;
  t.valueB = 0x1234;
  t.valueC = 5;
  t.grid = sampleMask(columns, rows);
  if (standardGeometry) {
    t.grid.cellWidth = 5;
    t.grid.cellHeight = 5;
    t.grid.originX = 5;
    t.grid.originY = 6;
  }
  return t;
}

// Clears the whole field first, so the bytes behind a short text are fixed. A text as long as the
// field or longer is cut to size and leaves no terminating zero.
void fillText(unsigned char* text, uint32_t size, const char* words) {
  std::memset(text, 0, size);
  std::memcpy(text, words, std::min<size_t>(size, std::strlen(words)));
}

// The returned record points into storage, so the caller must keep that vector alive and unresized
// until the tag is written. The vector owns these items, so this record must not be given to
// releaseTag32, unlike one filled by the reader.
VCATag32 sampleShapes(std::vector<VCAShapeItem>& storage) {
  storage = {{1, {{1, 2}, {3, 4}, {}}, 0x40000000u}, {4, {{5, 6}, {7, 8}, {9, 10}}, kShapeDefaultDirection},
             {5, {{11, 12}, {13, 14}, {15, 16}}, 123456u}};
  VCATag32 t;
  t.leading = 0xA1;
  t.trailing = 0xB2;
  t.count = static_cast<uint8_t>(storage.size());
  for (size_t i = 0; i < storage.size(); ++i) t.items[i] = &storage[i];
  return t;
}

// Fills every point slot of both lines, including those past pointCount. The first line has 3
// points in use, so a writer that ignored the count would give a longer payload.
VCATag34 samplePolylines() {
  VCATag34 t;
  t.count = 2;
  t.polylines[0].flag = true;
  t.polylines[0].pointCount = 3;
  t.polylines[1].flag = false;
  t.polylines[1].pointCount = 16;
  for (auto& line : t.polylines) {
    for (uint16_t p = 0; p < kPolylineMaxPoints; ++p) line.points[p] = {p, static_cast<uint16_t>(p * 2)};
  }
  return t;
}

// Each writeSample builds its record afresh, because every test encodes the sample again. The
// required lengths are written as sums where the payload has separate parts.
std::vector<Case> cases() {
  std::vector<Case> c;
  auto mask = [](VCACameraParameters& p) { p = VCACameraParameters(); };
  (void)mask;
  // Tags 0 and 36 share one reader and differ in the writer. Only the tag 0 case demands failure
  // on short payloads, below 28 bytes.
  c.push_back({"tag0", 0, [](C_VCAConfigEncoder& e) { auto p = sampleCamera(false); return e.writeTag0(&p); },
               readWrite(&C_VCAConfigDecoder::readCameraParameters, &C_VCAConfigEncoder::writeTag0), 28});
  c.push_back({"tag36", 36, [](C_VCAConfigEncoder& e) { auto p = sampleCamera(false); return e.writeTag36(&p); },
               readWrite(&C_VCAConfigDecoder::readCameraParameters, &C_VCAConfigEncoder::writeTag36), 0});
  c.push_back({"tag36-extended", 36,
               [](C_VCAConfigEncoder& e) { auto p = sampleCamera(true); return e.writeTag36(&p); },
               readWrite(&C_VCAConfigDecoder::readCameraParameters, &C_VCAConfigEncoder::writeTag36), 0});
  // Tag 1 goes through the tag 18 reader, with the grid size put into the record beforehand. The
  // 11 and 9 here must stay equal to the size given to sampleTag18.
  c.push_back({"tag1", 1, [](C_VCAConfigEncoder& e) { auto t = sampleTag18(11, 9, false); return e.writeTag1(&t); },
               readWrite<VCATag18>(&C_VCAConfigDecoder::readTag18, &C_VCAConfigEncoder::writeTag1,
                                   [](VCATag18& t) { t.grid.columns = 11; t.grid.rows = 9; }),
               0});
  // The 48 bytes are 8 plus 5 points of 8 bytes. Tag 20 follows the same sum with 2 points, 8 + 2
  // * 8 = 24.
  c.push_back({"tag2", 2, [](C_VCAConfigEncoder& e) { auto f = sampleField<VCATag2>(5, false); return e.writeTag2(&f); },
               readWrite(&C_VCAConfigDecoder::readTag2, &C_VCAConfigEncoder::writeTag2), 48});
  // The 6 counts the mask's size, cell and origin fields. The 197 is the cell bits rounded up to
  // bytes: 45 * 35 = 1575 bits, which leaves one spare bit in the last byte.
  c.push_back({"tag8", 8, [](C_VCAConfigEncoder& e) {
                 VCATag8 t{1, 2, 3, 4, 5, sampleMask(45, 35)};
                 return e.writeTag8(&t);
               },
               readWrite(&C_VCAConfigDecoder::readTag8, &C_VCAConfigEncoder::writeTag8), 9 + 6 + 197});
  c.push_back({"tag9", 9, [](C_VCAConfigEncoder& e) { VCATag9 t{1, 2, 3, true, 4, 5}; return e.writeTag9(&t); },
               readWrite(&C_VCAConfigDecoder::readTag9, &C_VCAConfigEncoder::writeTag9), 4});
  c.push_back({"tag10", 10, [](C_VCAConfigEncoder& e) { VCATag10 t{1, 2700000, 3}; return e.writeTag10(&t); },
               readWrite(&C_VCAConfigDecoder::readTag10, &C_VCAConfigEncoder::writeTag10), 6});
  c.push_back({"tag13", 13, [](C_VCAConfigEncoder& e) { VCATag13 t{0xBEEF, 7}; return e.writeTag13(&t); },
               readWrite(&C_VCAConfigDecoder::readTag13, &C_VCAConfigEncoder::writeTag13), 3});
  // The length of 11 covers eight visible characters and three newlines, without the literal's
  // terminator.
  c.push_back({"tag17", 17, [](C_VCAConfigEncoder& e) {
                 auto s = std::make_unique<VCAScript>();
                 s->kind = 1;
                 s->value = 1;
                 s->length = 11;
                 std::memcpy(s->bytes, "T:1 a=b;\n\n\n", 11);
                 return e.writeTag17(s.get());
               },
               readWrite(&C_VCAConfigDecoder::readScript, &C_VCAConfigEncoder::writeTag17), 4});
  c.push_back({"tag18", 18, [](C_VCAConfigEncoder& e) { auto t = sampleTag18(45, 35, false); return e.writeTag18(&t); },
               readWrite(&C_VCAConfigDecoder::readTag18, &C_VCAConfigEncoder::writeTag18), 1 + 4 + 1 + 2 + 3 + 197});
  c.push_back({"tag19", 19, [](C_VCAConfigEncoder& e) {
                 VCATag19 t;
                 t.values[0] = 1;
                 t.values[1] = 2;
                 t.values[2] = 3;
                 fillText(t.text1, kTag19Text1Size, "Entrance north, camera 4");
                 fillText(t.text2, kTag19Text2Size, "gate");
                 return e.writeTag19(&t);
               },
               readWrite(&C_VCAConfigDecoder::readTag19, &C_VCAConfigEncoder::writeTag19), 0});
  c.push_back({"tag20", 20, [](C_VCAConfigEncoder& e) { auto f = sampleField<VCATag20>(2, false); return e.writeTag20(&f); },
               readWrite(&C_VCAConfigDecoder::readTag20, &C_VCAConfigEncoder::writeTag20), 24});
  // Points with their third member take 10 bytes instead of 8, so 8 points need 8 + 80 = 88 bytes.
  c.push_back({"tag21", 21, [](C_VCAConfigEncoder& e) { auto f = sampleField<VCATag21>(8, true); return e.writeTag21(&f); },
               readWrite(&C_VCAConfigDecoder::readTag21, &C_VCAConfigEncoder::writeTag21), 8 + 8 * 10});
  c.push_back({"tag22", 22, [](C_VCAConfigEncoder& e) {
                 VCATag22 t;
                 t.values[2] = 9;
                 fillText(t.text, kTag22TextSize, "Loading bay, only forklifts after 18:00");
                 return e.writeTag22(&t);
               },
               readWrite(&C_VCAConfigDecoder::readTag22, &C_VCAConfigEncoder::writeTag22), 0});
  c.push_back({"tag23", 23, [](C_VCAConfigEncoder& e) { VCATag23 t{4, {1, 2, 3}}; return e.writeTag23(&t); },
               readWrite(&C_VCAConfigDecoder::readTag23, &C_VCAConfigEncoder::writeTag23), 4});
  c.push_back({"tag24", 24, [](C_VCAConfigEncoder& e) { VCATag24 t{1, 2}; return e.writeTag24(&t); },
               readWrite(&C_VCAConfigDecoder::readTag24, &C_VCAConfigEncoder::writeTag24), 2});
  // A 3 by 3 grid has 9 bits and so just spills into a second byte, which is the final 2 in the
  // sum.
  c.push_back({"tag26", 26, [](C_VCAConfigEncoder& e) {
                 VCATag26 t{1, 2, sampleMask(3, 3)};
                 return e.writeTag26(&t);
               },
               readWrite(&C_VCAConfigDecoder::readTag26, &C_VCAConfigEncoder::writeTag26), 8 + 6 + 2});
  c.push_back({"tag27", 27, [](C_VCAConfigEncoder& e) { VCATag27 t{1, true, 0x7FFF, false, 0x1234}; return e.writeTag27(&t); },
               readWrite(&C_VCAConfigDecoder::readTag27, &C_VCAConfigEncoder::writeTag27), 5});
  c.push_back({"tag29", 29, [](C_VCAConfigEncoder& e) {
                 VCATag29 t{1, 2, {3, 4, 5, 6}, 7, 8, 9, 10, 11};
                 return e.writeTag29(&t);
               },
               readWrite(&C_VCAConfigDecoder::readTag29, &C_VCAConfigEncoder::writeTag29), 16});
  // The sample and the reread record both start from the default capabilities, so whatever the
  // reader leaves untouched is equal on both sides when the tag is written again.
  c.push_back({"tag31", 31, [](C_VCAConfigEncoder& e) {
                 VCATag31 t;
                 setDefaultCapabilities(&t);
                 setCapabilityBit(&t, 1, false);
                 setCapabilityBit(&t, 9, true);
                 return e.writeTag31(&t);
               },
               readWrite<VCATag31>(&C_VCAConfigDecoder::readTag31, &C_VCAConfigEncoder::writeTag31,
                                   [](VCATag31& t) { setDefaultCapabilities(&t); }),
               3});
  // The reader allocates the items, so the record needs releaseTag32 after each read, including a
  // failed one that stopped partway.
  c.push_back({"tag32", 32, [](C_VCAConfigEncoder& e) {
                 std::vector<VCAShapeItem> storage;
                 auto t = sampleShapes(storage);
                 return e.writeTag32(&t);
               },
               readWrite<VCATag32>(&C_VCAConfigDecoder::readTag32, &C_VCAConfigEncoder::writeTag32, nullptr,
                                   [](VCATag32& t) { releaseTag32(&t); }),
               3 + 13 + 13 + 17});
  c.push_back({"tag33", 33, [](C_VCAConfigEncoder& e) { VCATag33 t{1, {2, 3, 4, 5}, 6}; return e.writeTag33(&t); },
               readWrite(&C_VCAConfigDecoder::readTag33, &C_VCAConfigEncoder::writeTag33), 10});
  // One count byte, then 1 + 3 * 4 = 13 bytes for the first line and 1 + 16 * 4 = 65 for the
  // second.
  c.push_back({"tag34", 34, [](C_VCAConfigEncoder& e) { auto t = samplePolylines(); return e.writeTag34(&t); },
               readWrite(&C_VCAConfigDecoder::readTag34, &C_VCAConfigEncoder::writeTag34), 1 + 13 + 65});
  // Same sample and reader as tag 34; only the id and the writer differ.
  c.push_back({"tag74", 74, [](C_VCAConfigEncoder& e) { auto t = samplePolylines(); return e.writeTag74(&t); },
               readWrite(&C_VCAConfigDecoder::readTag34, &C_VCAConfigEncoder::writeTag74), 1 + 13 + 65});
  c.push_back({"tag35", 35, [](C_VCAConfigEncoder& e) { VCATag35 t; t.value = 5; return e.writeTag35(&t); },
               readWrite(&C_VCAConfigDecoder::readTag35, &C_VCAConfigEncoder::writeTag35), 1});
  c.push_back({"tag37", 37, [](C_VCAConfigEncoder& e) { VCATag37 t; t.value = 6; return e.writeTag37(&t); },
               readWrite(&C_VCAConfigDecoder::readTag37, &C_VCAConfigEncoder::writeTag37), 1});
  c.push_back({"tag39", 39, [](C_VCAConfigEncoder& e) { VCATag39 t; t.value = 7; return e.writeTag39(&t); },
               readWrite(&C_VCAConfigDecoder::readTag39, &C_VCAConfigEncoder::writeTag39), 1});
  c.push_back({"tag43", 43, [](C_VCAConfigEncoder& e) { VCATag43 t{9, 3, {1, 2, 3}}; return e.writeTag43(&t); },
               readWrite(&C_VCAConfigDecoder::readTag43, &C_VCAConfigEncoder::writeTag43), 5});
  return c;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TagRoundTrip : public ::testing::TestWithParam<Case> {};

// Written, read back and written again, the tag comes out byte for byte.
TEST_P(TagRoundTrip, ReadThenWriteGivesTheSameBytes) { tagbytes::expectReadThenWriteGivesTheSameBytes(GetParam()); }

// Every cut of the payload: no read past it, a failure below the required
// length, nothing left allocated.
TEST_P(TagRoundTrip, TruncationSweep) {
  const Case& c = GetParam();
  tagbytes::expectTruncationSweep(c, c.id == 0 ? 1 : 0);  // tag 0 of length 0 is the end tag
}

// A reader that tests the tag id reads nothing from another tag.
TEST_P(TagRoundTrip, OtherTagIsRefused) {
  const Case& c = GetParam();
  if (c.id == 34 || c.id == 74) GTEST_SKIP() << "the polyline reader serves two tags without a test";
  Bytes stream = encodeOne(c.writeSample);
  // Bytes 4 and 5 hold the id, high byte first. Changing the low one is enough because every id in
  // the table is below 256.
  stream[5] = static_cast<uint8_t>(stream[5] == 0x7F ? 0x7E : 0x7F);  // some id without a reader here
  C_VCAConfigDecoder decoder;
  ASSERT_TRUE(decoder.open(C_BitReader(stream.data(), static_cast<uint32_t>(stream.size()))));
  EXPECT_FALSE(c.reread(decoder, nullptr, nullptr));
  // Failing is not enough: the id has to be tested before any payload is consumed.
  EXPECT_EQ(decoder.getPayload().bytePosition(), 0u);
}

// GoogleTest allows only letters, digits and underscores in these names, so tag36-extended becomes
// tag36_extended. Names must also be unique, so a second case for the same tag needs its own name.
INSTANTIATE_TEST_SUITE_P(Tags, TagRoundTrip, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

}  // namespace
