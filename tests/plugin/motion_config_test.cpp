// Motion configuration codec: refusals, record order by version, the combined
// rule ids, list capacities, grids over the mask size, truncation, round
// trips and the copies to and from the block configuration.
#include "plugin/motion_config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "foundation/byte_order.h"
#include "support/config_blob.h"

using testblob::Blob;

namespace {

// The payload is a copy, so a record stays usable after the buffer it came from has been encoded
// into again.
struct Record {
  uint16_t tag;
  std::vector<uint8_t> payload;
};

// The records of an encoding behind its version word, up to the end mark.
std::vector<Record> records(const uint8_t* data, uint32_t length) {
  std::vector<Record> out;
  uint32_t pos = 4;
  // The subtraction is unsigned, so length has to be at least 4 on entry. After that pos cannot
  // pass length, because a payload longer than the bytes left ends the walk first.
  while (length - pos >= 4) {
    const uint16_t tag = byte_order::loadBE16(data + pos);
    const uint16_t n = byte_order::loadBE16(data + pos + 2);
    // Tag 0 is also a real record in the old layouts, so the end mark is recognised by tag and
    // length both being 0.
    if (tag == 0 && n == 0) break;
    if (n > length - pos - 4) break;
    out.push_back({tag, std::vector<uint8_t>(data + pos + 4, data + pos + 4 + n)});
    pos += 4 + n;
  }
  return out;
}

// Order and repeats are kept, since the tests compare the exact sequence of records and a list
// gives one record per entry.
std::vector<uint16_t> tagsOf(const std::vector<Record>& list) {
  std::vector<uint16_t> tags;
  for (const Record& r : list) tags.push_back(r.tag);
  return tags;
}

// Zeroing makes every count 0, so the lists start out empty and an encoding holds no list records
// unless a test adds entries.
std::unique_ptr<MotionItems> freshItems() {
  auto items = std::make_unique<MotionItems>();
  std::memset(items.get(), 0, sizeof(MotionItems));
  return items;
}

// Length is both input and output of the decoder. The wrapper keeps it in a local and drops the
// consumed count; tests that need it call decodeMotionConfig themselves. The version pointer
// passed on is never null, because a null one means that the bytes hold no version word.
int decode(const Blob& blob, MotionItems* items, uint32_t* version = nullptr) {
  uint32_t length = static_cast<uint32_t>(blob.size());
  uint32_t ignored = 0;
  return decodeMotionConfig(blob.data(), &length, version != nullptr ? version : &ignored, items);
}

// A new-layout configuration as the plug-in holds it after its defaults.
std::unique_ptr<MotionConfig> defaultMotion(uint32_t version) {
  auto config = std::make_unique<MotionConfig>();
  std::memset(config.get(), 0, sizeof(MotionConfig));
  // The type has to be set before fromBlockConfig, which uses it to choose the mask to fill and to
  // decide whether the option byte, cell geometry and image size are copied.
  config->type = 1;
  config->versionWord = version;
  BlockConfig block{};
  // The block defaults come from the same version word whatever version was asked for, so the
  // tests that compare versions differ in the encoding and not in the contents.
  defaultBlockConfig(&block, 0x7A510008);
  config->fromBlockConfig(block);
  config->items.g1 = 1.0f;
  config->items.pairWord = 0x0102;
  config->items.pairByte = 3;
  return config;
}

}  // namespace

// The high half of the version word names the family. 0 and 3 are refused although a well-formed
// record follows, while 0x7A51 and 2 are accepted.
TEST(MotionConfigDecode, RefusesZerosAndForeignFamilies) {
  auto items = freshItems();
  EXPECT_EQ(decode(Blob().fill(8, 0).record(15, Blob().fill(5, 1)), items.get()), -1);
  EXPECT_EQ(decode(Blob().u32(0x00030001).record(15, Blob().fill(5, 1)).u32(0), items.get()), -1);
  uint32_t version = 0;
  EXPECT_EQ(decode(Blob().u32(0x7A510008).record(15, Blob().fill(5, 1)).u32(0), items.get(), &version), 0);
  EXPECT_EQ(version, 0x7A510008u);
  EXPECT_EQ(decode(Blob().u32(0x00020003).record(15, Blob().fill(5, 1)).u32(0), items.get()), 0);
  // Length 0, null pointers and a version word cut short.
  uint32_t length = 0;
  // Three bytes cannot hold a version word. Length 0 and length 3 are both refused, and so is a
  // null length or data pointer.
  const Blob three{0x7A, 0x51, 0x00};
  EXPECT_EQ(decodeMotionConfig(three.data(), &length, &version, items.get()), -1);
  length = 3;
  EXPECT_EQ(decodeMotionConfig(three.data(), &length, &version, items.get()), -1);
  EXPECT_EQ(decodeMotionConfig(three.data(), nullptr, &version, items.get()), -1);
  EXPECT_EQ(decodeMotionConfig(nullptr, &length, &version, items.get()), -1);
}

