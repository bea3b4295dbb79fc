// The basic tag-list edits: version stamp, append, copy, remove, shorten,
// template and the presence flags.
#include "vcaconfig/tag_list_editing.h"

#include <cstring>

#include "foundation/byte_order.h"
#include "vcaconfig/tag_list_walk.h"

namespace tag_list {

using detail::kEndTagSize;
using detail::kShortHeader;
using detail::kVersionSize;
using detail::TagSpan;
using detail::TagWalk;

namespace {

constexpr uint32_t kShortLengthLimit = 0x8000;  // lengths below it take the 2-byte form
constexpr uint32_t kLongHeader = 6;
constexpr uint32_t kLongLengthFlag = 0x80000000u;
constexpr uint32_t kTemplateMax = 60;
constexpr uint32_t kTemplateArea = 64;  // header and the largest template
static_assert(kShortHeader + kTemplateMax <= kTemplateArea);

// Zero bytes of the end tag at `end`, as many of the four as the array holds.
void renewEndTag(unsigned char* part, uint32_t size, uint32_t end) {
  const uint32_t room = size - end;
  std::memset(part + end, 0, room < kEndTagSize ? room : kEndTagSize);
}

bool listed(const uint16_t* ids, uint32_t count, uint16_t id) {
  if (ids == nullptr) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (ids[i] == id) return true;
  }
  return false;
}

// What the compaction does with one tag.
struct Keep {
  bool keep = true;
  bool cut = false;     // rewrite with `length` payload bytes
  uint32_t length = 0;  // at most the tag's own
};

// Moves the tags that `decide` keeps down to close the gaps, in order, cuts
// the ones it shortens, and renews the end tag. Every tag is written at or
// below its own offset and never grows, so the walk ahead is never touched.
// Answers the new end of the list.
template <typename Decide>
uint32_t compact(unsigned char* part, uint32_t size, Decide decide) {
  TagWalk walk(part, size);
  TagSpan tag;
  uint32_t write = kVersionSize;
  while (walk.next(tag)) {
    const Keep what = decide(tag);
    if (!what.keep) continue;
    if (!what.cut || what.length >= tag.length) {
      std::memmove(part + write, part + tag.offset, tag.extent);
      write += tag.extent;
      continue;
    }
    // A cut length below the old one needs the long form only when the old
    // length did, so the header never outgrows the stored one.
    const uint32_t header = what.length < kShortLengthLimit ? kShortHeader : kLongHeader;
    byte_order::storeBE16(part + write, tag.id);
    if (header == kShortHeader) {
      byte_order::storeBE16(part + write + 2, static_cast<uint16_t>(what.length));
    } else {
      byte_order::storeBE32(part + write + 2, what.length | kLongLengthFlag);
    }
    std::memmove(part + write + header, part + tag.payloadOffset, what.length);
    write += header + what.length;
  }
  if (walk.end() == 0) return 0;  // no list
  renewEndTag(part, size, write);
  return write;
}

// appendTags with the list end already known.
bool appendAt(unsigned char* part, uint32_t size, uint32_t end, const unsigned char* bytes, uint32_t count) {
  const uint32_t room = size - end;
  if (room < kEndTagSize || count > room - kEndTagSize) return false;
  if (count != 0) std::memmove(part + end, bytes, count);
  std::memset(part + end + count, 0, kEndTagSize);
  return true;
}

}  // namespace

uint32_t listEnd(const unsigned char* part, uint32_t size) { return detail::walkToEnd(part, size); }

void stampVersion(unsigned char* part, VCAVersionId version) {
  if (part != nullptr) byte_order::storeBE32(part, version);
}

bool appendTags(unsigned char* part, uint32_t size, const unsigned char* bytes, uint32_t count) {
  if (bytes == nullptr && count != 0) return false;
  const uint32_t end = listEnd(part, size);
  return end != 0 && appendAt(part, size, end, bytes, count);
}

