// Bit reader and writer: room tests, the bit-field cores and the byte-wise
// integers. Room is always tested by subtraction from the bytes that are left.
#include "foundation/bit_stream.h"

#include <cstring>

#include "foundation/byte_order.h"

namespace {

constexpr uint32_t kMaxFieldBits = 32;
constexpr uint32_t kLengthShortLimit = 0x8000;      // below: 2-byte form
constexpr uint32_t kLengthLongFlag = 0x80000000u;  // set in the 4-byte form
static_assert(kLengthShortLimit - 1 <= 0xFFFF, "the short length form holds 15 bits");

constexpr uint32_t lowMask(uint32_t n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1u; }

// Bytes an n-bit field starting at bitPos touches.
constexpr uint64_t bytesSpanned(uint32_t bitPos, uint32_t n) {
  return (static_cast<uint64_t>(bitPos) + n + 7) / 8;
}

uint64_t bitsFree(uint32_t rest, uint32_t bitPos) {
  const uint64_t total = static_cast<uint64_t>(rest) * 8;
  return total > bitPos ? total - bitPos : 0;
}

uint32_t wholeBytesFree(uint32_t rest, uint32_t bitPos) {
  const uint32_t used = bitPos != 0 ? 1u : 0u;
  return rest > used ? rest - used : 0;
}

// Moves a cursor on by n bits whose room the caller has checked.
void advanceBits(uint32_t& bytePos, uint32_t& bitPos, uint32_t n) {
  const uint64_t bits = static_cast<uint64_t>(bitPos) + n;
  bytePos += static_cast<uint32_t>(bits / 8);
  bitPos = static_cast<uint32_t>(bits % 8);
}

}  // namespace

// ---------------------------------------------------------------- C_BitReader

void C_BitReader::set(const unsigned char* data, uint32_t size) {
  m_data = data;
  m_size = size;
  m_bytePos = 0;
  m_bitPos = 0;
}

void C_BitReader::clear() { set(static_cast<const unsigned char*>(nullptr), 0); }

uint32_t C_BitReader::rebase() {
  const uint32_t old = m_bytePos;
  m_data += m_bytePos;
  m_size = rest();
  m_bytePos = 0;
  return old;
}

bool C_BitReader::byteAlign() {
  if (m_bitPos == 0) return false;
  m_bitPos = 0;
  ++m_bytePos;
  return true;
}

uint64_t C_BitReader::bitsLeft() const { return bitsFree(rest(), m_bitPos); }

uint32_t C_BitReader::bytesLeft() const { return wholeBytesFree(rest(), m_bitPos); }

bool C_BitReader::hasBits(uint32_t n) const {
  return n <= kMaxFieldBits && bytesSpanned(m_bitPos, n) <= rest();
}

// Takes n bits, most significant first. A zero-bit field touches no byte, so it
// is safe at the very end of the array.
uint32_t C_BitReader::takeBits(uint32_t n) {
  if (n == 0) return 0;
  const uint32_t avail = 8 - m_bitPos;
  const unsigned char first = m_data[m_bytePos];
  if (n < avail) {
    m_bitPos += n;
    return (static_cast<uint32_t>(first) >> (avail - n)) & lowMask(n);
  }
  uint32_t value = static_cast<uint32_t>(first) & lowMask(avail);
  uint32_t remaining = n - avail;
  ++m_bytePos;
  while (remaining >= 8) {
    value = (value << 8) | static_cast<uint32_t>(m_data[m_bytePos++]);
    remaining -= 8;
  }
  if (remaining > 0) {
    value = (value << remaining) | (static_cast<uint32_t>(m_data[m_bytePos]) >> (8 - remaining));
  }
  m_bitPos = remaining;
  return value;
}

bool C_BitReader::readBits(uint32_t& value, uint32_t n) {
  if (!hasBits(n)) return false;
  value = takeBits(n);
  return true;
}

bool C_BitReader::readBitsInt(int& value, uint32_t n) {
  if (!hasBits(n)) return false;
  value = static_cast<int>(takeBits(n));
  return true;
}

bool C_BitReader::readBits8(unsigned char& value, uint32_t n) {
  if (n > 8 || !hasBits(n)) return false;
  value = static_cast<unsigned char>(takeBits(n));
  return true;
}

bool C_BitReader::readBits8(signed char& value, uint32_t n) {
  if (n > 8 || !hasBits(n)) return false;
  value = static_cast<signed char>(takeBits(n));
  return true;
}

bool C_BitReader::readBits16(uint16_t& value, uint32_t n) {
  if (n > 16 || !hasBits(n)) return false;
  value = static_cast<uint16_t>(takeBits(n));
  return true;
}

bool C_BitReader::readBits16(int16_t& value, uint32_t n) {
  if (n > 16 || !hasBits(n)) return false;
  value = static_cast<int16_t>(takeBits(n));
  return true;
}

