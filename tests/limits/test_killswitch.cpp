// The kill switches opened by Ctrl+K and Ctrl+Shift+K on the market watch, logged on through the
// real logon window: the question and its default button, the one cancel-by-criteria request
// "&Yes" sends with the orders the host then cancels, and No, Escape and Enter sending nothing.
#include <gtest/gtest.h>

#include <QPalette>
#include <QTest>

#include <algorithm>
#include <cstdio>

#include <string>
#include <vector>

#include "core/wire.h"
#include "limits/killswitch.h"
#include "logon/useradmindialog.h"
#include "messages/messagewindow.h"
#include "net/netenvironment.h"
#include "orders/othosthelperfo.h"
#include "platform/resource.h"
#include "resources/commandids.h"
#include "winbase/app.h"
#include "shell/appcommands.h"
#include "winbase/appfactory.h"
#include "tests/common/modal_dialog.h"
#include "tests/limits/userlimits_fixture.h"
#include "tests/orders/order_app_fixture.h"
#include "wire/orderrequest.h"

namespace {

using namespace resources;
using limitstest::Hand;
using namespace orderreq;

class KillSwitches : public limitstest::UserLimitsFixture {
protected:
    void SetUp() override {
        // The real order helper builds and posts the request.
        COTHostHelperFO::Install();
        // The logon makes the real message window, where the host's cancellations are told.
        CMessageWindow::Register();
        UserLimitsFixture::SetUp();
        if (HasFatalFailure()) return;
        CKillSwitch::Install();
    }
    void TearDown() override {
        VEVARORADEre::SetCommandTarget(ID_KILL_SWITCH, {});
        VEVARORADEre::SetCommandTarget(ID_MEMBER_KILL_SWITCH, {});
        UserLimitsFixture::TearDown();
        CAppFactory::UnregisterClass("CMessageWindow");
        DeleteOTHostHelperFO();
    }
    template <typename Dialog>
    bool WithDialog(Qt::KeyboardModifiers modifiers, const std::function<void(Dialog&)>& look) {
        return modaltest::WithModalDialog<Dialog>([&] { PressOnWatch(Qt::Key_K, modifiers); }, [&](Dialog& d) {
            Activate(d);
            look(d);
        });
    }
    std::vector<testhost::ReceivedFrame> Cancels() const {
        std::vector<testhost::ReceivedFrame> out;
        for (const auto& f : host.Received())
            if (f.Code() == 2060) out.push_back(f);
        return out;
    }
    // The cancellations the host's books made of the user's orders.
    size_t CancelledOf(int32_t user) const {
        size_t n = 0;
        for (const auto& m : host.OrderMessages()) n += m.Code() == 2075 && m.userId == user ? 1 : 0;
        return n;
    }
    void Settle() {
        for (int i = 0; i < 20; ++i) platform::PumpMessages();
    }
    // The message window's lines that tell of the order's cancellation.
    static size_t CancellationLines(double number) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", number);
        size_t n = 0;
        const std::vector<std::string> lines = orderstest::ShownPaneLines();
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            n += lines[i].find(text) != std::string::npos && lines[i + 1].find("Cancelled") != std::string::npos ? 1 : 0;
        return n;
    }
};

TEST_F(KillSwitches, TheUsersKillSwitchCancelsHisOrdersWithOneRequest) {
    ASSERT_TRUE(LogOn(25, "Deal@025"));
    std::vector<double> resting;
    for (int i = 0; i < 3; ++i) resting.push_back(limitstest::RestFuturesBuy(host, 25));
    for (double number : resting) ASSERT_NE(number, 0);
    host.ClearReceived();
    // No and Escape send nothing.
    for (const bool escape : {false, true}) {
        EXPECT_TRUE(WithDialog<CKillSwitch>(Qt::ControlModifier, [&](CKillSwitch& d) {
            Hand hand(d);
            if (escape) hand.Key(Qt::Key_Escape);
            else hand.Click(IDCANCEL);
        }));
        Settle();
        EXPECT_TRUE(Cancels().empty());
    }
    const bool looked = WithDialog<CKillSwitch>(Qt::ControlModifier, [&](CKillSwitch& d) {
        Hand hand(d);
        std::string caption;
        d.GetWindowText(caption);
        EXPECT_EQ(caption, "Kill Switch");
        EXPECT_EQ(hand.Text(IDC_KS_QUESTION),
                  "All outstanding orders for the user 25 shall be cancelled.\nDo you want to continue?");
        EXPECT_TRUE(hand.W(IDOK)->hasFocus());
        hand.Key(Qt::Key_Return);
    });
    EXPECT_TRUE(looked);
    ASSERT_TRUE(PumpUntil([&] { return Cancels().size() == 1; }));
    const testhost::Bytes r = Cancels()[0].body;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + kSymbol), 10), std::string(10, ' '));
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + kToken)), -1);
    EXPECT_EQ(ReadBE16(r.data() + kBuySell), 3);
    EXPECT_EQ(ReadBE16(r.data() + kBranch), static_cast<uint16_t>(gApp.m_MarketSession[1].GetShared().nBranchNumber));
    EXPECT_EQ(ReadBE32(r.data() + kTrader), 25u);
    EXPECT_EQ(ReadBE16(r.data() + kProClient), 3);
    EXPECT_EQ(r[kTypeBits] & 0x08, 0x08);
    // The host cancels the three and tells the terminal: each cancellation reaches the message window.
    ASSERT_TRUE(PumpUntil([&] { return CancelledOf(25) == 3; }));
    for (double number : resting)
        EXPECT_TRUE(PumpUntil([&] { return CancellationLines(number) == 1; }))
            << number << ::testing::PrintToString(orderstest::ShownPaneLines());
}

