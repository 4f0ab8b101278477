// The "ZORTCO Charts" window as the dealer meets it: Ctrl+Shift+S through the frame's keys, the
// fields typed and chosen with keys and clicks, Request clicked; the window's worker on thread 6
// talks to the test host's chart data service on loopback, whose raw bytes the tests read, and
// scripted replies show how the window takes what a service sends.
#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <cstring>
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
#include "tests/net/net_fixture.h"
#include "tests/orderentry/orderentry_fixture.h"

using namespace resources;
using testhost::Bytes;

namespace {

int32_t LE32(const Bytes& b, size_t at) {
    int32_t v = 0;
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
        logOnAtStart = false;
        OrderEntryFixture::SetUp();
        if (HasFatalFailure()) return;
        host.EditMarket([&](testhost::HostMarket& m) {
            for (testhost::ContractLine& c : m.contracts) {
                if (c.deleteFlag == 'Y') continue;
                if (c.instrument.rfind("FUT", 0) == 0 && future.token == 0) future = c;
                if (c.instrument.rfind("OPT", 0) == 0 && option.token == 0) {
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
        ASSERT_TRUE(charts->Start("127.0.0.1", 0)) << charts->Error();
        // An empty address is this computer.
        SetServiceAddress("", charts->Port());
        platform::SetMessageBoxHook([this](const platform::MessageBoxRecord& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override {
        platform::ClearMessageBoxHook();
        if (Graph() != nullptr) gApp.DestroyDialog(kKeptSecurityGraph);
        platform::PumpMessages();
        nettest::StopThread(graphThread.get());
        graphThread.reset();
        charts.reset();
        VEVARORADEre::SetCommandTarget(ID_GRAPHS_AND_CHARTS, {});
        OrderEntryFixture::TearDown();
    }

    static void SetServiceAddress(const std::string& address, uint16_t port) {
        CONFIG_RECORD& r = gApp.m_Config[1].m_Record;
        SetConfigField(r, *FindConfigField("QMZIPAddress"), address);
        SetConfigField(r, *FindConfigField("QMZPort"), std::to_string(port));
    }
    static CSecGraph* Graph() { return CSecGraph::Kept(); }
    static bool Shown() { return Graph() != nullptr && Graph()->IsWindowVisible(); }

    // Ctrl+Shift+S in the frame.
    void OpenGraph() {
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
        for (int id : {IDC_SG_SYMBOL, IDC_SG_EXPIRY, IDC_SG_STRIKE, IDC_SG_START, IDC_SG_END, IDC_SG_INSTRUMENT,
                       IDC_SG_OPTION_TYPE})
            if (f != nullptr && (f == W(id) || W(id)->isAncestorOf(f))) return id;
        return 0;
    }
    static void Click(int id) {
        auto* b = qobject_cast<QAbstractButton*>(W(id));
        ASSERT_NE(b, nullptr) << id;
        ASSERT_TRUE(b->isEnabled()) << id;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        platform::PumpMessages();
    }
    // A list's entry chosen with the arrow keys.
    static void Choose(int id, const std::string& entry) {
        auto* combo = qobject_cast<QComboBox*>(W(id));
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        for (int i = 0; i <= combo->count() && combo->currentText().toStdString() != entry; ++i) {
            QTest::keyClick(combo, Qt::Key_Up);
            platform::PumpMessages();
        }
        for (int i = 0; i <= combo->count() && combo->currentText().toStdString() != entry; ++i) {
            QTest::keyClick(combo, Qt::Key_Down);
            platform::PumpMessages();
        }
        ASSERT_EQ(combo->currentText().toStdString(), entry);
    }
    // Typed into an edit after emptying it.
    static void TypeInto(int id, const std::string& text) {
        auto* edit = qobject_cast<QLineEdit*>(W(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setFocus();
        platform::PumpMessages();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        platform::PumpMessages();
        if (!text.empty()) { ASSERT_TRUE(dealerkeys::Type(Graph()->GetSafeWidget(), QString::fromStdString(text))); }
    }
    // The contract typed into the fields: instrument chosen, symbol, expiry and (option) strike
    // and option type.
    void TypeContract(const testhost::ContractLine& c, const std::string& strike = "") {
        ASSERT_NO_FATAL_FAILURE(Choose(IDC_SG_INSTRUMENT, c.instrument));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_SYMBOL, c.symbol));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_EXPIRY, DateText(c.expiry).substr(2)));
        if (c.instrument.rfind("OPT", 0) == 0) {
            ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_STRIKE, strike.empty() ? std::to_string(c.strike / 100) : strike));
            ASSERT_NO_FATAL_FAILURE(Choose(IDC_SG_OPTION_TYPE, c.optionType));
        }
    }
    // Request clicked; true once the reply ended (or failed).
    bool Request() {
        Click(IDC_SG_REQUEST);
        return PumpUntil([] { return !Graph()->IsWaiting(); });
    }
    // Whether the worker on thread 6 holds an open socket, read on its thread.
    bool WorkerSocketOpen() {
        bool open = false;
        const HWND worker = Graph()->WorkerHandle();
        graphThread->RunOnThread([&] {
            if (const auto* w = dynamic_cast<const CSecGraphWorker*>(platform::FromHandle(worker))) open = w->Client().IsOpen();
        });
        return open;
    }
    bool RequestsReach(size_t n) {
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
    return today + hour * 3600 + minute * 60;
}

}  // namespace

TEST_F(SecGraphTest, BeforeALogonCtrlShiftSShowsTheDayDefaultsCentredAndSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(OpenGraph());
    CSecGraph* g = Graph();
    EXPECT_EQ(g->GetCaption(), "ZORTCO Charts");
    const QRect frame = g->GetSafeWidget()->frameGeometry();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 2);
    EXPECT_EQ(g->IsDlgButtonChecked(IDC_SG_DAY), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(Text(IDC_SG_START), "09:00");
    EXPECT_EQ(Text(IDC_SG_END), "17:00");
    EXPECT_EQ(Text(IDC_SG_START_LABEL), "Start Time");
    EXPECT_EQ(Text(IDC_SG_CHART_TYPE), "Trade Price");
    EXPECT_EQ(Text(IDC_SG_SYMBOL), "SYMBOL");
    EXPECT_EQ(Text(IDC_SG_EXPIRY), "MMMYYYY");
    // Thread 6 opened the common database for the window's reads.
    EXPECT_EQ(gApp.m_bCommonDbOpen[6].load(), 1);
    EXPECT_EQ(gApp.GetWindow(WT_SECURITY_GRAPH, 0), g);
    platform::PumpMessages();
    EXPECT_TRUE(charts->Requests().empty());
    EXPECT_EQ(charts->Connections(), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SecGraphTest, WithNoServiceListeningTheBoxSaysSoAndTheControlsComeBack) {
    charts->Stop();
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(TypeContract(future));
    Click(IDC_SG_REQUEST);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.empty(); }));
    EXPECT_EQ(boxes, std::vector<std::string>{kTextServiceNotRunning});
    EXPECT_FALSE(Graph()->IsWaiting());
    for (int id : {IDC_SG_REQUEST, IDC_SG_DAY, IDC_SG_HISTORICAL, IDC_SG_EXIT}) EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_EQ(Graph()->StatusText(), "");
    // The time-out is over: it does not replace the box's reason later.
    Graph()->SendMessage(WM_TIMER, kRequestTimerId, 0);
    EXPECT_EQ(Graph()->StatusText(), "");
}

TEST_F(SecGraphTest, AnIntradayRequestCarriesTheContractMapsTokenAndTheReplyIsHeld) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    host.RecordTrade(future.token, 10150, 25);
    host.RecordTrade(future.token, 10175, 5);
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_START, "00:00"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_END, "23:59"));
    ASSERT_NO_FATAL_FAILURE(TypeContract(future));
    ASSERT_TRUE(Request());
    const std::vector<Bytes> sent = charts->Requests();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 58u);
    EXPECT_EQ(LE16(sent[0], 0), 7);
    EXPECT_EQ(LE32(sent[0], 2), future.token);
    EXPECT_EQ(Bytes(sent[0].begin() + 6, sent[0].end()), Bytes(52, 0));
    const ChartRecords& r = Graph()->Records();
    ASSERT_EQ(r.received, 2);
    EXPECT_EQ(r.day[0].lLastTradedPrice, 10150);
    EXPECT_EQ(r.day[0].lVolume, 25);
    EXPECT_EQ(r.day[1].lLastTradedPrice, 10175);
    EXPECT_EQ(Graph()->PointCount(), 2);
    EXPECT_EQ(Graph()->StatusText(), "");
    EXPECT_EQ(Graph()->Viewer()->PointCount(), 2);
}

