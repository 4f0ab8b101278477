// Report messages that come from where no download is open: taken by nobody, logged, and their
// report not published as complete.
#include "tests/common/app_log.h"
#include "tests/reports/report_download_fixture.h"

using namespace reporttest;

// The host sends a report header on the report circuit ahead of its answer to the report logon:
// not taken, the reports that follow the answer are; only the spoilt report asks before printing
// and keeps its earlier copy.
TEST_F(ReportDownloadTest, AReportMessageAheadOfTheAcceptedRequestIsNotTaken) {
    DealersDay();
    Download([](CReportStatDialog&) {});
    const std::string published = FileBytes(Folder() / "TRPT00025.A01");
    ASSERT_FALSE(published.empty());
    const size_t acks = host.ReportAcknowledgements();

    TradeOnceMore();
    host.SetReportScript({.headerAheadOfAnswer = true});
    boxAnswer = IDNO;
    Download([](CReportStatDialog&) {});
    EXPECT_NE(ApplicationLogText().find("Report message 1821 not taken: no accepted report request"), std::string::npos);
    // The five reports after the answer were taken and acknowledged.
    EXPECT_EQ(host.ReportAcknowledgements(), acks + 5);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"\n Open Order Report Not Complete\n            -- "
                                                    "Contact Support\n\n\n Continue Printing Anyway ?"}));
    EXPECT_EQ(FileBytes(Folder() / "TRPT00025.A01"), published);
    EXPECT_NE(FileBytes(Folder() / "TRPT00025.A03"), "");
}
