// The previous trades window in the running terminal: F8 on the watch, the filter bar and Enter,
// the pages from the local store and from the host, the keys handed to the trade window, the grid
// menu and its outputs, the host's answers as bytes, and the secondary display window.
#include <bit>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "limits/clientdialogsimpl.h"
#include "orderentry/clientdialogs.h"
#include "orderentry/otinitiatorimpl.h"
#include "platform/keys.h"
#include "printing/printview.h"
#include "tests/common/client_pick.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/child_session.h"
#include "tests/common/exchange_clock.h"
#include "tests/common/grid_fit.h"
#include "tests/common/mutations.h"
#include "tests/prevtrades/ptq_fixture.h"
#include "trades/prevtrdanswer.h"
#include "tests/common/print_view_list.h"

namespace ptqtest {
namespace {

using PreviousTrades = PtqFixture;
using TradeList = std::vector<std::string>;

TradeList Of(const std::vector<int32_t>& fills, const char* side, size_t from, size_t count) {
    TradeList out;
    for (size_t i = from; i < from + count && i < fills.size(); ++i) out.push_back(side + std::to_string(fills[i]));
    return out;
}
TradeList Join(TradeList a, const TradeList& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::string Fixed(double v) {
    char t[64];
    std::snprintf(t, sizeof t, "%.2f", v);
    return t;
}
void WriteBE64(uint8_t* p, uint64_t v) {
    WriteBE32(p, static_cast<uint32_t>(v >> 32));
    WriteBE32(p + 4, static_cast<uint32_t>(v));
}
// The header as the channel delivers it: in host order.
void HostHeader(std::vector<uint8_t>& m, int16_t code) {
    const int16_t length = static_cast<int16_t>(m.size());
    std::memcpy(m.data() + 10, &code, 2);
    std::memset(m.data() + 12, 0, 2);
    std::memcpy(m.data() + 38, &length, 2);
}
double Multiplier(const std::string& symbol) {
    ldb_security_info s{};
    gApp.m_pDB->GetSymbolPrecision(symbol, &s);
    return static_cast<double>(s.lPriceMultiplier);
}

// F8 over the watch row of a traded future with "DisablePrimary" on: the page shows at once from
// the local store (the summary, four buys, the totals times the contract multiplier); the keys
// page it, the model's messages in the status line; the host's 1141 fills the market data.
TEST_F(PreviousTrades, TheWatchContractsTradesShowAtOnceAndPage) {
    Made m;
    ASSERT_NO_FATAL_FAILURE(OpenOverTrades(5, 2, &m));
    EXPECT_TRUE(Requests(1060).empty()) << "a dealer's own trades come from the local store";
    EXPECT_EQ(Window()->GetNumericId(), 33001);
    const TradeList first = Of(m.buys, "B", 0, 4);
    EXPECT_EQ(Trades(), first);
    EXPECT_EQ(Cell(kPrevTrdSummaryGrid, 0, 0), "N");
    EXPECT_EQ(Cell(kPrevTrdSummaryGrid, 0, 1), "FUTIDX");
    EXPECT_EQ(Cell(kPrevTrdSummaryGrid, 0, 2), futures[0].symbol);
    EXPECT_EQ(Cell(kPrevTrdSummaryGrid, 0, 4), ExpiryText(futures[0]));
    EXPECT_EQ(Cell(kPrevTrdSummaryGrid, 0, 5), "") << "a future has no strike";
    const double multiplier = Multiplier(futures[0].symbol);
    EXPECT_EQ(Row(kPrevTrdTotalsGrid)[0], "5");
    EXPECT_EQ(Row(kPrevTrdTotalsGrid)[1], std::to_string(m.buyQty));
    EXPECT_EQ(Row(kPrevTrdTotalsGrid)[2], Fixed(PrevTrdRoundHundredths(m.buyValue * multiplier, true)));
    EXPECT_EQ(Row(kPrevTrdTotalsGrid)[4], "2");
    EXPECT_EQ(Row(kPrevTrdTotalsGrid)[6], Fixed(PrevTrdRoundHundredths(m.sellValue * multiplier, true)));
    EXPECT_EQ(Cell(kPrevTrdTradeGrid, 0, kPtcAccount), "CLIENT1");
    EXPECT_EQ(Cell(kPrevTrdTradeGrid, 0, kPtcUserId), "25");
    EXPECT_EQ(Cell(kPrevTrdTradeGrid, 0, kPtcQuantity), "50");
    EXPECT_EQ(Cell(kPrevTrdTradeGrid, 1, kPtcPrice), "100.05");
    EXPECT_EQ(Window()->GetLabel(IL_TITLE)->GetWindowTextString().rfind(std::string(21, ' ') + "Previous  Trades  as  of  ", 0), 0u);
    EXPECT_LE(SecondsFromExchangeClock(Window()->GetLabel(IL_TITLE)->GetWindowTextString()), 2)
        << Window()->GetLabel(IL_TITLE)->GetWindowTextString();

    // The contract's market data was not stored: the host's 1141 fills it and ends the wait.
    ASSERT_TRUE(PumpUntil([] { return Window()->GetModel()->m_bRequestPending == 0; })) << [&] {
        std::string why = std::to_string(Requests(1140).size()) + " 1140s; answers:";
        for (const testhost::OrderMessage& om : host.OrderMessages()) why += " " + std::to_string(om.Code());
        return why;
    }();
    EXPECT_EQ(Requests(1140).size(), 1u);
    EXPECT_FALSE(Cell(kPrevTrdSummaryGrid, 0, 11).empty());

    struct Step {
        const char* name;
        Qt::Key key;
        TradeList page;
        std::string status;
    };
    const TradeList second = Join(Of(m.buys, "B", 4, 1), Of(m.sells, "S", 0, 2));
    const TradeList lastFour = Join(Of(m.buys, "B", 3, 2), Of(m.sells, "S", 0, 2));
    const Step steps[] = {
        {"Page Down", Qt::Key_PageDown, second, ""},
        {"Page Down at the end", Qt::Key_PageDown, second, "End of list."},
        {"Page Up", Qt::Key_PageUp, first, ""},
        {"Page Up at the top", Qt::Key_PageUp, first, "First page is being viewed."},
        {"End", Qt::Key_End, lastFour, ""},
        {"Home", Qt::Key_Home, first, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        KeyInTrades(s.key);
        EXPECT_EQ(Trades(), s.page);
        EXPECT_EQ(Status(), s.status);
    }
    EXPECT_TRUE(Requests(1060).empty());
}

// The totals follow what the host sends between two pages: a new trade, a trade of another
// contract, a cancellation (2282) and a modification of the quantity (2287), each page showing the
// figures worked out by hand from the trades (quantity x price, then the contract multiplier).
TEST_F(PreviousTrades, TheTotalsFollowTradesCancellationsAndModificationsBetweenPages) {
    // Buys of 50, 100, 150, 50, 100 at 100.00 to 100.20; sells of 150 at 100.25 and 50 at 100.30.
    Made m;
    ASSERT_NO_FATAL_FAILURE(OpenOverTrades(5, 2, &m));
    const double multiplier = Multiplier(futures[0].symbol);
    const auto expectTotals = [&](const char* when, int buys, int buyQty, double buyValue, int sells, int sellQty,
                                  double sellValue) {
        SCOPED_TRACE(when);
        const std::vector<std::string> row = Row(kPrevTrdTotalsGrid);
        ASSERT_EQ(row.size(), 8u);
        EXPECT_EQ(row[0], std::to_string(buys));
        EXPECT_EQ(row[1], std::to_string(buyQty));
        EXPECT_EQ(row[2], Fixed(PrevTrdRoundHundredths(buyValue * multiplier, true)));
        EXPECT_EQ(row[4], std::to_string(sells));
        EXPECT_EQ(row[5], std::to_string(sellQty));
        EXPECT_EQ(row[6], Fixed(PrevTrdRoundHundredths(sellValue * multiplier, true)));
    };
    // The dealer's stored trades by fill number, with their quantities.
    const auto storedQuantity = [](int32_t fill) {
        ldb_order_key_proclient key{};
        key.iLatestStatus = 2;
        key.iProClient = 1;
        std::vector<ldb_order_info> rows;
        if (gApp.m_pDB->GetTradesData(key, rows) != 0) return -1;
        for (const ldb_order_info& r : rows)
            if (r.lFillNumber == fill) return r.lFillQty;
        return 0;
    };
    expectTotals("the first page", 5, 450, 45047.50, 2, 200, 20052.50);

    const int32_t added = Trade(futures[0], 1, 200, 10100);
    ASSERT_TRUE(PumpUntil([&] { return storedQuantity(added) == 200; }));
    KeyInTrades(Qt::Key_PageDown);
    EXPECT_EQ(Trades(), Join(Of(m.buys, "B", 4, 1), Join({"B" + std::to_string(added)}, Of(m.sells, "S", 0, 2))));
    expectTotals("a buy of 200 at 101.00 stored", 6, 650, 45047.50 + 20200.00, 2, 200, 20052.50);

    const int32_t elsewhere = Trade(futures[1], 2, 50, 10000);
    ASSERT_TRUE(PumpUntil([&] { return storedQuantity(elsewhere) == 50; }));
    KeyInTrades(Qt::Key_PageUp);
    expectTotals("a trade of another contract stored", 6, 650, 65247.50, 2, 200, 20052.50);

    testhost::TradeNotice cancel;
    cancel.code = 2282;
    cancel.fillNumber = m.buys[1];  // 100 at 100.05
    cancel.side = 1;
    ASSERT_TRUE(host.SendTradeNotice(cancel));
    ASSERT_TRUE(PumpUntil([&] { return storedQuantity(m.buys[1]) == 0; }));
    KeyInTrades(Qt::Key_PageDown);
    expectTotals("the buy of 100 at 100.05 cancelled", 5, 550, 65247.50 - 10005.00, 2, 200, 20052.50);

    testhost::TradeNotice modify;
    modify.code = 2287;
    modify.fillNumber = m.sells[0];  // 150 at 100.25
    modify.side = 2;
    modify.newQuantity = 40;
    ASSERT_TRUE(host.SendTradeNotice(modify));
    ASSERT_TRUE(PumpUntil([&] { return storedQuantity(m.sells[0]) == 40; }));
    KeyInTrades(Qt::Key_Home);
    expectTotals("the sell of 150 at 100.25 cut to 40", 5, 550, 55242.50, 2, 90, 4010.00 + 5015.00);
}

// The contract's status letter follows the security master between pages: the market's opening,
// stored after the first page, shows on the next one.
TEST_F(PreviousTrades, TheStatusLetterFollowsTheSecurityMasterBetweenPages) {
    Made m;
    ASSERT_NO_FATAL_FAILURE(OpenOverTrades(5, 2, &m));
    const int32_t token = futures[0].token;
    const auto storedStatus = [token] {
        ldb_security_info s{};
        return gApp.m_pDB->GetSecurityData(token, &s) == 0 ? s.MarketTypes[0].iStatus : -1;
    };
    ASSERT_EQ(storedStatus(), 1);
    EXPECT_EQ(Cell(kPrevTrdSummaryGrid, 0, 7), "P");
    KeyInTrades(Qt::Key_PageDown);
    EXPECT_EQ(Cell(kPrevTrdSummaryGrid, 0, 7), "P") << "nothing written: the status read before";
    ASSERT_TRUE(host.SendSecurityOpen(token, 10000));
    ASSERT_TRUE(PumpUntil([&] { return storedStatus() == 2; })) << storedStatus();
    KeyInTrades(Qt::Key_PageUp);
    EXPECT_EQ(Cell(kPrevTrdSummaryGrid, 0, 7), "O");
}

// Without "DisablePrimary" F8 shows the filter form with the instrument focused; Enter starts the
// inquiry of the typed contract; Escape in the results brings the form back with empty grids.
TEST_F(PreviousTrades, TheFilterFormEnterAndEscape) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const Made m = MakeTrades(futures[1], 3, 1);
    // "DisablePrimary" on, but the watch's selection names no symbol: the form, nothing started.
    gApp.m_bDisablePrimary = 1;
    ASSERT_TRUE(Open());
    EXPECT_EQ(Window()->IsResultShown(), 0);
    EXPECT_EQ(FocusedEntry(), IC_INSTRUMENT);
    KeyIn(Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([] { return !Shown(); }));
    gApp.m_bDisablePrimary = 0;
    ASSERT_NO_FATAL_FAILURE(WatchRows({futures[0].token}));
    ASSERT_TRUE(Open());
    EXPECT_EQ(Window()->IsResultShown(), 0);
    EXPECT_EQ(FocusedEntry(), IC_INSTRUMENT);
    EXPECT_EQ(Window()->FieldText(kPtqMemberField), "M0001");
    EXPECT_EQ(Window()->FieldText(kPtqDealerField), "25");
    EXPECT_EQ(Window()->FieldText(kPtqAccountField), "ALL");
    EXPECT_EQ(Window()->FieldText(kPtqTypeField), "ALL");
    EXPECT_EQ(Window()->FieldText(kPtqStartField), "HH:MM");
    EXPECT_FALSE(Window()->GetControl(kPtqMemberField)->IsWindowEnabled()) << "a dealer asks for himself";
    ASSERT_NO_FATAL_FAILURE(TypeContract(futures[1]));
    KeyIn(Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([] { return Window()->IsResultShown() == 1; })) << Status();
    EXPECT_EQ(Trades(), Join(Of(m.buys, "B", 0, 3), Of(m.sells, "S", 0, 1)));
    EXPECT_EQ(std::string(Window()->GetFilter().cAccount, 3), "ALL");
    EXPECT_EQ(Window()->GetFilter().cOpenClose, 'A');

    KeyInTrades(Qt::Key_Escape);
    EXPECT_EQ(Window()->IsResultShown(), 0);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Cell(kPrevTrdTradeGrid, 0, kPtcTradeNumber), "");
    EXPECT_FALSE(Grid(kPrevTrdTradeGrid)->IsWindowVisible());
    // A time filter needs both times: the model's message, no page.
    ASSERT_NO_FATAL_FAILURE(TypeContract(futures[1]));
    ASSERT_NO_FATAL_FAILURE(TypeInto(kPtqStartField, "0900"));
    KeyIn(Qt::Key_Return);
    EXPECT_EQ(Window()->IsResultShown(), 0);
    EXPECT_FALSE(Status().empty());
}

// A click on a trade opens the trade window's cancellation of it; a double click fetches it at
// once; with the trade window open the arrows hand it the next trade, Escape goes to it.
TEST_F(PreviousTrades, TradesArePickedForTheTradeWindow) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const Made m = MakeTrades(futures[0], 3, 0);
    ASSERT_NO_FATAL_FAILURE(WatchRows({futures[0].token}));
    gApp.m_bDisablePrimary = 1;
    ASSERT_TRUE(Open());
    ASSERT_TRUE(PumpUntil([] { return Window()->IsResultShown() == 1; })) << Status();

