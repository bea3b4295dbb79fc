// Fuzz target for the translation and style file loaders, from the file on
// disk on: the input is written where a loader looks for its file, loaded
// by folder and language (or host folder), then parsed again by path.
//
// Input: a choice byte (bit 0: style file, else translations; bits 3..1: the
// language asked for), then the file. A loaded catalogue answers a text for
// every lookup; a style file sets only opaque colours and makes no font.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz_scratch.h"
#include "plugin/ui/style_manager.h"
#include "plugin/ui/translations.h"

namespace {

constexpr size_t kMaxInput = 64 * 1024;
constexpr char kModule[] = "plugin_zelmov";

// Languages and the file code each one reads.
struct Language {
  const char* argument;
  const char* code;
};
constexpr Language kLanguages[] = {{"de", "de"},       {"de_DE.UTF-8", "de_DE"}, {"fr.", "fr"},
                                   {"de", "de"},       {"x", "x"},               {"de_DE", "de_DE"},
                                   {"a.b.c", "a"},     {"de", "de"}};

void translations(const uint8_t* file, size_t size, const Language& language) {
  const std::string name = std::string(kModule) + "_" + language.code + ".ts";
  if (!FuzzScratch::write(name, file, size)) std::abort();
  TranslationCatalog catalog;
  catalog.load(FuzzScratch::folder().c_str(), kModule, language.argument);
  const size_t loaded = catalog.contextCount();
  if (catalog.parseFile((FuzzScratch::folder() + "/" + name).c_str()) && catalog.contextCount() < loaded) {
    std::abort();  // a second reading only replaces entries
  }
  for (const char* context : {"BlockEditor", "BlockEditorSettings", "", "x"}) {
    const WCHAR* text = catalog.lookup(context, u"Set All");
    if (text == nullptr || text[0] == 0) std::abort();
  }
  catalog.clear();
}

void style(const uint8_t* file, size_t size) {
  static const bool folders = [] {
    std::error_code ignored;
    std::filesystem::create_directories(FuzzScratch::folder() + "/style/0", ignored);
    std::filesystem::create_directories(FuzzScratch::folder() + "/style/1", ignored);
    return true;
  }();
  (void)folders;
  if (!FuzzScratch::write("style/0/style.xml", file, size) || !FuzzScratch::write("style/1/style.xml", file, size)) {
    std::abort();
  }
  auto manager = std::make_unique<StyleManager>();
  (void)manager->load(FuzzScratch::folder().c_str());
  (void)manager->parseFile((FuzzScratch::folder() + "/style/1/style.xml").c_str());
  for (int i = 0; i < kStyleColourSlots; ++i) {
    const uint32_t c = manager->colour(i);
    if (c != 0 && (c >> 24) != 0xFF) std::abort();
  }
  for (int i = 0; i < kStyleFontSlots; ++i) {
    if (manager->fontSlot(i).font != nullptr) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  const uint8_t choice = data[0];
  if ((choice & 1) != 0) {
    style(data + 1, size - 1);
  } else {
    translations(data + 1, size - 1, kLanguages[(choice >> 1) & 7]);
  }
  return 0;
}
