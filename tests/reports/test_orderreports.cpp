// The order and trade reports of a download started with "&Report": the host's live orders and
// trades of the day become the report's lines (contract and market headings, the lines of each
// order or trade, subtotals) and its data file's comma-separated lines.
#include "tests/reports/report_download_fixture.h"

#include <algorithm>
#include <cstring>
#include <regex>

#include "platform/clock.h"
#include "tests/common/app_log.h"
#include "wire/orderrequest.h"

using namespace reporttest;

namespace {

// Each test places orders with the test host, runs Download and compares the written files column
// by column with text built here. The helpers at the top of the class make those expected texts.
// Prices are passed as whole hundredths and printed with two decimals, so 9000 in an order is
// 90.00 in a report.
class OrderReportsTest : public ReportDownloadTest {
protected:
    // Two call options of the first future's underlying, strikes 1000.00 and 950.00.
    void AddContracts(testhost::HostMarket& m) override {
        // The base is the first contract whose instrument starts with "FUT" and which has an
        // expiry. The options are copies of it, so they keep its symbol, expiry and regular lot.
        // The tests rely on this when they expect the symbol and expiry of futures[0] in an
        // option's heading and order options in multiples of its lot.
        testhost::ContractLine base;
        for (const testhost::ContractLine& c : m.contracts)
            if (c.instrument.rfind("FUT", 0) == 0 && c.expiry > 0) {
                base = c;
                break;
            }
        // The higher strike comes first and has the lower token. The open order report is expected
        // to list 1000.00 before 950.00, so swapping the two pairs would change both the meaning
        // of options[0] and options[1] and the expected order of the headings.
        for (auto [token, strike] : {std::pair{70101, 100000}, std::pair{70102, 95000}}) {
            testhost::ContractLine c = base;
            c.token = token;
            c.instrument = "OPTIDX";
            c.strike = strike;
            c.optionType = "CE";
            // The band replaces the one copied from the future. The option prices used below, 8000
            // and 10100, and the trigger of 10000 all lie between 100 and 50000.
            c.bandLow = 100;
            c.bandHigh = 50000;
            m.contracts.push_back(c);
            // Kept in the order of creation, so options[0] is the 1000.00 strike and options[1]
            // the 950.00 strike.
            options.push_back(c);
        }
    }
    // Makes a buy (side 1, printed as "B"). The flags replace the ones DealerOrder gave and are
    // not added to them, so a caller that wants a day order must pass kFlagDay itself.
    testhost::OrderSpec Order(const testhost::ContractLine& c, int32_t volume, int32_t price, uint16_t flags) {
        testhost::OrderSpec s = crossedorders::DealerOrder(c, 1, volume, price);
        s.flags = flags;
        return s;
    }
    // Lines of a file without their CR LF.
    static std::vector<std::string> Lines(const std::string& bytes) {
        // Splits at each CR LF and keeps empty lines as empty strings. A line that ends in CR CR
        // LF keeps one CR at its end, because the search finds the pair that starts at the second
        // CR.
        std::vector<std::string> lines;
        for (size_t at = 0; at < bytes.size();) {
            const size_t end = bytes.find("\r\n", at);
            // Text after the last CR LF is dropped, so the number of lines returned is the number
            // of properly ended lines.
            if (end == std::string::npos) break;
            lines.push_back(bytes.substr(at, end - at));
            at = end + 2;
        }
        return lines;
    }
    // Builds a full line with the fixture's Line and cuts its last two characters, the CR LF, so
    // that the result can be compared with an element of Lines. With no texts it gives a blank
    // line of full width, not an empty string.
    static std::string Padded(std::initializer_list<std::pair<int, std::string>> texts) {
        std::string line = Line(texts);
        return line.substr(0, line.size() - 2);
    }
    // Right-aligned in 9 columns: 50 becomes seven spaces and "50".
    static std::string Quantity(int32_t quantity) {
        char text[32];
        std::snprintf(text, sizeof text, "%9d", quantity);
        return text;
    }
    // Ten is the least width, not a limit: 4500 gives three spaces and "4500.00", while 22500000
    // gives the 11 characters "22500000.00" and so reaches one column further in the line.
    static std::string Value(double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%10.2f", value);
        return text;
    }
    // Order numbers are held as doubles. A number such as 1000000000000001 fills the 16 columns
    // exactly and is still below 2 to the power 53, so it prints without rounding.
    static std::string OrderNumber(double number) {
        char text[32];
        std::snprintf(text, sizeof text, "%16.0f", number);
        return text;
    }
    // Dealer 25's sales of a lot of the second future at each price, each met by another member:
    // their order numbers.
    std::vector<double> SalesTraded(std::initializer_list<int32_t> prices) {
        // The sale is placed before its counter order, one pair at a time, so the sales trade in
        // the order of the prices. Callers depend on this when they match the returned number i
        // with trade i of the host.
        std::vector<double> numbers;
        for (int32_t price : prices) {
            testhost::OrderSpec sold = crossedorders::DealerOrder(futures[1], 2, futures[1].regularLot, price);
            numbers.push_back(host.PlaceOrder(sold));
            // These checks are EXPECT and not ASSERT because an ASSERT returns without a value,
            // which does not compile in a function that returns a vector. A failed order therefore
            // still leaves an entry in the result.
            EXPECT_GT(numbers.back(), 0);
            EXPECT_GT(host.PlaceOrder(crossedorders::CounterOrder(sold)), 0);
        }
        return numbers;
    }
    std::vector<testhost::ContractLine> options;
};

// Covers how headings repeat and how terms are printed. A new contract writes its heading, the
// market line and a blank line, while a second order of the same contract follows directly. An
// order with a trigger gets a third line for it, so orders take two or three lines.
TEST_F(OrderReportsTest, ADealersOpenOrdersWithTheirHeadingsTermsAndDataLines) {
    using namespace orderreq;
    const int32_t lot = futures[0].regularLot;
    const double future = host.PlaceOrder(Order(futures[0], lot, 9000, kFlagDay));
    ASSERT_GT(future, 0);
    // Stop loss with market-if-touched and minimum fill on the 1000 call.
    testhost::OrderSpec stop = Order(options[0], 2 * lot, 10100, kFlagDay | kFlagStopLoss | kFlagMarketIfTouched | kFlagMinFill);
    stop.book = 3;
    stop.trigger = 10000;
    // The minimum fill is printed at column 56 of the order's second line and in its own field of
    // the data line. The all-or-none order below is given the same minimum fill but is expected
    // without it.
    stop.minFill = lot;
    const double stopped = host.PlaceOrder(stop);
    ASSERT_GT(stopped, 0);
    // Two orders on the 950 call: all-or-none with the same terms (the host keeps no minimum fill
    // beside all-or-none), then a plain one.
    testhost::OrderSpec aon = Order(options[1], 2 * lot, 10100, kFlagDay | kFlagAllOrNone | kFlagStopLoss | kFlagMarketIfTouched | kFlagMinFill);
    aon.book = 3;
    aon.trigger = 10000;
    aon.minFill = lot;
    const double allOrNone = host.PlaceOrder(aon);
    ASSERT_GT(allOrNone, 0);
    const double plain = host.PlaceOrder(Order(options[1], lot, 8000, kFlagDay));
    ASSERT_GT(plain, 0);

    Download([](CReportStatDialog&) {});
    const std::vector<std::string> lines = Lines(FileBytes(Folder() / Dated("OO")));
    const std::string expiry = CReport::DateText(futures[0].expiry);

    // The entry time as the host recorded it, the same for every line 2 of the day's orders.
    auto lineOf = [&](const std::string& start) -> size_t {
        // A number that is not found gives lines.size(), so the ASSERT_LT on the result stops the
        // test before an index past the end is used.
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(start, 0) == 0) return i;
        return lines.size();
    };
    const size_t first = lineOf(OrderNumber(future));
    ASSERT_LT(first + 1, lines.size());
    // The time can't be known beforehand, so it is read from columns 40 to 47 of the first order's
    // second line. Its form is checked, then the same text is expected in the other orders' lines
    // and in the data file.
    const std::string time = lines[first + 1].substr(40, 8);
    EXPECT_TRUE(std::regex_match(time, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}"))) << time;

    // The whole block is compared without gaps, so an extra heading or blank line between two
    // orders fails the test. The order's total value stands at column 58: for a lot of 50 at 90.00
    // it would be 4500.00.
    const std::vector<std::string> expected = {
        Padded({{0, futures[0].instrument}, {7, futures[0].symbol}, {19, expiry}}),
        Padded({{0, "NORMAL MARKET"}}),
        Padded({}),
        Padded({{0, OrderNumber(future)}, {16, "B"}, {19, "OPEN"}, {26, Quantity(lot)}, {35, Quantity(lot)},
                {51, "  90.00"}, {58, Value(lot * 90.0)}}),
        Padded({{14, "CLI"}, {19, "CLIENT1"}, {31, "UNCOVERED"}, {40, time}, {70, "DAY"}}),
        // A contract of a strike and an option type; its market line again, its three lines.
        Padded({{0, "OPTIDX"}, {7, futures[0].symbol}, {19, expiry}, {32, "1000.00"}, {44, "CE"}}),
        Padded({{0, "NORMAL MARKET"}}),
        Padded({}),
        Padded({{0, OrderNumber(stopped)}, {16, "B"}, {19, "OPEN"}, {26, Quantity(2 * lot)}, {35, Quantity(2 * lot)},
                {51, " 101.00"}, {58, Value(2 * lot * 101.0)}}),
        Padded({{14, "CLI"}, {19, "CLIENT1"}, {31, "UNCOVERED"}, {40, time}, {50, "MT,MF"}, {56, Quantity(lot)},
                {70, "DAY"}}),
        Padded({{8, " 100.00"}}),
        // 950.00 after 1000.00: one heading for both of its orders.
        Padded({{0, "OPTIDX"}, {7, futures[0].symbol}, {19, expiry}, {32, "950.00"}, {44, "CE"}}),
        Padded({{0, "NORMAL MARKET"}}),
        Padded({}),
        Padded({{0, OrderNumber(allOrNone)}, {16, "B"}, {19, "OPEN"}, {26, Quantity(2 * lot)}, {35, Quantity(2 * lot)},
                {51, " 101.00"}, {58, Value(2 * lot * 101.0)}}),
        Padded({{14, "CLI"}, {19, "CLIENT1"}, {31, "UNCOVERED"}, {40, time}, {50, "AON,MT,MF"}, {70, "DAY"}}),
        Padded({{8, " 100.00"}}),
        Padded({{0, OrderNumber(plain)}, {16, "B"}, {19, "OPEN"}, {26, Quantity(lot)}, {35, Quantity(lot)},
                {51, "  80.00"}, {58, Value(lot * 80.0)}}),
        Padded({{14, "CLI"}, {19, "CLIENT1"}, {31, "UNCOVERED"}, {40, time}, {70, "DAY"}}),
    };
    // The first order's number line is element 3 of the expected block, after the contract
    // heading, the market line and a blank line. The block therefore starts three lines above it.
    ASSERT_LE(first - 3 + expected.size(), lines.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[first - 3 + i], expected[i]) << i;
    // A dealer's report has no subtotals: the end follows the last order.
    EXPECT_EQ(lines[first - 3 + expected.size()], Padded({}));
    EXPECT_NE(lines[first - 3 + expected.size() + 1].find("END OF OPEN ORDER"), std::string::npos);

    // The data file: fixed fields; a future's strike and option type blank with no ",".
    const std::vector<std::string> data = Lines(FileBytes(Folder() / Dated("OD")));
    // Four orders were placed and each gives one data line. The check must stop the test here,
    // since the lines are then used by index.
    ASSERT_EQ(data.size(), 4u);
    const std::string blank9(9, ' ');
    std::string symbol = futures[0].symbol;
    // The data file pads a symbol to 10 columns.
    symbol.resize(10, ' ');
    // The 15 blanks stand for what an option has in the same place: 11 columns of strike, a comma,
    // 2 columns of option type and a comma. The quantity so starts in the same column for a future
    // and for an option, though the number of commas differs.
    EXPECT_EQ(data[0], "M0001,   1,  25,NORMAL ," + OrderNumber(future) + ",B," + futures[0].instrument + "," + symbol + "," + expiry + "," +
                           std::string(15, ' ') + Quantity(lot) + "," + blank9 + "," + blank9 + ",  90.00  ," + blank9 +
                           ",CLI,CLIENT1   ,OPEN  ," + Quantity(lot) + ",        ,0     ,            ," + time);
    // Here the minimum fill of one lot takes the field that is blank for the future, and the
    // trigger of 100.00 follows the price of 101.00.
    EXPECT_EQ(data[1], "M0001,   1,  25,NORMAL ," + OrderNumber(stopped) + ",B,OPTIDX," + symbol + "," + expiry +
                           ",1000.00    ,CE," + Quantity(2 * lot) + "," + blank9 + "," + Quantity(lot) +
                           ", 101.00  , 100.00  ,CLI,CLIENT1   ,OPEN  ," + Quantity(2 * lot) +
                           ",MT,MF   ,0     ,            ," + time);
    const std::string start = "M0001,   1,  25,NORMAL ," + OrderNumber(allOrNone) + ",B,OPTIDX," + symbol + "," + expiry +
                              ",950.00     ,CE,";
    // Only the start of the line is compared, up to the option type. The terms field is checked on
    // its own below.
    EXPECT_EQ(data[2].substr(0, start.size()), start);
    // "AON,MT,MF" is wider than its 8 columns: the "," that follows cuts it.
    EXPECT_NE(data[2].find(",AON,MT,M,0     ,"), std::string::npos) << data[2];
}

// A subtotal line: the label at 0, quantity and value of a buy or sell pair.
std::string Subtotal(const std::string& label, bool buy, double quantity, double value) {
    char q[32], v[32];
    std::snprintf(q, sizeof q, "%9.0f", quantity);
    std::snprintf(v, sizeof v, "%10.2f", value);
    // The line starts as 155 blanks and each text replaces as many columns as it is long, which
    // keeps the later columns in place. "BUY  QTY:" has two spaces so that it is as wide as "SELL
    // QTY:", and the value captions are made the same way.
    std::string line(155, ' ');
    line.replace(0, label.size(), label);
    // A label that starts with "TOTAL" already carries its quantity caption, so none is written
    // for it. Callers with such a label must spell out "BUY  QTY:" or "SELL QTY:" in it
    // themselves.
    if (label.rfind("TOTAL", 0) != 0) line.replace(27, 9, buy ? "BUY  QTY:" : "SELL QTY:");
    line.replace(51, 11, buy ? "BUY  VALUE:" : "SELL VALUE:");
    line.replace(40, 9, q);
    line.replace(64, 10, v);
    return line;
}

// Run as user 20, whose report covers the dealers of both branches. A pair of subtotal lines
// closes each contract and each branch, the inner one first, and the report ends with the totals.
// A side without orders is still written, with zeros.
TEST_F(OrderReportsTest, ACorporateManagersSubtotalsByContractBranchAndReport) {
    reportUser = 20;
    reportPassword = "Corp@020";
    reportUserLetter = 'C';
    const int32_t lot = futures[0].regularLot;
    auto place = [&](const testhost::ContractLine& c, int16_t side, int32_t price, int32_t user) {
        // DealerOrder's user is replaced, so the same helper can place orders for dealer 25 and
        // for dealer 26.
        testhost::OrderSpec s = crossedorders::DealerOrder(c, side, c.regularLot, price);
        s.userId = user;
        const double number = host.PlaceOrder(s);
        EXPECT_GT(number, 0);
        return number;
    };
    // Branch 1's dealer 25: a buy and a sell of one future, a buy of another; branch 2's dealer
    // 26: a buy of the first future.
    place(futures[0], 1, 9000, 25);
    // The sell at 91.00 lies above the buys of the same future at 90.00 and 89.00. None of them
    // meet, so all the orders stay open and are counted in the report.
    place(futures[0], 2, 9100, 25);
    place(futures[1], 1, 9000, 25);
    const double last = place(futures[0], 1, 8900, 26);
    const int32_t lot1 = futures[1].regularLot;

    Download([](CReportStatDialog&) {});
    const std::vector<std::string> lines = Lines(FileBytes(Folder() / Dated("OO")));
    auto find = [&](const std::string& line, size_t from = 0) {
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i] == line) return i;
        return lines.size();
    };
    const std::string blank(155, ' ');
    // The first contract's pair when the second contract starts, then its heading.
    const size_t second = find(Padded({{0, futures[1].instrument}, {7, futures[1].symbol},
                                       {19, CReport::DateText(futures[1].expiry)}}));
    ASSERT_LT(second, lines.size());
    // A blank line, the buy line, the sell line and another blank line stand directly above the
    // second contract's heading, so the pair begins four lines before it.
    const std::vector<std::string> firstPair = {blank, Subtotal("", true, lot, lot * 90.0),
                                                Subtotal("", false, lot, lot * 91.0), blank};
    for (size_t i = 0; i < firstPair.size(); ++i) EXPECT_EQ(lines[second - 4 + i], firstPair[i]) << i;

    // Branch 2's first order: the second contract's pair, branch 1's pair under its name, the
    // heading of branch 2 and dealer 26; its contract's heading without a second contract pair.
    const size_t branch = find(Padded({{0, "BRANCH ID:"}, {12, "2  "}}), second);
    ASSERT_LT(branch, lines.size());
    // The first eight elements are the two closing pairs with their blank lines, so the branch
    // heading is element 8 and the block starts at branch - 8. Branch 1's buy sums both contracts,
    // while its sell is the one of the first future alone.
    const std::vector<std::string> branchBlock = {
        blank, Subtotal("", true, lot1, lot1 * 90.0), Subtotal("", false, 0, 0), blank,
        blank, Subtotal("BRANCH 1", true, lot + lot1, lot * 90.0 + lot1 * 90.0),
        Subtotal("BRANCH 1", false, lot, lot * 91.0), blank,
        Padded({{0, "BRANCH ID:"}, {12, "2  "}}), Padded({{0, "DEALER ID:"}, {12, "26   "}}), blank,
        Padded({{0, futures[0].instrument}, {7, futures[0].symbol}, {19, CReport::DateText(futures[0].expiry)}}),
        Padded({{0, "NORMAL MARKET"}}), blank};
    ASSERT_LE(branch - 8 + branchBlock.size(), lines.size());
    for (size_t i = 0; i < branchBlock.size(); ++i) EXPECT_EQ(lines[branch - 8 + i], branchBlock[i]) << i;
    // The block ends with the blank line at branch + 5, so the next line is the first order of
    // dealer 26.
    EXPECT_EQ(lines[branch + 6].substr(0, 16), OrderNumber(last));

    // At the end: the last contract's and branch's pairs, the report's totals of every branch.
    const size_t end = find(Subtotal("BRANCH 2", true, lot, lot * 89.0));
    // The search finds the buy line of branch 2's pair, and the other lines are counted from
    // there. The contract's pair ends two blank lines above it, and the totals follow its sell
    // line after one blank line.
    ASSERT_LT(end + 6, lines.size());
    EXPECT_EQ(lines[end - 4], Subtotal("", true, lot, lot * 89.0));
    EXPECT_EQ(lines[end - 3], Subtotal("", false, 0, 0));
    EXPECT_EQ(lines[end + 1], Subtotal("BRANCH 2", false, 0, 0));
    // The totals add up both branches. With both lots at 50, the buy side would be 150 with a
    // value of 4500 + 4500 + 4450 = 13450.00.
    EXPECT_EQ(lines[end + 3], Subtotal("TOTAL                      BUY  QTY:", true, 2 * lot + lot1,
                                       lot * 90.0 + lot1 * 90.0 + lot * 89.0));
    EXPECT_EQ(lines[end + 4], Subtotal("TOTAL                      SELL QTY:", false, lot, lot * 91.0));
}

