// The table module over a table of an ODBC data source. A scan runs one SELECT with its "="
// conditions passed to the server and reads the rows in blocks; after many probes by integer
// keys the table is read once and the probes are answered from memory. Inserts and
// transactions go to the server.

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "automation/vb_text.h"
#include "jet/error.h"
#include "keyed_rows.h"
#include "odbc/block_fetcher.h"
#include "odbc/result_columns.h"
#include "odbc/sql_types.h"
#include "odbc_source.h"
#include "result_values.h"
#include "source_registry.h"
#include "sql_scanner.h"
#include "sqltext/identifiers.h"
#include "sqltext/literals.h"
#include "table_modules.h"
#include "vtab_support.h"

namespace jet {
namespace {

// Timestamps are fetched as text too, their fractions of a second put in the one form.
enum class Fetch { Integer, Real, Text, Timestamp, Binary };

// What the driver reports of a column, plus the way of fetching it that classify derives once.
// Declaring, binding and reading all work from this record, and its position in OdbcTable::columns
// is SQLite's column number.
struct RemoteColumn {
    std::string name;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    // Zero means that the driver gave no usable size: classify then reads texts and bytes in
    // pieces, and bindParameter takes the size from the value.
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    Fetch fetch = Fetch::Text;
    bool isLong = false;  // no reliable size: read piece by piece with SQLGetData
};

// Wider texts, timestamps and bytes get no buffer of their full size: at the threshold a text
// value already asks for 4000 * 4 + 1 = 16001 bytes.
constexpr SQLULEN kLongThreshold = 4000;
// The block of a scan without conditions and of the load of a whole table, where many rows are
// expected.
constexpr std::size_t kRowsPerFetch = 2048;
// A probe finds a few rows: its block is small, as the memory set up for it on every probe.
constexpr std::size_t kRowsPerProbeFetch = 32;
// A probe costs a round trip, about what reading some tens of rows in blocks costs: past this
// many probes by integer keys, the table is read once and the probes are answered locally.
constexpr std::size_t kProbesBeforeLoading = 1000;
// A table larger than this is probed on: its rows would take too much of the memory.
constexpr std::size_t kMostRowsLoaded = 2'000'000;
// This is 536,870,912 bytes. Whichever of the two limits is passed first ends the load.
constexpr std::size_t kMostBytesLoaded = std::size_t{512} << 20;

// Chooses the fetch by the ODBC type and, for decimals, by precision and scale. The choice also
// settles which columns can serve as integer keys for the rows held in memory.
RemoteColumn classify(std::string name, SQLSMALLINT type, SQLULEN size, SQLSMALLINT digits) {
    RemoteColumn c{std::move(name), type, size, digits};
    switch (type) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: c.fetch = Fetch::Integer; break;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: c.fetch = Fetch::Real; break;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        // A 64-bit integer holds any 18 digits and a double keeps 15, so longer decimals stay text
        // to lose no digit. DECIMAL(18,0) is fetched as Integer, DECIMAL(10,2) as Real,
        // DECIMAL(19,0) and DECIMAL(28,4) as Text.
        c.fetch = digits == 0 && size <= 18 ? Fetch::Integer : size <= 15 ? Fetch::Real : Fetch::Text;
        break;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        c.fetch = Fetch::Timestamp;
        c.isLong = size == 0 || size > kLongThreshold;
        break;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        c.fetch = Fetch::Binary;
        c.isLong = ::odbc::isLongType(type) || size == 0 || size > kLongThreshold;
        break;
    // Dates, times and every type not named above end here and are read in the driver's own text
    // form.
    default: c.fetch = Fetch::Text; c.isLong = ::odbc::isLongType(type) || size == 0 || size > kLongThreshold;
    }
    return c;
}

// Gives the type word that SQLite is told for the column. The ODBC type decides first; types
// without a case of their own are told apart by how they are fetched.
std::string declaredType(const RemoteColumn& c) {
    switch (c.sqlType) {
    case SQL_BIGINT: return "BIGINT";
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER: return "INTEGER";
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return "DOUBLE";
    case SQL_DECIMAL:
    case SQL_NUMERIC: return "NUMERIC(" + std::to_string(c.size) + "," + std::to_string(c.digits) + ")";
    case SQL_TYPE_DATE:
    case SQL_DATE: return "DATE";
    case SQL_TYPE_TIME:
    case SQL_TIME: return "TIME";
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return "DATETIME";
    default: break;
    }
    // This has to come before the test of isLong, because a long binary column has that flag too
    // and would be declared MEMO.
    if (c.fetch == Fetch::Binary) return "BLOB";
    if (c.isLong) return "MEMO";
    // The size is not zero here: classify marks a text column of size zero as long, so it has
    // already become MEMO.
    return "VARCHAR(" + std::to_string(c.size) + ")";
}

// One value that is bound as an ODBC parameter; its buffer lives as long as the binding.
struct Parameter {
    // The byte length of the value or SQL_NULL_DATA. The driver reads it through a pointer when
    // the statement is executed, not when it is bound.
    SQLLEN indicator = 0;
    sqlite3_int64 integer = 0;
    double real = 0;
    std::string bytes;
};

// The C type follows the SQLite value and the SQL type follows the column, so the driver converts
// between them. The binding keeps pointers into p, so p must neither move nor change until
// SQLExecute has run.
void bindParameter(const odbc::Statement& stmt, SQLUSMALLINT number, const RemoteColumn& column, sqlite3_value* value,
                   Parameter& p) {
    // These defaults serve NULL, which needs only its indicator: the data pointer stays null.
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLPOINTER data = nullptr;
    SQLLEN capacity = 0;
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL: p.indicator = SQL_NULL_DATA; break;
    case SQLITE_INTEGER:
        p.integer = sqlite3_value_int64(value);
        cType = SQL_C_SBIGINT, data = &p.integer, p.indicator = 0;
        break;
    case SQLITE_FLOAT:
        p.real = sqlite3_value_double(value);
        cType = SQL_C_DOUBLE, data = &p.real, p.indicator = 0;
        break;
    default: {
        const bool isBlob = sqlite3_value_type(value) == SQLITE_BLOB;
        // SQLite returns a null pointer for a blob of length zero, hence the empty string in its
        // place. The bytes are copied because SQLite's own value need not outlast the call.
        const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
        p.bytes.assign(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_value_bytes(value)));
        cType = isBlob ? SQL_C_BINARY : SQL_C_CHAR;
        data = p.bytes.data();
        capacity = static_cast<SQLLEN>(p.bytes.size());
        // The length is passed explicitly rather than as SQL_NTS, so a zero byte inside a text or
        // blob does not cut it short.
        p.indicator = capacity;
    }
    }
    // ODBC drivers may refuse a column size of zero. With an unknown size, a text of five bytes is
    // bound with size 5 and an empty one with size 1.
    const SQLULEN size = column.size == 0 ? std::max<SQLULEN>(p.bytes.size(), 1) : column.size;
    stmt.check(SQLBindParameter(stmt.get(), number, SQL_PARAM_INPUT, cType, column.sqlType, size, column.digits, data,
                                capacity, &p.indicator),
               "bind a parameter");
}

