// Install, clicked in the installer's dialog, from a package in the working folder: the terminal's
// settings, the toolbar reset, the package and the setup program on the drive, the shortcuts; a
// package that does not match its manifest is refused before anything changes.
#include <signal.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QThread>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/registry.h"
#include "installer/installerdlg.h"
#include "installer/installerresources.h"
#include "platform/instance.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "tests/common/dialog_clicks.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/temp_home.h"
#include "tests/installer/installer_test_files.h"

namespace fs = std::filesystem;
using namespace installer;
using installertest::MakePackage;
using installertest::Read;
using installertest::Tree;
using installertest::Write;

namespace {

constexpr const char* kProduct = "SOFTWARE\\XQELT\\ZortCO-KWL";

const std::map<std::string, std::string> kPackage = {
    {kSetupProgram, "setup program"},
    {"RiziDOZA-KWL/ZORT-CO.exe", "terminal"},
    {std::string("RiziDOZA-KWL/") + kHelpFileName, "help"},
    {"RiziDOZA-KWL/CD/ComRiziDOZA.dbd", "empty database"},
    {"ZORTCOData-KWL/Colour/default.clr", "colours"},
};

std::optional<std::string> Value(const std::string& path, const std::string& sub, const std::string& name) {
    CRegistry reg;
    if (!reg.Open(HKEY_CURRENT_USER, path, sub, 0)) return std::nullopt;
    const std::string out = reg.ReadString(name);  // none of these values is ever empty
    if (out.empty()) return std::nullopt;
    return out;
}

void Set(const std::string& path, const std::string& sub, const std::string& name, const std::string& value) {
    CRegistry reg;
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, path, sub, 1));
    ASSERT_TRUE(reg.WriteString(name, value));
}

