#include "sqlite_provider.h"

#include "ado/ado_error.h"
#include "ado/connection_errors.h"
#include "ado/desktop_database_preparation.h"
#include "ado/forward_cursor.h"
#include "sqlite_execution.h"
#include "sqlite_schema.h"
#include "sqltext/identifiers.h"

#include <algorithm>
#include <filesystem>

namespace ado::sqlite {
namespace {

DatabasePtr openFile(const std::string& path) {
    std::error_code ignored;
    if (path.empty() || !std::filesystem::is_regular_file(path, ignored))
        raiseProviderError(kProviderFailure, kDesktopProviderSource, "Could not find file '" + path + "'.", "3044");
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    DatabasePtr database(raw);
    check(rc, database.get(), "sqlite3_open_v2");
    sqlite3_extended_result_codes(database.get(), 1);
    waitForLocks(database.get());
    // Reading the schema reads the file: one that is no database fails here, at opening. The
    // file keeps its journal mode: the system's own databases are made with WAL, a user's
    // file stays as its owner made it.
    try {
        runWaiting(database.get(), "SELECT count(*) FROM sqlite_master");
    } catch (const ProviderError& error) {
        const Error& cause = error.records().front();
        raiseProviderError(kProviderFailure, kDesktopProviderSource,
                           "Cannot open the database file '" + path + "': " + cause.description + ".", {},
                           cause.nativeError);
    }
    return database;
}

}  // namespace

SqliteProvider::SqliteProvider(const std::string& path) : path_(path), database_(openFile(path)) {
    desktopDatabasePreparation()->prepareConnection(database_.get(), path_);
}

SqliteProvider::~SqliteProvider() {
    if (inTransaction_) sqlite3_exec(database_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

std::vector<Result> SqliteProvider::execute(const std::string& sql, std::vector<ParameterInfo>& parameters) {
    rowStatements_.clear();
    const PreparedStatementText prepared = desktopDatabasePreparation()->prepareStatement(database_.get(), sql);
    return runStatements(database_.get(), prepared.sql, parameters);
}

// Callers that write a table a batch at a time run the same text again and again: its Jet
// form and its preparation are made once. A statement that must keep an external reference
// attached while it lives is prepared anew each time, so that the reference goes with it.
std::int64_t SqliteProvider::executeForEachRow(const std::string& sql, const std::vector<ParameterInfo>& parameters,
                                               const NextRow& nextRow) {
    const std::size_t markers = parameters.size();
    const auto kept = std::find_if(rowStatements_.begin(), rowStatements_.end(),
                                   [&](const RowStatement& row) { return row.sql == sql; });
    if (kept != rowStatements_.end()) return runForEachRow(database_.get(), kept->statement.get(), markers, nextRow);
    const PreparedStatementText prepared = desktopDatabasePreparation()->prepareStatement(database_.get(), sql);
    StatementPtr statement = prepareForEachRow(database_.get(), prepared.sql, markers);
    if (prepared.keepAlive) return runForEachRow(database_.get(), statement.get(), markers, nextRow);
    if (rowStatements_.size() >= kKeptRowStatements) rowStatements_.erase(rowStatements_.begin());
    rowStatements_.push_back({sql, std::move(statement)});
    return runForEachRow(database_.get(), rowStatements_.back().statement.get(), markers, nextRow);
}

std::unique_ptr<ForwardCursor> SqliteProvider::openCursor(const std::string& sql) {
    PreparedStatementText prepared = desktopDatabasePreparation()->prepareStatement(database_.get(), sql);
    return openForwardCursor(database_.get(), prepared.sql, std::move(prepared.keepAlive));
}

// SQLite allows this from another thread while the connection is open, which it is for as
// long as execute runs.
std::function<void()> SqliteProvider::interrupt() {
    sqlite3_interrupt(database_.get());
    return {};
}

void SqliteProvider::run(const char* sql) { runWaiting(database_.get(), sql); }

void SqliteProvider::beginTransaction() {
    if (inTransaction_)
        raiseProviderError(kProviderFailure, kDesktopProviderSource,
                           "Only one transaction can be open on a connection");
    // IMMEDIATE takes the write lock at once: a deferred transaction that reads first could
    // not wait for another writer later and would fail as busy.
    run("BEGIN IMMEDIATE");
    inTransaction_ = true;
}

void SqliteProvider::commitTransaction() {
    if (!inTransaction_) raiseProviderError(kProviderFailure, kDesktopProviderSource, "No transaction is active");
    run("COMMIT");
    inTransaction_ = false;
}

void SqliteProvider::rollbackTransaction() {
    if (!inTransaction_) raiseProviderError(kProviderFailure, kDesktopProviderSource, "No transaction is active");
    inTransaction_ = false;
    run("ROLLBACK");
}

void SqliteProvider::setDefaultDatabase(const std::string&) {
    raiseProviderError(error::adErrFeatureNotAvailable, kDesktopProviderSource,
                       "A database file has no other catalog to change to.");
}

PropertyList SqliteProvider::properties() {
    // "ACCESS" as the DBMS name: these files stand for Access databases wherever the
    // program tells a desktop database apart by that name.
    return {
        {"DBMS Name", automation::Variant("ACCESS")},
        {"DBMS Version", automation::Variant(std::string(sqlite3_libversion()))},
        {"Data Source", automation::Variant(path_)},
        {"Provider Name", automation::Variant(kDesktopProviderSource)},
        {"Catalog Term", automation::Variant("Database")},
        {"Table Term", automation::Variant("Table")},
        {"Procedure Term", automation::Variant("STORED QUERY")},
        {"Read-Only Data Source", automation::Variant(sqlite3_db_readonly(database_.get(), "main") == 1)},
        {"Multiple Results", automation::Variant(std::int32_t{1})},
    };
}

Rowset SqliteProvider::schema(SchemaEnum kind, const std::vector<automation::Variant>& restrictions) {
    return schemaRowset(database_.get(), kind, restrictions);
}

Rowset SqliteProvider::columnNames(const std::vector<automation::Variant>& restrictions) {
    return columnNameRowset(database_.get(), restrictions);
}

std::string SqliteProvider::quoteIdentifier(const std::string& name) { return sqltext::quoteName(name); }

}  // namespace ado::sqlite
