#pragma once
// What the extension's table modules share: their CREATE VIRTUAL TABLE arguments
// (key='value' pairs), the declaration of their columns, and errors handed to SQLite.

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

class ModuleArguments {
public:
    // argv as SQLite passes it to xCreate: module, schema, table, then the arguments.
    ModuleArguments(int argc, const char* const* argv);

    std::string required(std::string_view key) const;  // throws jet::Error when missing
    std::optional<std::string> optional(std::string_view key) const;
    std::vector<std::string> all(std::string_view key) const;
    // Every key and value in the order written.
    const std::vector<std::pair<std::string, std::string>>& entries() const { return values_; }

private:
    std::vector<std::pair<std::string, std::string>> values_;
};

struct ColumnDeclaration {
    std::string name;
    std::string type;  // declared type, e.g. "INTEGER", "VARCHAR(20)"
};

// Declares the columns to SQLite (sqlite3_declare_vtab); throws jet::Error.
void declareColumns(sqlite3* db, const std::vector<ColumnDeclaration>& columns);

// A copy of text in memory SQLite may free (for *pzErr and zErrMsg).
char* sqliteOwnedText(const std::string& text);
void setError(sqlite3_vtab* vtab, const std::string& text);

// Runs body; a thrown exception becomes SQLITE_ERROR with its text on the table.
template <typename Body>
int reportingErrors(sqlite3_vtab* vtab, Body&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    } catch (const std::exception& e) {
        setError(vtab, e.what());
        return SQLITE_ERROR;
    }
}

// The same for xCreate, whose message goes to *pzErr.
template <typename Body>
int reportingCreateErrors(char** pzErr, Body&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    } catch (const std::exception& e) {
        *pzErr = sqliteOwnedText(e.what());
        return SQLITE_ERROR;
    }
}

// xOpen, xClose and xDisconnect of a module whose cursor and table types derive from
// sqlite3_vtab_cursor and sqlite3_vtab; SQLite holds them between the calls.
template <typename Cursor>
int openCursor(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    *out = std::make_unique<Cursor>().release();
    return SQLITE_OK;
}

template <typename Cursor>
int closeCursor(sqlite3_vtab_cursor* cursor) {
    std::unique_ptr<Cursor>(static_cast<Cursor*>(cursor)).reset();
    return SQLITE_OK;
}

template <typename Table>
int disconnectTable(sqlite3_vtab* table) {
    std::unique_ptr<Table>(static_cast<Table*>(table)).reset();
    return SQLITE_OK;
}

}  // namespace jet