TEST_F(OrderReportsTest, ADealersTradeLinesAndDataLine) {
    const int32_t lot = futures[1].regularLot;
    testhost::OrderSpec sold = crossedorders::DealerOrder(futures[1], 2, lot, 12000);
    const double number = host.PlaceOrder(sold);
    ASSERT_GT(number, 0);
    // The counter order must come after the sale, which it meets in full. The one trade that
    // results is the source of the fill number and the time expected below.
    ASSERT_GT(host.PlaceOrder(crossedorders::CounterOrder(sold)), 0);
    ASSERT_EQ(host.Trades().size(), 1u);
    const testhost::HostTrade trade = host.Trades()[0];

    Download([](CReportStatDialog&) {});
    const std::string bytes = FileBytes(Folder() / Dated("TD"));
    char tradeNumber[16], date[16] = {}, clock[16] = {};
    // At least two digits, right-aligned in 8 columns: fill number 1 becomes six spaces and "01".
    std::snprintf(tradeNumber, sizeof tradeNumber, "%8.2d", trade.fillNumber);
    // Splits the trade's time into two texts. The clock is expected in the report and in the data
    // line, the date in the data line alone.
    CUtility::FormatDateTimeShort(trade.time, date, clock, FALSE);
    const std::string expiry = CReport::DateText(futures[1].expiry);
    // The contract, the market, the trade's two lines; the second ends CR CR LF.
    const std::string expected =
        Line({{0, futures[1].instrument}, {7, futures[1].symbol}, {19, expiry}}) + Line({{0, "NORMAL MARKET"}}) +
        Line({}) +
        Line({{0, "S"}, {4, "OPEN"}, {10, OrderNumber(number)}, {27, tradeNumber}, {36, Quantity(lot)},
              {46, "     120.00"}, {60, Value(lot * 120.0)}, {72, clock}}) +
        Padded({{41, "UNCOVERED"}}) + "\r\r\n";
    // The expected text is searched for in the raw bytes and not in split lines, so the line
    // endings are compared too, including the doubled CR after the trade's second line.
    EXPECT_NE(bytes.find(expected), std::string::npos) << bytes;

    std::string symbol = futures[1].symbol;
    symbol.resize(10, ' ');
    const std::vector<std::string> data = Lines(FileBytes(Folder() / Dated("TT")));
    ASSERT_EQ(data.size(), 1u);
    // The data line is compared as a whole. It ends with a comma because a trade that was neither
    // modified nor cancelled has no activity text after it.
    EXPECT_EQ(data[0], std::string("M0001,   1,  25,NORMAL ,") + tradeNumber + "," + OrderNumber(number) + ",S," +
                           futures[1].instrument + "," + symbol + "," + expiry + "," + std::string(16, ' ') + " " +
                           Quantity(lot) + " , 120.00  ," + Value(lot * 120.0) + ",M0001     ,            ,OPEN  ," +
                           clock + "," + date + ",");
}

