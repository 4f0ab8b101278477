// Uninstall, clicked in the installer's dialog: the settings and the product folders of every
// fixed drive go after the dealer's Yes, the shortcuts with them; the setup folder named on the
// command line keeps its place and loses its program at the end; an unrecognised working folder is
// left alone.
#include <unistd.h>

#include <QCryptographicHash>
#include <QStandardPaths>

#include <fstream>
#include <map>

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/registry.h"
#include "installer/installerdlg.h"
#include "installer/installerresources.h"
#include "platform/drives.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "tests/common/dialog_clicks.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/temp_home.h"
#include "tests/installer/installer_test_files.h"

namespace fs = std::filesystem;
using namespace installer;
using installertest::Read;
using installertest::Tree;
using installertest::Write;

namespace {

// The dialog with its end of the process noted instead of ending the test's process.
class UninstallDlg : public CInstallerDlg {
public:
    using CInstallerDlg::CInstallerDlg;
    // Stays false when the uninstall leaves the dialog open; ClickUninstall reads it while the
    // dialog runs and again after it has closed.
    bool ended = false;

protected:
    // The pending self-delete is run here by hand because the test's process goes on living, and a
    // test can then look at what it left on disk as soon as the dialog is gone.
    void EndProcess() override {
        RunPendingSelfDelete();
        ended = true;
    }
};

// Each test lays out an installation under a temporary root, clicks Uninstall through
// ClickUninstall and then looks at the folders, the registry key and the shortcuts. Installed,
// Settings and Shortcuts are separate so that a test can leave any of them out.
class InstallerUninstall : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::EnsureFolders());
        // A drive is a folder named by its letter under DataFolder(), so C:\RiziDOZA-KWL is
        // DataFolder()/C/RiziDOZA-KWL.
        for (const char* d : {"C", "D", "E"}) fs::create_directories(platform::DataFolder() / d);
        // Only E has an entry in the table; C and D stay fixed without one.
        Write(platform::DriveTypeTable(), "E=removable\n");
        // Several tests change the working folder, which belongs to the whole process, so it is
        // put back in TearDown.
        m_cwd = fs::current_path();
        m_resources.emplace();
    }
    void TearDown() override {
        m_resources.reset();
        // TearDown runs before the members are destroyed, so the process has left the temporary
        // home by the time m_home goes.
        fs::current_path(m_cwd);
    }

    // Lays out an installation on a drive: its settings, its folders, its shortcuts.
    void Installed(const char* drive) {
        // One file in each of the three product folders and the program in the setup folder. The
        // registry key and the shortcuts are not per drive; Settings() and Shortcuts() make them.
        const fs::path d = platform::DataFolder() / drive;
        Write(d / "RiziDOZA-KWL" / "ZORT-CO.exe", "terminal");
        Write(d / "ZORTCOData-KWL" / "MWBackup" / "mw.txt", "watch");
        Write(d / "ZORTCOData-KWL" / "Colour" / "c.clr", "colours");
        Write(d / "BackUpCODB-KWL" / "CD" / "User25" / "User25.dbd", "backup");
        Write(d / "ZORTCOSetup" / kSetupProgram, "setup");
    }
    void Settings() {
        CRegistry reg;
        // A failed ASSERT returns from this helper only; the test that called it would run on,
        // already marked as failed.
        ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, "SOFTWARE\\XQELT\\ZortCO-KWL", "Application Settings", 1));
        ASSERT_TRUE(reg.WriteString("Version", "1.5.3"));
    }
    void Shortcuts() {
        Write(Desktop() / "ZORT-CO KWL.desktop", "x");
        for (const char* n : {"ZORT-CO KWL", "Help", "Install-UnInstall"}) Write(Menu() / (std::string(n) + ".desktop"), "x");
    }
    // Qt is asked at each call, so the answer follows the environment in force at that moment.
    fs::path Desktop() const { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString(); }
    fs::path Menu() const {
        return fs::path(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation).toStdString()) /
               "ZORT-CO KWL";
    }

    // Clicks Uninstall and answers the question; the boxes' texts, and whether the program ended.
    std::vector<std::string> ClickUninstall(int answer, const std::string& commandLine = "", bool* ended = nullptr) {
        // A test may click more than once; without this the second call would also return the
        // boxes of the first.
        platform::ClearMessageBoxRecords();
        // The low four bits of the type hold the button set and the higher ones the icon: MB_YESNO
        // with a question icon is 0x24, and 0x24 & 0xF is 4, MB_YESNO. The answer is captured by
        // value because the hook stays set after this method has returned.
        platform::SetMessageBoxHook([answer](const platform::MessageBoxRecord& r) {
            return (r.type & 0xF) == MB_YESNO ? answer : IDOK;
        });
        UninstallDlg dlg(commandLine);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which this method's
        // return type does not allow.
        EXPECT_TRUE(modaltest::WithModalDialog<UninstallDlg>([&] { dlg.DoModal(); }, [&](UninstallDlg& d) {
            dialogtest::Click(&d, IDC_UNINSTALL);
            // A dialog that stays open, after a No, an incomplete removal or nothing to remove,
            // must be usable again with all its inputs enabled. One that has ended keeps Uninstall
            // disabled.
            if (!d.ended) {
                for (int id : {IDC_DRIVE_LIST, IDC_DATABASE_LABEL, IDC_DATA_LABEL, IDC_INSTALL, IDC_UNINSTALL}) {
                    EXPECT_TRUE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
                }
            } else {
                EXPECT_FALSE(d.GetDlgItem(IDC_UNINSTALL)->IsWindowEnabled());
            }
        }));
        if (ended) *ended = dlg.ended;
        std::vector<std::string> boxes;
        for (const auto& r : platform::MessageBoxRecords()) {
            EXPECT_EQ(r.caption, "ZORT-CO UnInstaller");
            boxes.push_back(r.text);
        }
        return boxes;
    }

    static constexpr const char* kQuestion =
        "All ZORT-CO related data will be lost! Please take backup. Do you wish to continue?";

    TempHome m_home;
    // Initialised from m_home, so it has to be declared after it; destruction in reverse order
    // also drops it first.
    installertest::ProfileEnv m_profile{m_home.path() / "home"};
    fs::path m_cwd;
    std::optional<installertest::InstallerResources> m_resources;
};

