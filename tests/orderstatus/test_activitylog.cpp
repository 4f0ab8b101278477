// The activity log inquiry window (F7) through the real keys, logged on to the test host: the
// dealer's own log read from the local database and paged, the cells of each kind of activity,
// the host's log for an INQUIRY user and a branch manager with the request's bytes, and the
// answers the window must refuse.
#include "tests/orderstatus/activitylog_fixture.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <unistd.h>

#include "tests/common/grid_fit.h"
#include "tests/common/mutations.h"
#include "tests/common/print_view_list.h"

namespace altest {
namespace {

class ActivityLogTest : public ActivityLogFixture {
protected:
    // Dealer 25's day on the first future: order A bought, modified and traded in part, order B
    // sold and cancelled, order C bought. Their numbers.
    std::vector<double> DealersDay() {
        const testhost::ContractLine& f = futures[0];
        const double a = Place(f, 1, "99.00", 100);
        const double b = Place(f, 2, "103.00", 100);
        EXPECT_NE(a, 0);
        EXPECT_NE(b, 0);
        Change(f, a, 1, "99.50", kActionModify);
        Change(f, b, 2, "103.00", kActionCancel);
        TradeWith(f, a, 1, 9950, 50);
        const double c = Place(f, 1, "98.00", 50);
        return {a, b, c};
    }
};

TEST_F(ActivityLogTest, TheDealersOwnLogIsReadLocallyFourToAPageInOrderOfOrderAndTime) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const std::vector<double> n = DealersDay();
    ASSERT_TRUE(ShowLogOf(futures[0])) << LogStatus();
    ASSERT_EQ(Log()->IsEntryMode(), 0) << LogStatus();
    ASSERT_NE(Log()->GetHelperModel(), nullptr);
    EXPECT_EQ(Log()->GetHelperModel()->m_bLocalRead, 1);
    EXPECT_TRUE(Requests(1050).empty());
    // The header grid: the contract and the time of the inquiry.
    EXPECT_EQ(HeaderCell(0), "N");
    EXPECT_EQ(HeaderCell(1), futures[0].instrument);
    EXPECT_EQ(HeaderCell(2), futures[0].symbol);
    EXPECT_EQ(HeaderCell(4), ExpiryText(futures[0]));
    EXPECT_EQ(HeaderCell(5), "") << "a future shows no strike";
    EXPECT_EQ(HeaderCell(7), "Activity Log as of");
    EXPECT_EQ(HeaderCell(8).size(), 8u);
    EXPECT_EQ(HeaderCell(9).size(), 9u);
    // A's entry, modification and trade, then B's entry; then B's cancellation and C's entry.
    const std::vector<std::string> first{N(n[0]) + "/  ", N(n[0]) + "/OM", N(n[0]) + "/B ", N(n[1]) + "/  "};
    const std::vector<std::string> second{N(n[1]) + "/OC", N(n[2]) + "/  "};
    EXPECT_EQ(Rows(), first);

