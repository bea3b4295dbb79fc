// UTF-8/UTF-16 conversion and the user locale's language name.
#include "platform/win_string.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at text[pos..end); advances pos past it, or past the
// maximal invalid subpart (at least one byte) and answers U+FFFD.
char32_t decodeUtf8(const unsigned char* text, size_t& pos, size_t end) {
  const unsigned char lead = text[pos++];
  if (lead < 0x80) return lead;
  int trail;
  char32_t value;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trail = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trail = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no encoded surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trail = 3;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return kReplacement;
  }
  for (int i = 0; i < trail; ++i) {
    if (pos >= end) return kReplacement;
    const unsigned char b = text[pos];
    if (b < low || b > high) return kReplacement;
    low = 0x80;
    high = 0xBF;
    value = (value << 6) | (b & 0x3F);
    ++pos;
  }
  return value;
}

// Decodes one code point of UTF-16; an unpaired surrogate answers U+FFFD.
char32_t decodeUtf16(const WCHAR* text, size_t& pos, size_t end) {
  const char32_t unit = text[pos++];
  if (unit < 0xD800 || unit > 0xDFFF) return unit;
  if (unit >= 0xDC00 || pos >= end) return kReplacement;
  const char32_t next = text[pos];
  if (next < 0xDC00 || next > 0xDFFF) return kReplacement;
  ++pos;
  return 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
}

bool isUtf8CodePage(UINT codePage) { return codePage == CP_UTF8 || codePage == CP_ACP; }

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD /*flags*/, const char* text, int count, WCHAR* out, int capacity) {
  if (!isUtf8CodePage(codePage) || text == nullptr || count == 0 || count < -1 || capacity < 0) return 0;
  if (capacity > 0 && out == nullptr) return 0;
  const size_t end = count == -1 ? std::strlen(text) + 1 : static_cast<size_t>(count);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t pos = 0;
  long long written = 0;
  while (pos < end) {
    const char32_t c = decodeUtf8(bytes, pos, end);
    const int units = c >= 0x10000 ? 2 : 1;
    if (capacity > 0) {
      if (units > capacity - written) return 0;
      if (units == 2) {
        out[written] = static_cast<WCHAR>(0xD800 + ((c - 0x10000) >> 10));
        out[written + 1] = static_cast<WCHAR>(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        out[written] = static_cast<WCHAR>(c);
      }
    }
    written += units;
    if (written > 0x7FFFFFFF) return 0;
  }
  return static_cast<int>(written);
}

int WideCharToMultiByte(UINT codePage, DWORD /*flags*/, const WCHAR* text, int count, char* out, int capacity,
                        const char* /*defaultChar*/, BOOL* /*usedDefault*/) {
  if (!isUtf8CodePage(codePage) || text == nullptr || count == 0 || count < -1 || capacity < 0) return 0;
  if (capacity > 0 && out == nullptr) return 0;
  size_t end = static_cast<size_t>(count);
  if (count == -1) {
    end = 0;
    while (text[end] != 0) ++end;
    ++end;
  }
  size_t pos = 0;
  long long written = 0;
  while (pos < end) {
    const char32_t c = decodeUtf16(text, pos, end);
    unsigned char bytes[4];
    int n;
    if (c < 0x80) {
      bytes[0] = static_cast<unsigned char>(c);
      n = 1;
    } else if (c < 0x800) {
      bytes[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
      bytes[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      n = 2;
    } else if (c < 0x10000) {
      bytes[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
      bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      bytes[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      n = 3;
    } else {
      bytes[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
      bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
      bytes[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      bytes[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      n = 4;
    }
    if (capacity > 0) {
      if (n > capacity - written) return 0;
      std::memcpy(out + written, bytes, static_cast<size_t>(n));
    }
    written += n;
    if (written > 0x7FFFFFFF) return 0;
  }
  return static_cast<int>(written);
}

int GetLocaleInfoA(LCID /*locale*/, LCTYPE type, char* out, int capacity) {
  if (type != LOCALE_SISO639LANGNAME || capacity < 0 || (capacity > 0 && out == nullptr)) return 0;
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') {
      name = value;
      break;
    }
  }
  // The language is the leading letters; "C" and "POSIX" name none.
  char language[9] = "en";
  if (name != nullptr && std::strcmp(name, "C") != 0 && std::strncmp(name, "C.", 2) != 0 &&
      std::strcmp(name, "POSIX") != 0) {
    size_t n = 0;
    while (n < 8 && ((name[n] >= 'a' && name[n] <= 'z') || (name[n] >= 'A' && name[n] <= 'Z'))) {
      language[n] = static_cast<char>(name[n] | 0x20);
      ++n;
    }
    if (n >= 2) {
      language[n] = '\0';
    } else {
      std::strcpy(language, "en");
    }
  }
  const int needed = static_cast<int>(std::strlen(language)) + 1;
  if (capacity == 0) return needed;
  if (needed > capacity) return 0;
  std::memcpy(out, language, static_cast<size_t>(needed));
  return needed;
}
