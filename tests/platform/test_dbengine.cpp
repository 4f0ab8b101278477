// The database engine on its own, with a small schema of its own.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dbengine.h"
#include "tests/common/file_size_limit.h"
#include "tests/common/temp_home.h"

namespace {

struct Row {
    int32_t id;        // key 1001, unique
    int32_t num;       // key 1002
    char name[8];      // key 1003
    double amount;     // key 1004
};
static_assert(sizeof(Row) == 24);

struct Other {
    int32_t id;        // key 2001
    int32_t pad;
};

DbSchema TestSchema(bool withAmountKey = true, bool withCurrentNameKey = false) {
    DbSchema s;
    s.kind = "test";
    DbRecordDesc rows{10001, sizeof(Row), {}};
    rows.keys.push_back({1001, true, {{0, 0, 4, DbKeyType::Int}}});
    rows.keys.push_back({1002, false, {{4, 0, 4, DbKeyType::Int}}});
    rows.keys.push_back({1003, false, {{8, 0, 8, DbKeyType::Text}}});
    if (withAmountKey) rows.keys.push_back({1004, false, {{16, 0, 8, DbKeyType::Double}}});
    // The name, unique among the rows whose num is 1 (its low 16 bits).
    if (withCurrentNameKey) rows.keys.push_back({1005, true, {{8, 0, 8, DbKeyType::Text}}, DbKeyCondition{4, 1}});
    s.records.push_back(rows);
    s.records.push_back({10002, sizeof(Other), {{2001, false, {{0, 0, 4, DbKeyType::Int}}}}});
    s.files = {{0, 10001}, {1, 10002}, {2, 10001}};
    return s;
}

std::vector<std::string> gErrors;
void CollectError(int, char* text) { gErrors.emplace_back(text); }

class DbEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        gErrors.clear();
        root = home.path() / "db";
        std::filesystem::create_directories(root);
        TFS_PARAMS params{21553, {}};
        ASSERT_EQ(DB_OKAY, d_tfsinitEx(root.c_str(), &params, &server, 0));
        ASSERT_EQ(DB_OKAY, dbengine::CreateDatabase(root / "T", "T", schema));
        task = OpenTask();
    }
    void TearDown() override {
        for (DB_TASK* t : tasks) d_closetask(t);
        d_tfsterm(server);
    }
    DB_TASK* OpenTask() {
        DB_TASK* t = nullptr;
        EXPECT_EQ(DB_OKAY, d_opentask(&t));
        d_set_dberr(&CollectError, t);
        EXPECT_EQ(DB_OKAY, d_open("T", "s", &schema, t));
        tasks.push_back(t);
        return t;
    }
    int Add(int32_t id, int32_t num, const char* name, double amount = 0, DB_TASK* t = nullptr) {
        Row r{};
        r.id = id;
        r.num = num;
        std::snprintf(r.name, sizeof r.name, "%s", name);
        r.amount = amount;
        return d_fillnew(10001, &r, t ? t : task, 0);
    }
    Row Current(DB_TASK* t = nullptr) {
        Row r{};
        EXPECT_EQ(DB_OKAY, d_recread(&r, t ? t : task, 0));
        return r;
    }
    // Ids in the order of a key, walked from its first entry.
    std::vector<int32_t> WalkIds(int field) {
        std::vector<int32_t> ids;
        for (int st = d_keyfrst(field, task, 0); st == DB_OKAY; st = d_keynext(field, task, 0))
            ids.push_back(Current().id);
        return ids;
    }

    TempHome home;
    std::filesystem::path root;
    DbSchema schema = TestSchema();
    TFS_HANDLE server = nullptr;
    DB_TASK* task = nullptr;
    std::vector<DB_TASK*> tasks;
};

// Every number type at every size a part can have: the encoding is the part's size in bytes,
// big-endian, and the bytes compare as the numbers do.
TEST(DbKeyEncoding, NumbersOfEverySizeEncodeBigEndianInTheirOrder) {
    auto encode = [](DbKeyType type, int size, const void* value) {
        const DbKeyDesc key{1, false, {{0, 0, size, type}}};
        return dbengine::EncodeKeyFromValue(key, value);
    };
    struct Case {
        DbKeyType type;
        int size;
        std::vector<int64_t> ascending;
    };
    const Case cases[] = {
        {DbKeyType::Int, 1, {-128, -1, 0, 1, 127}},
        {DbKeyType::Int, 2, {-32768, -256, -1, 0, 255, 256, 32767}},
        {DbKeyType::Int, 3, {-8388608, -1, 0, 65536, 8388607}},
        {DbKeyType::Int, 4, {INT32_MIN, -65536, -1, 0, 1, 16777216, INT32_MAX}},
        {DbKeyType::Int, 8, {INT64_MIN, -4294967296, -1, 0, 1, 4294967296, INT64_MAX}},
        {DbKeyType::UInt, 2, {0, 1, 255, 256, 65535}},
        {DbKeyType::UInt, 4, {0, 1, 65536, 4294967295}},
        {DbKeyType::UInt, 8, {0, 1, 4294967296, INT64_MAX, -1}},
        {DbKeyType::AbsInt, 4, {0, 1, 255, 65536, INT32_MAX}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << int(c.type) << ", size " << c.size);
        std::string before;
        for (size_t i = 0; i < c.ascending.size(); ++i) {
            const int64_t v = c.ascending[i];  // little-endian: its first bytes are the part
            const std::string bytes = encode(c.type, c.size, &v);
            ASSERT_EQ(size_t(c.size), bytes.size()) << v;
            if (i > 0) {
                EXPECT_LT(before, bytes) << v;
            }
            before = bytes;
        }
    }
    const int32_t one = 1, minusFive = -5, five = 5;
    EXPECT_EQ(std::string("\x80\0\0\x01", 4), encode(DbKeyType::Int, 4, &one));
    EXPECT_EQ(encode(DbKeyType::AbsInt, 4, &five), encode(DbKeyType::AbsInt, 4, &minusFive));
    const uint64_t wide = 0x0102030405060708;
    EXPECT_EQ("\x01\x02\x03\x04\x05\x06\x07\x08", encode(DbKeyType::UInt, 8, &wide));
    const uint16_t pair = 0x1234;
    EXPECT_EQ("\x12\x34", encode(DbKeyType::UInt, 2, &pair));

    const double doubles[] = {-1e300, -2.5, -0.0, 0.5, 1.5, 1e300};
    const float floats[] = {-1e30f, -2.5f, 0.0f, 0.5f, 1e30f};
    for (size_t i = 1; i < std::size(doubles); ++i)
        EXPECT_LT(encode(DbKeyType::Double, 8, &doubles[i - 1]), encode(DbKeyType::Double, 8, &doubles[i])) << i;
    for (size_t i = 1; i < std::size(floats); ++i)
        EXPECT_LT(encode(DbKeyType::Float, 4, &floats[i - 1]), encode(DbKeyType::Float, 4, &floats[i])) << i;

    // Compound, from a record: a text up to its end, a filler's zeros, a number.
    struct Record {
        char name[6];
        int32_t n;
    } record{"AB", 2};
    const DbKeyDesc compound{2, false, {{0, 0, 6, DbKeyType::Text}, {-1, 0, 2, DbKeyType::UInt}, {8, 0, 4, DbKeyType::Int}}};
    EXPECT_EQ(std::string("AB\0\0\0\x80\0\0\x02", 9), dbengine::EncodeKeyFromRecord(compound, &record));
}

