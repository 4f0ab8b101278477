// A writer killed in the middle of a stream of transactions: every transaction it reported as
// committed is there, and no transaction is there in part.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "platform/dbengine.h"
#include "tests/common/temp_home.h"

namespace {

// The schema's key segments address id and txn by byte offset, 0 and 4, so moving a field here
// means changing CrashSchema too.
struct Pair {
    int32_t id;     // key 1001, unique
    int32_t txn;    // key 1002
    char payload[56];
};

DbSchema CrashSchema() {
    DbSchema s;
    s.kind = "crash";
    s.records.push_back({10001,
                         sizeof(Pair),
                         {{1001, true, {{0, 0, 4, DbKeyType::Int}}}, {1002, false, {{4, 0, 4, DbKeyType::Int}}}}});
    return s;
}

// Runs in the forked child until killed. It leaves through _exit, so the child never returns into
// the test body or runs exit handlers inherited from the parent.
[[noreturn]] void RunWriter(int out) {
    static const DbSchema schema = CrashSchema();
    DB_TASK* task = nullptr;
    if (d_opentask(&task) != DB_OKAY || d_open("C", "s", &schema, task) != DB_OKAY) _exit(2);
    for (int32_t txn = 1;; ++txn) {
        if (d_trbegin("t", task) != DB_OKAY) _exit(3);
        for (int i = 0; i < 2; ++i) {
            Pair p{};
            // Keeps ids distinct across transactions, as the unique key needs: txn 1 stores 2 and
            // 3, txn 2 stores 4 and 5.
            p.id = txn * 2 + i;
            p.txn = txn;
            if (d_fillnew(10001, &p, task, 0) != DB_OKAY) _exit(4);
        }
        if (d_trend(task) != DB_OKAY) _exit(5);
        // Reporting only after d_trend succeeds means that a number in the pipe stands for a
        // finished commit.
        if (write(out, &txn, sizeof txn) != sizeof txn) _exit(6);
    }
}

TEST(DbEngineCrash, KilledWriterLosesNoCommittedTransaction) {
    TempHome home;
    std::filesystem::path root = home.path() / "db";
    const DbSchema schema = CrashSchema();
    ASSERT_EQ(DB_OKAY, dbengine::CreateDatabase(root / "C", "C", schema));
    TFS_PARAMS params{21553, {}};
    TFS_HANDLE server = nullptr;
    ASSERT_EQ(DB_OKAY, d_tfsinitEx(root.c_str(), &params, &server, 0));

    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        RunWriter(fds[1]);
    }
    // While the parent held this end open, the reads below would never reach end of file.
    close(fds[1]);
    int32_t committed = 0, value = 0;
    while (committed < 400 && read(fds[0], &value, sizeof value) == sizeof value) committed = value;
    kill(pid, SIGKILL);
    int status = 0;
    // Numbers sent between the last read and the kill stay in the pipe, so the next loop drains
    // them to get the true last report.
    waitpid(pid, &status, 0);
    while (read(fds[0], &value, sizeof value) == sizeof value) committed = value;
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself with " << WEXITSTATUS(status);
    ASSERT_GE(committed, 400);

    DB_TASK* task = nullptr;
    ASSERT_EQ(DB_OKAY, d_opentask(&task));
    ASSERT_EQ(DB_OKAY, d_open("C", "s", &schema, task));
    std::map<int32_t, int> perTxn;
    for (int st = d_recfrst(10001, task, 0); st == DB_OKAY; st = d_recnext(task, 0)) {
        Pair p{};
        ASSERT_EQ(DB_OKAY, d_recread(&p, task, 0));
        ++perTxn[p.txn];
    }
    // Indexing the map creates a zero count for an absent transaction, so a lost one fails as 0
    // against 2.
    for (int32_t txn = 1; txn <= committed; ++txn) EXPECT_EQ(2, perTxn[txn]) << "transaction " << txn;
    for (auto [txn, rows] : perTxn) {
        EXPECT_EQ(2, rows) << "transaction " << txn << " stored in part";
        // If 412 was the last report, 413 may be stored, but 414 could begin only after 413 was
        // reported.
        EXPECT_LE(txn, committed + 1);  // at most one committed but not yet reported
    }
    d_closetask(task);
    d_tfsterm(server);
}

}  // namespace
