// The help locator: candidate order and kinds over temporary folders with doc
// trees and help files, the refused languages, and the requests of show.
#include "plugin/help_locator.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win_shell.h"
#include "plugin/plugin.h"
#include "plugin/plugin_texts.h"
#include "support/plugin_access.h"

namespace {

using ZelmovPlus::PluginTestAccess;

namespace fs = std::filesystem;
using ZelmovPlus::HelpLocator;

void noRepaint(void*, const Gdiplus::Rect*) {}

cstring narrow(const std::string& s) { return cstring(s.data(), static_cast<unsigned>(s.size())); }
// The inner cstring is a temporary, but it lives until the returned std::string has copied its
// characters.
std::string utf8(const cwstring& s) { return cstring(s.c_str()).c_str(); }
std::string backslashed(std::string s) {
  for (char& c : s) c = c == '/' ? '\\' : c;
  return s;
}

class HelpFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zelmov_help_XXXXXX";
    // mkdtemp writes the generated name over the X characters, so the pattern must be a writable
    // array and root is read from it afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    // The host's folder sits one level down, so that a file beside it can
    // show a search that escaped it.
    folder = root + "/app";
    fs::create_directories(folder + "/doc/Motion");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  void touch(const std::string& relative) {
    const fs::path p = folder + "/" + relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "help";
  }
  // Uses a fresh locator for each call, so no result of an earlier search can show through.
  HelpLocator locate(const std::string& language) {
    HelpLocator locator;
    locator.locate(narrow(folder), narrow(language), narrow(plugin_texts::kModuleName),
                   narrow(plugin_texts::kHelpTopicFolder));
    return locator;
  }

  std::string root;
  std::string folder;
};

// The search order is language page, English page, language chm, English chm. An English page
// therefore beats a chm in the wanted language, as the second case shows. An empty language is not
// turned into English: it looks for help_.htm first.
TEST_F(HelpFolder, CandidateOrderAndKinds) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    const char* language;
    std::string expected;  // relative to the folder, as built; "" for none
    bool html;
  };
  const Case cases[] = {
      {"language page", {"doc/Motion/help_de.htm", "doc/Motion/help_en.htm"}, "de", "/doc/Motion/help_de.htm", true},
      {"English page", {"doc/Motion/help_en.htm", "plugin_zelmov_de.chm"}, "de", "/doc/Motion/help_en.htm", true},
      {"language chm", {"plugin_zelmov_de.chm", "plugin_zelmov_en.chm"}, "de", "\\plugin_zelmov_de.chm", false},
      {"English chm", {"plugin_zelmov_en.chm"}, "de", "\\plugin_zelmov_en.chm", false},
      {"empty language", {"doc/Motion/help_.htm", "doc/Motion/help_en.htm"}, "", "/doc/Motion/help_.htm", true},
      {"empty language chm", {"plugin_zelmov_.chm", "plugin_zelmov_en.chm"}, "", "\\plugin_zelmov_.chm", false},
      {"other topic folder", {"doc/Other/help_de.htm"}, "de", "", false},
      {"nothing", {}, "de", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Files of the previous case must go, or a higher candidate would win: help_en.htm from the
    // second case would hide the chm of the third.
    fs::remove_all(folder);
    fs::create_directories(folder + "/doc/Motion");
    for (const std::string& f : c.files) touch(f);
    const HelpLocator found = locate(c.language);
    EXPECT_EQ(found.html(), c.html);
    EXPECT_TRUE(found.topic().isEmpty());
    if (c.expected.empty()) {
      EXPECT_TRUE(found.path().isEmpty());
    } else if (c.html) {
      // Every '/' of an HTML path turns into '\', the folder's included.
      EXPECT_EQ(utf8(found.path()), backslashed(folder + c.expected));
    } else {
      // A compiled help path stays exactly as built: the folder keeps its '/'.
      EXPECT_EQ(utf8(found.path()), folder + c.expected);
    }
  }
}

