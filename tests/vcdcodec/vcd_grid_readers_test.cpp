// The grid record readers: each grid's cells, its limit at the limit and one
// past it (with the log line where there is one), short payloads, null cell
// arrays, and the record-type check.
#include "vcdcodec/vcd_grid_readers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "layer_decoder_fixture.h"
#include "test_node_pool.h"
#include "vcdcodec/vcd_layer_decoder.h"
#include "vcdcodec/vcdcodec_texts.h"

namespace {

using layertest::Bytes;
using vcdstream::Grid;

// Turns hand-chosen cells into record payloads with the vcdstream writers, reads them back through
// the vcd_payload readers and compares the map with what went in. over() puts a bit reader on a
// payload, grid() supplies the header fields, levels() the cell bytes and dimensions() the log
// line expected on refusal. Targets are filled with 0xEE beforehand where a test must tell written
// cells from untouched ones. The short-payload loops cut a good payload at each length below its
// full size and expect failure. The last test sends the same kinds of payload through the layer
// decoder, which also compares the record type.
C_BitReader over(const Bytes& b) { return C_BitReader(b.data(), static_cast<uint32_t>(b.size())); }

// The four fixed values differ from each other, so a reader that swaps height with width or X with
// Y fails the comparison. They are also below 16 and so fit four-bit header fields. No test here
// passes a sizeCode; the one that needs a particular code writes its bits by hand.
Grid grid(uint32_t columns, uint32_t rows, int sizeCode = -1) {
  Grid g;
  g.sizeCode = sizeCode;
  g.columns = columns;
  g.rows = rows;
  g.cellHeight = 9;
  g.cellWidth = 11;
  g.originX = 3;
  g.originY = 4;
  return g;
}

// Gives 7, 38, 69, 100 and so on modulo 256. Because 31 is odd, no value comes back within 256
// cells, so a cell read from the wrong place shows up. The first zero is at index 231 (231 * 31 +
// 7 = 7168 = 28 * 256).
Bytes levels(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 31 + 7);
  return b;
}

// The text must be a printf format with two unsigned places, filled with columns first and rows
// second. The result is cut at 159 characters, so a longer log text would need a larger array.
std::string dimensions(const char* text, unsigned x, unsigned y) {
  char line[160];
  std::snprintf(line, sizeof line, text, x, y);
  return line;
}

// -------------------------------------------------------------- motion map

TEST(VCDGridReaders, MotionMapOfByteAndBitCells) {
  // The cell array lies inside the struct and has room for 128 x 128 bytes, so the map is put on
  // the heap.
  auto map = std::make_unique<VCDMotionMap>();
  for (bool byteCells : {true, false}) {
    // Filling the whole struct on each pass keeps the byte-cell results from standing in for the
    // bit-cell ones.
    std::memset(map.get(), 0xEE, sizeof(VCDMotionMap));
    const Bytes cells = levels(7 * 5);
    const Bytes payload = vcdstream::motionMap(grid(7, 5), byteCells, cells);
    C_BitReader r = over(payload);
    ASSERT_TRUE(vcd_payload::readMotionMap(r, *map)) << byteCells;
    EXPECT_EQ(map->byteCells, byteCells);
    EXPECT_EQ(map->columns, 7u);
    EXPECT_EQ(map->rows, 5u);
    EXPECT_EQ(map->cellHeight, 9u);
    EXPECT_EQ(map->cellWidth, 11u);
    EXPECT_EQ(map->originX, 3u);
    EXPECT_EQ(map->originY, 4u);
    for (uint32_t row = 0; row < 5; ++row) {
      for (uint32_t column = 0; column < 7; ++column) {
        const uint8_t written = cells[row * 7 + column];
        // Cells travel row by row, so cell (2, 3) of this seven-column grid is number 17. With
        // one-bit cells only zero or nonzero survives; the 35 values here are all nonzero, so that
        // pass expects 1 throughout.
        EXPECT_EQ(map->cell[row][column], byteCells ? written : (written != 0 ? 1 : 0)) << row << "," << column;
      }
    }
    // Cells outside the grid keep their values.
    EXPECT_EQ(map->cell[0][7], 0xEE);
    // Column 7 and row 5 are the first ones outside the 7 x 5 grid, where an off-by-one loop would
    // write.
    EXPECT_EQ(map->cell[5][0], 0xEE);
    // In the bit form the flag, the size code and 35 cells make 39 bits beside the whole bytes of
    // the six fields, so one padding bit is left over. bytesLeft() does not count such a partly
    // read byte.
    EXPECT_EQ(r.bytesLeft(), 0u);
  }
}

