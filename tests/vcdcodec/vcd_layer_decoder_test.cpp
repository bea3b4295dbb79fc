// The layer decoder: RTP header checks, sequence numbers, the packet stream
// with its reassembly and errors, the buffer limits, reset, look-ahead, the
// algorithm version and the factories.
#include "vcdcodec/vcd_layer_decoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/tracked_alloc.h"
#include "layer_decoder_fixture.h"
#include "test_node_pool.h"
#include "vcdcodec/vcd_trajectory_coding.h"
#include "vcdcodec/vcdcodec_texts.h"

namespace {

using layertest::Bytes;
using layertest::counting;
using layertest::Harness;
using layertest::Record;
using vcdstream::framedRecord;
using vcdstream::packet;
using vcdstream::rtpPacket;
using vcdstream::RtpOptions;
using vcdstream::RtpStream;

// Feeds hand-built packets to the RTP layer decoder and checks the records, error flags, buffer
// positions and log lines that result. A payload travels from the RTP header check into the
// buffer, is cut into packets there, and first and continuation packets are put together into
// records. Harness::feed() enters with a whole RTP packet and append() with bare payload bytes,
// and finished records gather in its records list. Tests that look at the state between two
// records call the decoder itself, where nextRecord() moves on. join() strings packets together
// into one payload.
Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Both numbers are handed over whatever the text is. printf ignores arguments that a format has no
// place for, so the payload-type lines can pass 0 as the second.
std::string format(const char* text, unsigned a, unsigned b) {
  char line[128];
  std::snprintf(line, sizeof line, text, a, b);
  return line;
}

// ------------------------------------------------------------- RTP header

TEST(VCDLayerDecoderRtp, HeaderFormsFindTheirPayload) {
  const Bytes record = packet(false, false, 7, 0, counting(12));
  struct Case {
    const char* name;
    RtpOptions options;
  };
  RtpOptions csrcs;
  csrcs.csrcs = {1, 2, 3};
  RtpOptions extension;
  extension.csrcs = {9, 8};
  extension.extension = true;
  extension.extensionWords = {0xAAAAAAAA, 0xBBBBBBBB};
  RtpOptions emptyExtension;
  emptyExtension.extension = true;
  RtpOptions padded;
  padded.padding = 3;
  RtpOptions everything = extension;
  everything.padding = 1;
  // 15 is the most that the four-bit CSRC count can say. With the two extension words the header
  // is 12 + 60 + 4 + 8 = 84 bytes.
  everything.csrcs = std::vector<uint32_t>(15, 0x11111111);
  RtpOptions version0;  // the version is not examined
  version0.version = 0;
  const Case cases[] = {{"plain", {}},         {"three CSRCs", csrcs},   {"extension of two words", extension},
                        {"empty extension", emptyExtension}, {"padding", padded}, {"all of them", everything},
                        {"version 0", version0}};
  for (const Case& c : cases) {
    // A new decoder has no earlier sequence number, so reusing number 1 is no jump.
    Harness h;
    EXPECT_TRUE(h.feed(rtpPacket(1, record, c.options))) << c.name;
    ASSERT_EQ(h.records.size(), 1u) << c.name;
    EXPECT_EQ(h.records[0], (Record{7, 0, counting(12)})) << c.name;
  }
}

// 12 + 4 x CC + 4 + 4 x L bytes of header, counted by hand.
TEST(VCDLayerDecoderRtp, ExtensionAndCsrcsAreSkippedByTheirCounts) {
  // 0x92 is 10 0 1 0010 in binary: version 2, no padding, extension, two CSRCs. The header is 12 +
  // 8 + 4 + 4 = 28 bytes, and the record's packet starts right behind it.
  Bytes rtp = {0x92, 98, 0x00, 0x05,  // V=2 X=1 CC=2, PT 98, sequence 5
               0, 0, 0, 1,            // timestamp
               0, 0, 0, 2,            // SSRC
               1, 1, 1, 1, 2, 2, 2, 2,  // two CSRCs
               0xBE, 0xDE, 0x00, 0x01,  // extension profile, L = 1
               3, 3, 3, 3};             // one extension word
  const Bytes record = packet(false, false, 2, 0, {0x80});
  rtp.insert(rtp.end(), record.begin(), record.end());
  Harness h;
  EXPECT_TRUE(h.feed(rtp));
  EXPECT_EQ(h.decoder.getSequenceNumber(), 5);
  ASSERT_EQ(h.records.size(), 1u);
  EXPECT_EQ(h.records[0], (Record{2, 0, {0x80}}));
}

TEST(VCDLayerDecoderRtp, MalformedHeadersAreRefusedAndChangeNothing) {
  const Bytes record = packet(false, false, 7, 0, counting(8));
  // The record is 8 bytes plus its 4-byte packet header, so 12 bytes follow the RTP header. The
  // damaged variants below are measured against that.
  const Bytes good = rtpPacket(40, record);
  auto patched = [&](std::initializer_list<std::pair<size_t, uint8_t>> bytes) {
    Bytes b = good;
    for (auto [at, value] : bytes) b[at] = value;
    return b;
  };
  // One byte less than the fixed part of the header.
  Bytes shortPacket(good.begin(), good.begin() + 11);
  // CC = 15 wants 60 bytes of CSRCs; 12 bytes of packet follow the header.
  const Bytes tooManyCsrcs = patched({{0, 0x8F}});
  // X set with 12 bytes after the header: L = 0x0700 words do not fit.
  const Bytes extensionPastEnd = patched({{0, 0x90}, {14, 0x07}});
  // X set and only 2 bytes after the header.
  Bytes extensionHeadCut(good.begin(), good.begin() + 14);
  extensionHeadCut[0] = 0x90;
  // Padding counts: 0, and one more than the payload.
  Bytes zeroPadding = good;
  zeroPadding[0] |= 0x20;
  // The count includes the count byte itself, so 0 cannot occur in a valid packet.
  zeroPadding.back() = 0;
  Bytes paddingPastPayload = good;
  paddingPastPayload[0] |= 0x20;
  // Claims 13 bytes of padding where the payload has 12.
  paddingPastPayload.back() = static_cast<uint8_t>(record.size() + 1);
  // Only the fixed header with the padding bit set: there is no last payload byte to take a count
  // from.
  Bytes paddingWithoutPayload(good.begin(), good.begin() + 12);
  paddingWithoutPayload[0] |= 0x20;
  const struct {
    const char* name;
    Bytes rtp;
  } cases[] = {{"11 bytes", shortPacket},
               {"CSRCs past the end", tooManyCsrcs},
               {"extension words past the end", extensionPastEnd},
               {"extension head cut", extensionHeadCut},
               {"padding count 0", zeroPadding},
               {"padding beyond the payload", paddingPastPayload},
               {"padding bit without a byte", paddingWithoutPayload}};
  for (const auto& c : cases) {
    Harness h;
    // A half record is buffered first: a refused packet must not touch it.
    (void)h.feed(rtpPacket(39, packet(false, true, 9, 1, counting(5))));
    // The five bytes of the unfinished record are in place, so the comparison below has something
    // to lose.
    ASSERT_EQ(h.decoder.getRecordSize(), 5u);
    const VCDBufferPositions before = h.decoder.positions();
    EXPECT_FALSE(h.feed(c.rtp)) << c.name;
    // The number has to stay at 39. If a refused packet moved it, the next good packet would look
    // like a jump and cost the half record.
    EXPECT_EQ(h.decoder.getSequenceNumber(), 39) << c.name;
    const VCDBufferPositions after = h.decoder.positions();
    EXPECT_EQ(after.streamEnd, before.streamEnd) << c.name;
    EXPECT_EQ(after.recordEnd, before.recordEnd) << c.name;
    EXPECT_EQ(h.decoder.getErrorFlags(), 0u) << c.name;
  }
}

TEST(VCDLayerDecoderRtp, PaddingCountingTheWholePayloadLeavesItEmpty) {
  Harness h;
  Bytes rtp = rtpPacket(1, {0, 0, 0, 4});
  rtp[0] |= 0x20;  // the last byte, 4, counts all four payload bytes
  // False means here that no record is ready. The header itself was accepted, which is why the
  // sequence number moves on, unlike with the refused packets above.
  EXPECT_FALSE(h.feed(rtp));
  EXPECT_EQ(h.decoder.getSequenceNumber(), 1);
  EXPECT_EQ(h.decoder.positions().streamEnd, 0u);
}

TEST(VCDLayerDecoderRtp, PayloadTypesOutside98To102AreLogged) {
  LibraryLogOn log;
  const Bytes record = packet(false, false, 7, 0, counting(4));
  // 97 and 103 are the direct neighbours of the accepted range, 0 and 127 the ends of the
  // seven-bit field.
  for (uint8_t type : {97, 103, 0, 127}) {
    Harness h;
    RtpOptions options;
    options.payloadType = type;
    EXPECT_FALSE(h.feed(rtpPacket(3, record, options))) << int{type};
    // The packet had number 3; 0 shows that it was turned away before its number was taken.
    EXPECT_EQ(h.decoder.getSequenceNumber(), 0) << int{type};
    EXPECT_TRUE(h.records.empty());
  }
  for (uint8_t type : {98, 100, 102}) {
    Harness h;
    RtpOptions options;
    options.payloadType = type;
    options.marker = true;
    options.timestamp = 0x01020304;
    EXPECT_TRUE(h.feed(rtpPacket(3, record, options))) << int{type};
    EXPECT_EQ(h.decoder.getSequenceNumber(), 3);
    EXPECT_EQ(h.decoder.getTimestamp(), 0x01020304u);
    EXPECT_TRUE(h.decoder.getMarker());
  }
  std::string expected;
  for (unsigned type : {97u, 103u, 0u, 127u}) expected += format(vcdcodec_texts::kUnknownPayloadType, type, 0);
  // One log covers both loops, so the accepted types must have added nothing and the refused ones
  // must appear once each, in order.
  EXPECT_EQ(log.logText(), expected);
}

// ---------------------------------------------------------- sequence numbers

// A record split over two RTP packets completes when their numbers follow
// each other, and is dropped (with the jump logged) when they do not.
TEST(VCDLayerDecoderRtp, SequenceNumbersDecideWhetherARecordSurvives) {
  const Bytes payload = counting(30);
  // The record is split into packets of 10 and 20 payload bytes. With its 4-byte header the first
  // packet is 14 bytes long, so the cut at 14 falls on the packet border and only the numbering
  // decides the outcome.
  const Bytes stream = framedRecord(3, 2, payload, {10, 20});
  struct Case {
    uint16_t first, second;
    // Just the number after the previous one counts as following, and 0 follows 65535. A repeated
    // number (5, 5) and a step backwards (0, 65535) are jumps like a lost packet.
    bool gap;
  } cases[] = {{65535, 0, false}, {7, 8, false}, {5, 5, true}, {5, 7, true}, {0, 65535, true}};
  for (const Case& c : cases) {
    LibraryLogOn log;
    Harness h;
    const Bytes firstHalf(stream.begin(), stream.begin() + 14);
    const Bytes secondHalf(stream.begin() + 14, stream.end());
    (void)h.feed(rtpPacket(c.first, firstHalf));  // the first packet, more to come
    (void)h.feed(rtpPacket(c.second, secondHalf));
    // The new number is taken over even after a jump, so the packet after it is compared with this
    // one.
    EXPECT_EQ(h.decoder.getSequenceNumber(), c.second);
    if (c.gap) {
      EXPECT_TRUE(h.records.empty()) << c.first << " -> " << c.second;
      // The continuation that follows the gap has no first packet.
      EXPECT_EQ(h.decoder.getErrorFlags(), kVCDErrorBrokenSequence);
      // The log text gets the new number first, then the old one.
      EXPECT_EQ(log.logText(), format(vcdcodec_texts::kSequenceJump, c.second, c.first));
    } else {
      ASSERT_EQ(h.records.size(), 1u) << c.first << " -> " << c.second;
      EXPECT_EQ(h.records[0], (Record{3, 2, payload}));
      EXPECT_EQ(log.logText(), "");  // the first packet of all logs nothing
    }
  }
}

// ------------------------------------------------------------- packet stream

TEST(VCDLayerDecoderStream, RecordsUpTo4095BytesTakeOnePacket) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{9000}}) {
    const Bytes payload = counting(size, 3);
    const Bytes stream = framedRecord(77, 5, payload);
    // A packet carries at most 4095 payload bytes, and an empty record still needs one packet.
    // 4096 bytes give 8190 / 4095 = 2 packets, 9000 give 13094 / 4095 = 3, which makes 9012 bytes
    // with the headers.
    const size_t packets = size <= 4095 ? 1 : (size + 4094) / 4095;
    EXPECT_EQ(stream.size(), size + 4 * packets) << size;
    Harness h;
    (void)h.append(stream);
    ASSERT_EQ(h.records.size(), 1u) << size;
    EXPECT_EQ(h.records[0], (Record{77, 5, payload})) << size;
    EXPECT_EQ(h.decoder.getErrorFlags(), 0u);
  }
}

