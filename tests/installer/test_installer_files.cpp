// The installer's folder, file and shortcut operations on real folders: the package copied onto a
// drive, the destination cleared with the dealer's own data kept, deletions that stop at a file
// they cannot delete, and the desktop entries.
#include <unistd.h>

#include <QStandardPaths>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "installer/installerdlg.h"
#include "installer/installerresources.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/temp_home.h"
#include "tests/installer/installer_test_files.h"

namespace fs = std::filesystem;
using namespace installer;
using installertest::Read;
using installertest::Write;

namespace {

// A temporary folder outside the run-time root, removed afterwards.
class PackageFolder {
public:
    PackageFolder() {
        std::string templ = (fs::temp_directory_path() / "zortco-pkg-XXXXXX").string();
        if (::mkdtemp(templ.data()) != nullptr) m_path = templ;
    }
    ~PackageFolder() {
        std::error_code ec;
        // Folders a test made read-only are opened again first.
        for (auto it = fs::recursive_directory_iterator(m_path, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

class InstallerFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::EnsureFolders());
        fs::create_directories(platform::DataFolder() / "D");
        m_resources.emplace();
    }
    void TearDown() override {
        m_resources.reset();
    }

    // The dialog as the program opens it (drive D), looked at while it runs.
    void WithDialog(const std::function<void(CInstallerDlg&)>& look) {
        CInstallerDlg dlg("");
        ASSERT_TRUE(modaltest::WithModalDialog<CInstallerDlg>([&] { dlg.DoModal(); }, look));
    }

    fs::path Drive() const { return platform::DataFolder() / "D"; }
    fs::path Applications() const {
        return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation).toStdString();
    }
    fs::path Desktop() const { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString(); }

