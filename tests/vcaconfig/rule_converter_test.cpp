// The rule converter: rule tags of part 1 read into the arena, filed into the
// rules by event id and combinators, and written as a rule-engine script in
// part 2's tag 17. Goldens are whole scripts, byte for byte.
#include "vcaconfig/rule_converter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/comma_locale.h"
#include "support/config_blob.h"
#include "vcaconfig/config_decoder.h"
#include "vcaconfig/config_encoder.h"
#include "vcaconfig/configuration.h"
#include "library_log_fixture.h"

namespace {

using testblob::Blob;
using Bytes = std::vector<uint8_t>;
using Points = std::vector<std::pair<int32_t, int32_t>>;

// Version word at the head of each part 1 built here. The part the converter writes carries
// 0x08000001 instead, so a version copied through by mistake would show.
constexpr uint32_t kPart1Version = 0x00020001;
const Points kTriangle = {{0, 0}, {100, 0}, {100, 100}};
// The text kTriangle yields when it is the first field entered and its debounce is 0. It has to
// change together with kTriangle, and a test with another debounce or field order has to spell its
// own line.
constexpr char kTriangleField[] = "Field #1 := { Point(0, 0) Point(100, 0) Point(100, 100) DebounceTime(0.00) };\n";

// Field #1 (the triangle) and the T:1 task of rule 0 over it.
std::string inFieldScript(const std::string& params, const std::string& conditions) {
  // params lands inside the brackets of 2.a and conditions behind the :=, so the two must describe
  // the same filters. Everything else is fixed to rule 0 (I:1), field #1 and field flags 0 (T:1).
  return std::string(kTriangleField) +
         "//@Task T:1 V:0 I:1 \"object in field #1\" {\n"
         "//[1.a=1;1.b=1;2.a=(" +
         params +
         ");]\n"
         "external ObjectState #1 := " +
         conditions +
         ";\n"
         "//@}\n";
}

// ------------------------------------------------------------ rule tags
// Tag 2: u16 id, u16 debounce (1/256 s), byte flags, byte b, byte n, byte 0,
// n x {i32 x, i32 y}.
Blob field(uint16_t id, uint8_t flags, const Points& points = kTriangle, uint16_t debounce = 0) {
  Blob p;
  p.u16(id).u16(debounce).u8(flags).u8(0).u8(static_cast<uint32_t>(points.size())).u8(0);
  // The casts keep the bit pattern of negative coordinates: -5 is stored as 0xFFFFFFFB and has to
  // come back as -5 in the script.
  for (const auto& [x, y] : points) p.u32(static_cast<uint32_t>(x)).u32(static_cast<uint32_t>(y));
  return Blob().tag(2, p);
}
// Tags 3 (size), 4 (aspect ratio), 5 (direction: i16 centre, i16 spread),
// 6 (velocity): u16 id, u16, u16.
Blob range(uint16_t tag, uint16_t id, uint16_t lower, uint16_t upper) {
  return Blob().tag(tag, Blob().u16(id).u16(lower).u16(upper));
}
// Angles are signed 16-bit fractions of a circle, 65536 to the full turn, and the script adds 180
// degrees. Centre 0 with spread 8192 (45 degrees) gives (135,225). Centre 16384 with spread 2048
// gives 270 plus or minus 11.25, printed rounded as (259,281).
Blob direction(uint16_t id, int16_t centre, int16_t spread) {
  return range(5, id, static_cast<uint16_t>(centre), static_cast<uint16_t>(spread));
}
// Tag 10: u16 id, u32 time in 90 kHz ticks, u16 radius.
Blob loitering(uint16_t id, uint32_t ticks, uint16_t radius) {
  return Blob().tag(10, Blob().u16(id).u32(ticks).u16(radius));
}
// Tags 11 (idle), 12 (removed): u16 id.
Blob event(uint16_t tag, uint16_t id) { return Blob().tag(tag, Blob().u16(id)); }
// Tags 0x1000, 0x1001: u16 id, then the u16 ids it pulls in.
Blob combinator(uint16_t id, const std::vector<uint16_t>& ids, uint16_t tag = 0x1000) {
  // No count is stored, so the number of ids follows from the tag's length alone. An empty list is
  // valid and makes a combinator that pulls nothing in.
  Blob p;
  p.u16(id);
  for (uint16_t v : ids) p.u16(v);
  return Blob().tag(tag, p);
}

// Pads the stream with zeros to the full part size, which is the size the tests hand to readRules.
// Tags beyond that size would be cut off by the resize, so test input has to stay below it.
Bytes partOf(const Blob& tags) {
  Bytes part = testblob::stream(kPart1Version, tags);
  part.resize(kVCAPartSize, 0);
  return part;
}

// Everything a test can check after one conversion: the raw result, and what the decoder reads
// back from it.
struct Converted {
  bool ok = false;
  uint32_t size = 0;
  Bytes part2;
  uint32_t version = 0;
  std::vector<uint16_t> tags;
  std::string script;  // tag 17's text; "<none>" without tag 17
  Bytes camera;        // tag 0's payload
};

// Runs read and write once on a fresh converter, then decodes part 2 again. room is the space
// offered to writeScript; the buffer itself keeps the full part size, so bytes touched beyond a
// small room show up too.
Converted convert(const Blob& tags, uint32_t room = kVCAPartSize) {
  auto converter = std::unique_ptr<C_VCAConfigConverter>(C_VCAConfigConverter_tarsel2_to_ruleengine3::create());
  const Bytes part1 = partOf(tags);
  // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that returns
  // a value.
  EXPECT_TRUE(converter->readRules(part1.data(), kVCAPartSize));
  Converted c;
  // The filler is neither zero nor a stream the converter writes, so a test can tell an untouched
  // part from one that was cleared or half written.
  c.part2.assign(kVCAPartSize, 0xA5);
  // In: the room in bytes. Out: the bytes used on success; the failure tests expect it to keep the
  // room.
  c.size = room;
  c.ok = converter->writeScript(c.part2.data(), &c.size);
  c.script = "<none>";
  C_VCAConfigDecoder d;
  if (d.open(C_BitReader(c.part2.data(), kVCAPartSize))) {
    do {
      c.tags.push_back(d.getTagId());
      const C_BitReader p = d.getPayload();
      if (d.getTagId() == 0) c.camera.assign(p.data(), p.data() + d.getFullLength());
      // continue in a do-while jumps to the condition, so nextTag still runs and the loop moves
      // on.
      if (d.getTagId() != 17) continue;
      VCAScript record;
      EXPECT_TRUE(d.readScript(&record));
      EXPECT_EQ(record.kind, 1);
      EXPECT_EQ(record.value, 0);
      EXPECT_EQ(record.encoding, 0);
      // The stored length counts the terminating zero, which is why the text taken below is one
      // byte shorter.
      EXPECT_GT(record.length, 0u);
      EXPECT_EQ(record.bytes[record.length - 1], 0) << "the text's zero is stored";
      c.script.assign(reinterpret_cast<const char*>(record.bytes), record.length - 1);
    } while (d.nextTag());
  }
  // Read outside the block above, since the version is expected even from a stream that has no
  // tags.
  c.version = d.getVersion();
  return c;
}

using RuleConverterLog = LibraryLogTest;

// ---------------------------------------------------------------- goldens

struct Golden {
  const char* name;
  Blob tags;
  std::string script;
  std::string log;
};

// Rules are numbered from event id 0, and the script prints the number plus one: event id 5
// becomes I:6. Records with the ids 16 and up used here make no task themselves and reach a rule
// through a combinator. Field flags 0, 1 and 2 choose T:1, T:10 and T:11, but a loitering, idle or
// removed record in the rule takes precedence and gives T:3, T:9 or T:8.
TEST_F(RuleConverterLog, GoldenScripts) {
  // Scaling behind the expected numbers: size, velocity and radius are hundredths (5000 gives
  // 50.00), aspect ratio and debounce are 1/256 (128 gives 0.50), and loitering time is ticks over
  // 90000 (270000 gives 3.00). A rule has two direction slots, e and f; a third direction is
  // dropped with a log line. Ids are looked up by first match, so naming 17 twice yields the first
  // record 17 twice.
  const Golden goldens[] = {
      {"event 0 with a field and nothing else", field(0, 0),
       "Field #1 := { Point(0, 0) Point(100, 0) Point(100, 100) DebounceTime(0.00) };\n"
       "//@Task T:1 V:0 I:1 \"object in field #1\" {\n"
       "//[1.a=1;1.b=1;2.a=();]\n"
       "external ObjectState #1 := InsideField #1;\n"
       "//@}\n",
       ""},
      {"field flags 2: left field, condition true", field(0, 2),
       std::string(kTriangleField) +
           "//@Task T:11 V:0 I:1 \"object left field #1\" {\n"
           "//[1.a=1;1.b=1;2.a=();]\n"
           "external Event #1 := { LeftField #1 where true };\n"
           "//@}\n",
       ""},
      {"debounce of 2 s, entered field, negative points", field(0, 1, {{-5, 7}, {20, -30}, {0, 40}}, 512),
       "Field #1 := { Point(-5, 7) Point(20, -30) Point(0, 40) DebounceTime(2.00) };\n"
       "//@Task T:10 V:0 I:1 \"object entered field #1\" {\n"
       "//[1.a=1;1.b=1;2.a=();]\n"
       "external Event #1 := { EnteredField #1 where InsideField #1 };\n"
       "//@}\n",
       ""},
      {"direction centre 0, spread 8192", field(16, 0).append(direction(17, 0, 8192)).append(combinator(0, {16, 17})),
       inFieldScript("e1:1,e2:135,e3:225", "InsideField #1 and Direction within (135,225)"),
       ""},
      {"three directions: the first two are kept",
       field(16, 0)
           .append(direction(17, 0, 8192))
           .append(direction(18, 16384, 2048))
           .append(direction(19, -16384, 0))
           .append(combinator(0, {16, 17, 18, 19})),
       inFieldScript("e1:1,e2:135,e3:225,f1:1,f2:259,f3:281",
                     "InsideField #1 and ( Direction within (135,225) or Direction within(259,281) )"),
       "same attribute used twice in rule!\n"},
      {"two direction records of one id fill both slots with the first",
       field(16, 0)
           .append(direction(17, 0, 8192))
           .append(direction(17, 16384, 2048))
           .append(combinator(0, {16, 17, 17})),
       inFieldScript("e1:1,e2:135,e3:225,f1:1,f2:135,f3:225",
                     "InsideField #1 and ( Direction within (135,225) or Direction within(135,225) )"),
       ""},
      {"fields numbered in entry order whatever their ids",
       field(20, 0).append(field(5, 0, {{10, 20}, {30, 40}, {50, 60}})).append(combinator(1, {20})),
       std::string(kTriangleField) +
           "Field #2 := { Point(10, 20) Point(30, 40) Point(50, 60) DebounceTime(0.00) };\n"
           "//@Task T:1 V:0 I:2 \"object in field #2\" {\n"
           "//[1.a=1;1.b=2;2.a=();]\n"
           "external ObjectState #2 := InsideField #1;\n"
           "//@}\n"
           "//@Task T:1 V:0 I:6 \"object in field #6\" {\n"
           "//[1.a=2;1.b=6;2.a=();]\n"
           "external ObjectState #6 := InsideField #2;\n"
           "//@}\n",
       ""},
      {"loitering with a size filter",
       field(16, 1).append(loitering(17, 270000, 250)).append(range(3, 18, 100, 5000)).append(combinator(0, {16, 17, 18})),
       std::string(kTriangleField) +
           "//@Task T:3 V:0 I:1 \"object loitered #1\" {\n"
           "//[1.a=1;1.b=1;2.a=(i:1,r:2.50,s:3.00);3.a=(b1:1,b2:1.00,b3:50.00);]\n"
           "Loitering #1:= { Radius(2.50) Time (3.00) };\n"
           "external ObjectState #1 := InsideField #1 and ObjectSize within (1.00,50.00) and IsLoitering #1;\n"
           "//@}\n",
       ""},
      {"idle with an aspect ratio filter",
       field(16, 2).append(event(11, 17)).append(range(4, 18, 128, 512)).append(combinator(2, {16, 17, 18})),
       std::string(kTriangleField) +
           "//@Task T:9 V:0 I:3 \"object idled #3\" {\n"
           "//[1.a=1;1.b=3;2.a=(c1:1,c2:0.50,c3:2.00);]\n"
           "external Event #3 := { Idled where InsideField #1 and AspectRatio within (0.50,2.00) };\n"
           "//@}\n",
       ""},
      {"removed with a velocity filter",
       field(16, 1).append(event(12, 17)).append(range(6, 18, 50, 1000)).append(combinator(0, {16, 17, 18})),
       std::string(kTriangleField) +
           "//@Task T:8 V:0 I:1 \"object removed #1\" {\n"
           "//[1.a=1;1.b=1;2.a=(d1:1,d2:0.50,d3:10.00);]\n"
           "external Event #1 := { Removed where InsideField #1 and Velocity within (0.50,10.00) };\n"
           "//@}\n",
       ""},
      {"entered field with every filter, through tag 0x1001",
       field(16, 1)
           .append(range(3, 17, 150, 300))
           .append(range(4, 18, 64, 256))
           .append(direction(19, 0, 8192))
           .append(range(6, 20, 0, 250))
           .append(combinator(4, {16, 17, 18, 19, 20}, 0x1001)),
       std::string(kTriangleField) +
           "//@Task T:10 V:0 I:5 \"object entered field #5\" {\n"
           "//[1.a=1;1.b=5;2.a=(b1:1,b2:1.50,b3:3.00,c1:1,c2:0.25,c3:1.00,e1:1,e2:135,e3:225,d1:1,d2:0.00,d3:2.50);]\n"
           "external Event #5 := { EnteredField #1 where InsideField #1 and ObjectSize within (1.50,3.00) and "
           "AspectRatio within (0.25,1.00) and Direction within (135,225) and Velocity within (0.00,2.50) };\n"
           "//@}\n",
       ""},
      {"a rule without field and an id without record",
       range(3, 3, 1, 2).append(field(16, 0)).append(combinator(0, {16, 99})),
       inFieldScript("", "InsideField #1"),
       "configuration corrupt: event id not found!\nimpossible rule of ORVK2.0!\n"},
      {"combinators that refer to themselves and each other end",
       field(16, 0).append(combinator(0, {0, 17})).append(combinator(17, {0, 17, 16})),
       inFieldScript("", "InsideField #1"),
       ""},
  };
  // The log restarts for each row so that messages from one row can't satisfy or spoil the next. A
  // row may log a complaint and still succeed: a missing id or a rule without a field costs that
  // part, not the script.
  for (const Golden& g : goldens) {
    restartLog();
    const Converted c = convert(g.tags);
    EXPECT_TRUE(c.ok) << g.name;
    EXPECT_EQ(c.version, 0x08000001u) << g.name;
    EXPECT_EQ(c.tags, std::vector<uint16_t>{17}) << g.name;
    EXPECT_EQ(c.script, g.script) << g.name;
    EXPECT_EQ(logText(), g.log) << g.name;
  }
}

TEST(RuleConverter, ScriptNumbersUseThePointInACommaLocale) {
  ZELMOV_REQUIRE_COMMA_LOCALE();
  comma_locale::ThreadLocale host(comma_locale::object());
  // Proves the comma locale is really in force; without this the checks below would pass even if
  // the converter formatted with the thread's locale.
  ASSERT_EQ(comma_locale::half(), "0,5");
  const Converted c = convert(field(16, 0, kTriangle, 512)
                                  .append(loitering(17, 270000, 250))
                                  .append(range(3, 18, 100, 5000))
                                  .append(combinator(0, {16, 17, 18})));
  ASSERT_TRUE(c.ok);
  EXPECT_NE(c.script.find("DebounceTime(2.00)"), std::string::npos) << c.script;
  EXPECT_NE(c.script.find("2.a=(i:1,r:2.50,s:3.00);3.a=(b1:1,b2:1.00,b3:50.00);]"), std::string::npos) << c.script;
  EXPECT_NE(c.script.find("Radius(2.50) Time (3.00)"), std::string::npos) << c.script;
  EXPECT_EQ(comma_locale::half(), "0,5") << "the thread's locale comes back";
}

// ------------------------------------------------------- the stored part

TEST(RuleConverter, CameraTagGoesFirstAndAnEmptyScriptWritesNoTag17) {
  // The values are arbitrary but mostly distinct, and the tag is compared as bytes, so any field
  // altered on the way to part 2 shows.
  VCACameraParameters camera;
  camera.value1 = 176;
  camera.value2 = 144;
  camera.value3 = 3;
  camera.value4 = 4;
  camera.scaleX = 1u << 24;
  camera.scaleY = 1u << 24;
  camera.calibration[0] = 7;
  camera.mask.columns = 2;
  camera.mask.rows = 1;
  unsigned char tag0[1024] = {};
  C_VCAConfigEncoder encoder(C_BitWriter(tag0, sizeof tag0));
  ASSERT_TRUE(encoder.writeTag0(&camera));
  const Bytes tag0Bytes(tag0, tag0 + encoder.getWriter().bytesUsed());
  // The first four bytes are the tag's header, which the decoder's payload does not include.
  const Bytes tag0Payload(tag0Bytes.begin() + 4, tag0Bytes.end());

  Converted c = convert(Blob().bytes(tag0Bytes).append(field(0, 0)));
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.tags, (std::vector<uint16_t>{0, 17}));
  EXPECT_EQ(c.camera, tag0Payload);
  // The stream's length, and zeros behind the end tag to the end of the part.
  C_VCAConfigDecoder d;
  ASSERT_TRUE(d.open(C_BitReader(c.part2.data(), kVCAPartSize)));
  // Walks to the end of the list; the cursor then stands behind the end tag, and its position is
  // the stream's length.
  while (d.nextTag()) {
  }
  EXPECT_EQ(c.size, d.listCursor().bytePosition());
  EXPECT_EQ(Bytes(c.part2.begin() + c.size, c.part2.end()), Bytes(kVCAPartSize - c.size, 0));

