// The layer decoder: RTP intake, the in-place packet stream and the typed
// readers' record-type checks; see vcd_layer_decoder.h.
#include "vcdcodec/vcd_layer_decoder.h"

#include <cstring>

#include "foundation/byte_order.h"
#include "foundation/rule_log.h"
#include "foundation/tracked_alloc.h"
#include "vcdcodec/vcd_trajectory_coding.h"
#include "vcdcodec/vcdcodec_texts.h"

namespace {

constexpr uint32_t kCsrcBytes = 4;
constexpr uint32_t kExtensionHeadBytes = 4;
constexpr uint32_t kExtensionWordBytes = 4;
// The next three masks apply to byte 0 of the RTP header; the marker and payload type masks split
// byte 1.
constexpr uint8_t kRtpPadding = 0x20;
constexpr uint8_t kRtpExtension = 0x10;
constexpr uint8_t kRtpCsrcCount = 0x0F;
constexpr uint8_t kRtpMarker = 0x80;
constexpr uint8_t kRtpPayloadType = 0x7F;
constexpr uint32_t kUnsignedCentreFamily = 0x00070000u;
constexpr uint32_t kFamilyMask = 0xFFFF0000u;

// Gives the four-word layout a single function that readTyped can take as its template argument.
bool readFourWords(C_BitReader& r, uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) {
  return readThreeWords(r, a, b, c) && readWord(r, d);
}

// The first of the reader's unread whole bytes (bytesLeft of them): a partly
// read byte is passed over.
const uint8_t* wholeBytesOf(const C_BitReader& reader) { return reader.current() + (reader.isAligned() ? 0 : 1); }

}  // namespace

// ---------------------------------------------------------------- the stream

void* C_VCDLayerDecoder::operator new(size_t size) noexcept {
  using namespace vcdcodec_alloc;
  // Because this operator is noexcept, a null result makes the new expression yield nullptr
  // without running the constructor, so creators must test the pointer.
  return trackedAlloc(kLayerDecoderAlloc.file, kLayerDecoderAlloc.line, size, kAlignment, kTag, kFlags);
}

void C_VCDLayerDecoder::operator delete(void* pointer) noexcept {
  trackedFree(vcdcodec_alloc::kLayerDecoderFree.file, vcdcodec_alloc::kLayerDecoderFree.line, pointer);
}

// Takes over the address and size of the caller's memory without copying, so that memory must
// outlive its use here. Everything buffered or counted before is forgotten.
void C_VCDLayerDecoder::setBuffer(C_BitWriter buffer) {
  m_buffer = buffer.data();
  m_capacity = m_buffer != nullptr ? buffer.size() : 0;
  m_errorFlags = 0;
  m_recordEnd = m_readPos = m_streamEnd = 0;
  m_recordComplete = false;
  m_recordOpen = false;
  // Agrees with version 0 below, which lies outside the 0x0007 family.
  m_signedCentre = true;
  m_defer = false;
  m_algorithmVersion = 0;
  m_bytesMoved = 0;
}

// Only the upper 16 bits decide: 0x00070003 gives false, 0x00060003 gives true. readTrajectories
// passes the stored mode on, so the version has to be stored before type 6 records are read.
bool C_VCDLayerDecoder::storeAlgorithmVersion(uint32_t version) {
  m_algorithmVersion = version;
  m_signedCentre = (version & kFamilyMask) != kUnsignedCentreFamily;
  return m_signedCentre;
}

// The algorithm version and the centre mode survive, so a gap in the stream does not change how
// later trajectories are read.
void C_VCDLayerDecoder::reset() {
  m_errorFlags = 0;
  m_recordComplete = false;
  m_recordOpen = false;
  // The buffered packets go too: nothing stale is read as packets afterwards.
  m_recordEnd = m_readPos = m_streamEnd = 0;
}

// Source and target may overlap, hence memmove. Both ranges must lie inside the buffer; callers
// ensure it, as nothing is checked here.
void C_VCDLayerDecoder::moveDown(uint32_t to, uint32_t from, uint32_t n) {
  if (n == 0 || to == from) return;
  std::memmove(m_buffer + to, m_buffer + from, n);
  m_bytesMoved += n;
}

