// The spread activity log through the real keys: dealer 25's two-leg spreads entered, modified,
// traded in part and in full and cancelled at the test host and stored by the row store; Alt+F2,
// the two legs typed into the common inquiry window and Enter open window 39 over them.
#include "tests/orderstatus/activitylog_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>
#include "tests/orders/spread_leg.h"
#include "tests/common/print_view_list.h"

namespace altest {
namespace {

class SpdActivityLogTest : public ActivityLogFixture {
protected:
    static CSpdActivityLog* Spd() { return dynamic_cast<CSpdActivityLog*>(gApp.GetWindow(WT_SPREAD_ACTIVITY_LOG, 0)); }
    static bool SpdShown() { return Spd() != nullptr && Spd()->GetFrame() != nullptr && Spd()->GetFrame()->IsWindowVisible(); }
    static CComInquiryWnd* Common() { return dynamic_cast<CComInquiryWnd*>(gApp.GetWindow(WT_COMMON_INQUIRY, 0)); }
    static std::string Body(int row, int column) { return Trim(Spd()->Grid(kSalBodyGrid)->GetItemText(row, column)); }

    // A two-leg spread of dealer 25 on the first two futures: the first leg's side, the quantity
    // of both legs and the price difference (hundredths); its number once stored.
    double SendSpread(int16_t firstSide, int32_t quantity, int32_t difference, int32_t action = 0, double number = 0,
                      int16_t answer = 2124) {
        MULTI_LEG_ORDER o{};
        o.lSpreadKind = firstSide == 1 ? 1 : 0;
        o.Legs[0] = spreadtest::HostLeg(futures[0], firstSide, quantity, difference);
        o.Legs[1] = spreadtest::HostLeg(futures[1], firstSide == 1 ? 2 : 1, quantity, 0);
        o.cClientMark = 1;
        std::strcpy(o.cAccount, "CLIAB12");
        std::strcpy(o.cParticipant, "PARTICIPANT");
        o.lAction = action;
        o.dOrderNumber = number;
        const size_t before = Own(answer).size();
        const size_t rows = number != 0 ? SpreadRows(number).size() : 0;
        EXPECT_EQ(COTHostHelperFO::Get()->SendSpreadOrder(&o), 1);
        EXPECT_TRUE(PumpUntil([&] { return Own(answer).size() > before; })) << answer;
        if (Own(answer).size() <= before) return 0;
        const double n = std::bit_cast<double>(ReadBE64(Own(answer).back().data() + 98));
        EXPECT_TRUE(PumpUntil([&] { return SpreadRows(n).size() > rows; }));
        return n;
    }
    static std::vector<ldb_spd_order_info> SpreadRows(double number) {
        LdbSpreadOrderList all;
        std::vector<ldb_spd_order_info> out;
        if (gApp.m_pDB == nullptr) return out;
        gApp.m_pDB->GetSpreadInfo(all);
        for (const auto& r : all)
            if (r->dOrderNumber == number) out.push_back(*r);
        return out;
    }
    // The common window's keys and fields.
    void CommonKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { KeyIn(key, mods, Common()); }
    void CommonType(int control, const std::string& text) { TypeInto(control, text, Common()); }
    void CommonStep(int control, const std::string& text) { StepTo(control, text, Common()); }
    // Alt+F2, both legs, Enter; true once window 39 shows.
    bool ShowSpreadLog() {
        PressOnWatch(Qt::Key_F2, Qt::AltModifier);
        if (!PumpUntil([] { return Common() != nullptr && Common()->GetFrame()->IsWindowVisible(); })) return false;
        CommonStep(IC_INSTRUMENT, futures[0].instrument);
        CommonType(IC_SYMBOL, futures[0].symbol);
        CommonType(IC_EXPIRY, ExpiryText(futures[0]));
        CommonStep(IC_LEG2_INSTRUMENT, futures[1].instrument);
        CommonType(IC_LEG2_SYMBOL, futures[1].symbol);
        CommonType(IC_LEG2_EXPIRY, ExpiryText(futures[1]));
        if (HasFatalFailure()) return false;
        CommonKey(Qt::Key_Return);
        const bool shown = PumpUntil([] { return SpdShown(); });
        if (!shown) ADD_FAILURE() << "common: " << Common()->GetStatusText() << " kind " << Common()->GetKind() << " boxes " << ::testing::PrintToString(Boxes());
        return shown;
    }
    // The body's filled rows as "status/order" in the order shown.
    static std::vector<std::string> Statuses() {
        std::vector<std::string> out;
        CGridCtrl* g = Spd()->Grid(kSalBodyGrid);
        for (int r = 0; r < g->GetRowCount(); ++r)
            if (!Body(r, 1).empty()) out.push_back(Spd()->Grid(kSalBodyGrid)->GetItemText(r, 4) + "/" + Body(r, 1));
        return out;
    }
    void SpdKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        mwtest::Press(key, mods, Spd()->GetFrame()->GetSafeWidget());
        platform::PumpMessages();
    }
};

TEST_F(SpdActivityLogTest, TheSpreadsActivitiesShowWithTheirCodes) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    // S1 buys the first leg at a difference of 2.50 and is modified; S2 sells it at 4.00 and is
    // cancelled; S3 trades 50 of 100 against another member's spread; S4 trades in full.
    const double s1 = SendSpread(1, 100, 250);
    ASSERT_NE(s1, 0);
    ASSERT_EQ(SendSpread(1, 100, 250, 2, s1, 2136), s1);
    const double s2 = SendSpread(2, 100, 400);
    ASSERT_NE(s2, 0);
    ASSERT_EQ(SendSpread(2, 100, 400, 1, s2, 2130), s2);
    ASSERT_NE(host.RestSpread(futures[0].token, futures[1].token, 2, 50, 300), 0);
    const double s3 = SendSpread(1, 100, 300);
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& r : SpreadRows(s3))
            if (r.iOrderTradeStatus == 3) return true;
        return false;
    })) << SpreadRows(s3).size();
    ASSERT_NE(host.RestSpread(futures[0].token, futures[1].token, 2, 50, 350), 0);
    const double s4 = SendSpread(1, 50, 350);
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& r : SpreadRows(s4))
            if (r.iOrderTradeStatus == 4) return true;
        return false;
    }));

    ASSERT_TRUE(ShowSpreadLog());
    EXPECT_FALSE(Common()->GetFrame()->IsWindowVisible()) << "the common window is free again";
    CSpdActivityLog* w = Spd();
    EXPECT_EQ(w->CaptionText().rfind("Spread Activity Log as of   ", 0), 0u) << w->CaptionText();
    CGridCtrl* header = w->Grid(kSalHeaderGrid);
    EXPECT_EQ(Trim(header->GetItemText(0, 1)), futures[0].instrument);
    EXPECT_EQ(Trim(header->GetItemText(0, 2)), futures[0].symbol);
    EXPECT_EQ(Trim(header->GetItemText(0, 4)), "") << "a future has no strike";
    EXPECT_EQ(Trim(header->GetItemText(0, 9)), futures[1].symbol);
    EXPECT_GE(w->Grid(kSalBodyGrid)->GetRowCount(), 7);
    const std::string n1 = N(s1), n2 = N(s2), n3 = N(s3), n4 = N(s4);
    std::vector<std::string> statuses = Statuses();
    std::sort(statuses.begin(), statuses.end());
    // A trade takes one row per leg it fills: S3's two legs in part, S4's first leg in part and
    // its second in full.
    std::vector<std::string> expected = {" /" + n1, " /" + n2, " /" + n3, " /" + n4, "SOM/" + n1, "SOC/" + n2,
                                         "PT/" + n3, "PT/" + n3, "PT/" + n4, "FT/" + n4};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(statuses, expected);
    for (int r = 0; r < w->Grid(kSalBodyGrid)->GetRowCount(); ++r) {
        const std::string number = Body(r, 1), status = Body(r, 4);
        if (number.empty()) continue;
        SCOPED_TRACE(number + " " + status);
        if (number == n1) {
            EXPECT_EQ(Body(r, 0), "SSP");
            EXPECT_EQ(Body(r, 3), "2.50");
        }
        if (number == n2) {
            EXPECT_EQ(Body(r, 0), "BSP");
            EXPECT_EQ(Body(r, 3), "4.00") << "stored negated (leg 2 buys), shown negated";
        }
        if (status == "PT" || status == "FT") {
            // The leg the fill traded: its trade number, the other's empty.
            EXPECT_NE(Body(r, 7).empty(), Body(r, 8).empty());
            EXPECT_EQ(Body(r, 2), "50");
        }
        if (status == "SOC") {
            EXPECT_EQ(Body(r, 2), "100") << "the cancelled quantity";
        }
        EXPECT_EQ(Body(r, 9), "DAY");
        EXPECT_EQ(Body(r, 10).size(), 8u);
        EXPECT_EQ(Body(r, 6), "CLIAB12");
    }
}