TEST_F(InstallerUninstall, NoChangesNothing) {
    Installed("C");
    Settings();
    Shortcuts();
    const auto before = Tree(m_home.path());
    // Starts at the opposite of the expected value, so the check below can pass only on what the
    // run reported.
    bool ended = true;
    EXPECT_EQ(ClickUninstall(IDNO, "", &ended), std::vector<std::string>{kQuestion});
    EXPECT_FALSE(ended);
    EXPECT_EQ(Tree(m_home.path()), before);
}

// The same installation is on all three drives, with one set of settings and shortcuts. C and D
// lose all four folders, the setup folder included, while E keeps its files with their contents.
TEST_F(InstallerUninstall, EveryFixedDriveIsClearedAndARemovableOneIsNot) {
    for (const char* d : {"C", "D", "E"}) Installed(d);
    Settings();
    Shortcuts();
    bool ended = false;
    EXPECT_EQ(ClickUninstall(IDYES, "", &ended),
              (std::vector<std::string>{kQuestion, "ZORT-CO KWL uninstalled successfully!"}));
    EXPECT_TRUE(ended);
    for (const char* d : {"C", "D"}) {
        for (const char* f : {"RiziDOZA-KWL", "ZORTCOData-KWL", "BackUpCODB-KWL", "ZORTCOSetup"}) {
            EXPECT_FALSE(fs::exists(platform::DataFolder() / d / f)) << d << " " << f;
        }
    }
    EXPECT_EQ(Read(platform::DataFolder() / "E" / "RiziDOZA-KWL" / "ZORT-CO.exe"), "terminal");
    EXPECT_EQ(Read(platform::DataFolder() / "E" / "ZORTCOSetup" / kSetupProgram), "setup");
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, "SOFTWARE\\XQELT\\ZortCO-KWL"));
    EXPECT_FALSE(fs::exists(Desktop() / "ZORT-CO KWL.desktop"));
    EXPECT_FALSE(fs::exists(Menu()));
}

