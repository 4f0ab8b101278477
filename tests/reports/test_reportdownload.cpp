// A dealer's report download as it runs in the terminal: the logon window's "&Report" pressed
// with Enter, the report connection's X.25 call to the test host, the host's reports stored,
// acknowledged and replayed into the derivatives report object when the host clears the circuit,
// the "Reports Download Status" dialog, the files in the reports folder and the printouts.
#include "tests/reports/report_download_fixture.h"

using namespace reporttest;

namespace {

TEST_F(ReportDownloadTest, ADealersDownloadFromTheReportButtonToTheFilesAndPrintouts) {
    DealersDay();
    std::string shownWhileDownloading;
    Download([&](CReportStatDialog& dialog) {
        shownWhileDownloading = logon->GetStatusText();
        EXPECT_EQ(DialogText(dialog, resources::IDC_REPORT_MARKET), "DERIVATIVES MARKET (FO)");
        EXPECT_EQ(DialogText(dialog, resources::IDC_REPORT_USER_ID), "  25");
        EXPECT_EQ(DialogText(dialog, resources::IDC_REPORT_MEMBER_ID), "M0001");
        EXPECT_EQ(DialogText(dialog, resources::IDC_REPORT_STATUS_TEXT), kTextReportsFinished);
        // Reports with records are ticked; those without only finish.
        EXPECT_TRUE(dialog.IsDlgButtonChecked(resources::IDC_REPORT_OPEN_ORDERS));
        EXPECT_TRUE(dialog.IsDlgButtonChecked(resources::IDC_REPORT_TRADES));
        EXPECT_TRUE(dialog.IsDlgButtonChecked(resources::IDC_REPORT_ORDER_LOG));
        EXPECT_FALSE(dialog.IsDlgButtonChecked(resources::IDC_REPORT_SPREAD_ORDER_LOG));
        EXPECT_TRUE(dialog.GetDlgItem(IDOK)->IsWindowEnabled());
    });
    EXPECT_EQ(shownWhileDownloading, "Downloading reports in Dir:C:\\ZortCOData-KWL\\COReports.Please Wait....");
    EXPECT_EQ(logon->GetStatusText(), "Reports downloaded successfully.");

    // One X.25 call with the report call data; the request, then one acknowledgement per report.
    const auto calls = host.XotCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(std::string(calls[0].userData.begin(), calls[0].userData.end()), "ZORTCO_rpt");
    std::vector<int> acknowledged;
    for (const auto& f : host.Received()) {
        if (!f.report) continue;
        if (f.body.size() == 40) acknowledged.push_back(f.Code());
        else EXPECT_EQ(f.Code(), 1900);
    }
    EXPECT_EQ(acknowledged, (std::vector<int>{1821, 1824, 1827, 1992, 1993}));
    EXPECT_TRUE(PumpUntil([&] { return !host.IsXotConnected(testhost::XotCircuit::Report); }));

    // replay.sto: one 512-byte record per message (open orders, order log and trades H R T, two H T).
    EXPECT_EQ(fs::file_size(CReportWnd::StorePath(1)), 13u * 512u);

    // The five sections' files under their dated names, published as TRPT00025.A0n.
    for (const char* kinds : {"OO", "OD", "OL", "LD", "TD", "TT", "SPL", "SLD", "SPT", "STT"})
        EXPECT_TRUE(fs::exists(Folder() / Dated(kinds))) << kinds;
    for (const char* ext : {"A01", "A02", "A03", "A06", "A07"}) {
        const fs::path copy = Folder() / (std::string("TRPT00025.") + ext);
        EXPECT_TRUE(fs::exists(copy)) << ext;
    }
    EXPECT_FALSE(fs::exists(Folder() / "TRPT00025.A04"));
    EXPECT_EQ(FileBytes(Folder() / "TRPT00025.A01"), FileBytes(Folder() / Dated("OO")));

    // The spread order log without records, byte for byte: a page heading and the no-records line.
    char date[16] = {};
    CUtility::FormatDateTimeText(testhost::HostNow(), date, nullptr, TRUE);
    const std::string spreadLog = FileBytes(Folder() / Dated("SPL"));
    const std::string expected =
        Line({}) + Line({{30, "SPREAD ORDER LOG REPORT"}}) +
        Line({{0, "TM ID  :"}, {12, "M0001"}, {50, "PAGE        :"}, {64, "1"}}) +
        Line({{0, "TM NAME:"}, {12, std::string("MEMBER M0001")}, {50, "REPORT DATE :"}, {64, date}}) +
        Line({{0, "USER ID:"}, {12, "25  "}, {17, "DEALER"}}) + Line({}) +
        Line({{0, "ORDER NO       B/S (OPEN/CLOSE)1 (OPEN/CLOSE)2  QTY     BAL QTY     PRICE DIFF"}}) +
        Line({{0, "PARTCPT     PRO/CLI  A/C No   TIME    SP TERM   MF QTY  ORD DUR  TRIG PRICE"}}) +
        Line({{0, "DISCL QTY  DISPL QTY      ACTIVITY   (COVERED/UNCOVERED)1 (COVERED/UNCOVERED)2"}}) +
        Line({{0, "CXL/MOD DEALER  REMARKS"}}) + Line({}) +
        Line({{0, "BRANCH ID:"}}) + Line({{0, "DEALER ID:"}, {12, "25   "}}) + Line({}) +
        "****** NO SPREAD ORDER LOG RECORDS FOR THIS REPORT ******\r\n";
    EXPECT_EQ(spreadLog, expected);
    // The open orders: the branch and dealer of its first record, its end line; CR LF only.
    const std::string openOrders = FileBytes(Folder() / Dated("OO"));
    EXPECT_NE(openOrders.find(Line({{0, "BRANCH ID:"}, {12, "1  "}})), std::string::npos);
    EXPECT_NE(openOrders.find(Line({{0, "DEALER ID:"}, {12, "25   "}})), std::string::npos);
    EXPECT_NE(openOrders.find("******   END OF OPEN ORDER  REPORT ******"), std::string::npos);
    for (size_t at = openOrders.find('\n'); at != std::string::npos; at = openOrders.find('\n', at + 1))
        ASSERT_EQ(openOrders[at - 1], '\r') << at;
    EXPECT_FALSE(fs::exists(Folder() / (Dated("OO") + ".part")));

    // The request file: the interactive reports' times.
    std::ifstream rrq(Folder() / "TRPT00025.RRQ", std::ios::binary);
    std::vector<uint8_t> record((std::istreambuf_iterator<char>(rrq)), std::istreambuf_iterator<char>());
    ASSERT_EQ(record.size(), 2164u);
    for (int slot : {0, 1, 2, 4, 5}) EXPECT_GT(GetRequestTime(FORequestLayout(), record.data(), slot), 0) << slot;
    for (int slot : {3, 6, 7}) EXPECT_EQ(GetRequestTime(FORequestLayout(), record.data(), slot), 0) << slot;
    EXPECT_FALSE(fs::exists(Folder() / "temp.rrq"));

    // Printed: the complete sections with records, trades first.
    const auto docs = recorder->Documents();
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_EQ(docs[0].name, "TRADES DONE TODAY REPORT");
    EXPECT_EQ(docs[1].name, "ORDER LOG REPORT");
    EXPECT_EQ(docs[2].name, "OPEN ORDERS REPORT");
    EXPECT_EQ(docs[2].data, openOrders);
}

TEST_F(ReportDownloadTest, AReportCountedOneShortIsNotPublishedAndAsksBeforePrinting) {
    DealersDay();
    Download([](CReportStatDialog&) {});
    const std::string published = FileBytes(Folder() / "TRPT00025.A03");
    const std::string dated = FileBytes(Folder() / Dated("TD"));
    ASSERT_FALSE(published.empty());
    const size_t printed = recorder->Documents().size();

    // The next download's trades (one trade more) come with a trailer one short.
    TradeOnceMore();
    host.SetReportScript({.countOneShort = true});
    boxAnswer = IDNO;
    Download([&](CReportStatDialog&) {
        EXPECT_TRUE(AllIntact());  // set again after the done event
    });
    // Exactly that report was incomplete: asked about, not printed; the order log and the open
    // orders printed.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"\n Trades Done Today Report Not Complete\n                   -- "
                                                    "Contact Support\n\n\n Continue Printing Anyway ?"}));
    const auto docs = recorder->Documents();
    ASSERT_EQ(docs.size(), printed + 2);
    EXPECT_EQ(docs[printed].name, "ORDER LOG REPORT");
    EXPECT_EQ(docs.back().name, "OPEN ORDERS REPORT");
    // What was published stays; the incomplete report waits in its work file.
    EXPECT_EQ(FileBytes(Folder() / "TRPT00025.A03"), published);
    EXPECT_EQ(FileBytes(Folder() / Dated("TD")), dated);
    EXPECT_TRUE(fs::exists(Folder() / (Dated("TD") + ".part")));
    EXPECT_NE(FileBytes(Folder() / "TRPT00025.A01"), "");
}

