// The capital market's bhav copies as the host broadcasts them on the capital market's stream,
// while dealer 25 is logged on: the statistics and index sections, their printed reports, their
// published copies and the broadcast print question.
#include <QAbstractButton>
#include <QLabel>

#include "core/registry.h"
#include "platform/clock.h"
#include "printing/printselector.h"
#include "reports/cmreport.h"
#include "session/appregistry.h"
#include "tests/reports/report_download_fixture.h"

using namespace reporttest;

namespace {

// A 115-column line with the texts at their columns, CR LF.
std::string WideLine(std::initializer_list<std::pair<int, std::string>> texts) { return Line(texts, 115); }
// A text placed so that it ends before column end.
std::pair<int, std::string> Ending(int end, const std::string& text) {
    return {end - static_cast<int>(text.size()), text};
}
std::string Price(int32_t hundredths) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", hundredths / 100.0);
    return text;
}
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The broadcast channel of the logged-on terminal carries the capital market on its stream.
class CMBhavCopyTest : public LoggedOnReportTest {
protected:
    void BeforeLogOn() override { UseCapitalMarketReportsFolder(); }
    // The broadcast reports' choice of the logged-on user, as the question's "Save" stores it.
    static void StoreBroadcastChoice(int print) {
        int32_t flags[4] = {1, 1, 0, print};
        ASSERT_EQ(CAppRegistry().WriteUserConfiguration(flags, "25", 1), 1);
    }
    // The copy broadcast, its header first; the logon line's text after the header and at the
    // end. answer() answers the print question when it is asked.
    std::pair<std::string, std::string> Send(testhost::CMBhavKind kind, const testhost::CMBhavScript& script = {},
                                             const std::function<void(CPrintSelector&)>& answer = nullptr) {
        const std::vector<Bytes> messages = host.BuildCMBhavCopy(kind, script);
        std::string first;
        const std::string before = logon->GetStatusText();
        EXPECT_TRUE(host.BroadcastCM({messages.front()}));
        EXPECT_TRUE(PumpUntil([&] { return logon->GetStatusText() != before; }));
        first = logon->GetStatusText();
        asked = modaltest::WithModalDialog<CPrintSelector>(
            [&] {
                EXPECT_TRUE(host.BroadcastCM(std::vector<Bytes>(messages.begin() + 1, messages.end())));
                PumpUntil([&] { return logon->GetStatusText() != first; });
            },
            [&](CPrintSelector& selector) {
                auto* label = qobject_cast<QLabel*>(selector.GetDlgItem(resources::IDC_PS_PROMPT)->GetSafeWidget());
                if (label != nullptr) prompt = label->text().toStdString();
                if (answer) answer(selector);
            });
        return {first, logon->GetStatusText()};
    }
    static void ClickIn(CPrintSelector& d, int id) {
        auto* b = qobject_cast<QAbstractButton*>(d.GetDlgItem(id)->GetSafeWidget());
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
        platform::PumpMessages();
    }
    static fs::path CMFolder() { return ReportFolderPath(0); }
    // A broadcast section's dated name: user 0, the dealer's letter.
    static std::string BhavName(const std::string& kinds) {
        char stem[32];
        int year = 0, yy = 0, month = 0, day = 0, h = 0, mi = 0, s = 0, z = 0;
        CUtility::SplitExchangeSeconds(testhost::HostNow(), &year, &yy, &month, &day, &h, &mi, &s, &z);
        std::snprintf(stem, sizeof stem, "%02d%02d0000.D", day, month);
        return stem + kinds;
    }
    std::vector<const testhost::ContractLine*> Equities() const {
        std::vector<const testhost::ContractLine*> out;
        for (const testhost::ContractLine& c : market.contracts)
            if (c.instrument == "EQUITY" && c.token >= 900 && c.token < 1000) out.push_back(&c);
        return out;
    }
    bool asked = false;
    std::string prompt;
};

