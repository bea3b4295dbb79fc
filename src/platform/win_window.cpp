// Windows with posted-message queues, the settable cursor and driver-answered
// popup menus.
#include "platform/win_window.h"

#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

struct HWND__ {
  WNDPROC procedure = nullptr;
  void* userData = nullptr;
  std::deque<MSG> queue;
  std::unique_ptr<CWnd> object;
};

struct HMENU__ {
  struct Item {
    UINT flags;
    UINT_PTR id;
    std::u16string text;
    bool separator;
  };
  std::vector<Item> items;
};

namespace {

struct WindowTable {
  std::mutex mutex;
  // Known windows: a handle that is not here was never made or is destroyed,
  // so a stale handle fails instead of touching freed memory.
  std::unordered_map<HWND, std::unique_ptr<HWND__>> windows;
  POINT cursor{0, 0};
  bool hasDriver = false;
  PlatformMenuDriver driver{};
};

// Live menus: destroying a parent destroys its submenus, so a later
// DestroyMenu of a submenu (as MFC code does for both) must find it gone.
struct MenuTable {
  std::mutex mutex;
  std::unordered_map<HMENU, std::unique_ptr<HMENU__>> menus;
};

MenuTable& menus() {
  static MenuTable t;
  return t;
}

bool liveMenu(HMENU menu) {
  std::lock_guard<std::mutex> guard(menus().mutex);
  return menus().menus.count(menu) != 0;
}

WindowTable& table() {
  static WindowTable t;
  return t;
}

HWND__* find(HWND window) {
  auto it = table().windows.find(window);
  return it == table().windows.end() ? nullptr : it->second.get();
}

}  // namespace

