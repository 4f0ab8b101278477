// The link lost at each step of a logon, the logon window in front: the real frame, logon window
// and interactive channel against the test host on loopback, the host dropping the connection.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "config/theme.h"
#include "logon/logonwnd.h"
#include "platform/msgbox.h"
#include "platform/queueprobe.h"
#include "testhost/hostmarket.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/recording_wnd.h"
#include "tests/orders/order_app_fixture.h"

namespace {

class LogonLostLinkTest : public orderstest::OrderAppFixture {
protected:
    void SetUp() override {
        OrderAppFixture::SetUp();
        // The theme folder lies on the log drive.
        for (auto& config : gApp.m_Config) SetConfigField(config.m_Record, *FindConfigField("LogDrive"), "C");
        std::filesystem::create_directories(CUtility::ToLocalPath(CTheme().GetThemeFolder()));
        // The platform marker is there, so the logon keeps the theme folder.
        gApp.m_Utility.CheckOsVersionChange();
        // Stand-ins for the broadcast circuits' windows, which the test's frame does not open:
        // they record whether the logon told them to open.
        for (int slot : {2, 3}) {
            ASSERT_EQ(gApp.GetChannelWindowHandle(slot), nullptr);
            broadcast[slot - 2] = std::make_unique<CRecordingWnd>();
            gApp.SetChannelWindow(slot, broadcast[slot - 2].get());
        }
        platform::SetMessageBoxHook([this](const platform::MessageBoxRecord& r) {
            if (!dropInBox.empty() && !dropped && (r.caption + " " + r.text).find(dropInBox) != std::string::npos) {
                // The link goes while the dealer reads the box; the box stays until the terminal
                // has taken the loss.
                dropped = true;
                host.CloseConnection();
                return platform::kHoldMessageBox;
            }
            return (r.type & 0xF) == MB_YESNO ? IDNO : IDOK;
        });
        answerHeld.setInterval(10);
        QObject::connect(&answerHeld, &QTimer::timeout, [this] {
            if (platform::HeldMessageBoxCount() > 0 && logon->GetStatusText() == kTextInteractiveLost)
                platform::AnswerHeldMessageBox(IDOK);
        });
        answerHeld.start();
    }
    void TearDown() override {
        answerHeld.stop();
        platform::ClearMessageBoxHook();
        for (int slot : {2, 3}) gApp.SetChannelWindow(slot, nullptr);
        OrderAppFixture::TearDown();
        for (auto& b : broadcast) b.reset();
    }

    // The dealer types the logon into the form as it stands (a lost link leaves the typed ids).
    void TypeLogon() {
        for (int slot : {kLogonUserIdField, kLogonMemberIdField, kLogonPasswordField}) {
            QWidget* field = logon->GetControl(slot)->GetSafeWidget();
            for (size_t n = logon->GetFieldText(slot).size(); n > 0; --n) QTest::keyClick(field, Qt::Key_Backspace);
        }
        Type(kLogonUserIdField, "25");
        Type(kLogonMemberIdField, "m0001");
        Type(kLogonPasswordField, "Deal@025");
        Type(kLogonPasswordField, "\r");
    }
    bool HostReceived(int16_t code) const {
        const auto frames = host.Received();
        return std::any_of(frames.begin(), frames.end(), [&](const auto& f) { return f.Code() == code; });
    }
    // Waits, without handling anything, until the channel has taken the end of the link and waits
    // for this thread to take the loss (sent, so it goes before anything posted here).
    static bool LossWaits() {
        const DWORD self = GetCurrentThreadId();
        QElapsedTimer waited;
        waited.start();
        while (platform::SendsWaiting(self) == 0 && waited.elapsed() < 20000) QThread::msleep(1);
        return platform::SendsWaiting(self) > 0;
    }
    static void Settle(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            platform::PumpMessages();
        }
    }

    std::unique_ptr<CRecordingWnd> broadcast[2];
    std::string dropInBox;
    bool dropped = false;
    QTimer answerHeld;
};

}  // namespace