TEST(VCDLayerDecoderStream, TwoRecordsInOnePayloadAreTakenOneByOne) {
  Harness h;
  const Bytes payload = join({packet(false, false, 1, 0, counting(6)), packet(false, false, 2, 0, {0x40})});
  // The size is the payload plus the 12 bytes of an RTP header without options. The call takes the
  // first packet and leaves the second in the buffer for nextRecord().
  ASSERT_TRUE(h.decoder.decodePacket(rtpPacket(1, payload).data(), static_cast<uint32_t>(payload.size() + 12)));
  EXPECT_EQ(h.decoder.getRecordType(), 1);
  EXPECT_TRUE(h.decoder.isRecordComplete());
  EXPECT_EQ(Bytes(h.decoder.getRecordData(), h.decoder.getRecordData() + h.decoder.getRecordSize()), counting(6));
  ASSERT_TRUE(h.decoder.nextRecord());
  EXPECT_EQ(h.decoder.getRecordType(), 2);
  EXPECT_EQ(h.decoder.getRecordSize(), 1u);
  EXPECT_EQ(h.decoder.getRecordData()[0], 0x40);
  EXPECT_FALSE(h.decoder.nextRecord());
  // A nextRecord() that finds nothing also ends the current record, so its data has to be used
  // before the call.
  EXPECT_FALSE(h.decoder.isRecordComplete());
  EXPECT_TRUE(layertest::invariantHolds(h.decoder));
}