TEST_F(ReportDownloadTest, TheStoreIsWrittenInBatchesAndTruncatedByTheNextDownload) {
    // 200 messages in the open orders: 127 written as they come, the rest at the clear.
    host.SetReportScript({.holdClear = true, .extraMessages = 198});
    Download(
        [&](CReportStatDialog&) {
            EXPECT_EQ(report->RecordsWritten(), 208);
            EXPECT_EQ(fs::file_size(CReportWnd::StorePath(1)), 208u * 512u);
        },
        [&](CReportStatDialog&) {
            ASSERT_TRUE(PumpUntil([&] { return host.ReportAcknowledgements() == 5; }));
            EXPECT_EQ(report->RecordsWritten(), 127);
            EXPECT_EQ(fs::file_size(CReportWnd::StorePath(1)), 127u * 512u);
            ASSERT_TRUE(host.ClearXotCall(testhost::XotCircuit::Report, 0, 0));
        });
    // The next download begins the store anew.
    host.SetReportScript({});
    Download([&](CReportStatDialog&) { EXPECT_EQ(fs::file_size(CReportWnd::StorePath(1)), 10u * 512u); });

    // A done event without a download replays nothing.
    const size_t printed = recorder->Documents().size();
    fs::remove(Folder() / Dated("OO"));
    report->SendMessage(WM_REPORT_EVENT, 0, 0);
    EXPECT_FALSE(fs::exists(Folder() / Dated("OO")));
    EXPECT_EQ(recorder->Documents().size(), printed);

    // Without a report drive the store lies under the log drive.
    gApp.m_Config[1].SetField("ReportDrive", "");
    gApp.m_Config[1].SetField("LogDrive", "D");
    Download([](CReportStatDialog&) {});
    EXPECT_EQ(CReportWnd::StorePath(1), (home.path() / "data" / "D" / "ZortCOData-KWL" / "COReports" / "replay.sto").string());
    EXPECT_EQ(fs::file_size(CReportWnd::StorePath(1)), 10u * 512u);
}

