// The rule-engine script tag: ExtractREScript and PutREScript over the outer
// blob (six caller bytes, u16 stream length, stream, eight zero bytes), the
// gzip and plain forms, and writeScriptTag.
#include "vcaconfig/script_tag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/unzip.h"
#include "support/config_blob.h"
#include "vcaconfig/config_decoder.h"
#include "vcaconfig/config_encoder.h"
#include "vcaconfig/vcaconfig_texts.h"
#include "library_log_fixture.h"
#include "stream_tags.h"

namespace {

using testblob::Blob;
using Bytes = std::vector<uint8_t>;
namespace texts = vcaconfig_texts;

constexpr uint8_t kGuard = 0xEE;

// The outer blob around `stream`: six caller bytes 01..06, the u16 length,
// the stream, eight zero bytes.
Bytes blobAround(const Bytes& stream) {
  Blob b;
  b.u8(1).u8(2).u8(3).u8(4).u8(5).u8(6).u16(static_cast<uint32_t>(stream.size())).bytes(stream).fill(8, 0);
  return b;
}

Bytes gzipOf(const std::string& text, bool withZero = true) {
  Bytes out(4096);
  int length = static_cast<int>(out.size());
  const int n = static_cast<int>(text.size()) + (withZero ? 1 : 0);
  EXPECT_EQ(ZipMemory(out.data(), &length, reinterpret_cast<const unsigned char*>(text.c_str()), n), 1);
  out.resize(static_cast<size_t>(length));
  return out;
}

// Tag 17 payload: kind 1, value, encoding, data.
Bytes scriptPayload(uint8_t encoding, const Bytes& data, uint16_t value = 0) {
  return Blob().u8(1).u16(value).u8(encoding).bytes(data);
}
Bytes plainData(const std::string& text) {
  Bytes data(text.begin(), text.end());
  data.push_back(0);
  return data;
}
Bytes gzipData(const std::string& text) {
  return Blob().u16(static_cast<uint32_t>(text.size() + 1)).bytes(gzipOf(text));
}

// Deterministic characters 1..255, hard to compress.
std::string noiseText(size_t n) {
  std::string s(n, 'x');
  uint32_t state = 0x2468ACE1u;
  for (char& c : s) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(1 + (state >> 16) % 255);
  }
  return s;
}

struct Extracted {
  int result;
  std::string text;  // up to the first zero of the room
  Bytes raw;         // the room and guard bytes on both sides
};

// ExtractREScript into a room of `size` bytes filled with 'g', between guards.
Extracted extract(const Bytes& blob, int size) {
  Bytes buffer(static_cast<size_t>(size) + 2, kGuard);
  std::memset(buffer.data() + 1, 'g', static_cast<size_t>(size));
  char* room = reinterpret_cast<char*>(buffer.data() + 1);
  Extracted e;
  e.result = ExtractREScript(blob.data(), static_cast<int>(blob.size()), size == 0 ? nullptr : room, size);
  EXPECT_EQ(buffer.front(), kGuard) << "written before the buffer";
  EXPECT_EQ(buffer.back(), kGuard) << "written past the buffer";
  e.text = std::string(room, strnlen(room, static_cast<size_t>(size)));
  e.raw = buffer;
  return e;
}

// The stream inside a blob, as PutREScript left it.
Bytes streamOf(const Bytes& blob) {
  const size_t length = (static_cast<size_t>(blob[6]) << 8) | blob[7];
  return Bytes(blob.begin() + 8, blob.begin() + 8 + static_cast<std::ptrdiff_t>(length));
}

using streamtags::Tag;
std::vector<Tag> tagsOf(const Bytes& stream, uint32_t* version = nullptr) {
  return streamtags::tagsOf(stream.data(), stream.size(), version);
}

using ScriptTagLog = LibraryLogTest;

// ------------------------------------------------------------- PutREScript

