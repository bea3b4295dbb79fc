// The style manager: colour and font tables, their defaults, the style file
// reader and the font objects.
#include "plugin/ui/style_manager.h"

#include <cstring>
#include <new>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

#include "foundation/text_buffer.h"
#include "platform/gdiplus.h"
#include "platform/regular_file.h"
#include "platform/win_font.h"
#include "platform/win_string.h"
#include "plugin/plugin_texts.h"

namespace {

using namespace plugin_texts;

// Keeps one shared set of colours and font slots, filled first from built-in tables and then
// overwritten by an XML style file. Loading sets the defaults once, picks the light or dark file
// from the current body colour, and replaces the entries that the file names. Fonts take two
// stages: a slot first records face, size and weight, and makeFont then builds the drawable object
// from them. Changing a slot drops that object, so makeFont must run again afterwards. The loading
// steps nest and take the same lock, so it must be re-entrant.
struct SlotName {
  const char* section;
  const char* id;
  // An index into the colour table or the font table, depending on the section: 7 is a colour for
  // a background "Button" but a font slot for the font "Code".
  int slot;
};

// (section, id) names of the slots; colour slots without a name are reached
// by number only.
constexpr SlotName kSlotNames[] = {
    {kStyleBackground, "Button", 7},           {kStyleBackground, "ButtonNormal", 7},
    {kStyleBackground, "ButtonHover", 8},      {kStyleBackground, "ButtonSelected", 9},
    {kStyleBackground, "ButtonDisabled", 10},  {kStyleBackground, "ButtonFocus", 11},
    {kStyleBackground, "Body", 29},            {kStyleBackground, "AlarmTask", 49},
    {kStyleBackground, "Selected", 50},        {kStyleBackground, "Histogram", 51},
    {kStyleBackground, "GraphicIcon", 52},

    {kStyleForeground, "Button", 12},          {kStyleForeground, "ButtonNormal", 12},
    {kStyleForeground, "ButtonHover", 13},     {kStyleForeground, "ButtonSelected", 14},
    {kStyleForeground, "ButtonDisabled", 15},  {kStyleForeground, "ButtonFocus", 16},
    {kStyleForeground, "Text", 25},            {kStyleForeground, "Label", 26},
    {kStyleForeground, "TextDisabled", 27},    {kStyleForeground, "CodeText", 55},
    {kStyleForeground, "AlarmTask", 56},       {kStyleForeground, "Selected", 57},
    {kStyleForeground, "Error", 58},           {kStyleForeground, "Histogram", 59},
    {kStyleForeground, "GraphicIcon", 60},     {kStyleForeground, "GraphicMotion", 65},
    {kStyleForeground, "GraphicFlow", 66},     {kStyleForeground, "CodeComment", 67},
    {kStyleForeground, "CodeKeyword", 68},     {kStyleForeground, "CodeNumber", 69},
    {kStyleForeground, "CodeString", 70},

    {kStylePen, "Button", 2},                  {kStylePen, "ButtonHover", 3},
    {kStylePen, "ButtonSelected", 4},          {kStylePen, "Selected", 4},
    {kStylePen, "ButtonDisabled", 5},          {kStylePen, "ButtonFocus", 6},
    {kStylePen, "GraphicInactive", 75},        {kStylePen, "GraphicActive", 76},
    {kStylePen, "GraphicAlarm", 77},           {kStylePen, "GraphicNode", 80},
    {kStylePen, "GraphicNodeHover", 82},       {kStylePen, "Alarm", 87},
    {kStylePen, "HistogramDefaultLine", 88},   {kStylePen, "HistogramAlarmLine", 89},
    {kStylePen, "GraphicFillInsensitive", 90}, {kStylePen, "ShipArea", 94},
    {kStylePen, "HorizontalShipArea", 95},     {kStylePen, "VerticalShipArea", 96},
    {kStylePen, "GraphicIcon", 97},            {kStylePen, "GraphicFlow", 98},
    {kStylePen, "GraphicTrajectory", 99},      {kStylePen, "GraphicBaseTrajectory", 100},
    {kStylePen, "GraphicObject", 101},         {kStylePen, "GraphicObjectSelected", 103},
    {kStylePen, "GraphicText", 104},           {kStylePen, "GraphicSmoke", 105},
    {kStylePen, "GraphicFlame", 106},          {kStylePen, "OnScreenCounter", 117},
    {kStylePen, "OnScreenLabel", 118},         {kStylePen, "OnScreenText", 119},

    {kStyleFont, "Default", 0},                {kStyleFont, "Title", 6},
    {kStyleFont, "Code", 7},                   {kStyleFont, "OnscreenCounter", 8},
    {kStyleFont, "OnscreenLabel", 9},          {kStyleFont, "OnscreenText", 10},
};

// Stands for the background colour in the palette tables.
constexpr uint64_t kB = 0x100000000ull;

struct CommonColour {
  // 64 bits wide so that kB, which has bit 32 set, can never equal a real 32-bit ARGB value.
  uint64_t value;
  // A shorter row needs its -1: the language pads the rest with zeros, and without the end mark
  // those would overwrite slot 0. A row with all 12 entries needs none.
  int slots[12];  // ended by -1 when shorter
};

// Values shared by both palettes.
constexpr CommonColour kCommonColours[] = {
    {0xFF000000, {0, 64, 86, 90, 98, -1}},
    {0xFFFFFFFF, {1, 52, 57, 63, 85, 117, 118, 119, -1}},
    {kB, {10, 29, 51, 56, -1}},
    {0xFF008ECF, {4, 9, 43, 44, 50, 70, 103, 114, -1}},
    {0xFF005691, {41, 42, 60, 80, 88, 109, 110, 115, -1}},
    {0xFFEA0016, {36, 39, 40, 49, 77, 84, 87, 89, 95, 105, 106, 108}},
    {0xFFFCAF17, {35, 37, 38, 54, 61, 65, 66, 94, 101, 104, 111, -1}},
    {0xFF78BE20, {34, 76, 91, 99, 100, 107, -1}},
    {0xFFEFEFF0, {31, 48, 81, -1}},
    {0xFFBFC0C2, {33, 75, -1}},
    {0xFF15181B, {45, 83, -1}},
    {0xFF525F6B, {46, 59, -1}},
    {0xFFFDC351, {62, 112, -1}},
    {0xFFBD8311, {78, 102, -1}},
    {0xFFF4808B, {79, 96, -1}},
    {0xFFDFDFE0, {92, 116, -1}},
    {0xFFA8AFB5, {47, -1}},
    {0xFF7FC6E7, {82, -1}},
    {0xFF50237F, {93, -1}},
    {0xFFFDD78B, {113, -1}},
};

struct SplitColour {
  int slot;
  uint64_t light;
  uint64_t dark;
};

// Values that differ between a light and a dark background.
constexpr SplitColour kSplitColours[] = {
    {2, 0xFF005691, 0xFF006A9B},  {3, 0xFF7FC6E7, 0xFF008ECF},  {5, 0xFFBFC0C2, 0xFF293036},
    {6, 0xFF005691, 0xFF008ECF},  {7, kB, 0xFF006A9B},          {8, 0xFF7FC6E7, 0xFF008ECF},
    {11, 0xFF005691, 0xFF006A9B}, {12, 0xFF005691, 0xFFFFFFFF}, {13, kB, 0xFFFFFFFF},
    {14, kB, 0xFFFFFFFF},         {15, 0xFFBFC0C2, 0xFF7D8790}, {16, kB, 0xFFFFFFFF},
    {25, 0xFF000000, 0xFFFFFFFF}, {26, 0xFF525F6B, 0xFFE9EBEC}, {27, 0xFFBFC0C2, 0xFF7D8790},
    {28, 0xFF008ECF, 0xFFBFD5E3}, {30, 0xFFEFEFF0, 0xFF7D8790}, {53, 0xFFEFEFF0, 0xFF293036},
    {55, 0xFF000000, 0xFFFFFFFF}, {58, 0xFF000000, 0xFFFFFFFF}, {67, 0xFF408977, 0xFF78BE20},
    {68, 0xFF005691, 0xFF7FAAC8}, {69, 0xFF8B0158, 0xFFDC80BA}, {71, kB, 0xFF293036},
    {72, 0xFFEFEFF0, kB},         {73, 0xFFBFC0C2, 0xFF7D8790}, {74, 0xFF000000, 0xFFFFFFFF},
    {97, 0xFF000000, 0xFFFFFFFF},
};

// The size is in file units, not pixels; fontHeight turns 19.0 into 15 pixels at the 0.75 scale.
struct DefaultFont {
  int slot;
  const char* face;
  float size;
  int weight;
};

// Set in this order; slot 6 keeps its construction values.
constexpr DefaultFont kDefaultFonts[] = {
    {0, kFaceArial, 19.0f, 400}, {1, kFaceArial, 17.5f, 400}, {2, kFaceArial, 17.5f, 800},
    {3, kFaceArial, 19.0f, 700}, {7, kFaceArial, 9.0f, 400},  {8, "", 5.0f, 400},
    {9, "", 2.0f, 400},          {10, "", 5.0f, 400},         {4, kFaceIcon, 32.0f, 400},
    {5, kFaceIcon, 26.0f, 400},
};

// The screen of this platform: 96 pixels per inch, as its drawing layer's
// point sizes assume.
constexpr int kScreenPixelsPerInch = 96;

// The empty test must come first, as back() on an empty string is undefined.
bool endsWith(const std::string& text, char c) { return !text.empty() && text.back() == c; }

// Paths are built with the system's "\" separators and opened with "/".
std::string nativePath(std::string path) {
  for (char& c : path) {
    if (c == kPathSeparator) c = '/';
  }
  return path;
}

uint32_t parseColourText(const char* text) {
  // Texts shorter than 8 characters give 0; alpha is always forced opaque.
  return TextBuffer(text).parseHex8() | 0xFF000000u;
}

// Visits, in document order, the elements of a section that `isLeaf` names,
// each with its id prefix: the name of its innermost enclosing wrapper, or ""
// for a direct child of the section. Leaves are not entered. Iterative, so
// that deep nesting in a file cannot exhaust the stack.
template <typename IsLeaf, typename OnLeaf>
void walkSection(const pugi::xml_node& section, IsLeaf isLeaf, OnLeaf onLeaf) {
  pugi::xml_node node = section.first_child();
  while (node) {
    bool enter = false;
    if (node.type() == pugi::node_element) {
      if (isLeaf(std::string_view(node.name()))) {
        const pugi::xml_node parent = node.parent();
        // A leaf inside a wrapper "Button" gets the prefix "Button"; outer wrappers further up do
        // not count.
        onLeaf(node, parent == section ? "" : parent.name());
      } else {
        // A wrapper without children is passed over like a leaf, since going down from it would
        // give a null node and end the walk early.
        enter = static_cast<bool>(node.first_child());
      }
    }
    if (enter) {
      node = node.first_child();
      continue;
    }
    while (node != section && !node.next_sibling()) node = node.parent();
    // Climbing back to the section means that its last descendant is done. Going on from here
    // would stray into the section's own siblings.
    if (node == section) break;
    node = node.next_sibling();
  }
}

// The manager is built while the module loads, before any plug-in exists.
[[maybe_unused]] StyleManager& gStyleAtLoad = StyleManager::instance();

}  // namespace

