// The plug-in object's log: read from the registry at construction, named by
// the local time of creation, opened only for levels with a severity and a
// category bit, shared by objects created in the same second.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win_registry.h"
#include "platform/win_time.h"
#include "plugin/plugin.h"
#include "plugin/plugin_texts.h"
#include "support/log_folder_fixture.h"
#include "support/plugin_access.h"
#include "support/stream_builder.h"

namespace {

namespace fs = std::filesystem;
using ZelmovPlus::Plugin;
using ZelmovPlus::PluginTestAccess;

void noRepaint(void*, const Gdiplus::Rect*) {}

constexpr char kVcaKey[] = "Software\\Quelt\\VCA";
constexpr char kExpectedName[] = "plugin_zelmov-2020-11-09-14-05-03.log";
constexpr char kExpectedSearchName[] = "plugin_zelmov-search-2020-11-09-14-05-03.log";

std::vector<std::string> filesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  return names;
}

class PluginLogTest : public testsupport::LogFolderFixture {
 protected:
  PluginLogTest() : LogFolderFixture(SYSTEMTIME{2020, 11, 1, 9, 14, 5, 3, 250}) {}
};

std::string configureLine(uint32_t id) {
  std::ostringstream line;
  line << plugin_texts::kLogConfigureAlg << std::hex << id << "\n";
  return line.str();
}

TEST_F(PluginLogTest, EntryLinesAreWrittenAndMotionMapLinesAreNot) {
  setLog(0x8008, dir_.string());
  {
    Plugin plugin(nullptr, nullptr, noRepaint, nullptr, nullptr);
    const fs::path expected = dir_ / kExpectedName;
    EXPECT_EQ(std::string(PluginTestAccess::logFileName(plugin)), expected.string());
    ASSERT_TRUE(fs::exists(expected));
    (void)plugin.setConfiguration(0x7A510F08, nullptr, 0);
    plugin.logLine(plugin_texts::LogMask::kMotionMapValid, plugin_texts::kLogValidMotionMap);
    plugin.logLine(plugin_texts::LogMask::kEntry, plugin_texts::kLogProcessVcaData, 42);
    EXPECT_EQ(readFile(expected), configureLine(0x7A510F08) + plugin_texts::kLogProcessVcaData + "42\n");
  }
  EXPECT_EQ(filesIn(dir_), std::vector<std::string>{kExpectedName});
}

TEST_F(PluginLogTest, LevelWithoutSeverityOrCategoryCreatesNoFile) {
  for (uint32_t level : {0x0008u, 0x8000u, 0x40000u, 0u}) {
    setLog(level, dir_.string());
    Plugin plugin(nullptr, nullptr, noRepaint, nullptr, nullptr);
    (void)plugin.setConfiguration(0x7A510008, nullptr, 0);
    // The name is still built: configuration dumps are named after it.
    EXPECT_EQ(std::string(PluginTestAccess::logFileName(plugin)), (dir_ / kExpectedName).string()) << std::hex << level;
    EXPECT_TRUE(fs::is_empty(dir_)) << std::hex << level;
  }
}

