// Byte fixtures of tag streams for the payload tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tagbytes {

using Bytes = std::vector<uint8_t>;

// Version 0x7A510009, one tag with `payload` (short length form), end tag.
inline Bytes streamOf(uint16_t id, const Bytes& payload) {
  Bytes s(8 + payload.size() + 4, 0);
  const uint8_t head[8] = {0x7A, 0x51, 0x00, 0x09, static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id),
                           static_cast<uint8_t>(payload.size() >> 8), static_cast<uint8_t>(payload.size())};
  for (size_t i = 0; i < 8; ++i) s[i] = head[i];
  for (size_t i = 0; i < payload.size(); ++i) s[8 + i] = payload[i];
  return s;
}

}  // namespace tagbytes
