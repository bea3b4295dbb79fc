// Block configuration format: header acceptance, mask sizes, truncation,
// round trip, defaults, the threshold mappings and the plug-in's bit reader
// and writer.
#include "plugin/block_config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The 18-byte header, written field by field.
struct Header {
  uint16_t magic = 0x7A51;
  uint16_t version = 3;
  uint16_t threshold = 100;
  uint16_t thresholdAgain = 100;
  uint16_t minObjectSize = 4;
  uint8_t optionByte = 90;
  uint8_t reservedByte = 0;
  uint8_t columns = 0;
  uint8_t rows = 0;
  uint8_t cellWidth = 5;
  uint8_t cellHeight = 5;
  uint8_t originX = 5;
  uint8_t originY = 6;
};

std::vector<uint8_t> headerBytes(const Header& h) {
  auto be16 = [](std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
  };
  std::vector<uint8_t> out;
  be16(out, h.magic);           // 0..1
  be16(out, h.version);         // 2..3
  be16(out, h.threshold);       // 4..5
  be16(out, h.thresholdAgain);  // 6..7, skipped by the reader
  be16(out, h.minObjectSize);   // 8..9
  out.push_back(h.optionByte);  // 10
  out.push_back(h.reservedByte);  // 11
  out.push_back(h.columns);     // 12
  out.push_back(h.rows);        // 13
  out.push_back(h.cellWidth);   // 14
  out.push_back(h.cellHeight);  // 15
  out.push_back(h.originX);     // 16
  out.push_back(h.originY);     // 17
  return out;
}

// Decodes from a heap copy of exactly `length` bytes, so a read past the end
// is caught by the address sanitizer.
int decodeExact(const std::vector<uint8_t>& bytes, size_t length, BlockConfig* out) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[length == 0 ? 1 : length]);
  if (length > 0) std::memcpy(copy.get(), bytes.data(), length);
  return decodeBlockConfig(copy.get(), static_cast<int>(length), out);
}

std::unique_ptr<BlockConfig> newConfig() {
  auto config = std::make_unique<BlockConfig>();
  std::memset(config.get(), 0x5A, sizeof(BlockConfig));
  return config;
}

TEST(BlockFormat, HeaderWithoutMaskDecodes) {
  Header h;
  h.threshold = 0x1234;
  h.thresholdAgain = 0xBEEF;
  h.minObjectSize = 0x0102;
  h.reservedByte = 7;
  auto config = newConfig();
  ASSERT_EQ(decodeExact(headerBytes(h), 18, config.get()), 0);
  EXPECT_EQ(config->magic, 0x7A51);
  EXPECT_EQ(config->version, 3);
  EXPECT_EQ(config->imageWidth, 176);
  EXPECT_EQ(config->imageHeight, 144);
  EXPECT_EQ(config->threshold, 0x1234);
  EXPECT_EQ(config->minObjectSize, 0x0102);
  EXPECT_EQ(config->optionByte, 90);
  EXPECT_EQ(config->reservedByte, 7);
  EXPECT_EQ(config->columns, 0);
  EXPECT_EQ(config->rows, 0);
  EXPECT_EQ(config->cellWidth, 5);
  EXPECT_EQ(config->cellHeight, 5);
  EXPECT_EQ(config->originX, 5);
  EXPECT_EQ(config->originY, 6);
  EXPECT_EQ(config->mask[0][0], 0);  // cleared

  // Bytes 6..7 carry nothing the reader keeps.
  h.thresholdAgain = 0;
  auto other = newConfig();
  ASSERT_EQ(decodeExact(headerBytes(h), 18, other.get()), 0);
  EXPECT_EQ(std::memcmp(config.get(), other.get(), sizeof(BlockConfig)), 0);
}

TEST(BlockFormat, MagicOrVersionAccepted) {
  struct Case {
    uint16_t magic;
    uint16_t version;
    int result;
  };
  const Case cases[] = {{0x7A51, 3, 0}, {0x1234, 3, 0}, {0x7A51, 7, 0}, {0x1234, 7, -1}, {0, 0, -1}};
  for (const Case& c : cases) {
    Header h;
    h.magic = c.magic;
    h.version = c.version;
    auto config = newConfig();
    EXPECT_EQ(decodeExact(headerBytes(h), 18, config.get()), c.result) << std::hex << c.magic << " " << c.version;
    EXPECT_EQ(config->magic, c.magic);  // stored before the check
    EXPECT_EQ(config->version, c.version);
  }
}

