// Payloads of the newer tags (63 to 90) and of the tags above 0xFF: a round
// trip per tag through the encoder and decoder, a truncation sweep per reader,
// the tag test of the readers that make one, and the format's edge cases.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/tracked_alloc.h"
#include "vcaconfig/config_decoder.h"
#include "vcaconfig/config_encoder.h"
#include "vcaconfig/tag_payloads.h"
#include "tag_round_trip.h"

namespace {

using tagbytes::Bytes;
using tagbytes::encodeOne;
using tagbytes::payloadOf;
using tagbytes::ReadWrite;
using tagbytes::streamOf;

// Region lists a reader filled go back to the allocator, after a failure too.
template <typename Record>
void releaseLists(Record& r) {
  // The requires tests pick the branch at compile time from the record's shape. Tags 68, 73 and 89
  // hold regions directly, tags 77 and 78 hold them one level down in region, and tag 33026 has
  // entries of its own. For a record of another shape the body is empty, so readWrite can call
  // this without knowing the tag.
  if constexpr (requires { r.regions.count; }) releaseRegionList(&r.regions);
  if constexpr (requires { r.region.regions; }) releaseRegionList(&r.region.regions);
  if constexpr (std::is_same_v<Record, VCATag33026>) releaseTag33026(&r);
}

// Binds a reader and a writer into the step that Case::reread stores. Record is deduced from the
// reader's signature, which is how tags 66 and 86 can share readTag66 and both pass through a
// VCATag66.
template <typename Record, typename Write>
ReadWrite readWrite(bool (C_VCAConfigDecoder::*read)(Record*), Write write) {
  // The closure lives on in the Case after cases() has returned, so both functions are captured by
  // value.
  return [=](C_VCAConfigDecoder& decoder, C_VCAConfigEncoder* encoder, bool* wrote) {
    // A new record per call keeps values from an earlier read out of the next one, which matters
    // when the same closure runs on many cuts of a payload.
    auto record = std::make_unique<Record>();
    const bool ok = (decoder.*read)(record.get());
    // The encoder is tested before wrote is touched, so OtherTag can pass null for both. A failed
    // read leaves *wrote as it was, so a caller that passes an encoder has to initialise it.
    if (ok && encoder != nullptr) *wrote = write(*encoder, *record);
    // The writer above still walks the lists, so they can go back only once it has run.
    releaseLists(*record);
    return ok;
  };
}
// A writer of the encoder, or for the tags the library never writes, the
// payload writer of the same layout.
template <typename Record>
auto member(bool (C_VCAConfigEncoder::*write)(const Record*)) {
  return [=](C_VCAConfigEncoder& e, const Record& r) { return (e.*write)(&r); };
}
template <typename Record>
auto freeWriter(uint16_t id, bool (*write)(C_BitWriter&, const Record&)) {
  // The id is a parameter because a payload writer does not carry one: writeTag4096, for example,
  // serves both 0x1000 and 0x1001.
  return [=](C_VCAConfigEncoder& e, const Record& r) {
    return e.putTyped(id, [&](C_BitWriter& w) { return write(w, r); });
  };
}

// One row of the table the parameterised tests run over. writeSample builds a stream from a filled
// record, and reread takes that stream, or an altered one, through the matching reader and, if an
// encoder is given, back out again.
struct Case {
  const char* name;
  uint16_t id;
  std::function<bool(C_VCAConfigEncoder&)> writeSample;
  ReadWrite reread;
  uint32_t required;  // payload bytes below which every cut must fail
  bool testsId;       // the reader refuses another tag
};

// Sample regions held by the test (not allocated: never released).
struct SampleRegions {
  // The stored pointCount is the number of points less three. Region 0 with count 0 has 3 points
  // and takes 2 + 12 = 14 bytes; region 1 with count 13 has 16 points, the most a region keeps,
  // and takes 2 + 64 = 66 bytes. The last point of each is set, so a list cut one point short
  // shows up.
  VCARegion regions[2];
  SampleRegions() {
    regions[0].flag1 = true;
    regions[0].pointCount = 0;
    regions[0].flag3 = true;
    regions[0].points[2] = {7, 8};
    regions[1].flag2 = true;
    regions[1].pointCount = 13;
    regions[1].points[15] = {0xFFFF, 1};
  }
  // The list holds pointers into this object, so the SampleRegions must outlive every record built
  // from it. The samples declare it first for that reason.
  VCARegionList list() {
    VCARegionList l;
    l.count = 2;
    l.regions[0] = &regions[0];
    l.regions[1] = &regions[1];
    return l;
  }
};

// Takes nine bytes in a payload: the length byte, the four name bytes and four bytes for the three
// values. The name is copied without a terminator, as nameLength carries its size.
VCARegionHeader sampleHeader() {
  VCARegionHeader h;
  h.nameLength = 4;
  std::memcpy(h.name, "dock", 4);
  h.valueA = 1;
  h.valueB = 0x0203;
  h.valueC = 4;
  return h;
}

// 5 x 3 cells make 15 bits, which fill two bytes behind the six header bytes. The last cell (4, 2)
// is set so that the second byte and the order of column and row are both exercised.
VCABlockMask sampleMask() {
  VCABlockMask m;
  m.columns = 5;
  m.rows = 3;
  m.cellWidth = 8;
  m.cellHeight = 8;
  m.setCell(1, 1, true);
  m.setCell(4, 2, true);
  return m;
}

// Serves tags 81 and 65297, whose records both have count and polygons. The first polygon has 1 +
// 3 = 4 points and two attribute items, the second 13 + 3 = 16 points and no items; kind 15 is the
// largest value its four bits hold.
template <typename List>
List samplePolygons() {
  List l;
  l.count = 2;
  l.polygons[0].pointCount = 1;
  l.polygons[0].kind = 3;
  l.polygons[0].points[3] = {9, 10};
  l.polygons[0].attributeCount = 2;
  l.polygons[0].attributeBytes = 5;
  // The low four bits of an item's first byte give the number of bytes behind it: 0x01 takes one
  // more and 0x02 takes two more, so the two items fill 2 + 3 = 5 bytes, which attributeBytes has
  // to match.
  const uint8_t items[5] = {0x01, 0xAA, 0x02, 0xBB, 0xCC};
  std::memcpy(l.polygons[0].attributes, items, 5);
  l.polygons[1].pointCount = 13;
  l.polygons[1].kind = 15;
  return l;
}

// The sums given as required list the payload's parts in bytes. Tag 68, for example, has 1 for the
// region count, 2 + 12 for the small region and 2 + 64 for the large one. Where a reader accepts a
// payload without its optional tail, the sum stops before that tail, so it can be smaller than the
// sample's payload. A change to a sample's counts or flags must be carried into its sum.
std::vector<Case> cases() {
  std::vector<Case> c;
  c.push_back({"tag33025", 0x8101, [](C_VCAConfigEncoder& e) {
                 auto t = std::make_unique<VCATag33025>();
                 t->id = 0x8101ABCD;
                 for (bool& f : t->flags) f = true;
                 // flags[5] is p6, left clear while p1 to p5 are set, so the sample covers a
                 // present and an absent flag.
                 t->flags[5] = false;
                 t->p4Value = -3;
                 t->p4Values[1] = 4;
                 // 0x8000 is the largest width the reader keeps. A larger one would be clamped on
                 // reading, and the second write would then differ from the first.
                 t->width = 0x8000;
                 t->columns = 4;
                 t->rows = 3;
                 t->p5Value = 9;
                 // The map carries half the grid, 4 * 3 / 2 = 6 values, so index 5 is the last one
                 // in the payload.
                 t->map[5] = -7;
                 return e.writeTag33025(t.get());
               },
               readWrite(&C_VCAConfigDecoder::readTag33025, member(&C_VCAConfigEncoder::writeTag33025)),
               4 + 1 + 8 + 12 + 4 + 12, true});
  // Eleven leading bytes, then three per entry for the flag and the length, then the text: 11 + 2
  // * 3 + 3 = 20. The second entry has length 0 and a null text, the case where there is nothing
  // to copy. Both arrays are locals of the lambda, so this record must not go to releaseTag33026.
  c.push_back({"tag33026", 0x8102, [](C_VCAConfigEncoder& e) {
                 unsigned char text[] = {'a', 'b', 'c'};
                 VCATag33026Entry entries[2] = {{true, 3, text}, {false, 0, nullptr}};
                 VCATag33026 t{7, 1, 2, 2, 3, entries};
                 return e.writeTag33026(&t);
               },
               readWrite(&C_VCAConfigDecoder::readTag33026, member(&C_VCAConfigEncoder::writeTag33026)),
               11 + 6 + 3, true});
  // The required length ends after the mask's cells, because readTag67 also accepts a payload with
  // fewer than four bytes left for the pair.
  c.push_back({"tag67", 67, [](C_VCAConfigEncoder& e) {
                 auto t = std::make_unique<VCATag67>();
                 t->mask = sampleMask();
                 t->mask.pair1 = 3;
                 t->mask.pair2 = 4;
                 return e.writeTag67(t.get());
               },
               readWrite(&C_VCAConfigDecoder::readTag67, member(&C_VCAConfigEncoder::writeTag67)), 6 + 2, false});
  c.push_back({"tag68", 68, [](C_VCAConfigEncoder& e) {
                 SampleRegions s;
                 VCATag68 t{s.list()};
                 return e.writeTag68(&t);
               },
               readWrite(&C_VCAConfigDecoder::readTag68, member(&C_VCAConfigEncoder::writeTag68)),
               1 + 2 + 12 + 2 + 64, false});
  c.push_back({"tag73", 73, [](C_VCAConfigEncoder& e) {
                 SampleRegions s;
                 VCATag73 t{sampleHeader(), s.list()};
                 return e.writeTag73(&t);
               },
               readWrite(&C_VCAConfigDecoder::readTag73, member(&C_VCAConfigEncoder::writeTag73)),
               1 + 4 + 4 + 1 + 2 + 12 + 2 + 64, false});
  // Tags 77 and 78 share the region part, which holds either a region list or a block mask. This
  // sample takes the list form and the next one the mask form. The sum is a flags byte, the count,
  // regions of 14 and 66 bytes and the pair.
  c.push_back({"tag77-list", 77, [](C_VCAConfigEncoder& e) {
                 SampleRegions s;
                 auto t = std::make_unique<VCATag77>();
                 t->region.usesRegionList = true;
                 t->region.hasPair = true;
                 t->region.regions = s.list();
                 t->region.pair1 = 5;
                 t->region.pair2 = 6;
                 return e.writeTag77(t.get());
               },
               readWrite(&C_VCAConfigDecoder::readTag77, member(&C_VCAConfigEncoder::writeTag77)),
               1 + 1 + 14 + 66 + 4, false});
  c.push_back({"tag78-mask", 78, [](C_VCAConfigEncoder& e) {
                 auto t = std::make_unique<VCATag78>();
                 t->header = sampleHeader();
                 t->region.mask = sampleMask();
                 t->region.hasPair = true;
                 t->region.pair1 = 7;
                 return e.writeTag78(t.get());
               },
               readWrite(&C_VCAConfigDecoder::readTag78, member(&C_VCAConfigEncoder::writeTag78)),
               9 + 1 + 6 + 2 + 4, false});
  c.push_back({"tag81", 81, [](C_VCAConfigEncoder& e) {
                 auto t = std::make_unique<VCATag81>(samplePolygons<VCATag81>());
                 return e.writeTag81(t.get());
               },
               readWrite(&C_VCAConfigDecoder::readTag81, member(&C_VCAConfigEncoder::writeTag81)),
               1 + 2 + 16 + 5 + 2 + 64, false});
  c.push_back({"tag65297", 0xFF11, [](C_VCAConfigEncoder& e) {
                 auto t = std::make_unique<VCATag65297>(samplePolygons<VCATag65297>());
                 return e.writeTag65297(t.get());
               },
               readWrite(&C_VCAConfigDecoder::readTag65297, member(&C_VCAConfigEncoder::writeTag65297)),
               1 + 2 + 16 + 5 + 2 + 64, true});
  // Two stored points mean five in the payload, or 20 bytes, behind two leading bytes. The sum
  // stops there because readTag89 turns an unreadable region list into an empty one and still
  // succeeds, so cuts behind the points need not fail.
  c.push_back({"tag89", 89, [](C_VCAConfigEncoder& e) {
                 SampleRegions s;
                 auto t = std::make_unique<VCATag89>();
                 t->flag = true;
                 t->value = 0x55;
                 t->pointCount = 2;
                 t->points[4] = {1, 2};
                 t->regions = s.list();
                 t->last = 0x1234;
                 return e.writeTag89(t.get());
               },
               readWrite(&C_VCAConfigDecoder::readTag89, member(&C_VCAConfigEncoder::writeTag89)), 2 + 20, true});
  c.push_back({"tag63", 63, [](C_VCAConfigEncoder& e) { VCATag63 t{0x42}; return e.writeTag63(&t); },
               readWrite(&C_VCAConfigDecoder::readTag63, member(&C_VCAConfigEncoder::writeTag63)), 1, false});
  // Four bytes are required, not eight: the second pair is optional, and a cut inside it reads as
  // a record without it.
  c.push_back({"tag64", 64, [](C_VCAConfigEncoder& e) { VCATag64 t{1, 2, true, 3, 4}; return e.writeTag64(&t); },
               readWrite(&C_VCAConfigDecoder::readTag64, member(&C_VCAConfigEncoder::writeTag64)), 4, false});
  c.push_back({"tag65", 65, [](C_VCAConfigEncoder& e) {
                 VCATag65 t{{true, true, true, true, true, false, true}, 5, {1, 2, 3}, {4, 5}, {-6, 7}, {8, -9}};
                 return e.writeTag65(&t);
               },
               readWrite(&C_VCAConfigDecoder::readTag65, member(&C_VCAConfigEncoder::writeTag65)), 2 + 12 + 8 + 8 + 8,
               false});
  // The value of -(1 << 40) does not fit 32 bits, so a writer or reader that narrowed it would not
  // give the same bytes back.
  c.push_back({"tag66", 66, [](C_VCAConfigEncoder& e) {
                 VCATag66 t{{true, true, true}, 1, {-2, 3, -4}, 5, {-(int64_t{1} << 40), 7}, -8, {9, 10}, {11, 12}};
                 return e.writeTag66(&t);
               },
               readWrite(&C_VCAConfigDecoder::readTag66, member(&C_VCAConfigEncoder::writeTag66)), 1 + 16 + 24 + 16,
               false});
  // Uses the record and the reader of tag 66. The first flag is off and the first group and last
  // pair stay zero, which leaves 1 + 24 + 8 bytes against the 57 of the tag 66 sample.
  c.push_back({"tag86", 86, [](C_VCAConfigEncoder& e) {
                 VCATag66 t{{false, true, true}, 0, {}, 5, {6, 7}, 8, {9, 10}, {}};
                 return e.writeTag86(&t);
               },
               readWrite(&C_VCAConfigDecoder::readTag66, member(&C_VCAConfigEncoder::writeTag86)), 1 + 24 + 8, false});
  // The five values form an optional tail, so a payload of three bytes, flags and value, is
  // already complete.
  c.push_back({"tag69", 69, [](C_VCAConfigEncoder& e) {
                 VCATag69 t{{true, false, true}, 7, true, {1, 2, 3, 4, 5}};
                 return e.writeTag69(&t);
               },
               readWrite(&C_VCAConfigDecoder::readTag69, member(&C_VCAConfigEncoder::writeTag69)), 3, false});
  c.push_back({"tag70", 70, [](C_VCAConfigEncoder& e) { VCATag70 t; t.value = 3; return e.writeTag70(&t); },
               readWrite(&C_VCAConfigDecoder::readTag70, member(&C_VCAConfigEncoder::writeTag70)), 1, false});
  c.push_back({"tag71", 71, [](C_VCAConfigEncoder& e) { VCATag71 t{true, false}; return e.writeTag71(&t); },
               readWrite(&C_VCAConfigDecoder::readTag71, member(&C_VCAConfigEncoder::writeTag71)), 1, false});
  c.push_back({"tag72", 72, [](C_VCAConfigEncoder& e) { VCATag72 t; t.value = 4; return e.writeTag72(&t); },
               readWrite(&C_VCAConfigDecoder::readTag72, member(&C_VCAConfigEncoder::writeTag72)), 1, false});
  c.push_back({"tag75", 75, [](C_VCAConfigEncoder& e) { VCATag75 t{0x1234, 0xFFFF}; return e.writeTag75(&t); },
               readWrite(&C_VCAConfigDecoder::readTag75, member(&C_VCAConfigEncoder::writeTag75)), 4, false});
  c.push_back({"tag76", 76, [](C_VCAConfigEncoder& e) {
                 VCATag76 t{{true, true, true, true, true, false, true, true}, 6, {1, 2}, 3, {-4, 5}, {6, -7}, 9, {10, 11}};
                 return e.writeTag76(&t);
               },
               readWrite(&C_VCAConfigDecoder::readTag76, member(&C_VCAConfigEncoder::writeTag76)),
               1 + 1 + 8 + 4 + 8 + 8 + 1 + 8, false});
  c.push_back({"tag79", 79, [](C_VCAConfigEncoder& e) { VCATag79 t{true, 2, 0xABCD, 9}; return e.writeTag79(&t); },
               readWrite(&C_VCAConfigDecoder::readTag79, member(&C_VCAConfigEncoder::writeTag79)), 4, false});
  c.push_back({"tag80", 80, [](C_VCAConfigEncoder& e) {
                 VCATag80 t;
                 t.value = 3;
                 t.value16 = 7;
                 return e.writeTag80(&t);
               },
               readWrite(&C_VCAConfigDecoder::readTag80, member(&C_VCAConfigEncoder::writeTag80)), 4, false});
  // With each flag on, every optional group is in the payload. The list of three values accounts
  // for the 1 + 12 in the sum: a count byte and three values of four bytes.
  c.push_back({"tag85", 85, [](C_VCAConfigEncoder& e) {
                 VCATag85 t;
                 for (bool& f : t.flags) f = true;
                 t.mode = 5;
                 t.q5Values[0] = -1;
                 t.valueCount = 3;
                 t.values[2] = -9;
                 t.pairCount = 2;
                 t.pairValue = 8;
                 t.pairs[1] = {3, 4};
                 t.q10Value = 77;
                 return e.writeTag85(&t);
               },
               readWrite(&C_VCAConfigDecoder::readTag85, member(&C_VCAConfigEncoder::writeTag85)),
               3 + 8 + 4 + 8 + 8 + 1 + 12 + 4 + 8 + 8 + 4 + 4, false});
  c.push_back({"tag90", 90, [](C_VCAConfigEncoder& e) { VCATag90 t; t.value = 0x90; return e.writeTag90(&t); },
               readWrite(&C_VCAConfigDecoder::readTag90, member(&C_VCAConfigEncoder::writeTag90)), 1, true});
  c.push_back({"tag257", 0x101, [](C_VCAConfigEncoder& e) {
                 VCATag257 t;
                 t.length = 5;
                 std::memcpy(t.text, "north", 5);
                 t.count = 2;
                 t.values[0] = 0xDEADBEEF;
                 t.values[1] = 1;
                 return e.writeTag257(&t);
               },
               readWrite(&C_VCAConfigDecoder::readTag257, member(&C_VCAConfigEncoder::writeTag257)), 1 + 5 + 1 + 8,
               true});
  c.push_back({"tag272", 0x110, [](C_VCAConfigEncoder& e) { VCATag272 t{0x80}; return e.writeTag272(&t); },
               readWrite(&C_VCAConfigDecoder::readTag272, member(&C_VCAConfigEncoder::writeTag272)), 1, true});
  c.push_back({"tag273", 0x111, [](C_VCAConfigEncoder& e) {
                 VCATag273 t{3, {1, 2, 3}};
                 return e.putTyped(0x111, [&](C_BitWriter& w) { return tag_payload::writeTag273(w, t); });
               },
               readWrite(&C_VCAConfigDecoder::readTag273, freeWriter(0x111, tag_payload::writeTag273)), 13, true});
  // The payload has no count field; the reader derives it from the length. Cutting off values
  // therefore gives a shorter but valid list, and only the two bytes of first are required.
  c.push_back({"tag4096", 0x1000, [](C_VCAConfigEncoder& e) {
                 auto t = std::make_unique<VCATag4096>();
                 t->first = 9;
                 t->count = 3;
                 t->values[2] = 0xBEEF;
                 return e.putTyped(0x1000, [&](C_BitWriter& w) { return tag_payload::writeTag4096(w, *t); });
               },
               readWrite(&C_VCAConfigDecoder::readTag4096, freeWriter(0x1000, tag_payload::writeTag4096)), 2, true});
  // This record is accepted by the payload writer of tag 4096, so only the id differs from the
  // case above.
  c.push_back({"tag4097", 0x1001, [](C_VCAConfigEncoder& e) {
                 auto t = std::make_unique<VCATag4097>();
                 t->first = 1;
                 t->count = 1;
                 return e.putTyped(0x1001, [&](C_BitWriter& w) { return tag_payload::writeTag4096(w, *t); });
               },
               readWrite(&C_VCAConfigDecoder::readTag4097,
                         [](C_VCAConfigEncoder& e, const VCATag4097& r) {
                           return e.putTyped(0x1001, [&](C_BitWriter& w) { return tag_payload::writeTag4096(w, r); });
                         }),
               2, true});
  // 0xF8 sets bits 7 to 3, which brings in all five groups: three single values (12 bytes) and two
  // pairs (16). Count 3, the largest the reader takes, applies to both point lists, so they need 2
  // * 3 * 4 = 24 bytes.
  c.push_back({"tag65296", 0xFF10, [](C_VCAConfigEncoder& e) {
                 VCATag65296 t;
                 t.presence = 0xF8;
                 t.value7 = 1;
                 t.value6 = -2;
                 t.value5 = 3;
                 t.values4[1] = -4;
                 t.values3[0] = 5;
                 t.count = 3;
                 t.first[2] = {6, 7};
                 t.second[0] = {8, 9};
                 return e.writeTag65296(&t);
               },
               readWrite(&C_VCAConfigDecoder::readTag65296, member(&C_VCAConfigEncoder::writeTag65296)),
               1 + 12 + 16 + 1 + 24, true});
  return c;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failure message would show the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class NewerTagRoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(NewerTagRoundTrip, ReadThenWriteGivesTheSameBytes) {
  const Case& c = GetParam();
  // Guards the table itself: a sum larger than the sample's payload would make the sweep demand a
  // failure from the whole payload.
  EXPECT_EQ(payloadOf(encodeOne(c.writeSample)).size() >= c.required, true);
  tagbytes::expectReadThenWriteGivesTheSameBytes(c);
}

// Every cut of the payload: no read past it, and a failure below the
// required length.
TEST_P(NewerTagRoundTrip, TruncationSweep) { tagbytes::expectTruncationSweep(GetParam(), 0); }

// Readers of tag 90 and above 0xFF read nothing from another tag; the readers
// of 63 to 86 read whatever tag they are given.
TEST_P(NewerTagRoundTrip, OtherTag) {
  const Case& c = GetParam();
  Bytes stream = encodeOne(c.writeSample);
  // Bytes 4 and 5 of the stream hold the tag id, high byte first. Only they change, here to
  // 0x007F, so the payload still suits the reader and the outcome depends on the id test alone.
  stream[4] = 0;
  stream[5] = 0x7F;  // some id without a reader
  C_VCAConfigDecoder decoder;
  ASSERT_TRUE(decoder.open(C_BitReader(stream.data(), static_cast<uint32_t>(stream.size()))));
  EXPECT_EQ(c.reread(decoder, nullptr, nullptr), !c.testsId);
  if (c.testsId) {
    EXPECT_EQ(decoder.getPayload().bytePosition(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Tags, NewerTagRoundTrip, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "tag77-list" becomes "tag77_list".
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

// ------------------------------------------------------------ edge cases

C_VCAConfigDecoder openOn(const Bytes& stream) {
  // The reader is built from a pointer into stream, so callers keep the stream in a named variable
  // beside the decoder instead of passing a temporary. EXPECT is used because ASSERT can return
  // only from a void function.
  C_VCAConfigDecoder decoder;
  EXPECT_TRUE(decoder.open(C_BitReader(stream.data(), static_cast<uint32_t>(stream.size()))));
  return decoder;
}

// The top bit does not count: 0x81 & 0x7F is 1 and is refused, while 0x80 gives 0 and is accepted.
// The value is stored before the refusal, so t.value is 1 even when the read returns false.
TEST(NewerTagEdges, Tag63RefusesTheValueOneInItsLowSevenBits) {
  for (const auto& [byte, ok, value] : std::vector<std::tuple<uint8_t, bool, uint8_t>>{
           {0x01, false, 1}, {0x81, false, 1}, {0x82, true, 2}, {0x80, true, 0}}) {
    const Bytes stream = streamOf(63, {byte});
    auto decoder = openOn(stream);
    VCATag63 t;
    EXPECT_EQ(decoder.readTag63(&t), ok) << int{byte};
    EXPECT_EQ(t.value, value);
  }
}

TEST(NewerTagEdges, Tag64SecondPairOnlyWhenBothValuesAreThere) {
  struct Row {
    Bytes payload;
    bool hasSecond;
  };
  for (const Row& row : std::vector<Row>{{{0, 1, 0, 2}, false},
                                         {{0, 1, 0, 2, 0, 3, 0}, false},  // half of the second pair
                                         {{0, 1, 0, 2, 0, 3, 0, 4}, true}}) {
    const Bytes stream = streamOf(64, row.payload);
    auto decoder = openOn(stream);
    VCATag64 t;
    // A value other than zero shows that the reader clears the second pair when it is absent. With
    // the seven-byte payload three bytes remain after the first pair, one too few, and value3 must
    // not be taken from the half that is there.
    t.value3 = 99;
    ASSERT_TRUE(decoder.readTag64(&t));
    EXPECT_EQ(t.hasSecond, row.hasSecond);
    EXPECT_EQ(t.value3, row.hasSecond ? 3 : 0);
    EXPECT_EQ(t.value4, row.hasSecond ? 4 : 0);
  }
}

TEST(NewerTagEdges, Tag69OptionalValuesAllOrNone) {
  // flags h1 h3 (1010 0000), u16 7
  const Bytes three = streamOf(69, {0xA0, 0x00, 0x07});
  auto d3 = openOn(three);
  VCATag69 t;
  // Preset so that the zero expected below proves the reader cleared the values it did not find.
  t.values[0] = 5;
  ASSERT_TRUE(d3.readTag69(&t));
  EXPECT_TRUE(t.flags[0]);
  EXPECT_FALSE(t.flags[1]);
  EXPECT_TRUE(t.flags[2]);
  EXPECT_EQ(t.value, 7);
  EXPECT_FALSE(t.hasValues);
  EXPECT_EQ(t.values[0], 0);
  // ... and the first optional value without the other four
  const Bytes five = streamOf(69, {0xA0, 0x00, 0x07, 0x00, 0x01});
  auto d5 = openOn(five);
  // Two bytes remain after the value, so the first optional value is there, and from then on the
  // other four are required too.
  EXPECT_FALSE(d5.readTag69(&t));
}

// The limits are 16 values and 64 pairs. A refused count is not stored, so a caller looping over
// valueCount or pairCount after a failure sees zero entries.
TEST(NewerTagEdges, Tag85CountLimitsOnBothSides) {
  // q6 alone (bit 5 of the first byte), mode 0, count 17
  const Bytes over = streamOf(85, {0x04, 0x00, 0x00, 17});
  auto d = openOn(over);
  VCATag85 t;
  EXPECT_FALSE(d.readTag85(&t));
  EXPECT_EQ(t.valueCount, 0);
  // q7 alone, u16 count 65
  const Bytes pairs = streamOf(85, {0x02, 0x00, 0x00, 0x00, 65, 0x00, 0x00});
  auto d2 = openOn(pairs);
  EXPECT_FALSE(d2.readTag85(&t));
  EXPECT_EQ(t.pairCount, 0);

  VCATag85 w;
  w.flags[5] = true;
  w.valueCount = 17;
  EXPECT_TRUE(encodeOne([&](C_VCAConfigEncoder& e) { return e.writeTag85(&w); }).empty());
  // Back at the limit of 16, so the next refusal can come only from the 65 pairs. With 64 pairs
  // both lists are at their limit and the record is written.
  w.valueCount = 16;
  w.flags[6] = true;
  w.pairCount = 65;
  EXPECT_TRUE(encodeOne([&](C_VCAConfigEncoder& e) { return e.writeTag85(&w); }).empty());
  w.pairCount = 64;
  EXPECT_FALSE(encodeOne([&](C_VCAConfigEncoder& e) { return e.writeTag85(&w); }).empty());
}

TEST(NewerTagEdges, Tag65296PresenceSelectsTheGroups) {
  // presence 0x90: bit 7 (u32) and bit 4 (i32, i32), then count 1 and one entry
  const Bytes stream = streamOf(0xFF10, {0x90,                     //
                                         0x00, 0x00, 0x00, 0x2A,   // bit 7: u32 42
                                         0xFF, 0xFF, 0xFF, 0xFF,   // bit 4: i32 -1
                                         0x00, 0x00, 0x00, 0x05,   //        i32 5
                                         0x01,                     // count
                                         0x00, 0x01, 0x00, 0x02,   // first list point
                                         0x00, 0x03, 0x00, 0x04}); // second list point
  auto decoder = openOn(stream);
  VCATag65296 t;
  ASSERT_TRUE(decoder.readTag65296(&t));
  EXPECT_EQ(t.value7, 42u);
  EXPECT_EQ(t.values4[0], -1);
  EXPECT_EQ(t.values4[1], 5);
  EXPECT_EQ(t.count, 1);
  EXPECT_EQ(t.first[0].y, 2);
  EXPECT_EQ(t.second[0].x, 3);
  // With no presence bits the count follows at once. Each list holds three points, so 4 is
  // refused.
  const Bytes four = streamOf(0xFF10, {0x00, 4});
  auto d4 = openOn(four);
  EXPECT_FALSE(d4.readTag65296(&t));
}

TEST(NewerTagEdges, Tag257LongTextKeeps63BytesAndFindsTheList) {
  // Braces make this one element, the length byte 70, not seventy elements.
  Bytes payload{70};
  for (int i = 0; i < 70; ++i) payload.push_back(static_cast<uint8_t>('a' + i % 26));
  payload.insert(payload.end(), {1, 0x00, 0x00, 0x01, 0x00});  // one u32 256
  const Bytes stream = streamOf(0x101, payload);
  auto decoder = openOn(stream);
  VCATag257 t;
  ASSERT_TRUE(decoder.readTag257(&t));
  // 63 bytes are kept and the strlen check shows a terminator behind them. The other seven must
  // still be consumed, or the list count would be read from the text.
  EXPECT_EQ(t.length, 63);
  EXPECT_EQ(std::strlen(t.text), 63u);
  EXPECT_EQ(t.count, 1);
  EXPECT_EQ(t.values[0], 256u);
  // more values than the record holds
  const Bytes many = streamOf(0x101, {0, kTag257MaxValues + 1});
  // An empty text, then the count. Unlike the text, which is shortened, a value list that is too
  // long fails the read.
  auto d2 = openOn(many);
  EXPECT_FALSE(d2.readTag257(&t));
}

// Tag 273 drops the values beyond the sixteenth and still succeeds, where tag 257 refuses a list
// that is too long.
TEST(NewerTagEdges, Tag273KeepsSixteenValues) {
  Bytes payload{20};
  for (uint8_t i = 0; i < 20; ++i) payload.insert(payload.end(), {0, 0, 0, i});
  const Bytes stream = streamOf(0x111, payload);
  auto decoder = openOn(stream);
  VCATag273 t;
  ASSERT_TRUE(decoder.readTag273(&t));
  EXPECT_EQ(t.count, 16);
  EXPECT_EQ(t.values[15], 15u);
}

TEST(NewerTagEdges, Tag4096CountsTheValuesBehindTheFirstAndRefusesTooMany) {
  const Bytes odd = streamOf(0x1000, {0, 1, 0, 2, 0, 3, 0xFF});  // an odd last byte is no value
  auto decoder = openOn(odd);
  auto t = std::make_unique<VCATag4096>();
  ASSERT_TRUE(decoder.readTag4096(t.get()));
  EXPECT_EQ(t->first, 1);
  // Seven bytes less two for first leave five, which make two whole values and one byte over.
  EXPECT_EQ(t->count, 2u);
  EXPECT_EQ(t->values[1], 3);
  // Parentheses give a payload of that many zero bytes: first, then one value more than the record
  // holds.
  const Bytes big = streamOf(0x1001, Bytes(2 + 2 * (kTag4096MaxValues + 1), 0));
  auto d2 = openOn(big);
  auto t2 = std::make_unique<VCATag4097>();
  EXPECT_FALSE(d2.readTag4097(t2.get()));
  EXPECT_EQ(t2->count, 0u);
}

TEST(NewerTagEdges, Tag89KeepsThirtyFivePoints) {
  auto t = std::make_unique<VCATag89>();
  t->pointCount = 37;  // 40 points asked for; the record holds the first 35
  for (uint16_t i = 0; i < kTag89MaxPoints; ++i) t->points[i] = {i, i};
  const Bytes stream = encodeOne([&](C_VCAConfigEncoder& e) { return e.writeTag89(t.get()); });
  const Bytes payload = payloadOf(stream);
  ASSERT_EQ(payload.size(), 2u + 35 * 4 + 1 + 2);
  // The writer stores the 35 points it has and corrects the count to 35 - 3 = 32. Leaving 37 in
  // the stream would make a reader take the bytes behind the points for more points.
  EXPECT_EQ(payload[1], 32);
  // 40 stored points read back as the first 35 and c = 32; the u16 behind the
  // (empty) region list still lands.
  Bytes forty{0x80, 37};
  // Points 35 to 39 have no room in the record, yet their 20 bytes must be passed over for the
  // region count and the last value to be found.
  for (uint8_t i = 0; i < 40; ++i) forty.insert(forty.end(), {0, i, 0, i});
  forty.insert(forty.end(), {0, 0x12, 0x34});
  const Bytes s2 = streamOf(89, forty);
  auto decoder = openOn(s2);
  auto r = std::make_unique<VCATag89>();
  ASSERT_TRUE(decoder.readTag89(r.get()));
  EXPECT_TRUE(r->flag);
  EXPECT_EQ(r->pointCount, 32);
  EXPECT_EQ(r->points[34].x, 34);
  EXPECT_EQ(r->regions.count, 0);
  EXPECT_EQ(r->last, 0x1234);
}

TEST(NewerTagEdges, Tag89UnreadableRegionListIsEmptiedAndTheReadGoesOn) {
  const int64_t before = tracked::liveBlocks();
  // three points, then a list of 17 regions
  Bytes payload{0x00, 0, 0, 1, 0, 1, 0, 2, 0, 2, 0, 3, 0, 3, 17};
  const Bytes stream = streamOf(89, payload);
  auto decoder = openOn(stream);
  auto r = std::make_unique<VCATag89>();
  EXPECT_TRUE(decoder.readTag89(r.get()));
  EXPECT_EQ(r->regions.count, 0);
  EXPECT_EQ(r->last, 0);
  // The test makes no release call of its own, so an equal block count shows that the reader left
  // no region allocated.
  EXPECT_EQ(tracked::liveBlocks(), before);
}

TEST(NewerTagEdges, ListLimits) {
  const int64_t before = tracked::liveBlocks();
  const Bytes regions17 = streamOf(68, {17});
  auto d1 = openOn(regions17);
  VCATag68 t68;
  EXPECT_FALSE(d1.readTag68(&t68));
  // Released after the failed read too, so that the block count at the end can be compared with
  // the one at the start.
  releaseRegionList(&t68.regions);
  // 17 polygons of three points: the sixteenth reads, the list fails after it
  Bytes polygons{17};
  // Each polygon has count 0, so three points, and 0x10 for kind 1 with no attribute items.
  for (int i = 0; i < 17; ++i) polygons.insert(polygons.end(), {0, 0x10, 0, 1, 0, 1, 0, 2, 0, 2, 0, 3, 0, 3});
  const Bytes p17 = streamOf(81, polygons);
  auto d2 = openOn(p17);
  auto t81 = std::make_unique<VCATag81>();
  EXPECT_FALSE(d2.readTag81(t81.get()));
  // The sixteen polygons already read stay counted after the failure, unlike the counts of tag 85,
  // which remain zero.
  EXPECT_EQ(t81->count, 16);
  EXPECT_EQ(t81->polygons[15].kind, 1);
  EXPECT_EQ(tracked::liveBlocks(), before);
}

TEST(NewerTagEdges, RegionAndPolygonPointsBeyondSixteenAreSkipped) {
  // region: flag1, count 20 (23 points), flag3, spare bits set (skipped)
  Bytes region{1, 0x80 | 20, 0xFF};
  // Of the 23 points 16 are kept, so pointCount reads back as 16 - 3 = 13 and not as the 20 in the
  // payload.
  for (uint8_t i = 0; i < 23; ++i) region.insert(region.end(), {0, i, 0, 0});
  const Bytes stream = streamOf(68, region);
  auto decoder = openOn(stream);
  VCATag68 t;
  ASSERT_TRUE(decoder.readTag68(&t));
  ASSERT_EQ(t.regions.count, 1);
  EXPECT_TRUE(t.regions.regions[0]->flag1);
  EXPECT_TRUE(t.regions.regions[0]->flag3);
  EXPECT_EQ(t.regions.regions[0]->spare, 0);
  EXPECT_EQ(t.regions.regions[0]->pointCount, 13);
  EXPECT_EQ(t.regions.regions[0]->points[15].x, 15);
  releaseRegionList(&t.regions);
  // polygon: count byte 0x94 uses bits 6..0 (20 -> 23 points), one attribute item
  Bytes polygon{1, 0x94, 0x21};
  for (uint8_t i = 0; i < 23; ++i) polygon.insert(polygon.end(), {0, i, 0, 0});
  // The item lies behind all 23 points. The reader has to step over the seven it does not keep, 28
  // bytes, or it would look for the item among the coordinates.
  polygon.insert(polygon.end(), {0x01, 0xEE});
  const Bytes ps = streamOf(81, polygon);
  auto d2 = openOn(ps);
  auto p = std::make_unique<VCATag81>();
  ASSERT_TRUE(d2.readTag81(p.get()));
  EXPECT_EQ(p->polygons[0].pointCount, 13);
  EXPECT_EQ(p->polygons[0].kind, 2);
  EXPECT_EQ(p->polygons[0].attributeBytes, 2);
  EXPECT_EQ(p->polygons[0].attributes[1], 0xEE);
}

// Four items of 16 bytes fill offsets 0 to 63 and the fifth starts at 64. The writer leaves the
// fifth out and still succeeds, but must write 4 and not 5 in the count nibble, or a reader would
// look for an item that is not there.
TEST(NewerTagEdges, PolygonAttributeItemsBeyondTheAreaAreLeftOutAndUncounted) {
  auto l = std::make_unique<VCATag81>();
  l->count = 1;
  VCAPolygon& p = l->polygons[0];
  p.attributeCount = 5;
  p.attributeBytes = kPolygonAttributeArea;
  for (uint32_t i = 0; i < 4; ++i) p.attributes[i * 16] = 0x0F;  // four items of 16 bytes: 64 bytes
  p.attributes[64] = 0x00;                                      // a fifth would end at offset 64
  const Bytes stream = encodeOne([&](C_VCAConfigEncoder& e) { return e.writeTag81(l.get()); });
  const Bytes payload = payloadOf(stream);
  EXPECT_EQ(payload[2] & 0x0F, 4);  // the nibble counts the items written
  EXPECT_EQ(payload.size(), 1u + 2 + 12 + 64);
  auto decoder = openOn(stream);
  auto r = std::make_unique<VCATag81>();
  ASSERT_TRUE(decoder.readTag81(r.get()));
  EXPECT_EQ(r->polygons[0].attributeCount, 4);
  EXPECT_EQ(r->polygons[0].attributeBytes, 64);
  // an item that does not fit the area is refused by the reader
  Bytes over{1, 0, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The same five items, this time in the stream. The reader does not shorten the list as the
  // writer does; it fails.
  for (int i = 0; i < 4; ++i) {
    over.push_back(0x0F);
    over.insert(over.end(), 15, 0);
  }
  over.push_back(0x00);
  const Bytes os = streamOf(81, over);
  auto d2 = openOn(os);
  EXPECT_FALSE(d2.readTag81(r.get()));
}

TEST(NewerTagEdges, Tag77MaskPairStaysOutOfTheStream) {
  struct Row {
    uint16_t maskPair1, maskPair2;
    bool hasPair;
  };
  // The rows vary the mask's own pair and hasPair separately. The payload is 13 bytes with hasPair
  // and 9 without, whatever the mask's pair holds, and without hasPair the record's pair reads
  // back as 0 although it was set before writing.
  for (const Row& row : std::vector<Row>{{0, 0, true}, {3, 4, true}, {3, 4, false}}) {
    auto t = std::make_unique<VCATag77>();
    t->region.mask = sampleMask();
    t->region.mask.pair1 = row.maskPair1;
    t->region.mask.pair2 = row.maskPair2;
    t->region.hasPair = row.hasPair;
    t->region.pair1 = 0x0102;
    t->region.pair2 = 0x0304;
    const Bytes stream = encodeOne([&](C_VCAConfigEncoder& e) { return e.writeTag77(t.get()); });
    ASSERT_FALSE(stream.empty());
    // flags byte, six header bytes, two cell bytes, the record's pair
    EXPECT_EQ(payloadOf(stream).size(), 1u + 6 + 2 + (row.hasPair ? 4 : 0));
    auto decoder = openOn(stream);
    auto r = std::make_unique<VCATag77>();
    ASSERT_TRUE(decoder.readTag77(r.get()));
    EXPECT_FALSE(r->region.usesRegionList);
    EXPECT_EQ(r->region.hasPair, row.hasPair);
    EXPECT_EQ(r->region.pair1, row.hasPair ? 0x0102 : 0);
    EXPECT_EQ(r->region.pair2, row.hasPair ? 0x0304 : 0);
    EXPECT_TRUE(r->region.mask.cell(4, 2));
    EXPECT_FALSE(r->region.mask.cell(0, 0));
  }
}

TEST(NewerTagEdges, Tag67PairReadOnlyWhenFourBytesRemain) {
  // 1 x 1 grid, one cell bit, then two bytes only
  const Bytes shortPair = streamOf(67, {1, 1, 8, 8, 0, 0, 0x80, 0x00, 0x05});
  auto d = openOn(shortPair);
  VCATag67 t;
  // The header takes six bytes and the single cell bit one, so 0x00, 0x05 is all that remains.
  // That is half a pair; it is ignored and the read succeeds.
  ASSERT_TRUE(d.readTag67(&t));
  EXPECT_EQ(t.mask.pair1, 0);
  const Bytes pair = streamOf(67, {1, 1, 8, 8, 0, 0, 0x80, 0x00, 0x05, 0x00, 0x06});
  auto d2 = openOn(pair);
  ASSERT_TRUE(d2.readTag67(&t));
  EXPECT_EQ(t.mask.pair1, 5);
  EXPECT_EQ(t.mask.pair2, 6);
}

TEST(NewerTagEdges, Tag33025ClampsTheSizeAndCarriesHalfAGridOfMapValues) {
  Bytes payload{0x00, 0x00, 0x81, 0x01,  // id
                0x08,                    // p5 set, p6 clear (p1..p6 = 000010)
                0, 1, 0, 2,              // values 1, 2
                0x9C, 0x40,              // width 40000
                0x00, 0x10,              // height 16
                0, 4, 0, 3,              // 4 columns, 3 rows
                0, 0, 0, 5};             // p5 value
  // The six values run from 0xFFF0 to 0xFFF5. They are signed, so the last one reads back as -11.
  for (int16_t i = 0; i < 6; ++i) payload.insert(payload.end(), {0xFF, static_cast<uint8_t>(0xF0 + i)});
  const Bytes stream = streamOf(0x8101, payload);
  auto decoder = openOn(stream);
  auto t = std::make_unique<VCATag33025>();
  ASSERT_TRUE(decoder.readTag33025(t.get()));
  // The payload asks for 40000, and the reader clamps it to 0x8000, which is 32768. The height of
  // 16 is within the limit and stays as it is.
  EXPECT_EQ(t->width, 0x8000);
  EXPECT_EQ(t->height, 16);
  EXPECT_EQ(t->p5Value, 5);
  EXPECT_EQ(t->map[5], static_cast<int16_t>(0xFFF5));
  // the payload ends exactly after the sixth value: one value fewer fails
  const Bytes cut = streamOf(0x8101, Bytes(payload.begin(), payload.end() - 2));
  auto d2 = openOn(cut);
  EXPECT_FALSE(d2.readTag33025(t.get()));
  // a map larger than the record holds: refused
  t->columns = 0xFFFF;
  t->rows = 0xFFFF;
  EXPECT_TRUE(encodeOne([&](C_VCAConfigEncoder& e) { return e.writeTag33025(t.get()); }).empty());
  // Keeps the 21 bytes in front of the map. Bytes 13 to 16 are columns and rows, raised to 0xFFFF
  // each.
  Bytes big(payload.begin(), payload.begin() + 21);
  big[13] = big[14] = big[15] = big[16] = 0xFF;
  const Bytes bs = streamOf(0x8101, big);
  auto d3 = openOn(bs);
  EXPECT_FALSE(d3.readTag33025(t.get()));
}

// An entry takes at least three bytes, so 0xFFFF of them would need 196605 while three remain. The
// count has to be checked against the payload before memory is reserved for it.
TEST(NewerTagEdges, Tag33026CountsBeyondThePayloadAllocateNothing) {
  // 0xFFFF entries announced in a payload of a few bytes
  const Bytes many = streamOf(0x8102, {0, 0, 0, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0x80, 0, 0});
  auto d = openOn(many);
  VCATag33026 t;
  EXPECT_FALSE(d.readTag33026(&t));
  EXPECT_EQ(t.entries, nullptr);
  EXPECT_EQ(t.count, 0);
  // one entry whose length passes the payload's end
  const Bytes longer = streamOf(0x8102, {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0x80, 0xFF, 0xFF, 1, 2, 3});
  auto d2 = openOn(longer);
  EXPECT_FALSE(d2.readTag33026(&t));
  // Here the single entry fits but its text of 0xFFFF bytes does not. The record is left with null
  // entries after this failure too, so the test has nothing to release.
  EXPECT_EQ(t.entries, nullptr);
}

}  // namespace
