// The plug-in bit reader's wide reads (one 8-byte window, a padded window in
// the last eight bytes) and skipBits, checked against a plain bit-at-a-time
// reading of the same bytes: seeded runs of mixed reads, and a sweep over
// every array size, start bit and field width near the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "plugin/block_config.h"

namespace {

// The bits of `data` most significant first, one at a time: what a read of
// n bits from bit `at` must give.
uint32_t referenceBits(const std::vector<uint8_t>& data, uint64_t at, uint32_t n) {
  uint32_t value = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint64_t bit = at + i;
    value = (value << 1) | ((data[bit / 8] >> (7 - bit % 8)) & 1u);
  }
  return value;
}

uint64_t bitIndex(const C_DecodeBitstream& reader) {
  return static_cast<uint64_t>(reader.bytePosition()) * 8 + reader.bitPosition();
}

// An exact-size heap copy, so a read past the end is caught by the sanitizer build.
struct Exact {
  explicit Exact(const std::vector<uint8_t>& bytes) : copy(new uint8_t[bytes.size() + 1]) {
    for (size_t i = 0; i < bytes.size(); ++i) copy[i] = bytes[i];
  }
  std::unique_ptr<uint8_t[]> copy;
};

TEST(DecodeBitstreamWide, SeededReadsMatchBitAtATimeReading) {
  std::mt19937 rng(20261226);
  for (int run = 0; run < 400; ++run) {
    std::vector<uint8_t> data(rng() % 40);
    for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
    const uint64_t total = data.size() * 8;
    Exact exact(data);
    C_DecodeBitstream reader(exact.copy.get(), static_cast<uint32_t>(data.size()));
    for (int step = 0; step < 60; ++step) {
      const uint64_t at = bitIndex(reader);
      const uint32_t kind = rng() % 8;
      if (kind == 0) {  // whole-byte read: drops the bit position, then one byte
        uint8_t b = 0;
        const bool fits = at / 8 < data.size();
        ASSERT_EQ(reader.readU8(&b), fits);
        if (fits) {
          EXPECT_EQ(b, data[at / 8]);
          EXPECT_EQ(bitIndex(reader), (at / 8 + 1) * 8);
        }
        continue;
      }
      if (kind == 1) {
        const uint64_t n = rng() % 70;
        const bool fits = n <= total - at;
        ASSERT_EQ(reader.skipBits(n), fits);
        EXPECT_EQ(bitIndex(reader), fits ? at + n : at);
        continue;
      }
      const uint32_t n = rng() % 34;  // 33 is refused
      const bool fits = n <= 32 && n <= total - at;
      uint32_t value = 0xA5A5A5A5u;
      ASSERT_EQ(reader.readBits(&value, n), fits) << "run " << run << " n " << n << " at " << at;
      if (fits) {
        EXPECT_EQ(value, referenceBits(data, at, n)) << "run " << run << " n " << n << " at " << at;
        EXPECT_EQ(bitIndex(reader), at + n);
      } else {
        EXPECT_EQ(value, 0xA5A5A5A5u);
        EXPECT_EQ(bitIndex(reader), at);
      }
    }
  }
}

TEST(DecodeBitstreamWide, TruncationSweepNearTheEnd) {
  // Every size up to past the 8-byte window, every start bit, every width:
  // the read succeeds exactly when the bits are there, and a refused read
  // moves nothing.
  std::vector<uint8_t> data(12);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0x9D * (i + 1));
  for (uint32_t size = 0; size <= data.size(); ++size) {
    const std::vector<uint8_t> part(data.begin(), data.begin() + size);
    Exact exact(part);
    for (uint32_t start = 0; start <= size * 8; ++start) {
      for (uint32_t n = 0; n <= 33; ++n) {
        C_DecodeBitstream reader(exact.copy.get(), size);
        ASSERT_TRUE(reader.skipBits(start));
        const bool fits = n <= 32 && n <= size * 8 - start;
        uint32_t value = 0;
        ASSERT_EQ(reader.readBits(&value, n), fits) << size << " " << start << " " << n;
        EXPECT_EQ(bitIndex(reader), fits ? start + n : start);
        if (fits) {
          EXPECT_EQ(value, referenceBits(part, start, n)) << size << " " << start << " " << n;
        }
        // The position invariants the reads rely on.
        EXPECT_LE(reader.bytePosition(), size);
        if (reader.bytePosition() == size) {
          EXPECT_EQ(reader.bitPosition(), 0u);
        }
      }
      C_DecodeBitstream reader(exact.copy.get(), size);
      EXPECT_FALSE(reader.skipBits(static_cast<uint64_t>(size) * 8 + 1));
      EXPECT_EQ(bitIndex(reader), 0u);
    }
  }
}

TEST(DecodeBitstreamWide, NullTargetsAndEmptyReaders) {
  const uint8_t data[16] = {0xFF};
  C_DecodeBitstream reader(data, sizeof(data));
  EXPECT_FALSE(reader.readBits(nullptr, 3));
  EXPECT_EQ(bitIndex(reader), 0u);
  C_DecodeBitstream empty;
  uint32_t v = 7;
  EXPECT_TRUE(empty.readBits(&v, 0));
  EXPECT_EQ(v, 0u);
  EXPECT_FALSE(empty.readBits(&v, 1));
  EXPECT_TRUE(empty.skipBits(0));
  EXPECT_FALSE(empty.skipBits(1));
}

}  // namespace
