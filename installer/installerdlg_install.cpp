// Install: the terminal's settings, the package onto the drive, the setup program, the shortcuts.
#include <QCryptographicHash>
#include <QFile>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "core/registry.h"
#include "installer/installerdlg.h"
#include "installer/installerresources.h"
#include "platform/installjournal.h"
#include "platform/msgbox.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace installer {

namespace {

constexpr const char* kProductKey = "SOFTWARE\\XQELT\\ZORTCO-KWL";
constexpr const char* kOldMachineKey = "SOFTWARE\\XQELT\\ZORTCD-KWL";
// Written to the product's settings as "Version" on installation.
constexpr const char* kVersion = "1.5.3";

// Gives 64 lower-case hex digits, or an empty string when the file cannot be read. The manifest
// check accepts only 64-character hashes, so an unreadable file can never match.
std::string Sha256Of(const fs::path& p) {
    QFile f(QString::fromStdString(p.string()));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) return {};
    return hash.result().toHex().toStdString();
}

}  // namespace

// Collects a problem instead of stopping. OnInstall treats the installation as complete only if
// this list is empty at the end.
void CInstallerDlg::Failed(const std::string& what) { m_failures.push_back(what); }

// Returns the working folder when its files and the manifest agree in both directions, otherwise
// an empty path. problem receives the reason and may be null, as it is when the uninstaller only
// wants a yes or no.
fs::path CInstallerDlg::RecognisedPackage(std::string* problem) {
    std::error_code ec;
    const fs::path package = fs::current_path(ec);
    auto refuse = [&](const std::string& why) {
        if (problem) *problem = why;
        return fs::path();
    };
    if (ec) return refuse("the working folder cannot be read");
    std::ifstream manifest(package / kManifestName);
    if (!manifest) return refuse("the working folder is not an installation package (no " + std::string(kManifestName) + ")");
    std::map<std::string, std::pair<std::string, uintmax_t>> listed;
    // Each line holds a hash, a size and a path. The path is the rest of the line, so it may
    // contain spaces: a size of 120 followed by "dir/a b.txt" gives exactly that name. When a path
    // is listed twice, the later line wins.
    for (std::string line; std::getline(manifest, line);) {
        if (line.empty()) continue;
        std::istringstream in(line);
        std::string hash;
        uintmax_t size = 0;
        in >> hash >> size;
        std::string path;
        std::getline(in >> std::ws, path);
        // Joining an absolute path to the package folder would replace the folder altogether, and
        // ".." could climb out of it. The test is for the two dots anywhere, so a name like "a..b"
        // is refused too.
        if (hash.size() != 64 || path.empty() || path.find("..") != std::string::npos || path[0] == '/') {
            return refuse("its manifest is damaged");
        }
        listed[path] = {hash, size};
    }
    // Every file listed, as listed; and nothing else in the package.
    for (const auto& [path, expected] : listed) {
        const fs::path file = package / path;
        if (!fs::is_regular_file(fs::symlink_status(file, ec))) return refuse(path + " is missing");
        // The size is compared first, so a file of the wrong length is refused without being
        // hashed.
        if (fs::file_size(file, ec) != expected.second || Sha256Of(file) != expected.first) {
            return refuse(path + " is damaged");
        }
    }
    for (auto it = fs::recursive_directory_iterator(package, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string rel = fs::relative(it->path(), package, ec).generic_string();
        // This test must come before the directory test, which follows links and would let a link
        // to a folder through.
        if (it->is_symlink(ec)) return refuse(rel + " is a link");
        // Folders need no entry of their own, so an empty one is accepted. The manifest does not
        // have to list itself.
        if (it->is_directory(ec) || rel == kManifestName) continue;
        if (!listed.count(rel)) return refuse(rel + " does not belong to the package");
    }
    return package;
}

// Up to the opening of the journal a return leaves the drive untouched. After that most problems
// are collected through Failed and the remaining steps still run; a failed database backup is the
// exception and ends the installation at once.
void CInstallerDlg::OnInstall() {
    // An older terminal may have started since the dialog opened.
    if (RefuseWhileTerminalsRun()) return;
    m_failures.clear();
    // A damaged or foreign folder is refused before anything changes.
    std::string problem;
    const fs::path package = RecognisedPackage(&problem);
    if (package.empty()) {
        MessageBox(GetSafeHwnd(), "Nothing was installed: " + problem + ".", kAppTitle, MB_OK | MB_ICONSTOP);
        return;
    }

    // From here to the last step the installation is unfinished, whatever stops it.
    if (!platform::BeginInstallJournal(m_strDrive)) {
        MessageBox(GetSafeHwnd(), "Nothing was installed: the installation journal cannot be written in " +
                                      platform::RuntimeRoot().string() + ".",
                   kAppTitle, MB_OK | MB_ICONSTOP);
        return;
    }
    // The old machine-wide key would move to the user: this store has no machine-wide part, so
    // there is never anything to move, and no process is started for it.
    if (!RegistryKeyExists(HKEY_CURRENT_USER, kOldMachineKey) && RegistryKeyExists(HKEY_LOCAL_MACHINE, kOldMachineKey)) {
        MessageBox(GetSafeHwnd(), "Registry transfer failed. Your settings will not be retained.", kAppTitle, MB_OK);
    }
    // Removes an entry lying directly in the programs menu; the one made below goes into a
    // "ZORT-CO KWL" subfolder.
    RemoveShortcut("Start Menu\\Programs", "\\ZORT-CO KWL", 1);

    const std::string letter = m_strDrive.substr(0, 1);
    CRegistry reg;
    // The WriteString calls below name no key, so they depend on the key this call leaves reg on.
    // "A" is the value used when none is stored.
    const std::string retention =
        reg.ReadStringDefault(HKEY_CURRENT_USER, kProductKey, "Application Settings", "DBRetentionDrive_CO", "A");
    if (!retention.empty()) {
        if (!reg.WriteString("Version", kVersion) || !reg.WriteString("BackUPDrive", letter)) Failed("the settings");
        if (retention == "A") {
            // The databases are saved before the package clears their folder; a copy that failed
            // its check stops the installation here, with the folder as it was.
            const bool common = BackupClientDatabase();
            const bool users = BackupUserDatabases("CO");
            if (!common || !users) {
                reg.Close();
                ReportUnfinished();
                return;
            }
        }
        // After an installation on D: with "A" stored, "D" is written, and the next run reading
        // "D" skips the backup branch. Any other value is cut to its first letter.
        const std::string keep = retention == "A" ? letter : retention.substr(0, 1);
        if (!reg.WriteString("DBRetentionDrive_CO", keep)) Failed("the settings");
    }
    if (reg.Open(HKEY_CURRENT_USER, kProductKey, "User Settings", 0)) {
        for (std::string user; reg.EnumSubKey(user);) ResetToolButtons(user, "ToolButtons");
    }

    SetDlgItemText(IDC_STATUS, "Please Wait...");
    // Marks where the copy's own failures begin, so that they can be told apart from those
    // recorded earlier.
    const size_t before = m_failures.size();
    CopyPackage(package);
    if (m_failures.size() > before) {
        std::string files;
        // At most five names are shown. With one earlier failure and eight files not copied,
        // entries 1 to 5 are named, the list is cut back to one, and a single summary brings it to
        // two.
        for (size_t i = before; i < m_failures.size() && i < before + 5; ++i) files += "\n" + m_failures[i];
        m_failures.resize(before);
        Failed("the copy of the package; not copied:" + files);
    }
    CopySetupProgram();

    const std::string programs = m_strDrive + "RiziDOZA-KWL";
    const std::string terminal = programs + "\\ZORT-CO.exe";
    if (IsDlgButtonChecked(IDC_DESKTOP_SHORTCUT)) {
        SetDlgItemText(IDC_STATUS, "Creating Shortcuts...");
        if (CreateShortcut(terminal, "", "ZORT-CO KWL", 1) != 0) Failed("the desktop shortcut");
    }
    if (IsDlgButtonChecked(IDC_START_MENU_SHORTCUT)) {
        SetDlgItemText(IDC_STATUS, "Creating Shortcuts...");
        // The chain stops at the first shortcut that fails, so the later ones are not attempted,
        // and one message stands for all three.
        const bool made = CreateShortcut(terminal, "", "ZORT-CO KWL\\ZORT-CO KWL", 3) == 0 &&
                          CreateShortcut(programs + "\\" + kHelpFileName, "", "ZORT-CO KWL\\Help", 3) == 0 &&
                          // The setup program learns its own folder from its command line.
                          CreateShortcut(m_strDrive + "ZORTCOSetup\\" + kSetupProgram, m_strDrive + "ZORTCOSetup",
                                         "ZORT-CO KWL\\Install-UnInstall", 3) == 0;
        if (!made) Failed("the start-menu shortcuts");
    }
    SetDlgItemText(IDC_STATUS, "");
    reg.Close();
    if (m_failures.empty()) {
        // The only place where the journal is closed. Every earlier return after
        // BeginInstallJournal leaves it open, which marks the installation as unfinished.
        platform::EndInstallJournal();
        MessageBox(GetSafeHwnd(), "Installation Done!", kAppTitle, MB_OK);
        return;
    }
    ReportUnfinished();
}

void CInstallerDlg::ReportUnfinished() {
    SetDlgItemText(IDC_STATUS, "");
    std::string text = "The installation did not complete:";
    for (const auto& f : m_failures) text += "\n- " + f;
    MessageBox(GetSafeHwnd(), text + "\nInstall again to complete it.", kAppTitle, MB_OK | MB_ICONSTOP);
}

// CopyTree skips files lying beside the package's folders, and the setup program is one of them,
// so it is copied separately here. It is taken from the working folder, which must still be the
// package that was checked.
void CInstallerDlg::CopySetupProgram() {
    std::error_code ec;
    const fs::path from = fs::current_path(ec) / kSetupProgram;
    const auto folder = platform::MapPath(m_strDrive + "ZORTCOSetup");
    if (!folder) {
        Failed("the setup program");
        return;
    }
    fs::create_directories(*folder, ec);
    if (!CopyFileDurably(from, *folder / kSetupProgram)) Failed("the setup program");
}

// Deletes the named value from each direct subkey of one user's key. A user key that cannot be
// opened is passed over without a failure. Only values are deleted, so the enumeration of subkeys
// is not disturbed.
void CInstallerDlg::ResetToolButtons(const std::string& userKey, const std::string& valueName) {
    const std::string users = std::string(kProductKey) + "\\User Settings";
    CRegistry user;
    if (!user.Open(HKEY_CURRENT_USER, users, userKey, 0)) return;
    for (std::string sub; user.EnumSubKey(sub);) {
        CRegistry settings;
        if (settings.Open(HKEY_CURRENT_USER, users + "\\" + userKey, sub, 0)) {
            settings.DeleteValue(valueName);
            settings.Close();
        }
    }
    user.Close();
}

}  // namespace installer
