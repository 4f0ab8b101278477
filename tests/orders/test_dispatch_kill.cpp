// A terminal killed while a burst of the host's confirmations and trades is being stored: every
// line it had shown was on the disk, and the next logon (its message download brings back what
// the killed one had not committed) leaves every order and trade of the dealer once. The host
// runs in this test's process and outlives the terminals; each terminal is this program run again
// as a child process (the real main frame, logon window and message server's thread) against it.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDeadlineTimer>
#include <QProcess>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include "core/wire.h"
#include "ldb/records.h"
#include "ldb/rdmdb.h"
#include "testhost/orderbook.h"
#include "tests/common/child_session.h"
#include "tests/common/counting_pane.h"
#include "tests/common/temp_home.h"
#include "tests/logon/logon_fixture.h"
#include "tests/orders/order_app_fixture.h"

namespace {

using childsession::Transcript;

constexpr const char* kHomeVariable = "ZORTCO_DISPATCH_SESSION_HOME";
constexpr const char* kPortVariable = "ZORTCO_DISPATCH_SESSION_PORT";
constexpr const char* kTag = "dispatch-session: ";
// A deadline against a hang, not a timed assertion: a sanitizer build logs on slowly.
constexpr int kDeadlineMs = 120000;
constexpr int32_t kDealer = 25;
constexpr int32_t kOtherUser = 7;
// Crossing pairs of the burst: the dealer hears a 2073 and a 2222 of each.
constexpr int kPairs = 300;

// The message records committed in the user's database, as another process reads them.
int64_t CommittedMessages(const std::string& database) {
    sqlite3* db = nullptr;
    int64_t count = -1;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        const std::string sql = "SELECT count(*) FROM r" + std::to_string(ldbrec::kMessage);
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
            count = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return count;
}

// A pane that, as each line reaches it, counts the lines that came before their message records
// were committed (another connection reads the database then).
class CCheckingPane : public CCountingPane {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        const LRESULT result = CCountingPane::WindowProc(msg, wParam, lParam);
        if (msg == WM_MESSAGE_TEXT && CommittedMessages(database) - before < *shown + texts) ++early;
        return result;
    }
    std::string database;
    int64_t before = 0;
    const int64_t* shown = nullptr;  // the other pane's lines
    int64_t early = 0;
};

// One terminal in the home the parent names, logged on to the parent's host (skipped when run on
// its own).
class DispatchSession : public orderstest::OrderAppFixture {
protected:
    DispatchSession() {
        if (const char* shared = std::getenv(kHomeVariable)) {
            std::error_code ec;
            std::filesystem::remove_all(home.path(), ec);
            ::setenv("ZORTCO_HOME", shared, 1);
        }
    }
    void SetUp() override {
        if (!Child()) GTEST_SKIP() << "a child of HostAnswersAcrossAKill";
        OrderAppFixture::SetUp();
    }
    void TearDown() override {
        if (Child()) OrderAppFixture::TearDown();
    }
    void MoreChannelSettings(CNetEnvironment& env) override {
        env.SetSetting(1, 0, "Interactive TCP Port", std::getenv(kPortVariable));
    }
    // The logged-on user's database file, as another process opens it.
    std::filesystem::path UserDatabaseFile() const {
        for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
            const std::string folder = e.path().parent_path().filename().string();
            if (e.path().extension() == ".dbd" && folder != "ComRiziDOZA" && folder != "INITIAL") return e.path();
        }
        return {};
    }
    static bool Child() { return std::getenv(kHomeVariable) != nullptr && std::getenv(kPortVariable) != nullptr; }
    static void Say(const std::string& line) {
        std::printf("%s%s\n", kTag, line.c_str());
        std::fflush(stdout);
    }
    // Logged on, with the logon's message download stored and shown.
    void LogOnAndDownload() {
        LogOn();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(PumpUntil([] {
            return gApp.m_MarketSession[1].m_bDownloadComplete.Load() == 1 && gApp.m_bDownloadRunning == 0;
        }));
    }
};

