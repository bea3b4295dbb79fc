// Test support of the object codec tests: a bit sink that builds payloads
// field by field (most significant bit first), and helpers that frame object
// records and their chunks by hand, independent of the encoder.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

class BitSink {
 public:
  // The low n bits of value.
  BitSink& put(uint64_t value, unsigned n) {
    for (unsigned i = n; i-- > 0;) {
      if (bit_ == 0) bytes_.push_back(0);
      if ((value >> i) & 1u) bytes_.back() |= static_cast<uint8_t>(0x80u >> bit_);
      bit_ = (bit_ + 1) % 8;
    }
    return *this;
  }
  BitSink& putSigned(int64_t value, unsigned n) { return put(static_cast<uint64_t>(value), n); }
  BitSink& u8(uint8_t v) { return put(v, 8); }
  BitSink& u16(uint16_t v) { return put(v, 16); }
  BitSink& u32(uint32_t v) { return put(v, 32); }
  // Fills the rest of the last byte with 1 bits (ones) or 0 bits.
  BitSink& fill(bool ones) {
    while (bit_ != 0) put(ones ? 1 : 0, 1);
    return *this;
  }
  [[nodiscard]] uint64_t bits() const { return bytes_.size() * 8 - (bit_ == 0 ? 0 : 8 - bit_); }
  [[nodiscard]] const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  unsigned bit_ = 0;
};

// Plain object header: id, flags, and the extra value when flags has 0x20.
inline std::vector<uint8_t> objectHeader(uint32_t id, uint8_t flags, uint32_t extra = 0) {
  BitSink s;
  s.u32(id).u8(flags);
  if ((flags & 0x20) != 0) s.u32(extra);
  return s.bytes();
}

// One chunk: header {type; continuation; more; length}, then its data.
inline void appendChunk(std::vector<uint8_t>& record, uint8_t type, bool continuation, bool more,
                        const std::vector<uint8_t>& data) {
  record.push_back(type);
  record.push_back(static_cast<uint8_t>((continuation ? 0x80 : 0) | (more ? 0x40 : 0) | (data.size() & 0x3F)));
  record.insert(record.end(), data.begin(), data.end());
}

// A whole property, cut into 63-byte chunks.
inline void appendProperty(std::vector<uint8_t>& record, uint8_t type, const std::vector<uint8_t>& payload) {
  size_t at = 0;
  do {
    const size_t n = payload.size() - at < 63 ? payload.size() - at : 63;
    appendChunk(record, type, at != 0, at + n < payload.size(),
                std::vector<uint8_t>(payload.begin() + static_cast<long>(at), payload.begin() + static_cast<long>(at + n)));
    at += n;
  } while (at < payload.size());
}

inline std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
