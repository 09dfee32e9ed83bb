/*
 * Keeps named queries in a SQLite file and runs them. Each query added here has a row in a store
 * table with its text, type and parameters, and one that returns rows without parameters is also a
 * view, so that other SQL can select from it. Views made elsewhere count as queries too, without a
 * store row. Methods that work on an existing query start with find, which merges both sources and
 * fills in parameter values; those values live in values_, in memory only. Changes check the text
 * first, then write row and view in one transaction.
 */
#include "ado/query_definitions.h"

#include "../execution_source.h"
#include "ado/connection_errors.h"
#include "ado/desktop_database_preparation.h"
#include "ado/sqlite_handles.h"
#include "automation/vb_text.h"
#include "jet/error.h"
#include "jet/query_text.h"
#include "sqlite_execution.h"
#include "sqltext/identifiers.h"
#include "sqltext/scanner.h"

#include <algorithm>

namespace ado {
namespace {

using automation::Variant;
using automation::VarType;
using sqlite::query;

// Being noreturn lets callers such as parsed end in a call to it without returning a value.
[[noreturn]] void fail(const std::string& message) {
    raiseProviderError(kProviderFailure, kDesktopProviderSource, message);
}

// The key of both levels of values_: names that differ only in case must reach the same entry.
std::string keyOf(const std::string& name) { return automation::UCase(name); }

bool sameName(const std::string& a, const std::string& b) { return automation::equalsNoCase(a, b); }

const std::string kStore = kQueryStoreTable;

// The store is made by the first write, so a file may have none, and a SELECT from it would then
// fail instead of giving no rows.
bool storeExists(sqlite3* database) {
    return !query(database, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1", {kStore}).rows.empty();
}

// sqlite_schema compares names exactly by default, while SQLite treats table and view names as
// equal without regard to ASCII case; hence the NOCASE.
bool tableOrViewNamed(sqlite3* database, const std::string& name) {
    return !query(database, "SELECT 1 FROM sqlite_schema WHERE type IN ('table', 'view') AND name = ?1 COLLATE NOCASE",
                  {name})
                .rows.empty();
}

// Query definitions live in the file: a file opened read-only keeps them as they are.
void requireWritableFile(sqlite3* database, const std::string& change) {
    // SQLite answers 1 for read-only, 0 for writable and -1 for an unknown database name; only 1
    // refuses the change.
    if (sqlite3_db_readonly(database, "main") != 1) return;
    const char* file = sqlite3_db_filename(database, "main");
    fail("The query cannot be " + change + ": the database file " + std::string(file && *file ? file : "") +
         " is read-only.");
}

// Turns the Jet layer's error into a provider error, the kind that the rest of this code raises.
jet::QueryText parsed(const std::string& sql) {
    try {
        return jet::parseQueryText(sql);
    } catch (const jet::Error& error) {
        fail(error.what());
    }
}

// A change of the file: all of it or nothing. Inside a transaction of the connection it is a
// savepoint of that transaction.
class WriteTransaction {
public:
    // Autocommit is off while a transaction is open, and SQLite refuses a BEGIN inside one, so a
    // savepoint is used there. BEGIN IMMEDIATE takes the write lock at once, so waiting for other
    // writers happens before anything has changed.
    explicit WriteTransaction(sqlite3* database) : database_(database), nested_(sqlite3_get_autocommit(database) == 0) {
        sqlite::runWaiting(database_, nested_ ? "SAVEPOINT tarnwick_query_definition" : "BEGIN IMMEDIATE");
    }
    // Undoes the change when commit was not reached or threw. ROLLBACK TO leaves the savepoint
    // open, so RELEASE must follow it. The result is ignored, since this may run while another
    // exception is on its way out.
    ~WriteTransaction() {
        if (done_) return;
        const char* undo =
            nested_ ? "ROLLBACK TO tarnwick_query_definition; RELEASE tarnwick_query_definition" : "ROLLBACK";
        sqlite3_exec(database_, undo, nullptr, nullptr, nullptr);
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void commit() {
        sqlite::runWaiting(database_, nested_ ? "RELEASE tarnwick_query_definition" : "COMMIT");
        // Set only after the statement has succeeded: if COMMIT throws, the destructor still rolls
        // back.
        done_ = true;
    }

private:
    sqlite3* database_;
    bool nested_;
    bool done_ = false;
};

// The statement SQLite runs for the text, with what it reaches kept alive, and the text
// refused with SQLite's message when it cannot be prepared.
struct CheckedStatement {
    // Declared before the statement, so it is destroyed after it: what the statement reaches must
    // outlive it.
    PreparedStatementText text;
    sqlite::StatementPtr statement;
};

CheckedStatement prepareChecked(sqlite3* database, const std::string& sqliteText) {
    CheckedStatement checked{desktopDatabasePreparation()->prepareStatement(database, sqliteText), nullptr};
    const std::string& sql = checked.text.sql;
    const char* tail = nullptr;
    checked.statement = sqlite::prepareWaiting(database, sql.c_str(), static_cast<int>(sql.size()), &tail);
    // SQLite compiles only the first statement and points tail past it. Blanks and semicolons may
    // follow, so "SELECT 1;" passes and "SELECT 1; SELECT 2" is refused.
    const std::string_view rest(tail, static_cast<std::size_t>(sql.c_str() + sql.size() - tail));
    const auto tokens = sqltext::tokenize(rest);
    const bool onlyOneStatement = std::all_of(tokens.begin(), tokens.end(), [&](const sqltext::Token& token) {
        return token.kind == sqltext::TokenKind::Space || sqltext::isPunct(rest, token, ';');
    });
    // Preparing a text of only blanks or comments succeeds with a null statement, so it needs a
    // check of its own.
    if (!checked.statement) fail("The query definition holds no statement.");
    if (!onlyOneStatement) fail("A query definition holds one statement.");
    return checked;
}

// json_array(json_object('name', ?n, 'type', ?n+1, 'direction', ?n+2), ...) for the count
// of parameters, their values bound from position first on.
std::string parametersJson(std::size_t first, std::size_t count) {
    // With first 4 and count 2, the first object uses ?4 to ?6 and the second ?7 to ?9. The casts
    // are needed because query binds texts, which would otherwise enter the JSON as strings. A
    // count of 0 gives json_array(), the empty list.
    std::string json = "json_array(";
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t at = first + 3 * k;
        json += (k ? ", " : "") + std::string("json_object('name', ?") + std::to_string(at) + ", 'type', CAST(?" +
                std::to_string(at + 1) + " AS INTEGER), 'direction', CAST(?" + std::to_string(at + 2) + " AS INTEGER))";
    }
    return json + ")";
}

// Writes the store row of the query (made with the store when there is none yet).
void writeStoreRow(sqlite3* database, const std::string& name, const std::string& sql, const jet::QueryText& text) {
    // The NOCASE key makes names unique without regard to case and lets lookups in the store
    // compare that way without saying so. Callers hold a WriteTransaction, so a failed write takes
    // a newly made store away again.
    sqlite::runWaiting(database, ("CREATE TABLE IF NOT EXISTS " + kStore +
                                  " (name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, sql TEXT NOT NULL, "
                                  "type INTEGER NOT NULL, parameters TEXT NOT NULL DEFAULT '[]')")
                                     .c_str());
    // The order must match the markers below: ?1 to ?3 are name, sql and type, then three values
    // per parameter from ?4, as parametersJson(4, ...) numbers them.
    std::vector<std::string> values{name, sql, std::to_string(text.type)};
    for (const auto& parameter : text.parameters) {
        values.push_back(parameter.name);
        values.push_back(std::to_string(parameter.type));
        values.push_back(std::to_string(adParamInput));
    }
    // One statement serves both add and update. On a conflict the name column is left alone, so
    // the row keeps the spelling it was added with.
    query(database,
          "INSERT INTO " + kStore + " (name, sql, type, parameters) VALUES (?1, ?2, CAST(?3 AS INTEGER), " +
              parametersJson(4, text.parameters.size()) +
              ") ON CONFLICT (name) DO UPDATE SET sql = excluded.sql, type = excluded.type, "
              "parameters = excluded.parameters",
          values);
}

// SQLite allows no parameters in a view, so a query with parameters lives in the store row alone,
// as does one that returns no rows.
bool isView(const jet::QueryText& text) { return text.parameters.empty() && jet::returnsRows(text.type); }

// Does nothing when there is no view, which is normal for queries with parameters and for action
// queries.
void dropView(sqlite3* database, const std::string& name) {
    if (!query(database, "SELECT 1 FROM sqlite_schema WHERE type = 'view' AND name = ?1 COLLATE NOCASE", {name})
             .rows.empty())
        sqlite::runWaiting(database, ("DROP VIEW " + sqltext::quoteName(name)).c_str());
}

// The array index is the sort key, so parameters come back in the order they were written. A Null
// type or direction leaves QueryParameter's own default in place.
std::vector<QueryParameter> storedParameters(sqlite3* database, const std::string& json) {
    std::vector<QueryParameter> parameters;
    auto rows = query(database,
                      "SELECT json_extract(value, '$.name'), json_extract(value, '$.type'), "
                      "json_extract(value, '$.direction') FROM json_each(?1) ORDER BY CAST(key AS INTEGER)",
                      {json});
    for (const auto& row : rows.rows) {
        QueryParameter parameter;
        parameter.name = row[0].textOrEmpty();
        if (!row[1].isNull()) parameter.type = row[1].toInt32();
        if (!row[2].isNull()) parameter.direction = static_cast<ParameterDirection>(row[2].toInt32());
        parameters.push_back(std::move(parameter));
    }
    return parameters;
}

// The Variant type that a parameter's value is converted to before it is kept. Types not listed,
// text and memo among them, become String.
VarType valueKindOf(std::int32_t daoType) {
    switch (daoType) {
    case jet::dbBoolean: return VarType::Boolean;
    case jet::dbByte: return VarType::Byte;
    case jet::dbInteger: return VarType::Integer;
    case jet::dbLong: return VarType::Long;
    case jet::dbCurrency: return VarType::Currency;
    case jet::dbSingle: return VarType::Single;
    case jet::dbDouble:
    case jet::dbFloat: return VarType::Double;
    case jet::dbDate:
    case jet::dbTime:
    case jet::dbTimeStamp: return VarType::Date;
    case jet::dbBigInt: return VarType::LongLong;
    case jet::dbNumeric:
    case jet::dbDecimal: return VarType::Decimal;
    case jet::dbBinary:
    case jet::dbLongBinary:
    case jet::dbVarBinary: return VarType::ByteArray;
    default: return VarType::String;
    }
}

// The pointer reaches into the given definition, so it is valid only as long as that definition
// is; null when no name matches.
const QueryParameter* parameterNamed(const QueryDefinition& definition, const std::string& name) {
    for (const QueryParameter& parameter : definition.parameters)
        if (sameName(parameter.name, name)) return &parameter;
    return nullptr;
}

}  // namespace

// A stored query that also has a view would be listed twice, so views with a store row are left
// out. In s.name = v.name the left column's collation decides, which is the store's NOCASE.
std::vector<std::string> QueryDefinitions::names() {
    const std::string views = "SELECT name FROM sqlite_schema v WHERE type = 'view'";
    const std::string sql = storeExists(database_) ? "SELECT name FROM " + kStore + " UNION ALL " + views +
                                                         " AND NOT EXISTS (SELECT 1 FROM " + kStore +
                                                         " s WHERE s.name = v.name) ORDER BY 1 COLLATE NOCASE"
                                                   : views + " ORDER BY 1 COLLATE NOCASE";
    std::vector<std::string> names;
    for (const auto& row : query(database_, sql).rows) names.push_back(row[0].textOrEmpty());
    return names;
}

// The store is asked first: a stored query may have a view as well, and only the store has the
// text as it was given. For a bare view, sql is the whole CREATE VIEW statement and the type is
// always dbQSelect. The returned name has the file's spelling, which callers use from then on.
std::optional<QueryDefinition> QueryDefinitions::find(const std::string& name) {
    QueryDefinition definition;
    auto stored =
        storeExists(database_)
            ? query(database_, "SELECT name, sql, type, parameters FROM " + kStore + " WHERE name = ?1", {name})
            : Rowset{};
    if (!stored.rows.empty()) {
        const auto& row = stored.rows.front();
        definition = {row[0].textOrEmpty(), row[1].textOrEmpty(), row[2].toInt32(),
                      storedParameters(database_, row[3].textOrEmpty()), true};
    } else {
        auto view = query(
            database_, "SELECT name, sql FROM sqlite_schema WHERE type = 'view' AND name = ?1 COLLATE NOCASE", {name});
        if (view.rows.empty()) return std::nullopt;
        definition = {
            view.rows.front()[0].textOrEmpty(), view.rows.front()[1].textOrEmpty(), jet::dbQSelect, {}, false};
    }
    // Puts in the values set so far. A parameter without one keeps an empty value, which run tells
    // apart from a value of Null.
    if (auto values = values_.find(keyOf(definition.name)); values != values_.end())
        for (QueryParameter& parameter : definition.parameters)
            if (auto value = values->second.find(keyOf(parameter.name)); value != values->second.end())
                parameter.value = value->second;
    return definition;
}

void QueryDefinitions::add(const std::string& name, const std::string& sql) {
    if (sqltext::trimBlanks(name).empty()) fail("A query definition needs a name.");
    // SQLite itself would refuse such a name only for a view; a query that gets just a store row
    // would slip through.
    if (sqltext::startsWithAsciiNoCase(name, "sqlite_")) fail("object name reserved for internal use: " + name);
    // Both checks are needed: the first finds tables and views, the second also finds stored
    // queries that have no view.
    if (tableOrViewNamed(database_, name) || find(name)) fail("Object '" + name + "' already exists.");
    requireWritableFile(database_, "added");
    const jet::QueryText text = parsed(sql);
    // The result is dropped at once: the call is there to refuse a text that SQLite cannot prepare
    // before anything is written.
    prepareChecked(database_, text.sqliteText);
    WriteTransaction transaction(database_);
    writeStoreRow(database_, name, sql, text);
    if (isView(text))
        sqlite::runWaiting(database_, ("CREATE VIEW " + sqltext::quoteName(name) + " AS " + text.sqliteText).c_str());
    transaction.commit();
    // Values left under this name, from a query removed by other means, must not pass to the new
    // one.
    values_.erase(keyOf(name));
}

void QueryDefinitions::update(const std::string& name, const std::string& sql) {
    const auto definition = find(name);
    if (!definition) fail("Cannot find Query " + name);
    requireWritableFile(database_, "updated");
    const jet::QueryText text = parsed(sql);
    prepareChecked(database_, text.sqliteText);
    WriteTransaction transaction(database_);
    // Writes under the name find returned, not the caller's spelling. A bare view gets a store row
    // here and is a stored query from then on.
    writeStoreRow(database_, definition->name, sql, text);
    // SQLite cannot alter a view's text, so it is dropped and made again. A query whose new text
    // has gained a parameter ends up with no view.
    dropView(database_, definition->name);
    if (isView(text))
        sqlite::runWaiting(database_,
                           ("CREATE VIEW " + sqltext::quoteName(definition->name) + " AS " + text.sqliteText).c_str());
    transaction.commit();
    // The new text may declare other parameters or types, so values set for the old one are
    // forgotten.
    values_.erase(keyOf(definition->name));
}

void QueryDefinitions::remove(const std::string& name) {
    const auto definition = find(name);
    if (!definition) fail("Cannot find Query " + name);
    requireWritableFile(database_, "deleted");
    WriteTransaction transaction(database_);
    // A bare view has no store row, and the file may have no store at all, in which case the
    // DELETE would fail.
    if (definition->stored) query(database_, "DELETE FROM " + kStore + " WHERE name = ?1", {definition->name});
    dropView(database_, definition->name);
    transaction.commit();
    values_.erase(keyOf(definition->name));
}

namespace {

// What SQLite runs for a query: a stored query's text, or all rows of a bare view.
jet::QueryText runnableText(const QueryDefinition& definition) {
    // A bare view's sql is its CREATE VIEW statement, which cannot be run to read rows, so its
    // rows are selected by name instead.
    if (definition.stored) return parsed(definition.sql);
    jet::QueryText text;
    text.sqliteText = "SELECT * FROM " + sqltext::quoteName(definition.name);
    return text;
}

}  // namespace

// The statement is prepared but never stepped, so no parameter values are needed. Queries that
// return no rows give an empty list.
std::vector<QueryField> QueryDefinitions::fields(const std::string& name) {
    const auto definition = find(name);
    if (!definition) fail("Cannot find Query " + name);
    if (!jet::returnsRows(static_cast<jet::DaoQueryType>(definition->type))) return {};
    const CheckedStatement checked = prepareChecked(database_, runnableText(*definition).sqliteText);
    std::vector<QueryField> fields;
    const auto described = sqlite::describeColumns(database_, checked.statement.get());
    for (int i = 0; i < static_cast<int>(described.size()); ++i) {
        // SQLite gives null for a column that is an expression rather than a table's column; its
        // declared type is then the empty text.
        const char* declared = sqlite3_column_decltype(checked.statement.get(), i);
        fields.push_back({described[static_cast<std::size_t>(i)], declared ? declared : ""});
    }
    return fields;
}

void QueryDefinitions::setParameterValue(const std::string& queryName, const std::string& parameterName,
                                         const Variant& value) {
    const auto definition = find(queryName);
    if (!definition) fail("Cannot find Query " + queryName);
    const QueryParameter* parameter = parameterNamed(*definition, parameterName);
    if (!parameter) fail("Item not found in this collection.");
    // A value for a parameter that takes none is ignored without an error, and run does not ask
    // for one either.
    if (!parameter->takesValue()) return;
    Variant converted;
    try {
        // Null and byte array parameters keep the value as given. Others are converted now, so
        // that a value of the wrong kind fails here, with the parameter's name, and not later in
        // run.
        const VarType kind = valueKindOf(parameter->type);
        converted = kind == VarType::ByteArray || value.isNull() ? value : value.convertTo(kind);
    } catch (const automation::EngineError&) {
        fail("Data type mismatch in parameter '" + parameter->name + "'.");
    }
    values_[keyOf(definition->name)][keyOf(parameter->name)] = std::move(converted);
}

namespace {

// The name the file gives the table that a make-table query makes, when the file holds it.
std::optional<std::string> existingTable(sqlite3* database, const std::string& madeTable) {
    // The name is returned as the file spells it, for the message and for DROP TABLE. A text with
    // no name parts gives nothing.
    const auto parts = sqltext::splitQualifiedName(madeTable);
    if (parts.empty()) return std::nullopt;
    const auto rows =
        query(database, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
              {parts.back().name});
    if (rows.rows.empty()) return std::nullopt;
    return rows.rows.front()[0].textOrEmpty();
}

// SQLite counts no changes for CREATE TABLE ... AS: the rows are counted in the table made.
QueryRun makeTable(sqlite3* database, const jet::QueryText& text, const std::string& sql,
                   std::vector<ParameterInfo>& bound, bool replaceExisting) {
    const std::optional<std::string> existing = existingTable(database, text.madeTable);
    if (existing && !replaceExisting) fail("Table '" + *existing + "' already exists.");
    WriteTransaction transaction(database);
    // Dropped inside the transaction, so if the query then fails the old table is back with its
    // rows.
    if (existing) sqlite::runWaiting(database, ("DROP TABLE " + sqltext::quoteName(*existing)).c_str());
    sqlite::runStatements(database, sql, bound);
    QueryRun outcome;
    // Counted before the commit, while the write lock still keeps other connections from changing
    // the new table.
    outcome.recordsAffected = query(database, "SELECT count(*) FROM " + text.madeTable).rows.front()[0].toInt64();
    transaction.commit();
    return outcome;
}

}  // namespace

// Lets a caller learn which table run would have to replace, before choosing replaceMadeTable.
// Gives nothing for a query that makes no table.
std::optional<std::string> QueryDefinitions::madeTableInTheWay(const std::string& name) {
    const auto definition = find(name);
    if (!definition) fail("Cannot find Query " + name);
    const jet::QueryText text = runnableText(*definition);
    if (text.madeTable.empty()) return std::nullopt;
    return existingTable(database_, text.madeTable);
}

QueryRun QueryDefinitions::run(const std::string& name, bool replaceMadeTable) {
    const auto definition = find(name);
    if (!definition) fail("Cannot find Query " + name);
    const jet::QueryText text = runnableText(*definition);
    std::vector<ParameterInfo> bound;
    int missing = 0;
    // runStatements hands values to markers by position, not by name, so they are collected in the
    // order of the text's parameters. One without a value counts as missing unless it takes none,
    // in which case Null is sent: of three, with one set and one that takes none, the message says
    // "Expected 1."
    for (const auto& reference : text.parameters) {
        const QueryParameter* parameter = parameterNamed(*definition, reference.name);
        ParameterInfo info;
        info.name = reference.name;
        info.value = Variant::null();
        if (parameter && parameter->value)
            info.value = *parameter->value;
        else if (!parameter || parameter->takesValue())
            ++missing;
        bound.push_back(std::move(info));
    }
    if (missing > 0) fail("Too few parameters. Expected " + std::to_string(missing) + ".");
    // Held in a local until the function returns, so that what the statement reaches stays alive
    // while it runs.
    const PreparedStatementText prepared = desktopDatabasePreparation()->prepareStatement(database_, text.sqliteText);
    if (!text.madeTable.empty()) return makeTable(database_, text, prepared.sql, bound, replaceMadeTable);
    auto results = sqlite::runStatements(database_, prepared.sql, bound);
    QueryRun outcome;
    // runStatements returns at least one result, so front() is there even for a text without
    // statements. A statement that changes no rows by its kind, such as CREATE, reports -1, which
    // becomes 0 here.
    if (results.front().rowset)
        outcome.rows = recordsetOf(std::move(*results.front().rowset));
    else
        outcome.recordsAffected = std::max<std::int64_t>(0, results.front().recordsAffected);
    return outcome;
}

}  // namespace ado
