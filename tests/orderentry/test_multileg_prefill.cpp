// The multi-leg order window opened the ways a dealer opens it: Ctrl+F3, F1 and F2 on a spread row
// of the market watch, the buy and sell keys on a combination row, the option chain as the source,
// and the window's own reopening with an order it fetched for modification or cancellation. The
// openings it refuses (the derivatives market logged off, a user without the right, the order
// window busy, contracts the order model refuses) open nothing and keep no message node.
#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "calculators/optionchain.h"
#include "controls/gridctrl.h"
#include "core/utility.h"
#include "ldb/uploadldb.h"
#include "orderentry/multilegorderwindow.h"
#include "orders/ordertext.h"
#include "platform/msgbox.h"
#include "testhost/hostmarket.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/pool_release_watch.h"
#include "tests/marketwatch/securitylist_standin.h"
#include "tests/orderentry/multileg_fixture.h"
#include "tests/orderentry/open_fixture.h"

namespace oetest {
namespace {

using ordertext::Put;
using ordertext::Text;

constexpr COLORREF kBuySpread = 0x980606;
constexpr COLORREF kSellSpread = 0x042DB2;
constexpr COLORREF kPrefillNeutral = 0xE1E116;
constexpr COLORREF kPrefillWhite = 0xFFFFFF;
constexpr COLORREF kPrefillBlack = 0x000000;

class MultiLegPrefillTest : public OpenFixture {
protected:
    void SetUp() override {
        logOnHere = false;
        OpenFixture::SetUp();
        if (HasFatalFailure()) return;
        CMultiLegOrderWindow::Register();
        spec.assets = 2;
        spec.expiries = 3;
        spec.strikes = 1;
        spec.orderEntryContracts = true;
        // Traded contracts, expiring at 14:30 exchange time as the terminal keys them.
        int32_t today = 0;
        ASSERT_EQ(CUtility::GetTodaySeconds(&today), 1);
        spec.firstExpiry = CUtility::AddExpiryTimeOfDay((today + 60 * 86400) / 86400 * 86400);
        market = testhost::GenerateMarket(spec);
        ASSERT_GE(market.spreads.size(), 1u);
        ASSERT_GE(market.crossCurrency.size(), 1u);
        testhost::HostMarket hostMarket = testhost::BuildHostMarket(spec);
        EditMarket(hostMarket);
        host.SetMarket(hostMarket);
        if (inquiryUser) host.AddLogonUser(kUser, "Deal@025", 3, "M0001", 1, "INQUIRY USER");
        ASSERT_TRUE(LogOn());
        ASSERT_TRUE(testhost::WriteMasterFiles(LocalDatabaseFixture::Local("C:\\"), market, spec));
        ASSERT_EQ(CUploadLDB(1, gApp.m_pDB).UploadCrossCurrencyContractFile(), 1);
        ASSERT_NE(MultiLeg(), nullptr);
        platform::ClearMessageBoxRecords();
        QApplication::setActiveWindow(main->MainWindow());
    }
    void TearDown() override {
        gApp.m_MarketSession[1].m_bActive.Store(1);
        gApp.SetOptionChainActive(0);
        gApp.m_fXFactor = 1.0f;
        OpenFixture::TearDown();
    }
    virtual void EditMarket(testhost::HostMarket&) {}

    static CMultiLegOrderWindow* MultiLeg() {
        return dynamic_cast<CMultiLegOrderWindow*>(gApp.GetWindow(WT_MULTI_LEG_ORDER, 0));
    }
    static bool MultiLegShown() { return MultiLeg() != nullptr && MultiLeg()->GetFrame()->IsWindowVisible(); }
    static std::string ML(int field) { return MultiLeg()->FieldText(field); }
    static bool MLOpen(int field) { return MultiLeg()->GetControl(field)->IsWindowEnabled() != 0; }
    static bool MLShownField(int field) { return MultiLeg()->GetControl(field)->IsWindowVisible() != 0; }
    static std::string MLLabel(int label) { return MultiLeg()->GetLabel(label)->GetWindowTextString(); }
    static std::vector<std::string> KindItems() {
        std::vector<std::string> items;
        if (const CGEdit* kind = MultiLeg()->Field(FLD_MLKIND))
            for (int i = 0; i < kind->GetItemCount(); ++i) items.push_back(kind->GetItemText(i));
        return items;
    }
    // Down pressed in the kind field n times: the kinds it stepped through.
    static std::vector<std::string> StepKinds(int n) {
        std::vector<std::string> stepped;
        for (int i = 0; i < n; ++i) {
            QTest::keyClick(MultiLeg()->GetControl(FLD_MLKIND)->GetSafeWidget(), Qt::Key_Down);
            platform::PumpMessages();
            stepped.push_back(ML(FLD_MLKIND));
        }
        return stepped;
    }
    static bool Checked(int field) {
        auto* box = dynamic_cast<CButton*>(MultiLeg()->GetControl(field));
        return box != nullptr && box->GetCheck() == BST_CHECKED;
    }
    const testhost::ContractLine& Contract(int32_t token) const {
        for (const testhost::ContractLine& c : market.contracts)
            if (c.token == token) return c;
        static const testhost::ContractLine none;
        return none;
    }
    static std::string ExpiryText(int32_t seconds) {
        char date[16] = {};
        CUtility::FormatDateTimeText(seconds, date, nullptr, FALSE);
        return date;
    }

