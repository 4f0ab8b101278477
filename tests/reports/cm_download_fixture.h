// The capital market's report download as the logon window's report path runs it for market 0
// (nothing in the form opens it in this version), over market 0's own report circuit to the test
// host, replayed into the capital-market report object.
#pragma once

#include "printing/printselector.h"
#include "reports/cmreport.h"
#include "tests/reports/report_download_fixture.h"

namespace reporttest {

class CMDownloadTest : public ReportDownloadTest {
protected:
    void SetUp() override {
        ReportDownloadTest::SetUp();
        if (HasFatalFailure()) return;
        UseCapitalMarketReportsFolder();
        UseCapitalMarketReportCircuit();
    }
    // The form's report path for market 0, its status dialog looked at once the replay is done;
    // answer(), when given, answers the print question if the replay asks it.
    void DownloadCM(const std::function<void(CReportStatDialog&)>& look,
                    const std::function<void(CPrintSelector&)>& answer = nullptr) {
        const bool looked = modaltest::WithModalDialog<CReportStatDialog>(
            [&] {
                Type(kLogonUserIdField, std::to_string(reportUser));
                Type(kLogonMemberIdField, "M0001");
                Type(kLogonPasswordField, reportPassword);
                logon->ReportFor(0);
                PumpUntil([&] { return DownloadEnded(logon->GetStatusText()); });
            },
            [&](CReportStatDialog& dialog) {
                auto done = [&] { return !dialog.IsBusy() && report->GetReport(0)->GetFlag(2) == 0; };
                asked = modaltest::WithModalDialog<CPrintSelector>(
                    [&] { PumpUntil(done); },
                    [&](CPrintSelector& selector) {
                        if (answer) answer(selector);
                    });
                ASSERT_TRUE(PumpUntil(done));
                look(dialog);
                QTest::keyClick(dialog.GetSafeWidget(), Qt::Key_Return);
            });
        EXPECT_TRUE(looked);
    }
    static fs::path CMFolder() { return ReportFolderPath(0); }
    bool asked = false;
    std::string CMDated(const std::string& kinds) const {
        char stem[32];
        int year = 0, yy = 0, month = 0, day = 0, h = 0, mi = 0, s = 0, z = 0;
        CUtility::SplitExchangeSeconds(testhost::HostNow(), &year, &yy, &month, &day, &h, &mi, &s, &z);
        std::snprintf(stem, sizeof stem, "%02d%02d%04d.%c", day, month, reportUser, reportUserLetter);
        return stem + kinds;
    }
};

}  // namespace reporttest