    ClickResults();
    // Nothing before the first page: it stays, and the next Page Down shows the second.
    LogKey(Qt::Key_PageUp);
    EXPECT_EQ(Rows(), first);
    EXPECT_EQ(LogStatus(), "First page is being viewed");
    LogKey(Qt::Key_PageDown);
    EXPECT_EQ(Rows(), second);
    EXPECT_EQ(LogStatus(), "");
    // Nothing after the last page: it stays, and Page Up goes back one page.
    LogKey(Qt::Key_PageDown);
    EXPECT_EQ(Rows(), second);
    EXPECT_EQ(LogStatus(), "End of list");
    LogKey(Qt::Key_PageUp);
    EXPECT_EQ(Rows(), first);
    LogKey(Qt::Key_Home);
    EXPECT_EQ(Rows(), first);
    // The last four; two lie before them, so the page before is the first.
    LogKey(Qt::Key_End);
    EXPECT_EQ(Rows(), (std::vector<std::string>{N(n[0]) + "/B ", N(n[1]) + "/  ", N(n[1]) + "/OC", N(n[2]) + "/  "}));
    LogKey(Qt::Key_PageUp);
    EXPECT_EQ(Rows(), first);
}

TEST_F(ActivityLogTest, APreviousPageNearTheTopShowsTheFirstPage) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const testhost::ContractLine& f = futures[0];
    std::vector<double> n;
    for (const char* price : {"97.00", "97.50", "98.00", "98.50", "96.00", "96.50"}) n.push_back(Place(f, 1, price, 50));
    ASSERT_TRUE(ShowLogOf(f)) << LogStatus();
    ASSERT_EQ(Rows().size(), 4u);
    ClickResults();
    // End shows the last four (orders 3 to 6); two lie before them: Page Up shows the first page.
    LogKey(Qt::Key_End);
    EXPECT_EQ(Rows(), (std::vector<std::string>{N(n[2]) + "/  ", N(n[3]) + "/  ", N(n[4]) + "/  ", N(n[5]) + "/  "}));
    LogKey(Qt::Key_PageUp);
    EXPECT_EQ(Rows(), (std::vector<std::string>{N(n[0]) + "/  ", N(n[1]) + "/  ", N(n[2]) + "/  ", N(n[3]) + "/  "}));
    EXPECT_EQ(LogStatus(), "");
}

