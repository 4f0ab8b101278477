// The capital market's report download: started as the logon window's report path runs it for
// market 0 (nothing in the form opens it in this version), over market 0's own report circuit to
// the test host, replayed into the capital-market report object.
#include <QAbstractButton>
#include <QLabel>

#include "core/registry.h"
#include "platform/clock.h"
#include "printing/printselector.h"
#include "reports/cmreport.h"
#include "session/appregistry.h"
#include "tests/reports/cm_download_fixture.h"
#include "wire/orderrequest.h"

using namespace reporttest;

namespace {

// An 80-column report line with the texts at their columns.
std::string NarrowLine(std::initializer_list<std::pair<int, std::string>> texts) { return Line(texts, 80); }

// A trade number as the data line places it: right-aligned in 16, at least two digits.
std::string RightText(int32_t number) {
    char text[32];
    std::snprintf(text, sizeof text, "%16.2d", number);
    return text;
}

class CMReportDownloadTest : public CMDownloadTest {
protected:
    static void ClickIn(CPrintSelector& d, int id) {
        auto* b = qobject_cast<QAbstractButton*>(d.GetDlgItem(id)->GetSafeWidget());
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
        platform::PumpMessages();
    }
    // One of the host's capital-market securities.
    const testhost::ContractLine* Equity() const {
        for (const testhost::ContractLine& c : market.contracts)
            if (c.instrument == "EQUITY" && c.token >= 900 && c.token < 1000) return &c;
        return nullptr;
    }
};

TEST_F(CMReportDownloadTest, ADealersEmptyCapitalMarketDayGivesTheThreeSectionsAndTheRequestFile) {
    DownloadCM([&](CReportStatDialog& dialog) {
        EXPECT_EQ(DialogText(dialog, resources::IDC_REPORT_MARKET), "CAPITAL MARKET (CM)");
        EXPECT_TRUE(dialog.GetDlgItem(IDOK)->IsWindowEnabled());
    });
    // The request on market 0's circuit; the three sections acknowledged.
    const auto calls = host.XotCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].called, "1000");
    std::vector<int> acknowledged;
    for (const auto& f : host.Received()) {
        if (!f.report) continue;
        if (f.body.size() == 40) acknowledged.push_back(f.Code());
        else EXPECT_EQ(TextAt(f.body, 184, 14), "4700");
    }
    EXPECT_EQ(acknowledged, (std::vector<int>{1821, 1824, 1827}));
    EXPECT_EQ(gApp.m_MarketSession[0].m_nUserType, 0);

    // Each section's report, data and note file under the dated names ("%04d" of the user),
    // published as TRPT00025.A0n; nothing left in work files.
    const struct {
        const char* report;
        const char* data;
        const char* note;
        const char* extension;
        const char* title;
        const char* noRecords;
    } sections[] = {
        {"OO", "OD", "NOD", "A01", "OPEN ORDERS REPORT", "**** NO OPEN ORDER RECORDS FOR THIS REPORT ****"},
        {"OL", "LD", "NLD", "A02", "ORDER LOG REPORT", "****** NO ORDER LOG RECORDS FOR THIS REPORT ******"},
        {"TD", "TT", "NTT", "A03", "TRADES DONE TODAY REPORT",
         "****** NO TRADES DONE TODAY RECORDS FOR THIS REPORT ******"},
    };
    char date[16] = {};
    CUtility::FormatDateTimeText(testhost::HostNow(), date, nullptr, TRUE);
    for (const auto& s : sections) {
        SCOPED_TRACE(s.report);
        const fs::path reportFile = CMFolder() / CMDated(s.report);
        ASSERT_TRUE(fs::exists(reportFile));
        EXPECT_TRUE(fs::exists(CMFolder() / CMDated(s.data)));
        std::string note = CMDated(s.data);
        note.replace(note.rfind('.') + 1, std::string::npos, s.note);
        EXPECT_TRUE(fs::exists(CMFolder() / note)) << note;
        EXPECT_FALSE(fs::exists(reportFile.string() + ".part"));
        EXPECT_EQ(FileBytes(CMFolder() / (std::string("TRPT00025.") + s.extension)), FileBytes(reportFile));
        // A section without records: the page header and the no-records line, 80 columns.
        const std::string expected =
            NarrowLine({}) + NarrowLine({{30, s.title}}) +
            NarrowLine({{0, "TM ID  :"}, {12, "M0001"}, {50, "PAGE        :"}, {64, "1."}}) +
            NarrowLine({{0, "TM NAME:"}, {12, "MEMBER M0001"}, {50, "REPORT DATE :"}, {64, date}}) +
            NarrowLine({{0, "USER ID:"}, {12, "25  "}, {17, "DEALER"}}) + NarrowLine({}) +
            (std::string(s.report) == "TD"
                 ? NarrowLine({{0, "B/S     ORD NO      TRD NO   TRD QTY     PRICE      TRD VALUE  TIME   A/C NO "}}) +
                       NarrowLine({{0, "PC CODE     ACTIVITY   "}})
             : std::string(s.report) == "OO"
                 ? NarrowLine({{0, "ORDER NO          B/S         QTY    BAL QTY         PRICE      BAL VALUE"}}) +
                       NarrowLine({{0, "PARTCPT    PRO/CLI      A/C No    TIME      LB TERM  MF QTY ORD DUR TRIG PRICE"}}) +
                       NarrowLine({{0, "DISCL QTY  DISPL QTY          REMARKS    "}})
                 : NarrowLine({{0, "ORDER NO          B/S         QTY    BAL QTY         PRICE      BAL VALUE"}}) +
                       NarrowLine({{0, "PARTCPT    PRO/CLI      A/C No    TIME      LB TERM  MF QTY ORD DUR TRIG PRICE"}}) +
                       NarrowLine({{0, "DISCL QTY  DISPL QTY      REMARKS                    ACTIVITY    CXL/MOD DEALER"}})) +
            NarrowLine({}) + NarrowLine({{0, "BRANCH ID:"}}) + NarrowLine({{0, "DEALER ID:"}, {12, "25   "}}) +
            NarrowLine({}) + NarrowLine({{20, s.noRecords}});
        EXPECT_EQ(FileBytes(reportFile), expected);
    }

    // The request file: the capital market's 1,564-byte record with the three sections' times.
    std::ifstream rrq(CMFolder() / "TRPT00025.RRQ", std::ios::binary);
    std::vector<uint8_t> record((std::istreambuf_iterator<char>(rrq)), std::istreambuf_iterator<char>());
    ASSERT_EQ(record.size(), 1564u);
    for (int slot : {0, 1, 2}) EXPECT_GT(GetRequestTime(CMRequestLayout(), record.data(), slot), 0) << slot;
    for (int slot : {3, 4}) EXPECT_EQ(GetRequestTime(CMRequestLayout(), record.data(), slot), 0) << slot;
    EXPECT_FALSE(fs::exists(CMFolder() / "temp.rrq"));
    // The derivatives folder got nothing.
    EXPECT_FALSE(fs::exists(Folder() / "TRPT00025.RRQ"));
}

