// The treasury-bill market-by-price window as a dealer meets it: Ctrl+Alt+F6 over the treasury-bill
// future's watch row, the real inquiry helper asking the test host, the real window showing each
// price as quote, value price and yield, following the host's broadcasts through the UI helper;
// its commands through its real context menu, its view state, orders and reports.
#include <QTest>

#include "depth/tbillmbp.h"
#include "orderentry/orderwindow.h"
#include "orderentry/otinitiator.h"
#include "orderentry/otinitiatorimpl.h"
#include "platform/printpreview.h"
#include "printing/printview.h"
#include "tests/depth/mbp_fixture.h"
#include "tests/common/print_view_list.h"

using namespace mbptest;

namespace {

constexpr int32_t kTBill = 70005;  // TBILIVA, "FUTIRT", lot 2000

class TBillMbp : public MbpFixture {
protected:
    void SetUp() override {
        MbpFixture::SetUp();
        C91TBillMBP::Register();
        DeleteOTInitiator();
        COrderWindow::Register();
        COTInitiatorImpl::Install();
    }
    void TearDown() override {
        platform::SetPopupMenuHook(nullptr);
        platform::SetFileDialogHook(nullptr);
        platform::SetPrintPreviewHook(nullptr);
        DeleteOTInitiator();
        InstallOTInitiatorMaker(nullptr);
        MbpFixture::TearDown();
        for (const char* name : {"C91TBillMBP", "COrderWindow"}) CAppFactory::UnregisterClass(name);
    }
    // Logged on with the treasury-bill future in row 0 and the first index future in row 1.
    void LogOnWithTBill() {
        spec = testhost::MarketSpecAhead(30);
        spec.assets = 2;
        spec.expiries = 1;
        spec.strikes = 1;
        spec.firstStrike = 201;
        spec.orderEntryContracts = true;
        market = testhost::GenerateMarket(spec);
        // A bill future of multiplier 1000 (the generated assets' is 100).
        auto hostMarket = testhost::BuildHostMarket(spec);
        for (auto& a : hostMarket.assets)
            if (a.token == 1) a.multiplier = 1000;
        host.SetMarket(hostMarket);
        ASSERT_TRUE(LogOn());
        watch = Watch(0);
        ASSERT_NE(watch, nullptr);
        grid = watch->GetGrid();
        list = std::make_unique<CSecurityListStandIn>();
        ASSERT_TRUE(list->SetTo(watch, {kTBill, kFuture}, 0));
        list->Select({});
        ASSERT_TRUE(PumpUntil([&] { return grid->GetRowData(watch->RowAtPosition(1), kMwAttrToken) == kFuture; }));
        gApp.m_bDisablePrimary = 1;
        ASSERT_NE(TBill(), nullptr) << "the logon made the hidden window";
        broadcast.Open(host);
        QApplication::setActiveWindow(main->MainWindow());
    }
    static C91TBillMBP* TBill() { return dynamic_cast<C91TBillMBP*>(gApp.GetWindow(WT_TBILL_MBP, 0)); }
    // Ctrl+Alt+F6 over a watch row.
    void CtrlAltF6(int position) {
        grid->SelectRow(watch->RowAtPosition(position), 1);
        grid->SetFocus();
        platform::PumpMessages();
        Press(Qt::Key_F6, Qt::ControlModifier | Qt::AltModifier, grid->GetSafeWidget());
        platform::PumpMessages();
    }
    // Three buy levels (94.25; 94.00 of two orders; 92.00) and one offer at 100.00; the day's trades
    // 2000 at an average of 94.00, the highest 94.00, no lowest.
    C91TBillMBP* OpenTBill() {
        Rest(kTBill, 1, 2000, 9425);
        Rest(kTBill, 1, 2000, 9400);
        Rest(kTBill, 1, 4000, 9400);
        Rest(kTBill, 1, 2000, 9200);
        Rest(kTBill, 2, 2000, 10000);
        host.EditMarketData(kTBill, 1, [](testhost::TokenMarketData& d) {
            d.volume = 2000;
            d.averagePrice = 9400;
            d.lastPrice = 9400;
            d.high = 9400;
            d.low = 0;
        });
        CtrlAltF6(0);
        C91TBillMBP* w = TBill();
        EXPECT_TRUE(PumpUntil([&] { return Shown(w) && Cell(w, kMbpBuyGrid, 0, 4) == "94.25"; }));
        return w;
    }
    static std::string Mark(CMBP* w, UINT id, int row, int column) {
        CGridCtrl* g = w->Grid(id);
        if (!g->IsItemMarked(row, column)) return "plain";
        const COLORREF bk = g->GetItemMarkBkColor(row, column);
        return bk == w->Colours().c[2] ? "up" : bk == w->Colours().c[3] ? "down" : "plain";
    }
    static int Top(CMBP* w, UINT id) {
        RECT r{};
        w->Grid(id)->GetWindowRect(&r);
        w->ScreenToClient(&r);
        return static_cast<int>(r.top);
    }
    static QPoint CellPoint(CGridCtrl* g, int row, int column) {
        const RECT r = g->GetCellRect(row, column);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    std::vector<std::string> RightClick(CMBP* w, const std::string& choose = {}) {
        return ContextMenuAt(w->Grid(kMbpBuyGrid), 0, 1, choose);
    }
    static COrderWindow* Order() { return dynamic_cast<COrderWindow*>(gApp.GetWindow(WT_ORDER_WINDOW, 0)); }
    static bool OrderShown() { return Order() != nullptr && Order()->GetFrame()->IsWindowVisible(); }
};

}  // namespace

// The host's answer as quote, value price and yield on each side; the price table and the two
// traded values; three buy levels leave rows 3 and 4 blank; the window's id beside the
// market-by-price windows'.
TEST_F(TBillMbp, CtrlAltF6ShowsEachPriceAsQuoteValuePriceAndYield) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithTBill());
    C91TBillMBP* w = OpenTBill();
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(DepthRequests().empty()) << "the 1020 went to the host";
    // Value price 0.25 q + 75 and yield (100 - P) / P x 365 / 91 x 100, to the nearest hundredth.
    const struct {
        const char* what;
        UINT grid;
        int row;
        const char *quote, *value, *yield, *quantity, *orders;
    } levels[] = {
        {"best buy", kMbpBuyGrid, 0, "94.25", "98.56", "5.85", "2000", "1"},
        {"second buy, two orders", kMbpBuyGrid, 1, "94.00", "98.50", "6.11", "6000", "2"},
        {"third buy: 8.19, not the truncated 8.18", kMbpBuyGrid, 2, "92.00", "98.00", "8.19", "2000", "1"},
        {"best sell at the face value", kMbpSellGrid, 0, "100.00", "100.00", "0.00", "2000", "1"},
    };
    for (const auto& l : levels) {
        SCOPED_TRACE(l.what);
        const bool buy = l.grid == kMbpBuyGrid;
        EXPECT_EQ(Cell(w, l.grid, l.row, buy ? 4 : 0), l.quote);
        EXPECT_EQ(Cell(w, l.grid, l.row, 2), l.value);
        EXPECT_EQ(Cell(w, l.grid, l.row, buy ? 3 : 1), l.yield);
        EXPECT_EQ(Cell(w, l.grid, l.row, buy ? 1 : 3), l.quantity);
        EXPECT_EQ(Cell(w, l.grid, l.row, buy ? 0 : 4), l.orders);
    }
    for (int r : {3, 4})
        for (int c = 0; c < 5; ++c) EXPECT_EQ(Cell(w, kMbpBuyGrid, r, c), "") << "buy row " << r << " column " << c;
    for (int r = 1; r < 5; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(Cell(w, kMbpSellGrid, r, c), "") << "sell row " << r << " column " << c;
    // Highest 94.00; no lowest: 0 in all three; last 94.00.
    const std::vector<std::vector<std::string>> table{
        {"98.50", "6.11", "94.00"}, {"0.00", "0.00", "0.00"}, {"98.50", "6.11", "94.00"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(Cell(w, kTBillPriceTable, r, c), table[r][c]) << r << "," << c;
    EXPECT_EQ(Cell(w, kTBillStatsGrid, 0, 1), "2000");
    EXPECT_EQ(Cell(w, kTBillStatsGrid, 0, 3), "94.00");
    EXPECT_EQ(Cell(w, kTBillStatsGrid, 0, 6), "1880.00") << "94 x 2000 x 1000 / 100000";
    EXPECT_EQ(Cell(w, kTBillStatsGrid, 0, 7), "1970.00") << "at the value price 98.50";
    EXPECT_EQ(Cell(w, kMbpTitleGrid, 0, 2), "FUTIRT");
    EXPECT_EQ(Cell(w, kMbpTitleGrid, 0, 3), "TBILIVA");
    EXPECT_EQ(w->GetTitle(), "91 T Bill Market By Price");
    // One window of type 74: its id 74001; the market-by-price windows keep theirs.
    EXPECT_EQ(w->GetFrame()->GetThemeId(), 74001);
    EXPECT_EQ(Mbp(0)->GetFrame()->GetThemeId(), 5001);
}

// The feed's 7208 reaches the window through the UI helper by the view it publishes: a rising best
// bid marks quote and value up and the yield down; an at-the-open bid shows "ATO" with 0 value and
// yield; Escape hides the window and a later picture changes nothing.
TEST_F(TBillMbp, TheWindowFollowsTheBroadcastBook) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithTBill());
    C91TBillMBP* w = OpenTBill();
    ASSERT_NE(w, nullptr);
    host.SetMarketDataFeed(true);
    Rest(kTBill, 1, 2000, 9450);
    ASSERT_TRUE(PumpUntil([&] { return Cell(w, kMbpBuyGrid, 0, 4) == "94.50"; }));
    EXPECT_EQ(Cell(w, kMbpBuyGrid, 0, 2), "98.63") << "98.625 to the nearest hundredth";
    EXPECT_EQ(Cell(w, kMbpBuyGrid, 0, 3), "5.59");
    EXPECT_EQ(Mark(w, kMbpBuyGrid, 0, 4), "up");
    EXPECT_EQ(Mark(w, kMbpBuyGrid, 0, 2), "up");
    EXPECT_EQ(Mark(w, kMbpBuyGrid, 0, 3), "down") << "a rising quote is a falling yield";
    EXPECT_EQ(Cell(w, kMbpBuyGrid, 3, 4), "92.00") << "the fourth level now";
    // Falling offers: quote and value in the increment colours, the rising yield in the decrement
    // ones (not marked against the face value's yield of 0).
    Rest(kTBill, 2, 2000, 9950);
    ASSERT_TRUE(PumpUntil([&] { return Cell(w, kMbpSellGrid, 0, 0) == "99.50"; }));
    EXPECT_EQ(Mark(w, kMbpSellGrid, 0, 0), "up");
    EXPECT_EQ(Mark(w, kMbpSellGrid, 0, 2), "up");
    EXPECT_EQ(Mark(w, kMbpSellGrid, 0, 1), "plain");
    Rest(kTBill, 2, 2000, 9925);
    ASSERT_TRUE(PumpUntil([&] { return Cell(w, kMbpSellGrid, 0, 0) == "99.25"; }));
    EXPECT_EQ(Cell(w, kMbpSellGrid, 0, 1), "0.75");
    EXPECT_EQ(Mark(w, kMbpSellGrid, 0, 0), "up");
    EXPECT_EQ(Mark(w, kMbpSellGrid, 0, 2), "up");
    EXPECT_EQ(Mark(w, kMbpSellGrid, 0, 1), "down");

    auto send = [&](int32_t bestBuy) {
        testhost::TokenMarketData d = host.MarketData(kTBill);
        d.buy[0].price = bestBuy;
        const int routed = broadcast.Routed();
        ASSERT_TRUE(broadcast.Post(kStreamCO, testhost::BuildMarketByPrice({d}, testhost::FeedLayout::CO, 0)));
        ASSERT_TRUE(PumpUntil([&] { return broadcast.Routed() > routed; }));
        shelltest::Settle(150);
    };
    ASSERT_NO_FATAL_FAILURE(send(-1));
    EXPECT_EQ(Cell(w, kMbpBuyGrid, 0, 4), "ATO");
    EXPECT_EQ(Cell(w, kMbpBuyGrid, 0, 2), "0.00");
    EXPECT_EQ(Cell(w, kMbpBuyGrid, 0, 3), "0.00");

    Press(Qt::Key_Escape, Qt::NoModifier, w->GetFrame()->GetSafeWidget());
    ASSERT_TRUE(PumpUntil([&] { return !Shown(w); }));
    EXPECT_EQ(w->GetTokenFilter(), -1);
    ASSERT_NO_FATAL_FAILURE(send(9300));
    EXPECT_EQ(Cell(w, kMbpBuyGrid, 0, 4), "");
}

