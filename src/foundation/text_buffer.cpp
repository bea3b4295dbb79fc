// TextBuffer: fixed-capacity text over caller memory.
#include "foundation/text_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/bit_stream.h"
#include "platform/win_string.h"

namespace {

// Scratch size for the number parsers: whitespace is skipped before copying,
// so this bounds only the digits (and sign and "0x") looked at.
constexpr unsigned kNumberScratch = 40;
// Most decimals that appendFixed prints; a larger request is cut to this. It also sizes the
// scratch text there.
constexpr unsigned kMaxFixedDecimals = 8;
// Half a unit of the last printed decimal, indexed by the number of decimals. Added before the
// digits are cut off, it turns truncation into rounding: with 2 decimals 1.237 becomes 1.242 and
// prints as 1.24.
constexpr double kHalfUnit[kMaxFixedDecimals + 1] = {0.5, 0.05, 0.005, 0.0005, 0.00005, 0.000005, 0.0000005, 0.00000005, 0.000000005};
static_assert(sizeof(kHalfUnit) / sizeof(kHalfUnit[0]) == kMaxFixedDecimals + 1);

// Looks at no more than limit bytes, so the text need not be terminated; without a zero the answer
// is limit itself.
unsigned boundedLength(const char* text, unsigned limit) {
  if (text == nullptr) return 0;
  const void* zero = std::memchr(text, 0, limit);
  return zero == nullptr ? limit : static_cast<unsigned>(static_cast<const char*>(zero) - text);
}

// Unlike boundedLength this one relies on a terminator. The clamp stops one below the largest
// unsigned, so that the constructors can add 1 without wrapping to 0.
unsigned terminatedSize(const char* text) {
  const size_t n = text == nullptr ? 0 : std::strlen(text);
  // Texts of 4 GiB do not fit any buffer; clamp so the room checks still fail.
  return n >= 0xFFFFFFFFu ? 0xFFFFFFFEu : static_cast<unsigned>(n);
}

// Decimal digits of `value`, highest power of ten first; answers the count.
unsigned decimalDigits(uint32_t value, char* out) {
  uint32_t power = 1;
  unsigned count = 1;
  // Dividing instead of multiplying power keeps the test from overflowing for ten-digit values.
  // For 305 power ends at 100 and count at 3, and the loop below yields 3, 0, 5; for 0 the count
  // stays 1 and gives "0".
  while (value / power >= 10) {
    power *= 10;
    ++count;
  }
  for (unsigned i = 0; i < count; ++i) {
    out[i] = static_cast<char>('0' + value / power % 10);
    power /= 10;
  }
  return count;
}

// The range covers tab, line feed, vertical tab, form feed and carriage return, independent of the
// locale.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Copies a piece that may overlap the text (a buffer appended to itself) or be
// empty; an empty piece may come with a null pointer (a null text, a buffer
// without memory), which the C library's copy must never see.
void copyBytes(char* to, const char* from, size_t n) {
  if (n != 0) std::memmove(to, from, n);
}

}  // namespace

// A text already in the memory is kept, and appends continue after it. If no zero is found the
// buffer counts as full, with length equal to capacity.
TextBuffer::TextBuffer(char* buffer, unsigned capacity)
    : readOnly_(false),
      capacity_(buffer == nullptr ? 0 : capacity),
      length_(boundedLength(buffer, buffer == nullptr ? 0 : capacity)),
      data_(buffer) {}

// The capacity is taken from the text itself: "abc" gives length 3 and capacity 4, as nothing is
// known about memory behind the terminator.
TextBuffer::TextBuffer(char* text) : readOnly_(false), data_(text) {
  length_ = terminatedSize(text);
  capacity_ = text == nullptr ? 0 : length_ + 1;
}

// The const is cast away for storage only. readOnly_ records that these bytes must not be written,
// so a new writing method has to test it before it touches data_.
TextBuffer::TextBuffer(const char* text) : readOnly_(true), data_(const_cast<char*>(text)) {
  length_ = terminatedSize(text);
  capacity_ = text == nullptr ? 0 : length_ + 1;
}

TextBuffer::TextBuffer(const char* text, unsigned size)
    : readOnly_(true),
      capacity_(text == nullptr ? 0 : size),
      length_(boundedLength(text, text == nullptr ? 0 : size)),
      data_(const_cast<char*>(text)) {}

