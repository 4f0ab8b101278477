// The asset market-by-price window as a dealer meets it: an asset row in the market watch, F6 over
// it, the window showing the record the terminal stored from the host's last 7214 for the asset,
// then following the host's 7214s of that asset through the real channel and UI helper; its
// commands through its real context menu and its reports.
#include <QTest>

#include "depth/ccilmbp.h"
#include "tests/depth/mbp_fixture.h"
#include "tests/config/appearance_page.h"
#include "core/utility.h"
#include "config/colorscheme.h"

using namespace mbptest;

namespace {

constexpr int32_t kAsset = 1;        // the rate futures' asset
constexpr int32_t kOtherAsset = 2;

class CcilMbp : public MbpFixture {
protected:
    void SetUp() override {
        MbpFixture::SetUp();
        CCCILMBP::Register();
    }
    void TearDown() override {
        platform::SetPopupMenuHook(nullptr);
        platform::SetFileDialogHook(nullptr);
        MbpFixture::TearDown();
        CAppFactory::UnregisterClass("CCCILMBP");
    }
    // Logged on with the asset in row 0 of the watch.
    void LogOnWithAsset() {
        spec = testhost::MarketSpecAhead(30);
        spec.assets = 2;
        spec.expiries = 1;
        spec.strikes = 1;
        spec.firstStrike = 201;
        spec.orderEntryContracts = true;
        market = testhost::GenerateMarket(spec);
        host.SetMarket(testhost::BuildHostMarket(spec));
        ASSERT_TRUE(LogOn());
        watch = Watch(0);
        ASSERT_NE(watch, nullptr);
        grid = watch->GetGrid();
        const int32_t tokens[] = {kAsset};
        ASSERT_TRUE(CMarketWatch::PostAssetTokens(watch->GetSafeHwnd(), tokens, 1));
        ASSERT_TRUE(PumpUntil([&] { return grid->GetRowData(watch->RowAtPosition(0), kMwAttrToken) == kAsset; }));
        ASSERT_NE(Ccil(), nullptr) << "the logon made the hidden window";
        broadcast.Open(host);
        QApplication::setActiveWindow(main->MainWindow());
    }
    static CCCILMBP* Ccil() { return dynamic_cast<CCCILMBP*>(gApp.GetWindow(WT_CCIL_MBP, 0)); }
    static bool Shown(CCCILMBP* w) { return w != nullptr && w->GetFrame() != nullptr && w->GetFrame()->IsWindowVisible(); }
    static std::string Cell(CCCILMBP* w, UINT id, int row, int column) { return Trim(w->Grid(id)->GetItemText(row, column)); }
    static std::string Mark(CCCILMBP* w, UINT id, int row, int column) {
        CGridCtrl* g = w->Grid(id);
        if (!g->IsItemMarked(row, column)) return "plain";
        const COLORREF bk = g->GetItemMarkBkColor(row, column);
        return bk == w->Colours().c[2] ? "up" : bk == w->Colours().c[3] ? "down" : "plain";
    }
    // A 7214 of the asset with three buy levels (the best at the open) and two sell levels.
    static testhost::AssetQuote Quote(int32_t token, int32_t best) {
        testhost::AssetQuote q;
        q.token = token;
        q.buy[0] = {2, -1, 0, 40000};
        q.buy[1] = {1, best, 455, 2000000000LL};
        q.buy[2] = {3, best - 25, 460, 500};
        q.sell[0] = {1, best + 50, 440, 1500};
        q.sell[1] = {4, best + 75, 435, 2500};
        return q;
    }
    void Broadcast(const testhost::AssetQuote& q) {
        const int routed = broadcast.Routed();
        ASSERT_TRUE(host.BroadcastAssetData(q));
        ASSERT_TRUE(PumpUntil([&] { return broadcast.Routed() > routed; }));
        shelltest::Settle(150);
    }
    void F6OnAsset() {
        grid->SelectRow(watch->RowAtPosition(0), 1);
        grid->SetFocus();
        platform::PumpMessages();
        Press(Qt::Key_F6, Qt::NoModifier, grid->GetSafeWidget());
        platform::PumpMessages();
    }
    CCCILMBP* Open() {
        // The terminal keeps the host's last 7214 of the asset; F6 shows it.
        Broadcast(Quote(kAsset, 10000));
        EXPECT_TRUE(PumpUntil([] {
            uint8_t record[262] = {};
            return gApp.m_pDB->GetCCILMBPInfo(kAsset, record) == 0 && ReadBE32(record + 54 + 20 + 4) == 10000;
        })) << "the stored record";
        F6OnAsset();
        CCCILMBP* w = Ccil();
        EXPECT_TRUE(PumpUntil([&] { return Shown(w) && Cell(w, kCcilBuyGrid, 1, 2) == "100.00"; }));
        return w;
    }
    std::vector<std::string> RightClick(CCCILMBP* w, const std::string& choose = {}) {
        return ContextMenuAt(w->Grid(kCcilBuyGrid), 0, 1, choose);
    }
    // A ladder as "orders/quantity/price/yield" per row.
    static std::vector<std::string> Ladder(CCCILMBP* w, UINT id) {
        std::vector<std::string> out;
        const bool buy = id == kCcilBuyGrid;
        for (int r = 0; r < 5; ++r)
            out.push_back(Cell(w, id, r, buy ? 0 : 3) + "/" + Cell(w, id, r, buy ? 1 : 2) + "/" + Cell(w, id, r, buy ? 2 : 1) +
                          "/" + Cell(w, id, r, buy ? 3 : 0));
        return out;
    }
};

}  // namespace

