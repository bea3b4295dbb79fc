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
#include <concepts>
#include <cstddef>
#include <cstdint>

#include "foundation/foundation_texts.h"
#include "foundation/smartm_ptr.h"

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
};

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
};
