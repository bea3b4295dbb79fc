// BlockConfig: the plug-in's working configuration of the motion block
// detector (cell grid, cell mask, threshold, minimum object size) and the grid
// capacities every motion record shares. A record header of its own, so that
// the editor and the display plane see the configuration without its codec
// (plugin/block_config.h).
#pragma once
#include <cstdint>

// Grid capacities of every motion record: at most 45 columns by 35 rows.
inline constexpr int kMaxColumns = 45;
inline constexpr int kMaxRows = 35;
inline constexpr int kMaskStride = kMaxColumns;  // row stride of every mask, whatever the columns
inline constexpr int kMaxCells = kMaxColumns * kMaxRows;
static_assert(kMaxCells == 1575);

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