// The report line of a security as the statistics section places its fields.
std::string SecurityLine(const testhost::CMBhavLine& l) {
    const bool series = l.series != "  ";
    const std::string quantity = series ? Format("%9.0f", l.quantity) : Format("%8.2f%%", l.quantity / 100.0);
    const std::string value = series ? Format("%8.2f", l.value / 10000000.0) : " ";
    const bool star = series && l.high == 0 && l.low == 0 && l.quantity != 0;
    return WideLine({{0, star ? "*" : " "}, {1, l.symbol}, {12, l.series}, Ending(24, Price(l.previous)),
                     Ending(34, Price(l.open)), Ending(44, Price(l.high)), Ending(54, Price(l.low)),
                     Ending(64, Price(l.close)), {66, l.indicator}, Ending(79, quantity), Ending(89, value)});
}


// The security bhav copy of a day with one trade at the host: the report's groups by market type
// with their totals, the 'D' and 'Q' gaps, the line without a series, an indicator, the "*" of a
// security traded only in other segments and its note; the data lines; the printed report on the
// recording printer, raw-printed and published as TRPT0000.A04; the request file's time; the
// derivatives object's data file of the same message.
TEST_F(CMBhavCopyTest, TheSecurityBhavCopyIsWrittenPrintedAndPublished) {
    StoreBroadcastChoice(1);
    const auto equities = Equities();
    ASSERT_EQ(equities.size(), 3u);
    testhost::OrderSpec sold = crossedorders::DealerOrder(*equities[0], 2, 100, 10050);
    ASSERT_GT(host.PlaceOrder(sold), 0);
    ASSERT_GT(host.PlaceOrder(crossedorders::CounterOrder(sold)), 0);
    const auto groups = host.CMBhavGroups();
    const size_t printedBefore = recorder->Documents().size();

    const auto [start, end] = Send(testhost::CMBhavKind::Statistics);
    EXPECT_EQ(start, "Security Bhav copy is being broadcasted now.Dir:C:\\RazeVuroData-KWL\\CMReports.Please Wait....");
    EXPECT_EQ(end, "Security Bhav copy broadcasted successfully.");
    EXPECT_FALSE(asked);

    // The day of the traded security from the host's trade; the second traded elsewhere only.
    const testhost::CMBhavLine& traded = groups[0][1];
    EXPECT_EQ(traded.open, 10050);
    EXPECT_EQ(traded.quantity, 100);
    EXPECT_EQ(traded.indicator, "XD");
    EXPECT_EQ(groups[0][2].high, 0);
    EXPECT_GT(groups[0][2].quantity, 0);

    const std::string ms = FileBytes(CMFolder() / BhavName("MS"));
    char date[16] = {};
    CUtility::FormatDateTimeText(testhost::HostNow(), date, nullptr, TRUE);
    const std::string heading = WideLine({{1, "SYMBOL    SER   PREV      OPEN      HIGH      LOW       CLOSE   EX       QTY    VALUE         PREV 52 WEEK "}}) +
                                WideLine({{1, "                CLOSE     PRICE     PRICE     PRICE     PRICE   IND    TRADED (In Lacs)      HIGH       LOW"}});
    const std::string narrow(80, ' ');
    // The first page: title, page header, market line, headings; the line without a series,
    // then a blank line before the first security.
    const std::string firstPage = narrow.substr(0, 20) + "DERIVATIVES EXCHANGE OF THE MEMBERS" + std::string(25, ' ') + "\r\n" +
                                  narrow + "\r\n" + WideLine({{30, "MARKET STATISTICS REPORT"}}).substr(0, 80) + "\r\n";
    EXPECT_EQ(ms.rfind(firstPage, 0), 0u) << ms.substr(0, 400);
    EXPECT_NE(ms.find(WideLine({{1, "MARKET :NORMAL "}}).substr(0, 80) + "\r\n" + narrow +
                      "\r\n" + heading + narrow + "\r\n" + SecurityLine(groups[0][0]) + narrow + "\r\n" +
                      SecurityLine(groups[0][1])),
              std::string::npos)
        << ms;
    for (const auto& group : groups)
        for (const testhost::CMBhavLine& l : group) EXPECT_NE(ms.find(SecurityLine(l)), std::string::npos) << l.symbol << l.series;

    // Each market type's totals where its group ends: the normal market's before the odd lot's
    // page, whose header names it.
    double quantity = 0, value = 0;
    for (size_t i = 1; i <= equities.size(); ++i) {
        quantity += groups[0][i].quantity;
        value += groups[0][i].value / 100000.0;
    }
    const std::string normalTotals = narrow + "\r\n" +
                                     WideLine({{1, "TOTAL TRADED QTY  (NORMAL MARKET) :"}, Ending(78, Format("%9.0f", quantity))}) +
                                     WideLine({{1, "TOTAL TRADED VALUE IN Lacs (NORMAL MARKET) :"}, Ending(88, Format("%8.2f", value / 100))}) +
                                     narrow + "\r\n\f";
    EXPECT_NE(ms.find(normalTotals), std::string::npos) << ms;
    EXPECT_NE(ms.find(WideLine({{1, "MARKET :ODDLOT "}}).substr(0, 80)), std::string::npos);
    // After 'D': the gap of three lines and the retail debt market; the auction market's totals
    // carry the retail debt labels too.
    const std::string gap = narrow + "\r\n" + narrow.substr(0, 1) + " " + narrow.substr(0, 78) + "\r\n" + narrow + "\r\n";
    EXPECT_NE(ms.find(gap + WideLine({{1, "MARKET :RETDEBT"}}).substr(0, 80)), std::string::npos) << ms;
    EXPECT_NE(ms.find(gap + WideLine({{1, "MARKET :NORMAL "}}).substr(0, 80)), std::string::npos) << ms;
    EXPECT_NE(ms.find(WideLine({{1, "MARKET :AUCTION"}}).substr(0, 80)), std::string::npos) << ms;
    const testhost::CMBhavLine& auction = groups[1][1];
    EXPECT_NE(ms.find(WideLine({{1, "TOTAL TRADED QTY  (RETDEBT MARKET)   :"}, Ending(78, Format("%9.0f", auction.quantity))}) +
                      WideLine({{1, "TOTAL TRADED VALUE IN Lacs (RETDEBT MARKET) :"},
                                Ending(88, Format("%8.2f", auction.value / 100000.0 / 100))})),
              std::string::npos)
        << ms;
    // The grand totals, the note of the "*" and the end line.
    double grandQuantity = 0, grandValue = 0;
    for (const auto& group : groups)
        for (const testhost::CMBhavLine& l : group)
            if (l.series != "  ") {
                grandQuantity += l.quantity;
                grandValue += l.value / 100000.0;
            }
    const std::string closing =
        WideLine({{1, "GRAND TOTAL QUANTITY  :"}, Ending(78, Format("%9.0f", grandQuantity))}) +
        WideLine({{1, "GRAND TOTAL VALUE (in Lacs) :"}, Ending(88, Format("%8.2f", grandValue / 100))}) + narrow + "\r\n" +
        WideLine({{0, "* Indicates that the specified price is on account of trades in segment(s) other than regular EQ/BE/AE segment."}}) +
        std::string(115, ' ') + narrow + "\r\n" + narrow.substr(0, 20) + "******   END OF MARKET STATISTICS REPORT ******" +
        std::string(13, ' ') + "\r\n";
    EXPECT_EQ(ms.substr(ms.size() - std::min(ms.size(), closing.size())), closing) << ms.substr(ms.size() - 800);
    EXPECT_NE(SecurityLine(groups[0][2]).find('*'), std::string::npos);

    // The data lines: each field after its comma.
    const std::string md = FileBytes(CMFolder() / BhavName("MD"));
    std::string data(116, ' ');
    auto put = [&](int at, const std::string& text) { data.replace(static_cast<size_t>(at), text.size(), text); };
    put(0, "NORMAL ");
    put(8, traded.symbol);
    put(19, "EQ");
    put(22, Price(traded.previous));
    for (int at : {32, 42, 52, 62}) put(at, "100.50");
    put(72, "XD");
    put(77, "      100");
    put(87, "    0.10");
    put(97, Price(traded.high52));
    put(107, Price(traded.low52));
    for (int c : {7, 18, 21, 31, 41, 51, 61, 71, 76, 86, 96, 106}) data[static_cast<size_t>(c)] = ',';
    EXPECT_NE(md.find(data + "\r\n"), std::string::npos) << md;

    // Printed: the report drawn from the data file in "Courier New" at height 75 on the printer
    // itself, not again raw; the published copy is the report.
    const auto docs = recorder->Documents();
    ASSERT_EQ(docs.size(), printedBefore + 1);
    EXPECT_EQ(recorder->Contexts().back(), "drvA|PrinterA|LPT1");
    const platform::RecordedDocument& drawn = docs[printedBefore];
    EXPECT_FALSE(drawn.raw);
    ASSERT_FALSE(drawn.pages.empty());
    EXPECT_STREQ(drawn.pages[0][0].font.lfFaceName, "Courier New");
    EXPECT_EQ(drawn.pages[0][0].font.lfHeight, 75);
    std::string printed;
    for (const auto& page : drawn.pages) {
        for (const auto& t : page) printed += t.text + "\r\n";
        printed += "\f";
    }
    EXPECT_NE(printed.find("MARKET STATISTICS REPORT"), std::string::npos);
    EXPECT_NE(printed.find("MARKET :ODDLOT "), std::string::npos);
    EXPECT_NE(printed.find("TOTAL TRADED QTY  (NORMAL MARKET) :"), std::string::npos);
    EXPECT_NE(printed.find("GRAND TOTAL QUANTITY  :"), std::string::npos);
    EXPECT_NE(printed.find("******   END OF MARKET STATISTICS REPORT ******"), std::string::npos);
    EXPECT_EQ(FileBytes(CMFolder() / "TRPT0000.A04"), FileBytes(CMFolder() / BhavName("MS")));
    EXPECT_FALSE(fs::exists(CMFolder() / BhavName("PR")));

    // The request file of user 0 records the statistics' time.
    std::ifstream rrq(CMFolder() / "TRPT00000.RRQ", std::ios::binary);
    std::vector<uint8_t> record((std::istreambuf_iterator<char>(rrq)), std::istreambuf_iterator<char>());
    ASSERT_EQ(record.size(), 1564u);
    EXPECT_GT(GetRequestTime(CMRequestLayout(), record.data(), 3), 0);
    // The derivatives object took the same message as the capital market's.
    std::string cmbhav = BhavName("MD");
    cmbhav.insert(8, "CMBHAV");
    EXPECT_TRUE(fs::exists(Folder() / cmbhav)) << cmbhav << [&] {
        std::string names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(Folder(), ec)) names += e.path().filename().string() + " ";
        return names;
    }();
}

}  // namespace

