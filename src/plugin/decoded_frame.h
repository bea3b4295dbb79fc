// DecodedFrame: the record of the current metadata frame that the plug-in's
// metadata decoder fills and the detector, the intake and the display plane
// read: frame header values, status flags, alarm bits, the motion map and up
// to 64 objects with their shapes. A record header of its own, so that the
// drawing code sees the frame without the decoder.
#pragma once
#include <cstdint>

#include "plugin/block_config_record.h"

namespace ZelmovPlus {

// The motion map has the configuration's largest grid.
inline constexpr int kMapColumns = kMaxColumns;
inline constexpr int kMapRows = kMaxRows;
inline constexpr int kMaxObjects = 64;
inline constexpr int kMaxChainCodes = 1000;
inline constexpr int kChainCodeBytes = kMaxChainCodes / 2;  // two 3-bit codes a byte
inline constexpr int kMaxObjectValues = 4;                  // type-2 and type-3 lists
inline constexpr int kStatusFlags = 5;
static_assert(kMapColumns == 45 && kMapRows == 35);

struct MotionMap {
  int32_t valid;   // 1: a map of the expected kind arrived since the last frame header or evaluation
  int32_t levels;  // 1: one byte per cell, else one bit per cell
  int32_t columns;
  int32_t rows;
  int32_t cellWidth;
  int32_t cellHeight;
  int32_t originX;
  int32_t originY;
  uint8_t cells[kMapRows][kMapColumns];  // row stride 45 whatever the columns
};

struct ObjectShape {
  int32_t x0, y0, x1, y1;  // box in frame image pixels
  int32_t centreX, centreY;
  int32_t valid;
  int32_t chainStartX, chainStartY;
  uint8_t codes[kChainCodeBytes];  // code i in byte i / 2, the even one in the high nibble
  uint32_t codeCount;
};

struct ObjectPair {
  int32_t valid;
  float a;
  float b;
};

struct ObjectRecord {
  uint32_t id;
  uint32_t area;  // of the property-type-4 shape
  ObjectShape outerShape;
  uint32_t outerShapeWord;
  ObjectShape shape;
  ObjectPair coarse;  // property type 1, quarters
  ObjectPair fine;    // property type 0, sixteenths
  int32_t alarm;
  float value;  // thousandths as read
  int32_t valuePresent;
  int32_t cross;
  uint32_t type2Count;
  uint32_t type2Values[kMaxObjectValues];
  uint32_t type3Count;
  uint32_t type3Values[kMaxObjectValues];
};

struct DecodedFrame {
  uint32_t headerValue;
  uint32_t imageWidth;
  uint32_t imageHeight;
  uint32_t alarmBits;  // the stream's; the own decision writes 128 or 0 here
  int32_t status[kStatusFlags];  // from status bits 6, 4, 5, 3, 0
  MotionMap motionMap;
  uint32_t objectCount;
  ObjectRecord objects[kMaxObjects];
};

}  // namespace ZelmovPlus
