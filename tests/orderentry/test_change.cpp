// Modifying and cancelling an order by its number, the quick cancellation and the window's host
// answers, as the dealer meets them: the order keys on the market watch, the number typed and the
// keypad Enter in the order window, against the test host on loopback.
#include <QLabel>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/applog.h"
#include "controls/gridctrl.h"
#include "core/wire.h"
#include "inquiry/aucinquiry.h"
#include "ldb/razevurodb.h"
#include "ldb/storekeys.h"
#include "net/fomessage_fields.h"
#include "orders/othosthelperfo.h"
#include "testhost/demomarket.h"
#include "testhost/orderbook.h"
#include "tests/common/app_log.h"
#include "tests/common/kill_switch_selection.h"
#include "tests/marketwatch/mw_broadcast.h"
#include "tests/orderentry/open_fixture.h"

namespace oetest {
namespace {

using ordertext::Text;

// The multi-leg order window standing in: the openings posted to it.
struct MULTILEG_OPENING {
    int kind = -1;
    MULTILEG_ORDER_REC row{};
};
std::vector<MULTILEG_OPENING>& MultiLegOpenings() {
    static std::vector<MULTILEG_OPENING> openings;
    return openings;
}
class CMultiLegStandIn : public CMDIChildView {
public:
    CMultiLegStandIn() : CMDIChildView(WT_MULTI_LEG_ORDER) {}
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_OPEN_WINDOW) return CMDIChildView::WindowProc(msg, wParam, lParam);
        const void* data = nullptr;
        MULTILEG_OPENING opening;
        opening.kind = LOWORD(wParam);
        if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr && HIWORD(wParam) >= sizeof opening.row)
            std::memcpy(&opening.row, data, sizeof opening.row);
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        MultiLegOpenings().push_back(opening);
        return 0;
    }
};

constexpr int kDealer = 25;
constexpr int kManager = 20;  // a corporate manager of the member: sees the dealers' orders
constexpr int kBranchManager = 27;  // added to the host: the manager of branch 2, dealer 26's
constexpr int kBranchDealer = 26;
constexpr int32_t kConfirmQuantity = 500;

class ChangeTest : public OpenFixture {
protected:
    void SetUp() override {
        logOnHere = false;
        // The host order interface the terminal makes at start-up, before its message threads.
        COTHostHelperFO::Install();
        OpenFixture::SetUp();
        CAppFactory::RegisterViewClass("CMultiLegOrderWindow",
                                       [] { return static_cast<CMDIChildView*>(new CMultiLegStandIn()); });
        standIns.push_back("CMultiLegOrderWindow");
        MultiLegOpenings().clear();
        int32_t today = 0;
        ASSERT_EQ(CUtility::GetTodaySeconds(&today), 1);
        testhost::MarketSpec spec;
        spec.orderEntryContracts = true;
        spec.firstExpiry = today + 60 * 86400;
        market = testhost::BuildHostMarket(spec);
        // AURIVA ("FUTBLN", lot 10, tick 1.00, freeze 1001) asks for the Confirm key from 500.
        for (testhost::ContractLine& c : market.contracts)
            if (c.symbol == "AURIVA") c.confirmQuantity = kConfirmQuantity;
        host.SetMarket(market);
        OpenMarket();
        // Orders from the confirmation quantity on wait for the Confirm key.
        WriteUserSetting("OrderConfirmation", "1");
        if (User() == kBranchManager) host.AddLogonUser(kBranchManager, "Brmg@027", 5, "M0001", 2, "BRANCH MANAGER");
        ASSERT_TRUE(LogOnAs(User()));
        platform::ClearMessageBoxRecords();
        QApplication::setActiveWindow(main->MainWindow());
        gApp.m_strProPan = "PROPAN0001";
        Order()->live = true;
        host.ClearReceived();
    }
    void TearDown() override {
        if (Order() != nullptr) Order()->live = false;
        gApp.m_MarketSession[0].m_bActive.Store(0);
        // The message threads hold the helper until the base has stopped them.
        OpenFixture::TearDown();
        DeleteOTHostHelperFO();
    }
    virtual int User() const { return kDealer; }
    // The contracts open in the normal market, as the exchange's status notice says.
    virtual void OpenMarket() {
        host.EditMarket([](testhost::HostMarket& m) {
            for (const testhost::ContractLine& c : m.contracts)
                if (c.instrument.rfind("FUT", 0) == 0) m.statusChanges.push_back({c.token, {2, 2, 2, 2}, c.changeTime + 1});
        });
    }
    bool LogOnAs(int user) {
        if (user == kManager) return LogOn(kManager, "Corp@020");
        if (user == kBranchManager) return LogOn(kBranchManager, "Brmg@027");
        return LogOn();
    }

    const testhost::ContractLine& Contract(const std::string& symbol) const {
        for (const testhost::ContractLine& c : market.contracts)
            if (c.symbol == symbol && c.instrument.rfind("FUT", 0) == 0) return c;
        ADD_FAILURE() << "no contract " << symbol;
        return market.contracts.front();
    }
    // A dealer (25 unless told) buys 50 at 100.00 on the host for the member's own account.
    testhost::OrderSpec DealerOrder(const std::string& symbol = "AURIVA", int32_t volume = 50,
                                    int32_t dealer = kDealer) const {
        const testhost::ContractLine& c = Contract(symbol);
        testhost::OrderSpec s;
        s.token = c.token;
        s.instrument = c.instrument;
        s.symbol = c.symbol;
        s.expiry = c.expiry;
        s.strike = c.strike;
        s.optionType = c.optionType;
        s.side = 1;
        s.volume = volume;
        s.price = 10000;
        s.userId = dealer;
        s.brokerId = "M0001";
        s.account = "M0001";
        return s;
    }
    // That order placed; its number.
    double PlaceDealerOrder(const std::string& symbol = "AURIVA", int32_t volume = 50, int32_t dealer = kDealer) {
        return host.PlaceOrder(DealerOrder(symbol, volume, dealer));
    }
    // The order's row in the local book, written from the host's confirmation.
    static bool HeldLocally(double number) {
        return PumpUntil([number] {
            ldb_order_info row{};
            return gApp.m_pDB->ReadOrderTradeIndexA(ldb_order_key_a{number, 1, 0, 0}, &row, 1) == 0;
        });
    }
    // The dealer's own order entered with the keys: F1, AURIVA, quantity at 100.00, PRO, the
    // keypad Enter and, when asked, the Confirm key; its number once the host confirmed it.
    double EnterOwnOrder(const std::string& quantity) {
        const size_t before = host.OrderMessages().size();
        if (!OpenForm(1) || !OnContract("FUTBLN", "AURIVA")) return 0;
        TypeInto(FLD_QUANTITY, quantity);
        TypeInto(FLD_PRICE, "100");
        TypeInto(FLD_PRICEDEC, "00");
        if (!ChooseIn(FLD_PROCLI, "PRO")) return 0;
        PressIn(FLD_QUANTITY, Qt::Key_Enter, Qt::KeypadModifier);
        if (!PumpUntil([] { return Order()->GetState() == 4 || Order()->GetState() == 6; })) return 0;
        if (Order()->GetState() == 4) PressConfirm();
        double number = 0;
        PumpUntil([&] {
            const std::vector<testhost::OrderMessage> messages = host.OrderMessages();
            for (size_t i = before; i < messages.size(); ++i)
                if (messages[i].userId == kDealer && messages[i].Code() == 2073) number = WireDouble(messages[i].msg.data(), 98);
            return number != 0;
        });
        if (!EscapeOrder()) return 0;
        return number;
    }
    static std::string NumberText(double number) {
        char text[64];
        std::snprintf(text, sizeof text, "%.0f", number);
        return text;
    }
    // Shift+F2 (modification) or Shift+F1 (cancellation) on the watch: the order-number form.
    bool OpenByNumber(bool modification) {
        PressShifted(modification ? Qt::Key_F2 : Qt::Key_F1);
        const int16_t action = modification ? kActionOrderModify : kActionOrderCancel;
        return PumpUntil([action] {
            return OrderShown() && Order()->GetRequest() != nullptr && Order()->GetRequest()->nAction == action &&
                   Shown(FLD_ORDERNO);
        });
    }
    // The number typed into the order-number field and the keypad Enter pressed there.
    static void AskFor(const std::string& number) {
        TypeInto(FLD_ORDERNO, number);
        PressIn(FLD_ORDERNO, Qt::Key_Enter, Qt::KeypadModifier);
    }
    std::vector<testhost::ReceivedFrame> Requests(int16_t code) const {
        std::vector<testhost::ReceivedFrame> out;
        for (const testhost::ReceivedFrame& f : host.Received())
            if (f.Code() == code) out.push_back(f);
        return out;
    }
    static std::string Centre() { return Label(LBL_STATUS_CENTRE); }
    // An auction of the host that sells the symbol's underlying.
    void AddSellAuction(int16_t number, const std::string& symbol) {
        testhost::HostAuction auction;
        auction.number = number;
        auction.side = 2;
        auction.symbol = symbol;
        host.AddAuction(auction);
    }
    // The host withholds send credit: the terminal's requests wait in its queue.
    bool WithholdCredit() {
        host.SetAutoCredit(false);
        return host.SendCredit(0) && PumpUntil([] { return gApp.m_Utility.GetSendCredit(1) == 0; });
    }
    // Credit again: the queued requests go out and their answers come back. true once the window
    // logged an answer as not awaited, or once changed() holds (the fault).
    template <typename F>
    bool ReleaseCreditUntilAnswerIgnored(F changed) {
        const size_t logged = ApplicationLogText().size();
        const auto ignored = [logged] {
            return ApplicationLogText().find("not awaited by the form", logged) != std::string::npos;
        };
        host.SetAutoCredit(true);
        if (!host.SendCredit(5)) return false;
        PumpUntil([&] { return ignored() || changed(); });
        Settle();
        return ignored();
    }
    // Shift+F3 on the watch: the quick-cancellation form.
    bool OpenQuickCancel() {
        PressShifted(Qt::Key_F3);
        return PumpUntil([] {
            return OrderShown() && Order()->GetRequest() != nullptr &&
                   Order()->GetRequest()->nAction == kActionQuickCancel;
        });
    }
    // The Confirm key (the right Ctrl) pressed and released where the focus is.
    static void PressConfirm() { PressCtrlInOrder(dealerkeys::kXkControlR); }
    // The order's latest local row: its kind and state text; kind -1 when there is none.
    static std::pair<int, std::string> LatestRow(double number) {
        ldb_order_info row{};
        if (gApp.m_pDB->ReadOrderTradeIndexA(ldb_order_key_a{number, 1, 0, 0}, &row, 1) != 0) return {-1, ""};
        return {row.iOrderTradeStatus, Text(row.cActivity)};
    }