TEST(VCDLayerDecoderStream, APacketSplitOverTwoPayloadsWaitsForTheSecond) {
  const Bytes stream = packet(false, false, 9, 3, counting(20));
  // The packet is 24 bytes long. Cuts 1 to 3 fall inside its 4-byte header, where not even the
  // length is known yet; the later ones split the payload.
  for (size_t cut = 1; cut < stream.size(); ++cut) {
    Harness h;
    EXPECT_FALSE(h.append(Bytes(stream.begin(), stream.begin() + static_cast<ptrdiff_t>(cut)))) << cut;
    EXPECT_TRUE(h.records.empty());
    EXPECT_TRUE(h.append(Bytes(stream.begin() + static_cast<ptrdiff_t>(cut), stream.end()))) << cut;
    ASSERT_EQ(h.records.size(), 1u) << cut;
    EXPECT_EQ(h.records[0], (Record{9, 3, counting(20)}));
  }
}

TEST(VCDLayerDecoderStream, AnOrphanContinuationIsSkippedAndTheNextRecordTakenAtOnce) {
  Harness h;
  const Bytes stream = join({packet(true, false, 4, 0, counting(7)), packet(true, true, 4, 0, counting(2)),
                             packet(false, false, 5, 0, {0x01})});
  // Both continuations lack a first packet. They are passed over within this one call, so the
  // caller gets record 5 without asking again.
  ASSERT_TRUE(h.decoder.appendPayload(stream.data(), static_cast<uint32_t>(stream.size()), false));
  EXPECT_EQ(h.decoder.getRecordType(), 5);
  EXPECT_TRUE(h.decoder.isRecordComplete());
  // The flag stays set although a good record is current: it tells that something was lost, not
  // that this record is bad.
  EXPECT_EQ(h.decoder.getErrorFlags(), kVCDErrorBrokenSequence);
}