namespace {

// The broadcast print question, as the logged-on user's settings leave it: a stored choice is
// taken without a dialog; with none the selector asks, No prints nothing, Yes with "Save" prints
// and keeps BstRptPrint under the user's key.
TEST_F(CMBhavCopyTest, TheBroadcastPrintQuestionFollowsTheStoredChoice) {
    const std::string userKey = CAppRegistry::MarketUserPath(1) + "\\25";
    const struct {
        const char* name;
        int stored;  // -1: nothing stored
        bool yes;
        bool save;
        bool printed;
        const char* kept;  // BstRptPrint afterwards; nullptr: no key
    } cases[] = {
        {"stored 1", 1, false, false, true, "1"},
        {"stored 0", 0, false, false, false, "0"},
        {"nothing stored, No", -1, false, false, false, nullptr},
        {"nothing stored, Yes and Save", -1, true, true, true, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, userKey.c_str());
        if (c.stored >= 0) StoreBroadcastChoice(c.stored);
        else ASSERT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, userKey));
        prompt.clear();
        const size_t before = recorder->Documents().size();
        const auto [start, end] = Send(testhost::CMBhavKind::Statistics, {}, [&](CPrintSelector& selector) {
            if (c.save) ClickIn(selector, resources::IDC_PS_SAVE);
            ClickIn(selector, c.yes ? resources::IDC_PS_YES : resources::IDC_PS_NO);
        });
        EXPECT_EQ(end, "Security Bhav copy broadcasted successfully.");
        EXPECT_EQ(asked, c.stored < 0);
        if (c.stored < 0) {
            EXPECT_EQ(prompt, "Do you want to print Broadcast Reports ?");
        }
        // Printed: the drawn report only.
        EXPECT_EQ(recorder->Documents().size(), before + (c.printed ? 1u : 0u));
        // Published either way.
        EXPECT_TRUE(fs::exists(CMFolder() / "TRPT0000.A04"));
        if (c.kept == nullptr) {
            EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, userKey));
        } else {
            CRegistry reg;
            ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, CAppRegistry::MarketUserPath(1).c_str(), "25", 0));
            EXPECT_EQ(reg.ReadString("BstRptPrint"), c.kept);
        }
    }
}

