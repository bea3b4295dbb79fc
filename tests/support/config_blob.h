// Byte builder for configuration fixtures: big-endian fields, tag stream tags
// (short and long length forms), nested configurations and the end tag.
// Header-only and free of module headers, so host tests can use it too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace testblob {

class Blob {
 public:
  Blob() = default;
  Blob(std::initializer_list<uint8_t> bytes) : bytes_(bytes) {}

  Blob& u8(uint32_t v) {
    bytes_.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Blob& u16(uint32_t v) { return u8(v >> 8).u8(v); }
  Blob& u32(uint32_t v) { return u16(v >> 16).u16(v); }
  Blob& bytes(const std::vector<uint8_t>& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
  }
  Blob& fill(size_t n, uint8_t value) {
    bytes_.insert(bytes_.end(), n, value);
    return *this;
  }
  Blob& append(const Blob& other) { return bytes(other.bytes_); }

  // Tag stream: u16 id, length field (u16 below 0x8000, else u32 with bit 31),
  // payload.
  Blob& tag(uint16_t id, const std::vector<uint8_t>& payload) {
    u16(id);
    if (payload.size() < 0x8000) {
      u16(static_cast<uint32_t>(payload.size()));
    } else {
      u32(static_cast<uint32_t>(payload.size()) | 0x80000000u);
    }
    return bytes(payload);
  }
  // Tag 16: prefix byte, then the inner stream.
  Blob& nested(const Blob& inner, uint8_t prefix = 0) {
    std::vector<uint8_t> payload;
    payload.push_back(prefix);
    payload.insert(payload.end(), inner.bytes_.begin(), inner.bytes_.end());
    return tag(16, payload);
  }
  Blob& end() { return u32(0); }

  // Motion configuration record: u16 tag, u16 length, payload.
  Blob& record(uint16_t id, const Blob& payload) {
    u16(id).u16(static_cast<uint32_t>(payload.size()));
    return bytes(payload.bytes_);
  }

  [[nodiscard]] const std::vector<uint8_t>& vec() const { return bytes_; }
  [[nodiscard]] const uint8_t* data() const { return bytes_.data(); }
  [[nodiscard]] size_t size() const { return bytes_.size(); }
  [[nodiscard]] int length() const { return static_cast<int>(bytes_.size()); }
  operator const std::vector<uint8_t>&() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// A full cell mask of columns x rows bits, all set, row by row, padded with
// 0 bits to a byte.
inline Blob fullMask(uint32_t columns, uint32_t rows) {
  const uint32_t bits = columns * rows;
  Blob mask;
  mask.fill(bits / 8, 0xFF);
  if (bits % 8 != 0) mask.u8((0xFF00u >> (bits % 8)) & 0xFF);
  return mask;
}

// A stream: version, the given tags, end tag.
inline Blob stream(uint32_t version, const Blob& tags = Blob()) { return Blob().u32(version).append(tags).end(); }

}  // namespace testblob
