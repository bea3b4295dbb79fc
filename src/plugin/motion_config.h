// The motion configuration: the full detector configuration that host and
// device exchange when it is not in the block format. A version word and
// tagged records decode into one MotionConfig per plug-in object; the plug-in
// edits only the part its block configuration covers (grid, mask, threshold,
// minimum size, option byte) and encodes the rest back unchanged in meaning.
#pragma once
#include <cstdint>

#include "plugin/block_config.h"

// Capacities of the item block's lists.
inline constexpr int kMotionFieldCapacity = 16;
inline constexpr int kMotionFieldPointCapacity = 16;  // the format allows up to 35
inline constexpr int kMotionFieldMinPoints = 3;
inline constexpr int kMotionFieldMaxPoints = 35;
inline constexpr int kMotionRangeCapacity = 16;   // range lists A, B and D
inline constexpr int kMotionRangeCapacityC = 32;  // range list C
inline constexpr int kMotionTimerCapacity = 16;
inline constexpr int kMotionIdCapacity = 16;
inline constexpr int kMotionRuleCapacity = 16;
inline constexpr int kMotionRuleValueCapacity = 9;
inline constexpr int kMotionRuleLinkCapacity = 16;  // tag 0x1001 records of one call
static_assert(kMotionFieldPointCapacity <= kMotionFieldMaxPoints);

// Version families the format accepts: the new layout (grid record, tag 8)
// and the two old ones (camera record, tag 0).
inline constexpr uint16_t kMotionFamilyNew = 0x7A51;
inline constexpr uint16_t kMotionFamilyOld1 = 0x0001;
inline constexpr uint16_t kMotionFamilyOld2 = 0x0002;

struct MotionGrid {
  uint16_t columns;
  uint16_t rows;
  uint16_t cellWidth;
  uint16_t cellHeight;
  uint16_t originX;
  uint16_t originY;
};

struct MotionField {
  uint16_t id;
  int32_t valueB;
  int32_t valueA;
  float debounceTime;  // seconds
  uint16_t pointCount;
  uint16_t x[kMotionFieldPointCapacity];
  uint16_t y[kMotionFieldPointCapacity];
};

struct MotionRange {
  uint16_t id;
  float low;
  float high;
};

template <int Capacity>
struct MotionRangeList {
  uint16_t count;
  MotionRange entries[Capacity];
};

struct MotionTimer {
  uint16_t id;
  float value;
  float hundredths;
};

struct MotionTimerList {
  uint16_t count;
  MotionTimer entries[kMotionTimerCapacity];
};

struct MotionIdList {
  uint16_t count;
  uint16_t ids[kMotionIdCapacity];
};

struct MotionRuleList {
  uint16_t count;
  uint16_t key[kMotionRuleCapacity];
  uint16_t valueCount[kMotionRuleCapacity];
  uint16_t values[kMotionRuleValueCapacity][kMotionRuleCapacity];  // value i of rule r at [i][r]
};