// The buffer holds the current record's payload in 0..m_recordEnd and unread packets in
// m_readPos..m_streamEnd, with m_recordEnd <= m_readPos <= m_streamEnd <= m_capacity. New bytes go
// to the end, then one step of nextRecord runs. Packets may be split across calls at any byte.
bool C_VCDLayerDecoder::appendPayload(const uint8_t* data, uint32_t size, bool discontinuity) {
  // Null with size 0 is accepted: such a call adds no bytes but still steps to the next packet.
  if (data == nullptr && size != 0) return false;
  bool retried = false;
  for (;;) {
    // Has to come before the room check, since the bytes it drops make room for the new ones.
    if (discontinuity) reset();
    // Packets were taken since the record began: the unread bytes close up
    // behind the record's payload.
    if (m_readPos > m_recordEnd) {
      // With m_recordEnd 40, m_readPos 100 and m_streamEnd 130, the 30 unread bytes move to 40 and
      // the stream then ends at 70.
      const uint32_t unread = m_streamEnd - m_readPos;
      moveDown(m_recordEnd, m_readPos, unread);
      m_readPos = m_recordEnd;
      m_streamEnd = m_recordEnd + unread;
    }
    // Written as a subtraction, which cannot wrap while m_streamEnd stays within the capacity;
    // m_streamEnd + size could.
    if (size > m_capacity - m_streamEnd) {
      m_errorFlags |= kVCDErrorBufferOverflow;
      if (vcaLogIsOn(0)) vcaLogWrite(vcdcodec_texts::kBufferLimit);
      // After a discontinuity the buffer was already empty, so a second attempt would meet the
      // same lack of room.
      if (retried || discontinuity) return false;
      // Once more into the emptied buffer; the reset clears bit 0 again, so
      // it stays set only when the bytes do not fit even there.
      retried = true;
      discontinuity = true;
      continue;
    }
    if (size != 0) std::memmove(m_buffer + m_streamEnd, data, size);
    m_streamEnd += size;
    break;
  }
  // The deferral holds for one call: the bytes are stored but no packet is taken, and true then
  // means stored, not that a record can be read.
  if (m_defer) {
    m_defer = false;
    return true;
  }
  // False here means that no whole packet could be taken yet; the bytes stay buffered and a later
  // call can complete it.
  return nextRecord();
}

bool C_VCDLayerDecoder::appendData(C_BitReader& source, bool discontinuity) {
  return appendPayload(wholeBytesOf(source), source.bytesLeft(), discontinuity);
}

bool C_VCDLayerDecoder::wholePacketAt(uint32_t at, VCDRecordHeader& header) const {
  // The first test keeps the subtraction in the second from wrapping when `at` lies beyond the
  // stream.
  if (at > m_streamEnd || m_streamEnd - at < VCDRecordHeader::kSize) return false;
  header = VCDRecordHeader::fromWord(byte_order::loadBE32(m_buffer + at));
  // The header is filled in even when this yields false for a payload still in transit. A packet
  // of length 0 at the very end counts as whole.
  return header.length <= m_streamEnd - at - VCDRecordHeader::kSize;
}

// Needs the header alone, not the payload, so true does not promise that nextRecord can take the
// packet. Nothing is consumed.
bool C_VCDLayerDecoder::peekPacketHeader(uint16_t& type, uint16_t& length, int& layer) const {
  if (m_streamEnd - m_readPos < VCDRecordHeader::kSize) return false;
  const VCDRecordHeader header = VCDRecordHeader::fromWord(byte_order::loadBE32(m_buffer + m_readPos));
  type = header.type;
  length = header.length;
  layer = header.layer;
  return true;
}

