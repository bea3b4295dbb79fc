// The library log's process-wide state and its one-time opening.
#include "foundation/rule_log.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "foundation/foundation_texts.h"
#include "foundation/registry_settings.h"

namespace {

struct RuleLogState {
  std::atomic<FILE*> stream{nullptr};
  // The module's own copy of VcaLogPath, kept for the life of the process.
  std::string folder;
  uint32_t level = 0;
  std::atomic<bool> registryRead{false};
  std::string fileName;
  // Serialises the first call against others arriving at the same moment.
  std::mutex openMutex;
};

RuleLogState& state() {
  // Never destroyed: the stream stays open to the end. Built in the module's
  // own storage rather than on the heap, so a host that unloads the module is
  // left with no block that nothing refers to.
  alignas(RuleLogState) static unsigned char storage[sizeof(RuleLogState)];
  static RuleLogState* s = new (storage) RuleLogState;
  return *s;
}

void openOnce(RuleLogState& s) {
  s.level = getVcaLogLevel();
  if ((s.level & kRuleLogLevelBit) == 0) return;
  char path[kLogPathBufferSize];
  getVcaLogPath(path, sizeof(path));
  // An empty text keeps the folder as it was (none at the first call).
  if (path[0] != '\0') s.folder = path;
  if (s.folder.empty()) return;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char name[kRuleLogNameSize];
  if (!buildRuleLogName(name, sizeof(name), s.folder.c_str(), now)) return;
  FILE* file = std::fopen(name, foundation_texts::kRuleLogOpenMode);
  if (file == nullptr) return;
  s.fileName = name;
  s.stream.store(file, std::memory_order_release);
}

}  // namespace

bool buildRuleLogName(char* out, size_t size, const char* folder, const SYSTEMTIME& t) {
  if (out == nullptr || size == 0 || folder == nullptr) return false;
  const int n = std::snprintf(out, size, foundation_texts::kRuleLogNamePattern, folder, t.wYear, t.wMonth, t.wDay,
                              t.wHour, t.wMinute, t.wSecond);
  if (n < 0 || static_cast<size_t>(n) >= size) {
    out[0] = '\0';
    return false;
  }
  return true;
}

bool vcaLogIsOn(int /*level*/) {
  RuleLogState& s = state();
  if (!s.registryRead.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> guard(s.openMutex);
    if (!s.registryRead.load(std::memory_order_relaxed)) {
      openOnce(s);
      s.registryRead.store(true, std::memory_order_release);
    }
  }
  return s.stream.load(std::memory_order_acquire) != nullptr;
}

int vcaLogPrintf(const char* format, ...) {
  FILE* file = state().stream.load(std::memory_order_acquire);
  if (file == nullptr || format == nullptr) return 0;
  va_list args;
  va_start(args, format);
  std::vfprintf(file, format, args);
  va_end(args);
  std::fflush(file);
  return 1;
}

int vcaLogWrite(const char* text) {
  FILE* file = state().stream.load(std::memory_order_acquire);
  if (file == nullptr || text == nullptr) return 0;
  std::fputs(text, file);
  std::fflush(file);
  return 1;
}

int vcaLogSprintf(char* buffer, size_t size, const char* format, ...) {
  if (buffer == nullptr || size == 0 || format == nullptr) return -1;
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, size, format, args);
  va_end(args);
  if (n < 0) {
    buffer[0] = '\0';
    return -1;
  }
  return static_cast<size_t>(n) < size ? n : -1;
}

namespace rule_log {

void resetForTest() {
  RuleLogState& s = state();
  std::lock_guard<std::mutex> guard(s.openMutex);
  if (FILE* file = s.stream.exchange(nullptr)) std::fclose(file);
  s.folder.clear();
  s.fileName.clear();
  s.level = 0;
  s.registryRead.store(false);
}

const char* openFileName() { return state().fileName.c_str(); }

}  // namespace rule_log