class InstallerInstall : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::EnsureFolders());
        fs::create_directories(platform::DataFolder() / "D");
        std::string templ = (fs::temp_directory_path() / "zortco-pkg-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        m_package = templ;
        m_cwd = fs::current_path();
        fs::current_path(m_package);
        m_resources.emplace();
    }
    void TearDown() override {
        m_resources.reset();
        fs::current_path(m_cwd);
        std::error_code ec;
        fs::remove_all(m_package, ec);
    }

    // Opens the dialog as the program does (drive D), lets prepare change it, clicks Install.
    std::vector<std::string> ClickInstall(const std::function<void(CInstallerDlg&)>& prepare = {}) {
        platform::ClearMessageBoxRecords();
        CInstallerDlg dlg("");
        EXPECT_TRUE(modaltest::WithModalDialog<CInstallerDlg>([&] { dlg.DoModal(); }, [&](CInstallerDlg& d) {
            if (prepare) prepare(d);
            dialogtest::Click(&d, IDC_INSTALL);
            EXPECT_EQ(dialogtest::Text(&d, IDC_STATUS), "");
        }));
        std::vector<std::string> boxes;
        for (const auto& r : platform::MessageBoxRecords()) boxes.push_back(r.text);
        return boxes;
    }

    fs::path Applications() const {
        return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation).toStdString();
    }
    fs::path Desktop() const { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString(); }
    fs::path Drive() const { return platform::DataFolder() / "D"; }
    // The installer as a child process of this root and profile, its Install clicked once it shows.
    void StartInstall(QProcess& setup) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZORTCO_HOME", QString::fromStdString(m_home.path().string()));
        env.insert("HOME", QString::fromStdString((m_home.path() / "home").string()));
        env.insert("XDG_DATA_HOME", QString::fromStdString((m_home.path() / "home/.local/share").string()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((m_home.path() / "home/.config").string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ZORTCO_INSTALLER_PRESS", QString::number(IDC_INSTALL));
        setup.setProcessEnvironment(env);
        setup.setWorkingDirectory(QString::fromStdString(m_package.string()));
        setup.start(ZORTCO_INSTALLER_PATH, {});
        ASSERT_TRUE(setup.waitForStarted(60000));
    }
    // The terminal started on this root as a child, as a dealer would start it; true when it
    // ended by itself (it is killed otherwise), with its error output (its boxes) in err.
    bool RunTerminal(std::string* err) const {
        QProcess terminal;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZORTCO_HOME", QString::fromStdString(m_home.path().string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        terminal.setProcessEnvironment(env);
        terminal.start(QFileInfo(ZORTCO_APP_PATH).dir().filePath("zortco-scripted"), {});
        const bool ended = terminal.waitForFinished(120000);
        if (!ended) terminal.kill();
        terminal.waitForFinished(60000);
        *err = terminal.readAllStandardError().toStdString();
        return ended;
    }
    // Entries directly in a folder; 0 while it does not exist.
    static size_t Entries(const fs::path& folder) {
        std::error_code ec;
        size_t n = 0;
        for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++n;
        return n;
    }

    TempHome m_home;
    installertest::ProfileEnv m_profile{m_home.path() / "home"};
    fs::path m_package;
    fs::path m_cwd;
    std::optional<installertest::InstallerResources> m_resources;
};

TEST_F(InstallerInstall, TheSettingsAsTheTerminalReadsThem) {
    struct Case {
        const char* name;
        bool key;                                // "Application Settings" there
        std::optional<std::string> retention;    // "DBRetentionDrive_CO" before
        std::optional<std::string> expected;     // and after
    } cases[] = {
        {"no settings yet", false, std::nullopt, std::nullopt},
        {"no retention drive", true, std::nullopt, "D"},
        {"retention drive E", true, "E", "E"},
        {"a longer text keeps its first letter", true, "EF", "E"},
    };
    MakePackage(m_package, kPackage);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRegistry root;
        if (root.Open(HKEY_CURRENT_USER, "SOFTWARE\\XQELT", "", 0)) root.DeleteKey("ZortCO-KWL");
        if (c.key) Set(kProduct, "Application Settings", "CODefault", "TestHost");
        if (c.retention) Set(kProduct, "Application Settings", "DBRetentionDrive_CO", *c.retention);

        EXPECT_EQ(ClickInstall(), std::vector<std::string>{"Installation Done!"});
        EXPECT_EQ(Value(kProduct, "Application Settings", "DBRetentionDrive_CO"), c.expected);
        EXPECT_EQ(Value(kProduct, "Application Settings", "BackUPDrive"),
                  c.key ? std::optional<std::string>("D") : std::nullopt);
        EXPECT_EQ(Value(kProduct, "Application Settings", "Version"),
                  c.key ? std::optional<std::string>("1.5.3") : std::nullopt);
        EXPECT_EQ(RegistryKeyExists(HKEY_CURRENT_USER, std::string(kProduct) + "\\Application Settings"), c.key ? 1 : 0);
    }
}

TEST_F(InstallerInstall, EveryUsersToolbarIsReset) {
    MakePackage(m_package, kPackage);
    const std::string users = std::string(kProduct) + "\\User Settings";
    Set(users + "\\CO", "25", "ToolButtons", "1,2,3");
    Set(users + "\\CO", "25", "DefaultTheme", "mine");
    Set(users + "\\CO", "0", "ToolButtons", "4");
    Set(users, "7", "ToolButtons", "a market-0 user's own");
    Set(users + "\\7", "Grid", "ToolButtons", "5");
    EXPECT_EQ(ClickInstall(), std::vector<std::string>{"Installation Done!"});
    EXPECT_EQ(Value(users + "\\CO", "25", "ToolButtons"), std::nullopt);
    EXPECT_EQ(Value(users + "\\CO", "25", "DefaultTheme"), "mine");
    EXPECT_EQ(Value(users + "\\CO", "0", "ToolButtons"), std::nullopt);
    EXPECT_EQ(Value(users, "7", "ToolButtons"), "a market-0 user's own");
    EXPECT_EQ(Value(users + "\\7", "Grid", "ToolButtons"), std::nullopt);
}

