// A terminal killed right after an order request went: the next session, in the same user's
// database, numbers its requests above every number the killed one sent. Each terminal is this
// test program run again as a child process (one session of the fixture each); the parent holds
// the user's database busy while the first one sends, so the kill comes before anything that
// waits for the disk, and kills it the moment its host has the request.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDeadlineTimer>
#include <QProcess>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "tests/common/child_session.h"
#include "tests/common/temp_home.h"
#include "tests/orders/order_host_fixture.h"

using namespace orderstest;

namespace {

using childsession::Transcript;

constexpr const char* kNumberHomeVariable = "ZORTCO_NUMBER_SESSION_HOME";
constexpr const char* kNumberTag = "number-session: ";
// A deadline against a hang, not a timed assertion: a sanitizer build logs on slowly.
constexpr int kNumberDeadlineMs = 120000;
// How long the parent holds the database before it lets the send go on.
constexpr int kHeldMs = 500;

// One session of the terminal in the home the parent names (skipped when run on its own).
class NumberSession : public OrderHostTest {
protected:
    NumberSession() {
        if (const char* shared = std::getenv(kNumberHomeVariable)) {
            // The fixture's own folder is left for the one whose database survives the kill.
            std::error_code ec;
            std::filesystem::remove_all(home.path(), ec);
            ::setenv("ZORTCO_HOME", shared, 1);
        }
    }
    void SetUp() override {
        if (!Child()) GTEST_SKIP() << "a child of RequestNumbersAcrossAKill";
        OrderHostTest::SetUp();
    }
    void TearDown() override {
        if (Child()) OrderHostTest::TearDown();
    }
    static bool Child() { return std::getenv(kNumberHomeVariable) != nullptr; }
    static void Say(const std::string& line) {
        std::printf("%s%s\n", kNumberTag, line.c_str());
        std::fflush(stdout);
    }
    // Tells the parent the number of each order request the host takes, as it takes it.
    void ReportRequests(std::atomic<bool>& stop) {
        size_t told = 0;
        // One more look after the stop: the request that ended the wait may not be told yet.
        for (bool last = false; !last;) {
            last = stop.load();
            const auto requests = OrderRequests();
            for (; told < requests.size(); ++told) Say("sent " + std::to_string(Be32(requests[told], 220)));
            if (!last) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(NumberSession, SendsAnOrderWhenTold) {
    Say("database " + UserDatabaseFile().string());
    std::string line;
    ASSERT_TRUE(std::getline(std::cin, line));
    std::atomic<bool> stop{false};
    std::thread reporter([&] { ReportRequests(stop); });
    ORDER_INFO o = FuturesOrder();
    const int sent = Helper().SendOrderRequest(&o, nullptr);
    PumpUntil([&] { return !OrderRequests().empty(); });
    stop = true;
    reporter.join();
    Say("result " + std::to_string(sent));
    // The parent kills this one once its host has the request.
    QDeadlineTimer deadline(kNumberDeadlineMs);
    PumpUntil([&] { return deadline.hasExpired(); });
}

std::string ReadNumberLine(QProcess& child, const std::string& what, int deadlineMs) {
    return childsession::ReadUntil(child, kNumberTag, what, deadlineMs);
}

void StartSession(QProcess& child, const std::filesystem::path& home) {
    childsession::Start(child, {{kNumberHomeVariable, home.string()}}, "NumberSession.SendsAnOrderWhenTold");
}

TEST(RequestNumbersAcrossAKill, TheNextSessionNumbersAboveEveryRequestTheKilledOneSent) {
    TempHome shared;
    int32_t killedSent = 0;
    {
        QProcess first;
        StartSession(first, shared.path());
        ASSERT_TRUE(first.waitForStarted(kNumberDeadlineMs));
        const std::string database = ReadNumberLine(first, "database ", kNumberDeadlineMs);
        ASSERT_FALSE(database.empty()) << first.readAllStandardError().toStdString();
        // Another writer holds the user's database while the order goes.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(database.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        first.write("send\n");
        std::string sent = ReadNumberLine(first, "sent ", kHeldMs);
        // Nothing may go while its number is not on the disk; once the writer is gone it goes.
        EXPECT_TRUE(sent.empty()) << "request " << sent << " went before its number was stored";
        if (sent.empty()) {
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sent = ReadNumberLine(first, "sent ", kNumberDeadlineMs);
        }
        first.kill();  // SIGKILL, the moment the host has the request
        first.waitForFinished(kNumberDeadlineMs);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        ASSERT_FALSE(sent.empty()) << Transcript() << first.readAllStandardOutput().toStdString()
                                   << first.readAllStandardError().toStdString();
        killedSent = std::stoi(sent);
    }

    QProcess next;
    StartSession(next, shared.path());
    ASSERT_TRUE(next.waitForStarted(kNumberDeadlineMs));
    ASSERT_FALSE(ReadNumberLine(next, "database ", kNumberDeadlineMs).empty()) << next.readAllStandardError().toStdString();
    next.write("send\n");
    const std::string sent = ReadNumberLine(next, "sent ", kNumberDeadlineMs);
    next.kill();
    next.waitForFinished(kNumberDeadlineMs);
    ASSERT_FALSE(sent.empty()) << Transcript() << next.readAllStandardOutput().toStdString()
                               << next.readAllStandardError().toStdString();
    EXPECT_GT(std::stoi(sent), killedSent);
}

}  // namespace
