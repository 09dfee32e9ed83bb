#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "automation/vb_text.h"
#include "jet/error.h"
#include "odbc_handles.h"
#include "source_registry.h"
#include "sql_scanner.h"
#include "table_modules.h"
#include "vtab_support.h"

namespace jet {
namespace {

enum class Fetch { Integer, Real, Text, Binary };

struct RemoteColumn {
    std::string name;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    Fetch fetch = Fetch::Text;
    bool isLong = false;  // no reliable size: read piece by piece with SQLGetData
};

constexpr SQLULEN kLongThreshold = 4000;
constexpr SQLULEN kRowsPerFetch = 2048;
// Bound room for a value of a long column; a longer value is read again by SQLGetData.
constexpr SQLLEN kLongCellRoom = 1024;

RemoteColumn classify(std::string name, SQLSMALLINT type, SQLULEN size, SQLSMALLINT digits) {
    RemoteColumn c{std::move(name), type, size, digits};
    switch (type) {
    case SQL_BIT: case SQL_TINYINT: case SQL_SMALLINT: case SQL_INTEGER: case SQL_BIGINT:
        c.fetch = Fetch::Integer;
        break;
    case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE:
        c.fetch = Fetch::Real;
        break;
    case SQL_DECIMAL: case SQL_NUMERIC:
        c.fetch = digits == 0 && size <= 18 ? Fetch::Integer : size <= 15 ? Fetch::Real : Fetch::Text;
        break;
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY:
        c.fetch = Fetch::Binary;
        c.isLong = type == SQL_LONGVARBINARY || size == 0 || size > kLongThreshold;
        break;
    default:
        c.fetch = Fetch::Text;
        c.isLong = type == SQL_LONGVARCHAR || type == SQL_WLONGVARCHAR || size == 0 || size > kLongThreshold;
    }
    return c;
}

std::string declaredType(const RemoteColumn& c) {
    switch (c.sqlType) {
    case SQL_BIGINT: return "BIGINT";
    case SQL_BIT: case SQL_TINYINT: case SQL_SMALLINT: case SQL_INTEGER: return "INTEGER";
    case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE: return "DOUBLE";
    case SQL_DECIMAL: case SQL_NUMERIC:
        return "NUMERIC(" + std::to_string(c.size) + "," + std::to_string(c.digits) + ")";
    case SQL_TYPE_DATE: case SQL_DATE: return "DATE";
    case SQL_TYPE_TIME: case SQL_TIME: return "TIME";
    case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP: return "DATETIME";
    default: break;
    }
    if (c.fetch == Fetch::Binary) return "BLOB";
    if (c.isLong) return "MEMO";
    return "VARCHAR(" + std::to_string(c.size) + ")";
}

// One value that is bound as an ODBC parameter; its buffer lives as long as the binding.
struct Parameter {
    SQLLEN indicator = 0;
    sqlite3_int64 integer = 0;
    double real = 0;
    std::string bytes;
};

void bindParameter(const odbc::Statement& stmt, SQLUSMALLINT number, const RemoteColumn& column, sqlite3_value* value,
                   Parameter& p) {
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLPOINTER data = nullptr;
    SQLLEN capacity = 0;
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        p.indicator = SQL_NULL_DATA;
        break;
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
        const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
        p.bytes.assign(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_value_bytes(value)));
        cType = isBlob ? SQL_C_BINARY : SQL_C_CHAR;
        data = p.bytes.data();
        capacity = static_cast<SQLLEN>(p.bytes.size());
        p.indicator = capacity;
    }
    }
    const SQLULEN size = column.size == 0 ? std::max<SQLULEN>(p.bytes.size(), 1) : column.size;
    stmt.check(SQLBindParameter(stmt.get(), number, SQL_PARAM_INPUT, cType, column.sqlType, size, column.digits, data,
                                capacity, &p.indicator),
               "bind a parameter");
}

struct OdbcTable : sqlite3_vtab {
    std::unique_ptr<odbc::Connection> connection;
    std::string remoteName;
    std::vector<RemoteColumn> columns;
    std::unique_ptr<odbc::Statement> insert;
    std::vector<Parameter> insertParameters;
    sqlite3_int64 insertedRows = 0;
    bool inTransaction = false;
    // The driver can position within a rowset and read a bound column there again, so
    // long columns can be fetched in blocks too.
    bool rereadsBoundBlocks = false;