// The percentage change repeated by the next picture stays unmarked (0.29 read back from its text
// is 29 hundredths, not 28).
TEST_F(TBillMbp, AnUnchangedPercentageChangeIsNotMarked) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithTBill());
    C91TBillMBP* w = OpenTBill();
    ASSERT_NE(w, nullptr);
    auto send = [&] {
        testhost::TokenMarketData d = host.MarketData(kTBill);
        d.close = 10000;
        d.lastPrice = 10029;
        const int routed = broadcast.Routed();
        ASSERT_TRUE(broadcast.Post(kStreamCO, testhost::BuildMarketByPrice({d}, testhost::FeedLayout::CO, 0)));
        ASSERT_TRUE(PumpUntil([&] { return broadcast.Routed() > routed; }));
        shelltest::Settle(150);
    };
    ASSERT_NO_FATAL_FAILURE(send());
    EXPECT_EQ(Cell(w, kTBillStatsGrid, 0, 5), "0.29");
    ASSERT_NO_FATAL_FAILURE(send());
    EXPECT_EQ(Mark(w, kTBillStatsGrid, 0, 5), "plain");
}

// The menu without print or copy; the ten columns back at their default widths; 69 and 70 do
// nothing; 71 shows or hides all three headers with the grids at their places.
TEST_F(TBillMbp, TheContextMenuAndItsCommands) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithTBill());
    C91TBillMBP* w = OpenTBill();
    ASSERT_NE(w, nullptr);
    std::vector<std::string> menu;
    for (const auto& s : RightClick(w))
        if (s != "Hide &Caption" && s != "Show &Caption") menu.push_back(s);
    const std::vector<std::string> expected{
        "System Config&uration", "Disable &HighLight", "-", "Show &Grid Lines", "Show &Header", "&Columns Visible",
        "  [x] &No of Buy Order", "  [x] &Buy Order Qty", "  [x] &Buy Val Price", "  [x] &Buy Yield",
        "  [x] &Buy Quote Price", "  [x] &Sell Quote Price", "  [x] &Sell Yield", "  [x] &Sell Val Price",
        "  [x] &Sell Order Qty", "  [x] &No of Sell Orders", "-", "-", "&Export"};
    EXPECT_EQ(menu, expected);

    // 52: the ladders and the price table.
    RightClick(w, "Show &Grid Lines");
    EXPECT_TRUE(w->Grid(kTBillPriceTable)->HasVertGridLines() && w->Grid(kMbpSellGrid)->HasHorzGridLines());
    RightClick(w, "Hide &Grid Lines");
    EXPECT_FALSE(w->Grid(kTBillPriceTable)->HasHorzGridLines());

    // 59 to 68 (X is 1 on this screen): buy 4 is 80 - 15.
    const struct {
        const char* item;
        UINT grid;
        int column, width;
    } columns[] = {{"&No of Buy Order", kMbpBuyGrid, 0, 30},    {"&Buy Order Qty", kMbpBuyGrid, 1, 60},
                   {"&Buy Val Price", kMbpBuyGrid, 2, 80},      {"&Buy Yield", kMbpBuyGrid, 3, 80},
                   {"&Buy Quote Price", kMbpBuyGrid, 4, 65},    {"&Sell Quote Price", kMbpSellGrid, 0, 80},
                   {"&Sell Yield", kMbpSellGrid, 1, 80},        {"&Sell Val Price", kMbpSellGrid, 2, 80},
                   {"&Sell Order Qty", kMbpSellGrid, 3, 60},    {"&No of Sell Orders", kMbpSellGrid, 4, 30}};
    for (const auto& c : columns) {
        SCOPED_TRACE(c.item);
        w->Grid(c.grid)->SetColumnWidth(c.column, 44, 1);
        RightClick(w, c.item);
        EXPECT_EQ(w->Grid(c.grid)->GetColumnWidth(c.column), 0);
        RightClick(w, c.item);
        EXPECT_EQ(w->Grid(c.grid)->GetColumnWidth(c.column), c.width);
    }
    // 69 and 70: nothing.
    const int before = w->Grid(kMbpBuyGrid)->GetColumnWidth(0);
    for (WPARAM id : {69, 70}) w->SendMessage(WM_COMMAND, id, 0);
    EXPECT_EQ(w->Grid(kMbpBuyGrid)->GetColumnWidth(0), before);
    EXPECT_FALSE(w->Grid(kMbpBuyGrid)->IsHeaderVisible());

    // 71 with only the buy header shown shows all three; again hides all three.
    w->Grid(kMbpBuyGrid)->ShowHeader(1);
    RightClick(w, "Hide &Header");
    for (UINT id : {kMbpBuyGrid, kMbpSellGrid, kTBillPriceTable}) EXPECT_TRUE(w->Grid(id)->IsHeaderVisible()) << id;
    EXPECT_EQ(Top(w, kMbpBuyGrid), 105);
    EXPECT_EQ(Top(w, kMbpSellGrid), 105);
    EXPECT_EQ(Top(w, kTBillPriceTable), 36);
    RightClick(w, "Hide &Header");
    for (UINT id : {kMbpBuyGrid, kMbpSellGrid, kTBillPriceTable}) EXPECT_FALSE(w->Grid(id)->IsHeaderVisible()) << id;
    EXPECT_EQ(Top(w, kMbpBuyGrid), 120);
    EXPECT_EQ(Top(w, kTBillPriceTable), 51);
}