  // An idle record with id 40 belongs to no rule and there is no field line to print, so the
  // script is empty. The camera tag must still be carried over.
  c = convert(Blob().bytes(tag0Bytes).append(event(11, 40)));
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.tags, std::vector<uint16_t>{0});
  EXPECT_EQ(c.script, "<none>");

  c = convert(Blob());
  ASSERT_TRUE(c.ok);
  EXPECT_TRUE(c.tags.empty());
  EXPECT_EQ(c.version, 0x08000001u);
  // Four bytes of version and four of end tag make up the smallest stream.
  EXPECT_EQ(c.size, 8u);
}

TEST_F(RuleConverterLog, AScriptThatCannotBeStoredFailsWithThePartUnchanged) {
  // Seven fields of 16 points: about 2300 bytes of field lines.
  Points big;
  for (int i = 0; i < 16; ++i) big.emplace_back(1000 + i, 1000);
  Blob tags;
  // Ids 16 to 22 make no rules, so the text is field lines alone: 16 points of 18 characters plus
  // 36 around them give 324 per field, 2268 for seven. That fits the text area but not the part.
  for (uint16_t id = 16; id < 23; ++id) tags.append(field(id, 0, big));
  const Converted c = convert(tags);
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.size, kVCAPartSize);
  EXPECT_EQ(c.part2, Bytes(kVCAPartSize, 0xA5));
  const std::string log = logText();
  // rfind with position 0 tests for a prefix. The log holds the message and then the whole
  // rejected script.
  EXPECT_EQ(log.rfind("script did not fit into configuration!\nField #1 := { Point(1000, 1000) ", 0), 0u) << log;
  // One newline ends the last field line and the log adds the second, which shows the script was
  // logged to its end.
  EXPECT_EQ(log.substr(log.size() - 5), " };\n\n");
}