// Takes one packet per call and joins its payload to the record at the buffer's start. True also
// comes back for a part with more to follow, so completeness has to be looked up in
// m_recordComplete. The loop repeats only to skip continuations that have no record to join.
bool C_VCDLayerDecoder::nextRecord() {
  // A finished record stays readable until this call, then gives up its bytes even if no further
  // packet is waiting.
  if (m_recordComplete) {
    m_recordComplete = false;
    m_recordEnd = 0;
  }
  VCDRecordHeader header{};
  while (wholePacketAt(m_readPos, header)) {
    const uint32_t payload = m_readPos + VCDRecordHeader::kSize;
    if (header.continuation) {
      // A continuation of another type or layer ends the open record; with m_recordOpen now false,
      // the next test skips this packet as well.
      if (m_recordOpen && (header.type != m_recordType || header.layer != m_recordLayer)) {
        m_errorFlags |= kVCDErrorBrokenSequence;
        m_recordOpen = false;
        m_recordEnd = 0;
      }
      if (!m_recordOpen) {
        // A continuation without its first packet: skipped.
        m_errorFlags |= kVCDErrorBrokenSequence;
        m_readPos = payload + header.length;
        continue;
      }
      // The payload lands right behind the earlier parts, over spent header bytes. With
      // m_recordEnd 100 and 50 bytes at 154, the record ends at 150 and reading goes on at 204.
      // The target lies below the source, so unread packets are not touched.
      moveDown(m_recordEnd, payload, header.length);
      m_recordEnd += header.length;
      m_readPos = payload + header.length;
      m_recordComplete = !header.more;
      m_recordOpen = header.more;
      return true;
    }
    if (m_recordOpen) m_errorFlags |= kVCDErrorBrokenSequence;  // the unfinished record is dropped
    if (header.length <= payload) {
      // The consumed bytes in front have room for the payload: only it moves,
      // and the packets behind it stay where they are.
      moveDown(0, payload, header.length);
      m_readPos = payload + header.length;
    } else {
      // The long payload and everything behind it close up together. With payload at 8, length
      // 1000 and m_streamEnd 1500, 1492 bytes move to 0; the record fills 0..1000 and the unread
      // packets follow directly up to 1492.
      const uint32_t rest = m_streamEnd - payload;
      moveDown(0, payload, rest);
      m_streamEnd = rest;
      m_readPos = header.length;
    }
    // Holds after both branches, as each has put the payload at offset 0.
    m_recordEnd = header.length;
    m_recordComplete = !header.more;
    m_recordOpen = header.more;
    m_recordType = header.type;
    m_recordLayer = header.layer;
    return true;
  }
  return false;
}

// Looks ahead for a whole record of the wanted type without consuming anything: m_readPos and the
// buffer stay as they are, and the parts are joined in `collect`. On success `out` views the
// memory of `collect`, so it holds just until that is written again.
bool C_VCDLayerDecoder::findRecord(uint16_t type, C_BitWriter& collect, C_BitReader& out) {
  collect.rewind();
  bool inside = false;
  uint8_t layer = 0;
  // The search begins with the record being assembled, whose packets already lie behind m_readPos
  // and would be missed by the walk below.
  if (m_recordType == type && (m_recordComplete || m_recordOpen)) {
    // False also means that `collect` is too small, not just that the record is absent.
    if (!collect.writeBytes(m_buffer, m_recordEnd)) return false;
    if (m_recordComplete) {
      out.set(collect.data(), collect.bytesUsed());
      return true;
    }
    inside = true;
    layer = m_recordLayer;
  }
  VCDRecordHeader header{};
  for (uint32_t at = m_readPos; wholePacketAt(at, header);) {
    const uint8_t* payload = m_buffer + at + VCDRecordHeader::kSize;
    // Applies the same sequence rule as nextRecord: a part must be a continuation with the type
    // and layer of the one before.
    if (inside && (!header.continuation || header.type != type || header.layer != layer)) {
      // The wanted record broke off; this packet is looked at afresh.
      m_errorFlags |= kVCDErrorBrokenSequence;
      collect.rewind();
      inside = false;
    }
    // A continuation met while not inside a record is passed over, since its beginning is gone.
    if (inside || (!header.continuation && header.type == type)) {
      if (!inside) collect.rewind();
      if (!collect.writeBytes(payload, header.length)) return false;
      inside = header.more;
      layer = header.layer;
      if (!header.more) {
        out.set(collect.data(), collect.bytesUsed());
        return true;
      }
    }
    at += VCDRecordHeader::kSize + header.length;
  }
  // `collect` may now hold the start of a record whose end has not arrived; the next call rewinds
  // it and gathers again from the beginning.
  return false;
}