TEST(VCDLayerDecoderStream, BrokenSequencesDropThePartialRecord) {
  const Bytes first = packet(false, true, 3, 1, counting(5));
  // counting(5, 5) goes on where counting(5) stops, so the two halves together equal counting(10).
  const Bytes last = packet(true, false, 3, 1, counting(5, 5));
  const struct {
    const char* name;
    Bytes stream;
    std::vector<Record> expected;
    uint32_t flags;
  } cases[] = {
      {"whole", join({first, last}), {{3, 1, counting(10)}}, 0},
      {"type changes", join({first, packet(true, false, 4, 1, counting(5))}), {}, kVCDErrorBrokenSequence},
      {"layer changes", join({first, packet(true, false, 3, 2, counting(5))}), {}, kVCDErrorBrokenSequence},
      {"new record before the end",
       join({first, packet(false, false, 8, 1, {0xAA}), last}),
       {{8, 1, {0xAA}}},
       kVCDErrorBrokenSequence},
      {"continuation after the end", join({first, last, last}), {{3, 1, counting(10)}}, kVCDErrorBrokenSequence},
  };
  // A continuation has to match the open record in both type and layer. A new first packet gives
  // up the open record but is delivered itself, and the late second half is then an orphan. A
  // record already delivered is not taken back when a stray continuation follows it.
  for (const auto& c : cases) {
    Harness h;
    (void)h.append(c.stream);
    EXPECT_EQ(h.records, c.expected) << c.name;
    EXPECT_EQ(h.decoder.getErrorFlags(), c.flags) << c.name;
  }
}

// A first packet may carry no payload at all; its continuations still belong to it.
TEST(VCDLayerDecoderStream, AnEmptyFirstPacketStillTakesItsContinuations) {
  // The record size is still 0 after the first packet, so an open record cannot be recognised by
  // its size.
  Harness h;
  (void)h.append(join({packet(false, true, 6, 0, {}), packet(true, false, 6, 0, counting(9))}));
  ASSERT_EQ(h.records.size(), 1u);
  EXPECT_EQ(h.records[0], (Record{6, 0, counting(9)}));
  EXPECT_EQ(h.decoder.getErrorFlags(), 0u);
}

// Every cut of a stream into RTP payloads gives back the same records.
TEST(VCDLayerDecoderStream, EveryCutOfAStreamGivesTheSameRecords) {
  vcdstream::LayerStream s;
  std::vector<Record> expected;
  for (int i = 0; i < 6; ++i) {
    // The payloads are 1, 38, 75, 112, 149 and 186 bytes, so the larger ones go beyond the 50
    // given as the packet size and need continuations.
    const Bytes payload = counting(static_cast<size_t>(i * 37 + 1), static_cast<uint8_t>(i));
    const auto layer = static_cast<uint8_t>(i % 3);
    s.layer(layer).record(static_cast<uint16_t>(10 + i), payload, 50);
    expected.push_back({static_cast<uint16_t>(10 + i), layer, payload});
  }
  // From single bytes, where each packet header is spread over several RTP packets, up to the
  // whole stream in one.
  for (size_t size = 1; size <= s.bytes().size(); ++size) {
    Harness h(1024);
    // Starting at 65530, the fine cuts take the sequence number over its wrap from 65535 to 0 in
    // the middle of the stream.
    RtpStream rtp(65530);
    for (const Bytes& p : rtp.cutEvery(s.bytes(), size)) (void)h.feed(p);
    EXPECT_EQ(h.records, expected) << "cut every " << size;
    EXPECT_EQ(h.decoder.getErrorFlags(), 0u) << size;
  }
}