TEST(VCDGridReaders, MotionMapLimitsAreLoggedAndLeaveTheCells) {
  auto map = std::make_unique<VCDMotionMap>();
  const struct {
    uint32_t columns, rows;
    bool ok;
  } cases[] = {{128, 128, true}, {129, 5, false}, {5, 129, false}, {0, 0, true}, {0xFFFFFFFF, 1, false}};
  // Columns and rows are limited to 128 separately: 129 x 5 is only 645 cells and is still
  // refused. An empty grid is valid, and 0xFFFFFFFF columns catch a comparison made with signed
  // numbers.
  for (const auto& c : cases) {
    // A new log for each case means the text compared below holds this case's lines alone.
    LibraryLogOn log;
    std::memset(map->cell, 0xEE, sizeof map->cell);
    // Refused grids are sent without cells, since the reader has to decide from the header;
    // 0xFFFFFFFF cells could not be built anyway. The product is taken in 64 bits so that it
    // cannot wrap.
    const uint64_t n = c.ok ? uint64_t{c.columns} * c.rows : 0;
    const Bytes payload = vcdstream::motionMap(grid(c.columns, c.rows), true, levels(n));
    C_BitReader r = over(payload);
    EXPECT_EQ(vcd_payload::readMotionMap(r, *map), c.ok) << c.columns << " x " << c.rows;
    if (c.ok) {
      EXPECT_EQ(log.logText(), "");
      if (n != 0) {
        // The last row starts at cell 127 * 128 = 16256. If it is right, the row stride held over
        // the whole map.
        EXPECT_EQ(0, std::memcmp(map->cell[127], levels(n).data() + 127 * 128, 128));
      }
    } else {
      // The comparison is with the whole log, so a second line for the same refusal would fail
      // too.
      EXPECT_EQ(log.logText(), dimensions(vcdcodec_texts::kMotionMapDimensions, c.columns, c.rows));
      EXPECT_EQ(map->cell[0][0], 0xEE);
      EXPECT_EQ(map->columns, c.columns);  // header fields are written as read
    }
  }
}

TEST(VCDGridReaders, MotionMapSizeCodeZeroHasFourBitFields) {
  auto map = std::make_unique<VCDMotionMap>();
  streamtest::BitWriter w;
  w.put(0, 1);  // bit cells
  w.put(0, 3);  // size code 0
  // The fields go out as columns, rows, cell height, cell width, origin X, origin Y. 15 is the
  // largest value four bits can hold, and the others differ so that a changed order is noticed.
  for (uint32_t field : {15u, 1u, 2u, 3u, 4u, 5u}) w.put(field, 4);
  // The highest of the 15 bits is sent first and belongs to column 0, so the even columns are 1
  // and the odd ones 0.
  w.put(0x5555, 15);  // 101 0101 0101 0101
  const Bytes payload = w.bytes();
  EXPECT_EQ(payload.size(), 6u);  // 1 + 3 + 24 + 15 bits
  C_BitReader r = over(payload);
  ASSERT_TRUE(vcd_payload::readMotionMap(r, *map));
  EXPECT_EQ(map->columns, 15u);
  EXPECT_EQ(map->rows, 1u);
  EXPECT_EQ(map->cellHeight, 2u);
  EXPECT_EQ(map->originY, 5u);
  for (uint32_t c = 0; c < 15; ++c) EXPECT_EQ(map->cell[0][c], c % 2 == 0 ? 1 : 0) << c;
}