// The interactive print question of a download, as the user's settings of market 0 leave it:
// a stored choice is taken without a dialog; with none the selector asks, and "Save" keeps the
// answer under the user's key.
TEST_F(CMReportDownloadTest, TheInteractivePrintQuestionFollowsTheStoredChoice) {
    const testhost::ContractLine* equity = Equity();
    ASSERT_NE(equity, nullptr);
    const std::string userKey = CAppRegistry::MarketUserPath(0) + "\\25";
    const struct {
        const char* stored;  // IntRptPrint; nullptr: no settings for the user
        bool dialog;
        int printEnabled;
    } cases[] = {{nullptr, true, 1}, {"0", false, 0}, {"1", false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(nothing stored)");
        if (c.stored != nullptr) {
            int32_t flags[4] = {1, 1, std::atoi(c.stored), 0};
            ASSERT_EQ(CAppRegistry().WriteUserConfiguration(flags, "25", 0), 1);
        } else {
            ASSERT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, userKey));
        }
        // A trade of the dealer's, so that the trades section has something to print.
        testhost::OrderSpec sold = crossedorders::DealerOrder(*equity, 2, 100, 10050);
        ASSERT_GT(host.PlaceOrder(sold), 0);
        ASSERT_GT(host.PlaceOrder(crossedorders::CounterOrder(sold)), 0);
        const size_t printed = recorder->Documents().size();
        std::string prompt;
        DownloadCM([](CReportStatDialog&) {},
                   [&](CPrintSelector& selector) {
                       auto* label = qobject_cast<QLabel*>(selector.GetDlgItem(resources::IDC_PS_PROMPT)->GetSafeWidget());
                       if (label != nullptr) prompt = label->text().toStdString();
                       ClickIn(selector, resources::IDC_PS_SAVE);
                       ClickIn(selector, resources::IDC_PS_YES);
                   });
        EXPECT_EQ(asked, c.dialog);
        if (c.dialog) {
            EXPECT_EQ(prompt, "Do you want to print Interactive Reports ?");
        }
        EXPECT_EQ(report->GetReport(0)->m_bPrintEnabled, c.printEnabled);
        // Printed on the recording spooler, without a print dialog, only when enabled.
        const auto docs = recorder->Documents();
        ASSERT_EQ(docs.size(), printed + (c.printEnabled ? 2u : 0u));
        if (c.printEnabled) {
            // The trades first, then the order log; raw, byte for byte the report file (CR LF
            // kept, no carriage return added).
            EXPECT_EQ(docs[printed].name, "TRADES DONE TODAY REPORT");
            // From 45 characters after the end line's first "*" on, blanks: the trades' end
            // line loses its last two stars, the line ends stay.
            std::string expected = FileBytes(CMFolder() / CMDated("TD"));
            const size_t end = expected.rfind("******   END OF TRADES DONE TODAY REPORT ****** ");
            ASSERT_NE(end, std::string::npos);
            expected.replace(end + 45, 2, "  ");
            EXPECT_EQ(docs[printed].data, expected);
            EXPECT_EQ(docs[printed + 1].name, "ORDER LOG REPORT");
        }
        // The choice, saved or stored, under the user's own key.
        CRegistry reg;
        ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, CAppRegistry::MarketUserPath(0).c_str(), "25", 0));
        EXPECT_EQ(reg.ReadString("IntRptPrint"), c.stored ? c.stored : "1");
    }
}