// Without a default printer the statistics and indices are not printed, say so, and are still
// published: the report itself takes the print file's place.
TEST_F(CMBhavCopyTest, WithoutAPrinterTheCopiesSayTheyCannotBePrintedAndArePublished) {
    StoreBroadcastChoice(1);
    WriteProfileString("windows", "device", "");
    const struct {
        testhost::CMBhavKind kind;
        const char* published;
        const char* report;
        const char* box;
    } cases[] = {
        {testhost::CMBhavKind::Statistics, "TRPT0000.A04", "MS", "MS Report cant be printed"},
        {testhost::CMBhavKind::Indices, "TRPT00000.A05", "IN", "Index Report cant be printed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        const size_t boxes = BoxTexts().size();
        Send(c.kind);
        const auto texts = BoxTexts();
        ASSERT_GE(texts.size(), boxes + 2);
        EXPECT_EQ(texts[boxes], "Problem in starting the doc for MS Report");
        EXPECT_EQ(texts[boxes + 1], c.box);
        EXPECT_EQ(FileBytes(CMFolder() / c.published), FileBytes(CMFolder() / BhavName(c.report)));
    }
    EXPECT_TRUE(recorder->Documents().empty());
}

// The index bhav copy: one line per index (no page break between them), the data lines, the
// sector tree of the local database with the sub-sector values 1839 brought in the capital
// market's layout; printed in its own form and published under the user's request name.
TEST_F(CMBhavCopyTest, TheIndexBhavCopyGivesTheIndexLinesAndStoresTheSubSectors) {
    StoreBroadcastChoice(1);
    const size_t before = recorder->Documents().size();
    const auto [start, end] = Send(testhost::CMBhavKind::Indices);
    EXPECT_EQ(start, "Index Bhav copy is being broadcasted now.Dir:C:\\RazeVuroData-KWL\\CMReports.Please Wait....");
    EXPECT_EQ(end, "Index Bhav copy broadcasted successfully.");
    const std::string in = FileBytes(CMFolder() / BhavName("IN"));
    const std::string narrow(80, ' ');
    const std::string id = FileBytes(CMFolder() / BhavName("ID"));
    std::string lines;
    for (const testhost::CMBhavIndex& x : testhost::CMBhavIndices()) {
        const std::string change = Format("%8.2f%%", x.change / 100.0);
        lines += WideLine({{0, x.name}, Ending(36, Price(x.previous)), Ending(46, Price(x.open)), Ending(56, Price(x.high)),
                           Ending(66, Price(x.low)), Ending(76, Price(x.close)), Ending(86, change),
                           Ending(96, Price(x.high52)), Ending(106, Price(x.low52))});
        std::string data(116, ' ');
        data.replace(0, x.name.size(), x.name);
        const std::string values[] = {Price(x.previous), Price(x.open), Price(x.high), Price(x.low), Price(x.close),
                                      change, Price(x.high52), Price(x.low52)};
        for (size_t i = 0; i < std::size(values); ++i) {
            data[26 + 10 * i] = ',';
            data.replace(27 + 10 * i, values[i].size(), values[i]);
        }
        EXPECT_NE(id.find(data + "\r\n"), std::string::npos) << id;
    }
    EXPECT_NE(in.find(lines), std::string::npos) << in;
    EXPECT_NE(in.find(WideLine({{1, "INDEX NAME                   PREV      OPEN      HIGH      LOW       CLOSE     %CHG       PREV 52 WEEK "}})),
              std::string::npos);
    // The sub-sectors in the local database (the tree shows them under industries it holds:
    // nothing stores those here, so the index lines are followed by the end line).
    EXPECT_NE(in.find(lines + narrow + "\r\n" + std::string(20, ' ') + "******   END OF MARKET INDICES  REPORT ******"),
              std::string::npos);
    ldb_subsector_info key{};
    std::strcpy(key.cIndustryName, testhost::kBhavIndustry);
    std::strcpy(key.cSectorName, testhost::kBhavSector);
    ldb_subsector_info sub{};
    ASSERT_EQ(gApp.m_pDB->ReadSubSectorRecordGE(&key, &sub), 0);
    EXPECT_STREQ(sub.cSubSectorName, testhost::kCMBhavSubSectors[0].first);
    EXPECT_EQ(sub.lValue, testhost::kCMBhavSubSectors[0].second);
    EXPECT_NE(in.find("******   END OF MARKET INDICES  REPORT ******"), std::string::npos);

    // Drawn on the printer only; the published copy is the report.
    const auto docs = recorder->Documents();
    ASSERT_EQ(docs.size(), before + 1);
    std::string printed;
    for (const auto& page : docs[before].pages) {
        for (const auto& t : page) printed += t.text + "\r\n";
        printed += "\f";
    }
    EXPECT_NE(printed.find("INDEX NAME                  PREV       OPEN      HIGH      LOW      CLOSE      %CHG       PREV 52 WEEK "),
              std::string::npos);
    EXPECT_EQ(printed.find("MARKET :"), std::string::npos);
    EXPECT_NE(printed.find("******   END OF MARKET INDICES  REPORT ******"), std::string::npos);
    EXPECT_EQ(FileBytes(CMFolder() / "TRPT00000.A05"), in);
}

// Spoilt copies: a trailer count off leaves the copy incomplete and unpublished; no 'F' is not
// read by the capital market; a record claiming five entries with room for three gives three.
TEST_F(CMBhavCopyTest, ASpoiltCopyIsIncompleteOrReadOnlyAsFarAsItHolds) {
    StoreBroadcastChoice(0);
    auto [start, end] = Send(testhost::CMBhavKind::Statistics, {.countOff = true});
    EXPECT_EQ(end, "Bhav copy received incomplete.Contact Support.");
    EXPECT_FALSE(fs::exists(CMFolder() / "TRPT0000.A04"));
    EXPECT_FALSE(fs::exists(CMFolder() / BhavName("MS")));

    std::tie(start, end) = Send(testhost::CMBhavKind::Statistics, {.noFinal = true});
    EXPECT_EQ(end, "Security Bhav copy broadcasted successfully.");
    EXPECT_TRUE(fs::exists(CMFolder() / "TRPT0000.A04"));

    const auto groups = host.CMBhavGroups();
    std::tie(start, end) = Send(testhost::CMBhavKind::Interim, {.overClaim = true});
    EXPECT_EQ(start, "Interim Bhav copy is being broadcasted now.");
    EXPECT_EQ(end, "Interim Bhav copy broadcasted successfully.");
    const std::string md = FileBytes(CMFolder() / BhavName("MD"));
    size_t lines = 0;
    for (size_t at = md.find("\r\n"); at != std::string::npos; at = md.find("\r\n", at + 2)) ++lines;
    size_t entries = 0;
    for (const auto& group : groups) entries += group.size();
    EXPECT_EQ(lines, entries + 3);
}

}  // namespace
namespace {

// A small security copy at a fixed instant (10 March 2026, 10:15:00 at the exchange): the
// breadth line and two securities of the normal market, one traded only in other segments. The
// report and data files equal, byte for byte, files composed by hand from the layouts and the
// copy's values (tests/reports/data/cm_small_bhav).
TEST_F(CMBhavCopyTest, ASmallSecurityCopyGivesTheFilesWrittenByHand) {
    const FixedReportDay day;
    StoreBroadcastChoice(0);
    // The values the files were composed from.
    const auto groups = host.CMBhavGroups();
    ASSERT_GE(groups[0].size(), 3u);
    EXPECT_EQ(groups[0][1].symbol, "EQUITY0");
    EXPECT_EQ(groups[0][1].previous, 9485);
    EXPECT_EQ(groups[0][1].high52, 11976);
    EXPECT_EQ(groups[0][1].low52, 6913);
    EXPECT_EQ(groups[0][2].previous, 9066);
    EXPECT_EQ(groups[0][2].quantity, 100);
    EXPECT_EQ(groups[0][2].value, 906600.0);
    EXPECT_EQ(groups[0][2].high52, 11542);
    EXPECT_EQ(groups[0][2].low52, 6404);
    Send(testhost::CMBhavKind::Statistics, {.small = true});
    const fs::path expected = fs::path(__FILE__).parent_path() / "data" / "cm_small_bhav";
    for (const char* kind : {"MS", "MD"}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(fs::exists(expected / kind));
        const fs::path written = CMFolder() / ("10030000.D" + std::string(kind));
        ASSERT_TRUE(fs::exists(written));
        EXPECT_EQ(FileBytes(written), FileBytes(expected / kind));
    }
}

}  // namespace
