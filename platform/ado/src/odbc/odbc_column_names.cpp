#include "odbc_column_names.h"

#include "../schema_rowsets.h"
#include "odbc_parameters.h"
#include "odbc_results.h"
#include "odbc_schema.h"

#include "odbc/driver_info.h"
#include "sqltext/dbms_kind.h"

#include <sqlext.h>

#include <optional>

namespace ado::odbc {
namespace {

using automation::Variant;

// psqlODBC lists every relation of every schema that has columns (tables, views, sequences,
// indexes, composite types, TOAST tables, system catalogues), in schema, relation and column
// order, under the current database's name. The same rows, read without the type and default
// work, of the relations a user copies from: not an index or a composite type (no SELECT reads
// them), not a TOAST table (the server's own store of long values), nor a relation the user may
// not read (its statement fails). The privilege is asked only of the relations left, which the
// CASE makes sure of. The ordinal is counted here, as psqlODBC counts the columns a relation
// shows.
constexpr const char* kPostgresColumns =
    "SELECT pg_catalog.current_database(), n.nspname, c.relname, a.attname "
    "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
    "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
    "WHERE a.attnum > 0 AND NOT a.attisdropped AND CASE WHEN c.relkind IN ('i', 'I', 'c', 't') THEN false "
    "ELSE pg_catalog.has_table_privilege(c.oid, 'SELECT') END ORDER BY n.nspname, c.relname, a.attnum";

// MariaDB's and MySQL's drivers list the catalog's columns (the current database's when none is
// given) from information_schema, the database as catalog and no schema.
std::string mariaDbColumns(bool catalogGiven) {
    return std::string(
               "SELECT TABLE_SCHEMA, NULL, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION "
               "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ") +
           (catalogGiven ? "?" : "DATABASE()") + " ORDER BY TABLE_NAME, ORDINAL_POSITION";
}

Rowset rowsOf(const StatementHandle& statement, const ::odbc::DriverFetching& fetching, bool countsOrdinals) {
    SchemaRows result(adSchemaColumns, columnNameFields());
    std::size_t at[5];
    for (std::size_t i = 0; i < 5; ++i) at[i] = result.column(columnNameFields()[i]);
    ResultReader reader(statement, fetching);
    RowValues row;
    std::int64_t ordinal = 0;
    std::string schema, table;
    while (reader.next(row)) {
        if (countsOrdinals) {
            std::string rowSchema = row[1].textOrEmpty(), rowTable = row[2].textOrEmpty();
            if (ordinal == 0 || rowTable != table || rowSchema != schema) {
                ordinal = 0;
                schema = std::move(rowSchema);
                table = std::move(rowTable);
            }
            ++ordinal;
        }
        result.add().set(at[0], row[0]).set(at[1], row[1]).set(at[2], row[2]).set(at[3], row[3]);
        result.set(at[4], countsOrdinals ? Variant(ordinal) : row[4]);
    }
    return result.take();
}

}  // namespace

Rowset columnNameRowset(const ConnectionHandle& connection, const ::odbc::DriverFetching& fetching,
                        const ::odbc::DriverWriting& writing, const std::vector<automation::Variant>& restrictions) {
    const sqltext::DbmsKind kind = sqltext::dbmsKindOf(::odbc::infoText(connection.get(), SQL_DBMS_NAME),
                                                       ::odbc::infoText(connection.get(), SQL_DRIVER_NAME));
    const bool postgres = kind == sqltext::DbmsKind::PostgreSql;
    if (!postgres && kind != sqltext::DbmsKind::MariaDb && kind != sqltext::DbmsKind::MySql)
        return catalogueRowset(connection, adSchemaColumns, restrictions);
    std::vector<ParameterInfo> parameters;
    std::string sql = kPostgresColumns;
    if (!postgres) {
        const std::optional<std::string> catalog = restrictionText(restrictions, 0);
        if (catalog) parameters.push_back({.name = "catalog", .value = Variant(*catalog)});
        sql = mariaDbColumns(catalog.has_value());
    }
    StatementHandle statement = ::odbc::allocateStatement(connection.get());
    BoundParameters bound(statement, parameters, writing);
    check(SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(sql.data()), static_cast<SQLINTEGER>(sql.size())),
          statement, "SQLExecDirect");
    return rowsOf(statement, fetching, postgres);
}

}  // namespace ado::odbc
