// The translation catalogue and its reader of translation source files.
//
// The files are read with pugixml rather than line by line: a line scanner
// cuts long lines into pieces (and a cut becomes a line break inside the
// text), mistakes elements that merely start like a known one (a translator
// comment for a translation) and reads past malformed markup into whatever
// follows. The reader keeps the scanner's observable rules: elements are taken
// in document order wherever they stand, a translation pairs with the last
// source read before it, only "&gt;" and "&lt;" are decoded, line breaks stay
// in multi-line texts, an empty translation adds nothing, context names of
// more than 31 bytes become the empty name and texts are cut to 1023 bytes.
#include "plugin/ui/translations.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <vector>

#include "platform/regular_file.h"
#include "platform/win_string.h"
#include "plugin/plugin_texts.h"

namespace {

// Cuts a UTF-8 text to at most `limit` bytes without splitting a character.
std::string_view cutUtf8(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// The text right after an element's start tag: its first child when that is
// character data; pcdata is entity-decoded by the caller, cdata is literal.
std::string_view elementText(const pugi::xml_node& element, bool& literal) {
  const pugi::xml_node first = element.first_child();
  literal = first.type() == pugi::node_cdata;
  if (first.type() != pugi::node_pcdata && !literal) return {};
  return first.value();
}

std::string decodedText(const pugi::xml_node& element) {
  bool literal = false;
  std::string text(cutUtf8(elementText(element, literal), kTsMaxText));
  if (!literal && !text.empty()) text.resize(unescapeTsText(text.data(), text.size() + 1));
  return text;
}

std::u16string toUtf16(const std::string& text) {
  if (text.empty() || text.size() > 0x7FFFFFFF) return {};
  const int count = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), count, nullptr, 0);
  if (units <= 0) return {};
  std::u16string out(static_cast<size_t>(units), u'\0');
  if (MultiByteToWideChar(CP_UTF8, 0, text.data(), count, out.data(), units) != units) return {};
  return out;
}

// The language code: the text up to its first ".".
std::string_view codeOf(std::string_view language) { return language.substr(0, language.find('.')); }

// A code that names a file in the folder, not one elsewhere.
bool isSafeCode(std::string_view code) {
  return code.find('/') == std::string_view::npos && code.find('\\') == std::string_view::npos;
}

}  // namespace

TranslationCatalog& TranslationCatalog::instance() {
  static TranslationCatalog catalog;
  return catalog;
}

const WCHAR* TranslationCatalog::intern(std::u16string text) {
  // Nodes of an unordered set keep their address, so the text does too.
  return texts_.insert(std::move(text)).first->c_str();
}

void TranslationCatalog::setLanguage(std::string_view language) {
  const size_t n = language.size() < kTsLanguageLength ? language.size() : kTsLanguageLength;
  std::memcpy(language_, language.data(), n);
  language_[n] = '\0';
}

void TranslationCatalog::clear() {
  lock::ScopedLock guard(&lock_);
  contexts_.clear();
  resetLanguage();
}

void TranslationCatalog::resetLanguage() {
  lock::ScopedLock guard(&lock_);
  language_[0] = '\0';
  loadedKey_.clear();
}

void TranslationCatalog::copyLanguage(char (&out)[kTsLanguageLength + 1]) const {
  lock::ScopedLock guard(&lock_);
  std::memcpy(out, language_, sizeof out);
}

size_t TranslationCatalog::contextCount() const {
  lock::ScopedLock guard(&lock_);
  return contexts_.size();
}

size_t TranslationCatalog::messageCount(const char* context) const {
  if (context == nullptr) return 0;
  lock::ScopedLock guard(&lock_);
  const auto found = contexts_.find(std::string_view(context));
  return found == contexts_.end() ? 0 : found->second.size();
}

const WCHAR* TranslationCatalog::lookup(const char* context, const WCHAR* source) const {
  if (context == nullptr || source == nullptr) return source;
  lock::ScopedLock guard(&lock_);
  const auto table = contexts_.find(std::string_view(context));
  if (table == contexts_.end()) return source;
  const auto message = table->second.find(std::u16string_view(source));
  return message == table->second.end() ? source : message->second;
}

bool TranslationCatalog::parseFile(const char* path) {
  std::vector<char> bytes;
  if (!platformReadRegularFile(path, kTsMaxFileSize, bytes)) return false;
  return parseText(bytes.data(), bytes.size());
}