TEST_F(InstallerUninstall, FilesThatCannotGoAreNamedInsteadOfTheSuccess) {
    // A folder without write permission keeps its files here; the superuser ignores it.
    if (::geteuid() == 0) GTEST_SKIP() << "needs a user whom permissions bind";
    Installed("C");
    Settings();
    const fs::path locked = platform::DataFolder() / "C" / "RiziDOZA-KWL" / "Locked";
    Write(locked / "kept.dbd", "x");
    // Removing a file needs write permission on its folder, not on the file. Read and execute
    // alone let the uninstaller list Locked but not empty it, so its parent RiziDOZA-KWL stays
    // too.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    bool ended = true;
    const auto boxes = ClickUninstall(IDYES, "", &ended);
    // Put back before any check that could leave the test, since the temporary home could not be
    // removed with the folder still locked.
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_FALSE(ended);
    // Fatal, because the next line indexes the second box.
    ASSERT_EQ(boxes.size(), 2u);
    // Just the top folder is named, in its drive form, and not the file or Locked. The data and
    // backup folders laid out beside it are missing from the list because they did go.
    EXPECT_EQ(boxes[1], "ZORT-CO KWL was not completely uninstalled; these folders are left:\nC:\\RiziDOZA-KWL");
}

// Settings() is not called: without the registry key, one product folder on D is enough for the
// success message instead of "not yet installed".
TEST_F(InstallerUninstall, AFolderLeftCountsAsInstalled) {
    Write(platform::DataFolder() / "D" / "RiziDOZA-KWL" / "ZORT-CO.exe", "terminal");
    Shortcuts();
    EXPECT_EQ(ClickUninstall(IDYES), (std::vector<std::string>{kQuestion, "ZORT-CO KWL uninstalled successfully!"}));
    EXPECT_FALSE(fs::exists(platform::DataFolder() / "D" / "RiziDOZA-KWL"));
    EXPECT_FALSE(fs::exists(Menu()));
}

// There is neither key nor product folder, so the box says so and the dialog stays open, yet the
// setup folder is removed after the Yes.
TEST_F(InstallerUninstall, NothingInstalledStillTakesTheSetupFolder) {
    Write(platform::DataFolder() / "C" / "ZORTCOSetup" / kSetupProgram, "setup");
    bool ended = true;
    EXPECT_EQ(ClickUninstall(IDYES, "", &ended), (std::vector<std::string>{kQuestion, "ZORT-CO KWL not yet installed!"}));
    EXPECT_FALSE(ended);
    EXPECT_FALSE(fs::exists(platform::DataFolder() / "C" / "ZORTCOSetup"));
}

// Without a command line the setup folder goes whole, as on C and D above. Named there, and being
// the working folder as well, it is kept as an empty place while its program and the product
// folders go.
TEST_F(InstallerUninstall, TheSetupFolderOnTheCommandLineStaysAndLosesItsProgram) {
    Installed("C");
    Settings();
    const fs::path setup = platform::DataFolder() / "C" / "ZORTCOSetup";
    fs::current_path(setup);  // started from its shortcut
    bool ended = false;
    ClickUninstall(IDYES, "C:\\ZORTCOSetup", &ended);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(fs::is_directory(setup));
    EXPECT_FALSE(fs::exists(setup / kSetupProgram));
    EXPECT_FALSE(fs::exists(platform::DataFolder() / "C" / "RiziDOZA-KWL"));
}

