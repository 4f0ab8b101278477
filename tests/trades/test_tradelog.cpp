// The trade log as the dealer has it: dealer 25 logs on by keystrokes to the test host, the logon
// opens the "Trade Log", the message download ends and the log loads the stored trades; the host's
// trade messages then reach it through the real channel, dispatch and routing, and the dealer
// filters, sorts, acts on and exports its rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <functional>

#include "core/wire.h"
#include "ldb/records.h"
#include "marketwatch/marketwatch.h"
#include "orderentry/clientdialogs.h"
#include "orderentry/orderwindow.h"
#include "tests/common/app_log.h"
#include "tests/common/child_session.h"
#include "resources/commandids.h"
#include "tests/trades/trades_fixture.h"

using namespace tradestest;
using dealerkeys::Press;

namespace {

class TradeLog : public TradesFixture {
protected:
    int32_t Lot(const testhost::ContractLine& c) const { return c.regularLot > 0 ? c.regularLot : 1; }
    // The dealer's 2222 of a trade side (network order).
    testhost::Bytes Confirmation(int32_t trade, int16_t side) const {
        for (const testhost::Bytes& m : Own(2222))
            if (static_cast<int32_t>(ReadBE32(m.data() + 96)) == trade && static_cast<int16_t>(ReadBE16(m.data() + 68)) == side)
                return m;
        ADD_FAILURE() << "no 2222 of " << trade;
        return {};
    }
    // A host message sent as it is, stamped now.
    bool SendAsIs(testhost::Bytes m) {
        WriteBE32(m.data() + 4, static_cast<uint32_t>(testhost::HostNow()));
        return host.SendHostMessage(m);
    }
};

}  // namespace

// After the download the log lists the dealer's stored trades newest first, one row per own side
// (both sides of a trade between two of his clients), each cell as the trade was made; a trade
// the host cancelled is not listed.
TEST_F(TradeLog, AfterTheDownloadListsTheStoredTradesNewestFirstOneRowPerOwnSide) {
    LogOnAndLoad();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Lines().empty());
    const testhost::ContractLine& f0 = futures[0];
    const testhost::ContractLine& f1 = futures[1];
    const int32_t a = Trade(f0, 1, 2 * Lot(f0), "CLIA");
    NextSecond();
    const int32_t b = Trade(f1, 2, Lot(f1), "M0001");
    NextSecond();
    const int32_t both = Trade(f0, 1, Lot(f0), "CLIC", true);
    NextSecond();
    const int32_t gone = Trade(f0, 2, Lot(f0), "CLID");
    ASSERT_TRUE(a != 0 && b != 0 && both != 0 && gone != 0);
    testhost::TradeNotice cancel;
    cancel.code = 2282;
    cancel.fillNumber = gone;
    cancel.side = 2;
    ASSERT_TRUE(host.SendTradeNotice(cancel));
    ASSERT_TRUE(PumpUntil([&] { return LineOf(gone, "S") == -1 && Lines().size() == 4; }));

    const CPrevTradesVListWnd* before = Log();
    const int loads = Log()->GetLoadCount();
    SignOff();
    if (HasFatalFailure()) return;
    LogOnAndLoad();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PumpUntil([&] { return Log() != before || Log()->GetLoadCount() > loads; }));
    // Both sides of one trade share its second: their order between them is not fixed.
    std::vector<std::string> sides = Sides();
    ASSERT_EQ(sides.size(), 4u) << ::testing::PrintToString(sides);
    std::sort(sides.begin(), sides.begin() + 2);
    EXPECT_EQ(sides, (std::vector<std::string>{Side(both, "B"), Side(both, "S"), Side(b, "S"), Side(a, "B")}));

    const testhost::Bytes ca = Confirmation(a, 1);
    const Line expected = {f0.instrument, f0.symbol, Expiry(f0.expiry), "", "", OrderNumber(WireDouble(ca.data(), 40)),
                           std::to_string(a), "B", std::to_string(2 * Lot(f0)), " 100.00",
                           Time(static_cast<int32_t>(ReadBE32(ca.data() + 114))), "CLI", "CLIA", "RL"};
    // A client's account is a client trade (pro/client 1); the member's own account is his own.
    EXPECT_EQ(Lines()[3], expected);
    EXPECT_EQ(Lines()[2][11], "PRO");
    EXPECT_EQ(Lines()[2][12], "M0001");

    // The log's frame: its title and fixed size.
    CMDIChild* frame = Log()->GetFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(frame->LayoutTitle(), "Trade Log");
    EXPECT_EQ(frame->Layout().nMinTrackWidth, 700);
    EXPECT_EQ(frame->Layout().nMaxTrackHeight, 203);
}

