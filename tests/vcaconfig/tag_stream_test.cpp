// Tag stream framing: C_VCAConfigDecoder's walk, C_VCAConfigEncoder's framing
// and usedConfigLength.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "foundation/tracked_alloc.h"
#include "support/config_blob.h"
#include "vcaconfig/config_decoder.h"
#include "vcaconfig/config_encoder.h"
#include "vcaconfig/configuration.h"

using testblob::Blob;

namespace {

// Heap copy of exactly `size` bytes, so a read past the end shows under ASan.
std::unique_ptr<uint8_t[]> exactCopy(const std::vector<uint8_t>& bytes, size_t size) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size == 0 ? 1 : size]);
  // The guard matters for the empty vector, whose data() may be null; memcpy needs valid pointers
  // even when it copies nothing.
  if (size != 0) std::memcpy(copy.get(), bytes.data(), size);
  return copy;
}

// The length is 32 bits wide so that it can hold getFullLength() uncut. The defaulted comparison
// is what lets EXPECT_EQ compare whole vectors of tags.
struct Tag {
  uint16_t id;
  uint32_t length;
  bool operator==(const Tag&) const = default;
};

// Every tag a walk delivers.
std::vector<Tag> walk(const uint8_t* data, uint32_t size) {
  // A successful open already stands on the first tag, so the loop records before it calls
  // nextTag; a plain while loop on nextTag would lose that tag. If open fails, the result is an
  // empty vector, which is also what a stream without tags gives.
  std::vector<Tag> tags;
  C_VCAConfigDecoder decoder;
  if (decoder.open(C_BitReader(data, size))) {
    do {
      tags.push_back({decoder.getTagId(), decoder.getFullLength()});
    } while (decoder.nextTag());
  }
  return tags;
}

}  // namespace

TEST(TagStreamDecoder, StreamOfOnlyTheEndTagOpensWithItsVersionButNoTag) {
  // Numbers are stored high byte first, so the first four bytes read as 0x7A510009 and the last
  // four are the end tag. A false from open therefore doesn't mean that nothing was read: the
  // version stays available although there is no current tag.
  const Blob bytes{0x7A, 0x51, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00};
  C_VCAConfigDecoder decoder;
  EXPECT_FALSE(decoder.open(C_BitReader(bytes.data(), 8)));
  EXPECT_EQ(decoder.getVersion(), 0x7A510009u);
  EXPECT_FALSE(decoder.isValid());
}

TEST(TagStreamDecoder, FreshDecoderIsEmpty) {
  C_VCAConfigDecoder decoder;
  EXPECT_FALSE(decoder.isValid());
  EXPECT_EQ(decoder.getVersion(), 0u);
  EXPECT_EQ(decoder.getTagId(), 0);
  EXPECT_EQ(decoder.getLength(), 0);
  EXPECT_EQ(decoder.getPayload().size(), 0u);
  // Closing a decoder that was never opened counts as success.
  EXPECT_TRUE(decoder.close());
}

TEST(TagStreamDecoder, OneTagThenTheEnd) {
  // The layout is version in bytes 0 to 3, tag header in 4 to 7, payload in 8 to 10 and end tag in
  // 11 to 14, 15 bytes in all. That is why the tag start is checked at offset 4 and the payload at
  // offset 8.
  const Blob bytes = Blob()
                         .u32(0x7A510009)                 // version
                         .u16(13).u16(3).u8(1).u8(2).u8(3)  // tag 13, three payload bytes
                         .end();
  C_VCAConfigDecoder decoder;
  ASSERT_TRUE(decoder.open(C_BitReader(bytes.data(), bytes.size())));
  EXPECT_TRUE(decoder.isValid());
  EXPECT_EQ(decoder.getTagId(), 13);
  EXPECT_EQ(decoder.getLength(), 3);
  EXPECT_EQ(decoder.getTagStart(), bytes.data() + 4);
  C_BitReader payload = decoder.getPayload();
  ASSERT_EQ(payload.size(), 3u);
  EXPECT_EQ(payload.data(), bytes.data() + 8);
  EXPECT_FALSE(decoder.nextTag());
  EXPECT_FALSE(decoder.isValid());
  // Behind the end tag.
  EXPECT_EQ(decoder.listCursor().bytePosition(), bytes.size());
}