    ClickCell(kPrevTrdTradeGrid, 1, 2);
    ClickCell(kPrevTrdTradeGrid, 2, 2, true);
    ASSERT_GE(Initiated().size(), 2u);
    const ORDER_ACTION_REQUEST& click = Initiated().front();
    EXPECT_EQ(click.nAction, kActionTradeCancel);
    EXPECT_EQ(click.lTradeNumber, m.buys[1]);
    EXPECT_EQ(click.nRequester, kRequesterPreviousTrades);
    EXPECT_EQ(click.nMarket, 1);
    EXPECT_EQ(click.lFetchAtOnce, 0);
    EXPECT_EQ(Initiated().back().lTradeNumber, m.buys[2]);
    EXPECT_EQ(Initiated().back().lFetchAtOnce, 1);

    // The trade window on screen.
    auto* trade = dynamic_cast<CMDIChildView*>(gApp.GetWindow(WT_TRADE_WINDOW, 0));
    ASSERT_NE(trade, nullptr);
    trade->GetFrame()->ShowChild(SW_SHOW);
    ASSERT_TRUE(PumpUntil([] { return CUtility::GetTopWindowOfKind(WT_TRADE_WINDOW) != nullptr; }));
    Grid(kPrevTrdTradeGrid)->SelectRow(0, 1, -1, -1);
    using K = CTradeKeysStandIn::Key;
    KeyInTrades(Qt::Key_Down);
    KeyInTrades(Qt::Key_Down);
    KeyInTrades(Qt::Key_Down);  // the last row: the same trade again
    Grid(kPrevTrdTradeGrid)->SelectRow(0, 1, -1, -1);
    KeyInTrades(Qt::Key_Up);  // row 0: the same trade again
    KeyInTrades(Qt::Key_Escape);
    const std::vector<K> expected{{VK_DOWN, m.buys[1]}, {VK_DOWN, m.buys[2]}, {VK_DOWN, m.buys[2]},
                                  {VK_UP, m.buys[0]},   {VK_ESCAPE, 0}};
    EXPECT_EQ(CTradeKeysStandIn::Keys(), expected);
    EXPECT_EQ(Window()->IsResultShown(), 1) << "Escape went to the trade window";
}

// The keys where the dealer's keyboard is: F8 on the watch row, Enter in the form; the results
// take the keyboard, so Page Down pages the trades and leaves the watch's row alone; Escape brings
// the form back, a second Escape closes the window and the watch has the keyboard again.
TEST_F(PreviousTrades, TheResultsTakeTheKeyboardAndTheWatchHasItBackAfter) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const Made m = MakeTrades(futures[0], 5, 2);
    ASSERT_NO_FATAL_FAILURE(WatchRows({futures[0].token, futures[1].token}));
    CGridCtrl* watch = Watch(0)->GetGrid();
    const int watchRow = watch->GetSelectedRow();
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_F8));
    ASSERT_TRUE(PumpUntil([] { return Shown(); }));
    QWidget* frame = Window()->GetFrame()->GetSafeWidget();
    EXPECT_EQ(FocusedEntry(), IC_INSTRUMENT);
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Return));
    ASSERT_TRUE(PumpUntil([] { return Window()->IsResultShown() == 1; })) << Status();
    EXPECT_EQ(Trades(), Of(m.buys, "B", 0, 4));
    EXPECT_TRUE(KeyboardComesTo(frame))
        << "the keyboard is at " << dealerkeys::Describe(dealerkeys::KeyboardWidget());

    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_PageDown));
    EXPECT_EQ(Trades(), Join(Of(m.buys, "B", 4, 1), Of(m.sells, "S", 0, 2)));
    EXPECT_EQ(watch->GetSelectedRow(), watchRow) << "the watch did not move";
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_PageUp));
    EXPECT_EQ(Trades(), Of(m.buys, "B", 0, 4));

    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Escape));
    EXPECT_EQ(Window()->IsResultShown(), 0);
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(KeyboardComesTo(frame)) << dealerkeys::Describe(dealerkeys::KeyboardWidget());
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Escape));
    EXPECT_TRUE(PumpUntil([] { return !Shown(); }));
    QWidget* watchFrame = Watch(0)->GetFrame()->GetSafeWidget();
    EXPECT_TRUE(KeyboardComesTo(watchFrame))
        << "the watch has the keyboard back: " << dealerkeys::Describe(dealerkeys::KeyboardWidget());
}