// The copy is a second view of the same memory, but with its own length: an append through one is
// not counted in the other. The UTF-16 text is not taken over, because each object deletes its
// own.
TextBuffer::TextBuffer(const TextBuffer& other)
    : readOnly_(other.readOnly_), capacity_(other.capacity_), length_(other.length_), data_(other.data_) {}

TextBuffer& TextBuffer::operator=(const TextBuffer& other) {
  if (this == &other) return *this;
  // The conversion belongs to the text being left behind, and toUtf16 makes a new one on request.
  delete[] utf16_;
  utf16_ = nullptr;
  readOnly_ = other.readOnly_;
  capacity_ = other.capacity_;
  length_ = other.length_;
  data_ = other.data_;
  return *this;
}

// Only the UTF-16 conversion is owned; the character memory stays with the caller.
TextBuffer::~TextBuffer() {
  delete[] utf16_;
  data_ = nullptr;
}

// A text that fills the memory exactly stays without a terminator, so readers have to bound their
// search by the capacity.
void TextBuffer::terminate() {
  if (length_ < capacity_) data_[length_] = '\0';
}

// Common last step of many appenders. It checks nothing: the caller must already have ruled out a
// read-only view and made sure that n bytes fit.
void TextBuffer::commit(const char* bytes, unsigned n) {
  copyBytes(data_ + length_, bytes, n);
  length_ += n;
  terminate();
}

// Searches for the zero again instead of using length_, and answers 0 for an offset at or past the
// end.
unsigned TextBuffer::terminatedLength(unsigned offset) const {
  const unsigned end = extent();
  if (data_ == nullptr || offset >= end) return 0;
  return boundedLength(data_ + offset, end - offset);
}

bool TextBuffer::appendChar(char c) {
  if (readOnly_ || room() < 1) return false;
  commit(&c, 1);
  return true;
}

bool TextBuffer::appendInt(int value) {
  // Room for the longest case, "-2147483648": a sign and ten digits.
  char digits[11];
  unsigned n = 0;
  // Negate in unsigned arithmetic so that the most negative int is written too.
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    digits[n++] = '-';
    magnitude = 0u - magnitude;
  }
  n += decimalDigits(magnitude, digits + n);
  if (readOnly_ || n > room()) return false;
  commit(digits, n);
  return true;
}

bool TextBuffer::appendUInt(unsigned value) {
  char digits[10];
  const unsigned n = decimalDigits(value, digits);
  if (readOnly_ || n > room()) return false;
  commit(digits, n);
  return true;
}

bool TextBuffer::appendString(const char* text) {
  // Measured before a byte is written, since text may lie inside this same buffer and its
  // terminator is then overwritten. A null text counts as empty.
  const unsigned n = terminatedSize(text);
  if (!fits(n)) return false;
  commit(text, n);
  return true;
}

bool TextBuffer::appendBuffer(const TextBuffer& other) {
  // Saved first because commit changes length_, which is also other's length when a buffer is
  // appended to itself.
  const unsigned n = other.data_ == nullptr ? 0 : other.length_;
  if (!fits(n)) return false;
  commit(other.data_, n);
  return true;
}

// The outcome of the append is dropped, so use appendBuffer where it matters. The result is a
// separate view with its own length.
TextBuffer TextBuffer::operator+=(const TextBuffer& other) {
  (void)appendBuffer(other);
  return *this;
}

bool TextBuffer::appendUtf16(const WCHAR* text) {
  if (readOnly_ || text == nullptr) return false;
  // The size counts the terminator.
  const int needed = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // Room is needed for the terminator as well, because the conversion writes it. A text that
  // becomes two UTF-8 bytes has needed 3, and length_ then grows by 2.
  if (needed <= 0 || static_cast<unsigned>(needed) > room()) return false;
  const int written = WideCharToMultiByte(CP_UTF8, 0, text, -1, data_ + length_, needed, nullptr, nullptr);
  // length_ has not moved yet, so putting the zero back at the old end restores the previous text.
  if (written != needed) {
    terminate();
    return false;
  }
  length_ += static_cast<unsigned>(needed - 1);
  return true;
}