// Open orders of several kinds from the host's day, each found by its order number: a stop loss
// whose trigger price ends in the line's last column (whole), an auction order at price 0 ("ATA"
// under "AUCTION MARKET", no balance value) and a participant equal to the member (left blank);
// each a client's order ("CLI"), its account being a client's.
TEST_F(CMReportDownloadTest, OpenOrdersOfEveryKindShowTheirPriceTriggerAndParticipant) {
    const testhost::ContractLine* equity = Equity();
    ASSERT_NE(equity, nullptr);
    testhost::OrderSpec stop = crossedorders::DealerOrder(*equity, 1, 100, 9900);
    stop.code = 2080;
    stop.book = 3;
    stop.flags = orderreq::kFlagDay | orderreq::kFlagStopLoss;
    stop.trigger = 9850;  // "98.50": its last character in column 79
    testhost::OrderSpec auction = crossedorders::DealerOrder(*equity, 1, 100, 0);
    auction.code = 2004;
    auction.book = 7;
    auction.auction = 5;
    testhost::OrderSpec same = crossedorders::DealerOrder(*equity, 2, 100, 11000);
    same.participant = "M0001";
    const struct {
        const char* name;
        testhost::OrderSpec spec;
        std::string priceAndValue;  // line 1 from column 50
        std::string line2End;       // line 2 from column 59
        std::string party;          // line 2, columns 0 to 18
        const char* market;
    } cases[] = {
        {"stop loss", stop, "   99.00" + std::string(5, ' ') + "   9900.00", "DAY" + std::string(13, ' ') + "98.50",
         "              CLI  ", "NORMAL MARKET"},
        {"auction at price 0", auction, "  ATA", "DAY", "              CLI  ", "AUCTION MARKET"},
        {"participant is the member", same, "  110.00" + std::string(5, ' ') + "  11000.00", "DAY", "              CLI  ",
         "NORMAL MARKET"},
    };
    std::vector<double> numbers;
    for (const auto& c : cases) {
        numbers.push_back(host.PlaceOrder(c.spec));
        ASSERT_GT(numbers.back(), 0) << c.name;
    }
    // Printed too, without a question.
    int32_t flags[4] = {1, 1, 1, 0};
    ASSERT_EQ(CAppRegistry().WriteUserConfiguration(flags, "25", 0), 1);
    DownloadCM([](CReportStatDialog&) {});
    const std::string oo = FileBytes(CMFolder() / CMDated("OO"));
    // The raw document is the report byte for byte: CR LF as written, no character lost to an
    // inserted carriage return, nothing blanked before or in the end line.
    const auto docs = recorder->Documents();
    const auto printed = std::find_if(docs.begin(), docs.end(), [](const auto& d) { return d.name == "OPEN ORDERS REPORT"; });
    ASSERT_NE(printed, docs.end());
    EXPECT_TRUE(printed->raw);
    EXPECT_EQ(printed->data, oo);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        char number[32];
        std::snprintf(number, sizeof number, "%16.0f", numbers[i]);
        const size_t at = oo.find(std::string(number) + "  ");
        ASSERT_NE(at, std::string::npos) << oo;
        const std::string line1 = oo.substr(at, 80);
        const std::string line2 = oo.substr(at + 82, 80);
        std::string tail = c.priceAndValue;
        tail.resize(30, ' ');
        EXPECT_EQ(line1.substr(50), tail);
        std::string end = c.line2End;
        end.resize(21, ' ');
        EXPECT_EQ(line2.substr(59), end);
        EXPECT_EQ(line2.substr(0, 19), c.party);
        // Its market's line stands above it.
        EXPECT_NE(oo.rfind(NarrowLine({{0, c.market}}), at), std::string::npos);
    }
    EXPECT_NE(oo.find(NarrowLine({{0, "AUCTION MARKET"}})), std::string::npos) << oo;
}

