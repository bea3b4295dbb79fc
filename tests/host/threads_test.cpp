// Plug-ins used from several host threads at once, as a host with one thread
// per camera does: two plug-ins fed their streams on two threads while a third
// thread reads options and exchanges configurations and two more create and
// destroy plug-ins (which load and reset the shared translations). Run under
// the thread sanitizer build, a race or a deadlock fails it; elsewhere it
// checks that every thread gets through and the alarms still come.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/module.h"
#include "support/config_blob.h"
#include "support/stream_builder.h"
#include "support/test_host.h"

namespace {

using namespace streamtest;

hosttest::Module& module() {
  static hosttest::Module m;
  return m;
}

void noRepaint(void*, const Gdiplus::Rect*) {}

// Counts the alarm changes a feeder's plug-in reports.
void countAlarm(void* context, Time64, uint32_t) { static_cast<std::atomic<int>*>(context)->fetch_add(1); }

// Header and a one-bit 33 x 26 map with a blob x blob square, stream bits.
Bytes frame(uint32_t blob, uint32_t streamBits) {
  MotionMapSpec map;
  map.columns = 33;
  map.rows = 26;
  map.cells = rectangleCells(33, 26, 2, 2, blob, blob);
  return PayloadBuilder().frameHeader(1, 176, 144).motionMap(map).alarmBits(streamBits).bytes();
}

// Feeds `frames` payloads and passes the host's posted repaints back.
void feed(VcaUiPluginBase* plugin, hosttest::TestHost& host, int frames) {
  const Bytes raised = frame(3, 5);
  const Bytes quiet = frame(0, 0);
  RtpSequence sequence;
  for (int i = 0; i < frames; ++i) {
    const Bytes& payload = (i / 4) % 2 == 0 ? raised : quiet;
    const RtpHeader header = sequence.next();
    plugin->processVcaData(Time64(90000 + 3600 * static_cast<uint64_t>(i)), payload.data(),
                           static_cast<int>(payload.size()), header.data());
    if (i % 8 == 0) (void)host.pump();
  }
  (void)host.pump();
}

// Every option and both directions of the configuration exchange.
void useOptionsAndConfigurations(VcaUiPluginBase* plugin, int rounds) {
  const testblob::Blob config = testblob::Blob()
                                    .u32(0x7A510008)
                                    .record(8, testblob::Blob()
                                                   .u16(176)
                                                   .u16(144)
                                                   .u8(90)
                                                   .u16(5)
                                                   .u16(4)
                                                   .u8(33).u8(26).u8(5).u8(5).u8(5).u8(6)
                                                   .append(testblob::fullMask(33, 26)))
                                    .end();
  const uint8_t settings[] = {0, 7, 0, 6, 0, 1, 90, 200, 0, 4, 0, 0, 0, 0};
  std::vector<uint8_t> answer(6152);
  char text[1024];
  for (int i = 0; i < rounds; ++i) {
    for (const char* key : {"alarmStateInfo", "helpPath", "searchlayer", "info", "canConvertFrom"}) {
      (void)plugin->getOption(key, nullptr, 0);
      (void)plugin->getOption(key, text, sizeof text);
    }
    (void)plugin->setOption("searchlayer", i % 2 == 0 ? "3" : "10");
    (void)plugin->setOption("configMode", i % 2 == 0 ? "true" : "false");
    EXPECT_EQ(plugin->setConfiguration(0x7A510008, config.data(), config.length()), 0);
    int length = 0;
    EXPECT_EQ(plugin->getConfiguration(answer.data(), static_cast<int>(answer.size()), &length), 0x7A510008u);
    plugin->applySettings(settings);
  }
}

// Plug-ins with a display (so translations load) in two languages, and search
// plug-ins, each destroyed again (which resets the translation language).
void createAndDestroy(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    VcaUiPluginBase* display =
        module().create(ZELMOV_TESTDATA_DIR, i % 2 == 0 ? "de" : "en", noRepaint, nullptr);
    VcaUiPluginBase* search = module().createV2(ZELMOV_TESTDATA_DIR, "de", nullptr, nullptr, nullptr);
    ASSERT_NE(display, nullptr);
    ASSERT_NE(search, nullptr);
    module().destroy(search);
    module().destroy(display);
  }
}

TEST(HostThreads, PluginsFedCreatedAndAskedOnSeveralThreadsAtOnce) {
  hosttest::TestHost hostA, hostB;
  VcaUiPluginBase* a = module().create(ZELMOV_TESTDATA_DIR, "de", hosttest::TestHost::onRepaint, &hostA);
  VcaUiPluginBase* b = module().create(ZELMOV_TESTDATA_DIR, "de", hosttest::TestHost::onRepaint, &hostB);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  a->attach(hostA.window(), &hostA.bitmap(), nullptr);
  b->attach(hostB.window(), &hostB.bitmap(), nullptr);
  hostA.deliverTo(a);
  hostB.deliverTo(b);
  a->setMode(1, 0xFF05, 0);  // the own decision; b keeps the stream's bits
  std::atomic<int> alarmsA{0}, alarmsB{0};
  a->setAlarmCallback(countAlarm, &alarmsA);
  b->setAlarmCallback(countAlarm, &alarmsB);

  constexpr int kFrames = 2000;
  std::vector<std::thread> threads;
  threads.emplace_back([&] { feed(a, hostA, kFrames); });
  threads.emplace_back([&] { feed(b, hostB, kFrames); });
  threads.emplace_back([&] {
    useOptionsAndConfigurations(a, 200);
    useOptionsAndConfigurations(b, 200);
  });
  threads.emplace_back([] { createAndDestroy(100); });
  threads.emplace_back([] { createAndDestroy(100); });
  for (std::thread& t : threads) t.join();

  // The registration's own call, then the changes the streams carry.
  EXPECT_GT(alarmsA.load(), 1);
  EXPECT_GT(alarmsB.load(), 1);
  module().destroy(b);
  module().destroy(a);
}

}  // namespace
