// The bracket matching that the narrow and the wide strings share.
#pragma once
#include <cstdint>

namespace text_units {

// The unit at `index` of text[0, length) opens; the index of its matching
// `close`, counting nested openers (units equal to the opener), or `none`
// when there is none or `index` is not inside the text. Only the text's own
// units are looked at: the terminator is never an opener and never matches.
template <typename Unit>
[[nodiscard]] uint32_t findMatching(const Unit* text, uint32_t length, uint32_t index, Unit close, uint32_t none) {
  if (index >= length) return none;
  const Unit open = text[index];
  uint32_t depth = 0;
  for (uint32_t i = index + 1; i < length; ++i) {
    if (text[i] == close) {
      if (depth == 0) return i;
      --depth;
    } else if (text[i] == open) {
      ++depth;
    }
  }
  return none;
}

}  // namespace text_units
