// The motion configuration codec and the copies between the motion and the
// block configuration.
#include "plugin/motion_config.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "foundation/byte_order.h"

namespace {

// Record tags.
constexpr uint16_t kTagCamera = 0;
constexpr uint16_t kTagDetectorOld = 1;
constexpr uint16_t kTagField = 2;
constexpr uint16_t kTagRangeA = 3;
constexpr uint16_t kTagRangeB = 4;
constexpr uint16_t kTagRangeC = 5;
constexpr uint16_t kTagRangeD = 6;
constexpr uint16_t kTagGrid = 8;
constexpr uint16_t kTagOptions = 9;
constexpr uint16_t kTagTimer = 10;
constexpr uint16_t kTagIds1 = 11;
constexpr uint16_t kTagIds2 = 12;
constexpr uint16_t kTagPair = 13;
constexpr uint16_t kTagParameters = 14;
constexpr uint16_t kTagGlobals = 15;
constexpr uint16_t kTagDetector = 18;
constexpr uint16_t kTagRule = 0x1000;
constexpr uint16_t kTagRuleLink = 0x1001;

constexpr uint32_t kHeaderSize = 4;   // u16 tag, u16 length
constexpr uint32_t kEndMarkSize = 4;  // tag 0, length 0
constexpr uint32_t kVersionSize = 4;
constexpr uint32_t kZeroProbe = 8;  // leading bytes that must not all be zero
constexpr uint32_t kRuleLinkLength = 6;
constexpr uint32_t kMaxPointCountByte = 32;  // point count - 3

// Fixed payload sizes of the written records (before mask bits).
constexpr uint32_t kCameraFixedSize = 2 + 2 + 2 + 2 + 4 + 4 + 4 + 4 + 4 + 6;
constexpr uint32_t kGridFixedSize = 2 + 2 + 1 + 2 + 2 + 6;
constexpr uint32_t kOptionsSize = 3;
constexpr uint32_t kParametersSize = 36;
constexpr uint32_t kGlobalsSize = 5;
constexpr uint32_t kRangeSize = 6;
constexpr uint32_t kTimerSize = 6;
constexpr uint32_t kIdSize = 2;
constexpr uint32_t kPairSize = 3;
static_assert(kCameraFixedSize == 34 && kGridFixedSize == 15);

// Cell geometry tag 18 leaves out when it has these values.
constexpr uint16_t kDefaultCellWidth = 5;
constexpr uint16_t kDefaultCellHeight = 5;
constexpr uint16_t kDefaultOriginX = 5;
constexpr uint16_t kDefaultOriginY = 6;

constexpr float kTwoPiF = 2.0f * std::numbers::pi_v<float>;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr float kTurnUnits = 4294967296.0f;  // 2^32 per turn
constexpr double kRangeCUnits = 65536.0;     // 65536 per turn

// r(x) = trunc(x + 0.5) stored in a field of `Unsigned`'s width: the low bits
// of the integer, as an integer store of the wide value keeps them. A NaN
// stores 0 and values past the 64-bit range saturate, so no conversion is
// ever undefined.
template <typename Unsigned, typename Real>
[[nodiscard]] Unsigned stored(Real x) {
  const Real rounded = x + Real(0.5);
  if (!(rounded == rounded)) return 0;
  if (rounded >= Real(9.2e18)) return static_cast<Unsigned>(INT64_MAX);
  if (rounded <= Real(-9.2e18)) return static_cast<Unsigned>(INT64_MIN);
  return static_cast<Unsigned>(static_cast<int64_t>(rounded));
}

// trunc(x) as an int32 without undefined conversions (NaN gives 0, values
// outside the range saturate).
[[nodiscard]] int32_t truncated(float x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0f) return INT32_MAX;
  if (x <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(x);
}

[[nodiscard]] bool knownFamily(uint32_t version) {
  const uint16_t family = static_cast<uint16_t>(version >> 16);
  return family == kMotionFamilyNew || family == kMotionFamilyOld1 || family == kMotionFamilyOld2;
}

[[nodiscard]] uint32_t maskBytes(uint32_t columns, uint32_t rows) { return (columns * rows + 7) / 8; }

// ------------------------------------------------------------------ reading

struct RuleLink {
  uint16_t combined;
  uint16_t first;
  uint16_t second;
};

// State of one decode call beside the item block.
//
// Fields are read through the working word of their width. A field that does
// not fit keeps that word's value, the last field of that width read in this
// call. The reader of a record runs over the whole rest of the buffer, not
// only the record: a record whose declared length is shorter than its fields
// reads on into the following bytes.
struct DecodeState {
  uint32_t gridColumns = 0;  // grid of the last tag 0 or tag 8 record
  uint32_t gridRows = 0;
  uint32_t linkCount = 0;
  RuleLink links[kMotionRuleLinkCapacity] = {};
  uint8_t word8 = 0;
  uint16_t word16 = 0;
  uint32_t word32 = 0;

