// The dealer's trade rows in the local database and the traded quantities the market watches
// show, as the running terminal keeps them: dealer 25 logs on through the logon window, trades
// against another member's resting order at the test host on loopback, and the host's 2222,
// 2282 and 2287 reach the helper through the message server's thread and the real dispatch.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "net/netmessages.h"
#include "orders/order.h"
#include "orders/othosthelperfo.h"
#include "testhost/orderbook.h"
#include "tests/common/app_log.h"
#include "tests/common/pump_until.h"
#include "tests/orders/trading_app_fixture.h"
#include "tests/orders/typed_wnd.h"

using orderstest::CTypedWnd;
using testhost::Bytes;

namespace {

using orderstest::kTradesOtherUser;
using orderstest::RowsOfFill;
using orderstest::RowsWhere;

class LocalTradesTest : public orderstest::TradingAppFixture {
protected:
    void SetUp() override {
        TradingAppFixture::SetUp();
        if (HasFatalFailure()) return;
        // The logon makes the real message window, which shows the trade lines.
        CMessageWindow::Register();
    }
    void TearDown() override {
        watches.clear();
        TradingAppFixture::TearDown();
    }

    void LogOnAndFindFuture() {
        LogOn();
        if (HasFatalFailure()) return;
        future = AFuture();
    }
    CTypedWnd& Watch() {
        watches.push_back(std::make_unique<CTypedWnd>(WT_MARKET_WATCH));
        return *watches.back();
    }

    static double OrderNumber(const Bytes& m) {
        const uint64_t bits = ReadBE64(m.data() + 40);
        double n = 0;
        std::memcpy(&n, &bits, sizeof n);
        return n;
    }

    static std::vector<ldb_order_info> Rows(double orderNumber) {
        return RowsWhere([&](const ldb_order_info& r) { return r.dOrderNumber == orderNumber; });
    }
    static std::vector<ldb_auction_order_info> AuctionRowsOfFill(int32_t fill) {
        LdbAuctionOrderList all;
        gApp.m_pDB->GetAuctionOrderTradeInfo(all, 1);
        std::vector<ldb_auction_order_info> out;
        for (const auto& r : all)
            if (r != nullptr && r->lFillNumber == fill) out.push_back(*r);
        return out;
    }
    // The message handed to the message server's thread again, as the routing hands it a message
    // the host sends a second time.
    static void Resend(Bytes m) {
        CUtility::SwapHeader(m.data());
        const HWND handler = gApp.GetWindowHandle(WT_MESSAGE_SERVER_THREAD_HANDLER, 0);
        ASSERT_TRUE(gApp.m_Utility.PostToWindow(handler, WM_HOST_DATA, 1, m.data(), static_cast<WORD>(m.size())));
    }
    bool SendNotice(int16_t code, int32_t fill, int32_t newQuantity = 0, char book = 0) {
        testhost::TradeNotice n;
        n.code = code;
        n.fillNumber = fill;
        n.side = 1;
        n.newQuantity = newQuantity;
        n.bookDigit = book;
        return host.SendTradeNotice(n);
    }
    std::vector<std::unique_ptr<CTypedWnd>> watches;
};

int CancelLinesShown() {
    int n = 0;
    for (const std::string& line : orderstest::ShownPaneLines()) n += line.find("Trade Cancelled") != std::string::npos;
    return n;
}

int CountIf(const std::vector<ldb_order_info>& rows, int16_t kind, int16_t latest) {
    int n = 0;
    for (const ldb_order_info& r : rows) n += r.iOrderTradeStatus == kind && r.iLatestStatus == latest;
    return n;
}

}  // namespace