// The reader views the buffer in place. Taking the next packet, appending or a reset may move or
// replace those bytes, so finish reading first.
C_BitReader& C_VCDLayerDecoder::getRecordReader(C_BitReader& out) {
  out.set(m_buffer, m_recordEnd);
  return out;
}

// ------------------------------------------------------------ typed readers

template <auto Read, typename... Out>
bool C_VCDLayerDecoder::readTyped(uint16_t type, Out&&... out) {
  // Completeness is not tested: on a record still open, the payload reader sees just the parts
  // joined so far.
  if (m_recordType != type) return false;
  // A local reader leaves the decoder's state alone, so one record can be read twice, for example
  // by readType0 and then readType0Times.
  C_BitReader r = recordReader();
  return Read(r, out...);
}

namespace type = VCDRecordType;

bool C_VCDLayerDecoder::readType58(VCDType58Record& record) {
  return readTyped<vcd_payload::readType58>(type::kType58, record);
}
bool C_VCDLayerDecoder::readType0(uint16_t& a, uint32_t& b, uint32_t& c) {
  return readTyped<vcd_payload::readType0>(type::kTimes, a, b, c);
}
bool C_VCDLayerDecoder::readType0Times(uint16_t& kind, uint64_t& first, uint64_t& second) {
  return readTyped<vcd_payload::readType0Times>(type::kTimes, kind, first, second);
}
bool C_VCDLayerDecoder::readType1(uint16_t& value, uint16_t& width, uint16_t& height) {
  return readTyped<vcd_payload::readType1>(type::kFrameHeader, value, width, height);
}
bool C_VCDLayerDecoder::readType1Ext(uint16_t& value, uint16_t& width, uint16_t& height, uint16_t& d) {
  return readTyped<vcd_payload::readType1Ext>(type::kFrameHeader, value, width, height, d);
}
bool C_VCDLayerDecoder::readType2Mask(uint32_t& mask) { return readTyped<vcd_payload::readBitMask>(type::kStatus, mask); }
bool C_VCDLayerDecoder::readType5Mask(uint32_t& mask) {
  return readTyped<vcd_payload::readBitMask>(type::kAlarmBits, mask);
}
bool C_VCDLayerDecoder::readMotionMap(VCDMotionMap& map) {
  return readTyped<vcd_payload::readMotionMap>(type::kMotionMap, map);
}
bool C_VCDLayerDecoder::readBlockTrackingMap(VCDBlockTrackingMap& map) {
  return readTyped<vcd_payload::readBlockTrackingMap>(type::kBlockTrackingMap, map);
}
bool C_VCDLayerDecoder::readPolarBlockTrackingMap(VCDPolarBlockTrackingMap& map) {
  return readTyped<vcd_payload::readPolarBlockTrackingMap>(type::kPolarBlockTrackingMap, map);
}
bool C_VCDLayerDecoder::readType71Map(VCDType71Map& map) {
  return readTyped<vcd_payload::readType71Map>(type::kType71Map, map);
}
bool C_VCDLayerDecoder::readType72Map(VCDType72Map& map) {
  return readTyped<vcd_payload::readType72Map>(type::kType72Map, map);
}
bool C_VCDLayerDecoder::readIlluminationMap(VCDIlluminationMap& map) {
  return readTyped<vcd_payload::readIlluminationMap>(type::kIlluminationMap, map);
}
// Serves types 7 and 75, which share a layout. For any other record the choice falls to type 7,
// and readTyped then refuses it.
bool C_VCDLayerDecoder::readType7(uint32_t& a, uint32_t bc[2]) {
  const uint16_t record = m_recordType == type::kType75 ? type::kType75 : type::kType7;
  return readTyped<vcd_payload::readType7>(record, a, bc);
}
// Of the three trajectory readers, this one alone takes the centre mode that storeAlgorithmVersion
// sets.
bool C_VCDLayerDecoder::readTrajectories(VCDTrajectory& trajectory) {
  return readTyped<readTrajectory6>(type::kTrajectories6, trajectory, m_signedCentre);
}
bool C_VCDLayerDecoder::readTrajectories65(VCDTrajectory& trajectory) {
  return readTyped<readTrajectory65>(type::kTrajectories65, trajectory);
}
bool C_VCDLayerDecoder::readTrajectories66(VCDTrajectory& trajectory) {
  return readTyped<readTrajectory66>(type::kTrajectories66, trajectory);
}
bool C_VCDLayerDecoder::readType10List(VCDType10List& list) {
  return readTyped<vcd_payload::readType10List>(type::kType10, list);
}
bool C_VCDLayerDecoder::readType79List(VCDType79List& list) {
  return readTyped<vcd_payload::readType79List>(type::kType79, list);
}
bool C_VCDLayerDecoder::readType8(uint32_t& a, uint16_t& b, C_BitReader& rest) {
  return readTyped<vcd_payload::readType8>(type::kType8, a, b, rest);
}
bool C_VCDLayerDecoder::readType16(uint32_t& a, uint32_t& b, uint32_t& c) {
  return readTyped<readThreeWords>(type::kType16, a, b, c);
}
bool C_VCDLayerDecoder::readType17(uint32_t& a, uint32_t& b, uint32_t& c) {
  return readTyped<readThreeWords>(type::kType17, a, b, c);
}
bool C_VCDLayerDecoder::readType18(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) {
  return readTyped<readFourWords>(type::kType18, a, b, c, d);
}
bool C_VCDLayerDecoder::readType56(VCDType56Record& record) {
  return readTyped<vcd_payload::readType56>(type::kType56, record);
}
bool C_VCDLayerDecoder::readType50(VCDType50Record& record) {
  return readTyped<vcd_payload::readType50>(type::kType50, record);
}
bool C_VCDLayerDecoder::readType67Data(VCDType67Data& data) {
  return readTyped<vcd_payload::readType67Data>(type::kType67, data);
}
bool C_VCDLayerDecoder::readType48(uint8_t& value, uint8_t* block) {
  return readTyped<vcd_payload::readType48>(type::kType48, value, block);
}
// Shares the payload reader of type 48; a null block is refused before the record type is looked
// at.
bool C_VCDLayerDecoder::readType60(uint8_t& value, uint8_t* block) {
  return block != nullptr && readTyped<vcd_payload::readType48>(type::kType60, value, block);
}
bool C_VCDLayerDecoder::readType51List(uint16_t* values, int capacity) {
  return readTyped<vcd_payload::readType51List>(type::kType51, values, capacity);
}
bool C_VCDLayerDecoder::readType76Flags(bool& a, bool& b, bool& c, bool& d) {
  return readTyped<readFourFlags>(type::kType76, a, b, c, d);
}
bool C_VCDLayerDecoder::readType38List(VCDType38List& list) {
  return readTyped<readCountedPairs>(type::kType38, list);
}
bool C_VCDLayerDecoder::readType32Flags(uint32_t& value, uint16_t& flags) {
  return readTyped<vcd_payload::readType32Flags>(type::kType32, value, flags);
}
bool C_VCDLayerDecoder::readType78(uint32_t& word) { return readTyped<readWord>(type::kType78, word); }
bool C_VCDLayerDecoder::readType4097(uint32_t& word) { return readTyped<readWord>(type::kType4097, word); }