TEST_F(OrderReportsTest, ModifiedAndCancelledTradesShowUncountedAClaimBeyondTheRecordIsCut) {
    reportUser = 20;
    reportPassword = "Corp@020";
    reportUserLetter = 'C';
    const int32_t lot = futures[1].regularLot;
    const std::vector<double> numbers = SalesTraded({12000, 12100, 12200, 12300});
    const auto trades = host.Trades();
    ASSERT_EQ(trades.size(), 4u);
    // Modified, cancelled, gone, standing; the record of the four claims six.
    testhost::ReportScript script;
    // Status 5 is expected to show as TMOD and 6 as TCXL, while a trade with status 7 does not
    // appear at all. The fourth trade has no entry here and keeps its normal state.
    script.tradeStatus = {{trades[0].fillNumber, 5}, {trades[1].fillNumber, 6}, {trades[2].fillNumber, 7}};
    // The record holds four trades but claims six. The report must go by what the record holds,
    // and the log line checked at the end states both numbers.
    script.tradesClaimMore = 2;
    host.SetReportScript(script);

    Download([](CReportStatDialog&) {});
    const std::string bytes = FileBytes(Folder() / Dated("TD"));
    const std::vector<std::string> lines = Lines(bytes);
    auto lineOf = [&](double number) {
        // In a trade line the order number stands at columns 10 to 25, not at the start. The
        // length is checked first because substr throws when its start lies beyond the end of the
        // text.
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].size() > 26 && lines[i].substr(10, 16) == OrderNumber(number)) return i;
        return lines.size();
    };
    // The trade at index 2 is left out because it has no line in the report. Its absence is
    // checked after the loop.
    const struct {
        size_t trade;
        const char* activity;
    } shown[] = {{0, "TMOD"}, {1, "TCXL"}, {3, "    "}};
    for (const auto& c : shown) {
        const size_t at = lineOf(numbers[c.trade]);
        ASSERT_LT(at + 1, lines.size()) << c.trade;
        EXPECT_EQ(lines[at + 1].substr(31, 4), c.activity) << c.trade;
    }
    EXPECT_EQ(lineOf(numbers[2]), lines.size());
    // Only the standing trade is counted: a sell of one lot at 123.00.
    EXPECT_NE(std::find(lines.begin(), lines.end(), Subtotal("TOTAL                      SELL QTY:", false, lot, lot * 123.0)),
              lines.end());
    const std::vector<std::string> data = Lines(FileBytes(Folder() / Dated("TT")));
    // The trade that is gone has no data line either, which leaves three of the four, in the order
    // in which the trades were made.
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[0].substr(data[0].size() - 5), ",TMOD");
    EXPECT_EQ(data[1].substr(data[1].size() - 5), ",TCXL");
    EXPECT_EQ(data[2].back(), ',');
    EXPECT_NE(ApplicationLogText().find("Report 1827 record claims 6 entries, holds 4"), std::string::npos);
}

