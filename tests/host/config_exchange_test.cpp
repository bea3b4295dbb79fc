// Configuration exchange through the host interface: the built module loaded
// with dlopen, given configurations in the block and the motion format, asked
// for them back, writing dumps and reporting settings.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/module.h"
#include "platform/win_registry.h"
#include "platform/win_time.h"
#include "support/config_blob.h"
#include "support/log_folder_fixture.h"

namespace {

namespace fs = std::filesystem;
using testblob::Blob;
using testblob::fullMask;

hosttest::Module& module() {
  static hosttest::Module m;
  return m;
}

void noRepaint(void*, const Gdiplus::Rect*) {}


// The block format of the 0x7A510008 defaults as the plug-in writes it:
// 512 bytes, header, 33 x 26 mask bits, zeros.
Blob blockBlob() {
  Blob blob = Blob()
                  .u16(0x7A51)  // magic
                  .u16(3)       // version
                  .u16(5)       // threshold
                  .u16(5)       // threshold again
                  .u16(4)       // minimum object size
                  .u8(90)       // option byte
                  .u8(0)        // reserved byte
                  .u8(33)       // columns
                  .u8(26)       // rows
                  .u8(5)        // cell width
                  .u8(5)        // cell height
                  .u8(5)        // origin x
                  .u8(6);       // origin y
  Blob mask = fullMask(33, 26);
  blob.append(mask);
  blob.fill(512 - blob.size(), 0);
  return blob;
}

// A new-layout motion configuration of `version` (0x7A510008 by default) in
// the plug-in's own record order, so that it comes back byte for byte.
Blob motionBlob(uint8_t option = 0x21, uint16_t threshold = 1000, uint16_t minimum = 6, uint16_t width = 176,
                uint16_t height = 144, uint32_t version = 0x7A510008) {
  Blob blockMask = fullMask(33, 26);
  std::vector<uint8_t> cells = blockMask.vec();
  cells[3] = 0x0F;  // a few cells out of the alarm area
  Blob detectorMask = fullMask(33, 26);
  std::vector<uint8_t> detector = detectorMask.vec();
  detector[10] = 0x00;
  return Blob()
      .u32(version)
      .record(8, Blob()
                     .u16(width)      // image width
                     .u16(height)     // image height
                     .u8(option)      // option byte
                     .u16(threshold)  //
                     .u16(minimum)    // minimum object size
                     .u8(33).u8(26)   // columns, rows
                     .u8(5).u8(5)     // cell width, height
                     .u8(5).u8(6)     // origin x, y
                     .bytes(cells))
      .record(18, Blob()
                      .u8(2)             // two flag bytes
                      .u8(0x4A)          // f1, f4, bit 1
                      .u8(0x80)          // f6
                      .u8(12)            // detector value
                      .u16(0x0102)       // detector word
                      .u8(option)        //
                      .u8(33).u8(26)     // columns, rows
                      .bytes(detector))  // default geometry: no trailing bytes
      .record(15, Blob().u8(12).u8(50).u8(25).u8(4).u8(9))
      .record(13, Blob().u16(0x0A0B).u8(7))
      .end();
}

// The configuration a plug-in hands back.
struct Answer {
  uint32_t id = 0;
  int length = 0;
  std::vector<uint8_t> bytes;
};

Answer answerOf(VcaUiPluginBase* plugin) {
  Answer answer;
  std::vector<uint8_t> buffer(6152, 0xEE);
  answer.id = plugin->getConfiguration(buffer.data(), static_cast<int>(buffer.size()), &answer.length);
  if (answer.length > 0) answer.bytes.assign(buffer.begin(), buffer.begin() + answer.length);
  return answer;
}

bool operator==(const Answer& a, const Answer& b) { return a.id == b.id && a.length == b.length && a.bytes == b.bytes; }

class HostConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    plugin = module().create(nullptr, nullptr, noRepaint, nullptr);
    ASSERT_NE(plugin, nullptr);
  }
  void TearDown() override { module().destroy(plugin); }

  VcaUiPluginBase* plugin = nullptr;
};

TEST_F(HostConfig, StartsWithTheMotionDefaultsOf0x7A510008) {
  const Answer answer = answerOf(plugin);
  EXPECT_EQ(answer.id, 0x7A510008u);
  ASSERT_GT(answer.length, 4 + 4 + 15);
  const std::vector<uint8_t>& b = answer.bytes;
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 8), (std::vector<uint8_t>{0x7A, 0x51, 0x00, 0x08, 0, 8, 0, 15 + 108}));
  EXPECT_EQ(b[8 + 9], 33);   // columns
  EXPECT_EQ(b[8 + 10], 26);  // rows
}

