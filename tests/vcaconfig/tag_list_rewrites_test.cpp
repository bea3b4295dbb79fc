// Rewrites of tags 0, 1, 8, 9 and 18 and the mask triple, compared byte for
// byte over whole parts in exact-size heap arrays (so that a work area or a
// part overrun shows under ASan).
#include "vcaconfig/tag_list_rewrites.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "stream_tags.h"
#include "tag_list_part.h"
#include "vcaconfig/config_decoder.h"
#include "vcaconfig/tag_list_editing.h"

namespace {

using tagpart::Blob;
using tagpart::Bytes;
using tagpart::counting;
using tagpart::HeapPart;
using tagpart::kPart;
using tagpart::layout;
using tagpart::overlay;
using testblob::fullMask;

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Cells of a columns x rows grid, row by row, most significant bit first,
// padded with 0 bits.
Bytes maskBits(uint32_t columns, uint32_t rows, const std::function<bool(uint32_t, uint32_t)>& set) {
  // Rounding up keeps the last partial byte: 33 x 26 = 858 cells take (858 + 7) / 8 = 108 bytes,
  // the last one with 2 cells and 6 padding bits.
  Bytes bits((columns * rows + 7) / 8, 0);
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < columns; ++c) {
      const uint32_t i = r * columns + c;
      if (set(c, r)) bits[i / 8] = static_cast<uint8_t>(bits[i / 8] | (0x80 >> (i % 8)));
    }
  }
  return bits;
}

// The default tags 8, 1 and 18 of the motion versions, each over a full
// 33 x 26 mask (FF x 107, C0).
const Bytes kMask33x26 = fullMask(33, 26).vec();
// 15 head bytes with the grid 21 1A at offset 9, where buildTag18FromTag1 looks for it, then 108
// mask bytes. These constants are initialized in the order they stand in, so kMask33x26 has to
// stay above them.
const Bytes kDefaultTag8 = Bytes{0x00, 0xB0, 0x00, 0x90, 0x5A, 0x00, 0x05, 0x00, 0x04, 0x21, 0x1A, 0x05, 0x05, 0x05, 0x06} +
                  kMask33x26;
const Bytes kDefaultTag1 = Bytes{0x01, 0x7A, 0x32, 0x02, 0x58} + kMask33x26;
const Bytes kDefaultTag18 = Bytes{0x02, 0x7A, 0x00, 0x32, 0x02, 0x58, 0x32, 0x21, 0x1A} + kMask33x26;

// The tags of a part, each {id, payload}, as the decoder yields them.
using streamtags::Tag;
// Stops at the end tag, so a comparison through it says nothing about old bytes left behind the
// list; tests that care about those compare part.bytes().
std::vector<Tag> tagsOf(const Bytes& part) { return streamtags::tagsOf(part.data(), part.size()); }

// ------------------------------------------------------------ defaults 8 + 1 -> 18

TEST(TagListRewrites, Tag1OfTheDefaultsBecomesTheDefaultTag18) {
  HeapPart part(layout(Blob().tag(8, kDefaultTag8).tag(1, kDefaultTag1).end()));
  ASSERT_TRUE(tag_list::buildTag18FromTag1(part.data(), part.size()));
  // 50 and the grid 21 1A go in behind count, name, byte and u16.
  const Bytes built = Bytes{0x01, 0x7A, 0x32, 0x02, 0x58, 0x32, 0x21, 0x1A} + kMask33x26;
  EXPECT_EQ(part.bytes(), layout(Blob().tag(8, kDefaultTag8).tag(18, built).end()));
  // The second step lengthens the one-byte name 7A to 7A 00, from 116 to 117 payload bytes, which
  // gives exactly the default tag 18. It needs the tag 18 built by the first step.
  ASSERT_TRUE(tag_list::raiseTag18(part.data(), part.size()));
  EXPECT_EQ(part.bytes(), layout(Blob().tag(8, kDefaultTag8).tag(18, kDefaultTag18).end()));
}

// ------------------------------------------------------------ raiseTag18

struct ByteCase {
  std::string name;
  Blob tags;
  // The expected return value. It is independent of `after`: an edit may return false and still
  // have removed a tag.
  bool ok;
  Blob after;  // written over the start of the part; empty: the part unchanged
};