// A branch manager's trades of two dealers of his branch on two securities: the dealer change
// that also changes the symbol writes the first dealer's account, symbol and dealer totals, then
// the symbol's totals again as zeros (the layout's own case), then the new dealer's lines.
TEST_F(CMReportDownloadTest, ABranchManagersTradesBreakByDealerAndWriteTheSymbolTotalsTwice) {
    host.AddLogonUser(50, "Brmg@050", 5, "M0001", 1, "BRANCH MANAGER FIFTY");
    host.AddLogonUser(27, "Deal@027", 0, "M0001", 1, "DEALER TWENTY SEVEN");
    std::vector<const testhost::ContractLine*> equities;
    for (const testhost::ContractLine& c : market.contracts)
        if (c.instrument == "EQUITY" && c.token >= 900 && c.token < 1000) equities.push_back(&c);
    ASSERT_GE(equities.size(), 2u);
    testhost::OrderSpec first = crossedorders::DealerOrder(*equities[0], 2, 100, 10050);
    testhost::OrderSpec second = crossedorders::DealerOrder(*equities[1], 2, 200, 10100, "CLIENT2");
    second.userId = 27;
    for (const testhost::OrderSpec& own : {first, second}) {
        ASSERT_GT(host.PlaceOrder(own), 0);
        ASSERT_GT(host.PlaceOrder(crossedorders::CounterOrder(own)), 0);
    }
    reportUser = 50;
    reportPassword = "Brmg@050";
    reportUserLetter = 'B';
    DownloadCM([](CReportStatDialog&) {});
    EXPECT_EQ(gApp.m_MarketSession[0].m_nUserType, 5);

    const std::string td = FileBytes(CMFolder() / CMDated("TD"));
    auto totals = [](const std::string& key, bool buy, const char* quantity, const char* value) {
        return NarrowLine({{0, key}, {27, buy ? "BUY  QTY:" : "SELL QTY:"}, {40, quantity}, {51, buy ? "BUY  VALUE:" : "SELL VALUE:"},
                           {68, value}});
    };
    const std::string symbol0 = equities[0]->symbol + " EQ";
    const std::string change =
        // The first dealer's account, symbol and dealer totals...
        // (the host's trades carry the member's id as their account)
        NarrowLine({}) + totals("M0001", true, "        0", "      0.00") + totals("M0001", false, "      100", "  10050.00") +
        NarrowLine({}) + NarrowLine({}) + totals(symbol0, true, "        0", "      0.00") +
        totals(symbol0, false, "      100", "  10050.00") + NarrowLine({}) + NarrowLine({}) +
        totals("   25", true, "        0", "      0.00") + totals("   25", false, "      100", "  10050.00") + NarrowLine({}) +
        // ...the new dealer's lines, then the symbol's totals again, cleared.
        NarrowLine({{0, "BRANCH ID:"}, {12, "1  "}}) + NarrowLine({{0, "DEALER ID:"}, {12, "27   "}}) + NarrowLine({}) +
        NarrowLine({}) + totals(symbol0, true, "        0", "      0.00") + totals(symbol0, false, "        0", "      0.00") +
        NarrowLine({});
    EXPECT_NE(td.find(change), std::string::npos) << td;
    // Only his branch: dealer 26 of branch 2 traded nothing here, and nothing of another branch.
    EXPECT_EQ(td.find("DEALER ID:  26"), std::string::npos);
    // The download's times are the manager's, not those of the dealer of each report's first line.
    std::ifstream rrq(CMFolder() / "TRPT00050.RRQ", std::ios::binary);
    std::vector<uint8_t> record((std::istreambuf_iterator<char>(rrq)), std::istreambuf_iterator<char>());
    ASSERT_EQ(record.size(), 1564u);
    EXPECT_GT(GetRequestTime(CMRequestLayout(), record.data(), 2), 0);
    EXPECT_FALSE(fs::exists(CMFolder() / "TRPT00025.RRQ"));
}