TEST_F(HelpFolder, NonAsciiFolderIsConvertedToUtf16) {
  // The literal is split because a hex escape takes in every hex digit that follows, and b and e
  // are hex digits. The new folder is still below root, so TearDown() removes it as well.
  folder = root + "/\xC3\xBC" "ber";  // "über"
  fs::create_directories(folder);
  touch("plugin_zelmov_en.chm");
  const HelpLocator found = locate("de");
  std::u16string expected(root.begin(), root.end());  // the root is ASCII
  expected += u"/\u00FCber\\plugin_zelmov_en.chm";
  EXPECT_EQ(std::u16string(found.path().c_str()), expected);
}

TEST_F(HelpFolder, LanguageCannotLeaveTheFolder) {
  // Files that a language with separators or ".." would reach.
  fs::create_directories(folder + "/doc/Motion/help_..");
  std::ofstream(folder + "/doc/secret.htm") << "x";
  fs::create_directories(folder + "/doc/Motion/help_x");
  // The language x/y builds the name help_x/y.htm, a folder and a file, so with both present a
  // search that accepted the slash would find it.
  std::ofstream(folder + "/doc/Motion/help_x/y.htm") << "x";
  std::ofstream(root + "/plugin_zelmov_..chm") << "x";
  // No English file exists yet, so the fallback cannot fill the path and an empty result shows
  // that the language itself was refused. Single dots and hyphens are accepted, as the last two
  // checks show.
  for (const char* language : {"../../secret", "x/y", "x\\y", "..", "a\tb"}) {
    SCOPED_TRACE(language);
    EXPECT_FALSE(ZelmovPlus::isSafeHelpLanguage(narrow(language)));
    EXPECT_TRUE(locate(language).path().isEmpty());
  }
  // The English file is still found for a refused language.
  touch("doc/Motion/help_en.htm");
  EXPECT_EQ(utf8(locate("../../secret").path()), backslashed(folder + "/doc/Motion/help_en.htm"));
  EXPECT_TRUE(ZelmovPlus::isSafeHelpLanguage(narrow("pt-BR")));
  EXPECT_TRUE(ZelmovPlus::isSafeHelpLanguage(narrow("a.b")));
}

TEST_F(HelpFolder, EmptyFolderSearchesNothing) {
  HelpLocator locator;
  // Candidates are the folder plus a relative part, so an empty folder would otherwise give names
  // starting at the file system's root.
  locator.locate(cstring(), narrow("en"), narrow(plugin_texts::kModuleName), narrow(plugin_texts::kHelpTopicFolder));
  EXPECT_TRUE(locator.path().isEmpty());
  EXPECT_FALSE(locator.html());
}

TEST_F(HelpFolder, FailedSearchLeavesNoStalePath) {
  touch("doc/Motion/help_en.htm");
  HelpLocator locator;
  locator.locate(narrow(folder), narrow("en"), narrow(plugin_texts::kModuleName),
                 narrow(plugin_texts::kHelpTopicFolder));
  ASSERT_TRUE(locator.html());
  fs::remove(folder + "/doc/Motion/help_en.htm");
  // Searches again with the same locator, which still holds the page found above. Both path and
  // kind have to be reset when no candidate exists.
  locator.locate(narrow(folder), narrow("en"), narrow(plugin_texts::kModuleName),
                 narrow(plugin_texts::kHelpTopicFolder));
  // An HTML path kept with html false would be shown as compiled help.
  EXPECT_TRUE(locator.path().isEmpty());
  EXPECT_FALSE(locator.html());
}

// The recorded shell requests and preset answers are global to the process, so they are reset
// before and after each test.
class HelpShow : public HelpFolder {
 protected:
  void SetUp() override {
    HelpFolder::SetUp();
    platformResetShell();
  }
  void TearDown() override {
    platformResetShell();
    HelpFolder::TearDown();
  }
};