FontSlot::~FontSlot() { deleteFont(); }

// Clearing the pointer makes repeated calls harmless; set, makeFont, releaseFontObjects and the
// destructor all rely on that.
void FontSlot::deleteFont() {
  delete font;
  font = nullptr;
}

// Also resets the size limits to 0 and 1000, so a caller that wants other limits must store them
// after this call. A null face becomes an empty one.
void FontSlot::set(float newSize, const char* newFace, int newWeight) {
  deleteFont();
  face = newFace != nullptr ? newFace : "";
  size = newSize;
  weight = newWeight;
  minSize = 0.0f;
  maxSize = 1000.0f;
}

StyleManager::StyleManager() {
  std::memset(colours_, 0, sizeof(colours_));
  // White gives isDarkBackground a defined answer, light, even before any defaults are set.
  colours_[kStyleBodySlot] = 0xFFFFFFFF;
}

StyleManager::~StyleManager() = default;

StyleManager& StyleManager::instance() {
  // Built on the first call; the reference in the unnamed namespace above makes that call during
  // static initialisation.
  static StyleManager manager;
  return manager;
}

// Both names must match exactly, case included. The same id can lead to different slots:
// "Selected" is 50 as background, 57 as foreground and 4 as pen. Unknown or null names give -1,
// which callers must check before indexing.
int StyleManager::lookupSlot(const char* section, const char* id) {
  if (section == nullptr || id == nullptr) return -1;
  for (const SlotName& name : kSlotNames) {
    if (std::strcmp(name.section, section) == 0 && std::strcmp(name.id, id) == 0) return name.slot;
  }
  return -1;
}