    testhost::HostMarket market;
};

class ManagerChangeTest : public ChangeTest {
protected:
    int User() const override { return kManager; }
};

// ---- the lookup by number ----

TEST_F(ChangeTest, AnOrderNoBookHoldsIsRefusedWithoutAskingTheHost) {
    // A dealer's orders are all in the local book: one that is not there does not exist.
    for (bool modification : {true, false}) {
        SCOPED_TRACE(modification ? "modification" : "cancellation");
        ASSERT_TRUE(OpenByNumber(modification));
        AskFor("1999999999");
        ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 2; }));
        EXPECT_EQ(Centre(), "Order Number does not exist in the book.");
        EXPECT_EQ(Order()->GetPhase(), 0);
        EXPECT_TRUE(OrderShown());
        Settle();
        EXPECT_TRUE(Requests(1710).empty());
        EXPECT_TRUE(Requests(1720).empty());
        ASSERT_TRUE(EscapeOrder());
    }
}

// An order picked in the outstanding orders with fetch-at-once: the order-number form looks it up
// at once and the order comes onto the form, while the list keeps the dealer's keys.
TEST_F(ChangeTest, AnOrderPickedToBeFetchedAtOnceComesOntoTheForm) {
    for (bool modification : {true, false}) {
        SCOPED_TRACE(modification ? "modification" : "cancellation");
        const double number = PlaceDealerOrder();
        ASSERT_GT(number, 0);
        ASSERT_TRUE(HeldLocally(number));
        Row() = ORDER_ACTION_REQUEST{};
        RowSet() = true;
        Row().dOrderNumber = number;
        Row().lFetchAtOnce = 1;
        Row().nRequester = kRequesterOutstanding;
        CWindowStandIn* list =
            ShowStandIn("COutstandingOrdersInq", WT_OUTSTANDING_ORDERS_INQUIRY, &CAppFactory::CreateOutstandingOrdersInq);
        ASSERT_NE(list, nullptr);
        // The host's traffic holds nodes for a moment too: the count is taken once it is quiet.
        Settle();
        const int held = HeldNodes();
        const int lookups = modification ? Order()->modificationLookups : Order()->cancellationLookups;
        PressShifted(modification ? Qt::Key_F2 : Qt::Key_F1);
        const int kind = modification ? 1 : 2;
        ASSERT_TRUE(PumpUntil([kind] { return Order()->GetPhase() == 1 && Order()->GetOpeningKind() == kind; }));
        EXPECT_EQ((modification ? Order()->modificationLookups : Order()->cancellationLookups) - lookups, 1);
        ASSERT_NE(Order()->GetFetchedOrder(), nullptr);
        EXPECT_EQ(Order()->GetFetchedOrder()->dOrderNumber, number);
        EXPECT_EQ(Order()->GetRequest()->nAction, modification ? kActionOrderModify : kActionOrderCancel);
        EXPECT_EQ(Field(FLD_SYMBOL), "AURIVA");
        EXPECT_EQ(Field(FLD_QUANTITY), "50");
        EXPECT_FALSE(Shown(FLD_ORDERNO));
        EXPECT_EQ(Open(FLD_QUANTITY), modification);
        // The dealer's own order is in the local book: the host is not asked.
        EXPECT_TRUE(Requests(1710).empty());
        EXPECT_TRUE(Requests(1720).empty());
        EXPECT_TRUE(PumpUntil([held] { return HeldNodes() <= held; }));
        list->GetFrame()->ShowChild(SW_HIDE);
        ASSERT_TRUE(EscapeOrder());
    }
}

// A market order fetched by its number shows MARKET whole: the decimals take the places of the
// hidden integer part and point. A modification to a limit puts the three back in their places.
TEST_F(ChangeTest, AFetchedMarketOrderShowsMarketWholeUntilALimitReplacesIt) {
    for (bool modification : {true, false}) {
        SCOPED_TRACE(modification ? "modification" : "cancellation");
        // A stop-loss market order: it waits for its trigger, where a plain market order's rest
        // would go at once.
        testhost::OrderSpec spec = DealerOrder();
        spec.market = true;
        spec.book = 3;
        spec.trigger = 11000;
        const double number = host.PlaceOrder(spec);
        ASSERT_GT(number, 0);
        ASSERT_TRUE(HeldLocally(number));
        ASSERT_TRUE(OpenByNumber(modification));
        CWidgetWnd* decimals = Order()->GetControl(FLD_PRICEDEC);
        const QRect limitPlace = Place(decimals);
        const QRect wholePlace = Place(Order()->GetControl(FLD_PRICE));
        AskFor(NumberText(number));
        ASSERT_TRUE(PumpUntil([] { return Order()->GetPhase() == 1; }));
        EXPECT_EQ(Field(FLD_PRICEDEC), "MARKET");
        EXPECT_FALSE(Shown(FLD_PRICE));
        EXPECT_TRUE(ShowsWhole(decimals));
        EXPECT_EQ(Place(decimals).left(), wholePlace.left());
        if (modification) {
            decimals->SetFocus();
            PressIn(FLD_PRICEDEC, Qt::Key_Slash, Qt::KeypadModifier);
            EXPECT_EQ(Field(FLD_PRICEDEC), "00");
            EXPECT_TRUE(Shown(FLD_PRICE));
            EXPECT_EQ(Place(decimals), limitPlace);
            ASSERT_TRUE(EscapeOrder());
            continue;
        }
        // The cancellation goes as the form shows it; its fields are locked, so the keypad Enter
        // is pressed where the keyboard is.
        host.ClearReceived();
        PressInOrder(Qt::Key_Enter, Qt::KeypadModifier);
        ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 4 || Order()->GetState() == 6; })) << Centre();
        if (Order()->GetState() == 4) PressConfirm();
        ASSERT_TRUE(PumpUntil([&] { return Requests(2070).size() == 1; }));
        EXPECT_EQ(WireDouble(Requests(2070).front().body.data(), 98), number);
        ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 6; }));
        ASSERT_TRUE(EscapeOrder());
    }
}

