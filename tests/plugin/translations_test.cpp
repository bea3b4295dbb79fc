/*
 * Checks how translation files are found, parsed and looked up. Most tests write small .ts files
 * into a temporary folder, load them by language code and compare what tr answers; others hand
 * text straight to the catalog's parser. The catalog and the loaded language are shared by the
 * whole process, so the fixture clears them around each test. The remembered language decides
 * whether a load reads a file at all, which is why several tests rewrite a file between two loads.
 * Comparing pointers instead of texts shows whether a lookup answered the caller's own string or a
 * stored one.
 */
#include "plugin/ui/translations.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "plugin/plugin_texts.h"

namespace {

namespace fs = std::filesystem;
using plugin_texts::kModuleName;

// A folder of its own for files a test writes, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char name[] = "/tmp/zelmov-ts-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~TempFolder() { fs::remove_all(path_); }
  [[nodiscard]] const char* path() const { return path_.c_str(); }
  void write(const std::string& file, const std::string& text) const {
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // load reads it. Writing the same name again replaces the old content.
    std::ofstream(path_ + "/" + file, std::ios::binary) << text;
  }

 private:
  std::string path_;
};

// A translation file with one message in the BlockEditor context.
std::string oneMessage(const std::string& source, const std::string& translation) {
  // Both texts go in as they are, so a caller must escape markup characters itself.
  return "<TS><context><name>BlockEditor</name><message><source>" + source + "</source><translation>" + translation +
         "</translation></message></context></TS>\n";
}

// A null answer becomes a readable text, so a failed lookup fails its comparison instead of
// crashing. The result is a copy and says nothing about pointer identity.
std::u16string text(const WCHAR* p) { return p != nullptr ? std::u16string(p) : u"(null)"; }

// Keeps the environment variables a test changes and puts them back.
class SavedEnvironment {
 public:
  // The values are copied into strings because a later setenv or unsetenv may invalidate what
  // getenv returned.
  SavedEnvironment() {
    for (int i = 0; i < 3; ++i) {
      const char* value = getenv(kNames[i]);
      set_[i] = value != nullptr;
      values_[i] = value != nullptr ? value : "";
    }
  }
  ~SavedEnvironment() {
    for (int i = 0; i < 3; ++i) {
      if (set_[i]) {
        setenv(kNames[i], values_[i].c_str(), 1);
      } else {
        // A variable that was not set is removed again; setting it to "" would leave the
        // environment different from before.
        unsetenv(kNames[i]);
      }
    }
  }

 private:
  // A test that changes another variable has to add it here and raise the count in the arrays and
  // both loops.
  static constexpr const char* kNames[3] = {"LANG", "LC_ALL", "LC_MESSAGES"};
  bool set_[3];
  std::string values_[3];
};

class Translations : public ::testing::Test {
 protected:
  void SetUp() override { clearTranslations(); }
  void TearDown() override { clearTranslations(); }
};

TEST_F(Translations, GermanFileTranslatesItsContexts) {
  loadTranslations(ZELMOV_TESTDATA_DIR, kModuleName, "de");
  EXPECT_STREQ(translationLanguage(), "de");
  EXPECT_EQ(text(tr("BlockEditor", u"Set All")), u"Alles setzen");
  EXPECT_EQ(text(tr("BlockEditor", u"Clear All")), u"Alles l\u00F6schen");  // not the translator comment
  EXPECT_EQ(text(tr("BlockEditorSettings", u"Sensitivity")), u"Empfindlichkeit");
  EXPECT_EQ(text(tr("BlockEditor", u"ZELMOV+")), u"ZELMOV+ (Deutsch)");

  // Untranslated lookups answer the caller's own pointer.
  const WCHAR* source = u"Set All";
  // "Set All" exists in BlockEditor but not in this context: a lookup does not fall back to
  // another context.
  EXPECT_EQ(tr("BlockEditorSettings", source), source);
  EXPECT_EQ(tr("Nowhere", source), source);
  EXPECT_EQ(tr(nullptr, source), source);
  EXPECT_EQ(tr("BlockEditor", nullptr), nullptr);
  const WCHAR* undo = u"Undo";  // its translation is unfinished and empty
  EXPECT_EQ(tr("BlockEditor", undo), undo);

  // Only "&gt;" and "&lt;" are decoded; other entities stay as written.
  EXPECT_EQ(text(tr("BlockEditor", u"<b>")), u"<fett>");
  EXPECT_EQ(text(tr("BlockEditor", u"Save &amp; Exit")), u"Speichern &amp; Beenden");
  const WCHAR* plain = u"Save & Exit";
  EXPECT_EQ(tr("BlockEditor", plain), plain);

  // A two-line source matches only with its line break.
  EXPECT_EQ(text(tr("BlockEditor", u"Minimum object size\n(cells)")), u"Minimale Objektgr\u00F6\u00DFe\n(Zellen)");
  const WCHAR* oneLine = u"Minimum object size(cells)";
  EXPECT_EQ(tr("BlockEditor", oneLine), oneLine);

  TranslationCatalog& catalog = TranslationCatalog::instance();
  EXPECT_EQ(catalog.contextCount(), 2u);
  // The six are the BlockEditor texts translated above: Set All, Clear All, ZELMOV+, <b>, Save
  // &amp; Exit and the two-line one. Undo, with its empty translation, is not counted.
  EXPECT_EQ(catalog.messageCount("BlockEditor"), 6u);
  EXPECT_EQ(catalog.messageCount("BlockEditorSettings"), 1u);
}

