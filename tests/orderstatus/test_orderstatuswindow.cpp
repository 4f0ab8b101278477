// The order status window of a dealer: Shift+F12 for entry, the texts of a short or unknown
// number, every cell of dealer 25's orders as the host confirmed and the terminal stored them,
// the trades three to a page with their weighted average price, and the order number that comes
// from the outstanding orders window's selection.
#include <QTest>

#include "orders/order.h"
#include "platform/clipboard.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/printpreview.h"
#include "printing/printview.h"
#include "tests/common/export_file.h"
#include "tests/common/grid_fit.h"
#include "tests/orderstatus/ost_fixture.h"
#include "tests/common/print_view_list.h"

namespace osttest {
namespace {

// Tests that share one baseline order. Order() fills in the first future with 100 at 99.00, and
// each test passes a change for just the fields it is about. OrderStatusTrades below builds on
// this class and adds a contract on which trades can be made at chosen prices.
class OrderStatusWindow : public OstFixture {
protected:
    // Dealer 25's client order on the first future with the test's changes.
    ORDER_INFO Order(const std::function<void(ORDER_INFO&)>& change = {}) const {
        ORDER_INFO o = orderstest::NewClientOrder(futures[0]);
        Put(o.cQuantity, "100");
        Put(o.cPrice, "99.00");
        // The change runs last so that it can replace the quantity and price set above. An empty
        // function is allowed and leaves the baseline order as it is; calling it without this
        // check would throw.
        if (change) change(o);
        return o;
    }
};

TEST_F(OrderStatusWindow, ShiftF12OpensForEntryAndAShortOrUnknownNumberIsRefused) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    ASSERT_TRUE(OpenStatus());
    EXPECT_EQ(Status()->GetFrame()->GetWindowTextString(), "Order Status");
    EXPECT_EQ(Status()->TitleText(), "Order Status");
    EXPECT_TRUE(Status()->GetControl(kOstNumberEdit)->IsWindowVisible());
    EXPECT_FALSE(Status()->Grid(kOstOrderGrid)->IsWindowVisible());
    EXPECT_EQ(Status()->GetControl(kOstMarketEdit)->GetWindowTextString(), "CO");
    struct Case {
        const char* typed;
        // Six digits and one digit are both treated as no number at all, while ten digits get as
        // far as a lookup that finds no order. That is why the third case expects a different
        // line.
        const char* line;
    } cases[] = {{"123456", "Order Number is required."}, {"1", "Order Number is required."},
                 {"9999999999", "Order Status not available."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Query(c.typed);
        EXPECT_EQ(Line(), c.line);
        // State 0 is the entry state; the window reaches state 1 once an order is shown. A refused
        // number has to leave it at 0 with the number field visible, which also lets the next case
        // type into the same window.
        EXPECT_EQ(Status()->GetState(), 0);
        EXPECT_TRUE(Status()->GetControl(kOstNumberEdit)->IsWindowVisible());
    }
    // Passes when the host received nothing at all, or received messages but none with code 1030.
    // It comes after the loop so that it covers all three queries.
    EXPECT_TRUE(host.Received().empty() || Requests(1030).empty()) << "a dealer reads the local database";
}

// Each order is placed, and traded or changed at the host, then Shift+F12 and Enter show it.
TEST_F(OrderStatusWindow, EachOrdersCellsAreThoseItWasPlacedWith) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    // Two days of 86400 seconds before the first future's expiry, so the date lies before the
    // contract ends and differs from the expiry date shown in the contract grid.
    const int32_t goodTill = futures[0].expiry - 2 * 86400;
    // At most the first five characters of the broker id. The cases expect this text as the
    // participant and, for a pro order, as the account too.
    const std::string member = gApp.m_MarketSession[1].GetShared().strBrokerId.substr(0, 5);
    struct Expected {
        UINT grid;
        int column;
        std::string text;
    };
    // An empty "after" means nothing happens to the order once it is placed. When "typed" is true
    // the order comes from TypeOrder, which takes no arguments, so "change" has no effect on such
    // a case.
    struct Case {
        const char* name;
        std::function<void(ORDER_INFO&)> change;
        std::function<void(double)> after;  // what happens to the order at the host
        std::vector<Expected> cells;
        bool typed = false;  // typed into the order window, else sent as the window sends it
    };
    // Builds a normal order for the dealer, then turns it into a modification by setting the code
    // and the number of the existing order. The price is in hundredths, so 9850 must come back in
    // the price cell as "98.50".
    auto modify = [this](double number) {
        testhost::OrderSpec spec = DealerSpec(futures[0], 1, 150, 9850);
        spec.code = 2040;
        spec.orderNumber = number;
        EXPECT_GT(host.PlaceOrder(spec), 0);
    };
    // Works like modify, but quantity and price are 0 because the order number says which order is
    // meant. The window must then show CXL and a remaining quantity of 0.
    auto cancel = [this](double number) {
        testhost::OrderSpec spec = DealerSpec(futures[0], 1, 0, 0);
        spec.code = 2070;
        spec.orderNumber = number;
        EXPECT_GT(host.PlaceOrder(spec), 0);
    };
    // The first case checks nearly the whole window; the later ones list just the cells their
    // change affects. For the untraded first order of 100 the totals are 0 traded, 100 remaining
    // and "-" as the average, since there is no trade to average.
    const std::vector<Case> cases = {
        {"a buy at 123.45, typed",
         {},
         {},
         {{kOstContractGrid, 0, "RL"}, {kOstContractGrid, 2, futures[0].instrument}, {kOstContractGrid, 3, futures[0].symbol},
          {kOstContractGrid, 5, DateText(futures[0].expiry)}, {kOstContractGrid, 6, ""}, {kOstContractGrid, 7, ""},
          {kOstOrderGrid, 1, "Buy"}, {kOstOrderGrid, 2, "OPEN"}, {kOstOrderGrid, 4, "100"}, {kOstOrderGrid, 5, "123.45"},
          // The form's participant for a client without one is the member's own id.
          {kOstOrderGrid, 3, "85"}, {kOstTermsGrid, 10, ""}, {kOstOrderGrid, 8, member}, {kOstTermsGrid, 0, ""},
          {kOstOrderGrid, 6, "CLI"}, {kOstOrderGrid, 7, "CLIENT1"}, {kOstTermsGrid, 1, ""}, {kOstTermsGrid, 3, ""},
          {kOstTermsGrid, 4, "DAY"}, {kOstTermsGrid, 5, ""}, {kOstTermsGrid, 6, ""}, {kOstTermsGrid, 7, ""},
          {kOstTermsGrid, 8, ""}, {kOstTotalsGrid, 1, "0"}, {kOstTotalsGrid, 3, "100"}, {kOstTotalsGrid, 5, "-"}},
         true},
        {"a sell good till a date",
         [&](ORDER_INFO& o) {
             o.iBuySell = 2;
             Put(o.cPrice, "101.00");
             // Validity 4 is shown as GTD together with its date. In the cases that follow, 3
             // gives GTC and 2 gives IOC, and both must leave the date cell empty.
             o.iValidity = 4;
             Put(o.cGoodTillDate, DateText(goodTill));
         },
         {},
         {{kOstOrderGrid, 1, "Sell"}, {kOstOrderGrid, 5, "101.00"}, {kOstTermsGrid, 4, "GTD"},
          {kOstTermsGrid, 5, DateText(goodTill)}}},
        {"good till cancelled", [](ORDER_INFO& o) { o.iValidity = 3; }, {},
         {{kOstTermsGrid, 4, "GTC"}, {kOstTermsGrid, 5, ""}}},
        {"immediate or cancel, left unfilled", [](ORDER_INFO& o) { o.iValidity = 2; }, {},
         {{kOstTermsGrid, 4, "IOC"}, {kOstTermsGrid, 5, ""}, {kOstTermsGrid, 7, "CXL"}, {kOstTotalsGrid, 3, "0"}}},
        {"all or none with a minimum fill",
         [](ORDER_INFO& o) {
             o.iBookType = kBookSpecialTerms;
             // Within the special terms book the flag selects the term: 1 shows AON, and 2 in the
             // next case shows MF with its quantity in the column beside it. The book itself shows
             // as ST in place of RL.
             o.iTermsFlag = 1;
         },
         {},
         {{kOstContractGrid, 0, "ST"}, {kOstTermsGrid, 1, "AON"}}},
        {"a minimum fill",
         [](ORDER_INFO& o) {
             o.iBookType = kBookSpecialTerms;
             o.iTermsFlag = 2;
             Put(o.cMinFillQty, "50");
         },
         {},
         {{kOstTermsGrid, 1, "MF"}, {kOstTermsGrid, 2, "50"}}},
        {"a stop loss",
         [](ORDER_INFO& o) {
             o.iBookType = kBookStopLoss;
             o.iStopLossKind = 4;
             Put(o.cPrice, "110.00");
             // The trigger differs from the limit price on purpose: 110.00 belongs in the order
             // grid and 109.50 in the terms grid, so a mix-up of the two fields would fail the
             // case.
             Put(o.cTriggerPrice, "109.50");
         },
         {},
         {{kOstContractGrid, 0, "SL"}, {kOstOrderGrid, 5, "110.00"}, {kOstTermsGrid, 3, "109.50"}}},
        {"modified", {}, modify, {{kOstTermsGrid, 6, "MOD"}, {kOstOrderGrid, 5, "98.50"}}},
        {"cancelled", {}, cancel, {{kOstTermsGrid, 7, "CXL"}, {kOstTotalsGrid, 3, "0"}}},
        {"a pro order",
         [&](ORDER_INFO& o) {
             Put(o.cAccountNumber, member);
             o.iProClient = 1;
         },
         {},
         {{kOstOrderGrid, 6, "PRO"}, {kOstOrderGrid, 7, member}}},
        {"a client order of the member's book", [](ORDER_INFO& o) { Put(o.cAccountNumber, "CLIENT2"); }, {},
         {{kOstOrderGrid, 6, "CLI"}, {kOstOrderGrid, 7, "CLIENT2"}}},
        {"a book-or-cancel kind", [](ORDER_INFO& o) { o.iOrderTypeFlags = 1; }, {}, {{kOstTermsGrid, 10, "COL"}}},
    };
    // Each case places its own order and closes the window again at the end, so no case depends on
    // what an earlier one left on the screen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double number = c.typed ? TypeOrder() : PlaceOrder(Order(c.change));
        ASSERT_GT(number, 0);
        // The window reads the terminal's own database, so a change made at the host has to be
        // stored there before the window opens. Without settling first, the query could still find
        // the order as it was placed.
        if (c.after) {
            c.after(number);
            OsqFixture::Settle();
        }
        ASSERT_TRUE(ShowStatusOf(number)) << Line();
        EXPECT_EQ(Cell(kOstOrderGrid, 0, 0), NumberText(number));
        // This measures the raw item text, not the value. The format pads on the left to 16
        // characters, so a number with fewer digits would still fill the width.
        EXPECT_EQ(Status()->Grid(kOstOrderGrid)->GetItemText(0, 0).size(), 16u) << "\"%16.0f\"";
        for (const Expected& cell : c.cells)
            EXPECT_EQ(Cell(cell.grid, 0, cell.column), cell.text) << "grid " << cell.grid << " column " << cell.column;
        EXPECT_TRUE(Status()->TitleText().starts_with("                      Order  Status  as  of  "));
        KeyInTrades(Qt::Key_Escape);
        // Waits until the window is really gone; otherwise the next case could take the old window
        // for its own.
        ASSERT_TRUE(PumpUntil([] { return !StatusShown(); }));
    }
}

