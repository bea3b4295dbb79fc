// Shell and HTML Help entry points of the platform layer. Nothing is opened
// and no process is started here: every call is recorded, so that a host or
// a test can see what the module asked for, and answers what was set with
// platformSetShellAnswers (by default: ShellExecuteW finds no handler and
// HtmlHelpW opens no window). The record has a lock of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/export.h"
#include "platform/win_types.h"
#include "platform/win_window.h"

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;

constexpr INT SW_SHOWNORMAL = 1;
constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
// ShellExecuteW's answer when no program is associated with the file.
constexpr intptr_t SE_ERR_NOASSOC = 31;

extern "C" {
// Records {window, operation, file, parameters, folder, show}; answers the set
// shell result (SE_ERR_NOASSOC unless changed). Null texts are recorded empty.
ZPLATFORM_API HINSTANCE ShellExecuteW(HWND window, const WCHAR* operation, const WCHAR* file,
                                      const WCHAR* parameters, const WCHAR* folder, INT show);
// Records {caller, file, command, data}; answers the set help window (null
// unless changed).
ZPLATFORM_API HWND HtmlHelpW(HWND caller, const WCHAR* file, UINT command, uintptr_t data);
}

enum class ShellRequestKind { kShellExecute, kHtmlHelp };

struct ShellRequest {
  ShellRequestKind kind = ShellRequestKind::kShellExecute;
  HWND window = nullptr;
  std::u16string operation;  // ShellExecuteW only
  std::u16string file;
  std::u16string parameters;  // ShellExecuteW only
  std::u16string folder;      // ShellExecuteW only
  INT show = 0;               // ShellExecuteW only
  UINT command = 0;           // HtmlHelpW only
  uintptr_t data = 0;         // HtmlHelpW only
};

// The recorded requests, oldest first; index past the end → false.
ZPLATFORM_API size_t platformShellRequestCount();
ZPLATFORM_API bool platformShellRequest(size_t index, ShellRequest* out);
// Forgets the record and restores the default answers.
ZPLATFORM_API void platformResetShell();
// The answers of the following calls.
ZPLATFORM_API void platformSetShellAnswers(intptr_t shellResult, HWND helpWindow);