bool appendTag(unsigned char* part, uint32_t size, const unsigned char* tag) {
  if (tag == nullptr) return true;
  const uint32_t count = kShortHeader + byte_order::loadBE16(tag + 2);
  return appendTags(part, size, tag, count);
}

bool copyTags(unsigned char* target, uint32_t targetSize, const unsigned char* source, uint32_t sourceSize,
              const uint16_t* ids, uint32_t idCount) {
  if (ids == nullptr) return true;
  // Bounded to the list as it stands, so tags appended to the same array are
  // not walked again.
  TagWalk walk(source, listEnd(source, sourceSize));
  TagSpan tag;
  uint32_t end = 0;  // the target's, found at the first copy
  while (walk.next(tag)) {
    for (uint32_t i = 0; i < idCount; ++i) {
      if (ids[i] != tag.id) continue;
      if (end == 0) end = listEnd(target, targetSize);
      // A copied tag is whole, so the list then ends behind it.
      if (end == 0 || !appendAt(target, targetSize, end, source + tag.offset, tag.extent)) return false;
      end += tag.extent;
    }
  }
  return true;
}

void removeTags(unsigned char* part, uint32_t size, const uint16_t* ids, uint32_t idCount) {
  (void)compact(part, size, [&](const TagSpan& tag) {
    Keep what;
    what.keep = !listed(ids, idCount, tag.id);
    return what;
  });
}

void shortenTags(unsigned char* part, uint32_t size, const TagLength* pairs, uint32_t pairCount) {
  (void)compact(part, size, [&](const TagSpan& tag) {
    Keep what;
    if (pairs == nullptr) return what;
    for (uint32_t i = 0; i < pairCount; ++i) {
      if (pairs[i].id != tag.id) continue;
      what.cut = true;
      what.length = pairs[i].length;
    }
    // An empty tag 0 reads as the end tag and would hide every tag behind
    // it: a tag 0 cut to nothing is dropped instead.
    if (what.cut && what.length == 0 && tag.id == kTagEnd) what.keep = false;
    return what;
  });
}

// Every tag of the id is checked, and the room measured, before anything
// moves: a failure leaves the part as it was.
bool setTagToTemplate(unsigned char* part, uint32_t size, uint16_t id, const unsigned char* bytes, uint32_t length) {
  if (length > kTemplateMax || (bytes == nullptr && length != 0)) return false;
  unsigned char area[kTemplateArea] = {};
  byte_order::storeBE16(area, id);
  byte_order::storeBE16(area + 2, static_cast<uint16_t>(length));
  if (length != 0) std::memcpy(area + kShortHeader, bytes, length);

  TagWalk walk(part, size);
  TagSpan tag;
  uint32_t removed = 0;
  while (walk.next(tag)) {
    if (tag.id != id) continue;
    if (tag.length > length) return false;
    std::memcpy(area + kShortHeader, part + tag.payloadOffset, tag.length);
    removed += tag.extent;
  }
  if (walk.end() == 0) return false;
  const uint32_t end = walk.end() - removed;
  const uint32_t room = size - end;
  if (room < kShortHeader + kEndTagSize || length > room - kShortHeader - kEndTagSize) return false;

  const uint32_t kept = compact(part, size, [&](const TagSpan& other) {
    Keep what;
    what.keep = other.id != id;
    return what;
  });
  const uint32_t behind = kept + kShortHeader + length;
  std::memcpy(part + kept, area, kShortHeader + length);
  std::memset(part + behind, 0, size - behind);
  return true;
}

bool flagPresentTags(const unsigned char* part, uint32_t size, uint32_t* ids, uint32_t idCount, uint32_t flag) {
  if (ids == nullptr) return true;
  TagWalk walk(part, size);
  TagSpan tag;
  while (walk.next(tag)) {
    for (uint32_t i = 0; i < idCount; ++i) {
      if ((ids[i] & 0xFFFFu) == tag.id) ids[i] |= flag;
    }
  }
  return true;
}

}  // namespace tag_list