TEST_F(DbEngineTest, KeysOrderAsNumbersAndTexts) {
    // Signed integers, texts (a shorter text before a longer one) and doubles.
    struct Case {
        int32_t id, num;
        const char* name;
        double amount;
    };
    std::vector<Case> cases = {{1, 5, "B", 2.5},   {2, -1, "AB", -0.5}, {3, -300, "", 1e9},
                               {4, 0, "ABC", -1e9}, {5, 2147483647, "A", 0.0}, {6, -2147483647 - 1, "a", 3}};
    for (const Case& c : cases) ASSERT_EQ(DB_OKAY, Add(c.id, c.num, c.name, c.amount));
    EXPECT_EQ((std::vector<int32_t>{6, 3, 2, 4, 1, 5}), WalkIds(1002));
    EXPECT_EQ((std::vector<int32_t>{3, 5, 2, 4, 1, 6}), WalkIds(1003));
    EXPECT_EQ((std::vector<int32_t>{4, 2, 5, 1, 6, 3}), WalkIds(1004));
    // Backwards from the last key gives the reverse.
    std::vector<int32_t> back;
    for (int st = d_keylast(1002, task, 0); st == DB_OKAY; st = d_keyprev(1002, task, 0)) back.push_back(Current().id);
    EXPECT_EQ((std::vector<int32_t>{5, 1, 4, 2, 3, 6}), back);
}

TEST_F(DbEngineTest, DuplicatesFindFirstAndWalkInInsertionOrder) {
    ASSERT_EQ(DB_OKAY, Add(30, 7, "x"));
    ASSERT_EQ(DB_OKAY, Add(10, 7, "x"));
    ASSERT_EQ(DB_OKAY, Add(5, 1, "x"));
    ASSERT_EQ(DB_OKAY, Add(20, 7, "x"));
    int32_t seven = 7;
    ASSERT_EQ(DB_OKAY, d_keyfind(1002, &seven, task, 0));
    EXPECT_EQ(30, Current().id);
    ASSERT_EQ(DB_OKAY, d_keynext(1002, task, 0));
    EXPECT_EQ(10, Current().id);
    ASSERT_EQ(DB_OKAY, d_keynext(1002, task, 0));
    EXPECT_EQ(20, Current().id);
    EXPECT_EQ(DB_NOTFOUND, d_keynext(1002, task, 0));
    ASSERT_EQ(DB_OKAY, d_keylast(1002, task, 0));
    ASSERT_EQ(DB_OKAY, d_keyprev(1002, task, 0));
    EXPECT_EQ(10, Current().id);
}

TEST_F(DbEngineTest, StepsAfterAFailedFindGoToTheNeighbours) {
    for (int32_t n : {10, 20, 30}) ASSERT_EQ(DB_OKAY, Add(n, n, "x"));
    struct Case {
        int32_t value;
        int next;      // id after d_keynext, 0 when none
        int prev;      // id after d_keyprev, 0 when none
    };
    for (Case c : {Case{15, 20, 10}, Case{5, 10, 0}, Case{35, 0, 30}}) {
        SCOPED_TRACE(c.value);
        ASSERT_EQ(DB_NOTFOUND, d_keyfind(1002, &c.value, task, 0));
        int st = d_keynext(1002, task, 0);
        EXPECT_EQ(c.next ? DB_OKAY : DB_NOTFOUND, st);
        if (c.next) {
            EXPECT_EQ(c.next, Current().id);
        }
        ASSERT_EQ(DB_NOTFOUND, d_keyfind(1002, &c.value, task, 0));
        st = d_keyprev(1002, task, 0);
        EXPECT_EQ(c.prev ? DB_OKAY : DB_NOTFOUND, st);
        if (c.prev) {
            EXPECT_EQ(c.prev, Current().id);
        }
    }
    EXPECT_TRUE(gErrors.empty()) << gErrors.front();
}

TEST_F(DbEngineTest, PositionSurvivesDeleteAndRewrite) {
    for (int32_t n : {1, 2, 3, 4}) ASSERT_EQ(DB_OKAY, Add(n, n * 10, "x"));
    ASSERT_EQ(DB_OKAY, d_keyfrst(1002, task, 0));
    ASSERT_EQ(DB_OKAY, d_keynext(1002, task, 0));
    EXPECT_EQ(2, Current().id);
    ASSERT_EQ(DB_OKAY, d_delete(task, 0));
    Row gone{};
    EXPECT_EQ(DB_ENOCURR, d_recread(&gone, task, 0));
    ASSERT_EQ(DB_OKAY, d_keynext(1002, task, 0));
    Row r = Current();
    EXPECT_EQ(3, r.id);
    // A rewrite that moves the record to the front of the key keeps the walk where it was.
    r.num = 1;
    ASSERT_EQ(DB_OKAY, d_recwrite(&r, task, 0));
    ASSERT_EQ(DB_OKAY, d_keynext(1002, task, 0));
    EXPECT_EQ(4, Current().id);
    EXPECT_EQ(DB_NOTFOUND, d_keynext(1002, task, 0));
    // The rewrite re-indexed the record under its new value.
    EXPECT_EQ((std::vector<int32_t>{3, 1, 4}), WalkIds(1002));
}

TEST_F(DbEngineTest, UniqueKeyRefusesADuplicateAndKeepsTheStoredRecord) {
    ASSERT_EQ(DB_OKAY, Add(1, 5, "first"));
    ASSERT_EQ(DB_OKAY, Add(2, 6, "second"));
    EXPECT_EQ(DB_DUPLICATE, Add(1, 9, "other"));
    int32_t one = 1;
    ASSERT_EQ(DB_OKAY, d_keyfind(1001, &one, task, 0));
    Row r = Current();
    EXPECT_STREQ("first", r.name);
    EXPECT_EQ(5, r.num);
    // A rewrite onto another record's unique value is refused the same way.
    r.id = 2;
    EXPECT_EQ(DB_DUPLICATE, d_recwrite(&r, task, 0));
    EXPECT_EQ(1, Current().id);
    EXPECT_TRUE(gErrors.empty());
}

TEST_F(DbEngineTest, StoredOrderWalkAndKeysStaySeparateByRecordType) {
    for (int32_t n : {3, 1, 2}) ASSERT_EQ(DB_OKAY, Add(n, n, "x"));
    Other o{1, 0};
    ASSERT_EQ(DB_OKAY, d_fillnew(10002, &o, task, 0));
    std::vector<int32_t> ids;
    for (int st = d_recfrst(10001, task, 0); st == DB_OKAY; st = d_recnext(task, 0)) ids.push_back(Current().id);
    EXPECT_EQ((std::vector<int32_t>{3, 1, 2}), ids);
    int32_t one = 1;
    ASSERT_EQ(DB_OKAY, d_keyfind(2001, &one, task, 0));
    Other read{};
    ASSERT_EQ(DB_OKAY, d_recread(&read, task, 0));
    EXPECT_EQ(1, read.id);
    int32_t three = 3;
    EXPECT_EQ(DB_NOTFOUND, d_keyfind(2001, &three, task, 0));
}

TEST_F(DbEngineTest, InitializeAndInitFileEmptyRecordTypes) {
    ASSERT_EQ(DB_OKAY, Add(1, 1, "x"));
    Other o{1, 0};
    ASSERT_EQ(DB_OKAY, d_fillnew(10002, &o, task, 0));
    ASSERT_EQ(DB_OKAY, d_initfile(2, task, 0));  // a key file of 10001
    EXPECT_EQ(DB_NOTFOUND, d_recfrst(10001, task, 0));
    EXPECT_EQ(DB_OKAY, d_recfrst(10002, task, 0));
    EXPECT_EQ(DB_EBADFILE, d_initfile(9, task, 0));
    ASSERT_EQ(DB_OKAY, Add(2, 2, "x"));
    ASSERT_EQ(DB_OKAY, d_initialize(task, 0));
    EXPECT_EQ(DB_NOTFOUND, d_recfrst(10001, task, 0));
    EXPECT_EQ(DB_NOTFOUND, d_recfrst(10002, task, 0));
}