// A saved state with headers and grid lines restores with neither on a wide screen; the highlight
// and the title come back from it; a damaged block changes nothing.
TEST_F(TBillMbp, TheViewStateKeepsOnlyTheHighlightAndTheTitle) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithTBill());
    C91TBillMBP* w = OpenTBill();
    ASSERT_NE(w, nullptr);
    RightClick(w, "Show &Header");
    RightClick(w, "Show &Grid Lines");
    RightClick(w, "Disable &HighLight");
    std::vector<uint8_t> block;
    ASSERT_GT(w->GetStateBlock(&block), 16u);
    RightClick(w, "Enable &HighLight");
    std::vector<uint8_t> damaged(block.begin(), block.end() - 1);
    w->ApplyThemeState(damaged.data(), damaged.size());
    EXPECT_EQ(w->GetHighlight(), 1);
    w->ApplyThemeState(block.data(), block.size());
    EXPECT_EQ(w->GetHighlight(), 0);
    EXPECT_EQ(w->GetGridLines(), 0);
    for (UINT id : {kMbpBuyGrid, kMbpSellGrid, kTBillPriceTable}) {
        EXPECT_FALSE(w->Grid(id)->IsHeaderVisible()) << id;
        EXPECT_FALSE(w->Grid(id)->HasVertGridLines()) << id;
    }
    EXPECT_EQ(w->GetTitle(), "91 T Bill Market By Price");
}