TEST(MotionConfigDecode, WithoutVersionRecordsStartAtByteZero) {
  auto items = freshItems();
  // The reported length of 7 is the 4-byte record header plus 3 payload bytes; the end mark behind
  // them is not counted.
  const Blob blob = Blob().record(13, Blob().u16(0x0A0B).u8(0x0C)).u32(0);
  uint32_t length = static_cast<uint32_t>(blob.size());
  ASSERT_EQ(decodeMotionConfig(blob.data(), &length, nullptr, items.get()), 0);
  EXPECT_EQ(items->pairWord, 0x0A0B);
  EXPECT_EQ(items->pairByte, 0x0C);
  EXPECT_EQ(length, 7u);  // the walk stops at the end record
}

// The lists are empty, so only the fixed records appear. The detector record has tag 1 in the
// early versions of a family and tag 18 later: the 0x7A51 family has changed over by version 5,
// the first family at version 2. The first family has no tag 13, although the defaults set the
// pair values.
TEST(MotionConfigEncode, RecordOrderByVersion) {
  struct Case {
    uint32_t version;
    std::vector<uint16_t> tags;
    uint8_t flagBytes;
  };
  const Case cases[] = {
      {0x7A510008, {8, 18, 15, 13}, 2},
      {0x7A510009, {8, 18, 15, 13}, 2},
      {0x7A510005, {8, 18, 15, 13}, 1},
      {0x7A510004, {8, 1, 15, 13}, 1},
      {0x00010001, {0, 14, 1, 15}, 1},
      {0x00010002, {0, 14, 18, 15}, 1},
      {0x00020001, {0, 9, 14, 1, 15, 13}, 1},
  };
  for (const Case& c : cases) {
    auto config = defaultMotion(c.version);
    std::vector<uint8_t> buffer(2028, 0xEE);
    uint32_t length = 0;
    ASSERT_EQ(encodeMotionConfig(c.version, config->items, buffer.data(), 2028, &length), 0) << std::hex << c.version;
    EXPECT_EQ(byte_order::loadBE32(buffer.data()), c.version);
    const auto list = records(buffer.data(), length);
    EXPECT_EQ(tagsOf(list), c.tags) << std::hex << c.version;
    // The end mark closes the encoding.
    EXPECT_EQ(byte_order::loadBE32(buffer.data() + length - 4), 0u);
    for (const Record& r : list) {
      // Tags 1 and 18 both begin with the number of flag bytes that follow, which is 2 for the
      // versions 0x7A510008 and 0x7A510009 and 1 for the others in the table.
      if (r.tag == 1 || r.tag == 18) {
        EXPECT_EQ(r.payload[0], c.flagBytes) << std::hex << c.version;
      }
    }
  }
}

TEST(MotionConfigEncode, DetectorRecordOfTheDefaults) {
  auto config = defaultMotion(0x7A510008);
  config->items.f1 = 1;
  config->items.f5 = 1;
  config->items.f6 = 1;
  config->items.detectorValue = 7.6f;
  config->items.detectorWord = 0x1234;
  std::vector<uint8_t> buffer(2028);
  // The member encode takes the version from the config and returns the number of bytes written,
  // so success is a positive result here and not 0 as with encodeMotionConfig.
  const int length = config->encode(buffer.data(), 2028);
  ASSERT_GT(length, 0);
  const auto list = records(buffer.data(), static_cast<uint32_t>(length));
  ASSERT_EQ(list[1].tag, 18);
  const std::vector<uint8_t>& p = list[1].payload;
  EXPECT_EQ(p[0], 2);     // flag bytes
  EXPECT_EQ(p[1], 0x43);  // f1 (bit 6), bit 1 always, f5 (bit 0)
  EXPECT_EQ(p[2], 0x80);  // f6
  EXPECT_EQ(p[3], 8);     // r(7.6)
  EXPECT_EQ(p[4], 0x12);
  EXPECT_EQ(p[5], 0x34);
  EXPECT_EQ(p[6], 90);  // option byte
  EXPECT_EQ(p[7], 33);  // columns
  EXPECT_EQ(p[8], 26);  // rows
  // 33 x 26 mask bits in 108 bytes; the 5, 5, 5, 6 geometry is left out.
  EXPECT_EQ(p.size(), 9u + 108u);
  // 33 x 26 is 858 bits, or 107.25 bytes, rounded up to 108. One geometry value that differs from
  // 5, 5, 5, 6 brings back all four bytes, not just the changed one.
  config->items.grid.originY = 7;
  ASSERT_GT(config->encode(buffer.data(), 2028), 0);
  // The whole buffer size can be passed instead of the length, because the walk stops at the end
  // mark.
  EXPECT_EQ(records(buffer.data(), 2028)[1].payload.size(), 9u + 108u + 4u);
}