TEST(BlockFormat, FullMaskNeeds197Bytes) {
  Header h;
  h.columns = 45;
  h.rows = 35;
  std::vector<uint8_t> bytes = headerBytes(h);
  bytes.resize(18 + 197, 0xFF);
  bytes.back() = 0xFE;  // 7 bits used of the last byte, the rest 0
  auto config = newConfig();
  EXPECT_EQ(decodeExact(bytes, 18 + 196, config.get()), -1);
  ASSERT_EQ(decodeExact(bytes, 18 + 197, config.get()), 0);
  for (int r = 0; r < kMaxRows; ++r) {
    for (int c = 0; c < kMaxColumns; ++c) ASSERT_EQ(config->mask[r][c], 1) << r << "," << c;
  }
}

TEST(BlockFormat, GridAboveCapacityRefused) {
  struct Case {
    uint8_t columns;
    uint8_t rows;
  };
  const Case cases[] = {{46, 1}, {1, 36}, {255, 255}};
  for (const Case& c : cases) {
    Header h;
    h.columns = c.columns;
    h.rows = c.rows;
    std::vector<uint8_t> bytes = headerBytes(h);
    bytes.resize(1000, 0xFF);
    auto config = newConfig();
    EXPECT_EQ(decodeExact(bytes, bytes.size(), config.get()), -1);
    // The failed record never holds a grid larger than its mask.
    EXPECT_EQ(config->columns, 0);
    EXPECT_EQ(config->rows, 0);
    EXPECT_EQ(config->threshold, 100);  // read before the failure
  }
}

TEST(BlockFormat, ImageHeightFollowsRows) {
  for (uint8_t rows : {0, 1, 21, 22, 23, 35}) {
    Header h;
    h.columns = 1;
    h.rows = rows;
    std::vector<uint8_t> bytes = headerBytes(h);
    bytes.resize(18 + 5, 0);
    auto config = newConfig();
    ASSERT_EQ(decodeExact(bytes, bytes.size(), config.get()), 0);
    EXPECT_EQ(config->imageWidth, 176);
    EXPECT_EQ(config->imageHeight, rows == 22 ? 120 : 144) << int(rows);
  }
}

TEST(BlockFormat, FailureLeavesPartlyFilledRecord) {
  // Null data: untouched.
  auto config = newConfig();
  EXPECT_EQ(decodeBlockConfig(nullptr, 100, config.get()), -1);
  EXPECT_EQ(config->magic, 0x5A5A5A5A);

  // A mask cut in its second row keeps the first row and the bits of the
  // second that the last byte held.
  Header h;
  h.columns = 10;
  h.rows = 22;
  std::vector<uint8_t> bytes = headerBytes(h);
  bytes.push_back(0xFF);  // row 0, cells 0..7
  bytes.push_back(0xFF);  // row 0, cells 8..9; row 1, cells 0..5
  ASSERT_EQ(decodeExact(bytes, bytes.size(), config.get()), -1);
  EXPECT_EQ(config->rows, 22);
  EXPECT_EQ(config->imageHeight, 120);
  for (int c = 0; c < 10; ++c) EXPECT_EQ(config->mask[0][c], 1);
  for (int c = 0; c < 6; ++c) EXPECT_EQ(config->mask[1][c], 1);
  EXPECT_EQ(config->mask[1][6], 0);
  EXPECT_EQ(config->mask[2][0], 0);
}

