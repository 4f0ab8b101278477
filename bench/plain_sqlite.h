// The baselines of the benchmarks that store rows: the rows a run left in the engine's record
// tables, read back, and inserted into plain SQLite (a fresh file with the same tables and
// indexes, one prepared insert per row) in as many transactions as the run committed; a row the
// run rewrote is inserted as first written and updated to what is stored. When the
// run wrote into tables that already held rows, the plain file is given those rows first, untimed,
// so that both insert into trees of the same size. A run whose commits are recorded (CommitLog) has
// the baseline commit the same rows in the same groups, in the order the run inserted them.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// The rows of the engine's record tables of one database file, in stored order, and the
// statements that made those tables and their indexes.
struct SourceRows {
    std::filesystem::path file;
    std::vector<std::string> schema;
    struct Table {
        std::string name;
        int columns = 0;
        std::vector<std::string> columnNames;
        std::vector<std::vector<sqlite3_value*>> rows;
        // Each row's row id, in step with rows.
        std::vector<int64_t> rowIds;
        // Rows the run wrote first in another form and rewrote in the same transaction (an order's
        // row superseded by its next state): by row, the columns that differed and their values
        // as first written (a blob, or none for NULL). Such a row is inserted so and then updated.
        std::map<size_t, std::vector<std::pair<int, std::optional<std::string>>>> firstForms;
    };
    std::vector<Table> tables;
    SourceRows() = default;
    SourceRows(const SourceRows&) = delete;
    SourceRows& operator=(const SourceRows&) = delete;
    SourceRows(SourceRows&&) = default;
    ~SourceRows() {
        for (Table& t : tables)
            for (auto& row : t.rows)
                for (sqlite3_value* v : row) sqlite3_value_free(v);
    }
    size_t RowCount() const {
        size_t n = 0;
        for (const Table& t : tables) n += t.rows.size();
        return n;
    }
};

// The highest row id of each record table of the file (to read only the rows added after).
inline std::map<std::string, int64_t> LastRowIds(const std::filesystem::path& file) {
    std::map<std::string, int64_t> out;
    sqlite3* src = nullptr;
    if (sqlite3_open_v2(file.c_str(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(src);
        return out;
    }
    std::vector<std::string> names;
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(src, "SELECT name FROM sqlite_master WHERE type = 'table' AND name GLOB 'r[0-9]*'", -1, &q,
                       nullptr);
    while (sqlite3_step(q) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
    sqlite3_finalize(q);
    for (const std::string& name : names) {
        sqlite3_prepare_v2(src, ("SELECT coalesce(max(rowid), 0) FROM " + name).c_str(), -1, &q, nullptr);
        if (sqlite3_step(q) == SQLITE_ROW) out[name] = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
    }
    sqlite3_close(src);
    return out;
}

// The rows of the file's record tables: those after the row ids given (all when none given), or
// with upTo, those up to them.
inline SourceRows ReadSource(const std::filesystem::path& file, const std::map<std::string, int64_t>& after = {},
                             bool upTo = false) {
    SourceRows out;
    out.file = file;
    sqlite3* src = nullptr;
    if (sqlite3_open_v2(file.c_str(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(src);
        return out;
    }
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(src,
                       "SELECT type, name, sql FROM sqlite_master WHERE tbl_name GLOB 'r[0-9]*' AND sql IS NOT NULL "
                       "ORDER BY type DESC, name",
                       -1, &q, nullptr);
    std::vector<std::string> tableNames;
    while (sqlite3_step(q) == SQLITE_ROW) {
        const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        out.schema.push_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 2)));
        if (type == "table") tableNames.push_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 1)));
    }
    sqlite3_finalize(q);
    for (const std::string& name : tableNames) {
        SourceRows::Table t;
        t.name = name;
        const auto from = after.find(name);
        const int64_t bound = from == after.end() ? 0 : from->second;
        const char* where = upTo ? " WHERE rowid <= ? ORDER BY rowid" : " WHERE rowid > ? ORDER BY rowid";
        sqlite3_prepare_v2(src, ("SELECT rowid, * FROM " + name + where).c_str(), -1, &q, nullptr);
        sqlite3_bind_int64(q, 1, bound);
        t.columns = sqlite3_column_count(q) - 1;
        for (int c = 1; c <= t.columns; ++c) t.columnNames.emplace_back(sqlite3_column_name(q, c));
        while (sqlite3_step(q) == SQLITE_ROW) {
            t.rowIds.push_back(sqlite3_column_int64(q, 0));
            std::vector<sqlite3_value*> row;
            for (int c = 1; c <= t.columns; ++c) row.push_back(sqlite3_value_dup(sqlite3_column_value(q, c)));
            t.rows.push_back(std::move(row));
        }
        sqlite3_finalize(q);
        if (!t.rows.empty()) out.tables.push_back(std::move(t));
    }
    sqlite3_close(src);
    return out;
}

