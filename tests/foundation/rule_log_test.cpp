// The library log: when the registry switches it on, the file it creates, the
// verbatim messages, and that the registry is read once per process.
#include "foundation/rule_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/foundation_texts.h"
#include "foundation/registry_settings.h"

namespace {

namespace fs = std::filesystem;
using foundation_texts::kKeyVca;
using foundation_texts::kKeyVelanode;

const SYSTEMTIME kClock{2020, 11, 1, 9, 14, 5, 3, 250};

class RuleLog : public ::testing::Test {
 protected:
  void SetUp() override {
    rule_log::resetForTest();
    platformRegistryClear();
    platformSetFixedClock(&kClock, &kClock);
    folder_ = fs::temp_directory_path() /
              ("zelmov-rule-log-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    rule_log::resetForTest();
    platformRegistryClear();
    platformSetFixedClock(nullptr, nullptr);
    fs::remove_all(folder_);
  }
  std::string expectedFile() const { return folder_.string() + "/rule-2020-11-09-14-05-03.log"; }
  int filesInFolder() const {
    return static_cast<int>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  fs::path folder_;
};

TEST_F(RuleLog, OpensNamedFileAndWritesVerbatim) {
  platformRegistrySetDword(HKEY_CURRENT_USER, kKeyVca, "VcaLogLevel", 0x40000);
  platformRegistrySetString(HKEY_CURRENT_USER, kKeyVca, "VcaLogPath", folder_.c_str());
  EXPECT_EQ(vcaLogPrintf("before\n"), 0);  // never opens the log itself
  EXPECT_EQ(filesInFolder(), 0);

  ASSERT_TRUE(vcaLogIsOn(0));
  EXPECT_EQ(std::string(rule_log::openFileName()), expectedFile());
  ASSERT_TRUE(fs::exists(expectedFile()));
  EXPECT_EQ(vcaLogPrintf("Format of tarsel id 0x%x not supported\n", 0x7A510704u), 1);
  EXPECT_EQ(vcaLogPrintf("%s", "Failed to put tag "), 1);
  EXPECT_EQ(vcaLogWrite("100%\n"), 1);
  EXPECT_EQ(vcaLogWrite(nullptr), 0);
  const std::string written = "Format of tarsel id 0x7a510704 not supported\nFailed to put tag 100%\n";
  EXPECT_EQ(read(expectedFile()), written);

  // Still fills the caller's buffer and writes nothing to the log.
  char buffer[32];
  EXPECT_EQ(vcaLogSprintf(buffer, sizeof(buffer), "id %d", 42), 5);
  EXPECT_STREQ(buffer, "id 42");
  EXPECT_EQ(read(expectedFile()), written);
}

TEST_F(RuleLog, RegistryIsReadOncePerProcess) {
  platformRegistrySetDword(HKEY_LOCAL_MACHINE, kKeyVelanode, "VcaLogLevel", 0x40008);
  platformRegistrySetString(HKEY_LOCAL_MACHINE, kKeyVelanode, "VcaLogPath", folder_.c_str());
  ASSERT_TRUE(vcaLogIsOn(48));
  const PlatformRegistryStats first = platformRegistryStats();
  EXPECT_GT(first.queries, 0u);
  // Later registry changes have no effect on this process.
  platformRegistrySetDword(HKEY_LOCAL_MACHINE, kKeyVelanode, "VcaLogLevel", 0);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(vcaLogIsOn(70));
  EXPECT_EQ(platformRegistryStats().queries, first.queries);
  EXPECT_EQ(filesInFolder(), 1);
}

TEST_F(RuleLog, StaysOffWithoutTheBitOrAFolder) {
  struct Case {
    const char* name;
    bool setLevel;
    DWORD level;
    bool setPath;
  };
  const Case cases[] = {
      {"level without 0x40000", true, 0x3FFFF, true},
      {"no level", false, 0, true},
      {"no folder", true, 0x40000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rule_log::resetForTest();
    platformRegistryClear();
    if (c.setLevel) platformRegistrySetDword(HKEY_CURRENT_USER, kKeyVca, "VcaLogLevel", c.level);
    if (c.setPath) platformRegistrySetString(HKEY_CURRENT_USER, kKeyVca, "VcaLogPath", folder_.c_str());
    EXPECT_FALSE(vcaLogIsOn(0));
    const DWORD queries = platformRegistryStats().queries;
    EXPECT_FALSE(vcaLogIsOn(0));
    EXPECT_EQ(platformRegistryStats().queries, queries);  // read once, also when off
    EXPECT_EQ(vcaLogPrintf("x\n"), 0);
    EXPECT_EQ(filesInFolder(), 0);
  }
  // An empty VcaLogPath counts as no folder.
  rule_log::resetForTest();
  platformRegistrySetString(HKEY_CURRENT_USER, kKeyVca, "VcaLogPath", "");
  EXPECT_FALSE(vcaLogIsOn(0));
}

TEST_F(RuleLog, UncreatableFileLeavesTheLogOff) {
  platformRegistrySetDword(HKEY_CURRENT_USER, kKeyVca, "VcaLogLevel", 0x40000);
  platformRegistrySetString(HKEY_CURRENT_USER, kKeyVca, "VcaLogPath", (folder_ / "missing").c_str());
  EXPECT_FALSE(vcaLogIsOn(0));
  EXPECT_EQ(vcaLogPrintf("x\n"), 0);
}

TEST_F(RuleLog, CutFileNamesAreNeverOpened) {
  char name[kRuleLogNameSize];
  ASSERT_TRUE(buildRuleLogName(name, sizeof(name), "/logs", kClock));
  EXPECT_STREQ(name, "/logs/rule-2020-11-09-14-05-03.log");
  // One byte short of the terminator: refused, not cut.
  char shortName[34];
  EXPECT_FALSE(buildRuleLogName(shortName, sizeof(shortName), "/logs", kClock));
  EXPECT_STREQ(shortName, "");
  const std::string longFolder(kRuleLogNameSize - 20, 'f');
  EXPECT_FALSE(buildRuleLogName(name, sizeof(name), longFolder.c_str(), kClock));
  EXPECT_FALSE(buildRuleLogName(name, sizeof(name), nullptr, kClock));

  // A folder too long for the registry buffer is passed over: the log stays off.
  platformRegistrySetDword(HKEY_CURRENT_USER, kKeyVca, "VcaLogLevel", 0x40000);
  platformRegistrySetString(HKEY_CURRENT_USER, kKeyVca, "VcaLogPath", std::string(1100, 'd').c_str());
  EXPECT_FALSE(vcaLogIsOn(0));
}

TEST_F(RuleLog, SprintfReportsTextThatDoesNotFit) {
  char buffer[4];
  EXPECT_EQ(vcaLogSprintf(buffer, sizeof(buffer), "%s", "abc"), 3);
  EXPECT_EQ(vcaLogSprintf(buffer, sizeof(buffer), "%s", "abcd"), -1);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(vcaLogSprintf(nullptr, 4, "x"), -1);
  EXPECT_EQ(vcaLogSprintf(buffer, 0, "x"), -1);
}

}  // namespace