// Documents holds a file at its top and one in a subfolder, so both a shallow and a recursive
// clearing would show.
TEST_F(InstallerUninstall, AnUnrecognisedWorkingFolderIsLeftAlone) {
    Installed("C");
    Settings();
    const fs::path elsewhere = m_home.path() / "home" / "Documents";
    Write(elsewhere / "letter.txt", "the dealer's");
    Write(elsewhere / "sub" / "more.txt", "the dealer's");
    fs::current_path(elsewhere);
    bool ended = false;
    ClickUninstall(IDYES, "", &ended);
    EXPECT_TRUE(ended);
    EXPECT_EQ(Read(elsewhere / "letter.txt"), "the dealer's");
    EXPECT_EQ(Read(elsewhere / "sub" / "more.txt"), "the dealer's");
    // And the home folder itself, never.
    fs::current_path(m_home.path() / "home");
    // The first run removed the product from C; it is laid out again so that the second run has
    // something to uninstall.
    Installed("C");
    ClickUninstall(IDYES, "", &ended);
    EXPECT_TRUE(fs::exists(elsewhere / "letter.txt"));
}

}  // namespace

namespace {

TEST_F(InstallerUninstall, ARoundTripLeavesTheRootAndHomeAsTheyWere) {
    // A package outside the run-time root, as scripts/package lays it out.
    std::string templ = (fs::temp_directory_path() / "zortco-pkg-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so the path is copied to package only after
    // the call.
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    const fs::path package = templ;
    const std::map<std::string, std::string> files = {
        {kSetupProgram, "setup"},
        {"RiziDOZA-KWL/ZORT-CO.exe", "terminal"},
        {"RiziDOZA-KWL/ComRiziDOZA/ComRiziDOZA.dbd", "empty"},
    };
    installertest::MakePackage(package, files);
    fs::current_path(package);
    // A dealer's home has its desktop and applications folders already, with his own things in them.
    Write(Desktop() / "notes.txt", "the dealer's");
    // Made before the snapshot: if the installation had to create this folder, it would be left
    // over in the comparison at the end.
    fs::create_directories(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation).toStdString());
    const auto before = Tree(m_home.path());
    platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
    {
        CInstallerDlg dlg("");
        ASSERT_TRUE(modaltest::WithModalDialog<CInstallerDlg>([&] { dlg.DoModal(); },
                                                              [](CInstallerDlg& d) { dialogtest::Click(&d, IDC_INSTALL); }));
    }
    // No drive is chosen, so the product lands on D, the second drive, on which the dialog opens.
    EXPECT_EQ(Read(platform::DataFolder() / "D" / "RiziDOZA-KWL" / "ZORT-CO.exe"), "terminal");
    bool ended = false;
    ClickUninstall(IDYES, "", &ended);
    EXPECT_TRUE(ended);
    auto after = Tree(m_home.path());
    // The settings file stays, without the product's key.
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, "SOFTWARE\\XQELT\\ZortCO-KWL"));
    // Searching backwards from position 0 can match only at the start: "config/x" is dropped,
    // while "home/.config" stays in the comparison.
    auto settingsFile = [](std::map<std::string, long long>& t) {
        for (auto it = t.begin(); it != t.end();) it = it->first.rfind("config", 0) == 0 ? t.erase(it) : std::next(it);
    };
    auto b = before;
    settingsFile(b);
    settingsFile(after);
    EXPECT_EQ(after, b);
    EXPECT_TRUE(fs::is_directory(package));
    EXPECT_TRUE(fs::is_empty(package)) << "the package folder is emptied";
    // The process steps out of the package folder before deleting it; the error code keeps a
    // failed cleanup from throwing.
    fs::current_path(m_cwd);
    std::error_code ec;
    fs::remove_all(package, ec);
}

}  // namespace
