// A fresh $ZORTCO_HOME for one test: a private temporary folder, removed afterwards, with the
// previous value of the variable put back.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/printer.h"

class TempHome {
public:
    TempHome() {
        if (const char* old = std::getenv("ZORTCO_HOME")) m_previous = old;
        std::string templ = (std::filesystem::temp_directory_path() / "zortco-test-XXXXXX").string();
        if (::mkdtemp(templ.data()) != nullptr) m_path = templ;
        ::setenv("ZORTCO_HOME", m_path.c_str(), 1);
    }
    ~TempHome() {
        // The file printer's spooler writes no document into a folder that is going.
        platform::WaitForSpooler();
        if (m_previous) ::setenv("ZORTCO_HOME", m_previous->c_str(), 1);
        else ::unsetenv("ZORTCO_HOME");
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::optional<std::string> m_previous;
};
