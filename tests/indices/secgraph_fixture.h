// The security graph window's test fixture: the test host and its chart data service on
// loopback, thread 6 a real worker, the frame's keys, the window's fields typed and chosen.
#pragma once

#include <QAbstractButton>
#include <QChart>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "indices/secgraph.h"
#include "net/threadwnd.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/config.h"
#include "shell/zortmain.h"
#include "testhost/chartservice.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/dialog_fields.h"
#include "tests/marketwatch/securitylist_standin.h"
#include "tests/net/net_fixture.h"
#include "tests/orderentry/orderentry_fixture.h"

using namespace resources;
using testhost::Bytes;

namespace {

// Gives the graph window's tests a frame that is not yet logged on, a chart service on a free
// loopback port, and helpers that work the window by key presses, clicks and typed text. SetUp
// picks a future and an option from the host's market, starts the worker thread, installs the
// window and points the configuration at the service. A test then usually runs LogOnAndOpen,
// TypeContract and Request, in that order. Helpers that read or use controls go through the kept
// graph window, so it must exist first. The free functions decode bytes and build chart records
// and times.
int32_t LE32(const Bytes& b, size_t at) {
    int32_t v = 0;
    // Copying avoids an unaligned read. The value comes out in the machine's own byte order, and
    // at + 4 must not pass the end of b.
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}
int16_t LE16(const Bytes& b, size_t at) {
    int16_t v = 0;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

// "DDMMMYYYY" of exchange seconds.
std::string DateText(int32_t seconds) {
    char date[16] = {};
    CUtility::SecondsToDateText(seconds, date);
    return date;
}

class SecGraphTest : public oetest::OrderEntryFixture {
protected:
    void SetUp() override {
        // Set before the base SetUp runs, since the tests log on themselves, after the service is
        // ready.
        logOnAtStart = false;
        OrderEntryFixture::SetUp();
        if (HasFatalFailure()) return;
        host.EditMarket([&](testhost::HostMarket& m) {
            for (testhost::ContractLine& c : m.contracts) {
                if (c.deleteFlag == 'Y') continue;
                // A token of 0 means none found yet, so the first contract that is not deleted
                // wins.
                if (c.instrument.rfind("FUT", 0) == 0 && future.token == 0) future = c;
                if (c.instrument.rfind("OPT", 0) == 0 && option.token == 0) {
                    // Changed in the host's market before the copies are taken, so host, market
                    // and option agree. TypeContract types this strike as 50.
                    c.strike = 5000;
                    option = c;
                }
            }
            market = m;
        });
        ASSERT_NE(future.token, 0);
        ASSERT_NE(option.token, 0);
        graphThread = std::make_unique<nettest::CProbedThread>(6);
        ASSERT_TRUE(graphThread->Start());
        CSecGraph::Install();
        charts = std::make_unique<testhost::CChartService>(host, market);
        // Port 0 lets the system choose a free port, so Port() is read only after Start.
        ASSERT_TRUE(charts->Start("127.0.0.1", 0)) << charts->Error();
        // An empty address is this computer.
        SetServiceAddress("", charts->Port());
        // Answers each box at once, so none blocks the test, and keeps its text. The hook captures
        // this fixture, so TearDown must clear it.
        platform::SetMessageBoxHook([this](const platform::MessageBoxRecord& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override {
        platform::ClearMessageBoxHook();
        // The window goes while its worker's thread still runs; the thread is then stopped before
        // the service it talks to is destroyed.
        if (Graph() != nullptr) gApp.DestroyDialog(kKeptSecurityGraph);
        platform::PumpMessages();
        nettest::StopThread(graphThread.get());
        graphThread.reset();
        charts.reset();
        VEVARORADEre::SetCommandTarget(ID_GRAPHS_AND_CHARTS, {});
        OrderEntryFixture::TearDown();
    }

    static void SetServiceAddress(const std::string& address, uint16_t port) {
        // The fields are looked up by name and dereferenced, so both names must exist in the
        // configuration table.
        CONFIG_RECORD& r = gApp.m_Config[1].m_Record;
        SetConfigField(r, *FindConfigField("QMZIPAddress"), address);
        SetConfigField(r, *FindConfigField("QMZPort"), std::to_string(port));
    }
    static CSecGraph* Graph() { return CSecGraph::Kept(); }
    static bool Shown() { return Graph() != nullptr && Graph()->IsWindowVisible(); }

    // Ctrl+Shift+S in the frame.
    void OpenGraph() {
        // The frame must be the active window for the key to reach its accelerators.
        QApplication::setActiveWindow(main->MainWindow());
        ASSERT_TRUE(dealerkeys::Press(main->MainWindow(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier));
        ASSERT_TRUE(PumpUntil([] { return Shown(); }));
    }
    void LogOnAndOpen() {
        ASSERT_TRUE(LogOn());
        boxes.clear();  // what the logon told the dealer
        QApplication::setActiveWindow(main->MainWindow());
        ASSERT_NO_FATAL_FAILURE(OpenGraph());
    }
    static QWidget* W(int id) { return Graph()->GetDlgItem(id)->GetSafeWidget(); }
    static std::string Text(int id) {
        std::string text;
        Graph()->GetDlgItemText(id, text);
        return text;
    }
    static bool Enabled(int id) { return Graph()->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    static int FocusedId() {
        QWidget* f = QApplication::focusWidget();
        // The focus may sit on a child of a control, such as the edit inside a combo box, so
        // ancestors count as well. 0 means none of these fields has it.
        for (int id : {IDC_SG_SYMBOL, IDC_SG_EXPIRY, IDC_SG_STRIKE, IDC_SG_START, IDC_SG_END, IDC_SG_INSTRUMENT,
                       IDC_SG_OPTION_TYPE})
            if (f != nullptr && (f == W(id) || W(id)->isAncestorOf(f))) return id;
        return 0;
    }
    static void Click(int id) {
        auto* b = qobject_cast<QAbstractButton*>(W(id));
        ASSERT_NE(b, nullptr) << id;
        // A disabled button would ignore the click without a sign, so that is ruled out first.
        ASSERT_TRUE(b->isEnabled()) << id;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        platform::PumpMessages();
    }
    static void Choose(int id, const std::string& entry) { dialogfields::Choose(*Graph(), id, entry); }
    static void TypeInto(int id, const std::string& text) { dialogfields::TypeInto(*Graph(), id, text); }
    // The contract typed into the fields: instrument chosen, symbol, expiry and (option) strike
    // and option type.
    void TypeContract(const testhost::ContractLine& c, const std::string& strike = "") {
        ASSERT_NO_FATAL_FAILURE(Choose(IDC_SG_INSTRUMENT, c.instrument));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_SYMBOL, c.symbol));
        // Drops the two day digits: 28MAR2024 is typed as MAR2024.
        ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_EXPIRY, DateText(c.expiry).substr(2)));
        if (c.instrument.rfind("OPT", 0) == 0) {
            // The strike is held in hundredths, so 5000 becomes "50". The division drops any
            // fraction; pass the text in strike when it matters.
            ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_STRIKE, strike.empty() ? std::to_string(c.strike / 100) : strike));
            ASSERT_NO_FATAL_FAILURE(Choose(IDC_SG_OPTION_TYPE, c.optionType));
        }
    }
    // Request clicked; true once the reply ended (or failed).
    bool Request() {
        Click(IDC_SG_REQUEST);
        // False means the wait ran out with the window still waiting.
        return PumpUntil([] { return !Graph()->IsWaiting(); });
    }
    // Whether the worker on thread 6 holds an open socket, read on its thread.
    bool WorkerSocketOpen() {
        bool open = false;
        const HWND worker = Graph()->WorkerHandle();
        // The lambda writes to a local by reference, so this relies on RunOnThread returning only
        // once it has run. Without a worker, open stays false.
        graphThread->RunOnThread([&] {
            if (const auto* w = dynamic_cast<const CSecGraphWorker*>(platform::FromHandle(worker))) open = w->Client().IsOpen();
        });
        return open;
    }
    bool RequestsReach(size_t n) {
        // Counts all requests since the service started, so a test's second request is awaited
        // with 2.
        return PumpUntil([&] { return charts->Requests().size() >= n; });
    }

    testhost::HostMarket market;
    testhost::ContractLine future;
    testhost::ContractLine option;
    std::unique_ptr<nettest::CProbedThread> graphThread;
    std::unique_ptr<testhost::CChartService> charts;
    std::vector<std::string> boxes;
};

Bytes DayRecords(int count, int32_t firstTime, int32_t firstPrice) {
    Bytes out;
    for (int i = 0; i < count; ++i) {
        // Records are a minute apart and the price rises by one. With a count of 3 and a first
        // price of 500, the prices are 500, 501 and 502, while 495 and 505 stay the same in each
        // record.
        const Bytes r = testhost::ChartDayRecord(firstTime + i * 60, firstPrice + i, 10 + i, firstPrice - 5, firstPrice + 5,
                                                 0, 1, 1);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

// Exchange seconds of today at hh:mm.
int32_t TodayAt(int hour, int minute) {
    int32_t today = 0;
    CUtility::GetTodaySeconds(&today);
    // TodayAt(9, 15) adds 32400 + 900 = 33300 seconds to the start of the day.
    return today + hour * 3600 + minute * 60;
}

}  // namespace