  uint8_t u8(C_DecodeBitstream& in) {
    (void)in.readU8(&word8);
    return word8;
  }
  uint16_t u16(C_DecodeBitstream& in) {
    (void)in.readU16(&word16);
    return word16;
  }
  uint32_t u32(C_DecodeBitstream& in) {
    (void)in.readU32(&word32);
    return word32;
  }
};

// rows x columns mask bits, then padding to a byte. False when the bits run
// past the buffer (the cells read so far stay).
[[nodiscard]] bool readMask(C_DecodeBitstream& in, uint8_t (&cells)[kMaxRows][kMaskStride], uint32_t columns,
                            uint32_t rows) {
  return in.readBitRows(&cells[0][0], kMaskStride, columns, rows);
}

[[nodiscard]] bool gridFits(uint32_t columns, uint32_t rows) { return columns <= kMaxColumns && rows <= kMaxRows; }

// Tag 0, the old layout's camera record:
//
//   w1 w2 d1x100 d2x100 | angle a, angle b (2^32 per turn) | c1 c2 c3 (x65536)
//   u16 u16 u16  u16    | u32      u32                     | u32 u32 u32
//   | cols rows cellW cellH originX originY | area mask bits, padded
//   | byte x 6                               |
bool readCamera(C_DecodeBitstream& in, DecodeState& state, MotionItems& items) {
  items.w1 = state.u16(in);
  items.w2 = state.u16(in);
  items.d1 = static_cast<float>(state.u16(in)) * 0.01f;
  items.d2 = static_cast<float>(state.u16(in)) * 0.01f;
  items.angleA = static_cast<float>(state.u32(in)) * kTwoPiF / kTurnUnits;
  items.angleB = static_cast<float>(state.u32(in)) * kTwoPiF / kTurnUnits;
  items.c1 = static_cast<float>(state.u32(in)) / 65536.0f;
  items.c2 = static_cast<float>(state.u32(in)) / 65536.0f;
  items.c3 = static_cast<float>(state.u32(in)) / 65536.0f;
  MotionGrid grid{};
  grid.columns = state.u8(in);
  grid.rows = state.u8(in);
  grid.cellWidth = state.u8(in);
  grid.cellHeight = state.u8(in);
  grid.originX = state.u8(in);
  grid.originY = state.u8(in);
  // The grid is a byte each way, the masks 45 x 35: refuse before any bit.
  if (!gridFits(grid.columns, grid.rows)) return false;
  items.grid = grid;
  state.gridColumns = grid.columns;
  state.gridRows = grid.rows;
  return readMask(in, items.areaMask, grid.columns, grid.rows);
}

// Tag 8, the new layout's grid record:
//
//   imageW imageH option threshold minSize | cols rows cellW cellH oX oY | block mask bits
//   u16    u16    byte   u16       u16     | byte x 6                    | padded
bool readGrid(C_DecodeBitstream& in, DecodeState& state, MotionItems& items) {
  items.imageWidth = state.u16(in);
  items.imageHeight = state.u16(in);
  items.optionByte = state.u8(in);
  items.threshold = static_cast<float>(state.u16(in));
  items.minObjectSize = state.u16(in);
  const uint8_t columns = state.u8(in);
  const uint8_t rows = state.u8(in);
  const uint8_t cellWidth = state.u8(in);
  const uint8_t cellHeight = state.u8(in);
  const uint8_t originX = state.u8(in);
  const uint8_t originY = state.u8(in);
  if (!gridFits(columns, rows)) return false;
  items.blockColumns = columns;
  items.blockRows = rows;
  items.grid = MotionGrid{columns, rows, cellWidth, cellHeight, originX, originY};
  state.gridColumns = columns;
  state.gridRows = rows;
  return readMask(in, items.blockMask, columns, rows);
}

// Tags 1 and 18, the detector record:
//
//   k | k flag bytes | value | word | (tag 18: option cols rows) | detector mask bits
//   byte              byte    u16     byte   byte byte              over the call's grid
//
//   flag byte 0:  7   6   5   4   3   2   1   0       flag byte 1:  7  6..0
//                 -   f1  f2  f3  f4  -   -   f5                    f6 -
//
// Tag 18 may end with cell width, cell height, origin x, origin y; they are
// not read (the grid comes from tags 0 and 8).
bool readDetector(C_DecodeBitstream& in, DecodeState& state, uint16_t tag, MotionItems& items) {
  const uint8_t flagCount = state.u8(in);
  for (uint32_t i = 0; i < flagCount; ++i) {
    const uint8_t flags = state.u8(in);
    if (i == 0) {
      items.f1 = (flags >> 6) & 1;
      items.f2 = (flags >> 5) & 1;
      items.f3 = (flags >> 4) & 1;
      items.f4 = (flags >> 3) & 1;
      items.f5 = flags & 1;
    } else if (i == 1) {
      items.f6 = (flags >> 7) & 1;
    }
  }
  items.detectorValue = static_cast<float>(state.u8(in));
  items.detectorWord = state.u16(in);
  if (tag == kTagDetector) {
    items.optionByte = state.u8(in);
    (void)state.u8(in);  // columns and rows: the grid of tag 0 or 8 holds
    (void)state.u8(in);
  }
  return readMask(in, items.detectorMask, state.gridColumns, state.gridRows);
}

// Tag 2, a field: id, debounce x256 (u16), value a, value b (bytes), point
// count - 3 (byte, at most 32), then the points {u16 x; u16 y}.
bool readField(C_DecodeBitstream& in, DecodeState& state, MotionItems& items) {
  if (items.fieldCount >= kMotionFieldCapacity) return false;
  MotionField field{};
  field.id = state.u16(in);
  field.debounceTime = static_cast<float>(static_cast<double>(state.u16(in)) / 256.0);
  field.valueA = state.u8(in);
  field.valueB = state.u8(in);
  const uint8_t countByte = state.u8(in);
  if (countByte > kMaxPointCountByte) return false;
  // The record holds 16 points while the format allows 35: refuse the rest.
  const uint32_t points = countByte + static_cast<uint32_t>(kMotionFieldMinPoints);
  if (points > kMotionFieldPointCapacity) return false;
  field.pointCount = static_cast<uint16_t>(points);
  for (uint32_t i = 0; i < points; ++i) {
    field.x[i] = state.u16(in);
    field.y[i] = state.u16(in);
  }
  items.fields[items.fieldCount++] = field;
  return true;
}

// Tags 3 to 6: id, low x scale, high x scale (u16 each).
template <int Capacity>
bool readRange(C_DecodeBitstream& in, DecodeState& state, MotionRangeList<Capacity>& list, double scale) {
  if (list.count >= Capacity) return false;
  MotionRange& range = list.entries[list.count];
  range.id = state.u16(in);
  range.low = static_cast<float>(static_cast<double>(state.u16(in)) / scale);
  range.high = static_cast<float>(static_cast<double>(state.u16(in)) / scale);
  ++list.count;
  return true;
}

bool readTimer(C_DecodeBitstream& in, DecodeState& state, MotionTimerList& list) {
  if (list.count >= kMotionTimerCapacity) return false;
  MotionTimer& timer = list.entries[list.count];
  timer.id = state.u16(in);
  timer.value = static_cast<float>(state.u16(in));
  timer.hundredths = static_cast<float>(state.u16(in)) / 100.0f;
  ++list.count;
  return true;
}

bool readId(C_DecodeBitstream& in, DecodeState& state, MotionIdList& list) {
  if (list.count >= kMotionIdCapacity) return false;
  list.ids[list.count++] = state.u16(in);
  return true;
}

// Tag 14, old layout parameters (36 bytes).
void readParameters(C_DecodeBitstream& in, DecodeState& state, MotionItems& items) {
  items.p1 = static_cast<float>(state.u32(in)) / 100.0f;
  items.p2 = static_cast<float>(state.u8(in)) / 10.0f;
  items.p3 = static_cast<float>(state.u8(in)) / 10.0f;
  items.p4 = static_cast<float>(state.u8(in)) / 10.0f;
  items.p5 = static_cast<float>(state.u16(in)) / 10000.0f;
  items.p6 = static_cast<float>(state.u16(in)) / 100000.0f;
  items.p7 = static_cast<float>(state.u32(in)) / 1e8f;
  items.p8 = static_cast<float>(state.u32(in)) / 10.0f;
  items.p9 = static_cast<float>(state.u8(in)) / 100.0f;
  items.p10 = static_cast<float>(state.u32(in)) / 1e8f;
  items.p11 = state.u8(in);
  items.p12 = state.u8(in);
  items.p13 = state.u8(in);
  items.p14 = state.u8(in);
  items.p15 = static_cast<float>(state.u8(in)) / 100.0f;
  items.p16 = static_cast<float>(state.u16(in)) / 100.0f;
  items.p17 = static_cast<float>(state.u8(in)) / 10.0f;
  items.p18 = state.u8(in);
  items.p19 = state.u8(in);
  items.p20 = static_cast<float>(state.u16(in)) / 100.0f;
}

// Tag 0x1000: key, then up to nine u16 values to the end of the payload.
bool readRule(C_DecodeBitstream& in, DecodeState& state, uint32_t length, MotionRuleList& rules) {
  if (rules.count >= kMotionRuleCapacity || length % 2 != 0) return false;
  const uint32_t values = length / 2 - 1;
  if (values > kMotionRuleValueCapacity) return false;
  const uint32_t r = rules.count;
  rules.key[r] = state.u16(in);
  for (uint32_t i = 0; i < values; ++i) rules.values[i][r] = state.u16(in);
  rules.valueCount[r] = static_cast<uint16_t>(values);
  ++rules.count;
  return true;
}

// Tag 0x1001 links are applied after the walk: the first value equal to the
// combined id (rules in order, values in order) becomes `first` and `second`
// is appended to that rule.
bool applyLinks(const DecodeState& state, MotionRuleList& rules) {
  for (uint32_t l = 0; l < state.linkCount; ++l) {
    const RuleLink& link = state.links[l];
    bool applied = false;
    for (uint32_t r = 0; r < rules.count && !applied; ++r) {
      for (uint32_t i = 0; i < rules.valueCount[r]; ++i) {
        if (rules.values[i][r] != link.combined) continue;
        if (rules.valueCount[r] >= kMotionRuleValueCapacity) return false;
        rules.values[i][r] = link.first;
        rules.values[rules.valueCount[r]][r] = link.second;
        ++rules.valueCount[r];
        applied = true;
        break;
      }
    }
  }
  return true;
}

void clearCounts(MotionItems& items) {
  items.fieldCount = 0;
  items.rangesA.count = 0;
  items.rangesB.count = 0;
  items.rangesC.count = 0;
  items.rangesD.count = 0;
  items.timers.count = 0;
  items.ids1.count = 0;
  items.ids2.count = 0;
  items.rules.count = 0;
}

// ------------------------------------------------------------------ writing

// The writers put whole records into the buffer less its last four bytes,
// which the end mark keeps. Every record's room is tested before its header
// is written, so a record is either whole or absent.

// The header of a record with `payload` bytes; false when header and payload
// do not fit. Records start and end on a byte boundary.
[[nodiscard]] bool beginRecord(C_EncodeBitstream& out, uint16_t tag, uint32_t payload) {
  const uint32_t room = out.size() - out.bytePosition();
  if (payload > 0xFFFF || kHeaderSize > room || payload > room - kHeaderSize) return false;
  return out.putU16(tag) && out.putU16(payload);
}

[[nodiscard]] bool writeMask(C_EncodeBitstream& out, const uint8_t (&cells)[kMaxRows][kMaskStride], uint32_t columns,
                             uint32_t rows) {
  return out.putBitRows(&cells[0][0], kMaskStride, columns, rows);
}

[[nodiscard]] bool writeCamera(C_EncodeBitstream& out, const MotionItems& items) {
  const MotionGrid& g = items.grid;
  if (!gridFits(g.columns, g.rows)) return false;
  if (!beginRecord(out, kTagCamera, kCameraFixedSize + maskBytes(g.columns, g.rows))) return false;
  return out.putU16(items.w1) && out.putU16(items.w2) && out.putU16(stored<uint16_t>(items.d1 * 100.0f)) &&
         out.putU16(stored<uint16_t>(items.d2 * 100.0f)) &&
         out.putU32(stored<uint32_t>(items.angleA * kTurnUnits / kTwoPiF)) &&
         out.putU32(stored<uint32_t>(items.angleB * kTurnUnits / kTwoPiF)) &&
         out.putU32(stored<uint32_t>(items.c1 * 65536.0f)) && out.putU32(stored<uint32_t>(items.c2 * 65536.0f)) &&
         out.putU32(stored<uint32_t>(items.c3 * 65536.0f)) && out.putU8(g.columns) && out.putU8(g.rows) &&
         out.putU8(g.cellWidth) && out.putU8(g.cellHeight) && out.putU8(g.originX) && out.putU8(g.originY) &&
         writeMask(out, items.areaMask, g.columns, g.rows);
}

[[nodiscard]] bool writeGrid(C_EncodeBitstream& out, const MotionItems& items) {
  const MotionGrid& g = items.grid;
  if (!gridFits(items.blockColumns, items.blockRows)) return false;
  if (!beginRecord(out, kTagGrid, kGridFixedSize + maskBytes(items.blockColumns, items.blockRows))) return false;
  return out.putU16(items.imageWidth) && out.putU16(items.imageHeight) && out.putU8(items.optionByte) &&
         out.putU16(stored<uint16_t>(items.threshold)) && out.putU16(items.minObjectSize) && out.putU8(items.blockColumns) &&
         out.putU8(items.blockRows) && out.putU8(g.cellWidth) && out.putU8(g.cellHeight) && out.putU8(g.originX) &&
         out.putU8(g.originY) && writeMask(out, items.blockMask, items.blockColumns, items.blockRows);
}

[[nodiscard]] bool writeOptions(C_EncodeBitstream& out, const MotionItems& items) {
  const uint32_t flags = (items.o1 != 0 ? 0x80u : 0u) | (items.o2 != 0 ? 0x40u : 0u) | (items.o3 != 0 ? 0x20u : 0u);
  return beginRecord(out, kTagOptions, kOptionsSize) && out.putU8(flags) && out.putU16(stored<uint16_t>(items.optionValue));
}

[[nodiscard]] bool writeParameters(C_EncodeBitstream& out, const MotionItems& items) {
  const MotionItems& p = items;
  return beginRecord(out, kTagParameters, kParametersSize) && out.putU32(stored<uint32_t>(p.p1 * 100.0f)) &&
         out.putU8(stored<uint8_t>(p.p2 * 10.0f)) && out.putU8(stored<uint8_t>(p.p3 * 10.0f)) &&
         out.putU8(stored<uint8_t>(p.p4 * 10.0f)) && out.putU16(stored<uint16_t>(p.p5 * 10000.0f)) &&
         out.putU16(stored<uint16_t>(p.p6 * 100000.0f)) && out.putU32(stored<uint32_t>(p.p7 * 1e8f)) &&
         out.putU32(stored<uint32_t>(p.p8 * 10.0f)) && out.putU8(stored<uint8_t>(p.p9 * 100.0f)) &&
         out.putU32(stored<uint32_t>(p.p10 * 1e8f)) && out.putU8(p.p11) && out.putU8(p.p12) && out.putU8(p.p13) &&
         out.putU8(p.p14) && out.putU8(stored<uint8_t>(p.p15 * 100.0f)) && out.putU16(stored<uint16_t>(p.p16 * 100.0f)) &&
         out.putU8(stored<uint8_t>(p.p17 * 10.0f)) && out.putU8(p.p18) && out.putU8(p.p19) &&
         out.putU16(stored<uint16_t>(p.p20 * 100.0f));
}

// Which detector record a version takes: tag 1 or 18, one or two flag bytes.
struct DetectorLayout {
  uint16_t tag;
  uint32_t flagBytes;
};

[[nodiscard]] DetectorLayout detectorLayout(uint32_t version) {
  switch (version) {
    case 0x00010001:
    case 0x00020001:
    case 0x7A510004:
      return {kTagDetectorOld, 1};
    case 0x00010002:
    case 0x00020002:
    case 0x7A510005:
      return {kTagDetector, 1};
    default:
      return {kTagDetector, 2};
  }
}

[[nodiscard]] bool writeDetector(C_EncodeBitstream& out, uint32_t version, const MotionItems& items) {
  const MotionGrid& g = items.grid;
  if (!gridFits(g.columns, g.rows)) return false;
  const DetectorLayout layout = detectorLayout(version);
  const bool long18 = layout.tag == kTagDetector;
  const bool geometry = long18 && !(g.cellWidth == kDefaultCellWidth && g.cellHeight == kDefaultCellHeight &&
                                    g.originX == kDefaultOriginX && g.originY == kDefaultOriginY);
  const uint32_t payload =
      1 + layout.flagBytes + 1 + 2 + (long18 ? 3u : 0u) + maskBytes(g.columns, g.rows) + (geometry ? 4u : 0u);
  if (!beginRecord(out, layout.tag, payload)) return false;
  // Bit 1 is always set, bits 7 and 2 always clear.
  const uint32_t flags0 = (items.f1 != 0 ? 0x40u : 0u) | (items.f2 != 0 ? 0x20u : 0u) | (items.f3 != 0 ? 0x10u : 0u) |
                          (items.f4 != 0 ? 0x08u : 0u) | (items.f5 != 0 ? 0x01u : 0u) | 0x02u;
  bool ok = out.putU8(layout.flagBytes) && out.putU8(flags0);
  if (layout.flagBytes == 2) ok = ok && out.putU8(items.f6 != 0 ? 0x80u : 0u);
  ok = ok && out.putU8(stored<uint8_t>(items.detectorValue)) && out.putU16(items.detectorWord);
  if (long18) ok = ok && out.putU8(items.optionByte) && out.putU8(g.columns) && out.putU8(g.rows);
  ok = ok && writeMask(out, items.detectorMask, g.columns, g.rows);
  if (geometry) ok = ok && out.putU8(g.cellWidth) && out.putU8(g.cellHeight) && out.putU8(g.originX) && out.putU8(g.originY);
  return ok;
}

[[nodiscard]] bool writeGlobals(C_EncodeBitstream& out, const MotionItems& items) {
  return beginRecord(out, kTagGlobals, kGlobalsSize) && out.putU8(stored<uint8_t>(items.g1 * 12.0f)) &&
         out.putU8(stored<uint8_t>(items.g2 * 100.0f)) && out.putU8(stored<uint8_t>(items.g3 * 100.0f)) &&
         out.putU8(stored<uint8_t>(items.g4)) && out.putU8(stored<uint8_t>(items.g5));
}

[[nodiscard]] bool writeField(C_EncodeBitstream& out, const MotionField& field) {
  if (field.pointCount < kMotionFieldMinPoints || field.pointCount > kMotionFieldPointCapacity) return false;
  if (!beginRecord(out, kTagField, 7 + 4u * field.pointCount)) return false;
  bool ok = out.putU16(field.id) && out.putU16(stored<uint16_t>(static_cast<double>(field.debounceTime) * 256.0)) &&
            out.putU8(static_cast<uint32_t>(field.valueA)) && out.putU8(static_cast<uint32_t>(field.valueB)) &&
            out.putU8(field.pointCount - kMotionFieldMinPoints);
  for (uint32_t i = 0; i < field.pointCount && ok; ++i) ok = out.putU16(field.x[i]) && out.putU16(field.y[i]);
  return ok;
}

template <int Capacity>
[[nodiscard]] bool writeRanges(C_EncodeBitstream& out, uint16_t tag, const MotionRangeList<Capacity>& list, double scale) {
  if (list.count > Capacity) return false;
  for (uint32_t i = 0; i < list.count; ++i) {
    const MotionRange& range = list.entries[i];
    if (!beginRecord(out, tag, kRangeSize) || !out.putU16(range.id) ||
        !out.putU16(stored<uint16_t>(static_cast<double>(range.low) * scale)) ||
        !out.putU16(stored<uint16_t>(static_cast<double>(range.high) * scale))) {
      return false;
    }
  }
  return true;
}

[[nodiscard]] bool writeIds(C_EncodeBitstream& out, uint16_t tag, const MotionIdList& list) {
  if (list.count > kMotionIdCapacity) return false;
  for (uint32_t i = 0; i < list.count; ++i) {
    if (!beginRecord(out, tag, kIdSize) || !out.putU16(list.ids[i])) return false;
  }
  return true;
}

// Largest id of the old layout's lists, the rule keys and the rule values (at
// least 1): combined ids are numbered above it. The values count too, so that
// a combined id never equals a value of an earlier rule, which the reader
// would take for it.
[[nodiscard]] uint16_t largestId(const MotionItems& items, bool family2) {
  uint16_t k = 1;
  auto take = [&k](uint16_t id) { k = id > k ? id : k; };
  for (uint32_t i = 0; i < items.fieldCount; ++i) take(items.fields[i].id);
  for (uint32_t i = 0; i < items.rangesA.count; ++i) take(items.rangesA.entries[i].id);
  for (uint32_t i = 0; i < items.rangesB.count; ++i) take(items.rangesB.entries[i].id);
  for (uint32_t i = 0; i < items.rangesC.count; ++i) take(items.rangesC.entries[i].id);
  for (uint32_t i = 0; i < items.rangesD.count; ++i) take(items.rangesD.entries[i].id);
  if (family2) {
    for (uint32_t i = 0; i < items.timers.count; ++i) take(items.timers.entries[i].id);
    for (uint32_t i = 0; i < items.ids1.count; ++i) take(items.ids1.ids[i]);
    for (uint32_t i = 0; i < items.ids2.count; ++i) take(items.ids2.ids[i]);
  }
  for (uint32_t r = 0; r < items.rules.count; ++r) {
    take(items.rules.key[r]);
    const uint32_t n = items.rules.valueCount[r] < kMotionRuleValueCapacity ? items.rules.valueCount[r]
                                                                             : kMotionRuleValueCapacity;
    for (uint32_t i = 0; i < n; ++i) take(items.rules.values[i][r]);
  }
  return k;
}

[[nodiscard]] bool isRangeCId(const MotionItems& items, uint16_t value) {
  for (uint32_t i = 0; i < items.rangesC.count; ++i) {
    if (items.rangesC.entries[i].id == value) return true;
  }
  return false;
}

// Rules: a rule may name two range list C entries; the pair is written as a
// combined id (K + 1, K + 2, ...) and a tag 0x1001 record before the rule.
[[nodiscard]] bool writeRules(C_EncodeBitstream& out, const MotionItems& items, uint16_t k) {
  const MotionRuleList& rules = items.rules;
  for (uint32_t r = 0; r < rules.count; ++r) {
    if (rules.valueCount[r] > kMotionRuleValueCapacity) return false;
    uint16_t written[kMotionRuleValueCapacity];
    uint32_t count = 0;
    uint32_t references = 0;
    uint16_t heldBack = 0;
    for (uint32_t i = 0; i < rules.valueCount[r]; ++i) {
      const uint16_t value = rules.values[i][r];
      if (!isRangeCId(items, value)) {
        written[count++] = value;
        continue;
      }
      ++references;
      if (references == 1) {
        heldBack = value;
      } else if (references == 2) {
        if (k == UINT16_MAX) return false;  // no combined id left above every id
        ++k;
        written[count++] = k;
        if (!beginRecord(out, kTagRuleLink, kRuleLinkLength) || !out.putU16(k) || !out.putU16(heldBack) || !out.putU16(value)) {
          return false;
        }
      } else {
        return false;
      }
    }
    if (references == 1) written[count++] = heldBack;
    if (!beginRecord(out, kTagRule, 2 + 2 * count) || !out.putU16(rules.key[r])) return false;
    for (uint32_t i = 0; i < count; ++i) {
      if (!out.putU16(written[i])) return false;
    }
  }
  return true;
}

[[nodiscard]] bool writeOldLists(C_EncodeBitstream& out, const MotionItems& items, bool family2) {
  if (items.fieldCount > kMotionFieldCapacity || items.timers.count > kMotionTimerCapacity ||
      items.rules.count > kMotionRuleCapacity) {
    return false;
  }
  for (uint32_t i = 0; i < items.fieldCount; ++i) {
    if (!writeField(out, items.fields[i])) return false;
  }
  if (!writeRanges(out, kTagRangeA, items.rangesA, 100.0) || !writeRanges(out, kTagRangeB, items.rangesB, 256.0) ||
      !writeRanges(out, kTagRangeC, items.rangesC, kRangeCUnits / kTwoPi) ||
      !writeRanges(out, kTagRangeD, items.rangesD, 100.0)) {
    return false;
  }
  if (family2) {
    for (uint32_t i = 0; i < items.timers.count; ++i) {
      const MotionTimer& timer = items.timers.entries[i];
      if (!beginRecord(out, kTagTimer, kTimerSize) || !out.putU16(timer.id) || !out.putU16(stored<uint16_t>(timer.value)) ||
          !out.putU16(stored<uint16_t>(timer.hundredths * 100.0f))) {
        return false;
      }
    }
    if (!writeIds(out, kTagIds1, items.ids1) || !writeIds(out, kTagIds2, items.ids2)) return false;
  }
  return writeRules(out, items, largestId(items, family2));
}

}  // namespace

