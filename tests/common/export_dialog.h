// A report exported as the dealer exports it: choose() picks the menu item, the save dialog
// (default name fileName, extension ".csv.txt") answers path, and the file's bytes come back (none
// when it could not be written).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/commondlg.h"

namespace exporttest {

inline std::string ExportThroughDialog(const std::filesystem::path& path, const std::string& fileName,
                                       const std::function<void()>& choose) {
    platform::SetFileDialogHook([&](const platform::FileDialogRequest& r) {
        EXPECT_EQ(r.fileName, fileName);
        EXPECT_EQ(r.defExt, ".csv.txt");
        return platform::FileDialogAnswer{true, path.string(), 1};
    });
    choose();
    platform::SetFileDialogHook(nullptr);
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace exporttest