// The window remembers the last number: an opening with a full order number replaces it, an
// opening without one (0) keeps it, and a number typed and asked for becomes it.
TEST_F(OrderStatusWindow, TheRememberedNumberFollowsFullNumbersAndQueries) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const std::vector<double> n = PlaceFour();
    ASSERT_TRUE(ShowOrdersOf(futures[0])) << Status();
    ASSERT_TRUE(FocusResults());
    KeyIn(Qt::Key_F12, Qt::ShiftModifier);
    ASSERT_TRUE(PumpUntil([] { return StatusShown(); }));
    // Nobody typed this number: it comes from the row selected in the outstanding orders window,
    // which is the first of the four orders placed.
    EXPECT_EQ(NumberField(), NumberText(n[0]));
    EXPECT_EQ(NumberText(n[0]).size(), 16u);
    KeyInNumber(Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([] { return !StatusShown(); }));
    // From the market watch: no order number; the remembered one stays.
    // Escape back to the filter, and again to hide the outstanding orders window.
    ASSERT_TRUE(FocusResults());
    KeyIn(Qt::Key_Escape);
    KeyIn(Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([] { return !Shown(); }));
    // The dealer clicks back into the market watch.
    QTest::mouseClick(Watch(0)->GetGrid()->ClientWidget(), Qt::LeftButton);
    platform::PumpMessages();
    ASSERT_TRUE(OpenStatus());
    EXPECT_EQ(NumberField(), NumberText(n[0]));
    Query(NumberText(n[3]));
    // The query has to succeed before the remembered number is checked, hence the wait for state
    // 1. Reopening the window afterwards shows that the number outlives the closing.
    ASSERT_TRUE(PumpUntil([] { return Status()->GetState() == 1; })) << Line();
    EXPECT_EQ(Status()->RememberedNumber(1), n[3]);
    KeyInTrades(Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([] { return !StatusShown(); }));
    ASSERT_TRUE(OpenStatus());
    EXPECT_EQ(NumberField(), NumberText(n[3]));
    // The field takes 16 characters at most.
    Query("12345678901234567890");
    // Twenty digits were typed and sixteen remain, the same length as a formatted order number.
    EXPECT_EQ(NumberField().size(), 16u);
}