TEST_F(ReportDownloadTest, AStoreThatCannotBeReadBackEndsTheDownloadWithItsText) {
    host.SetReportScript({.holdClear = true});
    Download(
        [&](CReportStatDialog& dialog) {
            EXPECT_EQ(DialogText(dialog, resources::IDC_REPORT_STATUS_TEXT), kTextReportsNotReadable);
            EXPECT_TRUE(dialog.GetDlgItem(IDOK)->IsWindowEnabled());
        },
        [&](CReportStatDialog&) {
            ASSERT_TRUE(PumpUntil([&] { return host.ReportAcknowledgements() == 5; }));
            // The store gone and a folder in its place.
            fs::remove(CReportWnd::StorePath(1));
            fs::create_directory(CReportWnd::StorePath(1));
            ASSERT_TRUE(host.ClearXotCall(testhost::XotCircuit::Report, 0, 0));
        });
    EXPECT_FALSE(fs::exists(Folder() / Dated("OO")));
    EXPECT_EQ(logon->GetStatusText(), "Reports download incomplete: stored reports could not be read.");
}

TEST_F(ReportDownloadTest, NothingIsStoredWithoutAnAcceptedRequestOrAWritableFolder) {
    // A refused report logon: its text, no download.
    PressReport("Wrong#25");
    ASSERT_TRUE(PumpUntil([&] { return logon->GetStatusText() == "Invalid Password "; }));
    EXPECT_FALSE(fs::exists(CReportWnd::StorePath(1)));

    // A report from the trading connection is not the report connection's: released.
    Bytes header = testhost::BuildHostMessage(1821, 108);
    header[40] = 'H';
    WriteBE32(header.data() + 78, 25);
    TypeLogon("25", "Deal@025");
    ASSERT_TRUE(LoggedOn());
    ASSERT_TRUE(host.SendHostMessage(header));
    platform::PumpMessages();
    EXPECT_TRUE(PumpUntil([&] { return report->GetReport(1)->m_bIntact[kIntactOpenOrders] == 0; }));
    EXPECT_FALSE(fs::exists(CReportWnd::StorePath(1)));
}

