// Saving a user's settings at log-off and handing the market role over.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "session/config.h"
#include "core/registry.h"
#include "core/utility.h"
#include "net/netmessages.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "tests/common/recording_wnd.h"
#include "tests/common/settings_fixture.h"

namespace fs = std::filesystem;

namespace {

// Parent key of the stored settings; SavedValuesByMode appends the market folder and the user id,
// for example \CO\25 for market 1 with user 25.
const std::string kUsers = kUserSettingsKey;

// A window that answers every message of the program with a fixed value.
class AnsweringWnd : public CRecordingWnd {
public:
    explicit AnsweringWnd(LRESULT answer) : m_answer(answer) {}
    // The base class records the message before the answer is given, so a test can still see in
    // received a message that this window refused.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        CRecordingWnd::WindowProc(msg, wParam, lParam);
        // WM_USER is where Windows lets a program's own messages begin. Anything below it gets 0,
        // so the fixed answer never reaches system messages.
        return msg >= WM_USER ? m_answer : 0;
    }

private:
    LRESULT m_answer;
};

// Starts each test with a log drive in both markets' configuration and with user 11 in market 0
// and user 25 in market 1. The two ids differ so that a key or role taken from the wrong market
// shows up in the expected values.
class LogoffTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        for (int m = 0; m < 2; ++m) {
            SetConfigField(gApp.m_Config[static_cast<size_t>(m)].m_Record, *FindConfigField("LogDrive"), "C");
        }
        gApp.m_MarketSession[0].m_nUserId = 11;
        gApp.m_MarketSession[1].m_nUserId = 25;
    }
    void TearDown() override {
        // The hooks the tests install capture their local variables by reference. Those are gone
        // by now, so the hooks must be emptied before anything else can call them.
        CUtility::SetLogoffShell({});
        SettingsFixture::TearDown();
    }
    // Puts the temporary watch file of a market in place or takes it away. The stream is a
    // temporary object, so the file is closed and on disk when the statement ends. Removal uses
    // the error_code form, which does not throw, and a file that is already absent is no problem.
    void SetTempWatchFile(int market, bool exists) {
        const fs::path p = fs::path(CUtility::ToLocalPath(CUtility::GetPath(static_cast<int16_t>(market), 7)));
        std::error_code ec;
        if (exists) {
            fs::create_directories(p);
            std::ofstream(p / "MWTemp.dat") << "x";
        } else {
            fs::remove(p / "MWTemp.dat", ec);
        }
    }
};

// Each row logs off market 1. If it is the settings market, the mode is 1 without a question. With
// two active markets the answer picks 2 for yes or 3 for no. With one active market and a
// temporary file it picks 4 or 5, and without that file the mode is 6. Suppressing the question
// gives the "no" mode, 3 or 5, and for one market it does so even when the file is missing.
TEST_F(LogoffTest, SaveModeChoice) {
    struct Case {
        int activeMarkets;
        bool settingsMarket;
        bool suppressed;
        bool tempFile;
        int answer;
        int mode;
        bool asked;
    };
    // The suppressed rows carry IDYES on purpose: had the box been asked after all, the mode would
    // come out as 2 or 4 instead of 3 or 5.
    const Case cases[] = {
        {2, true, false, false, IDNO, 1, false},   {2, false, false, false, IDYES, 2, true},
        {2, false, false, false, IDNO, 3, true},   {2, false, true, false, IDYES, 3, false},
        {1, false, false, true, IDYES, 4, true},   {1, false, false, true, IDNO, 5, true},
        {1, false, true, true, IDYES, 5, false},   {1, false, true, false, IDYES, 5, false},
        {1, false, false, false, IDYES, 6, false},
    };
    for (const Case& c : cases) {
        gApp.m_MarketSession[0].m_bActive.Store(c.activeMarkets == 2);
        // Market 1 is the one leaving and stays active in each row; only market 0 decides whether
        // one or two markets are active.
        gApp.m_MarketSession[1].m_bActive.Store(1);
        gApp.m_nSettingsMarket = c.settingsMarket ? 1 : 0;
        gApp.m_bSuppressSaveQuestion = c.suppressed;
        SetTempWatchFile(1, c.tempFile);
        boxAnswer = c.answer;
        // Records pile up across rows, so they are emptied here to let the size check below count
        // the boxes of this row alone.
        platform::ClearMessageBoxRecords();
        EXPECT_EQ(gApp.m_Utility.AskSaveSettings(1), c.mode) << "case mode " << c.mode;
        const auto boxes = platform::MessageBoxRecords();
        EXPECT_EQ(boxes.size(), c.asked ? 1u : 0u) << "case mode " << c.mode;
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].text, "Do You Want To Save the Settings");
            EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONQUESTION);
        }
    }
}

