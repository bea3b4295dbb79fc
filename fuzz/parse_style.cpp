// Fuzz target for the style file reader over outside bytes. Every colour a
// file sets is opaque, so each slot stays 0 or has alpha 0xFF.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "plugin/ui/style_manager.h"

namespace {
constexpr size_t kMaxInput = 64 * 1024;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  std::unique_ptr<char[]> copy(new char[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  auto manager = std::make_unique<StyleManager>();
  (void)manager->parseText(copy.get(), size);
  for (int i = 0; i < kStyleColourSlots; ++i) {
    const uint32_t c = manager->colour(i);
    if (c != 0 && (c >> 24) != 0xFF) std::abort();
  }
  for (int i = 0; i < kStyleFontSlots; ++i) {
    if (manager->fontSlot(i).font != nullptr) std::abort();
  }
  return 0;
}
