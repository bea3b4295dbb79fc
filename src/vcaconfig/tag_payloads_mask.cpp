// Shared pieces of the tag payloads: time units, the block mask sub-record
// and the camera-parameters tags 0 and 36.
#include <cmath>
#include <cstdint>

#include "foundation/rule_log.h"
#include "vcaconfig/tag_payloads.h"
#include "vcaconfig/vcaconfig_texts.h"

namespace {

// Converts stored times, block masks and camera parameters between their packed form and the
// records. Mask cells pass through readMaskCells and writeMaskCells, which rely on the columns and
// rows already being set in the mask, and setCell and cell give both directions one bit order.
// readCamera handles two layouts: tag 0 derives the scales from ratios and ends with a mask, while
// tag 36 stores the scales in a calibration block after an optional mask. Reader and writer must
// keep the same field order, since fields carry no labels.
constexpr uint32_t kTicksPerStoredNum = 5625;  // ticks = stored * 5625 / 16
constexpr uint32_t kTicksRound = 8;
constexpr uint32_t kTicksShift = 4;
constexpr uint64_t kStoredRound = 2812;
constexpr uint64_t kStoredMax = 0xFFFF;

// Scales have 24 fraction bits and tag 0 ratios have 16, so 16777216 means a scale of 1.0 and
// 98304 a ratio of 1.5.
constexpr float kScaleUnit = 16777216.0f;  // 2^24
constexpr float kRatioUnit = 65536.0f;     // 2^16
constexpr float kU32Limit = 4294967296.0f;

// trunc(value) as u32; values past the u32 range (and NaN) saturate, since a
// float-to-integer conversion out of range is undefined.
uint32_t truncU32(float value) {
  // The test is negated so that NaN, which fails every ordered comparison, gives 0 like a negative
  // value.
  if (!(value >= 0.0f)) return 0;
  if (value >= kU32Limit) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(value);
}

// Calibration block sizes (including the size field) from which the optional
// pairs are present.
constexpr uint16_t kCalibrationSecondExtended = 47;
// The fixed part takes 2 + 12 + 8 + 1 = 23 bytes, and one pair of i32 brings it to 31. The second
// pair gives 39. The extended fields add 16 bytes, hence 47 and 55.
constexpr uint16_t kCalibrationSecondPlain = 31;
constexpr uint16_t kCalibrationThirdExtended = 55;
constexpr uint16_t kCalibrationThirdPlain = 39;

bool readFourValues(C_BitReader& reader, VCACameraParameters* record) {
  return reader.readU16(record->value1) && reader.readU16(record->value2) && reader.readU16(record->value3) &&
         reader.readU16(record->value4);
}

bool writeFourValues(C_BitWriter& writer, const VCACameraParameters& record) {
  return writer.writeU16(record.value1) && writer.writeU16(record.value2) && writer.writeU16(record.value3) &&
         writer.writeU16(record.value4);
}

// Calibration block of tag 36:
//   u16 size (bytes, this field included); u32 calibration 1..3; u32 scale x;
//   u32 scale y; byte extended flags (bit 7: extended);
//   extended: u32, i32, i32, i32;
//   size >= 47 (extended) / 31: i32, i32;  size >= 55 / 39: i32, i32.
bool readCalibration(C_BitReader& reader, VCACameraParameters* record) {
  uint16_t size = 0;
  if (!reader.readU16(size)) return false;
  for (uint32_t& value : record->calibration) {
    if (!reader.readU32(value)) return false;
  }
  if (!reader.readU32(record->scaleX) || !reader.readU32(record->scaleY) || !reader.readU8(record->extendedFlags)) {
    return false;
  }
  const bool extended = (record->extendedFlags & kCameraExtendedFlag) != 0;
  if (extended) {
    if (!reader.readU32(record->extended0)) return false;
    for (int32_t& value : record->extended) {
      if (!reader.readI32(value)) return false;
    }
  }
  // The size serves only to choose the pairs. A size of 31 brings in the first pair when the
  // extended flag is clear and neither when it is set. An absent pair leaves the record's values
  // unchanged.
  if (size >= (extended ? kCalibrationSecondExtended : kCalibrationSecondPlain)) {
    if (!reader.readI32(record->second[0]) || !reader.readI32(record->second[1])) return false;
  }
  if (size >= (extended ? kCalibrationThirdExtended : kCalibrationThirdPlain)) {
    if (!reader.readI32(record->third[0]) || !reader.readI32(record->third[1])) return false;
  }
  return true;
}

bool writeCalibration(C_BitWriter& writer, const VCACameraParameters& record) {
  const bool extended = (record.extendedFlags & kCameraExtendedFlag) != 0;
  // Both pairs are written below whatever their values, so the size is the full one for the form.
  // Adding a field means changing this number too.
  if (!writer.writeU16(extended ? kCalibrationThirdExtended : kCalibrationThirdPlain)) return false;
  for (uint32_t value : record.calibration) {
    if (!writer.writeU32(value)) return false;
  }
  if (!writer.writeU32(record.scaleX) || !writer.writeU32(record.scaleY) || !writer.writeU8(record.extendedFlags)) {
    return false;
  }
  if (extended) {
    if (!writer.writeU32(record.extended0)) return false;
    for (int32_t value : record.extended) {
      if (!writer.writeI32(value)) return false;
    }
  }
  return writer.writeI32(record.second[0]) && writer.writeI32(record.second[1]) && writer.writeI32(record.third[0]) &&
         writer.writeI32(record.third[1]);
}

}  // namespace

