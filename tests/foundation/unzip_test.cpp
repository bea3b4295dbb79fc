// Gzip memory compression: round trips, the header and trailer checks, bounded
// output, call-back streams that misbehave, exhausted heap, and the library
// log line of a failure.
#include "foundation/unzip.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "foundation/foundation_texts.h"
#include "foundation/rule_log.h"
#include "foundation/tracked_alloc.h"
#include "platform/win_registry.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Deterministic, poorly compressible bytes.
Bytes noise(size_t size) {
  Bytes out(size);
  uint32_t state = 0x12345678;
  for (auto& byte : out) {
    // Unsigned arithmetic wraps at 32 bits, which gives the same sequence on each run. The byte is
    // taken from bits 16 to 23 because the low bits of such a generator repeat after short
    // periods.
    state = state * 1103515245u + 12345u;
    byte = static_cast<unsigned char>(state >> 16);
  }
  return out;
}

// The length goes in as the room and comes back as the member's size. The extra 1024 bytes cover
// the header, the trailer and the small growth of data that does not compress.
Bytes zip(const Bytes& input) {
  Bytes out(input.size() + 1024);
  int length = static_cast<int>(out.size());
  EXPECT_EQ(ZipMemory(out.data(), &length, input.data(), static_cast<int>(input.size())), 1);
  out.resize(static_cast<size_t>(length));
  return out;
}

