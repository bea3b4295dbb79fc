// Text-fit checker: one-line and wrapped fits with a fixed-metrics font (10
// pixels per character, 13 high), the language's word breaks, the line store
// bound, the warning line, and one measurement with the real dialog font.
#include "plugin/ui/text_fit_checker.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Holds what the cases share: one checker, the fixed-metrics font and a list of the controls
// created. Teardown destroys the controls before deleting the font, because they were given its
// handle through WM_SETFONT.
class TextFit13 : public ::testing::Test {
 protected:
  void TearDown() override {
    for (HWND w : windows_) platformDestroyControl(w);
    DeleteObject(font_);
  }
  HWND control(LONG w, LONG h, HFONT font = nullptr) {
    HWND c = platformCreateControl(nullptr, 1, nullptr, w, h);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font != nullptr ? font : font_), 0);
    windows_.push_back(c);
    return c;
  }
  // Measuring takes no text argument, so the text has to be in the control first.
  int measure(HWND window, const char16_t* text, SIZE* size) {
    SetWindowTextW(window, text);
    return checker_.measure(window, size);
  }

  HFONT font_ = platformCreateFixedFont(10, 13);
  TextFitChecker checker_;
  std::vector<HWND> windows_;
};

TEST_F(TextFit13, Cases) {
  struct Case {
    LONG w, h;
    const char16_t* text;
    const char16_t* language;
    int code;
    LONG cx, cy;  // -1: not checked
  };
  // At 10 pixels per character, "aaaaaaa aaaaaaa" is 150 wide and a height of 20 holds one
  // 13-pixel line. In the Japanese row the 120 pixels split into 100 and 20, giving two lines. The
  // Thai row splits into 60 and 60. The last row needs 3 x 13 = 39 pixels where 30 are available.
  const Case cases[] = {
      {100, 20, u"aaaaaa", u"", TextFit::kFitsOneLine, 60, 13},
      {100, 20, u"aaaaaaa aaaaaaa", u"", TextFit::kExceedSingleLine, 150, 13},
      // Two words of 60 and 70 pixels, each with its space.
      {100, 40, u"aaaaa bbbbbb ", u"", TextFit::kFitsWrapped, 70, 26},
      {100, 40, u"aaaaaaaaaaaa", u"", TextFit::kExceedWordSize, 120, 26},
      {100, 10, u"a", u"", TextFit::kExceedSingleLineHeight, -1, -1},
      {1000, 10, u"aaaaaaaaaaaaaaaaaaaaaaa", u"", TextFit::kExceedSingleLineHeight, -1, -1},
      // Every character breaks in Japanese; zh_CN is not one of the codes.
      {100, 40, u"aaaaaaaaaaaa", u"ja", TextFit::kFitsWrapped, 100, 26},
      {100, 40, u"aaaaaaaaaaaa", u"zh_CN", TextFit::kExceedWordSize, 120, 26},
      // Thai breaks after U+0E32 and U+0E07 as well.
      {100, 40, u"aaaaa\u0E32bbbbb\u0E07", u"th", TextFit::kFitsWrapped, 60, 26},
      // Three lines needed where two fit.
      {100, 30, u"aaaaaaaa bbbbbbbb cccccccc", u"", TextFit::kExceedMultiLine, 90, 39},
  };
  for (const Case& c : cases) {
    // Set for every row, since the checker is shared and would otherwise keep the language of the
    // row before.
    checker_.setLanguage(c.language);
    HWND window = control(c.w, c.h);
    // No row expects -7, so a size that was never written fails the comparison.
    SIZE size{-7, -7};
    EXPECT_EQ(measure(window, c.text, &size), c.code) << std::string(c.text, c.text + 5);
    if (c.cx >= 0) {
      EXPECT_EQ(size.cx, c.cx);
      EXPECT_EQ(size.cy, c.cy);
    }
  }
}

// Each word fills a 100-pixel line exactly, and 30 lines need 390 of the 1000 pixels available.
// Height therefore can't cause the failure; the line bound does, as long as kMaxLines is below 30.
TEST_F(TextFit13, MoreLinesThanTheStoreHoldsStopsThere) {
  std::u16string text;
  for (int i = 0; i < 30; ++i) text += u"aaaaaaaaa ";  // 30 words of 100 pixels
  HWND window = control(100, 1000);
  SIZE size{};
  EXPECT_EQ(measure(window, text.c_str(), &size), TextFit::kExceedMultiLine);
  EXPECT_EQ(size.cy, 13 * TextFitChecker::kMaxLines);
}

