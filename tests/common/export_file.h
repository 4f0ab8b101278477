// An export as the user makes it: the Save As dialog answered with a path in a private temporary
// folder (removed afterwards), the action that asks for it, and the bytes the file then holds.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/commondlg.h"

class ExportFolder {
public:
    ExportFolder() {
        std::string templ = (std::filesystem::temp_directory_path() / "zortco-export-XXXXXX").string();
        if (::mkdtemp(templ.data()) != nullptr) m_path = templ;
    }
    ~ExportFolder() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    ExportFolder(const ExportFolder&) = delete;
    ExportFolder& operator=(const ExportFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // act() exports; the dialog is answered with name in the folder (ExportThroughDialog).
    std::string Export(const std::string& name, const std::string& fileName, const std::function<void()>& act) const;

private:
    std::filesystem::path m_path;
};

// act() exports; the dialog, which must offer fileName with the exports' extension and filter, is
// answered with file. The file's bytes ("" when none was written).
inline std::string ExportThroughDialog(const std::filesystem::path& file, const std::string& fileName,
                                       const std::function<void()>& act) {
    platform::SetFileDialogHook([&](const platform::FileDialogRequest& r) {
        EXPECT_EQ(r.fileName, fileName);
        EXPECT_EQ(r.defExt, ".csv.txt");
        EXPECT_EQ(r.filter, "Text Files (*.txt)|*.txt|Comma Separated Files (*.csv)|*.csv||");
        return platform::FileDialogAnswer{true, file.string(), 1};
    });
    act();
    platform::SetFileDialogHook(nullptr);
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string ExportFolder::Export(const std::string& name, const std::string& fileName,
                                        const std::function<void()>& act) const {
    return ExportThroughDialog(m_path / name, fileName, act);
}
