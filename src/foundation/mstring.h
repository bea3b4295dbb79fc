// Narrow strings: mstring and its extension cstring hold zero-terminated UTF-8
// text in a smartm_ptr<char> and add no fields.
//
// - Copies share one buffer; nothing is copied until a caller asks for a
//   private buffer (makeUnique, writableBuffer).
// - In-place writers use the room left in the current buffer and write into it
//   even when copies share it; they answer false and change nothing when the
//   room (capacity, terminator included) is short.
// - A null text and the empty text are the same value everywhere.
// - Operations that return a string often return a share of an operand.
//
// A failed allocation leaves a constructed string empty; an operation that
// would replace an existing text by a copy leaves the text as it was instead.
#pragma once
#include <locale.h>

#include <concepts>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "foundation/foundation_texts.h"
#include "foundation/smartm_ptr.h"
#include "platform/win_types.h"

class C_BitReader;
class C_BitWriter;

class mstring : public smartm_ptr<char> {
 public:
  mstring() = default;
  mstring(const mstring& other) = default;
  mstring& operator=(const mstring& other) = default;
  // Shares other's text but carries the given allocator.
  mstring(const mstring& other, smartm_allocator* allocator);
  // A new buffer of `capacity` bytes holding "" (capacity > 0), else empty.
  explicit mstring(int capacity, smartm_allocator* allocator = nullptr);
  explicit mstring(unsigned capacity, smartm_allocator* allocator = nullptr);
  // Wraps `text` without copying; capacity = its length. adopt: the string owns
  // the text (it must come from trackedAlloc, or from the allocator when one is
  // given) and frees it with the last share, also when no control block can be
  // had; otherwise it borrows the text. A null text gives an empty string.
  // The adopt flag must be a real bool, so that ("text", 3) picks the byte copy.
  template <std::same_as<bool> Adopt>
  mstring(const char* text, Adopt adopt, smartm_allocator* allocator = nullptr) : smartm_ptr<char>(allocator) {
    wrap(text, adopt);
  }
  // A new buffer of count + 1 bytes with exactly `count` bytes from `bytes`
  // and a terminator; count 0 (or null bytes) gives an empty string.
  mstring(const void* bytes, unsigned count, smartm_allocator* allocator = nullptr);
  // One new buffer with the texts of the first `count` strings, in order; an
  // empty string (with the allocator) when they are all empty.
  template <typename... Parts>
    requires(sizeof...(Parts) > 0 && (std::derived_from<Parts, mstring> && ...))
  mstring(smartm_allocator* allocator, int count, const Parts&... parts) : smartm_ptr<char>(allocator) {
    const mstring* list[] = {&parts...};
    const size_t wanted = count < 0 ? 0 : static_cast<size_t>(count);
    join(list, wanted < sizeof...(Parts) ? wanted : sizeof...(Parts), foundation_texts::alloc_tag::kMstringCountedConcat.line);
  }
  ~mstring() { release(); }

  // Releases the string, then wraps `text` with the given capacity (see the
  // wrapping constructor for adopt).
  void attach(const char* text, uint32_t capacity, bool adopt);

  // Private copies. An empty text gives an empty string without allocator.
  [[nodiscard]] mstring deepCopy() const;
  [[nodiscard]] mstring copyWith(smartm_allocator* allocator) const;
  // A share when this string owns a buffer, else a deep copy.
  [[nodiscard]] mstring toOwned() const;
  // A share when this string owns a buffer with the given allocator, else copyWith.
  [[nodiscard]] mstring copyFor(smartm_allocator* allocator) const;
  // True when this string is (or now is) the only holder of its buffer; false,
  // unchanged, for an empty text or when no private copy can be allocated.
  [[nodiscard]] bool makeUnique();
  // The private buffer to write in (a deep copy is made first when shared or
  // borrowed); null when the text is empty and not owned, or when no copy can
  // be allocated (the string is then unchanged).
  [[nodiscard]] char* writableBuffer();
  // Zeroes the whole capacity and keeps the buffer → true. Without text,
  // without capacity, or on the shared static empty text: releases → false.
  bool clear();