TEST_F(ReportDownloadTest, AStoreFolderThatCannotBeMadeSaysSoOnceAndDropsTheRestOfTheDownload) {
    // A file where the reports folder should be.
    fs::create_directories(home.path() / "data" / "C");
    std::ofstream(home.path() / "data" / "C" / "ZortCOData-KWL") << "x";
    PressReport();
    ASSERT_TRUE(PumpUntil([&] { return host.ReportAcknowledgements() == 5; }));
    ASSERT_TRUE(PumpUntil([&] { return report->GetReport(1)->GetFlag(2) == 0; }));
    // One box, not one nested in the last for each message that came while it was up.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error Storing Data.Quitting.."});
    EXPECT_EQ(report->MessagesStored(), 0);
    EXPECT_EQ(logon->GetStatusText(), "Reports download incomplete: reports could not be stored.");
}

TEST_F(ReportDownloadTest, TheStatusDialogsEventsAndKeys) {
    host.SetReportScript({.holdClear = true});
    Download([](CReportStatDialog&) {},
             [&](CReportStatDialog& dialog) {
                 // Busy: Escape and the close box do nothing.
                 QTest::keyClick(dialog.GetSafeWidget(), Qt::Key_Escape);
                 dialog.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
                 platform::PumpMessages();
                 EXPECT_TRUE(dialog.GetSafeWidget()->isVisible());
                 EXPECT_FALSE(dialog.GetDlgItem(IDOK)->IsWindowEnabled());
                 const struct {
                     int16_t market;
                     int kind;
                     int onlyFinished;
                     int box;  // ticked afterwards, 0 none
                 } events[] = {{0, 4, 0, 0}, {0, 5, 0, 0}, {1, 2, 1, 0}, {1, 3, 0, resources::IDC_REPORT_TRADES},
                               {1, 3, 0, resources::IDC_REPORT_TRADES}, {1, 5, 0, resources::IDC_REPORT_SPREAD_TRADES}};
                 for (const auto& e : events) {
                     SCOPED_TRACE(e.kind);
                     dialog.SetMarket(e.market);
                     dialog.SendMessage(WM_REPORT_EVENT, static_cast<WPARAM>(e.kind), e.onlyFinished);
                     EXPECT_FALSE(dialog.IsBusy());
                     EXPECT_TRUE(dialog.GetDlgItem(IDOK)->IsWindowEnabled());
                     int ticked = 0;
                     for (int id : {resources::IDC_REPORT_OPEN_ORDERS, resources::IDC_REPORT_ORDER_LOG,
                                    resources::IDC_REPORT_TRADES, resources::IDC_REPORT_SPREAD_ORDER_LOG,
                                    resources::IDC_REPORT_SPREAD_TRADES})
                         ticked += dialog.IsDlgButtonChecked(id) ? 1 : 0;
                     EXPECT_EQ(ticked, e.box == resources::IDC_REPORT_SPREAD_TRADES ? 2 : e.box != 0 ? 1 : 0);
                 }
                 dialog.SetMarket(1);
                 ASSERT_TRUE(PumpUntil([&] { return host.ReportAcknowledgements() == 5; }));
                 ASSERT_TRUE(host.ClearXotCall(testhost::XotCircuit::Report, 0, 0));
             });
    // Not busy any more, Enter acted as OK: the logon line and the connection closed.
    EXPECT_EQ(logon->GetStatusText(), "Reports downloaded successfully.");
    EXPECT_TRUE(PumpUntil([&] { return !host.IsXotConnected(testhost::XotCircuit::Report); }));
}

