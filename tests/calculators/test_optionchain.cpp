// The option chain as the dealer meets it: logged on against the test host's option market on
// loopback, a row of the market watch clicked and Ctrl+Shift+F7 pressed in the main window; the
// rows of the series, the host's quotes reaching the cells through the broadcast channel and
// thread 5, the model buttons, the grid's keys and Escape.
#include <QApplication>
#include <QProcess>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "calculators/faocalc.h"
#include "calculators/optionchain.h"
#include "controls/contractfields.h"
#include "config/colorscheme.h"
#include "controls/gridctrl.h"
#include "indices/foticker.h"
#include "marketwatch/marketwatch_cells.h"
#include "indices/secgraph.h"
#include "inquiry/assetwindow.h"
#include "trades/previoustradesinq.h"
#include "trades/prevtrades.h"
#include "inquiry/cominquirywnd.h"
#include "orderstatus/activityloginq.h"
#include "ldb/razevurodb.h"
#include "orderentry/orderwindow.h"
#include "orderentry/otinitiator.h"
#include "platform/msgbox.h"
#include "platform/sysmetrics.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "winbase/app.h"
#include "shell/appcommands.h"
#include "winbase/appfactory.h"
#include "testhost/marketdata.h"
#include "tests/common/child_session.h"
#include "tests/common/grid_fit.h"
#include "tests/common/dialog_clicks.h"
#include "tests/common/grid_menu.h"
#include "tests/config/appearance_page.h"
#include "session/windowtypes.h"
#include "winbase/mdichild.h"
#include "shell/zortmain.h"
#include "winbase/position.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/pump_until.h"
#include "tests/controls/grid_fixture.h"
#include "tests/marketwatch/mw_broadcast.h"
#include "tests/net/net_fixture.h"
#include "tests/marketwatch/mw_keys.h"
#include "tests/marketwatch/mw_menu_fixture.h"

using namespace mwtest;

