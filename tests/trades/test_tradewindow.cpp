// The trade window as the dealer (or corporate manager 20) has it: logged on by keystrokes to the
// test host, trades crossed at the host and stored by the terminal's own message server, the
// trade log's row picked and Shift+F5 or Shift+F4 pressed, then the keypad Enter, the fields and
// the right Ctrl where the dealer's keyboard is; the requests read back at the host.
#include <gtest/gtest.h>

#include <functional>

#include "core/wire.h"
#include "ldb/records.h"
#include "orderentry/clientdialogs.h"
#include "orderentry/otinitiatorimpl.h"
#include "orders/ordertext.h"
#include "platform/msgbox.h"
#include "tests/trades/trades_fixture.h"
#include "trades/tradewindow.h"

using namespace tradestest;
using dealerkeys::Press;

namespace {

using TW = CTradeWindow;

// The client dialogs as the trade window calls them: the client master adds the account it was
// given with its PAN, as the dealer would fill it in.
class CClientDialogsStandIn : public IClientDialogs {
public:
    void ShowClientDetails(int callerType, int market) override { details.push_back({callerType, market}); }
    void ShowClientMaster(int market, const std::string& account) override {
        masters.push_back(account);
        ldb_client_info c{};
        ordertext::Put(c.cAccountNumber, account);
        ordertext::Put(c.cName, "NEW " + account);
        ordertext::Put(c.cParticipant, "M0001");
        ordertext::Put(c.cMemberId, "M0001");
        ordertext::Put(c.cPAN, pan);
        EXPECT_EQ(gApp.m_pDB->AddClient(c), 0);
        (void)market;
    }
    std::vector<std::pair<int, int>> details;
    std::vector<std::string> masters;
    std::string pan = "NEWPN1234Q";
};

class TradeWindowTest : public TradesFixture {
protected:
    void SetUp() override {
        TradesFixture::SetUp();
        if (HasFatalFailure()) return;
        // The real window and initiator in place of the stand-ins.
        CTradeWindow::Register();
        DeleteOTInitiator();
        COTInitiatorImpl::Install();
        InstallClientDialogs(&dialogs);
    }
    void TearDown() override {
        InstallClientDialogs(nullptr);
        platform::ClearMessageBoxHook();
        TradesFixture::TearDown();
    }
    static TW* Window() { return dynamic_cast<TW*>(gApp.GetWindow(WT_TRADE_WINDOW, 0)); }
    static std::string Field(int f) { return Window()->FieldText(f); }
    static std::string Status() { return Window()->LabelText(TW::LBL_STATUS); }
    static std::string Prompt() { return Window()->LabelText(TW::LBL_PROMPT); }
    static std::string Message() { return Window()->LabelText(TW::LBL_MESSAGE); }
    static bool Shown() { return Window() != nullptr && CUtility::IsVisibleWindow(Window()); }
    static bool Focused(int f) { return CWidgetWnd::GetFocus() == Window()->GetControl(f); }
    int32_t Lot(const testhost::ContractLine& c) const { return c.regularLot > 0 ? c.regularLot : 1; }