// The trades of dealer 25's buy order on the second future, bought from a simulated member's
// sells at the given prices (hundredths), each of the given quantity.
class OrderStatusTrades : public OrderStatusWindow {
protected:
    void SetUp() override {
        OrderStatusWindow::SetUp();
        // A failed ASSERT in the base SetUp leaves that function but not this one. Without this
        // check the code below would go on with futures that may not have been filled.
        if (HasFatalFailure()) return;
        // A contract trading around 11.00, so that the trades can be at 10.00 and 12.00.
        for (testhost::ContractLine& c : market.contracts)
            if (c.token == futures[1].token) {
                // Prices are in hundredths: a base of 11.00 within a band from 5.00 to 15.00,
                // which leaves room for the trades at 10.00, 11.00 and 12.00 used below.
                c.basePrice = 1100;
                c.bandLow = 500;
                c.bandHigh = 1500;
                // The test's own copy must match the market given to the host, because orders are
                // built from futures[1].
                futures[1] = c;
            }
        host.SetMarket(market);
    }
    // Rests the sells first, then places one buy for their total quantity at the highest of their
    // prices, so that it can reach each of them. For {1000, 100} and {1200, 300} that is a buy of
    // 400 at 12.00. Returns the buy's order number.
    double BoughtFrom(const std::vector<std::pair<int32_t, int32_t>>& sells) {
        int32_t total = 0;
        int32_t top = 0;
        for (const auto& [price, quantity] : sells) {
            HostOrder(futures[1], 2, price, quantity);
            total += quantity;
            top = std::max(top, price);
        }
        // Counted after the sells and before the buy, so the wait below looks for the trades of
        // this buy alone.
        const size_t before = host.Trades().size();
        ORDER_INFO o = orderstest::NewClientOrder(futures[1]);
        Put(o.cQuantity, std::to_string(total));
        char price[16];
        // Dividing by 100.0 keeps the decimals: 1250 would become "12.50", where an integer
        // division would lose the half.
        std::snprintf(price, sizeof price, "%.2f", top / 100.0);
        Put(o.cPrice, price);
        const double number = PlaceOrder(o);
        // Two waits are needed, because the host trades before the terminal has stored the result.
        // A window opened between the two could list too few trades.
        EXPECT_TRUE(PumpUntil([&] { return host.Trades().size() >= before + sells.size(); }));
        // The last trade stored with the order.
        EXPECT_TRUE(PumpUntil([&] { return RowOf(number).lVolFilledToday == total; }));
        return number;
    }
    // Both ends are included and count from 0, so (3, 5) gives the second page of three. There is
    // no range check: "last" must be below the number of activities.
    static std::vector<std::string> TradeNumbers(int first, int last) {
        std::vector<std::string> out;
        for (int i = first; i <= last; ++i) out.push_back(std::to_string(Status()->Activities()[static_cast<size_t>(i)].lFillNumber));
        return out;
    }
};

