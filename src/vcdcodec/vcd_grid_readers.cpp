// Grid record readers; see vcd_grid_readers.h for the formats.
#include "vcdcodec/vcd_grid_readers.h"

#include <cstring>

#include "foundation/rule_log.h"
#include "vcdcodec/vcdcodec_texts.h"

namespace {

constexpr uint32_t kWideSizeCodeBits = 3;  // the motion map's
constexpr uint32_t kSizeCodeBits = 2;      // every other grid's
constexpr uint32_t kDeltaBits = 9;
constexpr uint32_t kTrackingValueBits = 13;
constexpr uint32_t kPolarWidthBits = 4;
constexpr uint32_t kPolarExtraBits = 14;
constexpr uint32_t kType71ExtraBits = 16;

// Code 1 gives 8-bit fields, the first width that can state 128 columns; code 0 stops at 15.
uint32_t fieldWidth(uint32_t sizeCode) { return 4 * sizeCode + 4; }

// The six geometry fields, each written to the grid as it is read. Widths are
// at most 16 bits where the targets are 16-bit.
template <typename Grid>
bool readGeometry(C_BitReader& r, uint32_t width, Grid& grid) {
  using Field = decltype(grid.columns);
  // The array order is the stream order, cell height ahead of cell width. Field is deduced from
  // columns, so all six members must have one type or the initialiser does not compile.
  Field* const fields[] = {&grid.columns, &grid.rows, &grid.cellHeight, &grid.cellWidth, &grid.originX, &grid.originY};
  for (Field* field : fields) {
    uint32_t value = 0;
    // A payload that ends at the fourth field leaves three new values beside three old ones, so
    // the geometry counts only after a true return.
    if (!r.readBits(value, width)) return false;
    *field = static_cast<Field>(value);
  }
  return true;
}

// Columns and rows against the 128 x 128 arrays; logs `text` when broken.
bool withinArrays(uint32_t columns, uint32_t rows, const char* text) {
  // Each dimension is held against its own limit, not the product: 129 x 1 is refused although it
  // has few cells, because the arrays have a fixed stride of 128. A zero dimension passes.
  if (columns <= kVCDGridMaxColumns && rows <= kVCDGridMaxRows) return true;
  if (vcaLogIsOn(0)) vcaLogPrintf(text, columns, rows);
  return false;
}

// Widened before multiplying: as a 32-bit product, 65536 x 65536 would wrap to 0 and pass a cell
// limit.
uint64_t cellCount(uint32_t columns, uint32_t rows) { return static_cast<uint64_t>(columns) * rows; }

}  // namespace