    void LogOnAs(const char* user, const char* password) {
        Type(kLogonUserIdField, user);
        Type(kLogonMemberIdField, "m0001");
        Type(kLogonPasswordField, password);
        Type(kLogonPasswordField, "\r");
        ASSERT_TRUE(PumpUntil([] { return gApp.m_bLoggedOn == 1; })) << logon->GetStatusText();
        ASSERT_TRUE(PumpUntil([] { return Log() != nullptr && Log()->GetLoadCount() > 0; }));
        ASSERT_NE(Window(), nullptr);
        platform::ClearMessageBoxRecords();
    }
    // The trade log's row of the trade and side picked, then Shift+F5 (modify) or Shift+F4.
    void OpenFromLog(int32_t trade, const char* side, bool modify) {
        ASSERT_GE(LineOf(trade, side), 0);
        ClickLine(LineOf(trade, side));
        PressInLog(modify ? Qt::Key_F5 : Qt::Key_F4, Qt::ShiftModifier);
        ASSERT_TRUE(PumpUntil(Shown));
    }
    // The keypad Enter where the keyboard is (the log, a field or the window).
    void KeypadEnter() {
        dealerkeys::ActivateAsTheWindowManagerWould(main->MainWindow());
        ASSERT_TRUE(Press(main->MainWindow(), Qt::Key_Enter, Qt::KeypadModifier));
        platform::PumpMessages();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_TRUE(Press(main->MainWindow(), key, modifiers));
        platform::PumpMessages();
    }
    void RightCtrl() { ASSERT_TRUE(dealerkeys::PressCtrl(main->MainWindow(), dealerkeys::kXkControlR)); }
    void LeftCtrl() { ASSERT_TRUE(dealerkeys::PressCtrl(main->MainWindow(), dealerkeys::kXkControlL)); }
    // The field's text replaced as the dealer types it: all selected, then the keys.
    void TypeInto(int f, const std::string& text) {
        CWidgetWnd* c = Window()->GetControl(f);
        c->SetFocus();
        c->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
        platform::PumpMessages();
        ASSERT_TRUE(dealerkeys::Type(main->MainWindow(), QString::fromStdString(text)));
        platform::PumpMessages();
    }
    std::vector<testhost::Bytes> Received(int16_t code) const {
        std::vector<testhost::Bytes> out;
        for (const auto& f : host.Received())
            if (f.Code() == code) out.push_back(f.body);
        return out;
    }
    static std::string At(const testhost::Bytes& b, size_t at, size_t width) {
        return std::string(reinterpret_cast<const char*>(b.data() + at), width);
    }
    static void AddClient(const std::string& account, const std::string& pan) {
        ldb_client_info c{};
        ordertext::Put(c.cAccountNumber, account);
        ordertext::Put(c.cName, "CLIENT " + account);
        ordertext::Put(c.cParticipant, "M0001");
        ordertext::Put(c.cMemberId, "M0001");
        ordertext::Put(c.cPAN, pan);
        ASSERT_EQ(gApp.m_pDB->AddClient(c), 0);
    }
    // Shift+F5 on the dealer's buy side and the keypad Enter in the log: the trade form.
    void FetchForModification(int32_t trade, const char* side = "B") {
        OpenFromLog(trade, side, true);
        if (HasFatalFailure()) return;
        KeypadEnter();
        ASSERT_TRUE(PumpUntil([] { return Window()->IsFetched() == 1; })) << Message();
    }

    CClientDialogsStandIn dialogs;
};

}  // namespace

// Shift+F5 on a row of the log: the trade-number form with the row's number; the keypad Enter in
// the log shows both sides of a trade whose two sides are the dealer's, the quantity focused.
TEST_F(TradeWindowTest, ShiftF5ShowsTheNumberAndTheKeypadEnterBothSides) {
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f = futures[0];
    const int32_t both = Trade(f, 1, 2 * Lot(f), "CLIA", true);
    ASSERT_NE(both, 0);
    OpenFromLog(both, "B", true);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Window()->LabelText(TW::LBL_TITLE), "Trade Modification");
    EXPECT_EQ(Field(TW::FLD_TRADENO), std::to_string(both));
    EXPECT_EQ(Prompt(), "Press Enter to Get Trade Details.");
    EXPECT_EQ(Status(), "");
    KeypadEnter();
    ASSERT_TRUE(PumpUntil([] { return Window()->IsFetched() == 1; })) << Message();
    EXPECT_EQ(Status(), "TRADE MODIFICATION");
    EXPECT_EQ(Prompt(), "Press Enter to Validate.");
    EXPECT_TRUE(Focused(TW::FLD_QUANTITY));
    EXPECT_EQ(Field(TW::FLD_QUANTITY), std::to_string(2 * Lot(f)));
    EXPECT_EQ(Field(TW::FLD_BUYMARK), "BUY");
    EXPECT_EQ(Field(TW::FLD_SELLMARK), "S");
    EXPECT_EQ(Field(TW::FLD_BUYACCOUNT), "CLIA");
    EXPECT_EQ(Field(TW::FLD_SELLACCOUNT), "CLIOWN2");
    EXPECT_EQ(Field(TW::FLD_BUYMEMBER), "M0001");
    EXPECT_EQ(Field(TW::FLD_SELLMEMBER), "M0001");
    EXPECT_EQ(Field(TW::FLD_INSTRUMENT), f.instrument);
    EXPECT_EQ(Field(TW::FLD_SYMBOL), f.symbol);
    EXPECT_EQ(Field(TW::FLD_EXPIRY), Expiry(f.expiry));
    EXPECT_FALSE(Window()->GetControl(TW::FLD_TRADENO)->IsWindowVisible());
    // Only the quantity, the accounts and the participants are the dealer's to change.
    for (int fld = TW::FLD_BUYMARK; fld < TW::kFieldCount; ++fld) {
        const bool open = fld == TW::FLD_QUANTITY || fld == TW::FLD_BUYACCOUNT || fld == TW::FLD_BUYPARTICIPANT ||
                          fld == TW::FLD_SELLACCOUNT || fld == TW::FLD_SELLPARTICIPANT ||
                          ((fld == TW::FLD_BUYCOVER || fld == TW::FLD_SELLCOVER) && gApp.m_MarketSession[1].m_nCoverAllowed == 1);
        EXPECT_EQ(Window()->GetControl(fld)->IsWindowEnabled() != 0, open) << fld;
    }
    // The sell row in its colours.
    EXPECT_EQ(Window()->PaintedBackground(Window()->GetControl(TW::FLD_SELLACCOUNT)), 0x00042DB2u);
    EXPECT_EQ(Window()->PaintedBackground(Window()->GetControl(TW::FLD_BUYACCOUNT)), 0x00980606u);
}