// The host's trade messages, live: a new trade at the top whatever the sort, a repeat and a trade
// of the auction book change nothing, a modification rewrites the quantity in place and keeps the
// trade type, a cancellation hides the row and the export skips it.
// A trade's sixteen-digit order number shows whole in its column, not as "1000000000009...". The
// list's cells take a few pixels of margin on each side.
TEST_F(TradeLog, TheOrderNumberShowsWholeInItsColumn) {
    LogOnAndLoad();
    if (HasFatalFailure()) return;
    ASSERT_NE(Trade(futures[0], 1, Lot(futures[0]), "CLIA"), 0);
    ASSERT_TRUE(PumpUntil([&] { return Lines().size() == 1; }));
    CListCtrl* list = Log()->GetList();
    const std::string text = list->GetItemText(0, 5);
    ASSERT_GE(text.size(), 16u) << text;
    const int width = QFontMetrics(list->GetSafeWidget()->font()).horizontalAdvance(QString::fromStdString(text));
    EXPECT_LE(width + 8, list->GetColumnWidth(5)) << text;
}

// On a 1280 x 1024 screen the log's frame is as high as its place, so the whole list shows inside
// it: a fixed 203 pixels showed four and a half of its rows above an empty band.
TEST(TradeLogWideScreen, TheWholeListShowsInsideTheFrameAt1024) {
    childsession::ExpectPassesOnScreen("1280x1024", "TradeLog.TheWholeListShowsInsideTheFrameOnATallScreen");
}

TEST_F(TradeLog, TheWholeListShowsInsideTheFrameOnATallScreen) {
    if (std::getenv("ZORTCO_PINNED_SCREEN") == nullptr) GTEST_SKIP() << "run by TradeLogWideScreen on its screen";
    gApp.InitScreenScale();  // as the program's start takes the screen
    LogOnAndLoad();
    if (HasFatalFailure()) return;
    CMDIChild* frame = Log()->GetFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(frame->SubWindow()->height(), frame->Layout().nMinTrackHeight);
    EXPECT_GT(frame->SubWindow()->height(), 203);
    RECT client{}, list{};
    Log()->GetClientRect(&client);
    Log()->GetList()->GetWindowRect(&list);
    Log()->ScreenToClient(&list);
    EXPECT_GT(list.bottom - list.top, 150) << "the list is placed by the screen's height";
    EXPECT_LE(list.bottom, client.bottom) << "the list's foot lies past the window's";
}