// One virtual table with a connection of its own, shared by its cursors, inserts and transactions.
// Members are destroyed in reverse order, so the insert statement is freed before the connection
// it refers to; keep connection declared first.
struct OdbcTable : sqlite3_vtab {
    std::unique_ptr<odbc::Connection> connection;
    // Already quoted where needed, so it is pasted into SQL text as it stands and must not be
    // quoted again.
    std::string remoteName;
    std::vector<RemoteColumn> columns;
    std::unique_ptr<odbc::Statement> insert;
    // The buffers that the insert statement is bound to, one for each column. The vector keeps its
    // length after prepareInsert, so its elements stay in place.
    std::vector<Parameter> insertParameters;
    // Counts the inserts made through this table and supplies the rowid reported to SQLite for
    // each; it is not a key of the server.
    sqlite3_int64 insertedRows = 0;
    bool inTransaction = false;

    std::string quoted(std::string_view name) const { return sqltext::quoteName(name, connection->identifierQuote()); }
};

// A name part written bare is passed on bare (so that the server folds its case as it
// always does); a part written in brackets or quotes is quoted for the server.
std::string remoteNameOf(const OdbcTable& table, const ModuleArguments& args) {
    std::string name;
    for (const auto& [key, part] : args.entries()) {
        // Other arguments, such as source, are passed over. The parts are joined in the order
        // given: part dbo and qpart Order Details become dbo."Order Details" for a driver that
        // quotes with double quotes.
        if (key != "part" && key != "qpart") continue;
        if (!name.empty()) name += ".";
        // all_of is true for an empty part, so emptiness is tested separately. A part with a blank
        // or a dash is quoted even when it came as a bare one. The cast matters because isalnum is
        // undefined for negative char values.
        const bool bare = key == "part" && !part.empty() && std::all_of(part.begin(), part.end(), [](char c) {
                              return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
                          });
        name += bare ? part : table.quoted(part);
    }
    if (name.empty()) throw Error("no table named for the ODBC source");
    return name;
}