// The cancelled and modified orders show the activity and the user who did it in their third line,
// and an untouched order leaves both blank. The price is the last one in force: 91.00 after the
// modification, and still 90.00 for the cancelled order.
TEST_F(OrderReportsTest, TheOrderLogShowsEachOrdersLastActivityAndWhoDidIt) {
    const int32_t lot = futures[0].regularLot;
    const double cancelled = host.PlaceOrder(crossedorders::DealerOrder(futures[0], 1, lot, 9000));
    const double modified = host.PlaceOrder(crossedorders::DealerOrder(futures[0], 1, lot, 9000));
    const double untouched = host.PlaceOrder(crossedorders::DealerOrder(futures[0], 1, lot, 8800));
    ASSERT_GT(untouched, 0);
    testhost::OrderSpec cancel = crossedorders::DealerOrder(futures[0], 1, lot, 9000);
    // With this code and the number of an existing order the request cancels that order instead of
    // entering a new one. The host answers with the same number when it succeeds, and the
    // modification with code 2040 below works alike.
    cancel.code = 2070;
    cancel.orderNumber = cancelled;
    ASSERT_EQ(host.PlaceOrder(cancel), cancelled);
    testhost::OrderSpec modify = crossedorders::DealerOrder(futures[0], 1, lot, 9100);
    modify.code = 2040;
    modify.orderNumber = modified;
    ASSERT_EQ(host.PlaceOrder(modify), modified);

    Download([](CReportStatDialog&) {});
    const std::vector<std::string> lines = Lines(FileBytes(Folder() / Dated("OL")));
    auto lineOf = [&](double number) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(OrderNumber(number), 0) == 0) return i;
        return lines.size();
    };
    const struct {
        double number;
        const char* price;
        std::string activity, by;
    } cases[] = {{cancelled, "  90.00", "OCXL", "25"}, {modified, "  91.00", "OMOD", "25"}, {untouched, "  88.00", "", ""}};
    for (const auto& c : cases) {
        const size_t at = lineOf(c.number);
        ASSERT_LT(at + 2, lines.size()) << c.activity;
        EXPECT_EQ(lines[at].substr(17, 6), "B OPEN") << c.activity;
        EXPECT_EQ(lines[at].substr(53, 7), c.price) << c.activity;
        EXPECT_EQ(lines[at + 2], Padded({{26, c.activity}, {42, "UNCOVERED"}, {54, c.by}})) << c.activity;
    }
    // The data lines end with the activity in 9 columns.
    const std::vector<std::string> data = Lines(FileBytes(Folder() / Dated("LD")));
    ASSERT_EQ(data.size(), 3u);
    std::vector<std::string> endings;
    // The last ten characters are the comma and the 9 columns of the activity, which are blank for
    // the untouched order.
    for (const std::string& d : data) endings.push_back(d.substr(d.size() - 10));
    // Sorting frees the check from the order of the data lines. Blanks sort before letters, so the
    // ending without an activity comes first, then OCXL, then OMOD.
    std::sort(endings.begin(), endings.end());
    EXPECT_EQ(endings, (std::vector<std::string>{",         ", ",OCXL     ", ",OMOD     "}));
}