    std::string quoted(std::string_view name) const {
        const std::string& q = connection->identifierQuote();
        if (q.empty() || q == " ") return std::string(name);
        std::string out = q;
        for (char c : name) {
            out += c;
            if (std::string_view(q) == std::string_view(&c, 1)) out += c;
        }
        return out + q;
    }
};

// A name part written bare is passed on bare (so that the server folds its case as it
// always does); a part written in brackets or quotes is quoted for the server.
std::string remoteNameOf(const OdbcTable& table, const ModuleArguments& args) {
    std::string name;
    for (const auto& [key, part] : args.entries()) {
        if (key != "part" && key != "qpart") continue;
        if (!name.empty()) name += ".";
        const bool bare = key == "part" && !part.empty() && std::all_of(part.begin(), part.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
        });
        name += bare ? part : table.quoted(part);
    }
    if (name.empty()) throw Error("no table named for the ODBC source");
    return name;
}

std::vector<RemoteColumn> describeTable(const odbc::Connection& connection, const std::string& remoteName) {
    odbc::Statement stmt(connection);
    std::string probe = "SELECT * FROM " + remoteName + " WHERE 1=0";
    stmt.check(SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(probe.data()), SQL_NTS),
               "read the table " + remoteName);
    SQLSMALLINT count = 0;
    stmt.check(SQLNumResultCols(stmt.get(), &count), "count the columns of " + remoteName);
    std::vector<RemoteColumn> columns;
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        stmt.check(SQLDescribeCol(stmt.get(), i, name, sizeof name, &nameLength, &type, &size, &digits, &nullable),
                   "describe a column of " + remoteName);
        columns.push_back(classify(reinterpret_cast<char*>(name), type, size, digits));
    }
    return columns;
}

bool rereadsBoundBlocks(const odbc::Connection& connection) {
    SQLUINTEGER extensions = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(connection.get(), SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr)))
        return false;
    const SQLUINTEGER needed = SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BLOCK | SQL_GD_BOUND;
    return (extensions & needed) == needed;
}

int xCreate(sqlite3* db, void*, int argc, const char* const* argv, sqlite3_vtab** out, char** pzErr) {
    return reportingCreateErrors(pzErr, [&] {
        const ModuleArguments args(argc, argv);
        const int handle = std::stoi(args.required("source"));
        auto table = std::make_unique<OdbcTable>();
        table->connection = std::make_unique<odbc::Connection>(SourceRegistry::connectString(handle));
        table->remoteName = remoteNameOf(*table, args);
        table->columns = describeTable(*table->connection, table->remoteName);
        table->rereadsBoundBlocks = rereadsBoundBlocks(*table->connection);
        std::vector<ColumnDeclaration> declared;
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
        if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ || c.iColumn < 0) continue;
        // The server compares as it always does; only a plain comparison here means the same.
        if (!automation::equalsNoCase(sqlite3_vtab_collation(info, i), "BINARY")) continue;
        info->aConstraintUsage[i].argvIndex = ++argument;
        if (!columns.empty()) columns += ",";
        columns += std::to_string(c.iColumn);
    }
    info->idxNum = argument;
    if (argument > 0) {
        info->idxStr = sqlite3_mprintf("%s", columns.c_str());
        info->needToFreeIdxStr = 1;
    }
    info->estimatedRows = argument > 0 ? 10 : 1000000;
    info->estimatedCost = argument > 0 ? 100.0 : 1e7;
    return SQLITE_OK;
}

struct Cell {
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0;
    std::string bytes;
};

// Column-wise arrays of one rowset of a bound fetch.
struct ColumnArray {
    std::vector<char> data;
    std::vector<SQLLEN> indicators;
    SQLLEN width = 0;
};