TEST_F(HostConfig, EdgeCasesOfSelection) {
  const Answer before = answerOf(plugin);
  // Analysis format 6 with nothing: nothing changes.
  EXPECT_EQ(plugin->setConfiguration(0x7A510600, nullptr, 0), 0);
  EXPECT_EQ(answerOf(plugin), before);
  // Analysis format 6 with 1 to 3 bytes, or null data with a length: refused.
  const uint8_t three[3] = {0x7A, 0x51, 0x00};
  for (int length = 1; length <= 3; ++length) {
    EXPECT_EQ(plugin->setConfiguration(0x7A510608, three, length), -1) << length;
  }
  EXPECT_EQ(plugin->setConfiguration(0x7A510608, nullptr, 20), -1);
  EXPECT_EQ(plugin->setConfiguration(0x7A510608, three, -2), -1);
  EXPECT_EQ(answerOf(plugin), before);
  // Id 0 without data fails.
  EXPECT_EQ(plugin->setConfiguration(0, nullptr, 0), -1);
  EXPECT_EQ(plugin->setConfiguration(0, three, 3), -1);
  EXPECT_EQ(answerOf(plugin), before);
  // Another id without data selects its defaults.
  ASSERT_EQ(plugin->setConfiguration(0x7A510009, nullptr, 0), 0);
  const Answer nine = answerOf(plugin);
  EXPECT_EQ(nine.id, 0x7A510009u);
  EXPECT_EQ(nine.bytes[8 + 9], 20);
  EXPECT_EQ(nine.bytes[8 + 10], 16);
  ASSERT_EQ(plugin->setConfiguration(0x7A510008, nullptr, 0), 0);
  EXPECT_EQ(answerOf(plugin), before);
}

TEST_F(HostConfig, BlockFormatWithoutConversion) {
  // Selected first with no data, so the block blob needs no conversion.
  ASSERT_EQ(plugin->setConfiguration(0x7A510003, nullptr, 0), 0);
  const Blob blob = blockBlob();
  ASSERT_EQ(plugin->setConfiguration(0x7A510003, blob.data(), blob.length()), 0);
  const Answer answer = answerOf(plugin);
  EXPECT_EQ(answer.id, 2u);
  ASSERT_EQ(answer.length, 512);
  EXPECT_EQ(answer.bytes, blob.vec());
  // Id 2 also answers in the block format.
  ASSERT_EQ(plugin->setConfiguration(2, nullptr, 0), 0);
  EXPECT_EQ(answerOf(plugin).id, 2u);
}

TEST_F(HostConfig, BlockFormatNeedingAConversionFails) {
  // The block format's version 0x7A510003 has no node in the conversion graph.
  const Answer before = answerOf(plugin);
  const Blob blob = blockBlob();
  EXPECT_EQ(plugin->setConfiguration(0x7A510008, blob.data(), blob.length()), -1);
  EXPECT_EQ(answerOf(plugin), before);
}

TEST_F(HostConfig, MotionFormatRoundTripsRecordForRecord) {
  const Blob blob = motionBlob();
  ASSERT_EQ(plugin->setConfiguration(0x7A510008, blob.data(), blob.length()), 0);
  const Answer answer = answerOf(plugin);
  EXPECT_EQ(answer.id, 0x7A510008u);
  EXPECT_EQ(answer.bytes, blob.vec());
}

TEST_F(HostConfig, MotionFormatKeepsItsImageSize) {
  const Blob blob = motionBlob(0x21, 1000, 6, 352, 288);
  ASSERT_EQ(plugin->setConfiguration(0x7A510008, blob.data(), blob.length()), 0);
  EXPECT_EQ(answerOf(plugin).bytes, blob.vec());
}

// The block format as the plug-in writes it, with another threshold.
Blob blockBlobWithThreshold(uint16_t threshold) {
  std::vector<uint8_t> bytes = blockBlob().vec();
  for (size_t at : {size_t{4}, size_t{6}}) {  // the threshold and its repeat
    bytes[at] = static_cast<uint8_t>(threshold >> 8);
    bytes[at + 1] = static_cast<uint8_t>(threshold);
  }
  return Blob().bytes(bytes);
}

TEST_F(HostConfig, EveryBlockConfigurationGoesBackAsItCame) {
  // Bytes 4..7 of a block blob are no tag: 16 would read as a nested
  // configuration, 505 and more as a tag running past the blob, 0x8000 and
  // more as a 31-bit length.
  for (uint16_t threshold : {100, 16, 498, 505, 817, 5099, 0x8123}) {
    for (uint32_t id : {2u, 0x7A510003u}) {
      ASSERT_EQ(plugin->setConfiguration(0x7A510003, nullptr, 0), 0);
      const Blob blob = blockBlobWithThreshold(threshold);
      ASSERT_EQ(plugin->setConfiguration(id, blob.data(), blob.length()), 0) << threshold << " " << id;
      const Answer first = answerOf(plugin);
      EXPECT_EQ(first.id, 2u);
      EXPECT_EQ(first.bytes, blob.vec()) << threshold;
      ASSERT_EQ(plugin->setConfiguration(first.id, first.bytes.data(), first.length), 0) << threshold << " " << id;
      EXPECT_EQ(answerOf(plugin), first) << threshold;
    }
  }
}