TEST_F(TradeLog, TheHostsTradeMessagesAddRewriteAndHideRows) {
    COrderLogStandIn orderLog("S");
    LogOnAndLoad();
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f = futures[0];
    const int32_t lot = Lot(f);
    const int32_t a = Trade(f, 1, 3 * lot, "CLIA");
    const int32_t b = Trade(f, 2, lot, "CLIB");
    ASSERT_TRUE(PumpUntil([] { return Lines().size() == 2; }));
    EXPECT_EQ(Lines()[0][13], "SPD");

    // Sorted by quantity (ascending), a new trade still enters at the top.
    ClickColumn(8);
    EXPECT_EQ(Sides(), (std::vector<std::string>{Side(b, "S"), Side(a, "B")}));
    const int32_t c = Trade(f, 1, 2 * lot, "CLIC");
    ASSERT_TRUE(PumpUntil([] { return Lines().size() == 3; }));
    EXPECT_EQ(Sides(), (std::vector<std::string>{Side(c, "B"), Side(b, "S"), Side(a, "B")}));

    // The same 2222 again, and one of the auction book, change nothing; a later trade shows that
    // both were taken before it.
    const std::vector<Line> shown = Lines();
    ASSERT_TRUE(SendAsIs(Confirmation(b, 2)));
    testhost::Bytes auction = Confirmation(b, 2);
    WriteBE32(auction.data() + 96, 424242);
    auction[166] = '7';
    ASSERT_TRUE(SendAsIs(auction));
    const int32_t d = Trade(f, 2, lot, "CLID");
    ASSERT_TRUE(PumpUntil([] { return Lines().size() == 4; }));
    std::vector<Line> expected = shown;
    expected.insert(expected.begin(), Lines()[0]);
    EXPECT_EQ(Lines(), expected);
    EXPECT_FALSE(Holds(424242, 2));
    EXPECT_EQ(Lines()[0][6], std::to_string(d));

    // 2287: the new quantity in the row's place; the trade type stays.
    testhost::TradeNotice modify;
    modify.code = 2287;
    modify.fillNumber = a;
    modify.side = 1;
    modify.newQuantity = lot;
    ASSERT_TRUE(host.SendTradeNotice(modify));
    const int at = LineOf(a, "B");
    ASSERT_TRUE(PumpUntil([&] { return Lines()[static_cast<size_t>(at)][8] == std::to_string(lot); }));
    EXPECT_EQ(LineOf(a, "B"), at);
    EXPECT_EQ(Lines()[static_cast<size_t>(at)][13], "SPD");

    // 2282: the row leaves the list; the export skips it.
    testhost::TradeNotice cancel;
    cancel.code = 2282;
    cancel.fillNumber = c;
    cancel.side = 1;
    ASSERT_TRUE(host.SendTradeNotice(cancel));
    ASSERT_TRUE(PumpUntil([&] { return LineOf(c, "B") == -1; }));
    EXPECT_EQ(Lines().size(), 3u);
    const std::filesystem::path file = home.path() / "trades.csv";
    platform::SetFileDialogHook([&](const platform::FileDialogRequest&) { return platform::FileDialogAnswer{true, file.string(), 1}; });
    ASSERT_EQ(Log()->ExportToCsv(), 1);
    std::ifstream in(file);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("," + std::to_string(c) + ","), std::string::npos);
    EXPECT_NE(bytes.find("," + std::to_string(a) + ","), std::string::npos);
}

// The fault: the buy side of trade n + 100,000,000 and the sell side of trade n shared one key,
// so one of them was lost. Both are listed, live and after a load.
TEST_F(TradeLog, TheSellOfTrade5AndTheBuyOfTrade100000005AreBothListed) {
    LogOnAndLoad();
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f = futures[0];
    host.SetNextFillNumber(5);
    ASSERT_EQ(Trade(f, 2, Lot(f), "CLIS"), 5);
    host.SetNextFillNumber(100000005);
    ASSERT_EQ(Trade(f, 1, Lot(f), "CLIB"), 100000005);
    ASSERT_TRUE(PumpUntil([] { return Lines().size() == 2; }));
    std::set<std::string> sides;
    for (const std::string& s : Sides()) sides.insert(s);
    EXPECT_EQ(sides, (std::set<std::string>{"5S", "100000005B"}));
    // A trade number at the 32-bit limit keeps a key of its own.
    host.SetNextFillNumber(2147483647);
    ASSERT_EQ(Trade(f, 1, Lot(f), "CLIMAX"), 2147483647);
    ASSERT_TRUE(PumpUntil([] { return Lines().size() == 3; }));

    SignOff();
    if (HasFatalFailure()) return;
    LogOnAndLoad();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PumpUntil([] { return Lines().size() == 3; }));
    sides.clear();
    for (const std::string& s : Sides()) sides.insert(s);
    EXPECT_EQ(sides, (std::set<std::string>{"5S", "100000005B", "2147483647B"}));
}

namespace {

void SetField(CPrevTradesVListWnd* log, int field, const std::string& text) {
    if (field == CPrevTradesVListWnd::FLD_INSTRUMENT || field == CPrevTradesVListWnd::FLD_OPTTYPE ||
        field == CPrevTradesVListWnd::FLD_PROCLI || field == CPrevTradesVListWnd::FLD_TRADETYPE)
        ASSERT_TRUE(log->SelectEditItem(field, text, 0, 0)) << text;
    else
        log->GetControl(field)->SetWindowText(text);
}

// A click on the shown one of the two "Filter" buttons.
void ClickFilter(CPrevTradesVListWnd* log) {
    QAbstractButton* shown = nullptr;
    int buttons = 0;
    for (QAbstractButton* b : log->GetSafeWidget()->findChildren<QAbstractButton*>()) {
        if (b->text() != "Filter") continue;
        ++buttons;
        if (b->isVisible()) shown = b;
    }
    EXPECT_EQ(buttons, 2);
    ASSERT_NE(shown, nullptr);
    QTest::mouseClick(shown, Qt::LeftButton);
    platform::PumpMessages();
}

}  // namespace