    // The spread page's and the cross-currency page's "Set To MW": the row goes to the top of the
    // watch and is selected.
    void AddRow(UINT msg, int32_t leg1, int32_t leg2, int32_t type) {
        CMarketWatch* watch = Watch(0);
        watch->GetGrid()->SelectRow(watch->RowAtPosition(0), 1);
        const TOKEN_ITEM_SPD_DATA item{leg1, leg2, type};
        ASSERT_TRUE(CMarketWatch::PostListItems(watch->GetSafeHwnd(), msg, &item, 1));
        platform::PumpMessages();
        ASSERT_TRUE(PumpUntil([&] { return watch->GetGrid()->GetRowCount() > 0; }));
        watch->GetGrid()->SelectRow(watch->RowAtPosition(0), 1);
    }
    void AddSpreadRow(int32_t pairType = 1) {
        AddRow(WM_MW_ADD_SPREADS, market.spreads[0].first, market.spreads[0].second, pairType);
    }
    void AddCombinationRow() {
        AddRow(WM_MW_ADD_CROSS_CURRENCY, market.crossCurrency[0].first, market.crossCurrency[0].second, 0);
    }
    // An outstanding-orders window whose picked row (Enter) asks for a spread order on the spread's
    // first leg; the remarks tag the request's node.
    CWindowStandIn* ListWithSpreadRequest(const std::string& tag) {
        const testhost::ContractLine& leg1 = Contract(market.spreads[0].first);
        Row() = ORDER_ACTION_REQUEST{};
        RowContract(leg1.instrument, leg1.symbol, "25", "101.25");
        Row().nSide = 1;
        Row().nAction = kActionSpreadOrder;
        Row().nRequester = kRequesterOutstanding;
        Put(Row().cRemarks, tag);
        return ShowStandIn("COutstandingOrdersInq", WT_OUTSTANDING_ORDERS_INQUIRY,
                           &CAppFactory::CreateOutstandingOrdersInq);
    }
    // Pool nodes held once what was posted so far has been handled.
    static int SettledNodes() {
        Settle();
        return HeldNodes();
    }
    bool WaitMultiLeg() { return PumpUntil([] { return MultiLegShown() && MultiLeg()->GetRequest() != nullptr; }); }
    bool EscapeMultiLeg() {
        return dealerkeys::Press(MultiLeg()->GetFrame()->GetSafeWidget(), Qt::Key_Escape) &&
               PumpUntil([] { return !MultiLegShown(); });
    }

