// Narrow string search, the test modes with their small pattern language,
// replacement, substrings and XML escaping.
//
// Pattern language (matchPattern):
//   ^      first: the match must begin at the given start (no retry)
//   $      last: the match so far must end right before the limit
//   .      any one position, the terminator position included
//   \c     c itself
//   [set]  one position whose byte is in set (taken literally, no ranges);
//   [^set] one whose byte is not in set (the set holds '^' too); "[]" is
//          skipped; a class without ']' fails the search
//   X* X+ X?  zero or more, one or more, zero or one of the element X
//          (character, escaped character, '.' or class), greedy
// Matching is greedy and never gives positions back. It is iterative, reads
// no byte past the text's terminator and spends at most kMatchStepBudget work
// units per call, so outside texts and patterns cannot hold it for long.
#include <cstdlib>
#include <cstring>

#include "foundation/foundation_texts.h"
#include "foundation/matching_unit.h"
#include "foundation/mstring.h"

namespace alloc_tag = foundation_texts::alloc_tag;
namespace texts = foundation_texts;

namespace {

constexpr uint32_t kMaxLength = UINT32_MAX - 1;

// One element of a pattern at index k.
struct Element {
  enum Kind { kChar, kAny, kClass, kEmptyClass, kEndAnchor, kPatternEnd, kBadClass } kind = kChar;
  char c = 0;
  const char* set = nullptr;
  size_t setLength = 0;
  bool negated = false;
  char quantifier = 0;  // 0, '*', '+' or '?'
  size_t next = 0;      // pattern index after the element and its quantifier
};

Element parseElement(const char* pattern, size_t patternLength, size_t k) {
  Element e;
  size_t after = k + 1;
  const char p = pattern[k];
  if (p == '$' && k + 1 == patternLength) {
    e.kind = Element::kEndAnchor;
  } else if (p == '\\') {
    if (k + 1 == patternLength) {
      e.kind = Element::kPatternEnd;  // a closing backslash ends the pattern
      e.next = patternLength;
      return e;
    }
    e.c = pattern[k + 1];
    after = k + 2;
  } else if (p == '.') {
    e.kind = Element::kAny;
  } else if (p == '[') {
    const void* close = std::memchr(pattern + k + 1, ']', patternLength - k - 1);
    if (close == nullptr) {
      e.kind = Element::kBadClass;
      return e;
    }
    e.set = pattern + k + 1;
    e.setLength = static_cast<size_t>(static_cast<const char*>(close) - e.set);
    e.kind = e.setLength == 0 ? Element::kEmptyClass : Element::kClass;
    e.negated = e.setLength > 0 && e.set[0] == '^';
    after = k + 2 + e.setLength;
  } else {
    e.c = p;
  }
  if (e.kind != Element::kEndAnchor && after < patternLength &&
      (pattern[after] == '*' || pattern[after] == '+' || pattern[after] == '?')) {
    e.quantifier = pattern[after];
    ++after;
  }
  e.next = after;
  return e;
}

bool matchesByte(const Element& e, char b) {
  switch (e.kind) {
    case Element::kAny:
      return true;
    case Element::kClass:
      // The set holds no zero byte, so the terminator is never in it.
      return (std::memchr(e.set, b, e.setLength) != nullptr) != e.negated;
    default:
      return b == e.c;
  }
}

struct PatternMatch {
  uint32_t start = 0;
  uint32_t consumed = 0;
};

// The search procedure over text[0..limit), limit <= length + 1. Positions
// examined are below the limit, so no read goes past the terminator.
bool searchPattern(const char* text, uint32_t length, const char* pattern, uint32_t start, uint32_t limit,
                   PatternMatch& found) {
  if (text == nullptr || pattern == nullptr || pattern[0] == 0 || start > length) return false;
  const size_t patternLength = std::strlen(pattern);
  const bool anchored = pattern[0] == '^';
  size_t k = anchored ? 1 : 0;
  uint64_t i = start;
  uint64_t j = 0;
  uint64_t budget = kMatchStepBudget;
  const auto spend = [&budget](uint64_t units) {
    if (units > budget) return false;
    budget -= units;
    return true;
  };
  while (k < patternLength) {
    if (i + j >= limit) return false;
    const Element e = parseElement(pattern, patternLength, k);
    if (e.kind == Element::kBadClass) return false;
    if (e.kind == Element::kPatternEnd) break;
    if (e.kind == Element::kEndAnchor) {
      if (i + j + 1 != limit) return false;
      k = patternLength;
      break;
    }
    if (e.kind == Element::kEmptyClass) {
      k = e.next;
      continue;
    }
    const uint64_t unit = 1 + e.setLength;
    bool ok = false;
    if (e.quantifier == '*' || e.quantifier == '+') {
      uint64_t taken = 0;
      while (i + j < limit) {
        if (!spend(unit)) return false;
        if (!matchesByte(e, text[i + j])) break;
        ++j;
        ++taken;
      }
      ok = e.quantifier == '*' || taken > 0;
    } else {
      if (!spend(unit)) return false;
      const bool hit = matchesByte(e, text[i + j]);
      if (hit) ++j;
      ok = hit || e.quantifier == '?';
    }
    if (ok) {
      k = e.next;
      continue;
    }
    if (anchored) return false;
    ++i;
    j = 0;
    k = 0;
  }
  found.start = static_cast<uint32_t>(i);
  found.consumed = static_cast<uint32_t>(j);
  return true;
}

// Mode 6: the pattern matches from 0 and consumes exactly the text.
bool coversWhole(const mstring& s, const char* pattern) {
  PatternMatch m;
  const uint32_t length = s.length();
  return length > 0 && searchPattern(s.rawText(), length, pattern, 0, length + 1, m) && m.start == 0 &&
         m.consumed == length;
}

float atofFloat(const char* text) {
  const double value = std::atof(text);
  if (value > 3.4028234663852886e38) return __builtin_inff();
  if (value < -3.4028234663852886e38) return -__builtin_inff();
  return static_cast<float>(value);
}

bool numericCondition(const mstring& self, const mstring& other) {
  if (self.isEmpty() || other.isEmpty()) return false;
  const unsigned digit = self.findFirstOf(mstring(texts::kDigitSet, false));
  if (digit >= self.size()) return false;
  const float value = atofFloat(self.text() + digit);
  const char* const o = other.text();
  const unsigned op = other.findFirstOf(mstring(texts::kComparisonSet, false));
  if (op < other.size()) {
    const float number = atofFloat(o + op + 1);
    if (o[op] == '>') return value > number;
    if (o[op] == '<') return value < number;
    return value == number;
  }
  const unsigned dash = other.findChar('-', 0);
  if (dash < other.length()) {
    // A leading '-' belongs to the low number.
    const float low = dash == 0 ? atofFloat(o) : atofFloat(mstring(o, dash).text());
    const float high = atofFloat(o + dash + 1);
    return low <= value && value <= high;
  }
  return value == atofFloat(o);
}

}  // namespace