// A click on a buy level opens the real order window for a sell at its quote with the quantity up
// to it, the keyboard left in the T-bill window; the order keys take the best opposite quote.
TEST_F(TBillMbp, OrdersTakeTheQuotePrice) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithTBill());
    Press(Qt::Key_D, Qt::ControlModifier, watch->GetFrame()->GetSafeWidget());
    ASSERT_EQ(gApp.m_bDefaultFromMW, 0);
    C91TBillMBP* w = OpenTBill();
    ASSERT_NE(w, nullptr);
    // The order keys, "Ord Entry Default From Market Watch" off: the best opposite quote, the
    // regular lot.
    const struct {
        Qt::Key key;
        const char *side, *price, *decimals;
    } keys[] = {{Qt::Key_F1, "BUY", "100", "00"}, {Qt::Key_F2, "SELL", "94", "25"}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.side);
        Press(k.key, Qt::NoModifier, w->GetFrame()->GetSafeWidget());
        ASSERT_TRUE(PumpUntil([] { return OrderShown(); }));
        platform::PumpMessages();
        EXPECT_EQ(Order()->FieldText(FLD_BUYSELL), k.side);
        EXPECT_EQ(Order()->FieldText(FLD_PRICE), k.price);
        EXPECT_EQ(Order()->FieldText(FLD_PRICEDEC), k.decimals);
        EXPECT_EQ(Order()->FieldText(FLD_QUANTITY), "2000");
        EXPECT_EQ(Order()->GetRequest()->nRequester, 23);
        Press(Qt::Key_Escape, Qt::NoModifier, Order()->GetFrame()->GetSafeWidget());
        ASSERT_TRUE(PumpUntil([] { return !OrderShown(); }));
        shelltest::Settle(50);
    }

    CGridCtrl* buy = w->Grid(kMbpBuyGrid);
    QTest::mouseClick(buy->ClientWidget(), Qt::LeftButton, Qt::NoModifier, CellPoint(buy, 1, 1));
    ASSERT_TRUE(PumpUntil([] { return OrderShown(); }));
    platform::PumpMessages();
    EXPECT_EQ(Order()->FieldText(FLD_BUYSELL), "SELL");
    EXPECT_EQ(Order()->FieldText(FLD_INSTRUMENT), "FUTIRT");
    EXPECT_EQ(Order()->FieldText(FLD_PRICE), "94");
    EXPECT_EQ(Order()->FieldText(FLD_PRICEDEC), "00");
    EXPECT_EQ(Order()->FieldText(FLD_QUANTITY), "8000");
    EXPECT_EQ(Order()->GetRequest()->nRequester, kRequesterTBillDepth);
    EXPECT_TRUE(w->GetFrame()->IsChild(CWidgetWnd::GetFocus()) || CWidgetWnd::GetFocus() == w->GetFrame())
        << "the keyboard stays in the T-bill window";

    // Escape in the T-bill window closes the order window first.
    w->SetFocus();
    platform::PumpMessages();
    Press(Qt::Key_Escape, Qt::NoModifier, w->GetSafeWidget());
    ASSERT_TRUE(PumpUntil([] { return !OrderShown(); }));
    shelltest::Settle(50);
    EXPECT_TRUE(Shown(w));
}

