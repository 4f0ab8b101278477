// Copies of a database file taken through SQLite's online backup, so that a copy of a database
// that other tasks still have open (and may be writing) is one consistent, complete file: the
// file alone, never a schema file and a write-ahead log copied at different moments.
#include <chrono>
#include <thread>

#include "platform/dbengine_internal.h"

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

}  // namespace

int BackupDatabaseFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(from, ec)) return DB_ENODB;
    RemoveWithCompanions(to);
    int status = DB_OKAY;
    {
        Connection src, dst;
        // Read-only: taking the copy never changes the database or its log.
        if (sqlite3_open_v2(from.c_str(), &src.conn, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            return DB_ENODB;
        sqlite3_busy_timeout(src.conn, kBusyTimeoutMs);
        if (sqlite3_open_v2(to.c_str(), &dst.conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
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
    if (status != DB_OKAY) RemoveWithCompanions(to);
    return status;
}

}  // namespace dbengine