// ------------------------------------------------------------------ search

unsigned mstring::findChar(char c, unsigned from) const {
  const uint32_t len = length();
  if (from > len) return size();
  const char* const t = text();
  for (uint32_t i = from; i <= len; ++i) {
    if (t[i] == c) return i;
  }
  return size();
}

unsigned mstring::rfindChar(char c, unsigned from) const {
  const uint32_t len = length();
  const char* const t = text();
  for (uint64_t i = (from > len ? len : from) + uint64_t{1}; i-- > 0;) {
    if (t[i] == c) return static_cast<unsigned>(i);
  }
  return size();
}

unsigned mstring::find(const mstring& sub, unsigned from) const {
  const uint32_t len = length();
  const uint32_t subLength = sub.length();
  if (size() < subLength || from > len || subLength > len) return size();
  const char* const t = text();
  for (uint32_t i = from; i <= len - subLength; ++i) {
    if (std::memcmp(t + i, sub.text(), subLength) == 0) return i;
  }
  return size();
}

unsigned mstring::rfind(const mstring& sub, unsigned from) const {
  const uint32_t len = length();
  const uint32_t subLength = sub.length();
  if (subLength > uint64_t{len} + 1) return size();
  // An occurrence may end at the terminator position: its last byte is then
  // compared with the zero and never matches, but nothing past it is read.
  const uint64_t highest = uint64_t{len} + 1 - subLength;
  const uint64_t top = (from > len ? len : from) < highest ? (from > len ? len : from) : highest;
  const char* const t = text();
  for (uint64_t i = top + 1; i-- > 0;) {
    if (std::memcmp(t + i, sub.text(), subLength) == 0) return static_cast<unsigned>(i);
  }
  return size();
}

unsigned mstring::findFirstOf(const mstring& set, unsigned from) const {
  const uint32_t len = length();
  const uint32_t setLength = set.length();
  if (from > len || setLength == 0) return size();
  const char* const t = text();
  for (uint32_t i = from; i < len; ++i) {
    if (std::memchr(set.text(), t[i], setLength) != nullptr) return i;
  }
  return size();
}