TEST_F(ChangeTest, TheCashMarketHasNoOrderModelToModifyBy) {
    // The cash market logged on beside the derivatives market (the host serves one market).
    gApp.m_MarketSession[0] = gApp.m_MarketSession[1];
    gApp.m_MarketSession[0].m_bActive.Store(1);
    const double number = PlaceDealerOrder();
    ASSERT_GT(number, 0);

    // A modification of the cash market: the market field steps off "CO".
    ASSERT_TRUE(OpenByNumber(true));
    ASSERT_EQ(Field(FLD_MARKET), "CO");
    PressIn(FLD_MARKET, Qt::Key_Up);
    ASSERT_NE(Field(FLD_MARKET), "CO");
    AskFor(NumberText(number));
    ASSERT_TRUE(PumpUntil([] { return !Boxes().empty(); }));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Invalid mkt-type ! "});
    // Nothing was asked, and the form is not left waiting.
    EXPECT_EQ(Order()->GetState(), 0);
    EXPECT_EQ(Label(LBL_STATUS_LEFT), "");
    EXPECT_TRUE(Requests(1710).empty());
    // The same order asked for in the derivatives market is found.
    ASSERT_TRUE(EscapeOrder());
    ASSERT_TRUE(OpenByNumber(true));
    ASSERT_EQ(Field(FLD_MARKET), "CO");
    ASSERT_TRUE(HeldLocally(number));
    AskFor(NumberText(number));
    ASSERT_TRUE(PumpUntil([] { return Order()->GetPhase() == 1; }));
    EXPECT_EQ(Field(FLD_SYMBOL), "AURIVA");
    EXPECT_EQ(Boxes().size(), 1u);
}

// ---- orders of the local book ----

TEST_F(ChangeTest, AModificationSendsTheNewPriceAndTheOrderRowBecomesModified) {
    // At the confirmation quantity, so that the modification waits for the Confirm key.
    const double number = EnterOwnOrder("500");
    ASSERT_GT(number, 0);
    ASSERT_TRUE(HeldLocally(number));
    EXPECT_EQ(LatestRow(number).first, 1);
    host.ClearReceived();
    ASSERT_TRUE(OpenByNumber(true));
    AskFor(NumberText(number));
    ASSERT_TRUE(PumpUntil([] { return Order()->GetPhase() == 1; }));
    EXPECT_EQ(Field(FLD_QUANTITY), "500");

    // Nothing changed.
    PressIn(FLD_PRICE, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(PumpUntil([] { return Centre() == "Order Information Unchanged."; }));
    EXPECT_EQ(Order()->GetState(), 2);

    // A new price, validated (the dealer goes on past the reference-price question) and confirmed.
    yesNoAnswer = IDYES;
    TypeInto(FLD_PRICE, "101");
    PressIn(FLD_PRICE, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 4; }));
    EXPECT_EQ(Label(LBL_STATUS_LEFT), "ORDER MODIFICATION");
    EXPECT_EQ(Label(LBL_STATUS_RIGHT), "Press Confirm to confirm the Order.");
    EXPECT_TRUE(Requests(2040).empty());
    PressConfirm();
    ASSERT_TRUE(PumpUntil([&] { return Requests(2040).size() == 1; }));
    const testhost::Bytes request = Requests(2040).front().body;
    EXPECT_EQ(WireDouble(request.data(), 98), number);
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(request.data() + 140)), 10100);
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(request.data() + 128)), 500);
    ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 6; }));
    EXPECT_EQ(Label(LBL_STATUS_LEFT), "Order Complete...");
    // The host's 2074 makes the order's latest row a modification.
    ASSERT_TRUE(PumpUntil([&] { return LatestRow(number).first == 2; }));
    EXPECT_EQ(LatestRow(number).second, "OM");
}

// An Escape pressed with the keypad Enter is handled while the reference-price question of a
// modification waits: the form is gone, and the dealer's Yes sends nothing from it.
TEST_F(ChangeTest, EscapeDuringTheReferencePriceQuestionOfAModificationSendsNothing) {
    // Below the confirmation quantity: the keypad Enter alone would send the modification.
    const double number = PlaceDealerOrder();
    ASSERT_GT(number, 0);
    ASSERT_TRUE(HeldLocally(number));
    host.ClearReceived();
    ASSERT_TRUE(OpenByNumber(true));
    AskFor(NumberText(number));
    ASSERT_TRUE(PumpUntil([] { return Order()->GetPhase() == 1; }));
    int questions = 0;
    HoldQuestionsThenAnswer(IDYES, &questions);
    TypeInto(FLD_PRICE, "120");  // a fifth above the reference price of 100.00
    ASSERT_TRUE(PressTogether({{Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Escape}}));
    ASSERT_TRUE(PumpUntil([] { return !OrderShown(); }));
    ASSERT_TRUE(PumpUntil([] { return platform::HeldMessageBoxCount() == 0; }));
    Settle();
    ASSERT_EQ(questions, 1);
    EXPECT_TRUE(Requests(2040).empty());
    EXPECT_EQ(LatestRow(number).first, 1);
    EXPECT_EQ(Order()->GetState(), 0);
}

TEST_F(ChangeTest, ACancellationIsConfirmedAndTheOrderRowBecomesCancelled) {
    const double number = PlaceDealerOrder();
    ASSERT_GT(number, 0);
    ASSERT_TRUE(HeldLocally(number));
    ASSERT_TRUE(OpenByNumber(false));
    AskFor(NumberText(number));
    ASSERT_TRUE(PumpUntil([] { return Order()->GetPhase() == 1; }));
    // The cancellation is shown read-only; the keypad Enter asks for the Confirm key.
    EXPECT_FALSE(Open(FLD_QUANTITY));
    PressInOrder(Qt::Key_Enter, Qt::KeypadModifier);
    platform::PumpMessages();
    ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 4; }));
    EXPECT_EQ(Label(LBL_STATUS_LEFT), "ORDER CANCELLATION");
    EXPECT_EQ(Label(LBL_STATUS_RIGHT), "Press Confirm to Confirm the Order.");
    // The main Enter does not return a cancellation to editing.
    PressInOrder(Qt::Key_Return);
    platform::PumpMessages();
    EXPECT_EQ(Order()->GetState(), 4);
    EXPECT_TRUE(Requests(2070).empty());
    PressConfirm();
    ASSERT_TRUE(PumpUntil([&] { return Requests(2070).size() == 1; }));
    EXPECT_EQ(WireDouble(Requests(2070).front().body.data(), 98), number);
    ASSERT_TRUE(PumpUntil([&] { return LatestRow(number).first == 5; }));
    EXPECT_EQ(LatestRow(number).second, "OC");
}

