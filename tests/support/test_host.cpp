// The test host.
#include "support/test_host.h"

#include <filesystem>

namespace hosttest {

// Plays the host around a plug-in: it owns a window and a bitmap, records callbacks and returns
// the window's queued messages to a sink. The static callbacks find their host through the context
// pointer and append to its public lists. Without a sink from deliverTo(), pump() still drains and
// records the queue.
TestHost::TestHost(int width, int height) : window_(platformCreateWindow(nullptr, this)), bitmap_(width, height) {}

TestHost::~TestHost() { platformDestroyWindow(window_); }

void TestHost::deliverTo(VcaUiPluginBase* plugin) {
  // The lambda holds the bare pointer, so the plug-in must outlive later pump() calls or be
  // replaced as sink first.
  sink_ = [plugin](uint32_t message, WPARAM wParam, int32_t lParam) { plugin->onMessage(message, wParam, lParam); };
}

void TestHost::deliverTo(std::function<void(uint32_t, WPARAM, int32_t)> sink) { sink_ = std::move(sink); }

int TestHost::pump() {
  int count = 0;
  MSG msg{};
  // The limit is tested first, so no message is taken from the queue and then dropped.
  while (count < kMaxPumpedMessages && platformTakeMessage(window_, &msg)) {
    delivered.push_back(msg);
    ++count;
    if (sink_) sink_(msg.message, msg.wParam, static_cast<int32_t>(msg.lParam));
  }
  return count;
}

void TestHost::onRepaint(void* context, const Gdiplus::Rect* rect) {
  if (context != nullptr && rect != nullptr) static_cast<TestHost*>(context)->repaints.push_back(*rect);
}

void TestHost::onSettings(void* context, const uint8_t* packets) {
  if (context == nullptr || packets == nullptr) return;
  // Keep the list up to its end packet (length 0).
  std::vector<uint8_t> list;
  const uint8_t* p = packets;
  // Stops after 256 packets if no end packet turns up.
  for (int guard = 0; guard < 256; ++guard) {
    // Big-endian length of the data behind the 4-byte packet header.
    const int length = p[2] << 8 | p[3];
    list.insert(list.end(), p, p + 4 + length);
    if (length == 0) break;
    p += 4 + length;
  }
  static_cast<TestHost*>(context)->settings.push_back(std::move(list));
}

void TestHost::onAlarm(void* context, Time64 time, uint32_t state) {
  if (context != nullptr) static_cast<TestHost*>(context)->alarms.push_back(AlarmRecord{time, state});
}

void TestHost::fill(Gdiplus::ARGB colour) {
  Gdiplus::Graphics g(&bitmap_);
  g.Clear(Gdiplus::Color(colour));
}

Gdiplus::ARGB TestHost::pixel(int x, int y) {
  // This colour is returned if GetPixel leaves c unset.
  Gdiplus::Color c(0xDEADBEEF);
  bitmap_.GetPixel(x, y, &c);
  return c.GetValue();
}

bool TestHost::writePng(const std::string& path) const {
  // Tests run in parallel processes: whichever writes first makes the folder.
  std::error_code ignored;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // Errors are ignored here because a missing folder shows up in savePng's result.
  if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
  return bitmap_.savePng(path.c_str()) == Gdiplus::Ok;
}

}  // namespace hosttest
