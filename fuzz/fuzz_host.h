// A host for fuzz targets that draw: one window for the whole process and a
// bitmap of the size an input asks for, with the message pump a host runs,
// which passes what the plug-in posts back to its onMessage.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/gdiplus.h"
#include "platform/win_window.h"
#include "zelmov/vca_ui_plugin.h"

class FuzzHost {
 public:
  // Messages passed on per pump at most: a plug-in that keeps posting while
  // it handles its own messages must not hold the input for ever.
  static constexpr int kMaxPumped = 256;

  FuzzHost() : window_(platformCreateWindow(nullptr, nullptr)) {
    if (window_ == nullptr) std::abort();
  }
  ~FuzzHost() { platformDestroyWindow(window_); }
  FuzzHost(const FuzzHost&) = delete;
  FuzzHost& operator=(const FuzzHost&) = delete;

  [[nodiscard]] HWND window() const { return window_; }
  // A new host image; the old one goes once the plug-in no longer draws on it.
  Gdiplus::Bitmap& newBitmap(int width, int height) {
    bitmap_ = std::make_unique<Gdiplus::Bitmap>(width, height);
    return *bitmap_;
  }
  // Passes the queued messages to the plug-in; answers how many.
  int pump(VcaUiPluginBase& plugin) {
    int count = 0;
    MSG msg{};
    while (count < kMaxPumped && platformTakeMessage(window_, &msg)) {
      ++count;
      plugin.onMessage(msg.message, msg.wParam, static_cast<int32_t>(msg.lParam));
    }
    return count;
  }
  // Drops what is still queued (the plug-in it was meant for is gone).
  void drop() {
    MSG msg{};
    while (platformTakeMessage(window_, &msg)) {
    }
  }

  // One input's use of the host: nothing queued at its start, and at its end
  // the queue emptied and the image gone, so that the input frees what it
  // allocated. Declared before the input's plug-in, which then goes first.
  class Input {
   public:
    explicit Input(FuzzHost& host) : host_(host) { host_.drop(); }
    ~Input() {
      host_.drop();
      host_.bitmap_.reset();
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

   private:
    FuzzHost& host_;
  };

 private:
  HWND window_;
  std::unique_ptr<Gdiplus::Bitmap> bitmap_;
};
