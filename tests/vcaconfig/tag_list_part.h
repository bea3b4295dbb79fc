// Parts for the tag-list editing tests: a version, tags, the end tag and zero
// bytes to the part's size, held in a heap array of exactly that size so
// that a write or read past the part shows under ASan.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "support/config_blob.h"

namespace tagpart {

using testblob::Blob;
using Bytes = std::vector<uint8_t>;

inline constexpr uint32_t kVersion = 0x7A510008;
inline constexpr uint32_t kPart = 2028;

// Version, the tags as given (no end tag added), zero bytes to `size`.
inline Bytes layout(const Blob& tags, uint32_t size = kPart, uint32_t version = kVersion) {
  Blob bytes = Blob().u32(version).append(tags);
  Bytes out = bytes.vec();
  out.resize(size, 0);
  return out;
}

// `before` with the version and `list` (tags and whatever follows them)
// written over its start: what an edit that leaves the bytes behind the new
// end tag alone produces.
inline Bytes overlay(const Bytes& before, const Blob& list, uint32_t version = kVersion) {
  Bytes out = before;
  const Bytes head = Blob().u32(version).append(list).vec();
  for (size_t i = 0; i < head.size() && i < out.size(); ++i) out[i] = head[i];
  return out;
}

// A payload of n bytes 1, 2, 3, ... (so moved bytes can be told apart).
inline Bytes counting(uint32_t n, uint8_t first = 1) {
  Bytes out(n);
  for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(first + i);
  return out;
}

// The part in an exact-size heap array.
class HeapPart {
 public:
  explicit HeapPart(const Bytes& bytes) : size_(static_cast<uint32_t>(bytes.size())), data_(new uint8_t[size_ + (size_ == 0)]) {
    if (size_ != 0) std::memcpy(data_.get(), bytes.data(), size_);
  }
  [[nodiscard]] uint8_t* data() { return data_.get(); }
  [[nodiscard]] uint32_t size() const { return size_; }
  [[nodiscard]] Bytes bytes() const { return Bytes(data_.get(), data_.get() + size_); }

 private:
  uint32_t size_;
  std::unique_ptr<uint8_t[]> data_;
};

}  // namespace tagpart