// Lays out each case, runs the edit on a heap copy and compares the return value and the whole
// part. `size` has to hold the longest list of the table, since layout() cuts off what goes beyond
// it.
void runCases(const std::vector<ByteCase>& cases, const std::function<bool(HeapPart&)>& edit, uint32_t size = 256) {
  for (const ByteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes before = layout(c.tags, size);
    HeapPart part(before);
    EXPECT_EQ(edit(part), c.ok);
    // A list that shrinks must leave the old bytes behind its new end tag: two tags 18 of 2 bytes
    // end the list at byte 20, the one that replaces them at byte 15, and bytes 15 to 19 are
    // expected unchanged.
    EXPECT_EQ(part.bytes(), c.after.size() == 0 ? before : overlay(before, c.after));
  }
}

// The edit takes the tag out and appends the rebuilt one, which is why tag 9 comes first
// afterwards. A tag already in layout 2 leaves the part as it is and counts as success. The
// payload of 129 bytes starts with 1, so its length and not its layout gets it refused.
TEST(TagListRewrites, RaiseTag18) {
  runCases(
      {
          {"layout 1 grows by a zero byte", Blob().tag(18, {0x01, 0x41, 0x05, 0x06}).tag(9, {1}).end(), true,
           Blob().tag(9, {1}).tag(18, {0x02, 0x41, 0x00, 0x05, 0x06}).end()},
          {"layout 2 stays", Blob().tag(18, {0x02, 0x41, 0x05}).end(), true, Blob()},
          {"one byte of layout 2 stays", Blob().tag(18, {0x02}).end(), true, Blob()},
          {"the last tag 18 counts and replaces them all", Blob().tag(18, {0x02, 9}).tag(18, {0x01, 0x41}).end(), true,
           Blob().tag(18, {0x02, 0x41, 0x00}).end()},
          {"no tag 18", Blob().tag(9, {1}).end(), false, Blob()},
          {"no payload", Blob().tag(18, {}).end(), false, Blob()},
          {"one byte that is not 2", Blob().tag(18, {0x01}).end(), false, Blob()},
          {"129 bytes", Blob().tag(18, counting(129)).end(), false, Blob()},
      },
      [](HeapPart& p) { return tag_list::raiseTag18(p.data(), p.size()); });
}

// ------------------------------------------------------------ markTag18

TEST(TagListRewrites, MarkTag18) {
  struct Case {
    uint8_t second;
    uint8_t written;
    uint8_t out;
  };
  // The tag gets the old byte with the bits of 0x7A set: 0x4A | 0x7A = 0x7A and 0x05 | 0x7A =
  // 0x7F. The value reported through the pointer is a different one, 0x83 in the last case.
  for (const Case c : {Case{0x4A, 0x7A, 0xCA}, Case{0x7A, 0x7A, 0xFA}, Case{0x05, 0x7F, 0x83}}) {
    SCOPED_TRACE(c.second);
    HeapPart part(layout(Blob().tag(18, {0x02, c.second, 0x33}).tag(9, {1}).end(), 64));
    uint8_t out = 0;
    ASSERT_TRUE(tag_list::markTag18(part.data(), part.size(), &out));
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(part.bytes(), layout(Blob().tag(9, {1}).tag(18, {0x02, c.written, 0x33}).end(), 64));
  }
}

TEST(TagListRewrites, MarkTag18RefusesWithoutChange) {
  uint8_t out = 0x55;
  runCases(
      {
          {"no tag 18", Blob().tag(9, {1}).end(), false, Blob()},
          {"one byte", Blob().tag(18, {0x02}).end(), false, Blob()},
          {"129 bytes", Blob().tag(18, counting(129)).end(), false, Blob()},
      },
      [&](HeapPart& p) { return tag_list::markTag18(p.data(), p.size(), &out); });
  EXPECT_EQ(out, 0x55);
  HeapPart part(layout(Blob().tag(18, {0x02, 0x4A}).end(), 64));
  // A null result pointer is refused too, and the part must stay as it was, so the check has to
  // come ahead of the removal.
  EXPECT_FALSE(tag_list::markTag18(part.data(), part.size(), nullptr));
  EXPECT_EQ(part.bytes(), layout(Blob().tag(18, {0x02, 0x4A}).end(), 64));
}

// ------------------------------------------------------------ buildTag18FromTag1