TEST_F(ReportDownloadTest, ADownloadCutShortOrSpoiltPublishesNothingOfTheSpoiltReport) {
    DealersDay();
    const struct {
        const char* name;
        testhost::ReportScript script;
        const char* status;     // the dialog's text at the end
        bool openOrdersAsked;   // printing the open orders asks first
    } cases[] = {
        {"cleared in the middle of a report", {.clearMidReport = true}, kTextReportsIncomplete, false},
        {"a header without trailer", {.headerWithoutTrailer = true}, kTextReportsIncomplete, false},
        {"a message over 512 bytes", {.oversize = true}, kTextReportsIncomplete, true},
    };
    boxAnswer = IDNO;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ClearMessageBoxRecords();
        host.SetReportScript(c.script);
        Download(
            [&](CReportStatDialog& dialog) {
                EXPECT_EQ(DialogText(dialog, resources::IDC_REPORT_STATUS_TEXT), c.status);
                EXPECT_TRUE(dialog.GetDlgItem(IDOK)->IsWindowEnabled());
            },
            [&](CReportStatDialog&) {
                if (!c.script.clearMidReport) return;
                // The open orders' header and record are in; the call ends before the trailer.
                ASSERT_TRUE(PumpUntil([&] { return report->MessagesStored() == 2; }));
                ASSERT_TRUE(host.ClearXotCall(testhost::XotCircuit::Report, 0, 0));
            });
        // The open orders were not whole: not published.
        EXPECT_FALSE(fs::exists(Folder() / "TRPT00025.A01"));
        EXPECT_FALSE(fs::exists(Folder() / Dated("OO")));
        const auto boxes = BoxTexts();
        const bool asked = std::find(boxes.begin(), boxes.end(),
                                     "\n Open Order Report Not Complete\n            -- Contact Support\n\n\n "
                                     "Continue Printing Anyway ?") != boxes.end();
        EXPECT_EQ(asked, c.openOrdersAsked);
        EXPECT_TRUE(AllIntact());
        // The logon line names what is missing, not success.
        EXPECT_EQ(logon->GetStatusText(), "Reports download incomplete: Open Orders.");
    }
}

TEST_F(ReportDownloadTest, TheOutageNoticeIsShownWhileTheMarketIsLoggedOff) {
    host.SetReportScript({.holdClear = true});
    Download([](CReportStatDialog&) {},
             [&](CReportStatDialog&) {
                 ASSERT_TRUE(PumpUntil([&] { return host.ReportAcknowledgements() == 5; }));
                 for (const auto& notice : {std::pair{1, "Start of the outage - CO"}, {0, "End of the outage - CO"}}) {
                     Bytes msg = testhost::BuildHostMessage(5294, 44);
                     WriteBE16(msg.data() + 42, static_cast<uint16_t>(notice.first));
                     ASSERT_TRUE(host.SendXotMessage(msg, testhost::XotCircuit::Report));
                     const std::string text = notice.second;
                     EXPECT_TRUE(PumpUntil([&] { return logon->GetStatusText() == text; }));
                 }
                 ASSERT_TRUE(host.ClearXotCall(testhost::XotCircuit::Report, 0, 0));
             });
}