// Types 69 and 70 carry their boxes behind fields of their own.
bool C_VCDLayerDecoder::readBoxes73(VCDBoxList& boxes) {
  // One call covers types 69 and 73, so callers need not know which of the two arrived;
  // readBoxes74 does the same for 70 and 74.
  if (m_recordType == type::kBoxes69) return readTyped<vcd_payload::readBoxes69>(type::kBoxes69, boxes);
  return readTyped<vcd_payload::readCountedBoxes>(type::kBoxes73, boxes);
}
bool C_VCDLayerDecoder::readBoxes74(VCDBoxList& boxes) {
  if (m_recordType == type::kBoxes70) return readTyped<vcd_payload::readBoxes70>(type::kBoxes70, boxes);
  return readTyped<vcd_payload::readCountedBoxes>(type::kBoxes74, boxes);
}
// Accepts the plain counted lists, 73 and 74. Types 69 and 70 give false here, as their leading
// fields would be taken for boxes.
bool C_VCDLayerDecoder::readBoxes(VCDBoxList& boxes) {
  const uint16_t record = m_recordType == type::kBoxes74 ? type::kBoxes74 : type::kBoxes73;
  return readTyped<vcd_payload::readCountedBoxes>(record, boxes);
}

// ------------------------------------------------------------------- RTP side