namespace optionchaintest {

// The host's option market (testhost: MarketSpec::optionMarket).
constexpr int32_t kStockFutures = 60001;
constexpr int32_t kCall90 = 60002;
constexpr int32_t kCall100 = 60004;
constexpr int32_t kPut100 = 60005;
constexpr int32_t kCall120 = 60008;
constexpr int32_t kCallCA130 = 60009;
constexpr int32_t kPutPA130 = 60010;
// The chain families (MarketSpec::chainFamilies): ORVANA's first call of twelve strikes, DINARO's
// future and its first call, quoted to four decimals.
constexpr int32_t kOrvanaFuture = 61001;
constexpr int32_t kOrvanaCall970 = 61002;
constexpr int32_t kDinaroFuture = 62001;
constexpr int32_t kDinaroCall8100 = 62002;

std::string Text(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// The requests the chain's keys and double-click hand the initiator, kept in place of windows.
std::vector<ORDER_ACTION_REQUEST>& ChainRequests() {
    static std::vector<ORDER_ACTION_REQUEST> requests;
    return requests;
}
class CChainRequestRecorder : public COTInitiator {
public:
    void InitiateOrderWindow(ORDER_ACTION_REQUEST request) override { ChainRequests().push_back(request); }
};

class OptionChainTest : public WatchMenuFixture {
protected:
    void SetUp() override {
        WatchMenuFixture::SetUp();
        if (HasFatalFailure()) return;
        app->InstallMessageFilter();
        COptionChain::Register();
        CFAOCalc::Install();
        platform::SetMessageBoxHook([this](const platform::MessageBoxRecord& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override {
        if (CFAOCalc* sheet = CFAOCalc::Current()) sheet->DestroyWindow();
        platform::PumpMessages();
        VEVARORADEre::SetCommandTarget(ID_OPTIONS_CALCULATOR, {});
        platform::ClearMessageBoxHook();
        broadcast.Close();
        WatchMenuFixture::TearDown();
    }
    // Logged on with the watch's first rows: the call of strike 100, the stock's futures, then
    // blank rows.
    void LogOnWithChainRows() {
        spec = testhost::MarketSpecAhead(30);
        spec.optionMarket = true;
        spec.chainFamilies = true;
        ASSERT_NO_FATAL_FAILURE(LogOnWithRows(1));
        ASSERT_TRUE(PumpUntil([] {
            ldb_security_info s{};
            return gApp.m_pDB->GetSecurityByToken(kPutPA130, &s) == LDB_OK;
        }));
        ASSERT_TRUE(list->SetTo(watch, {kCall100, kStockFutures, kOrvanaCall970, kDinaroCall8100}, 0));
        broadcast.Open(host);
        chain = dynamic_cast<COptionChain*>(gApp.GetWindow(WT_OPTION_CHAIN, 0));
        ASSERT_NE(chain, nullptr);
        EXPECT_FALSE(chain->IsWindowVisible());
    }
    void ClickWatchRow(int position) {
        QApplication::setActiveWindow(main->MainWindow());
        QTest::mouseClick(grid->ClientWidget(), Qt::LeftButton, Qt::NoModifier, RowPoint(position));
        platform::PumpMessages();
    }
    void PressCtrlShiftF7() {
        QApplication::setActiveWindow(main->MainWindow());
        ASSERT_TRUE(dealerkeys::Press(main->MainWindow(), Qt::Key_F7, Qt::ControlModifier | Qt::ShiftModifier));
        platform::PumpMessages();
    }
    void OpenFromRow(int position) {
        ClickWatchRow(position);
        ASSERT_NO_FATAL_FAILURE(PressCtrlShiftF7());
    }
    CGridCtrl* Chain() const { return chain->GetGrid(); }
    std::string Cell(int row, int column) const { return Chain()->GetItemText(row, column); }
    int RowOfStrike(const std::string& strike) const {
        for (int r = 0; r < Chain()->GetRowCount(); ++r)
            if (Cell(r, COptionChain::kStrikeColumn) == strike) return r;
        return -1;
    }
    // The marks faded by the chain's timer, one step a tick.
    void FadeMarks() {
        for (int tick = 0; tick < 20 && Chain()->GetMarkedCellCount() > 0; ++tick)
            chain->SendMessage(WM_TIMER, COptionChain::kDecayTimer, 0);
        ASSERT_EQ(Chain()->GetMarkedCellCount(), 0u);
    }
    // Each cell of the row: its text and, while it is marked, its colour.
    std::vector<std::string> RowState(int row) const {
        std::vector<std::string> out;
        for (int column = 0; column < Chain()->GetColumnCount(); ++column)
            out.push_back(std::to_string(column) + ": " + Cell(row, column) + " " +
                          (Chain()->IsItemMarked(row, column) ? std::to_string(Chain()->GetItemMarkBkColor(row, column)) : "-"));
        return out;
    }
    // A key in the chain's grid, through the window router.
    void PressInChain(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_TRUE(dealerkeys::Press(Chain()->GetSafeWidget(), key, modifiers));
        platform::PumpMessages();
    }
    // The chain of the watch's call of 100 shown, the host quoting that call (bid 100 at 100.00,
    // offer at 105.00) with its feed on; the call's row.
    int OpenQuotedCall100() {
        OpenFromRow(0);
        const int row = RowOfStrike("100.00");
        host.SetMarketDataFeed(true);
        host.QuoteMarket({{kCall100, 10000, 10500, 100, 1}});
        EXPECT_TRUE(PumpUntil([&] { return Cell(row, 6) == "100.00" && Cell(row, 7) == "105.00" && Cell(row, 5) == "100"; }));
        return row;
    }
    // The chain of the watch's call of 100 opened and the put of 110 clicked; its row.
    int OpenOnThePutOf110() {
        OpenFromRow(0);
        const int row = RowOfStrike("110.00");
        EXPECT_GE(row, 0);
        QTest::mouseClick(Chain()->ClientWidget(), Qt::LeftButton, Qt::NoModifier, CellPoint(row, 12));
        platform::PumpMessages();
        return row;
    }
    QPoint CellPoint(int row, int column) const {
        const RECT r = Chain()->GetCellRect(row, column);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    CLoopbackBroadcast broadcast;
    COptionChain* chain = nullptr;
    std::vector<std::string> boxes;
};

TEST_F(OptionChainTest, CtrlShiftF7SetsTheChainUpFromTheWatchsRowOrRefusesIt) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    struct Case {
        const char* name;
        int position;
        bool refused;
        const char* instrument;
        const char* symbol;
        bool gridShown;
    };
    const Case cases[] = {
        {"a blank row", 5, false, "OPTCUR", "SYMBOL", false},
        {"an option row", 0, false, "OPTSTK", "ABRIX", true},
        {"a futures row", 1, true, "OPTSTK", "ABRIX", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each from the chain hidden by Escape, but for the refused row, which finds it shown.
        if (!c.refused && chain->IsWindowVisible()) {
            ASSERT_TRUE(dealerkeys::Press(chain->GetSafeWidget(), Qt::Key_Escape));
            platform::PumpMessages();
            ASSERT_FALSE(chain->IsWindowVisible());
        }
        boxes.clear();
        ASSERT_NO_FATAL_FAILURE(OpenFromRow(c.position));
        const std::vector<std::string> expected =
            c.refused ? std::vector<std::string>{"Options Chain can be invoked only from Options Contracts or Blank Rows."}
                      : std::vector<std::string>{};
        EXPECT_EQ(boxes, expected);
        // A refused row leaves the chain as it was (the shell hid it before asking): shown, with
        // the keyboard.
        EXPECT_TRUE(chain->IsWindowVisible());
        EXPECT_TRUE(Chain()->GetSafeWidget()->isVisible() == c.gridShown);
        if (c.refused) {
            EXPECT_EQ(CWidgetWnd::GetFocus(), Chain());
        }
        EXPECT_EQ(chain->FieldText(COptionChain::kInstrument), c.instrument);
        EXPECT_EQ(chain->FieldText(COptionChain::kSymbol), c.symbol);
        EXPECT_EQ(Chain()->IsWindowEnabled() != 0, c.gridShown);
        EXPECT_EQ(gApp.IsOptionChainActive(), 1);
        // The watch's frame is disabled while the chain is the contract source.
        EXPECT_FALSE(watch->IsFrameEnabled());
    }
    // The option row's chain: the series' labels, the strikes ascending, the contract's row
    // selected on the calls side.
    EXPECT_EQ(chain->LabelText(COptionChain::kLblShownInstrument), "OPTSTK");
    EXPECT_EQ(chain->LabelText(COptionChain::kLblShownSymbol), "ABRIX");
    EXPECT_NE(chain->LabelText(COptionChain::kLblShownExpiry), "-");
    std::vector<std::string> strikes;
    for (int r = 0; r < Chain()->GetRowCount(); ++r) strikes.push_back(Cell(r, COptionChain::kStrikeColumn));
    EXPECT_EQ(strikes, (std::vector<std::string>{"90.00", "100.00", "110.00", "120.00", "130.00"}));
    EXPECT_EQ(chain->Divider().GetActiveSide(), 1);
    EXPECT_EQ(Chain()->GetSelectedRow(), RowOfStrike("100.00"));
}

TEST_F(OptionChainTest, ACallOnlyStrikeShowsDashesOnThePutSideAndCaAndPaAreCallsAndPuts) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    ASSERT_NO_FATAL_FAILURE(OpenFromRow(0));
    const int lone = RowOfStrike("120.00");
    ASSERT_GE(lone, 0);
    EXPECT_EQ(Chain()->GetRowData(lone, 0), kCall120);
    EXPECT_EQ(Chain()->GetRowData(lone, 2), 0);
    EXPECT_EQ(Chain()->GetRowData(lone, 3), 0);
    for (int column = 10; column <= 18; ++column) EXPECT_EQ(Cell(lone, column), "-") << column;
    EXPECT_NE(Cell(lone, 1), "-");
    const int ca = RowOfStrike("130.00");
    ASSERT_GE(ca, 0);
    EXPECT_EQ(Chain()->GetRowData(ca, 0), kCallCA130);
    EXPECT_EQ(Chain()->GetRowData(ca, 2), kPutPA130);
    EXPECT_EQ(Chain()->GetRowData(RowOfStrike("90.00"), 0), kCall90);

    // The selected contract, as the windows that take one read it, by clicks on the cells.
    struct Case {
        const char* name;
        int row;
        int column;
        const char* strike;
        const char* type;
    };
    const Case cases[] = {
        {"the call of 100", RowOfStrike("100.00"), 6, "100.00", "CE"},
        {"the put of 100", RowOfStrike("100.00"), 11, "100.00", "PE"},
        {"a CA call", ca, 1, "130.00", "CA"},
        {"a PA put", ca, 17, "130.00", "PA"},
        {"the missing put of a call-only strike", lone, 12, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(Chain()->ClientWidget(), Qt::LeftButton, Qt::NoModifier, CellPoint(c.row, c.column));
        platform::PumpMessages();
        CONTRACT_SELECTION s{};
        ASSERT_EQ(controls::ReadOptionChainContract(&s), 1);
        EXPECT_EQ(Text(s.cInstrumentName, sizeof s.cInstrumentName), "OPTSTK");
        EXPECT_EQ(Text(s.cSymbol, sizeof s.cSymbol), "ABRIX");
        EXPECT_EQ(Text(s.cStrikePrice, sizeof s.cStrikePrice), c.strike);
        EXPECT_EQ(Text(s.cOptionType, sizeof s.cOptionType), c.type);
        EXPECT_EQ(Text(s.cExpiryDate, sizeof s.cExpiryDate), chain->LabelText(COptionChain::kLblShownExpiry));
    }
}

TEST_F(OptionChainTest, TheHostsQuotesChangeTheCellsWithTheirColoursAndTheTimerFadesThem) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    ASSERT_NO_FATAL_FAILURE(OpenFromRow(0));
    const int row = RowOfStrike("100.00");
    ASSERT_GE(row, 0);
    host.SetMarketDataFeed(true);
    const COLOR_OPTIONCHAIN& colours = chain->Colours();
    auto quote = [&](int32_t bid, int32_t ask, int32_t qty) {
        host.QuoteMarket({{kCall100, bid, ask, qty, 1}});
    };
    auto background = [&](int column) { return Chain()->GetItemMarkBkColor(row, column); };

    quote(10000, 10500, 100);
    ASSERT_TRUE(PumpUntil([&] { return Cell(row, 6) == "100.00" && Cell(row, 7) == "105.00"; }));
    EXPECT_EQ(Cell(row, 5), "100");
    // A bid rise: the increment colours on bid price and quantity.
    quote(10100, 10500, 100);
    ASSERT_TRUE(PumpUntil([&] { return Cell(row, 6) == "101.00"; }));
    EXPECT_EQ(background(6), colours.c[COptionChain::kIncBack]);
    EXPECT_EQ(background(5), colours.c[COptionChain::kIncBack]);
    // An offer fall is an improvement too; an offer rise the decrement colours.
    quote(10100, 10400, 100);
    ASSERT_TRUE(PumpUntil([&] { return Cell(row, 7) == "104.00"; }));
    EXPECT_EQ(background(7), colours.c[COptionChain::kIncBack]);
    quote(10100, 10600, 100);
    ASSERT_TRUE(PumpUntil([&] { return Cell(row, 7) == "106.00"; }));
    EXPECT_EQ(background(7), colours.c[COptionChain::kDecBack]);
    EXPECT_EQ(Chain()->GetItemMarkTextColor(row, 7), colours.c[COptionChain::kDecText]);
    // The put of the same strike is untouched.
    EXPECT_EQ(Chain()->GetRowData(row, 2), kPut100);
    EXPECT_EQ(Cell(row, 11), "0.00");

    // A trade: the last price rises with its change against the close, both marked; the traded
    // quantity is written without a mark.
    host.EditMarketData(kCall100, 1, [](testhost::TokenMarketData& d) { d.close = 10000; });
    host.RecordTrade(kCall100, 10200, 50);
    ASSERT_TRUE(PumpUntil([&] { return Cell(row, 1) == "102.00"; }));
    EXPECT_EQ(Cell(row, 2), "2.00");
    EXPECT_EQ(background(1), colours.c[COptionChain::kIncBack]);
    EXPECT_EQ(background(2), colours.c[COptionChain::kIncBack]);
    EXPECT_TRUE(Chain()->IsItemMarked(row, 1));
    EXPECT_EQ(Cell(row, 3), "50");
    EXPECT_FALSE(Chain()->IsItemMarked(row, 3));

    // The market-watch round robin's open interest.
    host.SetOpenInterest(kCall100, 4200);
    ASSERT_TRUE(host.BroadcastMarketData(7201, {kCall100}));
    ASSERT_TRUE(PumpUntil([&] { return Cell(row, 4) == "4200"; }));
    EXPECT_EQ(background(4), colours.c[COptionChain::kIncBack]);

    // Timer 1701 fades the marks, one step a tick.
    ASSERT_GT(Chain()->GetMarkedCellCount(), 0u);
    EXPECT_NE(chain->DecayTimerId(), 0u);
    for (int tick = 0; tick < 20 && Chain()->GetMarkedCellCount() > 0; ++tick)
        chain->SendMessage(WM_TIMER, COptionChain::kDecayTimer, 0);
    EXPECT_EQ(Chain()->GetMarkedCellCount(), 0u);
}

// Quotes that reach the chain faster than it takes them are applied together: the row is left as
// the same quotes one at a time leave it, each cell with the last quote's value in the colour of
// its own last change, not of the net one.
TEST_F(OptionChainTest, AQuickRunOfQuotesLeavesTheRowAsTheQuotesOneByOneDo) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    const int row = OpenQuotedCall100();
    ASSERT_GE(row, 0);
    const COLOR_OPTIONCHAIN& colours = chain->Colours();
    // The bid climbs to 117.55, then falls back to 110.00, its quantity moving in lots; the offer
    // stays above it at 119.00.
    constexpr int kQuotes = 40;
    const auto quote = [&](int i) {
        const int32_t bid = i < kQuotes ? 10000 + i * 45 : 11000;
        host.QuoteMarket({{kCall100, bid, 11900, 100 * (1 + i % 4), 1}});
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", bid / 100.0);
        return std::pair{std::string(text), std::to_string(100 * (1 + i % 4))};
    };
    const auto startOver = [&] {
        host.QuoteMarket({{kCall100, 10000, 11900, 100, 1}});
        ASSERT_TRUE(PumpUntil([&] { return Cell(row, 6) == "100.00" && Cell(row, 7) == "119.00" && Cell(row, 5) == "100"; }));
        ASSERT_NO_FATAL_FAILURE(FadeMarks());
    };

    ASSERT_NO_FATAL_FAILURE(startOver());
    // Sent without the chain's thread taking any between them.
    for (int i = 1; i <= kQuotes; ++i) quote(i);
    ASSERT_TRUE(PumpUntil([&] { return Cell(row, 6) == "110.00" && Cell(row, 5) == std::to_string(100 * (1 + kQuotes % 4)); }))
        << Cell(row, 6) << " " << Cell(row, 5);
    const std::vector<std::string> burst = RowState(row);
    EXPECT_EQ(Chain()->GetItemMarkBkColor(row, 6), colours.c[COptionChain::kDecBack]);
    EXPECT_EQ(Chain()->GetItemMarkBkColor(row, 5), colours.c[COptionChain::kDecBack]);
    EXPECT_TRUE(Chain()->IsItemMarked(row, 6));
    EXPECT_EQ(Cell(row, 7), "119.00");

    ASSERT_NO_FATAL_FAILURE(startOver());
    for (int i = 1; i <= kQuotes; ++i) {
        const std::pair<std::string, std::string> shown = quote(i);
        ASSERT_TRUE(PumpUntil([&] { return Cell(row, 6) == shown.first && Cell(row, 5) == shown.second; })) << i;
    }
    EXPECT_EQ(RowState(row), burst);
}

// Thread 5 folds what it gathers for a chain that has not taken it yet, leaving out a contract's
// picture that the next two rewrite. The host's pictures, round robins and tickers of one call sent
// while the chain takes none leave its row as the same messages one at a time do: each cell's
// value, mark and colour, where a picture changes a cell and the next ones put it back, a last
// price stays with its change, or a quantity moves under a steady price.
TEST_F(OptionChainTest, ABurstFoldedOnThread5LeavesTheRowAsItsMessagesOneAtATimeDo) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    const int row = OpenQuotedCall100();
    ASSERT_GE(row, 0);
    const int marker = RowOfStrike("120.00");
    ASSERT_GE(marker, 0);
    host.SetMarketDataFeed(false);
    // The marks fade only when the test says.
    chain->KillTimer(COptionChain::kDecayTimer);
    struct Step {
        int16_t code;
        int32_t bid, ask, qty, last, volume, openInterest;
    };
    const std::vector<Step> steps = {
        {7208, 10100, 10500, 100, 0, 0, 0},      // the bid rises,
        {7208, 10000, 10500, 100, 0, 0, 0},      // falls back to where it was,
        {7208, 10000, 10500, 100, 0, 0, 0},      // and stays: marked, no colour
        {7208, 10000, 10500, 200, 0, 0, 0},      // the quantities move under steady prices
        {7208, 10000, 10500, 100, 0, 0, 0},
        {7208, 10000, 10500, 100, 10200, 50, 0}, // a trade above the close: last price and change
        {7208, 10000, 10500, 100, 10300, 60, 0},
        {7208, 10000, 10500, 100, 10300, 60, 0},
        {7201, 10000, 10500, 100, 10300, 60, 500},  // the round robin's open interest
        {7208, 10200, 10600, 300, 10300, 60, 500},
        {7208, 10300, 10700, 300, 10400, 70, 500},
        {7201, 10300, 10700, 300, 10400, 70, 600},
        {7202, 10300, 10700, 300, 10400, 70, 650},  // the ticker's
        {7202, 10300, 10700, 300, 10400, 70, 650},
        {7208, 10100, 10700, 300, 10100, 80, 650},  // the last price back at the close: no change
        {7208, 10100, 10800, 300, 10100, 90, 650},
        {7208, 10100, 10800, 300, 10000, 90, 650},
        {7208, 10200, 10800, 100, 10000, 90, 650},
        {7208, 10200, 10800, 100, 10000, 90, 650},
    };
    const auto send = [&](const Step& s) {
        host.QuoteMarket({{kCall100, s.bid, s.ask, s.qty, 1}});
        host.EditMarketData(kCall100, 1, [&](testhost::TokenMarketData& d) {
            d.close = 10000;
            d.lastPrice = s.last;
            d.volume = s.volume;
            d.openInterest = s.openInterest;
        });
        ASSERT_TRUE(host.BroadcastMarketData(s.code, {kCall100}));
    };
    // Another row's last price, after which everything sent before it has been applied.
    int marks = 0;
    const auto applied = [&] {
        const int32_t last = 1000 + 5 * ++marks;
        host.EditMarketData(kCall120, 1, [&](testhost::TokenMarketData& d) { d.lastPrice = last; });
        ASSERT_TRUE(host.BroadcastMarketData(7208, {kCall120}));
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", last / 100.0);
        ASSERT_TRUE(PumpUntil([&] { return Cell(marker, 1) == text; })) << text;
    };
    const auto startOver = [&] {
        ASSERT_NO_FATAL_FAILURE(send({7208, 10000, 10500, 100, 0, 0, 0}));
        ASSERT_NO_FATAL_FAILURE(send({7201, 10000, 10500, 100, 0, 0, 0}));
        ASSERT_NO_FATAL_FAILURE(applied());
        ASSERT_NO_FATAL_FAILURE(FadeMarks());
    };
    // Each prefix of the steps, so that the fold is checked at every point of the run.
    for (size_t last = 3; last <= steps.size(); last += 4) {
        SCOPED_TRACE("the first " + std::to_string(last) + " steps");
        ASSERT_NO_FATAL_FAILURE(startOver());
        for (size_t i = 0; i < last; ++i) ASSERT_NO_FATAL_FAILURE(send(steps[i]));
        ASSERT_NO_FATAL_FAILURE(applied());
        const std::vector<std::string> burst = RowState(row);
        ASSERT_NO_FATAL_FAILURE(startOver());
        for (size_t i = 0; i < last; ++i) {
            ASSERT_NO_FATAL_FAILURE(send(steps[i]));
            ASSERT_NO_FATAL_FAILURE(applied());
        }
        EXPECT_EQ(RowState(row), burst);
    }
}

TEST_F(OptionChainTest, EscapeWithNoOtherWindowHidesTheChainAndTheWatchIsTheSourceAgain) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    ASSERT_NO_FATAL_FAILURE(OpenFromRow(0));
    ASSERT_TRUE(Chain()->IsWindowVisible());
    // Tab crosses to the puts on the same row.
    const int row = Chain()->GetSelectedRow();
    PressInChain(Qt::Key_Tab);
    EXPECT_EQ(chain->Divider().GetActiveSide(), 2);
    EXPECT_EQ(Chain()->GetSelectedRow(), row);
    // Shift+Tab back to the calls; End and Home to the side's last and first rows.
    PressInChain(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(chain->Divider().GetActiveSide(), 1);
    PressInChain(Qt::Key_End);
    EXPECT_EQ(Chain()->GetSelectedRow(), Chain()->GetRowCount() - 1);
    PressInChain(Qt::Key_Home);
    EXPECT_EQ(Chain()->GetSelectedRow(), 0);
    PressInChain(Qt::Key_Escape);
    EXPECT_FALSE(chain->IsWindowVisible());
    EXPECT_EQ(gApp.IsOptionChainActive(), 0);
    EXPECT_TRUE(watch->IsFrameEnabled());
    EXPECT_EQ(chain->FieldText(COptionChain::kInstrument), "OPTCUR");
    EXPECT_EQ(chain->LabelText(COptionChain::kLblShownInstrument), "-");
    // The chain's contracts are no longer subscribed for it.
    EXPECT_EQ(Counts(kCall100)[5], 0);
}

TEST_F(OptionChainTest, CtrlPageUpOpensTheOptionsCalculatorWithTheSelectedContract) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    auto pressCtrlPageUp = [&] {
        QApplication::setActiveWindow(main->MainWindow());
        ASSERT_TRUE(dealerkeys::Press(main->MainWindow(), Qt::Key_PageUp, Qt::ControlModifier));
        platform::PumpMessages();
    };
    // The watch's option row: the page filled from it, the keyboard at the premium.
    ClickWatchRow(0);
    ASSERT_NO_FATAL_FAILURE(pressCtrlPageUp());
    CFAOCalc* sheet = CFAOCalc::Current();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->IsWindowVisible());
    EXPECT_EQ(sheet->GetWindowTextString(), "Options Calculator");
    EXPECT_EQ(dialogtest::Text(sheet, IDOK), "&Calculate");
    EXPECT_EQ(dialogtest::Text(sheet, static_cast<int>(ID_APPLY_NOW)), "&Save As");
    EXPECT_EQ(dialogtest::Text(sheet, IDCANCEL), "E&xit");
    EXPECT_TRUE(sheet->GetDlgItem(static_cast<int>(ID_APPLY_NOW))->IsWindowEnabled());
    EXPECT_EQ(dialogtest::Text(&sheet->Page(), resources::IDC_OC_SYMBOL), "ABRIX");
    EXPECT_EQ(sheet->FocusTarget(), resources::IDC_OC_PREMIUM);
    // The sheet's keyboard, once the window system gives it the activation.
    EXPECT_EQ(sheet->GetSafeWidget()->focusWidget(), dialogtest::Widget(&sheet->Page(), resources::IDC_OC_PREMIUM));

    // Exit hides it; the futures row then resets the page, the focus at the instrument.
    dialogtest::Click(sheet, IDCANCEL);
    platform::PumpMessages();
    EXPECT_FALSE(sheet->IsWindowVisible());
    ASSERT_EQ(CFAOCalc::Current(), sheet);
    ClickWatchRow(1);
    ASSERT_NO_FATAL_FAILURE(pressCtrlPageUp());
    EXPECT_TRUE(sheet->IsWindowVisible());
    EXPECT_EQ(sheet->FocusTarget(), resources::IDC_OC_INSTRUMENT);
    EXPECT_NE(dialogtest::Text(&sheet->Page(), resources::IDC_OC_SYMBOL), "ABRIX");

    // While the chain is active, its selected cell is the contract: the put of 130 ("PA").
    dialogtest::Click(sheet, IDCANCEL);
    ASSERT_NO_FATAL_FAILURE(OpenFromRow(0));
    const int row = RowOfStrike("130.00");
    ASSERT_GE(row, 0);
    QTest::mouseClick(Chain()->ClientWidget(), Qt::LeftButton, Qt::NoModifier, CellPoint(row, 12));
    platform::PumpMessages();
    ASSERT_NO_FATAL_FAILURE(pressCtrlPageUp());
    EXPECT_TRUE(sheet->IsWindowVisible());
    EXPECT_EQ(sheet->FocusTarget(), resources::IDC_OC_PREMIUM);
    EXPECT_EQ(dialogtest::Text(&sheet->Page(), resources::IDC_OC_SYMBOL), "ABRIX");
    EXPECT_EQ(dialogtest::Text(&sheet->Page(), resources::IDC_OC_STRIKE), "130.00");
}

TEST_F(OptionChainTest, AModelButtonRebuildsTheChainWithOneSubscriptionPerContract) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    ASSERT_NO_FATAL_FAILURE(OpenFromRow(0));
    ASSERT_EQ(Counts(kCall100)[5], 1);
    for (int button : {COptionChain::kGarman, COptionChain::kBlack76, COptionChain::kBlackScholes}) {
        SCOPED_TRACE(button);
        QWidget* radio = chain->GetControl(button)->GetSafeWidget();
        QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, radio->rect().center());
        platform::PumpMessages();
        EXPECT_EQ(chain->Data().GetPricingModel(), button == COptionChain::kGarman ? 'G' : button == COptionChain::kBlack76 ? 'K' : 'B');
        EXPECT_EQ(Counts(kCall100)[5], 1);
        EXPECT_EQ(Counts(kPut100)[5], 1);
        EXPECT_EQ(Chain()->GetRowCount(), 5);
        EXPECT_EQ(Chain()->GetRowData(RowOfStrike("100.00"), 0), kCall100);
    }
}