// Tag 0 whose payload offset 28 holds the grid columns x rows.
Bytes tag0With(uint8_t columns, uint8_t rows) {
  Bytes payload(28, 0x11);
  return payload + Bytes{columns, rows, 5, 5, 5, 6} + maskBits(columns, rows, [](uint32_t, uint32_t) { return true; });
}

// Tag 1 leaves the list in each case that has one, whether or not a tag 18 can be built, so a
// return of false can mean that its data is gone. The table shows this as an `after` next to
// false. A caller who needs the old tag has to keep a copy.
TEST(TagListRewrites, BuildTag18FromTag1) {
  const Bytes tag1 = {0x02, 0x41, 0x42, 0x32, 0x02, 0x58, 0xF0};  // name "AB", byte, u16, one mask byte
  const Bytes tag8 = Bytes{0, 1, 0, 2, 3, 0, 4, 0, 5, 0x21, 0x1A};  // 11 bytes: the grid at offset 9
  // The 3 new bytes go in behind the 6 head bytes and the rest is copied as it is: one mask byte
  // is accepted here although 33 x 26 cells would fill 108.
  const Bytes built8 = {0x02, 0x41, 0x42, 0x32, 0x02, 0x58, 50, 0x21, 0x1A, 0xF0};
  // The same with tag 0's grid of 12 x 10. It is used when tag 0 stands behind tag 8, and also
  // when a later tag 8 has fewer than the 11 bytes that reach its grid.
  const Bytes built0 = {0x02, 0x41, 0x42, 0x32, 0x02, 0x58, 50, 0x0C, 0x0A, 0xF0};
  // The refusals differ in their cause: {5, 41, 42} announces a 5-byte name and holds 2 bytes of
  // it, while the 129 bytes begin with 0, an empty name, and fail by their length alone.
  runCases(
      {
          {"grid from tag 8", Blob().tag(8, tag8).tag(1, tag1).end(), true,
           Blob().tag(8, tag8).tag(18, built8).end()},
          {"the later of tag 0 and tag 8 gives the grid", Blob().tag(8, tag8).tag(0, tag0With(12, 10)).tag(1, tag1).end(),
           true, Blob().tag(8, tag8).tag(0, tag0With(12, 10)).tag(18, built0).end()},
          {"a tag 8 too short for the grid gives none",
           Blob().tag(0, tag0With(12, 10)).tag(8, Bytes(10, 0)).tag(1, tag1).end(), true,
           Blob().tag(0, tag0With(12, 10)).tag(8, Bytes(10, 0)).tag(18, built0).end()},
          {"with tag 18 tag 1 only goes", Blob().tag(18, {0x02, 0x41}).tag(1, tag1).tag(8, tag8).end(), true,
           Blob().tag(18, {0x02, 0x41}).tag(8, tag8).end()},
          {"with tag 18 even a short tag 1 goes", Blob().tag(1, {0x05}).tag(18, {0x02}).end(), true,
           Blob().tag(18, {0x02}).end()},
          {"without tag 0 and tag 8 tag 1 is lost", Blob().tag(1, tag1).tag(9, {1}).end(), false,
           Blob().tag(9, {1}).end()},
          {"a short tag 0 alone gives no grid", Blob().tag(0, {1, 2, 3, 4}).tag(1, tag1).end(), false,
           Blob().tag(0, {1, 2, 3, 4}).end()},
          {"a short tag 8 alone gives no grid", Blob().tag(8, Bytes(10, 0)).tag(1, tag1).end(), false,
           Blob().tag(8, Bytes(10, 0)).end()},
          {"a tag 1 shorter than its head is lost", Blob().tag(8, tag8).tag(1, {0x05, 0x41, 0x42}).end(), false,
           Blob().tag(8, tag8).end()},
          {"an empty tag 1 is lost", Blob().tag(8, tag8).tag(1, {}).end(), false, Blob().tag(8, tag8).end()},
          {"a tag 1 of 129 bytes is lost", Blob().tag(8, tag8).tag(1, counting(129, 0)).end(), false,
           Blob().tag(8, tag8).end()},
          {"no tag 1", Blob().tag(8, tag8).end(), false, Blob()},
      },
      [](HeapPart& p) { return tag_list::buildTag18FromTag1(p.data(), p.size()); }, 512);
}

