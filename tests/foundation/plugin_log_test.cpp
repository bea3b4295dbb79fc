// Plug-in log object: which levels open it, the write rule, appending, failed
// streams, and the owned copy of a borrowed file name.
#include "foundation/plugin_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

class PluginLogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zelmov-plugin-log-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST(PluginLogLevel, OpensOnlyWithASeverityAndACategoryBit) {
  const struct {
    uint32_t level;
    bool opens;
  } cases[] = {{0x8008, true},  {0x0008, false}, {0x8000, false},   {0, false},
               {0x40000, false}, {0x40001, true}, {0x800000, false}, {0x8000FF, true}};
  for (const auto& c : cases) EXPECT_EQ(PluginLog::levelOpens(c.level), c.opens) << std::hex << c.level;
}

TEST(PluginLogLevel, NewLogIsClosedAndWantsNothing) {
  PluginLog log;
  log.level = 0xFFFFFFFF;
  EXPECT_TRUE(log.fileName.isEmpty());
  EXPECT_EQ(log.stream, nullptr);
  EXPECT_EQ(log.dumpCounter, 0);
  EXPECT_FALSE(log.wants(0x8008));
  log.writeLine(0x8008, "nothing");  // no stream: nothing happens
}

TEST_F(PluginLogFile, WritesLinesWhoseMaskTheLevelHolds) {
  const fs::path path = dir_ / "a.log";
  {
    PluginLog log;
    log.level = 0x8008;
    char name[256];
    std::strcpy(name, path.c_str());
    log.open(mstring(name, false));
    std::memset(name, 'x', 10);  // the log keeps a copy of its own
    EXPECT_EQ(std::string(log.fileName.text()), path.string());
    EXPECT_TRUE(log.fileName.isOwning());
    log.writeLine(0x8008, "configure alg: 0x", LogHex{0x7A510008});
    log.writeLine(0x8010, "valid motionMap received");
    log.writeLine(0x0008, "severity ", 1, " only");
    log.writeLine(0x8008, "hex ", LogHex{0}, " ", LogHex{0xABC}, " then decimal ", 255);
    // Read while open: lines are flushed one by one.
    EXPECT_EQ(readFile(path), "configure alg: 0x7a510008\nseverity 1 only\nhex 0 abc then decimal 255\n");
  }
  // Appends to what is there.
  PluginLog again;
  again.level = 0x8008;
  again.open(mstring(path.c_str(), false));
  again.writeLine(0x8008, mstring("second", false));
  EXPECT_EQ(readFile(path), "configure alg: 0x7a510008\nseverity 1 only\nhex 0 abc then decimal 255\nsecond\n");
}

TEST_F(PluginLogFile, UnopenableFileGivesAFailedStreamThatIgnoresWrites) {
  PluginLog log;
  log.level = 0xFFFFFF;
  log.open(mstring((dir_ / "missing" / "x.log").c_str(), false));
  ASSERT_NE(log.stream, nullptr);
  EXPECT_TRUE(log.stream->fail());
  log.writeLine(0x8008, "ignored");
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