TEST_F(OrderStatusTrades, SevenTradesPageByThreeWithPageUpEndAndHome) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    // The parentheses matter: they call the constructor taking a count and a value, giving seven
    // sells of 50 at 11.00. The totals are therefore 350 traded, 0 remaining and an average of
    // 11.00.
    const double number = BoughtFrom(std::vector<std::pair<int32_t, int32_t>>(7, {1100, 50}));
    ASSERT_TRUE(ShowStatusOf(number)) << Line();
    ASSERT_EQ(Status()->Activities().size(), 7u);
    EXPECT_EQ(ShownTrades(), TradeNumbers(0, 2));
    EXPECT_EQ(Cell(kOstTradeGrid, 0, 0), "50");
    EXPECT_EQ(Cell(kOstTradeGrid, 0, 1), "11.00");
    EXPECT_EQ(Cell(kOstTotalsGrid, 0, 1), "350");
    EXPECT_EQ(Cell(kOstTotalsGrid, 0, 3), "0");
    EXPECT_EQ(Cell(kOstTotalsGrid, 0, 5), "11.00");
    struct Step {
        Qt::Key key;
        int first, last;
        // The steps run in order on one window. Page Down moves by three and stops at the lone
        // seventh trade, 6 to 6; a further one only reports the end. The End key instead fills the
        // page with the last three trades, 4 to 6, and pressing it again changes nothing and gives
        // no message.
        const char* line;
    } steps[] = {{Qt::Key_PageDown, 3, 5, ""},  {Qt::Key_PageDown, 6, 6, ""},  {Qt::Key_PageDown, 6, 6, "End of list."},
                 {Qt::Key_PageUp, 3, 5, ""},    {Qt::Key_Home, 0, 2, ""},      {Qt::Key_PageUp, 0, 2, "First page is being viewed."},
                 {Qt::Key_End, 4, 6, ""},       {Qt::Key_End, 4, 6, ""},       {Qt::Key_Home, 0, 2, ""}};
    for (const Step& s : steps) {
        SCOPED_TRACE(QKeySequence(s.key).toString().toStdString());
        KeyInTrades(s.key);
        EXPECT_EQ(ShownTrades(), TradeNumbers(s.first, s.last));
        // An empty expected line is a check as well: Page Up after "End of list." must clear that
        // message.
        EXPECT_EQ(Line(), s.line);
    }
}