TEST_F(ChangeTest, AChangeMadeBeforeATradeReachedTheFormIsRefusedAndTheTradeStands) {
    // The dealer fetches his order of 50; another member's sell of 20 meets it before the dealer
    // sends his change. Taken as sent, the modification would put 50 back in the book beside the
    // 20 traded; the exchange refuses a change made from an older state of the order.
    struct CASE {
        bool modification;
        int16_t refusal;
        int16_t error;
    };
    for (const CASE& c : {CASE{true, 2042, 16346}, CASE{false, 2072, 16343}}) {
        SCOPED_TRACE(c.modification ? "modification" : "cancellation");
        const double number = PlaceDealerOrder();
        ASSERT_GT(number, 0);
        ASSERT_TRUE(HeldLocally(number));
        ASSERT_TRUE(OpenByNumber(c.modification));
        AskFor(NumberText(number));
        ASSERT_TRUE(PumpUntil([] { return Order()->GetPhase() == 1; }));

        testhost::OrderSpec sell = DealerOrder("AURIVA", 20, 7);
        sell.side = 2;
        sell.brokerId = "M0002";
        sell.account = "M0002";
        ASSERT_GT(host.PlaceOrder(sell), 0);
        // The terminal hears of the trade; the form keeps the order as it fetched it.
        ASSERT_TRUE(PumpUntil([number] {
            ldb_order_info row{};
            return gApp.m_pDB->ReadOrderTradeIndexA(ldb_order_key_a{number, 1, 0, 0}, &row, 1) == 0 &&
                   row.lVolFilledToday == 20;
        }));

        const size_t before = host.OrderMessages().size();
        if (c.modification) {
            yesNoAnswer = IDYES;
            TypeInto(FLD_PRICE, "101");
            PressIn(FLD_PRICE, Qt::Key_Enter, Qt::KeypadModifier);
        } else {
            PressInOrder(Qt::Key_Enter, Qt::KeypadModifier);
        }
        const int16_t code = c.modification ? 2040 : 2070;
        ASSERT_TRUE(PumpUntil([&] { return Order()->GetState() == 4 || !Requests(code).empty(); }));
        if (Order()->GetState() == 4) PressConfirm();
        ASSERT_TRUE(PumpUntil([&] { return Requests(code).size() == 1; }));
        int16_t answer = 0, error = 0;
        ASSERT_TRUE(PumpUntil([&] {
            const std::vector<testhost::OrderMessage> messages = host.OrderMessages();
            for (size_t i = before; i < messages.size(); ++i) {
                const testhost::OrderMessage& m = messages[i];
                if (m.userId != kDealer || WireDouble(m.msg.data(), 98) != number) continue;
                if (m.Code() == 2042 || m.Code() == 2072 || m.Code() == 2074 || m.Code() == 2075) {
                    answer = m.Code();
                    error = static_cast<int16_t>(ReadBE16(m.msg.data() + 12));
                }
            }
            return answer != 0;
        }));
        EXPECT_EQ(answer, c.refusal);
        EXPECT_EQ(error, c.error);
        // The book keeps the 30 left at 100.00, and so does the dealer's row.
        int32_t open = 0;
        for (const testhost::BookEntry& e : host.BookOrders(Contract("AURIVA").token))
            if (e.orderNumber == number) {
                open += e.remaining;
                EXPECT_EQ(e.price, 10000);
            }
        EXPECT_EQ(open, 30);
        Settle();
        ldb_order_info row{};
        ASSERT_EQ(gApp.m_pDB->ReadOrderTradeIndexA(ldb_order_key_a{number, 1, 0, 0}, &row, 1), 0);
        EXPECT_EQ(row.lVolFilledToday, 20);
        EXPECT_NE(Text(row.cActivity), "OM");
        EXPECT_NE(Text(row.cActivity), "OC");
        EscapeOrder();
        // Out of the next case's way.
        testhost::OrderSpec gone = DealerOrder();
        gone.code = 2070;
        gone.orderNumber = number;
        ASSERT_EQ(host.PlaceOrder(gone), number);
        host.ClearReceived();
    }
}

TEST_F(ChangeTest, AQuickCancellationCountsTheOrdersAndCancelsThemOnConfirm) {
    std::vector<double> numbers;
    for (int i = 0; i < 7; ++i) {
        numbers.push_back(PlaceDealerOrder());
        ASSERT_TRUE(HeldLocally(numbers.back()));
    }
    // The orders of one contract: the host counts them first (1730).
    auto selectContract = [] { return OnContract("FUTBLN", "AURIVA"); };
    ASSERT_TRUE(OpenQuickCancel());
    ASSERT_TRUE(selectContract());
    PressIn(FLD_EXPIRY, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(PumpUntil([] { return Label(LBL_STATUS_RIGHT) == "7 orders available to cancel. Press Confirm to Cancel"; }));
    EXPECT_EQ(Order()->GetState(), 4);
    EXPECT_EQ(Requests(1730).size(), 1u);
    for (int field = 0; field < kOrderFieldCount; ++field) EXPECT_FALSE(Open(field)) << field;
    EXPECT_TRUE(Requests(2060).empty());
    PressConfirm();
    ASSERT_TRUE(PumpUntil([] { return Label(LBL_STATUS_RIGHT) == "Cancel Orders Requested."; }));
    EXPECT_EQ(Requests(2060).size(), 1u);
    for (double number : numbers) {
        ASSERT_TRUE(PumpUntil([&] { return LatestRow(number).first == 5; })) << NumberText(number);
        EXPECT_EQ(LatestRow(number).second, "OC");
    }

    // Nothing left to cancel.
    ASSERT_TRUE(EscapeOrder());
    host.ClearReceived();
    ASSERT_TRUE(OpenQuickCancel());
    ASSERT_TRUE(selectContract());
    PressIn(FLD_EXPIRY, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(PumpUntil([] { return Centre() == "You have NO ORDERS TO CANCEL for this request."; }));
    EXPECT_EQ(Order()->GetState(), 0);
    Settle();
    EXPECT_TRUE(Requests(2060).empty());
}

// A selection of all instruments is asked once, with the window's question, and goes on its Yes as
// one cancellation (token -1) without a count: the exchange cancels every order of the dealer,
// and another member's order stays.
TEST_F(ChangeTest, AQuickCancellationOfAllInstrumentsCancelsEveryOrderOfTheDealerOnYes) {
    const double first = PlaceDealerOrder("AURIVA");
    const double second = PlaceDealerOrder("DEBTIVA", 2000);
    ASSERT_TRUE(HeldLocally(first));
    ASSERT_TRUE(HeldLocally(second));
    testhost::OrderSpec others = DealerOrder("AURIVA", 30, 7);
    others.brokerId = "M0002";
    others.account = "M0002";
    const double other = host.PlaceOrder(others);
    ASSERT_GT(other, 0);

    ASSERT_TRUE(OpenQuickCancel());
    ASSERT_TRUE(ChooseIn(FLD_INSTRUMENT, "INSTR"));
    EXPECT_EQ(Field(FLD_SYMBOL), "SYMBOL");
    yesNoAnswer = IDYES;
    PressIn(FLD_INSTRUMENT, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(PumpUntil([&] { return Requests(2060).size() == 1; }));
    const std::vector<std::string> boxes = Boxes();
    // The form opens on the buy side: the dealer's orders are buys.
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "All Buy Orders will be cancelled."), 1) << ::testing::PrintToString(boxes);
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(Requests(2060).front().body.data() + 54)), -1);
    for (double number : {first, second}) {
        ASSERT_TRUE(PumpUntil([&] { return LatestRow(number).first == 5; })) << NumberText(number);
        EXPECT_EQ(LatestRow(number).second, "OC");
    }
    std::vector<double> left;
    for (const testhost::BookEntry& e : host.BookOrders(Contract("AURIVA").token)) left.push_back(e.orderNumber);
    EXPECT_EQ(left, std::vector<double>{other});
    Settle();
    EXPECT_TRUE(Requests(1730).empty());
    EXPECT_EQ(Requests(2060).size(), 1u);
}

// The test host's demo market as `scripts/run` starts it, open before the dealer logs on: its open
// is all that opens the contracts.
class DemoChangeTest : public ChangeTest {
protected:
    void OpenMarket() override {
        demo = std::make_unique<testhost::CDemoMarket>(market);
        demo->Start(host, kNoTickMs);
    }
    void TearDown() override {
        feed.Close();
        demo.reset();
        ChangeTest::TearDown();
    }
    // No tick while a test runs: only the open is tried here.
    static constexpr int kNoTickMs = 3600 * 1000;
    std::unique_ptr<testhost::CDemoMarket> demo;
    mwtest::CLoopbackBroadcast feed;
};