// Learns the columns from the result of a query rather than from the driver's catalog, so whatever
// the server accepts after FROM can be described.
std::vector<RemoteColumn> describeTable(const odbc::Connection& connection, const std::string& remoteName) {
    odbc::Statement stmt(connection);
    // The condition is false for every row, so the server describes the result columns without
    // sending rows.
    std::string probe = "SELECT * FROM " + remoteName + " WHERE 1=0";
    stmt.check(SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(probe.data()), SQL_NTS),
               "read the table " + remoteName);
    std::vector<RemoteColumn> columns;
    for (const auto& column : connection.guarded("describe the columns of " + remoteName,
                                                 [&] { return ::odbc::describeResult(stmt.get()); }))
        columns.push_back(classify(column.name, column.sqlType, column.size, column.digits));
    return columns;
}

// Fills both the create and the connect slot of the module, so the remote table is described anew
// each time SQLite connects. The unique_ptr owns the table until the end; a throw on the way frees
// it along with its connection.
int xCreate(sqlite3* db, void*, int argc, const char* const* argv, sqlite3_vtab** out, char** pzErr) {
    return reportingCreateErrors(pzErr, [&] {
        const ModuleArguments args(argc, argv);
        // The argument is the number under which the registry keeps the connection string, not the
        // string itself.
        const int handle = std::stoi(args.required("source"));
        auto table = std::make_unique<OdbcTable>();
        // The next steps depend on this order: quoting a name part needs the driver's quote from
        // the connection, and describing the table needs the finished name.
        table->connection = std::make_unique<odbc::Connection>(SourceRegistry::connectString(handle));
        table->remoteName = remoteNameOf(*table, args);
        table->columns = describeTable(*table->connection, table->remoteName);
        std::vector<ColumnDeclaration> declared;
        // The declared order must equal that of table->columns, because SQLite's column numbers
        // are used as indexes into it.
        for (const RemoteColumn& c : table->columns) declared.push_back({c.name, declaredType(c)});
        declareColumns(db, declared);
        *out = table.release();
        return SQLITE_OK;
    });
}

// idxStr lists the columns compared with "=" in the order of their arguments.
int xBestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    std::string columns;
    int argument = 0;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        // Conditions passed over here are left to SQLite, which tests them on the rows returned. A
        // negative column is the rowid, a running number of the scan that the server does not
        // know.
        if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ || c.iColumn < 0) continue;
        // The server compares as it always does; only a plain comparison here means the same.
        if (!automation::equalsNoCase(sqlite3_vtab_collation(info, i), "BINARY")) continue;
        // SQLite counts arguments from 1. Conditions on columns 3 and 0 give the list "3,0", and
        // xFilter then finds the value for column 3 in argv[0]. As omit is not set, SQLite still
        // checks the condition itself on each row.
        info->aConstraintUsage[i].argvIndex = ++argument;
        if (!columns.empty()) columns += ",";
        columns += std::to_string(c.iColumn);
    }
    info->idxNum = argument;
    if (argument > 0) {
        // SQLite releases this text with sqlite3_free, so it has to come from SQLite's allocator.
        // Without conditions idxStr stays null, which the readers of the list take as empty.
        info->idxStr = sqlite3_mprintf("%s", columns.c_str());
        info->needToFreeIdxStr = 1;
    }
    // Fixed guesses, not measurements: they make the planner prefer a plan that passes a condition
    // to the server over a read of the whole table.
    info->estimatedRows = argument > 0 ? 10 : 1000000;
    info->estimatedCost = argument > 0 ? 100.0 : 1e7;
    return SQLITE_OK;
}