// Format: an optional big-endian u32 version word, then records
//
//   +--------+--------+---------------------+
//   | tag    | length | payload             |   ... ended by tag 0, length 0
//   | u16 BE | u16 BE | length bytes        |
//   +--------+--------+---------------------+
//
// The payload fields of each tag are drawn at their readers above.
int decodeMotionConfig(const uint8_t* data, uint32_t* length, uint32_t* version, MotionItems* items) {
  if (data == nullptr || length == nullptr || items == nullptr || *length == 0) return -1;
  const uint32_t size = *length;
  const uint32_t probe = size < kZeroProbe ? size : kZeroProbe;
  bool allZero = true;
  for (uint32_t i = 0; i < probe; ++i) allZero = allZero && data[i] == 0;
  if (allZero) return -1;

  clearCounts(*items);
  uint32_t position = 0;
  if (version != nullptr) {
    if (size < kVersionSize) return -1;
    *version = byte_order::loadBE32(data);
    if (!knownFamily(*version)) return -1;
    position = kVersionSize;
  }

  DecodeState state;
  while (size - position > kHeaderSize) {
    const uint16_t tag = byte_order::loadBE16(data + position);
    const uint32_t recordLength = byte_order::loadBE16(data + position + 2);
    if (recordLength == 0) break;
    if (recordLength > size - position - kHeaderSize) return -1;
    const uint32_t payload = position + kHeaderSize;
    C_DecodeBitstream in(data + payload, size - payload);
    bool ok = true;
    switch (tag) {
      case kTagCamera:
        ok = readCamera(in, state, *items);
        break;
      case kTagDetectorOld:
      case kTagDetector:
        ok = readDetector(in, state, tag, *items);
        break;
      case kTagField:
        ok = readField(in, state, *items);
        break;
      case kTagRangeA:
        ok = readRange(in, state, items->rangesA, 100.0);
        break;
      case kTagRangeB:
        ok = readRange(in, state, items->rangesB, 256.0);
        break;
      case kTagRangeC:
        ok = readRange(in, state, items->rangesC, kRangeCUnits / kTwoPi);
        break;
      case kTagRangeD:
        ok = readRange(in, state, items->rangesD, 100.0);
        break;
      case kTagGrid:
        ok = readGrid(in, state, *items);
        break;
      case kTagOptions: {
        const uint8_t flags = state.u8(in);
        items->o1 = (flags >> 7) & 1;
        items->o2 = (flags >> 6) & 1;
        items->o3 = (flags >> 5) & 1;
        items->optionValue = static_cast<float>(state.u16(in));
        break;
      }
      case kTagTimer:
        ok = readTimer(in, state, items->timers);
        break;
      case kTagIds1:
        ok = readId(in, state, items->ids1);
        break;
      case kTagIds2:
        ok = readId(in, state, items->ids2);
        break;
      case kTagPair:
        items->pairWord = state.u16(in);
        items->pairByte = state.u8(in);
        break;
      case kTagParameters:
        readParameters(in, state, *items);
        break;
      case kTagGlobals:
        items->g1 = static_cast<float>(state.u8(in)) / 12.0f;
        items->g2 = static_cast<float>(state.u8(in)) / 100.0f;
        items->g3 = static_cast<float>(state.u8(in)) / 100.0f;
        items->g4 = static_cast<float>(state.u8(in));
        items->g5 = static_cast<float>(state.u8(in));
        break;
      case kTagRule:
        ok = readRule(in, state, recordLength, items->rules);
        break;
      case kTagRuleLink:
        if (state.linkCount >= kMotionRuleLinkCapacity || recordLength != kRuleLinkLength) return -1;
        // A braced list evaluates its reads left to right.
        state.links[state.linkCount++] = RuleLink{state.u16(in), state.u16(in), state.u16(in)};
        break;
      default:
        break;  // tags 7, 16, 17 and unknown ones are skipped
    }
    if (!ok) return -1;
    position += kHeaderSize + recordLength;
  }
  if (!applyLinks(state, items->rules)) return -1;
  *length = position;
  return 0;
}

