// Narrow strings: construction, sharing, private copies, in-place appending,
// concatenation, comparison and text access.
#include "foundation/mstring.h"

#include <cstring>
#include <limits>

#include "foundation/foundation_texts.h"

namespace alloc_tag = foundation_texts::alloc_tag;

namespace {

// Borrowed by c_str for a string without text. Never written: the writers find
// no room in it and clear releases instead of zeroing it.
char gStaticEmpty[1] = {0};
constexpr uint32_t kStaticEmptyCapacity = 1;
const char kEmptyText[1] = {0};

constexpr uint32_t kMaxLength = std::numeric_limits<uint32_t>::max() - 1;

int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

}  // namespace

mstring::mstring(const mstring& other, smartm_allocator* allocator) : mstring(other) { setAllocator(allocator); }

mstring::mstring(int capacity, smartm_allocator* allocator) : smartm_ptr<char>(allocator) {
  if (capacity <= 0) return;
  char* buffer = allocChars(static_cast<uint32_t>(capacity), alloc_tag::kMstringIntCapacity.line);
  if (buffer == nullptr) return;
  buffer[0] = 0;
  (void)own(buffer, static_cast<uint32_t>(capacity));
}

mstring::mstring(unsigned capacity, smartm_allocator* allocator) : smartm_ptr<char>(allocator) {
  if (capacity == 0) return;
  char* buffer = allocChars(capacity, alloc_tag::kMstringUnsignedCapacity.line);
  if (buffer == nullptr) return;
  buffer[0] = 0;
  (void)own(buffer, capacity);
}

mstring::mstring(const void* bytes, unsigned count, smartm_allocator* allocator) : smartm_ptr<char>(allocator) {
  if (count == 0 || bytes == nullptr || count > kMaxLength) return;
  char* buffer = allocChars(count + 1, alloc_tag::kMstringByteCopy.line);
  if (buffer == nullptr) return;
  std::memcpy(buffer, bytes, count);
  buffer[count] = 0;
  (void)own(buffer, count);
}

void mstring::wrap(const char* text, bool adopt) {
  const uint32_t length = text != nullptr ? static_cast<uint32_t>(std::strlen(text)) : 0;
  attach(text, length, adopt);
}

void mstring::attach(const char* text, uint32_t capacity, bool adopt) {
  release();
  if (text == nullptr) return;
  // The wrapped text is written in place by the in-place writers, so it is held
  // as a writable pointer; the caller's contract is that such texts are writable.
  char* const writable = const_cast<char*>(text);
  if (adopt) {
    (void)own(writable, capacity);  // frees the text when no control block can be had
  } else {
    borrow(writable, capacity);
  }
}

void mstring::join(const mstring* const* parts, size_t count, int line) {
  uint64_t total = 0;
  for (size_t i = 0; i < count; ++i) total += parts[i]->length();
  if (total == 0 || total > kMaxLength) return;
  char* buffer = allocChars(static_cast<uint32_t>(total) + 1, line);
  if (buffer == nullptr) return;
  char* out = buffer;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t length = parts[i]->length();
    std::memcpy(out, parts[i]->text(), length);
    out += length;
  }
  *out = 0;
  (void)own(buffer, static_cast<uint32_t>(total) + 1);
}

void mstring::freeBuffer(char* buffer) {
  if (buffer == nullptr) return;
  if (allocator() != nullptr) {
    allocator()->free(buffer);
  } else {
    trackedFree(alloc_tag::kMstringBufferFree.file, alloc_tag::kMstringBufferFree.line, buffer);
  }
}

char* mstring::allocChars(uint32_t count, int line) const {
  void* block = allocator() != nullptr ? allocator()->alloc(count)
                                       : trackedAlloc(alloc_tag::kMstringFile, line, count, alloc_tag::kAlignment,
                                                      alloc_tag::kTag, alloc_tag::kFlags);
  return static_cast<char*>(block);
}

bool mstring::isStaticEmpty() const { return rawText() == gStaticEmpty; }

// ------------------------------------------------------------ private copies

mstring mstring::copyTagged(smartm_allocator* allocator, int line) const {
  mstring copy;
  const uint32_t count = size();
  if (count <= 1) return copy;  // an empty text: empty, without allocator
  copy.setAllocator(allocator);
  char* buffer = copy.allocChars(count, line);
  if (buffer == nullptr) return copy;
  std::memcpy(buffer, rawText(), count);
  (void)copy.own(buffer, count);
  return copy;
}

mstring mstring::deepCopy() const { return copyTagged(allocator(), alloc_tag::kMstringDeepCopy.line); }

mstring mstring::copyWith(smartm_allocator* allocator) const {
  return copyTagged(allocator, alloc_tag::kMstringCopyWith.line);
}

mstring mstring::toOwned() const { return isOwning() ? *this : deepCopy(); }

mstring mstring::copyFor(smartm_allocator* allocator) const {
  return isOwning() && this->allocator() == allocator ? *this : copyWith(allocator);
}

bool mstring::makeUnique() {
  if (isSoleOwner()) return true;
  if (isEmpty()) return false;
  mstring copy = deepCopy();
  // A failed copy must not replace the text by nothing.
  if (!copy.isOwning()) return false;
  replaceWith(copy);
  return true;
}