// A long trades section on short pages: every form feed among the records is followed by the
// page header; the closing totals that run over a page get the form feed only.
TEST_F(CMReportDownloadTest, ALongSectionHasAPageHeaderAfterEachFormFeedButInItsClosingTotals) {
    // Twenty lines a page: a page of 2,000 dots in lines of 100, ten more, less ten.
    recorder->pageSize = POINT{5100, 2000};
    const testhost::ContractLine* equity = Equity();
    ASSERT_NE(equity, nullptr);
    for (int i = 0; i < 12; ++i) {
        testhost::OrderSpec sold = crossedorders::DealerOrder(*equity, 2, 100, 10000 + 10 * i);
        ASSERT_GT(host.PlaceOrder(sold), 0);
        ASSERT_GT(host.PlaceOrder(crossedorders::CounterOrder(sold)), 0);
    }
    reportUser = 20;
    reportPassword = "Corp@020";
    reportUserLetter = 'C';
    DownloadCM([](CReportStatDialog&) {});
    const std::string td = FileBytes(CMFolder() / CMDated("TD"));
    const std::string header = NarrowLine({}) + NarrowLine({{30, "TRADES DONE TODAY REPORT"}});
    const size_t lastTrade = td.rfind("\r\nS   ");
    ASSERT_NE(lastTrade, std::string::npos) << td;
    int withHeader = 0, bare = 0;
    for (size_t at = td.find('\f'); at != std::string::npos; at = td.find('\f', at + 1)) {
        const bool headed = td.compare(at + 1, header.size(), header) == 0;
        if (at < lastTrade) {
            EXPECT_TRUE(headed) << at << td;
            ++withHeader;
        } else {
            EXPECT_FALSE(headed) << at << td;
            ++bare;
        }
    }
    EXPECT_GE(withHeader, 2) << td;
    EXPECT_GE(bare, 1) << td;
    EXPECT_EQ(td.find(NarrowLine({{30, "TRADES DONE TODAY REPORT"}}), lastTrade), std::string::npos);
    EXPECT_NE(td.find("GROSS TOTAL VALUE (Total Bought + Total Sold ):", lastTrade), std::string::npos);
    // Trades of one symbol write its line once, records and pages after the first included.
    const std::string symbolLine = NarrowLine({{0, equity->symbol + " EQ"}});
    const size_t once = td.find(symbolLine);
    ASSERT_NE(once, std::string::npos);
    EXPECT_EQ(td.find(symbolLine, once + 1), std::string::npos);
}

// A dealer's small trades section at a fixed instant (10 March 2026, 10:15:00 at the exchange):
// the report, data and note files equal, byte for byte, files composed by hand from the layouts
// (tests/reports/data/cm_dealer_trade): one trade, no totals, a gross total of 0.00.
TEST_F(CMReportDownloadTest, ADealersSmallTradesSectionGivesTheFilesWrittenByHand) {
    const FixedReportDay day;
    const testhost::ContractLine* equity = Equity();
    ASSERT_NE(equity, nullptr);
    ASSERT_EQ(equity->symbol, "EQUITY0");
    testhost::OrderSpec sold = crossedorders::DealerOrder(*equity, 2, 100, 10050);
    ASSERT_EQ(host.PlaceOrder(sold), 1000000000000001.0);
    ASSERT_GT(host.PlaceOrder(crossedorders::CounterOrder(sold)), 0);
    DownloadCM([](CReportStatDialog&) {});
    const fs::path expected = fs::path(__FILE__).parent_path() / "data" / "cm_dealer_trade";
    for (const char* kind : {"TD", "TT", "NTT"}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(fs::exists(expected / kind));
        const fs::path written = CMFolder() / (std::string(kind) == "NTT" ? "10030025.NTT" : "10030025.D" + std::string(kind));
        ASSERT_TRUE(fs::exists(written));
        EXPECT_EQ(FileBytes(written), FileBytes(expected / kind));
    }
}