TEST_F(HostConfig, BlockAlgorithmTwoTakesTheBlockFormatAsItsOwn) {
  // Id 2 answers in the block format, so what it gives back needs no
  // conversion to be set again.
  ASSERT_EQ(plugin->setConfiguration(2, nullptr, 0), 0);
  const Answer selected = answerOf(plugin);
  ASSERT_EQ(selected.id, 2u);
  ASSERT_EQ(plugin->setConfiguration(2, selected.bytes.data(), selected.length), 0);
  EXPECT_EQ(answerOf(plugin), selected);
}

TEST_F(HostConfig, AnOlderMotionVersionConvertsAlongARestampingEdge) {
  // 0x7A510006 to the current 0x7A510008: the checkers of both versions find
  // nothing to repair, so only the version changes.
  const Blob six = motionBlob(0x21, 1000, 6, 176, 144, 0x7A510006);
  ASSERT_EQ(plugin->setConfiguration(0x7A510008, six.data(), six.length()), 0);
  const Answer answer = answerOf(plugin);
  EXPECT_EQ(answer.id, 0x7A510008u);
  EXPECT_EQ(answer.bytes, motionBlob().vec());
  // No way back down.
  const Blob nine = motionBlob(0x21, 1000, 6, 176, 144, 0x7A510009);
  EXPECT_EQ(plugin->setConfiguration(0x7A510008, nine.data(), nine.length()), -1);
  EXPECT_EQ(answerOf(plugin), answer);
}

// A motion configuration of the oldest version, 0x7A510004, with its motion
// grid in the older tag 1 form: converted in five steps (marked, raised) to
// the current 0x7A510008 and handed back in the current form.
TEST_F(HostConfig, TheOldestMotionVersionConvertsToTheCurrentOne) {
  Blob detector = fullMask(33, 26);
  std::vector<uint8_t> cells = detector.vec();
  cells[10] = 0x00;
  const auto grid = [](uint8_t option) {
    return Blob()
        .u16(176).u16(144)  // image width, height
        .u8(option)         // option byte
        .u16(1000)          // threshold
        .u16(6)             // minimum object size
        .u8(33).u8(26)      // columns, rows
        .u8(5).u8(5)        // cell width, height
        .u8(5).u8(6)        // origin x, y
        .append(fullMask(33, 26));
  };
  const Blob four = Blob()
                        .u32(0x7A510004)
                        .record(8, grid(0x21))
                        .record(1, Blob()
                                       .u8(1)          // one flag byte
                                       .u8(0x4A)       // f1, f4, bit 1
                                       .u8(12)         // detector value
                                       .u16(0x0102)    // detector word
                                       .bytes(cells))  // the cells of tag 8's grid
                        .record(15, Blob().u8(12).u8(50).u8(25).u8(4).u8(9))
                        .record(13, Blob().u16(0x0A0B).u8(7))
                        .end();
  ASSERT_EQ(plugin->setConfiguration(0x7A510008, four.data(), four.length()), 0);
  const Answer answer = answerOf(plugin);
  EXPECT_EQ(answer.id, 0x7A510008u);
  // Tag 1 became tag 18 with the option byte 50 and tag 8's grid size; its
  // flag byte was marked (0x4A | 0x7A) and a second flag byte 0 put behind.
  // The plug-in keeps one option byte, tag 18's, and writes it in both.
  const Blob expected = Blob()
                            .u32(0x7A510008)
                            .record(8, grid(50))
                            .record(18, Blob()
                                            .u8(2).u8(0x7A).u8(0x00)
                                            .u8(12).u16(0x0102)
                                            .u8(50)
                                            .u8(33).u8(26)
                                            .bytes(cells))
                            .record(15, Blob().u8(12).u8(50).u8(25).u8(4).u8(9))
                            .record(13, Blob().u16(0x0A0B).u8(7))
                            .end();
  EXPECT_EQ(answer.bytes, expected.vec());
}

TEST_F(HostConfig, SmallBuffers) {
  std::vector<uint8_t> buffer(600);
  int length = 99;
  EXPECT_EQ(plugin->getConfiguration(nullptr, 600, &length), 0u);
  EXPECT_EQ(plugin->getConfiguration(buffer.data(), 0, &length), 0u);
  EXPECT_EQ(length, 99) << "untouched before the lock";
  EXPECT_EQ(plugin->getConfiguration(buffer.data(), 20, &length), 0u);
  EXPECT_EQ(length, -1);
  ASSERT_EQ(plugin->setConfiguration(2, nullptr, 0), 0);
  EXPECT_EQ(plugin->getConfiguration(buffer.data(), 511, &length), 0u);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(plugin->getConfiguration(buffer.data(), 512, &length), 2u);
  EXPECT_EQ(length, 512);
}