  // The text; a string without text first borrows the shared static empty text
  // (capacity 1), so the result is never null.
  [[nodiscard]] const char* c_str();
  [[nodiscard]] const char* c_str() const { return text(); }
  // The text, or a static empty text; the string is not changed.
  [[nodiscard]] const char* text() const;
  [[nodiscard]] uint32_t length() const;
  // length + 1, or 0 without text.
  [[nodiscard]] uint32_t size() const;
  [[nodiscard]] bool isEmpty() const;
  // The byte at index for index <= length (the terminator at length); else 0.
  [[nodiscard]] char charAt(unsigned index) const;
  // false for a null or 0-sized target. length < outSize: text and terminator;
  // length == outSize: the bytes without terminator; longer: writes "" → false.
  [[nodiscard]] bool copyTo(char* out, unsigned outSize) const;

  // In-place writers (see the header comment).
  [[nodiscard]] bool appendInPlace(const mstring& other);
  [[nodiscard]] bool appendText(const char* text);  // false without text
  [[nodiscard]] bool appendBytes(const void* bytes, unsigned count);
  [[nodiscard]] bool appendChar(char c);
  // In place when it fits; else this := this + other with a private buffer of
  // the joined size. When that cannot be allocated the text stays as it was.
  mstring& append(const mstring& other);
  mstring operator+=(const mstring& other);

  // Byte-wise (unsigned) comparison; an empty text sorts after every other.
  [[nodiscard]] bool operator==(const mstring& other) const;
  [[nodiscard]] bool operator!=(const mstring& other) const { return !(*this == other); }
  [[nodiscard]] bool operator<(const mstring& other) const;
  // 0 equal; -1 this first; 1 other first (an empty this gives 1).
  [[nodiscard]] int compare(const mstring& other) const;

  // ------------------------------------------------ number texts (mstring_ops)
  // Locale-free texts. A result that cannot be allocated is an empty string.
  // Capacity 12: '-' for negative values, then the decimal digits.
  [[nodiscard]] static mstring fromInt(int value, smartm_allocator* allocator = nullptr);
  // Rounds half up at min(decimals, 8) decimals within `digits` significant
  // digits and cuts trailing zeros; capacity = text size. Infinities borrow
  // "Inf" / "-Inf" and NaN borrows "NaN" (capacity 0, no allocator); digits 0
  // gives an empty string with the allocator.
  [[nodiscard]] static mstring fromFloatDigits(float value, smartm_allocator* allocator, unsigned digits,
                                               unsigned decimals, char separator);
  // printf-style text of one value, formatted while the calling thread's
  // numeric locale is "C", so the decimal point is always '.'. `format` must
  // hold exactly one floating conversion (f F e E g G a A; flags, width and
  // precision as digits, no '*', no length modifier but 'l'); any other format
  // gives an empty text in the result's buffer. Capacity 64, at most 62
  // characters (fromDouble); capacity 32, at most 30 characters (fromFloat).
  [[nodiscard]] static mstring fromDouble(double value, const char* format, smartm_allocator* allocator = nullptr);
  [[nodiscard]] static mstring fromFloat(float value, const char* format, smartm_allocator* allocator = nullptr);
  // printf-style text in the current locale, in a buffer of exactly its size
  // (capacity 1 for an empty text); a format the runtime rejects, or no
  // buffer, gives an empty string.
  [[nodiscard]] static mstring format(smartm_allocator* allocator, const char* format, ...)
      __attribute__((format(printf, 2, 3)));

  // In-place formatted appenders, in the current locale. false when capacity is
  // 0, the room (capacity - length) is below 2, the output is empty or does
  // not fit whole behind the text; the text is then unchanged. The format of
  // appendNumber must hold exactly one conversion of the value's kind
  // (d i for int, u o x X for unsigned, f F e E g G a A for double), else false.
  [[nodiscard]] bool appendNumber(int value, const char* format);
  [[nodiscard]] bool appendNumber(unsigned value, const char* format);
  [[nodiscard]] bool appendNumber(double value, const char* format);
  [[nodiscard]] bool appendInt(int value);
  [[nodiscard]] bool appendUInt(unsigned value);
  [[nodiscard]] bool appendDouble(double value);
  [[nodiscard]] bool appendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Parsing with the C runtime's conversions; no text gives 0 or false.
  // true when the first byte is '1', 'T' or 't'.
  [[nodiscard]] bool toBool() const;
  // Base 10, clamped to the int range.
  [[nodiscard]] int toInt() const;
  // Base 0 (0x: 16, leading 0: 8, else 10) or the given base, with 32-bit
  // results: a magnitude beyond 32 bits gives 0xFFFFFFFF, a leading minus
  // negates modulo 2^32.
  [[nodiscard]] unsigned toUInt() const;
  [[nodiscard]] unsigned toUInt(int base) const;
  // Base 0; a leading minus negates modulo 2^64.
  [[nodiscard]] int64_t toInt64() const;
  [[nodiscard]] uint64_t toUInt64() const;
  // With a locale object: that locale's decimal point; else the thread's
  // current numeric locale. toFloat narrows, values beyond float become +-Inf.
  [[nodiscard]] double toDouble(locale_t locale = nullptr) const;
  [[nodiscard]] float toFloat(locale_t locale = nullptr) const;