// A modification end to end: a new buy account from the client master, the keypad Enter, the
// left Ctrl sending nothing and the right Ctrl sending 5445 once; "Trade Complete..." and the
// host's 5446 in the prompt; the log's row follows the 2287.
TEST_F(TradeWindowTest, AModificationGoesOnTheRightCtrlAndTheLogFollows) {
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f = futures[0];
    const int32_t lot = Lot(f);
    AddClient("NEWCLI", "ABCDE1234F");
    const int32_t one = Trade(f, 1, 2 * lot, "CLIE");
    ASSERT_NE(one, 0);
    FetchForModification(one);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(Window()->GetControl(TW::FLD_SELLACCOUNT)->IsWindowVisible() &&
                 !Field(TW::FLD_SELLACCOUNT).empty());
    TypeInto(TW::FLD_QUANTITY, std::to_string(lot));
    TypeInto(TW::FLD_BUYACCOUNT, "NEWCLI");
    host.ClearReceived();
    KeypadEnter();
    ASSERT_EQ(Window()->GetState(), TW::AwaitingConfirm) << Message();
    EXPECT_EQ(Status(), "TRADE MODIFICATION");
    EXPECT_EQ(Prompt(), "Press Confirm to Confirm.");
    LeftCtrl();
    EXPECT_EQ(Window()->GetState(), TW::AwaitingConfirm);
    RightCtrl();
    ASSERT_TRUE(PumpUntil([&] { return !Received(5445).empty(); }));
    ASSERT_TRUE(PumpUntil([] { return !Window()->GetMessageText().empty(); }));
    const testhost::Bytes r = Received(5445).front();
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 72)), one);
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 86)), lot);
    EXPECT_EQ(At(r, 106, 10), "NEWCLI    ");
    EXPECT_EQ(At(r, 154, 10), "ABCDE1234F");
    EXPECT_EQ(Status(), "Trade Complete...");
    EXPECT_EQ(Prompt(), "Trade Number  " + std::to_string(one) + "  requested.");
    // A second right Ctrl sends nothing more.
    RightCtrl();
    platform::PumpMessages();
    EXPECT_EQ(Received(5445).size(), 1u);
    ASSERT_TRUE(PumpUntil([&] {
        const int line = LineOf(one, "B");
        return line >= 0 && Lines()[static_cast<size_t>(line)][8] == std::to_string(lot);
    }));
    // The PAN the client master gave went to the request only: no field shows it.
    for (int fld = 0; fld < TW::kFieldCount; ++fld) EXPECT_EQ(Field(fld).find("ABCDE1234F"), std::string::npos);
}

// A cancellation: Shift+F4, the keypad Enter shows the trade with every field disabled, the keypad
// Enter again and the right Ctrl send 5440; the row leaves the log at 2282; a 5441 changes the
// message text while the prompt stays empty.
TEST_F(TradeWindowTest, ACancellationGoesOnTheRightCtrlAndTheRowLeavesTheLog) {
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f = futures[0];
    const int32_t one = Trade(f, 2, Lot(f), "CLIC");
    ASSERT_NE(one, 0);
    OpenFromLog(one, "S", false);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Window()->LabelText(TW::LBL_TITLE), "Trade Cancellation");
    KeypadEnter();
    ASSERT_TRUE(PumpUntil([] { return Window()->IsFetched() == 1; })) << Message();
    EXPECT_EQ(Status(), "TRADE CANCELLATION");
    for (int fld = TW::FLD_BUYMARK; fld < TW::kFieldCount; ++fld) EXPECT_FALSE(Window()->GetControl(fld)->IsWindowEnabled()) << fld;
    EXPECT_EQ(Field(TW::FLD_SELLACCOUNT), "CLIC");
    EXPECT_EQ(Field(TW::FLD_BUYACCOUNT), "");
    KeypadEnter();
    ASSERT_EQ(Window()->GetState(), TW::AwaitingConfirm);
    EXPECT_EQ(Prompt(), "Press Confirm to Confirm.");
    host.ClearReceived();
    RightCtrl();
    ASSERT_TRUE(PumpUntil([&] { return !Received(5440).empty(); }));
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(Received(5440).front().data() + 72)), one);
    EXPECT_EQ(Status(), "Trade Complete...");
    ASSERT_TRUE(PumpUntil([&] { return LineOf(one, "S") < 0; }));
    ASSERT_TRUE(PumpUntil([] { return !Window()->GetMessageText().empty(); }));
    EXPECT_EQ(Window()->GetMessageText(), "Trade Number  " + std::to_string(one) + "  requested.");
    EXPECT_EQ(Prompt(), "");
    EXPECT_EQ(Received(5440).size(), 1u);
}

