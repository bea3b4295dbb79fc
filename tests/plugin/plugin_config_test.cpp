// The plug-in object's configuration exchange with a fake version manager:
// the conversion's source and target, decoding of the converted part, the
// format chosen by the received bytes, and failures that change nothing; and
// with the built-in graph or none at all.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "foundation/tracked_alloc.h"
#include "plugin/plugin.h"
#include "support/config_blob.h"
#include "support/plugin_access.h"
#include "vcaconfig/configuration.h"
#include "vcaconfig/version_manager.h"

namespace {

using testblob::Blob;
using testblob::fullMask;
using ZelmovPlus::Plugin;
using ZelmovPlus::PluginTestAccess;

void noRepaint(void*, const Gdiplus::Rect*) {}

// Converts by writing `replacement` over part 1, or fails at a chosen step
// after having edited part 1.
class FakeVersionManager final : public C_VCAConfigVersionManager {
 public:
  enum class Fail { kNone, kFind, kConvert };
  FakeVersionManager(Fail fail, std::vector<uint8_t> replacement) : fail_(fail), replacement_(std::move(replacement)) {}

  bool findConversionPath(VCAVersionId from, VCAVersionId to) override {
    calls.push_back({from, to});
    return fail_ != Fail::kFind;
  }
  bool convertConfig(C_VCAConfigChameleon* config) override {
    ++converts;
    if (config == nullptr || config->split() == nullptr) return false;
    (void)config->split()->part1().assign(replacement_.data(), replacement_.size());
    return fail_ != Fail::kConvert;
  }

  struct Call {
    VCAVersionId from, to;
  };
  std::vector<Call> calls;
  int converts = 0;