// An out-of-range slot gives 0, which is fully transparent black.
uint32_t StyleManager::colour(int slot) const {
  return slot >= 0 && slot < kStyleColourSlots ? colours_[slot] : 0;
}

// An out-of-range slot falls back to slot 0, so the caller always gets a valid reference.
const FontSlot& StyleManager::fontSlot(int slot) const {
  return fonts_[slot >= 0 && slot < kStyleFontSlots ? slot : 0];
}

bool StyleManager::isDarkBackground() const {
  const uint32_t c = colours_[kStyleBodySlot];
  // Plain average of red, green and blue, alpha ignored. 0xFF293036 gives (41 + 48 + 54) / 3 = 47
  // and is dark; 0xFF7D8790 gives 134 and is light.
  return (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3 < 128;
}

bool StyleManager::load(const char* hostFolder) {
  if (hostFolder == nullptr) return false;
  lock::ScopedLock guard(&lock_);
  const std::string folder = hostFolder;
  // Must be stored before setDefaults, which builds the icon font's path from it.
  baseFolder_ = folder + kStyleFolder;
  // Only the first load fills in the defaults. A later one keeps the present values, so slots that
  // its file does not name stay as they were.
  if (!initialised_) setDefaults(0xFFFFFF);
  std::string path = folder;
  if (!endsWith(path, kPathSeparator)) path += kPathSeparator;
  // Decided by the body colour as it stands now: after the white defaults just above this is the
  // light file, while a dark background set earlier selects the dark one.
  path += isDarkBackground() ? kStyleFileDark : kStyleFileLight;
  return parseFile(path.c_str());
}

// Replaces earlier styling, including colours and fonts read from a file, and drops the font
// objects of the slots it sets. Only the low 24 bits of the background matter: 0x202020 is stored
// as 0xFF202020 and selects the dark palette.
void StyleManager::setDefaults(uint32_t background) {
  lock::ScopedLock guard(&lock_);
  initialised_ = true;
  colours_[kStyleBodySlot] = background | 0xFF000000u;
  // An empty folder stays empty, so the font path is then a bare file name and not one starting at
  // the root.
  if (!baseFolder_.empty() && !endsWith(baseFolder_, kPathSeparator)) baseFolder_ += kPathSeparator;
  (void)AddFontResourceExA(nativePath(baseFolder_ + kIconFontFile).c_str(), FR_PRIVATE, nullptr);
  writeDefaultPalette(colours_[kStyleBodySlot]);
  for (const DefaultFont& f : kDefaultFonts) fonts_[f.slot].set(f.size, f.face, f.weight);
}

void StyleManager::writeDefaultPalette(uint32_t background) {
  // Reads the body slot, not the parameter, so setDefaults has to store the background there
  // first.
  const bool dark = isDarkBackground();
  // kB must be replaced before the narrowing, which would otherwise turn it into 0, a transparent
  // colour.
  const auto value = [background](uint64_t v) { return v == kB ? background : static_cast<uint32_t>(v); };
  for (const CommonColour& c : kCommonColours) {
    for (int slot : c.slots) {
      if (slot < 0) break;
      colours_[slot] = value(c.value);
    }
  }
  // No slot appears in both tables, so the order of the two loops does not matter. Slots in
  // neither, such as 17 to 24, keep their value.
  for (const SplitColour& c : kSplitColours) colours_[c.slot] = value(dark ? c.dark : c.light);
}

// On false the tables are unchanged, so the defaults or the earlier style stay in force.
bool StyleManager::parseFile(const char* path) {
  lock::ScopedLock guard(&lock_);
  std::vector<char> bytes;
  if (path == nullptr || !platformReadRegularFile(nativePath(path).c_str(), kStyleMaxFileSize, bytes)) return false;
  return parseText(bytes.data(), bytes.size());
}

// True means that the text was well-formed XML, not that it held any known section. The tables are
// touched only after the whole text has parsed, so malformed input changes nothing.
bool StyleManager::parseText(const char* text, size_t size) {
  lock::ScopedLock guard(&lock_);
  if (text == nullptr || size > kStyleMaxFileSize) return false;
  pugi::xml_document document;
  if (!document.load_buffer(text, size, pugi::parse_default, pugi::encoding_auto)) return false;
  const pugi::xml_node root = document.document_element();
  // The colour section may be the root itself or one of the root's children; in the second form
  // fonts can stand beside it.
  if (std::strcmp(root.name(), kStyleColour) == 0) {
    parseColours(root);
    return true;
  }
  for (const pugi::xml_node& child : root.children()) {
    // Skips comments and stray text between the sections.
    if (child.type() != pugi::node_element) continue;
    if (std::strcmp(child.name(), kStyleColour) == 0) {
      parseColours(child);
    } else if (std::strcmp(child.name(), kStyleFonts) == 0) {
      parseFonts(child);
    }
  }
  return true;
}

void StyleManager::parseColours(const pugi::xml_node& section) {
  walkSection(
      section,
      [](std::string_view name) { return name == kStyleBackground || name == kStyleForeground || name == kStylePen; },
      [this](const pugi::xml_node& e, const char* prefix) {
        // The wrapper's name wins over the id attribute: a background leaf inside "ButtonHover"
        // sets slot 8 whatever id it carries. Only a direct child of the section is found by its
        // attribute.
        const char* id = prefix[0] != '\0' ? prefix : e.attribute(kStyleId).value();
        const int slot = lookupSlot(e.name(), id);
        // Font slots share the lookup but are not colours.
        if (slot >= 0 && slot < kStyleColourSlots) colours_[slot] = parseColourText(e.child_value());
      });
}

void StyleManager::parseFonts(const pugi::xml_node& section) {
  walkSection(
      section, [](std::string_view name) { return name == kStyleFont; },
      [this](const pugi::xml_node& e, const char* prefix) {
        const char* id = prefix[0] != '\0' ? prefix : e.attribute(kStyleId).value();
        const int slot = lookupSlot(kStyleFont, id);
        // Unknown ids are ignored, so one bad entry does not stop the rest of the file from being
        // read.
        if (slot < 0 || slot >= kStyleFontSlots) return;
        // A missing size becomes 0, which makeFont later raises to 12 pixels. The weight is fixed
        // at 400, so fonts from a file are regular.
        setFont(slot, e.child_value(), e.attribute(kStyleSize).as_float(0.0f), 400);
        // The limits must follow setFont, which resets them; an absent attribute leaves the reset
        // value.
        if (const pugi::xml_attribute min = e.attribute(kStyleMin)) fonts_[slot].minSize = min.as_float();
        if (const pugi::xml_attribute max = e.attribute(kStyleMax)) fonts_[slot].maxSize = max.as_float();
      });
}

void StyleManager::setFont(int slot, const char* face, float size, int weight) {
  if (slot < 0 || slot >= kStyleFontSlots) return;
  fonts_[slot].set(size, face, weight);
}

// Slots 0 and 3 are the large regular and bold pair, 1 and 2 the small one. Only the descriptions
// change; makeFont still has to build the objects.
void StyleManager::setFontFaces(const char* face, float largeSize, float smallSize) {
  setFont(0, face, largeSize, 400);
  setFont(3, face, largeSize, 700);
  setFont(1, face, smallSize, 400);
  setFont(2, face, smallSize, 800);
}

float StyleManager::dpiScale() {
  // Zero marks the scale as not yet computed. The result is 96 / 96 * 0.75 = 0.75.
  if (dpiScale_ == 0.0f) dpiScale_ = static_cast<float>(kScreenPixelsPerInch) / 96.0f * 0.75f;
  return dpiScale_;
}

int StyleManager::fontHeight(float scale, float size) {
  // Adding 0.99 before the cut to int rounds most fractions up: 17.5 * 0.75 + 0.99 = 14.115 gives
  // 14, and 19 gives 15.
  const double height = static_cast<double>(scale) * size + 0.99;
  // Sizes from a file may be anything (a huge negative one included): only a
  // height inside the int range is converted.
  if (!(height < 100000.0)) return 100000;
  // Small sizes end here: 5 * 0.75 + 0.99 = 4.74 becomes 12. Both tests are negated so that a NaN,
  // which fails every comparison, is caught by the first and never reaches the cast.
  if (!(height >= 12.0)) return 12;
  return static_cast<int>(height);
}

void StyleManager::makeFont(int slot) {
  if (slot < 0 || slot >= kStyleFontSlots) return;
  FontSlot& f = fonts_[slot];
  // The old object goes first, so after any early return below the slot holds no font rather than
  // an outdated one.
  f.deleteFont();
  const int height = fontHeight(dpiScale(), f.size);
  // The face in UTF-16, as the drawing layer takes it.
  const int units = f.face.empty() ? 1 : MultiByteToWideChar(CP_UTF8, 0, f.face.c_str(), -1, nullptr, 0);
  // The count includes the terminating zero, so an empty face counts as 1 and 0 means that the
  // conversion failed.
  if (units <= 0) return;
  std::u16string face(static_cast<size_t>(units), u'\0');
  if (!f.face.empty() && MultiByteToWideChar(CP_UTF8, 0, f.face.c_str(), -1, face.data(), units) != units) return;
  // The weight is reduced to two styles: 400 is regular, 700 and 800 are both bold.
  const INT style = f.weight >= 600 ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular;
  auto* font = new (std::nothrow) Gdiplus::Font(face.c_str(), static_cast<Gdiplus::REAL>(height), style,
                                                Gdiplus::UnitPixel);
  if (font == nullptr) return;
  // The constructor cannot return an error, so a failed creation shows only in this status.
  if (font->GetLastStatus() != Gdiplus::Ok) {
    delete font;
    return;
  }
  // The slot owns the font from here on. Storing it before measuring keeps it usable even if the
  // measurement fails; the digit extents then keep their earlier values.
  f.font = font;
  // Measure on a scratch image, as a screen device context would.
  Gdiplus::Bitmap scratch(1, 1);
  Gdiplus::Graphics graphics(&scratch);
  Gdiplus::RectF bounds;
  if (graphics.MeasureString(plugin_texts::kDigitSample, -1, font, Gdiplus::PointF(0, 0), nullptr, &bounds) ==
      Gdiplus::Ok) {
    // The cast drops the fraction, so the stored extents can be up to a pixel smaller than the
    // measured ones.
    f.digitExtentWidth = static_cast<int>(bounds.Width);
    f.digitExtentHeight = static_cast<int>(bounds.Height);
  }
}

// Face, size and weight stay in the slots, so makeFont can rebuild each font later. GDI+ objects
// must be deleted before GDI+ shuts down, which the manager's own static destruction may come too
// late for.
void StyleManager::releaseFontObjects() {
  if (!initialised_) return;
  for (FontSlot& f : fonts_) f.deleteFont();
}