    TempHome m_home;
    installertest::ProfileEnv m_profile{m_home.path() / "home"};
    std::optional<installertest::InstallerResources> m_resources;
};

TEST_F(InstallerFiles, ThePackageReplacesTheProductAndKeepsTheDealersOwnData) {
    PackageFolder package, outside;
    Write(package.path() / "ZORTCOKWLSetup.exe", "setup");
    Write(package.path() / "manifest.txt", "list");
    Write(package.path() / "RiziDOZA-KWL" / "ZORT-CO.exe", "new terminal");
    Write(package.path() / "RiziDOZA-KWL" / "CD" / "ComRiziDOZA.dbd", "new database");
    Write(package.path() / "ZORTCOData-KWL" / "Colour" / "default.clr", "new colours");

    const fs::path db = Drive() / "RiziDOZA-KWL";
    const fs::path data = Drive() / "ZORTCOData-KWL";
    Write(db / "ZORT-CO.exe", "old terminal");
    fs::permissions(db / "ZORT-CO.exe", fs::perms::owner_read);  // read-only
    Write(db / "User25" / "User25.dbd", "old user database");
    Write(data / "MWBackup" / "mw1.txt", "the dealer's watch");
    Write(data / "Colour" / "mine.clr", "the dealer's colours");
    Write(data / "Theme" / "t.thm", "a theme");
    Write(data / "stale.ini", "stale");
    Write(outside.path() / "precious.txt", "not ours");
    fs::create_symlink(outside.path(), data / "link-to-outside");

    WithDialog([&](CInstallerDlg& d) { d.CopyPackage(package.path()); });

    EXPECT_EQ(Read(db / "ZORT-CO.exe"), "new terminal");
    EXPECT_EQ(Read(db / "CD" / "ComRiziDOZA.dbd"), "new database");
    EXPECT_FALSE(fs::exists(db / "User25")) << "the database folder is cleared";
    EXPECT_TRUE(fs::is_directory(db));
    EXPECT_FALSE(fs::exists(Drive() / "ZORTCOKWLSetup.exe"));
    EXPECT_FALSE(fs::exists(Drive() / "manifest.txt"));
    EXPECT_EQ(Read(data / "MWBackup" / "mw1.txt"), "the dealer's watch");
    EXPECT_EQ(Read(data / "Colour" / "mine.clr"), "the dealer's colours");
    EXPECT_EQ(Read(data / "Colour" / "default.clr"), "new colours");
    EXPECT_FALSE(fs::exists(data / "Theme"));
    EXPECT_FALSE(fs::exists(data / "stale.ini"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(data / "link-to-outside")));
    EXPECT_EQ(Read(outside.path() / "precious.txt"), "not ours");
    // No staging name is left behind.
    for (const auto& e : fs::recursive_directory_iterator(Drive())) {
        EXPECT_EQ(e.path().string().find(".zortco-part"), std::string::npos) << e.path();
    }
    EXPECT_TRUE(platform::MessageBoxRecords().empty());
}

TEST_F(InstallerFiles, ADeletionStopsAtTheFirstFileItCannotDelete) {
    // A folder without write permission is what keeps its files here; the superuser ignores it.
    if (::geteuid() == 0) GTEST_SKIP() << "needs a user whom permissions bind";
    const fs::path db = Drive() / "RiziDOZA-KWL";
    Write(db / "a" / "a1.dbd", "1");
    Write(db / "b" / "b1.dbd", "1");
    Write(db / "b" / "b2.dbd", "2");
    Write(db / "c.dbd", "3");
    fs::permissions(db / "b", fs::perms::owner_read | fs::perms::owner_exec);  // b's files cannot go
    WithDialog([&](CInstallerDlg& d) { d.DeleteTree("D:\\RiziDOZA-KWL"); });
    fs::permissions(db / "b", fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(db / "a"));
    EXPECT_TRUE(fs::exists(db / "b" / "b1.dbd"));
    EXPECT_TRUE(fs::exists(db / "b" / "b2.dbd"));
    EXPECT_FALSE(fs::exists(db / "c.dbd")) << "the enclosing folder goes on with its next entry";
    EXPECT_TRUE(fs::is_directory(db)) << "a folder with something left stays";

    fs::permissions(db / "b", fs::perms::owner_all);
    WithDialog([&](CInstallerDlg& d) { d.DeleteTree("D:\\RiziDOZA-KWL"); });
    EXPECT_FALSE(fs::exists(db));
}

TEST_F(InstallerFiles, ShortcutsAreDesktopEntries) {
    Write(Drive() / "RiziDOZA-KWL" / "ZORT-CO.exe", "terminal");
    Write(Drive() / "RiziDOZA-KWL" / "Zort-COHelp.chm", "help");
    WithDialog([&](CInstallerDlg& d) {
        EXPECT_EQ(d.CreateShortcut("D:\\RiziDOZA-KWL\\ZORT-CO.exe", "", "ZORT-CO KWL\\ZORT-CO.lnk", 3), 0);
        EXPECT_EQ(d.CreateShortcut("D:\\RiziDOZA-KWL\\ZORT-CO.exe", "", "ZORT-CO.LNK", 1), 0);
        EXPECT_EQ(d.CreateShortcut("D:\\RiziDOZA-KWL\\Zort-COHelp.chm", "", "ZORT-CO KWL\\Help", 3), 0);
        // A link that would leave the data folder is not made.
        EXPECT_EQ(d.CreateShortcut("D:\\..\\..\\x.exe", "", "x", 1), -1);
    });
    const fs::path program = Drive() / "RiziDOZA-KWL" / "ZORT-CO.exe";
    const fs::path menu = Applications() / "ZORT-CO KWL" / "ZORT-CO.desktop";
    const std::string entry = Read(menu);
    EXPECT_NE(entry.find("Type=Application\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Name=ZORT-CO\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nExec=env ZORTCO_HOME="), std::string::npos);
    // The paths are quoted whenever they hold a reserved character; the temporary ones hold none.
    EXPECT_NE(entry.find(program.string()), std::string::npos) << entry;
    EXPECT_NE(entry.find(platform::RuntimeRoot().string()), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nPath=" + program.parent_path().string() + "\n"), std::string::npos) << entry;
    EXPECT_TRUE(fs::exists(Desktop() / "ZORT-CO.desktop"));
    const std::string help = Read(Applications() / "ZORT-CO KWL" / "Help.desktop");
    EXPECT_NE(help.find("Type=Link\n"), std::string::npos) << help;
    EXPECT_NE(help.find("URL=file://" + (Drive() / "RiziDOZA-KWL" / "Zort-COHelp.chm").string()), std::string::npos);

    WithDialog([&](CInstallerDlg& d) {
        d.RemoveShortcut("Start Menu\\Programs\\", "ZORT-CO KWL\\ZORT-CO", 1);
        d.RemoveShortcut("Start Menu\\Programs\\", "ZORT-CO KWL", 0);  // Help is still there
        EXPECT_TRUE(fs::exists(Applications() / "ZORT-CO KWL" / "Help.desktop"));
        d.RemoveShortcut("Start Menu\\Programs\\", "ZORT-CO KWL\\Help", 1);
        d.RemoveShortcut("Start Menu\\Programs\\", "ZORT-CO KWL", 0);
        d.RemoveShortcut("Desktop\\", "ZORT-CO", 1);
    });
    EXPECT_FALSE(fs::exists(Applications() / "ZORT-CO KWL"));
    EXPECT_FALSE(fs::exists(Desktop() / "ZORT-CO.desktop"));
}

TEST_F(InstallerFiles, ExecQuotesAPathWithBlanks) {
    Write(Drive() / "Zort CO $1" / "ZORT-CO.exe", "terminal");
    WithDialog([&](CInstallerDlg& d) {
        EXPECT_EQ(d.CreateShortcut("D:\\Zort CO $1\\ZORT-CO.exe", "", "ZORT-CO", 1), 0);
    });
    const std::string entry = Read(Desktop() / "ZORT-CO.desktop");
    const std::string quoted = "\"" + (Drive() / "Zort CO \\\\$1" / "ZORT-CO.exe").string() + "\"";
    EXPECT_NE(entry.find(quoted), std::string::npos) << entry;
}

TEST_F(InstallerFiles, OnlyAnInstalledSetupProgramDeletesItself) {
    Write(Drive() / "ZORTCOSetup" / "ZORTCOKWLSetup.exe", "setup");
    Write(Drive() / "Other" / "ZORTCOKWLSetup.exe", "setup");
    WithDialog([&](CInstallerDlg& d) {
        EXPECT_FALSE(d.ScheduleSelfDelete("D:\\Other\\ZORTCOKWLSetup.exe"));
        EXPECT_FALSE(d.ScheduleSelfDelete("D:\\ZORTCOSetup"));
        EXPECT_TRUE(d.ScheduleSelfDelete("D:\\ZORTCOSetup\\ZORTCOKWLSetup.exe"));
    });
    EXPECT_TRUE(fs::exists(Drive() / "ZORTCOSetup" / "ZORTCOKWLSetup.exe")) << "not before the program ends";
    RunPendingSelfDelete();
    EXPECT_FALSE(fs::exists(Drive() / "ZORTCOSetup" / "ZORTCOKWLSetup.exe"));
    EXPECT_TRUE(fs::exists(Drive() / "Other" / "ZORTCOKWLSetup.exe"));
}

}  // namespace
