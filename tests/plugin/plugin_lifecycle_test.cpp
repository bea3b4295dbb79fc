/*
 * Checks what the plug-in object does apart from packets: how setMode normalises its arguments,
 * where host messages go, when callbacks run and under which lock, and that destruction frees
 * tracked memory. Private state is read through PluginTestAccess, since most of it has no public
 * getter to compare with. Message routing is a free function of message, flags and proxy, so it is
 * tested from a table without an object. The plug-in table is shared between calls, so its checks
 * depend on their order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "foundation/tracked_alloc.h"
#include "plugin/plugin.h"
#include "plugin/plugin_tables.h"
#include "support/plugin_access.h"

namespace {

using ZelmovPlus::MessageRoute;
using ZelmovPlus::Plugin;
using ZelmovPlus::PluginTestAccess;

// Only its address matters: passing null instead makes the constructor build a search plug-in.
void noRepaint(void*, const Gdiplus::Rect*) {}

TEST(PluginMode, FlagTable) {
  struct Case {
    int mode;
    uint32_t flags;
    int layer;
    int expectedMode;
    uint32_t expectedFlags;
    int expectedEditorMode;
  };
  // A low byte of 0xFF becomes 0x01 and the other bits stay, so 0x12345FF turns into 0x1234501.
  // Mode 2 is stored as 1. Bit 0x1000 gives editor mode 2: 0x1004 and 0xFF01 have it, 0x1234501
  // does not.
  const Case cases[] = {
      {2, 0xFF, 0, 1, 0x01, 0},
      {3, 0x1004, 5, 3, 0x1004, 2},
      {1, 0xFFFF, 0, 1, 0xFF01, 2},
      {1, 0x12345FF, 0, 1, 0x1234501, 0},
      {1, 0x0000, 0, 1, 0x0000, 0},
      {1, 0x0100, 0, 1, 0x0100, 0},
  };
  // The rows share one object, so each setMode must also undo the row before it, such as mode 3
  // from the second row.
  Plugin plugin(nullptr, nullptr, noRepaint, nullptr, nullptr);
  for (const Case& c : cases) {
    plugin.setMode(c.mode, c.flags, c.layer);
    EXPECT_EQ(PluginTestAccess::displayMode(plugin), c.expectedMode) << std::hex << c.flags;
    EXPECT_EQ(PluginTestAccess::modeFlags(plugin), c.expectedFlags) << std::hex << c.flags;
    EXPECT_EQ(PluginTestAccess::editorMode(plugin), c.expectedEditorMode) << std::hex << c.flags;
  }
}

TEST(PluginMode, ConstructedState) {
  Plugin plugin(nullptr, nullptr, noRepaint, nullptr, nullptr);
  EXPECT_EQ(PluginTestAccess::displayMode(plugin), 1);
  EXPECT_EQ(PluginTestAccess::modeFlags(plugin), 0xFF01u);
  // -1 stands for no layer set by the host.
  EXPECT_EQ(PluginTestAccess::searchLayer(plugin), -1);
  EXPECT_FALSE(PluginTestAccess::isSearchPlugin(plugin));
  Plugin search(nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(PluginTestAccess::isSearchPlugin(search));
}

TEST(PluginMessages, RoutingTable) {
  struct Case {
    uint32_t message;
    WPARAM wParam;
    uint32_t flags;
    bool proxy;
    MessageRoute route;
  };
  // Mouse messages go on only with bit 0x1000; 0x0F01 lacks it and drops them. The timer command
  // ticks unless there is a proxy, and other commands and keys pass even with no flags.
  const Case cases[] = {
      {WM_COMMAND, 0x8011, 0xFF01, false, MessageRoute::kTick},
      {WM_COMMAND, 0xABCD8011, 0xFF01, false, MessageRoute::kTick},  // only the low 16 bits count
      {WM_COMMAND, 0x8011, 0xFF01, true, MessageRoute::kDrop},
      {WM_COMMAND, 0xF001, 0x0000, false, MessageRoute::kForward},
      {WM_MOUSEMOVE, 0, 0x1000, false, MessageRoute::kForward},
      {WM_MOUSEMOVE, 0, 0x0F01, false, MessageRoute::kDrop},
      {WM_LBUTTONDOWN, 0, 0x0001, false, MessageRoute::kDrop},
      {WM_LBUTTONUP, 0, 0x0001, false, MessageRoute::kDrop},
      {WM_RBUTTONDOWN, 0, 0x1000, false, MessageRoute::kForward},
      {0x0100 /* key down */, 0, 0x0000, false, MessageRoute::kForward},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZelmovPlus::routeMessage(c.message, c.wParam, c.flags, c.proxy), c.route)
        << std::hex << c.message << " " << c.wParam;
  }
}