// A missing header field or cell is a failure, not a map with the last
// frame's cells in it.
TEST(VCDGridReaders, ShortMotionMapsFailAndKeepTheCellsRead) {
  auto map = std::make_unique<VCDMotionMap>();
  for (bool byteCells : {true, false}) {
    const Bytes cells = levels(16 * 4);
    const Bytes payload = vcdstream::motionMap(grid(16, 4), byteCells, cells);
    // The header is 52 bits, or 6.5 bytes. Byte cells start at the next byte boundary, hence 7;
    // bit cells follow at once in the second half of the seventh byte, hence 6 whole bytes.
    const size_t header = byteCells ? 7 : 6;  // 1 + 3 + 6 * 8 bits, aligned for byte cells
    // Starts with an empty payload and stops one byte short of the full one. With bit cells that
    // last cut still loses cells: 52 + 64 bits need 15 bytes, and 14 bytes hold only 60 of the 64
    // cells.
    for (size_t n = 0; n < payload.size(); ++n) {
      std::memset(map.get(), 0xEE, sizeof(VCDMotionMap));
      const Bytes cut(payload.begin(), payload.begin() + static_cast<ptrdiff_t>(n));
      C_BitReader r = over(cut);
      EXPECT_FALSE(vcd_payload::readMotionMap(r, *map)) << byteCells << " cut to " << n;
      if (byteCells && n > header) {
        // Whole cells that arrived are kept.
        const size_t kept = n - header;
        // For n = 24, 17 cells arrived: number 16 is the last one kept, at [1][0], and [1][1] must
        // still be 0xEE. The largest cut keeps 63 cells, so the untouched cell checked next is
        // still inside the grid.
        EXPECT_EQ(map->cell[(kept - 1) / 16][(kept - 1) % 16], cells[kept - 1]) << n;
        EXPECT_EQ(map->cell[kept / 16][kept % 16], 0xEE) << n;
      }
    }
  }
}

// ------------------------------------------------------- block tracking map

TEST(VCDGridReaders, BlockTrackingCellsAreSignedDeltas) {
  auto map = std::make_unique<VCDBlockTrackingMap>();
  // The values sit at the ends of the nine-bit range of dx and dy: 255 is 0 1111 1111, -1 is 1
  // 1111 1111 and -256 is 1 0000 0000. A 0xFF has to come back as 255, not as -1.
  const std::vector<vcdstream::TrackingCell> cells = {
      {true, -1, 255, 8191}, {false, 0xFF, -256, 0}, {true, 1, -1, 1}, {false, 0, 0, 4096}};
  const Bytes payload = vcdstream::blockTrackingMap(grid(2, 2), cells);
  C_BitReader r = over(payload);
  ASSERT_TRUE(vcd_payload::readBlockTrackingMap(r, *map));
  EXPECT_EQ(map->columns, 2u);
  EXPECT_EQ(map->cellWidth, 11u);
  EXPECT_TRUE(map->valid[0][0]);
  EXPECT_EQ(map->dx[0][0], -1);  // 1 1111 1111
  EXPECT_EQ(map->dy[0][0], 255);  // 0 1111 1111
  EXPECT_EQ(map->value[0][0], 8191);
  EXPECT_FALSE(map->valid[0][1]);
  // The deltas of a cell that is not valid are sent and stored all the same, unlike those of the
  // polar map.
  EXPECT_EQ(map->dx[0][1], 255);
  EXPECT_EQ(map->dy[0][1], -256);
  EXPECT_EQ(map->dy[1][0], -1);
  EXPECT_EQ(map->value[1][1], 4096);
}

TEST(VCDGridReaders, BlockTrackingLimitsAndShortPayloads) {
  auto map = std::make_unique<VCDBlockTrackingMap>();
  // Only the row count goes over the limit here. The 129-row payload carries no cells, so the
  // refusal and its log line come from the header.
  for (uint32_t rows : {128u, 129u}) {
    LibraryLogOn log;
    const Bytes payload = vcdstream::blockTrackingMap(
        grid(128, rows), std::vector<vcdstream::TrackingCell>(rows == 128 ? 128 * 128 : 0, {true, 3, -3, 5}));
    C_BitReader r = over(payload);
    EXPECT_EQ(vcd_payload::readBlockTrackingMap(r, *map), rows == 128);
    EXPECT_EQ(log.logText(), rows == 128 ? "" : dimensions(vcdcodec_texts::kBlockTrackingDimensions, 128, rows));
  }
  // Read in the pass with 128 rows and still there after the refused one, as both passes share the
  // map.
  EXPECT_EQ(map->dy[127][127], -3);
  const Bytes payload = vcdstream::blockTrackingMap(grid(3, 1), std::vector<vcdstream::TrackingCell>(3));
  for (size_t n = 0; n < payload.size(); ++n) {
    const Bytes cut(payload.begin(), payload.begin() + static_cast<ptrdiff_t>(n));
    C_BitReader r = over(cut);
    EXPECT_FALSE(vcd_payload::readBlockTrackingMap(r, *map)) << n;
  }
}