// --------------------------------------------------------------- the buffer

TEST(VCDLayerDecoderStream, APayloadLargerThanTheBufferFails) {
  LibraryLogOn log;
  Harness h(64);
  // 61 bytes and the 4-byte header make 65, one more than the buffer holds.
  const Bytes stream = packet(false, false, 1, 0, counting(61));
  EXPECT_FALSE(h.append(stream));
  EXPECT_EQ(h.decoder.getErrorFlags(), kVCDErrorBufferOverflow);
  // Nothing of a payload that is too large is stored, not even the part that would fit.
  EXPECT_EQ(h.decoder.positions().streamEnd, 0u);
  // Tried once as it stands and once more into the emptied buffer.
  EXPECT_EQ(log.logText(), std::string(vcdcodec_texts::kBufferLimit) + vcdcodec_texts::kBufferLimit);
  // A payload of exactly the buffer's size fits.
  EXPECT_TRUE(h.append(packet(false, false, 1, 0, counting(60))));
  EXPECT_EQ(h.decoder.getErrorFlags(), kVCDErrorBufferOverflow);  // until reset
}

TEST(VCDLayerDecoderStream, APayloadThatFitsOnlyIntoTheEmptiedBufferIsAppended) {
  Harness h(64);
  // A half packet waits in the buffer...
  EXPECT_FALSE(h.append(packet(false, false, 1, 0, counting(40), 50)));
  // ...and a 30-byte record does not fit beside it.
  EXPECT_TRUE(h.append(packet(false, false, 2, 0, counting(26))));
  // The waiting half packet takes 44 bytes, and 44 + 30 is more than 64. The decoder gives up the
  // waiting bytes to make room for the new ones.
  ASSERT_EQ(h.records.size(), 1u);
  EXPECT_EQ(h.records[0], (Record{2, 0, counting(26)}));
  // The first try failed, yet no overflow is reported, because the retry succeeded. The loss of
  // the half packet therefore leaves no flag.
  EXPECT_EQ(h.decoder.getErrorFlags(), 0u);
}

// Packets taken since the record began are closed up behind its payload, and
// the record itself stays where it is until the next packet is taken.
TEST(VCDLayerDecoderStream, CompactionKeepsTheCurrentRecord) {
  Harness h(48);
  // Two packets of 4 + 10 bytes, 28 in all. The call takes the first as the current record and
  // keeps the second.
  EXPECT_TRUE(h.decoder.appendPayload(join({packet(false, false, 1, 0, counting(10)),
                                            packet(false, false, 2, 0, counting(10, 100))})
                                          .data(),
                                      28, false));
  ASSERT_TRUE(h.decoder.nextRecord());  // record 2; record 1's bytes in front are free now
  // Without this the append would take record 3 at once, and record 2 could not be looked at after
  // the move.
  h.decoder.deferNextRecord();
  const Bytes third = packet(false, false, 3, 0, counting(16, 50));
  EXPECT_TRUE(h.decoder.appendPayload(third.data(), static_cast<uint32_t>(third.size()), false));
  EXPECT_EQ(h.decoder.getRecordType(), 2);
  EXPECT_EQ(Bytes(h.decoder.getRecordData(), h.decoder.getRecordData() + 10), counting(10, 100));
  // Record 2's ten payload bytes are now at the front of the buffer, and the 20 bytes of the third
  // packet follow: reading goes on at 10 and the stream ends at 30. Pointers from getRecordData()
  // must be fetched again after an append.
  EXPECT_EQ(h.decoder.positions().readPos, 10u);
  EXPECT_EQ(h.decoder.positions().streamEnd, 30u);
  ASSERT_TRUE(h.decoder.nextRecord());
  EXPECT_EQ(h.decoder.getRecordType(), 3);
  EXPECT_EQ(Bytes(h.decoder.getRecordData(), h.decoder.getRecordData() + 16), counting(16, 50));
}

TEST(VCDLayerDecoderStream, WithoutABufferEveryAppendFails) {
  LibraryLogOn log;
  C_VCDLayerDecoder_RTP d;
  const Bytes stream = packet(false, false, 1, 0, {1});
  EXPECT_FALSE(d.appendPayload(stream.data(), static_cast<uint32_t>(stream.size()), false));
  EXPECT_EQ(d.getErrorFlags(), kVCDErrorBufferOverflow);
  EXPECT_FALSE(d.appendPayload(nullptr, 0, false));  // nothing to take, nothing refused
  // Only the start of the log is compared, so the number of lines is left open here.
  EXPECT_EQ(log.logText().find(vcdcodec_texts::kBufferLimit), 0u);
  std::vector<uint8_t> buffer(16);
  d.setBuffer(C_BitWriter(buffer.data(), 16));
  // Setting a buffer also clears the error flags left by the failed appends.
  EXPECT_EQ(d.getErrorFlags(), 0u);
  EXPECT_TRUE(d.appendPayload(stream.data(), static_cast<uint32_t>(stream.size()), false));
  EXPECT_EQ(d.getRecordType(), 1);
}

