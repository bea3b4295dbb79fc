// Payloads of the field tags (2, 20, 21), the motion configuration (18 and
// its older form 1), the script tag (17) and the text tags (19, 22).
#include <cstring>

#include "vcaconfig/huffman_code.h"
#include "vcaconfig/tag_payloads.h"

namespace {

constexpr uint32_t kField2MinPoints = 3;
constexpr uint32_t kField20MinPoints = 2;
constexpr uint32_t kField21MinPoints = 2;

// The optional triple behind a field: read when any byte remains, else 0.
bool readTriple(C_BitReader& reader, VCAField* record) {
  if (reader.bytesLeft() == 0) {
    record->triple[0] = record->triple[1] = record->triple[2] = 0;
    return true;
  }
  return reader.readU16(record->triple[0]) && reader.readU16(record->triple[1]) && reader.readU16(record->triple[2]);
}

// Written when the third value is non-zero.
bool writeTriple(C_BitWriter& writer, const VCAField& record) {
  if (record.triple[2] == 0) return true;
  return writer.writeU16(record.triple[0]) && writer.writeU16(record.triple[1]) && writer.writeU16(record.triple[2]);
}

bool readPoints(C_BitReader& reader, VCAField* record, bool withValue) {
  for (uint32_t i = 0; i < record->pointCount; ++i) {
    VCAFieldPoint& point = record->points[i];
    if (!reader.readI32(point.x) || !reader.readI32(point.y)) return false;
    if (withValue && !reader.readU16(point.value)) return false;
  }
  return true;
}

bool writePoints(C_BitWriter& writer, const VCAField& record, bool withValue) {
  for (uint32_t i = 0; i < record.pointCount; ++i) {
    const VCAFieldPoint& point = record.points[i];
    if (!writer.writeI32(point.x) || !writer.writeI32(point.y)) return false;
    if (withValue && !writer.writeU16(point.value)) return false;
  }
  return true;
}

bool readTime(C_BitReader& reader, uint32_t* ticks) {
  uint16_t stored = 0;
  if (!reader.readU16(stored)) return false;
  *ticks = tag_payload::ticksFromStored(stored);
  return true;
}

}  // namespace

