// The watch's focused row as other windows use it, logged on to the test host: the order keys'
// prefills through the shell's real commands with a recording initiator, WM_ORDER_FROM_WATCH to
// the open order-related window, the double-click that shows the descriptor pop-up when none is
// open, the best prices the order lists ask for, and the market-by-price command by the row's kind.
#include <QTest>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "inquiry/cominquirywnd.h"
#include "marketwatch/securitydescriptorwnd.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "ldb/uploadldb.h"
#include "orderentry/otinitiator.h"
#include "resources/commandids.h"
#include "session/startupobjects.h"
#include "winbase/app.h"
#include "testhost/hostmarket.h"
#include "testhost/masterfiles.h"
#include "testhost/orderbook.h"
#include "tests/marketwatch/marketwatch_fixture.h"
#include "tests/marketwatch/mw_broadcast.h"
#include "tests/marketwatch/mw_keys.h"
#include "tests/marketwatch/securitylist_standin.h"
#include "tests/shell/shell_fixture.h"

using namespace mwtest;

namespace {

template <size_t N>
std::string Text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// The initiator as the watch and the order keys see it: it keeps what it is handed.
std::vector<ORDER_ACTION_REQUEST> gRequests;
class CRecordingInitiator : public COTInitiator {
public:
    void InitiateOrderWindow(ORDER_ACTION_REQUEST request) override { gRequests.push_back(request); }
};

// A pre-created window standing in for one a later subsystem builds: it records the kinds it is
// opened for and shows its frame, as the real ones do.
class COpeningStandIn : public shelltest::CStandInView {
public:
    explicit COpeningStandIn(int type) : CStandInView(type) {}
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_OPEN_WINDOW) {
            kinds.push_back(LOWORD(wParam));
            if (lParam != 0) gApp.m_Utility.ReleaseMessage(lParam, 1);
            if (CMDIChild* frame = GetFrame()) frame->ShowChild(SW_SHOW);
            return 1;
        }
        if (msg == WM_USER + 248) ++contractsTaken;
        return CStandInView::WindowProc(msg, wParam, lParam);
    }
    std::vector<int> kinds;
    int contractsTaken = 0;
};

// The real common inquiry window, with a record of the kinds it is opened for and the contracts
// handed to it.
class CRecordingInquiry : public CComInquiryWnd {
public:
    BOOL OpenView(WPARAM wParam, LPARAM lParam) override {
        kinds.push_back(LOWORD(wParam));
        return CComInquiryWnd::OpenView(wParam, lParam);
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_INQUIRY_TAKE_CONTRACT) ++contractsTaken;
        return CComInquiryWnd::WindowProc(msg, wParam, lParam);
    }
    std::vector<int> kinds;
    int contractsTaken = 0;
};

constexpr int32_t kFuture = 70001;  // the host's "FUTBLN" "AURIVA", on a tick of 1.00

