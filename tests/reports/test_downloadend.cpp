// How a report download ends when not everything goes right: the logon line names what is
// missing; the store of an earlier download is never replayed; a lost report connection, a bhav
// copy of either market on the broadcast stream during the download or its replay, and a full disk
// leave the reports published before as they were; whose request file a download writes.
#include <sys/file.h>
#include <sys/resource.h>

#include <QAbstractButton>
#include <QLabel>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "printing/printselector.h"
#include "session/appregistry.h"
#include "tests/reports/report_download_fixture.h"

using namespace reporttest;

namespace {

// The print question answered "Yes" without saving the choice.
void PrintWithoutSaving(CPrintSelector& selector) {
    QTest::mouseClick(qobject_cast<QAbstractButton*>(selector.GetDlgItem(resources::IDC_PS_YES)->GetSafeWidget()),
                      Qt::LeftButton);
    platform::PumpMessages();
}

std::vector<uint8_t> RequestRecord(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The broadcast stream open (nobody logged on) beside the report download.
class DownloadEndTest : public ReportDownloadTest {
protected:
    void SetUp() override {
        ReportDownloadTest::SetUp();
        if (HasFatalFailure()) return;
        // The derivatives market's settings name the stream, as the form's market is.
        gApp.m_nMarket.store(1);
        feed.Open(host);
        // User 0's choices, which a bhav copy asks while nobody is logged on: nothing printed.
        for (int m : {0, 1}) {
            int32_t flags[4] = {1, 1, 0, 0};
            ASSERT_EQ(CAppRegistry().WriteUserConfiguration(flags, "0", m), 1);
        }
    }
    void TearDown() override {
        feed.Close();
        ReportDownloadTest::TearDown();
    }
    // Dealer 25 has no stored choice for the interactive reports: the download asks.
    static void AskTheDealer() { RegDeleteKey(HKEY_CURRENT_USER, (CAppRegistry::MarketUserPath(1) + "\\25").c_str()); }
    // The download; during() runs in the status dialog before the replay is waited for, answer()
    // answers the print question if it is asked (true then). The dialog is ended even when it
    // never stops being busy, so that a wait for ever fails instead of hanging.
    bool DownloadAnswering(const std::function<void(CReportStatDialog&)>& during,
                           const std::function<void(CPrintSelector&)>& answer) {
        bool asked = false;
        const bool looked = modaltest::WithModalDialog<CReportStatDialog>(
            [&] {
                PressReport(reportPassword);
                PumpUntil([&] { return DownloadEnded(logon->GetStatusText()); });
            },
            [&](CReportStatDialog& dialog) {
                auto done = [&] { return !dialog.IsBusy() && report->GetReport(1)->GetFlag(2) == 0; };
                asked = modaltest::WithModalDialog<CPrintSelector>(
                    [&] {
                        if (during) during(dialog);
                        PumpUntil(done);
                    },
                    answer);
                const bool ended = PumpUntil(done);
                EXPECT_TRUE(ended) << "the download never ended";
                if (ended) QTest::keyClick(dialog.GetSafeWidget(), Qt::Key_Return);
                else dialog.EndDialog(0);
            });
        EXPECT_TRUE(looked);
        return asked;
    }
    bool PublishedAsDated(const std::string& ext, const std::string& kinds) const {
        const std::string published = FileBytes(Folder() / ("TRPT00025." + ext));
        return !published.empty() && published == FileBytes(Folder() / Dated(kinds));
    }

    mwtest::CLoopbackBroadcast feed;
};

TEST_F(DownloadEndTest, ALostReportConnectionEndsTheDownloadAndSaysSo) {
    DealersDay();
    const struct {
        const char* name;
        std::function<bool(testhost::CTestHost&)> lose;
    } cases[] = {
        {"the connection dropped", [](testhost::CTestHost& h) { return h.DropXotConnection(testhost::XotCircuit::Report); }},
        {"the circuit reset", [](testhost::CTestHost& h) { return h.ResetXotCall(testhost::XotCircuit::Report, 0, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.SetReportScript({.holdClear = true});
        const int acknowledged = host.ReportAcknowledgements();
        std::string status;
        DownloadAnswering(
            [&](CReportStatDialog& dialog) {
                ASSERT_TRUE(PumpUntil([&] { return host.ReportAcknowledgements() == acknowledged + 5; }));
                ASSERT_TRUE(c.lose(host));
                PumpUntil([&] { return !dialog.IsBusy(); });
                status = DialogText(dialog, resources::IDC_REPORT_STATUS_TEXT);
            },
            nullptr);
        EXPECT_EQ(status, kTextReportsIncomplete);
        // What came whole before the loss is published all the same.
        EXPECT_TRUE(PublishedAsDated("A03", "TD"));
        EXPECT_EQ(logon->GetStatusText(), "Reports download incomplete: report connection lost.");
    }
}

TEST_F(DownloadEndTest, ACapitalMarketCopyBeforeTheClearLeavesTheDownloadToItsOwnMarket) {
    UseCapitalMarketReportsFolder();
    DealersDay();
    host.SetReportScript({.holdClear = true});
    DownloadAnswering(
        [&](CReportStatDialog&) {
            ASSERT_TRUE(PumpUntil([&] { return host.ReportAcknowledgements() == 5; }));
            ASSERT_TRUE(host.BroadcastCM(host.BuildCMBhavCopy(testhost::CMBhavKind::Statistics)));
            ASSERT_TRUE(PumpUntil(
                [&] { return logon->GetStatusText() == "Security Bhav copy broadcasted successfully."; }));
            ASSERT_TRUE(host.ClearXotCall(testhost::XotCircuit::Report, 0, 0));
        },
        nullptr);
    // The derivatives download was replayed into its own object and published.
    EXPECT_TRUE(PublishedAsDated("A01", "OO"));
    EXPECT_TRUE(PublishedAsDated("A03", "TD"));
    EXPECT_EQ(logon->GetStatusText(), "Reports downloaded successfully.");
    EXPECT_TRUE(fs::exists(fs::path(ReportFolderPath(0)) / "TRPT0000.A04"));
}

TEST_F(DownloadEndTest, ABhavCopyDuringTheReplayWaitsUntilTheReplayIsDone) {
    DealersDay();
    AskTheDealer();
    const auto copy = testhost::BuildBhavCopy(testhost::BhavKind::Statistics);
    const bool asked = DownloadAnswering(nullptr, [&](CPrintSelector& selector) {
        // The question of the replay's first report is up: the copy comes in its loop.
        const int routed = feed.Routed();
        EXPECT_TRUE(host.BroadcastCO(copy));
        EXPECT_TRUE(PumpUntil([&] { return feed.Routed() >= routed + static_cast<int>(copy.size()); }));
        platform::PumpMessages();
        PrintWithoutSaving(selector);
    });
    EXPECT_TRUE(asked);
    // Every report of the download under its own published name and time, the copy's too.
    for (const auto& [ext, kinds] : {std::pair{"A01", "OO"}, {"A02", "OL"}, {"A03", "TD"}})
        EXPECT_TRUE(PublishedAsDated(ext, kinds)) << ext;
    const auto record = RequestRecord(Folder() / "TRPT00025.RRQ");
    ASSERT_EQ(record.size(), 2164u);
    for (int slot : {0, 1, 2}) EXPECT_GT(GetRequestTime(FORequestLayout(), record.data(), slot), 0) << slot;
    EXPECT_TRUE(PumpUntil([&] { return fs::exists(Folder() / "TRPT0000.A04"); }));
}

TEST_F(DownloadEndTest, ACapitalMarketCopyInTheMiddleOfTheDerivativesCopyCutsNothing) {
    UseCapitalMarketReportsFolder();
    const auto co = testhost::BuildBhavCopy(testhost::BhavKind::Statistics);
    const auto cm = host.BuildCMBhavCopy(testhost::CMBhavKind::Statistics);
    ASSERT_GT(co.size(), 3u);
    auto send = [&](bool capital, const std::vector<Bytes>& msgs) {
        const int routed = feed.Routed();
        ASSERT_TRUE(capital ? host.BroadcastCM(msgs) : host.BroadcastCO(msgs));
        ASSERT_TRUE(PumpUntil([&] { return feed.Routed() >= routed + static_cast<int>(msgs.size()); }));
        platform::PumpMessages();
    };
    // The derivatives copy's header and first record, the whole capital-market copy (passed on to
    // the derivatives object as well), then the rest of the derivatives copy.
    send(false, {co[0], co[1]});
    send(true, cm);
    send(false, std::vector<Bytes>(co.begin() + 2, co.end()));
    ASSERT_TRUE(PumpUntil([&] { return logon->GetStatusText() == "Bhav copy broadcasted successfully."; }));
    const std::string published = FileBytes(Folder() / "TRPT0000.A04");
    ASSERT_FALSE(published.empty());
    char stem[32];
    int year = 0, yy = 0, month = 0, day = 0, h = 0, mi = 0, sec = 0, z = 0;
    CUtility::SplitExchangeSeconds(testhost::HostNow(), &year, &yy, &month, &day, &h, &mi, &sec, &z);
    std::snprintf(stem, sizeof stem, "%02d%02d00000.DMS", day, month);
    EXPECT_EQ(published, FileBytes(Folder() / stem));
    EXPECT_NE(published.find("END OF MARKET STATISTICS REPORT"), std::string::npos);
    // The capital market's data file beside it, whole too.
    EXPECT_TRUE(fs::exists(fs::path(ReportFolderPath(0)) / "TRPT0000.A04"));
}

TEST_F(DownloadEndTest, ABhavCopyAfterADownloadLeavesTheNextDownloadItsPrintQuestion) {
    DealersDay();
    AskTheDealer();
    EXPECT_TRUE(DownloadAnswering(nullptr, PrintWithoutSaving));
    const size_t printed = recorder->Documents().size();
    EXPECT_GT(printed, 0u);

    // The index copy asks (or reads) the broadcast choice, not the dealer's interactive one.
    const std::string before = logon->GetStatusText();
    ASSERT_TRUE(host.BroadcastCO(testhost::BuildBhavCopy(testhost::BhavKind::Indices)));
    ASSERT_TRUE(PumpUntil([&] { return logon->GetStatusText() == "Bhav copy broadcasted successfully."; }));

    TradeOnceMore();
    EXPECT_TRUE(DownloadAnswering(nullptr, PrintWithoutSaving));
    EXPECT_GT(recorder->Documents().size(), printed);
}

TEST_F(DownloadEndTest, AStoreThatCannotBeOpenedReplaysNothingOfTheLastDownload) {
    DealersDay();
    EXPECT_FALSE(DownloadAnswering(nullptr, nullptr));
    const size_t printed = recorder->Documents().size();
    const std::string trades = FileBytes(Folder() / Dated("TD"));
    ASSERT_FALSE(trades.empty());

    // The last download's store is held by another writer: this one cannot be stored.
    const int held = ::open(CReportWnd::StorePath(1).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    TradeOnceMore();
    platform::ClearMessageBoxRecords();
    PressReport();
    ASSERT_TRUE(PumpUntil([&] { return !host.IsXotConnected(testhost::XotCircuit::Report); }));
    EXPECT_TRUE(PumpUntil([&] { return DownloadEnded(logon->GetStatusText()); }));
    ::close(held);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error Storing Data.Quitting.."});
    EXPECT_EQ(logon->GetStatusText(), "Reports download incomplete: reports could not be stored.");
    // Nothing of the old store printed or written again.
    EXPECT_EQ(recorder->Documents().size(), printed);
    EXPECT_EQ(FileBytes(Folder() / Dated("TD")), trades);
    EXPECT_EQ(report->GetReport(1)->GetFlag(2), 0);
}

TEST_F(DownloadEndTest, AFullDiskLeavesThePublishedReportsAndTheirTimesAsTheyWere) {
    DealersDay();
    EXPECT_FALSE(DownloadAnswering(nullptr, nullptr));
    const std::vector<std::string> kinds = {"OO", "OL", "TD", "SPL", "SPT"};
    const std::vector<std::string> exts = {"A01", "A02", "A03", "A06", "A07"};
    std::map<std::string, std::string> before;
    for (size_t i = 0; i < kinds.size(); ++i) {
        before[kinds[i]] = FileBytes(Folder() / Dated(kinds[i]));
        before[exts[i]] = FileBytes(Folder() / ("TRPT00025." + exts[i]));
        ASSERT_FALSE(before[exts[i]].empty()) << exts[i];
    }
    const std::vector<uint8_t> times = RequestRecord(Folder() / "TRPT00025.RRQ");

    // The next download's store is written whole; then, while the question of its first report
    // is up, the disk takes no file beyond 1 KB (every report is longer).
    TradeOnceMore();
    AskTheDealer();
    boxAnswer = IDNO;
    rlimit normal{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &normal), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    const bool asked = DownloadAnswering(nullptr, [&](CPrintSelector& selector) {
        rlimit full = normal;
        full.rlim_cur = 1024;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
        PrintWithoutSaving(selector);
    });
    ::setrlimit(RLIMIT_FSIZE, &normal);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(asked);

    // The open orders were renamed into place before the disk filled; their copy was not made.
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (i != 0) {
            EXPECT_EQ(FileBytes(Folder() / Dated(kinds[i])), before[kinds[i]]) << kinds[i];
        }
        EXPECT_EQ(FileBytes(Folder() / ("TRPT00025." + exts[i])), before[exts[i]]) << exts[i];
    }
    EXPECT_EQ(RequestRecord(Folder() / "TRPT00025.RRQ"), times);
    EXPECT_EQ(logon->GetStatusText(),
              "Reports download incomplete: Open Orders, Order Log, Trades, Spread Order Log, Spread Trades.");
}

TEST_F(ReportDownloadTest, AManagersDownloadKeepsItsTimesInTheManagersRequestFile) {
    reportUser = 20;
    reportPassword = "Corp@020";
    reportUserLetter = 'C';
    // The manager's dealer 25 has an open order and a trade: the first entry of each report.
    DealersDay();
    Download([](CReportStatDialog&) {});
    const auto record = RequestRecord(Folder() / "TRPT00020.RRQ");
    ASSERT_EQ(record.size(), 2164u);
    for (int slot : {0, 1, 2}) EXPECT_GT(GetRequestTime(FORequestLayout(), record.data(), slot), 0) << slot;
    EXPECT_FALSE(fs::exists(Folder() / "TRPT00025.RRQ"));
}

TEST_F(ReportDownloadTest, ControlBytesOfTheHostsMemberIdAreBlankInTheDataLines) {
    DealersDay();
    host.SetReportScript({.headerMember = std::string("M\n0\x01", 4) + "1"});
    Download([](CReportStatDialog&) {});
    // One data line per entry, each starting with the member id as the page headings show it.
    for (const char* kinds : {"OD", "LD", "TT"}) {
        SCOPED_TRACE(kinds);
        const std::string data = FileBytes(Folder() / Dated(kinds));
        ASSERT_FALSE(data.empty());
        size_t lines = 0;
        for (size_t at = 0; at < data.size(); ++lines) {
            EXPECT_EQ(data.substr(at, 6), "M 0 1,") << at;
            const size_t end = data.find("\r\n", at);
            ASSERT_NE(end, std::string::npos);
            at = end + 2;
        }
        EXPECT_GE(lines, 1u);
    }
}

}  // namespace