TEST_F(OptionChainTest, TheGridOptionsAndColumnLayoutSurviveALogOff) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    ASSERT_NO_FATAL_FAILURE(OpenFromRow(0));
    ASSERT_EQ(chain->GridLinesOn(), 1);
    ASSERT_EQ(chain->HighlightOn(), 1);
    // The defaults at screen scale 1: the strike 47 wide, the traded quantities and the
    // volatilities their titles' widths.
    EXPECT_EQ(Chain()->GetColumnWidth(COptionChain::kStrikeColumn), 47);
    EXPECT_EQ(Chain()->GetColumnWidth(3), 56);
    EXPECT_EQ(Chain()->GetColumnWidth(0), 37);
    gridmenu::RightClickMenu(Chain(), 0, 1, "Hide &Grid Lines", false);
    ASSERT_EQ(chain->GridLinesOn(), 0);
    // The dealer's wider strike column.
    Chain()->SetColumnWidth(COptionChain::kStrikeColumn, 80);
    const std::string screen = std::to_string(GetSystemMetrics(SM_CXSCREEN));
    // The saved screen width: the same keeps the layout, another replaces it with the defaults
    // at the first opening, 0 changes nothing.
    struct Case {
        const char* name;
        std::string savedWidth;
        int strikeWidth;
    };
    const Case cases[] = {{"the same screen", screen, 80}, {"no width", "0", 80}, {"another screen", "1", 47}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LogOff());
        EXPECT_EQ(UserSetting("OptionChainGridVisible"), "FALSE");
        EXPECT_EQ(UserSetting("OptionChainGridHighlight"), "TRUE");
        EXPECT_EQ(UserSetting("OptionChainResolution"), screen);
        WriteUserSetting("OptionChainResolution", c.savedWidth);
        ASSERT_TRUE(LogOn());
        watch = Watch(0);
        ASSERT_NE(watch, nullptr);
        grid = watch->GetGrid();
        ASSERT_TRUE(list->SetTo(watch, {kCall100, kStockFutures}, 0));
        chain = dynamic_cast<COptionChain*>(gApp.GetWindow(WT_OPTION_CHAIN, 0));
        ASSERT_NE(chain, nullptr);
        EXPECT_EQ(chain->GridLinesOn(), 0);
        EXPECT_EQ(chain->HighlightOn(), 1);
        EXPECT_EQ(Chain()->GetGridLineColor(), Chain()->GetBkColor());
        EXPECT_EQ(Chain()->GetColumnWidth(COptionChain::kStrikeColumn), 80);
        ASSERT_NO_FATAL_FAILURE(OpenFromRow(0));
        EXPECT_EQ(Chain()->GetColumnWidth(COptionChain::kStrikeColumn), c.strikeWidth);
    }
}

