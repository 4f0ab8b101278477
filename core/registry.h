// CRegistry: one open key of the settings store. Made on the stack by the routine that needs it;
// every failure is reported by its result (0 or an empty text), never by a message.
#pragma once

#include <string>

#include "platform/registry.h"
#include "platform/wintypes.h"

// 1 when root\path can be opened; nothing stays open.
BOOL RegistryKeyExists(HKEY root, const char* path);
inline BOOL RegistryKeyExists(HKEY root, const std::string& path) { return RegistryKeyExists(root, path.c_str()); }

class CRegistry {
public:
    // Longest sub-key or value name an enumeration returns, the NUL included.
    static constexpr DWORD kNameBuffer = 260;
    // A DWORD default that stands for "none": it is returned but never written.
    static constexpr DWORD kNoDefault = 57072;

    CRegistry();
    // Opens (create set: creates) basePath\subKey below root at once.
    CRegistry(HKEY root, const char* basePath, const char* subKey, BOOL create);
    // A second handle on the other's open key.
    CRegistry(const CRegistry& other);
    CRegistry& operator=(const CRegistry&) = delete;
    virtual ~CRegistry();

    // 1 when the key is open; the key path becomes basePath and the enumeration restarts.
    BOOL Open(HKEY root, const char* basePath, const char* subKey, int create);
    BOOL Open(HKEY root, const std::string& basePath, const std::string& subKey, int create) {
        return Open(root, basePath.c_str(), subKey.c_str(), create);
    }
    // 1 when a key was open.
    BOOL Close();
    // Mode 0: name below the open key replaces it; mode 1: keyPath\name below the root.
    BOOL OpenSubKey(const char* name, int mode);
    BOOL SubKeyExists(const char* name);
    DWORD GetDisposition() const { return m_dwDisposition; }

    std::string ReadString(const char* name);
    std::string ReadString(const std::string& name) { return ReadString(name.c_str()); }
    // Opens root\basePath\subKey (never creates) and reads name; a missing value with a default
    // stores the default and returns it.
    std::string ReadStringDefault(HKEY root, const char* basePath, const char* subKey, const char* name,
                                  const char* defaultText);
    BOOL WriteString(const char* name, const char* text);
    BOOL WriteString(const std::string& name, const std::string& text) {
        return WriteString(name.c_str(), text.c_str());
    }
    DWORD ReadDwordDefault(const char* name, DWORD defaultValue);
    BOOL WriteDword(const char* name, DWORD value);
    // *size: in the buffer's size, out the bytes stored.
    BOOL ReadBinary(const char* name, void* buffer, DWORD* size);
    BOOL WriteBinary(const char* name, const void* data, DWORD size);
    BOOL ValueExists(const char* name);
    BOOL DeleteValue(const char* name);
    BOOL DeleteValue(const std::string& name) { return DeleteValue(name.c_str()); }

    // Sub-key at the enumeration index; the index advances on success.
    BOOL EnumSubKey(std::string& name);
    // Sub-key 0 (the index stays 0).
    BOOL EnumFirstSubKey(std::string& name);
    // Sub-key at position (the index stays there).
    BOOL EnumSubKeyAt(std::string& name, int position);
    BOOL EnumFirstValue(std::string& name);
    BOOL EnumNextValue(std::string& name);

    // Deletes name and everything below it, below the open key.
    BOOL DeleteKey(const char* name);
    static BOOL DeleteKeyTree(HKEY parent, const char* name);

    HKEY GetKey() const { return m_hKey; }
    const std::string& GetKeyPath() const { return m_strKeyPath; }

private:
    BOOL OpenFull(const std::string& fullPath, int create);
    // Name of the sub-key (or value) at position; empty and 0 when there is none.
    BOOL EnumName(bool value, int position, std::string& name);

    HKEY m_hKey = nullptr;
    HKEY m_hRootKey = nullptr;
    std::string m_strKeyPath;
    DWORD m_dwDisposition = 0;
    int32_t m_nIndex = 0;
    std::string m_strRelativeKey;
};