// Runs the save three times on one key, in the order 3, 6, 4. The order matters: the checks for
// "<missing>" hold only because no earlier save has written those values yet.
TEST_F(LogoffTest, SavedValuesByMode) {
    // Any odd value would do to show the conversion: 5 is stored as "1" here, while the price font
    // flag below turns its 2 into "0".
    gApp.m_bDisablePrimary = 5;
    gApp.m_bMarketWatchPriceFont = 2;  // "1" only for exactly 1
    gApp.m_bAssetWindowPriceFont = 1;
    gApp.m_bDefaultFromMW = 1;
    gApp.m_strColorScheme = "Blue";
    CLIENT_DETAIL& cd = gApp.m_ClientDetail[1];
    // Five different values make the order of the stored record visible: it reads a, t1, c, b, t2,
    // so c comes before b and the text is 3;ACC1;5;4;PAN9.
    cd.a = 3;
    cd.b = 4;
    cd.c = 5;
    std::snprintf(cd.t1, sizeof cd.t1, "ACC1");
    std::snprintf(cd.t2, sizeof cd.t2, "PAN9");
    std::vector<std::pair<int, int>> layouts;
    CUtility::LogoffShell shell;
    shell.saveCurrentLayout = [&](int mode, int market) { layouts.emplace_back(mode, market); };
    CUtility::SetLogoffShell(shell);

    // Mode 3: no options, but the client detail, the layout and every window still.
    AnsweringWnd watch(1);
    // Answers 0, yet the save still succeeds: a posted message returns no answer to the sender, so
    // only window 7 can refuse.
    AnsweringWnd other(0);
    ASSERT_GE(gApp.RegisterWindow(7, &watch), 0);
    ASSERT_GE(gApp.RegisterWindow(20, &other), 0);
    EXPECT_EQ(gApp.m_Utility.SaveUserSettings(1, 3), 1);
    const std::string key = kUsers + "\\CO\\25";
    EXPECT_EQ(StoredValue(key, "DisablePrimary"), "<missing>");
    EXPECT_EQ(StoredValue(key, "ColorScheme"), "<missing>");
    EXPECT_EQ(StoredValue(key, "Client Detail"), "3;ACC1;5;4;PAN9");
    // Saving also empties the client detail in memory. A caller that still needs these values has
    // to read them before the save.
    EXPECT_EQ(gApp.m_ClientDetail[1].a, 0);
    EXPECT_EQ(gApp.m_ClientDetail[1].t1[0], '\0');
    EXPECT_EQ(gApp.m_bSettingsSave.load(), 1);
    EXPECT_EQ(layouts, (std::vector<std::pair<int, int>>{{3, 1}}));
    // This check must stay ahead of PumpMessages. A message that has arrived before the queue is
    // pumped can only have been sent directly.
    ASSERT_EQ(watch.received.size(), 1u);  // sent: handled at once
    EXPECT_EQ(watch.received[0].msg, WM_SAVE_USER_SETTINGS);
    EXPECT_EQ(watch.received[0].wParam, 1u);
    platform::PumpMessages();
    ASSERT_EQ(other.received.size(), 1u);  // posted
    EXPECT_EQ(other.received[0].msg, WM_SAVE_USER_SETTINGS);

    // Mode 6: the options too.
    EXPECT_EQ(gApp.m_Utility.SaveUserSettings(1, 6), 1);
    EXPECT_EQ(StoredValue(key, "DisablePrimary"), "1");
    EXPECT_EQ(StoredValue(key, "MarketWatchPriceFont"), "0");
    EXPECT_EQ(StoredValue(key, "AssetWindowPriceFont"), "1");
    EXPECT_EQ(StoredValue(key, "OrderConfirmation"), "0");
    EXPECT_EQ(StoredValue(key, "DefaultFromMW"), "1");
    EXPECT_EQ(StoredValue(key, "ColorScheme"), "Blue");
    EXPECT_EQ(StoredValue(key, "SM_CXSCREEN"), "<missing>");
    // Mode 4 also stores the screen size.
    CAppRegistry::SetScreenSizeOverride(1024, 768);
    // The screen size is overridden around this save, so that the stored width is a known 1024 and
    // not that of the machine running the test.
    EXPECT_EQ(gApp.m_Utility.SaveUserSettings(1, 4), 1);
    CAppRegistry::SetScreenSizeOverride(0, 0);
    EXPECT_EQ(StoredValue(key, "SM_CXSCREEN"), "1024");
    // The later saves may have left messages in the queue for window 20. They are delivered while
    // both windows still exist, and then the windows are unregistered because they are locals of
    // this test.
    platform::PumpMessages();
    gApp.UnregisterWindow(7, &watch);
    gApp.UnregisterWindow(20, &other);
}

