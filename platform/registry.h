// The settings store: the registry calls the terminal makes, over one INI-style file
// <ConfigFolder>/registry.ini.
//
// Keys and values behave as in the Windows registry: names are compared without regard to case
// and keep the case they were created with; a key cannot be deleted while it has sub-keys.
// Enumeration by index follows the case-folded names in sorted order, so it is the same in every
// run. Empty path components ("a\\b", a trailing backslash) are skipped.
//
// Every write goes to the file at once (temporary file, fsync, atomic rename) under an advisory
// lock on registry.ini.lock, and every call first re-reads the file when it changed on disk, so
// the installer can read and write beside a running terminal and all threads see a write at
// once. A file that cannot be read as a settings file is logged and treated as empty; it is kept
// aside as registry.ini.corrupt-<seconds> before the first write replaces it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/wintypes.h"

struct HKEY__;
using HKEY = HKEY__*;
using REGSAM = DWORD;

// The root that holds every setting.
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u));
// There is no machine-wide store here: this root holds no keys and cannot be written (the
// installer only asks whether an old key exists under it).
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u));

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;
inline constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;
inline constexpr LONG ERROR_KEY_DELETED = 1018;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Access rights, options, classes and security attributes are accepted and ignored: every key
// is readable and writable by this user only (the file is mode 0600).

// Opens subKey below hKey, creating it and any missing keys on the way. *disposition (when not
// null) tells whether the key was new. subKey "" opens hKey itself again.
LONG RegCreateKeyEx(HKEY hKey, const char* subKey, DWORD reserved, const char* keyClass, DWORD options,
                    REGSAM samDesired, const void* securityAttributes, HKEY* result, DWORD* disposition);
// Opens an existing key; ERROR_FILE_NOT_FOUND (and *result null) when it does not exist.
LONG RegOpenKeyEx(HKEY hKey, const char* subKey, DWORD options, REGSAM samDesired, HKEY* result);
LONG RegCloseKey(HKEY hKey);

// data null: only *type and the size in *dataSize. A buffer smaller than the value:
// ERROR_MORE_DATA with the size needed in *dataSize. valueName null or "": the key's default value.
LONG RegQueryValueEx(HKEY hKey, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);
// RegOpenKeyEx, RegQueryValueEx and RegCloseKey in one step, with one look at the file: for a
// value read often (the printer each slip names).
LONG RegReadValue(HKEY hKey, const char* subKey, const char* valueName, DWORD* type, BYTE* data, DWORD* dataSize);
// Stores dataSize bytes as given (a REG_SZ text includes its NUL when the caller counts it).
LONG RegSetValueEx(HKEY hKey, const char* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);

// Name of the index-th sub-key. *nameSize: in, the buffer's size in characters with the NUL;
// out, the name's length without it. ERROR_MORE_DATA when the name does not fit,
// ERROR_NO_MORE_ITEMS past the last one.
LONG RegEnumKeyEx(HKEY hKey, DWORD index, char* name, DWORD* nameSize, DWORD* reserved = nullptr,
                  char* keyClass = nullptr, DWORD* classSize = nullptr, void* lastWriteTime = nullptr);
// Name (and, when asked, type and data) of the index-th value; sizes as above.
LONG RegEnumValue(HKEY hKey, DWORD index, char* valueName, DWORD* valueNameSize, DWORD* reserved = nullptr,
                  DWORD* type = nullptr, BYTE* data = nullptr, DWORD* dataSize = nullptr);

LONG RegDeleteValue(HKEY hKey, const char* valueName);
// Deletes a key without sub-keys (ERROR_ACCESS_DENIED while it has some: callers delete trees
// from the leaves up). An empty subKey is refused.
LONG RegDeleteKey(HKEY hKey, const char* subKey);

namespace platform {

// The settings file of the current configuration folder.
std::filesystem::path RegistryFile();
// Handles opened and not yet closed (wrappers must close what they open).
size_t RegistryOpenHandleCount();
// Forgets the cached contents and closes every handle (between tests).
void ResetRegistryForTests();

}  // namespace platform