TEST_F(ScriptTagLog, PutStoresGzipTagAndExtractGivesTheTextBack) {
  Bytes blob = blobAround(testblob::stream(0x08000110, Blob().tag(23, {2, 7})));
  int length = static_cast<int>(blob.size());
  blob.resize(400, 0);
  ASSERT_EQ(PutREScript(blob.data(), &length, static_cast<int>(blob.size()), "0123456789"), 1);

  uint32_t version = 0;
  const std::vector<Tag> tags = tagsOf(streamOf(blob), &version);
  EXPECT_EQ(version, 0x08000110u);
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0].id, 23);  // the other tags keep their order, tag 17 goes last
  EXPECT_EQ(tags[0].payload, (Bytes{2, 7}));
  ASSERT_EQ(tags[1].id, 17);
  const Bytes& p = tags[1].payload;
  ASSERT_GE(p.size(), 8u);
  EXPECT_EQ(Bytes(p.begin(), p.begin() + 6), (Bytes{1, 0, 0, 1, 0x00, 0x0B}));  // kind, value, gzip, n = 11
  EXPECT_EQ(p[6], 0x1F);  // a gzip member follows
  EXPECT_EQ(p[7], 0x8B);
  // Head, length and tail of the blob.
  EXPECT_EQ(Bytes(blob.begin(), blob.begin() + 6), (Bytes{1, 2, 3, 4, 5, 6}));
  const size_t streamLength = streamOf(blob).size();
  EXPECT_EQ(static_cast<size_t>(length), streamLength + 16);
  EXPECT_EQ(Bytes(blob.begin() + 8 + static_cast<std::ptrdiff_t>(streamLength), blob.begin() + length), Bytes(8, 0));

  const Extracted e = extract(Bytes(blob.begin(), blob.begin() + length), 64);
  EXPECT_EQ(e.result, 1);
  EXPECT_EQ(e.text, "0123456789");
  EXPECT_EQ(logText(), "");
}

TEST_F(ScriptTagLog, PutReplacesEveryOldScriptTag) {
  const Bytes stream = testblob::stream(
      0x08000107, Blob().tag(17, scriptPayload(0, plainData("old"))).tag(14, {9}).tag(17, scriptPayload(0, plainData("x"))));
  Bytes blob = blobAround(stream);
  int length = static_cast<int>(blob.size());
  blob.resize(512, 0);
  ASSERT_EQ(PutREScript(blob.data(), &length, static_cast<int>(blob.size()), "new"), 1);
  const std::vector<Tag> tags = tagsOf(streamOf(blob));
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0].id, 14);
  EXPECT_EQ(tags[1].id, 17);
  EXPECT_EQ(extract(Bytes(blob.begin(), blob.begin() + length), 16).text, "new");
}

TEST_F(ScriptTagLog, PutStartsANewStreamWhenTheBlobHasNone) {
  // Length 0, and a stream of a version with no tag: neither opens.
  for (const Bytes& stream : {Bytes{}, testblob::stream(0x08000107).vec()}) {
    Bytes blob = blobAround(stream);
    int length = static_cast<int>(blob.size());
    blob.resize(256, 0);
    ASSERT_EQ(PutREScript(blob.data(), &length, static_cast<int>(blob.size()), "a"), 1);
    uint32_t version = 0;
    const std::vector<Tag> tags = tagsOf(streamOf(blob), &version);
    EXPECT_EQ(version, 0x08000110u);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].id, 17);
  }
}

TEST_F(ScriptTagLog, PutFailuresLeaveLengthAndBlobAsTheyWere) {
  const Bytes good = blobAround(testblob::stream(0x08000110, Blob().tag(23, {2, 7})));
  // A stream of 2400 bytes or more cannot be re-encoded into the work area.
  const Bytes big = blobAround(testblob::stream(0x08000110, Blob().tag(90, Bytes(2396, 1))));
  Bytes longLength = good;
  longLength[7] = static_cast<uint8_t>(longLength[7] + 9);  // L reaches past the blob
  const std::string tooLong(2000, 'a');                        // 2001 bytes with the zero
  const std::string incompressible = noiseText(1999);
  struct Case {
    const char* name;
    Bytes blob;
    int capacity;
    std::string text;
    std::string log;
  };
  const Case cases[] = {
      {"text over 1999 characters", good, 4096, tooLong, "Wrong length of scriptBuffer to write 2001\n"},
      {"member over 1998 bytes", good, 4096, incompressible, "Failed to zip script\n"},
      {"tag not copied", big, 8192, "a", "Failed to put tag "},
      {"stream length past the blob", longLength, 4096, "a", ""},
      {"no room for the new stream", good, static_cast<int>(good.size()) + 10, "a", ""},
      {"capacity under 16", good, 15, "a", ""},
      {"blob of 7 bytes", Bytes(good.begin(), good.begin() + 7), 4096, "a", ""},
  };
  for (const Case& c : cases) {
    restartLog();
    Bytes blob = c.blob;
    blob.resize(static_cast<size_t>(c.capacity) + 32, 0x5A);
    const Bytes before = blob;
    int length = static_cast<int>(c.blob.size());
    EXPECT_EQ(PutREScript(blob.data(), &length, c.capacity, c.text.c_str()), 0) << c.name;
    EXPECT_EQ(length, static_cast<int>(c.blob.size())) << c.name;
    EXPECT_EQ(blob, before) << c.name;
    EXPECT_EQ(logText(), c.log) << c.name;
  }
}