namespace vcd_payload {

bool readMotionMap(C_BitReader& r, VCDMotionMap& map) {
  uint32_t sizeCode = 0;
  if (!r.readBool(map.byteCells) || !r.readBits(sizeCode, kWideSizeCodeBits)) return false;
  if (!readGeometry(r, fieldWidth(sizeCode), map)) return false;
  if (!withinArrays(map.columns, map.rows, vcdcodec_texts::kMotionMapDimensions)) return false;
  // Alignment belongs to the byte form alone; one-bit cells follow the last header bit directly,
  // so aligning there would lose cells.
  if (map.byteCells) {
    (void)r.byteAlign();
    for (uint32_t row = 0; row < map.rows; ++row) {
      // The stream packs rows without gaps while the array rows lie 128 bytes apart, hence one
      // copy per row.
      if (!r.readBytes(map.cell[row], map.columns)) {
        // Keep the whole bytes of the row that did arrive.
        const uint32_t left = r.bytesLeft();
        // The test keeps the copy inside the row: with 20 columns and 7 bytes left, cells 0..6 are
        // filled and the map is still reported as failed.
        if (left < map.columns) (void)r.readBytes(map.cell[row], left);
        return false;
      }
    }
  } else {
    for (uint32_t row = 0; row < map.rows; ++row) {
      for (uint32_t column = 0; column < map.columns; ++column) {
        bool bit = false;
        if (!r.readBool(bit)) return false;
        map.cell[row][column] = bit ? 1 : 0;
      }
    }
  }
  (void)r.byteAlign();
  // A grid with 0 columns or 0 rows also ends here, true without a cell written.
  return true;
}

// A cell takes 1 + 9 + 9 + 13 = 32 bits, so after the alignment behind the header every cell
// starts on a byte boundary; 20 x 16 cells need 1280 bytes.
bool readBlockTrackingMap(C_BitReader& r, VCDBlockTrackingMap& map) {
  uint32_t sizeCode = 0;
  if (!r.readBits(sizeCode, kSizeCodeBits) || !readGeometry(r, fieldWidth(sizeCode), map)) return false;
  if (!withinArrays(map.columns, map.rows, vcdcodec_texts::kBlockTrackingDimensions)) return false;
  (void)r.byteAlign();
  for (uint32_t row = 0; row < map.rows; ++row) {
    for (uint32_t column = 0; column < map.columns; ++column) {
      int dx = 0, dy = 0;
      uint32_t value = 0;
      // The other three fields are present even when this bit is 0, unlike in the polar map, so
      // they must be read to stay in step.
      if (!r.readBool(map.valid[row][column])) return false;
      // Nine bits in two's complement span -256..255. A payload that ends after dx leaves this
      // cell with a new dx and its old dy.
      if (!r.readSigned(dx, kDeltaBits)) return false;
      map.dx[row][column] = static_cast<int16_t>(dx);
      if (!r.readSigned(dy, kDeltaBits)) return false;
      map.dy[row][column] = static_cast<int16_t>(dy);
      if (!r.readBits(value, kTrackingValueBits)) return false;
      map.value[row][column] = static_cast<uint16_t>(value);
    }
  }
  (void)r.byteAlign();
  return true;
}

// Cells vary in length: 1 bit when invalid, 1 + 1 + 2 + 5 = 9 bits when valid. A cell's position
// therefore depends on all cells before it, and none can be skipped unread.
bool readPolarBlockTrackingMap(C_BitReader& r, VCDPolarBlockTrackingMap& map) {
  uint32_t sizeCode = 0;
  if (!r.readBits(sizeCode, kSizeCodeBits) || !readGeometry(r, fieldWidth(sizeCode), map)) return false;
  if (!r.readBits8(map.radiusBits, kPolarWidthBits) || !r.readBits8(map.angleBits, kPolarWidthBits) ||
      !r.readBits16(map.extra, kPolarExtraBits)) {
    return false;
  }
  // The cell byte has room for these widths only.
  if (map.radiusBits != kVCDPolarRadiusBits || map.angleBits != kVCDPolarAngleBits) return false;
  if (!withinArrays(map.columns, map.rows, vcdcodec_texts::kPolarTrackingDimensions)) return false;
  (void)r.byteAlign();
  for (uint32_t row = 0; row < map.rows; ++row) {
    for (uint32_t column = 0; column < map.columns; ++column) {
      // Column 10 falls into byte 1, bit 2.
      uint8_t& flagByte = map.flags[row][column / 8];
      const auto flagBit = static_cast<uint8_t>(1u << (column % 8));
      bool valid = false;
      if (!r.readBool(valid)) return false;
      if (!valid) {
        // An invalid cell clears its value and its flag, so nothing from a map read earlier into
        // the same record shows through.
        map.cell[row][column] = 0;
        flagByte = static_cast<uint8_t>(flagByte & ~flagBit);
        continue;
      }
      bool flag = false;
      uint32_t radius = 0, angle = 0;
      // The parts go to locals first: a cell cut short leaves its byte and flag bit as they were.
      if (!r.readBool(flag) || !r.readBits(radius, kVCDPolarRadiusBits) || !r.readBits(angle, kVCDPolarAngleBits)) {
        return false;
      }
      // Radius 2 and angle 5 give 0x80 | 0x40 | 0x05 = 0xC5. The top bit keeps a valid cell with
      // radius 0 and angle 0 (0x80) apart from an invalid one (0).
      map.cell[row][column] = static_cast<uint8_t>(0x80u | radius << 5 | angle);
      flagByte = static_cast<uint8_t>(flag ? flagByte | flagBit : flagByte & ~flagBit);
    }
  }
  (void)r.byteAlign();
  return true;
}

bool readType71Map(C_BitReader& r, VCDType71Map& map) {
  if (map.cells == nullptr) return false;
  uint32_t sizeCode = 0;
  if (!r.readBits(sizeCode, kSizeCodeBits)) return false;
  (void)r.byteAlign();
  if (!readGeometry(r, fieldWidth(sizeCode), map) || !r.readBits16(map.extra, kType71ExtraBits)) return false;
  const uint64_t cells = cellCount(map.columns, map.rows);
  // The limit is on the product, as the cells lie in one linear array: 9020 x 1 passes, 100 x 100
  // is refused.
  if (cells > kVCDType71MaxCells) return false;
  for (uint64_t i = 0; i < cells; ++i) {
    // Row r, column c is entry r * columns + c, with the stride taken from this header and not
    // from a fixed width.
    VCDType71Cell& cell = map.cells[i];
    bool bit = false;
    if (!r.readBool(bit)) return false;
    cell.bit = bit ? 1 : 0;
    if (!r.readBits8(cell.a, 8) || !r.readBits8(cell.b, 8)) return false;
  }
  (void)r.byteAlign();
  return true;
}

bool readType72Map(C_BitReader& r, VCDType72Map& map) {
  if (map.cells == nullptr) return false;
  uint32_t sizeCode = 0;
  if (!r.readBits(sizeCode, kSizeCodeBits)) return false;
  (void)r.byteAlign();
  if (!readGeometry(r, fieldWidth(sizeCode), map)) return false;
  const uint64_t cells = cellCount(map.columns, map.rows);
  // 80 x 54 = 4320 cells just fit and take 540 bytes of payload.
  if (cells > kVCDType72MaxCells) return false;
  for (uint64_t i = 0; i < cells; ++i) {
    bool bit = false;
    if (!r.readBool(bit)) return false;
    map.cells[i] = bit ? 1 : 0;
  }
  (void)r.byteAlign();
  return true;
}

bool readIlluminationMap(C_BitReader& r, VCDIlluminationMap& map) {
  if (map.cells == nullptr) return false;
  // A payload too short for the size code leaves it 0; the header fields
  // that follow then fail to read.
  uint32_t sizeCode = 0;
  (void)r.readBits(sizeCode, kSizeCodeBits);
  (void)r.byteAlign();
  if (!readGeometry(r, fieldWidth(sizeCode), map)) return false;
  const uint64_t cells = cellCount(map.columns, map.rows);
  if (cells > kVCDIlluminationMaxCells) {
    if (vcaLogIsOn(0)) vcaLogPrintf(vcdcodec_texts::kIlluminationDimensions, map.columns, map.rows);
    return false;
  }
  // The check above caps the count at 9020, so the narrowing loses nothing.
  const auto n = static_cast<uint32_t>(cells);
  // No alignment is needed here: the header starts on a byte boundary and its six fields take 24 *
  // (s + 1) bits, whole bytes for every size code.
  if (r.readBytes(map.cells, n)) return true;
  (void)r.readBytes(map.cells, r.bytesLeft());  // the cells that did arrive stay
  return false;
}

}  // namespace vcd_payload
