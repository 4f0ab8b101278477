// The derivatives statistics reports from the host's own day: its bhav copies broadcast on the
// "CO" stream after dealer 25 logged on through the logon window.
#include <QAbstractButton>
#include <QLabel>

#include "core/registry.h"
#include "printing/printselector.h"
#include <QTreeView>

#include "platform/printpreview.h"
#include "printing/printview.h"
#include "reports/reprintdlg.h"
#include "session/appregistry.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/grid_fit.h"
#include "tests/marketwatch/mw_broadcast.h"
#include "tests/reports/report_download_fixture.h"

using namespace reporttest;

namespace {

// The print selector answered with "Save" and Yes, as the dealer clicks them; its prompt.
std::string SaveAndPrint(CPrintSelector& selector) {
    std::string prompt;
    auto* label = qobject_cast<QLabel*>(selector.GetDlgItem(resources::IDC_PS_PROMPT)->GetSafeWidget());
    if (label != nullptr) prompt = label->text().toStdString();
    for (int id : {resources::IDC_PS_SAVE, resources::IDC_PS_YES}) {
        QTest::mouseClick(qobject_cast<QAbstractButton*>(selector.GetDlgItem(id)->GetSafeWidget()), Qt::LeftButton);
        platform::PumpMessages();
    }
    return prompt;
}

std::string PrintTrimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

class StatisticsReportTest : public ReportDownloadTest {
protected:
    // A call option of the first future's underlying, strike 1000.00.
    void AddContracts(testhost::HostMarket& m) override {
        for (const testhost::ContractLine& c : m.contracts)
            if (c.instrument.rfind("FUT", 0) == 0 && c.expiry > 0) {
                option = c;
                break;
            }
        // Futures of the option's underlying a week apart, when a test asks for them.
        for (int i = 0; i < extraFutures; ++i) {
            testhost::ContractLine future = option;
            future.token = 70301 + i;
            future.expiry = option.expiry + 7 * 86400 * (i + 1);
            m.contracts.push_back(future);
            extra.push_back(future);
        }
        option.token = 70201;
        option.instrument = "OPTIDX";
        option.strike = 100000;
        option.optionType = "CE";
        option.bandLow = 100;
        option.bandHigh = 50000;
        m.contracts.push_back(option);
    }
    void SetUp() override {
        ReportDownloadTest::SetUp();
        if (HasFatalFailure()) return;
        TypeLogon("25", "Deal@025");
        ASSERT_TRUE(LoggedOn());
        // The broadcast channel the host's "CO" stream reaches.
        broadcast.Open(host);
    }
    void TearDown() override {
        broadcast.Close();
        ReportDownloadTest::TearDown();
    }
    // The day: futures[0] quoted only, futures[1] traded, the option quoted only.
    void QuietDay() {
        DealersDay();
        ASSERT_GT(host.PlaceOrder(crossedorders::DealerOrder(option, 1, option.regularLot, 500)), 0);
    }
    // The copy broadcast; the logon line's text once the report window has taken it.
    std::string Broadcast(testhost::BhavKind kind, const testhost::BhavScript& script = {}) {
        const int routed = broadcast.Routed();
        EXPECT_TRUE(host.BroadcastDayBhavCopy(kind, script));
        EXPECT_TRUE(PumpUntil([&] { return broadcast.Routed() > routed; }));
        EXPECT_TRUE(PumpUntil([&] { return logon->GetStatusText().find("Please Wait") == std::string::npos; }));
        platform::PumpMessages();
        return logon->GetStatusText();
    }
    std::string Bhav(const std::string& kinds) const {
        std::string name = Dated(kinds);
        return name.replace(4, 5, "00000");
    }
    static std::vector<std::string> Lines(const std::string& bytes) {
        std::vector<std::string> lines;
        for (size_t at = 0; at < bytes.size();) {
            size_t end = bytes.find("\r\n", at);
            if (end == std::string::npos) end = bytes.size();
            lines.push_back(bytes.substr(at, end - at));
            at = end + 2;
        }
        return lines;
    }
    static size_t Count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    // Another member's spread of the two futures rests; the dealer's meets it at a difference of 2.50.
    void TradeSpread(int32_t contracts) {
        testhost::OrderSpec first = crossedorders::DealerOrder(futures[0], 1, contracts, 0);
        testhost::OrderSpec second = crossedorders::DealerOrder(futures[1], 2, contracts, 0);
        const testhost::Bytes resting = testhost::BuildSpreadRequest(
            2100, {crossedorders::CounterOrder(first), crossedorders::CounterOrder(second)}, 250);
        ASSERT_GT(host.PlaceSpread(resting, 7), 0);
        ASSERT_GT(host.PlaceSpread(testhost::BuildSpreadRequest(2100, {first, second}, 250), 25), 0);
    }
    // Dealer 25's BstRptPrint on the derivatives market; nullptr: no settings at all.
    static void StoreBroadcastPrint(const char* value) {
        const std::string key = CAppRegistry::MarketUserPath(1) + "\\25";
        RegDeleteKey(HKEY_CURRENT_USER, key.c_str());
        if (value == nullptr) return;
        int32_t flags[4] = {1, 1, 1, std::atoi(value)};
        ASSERT_EQ(CAppRegistry().WriteUserConfiguration(flags, "25", 1), 1);
    }
    // The drawn documents since `from`, and the texts of a page, top to bottom.
    std::vector<platform::RecordedDocument> Drawn(size_t from) const {
        std::vector<platform::RecordedDocument> out;
        const auto docs = recorder->Documents();
        for (size_t i = from; i < docs.size(); ++i)
            if (!docs[i].raw) out.push_back(docs[i]);
        return out;
    }
    static std::vector<std::string> Texts(const std::vector<platform::RecordedText>& page) {
        std::vector<std::string> out;
        for (const auto& t : page) out.push_back(t.text);
        return out;
    }
    static const platform::RecordedText* Find(const std::vector<platform::RecordedText>& page, const std::string& what) {
        for (const auto& t : page)
            if (t.text.find(what) != std::string::npos) return &t;
        return nullptr;
    }
    testhost::ContractLine option;
    int extraFutures = 0;
    std::vector<testhost::ContractLine> extra;
    mwtest::CLoopbackBroadcast broadcast;
};

// Twelve futures before the break: the printed report turns the page after the twelfth row.
class TwelveFuturesTest : public StatisticsReportTest {
protected:
    TwelveFuturesTest() { extraFutures = 12; }
};

TEST_F(TwelveFuturesTest, ThePrintedReportTurnsThePageAfterTheRowsBeforeTheBreak) {
    StoreBroadcastPrint("1");
    for (const testhost::ContractLine& future : extra)
        ASSERT_GT(host.PlaceOrder(crossedorders::DealerOrder(future, 1, future.regularLot, 9000)), 0);
    ASSERT_GT(host.PlaceOrder(crossedorders::DealerOrder(option, 1, option.regularLot, 500)), 0);
    EXPECT_EQ(Broadcast(testhost::BhavKind::Statistics), "Bhav copy broadcasted successfully.");
    auto* object = dynamic_cast<CFOReport*>(report->GetReport(1));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_nRowsBeforeBreak, 12);
    const auto drawn = Drawn(0);
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].pages.size(), 2u);
    auto rows = [&](const std::vector<platform::RecordedText>& page) {
        int n = 0;
        for (const auto& t : page)
            if (t.text.size() > 20 && t.text.substr(1, 6) == extra[0].instrument.substr(0, 6)) ++n;
        return n;
    };
    EXPECT_EQ(rows(drawn[0].pages[0]), 12);
    EXPECT_EQ(drawn[0].pages[0].back().text.find("TOTAL TRADED VALUE IN Lacs (NORMAL MARKET) :"), 0u);
    const auto& second = drawn[0].pages[1];
    ASSERT_NE(Find(second, "PAGE        :   2"), nullptr);
    ASSERT_NE(Find(second, option.optionType), nullptr);
    EXPECT_NE(Find(second, "GRAND TOTAL QUANTITY  :"), nullptr);
}