TEST(ScriptTag, PutRefusesNullArguments) {
  Bytes blob = blobAround(testblob::stream(0x08000110, Blob().tag(23, {2, 7})));
  int length = static_cast<int>(blob.size());
  EXPECT_EQ(PutREScript(nullptr, &length, 100, "a"), 0);
  EXPECT_EQ(PutREScript(blob.data(), nullptr, 100, "a"), 0);
  EXPECT_EQ(PutREScript(blob.data(), &length, 100, nullptr), 0);
  EXPECT_EQ(length, static_cast<int>(blob.size()));
}

TEST(ScriptTag, PutTakesTheLongestScript) {
  // 1999 characters and the zero: the largest text, in a compressible form.
  const std::string text(1999, 'r');
  Bytes blob = blobAround({});
  int length = static_cast<int>(blob.size());
  blob.resize(4096, 0);
  ASSERT_EQ(PutREScript(blob.data(), &length, static_cast<int>(blob.size()), text.c_str()), 1);
  EXPECT_EQ(extract(Bytes(blob.begin(), blob.begin() + length), 2000).text, text);
}

// --------------------------------------------------------- ExtractREScript

TEST_F(ScriptTagLog, ExtractOfAStreamWithoutScriptLeavesTheBufferUntouched) {
  const Extracted e = extract(blobAround(testblob::stream(0x08000110, Blob().tag(23, {2, 7}))), 8);
  EXPECT_EQ(e.result, 1);
  EXPECT_EQ(e.raw, (Bytes{kGuard, 'g', 'g', 'g', 'g', 'g', 'g', 'g', 'g', kGuard}));
}

TEST_F(ScriptTagLog, ExtractCases) {
  const Bytes member = gzipOf("hello");
  Bytes noTrailer = member;
  noTrailer.resize(noTrailer.size() - 8);
  struct Case {
    const char* name;
    Bytes stream;
    int size;
    int result;
    Bytes room;  // the buffer afterwards
    std::string log;
  };
  auto s17 = [](const Bytes& payload) { return testblob::stream(0x08000110, Blob().tag(17, payload)).vec(); };
  const Bytes g5 = {'g', 'g', 'g', 'g', 'g'};
  const Case cases[] = {
      {"plain", s17(scriptPayload(0, plainData("abc"))), 6, 1, {'a', 'b', 'c', 0, 'g', 0}, ""},
      {"plain cut to the buffer", s17(scriptPayload(0, plainData("abcdef"))), 4, 1, {'a', 'b', 'c', 0}, ""},
      {"plain without its zero", s17(scriptPayload(0, {'a', 'b'})), 5, 1, {'a', 'b', 0, 'g', 0}, ""},
      {"gzip", s17(scriptPayload(1, gzipData("hello"))), 8, 1, {'h', 'e', 'l', 'l', 'o', 0, 'g', 'g'}, ""},
      {"gzip without trailer", s17(scriptPayload(1, Blob().u16(6).bytes(noTrailer))), 6, 1,
       {'h', 'e', 'l', 'l', 'o', 0}, ""},
      {"gzip of an empty member", s17(scriptPayload(1, {0, 0})), 3, 1, {0, 'g', 'g'}, ""},
      {"other encoding", s17(scriptPayload(2, plainData("abc"))), 3, 1, {'g', 'g', 0}, ""},
      {"gzip larger than the buffer", s17(scriptPayload(1, gzipData("hello"))), 5, 0, g5,
       "ExtractREScript: failed to unzip script\n"},
      {"gzip of one byte", s17(scriptPayload(1, {0x1F})), 5, 0, g5, "ExtractREScript: failed to unzip script\n"},
      {"gzip of no byte", s17(scriptPayload(1, {})), 5, 0, g5, "ExtractREScript: failed to unzip script\n"},
      {"unreadable tag 17", s17(scriptPayload(0, Bytes(2001, 'a'))), 5, 0, g5,
       "ExtractREScript: could not get script\n"},
      {"header cut short", s17({1, 0}), 5, 0, g5, "ExtractREScript: could not get script\n"},
      {"stream that does not open", testblob::stream(0x08000110).vec(), 5, 1, {0, 'g', 'g', 'g', 'g'}, ""},
      {"empty stream", {}, 5, 1, {0, 'g', 'g', 'g', 'g'}, ""},
      {"plain into no room", s17(scriptPayload(0, plainData("abc"))), 0, 1, {}, ""},
      {"gzip into no room", s17(scriptPayload(1, gzipData("hello"))), 0, 0, {},
       "ExtractREScript: failed to unzip script\n"},
  };
  for (const Case& c : cases) {
    restartLog();
    const Extracted e = extract(blobAround(c.stream), c.size);
    EXPECT_EQ(e.result, c.result) << c.name;
    EXPECT_EQ(Bytes(e.raw.begin() + 1, e.raw.end() - 1), c.room) << c.name;
    if (c.log.empty()) {
      EXPECT_EQ(logText(), "") << c.name;
    } else {
      EXPECT_NE(logText().find(c.log), std::string::npos) << c.name << ": " << logText();
    }
  }
}