TEST_F(KillSwitches, TheMembersKillSwitchAsksInRedWithNoTheDefault) {
    ASSERT_TRUE(LogOn(20, "Corp@020"));
    ASSERT_NE(limitstest::RestFuturesBuy(host, 25), 0);
    ASSERT_NE(limitstest::RestFuturesBuy(host, 26), 0);
    host.ClearReceived();
    // Enter presses the default "&No".
    EXPECT_TRUE(WithDialog<CKillSwitchMemLevel>(Qt::ControlModifier | Qt::ShiftModifier, [&](CKillSwitchMemLevel& d) {
        Hand hand(d);
        EXPECT_EQ(hand.Text(IDC_KS_QUESTION),
                  "All outstanding orders of all users for Trading Member M0001 shall be cancelled.\n"
                  "Do you want to continue?");
        EXPECT_TRUE(hand.W(IDCANCEL)->hasFocus());
        // The colours are asked for as the question is drawn.
        hand.W(IDC_KS_QUESTION)->repaint();
        EXPECT_TRUE(PumpUntil([&] { return hand.W(IDC_KS_QUESTION)->palette().color(QPalette::WindowText) == QColor(255, 0, 0); }));
        hand.Key(Qt::Key_Return);
    }));
    Settle();
    EXPECT_TRUE(Cancels().empty());
    EXPECT_TRUE(WithDialog<CKillSwitchMemLevel>(Qt::ControlModifier | Qt::ShiftModifier,
                                                [&](CKillSwitchMemLevel& d) { Hand(d).Click(IDOK); }));
    ASSERT_TRUE(PumpUntil([&] { return Cancels().size() == 1; }));
    const testhost::Bytes r = Cancels()[0].body;
    EXPECT_EQ(ReadBE16(r.data() + kBranch), 0);
    EXPECT_EQ(ReadBE32(r.data() + kTrader), 0u);
    ASSERT_TRUE(PumpUntil([&] { return CancelledOf(25) == 1 && CancelledOf(26) == 1; }));
}

// The market logged off while the question is up: the command's rule no longer allows the kill
// switch, so "&Yes" closes the question and nothing goes to the channel, not even a request it
// would then refuse.
TEST_F(KillSwitches, YesAfterTheRightsWentWithTheSessionSendsNothing) {
    ASSERT_TRUE(LogOn(25, "Deal@025"));
    ASSERT_NE(limitstest::RestFuturesBuy(host, 25), 0);
    host.ClearReceived();
    platform::ClearMessageBoxRecords();
    const bool looked = WithDialog<CKillSwitch>(Qt::ControlModifier, [&](CKillSwitch& d) {
        ASSERT_TRUE(appcmd::RightsAllow(ID_KILL_SWITCH));
        gApp.m_Utility.LogOffMarket(1);
        EXPECT_FALSE(appcmd::RightsAllow(ID_KILL_SWITCH));
        Hand(d).Key(Qt::Key_Return);
        EXPECT_FALSE(d.GetSafeWidget()->isVisible());
    });
    EXPECT_TRUE(looked);
    // A marker posted after it on the same channel: once the channel has refused the marker (its
    // session ended), anything Yes had sent would have been handled before it.
    uint8_t marker[48];
    BuildAdminRequest(marker, 5116, 48);
    PutMemberUsersBody(marker, 1, false);
    ASSERT_TRUE(PostAdminRequest(1, marker, 48));
    const auto logged = [](const std::string& text) {
        const auto lines = GetNetEnvironment().LoggedLines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    ASSERT_TRUE(PumpUntil([&] { return logged("request 5116 not sent"); }));
    EXPECT_FALSE(logged("request 2060"));
    EXPECT_TRUE(platform::MessageBoxRecords().empty());
    EXPECT_TRUE(Cancels().empty());
    EXPECT_EQ(CancelledOf(25), 0u);
}

// A request the channel did not take: the dealer is told (string 61722) and the dialog stays, so
// that nothing reads as cancelled. The channel's refusal is stood in by an order helper whose post
// fails, as a channel window that is gone makes it fail.
class CNotPostingHelper : public COTHostHelperFO {
public:
    int SendQuickCancelRequest(const ORDER_INFO&) override {
        ++calls;
        return 0;
    }
    int calls = 0;
};

TEST_F(KillSwitches, ARequestThatWasNotPostedIsToldAndTheDialogStays) {
    ASSERT_TRUE(LogOn(25, "Deal@025"));
    CNotPostingHelper helper;
    COTHostHelper* real = OTHostHelperSlot().exchange(&helper);
    std::vector<std::string> told;
    platform::SetMessageBoxHook([&](const platform::MessageBoxRecord& r) {
        told.push_back(r.text);
        return IDOK;
    });
    const bool looked = WithDialog<CKillSwitch>(Qt::ControlModifier, [&](CKillSwitch& d) {
        Hand hand(d);
        hand.Click(IDOK);
        EXPECT_EQ(helper.calls, 1);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], ::LoadString(61722));
        EXPECT_TRUE(d.GetSafeWidget()->isVisible());
        hand.Click(IDCANCEL);
    });
    OTHostHelperSlot().store(real);
    EXPECT_TRUE(looked);
    Settle();
    EXPECT_TRUE(Cancels().empty());
}

}  // namespace