// A grid cell centred in a column of width characters, as the grid's block text centres it (an odd
// blank on the left).
std::string Centred(const std::string& text, size_t width) {
    // Must come before the subtraction, which is unsigned and would wrap round to a huge width for
    // a longer text.
    if (text.size() >= width) return text;
    const size_t d = width - text.size();
    // For "50" under the title "Trd Qty", 7 wide, d is 5: three blanks go on the left and two on
    // the right.
    return std::string(d / 2 + d % 2, ' ') + text + std::string(d / 2, ' ');
}

// The report lines built from what the grids show, with the layout's separators.
std::vector<std::string> ExpectedReport(const std::string& cell, const std::string& suffix) {
    // Reads the live window, so the status window must be open with the order shown when this is
    // called; the pointer is used without a null check.
    const COrderStatusWin* w = dynamic_cast<COrderStatusWin*>(gApp.GetWindow(WT_ORDER_STATUS, 0));
    auto row = [&](UINT grid, int r, int columns) {
        std::string line;
        for (int c = 0; c < columns; ++c) line += (c > 0 ? cell : "") + w->Grid(grid)->GetItemText(r, c);
        return line;
    };
    // The head of the report: title, contract, order and terms rows with their empty lines. The
    // separator stands between cells and not after the last one.
    std::vector<std::string> out{std::string(47, ' ') + "Order Status", "", std::string(12, ' ') + row(kOstContractGrid, 0, 8),
                                 "    " + row(kOstOrderGrid, 0, 9), "", "    " + row(kOstTermsGrid, 0, 11), ""};
    const char* titles[4] = {"Trd Qty", "Trd Price", "Trd Time", "Trd No"};
    size_t widths[4];
    // A column is as wide as the longest of its title and its three cells. Rows without a trade
    // count too; they come out as blanks of that width.
    for (int c = 0; c < 4; ++c) {
        widths[c] = std::strlen(titles[c]);
        for (int r = 0; r < 3; ++r) widths[c] = std::max(widths[c], w->Grid(kOstTradeGrid)->GetItemText(r, c).size());
    }
    std::vector<std::string> trades;
    std::string header;
    for (int c = 0; c < 4; ++c) header += (c > 0 ? cell : "") + Centred(titles[c], widths[c]);
    trades.push_back(header);
    for (int r = 0; r < 3; ++r) {
        std::string line;
        for (int c = 0; c < 4; ++c)
            line += (c > 0 ? cell : "") + Centred(w->Grid(kOstTradeGrid)->GetItemText(r, c), widths[c]);
        trades.push_back(line);
    }
    for (size_t i = 0; i < trades.size(); ++i) {
        out.push_back("");
        // The suffix follows the header and the first two rows but not the last row. Callers pass
        // it apart from the cell separator because the text export uses 7 blanks between cells and
        // 12 at the line's end.
        out.push_back("     " + trades[i] + (i + 1 < trades.size() ? suffix : ""));
    }
    out.insert(out.end(), {"", "", row(kOstTotalsGrid, 0, 6), "", std::string(47, ' ') + "END OF REPORT"});
    return out;
}