TEST_F(Translations, SameLanguageLoadsOnceAnotherClearsFirst) {
  TempFolder folder;
  folder.write("plugin_zelmov_de.ts", oneMessage("Set All", "Alles setzen"));
  folder.write("plugin_zelmov_fr.ts", oneMessage("Clear All", "Tout effacer"));
  loadTranslations(folder.path(), kModuleName, "de");
  // The new text makes a second read visible: if the next load opened the file, the lookup would
  // answer "Neu gelesen".
  folder.write("plugin_zelmov_de.ts", oneMessage("Set All", "Neu gelesen"));
  loadTranslations(folder.path(), kModuleName, "de");
  EXPECT_EQ(text(tr("BlockEditor", u"Set All")), u"Alles setzen");  // not read again

  loadTranslations(folder.path(), kModuleName, "fr");
  EXPECT_STREQ(translationLanguage(), "fr");
  const WCHAR* setAll = u"Set All";
  EXPECT_EQ(tr("BlockEditor", setAll), setAll);  // the German entries are gone
  EXPECT_EQ(text(tr("BlockEditor", u"Clear All")), u"Tout effacer");
}

TEST_F(Translations, RegionVariantsAndLongLanguageNames) {
  TempFolder folder;
  folder.write("plugin_zelmov_de_DE.ts", oneMessage("Set All", "Alles setzen (DE)"));
  folder.write("plugin_zelmov_zh-tw.ts", oneMessage("Set All", "zh"));
  loadTranslations(folder.path(), kModuleName, "de_DE.UTF-8");
  // Six characters of the requested name are kept, here including the dot, yet the file read is
  // the one for de_DE.
  EXPECT_STREQ(translationLanguage(), "de_DE.");
  EXPECT_EQ(text(tr("BlockEditor", u"Set All")), u"Alles setzen (DE)");
  // Kept as a pointer, so the later comparison also notices a text that was stored anew.
  const WCHAR* before = tr("BlockEditor", u"Set All");

  // A language longer than the six kept characters is still recognised as
  // loaded: the file is not read again and nothing is cleared.
  folder.write("plugin_zelmov_de_DE.ts", oneMessage("Set All", "changed"));
  loadTranslations(folder.path(), kModuleName, "de_DE.UTF-8");
  EXPECT_EQ(tr("BlockEditor", u"Set All"), before);

  loadTranslations(folder.path(), kModuleName, "zh-tw.x");
  EXPECT_STREQ(translationLanguage(), "zh-tw.");
  EXPECT_EQ(text(tr("BlockEditor", u"Set All")), u"zh");
}

TEST_F(Translations, WithoutLanguageUsesLangThenTheUserLocale) {
  SavedEnvironment saved;
  TempFolder folder;
  folder.write("plugin_zelmov_de_DE.ts", oneMessage("Set All", "aus LANG"));
  folder.write("plugin_zelmov_fr.ts", oneMessage("Set All", "de la locale"));
  // With these two gone, LANG alone supplies the language in the first half.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  setenv("LANG", "de_DE.UTF-8", 1);
  loadTranslations(folder.path(), kModuleName, nullptr);
  // A code taken from LANG ends before the dot, unlike the explicitly passed name in the test
  // above, which keeps "de_DE.".
  EXPECT_STREQ(translationLanguage(), "de_DE");
  EXPECT_EQ(text(tr("BlockEditor", u"Set All")), u"aus LANG");
  loadTranslations(folder.path(), kModuleName, "");  // the same code: nothing happens
  EXPECT_EQ(text(tr("BlockEditor", u"Set All")), u"aus LANG");

  unsetenv("LANG");
  // With LANG missing, the user locale decides, and fr_FR.UTF-8 yields the two-letter code that
  // selects the fr file.
  setenv("LC_ALL", "fr_FR.UTF-8", 1);
  loadTranslations(folder.path(), kModuleName, nullptr);
  EXPECT_STREQ(translationLanguage(), "fr");
  EXPECT_EQ(text(tr("BlockEditor", u"Set All")), u"de la locale");
}