// A dealer's trade on a capital-market security: the symbol and market lines, the trade's line,
// no totals of his own and a gross total of 0.00; the data and note lines' fields at their places.
TEST_F(CMReportDownloadTest, ADealersTradeInTheTradesSection) {
    const testhost::ContractLine* equity = Equity();
    ASSERT_NE(equity, nullptr);
    testhost::OrderSpec sold = crossedorders::DealerOrder(*equity, 2, 100, 10050);
    ASSERT_GT(host.PlaceOrder(sold), 0);
    ASSERT_GT(host.PlaceOrder(crossedorders::CounterOrder(sold)), 0);
    ASSERT_EQ(host.Trades().size(), 1u);
    const testhost::HostTrade trade = host.Trades().front();
    DownloadCM([](CReportStatDialog&) {});

    const std::string symbolLine = NarrowLine({{0, equity->symbol + " EQ"}});
    const std::string td = FileBytes(CMFolder() / CMDated("TD"));
    EXPECT_NE(td.find(symbolLine + NarrowLine({{0, "NORMAL MARKET"}}) + NarrowLine({})), std::string::npos) << td;
    char number[32];
    std::snprintf(number, sizeof number, "%16.2d", trade.fillNumber);
    char clock[16] = {};
    char date[16] = {};
    CUtility::FormatDateTimeText(trade.time, date, clock, TRUE);
    const std::string tradeLine = NarrowLine({{0, "S"}, {21, number}, {37, "      100"}, {50, "100.50"},
                                              {61, "  10050.00"}, {73, std::string(clock).substr(0, 5)}});
    const size_t at = td.find(tradeLine.substr(21));
    ASSERT_NE(at, std::string::npos) << td;
    EXPECT_EQ(td.substr(at - 21, 4), "S   ");
    // A dealer's own report: no totals lines, the gross total of 0.00.
    EXPECT_EQ(td.find("BUY  QTY:"), std::string::npos);
    EXPECT_NE(td.find(NarrowLine({{0, "GROSS TOTAL VALUE (Total Bought + Total Sold ):"}, {60, "     0.00"}})),
              std::string::npos);
    EXPECT_NE(td.find("******   END OF TRADES DONE TODAY REPORT ******"), std::string::npos);

    // The data line: commas at their places, the activity cut by the line feed at 152.
    const std::string tt = FileBytes(CMFolder() / CMDated("TT"));
    ASSERT_EQ(tt.size(), 154u) << tt;
    for (int c : {5, 10, 16, 24, 41, 58, 60, 71, 74, 84, 94, 108, 119, 132, 138, 150}) EXPECT_EQ(tt[c], ',') << c;
    EXPECT_EQ(tt.substr(0, 5), "M0001");
    EXPECT_EQ(tt.substr(11, 4), "  25");
    EXPECT_EQ(tt.substr(17, 7), "NORMAL ");
    EXPECT_EQ(tt.substr(59, 1), "S");
    EXPECT_EQ(tt.substr(61, equity->symbol.size()), equity->symbol);
    EXPECT_EQ(tt.substr(72, 2), "EQ");
    EXPECT_EQ(tt.substr(75, 9), "      100");
    EXPECT_EQ(tt.substr(85, 6), "100.50");
    EXPECT_EQ(tt.substr(95, 10), "  10050.00");
    EXPECT_EQ(tt.substr(139, 11), date);
    EXPECT_EQ(tt.substr(152), "\r\n");
    // The note line: the order number's 13 middle characters, the year in two digits.
    std::string note = CMDated("TT");
    note.replace(note.rfind('.') + 1, std::string::npos, "NTT");
    const std::string ntt = FileBytes(CMFolder() / note);
    ASSERT_EQ(ntt.size(), 154u) << ntt;
    EXPECT_EQ(ntt.substr(139, 9), std::string(date).substr(0, 7) + std::string(date).substr(9, 2));
}