TEST_F(ActivityLogTest, TheCellsOfEachKindOfActivity) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const testhost::ContractLine& f = futures[0];
    auto put = [](auto& field, const std::string& text) {
        std::memset(field, 0, sizeof field);
        std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
    };
    // Each order through the order helper; its number once its first row is stored.
    auto place = [&](const std::function<void(ORDER_INFO&)>& fill) {
        ORDER_INFO o = orderstest::NewClientOrder(f);
        put(o.cQuantity, "100");
        fill(o);
        const size_t before = Own(2073).size();
        EXPECT_EQ(COTHostHelperFO::Get()->SendOrderRequest(&o, nullptr), 1);
        EXPECT_TRUE(PumpUntil([&] { return Own(2073).size() > before; })) << [&] {
            std::string why;
            for (const std::string& x : host.OrderFaults()) why += x + "; ";
            for (const auto& b : Boxes()) why += b + "; ";
            return why;
        }();
        if (Own(2073).size() <= before) return 0.0;
        const double number = std::bit_cast<double>(ReadBE64(Own(2073).back().data() + 98));
        EXPECT_TRUE(PumpUntil([&] { return !RowKinds(number).empty(); }));
        return number;
    };
    const std::string gtd = ExpiryText(f);
    place([&](ORDER_INFO& o) { put(o.cPrice, "95.00"), put(o.cDisclosedVol, "50"); });
    place([&](ORDER_INFO& o) { put(o.cPrice, "95.05"), o.iValidity = 3; });
    place([&](ORDER_INFO& o) { put(o.cPrice, "95.10"), o.iValidity = 4, put(o.cGoodTillDate, gtd); });
    place([&](ORDER_INFO& o) { put(o.cPrice, "95.15"), o.iTermsFlag = 1; });
    place([&](ORDER_INFO& o) { put(o.cPrice, "95.20"), o.iTermsFlag = 2, put(o.cMinFillQty, "50"); });
    // A stop-loss sell at the market once its trigger is touched.
    place([&](ORDER_INFO& o) {
        o.iBuySell = 2;
        o.iBookType = 3;
        o.iStopLossKind = 4;
        o.cOrderKind = 'M';
        put(o.cPrice, "MARKET");
        put(o.cTriggerPrice, "90.00");
    });
    // A sell that meets the first buy: the trade.
    const double seller = place([&](ORDER_INFO& o) {
        o.iBuySell = 2;
        put(o.cPrice, "95.20");
        put(o.cQuantity, "50");
    });
    ASSERT_TRUE(PumpUntil([&] {
        for (int16_t k : RowKinds(seller))
            if (k >= 11) return true;
        return false;
    }));
    ASSERT_TRUE(ShowLogOf(f)) << LogStatus();
    std::vector<std::vector<std::string>> shown;
    auto page = [&] {
        for (int r = 0; r < 4; ++r) {
            if (DataCell(r, 1).empty()) continue;
            std::vector<std::string> cells;
            for (int c = 0; c < kAlqColumns; ++c) cells.push_back(DataCell(r, c));
            shown.push_back(cells);
        }
    };
    page();
    ClickResults();
    // Page Down to the end of the list (the last page stays shown there).
    for (int i = 0; i < 3; ++i) {
        LogKey(Qt::Key_PageDown);
        if (LogStatus() == "End of list") break;
        page();
    }
    // Columns: 3 side, 7 quantity, 8 price, 9 duration or trade number, 10 GTD, 11 DQ, 12 terms,
    // 13 min fill, 14 trigger, 15 activity, 17 order type.
    struct Row {
        const char* side;
        const char* price;
        const char* duration;
        std::string gtd, dq, terms, minFill, trigger;
        const char* activity;
    };
    const Row expected[] = {
        {"B", "95.00", "DAY", "", "50", "", "", "", ""},
        {"B", "95.05", "GTC", "", "", "", "", "", ""},
        {"B", "95.10", "GTD", gtd, "", "", "", "", ""},
        {"B", "95.15", "DAY", "", "", "AON", "", "", ""},
        {"B", "95.20", "DAY", "", "", "MF", "50", "", ""},
        {"S", "MARKET", "DAY", "", "", "", "", "90.00", ""},
        {"S", "95.20", "DAY", "", "", "", "", "", ""},
    };
    std::vector<std::vector<std::string>> entries;
    for (const auto& c : shown)
        if (c[15].empty()) entries.push_back(c);
    ASSERT_EQ(entries.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const Row& e = expected[i];
        const std::vector<std::string>& c = entries[i];
        EXPECT_EQ(c[0], "25");
        EXPECT_EQ(c[2], "C");
        EXPECT_EQ(c[3], e.side);
        EXPECT_EQ(c[8], e.price);
        EXPECT_EQ(c[9], e.duration);
        EXPECT_EQ(c[10], e.gtd);
        EXPECT_EQ(c[11], e.dq);
        EXPECT_EQ(c[12], e.terms);
        EXPECT_EQ(c[13], e.minFill);
        EXPECT_EQ(c[14], e.trigger);
        EXPECT_EQ(c[15], "");
    }
    // The trades after them: each order's trade with its number under "Duration/Trade No".
    int trades = 0;
    for (const auto& c : shown)
        if (c[15] == "B" || c[15] == "S") {
            ++trades;
            EXPECT_EQ(c[8], "95.20");
            EXPECT_FALSE(c[9].empty());
            EXPECT_EQ(c[7], "50");
        }
    EXPECT_EQ(trades, 2);
}

