// The block configuration: the plug-in's working configuration of the motion
// block detector (cell grid, cell mask, threshold, minimum object size), its
// binary block format with decoder, encoder and defaults, the threshold's byte
// mappings, and the plug-in's own most-significant-bit-first reader and writer
// (C_DecodeBitstream, C_EncodeBitstream) shared by its decoders.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/byte_order.h"

// Grid capacities of every motion record: at most 45 columns by 35 rows.
inline constexpr int kMaxColumns = 45;
inline constexpr int kMaxRows = 35;
inline constexpr int kMaskStride = kMaxColumns;  // row stride of every mask, whatever the columns
inline constexpr int kMaxCells = kMaxColumns * kMaxRows;
static_assert(kMaxCells == 1575);

inline constexpr int32_t kBlockMagic = 0x7A51;
inline constexpr int32_t kBlockVersion = 3;
inline constexpr int kBlockHeaderSize = 18;
// The encoder always writes this many bytes.
inline constexpr int kBlockEncodedSize = 512;
// A full mask ends at byte 215, well inside the encoded size.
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

// The plug-in's working configuration. Only the first `rows` rows and
// `columns` columns of the mask are meaningful; a valid record keeps columns in
// 0..kMaxColumns and rows in 0..kMaxRows.
struct BlockConfig {
  int32_t magic;
  int32_t version;
  int32_t imageWidth;   // not stored in the block format
  int32_t imageHeight;  // not stored in the block format
  int32_t threshold;    // 5..5000 in normal use; the detector uses its byte form
  int32_t minObjectSize;  // cells a 4-connected group must reach to raise the alarm
  int32_t optionByte;     // carried, never interpreted (block byte 10, settings, motion config)
  int32_t reservedByte;   // carried only through the block format (byte 11)
  int32_t columns;
  int32_t rows;
  int32_t cellWidth;
  int32_t cellHeight;
  int32_t originX;  // pixel column of the grid's left edge
  int32_t originY;  // pixel row of the grid's top edge
  uint8_t mask[kMaxRows][kMaskStride];  // 1 = cell in the alarm area
};

// The plug-in's bit reader over a borrowed array: bits most significant
// first; byte-wise reads work on whole bytes. Every read checks the room first
// and fails without moving. The reads are inline, with no call on their
// paths, so that a decoder's local copy of a reader stays in registers: the
// decoders read per field, and a frame holds thousands of fields. Throughout,
// bytePos_ <= size_, and bitPos_ is 0 when bytePos_ == size_.
class C_DecodeBitstream {
 public:
  C_DecodeBitstream() = default;
  // A null `data` reads as an empty array.
  C_DecodeBitstream(const uint8_t* data, uint32_t size) : size_(data != nullptr ? size : 0), data_(data) {}
  virtual ~C_DecodeBitstream() = default;
  C_DecodeBitstream(const C_DecodeBitstream&) = default;
  C_DecodeBitstream& operator=(const C_DecodeBitstream&) = default;

