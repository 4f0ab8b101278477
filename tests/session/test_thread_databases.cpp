// Opening and closing the local databases on every thread of the thread table.
#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "session/config.h"
#include "core/utility.h"
#include "core/registry.h"
#include "ldb/rdmdb.h"
#include "net/threadwnd.h"
#include "net/zplusthread.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "tests/common/recording_wnd.h"
#include "tests/common/settings_fixture.h"

namespace {

// The database object, recording which thread opened or closed what, and fails on request.
class FakeDb : public CRDMDB {
public:
    struct Call {
        int slot;
        std::string what;
    };
    // The slot comes from the calling thread, which is how a test sees where an open ran. The call
    // is recorded before the result is chosen, so a failing open is in the list too. User 25's
    // database of market 1 reads "open User25 s 1".
    int OpenDatabase(const char*, const char*, int, const char* name, const char* mode, const char*, const char*,
                     int16_t index, DB_CONTEXT*) override {
        const int slot = gApp.GetThreadIndex(GetCurrentThreadId());
        std::lock_guard<std::mutex> g(lock);
        calls.push_back({slot, std::string("open ") + name + " " + mode + " " + std::to_string(index)});
        return slot == failOpenSlot ? -2 : 0;
    }
    // Records like the open, with only the index in the text, such as "close 1". A failure is 1
    // here, not a negative number.
    int CloseDatabase(int16_t index, DB_CONTEXT*) override {
        const int slot = gApp.GetThreadIndex(GetCurrentThreadId());
        std::lock_guard<std::mutex> g(lock);
        calls.push_back({slot, "close " + std::to_string(index)});
        return slot == failCloseSlot ? 1 : 0;
    }

    // Returns a copy made under the lock, so a caller can walk it while worker threads add calls.
    std::vector<Call> Calls() {
        std::lock_guard<std::mutex> g(lock);
        return calls;
    }
    // Slots come in call order with repeats kept, so a retry shows as the same slot twice. The
    // match is on the start of the text: "open" takes every open, "open User25 s 1" one database
    // and index.
    std::vector<int> SlotsOf(const std::string& prefix) {
        std::vector<int> out;
        for (const Call& c : Calls()) {
            if (c.what.rfind(prefix, 0) == 0) out.push_back(c.slot);
        }
        return out;
    }

