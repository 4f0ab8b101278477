// Counts the syncs SQLite asks of the disk for write-ahead logs: while one of these lives, it is
// SQLite's default file layer, passing every call on to the layer it replaced. Connections opened
// before it was made keep the old layer.
#pragma once

#include <sqlite3.h>

#include <atomic>

// Puts a wrapping VFS in front of SQLite's default one and counts the sync calls made on files
// opened as write-ahead logs. Open places a File header ahead of the real layer's own file object
// and hands SQLite the kMethods table; later calls arrive on the header and are forwarded to the
// object behind it. SQLite calls plain functions, so they find the counter through one static
// pointer, which allows one live instance at a time.
class SqliteSyncCounter {
public:
    SqliteSyncCounter() {
        s_self = this;
        m_real = sqlite3_vfs_find(nullptr);
        // The copy keeps the real layer's other entries and its pAppData, so only opening a file
        // is diverted.
        m_vfs = *m_real;
        m_vfs.zName = "zortco-sync-counter";
        // SQLite allocates this many bytes per file, so it must cover both parts: a 24-byte header
        // before a 120-byte real object needs 144.
        m_vfs.szOsFile = static_cast<int>(sizeof(File)) + m_real->szOsFile;
        m_vfs.pNext = nullptr;
        m_vfs.xOpen = &Open;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~SqliteSyncCounter() {
        sqlite3_vfs_unregister(&m_vfs);
        // Registering a VFS that is already listed just makes it the default again.
        sqlite3_vfs_register(m_real, 1);
        s_self = nullptr;
    }
    SqliteSyncCounter(const SqliteSyncCounter&) = delete;
    SqliteSyncCounter& operator=(const SqliteSyncCounter&) = delete;

    int LogSyncs() const { return m_logSyncs.load(); }

private:
    struct File {
        // Must stay first: SQLite's sqlite3_file pointer is cast straight to File.
        sqlite3_file base;
        sqlite3_file* real;
        bool isLog;
    };

    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
        File* file = reinterpret_cast<File*>(f);
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        file->isLog = (flags & SQLITE_OPEN_WAL) != 0;
        // The real layer gets its own VFS, not the wrapper SQLite passed in.
        int rc = s_self->m_real->xOpen(s_self->m_real, name, file->real, flags, outFlags);
        // SQLite closes a file after a failed open if pMethods is set, so a null from the real
        // layer stays null.
        file->base.pMethods = file->real->pMethods != nullptr ? &kMethods : nullptr;
        return rc;
    }

    static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
    static int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), p, n, o); }
    static int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
        return Real(f)->pMethods->xWrite(Real(f), p, n, o);
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); }
    static int Sync(sqlite3_file* f, int flags) {
        // Counted before forwarding, so a sync that fails counts too.
        if (reinterpret_cast<File*>(f)->isLog && s_self != nullptr) ++s_self->m_logSyncs;
        return Real(f)->pMethods->xSync(Real(f), flags);
    }
    static int FileSize(sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); }
    static int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
    static int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
    static int CheckReserved(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
    static int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
    static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
    static int Characteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
    static int ShmMap(sqlite3_file* f, int pg, int sz, int ext, void volatile** p) {
        return Real(f)->pMethods->xShmMap(Real(f), pg, sz, ext, p);
    }
    static int ShmLock(sqlite3_file* f, int off, int n, int flags) {
        return Real(f)->pMethods->xShmLock(Real(f), off, n, flags);
    }
    static void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
    static int ShmUnmap(sqlite3_file* f, int del) { return Real(f)->pMethods->xShmUnmap(Real(f), del); }
    static int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); }
    static int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); }

    // Version 3 announces the shared-memory and fetch entries, which forward unchecked and so need
    // a real layer that has them.
    static constexpr sqlite3_io_methods kMethods = {
        3,        &Close,       &Read,  &Write,  &Truncate,  &Sync,     &FileSize, &Lock,  &Unlock,
        &CheckReserved, &FileControl, &SectorSize, &Characteristics, &ShmMap, &ShmLock, &ShmBarrier,
        &ShmUnmap, &Fetch,      &Unfetch};

    static inline SqliteSyncCounter* s_self = nullptr;
    sqlite3_vfs* m_real = nullptr;
    sqlite3_vfs m_vfs{};
    // Atomic because connections on several threads may sync while a test reads the count.
    std::atomic<int> m_logSyncs{0};
};