// The trade window's road from the results, every key where the dealer's keyboard is: a click on
// a trade opens its cancellation and leaves the keyboard in the results, Down names the next
// trade, Escape closes the trade window and the results keep the keyboard; opened again, the
// keypad Enter shows the trade in the trade window, which takes the keyboard, and the right Ctrl
// sends the cancellation of that trade.
TEST_F(PreviousTrades, TheTradeWindowsRoadFromTheResults) {
    CTradeWindow::Register();
    DeleteOTInitiator();
    COTInitiatorImpl::Install();
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const Made m = MakeTrades(futures[0], 3, 0);
    ASSERT_NO_FATAL_FAILURE(WatchRows({futures[0].token}));
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_F8));
    ASSERT_TRUE(PumpUntil([] { return Shown(); }));
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Return));
    ASSERT_TRUE(PumpUntil([] { return Window()->IsResultShown() == 1; })) << Status();
    QWidget* results = Window()->GetFrame()->GetSafeWidget();
    auto* trade = dynamic_cast<CTradeWindow*>(gApp.GetWindow(WT_TRADE_WINDOW, 0));
    ASSERT_NE(trade, nullptr);
    const auto tradeShown = [trade] { return CUtility::IsVisibleWindow(trade) == 1; };

    ClickCell(kPrevTrdTradeGrid, 0, 2);
    ASSERT_TRUE(PumpUntil(tradeShown));
    EXPECT_EQ(trade->FieldText(CTradeWindow::FLD_TRADENO), std::to_string(m.buys[0]));
    EXPECT_TRUE(KeyboardComesTo(results)) << dealerkeys::Describe(dealerkeys::KeyboardWidget());
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Down));
    EXPECT_EQ(trade->FieldText(CTradeWindow::FLD_TRADENO), std::to_string(m.buys[1]));
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Escape));
    EXPECT_TRUE(PumpUntil([&] { return !tradeShown(); }));
    EXPECT_EQ(Window()->IsResultShown(), 1) << "Escape went to the trade window";
    EXPECT_TRUE(KeyboardComesTo(results)) << dealerkeys::Describe(dealerkeys::KeyboardWidget());

    ClickCell(kPrevTrdTradeGrid, 1, 2);
    ASSERT_TRUE(PumpUntil(tradeShown));
    EXPECT_EQ(trade->FieldText(CTradeWindow::FLD_TRADENO), std::to_string(m.buys[1]));
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Enter, Qt::KeypadModifier));
    ASSERT_TRUE(PumpUntil([&] { return trade->IsFetched() == 1; })) << trade->GetMessageText();
    QWidget* tradeFrame = trade->GetFrame()->GetSafeWidget();
    EXPECT_TRUE(KeyboardComesTo(tradeFrame)) << dealerkeys::Describe(dealerkeys::KeyboardWidget());
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Enter, Qt::KeypadModifier));
    ASSERT_EQ(trade->GetState(), CTradeWindow::AwaitingConfirm) << trade->GetMessageText();
    host.ClearReceived();
    ASSERT_TRUE(dealerkeys::PressCtrl(main->MainWindow(), dealerkeys::kXkControlR));
    ASSERT_TRUE(PumpUntil([&] { return !Requests(5440).empty(); }));
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(Requests(5440).front().data() + 72)), m.buys[1]);
    EXPECT_EQ(Requests(5440).size(), 1u);
    // A click back in the results gives them the keyboard; Escape there closes the trade window.
    ClickCell(kPrevTrdSummaryGrid, 0, 1);
    EXPECT_TRUE(KeyboardComesTo(results)) << dealerkeys::Describe(dealerkeys::KeyboardWidget());
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Escape));
    EXPECT_TRUE(PumpUntil([&] { return !tradeShown(); }));
    EXPECT_EQ(Window()->IsResultShown(), 1);
}

