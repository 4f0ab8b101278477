// Start-up of the application object up to its main frame: the refusal of a second copy, the
// first start, the settings a start writes and the database root it starts the engine on.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTest>

#include <memory>

#include "core/registry.h"
#include "ldb/razevurodb.h"
#include "platform/dbengine.h"
#include "platform/instance.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "session/startupobjects.h"
#include "winbase/app.h"
#include "shell/zortmain.h"
#include "tests/common/pump_until.h"
#include "tests/common/temp_home.h"

namespace {

// Takes the application object from construction through InitInstance to ExitInstance on a reset
// registry and a temporary home, then reads the outcome from the registry, the recorded message
// boxes, the engine's document root and the main frame. A test that needs a configured terminal
// calls WriteConfiguration, then Start, then InitInstance; without the first step a start that is
// not refused finds empty settings. An empty document root is how the tests recognise an engine
// that is not running.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetRegistryForTests();
        platform::EnsureFolders();
        // Each box is answered with IDOK at once, so a start that reports something does not wait
        // for a user.
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
        platform::ClearMessageBoxRecords();
    }
    void TearDown() override {
        // The application was constructed from *statics, so it is released before the start-up
        // objects it was given.
        app.reset();
        statics.reset();
        platform::ClearMessageBoxHook();
        platform::ResetRegistryForTests();
        // The sheet handler is set through a static function and outlives the application object.
        // The tests' handlers capture local counters by reference, so one left in place would
        // point at variables that are gone.
        VEVARORADEre::SetConfigurationSheet(nullptr);
    }
    // Only constructs the two objects, in the order they depend on each other. InitInstance is
    // left to the test, which may first install a sheet handler or look at the state before the
    // start.
    void Start() {
        statics = std::make_unique<CStartupObjects>();
        app = std::make_unique<VEVARORADEre>(*statics);
    }
    // Builds the chain a start follows: the market CO, its default configuration name CFG1, and
    // under that name the market and the log drive. With "E" the database root becomes
    // "E:\RIZIDOZA-KWL\".
    static void WriteConfiguration(const char* logDrive) {
        CRegistry base(HKEY_CURRENT_USER, kRegistryBaseKey, "", TRUE);
        base.WriteString("DefaultMarket", "CO");
        CRegistry app(HKEY_CURRENT_USER, kApplicationSettingsKey, "", TRUE);
        app.WriteString("CODefault", "CFG1");
        CRegistry cfg(HKEY_CURRENT_USER, kApplicationSettingsKey, "CFG1", TRUE);
        cfg.WriteString("Market", "CO");
        cfg.WriteString("LogDrive", logDrive);
        CRegistry users(HKEY_CURRENT_USER, kUserSettingsKey, "", TRUE);
    }
    static std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& r : platform::MessageBoxRecords()) out.push_back(r.caption + ": " + r.text);
        return out;
    }

    // Declared first and therefore destroyed last, so the temporary home is still there while the
    // application and the start-up objects go.
    TempHome home;
    std::unique_ptr<CStartupObjects> statics;
    std::unique_ptr<VEVARORADEre> app;
};

TEST_F(StartupTest, ASecondCopyIsRefusedBeforeItTouchesAnything) {
    // Held until the test body ends, so the lock is taken during the whole start below.
    platform::InstanceLock first;  // the terminal that already runs
    ASSERT_TRUE(first.Held());
    Start();
    EXPECT_FALSE(app->InitInstance());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(platform::MessageBoxRecords()[0].text, "APPLICATION ALREADY RUNNING");
    // The low four bits of the type hold the button set; the mask keeps an icon flag from failing
    // the comparison.
    EXPECT_EQ(platform::MessageBoxRecords()[0].type & 0xF, MB_OK);
    // Nothing was written for the refused copy.
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, kApplicationSettingsKey));
}

TEST_F(StartupTest, AnEmptySettingsStoreGetsItsDefaultsAndTheConfigurationStep) {
    Start();
    int sheets = 0;
    // Starts at -1 so that a sheet that never ran differs from one that saw the flag as 0. The
    // flag is read inside the handler because its value while the sheet is open is what counts.
    int32_t firstStartSeen = -1;
    VEVARORADEre::SetConfigurationSheet([&](CWnd*) -> INT_PTR {
        ++sheets;
        firstStartSeen = gApp.m_bFirstStart;
        return IDCANCEL;
    });
    EXPECT_FALSE(app->InitInstance());
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(firstStartSeen, 1);
    CRegistry settings(HKEY_CURRENT_USER, kApplicationSettingsKey, "", FALSE);
    EXPECT_TRUE(settings.ValueExists("CODefault"));
    EXPECT_TRUE(settings.ValueExists("CM User ID"));
    EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, kUserSettingsKey));
    // The engine was not started in that run.
    EXPECT_TRUE(dbengine::DocumentRoot().empty());
}