// A day with many contracts quoted: the copy comes in more datagrams, none longer than the
// terminal reads, so its end arrives and the copy is published with a line for every contract.
class ManyFuturesTest : public StatisticsReportTest {
protected:
    ManyFuturesTest() { extraFutures = 90; }
};

TEST_F(ManyFuturesTest, TheWholeCopyArrivesAndIsPublished) {
    for (size_t i = 0; i < extra.size(); ++i) {
        const testhost::ContractLine& future = extra[i];
        // Each traded at its own price and size, so the figures of the copy differ line to line.
        const int32_t price = 9000 + static_cast<int32_t>(i * 37 % 800) * 5;
        const testhost::OrderSpec buy = crossedorders::DealerOrder(future, 1, future.regularLot * (1 + i % 7), price);
        ASSERT_GT(host.PlaceOrder(buy), 0);
        ASSERT_GT(host.PlaceOrder(crossedorders::CounterOrder(buy)), 0);
    }
    EXPECT_EQ(Broadcast(testhost::BhavKind::Statistics), "Bhav copy broadcasted successfully.");
    EXPECT_EQ(Lines(FileBytes(Folder() / Bhav("MD"))).size(), extra.size());
    EXPECT_FALSE(FileBytes(Folder() / "TRPT0000.A04").empty());
}