// ------------------------------------------------------------ work-area limits

// Each byte-level rewrite at its largest accepted payload and at the lengths
// where a work area of 128 bytes for the whole tag would have overflowed.
TEST(TagListRewrites, ByteRewritesAtTheirWorkAreaLimits) {
  // With the 4-byte tag header, raising fills 128 bytes at a payload of 123 (4 + 123 + 1) and
  // marking at 124 (4 + 124). The lengths just above these have to work as well, up to the limit.
  for (const uint32_t n : {123u, 124u, 125u, 126u, 128u, 129u}) {
    SCOPED_TRACE("payload " + std::to_string(n));
    // The limit is on the payload that is read. Raising a tag at the limit writes one byte more
    // than it, building writes three more, and both must succeed.
    const bool fits = n <= tag_list::kSmallTagMax;

    Bytes raise = counting(n);
    raise[0] = 0x01;
    HeapPart raised(layout(Blob().tag(18, raise).end(), 512));
    EXPECT_EQ(tag_list::raiseTag18(raised.data(), raised.size()), fits);
    if (fits) {
      Bytes grown = {0x02, raise[1], 0x00};
      grown.insert(grown.end(), raise.begin() + 2, raise.end());
      EXPECT_EQ(tagsOf(raised.bytes()), (std::vector<Tag>{{18, grown}}));
    }

    HeapPart marked(layout(Blob().tag(18, counting(n)).end(), 512));
    uint8_t out = 0;
    EXPECT_EQ(tag_list::markTag18(marked.data(), marked.size(), &out), fits);
    if (fits) {
      Bytes changed = counting(n);
      changed[1] = static_cast<uint8_t>(changed[1] | 0x7A);
      EXPECT_EQ(tagsOf(marked.bytes()), (std::vector<Tag>{{18, changed}}));
    }

    // Tag 1 with a one-byte name: the 122-byte payload was the first to overflow.
    for (const uint32_t m : {n - 2, n}) {
      Bytes tag1 = counting(m);
      tag1[0] = 0x01;
      HeapPart built(layout(Blob().tag(8, Bytes(11, 0x21)).tag(1, tag1).end(), 512));
      EXPECT_EQ(tag_list::buildTag18FromTag1(built.data(), built.size()), m <= tag_list::kSmallTagMax);
      if (m <= tag_list::kSmallTagMax) {
        // The head of this tag is 5 bytes: name length 1, one name byte, a byte and a u16. What
        // follows in tag 1 has to come out unchanged behind the inserted bytes.
        Bytes expected(tag1.begin(), tag1.begin() + 5);
        expected = expected + Bytes{50, 0x21, 0x21} + Bytes(tag1.begin() + 5, tag1.end());
        EXPECT_EQ(tagsOf(built.bytes()).back(), (Tag{18, expected}));
      }
    }
  }
}

// ------------------------------------------------------------ regridTag18

TEST(TagListRewrites, RegridTag18) {
  const Bytes all20x16(40, 0xFF);
  const Bytes geometry8 = {8, 8, 8, 8};
  // The grid becomes 20 x 16 with all cells set, whatever mask was there; name and values are
  // kept. An empty tag 18 is accepted, unlike in raiseTag18: name length, byte, u16 and byte come
  // out as five 0 bytes ahead of the grid.
  runCases(
      {
          {"the default tag 18", Blob().tag(18, kDefaultTag18).tag(9, {1}).end(), true,
           Blob().tag(9, {1}).tag(18, Bytes{0x02, 0x7A, 0x00, 0x32, 0x02, 0x58, 0x32, 20, 16} + all20x16 + geometry8).end()},
          {"what does not read stays 0", Blob().tag(18, {}).end(), true,
           Blob().tag(18, Bytes{0, 0, 0, 0, 0, 20, 16} + all20x16 + geometry8).end()},
          {"no tag 18", Blob().tag(9, {1}).end(), false, Blob()},
      },
      [](HeapPart& p) { return tag_list::regridTag18(p.data(), p.size()); });
}