TEST_F(InstallerInstall, ThePackageTheSetupProgramAndTheShortcuts) {
    MakePackage(m_package, kPackage);
    Write(Applications() / "ZORT-CO KWL.desktop", "an earlier version's link");
    Write(Drive() / "ZORTCOData-KWL" / "MWBackup" / "mw.txt", "the dealer's watch");
    EXPECT_EQ(ClickInstall(), std::vector<std::string>{"Installation Done!"});
    EXPECT_FALSE(fs::exists(Applications() / "ZORT-CO KWL.desktop"));
    EXPECT_EQ(Read(Drive() / "RiziDOZA-KWL" / "ZORT-CO.exe"), "terminal");
    EXPECT_EQ(Read(Drive() / "ZORTCOData-KWL" / "MWBackup" / "mw.txt"), "the dealer's watch");
    EXPECT_FALSE(fs::exists(Drive() / kSetupProgram));
    EXPECT_FALSE(fs::exists(Drive() / kManifestName));
    EXPECT_EQ(Read(Drive() / "ZORTCOSetup" / kSetupProgram), "setup program");
    const fs::path menu = Applications() / "ZORT-CO KWL";
    for (const fs::path& entry : {Desktop() / "ZORT-CO KWL.desktop", menu / "ZORT-CO KWL.desktop", menu / "Help.desktop",
                                  menu / "Install-UnInstall.desktop"}) {
        EXPECT_TRUE(fs::exists(entry)) << entry;
    }
    EXPECT_NE(Read(menu / "ZORT-CO KWL.desktop").find((Drive() / "RiziDOZA-KWL" / "ZORT-CO.exe").string()), std::string::npos);
    EXPECT_NE(Read(menu / "ZORT-CO KWL.desktop").find("\nPath=" + (Drive() / "RiziDOZA-KWL").string() + "\n"),
              std::string::npos);
    EXPECT_NE(Read(menu / "Install-UnInstall.desktop").find((Drive() / "ZORTCOSetup" / kSetupProgram).string()),
              std::string::npos);
}

TEST_F(InstallerInstall, NoShortcutsWhenBothBoxesAreCleared) {
    MakePackage(m_package, kPackage);
    Write(Applications() / "ZORT-CO KWL.desktop", "an earlier version's link");
    EXPECT_EQ(ClickInstall([](CInstallerDlg& d) {
                  dialogtest::Click(&d, IDC_DESKTOP_SHORTCUT);
                  dialogtest::Click(&d, IDC_START_MENU_SHORTCUT);
              }),
              std::vector<std::string>{"Installation Done!"});
    EXPECT_TRUE(fs::is_empty(Applications())) << "the old link went, and nothing came";
    EXPECT_FALSE(fs::exists(Desktop() / "ZORT-CO KWL.desktop"));
}

TEST_F(InstallerInstall, ADamagedPackageIsRefusedBeforeAnythingChanges) {
    struct Case {
        const char* name;
        std::function<void()> damage;
        const char* says;
    } cases[] = {
        {"a file missing", [&] { fs::remove(m_package / "RiziDOZA-KWL" / "ZORT-CO.exe"); }, "RiziDOZA-KWL/ZORT-CO.exe is missing"},
        {"a file changed", [&] { Write(m_package / "RiziDOZA-KWL" / "ZORT-CO.exe", "terminaL"); },
         "RiziDOZA-KWL/ZORT-CO.exe is damaged"},
        {"a file added", [&] { Write(m_package / "RiziDOZA-KWL" / "extra.dll", "x"); },
         "RiziDOZA-KWL/extra.dll does not belong to the package"},
        {"no manifest", [&] { fs::remove(m_package / kManifestName); }, "not an installation package"},
    };
    Set(kProduct, "Application Settings", "CODefault", "TestHost");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(m_package)) fs::remove_all(e.path(), ec);
        MakePackage(m_package, kPackage);
        c.damage();
        const auto root = Tree(m_home.path());
        const auto boxes = ClickInstall();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind("Nothing was installed: ", 0), 0u) << boxes[0];
        EXPECT_NE(boxes[0].find(c.says), std::string::npos) << boxes[0];
        EXPECT_EQ(Tree(m_home.path()), root);
    }
}