// The state of one cursor. The prepared statement, the probe count and the loaded rows outlive a
// single scan, as SQLite calls xFilter again for each probe of a join. The block fetcher is
// declared after the statement it reads from, so it is destroyed first.
struct OdbcCursor : sqlite3_vtab_cursor {
    std::unique_ptr<odbc::Statement> stmt;
    std::string preparedFor;  // idxStr the statement was prepared for
    std::vector<Parameter> parameters;
    std::unique_ptr<::odbc::BlockFetcher> rows;  // the current scan's
    bool eof = true;
    sqlite3_int64 rowid = 0;
    // Probes by integer keys: counted until the table is read whole (or found too large),
    // then answered from the rows read.
    std::size_t probes = 0;
    // Once set it stays set, so a table that did not fit is not read again by this cursor.
    bool tooLargeToLoad = false;
    std::unique_ptr<KeyedRows> loaded;
    // A view that is valid only while loaded is alive and unchanged; loaded is filled at most once
    // per cursor.
    std::span<const std::size_t> matches;  // the current probe's rows of loaded, when it answers
    std::size_t match = 0;
    // Tells xNext and xColumn whether the current row is in loaded or in rows. Each xFilter
    // decides it anew.
    bool fromLoaded = false;

    OdbcTable& table() const { return *static_cast<OdbcTable*>(pVtab); }
};

// Undoes the list made by xBestIndex: "3,0" gives 3 and 0 in that order, and a null or empty text
// gives no columns.
std::vector<int> constrainedColumns(const char* idxStr) {
    std::vector<int> columns;
    if (!idxStr) return columns;
    std::string_view text(idxStr);
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        // At the last number there is no comma, and substr with npos as its length takes the rest
        // of the text.
        columns.push_back(std::stoi(std::string(text.substr(0, comma))));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return columns;
}

std::string selectEveryColumn(const OdbcTable& table) {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < table.columns.size(); ++i) sql += (i ? ", " : "") + table.quoted(table.columns[i].name);
    return sql + " FROM " + table.remoteName;
}

void prepareScan(OdbcCursor& cursor, const char* idxStr) {
    const OdbcTable& table = cursor.table();
    const std::string key = idxStr ? idxStr : "";
    // The fetcher reads from the statement that is closed or replaced below, so it has to go
    // first.
    cursor.rows.reset();
    if (cursor.stmt && cursor.preparedFor == key) {
        // SQL_CLOSE drops the open result but keeps the prepared statement, so repeated probes of
        // one plan skip the prepare. Closing when no result is open does nothing.
        SQLFreeStmt(cursor.stmt->get(), SQL_CLOSE);
        return;
    }
    cursor.stmt = std::make_unique<odbc::Statement>(*table.connection);
    cursor.preparedFor = key;
    std::string sql = selectEveryColumn(table);
    const auto columns = constrainedColumns(idxStr);
    // The markers follow the order of idxStr, so that marker i + 1 belongs to argv[i] in xFilter.
    for (std::size_t i = 0; i < columns.size(); ++i)
        sql +=
            (i ? " AND " : " WHERE ") + table.quoted(table.columns[static_cast<std::size_t>(columns[i])].name) + " = ?";
    cursor.stmt->check(SQLPrepare(cursor.stmt->get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS),
                       "prepare the read of " + table.remoteName);
}

// How the values of a remote column are fetched: numbers in their C types, the rest as text
// or bytes (dates as their text).
::odbc::FetchColumn fetchColumnOf(const RemoteColumn& c) {
    switch (c.fetch) {
    case Fetch::Integer: return {SQL_C_SBIGINT, sizeof(sqlite3_int64)};
    case Fetch::Real: return {SQL_C_DOUBLE, sizeof(double)};
    case Fetch::Binary: return {SQL_C_BINARY, c.size, c.isLong};
    case Fetch::Text:
    case Fetch::Timestamp: break;
    }
    // Allows four bytes a character, the most that UTF-8 takes, and one for the terminating zero.
    // The minimum of 40 leaves room for dates and numbers as text: size 10 gives 161 bytes, size
    // 100 gives 401.
    return {SQL_C_CHAR, std::max<SQLULEN>(c.size, 40) * 4 + 1, c.isLong};
}

// The statement must have been executed before. A scan with conditions gets the small block, one
// without gets the large block.
void startRows(OdbcCursor& cursor, bool probing) {
    std::vector<::odbc::FetchColumn> requests;
    for (const RemoteColumn& column : cursor.table().columns) requests.push_back(fetchColumnOf(column));
    cursor.rows = std::make_unique<::odbc::BlockFetcher>(cursor.stmt->get(), std::move(requests),
                                                         cursor.table().connection->fetching(),
                                                         probing ? kRowsPerProbeFetch : kRowsPerFetch);
}