class WatchFocus : public shelltest::WithMenuCommands<MarketWatchFixture> {
protected:
    void SetUp() override {
        shelltest::WithMenuCommands<MarketWatchFixture>::SetUp();
        // The keys reach the frame's accelerators as in the running terminal.
        app->InstallMessageFilter();
        gRequests.clear();
        for (const auto& [name, type] : kStandIns) {
            CAppFactory::RegisterViewClass(
                name, [type = type] { return static_cast<CMDIChildView*>(new COpeningStandIn(type)); });
        }
        CAppFactory::RegisterViewClass("CComInquiryWnd",
                                       [] { return static_cast<CMDIChildView*>(new CRecordingInquiry()); });
    }
    void TearDown() override {
        list.reset();
        feed.Close();
        if (dialog) gApp.ClearDialog(dialog.get());
        dialog.reset();
        shelltest::WithMenuCommands<MarketWatchFixture>::TearDown();
        for (const auto& standIn : kStandIns) CAppFactory::UnregisterClass(standIn.first);
        CAppFactory::UnregisterClass("CComInquiryWnd");
        InstallOTInitiatorMaker(nullptr);
        DeleteOTInitiator();
    }
    // Logged on with the future in row 0 (through the security list's "Set to MW") and the host
    // quoting it: bid 100 at 99.00, offer 40 at 101.00. The market has futures spreads and a
    // cross-currency pair, loaded from the master file as the upload does.
    void LogOnWithQuotedFuture() {
        testhost::MarketSpec spec;
        spec.assets = 2;
        spec.expiries = 3;
        spec.strikes = 1;
        spec.orderEntryContracts = true;
        market = testhost::GenerateMarket(spec);
        host.SetMarket(testhost::BuildHostMarket(spec));
        ASSERT_TRUE(LogOn());
        ASSERT_TRUE(testhost::WriteMasterFiles(LocalDatabaseFixture::Local("C:\\"), market, spec));
        ASSERT_EQ(CUploadLDB(1, gApp.m_pDB).UploadCrossCurrencyContractFile(), 1);
        ASSERT_FALSE(market.spreads.empty());
        ASSERT_FALSE(market.crossCurrency.empty());
        InstallOTInitiatorMaker([]() -> COTInitiator* { return new CRecordingInitiator(); });
        watch = Watch(0);
        ASSERT_NE(watch, nullptr);
        grid = watch->GetGrid();
        ASSERT_NO_FATAL_FAILURE(feed.Open(host));
        list = std::make_unique<CSecurityListStandIn>();
        ASSERT_TRUE(list->SetTo(watch, {kFuture}, 0));
        list->Select({});
        ASSERT_EQ(grid->GetRowData(Row(0), kMwAttrToken), kFuture);
        host.SetMarketDataFeed(true);
        for (const auto& [side, volume, price] : {std::tuple{1, 100, 9900}, std::tuple{2, 40, 10100}}) {
            testhost::OrderSpec order;
            order.token = kFuture;
            order.side = static_cast<int16_t>(side);
            order.volume = volume;
            order.price = price;
            order.userId = 7;
            order.brokerId = "M0002";
            host.PlaceOrder(order);
        }
        ASSERT_TRUE(PumpUntil([&] { return Cell(0, 11) == "99.00" && Cell(0, 12) == "101.00"; }));
        // The dealer works in the main window: it has the keyboard.
        QApplication::setActiveWindow(main->MainWindow());
    }
    // A NOR spread at position 4, the currency pair at 5 and asset 1 at 6, from the list pages.
    void AddTwoLegAndAssetRows() {
        const TOKEN_ITEM_SPD_DATA spread{market.spreads[0].first, market.spreads[0].second, 1};
        const TOKEN_ITEM_SPD_DATA pair{market.crossCurrency[0].first, market.crossCurrency[0].second, 0};
        const int32_t asset = 1;
        grid->SelectRow(Row(4), 1);
        ASSERT_TRUE(CMarketWatch::PostListItems(watch->GetSafeHwnd(), WM_MW_ADD_SPREADS, &spread, 1));
        platform::PumpMessages();
        grid->SelectRow(Row(5), 1);
        ASSERT_TRUE(CMarketWatch::PostListItems(watch->GetSafeHwnd(), WM_MW_ADD_CROSS_CURRENCY, &pair, 1));
        platform::PumpMessages();
        grid->SelectRow(Row(6), 1);
        ASSERT_TRUE(CMarketWatch::PostAssetTokens(watch->GetSafeHwnd(), &asset, 1));
        platform::PumpMessages();
        ASSERT_EQ(grid->GetRowData(Row(4), kMwAttrKind) & 0xF, 5);
        ASSERT_EQ(grid->GetRowData(Row(5), kMwAttrKind) & 0xF, 7);
        ASSERT_EQ(grid->GetRowData(Row(6), kMwAttrKind) & 0xF, 6);
    }
    int Row(int position) const { return watch->RowAtPosition(position); }
    std::string Cell(int position, int column) const { return grid->GetItemText(Row(position), column); }
    void Focus(int position) {
        grid->SelectRow(Row(position), 1);
        grid->SetFocus();
        platform::PumpMessages();
    }
    // A key as the dealer presses it on the watch's grid.
    void Key(Qt::Key key) { Press(key, Qt::NoModifier, grid->GetSafeWidget()); }
    QPoint RowPoint(int position) const {
        const RECT r = grid->GetCellRect(Row(position), 1);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // A double-click on a row in the mouse's order: the first click selects the row before the
    // double-click arrives (the test's double-click alone delivers it ahead of its own press).
    void DoubleClick(int position) { DoubleClickAt(grid->ClientWidget(), RowPoint(position)); }
    static COpeningStandIn* StandInOf(int type) { return dynamic_cast<COpeningStandIn*>(gApp.GetWindow(type, 0)); }
    // The common inquiry window the logon made, hidden and free.
    static CRecordingInquiry* Inquiry() {
        auto* view = dynamic_cast<CRecordingInquiry*>(gApp.GetWindow(WT_COMMON_INQUIRY, 0));
        if (view == nullptr) return nullptr;
        view->GetFrame()->ShowWindow(SW_HIDE);
        gApp.SetWindowFree(WT_COMMON_INQUIRY, 0, TRUE);
        return view;
    }
    // The pre-created window of the type, hidden and free as a logon leaves it.
    static COpeningStandIn* PreCreated(int type, CMDIChild* (CAppFactory::*create)(int)) {
        if (StandInOf(type) == nullptr) {
            CAppFactory factory;
            if ((factory.*create)(1) == nullptr) return nullptr;
        }
        COpeningStandIn* view = StandInOf(type);
        if (view == nullptr) return nullptr;
        view->GetFrame()->ShowWindow(SW_HIDE);
        gApp.SetWindowFree(type, 0, TRUE);
        return view;
    }
    // A kept dialog in a slot of the session's table (a hidden window of this thread).
    void KeepDialog(int slot) {
        if (!dialog) {
            dialog = std::make_unique<CWnd>();
            ASSERT_TRUE(dialog->CreateHidden("dialog"));
        }
        gApp.SetDialog(slot, dialog.get(), dialog.get());
    }

    static inline const std::pair<const char*, int> kStandIns[] = {
        {"COrderWindow", WT_ORDER_WINDOW},
        {"CMultiLegOrderWindow", WT_MULTI_LEG_ORDER},
    };
    testhost::GeneratedMarket market;
    CMarketWatch* watch = nullptr;
    CGridCtrl* grid = nullptr;
    CLoopbackBroadcast feed;
    std::unique_ptr<CSecurityListStandIn> list;
    std::unique_ptr<CWnd> dialog;
};

}  // namespace