// F7 over a spread row of the market watch opens the spread activity log's road, not window 37:
// the common inquiry window of kind 8 with both legs, whose Enter shows the pair's log; Escape
// closes it.
TEST_F(SpdActivityLogTest, F7OnASpreadRowOpensTheSpreadActivityLog) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const double s1 = SendSpread(1, 100, 250);
    ASSERT_NE(s1, 0);
    CMarketWatch* watch = Watch(0);
    CGridCtrl* grid = watch->GetGrid();
    const TOKEN_ITEM_SPD_DATA pair{futures[0].token, futures[1].token, 1};
    grid->SelectRow(watch->RowAtPosition(0), 1);
    ASSERT_TRUE(CMarketWatch::PostListItems(watch->GetSafeHwnd(), WM_MW_ADD_SPREADS, &pair, 1));
    ASSERT_TRUE(PumpUntil([&] { return (grid->GetRowData(watch->RowAtPosition(0), kMwAttrKind) & 0xF) == 5; }));
    grid->SelectRow(watch->RowAtPosition(0), 1);
    grid->SetFocus();
    platform::PumpMessages();
    PressOnWatch(Qt::Key_F7);
    ASSERT_TRUE(PumpUntil([] { return Common() != nullptr && Common()->GetFrame()->IsWindowVisible(); }));
    EXPECT_EQ(Common()->GetKind(), INQ_SPREAD_ACTIVITY_LOG);
    EXPECT_FALSE(LogShown()) << "not the activity log of one contract";
    EXPECT_EQ(Common()->EntryText(IC_SYMBOL), futures[0].symbol);
    EXPECT_EQ(Common()->EntryText(IC_LEG2_EXPIRY), ExpiryText(futures[1]));
    CommonKey(Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([] { return SpdShown(); })) << Common()->GetStatusText();
    EXPECT_EQ(Statuses(), (std::vector<std::string>{" /" + N(s1)}));
    // The log has the keyboard, and Escape where it is closes the log's frame.
    QWidget* at = dealerkeys::KeyboardWidget();
    EXPECT_TRUE(at != nullptr && Spd()->GetFrame()->GetSafeWidget()->isAncestorOf(at)) << dealerkeys::Describe(at);
    mwtest::Press(Qt::Key_Escape);
    platform::PumpMessages();
    EXPECT_FALSE(SpdShown());
    EXPECT_FALSE(Spd()->GetFrame()->GetSafeWidget()->isVisible());
}