bool C_BitReader::readBool(bool& value) {
  if (!hasBits(1)) return false;
  value = takeBits(1) != 0;
  return true;
}

bool C_BitReader::readSigned(int& value, uint32_t n) {
  if (!hasBits(n)) return false;
  const uint32_t raw = takeBits(n);
  if (n == 0) {
    value = 0;
  } else if (n == 32) {
    value = static_cast<int32_t>(raw);
  } else if ((raw >> (n - 1)) & 1u) {
    value = static_cast<int>(static_cast<int64_t>(raw) - (int64_t{1} << n));
  } else {
    value = static_cast<int>(raw);
  }
  return true;
}

bool C_BitReader::readU8(unsigned char& value) {
  if (rest() < 1) return false;
  value = m_data[m_bytePos++];
  return true;
}

bool C_BitReader::readU8(char& value) {
  unsigned char byte = 0;
  if (!readU8(byte)) return false;
  value = static_cast<char>(byte);
  return true;
}

bool C_BitReader::readU8(signed char& value) {
  unsigned char byte = 0;
  if (!readU8(byte)) return false;
  value = static_cast<signed char>(byte);
  return true;
}

bool C_BitReader::readU16(uint16_t& value) {
  if (bytesLeft() < 2) return false;
  value = byte_order::loadBE16(m_data + m_bytePos);
  m_bytePos += 2;
  return true;
}

bool C_BitReader::readI16(int16_t& value) {
  uint16_t raw = 0;
  if (!readU16(raw)) return false;
  value = static_cast<int16_t>(raw);
  return true;
}

bool C_BitReader::readU32(uint32_t& value) {
  if (bytesLeft() < 4) return false;
  value = byte_order::loadBE32(m_data + m_bytePos);
  m_bytePos += 4;
  return true;
}

bool C_BitReader::readI32(int32_t& value) {
  uint32_t raw = 0;
  if (!readU32(raw)) return false;
  value = static_cast<int32_t>(raw);
  return true;
}

// Kept as two independent halves: a caller that finds four bytes but not eight
// sees the position moved by four and a false result.
bool C_BitReader::readU64(uint64_t& value) {
  uint32_t high = 0;
  uint32_t low = 0;
  if (!readU32(high)) return false;
  if (!readU32(low)) return false;
  value = (static_cast<uint64_t>(high) << 32) | low;
  return true;
}

bool C_BitReader::readI64(int64_t& value) {
  uint64_t raw = 0;
  if (!readU64(raw)) return false;
  value = static_cast<int64_t>(raw);
  return true;
}

bool C_BitReader::readBytesBE(uint32_t& value, uint32_t n) {
  if (n > 4 || n > bytesLeft()) return false;
  value = byte_order::loadBEN(m_data + m_bytePos, n);
  m_bytePos += n;
  return true;
}

bool C_BitReader::readBytes(unsigned char* target, uint32_t n) {
  if (target == nullptr || n > bytesLeft()) return false;
  if (n != 0) std::memcpy(target, m_data + m_bytePos, n);
  m_bytePos += n;
  return true;
}

bool C_BitReader::readChars(char* target, uint32_t n) { return readBytes(reinterpret_cast<unsigned char*>(target), n); }

// Length field, told apart by the top bit of its first byte:
//
//   short form (values 0 .. 0x7FFF), 2 bytes:
//     15 14                            0
//    +--+-------------------------------+
//    | 0|        value (15 bits)        |   big-endian u16
//    +--+-------------------------------+
//
//   long form (values 0x8000 .. 0x7FFFFFFF), 4 bytes:
//     31 30                                                      0
//    +--+---------------------------------------------------------+
//    | 1|                  value (31 bits)                        |   big-endian u32
//    +--+---------------------------------------------------------+
//
// A reader accepts the long form for any value, so 0x80000005 reads as 5.
bool C_BitReader::readLength(uint32_t& value) {
  if (rest() < 1) return false;
  if (m_data[m_bytePos] & 0x80) {
    uint32_t raw = 0;
    if (!readU32(raw)) return false;
    value = raw & ~kLengthLongFlag;
    return true;
  }
  uint16_t raw = 0;
  if (!readU16(raw)) return false;
  value = raw;
  return true;
}

bool C_BitReader::peekU32(uint32_t& value) const {
  if (rest() <= 4) return false;
  value = byte_order::loadBE32(m_data + m_bytePos);
  return true;
}

bool C_BitReader::skipBits(uint32_t n) {
  if (n > bitsLeft()) return false;
  advanceBits(m_bytePos, m_bitPos, n);
  return true;
}

bool C_BitReader::skipBytes(uint32_t n) {
  if (n > bytesLeft()) return false;
  m_bytePos += n;
  return true;
}