TEST(MotionConfigEncode, UnknownFamilyAndNoRoom) {
  auto config = defaultMotion(0x7A510008);
  std::vector<uint8_t> buffer(2028, 0xEE);
  // The odd start value shows whether a failing call really sets the length to 0. It is put back
  // before each call in the loop below, since every failure overwrites it.
  uint32_t length = 99;
  EXPECT_EQ(encodeMotionConfig(0x00030001, config->items, buffer.data(), 2028, &length), -1);
  EXPECT_EQ(buffer[0], 0xEE) << "nothing written";
  ASSERT_EQ(encodeMotionConfig(0x7A510008, config->items, buffer.data(), 2028, &length), 0);
  const uint32_t full = length;
  // Every smaller buffer fails with length 0 and writes nothing past its size.
  for (uint32_t size = 0; size < full; ++size) {
    // The vector is larger than the size passed on, so the byte just behind the allowed range
    // exists and can be checked for its 0xEE.
    std::vector<uint8_t> small(full + 8, 0xEE);
    length = 99;
    EXPECT_EQ(encodeMotionConfig(0x7A510008, config->items, small.data(), size, &length), -1) << size;
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(small[size], 0xEE) << size;
  }
  // A buffer of exactly the encoded length is enough; the encoder needs no spare room at the end.
  std::vector<uint8_t> exact(full);
  EXPECT_EQ(encodeMotionConfig(0x7A510008, config->items, exact.data(), full, &length), 0);
  EXPECT_EQ(length, full);
}

// Values that name entries of range list C are references. Two of them in one rule are replaced by
// one new id, and a link record says what it stands for. The new id is one above the largest in
// use: 40 gives 41, so the rule 7, 30, 9, 31 is written as 7, 9, 41 with the link 41, 30, 31.
TEST(MotionConfigCodec, CombinedRuleIds) {
  auto items = freshItems();
  items->rangesA.count = 1;
  items->rangesA.entries[0] = {40, 0.5f, 1.0f};  // the largest id written
  items->rangesC.count = 2;
  items->rangesC.entries[0] = {30, 0.0f, 1.0f};
  items->rangesC.entries[1] = {31, 1.0f, 2.0f};
  items->rules.count = 1;
  items->rules.key[0] = 2;
  items->rules.valueCount[0] = 4;
  const uint16_t values[] = {7, 30, 9, 31};
  // The value position is the first index and the rule the second, so values[i][0] walks the
  // values of rule 0.
  for (int i = 0; i < 4; ++i) items->rules.values[i][0] = values[i];

  std::vector<uint8_t> buffer(2028);
  uint32_t length = 0;
  ASSERT_EQ(encodeMotionConfig(0x00010001, *items, buffer.data(), 2028, &length), 0);
  const auto list = records(buffer.data(), length);
  // This has to hold before the last two records are taken, as size() - 2 would wrap around on a
  // shorter list.
  ASSERT_GE(list.size(), 2u);
  const Record& link = list[list.size() - 2];
  const Record& rule = list.back();
  EXPECT_EQ(link.tag, 0x1001);
  EXPECT_EQ(link.payload, Blob().u16(41).u16(30).u16(31).vec());
  EXPECT_EQ(rule.tag, 0x1000);
  EXPECT_EQ(rule.payload, Blob().u16(2).u16(7).u16(9).u16(41).vec());

  auto back = freshItems();
  ASSERT_EQ(decode(Blob().bytes(std::vector<uint8_t>(buffer.begin(), buffer.begin() + length)), back.get()), 0);
  ASSERT_EQ(back->rules.count, 1);
  EXPECT_EQ(back->rules.key[0], 2);
  ASSERT_EQ(back->rules.valueCount[0], 4);
  // Decoding puts the pair back in place of 41, at the end. The round trip keeps the values of a
  // rule but not their order, which was 7, 30, 9, 31. It also has to work with the link standing
  // before its rule.
  const uint16_t expected[] = {7, 9, 30, 31};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(back->rules.values[i][0], expected[i]) << i;
}

// One reference needs no combined id and is written as a plain value, moved behind the others: key
// 0, then 5, 6, 30. With three, the pair that a link record can hold no longer covers them, and
// the encoding is refused.
TEST(MotionConfigCodec, RuleEdgeCases) {
  auto items = freshItems();
  items->rangesC.count = 3;
  items->rangesC.entries[0].id = 30;
  items->rangesC.entries[1].id = 31;
  items->rangesC.entries[2].id = 32;
  items->rules.count = 1;
  items->rules.valueCount[0] = 3;
  items->rules.values[0][0] = 30;  // a lone reference is written after the others
  items->rules.values[1][0] = 5;
  items->rules.values[2][0] = 6;
  std::vector<uint8_t> buffer(2028);
  uint32_t length = 0;
  ASSERT_EQ(encodeMotionConfig(0x00010001, *items, buffer.data(), 2028, &length), 0);
  EXPECT_EQ(records(buffer.data(), length).back().payload, Blob().u16(0).u16(5).u16(6).u16(30).vec());
  // A third reference in one rule fails.
  items->rules.values[1][0] = 31;
  items->rules.values[2][0] = 32;
  EXPECT_EQ(encodeMotionConfig(0x00010001, *items, buffer.data(), 2028, &length), -1);
}