// Trade states from the host's day: 2 and the modified (5) and cancelled (6) trades printed with
// their activity, 7 leaving no line; a record claiming two entries more than it holds is read
// for what it holds.
TEST_F(CMReportDownloadTest, TradeStatesAndARecordClaimingMoreEntriesThanItHolds) {
    const testhost::ContractLine* equity = Equity();
    ASSERT_NE(equity, nullptr);
    for (int32_t price : {10000, 10100, 10200, 10300}) {
        testhost::OrderSpec sold = crossedorders::DealerOrder(*equity, 2, 100, price);
        ASSERT_GT(host.PlaceOrder(sold), 0);
        ASSERT_GT(host.PlaceOrder(crossedorders::CounterOrder(sold)), 0);
    }
    const auto trades = host.Trades();
    ASSERT_EQ(trades.size(), 4u);
    testhost::ReportScript script;
    script.tradeStatus = {{trades[1].fillNumber, 5}, {trades[2].fillNumber, 6}, {trades[3].fillNumber, 7}};
    script.tradesClaimMore = 2;
    host.SetReportScript(script);
    DownloadCM([](CReportStatDialog&) {});

    const std::string td = FileBytes(CMFolder() / CMDated("TD"));
    const std::string tt = FileBytes(CMFolder() / CMDated("TT"));
    const struct {
        int trade;
        const char* activity;  // nullptr: no line at all
    } cases[] = {{0, ""}, {1, "TMOD"}, {2, "TCXL"}, {3, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trade);
        char number[32];
        std::snprintf(number, sizeof number, "%16.2d", trades[static_cast<size_t>(c.trade)].fillNumber);
        const size_t line = td.find(std::string(number) + " ");
        const size_t data = tt.find(std::string(",") + RightText(trades[static_cast<size_t>(c.trade)].fillNumber) + ",");
        if (c.activity == nullptr) {
            EXPECT_EQ(line, std::string::npos);
            EXPECT_EQ(data, std::string::npos);
            continue;
        }
        ASSERT_NE(line, std::string::npos);
        ASSERT_NE(data, std::string::npos);
        const size_t next = td.find("\r\n", line) + 2;
        if (*c.activity != 0) {
            EXPECT_EQ(td.substr(next, 82), NarrowLine({{25, c.activity}}));
            // The data line's activity is cut to its first letter by the line feed at 152.
            EXPECT_EQ(tt.substr(data - 24 + 151, 3), "T\r\n");
        } else {
            EXPECT_EQ(tt.substr(data - 24 + 151, 3), " \r\n");
        }
    }
    EXPECT_EQ(std::count(tt.begin(), tt.end(), '\n'), 3);
}

// A corporate manager's trades: the symbol, branch and total pairs at the close, then the gross
// total of what was bought and sold.
TEST_F(CMReportDownloadTest, ACorporateManagersTradesEndWithTheirTotals) {
    reportUser = 20;
    reportPassword = "Corp@020";
    reportUserLetter = 'C';
    const testhost::ContractLine* equity = Equity();
    ASSERT_NE(equity, nullptr);
    testhost::OrderSpec sold = crossedorders::DealerOrder(*equity, 2, 100, 10050);
    ASSERT_GT(host.PlaceOrder(sold), 0);
    ASSERT_GT(host.PlaceOrder(crossedorders::CounterOrder(sold)), 0);
    DownloadCM([](CReportStatDialog&) {});
    EXPECT_EQ(gApp.m_MarketSession[0].m_nUserType, 4);

    const std::string td = FileBytes(CMFolder() / CMDated("TD"));
    const std::string key = equity->symbol + " EQ";
    const std::string closing =
        NarrowLine({}) +
        NarrowLine({{0, key}, {27, "BUY  QTY:"}, {40, "        0"}, {51, "BUY  VALUE:"}, {68, "      0.00"}}) +
        NarrowLine({{0, key}, {27, "SELL QTY:"}, {40, "      100"}, {51, "SELL VALUE:"}, {68, "  10050.00"}}) +
        NarrowLine({}) + NarrowLine({}) +
        NarrowLine({{0, "BRANCH 1"}, {27, "BUY  QTY:"}, {40, "        0"}, {51, "BUY  VALUE:"}, {68, "      0.00"}}) +
        NarrowLine({{0, "BRANCH 1"}, {27, "SELL QTY:"}, {40, "      100"}, {51, "SELL VALUE:"}, {68, "  10050.00"}}) +
        NarrowLine({}) +
        NarrowLine({{0, "TOTAL                      BUY  QTY:"}, {40, "        0"}, {51, "BUY  VALUE:"}, {68, "      0.00"}}) +
        NarrowLine({{0, "TOTAL                      SELL QTY:"}, {40, "      100"}, {51, "SELL VALUE:"}, {68, "  10050.00"}}) +
        NarrowLine({}) + NarrowLine({}) +
        NarrowLine({{0, "GROSS TOTAL VALUE (Total Bought + Total Sold ):"}, {60, " 10050.00"}}) + NarrowLine({}) +
        NarrowLine({}) + NarrowLine({{20, "******   END OF TRADES DONE TODAY REPORT ****** "}});
    EXPECT_NE(td.find(closing), std::string::npos) << td;
    EXPECT_TRUE(fs::exists(CMFolder() / "TRPT00020.A03"));
}

