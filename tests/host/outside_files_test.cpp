// Files the host's folder names, as a host's installation may hold them:
// a FIFO in place of a translation or help file must not block plug-in
// creation, and is passed over like a missing file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/module.h"
#include "support/fifo_guard.h"

namespace {

namespace fs = std::filesystem;

hosttest::Module& module() {
  static hosttest::Module m;
  return m;
}

void noRepaint(void*, const Gdiplus::Rect*) {}

class HostOutsideFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zelmov_outside_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    fs::create_directories(folder + "/doc/Motion");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  std::string fifo(const std::string& name) {
    const std::string path = folder + "/" + name;
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
    return path;
  }
  std::string helpPath(VcaUiPluginBase* plugin) {
    char out[512] = {};
    (void)plugin->getOption("helpPath", out, sizeof out);
    return out;
  }

  std::string folder;
};

TEST_F(HostOutsideFiles, FifosInPlaceOfTranslationAndHelpFiles) {
  const std::string translation = fifo("plugin_zelmov_xx.ts");
  const std::string help = fifo("doc/Motion/help_xx.htm");
  std::ofstream(folder + "/doc/Motion/help_en.htm") << "help";
  VcaUiPluginBase* plugin = nullptr;
  EXPECT_TRUE(testsupport::returnsWithoutWaitingOn(
      {translation, help}, [&] { plugin = module().create(folder.c_str(), "xx", noRepaint, nullptr); }));
  ASSERT_NE(plugin, nullptr);
  // The FIFO is no help page; the English one is.
  std::string expected = folder + "/doc/Motion/help_en.htm";
  for (char& c : expected) c = c == '/' ? '\\' : c;  // the page is answered with backslashes
  EXPECT_EQ(helpPath(plugin), expected);
  module().destroy(plugin);
}

}  // namespace