TEST_F(OptionChainTest, TheFuturesTradesShowInTheFuturePriceLabel) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    ASSERT_NO_FATAL_FAILURE(OpenFromRow(0));
    // The stock's futures of the series' expiry is the chain's future.
    EXPECT_EQ(chain->Data().GetFuturesToken(), kStockFutures);
    host.SetMarketDataFeed(true);
    struct Case {
        int model;
        int32_t price;
        std::string text;
    };
    for (const Case& c : {Case{COptionChain::kBlackScholes, 10150, "101.50"}, Case{COptionChain::kBlack76, 10175, "101.75"}}) {
        const int model = c.model;
        const int32_t price = c.price;
        const std::string text = c.text;
        SCOPED_TRACE(text);
        QWidget* radio = chain->GetControl(model)->GetSafeWidget();
        QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, radio->rect().center());
        platform::PumpMessages();
        // Thread 5 has the rebuilt chain's subscriptions before the host trades.
        ASSERT_TRUE(OnHandler([](const CMktWatchThrdHndlr&) {}));
        host.RecordTrade(kStockFutures, price, 10);
        EXPECT_TRUE(PumpUntil([&] { return chain->LabelText(COptionChain::kLblFuturePrice) == text; }))
            << chain->LabelText(COptionChain::kLblFuturePrice);
        // Under Black76 the rows are refreshed in place: the chain stays as it was.
        EXPECT_EQ(Chain()->GetRowCount(), 5);
        EXPECT_EQ(Chain()->GetRowData(RowOfStrike("100.00"), 0), kCall100);
    }
}

// The chain shown again after the calculator opened from it: a broadcast that carries the future
// beside the chain's own contracts keeps the future's price in rupees.
TEST_F(OptionChainTest, TheFuturePriceStaysInRupeesWhenTheChainIsDrawnAgainAfterTheCalculator) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    const int row = OpenQuotedCall100();
    ASSERT_GE(row, 0);
    host.RecordTrade(kStockFutures, 99825, 10);
    ASSERT_TRUE(PumpUntil([&] { return chain->LabelText(COptionChain::kLblFuturePrice) == "998.25"; }))
        << chain->LabelText(COptionChain::kLblFuturePrice);

    QTest::mouseClick(Chain()->ClientWidget(), Qt::LeftButton, Qt::NoModifier, CellPoint(row, 6));
    platform::PumpMessages();
    QApplication::setActiveWindow(main->MainWindow());
    ASSERT_TRUE(dealerkeys::Press(main->MainWindow(), Qt::Key_PageUp, Qt::ControlModifier));
    platform::PumpMessages();
    CFAOCalc* sheet = CFAOCalc::Current();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->IsWindowVisible());
    dialogtest::Click(sheet, IDCANCEL);
    platform::PumpMessages();
    ASSERT_FALSE(sheet->IsWindowVisible());

    // One market watch message holding the future and the call of 100, its bid now 101.00.
    host.SetMarketDataFeed(false);
    host.QuoteMarket({{kCall100, 10100, 10500, 100, 1}});
    ASSERT_TRUE(host.BroadcastMarketData(7201, {kStockFutures, kCall100}));
    ASSERT_TRUE(PumpUntil([&] { return Cell(row, 6) == "101.00"; }));
    EXPECT_EQ(chain->LabelText(COptionChain::kLblFuturePrice), "998.25");
}

TEST_F(OptionChainTest, TheHighlightCommandTwiceGivesTheMarkColoursBack) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    ASSERT_NO_FATAL_FAILURE(OpenFromRow(0));
    const COLOR_OPTIONCHAIN& c = chain->Colours();
    auto marks = [&] {
        std::vector<COLORREF> m;
        for (int e = 0; e < 4; ++e) {
            m.push_back(Chain()->GetMarkTextColor(e));
            m.push_back(Chain()->GetMarkBkColor(e));
        }
        return m;
    };
    const std::vector<COLORREF> on = marks();
    EXPECT_EQ(on[2 * 2 + 1], c.c[COptionChain::kIncBack]);
    EXPECT_EQ(on[2 * 1 + 1], c.c[COptionChain::kDecBack]);
    // Chosen from the context menu of a right click on the grid.
    auto choose = [&](const std::string& item) { return gridmenu::RightClickMenu(Chain(), 0, 1, item, false); };
    const std::vector<std::string> menu = choose("Disable &HighLight");
    EXPECT_EQ(menu, (std::vector<std::string>{"System Config&uration", "Disable &HighLight", "-", "Hide &Grid Lines",
                                              "Set Column &Widths to Default"}));
    for (int e = 0; e < 4; ++e) {
        EXPECT_EQ(Chain()->GetMarkTextColor(e), c.c[COptionChain::kForeground]) << e;
        EXPECT_EQ(Chain()->GetMarkBkColor(e), c.c[COptionChain::kBackground]) << e;
    }
    EXPECT_EQ(choose("Enable &HighLight").size(), 5u);
    EXPECT_EQ(marks(), on);
    // Grid lines off: drawn in the grid's background.
    choose("Hide &Grid Lines");
    EXPECT_EQ(Chain()->GetGridLineColor(), Chain()->GetBkColor());
    choose("Show &Grid Lines");
    EXPECT_EQ(Chain()->GetGridLineColor(), c.c[COptionChain::kGridLines]);
}

TEST_F(OptionChainTest, TheOrderKeysFillFromTheSelectedCellAndADoubleClickNeedsAWindowToTakeIt) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    // The order keys wait for the order window's class.
    COrderWindow::Register();
    ChainRequests().clear();
    DeleteOTInitiator();
    InstallOTInitiatorMaker([]() -> COTInitiator* { return new CChainRequestRecorder(); });
    struct Restore {
        ~Restore() {
            DeleteOTInitiator();
            InstallOTInitiatorMaker(nullptr);
        }
    } restore;
    ASSERT_NO_FATAL_FAILURE(OpenFromRow(0));
    const int row = RowOfStrike("100.00");
    ASSERT_GE(row, 0);
    host.SetMarketDataFeed(true);
    host.QuoteMarket({{kCall100, 10000, 10500, 100, 1}});
    ASSERT_TRUE(PumpUntil([&] { return Cell(row, 7) == "105.00"; }));
    QTest::mouseClick(Chain()->ClientWidget(), Qt::LeftButton, Qt::NoModifier, CellPoint(row, 7));
    platform::PumpMessages();

    // F1 buys at the call's offer, F2 sells at its bid; the other side's pair goes along.
    struct Case {
        Qt::Key key;
        int16_t side;
        const char* price;
        const char* otherPrice;
    };
    for (const Case& c : {Case{Qt::Key_F1, 1, "105.00", "100.00"}, Case{Qt::Key_F2, 2, "100.00", "105.00"}}) {
        SCOPED_TRACE(c.side);
        ChainRequests().clear();
        QApplication::setActiveWindow(main->MainWindow());
        ASSERT_TRUE(dealerkeys::Press(Chain()->GetSafeWidget(), c.key));
        platform::PumpMessages();
        ASSERT_EQ(ChainRequests().size(), 1u);
        const ORDER_ACTION_REQUEST& r = ChainRequests().front();
        EXPECT_EQ(r.nSide, c.side);
        EXPECT_EQ(Text(r.cInstrument, sizeof r.cInstrument), "OPTSTK");
        EXPECT_EQ(Text(r.cSymbol, sizeof r.cSymbol), "ABRIX");
        EXPECT_EQ(Text(r.cStrikePrice, sizeof r.cStrikePrice), "100.00");
        EXPECT_EQ(Text(r.cOptionType, sizeof r.cOptionType), "CE");
        EXPECT_EQ(Text(r.cQuantity, sizeof r.cQuantity), "100");
        EXPECT_EQ(Text(r.cPrice, sizeof r.cPrice), c.price);
        EXPECT_EQ(Text(r.cLeg2Price, sizeof r.cLeg2Price), c.otherPrice);
    }
    // The missing put of the call-only strike: the request names the row but carries no quantity
    // or price.
    const int lone = RowOfStrike("120.00");
    ASSERT_GE(lone, 0);
    QTest::mouseClick(Chain()->ClientWidget(), Qt::LeftButton, Qt::NoModifier, CellPoint(lone, 12));
    platform::PumpMessages();
    ChainRequests().clear();
    ASSERT_TRUE(dealerkeys::Press(Chain()->GetSafeWidget(), Qt::Key_F1));
    platform::PumpMessages();
    ASSERT_EQ(ChainRequests().size(), 1u);
    EXPECT_EQ(Text(ChainRequests().front().cStrikePrice, sizeof ChainRequests().front().cStrikePrice), "120.00");
    EXPECT_EQ(Text(ChainRequests().front().cQuantity, sizeof ChainRequests().front().cQuantity), "");
    EXPECT_EQ(Text(ChainRequests().front().cPrice, sizeof ChainRequests().front().cPrice), "");

    // No window that takes a contract is open: the double-click asks for nothing.
    ChainRequests().clear();
    QTest::mouseDClick(Chain()->ClientWidget(), Qt::LeftButton, Qt::NoModifier, CellPoint(row, 7));
    platform::PumpMessages();
    EXPECT_TRUE(ChainRequests().empty());
}