// The filter bar as one table over one set of trades; a strike typed as 12.5 finds 12.50 only
// with a symbol given. A trade that fails the filter waits in the model for a wider filter.
TEST_F(TradeLog, TheFilterKeepsTheRowsThatPassEveryField) {
    // An option of strike 12.50, so that the typed forms of its strike can be told apart.
    ASSERT_FALSE(options.empty());
    for (testhost::ContractLine& c : market.contracts)
        if (c.token == options[0].token) c.strike = 1250;
    options[0].strike = 1250;
    host.SetMarket(market);
    LogOnAndLoad();
    if (HasFatalFailure()) return;
    const testhost::ContractLine* other = &futures[1];
    for (const testhost::ContractLine& c : futures)
        if (c.symbol != futures[0].symbol) other = &c;
    const testhost::ContractLine& f0 = futures[0];
    const testhost::ContractLine& f1 = *other;
    const testhost::ContractLine& o = options[0];
    const int32_t buy = Trade(f0, 1, Lot(f0), "CLIA");
    const int32_t sell = Trade(f1, 2, Lot(f1), "CLIB");
    const int32_t pro = Trade(f0, 2, Lot(f0), "M0001");
    const int32_t option = Trade(o, 1, Lot(o), "CLIC");
    ASSERT_TRUE(PumpUntil([] { return Lines().size() == 4; }));
    CPrevTradesVListWnd* log = Log();
    auto reset = [&] {
        for (int f : {CPrevTradesVListWnd::FLD_INSTRUMENT, CPrevTradesVListWnd::FLD_OPTTYPE, CPrevTradesVListWnd::FLD_PROCLI,
                      CPrevTradesVListWnd::FLD_TRADETYPE})
            SetField(log, f, "ALL");
        SetField(log, CPrevTradesVListWnd::FLD_SYMBOL, "SYMBOL");
        SetField(log, CPrevTradesVListWnd::FLD_EXPIRY, "DDMMMYYYY");
        SetField(log, CPrevTradesVListWnd::FLD_STRIKE, "STRIKE");
        SetField(log, CPrevTradesVListWnd::FLD_ACCOUNT, "ACCOUNT");
    };
    auto numbers = [] {
        std::vector<std::string> out = Column(6);
        std::sort(out.begin(), out.end());
        return out;
    };
    auto sorted = [](std::vector<int32_t> ns) {
        std::vector<std::string> out;
        for (int32_t n : ns) out.push_back(std::to_string(n));
        std::sort(out.begin(), out.end());
        return out;
    };
    std::vector<int32_t> symbolF0 = {buy, pro}, expiryF0 = {buy, pro};
    if (o.symbol == f0.symbol) symbolF0.push_back(option);
    if (o.expiry == f0.expiry) expiryF0.push_back(option);
    if (f1.expiry == f0.expiry) expiryF0.push_back(sell);
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> fields;
        std::vector<int32_t> shown;
    } cases[] = {
        {"nothing set", {}, {buy, sell, pro, option}},
        {"symbol", {{CPrevTradesVListWnd::FLD_SYMBOL, f1.symbol}}, {sell}},
        {"symbol of the first", {{CPrevTradesVListWnd::FLD_SYMBOL, f0.symbol}}, symbolF0},
        {"expiry", {{CPrevTradesVListWnd::FLD_EXPIRY, Expiry(f0.expiry)}}, expiryF0},
        {"PRO", {{CPrevTradesVListWnd::FLD_PROCLI, "PRO"}}, {pro}},
        {"CLI with an account", {{CPrevTradesVListWnd::FLD_PROCLI, "CLI"}, {CPrevTradesVListWnd::FLD_ACCOUNT, "CLIB"}}, {sell}},
        {"trade type RL", {{CPrevTradesVListWnd::FLD_TRADETYPE, "RL"}}, {}},
        {"instrument", {{CPrevTradesVListWnd::FLD_INSTRUMENT, o.instrument}}, {option}},
        {"option type", {{CPrevTradesVListWnd::FLD_OPTTYPE, o.optionType}}, {option}},
        {"strike 12.5 with its symbol", {{CPrevTradesVListWnd::FLD_SYMBOL, o.symbol}, {CPrevTradesVListWnd::FLD_STRIKE, "12.5"}}, {option}},
        {"strike 12.50 with its symbol", {{CPrevTradesVListWnd::FLD_SYMBOL, o.symbol}, {CPrevTradesVListWnd::FLD_STRIKE, "12.50"}}, {option}},
        {"strike 12.5 alone", {{CPrevTradesVListWnd::FLD_STRIKE, "12.5"}}, {}},
        {"strike as the row shows it", {{CPrevTradesVListWnd::FLD_STRIKE, "  12.50"}}, {option}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        for (const auto& [field, text] : c.fields) SetField(log, field, text);
        ClickFilter(log);
        EXPECT_EQ(numbers(), sorted(c.shown));
    }

    // A new trade that fails the filter enters the model, not the list; "ALL" shows it.
    reset();
    SetField(log, CPrevTradesVListWnd::FLD_PROCLI, "PRO");
    ClickFilter(log);
    const int32_t later = Trade(f0, 1, Lot(f0), "CLIE");
    EXPECT_EQ(numbers(), sorted({pro}));
    reset();
    ClickFilter(log);
    EXPECT_GE(LineOf(later, "B"), 0);
}