bool TextBuffer::appendOpenTag(const char* name, const char* attributes) {
  const unsigned nameLength = terminatedSize(name);
  const unsigned attributesLength = terminatedSize(attributes);
  // Subtracting step by step avoids a sum that could wrap. The 4 covers '<', the space, '>' and
  // the terminator: name "a" with a five-character attribute text asks for 10 bytes, 9 characters
  // and the zero. Without attributes one byte is left over.
  if (readOnly_ || nameLength > room() || attributesLength > room() - nameLength ||
      4 > room() - nameLength - attributesLength) {
    return false;
  }
  data_[length_++] = '<';
  copyBytes(data_ + length_, name, nameLength);
  length_ += nameLength;
  if (attributesLength > 0) {
    data_[length_++] = ' ';
    std::memcpy(data_ + length_, attributes, attributesLength);
    length_ += attributesLength;
  }
  data_[length_++] = '>';
  terminate();
  return true;
}

bool TextBuffer::appendCloseTag(const char* name) {
  const unsigned nameLength = terminatedSize(name);
  // The 4 stands for '<', '/', '>' and the terminator, so "td" needs 6 bytes.
  if (readOnly_ || nameLength > room() || 4 > room() - nameLength) return false;
  data_[length_++] = '<';
  data_[length_++] = '/';
  copyBytes(data_ + length_, name, nameLength);
  length_ += nameLength;
  data_[length_++] = '>';
  terminate();
  return true;
}

bool TextBuffer::appendHex8(uint32_t value) {
  // Asks for a ninth byte, so the terminator fits too. Leading zeros are kept: 0x1a2b is written
  // as "00001a2b".
  if (readOnly_ || room() <= 8) return false;
  static constexpr char kDigits[] = "0123456789abcdef";
  char text[8];
  for (int i = 0; i < 8; ++i) text[i] = kDigits[(value >> (28 - 4 * i)) & 0xF];
  commit(text, 8);
  return true;
}

bool TextBuffer::appendPointer(const void* pointer) {
  // The Windows "%p" form: every digit of the 64-bit value, upper case.
  static constexpr char kDigits[] = "0123456789ABCDEF";
  constexpr unsigned kDigitCount = 2 * sizeof(void*);
  // With 8-byte pointers the text has 16 digits, and a room of exactly 16 is accepted, leaving no
  // terminator. With 4-byte pointers the first room test asks for one byte more than the 8 digits.
  if (readOnly_ || room() <= 8 || kDigitCount > room()) return false;
  const auto value = reinterpret_cast<uintptr_t>(pointer);
  char text[kDigitCount];
  for (unsigned i = 0; i < kDigitCount; ++i) text[i] = kDigits[(value >> (4 * (kDigitCount - 1 - i))) & 0xF];
  commit(text, kDigitCount);
  return true;
}

// Shared body of the printf-style appenders. keepTerminator says whether a text that would leave
// no byte for the zero is refused or accepted.
bool TextBuffer::appendVPrinted(bool keepTerminator, const char* format, va_list args) {
  if (readOnly_ || format == nullptr || room() < (keepTerminator ? 2u : 1u)) return false;
  va_list measure;
  // Printing uses up a va_list, so the measuring run gets a copy and args stays fresh for the one
  // real print below.
  va_copy(measure, args);
  // Measure first, so that a text that does not fit never touches the memory.
  const int needed = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  // An empty result is reported as false just like a formatting error, with the buffer unchanged.
  if (needed <= 0) return false;
  const auto n = static_cast<unsigned>(needed);
  if (n < room()) {
    const bool fitted = std::vsnprintf(data_ + length_, room(), format, args) == needed;
    if (fitted) length_ += n;
    // Also needed after a mismatch: length_ is then unchanged, and the zero cuts off whatever the
    // formatter wrote.
    terminate();
    return fitted;
  }
  if (keepTerminator || n > room()) return false;
  // The text fills the rest exactly: it is printed through scratch memory,
  // since the formatter always wants room for a terminator.
  char small[128];
  // Up to 127 characters fit the stack array with their terminator; longer texts go to the heap,
  // and a failed allocation leaves the buffer as it was.
  char* scratch = n < sizeof(small) ? small : new (std::nothrow) char[static_cast<size_t>(n) + 1];
  if (scratch == nullptr) return false;
  const bool fitted = std::vsnprintf(scratch, static_cast<size_t>(n) + 1, format, args) == needed;
  if (fitted) commit(scratch, n);
  if (scratch != small) delete[] scratch;
  return fitted;
}

bool TextBuffer::appendFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool fitted = appendVPrinted(true, format, args);
  va_end(args);
  return fitted;
}

