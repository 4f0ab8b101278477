// A fresh common database and market-1 individual database in a temporary folder, opened on
// the test's thread and installed as the session's database object; plus small record makers.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "ldb/catalogue.h"
#include "ldb/rdmdb.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "session/appsession.h"
#include "tests/common/temp_home.h"

class MasterDbTest : public ::testing::Test {
protected:
    static constexpr int16_t kMarket = 1;

    void SetUp() override {
        m_home = std::make_unique<TempHome>();
        ASSERT_TRUE(platform::EnsureFolders());
        // A box must never wait for a user here.
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
        m_root = m_home->path() / "db";
        std::filesystem::create_directories(m_root);
        TFS_PARAMS params{};
        ASSERT_EQ(d_tfsinitEx(m_root.c_str(), &params, &m_tfs, 0), DB_OKAY);
        ASSERT_EQ(ldb::CreateDatabaseFiles(m_root / "ComRiziDOZA", "ComRiziDOZA"), DB_OKAY);
        ASSERT_EQ(ldb::CreateDatabaseFiles(m_root / "User7", "User7"), DB_OKAY);
        ASSERT_EQ(m_db.OpenDatabase(nullptr, nullptr, 0, "ComRiziDOZA", "s", nullptr, nullptr, LDB_COMMON), LDB_OK);
        ASSERT_EQ(m_db.OpenDatabase(nullptr, nullptr, 0, "User7", "s", nullptr, nullptr, kMarket), LDB_OK);
        m_ownSession = !SessionExists();
        if (m_ownSession) CreateSession();
        m_previousDb = gApp.m_pDB;
        gApp.m_pDB = &m_db;
    }

    void TearDown() override {
        if (SessionExists()) {
            gApp.m_pDB = m_previousDb;
            if (m_ownSession) DestroySession();
        }
        m_db.CloseDatabase(kMarket);
        m_db.CloseDatabase(LDB_COMMON);
        if (m_tfs != nullptr) d_tfsterm(m_tfs);
        platform::ClearMessageBoxHook();
        m_home.reset();
    }

    // Adds a record as the writers do: own transaction, write lock, create.
    void Add(int16_t index, int rectype, const void* rec) {
        DB_CONTEXT* ctx = m_db.GetDBContext(index);
        CRDMAppDatabase& app = m_db.AppDatabase();
        ASSERT_EQ(app.BeginTransaction(ctx), 0);
        ASSERT_EQ(app.LockRecordType(rectype, ctx->number, "w", ctx), 0);
        ASSERT_EQ(app.FillNewRecord(rectype, ctx->number, rec, ctx), 0);
        ASSERT_EQ(app.EndTransaction(ctx), 0);
    }

    // Makes every new record of a record type of the market's database fail (or succeed again),
    // through a trigger on the engine's table of the type, set from a connection of its own.
    void FailAddsOf(int rectype, bool fail = true) { FailStoresOf("User7", rectype, "INSERT", fail); }
    // The same for any store (op "INSERT", "UPDATE" or "DELETE") of the named database.
    void FailStoresOf(const std::string& db, int rectype, const std::string& op, bool fail = true) {
        sqlite3* conn = nullptr;
        ASSERT_EQ(sqlite3_open((m_root / db / (db + ".dbd")).c_str(), &conn), SQLITE_OK);
        sqlite3_busy_timeout(conn, 10000);
        const std::string table = "r" + std::to_string(rectype);
        const std::string trigger = "fail_" + op;
        const std::string sql = fail ? "CREATE TRIGGER " + trigger + " BEFORE " + op + " ON " + table +
                                           " BEGIN SELECT RAISE(ABORT, 'injected failure'); END"
                                     : "DROP TRIGGER " + trigger;
        EXPECT_EQ(sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(conn);
        sqlite3_close(conn);
    }

    template <size_t N>
    static void Set(char (&field)[N], const char* text) {
        std::memset(field, 0, N);
        std::memcpy(field, text, strnlen(text, N - 1));
    }

    static ldb_security_info Security(int32_t token, const char* instrument, const char* symbol, int32_t expiry,
                                      int32_t strike, const char* option, const char* series = "XX",
                                      int16_t caLevel = 0) {
        ldb_security_info s{};
        s.lToken = token;
        s.lAssetToken = token > 1000 ? 7 : 0;
        Set(s.cInstrumentName, instrument);
        Set(s.cSymbol, symbol);
        Set(s.cSeries, series);
        s.lExpiryDate = expiry;
        s.lStrikePrice = strike;
        Set(s.cOptionType, option);
        s.iCALevel = caLevel;
        s.iRecordKind = 15;
        s.lPriceMultiplier = 1000;
        s.iPricePrecision = 2;
        s.lTickSize = 5;
        s.lRegularLot = 50;
        s.lMaturityDate = expiry;
        Set(s.cSecurityName, symbol);
        for (auto& m : s.MarketTypes) {
            m.cEligibility = '1';
            m.iStatus = 2;
        }
        return s;
    }

    void AddSecurity(const ldb_security_info& s) { Add(LDB_COMMON, ldbrec::kSecurity, &s); }

    // The calling thread's database of index closed: every lock on it is refused.
    void Close(int16_t index) { m_db.CloseDatabase(index); }
    void Reopen(int16_t index) {
        const char* name = index == LDB_COMMON ? "ComRiziDOZA" : "User7";
        ASSERT_EQ(LDB_OK, m_db.OpenDatabase(nullptr, nullptr, 0, name, "s", nullptr, nullptr, index));
    }

    static ldb_contract_key ContractKey(const char* instrument, const char* symbol, const char* series,
                                        int32_t expiry, int32_t strike, const char* option, int16_t caLevel = 0) {
        ldb_contract_key k{};
        Set(k.cInstrumentName, instrument);
        Set(k.cSymbol, symbol);
        Set(k.cSeries, series);
        k.lExpiryDate = expiry;
        k.lStrikePrice = strike;
        // "ALL" fills the 3-byte field without a terminator, as the windows pass it.
        std::memcpy(k.cOptionType, option, strnlen(option, sizeof k.cOptionType));
        k.iCALevel = caLevel;
        return k;
    }

    std::unique_ptr<TempHome> m_home;
    std::filesystem::path m_root;
    TFS_HANDLE m_tfs = nullptr;
    CRDMDB m_db;
    CRazeVuroDB* m_previousDb = nullptr;
    bool m_ownSession = false;
};
