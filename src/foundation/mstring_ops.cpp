// Narrow string operations: number texts in both directions, the locale-free
// float formatter, printf-style appenders, UTF-16 input, the stream form in a
// bit stream and case mapping.
//
// Number texts that must not depend on the locale are formatted while the
// calling thread's numeric locale is "C" (uselocale), so other threads are not
// affected. Formats of the one-value formatters are checked before use: a
// format that does not hold exactly one conversion of the value's kind never
// reaches the runtime.
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/bit_stream.h"
#include "foundation/foundation_texts.h"
#include "foundation/mstring.h"
#include "foundation/numeric_locale.h"
#include "platform/win_string.h"

namespace alloc_tag = foundation_texts::alloc_tag;

namespace {

// Never written: capacity 0 leaves the in-place writers no room.
char gInfText[] = "Inf";
char gNegativeInfText[] = "-Inf";
char gNanText[] = "NaN";
static_assert(sizeof(gInfText) == sizeof(foundation_texts::kInfText));
static_assert(sizeof(gNegativeInfText) == sizeof(foundation_texts::kNegativeInfText));
static_assert(sizeof(gNanText) == sizeof(foundation_texts::kNanText));

constexpr int kIntTextCapacity = 12;  // "-2147483648" and its terminator
constexpr unsigned kHexTextCapacity = 3;
constexpr int kDoubleTextCapacity = 64;
constexpr size_t kDoubleTextMax = 62;
constexpr int kFloatTextCapacity = 32;
constexpr size_t kFloatTextMax = 30;
constexpr size_t kCstringFloatTextMax = 31;
static_assert(kDoubleTextMax < kDoubleTextCapacity && kFloatTextMax < kFloatTextCapacity &&
              kCstringFloatTextMax < kFloatTextCapacity);
constexpr unsigned kMaxFloatDecimals = 8;
// Width and precision digits of a checked format: enough for any number text,
// and no runaway padding.
constexpr int kMaxFieldDigits = 3;

enum class ArgKind { kInt, kUnsigned, kDouble };

// True when `format` holds exactly one conversion, of the given kind, with
// flags, a digit width and a digit precision; "%%" counts as text.
bool isSingleConversion(const char* format, ArgKind kind) {
  if (format == nullptr) return false;
  int conversions = 0;
  for (const char* p = format; *p != 0; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p != 0 && std::strchr("-+ #0", *p) != nullptr) ++p;
    for (int n = 0; std::isdigit(static_cast<unsigned char>(*p)) != 0; ++n, ++p) {
      if (n == kMaxFieldDigits) return false;
    }
    if (*p == '.') {
      ++p;
      for (int n = 0; std::isdigit(static_cast<unsigned char>(*p)) != 0; ++n, ++p) {
        if (n == kMaxFieldDigits) return false;
      }
    }
    if (kind == ArgKind::kDouble && *p == 'l') ++p;
    const char* allowed = kind == ArgKind::kInt ? "di" : (kind == ArgKind::kUnsigned ? "uoxX" : "fFeEgGaA");
    if (*p == 0 || std::strchr(allowed, *p) == nullptr) return false;
    ++conversions;
  }
  return conversions == 1;
}

ArgKind kindOf(int) { return ArgKind::kInt; }
ArgKind kindOf(unsigned) { return ArgKind::kUnsigned; }
ArgKind kindOf(double) { return ArgKind::kDouble; }

// A new string of `capacity` holding the value formatted in the "C" numeric
// locale, cut at `maxChars`; "" when the format is refused or the locale
// cannot be switched; empty without a buffer.
mstring formatInCLocale(double value, const char* format, smartm_allocator* allocator, int capacity,
                        size_t maxChars) {
  mstring result(capacity, allocator);
  char* const buffer = result.rawText();
  if (buffer == nullptr || !isSingleConversion(format, ArgKind::kDouble)) return result;
  const CNumericScope scope;
  if (!scope.active()) return result;
  if (std::snprintf(buffer, maxChars + 1, format, value) < 0) buffer[0] = 0;
  return result;
}

