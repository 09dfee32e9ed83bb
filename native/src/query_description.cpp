#include "query_description.h"

#include <sqlext.h>

#include <cstdio>

#include "db_connection.h"
#include "prepared_statements.h"
#include "sql_types.h"
#include "statement_results.h"
#include "text_copy.h"
#include "vumo_error.h"

namespace vumo {

int32_t describeQueryColumns(DbConnection& connection, const std::string& text, std::string& lines,
                             std::string& error) {
    lines.clear();
    error.clear();
    int32_t slot = -1;
    try {
        slot = prepareStatement(connection, text);
    } catch (...) {
        error = "MakeSQL failed";
        return -1;
    }
    if (slot < 0) {
        error = connection.errorText();
        return -1;
    }
    QueryObject* statement = connection.findStatement(slot);
    if (statement == nullptr) {
        error = "Cannot find command handle";
        return -1;
    }
    try {
        if (executePrepared(*statement) < 0) raiseError(ErrorCode::SqlError);
        const std::vector<ColumnDescription> columns = statement->describeResultColumns();
        for (size_t i = 0; i < columns.size(); ++i) {
            const int number = static_cast<int>(i + 1);
            char fallback[16];
            std::snprintf(fallback, sizeof fallback, "fld%2.2d", number);
            const bool plainName = !columns[i].name.empty() && columns[i].name.find('\'') == std::string::npos;
            lines += "< col_number='" + std::to_string(number) + "' name='" + (plainName ? columns[i].name : fallback) +
                     "' type='" + std::string(sqlTypeName(columns[i].sqlType)) + "' size='" +
                     std::to_string(static_cast<int32_t>(columns[i].columnSize)) + "' >\n";
        }
    } catch (...) {
        error = statement->errorText();
        lines.clear();
        connection.freeStatement(slot);
        return -1;
    }
    connection.freeStatement(slot);
    return 0;
}

bool columnTypeList(DbConnection& connection, const std::string& text, char* buffer, int32_t size) {
    copyBounded(buffer, "", size);
    SQLHANDLE raw = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection.handle(), &raw))) return false;
    StatementHandle statement(raw);
    std::string query = text;
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLPrepare(raw, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS)) ||
        !SQL_SUCCEEDED(SQLNumResultCols(raw, &count)))
        return false;
    std::string list;
    for (SQLUSMALLINT i = 1; i <= count; ++i) {
        SQLCHAR name[256];
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN columnSize = 0;
        if (!SQL_SUCCEEDED(SQLDescribeCol(raw, i, name, sizeof name, &nameLength, &type, &columnSize, &digits, &nullable))) {
            copyBounded(buffer, "", size);
            return false;
        }
        std::string next = std::string(list.empty() ? "" : ",") + std::string(sqlTypeName(type));
        if (static_cast<int64_t>(list.size() + next.size() + 1) > size) {
            copyBounded(buffer, "", size);
            return false;
        }
        list += next;
    }
    copyBounded(buffer, list, size);
    return !list.empty();
}

}  // namespace vumo
