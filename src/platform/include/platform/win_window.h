// Window handles, message queues, the cursor and popup menus of the platform
// layer, with the small MFC window and menu wrappers the plug-in uses.
//
// A host creates a window through platformCreateWindow with a procedure.
// PostMessageW queues a message for the window and the host drains the queue
// (platformTakeMessage) and hands each message on, usually to the plug-in's
// onMessage; SendMessageW calls the procedure at once. The cursor is a value
// the host or a test sets. A popup menu asks an installed menu driver which
// command to pick; without a driver it picks nothing.
//
// All functions run on the caller's thread; the window table has a lock of
// its own, so posting from one thread while another drains is safe.
#pragma once
#include "platform/export.h"
#include "platform/win_types.h"

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct POINT {
  LONG x;
  LONG y;
};

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

struct HMENU__;
using HMENU = HMENU__*;
using UINT_PTR = uintptr_t;

// Menu item flags (AppendMenuW) and TrackPopupMenu flags.
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RETURNCMD = 0x0100;

// One entry of a popup menu as a driver sees it.
struct PlatformMenuItem {
  UINT flags;
  UINT_PTR id;        // command id, or the submenu's HMENU for MF_POPUP
  const WCHAR* text;  // null for a separator
};

// Installed by a host or a test to answer popup menus. `pick` receives the
// menu, the flags and position TrackPopupMenu got, and returns the chosen
// command id, or 0 for none.
struct PlatformMenuDriver {
  void* context;
  UINT (*pick)(void* context, HMENU menu, UINT flags, int x, int y);
};

extern "C" {
// --- host side ---
// A new window with its procedure (may be null: SendMessageW then answers 0)
// and an empty queue; null when it cannot be allocated.
ZPLATFORM_API HWND platformCreateWindow(WNDPROC procedure, void* userData);
// Frees the window and drops its queue. The window's MFC object goes with it.
ZPLATFORM_API void platformDestroyWindow(HWND window);
ZPLATFORM_API void* platformWindowUserData(HWND window);
// Takes the oldest queued message of the window into *out; FALSE when the
// queue is empty or the window is unknown.
ZPLATFORM_API BOOL platformTakeMessage(HWND window, MSG* out);
// Number of messages waiting for the window (0 for an unknown window).
ZPLATFORM_API UINT platformQueuedMessages(HWND window);
// Sets the position GetCursorPos reports (screen coordinates).
ZPLATFORM_API void platformSetCursorPos(LONG x, LONG y);
// Installs a menu driver; null removes it (menus then pick nothing).
ZPLATFORM_API void platformSetMenuDriver(const PlatformMenuDriver* driver);

// --- the Win32 names the plug-in calls ---
ZPLATFORM_API BOOL IsWindow(HWND window);
// Queues the message; FALSE for a null or unknown window (nothing queued).
ZPLATFORM_API BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window procedure at once and returns its result; 0 for a null or
// unknown window or a window without a procedure.
ZPLATFORM_API LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ZPLATFORM_API BOOL GetCursorPos(POINT* out);

ZPLATFORM_API HMENU CreatePopupMenu();
// Appends an entry; the text is copied. FALSE for a null menu.
ZPLATFORM_API BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, const WCHAR* text);
ZPLATFORM_API BOOL CheckMenuItem(HMENU menu, UINT id, UINT check);
// Frees the menu and, as Windows does, the submenus appended with MF_POPUP.
ZPLATFORM_API BOOL DestroyMenu(HMENU menu);
ZPLATFORM_API int GetMenuItemCount(HMENU menu);
// Entry `index` of the menu; FALSE when out of range. The text stays owned by
// the menu.
ZPLATFORM_API BOOL platformGetMenuItem(HMENU menu, int index, PlatformMenuItem* out);
// Asks the driver for a command. With TPM_RETURNCMD the command is returned;
// otherwise a chosen command is posted to `owner` as WM_COMMAND (the host
// passes it back later) and the result is TRUE when one was chosen.
ZPLATFORM_API BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
}

// The MFC window object of a handle. Each window has exactly one, living as
// long as the window; FromHandle of null is null.
class ZPLATFORM_API CWnd {
 public:
  explicit CWnd(HWND window = nullptr) : m_hWnd(window) {}
  virtual ~CWnd() = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  static CWnd* FromHandle(HWND window);
  [[nodiscard]] HWND GetSafeHwnd() const { return m_hWnd; }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return PostMessageW(m_hWnd, message, wParam, lParam);
  }
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageW(m_hWnd, message, wParam, lParam);
  }

  HWND m_hWnd;
};

// The MFC menu wrapper over an HMENU.
class ZPLATFORM_API CMenu {
 public:
  CMenu() = default;
  ~CMenu() { DestroyMenu(); }
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  BOOL CreatePopupMenu();
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const WCHAR* text = nullptr);
  // Appends `sub` as a popup entry; like Windows, this menu then owns and
  // destroys it, so `sub` is detached.
  BOOL AppendPopup(UINT flags, CMenu* sub, const WCHAR* text);
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect = nullptr);
  BOOL DestroyMenu();
  [[nodiscard]] HMENU GetSafeHmenu() const { return m_hMenu; }

  HMENU m_hMenu = nullptr;
};
