// Uninstall: the terminal's settings, folders and shortcuts go after the dealer confirms.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/registry.h"
#include "installer/installerdlg.h"
#include "installer/installerresources.h"
#include "platform/controls.h"
#include "platform/drives.h"
#include "platform/msgbox.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace installer {

namespace {

constexpr const char* kUninstallerTitle = "ZORT-CO UnInstaller";

bool SameText(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal with three iterators would read past the end
    // of a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A link to a folder does not count as there. DeleteTree applies the same rule, so both agree on
// what can be removed.
bool FolderThere(const std::string& windowsPath) {
    const auto p = platform::MapPath(windowsPath);
    std::error_code ec;
    return p && fs::is_directory(fs::symlink_status(*p, ec));
}

bool FileThere(const std::string& windowsPath) {
    const auto p = platform::MapPath(windowsPath);
    std::error_code ec;
    return p && fs::is_regular_file(fs::symlink_status(*p, ec));
}

}  // namespace

// Decides whether OnUninstall may empty the working folder. An empty result means it is left
// alone.
fs::path CInstallerDlg::RecognisedWorkingFolder() {
    std::error_code ec;
    // Links are resolved here and in the home and data paths below, so the comparisons do not
    // depend on how the folder was reached.
    const fs::path cwd = fs::weakly_canonical(fs::current_path(ec), ec);
    if (cwd.empty() || cwd == cwd.root_path()) return {};
    const char* home = std::getenv("HOME");
    // The file system root and the home folder are refused before the package test, so even a
    // valid manifest lying there cannot get them emptied.
    if (home != nullptr && fs::weakly_canonical(home, ec) == cwd) return {};
    if (!RecognisedPackage(nullptr).empty()) return cwd;
    // An installed setup folder: "<drive>\ZORTCOSetup" in the data folder.
    const fs::path data = fs::weakly_canonical(platform::DataFolder(), ec);
    // Accepts a folder such as "d/ZORTCOSetup" directly under the data folder: the parent's name
    // has one character, and the parent above it is the data folder itself.
    if (SameText(cwd.filename().string(), "ZORTCOSetup") && cwd.parent_path().parent_path() == data &&
        cwd.parent_path().filename().string().size() == 1) {
        return cwd;
    }
    return {};
}

void CInstallerDlg::OnUninstall() {
    if (RefuseWhileTerminalsRun()) return;
    // Assumed installed at first, then reset to 0 when the settings key is missing.
    // RemoveProductFolders sets it back to 1 if it finds a product folder, so either trace is
    // enough to count as installed.
    m_bInstalled = 1;
    EnableInputs(false);
    const int answer = MessageBox(GetSafeHwnd(),
                                  "All ZORT-CO related data will be lost! Please take backup. Do you wish to continue?",
                                  kUninstallerTitle, MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) {
        CRegistry reg;
        if (reg.Open(HKEY_CURRENT_USER, "SOFTWARE", "XQELT", 0) && reg.SubKeyExists("ZORTCO-KWL")) {
            reg.DeleteKey("ZORTCO-KWL");
            reg.Close();
        } else {
            m_bInstalled = 0;
        }
        if (auto* drives = dynamic_cast<CComboBox*>(GetDlgItem(IDC_DRIVE_LIST))) {
            for (int i = 0; i < drives->GetCount(); ++i) {
                std::string root;
                drives->GetLBText(i, root);
                // Drive entries may be decorated, so "[-d-]" is reduced to "d", then raised to "D"
                // and completed to "D:\".
                std::erase_if(root, [](char c) { return c == '[' || c == ']' || c == '-'; });
                for (char& c : root) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                root += ":\\";
                // Removable and network drives are left alone even if they hold folders with the
                // product's names.
                if (platform::GetDriveType(root) == DRIVE_FIXED) RemoveProductFolders(root);
            }
        }
        // Whatever a deletion could not take is named, in place of the success.
        std::string left;
        // The list holds every product folder whose deletion was tried; only those still on disk
        // are reported.
        for (const std::string& folder : m_foldersLeft) {
            if (FolderThere(folder)) left += "\n" + folder;
        }
        m_foldersLeft.clear();
        // Returning here keeps the shortcuts and the setup program. The settings key is already
        // gone by now, but a second attempt still counts as installed because the remaining folder
        // is found again.
        if (m_bInstalled && !left.empty()) {
            MessageBox(GetSafeHwnd(), "ZORT-CO KWL was not completely uninstalled; these folders are left:" + left,
                       kUninstallerTitle, MB_OK | MB_ICONSTOP);
            EnableInputs(true);
            return;
        }
        if (m_bInstalled) {
            const std::string menu = "Start Menu\\Programs\\ZORT-CO KWL";
            RemoveShortcut("Desktop", "\\ZORT-CO KWL", 1);
            RemoveShortcut("Start Menu", "\\ZORT-CO KWL", 1);
            RemoveShortcut("Start Menu\\Programs", "\\ZORT-CO KWL", 1);
            RemoveShortcut(menu, "\\ZORT-CO KWL", 1);
            RemoveShortcut(menu, "\\Help", 1);
            RemoveShortcut(menu, "\\Install-UnInstall", 1);
            // The menu folder is removed last, since that works only once the entries above have
            // left it empty.
            RemoveShortcut("Start Menu\\Programs", "\\ZORT-CO KWL", 0);
            MessageBox(GetSafeHwnd(), "ZORT-CO KWL uninstalled successfully!", kUninstallerTitle, MB_OK);
            EnableInputs(true);
            // Must follow EnableInputs(true).
            if (CWidgetWnd* uninstall = GetDlgItem(IDC_UNINSTALL)) uninstall->EnableWindow(FALSE);
            // The working folder's contents go only when it is one of ours.
            if (const fs::path cwd = RecognisedWorkingFolder(); !cwd.empty()) DeleteFolderContents(cwd);
            // The member held the setup folder's path; with the program name added it becomes the
            // file that ScheduleSelfDelete checks and records. This changes it for good, which
            // does not matter as the process ends just below.
            m_strCommandLine += std::string("\\") + kSetupProgram;
            if (m_bSelfDelete) ScheduleSelfDelete(m_strCommandLine);
            EndProcess();
            return;
        }
        MessageBox(GetSafeHwnd(), "ZORT-CO KWL not yet installed!", kUninstallerTitle, MB_OK | MB_ICONSTOP);
    }
    EnableInputs(true);
}

// driveRoot must end in a backslash, because folder names are appended directly. OnUninstall calls
// this once for each fixed drive.
void CInstallerDlg::RemoveProductFolders(const std::string& driveRoot) {
    for (const char* product : {"ZORTCOData-KWL", "RiziDOZA-KWL", "BackUpCODB-KWL"}) {
        if (!FolderThere(driveRoot + product)) continue;
        m_bInstalled = 1;
        DeleteTree(driveRoot + product);
        // Recorded whether or not the deletion worked; OnUninstall checks the disk later.
        m_foldersLeft.push_back(driveRoot + product);
    }
    const std::string setup = driveRoot + "ZORTCOSetup";
    if (!FolderThere(setup)) return;
    // The folder matches the one given on the command line, so the program's own file is left
    // until the process ends rather than deleted here.
    if (SameText(setup, m_strCommandLine)) {
        m_bSelfDelete = 1;
    } else if (FileThere(setup + "\\ZORTCOSetup.exe")) {
        if (const auto p = platform::MapPath(setup + "\\" + kSetupProgram)) {
            std::error_code ec;
            fs::remove(*p, ec);
        }
    } else {
        DeleteTree(setup);
    }
}

void CInstallerDlg::EndProcess() {
    RunPendingSelfDelete();
    // _Exit runs no destructors or exit handlers and need not write out buffered output, so the
    // stdio streams are flushed first.
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace installer
