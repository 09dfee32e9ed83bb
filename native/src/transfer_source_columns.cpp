/*
 * Settles the column types a transfer reads its source by, starting from the driver's description
 * and correcting it in place. For a PostgreSQL reader, text columns of made-up width become long
 * ones before the pass over SQLite values is called, whose row count is handed back. The counted
 * form runs the same correction on a statement of its own and turns a VumoError into an empty
 * result.
 */
#include "transfer_source_columns.h"

#include <sqlext.h>

#include <cstdint>

#include "db_connection.h"
#include "odbc/result_columns.h"
#include "query_object.h"
#include "source_count.h"
#include "sqlite_result_widths.h"
#include "vumo_error.h"

namespace vumo {
namespace {

// psqlODBC's default MaxVarcharSize: the width it gives a varchar without a declared length.
constexpr uint32_t kPsqlodbcVarcharWidth = 255;

void describePsqlodbcGuessesAsLong(QueryObject& described, std::vector<ColumnDescription>& columns) {
    for (size_t i = 0; i < columns.size(); ++i) {
        ColumnDescription& column = columns[i];
        if (column.sqlType != SQL_VARCHAR && column.sqlType != SQL_WVARCHAR) continue;
        // ODBC numbers result columns from 1, so columns[0] is asked for as 1.
        const std::string typeName =
            odbc::columnTextAttribute(described.handle(), static_cast<SQLUSMALLINT>(i + 1), SQL_DESC_TYPE_NAME);
        // A column declared varchar(255) matches as well and is read as long; a varchar of width
        // 100 keeps its type.
        if (typeName.empty() || (typeName == "varchar" && column.columnSize == kPsqlodbcVarcharWidth))
            column.sqlType = column.sqlType == SQL_WVARCHAR ? SQL_WLONGVARCHAR : SQL_LONGVARCHAR;
    }
}

}  // namespace

std::optional<int64_t> describeTransferSource(DbConnection& reader, QueryObject& described,
                                              const std::string& readStatement,
                                              std::vector<ColumnDescription>& columns) {
    if (reader.isPostgresDriver()) describePsqlodbcGuessesAsLong(described, columns);
    return describeSqliteColumnsByValues(reader, described, readStatement, columns);
}

std::optional<CountedSource> describeCountedSqliteSource(DbConnection& reader, const std::string& readStatement) {
    // Rows the reader's own open transaction changed are counted on its connection alone.
    if (!reader.isSqliteDriver() || !countsEveryRowRead(readStatement)) return std::nullopt;
    CountedSource source;
    try {
        if (!reader.autocommit()) return std::nullopt;
        std::unique_ptr<QueryObject> statement = reader.newStatement();
        statement->prepare(readStatement);
        source.described = statement->describeResultColumns();
        // Copied first, because the correction changes source.columns in place while described
        // keeps the driver's view.
        source.columns = source.described;
        const std::optional<int64_t> rows = describeTransferSource(reader, *statement, readStatement, source.columns);
        // The row field has 32 bits: a count above 2,147,483,647 gives no result rather than a
        // truncated number.
        if (source.described.empty() || !rows || *rows > INT32_MAX) return std::nullopt;
        source.rows = static_cast<int32_t>(*rows);
    } catch (const VumoError&) {
        // Counted and described in their usual order, the statement fails as it always has.
        return std::nullopt;
    }
    return source;
}

}  // namespace vumo
