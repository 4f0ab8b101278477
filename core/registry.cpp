/*
 * Wraps one registry key handle with typed reads and writes, enumeration and recursive deletion. A
 * key is opened by the constructor, Open, OpenSubKey or ReadStringDefault, and the value methods
 * then work on m_hKey until Close or the destructor releases it. Sub-key and value enumeration
 * share the one index m_nIndex, so a walk over one kind must be finished before the other starts.
 * Some reads also write: a missing value can be stored with the caller's default.
 */
#include "core/registry.h"

#include <cstring>
#include <vector>

namespace {

// Joins the parts with one backslash: "A" and "B" give "A\B". A null or empty subKey adds no
// separator, so "A" stays "A", and a null basePath counts as empty.
std::string FullPath(const char* basePath, const char* subKey) {
    std::string path = basePath == nullptr ? std::string() : std::string(basePath);
    if (subKey != nullptr && *subKey != '\0') {
        path += '\\';
        path += subKey;
    }
    return path;
}

}  // namespace

BOOL RegistryKeyExists(HKEY root, const char* path) {
    if (path == nullptr) return 0;
    HKEY key = nullptr;
    // Asks for full access, so a 0 means the key could not be opened that way, whatever the
    // reason.
    if (RegOpenKeyEx(root, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 0;
    RegCloseKey(key);
    return 1;
}

CRegistry::CRegistry() = default;

// A constructor has no result to return, so after a plain open the caller learns of a failure from
// GetKey being null. The stored key path is basePath without subKey, as in Open.
CRegistry::CRegistry(HKEY root, const char* basePath, const char* subKey, BOOL create)
    : m_hRootKey(root), m_strKeyPath(basePath == nullptr ? "" : basePath) {
    const std::string full = FullPath(basePath, subKey);
    if (create) {
        RegCreateKeyEx(root, full.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &m_hKey,
                       &m_dwDisposition);
    } else if (RegOpenKeyEx(root, full.c_str(), 0, KEY_ALL_ACCESS, &m_hKey) != ERROR_SUCCESS) {
        m_hKey = nullptr;
    }
}

// Opens a handle of its own instead of copying the handle value, because both destructors close
// what they hold. A copy of a closed object stays closed.
CRegistry::CRegistry(const CRegistry& other) : m_strRelativeKey(other.m_strRelativeKey) {
    if (other.m_hKey == nullptr) return;
    HKEY key = nullptr;
    if (RegCreateKeyEx(other.m_hKey, m_strRelativeKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                       nullptr, &key, &m_dwDisposition) == ERROR_SUCCESS) {
        m_hKey = key;
        m_hRootKey = other.m_hRootKey;
    }
}

CRegistry::~CRegistry() { Close(); }

// Overwrites m_hKey without closing it, so callers must call Close first or the old handle is
// lost.
BOOL CRegistry::OpenFull(const std::string& fullPath, int create) {
    LONG rc;
    if (create) {
        rc = RegCreateKeyEx(m_hRootKey, fullPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                            &m_hKey, &m_dwDisposition);
    } else {
        rc = RegOpenKeyEx(m_hRootKey, fullPath.c_str(), 0, KEY_ALL_ACCESS, &m_hKey);
    }
    if (rc != ERROR_SUCCESS) {
        // Null marks the object as closed, which keeps Close and the destructor from releasing a
        // handle that was not opened.
        m_hKey = nullptr;
        return 0;
    }
    return 1;
}

BOOL CRegistry::Open(HKEY root, const char* basePath, const char* subKey, int create) {
    Close();
    m_hRootKey = root;
    m_strKeyPath = basePath == nullptr ? "" : basePath;
    m_nIndex = 0;
    return OpenFull(FullPath(basePath, subKey), create);
}

BOOL CRegistry::Close() {
    if (m_hKey == nullptr) return 0;
    RegCloseKey(m_hKey);
    // Clearing the handle lets the destructor run after an explicit Close without closing the key
    // twice.
    m_hKey = nullptr;
    return 1;
}

// Both modes create the key when it is missing. Mode 0 descends: from path "A", opening "X" and
// then "Y" ends at A\X\Y. Mode 1 leaves the stored path alone, so the same two calls open A\X and
// then A\Y.
BOOL CRegistry::OpenSubKey(const char* name, int mode) {
    if (name == nullptr || *name == '\0') return 0;
    if (mode == 0) {
        HKEY child = nullptr;
        if (RegCreateKeyEx(m_hKey, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &child,
                           &m_dwDisposition) != ERROR_SUCCESS) {
            return 0;
        }
        // The parent is closed only now because the child is opened relative to it; if that fails,
        // the object keeps its current key.
        Close();
        m_hKey = child;
        m_strKeyPath += '\\';
        m_strKeyPath += name;
        return 1;
    }
    if (mode == 1) {
        // The path starts at the root, so the old key is not needed. A failure here leaves no key
        // open.
        Close();
        return OpenFull(m_strKeyPath + '\\' + name, 1);
    }
    return 1;
}

BOOL CRegistry::SubKeyExists(const char* name) {
    if (name == nullptr) return 0;
    HKEY key = nullptr;
    if (RegOpenKeyEx(m_hKey, name, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 0;
    RegCloseKey(key);
    return 1;
}

std::string CRegistry::ReadString(const char* name) {
    if (name == nullptr) return {};
    DWORD type = 0;
    DWORD size = 0;
    // Size first, so a value of any length is read whole.
    if (RegQueryValueEx(m_hKey, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
    // The extra zero byte ends the text even when the value was stored without a NUL. The result
    // stops at the first NUL in the data.
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
    DWORD got = size;
    if (RegQueryValueEx(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got) !=
        ERROR_SUCCESS) {
        return {};
    }
    return std::string(buffer.data());
}

std::string CRegistry::ReadStringDefault(HKEY root, const char* basePath, const char* subKey, const char* name,
                                         const char* defaultText) {
    Close();
    m_nIndex = 0;
    m_hRootKey = root;
    m_strKeyPath = basePath == nullptr ? "" : basePath;
    // A key that cannot be opened gives an empty text, not the default; the default stands in for
    // a missing value only.
    if (!OpenFull(FullPath(basePath, subKey), 0)) return {};
    if (name == nullptr) return {};
    DWORD type = 0;
    DWORD size = 0;
    // Tests for the value separately from reading it, so a stored empty text is returned as it is
    // and not replaced by the default.
    if (RegQueryValueEx(m_hKey, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
        if (defaultText == nullptr) return {};
        WriteString(name, defaultText);
        return defaultText;
    }
    return ReadString(name);
}

BOOL CRegistry::WriteString(const char* name, const char* text) {
    if (name == nullptr || text == nullptr) return 0;
    // The terminating NUL is stored too: "abc" takes 4 bytes.
    const DWORD size = static_cast<DWORD>(std::strlen(text) + 1);
    return RegSetValueEx(m_hKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size) == ERROR_SUCCESS;
}

DWORD CRegistry::ReadDwordDefault(const char* name, DWORD defaultValue) {
    DWORD value = 0;
    DWORD size = sizeof(value);
    DWORD type = 0;
    if (name != nullptr &&
        RegQueryValueEx(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS) {
        return value;
    }
    // With a default of 5, a missing value is stored as 5 and found by the next read. With
    // kNoDefault the store stays untouched and the caller gets kNoDefault back.
    if (defaultValue != kNoDefault) WriteDword(name, defaultValue);
    return defaultValue;
}

BOOL CRegistry::WriteDword(const char* name, DWORD value) {
    if (name == nullptr) return 0;
    return RegSetValueEx(m_hKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
           ERROR_SUCCESS;
}

BOOL CRegistry::ReadBinary(const char* name, void* buffer, DWORD* size) {
    if (name == nullptr || size == nullptr) return 0;
    DWORD type = REG_BINARY;
    return RegQueryValueEx(m_hKey, name, nullptr, &type, static_cast<BYTE*>(buffer), size) == ERROR_SUCCESS;
}

BOOL CRegistry::WriteBinary(const char* name, const void* data, DWORD size) {
    // Null data is accepted with size 0, which stores an empty value.
    if (name == nullptr || (data == nullptr && size > 0)) return 0;
    return RegSetValueEx(m_hKey, name, 0, REG_BINARY, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

BOOL CRegistry::ValueExists(const char* name) {
    if (name == nullptr) return 0;
    DWORD type = 0;
    DWORD size = 0;
    return RegQueryValueEx(m_hKey, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
}

BOOL CRegistry::DeleteValue(const char* name) {
    if (name == nullptr) return 0;
    return RegDeleteValue(m_hKey, name) == ERROR_SUCCESS;
}

// Call until it returns 0; the index moves after a successful read. After EnumFirstSubKey the
// index is still 0, so the first call here gives the same name again.
BOOL CRegistry::EnumSubKey(std::string& name) {
    if (!EnumName(false, m_nIndex, name)) return 0;
    ++m_nIndex;
    return 1;
}

BOOL CRegistry::EnumFirstSubKey(std::string& name) { return EnumSubKeyAt(name, 0); }

BOOL CRegistry::EnumSubKeyAt(std::string& name, int position) {
    m_nIndex = position;
    return EnumName(false, position, name);
}

BOOL CRegistry::EnumFirstValue(std::string& name) {
    m_nIndex = 0;
    return EnumName(true, 0, name);
}

// Moves the index before reading, unlike EnumSubKey, so it continues at 1 after EnumFirstValue has
// read 0.
BOOL CRegistry::EnumNextValue(std::string& name) {
    ++m_nIndex;
    return EnumName(true, m_nIndex, name);
}

BOOL CRegistry::EnumName(bool value, int position, std::string& name) {
    char buffer[kNameBuffer] = {};
    DWORD size = kNameBuffer;
    const DWORD at = static_cast<DWORD>(position);
    // A negative position would become a huge DWORD, so it is answered as the end of the list.
    const LONG rc = position < 0 ? ERROR_NO_MORE_ITEMS
                    : value      ? RegEnumValue(m_hKey, at, buffer, &size)
                                 : RegEnumKeyEx(m_hKey, at, buffer, &size);
    if (rc != ERROR_SUCCESS) {
        name.clear();
        return 0;
    }
    name = buffer;
    return 1;
}

BOOL CRegistry::DeleteKey(const char* name) { return DeleteKeyTree(m_hKey, name); }

// Works depth first, since a registry key that still has sub-keys cannot be removed by
// RegDeleteKey.
BOOL CRegistry::DeleteKeyTree(HKEY parent, const char* name) {
    if (name == nullptr) return 0;
    HKEY key = nullptr;
    if (RegOpenKeyEx(parent, name, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 0;
    for (;;) {
        char child[kNameBuffer] = {};
        DWORD size = kNameBuffer;
        // Always position 0: each deletion moves the remaining sub-keys up.
        if (RegEnumKeyEx(key, 0, child, &size) != ERROR_SUCCESS) break;
        // Stopping here matters: a child that cannot be deleted would stay at position 0 and the
        // loop would never end. Children deleted before it stay deleted.
        if (!DeleteKeyTree(key, child)) {
            RegCloseKey(key);
            return 0;
        }
    }
    RegCloseKey(key);
    return RegDeleteKey(parent, name) == ERROR_SUCCESS;
}