// Decimal digits of value with '-' for negative values; answers the count.
unsigned intText(int value, char* out) {
  // Widened, so the most negative int has its magnitude.
  int64_t v = value;
  unsigned n = 0;
  if (v < 0) {
    out[n++] = '-';
    v = -v;
  }
  char digits[10];
  unsigned count = 0;
  do {
    digits[count++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (count > 0) out[n++] = digits[--count];
  out[n] = 0;
  return n;
}

float div10(float v) { return static_cast<float>(static_cast<double>(v) / 10.0); }
float mul10(float v) { return static_cast<float>(static_cast<double>(v) * 10.0); }

unsigned integerDigits(float v) {
  unsigned n = 0;
  while (v >= 1.0f) {
    v = div10(v);
    ++n;
  }
  return n;
}

char digitOf(float v) { return static_cast<char>('0' + static_cast<int>(std::fmod(std::trunc(v), 10.0f))); }

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// strtoul with 32-bit results, as where unsigned long is 32 bits.
unsigned parseU32(const char* text, int base) {
  if (base < 0 || base == 1 || base > 36) return 0;
  const char* p = text;
  while (isSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  // The sign must be followed by the number itself.
  if (std::isalnum(static_cast<unsigned char>(*p)) == 0) return 0;
  errno = 0;
  char* end = nullptr;
  const unsigned long long magnitude = std::strtoull(p, &end, base);
  if (end == p) return 0;
  if (errno == ERANGE || magnitude > UINT_MAX) return UINT_MAX;
  const auto v = static_cast<uint32_t>(magnitude);
  return negative ? 0u - v : v;
}

float narrow(double value) {
  if (std::isfinite(value) && std::fabs(value) > FLT_MAX) return value < 0 ? -INFINITY : INFINITY;
  return static_cast<float>(value);
}

}  // namespace

char hexDigit(unsigned value) { return static_cast<char>(value < 10 ? value + 48 : value + 55); }

// ------------------------------------------------------------- number texts

mstring mstring::fromInt(int value, smartm_allocator* allocator) {
  mstring result(kIntTextCapacity, allocator);
  if (result.rawText() != nullptr) (void)intText(value, result.rawText());
  return result;
}

cstring cstring::fromInt(int value) { return cstring(mstring::fromInt(value)); }

cstring cstring::fromByteHex(unsigned value) {
  cstring result(kHexTextCapacity);
  char* const out = result.rawText();
  if (out == nullptr) return result;
  const unsigned byte = value & 0xFF;
  unsigned n = 0;
  if (byte >= 16) out[n++] = hexDigit(byte >> 4);
  out[n++] = hexDigit(byte & 0xF);
  out[n] = 0;
  return result;
}

mstring mstring::fromFloatDigits(float value, smartm_allocator* allocator, unsigned digits, unsigned decimals,
                                 char separator) {
  mstring result;
  const bool negative = value < 0;
  if (negative) value = -value;
  if (std::isinf(value)) {
    result.attach(negative ? gNegativeInfText : gInfText, 0, false);
    return result;
  }
  if (std::isnan(value)) {
    result.attach(gNanText, 0, false);
    return result;
  }
  const unsigned maxDecimals = decimals < kMaxFloatDecimals ? decimals : kMaxFloatDecimals;
  result.setAllocator(allocator);
  if (digits == 0) return result;

  const auto decimalsFor = [&](unsigned intDigits) {
    const unsigned left = digits > intDigits ? digits - intDigits : 0;
    return maxDecimals < left ? maxDecimals : left;
  };
  const unsigned d1 = decimalsFor(integerDigits(value));
  float scale = 1.0f;
  float half = 0.5f;
  for (unsigned i = 0; i < d1; ++i) {
    scale = scale * 10.0f;
    half = div10(half);
  }
  value = value + half;
  unsigned intDigits = integerDigits(value);
  const unsigned d2 = decimalsFor(intDigits);
  // Kept as a float: values of 2^31 and more have no int, but still digits.
  const float intPart = std::trunc(value);
  float frac = value - intPart;
  auto fracDigits = static_cast<uint64_t>(frac * scale);
  unsigned dec = d2;
  for (unsigned i = 0; i < d2 && fracDigits % 10 == 0; ++i) {
    --dec;
    fracDigits /= 10;
  }
  if (intDigits < 1) intDigits = 1;

  const uint32_t size = intDigits + 1 + (dec > 0 ? dec + 1 : 0) + (negative ? 1 : 0);
  char* const buffer = result.allocChars(size, alloc_tag::kMstringFloatDigits.line);
  if (buffer == nullptr) return result;
  const uint32_t first = negative ? 1 : 0;
  if (negative) buffer[0] = '-';
  uint32_t pos = first + intDigits - 1;
  buffer[pos] = digitOf(intPart);
  // Rounding in the digit count and in these divisions could differ by a
  // step; the position never leaves the integer field.
  for (float v = value; v >= 10.0f && pos > first;) {
    v = div10(v);
    buffer[--pos] = digitOf(v);
  }
  while (pos > first) buffer[--pos] = '0';
  uint32_t out = first + intDigits;
  if (dec > 0) {
    buffer[out++] = separator;
    for (unsigned i = 0; i < dec; ++i) {
      frac = mul10(frac);
      buffer[out++] = digitOf(frac);
    }
  }
  buffer[size - 1] = 0;
  (void)result.own(buffer, size);
  return result;
}

mstring mstring::fromDouble(double value, const char* format, smartm_allocator* allocator) {
  return formatInCLocale(value, format, allocator, kDoubleTextCapacity, kDoubleTextMax);
}

mstring mstring::fromFloat(float value, const char* format, smartm_allocator* allocator) {
  return formatInCLocale(value, format, allocator, kFloatTextCapacity, kFloatTextMax);
}

cstring cstring::fromFloat(float value, const char* format) {
  return cstring(formatInCLocale(value, format, nullptr, kFloatTextCapacity, kCstringFloatTextMax));
}

mstring mstring::format(smartm_allocator* allocator, const char* format, ...) {
  mstring result;
  result.setAllocator(allocator);
  if (format == nullptr) return result;
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (n >= 0) {
    mstring sized(static_cast<unsigned>(n) + 1, allocator);
    if (sized.rawText() != nullptr) {
      (void)std::vsnprintf(sized.rawText(), static_cast<size_t>(n) + 1, format, again);
      sized.rawText()[n] = 0;
      result = sized;
    }
  }
  va_end(again);
  return result;
}

// ------------------------------------------------------ in-place appenders

template <typename T>
bool mstring::appendOne(const char* format, T value) {
  if (!isSingleConversion(format, kindOf(value))) return false;
  return appendFormat(format, value);
}

// The room rule of every appender: room = capacity - length must be 2 or more,
// and an output of 1 .. room - 1 characters is kept whole; anything else puts
// the terminator back at the old length.
bool mstring::appendFormatV(const char* format, va_list args) {
  char* const t = rawText();
  if (t == nullptr || format == nullptr) return false;
  const uint32_t length = static_cast<uint32_t>(std::strlen(t));
  if (capacity() == 0 || length >= capacity() || capacity() - length < 2) return false;
  const uint32_t room = capacity() - length;
  const int n = std::vsnprintf(t + length, room, format, args);
  if (n >= 1 && static_cast<uint32_t>(n) <= room - 1) return true;
  t[length] = 0;
  return false;
}

bool mstring::appendNumber(int value, const char* format) { return appendOne(format, value); }
bool mstring::appendNumber(unsigned value, const char* format) { return appendOne(format, value); }
bool mstring::appendNumber(double value, const char* format) { return appendOne(format, value); }
bool mstring::appendInt(int value) { return appendOne("%d", value); }
bool mstring::appendUInt(unsigned value) { return appendOne("%u", value); }
bool mstring::appendDouble(double value) { return appendOne("%f", value); }

bool mstring::appendFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool done = appendFormatV(format, args);
  va_end(args);
  return done;
}

// ------------------------------------------------------------------ parsing

bool mstring::toBool() const {
  const char first = text()[0];
  return first == '1' || first == 'T' || first == 't';
}

int mstring::toInt() const {
  const long value = std::strtol(text(), nullptr, 10);
  if (value < INT_MIN) return INT_MIN;
  if (value > INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}

unsigned mstring::toUInt() const { return parseU32(text(), 0); }

unsigned mstring::toUInt(int base) const { return parseU32(text(), base); }

int64_t mstring::toInt64() const { return static_cast<int64_t>(std::strtoull(text(), nullptr, 0)); }

uint64_t mstring::toUInt64() const { return std::strtoull(text(), nullptr, 0); }

double mstring::toDouble(locale_t locale) const {
  return locale != nullptr ? strtod_l(text(), nullptr, locale) : std::strtod(text(), nullptr);
}

float mstring::toFloat(locale_t locale) const { return narrow(toDouble(locale)); }

// --------------------------------------------------------------------- case

mstring mstring::toLower() const {
  mstring copy = deepCopy();
  char* const t = copy.rawText();
  if (t != nullptr) {
    for (char* p = t; *p != 0; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  }
  return copy;
}

mstring mstring::toUpper() const {
  mstring copy = deepCopy();
  char* const t = copy.rawText();
  if (t != nullptr) {
    for (char* p = t; *p != 0; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  }
  return copy;
}

// ------------------------------------------------------------ UTF-16 input

cstring::cstring(const WCHAR* text) : cstring(text, -1) {}

cstring::cstring(const WCHAR* text, int count) {
  if (text == nullptr || count == 0 || count < -1) return;
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, count, nullptr, 0, nullptr, nullptr);
  if (n <= 0 || n == INT_MAX) return;
  // From the hooks, since the adopted buffer goes back through trackedFree.
  auto* buffer = static_cast<char*>(trackedAlloc(alloc_tag::kMstringUtf16Convert.file,
                                                 alloc_tag::kMstringUtf16Convert.line, static_cast<size_t>(n) + 1,
                                                 alloc_tag::kAlignment, alloc_tag::kTag, alloc_tag::kFlags));
  if (buffer == nullptr) return;
  buffer[0] = 0;
  buffer[n] = 0;
  if (WideCharToMultiByte(CP_UTF8, 0, text, count, buffer, n, nullptr, nullptr) <= 0) {
    trackedFree(alloc_tag::kMstringBufferFree.file, alloc_tag::kMstringBufferFree.line, buffer);
    return;
  }
  attach(buffer, static_cast<uint32_t>(std::strlen(buffer)), true);
}

bool cstring::appendUtf16(const WCHAR* text) {
  char* const t = rawText();
  if (t == nullptr || text == nullptr) return false;
  if (text[0] == 0) return true;
  const uint32_t length = static_cast<uint32_t>(std::strlen(t));
  if (isStaticEmpty() || length >= capacity()) return false;
  const uint32_t room = capacity() - length;
  const int limit = room > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(room);
  if (WideCharToMultiByte(CP_UTF8, 0, text, -1, t + length, limit, nullptr, nullptr) > 0) return true;
  t[length] = 0;
  return false;
}

// -------------------------------------------------------------- stream form

// Stream form of a text, byte-aligned:
//
//   byte  0        4
//         +--------+----------------------+
//         | count  | text (count bytes)   |
//         +--------+----------------------+
//   count: u32 big-endian; text: UTF-8, no terminator.
bool cstring::read(C_BitReader& reader) {
  uint32_t count = 0;
  if (!reader.readU32(count)) {
    release();
    return false;
  }
  if (count == 0) {
    release();
    return true;
  }
  // The count is outside input: the buffer holds at most what is there.
  const uint32_t available = reader.size() > reader.bytePosition() ? reader.size() - reader.bytePosition() : 0;
  uint32_t take = count < available ? count : available;
  if (take == UINT32_MAX) --take;
  mstring fresh(take + 1, allocator());
  char* const buffer = fresh.rawText();
  if (buffer == nullptr) return false;
  uint32_t got = 0;
  while (got < take && reader.readU8(buffer[got])) ++got;
  buffer[got] = 0;
  mstring::operator=(fresh);
  return got == count;
}

bool cstring::write(C_BitWriter& writer) const {
  C_BitWriter trial = writer;
  const uint32_t count = length();
  if (!trial.writeU32(count)) return false;
  if (count > 0 && !trial.writeBytes(text(), count)) return false;
  writer = trial;
  return true;
}
