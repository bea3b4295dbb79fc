// UTF-16 strings over heap buffers: construction, conversion from UTF-8,
// comparison, concatenation, search and replacement.
#include "foundation/cwstring.h"

#include <cstdlib>
#include <cstring>

#include "platform/win_string.h"

namespace {
// Stands in for a missing text, so text(), at() and writableBuffer() can return a readable pointer
// without allocating. Strings share it, so nothing may write to it.
const WCHAR kEmptyText[1] = {0};

uint32_t unitLength(const WCHAR* text) {
  uint32_t n = 0;
  if (text == nullptr) return 0;
  while (text[n] != 0) ++n;
  return n;
}

// A heap buffer of `units` units (units > 0), or null.
WCHAR* heapUnits(size_t units) { return static_cast<WCHAR*>(std::malloc(units * sizeof(WCHAR))); }
}  // namespace

// A negative capacity becomes 0 and gives an empty string; cast directly, -1 would ask for
// 4294967295 units.
cwstring::cwstring(int capacity) : cwstring(capacity > 0 ? static_cast<unsigned>(capacity) : 0U) {}

cwstring::cwstring(unsigned capacity) {
  if (capacity == 0) return;
  WCHAR* buffer = heapUnits(capacity);
  if (buffer == nullptr) return;
  buffer[0] = 0;
  // The units between the first and the last stay uninitialized; with capacity 1 both writes hit
  // the same unit.
  buffer[capacity - 1] = 0;
  (void)own(buffer, capacity);
}

cwstring::cwstring(const char* text) { fromUtf8(text, -1); }

cwstring::cwstring(const char* text, int count) {
  if (count > 0) fromUtf8(text, count);
}

// Converts in two passes: the first asks for the unit count, the second fills a buffer one unit
// larger. With count -1 the terminator is part of n; with an explicit count the conversion adds
// none, and the extra unit supplies it. The recorded capacity is the length up to the first zero
// unit, so a zero byte inside the counted bytes ends the string there.
void cwstring::fromUtf8(const char* text, int count) {
  if (text == nullptr) return;
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, count, nullptr, 0);
  if (n <= 0) return;
  const size_t units = static_cast<size_t>(n) + 1;
  WCHAR* buffer = heapUnits(units);
  if (buffer == nullptr) return;
  buffer[0] = 0;
  buffer[n] = 0;
  if (MultiByteToWideChar(CP_UTF8, 0, text, count, buffer, n) != n) {
    std::free(buffer);
    return;
  }
  (void)own(buffer, unitLength(buffer));
}

void cwstring::attach(const WCHAR* text, bool adopt) {
  release();
  if (text == nullptr) return;
  auto* writable = const_cast<WCHAR*>(text);
  if (adopt) {
    (void)own(writable, unitLength(text));
  } else {
    borrow(writable, unitLength(text));
  }
}

void cwstring::freeBuffer(WCHAR* buffer) { std::free(buffer); }

const WCHAR* cwstring::text() const {
  const WCHAR* raw = rawText();
  return raw != nullptr ? raw : kEmptyText;
}

uint32_t cwstring::length() const { return unitLength(rawText()); }

uint32_t cwstring::size() const { return rawText() != nullptr ? length() + 1 : 0; }

bool cwstring::isEmpty() const { return text()[0] == 0; }

WCHAR cwstring::charAt(unsigned index) const { return index <= length() ? text()[index] : 0; }

const WCHAR* cwstring::at(unsigned index) const { return index <= length() ? text() + index : kEmptyText; }

cwstring cwstring::deepCopy() const {
  cwstring copy;
  const uint32_t n = length();
  if (n == 0) return copy;
  WCHAR* buffer = heapUnits(static_cast<size_t>(n) + 1);
  if (buffer == nullptr) return copy;
  std::memcpy(buffer, text(), (static_cast<size_t>(n) + 1) * sizeof(WCHAR));
  (void)copy.own(buffer, n);
  return copy;
}

cwstring cwstring::toOwned() const { return isOwning() ? *this : deepCopy(); }

WCHAR* cwstring::writableBuffer() {
  // Tested before emptiness, because a new capacity buffer holds an empty text and must still be
  // returned for filling, as numberText() and read() need.
  if (isSoleOwner()) return rawText();
  if (isEmpty()) return const_cast<WCHAR*>(kEmptyText);
  cwstring copy = deepCopy();
  if (!copy.isOwning()) return nullptr;
  *this = copy;
  return rawText();
}

bool cwstring::clear() {
  WCHAR* raw = rawText();
  if (raw == nullptr || capacity() == 0 || raw == kEmptyText) {
    release();
    return false;
  }
  std::memset(raw, 0, static_cast<size_t>(capacity()) * sizeof(WCHAR));
  return true;
}