TEST_F(StatisticsReportTest, TheDaysMarketStatisticsWithTheirBreakTotalsAndNotes) {
    QuietDay();
    EXPECT_EQ(Broadcast(testhost::BhavKind::Statistics), "Bhav copy broadcasted successfully.");
    // The host's header user type is 0: the dealer's letter.
    const std::string report = FileBytes(Folder() / Bhav("MS"));
    const std::vector<std::string> data = Lines(FileBytes(Folder() / Bhav("MD")));
    ASSERT_EQ(data.size(), 3u);  // both futures, then the option
    for (const std::string& line : data) EXPECT_EQ(line.size(), 154u) << line;

    // The traded future: 120.00 all day, one lot; the value in lacs.
    const testhost::ContractLine& traded = futures[1];
    const std::string lot = std::to_string(traded.regularLot);
    auto field = [](const std::string& line, size_t at, size_t width) { return line.substr(at, width); };
    const std::string& row = data[1];
    EXPECT_EQ(field(row, 0, 8), "NORMAL ,");
    EXPECT_EQ(field(row, 8, 7), traded.instrument + std::string(7 - traded.instrument.size(), ' '));
    EXPECT_EQ(field(row, 28, 11), CReport::DateText(traded.expiry));
    EXPECT_EQ(field(row, 40, 11), std::string(11, ' '));  // no strike for a future
    EXPECT_EQ(field(row, 56, 10), " 100.00   ");          // yesterday's close
    EXPECT_EQ(field(row, 67, 10), " 120.00   ");          // open
    EXPECT_EQ(field(row, 111, 10), "   " + std::string(6 - lot.size(), ' ') + lot + " ");
    char value[32];
    std::snprintf(value, sizeof value, "%10.2f", 12000.0 * traded.regularLot * 100.0 / 1e9);
    EXPECT_EQ(field(row, 122, 10), value);
    // The quoted future and the option (same symbol) did not trade: "*" on their line 1, one footnote.
    EXPECT_EQ(field(data[2], 16, 11), option.symbol + std::string(11 - option.symbol.size(), ' '));
    EXPECT_EQ(field(data[2], 40, 11), "1000.00    ");
    EXPECT_EQ(field(data[2], 52, 3), "CE ");
    const std::vector<std::string> lines = Lines(report);
    size_t marked = 0;
    for (const std::string& l : lines)
        if (!l.empty() && l[0] == '*' && l.find(option.symbol) != std::string::npos) ++marked;
    EXPECT_EQ(marked, 2u);
    EXPECT_EQ(Count(report, "* Indicates that the specified contract has not traded today."), 1u);
    // The 'D' break between the futures and the options: the group's totals on both sides.
    EXPECT_EQ(Count(report, "TOTAL TRADED QTY  (NORMAL MARKET) :"), 2u);
    EXPECT_EQ(Count(report, "TOTAL TRADED VALUE IN Lacs (NORMAL MARKET) :"), 2u);
    const size_t grand = report.find("GRAND TOTAL QUANTITY  :");
    ASSERT_NE(grand, std::string::npos);
    char quantity[16];
    std::snprintf(quantity, sizeof quantity, "%9.0f", static_cast<double>(traded.regularLot));
    EXPECT_EQ(report.substr(grand + 65, 9), quantity);
    EXPECT_NE(report.find("GRAND TOTAL VALUE (in Lacs) :"), std::string::npos);
    EXPECT_NE(report.find(CReport::LoadText(65418)), std::string::npos);
    EXPECT_NE(report.find(CReport::LoadText(65419)), std::string::npos);
    EXPECT_EQ(FileBytes(Folder() / "TRPT0000.A04"), report);

    // The footnote was written: the next copy, of a day on which everything traded, has none.
    ASSERT_GT(host.PlaceOrder(crossedorders::CounterOrder(
                  crossedorders::DealerOrder(futures[0], 1, futures[0].regularLot, 9000))), 0);
    ASSERT_GT(host.PlaceOrder(crossedorders::CounterOrder(crossedorders::DealerOrder(option, 1, option.regularLot, 500))), 0);
    EXPECT_EQ(Broadcast(testhost::BhavKind::Statistics), "Bhav copy broadcasted successfully.");
    EXPECT_EQ(Count(FileBytes(Folder() / Bhav("MS")), "* Indicates"), 0u);
}

