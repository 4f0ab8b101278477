// The market-by-aggregate window against the real test host: Ctrl+Shift+F6 over a watch row, the
// six views' requests on the wire and their answers in the grids, the broadcasts each view takes,
// the entry checks, and the host's refusals.
#include <bit>

#include "tests/common/child_session.h"
#include "tests/common/grid_fit.h"
#include "tests/depth/mba_fixture.h"

using namespace mbatest;

using MbaWindow = MbaFixture;

namespace {

// The book of RestBook as the window shows it (multiplier 1, two decimals, mid 100.05); each
// impact cost |WAP - mid| / mid from the WAP before it is rounded to the paisa, to the nearest
// 0.0001 %: 99.9333... against 100.05 is 0.1166 %.
const std::vector<std::string> kBuyRows = {"0.0500|5000|100.00|50|100.00", "0.1166|14990|99.93|150|99.90",
                                           "0.1832|29960|99.87|300|99.80"};
const std::vector<std::string> kSellRows = {"100.10|50|100.10|5005|0.0500", "100.20|250|100.18|25045|0.1299"};

}  // namespace

// At 1280 pixels both sides show every column whole: the grids kept the width the window was
// made with, the buy side's Cum Qty and Buy Price past its edge. The suite runs the test below on
// that screen.
TEST(MbaWideScreen, BothSidesShowEveryColumnAt1280) {
    childsession::ExpectPassesOnScreen("1280x1024", "MbaWindow.BothSidesShowEveryColumnOnAWideScreen");
}

TEST_F(MbaWindow, BothSidesShowEveryColumnOnAWideScreen) {
    if (std::getenv("ZORTCO_PINNED_SCREEN") == nullptr) GTEST_SKIP() << "run by MbaWideScreen on its screen";
    gApp.InitScreenScale();  // as the program's start takes the screen
    ASSERT_FLOAT_EQ(gApp.m_fXFactor, 1.6f) << "the pinned screen";
    ASSERT_NO_FATAL_FAILURE(LogOnWithUnitMultiplier());
    RestBook(kFuture);
    ASSERT_NO_FATAL_FAILURE(OpenOver(0));
    ASSERT_TRUE(PumpUntil([] { return !Cell(kMbaBuyGrid, 0, 2).empty(); }));
    for (const auto& [id, name] : {std::pair<UINT, const char*>{kMbaBuyGrid, "buy"}, {kMbaSellGrid, "sell"}})
        for (const std::string& cut : gridfit::CutColumns(Mba()->Grid(id), Mba(), name)) ADD_FAILURE() << cut;
}

// Ctrl+Shift+F6 over a watch row sends "Best Five Prices" at once and shows the book aggregated.
TEST_F(MbaWindow, CtrlShiftF6SendsBestFivePricesAndShowsTheAggregatedBook) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithUnitMultiplier());
    RestBook(kFuture);
    host.ClearReceived();
    ASSERT_NO_FATAL_FAILURE(OpenOver(0));
    ASSERT_TRUE(PumpUntil([] { return !Cell(kMbaBuyGrid, 0, 2).empty(); }));
    const std::vector<testhost::Bytes> sent = Requests({1020});
    ASSERT_EQ(sent.size(), 1u);
    const testhost::Bytes& r = sent[0];
    ASSERT_EQ(r.size(), 48u);
    testhost::HostMarket hm = testhost::BuildHostMarket(spec);
    const testhost::ContractLine* c = hm.FindContract(kFuture);
    EXPECT_EQ(std::string(r.begin() + 8, r.begin() + 10), c->symbol.substr(0, 2));
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 40)), kFuture);
    EXPECT_EQ(ReadBE16(r.data() + 44), 1);
    EXPECT_EQ(ReadBE16(r.data() + 46), 0);
    EXPECT_EQ(Mba()->EntryText(kMbaView), "Best Five Prices");
    EXPECT_EQ(Mba()->EntryText(kMbaInstrument), c->instrument);
    EXPECT_EQ(Mba()->EntryText(kMbaSymbol), c->symbol);
    EXPECT_EQ(Rows(kMbaBuyGrid), kBuyRows);
    EXPECT_EQ(Rows(kMbaSellGrid), kSellRows);
    EXPECT_EQ(Mid(), "100.05") << "(100.00 + 100.10) / 2";
    EXPECT_EQ(Mba()->Grid(kMbaBuyGrid)->GetSelectedRow(), 0) << "the best buy row selected";
    EXPECT_EQ(Trim(Mba()->LabelText(kMbaDescriptionLabel)).rfind("Market By Aggregate of Best Five Prices as of ", 0), 0u);
    EXPECT_TRUE(host.OrderFaults().empty());
}