TEST(TagStreamDecoder, TagZeroWithALengthIsAnOrdinaryTag) {
  // The end of a list is id 0 together with length 0. An id of 0 alone must not stop the walk,
  // since here it carries four payload bytes.
  const Blob bytes = Blob().u32(0x00010001).tag(0, {1, 2, 3, 4}).end();
  EXPECT_EQ(walk(bytes.data(), bytes.size()), (std::vector<Tag>{{0, 4}}));
}

TEST(TagStreamDecoder, LengthBeyondTheBytesLeftEndsTheWalkWithLengthZero) {
  // Tag 15 claims ten bytes but only six follow. The walk has to drop the tag as a whole, and the
  // failed step must also clear what was known of tag 8, so that no caller reads a stale length or
  // payload.
  const Blob bytes = Blob().u32(0x7A510009).tag(8, {1}).u16(15).u16(10).fill(6, 0xAA);
  C_VCAConfigDecoder decoder;
  ASSERT_TRUE(decoder.open(C_BitReader(bytes.data(), bytes.size())));
  EXPECT_EQ(decoder.getTagId(), 8);
  EXPECT_FALSE(decoder.nextTag());
  EXPECT_FALSE(decoder.isValid());
  EXPECT_EQ(decoder.getLength(), 0);
  EXPECT_EQ(decoder.getPayload().size(), 0u);
}

TEST(TagStreamDecoder, TagWordOfLong0x8000FamilyTags) {
  struct Case {
    uint16_t id;
    std::vector<uint8_t> payload;
    uint32_t tagWord;
  };
  // A tag word exists when the id lies in 0x8000 to 0x8FFF and the payload is longer than four
  // bytes. It is the first four bytes, high byte first: 00 00 01 2C gives 0x012C, which is 300. In
  // the other cases getTagWord returns 0. The last row has five bytes, the shortest payload that
  // still yields a word.
  const Case cases[] = {
      {0x8101, {0x00, 0x00, 0x01, 0x2C, 5, 6, 7, 8, 9, 10, 11, 12}, 300},  // word, then more bytes
      {0x8101, {0x00, 0x00, 0x01, 0x2C}, 0},                             // four bytes: no word
      {0x9000, {0x00, 0x00, 0x01, 0x2C, 5, 6, 7, 8}, 0},                 // outside 0x8000..0x8FFF
      {0x8FFF, {0x12, 0x34, 0x56, 0x78, 0x9A}, 0x12345678},
  };
  for (const Case& c : cases) {
    const Blob bytes = Blob().u32(0x7A510F0B).tag(c.id, c.payload).end();
    C_VCAConfigDecoder decoder;
    ASSERT_TRUE(decoder.open(C_BitReader(bytes.data(), bytes.size()))) << c.id;
    EXPECT_EQ(decoder.getTagWord(), c.tagWord) << c.id;
    C_BitReader payload = decoder.getPayload();
    ASSERT_EQ(payload.size(), c.payload.size());
    EXPECT_EQ(std::memcmp(payload.data(), c.payload.data(), c.payload.size()), 0) << "payload keeps its first word";
  }
}

