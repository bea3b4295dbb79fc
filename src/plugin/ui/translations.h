// Translations of the plug-in's user-visible texts. One process-wide
// catalogue maps a context name and an English source text to its
// translation; it is filled from a translation source file (.ts) in the host's
// folder when the first plug-in with a display is created. Texts without a
// translation answer themselves.
//
// Hosts create and destroy plug-ins on several threads at once, and each
// creation may load and each destruction resets the catalogue while other
// threads look texts up: one lock guards every operation of the catalogue.
#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>

#include "foundation/lock.h"
#include "platform/win_types.h"

// Bytes of a context name, of a source or translation text, and of a path.
inline constexpr size_t kTsMaxContextName = 31;
inline constexpr size_t kTsMaxText = 1023;
inline constexpr size_t kTsMaxPath = 1023;
// Characters of the current language that are kept (a buffer of 7).
inline constexpr size_t kTsLanguageLength = 6;
// Translation files larger than this are refused whole.
inline constexpr size_t kTsMaxFileSize = 4u << 20;
static_assert(kTsMaxContextName < kTsMaxText && kTsMaxFileSize > kTsMaxText);

class TranslationCatalog {
 public:
  TranslationCatalog() = default;
  TranslationCatalog(const TranslationCatalog&) = delete;
  TranslationCatalog& operator=(const TranslationCatalog&) = delete;

  // The catalogue of the process.
  [[nodiscard]] static TranslationCatalog& instance();

  // Fills the catalogue for a language (see loadTranslations).
  void load(const char* folder, const char* moduleName, const char* language);
  // Parses a translation file into the catalogue; entries replace those with
  // the same context and source. False, with the catalogue unchanged, when
  // the file cannot be read, is too large or is not well-formed XML.
  [[nodiscard]] bool parseFile(const char* path);
  [[nodiscard]] bool parseText(const char* text, size_t size);
  // The translation, or `source` itself; the pointer stays valid until the
  // module is unloaded, whatever is loaded or cleared meanwhile.
  [[nodiscard]] const WCHAR* lookup(const char* context, const WCHAR* source) const;
  // Removes every context and empties the current language.
  void clear();
  void resetLanguage();
  // The current language, copied under the lock into `out` (at most 6
  // characters and the terminator).
  void copyLanguage(char (&out)[kTsLanguageLength + 1]) const;
  [[nodiscard]] size_t contextCount() const;
  // Messages of a context; 0 when it is missing.
  [[nodiscard]] size_t messageCount(const char* context) const;

 private:
  using MessageTable = std::map<std::u16string, const WCHAR*, std::less<>>;
  // Keeps one copy of every translation text read, so that a pointer handed
  // out stays valid through reloads and clears; a reload of the same file
  // adds nothing.
  [[nodiscard]] const WCHAR* intern(std::u16string text);
  void setLanguage(std::string_view language);

  // Recursive: load clears and parses through the other operations.
  mutable lock::Mutex lock_;
  std::map<std::string, MessageTable, std::less<>> contexts_;
  std::unordered_set<std::u16string> texts_;
  char language_[kTsLanguageLength + 1] = "";
  // The language argument (or code) of the last load, whole, so that a long
  // language name is recognised as already loaded.
  std::string loadedKey_;
};

// Fills the catalogue from "%s/%s_%s.ts" (folder, "." when null; module name;
// language code). The language is the argument, else the environment variable
// LANG, else the user locale's language, each cut at its first "."; a language
// other than the current one clears the catalogue first; the same one loads
// nothing. A file that cannot be read, or a code that would leave the folder,
// loads nothing.
void loadTranslations(const char* folder, const char* moduleName, const char* language);
// The translation of `source` in `context`, or `source` itself when there is
// none. The pointer stays valid until the module is unloaded.
[[nodiscard]] const WCHAR* tr(const char* context, const WCHAR* source);
// Forgets the current language, so the next plug-in with a display reloads.
void resetTranslationLanguage();
// The language of the loaded catalogue ("" when none), at most 6 characters:
// a copy that stays valid until the calling thread asks again.
[[nodiscard]] const char* translationLanguage();
// Removes every context and empties the current language.
void clearTranslations();
// Decodes "&gt;" and then "&lt;" in place within the first `capacity` bytes;
// other entities stay as written. Answers the new length; the text is
// terminated when room remains.
size_t unescapeTsText(char* text, size_t capacity);