TEST(TagListRewrites, RegridTag18WithTheLongestName) {
  // 1 + 255 + 4 + 2 + 40 + 4 = 306 payload bytes: beyond a 252-byte area.
  const Bytes name = counting(255);
  // 255 is the longest name that the one-byte length can give, and its bytes 1 to 255 all differ,
  // so a shift inside it shows. The head takes 1 + 255 + 4 = 260 bytes.
  const Bytes head = Bytes{0xFF} + name + Bytes{0x32, 0x02, 0x58, 0x32};
  HeapPart part(layout(Blob().tag(18, head + Bytes{2, 2, 0x50}).end(), 512));
  ASSERT_TRUE(tag_list::regridTag18(part.data(), part.size()));
  EXPECT_EQ(part.bytes(), layout(Blob().tag(18, head + Bytes{20, 16} + Bytes(40, 0xFF) + Bytes{8, 8, 8, 8}).end(), 512));
}

// ------------------------------------------------------------ regridTags

// Tag 8 and tag 18 over a columns x rows grid of 5-pixel cells, with the
// cells where `set` holds.
Bytes tag8Over(uint8_t columns, uint8_t rows, const std::function<bool(uint32_t, uint32_t)>& set,
               const Bytes& geometry = {5, 5, 5, 6}) {
  return Bytes{0, 1, 0, 2, 3, 0, 4, 0, 5, columns, rows} + geometry + maskBits(columns, rows, set);
}
Bytes tag18Over(uint8_t columns, uint8_t rows, const std::function<bool(uint32_t, uint32_t)>& set) {
  return Bytes{0x02, 0x7A, 0x00, 0x32, 0x02, 0x58, 0x32, columns, rows} + maskBits(columns, rows, set);
}

TEST(TagListRewrites, RegridTagsCarriesTheCellsOver) {
  // Not symmetric, so exchanged columns and rows show: cell (2, 0) gives 14 % 5 = 4 and is clear,
  // cell (0, 2) gives 6 % 5 = 1 and is set.
  const auto pattern = [](uint32_t c, uint32_t r) { return (c * 7 + r * 3) % 5 < 2; };
  // Family 7, format 1, revision 2: 20 x 14 cells of 8 pixels at (8, 8).
  constexpr VCAVersionId kTo20x14 = 0x00070102;
  const auto inside = [&](uint32_t c, uint32_t r) { return c < 33 && r < 21 ? pattern(c, r) : true; };
  // And back out to 33 x 26 (the motion family, format 0): cells outside 20 x 14 are set.
  const auto back = [&](uint32_t c, uint32_t r) { return c < 20 && r < 14 ? pattern(c, r) : true; };
  const Bytes geometry8 = {8, 8, 8, 8};

  // Tag 18 comes first here and last afterwards: both tags leave the list, then 8 and 18 follow in
  // that order behind tag 9.
  const Bytes before = layout(Blob().tag(18, tag18Over(33, 21, pattern)).tag(9, {1}).tag(8, tag8Over(33, 21, pattern)).end());
  HeapPart part(before);
  ASSERT_TRUE(tag_list::regridTags(part.data(), part.size(), kTo20x14));
  const Bytes small = layout(Blob()
                                 .tag(9, {1})
                                 .tag(8, tag8Over(20, 14, inside, geometry8))
                                 .tag(18, tag18Over(20, 14, inside) + geometry8)
                                 .end());
  // The old list was longer: its last bytes stay behind the new end tag.
  EXPECT_EQ(tagsOf(part.bytes()), tagsOf(small));
  // listEnd() gives the offset of the end tag, and its 4 bytes are compared too. The masks shrink
  // from 87 to 35 bytes and the list from 219 to 119, so a comparison of whole parts would trip
  // over the old rest.
  EXPECT_TRUE(std::equal(small.begin(), small.begin() + tag_list::listEnd(small.data(), kPart) + 4, part.bytes().begin()));

  ASSERT_TRUE(tag_list::regridTags(part.data(), part.size(), 0x7A510008));
  EXPECT_EQ(tagsOf(part.bytes()), (std::vector<Tag>{{9, {1}},
                                                    {8, tag8Over(33, 26, back)},
                                                    {18, tag18Over(33, 26, back)}}));
}