  // Private copies with every byte through tolower / toupper of the current
  // locale (in "C" only ASCII letters change); an empty text gives an empty
  // string.
  [[nodiscard]] mstring toLower() const;
  [[nodiscard]] mstring toUpper() const;

  // ---------------------------------------------------- search (mstring_search)
  // Byte indices. Every search answers size() (length + 1, 0 without text)
  // when it finds nothing; a string argument without text counts as "".
  // First index in [from, length] holding c (a zero byte is found at length).
  [[nodiscard]] unsigned findChar(char c, unsigned from = 0) const;
  // Last index in [0, min(from, length)] holding c.
  [[nodiscard]] unsigned rfindChar(char c, unsigned from) const;
  // First index >= from where sub occurs; "" is found at from <= length.
  [[nodiscard]] unsigned find(const mstring& sub, unsigned from = 0) const;
  // Last index <= min(from, length + 1 - sub's length) where sub occurs.
  [[nodiscard]] unsigned rfind(const mstring& sub, unsigned from) const;
  // First index >= from whose byte is in set (an empty set finds nothing).
  [[nodiscard]] unsigned findFirstOf(const mstring& set, unsigned from = 0) const;
  // First index >= from whose byte is not in set; length when all are.
  [[nodiscard]] unsigned span(const mstring& set, unsigned from = 0) const;
  // The byte at index opens; the index of its matching `close`, counting
  // nested openers; size() when there is none. The terminator never matches.
  [[nodiscard]] unsigned findMatching(char close, unsigned index) const;
  // Occurrences of c at from <= i < min(to, size).
  [[nodiscard]] unsigned count(char c, unsigned from, unsigned to) const;

  // Test by mode: 0 equal, 2 starts with, 3 ends with, 4 contains, 5 pattern
  // found, 6 pattern covers the whole text, 7 numeric condition ("<n", ">n",
  // "=n", "low-high" or "n"); any other mode is false.
  [[nodiscard]] bool match(const mstring& other, unsigned mode) const;
  [[nodiscard]] bool isInteger() const;
  [[nodiscard]] bool isNumber() const;
  // Searches the pattern (see mstring_search.cpp for the language) from text
  // index `start`, examining positions below the limit `end` (0 or above the
  // size: the size, so the terminator position is a candidate). On success
  // start = where the match begins, end = its last matched index (0 when it
  // consumed nothing) → true. Failure leaves both untouched → false. Greedy,
  // without backtracking, iterative, and bounded (kMatchStepBudget).
  [[nodiscard]] bool matchPattern(const char* pattern, unsigned& start, int& end) const;

  // --------------------------------------------------------------- replacement
  // Replaces bytes first..last (inclusive; last = length: through the end) by
  // text. Not longer than the range: in place, in the buffer sharers see (the
  // text must be writable); longer: a new private buffer. false, unchanged,
  // for first > last or last > length, or when the new buffer cannot be had.
  [[nodiscard]] bool replace(unsigned first, unsigned last, const mstring& text);
  // A private copy with every occurrence of from replaced by to, searched from
  // the end backwards; an empty from changes nothing. Empty when a buffer
  // cannot be had.
  [[nodiscard]] mstring replaceAll(const mstring& from, const mstring& to) const;
  // The bytes before the first occurrence of sub (owned, capacity count + 1);
  // an empty string when the text is empty or sub does not occur.
  [[nodiscard]] mstring beforeFirst(const mstring& sub) const;
  // The bytes after the FIRST byte of the last occurrence of sub (for a
  // one-byte sub: after the occurrence); as beforeFirst otherwise.
  [[nodiscard]] mstring afterLast(const mstring& sub) const;
  // Bytes start..end inclusive (end limited to the length, which stops at the
  // last byte), capacity end - start + 2; empty for an empty text or end < start.
  [[nodiscard]] mstring substring(unsigned start, unsigned end) const;
  // copy: substring. Else writes a terminator at end (limited as above) into
  // this string's buffer, which every sharer sees, and borrows this buffer
  // from start: the result lives only as long as this buffer.
  [[nodiscard]] mstring substr(unsigned start, unsigned end, bool copy);