bool C_VCDLayerDecoder_RTP::decodePacket(C_BitReader& packet) {
  return decodePacket(wholeBytesOf(packet), packet.bytesLeft());
}

// Checks the RTP header completely before any member changes, then hands the bare payload to
// appendPayload. A refused packet leaves the sequence state alone, so if number 11 is refused
// after 10, number 12 counts as a gap.
bool C_VCDLayerDecoder_RTP::decodePacket(const uint8_t* data, uint32_t size) {
  // Ensures that the loads below stay inside the packet and that size - at cannot wrap.
  if (data == nullptr || size < kVCDRtpHeaderSize) return false;
  const uint8_t flags = data[0];
  const bool marker = (data[1] & kRtpMarker) != 0;
  const uint32_t payloadType = data[1] & kRtpPayloadType;
  const uint16_t sequence = byte_order::loadBE16(data + 2);
  const uint32_t timestamp = byte_order::loadBE32(data + 4);
  if (payloadType < kVCDFirstPayloadType || payloadType > kVCDLastPayloadType) {
    if (vcaLogIsOn(0)) vcaLogPrintf(vcdcodec_texts::kUnknownPayloadType, payloadType);
    return false;
  }
  // The fixed header, the CSRCs and the extension must all lie inside the
  // packet; otherwise header bytes would be taken for payload.
  uint32_t at = kVCDRtpHeaderSize;
  // A count of 3 means 12 bytes of CSRC entries behind the fixed header.
  const uint32_t csrcBytes = kCsrcBytes * (flags & kRtpCsrcCount);
  if (csrcBytes > size - at) return false;
  at += csrcBytes;
  if ((flags & kRtpExtension) != 0) {
    if (kExtensionHeadBytes > size - at) return false;
    // The extension's length is the second half of its 4-byte head and counts 32-bit words without
    // the head, so 0 is valid.
    const uint32_t words = byte_order::loadBE16(data + at + 2);
    at += kExtensionHeadBytes;
    if (words > (size - at) / kExtensionWordBytes) return false;
    at += words * kExtensionWordBytes;
  }
  uint32_t payloadSize = size - at;
  if ((flags & kRtpPadding) != 0) {
    // The last byte counts the padding, itself included.
    const uint32_t padding = payloadSize != 0 ? data[size - 1] : 0;
    // The count includes its own byte, so 0 is impossible. Padding equal to the whole rest is
    // allowed and leaves an empty payload.
    if (padding == 0 || padding > payloadSize) return false;
    payloadSize -= padding;
  }

  const uint16_t previous = m_sequence;
  m_sequence = sequence;
  m_timestamp = timestamp;
  m_marker = marker;
  // The 16-bit cast makes the wrap from 65535 to 0 a step of 1. A repeated packet (difference 0)
  // or a late one counts as a gap too and so empties the buffer.
  const bool gap = static_cast<uint16_t>(sequence - previous) != 1;
  // Before the first packet, `previous` holds no received number, so a jump from it is not logged.
  if (m_sequenceSeen && gap && vcaLogIsOn(0)) {
    vcaLogPrintf(vcdcodec_texts::kSequenceJump, static_cast<unsigned>(sequence), static_cast<unsigned>(previous));
  }
  // The first packet always counts as a gap: it starts from an empty buffer.
  const bool discontinuity = gap || !m_sequenceSeen;
  m_sequenceSeen = true;
  // False can simply mean that the packet completed no record packet yet; its bytes are then kept
  // for the next one.
  return appendPayload(data + at, payloadSize, discontinuity);
}

// ------------------------------------------------------------------ factories

C_VCDLayerDecoder_RTP* createVCDLayerDecoderRTP(C_BitWriter buffer) { return new C_VCDLayerDecoder_RTP(buffer); }

// The caller owns the returned object and releases it with delete.
C_VCDLayerDecoder_RTP* createVCDLayerDecoderRTP(uint8_t* data, uint32_t capacity) {
  return createVCDLayerDecoderRTP(C_BitWriter(data, capacity));
}