// The right-button menu of the results: a column hidden and shown, the copy and the exports of
// both grids with the report titles, the preview.
TEST_F(ActivityLogTest, TheMenuCopiesExportsAndPrintsThePage) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const double a = Place(futures[0], 1, "99.00", 50);
    ASSERT_TRUE(ShowLogOf(futures[0])) << LogStatus();
    CGridCtrl* data = LogGrid(kAlqDataGrid);
    auto choose = [&](const std::string& text) {
        std::vector<std::string> offered;
        platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& req) -> UINT {
            UINT id = 0;
            for (const platform::PopupMenuItem& item : req.items) {
                offered.push_back(item.text);
                if (item.text == text) id = item.id;
            }
            return id;
        });
        QTest::mouseClick(data->ClientWidget(), Qt::RightButton, Qt::NoModifier, CellPoint(data, 0, 1));
        platform::PumpMessages();
        platform::SetPopupMenuHook(nullptr);
        return offered;
    };
    // The data grid's header menu hides a column; the window keeps its width to show it again.
    const int width = data->GetColumnWidth(6);
    for (int expected : {0, width}) {
        platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& req) -> UINT {
            for (const platform::PopupMenuItem& item : req.items)
                if (item.text.find("Participant") != std::string::npos) return item.id;
            return 0;
        });
        data->OnHeaderNotify(NM_RCLICK, -1, 0);
        platform::SetPopupMenuHook(nullptr);
        EXPECT_EQ(data->GetColumnWidth(6), expected);
    }
    std::string copied;
    platform::SetClipboardHook({[&](const std::string& text) { copied = text; }, [] { return std::string(); }});
    EXPECT_EQ(choose("&Copy"), (std::vector<std::string>{"System Config&uration", "Hide &Header", "Show &Caption", "",
                                                         "Print P&review", "&Print", "", "&Export", "&Copy"}));
    platform::ClearClipboardHook();
    std::vector<std::string> lines;
    for (size_t from = 0, at; (at = copied.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(copied.substr(from, at - from));
    // Title, the header grid's line, the data grid's titles and four rows, each after an empty
    // line, and the closing line.
    ASSERT_EQ(lines.size(), 15u) << copied;
    EXPECT_EQ(lines[0], std::string(47, ' ') + "ACTIVITY  LOG  REPORT");
    EXPECT_EQ(lines[2].rfind(std::string(12, ' ') + "N\t", 0), 0u) << lines[2];
    EXPECT_EQ(lines[4].rfind("User Id", 0), 0u) << "the report's titles: " << lines[4];
    EXPECT_NE(lines[4].find("COL Order Type"), std::string::npos);
    EXPECT_NE(lines[6].find(N(a)), std::string::npos);
    EXPECT_EQ(lines[14], std::string(47, ' ') + "End of ACTIVITY  LOG  REPORT");

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zortco-alq-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const char* name : {"log.txt", "log.CSV"}) {
        SCOPED_TRACE(name);
        const std::string path = (dir / name).string();
        platform::SetFileDialogHook([&](const platform::FileDialogRequest& r) {
            EXPECT_EQ(r.fileName, "Activity Log Data Export");
            return platform::FileDialogAnswer{true, path, 1};
        });
        choose("&Export");
        platform::SetFileDialogHook(nullptr);
        std::ifstream in(path, std::ios::binary);
        std::stringstream read;
        read << in.rdbuf();
        const std::string text = read.str();
        const std::string separator = std::string(name).back() == 't' ? std::string(7, ' ') : std::string("      ,");
        EXPECT_EQ(text.rfind(std::string(47, ' ') + "ACTIVITY  LOG  REPORT\r\n\r\n" + std::string(12, ' ') + "N" + separator, 0), 0u)
            << text.substr(0, 100);
        EXPECT_NE(text.find("User Id"), std::string::npos);
        const std::string ending = "\r\n\r\n  End of ACTIVITY  LOG  REPORT\r\n";
        ASSERT_GE(text.size(), ending.size());
        EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    int previews = 0;
    std::vector<std::string> listed;
    platform::SetPrintPreviewHook([&](const platform::PrintPreviewRecord&) {
        ++previews;
        listed = PreviewedList();
        return 0;
    });
    choose("Print P&review");
    ASSERT_TRUE(PumpUntil([&] { return previews == 1; }));
    platform::SetPrintPreviewHook(nullptr);
    ASSERT_GE(listed.size(), 3u);
    EXPECT_EQ(listed[0], "ACTIVITY LOG  REPORT");
    EXPECT_EQ(listed[1], "End of ACTIVITY LOG  REPORT");
}

// F7 gives the log the keyboard, in the filter bar and with the watch's contract shown at once:
// Page Down pages the log, not the watch, and Escape where the keyboard is closes the log's frame.
TEST_F(ActivityLogTest, TheLogTakesTheKeyboardAndEscapeClosesIt) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const auto keyboardInLog = [] {
        QWidget* at = dealerkeys::KeyboardWidget();
        return at != nullptr && Log()->GetFrame()->GetSafeWidget()->isAncestorOf(at);
    };
    // The filter bar: Escape hides it.
    ASSERT_TRUE(OpenLog());
    EXPECT_TRUE(keyboardInLog()) << dealerkeys::Describe(dealerkeys::KeyboardWidget());
    mwtest::Press(Qt::Key_Escape);
    platform::PumpMessages();
    EXPECT_FALSE(LogShown());

    // The results: five activities, so a second page.
    const std::vector<double> n = DealersDay();
    ASSERT_TRUE(ShowLogOf(futures[0])) << LogStatus();
    ASSERT_EQ(Log()->IsEntryMode(), 0) << LogStatus();
    EXPECT_TRUE(keyboardInLog()) << dealerkeys::Describe(dealerkeys::KeyboardWidget());
    mwtest::Press(Qt::Key_PageDown);
    platform::PumpMessages();
    EXPECT_EQ(Rows(), (std::vector<std::string>{N(n[1]) + "/OC", N(n[2]) + "/  "}));
    mwtest::Press(Qt::Key_Escape);
    platform::PumpMessages();
    EXPECT_FALSE(LogShown());
    EXPECT_FALSE(Log()->GetFrame()->GetSafeWidget()->isVisible()) << "no empty panel is left";
    EXPECT_TRUE(PumpUntil([] {
        QWidget* at = dealerkeys::KeyboardWidget();
        return at != nullptr && Watch(0)->GetFrame()->GetSafeWidget()->isAncestorOf(at);
    })) << "the watch has the keyboard back: " << dealerkeys::Describe(dealerkeys::KeyboardWidget());
    // And it opens again.
    ASSERT_TRUE(OpenLog());
    EXPECT_TRUE(keyboardInLog());
}