TEST_F(PluginLogTest, WithoutAFolderNoNameAndNoFile) {
  platformRegistrySetDword(HKEY_CURRENT_USER, kVcaKey, "VcaLogLevel", 0x8008);
  Plugin plugin(nullptr, nullptr, noRepaint, nullptr, nullptr);
  EXPECT_STREQ(PluginTestAccess::logFileName(plugin), "");
  (void)plugin.setConfiguration(0x7A510008, nullptr, 0);
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(PluginLogTest, MissingFolderCreatesNothingAndWritesAreIgnored) {
  const fs::path missing = dir_ / "not-there";
  setLog(0x8008, missing.string());
  Plugin plugin(nullptr, nullptr, noRepaint, nullptr, nullptr);
  EXPECT_EQ(plugin.setConfiguration(0x7A510008, nullptr, 0), 0);
  plugin.logLine(plugin_texts::LogMask::kEntry, "ignored");
  EXPECT_EQ(PluginTestAccess::modeFlags(plugin), 0xFF01u);  // works as without a log
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(PluginLogTest, ObjectsCreatedInTheSameSecondAppendToOneFile) {
  setLog(0x8008, dir_.string());
  {
    Plugin first(nullptr, nullptr, noRepaint, nullptr, nullptr);
    Plugin second(nullptr, nullptr, noRepaint, nullptr, nullptr);
    (void)first.setConfiguration(1, nullptr, 0);
    (void)second.setConfiguration(2, nullptr, 0);
    (void)first.setConfiguration(3, nullptr, 0);
  }
  EXPECT_EQ(filesIn(dir_), std::vector<std::string>{kExpectedName});
  EXPECT_EQ(readFile(dir_ / kExpectedName), configureLine(1) + configureLine(2) + configureLine(3));
}

TEST_F(PluginLogTest, SearchPluginGetsItsPrefix) {
  setLog(0x8008, dir_.string());
  {
    Plugin search(nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(PluginTestAccess::isSearchPlugin(search));
    (void)search.setConfiguration(0x7A510008, nullptr, 0);
  }
  EXPECT_EQ(filesIn(dir_), std::vector<std::string>{kExpectedSearchName});
  EXPECT_EQ(readFile(dir_ / kExpectedSearchName), configureLine(0x7A510008));
}

// A folder whose file name would pass the 1024-character member is not cut to
// some other path inside it: no file at all.
TEST_F(PluginLogTest, NameThatWouldBeCutOpensNothing) {
  fs::path deep = dir_;
  while (deep.string().size() < 1000) deep /= std::string(100, 'd');
  // Cut back so that the folder fits the registry buffer but the name does not.
  std::string folder = deep.string().substr(0, 1000);
  while (folder.back() == '/') folder.pop_back();
  fs::create_directories(folder);
  ASSERT_LT(folder.size(), ZelmovPlus::kLogFileNameSize);
  ASSERT_GE(folder.size() + 1 + std::string(kExpectedName).size(), ZelmovPlus::kLogFileNameSize);
  setLog(0x8008, folder);
  Plugin plugin(nullptr, nullptr, noRepaint, nullptr, nullptr);
  (void)plugin.setConfiguration(0x7A510008, nullptr, 0);
  EXPECT_STREQ(PluginTestAccess::logFileName(plugin), "");
  EXPECT_TRUE(filesIn(dir_).empty());
}

void recordAlarm(void* context, Time64, uint32_t state) { static_cast<std::vector<uint32_t>*>(context)->push_back(state); }

// processVcaData's lines with every bit of the level set: its entry line, the
// sequence number, the valid-map line and the map row by row (own decision),
// and the alarm change with the packet time.
TEST_F(PluginLogTest, IntakeWritesItsLines) {
  using namespace streamtest;
  setLog(0xFFFFFF, dir_.string());
  std::vector<uint32_t> alarms;
  {
    Plugin plugin(nullptr, nullptr, noRepaint, nullptr, nullptr);
    plugin.setAlarmCallback(recordAlarm, &alarms);
    plugin.setMode(1, 0x0004, 0);
    MotionMapSpec map;
    map.columns = 4;
    map.rows = 3;
    map.cells = rectangleCells(4, 3, 2, 1, 2, 2);
    const Bytes payload = PayloadBuilder().frameHeader(1, 176, 144).motionMap(map).bytes();
    const RtpHeader header = rtpHeader(513);
    plugin.processVcaData(Time64(90000), payload.data(), static_cast<int>(payload.size()), header.data());
    plugin.setMode(1, 0x0000, 0);  // display off: entry and sequence lines only
    plugin.processVcaData(Time64(93600), payload.data(), 7, rtpHeader(514).data());
    std::ostringstream expected;
    expected << plugin_texts::kLogProcessVcaData << payload.size() << "\n"
             << plugin_texts::kLogSequenceNumber << "513\n"
             << plugin_texts::kLogValidMotionMap << "\n"
             << "0 0 0 0 \n0 0 1 1 \n0 0 1 1 \n"
             << plugin_texts::kLogAlarm << "2000.01.01T00:00:01.000" << plugin_texts::kLogAlarmState << "80\n"
             << plugin_texts::kLogProcessVcaData << "7\n"
             << plugin_texts::kLogSequenceNumber << "514\n";
    EXPECT_EQ(readFile(dir_ / kExpectedName), expected.str());
  }
  EXPECT_EQ(alarms, (std::vector<uint32_t>{0, 128}));
}

}  // namespace
