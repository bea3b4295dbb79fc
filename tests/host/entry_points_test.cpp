/*
 * Checks the module's exported functions and the lifetime of the plug-ins they create. The id list
 * and the plug-in table both end at a zero id; the table is one buffer that a later query
 * rewrites, so its contents must be read before the next query. Plug-ins come from create or
 * createV2 and go back through destroy. The last test calls into a plug-in from inside its own
 * alarm callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/module.h"

namespace {

hosttest::Module& module() {
  static hosttest::Module m;
  return m;
}

std::u16string nameOf(const PluginTableEntry& entry) { return entry.name ? std::u16string(entry.name) : u""; }

void noRepaint(void*, const Gdiplus::Rect*) {}

TEST(HostEntryPoints, SupportedAlgorithmList) {
  const uint32_t* list = module().algorithms();
  std::vector<uint32_t> ids;
  for (; *list != 0; ++list) ids.push_back(*list);
  EXPECT_EQ(ids, (std::vector<uint32_t>{2, 0x7A510004, 0x7A510005, 0x7A510006, 0x7A510008, 0x7A510009, 0x7A510007}));
}

TEST(HostEntryPoints, PluginTableForIdZeroThenForOneId) {
  const PluginTableEntry* table = module().plugins(0);
  ASSERT_NE(table, nullptr);
  std::vector<uint32_t> ids;
  for (const PluginTableEntry* e = table; e->id != 0; ++e) ids.push_back(e->id);
  EXPECT_EQ(ids, (std::vector<uint32_t>{0x7A510005, 0x7A510004, 2, 0x7A510006, 0x7A510008, 0x7A510009, 0x7A510007}));
  EXPECT_EQ(nameOf(table[0]), u"ZELMOV+");
  // Seven ids fill entries 0 to 6 and entry 7 is the zero end mark, hence the bound of 8.
  for (int i = 1; i < 8; ++i) EXPECT_EQ(table[i].name, nullptr) << i;
  for (int i = 0; i < 8; ++i) {
    for (uint8_t byte : table[i].reserved) EXPECT_EQ(byte, 0) << i;
  }

  EXPECT_EQ(module().plugins(0x7A510003), nullptr);
  // The answer for one id lands in entry 0 of the same buffer, with the end mark in entry 1.
  EXPECT_EQ(module().plugins(0x7A510F08), table);
  EXPECT_EQ(table[0].id, 0x7A510F08u);
  EXPECT_EQ(nameOf(table[0]), u"ZELMOV+");
  EXPECT_EQ(table[1].id, 0u);
  EXPECT_EQ(module().plugins(2), table);
  EXPECT_EQ(table[0].id, 2u);
  EXPECT_EQ(table[1].id, 0u);
}

TEST(HostEntryPoints, DestroyNullIsHarmless) { module().destroy(nullptr); }

TEST(HostLifecycle, CreateSetModeAndDestroyBothKinds) {
  VcaUiPluginBase* display = module().create("/nonexistent", "en", noRepaint, nullptr);
  VcaUiPluginBase* search = module().createV2(nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(display, nullptr);
  ASSERT_NE(search, nullptr);
  display->setMode(3, 0x1004, 5);
  display->setMode(2, 0xFF, 0);
  display->onMessage(WM_COMMAND, 0x8011, 0);
  display->onMessage(WM_MOUSEMOVE, 0, 0);
  EXPECT_EQ(display->getConfigurationSize(), 6152u);
  module().destroy(display);
  module().destroy(search);
}

struct Recorder {
  VcaUiPluginBase* plugin = nullptr;
  int calls = 0;
  // Time and state start at 1, so the zeros expected later prove that the callback wrote them.
  uint64_t time = 1;
  uint32_t state = 1;
};

TEST(HostCallbacks, AlarmCallbackRunsAtOnceAndMayReenter) {
  VcaUiPluginBase* plugin = module().create(nullptr, nullptr, noRepaint, nullptr);
  ASSERT_NE(plugin, nullptr);
  Recorder recorder{plugin};
  plugin->setAlarmCallback(
      [](void* context, Time64 time, uint32_t state) {
        auto* r = static_cast<Recorder*>(context);
        // Counted before the nested call: a callback fired by setMode would see 2 and not nest
        // again.
        ++r->calls;
        r->time = time.value;
        r->state = state;
        // The lock is recursive: calling the same object on this thread works.
        if (r->calls == 1) r->plugin->setMode(1, 0xFF01, 0);
      },
      &recorder);
  EXPECT_EQ(recorder.calls, 1);
  EXPECT_EQ(recorder.time, 0u);
  EXPECT_EQ(recorder.state, 0u);
  module().destroy(plugin);
}

}  // namespace