struct OdbcCursor : sqlite3_vtab_cursor {
    std::unique_ptr<odbc::Statement> stmt;
    std::string preparedFor;  // idxStr the statement was prepared for
    std::vector<Parameter> parameters;
    bool bound = false;       // rowsets of bound arrays, else one row by SQLGetData
    std::vector<ColumnArray> arrays;
    SQLULEN fetched = 0;
    SQLULEN position = 0;
    std::vector<Cell> row;    // the current row of an unbound fetch
    bool eof = true;
    sqlite3_int64 rowid = 0;

    OdbcTable& table() const { return *static_cast<OdbcTable*>(pVtab); }
};

std::vector<int> constrainedColumns(const char* idxStr) {
    std::vector<int> columns;
    if (!idxStr) return columns;
    std::string_view text(idxStr);
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        columns.push_back(std::stoi(std::string(text.substr(0, comma))));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return columns;
}

void prepareScan(OdbcCursor& cursor, const char* idxStr) {
    const OdbcTable& table = cursor.table();
    const std::string key = idxStr ? idxStr : "";
    if (cursor.stmt && cursor.preparedFor == key) {
        SQLFreeStmt(cursor.stmt->get(), SQL_CLOSE);
        return;
    }
    cursor.stmt = std::make_unique<odbc::Statement>(*table.connection);
    cursor.preparedFor = key;
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        sql += (i ? ", " : "") + table.quoted(table.columns[i].name);
    sql += " FROM " + table.remoteName;
    const auto columns = constrainedColumns(idxStr);
    for (std::size_t i = 0; i < columns.size(); ++i)
        sql += (i ? " AND " : " WHERE ") + table.quoted(table.columns[static_cast<std::size_t>(columns[i])].name) + " = ?";
    cursor.stmt->check(SQLPrepare(cursor.stmt->get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS),
                       "prepare the read of " + table.remoteName);
    // A reported column size is no bound on some drivers (SQLite's): texts and binaries are
    // fetched in blocks only where a value longer than its room can be read again.
    cursor.bound = table.rereadsBoundBlocks || std::all_of(table.columns.begin(), table.columns.end(), [](const RemoteColumn& c) {
                       return c.fetch == Fetch::Integer || c.fetch == Fetch::Real;
                   });
    if (!cursor.bound) return;
    SQLHSTMT h = cursor.stmt->get();
    cursor.stmt->check(SQLSetStmtAttr(h, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0),
                       "choose column-wise binding");
    cursor.stmt->check(SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kRowsPerFetch), 0),
                       "set the rowset size");
    cursor.stmt->check(SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, &cursor.fetched, 0), "set the fetched-rows counter");
    cursor.arrays.assign(table.columns.size(), {});
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const RemoteColumn& c = table.columns[i];
        ColumnArray& array = cursor.arrays[i];
        SQLSMALLINT cType = SQL_C_CHAR;
        switch (c.fetch) {
        case Fetch::Integer: cType = SQL_C_SBIGINT, array.width = sizeof(sqlite3_int64); break;
        case Fetch::Real: cType = SQL_C_DOUBLE, array.width = sizeof(double); break;
        case Fetch::Binary: cType = SQL_C_BINARY, array.width = static_cast<SQLLEN>(c.size); break;
        case Fetch::Text: array.width = static_cast<SQLLEN>(std::max<SQLULEN>(c.size, 40) * 4 + 1); break;
        }
        if (c.isLong) array.width = kLongCellRoom;
        array.data.assign(static_cast<std::size_t>(array.width) * kRowsPerFetch, 0);
        array.indicators.assign(kRowsPerFetch, 0);
        cursor.stmt->check(SQLBindCol(h, static_cast<SQLUSMALLINT>(i + 1), cType, array.data.data(), array.width,
                                      array.indicators.data()),
                           "bind a column of " + table.remoteName);
    }
}