// Writes the rows of one table: one prepared insert, and one update per set of rewritten
// columns (the row by its id, column 0).
class TableWriter {
public:
    TableWriter(sqlite3* db, const SourceRows::Table& t) : m_db(db), m_t(t) {
        std::string sql = "INSERT INTO " + t.name + " VALUES(";
        for (int c = 0; c < t.columns; ++c) sql += c == 0 ? "?" : ",?";
        sql += ")";
        sqlite3_prepare_v2(db, sql.c_str(), -1, &m_insert, nullptr);
    }
    ~TableWriter() {
        for (auto& entry : m_updates) sqlite3_finalize(entry.second);
        sqlite3_finalize(m_insert);
    }
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    void Write(size_t r) {
        const auto& row = m_t.rows[r];
        for (int c = 0; c < m_t.columns; ++c) sqlite3_bind_value(m_insert, c + 1, row[static_cast<size_t>(c)]);
        const auto first = m_t.firstForms.find(r);
        if (first != m_t.firstForms.end()) {
            for (const auto& [c, value] : first->second) {
                if (value)
                    sqlite3_bind_blob(m_insert, c + 1, value->data(), static_cast<int>(value->size()), SQLITE_STATIC);
                else
                    sqlite3_bind_null(m_insert, c + 1);
            }
        }
        sqlite3_step(m_insert);
        sqlite3_reset(m_insert);
        if (first == m_t.firstForms.end()) return;
        std::vector<int> columns;
        for (const auto& change : first->second) columns.push_back(change.first);
        sqlite3_stmt*& update = m_updates[columns];
        if (update == nullptr) {
            std::string set = "UPDATE " + m_t.name + " SET ";
            for (size_t i = 0; i < columns.size(); ++i)
                set += (i ? ", " : "") + m_t.columnNames[static_cast<size_t>(columns[i])] + " = ?";
            set += " WHERE " + m_t.columnNames[0] + " = ?";
            sqlite3_prepare_v2(m_db, set.c_str(), -1, &update, nullptr);
        }
        int param = 1;
        for (int c : columns) sqlite3_bind_value(update, param++, row[static_cast<size_t>(c)]);
        sqlite3_bind_value(update, param, row[0]);
        sqlite3_step(update);
        sqlite3_reset(update);
    }

private:
    sqlite3* m_db;
    const SourceRows::Table& m_t;
    sqlite3_stmt* m_insert = nullptr;
    std::map<std::vector<int>, sqlite3_stmt*> m_updates;
};

// The commits a run made, as SQLite's hooks on every connection saw them: by commit, the rows it
// inserted (the connection's file, the table, the row id) in the order inserted. Install() once
// before the run's databases are opened; only what happens while recording is kept.
class CommitLog {
public:
    struct Row {
        int file = 0;
        int table = 0;
        int64_t rowId = 0;
    };
    std::vector<std::string> files;
    std::vector<std::string> tables;
    std::vector<std::vector<Row>> commits;

    void Install() {
        Active() = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&OnOpen));
    }
    void Uninstall() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&OnOpen));
        Active() = nullptr;
    }
    void Start() {
        commits.clear();
        m_open.clear();
        m_recording = true;
    }
    void Stop() { m_recording = false; }