TEST_F(Translations, ResetReloadsIntoTheTablesThatRemain) {
  TempFolder folder;
  folder.write("plugin_zelmov_de.ts", "<TS><context><name>BlockEditor</name>"
                                      "<message><source>Set All</source><translation>Alles setzen</translation></message>"
                                      "<message><source>Undo</source><translation>Rueckgaengig</translation></message>"
                                      "</context></TS>");
  loadTranslations(folder.path(), kModuleName, "de");
  const WCHAR* handedOut = tr("BlockEditor", u"Set All");
  // Forgets the language but leaves the tables, so the next load of "de" reads the file again and
  // merges into them. The second file lacks Undo, which is how the test tells merging from
  // clearing.
  resetTranslationLanguage();
  EXPECT_STREQ(translationLanguage(), "");
  folder.write("plugin_zelmov_de.ts", oneMessage("Set All", "Alle setzen"));
  loadTranslations(folder.path(), kModuleName, "de");
  EXPECT_EQ(text(tr("BlockEditor", u"Set All")), u"Alle setzen");  // replaced
  EXPECT_EQ(text(tr("BlockEditor", u"Undo")), u"Rueckgaengig");      // kept
  // The text handed out before the reload is still alive and unchanged.
  EXPECT_EQ(text(handedOut), u"Alles setzen");

  // Clearing keeps handed-out texts alive as well; reloading the same text
  // hands out the same pointer.
  const WCHAR* undo = tr("BlockEditor", u"Undo");
  // The folder has no file for "xx", so this load just empties the tables. Both older pointers
  // must still be readable afterwards.
  loadTranslations(folder.path(), kModuleName, "xx");
  EXPECT_EQ(text(undo), u"Rueckgaengig");
  EXPECT_EQ(text(handedOut), u"Alles setzen");
  loadTranslations(folder.path(), kModuleName, "de");
  const WCHAR* again = tr("BlockEditor", u"Set All");
  // Without the reset, the load of the same language would be skipped and the pointer comparison
  // would prove nothing.
  resetTranslationLanguage();
  loadTranslations(folder.path(), kModuleName, "de");
  EXPECT_EQ(tr("BlockEditor", u"Set All"), again);
}

TEST_F(Translations, ReaderRulesOnNamesAndTexts) {
  TranslationCatalog& catalog = TranslationCatalog::instance();
  const std::string longName(32, 'n');
  const std::string longText(1100, 'x');
  // Covers the limits in one text: a message outside any context, a name of 32 bytes next to one
  // of 31, a text beyond the length limit, an empty source, a CDATA section, an empty translation
  // element and a message without a source.
  const std::string file =
      "<TS>"
      "<message><source>Orphan</source><translation>before any context</translation></message>"
      "<context><name>" + longName + "</name>"
      "<message><source>Long</source><translation>" + longText + "</translation></message>"
      "<message><source></source><translation>for an empty source</translation></message>"
      "<message><source>Cdata</source><translation><![CDATA[a &gt; b]]></translation></message>"
      "<message><source>Empty element</source><translation type=\"unfinished\"/></message>"
      "</context>"
      "<context><name>" + std::string(31, 'm') + "</name>"
      "<message><source>Ok</source><translation>Gut</translation></message>"
      "<message><translation>pairs with the last source</translation></message>"
      "</context></TS>";
  ASSERT_TRUE(catalog.parseText(file.data(), file.size()));
  // A context name of more than 31 bytes becomes the empty name.
  EXPECT_EQ(catalog.messageCount(longName.c_str()), 0u);
  // 1100 characters are cut to 1023; the message is shortened, not dropped.
  EXPECT_EQ(text(tr("", u"Long")).size(), 1023u);
  EXPECT_EQ(text(tr("", u"Cdata")), u"a &gt; b");
  EXPECT_EQ(catalog.messageCount(""), 2u);  // Long and Cdata
  // The message without a source reuses "Ok", so its translation replaces "Gut". The name of 31
  // bytes is kept whole.
  EXPECT_EQ(text(tr(std::string(31, 'm').c_str(), u"Ok")), u"pairs with the last source");
}

