// The walk under the tag-list editors: the tags of one part as
// C_VCAConfigDecoder yields them, each with its extent in the array, and the
// offset where the list ends.
#pragma once
#include <cstdint>

#include "foundation/bit_stream.h"
#include "vcaconfig/config_decoder.h"

namespace tag_list::detail {

inline constexpr uint32_t kVersionSize = 4;
inline constexpr uint32_t kShortHeader = 4;
inline constexpr uint32_t kEndTagSize = 4;

// One tag of the list: offsets into the part.
struct TagSpan {
  uint16_t id = 0;
  uint32_t offset = 0;         // first header byte
  uint32_t extent = 0;         // header as stored + payload
  uint32_t payloadOffset = 0;  // first payload byte
  uint32_t length = 0;         // whole payload length
};

// Walks the list in order. The bytes behind the tag last delivered are not
// read again, so a caller may move delivered tags down (to offsets at or
// below their own) while it walks.
class TagWalk {
 public:
  // A part smaller than the version word (or null) has no tags and ends at 0.
  TagWalk(const unsigned char* part, uint32_t size) : part_(part), size_(size) {}

  // The next tag; false at the end of the list, end() then known.
  [[nodiscard]] bool next(TagSpan& tag) {
    if (done_) return false;
    if (part_ == nullptr || size_ < kVersionSize) {
      done_ = true;
      return false;
    }
    const bool more = started_ ? decoder_.nextTag() : decoder_.open(C_BitReader(part_, size_));
    started_ = true;
    if (!more) {
      done_ = true;
      const unsigned char* stop = decoder_.getTagStart();
      end_ = stop != nullptr ? static_cast<uint32_t>(stop - part_) : 0;
      return false;
    }
    const auto offset = static_cast<uint32_t>(decoder_.getTagStart() - part_);
    const auto behind = static_cast<uint32_t>(decoder_.listCursor().current() - part_);
    tag.id = decoder_.getTagId();
    tag.offset = offset;
    tag.extent = behind - offset;
    tag.length = decoder_.getFullLength();
    tag.payloadOffset = behind - tag.length;
    return true;
  }

  // Offset behind the last tag (the end tag's place); 0 without a list.
  [[nodiscard]] uint32_t end() const { return end_; }
  // A copy of the decoder on the tag last delivered, for its typed readers;
  // it reads the part's bytes, so it is used before the part changes.
  [[nodiscard]] C_VCAConfigDecoder decoder() const { return decoder_; }

 private:
  const unsigned char* part_;
  uint32_t size_;
  C_VCAConfigDecoder decoder_;
  uint32_t end_ = 0;
  bool started_ = false;
  bool done_ = false;
};

// A tag of one id found in a list, with a decoder standing on it for the
// typed readers (it reads the part's bytes, so it is used before the part
// changes).
struct FoundTag {
  bool present = false;
  TagSpan tag;
  C_VCAConfigDecoder at;
};

enum class Occurrence { first, last };

// The first or the last tag `id` of the list; `present` false when the list
// holds none.
[[nodiscard]] inline FoundTag findTag(const unsigned char* part, uint32_t size, uint16_t id,
                                      Occurrence which = Occurrence::first) {
  FoundTag found;
  TagWalk walk(part, size);
  TagSpan tag;
  while (walk.next(tag)) {
    if (tag.id != id) continue;
    found.present = true;
    found.tag = tag;
    found.at = walk.decoder();
    if (which == Occurrence::first) break;
  }
  return found;
}

// Walks to the end; the offset behind the last tag, 0 without a list.
[[nodiscard]] inline uint32_t walkToEnd(const unsigned char* part, uint32_t size) {
  TagWalk walk(part, size);
  TagSpan tag;
  while (walk.next(tag)) {
  }
  return walk.end();
}

}  // namespace tag_list::detail