// ------------------------------------------------- polar block tracking map

TEST(VCDGridReaders, PolarCellsPackIntoAByteAndAFlagBit) {
  auto map = std::make_unique<VCDPolarBlockTrackingMap>();
  // With all bits set beforehand, both a cleared flag bit and a bit that was never written can be
  // recognised.
  std::memset(map->flags, 0xFF, sizeof map->flags);
  std::vector<vcdstream::PolarCell> cells(10 * 2);
  cells[0] = {true, true, 3, 31};
  cells[1] = {true, false, 1, 2};
  cells[9] = {true, true, 0, 0};
  cells[10] = {false, true, 3, 3};  // invalid: nothing more is sent
  const Bytes payload = vcdstream::polarTrackingMap(grid(10, 2), cells, 0x2ABC);
  C_BitReader r = over(payload);
  ASSERT_TRUE(vcd_payload::readPolarBlockTrackingMap(r, *map));
  EXPECT_EQ(map->radiusBits, 2);
  EXPECT_EQ(map->angleBits, 5);
  EXPECT_EQ(map->extra, 0x2ABC);
  // The byte is the valid bit 0x80, two bits of radius and five of angle: 0x80 + 0x60 + 0x1F =
  // 0xFF here, and 0x80 + 0x20 + 2 = 0xA2 for the next cell.
  EXPECT_EQ(map->cell[0][0], 0x80 | 3 << 5 | 31);
  EXPECT_EQ(map->cell[0][1], 0x80 | 1 << 5 | 2);
  EXPECT_EQ(map->cell[0][2], 0);
  // A valid cell with radius 0 and angle 0 is 0x80, which keeps it apart from the 0 of an invalid
  // cell.
  EXPECT_EQ(map->cell[0][9], 0x80);
  EXPECT_EQ(map->cell[1][0], 0);
  // Flag bits: bit (column mod 8) of byte [row][column / 8]; the rest as before.
  EXPECT_EQ(map->flags[0][0], 0x01);
  // Columns 8 and 9 are bits 0 and 1 of this byte. Column 8 is invalid and clears its bit, column
  // 9 sets its own, and bits 2 to 7 lie beyond the ten columns and stay set, which gives 0xFE.
  EXPECT_EQ(map->flags[0][1], 0xFC | 0x02);
  EXPECT_EQ(map->flags[1][0], 0x00);
  EXPECT_EQ(map->flags[0][2], 0xFF);
}

TEST(VCDGridReaders, PolarWidthsAndLimits) {
  auto map = std::make_unique<VCDPolarBlockTrackingMap>();
  const struct {
    const char* name;
    uint32_t columns, rows, radiusBits, angleBits;
    bool ok, logged;
  } cases[] = {{"128 x 128", 128, 128, 2, 5, true, false}, {"129 columns", 129, 1, 2, 5, false, true},
               {"radius width 3", 4, 4, 3, 5, false, false}, {"angle width 4", 4, 4, 2, 4, false, false},
               {"too wide and too large", 200, 200, 1, 5, false, false}};
  // The widths have to be exactly 2 and 5, which with the valid bit fill one byte. They are
  // checked before the dimensions: the 200 x 200 case breaks both rules and logs nothing, because
  // a wrong width is refused silently.
  for (const auto& c : cases) {
    LibraryLogOn log;
    const size_t n = c.ok ? size_t{c.columns} * c.rows : 0;
    const Bytes payload = vcdstream::polarTrackingMap(grid(c.columns, c.rows),
                                                      std::vector<vcdstream::PolarCell>(n, {true, true, 2, 17}), 0,
                                                      c.radiusBits, c.angleBits);
    C_BitReader r = over(payload);
    EXPECT_EQ(vcd_payload::readPolarBlockTrackingMap(r, *map), c.ok) << c.name;
    EXPECT_EQ(log.logText(), c.logged ? dimensions(vcdcodec_texts::kPolarTrackingDimensions, c.columns, c.rows) : "")
        << c.name;
  }
  const Bytes payload = vcdstream::polarTrackingMap(grid(5, 1), std::vector<vcdstream::PolarCell>(5, {true}));
  for (size_t n = 0; n < payload.size(); ++n) {
    const Bytes cut(payload.begin(), payload.begin() + static_cast<ptrdiff_t>(n));
    C_BitReader r = over(cut);
    EXPECT_FALSE(vcd_payload::readPolarBlockTrackingMap(r, *map)) << n;
  }
}