// The starting values 1 and 99 differ from the expected zeros, so a callback that fills in nothing
// is noticed.
struct AlarmRecord {
  int calls = 0;
  Time64 time{1};
  uint32_t state = 99;
};

TEST(PluginCallbacks, AlarmCallbackIsCalledAtOnceWithTheLastState) {
  Plugin plugin(nullptr, nullptr, noRepaint, nullptr, nullptr);
  AlarmRecord record;
  plugin.setAlarmCallback(
      [](void* context, Time64 time, uint32_t state) {
        auto* r = static_cast<AlarmRecord*>(context);
        ++r->calls;
        r->time = time;
        r->state = state;
      },
      &record);
  EXPECT_EQ(record.calls, 1);
  EXPECT_EQ(record.time.value, 0u);
  EXPECT_EQ(record.state, 0u);
  // Removing the callback must not try to call it, so the count stays at 1.
  plugin.setAlarmCallback(nullptr, nullptr);
  EXPECT_EQ(record.calls, 1);
}

TEST(PluginLock, OperationHoldsTheLockAgainstAnotherThread) {
  Plugin plugin(nullptr, nullptr, noRepaint, nullptr, nullptr);
  struct Context {
    Plugin* plugin;
    // Starts as true, so the test also fails if the callback never runs.
    bool otherGotIn = true;
  } context{&plugin};
  // While the callback runs inside setAlarmCallback, another thread must not
  // get the plug-in lock; the same thread may re-enter.
  plugin.setAlarmCallback(
      [](void* raw, Time64, uint32_t) {
        auto* c = static_cast<Context*>(raw);
        c->plugin->setMode(1, 0xFF01, 0);  // same thread: recursive
        bool got = false;
        // The attempt needs a second thread, because the recursive lock would let its owner in
        // again. The join comes before `got` is read.
        std::thread other(
            [&] { got = static_cast<lock::Mutex*>(PluginTestAccess::pluginLock(*c->plugin))->tryLock(); });
        other.join();
        if (got) PluginTestAccess::pluginLock(*c->plugin)->unlock();
        c->otherGotIn = got;
      },
      &context);
  EXPECT_FALSE(context.otherGotIn);
}

TEST(PluginTables, FullTableAndSingleEntry) {
  // 0 asks for the whole table: seven ids, closed by an entry with id 0.
  const PluginTableEntry* table = ZelmovPlus::fillPluginTable(0);
  ASSERT_NE(table, nullptr);
  const uint32_t ids[] = {0x7A510005, 0x7A510004, 2, 0x7A510006, 0x7A510008, 0x7A510009, 0x7A510007, 0};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(table[i].id, ids[i]) << i;
    EXPECT_EQ(table[i].name != nullptr, i == 0) << i;
  }
  EXPECT_EQ(ZelmovPlus::fillPluginTable(0x7A510003), nullptr);
  EXPECT_EQ(table[0].id, 0x7A510005u);  // unchanged by the refusal
  // A single entry is written into the same storage, so the pointer from the first call now shows
  // the new content. Read a table before asking for the next one.
  EXPECT_EQ(ZelmovPlus::fillPluginTable(0x7A510F08), table);
  EXPECT_EQ(table[0].id, 0x7A510F08u);
  EXPECT_EQ(table[1].id, 0u);
  EXPECT_EQ(table[1].name, nullptr);
}

TEST(PluginLifecycle, NothingTrackedIsLeftBehind) {
  // Compared with a count taken beforehand, since other blocks may already be alive. The inner
  // braces destroy the plug-in before the second count.
  const int64_t before = tracked::liveBlocks();
  { Plugin plugin(nullptr, nullptr, noRepaint, nullptr, nullptr); }
  EXPECT_EQ(tracked::liveBlocks(), before);
}

}  // namespace