void fetchNext(OdbcCursor& cursor) {
    cursor.eof = !cursor.table().connection->guarded("fetch rows of " + cursor.table().remoteName,
                                                     [&] { return cursor.rows->next(); });
}

// The counterpart of resultValue for rows kept in memory. Both must yield the same value for a
// column, or a query's result would change once the table is loaded. Texts and bytes are copied
// out, as the fetcher goes on to other rows.
CellValue cellOf(::odbc::BlockFetcher& rows, std::size_t column, Fetch fetch) {
    if (rows.isNull(column)) return {};
    switch (fetch) {
    case Fetch::Integer: return rows.fixed<sqlite3_int64>(column);
    case Fetch::Real: return rows.fixed<double>(column);
    case Fetch::Timestamp: return sqltext::canonicalDateTimeText(rows.bytes(column));
    case Fetch::Binary:
    case Fetch::Text: break;
    }
    return std::string(rows.bytes(column));
}

// Every row of the table, found by the columns; none when the table is too large to hold.
std::unique_ptr<KeyedRows> loadRows(const OdbcTable& table, const std::vector<int>& keyColumns) {
    // Uses a statement of its own, so the cursor's prepared statement and its bindings are left as
    // they are.
    odbc::Statement stmt(*table.connection);
    std::string sql = selectEveryColumn(table);
    stmt.check(SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS), "read " + table.remoteName);
    return table.connection->guarded("fetch rows of " + table.remoteName, [&]() -> std::unique_ptr<KeyedRows> {
        std::vector<::odbc::FetchColumn> requests;
        for (const RemoteColumn& column : table.columns) requests.push_back(fetchColumnOf(column));
        ::odbc::BlockFetcher rows(stmt.get(), std::move(requests), table.connection->fetching(), kRowsPerFetch);
        auto loaded = std::make_unique<KeyedRows>(keyColumns);
        while (rows.next()) {
            std::vector<CellValue> row;
            row.reserve(table.columns.size());
            // Goes through the columns in ascending order, the order that SQLGetData requires of
            // drivers without a wider promise.
            for (std::size_t i = 0; i < table.columns.size(); ++i)
                row.push_back(cellOf(rows, i, table.columns[i].fetch));
            loaded->add(std::move(row));
            // Tested after each row, so row 2,000,001 gives up the load and frees what was read.
            // The null result lets the caller note that the table is too large.
            if (loaded->size() > kMostRowsLoaded || loaded->bytes() > kMostBytesLoaded) return nullptr;
        }
        return loaded;
    });
}

// The probe's key when every compared column and value is an integer, whose equality the
// server and the values read surely share (texts compare by the server's collation, other
// numbers by its conversions).
std::optional<IntegerKey> integerKeyOf(const OdbcTable& table, const std::vector<int>& columns, int argc,
                                       sqlite3_value** argv) {
    // A scan without conditions has no key to look up and goes to the server.
    if (columns.empty() || static_cast<std::size_t>(argc) != columns.size()) return std::nullopt;
    IntegerKey key;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // The way of fetching decides, not the SQL type, so a DECIMAL(10,0) column qualifies too.
        if (table.columns[static_cast<std::size_t>(columns[i])].fetch != Fetch::Integer) return std::nullopt;
        // A NULL, a text '5' or a real 5.0 is left to the server, even against an integer column.
        if (sqlite3_value_type(argv[i]) != SQLITE_INTEGER) return std::nullopt;
        key.push_back(sqlite3_value_int64(argv[i]));
    }
    return key;
}

// Whether the probe is answered from the rows read, reading them once enough probes came.
bool answersFromLoadedRows(OdbcCursor& cursor, const std::vector<int>& columns) {
    // The rows are indexed by one list of columns, order included. Loaded for columns 0,1, they do
    // not answer a probe by 0 alone or by 1,0; those go to the server.
    if (cursor.loaded) return cursor.loaded->keyColumns() == columns;
    // The count covers integer probes of this cursor by whatever columns. Probes 1 to 999 go to
    // the server; number 1000 triggers the load and is answered from it if the table fits.
    if (cursor.tooLargeToLoad || ++cursor.probes < kProbesBeforeLoading) return false;
    cursor.loaded = loadRows(cursor.table(), columns);
    cursor.tooLargeToLoad = !cursor.loaded;
    return cursor.loaded != nullptr;
}