// "CLI" enables the account field, "PRO" and "ALL" put its placeholder back and disable it;
// the clear-filter command empties the symbol, expiry, Pro/Cli and account and shows every row.
TEST_F(TradeLog, ProClientEnablesTheAccountAndClearFilterResetsIt) {
    LogOnAndLoad();
    if (HasFatalFailure()) return;
    CPrevTradesVListWnd* log = Log();
    CWidgetWnd* procli = log->GetControl(CPrevTradesVListWnd::FLD_PROCLI);
    CWidgetWnd* account = log->GetControl(CPrevTradesVListWnd::FLD_ACCOUNT);
    EXPECT_FALSE(account->IsWindowEnabled());
    EXPECT_EQ(account->GetWindowTextString(), "ACCOUNT");
    procli->SetFocus();
    dealerkeys::ActivateAsTheWindowManagerWould(main->MainWindow());
    ASSERT_TRUE(PumpUntil([&] { return dealerkeys::KeyboardWidget() == procli->GetSafeWidget(); }));
    std::map<std::string, bool> seen;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Press(main->MainWindow(), Qt::Key_Down));
        platform::PumpMessages();
        const std::string text = procli->GetWindowTextString();
        seen[text] = account->IsWindowEnabled() != 0;
        if (text != "CLI") {
            EXPECT_EQ(account->GetWindowTextString(), "ACCOUNT") << text;
        }
    }
    EXPECT_EQ(seen, (std::map<std::string, bool>{{"ALL", false}, {"CLI", true}, {"PRO", false}}));

    // With "CLI", Down in the account opens the client picker for the log (type 64) of market 1; the
    // picked client's code comes back into the account, a cancel leaves it.
    struct CRecordingClientDialogs : IClientDialogs {
        void ShowClientDetails(int callerType, int market, HWND) override { opened.push_back({callerType, market}); }
        void ShowClientMaster(int, const std::string&) override {}
        std::vector<std::pair<int, int>> opened;
    } dialogs;
    InstallClientDialogs(&dialogs);
    while (procli->GetWindowTextString() != "CLI") {
        ASSERT_TRUE(Press(main->MainWindow(), Qt::Key_Down));
        platform::PumpMessages();
    }
    account->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return dealerkeys::KeyboardWidget() == account->GetSafeWidget(); }));
    ASSERT_TRUE(Press(main->MainWindow(), Qt::Key_Down));
    platform::PumpMessages();
    InstallClientDialogs(nullptr);
    EXPECT_EQ(dialogs.opened, (std::vector<std::pair<int, int>>{{64, 1}}));
    ldb_client_info picked{};
    std::strcpy(picked.cAccountNumber, "PICKED1");
    ASSERT_TRUE(gApp.m_Utility.PostToWindow(log, WM_CLIENT_DETAILS_CLOSED, 0, &picked, sizeof picked));
    ASSERT_TRUE(PumpUntil([&] { return account->GetWindowTextString() == "PICKED1"; }));
    log->PostMessage(WM_CLIENT_DETAILS_CLOSED, 1, 0);
    platform::PumpMessages();
    EXPECT_EQ(account->GetWindowTextString(), "PICKED1");
    log->SelectEditItem(CPrevTradesVListWnd::FLD_PROCLI, "ALL", 0, 0);

    const int32_t t = Trade(futures[0], 1, Lot(futures[0]), "CLIA");
    SetField(log, CPrevTradesVListWnd::FLD_SYMBOL, "NOSUCH");
    ClickFilter(log);
    EXPECT_TRUE(Lines().empty());
    log->SendMessage(WM_COMMAND, CPrevTradesVListWnd::kClearFilterId, 0);
    EXPECT_EQ(log->GetControl(CPrevTradesVListWnd::FLD_SYMBOL)->GetWindowTextString(), "");
    EXPECT_EQ(procli->GetWindowTextString(), "ALL");
    EXPECT_FALSE(account->IsWindowEnabled());
    EXPECT_EQ(LineOf(t, "B"), 0);
}

