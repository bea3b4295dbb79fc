// Text conversion between UTF-8 and UTF-16 with the Windows rules the string
// classes rely on, and the user locale's language name.
#pragma once
#include "platform/export.h"
#include "platform/win_types.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

using LCID = DWORD;
using LCTYPE = DWORD;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCTYPE LOCALE_SISO639LANGNAME = 0x0059;

extern "C" {
// UTF-8 (code page 65001; CP_ACP is UTF-8 here too) to UTF-16. `count` -1
// reads a terminated text and counts its terminator. `capacity` 0 asks for the
// number of units needed. Returns the units written, or 0 for another code
// page, a null or empty input, or an output that does not fit (then the output
// holds no usable text). Invalid sequences become U+FFFD, one per maximal
// invalid subpart.
ZPLATFORM_API int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int count, WCHAR* out,
                                      int capacity);
// UTF-16 to UTF-8, the same shape; an unpaired surrogate becomes U+FFFD.
// `defaultChar` and `usedDefault` are ignored, as Windows does for UTF-8.
ZPLATFORM_API int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* text, int count, char* out,
                                      int capacity, const char* defaultChar, BOOL* usedDefault);
// The user locale's ISO 639 language name ("de" for de_DE.UTF-8) from LC_ALL,
// LC_MESSAGES or LANG, "en" when none names a language. Only
// LOCALE_SISO639LANGNAME is answered. Returns the characters written with the
// terminator (the size needed when `capacity` is 0), 0 when it does not fit.
ZPLATFORM_API int GetLocaleInfoA(LCID locale, LCTYPE type, char* out, int capacity);
}