TEST_F(InstallerInstall, AFailingStepIsReportedAndTheInstallationIsNotDone) {
    auto files = kPackage;
    files["ZORTCOData-KWL/MWBackup/watch.txt"] = "package's";
    MakePackage(m_package, files);
    // The kept watch folder holds a folder where the package puts a file.
    Write(Drive() / "ZORTCOData-KWL" / "MWBackup" / "watch.txt" / "inside", "the dealer's");
    const auto boxes = ClickInstall();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Destination file \"D:\\ZORTCOData-KWL\\MWBackup\\watch.txt\" \nalready exists, but couldn't be "
                        "replaced by the new file.");
    EXPECT_NE(boxes[1].find("The installation did not complete"), std::string::npos) << boxes[1];
    EXPECT_NE(boxes[1].find("D:\\ZORTCOData-KWL\\MWBackup\\watch.txt"), std::string::npos) << boxes[1];
    EXPECT_EQ(Read(Drive() / "ZORTCOData-KWL" / "MWBackup" / "watch.txt" / "inside"), "the dealer's");
}

TEST_F(InstallerInstall, AnUnfinishedInstallationStopsTheTerminalUntilInstallRepairsIt) {
    auto files = kPackage;
    files["ZORTCOData-KWL/MWBackup/watch.txt"] = "package's";
    MakePackage(m_package, files);
    const fs::path blocker = Drive() / "ZORTCOData-KWL" / "MWBackup" / "watch.txt";
    Write(blocker / "inside", "in the way");
    ASSERT_EQ(ClickInstall().size(), 2u);  // the step that failed, and the report
    ASSERT_TRUE(fs::exists(platform::RuntimeRoot() / "install.journal"));

    // The terminal refuses to start on the half-installed tree.
    std::string err;
    ASSERT_TRUE(RunTerminal(&err));
    EXPECT_NE(err.find("The last installation did not complete. Run the installer (ZORTCOKWLSetup)"), std::string::npos)
        << err;

    // The installer says so when it opens; Install, with the cause gone, repairs it.
    fs::remove_all(blocker);
    platform::ClearMessageBoxRecords();
    const auto boxes = ClickInstall();
    EXPECT_EQ(boxes, (std::vector<std::string>{"The last installation did not complete; Install repairs it",
                                                "Installation Done!"}));
    EXPECT_FALSE(fs::exists(platform::RuntimeRoot() / "install.journal"));
    EXPECT_EQ(Read(blocker), "package's");
}

// The open dialog holds the terminal's lock: a terminal started before Install is pressed does not
// start on the folders Install replaces. An older terminal (its own lock) started meanwhile stops
// Install and Uninstall before anything is touched.
TEST_F(InstallerInstall, ATerminalStartedWhileTheDialogIsOpenFindsItAndInstallAndUninstallAskAgain) {
    MakePackage(m_package, kPackage);
    Write(Drive() / "RiziDOZA-KWL" / "CD" / "ComRiziDOZA.dbd", "the dealer's database");
    platform::ClearMessageBoxRecords();
    CInstallerDlg dlg("");
    ASSERT_TRUE(modaltest::WithModalDialog<CInstallerDlg>([&] { dlg.DoModal(); }, [&](CInstallerDlg& d) {
        std::string err;
        EXPECT_TRUE(RunTerminal(&err));
        EXPECT_NE(err.find("APPLICATION ALREADY RUNNING"), std::string::npos) << err;

        platform::InstanceLock older("ZORTCO");
        ASSERT_TRUE(older.Held());
        const auto before = Tree(m_home.path());
        dialogtest::Click(&d, IDC_INSTALL);
        dialogtest::Click(&d, IDC_UNINSTALL);
        EXPECT_EQ(Tree(m_home.path()), before);
    }));
    std::vector<std::string> boxes;
    for (const auto& r : platform::MessageBoxRecords()) boxes.push_back(r.text);
    const std::string closeThem = "All ZORT-CO Terminals should be closed during Installation/UnInstallation....!!";
    EXPECT_EQ(boxes, (std::vector<std::string>{closeThem, closeThem}));
    EXPECT_EQ(Read(Drive() / "RiziDOZA-KWL" / "CD" / "ComRiziDOZA.dbd"), "the dealer's database");
}

TEST_F(InstallerInstall, TheInstallerReportsAnUnfinishedInstallationWhenItOpens) {
    MakePackage(m_package, kPackage);
    Write(platform::RuntimeRoot() / "install.journal", "install D:\\\n");
    platform::ClearMessageBoxRecords();
    CInstallerDlg dlg("");
    ASSERT_TRUE(modaltest::WithModalDialog<CInstallerDlg>([&] { dlg.DoModal(); }, [](CInstallerDlg&) {}));
    ASSERT_EQ(platform::MessageBoxRecords().size(), 1u);
    EXPECT_EQ(platform::MessageBoxRecords()[0].text, "The last installation did not complete; Install repairs it");
}

}  // namespace