// The historical descriptor on the wire: a future's fixed strike part, an option's strike with
// seven decimals and at least three digits before the point, and a strike too long refused.
TEST_F(SecGraphTest, HistoricalDescriptorsAtTheService) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    Click(IDC_SG_HISTORICAL);
    const std::string expiry = "JAN2027";
    struct Row {
        bool isOption;
        std::string strike;
        std::string tail;  // after instrument, symbol and "012027"
        size_t length;     // 0: refused
    };
    const Row rows[] = {
        {false, "", "000.0000000  00", 37},
        {true, "5.5", "005.5000000CE00", 37},
        {true, "1234.5", "1234.5000000CE00", 38},
        {true, "12345", "", 0},
    };
    size_t expected = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.strike);
        const testhost::ContractLine& c = row.isOption ? option : future;
        ASSERT_NO_FATAL_FAILURE(Choose(IDC_SG_INSTRUMENT, c.instrument));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_SYMBOL, "ZETA"));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_EXPIRY, expiry));
        if (row.isOption) {
            ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_STRIKE, row.strike));
            ASSERT_NO_FATAL_FAILURE(Choose(IDC_SG_OPTION_TYPE, "CE"));
        }
        ASSERT_TRUE(Request());
        if (row.length == 0) {
            EXPECT_EQ(Graph()->StatusText(), kTextDescriptorTooLong);
            platform::PumpMessages();
            EXPECT_EQ(charts->Requests().size(), expected);
            continue;
        }
        ASSERT_TRUE(RequestsReach(++expected));
        const Bytes sent = charts->Requests().back();
        EXPECT_EQ(LE16(sent, 0), 6);
        EXPECT_EQ(LE32(sent, 2), 0);
        std::string instrument = c.instrument.substr(0, 6);
        const std::string descriptor = instrument + "ZETA      " + "012027" + row.tail;
        EXPECT_EQ(descriptor.size(), row.length);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.data()) + 20, row.length), descriptor);
        if (row.length < 38) EXPECT_EQ(sent[20 + row.length], 0);
        EXPECT_EQ(Graph()->StatusText(), "No records found");  // the service knows no ZETA
    }
}

