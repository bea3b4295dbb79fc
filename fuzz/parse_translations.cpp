// Fuzz target for the translation file reader over outside bytes. Whatever
// parses leaves a catalogue whose lookups answer a text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "plugin/ui/translations.h"

namespace {
constexpr size_t kMaxInput = 64 * 1024;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  // An exact-size copy so that any read past the end is caught.
  std::unique_ptr<char[]> copy(new char[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  TranslationCatalog catalog;
  const bool parsed = catalog.parseText(copy.get(), size);
  if (!parsed && catalog.contextCount() != 0) std::abort();
  for (const char* context : {"BlockEditor", "BlockEditorSettings", ""}) {
    const WCHAR* text = catalog.lookup(context, u"Set All");
    if (text == nullptr || text[0] == 0) std::abort();
  }
  catalog.clear();
  if (catalog.contextCount() != 0) std::abort();
  return 0;
}