TEST_F(Translations, MalformedAndHostileFilesLoadNothing) {
  TranslationCatalog& catalog = TranslationCatalog::instance();
  const std::string good = oneMessage("Set All", "Alles setzen");
  // Every cut of a good file either parses whole or changes nothing.
  for (size_t n = 0; n < good.size(); ++n) {
    // Cleared for each cut, so contexts from a cut that parsed can't be blamed on the next one.
    // Some cuts do parse: dropping just the final line break leaves a complete document.
    clearTranslations();
    const bool parsed = catalog.parseText(good.data(), n);
    if (!parsed) {
      EXPECT_EQ(catalog.contextCount(), 0u) << n;
    }
  }
  clearTranslations();
  const std::string unclosed = "<TS><context><name>BlockEditor</name><message><source>Set All</source>"
                               "<translation>Alles setzen</translation>";
  // The source and translation are complete here, but the missing end tags must keep them out of
  // the catalog.
  EXPECT_FALSE(catalog.parseText(unclosed.data(), unclosed.size()));
  const char garbage[] = {'\xFF', '\xFE', '<', '\0', 'a', '\x01', '>'};
  // The size is passed along because the bytes contain a zero in the middle.
  EXPECT_FALSE(catalog.parseText(garbage, sizeof(garbage)));
  EXPECT_EQ(catalog.contextCount(), 0u);

  // Deep nesting is walked without recursion.
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += "<a>";
  // The name stands outside any context element and still creates a context, which gives the count
  // of 1 below.
  deep += "<name>Deep</name>";
  for (int i = 0; i < 200000; ++i) deep += "</a>";
  EXPECT_TRUE(catalog.parseText(deep.data(), deep.size()));
  EXPECT_EQ(catalog.contextCount(), 1u);

  TempFolder folder;
  // Well-formed, but the tags add 9 bytes to the limit, so size alone is the ground for refusing
  // it.
  folder.write("plugin_zelmov_de.ts", "<TS>" + std::string(kTsMaxFileSize, ' ') + "</TS>");
  EXPECT_FALSE(catalog.parseFile((std::string(folder.path()) + "/plugin_zelmov_de.ts").c_str()));
  EXPECT_FALSE(catalog.parseFile("/nonexistent/plugin_zelmov_de.ts"));
  EXPECT_FALSE(catalog.parseFile(nullptr));

  // A language naming another folder reads nothing; a path too long for its
  // buffer is not cut into another file's name.
  clearTranslations();
  // The file plugin_zelmov_x/y.ts really exists and holds a good message, so an empty catalog
  // shows that the name was refused and not merely that nothing was found.
  fs::create_directories(std::string(folder.path()) + "/plugin_zelmov_x");
  folder.write("plugin_zelmov_x/y.ts", good);
  loadTranslations(folder.path(), kModuleName, "x/y");
  EXPECT_EQ(catalog.contextCount(), 0u);
  const std::string longFolder = std::string(folder.path()) + "/" + std::string(1020, 'f');
  loadTranslations(longFolder.c_str(), kModuleName, "de");
  EXPECT_EQ(catalog.contextCount(), 0u);
  loadTranslations("/nonexistent", kModuleName, "fr");
  EXPECT_EQ(catalog.contextCount(), 0u);
  // The language is recorded even when no file could be read.
  EXPECT_STREQ(translationLanguage(), "fr");
}

TEST(UnescapeTsText, DecodesOnlyGreaterAndLessThan) {
  struct Case {
    const char* in;
    const char* out;
  };
  // "&amp;gt;" stays whole because the ampersand entity is not decoded, and "x&gt" stays because
  // it lacks the semicolon. "&gt;&gt;&lt;" shrinks from 12 characters to 3, the length returned.
  const Case cases[] = {
      {"&lt;b&gt;", "<b>"},       {"&amp;gt;", "&amp;gt;"}, {"a &quot;b&quot;", "a &quot;b&quot;"},
      {"&#62;", "&#62;"},         {"x&gt", "x&gt"},         {"&gt;&gt;&lt;", ">><"},
      {"", ""},
  };
  for (const Case& c : cases) {
    char buffer[32];
    // Decoding works in place, so the literal is first copied into a writable buffer.
    std::strcpy(buffer, c.in);
    EXPECT_EQ(unescapeTsText(buffer, sizeof(buffer)), std::strlen(c.out)) << c.in;
    EXPECT_STREQ(buffer, c.out);
  }
  // No terminator within the capacity: only the capacity's bytes are read.
  char full[8] = {'&', 'g', 't', ';', '&', 'l', 't', ';'};
  char guarded[9];
  std::memcpy(guarded, full, 8);
  // A marker just past the stated capacity, to reveal a write beyond it. The 8 bytes decode to 2
  // characters, and the terminator lands at index 2, inside the capacity.
  guarded[8] = 'Z';
  EXPECT_EQ(unescapeTsText(guarded, 8), 2u);
  EXPECT_EQ(std::string(guarded, 3), std::string("><\0", 3));
  EXPECT_EQ(guarded[8], 'Z');
  EXPECT_EQ(unescapeTsText(nullptr, 8), 0u);
}

}  // namespace