    testhost::MarketSpec spec;
    testhost::GeneratedMarket market;
    bool inquiryUser = false;
};

// ---- requests from the market watch ----

TEST_F(MultiLegPrefillTest, SpreadRowKeysOpenTheSpreadOfTheirSideWithBothLegs) {
    AddSpreadRow();
    const testhost::ContractLine& leg1 = Contract(market.spreads[0].first);
    const testhost::ContractLine& leg2 = Contract(market.spreads[0].second);
    struct CASE {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* kind;
        COLORREF form;
        const char* leg1Side;
        const char* leg2Side;
        std::vector<std::string> kinds;  // what the kind field offers
        bool kindOpen;                   // the dealer may change the kind (else the focus is on the quantity)
    };
    const std::vector<std::string> spreads{"BSP", "SSP"}, all{"BSP", "SSP", "2L", "3L"};
    // Ctrl+F3 names no side: the dealer picks any kind. The buy and sell keys fix the spread.
    const CASE cases[] = {
        {"Ctrl+F3", Qt::Key_F3, Qt::ControlModifier, "BSP", kBuySpread, "SELL", "BUY", all, true},
        {"F1", Qt::Key_F1, Qt::NoModifier, "BSP", kBuySpread, "SELL", "BUY", spreads, false},
        {"F2", Qt::Key_F2, Qt::NoModifier, "SSP", kSellSpread, "BUY", "SELL", spreads, false},
    };
    for (float u : {1.0f, 2.0f}) {
        gApp.m_fXFactor = u;
        for (const CASE& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " u " + std::to_string(u));
            const int held = SettledNodes();
            PressOnWatch(c.key, c.modifiers);
            ASSERT_TRUE(WaitMultiLeg());
            CMultiLegOrderWindow* w = MultiLeg();
            EXPECT_EQ(ML(FLD_MLKIND), c.kind);
            EXPECT_EQ(KindItems(), c.kinds);
            EXPECT_EQ(MLOpen(FLD_MLKIND), c.kindOpen);
            EXPECT_TRUE(PumpUntil([&] {
                return CWidgetWnd::GetFocus() == w->GetControl(c.kindOpen ? int{FLD_MLKIND} : int{FLD_QUANTITY});
            }));
            EXPECT_EQ(w->GetFormColour(), c.form);
            EXPECT_EQ(w->GetFormTextColour(), kPrefillWhite);
            EXPECT_EQ(ML(FLD_BUYSELL), c.leg1Side);
            EXPECT_EQ(ML(FLD_LEG2_BUYSELL), c.leg2Side);
            EXPECT_EQ(ML(FLD_INSTRUMENT), leg1.instrument);
            EXPECT_EQ(ML(FLD_SYMBOL), leg1.symbol);
            EXPECT_EQ(ML(FLD_EXPIRY), ExpiryText(leg1.expiry));
            EXPECT_EQ(ML(FLD_LEG2_INSTRUMENT), leg2.instrument);
            EXPECT_EQ(ML(FLD_LEG2_SYMBOL), leg2.symbol);
            EXPECT_EQ(ML(FLD_LEG2_EXPIRY), ExpiryText(leg2.expiry));
            EXPECT_EQ(ML(FLD_REMARKS), "");
            EXPECT_FALSE(MLOpen(FLD_REMARKS));
            EXPECT_EQ(w->GetState(), 0);
            EXPECT_EQ(w->GetOrderMode(), 0);
            // The price carries its decimals in the leg-1 price column.
            RECT r{};
            w->GetControl(FLD_PRICE)->GetWindowRect(&r);
            w->ScreenToClient(&r);
            EXPECT_EQ(r.left, static_cast<int>(476.0f * u + 48.0f));
            EXPECT_EQ(r.right, static_cast<int>(476.0f * u + 120.0f));
            EXPECT_FALSE(MLShownField(FLD_PRICEDEC));
            EXPECT_EQ(HeldNodes(), held);
            ASSERT_TRUE(EscapeMultiLeg());
            EXPECT_TRUE(gApp.IsWindowFree(WT_MULTI_LEG_ORDER, 0));
        }
    }
}

TEST_F(MultiLegPrefillTest, ACombinationRowOpensTwoLegsOfOppositeSidesFromTheRow) {
    // The pair's own default quantity at the market price.
    gApp.m_nCrossCurrency = 1;
    gApp.m_strCrossCurrency = "50";
    AddCombinationRow();
    const testhost::ContractLine& leg1 = Contract(market.crossCurrency[0].first);
    const testhost::ContractLine& leg2 = Contract(market.crossCurrency[0].second);
    struct CASE {
        Qt::Key key;
        int16_t side;
        const char* leg1Side;
        const char* leg2Side;
        COLORREF form;
    };
    for (const CASE& c : {CASE{Qt::Key_F1, 1, "BUY", "SELL", kBuySpread}, CASE{Qt::Key_F2, 2, "SELL", "BUY", kSellSpread}}) {
        SCOPED_TRACE(c.leg1Side);
        const int held = SettledNodes();
        PressOnWatch(c.key);
        ASSERT_TRUE(WaitMultiLeg());
        CMultiLegOrderWindow* w = MultiLeg();
        EXPECT_EQ(ML(FLD_MLKIND), "2L");
        EXPECT_EQ(ML(FLD_BUYSELL), c.leg1Side);
        EXPECT_EQ(ML(FLD_LEG2_BUYSELL), c.leg2Side);
        EXPECT_EQ(ML(FLD_SYMBOL), leg1.symbol);
        EXPECT_EQ(ML(FLD_LEG2_SYMBOL), leg2.symbol);
        EXPECT_EQ(ML(FLD_QUANTITY), "50");
        EXPECT_EQ(ML(FLD_PRICE), "MARKET");
        EXPECT_EQ(ML(FLD_LEG2_PRICE), "MARKET");
        EXPECT_TRUE(Checked(FLD_IOC));
        // The key fixed the kind; with the pair's default quantity given, the price is next.
        EXPECT_FALSE(MLOpen(FLD_MLKIND));
        EXPECT_TRUE(PumpUntil([&] { return CWidgetWnd::GetFocus() == w->GetControl(FLD_PRICE); }));
        for (int field = FLD_BUYSELL; field <= FLD_OPTTYPE; ++field) EXPECT_FALSE(MLOpen(field)) << field;
        for (int field = FLD_LEG2_BUYSELL; field <= FLD_LEG2_OPTTYPE; ++field) EXPECT_FALSE(MLOpen(field)) << field;
        EXPECT_TRUE(MLOpen(FLD_QUANTITY));
        EXPECT_EQ(ML(FLD_QTYFACTOR), CUtility::GetMarketWatchValueText(c.side));
        EXPECT_TRUE(MLShownField(FLD_QTYFACTOR));
        EXPECT_EQ(w->GetFormColour(), c.form);
        EXPECT_EQ(HeldNodes(), held);
        ASSERT_TRUE(EscapeMultiLeg());
        EXPECT_EQ(gApp.m_bCombinationRow, 0);
    }
}

// Ctrl+F3 on a futures row: the future is leg 1 of a buy spread, and the dealer may pick any kind,
// the combinations included.
TEST_F(MultiLegPrefillTest, CtrlF3OnAFuturesRowOffersEveryKindWithTheFutureAsLegOne) {
    const testhost::ContractLine* future = nullptr;
    for (const testhost::ContractLine& c : market.contracts)
        if (future == nullptr && c.instrument.rfind("FUT", 0) == 0) future = &c;
    ASSERT_NE(future, nullptr);
    CMarketWatch* watch = Watch(0);
    mwtest::CSecurityListStandIn list;
    ASSERT_TRUE(list.SetTo(watch, {future->token}, 0));
    CGridCtrl* grid = watch->GetGrid();
    ASSERT_TRUE(PumpUntil([&] { return grid->GetRowData(watch->RowAtPosition(0), kMwAttrToken) == future->token; }));
    grid->SelectRow(watch->RowAtPosition(0), 1);
    const int kind = CUtility::GetMarketWatchSelection();
    ASSERT_TRUE(kind >= 0 && kind != 5 && kind != 6 && kind != 7) << kind;
    PressOnWatch(Qt::Key_F3, Qt::ControlModifier);
    ASSERT_TRUE(WaitMultiLeg());
    EXPECT_EQ(ML(FLD_MLKIND), "BSP");
    EXPECT_EQ(KindItems(), (std::vector<std::string>{"BSP", "SSP", "2L", "3L"}));
    ASSERT_TRUE(MLOpen(FLD_MLKIND));
    EXPECT_EQ(MultiLeg()->GetFormColour(), kBuySpread);
    EXPECT_EQ(ML(FLD_INSTRUMENT), future->instrument);
    EXPECT_EQ(ML(FLD_SYMBOL), future->symbol);
    EXPECT_EQ(ML(FLD_EXPIRY), ExpiryText(future->expiry));
    // Leg 2 waits for the dealer's second contract.
    EXPECT_EQ(ML(FLD_LEG2_SYMBOL), "SYMBOL");
    EXPECT_EQ(MultiLeg()->GetState(), 0) << MLLabel(LBL_STATUS_CENTRE);
    // Down steps through all four kinds and wraps; "2L" takes the combination's colours.
    EXPECT_EQ(StepKinds(4), (std::vector<std::string>{"SSP", "2L", "3L", "BSP"}));
    EXPECT_EQ(StepKinds(2).back(), "2L");
    EXPECT_EQ(MultiLeg()->GetFormColour(), kPrefillNeutral);
    EXPECT_EQ(ML(FLD_SYMBOL), future->symbol);
    ASSERT_TRUE(EscapeMultiLeg());
}

// The option chain as the logon makes it: opened with Ctrl+Shift+F7 on a call's row of the watch.
class ChainSourceTest : public MultiLegPrefillTest {
protected:
    void SetUp() override {
        COptionChain::Register();
        MultiLegPrefillTest::SetUp();
    }
    void TearDown() override {
        list.reset();
        MultiLegPrefillTest::TearDown();
        CAppFactory::UnregisterClass("COptionChain");
    }
    // The chain set up on the series of the call at the watch's first row, the call selected.
    COptionChain* OpenChainOn(const testhost::ContractLine& call) {
        CMarketWatch* watch = Watch(0);
        list = std::make_unique<mwtest::CSecurityListStandIn>();
        if (!list->SetTo(watch, {call.token}, 0)) return nullptr;
        CGridCtrl* grid = watch->GetGrid();
        if (!PumpUntil([&] { return grid->GetRowData(watch->RowAtPosition(0), kMwAttrToken) == call.token; }))
            return nullptr;
        QApplication::setActiveWindow(main->MainWindow());
        const RECT r = grid->GetCellRect(watch->RowAtPosition(0), 1);
        QTest::mouseClick(grid->ClientWidget(), Qt::LeftButton, Qt::NoModifier,
                          QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        platform::PumpMessages();
        if (!dealerkeys::Press(main->MainWindow(), Qt::Key_F7, Qt::ControlModifier | Qt::ShiftModifier)) return nullptr;
        platform::PumpMessages();
        auto* chain = dynamic_cast<COptionChain*>(gApp.GetWindow(WT_OPTION_CHAIN, 0));
        if (chain == nullptr || !PumpUntil([&] { return chain->GetGrid()->IsWindowEnabled() != 0; })) return nullptr;
        return chain;
    }
    std::unique_ptr<mwtest::CSecurityListStandIn> list;
};

TEST_F(ChainSourceTest, WithTheOptionChainAsSourceARequestOpensTwoLegs) {
    const testhost::ContractLine* call = nullptr;
    for (const testhost::ContractLine& c : market.contracts)
        if (call == nullptr && c.instrument.rfind("OPT", 0) == 0 && c.optionType == "CE") call = &c;
    ASSERT_NE(call, nullptr);
    COptionChain* chain = OpenChainOn(*call);
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(gApp.IsOptionChainActive(), 1);
    ASSERT_EQ(chain->Divider().GetActiveSide(), 1);
    const int row = chain->GetGrid()->GetSelectedRow();
    ASSERT_GE(row, 0);
    const std::string strike = chain->GetGrid()->GetItemText(row, COptionChain::kStrikeColumn);
    // Ctrl+F3 in the chain: the selected call is leg 1 of a combination.
    ASSERT_TRUE(dealerkeys::Press(chain->GetGrid()->GetSafeWidget(), Qt::Key_F3, Qt::ControlModifier));
    platform::PumpMessages();
    ASSERT_TRUE(WaitMultiLeg());
    // The chain's combination request offers "2L" and "3L" only, "2L" current.
    EXPECT_EQ(ML(FLD_MLKIND), "2L");
    EXPECT_EQ(MultiLeg()->GetFormColour(), kPrefillNeutral);
    EXPECT_EQ(MultiLeg()->GetFormTextColour(), kPrefillBlack);
    EXPECT_EQ(ML(FLD_INSTRUMENT), call->instrument);
    EXPECT_EQ(ML(FLD_SYMBOL), call->symbol);
    EXPECT_EQ(ML(FLD_EXPIRY), ExpiryText(call->expiry));
    EXPECT_EQ(ML(FLD_STRIKE), strike);
    EXPECT_EQ(ML(FLD_OPTTYPE), "CE");
    // Leg 1 buys: its quantity is the request's own (the lot the order defaults gave it).
    EXPECT_EQ(ML(FLD_QUANTITY), Text(MultiLeg()->GetRequest()->cQuantity));
    EXPECT_EQ(MultiLeg()->GetState(), 0) << MLLabel(LBL_STATUS_CENTRE);
    // Down in the kind field steps through the two kinds alone, and wraps.
    ASSERT_TRUE(MLOpen(FLD_MLKIND));
    EXPECT_EQ(KindItems(), (std::vector<std::string>{"2L", "3L"}));
    EXPECT_EQ(StepKinds(2), (std::vector<std::string>{"3L", "2L"}));
}

// ---- consecutive requests ----

class ConsecutiveRequestsTest : public MultiLegPrefillTest {
protected:
    // The futures of the market, by token order: the first asset's expiries, then the second's.
    std::vector<const testhost::ContractLine*> Futures() const {
        std::vector<const testhost::ContractLine*> out;
        for (const testhost::ContractLine& c : market.contracts)
            if (c.instrument == "FUTIDX") out.push_back(&c);
        return out;
    }
    static void RowFuture(const testhost::ContractLine& c, const std::string& expiry) {
        Row() = ORDER_ACTION_REQUEST{};
        RowContract(c.instrument, c.symbol, "25", "0000000.00");
        Put(Row().cExpiryDate, expiry);
        Put(Row().cStrikePrice, "");
    }
    // The spread depth window hands its rows to the open multi-leg window itself, as a request
    // posted to it.
    static bool PostRequest(const testhost::ContractLine& c) {
        RowFuture(c, ExpiryText(c.expiry));
        ORDER_ACTION_REQUEST r = Row();
        r.nSide = 1;
        r.nAction = kActionSpreadOrder;
        r.nRequester = kRequesterDepth;
        r.nMarket = 1;
        return gApp.m_Utility.PostToWindow(MultiLeg()->GetSafeHwnd(), WM_OPEN_WINDOW, 0, &r,
                                           static_cast<WORD>(sizeof r)) != 0;
    }
};

TEST_F(ConsecutiveRequestsTest, RequestsFillTheNextFreeLegAndOverwriteLegTwoWhileLegThreeIsClosed) {
    const std::vector<const testhost::ContractLine*> futures = Futures();
    ASSERT_GE(futures.size(), 4u);
    // The first asset's nearest and next expiries, then the second asset's nearest.
    const testhost::ContractLine& a = *futures[0];
    const testhost::ContractLine& b = *futures[1];
    const testhost::ContractLine& c = *futures[spec.expiries];
    ASSERT_NE(a.symbol, c.symbol);
    RowFuture(a, ExpiryText(a.expiry));
    const int held = SettledNodes();
    PressOnWatch(Qt::Key_F3, Qt::ControlModifier);
    ASSERT_TRUE(WaitMultiLeg());
    CMultiLegOrderWindow* w = MultiLeg();
    EXPECT_EQ(w->GetCurrentLeg(), 0);
    EXPECT_EQ(ML(FLD_SYMBOL), a.symbol);
    // The base price placeholder of an empty form asks for the price difference.
    EXPECT_EQ(Text(w->GetRequest()->cPrice), "PRICE DIFF");

    struct STEP {
        const testhost::ContractLine& contract;
        int32_t currentLeg;
    };
    for (const STEP& step : {STEP{b, 1}, STEP{c, 1}}) {
        SCOPED_TRACE(step.contract.symbol + " " + ExpiryText(step.contract.expiry));
        ASSERT_TRUE(PostRequest(step.contract));
        ASSERT_TRUE(PumpUntil([&] { return ML(FLD_LEG2_EXPIRY) == ExpiryText(step.contract.expiry); }));
        EXPECT_EQ(w->GetCurrentLeg(), step.currentLeg);
        EXPECT_EQ(ML(FLD_LEG2_SYMBOL), step.contract.symbol);
        EXPECT_EQ(ML(FLD_LEG2_INSTRUMENT), step.contract.instrument);
        // Leg 1 stays; leg 3 stays closed.
        EXPECT_EQ(ML(FLD_SYMBOL), a.symbol);
        EXPECT_EQ(ML(FLD_EXPIRY), ExpiryText(a.expiry));
        EXPECT_FALSE(MLOpen(FLD_LEG3_SYMBOL));
        EXPECT_EQ(ML(FLD_MLKIND), "BSP");
        EXPECT_EQ(w->GetState(), 0) << MLLabel(LBL_STATUS_CENTRE);
        // On a filled form the placeholder is no price at all.
        EXPECT_EQ(Text(w->GetRequest()->cPrice), "");
        // The order model looked up both legs.
        EXPECT_EQ(Text(w->GetContractRecord().Legs[1].cSymbol), step.contract.symbol);
        EXPECT_EQ(w->GetContractRecord().Legs[1].lExpiryDate, step.contract.expiry);
    }
    EXPECT_EQ(HeldNodes(), held);
}

TEST_F(ConsecutiveRequestsTest, AnExpiryLeftAsItsPlaceholderSkipsTheContractChecks) {
    const testhost::ContractLine& a = *Futures()[0];
    struct CASE {
        const char* expiry;
        int state;
        const char* message;
    };
    // A symbol the local database does not know: only the contract checks can refuse it.
    const CASE cases[] = {{"DDMMMYYYY", 0, ""}, {"", 0, ""}, {"09SEP2031", 2, "Data not available"}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.expiry);
        RowFuture(a, c.expiry);
        Put(Row().cSymbol, "NOSUCH");
        PressOnWatch(Qt::Key_F3, Qt::ControlModifier);
        ASSERT_TRUE(WaitMultiLeg());
        EXPECT_EQ(MultiLeg()->GetState(), c.state);
        EXPECT_EQ(MLLabel(LBL_STATUS_CENTRE), c.message);
        if (c.state == 0) {
            EXPECT_EQ(ML(FLD_SYMBOL), "NOSUCH");
        }
        ASSERT_TRUE(EscapeMultiLeg());
    }
}

// An interest-rate future on a combination's leg: its three price views, and its price in the
// window's price mode. The mode is the dealer's choice in the mode field and outlives the order.
TEST_F(MultiLegPrefillTest, ARateFutureLegShowsItsPriceInTheWindowsPriceMode) {
    CWindowStandIn* chain = ShowStandIn("COptionChain", WT_OPTION_CHAIN, &CAppFactory::CreateOptionChain);
    ASSERT_NE(chain, nullptr);
    gApp.SetOptionChainActive(1);
    Row() = ORDER_ACTION_REQUEST{};
    RowContract("FUTIRT", "TBILIVA", "10", "95.50");
    Put(Row().cExpiryDate, ExpiryText(spec.firstExpiry));
    Row().lLegsOrFocus = 4;
    const auto four = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.4lf", v);
        return std::string(text);
    };
    const std::string yield = four(CUtility::TBillQuoteToYield(95.5));
    const std::string value = four(CUtility::TBillQuoteToPrice(95.5));
    struct CASE {
        const char* mode;
        const char* price;
        std::string labels[3];
    };
    const CASE cases[] = {
        // A quote stays as the request gave it; its conversion comes with the validation.
        {"QP", "95.50", {"QUOTE PRC", "YIELD", "VAL PRC"}},
        {"YD", yield.c_str(), {"95.50", yield, value}},
        {"VP", value.c_str(), {"95.50", yield, value}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mode);
        if (MultiLegShown()) {
            // The dealer steps the mode field to the mode, then gives the order up.
            CWidgetWnd* mode = MultiLeg()->GetControl(FLD_MLPRICEMODE);
            for (int i = 0; i < 4 && ML(FLD_MLPRICEMODE) != c.mode; ++i) {
                QTest::keyClick(mode->GetSafeWidget(), Qt::Key_Down);
                platform::PumpMessages();
            }
            ASSERT_EQ(MultiLeg()->GetMultiLegPriceMode(), c.mode);
            ASSERT_TRUE(EscapeMultiLeg());
        }
        QTest::keyClick(chain->GetSafeWidget(), Qt::Key_F3, Qt::ControlModifier);
        ASSERT_TRUE(WaitMultiLeg());
        ASSERT_EQ(MultiLeg()->GetState(), 0) << MLLabel(LBL_STATUS_CENTRE);
        EXPECT_EQ(ML(FLD_MLKIND), "2L");
        EXPECT_EQ(ML(FLD_INSTRUMENT), "FUTIRT");
        EXPECT_EQ(ML(FLD_PRICE), c.price);
        EXPECT_TRUE(MLShownField(FLD_MLPRICEMODE));
        EXPECT_TRUE(MLOpen(FLD_MLPRICEMODE));
        EXPECT_EQ(ML(FLD_MLPRICEMODE), c.mode);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(MLLabel(LBL_LEG1_QUOTEPRC + i), c.labels[i]) << i;
            EXPECT_TRUE(MultiLeg()->GetLabel(LBL_LEG1_QUOTEPRC + i)->IsWindowVisible()) << i;
        }
    }
}