int encodeMotionConfig(uint32_t version, const MotionItems& items, uint8_t* buffer, uint32_t size,
                       uint32_t* length) {
  if (buffer == nullptr || length == nullptr || !knownFamily(version)) return -1;
  std::memset(buffer, 0, size);
  *length = 0;
  if (size < kEndMarkSize) return -1;
  const uint16_t family = static_cast<uint16_t>(version >> 16);
  const bool newLayout = family == kMotionFamilyNew;
  const bool family2 = family == kMotionFamilyOld2;

  C_EncodeBitstream out(buffer, size - kEndMarkSize);
  if (!out.putU32(version)) return -1;
  if (newLayout) {
    if (!writeGrid(out, items)) return -1;
  } else {
    if (!writeCamera(out, items)) return -1;
    if (family2 && !writeOptions(out, items)) return -1;
    if (!writeParameters(out, items)) return -1;
  }
  if (!writeDetector(out, version, items) || !writeGlobals(out, items)) return -1;
  if (!newLayout && !writeOldLists(out, items, family2)) return -1;
  if (newLayout || family2) {
    if (!beginRecord(out, kTagPair, kPairSize) || !out.putU16(items.pairWord) || !out.putU8(items.pairByte)) return -1;
  }
  // The end mark: the cleared four bytes behind the records.
  *length = out.bytePosition() + kEndMarkSize;
  return 0;
}