namespace {

// A database file as the engine keeps one (SQLite, write-ahead log) with rows 1..n in table t.
// Returned open, so that what it wrote may still lie in its log; the caller closes it.
sqlite3* MakeDatabase(const fs::path& file, int rows) {
    fs::create_directories(file.parent_path());
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE t(n INTEGER)", nullptr,
                 nullptr, nullptr);
    for (int i = 1; i <= rows; ++i) {
        sqlite3_exec(db, ("INSERT INTO t VALUES(" + std::to_string(i) + ")").c_str(), nullptr, nullptr, nullptr);
    }
    return db;
}

// The rows of a copy, -1 when it is no sound database.
int Rows(const fs::path& file) {
    sqlite3* db = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            rows = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

class InstallerBackup : public InstallerInstall {
protected:
    void SetUp() override {
        InstallerInstall::SetUp();
        MakePackage(m_package, kPackage);
        // An earlier installation without a retention drive: the backup runs.
        Set(kProduct, "Application Settings", "CODefault", "TestHost");
    }
    fs::path Base() const { return Drive() / "RiziDOZA-KWL"; }
    fs::path Keep() const { return Drive() / "BackUpCODB-KWL"; }
    fs::path Old() const { return Drive() / "ZCO_CLI_BACKUP"; }
};

TEST_F(InstallerBackup, TheNewLayoutGoesWhereTheTerminalReadsIt) {
    std::vector<sqlite3*> open = {
        MakeDatabase(Base() / "ComRiziDOZA" / "ComRiziDOZA.dbd", 5),
        MakeDatabase(Base() / "User1" / "User1.dbd", 7),
        MakeDatabase(Base() / "User2" / "User2.dbd", 3),
        MakeDatabase(Base() / "CD" / "User25" / "User25.dbd", 11),  // where the terminal keeps its dealers
    };
    for (const char* f : {"ldborddef.dat", "ldbportf.dat", "ldbportf.kp", "ldbportf.kq", "ldbportf.kr", "ldbseqnoinfo.dat"}) {
        Write(Base() / "User1" / f, std::string("user1 ") + f);
    }
    Write(Base() / "User2" / "ldbportf.dat", "user2 portfolios");  // and no "ldbportf.kr"
    Write(Base() / "Reports" / "r.txt", "a report");
    sqlite3_close(MakeDatabase(Base() / "user3" / "user3.dbd", 1));
    Write(Keep() / "CD" / "User1" / "ldborddef.dat", "an older backup");
    Write(Drive() / "ZORTCO_CLIENT_BACKUP" / "old.dat", "obsolete");

    EXPECT_EQ(ClickInstall(), std::vector<std::string>{"Installation Done!"});
    for (sqlite3* db : open) sqlite3_close(db);

    EXPECT_EQ(Rows(Keep() / "ComRiziDOZA.dbd"), 5) << "with what the log still held";
    EXPECT_EQ(Rows(Keep() / "CD" / "User1" / "User1.dbd"), 7);
    EXPECT_EQ(Rows(Keep() / "CD" / "User2" / "User2.dbd"), 3);
    EXPECT_EQ(Rows(Keep() / "CD" / "User25" / "User25.dbd"), 11);
    EXPECT_EQ(Read(Keep() / "CD" / "User1" / "ldborddef.dat"), "user1 ldborddef.dat");
    EXPECT_EQ(Read(Keep() / "CD" / "User1" / "ldbportf.kr"), "user1 ldbportf.kr");
    EXPECT_EQ(Read(Keep() / "CD" / "User2" / "ldbportf.dat"), "user2 portfolios");
    EXPECT_FALSE(fs::exists(Keep() / "CD" / "User2" / "ldbportf.kr"));
    EXPECT_FALSE(fs::exists(Keep() / "CD" / "Reports"));
    EXPECT_FALSE(fs::exists(Keep() / "CD" / "user3"));
    // The marks that make the terminal carry the client masters over.
    EXPECT_TRUE(fs::exists(Keep() / "ldbclientinfo.dat"));
    EXPECT_TRUE(fs::exists(Keep() / "ldbdebarredcliinfo.dat"));
    EXPECT_FALSE(fs::exists(Old()));
    EXPECT_FALSE(fs::exists(Drive() / "ZORTCO_CLIENT_BACKUP"));
    EXPECT_EQ(Value(kProduct, "Application Settings", "DBRetentionDrive_CO"), "D");
    // Then the package's database folder took the old one's place.
    EXPECT_FALSE(fs::exists(Base() / "User1"));
}

TEST_F(InstallerBackup, TheOldLayoutKeepsItsSecondCopy) {
    sqlite3* common = MakeDatabase(Base() / "ComRiziDOZA.dbd", 4);
    sqlite3* user = MakeDatabase(Base() / "CO" / "User7" / "IdvRiziDOZA.dbd", 9);
    Write(Base() / "CO" / "User7" / "ldborddef.dat", "user7 defaults");
    Write(Base() / "ldbclientinfo.dat", "the old engine's clients");
    EXPECT_EQ(ClickInstall(), std::vector<std::string>{"Installation Done!"});
    sqlite3_close(common);
    sqlite3_close(user);
    EXPECT_EQ(Rows(Keep() / "ComRiziDOZA.dbd"), 4);
    EXPECT_EQ(Rows(Old() / "ComRiziDOZA.dbd"), 4);
    EXPECT_EQ(Read(Keep() / "ldbclientinfo.dat"), "the old engine's clients");
    EXPECT_EQ(Read(Old() / "ldbclientinfo.dat"), "the old engine's clients");
    EXPECT_EQ(Rows(Keep() / "CD" / "User7" / "User7.dbd"), 9);
    EXPECT_EQ(Rows(Old() / "CO" / "User7" / "IdvRiziDOZA.dbd"), 9);
    EXPECT_EQ(Read(Keep() / "CD" / "User7" / "ldborddef.dat"), "user7 defaults");
    EXPECT_EQ(Read(Old() / "CO" / "User7" / "ldborddef.dat"), "user7 defaults");
}

TEST_F(InstallerBackup, NoDatabaseFolderNoBackup) {
    EXPECT_EQ(ClickInstall(), std::vector<std::string>{"Installation Done!"});
    // The package brings a database folder; the backup before it found none.
    EXPECT_FALSE(fs::exists(Keep()));
    EXPECT_FALSE(fs::exists(Old()));
}

TEST_F(InstallerBackup, ADatabaseThatCannotBeSavedStopsTheInstallationBeforeTheCopy) {
    Write(Base() / "ComRiziDOZA" / "ComRiziDOZA.dbd", "SQLite format 3" + std::string(200, 'x'));
    const auto boxes = ClickInstall();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("The installation did not complete"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("ComRiziDOZA.dbd"), std::string::npos) << boxes[0];
    EXPECT_TRUE(fs::exists(Base() / "ComRiziDOZA" / "ComRiziDOZA.dbd")) << "the database folder is as it was";
    EXPECT_FALSE(fs::exists(Base() / "ZORT-CO.exe"));
    EXPECT_EQ(Value(kProduct, "Application Settings", "DBRetentionDrive_CO"), "A") << "the backup is still due";
}

}  // namespace