TEST(TagStreamDecoder, LongLengthFormInsideAPart) {
  // A 2028-byte part: version, tag 8 with the four-byte length form, tag 13,
  // end tag, zero bytes behind it.
  C_VCAContainer part;
  const Blob bytes = Blob()
                         .u32(0x7A510008)
                         .u16(8).u8(0x80).u8(0x00).u8(0x00).u8(0x05)  // tag 8, long length 5
                         .fill(5, 0x11)
                         .tag(13, {0, 1, 2})
                         .end();
  ASSERT_TRUE(part.assign(bytes.data(), bytes.size()));
  C_VCAConfigDecoder decoder;
  ASSERT_TRUE(decoder.open(C_BitReader(part.data(), C_VCAContainer::kSize)));
  EXPECT_EQ(decoder.getTagId(), 8);
  EXPECT_EQ(decoder.getLength(), 5);
  // The payload starts at 4 for the version, plus 2 for the id, plus 4 for the long length, so 10.
  // With the short form it would be 8.
  EXPECT_EQ(decoder.getPayload().data(), part.data() + 10);
  ASSERT_TRUE(decoder.nextTag());
  EXPECT_EQ(decoder.getTagId(), 13);
  // The zeros behind the end tag are not tags.
  EXPECT_FALSE(decoder.nextTag());
  EXPECT_EQ(decoder.listCursor().bytePosition(), bytes.size());
  // usedConfigLength stops in front of the end tag while the list cursor stops behind it, hence
  // the difference of four. Here the stream takes 4 + 11 + 7 + 4 = 26 bytes, so the used length is
  // 22.
  EXPECT_EQ(usedConfigLength(part.data(), C_VCAContainer::kSize), bytes.size() - 4);
}

TEST(TagStreamDecoder, ALengthOf0x10000OrMoreIsKeptWhole) {
  Blob bytes = Blob().u32(0x02000001).tag(0x0200, std::vector<uint8_t>(0x10005, 0x5A)).end();
  C_VCAConfigDecoder decoder;
  ASSERT_TRUE(decoder.open(C_BitReader(bytes.data(), bytes.size())));
  EXPECT_EQ(decoder.getFullLength(), 0x10005u);
  // getLength keeps just the low 16 bits: 0x10005 becomes 5. Code that sizes a copy has to use
  // getFullLength or the payload's own size.
  EXPECT_EQ(decoder.getLength(), 0x0005);  // the 16-bit view
  EXPECT_EQ(decoder.getPayload().size(), 0x10005u);
  EXPECT_FALSE(decoder.nextTag());
}

TEST(TagStreamDecoder, TruncationSweepDeliversOnlyWholeTags) {
  const Blob bytes = Blob()
                         .u32(0x7A510009)
                         .tag(8, std::vector<uint8_t>(7, 1))
                         .u16(9).u8(0x80).u8(0).u8(0).u8(3).u8(1).u8(2).u8(3)  // long form
                         .tag(0x8101, std::vector<uint8_t>(9, 2))
                         .end();
  const std::vector<Tag> all = {{8, 7}, {9, 3}, {0x8101, 9}};
  // The tags end at 15, 24 and 37 of 41 bytes. A tag counts as soon as its last payload byte is
  // there, even with no end tag behind it: 14 bytes deliver nothing, 15 deliver tag 8, and 30
  // deliver tags 8 and 9 but not the cut third one.
  const size_t ends[] = {4 + 4 + 7, 4 + 4 + 7 + 6 + 3, bytes.size() - 4};  // byte after each tag
  for (size_t size = 0; size <= bytes.size(); ++size) {
    auto copy = exactCopy(bytes, size);
    std::vector<Tag> expected;
    for (size_t i = 0; i < 3; ++i) {
      if (ends[i] <= size) expected.push_back(all[i]);
    }
    EXPECT_EQ(walk(copy.get(), static_cast<uint32_t>(size)), expected) << "size " << size;
    // Whatever the cut, the used length may not point past the bytes given, or a caller would read
    // or append beyond its buffer.
    EXPECT_LE(usedConfigLength(copy.get(), static_cast<uint32_t>(size)), size);
  }
}

TEST(TagStreamDecoder, OpenTagListHasNoVersion) {
  const Blob bytes = Blob().tag(5, {1, 2}).u32(0);
  C_VCAConfigDecoder decoder;
  // openTagList takes byte 0 as the start of a tag header. Calling open on these bytes would
  // consume tag 5's header as a version.
  ASSERT_TRUE(decoder.openTagList(C_BitReader(bytes.data(), bytes.size())));
  EXPECT_EQ(decoder.getVersion(), 0u);
  EXPECT_EQ(decoder.getTagId(), 5);
}