// ------------------------------------------------------------ MotionConfig

void MotionConfig::clear() {
  algorithmId = 0;
  versionWord = 0;
  std::memset(&items, 0, sizeof(items));
}

int MotionConfig::decode(const uint8_t* data, uint32_t size) {
  uint32_t length = size;
  return decodeMotionConfig(data, &length, &versionWord, &items);
}

int MotionConfig::encode(uint8_t* buffer, uint32_t size) const {
  uint32_t length = 0;
  if (encodeMotionConfig(versionWord, items, buffer, size, &length) != 0) return -1;
  return static_cast<int>(length);
}

void MotionConfig::toBlockConfig(BlockConfig* out) const {
  if (out == nullptr) return;
  out->columns = items.grid.columns;
  out->rows = items.grid.rows;
  out->cellWidth = items.grid.cellWidth;
  out->cellHeight = items.grid.cellHeight;
  out->originX = items.grid.originX;
  out->originY = items.grid.originY;
  // The grid's cells are pixels of this image; fromBlockConfig writes it back,
  // so a configuration that comes back unedited keeps its size. A
  // configuration without one (no grid record read) keeps the current size.
  if (items.imageWidth != 0 && items.imageHeight != 0) {
    out->imageWidth = items.imageWidth;
    out->imageHeight = items.imageHeight;
  }
  switch (type) {
    case 1:
      out->optionByte = items.optionByte;
      out->minObjectSize = items.minObjectSize;
      out->threshold = truncated(items.threshold);
      std::memcpy(out->mask, items.blockMask, sizeof(out->mask));
      break;
    case 2:
      std::memcpy(out->mask, items.areaMask, sizeof(out->mask));
      break;
    case 3:
      std::memcpy(out->mask, items.detectorMask, sizeof(out->mask));
      break;
    default:
      break;
  }
}