TEST_F(RuleConverterLog, AScriptThatDoesNotFitThePartFails) {
  // A short script, but a room of 12 bytes: version, end tag and no more.
  const Converted c = convert(field(0, 0), 12);
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.size, 12u);
  EXPECT_EQ(c.part2, Bytes(kVCAPartSize, 0xA5));
  EXPECT_EQ(logText().rfind("script did not fit into configuration!\n", 0), 0u);
}

TEST_F(RuleConverterLog, ABlockThatDoesNotFitTheTextAreaFailsTheScript) {
  // Thirteen fields of 16 long points fill most of the 8096-byte text area;
  // their thirteen tasks do not all fit behind them.
  Points wide;
  // The smallest int32 is written as a difference because 2147483648 does not fit an int. It
  // prints as 11 characters, so a point takes 32 and a field about 548; thirteen fields take
  // roughly 7130 bytes. Under 1000 remain, while thirteen tasks of about 115 bytes need some 1500.
  for (int i = 0; i < 16; ++i) wide.emplace_back(-2147483647 - 1, -2147483647 - 1);
  Blob tags;
  // Ids 0 to 12 make each field a rule of its own as well, which is where the thirteen tasks come
  // from.
  for (uint16_t id = 0; id < 13; ++id) tags.append(field(id, 0, wide));
  const Converted c = convert(tags);
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.part2, Bytes(kVCAPartSize, 0xA5));
  const std::string log = logText();
  EXPECT_NE(log.find("no more space for ORVK2.0 rule 13\n"), std::string::npos) << log.substr(0, 200);
  EXPECT_NE(log.find("script did not fit into configuration!\n"), std::string::npos);
}