TEST(MotionConfigDecode, RuleRecords) {
  auto items = freshItems();
  // Blob calls append to the object they are made on, so each case starts from a copy of the head.
  // The same goes for the nine values, which must still be nine after the case with a tenth.
  const Blob head = Blob().u32(0x00010001);
  // An odd payload length fails.
  EXPECT_EQ(decode(Blob(head).record(0x1000, Blob().u16(1).u16(2).u8(3)).u32(0), items.get()), -1);
  // Nine values fit, a tenth does not.
  Blob nine = Blob().u16(1);
  for (int i = 0; i < 9; ++i) nine.u16(100 + i);
  EXPECT_EQ(decode(Blob(head).record(0x1000, nine).u32(0), items.get()), 0);
  // The nine values are 100 to 108. When 100 is later named as a combined id, the link puts two
  // values in its place, and ten do not fit.
  EXPECT_EQ(items->rules.valueCount[0], 9);
  EXPECT_EQ(decode(Blob(head).record(0x1000, Blob(nine).u16(9)).u32(0), items.get()), -1);
  // A link onto a full rule fails; an unknown combined id changes nothing.
  EXPECT_EQ(decode(Blob(head).record(0x1000, nine).record(0x1001, Blob().u16(100).u16(1).u16(2)).u32(0), items.get()),
            -1);
  EXPECT_EQ(decode(Blob(head)
                       .record(0x1000, Blob().u16(1).u16(50))
                       .record(0x1001, Blob().u16(77).u16(1).u16(2))
                       .u32(0),
                   items.get()),
            0);
  // The count is 1 although the same items held a rule of nine values before, so a decode starts
  // its lists afresh and does not add to old entries.
  EXPECT_EQ(items->rules.valueCount[0], 1);
  // A link record of another length fails.
  EXPECT_EQ(decode(Blob(head).record(0x1001, Blob().u16(77).u16(1)).u32(0), items.get()), -1);
}

// Each list is filled exactly to its capacity, which must decode, and then given one more entry,
// which must fail the whole decode. The field payload has a point count byte of 0, meaning three
// points, hence the twelve bytes behind it.
TEST(MotionConfigDecode, ListCapacities) {
  struct Case {
    const char* what;
    uint16_t tag;
    Blob payload;
    int capacity;
  };
  const Case cases[] = {
      {"range list C (tag 5)", 5, Blob().u16(1).u16(2).u16(3), 32},
      {"range list A (tag 3)", 3, Blob().u16(1).u16(2).u16(3), 16},
      {"range list B (tag 4)", 4, Blob().u16(1).u16(2).u16(3), 16},
      {"range list D (tag 6)", 6, Blob().u16(1).u16(2).u16(3), 16},
      {"timers (tag 10)", 10, Blob().u16(1).u16(2).u16(3), 16},
      {"id list 1 (tag 11)", 11, Blob().u16(1), 16},
      {"id list 2 (tag 12)", 12, Blob().u16(1), 16},
      {"fields (tag 2)", 2, Blob().u16(1).u16(256).u8(2).u8(3).u8(0).fill(12, 0), 16},
      {"rules (tag 0x1000)", 0x1000, Blob().u16(1).u16(2), 16},
  };
  for (const Case& c : cases) {
    // The blob is kept without an end mark so that a further record can still be appended; the
    // copies below add the mark.
    Blob full = Blob().u32(0x00020001);
    for (int i = 0; i < c.capacity; ++i) full.record(c.tag, c.payload);
    auto items = freshItems();
    EXPECT_EQ(decode(Blob(full).u32(0), items.get()), 0) << c.what;
    EXPECT_EQ(decode(Blob(full).record(c.tag, c.payload).u32(0), items.get()), -1) << c.what << ": one more";
  }
}

TEST(MotionConfigDecode, FieldPointCounts) {
  // id, debounce 2 s, value a, value b, point count - 3, points.
  auto field = [](int points) {
    // The debounce time is sent in 1/256 s, so 512 is 2 s. The count byte holds the points less
    // three, so 16 points are sent as 13 and fewer than three cannot be expressed.
    Blob payload = Blob().u16(9).u16(512).u8(4).u8(5).u8(static_cast<uint32_t>(points - 3));
    for (int i = 0; i < points; ++i) payload.u16(10 * i).u16(10 * i + 1);
    return Blob().u32(0x00010001).record(2, payload).u32(0);
  };
  auto items = freshItems();
  ASSERT_EQ(decode(field(16), items.get()), 0);
  ASSERT_EQ(items->fieldCount, 1);
  const MotionField& f = items->fields[0];
  EXPECT_EQ(f.id, 9);
  EXPECT_FLOAT_EQ(f.debounceTime, 2.0f);
  EXPECT_EQ(f.valueA, 4);
  EXPECT_EQ(f.valueB, 5);
  EXPECT_EQ(f.pointCount, 16);
  EXPECT_EQ(f.x[15], 150);
  EXPECT_EQ(f.y[15], 151);
  // The record holds 16 points: a 17th is refused, and so is the format's 35.
  EXPECT_EQ(decode(field(17), items.get()), -1);
  // The earlier decode left a count of 1. The refused field is not counted, and its predecessor is
  // gone as well.
  EXPECT_EQ(items->fieldCount, 0);
  EXPECT_EQ(decode(field(35), items.get()), -1);
  EXPECT_EQ(decode(field(36), items.get()), -1);
}