// ------------------------------------------------------- types 71 and 72

TEST(VCDGridReaders, Type71CellsAndLimit) {
  // The four extra cells lie past the limit and show a write beyond it without running off the
  // array.
  std::vector<VCDType71Cell> cells(kVCDType71MaxCells + 4, VCDType71Cell{0xEE, 0xEE, 0xEE});
  VCDType71Map map{};
  map.cells = cells.data();
  {
    const Bytes payload = vcdstream::type71Map(grid(2, 1), {{true, 0x12, 0x34}, {false, 0xFF, 0}}, 0xBEEF);
    C_BitReader r = over(payload);
    ASSERT_TRUE(vcd_payload::readType71Map(r, map));
    EXPECT_EQ(map.columns, 2);
    EXPECT_EQ(map.originY, 4);
    EXPECT_EQ(map.extra, 0xBEEF);
    EXPECT_EQ(cells[0].bit, 1);
    EXPECT_EQ(cells[0].a, 0x12);
    EXPECT_EQ(cells[0].b, 0x34);
    EXPECT_EQ(cells[1].bit, 0);
    EXPECT_EQ(cells[1].a, 0xFF);
    // A 2 x 1 grid writes two cells, so the third keeps its fill.
    EXPECT_EQ(cells[2].a, 0xEE);
  }
  // 110 x 82 = 9020 cells fit; 97 x 93 = 9021 do not, and no cell is written.
  for (auto [columns, rows] : {std::pair{110u, 82u}, std::pair{97u, 93u}}) {
    const bool fits = columns * rows <= kVCDType71MaxCells;
    std::fill(cells.begin(), cells.end(), VCDType71Cell{0xEE, 0xEE, 0xEE});
    // The grid that is too large gets its full set of cells, so its refusal cannot be put down to
    // a short payload.
    const Bytes payload =
        vcdstream::type71Map(grid(columns, rows), std::vector<vcdstream::Type71Cell>(columns * rows, {true, 1, 2}));
    C_BitReader r = over(payload);
    EXPECT_EQ(vcd_payload::readType71Map(r, map), fits) << columns << " x " << rows;
    EXPECT_EQ(cells[0].a, fits ? 1 : 0xEE);
    EXPECT_EQ(cells[kVCDType71MaxCells - 1].b, fits ? 2 : 0xEE);
    // The first cell past the limit must keep its fill in both cases, also when the map is exactly
    // full.
    EXPECT_EQ(cells[kVCDType71MaxCells].a, 0xEE);
  }
  const Bytes payload = vcdstream::type71Map(grid(3, 1), std::vector<vcdstream::Type71Cell>(3, {true, 9, 9}));
  for (size_t n = 0; n < payload.size(); ++n) {
    const Bytes cut(payload.begin(), payload.begin() + static_cast<ptrdiff_t>(n));
    C_BitReader r = over(cut);
    EXPECT_FALSE(vcd_payload::readType71Map(r, map)) << n;
  }
}

