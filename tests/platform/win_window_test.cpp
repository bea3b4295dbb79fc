#include "platform/win_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Sent {
  std::vector<MSG> messages;
};

LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static_cast<Sent*>(platformWindowUserData(window))->messages.push_back(MSG{window, message, wParam, lParam});
  return 42;
}

TEST(PlatformWindow, PostQueuesInOrderAndSendCallsAtOnce) {
  Sent sent;
  HWND window = platformCreateWindow(recordingProcedure, &sent);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(PostMessageW(window, WM_COMMAND, 0xF001, 0));
  EXPECT_TRUE(PostMessageW(window, WM_COMMAND, 0x8100, 7));
  EXPECT_EQ(platformQueuedMessages(window), 2u);
  EXPECT_TRUE(sent.messages.empty());  // posting never calls the procedure

  EXPECT_EQ(SendMessageW(window, 0x444, 1, 2), 42);
  ASSERT_EQ(sent.messages.size(), 1u);
  EXPECT_EQ(sent.messages[0].message, 0x444u);

  MSG msg{};
  ASSERT_TRUE(platformTakeMessage(window, &msg));
  EXPECT_EQ(msg.wParam, 0xF001u);
  ASSERT_TRUE(platformTakeMessage(window, &msg));
  EXPECT_EQ(msg.wParam, 0x8100u);
  EXPECT_EQ(msg.lParam, 7);
  EXPECT_FALSE(platformTakeMessage(window, &msg));

  CWnd* object = CWnd::FromHandle(window);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object, CWnd::FromHandle(window));  // one object per window
  EXPECT_EQ(object->GetSafeHwnd(), window);
  platformDestroyWindow(window);
  // A stale handle fails instead of touching the freed window.
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(PostMessageW(window, WM_COMMAND, 1, 0));
  EXPECT_EQ(SendMessageW(window, WM_COMMAND, 1, 0), 0);
  EXPECT_EQ(CWnd::FromHandle(window), nullptr);
  EXPECT_FALSE(PostMessageW(nullptr, WM_COMMAND, 1, 0));
  EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
}

TEST(PlatformWindow, CursorIsWhatTheHostSets) {
  platformSetCursorPos(120, -4);
  POINT p{};
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 120);
  EXPECT_EQ(p.y, -4);
  EXPECT_FALSE(GetCursorPos(nullptr));
}

struct Driver {
  UINT answer = 0;
  std::vector<std::u16string> texts;
  int x = 0, y = 0;
  UINT flags = 0;
};

UINT pickFromDriver(void* context, HMENU menu, UINT flags, int x, int y) {
  auto* d = static_cast<Driver*>(context);
  d->flags = flags;
  d->x = x;
  d->y = y;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    PlatformMenuItem item{};
    if (platformGetMenuItem(menu, i, &item)) d->texts.push_back(item.text == nullptr ? u"-" : item.text);
  }
  return d->answer;
}

TEST(PlatformMenu, WithoutDriverNothingIsPicked) {
  platformSetMenuDriver(nullptr);
  HWND window = platformCreateWindow(nullptr, nullptr);
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(menu.AppendMenu(MF_STRING, 0x8100, u"Set All"));
  EXPECT_FALSE(menu.TrackPopupMenu(TPM_CENTERALIGN | TPM_RIGHTBUTTON, 1, 2, CWnd::FromHandle(window)));
  EXPECT_EQ(platformQueuedMessages(window), 0u);
  platformDestroyWindow(window);
}

TEST(PlatformMenu, DriverPickPostsTheCommandToTheOwner) {
  Driver driver;
  driver.answer = 0x8101;
  const PlatformMenuDriver installed{&driver, pickFromDriver};
  platformSetMenuDriver(&installed);
  HWND window = platformCreateWindow(nullptr, nullptr);

  CMenu sub;
  ASSERT_TRUE(sub.CreatePopupMenu());
  ASSERT_TRUE(sub.AppendMenu(MF_STRING | MF_CHECKED, 0x8104, u"Rubber Band"));
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(menu.AppendMenu(MF_STRING, 0, u"Undo"));
  ASSERT_TRUE(menu.AppendMenu(MF_SEPARATOR));
  ASSERT_TRUE(menu.AppendMenu(MF_STRING, 0x8101, u"Clear All"));
  HMENU subHandle = sub.GetSafeHmenu();
  ASSERT_TRUE(menu.AppendPopup(MF_POPUP, &sub, u"Tool"));
  EXPECT_EQ(sub.GetSafeHmenu(), nullptr);  // owned by the parent now
  PlatformMenuItem item{};
  ASSERT_TRUE(platformGetMenuItem(subHandle, 0, &item));
  EXPECT_EQ(item.flags & MF_CHECKED, MF_CHECKED);

  EXPECT_TRUE(menu.TrackPopupMenu(TPM_CENTERALIGN | TPM_RIGHTBUTTON, 30, 40, CWnd::FromHandle(window)));
  EXPECT_EQ(driver.texts, (std::vector<std::u16string>{u"Undo", u"-", u"Clear All", u"Tool"}));
  EXPECT_EQ(driver.flags, 6u);
  EXPECT_EQ(driver.x, 30);
  MSG msg{};
  ASSERT_TRUE(platformTakeMessage(window, &msg));
  EXPECT_EQ(msg.message, WM_COMMAND);
  EXPECT_EQ(msg.wParam, 0x8101u);

  driver.answer = 0x8104;
  EXPECT_EQ(TrackPopupMenu(menu.GetSafeHmenu(), TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr), 0x8104);
  EXPECT_TRUE(menu.DestroyMenu());
  // The submenu went with its parent; destroying it again is refused.
  EXPECT_FALSE(DestroyMenu(subHandle));
  EXPECT_FALSE(AppendMenuW(subHandle, MF_STRING, 1, u"x"));
  platformSetMenuDriver(nullptr);
  platformDestroyWindow(window);
}

}  // namespace