std::string WithCrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

// Copy, the two exports and the print preview from the right-button menu of the trade grid.
TEST_F(OrderStatusTrades, CopyExportAndPrintTakeTheReportLines) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const double number = BoughtFrom({{1000, 100}, {1200, 300}});
    ASSERT_TRUE(ShowStatusOf(number)) << Line();
    std::vector<std::string> menu;
    // Right-clicks the middle of a trade grid cell and answers the popup with the id of the named
    // item, or 0 when no item matches. The texts offered are kept in "menu", with "-" for a
    // separator, and cleared on each call so that they describe the latest popup.
    auto choose = [&](const std::string& item) {
        menu.clear();
        platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& request) -> UINT {
            UINT chosen = 0;
            for (const platform::PopupMenuItem& i : request.items) {
                menu.push_back(i.text.empty() && i.id == 0 ? "-" : i.text);
                if (i.text == item) chosen = i.id;
            }
            return chosen;
        });
        CGridCtrl* g = Status()->Grid(kOstTradeGrid);
        const RECT r = g->GetCellRect(0, 1);
        QTest::mouseClick(g->ClientWidget(), Qt::RightButton, Qt::NoModifier, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        platform::PumpMessages();
        // The hook holds references to this call's own variables, so it has to be removed before
        // the lambda returns.
        platform::SetPopupMenuHook(nullptr);
    };
    std::string clipboard;
    platform::SetClipboardHook({[&](const std::string& text) { clipboard = text; }, [&] { return clipboard; }});
    choose("Copy");
    EXPECT_EQ(menu, (std::vector<std::string>{"System Configuration", "Preview", "Print", "Export", "Copy", "-",
                                              "Show caption", "Hide Header"}));
    EXPECT_EQ(clipboard, WithCrLf(ExpectedReport("\t", "\t")));

    const ExportFolder folder;
    // The extension of the name decides the layout: blanks for .TXT, and a comma after six blanks
    // for .csv.
    auto exportTo = [&](const std::string& name) { return folder.Export(name, "OSDataExport", [&] { choose("Export"); }); };
    EXPECT_EQ(exportTo("status.TXT"), WithCrLf(ExpectedReport(std::string(7, ' '), std::string(12, ' '))));
    EXPECT_EQ(exportTo("status.csv"), WithCrLf(ExpectedReport("      ,", "      ,")));
    // A file that cannot be written shows the report helper's box.
    platform::ClearMessageBoxRecords();
    // The path leads into a subfolder that this test does not create, so nothing can be read back.
    // Box records were cleared just before, which ties the box found next to this attempt.
    EXPECT_EQ(exportTo("missing/status.txt"), "");
    EXPECT_FALSE(Boxes().empty());

    std::vector<std::string> listed;
    int previews = 0;
    platform::SetPrintPreviewHook([&](const platform::PrintPreviewRecord&) {
        ++previews;
        // The list is read inside the hook, while the preview is there to be read, and compared
        // after the hook has been removed.
        listed = PreviewedList();
        return 0;
    });
    choose("Preview");
    ASSERT_TRUE(PumpUntil([&] { return previews == 1; }));
    platform::SetPrintPreviewHook(nullptr);
    ASSERT_GE(listed.size(), 4u);
    EXPECT_EQ(listed[0], "Order Status");
    EXPECT_EQ(listed[1], "END OF REPORT");
    const std::vector<std::string> lines = Status()->PrintLines();
    // The preview list opens with the title and the closing text, and the printed lines are its
    // tail, so the comparison counts back from the end.
    EXPECT_TRUE(std::equal(lines.begin(), lines.end(), listed.end() - static_cast<long>(lines.size())));
    // Printing separates the cells by six blanks, unlike the seven of the text export, so
    // ExpectedReport cannot be used for this line.
    EXPECT_EQ(lines[1], std::string(12, ' ') + Status()->Grid(kOstContractGrid)->GetItemText(0, 0) + std::string(6, ' ') +
                            Status()->Grid(kOstContractGrid)->GetItemText(0, 1) + std::string(6, ' ') +
                            Status()->Grid(kOstContractGrid)->GetItemText(0, 2) + std::string(6, ' ') +
                            Status()->Grid(kOstContractGrid)->GetItemText(0, 3) + std::string(6, ' ') +
                            Status()->Grid(kOstContractGrid)->GetItemText(0, 4) + std::string(6, ' ') +
                            Status()->Grid(kOstContractGrid)->GetItemText(0, 5) + std::string(6, ' ') +
                            Status()->Grid(kOstContractGrid)->GetItemText(0, 6) + std::string(6, ' ') +
                            Status()->Grid(kOstContractGrid)->GetItemText(0, 7));
    // The header item hides and shows the trade grid's header.
    choose("Hide Header");
    // The item's text follows the state: once the header is hidden the same menu offers "Show
    // Header", which the next call relies on.
    EXPECT_FALSE(Status()->Grid(kOstTradeGrid)->IsHeaderVisible());
    choose("Show Header");
    EXPECT_TRUE(Status()->Grid(kOstTradeGrid)->IsHeaderVisible());
}