TEST_F(WatchFocus, TheOrderKeysCarryTheFocusedRowsBestPricesAndContract) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithQuotedFuture());
    Focus(0);
    Key(Qt::Key_F1);
    Key(Qt::Key_F2);
    ASSERT_EQ(gRequests.size(), 2u);
    struct Expected {
        int16_t side;
        const char* quantity;
        const char* price;
        const char* otherQuantity;
        const char* otherPrice;
    };
    // A buy takes the offer first, a sell the bid; the opposite side comes second.
    const Expected expected[] = {{1, "40", "101.00", "100", "99.00"}, {2, "100", "99.00", "40", "101.00"}};
    for (size_t i = 0; i < 2; ++i) {
        const ORDER_ACTION_REQUEST& r = gRequests[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.nSide, expected[i].side);
        EXPECT_EQ(r.nAction, kActionNewOrder);
        EXPECT_EQ(Text(r.cQuantity), expected[i].quantity);
        EXPECT_EQ(Text(r.cPrice), expected[i].price);
        EXPECT_EQ(Text(r.cLeg2Quantity), expected[i].otherQuantity);
        EXPECT_EQ(Text(r.cLeg2Price), expected[i].otherPrice);
        EXPECT_EQ(Text(r.cBook), "N");
        EXPECT_EQ(Text(r.cInstrument), "FUTBLN");
        EXPECT_EQ(Text(r.cSymbol), "AURIVA");
        EXPECT_EQ(Text(r.cExpiryDate), Cell(0, 2));
        EXPECT_EQ(r.lReserved, kFuture);
        EXPECT_EQ(r.nReserved, 1);  // the contract is filled
    }
    // An empty row names no contract: the initiator puts the empty form's placeholders in.
    gRequests.clear();
    Focus(3);
    Key(Qt::Key_F1);
    ASSERT_EQ(gRequests.size(), 1u);
    EXPECT_EQ(Text(gRequests[0].cSymbol), "");
    EXPECT_EQ(Text(gRequests[0].cPrice), "");
    EXPECT_EQ(gRequests[0].lReserved, 0);
}