// ------------------------------------------------------------ block mask

void VCABlockMask::setCell(uint32_t column, uint32_t row, bool value) {
  // Cells run row by row, high bit first. With 10 columns, column 3 of row 2 is bit 23: byte 2,
  // mask 0x01. Changing columns later moves every cell beyond row 0 to another bit.
  const uint64_t bit = static_cast<uint64_t>(row) * columns + column;
  // Guards the storage, not the grid: with 10 columns, column 10 of row 0 is the first cell of row
  // 1.
  if (bit >= uint64_t{kBlockMaskBytes} * 8) return;
  const auto mask = static_cast<uint8_t>(0x80u >> (bit % 8));
  if (value) {
    cells[bit / 8] = static_cast<uint8_t>(cells[bit / 8] | mask);
  } else {
    cells[bit / 8] = static_cast<uint8_t>(cells[bit / 8] & ~mask);
  }
}

bool VCABlockMask::cell(uint32_t column, uint32_t row) const {
  const uint64_t bit = static_cast<uint64_t>(row) * columns + column;
  if (bit >= uint64_t{kBlockMaskBytes} * 8) return false;
  return (cells[bit / 8] & (0x80u >> (bit % 8))) != 0;
}

// Copies by position, since a different column count puts the same cell on another bit. The
// destination keeps its size, and cells the source lacks become true: 4 by 2 into 6 by 3 copies 8
// cells and sets 10.
void copyBlockMask(const VCABlockMask& source, VCABlockMask& destination) {
  // The source may be the destination: read every cell before it changes.
  const VCABlockMask from = source;
  for (uint32_t row = 0; row < destination.rows; ++row) {
    for (uint32_t column = 0; column < destination.columns; ++column) {
      const bool inside = column < from.columns && row < from.rows;
      destination.setCell(column, row, inside ? from.cell(column, row) : true);
    }
  }
}