TEST(TagStreamDecoder, ReadNestedGivesPrefixAndInnerStream) {
  const Blob inner = testblob::stream(0x7A510009, Blob().tag(13, {1, 2, 3}));
  // The nested tag has id 16; its payload is one prefix byte, here 7, followed by a complete
  // stream with its own version.
  const Blob bytes = Blob().u32(0x7A510F0B).nested(inner, 7).tag(16, std::vector<uint8_t>{}).end();
  C_VCAConfigDecoder decoder;
  ASSERT_TRUE(decoder.open(C_BitReader(bytes.data(), bytes.size())));
  VCANested nested{};
  ASSERT_TRUE(decoder.readNested(&nested));
  EXPECT_EQ(nested.prefix, 7);
  ASSERT_EQ(nested.inner.size(), inner.size());
  EXPECT_EQ(std::memcmp(nested.inner.data(), inner.data(), inner.size()), 0);
  ASSERT_TRUE(decoder.nextTag());  // the empty tag 16
  C_BitReader reader;
  // The id is right, but an empty payload has no room for the prefix byte, so the read has to fail
  // on length alone.
  EXPECT_FALSE(decoder.readNestedConfig(&reader));
  EXPECT_FALSE(decoder.nextTag());
  // Another tag is refused.
  const Blob other = Blob().u32(1).tag(13, {1}).end();
  // A decoder can be opened again after its walk has ended; the new stream replaces the old one.
  ASSERT_TRUE(decoder.open(C_BitReader(other.data(), other.size())));
  EXPECT_FALSE(decoder.readNested(&nested));
}

TEST(TagStreamDecoder, FactoryObjectsUseTheTrackedAllocator) {
  const int64_t before = tracked::liveBlocks();
  C_VCAConfigDecoder_Base* decoder = C_VCAConfigDecoder::create();
  ASSERT_NE(decoder, nullptr);
  uint8_t buffer[8] = {};
  C_VCAConfigEncoder_Base* encoder = C_VCAConfigEncoder::create(C_BitWriter(buffer, sizeof(buffer)));
  ASSERT_NE(encoder, nullptr);
  // Each factory call accounts for exactly one tracked block. Both objects are deleted through
  // base class pointers, and the count returns to its start value only if those deletes also reach
  // the tracked allocator.
  EXPECT_EQ(tracked::liveBlocks(), before + 2);
  delete decoder;
  delete encoder;
  EXPECT_EQ(tracked::liveBlocks(), before);

  tracked::failAfter(0);
  // When memory runs out, create reports it with a null pointer, so callers have to check the
  // result.
  EXPECT_EQ(C_VCAConfigDecoder::create(), nullptr);
  tracked::failAfter(-1);
}

// ------------------------------------------------------------------ encoder