// The corporate manager's one-sided trade is asked of the host: "Retrieving..." until its 1701
// fills the form. After Escape and another fetch, a late 1701 of the first trade changes nothing.
TEST_F(TradeWindowTest, AManagersTradeWaitsForTheHostAndALateAnswerChangesNothing) {
    LogOnAs("20", "Corp@020");
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f = futures[0];
    const int32_t lot = Lot(f);
    testhost::OrderSpec own;
    own.token = f.token;
    own.side = 1;
    own.volume = lot;
    own.price = 10000;
    own.userId = 20;
    own.brokerId = "M0001";
    own.account = "CLIM";
    testhost::OrderSpec other = own;
    other.side = 2;
    other.userId = 7;
    other.brokerId = "M0002";
    other.account = "OTHER01";
    ASSERT_GT(host.PlaceOrder(own), 0);
    ASSERT_GT(host.PlaceOrder(other), 0);
    const int32_t first = host.Trades().back().fillNumber;
    own.volume = other.volume = 3 * lot;
    ASSERT_GT(host.PlaceOrder(own), 0);
    ASSERT_GT(host.PlaceOrder(other), 0);
    const int32_t second = host.Trades().back().fillNumber;
    ASSERT_TRUE(PumpUntil([&] { return Holds(first, 1) && Holds(second, 1); }));

    host.ClearReceived();
    OpenFromLog(first, "B", true);
    if (HasFatalFailure()) return;
    // The answer comes through the channel's thread: the key's own handling shows the wait.
    dealerkeys::ActivateAsTheWindowManagerWould(main->MainWindow());
    ASSERT_TRUE(Press(main->MainWindow(), Qt::Key_Enter, Qt::KeypadModifier));
    EXPECT_EQ(Message(), "Retrieving...");
    ASSERT_TRUE(PumpUntil([] { return Window()->IsFetched() == 1; }));
    EXPECT_EQ(Field(TW::FLD_QUANTITY), std::to_string(lot));
    EXPECT_EQ(Field(TW::FLD_BUYACCOUNT), "CLIM");
    EXPECT_EQ(Field(TW::FLD_SELLACCOUNT), "");
    ASSERT_EQ(Received(1700).size(), 1u);

    // Escape, the second trade fetched; the first one's answer again changes nothing.
    Key(Qt::Key_Escape);
    ASSERT_FALSE(Shown());
    OpenFromLog(second, "B", true);
    if (HasFatalFailure()) return;
    KeypadEnter();
    ASSERT_TRUE(PumpUntil([] { return Window()->IsFetched() == 1; }));
    EXPECT_EQ(Field(TW::FLD_QUANTITY), std::to_string(3 * lot));
    testhost::Bytes late = testhost::BuildHostMessage(1701, 234);
    WriteBE32(late.data() + 72, static_cast<uint32_t>(first));
    WriteBE32(late.data() + 76, static_cast<uint32_t>(lot));
    std::memcpy(late.data() + 90, "M0001M0002", 10);
    late[104] = '1';
    WriteBE32(late.data() + 4, static_cast<uint32_t>(testhost::HostNow()));
    ASSERT_TRUE(host.SendHostMessage(late));
    platform::PumpMessages();
    QTest::qWait(100);
    platform::PumpMessages();
    EXPECT_EQ(Field(TW::FLD_QUANTITY), std::to_string(3 * lot));
    EXPECT_EQ(Window()->GetTradeRecord()->lTradeNumber, second);
    EXPECT_EQ(Status(), "TRADE MODIFICATION");
}