// The host's chain families: ORVANA's dozen strikes an expiry and DINARO's four decimals, each
// with its future.
TEST_F(OptionChainTest, TheDozenStrikeAndTheFourDecimalCurrencyFamiliesShowAsChains) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    struct Case {
        const char* name;
        int position;
        const char* instrument;
        const char* symbol;
        std::vector<std::string> strikes;
        int32_t future;
        int32_t firstCall;
    };
    const Case cases[] = {
        {"the dozen strikes", 2, "OPTIDX", "ORVANA",
         {"970.00", "980.00", "990.00", "1000.00", "1010.00", "1020.00", "1030.00", "1040.00", "1050.00", "1060.00",
          "1070.00", "1080.00"},
         kOrvanaFuture, kOrvanaCall970},
        {"the currency", 3, "OPTCUR", "DINARO", {"81.0000", "81.5000", "82.0000", "82.5000", "83.0000"}, kDinaroFuture,
         kDinaroCall8100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        ASSERT_NO_FATAL_FAILURE(OpenFromRow(c.position));
        EXPECT_EQ(boxes, std::vector<std::string>{});
        EXPECT_EQ(chain->LabelText(COptionChain::kLblShownInstrument), c.instrument);
        EXPECT_EQ(chain->LabelText(COptionChain::kLblShownSymbol), c.symbol);
        std::vector<std::string> strikes;
        for (int r = 0; r < Chain()->GetRowCount(); ++r) strikes.push_back(Cell(r, COptionChain::kStrikeColumn));
        EXPECT_EQ(strikes, c.strikes);
        EXPECT_EQ(Chain()->GetRowData(0, 0), c.firstCall);
        EXPECT_EQ(Chain()->GetRowData(0, 2), c.firstCall + 1);
        EXPECT_EQ(chain->Data().GetFuturesToken(), c.future);
        // The watch's row is the first strike's call.
        EXPECT_EQ(Chain()->GetSelectedRow(), 0);
        EXPECT_EQ(chain->Divider().GetActiveSide(), 1);
        ASSERT_TRUE(dealerkeys::Press(chain->GetSafeWidget(), Qt::Key_Escape));
        platform::PumpMessages();
    }
}

// Hidden by the shell (Escape, or its opening key while shown) and shown again, the chain's view
// and grid are shown with their frame; without a visible watch it opens with the placeholders.
TEST_F(OptionChainTest, TheChainIsShownWholeAfterTheShellHidItAndOpensEmptyWithoutAWatch) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    auto shownWhole = [&] {
        return chain->GetFrame()->IsWindowVisible() && chain->GetSafeWidget()->isVisible() &&
               Chain()->GetSafeWidget()->isVisible();
    };
    ASSERT_NO_FATAL_FAILURE(OpenFromRow(0));
    EXPECT_TRUE(shownWhole());
    PressInChain(Qt::Key_Escape);
    ASSERT_FALSE(chain->GetFrame()->IsWindowVisible());
    ASSERT_NO_FATAL_FAILURE(OpenFromRow(0));
    EXPECT_TRUE(shownWhole());
    EXPECT_EQ(CWidgetWnd::GetFocus(), Chain());
    // The opening key while shown: the shell hides the frame before it opens it again.
    ASSERT_NO_FATAL_FAILURE(PressCtrlShiftF7());
    EXPECT_TRUE(shownWhole());
    EXPECT_EQ(Chain()->GetRowData(RowOfStrike("100.00"), 0), kCall100);

    // No watch shown: the fields' placeholders, no chain, the watch's frame still disabled.
    PressInChain(Qt::Key_Escape);
    watch->GetFrame()->ShowWindow(SW_HIDE);
    ASSERT_FALSE(watch->IsWindowVisible());
    boxes.clear();
    ASSERT_NO_FATAL_FAILURE(PressCtrlShiftF7());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(chain->GetFrame()->IsWindowVisible());
    EXPECT_TRUE(chain->GetSafeWidget()->isVisible());
    EXPECT_EQ(chain->FieldText(COptionChain::kInstrument), "OPTCUR");
    EXPECT_EQ(chain->FieldText(COptionChain::kSymbol), "SYMBOL");
    EXPECT_EQ(chain->FieldText(COptionChain::kExpiry), "DDMMMYYYY");
    EXPECT_EQ(chain->LabelText(COptionChain::kLblShownInstrument), "-");
    EXPECT_FALSE(Chain()->IsWindowEnabled());
    EXPECT_EQ(gApp.IsOptionChainActive(), 1);
}

// The chain's quotes beside the three colour cases: what must change nothing, and the labels.
TEST_F(OptionChainTest, QuotesThatMustChangeNothingAndThePriceLabels) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    const int row = OpenQuotedCall100();
    ASSERT_FALSE(HasFailure());
    ASSERT_GE(row, 0);
    auto rowCells = [&] {
        std::vector<std::string> cells;
        for (int r = 0; r < Chain()->GetRowCount(); ++r)
            for (int c = 0; c < COptionChain::kColumns; ++c) cells.push_back(Cell(r, c));
        return cells;
    };
    // The series' other expiry, and the other stock's contracts, are no rows of this chain; a
    // quote of one changes nothing. The call of 100 quoted after it shows both were read.
    const int32_t otherExpiryCall100 = kCall100 + 11;
    struct Case {
        const char* name;
        std::function<void()> send;
    };
    const Case cases[] = {
        {"a token outside the grid", [&] { host.QuoteMarket({{otherExpiryCall100, 20000, 20500, 300, 1}}); }},
        {"a trade of the other expiry's future", [&] { host.RecordTrade(kStockFutures + 11, 11100, 10); }},
    };
    int32_t bid = 10000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> before = rowCells();
        const std::string future = chain->LabelText(COptionChain::kLblFuturePrice);
        c.send();
        bid += 100;
        host.QuoteMarket({{kCall100, bid, 10500, 100, 1}});
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", bid / 100.0);
        ASSERT_TRUE(PumpUntil([&] { return Cell(row, 6) == text; }));
        std::vector<std::string> after = rowCells();
        after[static_cast<size_t>(row * COptionChain::kColumns + 6)] = before[static_cast<size_t>(row * COptionChain::kColumns + 6)];
        EXPECT_EQ(after, before);
        EXPECT_EQ(chain->LabelText(COptionChain::kLblFuturePrice), future);
    }
}

