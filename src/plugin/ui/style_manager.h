// StyleManager: the process-wide table of user-interface colours (120 ARGB
// slots) and fonts (11 slots), addressed by slot number in code and by
// (section, id) names in a style file. It can fill the table with a built-in
// palette chosen by the brightness of a background colour, read a style file
// (style.xml) from the style folder under the host's folder, and create font
// objects sized for the screen.
//
// The plug-in itself only constructs it (at module load) and frees its font
// objects at unload, so its colour table keeps the construction values: slot
// 29 white, every other slot 0.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/lock.h"
#include "platform/win_types.h"

namespace Gdiplus {
class Font;
}
namespace pugi {
class xml_node;
}

inline constexpr int kStyleColourSlots = 120;
inline constexpr int kStyleFontSlots = 11;
// The background colour slot, whose brightness picks the palette.
inline constexpr int kStyleBodySlot = 29;
// Style files larger than this are refused whole.
inline constexpr size_t kStyleMaxFileSize = 1u << 20;
static_assert(kStyleBodySlot < kStyleColourSlots);

struct FontSlot {
  FontSlot() = default;
  ~FontSlot();
  FontSlot(const FontSlot&) = delete;
  FontSlot& operator=(const FontSlot&) = delete;

  // Deletes the font object, then face, size and weight := the arguments,
  // minSize := 0, maxSize := 1000.
  void set(float newSize, const char* newFace, int newWeight);
  void deleteFont();

  // The created font is size x dpiScale pixels high, at least 12.
  float size = 19.0f;
  float minSize = 0.0f;
  float maxSize = 1000.0f;
  std::string face;  // UTF-8
  int weight = 400;  // GDI weight: 600 and above is drawn bold
  // Width and height in pixels of "0123456789" in the created font.
  int digitExtentWidth = 0;
  int digitExtentHeight = 0;
  // Owned; null until makeFont.
  Gdiplus::Font* font = nullptr;
};

class StyleManager {
 public:
  StyleManager();
  ~StyleManager();
  StyleManager(const StyleManager&) = delete;
  StyleManager& operator=(const StyleManager&) = delete;

  // The manager of the process, built when the module loads.
  [[nodiscard]] static StyleManager& instance();

  // Style folder := hostFolder + "\style"; the defaults for a white
  // background unless already initialised; then parses "style\0\style.xml"
  // (dark background) or "style\1\style.xml" under hostFolder. False when the
  // file is missing or not well-formed (the table keeps the defaults) and for
  // a null folder. Holds the style lock.
  [[nodiscard]] bool load(const char* hostFolder);
  // Initialised; slot 29 := background | 0xFF000000; registers the icon font
  // from the style folder (a failure is ignored); writes the dark or light
  // palette and the default fonts. Holds the style lock.
  void setDefaults(uint32_t background);
  // Applies a style file. False, with the table unchanged, when the file
  // cannot be read, is too large or is not well-formed. Holds the style lock.
  [[nodiscard]] bool parseFile(const char* path);
  [[nodiscard]] bool parseText(const char* text, size_t size);
  // The slot of a (section, id) name, -1 for none. Exact, case-sensitive.
  [[nodiscard]] static int lookupSlot(const char* section, const char* id);

  // No lock from here on.
  void setFont(int slot, const char* face, float size, int weight);
  // Slots 0 and 3 get the large size (weights 400, 700), 1 and 2 the small
  // size (400, 800).
  void setFontFaces(const char* face, float largeSize, float smallSize);
  // Creates the slot's font object (replacing any) and measures the digits;
  // a failure leaves the slot without a font object.
  void makeFont(int slot);
  // The screen's pixels per inch / 96 x 0.75, computed on first use.
  [[nodiscard]] float dpiScale();
  // When initialised, deletes every slot's font object.
  void releaseFontObjects();
  [[nodiscard]] bool isDarkBackground() const;

  // The pixel height makeFont gives a font of `size`: trunc(scale x size +
  // 0.99), at least 12.
  [[nodiscard]] static int fontHeight(float scale, float size);

  [[nodiscard]] bool initialised() const { return initialised_; }
  // 0 for a slot out of range.
  [[nodiscard]] uint32_t colour(int slot) const;
  // Slot 0 for a slot out of range.
  [[nodiscard]] const FontSlot& fontSlot(int slot) const;
  [[nodiscard]] const std::string& baseFolder() const { return baseFolder_; }
  [[nodiscard]] lock::MutexI* styleLock() { return &lock_; }

 private:
  void writeDefaultPalette(uint32_t background);
  void parseColours(const pugi::xml_node& section);
  void parseFonts(const pugi::xml_node& section);

  // Built first, destroyed last.
  lock::Mutex lock_;
  bool initialised_ = false;
  float dpiScale_ = 0.0f;
  uint32_t colours_[kStyleColourSlots];
  std::string baseFolder_;
  FontSlot fonts_[kStyleFontSlots];
};