unsigned mstring::span(const mstring& set, unsigned from) const {
  const uint32_t len = length();
  if (from > len) return size();
  const uint32_t setLength = set.length();
  const char* const t = text();
  uint32_t i = from;
  while (i < len && setLength > 0 && std::memchr(set.text(), t[i], setLength) != nullptr) ++i;
  return i;
}

unsigned mstring::findMatching(char close, unsigned index) const {
  return text_units::findMatching(text(), length(), index, close, size());
}

unsigned mstring::count(char c, unsigned from, unsigned to) const {
  const uint32_t limit = to > size() ? size() : to;
  const char* const t = text();
  unsigned n = 0;
  for (uint32_t i = from; i < limit; ++i) n += t[i] == c ? 1 : 0;
  return n;
}

// ------------------------------------------------------------------- tests

bool mstring::match(const mstring& other, unsigned mode) const {
  const uint32_t len = length();
  const uint32_t otherLength = other.length();
  switch (mode) {
    case 0:
      return compare(other) == 0;
    case 2:
      return otherLength <= len && std::memcmp(text(), other.text(), otherLength) == 0;
    case 3:
      return otherLength <= len && std::memcmp(text() + len - otherLength, other.text(), otherLength) == 0;
    case 4:
      return rawText() != nullptr && find(other, 0) < size();
    case 5: {
      PatternMatch m;
      return searchPattern(rawText(), len, other.text(), 0, len + 1, m);
    }
    case 6:
      return coversWhole(*this, other.text());
    case 7:
      return numericCondition(*this, other);
    default:
      return false;
  }
}

bool mstring::isInteger() const { return coversWhole(*this, texts::kIntegerPattern); }

bool mstring::isNumber() const { return coversWhole(*this, texts::kNumberPattern); }

bool mstring::matchPattern(const char* pattern, unsigned& start, int& end) const {
  const uint32_t limit = end <= 0 || static_cast<uint32_t>(end) > size() ? size() : static_cast<uint32_t>(end);
  PatternMatch m;
  if (!searchPattern(rawText(), length(), pattern, start, limit, m)) return false;
  start = m.start;
  end = m.consumed == 0 ? 0 : static_cast<int>(m.start + m.consumed - 1);
  return true;
}

// ------------------------------------------------------------- replacement

bool mstring::replace(unsigned first, unsigned last, const mstring& text) {
  const uint32_t len = length();
  if (first > last || last > len) return false;
  const uint32_t n = text.length();
  const uint64_t range = uint64_t{last} - first + 1;
  char* const t = rawText();
  // The static empty text is shared by every string: it is never written.
  const bool writable = t != nullptr && !isStaticEmpty();
  if (!writable && n == 0) return true;
  if (writable && n <= range) {
    std::memmove(t + first, text.text(), n);
    if (last >= len) {
      t[first + n] = 0;
    } else {
      std::memmove(t + first + n, t + last + 1, len - last);  // the tail and its terminator
    }
    return true;
  }
  const char* const tail = last < len ? t + last + 1 : "";
  const uint32_t tailLength = last < len ? len - last - 1 : 0;
  const uint64_t newLength = uint64_t{first} + n + tailLength;
  if (newLength > kMaxLength) return false;
  // From the start, a working buffer with room; else exactly the new size.
  const uint64_t wanted = first == 0 ? uint64_t{size()} + n + 1 : newLength + 1;
  if (wanted > UINT32_MAX) return false;
  mstring fresh;
  fresh.setAllocator(allocator());
  const int line = first == 0 ? alloc_tag::kMstringUnsignedCapacity.line : alloc_tag::kMstringConcat.line;
  char* const buffer = fresh.allocChars(static_cast<uint32_t>(wanted), line);
  if (buffer == nullptr) return false;
  if (first > 0) std::memcpy(buffer, t, first);
  std::memcpy(buffer + first, text.text(), n);
  std::memcpy(buffer + first + n, tail, tailLength);
  buffer[newLength] = 0;
  if (!fresh.own(buffer, static_cast<uint32_t>(wanted))) return false;
  replaceWith(fresh);
  return true;
}

mstring mstring::replaceAll(const mstring& from, const mstring& to) const {
  mstring copy = deepCopy();
  const uint32_t fromLength = from.length();
  if (fromLength == 0 || copy.isEmpty()) return copy;
  unsigned i = copy.rfind(from, copy.length());
  while (i < copy.size()) {
    if (!copy.replace(i, i + fromLength - 1, to)) return mstring();
    if (i == 0) break;
    i = copy.rfind(from, i - 1);
  }
  return copy;
}

