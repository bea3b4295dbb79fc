// Bit reader and writer: the byte-wise integers, the length field and the
// writer's bit placement, over the shared cursor (foundation/bit_cursor.h)
// that tests room and takes bits.
#include "foundation/bit_stream.h"

#include <cstring>

#include "foundation/byte_order.h"

namespace {

// From 0x8000 on, a value needs bit 15, which the short form keeps at 0 as its marker, so 0x7FFF
// is the last value that fits in two bytes.
constexpr uint32_t kLengthShortLimit = 0x8000;      // below: 2-byte form
constexpr uint32_t kLengthLongFlag = 0x80000000u;  // set in the 4-byte form
static_assert(kLengthShortLimit - 1 <= 0xFFFF, "the short length form holds 15 bits");

// The n >= 32 case is split off because shifting a 32-bit value by its full width is undefined;
// lowMask(3) is 7 and lowMask(0) is 0.
constexpr uint32_t lowMask(uint32_t n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1u; }

}  // namespace

// ---------------------------------------------------------------- C_BitReader

void C_BitReader::set(const unsigned char* data, uint32_t size) { m_at.aim(data, size); }

// The cast picks one of the two pointer overloads of set; a bare nullptr would be ambiguous.
void C_BitReader::clear() { set(static_cast<const unsigned char*>(nullptr), 0); }

bool C_BitReader::readBits(uint32_t& value, uint32_t n) { return m_at.take(value, n); }

// An 8-bit field of 0xFF gives 255 here, where readSigned gives -1; only a full 32-bit field can
// come out negative.
bool C_BitReader::readBitsInt(int& value, uint32_t n) {
  uint32_t raw = 0;
  if (!m_at.take(raw, n)) return false;
  value = static_cast<int>(raw);
  return true;
}

// The width is tested before take runs, so a field too wide for the target is refused without
// moving the cursor.
bool C_BitReader::readBits8(unsigned char& value, uint32_t n) {
  uint32_t raw = 0;
  if (n > 8 || !m_at.take(raw, n)) return false;
  value = static_cast<unsigned char>(raw);
  return true;
}

// Only bit 7 carries a sign: eight bits of 0xFF give -1, while seven bits of 0x7F give 127.
bool C_BitReader::readBits8(signed char& value, uint32_t n) {
  uint32_t raw = 0;
  if (n > 8 || !m_at.take(raw, n)) return false;
  value = static_cast<signed char>(raw);
  return true;
}

bool C_BitReader::readBits16(uint16_t& value, uint32_t n) {
  uint32_t raw = 0;
  if (n > 16 || !m_at.take(raw, n)) return false;
  value = static_cast<uint16_t>(raw);
  return true;
}

bool C_BitReader::readBits16(int16_t& value, uint32_t n) {
  uint32_t raw = 0;
  if (n > 16 || !m_at.take(raw, n)) return false;
  value = static_cast<int16_t>(raw);
  return true;
}

bool C_BitReader::readBool(bool& value) {
  uint32_t bit = 0;
  if (!m_at.takeBit(bit)) return false;
  value = bit != 0;
  return true;
}

bool C_BitReader::readSigned(int& value, uint32_t n) {
  uint32_t raw = 0;
  if (!m_at.take(raw, n)) return false;
  // An empty field has no sign bit, and n - 1 would wrap to an invalid shift count in the test
  // below.
  if (n == 0) {
    value = 0;
  } else if (n == 32) {
    value = static_cast<int32_t>(raw);
  } else if ((raw >> (n - 1)) & 1u) {
    // A set top bit weighs -2^(n-1), so 2^n is taken off: the 4-bit field 1101 is 13, and 13 - 16
    // gives -3. The subtraction is done in 64 bits because 2^31, needed for n = 31, does not fit
    // an int.
    value = static_cast<int>(static_cast<int64_t>(raw) - (int64_t{1} << n));
  } else {
    value = static_cast<int>(raw);
  }
  return true;
}

// Room is tested with rest(), so the last byte can still be read whole after some of its bits were
// taken.
bool C_BitReader::readU8(unsigned char& value) {
  if (m_at.rest() < 1) return false;
  value = m_at.data[m_at.bytePos++];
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
  // bytesLeft() leaves out a partly read byte: with two bytes remaining and bitPos 1 it is 1, and
  // the read is refused.
  if (bytesLeft() < 2) return false;
  value = byte_order::loadBE16(current());
  m_at.bytePos += 2;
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
  value = byte_order::loadBE32(current());
  m_at.bytePos += 4;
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
  // The target is assigned only after both halves have been read, so a failure in either leaves it
  // unchanged.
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
  value = byte_order::loadBEN(current(), n);
  m_at.bytePos += n;
  return true;
}

bool C_BitReader::readBytes(unsigned char* target, uint32_t n) {
  if (target == nullptr || n > bytesLeft()) return false;
  // On a cleared cursor current() is null, and memcpy must not be given a null pointer even for
  // zero bytes.
  if (n != 0) std::memcpy(target, current(), n);
  m_at.bytePos += n;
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
  if (m_at.rest() < 1) return false;
  // The marker byte is only looked at, not consumed, because readU32 or readU16 then reads it
  // again as the top byte of the field.
  if (*current() & 0x80) {
    uint32_t raw = 0;
    if (!readU32(raw)) return false;
    value = raw & ~kLengthLongFlag;
    return true;
  }
  uint16_t raw = 0;
  if (!readU16(raw)) return false;
  // The marker bit is known to be 0 here, so no masking is needed: bytes 01 2C give 300.
  value = raw;
  return true;
}

