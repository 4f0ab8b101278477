// The trade window as the dealer (or corporate manager 20) has it: logged on by keystrokes to the
// test host, trades crossed at the host and stored by the terminal's own message server, the
// trade log's row picked and Shift+F5 or Shift+F4 pressed, then the keypad Enter, the fields and
// the right Ctrl where the dealer's keyboard is; the requests read back at the host.
#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "config/colorscheme.h"
#include "core/wire.h"
#include "ldb/records.h"
#include "orderentry/clientdialogs.h"
#include "orderentry/otinitiatorimpl.h"
#include "orders/ordertext.h"
#include "platform/keys.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "tests/common/modal_dialog.h"
#include "tests/trades/trades_fixture.h"
#include "trades/tradewindow.h"
#include "trades/trdmodstatus.h"

using namespace tradestest;
using dealerkeys::Press;

namespace {

using TW = CTradeWindow;

// The client dialogs as the trade window calls them: the client master adds the account it was
// given with its PAN, as the dealer would fill it in.
class CClientDialogsStandIn : public IClientDialogs {
public:
    void ShowClientDetails(int callerType, int market, HWND) override { details.push_back({callerType, market}); }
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
        CTrdModStatus::Install();
        DeleteOTInitiator();
        COTInitiatorImpl::Install();
        InstallClientDialogs(&dialogs);
    }
    void TearDown() override {
        InstallClientDialogs(nullptr);
        VEVARORADEre::SetCommandTarget(ID_TRADE_MOD_STATUS, {});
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
        TradesFixture::LogOnAs(user, password);
        ASSERT_NE(Window(), nullptr);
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
    // The dealer's trade (see Trade), once the message server has stored its rows too: the log
    // hears of it first.
    int32_t StoredTrade(const testhost::ContractLine& c, int16_t side, int32_t quantity, const std::string& account,
                        bool bothOwn = false) {
        const int32_t fill = Trade(c, side, quantity, account, bothOwn);
        EXPECT_TRUE(PumpUntil([&] {
            CTradeFO record;
            ORDER_INFO rec{};
            rec.nAction = 1;
            return record.FetchTrade(fill, &rec) == 1 && (!bothOwn || rec.iTradeSide == 3);
        }));
        return fill;
    }
    // The keypad Enter on the trade-number form: the trade form.
    void FetchShown() {
        KeypadEnter();
        ASSERT_TRUE(PumpUntil([] { return Window()->IsFetched() == 1; }))
            << Message() << "|" << Field(TW::FLD_TRADENO) << "|" << Window()->GetState() << "|" << Prompt() << "|"
            << dealerkeys::Describe(dealerkeys::KeyboardWidget());
    }
    // Shift+F5 on the dealer's buy side and the keypad Enter in the log: the trade form.
    void FetchForModification(int32_t trade, const char* side = "B") {
        OpenFromLog(trade, side, true);
        if (HasFatalFailure()) return;
        FetchShown();
    }

    // The corporate manager's two one-sided trades against another member, of one lot and of three,
    // stored in his log; their numbers.
    std::pair<int32_t, int32_t> ManagersOneSidedTrades() {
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
        EXPECT_GT(host.PlaceOrder(own), 0);
        EXPECT_GT(host.PlaceOrder(other), 0);
        const int32_t first = host.Trades().back().fillNumber;
        own.volume = other.volume = 3 * lot;
        EXPECT_GT(host.PlaceOrder(own), 0);
        EXPECT_GT(host.PlaceOrder(other), 0);
        const int32_t second = host.Trades().back().fillNumber;
        EXPECT_TRUE(PumpUntil([&] { return Holds(first, 1) && Holds(second, 1); }));
        return {first, second};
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
    const int32_t both = StoredTrade(f, 1, 2 * Lot(f), "CLIA", true);
    ASSERT_NE(both, 0);
    OpenFromLog(both, "B", true);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Window()->LabelText(TW::LBL_TITLE), "Trade Modification");
    EXPECT_EQ(Field(TW::FLD_TRADENO), std::to_string(both));
    EXPECT_EQ(Prompt(), "Press Enter to Get Trade Details.");
    EXPECT_EQ(Status(), "");
    FetchShown();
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
    // The window spans the screen as its layout places it: every field the dealer may change is
    // inside it, none cut off at a tracking width.
    RECT client{};
    Window()->GetClientRect(&client);
    for (int fld : {TW::FLD_QUANTITY, TW::FLD_BUYACCOUNT, TW::FLD_BUYPARTICIPANT, TW::FLD_SELLACCOUNT,
                    TW::FLD_SELLPARTICIPANT}) {
        RECT r{};
        Window()->GetControl(fld)->GetWindowRect(&r);
        Window()->ScreenToClient(&r);
        EXPECT_LE(r.right, client.right) << "field " << fld << " lies past the window's edge";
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
    const int32_t one = StoredTrade(f, 1, 2 * lot, "CLIE");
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
    const int32_t one = StoredTrade(f, 2, Lot(f), "CLIC");
    ASSERT_NE(one, 0);
    OpenFromLog(one, "S", false);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Window()->LabelText(TW::LBL_TITLE), "Trade Cancellation");
    FetchShown();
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
    const int32_t lot = Lot(futures[0]);
    const auto [first, second] = ManagersOneSidedTrades();
    if (HasFailure()) return;

    host.ClearReceived();
    OpenFromLog(first, "B", true);
    if (HasFatalFailure()) return;
    // The answer comes through the channel's thread and the loop: the key's own handling, before
    // the loop runs again, shows the wait.
    dealerkeys::ActivateAsTheWindowManagerWould(main->MainWindow());
    QWidget* keyboard = dealerkeys::KeyboardIn(main->MainWindow());
    ASSERT_NE(keyboard, nullptr);
    QTest::keyPress(keyboard, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(Message(), "Retrieving...") << Window()->IsFetched() << " " << Status() << "|" << Prompt();
    QTest::keyRelease(keyboard, Qt::Key_Enter, Qt::KeypadModifier);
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
    FetchShown();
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

// The first trade asked of the host, Escape, the second asked; the host, holding both inquiries,
// answers the second first and the first right behind it, both before the form fills. The form
// shows the second trade, and the trade its checks compare with (the quantity ceiling, the
// unchanged check) is the second too.
TEST_F(TradeWindowTest, ALateAnswerForAnEarlierTradeLeavesTheFetchedTradeAlone) {
    LogOnAs("20", "Corp@020");
    if (HasFatalFailure()) return;
    const int32_t lot = Lot(futures[0]);
    const auto [first, second] = ManagersOneSidedTrades();
    if (HasFailure()) return;
    host.HoldRequests(1700, true);
    OpenFromLog(first, "B", true);
    if (HasFatalFailure()) return;
    KeypadEnter();
    ASSERT_TRUE(PumpUntil([&] { return host.HeldRequests(1700) == 1; }));
    Key(Qt::Key_Escape);
    ASSERT_FALSE(Shown());
    OpenFromLog(second, "B", true);
    if (HasFatalFailure()) return;
    KeypadEnter();
    ASSERT_TRUE(PumpUntil([&] { return host.HeldRequests(1700) == 2; }));

    const auto answers = [&] {
        size_t n = 0;
        for (const testhost::OrderMessage& m : host.OrderMessages()) n += m.Code() == 1701 ? 1 : 0;
        return n;
    };
    ASSERT_EQ(host.ReleaseHeldRequests(1700, -1, true), 2);
    host.HoldRequests(1700, false);
    ASSERT_EQ(answers(), 2u);
    // Both answers reach the window's queue (the channel's thread posts them) before it runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(PumpUntil([] { return Window()->IsFetched() == 1; }));
    QTest::qWait(100);
    platform::PumpMessages();
    EXPECT_EQ(Window()->GetTradeRecord()->lTradeNumber, second);
    EXPECT_EQ(Field(TW::FLD_QUANTITY), std::to_string(3 * lot));
    ASSERT_NE(Window()->GetFetchedTrade(), nullptr);
    EXPECT_EQ(Window()->GetFetchedTrade()->lTradeNumber, second);
    EXPECT_EQ(std::atol(Window()->GetFetchedTrade()->cQuantity), 3 * lot);
}

// The refusals, each where the dealer meets it: the message line, the faulty field focused, and
// nothing sent.
TEST_F(TradeWindowTest, RefusalsShowTheirTextAndFocusTheirField) {
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f = futures[0];
    const int32_t lot = Lot(f);
    const int32_t one = StoredTrade(f, 1, 2 * lot, "CLIE");
    ASSERT_NE(one, 0);
    platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDYES; });
    host.ClearReceived();
    const std::string missing = "Account Number not present in the Client Master \n Add the Account Number in Client Master?";
    struct Case {
        const char* name;
        std::function<void()> act;
        std::string message;
        int focused;  // -1: not checked
        int state;
    } cases[] = {
        {"trade number 0",
         [&] {
             OpenFromLog(one, "B", true);
             TypeInto(TW::FLD_TRADENO, "0");
             KeypadEnter();
         },
         "Warning - Invalid Trade Number generated to this trade! Contact Support..", TW::FLD_TRADENO, TW::Ready},
        {"an emptied account on Tab",
         [&] {
             FetchForModification(one);
             TypeInto(TW::FLD_BUYACCOUNT, "X");
             Key(Qt::Key_Backspace);
             EXPECT_EQ(Field(TW::FLD_BUYACCOUNT), "ACCOUNT");
             Key(Qt::Key_Tab);
         },
         "Account no must be Entered.", -1, TW::Ready},
        {"an account the client master lacks, offer digit 0",
         [&] {
             gApp.m_nOrderEntryDefault2[1] = 0;
             FetchForModification(one);
             TypeInto(TW::FLD_BUYACCOUNT, "MISS0");
             Key(Qt::Key_Tab);
         },
         missing, -1, TW::Ready},
        {"the own member id as account",
         [&] {
             FetchForModification(one);
             TypeInto(TW::FLD_BUYACCOUNT, "M0001");
             Key(Qt::Key_Tab);
         },
         "Client Account Number cannot be trading member's own Trading Member Id.", -1, TW::Ready},
        {"a quantity above the traded one",
         [&] {
             FetchForModification(one);
             TypeInto(TW::FLD_QUANTITY, std::to_string(3 * lot));
             KeypadEnter();
         },
         "New Quantity must be Less than Original Quantity.", TW::FLD_QUANTITY, TW::Error},
        {"nothing changed",
         [&] {
             FetchForModification(one);
             KeypadEnter();
         },
         "Trade information has not changed, MOD TRADE will not be requested.", TW::FLD_QUANTITY, TW::Error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ClearMessageBoxRecords();
        c.act();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(PumpUntil([&] { return Message() == c.message; })) << Message();
        EXPECT_TRUE(Window()->LabelShown(TW::LBL_MESSAGE));
        EXPECT_FALSE(Window()->LabelShown(TW::LBL_STATUS));
        if (c.focused >= 0) {
            EXPECT_TRUE(Focused(c.focused));
        }
        EXPECT_EQ(Window()->GetState(), c.state);
        EXPECT_TRUE(platform::MessageBoxRecords().empty());
        // After a failed check the fields are the dealer's again.
        if (c.state == TW::Error) {
            EXPECT_TRUE(Window()->GetControl(TW::FLD_QUANTITY)->IsWindowEnabled());
        }
        Key(Qt::Key_Escape);
        ASSERT_TRUE(PumpUntil([] { return !Shown(); }));
    }
    EXPECT_TRUE(Received(5445).empty());
    EXPECT_TRUE(dialogs.masters.empty());

    // With the offer digit 1 the question comes in a box; Yes opens the client master, whose new
    // client's PAN the request carries.
    gApp.m_nOrderEntryDefault2[1] = 1;
    platform::ClearMessageBoxRecords();
    FetchForModification(one);
    if (HasFatalFailure()) return;
    TypeInto(TW::FLD_QUANTITY, std::to_string(lot));
    TypeInto(TW::FLD_BUYACCOUNT, "MISS1");
    TypeInto(TW::FLD_BUYPARTICIPANT, "M0001");
    KeypadEnter();
    ASSERT_EQ(platform::MessageBoxRecords().size(), 1u) << Message() << "/" << Window()->GetState();
    EXPECT_EQ(platform::MessageBoxRecords()[0].text, missing);
    EXPECT_EQ(dialogs.masters, std::vector<std::string>{"MISS1"});
    ASSERT_EQ(Window()->GetState(), TW::AwaitingConfirm) << Message();
    // Tab goes back to editing with the fields as they were before the check.
    Key(Qt::Key_Tab);
    EXPECT_EQ(Window()->GetState(), TW::Editing);
    EXPECT_EQ(Status(), "Editing...");
    EXPECT_TRUE(Window()->GetControl(TW::FLD_QUANTITY)->IsWindowEnabled());
    EXPECT_TRUE(Window()->GetControl(TW::FLD_BUYACCOUNT)->IsWindowEnabled());
    EXPECT_FALSE(Window()->GetControl(TW::FLD_PRICE)->IsWindowEnabled());
    EXPECT_TRUE(Focused(TW::FLD_QUANTITY));
    KeypadEnter();
    ASSERT_EQ(Window()->GetState(), TW::AwaitingConfirm) << Message();
    RightCtrl();
    ASSERT_TRUE(PumpUntil([&] { return !Received(5445).empty(); }));
    EXPECT_EQ(At(Received(5445).front(), 106, 10), "MISS1     ");
    EXPECT_EQ(At(Received(5445).front(), 154, 10), dialogs.pan);
}

// A Confirm whose request cannot be posted: the failure in the message line, state Error, no
// "Trade Complete...", and nothing at the host.
TEST_F(TradeWindowTest, AConfirmThatCannotPostSaysSo) {
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f = futures[0];
    const int32_t one = StoredTrade(f, 2, Lot(f), "CLIC");
    ASSERT_NE(one, 0);
    OpenFromLog(one, "S", false);
    if (HasFatalFailure()) return;
    FetchShown();
    KeypadEnter();
    ASSERT_EQ(Window()->GetState(), TW::AwaitingConfirm);
    host.ClearReceived();
    // The interactive channel's window gone, as after the link closed: the post is refused.
    CWnd* channel = gApp.GetChannelWindow(1);
    gApp.SetChannelWindow(1, nullptr);
    RightCtrl();
    gApp.SetChannelWindow(1, channel);
    EXPECT_EQ(Window()->GetState(), TW::Error);
    EXPECT_EQ(Message(), "Communications has failed - Call Support");
    EXPECT_NE(Status(), "Trade Complete...");
    platform::PumpMessages();
    EXPECT_TRUE(Received(5440).empty());
}

// The keys the previous-trades windows and the trade log send the window, as one table.
TEST_F(TradeWindowTest, KeysFromTheListsAndTheLog) {
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f = futures[0];
    const int32_t one = StoredTrade(f, 1, Lot(f), "CLIE");
    ASSERT_NE(one, 0);
    OpenFromLog(one, "B", true);
    if (HasFatalFailure()) return;
    const std::string number = std::to_string(one);
    struct Case {
        const char* name;
        UINT message;
        WPARAM key;
        LPARAM trade;
        std::string field1;
        bool field1Focused;
    } cases[] = {
        {"list: Page Up names the row", WM_TRADE_LIST_KEY, VK_PRIOR, 4711, "4711", false},
        {"list: Down names the row", WM_TRADE_LIST_KEY, VK_DOWN, 4712, "4712", false},
        {"list: a digit starts a number", WM_TRADE_LIST_KEY, '7', 0, "7", true},
        {"list: a letter does nothing", WM_TRADE_LIST_KEY, 'A', 0, "7", true},
        {"log: the selection names its trade", WM_TRADE_LOG_KEY, VK_DOWN, 4713, "4713", false},
        {"log: End names the row", WM_TRADE_LOG_KEY, VK_END, 4714, "4714", false},
        {"log: a key with a trade does nothing", WM_TRADE_LOG_KEY, 65, 4715, "4714", false},
        {"log: a key without a trade empties the number", WM_TRADE_LOG_KEY, 65, 0, "", true},
        {"log: a digit", WM_TRADE_LOG_KEY, '5', 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window()->SendMessage(c.message, c.key, c.trade);
        platform::PumpMessages();
        EXPECT_EQ(Field(TW::FLD_TRADENO), c.field1);
        if (c.field1Focused) {
            EXPECT_TRUE(Focused(TW::FLD_TRADENO));
        }
        // The log's own keys give the keyboard back to the log.
        if (c.message == WM_TRADE_LOG_KEY && c.key == VK_DOWN) {
            EXPECT_EQ(dealerkeys::KeyboardWidget(), Log()->GetList()->GetSafeWidget());
        }
    }
    // Enter fetches the number shown; Escape hides the window.
    Window()->SendMessage(WM_TRADE_LOG_KEY, VK_DOWN, one);
    Window()->SendMessage(WM_TRADE_LOG_KEY, VK_RETURN, 0);
    ASSERT_TRUE(PumpUntil([] { return Window()->IsFetched() == 1; }));
    Window()->SendMessage(WM_TRADE_LIST_KEY, VK_ESCAPE, 0);
    EXPECT_FALSE(Shown());
}

// Opening the trade window again from the log while it shows a trade refuses with the box (the
// initiator's rule for a shown window); a colour scheme's trade block repaints the window.
TEST_F(TradeWindowTest, ABusyWindowRefusesAnotherTradeAndColoursRepaint) {
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f = futures[0];
    const int32_t a = StoredTrade(f, 1, Lot(f), "CLIE");
    const int32_t b = StoredTrade(f, 2, Lot(f), "CLIF");
    ASSERT_NE(b, 0);
    FetchForModification(a);
    if (HasFatalFailure()) return;
    platform::ClearMessageBoxRecords();
    platform::SetPopupMenuHook([](const platform::PopupMenuRequest&) { return static_cast<UINT>(CPrevTradesVListWnd::kMenuModify); });
    ClickLine(LineOf(b, "S"));
    ClickLine(LineOf(b, "S"), Qt::RightButton);
    platform::PumpMessages();
    std::vector<std::string> texts;
    for (const auto& r : platform::MessageBoxRecords()) texts.push_back(r.text);
    EXPECT_EQ(texts, std::vector<std::string>{"Can not open more windows of this type"});
    EXPECT_EQ(Window()->GetTradeRecord()->lTradeNumber, a);
    EXPECT_EQ(Window()->IsFetched(), 1);

    CColorScheme scheme;
    scheme.CollectOpenWindows();
    scheme.m_Tables.arrTrade[0] = COLOR_TRADE{{0x00112233, 0x00FFFFFF, 0x00445566, 0x00FFFFFF, 0x00FFFFFF, 0x000000FF}};
    const int paints = Window()->GetPaintCount();
    scheme.ApplyTablesToWindows();
    ASSERT_TRUE(PumpUntil([&] { return Window()->GetPaintCount() > paints; }));
    EXPECT_EQ(Window()->Colours().c[0], 0x00112233u);
    EXPECT_EQ(Window()->PaintedBackground(Window()->GetControl(TW::FLD_SELLACCOUNT)), 0x00445566u);
}

namespace {

std::string TmsText(CWidgetWnd& dlg, int id) {
    std::string text;
    dlg.GetDlgItemText(id, text);
    return text;
}
bool TmsEnabled(CWidgetWnd& dlg, int id) {
    CWidgetWnd* w = dlg.GetDlgItem(id);
    return w != nullptr && w->IsWindowEnabled();
}
std::vector<std::string> TmsUsers(CWidgetWnd& dlg) {
    std::vector<std::string> out;
    auto* box = dynamic_cast<CComboBox*>(dlg.GetDlgItem(resources::IDC_TMS_USERS));
    for (int i = 0; box != nullptr && i < box->GetCount(); ++i) {
        std::string text;
        box->GetLBText(i, text);
        out.push_back(text);
    }
    return out;
}
// A click on the dialog's button, as the mouse makes it.
void TmsClick(CWidgetWnd& dlg, int id) {
    CWidgetWnd* w = dlg.GetDlgItem(id);
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->GetSafeWidget(), Qt::LeftButton);
    platform::PumpMessages();
}

}  // namespace

// Corporate manager 20's Ctrl+Shift+N: the member's users from 5127; Check Status and Change Status
// per group with the stamp of the last status answer; the host's refusals in the status line; a
// second users answer adds only new ids; a request that cannot go says so.
TEST_F(TradeWindowTest, TheStatusDialogChecksAndSwitchesAUsersTradePermissions) {
    using namespace resources;
    LogOnAs("20", "Corp@020");
    if (HasFatalFailure()) return;
    host.ClearReceived();
    const bool looked = modaltest::WithModalDialog<CTrdModStatus>(
        [&] {
            dealerkeys::ActivateAsTheWindowManagerWould(main->MainWindow());
            Press(main->MainWindow(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        },
        [&](CTrdModStatus& dlg) {
            EXPECT_EQ(gApp.GetWindow(WT_TRADE_MOD_STATUS, 0), &dlg);
            ASSERT_TRUE(PumpUntil([&] { return !TmsUsers(dlg).empty(); }));
            std::vector<std::string> users = TmsUsers(dlg);
            EXPECT_TRUE(std::is_sorted(users.begin(), users.end()));
            ASSERT_NE(std::find(users.begin(), users.end(), "25"), users.end());
            for (int id : {IDC_TMS_MOD_CHECK, IDC_TMS_COL_CHECK, IDC_TMS_CXL_CHECK}) EXPECT_TRUE(TmsEnabled(dlg, id));
            for (int id : {IDC_TMS_MOD_CHANGE, IDC_TMS_COL_CHANGE, IDC_TMS_CXL_CHANGE}) EXPECT_FALSE(TmsEnabled(dlg, id));
            auto* box = dynamic_cast<CComboBox*>(dlg.GetDlgItem(IDC_TMS_USERS));
            box->SetCurSel(box->FindStringExact(-1, "25"));
            dlg.OnCommand(MAKEWPARAM(IDC_TMS_USERS, CBN_SELCHANGE), 0);

            // Trade modification: Enable, then switched off with the stamp the answer carried.
            TmsClick(dlg, IDC_TMS_MOD_CHECK);
            ASSERT_TRUE(PumpUntil([&] { return TmsText(dlg, IDC_TMS_MOD_STATUS) == "Enable"; }));
            EXPECT_EQ(TmsText(dlg, IDC_TMS_MOD_USER), "25");
            TmsClick(dlg, IDC_TMS_MOD_CHANGE);
            ASSERT_TRUE(PumpUntil([&] { return TmsText(dlg, IDC_TMS_MESSAGE) == kTextTradeModDone; }));
            EXPECT_EQ(TmsText(dlg, IDC_TMS_MOD_STATUS), "Disable");
            EXPECT_FALSE(host.UserTradePermission(25, 'M'));
            const std::vector<testhost::Bytes> change = Received(5738);
            ASSERT_EQ(change.size(), 1u);
            EXPECT_EQ(ReadBE32(change[0].data() + 40), 25u);
            EXPECT_EQ(change[0][44], 'N');
            EXPECT_EQ(change[0][50], 'M');
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(change[0].data() + 8), 2), "  ");

            // COL twice in a row: the second carries the first answer's stamp and is refused as
            // stale; a new Check Status takes the new stamp.
            TmsClick(dlg, IDC_TMS_COL_CHECK);
            ASSERT_TRUE(PumpUntil([&] { return TmsText(dlg, IDC_TMS_COL_STATUS) == "Enable"; }));
            TmsClick(dlg, IDC_TMS_COL_CHANGE);
            ASSERT_TRUE(PumpUntil([&] { return TmsText(dlg, IDC_TMS_COL_STATUS) == "Disable"; }));
            TmsClick(dlg, IDC_TMS_COL_CHANGE);
            ASSERT_TRUE(PumpUntil([&] { return Received(5744).size() == 2; }));
            ASSERT_TRUE(PumpUntil([&] {
                return TmsText(dlg, IDC_TMS_MESSAGE) == "System could not complete your transaction - ADMIN notified";
            }));
            EXPECT_EQ(ReadBE32(Received(5744)[0].data() + 46), ReadBE32(Received(5744)[1].data() + 46));
            EXPECT_FALSE(host.UserTradePermission(25, 'C'));
            TmsClick(dlg, IDC_TMS_COL_CHECK);
            ASSERT_TRUE(PumpUntil([&] { return Received(5298).size() == 2; }));
            // Check is disabled while its request waits and comes back with the answer (Change
            // stayed enabled through the refusal).
            ASSERT_TRUE(PumpUntil([&] { return TmsEnabled(dlg, IDC_TMS_COL_CHECK); }));
            TmsClick(dlg, IDC_TMS_COL_CHANGE);
            ASSERT_TRUE(PumpUntil([&] { return TmsText(dlg, IDC_TMS_COL_STATUS) == "Enable"; }));
            EXPECT_EQ(TmsText(dlg, IDC_TMS_MESSAGE), kTextTradeModDone);
            EXPECT_TRUE(host.UserTradePermission(25, 'C'));

            // "TX" fills the trade cancellation group.
            TmsClick(dlg, IDC_TMS_CXL_CHECK);
            ASSERT_TRUE(PumpUntil([&] { return TmsText(dlg, IDC_TMS_CXL_STATUS) == "Enable"; }));
            EXPECT_EQ(TmsText(dlg, IDC_TMS_CXL_USER), "25");
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(Received(5277).back().data() + 8), 2), "TX");

            // A second users answer adds only the ids not listed.
            testhost::Bytes more = testhost::BuildHostMessage(5127, 56);
            WriteBE16(more.data() + 40, 2);
            WriteBE32(more.data() + 48, 25);
            WriteBE32(more.data() + 52, 99);
            WriteBE32(more.data() + 4, static_cast<uint32_t>(testhost::HostNow()));
            ASSERT_TRUE(host.SendHostMessage(more));
            ASSERT_TRUE(PumpUntil([&] { return TmsUsers(dlg).size() == users.size() + 1; }));
            users.push_back("99");
            std::sort(users.begin(), users.end());
            EXPECT_EQ(TmsUsers(dlg), users);

            // A request that cannot go says so and gives the list and the button back.
            CWnd* channel = gApp.GetChannelWindow(1);
            gApp.SetChannelWindow(1, nullptr);
            TmsClick(dlg, IDC_TMS_MOD_CHECK);
            gApp.SetChannelWindow(1, channel);
            EXPECT_EQ(TmsText(dlg, IDC_TMS_MESSAGE), "Communications has failed - Call Support");
            EXPECT_TRUE(TmsEnabled(dlg, IDC_TMS_USERS));
            EXPECT_TRUE(TmsEnabled(dlg, IDC_TMS_MOD_CHECK));
        });
    EXPECT_TRUE(looked);
    EXPECT_EQ(gApp.GetWindow(WT_TRADE_MOD_STATUS, 0), nullptr);
}

