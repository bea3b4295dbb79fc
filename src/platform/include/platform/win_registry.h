// Read-only registry in the Win32 shape. Values come from a text file in the
// registry export format named by the environment variable ZELMOV_REGISTRY,
// read the first time any registry call needs it; without the variable the
// registry is empty. Nothing is read from a home folder. Key paths and value
// names compare case-insensitively (ASCII), as on Windows.
//
// The file must be a regular file of at most 1 MiB (else the registry stays
// empty), in 8-bit text or in UTF-16 with a byte-order mark, as the registry
// editor writes it.
//
// File format (one item a line; ';' starts a comment line; a line ending in
// '\' continues on the next line; a leading "REGEDIT4" or "Windows Registry
// Editor ..." line is ignored):
//   [HKEY_CURRENT_USER\Software\Quelt\VCA]      key (HKCU / HKLM also accepted)
//   "VcaLogLevel"=dword:00040008                REG_DWORD, hex
//   "VcaLogPath"="/tmp/zelmov-logs"             REG_SZ, stored with its terminator;
//                                                \\ and \" are escapes
//   "Raw"=hex:01,02                              REG_BINARY bytes
//   "Raw"=hex(1):61,62                           bytes of type 1 (REG_SZ) exactly as
//                                                given, e.g. without a terminator
//   @=...                                        the key's default value
// Malformed lines are ignored.
#pragma once
#include "platform/export.h"
#include "platform/win_types.h"

struct HKEY__;
using HKEY = HKEY__*;
using REGSAM = DWORD;

// Predefined roots: fixed handle values that never collide with opened keys.
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_READ = 0x20019;

extern "C" {
// Opens `subKey` below `key` (a root or an opened key; null or "" reopens the
// key itself). ERROR_FILE_NOT_FOUND when no such key exists,
// ERROR_INVALID_HANDLE for an unknown `key`, ERROR_INVALID_PARAMETER for a null
// `result`. On success *result is a handle the caller closes with RegCloseKey.
ZPLATFORM_API LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM desired, HKEY* result);
// Queries one value of an opened key (null or "" name: the default value).
// `type` and `dataSize` may be null. With null `data`, reports the size. When
// *dataSize is smaller than the value, returns ERROR_MORE_DATA with the needed
// size in *dataSize, the type set and the buffer's contents unspecified (this
// layer leaves them untouched). A REG_SZ value is copied exactly as stored:
// one stored without a terminator arrives without one.
ZPLATFORM_API LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                                    DWORD* dataSize);
// Closes an opened key. Roots need no closing (ERROR_SUCCESS); an unknown
// handle gives ERROR_INVALID_HANDLE.
ZPLATFORM_API LONG RegCloseKey(HKEY key);

// --- test hooks (in-process; not part of the Win32 shape) ---
// Empties the registry and marks it loaded, so the file is not read later.
ZPLATFORM_API void platformRegistryClear(void);
// Empties the registry and reads the file that ZELMOV_REGISTRY names now.
ZPLATFORM_API void platformRegistryReload(void);
// Set one value, creating the key. `root` is HKEY_CURRENT_USER or
// HKEY_LOCAL_MACHINE. SetString stores the text with its terminator; SetValue
// stores `size` bytes of any type exactly as given.
ZPLATFORM_API void platformRegistrySetDword(HKEY root, const char* subKey, const char* name, DWORD value);
ZPLATFORM_API void platformRegistrySetString(HKEY root, const char* subKey, const char* name, const char* text);
ZPLATFORM_API void platformRegistrySetValue(HKEY root, const char* subKey, const char* name, DWORD type,
                                            const BYTE* data, DWORD size);

// Counts of calls since the last Clear/Reload, and keys open right now.
struct PlatformRegistryStats {
  DWORD opens;    // successful RegOpenKeyExA calls
  DWORD closes;   // successful RegCloseKey calls of opened keys
  DWORD queries;  // RegQueryValueExA calls
  DWORD openNow;  // handles opened and not closed
};
ZPLATFORM_API PlatformRegistryStats platformRegistryStats(void);
}