// Dealer and contract change at the same order here. The contract's pair must be written once,
// though both changes call for it. A branch manager's report also has a pair for each client
// account, written before the contract's.
TEST_F(OrderReportsTest, ABranchManagersNewDealerWithANewContractWritesTheContractPairOnce) {
    host.AddLogonUser(21, "Brch@021", 5, "M0001", 1, "BRANCH MANAGER ONE");
    host.AddLogonUser(27, "Deal@027", 0, "M0001", 1, "DEALER TWENTY SEVEN");
    reportUser = 21;
    reportPassword = "Brch@021";
    reportUserLetter = 'B';
    const int32_t lot = futures[0].regularLot;
    const int32_t lot1 = futures[1].regularLot;
    testhost::OrderSpec first = crossedorders::DealerOrder(futures[0], 1, lot, 9000);
    ASSERT_GT(host.PlaceOrder(first), 0);
    testhost::OrderSpec second = crossedorders::DealerOrder(futures[1], 1, lot1, 9000);
    // Dealer 27 belongs to branch 1, as dealer 25 does, so the change of dealer happens inside one
    // branch and no branch pair is written.
    second.userId = 27;
    ASSERT_GT(host.PlaceOrder(second), 0);

    Download([](CReportStatDialog&) {});
    const std::vector<std::string> lines = Lines(FileBytes(Folder() / Dated("OO")));
    const std::string dealer = Padded({{0, "DEALER ID:"}, {12, "27   "}});
    const size_t at = static_cast<size_t>(std::find(lines.begin(), lines.end(), dealer) - lines.begin());
    ASSERT_LT(at + 2, lines.size());
    // Three closing blocks of four lines and the branch heading stand above the dealer's line, 13
    // lines in all. Without this check at - 13 could wrap around to a huge index.
    ASSERT_GE(at, 13u);
    const std::string blank(155, ' ');
    // Account, contract and dealer pairs, each once; then the heading and the new contract.
    const std::vector<std::string> expected = {
        blank, Subtotal("CLIENT1   ", true, lot, lot * 90.0), Subtotal("CLIENT1   ", false, 0, 0), blank,
        blank, Subtotal("", true, lot, lot * 90.0), Subtotal("", false, 0, 0), blank,
        blank, Subtotal("   25", true, lot, lot * 90.0), Subtotal("   25", false, 0, 0), blank,
        Padded({{0, "BRANCH ID:"}, {12, "1  "}}), dealer, blank,
        Padded({{0, futures[1].instrument}, {7, futures[1].symbol}, {19, CReport::DateText(futures[1].expiry)}})};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[at - 13 + i], expected[i]) << i;
}

TEST_F(OrderReportsTest, AGoodTillDateOrderShowsItsDateAndDays) {
    testhost::OrderSpec gtd = crossedorders::DealerOrder(futures[0], 1, futures[0].regularLot, 9000);
    // The flags are cleared so that the order is no longer a day order. Its date then takes the
    // place of "DAY" at column 70.
    gtd.flags = 0;
    // This is 259,800 seconds ahead, three days and ten minutes. The data line is expected to say
    // 3, so the part of a day is not counted as another one.
    gtd.goodTill = testhost::HostNow() + 3 * 86400 + 600;
    const double number = host.PlaceOrder(gtd);
    ASSERT_GT(number, 0);

    Download([](CReportStatDialog&) {});
    const std::vector<std::string> lines = Lines(FileBytes(Folder() / Dated("OO")));
    const auto at = std::find_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.rfind(OrderNumber(number), 0) == 0; });
    ASSERT_TRUE(at != lines.end() && at + 1 != lines.end());
    EXPECT_EQ((at + 1)->substr(70, 11), CReport::DateText(gtd.goodTill));
    const std::vector<std::string> data = Lines(FileBytes(Folder() / Dated("OD")));
    ASSERT_EQ(data.size(), 1u);
    // Terms (8 blank), good-till days, participant, entry time.
    EXPECT_NE(data[0].find(",        ,3     ,            ,"), std::string::npos) << data[0];
}

// An order's lines of a report: the index of its first line (the line starting with its number).
size_t LineOf(const std::vector<std::string>& lines, double number) {
    // Serves the files whose order lines begin with the number. Trade lines have it further right
    // and would not be found. A missing order gives lines.size(), which callers check before they
    // use the index.
    char text[32];
    std::snprintf(text, sizeof text, "%16.0f", number);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(text, 0) == 0) return i;
    return lines.size();
}

// The data line holding an order number.
std::string DataLineOf(const std::vector<std::string>& data, double number) {
    // The commas on both sides make the number match as a whole field. The first matching line is
    // returned, so an order with several data lines needs another search. An empty text means that
    // none was found.
    char text[32];
    std::snprintf(text, sizeof text, ",%16.0f,", number);
    for (const std::string& d : data)
        if (d.find(text) != std::string::npos) return d;
    return {};
}

