#include "plugin/ui/translations.h"

namespace {
// At most six characters and the terminator.
char gLanguage[7] = "";
}  // namespace

const WCHAR* tr(const char* /*context*/, const WCHAR* source) { return source; }

void resetTranslationLanguage() { gLanguage[0] = '\0'; }

const char* translationLanguage() { return gLanguage; }
