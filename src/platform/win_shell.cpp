// Recording stand-ins for the shell and HTML Help entry points.
#include "platform/win_shell.h"

#include <mutex>
#include <vector>

namespace {
struct ShellRecord {
  std::mutex lock;
  std::vector<ShellRequest> requests;
  intptr_t shellResult = SE_ERR_NOASSOC;
  HWND helpWindow = nullptr;
};

ShellRecord& record() {
  static ShellRecord instance;
  return instance;
}

std::u16string textOf(const WCHAR* text) { return text != nullptr ? std::u16string(text) : std::u16string(); }
}  // namespace

HINSTANCE ShellExecuteW(HWND window, const WCHAR* operation, const WCHAR* file, const WCHAR* parameters,
                        const WCHAR* folder, INT show) {
  ShellRequest request;
  request.kind = ShellRequestKind::kShellExecute;
  request.window = window;
  request.operation = textOf(operation);
  request.file = textOf(file);
  request.parameters = textOf(parameters);
  request.folder = textOf(folder);
  request.show = show;
  ShellRecord& r = record();
  std::lock_guard<std::mutex> guard(r.lock);
  r.requests.push_back(std::move(request));
  return reinterpret_cast<HINSTANCE>(r.shellResult);
}

HWND HtmlHelpW(HWND caller, const WCHAR* file, UINT command, uintptr_t data) {
  ShellRequest request;
  request.kind = ShellRequestKind::kHtmlHelp;
  request.window = caller;
  request.file = textOf(file);
  request.command = command;
  request.data = data;
  ShellRecord& r = record();
  std::lock_guard<std::mutex> guard(r.lock);
  r.requests.push_back(std::move(request));
  return r.helpWindow;
}

size_t platformShellRequestCount() {
  ShellRecord& r = record();
  std::lock_guard<std::mutex> guard(r.lock);
  return r.requests.size();
}

bool platformShellRequest(size_t index, ShellRequest* out) {
  ShellRecord& r = record();
  std::lock_guard<std::mutex> guard(r.lock);
  if (out == nullptr || index >= r.requests.size()) return false;
  *out = r.requests[index];
  return true;
}

void platformResetShell() {
  ShellRecord& r = record();
  std::lock_guard<std::mutex> guard(r.lock);
  r.requests.clear();
  r.shellResult = SE_ERR_NOASSOC;
  r.helpWindow = nullptr;
}

void platformSetShellAnswers(intptr_t shellResult, HWND helpWindow) {
  ShellRecord& r = record();
  std::lock_guard<std::mutex> guard(r.lock);
  r.shellResult = shellResult;
  r.helpWindow = helpWindow;
}