TEST_F(DbEngineTest, TransactionsCommitOrRollBackAndWritesOutsideCommitAtOnce) {
    DB_TASK* other = OpenTask();
    ASSERT_EQ(DB_OKAY, Add(1, 1, "x"));
    ASSERT_EQ(DB_OKAY, d_recfrst(10001, other, 0));  // seen by another task at once

    ASSERT_EQ(DB_OKAY, d_trbegin("txn# 1", task));
    ASSERT_EQ(DB_OKAY, Add(2, 2, "x"));
    int32_t two = 2;
    EXPECT_EQ(DB_NOTFOUND, d_keyfind(1001, &two, other, 0));  // not yet committed
    ASSERT_EQ(DB_OKAY, d_trabort(task));
    EXPECT_EQ(DB_NOTFOUND, d_keyfind(1001, &two, task, 0));

    ASSERT_EQ(DB_OKAY, d_trbegin("txn# 2", task));
    ASSERT_EQ(DB_OKAY, Add(2, 2, "x"));
    EXPECT_EQ(DB_ETRACTIVE, d_trbegin("txn# 3", task));
    ASSERT_EQ(DB_OKAY, d_trend(task));
    EXPECT_EQ(DB_OKAY, d_keyfind(1001, &two, other, 0));
    EXPECT_EQ(DB_ENOTRANS, d_trend(task));
}

// Inside a transaction a rewrite sets only the key columns it changes: every key still finds the
// record at its new value only, a conditional key comes and goes with its condition, and a
// unique value taken from another record is refused with nothing changed.
TEST_F(DbEngineTest, ARewriteInATransactionMovesExactlyTheKeysItChanges) {
    for (DB_TASK* t : tasks) d_closetask(t);
    tasks.clear();
    schema = TestSchema(true, true);
    ASSERT_EQ(DB_OKAY, dbengine::CreateDatabase(root / "T", "T", schema));
    task = OpenTask();
    ASSERT_EQ(DB_OKAY, Add(1, 1, "a", 1.0));
    ASSERT_EQ(DB_OKAY, Add(2, 5, "b", 2.0));
    ASSERT_EQ(DB_OKAY, d_trbegin("txn# 1", task));
    int32_t one = 1;
    ASSERT_EQ(DB_OKAY, d_keyfind(1001, &one, task, 0));
    Row r = Current();
    r.amount = 7.0;
    ASSERT_EQ(DB_OKAY, d_recwrite(&r, task, 0));
    r.num = 0;  // leaves the conditional key
    ASSERT_EQ(DB_OKAY, d_recwrite(&r, task, 0));
    EXPECT_EQ(DB_NOTFOUND, d_keyfrst(1005, task, 0));
    std::snprintf(r.name, sizeof r.name, "c");
    r.num = 0x10001;  // back in it (its low 16 bits are 1), under the new name
    ASSERT_EQ(DB_OKAY, d_recwrite(&r, task, 0));
    ASSERT_EQ(DB_OKAY, d_recwrite(&r, task, 0));  // nothing changes
    Row taken = r;
    taken.id = 2;
    EXPECT_EQ(DB_DUPLICATE, d_recwrite(&taken, task, 0));
    ASSERT_EQ(DB_OKAY, d_trend(task));

    DB_TASK* other = OpenTask();
    auto walk = [&](int field) {
        std::vector<int32_t> ids;
        for (int st = d_keyfrst(field, other, 0); st == DB_OKAY; st = d_keynext(field, other, 0)) ids.push_back(Current(other).id);
        return ids;
    };
    EXPECT_EQ((std::vector<int32_t>{1, 2}), walk(1001));
    EXPECT_EQ((std::vector<int32_t>{2, 1}), walk(1002));
    EXPECT_EQ((std::vector<int32_t>{2, 1}), walk(1003));
    EXPECT_EQ((std::vector<int32_t>{2, 1}), walk(1004));
    EXPECT_EQ((std::vector<int32_t>{1}), walk(1005));
    char oldName[8] = "a";
    EXPECT_EQ(DB_NOTFOUND, d_keyfind(1003, oldName, other, 0));
    EXPECT_EQ(DB_NOTFOUND, d_keyfind(1005, oldName, other, 0));
    double oldAmount = 1.0;
    EXPECT_EQ(DB_NOTFOUND, d_keyfind(1004, &oldAmount, other, 0));
    EXPECT_EQ(DB_NOTFOUND, d_keyfind(1002, &one, other, 0));
    int32_t two = 2;
    ASSERT_EQ(DB_OKAY, d_keyfind(1001, &two, other, 0));
    EXPECT_STREQ("b", Current(other).name);
    EXPECT_TRUE(gErrors.empty());
}

// A part of a transaction taken back undoes what was added, rewritten, deleted or emptied in it,
// its kept inner parts too: each record is back under its id, so that the stored order and the
// order of equal keys stay as they were, and the transaction goes on to commit the rest.
TEST_F(DbEngineTest, APartTakenBackUndoesItsWritesAndTheTransactionGoesOn) {
    ASSERT_EQ(DB_OKAY, Add(1, 10, "a"));
    ASSERT_EQ(DB_OKAY, Add(2, 20, "b"));
    ASSERT_EQ(DB_OKAY, Add(3, 20, "c"));
    ASSERT_EQ(DB_OKAY, d_trbegin("txn# 1", task));
    ASSERT_EQ(DB_OKAY, d_trwrite(task));
    ASSERT_EQ(DB_OKAY, d_trmark(task));
    ASSERT_EQ(DB_OKAY, Add(4, 40, "d"));
    ASSERT_EQ(DB_OKAY, d_trunmark(1, task));

    ASSERT_EQ(DB_OKAY, d_trmark(task));
    ASSERT_EQ(DB_OKAY, Add(5, 50, "e"));
    int32_t id = 2;
    ASSERT_EQ(DB_OKAY, d_keyfind(1001, &id, task, 0));
    ASSERT_EQ(DB_OKAY, d_delete(task, 0));
    id = 3;
    ASSERT_EQ(DB_OKAY, d_keyfind(1001, &id, task, 0));
    Row r = Current();
    r.num = 5;
    std::snprintf(r.name, sizeof r.name, "z");
    ASSERT_EQ(DB_OKAY, d_recwrite(&r, task, 0));
    ASSERT_EQ(DB_OKAY, d_trmark(task));
    ASSERT_EQ(DB_OKAY, Add(6, 60, "f"));
    ASSERT_EQ(DB_OKAY, d_trunmark(1, task));
    ASSERT_EQ(DB_OKAY, d_trunmark(0, task));

    ASSERT_EQ(DB_OKAY, d_trmark(task));
    ASSERT_EQ(DB_OKAY, Add(7, 70, "g"));
    ASSERT_EQ(DB_OKAY, d_trmark(task));
    ASSERT_EQ(DB_OKAY, Add(8, 80, "h"));
    ASSERT_EQ(DB_OKAY, d_trunmark(0, task));
    ASSERT_EQ(DB_OKAY, Add(9, 90, "i"));
    ASSERT_EQ(DB_OKAY, d_trunmark(1, task));

    ASSERT_EQ(DB_OKAY, d_trmark(task));
    ASSERT_EQ(DB_OKAY, d_initfile(0, task, 0));
    EXPECT_EQ(DB_NOTFOUND, d_recfrst(10001, task, 0));
    ASSERT_EQ(DB_OKAY, d_trunmark(0, task));
    ASSERT_EQ(DB_OKAY, d_trend(task));

    DB_TASK* other = OpenTask();
    std::vector<int32_t> stored;
    for (int st = d_recfrst(10001, other, 0); st == DB_OKAY; st = d_recnext(other, 0)) stored.push_back(Current(other).id);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 7, 9}), stored);
    std::vector<int32_t> byNum;
    for (int st = d_keyfrst(1002, other, 0); st == DB_OKAY; st = d_keynext(1002, other, 0)) byNum.push_back(Current(other).id);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 7, 9}), byNum);
    char z[8] = "z";
    EXPECT_EQ(DB_NOTFOUND, d_keyfind(1003, z, other, 0));
    id = 3;
    ASSERT_EQ(DB_OKAY, d_keyfind(1001, &id, other, 0));
    EXPECT_STREQ("c", Current(other).name);
    EXPECT_EQ(DB_ENOTRANS, d_trmark(task));
    EXPECT_EQ(1u, gErrors.size());
}

