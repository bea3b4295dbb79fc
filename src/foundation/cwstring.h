// Wide strings: cwstring holds zero-terminated UTF-16 text (char16_t units) in
// a smartm_ptr<WCHAR> and adds no fields. It follows the narrow strings'
// model (shared buffers, borrowed texts, a null text equal to the empty text)
// with these differences:
// - character buffers come from the ordinary heap (malloc/free); only the
//   control blocks go through the tracked hooks, and no allocator is carried;
// - every text it builds (conversion, concatenation, copy, substring) has its
//   length as capacity, so only capacity-constructed strings can be written in
//   place;
// - concatenation always builds a new buffer.
//
// A buffer that cannot be had leaves a constructed string empty.
#pragma once
#include <concepts>
#include <cstdarg>
#include <cstdint>

#include "foundation/smartm_ptr.h"
#include "platform/win_types.h"

// strtod of a zero-terminated UTF-16 text (see cwstring::toFloat), narrowed.
[[nodiscard]] float wideToFloat(const WCHAR* text);

class C_BitReader;
class C_BitWriter;

class cwstring : public smartm_ptr<WCHAR> {
 public:
  cwstring() = default;
  cwstring(const cwstring& other) = default;
  cwstring& operator=(const cwstring& other) = default;
  // A new buffer of `capacity` units, first and last unit 0 (capacity > 0),
  // else empty.
  explicit cwstring(int capacity);
  explicit cwstring(unsigned capacity);
  // Wraps `text` without copying; capacity = its length. adopt: owned and
  // freed with free(), so it must come from malloc; else borrowed. A null text
  // gives an empty string. The flag must be a real bool.
  template <std::same_as<bool> Adopt>
  cwstring(const WCHAR* text, Adopt adopt) {
    attach(text, adopt);
  }
  // The UTF-16 form of zero-terminated UTF-8 text, or of `count` bytes of it;
  // empty for a null, empty or unconvertible input.
  explicit cwstring(const char* text);
  cwstring(const char* text, int count);
  ~cwstring() { release(); }

  // Releases, then wraps `text` as the wrapping constructor does.
  void attach(const WCHAR* text, bool adopt);

  // A private copy with capacity = length; an empty text gives an empty string.
  [[nodiscard]] cwstring deepCopy() const;
  // A share when this string owns a buffer, else a deep copy.
  [[nodiscard]] cwstring toOwned() const;
  // The buffer when this string is its only holder; for an empty text the
  // shared static empty text (never to be written); else the string becomes
  // its deep copy and that buffer is returned (null when it cannot be had,
  // the string then unchanged).
  [[nodiscard]] WCHAR* writableBuffer();
  // Zeroes the whole capacity and keeps the buffer → true; without text or
  // capacity: releases → false.
  bool clear();

  // The text, or a static empty text; never null, the string is not changed.
  [[nodiscard]] const WCHAR* c_str() const { return text(); }
  [[nodiscard]] const WCHAR* text() const;
  [[nodiscard]] uint32_t length() const;
  // length + 1, or 0 without text.
  [[nodiscard]] uint32_t size() const;
  [[nodiscard]] bool isEmpty() const;
  // The unit at index for index <= length; else 0.
  [[nodiscard]] WCHAR charAt(unsigned index) const;
  // The unit at index for index <= length; else a shared zero unit.
  [[nodiscard]] const WCHAR* at(unsigned index) const;

  // Unit-wise (unsigned 16-bit) comparison; both empty are equal, an empty
  // text sorts after every other. compare: 0 equal, -1 this first, 1 other.
  [[nodiscard]] bool operator==(const cwstring& other) const { return compare(other) == 0; }
  [[nodiscard]] bool operator!=(const cwstring& other) const { return compare(other) != 0; }
  [[nodiscard]] int compare(const cwstring& other) const;