int cwstring::compare(const cwstring& other) const {
  const bool thisEmpty = isEmpty();
  const bool otherEmpty = other.isEmpty();
  if (thisEmpty && otherEmpty) return 0;
  // Without these two tests an empty text would sort first, since its terminator is the smallest
  // unit.
  if (thisEmpty) return 1;
  if (otherEmpty) return -1;
  const WCHAR* a = text();
  const WCHAR* b = other.text();
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  if (*a == *b) return 0;
  // "ab" against "abc" stops at the terminator of "ab": 0 is below 'c', so the answer is -1.
  return static_cast<uint16_t>(*a) < static_cast<uint16_t>(*b) ? -1 : 1;
}

cwstring operator+(const cwstring& left, const cwstring& right) {
  if (left.isEmpty()) return right;
  if (right.isEmpty()) return left;
  const size_t l = left.length();
  const size_t r = right.length();
  cwstring joined;
  WCHAR* buffer = heapUnits(l + r + 1);
  if (buffer == nullptr) return joined;
  std::memcpy(buffer, left.text(), l * sizeof(WCHAR));
  std::memcpy(buffer + l, right.text(), (r + 1) * sizeof(WCHAR));
  (void)joined.own(buffer, static_cast<uint32_t>(l + r));
  return joined;
}

cwstring cwstring::append(const cwstring& other) {
  cwstring joined = *this + other;
  // A failed join leaves both parts non-empty and the result empty.
  if (!joined.isEmpty() || other.isEmpty()) *this = joined;
  return *this;
}

uint32_t cwstring::findChar(WCHAR unit, unsigned from) const {
  const uint32_t n = length();
  const WCHAR* t = text();
  for (uint32_t i = from; i < n; ++i) {
    if (t[i] == unit) return i;
  }
  return size();
}

uint32_t cwstring::find(const cwstring& sub, unsigned from) const {
  const uint32_t n = length();
  const uint32_t m = sub.length();
  // from <= n must be known before n - from is formed, or the unsigned difference would wrap. An
  // empty sub passes and is found at from; without a text that answer, 0, equals size() and still
  // reads as a miss.
  if (from > n || m > n - from) return size();
  const WCHAR* t = text();
  const WCHAR* s = sub.text();
  for (uint32_t i = from; i <= n - m; ++i) {
    if (std::memcmp(t + i, s, static_cast<size_t>(m) * sizeof(WCHAR)) == 0) return i;
  }
  return size();
}

cwstring cwstring::substring(unsigned start, unsigned end) const {
  const uint32_t n = length();
  cwstring part;
  if (n == 0 || end < start || end > n) return part;
  // n is not 0 here, so n - 1 cannot wrap. For "abc" the ranges 1..2 and 1..3 both give "bc"; 3..3
  // puts last at 2, below start, and gives an empty string.
  const uint32_t last = end == n ? n - 1 : end;
  if (start > last) return part;
  const size_t count = static_cast<size_t>(last - start) + 1;
  WCHAR* buffer = heapUnits(count + 1);
  if (buffer == nullptr) return part;
  std::memcpy(buffer, text() + start, count * sizeof(WCHAR));
  buffer[count] = 0;
  (void)part.own(buffer, static_cast<uint32_t>(count));
  return part;
}

cwstring cwstring::replaceAll(const cwstring& from, const cwstring& to) const {
  const uint32_t m = from.length();
  if (m == 0 || isEmpty()) return *this;
  const uint32_t n = length();
  const size_t r = to.length();
  size_t hits = 0;
  // Counts disjoint hits by resuming behind each one: "aa" occurs once in "aaa". A miss answers
  // size(), here n + 1, which ends the loop. The copying loop below must search in the same way,
  // because the buffer is sized from this count.
  for (uint32_t i = find(from, 0); i < n; i = find(from, i + m)) ++hits;
  if (hits == 0) return *this;
  // n - hits * m + hits * r, computed without overflow in size_t.
  const size_t total = static_cast<size_t>(n) - hits * m + hits * r;
  cwstring result;
  WCHAR* buffer = heapUnits(total + 1);
  if (buffer == nullptr) return result;
  size_t out = 0;
  uint32_t pos = 0;
  const WCHAR* t = text();
  for (uint32_t i = find(from, 0); i < n; i = find(from, i + m)) {
    // For "a-b-c" with "-" replaced by "::" the total is 5 - 2 + 4 = 7; the first round copies "a"
    // and "::" and moves pos to 2.
    std::memcpy(buffer + out, t + pos, static_cast<size_t>(i - pos) * sizeof(WCHAR));
    out += i - pos;
    std::memcpy(buffer + out, to.text(), r * sizeof(WCHAR));
    out += r;
    pos = i + m;
  }
  std::memcpy(buffer + out, t + pos, static_cast<size_t>(n - pos) * sizeof(WCHAR));
  out += n - pos;
  buffer[out] = 0;
  (void)result.own(buffer, static_cast<uint32_t>(out));
  return result;
}

bool cwstring::match(const cwstring& other, int mode) const {
  switch (mode) {
    case 0:
      return *this == other;
    case 2:
      // An empty other is found at 0 in a string that has a text, so the first test keeps an empty
      // string from matching it.
      return !isEmpty() && find(other, 0) < size();
    case 6:
      return matchesExpression(other);
    default:
      return false;
  }
}