// ------------------------------------------------------------- reading

TEST_F(RuleConverterLog, The257thEntryIsRefused) {
  Blob tags;
  // Ids run from 100 to 356. Entry 255 holding id 355 shows that the last record is refused and no
  // earlier one is overwritten. Reading still reports success.
  for (uint32_t i = 0; i < 257; ++i) tags.append(event(11, static_cast<uint16_t>(100 + i)));
  auto converter = std::make_unique<C_VCAConfigConverter_tarsel2_to_ruleengine3>();
  const Bytes part = partOf(tags);
  ASSERT_TRUE(converter->readRules(part.data(), kVCAPartSize));
  EXPECT_EQ(converter->entryCount(), 256u);
  EXPECT_EQ(converter->arenaUnits(), 256u);
  EXPECT_EQ(converter->entry(255).record->eventId, 355);
  EXPECT_EQ(logText(), "buffer overflow in VCAConfigConverter!\n");
}

TEST_F(RuleConverterLog, TheArenaCountsTheUnitTable) {
  // A field takes 51 units of the 1012: the 20th finds 344 bytes, not 404.
  Blob tags;
  // A unit is 8 bytes, and a field record takes 404 bytes even without points, rounded up to 51
  // units. Nineteen fields use 969 of 1012 units, leaving 43, or 344 bytes.
  for (uint16_t id = 0; id < 20; ++id) tags.append(field(static_cast<uint16_t>(100 + id), 0, {}));
  tags.append(range(3, 200, 1, 2));  // one unit still fits
  auto converter = std::make_unique<C_VCAConfigConverter_tarsel2_to_ruleengine3>();
  const Bytes part = partOf(tags);
  ASSERT_TRUE(converter->readRules(part.data(), kVCAPartSize));
  // Nineteen fields and the size filter: a record that does not fit is skipped, and reading goes
  // on with the next tag.
  EXPECT_EQ(converter->entryCount(), 20u);
  EXPECT_EQ(converter->arenaUnits(), 19u * 51u + 1u);
  EXPECT_EQ(logText(), "buffer overflow in VCAConfigConverter!\n");
}