// The order from the selected cell (a double-click) goes to the open order-related window, each
// with its kind; a shown common inquiry window takes the cell itself instead.
TEST_F(OptionChainTest, ADoubleClickGoesToTheOpenOrderRelatedWindowWithItsKind) {
    // The multi-leg order window stands in as a frame of its type; the dialogs as kept windows.
    CAppFactory::RegisterViewClass("CMultiLegOrderWindow", [] {
        return static_cast<CMDIChildView*>(new shelltest::CStandInView(WT_MULTI_LEG_ORDER));
    });
    ChainRequests().clear();
    DeleteOTInitiator();
    InstallOTInitiatorMaker([]() -> COTInitiator* { return new CChainRequestRecorder(); });
    CWnd dialog, tradeCancel;
    struct Restore {
        CWnd* tradeCancel;
        ~Restore() {
            if (SessionExists()) {
                for (int slot : {8, 30}) gApp.SetDialog(slot, nullptr, nullptr);
                gApp.UnregisterWindow(WT_MULTIPLE_TRADE_CANCEL, tradeCancel);
            }
            DeleteOTInitiator();
            InstallOTInitiatorMaker(nullptr);
            CAppFactory::UnregisterClass("CMultiLegOrderWindow");
        }
    } restore{&tradeCancel};
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    ASSERT_TRUE(dialog.CreateHidden("dialog"));
    ASSERT_TRUE(tradeCancel.CreateHidden("multiple trade cancellation"));
    if (gApp.GetWindow(WT_MULTI_LEG_ORDER, 0) == nullptr) {
        CAppFactory factory;
        ASSERT_NE(factory.CreateMultiLegOrderWindow(1), nullptr);
    }
    auto* multiLeg = dynamic_cast<CMDIChildView*>(gApp.GetWindow(WT_MULTI_LEG_ORDER, 0));
    ASSERT_NE(multiLeg, nullptr);
    multiLeg->GetFrame()->ShowWindow(SW_HIDE);
    ASSERT_NO_FATAL_FAILURE(OpenFromRow(0));
    const int row = RowOfStrike("110.00");
    ASSERT_GE(row, 0);
    auto doubleClick = [&] { DoubleClickAt(Chain()->ClientWidget(), CellPoint(row, 12)); };
    // Nothing open: nothing asked.
    doubleClick();
    EXPECT_TRUE(ChainRequests().empty());
    // Each window opened in turn comes before those opened already.
    struct Case {
        const char* name;
        std::function<void()> open;
        int16_t action;
    };
    const Case cases[] = {
        {"a multiple trade cancellation window", [&] { gApp.RegisterWindow(WT_MULTIPLE_TRADE_CANCEL, &tradeCancel); },
         kActionMultipleTradeCancel},
        {"the close-out order dialog", [&] { gApp.SetDialog(30, &dialog, &dialog); }, kActionCloseoutOrder},
        {"the offline order sheet", [&] { gApp.SetDialog(8, &dialog, &dialog); }, kActionOfflineOrder},
        {"a shown multi-leg order window",
         [&] { multiLeg->GetFrame()->ShowChild(SW_SHOW); },
         kActionSpreadOrder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        ChainRequests().clear();
        doubleClick();
        ASSERT_EQ(ChainRequests().size(), 1u);
        const ORDER_ACTION_REQUEST& r = ChainRequests().front();
        EXPECT_EQ(r.nAction, c.action);
        EXPECT_EQ(r.nSide, 1);
        EXPECT_EQ(r.nRequester, 2);
        EXPECT_EQ(Text(r.cStrikePrice, sizeof r.cStrikePrice), "110.00");
        EXPECT_EQ(Text(r.cOptionType, sizeof r.cOptionType), "PE");
    }
}

// F6 while the chain is the contract source: the common inquiry window opens on the chain's
// selected cell; a double-click hands it another cell (WM_USER+248) and nothing to the order
// initiator; Escape in the chain goes to the inquiry window and leaves the chain shown.
TEST_F(OptionChainTest, F6OpensTheCommonInquiryOnTheChainsCellAndADoubleClickHandsItAnother) {
    CComInquiryWnd::Register();
    struct Unregister {
        ~Unregister() {
            DeleteOTInitiator();
            InstallOTInitiatorMaker(nullptr);
            CAppFactory::UnregisterClass("CComInquiryWnd");
        }
    } unregister;
    ChainRequests().clear();
    DeleteOTInitiator();
    InstallOTInitiatorMaker([]() -> COTInitiator* { return new CChainRequestRecorder(); });
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    gApp.m_bDisablePrimary = 0;
    auto* inquiry = dynamic_cast<CComInquiryWnd*>(gApp.GetWindow(WT_COMMON_INQUIRY, 0));
    ASSERT_NE(inquiry, nullptr);
    const int row = OpenOnThePutOf110();
    ASSERT_GE(row, 0);
    PressInChain(Qt::Key_F6);
    ASSERT_TRUE(PumpUntil([&] { return inquiry->GetFrame() != nullptr && inquiry->GetFrame()->IsWindowVisible(); }));
    EXPECT_TRUE(inquiry->GetSafeWidget()->isVisible());
    EXPECT_EQ(inquiry->EntryText(IC_INSTRUMENT), "OPTSTK");
    EXPECT_EQ(inquiry->EntryText(IC_SYMBOL), "ABRIX");
    EXPECT_EQ(inquiry->EntryText(IC_STRIKE), "110.00");
    EXPECT_EQ(inquiry->EntryText(IC_OPTTYPE), "PE");
    EXPECT_EQ(inquiry->EntryText(IC_EXPIRY), chain->LabelText(COptionChain::kLblShownExpiry));

    // Escape in the chain (clicked back into) while the inquiry window is shown goes to that
    // window; the chain stays shown and keeps the keyboard.
    QTest::mouseClick(Chain()->ClientWidget(), Qt::LeftButton, Qt::NoModifier, CellPoint(row, 12));
    platform::PumpMessages();
    PressInChain(Qt::Key_Escape);
    EXPECT_TRUE(chain->IsWindowVisible());
    EXPECT_EQ(gApp.IsOptionChainActive(), 1);
    EXPECT_EQ(CWidgetWnd::GetFocus(), Chain());

    // The spread inquiry (Ctrl+F7) takes its first leg from the chain's cell; the call of 90,
    // double-clicked, is its second leg (WM_USER+248), and the initiator gets nothing.
    PressInChain(Qt::Key_F7, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([&] { return inquiry->GetFrame()->IsWindowVisible() && inquiry->GetKind() == 3; }));
    EXPECT_EQ(inquiry->EntryText(IC_STRIKE), "110.00");
    EXPECT_EQ(inquiry->EntryText(IC_OPTTYPE), "PE");
    const int low = RowOfStrike("90.00");
    DoubleClickAt(Chain()->ClientWidget(), CellPoint(low, 7));
    EXPECT_EQ(inquiry->EntryText(IC_LEG2_INSTRUMENT), "OPTSTK");
    EXPECT_EQ(inquiry->EntryText(IC_LEG2_SYMBOL), "ABRIX");
    EXPECT_EQ(inquiry->EntryText(IC_LEG2_STRIKE), "90.00");
    EXPECT_EQ(inquiry->EntryText(IC_LEG2_OPTTYPE), "CE");
    EXPECT_TRUE(ChainRequests().empty());
}

// F7 in the chain, with "Disable Inquiry" on, lists the dealer's activity log of the chain's cell
// at once: the put of 110, its strike as the inquiry's header writes it (right-aligned); the log
// has the keyboard.
TEST_F(OptionChainTest, F7ListsTheActivityLogOfTheChainsCell) {
    CActivityLogInq::Register();
    struct Unregister {
        ~Unregister() { CAppFactory::UnregisterClass("CActivityLogInq"); }
    } unregister;
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    gApp.m_bDisablePrimary = 1;
    ASSERT_GE(OpenOnThePutOf110(), 0);
    PressInChain(Qt::Key_F7);
    CActivityLogInq* log = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        log = dynamic_cast<CActivityLogInq*>(gApp.GetWindow(WT_ACTIVITY_LOG_INQUIRY, 0));
        return log != nullptr && log->GetFrame()->IsWindowVisible() && (log->IsEntryMode() == 0 || !log->GetStatusText().empty());
    }));
    EXPECT_EQ(log->GetStatusText(), "");
    ASSERT_EQ(log->IsEntryMode(), 0);
    auto header = [&](int column) {
        std::string text = log->Grid(kAlqHeaderGrid)->GetItemText(0, column);
        text.erase(0, text.find_first_not_of(' '));
        return text;
    };
    EXPECT_EQ(header(1), "OPTSTK");
    EXPECT_EQ(header(2), "ABRIX");
    EXPECT_EQ(header(4), chain->LabelText(COptionChain::kLblShownExpiry));
    EXPECT_EQ(header(5), "110.00");
    EXPECT_EQ(header(6), "PE");
    // The log takes the keyboard, as every window does when it opens.
    QWidget* keyboard = dealerkeys::KeyboardWidget();
    EXPECT_TRUE(keyboard != nullptr && log->GetFrame()->GetSafeWidget()->isAncestorOf(keyboard))
        << dealerkeys::Describe(keyboard);
}

// F8 in the chain (with "Disable Inquiry" on) asks for the previous trades of the chain's cell;
// the results take the keyboard, so Page Up and Down, End and Home page them (their statuses at
// either end) while the chain keeps its selection. Escape puts the inquiry back to its form, a
// second Escape closes it and the chain has the keyboard again, its End and Home its own.
TEST_F(OptionChainTest, PageKeysPageThePreviousTradesOpenedFromTheChain) {
    CComInquiryWnd::Register();
    CPreviousTradesInq::Register();
    CPrevTrades::Register();
    struct Unregister {
        ~Unregister() {
            for (const char* name : {"CComInquiryWnd", "CPreviousTradesInq", "CPrevTrades"})
                CAppFactory::UnregisterClass(name);
        }
    } unregister;
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    gApp.m_bDisablePrimary = 1;
    ASSERT_NO_FATAL_FAILURE(OpenFromRow(0));
    const int row = Chain()->GetSelectedRow();
    ASSERT_GT(row, 0);
    ASSERT_LT(row, Chain()->GetRowCount() - 1);
    PressInChain(Qt::Key_F8);
    auto* trades = dynamic_cast<CPreviousTradesInq*>(gApp.GetWindow(WT_PREVIOUS_TRADES_INQUIRY, 0));
    ASSERT_NE(trades, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return trades->IsResultShown() == 1; })) << trades->GetStatusText();
    EXPECT_TRUE(trades->GetFrame()->IsWindowVisible());
    QWidget* results = trades->GetFrame()->GetSafeWidget();
    const auto press = [&](Qt::Key key) {
        ASSERT_TRUE(dealerkeys::Press(results, key));
        platform::PumpMessages();
    };

    struct Step {
        const char* name;
        Qt::Key key;
        const char* status;
    };
    const Step steps[] = {
        {"Page Down", Qt::Key_PageDown, "End of list."},
        {"Page Up", Qt::Key_PageUp, "First page is being viewed."},
        {"End", Qt::Key_End, nullptr},
        {"Home", Qt::Key_Home, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_NO_FATAL_FAILURE(press(step.key));
        if (step.status != nullptr) {
            EXPECT_TRUE(PumpUntil([&] { return trades->GetStatusText() == step.status; })) << trades->GetStatusText();
        }
        EXPECT_EQ(Chain()->GetSelectedRow(), row) << "the chain keeps its selection";
        EXPECT_EQ(chain->Divider().GetActiveSide(), 1);
    }

    // Escape in the results: the inquiry's form; Escape again closes it, the chain's keys again.
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Escape));
    ASSERT_TRUE(PumpUntil([&] { return trades->IsResultShown() == 0; }));
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Escape));
    ASSERT_TRUE(PumpUntil([&] { return !trades->GetFrame()->IsWindowVisible(); }));
    EXPECT_TRUE(chain->IsWindowVisible());
    EXPECT_EQ(gApp.IsOptionChainActive(), 1);
    EXPECT_TRUE(PumpUntil([this] { return CWidgetWnd::GetFocus() == Chain(); }))
        << "the chain has the keyboard back: " << dealerkeys::Describe(dealerkeys::KeyboardWidget());
    PressInChain(Qt::Key_End);
    EXPECT_EQ(Chain()->GetSelectedRow(), Chain()->GetRowCount() - 1);
    PressInChain(Qt::Key_Home);
    EXPECT_EQ(Chain()->GetSelectedRow(), 0);
}