// A 1051 the window did not ask for (its helper reads locally) changes nothing.
TEST_F(ActivityLogTest, AnAnswerNobodyAskedForIsDropped) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const double a = Place(futures[0], 1, "99.00", 50);
    ASSERT_TRUE(ShowLogOf(futures[0])) << LogStatus();
    ASSERT_EQ(Rows(), (std::vector<std::string>{N(a) + "/  "}));
    testhost::Bytes answer = testhost::BuildHostMessage(1051, 42 + 4 * 74);
    WriteBE16(answer.data() + 40, 1);
    WriteBE32(answer.data() + 42 + 20, 0x43000000);  // another order number
    answer[42 + 60] = 'O';
    answer[42 + 61] = 'M';
    ASSERT_TRUE(host.SendHostMessage(answer));
    // Something the terminal handles after it: a second Enter's local read.
    for (int i = 0; i < 20; ++i) platform::PumpMessages();
    QTest::qWait(200);
    platform::PumpMessages();
    EXPECT_EQ(Rows(), (std::vector<std::string>{N(a) + "/  "}));
    EXPECT_EQ(LogStatus(), "");
}

// Every column of the log lies inside the window or within its scroll bar's reach, each title and
// text whole: the kind of each row (entry, modification, cancellation) was past the right edge.
TEST_F(ActivityLogTest, EveryColumnAndItsTextCanBeSeen) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    Place(futures[0], 1, "99.00", 50);
    ASSERT_TRUE(ShowLogOf(futures[0])) << LogStatus();
    for (const auto& [id, name] : {std::pair<UINT, const char*>{kAlqHeaderGrid, "header"}, {kAlqDataGrid, "data"}})
        for (const std::string& cut : gridfit::CutColumns(LogGrid(id), Log(), name)) ADD_FAILURE() << cut;
}

}  // namespace
}  // namespace altest