// ---- refused openings ----

TEST_F(MultiLegPrefillTest, WithTheDerivativesMarketLoggedOffNothingOpensAndNoNodeIsKept) {
    // The order keys are off without the market; a list window still hands a picked row on.
    CWindowStandIn* list = ListWithSpreadRequest("LOGGED-OFF-NODE");
    ASSERT_NE(list, nullptr);
    const int held = SettledNodes();
    CPoolReleaseWatch watch;
    gApp.m_MarketSession[1].m_bActive.Store(0);
    QTest::keyClick(list->GetSafeWidget(), Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return watch.CountHolding("LOGGED-OFF-NODE") == 1; }));
    Settle();
    gApp.m_MarketSession[1].m_bActive.Store(1);
    ASSERT_EQ(Boxes(), std::vector<std::string>{"Request Failed.     Please Log Into CD Market For this Enquiry."});
    EXPECT_EQ(platform::MessageBoxRecords()[0].type & 0xF0, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_FALSE(MultiLegShown());
    EXPECT_EQ(HeldNodes(), held);
    // Left free, the window keeps nothing else out: the order window opens.
    EXPECT_TRUE(gApp.IsWindowFree(WT_MULTI_LEG_ORDER, 0));
    RowSet() = false;
    PressOnWatch(Qt::Key_F1);
    EXPECT_TRUE(WaitShown());
}