TEST_F(RuleConverterLog, RulesReadAgainStartFromAnEmptyArena) {
  auto converter = std::make_unique<C_VCAConfigConverter_tarsel2_to_ruleengine3>();
  // The last tag 3 holds an id but no bounds, so it must add neither an entry nor units.
  const Bytes part = partOf(field(0, 0).append(range(3, 1, 1, 2)).append(Blob().tag(3, {0, 1})));
  ASSERT_TRUE(converter->readRules(part.data(), kVCAPartSize));
  // The second read must replace the first. Were the state kept, there would be 4 entries and 104
  // units instead of 2 and 52.
  ASSERT_TRUE(converter->readRules(part.data(), kVCAPartSize));
  EXPECT_EQ(converter->entryCount(), 2u);
  EXPECT_EQ(converter->arenaUnits(), 52u);
  EXPECT_EQ(converter->rule(0).present, 1);
  // present is a bit mask: 1 marks the field, 2 the size filter.
  EXPECT_EQ(converter->rule(1).present, 2);
  // Pointer equality: the slot refers to the record in the arena, not to a copy, so it is tied to
  // the latest read.
  EXPECT_EQ(converter->rule(1).slots[rule_script::kSlotSize], converter->entry(1).record);
  // The short tag 3 does not read, each time.
  EXPECT_EQ(logText(), "decoder error in VCAConfigConverter!\ndecoder error in VCAConfigConverter!\n");
  // Empty input counts as a successful read of nothing and still clears the earlier entries.
  EXPECT_TRUE(converter->readRules(nullptr, 0));
  EXPECT_EQ(converter->entryCount(), 0u);
}

