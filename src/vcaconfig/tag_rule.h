// VCATagRule: one entry of a checker's tag table. A table says which tags
// part 1 and part 2 of a configuration may or must hold, in which payload
// sizes, and which tags the two parts share. A rule whose flags are 0 ends the
// table.
#pragma once
#include <cstdint>

struct VCATagRule {
  int32_t tag;    // tag id
  int32_t size;   // payload bytes; enforced only under kExactSize
  int32_t flags;  // vca_tag_rule flags below
  int32_t reserved;
  // A complete short-form tag (u16 id, u16 payload length, payload) that fills
  // a missing required tag; null when the tag cannot be filled in.
  const uint8_t* defaultTag;
};

namespace vca_tag_rule {

// Required in part 1: a missing tag is filled in from the default.
inline constexpr int32_t kRequiredPart1 = 0x0001;
inline constexpr int32_t kAllowedPart1 = 0x0002;
// Two flags that both allow a tag in part 2; the checker treats them alike.
inline constexpr int32_t kAllowedPart2 = 0x0010;
inline constexpr int32_t kAllowedPart2Also = 0x0020;
// The payload length must equal the rule's size: longer tags are shortened,
// shorter ones removed.
inline constexpr int32_t kExactSize = 0x0100;
// Allowed in both parts; the two copies are made equal, part 1's winning.
inline constexpr int32_t kShared = 0x0200;

inline constexpr int32_t kAllowedInPart1 = kRequiredPart1 | kAllowedPart1 | kShared;
inline constexpr int32_t kAllowedInPart2 = kAllowedPart2 | kAllowedPart2Also | kShared;

// The end of a table.
inline constexpr VCATagRule kEnd{0, 0, 0, 0, nullptr};

}  // namespace vca_tag_rule