// A dealer's Ctrl+Shift+N opens nothing; his modification, which his manager disabled, gets the
// host's echo and then the refusal 2288 with 17048.
TEST_F(TradeWindowTest, ADealerOpensNoStatusDialogAndHisDisabledModificationIsRefused) {
    host.SetUserTradePermission(25, 'M', false);
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    dealerkeys::ActivateAsTheWindowManagerWould(main->MainWindow());
    ASSERT_TRUE(Press(main->MainWindow(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier));
    platform::PumpMessages();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(gApp.GetWindow(WT_TRADE_MOD_STATUS, 0), nullptr);

    const testhost::ContractLine& f = futures[0];
    const int32_t lot = Lot(f);
    AddClient("NEWCLI", "ABCDE1234F");
    const int32_t one = StoredTrade(f, 1, 2 * lot, "CLIE");
    FetchForModification(one);
    if (HasFatalFailure()) return;
    TypeInto(TW::FLD_QUANTITY, std::to_string(lot));
    TypeInto(TW::FLD_BUYACCOUNT, "NEWCLI");
    KeypadEnter();
    ASSERT_EQ(Window()->GetState(), TW::AwaitingConfirm) << Message();
    RightCtrl();
    ASSERT_TRUE(PumpUntil([&] { return !Own(2288).empty(); }));
    EXPECT_EQ(static_cast<int16_t>(ReadBE16(Own(2288).front().data() + 12)), 17048);
    EXPECT_FALSE(Own(5446).empty());
    EXPECT_TRUE(Own(5566).empty());
}

// The exchange holds the trade cancelled (its other party's word has not reached the dealer): the
// dealer's cancellation, and his modification, come back as the echo with the host's error. The
// window shows the host's text, not "requested.", and waits in its error state, where Enter
// validates again.
TEST_F(TradeWindowTest, ARefusedCancellationOrModificationShowsTheHostsTextAndWaitsInError) {
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f = futures[0];
    const int32_t lot = Lot(f);
    AddClient("NEWCLI", "ABCDE1234F");
    for (const bool modify : {false, true}) {
        SCOPED_TRACE(modify ? "modification" : "cancellation");
        const int32_t trade = StoredTrade(f, 1, 2 * lot, "CLIE");
        ASSERT_NE(trade, 0);
        testhost::TradeNotice cancelled;
        cancelled.code = 2282;
        cancelled.fillNumber = trade;
        cancelled.userId = 7;  // the seller's, who is not signed on
        ASSERT_TRUE(host.SendTradeNotice(cancelled));
        OpenFromLog(trade, "B", modify);
        if (HasFatalFailure()) return;
        FetchShown();
        if (HasFatalFailure()) return;
        if (modify) {
            TypeInto(TW::FLD_QUANTITY, std::to_string(lot));
            TypeInto(TW::FLD_BUYACCOUNT, "NEWCLI");
        }
        KeypadEnter();
        ASSERT_EQ(Window()->GetState(), TW::AwaitingConfirm) << Message();
        RightCtrl();
        ASSERT_TRUE(PumpUntil([] { return Window()->GetState() == TW::Error; })) << Window()->GetState();
        EXPECT_EQ(Message(), "Trade cancellation request rejected as trade is already cancelled");
        EXPECT_EQ(Window()->GetMessageText().find("requested."), std::string::npos);
        EXPECT_EQ(Received(modify ? 5445 : 5440).size(), 1u);
        if (modify) {
            EXPECT_TRUE(Window()->GetControl(TW::FLD_QUANTITY)->IsWindowEnabled());
        }
        // Enter in the error state validates again: the form is not past its request.
        KeypadEnter();
        EXPECT_EQ(Window()->GetState(), TW::AwaitingConfirm) << Message();
        Key(Qt::Key_Escape);
        ASSERT_TRUE(PumpUntil([] { return !Shown(); }));
        host.ClearReceived();
    }
    // The next logon's message download brings both refused echoes again (the message records
    // lost, as a kill loses them): they make no line there either, so none reads as requested.
    size_t echoes = 0;
    for (const testhost::OrderMessage& m : host.OrderMessages())
        if ((m.Code() == 5441 || m.Code() == 5446) && m.userId == 25 && ReadBE16(m.msg.data() + 12) != 0) ++echoes;
    ASSERT_EQ(echoes, 2u);
    LoseMessageRecordsAndLogOnAgain();
    if (HasFatalFailure()) return;
    std::vector<std::string> refused, accepted;
    gApp.m_pDB->GetLastMessageLines(refused, accepted, 1000, 1);
    ASSERT_FALSE(refused.empty() && accepted.empty());
    for (const auto* pane : {&refused, &accepted})
        for (const std::string& l : *pane) {
            EXPECT_EQ(l.find("Trade Cancellation requested"), std::string::npos) << l;
            EXPECT_EQ(l.find("Modification of"), std::string::npos) << l;
        }
}

// An inquiry user looks at trades but changes none: the trade window does not open for him, and
// the trade object under it refuses him too, as Shift+F6's rule does, so that no road asks the
// host about a trade to change or sends a change.
TEST_F(TradeWindowTest, AnInquiryUserIsRefusedTheTradeCommands) {
    host.AddLogonUser(41, "Inqu@041", kUserTypeInquiry, "M0001", 1, "INQUIRY USER");
    LogOnAs("41", "Inqu@041");
    if (HasFatalFailure()) return;
    host.ClearReceived();
    ORDER_ACTION_REQUEST request{};
    request.nAction = kActionTradeModify;
    request.lTradeNumber = 4711;
    request.nRequester = kRequesterPreviousTrades;
    request.nMarket = 1;
    GetOTInitiator()->InitiateOrderWindow(request);
    platform::PumpMessages();
    EXPECT_FALSE(Shown());
    for (const int16_t action : {kActionTradeModify, kActionTradeCancel}) {
        SCOPED_TRACE(action == kActionTradeModify ? "modification" : "cancellation");
        CTradeFO trade;
        ORDER_INFO record{};
        record.nAction = action;
        EXPECT_EQ(trade.FetchTrade(4711, &record), 0);
        std::string text;
        trade.GetLastError(text, nullptr);
        EXPECT_EQ(text, "This functionality is not available for inquiry user.");
        EXPECT_EQ(trade.SendTradeRequest(), 0);
        EXPECT_EQ(trade.SendTradeRequestNoExpiry(), 0);
    }
    platform::PumpMessages();
    EXPECT_TRUE(Received(1700).empty());
    EXPECT_TRUE(Received(5440).empty());
    EXPECT_TRUE(Received(5445).empty());
}