// The CONTROL user asks the host: the 1061 page with the host's totals (the turnover, shown
// rounded and not multiplied again; the average divided back by the contract's multiplier);
// Page Down sends the key and side of the page's last row; a refusal shows its first sentence
// with the filter form back; an answer nobody waits for is released unread.
TEST_F(PreviousTrades, TheControlUserPagesTheHostsAnswers) {
    ASSERT_NO_FATAL_FAILURE(LogOnControl());
    const Made m = MakeTrades(futures[0], 5, 2, false);
    ASSERT_TRUE(Open());
    ASSERT_NO_FATAL_FAILURE(TypeContract(futures[0]));
    ASSERT_NO_FATAL_FAILURE(TypeInto(kPtqMemberField, "M0001"));
    KeyIn(Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([] { return Window()->IsResultShown() == 1; })) << Status();
    ASSERT_EQ(Requests(1060).size(), 1u);
    EXPECT_EQ(Trades(), Of(m.buys, "B", 0, 4));
    // The host's values are the turnover with the contract's multiplier, as the local page shows
    // them; the averages are prices: 450 bought for 45,047.50 x 100, 100.11 on average.
    ASSERT_EQ(Multiplier(futures[0].symbol), 100);
    EXPECT_EQ(Row(kPrevTrdTotalsGrid)[0], "5");
    EXPECT_EQ(Row(kPrevTrdTotalsGrid)[1], "450");
    EXPECT_EQ(Row(kPrevTrdTotalsGrid)[2], "4504750.00");
    EXPECT_EQ(Row(kPrevTrdTotalsGrid)[3], "100.11");
    EXPECT_EQ(Row(kPrevTrdTotalsGrid)[6], Fixed(PrevTrdRoundHundredths(m.sellValue * 100, true)));
    EXPECT_EQ(Row(kPrevTrdTotalsGrid)[7], Fixed(m.sellValue / static_cast<double>(m.sellQty)));
    EXPECT_EQ(Cell(kPrevTrdTradeGrid, 0, kPtcUserId), "25");
    EXPECT_EQ(Cell(kPrevTrdTradeGrid, 0, kPtcParticipant), "") << "the member's own participant";
    EXPECT_EQ(Cell(kPrevTrdTradeGrid, 0, kPtcGiveUp), "");

    uint8_t lastKey[8];
    std::memcpy(lastKey, Window()->GetModel()->m_FORows[3].HostRowKey, 8);
    KeyInTrades(Qt::Key_PageDown);
    ASSERT_TRUE(PumpUntil([&] { return Requests(1060).size() == 2 && Trades().size() == 3; })) << Status();
    const testhost::Bytes down = Requests(1060)[1];
    EXPECT_EQ(down[88], 'D');
    EXPECT_EQ(down[86], '1');
    EXPECT_TRUE(std::equal(lastKey, lastKey + 8, down.begin() + 78));
    EXPECT_EQ(Trades(), Join(Of(m.buys, "B", 4, 1), Of(m.sells, "S", 0, 2)));
    KeyInTrades(Qt::Key_PageUp);
    ASSERT_TRUE(PumpUntil([&] { return Requests(1060).size() == 3 && Trades().size() == 4; })) << Status();
    EXPECT_EQ(Requests(1060)[2][88], 'U');
    EXPECT_EQ(Trades(), Of(m.buys, "B", 0, 4));

    // Nobody waits: a copy of the host's answer is given back unread.
    CPrimaryOTInq* model = Window()->GetModel();
    model->m_bRequestPending = 0;
    std::vector<uint8_t> answer;
    for (const testhost::OrderMessage& om : host.OrderMessages())
        if (om.Code() == 1061) answer = om.msg;
    ASSERT_FALSE(answer.empty());
    HostHeader(answer, 1061);
    auto answers = [&] {
        size_t n = 0;
        for (const testhost::OrderMessage& om : host.OrderMessages()) n += om.Code() == 1061 ? 1 : 0;
        return n;
    };
    const size_t before = answers();
    const TradeList shown = Trades();
    KeyInTrades(Qt::Key_Home);     // a wait begins ...
    model->m_bRequestPending = 0;  // ... and ends before the host's answer comes
    ASSERT_TRUE(PumpUntil([&] { return answers() > before; }));
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(Trades(), shown) << "the host's late answer was not taken";
    const int held = HeldNodes();
    Deliver(answer, 1);
    EXPECT_EQ(Trades(), shown);
    EXPECT_EQ(HeldNodes(), held);

    // Another member's trades: the host's refusal, its first sentence, the form back.
    KeyInTrades(Qt::Key_Escape);
    ASSERT_EQ(Window()->IsResultShown(), 0);
    ASSERT_NO_FATAL_FAILURE(TypeContract(futures[0]));
    ASSERT_NO_FATAL_FAILURE(TypeInto(kPtqMemberField, "M0002"));
    KeyIn(Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([] { return !Status().empty(); }));
    EXPECT_EQ(Status(), "Trades of another member can not be inquired.");
    EXPECT_EQ(Window()->IsResultShown(), 0);
}

