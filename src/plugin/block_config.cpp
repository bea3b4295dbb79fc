// Block configuration codec, defaults, threshold mappings and the plug-in's
// bit writer (the bit reader is inline in the header).
#include "plugin/block_config.h"

#include <cmath>
#include <cstring>

#include "foundation/byte_order.h"
#include "vcaconfig/video_format.h"

// --- C_EncodeBitstream ---

bool C_EncodeBitstream::putBit(uint32_t bit) {
  if (!at_.hasBits(1)) return false;
  if (bit != 0) at_.data[at_.bytePos] = static_cast<uint8_t>(at_.data[at_.bytePos] | (0x80u >> at_.bitPos));
  at_.advance(1);
  return true;
}

bool C_EncodeBitstream::putBits(uint32_t value, uint32_t n) {
  if (n > 32 || !at_.hasBits(n)) return false;
  uint32_t remaining = n;
  bool first = true;
  while (remaining > 0) {
    const uint32_t available = 8 - at_.bitPos;
    const uint32_t take = remaining < available ? remaining : available;
    const uint32_t bits = static_cast<uint32_t>(static_cast<uint64_t>(value) >> (remaining - take)) &
                          ((1u << take) - 1u);
    const uint8_t placed = static_cast<uint8_t>(bits << (available - take));
    uint8_t& byte = at_.data[at_.bytePos];
    // Following bytes start on a boundary: whole ones and the final partial
    // one are assigned.
    byte = first ? static_cast<uint8_t>(byte | placed) : placed;
    first = false;
    remaining -= take;
    at_.advance(take);
  }
  return true;
}

bool C_EncodeBitstream::putBitRows(const uint8_t* cells, uint32_t stride, uint32_t columns, uint32_t rows) {
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < columns; ++c) {
      if (!putBit(cells[r * stride + c] != 0 ? 1u : 0u)) return false;
    }
  }
  return at_.bitPos == 0 || putBits(0, 8 - at_.bitPos);
}

// --- block format ---
//
// Bytes, multi-byte fields big-endian:
//
//   0      2        4          6          8          10   11   12   13   14   15   16   17   18
//  +------+--------+----------+----------+----------+----+----+----+----+----+----+----+----+------...
//  |magic |version |threshold |threshold |min object|opt |res |cols|rows|cw  |ch  |ox  |oy  | mask
//  |0x7A51|   3    | (low 16) | (again)  |size (16) |byte|byte|    |    |    |    |    |    | bits
//  +------+--------+----------+----------+----------+----+----+----+----+----+----+----+----+------...
//
// mask: one bit per cell, rows rows of columns cells, left to right, most
// significant bit first, no padding between rows; the last byte is filled
// with 0 bits. The writer repeats the threshold in bytes 6..7 and pads with
// zero bytes to 512; the reader skips bytes 6..7.

int decodeBlockConfig(const uint8_t* data, int length, BlockConfig* out) {
  if (data == nullptr || out == nullptr) return -1;
  // A failure leaves what was read so far in the record; callers choose what
  // replaces it.
  std::memset(out, 0, sizeof(*out));
  out->imageWidth = kBlockImageWidth;
  out->imageHeight = kBlockImageHeight;

  C_DecodeBitstream reader(data, length > 0 ? static_cast<uint32_t>(length) : 0);
  uint16_t magic = 0;
  uint16_t version = 0;
  if (!reader.readU16(&magic)) return -1;
  out->magic = magic;
  if (!reader.readU16(&version)) return -1;
  out->version = version;
  // Either mark is enough; stored files exist with only one of them right.
  if (magic != kBlockMagic && version != kBlockVersion) return -1;

  uint16_t threshold = 0;
  uint16_t repeated = 0;
  uint16_t minObjectSize = 0;
  if (!reader.readU16(&threshold)) return -1;
  out->threshold = threshold;
  if (!reader.readU16(&repeated)) return -1;  // bytes 6..7: the writer's copy, not used
  if (!reader.readU16(&minObjectSize)) return -1;
  out->minObjectSize = minObjectSize;

  uint8_t b = 0;
  if (!reader.readU8(&b)) return -1;
  out->optionByte = b;
  if (!reader.readU8(&b)) return -1;
  out->reservedByte = b;
  uint8_t columns = 0;
  uint8_t rows = 0;
  if (!reader.readU8(&columns)) return -1;
  if (!reader.readU8(&rows)) return -1;
  // Checked before they are stored: a record never holds a grid larger than
  // its mask, even after a failed decode.
  const bool gridFits = columns <= kMaxColumns && rows <= kMaxRows;
  if (gridFits) {
    out->columns = columns;
    out->rows = rows;
  }
  int32_t* const geometry[] = {&out->cellWidth, &out->cellHeight, &out->originX, &out->originY};
  for (int32_t* field : geometry) {
    if (!reader.readU8(&b)) return -1;
    *field = b;
  }
  if (!gridFits) return -1;
  if (rows == kBlockRowsFor120) out->imageHeight = kBlockImageHeight22Rows;

  return reader.readBitRows(&out->mask[0][0], kMaskStride, columns, rows) ? 0 : -1;
}

