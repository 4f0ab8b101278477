// Copies of a database file taken through SQLite's online backup, so that a copy of a database
// that other tasks still have open (and may be writing) is one consistent, complete file: the
// file alone, never a schema file and a write-ahead log copied at different moments. The copy is
// made beside its target and replaces it only once it is whole, checked and on the disk: a copy
// that fails (a full disk, a kill) leaves the previous one.
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/dbengine_internal.h"
#include "platform/paths.h"

namespace dbengine {
namespace {

constexpr int kBusyTimeoutMs = 10000;

void RemoveWithCompanions(const std::filesystem::path& file) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::filesystem::path p = file;
        p += suffix;
        std::filesystem::remove(p, ec);
    }
}

struct Connection {
    sqlite3* conn = nullptr;
    ~Connection() { sqlite3_close_v2(conn); }
};

// SQLite's own check of a whole file. Opened for writing, so that closing it leaves no log beside it.
bool PassesIntegrityCheck(const std::filesystem::path& file) {
    Connection db;
    if (sqlite3_open_v2(file.c_str(), &db.conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return false;
    sqlite3_stmt* st = nullptr;
    bool ok = false;
    if (sqlite3_prepare_v2(db.conn, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        ok = text != nullptr && std::string(text) == "ok";
    }
    sqlite3_finalize(st);
    return ok;
}

}  // namespace

int BackupDatabaseFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(from, ec)) return DB_ENODB;
    std::filesystem::path fresh = to;
    fresh += ".new";
    RemoveWithCompanions(fresh);
    int status = DB_OKAY;
    {
        Connection src, dst;
        // Read-only: taking the copy never changes the database or its log.
        if (sqlite3_open_v2(from.c_str(), &src.conn, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            return DB_ENODB;
        sqlite3_busy_timeout(src.conn, kBusyTimeoutMs);
        if (sqlite3_open_v2(fresh.c_str(), &dst.conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            return DB_EIO;
        sqlite3_busy_timeout(dst.conn, kBusyTimeoutMs);
        sqlite3_backup* backup = sqlite3_backup_init(dst.conn, "main", src.conn, "main");
        if (backup == nullptr) {
            status = DB_EIO;
        } else {
            // All pages in one step, so the copy is one snapshot of the source; a source that is
            // briefly locked is asked again.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
            int rc = sqlite3_backup_step(backup, -1);
            while ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                rc = sqlite3_backup_step(backup, -1);
            }
            const int finished = sqlite3_backup_finish(backup);
            if (rc == SQLITE_NOTADB || finished == SQLITE_NOTADB) status = DB_ENODB;
            else if (rc != SQLITE_DONE || finished != SQLITE_OK) status = DB_EIO;
        }
    }
    if (status == DB_OKAY && (!PassesIntegrityCheck(fresh) || !platform::SyncPath(fresh, false))) status = DB_EIO;
    if (status != DB_OKAY) {
        RemoveWithCompanions(fresh);
        return status;
    }
    // A log or journal left beside the old copy would be read into the new one.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::filesystem::path p = to;
        p += suffix;
        std::filesystem::remove(p, ec);
    }
    if (::rename(fresh.c_str(), to.c_str()) != 0) {
        RemoveWithCompanions(fresh);
        return DB_EIO;
    }
    platform::SyncPath(to.parent_path(), true);
    return DB_OKAY;
}

}  // namespace dbengine