// Window 7 is asked first, and its answer 0 ends the save with result 0 before window 20 is told
// anything.
TEST_F(LogoffTest, RefusingMarketWatchStopsTheSave) {
    AnsweringWnd refuses(0);
    AnsweringWnd later(1);
    ASSERT_GE(gApp.RegisterWindow(7, &refuses), 0);
    ASSERT_GE(gApp.RegisterWindow(20, &later), 0);
    EXPECT_EQ(gApp.m_Utility.SaveUserSettings(1, 6), 0);
    // Without this the next check would prove nothing, since a posted message would still be
    // waiting in the queue.
    platform::PumpMessages();
    EXPECT_TRUE(later.received.empty());

    // The host's log-off then leaves the market logged on.
    gApp.m_MarketSession[1].m_bActive.Store(1);
    gApp.m_Utility.HandleMarketLoggedOff(1);
    EXPECT_EQ(gApp.m_MarketSession[1].m_bActive.Load(), 1);
    gApp.UnregisterWindow(7, &refuses);
    gApp.UnregisterWindow(20, &later);
}

// Kept dialogs hear of the save through their handles: one without a window yet, or whose window
// went, is passed over.
TEST_F(LogoffTest, KeptDialogsAreToldByTheirHandles) {
    CRecordingWnd sheet;
    // A plain CWnd that no one has created has no window handle, which stands for a dialog kept
    // before its window is made.
    CWnd notYetMade;
    CRecordingWnd closed;
    gApp.SetDialog(8, &sheet, nullptr);
    gApp.SetDialog(30, &notYetMade, nullptr);
    gApp.SetDialog(34, &closed, nullptr);
    // Destroyed only after SetDialog, so that the kept record outlives the window it was made for.
    closed.DestroyWindow();
    EXPECT_EQ(gApp.m_Utility.SaveUserSettings(1, 3), 1);
    platform::PumpMessages();
    ASSERT_EQ(sheet.received.size(), 1u);
    EXPECT_EQ(sheet.received[0].msg, WM_SAVE_USER_SETTINGS);
    EXPECT_EQ(sheet.received[0].wParam, 1u);
    // The records point to locals of this test, so all three are cleared before the objects go
    // away.
    for (CWnd* w : {static_cast<CWnd*>(&sheet), &notYetMade, static_cast<CWnd*>(&closed)}) gApp.ClearDialog(w);
}

// A lost connection saves on its network thread while the GUI thread opens and closes kept
// dialogs: the save reaches them by handle only (reading a dialog the GUI thread just deleted
// would be a use after free), and a dialog that closes under it does not fail the save.
TEST_F(LogoffTest, KeptDialogsMayCloseWhileAWorkerSaves) {
    std::atomic<bool> done{false};
    std::atomic<int> failed{0};
    // The worker counts failures instead of asserting, and sets done only after its hundredth
    // save. The GUI loop therefore keeps opening and closing dialogs for as long as saves are
    // running.
    std::thread network([&] {
        for (int i = 0; i < 100; ++i) failed += gApp.m_Utility.SaveUserSettings(1, 3) != 1;
        done = true;
    });
    while (!done) {
        for (int index : {8, 30}) {
            // A new heap object in each round, so that a save which still read a deleted dialog
            // would touch freed memory that a memory checker can report.
            auto* dialog = new CRecordingWnd;
            gApp.SetDialog(index, dialog, nullptr);
        }
        platform::PumpMessages();
        // Each closes by itself: window, object, then the record.
        for (int index : {8, 30}) {
            CWnd* dialog = gApp.GetDialog(index);
            dialog->DestroyWindow();
            delete dialog;
            // Between delete and ClearDialog the record still holds the old pointer. Yielding here
            // gives the worker a chance to save in just that gap. From this point the pointer is
            // only a value to match and must not be followed.
            std::this_thread::yield();
            gApp.ClearDialog(dialog);
        }
    }
    // The worker uses done and failed by reference, so it has to end before they go out of scope
    // and before failed is read.
    network.join();
    platform::PumpMessages();
    EXPECT_EQ(failed.load(), 0);
}