// The column sorts: numbers ascend and texts descend at the first click, the next click reverses;
// Instrument, Strike Price and Option Type share one direction.
TEST_F(TradeLog, ColumnClicksSortWithTheirDirections) {
    LogOnAndLoad();
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f0 = futures[0];
    const testhost::ContractLine* other = &futures[1];
    for (const testhost::ContractLine& c : futures)
        if (c.symbol != f0.symbol) other = &c;
    const int32_t lot0 = Lot(f0);
    Trade(f0, 1, 3 * lot0, "CLIA");
    Trade(*other, 2, Lot(*other), "CLIB");
    Trade(f0, 2, 2 * lot0, "CLIC");
    ASSERT_TRUE(PumpUntil([] { return Lines().size() == 3; }));
    auto numbersOf = [](int column) {
        std::vector<long long> out;
        for (const std::string& s : Column(column)) out.push_back(std::atoll(s.c_str()));
        return out;
    };
    struct Step {
        int column;
        bool ascending;
    } steps[] = {
        {8, true}, {8, false},  // Quantity: a number
        {1, false}, {1, true},  // Symbol: a text
        {6, true},              // Trade No: a number, on its own flag
        {0, false}, {4, true},  // Instrument then Option Type: one shared flag
        {3, false},             // Strike Price: the same flag again
        {12, false},            // Account
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.column));
        ClickColumn(s.column);
        if (s.column == 8 || s.column == 6) {
            std::vector<long long> v = numbersOf(s.column);
            EXPECT_TRUE(s.ascending ? std::is_sorted(v.begin(), v.end()) : std::is_sorted(v.rbegin(), v.rend()));
            std::set<long long> distinct(v.begin(), v.end());
            EXPECT_EQ(distinct.size(), v.size());
        } else {
            std::vector<std::string> v = Column(s.column);
            EXPECT_TRUE(s.ascending ? std::is_sorted(v.begin(), v.end()) : std::is_sorted(v.rbegin(), v.rend()));
        }
    }
}

