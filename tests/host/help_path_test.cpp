// The option "helpPath" through the host interface: the module loaded with
// dlopen, created on a temporary folder with a doc tree.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/module.h"

namespace {

namespace fs = std::filesystem;

hosttest::Module& module() {
  static hosttest::Module m;
  return m;
}

void noRepaint(void*, const Gdiplus::Rect*) {}

// Converts the whole path, the temporary folder's own slashes included.
std::string backslashed(std::string s) {
  for (char& c : s) c = c == '/' ? '\\' : c;
  return s;
}

class HostHelpPath : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/zelmov_hosthelp_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    // With an error code, remove_all reports a failed cleanup there instead of throwing out of
    // TearDown.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  void touch(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // plug-in looks for it.
    std::ofstream(path) << "help";
  }
  // The answer as a host reads it: size first, then the text.
  static std::string option(VcaUiPluginBase* plugin, int* size) {
    *size = plugin->getOption("helpPath", nullptr, 0);
    // The size for this option leaves out the terminator, hence the extra byte; the '#' filling
    // exposes an answer that is not terminated where its length says.
    std::string buffer(static_cast<size_t>(*size) + 1, '#');
    const int length = plugin->getOption("helpPath", buffer.data(), *size + 1);
    EXPECT_EQ(static_cast<size_t>(length), std::strlen(buffer.c_str()));
    return buffer.c_str();
  }

  std::string folder;
};

TEST_F(HostHelpPath, AnswersTheLocatedPage) {
  touch(folder + "/doc/Motion/help_fr.htm");
  VcaUiPluginBase* plugin = module().create(folder.c_str(), "fr", noRepaint, nullptr);
  ASSERT_NE(plugin, nullptr);
  int size = 0;
  const std::string expected = backslashed(folder + "/doc/Motion/help_fr.htm");
  EXPECT_EQ(option(plugin, &size), expected);
  EXPECT_EQ(size, static_cast<int>(expected.size()));
  module().destroy(plugin);
}

TEST_F(HostHelpPath, EnglishCompiledHelpAndNone) {
  touch(folder + "/plugin_zelmov_en.chm");
  VcaUiPluginBase* plugin = module().create(folder.c_str(), "../../etc", noRepaint, nullptr);
  ASSERT_NE(plugin, nullptr);
  int size = 0;
  // Unlike the .htm answer, this one keeps the folder's slashes; just the separator before the
  // file name is a backslash. The unusable language falls back to English.
  EXPECT_EQ(option(plugin, &size), folder + "\\plugin_zelmov_en.chm");
  module().destroy(plugin);

  fs::remove(folder + "/plugin_zelmov_en.chm");
  plugin = module().create(folder.c_str(), "en", noRepaint, nullptr);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(option(plugin, &size), "");
  EXPECT_EQ(size, 0);
  module().destroy(plugin);
}

TEST_F(HostHelpPath, PathLongerThanTheAnswerComesOutEmpty) {
  // A folder whose help path needs more than 511 bytes.
  std::string deep = folder;
  while (deep.size() < 560) deep += "/" + std::string(60, 'd');
  // The folder has 27 characters and each round adds 61, so nine rounds give 576; the page's 23
  // more make 599.
  touch(deep + "/doc/Motion/help_en.htm");
  VcaUiPluginBase* plugin = module().create(deep.c_str(), "en", noRepaint, nullptr);
  ASSERT_NE(plugin, nullptr);
  // Larger than the 599-byte path, so the empty answer cannot come from a short caller's buffer.
  char out[1024];
  std::memset(out, '#', sizeof out);
  EXPECT_EQ(plugin->getOption("helpPath", out, sizeof out), 0);
  EXPECT_EQ(out[0], '\0');  // never a cut path
  module().destroy(plugin);
}

}  // namespace
