// The tag stream walk of C_VCAConfigDecoder and its heap factory.
#include "vcaconfig/config_decoder.h"

#include "foundation/tracked_alloc.h"
#include "vcaconfig/vcaconfig_texts.h"

namespace {
// Tag ids whose long payloads carry a tag word.
constexpr uint16_t kTagWordMask = 0xF000;
constexpr uint16_t kTagWordFamily = 0x8000;
constexpr uint32_t kTagWordMinLength = 4;  // the payload must be longer than this
}  // namespace

C_VCAConfigDecoder* C_VCAConfigDecoder::create() { return new C_VCAConfigDecoder(); }

void* C_VCAConfigDecoder::operator new(size_t size) noexcept {
  using namespace vcaconfig_alloc;
  return trackedAlloc(kDecoderAlloc.file, kDecoderAlloc.line, size, kAlignment, kTag, kFlags);
}

void C_VCAConfigDecoder::operator delete(void* pointer) noexcept {
  trackedFree(vcaconfig_alloc::kDecoderFree.file, vcaconfig_alloc::kDecoderFree.line, pointer);
}

bool C_VCAConfigDecoder::open(C_BitReader list) {
  list_ = list;
  valid_ = false;
  version_ = 0;
  uint32_t version = 0;
  if (!list_.readU32(version)) return false;
  version_ = version;
  return nextTag();
}

bool C_VCAConfigDecoder::openTagList(C_BitReader list) {
  list_ = list;
  version_ = 0;
  valid_ = false;
  return nextTag();
}

bool C_VCAConfigDecoder::nextTag() {
  valid_ = false;
  payload_.clear();
  tagStart_ = list_.current();
  tagWord_ = 0;

  uint16_t id = 0;
  uint32_t length = 0;
  if (!list_.readU16(id)) {
    length_ = 0;
    return false;
  }
  tagId_ = id;
  if (!list_.readLength(length) || length > list_.bytesLeft()) {
    length_ = 0;
    return false;
  }
  length_ = length;
  if (length > kTagWordMinLength && (id & kTagWordMask) == kTagWordFamily) {
    if (!list_.peekU32(tagWord_)) return false;
  }
  payload_.set(list_.current(), length);
  if (!list_.skipBytes(length)) return false;  // cannot fail: the room was tested above
  if (id == kTagEnd && length == 0) return false;
  valid_ = true;
  return true;
}

bool C_VCAConfigDecoder::readNested(VCANested* record) {
  if (record == nullptr || tagId_ != kTagNested || !valid_) return false;
  uint8_t prefix = 0;
  if (!payload_.readU8(prefix)) return false;
  C_BitReader inner = payload_;
  inner.rebase();
  record->prefix = prefix;
  record->inner = inner;
  return true;
}

bool C_VCAConfigDecoder::readNestedConfig(C_BitReader* inner) {
  if (inner == nullptr) return false;
  VCANested nested{};
  if (!readNested(&nested)) return false;
  *inner = nested.inner;
  return true;
}

// The typed readers are beside their payload formats: tag_payloads_coders.cpp
// (the tags below 63 and tag 87), tag_payloads_newer.cpp (63 to 90 and the
// tags above 0xFF), tag_payloads_regions.cpp (the region tags) and
// tag_payloads_wide.cpp (0x8101, 0x8102).

