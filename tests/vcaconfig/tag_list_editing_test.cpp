// The basic tag-list edits: version stamp, append, copy, remove, shorten,
// template and presence flags, compared byte for byte over whole parts held
// in exact-size heap arrays.
#include "vcaconfig/tag_list_editing.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tag_list_part.h"
#include "vcaconfig/config_decoder.h"

namespace {

using tagpart::Blob;
using tagpart::Bytes;
using tagpart::counting;
using tagpart::HeapPart;
using tagpart::kPart;
using tagpart::layout;
using tagpart::overlay;

// The ids and payload lengths the decoder yields.
std::vector<std::pair<uint16_t, uint32_t>> walk(const Bytes& part) {
  std::vector<std::pair<uint16_t, uint32_t>> tags;
  C_VCAConfigDecoder decoder;
  if (decoder.open(C_BitReader(part.data(), static_cast<uint32_t>(part.size())))) {
    do {
      tags.emplace_back(decoder.getTagId(), decoder.getFullLength());
    } while (decoder.nextTag());
  }
  return tags;
}

// ------------------------------------------------------------ listEnd, stamp

TEST(TagListEnd, ComesFromTheWalkEvenForVersionZero) {
  // A version word of 0 does not end the list here.
  const Bytes bytes = layout(Blob().tag(9, {1, 2}).end(), 32, 0);
  HeapPart part(bytes);
  EXPECT_EQ(tag_list::listEnd(part.data(), part.size()), 10u);
  EXPECT_EQ(tag_list::listEnd(part.data(), 3), 0u);
  EXPECT_EQ(tag_list::listEnd(nullptr, 32), 0u);
}

TEST(TagListEnd, StopsAtATagThatDoesNotFit) {
  // Tag 13 claims 0x500 bytes: the list ends in front of it.
  const Bytes bytes = layout(Blob().tag(9, {1, 2}).u16(13).u16(0x500).u8(7), 40);
  HeapPart part(bytes);
  EXPECT_EQ(tag_list::listEnd(part.data(), part.size()), 10u);
}

TEST(TagListStamp, WritesTheVersionBigEndian) {
  HeapPart part(layout(Blob().end(), 8));
  tag_list::stampVersion(part.data(), 0x00070103);
  EXPECT_EQ(part.bytes(), (Bytes{0x00, 0x07, 0x01, 0x03, 0, 0, 0, 0}));
  tag_list::stampVersion(nullptr, 1);  // nothing to write to
}

// ------------------------------------------------------------ removeTags

TEST(TagListRemove, KeepsTheUnlistedTagsInOrder) {
  const Bytes before = layout(
      Blob().tag(14, {0xA1, 0xA2, 0xA3}).tag(9, {0x91, 0x92}).tag(15, {0xF1}).tag(13, {0xD1, 0xD2, 0xD3}).end());
  HeapPart part(before);
  const uint16_t ids[] = {15, 14};
  tag_list::removeTags(part.data(), part.size(), ids, 2);
  // The bytes behind the new end tag are left as they were.
  EXPECT_EQ(part.bytes(), overlay(before, Blob().tag(9, {0x91, 0x92}).tag(13, {0xD1, 0xD2, 0xD3}).end()));
  EXPECT_EQ(walk(part.bytes()), (std::vector<std::pair<uint16_t, uint32_t>>{{9, 2}, {13, 3}}));
}

TEST(TagListRemove, Cases) {
  struct Case {
    std::string name;
    Blob tags;
    std::vector<uint16_t> ids;
    Blob after;  // the list and end tag written over the start of the part
  };
  const Case cases[] = {
      {"nothing listed", Blob().tag(9, {1}).tag(13, {2}).end(), {}, Blob().tag(9, {1}).tag(13, {2}).end()},
      {"every tag of a repeated id", Blob().tag(9, {1}).tag(13, {2}).tag(9, {3}).end(), {9},
       Blob().tag(13, {2}).end()},
      {"every tag", Blob().tag(9, {1}).tag(13, {2}).end(), {13, 9}, Blob().end()},
      {"an ordinary tag 0", Blob().tag(0, {1, 2, 3, 4}).tag(13, {2}).end(), {0}, Blob().tag(13, {2}).end()},
      // Header as stored: 00 08 80 00 00 05 and five bytes.
      {"a long-form tag moves with its header", Blob().tag(9, {1}).u16(8).u32(0x80000005).u32(0x01020304).u8(5).end(),
       {9}, Blob().u16(8).u32(0x80000005).u32(0x01020304).u8(5).end()},
      // The bad header is overwritten by the renewed end tag.
      {"a tag that does not fit is cut off", Blob().tag(9, {1}).u16(13).u16(0x500).u8(7), {},
       Blob().tag(9, {1}).end()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes before = layout(c.tags, 64);
    HeapPart part(before);
    tag_list::removeTags(part.data(), part.size(), c.ids.data(), static_cast<uint32_t>(c.ids.size()));
    EXPECT_EQ(part.bytes(), overlay(before, c.after));
  }
}

TEST(TagListRemove, PartWithoutRoomForAVersionIsLeftAlone) {
  HeapPart part(Bytes{0xAA, 0xBB, 0xCC});
  const uint16_t ids[] = {9};
  tag_list::removeTags(part.data(), part.size(), ids, 1);
  tag_list::shortenTags(part.data(), part.size(), nullptr, 0);
  EXPECT_EQ(part.bytes(), (Bytes{0xAA, 0xBB, 0xCC}));
}

// ------------------------------------------------------------ shortenTags

TEST(TagListShorten, Cases) {
  struct Case {
    std::string name;
    Blob tags;
    std::vector<tag_list::TagLength> pairs;
    Blob after;
  };
  const Case cases[] = {
      {"cut to two bytes, the next tag moves down", Blob().tag(9, {1, 2, 3, 4, 5}).tag(13, {6}).end(), {{9, 2}},
       Blob().tag(9, {1, 2}).tag(13, {6}).end()},
      {"the last matching pair counts", Blob().tag(9, {1, 2, 3, 4, 5}).end(), {{9, 4}, {13, 0}, {9, 1}},
       Blob().tag(9, {1}).end()},
      {"never above the tag's own length", Blob().tag(9, {1, 2, 3}).tag(13, {6}).end(), {{9, 50}},
       Blob().tag(9, {1, 2, 3}).tag(13, {6}).end()},
      {"to nothing", Blob().tag(9, {1, 2, 3}).end(), {{9, 0}}, Blob().tag(9, {}).end()},
      {"every tag of the id", Blob().tag(9, {1, 2, 3}).tag(13, {6}).tag(9, {7, 8}).end(), {{9, 1}},
       Blob().tag(9, {1}).tag(13, {6}).tag(9, {7}).end()},
      // An empty tag 0 would read as the end tag and hide tag 13.
      {"a tag 0 cut to nothing goes", Blob().tag(0, {1, 2, 3, 4}).tag(13, {6}).end(), {{0, 0}},
       Blob().tag(13, {6}).end()},
      {"a long-form tag gets a short header", Blob().u16(8).u32(0x80000005).u32(0x01020304).u8(5).end(), {{8, 3}},
       Blob().tag(8, {1, 2, 3}).end()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes before = layout(c.tags, 64);
    HeapPart part(before);
    tag_list::shortenTags(part.data(), part.size(), c.pairs.data(), static_cast<uint32_t>(c.pairs.size()));
    EXPECT_EQ(part.bytes(), overlay(before, c.after));
  }
}

// ------------------------------------------------------------ a full part

// Tags filling the part up to `slack` bytes before its end; the slack holds
// 0xFF bytes, which no walk takes for a tag.
Bytes fullPart(uint32_t slack) {
  const uint32_t tagBytes = kPart - 4 - slack;
  Blob tags = Blob().tag(9, counting(96)).tag(13, counting(tagBytes - 100 - 4));
  tags.fill(slack, 0xFF);
  return layout(tags);
}

TEST(TagListFullPart, RemoveAndShortenWriteOnlyTheEndTagBytesThatFit) {
  for (uint32_t slack = 0; slack <= 5; ++slack) {
    SCOPED_TRACE("slack " + std::to_string(slack));
    const Bytes before = fullPart(slack);
    ASSERT_EQ(before.size(), kPart);
    ASSERT_EQ(tag_list::listEnd(before.data(), kPart), kPart - slack);
    // As many zero bytes as fit, at most the four of an end tag.
    Bytes expected = before;
    for (uint32_t i = 0; i < slack && i < 4; ++i) expected[kPart - slack + i] = 0;

    const uint16_t absent[] = {77};
    HeapPart removed(before);
    tag_list::removeTags(removed.data(), removed.size(), absent, 1);
    EXPECT_EQ(removed.bytes(), expected);

    const tag_list::TagLength same[] = {{9, 96}};
    HeapPart shortened(before);
    tag_list::shortenTags(shortened.data(), shortened.size(), same, 1);
    EXPECT_EQ(shortened.bytes(), expected);

    // The edited part is still read as the same two tags.
    EXPECT_EQ(walk(removed.bytes()).size(), 2u);
  }
}

TEST(TagListFullPart, RemovingATagOfAFullPartEndsTheListBehindTheRest) {
  const Bytes before = fullPart(0);
  HeapPart part(before);
  const uint16_t ids[] = {9};
  tag_list::removeTags(part.data(), part.size(), ids, 1);
  const uint32_t rest = kPart - 4 - 100;
  EXPECT_EQ(part.bytes(), overlay(before, Blob().tag(13, counting(rest - 4)).end()));

  HeapPart cut(before);
  const tag_list::TagLength pairs[] = {{9, 0}};
  tag_list::shortenTags(cut.data(), cut.size(), pairs, 1);
  EXPECT_EQ(cut.bytes(), overlay(before, Blob().tag(9, {}).tag(13, counting(rest - 4)).end()));
}

// ------------------------------------------------------------ appendTag(s)

TEST(TagListAppend, NeedsRoomForTheTagAndANewEndTag) {
  struct Case {
    uint32_t room;  // from the end of the list to the end of the part
    uint32_t payload;
    bool fits;
  };
  const Case cases[] = {{6, 0, false}, {7, 0, false}, {8, 0, true}, {11, 4, false}, {12, 4, true}, {40, 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("room " + std::to_string(c.room) + ", payload " + std::to_string(c.payload));
    const Bytes before = layout(Blob(), 4 + c.room);
    HeapPart part(before);
    const Bytes tag = Blob().tag(23, counting(c.payload)).vec();
    EXPECT_EQ(tag_list::appendTag(part.data(), part.size(), tag.data()), c.fits);
    EXPECT_EQ(part.bytes(), c.fits ? layout(Blob().tag(23, counting(c.payload)).end(), 4 + c.room) : before);
  }
}

TEST(TagListAppend, WritesBehindTheListOverStaleBytes) {
  // Stale bytes of an earlier list lie behind the end tag.
  const Bytes before = layout(Blob().tag(9, {1}).end().fill(6, 0xEE), 40);
  HeapPart part(before);
  const Bytes tags = Blob().tag(13, {2, 3}).tag(14, {}).vec();
  ASSERT_TRUE(tag_list::appendTags(part.data(), part.size(), tags.data(), static_cast<uint32_t>(tags.size())));
  EXPECT_EQ(part.bytes(), overlay(before, Blob().tag(9, {1}).tag(13, {2, 3}).tag(14, {}).end()));
}

TEST(TagListAppend, NoTagAndBadArguments) {
  const Bytes before = layout(Blob().tag(9, {1}).end(), 32);
  HeapPart part(before);
  EXPECT_TRUE(tag_list::appendTag(part.data(), part.size(), nullptr));
  EXPECT_FALSE(tag_list::appendTags(part.data(), part.size(), nullptr, 4));
  EXPECT_TRUE(tag_list::appendTags(part.data(), part.size(), nullptr, 0));  // renews the end tag only
  EXPECT_EQ(part.bytes(), before);
  // A header whose length field has bit 15 set names more bytes than any part
  // holds: refused without reading behind the header.
  HeapPart header(Bytes{0x00, 0x09, 0x80, 0x00});
  EXPECT_FALSE(tag_list::appendTag(part.data(), part.size(), header.data()));
  EXPECT_EQ(part.bytes(), before);
}

// ------------------------------------------------------------ copyTags

TEST(TagListCopy, CopiesEveryListedTagInSourceOrder) {
  const Bytes source = layout(Blob()
                                  .tag(0, {0x01, 0x02, 0x03, 0x04})
                                  .tag(23, {0x02, 0xA1})
                                  .tag(5, {1, 2, 3, 4, 5, 6})
                                  .tag(23, {0x02, 0xB1})
                                  .tag(0, {0x05, 0x06, 0x07, 0x08})
                                  .end());
  const Bytes target = layout(Blob().tag(9, {0x99}).end(), 128, 0x00070103);
  HeapPart from(source);
  HeapPart to(target);
  const uint16_t ids[] = {0, 23};
  EXPECT_TRUE(tag_list::copyTags(to.data(), to.size(), from.data(), from.size(), ids, 2));
  EXPECT_EQ(to.bytes(), layout(Blob()
                                   .tag(9, {0x99})
                                   .tag(0, {0x01, 0x02, 0x03, 0x04})
                                   .tag(23, {0x02, 0xA1})
                                   .tag(23, {0x02, 0xB1})
                                   .tag(0, {0x05, 0x06, 0x07, 0x08})
                                   .end(),
                               128, 0x00070103));
  EXPECT_EQ(from.bytes(), source);
}

TEST(TagListCopy, StopsAtTheFirstTagThatDoesNotFitAndKeepsTheOnesBefore) {
  const Bytes source = layout(Blob().tag(23, {1, 2}).tag(23, counting(10)).tag(23, {3}).end());
  // Room for the first tag (6 bytes) and an end tag, not for the second (14 + 4).
  const Bytes target = layout(Blob().end(), 4 + 6 + 12);
  HeapPart from(source);
  HeapPart to(target);
  const uint16_t ids[] = {23};
  EXPECT_FALSE(tag_list::copyTags(to.data(), to.size(), from.data(), from.size(), ids, 1));
  EXPECT_EQ(to.bytes(), layout(Blob().tag(23, {1, 2}).end(), 4 + 6 + 12));
}

TEST(TagListCopy, AnIdListedTwiceCopiesTheTagTwice) {
  const Bytes source = layout(Blob().tag(23, {1}).end(), 32);
  HeapPart from(source);
  HeapPart to(layout(Blob().end(), 32));
  const uint16_t ids[] = {23, 23};
  EXPECT_TRUE(tag_list::copyTags(to.data(), to.size(), from.data(), from.size(), ids, 2));
  EXPECT_EQ(to.bytes(), layout(Blob().tag(23, {1}).tag(23, {1}).end(), 32));
}

TEST(TagListCopy, IntoTheSameArrayCopiesOnlyTheTagsThatWereThere) {
  const Bytes before = layout(Blob().tag(9, {1}).tag(13, {2}).end(), 64);
  HeapPart part(before);
  const uint16_t ids[] = {9};
  EXPECT_TRUE(tag_list::copyTags(part.data(), part.size(), part.data(), part.size(), ids, 1));
  EXPECT_EQ(part.bytes(), layout(Blob().tag(9, {1}).tag(13, {2}).tag(9, {1}).end(), 64));
}

// ------------------------------------------------------------ setTagToTemplate

TEST(TagListTemplate, Cases) {
  const Bytes templ = {0x00, 0x00, 0x14, 0x00};
  struct Case {
    std::string name;
    Blob tags;
    uint32_t size;
    bool ok;
    Blob after;  // the whole part on success, zero-filled behind it
  };
  const Case cases[] = {
      {"old values stay, the template adds the rest", Blob().tag(9, {0xC0, 0x00, 0x14}).tag(13, {7}).end(), 64,
       true, Blob().tag(13, {7}).tag(9, {0xC0, 0x00, 0x14, 0x00})},
      {"without the tag the template is appended", Blob().tag(13, {7}).end(), 64, true,
       Blob().tag(13, {7}).tag(9, {0x00, 0x00, 0x14, 0x00})},
      {"a payload longer than the template fails", Blob().tag(9, {1, 2, 3, 4, 5}).end(), 64, false, Blob()},
      {"each old tag is laid over the template in order",
       Blob().tag(9, {0xA1, 0xA2, 0xA3}).tag(13, {7}).tag(9, {0xB1}).end(), 64, true,
       Blob().tag(13, {7}).tag(9, {0xB1, 0xA2, 0xA3, 0x00})},
      // Checked before anything moves: the first tag 9 stays in place.
      {"a long tag after a short one leaves the part whole", Blob().tag(9, {1}).tag(13, {7}).tag(9, counting(5)).end(),
       64, false, Blob()},
      // List without tag 9: 4 + 5 = 9; the new tag and an end tag need 12 more.
      {"no room for the new tag and an end tag", Blob().tag(13, {7}).tag(9, {1}).end(), 9 + 11, false, Blob()},
      {"exactly room for the new tag and an end tag", Blob().tag(13, {7}).tag(9, {1}).end(), 9 + 12, true,
       Blob().tag(13, {7}).tag(9, {1, 0x00, 0x14, 0x00})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes before = layout(c.tags, c.size);
    HeapPart part(before);
    EXPECT_EQ(tag_list::setTagToTemplate(part.data(), part.size(), 9, templ.data(), 4), c.ok);
    EXPECT_EQ(part.bytes(), c.ok ? layout(c.after, c.size) : before);
  }
}

TEST(TagListTemplate, ClearsEverythingBehindTheNewTag) {
  const Bytes before = layout(Blob().tag(9, {1}).tag(13, counting(8)).end().fill(10, 0xEE), 64);
  HeapPart part(before);
  const uint8_t templ[] = {0, 2};
  ASSERT_TRUE(tag_list::setTagToTemplate(part.data(), part.size(), 9, templ, 2));
  EXPECT_EQ(part.bytes(), layout(Blob().tag(13, counting(8)).tag(9, {1, 2}), 64));
}

TEST(TagListTemplate, RefusesABadTemplateWithoutChangingThePart) {
  const Bytes before = layout(Blob().tag(9, {1}).end(), 128);
  HeapPart part(before);
  const Bytes templ = counting(61);
  EXPECT_FALSE(tag_list::setTagToTemplate(part.data(), part.size(), 9, templ.data(), 61));
  EXPECT_FALSE(tag_list::setTagToTemplate(part.data(), part.size(), 9, nullptr, 2));
  EXPECT_EQ(part.bytes(), before);
  // 60 bytes is the largest template.
  EXPECT_TRUE(tag_list::setTagToTemplate(part.data(), part.size(), 9, templ.data(), 60));
  Bytes payload = counting(60);
  EXPECT_EQ(part.bytes(), layout(Blob().tag(9, payload), 128));
}

// ------------------------------------------------------------ flagPresentTags

TEST(TagListFlags, OrsTheFlagIntoTheEntriesOfPresentTags) {
  HeapPart part(layout(Blob().tag(9, {1}).tag(13, {}).tag(9, {2}).end(), 32));
  uint32_t entries[] = {18, 9, 0x20009, 13};
  EXPECT_TRUE(tag_list::flagPresentTags(part.data(), part.size(), entries, 4, 0x10000));
  EXPECT_EQ(entries[0], 18u);
  EXPECT_EQ(entries[1], 0x10009u);
  EXPECT_EQ(entries[2], 0x30009u);  // the low 16 bits decide
  EXPECT_EQ(entries[3], 0x1000Du);
}

}  // namespace