// Columns and rows are limited separately: 255 x 1 has far fewer cells than 45 x 35 and is still
// refused, because a row of the mask holds 45. The limit has to be checked before the bits are
// read, or the rows would be written past their ends.
TEST(MotionConfigDecode, GridOverTheMaskSizeFailsBeforeAnyMaskBit) {
  // Tag 8: image 176 x 144, option 90, threshold 5, minimum 4, then a grid.
  auto grid8 = [](uint32_t columns, uint32_t rows) {
    return Blob()
        .u32(0x7A510008)
        .record(8, Blob().u16(176).u16(144).u8(90).u16(5).u16(4).u8(columns).u8(rows).u8(5).u8(5).u8(5).u8(6).fill(
                       (columns * rows + 7) / 8, 0xFF))
        .u32(0);
  };
  // Tag 0: w1, w2, d1, d2, angles, c1..c3, then a grid and its bits.
  auto grid0 = [](uint32_t columns, uint32_t rows) {
    return Blob()
        .u32(0x00010001)
        .record(0, Blob().fill(28, 0).u8(columns).u8(rows).u8(5).u8(5).u8(5).u8(6).fill((columns * rows + 7) / 8, 0xFF))
        .u32(0);
  };
  struct Case {
    uint32_t columns, rows;
    bool ok;
  };
  const Case cases[] = {{45, 35, true}, {46, 35, false}, {45, 36, false}, {255, 1, false}, {1, 255, false}};
  for (const Case& c : cases) {
    for (int kind = 0; kind < 2; ++kind) {
      auto items = freshItems();
      // The fill and the 7 below are values that decoding these blobs would replace, so finding
      // them afterwards proves that a refused grid touched neither the masks nor the stored grid.
      std::memset(items->blockMask, 0xEE, sizeof(items->blockMask));
      std::memset(items->areaMask, 0xEE, sizeof(items->areaMask));
      items->grid.columns = 7;
      const Blob blob = kind == 0 ? grid8(c.columns, c.rows) : grid0(c.columns, c.rows);
      EXPECT_EQ(decode(blob, items.get()), c.ok ? 0 : -1) << c.columns << " x " << c.rows << " tag " << kind * 8;
      const uint8_t first = kind == 0 ? items->blockMask[0][0] : items->areaMask[0][0];
      if (c.ok) {
        EXPECT_EQ(first, 1);
        EXPECT_EQ(items->grid.columns, c.columns);
      } else {
        EXPECT_EQ(first, 0xEE) << "no mask bit stored";
        EXPECT_EQ(items->grid.columns, 7) << "grid kept";
      }
    }
  }
}

TEST(MotionConfigDecode, DetectorRecordUsesTheGridReadBefore) {
  // Tag 18 first: a 0 x 0 grid, no bits read; tag 15 follows directly.
  const Blob before = Blob()
                          .u32(0x7A510008)
                          .record(18, Blob().u8(2).u8(0x42).u8(0x80).u8(9).u16(0x0102).u8(77).u8(33).u8(26))
                          .record(15, Blob().u8(24).u8(50).u8(25).u8(4).u8(5))
                          .u32(0);
  // The items are zeroed, so the stored grid is 0 x 0. The 33 and 26 inside the detector record do
  // not set the number of mask bits; if they did, the mask would be read out of the bytes of tag
  // 15.
  auto items = freshItems();
  std::memset(items->detectorMask, 0xEE, sizeof(items->detectorMask));
  ASSERT_EQ(decode(before, items.get()), 0);
  EXPECT_EQ(items->detectorMask[0][0], 0xEE);
  EXPECT_EQ(items->f1, 1);
  EXPECT_EQ(items->f6, 1);
  EXPECT_EQ(items->f5, 0);
  EXPECT_FLOAT_EQ(items->detectorValue, 9.0f);
  EXPECT_EQ(items->detectorWord, 0x0102);
  EXPECT_EQ(items->optionByte, 77);
  // Byte 24 comes back as 2.0 and byte 50 as 0.5, which also shows that the record behind the
  // maskless detector record was read from its proper start.
  EXPECT_FLOAT_EQ(items->g1, 2.0f);
  EXPECT_FLOAT_EQ(items->g2, 0.5f);
  // After a tag 8 of 2 x 2 the detector mask takes four bits.
  const Blob after = Blob()
                         .u32(0x7A510008)
                         .record(8, Blob().u16(176).u16(144).u8(90).u16(5).u16(4).u8(2).u8(2).u8(5).u8(5).u8(5).u8(6).u8(0))
                         .record(18, Blob().u8(1).u8(0x02).u8(0).u16(0).u8(0).u8(2).u8(2).u8(0xA0))
                         .u32(0);
  ASSERT_EQ(decode(after, items.get()), 0);
  // 0xA0 is 1010 0000. The bits are taken from the high end, row by row, so 1, 0 fill the first
  // row and 1, 0 the second; the low four bits are padding.
  EXPECT_EQ(items->detectorMask[0][0], 1);
  EXPECT_EQ(items->detectorMask[0][1], 0);
  EXPECT_EQ(items->detectorMask[1][0], 1);
  EXPECT_EQ(items->detectorMask[1][1], 0);
}