TEST_F(DbEngineTest, ErrorHandlerHearsRealErrorsOnly) {
    int32_t v = 1;
    EXPECT_EQ(DB_NOTFOUND, d_keyfind(1002, &v, task, 0));
    EXPECT_EQ(DB_NOTFOUND, d_keyfrst(1002, task, 0));
    ASSERT_EQ(DB_OKAY, Add(1, 1, "x"));
    EXPECT_EQ(DB_DUPLICATE, Add(1, 1, "x"));
    EXPECT_TRUE(gErrors.empty());
    EXPECT_EQ(DB_EBADREC, d_fillnew(12345, &v, task, 0));
    EXPECT_EQ(DB_EBADFIELD, d_keyfind(9999, &v, task, 0));
    ASSERT_EQ(2u, gErrors.size());
    EXPECT_NE(std::string::npos, gErrors[0].find("DB_EBADREC"));
    EXPECT_NE(std::string::npos, gErrors[0].find("12345"));
}

TEST_F(DbEngineTest, ReadLockWaitsForTheWriteLockAndTimesOutWithStatus5) {
    DB_TASK* other = OpenTask();
    ASSERT_EQ(DB_OKAY, d_reclock(10001, "w", task, 0));
    d_set_lockwait(20, other);
    EXPECT_EQ(DB_UNAVAIL, d_reclock(10001, "r", other, 0));
    EXPECT_EQ(DB_OKAY, d_reclock(10002, "r", other, 0));  // another type is free
    ASSERT_EQ(DB_OKAY, d_recfree(10002, other, 0));

    d_set_lockwait(60000, other);
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = d_reclock(10001, "r", other, 0); });
    ASSERT_EQ(DB_OKAY, d_recfree(10001, task, 0));
    waiter.join();
    EXPECT_EQ(DB_OKAY, result.load());
    // Two readers share the type; a writer must wait for both.
    ASSERT_EQ(DB_OKAY, d_reclock(10001, "r", task, 0));
    d_set_lockwait(20, task);
    DB_TASK* third = OpenTask();
    d_set_lockwait(20, third);
    EXPECT_EQ(DB_UNAVAIL, d_reclock(10001, "x", third, 0));
    EXPECT_TRUE(gErrors.empty());
}

TEST_F(DbEngineTest, TransactionEndGivesBackWhatItTookAndHoldsFreedWriteLocksUntilThen) {
    DB_TASK* other = OpenTask();
    d_set_lockwait(20, other);
    ASSERT_EQ(DB_OKAY, d_trbegin("t", task));
    ASSERT_EQ(DB_OKAY, d_reclock(10001, "w", task, 0));
    ASSERT_EQ(DB_OKAY, d_recfree(10001, task, 0));
    EXPECT_EQ(DB_UNAVAIL, d_reclock(10001, "r", other, 0));
    ASSERT_EQ(DB_OKAY, d_trend(task));
    EXPECT_EQ(DB_OKAY, d_reclock(10001, "r", other, 0));
    ASSERT_EQ(DB_OKAY, d_recfree(10001, other, 0));
    // Held before the transaction: 10001 shared. Inside it: 10001 raised to exclusive, 10002
    // taken. Its end gives back only those.
    ASSERT_EQ(DB_OKAY, d_reclock(10001, "r", task, 0));
    ASSERT_EQ(DB_OKAY, d_trbegin("t", task));
    ASSERT_EQ(DB_OKAY, d_reclock(10001, "w", task, 0));
    ASSERT_EQ(DB_OKAY, d_reclock(10002, "w", task, 0));
    ASSERT_EQ(DB_OKAY, Add(1, 1, "x"));
    ASSERT_EQ(DB_OKAY, d_trend(task));
    EXPECT_EQ(DB_UNAVAIL, d_reclock(10001, "x", other, 0));  // still shared by the task
    EXPECT_EQ(DB_OKAY, d_reclock(10001, "r", other, 0));
    ASSERT_EQ(DB_OKAY, d_recfree(10001, other, 0));
    EXPECT_EQ(DB_OKAY, d_reclock(10002, "x", other, 0));
    ASSERT_EQ(DB_OKAY, d_recfree(10002, other, 0));
    // Freed inside a transaction, that lock is gone after it too.
    ASSERT_EQ(DB_OKAY, d_trbegin("t", task));
    ASSERT_EQ(DB_OKAY, d_recfree(10001, task, 0));
    ASSERT_EQ(DB_OKAY, d_trabort(task));
    EXPECT_EQ(DB_OKAY, d_reclock(10001, "x", other, 0));
    EXPECT_TRUE(gErrors.empty());
}

TEST_F(DbEngineTest, ATransactionWaitingForALockDoesNotHoldUpTheLockHoldersWrite) {
    // A task holding "x" outside a transaction stores a record while another task's
    // transaction waits for that lock: the store must go through, and then the transaction.
    DB_TASK* other = OpenTask();
    ASSERT_EQ(DB_OKAY, d_reclock(10001, "x", task, 0));
    std::atomic<int> locked{-1};
    std::thread waiter([&] {
        if (d_trbegin("t", other) != DB_OKAY) return;
        locked = d_reclock(10001, "w", other, 0);
        Row r{};
        r.id = 2;
        if (locked == DB_OKAY) locked = d_fillnew(10001, &r, other, 0);
        d_trend(other);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DB_OKAY, Add(1, 1, "x"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_EQ(DB_OKAY, d_recfree(10001, task, 0));
    waiter.join();
    EXPECT_EQ(DB_OKAY, locked.load());
    EXPECT_EQ((std::vector<int32_t>{1, 2}), WalkIds(1001));
    EXPECT_TRUE(gErrors.empty());
}

TEST_F(DbEngineTest, AWriteWhileTheWriterIsBusyAnswersStatus5HavingDoneNothing) {
    // The one writer of the file is held by another task's transaction that has written, or by
    // another connection to the file (another process).
    DB_TASK* holder = OpenTask();
    DB_TASK* writer = OpenTask();
    d_set_lockwait(20, writer);
    sqlite3* other = nullptr;
    struct Case {
        const char* name;
        std::function<void()> take, give;
    };
    const Case cases[] = {
        {"task",
         [&] {
             ASSERT_EQ(DB_OKAY, d_trbegin("t", holder));
             ASSERT_EQ(DB_OKAY, Add(100, 0, "h", 0, holder));
         },
         [&] { ASSERT_EQ(DB_OKAY, d_trend(holder)); }},
        {"connection",
         [&] {
             ASSERT_EQ(SQLITE_OK, sqlite3_open((root / "T" / "T.dbd").c_str(), &other));
             ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
         },
         [&] {
             ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr));
             sqlite3_close(other);
         }},
    };
    int32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.take();
        EXPECT_EQ(DB_UNAVAIL, Add(id, 0, "w", 0, writer));  // outside a transaction
        ASSERT_EQ(DB_OKAY, d_trbegin("w", writer));
        EXPECT_EQ(DB_UNAVAIL, Add(id, 0, "w", 0, writer));  // a transaction's first write
        c.give();
        EXPECT_EQ(DB_NOTFOUND, d_keyfind(1001, &id, writer, 0));
        EXPECT_EQ(DB_OKAY, Add(id, 0, "w", 0, writer));
        ASSERT_EQ(DB_OKAY, d_trend(writer));
        EXPECT_EQ(DB_OKAY, d_keyfind(1001, &id, task, 0));
        ++id;
    }
    EXPECT_TRUE(gErrors.empty());
}