TEST_F(MbaWindow, WithoutAWatchSelectionTheContractIsNotValid) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithUnitMultiplier());
    host.ClearReceived();
    ASSERT_NO_FATAL_FAILURE(OpenOver(-1));
    EXPECT_EQ(Mba()->EntryText(kMbaInstrument), "FUTCUR");
    EXPECT_EQ(Mba()->EntryText(kMbaSymbol), "SYMBOL");
    EXPECT_EQ(Mba()->EntryText(kMbaExpiry), "DDMMMYYYY");
    EXPECT_EQ(Status(), "Not a valid contract");
    EXPECT_EQ(FocusedEntry(), kMbaInstrument);
    platform::PumpMessages();
    EXPECT_TRUE(Requests({1020, 1680, 1682, 1684, 1686, 1688}).empty());
}

// The views one by one, chosen in the view list and sent with Enter: each request's bytes as the
// host reads them, and its answer in the grids.
TEST_F(MbaWindow, EachViewSendsItsRequestAndShowsItsAnswer) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithUnitMultiplier());
    RestBook(kFuture);
    ASSERT_NO_FATAL_FAILURE(OpenOver(0));
    ASSERT_TRUE(PumpUntil([] { return !Cell(kMbaBuyGrid, 0, 2).empty(); }));
    struct CASE {
        const char* view;
        int16_t code;
        size_t length;
        const char* side;      // "" for the standard views
        int target;            // the entry of the target
        const char* text;
        std::vector<std::string> buy, sell;
        const char* status;
    };
    const CASE cases[] = {
        {"Std Cum Qty", 1680, 46, "", -1, "", kBuyRows, kSellRows, "Insufficient Records."},
        {"Std Cum Value", 1682, 46, "", -1, "", kBuyRows, kSellRows, "Insufficient Records."},
        {"User Defined Cum Qty", 1684, 64, "Buy", kMbaCumQty, "150", {"0.1166|14990|99.93|150|99.90"}, {}, ""},
        {"User Defined Cum Value", 1686, 64, "Sell", kMbaCumValue, "5005", {}, {"100.10|50|100.10|5005|0.0500"}, ""},
        {"User Defined WAP", 1688, 64, "Buy", kMbaWap, "99.90", {"0.1832|29960|99.87|300|99.80"}, {}, ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.view);
        ASSERT_NO_FATAL_FAILURE(Choose(kMbaView, c.view));
        EXPECT_TRUE(Rows(kMbaBuyGrid).empty()) << "a new view puts the rows away";
        EXPECT_TRUE(Mba()->GetLabel(kMbaHintLabel)->IsWindowVisible());
        if (*c.side) { ASSERT_NO_FATAL_FAILURE(Choose(kMbaSide, c.side)); }
        if (c.target >= 0) { ASSERT_NO_FATAL_FAILURE(Type(c.target, c.text)); }
        host.ClearReceived();
        Key(Qt::Key_Return);
        ASSERT_TRUE(PumpUntil([&] { return !Requests({c.code}).empty(); }));
        const testhost::Bytes r = Requests({c.code}).front();
        ASSERT_EQ(r.size(), c.length);
        EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 40)), kFuture);
        EXPECT_EQ(ReadBE16(r.data() + 44), 1);
        if (c.length == 64) {
            EXPECT_EQ(ReadBE16(r.data() + 46), std::string(c.side) == "Buy" ? 1 : 2);
            EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 48)), c.code == 1684 ? 150 : 0);
            EXPECT_EQ(std::bit_cast<double>(ReadBE64(r.data() + 52)), c.code == 1686 ? 500500.0 : 0.0);
            EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 60)), c.code == 1688 ? 9990 : 0);
        }
        ASSERT_TRUE(PumpUntil([&] { return !Rows(kMbaBuyGrid).empty() || !Rows(kMbaSellGrid).empty(); }));
        EXPECT_EQ(Rows(kMbaBuyGrid), c.buy);
        EXPECT_EQ(Rows(kMbaSellGrid), c.sell);
        EXPECT_EQ(Status(), c.status);
        EXPECT_FALSE(Mba()->GetLabel(kMbaHintLabel)->IsWindowVisible());
    }
    EXPECT_TRUE(host.OrderFaults().empty());
}

