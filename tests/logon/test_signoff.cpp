// Leaving the terminal: the LOGOFF dialog, the sign-off strip and the terminal lock, over a main
// frame whose logon window is hidden behind a running session.
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>

#include "logon/logoffdlg.h"
#include "logon/signoff.h"
#include "platform/clock.h"
#include "tests/common/recording_wnd.h"
#include "tests/shell/shell_fixture.h"

using namespace shelltest;

namespace {

// The market-watch store as the settings saving meets it: it answers each save request with the
// next of its answers (1 saved, 0 refused), then with 1.
class CSavingStore : public CRecordingWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_SAVE_USER_SETTINGS) return CRecordingWnd::WindowProc(msg, wParam, lParam);
        ++saves;
        if (answers.empty()) return 1;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::vector<int> answers;
    int saves = 0;
};

int Count(const CRecordingWnd& wnd, UINT msg) {
    int n = 0;
    for (const RecordedMsg& r : wnd.received) n += r.msg == msg ? 1 : 0;
    return n;
}

// Runs run() and, once a modal dialog of type T shows, looks at it from inside its loop; a
// dialog still up after the look is cancelled so that the test never hangs.
template <class T>
void WhileModal(const std::function<void()>& run, const std::function<void(T&)>& look) {
    QTimer poll;
    poll.setInterval(10);
    bool looked = false;
    int ticksAfter = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dlg = dynamic_cast<T*>(CWidgetWnd::FromWidget(QApplication::activeModalWidget()));
        if (dlg == nullptr || !dlg->IsWindowVisible()) return;
        if (!looked) {
            looked = true;
            look(*dlg);
            return;
        }
        // What the look left waiting has had its time.
        if (++ticksAfter > 1000) dlg->EndDialog(IDCANCEL);
    });
    poll.start();
    run();
    poll.stop();
    EXPECT_TRUE(looked);
}

class SignOffTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        StandIn("CLogon", WT_LOGON);
        ASSERT_NE(CAppFactory().CreateLogon(1), nullptr);
        LogonFrame()->ShowWindow(SW_HIDE);
        gApp.RegisterWindow(WT_MESSAGE_WINDOW, &messages);
        gApp.RegisterWindow(WT_MARKET_WATCH_DB_HANDLER, &store);
        gApp.SetChannelWindow(0, &channel0);
        gApp.SetChannelWindow(1, &channel1);
        main->SetAcceleratorTable(resources::IDR_LOGGEDON_KEYS);
        gApp.m_bSuppressSaveQuestion = 1;
        LogOn(1, 25, "MEMBER ONE", "Deal@025");
        gApp.m_nMarket = 1;
        gApp.m_nLogonMarket = 1;
    }
    void TearDown() override {
        gApp.SetChannelWindow(0, nullptr);
        gApp.SetChannelWindow(1, nullptr);
        gApp.UnregisterWindow(WT_MESSAGE_WINDOW, &messages);
        gApp.UnregisterWindow(WT_MARKET_WATCH_DB_HANDLER, &store);
        platform::ClearFakeClock();
        ShellFixture::TearDown();
    }
    static void LogOn(int market, int32_t user, const char* member, const char* password) {
        CMarketSession& s = gApp.m_MarketSession[static_cast<size_t>(market)];
        s.m_nUserId = user;
        s.m_strMemberName = std::string(member) + "   ";
        s.SetPasswordCheck(password, 8);
        s.m_bActive.Store(1);
    }
    static CMDIChild* LogonFrame() {
        auto* view = dynamic_cast<CMDIChildView*>(gApp.GetWindow(WT_LOGON, 0));
        return view ? view->GetFrame() : nullptr;
    }
    // The idle time-out passes without input: the frame opens the strip locked.
    void LockAfterIdleTimeOut(const std::function<void(CSignOff&)>& atTheLock) {
        platform::FakeClock clock;
        clock.tickCount = 5000;
        platform::SetFakeClock(clock);
        gApp.m_MarketSession[1].m_nLockInterval = 60;
        MSG other{nullptr, WM_TIMER, 1, 0, 0};
        main->CheckInactivityLock(&other);
        platform::AdvanceFakeClock(61000);
        WhileModal<CSignOff>([&] { main->CheckInactivityLock(&other); }, atTheLock);
    }
    // Types into the strip's password field and presses Enter, as the user does.
    static void TypePassword(CSignOff& strip, const char* text) {
        QWidget* field = strip.GetDlgItem(resources::IDC_SIGNOFF_PASSWORD)->GetSafeWidget();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    static std::string Prompt(CSignOff& strip) {
        std::string text;
        strip.GetDlgItemText(resources::IDC_SIGNOFF_PROMPT, text);
        return text;
    }
    static std::string State(const CSignOff& s) {
        return std::to_string(s.m_bSignOffPrompt) + std::to_string(s.m_bPasswordPrompt) +
               std::to_string(s.m_bConfirmation);
    }

    CRecordingWnd messages;
    CSavingStore store;
    CFakeChannelWnd channel0{0, true};
    CFakeChannelWnd channel1{1, true};
};

}  // namespace