  // left empty: a share of right; right empty: a share of left; else a new
  // buffer with both texts (capacity = joined length; empty when no buffer).
  friend cwstring operator+(const cwstring& left, const cwstring& right);
  // this := this + other; returns a share of this string. When the joined
  // buffer cannot be had the text stays as it was.
  cwstring append(const cwstring& other);
  // In-place printf-style append behind the text (writing into a buffer that
  // copies may share), in the current locale. False when capacity is 0, the
  // room (capacity - length) is below 2, the output is empty or longer than
  // room - 1 units, or the format is refused; the text is then unchanged.
  // Conversions: d i u o x X (modifiers hh h l ll z), f F e E g G a A
  // (double; l allowed), c (one UTF-16 unit), s and ls (a UTF-16 text), hs (a
  // UTF-8 text), each with flags "-+ #0" and a width and precision of at most
  // three digits; a null text reads "(null)"; %% is a '%'. %n, '*' and every
  // other conversion or modifier refuse the format.
  [[nodiscard]] bool appendFormat(const WCHAR* format, ...);
  [[nodiscard]] bool appendFormatV(const WCHAR* format, va_list args);

  // Searches answer size() when they find nothing.
  [[nodiscard]] uint32_t findChar(WCHAR unit, unsigned from) const;
  [[nodiscard]] uint32_t find(const cwstring& sub, unsigned from) const;
  // Units start..end inclusive (end == length stops at the last unit), when
  // the text is not empty and start <= end <= length; else empty.
  [[nodiscard]] cwstring substring(unsigned start, unsigned end) const;
  // First index >= from whose unit is in set (an empty set finds nothing).
  [[nodiscard]] uint32_t findFirstOf(const cwstring& set, unsigned from) const;
  // First index >= from whose unit is not in set; length when all are.
  [[nodiscard]] uint32_t span(const cwstring& set, unsigned from) const;
  // The unit at index opens; the index of its matching `close`, counting
  // nested openers; size() when there is none.
  [[nodiscard]] uint32_t findMatching(WCHAR close, unsigned index) const;
  // Every occurrence of `from` (not empty) replaced by `to`, in a new string;
  // a share of this string when nothing is replaced.
  [[nodiscard]] cwstring replaceAll(const cwstring& from, const cwstring& to) const;
  // mode 0: equal; mode 2: this has a text and other occurs in it; mode 6:
  // this satisfies the search expression in other (words and double-quoted
  // phrases; a '-' before one excludes it, a '=' makes it an exact
  // alternative, anything else requires it); other modes: false.
  [[nodiscard]] bool match(const cwstring& other, int mode) const;

  // Number texts, capacity 12: '-' for negative values, then the digits.
  [[nodiscard]] static cwstring fromInt(int value);
  [[nodiscard]] static cwstring fromUInt(unsigned value);
  // The UTF-16 form of mstring::fromFloatDigits with the same arguments.
  [[nodiscard]] static cwstring fromFloatDigits(float value, unsigned digits, unsigned decimals, char separator);
  // The C library's reading of the text (strtod over its UTF-8 form, which
  // reads what wcstod reads: the number ends at the first non-ASCII unit),
  // narrowed to float; 0 for no number.
  [[nodiscard]] static float toFloat(cwstring text);
  // True when the first unit is '1', 'T' or 't'.
  [[nodiscard]] bool toBool() const;

  // Stream form: u32 count, then count u16 units, big-endian. read: a failed
  // count read leaves the string unchanged → false; a failed unit read ends
  // the text there → false (the buffer never outgrows the units the stream
  // still holds); no buffer → false, unchanged.
  [[nodiscard]] bool read(C_BitReader& reader);
  // The count (true at once for 0), then the units; false at the first
  // failed write.
  [[nodiscard]] bool write(C_BitWriter& writer) const;

 protected:
  void freeBuffer(WCHAR* buffer) override;

 private:
  void fromUtf8(const char* text, int count);
  [[nodiscard]] bool matchesExpression(const cwstring& expression) const;
};