TEST_F(DbEngineTest, LockOrderIsCheckedInDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "the lock-order checks are assertions of debug builds";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Descending record types.
    EXPECT_DEATH(
        {
            d_reclock(10002, "r", task, 0);
            d_reclock(10001, "r", task, 0);
        },
        "ascending order");
    // A lock taken after the transaction's first write.
    EXPECT_DEATH(
        {
            d_trbegin("t", task);
            d_reclock(10001, "w", task, 0);
            Add(1, 1, "x");
            d_reclock(10002, "w", task, 0);
        },
        "first write");
#endif
}

// Across databases: while a thread holds a lock in a database of a higher rank it takes none in
// one of a lower rank; the other way round is the order.
TEST_F(DbEngineTest, DatabasesAreLockedInAscendingRank) {
    DbSchema high = TestSchema();
    high.kind = "high";
    high.lockRank = 1;
    ASSERT_EQ(DB_OKAY, dbengine::CreateDatabase(root / "H", "H", high));
    DB_TASK* other = nullptr;
    ASSERT_EQ(DB_OKAY, d_opentask(&other));
    tasks.push_back(other);
    ASSERT_EQ(DB_OKAY, d_open("H", "s", &high, other));
    ASSERT_EQ(DB_OKAY, d_reclock(10001, "w", task, 0));
    ASSERT_EQ(DB_OKAY, d_reclock(10001, "w", other, 0));
    ASSERT_EQ(DB_OKAY, d_recfree(10001, other, 0));
    ASSERT_EQ(DB_OKAY, d_recfree(10001, task, 0));
#ifndef NDEBUG
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            d_reclock(10001, "r", other, 0);
            d_reclock(10001, "r", task, 0);
        },
        "ascending lock rank");
#endif
}

TEST_F(DbEngineTest, AskingAgainForATypeAlreadyHeldKeepsTheLockOrder) {
    ASSERT_EQ(DB_OKAY, d_trbegin("t", task));
    ASSERT_EQ(DB_OKAY, d_reclock(10001, "w", task, 0));
    ASSERT_EQ(DB_OKAY, d_reclock(10002, "w", task, 0));
    ASSERT_EQ(DB_OKAY, Add(1, 1, "x"));
    EXPECT_EQ(DB_OKAY, d_reclock(10001, "r", task, 0));
    ASSERT_EQ(DB_OKAY, d_trend(task));
}

TEST_F(DbEngineTest, OpenRefusesBadNamesOtherKindsAndMissingDatabases) {
    DB_TASK* t = nullptr;
    ASSERT_EQ(DB_OKAY, d_opentask(&t));
    EXPECT_EQ(DB_EBADNAME, d_open("../T", "s", &schema, t));
    EXPECT_EQ(DB_EBADNAME, d_open("a/b", "s", &schema, t));
    EXPECT_EQ(DB_ENODB, d_open("Missing", "s", &schema, t));
    EXPECT_EQ(DB_EBADMODE, d_open("T", "q", &schema, t));
    DbSchema other = schema;
    other.kind = "else";
    EXPECT_EQ(DB_ESCHEMA, d_open("T", "s", &other, t));
    d_closetask(t);
}

// A database is its one file: creating and using it makes nothing beside it that stays once
// the last task has closed it (the write-ahead log and its index live only while it is open).
TEST_F(DbEngineTest, ADatabaseIsItsOneFile) {
    ASSERT_EQ(DB_OKAY, Add(1, 1, "a"));
    ASSERT_EQ(DB_OKAY, d_initfile(1, task, 0));  // the file of 10002
    for (DB_TASK* t : tasks) d_closetask(t);
    tasks.clear();
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root / "T")) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"T.dbd"});
    task = OpenTask();
    EXPECT_EQ(DB_OKAY, d_recfrst(10001, task, 0));
}

TEST_F(DbEngineTest, BackupCopiesTheOpenDatabaseWholeAndRefusesWhatIsNoDatabase) {
    // Rows committed by a task that keeps the database open live in its log until a checkpoint.
    for (int32_t id = 1; id <= 30; ++id) ASSERT_EQ(DB_OKAY, Add(id, id, "r"));
    std::filesystem::create_directories(root / "C");
    ASSERT_EQ(DB_OKAY, dbengine::BackupDatabaseFile(root / "T" / "T.dbd", root / "C" / "C.dbd"));
    EXPECT_FALSE(std::filesystem::exists(root / "C" / "C.dbd-wal"));
    DB_TASK* t = nullptr;
    ASSERT_EQ(DB_OKAY, d_opentask(&t));
    tasks.push_back(t);
    ASSERT_EQ(DB_OKAY, d_open("C", "s", &schema, t));
    int rows = 0;
    for (int st = d_recfrst(10001, t, 0); st == DB_OKAY; st = d_recnext(t, 0)) ++rows;
    EXPECT_EQ(rows, 30);
    // The source is unchanged and still written by its task.
    EXPECT_EQ(DB_OKAY, Add(31, 31, "r"));

    // A missing source, and a file that is no database, leave nothing behind.
    EXPECT_EQ(DB_ENODB, dbengine::BackupDatabaseFile(root / "missing.dbd", root / "C" / "D.dbd"));
    std::ofstream(root / "garbage.dbd") << std::string(8192, 'x');
    EXPECT_EQ(DB_ENODB, dbengine::BackupDatabaseFile(root / "garbage.dbd", root / "C" / "D.dbd"));
    EXPECT_FALSE(std::filesystem::exists(root / "C" / "D.dbd"));
}

// A disk that fills during the copy: the previous backup stays whole and readable, and nothing is
// left beside it; the next copy with room replaces it.
TEST_F(DbEngineTest, ABackupThatCannotBeWrittenWholeLeavesThePreviousOne) {
    for (int32_t id = 1; id <= 30; ++id) ASSERT_EQ(DB_OKAY, Add(id, id, "r"));
    std::filesystem::create_directories(root / "C");
    const std::filesystem::path copy = root / "C" / "C.dbd";
    ASSERT_EQ(DB_OKAY, dbengine::BackupDatabaseFile(root / "T" / "T.dbd", copy));
    for (int32_t id = 31; id <= 3000; ++id) ASSERT_EQ(DB_OKAY, Add(id, id, "grown", id));
    for (DB_TASK* t : tasks) d_closetask(t);  // no connection of this process crosses the fork
    tasks.clear();
    const auto rowsIn = [](const std::filesystem::path& file) {
        sqlite3* db = nullptr;
        int rows = -1;
        sqlite3_stmt* q = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT count(*) FROM r10001", -1, &q, nullptr) == SQLITE_OK &&
            sqlite3_step(q) == SQLITE_ROW)
            rows = sqlite3_column_int(q, 0);
        sqlite3_finalize(q);
        sqlite3_close(db);
        return rows;
    };
    ASSERT_GT(std::filesystem::file_size(root / "T" / "T.dbd"), 3 * std::filesystem::file_size(copy));

    const rlim_t room = std::filesystem::file_size(copy) + 4096;
    EXPECT_EQ(1, fullfile::RunWithFileSizeLimit(room, [&] {
        return dbengine::BackupDatabaseFile(root / "T" / "T.dbd", copy) == DB_EIO ? 1 : 0;
    }));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root / "C")) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"C.dbd"});
    EXPECT_EQ(rowsIn(copy), 30);

    ASSERT_EQ(DB_OKAY, dbengine::BackupDatabaseFile(root / "T" / "T.dbd", copy));
    EXPECT_EQ(rowsIn(copy), 3000);
}