// The broadcasts each view takes: 7208 while "Best Five Prices" is current, 7215 while "Std Cum
// Qty" is; a changed view forgets the request until Enter; the rows move with their marks.
TEST_F(MbaWindow, BroadcastsFollowTheirViewOnly) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithUnitMultiplier());
    RestBook(kFuture);
    ASSERT_NO_FATAL_FAILURE(OpenOver(0));
    ASSERT_TRUE(PumpUntil([] { return Cell(kMbaBuyGrid, 2, 4) == "99.80"; }));
    host.SetMarketDataFeed(true);
    host.SetAggregateFeed(true);
    Rest(kFuture, 1, 100, 9995);  // a second buy level
    ASSERT_TRUE(PumpUntil([] { return Cell(kMbaBuyGrid, 1, 4) == "99.95"; }));
    EXPECT_EQ(Rows(kMbaBuyGrid)[1], "0.0833|14995|99.97|150|99.95");
    EXPECT_EQ(MarkOf(kMbaBuyGrid, 1, 2), "increment") << "a buy WAP that rose, 99.93 -> 99.97";
    EXPECT_EQ(MarkOf(kMbaBuyGrid, 1, 0), "increment") << "an impact cost that fell";
    EXPECT_EQ(MarkOf(kMbaBuyGrid, 2, 2), "increment") << "99.87 -> 99.94";
    EXPECT_EQ(MarkOf(kMbaBuyGrid, 0, 2), "plain") << "unchanged";
    Rest(kFuture, 2, 100, 10015);  // a second sell level
    ASSERT_TRUE(PumpUntil([] { return Cell(kMbaSellGrid, 1, 0) == "100.15"; }));
    EXPECT_EQ(Rows(kMbaSellGrid)[1], "100.15|150|100.13|15020|0.0833");
    EXPECT_EQ(MarkOf(kMbaSellGrid, 1, 2), "increment") << "a sell WAP that fell, 100.18 -> 100.13";
    EXPECT_EQ(MarkOf(kMbaSellGrid, 1, 4), "increment") << "an impact cost that fell";

    ASSERT_NO_FATAL_FAILURE(Choose(kMbaView, "Std Cum Qty"));
    EXPECT_TRUE(Rows(kMbaBuyGrid).empty());
    EXPECT_EQ(Trim(Mba()->LabelText(kMbaHintLabel)), "Press Enter for Enquiry.");
    EXPECT_TRUE(Mba()->GetLabel(kMbaHintLabel)->IsWindowVisible());
    Rest(kFuture, 1, 50, 9970);
    shelltest::Settle(300);
    EXPECT_TRUE(Rows(kMbaBuyGrid).empty()) << "no request is current: 7208 and 7215 pass by";
    Key(Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([] { return Rows(kMbaBuyGrid).size() == 5; }));
    EXPECT_EQ(Cell(kMbaBuyGrid, 4, 4), "99.70");
    Rest(kFuture, 1, 50, 9985);  // a level above 99.80 pushes 99.70 out: the 7215 shows it
    ASSERT_TRUE(PumpUntil([] { return Cell(kMbaBuyGrid, 4, 4) == "99.80"; }));
    EXPECT_EQ(Cell(kMbaBuyGrid, 3, 4), "99.85");
    EXPECT_EQ(Mba()->GetCurrentView(), 2);
    // "Std Cum Value" follows the 7216s.
    ASSERT_NO_FATAL_FAILURE(Choose(kMbaView, "Std Cum Value"));
    Key(Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([] { return Cell(kMbaBuyGrid, 4, 4) == "99.80"; }));
    Rest(kFuture, 1, 50, 9975);  // below the fifth level: nothing shown changes
    Rest(kFuture, 1, 50, 10005); // a better bid: every row moves down
    ASSERT_TRUE(PumpUntil([] { return Cell(kMbaBuyGrid, 0, 4) == "100.05"; }));
    EXPECT_EQ(Cell(kMbaBuyGrid, 4, 4), "99.85");
    EXPECT_EQ(Mba()->GetCurrentView(), 3);
}

