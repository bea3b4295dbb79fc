// Registry readers over the three settings keys.
#include "foundation/registry_settings.h"

#include "foundation/foundation_texts.h"

// Looks a value up by name in an ordered list of registry keys and gives back the first usable
// hit, as a number or as text in the caller's buffer. The two readers take the key list as a
// parameter; the getters at the end bind them to this table and to fixed value names. Order is
// priority: the per-user key stands first, so a usable value there hides the same name in the
// machine-wide keys. Nothing is cached, so each call reads the registry again.
const SettingsKey settingsKeys[kSettingsKeyCount] = {
    {HKEY_CURRENT_USER, foundation_texts::kKeyVca},
    {HKEY_LOCAL_MACHINE, foundation_texts::kKeyVelanode},
    {HKEY_LOCAL_MACHINE, foundation_texts::kKeyVelanode5},
};

uint32_t readRegistryDword(std::span<const SettingsKey> keys, const char* valueName) {
  for (const SettingsKey& entry : keys) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(entry.root, entry.subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof(value);
    // size goes in as the room in value and comes back as the stored size, which the test below
    // compares.
    const LONG status = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    (void)RegCloseKey(key);
    if (status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value)) return value;
  }
  return 0;
}

char* readRegistryString(std::span<const SettingsKey> keys, const char* valueName, char* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return buffer;
  buffer[0] = '\0';
  for (const SettingsKey& entry : keys) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(entry.root, entry.subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    DWORD type = REG_NONE;
    // Set afresh for each key, because the query overwrites it with the stored size.
    DWORD got = size;
    const LONG status = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &got);
    (void)RegCloseKey(key);
    if (status == ERROR_SUCCESS && type == REG_SZ) {
      // The registry hands back a string exactly as stored, which need not
      // carry its terminator: end the text at the stored size, and pass over a
      // string that leaves no room for one.
      if (got < size) {
        buffer[got] = '\0';
        return buffer;
      }
      // Here got equals size. With size 4, a stored "abc" plus its zero is accepted, while "abcd"
      // without one is passed over.
      if (buffer[size - 1] == '\0') return buffer;
    }
    // A rejected value may already have left bytes in the buffer; without this they could be
    // returned as the result.
    buffer[0] = '\0';
  }
  return buffer;
}

uint32_t getVcaLogLevel() { return readRegistryDword(settingsKeys, foundation_texts::kVcaLogLevel); }

char* getVcaLogPath(char* buffer, uint32_t size) {
  return readRegistryString(settingsKeys, foundation_texts::kVcaLogPath, buffer, size);
}

char* getVcaPluginPathOverride(char* buffer, uint32_t size) {
  return readRegistryString(settingsKeys, foundation_texts::kVcaPluginPathOverride, buffer, size);
}