TEST(MotionConfigDecode, ShortRecordReadsOnAndAFieldPastTheEndKeepsTheWorkingValue) {
  // Tag 9 declares 1 byte but its u16 comes from the next record's header;
  // the next record still starts at its declared place. Tag 13 at the very
  // end has one byte: its u16 keeps the last u16 read (tag 9's value).
  const Blob blob = Blob()
                        .u32(0x00020001)
                        .record(9, Blob().u8(0xA0))   // flags o1, o3
                        .record(13, Blob().u8(0x44));  // pair word missing, pair byte 0x44
  // The flag byte 0xA0 is 1010 0000, which sets o1 and o3 and leaves o2 clear. The u16 behind it
  // falls on the bytes 00 0D of the next header and gives 13. In the last record a u16 does not
  // fit into the one byte left; the failed read does not use that byte up, so the pair byte still
  // gets 0x44. The missing end mark is no error.
  auto items = freshItems();
  ASSERT_EQ(decode(blob, items.get()), 0);
  EXPECT_EQ(items->o1, 1);
  EXPECT_EQ(items->o2, 0);
  EXPECT_EQ(items->o3, 1);
  EXPECT_FLOAT_EQ(items->optionValue, static_cast<float>(0x000D));  // tag 13's id bytes
  EXPECT_EQ(items->pairWord, 0x000D);
  EXPECT_EQ(items->pairByte, 0x44);
}

// The 45 x 35 grid itself is allowed, but none of its 197 mask bytes follow. Unlike a plain field,
// which keeps the working value, missing mask bits fail the decode.
TEST(MotionConfigDecode, MaskBitsPastTheEndFail) {
  const Blob blob = Blob()
                        .u32(0x7A510008)
                        .record(8, Blob().u16(176).u16(144).u8(90).u16(5).u16(4).u8(45).u8(35).u8(5).u8(5).u8(5).u8(6));
  auto items = freshItems();
  EXPECT_EQ(decode(blob, items.get()), -1);
}

// The record declares six bytes and five follow. A declared length beyond the end is refused even
// though the five bytes would be enough for tag 15.
TEST(MotionConfigDecode, RecordLongerThanTheBytesLeftFails) {
  auto items = freshItems();
  EXPECT_EQ(decode(Blob().u32(0x7A510008).u16(15).u16(6).fill(5, 1), items.get()), -1);
}

