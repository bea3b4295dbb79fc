// Fuzz target for the block configuration decoder over host bytes. Whatever
// decodes must encode and decode again to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "plugin/block_config.h"

namespace {
// Larger inputs add nothing: the decoder reads at most 215 bytes.
constexpr size_t kMaxInput = 4096;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  // An exact-size copy so that any read past the end is caught.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  auto config = std::make_unique<BlockConfig>();
  if (decodeBlockConfig(copy.get(), static_cast<int>(size), config.get()) != 0) {
    // A failed record never claims a grid larger than its mask.
    if (config->columns > kMaxColumns || config->rows > kMaxRows) std::abort();
    return 0;
  }
  uint8_t encoded[kBlockEncodedSize];
  int length = 0;
  if (encodeBlockConfig(*config, encoded, sizeof(encoded), &length) != 0 || length != kBlockEncodedSize) std::abort();
  auto again = std::make_unique<BlockConfig>();
  if (decodeBlockConfig(encoded, length, again.get()) != 0) std::abort();
  // The decoder clears the record, so cells outside the grid are 0 in both.
  if (std::memcmp(config.get(), again.get(), sizeof(BlockConfig)) != 0) std::abort();
  return 0;
}