// A dealer's open order on a capital-market security: the order's two lines and its data and note
// lines with their fields at their places.
TEST_F(CMReportDownloadTest, ADealersOpenOrderInTheOpenOrdersSection) {
    const testhost::ContractLine* equity = Equity();
    ASSERT_NE(equity, nullptr);
    ASSERT_GT(host.PlaceOrder(crossedorders::DealerOrder(*equity, 1, 100, 9900)), 0);
    DownloadCM([](CReportStatDialog&) {});

    const std::string oo = FileBytes(CMFolder() / CMDated("OO"));
    const std::string head = NarrowLine({{0, equity->symbol + " EQ"}}) + NarrowLine({{0, "NORMAL MARKET"}}) + NarrowLine({});
    const size_t at = oo.find(head);
    ASSERT_NE(at, std::string::npos) << oo;
    const size_t first = at + head.size();
    const std::string line1 = oo.substr(first, 82);
    EXPECT_EQ(line1.substr(16, 3), "  B");
    // Quantity and balance ending at 33 and 44, the price at 58: each last character one column
    // before, under its heading's.
    EXPECT_EQ(line1.substr(24, 20), "      100        100");
    EXPECT_EQ(line1.substr(52, 6), " 99.00");
    EXPECT_EQ(line1.substr(58, 1), " ");
    EXPECT_EQ(line1.substr(63, 10), "   9900.00");
    const std::string line2 = oo.substr(first + 82, 82);
    EXPECT_EQ(line2.substr(19, 7), "CLIENT1");
    EXPECT_EQ(line2.substr(59, 3), "DAY");
    // Exactly two lines: the closing's blank line follows (a dealer has no totals).
    EXPECT_EQ(oo.substr(first + 164, 82), NarrowLine({}));
    EXPECT_NE(oo.find("******   END OF OPEN ORDER  REPORT ******"), std::string::npos);

    const std::string od = FileBytes(CMFolder() / CMDated("OD"));
    ASSERT_EQ(od.size(), 171u) << od;
    for (int c : {5, 10, 16, 24, 40, 42, 53, 56, 66, 76, 86, 96, 106, 110, 121, 131, 140, 147, 160}) EXPECT_EQ(od[c], ',') << c;
    EXPECT_EQ(od.substr(41, 1), "B");
    EXPECT_EQ(od.substr(43, equity->symbol.size()), equity->symbol);
    EXPECT_EQ(od.substr(57, 3), "100");
    EXPECT_EQ(od.substr(87, 5), "99.00");
    EXPECT_EQ(od.substr(111, 7), "CLIENT1");
    EXPECT_EQ(od.substr(141, 1), "0");
    std::string note = CMDated("OD");
    note.replace(note.rfind('.') + 1, std::string::npos, "NOD");
    const std::string nod = FileBytes(CMFolder() / note);
    ASSERT_EQ(nod.size(), 169u) << nod;
    EXPECT_EQ(nod.substr(39, 1), "B");
    EXPECT_EQ(nod.substr(25, 13), od.substr(27, 13));
}

// The order log: the day's order on a capital-market security under its branch and dealer, its
// lines and its data line in the order log's own layout.
TEST_F(CMReportDownloadTest, TheOrderLogShowsTheDaysOrder) {
    const testhost::ContractLine* equity = Equity();
    ASSERT_NE(equity, nullptr);
    ASSERT_GT(host.PlaceOrder(crossedorders::DealerOrder(*equity, 1, 100, 9900)), 0);
    DownloadCM([](CReportStatDialog&) {});

    const std::string ol = FileBytes(CMFolder() / CMDated("OL"));
    const std::string head = NarrowLine({{0, equity->symbol + " EQ"}}) + NarrowLine({{0, "NORMAL MARKET"}}) + NarrowLine({});
    const size_t at = ol.find(head);
    ASSERT_NE(at, std::string::npos) << ol;
    const std::string line1 = ol.substr(at + head.size(), 82);
    EXPECT_EQ(line1.substr(16, 3), "  B");
    EXPECT_EQ(line1.substr(52, 6), " 99.00");
    EXPECT_NE(ol.find("******   END OF ORDER LOG REPORT ******"), std::string::npos);
    // No totals in the order log.
    EXPECT_EQ(ol.find("BUY  QTY:"), std::string::npos);

    const std::string ld = FileBytes(CMFolder() / CMDated("LD"));
    ASSERT_EQ(ld.size(), 183u) << ld;
    for (int c : {5, 10, 16, 24, 41, 43, 54, 57, 67, 77, 87, 97, 107, 111, 122, 132, 141, 148, 161, 170})
        EXPECT_EQ(ld[c], ',') << c;
    EXPECT_EQ(ld.substr(42, 1), "B");
    EXPECT_EQ(ld.substr(88, 5), "99.00");
    std::string note = CMDated("LD");
    note.replace(note.rfind('.') + 1, std::string::npos, "NLD");
    EXPECT_EQ(FileBytes(CMFolder() / note).size(), 181u);
}

}  // namespace