TEST_F(StartupTest, WithoutTheConfigurationSheetANoticeStandsInForIt) {
    Start();
    EXPECT_FALSE(app->InitInstance());
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 can match only at the start, so this checks the caption and leaves the
    // wording of the notice open.
    EXPECT_EQ(boxes[0].rfind("System Configuration: ", 0), 0u) << boxes[0];
}

TEST_F(StartupTest, EveryStartWritesThePostLimitAndStartsTheEngineOnTheCoLogDrive) {
    WriteConfiguration("E");
    Start();
    EXPECT_TRUE(app->InitInstance());
    EXPECT_TRUE(Boxes().empty());
    CRegistry limit(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "Windows", FALSE);
    EXPECT_EQ(limit.ReadString("USERPostMessageLimit"), "50000");
    EXPECT_EQ(VEVARORADEre::GetDatabaseRoot(), "E:\\RIZIDOZA-KWL\\");
    // The drive letter turns into a folder: "E:\RIZIDOZA-KWL\" is served from E/RIZIDOZA-KWL below
    // the data folder.
    EXPECT_EQ(dbengine::DocumentRoot().lexically_normal(), (platform::DataFolder() / "E" / "RIZIDOZA-KWL").lexically_normal());
    app->ExitInstance();
    EXPECT_TRUE(dbengine::DocumentRoot().empty());
}

TEST_F(StartupTest, TheFrameStopsTheEngineWhenItEndsTheTerminalAndOnlyOnce) {
    WriteConfiguration("E");
    Start();
    ASSERT_TRUE(app->InitInstance());
    // Without this check the empty root after the close would also be met by an engine that never
    // started.
    ASSERT_FALSE(dbengine::DocumentRoot().empty());
    // No logon window: close ends the terminal, and the engine stops with the frame.
    app->GetMainFrame()->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_TRUE(dbengine::DocumentRoot().empty());
    // The engine has already stopped with the frame; a second stop that complained would leave a
    // message box for the next line to find.
    app->ExitInstance();
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(StartupTest, ANormalStartShowsTheFrameMaximisedWithItsCaptionClock) {
    WriteConfiguration("E");
    Start();
    ASSERT_TRUE(app->InitInstance());
    CZORTMain* frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(gApp.m_pMainFrame, frame);
    EXPECT_EQ(gApp.GetWindow(WT_MAIN_FRAME, 0), frame);
    ASSERT_NE(frame->MainWindow(), nullptr);
    EXPECT_TRUE(frame->MainWindow()->isVisible());
    EXPECT_TRUE(frame->MainWindow()->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(frame->GetAcceleratorTable(), resources::IDR_PRELOGON_KEYS);
    // The clock's tick redraws the caption: product, version before logon, then date and time.
    gApp.m_Clock.OnTick();
    const std::string caption = frame->MainWindow()->windowTitle().toStdString();
    EXPECT_EQ(caption.rfind("ZORT-CO- Version 1.5.3", 0), 0u) << caption;
    // The tick is called directly instead of waiting for the timer, so the title and
    // GetCaptionText come from the same tick and can be compared exactly.
    EXPECT_EQ(caption, "ZORT-CO- Version 1.5.3" + gApp.m_Clock.GetCaptionText());
    EXPECT_NE(caption.find(gApp.m_Clock.GetClockText()), std::string::npos) << caption;
    app->ExitInstance();
}

// Ctrl+Space asks for System Configuration, before logon too.
TEST_F(StartupTest, SysConfigOpensTheSheet) {
    WriteConfiguration("E");
    Start();
    ASSERT_TRUE(app->InitInstance());
    QWidget* frame = app->GetMainFrame()->MainWindow();
    int sheets = 0;
    // Installed after InitInstance, so the count can come only from the key press.
    VEVARORADEre::SetConfigurationSheet([&](CWnd*) -> INT_PTR {
        ++sheets;
        return IDCANCEL;
    });
    QTest::keyClick(frame, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(PumpUntil([&] { return sheets == 1; }));
    // Had no sheet been found, the notice would have stood in for it and left a box.
    EXPECT_TRUE(Boxes().empty());
    app->ExitInstance();
}

TEST_F(StartupTest, ALogDriveThatIsNoLetterNamesNoDatabaseRoot) {
    WriteConfiguration("..");
    Start();
    // Asked before InitInstance: the root is already empty once the objects are constructed. The
    // start below still succeeds, only without an engine.
    EXPECT_EQ(VEVARORADEre::GetDatabaseRoot(), "");
    EXPECT_TRUE(app->InitInstance());
    EXPECT_TRUE(dbengine::DocumentRoot().empty());
    // The engine's own report of the failed start.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("Error-Initializing TFS"), std::string::npos);
}

}  // namespace