namespace tag_payload {

// Rounds to the nearest tick: stored 1 is 351.5625 ticks and gives 352. The largest stored value
// times 5625 still fits 32 bits.
uint32_t ticksFromStored(uint16_t stored) { return (uint32_t{stored} * kTicksPerStoredNum + kTicksRound) >> kTicksShift; }

uint16_t storedFromTicks(uint32_t ticks) {
  // Adds about half the divisor to round to nearest: 175 ticks give 0 and 176 give 1. The product
  // needs 64 bits, since ticks * 16 can pass the u32 range. Results above 0xFFFF saturate.
  const uint64_t stored = (uint64_t{ticks} * 16 + kStoredRound) / kTicksPerStoredNum;
  return static_cast<uint16_t>(stored > kStoredMax ? kStoredMax : stored);
}

bool readMaskCells(C_BitReader& reader, VCABlockMask* mask) {
  // The size may come straight from the payload, so it is tested before any cell is stored.
  if (uint32_t{mask->columns} * mask->rows > kBlockMaskMaxCells) return false;
  for (uint32_t row = 0; row < mask->rows; ++row) {
    for (uint32_t column = 0; column < mask->columns; ++column) {
      bool bit = false;
      if (!reader.readBool(bit)) return false;
      mask->setCell(column, row, bit);
    }
  }
  (void)reader.byteAlign();
  return true;
}

bool writeMaskCells(C_BitWriter& writer, const VCABlockMask& mask) {
  if (uint32_t{mask.columns} * mask.rows > kBlockMaskMaxCells) return false;
  for (uint32_t row = 0; row < mask.rows; ++row) {
    for (uint32_t column = 0; column < mask.columns; ++column) {
      if (!writer.writeBool(mask.cell(column, row))) return false;
    }
  }
  // Fills the last byte with zero bits, which the reader's byteAlign skips: 12 cells take two
  // bytes.
  writer.padToByte(false);
  return true;
}

// Block mask:
//   +---------+------+-------+--------+--------+--------+----------------+-------+-----------------+
//   | columns | rows | cellW | cellH  | originX| originY| columns x rows | align | [u16 p1, u16 p2]|
//   | byte    | byte | byte  | byte   | byte   | byte   | bits, MSB first|       | optional        |
//   +---------+------+-------+--------+--------+--------+----------------+-------+-----------------+
bool readBlockMask(C_BitReader& reader, VCABlockMask* mask, bool withPair) {
  if (!reader.readU8(mask->columns) || !reader.readU8(mask->rows) || !reader.readU8(mask->cellWidth) ||
      !reader.readU8(mask->cellHeight) || !reader.readU8(mask->originX) || !reader.readU8(mask->originY)) {
    return false;
  }
  if (!readMaskCells(reader, mask)) return false;
  if (withPair) {
    // The pair is optional, and its presence is known only from the bytes left. That works only
    // where the mask ends its payload.
    if (reader.bytesLeft() >= 4) {
      return reader.readU16(mask->pair1) && reader.readU16(mask->pair2);
    }
    mask->pair1 = 0;
    mask->pair2 = 0;
  }
  return true;
}

bool writeBlockMask(C_BitWriter& writer, const VCABlockMask& mask, bool withPair) {
  const uint32_t cells = uint32_t{mask.columns} * mask.rows;
  if (cells > kBlockMaskMaxCells) return false;  // the cell area holds no more
  if (!writer.writeU8(mask.columns) || !writer.writeU8(mask.rows) || !writer.writeU8(mask.cellWidth) ||
      !writer.writeU8(mask.cellHeight) || !writer.writeU8(mask.originX) || !writer.writeU8(mask.originY)) {
    return false;
  }
  if (!writeMaskCells(writer, mask)) return false;
  // A pair with either half 0 is left out, and a reader asking for the pair then gets 0 for both.
  if (withPair && mask.pair1 != 0 && mask.pair2 != 0) {
    return writer.writeU16(mask.pair1) && writer.writeU16(mask.pair2);
  }
  return true;
}

// Tag 0:
//   u16 value 1..4 | u32 calibration 1..3 | u32 ratio x | u32 ratio y | block mask
//   ratio = trunc(value / (scale * 2^-24) * 65536), single precision.
// Tag 36:
//   u16 value 1..4 | byte flags (bit 7: mask) | [block mask, no pair] | align |
//   calibration block (see readCalibration)
bool readCamera(C_BitReader& reader, VCACameraParameters* record, bool isTag36) {
  if (!isTag36) {
    bool ok = readFourValues(reader, record);
    uint32_t ratioX = 0;
    uint32_t ratioY = 0;
    if (ok) {
      for (uint32_t& value : record->calibration) ok = ok && reader.readU32(value);
      ok = ok && reader.readU32(ratioX) && reader.readU32(ratioY);
    }
    if (ok) {
      // A zero ratio would be a divisor below.
      if (ratioX == 0 || ratioY == 0) {
        ok = false;
      } else {
        // With value 100 and ratio 131072 (2.0), the scale is 50 * 2^24 = 838860800. A quotient of
        // 256 or more saturates. Double precision here could change the low bits.
        record->scaleX = truncU32(static_cast<float>(record->value1) /
                                  (static_cast<float>(ratioX) / kRatioUnit) * kScaleUnit);
        record->scaleY = truncU32(static_cast<float>(record->value2) /
                                  (static_cast<float>(ratioY) / kRatioUnit) * kScaleUnit);
      }
    }
    // The mask is tried even after the numbers failed and does not affect the result. As tag 0 has
    // no flags byte, the mask flag tells the caller whether a mask was read; it is only ever
    // added, so flags should start at 0.
    if (readBlockMask(reader, &record->mask, false)) record->flags = static_cast<uint8_t>(record->flags | kCameraMaskFlag);
    return ok;
  }
  if (!readFourValues(reader, record) || !reader.readU8(record->flags)) return false;
  // Asking for the pair here would swallow the first four bytes of the calibration block.
  if ((record->flags & kCameraMaskFlag) != 0 && !readBlockMask(reader, &record->mask, false)) {
    if (vcaLogIsOn(0)) vcaLogWrite(vcaconfig_texts::kSensitivityMaskFailed);
    return false;
  }
  (void)reader.byteAlign();
  if (!readCalibration(reader, record)) {
    if (vcaLogIsOn(0)) vcaLogWrite(vcaconfig_texts::kCameraParametersFailed);
    return false;
  }
  return true;
}

bool writeCamera0(C_BitWriter& writer, const VCACameraParameters& record) {
  // Both scales are divisors below, so they are tested before anything is written.
  if (record.scaleX == 0 || record.scaleY == 0) return false;
  if (!writeFourValues(writer, record)) return false;
  for (uint32_t value : record.calibration) {
    if (!writer.writeU32(value)) return false;
  }
  // Inverse of the step in readCamera: value 100 with a scale of 50.0 gives 2.0 * 65536 = 131072.
  const uint32_t ratioX =
      truncU32(static_cast<float>(record.value1) / (static_cast<float>(record.scaleX) / kScaleUnit) * kRatioUnit);
  const uint32_t ratioY =
      truncU32(static_cast<float>(record.value2) / (static_cast<float>(record.scaleY) / kScaleUnit) * kRatioUnit);
  // The mask is the last part of tag 0, so a trailing pair cannot be mistaken for another field;
  // readCamera leaves it unread.
  return writer.writeU32(ratioX) && writer.writeU32(ratioY) && writeBlockMask(writer, record.mask, true);
}

bool writeCamera36(C_BitWriter& writer, const VCACameraParameters& record) {
  if (!writeFourValues(writer, record) || !writer.writeU8(record.flags)) return false;
  // No pair here: the reader does not take one, and the calibration block follows.
  if ((record.flags & kCameraMaskFlag) != 0 && !writeBlockMask(writer, record.mask, false)) return false;
  writer.padToByte(false);
  return writeCalibration(writer, record);
}

}  // namespace tag_payload
