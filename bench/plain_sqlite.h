// The baselines of the benchmarks that store rows: the rows a run left in the engine's record
// tables, read back, and inserted into plain SQLite (a fresh file with the same tables and
// indexes, one prepared insert per row) in as many transactions as the run committed.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace bench {

// The rows of the engine's record tables of one database file, in stored order, and the
// statements that made those tables and their indexes.
struct SourceRows {
    std::vector<std::string> schema;
    struct Table {
        std::string name;
        int columns = 0;
        std::vector<std::vector<sqlite3_value*>> rows;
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

// The rows of the file's record tables (those after the row ids given, when given).
inline SourceRows ReadSource(const std::filesystem::path& file, const std::map<std::string, int64_t>& after = {}) {
    SourceRows out;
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
        const int64_t first = from == after.end() ? 0 : from->second;
        sqlite3_prepare_v2(src, ("SELECT * FROM " + name + " WHERE rowid > ? ORDER BY rowid").c_str(), -1, &q, nullptr);
        sqlite3_bind_int64(q, 1, first);
        t.columns = sqlite3_column_count(q);
        while (sqlite3_step(q) == SQLITE_ROW) {
            std::vector<sqlite3_value*> row;
            for (int c = 0; c < t.columns; ++c) row.push_back(sqlite3_value_dup(sqlite3_column_value(q, c)));
            t.rows.push_back(std::move(row));
        }
        sqlite3_finalize(q);
        if (!t.rows.empty()) out.tables.push_back(std::move(t));
    }
    sqlite3_close(src);
    return out;
}

// The rows of the sources inserted into the fresh file with the same tables and indexes, in
// `transactions` transactions of equal size, under the journal and sync settings given: the
// seconds taken (tables made beforehand, not timed) and the rows in *rows.
inline double InsertIntoPlainSqlite(const std::filesystem::path& file, const char* pragmas,
                                    const std::vector<SourceRows>& sources, int transactions, size_t* rows) {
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
    const size_t parts = static_cast<size_t>(std::max(transactions, 1));
    const size_t perTransaction = std::max<size_t>(1, (total + parts - 1) / parts);
    size_t inTransaction = 0;
    const auto start = std::chrono::steady_clock::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const SourceRows& s : sources) {
        for (const auto& t : s.tables) {
            std::string sql = "INSERT INTO " + t.name + " VALUES(";
            for (int c = 0; c < t.columns; ++c) sql += c == 0 ? "?" : ",?";
            sql += ")";
            sqlite3_stmt* insert = nullptr;
            sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr);
            for (const auto& row : t.rows) {
                for (int c = 0; c < t.columns; ++c) sqlite3_bind_value(insert, c + 1, row[static_cast<size_t>(c)]);
                sqlite3_step(insert);
                sqlite3_reset(insert);
                if (++inTransaction == perTransaction) {
                    sqlite3_exec(db, "COMMIT; BEGIN", nullptr, nullptr, nullptr);
                    inTransaction = 0;
                }
            }
            sqlite3_finalize(insert);
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sqlite3_close(db);
    *rows = total;
    return seconds;
}

}  // namespace bench