// A dealer logged on after the demo's open quick-cancels one contract: counted (1730), cancelled
// on Confirm. The open's status broadcast, downloaded with the messages, changes no contract's
// status: the download's status changes open the contracts, and the pictures of the books,
// which carry each contract's status into the local database, keep them open.
TEST_F(DemoChangeTest, ADealerLoggedOnAfterTheOpenQuickCancelsTheOrdersOfOneContract) {
    const int32_t token = Contract("AURIVA").token;
    for (bool pictures : {false, true}) {
        SCOPED_TRACE(pictures ? "the books' pictures received" : "no picture received");
        if (pictures) feed.Open(host);
        host.ClearReceived();
        const double first = PlaceDealerOrder();
        const double second = PlaceDealerOrder();
        ASSERT_TRUE(HeldLocally(first));
        ASSERT_TRUE(HeldLocally(second));
        if (pictures) {
            // The picture's entry is stored with its status in one transaction.
            ASSERT_TRUE(PumpUntil([token] {
                ldb_market_info info{};
                return gApp.m_pDB->GetMarketInfoByToken(token, &info) == 0;
            }));
            Settle();
        }
        ASSERT_TRUE(OpenQuickCancel());
        ASSERT_TRUE(OnContract("FUTBLN", "AURIVA"));
        PressIn(FLD_EXPIRY, Qt::Key_Enter, Qt::KeypadModifier);
        ASSERT_TRUE(PumpUntil([] { return Label(LBL_STATUS_RIGHT) == "2 orders available to cancel. Press Confirm to Cancel"; }))
            << Centre() << " " << ::testing::PrintToString(Boxes());
        EXPECT_EQ(Requests(1730).size(), 1u);
        PressConfirm();
        ASSERT_TRUE(PumpUntil([] { return Label(LBL_STATUS_RIGHT) == "Cancel Orders Requested."; }));
        EXPECT_EQ(Requests(2060).size(), 1u);
        for (double number : {first, second}) {
            ASSERT_TRUE(PumpUntil([&] { return LatestRow(number).first == 5; })) << NumberText(number);
            EXPECT_EQ(LatestRow(number).second, "OC");
        }
        ASSERT_TRUE(EscapeOrder());
    }
}

// While the count (1730) is awaited the form's fields are locked, a count of another contract
// (1731 of another token) is not taken, and the Confirm cancels the orders of the contract the
// dealer asked about, and only those.
TEST_F(ChangeTest, AQuickCancelCountIsTakenAndConfirmedOnlyForTheContractAsked) {
    const double own = PlaceDealerOrder("AURIVA");
    const double other = PlaceDealerOrder("DEBTIVA", 2000);
    const double second = PlaceDealerOrder("DEBTIVA", 2000);
    for (double n : {own, other, second}) ASSERT_TRUE(HeldLocally(n));
    host.SetAnswerOrders(false);
    ASSERT_TRUE(OpenQuickCancel());
    ASSERT_TRUE(OnContract("FUTBLN", "AURIVA"));
    PressIn(FLD_EXPIRY, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(PumpUntil([&] { return Requests(1730).size() == 1; }));
    for (int field = 0; field < kOrderFieldCount; ++field) EXPECT_FALSE(Open(field)) << field;

    // The count of another contract reaches the form first: not its count.
    const testhost::Bytes asked = Requests(1730).front().body;
    testhost::Bytes foreign = asked;
    const testhost::ContractLine& debt = Contract("DEBTIVA");
    WriteBE32(foreign.data() + 42, static_cast<uint32_t>(debt.token));
    std::memset(foreign.data() + 46, ' ', 16);
    std::memcpy(foreign.data() + 46, debt.instrument.data(), std::min<size_t>(debt.instrument.size(), 6));
    std::memcpy(foreign.data() + 52, debt.symbol.data(), std::min<size_t>(debt.symbol.size(), 10));
    WriteBE32(foreign.data() + 62, static_cast<uint32_t>(debt.expiry));
    const size_t logged = ApplicationLogText().size();
    ASSERT_TRUE(host.AnswerInquiryAs(foreign, kDealer));
    ASSERT_TRUE(PumpUntil([&] {
        return ApplicationLogText().find("answer 1731 not awaited by the form", logged) != std::string::npos;
    }));
    EXPECT_EQ(Order()->GetState(), 1);
    ASSERT_TRUE(host.AnswerInquiryAs(asked, kDealer));
    ASSERT_TRUE(PumpUntil([] { return Label(LBL_STATUS_RIGHT) == "1 orders available to cancel. Press Confirm to Cancel"; }))
        << Label(LBL_STATUS_RIGHT);

    host.SetAnswerOrders(true);
    PressConfirm();
    ASSERT_TRUE(PumpUntil([&] { return Requests(2060).size() == 1; }));
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(Requests(2060).front().body.data() + 54)), Contract("AURIVA").token);
    ASSERT_TRUE(PumpUntil([&] { return LatestRow(own).first == 5; }));
    Settle();
    EXPECT_EQ(LatestRow(other).first, 1);
    EXPECT_EQ(LatestRow(second).first, 1);
}

// A count the dealer left with Escape is never confirmed by a later form: the next selection,
// even of another contract, is counted afresh (1730), and nothing is cancelled (2060) without the
// Confirm of the count shown. The same when the form was hidden as the count came.
TEST_F(ChangeTest, ALeftQuickCancelCountIsNeverSentAsTheNextCancellation) {
    const double first = PlaceDealerOrder("AURIVA");
    const double second = PlaceDealerOrder("DEBTIVA", 2000);
    ASSERT_TRUE(HeldLocally(first));
    ASSERT_TRUE(HeldLocally(second));
    const std::string kOneToCancel = "1 orders available to cancel. Press Confirm to Cancel";
    for (bool countShown : {true, false}) {
        SCOPED_TRACE(countShown ? "Escape on the count shown" : "Escape pressed with the keypad Enter");
        host.ClearReceived();
        ASSERT_TRUE(OpenQuickCancel());
        ASSERT_TRUE(OnContract("FUTBLN", "AURIVA"));
        if (countShown) {
            PressIn(FLD_EXPIRY, Qt::Key_Enter, Qt::KeypadModifier);
            ASSERT_TRUE(PumpUntil([&] { return Label(LBL_STATUS_RIGHT) == kOneToCancel; }));
            ASSERT_TRUE(EscapeOrder());
        } else {
            ASSERT_TRUE(PressTogether({{Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Escape}}));
            ASSERT_TRUE(PumpUntil([] { return !OrderShown(); }));
        }
        ASSERT_TRUE(PumpUntil([&] { return Requests(1730).size() == 1; }));
        // The count reaches the form, or the hidden window.
        Settle();

        ASSERT_TRUE(OpenQuickCancel());
        ASSERT_TRUE(OnContract("FUTIRD", "DEBTIVA"));
        PressIn(FLD_EXPIRY, Qt::Key_Enter, Qt::KeypadModifier);
        ASSERT_TRUE(PumpUntil([&] { return Label(LBL_STATUS_RIGHT) == kOneToCancel; })) << Label(LBL_STATUS_RIGHT);
        EXPECT_EQ(Order()->GetState(), 4);
        EXPECT_EQ(Requests(1730).size(), 2u);
        Settle();
        EXPECT_TRUE(Requests(2060).empty());
        EXPECT_EQ(LatestRow(first).first, 1);
        EXPECT_EQ(LatestRow(second).first, 1);
        ASSERT_TRUE(EscapeOrder());
    }
}