  // Private copies; an empty text gives an empty string, and so does a buffer
  // that cannot be had. escapeXml: & < > § " ' become entities, the bytes
  // 0x0C, 0x0E and 0x1B are removed. unescapeXml: the entities back, "&amp;"
  // last, so "&amp;lt;" gives "&lt;".
  [[nodiscard]] mstring escapeXml() const;
  [[nodiscard]] mstring unescapeXml() const;

 protected:
  void freeBuffer(char* buffer) override;
  // A buffer from the allocator or from trackedAlloc with the given tag line.
  [[nodiscard]] char* allocChars(uint32_t count, int line) const;
  // Where an in-place writer may put `added` bytes and a terminator behind the
  // text: null when there is no text or no room. Never the static empty text
  // for a non-zero `added`, whose capacity leaves no room.
  [[nodiscard]] char* roomFor(uint32_t added) const;
  [[nodiscard]] bool isStaticEmpty() const;

 private:
  void wrap(const char* text, bool adopt);
  void join(const mstring* const* parts, size_t count, int line);
  friend mstring operator+(const mstring& left, const mstring& right);
  [[nodiscard]] mstring copyTagged(smartm_allocator* allocator, int line) const;
  // Replaces this string's content by a share of `source`.
  void replaceWith(const mstring& source) { *this = source; }
  // Formats one value behind the text by the appender room rule.
  template <typename T>
  [[nodiscard]] bool appendOne(const char* format, T value);
  [[nodiscard]] bool appendFormatV(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
};

// Most work units (positions examined plus set bytes compared) one
// matchPattern call spends before it gives up and answers false. The matcher
// is greedy without backtracking, so its work is at most about
// (text size + 1) x (text size + pattern length) units; the budget keeps a
// hostile text and pattern from holding the caller for long.
inline constexpr uint64_t kMatchStepBudget = uint64_t{1} << 26;

// '0'..'9' for 0..9, 'A'..'F' for 10..15 (the code is value + 48, else + 55).
[[nodiscard]] char hexDigit(unsigned value);

// left empty: a share of right; right empty: a share of left; else one new
// buffer of the joined size + 1 with left's allocator (empty when it cannot be
// allocated).
[[nodiscard]] mstring operator+(const mstring& left, const mstring& right);

// cstring: mstring with the conversions from UTF-16 and number texts.
class cstring : public mstring {
 public:
  cstring() = default;
  cstring(const cstring& other) = default;
  cstring& operator=(const cstring& other) = default;
  // Shares other's text.
  explicit cstring(const mstring& other) : mstring(other) {}
  explicit cstring(int capacity) : mstring(capacity) {}
  explicit cstring(unsigned capacity) : mstring(capacity) {}
  cstring(const void* bytes, unsigned count) : mstring(bytes, count) {}
  // The UTF-8 form of zero-terminated UTF-16 text, or of `count` units; empty
  // when the converter rejects the input or no buffer can be had. Capacity =
  // length of the converted text.
  explicit cstring(const WCHAR* text);
  cstring(const WCHAR* text, int count);

  [[nodiscard]] static cstring fromInt(int value);
  // The low byte in upper-case hex, no leading zero; capacity 3.
  [[nodiscard]] static cstring fromByteHex(unsigned value);
  // As mstring::fromFloat, but at most 31 characters.
  [[nodiscard]] static cstring fromFloat(float value, const char* format);

  // Appends the UTF-8 form of zero-terminated UTF-16 text in place; false,
  // text unchanged, when it does not fit whole with its terminator.
  [[nodiscard]] bool appendUtf16(const WCHAR* text);

  // Stream form, byte-wise: u32 big-endian count, then the bytes.
  // read: a failed count read empties the string → false; count 0 → "" → true;
  // fewer bytes than the count: the bytes there are → false. The buffer is
  // never larger than the bytes the stream still holds. When no buffer can be
  // had the text stays as it was → false.
  [[nodiscard]] bool read(C_BitReader& reader);
  // Writes count and bytes; fails without moving the writer when they do not
  // fit whole.
  [[nodiscard]] bool write(C_BitWriter& writer) const;
};
