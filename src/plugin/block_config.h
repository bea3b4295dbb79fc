// The block configuration's binary block format (the record itself is in
// plugin/block_config_record.h) with decoder, encoder and defaults, the
// threshold's byte mappings, and the plug-in's own most-significant-bit-first
// reader and writer (C_DecodeBitstream, C_EncodeBitstream) shared by its
// decoders.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/bit_cursor.h"
#include "foundation/byte_order.h"
#include "plugin/block_config_record.h"

inline constexpr int32_t kBlockMagic = 0x7A51;
inline constexpr int32_t kBlockVersion = 3;
inline constexpr int kBlockHeaderSize = 18;
// The encoder always writes this many bytes.
inline constexpr int kBlockEncodedSize = 512;
// A full mask ends with the 215th byte, well inside the encoded size.
static_assert(kBlockHeaderSize + (kMaxCells + 7) / 8 <= kBlockEncodedSize);

// Defaults of a fresh configuration.
inline constexpr int32_t kDefaultThreshold = 5;
inline constexpr int32_t kDefaultMinObjectSize = 4;
inline constexpr int32_t kDefaultOptionByte = 90;
// Image size the decoder sets (the block format does not carry it); 22 rows
// mean the 176 x 120 image.
inline constexpr int32_t kBlockImageWidth = 176;
inline constexpr int32_t kBlockImageHeight = 144;
inline constexpr int32_t kBlockImageHeight22Rows = 120;
inline constexpr int32_t kBlockRowsFor120 = 22;

// Threshold range in normal use and its byte form.
inline constexpr int32_t kMinThreshold = 5;
inline constexpr int32_t kMaxThreshold = 5000;

// The plug-in's bit reader over a borrowed array: bits most significant
// first; byte-wise reads work on whole bytes. Every read checks the room first
// and fails without moving. The reads are inline over the shared cursor, with
// no call on their paths, so that a decoder's local copy of a reader stays in
// registers: the decoders read per field, and a frame holds thousands of
// fields. Throughout, bytePos <= size, and bitPos is 0 when bytePos == size.
class C_DecodeBitstream {
 public:
  C_DecodeBitstream() = default;
  // A null `data` reads as an empty array.
  C_DecodeBitstream(const uint8_t* data, uint32_t size) { at_.aim(data, data != nullptr ? size : 0); }
  virtual ~C_DecodeBitstream() = default;
  C_DecodeBitstream(const C_DecodeBitstream&) = default;
  C_DecodeBitstream& operator=(const C_DecodeBitstream&) = default;

  // One bit into *bit (0 or 1).
  [[nodiscard]] bool readBit(uint32_t* bit) { return bit != nullptr && at_.takeBit(*bit); }
  // n bits (0..32), most significant first, crossing byte boundaries; false
  // without moving when n > 32 or fewer than n bits remain.
  [[nodiscard]] bool readBits(uint32_t* value, uint32_t n) { return value != nullptr && at_.take(*value, n); }
  // Moves n bits on; false without moving when fewer remain.
  [[nodiscard]] bool skipBits(uint64_t n) { return at_.skip(n); }
  // Whole-byte reads: on success the bit position drops to 0 without advancing
  // the byte position first (a partly read byte is read again from its start),
  // then the bytes are read. False without moving when fewer whole bytes
  // remain, or (readBytes) for a null target.
  [[nodiscard]] bool readU8(uint8_t* value) {
    if (value == nullptr || at_.rest() < 1) return false;
    *value = *here();
    takeWholeBytes(1);
    return true;
  }
  [[nodiscard]] bool readU16(uint16_t* value) {  // big-endian
    if (value == nullptr || at_.rest() < 2) return false;
    *value = byte_order::loadBE16(here());
    takeWholeBytes(2);
    return true;
  }
  [[nodiscard]] bool readU32(uint32_t* value) {  // big-endian
    if (value == nullptr || at_.rest() < 4) return false;
    *value = byte_order::loadBE32(here());
    takeWholeBytes(4);
    return true;
  }
  [[nodiscard]] bool readBytes(void* target, uint32_t n) {
    if (target == nullptr || n > at_.rest()) return false;
    if (n > 0) std::memcpy(target, here(), n);
    takeWholeBytes(n);
    return true;
  }
  // rows x columns one-bit cells (0 or 1) into the first `columns` bytes of
  // each `stride`-byte row, row by row, then on to the next byte boundary.
  // False when the bits run out; the cells read so far stay.
  [[nodiscard]] bool readBitRows(uint8_t* cells, uint32_t stride, uint32_t columns, uint32_t rows) {
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < columns; ++c) {
        uint32_t bit = 0;
        if (!at_.takeBit(bit)) return false;
        cells[r * stride + c] = static_cast<uint8_t>(bit);
      }
    }
    align();
    return true;
  }
  // When the bit position is not 0, moves to the start of the next byte.
  void align() { (void)at_.align(); }

  [[nodiscard]] uint32_t size() const { return at_.size; }
  [[nodiscard]] uint32_t bytePosition() const { return at_.bytePos; }
  [[nodiscard]] uint32_t bitPosition() const { return at_.bitPos; }
  [[nodiscard]] uint64_t bitsLeft() const { return at_.bitsLeft(); }
  [[nodiscard]] const uint8_t* data() const { return at_.data; }

 private:
  [[nodiscard]] const uint8_t* here() const { return at_.data + at_.bytePos; }
  void takeWholeBytes(uint32_t n) {
    at_.bitPos = 0;
    at_.bytePos += n;
  }

  BitCursor<const uint8_t> at_;
};