TEST_F(MultiLegPrefillTest, WhileTheOrderWindowIsBusyTheMultiLegWindowDoesNotOpen) {
    Row() = ORDER_ACTION_REQUEST{};
    const testhost::ContractLine& leg1 = Contract(market.spreads[0].first);
    RowContract(leg1.instrument, leg1.symbol, "25", "101.25");
    PressOnWatch(Qt::Key_F1);
    ASSERT_TRUE(WaitShown());
    RowSet() = false;
    AddSpreadRow();
    const int held = SettledNodes();
    PressOnWatch(Qt::Key_F3, Qt::ControlModifier);
    Settle();
    EXPECT_FALSE(MultiLegShown());
    EXPECT_TRUE(OrderShown());
    EXPECT_EQ(HeldNodes(), held);
}

class SuspendedLegTest : public MultiLegPrefillTest {
protected:
    void EditMarket(testhost::HostMarket& m) override {
        // The spread's first leg suspended in the normal market since the last download.
        testhost::HostStatusChange change;
        change.token = market.spreads[0].first;
        change.status[0] = 3;
        change.status[1] = change.status[2] = change.status[3] = 2;
        change.time = spec.changeTime + 1;
        m.statusChanges.push_back(change);
    }
};

TEST_F(SuspendedLegTest, ContractsTheOrderModelRefusesShowItsTextWithTheWindowOpen) {
    AddSpreadRow();
    PressOnWatch(Qt::Key_F3, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([] { return MultiLegShown(); }));
    CMultiLegOrderWindow* w = MultiLeg();
    EXPECT_EQ(w->GetState(), 2);
    EXPECT_EQ(MLLabel(LBL_STATUS_CENTRE), ::LoadString(10028));
    EXPECT_TRUE(w->GetLabel(LBL_STATUS_CENTRE)->IsWindowVisible());
    EXPECT_EQ(ML(FLD_MLKIND), "BSP");
}

