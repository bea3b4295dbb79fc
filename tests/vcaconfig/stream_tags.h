// The tags of a stored stream as the decoder walks them, for tests that
// check what an operation wrote.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "vcaconfig/config_decoder.h"

namespace streamtags {

struct Tag {
  uint16_t id;
  std::vector<uint8_t> payload;
  bool operator==(const Tag&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Tag& tag) {
  return out << "tag " << tag.id << " (" << tag.payload.size() << " bytes)";
}

// Every tag up to the end tag or the first malformed one; *version gets the
// stream's version (0 when there is none).
inline std::vector<Tag> tagsOf(const uint8_t* bytes, size_t size, uint32_t* version = nullptr) {
  std::vector<Tag> tags;
  C_VCAConfigDecoder d;
  if (d.open(C_BitReader(bytes, static_cast<uint32_t>(size)))) {
    do {
      const C_BitReader p = d.getPayload();
      tags.push_back({d.getTagId(), std::vector<uint8_t>(p.data(), p.data() + d.getFullLength())});
    } while (d.nextTag());
  }
  if (version != nullptr) *version = d.getVersion();
  return tags;
}

inline std::vector<uint16_t> idsOf(const std::vector<Tag>& tags) {
  std::vector<uint16_t> ids;
  for (const Tag& t : tags) ids.push_back(t.id);
  return ids;
}

}  // namespace streamtags
