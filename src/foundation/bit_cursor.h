// BitCursor: where a big-endian bit cursor stands in a byte array that
// somebody else owns, and the one way the module's bit streams test room,
// take bits and move on. The library's C_BitReader and C_BitWriter and the
// plug-in's C_DecodeBitstream and C_EncodeBitstream each hold one and add
// their own byte-wise rules on top.
//
// Bits run most significant first. Room is tested by subtraction from the
// bytes that are left, and a position beyond a shrunk size has none. All of
// it is inline and call-free, so a decoder's local copy of a reader stays in
// registers.
#pragma once
#include <cstdint>

#include "foundation/byte_order.h"

template <typename Byte>
struct BitCursor {
  uint32_t size = 0;
  uint32_t bytePos = 0;
  uint32_t bitPos = 0;  // bits already used of the current byte, from its top
  Byte* data = nullptr;

  static constexpr uint32_t kMaxFieldBits = 32;
  // Eight bytes from the current one hold any field of up to 32 bits at any
  // bit position: one load serves it.
  static constexpr uint32_t kWindowBytes = 8;
  static_assert(7 + kMaxFieldBits <= 8 * kWindowBytes);

  // Over a new array; positions 0.
  void aim(Byte* array, uint32_t bytes) {
    data = array;
    size = bytes;
    bytePos = 0;
    bitPos = 0;
  }
  // The current byte becomes the array's start; the bit position is kept.
  // Returns the old byte position.
  uint32_t rebase() {
    const uint32_t old = bytePos;
    data += bytePos;
    size = rest();
    bytePos = 0;
    return old;
  }

  // Bytes from bytePos to the end, 0 when a shrunk size lies below bytePos.
  [[nodiscard]] uint32_t rest() const { return bytePos < size ? size - bytePos : 0; }
  // rest * 8 - bitPos, never below 0.
  [[nodiscard]] uint64_t bitsLeft() const {
    const uint64_t total = static_cast<uint64_t>(rest()) * 8;
    return total > bitPos ? total - bitPos : 0;
  }
  // rest less a partly used byte, never below 0.
  [[nodiscard]] uint32_t wholeBytesLeft() const {
    const uint32_t used = bitPos != 0 ? 1u : 0u;
    const uint32_t left = rest();
    return left > used ? left - used : 0;
  }
  // Whether the n bits from the position lie inside the array.
  [[nodiscard]] bool hasBits(uint64_t n) const { return fits(n, rest()); }

  // Moves n bits on; the caller has tested the room.
  void advance(uint64_t n) {
    const uint64_t end = bitPos + n;
    bytePos += static_cast<uint32_t>(end >> 3);
    bitPos = static_cast<uint32_t>(end & 7u);
  }
  // Moves n bits on; false without moving when they are not there.
  [[nodiscard]] bool skip(uint64_t n) {
    if (!hasBits(n)) return false;
    advance(n);
    return true;
  }
  // To the next byte boundary; false (and no move) when already there.
  bool align() {
    if (bitPos == 0) return false;
    bitPos = 0;
    ++bytePos;
    return true;
  }

  // n bits (0..32), right-aligned; false without moving when n > 32 or the
  // bits are not there. A zero-bit field touches no byte.
  [[nodiscard]] bool take(uint32_t& value, uint32_t n) {
    if (n > kMaxFieldBits) return false;
    const uint32_t left = rest();
    uint64_t window = 0;
    if (left >= kWindowBytes) {
      window = byte_order::loadBE64(data + bytePos);
    } else {
      if (!fits(n, left)) return false;
      // The bytes that are left, padded with 0 bits; the test above keeps the
      // padding unread.
      for (uint32_t i = 0; i < left; ++i) window |= static_cast<uint64_t>(data[bytePos + i]) << (56 - 8 * i);
    }
    window <<= bitPos;
    // Two shifts, so that n = 0 gives 0 without a shift by 64.
    value = static_cast<uint32_t>((window >> 1) >> (63 - n));
    advance(n);
    return true;
  }
  [[nodiscard]] bool takeBit(uint32_t& bit) {
    if (!hasBits(1)) return false;
    bit = (static_cast<uint32_t>(data[bytePos]) >> (7 - bitPos)) & 1u;
    advance(1);
    return true;
  }

 private:
  // n bits from the position within `left` bytes (64-bit sums of 32-bit
  // values: no overflow).
  [[nodiscard]] bool fits(uint64_t n, uint32_t left) const {
    return static_cast<uint64_t>(bitPos) + n <= static_cast<uint64_t>(left) * 8;
  }
};
