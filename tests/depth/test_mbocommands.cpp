// The market-by-order window's commands through its real context menu, its reports, its view state
// and settings.
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "controls/razevurotip.h"
#include "platform/clipboard.h"
#include "platform/commondlg.h"
#include "platform/menu.h"
#include "platform/printpreview.h"
#include "printing/printview.h"
#include "tests/depth/mbo_fixture.h"
#include "tests/common/export_file.h"
#include "tests/common/print_preview.h"

using namespace mbotest;

namespace {

class MboCommands : public MboFixture {
protected:
    void TearDown() override {
        platform::SetPopupMenuHook(nullptr);
        platform::SetFileDialogHook(nullptr);
        platform::ClearClipboardHook();
        platform::SetPrintPreviewHook(nullptr);
        MboFixture::TearDown();
    }
    // The menu a right click on a buy-grid cell opens, flattened ("  " before a sub-menu's items,
    // "-" for a separator, "[x] " before a checked item); the item named choose is chosen.
    std::vector<std::string> RightClick(CMBO* w, const std::string& choose = {}) {
        std::vector<std::string> shown;
        platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& request) -> UINT {
            UINT chosen = 0;
            for (const platform::PopupMenuItem& item : request.items) {
                const bool separator = item.text.empty() && item.id == 0;
                const std::string mark = (item.flags & MF_CHECKED) ? "[x] " : "";
                shown.push_back(std::string(static_cast<size_t>(2 * item.depth), ' ') + (separator ? "-" : mark + item.text));
                if (!choose.empty() && item.text == choose) chosen = item.id;
            }
            return chosen;
        });
        CGridCtrl* g = w->Grid(kMboBuyGrid);
        const RECT r = g->GetCellRect(0, 2);
        QTest::mouseClick(g->ClientWidget(), Qt::RightButton, Qt::NoModifier,
                          QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        platform::PumpMessages();
        platform::SetPopupMenuHook(nullptr);
        shelltest::Settle(50);
        return shown;
    }
    std::string Copy(CMBO* w) {
        std::string copied;
        platform::SetClipboardHook({[&](const std::string& text) { copied = text; }, [] { return std::string(); }});
        RightClick(w, "&Copy");
        platform::ClearClipboardHook();
        return copied;
    }
    static std::vector<std::string> Lines(const std::string& text, const std::string& end) {
        std::vector<std::string> out;
        for (size_t at = 0; at < text.size();) {
            const size_t next = text.find(end, at);
            if (next == std::string::npos) break;
            out.push_back(text.substr(at, next - at));
            at = next + end.size();
        }
        return out;
    }
};

int GridTop(CMBO* w, UINT id) {
    RECT r{};
    w->Grid(id)->GetWindowRect(&r);
    w->ScreenToClient(&r);
    return static_cast<int>(r.top);
}

}  // namespace

