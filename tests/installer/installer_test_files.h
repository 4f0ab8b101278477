// Shared equipment of the installer's suite: small files written and read back, a folder's tree,
// HOME with the XDG folders pointed into the run-time root for one test, the installer's resources.
#pragma once

#include <stdlib.h>

#include <QByteArray>
#include <QCryptographicHash>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "installer/installerresources.h"
#include "platform/instance.h"
#include "platform/msgbox.h"
#include "platform/resource.h"

namespace installertest {

inline void Write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

inline std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every entry under root with its size (-1 for a folder). The terminal's lock file is left out:
// the open dialog takes that lock as a terminal does, and its file is no part of what an
// installation changes.
inline std::map<std::string, long long> Tree(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::map<std::string, long long> tree;
    std::error_code ec;
    const std::string terminalLock = "run/" + std::string(platform::kInstanceLockName) + ".lock";
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (fs::relative(it->path(), root).string() == terminalLock) continue;
        tree[fs::relative(it->path(), root).string()] =
            it->is_directory() ? -1 : static_cast<long long>(it->file_size());
    }
    return tree;
}

// An installation package as scripts/package lays it out, with its manifest.
inline void MakePackage(const std::filesystem::path& dir, const std::map<std::string, std::string>& files) {
    std::ofstream manifest(dir / installer::kManifestName);
    for (const auto& [path, text] : files) {
        Write(dir / path, text);
        const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256);
        manifest << hash.toHex().toStdString() << ' ' << text.size() << ' ' << path << '\n';
    }
}

// HOME and the XDG data and configuration folders under home for the object's life.
class ProfileEnv {
public:
    explicit ProfileEnv(const std::filesystem::path& home) {
        std::filesystem::create_directories(home);
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            const char* old = std::getenv(name);
            m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    }
    ~ProfileEnv() {
        for (const auto& [name, value] : m_saved) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }
    ProfileEnv(const ProfileEnv&) = delete;
    ProfileEnv& operator=(const ProfileEnv&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// The installer's resources in place of the terminal's, and its boxes answered OK and recorded,
// for the object's life.
class InstallerResources {
public:
    InstallerResources() : m_previous(platform::ResourceSource()) {
        installer::InstallResources();
        platform::ClearMessageBoxRecords();
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
    }
    ~InstallerResources() {
        platform::ClearMessageBoxHook();
        platform::SetResourceSource(m_previous);
    }
    InstallerResources(const InstallerResources&) = delete;
    InstallerResources& operator=(const InstallerResources&) = delete;

private:
    const platform::IResourceSource* m_previous;
};

}  // namespace installertest