// Export and print: the statistics line and the price table one below the other, the sell totals
// after 49 blanks and "|" in both file forms; the print's totals lines.
TEST_F(TBillMbp, ReportsStackThePanel) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithTBill());
    C91TBillMBP* w = OpenTBill();
    ASSERT_NE(w, nullptr);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zortco-tbill-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto exportTo = [&](const std::filesystem::path& path) { return ExportThroughMenu(w->Grid(kMbpBuyGrid), path); };
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        size_t at = 0;
        for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) out.push_back(text.substr(at, end - at));
        return out;
    };
    for (const char* name : {"book.TXT", "book.csv"}) {
        SCOPED_TRACE(name);
        const std::string text = exportTo(dir / name);
        std::string expected;
        const bool csv = std::string(name).ends_with(".csv");
        for (const auto& l : w->ReportLines(csv ? "      ," : std::string(7, ' '), csv ? "      ," : "      |      ", true))
            expected += l + "\r\n";
        EXPECT_EQ(text, expected);
        const std::vector<std::string> got = lines(text);
        // The statistics line, then below it the price table's titles and three rows, each after 14 blanks.
        const auto stats = std::find_if(got.begin(), got.end(),
                                        [](const std::string& l) { return l.find("1880.00  1970.00") != std::string::npos; });
        ASSERT_NE(stats, got.end());
        ASSERT_GE(got.end() - stats, 5);
        EXPECT_EQ(stats->substr(0, 14), std::string(14, ' '));
        EXPECT_EQ(stats[1].substr(0, 24), std::string(14, ' ') + "Val Prices");
        for (int r = 2; r <= 4; ++r) EXPECT_EQ(stats[r].substr(0, 14), std::string(14, ' ')) << stats[r];
        EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const std::string& l) { return l.find("6.11") != std::string::npos; }), 3)
            << "price table rows 0 and 2 and the second buy level";
        const auto totals = std::find_if(got.begin(), got.end(), [](const std::string& l) {
            return l.find(std::string(49, ' ') + "|") != std::string::npos;
        });
        EXPECT_NE(totals, got.end()) << "the sell totals after 49 blanks and |";
    }
    std::filesystem::remove_all(dir);

    int previews = 0;
    std::vector<std::string> listed;
    platform::SetPrintPreviewHook([&](const platform::PrintPreviewRecord&) {
        ++previews;
        listed = PreviewedList();
        return 0;
    });
    w->SendMessage(WM_COMMAND, kLadderCmdPreview, 0);
    ASSERT_TRUE(PumpUntil([&] { return previews == 1; }));
    std::vector<std::string> expected = w->PrintLines();
    expected.insert(expected.begin() + 2, std::string());
    EXPECT_EQ(listed, expected);
    const auto caption = std::find_if(listed.begin(), listed.end(),
                                      [](const std::string& l) { return l.find("Total Sell  ") != std::string::npos; });
    ASSERT_NE(caption, listed.end());
    EXPECT_EQ(*caption, std::string(12 + 13 + 5, ' ') + "Total Buy" + std::string(49, ' ') + "|" + std::string(7, ' ') +
                            " Total Sell  " + std::string(13, ' '));
    const auto totals = std::find_if(listed.begin(), listed.end(), [](const std::string& l) {
        return l.find(std::string(56, ' ') + "|" + std::string(5, ' ')) != std::string::npos;
    });
    EXPECT_NE(totals, listed.end());
}
