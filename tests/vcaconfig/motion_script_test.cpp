// Motion script generation: the motion detector's script, the resolution
// line, part 1's tags in the resolution-independent layout, the region-layout
// conversion, and every failure leaving the parts as they were.
#include "vcaconfig/motion_script.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/tracked_alloc.h"
#include "support/comma_locale.h"
#include "support/config_blob.h"
#include "vcaconfig/config_decoder.h"
#include "vcaconfig/config_encoder.h"
#include "vcaconfig/script_tag.h"
#include "vcaconfig/tag_payloads.h"
#include "library_log_fixture.h"
#include "stream_tags.h"

namespace {

using testblob::Blob;
using Bytes = std::vector<uint8_t>;

// Part 1 is built with the first version, and a successful conversion must leave the second one in
// it.
constexpr VCAVersionId kSource = 0x7A510009;
constexpr VCAVersionId kTarget = 0x7A510F0B;

// One tag written by the typed writer `write` (a member of the encoder).
template <typename Record, typename Write>
Blob typedTag(const Record& record, Write write) {
  // Writing the input with the encoder's own typed writer keeps the test data in the layout the
  // converter reads. Only the bytes the writer used are taken, not the whole part-sized buffer.
  unsigned char out[kVCAPartSize] = {};
  C_VCAConfigEncoder encoder(C_BitWriter(out, sizeof out));
  EXPECT_TRUE((encoder.*write)(&record));
  return Blob().bytes(Bytes(out, out + encoder.getWriter().bytesUsed()));
}

VCABlockMask grid(uint8_t columns, uint8_t rows, uint8_t cell) {
  VCABlockMask mask;
  mask.columns = columns;
  mask.rows = rows;
  mask.cellWidth = cell;
  mask.cellHeight = cell;
  mask.originX = cell;
  mask.originY = cell;
  // Two opposite corners are set and the rest stays clear, so a mask with swapped columns and rows
  // or a lost last row shows up when single cells are read back.
  mask.setCell(0, 0, true);
  mask.setCell(columns - 1u, rows - 1u, true);
  return mask;
}

// Tag 8: an a x b image, threshold d, minimum size e, the grid.
Blob motionGrid(uint16_t a, uint16_t b, uint16_t d, uint16_t e, const VCABlockMask& mask) {
  VCATag8 t;
  t.imageWidth = a;
  t.imageHeight = b;
  t.optionByte = 7;
  t.threshold = d;
  t.minObjectSize = e;
  t.mask = mask;
  return typedTag(t, &C_VCAConfigEncoder::writeTag8);
}

// A split configuration from three streams (an empty blob leaves a part zero).
struct Config {
  C_VCASplitConfig split;
  Config(const Bytes& part1, const Bytes& part2 = {}, const Bytes& part3 = {}) {
    // The `|| empty()` lets a part without a stream pass whatever assign answers for it.
    EXPECT_TRUE(split.part1().assign(part1.data(), part1.size()) || part1.empty());
    EXPECT_TRUE(split.part2().assign(part2.data(), part2.size()) || part2.empty());
    EXPECT_TRUE(split.part3().assign(part3.data(), part3.size()) || part3.empty());
  }
  [[nodiscard]] Bytes bytes() const {
    Bytes all;
    for (const C_VCAContainer* p : {&split.part1(), &split.part2(), &split.part3()}) {
      // Copies the full part size, not just the stream, so a before-and-after comparison also
      // catches changes behind the end of the stream.
      all.insert(all.end(), p->data(), p->data() + kVCAPartSize);
    }
    return all;
  }
};

// Part 3 with a tag 53 whose first byte is the debounce.
Bytes part3With(uint8_t debounce) {
  // Tag 52 and the second byte 0x44 are there to show that clearing the debounce touches nothing
  // else. The debounce counts tenths of a second: 25 becomes 2.50 in the script.
  return testblob::stream(0x04000001, Blob().tag(52, {9}).tag(53, {debounce, 0x44}));
}

using streamtags::idsOf;
using streamtags::Tag;
std::vector<Tag> tagsOf(const C_VCAContainer& part, uint32_t* version = nullptr) {
  return streamtags::tagsOf(part.data(), kVCAPartSize, version);
}

// A typed reader over one payload.
template <typename Record, typename Read>
Record readPayload(const Bytes& payload, Read read) {
  // The reader is limited to this one payload, so a typed reader that wants more bytes than the
  // tag has fails the expectation.
  Record record;
  C_BitReader reader(payload.data(), static_cast<uint32_t>(payload.size()));
  EXPECT_TRUE(read(reader, &record));
  return record;
}

// The script of part 2's only tag 17, and its header.
std::string scriptOf(const C_VCAContainer& part2, VCAScript* header = nullptr) {
  // Returns the first tag 17 as text, unpacked if it is gzip. Failures come back as texts in angle
  // brackets, so a comparison with the expected script fails and shows the reason.
  C_VCAConfigDecoder d;
  if (!d.open(C_BitReader(part2.data(), kVCAPartSize))) return "<no stream>";
  do {
    // In a do-while loop, continue goes to the condition, so nextTag() still moves on and the loop
    // ends with the stream.
    if (d.getTagId() != 17) continue;
    VCAScript record;
    if (!d.readScript(&record)) return "<unreadable>";
    if (header != nullptr) *header = record;
    if (record.encoding == script_tag::kGzip) {
      unsigned char text[2000] = {};
      uint32_t n = 0;
      if (!script_tag::gunzip(record, text, sizeof text, &n)) return "<bad gzip>";
      return std::string(reinterpret_cast<char*>(text));
    }
    // strnlen stops at the record's length, so a script without a terminating zero is not read
    // past its bytes.
    return std::string(reinterpret_cast<const char*>(record.bytes), strnlen(reinterpret_cast<const char*>(record.bytes), record.length));
  } while (d.nextTag());
  return "<none>";
}

Blob plainScriptTag(const std::string& text, uint16_t value = 0) {
  // A script payload is the kind, a 16-bit value and the encoding, four bytes in all, and then the
  // text. Encoding 0 is plain text, which ends with a zero byte.
  return Blob().tag(17, Blob().u8(1).u16(value).u8(0).bytes(Bytes(text.begin(), text.end())).u8(0));
}

using MotionLog = LibraryLogTest;

// ------------------------------------------------------------ the numbers

TEST(MotionNumbers, SensitivityFromTheThreshold) {
  struct Row {
    uint16_t d;
    uint8_t value;
  };
  // The rows agree with 101 minus the threshold divided by 5 and rounded down: 4 gives 101 - 0, 5
  // gives 101 - 1, and 54 gives 101 - 10 = 91. Large thresholds stop at 0 and do not wrap in the
  // 8-bit result.
  for (const Row& r : {Row{0, 101}, Row{3, 101}, Row{4, 101}, Row{5, 100}, Row{54, 91}, Row{5200, 0}, Row{65535, 0}}) {
    EXPECT_EQ(motion_script::sensitivityOf(r.d), r.value) << r.d;
  }
}

TEST(MotionNumbers, Normalisation) {
  uint16_t x = 88;
  uint16_t y = 72;
  // The image's full width or height maps to 0x8000, so half of it, 88 of 176 or 72 of 144, is
  // 16384. Both values are replaced in place.
  ASSERT_TRUE(toNormalisedPair(&x, &y, 176, 144));
  EXPECT_EQ(x, 16384);
  EXPECT_EQ(y, 16384);
  x = 0;
  y = 0;
  ASSERT_TRUE(toNormalisedPair(&x, &y, 176, 144));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // Past the image the value stays at 0x8000.
  x = 176;
  y = 65535;
  ASSERT_TRUE(toNormalisedPair(&x, &y, 176, 144));
  EXPECT_EQ(x, 0x8000);
  EXPECT_EQ(y, 0x8000);
  // A scale of 0 is refused and the pair left alone.
  x = 5;
  EXPECT_FALSE(toNormalisedPair(&x, &y, 0, 144));
  EXPECT_FALSE(toNormalisedPair(&x, &y, 176, 0));
  EXPECT_FALSE(toNormalisedPair(nullptr, &y, 176, 144));
  EXPECT_EQ(x, 5);
  // A size of 1: 0 stays 0 instead of wrapping.
  EXPECT_EQ(motion_script::normalise(0, 1), 0);
  // The results agree with a rounding term of half the size less one: 351 for 704, but -1 for a
  // size of 1. So 1 of 1 gives 32768 - 1 = 0x7FFF, and 0 of 1 would fall below zero without its
  // special case.
  EXPECT_EQ(motion_script::normalise(1, 1), 0x7FFF);
  EXPECT_EQ(motion_script::normalise(0xFFFF, 0xFFFF), 0x8000);
  EXPECT_EQ(motion_script::normalise(1, 4 * 176), 47);  // (32768 + 351) div 704
}

TEST(MotionNumbers, ScaledArea) {
  // 176 x 144: 25344 div 100 = 253.
  EXPECT_EQ(motion_script::scaledArea(253, 176, 144), 328);  // 1 % of the image: 327.68 + 0.5
  EXPECT_EQ(motion_script::scaledArea(0, 176, 144), 0);
  // 65535 / 253 x 327.68 is about 84880, more than 16 bits hold, so the result stops at 0xFFFF.
  EXPECT_EQ(motion_script::scaledArea(65535, 176, 144), 0xFFFF);  // saturates
  // Under 100 pixels the divisor is 0: never divided.
  EXPECT_EQ(motion_script::scaledArea(0, 9, 9), 0);
  // An area of 0 stays 0 even on such a small image, while any other area cannot be expressed as a
  // share of it and takes the largest value.
  EXPECT_EQ(motion_script::scaledArea(1, 9, 9), 0xFFFF);
  // W x H in 32 bits: 42948362 per cent.
  EXPECT_EQ(motion_script::scaledArea(65535, 65535, 65535), 1);
  EXPECT_EQ(motion_script::scaledArea(1, 65535, 65535), 0);
}

// ------------------------------------------------------------ the script

struct MotionGolden {
  const char* name;
  uint16_t width;
  uint16_t height;
  Blob grid;
  Bytes part3;
  std::string script;
};

TEST(MotionScript, GoldenScripts) {
  // A debounce changes three places of the script together: the "Field #1" line, "1.a=1" in the
  // comment line, and "Field #1" inside the detector. With a debounce of 0, or no part 3, all
  // three are absent. The field's points are the four corners of the image.
  const MotionGolden goldens[] = {
      {"176 x 144 with a debounce of 2.5 s", 176, 144, motionGrid(176, 144, 54, 3, grid(20, 16, 8)), part3With(25),
       "Resolution := {Min(0,0) Max(176,144)};\n"
       "Field #1 := { Point(0, 0) Point(176, 0) Point(176, 144) Point(0, 144) DebounceTime(2.50) };\n"
       "//@Task T:42 V:0 I:1 \"motion in field\" {\n"
       "//[1.a=1;1.b=1;2.b=(g2:0,g3:100,h1:1,h2:0.88,h3:100,v:1);]\n"
       "MotionDetector #1 := { Size(0.88,100) Field #1};\n"
       "external SimpleState #1 := DetectedMotion #1;\n"
       "//@}\n"},
      {"176 x 144 without debounce", 176, 144, motionGrid(176, 144, 54, 3, grid(20, 16, 8)), {},
       "Resolution := {Min(0,0) Max(176,144)};\n"
       "//@Task T:42 V:0 I:1 \"motion in field\" {\n"
       "//[1.a=;1.b=1;2.b=(g2:0,g3:100,h1:1,h2:0.88,h3:100,v:1);]\n"
       "MotionDetector #1 := { Size(0.88,100)};\n"
       "external SimpleState #1 := DetectedMotion #1;\n"
       "//@}\n"},
      {"160 x 120 with a debounce of 0.1 s", 160, 120, motionGrid(160, 120, 4, 10, grid(29, 21, 5)), part3With(1),
       "Resolution := {Min(0,0) Max(160,120)};\n"
       "Field #1 := { Point(0, 0) Point(160, 0) Point(160, 120) Point(0, 120) DebounceTime(0.10) };\n"
       "//@Task T:42 V:0 I:1 \"motion in field\" {\n"
       "//[1.a=1;1.b=1;2.b=(g2:0,g3:100,h1:1,h2:1.37,h3:100,v:1);]\n"
       "MotionDetector #1 := { Size(1.37,100) Field #1};\n"
       "external SimpleState #1 := DetectedMotion #1;\n"
       "//@}\n"},
      {"160 x 120 without debounce", 160, 120, motionGrid(160, 120, 4, 10, grid(29, 21, 5)), part3With(0),
       "Resolution := {Min(0,0) Max(160,120)};\n"
       "//@Task T:42 V:0 I:1 \"motion in field\" {\n"
       "//[1.a=;1.b=1;2.b=(g2:0,g3:100,h1:1,h2:1.37,h3:100,v:1);]\n"
       "MotionDetector #1 := { Size(1.37,100)};\n"
       "external SimpleState #1 := DetectedMotion #1;\n"
       "//@}\n"},
  };
  for (const MotionGolden& g : goldens) {
    // Part 2 starts with a tag 14 and no script, so the checks below can tell a rebuilt part from
    // one that merely gained a script.
    Config c(testblob::stream(kSource, g.grid), testblob::stream(0x08000110, Blob().tag(14, {1})), g.part3);
    ASSERT_TRUE(writeMotionScript(&c.split, kTarget, g.width, g.height)) << g.name;
    VCAScript header;
    EXPECT_EQ(scriptOf(c.split.part2(), &header), g.script) << g.name;
    EXPECT_EQ(header.kind, 1);
    EXPECT_EQ(header.value, 1);
    EXPECT_EQ(header.encoding, 0);
    // The record's length counts the terminating zero as well as the text.
    EXPECT_EQ(header.length, g.script.size() + 1);
    // Part 2 is rebuilt: its old tags are gone.
    uint32_t version = 0;
    EXPECT_EQ(idsOf(tagsOf(c.split.part2(), &version)), std::vector<uint16_t>{17}) << g.name;
    EXPECT_EQ(version, 0x08000110u);
  }
}

TEST(MotionScript, ScriptNumbersUseThePointInACommaLocale) {
  ZELMOV_REQUIRE_COMMA_LOCALE();
  // With a decimal comma the script would read DebounceTime(2,50) and Size(0,88,100). The comma
  // also separates arguments there, so the numbers would change their meaning.
  comma_locale::ThreadLocale host(comma_locale::object());
  Config c(testblob::stream(kSource, motionGrid(176, 144, 54, 3, grid(20, 16, 8))), {}, part3With(25));
  ASSERT_TRUE(writeMotionScript(&c.split, kTarget, 176, 144));
  const std::string script = scriptOf(c.split.part2());
  EXPECT_NE(script.find("DebounceTime(2.50)"), std::string::npos) << script;
  EXPECT_NE(script.find("Size(0.88,100)"), std::string::npos) << script;
}

TEST(MotionScript, TagEightBecomesTheMaskRegionAndTheSensitivity) {
  const VCABlockMask mask = grid(20, 16, 8);
  Config c(testblob::stream(kSource, motionGrid(176, 144, 54, 3, mask)), {}, part3With(25));
  ASSERT_TRUE(writeMotionScript(&c.split, kTarget, 176, 144));
  uint32_t version = 0;
  const std::vector<Tag> tags = tagsOf(c.split.part1(), &version);
  EXPECT_EQ(version, kTarget);
  // One tag 8 becomes two tags: the grid goes into tag 77, and the threshold becomes the
  // sensitivity in tag 72.
  ASSERT_EQ(idsOf(tags), (std::vector<uint16_t>{77, 72}));
  const auto region = readPayload<VCATag77>(tags[0].payload, tag_payload::readTag77);
  EXPECT_FALSE(region.region.usesRegionList);
  EXPECT_TRUE(region.region.hasPair);
  EXPECT_EQ(region.region.pair1, 176);
  EXPECT_EQ(region.region.pair2, 144);
  EXPECT_EQ(region.region.mask.columns, 20);
  EXPECT_EQ(region.region.mask.cellWidth, 8);
  EXPECT_TRUE(region.region.mask.cell(19, 15));
  EXPECT_FALSE(region.region.mask.cell(1, 0));
  // Threshold 54 as a sensitivity: 91, the same value as in the number test above.
  EXPECT_EQ(tags[1].payload, Bytes{91});
  // The debounce byte of part 3 is cleared, the rest kept.
  const std::vector<Tag> part3 = tagsOf(c.split.part3());
  ASSERT_EQ(part3.size(), 2u);
  // The debounce has moved into the script's DebounceTime, so its byte in tag 53 becomes 0.
  EXPECT_EQ(part3[1].payload, (Bytes{0, 0x44}));
}

// ------------------------------------------------------------ part 1's tags

TEST_F(MotionLog, PartOneTagsInTheNewerLayout) {
  VCATag9 options;
  options.flags = 0x87;  // bit 7, bits 2..0
  options.value = 0x1234;
  VCATag34 lines;
  lines.count = 1;
  lines.polylines[0].pointCount = 3;
  lines.polylines[0].points[0] = {88, 72};
  lines.polylines[0].points[1] = {0, 0};
  lines.polylines[0].points[2] = {176, 144};
  VCATag26 mask;
  mask.value1 = 11;
  mask.value2 = 22;
  mask.mask = grid(4, 3, 8);
  // Tag 32: byte 5, two items (kind 1: two points and a direction; kind 4:
  // three points), trailing byte 6. Points are quarter pixels.
  const Bytes calibration = Blob()
                                .u8(5)
                                .u8(2)
                                .u8(1).u16(352).u16(288).u16(704).u16(576).u32(0x01020304)
                                .u8(4).u16(0).u16(576).u16(176).u16(144).u16(4000).u16(1)
                                .u8(6);
  // The tag 32 stands after the tag 9 that depends on it, so the converter has to know about the
  // whole part before it writes the first tags.
  const Bytes part1 = testblob::stream(kSource, Blob()
                                                    .append(typedTag(options, &C_VCAConfigEncoder::writeTag9))
                                                    .tag(14, {1, 2, 3})
                                                    .append(typedTag(lines, &C_VCAConfigEncoder::writeTag34))
                                                    .tag(32, calibration)
                                                    .append(typedTag(mask, &C_VCAConfigEncoder::writeTag26))
                                                    .tag(13, {0, 1, 0})
                                                    .tag(39, {4}));
  const Bytes part2 = testblob::stream(0x08000110, plainScriptTag("Resolution := {Min(0,0) Max(1,1)};\n"));
  Config c(part1, part2);
  ASSERT_TRUE(writeMotionScript(&c.split, kTarget, 176, 144));
  const std::vector<Tag> tags = tagsOf(c.split.part1());
  // Tags come out in the order of their sources, though one may become several: 9 gives 69, 70 and
  // 71, then 14 is copied, 34 becomes 74, 32 keeps its number, 26 becomes 77, and 39 is copied.
  // Tag 13 is dropped with a log line.
  ASSERT_EQ(idsOf(tags), (std::vector<uint16_t>{69, 70, 71, 14, 74, 32, 77, 39}));

  const auto motion = readPayload<VCATag69>(tags[0].payload, tag_payload::readTag69);
  EXPECT_TRUE(motion.flags[0] && motion.flags[1] && motion.flags[2]);
  EXPECT_EQ(motion.value, 0x1234);
  EXPECT_FALSE(motion.hasValues);
  EXPECT_EQ(tags[1].payload, Bytes{3});     // bit 1 with a tag 32: 3 for bit 2
  EXPECT_EQ(tags[2].payload, Bytes{0x80});  // k1 = bit 0, k2 clear
  EXPECT_EQ(tags[3].payload, (Bytes{1, 2, 3}));
  // Tag 74 has the layout of tag 34 with normalised points, so the tag 34 reader serves for both.
  const auto normalised = readPayload<VCATag34>(tags[4].payload, tag_payload::readTag34);
  EXPECT_EQ(normalised.polylines[0].points[0].x, 16384);
  EXPECT_EQ(normalised.polylines[0].points[0].y, 16384);
  EXPECT_EQ(normalised.polylines[0].points[1].x, 0);
  EXPECT_EQ(normalised.polylines[0].points[2].x, 0x8000);
  EXPECT_EQ(normalised.polylines[0].points[2].y, 0x8000);
  // In quarter pixels the image is 704 x 576, so 352 and 288 are the middle, 16384, and 176 and
  // 144 are a quarter, 8192. The 4000 lies past the image and stops at 0x8000, and the 1 gives
  // (32768 + 287) div 576 = 57. The 32-bit direction and the single bytes stay as they were.
  EXPECT_EQ(tags[5].payload, Blob()
                                 .u8(5)
                                 .u8(2)
                                 .u8(1).u16(16384).u16(16384).u16(0x8000).u16(0x8000).u32(0x01020304)
                                 .u8(4).u16(0).u16(0x8000).u16(8192).u16(8192).u16(0x8000).u16(57)
                                 .u8(6)
                                 .vec());
  const auto region = readPayload<VCATag77>(tags[6].payload, tag_payload::readTag77);
  EXPECT_TRUE(region.region.hasPair);
  // The pair comes from tag 26's own two values here, not from the image size as it does for tag
  // 8.
  EXPECT_EQ(region.region.pair1, 11);
  EXPECT_EQ(region.region.pair2, 22);
  EXPECT_EQ(region.region.mask.rows, 3);
  EXPECT_EQ(tags[7].payload, Bytes{4});
  // The tag number is logged in hexadecimal, so 13 appears as 0d. Comparing the whole log also
  // shows that no other tag was reported.
  EXPECT_EQ(logText(), "Not converted tag 0d \n");
  // Without tag 8, part 2 stays as it was.
  EXPECT_EQ(Bytes(c.split.part2().data(), c.split.part2().data() + part2.size()), part2);
}

TEST(MotionScript, OptionFlagsWithoutCalibration) {
  struct Row {
    uint8_t flags;
    bool extra;
    uint8_t extra1;
    Bytes tag69Flags;
    uint8_t tag70;
    uint8_t tag71;
  };
  // Without a tag 32, tag 70 depends on bit 1 of the flags and the top bit of the optional byte.
  // The first row has both and gives 1, while the second has neither and gives 0. Tag 71 follows
  // bit 0 of the flags.
  const Row rows[] = {
      {0x06, true, 0x80, {0x00}, 1, 0x00},  // bit 1 but no tag 32: the optional byte's top bit
      {0x41, true, 0x7F, {0xE0}, 0, 0x80},
      {0x00, false, 0, {0x00}, 0, 0x00},
  };
  for (const Row& r : rows) {
    VCATag9 options;
    options.flags = r.flags;
    options.hasExtra = r.extra;
    options.extra1 = r.extra1;
    Config c(testblob::stream(kSource, typedTag(options, &C_VCAConfigEncoder::writeTag9)));
    ASSERT_TRUE(writeMotionScript(&c.split, kTarget, 176, 144));
    const std::vector<Tag> tags = tagsOf(c.split.part1());
    ASSERT_EQ(idsOf(tags), (std::vector<uint16_t>{69, 70, 71}));
    EXPECT_EQ(tags[0].payload[0], r.tag69Flags[0]) << int(r.flags);
    EXPECT_EQ(tags[1].payload, Bytes{r.tag70}) << int(r.flags);
    EXPECT_EQ(tags[2].payload, Bytes{r.tag71}) << int(r.flags);
  }
}

TEST(MotionScript, MotionConfigurationAndCameraTags) {
  VCATag18 motion;
  motion.nameLength = 2;
  motion.name[0] = 'm';
  motion.name[1] = '1';
  motion.valueA = 1;
  motion.valueB = 0x0203;
  motion.valueC = 4;
  motion.grid = grid(20, 16, 8);
  VCACameraParameters camera;
  camera.value1 = 30;
  camera.value2 = 40;
  camera.value3 = 253;
  camera.value4 = 506;
  camera.flags = kCameraMaskFlag;
  camera.mask = grid(3, 2, 8);
  camera.calibration[0] = 1;
  camera.calibration[1] = 2;
  camera.calibration[2] = 3;
  camera.scaleX = 4;
  camera.scaleY = 5;
  camera.extendedFlags = kCameraExtendedFlag;
  camera.second[0] = 6;
  camera.second[1] = 7;
  camera.third[0] = 8;
  camera.third[1] = -9;
  // The same camera without the mask flag. Its mask data is still filled in, so the test shows
  // that the flag decides and not the contents.
  VCACameraParameters plain = camera;
  plain.flags = 0;
  Config c(testblob::stream(kSource, Blob()
                                         .append(typedTag(motion, &C_VCAConfigEncoder::writeTag18))
                                         .append(typedTag(camera, &C_VCAConfigEncoder::writeTag36))
                                         .append(typedTag(plain, &C_VCAConfigEncoder::writeTag36))
                                         .tag(32, {0, 0, 0})));
  ASSERT_TRUE(writeMotionScript(&c.split, kTarget, 176, 144));
  const std::vector<Tag> tags = tagsOf(c.split.part1());
  // Tag 18 becomes 78, and each tag 36 becomes the three tags 77, 65 and 64. The tag 32 comes
  // last, yet it already counts for both cameras before it.
  ASSERT_EQ(idsOf(tags), (std::vector<uint16_t>{78, 77, 65, 64, 77, 65, 64, 32}));

  const auto region = readPayload<VCATag78>(tags[0].payload, tag_payload::readTag78);
  EXPECT_EQ(region.header.nameLength, 2);
  EXPECT_EQ(region.header.name[1], '1');
  EXPECT_EQ(region.header.valueB, 0x0203);
  EXPECT_EQ(region.header.valueC, 4);
  EXPECT_TRUE(region.region.hasPair);
  // Tag 18 carries no image size, so the pair is the width and height given to the call.
  EXPECT_EQ(region.region.pair1, 176);
  EXPECT_EQ(region.region.pair2, 144);
  EXPECT_EQ(region.region.mask.columns, 20);
  EXPECT_TRUE(region.region.mask.cell(19, 15));

  const auto sensitivity = readPayload<VCATag77>(tags[1].payload, tag_payload::readTag77);
  // The camera's first two values become the pair of its region, while its third and fourth values
  // are areas and go to tag 64.
  EXPECT_EQ(sensitivity.region.pair1, 30);
  EXPECT_EQ(sensitivity.region.pair2, 40);
  EXPECT_EQ(sensitivity.region.mask.columns, 3);
  const auto groups = readPayload<VCATag65>(tags[2].payload, tag_payload::readTag65);
  EXPECT_EQ(std::vector<bool>(groups.flags, groups.flags + 7),
            (std::vector<bool>{true, true, true, true, true, false, false}));  // f1: part 1 has a tag 32
  EXPECT_EQ(groups.mode, 0);
  EXPECT_EQ(groups.group2[2], 3u);
  EXPECT_EQ(groups.group3[0], 4u);
  EXPECT_EQ(groups.group3[1], 5u);
  // Group 4 starts with the second entry of `second`, 7, and not with the 6 before it.
  EXPECT_EQ(groups.group4[0], 7);
  EXPECT_EQ(groups.group4[1], 0);
  EXPECT_EQ(groups.group5[0], 8);
  EXPECT_EQ(groups.group5[1], -9);
  const auto sizes = readPayload<VCATag64>(tags[3].payload, tag_payload::readTag64);
  EXPECT_EQ(sizes.value1, 253);
  EXPECT_EQ(sizes.value2, 506);
  EXPECT_TRUE(sizes.hasSecond);
  // The pixel areas are kept, and their shares of the image stand next to them: 253 is one per
  // cent of 176 x 144 and gives 328, and 506 is two per cent, 655.36, which gives 655.
  EXPECT_EQ(sizes.value3, 328);
  EXPECT_EQ(sizes.value4, 655);

  // Without the sensitivity mask: an empty region list and no pair.
  EXPECT_EQ(tags[4].payload, (Bytes{0x80, 0}));
}

// ------------------------------------------------------------ failures

TEST_F(MotionLog, EveryFailureLeavesThePartsAsTheyWere) {
  const Bytes part2 = testblob::stream(0x08000110, plainScriptTag("//@Task T:1\n"));
  const Bytes part3 = part3With(25);
  // A part 1 that fills 2028 bytes: tag 18 grows by 5 bytes as tag 78.
  VCATag18 motion;
  motion.grid = grid(20, 16, 8);
  const Blob motionTag = typedTag(motion, &C_VCAConfigEncoder::writeTag18);
  // Version, tag 18, the header of tag 14, this filler and the end add up to exactly the part
  // size, so any growth of tag 18 has no room.
  const size_t filler = kVCAPartSize - 4 - motionTag.size() - 4 - 4;  // version, tag 18, tag 14, end
  struct Case {
    const char* name;
    Blob tags;
  };
  // The first case puts a good tag 8 in front of the cut one, so the failure comes after a tag has
  // been converted. Work done up to that point must not show in the parts.
  const Case cases[] = {
      {"tag 8 cut short", motionGrid(176, 144, 4, 3, grid(20, 16, 8)).append(Blob().tag(8, {0, 1, 2}))},
      {"tag 8 with a grid of no area", motionGrid(0, 144, 4, 3, grid(20, 16, 8))},
      {"tag 9 cut short", Blob().tag(9, {0x80, 0})},
      {"tag 18 cut short", Blob().tag(18, {5, 'a'})},
      {"tag 26 cut short", Blob().tag(26, {0, 1, 0, 2})},
      {"tag 34 with four polylines", Blob().tag(34, {4})},
      {"tag 36 cut short", Blob().tag(36, {0, 1, 0, 2, 0, 3})},
      {"tag 78 over the part", Blob().append(motionTag).tag(14, Bytes(filler, 1))},
  };
  for (const Case& c : cases) {
    Config config(testblob::stream(kSource, c.tags), part2, part3);
    ASSERT_EQ(config.split.part1().data()[kVCAPartSize - 1], 0) << c.name;
    const Bytes before = config.bytes();
    // Both entry points run on the same configuration one after the other, which works only
    // because the first failure leaves it untouched.
    EXPECT_FALSE(writeMotionScript(&config.split, kTarget, 176, 144)) << c.name;
    EXPECT_EQ(config.bytes(), before) << c.name;
    EXPECT_FALSE(convertToResolutionIndependent(&config.split, kTarget, 176, 144)) << c.name;
    EXPECT_EQ(config.bytes(), before) << c.name;
  }
  Config config(testblob::stream(kSource, motionGrid(176, 144, 4, 3, grid(20, 16, 8))), part2, part3);
  const Bytes before = config.bytes();
  // A width or height of 0 has no scale to normalise with, so it is refused even though the
  // configuration itself converts.
  EXPECT_FALSE(writeMotionScript(&config.split, kTarget, 0, 144));
  EXPECT_FALSE(convertToResolutionIndependent(&config.split, kTarget, 176, 0));
  EXPECT_FALSE(writeMotionScript(nullptr, kTarget, 176, 144));
  EXPECT_EQ(config.bytes(), before);
}

TEST_F(MotionLog, CalibrationPointsStayInsideTheirPayload) {
  struct Case {
    const char* name;
    Bytes payload;
    Bytes expected;
    std::string log;
  };
  // Damaged calibration data does not fail the conversion. The walk stops where it can no longer
  // follow the elements, and the rest is copied: after kind 7 the kind 1 element keeps its 704 and
  // 576. A cut element is left whole, without normalising the points it does have. With a count of
  // 200 and one element present, that element is converted and the walk ends with the payload.
  const Case cases[] = {
      {"unknown kind stops the walk", Blob().u8(0).u8(2).u8(7).u16(704).u16(576).u8(1).u16(704).u16(576).u16(0).u16(0),
       Blob().u8(0).u8(2).u8(7).u16(704).u16(576).u8(1).u16(704).u16(576).u16(0).u16(0), "Unknown calibration element 7\n"},
      {"kind 0", Blob().u8(0).u8(1).u8(0), Blob().u8(0).u8(1).u8(0), "Unknown calibration element 0\n"},
      {"element cut short", Blob().u8(0).u8(1).u8(4).u16(704).u16(576).u16(704), Blob().u8(0).u8(1).u8(4).u16(704).u16(576).u16(704), ""},
      {"count past the payload", Blob().u8(0).u8(200).u8(5).u16(704).u16(576).u16(0).u16(0).u16(352).u16(288),
       Blob().u8(0).u8(200).u8(5).u16(0x8000).u16(0x8000).u16(0).u16(0).u16(16384).u16(16384), ""},
      {"one byte", Blob().u8(0), Blob().u8(0), ""},
  };
  for (const Case& c : cases) {
    // Each case is compared with the whole log, so messages of the case before must be gone.
    restartLog();
    Config config(testblob::stream(kSource, Blob().tag(32, c.payload)));
    ASSERT_TRUE(writeMotionScript(&config.split, kTarget, 176, 144)) << c.name;
    const std::vector<Tag> tags = tagsOf(config.split.part1());
    ASSERT_EQ(tags.size(), 1u) << c.name;
    EXPECT_EQ(tags[0].payload, c.expected) << c.name;
    EXPECT_EQ(logText(), c.log) << c.name;
  }
}

// ------------------------------------------------------------ resolution line

TEST_F(MotionLog, ResolutionLineInFrontOfPlainAndGzipScripts) {
  const std::string old = "//@Task T:1 V:0 I:1 \"x\" {\n//@}\n";
  VCAScript gzip;
  // The size passed in includes the terminating zero, as it does for plain scripts.
  ASSERT_TRUE(script_tag::makeGzip(&gzip, 1, 5, old.c_str(), static_cast<uint32_t>(old.size() + 1)));
  const Blob gzipTag = typedTag(gzip, &C_VCAConfigEncoder::writeTag17);
  for (const Blob& scriptTag : {plainScriptTag(old, 5), gzipTag}) {
    // Tags 23 and 24 stand around the script to show that it is replaced in its place and its
    // neighbours keep their order.
    Config c({}, testblob::stream(0x08000110, Blob().tag(23, {2, 7}).append(scriptTag).tag(24, {1, 2})));
    ASSERT_TRUE(writeResolutionLine(&c.split, 176, 144));
    uint32_t version = 0;
    EXPECT_EQ(idsOf(tagsOf(c.split.part2(), &version)), (std::vector<uint16_t>{23, 17, 24}));
    EXPECT_EQ(version, 0x08000110u);
    VCAScript header;
    EXPECT_EQ(scriptOf(c.split.part2(), &header), "Resolution := {Min(0,0) Max(176,144)};\n" + old);
    EXPECT_EQ(header.kind, 1);
    EXPECT_EQ(header.value, 5);
    // A plain script comes back as gzip too: both inputs end with encoding 1, and kind and value
    // are carried over.
    EXPECT_EQ(header.encoding, 1);
    // The resolution line has 39 characters and the old script 31, so with the zero n is 71. The
    // unpacked size stands in the first two bytes, high byte first, in front of the gzip data.
    const size_t n = 39 + old.size() + 1;
    EXPECT_EQ(header.bytes[0], n >> 8);
    EXPECT_EQ(header.bytes[1], n & 0xFF);
  }
  EXPECT_EQ(logText(), "");
}

// The line counts as present even when it is not the first line and names another size. Part 2
// then stays byte for byte as it was, and the call still succeeds.
TEST_F(MotionLog, AScriptWithItsResolutionLineIsKept) {
  const Bytes part2 =
      testblob::stream(0x08000110, plainScriptTag("//x\nResolution := {Min(0,0) Max(320,240)};\n").tag(13, {1}));
  Config c({}, part2);
  ASSERT_TRUE(writeResolutionLine(&c.split, 176, 144));
  EXPECT_EQ(Bytes(c.split.part2().data(), c.split.part2().data() + part2.size()), part2);
}

TEST_F(MotionLog, ResolutionLineFailuresLeavePartTwoUnchanged) {
  const std::string longest(2000 - 39 - 1, 'x');  // with the line: 2000 bytes and no room for the zero
  struct Case {
    const char* name;
    Blob tag;
    std::string log;
  };
  // The fourth payload byte is the encoding. A gzip body starts with a two-byte size, so bodies of
  // no byte or one byte are too short even for that, and the bad one has a size but no valid
  // stream after it.
  const Case cases[] = {
      {"unknown encoding", Blob().tag(17, {1, 0, 0, 2, 'a', 0}), "Unknown encoding\n"},
      {"gzip of one byte", Blob().tag(17, {1, 0, 0, 1, 0x1F}), ""},
      {"gzip of no data", Blob().tag(17, {1, 0, 0, 1}), ""},
      {"bad gzip", Blob().tag(17, {1, 0, 0, 1, 0, 5, 0x1F, 0x8B, 9, 9}), ""},
      {"header cut short", Blob().tag(17, {1, 0}), ""},
      {"script too long for the line", plainScriptTag(std::string(longest.size() + 1, 'x')), ""},
  };
  for (const Case& c : cases) {
    restartLog();
    Config config(testblob::stream(kSource, Blob().tag(14, {1})), testblob::stream(0x08000110, c.tag));
    const Bytes before = config.bytes();
    EXPECT_FALSE(writeResolutionLine(&config.split, 176, 144)) << c.name;
    EXPECT_EQ(config.bytes(), before) << c.name;
    // Without a tag 8 to replace it, the script cannot stay in pixels.
    EXPECT_FALSE(convertToResolutionIndependent(&config.split, kTarget, 176, 144)) << c.name;
    EXPECT_EQ(config.bytes(), before) << c.name;
    // The log is searched and not compared whole, since two calls have run against it by now.
    if (!c.log.empty()) {
      EXPECT_NE(logText().find(c.log), std::string::npos) << c.name;
    }
  }
  // One byte less fits.
  Config fits({}, testblob::stream(0x08000110, plainScriptTag(longest)));
  // 39 + 1960 = 1999 characters and the zero fill the 2000 bytes exactly. The last case above has
  // one character more and no room left for the zero.
  ASSERT_TRUE(writeResolutionLine(&fits.split, 176, 144));
  EXPECT_EQ(scriptOf(fits.split.part2()).size(), 1999u);
}

// ------------------------------------------------------------ the whole step

TEST(MotionScript, ConvertToResolutionIndependent) {
  const Bytes part2 = testblob::stream(0x08000110, plainScriptTag("//@Task T:1\n"));
  // Part 1 without tag 8: part 2 keeps its script, with the resolution line.
  {
    Config c(testblob::stream(kSource, Blob().tag(14, {1})), part2);
    ASSERT_TRUE(convertToResolutionIndependent(&c.split, kTarget, 176, 144));
    EXPECT_EQ(scriptOf(c.split.part2()), "Resolution := {Min(0,0) Max(176,144)};\n//@Task T:1\n");
    uint32_t version = 0;
    EXPECT_EQ(idsOf(tagsOf(c.split.part1(), &version)), std::vector<uint16_t>{14});
    EXPECT_EQ(version, kTarget);
  }
  // With tag 8 the motion script replaces it, even when its script could not
  // take the line.
  for (const Bytes& p2 : {part2, testblob::stream(0x08000110, Blob().tag(17, {1, 0, 0, 9})).vec()}) {
    // The second part 2 has a script in the unknown encoding 9, which fails when the line has to
    // be added. With a tag 8 in part 1 the script is replaced and does not have to be read.
    Config c(testblob::stream(kSource, motionGrid(176, 144, 54, 3, grid(20, 16, 8))), p2, part3With(25));
    ASSERT_TRUE(convertToResolutionIndependent(&c.split, kTarget, 176, 144));
    EXPECT_EQ(scriptOf(c.split.part2()).rfind("Resolution := {Min(0,0) Max(176,144)};\nField #1 := ", 0), 0u);
  }
  // Nothing to convert anywhere.
  Config empty({});
  // A configuration of zeros is no failure: there are no tags to write, but part 1 still gets the
  // target version.
  EXPECT_TRUE(convertToResolutionIndependent(&empty.split, kTarget, 176, 144));
  uint32_t version = 0;
  EXPECT_TRUE(tagsOf(empty.split.part1(), &version).empty());
  EXPECT_EQ(version, kTarget);
  EXPECT_FALSE(convertToResolutionIndependent(nullptr, kTarget, 176, 144));
}

// ------------------------------------------------------------ region layouts

VCARegion region(uint16_t x) {
  VCARegion r;
  r.flag1 = true;
  // A region with a pointCount of 0 still has three points. The hand-written tag 68 further down
  // shows the same: flag 0, count 0 and then three 32-bit values.
  r.pointCount = 0;
  r.points[0] = {x, 1};
  r.points[1] = {x, 2};
  r.points[2] = {x, 3};
  return r;
}

TEST(RegionTags, ListsBecomeCompositeRegions) {
  // The count of live blocks is taken before anything is allocated and compared after the inner
  // scope, so a region left over by the conversion or by the test itself is noticed.
  const int64_t before = tracked::liveBlocks();
  {
    VCARegion r1 = region(10);
    VCARegion r2 = region(20);
    VCATag68 list;
    list.regions.count = 2;
    // The lists point at regions on the stack and do not own them, so they must not go through the
    // release functions.
    list.regions.regions[0] = &r1;
    list.regions.regions[1] = &r2;
    VCATag73 named;
    named.header.nameLength = 1;
    named.header.name[0] = 'z';
    named.header.valueB = 9;
    named.regions.count = 1;
    named.regions.regions[0] = &r2;
    const Blob tags = Blob()
                          .append(typedTag(list, &C_VCAConfigEncoder::writeTag68))
                          .tag(14, {5})
                          .append(typedTag(named, &C_VCAConfigEncoder::writeTag73));
    Config c(testblob::stream(0x000A0F03, tags), testblob::stream(0x08000110, tags));
    ASSERT_TRUE(convertRegionTags(&c.split, 0x000A0F08));
    // Part 2's conversion takes no version argument: it puts its own fixed version into the part,
    // which is why the expected versions below differ.
    ASSERT_TRUE(convertRegionTagsPart2(&c.split));
    for (const C_VCAContainer* part : {&c.split.part1(), &c.split.part2()}) {
      uint32_t version = 0;
      const std::vector<Tag> out = tagsOf(*part, &version);
      EXPECT_EQ(version, part == &c.split.part1() ? 0x000A0F08u : 0x08000107u);
      ASSERT_EQ(idsOf(out), (std::vector<uint16_t>{77, 14, 78}));
      // Tag 77: the region-list flag and the list; tag 78 puts the header first.
      EXPECT_EQ(out[0].payload[0], 0x80);
      // The offset of 4 skips the header of the old tag 68. Apart from the new flag byte, the list
      // is carried over byte for byte.
      EXPECT_EQ(Bytes(out[0].payload.begin() + 1, out[0].payload.end()),
                Bytes(tags.vec().begin() + 4, tags.vec().begin() + 4 + static_cast<std::ptrdiff_t>(out[0].payload.size() - 1)));
      VCATag78 named78 = readPayload<VCATag78>(out[2].payload, tag_payload::readTag78);
      EXPECT_EQ(named78.header.name[0], 'z');
      EXPECT_EQ(named78.header.valueB, 9);
      EXPECT_TRUE(named78.region.usesRegionList);
      EXPECT_FALSE(named78.region.hasPair);
      ASSERT_EQ(named78.region.regions.count, 1);
      EXPECT_EQ(named78.region.regions.regions[0]->points[0].x, 20);
      // Reading allocated the regions, and the record owns them until it is released. Without this
      // call the block count at the end would be too high.
      releaseCompositeRegion(&named78.region);
    }
  }
  EXPECT_EQ(tracked::liveBlocks(), before);
}

TEST(RegionTags, AListThatDoesNotReadLeavesThePartAndNoBlocks) {
  const int64_t before = tracked::liveBlocks();
  // Tag 68 with two regions, the second cut short: the first is allocated
  // before the read fails.
  const Blob bad = Blob().tag(68, Blob().u8(2).u8(0).u8(0).u32(1).u32(2).u32(3).u8(0).u8(0).u32(1));
  // The second tag claims a name of three characters but has just one, so it fails before any
  // region is read.
  for (const Blob& tag : {bad, Blob().tag(73, {3, 'a'})}) {
    // The tag 14 in front converts without trouble, so the part must stay unchanged even after a
    // good start.
    Config c(testblob::stream(0x000A0F03, Blob().tag(14, {1}).append(tag)));
    const Bytes part = c.bytes();
    EXPECT_FALSE(convertRegionTags(&c.split, 0x000A0F08));
    EXPECT_EQ(c.bytes(), part);
    EXPECT_EQ(tracked::liveBlocks(), before);
  }
  EXPECT_FALSE(convertRegionTags(nullptr, 0x000A0F08));
  EXPECT_FALSE(convertRegionTagsPart2(nullptr));
}

TEST(RegionTags, CopyAndRelease) {
  const int64_t before = tracked::liveBlocks();
  VCARegion r1 = region(10);
  VCARegionList source;
  source.count = 1;
  source.regions[0] = &r1;
  VCATag68 target;
  ASSERT_TRUE(copyRegionList(&target.regions, source));
  // Copying into a list that already holds copies must release them first. Otherwise two blocks
  // would be live below, not one.
  ASSERT_TRUE(copyRegionList(&target.regions, source));  // the earlier copies are released
  ASSERT_EQ(target.regions.count, 1);
  // The copy has its own region at another address, so it stays valid when the source goes away.
  EXPECT_NE(target.regions.regions[0], &r1);
  EXPECT_EQ(target.regions.regions[0]->points[2].y, 3);
  EXPECT_EQ(tracked::liveBlocks(), before + 1);
  releaseTag68(&target);
  EXPECT_EQ(target.regions.count, 0);
  // The count says two, but only the first pointer is set. The copy is refused, the target stays
  // empty, and the block count shows that no copy of the first region is left behind.
  source.count = 2;  // a missing region
  VCATag73 other;
  EXPECT_FALSE(copyRegionList(&other.regions, source));
  EXPECT_EQ(other.regions.count, 0);
  // Releasing an empty list is allowed and changes nothing in the count.
  releaseTag73(&other);
  EXPECT_EQ(tracked::liveBlocks(), before);
}

}  // namespace