TEST_F(WatchFocus, TheFocusedRowsQueriesAndTheOrderListsBestPrices) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithQuotedFuture());
    Focus(0);
    int32_t token = -5;
    CUtility::GetMarketWatchSelectionData(&token);
    EXPECT_EQ(token, kFuture);
    EXPECT_EQ(CUtility::GetMarketWatchSelection(), 1);
    CONTRACT_SELECTION contract{};
    EXPECT_EQ(CUtility::FindContractInMarketWatch(&contract), 1);
    EXPECT_EQ(Text(contract.cSymbol), "AURIVA");
    EXPECT_EQ(Text(contract.cSeries), "XX");
    EXPECT_EQ(Text(contract.cMarketLetter), "");
    // The selection change told the session's selected contract.
    CONTRACT_SELECTION selected{};
    gApp.m_Utility.GetSelectedContract(&selected);
    EXPECT_EQ(Text(selected.cSymbol), "AURIVA");
    EXPECT_EQ(Text(selected.cMarketLetter), "N");
    // Only two-leg rows give the texts of their kind.
    EXPECT_EQ(CUtility::GetMarketWatchText(1), "");
    EXPECT_EQ(CUtility::GetMarketWatchValueText(1), "");

    // The order lists ask for the best prices of their order's contract, wherever its row is.
    Focus(2);
    ORDER_ACTION_REQUEST sell{};
    sell.nSide = 2;
    sell.lReserved = kFuture;
    gApp.ForwardToMarketWatch(&sell);
    EXPECT_EQ(Text(sell.cQuantity), "100");
    EXPECT_EQ(Text(sell.cPrice), "99.00");
    ORDER_ACTION_REQUEST buy{};
    buy.nSide = 1;
    buy.lReserved = kFuture;
    gApp.ForwardToMarketWatch(&buy);
    EXPECT_EQ(Text(buy.cQuantity), "40");
    EXPECT_EQ(Text(buy.cPrice), "101.00");
    // A contract the watch does not hold (or none) leaves the request alone.
    for (int32_t other : {kFuture + 1, 0}) {
        ORDER_ACTION_REQUEST r{};
        r.nSide = 1;
        r.lReserved = other;
        std::strcpy(r.cPrice, "MARKET");
        gApp.ForwardToMarketWatch(&r);
        EXPECT_EQ(Text(r.cPrice), "MARKET") << other;
        EXPECT_EQ(Text(r.cQuantity), "") << other;
    }

    // Without a selection nothing is written and no contract is found.
    grid->SelectRow(-1, 0);
    token = -5;
    CUtility::GetMarketWatchSelectionData(&token);
    EXPECT_EQ(token, -5);
    EXPECT_EQ(CUtility::FindContractInMarketWatch(&contract), 0);
}