TEST_F(RuleConverterLog, ACombinatorHoldsSixteenIds) {
  // The 17th id would pull the size filter in.
  std::vector<uint16_t> ids = {16};
  // Id 21 is an empty combinator that exists, so these entries use up places without adding a
  // filter or logging a missing id. With 16 in front they fill all sixteen places, and 18 comes
  // seventeenth.
  for (int i = 0; i < 15; ++i) ids.push_back(21);
  ids.push_back(18);
  const Converted c =
      convert(field(16, 0).append(range(3, 18, 100, 200)).append(combinator(21, {})).append(combinator(0, ids)));
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.script.find("ObjectSize"), std::string::npos) << c.script;
  // The surplus id is dropped silently.
  EXPECT_EQ(logText(), "");
}

TEST(RuleConverter, InterfaceAnswersFalse) {
  // Overrides nothing, so the calls below reach the interface's own default answers.
  struct Bare : C_VCAConfigConverter {};
  Bare bare;
  C_VCAConfigConverter& base = bare;
  uint8_t part[8] = {};
  uint32_t size = sizeof part;
  EXPECT_FALSE(base.readRules(part, size));
  EXPECT_FALSE(base.writeScript(part, &size));
  const std::unique_ptr<C_VCAConfigConverter_tarsel2_to_ruleengine3> converter(
      C_VCAConfigConverter_tarsel2_to_ruleengine3::create());
  // A null second argument is refused with false, even with a valid converter.
  EXPECT_FALSE(writeCameraTag(converter.get(), nullptr));
}

}  // namespace