// F6 on the asset row shows the stored record; the host's next 7214 of the asset moves the prices
// with their palettes; another asset's changes nothing; Escape lets the asset go.
TEST_F(CcilMbp, F6ShowsTheStoredRecordAndTheWindowFollowsTheAssetsBroadcasts) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithAsset());
    CCCILMBP* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetToken(), kAsset);
    EXPECT_EQ(Cell(w, kCcilHeaderGrid, 0, 0).rfind("Asset MBP as of ", 0), 0u);
    EXPECT_EQ(Cell(w, kCcilHeaderGrid, 0, 1).rfind("ASSET NAME:", 0), 0u);
    EXPECT_EQ(Ladder(w, kCcilBuyGrid), (std::vector<std::string>{"2/40000/ATO/0.00", "1/***/100.00/4.55",
                                                                 "3/500/99.75/4.60", "///", "///"}));
    EXPECT_EQ(Ladder(w, kCcilSellGrid), (std::vector<std::string>{"1/1500/100.50/4.40", "4/2500/100.75/4.35", "///",
                                                                  "///", "///"}));
    EXPECT_EQ(Mark(w, kCcilBuyGrid, 1, 2), "plain") << "a first value is not marked";

    // A rise of every price: the buy prices in the increment colours, the sell prices in the
    // decrement ones; the open's level keeps "ATO".
    ASSERT_NO_FATAL_FAILURE(Broadcast(Quote(kAsset, 10010)));
    ASSERT_TRUE(PumpUntil([&] { return Cell(w, kCcilBuyGrid, 1, 2) == "100.10"; }));
    EXPECT_EQ(Mark(w, kCcilBuyGrid, 1, 2), "up");
    EXPECT_EQ(Mark(w, kCcilSellGrid, 0, 1), "down");
    EXPECT_EQ(Cell(w, kCcilBuyGrid, 0, 2), "ATO");
    // A fall: the reverse.
    ASSERT_NO_FATAL_FAILURE(Broadcast(Quote(kAsset, 9990)));
    ASSERT_TRUE(PumpUntil([&] { return Cell(w, kCcilBuyGrid, 1, 2) == "99.90"; }));
    EXPECT_EQ(Mark(w, kCcilBuyGrid, 1, 2), "down");
    EXPECT_EQ(Mark(w, kCcilSellGrid, 0, 1), "up");
    // Fewer levels blank the rows below; an at-the-open offer.
    testhost::AssetQuote shorter = Quote(kAsset, 9990);
    shorter.buy[2] = {};
    shorter.sell[0] = {1, -1, 0, 100};
    shorter.sell[1] = {};
    ASSERT_NO_FATAL_FAILURE(Broadcast(shorter));
    EXPECT_EQ(Ladder(w, kCcilBuyGrid)[2], "///");
    EXPECT_EQ(Ladder(w, kCcilSellGrid), (std::vector<std::string>{"1/100/ATO/0.00", "///", "///", "///", "///"}));

    // Another asset's data.
    ASSERT_NO_FATAL_FAILURE(Broadcast(Quote(kOtherAsset, 20000)));
    EXPECT_EQ(Cell(w, kCcilBuyGrid, 1, 2), "99.90");

    Press(Qt::Key_Escape, Qt::NoModifier, w->GetFrame()->GetSafeWidget());
    ASSERT_TRUE(PumpUntil([&] { return !Shown(w); }));
    EXPECT_EQ(w->GetToken(), -1);
    ASSERT_NO_FATAL_FAILURE(Broadcast(Quote(kAsset, 10020)));
    EXPECT_EQ(Cell(w, kCcilBuyGrid, 1, 2), "");
}