TEST_F(SignOffTest, TheStripsDisplayStatesFollowItsButtonsCloseAndEscape) {
    CSignOff strip(main);
    ASSERT_TRUE(strip.Create(resources::IDD_SIGNOFF));
    strip.ShowWindow(SW_SHOW);
    EXPECT_EQ(State(strip), "100");
    EXPECT_EQ(Prompt(strip), kTextSignOff);
    // (action, display state after it, whether the terminal is locked)
    const struct {
        const char* action;
        const char* state;
        int locked;
    } steps[] = {
        {"temporary", "010", 1}, {"escape", "010", 1},  {"close", "011", 1}, {"escape", "010", 1},
        {"close", "011", 1},     {"exit1048", "010", 1},
    };
    for (const auto& step : steps) {
        const std::string a = step.action;
        if (a == "temporary") strip.SendMessage(WM_COMMAND, MAKEWPARAM(resources::IDC_SIGNOFF_TEMPORARY, BN_CLICKED), 0);
        if (a == "escape") strip.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        if (a == "close") strip.SendMessage(WM_CLOSE);
        if (a == "exit1048") strip.SendMessage(WM_COMMAND, MAKEWPARAM(resources::IDC_SIGNOFF_CANCEL, BN_CLICKED), 0);
        EXPECT_EQ(State(strip), step.state) << a;
        EXPECT_EQ(gApp.m_bTerminalLocked, step.locked) << a;
        EXPECT_TRUE(strip.IsWindowVisible()) << a;
    }
    EXPECT_EQ(Prompt(strip), kTextUnlockPrompt);
    EXPECT_TRUE(strip.GetDlgItem(resources::IDC_SIGNOFF_PASSWORD)->IsWindowVisible());
    EXPECT_FALSE(strip.GetDlgItem(resources::IDC_SIGNOFF_ENTER)->IsWindowVisible());
    // While the message download runs a close request changes nothing.
    gApp.m_bDownloadRunning = 1;
    strip.SendMessage(WM_CLOSE);
    EXPECT_EQ(State(strip), "010");
    gApp.m_bDownloadRunning = 0;
    strip.DestroyWindow();

    // From the sign-off prompt: Permanent asks for the confirmation, whose Escape ends the run.
    CSignOff second(main);
    ASSERT_TRUE(second.Create(resources::IDD_SIGNOFF));
    second.ShowWindow(SW_SHOW);
    second.SendMessage(WM_CLOSE);
    EXPECT_EQ(State(second), "101");
    EXPECT_EQ(Prompt(second), kTextConfirmSignOff);
    EXPECT_TRUE(second.GetDlgItem(resources::IDC_SIGNOFF_ENTER)->IsWindowVisible());
    second.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_FALSE(second.IsWindowVisible());
    second.DestroyWindow();
}

TEST_F(SignOffTest, TheLockEngagesAfterTheIdleTimeOutAndOnlyTheLockingMarketsPasswordUnlocksIt) {
    LogOn(0, 26, "MEMBER ZERO", "Deal@026");
    INT_PTR unlockedWithin = -1;
    LockAfterIdleTimeOut([&](CSignOff& strip) {
        EXPECT_EQ(State(strip), "010");
        EXPECT_EQ(gApp.m_bTerminalLocked, 1);
        EXPECT_EQ(gApp.m_bSignOffActive, 1);
        EXPECT_EQ(strip.GetLockMarket(), 1);
        EXPECT_EQ(Prompt(strip), kTextUnlockPrompt);
        // A further idle period opens no second strip.
        platform::AdvanceFakeClock(120000);
        MSG other{nullptr, WM_TIMER, 1, 0, 0};
        main->CheckInactivityLock(&other);
        EXPECT_EQ(CSignOff::Running(), &strip);
        // Escape leaves it locked; an empty field does nothing.
        strip.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        TypePassword(strip, "");
        EXPECT_TRUE(strip.IsWindowVisible());
        EXPECT_EQ(strip.m_nFailedCount, 0);
        // The other market's password and the right one in other letters do not unlock.
        TypePassword(strip, "Deal@026");
        EXPECT_EQ(Prompt(strip), kTextInvalidPassword);
        TypePassword(strip, "DEAL@025");
        EXPECT_EQ(strip.m_nFailedCount, 2);
        std::string field;
        strip.GetDlgItemText(resources::IDC_SIGNOFF_PASSWORD, field);
        EXPECT_EQ(field, "");
        EXPECT_TRUE(strip.IsWindowVisible());
        // Wrong, wrong, right unlocks; the sessions stay.
        TypePassword(strip, "Deal@025");
        unlockedWithin = strip.IsWindowVisible() ? 0 : 1;
    });
    EXPECT_EQ(unlockedWithin, 1);
    EXPECT_EQ(CSignOff::Running(), nullptr);
    EXPECT_EQ(gApp.m_bTerminalLocked, 0);
    EXPECT_EQ(gApp.m_bSignOffActive, 0);
    EXPECT_EQ(gApp.CountActiveMarkets(), 2);
    EXPECT_FALSE(LogonFrame()->IsWindowVisible());
    EXPECT_EQ(Count(channel1, WM_SIGN_OFF_RESET), 0);
}

