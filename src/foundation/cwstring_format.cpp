// cwstring::appendFormat: the in-place printf-style append of UTF-16 text.
//
// The runtime has no formatter for 16-bit units, so the format is read here,
// one conversion at a time. Every conversion is checked before it takes an
// argument: only the conversions listed at the declaration pass, with flags,
// a width and a precision of at most three digits each. %n, '*' (a width or
// precision taken from the arguments), and any other conversion or length
// modifier refuse the whole format, so no argument is ever read with a type
// the format did not name plainly. Numbers are formatted by the C runtime in
// the current locale, into a local buffer, and widened.
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "foundation/cwstring.h"
#include "platform/win_string.h"

namespace {

constexpr int kMaxFieldDigits = 3;
constexpr int kMaxFlags = 5;
// A number text of the largest width and precision: 999 digits behind the
// point of the largest double (309 before it), sign and exponent.
constexpr size_t kNumberText = 1400;
constexpr WCHAR kNullText[] = u"(null)";

enum class Modifier { kNone, kChar, kShort, kLong, kLongLong, kSize };

// One checked conversion: its narrow form for the runtime and its parts.
struct Conversion {
  char narrowFormat[24] = {};  // '%', flags, width, precision, modifier, conversion
  bool left = false;
  int width = 0;
  int precision = -1;  // -1: none
  Modifier modifier = Modifier::kNone;
  char kind = 0;
};

bool isDigit(WCHAR unit) { return unit >= u'0' && unit <= u'9'; }

// Reads the conversion behind a '%' at `p` (which it moves past it). False
// for anything outside the accepted set.
bool parseConversion(const WCHAR*& p, Conversion& c) {
  size_t n = 0;
  c.narrowFormat[n++] = '%';
  int flags = 0;
  while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0') {
    if (++flags > kMaxFlags) return false;
    if (*p == u'-') c.left = true;
    c.narrowFormat[n++] = static_cast<char>(*p++);
  }
  for (int digits = 0; isDigit(*p); ++digits) {
    if (digits == kMaxFieldDigits) return false;
    c.width = c.width * 10 + (*p - u'0');
    c.narrowFormat[n++] = static_cast<char>(*p++);
  }
  if (*p == u'.') {
    c.narrowFormat[n++] = static_cast<char>(*p++);
    c.precision = 0;
    for (int digits = 0; isDigit(*p); ++digits) {
      if (digits == kMaxFieldDigits) return false;
      c.precision = c.precision * 10 + (*p - u'0');
      c.narrowFormat[n++] = static_cast<char>(*p++);
    }
  }
  if (*p == u'h') {
    c.narrowFormat[n++] = static_cast<char>(*p++);
    c.modifier = Modifier::kShort;
    if (*p == u'h') {
      c.narrowFormat[n++] = static_cast<char>(*p++);
      c.modifier = Modifier::kChar;
    }
  } else if (*p == u'l') {
    c.narrowFormat[n++] = static_cast<char>(*p++);
    c.modifier = Modifier::kLong;
    if (*p == u'l') {
      c.narrowFormat[n++] = static_cast<char>(*p++);
      c.modifier = Modifier::kLongLong;
    }
  } else if (*p == u'z') {
    c.narrowFormat[n++] = static_cast<char>(*p++);
    c.modifier = Modifier::kSize;
  }
  const WCHAR kind = *p;
  if (kind == 0 || kind > 0x7F) return false;
  c.kind = static_cast<char>(kind);
  c.narrowFormat[n++] = c.kind;
  c.narrowFormat[n] = 0;
  ++p;
  const Modifier m = c.modifier;
  if (std::strchr("diuoxX", c.kind) != nullptr) return true;
  if (std::strchr("fFeEgGaA", c.kind) != nullptr) return m == Modifier::kNone || m == Modifier::kLong;
  if (c.kind == 'c') return m == Modifier::kNone || m == Modifier::kLong;
  if (c.kind == 's') return m == Modifier::kNone || m == Modifier::kLong || m == Modifier::kShort;
  return false;  // n, p, '*', L, j, t and the rest
}

// The units behind the text; `limit` of them at most.
class WideOut {
 public:
  WideOut(WCHAR* at, uint32_t limit) : at_(at), limit_(limit) {}
  bool put(WCHAR unit) {
    if (used_ == limit_) return false;
    at_[used_++] = unit;
    return true;
  }
  bool pad(int count) {
    for (int i = 0; i < count; ++i) {
      if (!put(u' ')) return false;
    }
    return true;
  }
  // A narrow runtime text: ASCII is widened unit by unit, anything else is
  // read as UTF-8.
  bool putNarrow(const char* text, size_t n) {
    bool ascii = true;
    for (size_t i = 0; i < n; ++i) ascii = ascii && static_cast<unsigned char>(text[i]) < 0x80;
    if (ascii) {
      for (size_t i = 0; i < n; ++i) {
        if (!put(static_cast<WCHAR>(text[i]))) return false;
      }
      return true;
    }
    WCHAR wide[kNumberText];
    const int units = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(n), wide, static_cast<int>(kNumberText));
    if (units <= 0) return false;
    return putUnits(wide, static_cast<uint32_t>(units));
  }
  bool putUnits(const WCHAR* units, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      if (!put(units[i])) return false;
    }
    return true;
  }
  [[nodiscard]] uint32_t used() const { return used_; }

 private:
  WCHAR* at_;
  uint32_t limit_;
  uint32_t used_ = 0;
};