// Settings reports.
void recordSettings(void* context, const uint8_t* packets) {
  auto* reports = static_cast<std::vector<std::vector<uint8_t>>*>(context);
  // A list ends with a packet whose length bytes are 0.
  size_t size = 0;
  while (packets[size + 2] != 0 || packets[size + 3] != 0) size += 4u + ((packets[size + 2] << 8) | packets[size + 3]);
  reports->emplace_back(packets, packets + size + 4);
}

TEST_F(HostConfig, SettingsCallbackReceivesTheNewSettings) {
  std::vector<std::vector<uint8_t>> reports;
  plugin->setSettingsCallback(recordSettings, &reports);
  ASSERT_EQ(reports.size(), 1u);  // reported at once
  EXPECT_EQ(reports[0], (std::vector<uint8_t>{0, 7, 0, 6, 0, 1, 90, 255, 0, 4, 0, 0, 0, 0}));
  const Blob blob = motionBlob(0x21, 1000, 0x0106);
  ASSERT_EQ(plugin->setConfiguration(0x7A510008, blob.data(), blob.length()), 0);
  ASSERT_EQ(reports.size(), 2u);
  // Option byte, sensitivity byte of threshold 1000, minimum size 0x0106.
  EXPECT_EQ(reports[1], (std::vector<uint8_t>{0, 7, 0, 6, 0, 1, 0x21, 89, 0x01, 0x06, 0, 0, 0, 0}));

  // Display mode 3 reports the motion detector's packet.
  plugin->setMode(3, 0xFF01, 0);
  ASSERT_EQ(plugin->setConfiguration(0x7A510008, blob.data(), blob.length()), 0);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[2], (std::vector<uint8_t>{0, 1, 0, 5, 1, 0x48, 12, 0x01, 0x02, 0, 0, 0, 0}));
}

// Dumps of the received bytes beside the log file.
class HostConfigDump : public testsupport::LogFolderFixture {
 protected:
  HostConfigDump() : LogFolderFixture(SYSTEMTIME{2020, 11, 1, 9, 10, 0, 0, 0}) {}
  static std::string read(const fs::path& path) { return readFile(path); }
};

TEST_F(HostConfigDump, DumpsAreNumberedFromZero) {
  setLog(0x2048, dir_.string());
  VcaUiPluginBase* plugin = module().create(nullptr, nullptr, noRepaint, nullptr);
  ASSERT_NE(plugin, nullptr);
  const fs::path log = dir_ / "plugin_zelmov-2020-11-09-10-00-00.log";
  const Blob first = motionBlob();
  const Blob second = blockBlob();
  EXPECT_EQ(plugin->setConfiguration(0x7A510008, first.data(), first.length()), 0);
  EXPECT_EQ(plugin->setConfiguration(0x7A510008, nullptr, 0), 0);  // under four bytes: no dump
  EXPECT_EQ(plugin->setConfiguration(0x7A510008, second.data(), second.length()), -1);  // dumped, then refused
  module().destroy(plugin);

  const fs::path dump0 = log.string() + "-input-0.qxa";
  const fs::path dump1 = log.string() + "-input-1.qxa";
  ASSERT_TRUE(fs::exists(dump0));
  ASSERT_TRUE(fs::exists(dump1));
  EXPECT_FALSE(fs::exists(log.string() + "-input-2.qxa"));
  const std::string bytes0 = read(dump0);
  EXPECT_EQ(std::vector<uint8_t>(bytes0.begin(), bytes0.end()), first.vec());
  const std::string bytes1 = read(dump1);
  EXPECT_EQ(std::vector<uint8_t>(bytes1.begin(), bytes1.end()), second.vec());
  EXPECT_EQ(read(log), dump0.string() + " written\n" + dump1.string() + " written\n");
}

TEST_F(HostConfigDump, NoDumpWithoutTheDumpLevel) {
  setLog(0x8008, dir_.string());
  VcaUiPluginBase* plugin = module().create(nullptr, nullptr, noRepaint, nullptr);
  ASSERT_NE(plugin, nullptr);
  const Blob blob = motionBlob();
  EXPECT_EQ(plugin->setConfiguration(0x7A510008, blob.data(), blob.length()), 0);
  module().destroy(plugin);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"plugin_zelmov-2020-11-09-10-00-00.log"}));
  const std::string log = read(dir_ / names[0]);
  EXPECT_EQ(log, "configure alg: 0x7a510008\nconfigure config: 0x7a510008\n");
}

}  // namespace