namespace tag_payload {

// Tag 2:  u16 id | u16 time | byte a | byte b | byte n (3..16) | byte 0 |
//         n x {i32 x, i32 y} | [u16, u16, u16]
bool readField2(C_BitReader& reader, VCAField* record) {
  uint8_t reserved = 0;
  if (!reader.readU16(record->fieldId) || !readTime(reader, &record->time) || !reader.readU8(record->valueA) ||
      !reader.readU8(record->valueB) || !reader.readU8(record->pointCount)) {
    return false;
  }
  if (record->pointCount > kFieldMaxPoints) return false;
  return reader.readU8(reserved) && readPoints(reader, record, false) && readTriple(reader, record);
}

bool writeField2(C_BitWriter& writer, const VCAField& record) {
  if (record.pointCount < kField2MinPoints || record.pointCount > kFieldMaxPoints) return false;
  return writer.writeU16(record.fieldId) && writer.writeU16(storedFromTicks(record.time)) &&
         writer.writeU8(record.valueA) && writer.writeU8(record.valueB) && writer.writeU8(record.pointCount) &&
         writer.writeU8(uint8_t{0}) && writePoints(writer, record, false) && writeTriple(writer, record);
}

// Tag 20: u16 id | u16 time | byte a | byte n (2..16) | byte b | byte 0 |
//         n x {i32 x, i32 y} | [u16, u16, u16]
bool readField20(C_BitReader& reader, VCAField* record) {
  uint8_t reserved = 0;
  if (!reader.readU16(record->fieldId) || !readTime(reader, &record->time) || !reader.readU8(record->valueA) ||
      !reader.readU8(record->pointCount)) {
    return false;
  }
  if (record->pointCount < kField20MinPoints || record->pointCount > kFieldMaxPoints) return false;
  return reader.readU8(record->valueB) && reader.readU8(reserved) && readPoints(reader, record, false) &&
         readTriple(reader, record);
}

bool writeField20(C_BitWriter& writer, const VCAField& record) {
  if (record.pointCount < kField20MinPoints || record.pointCount > kFieldMaxPoints) return false;
  return writer.writeU16(record.fieldId) && writer.writeU16(storedFromTicks(record.time)) &&
         writer.writeU8(record.valueA) && writer.writeU8(record.pointCount) && writer.writeU8(record.valueB) &&
         writer.writeU8(uint8_t{0}) && writePoints(writer, record, false) && writeTriple(writer, record);
}

// Tag 21: u16 id | u16 time | byte a | byte b | byte c | byte n (2..8) |
//         n x {i32 x, i32 y, u16 value} | [byte d] | [u16, u16, u16]
bool readField21(C_BitReader& reader, VCAField* record) {
  if (!reader.readU16(record->fieldId) || !readTime(reader, &record->time) || !reader.readU8(record->valueA) ||
      !reader.readU8(record->valueB) || !reader.readU8(record->valueC) || !reader.readU8(record->pointCount)) {
    return false;
  }
  if (record->pointCount > kField21MaxPoints) return false;
  if (!readPoints(reader, record, true)) return false;
  record->valueD = 0;
  if (reader.bytesLeft() == 0) {
    record->triple[0] = record->triple[1] = record->triple[2] = 0;
    return true;
  }
  return reader.readU8(record->valueD) && readTriple(reader, record);
}

bool writeField21(C_BitWriter& writer, const VCAField& record) {
  if (record.pointCount < kField21MinPoints || record.pointCount > kField21MaxPoints) return false;
  return writer.writeU16(record.fieldId) && writer.writeU16(storedFromTicks(record.time)) &&
         writer.writeU8(record.valueA) && writer.writeU8(record.valueB) && writer.writeU8(record.valueC) &&
         writer.writeU8(record.pointCount) && writePoints(writer, record, true) && writer.writeU8(record.valueD) &&
         writeTriple(writer, record);
}

// Tag 17: byte kind | u16 value | byte encoding | script bytes to the end
bool readScriptHeader(C_BitReader& reader, VCAScriptHeader* record) {
  if (!reader.readU8(record->kind) || !reader.readU16(record->value) || !reader.readU8(record->encoding)) return false;
  C_BitReader script = reader;
  script.rebase();
  record->script = script;
  return true;
}

bool readScript(C_BitReader& reader, VCAScript* record) {
  if (!reader.readU8(record->kind) || !reader.readU16(record->value) || !reader.readU8(record->encoding)) return false;
  const uint32_t n = reader.bytesLeft();
  if (n > kScriptMaxBytes) return false;
  if (!reader.readBytes(record->bytes, n)) return false;
  record->length = n;
  return true;
}

bool writeScript(C_BitWriter& writer, const VCAScript& record) {
  if (record.length > kScriptMaxBytes) return false;
  return writer.writeU8(record.kind) && writer.writeU16(record.value) && writer.writeU8(record.encoding) &&
         writer.writeBytes(record.bytes, record.length);
}

// Tag 18: byte n | n name bytes | byte a | u16 b | byte c | byte columns |
//         byte rows | cells (bits) | align | [cellW, cellH, originX, originY]
// Tag 1:  byte n | n name bytes | byte a | u16 b | cells of the record's grid | align
bool readTag18(C_BitReader& reader, VCATag18* record, bool olderForm) {
  if (!reader.readU8(record->nameLength) || !reader.readBytes(record->name, record->nameLength) ||
      !reader.readU8(record->valueA) || !reader.readU16(record->valueB)) {
    return false;
  }
  VCABlockMask& grid = record->grid;
  if (!olderForm) {
    if (!reader.readU8(record->valueC) || !reader.readU8(grid.columns) || !reader.readU8(grid.rows)) return false;
  }
  if (!readMaskCells(reader, &grid)) return false;
  if (olderForm) return true;
  if (reader.bytesLeft() < 4) {
    grid.cellWidth = kTag18DefaultGeometry[0];
    grid.cellHeight = kTag18DefaultGeometry[1];
    grid.originX = kTag18DefaultGeometry[2];
    grid.originY = kTag18DefaultGeometry[3];
    return true;
  }
  return reader.readU8(grid.cellWidth) && reader.readU8(grid.cellHeight) && reader.readU8(grid.originX) &&
         reader.readU8(grid.originY);
}

namespace {
bool writeTag18Head(C_BitWriter& writer, const VCATag18& record) {
  return writer.writeU8(record.nameLength) && writer.writeBytes(record.name, record.nameLength) &&
         writer.writeU8(record.valueA) && writer.writeU16(record.valueB);
}

}  // namespace

bool writeTag18(C_BitWriter& writer, const VCATag18& record) {
  const VCABlockMask& grid = record.grid;
  if (uint32_t{grid.columns} * grid.rows > kBlockMaskMaxCells) return false;
  if (!writeTag18Head(writer, record) || !writer.writeU8(record.valueC) || !writer.writeU8(grid.columns) ||
      !writer.writeU8(grid.rows) || !writeMaskCells(writer, grid)) {
    return false;
  }
  const bool standard = grid.cellWidth == kTag18DefaultGeometry[0] && grid.cellHeight == kTag18DefaultGeometry[1] &&
                        grid.originX == kTag18DefaultGeometry[2] && grid.originY == kTag18DefaultGeometry[3];
  if (standard) return true;
  return writer.writeU8(grid.cellWidth) && writer.writeU8(grid.cellHeight) && writer.writeU8(grid.originX) &&
         writer.writeU8(grid.originY);
}

bool writeTag1(C_BitWriter& writer, const VCATag18& record) {
  return writeTag18Head(writer, record) && writeMaskCells(writer, record.grid);
}

// Tag 19: u16 x 3 | marker 0, code, 128 coded symbols, code, 16 coded symbols
bool readTag19(C_BitReader& reader, VCATag19* record) {
  for (uint16_t& value : record->values) {
    if (!reader.readU16(value)) return false;
  }
  return decodeVCDTextPair(reader, record->text1, record->text2);
}

bool writeTag19(C_BitWriter& writer, const VCATag19& record) {
  for (uint16_t value : record.values) {
    if (!writer.writeU16(value)) return false;
  }
  return encodeVCDTextPair(writer, record.text1, record.text2);
}

// Tag 22: u16 x 3 | marker 0, code, 192 coded symbols
bool readTag22(C_BitReader& reader, VCATag22* record) {
  for (uint16_t& value : record->values) {
    if (!reader.readU16(value)) return false;
  }
  return decodeVCDText(reader, record->text);
}

bool writeTag22(C_BitWriter& writer, const VCATag22& record) {
  for (uint16_t value : record.values) {
    if (!writer.writeU16(value)) return false;
  }
  return encodeVCDText(writer, record.text);
}

}  // namespace tag_payload

static_assert(kTag19Text1Size == kVcdTextPairFirst && kTag19Text2Size == kVcdTextPairSecond);
static_assert(kTag22TextSize == kVcdTextSingle);
