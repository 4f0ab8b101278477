// The report download's fixture: the logon window with a report connection setting, a recording
// printer, the test host's market, and the download run with keys on "&Report".
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/clock.h"
#include "platform/printer.h"
#include "reports/foreport.h"
#include "session/appregistry.h"
#include "reports/reportfolder.h"
#include "reports/reportstatdialog.h"
#include "reports/reportwnd.h"
#include "reports/rrqdata.h"
#include "ldb/records.h"
#include "testhost/hostmarket.h"
#include "testhost/orderbook.h"
#include "testhost/orderdesk.h"
#include "tests/common/crossed_orders.h"
#include "tests/common/modal_dialog.h"
#include "tests/logon/logon_window_fixture.h"
#include "tests/marketwatch/mw_broadcast.h"

namespace fs = std::filesystem;
using namespace logontest;

namespace reporttest {

inline std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A report line as the report object writes it: 155 columns (the derivatives report's; the
// capital market's are 80 and 115) with the texts at their columns, CR LF.
inline std::string Line(std::initializer_list<std::pair<int, std::string>> texts, size_t width = 155) {
    std::string line(width, ' ');
    for (const auto& [column, text] : texts) line.replace(static_cast<size_t>(column), text.size(), text);
    return line + "\r\n";
}

// The logon line's text at the end of a download, whole or not.
inline bool DownloadEnded(const std::string& text) {
    return text == "Reports downloaded successfully." || text.rfind(kTextDownloadIncomplete, 0) == 0;
}

// The reports' day at a fixed instant, 10 March 2026, 10:15:00 at the exchange, for the host and
// the terminal alike, while the object lives; the clock stands still.
struct FixedReportDay {
    FixedReportDay() {
        platform::FakeClock clock;
        clock.seconds = 1773117900;
        clock.localTime = {2026, 3, 0, 10, 10, 15, 0, 0};
        platform::SetFakeClock(clock);
    }
    ~FixedReportDay() { platform::ClearFakeClock(); }
    FixedReportDay(const FixedReportDay&) = delete;
    FixedReportDay& operator=(const FixedReportDay&) = delete;
};

class ReportDownloadTest : public LogonWindowTest {
protected:
    void SetUp() override {
        LogonWindowTest::SetUp();
        if (HasFatalFailure()) return;
        recorder = std::make_shared<platform::CRecordingPrinter>();
        recorder->name = "PrinterA";
        platform::InstallRecordingPrinter(recorder);
        WriteProfileString("windows", "device", "PrinterA,drvA,LPT1");
        // The settings as the terminal reads them at start: reports on drive C, a report connection.
        gApp.m_Config[1].SetField("Market", "CO");
        gApp.m_Config[1].SetField("ReportDrive", "C");
        gApp.m_Config[1].SetField("LogDrive", "C");
        ASSERT_EQ(gApp.m_Config[1].WriteApplicationSettings("CO"), 1);
        CRegistry reg;
        ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kApplicationSettingsKey, "CO", 1));
        reg.WriteString("ReportConnection", "1");
        ASSERT_EQ(gApp.m_Config[1].ReadApplicationSettings("CO"), 1);
        logon->GetSafeWidget()->grab();
        ASSERT_TRUE(logon->GetControl(kLogonReportButton)->IsWindowVisible());
        // The users' print choices stored: the interactive reports printed, the bhav copies not
        // (a test of the print question changes them).
        for (const char* user : {"20", "21", "25", "26"}) {
            int32_t flags[4] = {1, 1, 1, 0};
            ASSERT_EQ(CAppRegistry().WriteUserConfiguration(flags, user, 1), 1);
        }
        report = dynamic_cast<CReportWnd*>(gApp.GetWindow(WT_REPORT, 0));
        ASSERT_NE(report, nullptr);
        // Dealer 25's day at the host: an order open, one traded.
        testhost::MarketSpec spec;
        market = testhost::BuildHostMarket(spec);
        AddContracts(market);
        host.SetMarket(market);
        for (const testhost::ContractLine& c : market.contracts)
            if (c.instrument.rfind("FUT", 0) == 0 && c.expiry > 0) futures.push_back(c);
        ASSERT_GE(futures.size(), 2u);
    }
    // Market 0's reports on drive C too.
    static void UseCapitalMarketReportsFolder() {
        gApp.m_Config[0].SetField("ReportDrive", "C");
        gApp.m_Config[0].SetField("LogDrive", "C");
    }
    // Contracts a test adds to the host's market before it opens.
    virtual void AddContracts(testhost::HostMarket&) {}
    void TearDown() override {
        platform::InstallRecordingPrinter(nullptr);
        LogonWindowTest::TearDown();
    }
    void DealersDay() {
        ASSERT_GT(host.PlaceOrder(crossedorders::DealerOrder(futures[0], 1, futures[0].regularLot, 9000)), 0);
        testhost::OrderSpec sold = crossedorders::DealerOrder(futures[1], 2, futures[1].regularLot, 12000);
        ASSERT_GT(host.PlaceOrder(sold), 0);
        ASSERT_GT(host.PlaceOrder(crossedorders::CounterOrder(sold)), 0);
        ASSERT_EQ(host.Trades().size(), 1u);
    }
    // Ids and password typed, Tab to "&Report", Enter.
    void PressReport(const std::string& password = "Deal@025") {
        Type(kLogonUserIdField, std::to_string(reportUser));
        Type(kLogonMemberIdField, "M0001");
        Type(kLogonPasswordField, password);
        // A click in the password field (the frame active again after a dialog), then Tab from there.
        QApplication::setActiveWindow(main->MainWindow());
        QTest::mouseClick(logon->GetControl(kLogonPasswordField)->GetSafeWidget(), Qt::LeftButton);
        platform::PumpMessages();
        CWidgetWnd* button = logon->GetControl(kLogonReportButton);
        for (int i = 0; i < 8 && QApplication::focusWidget() != nullptr && !button->GetSafeWidget()->hasFocus(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            platform::PumpMessages();
        }
        ASSERT_TRUE(button->GetSafeWidget()->hasFocus());
        QTest::keyClick(button->GetSafeWidget(), Qt::Key_Return);
    }
    // The download with its status dialog: look() sees the dialog once the host has cleared the
    // circuit and the replay is done; OK then ends it with Enter.
    // during(), when given, runs in the dialog's loop before the download is waited for.
    void Download(const std::function<void(CReportStatDialog&)>& look,
                  const std::function<void(CReportStatDialog&)>& during = nullptr) {
        const bool looked = modaltest::WithModalDialog<CReportStatDialog>(
            [&] {
                PressReport(reportPassword);
                PumpUntil([&] { return DownloadEnded(logon->GetStatusText()); });
            },
            [&](CReportStatDialog& dialog) {
                if (during) during(dialog);
                ASSERT_TRUE(PumpUntil([&] { return !dialog.IsBusy() && report->GetReport(1)->GetFlag(2) == 0; }));
                look(dialog);
                QTest::keyClick(dialog.GetSafeWidget(), Qt::Key_Return);
            });
        EXPECT_TRUE(looked);
    }
    void TradeOnceMore() {
        testhost::OrderSpec sold = crossedorders::DealerOrder(futures[1], 2, futures[1].regularLot, 12500);
        ASSERT_GT(host.PlaceOrder(sold), 0);
        ASSERT_GT(host.PlaceOrder(crossedorders::CounterOrder(sold)), 0);
    }
    bool AllIntact() const {
        for (int flag : report->GetReport(1)->m_bIntact)
            if (flag != 1) return false;
        return true;
    }
    fs::path Folder() const { return ReportFolderPath(1); }
    std::string Dated(const std::string& kinds) const {
        char stem[32];
        int year = 0, yy = 0, month = 0, day = 0, h = 0, mi = 0, s = 0, z = 0;
        CUtility::SplitExchangeSeconds(testhost::HostNow(), &year, &yy, &month, &day, &h, &mi, &s, &z);
        std::snprintf(stem, sizeof stem, "%02d%02d%05d.%c", day, month, reportUser, reportUserLetter);
        return stem + kinds;
    }
    static std::string DialogText(CReportStatDialog& d, int id) {
        std::string text;
        d.GetDlgItemText(id, text);
        return text;
    }

    // The user whose download "&Report" starts.
    int reportUser = 25;
    std::string reportPassword = "Deal@025";
    char reportUserLetter = 'D';  // of the user type in the report files' names
    std::shared_ptr<platform::CRecordingPrinter> recorder;
    CReportWnd* report = nullptr;
    testhost::HostMarket market;
    std::vector<testhost::ContractLine> futures;
};

// Dealer 25 logged on through the logon window, the broadcast channel open to the host on loopback.
class LoggedOnReportTest : public ReportDownloadTest {
protected:
    void SetUp() override {
        ReportDownloadTest::SetUp();
        if (HasFatalFailure()) return;
        BeforeLogOn();
        TypeLogon("25", "Deal@025");
        ASSERT_TRUE(LoggedOn());
        feed.Open(host);
    }
    void TearDown() override {
        feed.Close();
        ReportDownloadTest::TearDown();
    }
    // What a test sets before the logon.
    virtual void BeforeLogOn() {}

    mwtest::CLoopbackBroadcast feed;
};

}  // namespace reporttest
