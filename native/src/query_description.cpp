/*
 * Describes a query's result columns in two ways. describeQueryColumns prepares and executes the
 * query in a slot, builds its lines and frees the slot again, whether it succeeds or fails.
 * columnTypeList only prepares the text, on a handle of its own that takes no slot.
 */
#include "query_description.h"

#include <sqlext.h>

#include <cstdio>

#include "db_connection.h"
#include "odbc/result_columns.h"
#include "odbc/sql_types.h"
#include "prepared_statements.h"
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
    } catch (const std::exception&) {
        error = "MakeSQL failed";
        return -1;
    }
    // No exception was raised here, so the reason is taken from the connection's error text.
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
        // executePrepared reports a failure as a negative code; raising it leads to the one place
        // that cleans up.
        if (executePrepared(*statement) < 0) raiseError(ErrorCode::SqlError);
        const std::vector<ColumnDescription> columns = statement->describeResultColumns();
        for (size_t i = 0; i < columns.size(); ++i) {
            const int number = static_cast<int>(i + 1);
            char fallback[16];
            std::snprintf(fallback, sizeof fallback, "fld%2.2d", number);
            // An apostrophe would end the quoted attribute early, so such a name, like an empty
            // one, gives way to its number: column 3 becomes "fld03", column 120 "fld120".
            const bool plainName = !columns[i].name.empty() && columns[i].name.find('\'') == std::string::npos;
            lines += "< col_number='" + std::to_string(number) + "' name='" + (plainName ? columns[i].name : fallback) +
                     "' type='" + std::string(odbc::sqlTypeName(columns[i].sqlType)) + "' size='" +
                     std::to_string(static_cast<int32_t>(columns[i].columnSize)) + "' >\n";
        }
    } catch (const std::exception&) {
        // Copied before the slot is freed, because the text belongs to the statement. Lines
        // already built are dropped, so a failure leaves no partial description.
        error = statement->errorText();
        lines.clear();
        connection.freeStatement(slot);
        return -1;
    }
    connection.freeStatement(slot);
    return 0;
}

bool columnTypeList(DbConnection& connection, const std::string& text, char* buffer, int32_t size) {
    // Emptied first, so that each failure below leaves an empty string in the buffer.
    copyBounded(buffer, "", size);
    std::string list;
    try {
        const odbc::StatementHandle statement = odbc::allocateStatement(connection.handle());
        std::string query = text;
        odbc::check(SQLPrepare(statement.get(), reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS), statement,
                    "SQLPrepare");
        for (const odbc::ResultColumn& column : odbc::describeResult(statement.get())) {
            std::string next = std::string(list.empty() ? "" : ",") + std::string(odbc::sqlTypeName(column.sqlType));
            // The extra 1 is for the terminator: "SQL_INTEGER,SQL_INTEGER" has 23 characters and
            // needs a size of 24. A list that does not fit is not cut short; nothing of it is
            // written.
            if (static_cast<int64_t>(list.size() + next.size() + 1) > size) return false;
            list += next;
        }
    } catch (const odbc::Error&) {
        return false;
    }
    copyBounded(buffer, list, size);
    // A text without result columns also gives false.
    return !list.empty();
}

}  // namespace vumo
