// Fuzz target for the motion configuration decoder over host bytes. Whatever
// decodes is encoded, decoded and encoded again: for consistent records the
// second decode must succeed, the encodings keep their length, and after the
// first trip they agree record for record. The u32 fields that hold single-precision products
// (angles and three tag 14 values) may move by their rounding, a few units in
// 2^21; everything else must be identical.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/byte_order.h"
#include "plugin/motion_config.h"

namespace {

constexpr size_t kMaxInput = 16384;
// Large enough for every list at its capacity.
constexpr uint32_t kEncodeSize = 16384;

// u32 fields of single-precision products: payload offsets in tags 0 and 14.
constexpr uint32_t kCameraRounded[] = {8, 12};
constexpr uint32_t kParametersRounded[] = {0, 11, 20};

bool closeEnough(uint32_t a, uint32_t b) {
  const uint32_t larger = a > b ? a : b;
  const uint32_t difference = a > b ? a - b : b - a;
  return difference <= (larger >> 21) + 1;
}

bool rounded(uint16_t tag, uint32_t offset) {
  if (tag == 0) {
    for (uint32_t at : kCameraRounded) {
      if (offset >= at && offset < at + 4) return true;
    }
  }
  if (tag == 14) {
    for (uint32_t at : kParametersRounded) {
      if (offset >= at && offset < at + 4) return true;
    }
  }
  return false;
}

bool sameEncoding(const uint8_t* a, const uint8_t* b, uint32_t length) {
  if (std::memcmp(a, b, 4) != 0) return false;
  uint32_t pos = 4;
  while (length - pos >= 4) {
    const uint16_t tag = byte_order::loadBE16(a + pos);
    const uint16_t n = byte_order::loadBE16(a + pos + 2);
    if (std::memcmp(a + pos, b + pos, 4) != 0 || n > length - pos - 4) return false;
    const uint8_t* pa = a + pos + 4;
    const uint8_t* pb = b + pos + 4;
    for (uint32_t i = 0; i < n; ++i) {
      if (pa[i] == pb[i]) continue;
      if (!rounded(tag, i)) return false;
      const uint32_t start = tag == 0 ? (i < 12 ? 8 : 12) : (i < 11 ? 0 : (i < 20 ? 11 : 20));
      if (!closeEnough(byte_order::loadBE32(pa + start), byte_order::loadBE32(pb + start))) return false;
    }
    if (tag == 0 && n == 0) return true;
    pos += 4 + n;
  }
  return pos == length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  // An exact-size copy so that any read past the end is caught.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  auto items = std::make_unique<MotionItems>();
  std::memset(items.get(), 0, sizeof(MotionItems));
  uint32_t length = static_cast<uint32_t>(size);
  uint32_t version = 0;
  const int result = decodeMotionConfig(copy.get(), &length, &version, items.get());
  // Whatever the result, no grid beyond the masks and no list beyond its capacity.
  if (items->grid.columns > kMaxColumns || items->grid.rows > kMaxRows || items->blockColumns > kMaxColumns ||
      items->blockRows > kMaxRows || items->fieldCount > kMotionFieldCapacity ||
      items->rangesC.count > kMotionRangeCapacityC || items->rangesD.count > kMotionRangeCapacity ||
      items->timers.count > kMotionTimerCapacity || items->ids1.count > kMotionIdCapacity ||
      items->ids2.count > kMotionIdCapacity || items->rules.count > kMotionRuleCapacity) {
    std::abort();
  }
  if (result != 0) return 0;
  if (length > size) std::abort();

  std::vector<uint8_t> first(kEncodeSize);
  uint32_t firstLength = 0;
  // A rule with three range list C references cannot be written; that is the
  // encoder's only refusal of decoded items.
  if (encodeMotionConfig(version, *items, first.data(), kEncodeSize, &firstLength) != 0) return 0;

  // In the new layout the detector mask is written over the grid and read
  // over tag 8's grid: records that moved the grid away from tag 8's (a tag 0
  // among them) do not come back, and need only decode without harm.
  const bool newLayout = (version >> 16) == kMotionFamilyNew;
  const bool consistent =
      !newLayout || (items->grid.columns == items->blockColumns && items->grid.rows == items->blockRows);

  auto again = std::make_unique<MotionItems>();
  std::memset(again.get(), 0, sizeof(MotionItems));
  uint32_t againLength = firstLength;
  uint32_t againVersion = 0;
  const int againResult = decodeMotionConfig(first.data(), &againLength, &againVersion, again.get());
  if (!consistent) return 0;
  if (againResult != 0 || againVersion != version || againLength != firstLength - 4) std::abort();
  std::vector<uint8_t> second(kEncodeSize);
  uint32_t secondLength = 0;
  if (encodeMotionConfig(version, *again, second.data(), kEncodeSize, &secondLength) != 0) std::abort();
  if (secondLength != firstLength) std::abort();
  // A rule's range list C references come back behind its other values, so
  // the order of rule values settles after the first trip: from then on the
  // encoding must not move.
  std::memset(again.get(), 0, sizeof(MotionItems));
  againLength = secondLength;
  if (decodeMotionConfig(second.data(), &againLength, &againVersion, again.get()) != 0) std::abort();
  std::vector<uint8_t> third(kEncodeSize);
  uint32_t thirdLength = 0;
  if (encodeMotionConfig(version, *again, third.data(), kEncodeSize, &thirdLength) != 0) std::abort();
  if (thirdLength != secondLength || !sameEncoding(second.data(), third.data(), secondLength)) std::abort();
  return 0;
}