 private:
  Fail fail_;
  std::vector<uint8_t> replacement_;
};

// A motion configuration of `version` with a grid record of columns x rows.
Blob motionBlob(uint32_t version, uint32_t columns, uint32_t rows, uint16_t threshold) {
  return Blob()
      .u32(version)
      .record(8, Blob()
                     .u16(176).u16(144)  // image size
                     .u8(90)             // option byte
                     .u16(threshold)
                     .u16(4)                // minimum size
                     .u8(columns).u8(rows)  //
                     .u8(8).u8(8).u8(8).u8(8)
                     .append(fullMask(columns, rows)))
      .end();
}

struct Snapshot {
  explicit Snapshot(const Plugin& p)
      : id(PluginTestAccess::currentAlgorithmId(p)),
        block(PluginTestAccess::blockConfig(p)),
        motion(std::make_unique<MotionConfig>(PluginTestAccess::motionConfig(p))),
        settings(PluginTestAccess::storedSettings(p).data(),
                 PluginTestAccess::storedSettings(p).data() + settings_packets::kStoredListSize) {}
  bool operator==(const Snapshot& other) const {
    return id == other.id && std::memcmp(&block, &other.block, sizeof(block)) == 0 &&
           std::memcmp(motion.get(), other.motion.get(), sizeof(MotionConfig)) == 0 && settings == other.settings;
  }
  uint32_t id;
  BlockConfig block;
  std::unique_ptr<MotionConfig> motion;
  std::vector<uint8_t> settings;
};

class PluginConfig : public ::testing::Test {
 protected:
  std::unique_ptr<Plugin> plugin = std::make_unique<Plugin>(nullptr, nullptr, noRepaint, nullptr, nullptr);
};

TEST_F(PluginConfig, StartsWithTheBuiltInGraph) {
  ASSERT_NE(PluginTestAccess::versionManager(*plugin), nullptr);
  // 0x7A510006 to 0x7A510008 restamps part 1.
  const Blob six = motionBlob(0x7A510006, 20, 16, 700);
  ASSERT_EQ(plugin->setConfiguration(0x7A510008, six.data(), six.length()), 0);
  EXPECT_EQ(PluginTestAccess::currentAlgorithmId(*plugin), 0x7A510008u);
  EXPECT_EQ(PluginTestAccess::blockConfig(*plugin).columns, 20);
}

TEST(PluginWithoutVersionManager, NoMemoryForTheGraphLeavesConversionsFailing) {
  tracked::failAfter(0);
  auto plugin = std::make_unique<Plugin>(nullptr, nullptr, noRepaint, nullptr, nullptr);
  tracked::failAfter(-1);
  ASSERT_EQ(PluginTestAccess::versionManager(*plugin), nullptr);
  EXPECT_EQ(PluginTestAccess::currentAlgorithmId(*plugin), 0x7A510008u);
  const Blob six = motionBlob(0x7A510006, 20, 16, 700);
  EXPECT_EQ(plugin->setConfiguration(0x7A510008, six.data(), six.length()), -1);
  char answer[64] = {};
  EXPECT_EQ(plugin->getOption("canConvertFrom", nullptr, 0), 11);
  EXPECT_EQ(plugin->getOption("canConvertFrom", answer, sizeof answer), 10);
  EXPECT_STREQ(answer, "0x7a510008");
  // A configuration of the current version needs no manager.
  const Blob eight = motionBlob(0x7A510008, 12, 10, 600);
  EXPECT_EQ(plugin->setConfiguration(0x7A510008, eight.data(), eight.length()), 0);
  EXPECT_EQ(PluginTestAccess::blockConfig(*plugin).columns, 12);
}

TEST_F(PluginConfig, ConvertsToTheCurrentIdAndDecodesTheConvertedPart) {
  // The host sends an old version; the manager turns part 1 into a 20 x 16
  // grid of version 0x7A510008.
  auto* manager = new FakeVersionManager(FakeVersionManager::Fail::kNone, motionBlob(0x7A510008, 20, 16, 700).vec());
  PluginTestAccess::setVersionManager(*plugin, manager);
  const Blob old = motionBlob(0x7A510007, 33, 26, 5);
  ASSERT_EQ(plugin->setConfiguration(0x7A510009, old.data(), old.length()), 0);
  ASSERT_EQ(manager->calls.size(), 1u);
  EXPECT_EQ(manager->calls[0].from, 0x7A510007u);
  EXPECT_EQ(manager->calls[0].to, 0x7A510008u) << "the id current before the call";
  EXPECT_EQ(manager->converts, 1);
  // Labelled with the id given, decoded from the converted part.
  EXPECT_EQ(PluginTestAccess::currentAlgorithmId(*plugin), 0x7A510009u);
  EXPECT_EQ(PluginTestAccess::blockConfig(*plugin).columns, 20);
  EXPECT_EQ(PluginTestAccess::blockConfig(*plugin).threshold, 700);
  EXPECT_EQ(PluginTestAccess::motionConfig(*plugin).versionWord, 0x7A510008u);
  // The same version needs no conversion.
  const Blob same = motionBlob(0x7A510009, 10, 10, 6);
  ASSERT_EQ(plugin->setConfiguration(0x7A510009, same.data(), same.length()), 0);
  EXPECT_EQ(manager->calls.size(), 1u);
  EXPECT_EQ(PluginTestAccess::blockConfig(*plugin).columns, 10);
}

TEST_F(PluginConfig, AFailedConversionChangesNothing) {
  for (const auto fail : {FakeVersionManager::Fail::kFind, FakeVersionManager::Fail::kConvert}) {
    PluginTestAccess::setVersionManager(*plugin,
                                        new FakeVersionManager(fail, motionBlob(0x7A510008, 20, 16, 700).vec()));
    const Snapshot before(*plugin);
    const Blob old = motionBlob(0x7A510007, 33, 26, 5);
    EXPECT_EQ(plugin->setConfiguration(0x7A510009, old.data(), old.length()), -1);
    EXPECT_TRUE(Snapshot(*plugin) == before);
  }
}

TEST_F(PluginConfig, TheReceivedBytesChooseTheFormat) {
  // The manager rewrites part 1 as a motion configuration, but the host sent
  // the block format: the block decoder reads it, fails and takes the
  // defaults of algorithm 0.
  PluginTestAccess::setVersionManager(*plugin, 
      new FakeVersionManager(FakeVersionManager::Fail::kNone, motionBlob(0x7A510008, 20, 16, 700).vec()));
  Blob block = Blob().u16(0x7A51).u16(3).u16(50).u16(50).u16(2).u8(1).u8(0).u8(4).u8(2).u8(5).u8(5).u8(5).u8(6).u8(0xFF);
  block.fill(512 - block.size(), 0);
  ASSERT_EQ(plugin->setConfiguration(0x7A510008, block.data(), block.length()), 0);
  EXPECT_EQ(PluginTestAccess::currentAlgorithmId(*plugin), 0x7A510003u);
  EXPECT_EQ(PluginTestAccess::motionConfig(*plugin).versionWord, 0x7A510003u);
  BlockConfig defaults{};
  defaultBlockConfig(&defaults, 0);
  EXPECT_EQ(PluginTestAccess::blockConfig(*plugin).columns, defaults.columns);
  EXPECT_EQ(PluginTestAccess::blockConfig(*plugin).threshold, 5);
}

TEST_F(PluginConfig, SelectFirstIdsKeepTheirSelectionWhenTheConversionFails) {
  // Analysis format 6 selects the algorithm with the block bytes before the
  // conversion; the failed conversion leaves that selection.
  Blob block = Blob().u16(0x7A51).u16(3).u16(50).u16(50).u16(2).u8(1).u8(0).u8(4).u8(2).u8(5).u8(5).u8(5).u8(6).u8(0xFF);
  block.fill(512 - block.size(), 0);
  EXPECT_EQ(plugin->setConfiguration(0x7A510608, block.data(), block.length()), -1);
  EXPECT_EQ(PluginTestAccess::currentAlgorithmId(*plugin), 0x7A510608u);
  EXPECT_EQ(PluginTestAccess::blockConfig(*plugin).columns, 4);
  EXPECT_EQ(PluginTestAccess::blockConfig(*plugin).threshold, 50);
}

TEST_F(PluginConfig, NestedPartsLeaveNothingAllocated) {
  const int64_t before = tracked::liveBlocks();
  const Blob inner = motionBlob(0x7A510008, 12, 12, 9);
  const Blob variable = Blob().u32(0x02000001).tag(13, std::vector<uint8_t>(3000, 1)).end();
  const Blob blob = Blob().u32(0x7A510008).nested(inner).nested(variable).end();
  ASSERT_EQ(plugin->setConfiguration(0x7A510008, blob.data(), blob.length()), 0);
  EXPECT_EQ(PluginTestAccess::blockConfig(*plugin).columns, 12);
  EXPECT_EQ(tracked::liveBlocks(), before);
}

TEST_F(PluginConfig, EveryCutOfAMotionBlobIsSafe) {
  const Blob blob = motionBlob(0x7A510008, 45, 35, 300);
  for (size_t size = 0; size <= blob.size(); ++size) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size == 0 ? 1 : size]);
    std::memcpy(copy.get(), blob.data(), size);
    const int result = plugin->setConfiguration(0x7A510008, copy.get(), static_cast<int>(size));
    EXPECT_TRUE(result == 0 || result == -1) << size;
    EXPECT_LE(PluginTestAccess::blockConfig(*plugin).columns, kMaxColumns);
    EXPECT_LE(PluginTestAccess::blockConfig(*plugin).rows, kMaxRows);
    std::vector<uint8_t> out(6152);
    int length = 0;
    (void)plugin->getConfiguration(out.data(), 6152, &length);
    EXPECT_LE(length, 6152);
  }
}

}  // namespace