TEST_F(StatisticsReportTest, TheSpreadStatisticsOfTheSpreadBooksDay) {
    ASSERT_NO_FATAL_FAILURE(TradeSpread(futures[0].regularLot));
    EXPECT_EQ(Broadcast(testhost::BhavKind::SpreadStatistics), "Spread Bhav copy broadcasted successfully.");
    const std::vector<std::string> data = Lines(FileBytes(Folder() / Bhav("SMD")));
    ASSERT_EQ(data.size(), 1u);
    ASSERT_EQ(data[0].size(), 158u);
    // The contracts-traded field is the line's last ten characters.
    const std::string lot = std::to_string(futures[0].regularLot);
    EXPECT_EQ(data[0].substr(148), "   " + std::string(6 - lot.size(), ' ') + lot + " ");
    const std::string report = FileBytes(Folder() / Bhav("SMS"));
    EXPECT_NE(report.find("GRAND TOTAL QUANTITY  :"), std::string::npos);
    EXPECT_EQ(FileBytes(Folder() / "TRPT0000.A08"), report);
}

TEST_F(StatisticsReportTest, ACountClaimingMoreIsClampedAndAShortPartIsNotPublished) {
    QuietDay();
    testhost::BhavScript claim;
    claim.claimMore = 4;
    EXPECT_EQ(Broadcast(testhost::BhavKind::Statistics, claim), "Bhav copy broadcasted successfully.");
    EXPECT_EQ(Lines(FileBytes(Folder() / Bhav("MD"))).size(), 3u);
    const std::string published = FileBytes(Folder() / "TRPT0000.A04");
    ASSERT_FALSE(published.empty());

    testhost::BhavScript shortPart;
    shortPart.countOff = true;
    EXPECT_EQ(Broadcast(testhost::BhavKind::Statistics, shortPart), "Bhav copy received incomplete.Contact Support.");
    EXPECT_EQ(FileBytes(Folder() / "TRPT0000.A04"), published);
}

// The broadcast print question as the dealer's settings leave it, and the printed report.
// The copy's header lost on the way: its records and trailer come, nothing is published, and
// the dealer is told the copy is incomplete, not that it was broadcast successfully.
TEST_F(StatisticsReportTest, ACopyWhoseHeaderIsLostIsReportedIncomplete) {
    QuietDay();
    testhost::BhavScript lost;
    lost.noHeader = true;
    EXPECT_EQ(Broadcast(testhost::BhavKind::Statistics, lost), "Bhav copy received incomplete.Contact Support.");
    EXPECT_FALSE(fs::exists(Folder() / "TRPT0000.A04"));
    // The next copy, whole, is published and said to be.
    EXPECT_EQ(Broadcast(testhost::BhavKind::Statistics), "Bhav copy broadcasted successfully.");
    EXPECT_FALSE(FileBytes(Folder() / "TRPT0000.A04").empty());
}