int xFilter(sqlite3_vtab_cursor* base, int, const char* idxStr, int argc, sqlite3_value** argv) {
    auto& cursor = *static_cast<OdbcCursor*>(base);
    return reportingErrors(base->pVtab, [&] {
        // Runs even for a probe that memory will answer, so the previous scan's server result is
        // closed in either case.
        prepareScan(cursor, idxStr);
        const auto columns = constrainedColumns(idxStr);
        // Rowids are numbered afresh in each scan, so the same remote row can have different ones
        // in two scans.
        cursor.rowid = 1;
        const std::optional<IntegerKey> key = integerKeyOf(cursor.table(), columns, argc, argv);
        // The key is tested first, so probes that memory could not answer are not counted towards
        // the load.
        cursor.fromLoaded = key && answersFromLoadedRows(cursor, columns);
        if (cursor.fromLoaded) {
            cursor.matches = cursor.loaded->rowsWith(*key);
            cursor.match = 0;
            cursor.eof = cursor.matches.empty();
            return SQLITE_OK;
        }
        // The vector gets its full length before the first binding, because growing it later would
        // move the buffers that the driver points to.
        cursor.parameters.assign(static_cast<std::size_t>(argc), {});
        for (int i = 0; i < argc; ++i)
            bindParameter(*cursor.stmt, static_cast<SQLUSMALLINT>(i + 1),
                          cursor.table().columns[static_cast<std::size_t>(columns[static_cast<std::size_t>(i)])],
                          argv[i], cursor.parameters[static_cast<std::size_t>(i)]);
        cursor.stmt->check(SQLExecute(cursor.stmt->get()), "read " + cursor.table().remoteName);
        // The result columns are bound once the statement has been executed; any argument at all
        // makes the scan a probe.
        cursor.table().connection->guarded("bind the columns of " + cursor.table().remoteName,
                                           [&] { startRows(cursor, argc > 0); });
        // SQLite calls xEof directly after xFilter, so the first row has to be read here.
        fetchNext(cursor);
        return SQLITE_OK;
    });
}

int xNext(sqlite3_vtab_cursor* base) {
    auto& cursor = *static_cast<OdbcCursor*>(base);
    return reportingErrors(base->pVtab, [&] {
        // With two matches, the first call moves match to 1 and the second to 2, which is the end.
        if (cursor.fromLoaded)
            cursor.eof = ++cursor.match >= cursor.matches.size();
        else
            fetchNext(cursor);
        ++cursor.rowid;
        return SQLITE_OK;
    });
}

int xEof(sqlite3_vtab_cursor* base) { return static_cast<OdbcCursor*>(base)->eof ? 1 : 0; }

// Hands a fetched value straight to SQLite. A change to a conversion here belongs in cellOf as
// well.
void resultValue(sqlite3_context* ctx, ::odbc::BlockFetcher& rows, std::size_t column, Fetch fetch) {
    if (rows.isNull(column)) {
        sqlite3_result_null(ctx);
        return;
    }
    switch (fetch) {
    case Fetch::Integer: sqlite3_result_int64(ctx, rows.fixed<sqlite3_int64>(column)); return;
    case Fetch::Real: sqlite3_result_double(ctx, rows.fixed<double>(column)); return;
    case Fetch::Binary: {
        resultBytes(ctx, rows.bytes(column));
        return;
    }
    case Fetch::Timestamp: {
        resultText(ctx, sqltext::canonicalDateTimeText(rows.bytes(column)));
        return;
    }
    case Fetch::Text: {
        resultText(ctx, rows.bytes(column));
        return;
    }
    }
}

int xColumn(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int index) {
    auto& cursor = *static_cast<OdbcCursor*>(base);
    const auto i = static_cast<std::size_t>(index);
    return reportingErrors(base->pVtab, [&] {
        const OdbcTable& table = cursor.table();
        if (cursor.fromLoaded) {
            // The match gives a row number in the loaded rows, and the column number then picks
            // the cell.
            const CellValue& cell = cursor.loaded->row(cursor.matches[cursor.match])[i];
            // A loaded cell holds text and bytes alike as a string, so the column's fetch has to
            // tell SQLite which of the two it is.
            resultCell(ctx, cell, table.columns[i].fetch == Fetch::Binary);
            return SQLITE_OK;
        }
        table.connection->guarded("read a value of " + table.remoteName,
                                  [&] { resultValue(ctx, *cursor.rows, i, table.columns[i].fetch); });
        return SQLITE_OK;
    });
}