// The menu as offered, and its commands as tables: the ten columns back at their default widths,
// the headers with the grids' tops, grid lines and highlight.
TEST_F(MboCommands, TheContextMenuAndItsCommands) {
    ASSERT_NO_FATAL_FAILURE(LogOnAuctionMarket());
    FillAuctionBook();
    CMBO* w = OpenAuction();
    ASSERT_NE(w, nullptr);
    std::vector<std::string> menu;
    for (const std::string& s : RightClick(w))
        if (s != "Hide &Caption" && s != "Show &Caption") menu.push_back(s);
    const bool header = w->Grid(kMboBuyGrid)->IsHeaderVisible() || w->Grid(kMboSellGrid)->IsHeaderVisible();
    EXPECT_EQ(menu, (std::vector<std::string>{"Disable &HighLight", "-", "Show &Grid Lines",
                                              header ? "Hide &Header" : "Show &Header", "&Columns Visible",
                                              "  [x] &Buy Trader Ids", "  [x] &Buy Order Sp. Terms",
                                              "  [x] &Buy Order Qty", "  [x] &Buy Min Fill Qty",
                                              "  [x] &Buy Order Price", "  [x] &Sell Order Price",
                                              "  [x] &Sell Min Fill Qty", "  [x] &Sell Order Qty",
                                              "  [x] &Sell Order Sp. Terms", "  [x] &Sell Trader Ids", "-",
                                              "Print P&review", "&Print", "-", "&Export", "&Copy"}));

    // 59 to 68: a column hidden and chosen again comes back at its default width, not the one it had.
    const struct {
        const char* item;
        UINT grid;
        int column, width;
    } columns[] = {{"&Buy Trader Ids", kMboBuyGrid, 0, 60},        {"&Buy Order Sp. Terms", kMboBuyGrid, 1, 57},
                   {"&Buy Order Qty", kMboBuyGrid, 2, 90},         {"&Buy Min Fill Qty", kMboBuyGrid, 3, 90},
                   {"&Buy Order Price", kMboBuyGrid, 4, 80},       {"&Sell Order Price", kMboSellGrid, 0, 80},
                   {"&Sell Min Fill Qty", kMboSellGrid, 1, 90},    {"&Sell Order Qty", kMboSellGrid, 2, 90},
                   {"&Sell Order Sp. Terms", kMboSellGrid, 3, 57}, {"&Sell Trader Ids", kMboSellGrid, 4, 60}};
    for (const auto& c : columns) {
        SCOPED_TRACE(c.item);
        w->Grid(c.grid)->SetColumnWidth(c.column, 44, 1);
        RightClick(w, c.item);
        EXPECT_EQ(w->Grid(c.grid)->GetColumnWidth(c.column), 0);
        const std::vector<std::string> now = RightClick(w);
        EXPECT_NE(std::find(now.begin(), now.end(), std::string("  ") + c.item), now.end()) << "unchecked";
        RightClick(w, c.item);
        EXPECT_EQ(w->Grid(c.grid)->GetColumnWidth(c.column), c.width);
    }

    // 71: one header hidden, the command shows both and the grids start at 53; both shown, it hides
    // both and they start at 68.
    w->Grid(kMboBuyGrid)->ShowHeader(1);
    w->Grid(kMboSellGrid)->ShowHeader(0);
    RightClick(w, "Hide &Header");
    EXPECT_TRUE(w->Grid(kMboBuyGrid)->IsHeaderVisible() && w->Grid(kMboSellGrid)->IsHeaderVisible());
    EXPECT_EQ(GridTop(w, kMboBuyGrid), 53);
    EXPECT_EQ(GridTop(w, kMboSellGrid), 53);
    RightClick(w, "Hide &Header");
    EXPECT_FALSE(w->Grid(kMboBuyGrid)->IsHeaderVisible() || w->Grid(kMboSellGrid)->IsHeaderVisible());
    EXPECT_EQ(GridTop(w, kMboBuyGrid), 68);
    EXPECT_EQ(GridTop(w, kMboSellGrid), 68);
    RECT client{};
    w->GetClientRect(&client);
    RECT sell{};
    w->Grid(kMboSellGrid)->GetWindowRect(&sell);
    w->ScreenToClient(&sell);
    EXPECT_EQ(sell.left, client.right / 2 + 10);
    EXPECT_EQ(sell.bottom, 150);

    // 52 and 58.
    RightClick(w, "Show &Grid Lines");
    EXPECT_EQ(w->GetGridLines(), 1);
    EXPECT_TRUE(w->Grid(kMboBuyGrid)->HasVertGridLines() && w->Grid(kMboSellGrid)->HasHorzGridLines());
    RightClick(w, "Disable &HighLight");
    EXPECT_EQ(w->GetHighlight(), 0);
    for (UINT id : {kMboHeaderGrid, kMboAuctionGrid, kMboSellTotalGrid}) EXPECT_EQ(w->Grid(id)->GetMarkBkColor(2), w->Colours().c[0]);
    RightClick(w, "Enable &HighLight");
    EXPECT_EQ(w->Grid(kMboSellGrid)->GetMarkBkColor(2), w->Colours().c[2]);
    EXPECT_EQ(w->Grid(kMboSellGrid)->GetMarkBkColor(1), w->Colours().c[3]);
}