// Replies as a service may send them, each to one intraday request of the future.
TEST_F(SecGraphTest, RepliesAsTheServiceSendsThem) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_START, "00:00"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_END, "23:59"));
    ASSERT_NO_FATAL_FAILURE(TypeContract(future));
    const int32_t t0 = TodayAt(9, 30);
    const Bytes first = DayRecords(30, t0, 10000), second = DayRecords(4, t0 + 30 * 60, 20000);
    const Bytes block0 = testhost::BuildChartBlock(7, 30, 0, first);
    const Bytes block1 = testhost::BuildChartBlock(7, 4, 1, second);
    struct Case {
        const char* name;
        std::vector<testhost::ChartScriptStep> steps;
        int received;          // -1: the reply never ends (the time-out ends it)
        std::string status;
    };
    const Bytes half0(block0.begin(), block0.begin() + 500), rest0(block0.begin() + 500, block0.end());
    std::vector<Case> cases = {
        {"none", {{testhost::BuildChartBlock(7, 0, 2, {}), 0, false}}, 0, "No records found"},
        {"two blocks", {{block0, 0, false}, {block1, 0, false}}, 34, ""},
        {"count 31 dropped", {{testhost::BuildChartBlock(7, 31, 0, first), 0, false}, {block1, 0, false}}, 4, ""},
        {"count -1 dropped", {{testhost::BuildChartBlock(7, -1, 0, first), 0, false}, {block1, 0, false}}, 4, ""},
        {"another kind ignored", {{testhost::BuildChartBlock(5, 3, 0, first), 0, false}, {block1, 0, false}}, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        charts->ScriptNextAnswer(c.steps);
        // The same contract again: a new day's records make it ask anew.
        ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_END, "23:59"));
        Graph()->SendMessage(WM_TIMER, kRequestTimerId, 0);  // any earlier reply is over
        const size_t before = charts->Requests().size();
        Click(IDC_SG_REQUEST);
        ASSERT_TRUE(RequestsReach(before + 1));
        ASSERT_TRUE(PumpUntil([] { return !Graph()->IsWaiting(); }));
        EXPECT_EQ(Graph()->ReceivedCount(), c.received);
        EXPECT_EQ(Graph()->StatusText(), c.status);
        if (c.received == 34) {
            EXPECT_EQ(Graph()->Records().day[0].lLastTradedPrice, 10000);
            EXPECT_EQ(Graph()->Records().day[29].lLastTradedPrice, 10029);
            EXPECT_EQ(Graph()->Records().day[30].lLastTradedPrice, 20000);
            EXPECT_EQ(Graph()->Records().day[33].lLastTradedPrice, 20003);
        }
        if (c.received == 4) EXPECT_EQ(Graph()->Records().day[0].lLastTradedPrice, 20000);
    }
}