// A position in the current scan and no key of the row, which is one reason why xUpdate takes
// inserts only.
int xRowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid) {
    *rowid = static_cast<OdbcCursor*>(base)->rowid;
    return SQLITE_OK;
}

void prepareInsert(OdbcTable& table) {
    if (table.insert) return;
    std::string sql = "INSERT INTO " + table.remoteName + " (";
    std::string markers;
    // Every column is listed. One that the INSERT left out arrives from SQLite as NULL and is sent
    // as NULL, so the server's default for it does not apply.
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        sql += (i ? ", " : "") + table.quoted(table.columns[i].name);
        markers += i ? ", ?" : "?";
    }
    sql += ") VALUES (" + markers + ")";
    table.insert = std::make_unique<odbc::Statement>(*table.connection);
    table.insert->check(SQLPrepare(table.insert->get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS),
                        "prepare the insert into " + table.remoteName);
    table.insertParameters.assign(table.columns.size(), {});
}

int xUpdate(sqlite3_vtab* vtab, int argc, sqlite3_value** argv, sqlite3_int64* rowid) {
    auto& table = *static_cast<OdbcTable*>(vtab);
    return reportingErrors(vtab, [&] {
        // SQLite passes a single argument for a delete and a non-null argv[0] for an update; an
        // insert has NULL there.
        if (argc == 1 || sqlite3_value_type(argv[0]) != SQLITE_NULL)
            throw Error("rows of the ODBC table " + table.remoteName + " can only be inserted here");
        prepareInsert(table);
        // The column values begin at argv[2], after the old and the new rowid. All markers are
        // bound again for each row, since the C type can change with the value.
        for (std::size_t i = 0; i < table.columns.size(); ++i)
            bindParameter(*table.insert, static_cast<SQLUSMALLINT>(i + 1), table.columns[i], argv[i + 2],
                          table.insertParameters[i]);
        table.insert->check(SQLExecute(table.insert->get()), "insert into " + table.remoteName);
        *rowid = ++table.insertedRows;
        return SQLITE_OK;
    });
}

int xBegin(sqlite3_vtab* vtab) {
    auto& table = *static_cast<OdbcTable*>(vtab);
    return reportingErrors(vtab, [&] {
        table.connection->beginTransaction();
        // Set only after the connection has left autocommit, so a failed begin leaves no
        // transaction to end.
        table.inTransaction = true;
        return SQLITE_OK;
    });
}

// Shared by commit and rollback. With no transaction begun through xBegin it returns without
// touching the connection.
int endTransaction(sqlite3_vtab* vtab, SQLSMALLINT completion) {
    auto& table = *static_cast<OdbcTable*>(vtab);
    return reportingErrors(vtab, [&] {
        if (!table.inTransaction) return SQLITE_OK;
        // Cleared before the driver is called, so a completion that throws is not attempted a
        // second time.
        table.inTransaction = false;
        table.connection->endTransaction(completion);
        return SQLITE_OK;
    });
}

// The server is not involved in this first phase of SQLite's commit; its own commit comes with
// xCommit.
int xSync(sqlite3_vtab*) { return SQLITE_OK; }
int xCommit(sqlite3_vtab* vtab) { return endTransaction(vtab, SQL_COMMIT); }
int xRollback(sqlite3_vtab* vtab) { return endTransaction(vtab, SQL_ROLLBACK); }

// The entries are positional and must keep the order of sqlite3_module. Create and connect share
// one function, as do destroy and disconnect, since the virtual table has no storage of its own to
// set up or remove.
const sqlite3_module kModule = {
    /* iVersion */ 0,
    xCreate,
    xCreate,
    xBestIndex,
    disconnectTable<OdbcTable>,
    disconnectTable<OdbcTable>,
    openCursor<OdbcCursor>,
    closeCursor<OdbcCursor>,
    xFilter,
    xNext,
    xEof,
    xColumn,
    xRowid,
    xUpdate,
    xBegin,
    xSync,
    xCommit,
    xRollback,
    /* xFindFunction */ nullptr,
    /* xRename */ nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

}  // namespace

// The module is a static object, so the pointer that SQLite keeps after registration stays valid.
const sqlite3_module& odbcTableModule() { return kModule; }

}  // namespace jet