    std::mutex lock;
    std::vector<Call> calls;
    // Table slots start at 0, so -1 picks none of them.
    int failOpenSlot = -1;
    int failCloseSlot = -1;
};

class ThreadDatabasesTest : public SettingsFixture {
protected:
    // The order matters: the fake database, the user and the main thread's slot 0 are in place,
    // and the database commands installed, before the first worker starts. The workers take the
    // slots from 1 up.
    void SetUp() override {
        SettingsFixture::SetUp();
        db = new FakeDb;
        gApp.m_pDB = db;
        SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LogDrive"), "C");
        gApp.m_MarketSession[1].m_nUserId = 25;
        gApp.SetThreadSlot(0, QThread::currentThread(), GetCurrentThreadId(), nullptr);
        CAppSession::InstallThreadDatabaseCommands();
        for (int i = 1; i <= kWorkerThreadCount; ++i) {
            workers.push_back(std::make_unique<CZPlusThread>(i));
            ASSERT_TRUE(workers.back()->Start());
        }
    }
    void TearDown() override {
        // The workers go first, while the registrations and the session still exist.
        workers.clear();
        CThreadWnd::ClearRegistrations();
        SettingsFixture::TearDown();
    }
    FakeDb* db = nullptr;
    std::vector<std::unique_ptr<CZPlusThread>> workers;
};

TEST_F(ThreadDatabasesTest, OpenOnAllThreadsStopsAtTheFailingThread) {
    // Slots are opened in order and the first failure ends the run: 0, 1 and 2 are open, 3 was
    // tried, and 4 to 6 were never asked.
    db->failOpenSlot = 3;
    EXPECT_EQ(gApp.OpenCommonDatabaseAllThreads(1), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error while opening  common database for thread 3"});
    EXPECT_EQ(db->SlotsOf("open ComRiziDOZA s -1"), (std::vector<int>{0, 1, 2, 3}));
    for (int slot = 0; slot < kThreadSlotCount; ++slot) {
        EXPECT_EQ(gApp.m_bCommonDbOpen[static_cast<size_t>(slot)].load(), slot < 3 ? 1 : 0) << slot;
    }

    // The next try opens only what is still closed.
    db->failOpenSlot = -1;
    // Message boxes pile up over a test, so the first failure's box has to go before checking that
    // the retry shows none.
    platform::ClearMessageBoxRecords();
    EXPECT_EQ(gApp.OpenCommonDatabaseAllThreads(1), 1);
    EXPECT_TRUE(BoxTexts().empty());
    // Slot 3 stands twice, once for the failure and once for the retry. Slots 0 to 2 are skipped
    // because their open flags were still set.
    EXPECT_EQ(db->SlotsOf("open ComRiziDOZA"), (std::vector<int>{0, 1, 2, 3, 3, 4, 5, 6}));
}

TEST_F(ThreadDatabasesTest, OpenTwiceOpensOnceAndCloseOfClosedCallsNothing) {
    EXPECT_EQ(gApp.OpenCommonDatabase(1), 1);
    EXPECT_EQ(gApp.OpenCommonDatabase(1), 1);
    EXPECT_EQ(db->SlotsOf("open"), std::vector<int>{0});
    EXPECT_EQ(gApp.CloseCommonDatabase(), 1);
    EXPECT_EQ(gApp.CloseCommonDatabase(), 1);
    EXPECT_EQ(db->SlotsOf("close"), std::vector<int>{0});
    // Market 1 was never opened on this thread; closing it still counts as success and adds no
    // call.
    EXPECT_EQ(gApp.CloseThreadDatabase(1), 1);
    EXPECT_EQ(db->SlotsOf("close"), std::vector<int>{0});

    // A failed close keeps the flag, so a later close tries again.
    gApp.OpenCommonDatabase(1);
    db->failCloseSlot = 0;
    EXPECT_EQ(gApp.CloseCommonDatabase(), 0);
    EXPECT_EQ(gApp.m_bCommonDbOpen[0].load(), 1);
}

TEST_F(ThreadDatabasesTest, CloseOnAllThreadsReportsEachFailureAndGoesOn) {
    ASSERT_EQ(gApp.OpenCommonDatabaseAllThreads(1), 1);
    db->failCloseSlot = 5;
    // Unlike opening, closing goes on past a failure and still returns 1. The failure shows only
    // in the box and in slot 5's flag, which stays set.
    EXPECT_EQ(gApp.CloseCommonDatabaseAllThreads(), 1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error while closing common database for thread 5"});
    for (int slot = 0; slot < kThreadSlotCount; ++slot) {
        EXPECT_EQ(gApp.m_bCommonDbOpen[static_cast<size_t>(slot)].load(), slot == 5 ? 1 : 0) << slot;
    }
}

TEST_F(ThreadDatabasesTest, IndividualDatabaseOnAllThreadsAndRetentionDrive) {
    ASSERT_EQ(gApp.OpenIndividualDatabaseAllThreads(1), 1);
    EXPECT_EQ(db->SlotsOf("open User25 s 1"), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    // The drive is stored under a name ending in the market's name, and no value without that
    // ending may appear.
    CRegistry reg(HKEY_CURRENT_USER, kApplicationSettingsKey, "", FALSE);
    EXPECT_EQ(reg.ReadString("DBRetentionDrive_CO"), "A");
    EXPECT_FALSE(reg.ValueExists("DBRetentionDrive"));

    // Closing on all threads: the workers close theirs (the main thread's is the main frame's).
    EXPECT_EQ(gApp.CloseIndividualDatabaseAllThreads(1), 1);
    EXPECT_EQ(db->SlotsOf("close 1"), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(gApp.m_bIndividualDbOpen[0][1].load(), 1);
    EXPECT_EQ(gApp.m_bIndividualDbOpen[4][1].load(), 0);

    // The workers' databases were closed just above, so slot 2 really calls the open again and
    // fails. With its flag still set it would be skipped.
    db->failOpenSlot = 2;
    platform::ClearMessageBoxRecords();
    EXPECT_EQ(gApp.OpenIndividualDatabaseAllThreads(1), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error while opening  individual database for thread 2"});
}

TEST_F(ThreadDatabasesTest, UnmakeableUserFolderRefusesTheOpen) {
    // With this drive the user's folder cannot be made. The open then gives up before it reaches
    // the database object, which is why no open is recorded.
    SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LogDrive"), "..");
    EXPECT_EQ(gApp.OpenIndividualDatabase(1), 0);
    const auto boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "Error while making the Local Database User Specific directory");
    EXPECT_TRUE(db->SlotsOf("open").empty());
}

TEST_F(ThreadDatabasesTest, AnotherUsersDatabaseOnlyWhenItsFolderExists) {
    // The whole id, however long: a cut one would be another user's folder.
    std::filesystem::create_directories(CUtility::ToLocalPath("C:\\RIZIDOZA-KWL\\User12345"));
    EXPECT_EQ(gApp.OpenUserDatabase(1, 123456), 0);
    // The path is already set to the refused user's folder although the open returned 0.
    EXPECT_STREQ(gApp.m_szDBPath, "C:\\RIZIDOZA-KWL\\User123456");
    std::filesystem::create_directories(CUtility::ToLocalPath("C:\\RIZIDOZA-KWL\\User123456"));
    EXPECT_EQ(gApp.OpenUserDatabase(1, 123456), 1);
    EXPECT_EQ(db->SlotsOf("open User123456 s 1"), std::vector<int>{0});
    // The open flag belongs to thread and market, not to a user: user 7 has no folder here, yet
    // the result is 1 and user 123456's database stays open. To change users, close the thread's
    // database first.
    EXPECT_EQ(gApp.OpenUserDatabase(1, 7), 1);  // this thread's context of market 1 is open already
    EXPECT_EQ(db->SlotsOf("open").size(), 1u);
}

// The message server's handler slot may change on its own thread while the main thread closes.
TEST_F(ThreadDatabasesTest, CloseOnAllThreadsWhileTheHandlerSlotChanges) {
    ASSERT_EQ(gApp.OpenIndividualDatabaseAllThreads(1), 1);
    CRecordingWnd handler;
    std::atomic<bool> stop{false};
    // The handler lives on this test's stack, so the thread that registers it must be joined
    // before the test ends.
    std::thread other([&] {
        while (!stop) {
            gApp.RegisterWindow(27, &handler);
            gApp.UnregisterWindow(27, &handler);
        }
    });
    // Only the first round finds open worker databases. The later ones must also return 1, with
    // nothing left to close.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(gApp.CloseIndividualDatabaseAllThreads(1), 1);
    stop = true;
    other.join();
    // Starts at 1 because closing on all threads leaves the main thread's database open.
    for (int slot = 1; slot < kThreadSlotCount; ++slot) {
        EXPECT_EQ(gApp.m_bIndividualDbOpen[static_cast<size_t>(slot)][1].load(), 0) << slot;
    }
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(ThreadDatabasesTest, ThreadsOutsideTheTableChangeNothing) {
    // Starting at -1 shows that the 0 came from the call. A thread without a slot is turned away
    // before the database object is asked.
    int result = -1;
    std::thread other([&] { result = gApp.OpenCommonDatabase(1); });
    other.join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(db->Calls().empty());
}

}  // namespace
