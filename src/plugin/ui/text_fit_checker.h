// TextFitChecker: puts a (translated) text into a control and measures
// whether it fits the control's client area, on one line or wrapped, with the
// control's own font; optionally writes a warning line for translators.
//
// One process-wide instance, no lock: it is used only on the thread that runs
// the settings dialog.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "foundation/mstring.h"
#include "platform/mfc_window.h"

// Result codes of a measurement.
namespace TextFit {
inline constexpr int kFitsOneLine = 0;
inline constexpr int kFitsWrapped = 1;
inline constexpr int kExceedSingleLine = -1;
inline constexpr int kExceedSingleLineHeight = -2;
inline constexpr int kExceedWordSize = -3;
inline constexpr int kExceedMultiLine = -4;
}  // namespace TextFit

// The warning word of a negative code ("" for others).
[[nodiscard]] const char* textFitWarningWord(int code);

class TextFitChecker {
 public:
  // Lines the word wrap keeps; a text that needs more does not fit.
  static constexpr int kMaxLines = 10;
  // Warnings are written when both bits are set.
  static constexpr uint32_t kWarnFlags = 0x40 | 0x4000;

  TextFitChecker() = default;
  TextFitChecker(const TextFitChecker&) = delete;
  // Copies name, flags and warning stream; the language stays.
  TextFitChecker& operator=(const TextFitChecker& other);

  // The checker of the process.
  [[nodiscard]] static TextFitChecker& instance();

  // Sets the text into the window and measures it; when it does not fit and
  // warnings are on, writes the warning line naming `file`:`line` and the
  // `expression` that produced the text. True when the text fits (code 0 or
  // 1). The first check takes the translation language when the checker has
  // none.
  bool check(HWND window, const WCHAR* text, const WCHAR* expression, const char* file, int32_t line);
  // Sets the text and measures it; no warning.
  [[nodiscard]] bool fits(HWND window, const WCHAR* text);
  // Measures the window's current text: *size (may be null) receives the
  // widest line and the total height in pixels. Returns a TextFit code. A
  // text of height 0 gives kExceedSingleLineHeight, as nothing can be laid
  // out in lines; a text that needs more than kMaxLines lines gives
  // kExceedMultiLine with the height of kMaxLines lines.
  [[nodiscard]] int measure(HWND window, SIZE* size) const;
  // The extent of `text` in the window's font ({0, 0} when no device context
  // can be had).
  [[nodiscard]] SIZE textExtent(HWND window, std::u16string_view text) const;
  // The characters from *position up to and including the first break
  // character (or to the end); *position moves past them. Empty at the end.
  [[nodiscard]] std::u16string_view nextWord(std::u16string_view text, size_t* position) const;
  [[nodiscard]] bool isBreakChar(WCHAR c) const;

  void setLanguage(const WCHAR* language) { language_ = language == nullptr ? u"" : language; }
  [[nodiscard]] const std::u16string& language() const { return language_; }
  void setFlags(uint32_t flags) { flags_ = flags; }
  [[nodiscard]] uint32_t flags() const { return flags_; }
  // Borrowed; null: no warnings.
  void setWarningStream(std::ostream* stream) { stream_ = stream; }

 private:
  cstring name_;
  uint32_t flags_ = 0;
  std::ostream* stream_ = nullptr;
  std::u16string language_;
};