class RefusedMultiLegUserTest : public MultiLegPrefillTest {
protected:
    void SetUp() override {
        inquiryUser = true;
        MultiLegPrefillTest::SetUp();
    }
};

TEST_F(RefusedMultiLegUserTest, AUserWithoutTheRightOpensNothingAndTheWindowIsFreeAgain) {
    ASSERT_EQ(gApp.m_Utility.IsFunctionAllowed(WT_MULTI_LEG_ORDER), 0);
    platform::ClearMessageBoxRecords();
    const int held = SettledNodes();
    CPoolReleaseWatch watch;
    // The outstanding orders hand a picked row to the initiator, which asks no rights.
    CWindowStandIn* list = ListWithSpreadRequest("REFUSED-NODE");
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list->GetSafeWidget(), Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return watch.CountHolding("REFUSED-NODE") == 1; }));
    Settle();
    EXPECT_FALSE(MultiLegShown());
    EXPECT_TRUE(gApp.IsWindowFree(WT_MULTI_LEG_ORDER, 0));
    EXPECT_EQ(MultiLeg()->GetRequest(), nullptr);
    EXPECT_EQ(HeldNodes(), held);
}

// ---- fetched orders ----

class FetchedMultiLegTest : public MultiLegPrefillTest {
protected:
    // The spread order as the order window hands it on after its lookup: the legs of the watch's
    // spread, the kind word and the legs' sides as the host's answer gives them.
    MULTILEG_ORDER_REC FetchedRow(int32_t kind, bool thirdLeg) const {
        MULTILEG_ORDER_REC row{};
        int32_t third = 0;
        for (const testhost::ContractLine& c : market.contracts)
            if (third == 0 && c.instrument.rfind("FUT", 0) == 0 && c.token != market.spreads[0].first &&
                c.token != market.spreads[0].second)
                third = c.token;
        const int32_t tokens[3] = {market.spreads[0].first, market.spreads[0].second, third};
        for (int i = 0; i < (thirdLeg ? 3 : 2); ++i) {
            const testhost::ContractLine& c = Contract(tokens[i]);
            Put(row.Legs[i].cInstrumentName, c.instrument);
            Put(row.Legs[i].cSymbol, c.symbol);
            row.Legs[i].lExpiryDate = c.expiry;
            row.Legs[i].lStrikePrice = -100;
            Put(row.Legs[i].cOptionType, "XX");
            row.Legs[i].lQuantity = 100;
            row.Legs[i].cMarks[1] = 'U';
        }
        row.lSpreadKind = kind;
        row.Legs[0].lBuySell = kind == 1 ? 1 : 2;
        row.Legs[1].lBuySell = kind == 1 ? 2 : 1;
        Put(row.Legs[0].cPrice, "   1.25");
        row.lClientMark = 2;
        Put(row.cAccount, "M0001");
        Put(row.cRemarks, "FETCHED-ROW");
        row.dOrderNumber = 1000000000000123.0;
        return row;
    }
    bool PostRow(int openKind, const MULTILEG_ORDER_REC& row) {
        return gApp.m_Utility.PostToWindow(MultiLeg()->GetSafeHwnd(), WM_OPEN_WINDOW, static_cast<WORD>(openKind), &row,
                                           static_cast<WORD>(sizeof row)) != 0;
    }
};

