// A session database whose store of the request numbers' mark and of a saved portfolio, or whose
// new rows of the order table, can be made to fail, as on a full disk; everything else reads and
// writes as the real one (the open databases are the threads' own, whichever database object
// reaches them).
#pragma once

#include <atomic>

#include "ldb/rdmdb.h"
#include "session/appsession.h"

class CFullDiskDb : public CRDMDB {
public:
    int StoreUniqueSeqNo(int32_t sequence, int16_t index) override {
        return full.load() ? LDB_STOREFAIL : CRDMDB::StoreUniqueSeqNo(sequence, index);
    }
    int ReplaceUserPortfolio(const char* name, const std::vector<ldb_portf_info>& records, int16_t index) override {
        return full.load() ? LDB_STOREFAIL : CRDMDB::ReplaceUserPortfolio(name, records, index);
    }
    int AddOrderTradeRecord(const ldb_order_info* row, int16_t index) override {
        return orderRowsFull.load() ? LDB_STOREFAIL : CRDMDB::AddOrderTradeRecord(row, index);
    }
    int AddOrdConOutLDB(const ldb_order_info* row, int16_t index, int ownLock) override {
        return orderRowsFull.load() ? LDB_STOREFAIL : CRDMDB::AddOrdConOutLDB(row, index, ownLock);
    }
    std::atomic<bool> full{false};
    std::atomic<bool> orderRowsFull{false};  // the order table takes no new row
};

// Such a database in the place of a fixture's session database object; called before the logon
// opens anything through it.
inline CFullDiskDb* TakeDatabasePlace(CRDMDB*& db) {
    auto* disk = new CFullDiskDb;
    delete db;
    db = disk;
    gApp.m_pDB = disk;
    return disk;
}

// The fixture Base over such a database.
template <class Base>
class WithFullDisk : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if (Base::HasFatalFailure()) return;
        disk = TakeDatabasePlace(this->db);
    }
    CFullDiskDb* disk = nullptr;
};