TEST(TagListRewrites, RegridTagsWithTheLongestNameOnTheLargestGrid) {
  // 38 x 28 cells (family 7, format 4, revision 2) behind a 255-byte name.
  const Bytes head = Bytes{0xFF} + counting(255) + Bytes{0x32, 0x02, 0x58, 0x32};
  // The old 2 x 2 mask 0x50 is 0101: column 1 set in both rows. The rewritten payload has 260 + 2
  // + 133 + 4 = 399 bytes.
  HeapPart part(layout(Blob().tag(18, head + Bytes{2, 2, 0x50}).end()));
  ASSERT_TRUE(tag_list::regridTags(part.data(), part.size(), 0x00070402));
  const auto set = [](uint32_t c, uint32_t r) { return c < 2 && r < 2 ? c == 1 : true; };
  EXPECT_EQ(tagsOf(part.bytes()),
            (std::vector<Tag>{{18, head + Bytes{38, 28} + maskBits(38, 28, set) + Bytes{8, 8, 8, 8}}}));
}

// Each failing case pairs a tag that reads with one that does not, and the part must stay
// untouched: both tags have to be read before either is removed. With neither tag in the list
// there is nothing to rewrite, which counts as success, while regridTag18 returns false without a
// tag 18.
TEST(TagListRewrites, RegridTagsRefusesATagThatDoesNotRead) {
  // 64 x 64 cells are refused by the mask reader; a cut tag 8 ends inside its mask.
  const auto all = [](uint32_t, uint32_t) { return true; };
  const Bytes whole8 = tag8Over(33, 21, all);
  const Bytes cut8(whole8.begin(), whole8.begin() + 30);
  runCases(
      {
          {"tag 18 of 4096 cells", Blob().tag(8, tag8Over(20, 14, all)).tag(18, Bytes{0, 0, 0, 0, 0, 64, 64}).end(),
           false, Blob()},
          {"tag 8 cut short", Blob().tag(8, cut8).tag(18, tag18Over(20, 14, all)).end(), false, Blob()},
          {"neither tag", Blob().tag(9, {1}).end(), true, Blob()},
      },
      [](HeapPart& p) { return tag_list::regridTags(p.data(), p.size(), 0x00070102); }, kPart);
}

// ------------------------------------------------------------ moveTag0ToTag36

TEST(TagListRewrites, MoveTag0ToTag36KeepsTheCameraValues) {
  // Tag 0 of the older defaults: values, calibration, ratios, 33 x 26 mask.
  const Bytes defaultTag0 = Bytes{0x00, 0xB0, 0x00, 0x90, 0x00, 0x00, 0xC3, 0x50, 0x3F, 0xFF, 0xFF, 0xC0, 0x00, 0x00,
                          0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x03, 0xE8, 0x00, 0x00, 0x03, 0xE8, 0x00, 0x00,
                          0x21, 0x1A, 0x05, 0x05, 0x05, 0x06} +
                    kMask33x26;
  ASSERT_EQ(defaultTag0.size(), 142u);
  const Bytes before = layout(Blob().tag(0, defaultTag0).tag(9, {1}).end());
  HeapPart part(before);
  ASSERT_TRUE(tag_list::moveTag0ToTag36(part.data(), part.size()));
  const std::vector<Tag> tags = tagsOf(part.bytes());
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0], (Tag{9, {1}}));
  ASSERT_EQ(tags[1].id, 36);
  // Values, mask flag, the mask, then a 39-byte calibration block.
  const Bytes head = Bytes{0x00, 0xB0, 0x00, 0x90, 0x00, 0x00, 0xC3, 0x50, 0x80, 0x21, 0x1A, 0x05, 0x05, 0x05, 0x06} +
                     kMask33x26 + Bytes{0x00, 0x27, 0x3F, 0xFF, 0xFF, 0xC0, 0, 0, 0, 0, 0x00, 0x64, 0x00, 0x00};
  // The 39 bytes count their own u16 size, 00 27. The head ends 14 bytes into the block, which
  // leaves 25 bytes that are not compared here.
  ASSERT_EQ(tags[1].payload.size(), head.size() + 25);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), tags[1].payload.begin()));

  // The scales read back from tag 36 are the ones tag 0's ratios gave.
  VCACameraParameters from0;
  VCACameraParameters from36;
  C_VCAConfigDecoder decoder;
  ASSERT_TRUE(decoder.open(C_BitReader(before.data(), kPart)));
  ASSERT_TRUE(decoder.readCameraParameters(&from0));
  const Bytes after = part.bytes();
  // Tag 9 now comes first, so one step leads to tag 36.
  ASSERT_TRUE(decoder.open(C_BitReader(after.data(), kPart)) && decoder.nextTag());
  ASSERT_TRUE(decoder.readCameraParameters(&from36));
  EXPECT_EQ(from36.scaleX, from0.scaleX);
  EXPECT_EQ(from36.scaleY, from0.scaleY);
  // Without this, two scales of 0 would pass as equal.
  EXPECT_NE(from0.scaleX, 0u);
}