TEST_F(FetchedMultiLegTest, AFetchedOrderOpensForModificationOrCancellationWithItsFieldsLocked) {
    struct CASE {
        const char* name;
        int openKind;
        int32_t kindWord;
        const char* kind;
        COLORREF form;
        bool colShownLocked;
        bool legThreeOpen;
        int32_t orderMode;
        const char* title;
    };
    const CASE cases[] = {
        {"buy spread modified", 3, 0, "BSP", kBuySpread, true, false, 2, "ORDER MODIFICATION"},
        {"sell spread modified", 3, 1, "SSP", kSellSpread, true, false, 2, "ORDER MODIFICATION"},
        {"two-leg row modified", 3, 2, "BSP", kBuySpread, false, false, 2, "ORDER MODIFICATION"},
        {"three-leg row modified", 3, 3, "BSP", kBuySpread, false, true, 2, "ORDER MODIFICATION"},
        {"buy spread cancelled", 4, 0, "BSP", kBuySpread, false, false, 1, "ORDER CANCELLATION"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const int held = SettledNodes();
        CPoolReleaseWatch watch;
        ASSERT_TRUE(PostRow(c.openKind, FetchedRow(c.kindWord, false)));
        ASSERT_TRUE(PumpUntil([&] { return MultiLegShown() && watch.CountHolding("FETCHED-ROW") == 1; }));
        CMultiLegOrderWindow* w = MultiLeg();
        EXPECT_EQ(w->GetOrderMode(), c.orderMode);
        EXPECT_EQ(w->IsFetched(), 1);
        ASSERT_NE(w->GetFetchedRow(), nullptr);
        EXPECT_EQ(w->GetFetchedRow()->lAction, c.orderMode);
        EXPECT_EQ(ML(FLD_MLKIND), c.kind);
        EXPECT_EQ(w->GetFormColour(), c.form);
        EXPECT_EQ(w->GetState(), 0);
        EXPECT_EQ(MLLabel(LBL_STATUS_LEFT), c.title);
        const int locked[] = {FLD_BUYSELL, FLD_INSTRUMENT, FLD_SYMBOL, FLD_EXPIRY, FLD_LEG2_BUYSELL, FLD_LEG2_INSTRUMENT,
                              FLD_LEG2_SYMBOL, FLD_LEG2_EXPIRY, FLD_MLKIND, FLD_PROCLI, FLD_ACCOUNT, FLD_REMARKS};
        for (int field : locked)
            EXPECT_FALSE(MLOpen(field)) << field;
        if (c.openKind == 3) {
            EXPECT_TRUE(MLOpen(FLD_QUANTITY));
            EXPECT_TRUE(MLOpen(FLD_PRICE));
            EXPECT_TRUE(MLOpen(FLD_IOC));
            EXPECT_TRUE(MLOpen(FLD_AON));
            EXPECT_EQ(MLOpen(FLD_LEG3_QUANTITY), c.legThreeOpen);
            EXPECT_EQ(MLOpen(FLD_LEG3_PRICE), c.legThreeOpen);
        } else {
            for (int field = 0; field <= FLD_COL; ++field) EXPECT_FALSE(MLOpen(field)) << field;
        }
        if (c.colShownLocked) {
            EXPECT_TRUE(MLShownField(FLD_COL));
            EXPECT_FALSE(MLOpen(FLD_COL));
        }
        // The request copy describes the fetched order.
        EXPECT_EQ(w->GetRequest()->dOrderNumber, 1000000000000123.0);
        EXPECT_EQ(Text(w->GetRequest()->cSymbol), Contract(market.spreads[0].first).symbol);
        EXPECT_EQ(w->GetRequest()->nAccountKind, 1);
        EXPECT_EQ(HeldNodes(), held);
        ASSERT_TRUE(EscapeMultiLeg());
    }
}

TEST_F(FetchedMultiLegTest, AFetchedOrderWithAThirdLegIsOfferedForCancellationOnly) {
    const int held = SettledNodes();
    ASSERT_TRUE(PostRow(3, FetchedRow(0, true)));
    ASSERT_TRUE(PumpUntil([] { return MultiLegShown(); }));
    CMultiLegOrderWindow* w = MultiLeg();
    EXPECT_EQ(w->GetState(), 2);
    EXPECT_EQ(MLLabel(LBL_STATUS_CENTRE), "A three-leg order cannot be modified; it can be cancelled.");
    EXPECT_EQ(w->IsFetched(), 0);
    EXPECT_EQ(w->GetFetchedRow(), nullptr);
    for (int field = 0; field <= FLD_COL; ++field) EXPECT_FALSE(MLOpen(field)) << field;
    // Nothing to modify: the keypad Enter and a double click validate nothing.
    dealerkeys::Press(w->GetFrame()->GetSafeWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::mouseDClick(w->GetControl(FLD_QUANTITY)->GetSafeWidget(), Qt::LeftButton);
    platform::PumpMessages();
    // The key only ends the message shown: back to editing, with no validation's refusal or wait.
    EXPECT_EQ(w->GetState(), 3);
    EXPECT_EQ(MLLabel(LBL_STATUS_CENTRE), "");
    EXPECT_EQ(w->SendConfirmedOrder(), -1);
    EXPECT_EQ(HeldNodes(), held);
    ASSERT_TRUE(EscapeMultiLeg());
    // Its cancellation is still offered.
    ASSERT_TRUE(PostRow(4, FetchedRow(0, true)));
    ASSERT_TRUE(PumpUntil([] { return MultiLegShown(); }));
    EXPECT_EQ(w->IsFetched(), 1);
    EXPECT_EQ(w->GetOrderMode(), 1);
    EXPECT_EQ(MLLabel(LBL_STATUS_LEFT), "ORDER CANCELLATION");
    EXPECT_EQ(HeldNodes(), held);
}

// The host's own answer to the window's inquiry: a spread it keeps, fetched for modification.
class HostFetchedSpreadTest : public MultiLegWindowFixture {};

TEST_F(HostFetchedSpreadTest, ASpreadFetchedForModificationOpensOnlyWhatTheExchangeLetsChange) {
    ASSERT_GE(futures.size(), 2u);
    const double number = Keep(Spread(), 2124);
    ASSERT_NE(number, 0);
    ASSERT_TRUE(OpenSpreadOrder());
    ASSERT_TRUE(Inquire(number, 2, 1723));
    ASSERT_TRUE(PumpUntil([] { return ML()->IsFetched() == 1 && ML()->GetOrderMode() == kMultiLegModeModify; }));
    auto open = [](int field) { return ML()->GetControl(field)->IsWindowEnabled() != 0; };
    // The spread's COL flag is shown but cannot be changed.
    EXPECT_TRUE(ML()->GetControl(FLD_COL)->IsWindowVisible());
    EXPECT_FALSE(open(FLD_COL));
    for (int field : {static_cast<int>(FLD_QUANTITY), static_cast<int>(FLD_PRICE), static_cast<int>(FLD_IOC),
                      static_cast<int>(FLD_AON)})
        EXPECT_TRUE(open(field)) << field;
    for (int field : {static_cast<int>(FLD_BUYSELL), static_cast<int>(FLD_INSTRUMENT), static_cast<int>(FLD_SYMBOL),
                      static_cast<int>(FLD_EXPIRY), static_cast<int>(FLD_LEG2_BUYSELL),
                      static_cast<int>(FLD_LEG2_SYMBOL), static_cast<int>(FLD_LEG2_EXPIRY),
                      static_cast<int>(FLD_LEG3_QUANTITY), static_cast<int>(FLD_LEG3_PRICE),
                      static_cast<int>(FLD_MLKIND), static_cast<int>(FLD_PROCLI), static_cast<int>(FLD_ACCOUNT),
                      static_cast<int>(FLD_PARTICIPANT), static_cast<int>(FLD_REMARKS)})
        EXPECT_FALSE(open(field)) << field;
    EXPECT_TRUE(PumpUntil([] { return CWidgetWnd::GetFocus() == ML()->GetControl(FLD_QUANTITY); }));
    // The request copy describes the fetched order: a client order of that account.
    const ORDER_ACTION_REQUEST* r = ML()->GetRequest();
    EXPECT_EQ(r->dOrderNumber, number);
    EXPECT_EQ(r->nMarket, 1);
    EXPECT_EQ(r->nAccountKind, 2);
    EXPECT_EQ(Text(r->cAccount), "CLIAB12");
    EXPECT_EQ(Text(r->cSymbol), futures[0].symbol);
}

}  // namespace
}  // namespace oetest