// A Confirm that sends nothing says so: here a kill switch cancelled every order of the dealer
// while the form showed its count, which ended the count's preview. The dealer gets the form
// back, not "Order Complete...", and nothing more goes to the host.
TEST_F(ChangeTest, AQuickCancelConfirmThatSendsNothingSaysSo) {
    const double number = PlaceDealerOrder("AURIVA");
    ASSERT_TRUE(HeldLocally(number));
    ASSERT_TRUE(OpenQuickCancel());
    ASSERT_TRUE(OnContract("FUTBLN", "AURIVA"));
    PressIn(FLD_EXPIRY, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(PumpUntil([] { return Label(LBL_STATUS_RIGHT) == "1 orders available to cancel. Press Confirm to Cancel"; }));
    ASSERT_EQ(COTHostHelperFO::Get()->SendQuickCancelRequest(KillSwitchSelection()), 1);
    ASSERT_TRUE(PumpUntil([&] { return LatestRow(number).first == 5; }));
    Settle();
    host.ClearReceived();

    PressConfirm();
    Settle();
    EXPECT_EQ(Order()->GetState(), 2);
    EXPECT_EQ(Centre(), "Nothing cancelled: the count shown is no longer current.");
    EXPECT_TRUE(Open(FLD_BUYSELL));
    EXPECT_TRUE(Requests(1730).empty());
    EXPECT_TRUE(Requests(2060).empty());
}

// A quick cancellation's answers are the form's only while its own quick cancellation waits for
// them: the count of a preview no form shows any more leaves an order waiting for Confirm as it
// is.
TEST_F(ChangeTest, AQuickCancelAnswerNotAwaitedLeavesAWaitingOrderAlone) {
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(OnContract("FUTBLN", "AURIVA"));
    TypeInto(FLD_QUANTITY, "500");
    TypeInto(FLD_PRICE, "100");
    TypeInto(FLD_PRICEDEC, "00");
    ASSERT_TRUE(ChooseIn(FLD_PROCLI, "PRO"));
    PressIn(FLD_QUANTITY, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 4; }));
    const size_t logged = ApplicationLogText().size();
    // The count of every order of the dealer, who has none: the host answers "nothing to cancel"
    // to a preview whose form has gone.
    ORDER_INFO all{};
    ordertext::Put(all.cInstrumentName, "INSTR");
    all.lToken = -1;
    all.iBuySell = 3;
    all.iBookType = kBookAllBooks;
    all.iProClient = 4;
    ASSERT_EQ(COTHostHelperFO::Get()->SendQuickCancelPreview(all), 1);
    ASSERT_TRUE(PumpUntil([&] {
        return ApplicationLogText().find("answer 1731 not awaited by the form", logged) != std::string::npos;
    }));
    Settle();
    EXPECT_EQ(Order()->GetState(), 4);
    EXPECT_EQ(Centre(), "");
    EXPECT_EQ(Label(LBL_STATUS_RIGHT), "Press Confirm to confirm the Order.");
    PressConfirm();
    ASSERT_TRUE(PumpUntil([&] { return Requests(2000).size() == 1; }));
    EXPECT_EQ(Order()->GetState(), 6);
    gApp.m_nQuickCxlPreview = 0;
}

// A spread or combination order is the multi-leg window's: the order window hands it over and
// steps aside. Its row in the local spread book comes from the host's confirmation.
TEST_F(ChangeTest, AFetchedSpreadOrderIsHandedToTheMultiLegWindow) {
    auto leg = [](const testhost::ContractLine& c, int32_t side, const char* price) {
        MULTI_LEG_ORDER_LEG l{};
        ordertext::Put(l.Entry.cInstrumentName, c.instrument);
        ordertext::Put(l.Entry.cSymbol, c.symbol);
        l.Entry.lExpiryDate = c.expiry;
        l.Entry.lStrikePrice = c.strike;
        ordertext::Put(l.Entry.cOptionType, c.optionType);
        l.Entry.lBuySell = side;
        l.Entry.lQuantity = 50;
        ordertext::Put(l.Entry.cPrice, price);
        l.lToken = c.token;
        return l;
    };
    MULTI_LEG_ORDER spread{};
    spread.lSpreadKind = 1;
    spread.Legs[0] = leg(Contract("AURIVA"), 1, "1.00");
    spread.Legs[1] = leg(Contract("KORUNA"), 2, "0");
    spread.cClientMark = 1;
    ordertext::Put(spread.cAccount, "CLIAB12");
    ordertext::Put(spread.cParticipant, "PARTICIPANT");
    const size_t before = host.OrderMessages().size();
    ASSERT_EQ(COTHostHelperFO::Get()->SendSpreadOrder(&spread), 1);
    double number = 0;
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<testhost::OrderMessage> messages = host.OrderMessages();
        for (size_t i = before; i < messages.size(); ++i)
            if (messages[i].Code() == 2124) number = WireDouble(messages[i].msg.data(), 98);
        return number != 0;
    }));
    // The confirmation's row in the local spread book.
    ASSERT_TRUE(PumpUntil([&] {
        ldb_spd_order_key key{number, 1, {}, 0};
        ldb_spd_order_info row{};
        return gApp.m_pDB->ReadSpdOrderTradeIndexA(&key, &row, 1) == 0;
    })) << "no local spread row: the row store did not write the spread's confirmation";

    struct CASE {
        bool modification;
        int kind;
        int32_t mode;
    };
    for (const CASE& c : {CASE{true, 3, 8}, CASE{false, 4, 9}}) {
        SCOPED_TRACE(c.kind);
        MultiLegOpenings().clear();
        gApp.m_bCombinationRow = 1;
        ASSERT_TRUE(OpenByNumber(c.modification));
        AskFor(NumberText(number));
        ASSERT_TRUE(PumpUntil([] { return !MultiLegOpenings().empty(); }));
        const MULTILEG_OPENING opening = MultiLegOpenings().front();
        EXPECT_EQ(opening.kind, c.kind);
        EXPECT_EQ(opening.row.lAction, c.mode);
        EXPECT_EQ(opening.row.dOrderNumber, number);
        EXPECT_EQ(Text(opening.row.Legs[0].cSymbol), "AURIVA");
        // The order window reset, hid itself and is free for the next opening.
        EXPECT_FALSE(OrderShown());
        EXPECT_TRUE(gApp.IsWindowFree(WT_ORDER_WINDOW, 0));
        EXPECT_EQ(gApp.m_bCombinationRow, 0);
        Settle();
        EXPECT_EQ(MultiLegOpenings().size(), 1u);
    }
}

// ---- orders only the host holds ----

TEST_F(ManagerChangeTest, AnOrderOnlyTheHostHoldsIsAskedForAndReopensTheForm) {
    struct CASE {
        bool modification;
        int16_t inquiry;
    };
    for (const CASE& c : {CASE{true, 1710}, CASE{false, 1720}}) {
        SCOPED_TRACE(c.inquiry);
        // The dealer's order: the manager's terminal never saw it.
        const double number = PlaceDealerOrder();
        ASSERT_GT(number, 0);
        ASSERT_TRUE(OpenByNumber(c.modification));
        AskFor(NumberText(number));
        ASSERT_TRUE(PumpUntil([&] { return Requests(c.inquiry).size() == 1; }));
        // The host's answer puts the order on the form.
        ASSERT_TRUE(PumpUntil([] { return Order()->GetPhase() == 1; }));
        ASSERT_NE(Order()->GetFetchedOrder(), nullptr);
        EXPECT_EQ(Order()->GetFetchedOrder()->dOrderNumber, number);
        EXPECT_EQ(Field(FLD_SYMBOL), "AURIVA");
        EXPECT_EQ(Order()->GetState(), 0);
        EXPECT_FALSE(Shown(FLD_ORDERNO));
        ASSERT_TRUE(EscapeOrder());
        host.ClearReceived();
    }
}