// The menu; the eight columns back at their default widths; 65 and 66 nothing; 67 moves the
// ladders; the exports byte for byte.
TEST_F(CcilMbp, CommandsAndExports) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithAsset());
    CCCILMBP* w = Open();
    ASSERT_NE(w, nullptr);
    std::vector<std::string> menu;
    for (const auto& s : RightClick(w))
        if (s != "Hide &Caption" && s != "Show &Caption") menu.push_back(s);
    const std::vector<std::string> expected{
        "System Config&uration", "Disable &HighLight", "-", "Show &Grid Lines", "Hide &Header", "&Columns Visible",
        "  [x] &No of Buy Order", "  [x] &Buy Order Qty", "  [x] &Buy Order Price", "  [x] &Buy Yield Rate",
        "  [x] &Sell Yield Rate", "  [x] &Sell Order Price", "  [x] &Sell Order Qty", "  [x] &No of Sell Orders", "-",
        "Print P&review", "&Print", "-", "&Export", "&Copy"};
    EXPECT_EQ(menu, expected);

    const struct {
        const char* item;
        UINT grid;
        int column, width;
    } columns[] = {{"&No of Buy Order", kCcilBuyGrid, 0, 35},   {"&Buy Order Qty", kCcilBuyGrid, 1, 60},
                   {"&Buy Order Price", kCcilBuyGrid, 2, 80},   {"&Buy Yield Rate", kCcilBuyGrid, 3, 75},
                   {"&Sell Yield Rate", kCcilSellGrid, 0, 75},  {"&Sell Order Price", kCcilSellGrid, 1, 80},
                   {"&Sell Order Qty", kCcilSellGrid, 2, 60},   {"&No of Sell Orders", kCcilSellGrid, 3, 35}};
    for (const auto& c : columns) {
        SCOPED_TRACE(c.item);
        w->Grid(c.grid)->SetColumnWidth(c.column, 44, 1);
        RightClick(w, c.item);
        EXPECT_EQ(w->Grid(c.grid)->GetColumnWidth(c.column), 0);
        RightClick(w, c.item);
        EXPECT_EQ(w->Grid(c.grid)->GetColumnWidth(c.column), c.width);
    }
    for (WPARAM id : {65, 66}) w->SendMessage(WM_COMMAND, id, 0);
    EXPECT_EQ(w->Grid(kCcilBuyGrid)->GetColumnWidth(0), 35);

    auto top = [&](UINT id) {
        RECT r{};
        w->Grid(id)->GetWindowRect(&r);
        w->ScreenToClient(&r);
        return static_cast<int>(r.top);
    };
    RightClick(w, "Hide &Header");
    EXPECT_FALSE(w->Grid(kCcilBuyGrid)->IsHeaderVisible() || w->Grid(kCcilSellGrid)->IsHeaderVisible());
    EXPECT_EQ(top(kCcilBuyGrid), 51);
    EXPECT_EQ(top(kCcilSellGrid), 51);
    RightClick(w, "Show &Header");
    EXPECT_EQ(top(kCcilBuyGrid), 36);

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zortco-ccil-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto exportTo = [&](const std::filesystem::path& path) { return ExportThroughMenu(w->Grid(kCcilBuyGrid), path); };
    const struct {
        const char* name;
        const char *cell, *half;
    } forms[] = {{"book.TXT", "    ", "  |  "}, {"book.csv", "     ", "      ,"}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.name);
        std::string expectedText;
        for (const auto& l : w->ReportLines(f.cell, f.half)) expectedText += l + "\r\n";
        const std::string text = exportTo(dir / f.name);
        EXPECT_EQ(text, expectedText);
        EXPECT_NE(text.find(std::string(42, ' ') + "ASSET MARKET  BY  PRICE  REPORT\r\n"), std::string::npos);
        EXPECT_NE(text.find("100.00"), std::string::npos);
    }
    std::filesystem::remove_all(dir);
}

// "System Configuration" opens "Appearance Settings" on this window with its items.
TEST_F(CcilMbp, SystemConfigurationOffersThisWindowsColours) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithAsset());
    CCCILMBP* w = Open();
    ASSERT_NE(w, nullptr);
    const appearancetest::OfferedWindow offered =
        appearancetest::AppearancePageFrom([&] { RightClick(w, "System Config&uration"); });
    EXPECT_EQ(offered.page, 2);
    EXPECT_EQ(offered.window, static_cast<DWORD_PTR>(CUtility::FindWindowSlot(WT_CCIL_MBP, w) << 16 | WT_CCIL_MBP));
    EXPECT_EQ(offered.items, SchemeItemNames(WT_CCIL_MBP));
    EXPECT_EQ(offered.colourDialogs, 1);
}