mstring mstring::beforeFirst(const mstring& sub) const {
  if (isEmpty()) return mstring();
  const unsigned at = find(sub, 0);
  if (at >= size()) return mstring();
  mstring result(at + 1, allocator());
  if (result.rawText() == nullptr) return result;
  std::memcpy(result.rawText(), text(), at);
  result.rawText()[at] = 0;
  return result;
}

mstring mstring::afterLast(const mstring& sub) const {
  if (isEmpty()) return mstring();
  const uint32_t len = length();
  const unsigned at = rfind(sub, len);
  if (at >= len) return mstring();
  const uint32_t n = len - at - 1;
  mstring result(n + 1, allocator());
  if (result.rawText() == nullptr) return result;
  std::memcpy(result.rawText(), text() + at + 1, n);
  result.rawText()[n] = 0;
  return result;
}

mstring mstring::substring(unsigned start, unsigned end) const {
  const uint32_t len = length();
  if (end > len) end = len;
  if (isEmpty() || end < start) return mstring();
  // An end at the length stops at the last byte.
  const uint32_t n = (end == len ? end - start : end - start + 1);
  mstring result(end - start + 2, allocator());
  if (result.rawText() == nullptr) return result;
  std::memcpy(result.rawText(), text() + start, n);
  result.rawText()[n] = 0;
  return result;
}

mstring mstring::substr(unsigned start, unsigned end, bool copy) {
  if (copy) return substring(start, end);
  const uint32_t len = length();
  if (end > len) end = len;
  if (isEmpty() || end < start) return mstring();
  char* const t = rawText();
  // A cut at the terminator changes nothing and writes nothing, so it also
  // works on a read-only borrowed text.
  if (t[end] != 0) t[end] = 0;
  mstring view;
  view.borrow(t + start, end - start + 1);
  return view;
}

// -------------------------------------------------------------------- XML

// One left-to-right pass gives the text of the table's passes applied one
// after the other: no entity holds a byte that a later pass replaces, and the
// plain texts start with distinct bytes.
mstring mstring::escapeXml() const {
  if (isEmpty()) return mstring();
  const char* const t = text();
  const auto entityAt = [t](uint32_t p) -> const texts::XmlEntity* {
    for (const auto& e : texts::kXmlEscapes) {
      if (std::strncmp(t + p, e.plain, std::strlen(e.plain)) == 0) return &e;
    }
    return nullptr;
  };
  const auto removed = [](char c) { return c != 0 && std::strchr(texts::kXmlRemoved, c) != nullptr; };
  const uint32_t len = length();
  uint64_t outLength = 0;
  for (uint32_t p = 0; p < len;) {
    if (const auto* e = entityAt(p)) {
      outLength += std::strlen(e->entity);
      p += static_cast<uint32_t>(std::strlen(e->plain));
    } else {
      outLength += removed(t[p]) ? 0 : 1;
      ++p;
    }
  }
  if (outLength > kMaxLength) return mstring();
  mstring result;
  result.setAllocator(allocator());
  const auto size = static_cast<uint32_t>(outLength + 1);
  char* const buffer = result.allocChars(size, alloc_tag::kMstringDeepCopy.line);
  if (buffer == nullptr) return mstring();
  char* out = buffer;
  for (uint32_t p = 0; p < len;) {
    if (const auto* e = entityAt(p)) {
      const size_t n = std::strlen(e->entity);
      std::memcpy(out, e->entity, n);
      out += n;
      p += static_cast<uint32_t>(std::strlen(e->plain));
    } else {
      if (!removed(t[p])) *out++ = t[p];
      ++p;
    }
  }
  *out = 0;
  (void)result.own(buffer, size);
  return result;
}

// In place on a private copy; "&amp;" is in the table last, and its '&' is
// never read again, so "&amp;lt;" stays "&lt;".
mstring mstring::unescapeXml() const {
  mstring copy = deepCopy();
  char* const t = copy.rawText();
  if (t == nullptr) return copy;
  uint32_t w = 0;
  for (uint32_t r = 0; t[r] != 0;) {
    const texts::XmlEntity* found = nullptr;
    if (t[r] == '&') {
      for (const auto& e : texts::kXmlUnescapes) {
        if (std::strncmp(t + r, e.entity, std::strlen(e.entity)) == 0) {
          found = &e;
          break;
        }
      }
    }
    if (found == nullptr) {
      t[w++] = t[r++];
      continue;
    }
    const size_t n = std::strlen(found->plain);
    std::memmove(t + w, found->plain, n);
    w += static_cast<uint32_t>(n);
    r += static_cast<uint32_t>(std::strlen(found->entity));
  }
  t[w] = 0;
  return copy;
}