bool C_BitReader::peekU32(uint32_t& value) const {
  if (m_at.rest() <= 4) return false;
  value = byte_order::loadBE32(current());
  return true;
}

// Unlike the reads, a skip has no 32-bit limit; only the remaining room bounds n.
bool C_BitReader::skipBits(uint32_t n) { return m_at.skip(n); }

bool C_BitReader::skipBytes(uint32_t n) {
  if (n > bytesLeft()) return false;
  m_at.bytePos += n;
  return true;
}

// ---------------------------------------------------------------- C_BitWriter

void C_BitWriter::set(unsigned char* data, uint32_t size) { m_at.aim(data, size); }

void C_BitWriter::clear() { set(static_cast<unsigned char*>(nullptr), 0); }

// Places the low n bits of value, most significant first, changing only the n
// target bits. A zero-bit field touches no byte.
void C_BitWriter::putBits(uint32_t value, uint32_t n) {
  if (n == 0) return;
  // Without the mask, surplus high bits of value would be ORed into bits that were written
  // earlier.
  value &= lowMask(n);
  unsigned char* const at = current();
  const uint32_t avail = 8 - m_at.bitPos;
  // The field ends inside the current byte with at least one bit to spare. With bitPos 2 and n =
  // 3, avail is 6 and shift is 3, so only mask 0x38 changes. A field that exactly fills the byte
  // takes the path below with remaining = 0.
  if (n < avail) {
    const uint32_t shift = avail - n;
    at[0] = static_cast<unsigned char>((at[0] & ~(lowMask(n) << shift)) | (value << shift));
    m_at.advance(n);
    return;
  }
  uint32_t remaining = n - avail;
  // The top avail bits of the field complete the current byte. With bitPos 5 and n = 13, 3 bits go
  // here, 8 into the next byte and the last 2 into the top of a third.
  at[0] = static_cast<unsigned char>((at[0] & ~lowMask(avail)) | (value >> remaining));
  uint32_t i = 1;
  while (remaining >= 8) {
    remaining -= 8;
    // The cast drops the higher bits, which earlier bytes already hold.
    at[i++] = static_cast<unsigned char>(value >> remaining);
  }
  if (remaining > 0) {
    const uint32_t shift = 8 - remaining;
    // The tail sits at the top of the last byte, whose lower bits keep their old contents.
    at[i] = static_cast<unsigned char>((at[i] & ~(lowMask(remaining) << shift)) | ((value & lowMask(remaining)) << shift));
  }
  m_at.advance(n);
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

// No result reports a lack of room; a caller can only notice it from an unchanged bitPosition().
// The value -3 in 4 bits is stored as 1101.
void C_BitWriter::writeSigned(int value, uint32_t n) {
  if (!hasBits(n)) return;
  putBits(static_cast<uint32_t>(value) & lowMask(n), n);
}

void C_BitWriter::padToByte(bool ones) {
  if (m_at.bitPos == 0) return;
  // With bitPos 3, five bits are missing, so ones stores 0x1F in the low part of the byte.
  const uint32_t n = 8 - m_at.bitPos;
  if (!hasBits(n)) return;
  putBits(ones ? lowMask(n) : 0u, n);
}

bool C_BitWriter::writeU8(uint8_t value) {
  if (m_at.rest() < 1) return false;
  *current() = value;
  m_at.bytePos += 1;
  return true;
}

bool C_BitWriter::writeU16(uint16_t value) {
  // The store begins at the current byte even if some of its bits are written, and replaces them,
  // which is why callers align first.
  if (m_at.rest() < 2) return false;
  byte_order::storeBE16(current(), value);
  m_at.bytePos += 2;
  return true;
}

bool C_BitWriter::writeU32(uint32_t value) {
  if (m_at.rest() < 4) return false;
  byte_order::storeBE32(current(), value);
  m_at.bytePos += 4;
  return true;
}

// Two independent halves, as the reader's: the high half may land while the low
// half finds no room.
bool C_BitWriter::writeU64(uint64_t value) {
  // Stopping here keeps the low half from landing where the high half belongs.
  if (!writeU32(static_cast<uint32_t>(value >> 32))) return false;
  return writeU32(static_cast<uint32_t>(value));
}

bool C_BitWriter::writeBytesBE(uint32_t value, uint32_t n) {
  if (n > 4 || n > m_at.rest()) return false;
  byte_order::storeBEN(current(), value, n);
  m_at.bytePos += n;
  return true;
}

bool C_BitWriter::writeBytes(const void* source, uint32_t n) {
  if (source == nullptr || n > m_at.rest()) return false;
  if (n != 0) std::memcpy(current(), source, n);
  m_at.bytePos += n;
  return true;
}

bool C_BitWriter::writeLength(uint32_t value) {
  // The long form has 31 value bits, since its top bit is the marker.
  if (value >= kLengthLongFlag) return false;
  if (value < kLengthShortLimit) return writeU16(static_cast<uint16_t>(value));
  // The flag makes the first byte at least 0x80, which readLength tests: 0x8000 is stored as 80 00
  // 80 00.
  return writeU32(value | kLengthLongFlag);
}

bool C_BitWriter::skipBits(uint32_t n) { return m_at.skip(n); }

bool C_BitWriter::skipBytes(uint32_t n) {
  // A partly written byte counts as used here, unlike in writeBytes: with size 4, bytePos 1 and
  // bitPos 3, at most 2 bytes can be skipped, and bitPos stays 3.
  if (n > bytesLeft()) return false;
  m_at.bytePos += n;
  return true;
}