TEST_F(HelpShow, HtmlPageGoesToTheShell) {
  touch("doc/Motion/help_en.htm");
  const HelpLocator found = locate("en");
  EXPECT_FALSE(found.show(nullptr));  // no handler answers by default
  // ShellExecute reports success with a value above 32, so 42 counts as shown. The failed call
  // before it was recorded too, which makes two requests, and request 0 belongs to that first
  // call.
  platformSetShellAnswers(42, nullptr);
  EXPECT_TRUE(found.show(nullptr));
  ASSERT_EQ(platformShellRequestCount(), 2U);
  ShellRequest r;
  ASSERT_TRUE(platformShellRequest(0, &r));
  EXPECT_EQ(r.kind, ShellRequestKind::kShellExecute);
  EXPECT_EQ(r.window, nullptr);
  EXPECT_EQ(r.operation, u"open");
  EXPECT_EQ(r.file, std::u16string(found.path().c_str()));
  EXPECT_TRUE(r.parameters.empty());
  EXPECT_TRUE(r.folder.empty());
  EXPECT_EQ(r.show, SW_SHOWNORMAL);
}

TEST_F(HelpShow, CompiledHelpGoesToHtmlHelp) {
  touch("plugin_zelmov_en.chm");
  const HelpLocator found = locate("en");
  // Not a real window: the value is merely compared with the recorded one to show that the
  // caller's handle is passed on.
  auto* const caller = reinterpret_cast<HWND>(0x1234);
  // No window: a second try with the file alone, then not shown.
  EXPECT_FALSE(found.show(caller));
  ASSERT_EQ(platformShellRequestCount(), 2U);
  for (size_t i = 0; i < 2; ++i) {
    ShellRequest r;
    ASSERT_TRUE(platformShellRequest(i, &r));
    EXPECT_EQ(r.kind, ShellRequestKind::kHtmlHelp);
    EXPECT_EQ(r.window, caller);
    EXPECT_EQ(r.file, std::u16string(found.path().c_str()));
    EXPECT_EQ(r.command, HH_DISPLAY_TOPIC);
  }
  platformResetShell();
  // The two answers are set against each other: ShellExecute would fail, HtmlHelp returns a
  // window. Success therefore shows that compiled help depends on the HtmlHelp answer alone, and
  // one request that no second try is made.
  platformSetShellAnswers(SE_ERR_NOASSOC, reinterpret_cast<HWND>(0x99));
  EXPECT_TRUE(found.show(caller));
  EXPECT_EQ(platformShellRequestCount(), 1U);
}

TEST_F(HelpShow, NothingLocatedShowsNothing) {
  EXPECT_FALSE(HelpLocator().show(nullptr));
  EXPECT_EQ(platformShellRequestCount(), 0U);
}

TEST_F(HelpFolder, PluginSearchesAtConstruction) {
  // The page must exist before the plugin is constructed, since the search runs in the
  // constructor.
  touch("doc/Motion/help_de.htm");
  const std::string expected = backslashed(folder + "/doc/Motion/help_de.htm");
  ZelmovPlus::Plugin plugin(folder.c_str(), "de", noRepaint, nullptr, nullptr);
  EXPECT_EQ(cstring(PluginTestAccess::helpFilePath(plugin)).c_str(), expected);
  EXPECT_TRUE(PluginTestAccess::helpLocator(plugin).html());
  char out[512] = {};
  // With no buffer the call returns the length needed, without the terminating zero; with a buffer
  // it returns the same length and fills in the text.
  EXPECT_EQ(plugin.getOption("helpPath", nullptr, 0), static_cast<int>(expected.size()));
  EXPECT_EQ(plugin.getOption("helpPath", out, sizeof out), static_cast<int>(expected.size()));
  EXPECT_EQ(std::string(out), expected);

  // A null folder and language are accepted and leave the help path empty.
  ZelmovPlus::Plugin without(nullptr, nullptr, noRepaint, nullptr, nullptr);
  EXPECT_EQ(PluginTestAccess::helpFilePath(without)[0], 0);
}

}  // namespace