// Everything the records carry; "time" values are seconds, angles radians.
//
// The format gives many values no meaning beyond their place and scale in a
// record (g1..g5, p1..p20, c1..c3, d1, d2, w1, w2, o1..o3, f1..f6), so they
// keep those names; the plug-in carries them through (the settings packets
// copy f1..f5). Their stored forms are drawn at the readers in
// motion_config.cpp.
struct MotionItems {
  float g1, g2, g3, g4, g5;  // tag 15: g1 in twelfths, g2 and g3 in hundredths
  // tag 14
  float p1, p2, p3, p4, p5, p6, p7, p8, p9, p10;
  uint16_t p11, p12, p13, p14;
  float p15, p16, p17;
  uint16_t p18, p19;
  float p20;
  MotionGrid grid;                          // tags 0 and 8
  uint8_t areaMask[kMaxRows][kMaskStride];  // tag 0
  float angleA, angleB;                     // tag 0
  float c1, c2, c3;                         // tag 0, 16.16 fixed point
  float d1, d2;                             // tag 0, hundredths
  uint16_t w1, w2;                          // tag 0
  int32_t o1;                               // tag 9, flag bit 7
  float optionValue;
  int32_t o2;                                   // flag bit 6
  int32_t o3;                                   // flag bit 5
  int32_t f1, f2, f3, f4, f5;                   // tags 1 and 18: bits 6, 5, 4, 3, 0 of the first flag byte
  int32_t f6;                                   // bit 7 of the second flag byte
  uint8_t detectorMask[kMaxRows][kMaskStride];  // tags 1 and 18
  float detectorValue;
  uint16_t detectorWord;
  uint16_t blockColumns, blockRows;          // tag 8
  uint8_t blockMask[kMaxRows][kMaskStride];  // tag 8
  float threshold;
  uint8_t optionByte;  // tags 8 and 18
  uint16_t minObjectSize;
  uint16_t imageWidth, imageHeight;
  uint16_t fieldCount;  // tag 2
  MotionField fields[kMotionFieldCapacity];
  MotionRangeList<kMotionRangeCapacity> rangesA;   // tag 3
  MotionRangeList<kMotionRangeCapacity> rangesB;   // tag 4
  MotionRangeList<kMotionRangeCapacityC> rangesC;  // tag 5
  MotionRangeList<kMotionRangeCapacity> rangesD;   // tag 6
  MotionTimerList timers;                          // tag 10
  MotionIdList ids1, ids2;                         // tags 11, 12
  MotionRuleList rules;                            // tags 0x1000, 0x1001
  uint16_t pairWord;                               // tag 13
  uint8_t pairByte;
};

// Decodes a motion configuration from host bytes (any content, any length).
// On entry *length is the number of bytes; on success it becomes the offset
// at which the walk stopped. With `version`, the first four bytes are the
// version word (stored before its family is checked). -1 for a null pointer,
// length 0, eight leading zero bytes, a version of another family, a record
// longer than the bytes left, a grid over 45 x 35, mask bits past the end, or
// a list entry that does not fit its list; what was read before the failure
// stays in `items` (the lists' counts are reset first, every other member
// keeps its value until a record overwrites it). Never reads past *length
// bytes, never writes past a list.
[[nodiscard]] int decodeMotionConfig(const uint8_t* data, uint32_t* length, uint32_t* version, MotionItems* items);

// Encodes the items with `version`'s layout into `buffer` (cleared first).
// 0 with *length = bytes written, end mark included; -1 for an unknown family
// (nothing written), a record without room (the records before it stay, and
// *length stays 0), a field with a point count outside 3..16, a third range
// list C reference in one rule, or a count or grid beyond its capacity.
[[nodiscard]] int encodeMotionConfig(uint32_t version, const MotionItems& items, uint8_t* buffer, uint32_t size,
                                     uint32_t* length);

struct MotionConfig {
  int32_t type;  // display mode: which record the block configuration maps to
  uint32_t algorithmId;
  uint32_t versionWord;
  MotionItems items;

  // Algorithm id, version word and every item 0; the type stays.
  void clear();
  // Decodes `size` bytes with the version word into versionWord. The result
  // of decodeMotionConfig (callers may ignore it: the record keeps what was
  // read).
  int decode(const uint8_t* data, uint32_t size);
  // Encodes versionWord and the items into the host's buffer: the length, or
  // -1 when the encoder fails.
  [[nodiscard]] int encode(uint8_t* buffer, uint32_t size) const;

  // The grid and the image size (when the items hold one), then by type:
  // 1 option byte, minimum size, threshold and the block mask; 2 the area
  // mask; 3 the detector mask; other types only the grid.
  void toBlockConfig(BlockConfig* out) const;
  // By type: 1 image size, block grid and grid, option byte, minimum size,
  // threshold and the mask into the block mask; 2 grid size and the area
  // mask; 3 grid size and the detector mask; other types nothing.
  void fromBlockConfig(const BlockConfig& in);
};