TEST_F(StatisticsReportTest, TheBroadcastPrintQuestionAndThePrintedReport) {
    QuietDay();
    const struct {
        const char* stored;  // BstRptPrint; nullptr: no settings
        bool dialog;
        bool printed;
    } cases[] = {{"0", false, false}, {"1", false, true}, {nullptr, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(nothing stored)");
        StoreBroadcastPrint(c.stored);
        const size_t before = recorder->Documents().size();
        std::string prompt;
        const bool asked = modaltest::WithModalDialog<CPrintSelector>(
            [&] { EXPECT_EQ(Broadcast(testhost::BhavKind::Statistics), "Bhav copy broadcasted successfully."); },
            [&](CPrintSelector& selector) { prompt = SaveAndPrint(selector); });
        EXPECT_EQ(asked, c.dialog);
        if (c.dialog) {
            EXPECT_EQ(prompt, "Do you want to print Broadcast Reports ?");
        }
        const auto drawn = Drawn(before);
        const auto docs = recorder->Documents();
        ASSERT_EQ(docs.size() - before, c.printed ? 1u : 0u);
        // Published whether printed or not.
        const std::string report = FileBytes(Folder() / Bhav("MS"));
        EXPECT_EQ(FileBytes(Folder() / "TRPT0000.A04"), report);
        if (!c.printed) continue;
        // Drawn on the printer itself (its own port, no output file) and not printed again raw.
        ASSERT_EQ(drawn.size(), 1u);
        const std::string context = recorder->Contexts().back();
        EXPECT_EQ(context, "drvA|PrinterA|LPT1");
        EXPECT_FALSE(docs.back().raw);
        EXPECT_TRUE(std::none_of(fs::directory_iterator(Folder()), fs::directory_iterator(),
                                 [](const fs::directory_entry& e) { return e.path().extension() == ".prn"; }));
        // The 'D' break after the two futures starts the options' page, after the futures' totals.
        ASSERT_EQ(drawn[0].pages.size(), 2u);
        std::vector<platform::RecordedText> page;
        for (const auto& p : drawn[0].pages) page.insert(page.end(), p.begin(), p.end());
        for (const auto& t : page) {
            EXPECT_EQ(t.font.lfHeight, 75);  // 600 dots per inch
            EXPECT_STREQ(t.font.lfFaceName, "Courier New");
        }
        const std::vector<std::string> first = Texts(drawn[0].pages[0]);
        ASSERT_GE(first.size(), 10u);
        EXPECT_EQ(first[0].find("DERIVATIVES EXCHANGE OF THE MEMBERS"), 25u);
        EXPECT_EQ(first[2].find("MARKET STATISTICS REPORT"), 35u);
        EXPECT_EQ(first[3].substr(78, 17), "PAGE        :   1");
        EXPECT_EQ(first.back().find("TOTAL TRADED VALUE IN Lacs (NORMAL MARKET) :"), 0u);
        const std::vector<std::string> second = Texts(drawn[0].pages[1]);
        ASSERT_GE(second.size(), 3u);
        EXPECT_EQ(second[2].substr(78, 17), "PAGE        :   2");
        ASSERT_NE(Find(page, "MARKET :NORMAL"), nullptr);
        // The untraded rows carry "*", the traded future none; the totals, the note, the end.
        size_t marked = 0;
        for (const auto& t : page)
            if (t.text.find(option.symbol) != std::string::npos && t.text[0] == '*') ++marked;
        EXPECT_EQ(marked, 2u);
        const std::string lot = std::to_string(futures[1].regularLot);
        const auto* traded = Find(page, " 120.00");
        ASSERT_NE(traded, nullptr);
        EXPECT_EQ(traded->text[0], ' ');
        const auto* grand = Find(page, "GRAND TOTAL QUANTITY  :");
        ASSERT_NE(grand, nullptr);
        EXPECT_EQ(PrintTrimmed(grand->text.substr(65)), std::string(9 - lot.size(), ' ') + lot);
        ASSERT_NE(Find(page, "GRAND TOTAL VALUE (in Lacs) :"), nullptr);
        ASSERT_NE(Find(page, "* Indicates that the specified contract has not traded today."), nullptr);
        EXPECT_EQ(page.back().text.find("******   END OF MARKET STATISTICS REPORT ******"), 20u);
        // Lines step down the page by the printer's line height.
        EXPECT_LT(page[0].y, page[1].y);
    }
    // "Save" kept the answer.
    CRegistry reg;
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, CAppRegistry::MarketUserPath(1).c_str(), "25", 0));
    EXPECT_EQ(reg.ReadString("BstRptPrint"), "1");
}

TEST_F(StatisticsReportTest, WithoutADefaultPrinterTheReportIsStillPublished) {
    QuietDay();
    StoreBroadcastPrint("1");
    WriteProfileString("windows", "device", "");
    EXPECT_EQ(Broadcast(testhost::BhavKind::Statistics), "Bhav copy broadcasted successfully.");
    const auto boxes = BoxTexts();
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "MS Report cant be printed"), boxes.end());
    EXPECT_EQ(FileBytes(Folder() / "TRPT0000.A04"), FileBytes(Folder() / Bhav("MS")));
    EXPECT_TRUE(recorder->Documents().empty());
}

