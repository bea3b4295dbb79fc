// Private font files of the process, registered with fontconfig so that the
// drawing layer finds their faces by family name.
#pragma once
#include "platform/export.h"
#include "platform/win_types.h"

constexpr DWORD FR_PRIVATE = 0x10;

extern "C" {
// Registers the font file at `path` (a UTF-8 path) for this process. Returns
// the number of fonts added: 0 when the file is missing or not a font.
ZPLATFORM_API int AddFontResourceExA(const char* path, DWORD flags, void* reserved);
}