// Two trades of 50 and 25, the second modified to 20 and then cancelled: every change reaches the
// watch as the totals after it, a resent confirmation changes nothing, and the next logon's
// rebuild from the stored rows gives the totals the watch was last told.
TEST_F(LocalTradesTest, TradesSupersedeTheirRowsAndMoveTheTotalsAsTheRebuildCountsThem) {
    LogOnAndFindFuture();
    CTypedWnd& watch = Watch();

    RestSell(50);
    const Bytes first = Buy(50);
    ASSERT_TRUE(PumpUntil([&] { return watch.Updates().size() == 1; }));

    // The order's row is superseded by the trade (kind 11, the latest trade row) and by the
    // order's own new state: fully traded, nothing left, still its one latest order row.
    const std::vector<ldb_order_info> rows = Rows(OrderNumber(first));
    EXPECT_EQ(CountIf(rows, 1, 0), 1) << "the confirmed row, superseded";
    EXPECT_EQ(CountIf(rows, 11, 2), 1);
    EXPECT_EQ(CountIf(rows, 4, 1), 1) << "the order's new latest row";
    int latestOrderRows = 0;
    for (const ldb_order_info& r : rows) {
        latestOrderRows += r.iLatestStatus == 1;
        if (r.iOrderTradeStatus == 11) {
            EXPECT_EQ(r.lFillNumber, Fill(first));
            EXPECT_EQ(r.lFillQty, 50);
            EXPECT_EQ(r.iBuySell, 1);
            EXPECT_EQ(r.iTradeIndicator, 1) << "a trade of an order the terminal holds";
        }
        if (r.iOrderTradeStatus == 4) {
            EXPECT_EQ(r.lTotalVolRemaining, 0);
        }
    }
    EXPECT_EQ(latestOrderRows, 1);

    // The host sends the confirmation again: it is known, and stored and counted once.
    Resend(first);
    ASSERT_TRUE(PumpUntil([] { return ApplicationLogText().find("Error# 2222") != std::string::npos; }));
    EXPECT_EQ(RowsOfFill(Fill(first)).size(), 1u);

    RestSell(25);
    const Bytes second = Buy(25);
    ASSERT_TRUE(PumpUntil([&] { return watch.Updates().size() == 2; }));

    // 2287: the second trade from 25 to 20; 2282: then cancelled.
    ASSERT_TRUE(SendNotice(2287, Fill(second), 20));
    ASSERT_TRUE(PumpUntil([&] { return watch.Updates().size() == 3; }));
    ASSERT_TRUE(SendNotice(2282, Fill(second)));
    ASSERT_TRUE(PumpUntil([&] { return watch.Updates().size() == 4; }));

    const std::vector<double> bought = {50, 75, 70, 50};
    const std::vector<TRDQTY_UPDATE> updates = watch.Updates();
    for (size_t i = 0; i < updates.size(); ++i) {
        SCOPED_TRACE("update " + std::to_string(i));
        EXPECT_EQ(updates[i].lToken, future.lToken);
        EXPECT_EQ(updates[i].dBought, bought[i]);
        EXPECT_EQ(updates[i].dSold, 0.0);
    }

    // The second trade's history: the confirmation, the modification and the cancellation, each
    // superseding the one before; only the cancellation is the latest.
    const std::vector<ldb_order_info> fill = RowsOfFill(Fill(second));
    ASSERT_EQ(fill.size(), 3u);
    EXPECT_EQ(CountIf(fill, 11, 0), 1);
    EXPECT_EQ(CountIf(fill, 12, 0), 1);
    EXPECT_EQ(CountIf(fill, 13, 2), 1);
    for (const ldb_order_info& r : fill) {
        if (r.iOrderTradeStatus == 12) {
            EXPECT_EQ(r.lFillQty, 20);
        }
    }

    // A cancellation heard again takes nothing off a second time (its line is shown all the same).
    ASSERT_TRUE(PumpUntil([] { return CancelLinesShown() == 1; }));
    ASSERT_TRUE(SendNotice(2282, Fill(second)));
    ASSERT_TRUE(PumpUntil([&] { return CancelLinesShown() == 2; }));
    EXPECT_EQ(RowsOfFill(Fill(second)).size(), 3u);

    EXPECT_EQ(watch.Updates().size(), 4u);

    // (The stand-in is no market watch the sign-off could save.)
    watches.clear();
    SignOff();
    LogOn();
    TRDQTYDATA totals{-1, -1};
    ASSERT_EQ(LookupTradedQty(future.lToken, &totals), 1);
    EXPECT_EQ(totals.dBought, 50.0);
    EXPECT_EQ(totals.dSold, 0.0);
}