TEST(TagStreamEncoder, WritesAStreamTheDecoderReadsBack) {
  std::vector<uint8_t> buffer(64, 0xEE);
  C_VCAConfigEncoder encoder(C_BitWriter(buffer.data(), static_cast<uint32_t>(buffer.size())));
  const uint8_t payload[] = {9, 8, 7};
  ASSERT_TRUE(encoder.begin(0x7A510008));
  ASSERT_TRUE(encoder.putTag(13, payload, 3));
  // A null source is accepted as long as the length is 0.
  ASSERT_TRUE(encoder.putTag(15, nullptr, 0));
  ASSERT_TRUE(encoder.end());
  const std::vector<uint8_t> expected = Blob().u32(0x7A510008).tag(13, {9, 8, 7}).tag(15, Blob()).end();
  EXPECT_EQ(encoder.getWriter().bytesUsed(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
  // The stream takes 4 + 7 + 4 + 4 = 19 bytes; the fill value behind it shows that the encoder
  // wrote no further.
  EXPECT_EQ(buffer[expected.size()], 0xEE);
}

TEST(TagStreamEncoder, EndWritesFourZeroBytes) {
  uint8_t buffer[4] = {1, 1, 1, 1};
  C_VCAConfigEncoder encoder(C_BitWriter(buffer, 4));
  ASSERT_TRUE(encoder.end());
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
  // The first end used up all four bytes, so a second one finds no room.
  EXPECT_FALSE(encoder.end());
}

TEST(TagStreamEncoder, PutNestedWritesTheLengthOfPrefixAndInner) {
  std::vector<uint8_t> inner(100);
  for (size_t i = 0; i < inner.size(); ++i) inner[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> buffer(200);
  C_VCAConfigEncoder encoder(C_BitWriter(buffer.data(), 200));
  ASSERT_TRUE(encoder.putNested(inner.data(), 100, 1));
  // The length field covers the prefix byte and the inner bytes: 1 + 100 = 101, or 0x65. With the
  // four header bytes the tag takes 105.
  const std::vector<uint8_t> head = {0x00, 0x10, 0x00, 0x65, 0x01};
  EXPECT_TRUE(std::equal(head.begin(), head.end(), buffer.begin()));
  EXPECT_TRUE(std::equal(inner.begin(), inner.end(), buffer.begin() + 5));
  EXPECT_EQ(encoder.getWriter().bytesUsed(), 105u);

  C_BitWriter innerWriter(inner.data(), 100);
  ASSERT_TRUE(innerWriter.skipBytes(10));
  // This overload takes the inner length from what the writer has used, 10 bytes, and not from its
  // capacity of 100. The second tag starts at 105, so the low byte of its length is at 108.
  ASSERT_TRUE(encoder.putNested(innerWriter, 2));
  EXPECT_EQ(buffer[105 + 3], 11);  // length 10 + 1
}

TEST(TagStreamEncoder, LongPayloadsTakeTheFourByteLengthForm) {
  // 0x8000 is the smallest length that needs the long form, because the top bit of the short field
  // is the marker for it. The marker is set over the 31-bit length, giving 80 00 80 00, and the
  // header grows to six bytes, which the buffer fits exactly.
  std::vector<uint8_t> payload(0x8000, 0x33);
  std::vector<uint8_t> buffer(0x8000 + 6);
  C_VCAConfigEncoder encoder(C_BitWriter(buffer.data(), static_cast<uint32_t>(buffer.size())));
  ASSERT_TRUE(encoder.putTag(0x0200, payload.data(), 0x8000));
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 6),
            (std::vector<uint8_t>{0x02, 0x00, 0x80, 0x00, 0x80, 0x00}));
}

TEST(TagStreamEncoder, PutCurrentTagCopiesWholePayloads) {
  // A payload past 16 bits is copied whole, not by its 16-bit length view.
  const Blob source = Blob()
                          .u32(0x08000110)
                          .tag(13, {9, 8, 7})
                          .tag(15, Blob())
                          .tag(0x0200, std::vector<uint8_t>(0x10005, 0x5A))
                          .end();
  std::vector<uint8_t> buffer(source.size(), 0xEE);
  C_VCAConfigEncoder encoder(C_BitWriter(buffer.data(), static_cast<uint32_t>(buffer.size())));
  C_VCAConfigDecoder decoder;
  ASSERT_TRUE(decoder.open(C_BitReader(source.data(), source.size())));
  ASSERT_TRUE(encoder.begin(decoder.getVersion()));
  // The walk yields neither the version nor the end tag, so begin and end have to write them
  // around the loop. The loop tests last because open has already reached the first tag.
  do {
    ASSERT_TRUE(encoder.putCurrentTag(decoder)) << decoder.getTagId();
  } while (decoder.nextTag());
  ASSERT_TRUE(encoder.end());
  EXPECT_EQ(buffer, source.vec());

  // Without room for the whole tag (7 bytes) nothing is written.
  uint8_t small[6] = {};
  C_VCAConfigEncoder tight(C_BitWriter(small, sizeof small));
  // Opening again returns to tag 13, which needs 4 + 3 = 7 bytes.
  ASSERT_TRUE(decoder.open(C_BitReader(source.data(), source.size())));
  EXPECT_FALSE(tight.putCurrentTag(decoder));
  EXPECT_EQ(tight.getWriter().bytesUsed(), 0u);
}

TEST(TagStreamEncoder, NoRoomWritesNothing) {
  struct Case {
    const char* what;
    uint32_t size;
    int length;
    bool nullSource;
  };
  const Case cases[] = {
      {"header does not fit", 3, 0, false},
      {"payload does not fit", 6, 3, false},
      {"negative length", 64, -1, false},
      {"null source with a length", 64, 2, true},
  };
  const uint8_t payload[] = {1, 2, 3};
  for (const Case& c : cases) {
    std::vector<uint8_t> buffer(64, 0xEE);
    // The writer is told c.size while the buffer really has 64 bytes, so a write past the limit
    // lands in the fill bytes and is caught by the comparison below.
    C_VCAConfigEncoder encoder(C_BitWriter(buffer.data(), c.size));
    EXPECT_FALSE(encoder.putTag(13, c.nullSource ? nullptr : payload, c.length)) << c.what;
    // putNested has to refuse the same four conditions. In the second row it would need 4 + 1 + 4
    // = 9 bytes where 6 are allowed; the negative length is passed on as -1 so that adding one
    // doesn't turn it into a valid 0.
    EXPECT_FALSE(encoder.putNested(c.nullSource ? nullptr : payload, c.length < 0 ? -1 : c.length + 1, 0)) << c.what;
    EXPECT_EQ(encoder.getWriter().bytesUsed(), 0u) << c.what;
    EXPECT_EQ(buffer, std::vector<uint8_t>(64, 0xEE)) << c.what;
  }
}

TEST(TagStreamEncoder, PutRaw) {
  uint8_t buffer[4] = {};
  C_VCAConfigEncoder encoder(C_BitWriter(buffer, 4));
  EXPECT_TRUE(encoder.putRaw(nullptr, 0));
  EXPECT_FALSE(encoder.putRaw(nullptr, 1));
  const uint8_t bytes[] = {1, 2, 3, 4, 5};
  // The refused call must not use up any space, otherwise the four bytes that follow would no
  // longer fit.
  EXPECT_FALSE(encoder.putRaw(bytes, 5));
  EXPECT_TRUE(encoder.putRaw(bytes, 4));
  EXPECT_EQ(buffer[3], 4);
}

TEST(TagStreamEncoder, TypedPayloadIsMovedBehindItsHeader) {
  // Tag 0x8101 reserves six header bytes; a short payload gets a four-byte
  // header and moves two bytes back. Other tags reserve four.
  for (const uint16_t id : {uint16_t{0x8101}, uint16_t{13}}) {
    std::vector<uint8_t> buffer(32, 0);
    C_VCAConfigEncoder encoder(C_BitWriter(buffer.data(), 32));
    // The callback writes the payload before its length is known, so the header is filled in
    // afterwards. Five payload bytes end up behind a four-byte header for both ids, which gives
    // the nine bytes checked below.
    ASSERT_TRUE(encoder.putTyped(id, [](C_BitWriter& w) { return w.writeU32(0x0000012C) && w.writeU8(9); }));
    const std::vector<uint8_t> expected = Blob().tag(id, {0, 0, 1, 0x2C, 9});
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin())) << id;
    EXPECT_EQ(encoder.getWriter().bytesUsed(), 9u);
  }
  // A failing payload counts nothing as written.
  std::vector<uint8_t> buffer(8, 0);
  C_VCAConfigEncoder encoder(C_BitWriter(buffer.data(), 8));
  // Four of the eight bytes are reserved for the header, so the first number fits and the second
  // doesn't. What counts afterwards is the position, which has to stay at 0 so that the next tag
  // starts there.
  EXPECT_FALSE(encoder.putTyped(13, [](C_BitWriter& w) { return w.writeU32(1) && w.writeU32(2); }));
  EXPECT_EQ(encoder.getWriter().bytesUsed(), 0u);
}