// A reader keeps what it read of a type while the type's stamp stays, so the stamp must move with
// every change of that type by any task, never come back, and be 0 while a change is open.
TEST_F(DbEngineTest, ARecordTypesStampMovesWithEveryChangeOfThatTypeAndNeverComesBack) {
    DB_TASK* other = OpenTask();
    const auto stamp = [&](DB_TASK* t) {
        uint64_t s = 99;
        EXPECT_EQ(DB_OKAY, d_rectypestamp(10001, &s, t, 0));
        return s;
    };
    std::vector<uint64_t> seen{stamp(task)};
    ASSERT_NE(0u, seen.back());
    EXPECT_EQ(seen.back(), stamp(other));
    const auto expectMoved = [&](const char* what) {
        const uint64_t now = stamp(task);
        EXPECT_NE(0u, now) << what;
        EXPECT_EQ(seen.end(), std::find(seen.begin(), seen.end(), now)) << what;
        EXPECT_EQ(now, stamp(other)) << what;
        seen.push_back(now);
    };

    Other o{7, 0};
    ASSERT_EQ(DB_OKAY, d_fillnew(10002, &o, other, 0));
    EXPECT_EQ(seen.back(), stamp(task)) << "another type's write";
    ASSERT_EQ(DB_OKAY, d_reclock(10001, "r", other, 0));
    EXPECT_EQ(seen.back(), stamp(task)) << "a shared lock";
    ASSERT_EQ(DB_OKAY, d_recfree(10001, other, 0));

    ASSERT_EQ(DB_OKAY, Add(1, 1, "a", 0, other));
    expectMoved("a write outside a transaction");

    ASSERT_EQ(DB_OKAY, d_trbegin("t", other));
    ASSERT_EQ(DB_OKAY, Add(2, 2, "b", 0, other));
    EXPECT_EQ(0u, stamp(task)) << "a write open in another task";
    EXPECT_EQ(0u, stamp(other)) << "a write open in the asking task";
    ASSERT_EQ(DB_OKAY, d_trend(other));
    expectMoved("a commit");

    ASSERT_EQ(DB_OKAY, d_trbegin("t", other));
    ASSERT_EQ(DB_OKAY, Add(3, 3, "c", 0, other));
    ASSERT_EQ(DB_OKAY, d_trabort(other));
    expectMoved("a rollback");

    // An exclusive lock changes nothing until a write under it.
    ASSERT_EQ(DB_OKAY, d_reclock(10001, "w", other, 0));
    EXPECT_EQ(seen.back(), stamp(task)) << "an exclusive lock";
    ASSERT_EQ(DB_OKAY, d_recfree(10001, other, 0));
    EXPECT_EQ(seen.back(), stamp(task)) << "an exclusive lock given back unused";
    ASSERT_EQ(DB_OKAY, d_trbegin("t", other));
    ASSERT_EQ(DB_OKAY, d_reclock(10001, "w", other, 0));
    EXPECT_EQ(seen.back(), stamp(task)) << "an exclusive lock in a transaction";
    EXPECT_EQ(seen.back(), stamp(other)) << "an exclusive lock in the asking task's transaction";
    ASSERT_EQ(DB_OKAY, Add(4, 4, "d", 0, other));
    EXPECT_EQ(0u, stamp(task)) << "a write under an exclusive lock";
    EXPECT_EQ(0u, stamp(other)) << "a write under the asking task's exclusive lock";
    ASSERT_EQ(DB_OKAY, d_trend(other));
    expectMoved("a commit under an exclusive lock");

    ASSERT_EQ(DB_OKAY, d_initfile(2, other, 0));
    expectMoved("the type's file emptied");

    // Closed by every task and opened again (a copy may have come in between).
    for (DB_TASK* t : {task, other}) ASSERT_EQ(DB_OKAY, d_iclose(0, t));
    for (DB_TASK* t : {task, other}) ASSERT_EQ(DB_OKAY, d_open("T", "s", &schema, t));
    expectMoved("opened again");
    EXPECT_TRUE(gErrors.empty());
}

// A reader that follows a type learns which records were written since its mark, by any task:
// alone, in a transaction (at its end, with the stamp), deleted or read back by id; an emptied
// type and a file opened again say that the list does not reach back.
TEST_F(DbEngineTest, AFollowedTypeListsTheRecordsWrittenSinceAMark) {
    DB_TASK* other = OpenTask();
    const auto mark = [&] {
        DbWriteMark m;
        EXPECT_EQ(DB_OKAY, d_rectypemark(10001, &m, task, 0));
        return m;
    };
    const auto written = [&](const DbWriteMark& from, const DbWriteMark& to) {
        std::vector<int64_t> ids{-1};
        const int st = d_rectypewritten(10001, from, to, &ids, task, 0);
        if (st != DB_OKAY) ids = {st == DB_NOTFOUND ? -2 : -3};
        return ids;
    };
    const auto idOf = [&](DB_TASK* t) {
        int64_t id = 0;
        EXPECT_EQ(DB_OKAY, d_crid(&id, t, 0));
        return id;
    };
    ASSERT_EQ(DB_OKAY, Add(1, 1, "a", 0, other));  // before anyone follows: never listed
    const int64_t a = idOf(other);
    const DbWriteMark start = mark();

    ASSERT_EQ(DB_OKAY, Add(2, 2, "b", 0, other));
    const int64_t b = idOf(other);
    const DbWriteMark afterB = mark();
    EXPECT_EQ(written(start, afterB), std::vector<int64_t>{b});

    ASSERT_EQ(DB_OKAY, d_trbegin("t", other));
    const int32_t first = 1;
    ASSERT_EQ(DB_OKAY, d_keyfind(1001, &first, other, 0));
    Row r = Current(other);
    r.num = 9;
    ASSERT_EQ(DB_OKAY, d_recwrite(&r, other, 0));
    ASSERT_EQ(DB_OKAY, Add(3, 3, "c", 0, other));
    const int64_t c = idOf(other);
    const DbWriteMark open = mark();
    EXPECT_EQ(0u, open.stamp) << "a write open";
    EXPECT_TRUE(written(afterB, open).empty()) << "an open transaction's writes are listed at its end";
    ASSERT_EQ(DB_OKAY, d_trend(other));
    const DbWriteMark committed = mark();
    EXPECT_NE(0u, committed.stamp);
    EXPECT_EQ(written(afterB, committed), (std::vector<int64_t>{a, c}));
    EXPECT_EQ(written(open, committed), (std::vector<int64_t>{a, c}));

    ASSERT_EQ(DB_OKAY, d_delete(other, 0));
    const DbWriteMark deleted = mark();
    EXPECT_EQ(written(committed, deleted), std::vector<int64_t>{c});
    Row back{};
    EXPECT_EQ(DB_NOTFOUND, d_readbyid(10001, c, &back, task, 0));
    ASSERT_EQ(DB_OKAY, d_readbyid(10001, b, &back, task, 0));
    EXPECT_EQ(2, back.id);
    EXPECT_EQ(b, idOf(task)) << "the record read by id is current";

    Other o{7, 0};
    ASSERT_EQ(DB_OKAY, d_fillnew(10002, &o, other, 0));
    EXPECT_TRUE(written(deleted, mark()).empty()) << "another type's write";

    ASSERT_EQ(DB_OKAY, d_initfile(2, other, 0));
    EXPECT_EQ(written(deleted, mark()), std::vector<int64_t>{-2}) << "the type emptied";
    const DbWriteMark emptied = mark();
    EXPECT_TRUE(written(emptied, mark()).empty());

    for (DB_TASK* t : {task, other}) ASSERT_EQ(DB_OKAY, d_iclose(0, t));
    for (DB_TASK* t : {task, other}) ASSERT_EQ(DB_OKAY, d_open("T", "s", &schema, t));
    EXPECT_EQ(written(emptied, mark()), std::vector<int64_t>{-2}) << "opened again";
    EXPECT_TRUE(gErrors.empty());
}