TEST_F(OrderStatusTrades, AFewTradesAreOnePageAndTheirAverageIsWeightedByQuantity) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const double number = BoughtFrom({{1000, 100}, {1200, 300}});
    ASSERT_TRUE(ShowStatusOf(number)) << Line();
    EXPECT_EQ(ShownTrades(), TradeNumbers(0, 1));
    EXPECT_EQ(Cell(kOstTradeGrid, 0, 1), "10.00");
    EXPECT_EQ(Cell(kOstTradeGrid, 1, 1), "12.00");
    EXPECT_EQ(Cell(kOstTradeGrid, 2, 0), "");
    // (100 x 10.00 + 300 x 12.00) / 400 = 11.50. A plain mean of the two prices would give 11.00,
    // so the unequal quantities prove the weighting.
    EXPECT_EQ(Cell(kOstTotalsGrid, 0, 5), "11.50");
    EXPECT_EQ(Cell(kOstTermsGrid, 0, 8), "") << "trades listed: no TRD";
    KeyInTrades(Qt::Key_End);
    EXPECT_EQ(ShownTrades(), TradeNumbers(0, 1)) << "End does nothing";
    KeyInTrades(Qt::Key_PageDown);
    EXPECT_EQ(Line(), "End of list.");
    EXPECT_EQ(ShownTrades(), TradeNumbers(0, 1));
}

