// A test fixture for the log files: a fresh temporary folder, a fixed local
// clock (so file names are known) and an empty registry, all undone at the end.
// Header-only: the host tests, which link no module code, use it too.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win_registry.h"
#include "platform/win_time.h"

namespace testsupport {

class LogFolderFixture : public ::testing::Test {
 protected:
  explicit LogFolderFixture(const SYSTEMTIME& clock) : clock_(clock) {}

  void SetUp() override {
    char pattern[] = "/tmp/zelmov-log-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    platformSetFixedClock(&clock_, &clock_);
    platformRegistryClear();
  }
  void TearDown() override {
    platformRegistryClear();
    platformSetFixedClock(nullptr, nullptr);
    std::filesystem::remove_all(dir_);
  }
  // VcaLogLevel and VcaLogPath under the first settings key.
  static void setLog(uint32_t level, const std::string& folder) {
    platformRegistrySetDword(HKEY_CURRENT_USER, "Software\\Quelt\\VCA", "VcaLogLevel", level);
    platformRegistrySetString(HKEY_CURRENT_USER, "Software\\Quelt\\VCA", "VcaLogPath", folder.c_str());
  }
  static std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  std::filesystem::path dir_;

 private:
  SYSTEMTIME clock_;
};

}  // namespace testsupport