TEST(VCDGridReaders, Type72CellsAndLimit) {
  Bytes cells(kVCDType72MaxCells + 4, 0xEE);
  VCDType72Map map{};
  map.cells = cells.data();
  // 80 x 54 = 4320 cells fit; 29 x 149 = 4321 and 81 x 54 do not.
  for (auto [columns, rows] : {std::pair{80u, 54u}, std::pair{29u, 149u}, std::pair{81u, 54u}}) {
    std::fill(cells.begin(), cells.end(), 0xEE);
    Bytes bits(columns * rows);
    // The 1, 0, 0 pattern shows that each bit becomes a byte of its own. The last cell that fits
    // is number 4319, where 4319 % 3 = 2, so 0 is expected there and 0xEE after a refusal.
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = i % 3 == 0 ? 1 : 0;
    const Bytes payload = vcdstream::type72Map(grid(columns, rows), bits);
    C_BitReader r = over(payload);
    const bool fits = columns * rows <= kVCDType72MaxCells;
    EXPECT_EQ(vcd_payload::readType72Map(r, map), fits) << columns << " x " << rows;
    EXPECT_EQ(cells[0], fits ? 1 : 0xEE);
    EXPECT_EQ(cells[1], fits ? 0 : 0xEE);
    EXPECT_EQ(cells[kVCDType72MaxCells - 1], fits ? bits[kVCDType72MaxCells - 1] : 0xEE);
    EXPECT_EQ(cells[kVCDType72MaxCells], 0xEE);
  }
  const Bytes payload = vcdstream::type72Map(grid(9, 1), Bytes(9, 1));
  for (size_t n = 0; n < payload.size(); ++n) {
    const Bytes cut(payload.begin(), payload.begin() + static_cast<ptrdiff_t>(n));
    C_BitReader r = over(cut);
    EXPECT_FALSE(vcd_payload::readType72Map(r, map)) << n;
  }
}

// -------------------------------------------------------- illumination map

TEST(VCDGridReaders, IlluminationLimitIsOnTheCellCount) {
  Bytes cells(kVCDIlluminationMaxCells + 4, 0xEE);
  VCDIlluminationMap map{};
  map.cells = cells.data();
  const struct {
    uint32_t columns, rows;
    bool ok;
  } cases[] = {{100, 90, true}, {95, 95, false}, {9020, 1, true}, {1, 9021, false}, {0xFFFF, 0xFFFF, false}};
  // Here only the product counts: 9020 x 1 passes although a motion map would refuse it, and 95 x
  // 95 = 9025 does not. 0xFFFF x 0xFFFF is 4294836225, which would be negative, and so below the
  // limit, in a signed 32-bit product.
  for (const auto& c : cases) {
    LibraryLogOn log;
    std::fill(cells.begin(), cells.end(), 0xEE);
    const size_t n = c.ok ? size_t{c.columns} * c.rows : 0;
    const Bytes payload = vcdstream::illuminationMap(grid(c.columns, c.rows), levels(n));
    C_BitReader r = over(payload);
    EXPECT_EQ(vcd_payload::readIlluminationMap(r, map), c.ok) << c.columns << " x " << c.rows;
    // The header fields are stored before the limit is checked, so a refused map already shows the
    // new columns and must not be used with the old cells.
    EXPECT_EQ(map.columns, c.columns);
    if (c.ok) {
      EXPECT_EQ(Bytes(cells.begin(), cells.begin() + static_cast<ptrdiff_t>(n)), levels(n));
      EXPECT_EQ(log.logText(), "");
    } else {
      EXPECT_EQ(cells[0], 0xEE);
      EXPECT_EQ(log.logText(), dimensions(vcdcodec_texts::kIlluminationDimensions, c.columns, c.rows));
    }
  }
}

TEST(VCDGridReaders, ShortIlluminationMapsKeepTheCellsThatArrived) {
  Bytes cells(64, 0xEE);
  VCDIlluminationMap map{};
  map.cells = cells.data();
  const Bytes all = levels(12);
  const Bytes payload = vcdstream::illuminationMap(grid(4, 3), all);
  const size_t header = 4;  // 2 bits, aligned, then 6 x 4 bits
  // Each cell takes one byte. The check pins the header size on which the count of kept cells
  // below rests.
  ASSERT_EQ(payload.size(), header + 12);
  for (size_t n = 0; n < payload.size(); ++n) {
    std::fill(cells.begin(), cells.end(), 0xEE);
    const Bytes cut(payload.begin(), payload.begin() + static_cast<ptrdiff_t>(n));
    C_BitReader r = over(cut);
    EXPECT_FALSE(vcd_payload::readIlluminationMap(r, map)) << n;
    // Cuts inside the header keep nothing. A cut to 10 bytes keeps 6 cells, and cells[6] is the
    // first that must be untouched.
    const size_t kept = n > header ? n - header : 0;
    EXPECT_EQ(Bytes(cells.begin(), cells.begin() + static_cast<ptrdiff_t>(kept)),
              Bytes(all.begin(), all.begin() + static_cast<ptrdiff_t>(kept)));
    EXPECT_EQ(cells[kept], 0xEE) << n;
  }
}