bool TranslationCatalog::parseText(const char* text, size_t size) {
  if (text == nullptr || size > kTsMaxFileSize) return false;
  pugi::xml_document document;
  // Entities stay as written: only "&gt;" and "&lt;" are decoded, below.
  const unsigned options = pugi::parse_default & ~pugi::parse_escapes;
  if (!document.load_buffer(text, size, options, pugi::encoding_auto)) return false;

  lock::ScopedLock guard(&lock_);

  // Walk every element in document order without recursion, so that deep
  // nesting cannot exhaust the stack.
  MessageTable* table = nullptr;
  std::string source;
  pugi::xml_node node = document.first_child();
  while (node) {
    if (node.type() == pugi::node_element) {
      const std::string_view name = node.name();
      if (name == plugin_texts::kTsName) {
        bool literal = false;
        std::string_view context = elementText(node, literal);
        if (context.size() > kTsMaxContextName) context = {};
        table = &contexts_[std::string(context)];
      } else if (name == plugin_texts::kTsSource) {
        source = decodedText(node);
      } else if (name == plugin_texts::kTsTranslation) {
        const std::string translation = decodedText(node);
        // An unfinished entry's empty translation, an empty source and a
        // translation before any context add nothing.
        if (!translation.empty() && !source.empty() && table != nullptr) {
          std::u16string key = toUtf16(source);
          std::u16string value = toUtf16(translation);
          if (!key.empty() && !value.empty()) (*table)[std::move(key)] = intern(std::move(value));
        }
      }
    }
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling()) node = node.parent();
    if (node) node = node.next_sibling();
  }
  return true;
}

void TranslationCatalog::load(const char* folder, const char* moduleName, const char* language) {
  // Held through the parse: another thread's load must not clear or switch
  // the language between the decision and the file.
  lock::ScopedLock guard(&lock_);
  std::string code;
  if (language != nullptr && language[0] != '\0') {
    // Already loaded is decided on the argument as given, not on its cut copy.
    if (loadedKey_ == language) return;
    if (language_[0] != '\0') clear();
    setLanguage(language);
    loadedKey_ = language;
    code = codeOf(language);
  } else {
    const char* variable = std::getenv(plugin_texts::kLanguageVariable);
    char localeName[64] = "";
    if (variable == nullptr || variable[0] == '\0') {
      if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, localeName, sizeof(localeName)) <= 0) {
        localeName[0] = '\0';
      }
      variable = localeName;
    }
    code = codeOf(variable);
    if (loadedKey_ == code) return;
    if (language_[0] != '\0') clear();
    setLanguage(code);
    loadedKey_ = code;
  }
  if (!isSafeCode(code)) return;

  char path[kTsMaxPath + 1];
  const int n = std::snprintf(path, sizeof(path), plugin_texts::kTranslationPathPattern,
                              folder != nullptr ? folder : plugin_texts::kCurrentFolder,
                              moduleName != nullptr ? moduleName : "", code.c_str());
  // A cut path would name another file.
  if (n < 0 || static_cast<size_t>(n) > kTsMaxPath) return;
  (void)parseFile(path);
}

void loadTranslations(const char* folder, const char* moduleName, const char* language) {
  TranslationCatalog::instance().load(folder, moduleName, language);
}

const WCHAR* tr(const char* context, const WCHAR* source) {
  return TranslationCatalog::instance().lookup(context, source);
}

void resetTranslationLanguage() { TranslationCatalog::instance().resetLanguage(); }

const char* translationLanguage() {
  thread_local char copy[kTsLanguageLength + 1];
  TranslationCatalog::instance().copyLanguage(copy);
  return copy;
}

void clearTranslations() { TranslationCatalog::instance().clear(); }

size_t unescapeTsText(char* text, size_t capacity) {
  if (text == nullptr || capacity == 0) return 0;
  const void* zero = std::memchr(text, 0, capacity);
  size_t length = zero == nullptr ? capacity : static_cast<size_t>(static_cast<const char*>(zero) - text);
  // Two passes, "&gt;" first; neither can form the other's entity.
  for (const auto& [entity, replacement] : {std::pair<std::string_view, char>{"&gt;", '>'}, {"&lt;", '<'}}) {
    size_t out = 0;
    for (size_t in = 0; in < length;) {
      if (length - in >= entity.size() && std::memcmp(text + in, entity.data(), entity.size()) == 0) {
        text[out++] = replacement;
        in += entity.size();
      } else {
        text[out++] = text[in++];
      }
    }
    length = out;
  }
  if (length < capacity) text[length] = '\0';
  return length;
}