// The bhav copies reach the report object as they come, whoever is logged on.
class BhavCopyTest : public ReportDownloadTest {
protected:
    void SetUp() override {
        ReportDownloadTest::SetUp();
        if (HasFatalFailure()) return;
        TypeLogon("25", "Deal@025");
        ASSERT_TRUE(LoggedOn());
    }
    // The copy sent message by message; the logon line's text after the first and after the last.
    std::pair<std::string, std::string> Send(testhost::BhavKind kind, const testhost::BhavScript& script = {}) {
        const auto messages = testhost::BuildBhavCopy(kind, script);
        std::string first;
        for (size_t i = 0; i < messages.size(); ++i) {
            const std::string before = logon->GetStatusText();
            EXPECT_TRUE(host.SendHostMessage(messages[i]));
            if (i == 0) {
                EXPECT_TRUE(PumpUntil([&] { return logon->GetStatusText() != before; }));
                first = logon->GetStatusText();
            }
        }
        const char last = static_cast<char>(messages.back()[40]);
        EXPECT_EQ(last, 'T');
        EXPECT_TRUE(PumpUntil([&] { return logon->GetStatusText() != first; }));
        return {first, logon->GetStatusText()};
    }
    std::string Bhav(const std::string& kinds) const {
        std::string name = Dated(kinds);
        return name.replace(4, 5, "00000");
    }
    // The indices copy's first sub-sector value, as the local database holds it.
    static void ExpectTheFirstSubSector() {
        ldb_subsector_info key{};
        std::strcpy(key.cIndustryName, testhost::kBhavIndustry);
        std::strcpy(key.cSectorName, testhost::kBhavSector);
        ldb_subsector_info sub{};
        ASSERT_EQ(gApp.m_pDB->ReadSubSectorRecordGE(&key, &sub), 0);
        EXPECT_STREQ(sub.cSubSectorName, "SUB ALPHA ONE");
        EXPECT_EQ(sub.lValue, 123456);
    }
};

TEST_F(BhavCopyTest, TheStatisticsSpreadAndIndexCopiesWithTheirTextsAndFiles) {
    const std::string folderText = "Dir:C:\\ZortCOData-KWL\\COReports.Please Wait....";
    auto [start, end] = Send(testhost::BhavKind::Statistics);
    EXPECT_EQ(start, "Bhav copy is being broadcast now." + folderText);
    EXPECT_EQ(end, "Bhav copy broadcasted successfully.");
    const std::string statistics = FileBytes(Folder() / Bhav("MS"));
    EXPECT_NE(statistics.find("MARKET STATISTICS REPORT"), std::string::npos);
    EXPECT_NE(statistics.find("******   END OF MARKET STATISTICS REPORT ******"), std::string::npos);
    EXPECT_NE(statistics.find("* The Total Traded Value (in Lacs)"), std::string::npos);
    EXPECT_TRUE(fs::exists(Folder() / Bhav("MD")));
    EXPECT_EQ(FileBytes(Folder() / "TRPT0000.A04"), statistics);
    std::ifstream rrq(Folder() / "TRPT00000.RRQ", std::ios::binary);
    std::vector<uint8_t> record((std::istreambuf_iterator<char>(rrq)), std::istreambuf_iterator<char>());
    ASSERT_EQ(record.size(), 2164u);
    EXPECT_GT(GetRequestTime(FORequestLayout(), record.data(), 3), 0);

    std::tie(start, end) = Send(testhost::BhavKind::SpreadStatistics);
    EXPECT_EQ(start, "Spread Bhav copy is being broadcast now" + folderText);
    EXPECT_EQ(end, "Spread Bhav copy broadcasted successfully.");
    EXPECT_TRUE(fs::exists(Folder() / "TRPT0000.A08"));
    EXPECT_TRUE(fs::exists(Folder() / Bhav("SMD")));

    std::tie(start, end) = Send(testhost::BhavKind::Indices);
    EXPECT_EQ(end, "Bhav copy broadcasted successfully.");
    EXPECT_NE(FileBytes(Folder() / Bhav("IN")).find("MARKET INDICES REPORT"), std::string::npos);
    EXPECT_TRUE(fs::exists(Folder() / "TRPT00000.A05"));
    EXPECT_FALSE(fs::exists(Folder() / Bhav("")));  // no data file
    // The sub-sector values are in the local database.
    ExpectTheFirstSubSector();
}