// The plug-in's bit writer over a borrowed, zero-filled array. Writes fail
// without writing when the room is exhausted.
class C_EncodeBitstream {
 public:
  C_EncodeBitstream() = default;
  // A null `data` writes as an empty array.
  C_EncodeBitstream(uint8_t* data, uint32_t size) { at_.aim(data, data != nullptr ? size : 0); }
  virtual ~C_EncodeBitstream() = default;
  C_EncodeBitstream(const C_EncodeBitstream&) = default;
  C_EncodeBitstream& operator=(const C_EncodeBitstream&) = default;

  // A 1 bit is ORed into the current byte; a 0 bit leaves it unchanged.
  [[nodiscard]] bool putBit(uint32_t bit);
  // n bits (0..32) of `value`, most significant first. The first, partial
  // byte is ORed, the following whole bytes assigned and a final partial byte
  // assigned with the value's last bits at its top; a write ending on a byte
  // boundary touches no further byte. `value` must fit in n bits. False
  // without writing when n > 32 or fewer than n bits of room remain.
  [[nodiscard]] bool putBits(uint32_t value, uint32_t n);
  // The low 8, 16 or 32 bits of value, big-endian, at the bit position.
  [[nodiscard]] bool putU8(uint32_t value) { return putBits(value & 0xFFu, 8); }
  [[nodiscard]] bool putU16(uint32_t value) { return putBits(value & 0xFFFFu, 16); }
  [[nodiscard]] bool putU32(uint32_t value) { return putBits(value, 32); }
  // rows x columns one-bit cells (non-zero: 1) from the first `columns` bytes
  // of each `stride`-byte row, row by row, then 0 bits to the next byte
  // boundary. False when the room runs out.
  [[nodiscard]] bool putBitRows(const uint8_t* cells, uint32_t stride, uint32_t columns, uint32_t rows);

  [[nodiscard]] uint32_t size() const { return at_.size; }
  [[nodiscard]] uint32_t bytePosition() const { return at_.bytePos; }
  [[nodiscard]] uint32_t bitPosition() const { return at_.bitPos; }
  [[nodiscard]] uint64_t bitsLeft() const { return at_.bitsLeft(); }

 private:
  BitCursor<uint8_t> at_;
};

// Decodes the block format from host bytes (any content, any length).
// 0 on success, -1 on failure: null data or record (the record is then left
// untouched), too short a header, a header with neither the magic nor version
// 3, more than 45 columns or 35 rows, a mask cut short. A failure does not
// restore the record: it holds zeros, the 176 x 144 image size and what was
// read before the failure (out-of-range columns and rows are not stored).
// Never reads past `length`.
[[nodiscard]] int decodeBlockConfig(const uint8_t* data, int length, BlockConfig* out);

// Writes the 512-byte block format into `buffer`. 0 with *length = 512; -1
// with *length = 0 when `buffer` is null or `size` is under 512. Bytes from 512
// on are not touched. The record is written as it is; only the mask cells
// inside the 45 x 35 capacity are ever read.
[[nodiscard]] int encodeBlockConfig(const BlockConfig& config, uint8_t* buffer, int size, int* length);

// Fills the whole record with the defaults of `algorithmId`: grid and image
// from C_VCAVideoFormat::setFromVersion (both cell dimensions take the
// format's cell width), threshold 5, minimum size 4, option byte 90, every
// mask cell 1. The reserved byte keeps what the record held.
void defaultBlockConfig(BlockConfig* out, uint32_t algorithmId);

// 484.57 - 56.824 * ln(threshold + 51.824) in single precision; 0 when the
// threshold equals -51.824. A larger threshold gives a smaller byte.
[[nodiscard]] float thresholdToByte(float threshold);
// e^((484.57 - byte) / 56.824) - 51.824 in single precision; the inverse.
[[nodiscard]] float byteToThreshold(float byte);
// The callers' clamping: to 0..255 (resp. 5..5000), then the integer part.
// A NaN byte (thresholdToByte of a threshold below -51.824) gives 255, the
// byte of the smallest thresholds; a NaN threshold gives 5.
[[nodiscard]] int clampThresholdByte(float byte);
[[nodiscard]] int clampThreshold(float threshold);