TEST_F(StatisticsReportTest, ThePrintedSpreadRowKeepsItsContractsTradedWhole) {
    StoreBroadcastPrint("1");
    // A data line cut at 155 characters would print "40".
    const int32_t contracts = futures[0].regularLot * (4000 / futures[0].regularLot);
    ASSERT_EQ(contracts, 4000);
    ASSERT_NO_FATAL_FAILURE(TradeSpread(contracts));
    EXPECT_EQ(Broadcast(testhost::BhavKind::SpreadStatistics), "Spread Bhav copy broadcasted successfully.");
    const auto drawn = Drawn(0);
    ASSERT_EQ(drawn.size(), 1u);
    const auto& page = drawn[0].pages.at(0);
    const auto* row = Find(page, "     4000");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text.substr(97, 9), "     4000");
    ASSERT_NE(Find(page, "******  END OF SPREAD MARKET STATISTICS REPORT  ******"), nullptr);
    EXPECT_NE(Find(page, "SPREAD MARKET STATISTICS REPORT"), nullptr);
    EXPECT_TRUE(fs::exists(Folder() / "TRPT0000.A08"));
}

// Ctrl+R through the frame: the reprint selector over the request files and the published copies.
std::string RowTitleOf(CListCtrl* list, int row) {
    std::string title = list->GetItemText(row, 0);
    while (!title.empty() && title.back() == ' ') title.pop_back();
    return title;
}

class ReprintTest : public StatisticsReportTest {
protected:
    void SetUp() override {
        StatisticsReportTest::SetUp();
        if (HasFatalFailure()) return;
        platform::SetPrintPreviewHook([this](const platform::PrintPreviewRecord& record) {
            previewTitles.push_back(record.title);
            return IDCANCEL;
        });
        // The frame's keys, as the application's message filter passes them on while no modal
        // dialog holds the keyboard.
        platform::SetPreTranslateHook([this](MSG* msg) {
            if (QApplication::activeModalWidget() != nullptr) return false;
            return main->TranslateAccelerator(msg) != FALSE;
        });
    }
    void TearDown() override {
        platform::SetPreTranslateHook({});
        platform::SetPrintPreviewHook({});
        StatisticsReportTest::TearDown();
    }
    bool WithReprint(const std::function<void(CReportReprintDialog&)>& look) {
        return modaltest::WithModalDialog<CReportReprintDialog>(
            [&] {
                dealerkeys::ActivateAsTheWindowManagerWould(main->MainWindow());
                dealerkeys::Press(main->MainWindow(), Qt::Key_R, Qt::ControlModifier);
            },
            [&](CReportReprintDialog& d) {
                look(d);
                Click(d, resources::IDC_RPR_EXIT);
            });
    }
    static CListCtrl* List(CReportReprintDialog& d) {
        return dynamic_cast<CListCtrl*>(d.GetDlgItem(resources::IDC_RPR_LIST));
    }
    static void ClickRow(CReportReprintDialog& d, int row) {
        auto* view = qobject_cast<QTreeView*>(List(d)->GetSafeWidget());
        ASSERT_NE(view, nullptr);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(view->model()->index(row, 0)).center());
        platform::PumpMessages();
    }
    static void Click(CReportReprintDialog& d, int id) {
        CWidgetWnd* button = d.GetDlgItem(id);
        if (button == nullptr || !button->IsWindowEnabled()) return;
        QTest::mouseClick(button->GetSafeWidget(), Qt::LeftButton);
        platform::PumpMessages();
    }
    // The copies edit emptied and the text typed into it.
    static void TypeCopies(CReportReprintDialog& d, const std::string& text) {
        QWidget* edit = d.GetDlgItem(resources::IDC_RPR_COPIES)->GetSafeWidget();
        QTest::mouseDClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromStdString(text));
        platform::PumpMessages();
    }
    static std::string Status(CReportReprintDialog& d) {
        std::string text;
        d.GetDlgItemText(resources::IDC_RPR_STATUS, text);
        return text;
    }
    std::vector<std::string> previewTitles;
};