// The indices copy with its industry and sector records (1837, 1838) among the others: counted in
// the copy, which ends whole, and nothing of theirs kept: the same report and published copy, the
// same sub-sector values, no other file.
TEST_F(BhavCopyTest, TheIndustryAndSectorRecordsOfTheIndicesCopyKeepNothing) {
    auto [start, end] = Send(testhost::BhavKind::Indices);
    ASSERT_EQ(end, "Bhav copy broadcasted successfully.");
    const std::string plain = FileBytes(Folder() / Bhav("IN"));
    const std::string published = FileBytes(Folder() / "TRPT00000.A05");
    auto folderFiles = [&] {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(Folder())) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    };
    const std::vector<fs::path> files = folderFiles();

    std::tie(start, end) = Send(testhost::BhavKind::Indices, {.industryAndSector = true});
    EXPECT_EQ(end, "Bhav copy broadcasted successfully.");
    EXPECT_EQ(FileBytes(Folder() / Bhav("IN")), plain);
    EXPECT_EQ(FileBytes(Folder() / "TRPT00000.A05"), published);
    EXPECT_EQ(folderFiles(), files);
    ExpectTheFirstSubSector();
}

TEST_F(BhavCopyTest, ASpoiltCopyEndsWithItsTextAndPublishesNothing) {
    const struct {
        const char* name;
        testhost::BhavKind kind;
        testhost::BhavScript script;
        bool whole;
    } cases[] = {
        {"count off", testhost::BhavKind::Statistics, {.countOff = true}, false},
        {"over 512 bytes", testhost::BhavKind::Statistics, {.oversize = true}, false},
        {"more entries claimed", testhost::BhavKind::Indices, {.overClaim = true}, true},
        {"no final mark", testhost::BhavKind::Statistics, {.noFinal = true}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove(Folder() / "TRPT0000.A04", ec);
        const auto [start, end] = Send(c.kind, c.script);
        EXPECT_EQ(end, c.whole ? "Bhav copy broadcasted successfully." : "Bhav copy received incomplete.Contact Support.");
        // Only a whole and final statistics copy is published for everyone.
        EXPECT_FALSE(fs::exists(Folder() / "TRPT0000.A04"));
    }
    // A reports folder that cannot be made: the messages, and the copy is incomplete.
    fs::remove_all(home.path() / "data" / "C" / "ZortCOData-KWL");
    std::ofstream(home.path() / "data" / "C" / "ZortCOData-KWL") << "x";
    const auto [start, end] = Send(testhost::BhavKind::SpreadStatistics);
    EXPECT_EQ(end, "Bhav copy received incomplete.Contact Support.");
    const auto boxes = BoxTexts();
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Report file could not be created !"), boxes.end());
}

TEST_F(BhavCopyTest, OnlyA448ByteStatisticsMessageIsACapitalMarketRecord) {
    for (const int16_t length : {447, 448, 449}) {
        SCOPED_TRACE(length);
        testhost::BhavScript script;
        script.headerLength = length;
        Send(testhost::BhavKind::Statistics, script);
        std::string cm = Bhav("MS");
        cm.insert(9, "CMBHAV");  // ddmm00000CMBHAV.DMS
        EXPECT_EQ(fs::exists(Folder() / cm), length == 448);
        std::error_code ec;
        fs::remove(Folder() / cm, ec);
    }
}

TEST_F(BhavCopyTest, TheOutageNoticeIsShownOnlyWhileTheMarketIsLoggedOff) {
    Bytes notice = testhost::BuildHostMessage(5294, 44);
    WriteBE16(notice.data() + 42, 1);
    const std::string before = logon->GetStatusText();
    ASSERT_TRUE(host.SendHostMessage(notice));
    ASSERT_TRUE(host.SendHostMessage(testhost::BuildBhavCopy(testhost::BhavKind::Indices).front()));
    // The header that followed it shows its text: the notice before it showed none.
    ASSERT_TRUE(PumpUntil([&] { return logon->GetStatusText() != before; }));
    EXPECT_EQ(logon->GetStatusText().rfind("Bhav copy is being broadcast now.", 0), 0u);
}

}  // namespace