// ------------------------------------------------------ reset, defer, peek

TEST(VCDLayerDecoderStream, ResetDropsTheBufferedPacketsToo) {
  Harness h;
  const Bytes stream = join({packet(false, false, 1, 0, counting(4)), packet(false, false, 2, 0, counting(4)),
                             packet(true, false, 9, 0, {})});
  ASSERT_TRUE(h.decoder.appendPayload(stream.data(), static_cast<uint32_t>(stream.size()), false));
  // The append took record 1 and this call takes record 2, so the continuation is still unread
  // when the reset comes.
  ASSERT_TRUE(h.decoder.nextRecord());  // type 2; the orphan still waits
  h.decoder.reset();
  EXPECT_FALSE(h.decoder.isRecordComplete());
  EXPECT_EQ(h.decoder.getRecordSize(), 0u);
  EXPECT_EQ(h.decoder.getErrorFlags(), 0u);
  EXPECT_EQ(h.decoder.getRecordType(), 2);  // type and layer stay
  EXPECT_FALSE(h.decoder.nextRecord());     // no stale packet is taken
  // Taking the orphan would have set the broken-sequence flag, so 0 confirms that the buffer was
  // emptied.
  EXPECT_EQ(h.decoder.getErrorFlags(), 0u);
  uint16_t type = 0, length = 0;
  int layer = 0;
  EXPECT_FALSE(h.decoder.peekPacketHeader(type, length, layer));
}

TEST(VCDLayerDecoderStream, ErrorFlagsAccumulateUntilReset) {
  Harness h(32);
  (void)h.append(packet(true, false, 1, 0, {}));  // bit 1
  (void)h.append(Bytes(40, 0));                  // bit 0
  // The 40 zero bytes exceed the 32-byte buffer. Emptying it for the retry resets the decoder, and
  // the failed retry then sets its own flag, so only the overflow remains.
  EXPECT_EQ(h.decoder.getErrorFlags(), kVCDErrorBufferOverflow);  // the retry's reset took bit 1 away
  (void)h.append(packet(true, false, 1, 0, {}));
  EXPECT_EQ(h.decoder.getErrorFlags(), kVCDErrorBufferOverflow | kVCDErrorBrokenSequence);
  h.decoder.reset();
  EXPECT_EQ(h.decoder.getErrorFlags(), 0u);
}

TEST(VCDLayerDecoderStream, PeekReadsTheNextHeaderWithoutTakingIt) {
  Harness h;
  // The second header has its fields at their largest: type 0x3FFF in 14 bits, layer 15 in 4 and
  // length 4095 in 12, which with the two flag bits fill the 4 bytes. Only 3 of the 4095 bytes
  // follow.
  const Bytes stream = join({packet(false, false, 1, 0, {7}), packet(true, true, 0x3FFF, 15, counting(3), 4095)});
  ASSERT_TRUE(h.decoder.appendPayload(stream.data(), static_cast<uint32_t>(stream.size()), false));
  uint16_t type = 0, length = 0;
  int layer = 0;
  ASSERT_TRUE(h.decoder.peekPacketHeader(type, length, layer));
  EXPECT_EQ(type, 0x3FFF);
  EXPECT_EQ(length, 4095);
  EXPECT_EQ(layer, 15);
  // The peek leaves record 1 current.
  EXPECT_EQ(h.decoder.getRecordType(), 1);
  EXPECT_FALSE(h.decoder.nextRecord());  // its payload is not all there
  // The failed nextRecord() did not use up the header either, so the packet can still be completed
  // by later payloads.
  EXPECT_TRUE(h.decoder.peekPacketHeader(type, length, layer));
}

TEST(VCDLayerDecoderStream, DeferredAppendStoresWithoutTaking) {
  Harness h;
  const Bytes stream = packet(false, false, 5, 0, {0x80});
  h.decoder.deferNextRecord();
  // True means here that the bytes were stored; there is no record until nextRecord() is called.
  EXPECT_TRUE(h.decoder.appendPayload(stream.data(), static_cast<uint32_t>(stream.size()), false));
  EXPECT_EQ(h.decoder.getRecordSize(), 0u);
  EXPECT_FALSE(h.decoder.isRecordComplete());
  EXPECT_TRUE(h.decoder.nextRecord());
  EXPECT_EQ(h.decoder.getRecordType(), 5);
  // The flag is spent: the next append takes its packet.
  EXPECT_TRUE(h.decoder.appendPayload(stream.data(), static_cast<uint32_t>(stream.size()), false));
  EXPECT_TRUE(h.decoder.isRecordComplete());
}