TEST_F(ReprintTest, CtrlRListsTheStatisticsAndReprintsThemAsOftenAsTheCopiesSay) {
    QuietDay();
    EXPECT_EQ(Broadcast(testhost::BhavKind::Statistics), "Bhav copy broadcasted successfully.");
    EXPECT_EQ(Broadcast(testhost::BhavKind::SpreadStatistics), "Spread Bhav copy broadcasted successfully.");
    ASSERT_TRUE(fs::exists(Folder() / "TRPT00000.RRQ"));
    bool looked = WithReprint([&](CReportReprintDialog& d) {
        CListCtrl* list = List(d);
        ASSERT_EQ(list->GetItemCount(), 2);
        EXPECT_EQ(list->GetItemText(0, 1), "1");
        EXPECT_EQ(list->GetItemText(1, 1), "1");
        // "SPREAD MARKET STATISTICS REPORT" whole, not "SPREAD MARKET STA...".
        for (const std::string& cut : gridfit::CutListColumns(list, "reprint list")) ADD_FAILURE() << cut;
        // Both downloaded today: their date and time from the shared request file.
        for (int row : {0, 1}) {
            EXPECT_EQ(list->GetItemText(row, 2), CReport::DateText(testhost::HostNow())) << row;
            EXPECT_EQ(list->GetItemText(row, 3).size(), 8u) << row;
        }
        EXPECT_FALSE(d.GetDlgItem(resources::IDC_RPR_REPRINT)->IsWindowEnabled());
        // Row 1: 10 refused, 3 taken.
        ClickRow(d, 1);
        EXPECT_TRUE(d.GetDlgItem(resources::IDC_RPR_CHANGE)->IsWindowEnabled());
        d.SetDlgItemText(resources::IDC_RPR_COPIES, "9");
        TypeCopies(d, "3");
        EXPECT_EQ(d.GetDlgItem(resources::IDC_RPR_COPIES)->GetWindowTextString(), "3");
        Click(d, resources::IDC_RPR_CHANGE);
        EXPECT_EQ(list->GetItemText(1, 1), "3");
        EXPECT_FALSE(d.GetDlgItem(resources::IDC_RPR_CHANGE)->IsWindowEnabled());
        // Row 0: copies 0 prints nothing.
        ClickRow(d, 0);
        TypeCopies(d, "0");
        Click(d, resources::IDC_RPR_CHANGE);
        Click(d, resources::IDC_RPR_REPRINT);
        EXPECT_EQ(Status(d), "Printing not done as number Of copies for the selected report is 0 ");
        EXPECT_TRUE(previewTitles.empty());
    });
    EXPECT_TRUE(looked);
    // Exit kept row 1's copies in slot 7 of the dealer's request file.
    std::ifstream rrq(Folder() / "TRPT00025.RRQ", std::ios::binary);
    std::vector<uint8_t> record((std::istreambuf_iterator<char>(rrq)), std::istreambuf_iterator<char>());
    ASSERT_EQ(record.size(), 2164u);
    EXPECT_EQ(record[4 + 7 * FORequestLayout().entrySize + kRrqCopiesOffset], '3');

    // The print view's last job, another window's, had headings and an end text of its own.
    CPrintView& view = CPrintView::Get();
    view.m_Lines = {"OTHER TITLE", "OTHER END TEXT", "OTHER COLUMNS", "other line"};
    view.OnCommand(ID_FILE_PRINT_DIRECT, nullptr);
    const size_t printed = recorder->Documents().size();

    looked = WithReprint([&](CReportReprintDialog& d) {
        CListCtrl* list = List(d);
        EXPECT_EQ(list->GetItemText(1, 1), "3");
        // The edit takes one character: "10" typed is 1. A sign is no number: the framework's
        // message, nothing changes. 3 then reprints row 1 three times.
        ClickRow(d, 1);
        TypeCopies(d, "10");
        EXPECT_EQ(d.GetDlgItem(resources::IDC_RPR_COPIES)->GetWindowTextString(), "1");
        TypeCopies(d, "-");
        Click(d, resources::IDC_RPR_CHANGE);
        EXPECT_FALSE(BoxTexts().empty());
        EXPECT_EQ(list->GetItemText(1, 1), "3");
        TypeCopies(d, "3");
        Click(d, resources::IDC_RPR_REPRINT);
        // Three copies drawn on the default printer, not three previews; each under its own
        // title, with the report's lines and nothing of the view's last job.
        EXPECT_TRUE(previewTitles.empty());
        const auto docs = recorder->Documents();
        ASSERT_EQ(docs.size(), printed + 3);
        const std::string report = FileBytes(Folder() / "TRPT0000.A08");
        const std::string firstLine = report.substr(0, report.find("\r\n"));
        for (size_t i = printed; i < docs.size(); ++i) {
            EXPECT_EQ(docs[i].name, "SPREAD MARKET STATISTICS REPORT");
            EXPECT_FALSE(docs[i].raw);
            bool title = false, body = false;
            for (const auto& page : docs[i].pages)
                for (const auto& t : page) {
                    EXPECT_EQ(t.text.find("OTHER"), std::string::npos) << t.text;
                    title = title || t.text == "SPREAD MARKET STATISTICS REPORT";
                    body = body || (!firstLine.empty() && t.text.rfind(firstLine.substr(0, 40), 0) == 0);
                }
            EXPECT_TRUE(title);
            EXPECT_TRUE(body);
        }
        EXPECT_EQ(Status(d), RowTitleOf(list, 1) + " report has been spooled for Printing");
        EXPECT_FALSE(fs::exists(Folder() / "ReprintSpool.tmp"));
        // A published copy that is gone.
        fs::remove(Folder() / "TRPT0000.A04");
        ClickRow(d, 0);
        TypeCopies(d, "2");
        Click(d, resources::IDC_RPR_CHANGE);
        Click(d, resources::IDC_RPR_REPRINT);
        EXPECT_EQ(Status(d), "File for Printing Not Found");
        EXPECT_EQ(recorder->Documents().size(), printed + 3);
    });
    EXPECT_TRUE(looked);
}

