// The text-fit checker: one-line and word-wrapped measurement of a control's
// text with its font, and the translators' warning line.
#include "plugin/ui/text_fit_checker.h"

#include <algorithm>
#include <vector>

#include "platform/win_string.h"
#include "plugin/ui/translations.h"

namespace {

std::u16string windowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::vector<WCHAR> buffer(static_cast<size_t>(length) + 1);
  const int got = GetWindowTextW(window, buffer.data(), length + 1);
  return std::u16string(buffer.data(), static_cast<size_t>(got < 0 ? 0 : got));
}

std::string utf8(std::u16string_view text) {
  if (text.empty()) return {};
  const int count = static_cast<int>(text.size());
  const int need = WideCharToMultiByte(CP_UTF8, 0, text.data(), count, nullptr, 0, nullptr, nullptr);
  if (need <= 0) return {};
  std::string out(static_cast<size_t>(need), '\0');
  const int done = WideCharToMultiByte(CP_UTF8, 0, text.data(), count, out.data(), need, nullptr, nullptr);
  out.resize(done > 0 ? static_cast<size_t>(done) : 0);
  return out;
}

std::u16string fromAscii(const char* text) {
  std::u16string out;
  for (const char* p = text; p != nullptr && *p != 0; ++p) out.push_back(static_cast<unsigned char>(*p));
  return out;
}

}  // namespace

const char* textFitWarningWord(int code) {
  switch (code) {
    case TextFit::kExceedSingleLine:
      return "EXCEED_SINGLELINE";
    case TextFit::kExceedSingleLineHeight:
      return "EXCEED_SINGLELINE_HEIGHT";
    case TextFit::kExceedWordSize:
      return "EXCEED_WORD_SIZE";
    case TextFit::kExceedMultiLine:
      return "EXCEED_MULTILINE";
    default:
      return "";
  }
}

TextFitChecker& TextFitChecker::operator=(const TextFitChecker& other) {
  if (this != &other) {
    name_ = other.name_;
    flags_ = other.flags_;
    stream_ = other.stream_;
  }
  return *this;
}

TextFitChecker& TextFitChecker::instance() {
  static TextFitChecker checker;
  return checker;
}

bool TextFitChecker::check(HWND window, const WCHAR* text, const WCHAR* expression, const char* file,
                           int32_t line) {
  SetWindowTextW(window, text);
  SIZE size{0, 0};
  const int code = measure(window, &size);
  // The first measurement ran with the language of load time (none); from
  // now on the translation language decides the word breaks.
  if (language_.empty()) language_ = fromAscii(translationLanguage());
  if (code < 0 && (flags_ & kWarnFlags) == kWarnFlags && stream_ != nullptr) {
    *stream_ << (file == nullptr ? "" : file) << ':' << line << " Warning " << textFitWarningWord(code) << ' '
             << utf8(language_) << ": " << utf8(expression == nullptr ? u"" : expression) << '(' << size.cx << ','
             << size.cy << "): " << utf8(text == nullptr ? u"" : text) << '\n';
  }
  return code >= 0;
}

bool TextFitChecker::fits(HWND window, const WCHAR* text) {
  SetWindowTextW(window, text);
  SIZE size{0, 0};
  return measure(window, &size) >= 0;
}

SIZE TextFitChecker::textExtent(HWND window, std::u16string_view text) const {
  SIZE size{0, 0};
  HDC dc = GetDC(window);
  if (dc == nullptr) return size;
  auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0));
  HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
  if (!GetTextExtentPoint32W(dc, text.data() == nullptr ? u"" : text.data(), static_cast<int>(text.size()), &size)) {
    size = SIZE{0, 0};
  }
  if (previous != nullptr) SelectObject(dc, previous);
  ReleaseDC(window, dc);
  return size;
}

std::u16string_view TextFitChecker::nextWord(std::u16string_view text, size_t* position) const {
  size_t start = *position < text.size() ? *position : text.size();
  size_t end = start;
  while (end < text.size()) {
    if (isBreakChar(text[end++])) break;
  }
  *position = end;
  return text.substr(start, end - start);
}

bool TextFitChecker::isBreakChar(WCHAR c) const {
  if (c == u' ') return true;
  if (language_ == u"ja" || language_ == u"zh" || language_ == u"zh-tw") return true;
  return c == u'\u0E32' || c == u'\u0E07';
}

int TextFitChecker::measure(HWND window, SIZE* out) const {
  SIZE scratch{0, 0};
  SIZE& size = out != nullptr ? *out : scratch;
  RECT client{0, 0, 0, 0};
  (void)GetClientRect(window, &client);
  const LONG width = client.right - client.left;
  const LONG height = client.bottom - client.top;
  const std::u16string text = windowText(window);

  size = textExtent(window, text);
  if (size.cx < width && size.cy < height) return TextFit::kFitsOneLine;
  if (size.cy <= 0) return TextFit::kExceedSingleLineHeight;
  const LONG lines = height / size.cy;
  if (lines == 0) return TextFit::kExceedSingleLineHeight;
  if (lines == 1 && size.cx > width) return TextFit::kExceedSingleLine;

  std::u16string line[kMaxLines];
  int status = TextFit::kFitsWrapped;
  int i = 0;
  std::u16string candidate;
  size.cx = 0;
  size_t position = 0;
  for (;;) {
    const std::u16string_view word = nextWord(text, &position);
    const LONG e = textExtent(window, line[i]).cx;
    size.cx = std::max(size.cx, e);
    if (e > width) status = TextFit::kExceedWordSize;
    if (word.empty()) break;
    candidate += word;
    if (textExtent(window, candidate).cx <= width) {
      line[i] = candidate;
      continue;
    }
    if (i + 1 == kMaxLines) {
      // The store is full: the text needs more lines than are kept.
      size.cy *= kMaxLines;
      return TextFit::kExceedMultiLine;
    }
    ++i;
    line[i] = word;
    candidate = word;
  }
  const LONG count = i + (line[i].empty() ? 0 : 1);
  size.cy *= count;
  if (size.cy > height) status = TextFit::kExceedMultiLine;
  return status;
}