  // One bit into *bit (0 or 1).
  [[nodiscard]] bool readBit(uint32_t* bit) {
    if (bit == nullptr) return false;
    if (bitPos_ == 0 && bytePos_ >= size_) return false;
    *bit = (static_cast<uint32_t>(data_[bytePos_]) >> (7 - bitPos_)) & 1u;
    if (++bitPos_ == 8) {
      bitPos_ = 0;
      ++bytePos_;
    }
    return true;
  }
  // n bits (0..32), most significant first, crossing byte boundaries; false
  // without moving when n > 32 or fewer than n bits remain.
  [[nodiscard]] bool readBits(uint32_t* value, uint32_t n) {
    if (value == nullptr || n > 32) return false;
    const uint32_t left = size_ - bytePos_;
    uint64_t window = 0;
    if (left >= kWindowBytes) {
      // Eight bytes from the current one hold any field of up to 32 bits at
      // any bit position (7 + 32 <= 64): one load serves it.
      window = byte_order::loadBE64(data_ + bytePos_);
    } else {
      if (n > left * 8 - bitPos_) return false;
      // The bytes that are left, padded with 0 bits; the check above keeps
      // the padding unread.
      for (uint32_t i = 0; i < left; ++i) window |= static_cast<uint64_t>(data_[bytePos_ + i]) << (56 - 8 * i);
    }
    window <<= bitPos_;
    // Two shifts, so that n = 0 gives 0 without a shift by 64.
    *value = static_cast<uint32_t>((window >> 1) >> (63 - n));
    const uint32_t end = bitPos_ + n;
    bytePos_ += end >> 3;
    bitPos_ = end & 7u;
    return true;
  }
  // Moves n bits on; false without moving when fewer remain.
  [[nodiscard]] bool skipBits(uint64_t n) {
    if (n > bitsLeft()) return false;
    const uint64_t end = bitPos_ + n;
    bytePos_ += static_cast<uint32_t>(end >> 3);
    bitPos_ = static_cast<uint32_t>(end & 7u);
    return true;
  }
  // Whole-byte reads: on success the bit position drops to 0 without advancing
  // the byte position first (a partly read byte is read again from its start),
  // then the bytes are read. False without moving when fewer whole bytes
  // remain, or (readBytes) for a null target.
  [[nodiscard]] bool readU8(uint8_t* value) {
    if (value == nullptr || 1 > size_ - bytePos_) return false;
    *value = data_[bytePos_];
    bitPos_ = 0;
    bytePos_ += 1;
    return true;
  }
  [[nodiscard]] bool readU16(uint16_t* value) {  // big-endian
    if (value == nullptr || 2 > size_ - bytePos_) return false;
    *value = byte_order::loadBE16(data_ + bytePos_);
    bitPos_ = 0;
    bytePos_ += 2;
    return true;
  }
  [[nodiscard]] bool readU32(uint32_t* value) {  // big-endian
    if (value == nullptr || 4 > size_ - bytePos_) return false;
    *value = byte_order::loadBE32(data_ + bytePos_);
    bitPos_ = 0;
    bytePos_ += 4;
    return true;
  }
  [[nodiscard]] bool readBytes(void* target, uint32_t n) {
    if (target == nullptr || n > size_ - bytePos_) return false;
    bitPos_ = 0;
    if (n > 0) std::memcpy(target, data_ + bytePos_, n);
    bytePos_ += n;
    return true;
  }
  // When the bit position is not 0, moves to the start of the next byte.
  void align() {
    if (bitPos_ != 0) {
      bitPos_ = 0;
      ++bytePos_;
    }
  }

  [[nodiscard]] uint32_t size() const { return size_; }
  [[nodiscard]] uint32_t bytePosition() const { return bytePos_; }
  [[nodiscard]] uint32_t bitPosition() const { return bitPos_; }
  [[nodiscard]] uint64_t bitsLeft() const { return (static_cast<uint64_t>(size_ - bytePos_) * 8) - bitPos_; }
  [[nodiscard]] const uint8_t* data() const { return data_; }

 private:
  static constexpr uint32_t kWindowBytes = 8;
  static_assert(7 + 32 <= 8 * kWindowBytes);

  uint32_t size_ = 0;
  uint32_t bytePos_ = 0;
  uint32_t bitPos_ = 0;  // bits already used of the current byte, from its top
  const uint8_t* data_ = nullptr;
};

// The plug-in's bit writer over a borrowed, zero-filled array. Writes fail
// without writing when the room is exhausted.
class C_EncodeBitstream {
 public:
  C_EncodeBitstream() = default;
  // A null `data` writes as an empty array.
  C_EncodeBitstream(uint8_t* data, uint32_t size);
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

  [[nodiscard]] uint32_t size() const { return size_; }
  [[nodiscard]] uint32_t bytePosition() const { return bytePos_; }
  [[nodiscard]] uint32_t bitPosition() const { return bitPos_; }
  [[nodiscard]] uint64_t bitsLeft() const;

 private:
  uint32_t size_ = 0;
  uint32_t bytePos_ = 0;
  uint32_t bitPos_ = 0;
  uint8_t* data_ = nullptr;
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