TEST(VCDLayerDecoderStream, AppendDataTakesTheSourcesWholeBytes) {
  Harness h;
  // The 0xFF stands in front of the real packet. If it were copied too, the packet header would be
  // read one byte early.
  const Bytes stream = join({{0xFF}, packet(false, false, 2, 0, {0x12})});
  C_BitReader source(stream.data(), static_cast<uint32_t>(stream.size()));
  ASSERT_TRUE(source.skipBits(3));  // inside the first byte: it is left out
  EXPECT_TRUE(h.decoder.appendData(source, false));
  EXPECT_EQ(h.decoder.getRecordType(), 2);
  // The source is only read from; its position stays at bit 3, and the caller has to move it.
  EXPECT_EQ(source.bitPosition(), 3u);
}

// ---------------------------------------------------------------- findRecord

TEST(VCDLayerDecoderFind, GathersTheNextRecordOfATypeWithoutMoving) {
  Harness h;
  // Type 30 comes as packets of 10, 10 and 5 bytes behind another record, so the search has to
  // pass over type 2 and join three pieces.
  const Bytes stream = join({packet(false, false, 1, 0, {1}), packet(false, false, 2, 0, {2}),
                             framedRecord(30, 4, counting(25), 10), packet(false, false, 3, 0, {3})});
  ASSERT_TRUE(h.decoder.appendPayload(stream.data(), static_cast<uint32_t>(stream.size()), false));
  const VCDBufferPositions before = h.decoder.positions();
  std::vector<uint8_t> room(64, 0xEE);
  C_BitWriter collect(room.data(), 64);
  C_BitReader out;
  ASSERT_TRUE(h.decoder.findRecord(30, collect, out));
  // The pieces are copied into the collect buffer without their packet headers, and the reader
  // covers exactly the 25 bytes.
  EXPECT_EQ(Bytes(out.data(), out.data() + out.size()), counting(25));
  EXPECT_EQ(out.bytePosition(), 0u);
  // The decoder has not moved.
  EXPECT_EQ(h.decoder.getRecordType(), 1);
  // The read position is unchanged, so nextRecord() will still deliver the records that the search
  // passed over.
  EXPECT_EQ(h.decoder.positions().readPos, before.readPos);
  EXPECT_EQ(h.decoder.getErrorFlags(), 0u);
  // The current record answers for its own type.
  ASSERT_TRUE(h.decoder.findRecord(1, collect, out));
  EXPECT_EQ(Bytes(out.data(), out.data() + out.size()), Bytes{1});
  // Nothing of type 40; and a collect writer too small for the record.
  EXPECT_FALSE(h.decoder.findRecord(40, collect, out));
  // One byte too few for the 25-byte record.
  C_BitWriter small(room.data(), 24);
  C_BitReader untouched;
  EXPECT_FALSE(h.decoder.findRecord(30, small, untouched));
  // On failure the output reader is left as it was, so a caller has to go by the return value.
  EXPECT_EQ(untouched.data(), nullptr);
}

TEST(VCDLayerDecoderFind, ARecordThatBreaksOffIsDroppedAndTheNextOneFound) {
  Harness h;
  // The first type-30 record is interrupted by record 2, which makes its later second half an
  // orphan. The second type-30 record is whole: 9, 10, 11 and 12, 13 together are counting(5, 9).
  const Bytes stream = join({packet(false, false, 1, 0, {1}), packet(false, true, 30, 0, counting(5)),
                             packet(false, false, 2, 0, {2}), packet(true, false, 30, 0, counting(5)),
                             packet(false, true, 30, 0, counting(3, 9)), packet(true, false, 30, 0, counting(2, 12))});
  ASSERT_TRUE(h.decoder.appendPayload(stream.data(), static_cast<uint32_t>(stream.size()), false));
  std::vector<uint8_t> room(64);
  C_BitWriter collect(room.data(), 64);
  C_BitReader out;
  ASSERT_TRUE(h.decoder.findRecord(30, collect, out));
  EXPECT_EQ(Bytes(out.data(), out.data() + out.size()), counting(5, 9));
  // The search does not move the decoder, but it does report the broken record in the decoder's
  // flags.
  EXPECT_EQ(h.decoder.getErrorFlags(), kVCDErrorBrokenSequence);
}