Cell readLongCell(const odbc::Statement& stmt, SQLUSMALLINT number, const RemoteColumn& column) {
    Cell cell;
    if (column.fetch == Fetch::Integer || column.fetch == Fetch::Real) {
        SQLLEN indicator = 0;
        if (column.fetch == Fetch::Integer)
            stmt.check(SQLGetData(stmt.get(), number, SQL_C_SBIGINT, &cell.integer, 0, &indicator), "read a value");
        else
            stmt.check(SQLGetData(stmt.get(), number, SQL_C_DOUBLE, &cell.real, 0, &indicator), "read a value");
        cell.type = indicator == SQL_NULL_DATA ? SQLITE_NULL : column.fetch == Fetch::Integer ? SQLITE_INTEGER : SQLITE_FLOAT;
        return cell;
    }
    const bool binary = column.fetch == Fetch::Binary;
    char piece[8192];
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(stmt.get(), number, binary ? SQL_C_BINARY : SQL_C_CHAR, piece, sizeof piece, &indicator);
        if (rc == SQL_NO_DATA) break;
        stmt.check(rc, "read a value");
        if (indicator == SQL_NULL_DATA) return cell;
        const std::size_t room = binary ? sizeof piece : sizeof piece - 1;
        const std::size_t got = indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > room
                                    ? room
                                    : static_cast<std::size_t>(indicator);
        cell.bytes.append(piece, got);
        if (rc == SQL_SUCCESS) break;
    }
    cell.type = binary ? SQLITE_BLOB : SQLITE_TEXT;
    return cell;
}

void fetchNext(OdbcCursor& cursor) {
    if (cursor.bound && ++cursor.position < cursor.fetched) return;
    const SQLRETURN rc = SQLFetch(cursor.stmt->get());
    if (rc == SQL_NO_DATA) {
        cursor.eof = true;
        return;
    }
    cursor.stmt->check(rc, "fetch rows of " + cursor.table().remoteName);
    cursor.position = 0;
    if (cursor.bound) {
        if (cursor.fetched == 0) cursor.eof = true;
        return;
    }
    const auto& columns = cursor.table().columns;
    cursor.row.clear();
    for (std::size_t i = 0; i < columns.size(); ++i)
        cursor.row.push_back(readLongCell(*cursor.stmt, static_cast<SQLUSMALLINT>(i + 1), columns[i]));
}

int xFilter(sqlite3_vtab_cursor* base, int, const char* idxStr, int argc, sqlite3_value** argv) {
    auto& cursor = *static_cast<OdbcCursor*>(base);
    return reportingErrors(base->pVtab, [&] {
        prepareScan(cursor, idxStr);
        const auto columns = constrainedColumns(idxStr);
        cursor.parameters.assign(static_cast<std::size_t>(argc), {});
        for (int i = 0; i < argc; ++i)
            bindParameter(*cursor.stmt, static_cast<SQLUSMALLINT>(i + 1),
                          cursor.table().columns[static_cast<std::size_t>(columns[static_cast<std::size_t>(i)])], argv[i],
                          cursor.parameters[static_cast<std::size_t>(i)]);
        cursor.stmt->check(SQLExecute(cursor.stmt->get()), "read " + cursor.table().remoteName);
        cursor.eof = false;
        cursor.fetched = 0;
        cursor.position = 0;
        cursor.rowid = 1;
        fetchNext(cursor);
        return SQLITE_OK;
    });
}

int xNext(sqlite3_vtab_cursor* base) {
    auto& cursor = *static_cast<OdbcCursor*>(base);
    return reportingErrors(base->pVtab, [&] {
        fetchNext(cursor);
        ++cursor.rowid;
        return SQLITE_OK;
    });
}

int xEof(sqlite3_vtab_cursor* base) { return static_cast<OdbcCursor*>(base)->eof ? 1 : 0; }

void resultCell(sqlite3_context* ctx, const Cell& cell) {
    switch (cell.type) {
    case SQLITE_INTEGER: sqlite3_result_int64(ctx, cell.integer); break;
    case SQLITE_FLOAT: sqlite3_result_double(ctx, cell.real); break;
    case SQLITE_TEXT: sqlite3_result_text64(ctx, cell.bytes.data(), cell.bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8); break;
    case SQLITE_BLOB: sqlite3_result_blob64(ctx, cell.bytes.data(), cell.bytes.size(), SQLITE_TRANSIENT); break;
    default: sqlite3_result_null(ctx);
    }
}

