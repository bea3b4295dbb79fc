// Fuzz target for the registry export reader: the input is written as the
// file ZELMOV_REGISTRY names and read again; then the log settings are read
// through the settings helpers and every value of the known keys is queried
// with buffers of several sizes. Answers must stay inside the buffer they are
// given and agree with the size query; every opened key is closed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/registry_settings.h"
#include "fuzz_scratch.h"
#include "platform/win_registry.h"

namespace {

constexpr size_t kMaxInput = 64 * 1024;
constexpr DWORD kGuard = 16;
constexpr uint8_t kFill = 0xA5;

struct Key {
  HKEY root;
  const char* path;
};
const Key kKeys[] = {{HKEY_CURRENT_USER, "Software\\Quelt\\VCA"},
                     {HKEY_LOCAL_MACHINE, "Software\\Quelt\\Velanode"},
                     {HKEY_LOCAL_MACHINE, "Software\\Quelt\\Velanode5"},
                     {HKEY_CURRENT_USER, "SOFTWARE\\quelt\\vca"}};
const char* const kValues[] = {"VcaLogLevel", "VcaLogPath", "VcaPluginPathOverride", "", nullptr, "vcaloglevel"};
constexpr DWORD kBufferSize = 1024;

// kFill bytes to compare a buffer's untouched tail with in one call.
const std::array<uint8_t, kBufferSize + kGuard> kFilled = [] {
  std::array<uint8_t, kBufferSize + kGuard> bytes{};
  bytes.fill(kFill);
  return bytes;
}();

void queryAll(HKEY key) {
  for (const char* name : kValues) {
    DWORD type = 0xFFFFFFFF;
    DWORD needed = 0;
    const LONG sized = RegQueryValueExA(key, name, nullptr, &type, nullptr, &needed);
    if (sized != ERROR_SUCCESS) continue;
    // Around the size the value needs, where a size check can be off by one.
    for (DWORD size : {DWORD{0}, needed - 1, needed, needed + 1}) {
      if (size > kBufferSize) continue;
      uint8_t buffer[kBufferSize + kGuard];
      std::memset(buffer, kFill, sizeof(buffer));
      DWORD got = size;
      DWORD gotType = 0xFFFFFFFF;
      const LONG result = RegQueryValueExA(key, name, nullptr, &gotType, buffer, &got);
      if (gotType != type) std::abort();
      if (result == ERROR_SUCCESS && (got != needed || got > size)) std::abort();
      if (result == ERROR_MORE_DATA && (got != needed || needed <= size)) std::abort();
      if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) std::abort();
      if (std::memcmp(buffer + size, kFilled.data(), sizeof(buffer) - size) != 0) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  static const std::string path = FuzzScratch::folder() + "/registry.reg";
  static const bool named = setenv("ZELMOV_REGISTRY", path.c_str(), 1) == 0;
  if (!named || !FuzzScratch::write("registry.reg", data, size)) std::abort();
  platformRegistryReload();

  (void)getVcaLogLevel();
  char folder[kLogPathBufferSize + kGuard];
  std::memset(folder, kFill, sizeof(folder));
  (void)getVcaLogPath(folder, kLogPathBufferSize);
  if (std::memchr(folder, 0, kLogPathBufferSize) == nullptr) std::abort();
  for (size_t i = kLogPathBufferSize; i < sizeof(folder); ++i) {
    if (static_cast<uint8_t>(folder[i]) != kFill) std::abort();
  }
  char small[8];
  (void)getVcaPluginPathOverride(small, sizeof(small));
  if (std::memchr(small, 0, sizeof(small)) == nullptr) std::abort();

  for (const Key& k : kKeys) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(k.root, k.path, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    queryAll(key);
    if (RegCloseKey(key) != ERROR_SUCCESS) std::abort();
  }
  if (platformRegistryStats().openNow != 0) std::abort();
  // Nothing of this input stays: libFuzzer's leak check sees the input's
  // frees match its allocations instead of re-running it to scan the heap.
  platformRegistryClear();
  return 0;
}