// The rounding of the shown buy and sell values: to hundredths, a negative value away from zero
// in the derivatives display; a quantity of 0 leaves the average 0.
TEST(PreviousTradesRounding, ValuesRoundToHundredths) {
    struct Case {
        double value;
        bool away;
        double shown;
    };
    const Case cases[] = {
        {1234.564, true, 1234.56}, {1234.565, true, 1234.57},  {0.004, true, 0.0},   {-1234.565, true, -1234.57},
        {-0.006, true, -0.01},     {-1234.565, false, -1234.56}, {12.5, false, 12.5}, {0.0, true, 0.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(PrevTrdRoundHundredths(c.value, c.away), c.shown) << c.value;

    // A 1061 whose buy quantity is 0: the average stays 0.
    std::vector<uint8_t> m(94 + 68, 0);
    HostHeader(m, 1061);
    WriteBE16(m.data() + 92, 1);
    WriteBE64(m.data() + 64, std::bit_cast<uint64_t>(500000.0));
    WriteBE32(m.data() + 72, 100);
    WriteBE64(m.data() + 76, std::bit_cast<uint64_t>(1000000.0));
    m[94 + 8] = '2';
    PRVTRD_ANSWER a;
    ASSERT_TRUE(PrevTrdParseFO(m.data(), m.size(), "M0001", 1000, &a));
    EXPECT_EQ(a.totals.dBuyAverage, 0);
    EXPECT_DOUBLE_EQ(a.totals.dSellValue, 10000.0);
    EXPECT_DOUBLE_EQ(a.totals.dSellAverage, 10000.0 / 100 / 1000);
}

// Hostile 1061s and 1141s of both formats read nothing past their end and never more than four
// records; the window takes a capital-market 1061 on market 0 as the routing delivers it.
TEST(PreviousTradesAnswers, MutatedAnswersStayInsideTheirBytes) {
    auto seed = [](size_t record, int n) {
        std::vector<uint8_t> m(94 + record * static_cast<size_t>(n), 0);
        HostHeader(m, 1061);
        WriteBE16(m.data() + 92, static_cast<uint16_t>(n));
        for (int i = 0; i < n; ++i) m[94 + record * static_cast<size_t>(i) + 8] = '1';
        return m;
    };
    std::mt19937 rng(1061);
    const std::vector<robust::Field> fields{{92, 2}, {38, 2, false}, {12, 2, false}};
    int cases = 0;
    cases += robust::ForEachMutation(seed(68, 4), fields, rng, 300, [](const robust::Bytes& b) {
        const robust::Exact e(b);
        PRVTRD_ANSWER a;
        if (PrevTrdParseFO(e.data.get(), e.size, "M0001", 1000, &a)) {
            EXPECT_GE(a.nRows, 0);
            EXPECT_LE(a.nRows, 4);
            EXPECT_LE(94 + 68 * static_cast<size_t>(a.nRows), e.size);
        }
        PrevTrdErrorText(e.data.get(), e.size, 1);
        int32_t token = 0;
        PRVTRD_STATS s{};
        PrevTrdParseStats(e.data.get(), e.size, 1, &token, &s);
    });
    cases += robust::ForEachMutation(seed(42, 3), fields, rng, 300, [](const robust::Bytes& b) {
        const robust::Exact e(b);
        PRVTRD_ANSWER a;
        if (PrevTrdParseCM(e.data.get(), e.size, &a)) { EXPECT_LE(94 + 42 * static_cast<size_t>(a.nRows), e.size); }
        EXPECT_LE(PrevTrdErrorText(e.data.get(), e.size, 0).size(), 128u);
    });
    EXPECT_GT(cases, 1000);
    // A negative count is none; an error text without a point and without an end stops at 128.
    std::vector<uint8_t> m = seed(68, 2);
    WriteBE16(m.data() + 92, 0xFFFF);
    PRVTRD_ANSWER a;
    ASSERT_TRUE(PrevTrdParseFO(m.data(), m.size(), "M0001", 1000, &a));
    EXPECT_EQ(a.nRows, 0);
    std::vector<uint8_t> error(54 + 200, 'x');
    error[60] = '\n';
    EXPECT_EQ(PrevTrdErrorText(error.data(), error.size(), 1), std::string(6, 'x') + " " + std::string(121, 'x'));
}

TEST_F(PreviousTrades, ACapitalMarketAnswerOnMarketZeroShowsItsLayout) {
    ASSERT_NO_FATAL_FAILURE(LogOnControl());
    MakeTrades(futures[0], 1, 0, false);
    ASSERT_TRUE(Open());
    ASSERT_NO_FATAL_FAILURE(TypeContract(futures[0]));
    ASSERT_NO_FATAL_FAILURE(TypeInto(kPtqMemberField, "M0001"));
    KeyIn(Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([] { return Window()->IsResultShown() == 1; })) << Status();
    // The host's capital-market form of a page, as the CM channel would route it.
    std::vector<uint8_t> m(94 + 42 * 2, 0);
    HostHeader(m, 1061);
    WriteBE32(m.data() + 56, 12345);
    WriteBE32(m.data() + 60, 30);
    WriteBE64(m.data() + 64, std::bit_cast<uint64_t>(370350.0));
    WriteBE32(m.data() + 84, 1);
    WriteBE32(m.data() + 88, 1);
    WriteBE16(m.data() + 92, 2);
    const struct {
        double order;
        int16_t side, kind;
        int32_t trade, qty, price;
    } rows[2] = {{1200000000001.0, 1, 1, 501, 30, 12345}, {1200000000002.0, 2, 2, 502, 10, 12350}};
    for (int i = 0; i < 2; ++i) {
        uint8_t* r = m.data() + 94 + 42 * i;
        WriteBE64(r, std::bit_cast<uint64_t>(rows[i].order));
        WriteBE16(r + 8, static_cast<uint16_t>(rows[i].side));
        WriteBE16(r + 10, static_cast<uint16_t>(rows[i].kind));
        WriteBE32(r + 12, static_cast<uint32_t>(rows[i].trade));
        WriteBE32(r + 16, static_cast<uint32_t>(rows[i].qty));
        WriteBE32(r + 20, static_cast<uint32_t>(rows[i].price));
    }
    Window()->GetModel()->m_bRequestPending = 1;
    const int held = HeldNodes();
    Deliver(m, 0);
    EXPECT_EQ(HeldNodes(), held);
    EXPECT_EQ(Grid(kPrevTrdTradeGrid)->GetColumnTitle(kPtcCoverUncover), "Pro/Cli");
    EXPECT_EQ(Grid(kPrevTrdTradeGrid)->GetColumnWidth(kPtcOpenClose), 0);
    EXPECT_EQ(Row(kPrevTrdTradeGrid, 0)[kPtcBuySell], "B");
    EXPECT_EQ(Row(kPrevTrdTradeGrid, 0)[kPtcCoverUncover], "C");
    EXPECT_EQ(Row(kPrevTrdTradeGrid, 1)[kPtcCoverUncover], "P");
    EXPECT_EQ(Row(kPrevTrdTradeGrid, 1)[kPtcTradeNumber], "502");
    EXPECT_EQ(Row(kPrevTrdTradeGrid, 0)[kPtcOrderNumber], "1200000000001");
    EXPECT_EQ(Cell(kPrevTrdSummaryGrid, 0, 1), "") << "no instrument column for the capital market";
    EXPECT_EQ(Cell(kPrevTrdSummaryGrid, 0, 8), "123.45");
    EXPECT_EQ(Row(kPrevTrdTotalsGrid)[1], "30");
    EXPECT_EQ(Row(kPrevTrdTotalsGrid)[2], "3703.50");
    EXPECT_EQ(Grid(kPrevTrdTradeGrid)->GetSelectedRow(), 0);
}

// The grid menu through the menu hook: its items, a column hidden and brought back at its width
// times the scale, the header's two places, the grid lines; the copy and the exports of an empty
// and a full page; preview and print through the print view; an export that cannot be written.
TEST_F(PreviousTrades, TheGridMenuAndTheReport) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const Made m = MakeTrades(futures[0], 2, 1);
    ASSERT_NO_FATAL_FAILURE(WatchRows({futures[0].token}));
    gApp.m_bDisablePrimary = 1;
    ASSERT_TRUE(Open());
    ASSERT_TRUE(PumpUntil([] { return Window()->IsResultShown() == 1; })) << Status();

    const std::vector<std::string> items = RightClick();
    const std::vector<std::string> expected{
        "System Config&uration", "-", "Show &Grid Lines", "Hide &Header", items[4], "&Columns Visible",
        "  [x] &Buy Sell Indicator", "  [x] &Open Close Indicator", "  [x] &Cover Uncover Indicator",
        "  [x] &Participant", "  [x] &User ID", "  [x] &Order Number", "  [x] B&roker Number", "  [x] &Trade Number",
        "  [x] &Trade Qty", "  [x] &Trade Price", "  [x] &Trade Time", "-", "Print P&review", "&Print", "-",
        "&Export", "&Copy"};
    EXPECT_EQ(items, expected);
    CGridCtrl* g = Grid(kPrevTrdTradeGrid);
    RightClick("&Order Number");
    EXPECT_EQ(g->GetColumnWidth(kPtcOrderNumber), 0);
    RightClick("&Order Number");
    EXPECT_EQ(g->GetColumnWidth(kPtcOrderNumber), static_cast<int>(110 * gApp.m_fXFactor));
    RECT shown{};
    g->GetWindowRect(&shown);
    RightClick("Hide &Header");
    RECT hidden{};
    g->GetWindowRect(&hidden);
    EXPECT_EQ(hidden.top - shown.top, 15);
    EXPECT_EQ(hidden.bottom, shown.bottom);
    RightClick("Show &Header");
    RightClick("Show &Grid Lines");
    EXPECT_EQ(g->HasHorzGridLines(), 1);
    EXPECT_EQ(RightClick()[2], "Hide &Grid Lines");

    std::string copied;
    platform::SetClipboardHook({[&](const std::string& text) { copied = text; }, [] { return std::string(); }});
    RightClick("&Copy");
    const std::string title = std::string(47, ' ') + "PREVIOUS TRADES  REPORT\r\n";
    const std::string end = "\r\n" + std::string(47, ' ') + "End of PREVIOUS TRADES  REPORT\r\n";
    ASSERT_EQ(copied.rfind(title, 0), 0u) << copied;
    EXPECT_EQ(copied.substr(copied.size() - end.size()), end);
    EXPECT_NE(copied.find("\r\n\r\n" + std::string(12, ' ')), std::string::npos) << "the body is double-spaced";
    EXPECT_NE(copied.find(std::to_string(m.buys[1])), std::string::npos);
    // The title, six grid lines (1 summary, 4 trades, 1 totals) each after an empty line, an
    // empty line and the end.
    size_t lines = 0;
    for (size_t at = copied.find("\r\n"); at != std::string::npos; at = copied.find("\r\n", at + 1)) ++lines;
    EXPECT_EQ(lines, 15u);

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ptq-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string txt = ExportTo(dir / "trades.TXT");
    const std::string csv = ExportTo(dir / "trades.csv");
    EXPECT_NE(txt.find(std::to_string(m.buys[0]) + std::string(7, ' ')), std::string::npos) << txt;
    EXPECT_EQ(txt.find(","), std::string::npos);
    EXPECT_NE(csv.find(std::string(6, ' ') + ","), std::string::npos) << csv;

    // Preview and print through the print view.
    int previews = 0;
    platform::SetPrintPreviewHook([&](const platform::PrintPreviewRecord& r) {
        ++previews;
        EXPECT_FALSE(r.pages.empty());
        return IDCANCEL;
    });
    RightClick("Print P&review");
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(PreviewedList().front(), "PREVIOUS TRADES REPORT");
    EXPECT_EQ(PreviewedList()[1], "End of PREVIOUS TRADES  REPORT");

    // An export to a folder that is not there: a box naming the file.
    platform::ClearMessageBoxRecords();
    const std::filesystem::path nowhere = dir / "gone" / "trades.txt";
    ExportTo(nowhere);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find(nowhere.string()), std::string::npos) << Boxes()[0];
    std::filesystem::remove_all(dir);
}