TEST(ScriptTag, ExtractAppliesEveryScriptTagInOrder) {
  // The later tag 17 counts; a failing one anywhere refuses the whole stream
  // before the buffer is touched.
  const Bytes two = testblob::stream(
      0x08000110, Blob().tag(17, scriptPayload(0, plainData("first"))).tag(17, scriptPayload(1, gzipData("2nd"))));
  EXPECT_EQ(extract(blobAround(two), 16).text, "2nd");
  const Bytes bad = testblob::stream(
      0x08000110, Blob().tag(17, scriptPayload(0, plainData("first"))).tag(17, scriptPayload(1, {0x1F})));
  const Extracted e = extract(blobAround(bad), 4);
  EXPECT_EQ(e.result, 0);
  EXPECT_EQ(e.raw, (Bytes{kGuard, 'g', 'g', 'g', 'g', kGuard}));
}

TEST(ScriptTag, ExtractRefusesShortBlobsAndLengthsPastTheBlob) {
  char text[4] = {'g', 'g', 'g', 'g'};
  const Bytes blob = blobAround(testblob::stream(0x08000110, Blob().tag(17, scriptPayload(0, plainData("abc")))));
  EXPECT_EQ(ExtractREScript(blob.data(), 7, text, 4), 0);
  EXPECT_EQ(ExtractREScript(nullptr, 100, text, 4), 0);
  EXPECT_EQ(ExtractREScript(blob.data(), static_cast<int>(blob.size()), text, -1), 0);
  EXPECT_EQ(ExtractREScript(blob.data(), static_cast<int>(blob.size()), nullptr, 4), 0);
  // The stream length says more bytes than the blob holds.
  EXPECT_EQ(ExtractREScript(blob.data(), static_cast<int>(blob.size()) - 9, text, 4), 0);
  EXPECT_EQ(std::string(text, 4), "gggg");
  // A blob of exactly the head: L = 0 does not open.
  const Bytes head = {1, 2, 3, 4, 5, 6, 0, 0};
  EXPECT_EQ(ExtractREScript(head.data(), 8, text, 4), 1);
  EXPECT_EQ(text[0], 0);
}

// --------------------------------------------------------- the record forms

TEST(ScriptTag, WriteScriptTagWritesThePlainForm) {
  unsigned char out[64] = {};
  C_VCAConfigEncoder encoder(C_BitWriter(out, sizeof out));
  ASSERT_TRUE(writeScriptTag(&encoder, "ab", 3));
  EXPECT_EQ(Bytes(out, out + encoder.getWriter().bytesUsed()), (Bytes{0, 17, 0, 7, 1, 0, 0, 0, 'a', 'b', 0}));

  const std::string big(2001, 'a');
  unsigned char room[4096] = {};
  C_VCAConfigEncoder e2(C_BitWriter(room, sizeof room));
  EXPECT_FALSE(writeScriptTag(&e2, big.c_str(), 2001));
  EXPECT_TRUE(writeScriptTag(&e2, big.c_str(), 2000));
  EXPECT_FALSE(writeScriptTag(&e2, "a", -1));
  EXPECT_FALSE(writeScriptTag(&e2, nullptr, 1));
  EXPECT_FALSE(writeScriptTag(nullptr, "a", 1));
  // Too little room: nothing counts as written.
  C_VCAConfigEncoder small(C_BitWriter(out, 10));
  EXPECT_FALSE(writeScriptTag(&small, "ab", 3));
  EXPECT_EQ(small.getWriter().bytesUsed(), 0u);
}

TEST(ScriptTag, GzipRecordRoundTrip) {
  VCAScript record;
  ASSERT_TRUE(script_tag::makeGzip(&record, 1, 7, "motion", 7));
  EXPECT_EQ(record.encoding, 1);
  EXPECT_EQ(record.value, 7);
  EXPECT_EQ(record.bytes[0], 0);
  EXPECT_EQ(record.bytes[1], 7);
  unsigned char out[7] = {};
  uint32_t n = 0;
  ASSERT_TRUE(script_tag::gunzip(record, out, sizeof out, &n));
  EXPECT_EQ(n, 7u);
  EXPECT_STREQ(reinterpret_cast<char*>(out), "motion");
  // One byte short: refused, and nothing written.
  unsigned char shortRoom[6] = {'g', 'g', 'g', 'g', 'g', 'g'};
  n = 99;
  EXPECT_FALSE(script_tag::gunzip(record, shortRoom, sizeof shortRoom, &n));
  EXPECT_EQ(n, 99u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(shortRoom), 6), "gggggg");
}

}  // namespace