// The items are encoded, decoded and encoded again, and the two encodings must match byte for
// byte. Comparing encodings allows for what the format changes on purpose, such as rounded angles
// and the order of rule values.
TEST(MotionConfigCodec, OldLayoutRoundTrip) {
  auto items = freshItems();
  items->w1 = 11;
  items->w2 = 12;
  items->d1 = 1.5f;
  items->d2 = 0.25f;
  items->angleA = 1.0f;
  items->c1 = 2.5f;
  items->grid = {4, 3, 8, 8, 8, 8};
  items->areaMask[1][2] = 1;
  // Row 2, column 3 is the last cell of the 4 x 3 grid, so a mask cut short or read with rows and
  // columns swapped would lose it.
  items->areaMask[2][3] = 1;
  items->o1 = 1;
  items->optionValue = 300;
  items->p1 = 12.5f;
  items->p11 = 7;
  items->p20 = 1.25f;
  items->f2 = 1;
  items->detectorMask[0][0] = 1;
  items->g1 = 0.5f;
  items->fieldCount = 1;
  items->fields[0] = MotionField{3, 2, 1, 0.5f, 4, {1, 2, 3, 4}, {5, 6, 7, 8}};
  items->rangesB.count = 1;
  items->rangesB.entries[0] = {5, 1.5f, 2.0f};
  items->rangesC.count = 1;
  items->rangesC.entries[0] = {6, 0.5f, 3.0f};
  items->timers.count = 1;
  items->timers.entries[0] = {8, 20.0f, 0.5f};
  items->ids1.count = 2;
  items->ids1.ids[0] = 9;
  items->ids1.ids[1] = 10;
  items->rules.count = 1;
  items->rules.key[0] = 1;
  items->rules.valueCount[0] = 2;
  // 6 is the id of the entry in range list C and therefore a reference, while 4 is a plain value.
  // With one reference there is no combined id, which is why no 0x1001 record appears in the
  // expected tags.
  items->rules.values[0][0] = 6;
  items->rules.values[1][0] = 4;
  items->pairWord = 77;

  std::vector<uint8_t> first(2028);
  uint32_t length = 0;
  ASSERT_EQ(encodeMotionConfig(0x00020001, *items, first.data(), 2028, &length), 0);
  // Tag 11 appears twice because the id list writes one record per id.
  EXPECT_EQ(tagsOf(records(first.data(), length)),
            (std::vector<uint16_t>{0, 9, 14, 1, 15, 2, 4, 5, 10, 11, 11, 0x1000, 13}));

  auto back = freshItems();
  uint32_t version = 0;
  uint32_t consumed = length;
  ASSERT_EQ(decodeMotionConfig(first.data(), &consumed, &version, back.get()), 0);
  EXPECT_EQ(version, 0x00020001u);
  // The decoder sets the length to the bytes it walked, without the four of the end mark.
  EXPECT_EQ(consumed, length - 4);
  EXPECT_FLOAT_EQ(back->d1, 1.5f);
  EXPECT_NEAR(back->angleA, 1.0f, 1e-6);
  EXPECT_EQ(back->areaMask[2][3], 1);
  EXPECT_EQ(back->fields[0].x[3], 4);
  // In radians one step is about 0.000096, so the tolerance of 1e-4 is just wide enough for a
  // value that moved by up to one step.
  EXPECT_NEAR(back->rangesC.entries[0].high, 3.0f, 1e-4);  // 65536 steps per turn
  // The lone range list C reference moved behind the other value.
  EXPECT_EQ(back->rules.values[0][0], 4);
  EXPECT_EQ(back->rules.values[1][0], 6);

  std::vector<uint8_t> second(2028);
  uint32_t length2 = 0;
  ASSERT_EQ(encodeMotionConfig(0x00020001, *back, second.data(), 2028, &length2), 0);
  EXPECT_EQ(length2, length);
  // The vectors are compared over all 2028 bytes. Both started as zeros, so this also shows that
  // the second encoding wrote nothing behind its end.
  EXPECT_EQ(first, second);
  // The new layout drops the old layout's lists.
  ASSERT_EQ(encodeMotionConfig(0x7A510008, *back, second.data(), 2028, &length2), 0);
  EXPECT_EQ(tagsOf(records(second.data(), length2)), (std::vector<uint16_t>{8, 18, 15, 13}));
}

// A cut encoding may decode or be refused: a cut between two records is accepted, since no end
// mark is needed, and a field past the end keeps the working value. The test therefore asks for no
// particular result, just that the length does not grow and that no oversized grid is stored.
TEST(MotionConfigCodec, TruncationSweep) {
  auto config = defaultMotion(0x00020001);
  config->items.grid = {10, 8, 8, 8, 8, 8};
  config->items.fieldCount = 1;
  config->items.fields[0].pointCount = 3;
  std::vector<uint8_t> buffer(2028);
  const int length = config->encode(buffer.data(), 2028);
  ASSERT_GT(length, 0);
  for (int size = 1; size <= length; ++size) {
    // The copy has exactly the size of the cut, so a memory checker can see a read past the end
    // that a larger buffer would hide.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[static_cast<size_t>(size)]);
    std::memcpy(copy.get(), buffer.data(), static_cast<size_t>(size));
    auto items = freshItems();
    uint32_t n = static_cast<uint32_t>(size);
    uint32_t version = 0;
    const int result = decodeMotionConfig(copy.get(), &n, &version, items.get());
    if (result == 0) {
      EXPECT_LE(n, static_cast<uint32_t>(size));
    }
    EXPECT_LE(items->grid.columns, kMaxColumns);
  }
}

// 5000 does not fit into one byte, so the value shows that the threshold keeps its 16 bits on the
// way from the block configuration through the items and the encoding and back. The items hold it
// as a float.
TEST(MotionConfigCopies, ThresholdFiveThousandBothWays) {
  auto config = defaultMotion(0x7A510008);
  BlockConfig block{};
  defaultBlockConfig(&block, 0x7A510008);
  block.threshold = 5000;
  config->fromBlockConfig(block);
  EXPECT_FLOAT_EQ(config->items.threshold, 5000.0f);
  std::vector<uint8_t> buffer(2028);
  const int length = config->encode(buffer.data(), 2028);
  ASSERT_GT(length, 0);
  const auto list = records(buffer.data(), static_cast<uint32_t>(length));
  ASSERT_EQ(list[0].tag, 8);
  // The threshold sits at offset 5, behind two bytes each for image width and height and one for
  // the option byte.
  EXPECT_EQ(byte_order::loadBE16(list[0].payload.data() + 5), 5000);

  auto back = std::make_unique<MotionConfig>();
  back->clear();
  // clear leaves the type alone, so it has to be set here for toBlockConfig to know which mask to
  // copy.
  back->type = 1;
  ASSERT_EQ(back->decode(buffer.data(), 2028), 0);
  EXPECT_FLOAT_EQ(back->items.threshold, 5000.0f);
  BlockConfig out{};
  back->toBlockConfig(&out);
  EXPECT_EQ(out.threshold, 5000);
  EXPECT_EQ(out.columns, 33);
  EXPECT_EQ(out.rows, 26);
}