// At every step (an answer awaited, the download under way, a box of the frame's build up) the
// terminal takes the loss the same way: the logon window is in front with the loss on its status
// line, nothing of the session stays, no request goes on a new connection (the 5326 unsigned),
// the broadcast circuits are not opened, and the dealer logs on again from the same window.
TEST_F(LogonLostLinkTest, ALinkLostAtAnyStepOfTheLogonGivesTheLogonWindowBackAndAsksTheHostNothingMore) {
    struct Step {
        const char* what;
        std::function<void()> arm;  // before the logon is typed
        int16_t dropAfter;                             // the host drops once it has this request (0: armed)
        bool answerFirst = false;                      // the held answer goes just before the drop
    };
    const auto hold = [this](int16_t code) {
        return [this, code] { host.ScriptLogonAnswer(code, {0, {}, true}); };
    };
    const std::vector<Step> steps = {
        // The first download brings every master: the host cuts it after a few records.
        {"the local-database download runs",
         [this] {
             testhost::DownloadOptions cut;
             cut.cutAfter = 3;
             host.SetDownloadOptions(cut);
         },
         0},
        // The first build asks the self-trade-prevention question, and writes the standard theme.
        {"the self-trade-prevention box is up", [this] { dropInBox = "Self Trade Prevention"; }, 0},
        // The channel reads the completion and then the end of the link; the loss, which it sends,
        // is taken before the completion it posted (the other order has a test of its own).
        // (Before the steps whose held answers stay unsent.)
        {"the logon completion arrives as the link drops", hold(1110), 1110, true},
        {"the sign-on answer is awaited", hold(2300), 2300},
        {"the system information is awaited", hold(1600), 1600},
        {"the logon completion is awaited", hold(1110), 1110},
        {"the damaged-theme box is up",
         [this] {
             // The standard theme the first logon wrote, one byte of its body changed.
             const std::filesystem::path file =
                 std::filesystem::path(CUtility::ToLocalPath(CTheme().GetThemeFolder())) / (std::string(kStandardThemeName) + ".thm");
             std::fstream theme(file, std::ios::in | std::ios::out | std::ios::binary);
             ASSERT_TRUE(theme.is_open()) << file;
             theme.seekg(-1, std::ios::end);
             const char last = static_cast<char>(theme.get() ^ 0x40);
             theme.seekp(-1, std::ios::end);
             theme.put(last);
             dropInBox = "is damaged";
         },
         0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        dropInBox.clear();
        dropped = false;
        host.ClearReceived();
        for (auto& b : broadcast) b->received.clear();
        const int connections = host.ConnectionCount();
        step.arm();
        if (HasFatalFailure()) return;
        TypeLogon();
        if (step.dropAfter != 0) {
            ASSERT_TRUE(PumpUntil([&] { return HostReceived(step.dropAfter); }));
            if (step.answerFirst) {
                ASSERT_EQ(host.SendHeldLogonAnswers(), 1);
            }
            host.CloseConnection();
            if (step.answerFirst) {
                ASSERT_TRUE(LossWaits());
            }
        }
        ASSERT_TRUE(PumpUntil([&] {
            return logon->GetStatusText() == kTextInteractiveLost && platform::HeldMessageBoxCount() == 0;
        })) << logon->GetStatusText();
        if (!dropInBox.empty()) {
            EXPECT_TRUE(dropped);
        }
        // Whatever was still on its way has had its time.
        Settle(500);
        host.SetDownloadOptions({});

        EXPECT_TRUE(logon->GetFrame()->IsWindowVisible());
        EXPECT_NE(dealerkeys::KeyboardIn(logon->GetFrame()->GetSafeWidget()), nullptr);
        EXPECT_EQ(logon->GetStatusText(), kTextInteractiveLost);
        EXPECT_EQ(gApp.m_bLoggedOn, 0);
        EXPECT_EQ(gApp.m_MarketSession[1].m_bActive.Load(), 0);
        EXPECT_EQ(gApp.GetWindowCount(WT_MARKET_WATCH), 0);
        EXPECT_EQ(main->GetAcceleratorTable(), resources::IDR_PRELOGON_KEYS);
        // One connection for the attempt, none dialled after the loss; no list asked for.
        EXPECT_EQ(host.ConnectionCount(), connections + 1);
        EXPECT_FALSE(HostReceived(5326));
        for (const auto& b : broadcast) {
            for (const RecordedMsg& r : b->received) EXPECT_NE(r.msg, WM_LOGON_COMPLETE);
        }
    }
    // The dealer goes on from the same window.
    TypeLogon();
    ASSERT_TRUE(PumpUntil([] { return gApp.m_bLoggedOn == 1; })) << logon->GetStatusText();
    ASSERT_TRUE(PumpUntil([] { return gApp.m_bBroadcastHold.load() == 0; }));
    EXPECT_FALSE(logon->GetFrame()->IsWindowVisible());
    EXPECT_TRUE(HostReceived(5326));
}

// The host sends the logon completion and drops the link, and the terminal runs the completion to
// its end before it takes the loss (forced: the loss waits while the first build's question is
// up). The host sent the completion first, so this order is as valid as the other: the completion
// has told the broadcast circuits, and the list request has gone to the channel. The loss then
// finds the logon window still waiting for its part of the completion and gives it back as at
// any other step: nothing of the session stays, and the request goes nowhere.
TEST_F(LogonLostLinkTest, ALossTakenAfterTheLogonCompletionHasRunGivesTheLogonWindowBackAndAsksTheHostNothingMore) {
    bool lossWaited = false;
    platform::SetMessageBoxHook([&](const platform::MessageBoxRecord& r) {
        if (!dropped && (r.caption + " " + r.text).find("Self Trade Prevention") != std::string::npos) {
            dropped = true;
            host.CloseConnection();
            lossWaited = LossWaits();
        }
        return (r.type & 0xF) == MB_YESNO ? IDNO : IDOK;
    });
    const int connections = host.ConnectionCount();
    TypeLogon();
    ASSERT_TRUE(PumpUntil([&] { return dropped; }));
    ASSERT_TRUE(lossWaited);
    ASSERT_TRUE(PumpUntil([&] {
        return logon->GetStatusText() == kTextInteractiveLost && platform::HeldMessageBoxCount() == 0;
    })) << logon->GetStatusText();
    Settle(500);

    // The completion ran first: the broadcast circuits were told.
    for (const auto& b : broadcast)
        EXPECT_TRUE(std::any_of(b->received.begin(), b->received.end(),
                                [](const RecordedMsg& r) { return r.msg == WM_LOGON_COMPLETE; }));
    EXPECT_TRUE(logon->GetFrame()->IsWindowVisible());
    EXPECT_NE(dealerkeys::KeyboardIn(logon->GetFrame()->GetSafeWidget()), nullptr);
    EXPECT_EQ(gApp.m_bLoggedOn, 0);
    EXPECT_EQ(gApp.m_MarketSession[1].m_bActive.Load(), 0);
    EXPECT_EQ(gApp.m_MarketSession[1].m_bSignOnPending, 0);
    EXPECT_EQ(gApp.GetWindowCount(WT_MARKET_WATCH), 0);
    EXPECT_EQ(main->GetAcceleratorTable(), resources::IDR_PRELOGON_KEYS);
    EXPECT_EQ(host.ConnectionCount(), connections + 1);
    EXPECT_FALSE(HostReceived(5326));

    // The dealer goes on from the same window.
    TypeLogon();
    ASSERT_TRUE(PumpUntil([] { return gApp.m_bLoggedOn == 1; })) << logon->GetStatusText();
    ASSERT_TRUE(PumpUntil([] { return gApp.m_bBroadcastHold.load() == 0; }));
    EXPECT_FALSE(logon->GetFrame()->IsWindowVisible());
    EXPECT_TRUE(HostReceived(5326));
}
