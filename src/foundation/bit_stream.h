// Big-endian bit cursors over a byte array that somebody else owns: C_BitReader
// takes bits and integers out of it, C_BitWriter puts them in. Bits run most
// significant first; 16-, 32- and 64-bit integers are big-endian. Every data
// operation tests for room before it touches the array and answers false when
// there is none; nothing allocates, throws or logs. Cursors are plain values:
// copying one gives an independent cursor over the same array.
//
// Byte-wise operations (readU8/writeU8 and everything below them) work at the
// current byte and neither use nor change the bit position; callers align first.
// The reader's multi-byte room tests count a partly read byte as used, the
// writer's byte writes do not.
#pragma once
#include <concepts>
#include <cstdint>

#include "foundation/bit_cursor.h"

class C_BitReader {
 public:
  C_BitReader() = default;
  C_BitReader(const unsigned char* data, uint32_t size) { set(data, size); }
  C_BitReader(const char* data, uint32_t size) { set(data, size); }

  // Re-aims the cursor at a new array; positions 0.
  void set(const unsigned char* data, uint32_t size);
  void set(const char* data, uint32_t size) { set(reinterpret_cast<const unsigned char*>(data), size); }
  // All four fields 0.
  void clear();
  // New size; positions unchanged (a size below the position leaves no room).
  void setSize(uint32_t size) { m_at.size = size; }
  void rewind() {
    m_at.bytePos = 0;
    m_at.bitPos = 0;
  }
  // The current byte becomes the array's start; the bit position is kept.
  // Returns the old byte position.
  uint32_t rebase() { return m_at.rebase(); }
  // Moves to the next byte boundary; false (and no move) when already aligned.
  bool byteAlign() { return m_at.align(); }

  [[nodiscard]] const unsigned char* current() const { return m_at.data + m_at.bytePos; }
  [[nodiscard]] const unsigned char* data() const { return m_at.data; }
  [[nodiscard]] uint32_t size() const { return m_at.size; }
  // (size - bytePos) * 8 - bitPos, never below 0.
  [[nodiscard]] uint64_t bitsLeft() const { return m_at.bitsLeft(); }
  // size - bytePos - (1 for a partly read byte), never below 0.
  [[nodiscard]] uint32_t bytesLeft() const { return m_at.wholeBytesLeft(); }
  [[nodiscard]] bool isAligned() const { return m_at.bitPos == 0; }
  [[nodiscard]] uint64_t bitPosition() const { return static_cast<uint64_t>(m_at.bytePos) * 8 + m_at.bitPos; }
  [[nodiscard]] uint32_t bytePosition() const { return m_at.bytePos; }

  // Bit fields (n bits, right-aligned). All fail without moving when n is out of
  // range or fewer than n bits are left; the target is then untouched.
  [[nodiscard]] bool readBits(uint32_t& value, uint32_t n);
  [[nodiscard]] bool readBitsInt(int& value, uint32_t n);  // no sign extension
  [[nodiscard]] bool readBits8(unsigned char& value, uint32_t n);
  [[nodiscard]] bool readBits8(signed char& value, uint32_t n);
  [[nodiscard]] bool readBits16(uint16_t& value, uint32_t n);
  [[nodiscard]] bool readBits16(int16_t& value, uint32_t n);
  [[nodiscard]] bool readBool(bool& value);
  // Two's complement field, sign-extended from bit n - 1.
  [[nodiscard]] bool readSigned(int& value, uint32_t n);

  // Byte-wise integers at the current byte; fail without moving.
  [[nodiscard]] bool readU8(unsigned char& value);
  [[nodiscard]] bool readU8(char& value);
  [[nodiscard]] bool readU8(signed char& value);
  [[nodiscard]] bool readU16(uint16_t& value);
  [[nodiscard]] bool readI16(int16_t& value);
  [[nodiscard]] bool readU32(uint32_t& value);
  [[nodiscard]] bool readI32(int32_t& value);
  // Two 32-bit steps, high half first, each with its own room test. With room
  // for four bytes but not eight the first half is consumed (the position moves
  // four bytes) and the result is false; the target then holds no usable value.
  [[nodiscard]] bool readU64(uint64_t& value);
  [[nodiscard]] bool readI64(int64_t& value);
  // n (0..4) bytes big-endian.
  [[nodiscard]] bool readBytesBE(uint32_t& value, uint32_t n);
  // Copies n bytes; fails for a null target.
  [[nodiscard]] bool readBytes(unsigned char* target, uint32_t n);
  [[nodiscard]] bool readChars(char* target, uint32_t n);
  // Length field (see the diagram in bit_stream.cpp).
  [[nodiscard]] bool readLength(uint32_t& value);
  // Four bytes at the current byte without moving. Needs MORE than four bytes
  // left: exactly four is refused, which the tag stream relies on.
  [[nodiscard]] bool peekU32(uint32_t& value) const;
  [[nodiscard]] bool skipBits(uint32_t n);
  [[nodiscard]] bool skipBytes(uint32_t n);

