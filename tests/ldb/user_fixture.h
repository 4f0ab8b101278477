// The master fixture with market 0's individual database opened too, and readers of every record
// of a type (for checking what a write left behind).
#pragma once

#include <cstring>
#include <vector>

#include "tests/ldb/master_fixture.h"

class UserDbTest : public MasterDbTest {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        ASSERT_EQ(ldb::CreateDatabaseFiles(m_root / "User8", "User8"), DB_OKAY);
        ASSERT_EQ(m_db.OpenDatabase(nullptr, nullptr, 0, "User8", "s", nullptr, nullptr, 0), LDB_OK);
        gApp.m_MarketSession[1].m_strMember = "M1";
        gApp.m_MarketSession[0].m_strMember = "M0";
    }
    void TearDown() override {
        m_db.CloseDatabase(0);
        MasterDbTest::TearDown();
    }

    template <typename Rec>
    std::vector<Rec> All(int16_t index, int rectype) {
        DB_CONTEXT* ctx = m_db.GetDBContext(index);
        CRDMAppDatabase& app = m_db.AppDatabase();
        std::vector<Rec> out;
        Rec rec{};
        for (int16_t f = app.ReadFirstRecord(rectype, ctx->number, &rec, ctx); f == 0;
             f = app.ReadNextRecord(ctx->number, &rec, ctx))
            out.push_back(rec);
        return out;
    }

    template <typename Rec>
    void AddRec(int16_t index, int rectype, const Rec& rec) {
        Add(index, rectype, &rec);
    }

    // The calling thread's database of index closed: every lock on it is refused.
    void Close(int16_t index) { m_db.CloseDatabase(index); }
    void Reopen(int16_t index) {
        const char* name = index == LDB_COMMON ? "ComRiziDOZA" : index == 0 ? "User8" : "User7";
        ASSERT_EQ(LDB_OK, m_db.OpenDatabase(nullptr, nullptr, 0, name, "s", nullptr, nullptr, index));
    }
};