TEST_F(DispatchSession, ShowsTheBurstUntilKilled) {
    LogOnAndDownload();
    CCheckingPane panes[2];
    const std::string database = UserDatabaseFile().string();
    for (int i = 0; i < 2; ++i) {
        panes[i].database = database;
        panes[i].before = CommittedMessages(database);
        panes[i].shown = &panes[1 - i].texts;
        panes[i].CreateHidden("message window");
        gApp.RegisterWindow(WT_MESSAGE_WINDOW, &panes[i]);
    }
    Say("database " + database);
    Say("ready 1");
    // Each change of what the panes were sent is told at once; the parent kills this one.
    int64_t told = 0;
    QDeadlineTimer deadline(kDeadlineMs);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        platform::PumpMessages();
        const int64_t shown = panes[0].texts + panes[1].texts;
        if (shown != told) {
            told = shown;
            Say("early " + std::to_string(panes[0].early + panes[1].early) + " shown " + std::to_string(shown));
        }
    }
    for (CCheckingPane& pane : panes) gApp.UnregisterWindow(WT_MESSAGE_WINDOW, &pane);
}

TEST_F(DispatchSession, TellsItsRowsAfterTheLogon) {
    LogOnAndDownload();
    LdbOrderList all;
    gApp.m_pDB->GetOrderTradeInfo(all, 1);
    for (const auto& r : all) {
        if (r == nullptr) continue;
        // Confirmed rows by order number, trade rows by fill number.
        if (r->iOrderTradeStatus == 1) Say("order " + std::to_string(static_cast<int64_t>(r->dOrderNumber)));
        if (r->iOrderTradeStatus >= 11) Say("fill " + std::to_string(r->lFillNumber));
    }
    Say("end");
}

std::string ReadUntil(QProcess& child, const std::string& what, int deadlineMs) {
    return childsession::ReadUntil(child, kTag, what, deadlineMs);
}

void StartSession(QProcess& child, const std::filesystem::path& home, uint16_t port, const char* test) {
    childsession::Start(child, {{kHomeVariable, home.string()}, {kPortVariable, std::to_string(port)}},
                        std::string("DispatchSession.") + test);
}

int64_t OrderNumberOf(const testhost::Bytes& m, size_t at) {
    const uint64_t bits = ReadBE64(m.data() + at);
    double n = 0;
    std::memcpy(&n, &bits, sizeof n);
    return static_cast<int64_t>(n);
}