char* mstring::writableBuffer() {
  if (isSoleOwner()) return rawText();
  if (isEmpty()) {
    // The deep copy of an empty text is empty: nothing to write in.
    release();
    return nullptr;
  }
  mstring copy = deepCopy();
  if (!copy.isOwning()) return nullptr;
  replaceWith(copy);
  return rawText();
}

bool mstring::clear() {
  char* const buffer = rawText();
  if (buffer == nullptr || capacity() == 0 || isStaticEmpty()) {
    release();
    return false;
  }
  std::memset(buffer, 0, capacity());
  return true;
}

// ---------------------------------------------------------------- text access

const char* mstring::c_str() {
  if (rawText() == nullptr) borrow(gStaticEmpty, kStaticEmptyCapacity);
  return rawText();
}

const char* mstring::text() const {
  const char* t = rawText();
  return t != nullptr ? t : kEmptyText;
}

uint32_t mstring::length() const {
  const char* t = rawText();
  return t != nullptr ? static_cast<uint32_t>(std::strlen(t)) : 0;
}

uint32_t mstring::size() const { return rawText() != nullptr ? length() + 1 : 0; }

bool mstring::isEmpty() const {
  const char* t = rawText();
  return t == nullptr || t[0] == 0;
}

char mstring::charAt(unsigned index) const {
  const char* t = rawText();
  if (t == nullptr || index > length()) return 0;
  return t[index];
}

bool mstring::copyTo(char* out, unsigned outSize) const {
  if (out == nullptr || outSize == 0) return false;
  const uint32_t len = length();
  if (len < outSize) {
    std::memcpy(out, text(), len + 1);
    return true;
  }
  if (len == outSize) {
    std::memcpy(out, text(), len);
    return true;
  }
  out[0] = 0;
  return false;
}

// ------------------------------------------------------------------ appending

char* mstring::roomFor(uint32_t added) const {
  char* const t = rawText();
  if (t == nullptr) return nullptr;
  const uint32_t len = static_cast<uint32_t>(std::strlen(t));
  // length + added + 1 <= capacity, tested without overflow.
  if (capacity() == 0 || added > capacity() - 1 || len > capacity() - 1 - added) return nullptr;
  return t + len;
}

bool mstring::appendInPlace(const mstring& other) {
  const uint32_t added = other.length();
  if (added == 0) return true;
  char* const end = roomFor(added);
  if (end == nullptr) return false;
  // other may share this buffer: its bytes are read before the terminator moves.
  std::memmove(end, other.rawText(), added);
  end[added] = 0;
  return true;
}

bool mstring::appendText(const char* text) {
  if (rawText() == nullptr) return false;
  if (text == nullptr || text[0] == 0) return true;
  const size_t added = std::strlen(text);
  if (added > kMaxLength) return false;
  char* const end = roomFor(static_cast<uint32_t>(added));
  if (end == nullptr) return false;
  std::memmove(end, text, added);
  end[added] = 0;
  return true;
}

bool mstring::appendBytes(const void* bytes, unsigned count) {
  char* const end = roomFor(count);
  if (end == nullptr) return false;
  // A write of nothing touches nothing (the text may be the static empty one).
  if (count == 0) return true;
  if (bytes == nullptr) return false;
  std::memmove(end, bytes, count);
  end[count] = 0;
  return true;
}

bool mstring::appendChar(char c) {
  char* const end = roomFor(1);
  if (end == nullptr) return false;
  end[0] = c;
  end[1] = 0;
  return true;
}

mstring& mstring::append(const mstring& other) {
  if (appendInPlace(other)) return *this;
  {
    const mstring right(other, allocator());
    const mstring joined = *this + right;
    // other is not empty here, so an empty result means the joined buffer could
    // not be had: the text stays as it was.
    if (joined.isEmpty()) return *this;
    replaceWith(joined);
  }
  // The temporaries are gone: a joined buffer is now private already, and only
  // a share of other (this string was empty) needs its own copy.
  (void)makeUnique();
  return *this;
}

mstring mstring::operator+=(const mstring& other) {
  append(other);
  return *this;
}

mstring operator+(const mstring& left, const mstring& right) {
  if (left.isEmpty()) return right;
  if (right.isEmpty()) return left;
  const uint64_t total = static_cast<uint64_t>(left.length()) + right.length();
  mstring result;
  result.setAllocator(left.allocator());
  if (total > kMaxLength) return result;
  const mstring* parts[] = {&left, &right};
  result.join(parts, 2, alloc_tag::kMstringConcat.line);
  return result;
}

// ----------------------------------------------------------------- comparison

bool mstring::operator==(const mstring& other) const { return std::strcmp(text(), other.text()) == 0; }

bool mstring::operator<(const mstring& other) const {
  if (isEmpty()) return false;
  if (other.isEmpty()) return true;
  return std::strcmp(text(), other.text()) < 0;
}

int mstring::compare(const mstring& other) const {
  const bool thisEmpty = isEmpty();
  const bool otherEmpty = other.isEmpty();
  if (thisEmpty && otherEmpty) return 0;
  if (thisEmpty) return 1;
  if (otherEmpty) return -1;
  return sign(std::strcmp(text(), other.text()));
}
