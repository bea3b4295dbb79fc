/*
 * Tests the colour and font slots that StyleManager fills in layers: construction values, then a
 * light or dark palette that setDefaults chooses by the background, then entries parsed from a
 * style file on top. load joins the last two steps, so the defaults remain even when the file
 * cannot be read. The later tests cover the rule that turns a font size into a pixel height and
 * the font objects built from the slots. Tests that change anything use a manager of their own,
 * since the process-wide instance must stay as constructed.
 */
#include "plugin/ui/style_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/gdiplus.h"

namespace {

// A snapshot of all colours, for comparing the state before and after a call that must change
// nothing.
std::array<uint32_t, kStyleColourSlots> coloursOf(const StyleManager& m) {
  std::array<uint32_t, kStyleColourSlots> out{};
  for (int i = 0; i < kStyleColourSlots; ++i) out[i] = m.colour(i);
  return out;
}

// Passes the length explicitly, so an empty string arrives as size 0 with a valid pointer, a
// different case from the null pointer tested on its own.
bool parse(StyleManager& m, const std::string& xml) { return m.parseText(xml.data(), xml.size()); }

// Binary mode keeps the bytes as stored, so a cut at n bytes falls at the same place on each
// platform. A file that cannot be opened comes back as an empty string, which the caller has to
// check.
std::string readTestFile(const std::string& relative) {
  std::ifstream in(std::string(ZELMOV_TESTDATA_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Slot 29 holds the background and starts as opaque white. The other colours start at 0, which
// also has alpha 0 and so differs from opaque black.
void expectConstructionValues(const StyleManager& m) {
  EXPECT_FALSE(m.initialised());
  for (int i = 0; i < kStyleColourSlots; ++i) EXPECT_EQ(m.colour(i), i == 29 ? 0xFFFFFFFFu : 0u) << i;
  for (int i = 0; i < kStyleFontSlots; ++i) {
    const FontSlot& f = m.fontSlot(i);
    EXPECT_EQ(f.size, 19.0f);
    EXPECT_EQ(f.minSize, 0.0f);
    EXPECT_EQ(f.maxSize, 1000.0f);
    EXPECT_EQ(f.face, "");
    EXPECT_EQ(f.weight, 400);
    EXPECT_EQ(f.digitExtentWidth, 0);
    EXPECT_EQ(f.font, nullptr);
  }
  EXPECT_TRUE(m.baseFolder().empty());
}

TEST(StyleManager, ProcessManagerKeepsItsConstructionValues) {
  // Nothing in the plug-in loads a style: the editor's slots read 0.
  const StyleManager& process = StyleManager::instance();
  EXPECT_EQ(process.colour(63), 0u);
  EXPECT_EQ(process.colour(77), 0u);
  EXPECT_EQ(process.colour(84), 0u);
  expectConstructionValues(process);
  StyleManager fresh;
  expectConstructionValues(fresh);
  // Indices just outside the table read as 0 and must not reach neighbouring memory.
  EXPECT_EQ(fresh.colour(-1), 0u);
  EXPECT_EQ(fresh.colour(kStyleColourSlots), 0u);
}

// The average of the three channels decides, and 128 itself counts as light. 0x7F7F81 sums to 383,
// an average of 127.67 that must not be rounded up; 0x7F8081 sums to 384, exactly 128.
TEST(StyleManager, PaletteSwitchesAtAverage128) {
  struct Case {
    uint32_t background;
    bool dark;
  };
  const Case cases[] = {
      {0x202020, true}, {0x808080, false}, {0x7F7F81, true}, {0x7F8081, false}, {0x000000, true}, {0xFFFFFF, false},
      {0x12FFFFFF, false},  // the alpha of the argument is ignored
  };
  for (const Case& c : cases) {
    StyleManager m;
    m.setDefaults(c.background);
    EXPECT_TRUE(m.initialised());
    // Slot 29 gets an opaque copy of the argument, so 0x12FFFFFF is stored as 0xFFFFFFFF.
    EXPECT_EQ(m.colour(29), c.background | 0xFF000000u);
    EXPECT_EQ(m.isDarkBackground(), c.dark) << std::hex << c.background;
    EXPECT_EQ(m.colour(55), c.dark ? 0xFFFFFFFFu : 0xFF000000u) << std::hex << c.background;
  }
}

TEST(StyleManager, SpotChecksOfBothPalettes) {
  // The averages are 32 and 240, well to either side of 128. Slots listed below with lightB or
  // darkB take the background itself.
  const uint32_t darkB = 0xFF202020;
  const uint32_t lightB = 0xFFF0F0F0;
  struct Case {
    int slot;
    uint32_t light;
    uint32_t dark;
  };
  const Case cases[] = {
      {0, 0xFF000000, 0xFF000000},  {1, 0xFFFFFFFF, 0xFFFFFFFF}, {2, 0xFF005691, 0xFF006A9B},
      {7, lightB, 0xFF006A9B},      {10, lightB, darkB},         {13, lightB, 0xFFFFFFFF},
      {26, 0xFF525F6B, 0xFFE9EBEC}, {28, 0xFF008ECF, 0xFFBFD5E3}, {51, lightB, darkB},
      {63, 0xFFFFFFFF, 0xFFFFFFFF}, {67, 0xFF408977, 0xFF78BE20}, {72, 0xFFEFEFF0, darkB},
      {77, 0xFFEA0016, 0xFFEA0016}, {84, 0xFFEA0016, 0xFFEA0016}, {93, 0xFF50237F, 0xFF50237F},
      {97, 0xFF000000, 0xFFFFFFFF}, {108, 0xFFEA0016, 0xFFEA0016}, {113, 0xFFFDD78B, 0xFFFDD78B},
      {119, 0xFFFFFFFF, 0xFFFFFFFF},
  };
  StyleManager light;
  light.setDefaults(lightB);
  StyleManager dark;
  dark.setDefaults(darkB);
  for (const Case& c : cases) {
    EXPECT_EQ(light.colour(c.slot), c.light) << c.slot;
    EXPECT_EQ(dark.colour(c.slot), c.dark) << c.slot;
  }
  // Every slot is written except 17 to 24 and 32, which keep their values.
  for (const StyleManager* m : {&light, &dark}) {
    for (int i = 0; i < kStyleColourSlots; ++i) {
      // Palette colours carry alpha FF, even black being 0xFF000000, so a 0 means that the palette
      // left the slot alone.
      const bool kept = (i >= 17 && i <= 24) || i == 32;
      EXPECT_EQ(m->colour(i) == 0, kept) << i;
    }
  }
  // A style file's value in a kept slot survives new defaults.
  ASSERT_TRUE(parse(dark, "<color><background id=\"Body\">FF000000</background></color>"));
  dark.setDefaults(0x303030);
  EXPECT_EQ(dark.colour(29), 0xFF303030u);
}

TEST(StyleManager, DefaultFonts) {
  StyleManager m;
  m.setDefaults(0xFFFFFF);
  struct Case {
    int slot;
    const char* face;
    float size;
    int weight;
  };
  // Slots 6 and 8 to 10 get a size but no face, hence the empty names.
  const Case cases[] = {
      {0, "Arial", 19.0f, 400}, {1, "Arial", 17.5f, 400}, {2, "Arial", 17.5f, 800},     {3, "Arial", 19.0f, 700},
      {4, "Quelt Icon", 32.0f, 400}, {5, "Quelt Icon", 26.0f, 400}, {6, "", 19.0f, 400}, {7, "Arial", 9.0f, 400},
      {8, "", 5.0f, 400},  {9, "", 2.0f, 400}, {10, "", 5.0f, 400},
  };
  for (const Case& c : cases) {
    const FontSlot& f = m.fontSlot(c.slot);
    EXPECT_EQ(f.face, c.face) << c.slot;
    EXPECT_EQ(f.size, c.size) << c.slot;
    EXPECT_EQ(f.weight, c.weight) << c.slot;
  }
  // New faces and sizes leave the weights alone: slots 3 and 2 stay at 700 and 800. The last
  // argument becomes the size of slot 1, 14 in place of 17.5.
  m.setFontFaces("Liberation Serif", 22.0f, 14.0f);
  EXPECT_EQ(m.fontSlot(0).face, "Liberation Serif");
  EXPECT_EQ(m.fontSlot(3).weight, 700);
  EXPECT_EQ(m.fontSlot(1).size, 14.0f);
  EXPECT_EQ(m.fontSlot(2).weight, 800);
}

// Section and id together find a slot: Button is 7 as a background and 12 as a foreground. Some
// ids share a slot, such as Button and ButtonNormal. Case matters, so the fonts know OnscreenText
// and the pens OnScreenText. A miss or a null argument gives -1.
TEST(StyleManager, SlotNames) {
  struct Case {
    const char* section;
    const char* id;
    int slot;
  };
  const Case cases[] = {
      {"background", "Button", 7},   {"background", "ButtonNormal", 7}, {"background", "Body", 29},
      {"background", "GraphicIcon", 52}, {"foreground", "Button", 12},   {"foreground", "CodeString", 70},
      {"pen", "ButtonSelected", 4},  {"pen", "Selected", 4},            {"pen", "GraphicAlarm", 77},
      {"pen", "OnScreenText", 119},  {"font", "Default", 0},            {"font", "Title", 6},
      {"font", "OnscreenText", 10},  {"font", "OnScreenText", -1},      {"background", "body", -1},
      {"Background", "Body", -1},    {"pen", "Text", -1},               {"color", "Body", -1},
      {"pen", "", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(StyleManager::lookupSlot(c.section, c.id), c.slot) << c.section << "/" << c.id;
  EXPECT_EQ(StyleManager::lookupSlot(nullptr, "Body"), -1);
  EXPECT_EQ(StyleManager::lookupSlot("pen", nullptr), -1);
}

// Eight hex digits make a colour, with leading blanks skipped and the alpha digits replaced by FF,
// so 12345678 gives FF345678. Six digits, empty text or text that is not hex do not leave the slot
// alone: they write opaque black.
TEST(StyleManager, ColourTexts) {
  struct Case {
    const char* xml;
    int slot;
    uint32_t value;
  };
  const Case cases[] = {
      {"<color><pen id=\"GraphicAlarm\">FF00FF00</pen></color>", 77, 0xFF00FF00},
      {"<color><pen id=\"GraphicAlarm\">00FF00</pen></color>", 77, 0xFF000000},  // six digits: opaque black
      {"<color><pen id=\"Selected\">12345678</pen></color>", 4, 0xFF345678},
      {"<color><Body><background>FF0000FF</background></Body></color>", 29, 0xFF0000FF},
      {"<color><background id=\"Body\">  0000FF00</background></color>", 29, 0xFF00FF00},
      {"<color><pen id=\"GraphicAlarm\"></pen></color>", 77, 0xFF000000},
      {"<color><pen id=\"GraphicAlarm\">zzzzzzzzz</pen></color>", 77, 0xFF000000},
      // The innermost wrapper names the id; the attribute then does not count.
      {"<color><A><GraphicAlarm><pen id=\"Selected\">FFABCDEF</pen></GraphicAlarm></A></color>", 77, 0xFFABCDEF},
      {"<s><color><foreground id=\"Text\">FF111111</foreground></color></s>", 25, 0xFF111111},
  };
  for (const Case& c : cases) {
    // Slot 77 of a fresh manager is 0, so reading 0xFF000000 there proves that the entry was
    // written and not ignored.
    StyleManager m;
    ASSERT_TRUE(parse(m, c.xml)) << c.xml;
    EXPECT_EQ(m.colour(c.slot), c.value) << c.xml;
  }
}

TEST(StyleManager, FontEntries) {
  StyleManager m;
  // A wrapper such as Title names the slot for the font inside it and stops counting at its end
  // tag, so the next font goes by its own id attribute. An unknown id is passed over without
  // ending the parse: the color section after it is still read.
  ASSERT_TRUE(parse(m,
                    "<style><fonts>"
                    "<Title><font size=\"24.5\" min=\"10\" max=\"40\">Liberation Sans</font></Title>"
                    "<font id=\"Code\" size=\"11\">Liberation Mono</font>"  // after a wrapper: its own id
                    "<font id=\"Default\">No Size</font>"
                    "<font id=\"Unknown\" size=\"99\">Skipped</font>"
                    "</fonts><color><pen id=\"Alarm\">FF010203</pen></color></style>"));
  EXPECT_EQ(m.fontSlot(6).face, "Liberation Sans");
  EXPECT_EQ(m.fontSlot(6).size, 24.5f);
  EXPECT_EQ(m.fontSlot(6).minSize, 10.0f);
  EXPECT_EQ(m.fontSlot(6).maxSize, 40.0f);
  EXPECT_EQ(m.fontSlot(6).weight, 400);
  EXPECT_EQ(m.fontSlot(7).face, "Liberation Mono");
  EXPECT_EQ(m.fontSlot(7).size, 11.0f);
  EXPECT_EQ(m.fontSlot(7).maxSize, 1000.0f);
  EXPECT_EQ(m.fontSlot(0).face, "No Size");
  // A missing size attribute stores 0 in place of the 19 from construction. fontHeight turns such
  // a size into its minimum of 12.
  EXPECT_EQ(m.fontSlot(0).size, 0.0f);
  EXPECT_EQ(m.colour(87), 0xFF010203u);
  EXPECT_FALSE(m.initialised());  // parsing sets no defaults
}

// An error can come after valid entries, so nothing may reach the slots until the whole text is
// known to be good.
TEST(StyleManager, MalformedAndHostileFilesChangeNothing) {
  StyleManager m;
  m.setDefaults(0x202020);
  const auto before = coloursOf(m);
  const std::string dark = readTestFile("style/0/style.xml");
  ASSERT_FALSE(dark.empty());
  // Every cut of a good file fails whole.
  for (size_t n = 0; n + 1 < dark.size(); ++n) {
    StyleManager probe;
    probe.setDefaults(0x202020);
    // The comparison is made for refused cuts: all colours must equal the defaults, with no entry
    // applied from before the cut.
    if (!probe.parseText(dark.data(), n)) {
      EXPECT_EQ(coloursOf(probe), before) << n;
    }
  }
  // The pen entry is complete but the root is never closed, so green must not reach slot 77.
  EXPECT_FALSE(parse(m, "<color><pen id=\"GraphicAlarm\">FF00FF00</pen>"));
  EXPECT_FALSE(parse(m, "not xml at all"));
  EXPECT_FALSE(parse(m, ""));
  EXPECT_FALSE(m.parseText(nullptr, 3));
  EXPECT_EQ(coloursOf(m), before);
  EXPECT_FALSE(m.parseFile("/nonexistent/style.xml"));
  EXPECT_FALSE(m.parseFile(nullptr));

  // Deep wrappers are walked without recursion; the innermost names the id.
  std::string deep = "<color>";
  // At this depth, a walk that called itself once per level could exhaust the call stack.
  for (int i = 0; i < 100000; ++i) deep += "<w>";
  deep += "<GraphicAlarm><pen>FF0A0B0C</pen></GraphicAlarm>";
  for (int i = 0; i < 100000; ++i) deep += "</w>";
  deep += "</color>";
  ASSERT_TRUE(parse(m, deep));
  EXPECT_EQ(m.colour(77), 0xFF0A0B0Cu);

  // The text is well-formed and holds only blanks, so the size limit alone can refuse it: the two
  // tags put it 15 bytes over.
  const std::string huge = "<color>" + std::string(kStyleMaxFileSize, ' ') + "</color>";
  EXPECT_FALSE(parse(m, huge));
}

TEST(StyleManager, LoadsTheStyleFileForTheBackground) {
  StyleManager light;
  // No defaults were set before, so load sets those for a white background itself and takes the
  // light file.
  ASSERT_TRUE(light.load(ZELMOV_TESTDATA_DIR));
  EXPECT_TRUE(light.initialised());
  EXPECT_EQ(light.baseFolder(), std::string(ZELMOV_TESTDATA_DIR) + "\\style\\");
  // The file changes slot 29 alone. Slot 7, which the light palette fills with the background,
  // keeps the white of the defaults, so a parsed background does not spread to other slots.
  EXPECT_EQ(light.colour(29), 0xFFF8F8F8u);
  EXPECT_EQ(light.colour(25), 0xFF101010u);
  EXPECT_EQ(light.colour(77), 0xFFAA0000u);
  EXPECT_EQ(light.fontSlot(0).face, "Arial");  // fonts under a color root are not read
  EXPECT_EQ(light.colour(7), 0xFFFFFFFFu);      // the defaults were for white

  StyleManager dark;
  // Setting defaults first steers load: the dark background selects the dark file. The folder is
  // given with a trailing slash this time, which must work as well.
  dark.setDefaults(0x202020);
  ASSERT_TRUE(dark.load(ZELMOV_TESTDATA_DIR "/"));
  EXPECT_EQ(dark.colour(29), 0xFF202020u);
  EXPECT_EQ(dark.colour(25), 0xFFF0F0F0u);
  EXPECT_EQ(dark.colour(77), 0xFF00FF00u);
  EXPECT_EQ(dark.colour(4), 0xFF345678u);
  EXPECT_EQ(dark.colour(57), 0xFF00AAFFu);
  EXPECT_EQ(dark.colour(76), 0xFF000000u);
  EXPECT_EQ(dark.colour(87), 0xFFEA0016u);  // a color section below another element is not read
  EXPECT_EQ(dark.fontSlot(6).face, "Liberation Sans");
  EXPECT_EQ(dark.fontSlot(6).maxSize, 40.0f);
  EXPECT_EQ(dark.fontSlot(7).face, "Liberation Mono");

  StyleManager missing;
  // The defaults are set even though no file is found, so a failed load still leaves a full
  // palette, and the return value speaks only of the file.
  EXPECT_FALSE(missing.load("/nonexistent"));
  EXPECT_TRUE(missing.initialised());
  EXPECT_EQ(missing.colour(77), 0xFFEA0016u);  // the defaults stay
  EXPECT_FALSE(missing.load(nullptr));
}

TEST(StyleManager, FontHeightRule) {
  struct Case {
    float scale;
    float size;
    int height;
  };
  // The height is scale times size, rounded up, and at least 12: 0.75 x 19 = 14.25 gives 15, 0.75
  // x 16 stays 12, and 0.75 x 10 = 7.5 is lifted to 12. Zero and negative sizes end at the same
  // minimum.
  const Case cases[] = {
      {0.75f, 10.0f, 12}, {0.75f, 19.0f, 15}, {0.75f, 16.0f, 12}, {0.75f, 17.5f, 14},
      {1.0f, 12.0f, 12},  {1.0f, 12.5f, 13},  {0.75f, 0.0f, 12},  {0.75f, -5.0f, 12},
      {0.75f, -1e30f, 12},
  };
  for (const Case& c : cases) EXPECT_EQ(StyleManager::fontHeight(c.scale, c.size), c.height) << c.size;
  // A product too large for an int must not turn negative and so drop to the minimum.
  EXPECT_GT(StyleManager::fontHeight(0.75f, 1e30f), 12);
  StyleManager m;
  EXPECT_EQ(m.dpiScale(), 0.75f);
}

TEST(StyleManager, FontObjectsAndTheirRelease) {
  StyleManager m;
  m.setDefaults(0xFFFFFF);
  m.makeFont(0);
  m.makeFont(2);
  m.makeFont(0);  // replaces the first object
  const FontSlot& regular = m.fontSlot(0);
  ASSERT_NE(regular.font, nullptr);
  EXPECT_EQ(regular.font->GetSize(), 15.0f);  // 19 x 0.75 -> 15 pixels
  EXPECT_EQ(regular.font->GetUnit(), Gdiplus::UnitPixel);
  EXPECT_EQ(regular.font->GetStyle(), Gdiplus::FontStyleRegular);
  // Making a font also measures its digits, filling extents that are 0 at construction.
  EXPECT_GT(regular.digitExtentWidth, 0);
  EXPECT_GT(regular.digitExtentHeight, 0);
  ASSERT_NE(m.fontSlot(2).font, nullptr);
  // The weight of 800 becomes the bold style, as 400 became the regular one.
  EXPECT_EQ(m.fontSlot(2).font->GetStyle(), Gdiplus::FontStyleBold);
  // Slot numbers outside the table must be ignored.
  m.makeFont(-1);
  m.makeFont(kStyleFontSlots);

  // A font object has to match the settings of its slot, so after setFont the caller must call
  // makeFont again.
  m.setFont(2, "Arial", 30.0f, 400);  // a new face drops the object
  EXPECT_EQ(m.fontSlot(2).font, nullptr);
  m.makeFont(2);
  m.releaseFontObjects();
  for (int i = 0; i < kStyleFontSlots; ++i) EXPECT_EQ(m.fontSlot(i).font, nullptr) << i;

  // Before any defaults nothing is released; the destructor frees the object.
  StyleManager early;
  early.setFont(1, "Arial", 12.0f, 400);
  early.makeFont(1);
  ASSERT_NE(early.fontSlot(1).font, nullptr);
  // Releasing takes effect only once defaults are set, and setFont with makeFont does not count as
  // that.
  early.releaseFontObjects();
  EXPECT_NE(early.fontSlot(1).font, nullptr);
}

}  // namespace