TEST_F(SignOffTest, ThreeWrongPasswordsLogOffEveryMarketEvenWhenTheSettingsCannotBeSaved) {
    LogOn(0, 26, "MEMBER ZERO", "Deal@026");
    store.answers = {0, 0};
    LockAfterIdleTimeOut([&](CSignOff& strip) {
        for (const char* wrong : {"Wrong1", "Wrong2"}) {
            TypePassword(strip, wrong);
            EXPECT_TRUE(strip.IsWindowVisible()) << wrong;
        }
        TypePassword(strip, "Wrong3");
        EXPECT_FALSE(strip.IsWindowVisible());
    });
    EXPECT_EQ(store.saves, 2);
    EXPECT_EQ(gApp.CountActiveMarkets(), 0);
    // Each channel is reset by the log-off, then by the main frame's reset.
    EXPECT_TRUE(WaitFor([&] {
        return Count(channel0, WM_SIGN_OFF_RESET) == 2 && Count(channel1, WM_SIGN_OFF_RESET) == 2;
    }));
    EXPECT_EQ(gApp.m_bTerminalLocked, 0);
    // Each market's notice reached the message window as a text it shows.
    ASSERT_TRUE(WaitFor([&] { return Count(messages, WM_MESSAGE_TEXT) == 2; }));
    EXPECT_EQ(messages.received[0].data, "CM Market Logged OFF \n");
    EXPECT_EQ(messages.received[1].data, "F&O Market Logged OFF \n");
    // The frame's reset brings the logon window back with the logged-off keys.
    EXPECT_TRUE(WaitFor([&] { return LogonFrame()->IsWindowVisible(); }));
    EXPECT_TRUE(LogonFrame()->IsWindowEnabled());
    EXPECT_EQ(main->GetAcceleratorTable(), resources::IDR_PRELOGON_KEYS);
}

TEST_F(SignOffTest, TheForcedLogOffLeavesAMarketThatWasNotLoggedOnAlone) {
    // Market 0 has a record of an earlier logon but is not logged on.
    gApp.m_MarketSession[0].m_nUserId = 26;
    CSignOff strip(main);
    ASSERT_TRUE(strip.Create(resources::IDD_SIGNOFF));
    EXPECT_EQ(strip.LogOffAllMarkets(), 1);
    EXPECT_EQ(store.saves, 1);
    EXPECT_EQ(Count(channel0, WM_SIGN_OFF_RESET), 0);
    EXPECT_EQ(Count(channel1, WM_SIGN_OFF_RESET), 1);
    EXPECT_EQ(gApp.m_MarketSession[0].m_nUserId, 26);
    EXPECT_EQ(gApp.m_MarketSession[1].m_bActive.Load(), 0);
    strip.DestroyWindow();
}

TEST_F(SignOffTest, ASingleMarketSignOffWaitsForTheMainFramesResetToEnd) {
    main->SetMenuShown(true);
    INT_PTR result = 0;
    WhileModal<CSignOff>([&] { result = CSignOff::Run(main, false); },
                         [&](CSignOff& strip) {
                             strip.SendMessage(WM_COMMAND, MAKEWPARAM(resources::IDC_SIGNOFF_PERMANENT, BN_CLICKED), 0);
                             EXPECT_EQ(State(strip), "001");
                             // Offline orders being entered: the sign-off is refused.
                             gApp.m_bOfflineEdit = 1;
                             strip.SendMessage(WM_COMMAND, MAKEWPARAM(resources::IDC_SIGNOFF_ENTER, BN_CLICKED), 0);
                             EXPECT_EQ(Boxes(), std::vector<std::string>{kTextOfflineEntryInProgress});
                             EXPECT_EQ(gApp.m_MarketSession[1].m_bActive.Load(), 1);
                             gApp.m_bOfflineEdit = 0;
                             strip.SendMessage(WM_COMMAND, MAKEWPARAM(resources::IDC_SIGNOFF_ENTER, BN_CLICKED), 0);
                             EXPECT_EQ(gApp.m_MarketSession[1].m_bActive.Load(), 0);
                             // Still up: the frame's reset, posted, ends it.
                             EXPECT_TRUE(strip.IsWindowVisible());
                         });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Count(channel1, WM_SIGN_OFF_RESET), 2);  // the log-off's, then the frame's
    EXPECT_TRUE(LogonFrame()->IsWindowVisible());
    EXPECT_EQ(main->GetAcceleratorTable(), resources::IDR_PRELOGON_KEYS);
    // The menu went: the logon window covers the whole window area, with no band left below it.
    Settle();
    RECT frame{}, area{};
    LogonFrame()->GetWindowRect(&frame);
    LogonFrame()->GetParent()->GetWindowRect(&area);
    EXPECT_LE(frame.top, area.top);
    EXPECT_GE(frame.bottom, area.bottom);
}

