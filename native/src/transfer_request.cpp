/*
 * Refuses a transfer by exception before its first row: the marker count is compared first, and
 * the column types are looked at only when it matches.
 */
#include "transfer_request.h"

#include "column_buffer.h"
#include "sql_text.h"
#include "text_copy.h"
#include "vumo_error.h"

namespace vumo {

void checkWriteAgainstSource(const std::string& writeStatement, const std::vector<ColumnDescription>& columns,
                             const std::vector<DataTypeInfo>& sourceTypes) {
    // Three markers against two columns raise here, whatever the types are.
    if (static_cast<size_t>(countOutsideQuotes(writeStatement, '?')) != columns.size())
        raiseError(ErrorCode::BadParameterCount);
    if (const std::optional<size_t> unbound = firstColumnWithoutBuffer(columns, sourceTypes)) {
        const ColumnDescription& column = columns[*unbound];
        raiseError(ErrorCode::UnknownDataType, errorPlaceText(column.sqlType, "column " + column.name));
    }
}

}  // namespace vumo
