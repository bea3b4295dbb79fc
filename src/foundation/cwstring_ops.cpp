// Wide strings: set scans, bracket matching, number texts, the stream form and
// the search-expression test.
#include <cstdlib>

#include "foundation/bit_stream.h"
#include "foundation/cwstring.h"
#include "foundation/matching_unit.h"
#include "foundation/mstring.h"

namespace {
// Digits of the widest unsigned value plus sign and terminator.
constexpr unsigned kNumberCapacity = 12;
static_assert(kNumberCapacity >= 10 + 2, "room for '-', ten digits and the terminator");

bool inSet(const WCHAR* set, uint32_t setLength, WCHAR unit) {
  for (uint32_t i = 0; i < setLength; ++i) {
    if (set[i] == unit) return true;
  }
  return false;
}

cwstring numberText(bool negative, uint32_t magnitude) {
  cwstring s(kNumberCapacity);
  WCHAR* out = s.writableBuffer();
  // Without a buffer writableBuffer() still answers non-null, with the shared empty text; the
  // isOwning() test keeps the digits from being written there.
  if (!s.isOwning() || out == nullptr) return cwstring();
  WCHAR digits[kNumberCapacity];
  unsigned n = 0;
  // The do loop gives 0 its one digit. Digits come out lowest first, 305 as 5, 0, 3, and are
  // copied back in reverse.
  do {
    digits[n++] = static_cast<WCHAR>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  unsigned pos = 0;
  if (negative) out[pos++] = u'-';
  while (n > 0) out[pos++] = digits[--n];
  out[pos] = 0;
  return s;
}
}  // namespace

uint32_t cwstring::findFirstOf(const cwstring& set, unsigned from) const {
  const uint32_t len = length();
  const uint32_t setLength = set.length();
  if (from > len || setLength == 0) return size();
  const WCHAR* t = text();
  for (uint32_t i = from; i < len; ++i) {
    if (inSet(set.text(), setLength, t[i])) return i;
  }
  return size();
}

uint32_t cwstring::span(const cwstring& set, unsigned from) const {
  const uint32_t len = length();
  // For a string with a text this is length + 1, distinct from the length returned when the scan
  // reaches the end.
  if (from > len) return size();
  const uint32_t setLength = set.length();
  const WCHAR* t = text();
  uint32_t i = from;
  while (i < len && inSet(set.text(), setLength, t[i])) ++i;
  return i;
}

uint32_t cwstring::findMatching(WCHAR close, unsigned index) const {
  return text_units::findMatching(text(), length(), index, close, size());
}

// For -5 the cast gives 4294967291, and subtracting that from 0 wraps to 5; INT_MIN gives
// 2147483648.
cwstring cwstring::fromInt(int value) {
  const bool negative = value < 0;
  // The magnitude in unsigned arithmetic, so that INT_MIN has one.
  const uint32_t magnitude = negative ? 0U - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  return numberText(negative, magnitude);
}

cwstring cwstring::fromUInt(unsigned value) { return numberText(false, value); }

cwstring cwstring::fromFloatDigits(float value, unsigned digits, unsigned decimals, char separator) {
  const mstring narrow = mstring::fromFloatDigits(value, nullptr, digits, decimals, separator);
  return cwstring(narrow.c_str());
}

float wideToFloat(const WCHAR* text) {
  const cstring narrow(text != nullptr ? text : u"");
  // strtod takes the decimal point from the current locale and stops at the first character that
  // does not fit: "12abc" reads as 12.
  return static_cast<float>(std::strtod(narrow.c_str(), nullptr));
}

float cwstring::toFloat(cwstring text) { return wideToFloat(text.c_str()); }

bool cwstring::toBool() const {
  const WCHAR first = text()[0];
  return first == u'1' || first == u'T' || first == u't';
}

bool cwstring::read(C_BitReader& reader) {
  uint32_t count = 0;
  if (!reader.readU32(count)) return false;
  // The stream's count cannot size the buffer beyond the units it still holds.
  const uint32_t available = reader.bytesLeft() / 2;
  // A count of 1000 with 10 bytes left gives room 5: five units are read and kept, but the result
  // is false because room differs from count.
  const uint32_t room = count < available ? count : available;
  cwstring fresh(room + 1);
  if (!fresh.isOwning()) return false;
  WCHAR* out = fresh.writableBuffer();
  bool complete = true;
  uint32_t i = 0;
  for (; i < room; ++i) {
    uint16_t unit = 0;
    if (!reader.readU16(unit)) {
      complete = false;
      break;
    }
    out[i] = static_cast<WCHAR>(unit);
  }
  // Ends the text behind the last unit read, after a failed read too. This string changes only in
  // the assignment below, so the earlier returns leave it as it was.
  out[i] = 0;
  *this = fresh;
  return complete && room == count;
}

bool cwstring::write(C_BitWriter& writer) const {
  // The length stops at the first zero unit, so whatever lies behind it in a larger buffer is not
  // written.
  const uint32_t n = length();
  if (!writer.writeU32(n)) return false;
  const WCHAR* t = text();
  for (uint32_t i = 0; i < n; ++i) {
    if (!writer.writeU16(static_cast<uint16_t>(t[i]))) return false;
  }
  return true;
}

bool cwstring::matchesExpression(const cwstring& e) const {
  // The three term lists are only ever tested against this string, so each
  // term is judged as it is found: no lists are kept.
  bool anyTerm = false;
  bool failed = false;
  bool anyExact = false;
  bool exactHit = false;
  enum class Kind { kRequired, kExcluded, kExact };
  auto take = [&](const cwstring& term, Kind kind) {
    anyTerm = true;
    const bool occurs = find(term, 0) < size();
    switch (kind) {
      case Kind::kRequired:
        failed = failed || !occurs;
        break;
      case Kind::kExcluded:
        failed = failed || occurs;
        break;
      case Kind::kExact:
        anyExact = true;
        exactHit = exactHit || *this == term;
        break;
    }
  };
  auto kindBefore = [](WCHAR unit) {
    return unit == u'=' ? Kind::kExact : unit == u'-' ? Kind::kExcluded : Kind::kRequired;
  };
  const cwstring separators(u" -=+", false);
  const uint32_t eSize = e.size();
  uint32_t g = 0;
  for (;;) {
    // h and m are the quotes around the next phrase, or eSize when not found. An opening quote
    // without a partner leaves m at eSize, and the rest, quote included, is read as plain words.
    const uint32_t h = e.findChar(u'"', g);
    const uint32_t m = h < eSize ? e.findChar(u'"', h + 1) : eSize;
    cwstring unquoted;
    if (m < eSize) {
      const cwstring phrase = e.substring(h + 1, m - 1);
      const WCHAR before = h > 0 ? e.charAt(h - 1) : 0;
      if (before == u'=' || before == u'-') {
        // The sign belongs to the phrase and is cut from the words ahead of it: in ab -"c d" the
        // quote is at 4 and the words are units 0 to 2.
        if (g + 1 < h) unquoted = e.substring(g, h - 2);
      } else if (g < h) {
        unquoted = e.substring(g, h - 1);
      }
      take(phrase, kindBefore(before));
    } else if (e.length() > g) {
      unquoted = e.substring(g, e.length() - 1);
    }
    if (!unquoted.isEmpty()) {
      const uint32_t uSize = unquoted.size();
      uint32_t o = 0;
      do {
        // t is where a term starts, o the space behind it or uSize. In foo -bar the first term is
        // units 0 to 2; the second starts at 5 with '-' before it. A '-' inside a word stays part
        // of the word.
        const uint32_t t = unquoted.span(separators, o);
        o = unquoted.findChar(u' ', t + 1);
        if (t != uSize) {
          const WCHAR before = t > 0 ? unquoted.charAt(t - 1) : 0;
          take(unquoted.substring(t, o - 1), kindBefore(before));
        }
      } while (o < uSize);
    }
    if (m >= eSize) break;
    g = m + 1;
  }
  // An empty expression gets here: find() answers 0, which matches whenever this string has a
  // text, even an empty one.
  if (!anyTerm) return find(e, 0) < size();
  if (failed) return false;
  // Exact terms are alternatives, so one hit is enough: =foo =bar accepts "foo" as well as "bar".
  return !anyExact || exactHit;
}