private:
    struct Connection {
        CommitLog* log;
        int file;
    };
    static CommitLog*& Active() {
        static CommitLog* log = nullptr;
        return log;
    }
    static int OnOpen(sqlite3* db, char**, const void*) {
        CommitLog* log = Active();
        if (log == nullptr) return SQLITE_OK;
        const char* name = sqlite3_db_filename(db, "main");
        log->files.emplace_back(name ? name : "");
        log->m_connections.push_back(
            std::make_unique<Connection>(Connection{log, static_cast<int>(log->files.size()) - 1}));
        Connection* c = log->m_connections.back().get();
        sqlite3_update_hook(db, &OnChange, c);
        sqlite3_commit_hook(db, &OnCommit, c);
        sqlite3_rollback_hook(db, &OnRollback, c);
        return SQLITE_OK;
    }
    static void OnChange(void* arg, int op, const char*, const char* table, sqlite3_int64 rowId) {
        auto* c = static_cast<Connection*>(arg);
        CommitLog* log = c->log;
        if (!log->m_recording || op != SQLITE_INSERT) return;
        std::lock_guard<std::mutex> lock(log->m_mutex);
        int t = 0;
        while (t < static_cast<int>(log->tables.size()) && log->tables[static_cast<size_t>(t)] != table) ++t;
        if (t == static_cast<int>(log->tables.size())) log->tables.emplace_back(table);
        log->m_open[c->file].push_back({c->file, t, rowId});
    }
    static int OnCommit(void* arg) {
        auto* c = static_cast<Connection*>(arg);
        CommitLog* log = c->log;
        std::lock_guard<std::mutex> lock(log->m_mutex);
        auto open = log->m_open.find(c->file);
        if (open != log->m_open.end()) {
            if (log->m_recording && !open->second.empty()) log->commits.push_back(std::move(open->second));
            log->m_open.erase(open);
        }
        return 0;
    }
    static void OnRollback(void* arg) {
        auto* c = static_cast<Connection*>(arg);
        std::lock_guard<std::mutex> lock(c->log->m_mutex);
        c->log->m_open.erase(c->file);
    }

    std::atomic<bool> m_recording{false};
    std::mutex m_mutex;
    std::map<int, std::vector<Row>> m_open;
    std::vector<std::unique_ptr<Connection>> m_connections;
};

// How the baseline's rows are cut into its transactions: a stream of the tables one after another
// cut into equal parts, or each transaction an equal share of every table's rows (as when each of
// the run's commits wrote the same rows to every table).
// With a CommitLog, the run's own commits.
enum class Cut { Stream, SharePerTable, AsCommitted };

