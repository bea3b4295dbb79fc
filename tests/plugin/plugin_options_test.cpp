// Options and settings packets on the plug-in object: every getOption key with
// its answer and size, the copy rules of the host's buffer, setOption's keys,
// applySettings, the settings reports and the editor's change callback.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win_window.h"
#include "plugin/plugin.h"
#include "plugin/plugin_texts.h"
#include "support/plugin_access.h"
#include "support/stream_builder.h"
#include "vcaconfig/version_manager.h"

namespace {

using ZelmovPlus::Plugin;
using ZelmovPlus::PluginTestAccess;
using Bytes = std::vector<uint8_t>;

// Has to be non-null, or makePlugin would build a search plug-in.
void noRepaint(void*, const Gdiplus::Rect*) {}

std::unique_ptr<Plugin> makePlugin() { return std::make_unique<Plugin>(nullptr, nullptr, noRepaint, nullptr, nullptr); }

// getOption into a buffer of `size` bytes pre-filled with '#': the result and
// the buffer's bytes.
struct Answer {
  int result;
  std::string bytes;
};
// The buffer is one byte longer than the size told to the plug-in. That last '#' must survive,
// which exposes a write past the end. A size of 0 or below is passed on unchanged and leaves just
// this one byte.
Answer ask(Plugin& plugin, const char* key, int size) {
  std::string buffer(static_cast<size_t>(size > 0 ? size : 0) + 1, '#');
  const int result = plugin.getOption(key, buffer.data(), size);
  return {result, buffer};
}
// The answer's text when it arrived terminated in a 600-byte buffer.
std::string text(Plugin& plugin, const char* key) {
  // Use this only for answers shorter than 600 bytes: one that fills the buffer exactly comes back
  // without a terminator, and strlen would run past the end.
  char buffer[600];
  std::memset(buffer, '#', sizeof buffer);
  const int result = plugin.getOption(key, buffer, sizeof buffer);
  EXPECT_EQ(static_cast<size_t>(result), std::strlen(buffer)) << key;
  return buffer;
}

// The window procedure below gets no context pointer, so it finds its record here. Null means that
// nothing is recorded.
std::vector<std::vector<uint8_t>>* g_reports = nullptr;
// The callback receives no length, so the list is measured up to its end mark, within the stored
// size. It is copied, end mark included, so that later changes to the plug-in's settings cannot
// alter a recorded report.
void recordSettings(void* context, const uint8_t* list) {
  auto* reports = static_cast<std::vector<Bytes>*>(context);
  const size_t n = settings_packets::listLength(list, settings_packets::kStoredListSize);
  reports->emplace_back(list, list + n);
}

TEST(PluginOptions, SizesForANullBuffer) {
  auto plugin = makePlugin();
  struct Case {
    const char* key;
    int size;
  };
  // A null buffer asks for the size to provide, and the 100 passed along is ignored. The sizes are
  // room enough, not exact lengths: 'info' answers 83 although its default text is shorter.
  // 'canConvertFrom' takes 11 bytes per id plus 11, so 55 means four reachable versions. Keys are
  // compared with case, hence 0 for 'SearchLayer'.
  const Case cases[] = {
      {"alarmStateInfo", 121}, {"searchlayer", 3}, {"info", 83}, {"canConvertFrom", 55},
      {"helpPath", 0},  // the path's length: empty before the help locator has searched
      {"unknown", 0},   {"SearchLayer", 0},      {"", 0},        {nullptr, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(plugin->getOption(c.key, nullptr, 100), c.size) << (c.key ? c.key : "null");
}

TEST(PluginOptions, AlarmStateInfoCarriesAlarmStartAndLastTime) {
  using namespace streamtest;
  auto plugin = makePlugin();
  std::vector<uint32_t> states;
  plugin->setAlarmCallback([](void* c, Time64, uint32_t s) { static_cast<std::vector<uint32_t>*>(c)->push_back(s); },
                           &states);
  // The first packet raises the alarm at 900000 ticks, 10.000 s at 90000 ticks per second. The
  // second has the same bits, so it causes no call but moves the end time to 945000 ticks, 10.500
  // s.
  const Bytes raised = PayloadBuilder().frameHeader(1, 176, 144).alarmBits(3).bytes();
  const Bytes same = PayloadBuilder().frameHeader(2, 176, 144).alarmBits(3).bytes();
  plugin->processVcaData(Time64(900000), raised.data(), static_cast<int>(raised.size()), rtpHeader(1).data());
  // Bits 51 and up are not part of the tick count.
  plugin->processVcaData(Time64((uint64_t{1} << 51) | 945000), same.data(), static_cast<int>(same.size()),
                         rtpHeader(2).data());
  ASSERT_EQ(states, (std::vector<uint32_t>{0, 3}));
  EXPECT_EQ(text(*plugin, "alarmStateInfo"),
            "<alarm><start>10.000</start><end>10.500</end><info>ZELMOV+</info><id>-1</id><text>ZELMOV+</text>"
            "</alarm>");
}

TEST(PluginOptions, AlarmStateInfoBeforeAnyPacket) {
  auto plugin = makePlugin();
  EXPECT_EQ(text(*plugin, "alarmStateInfo"),
            "<alarm><start>0.000</start><end>0.000</end><info>ZELMOV+</info><id>-1</id><text>ZELMOV+</text></alarm>");
}

TEST(PluginOptions, SearchLayerFollowsTheHostsValue) {
  auto plugin = makePlugin();
  // With no layer from the host, the answer is the default of the current algorithm.
  EXPECT_EQ(text(*plugin, "searchlayer"), "10");  // 0x7A510008, no layer set
  EXPECT_EQ(plugin->setOption("searchlayer", "3"), 0);
  EXPECT_EQ(text(*plugin, "searchlayer"), "3");
  // The host's layer replaces only the layer; the pre and post values still follow the algorithm.
  EXPECT_EQ(text(*plugin, "info"), "<info><search layer='3' pre='20' post='20'/><config motion='1'/></info>");
  // 0 and below fall back to the algorithm's default.
  EXPECT_EQ(plugin->setOption("searchlayer", "0"), 0);
  EXPECT_EQ(text(*plugin, "searchlayer"), "10");
  EXPECT_EQ(plugin->setOption("searchlayer", "-4"), 0);
  EXPECT_EQ(text(*plugin, "info"), "<info><search layer='10' pre='20' post='20'/><config motion='1'/></info>");
  // A layer of three digits does not fit the key's size: an empty answer.
  EXPECT_EQ(plugin->setOption("searchlayer", "100"), 0);
  // The three digits and their terminator need 4 bytes, one more than the fixed size of 3 for this
  // key. The host's larger buffer of 10 does not help.
  EXPECT_EQ(ask(*plugin, "searchlayer", 10).result, 0);
  EXPECT_EQ(plugin->getOption("searchlayer", nullptr, 0), 3);
}

TEST(PluginOptions, DefaultLayerAndPrePostFollowTheAlgorithm) {
  struct Case {
    uint32_t id;
    const char* layer;
    const char* info;
    const char* convertibleFrom;
  };
  // Ids 0x7A510004, 0x7A510005 and 2 search layer 1 without pre and post time, the others layer 10
  // with 20 each. The last column lists the versions that can be converted, ending with the
  // current one. Ids are padded to eight hex digits, so 2 appears as 0x00000002.
  const Case cases[] = {
      {0x7A510004, "1", "<info><search layer='1' pre='0' post='0'/><config motion='1'/></info>", "0x7a510004"},
      {0x7A510005, "1", "<info><search layer='1' pre='0' post='0'/><config motion='1'/></info>",
       "0x7a510004|0x7a510005"},
      {0x7A510006, "10", "<info><search layer='10' pre='20' post='20'/><config motion='1'/></info>",
       "0x7a510004|0x7a510005|0x7a510006"},
      // No node in the graph: the id alone.
      {0x7A510F09, "10", "<info><search layer='10' pre='20' post='20'/><config motion='1'/></info>", "0x7a510f09"},
      {2, "1", "<info><search layer='1' pre='0' post='0'/><config motion='1'/></info>", "0x00000002"},
  };
  for (const Case& c : cases) {
    // A new object for each row, so no configuration carries over to the next.
    auto plugin = makePlugin();
    ASSERT_EQ(plugin->setConfiguration(c.id, nullptr, 0), 0) << std::hex << c.id;
    EXPECT_EQ(text(*plugin, "searchlayer"), c.layer) << std::hex << c.id;
    EXPECT_EQ(text(*plugin, "info"), c.info) << std::hex << c.id;
    EXPECT_EQ(text(*plugin, "canConvertFrom"), c.convertibleFrom) << std::hex << c.id;
  }
}

TEST(PluginOptions, CopyRulesOfTheHostsBuffer) {
  auto plugin = makePlugin();
  struct Case {
    int size;
    int result;
    std::string bytes;
  };
  // The answer "10": terminated when shorter than the buffer, without
  // terminator when exactly as long, an empty text when longer.
  const Case cases[] = {
      {4, 2, std::string("10\0##", 5)}, {3, 2, std::string("10\0#", 4)}, {2, 2, "10#"},
      {1, 2, std::string("\0#", 2)},    {0, 2, "#"},                      {-1, 2, "#"},
  };
  // The result is the answer's full length, 2, even when nothing was copied, so a host has to
  // compare it with its size. With size 1 the result is still 2 and only a terminator is written;
  // with 0 or -1 the buffer stays untouched.
  for (const Case& c : cases) {
    const Answer a = ask(*plugin, "searchlayer", c.size);
    EXPECT_EQ(a.result, c.result) << c.size;
    EXPECT_EQ(a.bytes, c.bytes) << c.size;
  }
  // Unknown keys answer an empty text.
  const Answer unknown = ask(*plugin, "nothing", 3);
  EXPECT_EQ(unknown.result, 0);
  EXPECT_EQ(unknown.bytes, std::string("\0###", 4));
  // A null key is treated like an unknown one: result 0 and an empty text, not a refusal that
  // leaves the buffer as it was.
  EXPECT_EQ(ask(*plugin, nullptr, 3).bytes, std::string("\0###", 4));
}

TEST(PluginOptions, HelpPathIsEmptyBeforeASearch) {
  auto plugin = makePlugin();
  const Answer a = ask(*plugin, "helpPath", 4);
  EXPECT_EQ(a.result, 0);
  EXPECT_EQ(a.bytes, std::string("\0####", 5));
}

// A version manager that answers a fixed list and records what it was asked,
// including whether another thread could take the plug-in lock meanwhile.
class FakeVersionManager final : public C_VCAConfigVersionManager {
 public:
  // `listed` caps what listReachable returns, so a test can make it deliver fewer ids than
  // countReachable announced. The default sets no cap. The lock is cast to its concrete type
  // because noteLock needs tryLock.
  FakeVersionManager(std::vector<uint32_t> ids, lock::MutexI* pluginLock, uint32_t listed = UINT32_MAX)
      : ids_(std::move(ids)), listed_(listed), lock_(static_cast<lock::Mutex*>(pluginLock)) {}

  // The target is recorded even when the answer is false, so tests can see what was asked for
  // either way.
  bool setTargetVersion(VCAVersionId target) override {
    targets.push_back(target);
    noteLock();
    return knowsTarget;
  }
  uint32_t countReachable() override {
    noteLock();
    return static_cast<uint32_t>(ids_.size());
  }
  uint32_t listReachable(uint32_t* out, uint32_t capacity) override {
    noteLock();
    ++lists;
    // Never writes more than `capacity` ids, and returns how many were written.
    uint32_t n = std::min<uint32_t>({capacity, static_cast<uint32_t>(ids_.size()), listed_});
    for (uint32_t i = 0; i < n; ++i) out[i] = ids_[i];
    return n;
  }

  std::vector<uint32_t> targets;
  bool knowsTarget = true;
  int lists = 0;
  // Counts the calls during which the plug-in lock was free. It must stay 0, since the plug-in has
  // to hold the lock across each use of the manager.
  int callsWithLockFree = 0;

 private:
  // Another thread tries the plug-in lock: it must find it held.
  void noteLock() {
    bool taken = false;
    // Uses its own thread because the lock is recursive and would let its owner in again. That
    // thread also gives back what it took, and the join makes `taken` readable here.
    std::thread other([&] {
      taken = lock_->tryLock();
      if (taken) lock_->unlock();
    });
    other.join();
    if (taken) ++callsWithLockFree;
  }

  std::vector<uint32_t> ids_;
  uint32_t listed_;
  lock::Mutex* lock_;
};

TEST(PluginOptionsCanConvertFrom, WithoutConversionsTheCurrentIdAlone) {
  auto plugin = makePlugin();
  PluginTestAccess::setVersionManager(*plugin, nullptr);
  // One id takes ten characters, 0x and eight digits, plus the terminator: 11 bytes.
  EXPECT_EQ(plugin->getOption("canConvertFrom", nullptr, 0), 11);
  EXPECT_EQ(text(*plugin, "canConvertFrom"), "0x7a510008");
  // A manager that reports none gives the same answer.
  auto* manager = new FakeVersionManager({}, PluginTestAccess::pluginLock(*plugin));
  PluginTestAccess::setVersionManager(*plugin, manager);
  EXPECT_EQ(plugin->getOption("canConvertFrom", nullptr, 0), 11);
  EXPECT_EQ(text(*plugin, "canConvertFrom"), "0x7a510008");
  // Both questions set the target anew, the one for the size and the one for the text, so a
  // changed configuration is never answered for the old id.
  EXPECT_EQ(manager->targets, (std::vector<uint32_t>{0x7A510008, 0x7A510008}));
  // A count of 0 already settles the answer, so the list is not requested.
  EXPECT_EQ(manager->lists, 0);
}

TEST(PluginOptionsCanConvertFrom, ListsTheReachableVersionsUnderTheLock) {
  auto plugin = makePlugin();
  auto* manager = new FakeVersionManager({0x7A510004, 0x00020001, 0x7A510008}, PluginTestAccess::pluginLock(*plugin));
  PluginTestAccess::setVersionManager(*plugin, manager);
  // Room for the three ids and one more: 4 * 11 = 44. The text itself is 3 * 10 characters and 2
  // separators, 32 in all.
  EXPECT_EQ(plugin->getOption("canConvertFrom", nullptr, 0), 44);
  EXPECT_EQ(manager->lists, 0);  // counting does not list
  EXPECT_EQ(text(*plugin, "canConvertFrom"), "0x7a510004|0x00020001|0x7a510008");
  EXPECT_EQ(manager->targets, (std::vector<uint32_t>{0x7A510008, 0x7A510008}));
  EXPECT_EQ(manager->callsWithLockFree, 0);
  // A buffer exactly as long as the answer takes it without terminator.
  const Answer exact = ask(*plugin, "canConvertFrom", 32);
  EXPECT_EQ(exact.result, 32);
  EXPECT_EQ(exact.bytes, "0x7a510004|0x00020001|0x7a510008#");
  // One byte short: the answer is not cut in the middle of an id but replaced by an empty text.
  // The result still tells the full length of 32.
  const Answer shorter = ask(*plugin, "canConvertFrom", 31);
  EXPECT_EQ(shorter.result, 32);
  EXPECT_EQ(shorter.bytes[0], '\0');
}

TEST(PluginOptionsCanConvertFrom, AManagerThatListsNoneAfterCountingGivesTheCurrentId) {
  auto plugin = makePlugin();
  // The count says two, but the list then delivers none. The answer must follow what was really
  // listed and fall back to the current id.
  PluginTestAccess::setVersionManager(
      *plugin, new FakeVersionManager({0x7A510004, 0x7A510005}, PluginTestAccess::pluginLock(*plugin), 0));
  EXPECT_EQ(text(*plugin, "canConvertFrom"), "0x7a510008");
}

TEST(PluginOptionsCanConvertFrom, AnUnknownTargetListsOnlyTheCurrentId) {
  // The manager still counts the marks of an earlier search; they belong to
  // another target and are not listed.
  auto plugin = makePlugin();
  auto* manager = new FakeVersionManager({0x7A510004, 0x7A510005}, PluginTestAccess::pluginLock(*plugin));
  manager->knowsTarget = false;
  PluginTestAccess::setVersionManager(*plugin, manager);
  // The size is that of one id, although countReachable would report two: a refused target stops
  // the count from being used.
  EXPECT_EQ(plugin->getOption("canConvertFrom", nullptr, 0), 11);
  EXPECT_EQ(text(*plugin, "canConvertFrom"), "0x7a510008");
  EXPECT_EQ(manager->lists, 0);
}

TEST(PluginOptionsCanConvertFrom, ALongListIsWhole) {
  // 70 versions do not fit 512 bytes; the answer still lists them all.
  auto plugin = makePlugin();
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < 70; ++i) ids.push_back(0x00010000 + i);
  PluginTestAccess::setVersionManager(*plugin, new FakeVersionManager(ids, PluginTestAccess::pluginLock(*plugin)));
  // 70 ids and one extra place give 71 * 11 = 781 bytes. The text is one separator shorter than 70
  // * 11, so 769 characters.
  EXPECT_EQ(plugin->getOption("canConvertFrom", nullptr, 0), 11 * 71);
  const Answer a = ask(*plugin, "canConvertFrom", 11 * 71);
  EXPECT_EQ(a.result, 70 * 11 - 1);
  // Going through c_str cuts the string at the terminator and drops the '#' filling behind it.
  const std::string answer = a.bytes.c_str();
  EXPECT_EQ(answer.size(), 70u * 11 - 1);
  // The last id is 0x00010000 + 69, and 69 is 0x45.
  EXPECT_EQ(answer.substr(answer.size() - 10), "0x00010045");
}

TEST(PluginSetOption, SearchLayerNeedsANumber) {
  auto plugin = makePlugin();
  struct Case {
    const char* value;
    int result;
    int layer;
  };
  // Leading blanks are skipped and text behind the number is ignored. Without a number the answer
  // is -1 and the old layer stays, so the 5 from '5x' lasts through the next three rows. -3 is
  // stored as it is; only getOption turns it into the default.
  const Case cases[] = {
      {"7", 0, 7}, {" 12", 0, 12}, {"5x", 0, 5}, {"x", -1, 5}, {"", -1, 5}, {nullptr, -1, 5}, {"-3", 0, -3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plugin->setOption("searchlayer", c.value), c.result) << (c.value ? c.value : "null");
    EXPECT_EQ(PluginTestAccess::searchLayer(*plugin), c.layer) << (c.value ? c.value : "null");
  }
}

TEST(PluginSetOption, UnknownAndNullKeys) {
  auto plugin = makePlugin();
  EXPECT_EQ(plugin->setOption("searchLayer", "3"), -1);
  EXPECT_EQ(plugin->setOption(nullptr, "3"), -1);
  // Still -1, the value for no layer: neither refused call wrote anything.
  EXPECT_EQ(PluginTestAccess::searchLayer(*plugin), -1);
}

TEST(PluginSetOption, ConfigModeComparesExactly) {
  auto plugin = makePlugin();
  ASSERT_EQ(PluginTestAccess::editorMode(*plugin), 2);  // flags 0xFF01 edit
  // Only the exact text 'true' switches config mode on. Any other text, 'True' included, is
  // accepted with 0 but counts as off.
  EXPECT_EQ(plugin->setOption("configMode", "True"), 0);
  EXPECT_FALSE(PluginTestAccess::configMode(*plugin));
  EXPECT_EQ(PluginTestAccess::editorMode(*plugin), 2);
  EXPECT_EQ(plugin->setOption("configMode", "true"), 0);
  EXPECT_TRUE(PluginTestAccess::configMode(*plugin));
  // Config mode turns editor mode 2 into 6 at once.
  EXPECT_EQ(PluginTestAccess::editorMode(*plugin), 6);
  // Off again: the editor mode stays 6 until the next setMode.
  EXPECT_EQ(plugin->setOption("configMode", "false"), 0);
  EXPECT_FALSE(PluginTestAccess::configMode(*plugin));
  EXPECT_EQ(PluginTestAccess::editorMode(*plugin), 6);
  plugin->setMode(1, 0xFF01, 0);
  EXPECT_EQ(PluginTestAccess::editorMode(*plugin), 2);
  // Without editing, config mode changes nothing else.
  plugin->setMode(1, 0x0001, 0);
  EXPECT_EQ(plugin->setOption("configMode", "true"), 0);
  // With bit 0x1000 missing the editor is off, so the flag is remembered while the editor mode
  // stays 0.
  EXPECT_EQ(PluginTestAccess::editorMode(*plugin), 0);
  // A null value is refused and changes nothing.
  EXPECT_EQ(plugin->setOption("configMode", nullptr), -1);
  EXPECT_TRUE(PluginTestAccess::configMode(*plugin));
}

TEST(PluginSetOption, PropertyPanelAnswersMinusOneAndStopsEditing) {
  auto plugin = makePlugin();
  // The answer is -1 although the handle is taken over, so the result of this key says nothing
  // about success.
  EXPECT_EQ(plugin->setOption("propertyPanel", "123456"), -1);
  EXPECT_EQ(PluginTestAccess::propertyPanel(*plugin), reinterpret_cast<HWND>(uintptr_t{123456}));
  EXPECT_EQ(PluginTestAccess::editorMode(*plugin), 0);
  // setMode derives the editor mode from the panel: still not editing.
  plugin->setMode(1, 0xFF01, 0);
  EXPECT_EQ(PluginTestAccess::editorMode(*plugin), 0);
  // A null value removes the panel.
  EXPECT_EQ(plugin->setOption("propertyPanel", nullptr), -1);
  EXPECT_EQ(PluginTestAccess::propertyPanel(*plugin), nullptr);
  plugin->setMode(1, 0xFF01, 0);
  EXPECT_EQ(PluginTestAccess::editorMode(*plugin), 2);
}

TEST(PluginSetOption, PropertyPanelHandleText) {
  struct Case {
    const char* value;
    uintptr_t handle;
  };
  // The text is read as a decimal number: leading blanks and one sign are accepted, and reading
  // stops at the first other character, so '+-5' gives 0. A minus wraps, making -1 the highest
  // handle. The last value is 2^64 + 1, which leaves 1 in a 64-bit handle.
  const Case cases[] = {
      {"  42abc", 42}, {"\t+7", 7}, {"abc", 0}, {"", 0}, {"0", 0}, {"+-5", 0}, {"-1", UINTPTR_MAX},
      // More digits than a handle holds wrap instead of overflowing.
      {"18446744073709551617", 1},
  };
  for (const Case& c : cases) {
    auto plugin = makePlugin();
    EXPECT_EQ(plugin->setOption("propertyPanel", c.value), -1) << c.value;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(PluginTestAccess::propertyPanel(*plugin)), c.handle) << c.value;
    // Editing stops at once for each of these texts, even where the handle comes out as 0.
    EXPECT_EQ(PluginTestAccess::editorMode(*plugin), 0) << c.value;
  }
}

// The first n bytes of the stored settings list.
Bytes storedBytes(const Plugin& plugin, size_t n) {
  // `n` must not exceed the stored list. The bytes are copied so that a test can compare them
  // after later changes.
  const uint8_t* data = PluginTestAccess::storedSettings(plugin).data();
  return Bytes(data, data + n);
}

// A settings list of the given packets and the end mark.
Bytes list(std::initializer_list<Bytes> packets) {
  // Each packet starts with a tag and the length of the data behind it, in four bytes. Four zero
  // bytes end the walk, so an empty argument still yields a valid list.
  Bytes out;
  for (const Bytes& p : packets) out.insert(out.end(), p.begin(), p.end());
  out.insert(out.end(), {0, 0, 0, 0});
  return out;
}
Bytes tag7(uint8_t option, uint8_t sensitivity, uint16_t minimum) {
  // Two tag bytes, the length 6, then 00 01, option, sensitivity and the minimum with its high
  // byte first. tag7(3, 128, 9) becomes 00 07 00 06 00 01 03 80 00 09, and a list holding just
  // this packet is 14 bytes long.
  return {0x00, 0x07, 0x00, 0x06, 0x00, 0x01, option, sensitivity, static_cast<uint8_t>(minimum >> 8),
          static_cast<uint8_t>(minimum)};
}

TEST(PluginApplySettings, TagSevenSetsOptionThresholdAndMinimumSize) {
  auto plugin = makePlugin();
  plugin->applySettings(list({tag7(3, 128, 9)}).data());
  EXPECT_EQ(PluginTestAccess::blockConfig(*plugin).optionByte, 3);
  // Sensitivity and threshold run in opposite directions: 128 becomes a threshold of 479, and the
  // highest value, 255, a threshold of 5.
  EXPECT_EQ(PluginTestAccess::blockConfig(*plugin).threshold, 479);
  EXPECT_EQ(PluginTestAccess::blockConfig(*plugin).minObjectSize, 9);
  plugin->applySettings(list({tag7(90, 255, 4)}).data());
  EXPECT_EQ(PluginTestAccess::blockConfig(*plugin).optionByte, 90);
  EXPECT_EQ(PluginTestAccess::blockConfig(*plugin).threshold, 5);
  EXPECT_EQ(PluginTestAccess::blockConfig(*plugin).minObjectSize, 4);
  // applySettings also rewrites the stored list, the one that later reports send, so it must match
  // the packet just applied.
  const Bytes stored = storedBytes(*plugin, 14);
  EXPECT_EQ(stored, list({tag7(90, 255, 4)}));
  // The grid and the mask stay.
  EXPECT_EQ(PluginTestAccess::blockConfig(*plugin).columns, 33);
  EXPECT_EQ(PluginTestAccess::blockConfig(*plugin).rows, 26);
}

// The threshold, minimum size and option byte of the block format answer.
struct BlockAnswer {
  uint32_t id;
  int threshold, minimum, option;
};
BlockAnswer blockAnswer(Plugin& plugin) {
  uint8_t buffer[kBlockEncodedSize];
  int length = 0;
  const uint32_t id = plugin.getConfiguration(buffer, sizeof buffer, &length);
  EXPECT_EQ(length, kBlockEncodedSize);
  // Two-byte values have their high byte first: threshold in bytes 4 and 5, minimum size in 8 and
  // 9, option in 10. A threshold of 479 arrives as 01 DF.
  return {id, buffer[4] << 8 | buffer[5], buffer[8] << 8 | buffer[9], buffer[10]};
}

TEST(PluginApplySettings, VisibleInTheFollowingBlockFormatConfiguration) {
  auto plugin = makePlugin();
  ASSERT_EQ(plugin->setConfiguration(2, nullptr, 0), 0);  // answers in the block format
  plugin->applySettings(list({tag7(3, 128, 9)}).data());
  BlockAnswer a = blockAnswer(*plugin);
  EXPECT_EQ(a.id, 2u);
  EXPECT_EQ((std::vector<int>{a.threshold, a.minimum, a.option}), (std::vector<int>{479, 9, 3}));
  plugin->applySettings(list({tag7(90, 255, 4)}).data());
  a = blockAnswer(*plugin);
  EXPECT_EQ((std::vector<int>{a.threshold, a.minimum, a.option}), (std::vector<int>{5, 4, 90}));
}

TEST(PluginApplySettings, TagOneSetsTheMotionDetectorSettings) {
  auto plugin = makePlugin();
  const Bytes packets = list({
      {0x00, 0x01, 0x00, 0x05, 0x01, 0x69, 12, 0x03, 0x04},  // f1, f2, f4, f5; value 12; word 0x0304
      tag7(3, 128, 9),
  });
  // The flag byte 0x69 has 0x40, 0x20, 0x08 and 0x01 set. Bit 0x10, which belongs to f3, is clear,
  // so f3 alone stays 0. The value is one byte and the word two, high byte first.
  plugin->applySettings(packets.data());
  const MotionItems& items = PluginTestAccess::motionConfig(*plugin).items;
  EXPECT_EQ((std::vector<int32_t>{items.f1, items.f2, items.f3, items.f4, items.f5}),
            (std::vector<int32_t>{1, 1, 0, 1, 1}));
  EXPECT_EQ(items.detectorValue, 12.0f);
  EXPECT_EQ(items.detectorWord, 0x0304);
  // and the tag 7 behind it
  EXPECT_EQ(PluginTestAccess::blockConfig(*plugin).minObjectSize, 9);
  EXPECT_EQ(PluginTestAccess::blockConfig(*plugin).optionByte, 3);
  // A tag 1 of length 4 is skipped.
  plugin->applySettings(list({{0x00, 0x01, 0x00, 0x04, 0x01, 0x00, 99, 0}}).data());
  // The skipped packet carried 99 and no flags, so a value still at 12 and f1 still at 1 show that
  // none of it was applied.
  EXPECT_EQ(PluginTestAccess::motionConfig(*plugin).items.detectorValue, 12.0f);
  EXPECT_EQ(PluginTestAccess::motionConfig(*plugin).items.f1, 1);
}

TEST(PluginApplySettings, SkipsShortAndUnknownPackets) {
  auto plugin = makePlugin();
  // A copy, not a reference, because the record itself is what applySettings would change.
  const BlockConfig before = PluginTestAccess::blockConfig(*plugin);
  const Bytes storedBefore = storedBytes(*plugin, 16);
  const Bytes packets = list({
      {0x00, 0x07, 0x00, 0x05, 0x00, 0x01, 3, 128, 0},        // tag 7 of length 5
      {0x01, 0x07, 0x00, 0x06, 0x00, 0x01, 3, 128, 0, 9},     // byte 0 not 0
      {0x00, 0x08, 0x00, 0x06, 0x00, 0x01, 3, 128, 0, 9},     // another tag
      {0x00, 0x01, 0x00, 0x04, 0x01, 0x7F, 9, 0},             // tag 1 of length 4
  });
  plugin->applySettings(packets.data());
  // The whole record is compared byte by byte, so a change to any field would show, not only to
  // the three that tag 7 sets.
  EXPECT_EQ(std::memcmp(&before, &PluginTestAccess::blockConfig(*plugin), sizeof before), 0);
  EXPECT_EQ(storedBytes(*plugin, 16), storedBefore);
}

TEST(PluginApplySettings, LongerTagSevenAppliesItsFirstSixBytesAndTheWalkGoesOn) {
  auto plugin = makePlugin();
  const Bytes packets = list({
      {0x00, 0x07, 0x00, 0x08, 0x00, 0x01, 3, 128, 0, 9, 0xEE, 0xEE},  // two extra bytes
      {0x00, 0x05, 0x00, 0x01, 0x00},                                 // skipped
      tag7(4, 128, 11),
  });
  // The walk has to advance by the stated length of 8, not by the 6 bytes it uses. Otherwise the
  // two 0xEE bytes would be read as the next packet's start. The last tag 7 wins, which leaves 4
  // and 11.
  plugin->applySettings(packets.data());
  EXPECT_EQ(PluginTestAccess::blockConfig(*plugin).optionByte, 4);
  EXPECT_EQ(PluginTestAccess::blockConfig(*plugin).minObjectSize, 11);
}

TEST(PluginApplySettings, NullAndEmptyListsChangeNothing) {
  auto plugin = makePlugin();
  const BlockConfig before = PluginTestAccess::blockConfig(*plugin);
  // Null counts as no settings at all, like a list that holds just the end mark.
  plugin->applySettings(nullptr);
  plugin->applySettings(list({}).data());
  EXPECT_EQ(std::memcmp(&before, &PluginTestAccess::blockConfig(*plugin), sizeof before), 0);
}

TEST(PluginApplySettings, BoundedListStopsAtItsEnd) {
  // A list without end mark whose second packet runs past the buffer.
  auto plugin = makePlugin();
  Bytes packets = tag7(3, 128, 9);
  // The header promises 6 bytes of data but only 3 follow. This packet must be dropped whole, so
  // its option 4 may not appear below.
  const Bytes cut = {0x00, 0x07, 0x00, 0x06, 0x00, 0x01, 4};
  packets.insert(packets.end(), cut.begin(), cut.end());
  // Allocated at exactly the list's size, so that a memory checker notices a read beyond the last
  // byte.
  auto exact = std::make_unique<uint8_t[]>(packets.size());
  std::memcpy(exact.get(), packets.data(), packets.size());
  // This entry point takes a size. applySettings gets a bare pointer and relies on the end mark,
  // which this list does not have.
  plugin->applySettingsList(exact.get(), packets.size());
  EXPECT_EQ(PluginTestAccess::blockConfig(*plugin).optionByte, 3);
  EXPECT_EQ(PluginTestAccess::blockConfig(*plugin).minObjectSize, 9);
}

TEST(PluginApplySettings, HandsOverToTheDetectorOnlyWithTheOwnDecision) {
  auto plugin = makePlugin();
  plugin->applySettings(list({tag7(90, 255, 7)}).data());
  // The block configuration already holds 7, but the detector keeps its old minimum of 4 because
  // nothing was handed over to it.
  EXPECT_EQ(PluginTestAccess::detector(*plugin).minimumObjectSize(), 4);  // own decision off
  // 0xFF05 is the default 0xFF01 with the own decision's bit 0x04 added.
  plugin->setMode(1, 0xFF05, 0);
  plugin->applySettings(list({tag7(90, 128, 9)}).data());
  EXPECT_EQ(PluginTestAccess::detector(*plugin).minimumObjectSize(), 9);
  // The detector gets the configuration's threshold, not the packet's byte: 128 became 479 and is
  // turned back into 128.
  EXPECT_EQ(PluginTestAccess::detector(*plugin).thresholdByte(), 128);  // through threshold 479
  EXPECT_EQ(PluginTestAccess::detector(*plugin).columns(), 33);
}

TEST(PluginReportSettings, SettingsCallbackReportsTheStoredListAtOnce) {
  auto plugin = makePlugin();
  std::vector<Bytes> reports;
  plugin->setSettingsCallback(recordSettings, &reports);
  ASSERT_EQ(reports.size(), 1u);
  // These are the settings of a newly constructed plug-in: option 90, sensitivity 255, minimum
  // size 4.
  EXPECT_EQ(reports[0], list({tag7(90, 255, 4)}));
  // applySettings reports nothing; the next registration shows the change.
  plugin->applySettings(list({tag7(3, 200, 0x0102)}).data());
  EXPECT_EQ(reports.size(), 1u);
  plugin->setSettingsCallback(recordSettings, &reports);
  ASSERT_EQ(reports.size(), 2u);
  // The sensitivity goes through the threshold and back and may not return as the 200 that was
  // sent. The expected byte is therefore computed from the stored threshold.
  EXPECT_EQ(reports[1], list({tag7(3, clampThresholdByte(thresholdToByte(static_cast<float>(
                                          PluginTestAccess::blockConfig(*plugin).threshold))),
                                   0x0102)}));
  // No callback: nothing.
  plugin->setSettingsCallback(nullptr, &reports);
  EXPECT_EQ(reports.size(), 2u);
}

TEST(PluginReportSettings, DisplayModeThreeReportsTheTagOnePacket) {
  auto plugin = makePlugin();
  plugin->applySettings(list({{0x00, 0x01, 0x00, 0x05, 0x01, 0x18, 40, 0xAB, 0xCD}}).data());  // f3, f4
  // Display mode 3 picks the motion detector's settings for the report, so it has to be set before
  // the callback is registered.
  plugin->setMode(3, 0xFF01, 0);
  std::vector<Bytes> reports;
  plugin->setSettingsCallback(recordSettings, &reports);
  ASSERT_EQ(reports.size(), 1u);
  // The packet is built again from the motion settings and must equal the one applied, byte for
  // byte: flags, value and word.
  EXPECT_EQ(reports[0], list({{0x00, 0x01, 0x00, 0x05, 0x01, 0x18, 40, 0xAB, 0xCD}}));
  // Display mode 1 (and 2, stored as 1) reports the stored tag 7 list.
  plugin->setMode(2, 0xFF01, 0);
  plugin->setSettingsCallback(recordSettings, &reports);
  ASSERT_EQ(reports.size(), 2u);
  // Still the constructed settings: the tag 1 packet above did not touch the stored tag 7 list.
  EXPECT_EQ(reports[1], list({tag7(90, 255, 4)}));
}

TEST(PluginEditorChanged, SendsTheStoredListWhenItsBytesDifferFromTheConfiguration) {
  auto plugin = makePlugin();
  std::vector<Bytes> reports;
  plugin->setSettingsCallback(recordSettings, &reports);
  // Drops the report made at registration, so that only later ones are counted.
  reports.clear();
  // Three bytes of data leave the decoder's cleared record, without a report.
  const uint8_t three[3] = {0x7A, 0x51, 0x00};
  ASSERT_EQ(plugin->setConfiguration(0x7A510008, three, 3), 0);
  ASSERT_EQ(PluginTestAccess::blockConfig(*plugin).minObjectSize, 0);
  EXPECT_TRUE(reports.empty());
  // setConfiguration left the stored list as it was, so list and configuration now disagree. This
  // call notices it, stores the new bytes and reports them.
  plugin->onEditorChanged();
  ASSERT_EQ(reports.size(), 1u);
  // The cleared record encodes as option 0, sensitivity 255 and minimum size 0.
  EXPECT_EQ(reports[0], list({tag7(0, 255, 0)}));
  plugin->onEditorChanged();
  // The first call brought the stored list up to date, so a second one finds no difference and
  // stays silent.
  EXPECT_EQ(reports.size(), 1u);
}

TEST(PluginEditorChanged, SendsNothingWhenTheSettingsStayTheSame) {
  auto plugin = makePlugin();
  std::vector<Bytes> reports;
  plugin->onEditorChanged();  // no callback: nothing to compare
  plugin->setSettingsCallback(recordSettings, &reports);
  reports.clear();
  plugin->onEditorChanged();
  // applySettings changes the configuration and the stored list together. The editor's callback
  // therefore has nothing to report afterwards, even though the settings are new.
  plugin->applySettings(list({tag7(3, 17, 2)}).data());
  plugin->onEditorChanged();
  EXPECT_TRUE(reports.empty());
}

LRESULT recordPanel(HWND, UINT message, WPARAM, LPARAM) {
  // The message number is kept as two bytes, high byte first, so 0x0444 is recorded as {0x04,
  // 0x44}.
  if (g_reports != nullptr) g_reports->push_back({static_cast<uint8_t>(message >> 8), static_cast<uint8_t>(message)});
  return 0;
}

TEST(PluginEditorChanged, TellsThePropertyPanel) {
  auto plugin = makePlugin();
  std::vector<Bytes> messages;
  g_reports = &messages;
  HWND panel = platformCreateWindow(recordPanel, nullptr);
  ASSERT_NE(panel, nullptr);
  // The handle travels as decimal text. The -1 is this key's usual answer, not a failure.
  EXPECT_EQ(plugin->setOption("propertyPanel", std::to_string(reinterpret_cast<uintptr_t>(panel)).c_str()), -1);
  plugin->onEditorChanged();
  // No settings callback is registered here, so the panel is told independently of whether the
  // settings are reported.
  EXPECT_EQ(messages, (std::vector<Bytes>{{0x04, 0x44}}));
  // A panel window that has gone away is not called.
  platformDestroyWindow(panel);
  // The plug-in still holds the old handle and has to find out that the window no longer exists.
  plugin->onEditorChanged();
  EXPECT_EQ(messages.size(), 1u);
  // `messages` is local to this test, so the global pointer must not outlive it.
  g_reports = nullptr;
}

}  // namespace