 private:
  BitCursor<const unsigned char> m_at;
};

class C_BitWriter {
 public:
  C_BitWriter() = default;
  C_BitWriter(unsigned char* data, uint32_t size) { set(data, size); }
  C_BitWriter(char* data, uint32_t size) { set(data, size); }

  void set(unsigned char* data, uint32_t size);
  void set(char* data, uint32_t size) { set(reinterpret_cast<unsigned char*>(data), size); }
  void clear();
  void rewind() {
    m_at.bytePos = 0;
    m_at.bitPos = 0;
  }
  // The current byte becomes the array's start; the bit position is kept.
  void rebase() { (void)m_at.rebase(); }

  [[nodiscard]] unsigned char* current() const { return m_at.data + m_at.bytePos; }
  [[nodiscard]] unsigned char* data() const { return m_at.data; }
  [[nodiscard]] uint32_t size() const { return m_at.size; }
  [[nodiscard]] uint64_t bitsLeft() const { return m_at.bitsLeft(); }
  [[nodiscard]] uint32_t bytesLeft() const { return m_at.wholeBytesLeft(); }
  // bytePos + (1 for a partly written byte).
  [[nodiscard]] uint32_t bytesUsed() const { return m_at.bytePos + (m_at.bitPos != 0 ? 1u : 0u); }
  [[nodiscard]] bool isAligned() const { return m_at.bitPos == 0; }
  [[nodiscard]] uint64_t bitPosition() const { return static_cast<uint64_t>(m_at.bytePos) * 8 + m_at.bitPos; }
  [[nodiscard]] uint32_t bytePosition() const { return m_at.bytePos; }

  // The low n (0..32) bits of value. Only the n target bits change; bits of a
  // wider value above bit n - 1 are dropped. Fails without writing when n > 32
  // or fewer than n bits are free.
  [[nodiscard]] bool writeBits(uint32_t value, uint32_t n);
  [[nodiscard]] bool writeBool(bool bit);
  // value masked to n bits; writes nothing when n > 32 or there is no room.
  void writeSigned(int value, uint32_t n);
  // Fills the rest of a partly written byte with 1 bits (ones) or 0 bits.
  void padToByte(bool ones);

  // Byte-wise integers at the current byte; fail without writing.
  [[nodiscard]] bool writeU8(uint8_t value);
  // Any integral value (char, signed char, int literals) stores its low byte.
  template <std::integral T>
  [[nodiscard]] bool writeU8(T value) {
    return writeU8(static_cast<uint8_t>(value));
  }
  [[nodiscard]] bool writeU16(uint16_t value);
  [[nodiscard]] bool writeI16(int16_t value) { return writeU16(static_cast<uint16_t>(value)); }
  [[nodiscard]] bool writeU32(uint32_t value);
  [[nodiscard]] bool writeI32(int32_t value) { return writeU32(static_cast<uint32_t>(value)); }
  // Two 32-bit steps, high half first; see C_BitReader::readU64.
  [[nodiscard]] bool writeU64(uint64_t value);
  [[nodiscard]] bool writeI64(int64_t value) { return writeU64(static_cast<uint64_t>(value)); }
  // The low n (0..4) bytes of value, big-endian.
  [[nodiscard]] bool writeBytesBE(uint32_t value, uint32_t n);
  // Copies n bytes; fails for a null source.
  [[nodiscard]] bool writeBytes(const void* source, uint32_t n);
  // Length field; fails for values of 0x80000000 and above.
  [[nodiscard]] bool writeLength(uint32_t value);
  // Advances over n bits / n whole bytes, leaving their contents as they are.
  [[nodiscard]] bool skipBits(uint32_t n);
  [[nodiscard]] bool skipBytes(uint32_t n);

 private:
  [[nodiscard]] bool hasBits(uint32_t n) const { return n <= BitCursor<unsigned char>::kMaxFieldBits && m_at.hasBits(n); }
  void putBits(uint32_t value, uint32_t n);  // unchecked core; n = 0..32

  BitCursor<unsigned char> m_at;
};
