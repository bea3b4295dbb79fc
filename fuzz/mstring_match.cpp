// Fuzz target for the narrow string pattern matcher and the searches around
// it, over a text and a pattern from outside bytes.
//
// Input: byte 0 = mode of the test (low 3 bits), byte 1 = start index,
// byte 2 = limit; then the pattern up to the first '\n', then the text.
// Both are copied into exact-size buffers so that a read past a terminator
// is caught. Checks: results stay inside the text; escaping round-trips.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/mstring.h"

namespace {
// The matcher's work grows with text x (text + pattern); beyond this the
// budget cut-off is all that is exercised.
constexpr size_t kMaxInput = 4096;

std::unique_ptr<char[]> terminatedCopy(const uint8_t* data, size_t size) {
  std::unique_ptr<char[]> copy(new char[size + 1]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  copy[size] = 0;
  return copy;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > kMaxInput) return 0;
  const unsigned mode = data[0] & 7u;
  const unsigned startIn = data[1];
  const int limitIn = data[2];
  const uint8_t* rest = data + 3;
  const size_t restSize = size - 3;
  const void* newline = std::memchr(rest, '\n', restSize);
  const size_t patternSize = newline != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(newline) - rest) : restSize;
  const size_t textOffset = newline != nullptr ? patternSize + 1 : restSize;
  const auto pattern = terminatedCopy(rest, patternSize);
  const auto textBytes = terminatedCopy(rest + textOffset, restSize - textOffset);

  const mstring text(textBytes.get(), false);
  const mstring other(pattern.get(), false);
  unsigned start = startIn;
  int end = limitIn;
  if (text.matchPattern(pattern.get(), start, end)) {
    if (start > text.length() || end < 0 || static_cast<unsigned>(end) >= text.size()) std::abort();
  }
  (void)text.match(other, mode);
  if (text.find(other, startIn) > text.size() || text.rfind(other, startIn) > text.size()) std::abort();
  if (text.findMatching(')', startIn) > text.size() || text.span(other, startIn) > text.size()) std::abort();

  const mstring escaped = text.escapeXml();
  if (std::strpbrk(text.text(), "\x0C\x0E\x1B") == nullptr && !text.isEmpty() &&
      !(escaped.unescapeXml() == text)) {
    std::abort();
  }
  const mstring replaced = text.replaceAll(other, mstring(pattern.get(), false));
  if (!other.isEmpty() && !(replaced == text)) std::abort();  // a text replaced by itself
  return 0;
}
