#include "transfer_source_columns.h"

#include <sqlext.h>

#include "db_connection.h"
#include "odbc/result_columns.h"
#include "query_object.h"
#include "sqlite_result_widths.h"

namespace vumo {
namespace {

// psqlODBC's default MaxVarcharSize: the width it gives a varchar without a declared length.
constexpr uint32_t kPsqlodbcVarcharWidth = 255;

void describePsqlodbcGuessesAsLong(QueryObject& described, std::vector<ColumnDescription>& columns) {
    for (size_t i = 0; i < columns.size(); ++i) {
        ColumnDescription& column = columns[i];
        if (column.sqlType != SQL_VARCHAR && column.sqlType != SQL_WVARCHAR) continue;
        const std::string typeName =
            odbc::columnTextAttribute(described.handle(), static_cast<SQLUSMALLINT>(i + 1), SQL_DESC_TYPE_NAME);
        if (typeName.empty() || (typeName == "varchar" && column.columnSize == kPsqlodbcVarcharWidth))
            column.sqlType = column.sqlType == SQL_WVARCHAR ? SQL_WLONGVARCHAR : SQL_LONGVARCHAR;
    }
}

}  // namespace

void describeTransferSource(DbConnection& reader, QueryObject& described, const std::string& readStatement,
                            std::vector<ColumnDescription>& columns) {
    if (reader.isPostgresDriver()) describePsqlodbcGuessesAsLong(described, columns);
    describeSqliteColumnsByValues(reader, described, readStatement, columns);
}

}  // namespace vumo