// Typing in the strike of an option puts the rows away but keeps the request: the next 7208 of
// the contract fills them again.
TEST_F(MbaWindow, TypingInTheStrikeKeepsTheRequest) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithUnitMultiplier());
    Rest(kCall, 1, 50, 10000);
    Rest(kCall, 2, 50, 10020);
    ASSERT_NO_FATAL_FAILURE(OpenOver(1));
    ASSERT_TRUE(PumpUntil([] { return Cell(kMbaBuyGrid, 0, 4) == "100.00"; }));
    EXPECT_TRUE(Mba()->GetControl(kMbaStrike)->IsWindowEnabled());
    const std::string strike = Mba()->EntryText(kMbaStrike);
    CWidgetWnd* e = Mba()->GetControl(kMbaStrike);
    QTest::mouseClick(e->GetSafeWidget(), Qt::LeftButton);
    Key(Qt::Key_End);
    Key(Qt::Key_Backspace);
    QTest::keyClick(e->GetSafeWidget(), strike.back());
    platform::PumpMessages();
    EXPECT_TRUE(Rows(kMbaBuyGrid).empty());
    EXPECT_TRUE(Mba()->GetLabel(kMbaHintLabel)->IsWindowVisible());
    host.SetMarketDataFeed(true);
    Rest(kCall, 1, 50, 10005);
    ASSERT_TRUE(PumpUntil([] { return Cell(kMbaBuyGrid, 0, 4) == "100.05"; }));
    EXPECT_EQ(Cell(kMbaBuyGrid, 1, 4), "100.00");
    EXPECT_EQ(Mba()->EntryText(kMbaStrike), strike);
}