// The rows of the sources inserted into the fresh file with the same tables and indexes, in
// `transactions` transactions of equal size (with Cut::AsCommitted, the log's commits, and any row
// no commit names in one more), under the journal and sync settings given: the
// seconds taken (tables made and the earlier rows, when given, inserted and checkpointed
// beforehand, not timed) and the rows in *rows.
inline double InsertIntoPlainSqlite(const std::filesystem::path& file, const char* pragmas,
                                    const std::vector<SourceRows>& sources, int transactions, size_t* rows,
                                    const SourceRows* earlier = nullptr, Cut cut = Cut::Stream,
                                    const CommitLog* log = nullptr, int* committed = nullptr) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix, ec);
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return 0;
    }
    sqlite3_exec(db, pragmas, nullptr, nullptr, nullptr);
    size_t total = 0;
    for (const SourceRows& s : sources) {
        for (const std::string& sql : s.schema) sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        total += s.RowCount();
    }
    if (earlier != nullptr) {
        // The same file's rows: its schema is the sources' one.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const auto& t : earlier->tables) {
            TableWriter writer(db, t);
            for (size_t r = 0; r < t.rows.size(); ++r) writer.Write(r);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    std::vector<std::unique_ptr<TableWriter>> writers;
    for (const SourceRows& s : sources)
        for (const auto& t : s.tables) writers.push_back(std::make_unique<TableWriter>(db, t));
    // The log's commits as (writer, row) pairs: a file's table by name, a row by its id.
    std::vector<std::vector<std::pair<size_t, size_t>>> groups;
    if (cut == Cut::AsCommitted && log != nullptr) {
        std::map<std::pair<int, int>, size_t> writerOf;
        std::vector<std::map<int64_t, size_t>> rowOf;
        std::vector<std::vector<bool>> named;
        size_t w = 0;
        for (const SourceRows& s : sources) {
            for (const auto& t : s.tables) {
                for (size_t f = 0; f < log->files.size(); ++f) {
                    std::error_code same;
                    if (!std::filesystem::equivalent(log->files[f], s.file, same)) continue;
                    for (size_t n = 0; n < log->tables.size(); ++n)
                        if (log->tables[n] == t.name) writerOf[{static_cast<int>(f), static_cast<int>(n)}] = w;
                }
                rowOf.emplace_back();
                for (size_t r = 0; r < t.rowIds.size(); ++r) rowOf.back()[t.rowIds[r]] = r;
                named.emplace_back(t.rows.size(), false);
                ++w;
            }
        }
        for (const auto& commit : log->commits) {
            std::vector<std::pair<size_t, size_t>> group;
            for (const CommitLog::Row& row : commit) {
                const auto writer = writerOf.find({row.file, row.table});
                if (writer == writerOf.end()) continue;
                const auto at = rowOf[writer->second].find(row.rowId);
                // A row inserted and taken out again, or inserted twice: written once, where first inserted.
                if (at == rowOf[writer->second].end() || named[writer->second][at->second]) continue;
                named[writer->second][at->second] = true;
                group.emplace_back(writer->second, at->second);
            }
            if (!group.empty()) groups.push_back(std::move(group));
        }
        std::vector<std::pair<size_t, size_t>> rest;
        for (size_t k = 0; k < named.size(); ++k)
            for (size_t r = 0; r < named[k].size(); ++r)
                if (!named[k][r]) rest.emplace_back(k, r);
        if (!rest.empty()) groups.push_back(std::move(rest));
        transactions = static_cast<int>(groups.size());
    }
    const size_t parts = static_cast<size_t>(std::max(transactions, 1));
    const size_t perTransaction = std::max<size_t>(1, (total + parts - 1) / parts);
    const auto start = std::chrono::steady_clock::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (cut == Cut::Stream) {
        size_t inTransaction = 0;
        size_t w = 0;
        for (const SourceRows& s : sources) {
            for (const auto& t : s.tables) {
                for (size_t r = 0; r < t.rows.size(); ++r) {
                    writers[w]->Write(r);
                    if (++inTransaction == perTransaction) {
                        sqlite3_exec(db, "COMMIT; BEGIN", nullptr, nullptr, nullptr);
                        inTransaction = 0;
                    }
                }
                ++w;
            }
        }
    } else if (cut == Cut::AsCommitted) {
        for (size_t k = 0; k < groups.size(); ++k) {
            for (const auto& [w, r] : groups[k]) writers[w]->Write(r);
            if (k + 1 < groups.size()) sqlite3_exec(db, "COMMIT; BEGIN", nullptr, nullptr, nullptr);
        }
    } else {
        for (size_t k = 0; k < parts; ++k) {
            size_t w = 0;
            for (const SourceRows& s : sources) {
                for (const auto& t : s.tables) {
                    const size_t n = t.rows.size();
                    for (size_t r = k * n / parts; r < (k + 1) * n / parts; ++r) writers[w]->Write(r);
                    ++w;
                }
            }
            if (k + 1 < parts) sqlite3_exec(db, "COMMIT; BEGIN", nullptr, nullptr, nullptr);
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    writers.clear();
    sqlite3_close(db);
    *rows = total;
    if (committed != nullptr) *committed = static_cast<int>(parts);
    return seconds;
}

}  // namespace bench
