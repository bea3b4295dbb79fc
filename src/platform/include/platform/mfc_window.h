// Child controls, window texts and GDI text extents of the platform layer.
//
// A control is a window the layer makes for a dialog (or a test): it keeps
// its text, client size, font, id, parent and enabled state, and answers
// WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH, WM_SETFONT and WM_GETFONT through
// its own procedure, as Windows controls do. Text extents come from Cairo with
// fontconfig and FreeType ("Arial", and the dialog face "MS Sans Serif",
// resolve to the metric-compatible Liberation Sans); a fixed-metrics font
// gives every character the same advance and height, for exact tests.
//
// Controls have a table with its own lock; fonts and device contexts are
// plain objects owned by whoever created them.
#pragma once
#include "platform/export.h"
#include "platform/win_types.h"
#include "platform/win_window.h"

struct HFONT__;
using HFONT = HFONT__*;
struct HDC__;
using HDC = HDC__*;
using HGDIOBJ = void*;

struct SIZE {
  LONG cx;
  LONG cy;
};

constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;

// Window style bits the dialog code reads.
constexpr DWORD WS_DISABLED = 0x08000000;

// Longest text a control keeps (characters); longer texts are cut.
inline constexpr int kPlatformMaxWindowText = 4096;

extern "C" {
// A control of `width` x `height` pixels with the id, text (null: empty) and
// parent (may be null: a top-level window such as a dialog). Null when it
// cannot be made. The caller destroys it with platformDestroyControl.
ZPLATFORM_API HWND platformCreateControl(HWND parent, int id, const WCHAR* text, LONG width, LONG height);
// Destroys a control made by platformCreateControl; other handles are left
// alone. The font set into it stays its creator's.
ZPLATFORM_API void platformDestroyControl(HWND control);
// Changes the client size of a control; FALSE for another window.
ZPLATFORM_API BOOL platformSetClientSize(HWND control, LONG width, LONG height);

// Sends WM_SETTEXT: a control copies the text (null: empty).
ZPLATFORM_API BOOL SetWindowTextW(HWND window, const WCHAR* text);
// Copies at most capacity - 1 characters and a terminator; returns the
// characters copied (0 for an unknown window, a null buffer or capacity 0).
ZPLATFORM_API int GetWindowTextW(HWND window, WCHAR* out, int capacity);
ZPLATFORM_API int GetWindowTextLengthW(HWND window);
// A control's client rectangle (0, 0, width, height); FALSE and an empty
// rectangle for other windows.
ZPLATFORM_API BOOL GetClientRect(HWND window, RECT* out);
// Returns TRUE when the window was disabled before, as Windows does.
ZPLATFORM_API BOOL EnableWindow(HWND window, BOOL enable);
ZPLATFORM_API BOOL IsWindowEnabled(HWND window);
// The child control of `dialog` with the id; null when there is none.
ZPLATFORM_API HWND GetDlgItem(HWND dialog, int id);
ZPLATFORM_API int GetDlgCtrlID(HWND control);
ZPLATFORM_API BOOL SetDlgItemTextW(HWND dialog, int id, const WCHAR* text);
ZPLATFORM_API UINT GetDlgItemTextW(HWND dialog, int id, WCHAR* out, int capacity);

// A font of the face (UTF-16 family name) with the given character height in
// pixels (a negative height as GDI's LOGFONT writes it counts the same). Null
// for a null face or a height of 0.
ZPLATFORM_API HFONT platformCreateFont(const WCHAR* face, LONG pixelHeight);
// A font whose every character is `advance` pixels wide and `height` high.
ZPLATFORM_API HFONT platformCreateFixedFont(LONG advance, LONG height);
// The font a device context has before one is selected (Arial, 16 pixels).
ZPLATFORM_API HFONT platformSystemFont();
// Deletes a font made above; FALSE for null, the system font or an unknown
// object.
ZPLATFORM_API BOOL DeleteObject(HGDIOBJ object);

// A device context for the window's client area; released with ReleaseDC.
ZPLATFORM_API HDC GetDC(HWND window);
ZPLATFORM_API int ReleaseDC(HWND window, HDC context);
// Selects a font into the context and returns the previous one (null for a
// null context or object).
ZPLATFORM_API HGDIOBJ SelectObject(HDC context, HGDIOBJ object);
// Width (sum of advances) and height (ascent plus descent) of the first
// `count` characters in the selected font, in whole pixels. FALSE for a null
// context, text or size, or a negative count.
ZPLATFORM_API BOOL GetTextExtentPoint32W(HDC context, const WCHAR* text, int count, SIZE* size);
}