// The reports: the copy with TABs, a ".TXT" and a ".csv" export in their separators, the print
// view's list; the auction book's line in them.
TEST_F(MboCommands, ReportsCopyExportAndPrint) {
    ASSERT_NO_FATAL_FAILURE(LogOnAuctionMarket());
    FillAuctionBook();
    CMBO* w = OpenAuction();
    ASSERT_NE(w, nullptr);
    const std::string copied = Copy(w);
    const std::vector<std::string> lines = Lines(copied, "\r\n");
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ(lines.front(), std::string(47, ' ') + "MARKET  BY  ORDER  REPORT");
    EXPECT_EQ(lines.back(), std::string(47, ' ') + "End of MARKET  BY  ORDER  REPORT");
    // An empty line, the header row after 12 blanks; the auction row after 4 blanks, an empty line.
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2].substr(0, 12), std::string(12, ' '));
    EXPECT_NE(lines[2].find("AU\t"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("KESTRA"), std::string::npos);
    EXPECT_EQ(lines[3].substr(0, 4), std::string(4, ' '));
    EXPECT_NE(lines[3].find("11\t"), std::string::npos) << lines[3];
    EXPECT_NE(lines[3].find("ATA"), std::string::npos);
    EXPECT_EQ(lines[4], "");
    // The order grids with their titles, each pair after an empty line, the sell row after " " and TAB.
    EXPECT_EQ(lines[5], "");
    EXPECT_NE(lines[6].find("Trader"), std::string::npos);
    EXPECT_NE(lines[6].find("Buy Price \tSell Price"), std::string::npos) << lines[6];
    EXPECT_NE(lines[8].find("AON"), std::string::npos) << lines[8];
    // The totals after two empty lines and 9 blanks.
    const auto total = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.find("Total Buy") != std::string::npos; });
    ASSERT_NE(total, lines.end());
    EXPECT_TRUE((total - 1)->empty() && (total - 2)->empty());
    EXPECT_EQ(total->substr(0, 9), std::string(9, ' '));
    EXPECT_NE(total->find("Total Buy\tTotal Sell"), std::string::npos) << *total;

    const ExportFolder dir;
    ASSERT_FALSE(dir.path().empty());
    // The dialog offers "MBODataExport" with the exports' extension and filter.
    auto exportTo = [&](const std::string& name) { return dir.Export(name, "MBODataExport", [&] { RightClick(w, "&Export"); }); };
    // The same lines as the copy, with the export's separators in place of the TABs.
    auto withSeparators = [&](const std::string& cell, const std::string& group) {
        std::string text;
        for (const std::string& l : w->ReportLines(cell, group)) text += l + "\r\n";
        return text;
    };
    EXPECT_EQ(copied, withSeparators("\t", "\t"));
    const std::string text = exportTo("book.TXT");
    EXPECT_EQ(text, withSeparators(std::string(7, ' '), "      |      "));
    EXPECT_NE(text.find("Buy Price       |      Sell Price"), std::string::npos);
    const std::string csv = exportTo("book.csv");
    EXPECT_EQ(csv, withSeparators("      ,", "      ,"));
    EXPECT_NE(csv.find("Total Buy      ,"), std::string::npos);

    // Print preview: the heading, the ending, an empty third entry, then the report's lines.
    const std::vector<std::string> listed = PreviewedLines([&] { RightClick(w, "Print P&review"); });
    ASSERT_GT(listed.size(), 10u);
    EXPECT_EQ(listed[0], "MARKET  BY  ORDER  REPORT");
    EXPECT_EQ(listed[1], "End of MARKET  BY  ORDER  REPORT");
    EXPECT_EQ(listed[2], "");
    EXPECT_EQ(listed[3], "") << "no heading of its own; the header row after an empty line";
    EXPECT_NE(listed[4].find("AU     EQUITY"), std::string::npos) << listed[4];
    EXPECT_EQ(listed[5].substr(0, 11), std::string(11, ' '));
    const auto pair = std::find_if(listed.begin(), listed.end(),
                                   [](const std::string& l) { return l.find("   |   ") != std::string::npos; });
    ASSERT_NE(pair, listed.end());
    EXPECT_NE(pair->find("Buy Price   |   Sell Price"), std::string::npos) << *pair;
    EXPECT_EQ(listed.back().substr(0, 5), "\t    ");
    EXPECT_NE(listed.back().find("\t\t" + std::string(10, ' ') + "|   "), std::string::npos) << listed.back();
}