// A stored input of the unzip fuzz target.
Bytes corpusFile(const char* name) {
  // A file that cannot be opened gives an empty vector, and an empty input unzips successfully, so
  // a test that relies on the file should check its size first.
  std::ifstream in(std::string(ZELMOV_TESTDATA_DIR "/../fuzz/corpus/unzip/") + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Unzipped {
  int result;
  Bytes text;
};

// Runs one call with guard bytes behind the room and checks on every use that they survive and
// that the reported length lies between 0 and room. The output is kept on failure too, so tests
// can look at what was written before the error.
Unzipped unzip(const Bytes& member, int room) {
  Bytes out(static_cast<size_t>(room) + 16, 0xEE);  // guard bytes behind the room
  int length = room;
  const int result = UnzipMemory(member.data(), static_cast<int>(member.size()), out.data(), &length);
  for (size_t i = static_cast<size_t>(room); i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << "written past room";
  EXPECT_GE(length, 0);
  EXPECT_LE(length, room);
  out.resize(static_cast<size_t>(length));
  return {result, out};
}

class Unzip : public ::testing::Test {
 protected:
  // The live count is taken before the test body and compared after it, so failed calls have to
  // give back their blocks as well.
  void SetUp() override { live_ = tracked::liveBlocks(); }
  void TearDown() override {
    tracked::failAfter(-1);
    EXPECT_EQ(tracked::liveBlocks(), live_) << "tracked blocks leaked";
  }
  int64_t live_ = 0;
};

TEST_F(Unzip, RoundTripOfShortLongAndIncompressibleTexts) {
  const std::string script = "T:1 (zone 0) -> alarm\nT:3 (zone 1, 4500) -> alarm\n";
  std::string repeated;
  // The script has 50 bytes, so this makes 20000 highly repetitive ones.
  for (int i = 0; i < 400; ++i) repeated += script;
  for (const Bytes& input : {Bytes{}, textBytes("x"), textBytes(script), textBytes(repeated), noise(70000)}) {
    const Bytes member = zip(input);
    // Ten bytes of fixed header and eight of trailer are present even for an empty text.
    ASSERT_GE(member.size(), 18u);
    EXPECT_EQ(member[0], 0x1F);
    EXPECT_EQ(member[1], 0x8B);
    EXPECT_EQ(member[2], 8);
    // Ten bytes more than needed, so the returned length has to come from the data and not from
    // the room.
    const Unzipped back = unzip(member, static_cast<int>(input.size()) + 10);
    EXPECT_EQ(back.result, 1);
    EXPECT_EQ(back.text, input);
  }
}

TEST_F(Unzip, ZipFailuresLeaveTheLengthAsItWas) {
  const Bytes input = textBytes("a rule-engine script that will not fit in eight bytes");
  Bytes out(256, 0);
  // Eight bytes cannot hold even the ten-byte header.
  int length = 8;
  EXPECT_EQ(ZipMemory(out.data(), &length, input.data(), static_cast<int>(input.size())), 0);
  EXPECT_EQ(length, 8);
  // Exactly the member's size is enough; one byte less is not.
  const int needed = static_cast<int>(zip(input).size());
  // The same input gives the same member size again, so the size from the helper marks the exact
  // limit.
  length = needed - 1;
  EXPECT_EQ(ZipMemory(out.data(), &length, input.data(), static_cast<int>(input.size())), 0);
  EXPECT_EQ(length, needed - 1);
  length = needed;
  EXPECT_EQ(ZipMemory(out.data(), &length, input.data(), static_cast<int>(input.size())), 1);
  EXPECT_EQ(length, needed);

  length = 256;
  // Null output, null length, negative input size and null input are refused in turn, and the
  // length keeps its 256.
  EXPECT_EQ(ZipMemory(nullptr, &length, input.data(), 4), 0);
  EXPECT_EQ(ZipMemory(out.data(), nullptr, input.data(), 4), 0);
  EXPECT_EQ(ZipMemory(out.data(), &length, input.data(), -1), 0);
  EXPECT_EQ(ZipMemory(out.data(), &length, nullptr, 4), 0);
  int negative = -5;
  EXPECT_EQ(ZipMemory(out.data(), &negative, input.data(), 4), 0);
  EXPECT_EQ(negative, -5);
  EXPECT_EQ(length, 256);
}

TEST_F(Unzip, EmptyInputIsAnEmptyText) {
  int length = 10;
  unsigned char out[10];
  // A null input is fine when its size is 0. The length drops from 10 to 0, so it must be valid
  // even in this case, as the last check shows.
  EXPECT_EQ(UnzipMemory(nullptr, 0, out, &length), 1);
  EXPECT_EQ(length, 0);
  length = 10;
  EXPECT_EQ(UnzipMemory(out, 0, out, &length), 1);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(UnzipMemory(out, 0, out, nullptr), 0);
}

TEST_F(Unzip, TrailerMayBeMissingButNotWrong) {
  const Bytes input = textBytes("trailer checks: crc and length");
  const Bytes member = zip(input);
  // The trailer is four bytes of CRC and four of length. Each cut from 0 to 8 leaves whole,
  // partial or no trailer, and all of them are accepted as long as the deflate data is complete.
  for (size_t cut = 0; cut <= 8; ++cut) {
    const Bytes shorter(member.begin(), member.end() - static_cast<long>(cut));
    const Unzipped back = unzip(shorter, 100);
    EXPECT_EQ(back.result, 1) << "cut " << cut;
    EXPECT_EQ(back.text, input);
  }
  for (size_t i = member.size() - 8; i < member.size(); ++i) {
    Bytes bad = member;
    // One flipped bit in any of the eight bytes must be noticed.
    bad[i] ^= 0x01;
    const Unzipped back = unzip(bad, 100);
    EXPECT_EQ(back.result, 0) << "trailer byte " << i;
    EXPECT_EQ(back.text, input);  // written before the check
  }
  Bytes followed = member;
  // Bytes behind a complete member are ignored, even when they begin like another gzip header.
  followed.insert(followed.end(), {0x1F, 0x8B, 0xFF, 0x00, 0x42});
  EXPECT_EQ(unzip(followed, 100).result, 1);
}

// A member of `text` with a header of our own: flags, then the optional fields.
Bytes withHeader(const Bytes& text, uint8_t flags, const Bytes& optional) {
  // zip writes a plain ten-byte header, which is dropped here and replaced. The deflate data and
  // trailer remain valid because the trailer describes the uncompressed text and not the header.
  const Bytes member = zip(text);
  Bytes out = {0x1F, 0x8B, 8, flags, 0x11, 0x22, 0x33, 0x44, /*xfl*/ 0, /*os*/ 3};
  out.insert(out.end(), optional.begin(), optional.end());
  out.insert(out.end(), member.begin() + 10, member.end());
  return out;
}

TEST_F(Unzip, OptionalHeaderFieldsAreSkipped) {
  const Bytes text = textBytes("with name, comment, extra field and header crc");
  // The order is fixed by the gzip format: extra field, name, comment, header CRC. The extra field
  // carries its own length, while name and comment end at a zero byte.
  const Bytes optional = {
      /*extra length LE*/ 3, 0, /*extra*/ 'a', 'b', 'c',
      /*name*/ 'n', '.', 's', 'c', 'r', 0,
      /*comment*/ 'h', 'i', 0,
      /*header crc, not compared*/ 0xDE, 0xAD};
  // 0x1E sets four flag bits: 2 for the header CRC, 4 for the extra field, 8 for the name and 16
  // for the comment.
  const Unzipped back = unzip(withHeader(text, 0x1E, optional), 100);
  EXPECT_EQ(back.result, 1);
  EXPECT_EQ(back.text, text);
  // An extra field longer than one input chunk.
  Bytes longExtra = {0x10, 0x27};  // 10000 bytes
  // The two length bytes stay in front: 0x10, 0x27 is 0x2710 = 10000 in little-endian order. With
  // 4096-byte chunks the skip has to carry on over several reads.
  longExtra.resize(2 + 10000, 0x5A);
  EXPECT_EQ(unzip(withHeader(text, 0x04, longExtra), 100).text, text);
}

class UnzipLog : public Unzip {
 protected:
  // Log and registry are cleared before the new level and path are stored, and vcaLogIsOn is asked
  // last, when both are in place. Without that final check a log that stays off would make the
  // rows expecting no line pass for nothing.
  void SetUp() override {
    Unzip::SetUp();
    rule_log::resetForTest();
    platformRegistryClear();
    // The process id keeps test processes that run side by side out of each other's folder.
    folder_ = fs::temp_directory_path() / ("zelmov-unzip-log-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    platformRegistrySetDword(HKEY_CURRENT_USER, foundation_texts::kKeyVca, foundation_texts::kVcaLogLevel, 0x40000);
    platformRegistrySetString(HKEY_CURRENT_USER, foundation_texts::kKeyVca, foundation_texts::kVcaLogPath,
                              folder_.c_str());
    ASSERT_TRUE(vcaLogIsOn(0));
  }
  // The log is reset before its folder is deleted, and the base check for leaked blocks runs after
  // this cleanup.
  void TearDown() override {
    rule_log::resetForTest();
    platformRegistryClear();
    fs::remove_all(folder_);
    Unzip::TearDown();
  }
  std::string logText() const {
    std::ifstream in(rule_log::openFileName(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  fs::path folder_;
};

TEST_F(UnzipLog, HeaderAndTrailerFailuresLogZlibsText) {
  const Bytes text = textBytes("logged failures");
  const Bytes good = zip(text);
  // Copies the valid member and replaces one byte, so each row has a single cause of failure.
  auto changed = [&](size_t at, uint8_t value) {
    Bytes bad = good;
    bad[at] = value;
    return bad;
  };
  struct Case {
    const char* name;
    Bytes member;
    const char* message;  // null: no line
  };
  // The header rows change bytes 0 to 3, and the two rows without a message must fail silently.
  // The crc row flips a bit so that the byte surely differs. The length row sets the highest
  // length byte, which is 0 for this 15-byte text. Byte 10 is the first of the deflate data: in
  // 0xFF the two bits after the lowest give block type 3, which deflate does not define.
  const Case cases[] = {
      {"first magic byte", changed(0, 0x1E), "incorrect header check"},
      {"second magic byte", changed(1, 0x8C), "incorrect header check"},
      {"compress format", changed(1, 0x9D), nullptr},
      {"method", changed(2, 7), "unknown compression method"},
      {"flags above 31", changed(3, 0x20), "unknown header flags set"},
      {"crc", changed(good.size() - 8, static_cast<uint8_t>(good[good.size() - 8] ^ 0x80)), "incorrect data check"},
      {"length", changed(good.size() - 1, 0x7F), "incorrect length check"},
      {"cut header", Bytes(good.begin(), good.begin() + 6), nullptr},
      {"deflate data", changed(10, 0xFF), "invalid block type"},
      {"distance", corpusFile("unzip-split-dependent.gz"), "invalid distance too far back"},
  };
  for (const Case& c : cases) {
    const std::string before = logText();
    EXPECT_EQ(unzip(c.member, 1 << 16).result, 0) << c.name;
    // The log file grows from row to row, so the earlier part is cut off to leave this row's
    // output.
    const std::string line = logText().substr(before.size());
    if (c.message == nullptr) {
      EXPECT_EQ(line, "") << c.name;
    } else {
      EXPECT_EQ(line, std::string("UnzipGenIO: ") + c.message + "\n") << c.name;
    }
  }
}

TEST_F(Unzip, OutputLargerThanRoomFillsTheRoomAndFails) {
  const Bytes input = noise(9000);
  const Bytes member = zip(input);
  // The rooms include none, a single byte, one less than 4096 and one less than the text.
  for (int room : {0, 1, 4095, 8999}) {
    const Unzipped back = unzip(member, room);
    EXPECT_EQ(back.result, 0) << room;
    // Must hold before the comparison below, which walks over both ranges by the length of the
    // first.
    ASSERT_EQ(back.text.size(), static_cast<size_t>(room));
    EXPECT_TRUE(std::equal(back.text.begin(), back.text.end(), input.begin()));
  }
  EXPECT_EQ(unzip(member, 9000).result, 1);
  int length = 100;
  // Without an output pointer the call fails and the length is set to 0, although it claimed 100.
  EXPECT_EQ(UnzipMemory(member.data(), static_cast<int>(member.size()), nullptr, &length), 0);
  EXPECT_EQ(length, 0);
}

TEST_F(Unzip, TruncationSweep) {
  const Bytes input = textBytes(std::string(3000, 'q') + "end of script");
  const Bytes member = zip(input);
  for (size_t cut = 0; cut < member.size(); ++cut) {
    const Bytes prefix(member.begin(), member.begin() + static_cast<long>(cut));
    const Unzipped back = unzip(prefix, 4000);
    // Here cut is the number of bytes kept. Nothing at all is an empty text, and a loss of up to
    // eight bytes only touches the trailer. In between, the header or the deflate data is
    // incomplete and the call must fail.
    if (cut == 0 || cut >= member.size() - 8) {
      EXPECT_EQ(back.result, 1) << cut;
      if (cut != 0) {
        EXPECT_EQ(back.text, input);
      }
    } else {
      EXPECT_EQ(back.result, 0) << cut;
    }
  }
}

// Call-back streams: a reader that hands out the member in small pieces, and
// a writer that takes at most `limit` bytes a call.
struct Stream {
  Bytes member;
  size_t pos = 0;
  size_t piece = 1;
  // Counts calls only while readAnswer is set, because the test on readAnswer comes first in the
  // condition.
  int reads = 0;
  int readAnswer = 0;  // non-zero: every read after the first answers this
  Bytes out;
  int writeLimit = 1 << 30;
  int writeAnswer = 0;  // non-zero: every write answers this
};

Stream makeStream(Bytes member) {
  Stream s;
  s.member = std::move(member);
  return s;
}

// Hands out the smallest of the piece size, the amount asked for and what is left, so it answers 0
// at the end of the member. With readAnswer set, the first call works normally and later ones
// return that value without touching the buffer.
int readPiece(void* buffer, unsigned length, void* context) {
  auto* s = static_cast<Stream*>(context);
  if (s->readAnswer != 0 && s->reads++ > 0) return s->readAnswer;
  size_t n = std::min({s->piece, static_cast<size_t>(length), s->member.size() - s->pos});
  std::memcpy(buffer, s->member.data() + s->pos, n);
  s->pos += n;
  return static_cast<int>(n);
}

// Gives a pointer into the member instead of copying, so the member must stay unchanged during the
// call. The misbehaving answer still sets a valid pointer; just the claimed size is wrong.
int zeroCopyPiece(const unsigned char** buffer, unsigned length, void* context) {
  auto* s = static_cast<Stream*>(context);
  if (s->readAnswer != 0 && s->reads++ > 0) {
    *buffer = s->member.data();
    return s->readAnswer;
  }
  size_t n = std::min({s->piece, static_cast<size_t>(length), s->member.size() - s->pos});
  *buffer = s->member.data() + s->pos;
  s->pos += n;
  return static_cast<int>(n);
}

// Taking fewer bytes than offered is allowed, and the caller then has to offer the rest again. A
// set writeAnswer is returned without storing anything.
int writeLimited(const void* data, unsigned length, void* context) {
  auto* s = static_cast<Stream*>(context);
  if (s->writeAnswer != 0) return s->writeAnswer;
  const unsigned n = std::min(length, static_cast<unsigned>(s->writeLimit));
  const auto* bytes = static_cast<const unsigned char*>(data);
  s->out.insert(s->out.end(), bytes, bytes + n);
  return static_cast<int>(n);
}

TEST_F(Unzip, CallbackStreamsInPiecesAndPartialWrites) {
  const Bytes input = noise(20000);
  for (size_t piece : {size_t{1}, size_t{7}, size_t{4096}}) {
    Stream s = makeStream(zip(input));
    s.piece = piece;
    // Forces many partial writes; a caller that dropped the remainder would lose data and fail the
    // comparison.
    s.writeLimit = 333;
    EXPECT_EQ(UnzipCallbacks(readPiece, writeLimited, &s), 1) << piece;
    EXPECT_EQ(s.out, input);
    Stream z = makeStream(zip(input));
    z.piece = piece;
    EXPECT_EQ(UnzipZeroCopyCallbacks(zeroCopyPiece, writeLimited, &z), 1) << piece;
    EXPECT_EQ(z.out, input);
  }
}

TEST_F(Unzip, MisbehavingCallbacksFailWithoutOverrun) {
  const Bytes input = textBytes("misbehaving streams");
  struct Case {
    const char* name;
    int readAnswer;
    int writeAnswer;
  };
  // 4097 is one more than a 4096-byte chunk, the smallest excess. The negative answers stand for
  // errors, and the large ones claim bytes that were not delivered or not offered.
  const Case cases[] = {
      {"read more than asked", 5000, 0},
      {"read error", -7, 0},
      {"zero-copy more than asked", 4097, 0},
      {"write refuses", 0, -1},
      {"write claims more than asked", 0, 1 << 20},
  };
  for (const Case& c : cases) {
    Stream s = makeStream(zip(input));
    s.piece = 12;  // the header and two bytes of data, then the misbehaviour
    s.readAnswer = c.readAnswer;
    s.writeAnswer = c.writeAnswer;
    // True when the name starts with "zero-copy", so the name of a row decides which reader it
    // uses.
    const bool zeroCopy = std::string(c.name).rfind("zero-copy", 0) == 0;
    const int result = zeroCopy ? UnzipZeroCopyCallbacks(zeroCopyPiece, writeLimited, &s)
                                : UnzipCallbacks(readPiece, writeLimited, &s);
    EXPECT_EQ(result, 0) << c.name;
  }
  // A writer that takes nothing of a non-empty block.
  Stream s = makeStream(zip(input));
  s.piece = 4096;
  // An answer of 0 for a non-empty block must end the call, since offering the same bytes again
  // would make no progress.
  s.writeLimit = 0;
  EXPECT_EQ(UnzipCallbacks(readPiece, writeLimited, &s), 0);
  // No writer: the data is refused.
  Stream t = makeStream(zip(input));
  t.piece = 4096;
  EXPECT_EQ(UnzipCallbacks(readPiece, nullptr, &t), 0);
  // No reader at all: no memory source either, so an empty input.
  EXPECT_EQ(UnzipCallbacks(nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(UnzipGenIO(nullptr), 0);
}

// Members whose deflate data reaches back past the start of the output, and
// whose trailer is missing: no check but the distance one can catch them.
// They fail however the input arrives: whole, in the memory source's
// 4096-byte chunks, or in pieces of any size.
TEST_F(Unzip, DistanceTooFarBackFailsWhateverThePieces) {
  for (const char* name : {"unzip-split-dependent.gz", "unzip-memory-4096.gz"}) {
    SCOPED_TRACE(name);
    const Bytes member = corpusFile(name);
    // Guards against a missing corpus file, which would arrive as an empty member and be accepted.
    ASSERT_GT(member.size(), 500u);
    EXPECT_EQ(unzip(member, 1 << 16).result, 0);
    for (size_t piece : {size_t{1}, size_t{64}, size_t{509}, size_t{4096}}) {
      Stream z = makeStream(member);
      z.piece = piece;
      EXPECT_EQ(UnzipZeroCopyCallbacks(zeroCopyPiece, writeLimited, &z), 0) << piece;
      Stream r = makeStream(member);
      r.piece = piece;
      EXPECT_EQ(UnzipCallbacks(readPiece, writeLimited, &r), 0) << piece;
    }
  }
}

TEST_F(Unzip, GeneralObjectAnswersAndRedirects) {
  C_UnzipIoFuncGen io;
  unsigned char buffer[4];
  const unsigned char* chunk = nullptr;
  EXPECT_EQ(io.Reserved0() + io.Reserved1() + io.Reserved2() + io.Reserved3(), 0);
  // With no callback set, both read methods answer a special value that sends the caller to the
  // memory source. As a signed int it is negative, so it cannot be mistaken for a byte count.
  EXPECT_EQ(io.Read(0, buffer, 4), kUnzipUseMemorySource);
  EXPECT_EQ(static_cast<unsigned>(kUnzipUseMemorySource), 0xff300311u);
  EXPECT_EQ(io.ReadZeroCopy(0, &chunk, 4), kUnzipUseMemorySource);
  EXPECT_EQ(io.Write(1, buffer, 4), -1);
  io.zeroCopyCallback = zeroCopyPiece;
  // Once a zero-copy callback is set, Read answers a different value that points to the other read
  // method.
  EXPECT_EQ(io.Read(0, buffer, 4), kUnzipUseZeroCopy);
  EXPECT_EQ(static_cast<unsigned>(kUnzipUseZeroCopy), 0xff030511u);
}

// "abc" leaves room for two, so "defg" is cut to "de". With no room left a non-empty block gives
// -1, but an empty one still gives 0.
TEST_F(Unzip, MemoryWriteCallbackCopiesWhatFits) {
  unsigned char out[5] = {};
  UnzipMemoryOutput target{out, 5};
  EXPECT_EQ(MemoryWriteCallback("abc", 3, &target), 3);
  EXPECT_EQ(MemoryWriteCallback("defg", 4, &target), 2);
  EXPECT_EQ(target.room, 0);
  EXPECT_EQ(MemoryWriteCallback("h", 1, &target), -1);
  EXPECT_EQ(MemoryWriteCallback("", 0, &target), 0);
  EXPECT_EQ(std::memcmp(out, "abcde", 5), 0);
}

TEST_F(Unzip, ExhaustedHeapFailsCleanly) {
  const Bytes input = noise(5000);
  const Bytes member = zip(input);
  // Each allocation in turn fails; the last run has enough.
  bool succeeded = false;
  // The hook lets the first allowed allocations through and refuses the next, so each round fails
  // one step later until a call succeeds. The limit of 16 ends the loop if that never happens.
  for (int allowed = 0; allowed < 16 && !succeeded; ++allowed) {
    tracked::failAfter(allowed);
    Bytes out(6000);
    int length = 6000;
    const int result = UnzipMemory(member.data(), static_cast<int>(member.size()), out.data(), &length);
    tracked::failAfter(-1);
    // When the very first allocation is refused nothing has been written, so the length must read
    // 0.
    if (allowed == 0) {
      EXPECT_EQ(length, 0);
    }
    succeeded = result == 1;
    if (!succeeded) {
      EXPECT_LE(length, 6000);
    }
  }
  EXPECT_TRUE(succeeded);
  succeeded = false;
  for (int allowed = 0; allowed < 16 && !succeeded; ++allowed) {
    tracked::failAfter(allowed);
    Bytes out(6000);
    int length = 6000;
    const int result = ZipMemory(out.data(), &length, input.data(), static_cast<int>(input.size()));
    tracked::failAfter(-1);
    succeeded = result == 1;
    if (!succeeded) {
      // A failed zip keeps the caller's length, whereas a failed unzip replaces it with the number
      // of bytes written.
      EXPECT_EQ(length, 6000);
    }
  }
  EXPECT_TRUE(succeeded);
}

}  // namespace