// Each row of the table is one order with the texts expected for it in the report and in the data
// file. All of the orders are buys, so none meets another and all of them stay open until the
// download.
TEST_F(OrderReportsTest, OrdersOfEveryKindShowTheirPriceOrTypeParticipantAndPosition) {
    using namespace orderreq;
    const int32_t lot = futures[0].regularLot;
    const int32_t lot1 = futures[1].regularLot;
    testhost::OrderSpec ato = Order(futures[0], lot, 9000, kFlagDay | kFlagAtOpen);
    // A stop-loss market order waits for its trigger without a price.
    testhost::OrderSpec market = Order(futures[0], lot, 0, kFlagDay | kFlagStopLoss);
    market.code = 2080;
    market.book = 3;
    market.market = true;
    market.trigger = 9500;
    // An auction order without a price, the ATO term set too.
    testhost::OrderSpec auction = Order(futures[1], lot1, 0, kFlagDay | kFlagAtOpen);
    // Although the ATO term is set as well, this order is expected to show "ATA", so the auction
    // goes before the term.
    auction.code = 2004;
    auction.book = 7;
    auction.auction = 5;
    testhost::OrderSpec same = Order(futures[1], lot1, 9000, kFlagDay);
    // A participant equal to the member's own code is left out of the report's second line but is
    // still printed in the data line. PART01 below shows in both.
    same.participant = "M0001";
    // A lower-case 'o' is expected to count as open just like the usual form.
    same.openClose = 'o';
    testhost::OrderSpec other = Order(futures[1], lot1, 9100, kFlagDay);
    other.participant = "PART01";
    // Neither open nor close gives "NONE" in the report but seven blanks in the data line, in
    // place of the six columns of the position and the comma after them.
    other.openClose = ' ';
    // Market-if-touched alone gives no terms text.
    testhost::OrderSpec touched = Order(futures[0], lot, 9000, kFlagDay | kFlagMarketIfTouched);
    touched.code = 2080;
    touched.book = 3;
    touched.trigger = 8900;
    // A balance whose value passes 32 bits (150,000 x 150.00): its value is worked in doubles.
    host.SetFreezeHandling(testhost::FreezeHandling::Approve);
    // The value is 22,500,000.00, or 2,250,000,000 hundredths, which is more than the
    // 2,147,483,647 a signed 32-bit integer can hold. Its 11 characters start at column 58, right
    // after the price.
    const testhost::OrderSpec large = Order(futures[1], 150000, 15000, kFlagDay);
    const struct {
        const char* name;
        testhost::OrderSpec spec;
        std::string priceOrType;  // line 1 from column 50 on, BAL VALUE included
        std::string party;        // line 2, columns 0 to 30
        std::string position;     // line 1 from column 19
        std::string data;         // in its data line
    } cases[] = {
        {"ATO", ato, "ATO", Padded({{14, "CLI"}, {19, "CLIENT1"}}), "OPEN", ",ATO      ,"},
        {"market", market, "MKT", Padded({{14, "CLI"}, {19, "CLIENT1"}}), "OPEN", ",MKT      ,"},
        {"auction", auction, "ATA", Padded({{14, "CLI"}, {19, "CLIENT1"}}), "OPEN", ",ATA      ,"},
        {"participant is the member", same, "   90.00" + Value(lot1 * 90.0), Padded({{14, "CLI"}, {19, "CLIENT1"}}),
         "OPEN", ",CLI,CLIENT1   ,OPEN  ," + Quantity(lot1) + ","},
        {"neither open nor close", other, "   91.00" + Value(lot1 * 91.0),
         Padded({{0, "PART01"}, {14, "CLI"}, {19, "CLIENT1"}}), "NONE",
         ",CLI,CLIENT1   ,       " + Quantity(lot1) + ","},
        {"market-if-touched alone", touched, "   90.00" + Value(lot * 90.0), Padded({{14, "CLI"}, {19, "CLIENT1"}}),
         "OPEN", ",OPEN  ," + Quantity(lot) + ",        ,0     ,"},
        {"a value beyond 32 bits", large, "  150.0022500000.00", Padded({{14, "CLI"}, {19, "CLIENT1"}}), "OPEN",
         ",CLI,CLIENT1   ,OPEN  ,   150000,"},
    };
    // Kept in step with the table: numbers[i] belongs to cases[i]. The checks after the loop also
    // use fixed indexes, so a row put in before them would shift those.
    std::vector<double> numbers;
    for (const auto& c : cases) {
        numbers.push_back(host.PlaceOrder(c.spec));
        ASSERT_GT(numbers.back(), 0) << c.name;
    }

    Download([](CReportStatDialog&) {});
    const std::vector<std::string> lines = Lines(FileBytes(Folder() / Dated("OO")));
    const std::vector<std::string> data = Lines(FileBytes(Folder() / Dated("OD")));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const size_t at = LineOf(lines, numbers[i]);
        ASSERT_LT(at + 1, lines.size()) << c.name;
        std::string tail = c.priceOrType;
        // The expected text is filled up to the full width, so the comparison also fails if
        // anything stands after it. An order that shows ATO, MKT or ATA must therefore have no
        // value beside it.
        tail.resize(155 - 50, ' ');
        EXPECT_EQ(lines[at].substr(50), tail) << c.name;
        EXPECT_EQ(lines[at].substr(19, 4), c.position) << c.name;
        // The comparison stops at column 30 because the text about cover and the entry time follow
        // from column 31 on.
        EXPECT_EQ(lines[at + 1].substr(0, 31), c.party.substr(0, 31)) << c.name;
        EXPECT_NE(DataLineOf(data, numbers[i]).find(c.data), std::string::npos) << c.name << ": " << DataLineOf(data, numbers[i]);
    }
    // The auction order stands under its own market's heading.
    EXPECT_EQ(lines[LineOf(lines, numbers[2]) - 2], Padded({{0, "AUCTION MARKET"}}));
    // The participant is printed as it stands in the data line, the member's too.
    EXPECT_NE(DataLineOf(data, numbers[3]).find(",M0001       ,"), std::string::npos);
    EXPECT_NE(DataLineOf(data, numbers[4]).find(",PART01      ,"), std::string::npos);
}

TEST_F(OrderReportsTest, TheOrderLogNamesTheExchangeTheSystemOrTheManagerAndKeepsALastModification) {
    const int32_t lot = futures[0].regularLot;
    // A market order with nothing to meet: the exchange cancels it.
    testhost::OrderSpec market = crossedorders::DealerOrder(futures[0], 1, lot, 0);
    market.market = true;
    // The order still gets a number although the exchange cancels it at once, and the log is
    // expected to find it under that number with "BY EXCHANGE" as the one who did it.
    const double byExchange = host.PlaceOrder(market);
    ASSERT_GT(byExchange, 0);
    const double bySystem = host.PlaceOrder(crossedorders::DealerOrder(futures[0], 1, lot, 8800));
    ASSERT_GT(bySystem, 0);
    // No user stands behind this cancellation, so the log is expected to show "SYS CXL" and to
    // leave the place of the user blank.
    ASSERT_TRUE(host.CancelBySystem(bySystem, 16388));
    // Modified, then traded in full: its last activity is the modification.
    const double modified = host.PlaceOrder(crossedorders::DealerOrder(futures[1], 2, futures[1].regularLot, 12000));
    testhost::OrderSpec modify = crossedorders::DealerOrder(futures[1], 2, futures[1].regularLot, 12100);
    modify.code = 2040;
    modify.orderNumber = modified;
    ASSERT_EQ(host.PlaceOrder(modify), modified);
    testhost::OrderSpec counter = crossedorders::CounterOrder(modify);
    // The counter order is made from the modification, so its code and order number are set to
    // those of a new order before it is placed.
    counter.code = 2000;
    counter.orderNumber = 0;
    ASSERT_GT(host.PlaceOrder(counter), 0);
    // The corporate manager's quick cancellation of the dealer's buy orders of the second future.
    const int32_t lot1 = futures[1].regularLot;
    const double byManager = host.PlaceOrder(crossedorders::DealerOrder(futures[1], 1, lot1, 11000));
    ASSERT_GT(byManager, 0);
    // The request carries no volume, price or order number, just the contract and the buy side by
    // which orders are chosen. It is sent as user 20, so the log must name 20 and not the dealer
    // who owns the order.
    testhost::OrderSpec criteria = crossedorders::DealerOrder(futures[1], 1, 0, 0);
    criteria.code = 2060;
    ASSERT_TRUE(host.AnswerInquiryAs(testhost::BuildOrderRequest(criteria), 20));

    Download([](CReportStatDialog&) {});
    const std::vector<std::string> lines = Lines(FileBytes(Folder() / Dated("OL")));
    const std::vector<std::string> data = Lines(FileBytes(Folder() / Dated("LD")));
    // The columns in line3 are counted from column 26 of the real line, so 16 stands for column 42
    // and 28 for column 54. That is why the padded text is cut to 155 - 26 = 129 characters. The
    // traded order has a value of 0 since nothing of it is left, while cancelled orders keep
    // theirs.
    const struct {
        const char* name;
        double number;
        std::string line1;  // from column 53
        std::string line3;  // from column 26
        std::string ending;
    } cases[] = {
        {"by the exchange", byExchange, "MKT", Padded({{0, "OCXL"}, {16, "UNCOVERED"}, {28, "BY EXCHANGE"}}).substr(0, 129),
         ",OCXL     "},
        {"by the system", bySystem, "  88.00   " + Value(lot * 88.0),
         Padded({{0, "SYS CXL"}, {16, "UNCOVERED"}}).substr(0, 129), ",SYS CXL  "},
        {"modified, then traded", modified, " 121.00   " + Value(0), Padded({{0, "OMOD"}, {16, "UNCOVERED"}, {28, "25"}}).substr(0, 129),
         ",OMOD     "},
        {"by the manager", byManager, " 110.00   " + Value(lot1 * 110.0),
         Padded({{0, "OCXL"}, {16, "UNCOVERED"}, {28, "20"}}).substr(0, 129), ",OCXL     "},
    };
    for (const auto& c : cases) {
        const size_t at = LineOf(lines, c.number);
        ASSERT_LT(at + 2, lines.size()) << c.name;
        std::string tail = c.line1;
        tail.resize(155 - 53, ' ');
        EXPECT_EQ(lines[at].substr(53), tail) << c.name;
        EXPECT_EQ(lines[at + 2].substr(26), c.line3) << c.name;
        const std::string d = DataLineOf(data, c.number);
        // Guards the subtraction in the next line: a missing data line comes back empty, and its
        // size less ten would wrap around.
        ASSERT_GE(d.size(), 10u) << c.name;
        EXPECT_EQ(d.substr(d.size() - 10), c.ending) << c.name;
    }
}