// A book other than the auction book still carries its (blank) auction line in the copy, and its
// auction cells have no tooltips.
TEST_F(MboCommands, ARegularBookKeepsABlankAuctionLine) {
    ASSERT_NO_FATAL_FAILURE(LogOnAuctionMarket());
    testhost::OrderSpec s;
    s.book = 1;
    s.token = kAuctionToken;
    s.side = 1;
    s.volume = 20;
    s.price = 4500;
    s.userId = 7;
    s.brokerId = "M0002";
    ASSERT_NE(host.PlaceOrder(s), 0);
    // The header offers a cash-like contract's auction book only. The regular book reaches a window
    // through the helper the header starts, answering from the store the broadcast filled.
    ASSERT_TRUE(host.BroadcastOrderDepth(kAuctionToken, 1, 0));
    ASSERT_TRUE(PumpUntil([] {
        ldb_market_info stored{};
        return gApp.m_pDB->GetMBOInfo(kAuctionToken, 1, &stored) == 0;
    }));
    INQUIRY_CONTRACT c{};
    c.lToken = kAuctionToken;
    std::strcpy(c.cMarketLetter, "N");
    std::strcpy(c.cInstrumentName, "EQUITY");
    std::strcpy(c.cSymbol, "KESTRA");
    std::strcpy(c.cSeries, "GS");
    std::strcpy(c.cBookTypeName, "Regular Lot");
    CMBOCM helper;
    int32_t local = -1;
    ASSERT_EQ(helper.StartInquiry(c, &local), 1);
    EXPECT_EQ(local, 1);
    ASSERT_TRUE(PumpUntil([&] { return MboShown(Mbo()) && !Cell(Mbo(), kMboHeaderGrid, 0, 2).empty(); }));
    CMBO* w = Mbo();
    EXPECT_EQ(w->GetBookType(), 1);
    EXPECT_EQ(Cell(w, kMboHeaderGrid, 0, 0), "RL");
    EXPECT_EQ(Row(w, kMboBuyGrid, 0), (std::vector<std::string>{"", "", "20", "", "45.00"}));
    EXPECT_EQ(Row(w, kMboAuctionGrid, 0), std::vector<std::string>(8, ""));
    const std::vector<std::string> lines = Lines(Copy(w), "\r\n");
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(lines[3].find_first_not_of(" \t"), std::string::npos) << "a blank auction line: [" << lines[3] << "]";
    EXPECT_EQ(lines[3].substr(0, 4), std::string(4, ' '));
    EXPECT_EQ(lines[4], "");
    ASSERT_NE(gApp.m_pTip, nullptr);
    auto tip = [&](UINT id, int column) {
        const RECT cell = w->Grid(id)->GetCellRect(0, column);
        return gApp.m_pTip->ToolTextAt(w->Grid(id)->GetSafeHwnd(),
                                       POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
    };
    for (int column : {0, 3, 7}) EXPECT_EQ(tip(kMboAuctionGrid, column), "") << column;
    EXPECT_EQ(tip(kMboHeaderGrid, 0), "Book Type");
    EXPECT_EQ(tip(kMboHeaderGrid, 2), "Symbol");
    // A click on the view empties the Symbol cell's tip.
    QTest::mouseClick(w->GetSafeWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 180));
    platform::PumpMessages();
    EXPECT_EQ(tip(kMboHeaderGrid, 2), "");
}

// The theme block takes the state back, a damaged one changes nothing; the settings value "MBO-0".
TEST_F(MboCommands, ViewStateAndSettings) {
    ASSERT_NO_FATAL_FAILURE(LogOnAuctionMarket());
    FillAuctionBook();
    CMBO* w = OpenAuction();
    ASSERT_NE(w, nullptr);
    RightClick(w, "Show &Grid Lines");
    RightClick(w, "Disable &HighLight");
    RightClick(w, "&Buy Min Fill Qty");
    std::vector<uint8_t> block;
    ASSERT_GT(w->GetStateBlock(&block), 16u);
    RightClick(w, "Hide &Grid Lines");
    RightClick(w, "Enable &HighLight");
    RightClick(w, "&Buy Min Fill Qty");
    std::vector<uint8_t> damaged(block.begin(), block.end() - 1);
    w->ApplyThemeState(damaged.data(), damaged.size());
    EXPECT_EQ(w->GetGridLines(), 0);
    EXPECT_EQ(w->GetHighlight(), 1);
    EXPECT_EQ(w->Grid(kMboBuyGrid)->GetColumnWidth(3), 90);
    w->ApplyThemeState(block.data(), block.size());
    EXPECT_EQ(w->GetGridLines(), 1);
    EXPECT_EQ(w->GetHighlight(), 0);
    EXPECT_EQ(w->Grid(kMboBuyGrid)->GetColumnWidth(3), 0) << "the layout comes back";
    EXPECT_EQ(w->GetTitle(), "Market By Order");
    EXPECT_EQ(w->GetNumericId(), 12000 + gApp.GetWindowCount(WT_MBO));

    ASSERT_TRUE(w->SaveSettings());
    const std::string saved = CurrentUserSetting("MBO-0");
    EXPECT_EQ(saved, w->SettingsText());
    EXPECT_NE(saved.find("|0:60,1:57,2:90,3:0,4:80|0:80,1:90,2:90,3:57,4:60|"), std::string::npos) << saved;
    EXPECT_EQ(saved.substr(saved.size() - 4), "1|0|");
}