void MotionConfig::fromBlockConfig(const BlockConfig& in) {
  const auto u16 = [](int32_t v) { return static_cast<uint16_t>(v); };
  switch (type) {
    case 1:
      items.imageWidth = u16(in.imageWidth);
      items.imageHeight = u16(in.imageHeight);
      items.blockColumns = u16(in.columns);
      items.blockRows = u16(in.rows);
      items.grid.columns = u16(in.columns);
      items.grid.rows = u16(in.rows);
      items.optionByte = static_cast<uint8_t>(in.optionByte);
      items.minObjectSize = u16(in.minObjectSize);
      items.threshold = static_cast<float>(in.threshold);
      items.grid.cellWidth = u16(in.cellWidth);
      items.grid.cellHeight = u16(in.cellHeight);
      items.grid.originX = u16(in.originX);
      items.grid.originY = u16(in.originY);
      std::memcpy(items.blockMask, in.mask, sizeof(items.blockMask));
      break;
    case 2:
      items.grid.columns = u16(in.columns);
      items.grid.rows = u16(in.rows);
      std::memcpy(items.areaMask, in.mask, sizeof(items.areaMask));
      break;
    case 3:
      items.grid.columns = u16(in.columns);
      items.grid.rows = u16(in.rows);
      std::memcpy(items.detectorMask, in.mask, sizeof(items.detectorMask));
      break;
    default:
      break;
  }
}