TEST_F(OrderReportsTest, ASpreadAndATwoLegOrderTradedShowInTheSpreadLogAndTheSpreadTrades) {
    const int32_t lot = futures[0].regularLot;
    // The dealer's spread buys the first future and sells the second, whose leg is neither
    // opened nor closed; another member's spread meets it at a difference of 1.50.
    testhost::OrderSpec first = crossedorders::DealerOrder(futures[0], 1, lot, 0);
    testhost::OrderSpec second = crossedorders::DealerOrder(futures[1], 2, lot, 0);
    second.openClose = ' ';
    // The other member's spread is placed first, so that it rests and the dealer's spread meets it
    // at the same difference of 150, printed as 1.50.
    const Bytes resting = testhost::BuildSpreadRequest(
        2100, {crossedorders::CounterOrder(first), crossedorders::CounterOrder(second)}, 150);
    ASSERT_GT(host.PlaceSpread(resting, 7), 0);
    const double spread = host.PlaceSpread(testhost::BuildSpreadRequest(2100, {first, second}, 150), 25);
    ASSERT_GT(spread, 0);
    // A two-leg order fills both legs against the books.
    testhost::OrderSpec legA = crossedorders::DealerOrder(futures[0], 2, lot, 9000);
    testhost::OrderSpec legB = crossedorders::DealerOrder(futures[1], 1, lot, 9100);
    legB.openClose = 'C';
    // Both counter orders must be in the books before the two-leg order is sent, because its legs
    // are filled against them.
    ASSERT_GT(host.PlaceOrder(crossedorders::CounterOrder(legA)), 0);
    ASSERT_GT(host.PlaceOrder(crossedorders::CounterOrder(legB)), 0);
    const double twoLeg = host.PlaceSpread(testhost::BuildSpreadRequest(2102, {legA, legB}, 0), 25);
    ASSERT_GT(twoLeg, 0);
    const size_t trades = host.Trades().size();
    // The spread and the two-leg order each trade in two legs, which makes four trades.
    ASSERT_EQ(trades, 4u);

    Download([](CReportStatDialog&) {});
    const std::vector<std::string> lines = Lines(FileBytes(Folder() / Dated("SPL")));
    const std::string expiry0 = CReport::DateText(futures[0].expiry);
    const std::string expiry1 = CReport::DateText(futures[1].expiry);
    const size_t at = LineOf(lines, spread);
    ASSERT_LT(at + 3, lines.size());
    ASSERT_GE(at, 5u);
    // Both legs' headings, the market, the four lines of the spread.
    const std::vector<std::string> expected = {
        Padded({{0, futures[0].instrument}, {7, futures[0].symbol}, {19, expiry0}}),
        Padded({{0, futures[1].instrument}, {7, futures[1].symbol}, {19, expiry1}}),
        Padded({{0, "NORMAL MARKET"}}),
        Padded({}),
        Padded({{0, OrderNumber(spread)}, {17, "B"}, {19, "OPEN"}, {29, "NONE"}, {35, Quantity(lot)}, {45, Quantity(0)},
                {63, "   1.50"}}),
    };
    // Two contract headings, the market line and a blank line come before the order's number, so
    // the block starts four lines above it.
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[at - 4 + i], expected[i]) << i;
    EXPECT_EQ(lines[at + 2], Padded({{42, "UNCOVERED"}, {54, "UNCOVERED"}}));
    EXPECT_EQ(lines[at + 3], Padded({}));
    // The two-leg order: its second leg closes.
    const size_t two = LineOf(lines, twoLeg);
    ASSERT_LT(two, lines.size());
    // Column 17 holds the side, column 19 the first leg's position and column 29 the second leg's.
    EXPECT_EQ(lines[two].substr(17, 17), "S OPEN      CLOSE");
    // The data line: the second leg's position blank with no separator.
    const std::vector<std::string> data = Lines(FileBytes(Folder() / Dated("SLD")));
    ASSERT_EQ(data.size(), 2u);
    std::string symbol1 = futures[1].symbol;
    symbol1.resize(10, ' ');
    // As in the open orders' data, 15 blanks stand for the strike and option type of a future.
    // Seven more stand for the six columns of the position and its comma, because this leg is
    // neither opened nor closed.
    const std::string leg2 = "," + futures[1].instrument + "," + symbol1 + "," + expiry1 + "," + std::string(15, ' ') +
                             std::string(7, ' ') + Quantity(lot) + ",";
    EXPECT_NE(DataLineOf(data, spread).find(leg2), std::string::npos) << DataLineOf(data, spread);

    // The spread trades: the four legs' fills of the dealer, in the trades of the day too.
    const std::vector<std::string> spreadTrades = Lines(FileBytes(Folder() / Dated("STT")));
    EXPECT_EQ(spreadTrades.size(), 4u);
    const std::vector<std::string> dayTrades = Lines(FileBytes(Folder() / Dated("TT")));
    EXPECT_EQ(dayTrades.size(), 4u);
    // Each order number must stand in two of the lines, one for each leg, so the four lines can't
    // all come from one order.
    for (double number : {spread, twoLeg})
        EXPECT_EQ(std::count_if(spreadTrades.begin(), spreadTrades.end(),
                                [&](const std::string& d) { return d.find(OrderNumber(number)) != std::string::npos; }),
                  2)
            << number;
}