TEST(BlockFormat, TruncationSweep) {
  BlockConfig source{};
  defaultBlockConfig(&source, 0x7A510008);
  source.mask[3][4] = 0;
  std::vector<uint8_t> encoded(kBlockEncodedSize);
  int length = 0;
  ASSERT_EQ(encodeBlockConfig(source, encoded.data(), static_cast<int>(encoded.size()), &length), 0);
  const size_t needed = 18 + (33 * 26 + 7) / 8;
  for (size_t n = 0; n <= encoded.size(); ++n) {
    auto config = newConfig();
    EXPECT_EQ(decodeExact(encoded, n, config.get()), n < needed ? -1 : 0) << n;
  }
  auto config = newConfig();
  EXPECT_EQ(decodeBlockConfig(encoded.data(), -1, config.get()), -1);
}

TEST(BlockFormat, EncoderNeeds512Bytes) {
  BlockConfig config{};
  defaultBlockConfig(&config, 0x7A510008);
  config.threshold = 0x1234;
  std::vector<uint8_t> small(511, 0xAB);
  int length = 99;
  EXPECT_EQ(encodeBlockConfig(config, small.data(), 511, &length), -1);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(small[0], 0xAB);
  EXPECT_EQ(encodeBlockConfig(config, nullptr, 4096, &length), -1);

  std::vector<uint8_t> big(4096, 0xAB);
  ASSERT_EQ(encodeBlockConfig(config, big.data(), 4096, &length), 0);
  EXPECT_EQ(length, 512);
  for (size_t i = 512; i < big.size(); ++i) ASSERT_EQ(big[i], 0xAB) << i;
  const uint8_t header[18] = {0x7A, 0x51, 0x00, 0x03, 0x12, 0x34, 0x12, 0x34, 0x00, 0x04,
                              90,   0,    33,   26,   5,    5,    5,    6};
  EXPECT_EQ(std::memcmp(big.data(), header, 18), 0);
  // 858 mask bits: 107 full bytes and 2 bits, then zeros up to 512.
  for (int i = 18; i < 18 + 107; ++i) ASSERT_EQ(big[i], 0xFF) << i;
  EXPECT_EQ(big[18 + 107], 0xC0);
  for (int i = 18 + 108; i < 512; ++i) ASSERT_EQ(big[i], 0) << i;
}

TEST(BlockFormat, EncoderReadsOnlyInsideTheMask) {
  // Out-of-range grids are written as they are; the mask is never read past
  // its 45 x 35 capacity (the sanitizer build checks the reads).
  auto config = std::make_unique<BlockConfig>();
  defaultBlockConfig(config.get(), 0x7A510008);
  config->columns = 255;
  config->rows = 255;
  std::vector<uint8_t> out(512);
  int length = 0;
  ASSERT_EQ(encodeBlockConfig(*config, out.data(), 512, &length), 0);
  EXPECT_EQ(out[12], 255);
  EXPECT_EQ(out[13], 255);
  auto back = newConfig();
  EXPECT_EQ(decodeBlockConfig(out.data(), 512, back.get()), -1);
}

TEST(BlockFormat, RoundTrip) {
  BlockConfig source{};
  source.magic = 0x7A51;
  source.version = 3;
  source.threshold = 4321;
  source.minObjectSize = 17;
  source.optionByte = 200;
  source.reservedByte = 9;
  source.columns = 45;
  source.rows = 35;
  source.cellWidth = 8;
  source.cellHeight = 7;
  source.originX = 3;
  source.originY = 250;
  for (int r = 0; r < kMaxRows; ++r) {
    for (int c = 0; c < kMaxColumns; ++c) source.mask[r][c] = static_cast<uint8_t>((r * 7 + c * 3) % 5 == 0);
  }
  for (int rows : {35, 22, 1}) {
    source.rows = rows;
    source.columns = rows == 1 ? 3 : 45;
    std::vector<uint8_t> bytes(512);
    int length = 0;
    ASSERT_EQ(encodeBlockConfig(source, bytes.data(), 512, &length), 0);
    auto back = newConfig();
    ASSERT_EQ(decodeBlockConfig(bytes.data(), length, back.get()), 0);
    EXPECT_EQ(back->magic, source.magic);
    EXPECT_EQ(back->version, source.version);
    EXPECT_EQ(back->threshold, source.threshold);
    EXPECT_EQ(back->minObjectSize, source.minObjectSize);
    EXPECT_EQ(back->optionByte, source.optionByte);
    EXPECT_EQ(back->reservedByte, source.reservedByte);
    EXPECT_EQ(back->columns, source.columns);
    EXPECT_EQ(back->rows, source.rows);
    EXPECT_EQ(back->cellWidth, source.cellWidth);
    EXPECT_EQ(back->cellHeight, source.cellHeight);
    EXPECT_EQ(back->originX, source.originX);
    EXPECT_EQ(back->originY, source.originY);
    EXPECT_EQ(back->imageWidth, 176);
    EXPECT_EQ(back->imageHeight, rows == 22 ? 120 : 144);
    for (int r = 0; r < source.rows; ++r) {
      for (int c = 0; c < source.columns; ++c) ASSERT_EQ(back->mask[r][c], source.mask[r][c]) << r << "," << c;
    }
  }
}