// Ctrl+Shift+S in the chain opens the security graph on the chain's cell: the put of 110.
TEST_F(OptionChainTest, TheSecurityGraphTakesTheChainsCell) {
    // The graph's own thread (6), as the program starts it.
    auto graphThread = std::make_unique<nettest::CProbedThread>(6);
    ASSERT_TRUE(graphThread->Start());
    CSecGraph::Install();
    struct Close {
        nettest::CProbedThread* thread;
        ~Close() {
            if (CSecGraph::Kept() != nullptr) gApp.DestroyDialog(kKeptSecurityGraph);
            platform::PumpMessages();
            nettest::StopThread(thread);
            VEVARORADEre::SetCommandTarget(ID_GRAPHS_AND_CHARTS, {});
        }
    } close{graphThread.get()};
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    ASSERT_GE(OpenOnThePutOf110(), 0);
    PressInChain(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(PumpUntil([] { return CSecGraph::Kept() != nullptr && CSecGraph::Kept()->IsWindowVisible(); }));
    auto text = [](int id) {
        std::string t;
        CSecGraph::Kept()->GetDlgItemText(id, t);
        return t;
    };
    EXPECT_EQ(text(resources::IDC_SG_INSTRUMENT), "OPTSTK");
    EXPECT_EQ(text(resources::IDC_SG_SYMBOL), "ABRIX");
    EXPECT_EQ(std::strtod(text(resources::IDC_SG_STRIKE).c_str(), nullptr), 110.0);
    EXPECT_EQ(text(resources::IDC_SG_OPTION_TYPE), "PE");
    // The graph's expiry field holds the month and year of the chain's expiry.
    EXPECT_EQ(text(resources::IDC_SG_EXPIRY), chain->LabelText(COptionChain::kLblShownExpiry).substr(2));
}

// The underlying's value (7213) shows in its label, another underlying's changes nothing; the
// asset window keeps it as the underlying's price. A traded option's implied volatility follows
// the model chosen by its button (Black Scholes and Garman Kohlhagen on that price, Black76 on the
// future's); a futures trade refreshes it in the cells under Black76 and, under the others, only
// the future's label.
TEST_F(OptionChainTest, TheUnderlyingsValueAndTheImpliedVolatilitiesByModel) {
    CAssetWindow::Register();
    struct Unregister {
        ~Unregister() { CAssetWindow::Unregister(); }
    } unregister;
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    ASSERT_NO_FATAL_FAILURE(OpenFromRow(0));
    const int row = RowOfStrike("100.00");
    ASSERT_GE(row, 0);
    host.SetMarketDataFeed(true);
    struct Value {
        const char* name;
        int32_t token;
        int32_t value;
        int32_t bidPrice;
        const char* label;
    };
    // Each followed by a quote of the chain's call, so that the chain has read it.
    for (const Value& v : {Value{"another underlying", 1, 155000, 10005, "-"},
                           Value{"the chain's underlying", 21, 10250, 10010, "102.50"}}) {
        SCOPED_TRACE(v.name);
        testhost::IndexValue index;
        index.token = v.token;
        index.value = v.value;
        index.close = v.value;
        ASSERT_TRUE(host.BroadcastIndex(index));
        host.QuoteMarket({{kCall100, v.bidPrice, 10500, 100, 1}});
        char bid[16];
        std::snprintf(bid, sizeof bid, "%.2f", v.bidPrice / 100.0);
        ASSERT_TRUE(PumpUntil([&] { return Cell(row, 6) == bid; }));
        EXPECT_EQ(chain->LabelText(COptionChain::kLblUnderlyingPrice), v.label);
    }
    host.RecordTrade(kStockFutures, 10100, 10);
    ASSERT_TRUE(PumpUntil([&] { return chain->LabelText(COptionChain::kLblFuturePrice) == "101.00"; }));
    host.RecordTrade(kCall100, 500, 10);
    ASSERT_TRUE(PumpUntil([&] { return Cell(row, 1) == "5.00"; }));

    // A call priced on a higher future needs less volatility for the same premium.
    struct Case {
        const char* name;
        int button;
        bool refreshed;  // by a futures trade
    };
    const Case cases[] = {
        {"Black Scholes", COptionChain::kBlackScholes, false},
        {"Garman Kohlhagen", COptionChain::kGarman, false},
        {"Black76", COptionChain::kBlack76, true},
    };
    std::set<std::string> volatilities;
    int32_t future = 10100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* radio = chain->GetControl(c.button)->GetSafeWidget();
        QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, radio->rect().center());
        platform::PumpMessages();
        // Thread 5 has the rebuilt chain's subscriptions before the host trades.
        ASSERT_TRUE(OnHandler([](const CMktWatchThrdHndlr&) {}));
        const std::string before = Cell(row, 0);
        EXPECT_GT(std::stod(before), 5.0);
        volatilities.insert(before);
        // The put has not traded: no volatility.
        EXPECT_EQ(Cell(row, 18), "0.00");
        future += 50;
        host.RecordTrade(kStockFutures, future, 10);
        char label[16];
        std::snprintf(label, sizeof label, "%.2f", future / 100.0);
        ASSERT_TRUE(PumpUntil([&] { return chain->LabelText(COptionChain::kLblFuturePrice) == label; }));
        platform::PumpMessages();
        if (c.refreshed) {
            EXPECT_LT(std::stod(Cell(row, 0)), std::stod(before));
            EXPECT_TRUE(Chain()->IsItemMarked(row, 0));
        } else {
            EXPECT_EQ(Cell(row, 0), before);
        }
    }
    // Each model its own value.
    EXPECT_EQ(volatilities.size(), 3u);
}

// The underlying's pictures on the capital market price the chain's implied volatilities (its
// asset record has no price). Thread 5 leaves a picture's volatilities to a later picture of the
// same burst: after a burst, two of its pictures in one message, the chain shows what the same
// pictures leave one at a time.
TEST_F(OptionChainTest, ABurstOfTheUnderlyingsPicturesLeavesTheVolatilitiesThePicturesOneAtATimeLeave) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    const int row = OpenQuotedCall100();
    host.RecordTrade(kCall100, 500, 10);
    ASSERT_TRUE(PumpUntil([&] { return Cell(row, 1) == "5.00"; }));
    constexpr int32_t kUnderlying = 21;
    const auto picture = [](std::vector<int32_t> prices) {
        std::vector<testhost::TokenMarketData> records;
        for (int32_t last : prices) {
            testhost::TokenMarketData u;
            u.token = kUnderlying;
            u.lastPrice = last;
            u.volume = 10;
            records.push_back(u);
        }
        return testhost::BuildMarketByPrice(records, testhost::FeedLayout::CM, 0);
    };
    const auto shown = [&] { return Cell(row, 0) + " " + chain->LabelText(COptionChain::kLblUnderlyingPrice); };
    const int32_t prices[] = {9900, 10040, 9975};
    std::string before = shown();
    for (int32_t last : prices) {
        SCOPED_TRACE(last);
        broadcast.Send(kStreamCM, picture({last}));
        char label[16];
        std::snprintf(label, sizeof label, "%.2f", last / 100.0);
        ASSERT_TRUE(PumpUntil([&] {
            return chain->LabelText(COptionChain::kLblUnderlyingPrice) == label && Cell(row, 0) != before.substr(0, before.find(' '));
        })) << shown();
        before = shown();
        EXPECT_GT(std::atof(Cell(row, 0).c_str()), 0.0) << Cell(row, 0);
    }
    const std::string oneAtATime = shown();
    broadcast.Send(kStreamCM, picture({10500}));
    ASSERT_TRUE(PumpUntil([&] { return shown() != oneAtATime; }));
    const int routed = broadcast.Routed();
    ASSERT_TRUE(host.SendDatagram(testhost::BuildDatagram(kStreamCM, {picture({prices[0]}), picture({prices[1], prices[2]})}, true)));
    ASSERT_TRUE(PumpUntil([&] { return broadcast.Routed() >= routed + 2; }));
    EXPECT_TRUE(PumpUntil([&] { return shown() == oneAtATime; })) << shown() << " against " << oneAtATime;
}

// The open interest from the normal market's ticker only; withdrawn quotes empty the prices.
TEST_F(OptionChainTest, OpenInterestComesFromTheNormalMarketsTickerOnlyAndWithdrawnQuotesEmptyThePrices) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    const int row = OpenQuotedCall100();
    ASSERT_FALSE(HasFailure());
    ASSERT_GE(row, 0);
    struct Case {
        const char* name;
        std::function<void()> send;
        int column;
        const char* shown;
    };
    const Case cases[] = {
        {"the open interest of the normal market's ticker",
         [&] {
             host.SetOpenInterest(kCall100, 4300);
             host.BroadcastMarketData(7202, {kCall100});
         },
         4, "4300"},
        {"the open interest of the odd-lot market's ticker",
         [&] {
             host.EditMarketData(kCall100, 2, [](testhost::TokenMarketData& d) { d.openInterest = 9900; });
             host.BroadcastMarketData(7202, {kCall100}, testhost::FeedLayout::CO, 2);
         },
         4, "4300"},
    };
    int32_t offer = 10500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.send();
        // The offer quoted after it shows the chain has read it.
        offer -= 5;
        host.QuoteMarket({{kCall100, 10000, offer, 100, 1}});
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", offer / 100.0);
        ASSERT_TRUE(PumpUntil([&] { return Cell(row, 7) == text; }));
        EXPECT_EQ(Cell(row, c.column), c.shown);
        EXPECT_EQ(Cell(row, 6), "100.00");
    }
    // The quotes withdrawn: a price of 0 with a quantity of 0 empties the price.
    host.QuoteMarket({{kCall100, 0, 0, 0, 0}});
    EXPECT_TRUE(PumpUntil([&] { return Cell(row, 6) == "0.00" && Cell(row, 7) == "0.00"; }));
    EXPECT_EQ(Cell(row, 5), "0");
}

// "System Configuration" from the chain's menu opens the appearance page on the chain, its colour
// items listed; a colour chosen and applied there colours the chain.
TEST_F(OptionChainTest, SystemConfigurationFromTheMenuColoursTheChain) {
    const appearancetest::InstalledAppearancePage installed;
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    ASSERT_NO_FATAL_FAILURE(OpenFromRow(0));
    constexpr COLORREF kChosen = RGB(20, 40, 60);
    platform::SetColorDialogHook([&](COLORREF, DWORD) { return platform::ColorDialogAnswer{true, kChosen}; });
    const bool looked = modaltest::WithModalDialog<CSysConfiguration>(
        [&] { gridmenu::RightClickMenu(Chain(), 0, 1, "System Config&uration", false); },
        [&](CSysConfiguration& sheet) {
            platform::SetPopupMenuHook(nullptr);
            sysconfigtest::SheetHand h(sheet);
            QApplication::setActiveWindow(h.Window());
            platform::PumpMessages();
            ASSERT_NE(dynamic_cast<CColorConfig*>(sheet.GetActivePage()), nullptr);
            CComboBox* windows = h.Combo(resources::IDC_CC_WINDOW);
            ASSERT_NE(windows, nullptr);
            ASSERT_GE(windows->GetCurSel(), 0);
            EXPECT_EQ(windows->GetItemData(windows->GetCurSel()), static_cast<DWORD_PTR>(WT_OPTION_CHAIN));
            EXPECT_EQ(h.Entries(resources::IDC_CC_ITEM), SchemeItemNames(WT_OPTION_CHAIN));
            h.Press(resources::IDC_CC_COLOUR);
            h.Press(static_cast<int>(ID_APPLY_NOW));
            h.Press(IDCANCEL);
        });
    platform::SetPopupMenuHook(nullptr);
    platform::SetColorDialogHook(nullptr);
    EXPECT_TRUE(looked);
    EXPECT_TRUE(PumpUntil([&] { return chain->Colours().c[COptionChain::kBackground] == kChosen; }));
    EXPECT_EQ(Chain()->GetBkColor(), kChosen);
}

