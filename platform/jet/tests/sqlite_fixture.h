#pragma once
// An in-memory SQLite connection with the extension registered, and a way to read one
// value as a tagged text ("int:3", "real:1.5", "text:abc", "null", "error:...").

#include <sqlite3.h>

#include <memory>
#include <string>

#include "jet/extension.h"
#include "jet/statement_resolver.h"

namespace jet::testing {

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqlitePtr = std::unique_ptr<sqlite3, SqliteCloser>;

inline SqlitePtr openDatabase(const std::string& file = ":memory:") {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    SqlitePtr owner(db);
    jet::registerExtension(db);
    return owner;
}

inline std::string valueText(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL: return "null";
    case SQLITE_INTEGER: return "int:" + std::to_string(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT: {
        char buffer[64];
        snprintf(buffer, sizeof buffer, "real:%.15g", sqlite3_column_double(stmt, column));
        return buffer;
    }
    default: return "text:" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)));
    }
}

// The first value of the first row of sql, or "error:" and SQLite's message.
inline std::string evaluate(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        return "error:" + std::string(sqlite3_errmsg(db));
    std::string result;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        result = valueText(stmt, 0);
    else if (rc == SQLITE_DONE)
        result = "no row";
    else
        result = "error:" + std::string(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return result;
}

// Every row of sql, values joined by "|", rows by "\n"; throws on failure.
inline std::string rowsOf(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    std::string out;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!out.empty()) out += "\n";
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            if (i) out += "|";
            out += sqlite3_column_type(stmt, i) == SQLITE_NULL
                       ? "NULL"
                       : std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
        }
    }
    const std::string message = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) throw std::runtime_error(message);
    return out;
}

inline void exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "";
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

// The rows of a statement written with external references, resolved as the provider does.
inline std::string resolvedRows(sqlite3* db, const std::string& statement) {
    auto resolved = jet::resolveStatement(db, statement);
    return rowsOf(db, resolved.sql);
}

// The message of the failure of such a statement; "no error" when it runs.
inline std::string resolveError(sqlite3* db, const std::string& statement) {
    try {
        resolvedRows(db, statement);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace jet::testing