TEST(HostAnswersAcrossAKill, EveryLineShownWasStoredAndTheNextLogonHoldsEachOrderAndTradeOnce) {
    TempHome shared;
    testhost::CTestHost host;
    ASSERT_TRUE(host.Start({})) << host.Error();
    const testhost::HostMarket market = testhost::BuildHostMarket(orderstest::OrderAppMarketSpec());
    host.SetMarket(market);
    const testhost::ContractLine* future = nullptr;
    for (const testhost::ContractLine& c : market.contracts)
        if (c.instrument.rfind("FUT", 0) == 0 && future == nullptr) future = &c;
    ASSERT_NE(future, nullptr);

    {
        QProcess first;
        StartSession(first, shared.path(), host.Port(), "ShowsTheBurstUntilKilled");
        ASSERT_TRUE(first.waitForStarted(kDeadlineMs));
        const std::string database = ReadUntil(first, "database ", kDeadlineMs);
        ASSERT_FALSE(database.empty()) << Transcript() << first.readAllStandardError().toStdString();
        ASSERT_FALSE(ReadUntil(first, "ready ", kDeadlineMs).empty()) << Transcript();
        const int64_t before = CommittedMessages(database);
        // The burst: another member rests a sell, the dealer's buy takes it, one pair after another;
        // the terminal is killed the moment it shows anything, while the host is still sending
        // (what it had no time to send is kept for the next logon's download).
        std::string early;
        bool killedInBurst = false;
        for (int i = 0; i < kPairs; ++i) {
            testhost::OrderSpec sell;
            sell.token = future->token;
            sell.side = 2;
            sell.volume = future->regularLot;
            sell.price = 10000;
            sell.userId = kOtherUser;
            sell.brokerId = "M0002";
            sell.account = "OTHER01";
            host.PlaceOrder(sell);
            testhost::OrderSpec buy = sell;
            buy.side = 1;
            buy.userId = kDealer;
            buy.brokerId = "M0001";
            buy.account = "CLIENT1";
            host.PlaceOrder(buy);
            if (early.empty() && !(early = ReadUntil(first, "early ", 0)).empty()) {
                first.kill();
                killedInBurst = i + 1 < kPairs;
            }
        }
        if (early.empty()) early = ReadUntil(first, "early ", kDeadlineMs);
        first.kill();
        first.waitForFinished(kDeadlineMs);
        RecordProperty("killed_while_the_host_was_sending", killedInBurst ? "yes" : "no");
        // "<lines shown early> shown <lines shown>"
        const size_t at = early.find(" shown ");
        ASSERT_NE(at, std::string::npos) << Transcript() << first.readAllStandardError().toStdString();
        const std::string shown = early.substr(at + 7);
        early.resize(at);
        const int64_t committed = CommittedMessages(database) - before;
        EXPECT_EQ(early, "0") << "lines were shown before their messages were on the disk";
        EXPECT_GE(committed, std::stoll(shown)) << "a line was shown before its message was on the disk";
    }

    // The dealer's orders and trades as the host made them.
    std::set<int64_t> orders;
    std::set<int32_t> fills;
    for (const testhost::OrderMessage& m : host.OrderMessages()) {
        if (m.userId != kDealer) continue;
        if (m.Code() == 2073) orders.insert(OrderNumberOf(m.msg, 98));
        if (m.Code() == 2222) fills.insert(static_cast<int32_t>(ReadBE32(m.msg.data() + 96)));
    }
    ASSERT_EQ(orders.size(), static_cast<size_t>(kPairs));
    ASSERT_EQ(fills.size(), static_cast<size_t>(kPairs));

    QProcess next;
    StartSession(next, shared.path(), host.Port(), "TellsItsRowsAfterTheLogon");
    ASSERT_TRUE(next.waitForStarted(kDeadlineMs));
    std::map<int64_t, int> orderRows;
    std::map<int32_t, int> fillRows;
    {
        QDeadlineTimer deadline(kDeadlineMs);
        const std::string order = std::string(kTag) + "order ";
        const std::string fill = std::string(kTag) + "fill ";
        bool ended = false;
        while (!ended && !deadline.hasExpired() && next.state() != QProcess::NotRunning) {
            next.waitForReadyRead(50);
            while (next.canReadLine()) {
                const std::string line = next.readLine().trimmed().toStdString();
                if (line.rfind(order, 0) == 0) ++orderRows[std::stoll(line.substr(order.size()))];
                else if (line.rfind(fill, 0) == 0) ++fillRows[std::stoi(line.substr(fill.size()))];
                else Transcript() += line + "\n";
                ended = ended || line == std::string(kTag) + "end";
            }
        }
        next.waitForFinished(kDeadlineMs);
        ASSERT_TRUE(ended) << Transcript() << next.readAllStandardError().toStdString();
    }
    for (int64_t number : orders) EXPECT_EQ(orderRows[number], 1) << "order " << number;
    for (int32_t number : fills) EXPECT_EQ(fillRows[number], 1) << "fill " << number;
    EXPECT_EQ(orderRows.size(), orders.size());
    EXPECT_EQ(fillRows.size(), fills.size());
    host.Stop();
}

}  // namespace