// The right-click menu and the application's trade keys open the trade window through the
// initiator for the selected row; while the trade window shows, the log's Enter, Escape and a new
// selection go to it.
TEST_F(TradeLog, TheMenuAndTheTradeKeysAskForTheTradeWindow) {
    LogOnAndLoad();
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f = futures[0];
    // The trade keys with an empty log ask for trade 0.
    PressInLog(Qt::Key_F5, Qt::ShiftModifier);
    ASSERT_EQ(InitiatedRequests().size(), 1u);
    EXPECT_EQ(InitiatedRequests()[0].lTradeNumber, 0);
    const int32_t a = Trade(f, 1, Lot(f), "CLIA");
    const int32_t b = Trade(f, 2, Lot(f), "CLIB");
    ASSERT_TRUE(PumpUntil([] { return Lines().size() == 2; }));
    InitiatedRequests().clear();
    std::vector<std::vector<std::string>> menus;
    UINT choice = 0;
    platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& r) {
        std::vector<std::string> items;
        for (const auto& i : r.items) items.push_back(i.text);
        menus.push_back(items);
        return choice;
    });
    struct Case {
        const char* name;
        std::function<void()> act;
        int16_t action;
        int32_t trade;
        int16_t source;
    } cases[] = {
        {"menu cancellation",
         [&] {
             ClickLine(LineOf(a, "B"));
             choice = CPrevTradesVListWnd::kMenuCancel;
             ClickLine(LineOf(a, "B"), Qt::RightButton);
         },
         2, a, 16},
        {"menu modification",
         [&] {
             ClickLine(LineOf(b, "S"));
             choice = CPrevTradesVListWnd::kMenuModify;
             ClickLine(LineOf(b, "S"), Qt::RightButton);
         },
         1, b, 16},
        {"Shift+F4 on the selected row", [&] { ClickLine(LineOf(a, "B")); PressInLog(Qt::Key_F4, Qt::ShiftModifier); }, 2, a, 0},
        {"Shift+F5 with nothing selected takes row 0",
         [&] {
             Log()->GetList()->SetItemState(-1, 0, LVIS_SELECTED);
             PressInLog(Qt::Key_F5, Qt::ShiftModifier);
         },
         1, b, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitiatedRequests().clear();
        c.act();
        ASSERT_EQ(InitiatedRequests().size(), 1u);
        const ORDER_ACTION_REQUEST& r = InitiatedRequests()[0];
        EXPECT_EQ(r.nAction, c.action);
        EXPECT_EQ(r.lTradeNumber, c.trade);
        EXPECT_EQ(r.nRequester, c.source);
        EXPECT_EQ(r.nMarket, 1);
        EXPECT_EQ(r.lFetchAtOnce, 0);
    }
    EXPECT_EQ(Log()->GetList()->GetNextItem(-1, LVNI_SELECTED), 0);
    ASSERT_FALSE(menus.empty());
    EXPECT_EQ(menus[0], (std::vector<std::string>{"Trade Cancellation", "", "Trade Modification", "", "Export"}));

    // Nothing goes to a hidden trade window; a shown one takes Enter, Escape and the selection.
    ClickLine(LineOf(a, "B"));
    PressInLog(Qt::Key_Return);
    EXPECT_TRUE(CTradeWindowStandIn::Keys().empty());
    ASSERT_NE(TradeWindow(), nullptr);
    TradeWindow()->GetFrame()->ShowChild(SW_SHOW);
    ASSERT_TRUE(CUtility::IsVisibleWindow(TradeWindow()));
    ClickLine(LineOf(b, "S"));
    PressInLog(Qt::Key_Return);
    PressInLog(Qt::Key_Escape);
    using Key = CTradeWindowStandIn::Key;
    EXPECT_EQ(CTradeWindowStandIn::Keys(), (std::vector<Key>{{40, b}, {13, 0}, {27, 0}}));
}

// The trade type of a new trade is the order log's word on its order: "N" and "E" regular, "S"
// spread; with no order log it stays empty.
TEST_F(TradeLog, TheTradeTypeComesFromTheOrderLog) {
    LogOnAndLoad();
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f = futures[0];
    EXPECT_EQ(Lines().size(), 0u);
    const int32_t none = Trade(f, 1, Lot(f));
    ASSERT_GE(LineOf(none, "B"), 0);
    EXPECT_EQ(Lines()[static_cast<size_t>(LineOf(none, "B"))][13], "");
    for (const auto& [letter, type] : std::vector<std::pair<std::string, std::string>>{{"N", "RL"}, {"S", "SPD"}, {"E", "RL"}, {"A", ""}}) {
        SCOPED_TRACE(letter);
        COrderLogStandIn orderLog(letter);
        const int32_t t = Trade(f, 2, Lot(f));
        ASSERT_GE(LineOf(t, "S"), 0);
        EXPECT_EQ(Lines()[static_cast<size_t>(LineOf(t, "S"))][13], type);
    }
}

