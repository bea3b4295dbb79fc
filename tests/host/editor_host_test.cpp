// The block editor through the host interface only: mouse input edits the
// mask only while mode bit 0x1000 is set, a rubber band paints a rectangle of
// cells into the host image, undo, and the context menu's settings dialog
// answered by a driver, whose OK reports only the changed bytes while another
// host thread gets through a locked operation meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "host/module.h"
#include "platform/mfc.h"
#include "platform/win_window.h"
#include "support/test_host.h"

namespace {

using hosttest::TestHost;

hosttest::Module& module() {
  static hosttest::Module m;
  return m;
}

// The grid of the 0x7A510008 defaults: 5-pixel cells from (5, 6).
constexpr int kCell = 5;
constexpr int kOriginX = 5;
constexpr int kOriginY = 6;
constexpr uint32_t kYellow = 0xFFFFFF00;

// Settings packet bytes: {0, tag, length (2), payload}; the payload's byte 3
// is the threshold byte, bytes 4 and 5 the minimum size.
constexpr size_t kThresholdByte = 4 + 3;
constexpr size_t kMinSizeHigh = 4 + 4;
constexpr size_t kMinSizeLow = 4 + 5;

LPARAM at(int column, int row) {
  const int x = kOriginX + column * kCell + 2;
  const int y = kOriginY + row * kCell + 2;
  return static_cast<LPARAM>(y << 16 | x);
}

class EditorHost : public ::testing::Test {
 protected:
  void SetUp() override {
    plugin_ = module().create(nullptr, nullptr, TestHost::onRepaint, &host_);
    ASSERT_NE(plugin_, nullptr);
    host_.deliverTo(plugin_);
    plugin_->setSettingsCallback(TestHost::onSettings, &host_);
    plugin_->attach(host_.window(), &host_.bitmap(), nullptr);
    host_.pump();
  }
  void TearDown() override {
    platformSetMenuDriver(nullptr);
    platformSetDialogDriver(nullptr);
    module().destroy(plugin_);
  }
  bool cellShowsSet(int column, int row) {
    for (int y = 0; y < kCell; ++y) {
      for (int x = 0; x < kCell; ++x) {
        if (host_.pixel(kOriginX + column * kCell + x, kOriginY + row * kCell + y) == kYellow) return true;
      }
    }
    return false;
  }
  void drag(int c0, int r0, int c1, int r1) {
    plugin_->onMessage(WM_LBUTTONDOWN, 0x1, at(c0, r0));
    plugin_->onMessage(WM_MOUSEMOVE, 0x1, at(c1, r1));
    plugin_->onMessage(0x0202, 0x0, at(c1, r1));
    host_.pump();
  }

  TestHost host_;
  VcaUiPluginBase* plugin_ = nullptr;
};

TEST_F(EditorHost, MouseEditsOnlyWhileEditingIsOn) {
  plugin_->setMode(1, 0x0100, 0);  // editor shown, mouse input not passed on
  plugin_->onMessage(WM_COMMAND, 0x8101, 0);  // Clear All
  host_.pump();
  EXPECT_FALSE(cellShowsSet(3, 3));
  drag(2, 2, 5, 4);
  EXPECT_FALSE(cellShowsSet(3, 3));

  plugin_->setMode(1, 0x1100, 0);
  drag(2, 2, 5, 4);
  for (int r = 1; r <= 5; ++r) {
    for (int c = 1; c <= 6; ++c) {
      EXPECT_EQ(cellShowsSet(c, r), c >= 2 && c <= 5 && r >= 2 && r <= 4) << c << "," << r;
    }
  }
  EXPECT_TRUE(host_.writePng(ZELMOV_BUILD_DIR "/host_editor_band.png"));
  // A mask edit changes no reported byte: only the report of
  // setSettingsCallback was sent.
  EXPECT_EQ(host_.settings.size(), 1u);

  plugin_->onMessage(WM_COMMAND, 0, 0);  // Undo
  host_.pump();
  EXPECT_FALSE(cellShowsSet(3, 3));
}

struct Driver {
  VcaUiPluginBase* plugin = nullptr;
  std::atomic<bool> otherThreadDone{false};
  bool doneInTime = false;
  std::thread other;
};

UINT pickSettings(void*, HMENU, UINT, int, int) { return 0x8102; }

INT_PTR answerSettings(void* context, HWND dialog, UINT) {
  auto* d = static_cast<Driver*>(context);
  SetDlgItemTextW(dialog, 1103, u"50");
  SetDlgItemTextW(dialog, 1104, u"9");
  // Another host thread calls a locked operation while the dialog is open.
  d->other = std::thread([d] {
    uint8_t buffer[16];
    int length = 0;
    (void)d->plugin->getConfiguration(buffer, sizeof buffer, &length);
    d->otherThreadDone = true;
  });
  for (int i = 0; i < 200 && !d->otherThreadDone; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  d->doneInTime = d->otherThreadDone;
  return IDOK;
}

TEST_F(EditorHost, SettingsDialogFromTheMenuReportsOnlyTheChangedBytes) {
  ASSERT_EQ(host_.settings.size(), 1u);
  const std::vector<uint8_t> before = host_.settings[0];
  ASSERT_GT(before.size(), kMinSizeLow);

  Driver driver;
  driver.plugin = plugin_;
  const PlatformMenuDriver menu{&driver, pickSettings};
  const PlatformDialogDriver dialog{&driver, answerSettings};
  platformSetMenuDriver(&menu);
  platformSetDialogDriver(&dialog);
  plugin_->setMode(1, 0x1100, 0);
  plugin_->onMessage(WM_RBUTTONDOWN, 0x2, at(1, 1));
  host_.pump();  // the chosen command comes back and opens the dialog
  if (driver.other.joinable()) driver.other.join();
  EXPECT_TRUE(driver.doneInTime);

  ASSERT_EQ(host_.settings.size(), 2u);
  std::vector<uint8_t> expected = before;
  expected[kThresholdByte] = 74;  // the byte of threshold 1316 (sensitivity 50)
  expected[kMinSizeHigh] = 0;
  expected[kMinSizeLow] = 9;
  EXPECT_EQ(host_.settings[1], expected);

  // The same values again change nothing: no report.
  plugin_->onMessage(WM_RBUTTONDOWN, 0x2, at(1, 1));
  host_.pump();
  if (driver.other.joinable()) driver.other.join();
  EXPECT_EQ(host_.settings.size(), 2u);
}

}  // namespace