HWND platformCreateWindow(WNDPROC procedure, void* userData) {
  auto* window = new (std::nothrow) HWND__;
  if (window == nullptr) return nullptr;
  window->procedure = procedure;
  window->userData = userData;
  window->object.reset(new (std::nothrow) CWnd(window));
  if (!window->object) {
    delete window;
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(table().mutex);
  table().windows.emplace(window, std::unique_ptr<HWND__>(window));
  return window;
}

void platformDestroyWindow(HWND window) {
  std::unique_ptr<HWND__> doomed;
  {
    std::lock_guard<std::mutex> guard(table().mutex);
    auto it = table().windows.find(window);
    if (it == table().windows.end()) return;
    doomed = std::move(it->second);
    table().windows.erase(it);
  }
}

void* platformWindowUserData(HWND window) {
  std::lock_guard<std::mutex> guard(table().mutex);
  HWND__* w = find(window);
  return w == nullptr ? nullptr : w->userData;
}

BOOL platformTakeMessage(HWND window, MSG* out) {
  std::lock_guard<std::mutex> guard(table().mutex);
  HWND__* w = find(window);
  if (w == nullptr || w->queue.empty() || out == nullptr) return FALSE;
  *out = w->queue.front();
  w->queue.pop_front();
  return TRUE;
}

UINT platformQueuedMessages(HWND window) {
  std::lock_guard<std::mutex> guard(table().mutex);
  HWND__* w = find(window);
  return w == nullptr ? 0 : static_cast<UINT>(w->queue.size());
}

void platformSetCursorPos(LONG x, LONG y) {
  std::lock_guard<std::mutex> guard(table().mutex);
  table().cursor = POINT{x, y};
}

void platformSetMenuDriver(const PlatformMenuDriver* driver) {
  std::lock_guard<std::mutex> guard(table().mutex);
  table().hasDriver = driver != nullptr && driver->pick != nullptr;
  if (table().hasDriver) table().driver = *driver;
}

BOOL IsWindow(HWND window) {
  std::lock_guard<std::mutex> guard(table().mutex);
  return find(window) != nullptr ? TRUE : FALSE;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> guard(table().mutex);
  HWND__* w = find(window);
  if (w == nullptr) return FALSE;
  w->queue.push_back(MSG{window, message, wParam, lParam});
  return TRUE;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC procedure = nullptr;
  {
    std::lock_guard<std::mutex> guard(table().mutex);
    HWND__* w = find(window);
    if (w == nullptr) return 0;
    procedure = w->procedure;
  }
  // Called outside the table lock: the procedure may post or send again.
  return procedure == nullptr ? 0 : procedure(window, message, wParam, lParam);
}

BOOL GetCursorPos(POINT* out) {
  if (out == nullptr) return FALSE;
  std::lock_guard<std::mutex> guard(table().mutex);
  *out = table().cursor;
  return TRUE;
}

HMENU CreatePopupMenu() {
  auto* menu = new (std::nothrow) HMENU__;
  if (menu == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(menus().mutex);
  menus().menus.emplace(menu, std::unique_ptr<HMENU__>(menu));
  return menu;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, const WCHAR* text) {
  if (!liveMenu(menu)) return FALSE;
  const bool separator = (flags & MF_SEPARATOR) != 0;
  menu->items.push_back(HMENU__::Item{flags, id, separator || text == nullptr ? u"" : text, separator});
  return TRUE;
}

BOOL CheckMenuItem(HMENU menu, UINT id, UINT check) {
  if (!liveMenu(menu)) return FALSE;
  for (auto& item : menu->items) {
    if ((item.flags & MF_POPUP) == 0 && item.id == id) {
      item.flags = (item.flags & ~MF_CHECKED) | (check & MF_CHECKED);
      return TRUE;
    }
  }
  return FALSE;
}

BOOL DestroyMenu(HMENU menu) {
  std::unique_ptr<HMENU__> doomed;
  {
    std::lock_guard<std::mutex> guard(menus().mutex);
    auto it = menus().menus.find(menu);
    if (it == menus().menus.end()) return FALSE;
    doomed = std::move(it->second);
    menus().menus.erase(it);
  }
  for (auto& item : doomed->items) {
    if ((item.flags & MF_POPUP) != 0) DestroyMenu(reinterpret_cast<HMENU>(item.id));
  }
  return TRUE;
}

int GetMenuItemCount(HMENU menu) { return !liveMenu(menu) ? -1 : static_cast<int>(menu->items.size()); }

BOOL platformGetMenuItem(HMENU menu, int index, PlatformMenuItem* out) {
  if (!liveMenu(menu) || out == nullptr || index < 0 || index >= static_cast<int>(menu->items.size())) return FALSE;
  const auto& item = menu->items[static_cast<size_t>(index)];
  *out = PlatformMenuItem{item.flags, item.id, item.separator ? nullptr : item.text.c_str()};
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (!liveMenu(menu)) return FALSE;
  PlatformMenuDriver driver{};
  {
    std::lock_guard<std::mutex> guard(table().mutex);
    if (!table().hasDriver) return FALSE;
    driver = table().driver;
  }
  const UINT command = driver.pick(driver.context, menu, flags, x, y);
  if ((flags & TPM_RETURNCMD) != 0) return static_cast<BOOL>(command);
  if (command == 0) return FALSE;
  PostMessageW(owner, WM_COMMAND, command, 0);
  return TRUE;
}

CWnd* CWnd::FromHandle(HWND window) {
  std::lock_guard<std::mutex> guard(table().mutex);
  HWND__* w = find(window);
  return w == nullptr ? nullptr : w->object.get();
}

BOOL CMenu::CreatePopupMenu() {
  DestroyMenu();
  m_hMenu = ::CreatePopupMenu();
  return m_hMenu != nullptr ? TRUE : FALSE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const WCHAR* text) { return AppendMenuW(m_hMenu, flags, id, text); }

BOOL CMenu::AppendPopup(UINT flags, CMenu* sub, const WCHAR* text) {
  if (sub == nullptr || sub->m_hMenu == nullptr) return FALSE;
  if (!AppendMenuW(m_hMenu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub->m_hMenu), text)) return FALSE;
  sub->m_hMenu = nullptr;
  return TRUE;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect) {
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner == nullptr ? nullptr : owner->m_hWnd, rect);
}

BOOL CMenu::DestroyMenu() {
  if (m_hMenu == nullptr) return FALSE;
  const BOOL done = ::DestroyMenu(m_hMenu);
  m_hMenu = nullptr;
  return done;
}