TEST(TagStreamEncoder, SeekEndAppendsInPlaceOfTheEndTag) {
  C_VCAContainer part;
  const Blob first = testblob::stream(0x7A510009, Blob().tag(13, std::vector<uint8_t>(10, 1)));
  ASSERT_TRUE(part.assign(first.data(), first.size()));
  C_VCAConfigEncoder encoder(C_BitWriter(part.data(), C_VCAContainer::kSize));
  encoder.seekEnd();
  // The position is 4 + 4 + 10 = 18, the first byte of the end tag. The next putTag overwrites
  // that end tag, so end has to be called again to close the list.
  EXPECT_EQ(encoder.getWriter().bytePosition(), 18u);
  const uint8_t more[] = {5};
  ASSERT_TRUE(encoder.putTag(15, more, 1));
  ASSERT_TRUE(encoder.end());
  EXPECT_EQ(walk(part.data(), C_VCAContainer::kSize), (std::vector<Tag>{{13, 10}, {15, 1}}));

  C_BitWriter sub = encoder.subWriter(4);
  // The offset counts from the encoder's current position, and the new writer starts with a
  // position of its own at 0.
  EXPECT_EQ(sub.data(), part.data() + encoder.getWriter().bytePosition() + 4);
  EXPECT_EQ(sub.bytePosition(), 0u);
  // The encoder has already moved on, so an offset of the full part size lies past the end. The
  // result is a writer of size 0, not one that points outside the part.
  EXPECT_EQ(encoder.subWriter(C_VCAContainer::kSize).size(), 0u);
}

