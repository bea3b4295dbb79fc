// Framing of C_VCAConfigEncoder, its heap factory and usedConfigLength.
#include "vcaconfig/config_encoder.h"

#include <cstring>

#include "foundation/byte_order.h"
#include "foundation/tracked_alloc.h"
#include "vcaconfig/config_decoder.h"
#include "vcaconfig/vcaconfig_texts.h"

namespace {

constexpr uint32_t kShortLengthLimit = 0x8000;   // lengths below it take the u16 form
constexpr uint32_t kMaxLength = 0x7FFFFFFF;       // 31 bits
constexpr uint32_t kShortHeader = 4;              // u16 id, u16 length
constexpr uint32_t kLongHeader = 6;               // u16 id, u32 length
constexpr uint16_t kTagLongHeaderRoom = 0x8101;   // typed payload that may need the long form
constexpr uint32_t kVersionSize = 4;

[[nodiscard]] uint32_t headerSize(uint32_t length) { return length < kShortLengthLimit ? kShortHeader : kLongHeader; }

}  // namespace

C_VCAConfigEncoder* C_VCAConfigEncoder::create(const C_BitWriter& writer) { return new C_VCAConfigEncoder(writer); }

void* C_VCAConfigEncoder::operator new(size_t size) noexcept {
  using namespace vcaconfig_alloc;
  return trackedAlloc(kEncoderAlloc.file, kEncoderAlloc.line, size, kAlignment, kTag, kFlags);
}

void C_VCAConfigEncoder::operator delete(void* pointer) noexcept {
  trackedFree(vcaconfig_alloc::kEncoderFree.file, vcaconfig_alloc::kEncoderFree.line, pointer);
}

bool C_VCAConfigEncoder::begin(VCAVersionId version) {
  writer_.rewind();
  return writer_.writeU32(version);
}

bool C_VCAConfigEncoder::putTag(uint16_t id, C_BitWriter payload) {
  return putTag(id, payload.data(), static_cast<int>(payload.bytesUsed()));
}

bool C_VCAConfigEncoder::putTag(uint16_t id, const unsigned char* bytes, int length) {
  if (length < 0 || (bytes == nullptr && length != 0)) return false;
  const uint32_t n = static_cast<uint32_t>(length);
  const uint32_t header = headerSize(n);
  const uint32_t room = writer_.bytesLeft();
  if (header > room || n > room - header) return false;
  if (!writer_.writeU16(id) || !writer_.writeLength(n)) return false;  // cannot fail: room tested
  // The source may be the payload a typed writer placed behind the header room.
  if (n != 0) std::memmove(writer_.current(), bytes, n);
  return writer_.skipBytes(n);
}

bool C_VCAConfigEncoder::putCurrentTag(C_VCAConfigDecoder& decoder) {
  const C_BitReader payload = decoder.getPayload();
  return putTag(decoder.getTagId(), payload.data(), static_cast<int>(decoder.getFullLength()));
}

bool C_VCAConfigEncoder::putRaw(const unsigned char* bytes, int length) {
  if (length < 0) return false;
  if (length == 0) return true;
  return writer_.writeBytes(bytes, static_cast<uint32_t>(length));
}

bool C_VCAConfigEncoder::end() {
  if (writer_.bytesLeft() < kShortHeader) return false;
  return writer_.writeU16(kTagEnd) && writer_.writeU16(0);
}

bool C_VCAConfigEncoder::putNested(C_BitWriter inner, uint8_t prefix) {
  return putNested(inner.data(), static_cast<int>(inner.bytesUsed()), prefix);
}

bool C_VCAConfigEncoder::putNested(const unsigned char* bytes, int length, uint8_t prefix) {
  if (length < 0 || (bytes == nullptr && length != 0)) return false;
  const uint32_t n = static_cast<uint32_t>(length);
  if (n >= kMaxLength) return false;  // the length field holds n + 1
  const uint32_t payload = n + 1;
  const uint32_t header = headerSize(payload);
  const uint32_t room = writer_.bytesLeft();
  if (header > room || payload > room - header) return false;
  if (!writer_.writeU16(kTagNested) || !writer_.writeLength(payload) || !writer_.writeU8(prefix)) return false;
  if (n != 0) std::memmove(writer_.current(), bytes, n);
  return writer_.skipBytes(n);
}

C_BitWriter C_VCAConfigEncoder::subWriter(uint32_t n) const {
  C_BitWriter copy = writer_;
  if (!copy.skipBytes(n)) return C_BitWriter();
  copy.rebase();
  return copy;
}

void C_VCAConfigEncoder::seekEnd() {
  writer_.rewind();
  const uint32_t used = usedConfigLength(writer_.data(), writer_.bytesLeft());
  (void)writer_.skipBytes(used);  // used never exceeds the bytes left
}

bool C_VCAConfigEncoder::reservePayload(uint16_t id, C_BitWriter* payload) const {
  if (payload == nullptr) return false;
  C_BitWriter copy = writer_;
  if (!copy.skipBytes(id == kTagLongHeaderRoom ? kLongHeader : kShortHeader)) return false;
  copy.rebase();
  *payload = copy;
  return true;
}

// Stream layout walked here: see config_decoder.h. A header is 4 bytes, or 6
// when the first length byte has bit 7 set.
uint32_t usedConfigLength(const unsigned char* bytes, uint32_t size) {
  if (bytes == nullptr) return 0;
  if (size < kVersionSize) return size;
  if (byte_order::loadBE32(bytes) == 0) return kVersionSize;
  uint32_t offset = kVersionSize;
  while (offset < size) {
    const uint32_t left = size - offset;
    if (left < kShortHeader) return size;
    const uint16_t id = byte_order::loadBE16(bytes + offset);
    uint32_t header = kShortHeader;
    uint32_t length = byte_order::loadBE16(bytes + offset + 2);
    if ((bytes[offset + 2] & 0x80) != 0) {
      if (left < kLongHeader) return size;
      header = kLongHeader;
      length = byte_order::loadBE32(bytes + offset + 2) & kMaxLength;
    }
    if (id == kTagEnd && length == 0) return offset;
    if (length > left - header) return size;
    offset += header + length;
  }
  return size;
}

// The typed writers are beside their payload formats: tag_payloads_coders.cpp
// (the tags below 63, and 74), tag_payloads_newer.cpp (63 to 90 and the tags
// above 0xFF), tag_payloads_regions.cpp (the region tags) and
// tag_payloads_wide.cpp (0x8101, 0x8102).

