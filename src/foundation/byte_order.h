// The one big-endian load/store helper of the binary formats. Each byte is cast
// to the wide type before it is shifted, so no value passes through a signed int.
#pragma once
#include <cstdint>

namespace byte_order {

[[nodiscard]] inline uint16_t loadBE16(const uint8_t* p) {
  return static_cast<uint16_t>((static_cast<uint16_t>(p[0]) << 8) | static_cast<uint16_t>(p[1]));
}

[[nodiscard]] inline uint32_t loadBE32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

[[nodiscard]] inline uint64_t loadBE64(const uint8_t* p) {
  return (static_cast<uint64_t>(loadBE32(p)) << 32) | static_cast<uint64_t>(loadBE32(p + 4));
}

// The low `count` (0..4) bytes of a big-endian field.
[[nodiscard]] inline uint32_t loadBEN(const uint8_t* p, uint32_t count) {
  uint32_t value = 0;
  for (uint32_t i = 0; i < count; ++i) value = (value << 8) | static_cast<uint32_t>(p[i]);
  return value;
}

inline void storeBE16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value >> 8);
  p[1] = static_cast<uint8_t>(value);
}

inline void storeBE32(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value >> 24);
  p[1] = static_cast<uint8_t>(value >> 16);
  p[2] = static_cast<uint8_t>(value >> 8);
  p[3] = static_cast<uint8_t>(value);
}

inline void storeBE64(uint8_t* p, uint64_t value) {
  storeBE32(p, static_cast<uint32_t>(value >> 32));
  storeBE32(p + 4, static_cast<uint32_t>(value));
}

// Stores the low `count` (0..4) bytes of value, most significant first.
inline void storeBEN(uint8_t* p, uint32_t value, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) p[i] = static_cast<uint8_t>(value >> (8 * (count - 1 - i)));
}

}  // namespace byte_order