TEST(BlockDefaults, PerAlgorithm) {
  struct Case {
    uint32_t id;
    int columns, rows, cell, originX, originY, width, height;
  };
  const Case cases[] = {
      {0x7A510008, 33, 26, 5, 5, 6, 176, 144},
      {0x7A510009, 20, 16, 8, 8, 8, 176, 144},
      {0x7A510107, 20, 14, 8, 8, 8, 176, 120},
      {0, 33, 26, 5, 5, 6, 176, 144},
      // Format 6: cell width 4, and the cell height takes the width too.
      {0x7A510606, 20, 16, 4, 4, 5, 176, 144},
  };
  for (const Case& c : cases) {
    auto config = newConfig();
    defaultBlockConfig(config.get(), c.id);
    SCOPED_TRACE(::testing::Message() << std::hex << c.id);
    EXPECT_EQ(config->magic, 0x7A51);
    EXPECT_EQ(config->version, 3);
    EXPECT_EQ(config->columns, c.columns);
    EXPECT_EQ(config->rows, c.rows);
    EXPECT_EQ(config->cellWidth, c.cell);
    EXPECT_EQ(config->cellHeight, c.cell);
    EXPECT_EQ(config->originX, c.originX);
    EXPECT_EQ(config->originY, c.originY);
    EXPECT_EQ(config->imageWidth, c.width);
    EXPECT_EQ(config->imageHeight, c.height);
    EXPECT_EQ(config->threshold, 5);
    EXPECT_EQ(config->minObjectSize, 4);
    EXPECT_EQ(config->optionByte, 90);
    EXPECT_EQ(config->reservedByte, 0x5A5A5A5A);  // kept
    for (int r = 0; r < kMaxRows; ++r) {
      for (int col = 0; col < kMaxColumns; ++col) ASSERT_EQ(config->mask[r][col], 1);
    }
  }
}

TEST(Threshold, SampleTablesBothWays) {
  const struct {
    float threshold;
    int byte;
  } toByte[] = {{0, 255},   {5, 255},    {6, 254},    {10, 250},  {50, 221},  {100, 199},
                {500, 125}, {1000, 89},  {2000, 51},  {5000, 0},  {6000, 0}};
  for (const auto& c : toByte) EXPECT_EQ(clampThresholdByte(thresholdToByte(c.threshold)), c.byte) << c.threshold;

  const struct {
    float byte;
    int threshold;
  } toThreshold[] = {{255, 5}, {254, 6}, {128, 479}, {1, 4912}, {0, 5000}};
  for (const auto& c : toThreshold) {
    EXPECT_EQ(clampThreshold(byteToThreshold(c.byte)), c.threshold) << c.byte;
  }

  // The singular point and beyond it.
  EXPECT_EQ(thresholdToByte(-51.824f), 0.0f);
  EXPECT_EQ(clampThresholdByte(thresholdToByte(-100.0f)), 255);
  EXPECT_EQ(clampThreshold(byteToThreshold(-1000.0f)), 5000);
  EXPECT_EQ(clampThreshold(byteToThreshold(1000.0f)), 5);
}