TEST_F(ManagerChangeTest, TheHostsRefusalIsShownAsPlainText) {
    testhost::OrderRefusal refusal;
    refusal.error = testhost::kInquiryErrorNotFound;
    refusal.text = "<b>Order</b> not found.";
    host.ScriptOrderRefusal(1710, refusal);
    ASSERT_TRUE(OpenByNumber(true));
    AskFor("1000000042");
    ASSERT_TRUE(PumpUntil([] { return Centre() == "<b>Order</b> not found."; }));
    auto* label = qobject_cast<QLabel*>(Order()->GetLabel(LBL_STATUS_CENTRE)->GetSafeWidget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(Order()->GetState(), 0);
    EXPECT_EQ(Order()->GetPhase(), 0);
}

// An answer to an inquiry the terminal has outstanding, arriving once the form no longer waits
// for it, must not put that order on the form.
TEST_F(ManagerChangeTest, AnAnswerTheFormNoLongerWaitsForChangesNothing) {
    struct CASE {
        const char* name;
        bool modification;  // the inquiry: 1710 or 1720
        Qt::Key next;       // the key of the form opened meanwhile, with Shift or not
        bool shifted;
        int16_t nextAction;
    };
    const CASE cases[] = {
        {"1711 after Escape and a new order", true, Qt::Key_F1, false, kActionNewOrder},
        {"1711 after Escape and another modification", true, Qt::Key_F2, true, kActionOrderModify},
        {"1711 while a cancellation asks", true, Qt::Key_F1, true, kActionOrderCancel},
        {"1721 after Escape and a new order", false, Qt::Key_F1, false, kActionNewOrder},
        {"1721 while a modification asks", false, Qt::Key_F2, true, kActionOrderModify},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const double number = PlaceDealerOrder();
        ASSERT_GT(number, 0);
        // The inquiry waits for send credit, so that its answer comes after the dealer moved on.
        ASSERT_TRUE(WithholdCredit());
        ASSERT_TRUE(OpenByNumber(c.modification));
        AskFor(NumberText(number));
        ASSERT_TRUE(PumpUntil([] { return Centre() == "Retrieving..."; }));
        ASSERT_TRUE(EscapeOrder());
        PressOnWatch(c.next, c.shifted ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_TRUE(PumpUntil([&] {
            return OrderShown() && Order()->GetRequest() != nullptr && Order()->GetRequest()->nAction == c.nextAction;
        }));
        const std::string symbol = Field(FLD_SYMBOL);
        const std::string orderNumber = Field(FLD_ORDERNO);

        EXPECT_TRUE(ReleaseCreditUntilAnswerIgnored([] { return Order()->GetPhase() == 1; }));
        EXPECT_EQ(Order()->GetPhase(), 0);
        EXPECT_EQ(Order()->GetFetchedOrder() == nullptr || Order()->GetFetchedOrder()->dOrderNumber != number, true);
        EXPECT_EQ(Order()->GetRequest()->nAction, c.nextAction);
        EXPECT_EQ(Field(FLD_SYMBOL), symbol);
        EXPECT_EQ(Field(FLD_ORDERNO), orderNumber);
        // The answer was taken off the outstanding inquiries: a replay cannot match later.
        EXPECT_EQ(COTHostHelperFO::Get()->GetOutstandingInquiries().Count(), 0u);
        ASSERT_TRUE(EscapeOrder());
        host.ClearReceived();
    }
}

// ---- the quick cancellation's scope ----

class BranchManagerChangeTest : public ChangeTest {
protected:
    int User() const override { return kBranchManager; }
};

// A branch manager names the user on the form; the branch is the manager's own, so a dealer of
// another branch stays out of reach whatever number is typed.
TEST_F(BranchManagerChangeTest, AQuickCancellationReachesTheUsersOfTheManagersBranchOnly) {
    const double otherBranch = PlaceDealerOrder("AURIVA", 50, kDealer);
    const double ownBranch = PlaceDealerOrder("AURIVA", 50, kBranchDealer);
    ASSERT_GT(otherBranch, 0);
    ASSERT_GT(ownBranch, 0);
    struct CASE {
        const char* user;
        const char* answer;
    };
    const CASE cases[] = {
        {"25", "You have NO ORDERS TO CANCEL for this request."},
        {"26", "1 orders available to cancel. Press Confirm to Cancel"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.user);
        host.ClearReceived();
        ASSERT_TRUE(OpenQuickCancel());
        EXPECT_EQ(Field(FLD_BRANCH), "2");
        EXPECT_FALSE(Open(FLD_BRANCH));
        ASSERT_TRUE(Focused(FLD_USER));
        TypeInto(FLD_USER, c.user);
        ASSERT_TRUE(OnContract("FUTBLN", "AURIVA"));
        PressIn(FLD_EXPIRY, Qt::Key_Enter, Qt::KeypadModifier);
        ASSERT_TRUE(PumpUntil([&] { return Centre() == c.answer || Label(LBL_STATUS_RIGHT) == c.answer; }));
        ASSERT_EQ(Requests(1730).size(), 1u);
        EXPECT_EQ(static_cast<int16_t>(ReadBE16(Requests(1730).front().body.data() + 86)), 2);
        EXPECT_EQ(static_cast<int32_t>(ReadBE32(Requests(1730).front().body.data() + 88)), std::stoi(c.user));
        if (Order()->GetState() == 4) PressConfirm();
        ASSERT_TRUE(EscapeOrder());
    }
    // Only the own branch's dealer's order went.
    auto cancelled = [this](double number) {
        for (const testhost::OrderMessage& m : host.OrderMessages())
            if (m.Code() == 2075 && WireDouble(m.msg.data(), 98) == number) return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil([&] { return cancelled(ownBranch); }));
    Settle();
    EXPECT_FALSE(cancelled(otherBranch));
}

// ---- the auction book ----

TEST_F(ChangeTest, AnAuctionOrderAsksForItsAuctionWhoseDetailsReopenTheForm) {
    AddSellAuction(42, "AURIVA");
    auto auctionForm = [this] { return OpenForm(1) && OnContract("FUTBLN", "AURIVA") && ChooseIn(FLD_BOOKTYPE, "AU"); };
    ASSERT_TRUE(auctionForm());

    // Without an auction number.
    PressIn(FLD_AUCTIONNO, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(PumpUntil([] { return Centre() == "Enter a valid auction number"; }));
    EXPECT_TRUE(Focused(FLD_AUCTIONNO));
    EXPECT_TRUE(Requests(1740).empty());

    // With one: the host is asked, and its details reopen the form.
    TypeInto(FLD_AUCTIONNO, "42");
    PressIn(FLD_AUCTIONNO, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(PumpUntil([&] { return Requests(1740).size() == 1; }));
    EXPECT_EQ(static_cast<int16_t>(ReadBE16(Requests(1740).front().body.data() + 40)), 42);
    ASSERT_TRUE(PumpUntil([] { return Order()->GetOpeningKind() == 4; }));
    EXPECT_EQ(Field(FLD_AUCTIONNO), "42");
    EXPECT_EQ(Field(FLD_SERIES), "GS");
    EXPECT_EQ(Order()->GetState(), 3);
    ASSERT_TRUE(EscapeOrder());

    // Details that come once the dealer has left the auction form change nothing.
    host.ClearReceived();
    ASSERT_TRUE(WithholdCredit());
    ASSERT_TRUE(auctionForm());
    TypeInto(FLD_AUCTIONNO, "42");
    PressIn(FLD_AUCTIONNO, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(Order()->GetState(), 1);
    ASSERT_TRUE(EscapeOrder());
    ASSERT_TRUE(OpenOrder(1));
    const std::string book = Field(FLD_BOOKTYPE);
    EXPECT_TRUE(ReleaseCreditUntilAnswerIgnored([] { return Order()->GetOpeningKind() == 4; }));
    EXPECT_NE(Order()->GetOpeningKind(), 4);
    EXPECT_EQ(Field(FLD_BOOKTYPE), book);
}

// The auction inquiry's buy key: the form takes the auction's number and at once asks the host
// for its details, whose answer opens the quantity and the price.
TEST_F(ChangeTest, TheAuctionInquiryAsksTheHostForTheDetailsThatOpenTheQuantity) {
    AddSellAuction(42, "AURIVA");
    CWindowStandIn* inquiry = ShowStandIn("CAucInquiry", WT_AUCTION_INQUIRY, &CAppFactory::CreateAucInquiry);
    ASSERT_NE(inquiry, nullptr);
    Row() = ORDER_ACTION_REQUEST{};
    RowSet() = true;
    Row().nRequester = kRequesterAuction;
    ordertext::Put(Row().cBook, "A");
    Row().nAuctionNumber = 42;
    Settle();
    const int held = HeldNodes();
    PressOnWatch(Qt::Key_F1);
    ASSERT_TRUE(PumpUntil([&] { return Requests(1740).size() == 1; }));
    EXPECT_EQ(static_cast<int16_t>(ReadBE16(Requests(1740).front().body.data() + 40)), 42);
    EXPECT_EQ(Order()->defaultActions, 1);
    ASSERT_TRUE(PumpUntil([] { return Order()->GetOpeningKind() == 4 && Order()->GetState() == 3; }));
    EXPECT_EQ(Field(FLD_BOOKTYPE), "AU");
    EXPECT_EQ(Field(FLD_AUCTIONNO), "42");
    // The cash market holds no "GS" security of the symbol: the underlying's name stays.
    EXPECT_EQ(Field(FLD_INSTRUMENT), "UNDIRD");
    EXPECT_EQ(Field(FLD_SYMBOL), "AURIVA");
    EXPECT_EQ(Field(FLD_SERIES), "GS");
    EXPECT_EQ(Field(FLD_QUANTITY), "ORD QTY");
    EXPECT_TRUE(Open(FLD_QUANTITY) && Open(FLD_PRICE));
    EXPECT_FALSE(Open(FLD_AUCTIONNO));
    EXPECT_TRUE(Focused(FLD_QUANTITY));
    EXPECT_TRUE(PumpUntil([held] { return HeldNodes() <= held; }));
}

// The real auction inquiry: the buy key on it goes through its order command; a double-click on a row
// opens the auction form with the row's number and
// asks the host for the details at once; with the order window on top, Down, digits and the keypad
// Enter typed in the grid reach it and the main Enter does not; Escape in the grid goes to the order
// window first, and only there: its release, landing in the watch, leaves the inquiry shown for
// the next buy key.
TEST_F(ChangeTest, TheAuctionInquiryWindowOpensAndFeedsTheAuctionOrder) {
    CComInquiryWnd::Register();
    CAucInquiry::Register();
    standIns.insert(standIns.end(), {"CComInquiryWnd", "CAucInquiry"});
    AddSellAuction(42, "AURIVA");
    AddSellAuction(43, "AURIVA");
    dealerkeys::Press(main->MainWindow(), Qt::Key_F11, Qt::ShiftModifier);
    CAucInquiry* inquiry = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        inquiry = dynamic_cast<CAucInquiry*>(gApp.GetWindow(WT_AUCTION_INQUIRY, 0));
        return inquiry != nullptr && inquiry->GetFrame()->IsWindowVisible() && inquiry->IsAwaitingAnswer() == 1;
    }));
    QWidget* frame = inquiry->GetFrame()->GetSafeWidget();
    // The symbol field emptied: all auctions.
    inquiry->GetControl(IC_SYMBOL)->SetFocus();
    for (int i = 0; i < 8; ++i) dealerkeys::Press(frame, Qt::Key_Backspace);
    for (int i = 0; i < 8; ++i) dealerkeys::Press(frame, Qt::Key_Delete);
    dealerkeys::Press(frame, Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return inquiry->DisplayMode() == 1; }));
    ASSERT_EQ(inquiry->Cell(0, 0), "42");
    EXPECT_EQ(inquiry->Cell(0, 2), "Sell");

    // The buy key with the inquiry on top: its order command takes row 0 (none selected) and selects it.
    dealerkeys::Press(frame, Qt::Key_F1);
    ASSERT_TRUE(PumpUntil([] { return OrderShown() && Order()->GetRequest() != nullptr; }));
    EXPECT_EQ(Order()->GetRequest()->nSide, 1);
    EXPECT_EQ(Order()->GetRequest()->nAuctionNumber, 42);
    EXPECT_EQ(Order()->GetRequest()->nRequester, kRequesterAuction);
    EXPECT_EQ(inquiry->GetGrid()->GetSelectedRow(), 0);
    ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 3; }));
    ASSERT_TRUE(EscapeOrder());
    ASSERT_TRUE(PumpUntil([&] { return Requests(1740).size() == 1; }));
    host.ClearReceived();

    // A double-click below the last row does nothing; on row 0 it opens the form.
    CGridCtrl* grid = inquiry->GetGrid();
    const auto cellPoint = [&](int row) {
        const RECT r = grid->GetCellRect(row, 0);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    QTest::mouseClick(grid->ClientWidget(), Qt::LeftButton, Qt::NoModifier, cellPoint(3));
    QTest::mouseDClick(grid->ClientWidget(), Qt::LeftButton, Qt::NoModifier, cellPoint(3));
    Settle();
    EXPECT_FALSE(OrderShown());
    QTest::mouseClick(grid->ClientWidget(), Qt::LeftButton, Qt::NoModifier, cellPoint(0));
    QTest::mouseDClick(grid->ClientWidget(), Qt::LeftButton, Qt::NoModifier, cellPoint(0));
    ASSERT_TRUE(PumpUntil([] { return OrderShown(); }));
    const ORDER_ACTION_REQUEST* request = Order()->GetRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->nRequester, kRequesterAuction);
    EXPECT_EQ(request->nSide, 1) << "the initiator sells: the dealer buys";
    EXPECT_EQ(request->nAuctionNumber, 42);
    ASSERT_TRUE(PumpUntil([&] { return Requests(1740).size() == 1; })) << "the details asked at once";
    EXPECT_EQ(static_cast<int16_t>(ReadBE16(Requests(1740).front().body.data() + 40)), 42);
    ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 3; }));
    EXPECT_EQ(Field(FLD_AUCTIONNO), "42");

    // The keys typed in the grid while the order window is on top.
    grid->SetFocus();
    platform::PumpMessages();
    dealerkeys::Press(frame, Qt::Key_Down);
    ASSERT_TRUE(PumpUntil([] { return Field(FLD_AUCTIONNO) == "43"; })) << Field(FLD_AUCTIONNO);
    const int enters = Order()->defaultActions;
    dealerkeys::Press(frame, Qt::Key_Return);
    Settle();
    EXPECT_EQ(Order()->defaultActions, enters) << "the main Enter stays in the grid";
    dealerkeys::Press(frame, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(PumpUntil([&] { return Order()->defaultActions == enters + 1; }));
    dealerkeys::Press(frame, Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([] { return !OrderShown(); }));
    // The key's release lands where the keyboard went (the watch): it is not a second Escape, so
    // the inquiry stays shown and on top of its kind, and the buy key on it goes through it again.
    Settle();
    EXPECT_TRUE(inquiry->GetFrame()->IsWindowVisible());
    EXPECT_EQ(CUtility::GetTopWindowOfKind(WT_AUCTION_INQUIRY), inquiry);
    dealerkeys::Press(main->MainWindow(), Qt::Key_F1);
    ASSERT_TRUE(PumpUntil([] { return OrderShown() && Order()->GetRequest() != nullptr; }));
    EXPECT_EQ(Order()->GetRequest()->nRequester, kRequesterAuction);
    EXPECT_EQ(Order()->GetRequest()->nAuctionNumber, 43) << "the row Down selected";
    ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 3; }));
    ASSERT_TRUE(EscapeOrder());
    if (inquiry->GetFrame()->IsWindowVisible()) dealerkeys::Press(frame, Qt::Key_Escape);
    EXPECT_TRUE(PumpUntil([&] { return !inquiry->GetFrame()->IsWindowVisible(); }));
}

// ---- answers while no order is under way ----

TEST_F(ChangeTest, AnAnswerWithoutAnOrderObjectIsReleasedAndIgnored) {
    ASSERT_TRUE(OpenOrder(1));
    const int held = HeldNodes();
    const std::string left = Label(LBL_STATUS_LEFT);
    const size_t logged = ApplicationLogText().size();
    // A kill switch's quick cancellation: its answer 2061 comes to the order window, which holds
    // no order object.
    ASSERT_EQ(COTHostHelperFO::Get()->SendQuickCancelRequest(KillSwitchSelection()), 1);
    ASSERT_TRUE(PumpUntil([&] {
        return ApplicationLogText().find("no order is under way", logged) != std::string::npos;
    }));
    Settle();
    EXPECT_EQ(Order()->GetState(), 0);
    EXPECT_EQ(Label(LBL_STATUS_LEFT), left);
    EXPECT_EQ(Centre(), "");
    EXPECT_EQ(HeldNodes(), held);
}

}  // namespace
}  // namespace oetest