TEST(VCDLayerDecoderFind, AnUnfinishedCurrentRecordIsContinuedFromTheBuffer) {
  Harness h;
  const Bytes stream = join({packet(false, true, 30, 2, counting(4)), packet(true, false, 30, 2, counting(4, 4))});
  ASSERT_TRUE(h.decoder.appendPayload(stream.data(), static_cast<uint32_t>(stream.size()), false));
  // The append took only the first packet, so record 30 is open with 4 bytes and its other half is
  // still in the buffer.
  ASSERT_FALSE(h.decoder.isRecordComplete());
  std::vector<uint8_t> room(16);
  C_BitWriter collect(room.data(), 16);
  C_BitReader out;
  ASSERT_TRUE(h.decoder.findRecord(30, collect, out));
  EXPECT_EQ(Bytes(out.data(), out.data() + out.size()), counting(8));
  // The search left the continuation in the buffer, so the decoder can still complete the record
  // in the normal way.
  ASSERT_TRUE(h.decoder.nextRecord());
  EXPECT_TRUE(h.decoder.isRecordComplete());
}

// ---------------------------------------------- algorithm version, factories

TEST(VCDLayerDecoder, FamilySevenMakesTypeSixCentresUnsigned) {
  // A type-6 record whose one point carries only its centre, x written as
  // 0xFF0 in 12 bits.
  streamtest::BitWriter w;
  w.put(5, 32);       // id
  w.put(0, 32);       // time base
  w.put(0x01, 8);     // flags: centre sent
  w.put(0, 5);        // ts count
  w.put(1, 1);        // time scale 1
  w.put(0, 4);        // cs count
  w.put(1, 1);        // coordinate scale 1
  w.put(1, 4);        // tolerance
  w.put(0, 3);        // tw - 1
  w.put(0, 3);        // ew
  w.put(11, 4);       // pw: 12-bit head coordinates
  w.put(0, 3);        // ps - 1
  w.put(0xFF0, 12);   // centre x
  w.put(3, 12);       // centre y
  // The fields up to here make 100 + 24 = 124 bits; these four fill the sixteenth byte.
  w.put(0xF, 4);      // padding
  const Bytes bytes = w.bytes();
  TestNodePool pool;

  const struct {
    uint32_t version;
    bool signedCentre;
  } cases[] = {{0, true}, {0x7A510008, true}, {0x00070003, false}, {0x0007FFFF, false}, {0x00170000, true}};
  // Only the upper 16 bits decide, and they must be exactly 7: 0x00070003 and 0x0007FFFF qualify
  // whatever their lower half, while 0x0017 in the upper half does not match.
  for (const auto& c : cases) {
    Harness h;
    // The return value tells whether centres are signed from now on, not whether the version was
    // accepted.
    EXPECT_EQ(h.decoder.setAlgorithmVersion(c.version), c.signedCentre) << std::hex << c.version;
    EXPECT_EQ(h.decoder.getAlgorithmVersion(), c.version);
    const Bytes record = packet(false, false, 6, 0, bytes);
    ASSERT_TRUE(h.decoder.appendPayload(record.data(), static_cast<uint32_t>(record.size()), false));
    VCDTrajectory read(&pool);
    ASSERT_TRUE(h.decoder.readTrajectories(read));
    ASSERT_EQ(read.points.count, 1u);
    // 0xFF0 is 4080 unsigned; as a signed 12-bit number it is 4080 - 4096 = -16. The y of 3 has
    // its top bit clear and reads the same both ways.
    EXPECT_EQ(read.points.head->b.centreX, c.signedCentre ? -16 : 4080);
    EXPECT_EQ(read.points.head->b.centreY, 3);
    // Gives the node back to the pool that the cases share; the count of live nodes after the loop
    // relies on it.
    read.points.clear();
    // setBuffer starts over with signed centres and version 0.
    h.decoder.setBuffer(C_BitWriter(h.buffer.data(), 64));
    EXPECT_TRUE(h.decoder.signedCentre());
    EXPECT_EQ(h.decoder.getAlgorithmVersion(), 0u);
  }
  EXPECT_EQ(pool.live(), 0);
}

TEST(VCDLayerDecoder, FactoriesUseTheTrackedAllocator) {
  std::vector<uint8_t> buffer(128);
  // The count is compared with this starting value, as other blocks may be live already.
  const int64_t live = tracked::liveBlocks();
  C_VCDLayerDecoder_RTP* d = createVCDLayerDecoderRTP(buffer.data(), 128);
  ASSERT_NE(d, nullptr);
  // One block, the decoder itself. The packet buffer belongs to the caller and must outlive the
  // decoder.
  EXPECT_EQ(tracked::liveBlocks(), live + 1);
  EXPECT_EQ(d->positions().capacity, 128u);
  EXPECT_TRUE(d->isValid());
  C_VCDLayerDecoder_RTP_Base* base = d;
  // Deleting through the base pointer must also bring the count back, so the block goes to the
  // allocator it came from.
  delete base;
  EXPECT_EQ(tracked::liveBlocks(), live);

  // Makes the next tracked allocation fail; the factory then has to return null.
  tracked::failAfter(0);
  EXPECT_EQ(createVCDLayerDecoderRTP(C_BitWriter(buffer.data(), 128)), nullptr);
  // The setting is global, so it is switched off again, or later tests would run into failing
  // allocations.
  tracked::failAfter(-1);
}

}  // namespace