// Ten activities give ten rows; scrolled to the end, the copy takes the rows in view and the
// export every row.
TEST_F(SpdActivityLogTest, TheCopyTakesTheRowsInViewAndTheExportEveryRow) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    std::vector<double> n;
    for (int i = 0; i < 10; ++i) {
        n.push_back(SendSpread(1, 50, 100 + 5 * i));
        ASSERT_NE(n.back(), 0);
    }
    ASSERT_TRUE(ShowSpreadLog());
    CSpdActivityLog* w = Spd();
    CGridCtrl* body = w->Grid(kSalBodyGrid);
    EXPECT_EQ(body->GetRowCount(), 10);
    QTest::mouseClick(body->ClientWidget(), Qt::LeftButton, Qt::NoModifier, CellPoint(body, 0, 1));
    platform::PumpMessages();
    SpdKey(Qt::Key_End);
    ASSERT_GT(body->GetTopRow(), 0) << "the frame shows fewer than ten rows";
    const std::vector<std::string> copied = w->CopyLines();
    auto has = [](const std::vector<std::string>& lines, double number) {
        for (const std::string& l : lines)
            if (l.find(N(number)) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has(copied, n[9]));
    EXPECT_FALSE(has(copied, n[0])) << "scrolled out of view";
    const std::vector<std::string> exported = w->ExportLines("      ,");
    for (double number : n) EXPECT_TRUE(has(exported, number)) << N(number);
    EXPECT_EQ(exported.size(), 1u + 2 + 2 * 11 + 2);
}