// ---------------------------------------------------------------- C_BitWriter

void C_BitWriter::set(unsigned char* data, uint32_t size) {
  m_data = data;
  m_size = size;
  m_bytePos = 0;
  m_bitPos = 0;
}

void C_BitWriter::clear() { set(static_cast<unsigned char*>(nullptr), 0); }

void C_BitWriter::rebase() {
  m_data += m_bytePos;
  m_size = rest();
  m_bytePos = 0;
}

uint64_t C_BitWriter::bitsLeft() const { return bitsFree(rest(), m_bitPos); }

uint32_t C_BitWriter::bytesLeft() const { return wholeBytesFree(rest(), m_bitPos); }

bool C_BitWriter::hasBits(uint32_t n) const {
  return n <= kMaxFieldBits && bytesSpanned(m_bitPos, n) <= rest();
}

// Places the low n bits of value, most significant first, changing only the n
// target bits. A zero-bit field touches no byte.
void C_BitWriter::putBits(uint32_t value, uint32_t n) {
  if (n == 0) return;
  value &= lowMask(n);
  const uint32_t avail = 8 - m_bitPos;
  unsigned char& first = m_data[m_bytePos];
  if (n < avail) {
    const uint32_t shift = avail - n;
    first = static_cast<unsigned char>((first & ~(lowMask(n) << shift)) | (value << shift));
    m_bitPos += n;
    return;
  }
  uint32_t remaining = n - avail;
  first = static_cast<unsigned char>((first & ~lowMask(avail)) | (value >> remaining));
  ++m_bytePos;
  while (remaining >= 8) {
    remaining -= 8;
    m_data[m_bytePos++] = static_cast<unsigned char>(value >> remaining);
  }
  if (remaining > 0) {
    const uint32_t shift = 8 - remaining;
    unsigned char& last = m_data[m_bytePos];
    last = static_cast<unsigned char>((last & ~(lowMask(remaining) << shift)) | ((value & lowMask(remaining)) << shift));
  }
  m_bitPos = remaining;
}

bool C_BitWriter::writeBits(uint32_t value, uint32_t n) {
  if (!hasBits(n)) return false;
  putBits(value, n);
  return true;
}

bool C_BitWriter::writeBool(bool bit) {
  if (!hasBits(1)) return false;
  putBits(bit ? 1u : 0u, 1);
  return true;
}

void C_BitWriter::writeSigned(int value, uint32_t n) {
  if (!hasBits(n)) return;
  putBits(static_cast<uint32_t>(value) & lowMask(n), n);
}

void C_BitWriter::padToByte(bool ones) {
  if (m_bitPos == 0) return;
  const uint32_t n = 8 - m_bitPos;
  if (!hasBits(n)) return;
  putBits(ones ? lowMask(n) : 0u, n);
}

bool C_BitWriter::writeU8(uint8_t value) {
  if (rest() < 1) return false;
  m_data[m_bytePos++] = value;
  return true;
}

bool C_BitWriter::writeU16(uint16_t value) {
  if (rest() < 2) return false;
  byte_order::storeBE16(m_data + m_bytePos, value);
  m_bytePos += 2;
  return true;
}

bool C_BitWriter::writeU32(uint32_t value) {
  if (rest() < 4) return false;
  byte_order::storeBE32(m_data + m_bytePos, value);
  m_bytePos += 4;
  return true;
}

// Two independent halves, as the reader's: the high half may land while the low
// half finds no room.
bool C_BitWriter::writeU64(uint64_t value) {
  if (!writeU32(static_cast<uint32_t>(value >> 32))) return false;
  return writeU32(static_cast<uint32_t>(value));
}

bool C_BitWriter::writeBytesBE(uint32_t value, uint32_t n) {
  if (n > 4 || n > rest()) return false;
  byte_order::storeBEN(m_data + m_bytePos, value, n);
  m_bytePos += n;
  return true;
}

bool C_BitWriter::writeBytes(const void* source, uint32_t n) {
  if (source == nullptr || n > rest()) return false;
  if (n != 0) std::memcpy(m_data + m_bytePos, source, n);
  m_bytePos += n;
  return true;
}

bool C_BitWriter::writeLength(uint32_t value) {
  if (value >= kLengthLongFlag) return false;
  if (value < kLengthShortLimit) return writeU16(static_cast<uint16_t>(value));
  return writeU32(value | kLengthLongFlag);
}

bool C_BitWriter::skipBits(uint32_t n) {
  if (n > bitsLeft()) return false;
  advanceBits(m_bytePos, m_bitPos, n);
  return true;
}

bool C_BitWriter::skipBytes(uint32_t n) {
  if (n > bytesLeft()) return false;
  m_bytePos += n;
  return true;
}