// Differs from appendFormat only when the text fills the rest exactly: with room 3 and the text
// "123" this one succeeds, while appendFormat returns false.
bool TextBuffer::appendPrinted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool fitted = appendVPrinted(false, format, args);
  va_end(args);
  return fitted;
}

// format must consume exactly one double; the argument is passed on unchecked.
bool TextBuffer::appendDoubleFormat(double value, const char* format) { return appendPrinted(format, value); }

bool TextBuffer::appendDouble(double value) { return appendPrinted("%f", value); }

bool TextBuffer::appendUnsigned(unsigned value, const char* format) { return appendPrinted(format, value); }

bool TextBuffer::appendFixed(double value, unsigned decimals) {
  const unsigned n = decimals < kMaxFixedDecimals ? decimals : kMaxFixedDecimals;
  const bool negative = value < 0;
  // Rounding before the split lets a carry reach the integer part: 1.996 with 2 decimals becomes
  // 2.001 and prints as "2.00". The sign is handled apart, so -0.001 prints as "-0.00".
  const double d = std::fabs(value) + kHalfUnit[n];
  // Integer parts from 2^31 on (and NaN) are outside the digit routine's range.
  if (!(d < 2147483648.0)) return false;
  const auto integerPart = static_cast<uint32_t>(d);
  // Sign, up to ten integer digits, the point and the decimals.
  char text[1 + 10 + 1 + kMaxFixedDecimals];
  unsigned count = 0;
  if (negative) text[count++] = '-';
  count += decimalDigits(integerPart, text + count);
  if (decimals > 0) {
    text[count++] = '.';
    double fraction = d - integerPart;
    for (unsigned i = 0; i < n; ++i) {
      fraction *= 10;
      int digit = static_cast<int>(fraction);
      // A product rounded up to 10 would otherwise produce a character after '9'.
      if (digit > 9) digit = 9;
      text[count++] = static_cast<char>('0' + digit);
      fraction -= digit;
    }
  }
  if (readOnly_ || count > room()) return false;
  commit(text, count);
  return true;
}

void TextBuffer::clear() {
  if (readOnly_) return;
  length_ = 0;
  if (capacity_ > 0) data_[0] = '\0';
}

// Takes bytes up to and including a zero, or until the capacity is used up, which also counts as
// success and leaves no terminator. If the reader fails part way the result is false, and the
// bytes stored so far remain.
bool TextBuffer::readFrom(C_BitReader& reader) {
  if (readOnly_ || capacity_ == 0 || data_ == nullptr) return false;
  bool result = false;
  for (uint32_t i = 0; i < capacity_; ++i) {
    char c = 0;
    result = reader.readU8(c);
    if (!result) break;
    data_[i] = c;
    if (c == '\0') break;
  }
  return result;
}

bool TextBuffer::writeTo(C_BitWriter& writer) const {
  if (capacity_ == 0 || data_ == nullptr) return false;
  // The terminator is sent along only if it lies inside the memory: length 3 of capacity 8 sends 4
  // bytes, length 8 sends 8. The 64-bit sum cannot wrap.
  const uint64_t count = std::min<uint64_t>(uint64_t{length_} + 1, capacity_);
  for (uint64_t i = 0; i < count; ++i) {
    // Bytes already written stay in the writer when a later one fails.
    if (!writer.writeU8(static_cast<uint8_t>(data_[i]))) return false;
  }
  return true;
}

// An index outside the memory gives the same zero as a terminator, so a loop that stops at '\0'
// also ends on an unterminated text.
char TextBuffer::charAt(unsigned index) const {
  if (data_ == nullptr || index >= extent()) return '\0';
  return data_[index];
}

// Searches the memory up to the capacity rather than returning length_, so a zero put there from
// outside is seen.
unsigned TextBuffer::textLength() const { return boundedLength(data_, data_ == nullptr ? 0 : capacity_); }

bool TextBuffer::setCapacity(unsigned capacity) {
  // Only shrinking is possible, as growing would claim memory the caller never handed over.
  if (capacity > capacity_) return false;
  capacity_ = capacity;
  return true;
}

// Compares up to the first zero or the end of the memory; capacities and bytes behind the zero
// play no part. Two empty texts are equal without a look at data_, which may be null.
bool TextBuffer::equals(const TextBuffer& other) const {
  const unsigned a = terminatedLength(0);
  const unsigned b = other.terminatedLength(0);
  return a == b && (a == 0 || std::memcmp(data_, other.data_, a) == 0);
}

