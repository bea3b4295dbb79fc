// TextBuffer: builds and reads short narrow texts in memory that the caller
// owns, without allocating for the text. Every writer appends at the end and
// answers whether the whole piece fitted; a piece that does not fit is not
// written and the text, its length and its terminator stay as they were.
//
// A text may fill the whole capacity and then has no terminator: every reader
// here stops at the capacity (or at the length, when the capacity was lowered
// below it), never at a terminator that is not there.
#pragma once
#include <cstdarg>
#include <cstdint>

#include "platform/win_types.h"

class C_BitReader;
class C_BitWriter;

class TextBuffer {
 public:
  // Writable over `capacity` bytes at `buffer`; the length is the position of
  // the first zero byte, or the capacity when there is none.
  TextBuffer(char* buffer, unsigned capacity);
  // Writable over a terminated text: capacity = length + 1, so the only room
  // is the terminator's byte.
  explicit TextBuffer(char* text);
  // Read-only over a terminated text (capacity = length + 1).
  explicit TextBuffer(const char* text);
  // Read-only over `size` bytes: capacity = size, length = first zero within.
  TextBuffer(const char* text, unsigned size);
  // Copies the memory, flag, capacity and length, not the UTF-16 copy.
  TextBuffer(const TextBuffer& other);
  TextBuffer& operator=(const TextBuffer& other);
  // Forgets the memory (never freed) and frees the UTF-16 copy.
  ~TextBuffer();

  // --- writers: true when the whole piece was appended; false, unchanged,
  // when read-only or when the piece does not fit. A terminator follows the
  // text whenever room remains after it.
  [[nodiscard]] bool appendChar(char c);
  [[nodiscard]] bool appendInt(int value);
  [[nodiscard]] bool appendUInt(unsigned value);
  // A null text appends nothing.
  [[nodiscard]] bool appendString(const char* text);
  [[nodiscard]] bool appendBuffer(const TextBuffer& other);
  // As appendBuffer; answers a copy of this buffer instead of the flag.
  TextBuffer operator+=(const TextBuffer& other);
  // The UTF-8 form of a terminated UTF-16 text; needs room for a terminator.
  [[nodiscard]] bool appendUtf16(const WCHAR* text);
  // "<name>" or "<name attributes>"; needs name + attributes + 4 bytes.
  [[nodiscard]] bool appendOpenTag(const char* name, const char* attributes);
  // "</name>"; needs name + 4 bytes.
  [[nodiscard]] bool appendCloseTag(const char* name);
  // Eight lower-case hex digits and a terminator.
  [[nodiscard]] bool appendHex8(uint32_t value);
  // Sixteen upper-case hex digits; needs more than eight bytes of room.
  [[nodiscard]] bool appendPointer(const void* pointer);
  // printf-style text; the text and a terminator must fit, and an empty
  // result counts as a failure. The format comes from code, never from input.
  [[nodiscard]] bool appendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // One value printed with a printf format taking exactly that value; the text
  // may fill the rest of the capacity; an empty result counts as a failure.
  [[nodiscard]] bool appendDoubleFormat(double value, const char* format);
  [[nodiscard]] bool appendDouble(double value);
  [[nodiscard]] bool appendUnsigned(unsigned value, const char* format);
  // Fixed-point text with min(decimals, 8) digits after the point, rounded
  // half up. Fails for integer parts of 2^31 and above and for NaN.
  [[nodiscard]] bool appendFixed(double value, unsigned decimals);
  // Empties a writable buffer; a read-only one stays as it is.
  void clear();
  // Reads bytes into the memory from its start until a zero byte (kept), the
  // capacity or the reader's end: the result of the last byte read; false for
  // a read-only buffer or capacity 0. The length field stays as it was:
  // textLength tells what was read.
  [[nodiscard]] bool readFrom(C_BitReader& reader);
  // Writes the text and, when there is room, its terminator: min(length + 1,
  // capacity) bytes; false at the first byte that does not fit and for
  // capacity 0.
  [[nodiscard]] bool writeTo(C_BitWriter& writer) const;

  // --- readers and queries
  [[nodiscard]] unsigned capacity() const { return capacity_; }
  [[nodiscard]] unsigned length() const { return length_; }
  [[nodiscard]] const char* data() const { return data_; }
  [[nodiscard]] bool isReadOnly() const { return readOnly_; }
  // The byte at `index`; 0 outside the buffer's memory.
  [[nodiscard]] char charAt(unsigned index) const;
  // Position of the first zero byte within the capacity, recomputed from
  // memory; the capacity when there is none.
  [[nodiscard]] unsigned textLength() const;
  // Lowers the capacity; a larger value answers false and changes nothing.
  // The length is kept, so a capacity below it leaves no room for writers.
  [[nodiscard]] bool setCapacity(unsigned capacity);
  // Byte-wise comparison of the two texts up to their terminators.
  [[nodiscard]] bool equals(const TextBuffer& other) const;
  [[nodiscard]] bool notEquals(const TextBuffer& other) const { return !equals(other); }
  // Copies the text into target[size]: with a terminator when it is shorter
  // than size, without one when it fills size exactly; otherwise target[0] :=
  // 0 (when size > 0) and 0 is answered. Answers the length copied.
  [[nodiscard]] uint32_t copyTo(char* target, uint32_t size) const;
  // The "%8x" value at the start of a text of at least 8 bytes, else 0.
  [[nodiscard]] uint32_t parseHex8() const;
  // The "%p" value at the start of a text of at least 8 bytes, else null.
  [[nodiscard]] void* parsePointer() const;
  // sscanf of the text from byte `offset` with a one-target scan format that
  // comes from code: the number of fields converted (-1 for an empty text, as
  // sscanf answers, and when no scratch memory can be had).
  [[nodiscard]] int scan(void* target, unsigned offset, const char* format) const;
  // The text up to its terminator in UTF-16, owned by this buffer and valid
  // until the next call or the destructor. Never null.
  [[nodiscard]] const WCHAR* toUtf16();

 private:
  // Bytes of memory known to belong to the buffer.
  [[nodiscard]] unsigned extent() const { return capacity_ > length_ ? capacity_ : length_; }
  [[nodiscard]] unsigned room() const { return capacity_ > length_ ? capacity_ - length_ : 0; }
  // Whether n more bytes fit; never after the capacity was lowered below the
  // length, even for n = 0.
  [[nodiscard]] bool fits(unsigned n) const { return !readOnly_ && length_ <= capacity_ && n <= capacity_ - length_; }
  // Length of the text from `offset` up to its terminator or the extent.
  [[nodiscard]] unsigned terminatedLength(unsigned offset) const;
  // Appends n bytes that are known to fit, then a terminator when room remains.
  void commit(const char* bytes, unsigned n);
  void terminate();
  // printf-style append; keepTerminator: the text must leave the last byte
  // free, else it may fill the rest exactly.
  [[nodiscard]] bool appendVPrinted(bool keepTerminator, const char* format, va_list args);
  [[nodiscard]] bool appendPrinted(const char* format, ...) __attribute__((format(printf, 2, 3)));

  bool readOnly_;
  uint32_t capacity_;
  uint32_t length_;
  char* data_;
  WCHAR* utf16_ = nullptr;
};