// The secondary window (type 34) made by the factory and filled by a model: its grids; a digit and
// the keypad Enter go to the trade window, the main Enter not; once the inquiry window's next
// Enter has deleted that model, its keys and clicks do nothing.
TEST_F(PreviousTrades, TheDisplayWindowLetsGoOfADeletedModel) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const Made m = MakeTrades(futures[0], 5, 1);
    ASSERT_NO_FATAL_FAILURE(WatchRows({futures[0].token}));
    gApp.m_bDisablePrimary = 1;
    ASSERT_TRUE(Open());
    ASSERT_TRUE(PumpUntil([] { return Window()->IsResultShown() == 1; })) << Status();
    CAppFactory factory;
    ASSERT_NE(factory.CreatePrevTrades(1), nullptr);
    auto* display = dynamic_cast<CPrevTrades*>(gApp.GetWindow(WT_PREVIOUS_TRADES, 0));
    ASSERT_NE(display, nullptr);
    display->GetFrame()->ShowChild(SW_HIDE);
    gApp.SetWindowFree(WT_PREVIOUS_TRADES, 0, TRUE);
    CPrimaryOTInq* model = Window()->GetModel();
    ASSERT_EQ(model->ShowTradesWindowFO(model->m_ContractText, model->m_Totals, model->m_TradeStats, model->m_FORows,
                                        model->m_nSecurityStatus, 0),
              1);
    EXPECT_EQ(display->GetModel(), model);
    EXPECT_EQ(display->GetNumericId(), 34001);
    auto cell = [&](UINT grid, int row, int column) { return Trim(display->Grid(grid)->GetItemText(row, column)); };
    EXPECT_EQ(cell(kPrevTrdTradeGrid, 0, 6), std::to_string(m.buys[0])) << "trade number in column 6";
    EXPECT_EQ(cell(kPrevTrdTradeGrid, 3, 6), std::to_string(m.buys[3]));
    EXPECT_EQ(cell(kPrevTrdTradeGrid, 0, 5), "CLIENT1") << "a client trade shows its account";
    EXPECT_EQ(cell(kPrevTrdSummaryGrid, 0, 2), futures[0].symbol);
    EXPECT_EQ(display->Grid(kPrevTrdTradeGrid)->GetColumnTitle(4), "Order No.");
    const std::string title = display->GetLabel(0)->GetWindowTextString();
    EXPECT_EQ(title.rfind(std::string(21, ' ') + "Previous  Trades  as  of  ", 0), 0u) << title;
    EXPECT_LE(SecondsFromExchangeClock(title), 2) << title;

    auto* trade = dynamic_cast<CMDIChildView*>(gApp.GetWindow(WT_TRADE_WINDOW, 0));
    trade->GetFrame()->ShowChild(SW_SHOW);
    ASSERT_TRUE(PumpUntil([] { return CUtility::GetTopWindowOfKind(WT_TRADE_WINDOW) != nullptr; }));
    CTradeKeysStandIn::Keys().clear();
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        display->Grid(kPrevTrdTradeGrid)->SetFocus();
        platform::PumpMessages();
        mwtest::Press(key, mods, display->GetFrame()->GetSafeWidget());
        platform::PumpMessages();
    };
    // Digits of the main keyboard and the keypad Enter (flags 0x11C) go to the trade window; the
    // keypad's digits and the main Enter do not.
    using K = CTradeKeysStandIn::Key;
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::vector<K> handed;
    } keys[] = {
        {"a digit", Qt::Key_7, Qt::NoModifier, {{'7', 0}}},
        {"a keypad digit", Qt::Key_7, Qt::KeypadModifier, {}},
        {"the main Enter", Qt::Key_Return, Qt::NoModifier, {}},
        {"the keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, {{VK_RETURN, 0}}},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        CTradeKeysStandIn::Keys().clear();
        press(k.key, k.mods);
        EXPECT_EQ(CTradeKeysStandIn::Keys(), k.handed);
    }
    press(Qt::Key_PageDown);
    EXPECT_EQ(cell(kPrevTrdTradeGrid, 0, 6), std::to_string(m.buys[4])) << "the model pages the window";

    // The inquiry window's next Enter deletes that model: the window's keys page nothing.
    trade->GetFrame()->ShowChild(SW_HIDE);
    Window()->GetFrame()->ShowChild(SW_SHOW);
    KeyInTrades(Qt::Key_Escape);
    ASSERT_EQ(Window()->IsResultShown(), 0);
    ASSERT_NO_FATAL_FAILURE(TypeContract(futures[0]));
    KeyIn(Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([] { return Window()->IsResultShown() == 1; })) << Status();
    EXPECT_EQ(display->GetModel(), nullptr);
    const std::string shownBefore = cell(kPrevTrdTradeGrid, 0, 6);
    press(Qt::Key_PageUp);
    press(Qt::Key_Home);
    EXPECT_EQ(cell(kPrevTrdTradeGrid, 0, 6), shownBefore);
    const size_t initiated = Initiated().size();
    const RECT r = display->Grid(kPrevTrdTradeGrid)->GetCellRect(0, 1);
    QTest::mouseClick(display->Grid(kPrevTrdTradeGrid)->ClientWidget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    platform::PumpMessages();
    EXPECT_EQ(Initiated().size(), initiated);
}

// The secondary window (type 34) shows a client trade's account and, for a pro trade, the member
// id, whatever the pro order's account field held.
TEST_F(PreviousTrades, TheDisplayWindowShowsAClientsAccountAndAProTradesMember) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    struct Case {
        const char* name;
        const char* account;
        int16_t proClient;  // as the host's order carries it: 1 client, 2 pro
        const char* shown;
    } cases[] = {
        {"a client trade", "CLIENT1", 1, "CLIENT1"},
        {"another client's trade", "CLIENT3", 1, "CLIENT3"},
        {"a pro trade of the member's account", "M0001", 2, "M0001"},
        {"a pro trade with no account", "", 2, "M0001"},
    };
    std::vector<int32_t> fills;
    for (size_t i = 0; i < std::size(cases); ++i) {
        testhost::OrderSpec own =
            crossedorders::DealerOrder(futures[0], 1, 50, 10000 + 5 * static_cast<int32_t>(i), cases[i].account);
        own.proClient = cases[i].proClient;
        ASSERT_GT(host.PlaceOrder(own), 0);
        const size_t before = host.Trades().size();
        ASSERT_GT(host.PlaceOrder(crossedorders::CounterOrder(own)), 0);
        ASSERT_GT(host.Trades().size(), before);
        fills.push_back(host.Trades().back().fillNumber);
    }
    ASSERT_TRUE(PumpUntil([&] {
        std::vector<ldb_order_info> rows;
        if (gApp.m_pDB->GetDisplayRecordsForPrvTrdVList(rows) != 0) return false;
        return std::all_of(fills.begin(), fills.end(), [&](int32_t f) {
            return std::any_of(rows.begin(), rows.end(), [f](const ldb_order_info& r) { return r.lFillNumber == f; });
        });
    }));
    ASSERT_NO_FATAL_FAILURE(WatchRows({futures[0].token}));
    gApp.m_bDisablePrimary = 1;
    ASSERT_TRUE(Open());
    ASSERT_TRUE(PumpUntil([] { return Window()->IsResultShown() == 1; })) << Status();
    CAppFactory factory;
    ASSERT_NE(factory.CreatePrevTrades(1), nullptr);
    auto* display = dynamic_cast<CPrevTrades*>(gApp.GetWindow(WT_PREVIOUS_TRADES, 0));
    ASSERT_NE(display, nullptr);
    display->GetFrame()->ShowChild(SW_HIDE);
    gApp.SetWindowFree(WT_PREVIOUS_TRADES, 0, TRUE);
    CPrimaryOTInq* model = Window()->GetModel();
    ASSERT_EQ(model->ShowTradesWindowFO(model->m_ContractText, model->m_Totals, model->m_TradeStats, model->m_FORows,
                                        model->m_nSecurityStatus, 0),
              1);
    EXPECT_EQ(display->GetModel(), model);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const int row = static_cast<int>(i);
        ASSERT_EQ(Trim(display->Grid(kPrevTrdTradeGrid)->GetItemText(row, 6)), std::to_string(fills[i]));
        EXPECT_EQ(Trim(display->Grid(kPrevTrdTradeGrid)->GetItemText(row, 5)), cases[i].shown);
    }
}