// ------------------------------------------------------------ usedConfigLength

TEST(UsedConfigLength, Cases) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t expected;
  };
  // The expected value is the offset of the end tag, or the whole size when the walk meets a tag
  // that is cut short or finds no end tag. One tag of 10 bytes gives 4 + 4 + 10 = 18. A version of
  // 0 doesn't get its tags walked and gives 4. In the row with length 0x7FFFFFFF the sum of
  // position and length must not overflow; the result is limited to the 14 bytes present.
  const Case cases[] = {
      {"version, one tag of 10 bytes, end", Blob().u32(0x7A510009).tag(13, std::vector<uint8_t>(10)).end(), 18},
      {"version 0", Blob().u32(0).tag(13, {1}).end(), 4},
      {"no end tag", Blob().u32(1).tag(13, {1, 2}), 10},
      {"header cut short", Blob().u32(1).tag(13, {1}).u8(0).u8(13), 11},
      {"length passes the size", Blob().u32(1).u16(13).u16(100).fill(10, 0), 18},
      {"long form", Blob().u32(1).u16(8).u32(0x80000002).u8(1).u8(2).end(), 12},
      {"long form cut in its length", Blob().u32(1).u16(8).u8(0x80).u8(0).u8(0), 9},
      {"largest 31-bit length", Blob().u32(1).u16(8).u32(0xFFFFFFFF).fill(4, 0), 14},
      {"only the version", Blob().u32(1), 4},
      {"under four bytes", Blob{0x7A, 0x51, 0x00}, 3},
      {"nothing", Blob(), 0},
  };
  for (const Case& c : cases) {
    auto copy = exactCopy(c.bytes, c.bytes.size());
    EXPECT_EQ(usedConfigLength(copy.get(), static_cast<uint32_t>(c.bytes.size())), c.expected) << c.what;
  }
  // A null pointer yields 0 whatever size is passed with it.
  EXPECT_EQ(usedConfigLength(nullptr, 100), 0u);
}