// A find reads its record with its key; the read after it gives the record as it is at the
// read, whatever changed it in between, in this task or another.
TEST_F(DbEngineTest, AReadAfterAFindGivesTheRecordAsItIsAtTheRead) {
    DB_TASK* other = OpenTask();
    ASSERT_EQ(DB_OKAY, Add(1, 10, "one", 1.5));
    ASSERT_EQ(DB_OKAY, Add(2, 20, "two", 2.5));
    const auto find = [](int32_t id, DB_TASK* t) { return d_keyfind(1001, &id, t, 0); };
    // Changes the record of the id through the task: its amount becomes `amount`.
    const auto rewrite = [&](DB_TASK* t, int32_t id, double amount) {
        ASSERT_EQ(DB_OKAY, find(id, t));
        Row r = Current(t);
        r.amount = amount;
        ASSERT_EQ(DB_OKAY, d_recwrite(&r, t, 0));
    };

    ASSERT_EQ(DB_OKAY, find(1, task));
    EXPECT_EQ(1.5, Current().amount) << "nothing in between";
    EXPECT_EQ(1.5, Current().amount) << "read twice";

    ASSERT_EQ(DB_OKAY, find(1, task));
    rewrite(other, 1, 3.5);
    EXPECT_EQ(3.5, Current().amount) << "another task's write";

    ASSERT_EQ(DB_OKAY, find(1, task));
    ASSERT_EQ(DB_OKAY, d_trbegin("t", other));
    rewrite(other, 1, 4.5);
    EXPECT_EQ(3.5, Current().amount) << "another task's open write";
    ASSERT_EQ(DB_OKAY, d_trend(other));
    EXPECT_EQ(4.5, Current().amount) << "another task's commit";

    ASSERT_EQ(DB_OKAY, find(1, task));
    Row r = Current();
    r.amount = 5.5;
    ASSERT_EQ(DB_OKAY, d_recwrite(&r, task, 0));
    EXPECT_EQ(5.5, Current().amount) << "this task's write";

    ASSERT_EQ(DB_OKAY, d_trbegin("t", task));
    rewrite(task, 1, 6.5);
    ASSERT_EQ(DB_OKAY, find(1, task));
    EXPECT_EQ(6.5, Current().amount) << "found inside this task's open write";
    ASSERT_EQ(DB_OKAY, d_trabort(task));
    ASSERT_EQ(DB_OKAY, find(1, task));
    EXPECT_EQ(5.5, Current().amount) << "after its rollback";

    ASSERT_EQ(DB_OKAY, find(1, task));
    ASSERT_EQ(DB_OKAY, d_keynext(1001, task, 0));
    EXPECT_EQ(2, Current().id) << "a step after the find";
    ASSERT_EQ(DB_OKAY, find(1, task));
    int32_t num = 20;
    ASSERT_EQ(DB_OKAY, d_keyfind(1002, &num, task, 0));
    EXPECT_EQ(2, Current().id) << "a find of another key";
    ASSERT_EQ(DB_NOTFOUND, find(3, task));
    EXPECT_EQ(2, Current().id) << "a failed find leaves the current record";
    EXPECT_TRUE(gErrors.empty());

    ASSERT_EQ(DB_OKAY, find(2, task));
    ASSERT_EQ(DB_OKAY, find(2, other));
    ASSERT_EQ(DB_OKAY, d_delete(other, 0));
    Row gone{};
    EXPECT_EQ(DB_ENOCURR, d_recread(&gone, task, 0)) << "another task's delete";
}