uint32_t unitCount(const WCHAR* text) {
  uint32_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// A text conversion: at most `precision` units (a surrogate pair is never
// split), padded to the width.
bool putText(WideOut& out, const Conversion& c, const WCHAR* text, uint32_t length) {
  uint32_t n = length;
  if (c.precision >= 0 && static_cast<uint32_t>(c.precision) < n) {
    n = static_cast<uint32_t>(c.precision);
    if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  }
  const int pad = c.width > static_cast<int>(n) ? c.width - static_cast<int>(n) : 0;
  if (!c.left && !out.pad(pad)) return false;
  if (!out.putUnits(text, n)) return false;
  return !c.left || out.pad(pad);
}

bool putUtf8(WideOut& out, const Conversion& c, const char* text) {
  if (text == nullptr) return putText(out, c, kNullText, unitCount(kNullText));
  if (*text == 0) return putText(out, c, u"", 0);
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (n <= 0) return false;
  auto* wide = static_cast<WCHAR*>(std::malloc(static_cast<size_t>(n) * sizeof(WCHAR)));
  if (wide == nullptr) return false;
  const bool done = MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, n) == n &&
                    putText(out, c, wide, static_cast<uint32_t>(n - 1));
  std::free(wide);
  return done;
}

template <typename T>
bool putNumber(WideOut& out, const Conversion& c, T value) {
  char text[kNumberText];
  const int n = std::snprintf(text, sizeof text, c.narrowFormat, value);
  if (n < 0 || static_cast<size_t>(n) >= sizeof text) return false;
  return out.putNarrow(text, static_cast<size_t>(n));
}

// Takes the argument the conversion names and writes it.
bool putArgument(WideOut& out, const Conversion& c, va_list& args) {
  using SignedSize = std::make_signed_t<size_t>;
  const bool isSigned = c.kind == 'd' || c.kind == 'i';
  switch (c.kind) {
    case 'c': {
      const auto unit = static_cast<WCHAR>(va_arg(args, int));
      return putText(out, c, &unit, 1);
    }
    case 's':
      if (c.modifier == Modifier::kShort) return putUtf8(out, c, va_arg(args, const char*));
      {
        const WCHAR* text = va_arg(args, const WCHAR*);
        if (text == nullptr) text = kNullText;
        return putText(out, c, text, unitCount(text));
      }
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
      return putNumber(out, c, va_arg(args, double));
    default:
      break;
  }
  switch (c.modifier) {
    case Modifier::kLong:
      return isSigned ? putNumber(out, c, va_arg(args, long)) : putNumber(out, c, va_arg(args, unsigned long));
    case Modifier::kLongLong:
      return isSigned ? putNumber(out, c, va_arg(args, long long))
                      : putNumber(out, c, va_arg(args, unsigned long long));
    case Modifier::kSize:
      return isSigned ? putNumber(out, c, va_arg(args, SignedSize)) : putNumber(out, c, va_arg(args, size_t));
    default:  // char and short arrive promoted; the runtime narrows them
      return isSigned ? putNumber(out, c, va_arg(args, int)) : putNumber(out, c, va_arg(args, unsigned));
  }
}

bool format(WideOut& out, const WCHAR* p, va_list& args) {
  while (*p != 0) {
    if (*p != u'%') {
      if (!out.put(*p++)) return false;
      continue;
    }
    ++p;
    if (*p == u'%') {
      ++p;
      if (!out.put(u'%')) return false;
      continue;
    }
    Conversion c;
    if (!parseConversion(p, c) || !putArgument(out, c, args)) return false;
  }
  return true;
}

}  // namespace

// The room rule of the narrow appenders: room = capacity - length must be 2
// or more, and an output of 1 .. room - 1 units is kept whole; anything else
// (a refused format too) puts the terminator back at the old length.
bool cwstring::appendFormatV(const WCHAR* formatText, va_list args) {
  WCHAR* const t = rawText();
  if (t == nullptr || formatText == nullptr) return false;
  const uint32_t length = this->length();
  if (capacity() == 0 || length >= capacity() || capacity() - length < 2) return false;
  const uint32_t room = capacity() - length;
  WideOut out(t + length, room - 1);
  va_list copy;
  va_copy(copy, args);
  const bool done = format(out, formatText, copy) && out.used() >= 1;
  va_end(copy);
  t[length + (done ? out.used() : 0)] = 0;
  return done;
}

bool cwstring::appendFormat(const WCHAR* formatText, ...) {
  va_list args;
  va_start(args, formatText);
  const bool done = appendFormatV(formatText, args);
  va_end(args);
  return done;
}