TEST_F(TextFit13, TextOfHeightZeroIsNotDividedBy) {
  HFONT flat = platformCreateFixedFont(10, 0);
  // Control and font both have height 0, so a line count taken as control height over text height
  // would be 0 / 0.
  HWND window = control(0, 0, flat);
  SIZE size{};
  EXPECT_EQ(measure(window, u"", &size), TextFit::kExceedSingleLineHeight);
  EXPECT_EQ(measure(window, u"abc", &size), TextFit::kExceedSingleLineHeight);
  DeleteObject(flat);
}

// The position moves from 0 to 3 to 5, and an empty word marks the end, which is what a loop over
// the words can stop on.
TEST_F(TextFit13, NextWordKeepsItsBreakCharacter) {
  const std::u16string_view text = u"ab cd";
  size_t position = 0;
  EXPECT_EQ(checker_.nextWord(text, &position), u"ab ");
  EXPECT_EQ(checker_.nextWord(text, &position), u"cd");
  EXPECT_EQ(position, 5u);
  EXPECT_TRUE(checker_.nextWord(text, &position).empty());
}

TEST_F(TextFit13, CheckSetsTheTextAndWarnsOnlyWhenSwitchedOn) {
  std::ostringstream out;
  checker_.setWarningStream(&out);
  HWND window = control(100, 20);
  EXPECT_FALSE(checker_.check(window, u"aaaaaaa aaaaaaa", u"tr(L\"OK\")", "dlg", 148));
  WCHAR buffer[32];
  GetWindowTextW(window, buffer, 32);
  EXPECT_EQ(std::u16string(buffer), u"aaaaaaa aaaaaaa");
  EXPECT_TRUE(out.str().empty());

  // The result stays false whatever the flags are; they affect just the output. 0x40 alone still
  // writes nothing, while 0x4040 does.
  checker_.setFlags(0x40);
  EXPECT_FALSE(checker_.check(window, u"aaaaaaa aaaaaaa", u"x", "dlg", 1));
  EXPECT_TRUE(out.str().empty());

  checker_.setFlags(0x4040);
  checker_.setLanguage(u"de");
  EXPECT_FALSE(checker_.check(window, u"aaaaaaa \u00E4aaaaaa", u"tr(L\"OK\")", "dlg", 148));
  // The umlaut comes out as the two UTF-8 bytes C3 A4 but measures as one character, so the width
  // stays 150. The literal is split after \xA4 because the following letters "a" are hex digits
  // and would be read as part of the escape.
  EXPECT_EQ(out.str(), "dlg:148 Warning EXCEED_SINGLELINE de: tr(L\"OK\")(150,13): aaaaaaa \xC3\xA4" "aaaaaa\n");
  out.str("");
  EXPECT_TRUE(checker_.check(window, u"OK", u"tr(L\"OK\")", "dlg", 148));
  EXPECT_TRUE(out.str().empty());
}

TEST_F(TextFit13, AssignmentCopiesSettingsButNotTheLanguage) {
  std::ostringstream out;
  TextFitChecker other;
  other.setFlags(0x4040);
  other.setWarningStream(&out);
  other.setLanguage(u"ja");
  checker_.setLanguage(u"de");
  // The two languages differ beforehand, so a copied language would show up as "ja".
  checker_ = other;
  EXPECT_EQ(checker_.flags(), 0x4040u);
  EXPECT_EQ(checker_.language(), u"de");
}

TEST(TextFitRealFont, DialogFontMeasuresButtonTexts) {
  // The dialog's font: 8 points at 96 dpi in the dialog face.
  HFONT font = platformCreateFont(u"MS Sans Serif", 11);
  HWND button = platformCreateControl(nullptr, 1, nullptr, 63, 23);
  SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  TextFitChecker checker;
  EXPECT_TRUE(checker.fits(button, u"Cancel"));
  SIZE size{};
  // This measures the text that the fits call left in the button.
  EXPECT_EQ(checker.measure(button, &size), TextFit::kFitsOneLine);
  // A range instead of an exact width, because the glyph widths come from a real font face.
  EXPECT_GT(size.cx, 20);
  EXPECT_LT(size.cx, 50);
  // Too long for one line, and the button holds one line only.
  EXPECT_FALSE(checker.fits(button, u"Abbrechen und Fenster schlie\u00DFen"));
  EXPECT_EQ(checker.measure(button, &size), TextFit::kExceedSingleLine);
  platformDestroyControl(button);
  DeleteObject(font);
}

}  // namespace