TEST_F(LocalTradesTest, AUserOfCategoryThreeHasTheTradeStoredButNoTotals) {
    testhost::SignOnValues category3;
    category3.memberCategory = 3;
    host.SetSignOnValues(25, category3);
    LogOnAndFindFuture();
    CTypedWnd& watch = Watch();

    RestSell(50);
    const Bytes trade = Buy(50);
    ASSERT_EQ(RowsOfFill(Fill(trade)).size(), 1u);
    platform::PumpMessages();
    EXPECT_TRUE(watch.Updates().empty());
    TRDQTYDATA totals{-1, -1};
    EXPECT_EQ(LookupTradedQty(future.lToken, &totals), 0);
    EXPECT_EQ(totals.dBought, -1);
}

// An auction-book trade whose order the terminal holds no row of is kept as the regular books
// keep theirs (a latest kind-11 row), so its cancellation finds it.
TEST_F(LocalTradesTest, AnAuctionTradeWithoutItsOrderRowIsStoredAndItsCancellationSupersedesIt) {
    LogOnAndFindFuture();
    RestSell(50);
    Bytes trade = Buy(50);
    trade[166] = '7';
    Resend(trade);
    ASSERT_TRUE(PumpUntil([&] { return AuctionRowsOfFill(Fill(trade)).size() == 1; }));
    const ldb_auction_order_info stored = AuctionRowsOfFill(Fill(trade)).front();
    EXPECT_EQ(stored.iOrderTradeStatus, 11);
    EXPECT_EQ(stored.iLatestStatus, 2);
    EXPECT_EQ(stored.lFillQty, 50);
    EXPECT_EQ(stored.iTradeIndicator, 2) << "no local order row";
    EXPECT_STREQ(stored.cSeries, "GS");

    // Heard again, it is known in its own table; the cancellation, which comes after it, finds
    // the one trade row.
    Resend(trade);
    ASSERT_TRUE(SendNotice(2282, Fill(trade), 0, '7'));
    ASSERT_TRUE(PumpUntil([&] {
        for (const ldb_auction_order_info& r : AuctionRowsOfFill(Fill(trade)))
            if (r.iOrderTradeStatus == 13) return true;
        return false;
    }));
    ASSERT_EQ(AuctionRowsOfFill(Fill(trade)).size(), 2u);
    for (const ldb_auction_order_info& r : AuctionRowsOfFill(Fill(trade)))
        EXPECT_EQ(r.iLatestStatus, r.iOrderTradeStatus == 13 ? 2 : 0) << "kind " << r.iOrderTradeStatus;
}

// A trade the terminal has no row of (done while it was signed off, and gone from the host's
// message area, as a trade of an earlier message day): its cancellation stores nothing and says
// so in the application log, and the dealer still sees the line.
TEST_F(LocalTradesTest, AChangeOfATradeWithoutItsRowIsLoggedAndStillShown) {
    // The dealer's own order rests at the host before the logon; another member takes it.
    testhost::OrderSpec own;
    LogOnAndFindFuture();
    SignOff();
    own.token = future.lToken;
    own.side = 1;
    own.volume = 50;
    own.price = 10000;
    own.userId = 25;
    own.brokerId = "M0001";
    own.account = "CLIENT1";
    ASSERT_GT(host.PlaceOrder(own), 0);
    testhost::OrderSpec taker = own;
    taker.side = 2;
    taker.userId = kTradesOtherUser;
    taker.brokerId = "M0002";
    taker.account = "OTHER01";
    ASSERT_GT(host.PlaceOrder(taker), 0);
    const std::vector<Bytes> trades = DealerTrades();
    ASSERT_FALSE(trades.empty());
    const int32_t fill = Fill(trades.back());
    host.ClearUserMessages();

    LogOn();
    // The logon's message download replays what the host kept; the notice comes after it, or the
    // download could bring it a second time.
    ASSERT_TRUE(PumpUntil([] { return gApp.m_bDownloadRunning.load() == 0; }));
    ASSERT_TRUE(RowsOfFill(fill).empty());
    ASSERT_TRUE(SendNotice(2282, fill));
    const std::string logged = "Trade row of transaction 2282, fill " + std::to_string(fill) + " not stored";
    ASSERT_TRUE(PumpUntil([&] { return ApplicationLogText().find(logged) != std::string::npos; }));
    ASSERT_TRUE(PumpUntil([] { return CancelLinesShown() == 1; }));
    EXPECT_TRUE(RowsOfFill(fill).empty());
}