// The exchange cancels the order's first trade (2282): its row is passed over, and the later
// trades and their weighted average still show.
TEST_F(OrderStatusTrades, ACancelledTradeIsPassedOverAndTheLaterTradesStillShow) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    // Remembers how many trades the host already had, so that TradesFrom returns just those of
    // this order.
    const size_t first = host.Trades().size();
    const double number = BoughtFrom({{1000, 100}, {1100, 100}, {1200, 200}});
    const std::vector<testhost::HostTrade> trades = host.TradesFrom(first);
    ASSERT_EQ(trades.size(), 3u);
    // The rest of the test assumes that the trade at 10.00 came first, as that is the one
    // cancelled. These are ASSERTs because the indexing below needs three trades.
    ASSERT_EQ(trades[0].price, 1000);
    testhost::TradeNotice cancel;
    cancel.code = 2282;
    cancel.fillNumber = trades[0].fillNumber;
    cancel.side = 1;
    cancel.modifier = 'C';
    ASSERT_TRUE(host.SendTradeNotice(cancel));
    // The cancellation stored: a row of kind 13 among the order's trade rows.
    const auto cancelledStored = [&] {
        // Walks the order's rows starting from time 0 and fill number 0. Each round moves the key
        // to the row just read, without which the same row would be found again. The walk ends
        // when the call returns something other than 0 or a row of another order comes up.
        ldb_order_key_a key{number, 2, 0, 0};
        ldb_order_info row{};
        while (gApp.m_pDB->GetGTOrder(key, &row, 1) == 0 && row.dOrderNumber == number) {
            if (row.iOrderTradeStatus == 13) return true;
            key.lActivityTime = row.lActivityTime;
            key.lFillNumber = row.lFillNumber;
        }
        return false;
    };
    // The notice is stored some time after it is sent. Opening the window earlier could still show
    // three trades.
    ASSERT_TRUE(PumpUntil(cancelledStored));

    ASSERT_TRUE(ShowStatusOf(number)) << Line();
    ASSERT_EQ(Status()->Activities().size(), 2u);
    EXPECT_EQ(ShownTrades(), (std::vector<std::string>{std::to_string(trades[1].fillNumber), std::to_string(trades[2].fillNumber)}));
    EXPECT_EQ(Cell(kOstTradeGrid, 0, 1), "11.00");
    EXPECT_EQ(Cell(kOstTradeGrid, 1, 1), "12.00");
    // (100 x 11.00 + 200 x 12.00) / 300 = 11.67 after rounding. With the cancelled 100 at 10.00
    // still counted it would be 11.25.
    EXPECT_EQ(Cell(kOstTotalsGrid, 0, 5), "11.67");
    EXPECT_EQ(Cell(kOstTermsGrid, 0, 8), "");
}

// Every column the window fills lies inside it with its title and its widest text: the trades'
// time and number and the totals' balance and average price were past the window's right edge.
TEST_F(OrderStatusTrades, EveryColumnAndItsTextLieInsideTheWindow) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    // Two trades give the trade and totals grids real text, average price included, so that widths
    // are measured against content and not just titles.
    const double number = BoughtFrom({{1000, 100}, {1200, 300}});
    ASSERT_TRUE(ShowStatusOf(number)) << Line();
    const std::pair<UINT, const char*> grids[] = {{kOstContractGrid, "contract"}, {kOstOrderGrid, "order"},
                                                  {kOstTermsGrid, "terms"},       {kOstTradeGrid, "trades"},
                                                  {kOstTotalsGrid, "totals"}};
    // ADD_FAILURE does not stop the test, so one run reports the cut columns of all five grids,
    // with the name given here saying which grid is meant.
    for (const auto& [id, name] : grids)
        for (const std::string& cut : gridfit::CutColumns(Status()->Grid(id), Status(), name)) ADD_FAILURE() << cut;
}

}  // namespace
}  // namespace osttest
