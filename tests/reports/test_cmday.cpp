// The capital market's report download of the test host's own day: two dealers of two branches
// at work in its capital-market books, downloaded by the member's corporate manager.
#include "printing/printselector.h"
#include "reports/cmreport.h"
#include "tests/reports/report_download_fixture.h"

using namespace reporttest;

namespace {

class CMHostDayTest : public ReportDownloadTest {
protected:
    void SetUp() override {
        ReportDownloadTest::SetUp();
        if (HasFatalFailure()) return;
        UseCapitalMarketReportsFolder();
        UseCapitalMarketReportCircuit();
    }
    // Market 0's report path as the form runs it, the status dialog closed with Enter once done.
    void DownloadCM() {
        const bool looked = modaltest::WithModalDialog<CReportStatDialog>(
            [&] {
                Type(kLogonUserIdField, std::to_string(reportUser));
                Type(kLogonMemberIdField, "M0001");
                Type(kLogonPasswordField, reportPassword);
                logon->ReportFor(0);
                PumpUntil([&] { return logon->GetStatusText() == "Reports downloaded successfully."; });
            },
            [&](CReportStatDialog& dialog) {
                // The print question of the capital market's reports: not answered, nothing printed.
                auto done = [&] { return !dialog.IsBusy() && report->GetReport(0)->GetFlag(2) == 0; };
                modaltest::WithModalDialog<CPrintSelector>([&] { PumpUntil(done); }, [](CPrintSelector&) {});
                ASSERT_TRUE(PumpUntil(done));
                QTest::keyClick(dialog.GetSafeWidget(), Qt::Key_Return);
            });
        EXPECT_TRUE(looked);
    }
    std::string Section(const char* kind) const {
        char stem[32];
        int year = 0, yy = 0, month = 0, day = 0, h = 0, mi = 0, s = 0, z = 0;
        CUtility::SplitExchangeSeconds(testhost::HostNow(), &year, &yy, &month, &day, &h, &mi, &s, &z);
        std::snprintf(stem, sizeof stem, "%02d%02d%04d.%c%s", day, month, reportUser, reportUserLetter, kind);
        return FileBytes(fs::path(ReportFolderPath(0)) / stem);
    }
};

TEST_F(CMHostDayTest, TheHostsOwnDayFillsTheCapitalMarketSectionsOfBothBranches) {
    const int trades = host.PlayCapitalMarketDay();
    // A whole trade and a part fill in each of its three securities.
    EXPECT_EQ(trades, 6);
    reportUser = 20;
    reportPassword = "Corp@020";
    reportUserLetter = 'C';
    DownloadCM();
    EXPECT_EQ(gApp.m_MarketSession[0].m_nUserType, 4);

    const std::string open = Section("OO"), log = Section("OL"), done = Section("TD");
    for (const auto& [name, text] : {std::pair{"OO", &open}, {"OL", &log}, {"TD", &done}}) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(text->empty());
        EXPECT_EQ(text->find("RECORDS FOR THIS REPORT"), std::string::npos) << *text;
        // Both dealers, each under his own branch.
        for (const char* line : {"BRANCH ID:  1", "BRANCH ID:  2", "DEALER ID:  25", "DEALER ID:  26"})
            EXPECT_NE(text->find(line), std::string::npos) << line << "\n" << *text;
        EXPECT_NE(text->find("EQUITY0 EQ"), std::string::npos);
    }
    // The dealers' client accounts; the modified and the withdrawn orders in the order log only.
    EXPECT_NE(open.find("CLI  ZKC1001"), std::string::npos);
    EXPECT_NE(open.find("CLI  ZKC2001"), std::string::npos);
    for (const char* activity : {"OMOD        25", "OMOD        26", "OCXL        25", "OCXL        26"}) {
        EXPECT_NE(log.find(activity), std::string::npos) << activity;
        EXPECT_EQ(open.find(activity), std::string::npos) << activity;
    }
}

}  // namespace