// The order-related windows in the order they are served; each takes the row with its own action.
TEST_F(WatchFocus, AnOrderFromTheWatchGoesToTheOpenOrderRelatedWindow) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithQuotedFuture());
    Focus(0);
    const auto send = [&](WPARAM spread) { return watch->SendMessage(WM_ORDER_FROM_WATCH, spread, 0); };
    // Nothing open: nothing handed on.
    EXPECT_EQ(send(0), 0);
    EXPECT_TRUE(gRequests.empty());
    struct Case {
        const char* what;
        int slot;  // the session's dialog slot that opens
        int16_t action;
        int16_t requester;
        int16_t mode;
    };
    const Case cases[] = {
        {"the close-out offline sheet", 35, kActionCloseoutOffline, kRequesterMarketWatch, 2},
        {"the price-yield calculator before it", 34, 0, kRequesterCalculator, 26},
        {"the close-out order dialog before that", 30, kActionCloseoutOrder, kRequesterMarketWatch, 2},
        {"the offline order sheet first of the dialogs", 8, kActionOfflineOrder, kRequesterMarketWatch, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeepDialog(c.slot);
        gRequests.clear();
        ASSERT_EQ(send(0), 1);
        ASSERT_EQ(gRequests.size(), 1u);
        const ORDER_ACTION_REQUEST& r = gRequests[0];
        EXPECT_EQ(r.nAction, c.action);
        EXPECT_EQ(r.nRequester, c.requester);
        EXPECT_EQ(r.nReserved, c.mode);
        EXPECT_EQ(r.nSide, 1);
        EXPECT_EQ(Text(r.cSymbol), "AURIVA");
        EXPECT_EQ(Text(r.cPrice), "101.00");
        EXPECT_EQ(r.lReserved, kFuture);
    }
    // A shown multi-leg window comes before the dialogs, as a spread order.
    COpeningStandIn* multiLeg = PreCreated(WT_MULTI_LEG_ORDER, &CAppFactory::CreateMultiLegOrderWindow);
    ASSERT_NE(multiLeg, nullptr);
    multiLeg->GetFrame()->ShowChild(SW_SHOW);
    gRequests.clear();
    ASSERT_EQ(send(1), 1);
    ASSERT_EQ(gRequests.size(), 1u);
    EXPECT_EQ(gRequests[0].nAction, kActionSpreadOrder);
    EXPECT_EQ(gRequests[0].nReserved, 2);
    // A shown common inquiry window takes the contract itself, before everything else.
    CRecordingInquiry* inquiry = Inquiry();
    ASSERT_NE(inquiry, nullptr);
    inquiry->GetFrame()->ShowChild(SW_SHOW);
    gRequests.clear();
    EXPECT_EQ(send(0), 1);
    EXPECT_EQ(inquiry->contractsTaken, 1);
    EXPECT_TRUE(gRequests.empty());
}

TEST_F(WatchFocus, ADoubleClickShowsTheDescriptorUnlessAnOrderRelatedWindowTakesTheRow) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithQuotedFuture());
    Focus(2);
    // Nothing open: the row's descriptor instead; an empty row has none.
    DoubleClick(0);
    EXPECT_TRUE(gRequests.empty());
    CSecurityDescriptorWnd* popup = watch->GetDescriptorPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsWindowVisible());
    EXPECT_EQ(popup->GetKind(), 1);
    EXPECT_EQ(popup->GetMarket(), 1);
    DoubleClick(1);
    EXPECT_EQ(grid->GetSelectedRow(), Row(1));
    EXPECT_TRUE(gRequests.empty());
    popup = watch->GetDescriptorPopup();
    EXPECT_TRUE(popup == nullptr || !popup->IsWindowVisible());
    // With the offline order sheet open the double-click hands the clicked row over instead.
    KeepDialog(8);
    Focus(2);
    DoubleClick(0);
    ASSERT_EQ(gRequests.size(), 1u);
    EXPECT_EQ(gRequests[0].nAction, kActionOfflineOrder);
    EXPECT_EQ(Text(gRequests[0].cSymbol), "AURIVA");
    EXPECT_EQ(gRequests[0].lReserved, kFuture);
    popup = watch->GetDescriptorPopup();
    EXPECT_TRUE(popup == nullptr || !popup->IsWindowVisible());
}

TEST_F(WatchFocus, TheMarketByPriceCommandFollowsTheFocusedRowsKind) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithQuotedFuture());
    ASSERT_NO_FATAL_FAILURE(AddTwoLegAndAssetRows());
    CRecordingInquiry* inquiry = Inquiry();
    ASSERT_NE(inquiry, nullptr);
    struct Case {
        int position;
        int kind;
        std::vector<int> opened;  // the inquiry kinds the window was opened with
    };
    const Case cases[] = {
        {0, 1, {1}},  // a contract: market by price
        {4, 5, {3}},  // a spread: the spread market by price, through its own command
        {6, 6, {1}},  // an asset without its own depth window: market by price
        {5, 7, {}},   // a currency pair: none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        inquiry->kinds.clear();
        inquiry->GetFrame()->ShowWindow(SW_HIDE);
        gApp.SetWindowFree(WT_COMMON_INQUIRY, 0, TRUE);
        Focus(c.position);
        ASSERT_EQ(CUtility::GetMarketWatchSelection(), c.kind);
        Key(Qt::Key_F6);
        shelltest::Settle(100);
        EXPECT_EQ(inquiry->kinds, c.opened);
    }
}

