// A test host: a window with a posted-message queue, a host bitmap, recorders
// for the repaint, settings and alarm callbacks, and pump(), which passes the
// posted messages back to the plug-in's onMessage as a real host does. Uses
// only the host interface (include/zelmov) and the platform layer.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdiplus.h"
#include "platform/win_window.h"
#include "zelmov/vca_ui_plugin.h"

namespace hosttest {

struct AlarmRecord {
  Time64 time;
  uint32_t state;
};

class TestHost {
 public:
  static constexpr int kMaxPumpedMessages = 10000;

  explicit TestHost(int width = 176, int height = 144);
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  [[nodiscard]] HWND window() const { return window_; }
  [[nodiscard]] Gdiplus::Bitmap& bitmap() { return bitmap_; }

  // Where pump() delivers messages: a plug-in's onMessage, or any sink.
  void deliverTo(VcaUiPluginBase* plugin);
  void deliverTo(std::function<void(uint32_t message, WPARAM wParam, int32_t lParam)> sink);
  // Passes queued messages (also those posted while delivering) to the sink
  // until the queue is empty, at most kMaxPumpedMessages. Returns how many.
  int pump();
  [[nodiscard]] unsigned queued() const { return platformQueuedMessages(window_); }

  // Callbacks to hand to the plug-in, with this host as context.
  static void onRepaint(void* context, const Gdiplus::Rect* rect);
  static void onSettings(void* context, const uint8_t* packets);
  static void onAlarm(void* context, Time64 time, uint32_t state);

  // Host bitmap helpers.
  void fill(Gdiplus::ARGB colour);
  [[nodiscard]] Gdiplus::ARGB pixel(int x, int y);
  // Writes the bitmap as PNG; true on success.
  bool writePng(const std::string& path) const;

  std::vector<MSG> delivered;
  std::vector<Gdiplus::Rect> repaints;
  std::vector<std::vector<uint8_t>> settings;
  std::vector<AlarmRecord> alarms;

 private:
  HWND window_;
  Gdiplus::Bitmap bitmap_;
  std::function<void(uint32_t, WPARAM, int32_t)> sink_;
};

}  // namespace hosttest