// The entry checks, one table: each refused Enter shows its text on the status line, focuses its
// entry and sends nothing; the passing ones send.
TEST_F(MbaWindow, TheEntryChecks) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithUnitMultiplier());
    RestBook(kFuture);
    ASSERT_NO_FATAL_FAILURE(OpenOver(0));
    ASSERT_TRUE(PumpUntil([] { return !Rows(kMbaBuyGrid).empty(); }));
    struct CASE {
        const char* view;
        int entry;
        const char* text;
        const char* status;  // empty: the request goes
        int16_t code;
    };
    const CASE cases[] = {
        {"User Defined Cum Qty", kMbaCumQty, "0", "QUANTITY must be entered.", 1684},
        {"User Defined Cum Qty", kMbaCumQty, "160", "Quantity should be a multiple of Regular Lot.", 1684},
        {"User Defined Cum Qty", kMbaCumQty, "150", "", 1684},
        {"User Defined Cum Value", kMbaCumValue, "0", "VALUE must be entered", 1686},
        {"User Defined WAP", kMbaWap, "0", "WAP must be entered.", 1688},
        {"User Defined WAP", kMbaWap, "214748.37", "WAP is exceeding the maximum limit.", 1688},
        {"User Defined WAP", kMbaWap, "6000", "WAP should be within operating range.", 1688},
        {"User Defined WAP", kMbaWap, "100", "", 1688},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + c.text);
        if (Mba()->EntryText(kMbaView) != c.view) { ASSERT_NO_FATAL_FAILURE(Choose(kMbaView, c.view)); }
        ASSERT_NO_FATAL_FAILURE(Type(c.entry, c.text));
        host.ClearReceived();
        Key(Qt::Key_Return);
        if (*c.status) {
            EXPECT_EQ(Status(), c.status);
            EXPECT_EQ(FocusedEntry(), c.entry);
            shelltest::Settle(100);
            EXPECT_TRUE(Requests({c.code}).empty());
        } else {
            EXPECT_TRUE(PumpUntil([&] { return Requests({c.code}).size() == 1; }));
            // The answer selects its first row: wait for it before the next click.
            EXPECT_TRUE(PumpUntil([] { return !Rows(kMbaBuyGrid).empty(); }));
        }
    }
}

// Neither the contract nor the market has a lot: the quantity goes unchecked against it, with no
// division by zero.
TEST_F(MbaWindow, BothLotsZeroLeaveTheQuantityUnchecked) {
    editMarket = [](testhost::HostMarket& hm) { hm.FindContract(kSecondFuture)->regularLot = 0; };
    testhost::SystemInfoValues v;
    v.defaultLot = 0;
    host.SetSystemInfo(v);
    ASSERT_NO_FATAL_FAILURE(LogOnWithUnitMultiplier());
    RestBook(kSecondFuture);
    ASSERT_NO_FATAL_FAILURE(OpenOver(2));
    ASSERT_TRUE(PumpUntil([] { return !Rows(kMbaBuyGrid).empty(); }));
    ASSERT_NO_FATAL_FAILURE(Choose(kMbaView, "User Defined Cum Qty"));
    ASSERT_NO_FATAL_FAILURE(Type(kMbaCumQty, "160"));
    host.ClearReceived();
    Key(Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return Requests({1684}).size() == 1; }));
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(Requests({1684})[0].data() + 48)), 160);
}

// The host's refusals: 17036 for a contract it does not aggregate ends the handling with its text.
TEST_F(MbaWindow, AContractTheHostDoesNotAggregate) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithUnitMultiplier());
    Rest(kCall, 1, 50, 10000);
    ASSERT_NO_FATAL_FAILURE(OpenOver(1));
    ASSERT_TRUE(PumpUntil([] { return Cell(kMbaBuyGrid, 0, 4) == "100.00"; }));
    ASSERT_NO_FATAL_FAILURE(Choose(kMbaView, "Std Cum Qty"));
    Key(Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([] { return Status() == "MBA Inquiry is not allowed for selected contract."; }));
    EXPECT_TRUE(Rows(kMbaBuyGrid).empty());
}

// A request that cannot be posted (market 1's channel window gone) says so at once instead of
// waiting for an answer.
TEST_F(MbaWindow, ARequestThatCannotGoIsShownAtOnce) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithUnitMultiplier());
    RestBook(kFuture);
    ASSERT_NO_FATAL_FAILURE(OpenOver(0));
    ASSERT_TRUE(PumpUntil([] { return !Rows(kMbaBuyGrid).empty(); }));
    CWnd* channel = gApp.GetChannelWindow(1);
    ASSERT_NE(channel, nullptr);
    gApp.SetChannelWindow(1, nullptr);
    ASSERT_NO_FATAL_FAILURE(Choose(kMbaView, "Std Cum Qty"));
    Key(Qt::Key_Return);
    EXPECT_EQ(Status(), "Request could not be sent to host.");
    EXPECT_EQ(Mba()->GetCurrentView(), -1) << "nothing to wait for";
    gApp.SetChannelWindow(1, channel);
}