// F8 over a traded future on a 1280 x 1024 screen: every shown column of the trades and their
// totals lies inside the window with its title and its widest text ("uy/Se", "en/Clc" were all of
// Buy/Sell and Open/Close; Trade Time and GiveUp Flag were past the edge once the titles had
// room), and each total has a title over it.
TEST(PreviousTradesWideScreen, EveryColumnAndItsTextLieInsideTheWindowAt1280) {
    childsession::ExpectPassesOnScreen("1280x1024", "PreviousTrades.EveryColumnAndItsTextLieInsideTheWindow");
}

TEST_F(PreviousTrades, EveryColumnAndItsTextLieInsideTheWindow) {
    if (std::getenv("ZORTCO_PINNED_SCREEN") == nullptr) GTEST_SKIP() << "run by PreviousTradesWideScreen on its screen";
    gApp.InitScreenScale();  // as the program's start takes the screen
    ASSERT_FLOAT_EQ(gApp.m_fXFactor, 1.6f) << "the pinned screen";
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    MakeTrades(futures[0], 5, 2);
    ASSERT_NO_FATAL_FAILURE(WatchRows({futures[0].token}));
    gApp.m_bDisablePrimary = 1;
    ASSERT_TRUE(Open());
    ASSERT_TRUE(PumpUntil([] { return Window()->IsResultShown() == 1; })) << Status();
    const std::pair<UINT, const char*> grids[] = {{kPrevTrdTradeGrid, "trades"}, {kPrevTrdTotalsGrid, "totals"}};
    for (const auto& [id, name] : grids)
        for (const std::string& cut : gridfit::CutColumns(Grid(id), Window(), name)) ADD_FAILURE() << cut;
    CGridCtrl* totals = Grid(kPrevTrdTotalsGrid);
    EXPECT_TRUE(totals->IsHeaderVisible());
    for (int c = 0; c < totals->GetColumnCount(); ++c) EXPECT_FALSE(totals->GetColumnTitle(c).empty()) << c;
}