// Here the trades change through notices sent by the host before the download, not through a
// status scripted into the report's record. The same activity texts are expected. Trade i belongs
// to numbers[i], since each sale was met by one counter order.
TEST_F(OrderReportsTest, TradesTheExchangeModifiedOrCancelledOnRequestShowTmodAndTcxl) {
    const std::vector<double> numbers = SalesTraded({12000, 12100, 12200});
    const auto trades = host.Trades();
    ASSERT_EQ(trades.size(), 3u);
    // The approvals of a modification and of a cancellation of the dealer's trades.
    testhost::TradeNotice modified;
    modified.code = 2287;
    modified.fillNumber = trades[0].fillNumber;
    modified.userId = 25;
    ASSERT_TRUE(host.SendTradeNotice(modified));
    // Copied from the first notice so that the user stays the same. The code and the fill number
    // are what differ.
    testhost::TradeNotice cancelled = modified;
    cancelled.code = 2282;
    cancelled.fillNumber = trades[1].fillNumber;
    ASSERT_TRUE(host.SendTradeNotice(cancelled));

    Download([](CReportStatDialog&) {});
    const std::vector<std::string> data = Lines(FileBytes(Folder() / Dated("TT")));
    const struct {
        double number;
        const char* ending;
    } cases[] = {{numbers[0], ",TMOD"}, {numbers[1], ",TCXL"}, {numbers[2], ","}};
    for (const auto& c : cases) {
        const std::string d = DataLineOf(data, c.number);
        ASSERT_FALSE(d.empty()) << c.ending;
        // For the standing trade the ending is the bare comma, so the check is that no activity
        // text follows it.
        EXPECT_EQ(d.substr(d.size() - std::strlen(c.ending)), c.ending) << d;
    }
}

TEST_F(OrderReportsTest, EntriesSentUnsortedAreAllReportedUnderTheirOwnHeadings) {
    reportUser = 20;
    reportPassword = "Corp@020";
    reportUserLetter = 'C';
    std::vector<double> numbers;
    // Eight orders alternate between two dealers and two contracts, at prices from 90.00 to 97.00.
    // All are buys, so they stay open, and the host then sends them unsorted.
    for (int32_t user : {25, 26, 25, 26}) {
        for (const testhost::ContractLine& c : {futures[0], futures[1]}) {
            testhost::OrderSpec s = crossedorders::DealerOrder(c, 1, c.regularLot, 9000 + 100 * static_cast<int32_t>(numbers.size()));
            s.userId = user;
            numbers.push_back(host.PlaceOrder(s));
            ASSERT_GT(numbers.back(), 0);
        }
    }
    testhost::ReportScript script;
    script.unsorted = true;
    host.SetReportScript(script);

    Download([](CReportStatDialog&) {});
    const std::vector<std::string> lines = Lines(FileBytes(Folder() / Dated("OO")));
    const std::vector<std::string> data = Lines(FileBytes(Folder() / Dated("OD")));
    // One data line for each order: none is lost or doubled by the order in which the entries
    // arrive.
    EXPECT_EQ(data.size(), numbers.size());
    for (double number : numbers) {
        const size_t at = LineOf(lines, number);
        ASSERT_LT(at, lines.size()) << number;
        // Each order under the heading of its dealer: the nearest dealer line above it.
        const std::string d = DataLineOf(data, number);
        ASSERT_FALSE(d.empty());
        // The data line starts with "M0001," and a branch of four columns with its comma, 11
        // characters together, so the dealer stands at columns 11 to 14, right-aligned.
        const std::string dealer = d.substr(11, 4);
        size_t heading = at;
        while (heading > 0 && lines[heading].rfind("DEALER ID:", 0) != 0) --heading;
        // The heading has the dealer left-aligned in 5 columns, so the leading blanks are cut and
        // the rest is padded again: "  25" becomes "25" and three spaces.
        EXPECT_EQ(lines[heading].substr(12, 5), Padded({{0, dealer.substr(dealer.find_first_not_of(' '))}}).substr(0, 5))
            << number;
    }
    // The report's totals count every order once.
    EXPECT_EQ(report->GetReport(1)->m_bIntact[0], 1);
}

// Compares whole files with stored ones, so contracts, order numbers and times must come out the
// same at each run. A change to the orders below, or to their sequence, needs matching changes in
// the stored files.
TEST_F(OrderReportsTest, ACorporateManagersSmallDayGivesTheFilesWrittenByHand) {
    // The day at a fixed instant for the whole download.
    const FixedReportDay day;
    reportUser = 20;
    reportPassword = "Corp@020";
    reportUserLetter = 'C';
    ASSERT_EQ(futures[0].expiry, 1000000000);  // 09 SEP 2011, the next 09 OCT 2011
    // The order is taken by value, so the user and anything else set here does not reach the
    // caller's copy. The cancellation below therefore has to put the order number into its own
    // spec.
    auto place = [&](testhost::OrderSpec s, int32_t user) {
        s.userId = user;
        const double number = host.PlaceOrder(s);
        EXPECT_GT(number, 0);
        return number;
    };
    // Dealer 25 (branch 1): a buy of the first future left open, a sale of the second traded in
    // full with another member; dealer 26 (branch 2): a buy of the first future he cancels.
    EXPECT_EQ(place(crossedorders::DealerOrder(futures[0], 1, 50, 9000), 25), 1000000000000001.0);
    testhost::OrderSpec sold = crossedorders::DealerOrder(futures[1], 2, 50, 12000);
    place(sold, 25);
    ASSERT_GT(host.PlaceOrder(crossedorders::CounterOrder(sold)), 0);
    testhost::OrderSpec bought = crossedorders::DealerOrder(futures[0], 1, 50, 8900);
    const double cancelled = place(bought, 26);
    // The sale and its counter order took the two numbers in between, so the fourth order ends in
    // 4. The stored files hold these numbers.
    EXPECT_EQ(cancelled, 1000000000000004.0);
    bought.code = 2070;
    bought.orderNumber = cancelled;
    EXPECT_EQ(place(bought, 26), cancelled);

    Download([](CReportStatDialog&) {});
    // The stored files are found beside this source file, so the source tree must be there when
    // the test runs.
    const fs::path expected = fs::path(__FILE__).parent_path() / "data" / "manager_day";
    for (const char* kind : {"OO", "OD", "OL", "LD", "TD", "TT", "SPL", "SLD", "SPT", "STT"}) {
        ASSERT_TRUE(fs::exists(expected / kind)) << kind;
        // The file name ends in the user as 020, and its extension starts with the user letter.
        // Both must agree with the report user set at the top of the test.
        const fs::path written = Folder() / ("100300020.C" + std::string(kind));
        ASSERT_TRUE(fs::exists(written)) << kind;
        // The bytes are compared as they are, line endings and trailing blanks included. An editor
        // that changes either in a stored file makes the test fail.
        EXPECT_EQ(FileBytes(written), FileBytes(expected / kind)) << kind;
    }
}

}  // namespace
