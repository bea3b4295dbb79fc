// Test fixture that switches the library log on into a fresh temporary
// folder for each test and reads back what was logged.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/foundation_texts.h"
#include "foundation/rule_log.h"
#include "platform/win_registry.h"

class LibraryLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("zelmov-library-log-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    rule_log::resetForTest();
    platformRegistryClear();
    platformRegistrySetDword(HKEY_CURRENT_USER, foundation_texts::kKeyVca, "VcaLogLevel", 0x40000);
    platformRegistrySetString(HKEY_CURRENT_USER, foundation_texts::kKeyVca, "VcaLogPath", folder_.c_str());
  }
  void TearDown() override {
    rule_log::resetForTest();
    platformRegistryClear();
    std::filesystem::remove_all(folder_);
  }
  // A new, empty log file, for the next case of a table.
  void restartLog() {
    rule_log::resetForTest();
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ASSERT_TRUE(vcaLogIsOn(0));
  }
  // Everything the open log file holds ("" when the log is not open).
  std::string logText() const {
    std::ifstream in(rule_log::openFileName(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::filesystem::path folder_;
};