TEST(TagListRewrites, MoveTag0ToTag36WithTheLargestMask) {
  // 63 x 65 = 4095 cells (512 bytes): tag 36 needs 8 + 1 + 6 + 512 + 39 bytes.
  const Bytes tag0 = Bytes(20, 0x01) + Bytes{0, 1, 0, 0, 0, 1, 0, 0, 63, 65, 5, 5, 5, 6} +
                     maskBits(63, 65, [](uint32_t c, uint32_t) { return c % 2 == 0; });
  // The ratios 00 01 00 00 are 1.0 each; they must not be 0, because a tag 0 with a zero ratio
  // does not read.
  HeapPart part(layout(Blob().tag(0, tag0).end()));
  ASSERT_TRUE(tag_list::moveTag0ToTag36(part.data(), part.size()));
  const std::vector<Tag> tags = tagsOf(part.bytes());
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0].id, 36);
  EXPECT_EQ(tags[0].payload.size(), 8u + 1 + 6 + 512 + 39);
}

TEST(TagListRewrites, MoveTag0ToTag36WithoutTag0) {
  runCases({{"no tag 0", Blob().tag(36, {1}).end(), false, Blob()}},
           [](HeapPart& p) { return tag_list::moveTag0ToTag36(p.data(), p.size()); });
}

// ------------------------------------------------------------ reencodeTag9

TEST(TagListRewrites, ReencodeTag9) {
  // The payload is read and written again, so it comes out in the writer's form: 4 bytes without
  // the extra pair, 6 with it, and at the end of the list. A short tag is thereby completed and a
  // long one cut.
  runCases(
      {
          {"a missing value is written as 0", Blob().tag(9, {0xC0, 0x00, 0x14}).tag(13, {7}).end(), true,
           Blob().tag(13, {7}).tag(9, {0xC0, 0x00, 0x14, 0x00}).end()},
          {"the first extra byte brings the second", Blob().tag(9, {0xC0, 0x00, 0x14, 0x01, 0x05}).end(), true,
           Blob().tag(9, {0xC0, 0x00, 0x14, 0x01, 0x05, 0x00}).end()},
          {"bytes beyond the format are dropped", Blob().tag(9, {1, 2, 3, 4, 5, 6, 7, 8}).end(), true,
           Blob().tag(9, {1, 2, 3, 4, 5, 6}).end()},
          {"no tag 9", Blob().tag(13, {7}).end(), false, Blob()},
      },
      [](HeapPart& p) { return tag_list::reencodeTag9(p.data(), p.size()); });
}

// ------------------------------------------------------------ no room after removal

TEST(TagListRewrites, NoRoomForTheRebuiltTagLosesTheOldOne) {
  // Tag 18 of 2 bytes closes the list 3 bytes short of the part's end: the
  // rebuilt tag needs one byte more, and an end tag behind it.
  const Bytes filler = counting(kPart - 4 - 6 - 4 - 3);
  // 4 + (4 + 2011) + 6 = 2025 bytes are used. No end tag is added: the 3 zero bytes left are too
  // few for one.
  const Bytes before = layout(Blob().tag(13, filler).tag(18, {0x01, 0x41}));
  HeapPart part(before);
  // The rebuilt tag would end at 2019 + 7 = 2026, and 4 bytes of end tag do not fit behind it. By
  // then the old tag is already removed, so only tag 13 is left.
  EXPECT_FALSE(tag_list::raiseTag18(part.data(), part.size()));
  EXPECT_EQ(tagsOf(part.bytes()), (std::vector<Tag>{{13, filler}}));

  HeapPart marked(before);
  uint8_t out = 0;
  // Marking does not lengthen the tag, and still 2025 + 4 bytes of end tag pass the 2028 of the
  // part.
  EXPECT_FALSE(tag_list::markTag18(marked.data(), marked.size(), &out));
  EXPECT_EQ(tagsOf(marked.bytes()), (std::vector<Tag>{{13, filler}}));
}

