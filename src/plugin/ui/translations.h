// Translation lookup for the plug-in's user-visible texts. The catalogue is
// process-wide; while it is empty every text answers itself.
#pragma once
#include "platform/win_types.h"

// The translation of `source` in `context`, or `source` itself when there is
// none. The pointer stays valid until the module is unloaded.
[[nodiscard]] const WCHAR* tr(const char* context, const WCHAR* source);
// Forgets the current language, so the next plug-in with a display reloads.
void resetTranslationLanguage();
// The language of the loaded catalogue ("" when none).
[[nodiscard]] const char* translationLanguage();