// A block in two segments with a pause: thread 6 and the window go on meanwhile, and the block
// is whole before its records are taken.
TEST_F(SecGraphTest, ABlockSplitWithAPauseIsAssembledWhileTheThreadsGoOn) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_START, "00:00"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_END, "23:59"));
    ASSERT_NO_FATAL_FAILURE(TypeContract(future));
    const Bytes block = testhost::BuildChartBlock(7, 3, 1, DayRecords(3, TodayAt(10, 0), 15000));
    charts->ScriptNextAnswer({{Bytes(block.begin(), block.begin() + 300), 0, false},
                              {Bytes(block.begin() + 300, block.end()), 1500, false}});
    Click(IDC_SG_REQUEST);
    ASSERT_TRUE(RequestsReach(1));
    // In the pause: thread 6 runs what is sent to it, and a click in the window is taken.
    ASSERT_TRUE(graphThread->RunOnThread([] { platform::PumpMessages(); }));
    EXPECT_TRUE(Graph()->IsWaiting());
    EXPECT_EQ(Graph()->ReceivedCount(), 0);
    Click(IDC_SG_VOLUME);
    EXPECT_EQ(Graph()->IsDlgButtonChecked(IDC_SG_VOLUME), static_cast<UINT>(BST_CHECKED));
    EXPECT_TRUE(Graph()->IsWaiting());
    ASSERT_TRUE(PumpUntil([] { return !Graph()->IsWaiting(); }));
    ASSERT_EQ(Graph()->ReceivedCount(), 3);
    EXPECT_EQ(Graph()->Records().day[2].lLastTradedPrice, 15002);
}

TEST_F(SecGraphTest, TheConnectionStaysOpenBetweenRequestsAndIsMadeAgainAfterAClose) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    host.RecordTrade(future.token, 10100, 1);
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_START, "00:00"));
    ASSERT_NO_FATAL_FAILURE(TypeContract(future));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_END, "00:01"));
    ASSERT_TRUE(Request());
    EXPECT_EQ(charts->Connections(), 1);
    // A later end time asks again, on the open connection.
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_END, "23:59"));
    ASSERT_TRUE(Request());
    ASSERT_EQ(charts->Requests().size(), 2u);
    EXPECT_EQ(charts->Connections(), 1);
    // The service closes it: the next request connects again.
    charts->CloseConnections();
    ASSERT_TRUE(PumpUntil([&] { return !WorkerSocketOpen(); }));
    charts->ScriptNextAnswer({{testhost::BuildChartBlock(7, 0, 2, {}), 0, false}});
    ASSERT_TRUE(Request());
    ASSERT_EQ(charts->Requests().size(), 3u);
    EXPECT_EQ(charts->Connections(), 2);
}

TEST_F(SecGraphTest, AStallInMidBlockEndsWithTheTimeOutAndTheSocketCloses) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(TypeContract(future));
    const Bytes block = testhost::BuildChartBlock(7, 3, 1, DayRecords(3, TodayAt(10, 0), 15000));
    charts->ScriptNextAnswer({{Bytes(block.begin(), block.begin() + 600), 0, false}});
    Click(IDC_SG_REQUEST);
    ASSERT_TRUE(RequestsReach(1));
    QTest::qWait(100);
    platform::PumpMessages();
    EXPECT_TRUE(Graph()->IsWaiting());
    Graph()->SendMessage(WM_TIMER, kRequestTimerId, 0);
    EXPECT_EQ(Graph()->StatusText(), kTextRequestTimedOut);
    EXPECT_TRUE(Enabled(IDC_SG_REQUEST));
    EXPECT_TRUE(PumpUntil([&] { return !WorkerSocketOpen(); }));
    // The socket went with it: the next request is a new connection.
    charts->ScriptNextAnswer({{testhost::BuildChartBlock(7, 0, 2, {}), 0, false}});
    ASSERT_TRUE(Request());
    EXPECT_EQ(charts->Connections(), 2);
    EXPECT_EQ(Graph()->StatusText(), "No records found");
}