// ---- the LOGOFF dialog ----

TEST_F(SignOffTest, TheLogOffDialogListsEachLoggedOnMarketAndLogsOffOnlyTheChosenOne) {
    LogOn(0, 26, "MEMBER ZERO", "Deal@026");
    WhileModal<CLogOffDlg>([&] { EXPECT_EQ(CLogOffDlg(main).DoModal(), IDOK); },
                           [&](CLogOffDlg& dlg) {
                               EXPECT_EQ(dlg.GetWindowTextString(), "LOGOFF");
                               auto* list = dynamic_cast<CListBox*>(dlg.GetDlgItem(resources::IDC_LOGOFF_LIST));
                               ASSERT_NE(list, nullptr);
                               ASSERT_EQ(list->GetCount(), 2);
                               std::string first, second;
                               list->GetText(0, first);
                               list->GetText(1, second);
                               EXPECT_EQ(first, " - MEMBER ZERO-26");
                               EXPECT_EQ(second, "CO - MEMBER ONE-25");
                               EXPECT_EQ(list->GetSel(0), 1);
                               list->SetSel(0, FALSE);
                               list->SetSel(1, TRUE);
                               dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                           });
    Settle();
    EXPECT_EQ(gApp.m_MarketSession[1].m_bActive.Load(), 0);
    EXPECT_EQ(gApp.m_MarketSession[0].m_bActive.Load(), 1);
    // The market that stays becomes the current one; the session goes on without the logon window.
    EXPECT_EQ(gApp.m_nMarket.load(), 0);
    EXPECT_EQ(Count(channel1, WM_SIGN_OFF_RESET), 1);
    EXPECT_EQ(Count(channel0, WM_SIGN_OFF_RESET), 0);
    EXPECT_FALSE(LogonFrame()->IsWindowVisible());
    EXPECT_EQ(main->GetAcceleratorTable(), resources::IDR_LOGGEDON_KEYS);

    // The last market: the frame resets and the logon window comes back.
    WhileModal<CLogOffDlg>([&] { EXPECT_EQ(CLogOffDlg(main).DoModal(), IDOK); },
                           [&](CLogOffDlg& dlg) {
                               auto* list = dynamic_cast<CListBox*>(dlg.GetDlgItem(resources::IDC_LOGOFF_LIST));
                               ASSERT_EQ(list->GetCount(), 1);
                               dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                           });
    EXPECT_EQ(gApp.CountActiveMarkets(), 0);
    EXPECT_TRUE(WaitFor([&] { return LogonFrame()->IsWindowVisible(); }));
    EXPECT_EQ(main->GetAcceleratorTable(), resources::IDR_PRELOGON_KEYS);
}

TEST_F(SignOffTest, ARefusedSaveStopsTheLogOffDialogAtThatMarket) {
    LogOn(0, 26, "MEMBER ZERO", "Deal@026");
    store.answers = {1, 0};
    WhileModal<CLogOffDlg>([&] { CLogOffDlg(main).DoModal(); },
                           [&](CLogOffDlg& dlg) {
                               auto* list = dynamic_cast<CListBox*>(dlg.GetDlgItem(resources::IDC_LOGOFF_LIST));
                               list->SetSel(0, TRUE);
                               list->SetSel(1, TRUE);
                               dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                               EXPECT_TRUE(dlg.IsWindowVisible());
                               EXPECT_EQ(gApp.m_MarketSession[0].m_bActive.Load(), 0);
                               EXPECT_EQ(gApp.m_MarketSession[1].m_bActive.Load(), 1);
                               // Offline order entry refuses before anything is saved.
                               gApp.m_bOfflineEdit = 1;
                               dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                               ASSERT_FALSE(Boxes().empty());
                               EXPECT_EQ(Boxes().back(), kTextOfflineEntryInProgress);
                               EXPECT_EQ(gApp.m_MarketSession[1].m_bActive.Load(), 1);
                               gApp.m_bOfflineEdit = 0;
                               dlg.EndDialog(IDCANCEL);
                           });
    EXPECT_EQ(store.saves, 2);
    EXPECT_FALSE(LogonFrame()->IsWindowVisible());
}