namespace {

TEST_F(InstallerInstall, AnInstallerKilledDuringTheCopyIsRepairedByTheNextInstall) {
    // Enough files that the copy is still running when the test looks.
    auto files = kPackage;
    for (int i = 0; i < 800; ++i) files["RiziDOZA-KWL/Help/page" + std::to_string(10000 + i) + ".htm"] = "page " + std::to_string(i);
    MakePackage(m_package, files);
    QProcess setup;
    ASSERT_NO_FATAL_FAILURE(StartInstall(setup));
    const fs::path help = Drive() / "RiziDOZA-KWL" / "Help";
    auto copied = [&] { return Entries(help); };
    QElapsedTimer bound;
    bound.start();
    while (copied() < 20 && setup.state() == QProcess::Running && bound.elapsed() < 120000) QThread::msleep(1);
    ::kill(static_cast<pid_t>(setup.processId()), SIGKILL);
    setup.waitForFinished(60000);
    ASSERT_GE(copied(), 20u);
    ASSERT_LT(copied(), 800u) << "the copy ended before the kill";
    ASSERT_TRUE(fs::exists(platform::RuntimeRoot() / "install.journal"));

    // Opened again: the report, and Install repairs the drive to what a whole installation leaves.
    EXPECT_EQ(ClickInstall(), (std::vector<std::string>{"The last installation did not complete; Install repairs it",
                                                        "Installation Done!"}));
    EXPECT_FALSE(fs::exists(platform::RuntimeRoot() / "install.journal"));
    std::map<std::string, std::string> onDrive;
    for (const auto& e : fs::recursive_directory_iterator(Drive())) {
        if (e.is_regular_file()) onDrive[fs::relative(e.path(), Drive()).generic_string()] = Read(e.path());
    }
    std::map<std::string, std::string> expected;
    for (const auto& [path, text] : files) {
        if (path.find('/') != std::string::npos) expected[path] = text;
    }
    expected[std::string("ZORTCOSetup/") + kSetupProgram] = files.at(kSetupProgram);
    EXPECT_EQ(onDrive, expected);
}

// Killed while it saves the dealers' databases (before anything of the old installation was
// cleared): the next start reports it, and Install saves every database again, each whole and
// sound, with no half-written copy left beside it; then the package's folder takes the old one's place.
TEST_F(InstallerBackup, AnInstallerKilledDuringTheBackupIsRepairedByTheNextInstall) {
    constexpr int kUsers = 300;
    sqlite3_close(MakeDatabase(Base() / "ComRiziDOZA" / "ComRiziDOZA.dbd", 5));
    for (int u = 1; u <= kUsers; ++u) {
        const std::string name = "User" + std::to_string(u);
        sqlite3_close(MakeDatabase(Base() / "CD" / name / (name + ".dbd"), u % 7 + 1));
    }
    QProcess setup;
    ASSERT_NO_FATAL_FAILURE(StartInstall(setup));
    auto saved = [&] { return Entries(Keep() / "CD"); };
    QElapsedTimer bound;
    bound.start();
    while (saved() < 20 && setup.state() == QProcess::Running && bound.elapsed() < 120000) QThread::msleep(1);
    ::kill(static_cast<pid_t>(setup.processId()), SIGKILL);
    setup.waitForFinished(60000);
    ASSERT_GE(saved(), 20u);
    ASSERT_LT(saved(), static_cast<size_t>(kUsers)) << "the backup ended before the kill";
    ASSERT_TRUE(fs::exists(platform::RuntimeRoot() / "install.journal"));
    EXPECT_TRUE(fs::exists(Base() / "CD" / "User1" / "User1.dbd")) << "nothing was cleared yet";
    EXPECT_EQ(Value(kProduct, "Application Settings", "DBRetentionDrive_CO"), "A") << "the backup is still due";

    EXPECT_EQ(ClickInstall(), (std::vector<std::string>{"The last installation did not complete; Install repairs it",
                                                        "Installation Done!"}));
    EXPECT_FALSE(fs::exists(platform::RuntimeRoot() / "install.journal"));
    EXPECT_EQ(Rows(Keep() / "ComRiziDOZA.dbd"), 5);
    for (int u = 1; u <= kUsers; ++u) {
        const std::string name = "User" + std::to_string(u);
        // No rollback journal of a copy cut short is left (the check's reader leaves an empty log).
        EXPECT_FALSE(fs::exists(Keep() / "CD" / name / (name + ".dbd-journal"))) << name;
        ASSERT_EQ(Rows(Keep() / "CD" / name / (name + ".dbd")), u % 7 + 1) << name;
    }
    EXPECT_TRUE(fs::exists(Keep() / "ldbclientinfo.dat"));
    EXPECT_EQ(Value(kProduct, "Application Settings", "DBRetentionDrive_CO"), "D");
    EXPECT_FALSE(fs::exists(Base() / "CD" / "User1"));
    EXPECT_EQ(Read(Base() / "ZORT-CO.exe"), "terminal");
}

}  // namespace