// The type picks one mask: 1 the block mask, 2 the area mask, 3 the detector mask. Type 0 copies
// nothing in from the block. The option byte, cell geometry and image size go with type 1 only.
TEST(MotionConfigCopies, ByType) {
  BlockConfig block{};
  defaultBlockConfig(&block, 0x7A510009);
  block.mask[0][0] = 0;
  block.optionByte = 12;
  for (int type : {1, 2, 3, 0}) {
    auto config = std::make_unique<MotionConfig>();
    config->type = 7;
    config->clear();
    EXPECT_EQ(config->type, 7) << "clear keeps the type";
    config->type = type;
    // All three masks start as ones and the block has a single 0 in its corner, so the 0 shows
    // which of them was filled and that the others were left alone.
    std::memset(config->items.blockMask, 1, sizeof(config->items.blockMask));
    std::memset(config->items.areaMask, 1, sizeof(config->items.areaMask));
    std::memset(config->items.detectorMask, 1, sizeof(config->items.detectorMask));
    config->fromBlockConfig(block);
    EXPECT_EQ(config->items.blockMask[0][0], type == 1 ? 0 : 1) << type;
    EXPECT_EQ(config->items.areaMask[0][0], type == 2 ? 0 : 1) << type;
    EXPECT_EQ(config->items.detectorMask[0][0], type == 3 ? 0 : 1) << type;
    EXPECT_EQ(config->items.grid.columns, type == 0 ? 0 : 20) << type;
    EXPECT_EQ(config->items.optionByte, type == 1 ? 12 : 0) << type;
    EXPECT_EQ(config->items.grid.cellWidth, type == 1 ? 8 : 0) << type;

    BlockConfig out{};
    out.mask[0][0] = 9;
    // The grid is set anew for every type, because on the way back columns and geometry are copied
    // whatever the type is. The mask is not: with type 0 the 9 in the target stays.
    config->items.grid = {20, 16, 8, 8, 8, 8};
    config->toBlockConfig(&out);
    EXPECT_EQ(out.columns, 20);
    EXPECT_EQ(out.originY, 8);
    EXPECT_EQ(out.mask[0][0], type == 0 ? 9 : 0) << type;
    EXPECT_EQ(out.optionByte, type == 1 ? 12 : 0) << type;
    // The image size comes back whenever the items hold one; 0 x 0 is none.
    EXPECT_EQ(out.imageWidth, type == 1 ? block.imageWidth : 0) << type;
    EXPECT_EQ(out.imageHeight, type == 1 ? block.imageHeight : 0) << type;
  }
}

// The new id must be above the rule values too, not just above the ids in the lists. The largest
// list id is 40, but the first rule holds a plain 41, so 42 is used. With 41, decoding would turn
// the first rule's value into 30 and 31.
TEST(MotionConfigCodec, CombinedIdsStayAboveEveryRuleValue) {
  auto items = freshItems();
  items->rangesA.count = 1;
  items->rangesA.entries[0].id = 40;
  items->rangesC.count = 2;
  items->rangesC.entries[0].id = 30;
  items->rangesC.entries[1].id = 31;
  items->rules.count = 2;
  items->rules.key[0] = 1;
  items->rules.valueCount[0] = 1;
  items->rules.values[0][0] = 41;  // a plain value just above the largest id
  items->rules.key[1] = 2;
  items->rules.valueCount[1] = 2;
  items->rules.values[0][1] = 30;
  items->rules.values[1][1] = 31;
  std::vector<uint8_t> buffer(2028);
  uint32_t length = 0;
  ASSERT_EQ(encodeMotionConfig(0x00010001, *items, buffer.data(), 2028, &length), 0);
  const auto list = records(buffer.data(), length);
  EXPECT_EQ(list[list.size() - 2].payload, Blob().u16(42).u16(30).u16(31).vec());
  auto back = freshItems();
  ASSERT_EQ(decode(Blob().bytes(std::vector<uint8_t>(buffer.begin(), buffer.begin() + length)), back.get()), 0);
  EXPECT_EQ(back->rules.valueCount[0], 1) << "the earlier rule's 41 is not the combined id";
  EXPECT_EQ(back->rules.values[0][0], 41);
  ASSERT_EQ(back->rules.valueCount[1], 2);
  EXPECT_EQ(back->rules.values[0][1], 30);
  EXPECT_EQ(back->rules.values[1][1], 31);

  // No combined id above 65535: the pair cannot be written.
  items->rules.key[0] = 0xFFFF;
  // The rule keys count towards the largest id as well: the next one after 65535 does not fit into
  // the 16 bits of a record, so the encoder refuses instead of wrapping to 0.
  EXPECT_EQ(encodeMotionConfig(0x00010001, *items, buffer.data(), 2028, &length), -1);
}