// Copies the whole text or nothing. For "abc", size 4 gives the text with its terminator and
// returns 3; size 3 gives three characters without a terminator and also returns 3; size 2 gives
// an empty text and 0. A result equal to size therefore means that target is not terminated.
uint32_t TextBuffer::copyTo(char* target, uint32_t size) const {
  if (target == nullptr) return 0;
  const unsigned n = data_ == nullptr ? 0 : length_;
  if (n < size) {
    copyBytes(target, data_, n);
    target[n] = '\0';
    return n;
  }
  if (n == size && n > 0) {
    std::memcpy(target, data_, n);
    return n;
  }
  if (size > 0) target[0] = '\0';
  return 0;
}

uint32_t TextBuffer::parseHex8() const {
  // The 8 characters include leading white space. The 0 returned here looks the same as a parsed
  // zero.
  if (length_ < 8) return 0;
  const unsigned total = terminatedLength(0);
  unsigned start = 0;
  while (start < total && isSpace(data_[start])) ++start;
  // "%8x" reads at most 8 characters after the white space.
  char scratch[9] = {};
  // The text may lack a terminator, so sscanf gets a copy whose ninth byte stays zero.
  const unsigned n = total - start < 8 ? total - start : 8;
  std::memcpy(scratch, data_ + start, n);
  unsigned value = 0;
  if (std::sscanf(scratch, "%8x", &value) != 1) return 0;
  return value;
}

void* TextBuffer::parsePointer() const {
  if (length_ < 8) return nullptr;
  const unsigned total = terminatedLength(0);
  unsigned start = 0;
  while (start < total && isSpace(data_[start])) ++start;
  // The extra zero-filled byte ends the copy even when all kNumberScratch characters are used.
  char scratch[kNumberScratch + 1] = {};
  const unsigned n = total - start < kNumberScratch ? total - start : kNumberScratch;
  std::memcpy(scratch, data_ + start, n);
  void* value = nullptr;
  if (std::sscanf(scratch, "%p", &value) != 1) return nullptr;
  return value;
}

// format must hold one conversion that matches the type behind target; nothing checks this. The
// result is that of sscanf, or -1 for a null format or a failed allocation.
int TextBuffer::scan(void* target, unsigned offset, const char* format) const {
  if (format == nullptr) return -1;
  const unsigned n = terminatedLength(offset);
  // Still goes through sscanf, so the answer is the one it gives for an empty input.
  if (n == 0) return std::sscanf("", format, target);
  // In place when the terminator lies inside the memory, else on a copy.
  if (offset + n < extent()) return std::sscanf(data_ + offset, format, target);
  char small[128];
  char* copy = n < sizeof(small) ? small : new (std::nothrow) char[static_cast<size_t>(n) + 1];
  if (copy == nullptr) return -1;
  std::memcpy(copy, data_ + offset, n);
  copy[n] = '\0';
  const int result = std::sscanf(copy, format, target);
  if (copy != small) delete[] copy;
  return result;
}

// The returned text belongs to this object and lasts until the next toUtf16, an assignment to the
// object or its destruction. It does not follow later changes to the buffer.
const WCHAR* TextBuffer::toUtf16() {
  static const WCHAR kEmpty[1] = {0};
  delete[] utf16_;
  utf16_ = nullptr;
  unsigned n = terminatedLength(0);
  // The conversion takes its length as an int, so a longer text is treated as empty.
  if (n > 0x7FFFFFFFu) n = 0;
  const int units = n == 0 ? 0 : MultiByteToWideChar(CP_UTF8, 0, data_, static_cast<int>(n), nullptr, 0);
  // Given an explicit length, the conversion adds no terminator; the extra unit holds the one set
  // below.
  utf16_ = new (std::nothrow) WCHAR[static_cast<size_t>(units > 0 ? units : 0) + 1];
  if (utf16_ == nullptr) return kEmpty;
  // If the second pass does not yield the measured count, the result is an empty text rather than
  // a partial one.
  if (units > 0 && MultiByteToWideChar(CP_UTF8, 0, data_, static_cast<int>(n), utf16_, units) != units) {
    utf16_[0] = 0;
  } else {
    utf16_[units > 0 ? units : 0] = 0;
  }
  return utf16_;
}