TEST(VCDGridReaders, NullCellArraysAreRefused) {
  // Value initialisation leaves the cell pointers null. The payloads are complete, so the null
  // array is the only reason to refuse.
  VCDType71Map m71{};
  VCDType72Map m72{};
  VCDIlluminationMap m77{};
  const Bytes p71 = vcdstream::type71Map(grid(1, 1), {{true, 1, 1}});
  const Bytes p72 = vcdstream::type72Map(grid(1, 1), {1});
  const Bytes p77 = vcdstream::illuminationMap(grid(1, 1), {1});
  C_BitReader r71 = over(p71), r72 = over(p72), r77 = over(p77);
  EXPECT_FALSE(vcd_payload::readType71Map(r71, m71));
  EXPECT_FALSE(vcd_payload::readType72Map(r72, m72));
  EXPECT_FALSE(vcd_payload::readIlluminationMap(r77, m77));
  EXPECT_EQ(m71.columns, 0);  // nothing was read
  // The array is checked before the first bit is read, so the reader stays usable from its start.
  EXPECT_EQ(r77.bitPosition(), 0u);
}

// ------------------------------------------------------- through the decoder

TEST(VCDGridReaders, DecoderReadersCheckTheRecordType) {
  auto motion = std::make_unique<VCDMotionMap>();
  auto tracking = std::make_unique<VCDBlockTrackingMap>();
  auto polar = std::make_unique<VCDPolarBlockTrackingMap>();
  std::vector<VCDType71Cell> c71(kVCDType71MaxCells);
  Bytes c72(kVCDType72MaxCells), c77(kVCDIlluminationMaxCells);
  VCDType71Map m71{};
  m71.cells = c71.data();
  VCDType72Map m72{};
  m72.cells = c72.data();
  VCDIlluminationMap m77{};
  m77.cells = c77.data();
  const struct {
    uint16_t type;
    Bytes payload;
  } records[] = {
      {3, vcdstream::motionMap(grid(2, 2), true, levels(4))},
      {49, vcdstream::blockTrackingMap(grid(1, 1), {{true, 1, 2, 3}})},
      {52, vcdstream::polarTrackingMap(grid(1, 1), {{true, true, 1, 1}})},
      {71, vcdstream::type71Map(grid(1, 1), {{true, 1, 2}})},
      {72, vcdstream::type72Map(grid(1, 1), {1})},
      {77, vcdstream::illuminationMap(grid(1, 1), {9})},
  };
  for (const auto& rec : records) {
    layertest::Harness h;
    const Bytes stream = vcdstream::packet(false, false, rec.type, 0, rec.payload);
    ASSERT_TRUE(h.decoder.appendPayload(stream.data(), static_cast<uint32_t>(stream.size()), false));
    // The same record is offered to the six readers in turn. A reader of another type must refuse
    // without using the record up; for type 77 five refusals come before the read that succeeds.
    EXPECT_EQ(h.decoder.readMotionMap(*motion), rec.type == 3) << rec.type;
    EXPECT_EQ(h.decoder.readBlockTrackingMap(*tracking), rec.type == 49) << rec.type;
    EXPECT_EQ(h.decoder.readPolarBlockTrackingMap(*polar), rec.type == 52) << rec.type;
    EXPECT_EQ(h.decoder.readType71Map(m71), rec.type == 71) << rec.type;
    EXPECT_EQ(h.decoder.readType72Map(m72), rec.type == 72) << rec.type;
    EXPECT_EQ(h.decoder.readIlluminationMap(m77), rec.type == 77) << rec.type;
  }
  // Looked at after the whole loop, so these values also show that the later records of other
  // types left the maps alone. levels(4)[3] is 100.
  EXPECT_EQ(motion->cell[1][1], levels(4)[3]);
  EXPECT_EQ(tracking->value[0][0], 3);
  EXPECT_EQ(polar->cell[0][0], 0x80 | 1 << 5 | 1);
  EXPECT_EQ(c71[0].b, 2);
  EXPECT_EQ(c72[0], 1);
  EXPECT_EQ(c77[0], 9);
}

}  // namespace