// The export: the header and the rows as shown, in the shown order; an account holding a comma
// keeps its column; nothing to export and a path that cannot be written are told. A load that
// fails is logged and told, and the rows held stay.
TEST_F(TradeLog, ExportsTheShownRowsAndTellsWhatFails) {
    LogOnAndLoad();
    if (HasFatalFailure()) return;
    const std::filesystem::path file = home.path() / "tradelog.csv";
    platform::FileDialogRequest asked;
    platform::SetFileDialogHook([&](const platform::FileDialogRequest& r) {
        asked = r;
        return platform::FileDialogAnswer{true, file.string(), 1};
    });
    EXPECT_EQ(Log()->ExportToCsv(), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"No data to export"});
    EXPECT_FALSE(asked.open);
    EXPECT_EQ(asked.fileName, "TradeLogExport");
    EXPECT_EQ(asked.defExt, ".csv");
    EXPECT_EQ(asked.filter, "Comma Separated Value Files (*.csv)|*.csv||");
    EXPECT_EQ(asked.flags, 2054u);

    const testhost::ContractLine& f = futures[0];
    const int32_t a = Trade(f, 1, Lot(f), "CLI,A");
    const int32_t b = Trade(f, 2, Lot(f), "CLIB");
    ASSERT_TRUE(PumpUntil([] { return Lines().size() == 2; }));
    platform::ClearMessageBoxRecords();
    ASSERT_EQ(Log()->ExportToCsv(), 1);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto row = [&](const Line& l, const std::string& account) {
        return l[0] + "," + l[1] + "," + l[2] + "," + l[3] + "," + l[4] + "," + l[5] + "," + l[6] + "," + l[11] + "," + account +
               "," + l[7] + "," + l[8] + "," + l[9] + "," + l[10] + "," + l[13] + "\n";
    };
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines[0][6], std::to_string(b));
    ASSERT_EQ(lines[1][6], std::to_string(a));
    EXPECT_EQ(lines[1][12], "CLI,A");
    const std::string expected =
        "Instrument,Symbol,Expiry,Strike Price,Option Type,Order No,Trade No,Pro/Cli,Account,B/S,Quantity,Price,Time,Trade Type\n" +
        row(lines[0], "CLIB") + row(lines[1], "\"CLI,A\"");
    EXPECT_EQ(bytes, expected);
    EXPECT_TRUE(BoxTexts().empty());

    platform::SetFileDialogHook([&](const platform::FileDialogRequest&) {
        return platform::FileDialogAnswer{true, (home.path() / "no such folder" / "x.csv").string(), 1};
    });
    EXPECT_EQ(Log()->ExportToCsv(), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{CPrevTradesVListWnd::kFileOpen});

    // The download's end with the database closed: logged and told; the rows stay.
    platform::ClearMessageBoxRecords();
    gApp.CloseIndividualDatabaseAllThreads(1);
    const int loads = Log()->GetLoadCount();
    Log()->SendMessage(WM_DOWNLOAD_COMPLETE, 0, 0);
    EXPECT_EQ(Log()->GetLoadCount(), loads + 1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{CPrevTradesVListWnd::kLoadError});
    EXPECT_NE(ApplicationLogText().find("Trade log: the stored trades could not be read"), std::string::npos);
    EXPECT_EQ(Lines(), lines);
}

// The log opens bottom right over the market watch's lower rows: the dealer sees its filters, its
// Filter button and its list, also after the shell brings the watch forward.
TEST_F(TradeLog, OpensOverTheMarketWatchWithItsFiltersInSight) {
    CMarketWatch::Register();
    LogOnAndLoad();
    CAppFactory::UnregisterClass("CMarketWatch");
    if (HasFatalFailure()) return;
    auto* watch = dynamic_cast<CMDIChildView*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
    ASSERT_NE(watch, nullptr);
    QMdiSubWindow* sub = Log()->GetFrame()->SubWindow();
    QMdiSubWindow* watchSub = watch->GetFrame()->SubWindow();
    ASSERT_TRUE(sub != nullptr && watchSub != nullptr && sub->isVisible() && watchSub->isVisible());
    QWidget* area = sub->mdiArea()->viewport();
    ASSERT_TRUE(sub->geometry().intersects(watchSub->geometry()));
    std::vector<QWidget*> seen = {Log()->GetDlgItem(CPrevTradesVListWnd::kFilterId)->GetSafeWidget(),
                                  Log()->GetList()->GetSafeWidget()};
    for (int field = 0; field < CPrevTradesVListWnd::kFieldCount; ++field) seen.push_back(Log()->GetControl(field)->GetSafeWidget());
    auto expectInSight = [&](const char* when) {
        for (QWidget* widget : seen) {
            ASSERT_NE(widget, nullptr);
            QWidget* at = area->childAt(widget->mapTo(area, widget->rect().center()));
            EXPECT_TRUE(at != nullptr && (at == sub || sub->isAncestorOf(at))) << when << ": " << widget->objectName().toStdString();
        }
    };
    expectInSight("after the logon");
    watch->GetFrame()->ActivateFrame(SW_SHOW);
    platform::PumpMessages();
    expectInSight("after the watch was activated");
}