// The chain's layout by the screen scale: the default column widths and the first labels' places,
// on the suite's 800 x 600 screen and, run again by the test below, on a 640 x 480 one.
TEST_F(OptionChainTest, TheLayoutFollowsTheScreenScale) {
    gApp.InitScreenScale();  // as the program's start takes the screen
    struct Case {
        float scale;
        int strike, traded, volatility;  // column widths
        RECT instrumentLabel, showingLabel;
        int labelHeight, titleHeight;  // pixel heights of fonts 19 and 18
    };
    const Case cases[] = {
        // The traded quantities and the volatilities as wide as their titles ("Trd Qty", "IV %").
        {1.0f, 47, 56, 37, RECT{10, 28, 84, 46}, RECT{10, 62, 190, 80}, 14, 15},
        {0.8f, 49, 60, 40, RECT{6, 28, 65, 46}, RECT{6, 58, 150, 76}, 15, 16},
    };
    const Case* c = nullptr;
    for (const Case& k : cases)
        if (k.scale == gApp.m_fXFactor) c = &k;
    ASSERT_NE(c, nullptr) << gApp.m_fXFactor;
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    ASSERT_NO_FATAL_FAILURE(OpenFromRow(0));
    EXPECT_EQ(Chain()->GetColumnWidth(COptionChain::kStrikeColumn), c->strike);
    EXPECT_EQ(Chain()->GetColumnWidth(3), c->traded);
    EXPECT_EQ(Chain()->GetColumnWidth(15), c->traded);
    EXPECT_EQ(Chain()->GetColumnWidth(0), c->volatility);
    auto place = [&](int label) {
        RECT r{};
        chain->GetLabel(label)->GetWindowRect(&r);
        chain->ScreenToClient(&r);
        return r;
    };
    for (const auto& [label, expected] : {std::pair{int{COptionChain::kLblInstrument}, c->instrumentLabel},
                                          std::pair{int{COptionChain::kLblShowing}, c->showingLabel}}) {
        SCOPED_TRACE(label);
        const RECT r = place(label);
        EXPECT_EQ(r.left, expected.left);
        EXPECT_EQ(r.top, expected.top);
        EXPECT_EQ(r.right, expected.right);
        EXPECT_EQ(r.bottom, expected.bottom);
    }
    // Fonts 19 (the labels, medium) and 18 (the title, bold): Verdana, one pixel higher each off
    // scale 1; the labels are drawn in them.
    struct Font {
        int entry, label, height;
        QFont::Weight weight;
    };
    for (const Font& f : {Font{19, COptionChain::kLblInstrument, c->labelHeight, QFont::Medium},
                          Font{19, COptionChain::kLblShowing, c->labelHeight, QFont::Medium},
                          Font{18, COptionChain::kLblTitle, c->titleHeight, QFont::Bold}}) {
        SCOPED_TRACE(f.label);
        const QFont* table = gApp.m_pFont[static_cast<size_t>(f.entry)];
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->family(), "Verdana");
        EXPECT_EQ(table->pixelSize(), f.height);
        EXPECT_EQ(table->weight(), f.weight);
        const QFont drawn = chain->GetLabel(f.label)->GetSafeWidget()->font();
        EXPECT_EQ(drawn.family(), "Verdana");
        EXPECT_EQ(drawn.pixelSize(), f.height);
        EXPECT_EQ(drawn.weight(), f.weight);
    }
}

// At 1280 pixels a quoted chain shows every column whole with its title, within the sideways scroll
// where the window is too narrow for them all ("ange In L" and "ffer
// Price" were Change In LTP and Offer Price), and every label, CALLS and PUTS among them, whole.
TEST(OptionChainWideScreen, EveryColumnAndLabelIsWholeAt1280) {
    childsession::ExpectPassesOnScreen("1280x1024", "OptionChainTest.EveryColumnAndLabelIsWholeOnAWideScreen");
}

TEST_F(OptionChainTest, EveryColumnAndLabelIsWholeOnAWideScreen) {
    if (std::getenv("ZORTCO_PINNED_SCREEN") == nullptr) GTEST_SKIP() << "run by OptionChainWideScreen on its screen";
    gApp.InitScreenScale();  // as the program's start takes the screen
    ASSERT_FLOAT_EQ(gApp.m_fXFactor, 1.6f) << "the pinned screen";
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    const int row = OpenQuotedCall100();
    ASSERT_GE(row, 0);
    for (const std::string& cut : gridfit::CutColumns(Chain(), chain, "chain")) ADD_FAILURE() << cut;
    std::vector<int> labels;
    for (int l = 0; l < COptionChain::kLabelCount; ++l) labels.push_back(l);
    for (const std::string& cut : gridfit::CutLabels(chain, labels)) ADD_FAILURE() << cut;
}

// The chain is fitted to the work area below the CO ticker: opened while Ctrl+Q shows the bar, it
// starts under it; the bar hidden and shown again while the chain is shown, it follows.
TEST_F(OptionChainTest, TheChainIsFittedBelowTheCoTicker) {
    CFOTicker::Register();
    struct Unregister {
        ~Unregister() { CAppFactory::UnregisterClass("CFOTicker"); }
    } unregister;
    ASSERT_NO_FATAL_FAILURE(LogOnWithChainRows());
    auto* ticker = dynamic_cast<CFOTicker*>(gApp.GetWindow(WT_FO_TICKER, 0));
    ASSERT_NE(ticker, nullptr);
    auto ctrlQ = [&] {
        QApplication::setActiveWindow(main->MainWindow());
        ASSERT_TRUE(dealerkeys::Press(main->MainWindow(), Qt::Key_Q, Qt::ControlModifier));
        platform::PumpMessages();
    };
    // A frame's place in the MDI area.
    auto place = [](CMDIChild* frame) {
        RECT r{};
        frame->GetWindowRect(&r);
        frame->GetParent()->ScreenToClient(&r);
        return r;
    };
    ASSERT_NO_FATAL_FAILURE(ctrlQ());
    ASSERT_TRUE(ticker->GetFrame()->IsWindowVisible());
    ASSERT_NO_FATAL_FAILURE(OpenFromRow(0));
    const RECT bar = place(ticker->GetFrame());
    ASSERT_EQ(bar.top, 0);
    ASSERT_EQ(bar.bottom, CPosition::kTickerHeight);
    struct Step {
        const char* name;
        bool tickerShown;
        int top;
    };
    const Step steps[] = {
        {"opened under the shown bar", true, CPosition::kTickerHeight},
        {"the bar hidden", false, 0},
        {"the bar shown again", true, CPosition::kTickerHeight},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (&step != steps) {
            ASSERT_NO_FATAL_FAILURE(ctrlQ());
        }
        EXPECT_EQ(ticker->GetFrame()->IsWindowVisible() != 0, step.tickerShown);
        const RECT c = place(chain->GetFrame());
        RECT client{};
        main->GetClientRect(&client);
        EXPECT_EQ(c.top, step.top);
        EXPECT_EQ(c.left, client.left);
        EXPECT_EQ(c.right, client.right);
        // The frame keeps its height limit of 650.
        EXPECT_EQ(c.bottom, std::min<LONG>(client.bottom, step.top + 650));
        // The grid stretches over the frame's client to its bottom edge.
        RECT grid{};
        Chain()->GetWindowRect(&grid);
        chain->ScreenToClient(&grid);
        RECT view{};
        chain->GetClientRect(&view);
        EXPECT_EQ(grid.bottom, view.bottom);
    }
}

TEST(OptionChainNarrowScreen, TheChainIsFittedBelowTheCoTickerOnALargeScreen) {
    childsession::ExpectPassesOnScreen("1280x1024", "OptionChainTest.TheChainIsFittedBelowTheCoTicker");
}

TEST(OptionChainNarrowScreen, TheLayoutOnA640PixelScreen) {
    childsession::ExpectPassesOnScreen("640x480", "OptionChainTest.TheLayoutFollowsTheScreenScale");
}

// The cell rules take a number written in a burst as the grid will read it back, without making
// its text where they can tell: whatever they take so must be what the grid reads from the text.
TEST(OptionChainNumbers, ANumberTakenWithoutItsTextIsTheOneTheGridReadsBack) {
    Grid g(1, 1);
    const auto taken = [&g](double v, int precision) {
        if (!COptionChain::ReadsBackAsWritten(v, precision)) return false;
        g.core.SetItemDouble(0, 0, v, 0, precision);
        double read = 0;
        g.core.GetItemDouble(0, 0, &read);
        EXPECT_EQ(read, v) << g.core.GetItemText(0, 0) << " at " << precision;
        EXPECT_EQ(std::signbit(read), std::signbit(v)) << g.core.GetItemText(0, 0);
        return true;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const double v : {0.0, -0.0, 0.01, -0.01, -0.001, 0.1 + 0.2, 1.005, 2.675, -9.995, 1e-7, 123456.785,
                           99999999999.99, 999999999999.99, -99999999999999.0, 1e15, nan, -nan, inf, -inf})
        for (int precision = -2; precision <= 8; ++precision) taken(v, precision);
    // What the feed writes: every price of whole hundredths at two and four decimals, and every
    // volatility as shown, is taken without its text.
    for (int h = -300007; h <= 300007; h += 13) {
        EXPECT_TRUE(taken(h / 100.0, 2)) << h;
        EXPECT_TRUE(taken(h / 100.0, 4)) << h;
        EXPECT_TRUE(taken(mwcells::ShownValue(h * 0.0137, 2), 2)) << h;
    }
    // A number with more decimals than the cell shows is never taken as it is.
    EXPECT_FALSE(taken(0.1 + 0.2, 2));
    EXPECT_FALSE(taken(12.345, 2));
    EXPECT_FALSE(taken(nan, 2));
}

}  // namespace optionchaintest