// Market 1 is the only active one, so its log-off is the last. It resets the channel and frame
// windows, empties the z-order list, marks the session as logged out and calls the return to the
// logon window once.
TEST_F(LogoffTest, LastMarketLogsOffBackToLogon) {
    AnsweringWnd frame(1);
    AnsweringWnd messages(1);
    AnsweringWnd channel(1);
    ASSERT_GE(gApp.RegisterWindow(0, &frame), 0);
    ASSERT_GE(gApp.RegisterWindow(4, &messages), 0);
    gApp.SetChannelWindow(1, &channel);
    int backToLogon = 0;
    CUtility::LogoffShell shell;
    shell.returnToLogonWindow = [&] { ++backToLogon; };
    CUtility::SetLogoffShell(shell);
    gApp.m_MarketSession[1].m_bActive.Store(1);
    // One blank entry is enough: without it the later check for an empty list would pass even if
    // nothing had cleared it.
    gApp.m_ZOrderList.push_back(WNDZORDER{});

    gApp.m_Utility.HandleMarketLoggedOff(1);
    platform::PumpMessages();
    EXPECT_EQ(gApp.m_MarketSession[1].m_bActive.Load(), 0);
    EXPECT_TRUE(gApp.m_ZOrderList.empty());
    EXPECT_EQ(gApp.m_bLoggedOut, 1);
    EXPECT_EQ(backToLogon, 1);
    auto has = [](const CRecordingWnd& w, UINT msg) {
        for (const RecordedMsg& r : w.received) {
            if (r.msg == msg) return true;
        }
        return false;
    };
    EXPECT_TRUE(has(channel, WM_SIGN_OFF_RESET));
    EXPECT_TRUE(has(frame, WM_SIGN_OFF_RESET));
    // The notice comes as a text the message window shows, never as its "open" message.
    EXPECT_FALSE(has(messages, WM_OPEN_WINDOW));
    ASSERT_TRUE(has(messages, WM_MESSAGE_TEXT));
    for (const RecordedMsg& r : messages.received) {
        if (r.msg == WM_MESSAGE_TEXT) {
            // The value is 65537, with 1 in the high word and 1 in the low word.
            EXPECT_EQ(r.wParam, static_cast<WPARAM>((1 << 16) | 1));
            EXPECT_EQ(r.data, "F&O Market Logged OFF \n");
        }
    }
    gApp.SetChannelWindow(1, nullptr);
    gApp.UnregisterWindow(0, &frame);
    gApp.UnregisterWindow(4, &messages);
}

// The argument of SelectMarket is the market that leaves. Its session is returned with user id and
// active flag already set to 0, so a caller that needs the old user must read it beforehand.
TEST_F(LogoffTest, SelectMarketHandsTheRoleOver) {
    gApp.m_MarketSession[0].m_bActive.Store(1);
    gApp.m_MarketSession[1].m_bActive.Store(1);
    // The current market leaves: the settings market becomes current.
    gApp.m_nMarket = 1;
    gApp.m_nSettingsMarket = 0;
    CMarketSession& left = gApp.m_Utility.SelectMarket(1);
    EXPECT_EQ(&left, &gApp.m_MarketSession[1]);
    EXPECT_EQ(left.m_nUserId, 0);
    EXPECT_EQ(left.m_bActive.Load(), 0);
    EXPECT_EQ(gApp.m_nMarket.load(), 0);
    EXPECT_EQ(gApp.m_nHostMarket.load(), 0);

    // Another market leaves: the current one becomes the settings market, with its own user.
    gApp.m_MarketSession[1].m_bActive.Store(1);
    // The first case set this user id to 0, so it is put back; the settings user can then be seen
    // to change from 11 to 25.
    gApp.m_MarketSession[1].m_nUserId = 25;
    gApp.m_nMarket = 1;
    gApp.m_nSettingsMarket = 0;
    gApp.m_nSettingsUserId = 11;
    gApp.m_Utility.SelectMarket(0);
    EXPECT_EQ(gApp.m_nSettingsMarket, 1);
    EXPECT_EQ(gApp.m_nSettingsUserId, 25);
    EXPECT_EQ(gApp.m_nHostMarket.load(), 1);

    // The leaving market held both roles: both go to the market that stays.
    gApp.m_MarketSession[0].m_bActive.Store(1);
    // An id used nowhere else in the fixture: finding 31 as the settings user shows that it was
    // read from the session of market 0 and not left over.
    gApp.m_MarketSession[0].m_nUserId = 31;
    gApp.m_MarketSession[1].m_bActive.Store(1);
    gApp.m_nMarket = 1;
    gApp.m_nSettingsMarket = 1;
    gApp.m_nSettingsUserId = 25;
    gApp.m_Utility.SelectMarket(1);
    EXPECT_EQ(gApp.m_nMarket.load(), 0);
    EXPECT_EQ(gApp.m_nHostMarket.load(), 0);
    EXPECT_EQ(gApp.m_nSettingsMarket, 0);
    EXPECT_EQ(gApp.m_nSettingsUserId, 31);
}

TEST_F(LogoffTest, ColorSchemeKey) {
    gApp.m_nSettingsUserId = 25;
    gApp.m_nSettingsMarket = 1;
    // The key joins the settings user and the market's folder name. Market 0 adds no name, so its
    // key ends in the underscore.
    EXPECT_EQ(gApp.m_Utility.GetColorSchemeKey(), "Color_25_CO");
    gApp.m_nSettingsMarket = 0;
    EXPECT_EQ(gApp.m_Utility.GetColorSchemeKey(), "Color_25_");
    EXPECT_EQ(gApp.m_Utility.IsFunctionAllowed(20), 0);
}

}  // namespace
