// Grid records of the metadata stream: a value per cell of the analysis grid.
// Motion map (type 3), block tracking map (49), polar block tracking map (52),
// the 17-bit grid (71), the 1-bit grid (72) and the illumination map (77).
//
// Every grid starts with a header: a size code s and six fields of 4s + 4
// bits each, in this order: columns, rows, cell height, cell width, origin x,
// origin y. The size code has 3 bits in the motion map (fields of 4..32 bits)
// and 2 bits elsewhere (4..16 bits). Cells follow row by row.
//
// The grid size comes from the network: it is held against the result's
// arrays after the header and before any cell, and a grid beyond the limits
// is refused (with a line in the library log for the four grids that have
// one) without a cell written. Header fields are written as they are read.
#pragma once
#include <cstdint>

#include "foundation/bit_stream.h"

inline constexpr uint32_t kVCDGridMaxColumns = 128;
inline constexpr uint32_t kVCDGridMaxRows = 128;
inline constexpr uint32_t kVCDType71MaxCells = 9020;
inline constexpr uint32_t kVCDType72MaxCells = 4320;
inline constexpr uint32_t kVCDIlluminationMaxCells = 9020;
inline constexpr uint32_t kVCDPolarFlagBytes = kVCDGridMaxColumns / 8;  // one bit per cell
inline constexpr uint32_t kVCDPolarRadiusBits = 2;
inline constexpr uint32_t kVCDPolarAngleBits = 5;
static_assert(kVCDGridMaxColumns == 128 && kVCDGridMaxRows == 128);
static_assert(kVCDType71MaxCells == 9020 && kVCDType72MaxCells == 4320 && kVCDIlluminationMaxCells == 9020);

// The six geometry fields of a grid header, widened to 32 bits.
struct VCDGridHeader {
  uint32_t columns;
  uint32_t rows;
  uint32_t cellHeight;
  uint32_t cellWidth;
  uint32_t originX;
  uint32_t originY;
};

// Type 3.
//   byteCells:1 s:3 header:6*(4s+4) [align (byte cells)] cells:8 or 1 each, align
struct VCDMotionMap {
  uint32_t columns;
  uint32_t rows;
  uint32_t cellHeight;
  uint32_t cellWidth;
  uint32_t originX;
  uint32_t originY;
  bool byteCells;  // each cell a motion level, else one bit
  uint8_t cell[kVCDGridMaxRows][kVCDGridMaxColumns];
};

// Type 49.
//   s:2 header:6*(4s+4) align {valid:1 dx:9 dy:9 (two's complement) value:13}* align
struct VCDBlockTrackingMap {
  uint32_t columns;
  uint32_t rows;
  uint32_t cellHeight;
  uint32_t cellWidth;
  uint32_t originX;
  uint32_t originY;
  bool valid[kVCDGridMaxRows][kVCDGridMaxColumns];
  int16_t dx[kVCDGridMaxRows][kVCDGridMaxColumns];
  int16_t dy[kVCDGridMaxRows][kVCDGridMaxColumns];
  uint16_t value[kVCDGridMaxRows][kVCDGridMaxColumns];
};

// Type 52.
//   s:2 header:6*(4s+4) radiusBits:4 (=2) angleBits:4 (=5) extra:14 align
//   {valid:1 [flag:1 radius:2 angle:5 (valid)]}* align
struct VCDPolarBlockTrackingMap {
  uint32_t columns;
  uint32_t rows;
  uint32_t cellHeight;
  uint32_t cellWidth;
  uint32_t originX;
  uint32_t originY;
  uint8_t cell[kVCDGridMaxRows][kVCDGridMaxColumns];  // valid << 7 | radius << 5 | angle, 0 when invalid
  uint8_t flags[kVCDGridMaxRows][kVCDPolarFlagBytes];  // bit (column mod 8) of byte [row][column / 8]
  uint8_t radiusBits;
  uint8_t angleBits;
  uint16_t extra;  // stored, not interpreted
};

struct VCDType71Cell {
  uint8_t bit;  // 0 or 1
  uint8_t a;
  uint8_t b;
};

// Type 71. The caller points `cells` at room for kVCDType71MaxCells cells.
//   s:2 align header:6*(4s+4) extra:16 {bit:1 a:8 b:8}* align
struct VCDType71Map {
  uint16_t columns;
  uint16_t rows;
  uint16_t cellHeight;
  uint16_t cellWidth;
  uint16_t originX;
  uint16_t originY;
  uint16_t extra;  // stored, not interpreted
  VCDType71Cell* cells;
};

// Type 72. The caller points `cells` at room for kVCDType72MaxCells bytes.
//   s:2 align header:6*(4s+4) {bit:1}* align
struct VCDType72Map {
  uint16_t columns;
  uint16_t rows;
  uint16_t cellHeight;
  uint16_t cellWidth;
  uint16_t originX;
  uint16_t originY;
  uint8_t* cells;  // one byte (0 or 1) per cell, row by row
};

// Type 77. The caller points `cells` at room for kVCDIlluminationMaxCells bytes.
//   s:2 align header:6*(4s+4) cells:8 each
struct VCDIlluminationMap {
  uint32_t columns;
  uint32_t rows;
  uint32_t cellHeight;
  uint32_t cellWidth;
  uint32_t originX;
  uint32_t originY;
  uint8_t* cells;  // row by row
};

namespace vcd_payload {

// Each reads one grid payload. False for a header or cell the payload lacks
// (the cells read before stay), for a grid beyond its limits (logged, no cell
// written) and, for types 71, 72 and 77, for a null cell array (nothing read).
// Cells outside the grid's columns and rows keep their values.
[[nodiscard]] bool readMotionMap(C_BitReader& r, VCDMotionMap& map);
[[nodiscard]] bool readBlockTrackingMap(C_BitReader& r, VCDBlockTrackingMap& map);
// Also false, without a message, when the radius width is not 2 or the angle
// width not 5.
[[nodiscard]] bool readPolarBlockTrackingMap(C_BitReader& r, VCDPolarBlockTrackingMap& map);
[[nodiscard]] bool readType71Map(C_BitReader& r, VCDType71Map& map);
[[nodiscard]] bool readType72Map(C_BitReader& r, VCDType72Map& map);
[[nodiscard]] bool readIlluminationMap(C_BitReader& r, VCDIlluminationMap& map);

}  // namespace vcd_payload