// A long value that did not fit its bound room: position on its row and read it whole.
int rereadCell(const OdbcCursor& cursor, std::size_t column, sqlite3_context* ctx) {
    const odbc::Statement& stmt = *cursor.stmt;
    stmt.check(SQLSetPos(stmt.get(), static_cast<SQLSETPOSIROW>(cursor.position + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE),
               "position on a row to read a long value");
    resultCell(ctx, readLongCell(stmt, static_cast<SQLUSMALLINT>(column + 1), cursor.table().columns[column]));
    return SQLITE_OK;
}

int xColumn(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int index) {
    auto& cursor = *static_cast<OdbcCursor*>(base);
    const auto i = static_cast<std::size_t>(index);
    if (!cursor.bound) {
        resultCell(ctx, cursor.row[i]);
        return SQLITE_OK;
    }
    const ColumnArray& array = cursor.arrays[i];
    const SQLLEN indicator = array.indicators[cursor.position];
    if (indicator == SQL_NULL_DATA) {
        sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    const char* data = array.data.data() + static_cast<std::size_t>(array.width) * cursor.position;
    const RemoteColumn& column = cursor.table().columns[i];
    switch (column.fetch) {
    case Fetch::Integer: {
        sqlite3_int64 value;
        std::memcpy(&value, data, sizeof value);
        sqlite3_result_int64(ctx, value);
        break;
    }
    case Fetch::Real: {
        double value;
        std::memcpy(&value, data, sizeof value);
        sqlite3_result_double(ctx, value);
        break;
    }
    default: {
        const SQLLEN room = column.fetch == Fetch::Binary ? array.width : array.width - 1;
        if ((indicator == SQL_NO_TOTAL || indicator > room) && cursor.table().rereadsBoundBlocks)
            return reportingErrors(base->pVtab, [&] { return rereadCell(cursor, i, ctx); });
        if (indicator == SQL_NO_TOTAL || indicator > room) {
            setError(base->pVtab, "a value of " + column.name + " is longer than the driver's column size; it is not cut");
            return SQLITE_ERROR;
        }
        if (column.fetch == Fetch::Binary)
            sqlite3_result_blob64(ctx, data, static_cast<sqlite3_uint64>(indicator), SQLITE_TRANSIENT);
        else
            sqlite3_result_text64(ctx, data, static_cast<sqlite3_uint64>(indicator), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid) {
    *rowid = static_cast<OdbcCursor*>(base)->rowid;
    return SQLITE_OK;
}

void prepareInsert(OdbcTable& table) {
    if (table.insert) return;
    std::string sql = "INSERT INTO " + table.remoteName + " (";
    std::string markers;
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
        if (argc == 1 || sqlite3_value_type(argv[0]) != SQLITE_NULL)
            throw Error("rows of the ODBC table " + table.remoteName + " can only be inserted here");
        prepareInsert(table);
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
        table.connection->setAutocommit(false);
        table.inTransaction = true;
        return SQLITE_OK;
    });
}

int endTransaction(sqlite3_vtab* vtab, SQLSMALLINT completion) {
    auto& table = *static_cast<OdbcTable*>(vtab);
    return reportingErrors(vtab, [&] {
        if (!table.inTransaction) return SQLITE_OK;
        table.inTransaction = false;
        table.connection->check(SQLEndTran(SQL_HANDLE_DBC, table.connection->get(), completion),
                                completion == SQL_COMMIT ? "commit" : "roll back");
        table.connection->setAutocommit(true);
        return SQLITE_OK;
    });
}

int xSync(sqlite3_vtab*) { return SQLITE_OK; }
int xCommit(sqlite3_vtab* vtab) { return endTransaction(vtab, SQL_COMMIT); }
int xRollback(sqlite3_vtab* vtab) { return endTransaction(vtab, SQL_ROLLBACK); }

const sqlite3_module kModule = {
    /* iVersion */ 0, xCreate, xCreate, xBestIndex, disconnectTable<OdbcTable>, disconnectTable<OdbcTable>, openCursor<OdbcCursor>, closeCursor<OdbcCursor>, xFilter, xNext, xEof,
    xColumn, xRowid, xUpdate, xBegin, xSync, xCommit, xRollback,
    /* xFindFunction */ nullptr, /* xRename */ nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

const sqlite3_module& odbcTableModule() { return kModule; }

}  // namespace jet