// ------------------------------------------------------------ mask triple

// A part-3 record: the id and length fields carry other bits above theirs.
Blob record3(uint16_t id, const Bytes& payload) {
  // Id 75 goes out as 0xC04B and a length of 4 as 0xF004, so a reader that does not mask the upper
  // bits finds neither the id nor the length. Payloads have to stay below 0x1000 bytes for the
  // length to survive.
  return Blob().u16(0xC000u | id).u16(0xF000u | static_cast<uint32_t>(payload.size())).bytes(payload);
}

TEST(TagListMaskTriple, ReadsAllThreeOrFails) {
  const Bytes mask67 = Bytes{3, 2, 8, 8, 4, 4, 0xA8, 0x12, 0x34, 0x56, 0x78};  // 3 x 2 cells 101010, pair
  struct Case {
    std::string name;
    Blob records;
    bool ok;
  };
  // A record with another id, such as 9, is stepped over. In the last case tag 72 announces 2
  // bytes and has 1, so it counts as missing.
  const Case cases[] = {
      {"all three", record3(75, {0, 7, 0, 9}).append(record3(9, {1})).append(record3(67, mask67)).append(record3(72, {0x42})),
       true},
      {"tag 72 missing", record3(75, {0, 7, 0, 9}).append(record3(67, mask67)), false},
      {"tag 75 cut short", record3(75, {0, 7, 0}).append(record3(67, mask67)).append(record3(72, {0x42})), false},
      {"a mask of 4096 cells", record3(75, {0, 7, 0, 9}).append(record3(67, {64, 64, 0, 0, 0, 0})).append(record3(72, {1})),
       false},
      {"a record that does not fit ends the walk",
       record3(75, {0, 7, 0, 9}).append(record3(67, mask67)).u16(72).u16(2).u8(1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The array ends with the last record, so a walk that relied on the announced length would
    // read past it.
    HeapPart records(c.records.vec());
    VCATag75 pair;
    VCATag72 byte;
    VCATag67 mask;
    EXPECT_EQ(tag_list::readMaskTriple(records.data(), records.size(), &pair, &byte, &mask), c.ok);
    if (c.ok) {
      EXPECT_EQ(pair.value1, 7);
      EXPECT_EQ(pair.value2, 9);
      EXPECT_EQ(byte.value, 0x42);
      EXPECT_EQ(mask.mask.columns, 3);
      EXPECT_EQ(mask.mask.cells[0], 0xA8);
      EXPECT_EQ(mask.mask.pair1, 0x1234);
      EXPECT_EQ(mask.mask.pair2, 0x5678);
    }
  }
}

// The output has no record headers: mask 11 bytes, pair 4, byte 1, in this order and not in the
// order of the arguments.
TEST(TagListMaskTriple, WritesMaskPairAndByteBackToBack) {
  VCATag67 mask;
  mask.mask.columns = 3;
  mask.mask.rows = 2;
  mask.mask.cellWidth = mask.mask.cellHeight = 8;
  mask.mask.originX = mask.mask.originY = 4;
  mask.mask.cells[0] = 0xA8;
  mask.mask.pair1 = 0x1234;
  mask.mask.pair2 = 0x5678;
  VCATag75 pair;
  pair.value1 = 7;
  pair.value2 = 9;
  VCATag72 byte;
  byte.value = 0x42;
  const Bytes expected = {3, 2, 8, 8, 4, 4, 0xA8, 0x12, 0x34, 0x56, 0x78, 0, 7, 0, 9, 0x42};
  HeapPart exact(Bytes(expected.size(), 0));
  uint32_t written = 0;
  ASSERT_TRUE(tag_list::writeMaskTriple(exact.data(), exact.size(), &pair, &byte, &mask, &written));
  EXPECT_EQ(exact.bytes(), expected);
  EXPECT_EQ(written, expected.size());
  HeapPart shorter(Bytes(expected.size() - 1, 0));
  // One byte less than the 16 needed is refused. This call leaves out the last argument; the count
  // of written bytes is optional.
  EXPECT_FALSE(tag_list::writeMaskTriple(shorter.data(), shorter.size(), &pair, &byte, &mask));
}

}  // namespace