// The interactive print question after the dealer's whole download through "&Report".
class InteractivePrintTest : public ReportDownloadTest {
protected:
    // The download; answer() clicks in the print selector when it asks. True when it asked.
    bool DownloadAsking(const std::function<void(CPrintSelector&)>& answer) {
        bool asked = false;
        const bool looked = modaltest::WithModalDialog<CReportStatDialog>(
            [&] {
                PressReport(reportPassword);
                PumpUntil([&] { return DownloadEnded(logon->GetStatusText()); });
            },
            [&](CReportStatDialog& dialog) {
                auto done = [&] { return !dialog.IsBusy() && report->GetReport(1)->GetFlag(2) == 0; };
                asked = modaltest::WithModalDialog<CPrintSelector>([&] { PumpUntil(done); }, answer);
                EXPECT_TRUE(PumpUntil(done));
                QTest::keyClick(dialog.GetSafeWidget(), Qt::Key_Return);
            });
        EXPECT_TRUE(looked);
        return asked;
    }
};

TEST_F(InteractivePrintTest, TheStoredChoiceOrTheSelectorDecidesWhatIsPrinted) {
    DealersDay();
    const std::string key = CAppRegistry::MarketUserPath(1) + "\\25";
    const struct {
        const char* stored;  // IntRptPrint; nullptr: no settings
        bool dialog;
        bool printed;
    } cases[] = {{"0", false, false}, {nullptr, true, true}, {"1", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(nothing stored)");
        RegDeleteKey(HKEY_CURRENT_USER, key.c_str());
        if (c.stored != nullptr) {
            int32_t flags[4] = {1, 1, std::atoi(c.stored), 0};
            ASSERT_EQ(CAppRegistry().WriteUserConfiguration(flags, "25", 1), 1);
        }
        const size_t before = recorder->Documents().size();
        std::string prompt;
        const bool asked = DownloadAsking([&](CPrintSelector& selector) { prompt = SaveAndPrint(selector); });
        EXPECT_EQ(asked, c.dialog);
        if (c.dialog) {
            EXPECT_EQ(prompt, "Do you want to print Interactive Reports ?");
        }
        const auto docs = recorder->Documents();
        if (!c.printed) {
            EXPECT_EQ(docs.size(), before);
            continue;
        }
        // The finished sections raw on the spooler: the trades among them, byte for byte.
        ASSERT_GT(docs.size(), before);
        bool trades = false;
        for (size_t i = before; i < docs.size(); ++i)
            if (docs[i].raw && docs[i].name == "TRADES DONE TODAY REPORT") trades = docs[i].data == FileBytes(Folder() / Dated("TD"));
        EXPECT_TRUE(trades);
    }
    CRegistry reg;
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, CAppRegistry::MarketUserPath(1).c_str(), "25", 0));
    EXPECT_EQ(reg.ReadString("IntRptPrint"), "1");
}

}  // namespace