// A walk reads records ahead in one statement; every step still gives the record as it is at
// that step: a change between two steps, by another task, by this task alone or inside its own
// open write, is seen at the step that reaches it, in either direction.
TEST_F(DbEngineTest, AWalkThatReadsAheadSeesEveryChangeMadeBetweenItsSteps) {
    DB_TASK* other = OpenTask();
    // Forty records over ten values of num, four of each: a long walk refills its read-ahead
    // several times, with duplicates across the refills.
    for (int32_t n = 1; n <= 40; ++n) ASSERT_EQ(DB_OKAY, Add(n, (n - 1) % 10, "x", n));
    const auto findId = [&](int32_t id, DB_TASK* t) { return d_keyfind(1001, &id, t, 0); };
    struct Case {
        const char* what;
        bool forward;
        int stepsBefore;                    // steps taken before the change
        std::function<void()> change;
        std::vector<int32_t> rest;          // ids the walk gives after the change
        double amountOfNext;                // the amount of the first record after the change
    };
    // Forward the walk goes 1,11,21,31,2,12,...; backward 40,30,20,10,39,...
    const std::vector<Case> cases = {
        {"another task adds a record ahead", true, 3,
         [&] { ASSERT_EQ(DB_OKAY, Add(100, 0, "y", 7, other)); },
         {31, 100, 2, 12, 22, 32, 3}, 31},
        {"another task deletes the next record", true, 3,
         [&] {
             ASSERT_EQ(DB_OKAY, findId(31, other));
             ASSERT_EQ(DB_OKAY, d_delete(other, 0));
         },
         {2, 12, 22, 32, 3}, 2},
        {"another task rewrites the next record", true, 5,
         [&] {
             ASSERT_EQ(DB_OKAY, findId(12, other));
             Row r = Current(other);
             r.amount = 99;
             ASSERT_EQ(DB_OKAY, d_recwrite(&r, other, 0));
         },
         {12, 22, 32, 3}, 99},
        {"another task's commit", true, 2,
         [&] {
             ASSERT_EQ(DB_OKAY, d_trbegin("t", other));
             ASSERT_EQ(DB_OKAY, Add(101, 0, "y", 8, other));
             ASSERT_EQ(DB_OKAY, d_trend(other));
         },
         {21, 31, 101, 2, 12}, 21},
        {"this task adds a record ahead", true, 1,
         [&] { ASSERT_EQ(DB_OKAY, Add(102, 0, "y", 9)); },
         {11, 21, 31, 102, 2}, 11},
        {"backwards, another task adds a record ahead", false, 2,
         [&] { ASSERT_EQ(DB_OKAY, Add(103, 8, "y", 10, other)); },
         {20, 10, 103, 39}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(DB_OKAY, d_initialize(task, 0));
        for (int32_t n = 1; n <= 40; ++n) ASSERT_EQ(DB_OKAY, Add(n, (n - 1) % 10, "x", n));
        const auto step = [&] { return c.forward ? d_keynext(1002, task, 0) : d_keyprev(1002, task, 0); };
        ASSERT_EQ(DB_OKAY, c.forward ? d_keyfrst(1002, task, 0) : d_keylast(1002, task, 0));
        for (int i = 1; i < c.stepsBefore; ++i) ASSERT_EQ(DB_OKAY, step());
        c.change();
        std::vector<int32_t> rest;
        for (size_t i = 0; i < c.rest.size() && step() == DB_OKAY; ++i) {
            const Row r = Current();
            if (i == 0) {
                EXPECT_EQ(c.amountOfNext, r.amount);
            }
            rest.push_back(r.id);
        }
        EXPECT_EQ(c.rest, rest);
    }

    // Inside this task's own open write: a record added ahead, and the current record rewritten
    // after it was read by a step, are both seen.
    ASSERT_EQ(DB_OKAY, d_initialize(task, 0));
    for (int32_t n = 1; n <= 40; ++n) ASSERT_EQ(DB_OKAY, Add(n, (n - 1) % 10, "x", n));
    ASSERT_EQ(DB_OKAY, d_trbegin("t", task));
    ASSERT_EQ(DB_OKAY, d_trwrite(task));
    ASSERT_EQ(DB_OKAY, d_keyfrst(1002, task, 0));
    ASSERT_EQ(DB_OKAY, d_keynext(1002, task, 0));
    ASSERT_EQ(DB_OKAY, Add(104, 1, "y", 11));
    std::vector<int32_t> ids;
    for (int i = 0; i < 7 && d_keynext(1002, task, 0) == DB_OKAY; ++i) ids.push_back(Current().id);
    EXPECT_EQ((std::vector<int32_t>{21, 31, 2, 12, 22, 32, 104}), ids);
    Row r = Current();
    r.amount = 55;
    ASSERT_EQ(DB_OKAY, d_recwrite(&r, task, 0));
    EXPECT_EQ(55, Current().amount);
    ASSERT_EQ(DB_OKAY, d_keynext(1002, task, 0));
    EXPECT_EQ(3, Current().id);
    ASSERT_EQ(DB_OKAY, d_trabort(task));
    EXPECT_TRUE(gErrors.empty()) << gErrors.front();
}

// A seek, and a find that falls back to the record before, set the position a find and a step
// would leave, for values with several records, one, none between two, and none before the first
// or after the last.
TEST_F(DbEngineTest, ASeekAndAFindOrPrevStepAsAFindAndAStepWould) {
    for (int32_t n : {1, 2, 3}) ASSERT_EQ(DB_OKAY, Add(n, 10, "x"));
    ASSERT_EQ(DB_OKAY, Add(4, 20, "x"));
    ASSERT_EQ(DB_OKAY, Add(5, 30, "x"));
    ASSERT_EQ(DB_OKAY, Add(6, 30, "x"));
    // The ids the walk gives from a position, up to four steps.
    const auto walk = [&](bool next) {
        std::vector<int32_t> ids;
        for (int i = 0; i < 4 && (next ? d_keynext(1002, task, 0) : d_keyprev(1002, task, 0)) == DB_OKAY; ++i)
            ids.push_back(Current().id);
        return ids;
    };
    for (int32_t value : {5, 10, 15, 20, 30, 35}) {
        for (bool next : {true, false}) {
            SCOPED_TRACE(std::to_string(value) + (next ? " next" : " prev"));
            // Before the value's records: a failed find's position, or where a found value's
            // first record is reached by the next step.
            const bool present = d_keyfind(1002, &value, task, 0) == DB_OKAY;
            std::vector<int32_t> expected = walk(next);
            if (present && next) expected.insert(expected.begin(), 1 + (value == 20 ? 3 : value == 30 ? 4 : 0));
            expected.resize(std::min<size_t>(expected.size(), 4));
            ASSERT_EQ(DB_OKAY, d_keyseek(1002, &value, 0, task, 0));
            EXPECT_EQ(expected, walk(next)) << "before the value";
            // Past the value's first record: a find followed by a step.
            d_keyfind(1002, &value, task, 0);
            expected = walk(next);
            ASSERT_EQ(DB_OKAY, d_keyseek(1002, &value, 1, task, 0));
            EXPECT_EQ(expected, walk(next)) << "past its first record";
            // At or before: the value's first record, else the last before it.
            int at = d_keyfind(1002, &value, task, 0);
            if (at == DB_NOTFOUND) at = d_keyprev(1002, task, 0);
            const int32_t atId = at == DB_OKAY ? Current().id : 0;
            expected = walk(next);
            EXPECT_EQ(at, d_keyfindorprev(1002, &value, task, 0));
            if (at == DB_OKAY) {
                EXPECT_EQ(atId, Current().id);
            }
            EXPECT_EQ(expected, walk(next)) << "at or before the value";
        }
    }
    EXPECT_EQ(DB_EBADARG, d_keyseek(1002, nullptr, 0, task, 0));
    EXPECT_EQ(DB_EBADARG, d_keyfindorprev(1002, nullptr, task, 0));
    EXPECT_EQ(DB_EBADFIELD, d_keyseek(999, &gErrors, 0, task, 0));
}

TEST_F(DbEngineTest, ChangedKeysAreBuiltForStoredRecords) {
    ASSERT_EQ(DB_OKAY, Add(1, 1, "x", 9.5));
    ASSERT_EQ(DB_OKAY, Add(2, 2, "y", -1));
    for (DB_TASK* t : tasks) d_closetask(t);
    tasks.clear();
    // The same database seen first without, then with the amount key.
    DbSchema narrow = TestSchema(false);
    ASSERT_EQ(DB_OKAY, dbengine::CreateDatabase(root / "N", "N", narrow));
    DB_TASK* t = nullptr;
    d_opentask(&t);
    tasks.push_back(t);
    ASSERT_EQ(DB_OKAY, d_open("N", "s", &narrow, t));
    Row r{3, 3, "z", 4.0};
    ASSERT_EQ(DB_OKAY, d_fillnew(10001, &r, t, 0));
    r = Row{4, 4, "w", -4.0};
    ASSERT_EQ(DB_OKAY, d_fillnew(10001, &r, t, 0));
    d_iclose(0, t);
    ASSERT_EQ(DB_OKAY, dbengine::CreateDatabase(root / "N", "N", schema));
    ASSERT_EQ(DB_OKAY, d_open("N", "s", &schema, t));
    std::vector<int32_t> ids;
    for (int st = d_keyfrst(1004, t, 0); st == DB_OKAY; st = d_keynext(1004, t, 0)) {
        Row got{};
        d_recread(&got, t, 0);
        ids.push_back(got.id);
    }
    EXPECT_EQ((std::vector<int32_t>{4, 3}), ids);
}

// A unique key held only by the records that meet its condition: the others share its value
// freely; a stored table that gets the rule keeps its newest holder of a value.
TEST_F(DbEngineTest, AConditionalUniqueKeyBindsOnlyTheRecordsThatMeetItsCondition) {
    ASSERT_EQ(DB_OKAY, Add(1, 1, "a"));
    ASSERT_EQ(DB_OKAY, Add(2, 1, "a"));  // no rule yet
    for (DB_TASK* t : tasks) d_closetask(t);
    tasks.clear();
    schema = TestSchema(true, true);
    ASSERT_EQ(DB_OKAY, dbengine::CreateDatabase(root / "T", "T", schema));
    task = OpenTask();
    char name[8] = "a";
    ASSERT_EQ(DB_OKAY, d_keyfind(1005, name, task, 0));
    EXPECT_EQ(2, Current().id);
    EXPECT_EQ((std::vector<int32_t>{2}), WalkIds(1005));

    EXPECT_EQ(DB_DUPLICATE, Add(3, 1, "a"));
    EXPECT_EQ(DB_OKAY, Add(4, 0, "a"));  // not bound by the rule
    EXPECT_EQ(DB_OKAY, Add(5, 0, "a"));
    EXPECT_EQ(DB_OKAY, Add(6, 1, "b"));
    // The holder gives its value up by a rewrite; another may take it then.
    ASSERT_EQ(DB_OKAY, d_keyfind(1005, name, task, 0));
    Row holder = Current();
    holder.num = 0;
    ASSERT_EQ(DB_OKAY, d_recwrite(&holder, task, 0));
    EXPECT_EQ(DB_OKAY, Add(7, 1, "a"));
    EXPECT_EQ((std::vector<int32_t>{7, 6}), WalkIds(1005));
    EXPECT_TRUE(gErrors.empty());
}

}  // namespace