int encodeBlockConfig(const BlockConfig& config, uint8_t* buffer, int size, int* length) {
  if (length != nullptr) *length = 0;
  if (buffer == nullptr || size < kBlockEncodedSize) return -1;
  if (length != nullptr) *length = kBlockEncodedSize;
  std::memset(buffer, 0, kBlockEncodedSize);
  C_EncodeBitstream writer(buffer, kBlockEncodedSize);
  const uint32_t threshold = static_cast<uint32_t>(config.threshold) & 0xFFFFu;
  // The header takes 144 bits of the 4096: these writes cannot fail.
  bool ok = writer.putBits(static_cast<uint32_t>(config.magic) & 0xFFFFu, 16);
  ok = writer.putBits(static_cast<uint32_t>(config.version) & 0xFFFFu, 16) && ok;
  ok = writer.putBits(threshold, 16) && ok;
  ok = writer.putBits(threshold, 16) && ok;
  ok = writer.putBits(static_cast<uint32_t>(config.minObjectSize) & 0xFFFFu, 16) && ok;
  const int32_t bytes[] = {config.optionByte, config.reservedByte, config.columns,  config.rows,
                           config.cellWidth,  config.cellHeight,   config.originX, config.originY};
  for (int32_t v : bytes) ok = writer.putBits(static_cast<uint32_t>(v) & 0xFFu, 8) && ok;
  (void)ok;

  // The header carries columns and rows as they are; the mask is only ever
  // read inside its 45 x 35 capacity (a record beyond it does not decode).
  const int rows = config.rows < 0 ? 0 : (config.rows > kMaxRows ? kMaxRows : config.rows);
  const int columns = config.columns < 0 ? 0 : (config.columns > kMaxColumns ? kMaxColumns : config.columns);
  // At most 1575 bits after the header: always room.
  (void)writer.putBitRows(&config.mask[0][0], kMaskStride, static_cast<uint32_t>(columns), static_cast<uint32_t>(rows));
  return 0;
}

void defaultBlockConfig(BlockConfig* out, uint32_t algorithmId) {
  if (out == nullptr) return;
  C_VCAVideoFormat format;
  format.setFromVersion(algorithmId);
  out->magic = kBlockMagic;
  out->version = kBlockVersion;
  out->imageWidth = format.imageWidth;
  out->imageHeight = format.imageHeight;
  out->threshold = kDefaultThreshold;
  out->minObjectSize = kDefaultMinObjectSize;
  out->optionByte = kDefaultOptionByte;
  out->columns = format.columns;
  out->rows = format.rows;
  // Both take the cell width: formats with narrower cells get square ones.
  out->cellWidth = format.cellWidth;
  out->cellHeight = format.cellWidth;
  out->originX = format.originX;
  out->originY = format.originY;
  std::memset(out->mask, 1, sizeof(out->mask));
}

float thresholdToByte(float threshold) {
  const float shifted = threshold + 51.824f;
  if (shifted == 0.0f) return 0.0f;
  return 484.57f - 56.824f * std::log(shifted);
}

float byteToThreshold(float byte) { return std::exp((484.57f - byte) / 56.824f) - 51.824f; }

int clampThresholdByte(float byte) {
  if (std::isnan(byte)) return 255;
  if (byte < 0.0f) return 0;
  if (byte > 255.0f) return 255;
  return static_cast<int>(byte);
}

int clampThreshold(float threshold) {
  if (std::isnan(threshold)) return kMinThreshold;
  if (threshold < 5.0f) return kMinThreshold;
  if (threshold > 5000.0f) return kMaxThreshold;
  return static_cast<int>(threshold);
}