// The order keys on two-leg rows open the multi-leg window's request: a spread's legs from its
// combination record; a currency pair's at the market with the default quantity when the dealer
// set one, else the placeholders.
TEST_F(WatchFocus, TheOrderKeysOnTwoLegRowsFillBothLegs) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithQuotedFuture());
    ASSERT_NO_FATAL_FAILURE(AddTwoLegAndAssetRows());
    ldb_spdcontract_info spread{};
    ASSERT_EQ(gApp.m_pDB->GetSpdContractInfo(market.spreads[0].first, market.spreads[0].second, &spread), 0);
    SPREAD_LEG_TEXTS legs{};
    CUtility::FillSpreadLegTexts(spread, &legs);
    Focus(4);
    // The two-leg texts the depth windows ask for: side 1 the sell price, side 2 the buy price.
    EXPECT_EQ(CUtility::GetMarketWatchText(1), Cell(4, 12));
    EXPECT_EQ(CUtility::GetMarketWatchText(2), Cell(4, 11));
    EXPECT_EQ(CUtility::GetMarketWatchValueText(1), "");
    gApp.m_bCombinationRow = 1;
    Key(Qt::Key_F1);
    ASSERT_TRUE(PumpUntil([] { return !gRequests.empty(); }));
    {
        const ORDER_ACTION_REQUEST& r = gRequests.back();
        EXPECT_EQ(r.nAction, kActionSpreadOrder);
        EXPECT_EQ(r.lLegsOrFocus, 2);  // the buy side
        EXPECT_EQ(Text(r.cBook), Text(legs.cMarketLetter));
        EXPECT_EQ(Text(r.cSymbol), Text(legs.Legs[0].cSymbol));
        EXPECT_EQ(Text(r.cExpiryDate), Text(legs.Legs[0].cExpiryDate));
        EXPECT_EQ(Text(r.cLeg2Symbol), Text(legs.Legs[1].cSymbol));
        EXPECT_EQ(Text(r.cLeg2ExpiryDate), Text(legs.Legs[1].cExpiryDate));
        EXPECT_EQ(r.lCombinationRow, 1);  // "NOR"
        EXPECT_EQ(r.nReserved, 1);
        EXPECT_EQ(gApp.m_bCombinationRow, 0);
    }

    // The pair: its row carries no price yet, so the counter-currency quantity stays a placeholder.
    ldb_crosscurrency_info pair{};
    ASSERT_EQ(gApp.m_pDB->GetCrossCurrencyContractInfo(market.crossCurrency[0].first, market.crossCurrency[0].second,
                                                       &pair),
              0);
    CUtility::FillSpreadLegTextsB(pair, &legs);
    struct Case {
        int32_t defaultOn;
        const char* quantity;
        const char* price;
        const char* secondQuantity;
    };
    const Case cases[] = {{1, "5", "MARKET", "ORD QTY"}, {0, "ORD QTY", "ORD PRC", "ORD QTY"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultOn);
        gApp.m_nCrossCurrency = c.defaultOn;
        gApp.m_strCrossCurrency = "5";
        gApp.m_bCombinationRow = 0;
        gRequests.clear();
        Focus(5);
        Key(Qt::Key_F2);
        ASSERT_TRUE(PumpUntil([] { return !gRequests.empty(); }));
        const ORDER_ACTION_REQUEST& r = gRequests.back();
        EXPECT_EQ(r.nAction, kActionSpreadOrder);
        EXPECT_EQ(r.nSide, 2);
        EXPECT_EQ(Text(r.cSymbol), Text(legs.Legs[0].cSymbol));
        EXPECT_EQ(Text(r.cLeg2Symbol), Text(legs.Legs[1].cSymbol));
        EXPECT_EQ(Text(r.cQuantity), c.quantity);
        EXPECT_EQ(Text(r.cPrice), c.price);
        EXPECT_EQ(Text(r.cLeg2Quantity), c.secondQuantity);
        EXPECT_EQ(Text(r.cLeg2Price), c.price);
        EXPECT_EQ(r.lCombinationRow, 0);
        EXPECT_EQ(gApp.m_bCombinationRow, 1);
    }
}