TEST_F(SpdActivityLogTest, TheFilterAndTheOutputs) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const double s1 = SendSpread(1, 100, 250);
    ASSERT_NE(s1, 0);
    ASSERT_TRUE(ShowSpreadLog());
    CSpdActivityLog* w = Spd();
    // Three activities or fewer still give seven rows.
    EXPECT_EQ(w->Grid(kSalBodyGrid)->GetRowCount(), 7);
    EXPECT_EQ(Statuses(), (std::vector<std::string>{" /" + N(s1)}));
    // The filter field: Tab from the body; Up and Down step it; Enter filters.
    struct Case {
        const char* filter;
        std::string account;
        size_t rows;
    };
    const Case cases[] = {
        {"PRO", "", 0},
        // The item "ALL CLIENTS" shows whole beside the field's ten-character typing limit.
        {"ALL CLIENTS", "", 1},
        {"CLIENT A/C", "CLIAB12", 1},
        {"CLIENT A/C", "M0001", 0},
        {"CLIENT A/C", "", 0},
        {"ALL", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " " + c.account);
        CWidgetWnd* filter = w->GetControl(kSalFilterField);
        // The dealer clicks into the filter field and steps it.
        for (int i = 0; i < 8 && w->FieldText(kSalFilterField) != c.filter; ++i) {
            filter->SetFocus();
            SpdKey(Qt::Key_Down);
        }
        ASSERT_EQ(w->FieldText(kSalFilterField), c.filter);
        const bool account = std::string(c.filter) == "CLIENT A/C";
        EXPECT_EQ(w->GetControl(kSalAccountField)->IsWindowEnabled() != 0, account);
        if (account) {
            EXPECT_EQ(CWidgetWnd::GetFocus(), w->GetControl(kSalAccountField));
            w->GetControl(kSalAccountField)->SetWindowText("");
            if (!c.account.empty()) dealerkeys::Type(w->GetFrame()->GetSafeWidget(), QString::fromStdString(c.account));
        }
        SpdKey(Qt::Key_Return);
        EXPECT_EQ(Statuses().size(), c.rows);
        EXPECT_EQ(w->Grid(kSalBodyGrid)->GetRowCount(), 7);
    }

    // A column hidden and shown again from the column menu of the body's header.
    CGridCtrl* body = w->Grid(kSalBodyGrid);
    const int width = body->GetColumnWidth(6);
    ASSERT_GT(width, 0);
    auto chooseColumn = [&](const std::string& title) {
        platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& req) -> UINT {
            for (const platform::PopupMenuItem& item : req.items)
                if (item.text.find(title) != std::string::npos) return item.id;
            return 0;
        });
        body->OnHeaderNotify(NM_RCLICK, -1, 0);
        platform::SetPopupMenuHook(nullptr);
    };
    chooseColumn("Account No.");
    EXPECT_EQ(body->GetColumnWidth(6), 0);
    chooseColumn("Account No.");
    EXPECT_EQ(body->GetColumnWidth(6), width);

    // Copy: the lines in view, TAB-separated, each with CR LF.
    std::string copied;
    platform::SetClipboardHook({[&](const std::string& text) { copied = text; }, [] { return std::string(); }});
    // The right button on the body opens the window's menu.
    std::vector<std::string> offered;
    platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& req) -> UINT {
        UINT chosen = 0;
        for (const platform::PopupMenuItem& item : req.items) {
            offered.push_back(item.text);
            if (item.text == "&Copy") chosen = item.id;
        }
        return chosen;
    });
    QTest::mouseClick(body->ClientWidget(), Qt::RightButton, Qt::NoModifier, CellPoint(body, 0, 1));
    platform::PumpMessages();
    platform::SetPopupMenuHook(nullptr);
    platform::ClearClipboardHook();
    EXPECT_EQ(offered, (std::vector<std::string>{"System Config&uration", "Hide &Header", "Show &Caption", "", "Print P&review",
                                                 "&Print", "", "&Export", "&Copy"}));
    const std::string title = std::string(39, ' ') + "SPREAD  ACTIVITY  LOG  REPORT\r\n";
    EXPECT_EQ(copied.rfind(title + "\r\n" + std::string(12, ' ') + "N\t", 0), 0u) << copied.substr(0, 120);
    const std::string ending = "\r\n\r\n" + std::string(36, ' ') + "End of SPREAD ACTIVITY  LOG  REPORT\r\n";
    ASSERT_GE(copied.size(), ending.size());
    EXPECT_EQ(copied.substr(copied.size() - ending.size()), ending);
    EXPECT_NE(copied.find("Buy/Sell Ind.\t"), std::string::npos);
    EXPECT_NE(copied.find("\r\n\r\nSSP"), std::string::npos);
    // Export: every row of both grids, 21 lines (title, header, column titles and seven rows, each
    // after an empty line, then the closing line), to a text file and a comma file.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zortco-sal-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const char* name : {"spread.TXT", "spread.csv"}) {
        SCOPED_TRACE(name);
        const std::string path = (dir / name).string();
        platform::SetFileDialogHook([&](const platform::FileDialogRequest& r) {
            EXPECT_EQ(r.fileName, "Spread Activity Log Data Export");
            EXPECT_EQ(r.defExt, ".csv.txt");
            return platform::FileDialogAnswer{true, path, 1};
        });
        w->SendMessage(WM_COMMAND, kSalCmdExport, 0);
        platform::SetFileDialogHook(nullptr);
        std::ifstream in(path, std::ios::binary);
        std::stringstream read;
        read << in.rdbuf();
        const std::string text = read.str();
        const std::string separator = std::string(name).back() == 'T' ? std::string(7, ' ') : std::string("      ,");
        std::vector<std::string> lines;
        for (size_t from = 0, at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
            lines.push_back(text.substr(from, at - from));
        ASSERT_EQ(lines.size(), 21u);
        EXPECT_EQ(lines[0], std::string(39, ' ') + "SPREAD  ACTIVITY  LOG  REPORT");
        EXPECT_EQ(lines[1], "");
        EXPECT_EQ(lines[2].rfind(std::string(12, ' ') + "N" + separator, 0), 0u) << lines[2];
        EXPECT_EQ(lines[4].rfind("Buy/Sell Ind." + separator, 0), 0u) << lines[4];
        EXPECT_EQ(lines[6].rfind("SSP", 0), 0u) << lines[6];
        EXPECT_NE(lines[6].find(separator + N(s1)), std::string::npos) << lines[6];
        EXPECT_EQ(lines[20], std::string(41, ' ') + "End of SPREAD  ACTIVITY  LOG  REPORT");
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    // Print preview through the hook: landscape lines of both grids.
    int previews = 0;
    std::vector<std::string> listed;
    platform::SetPrintPreviewHook([&](const platform::PrintPreviewRecord&) {
        ++previews;
        listed = PreviewedList();
        return 0;
    });
    w->SendMessage(WM_COMMAND, kSalCmdPreview, 0);
    ASSERT_TRUE(PumpUntil([&] { return previews == 1; }));
    platform::SetPrintPreviewHook(nullptr);
    ASSERT_GE(listed.size(), 3u);
    EXPECT_EQ(listed[0], "SPREAD ACTIVITY LOG  REPORT");
    EXPECT_EQ(listed[1], "End of SPREAD ACTIVITY LOG  REPORT");
}

}  // namespace
}  // namespace altest
