// The module's process settings: registry values looked up in a fixed list of
// three keys. VcaLogLevel and VcaLogPath switch on the two logs;
// VcaPluginPathOverride has a getter that nothing in the module calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/win_registry.h"

struct SettingsKey {
  HKEY root;
  const char* subKey;
};

inline constexpr size_t kSettingsKeyCount = 3;
// HKEY_CURRENT_USER "Software\Quelt\VCA", then HKEY_LOCAL_MACHINE
// "Software\Quelt\Velanode" and "Software\Quelt\Velanode5"; built at load time.
extern const SettingsKey settingsKeys[kSettingsKeyCount];

// Both callers of getVcaLogPath pass a buffer of this size.
inline constexpr uint32_t kLogPathBufferSize = 1024;

// The first key, in order, that holds `valueName` as a REG_DWORD gives the
// result. Keys that do not open, missing values and values of another type (or
// of another size than 4 bytes) are passed over; 0 when no key holds it. Every
// key opened is closed again.
[[nodiscard]] uint32_t readRegistryDword(std::span<const SettingsKey> keys, const char* valueName);

// The first key, in order, whose `valueName` is a REG_SZ that fits in `buffer`
// together with its terminator gives the text. The result is always `buffer`,
// terminated within its `size` bytes: the empty text when no key holds a
// fitting string. A string stored without a terminator is terminated here; one
// that fills the whole buffer without a terminator does not fit. With `size` 0
// (or a null buffer) nothing is written. Every key opened is closed again.
char* readRegistryString(std::span<const SettingsKey> keys, const char* valueName, char* buffer, uint32_t size);

// readRegistryDword of "VcaLogLevel" over settingsKeys.
[[nodiscard]] uint32_t getVcaLogLevel();
// readRegistryString of "VcaLogPath" / "VcaPluginPathOverride" over settingsKeys.
char* getVcaLogPath(char* buffer, uint32_t size);
char* getVcaPluginPathOverride(char* buffer, uint32_t size);