// The report of an empty page (a contract without trades: the host's answer of no records) and of
// a full one, byte for byte: the copy (TAB, CR LF), the exports ("TXT": seven blanks; ".csv": six
// blanks and a comma) and what print and preview hand the print view (six blanks). A grid gives
// the cells inside its width, each padded to its column's longest text; the buys' values are the
// turnover with the contract's multiplier.
TEST_F(PreviousTrades, TheReportOfAnEmptyAndAFullPageByteForByte) {
    ASSERT_NO_FATAL_FAILURE(LogOnControl());
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ptq-report-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    struct Outputs {
        std::string copy, txt, csv;
        std::vector<std::string> print, preview;
    };
    auto outputs = [&] {
        Outputs o;
        platform::SetClipboardHook({[&](const std::string& text) { o.copy = text; }, [] { return std::string(); }});
        RightClick("&Copy");
        o.txt = ExportTo(dir / "page.TXT");
        o.csv = ExportTo(dir / "page.csv");
        // While the print view prints, the menu offers neither print item.
        std::vector<std::string> whilePrinting;
        platform::SetPrintPreviewHook([&](const platform::PrintPreviewRecord& r) {
            EXPECT_EQ(r.title, "PREVIOUS TRADES REPORT");
            if (whilePrinting.empty()) whilePrinting = RightClick();
            return IDCANCEL;
        });
        platform::SetPrintDialogHook([&](PrintDialogChoice*) {
            o.print = CPrintView::Get().m_Lines;
            return IDCANCEL;
        });
        RightClick("&Print");
        RightClick("Print P&review");
        o.preview = PreviewedList();
        platform::SetPrintPreviewHook(nullptr);
        platform::SetPrintDialogHook(nullptr);
        EXPECT_NE(std::find(whilePrinting.begin(), whilePrinting.end(), "(g) &Print"), whilePrinting.end());
        EXPECT_NE(std::find(whilePrinting.begin(), whilePrinting.end(), "(g) Print P&review"), whilePrinting.end());
        return o;
    };
    using Rows = std::vector<std::vector<std::string>>;
    auto join = [](const std::vector<std::string>& cells, const std::string& separator) {
        std::string line = std::string(12, ' ');
        for (size_t i = 0; i < cells.size(); ++i) line += (i != 0 ? separator : "") + cells[i];
        return line;
    };
    auto report = [&](const Rows& rows, const std::string& separator) {
        std::string text = std::string(47, ' ') + "PREVIOUS TRADES  REPORT\r\n";
        for (const auto& row : rows) text += "\r\n" + join(row, separator) + "\r\n";
        return text + "\r\n" + std::string(47, ' ') + "End of PREVIOUS TRADES  REPORT\r\n";
    };
    auto printed = [&](const Rows& rows) {
        std::vector<std::string> lines{"PREVIOUS TRADES REPORT", "End of PREVIOUS TRADES  REPORT", ""};
        for (const auto& row : rows) {
            lines.emplace_back();
            lines.push_back(join(row, std::string(6, ' ')));
        }
        return lines;
    };
    auto enter = [&](const testhost::ContractLine& c) {
        ASSERT_TRUE(Shown());
        ASSERT_NO_FATAL_FAILURE(TypeContract(c));
        ASSERT_NO_FATAL_FAILURE(TypeInto(kPtqMemberField, "M0001"));
        KeyIn(Qt::Key_Return);
        ASSERT_TRUE(PumpUntil([] { return Window()->IsResultShown() == 1; })) << Status();
    };
    // The summary's twelve cells, the trade grid's twelve and the totals' eight: the window spans
    // the screen as its layout places it, so no column lies past its width.
    const std::vector<std::string> noTrade(12, "");
    const Rows empty{{"N", "FUTIDX", futures[1].symbol, "", ExpiryText(futures[1]), "", "", "O", "0.00", "0", "", "0"},
                     noTrade,
                     noTrade,
                     noTrade,
                     noTrade,
                     {"0", "0", "0.00", "0.00", "0", "0", "0.00", "0.00"}};

    ASSERT_TRUE(Open());
    ASSERT_NO_FATAL_FAILURE(enter(futures[1]));
    const Outputs none = outputs();

    // Two buys of 50 at 100.00 and 100 at 100.05, a sell of 150 at 100.10.
    const Made m = MakeTrades(futures[0], 2, 1, false);
    KeyInTrades(Qt::Key_Escape);
    ASSERT_NO_FATAL_FAILURE(enter(futures[0]));
    ASSERT_EQ(Trades().size(), 3u);
    const std::string time = Cell(kPrevTrdSummaryGrid, 0, 10);
    EXPECT_EQ(time.size(), 5u) << time;
    auto order = [&](int32_t fill, int16_t side) {
        for (const testhost::HostTrade& t : host.Trades())
            if (t.fillNumber == fill) {
                char text[32];
                std::snprintf(text, sizeof text, "%.0f", side == 1 ? t.buyOrder : t.sellOrder);
                return std::string(text);
            }
        return std::string("?");
    };
    const std::vector<int32_t> fills{m.buys[0], m.buys[1], m.sells[0]};
    size_t tradeWidth = 0;
    for (int32_t f : fills) tradeWidth = std::max(tradeWidth, std::to_string(f).size());
    auto padded = [](const std::string& text, size_t width) {
        return text + std::string(width - std::min(width, text.size()), ' ');
    };
    // The contract's traded quantity is the host market's; each trade's time is the clock's.
    Rows full{{"N", "FUTIDX", futures[0].symbol, "", ExpiryText(futures[0]), "", "", "O", "100.10", "150", time,
               Cell(kPrevTrdSummaryGrid, 0, 11)}};
    const char* const qty[] = {"50 ", "100", "150"};
    const char* const price[] = {"100.00", "100.05", "100.10"};
    for (size_t i = 0; i < 3; ++i)
        full.push_back({i < 2 ? "B" : "S", "O", "U", "", "25", order(fills[i], i < 2 ? 1 : 2), "CLIENT1",
                        padded(std::to_string(fills[i]), tradeWidth), qty[i], price[i],
                        Grid(kPrevTrdTradeGrid)->GetItemText(static_cast<int>(i), 10), " "});
    full.push_back({" ", " ", " ", "", "  ", std::string(16, ' '), std::string(7, ' '), std::string(tradeWidth, ' '),
                    "   ", std::string(6, ' '), std::string(5, ' '), " "});
    full.push_back({"2", "150", "1500500.00", "100.03", "1", "150", "1501500.00", "100.10"});
    const Outputs page = outputs();

    const struct {
        const char* name;
        const Outputs& got;
        const Rows& rows;
    } cases[] = {{"empty", none, empty}, {"full", page, full}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got.copy, report(c.rows, "\t"));
        EXPECT_EQ(c.got.txt, report(c.rows, std::string(7, ' ')));
        EXPECT_EQ(c.got.csv, report(c.rows, std::string(6, ' ') + ","));
        EXPECT_EQ(c.got.print, printed(c.rows));
        EXPECT_EQ(c.got.preview, printed(c.rows));
    }
    std::filesystem::remove_all(dir);
}

// Ctrl+Down in the "For" field opens the pick-a-client dialog without stepping the field's list;
// OK puts the chosen client there, Cancel leaves the field as it was.
TEST_F(PreviousTrades, CtrlDownInForPicksAClient) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    InstallClientMasterDialogs();
    oetest::AddClientAccount("PICK1", "PART100", "ABCDE1234F");
    ASSERT_TRUE(Open());
    std::string whilePicking;
    auto pick = [&](int button) {
        return modaltest::PickClient(
            [&] {
                Window()->GetControl(kPtqAccountField)->SetFocus();
                platform::PumpMessages();
                KeyIn(Qt::Key_Down, Qt::ControlModifier);
            },
            [] { return Window()->FieldText(kPtqAccountField); }, button, &whilePicking);
    };
    ASSERT_TRUE(pick(IDOK));
    EXPECT_EQ(whilePicking, "ALL") << "Ctrl+Down only opens the list";
    ASSERT_TRUE(PumpUntil([] { return Window()->FieldText(kPtqAccountField) == "PICK1"; }))
        << Window()->FieldText(kPtqAccountField);
    QApplication::setActiveWindow(main->MainWindow());
    platform::PumpMessages();
    EXPECT_EQ(FocusedEntry(), kPtqAccountField);
    ASSERT_TRUE(pick(IDCANCEL));
    platform::PumpMessages();
    EXPECT_EQ(whilePicking, "PICK1");
    EXPECT_EQ(Window()->FieldText(kPtqAccountField), "PICK1") << "a cancelled pick keeps the dealer's account";
    InstallClientDialogs(nullptr);
}

}  // namespace
}  // namespace ptqtest