TEST(DecodeBitstream, BitsAndBytes) {
  const uint8_t data[] = {0b10110010, 0xA5, 0x01, 0x02, 0x03};
  C_DecodeBitstream reader(data, sizeof(data));
  uint32_t v = 0;
  ASSERT_TRUE(reader.readBit(&v));
  EXPECT_EQ(v, 1u);
  ASSERT_TRUE(reader.readBits(&v, 3));
  EXPECT_EQ(v, 0b011u);
  ASSERT_TRUE(reader.readBits(&v, 8));  // crosses into byte 1
  EXPECT_EQ(v, 0b00101010u);
  EXPECT_EQ(reader.bytePosition(), 1u);
  EXPECT_EQ(reader.bitPosition(), 4u);
  // Too many bits: false without moving.
  EXPECT_FALSE(reader.readBits(&v, 33));
  EXPECT_FALSE(reader.readBits(&v, 29));
  EXPECT_EQ(reader.bitPosition(), 4u);
  // A byte read drops the bit position and rereads byte 1 from its start.
  uint8_t b = 0;
  ASSERT_TRUE(reader.readU8(&b));
  EXPECT_EQ(b, 0xA5);
  uint16_t w = 0;
  ASSERT_TRUE(reader.readU16(&w));
  EXPECT_EQ(w, 0x0102);
  uint32_t d = 0;
  EXPECT_FALSE(reader.readU32(&d));  // one byte left
  EXPECT_EQ(reader.bytePosition(), 4u);
  EXPECT_FALSE(reader.readBytes(nullptr, 1));
  ASSERT_TRUE(reader.readBits(&v, 2));
  reader.align();
  EXPECT_EQ(reader.bytePosition(), 5u);
  EXPECT_FALSE(reader.readBit(&v));
  EXPECT_TRUE(reader.readBits(&v, 0));

  const uint8_t four[] = {0xDE, 0xAD, 0xBE, 0xEF};
  C_DecodeBitstream whole(four, 4);
  ASSERT_TRUE(whole.readBits(&v, 32));
  EXPECT_EQ(v, 0xDEADBEEFu);
  C_DecodeBitstream empty(nullptr, 100);
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_FALSE(empty.readU8(&b));
}

TEST(EncodeBitstream, OrFirstAssignRest) {
  uint8_t data[4] = {0x00, 0xFF, 0xFF, 0xEE};
  C_EncodeBitstream writer(data, 3);
  ASSERT_TRUE(writer.putBit(1));
  ASSERT_TRUE(writer.putBit(0));
  ASSERT_TRUE(writer.putBits(0b101, 3));
  EXPECT_EQ(data[0], 0b10101000);
  // 3 bits ORed into byte 0, 8 assigned to byte 1, 1 at the top of byte 2.
  ASSERT_TRUE(writer.putBits(0b000000000001u, 12));
  EXPECT_EQ(data[0], 0b10101000);
  EXPECT_EQ(data[1], 0x00);
  EXPECT_EQ(data[2], 0x80);
  EXPECT_EQ(writer.bitPosition(), 1u);
  // No room for 8 more bits: nothing written.
  EXPECT_FALSE(writer.putBits(0xFF, 8));
  EXPECT_FALSE(writer.putBits(0, 33));
  EXPECT_EQ(data[2], 0x80);
  ASSERT_TRUE(writer.putBits(0x7F, 7));
  EXPECT_EQ(data[2], 0xFF);
  EXPECT_FALSE(writer.putBit(1));
  EXPECT_EQ(data[3], 0xEE);  // past the size, never touched
}

TEST(EncodeBitstream, RoundTripThroughReader) {
  uint8_t data[16] = {};
  C_EncodeBitstream writer(data, sizeof(data));
  const struct {
    uint32_t value;
    uint32_t bits;
  } fields[] = {{1, 1}, {0x3FF, 10}, {0xDEADBEEF, 32}, {0, 5}, {0x55, 7}, {0xFFFF, 16}};
  for (const auto& f : fields) ASSERT_TRUE(writer.putBits(f.value, f.bits));
  C_DecodeBitstream reader(data, sizeof(data));
  for (const auto& f : fields) {
    uint32_t v = 0;
    ASSERT_TRUE(reader.readBits(&v, f.bits));
    EXPECT_EQ(v, f.value);
  }
}

}  // namespace
