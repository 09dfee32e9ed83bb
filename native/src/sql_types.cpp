/*
 * Maps numeric SQL type codes to names, sorts out the long types, and chooses a buffer type for a
 * column from the types its driver lists. The functions keep no state; convType alone writes to an
 * argument.
 */
#include "sql_types.h"

#include <algorithm>
#include <utility>

namespace vumo {

// Codes -98 and -402 share one name, as do -99 and -401, so a name cannot be turned back into its
// code.
std::string_view sqlTypeName(int32_t sqlType) {
    switch (sqlType) {
    case -5: return "SQL_BIGINT";
    case -2: return "SQL_BINARY";
    case -7: return "SQL_BIT";
    case 1: return "SQL_CHAR";
    case 9: return "SQL_DATE";
    case 3: return "SQL_DECIMAL";
    case 8: return "SQL_DOUBLE";
    case 6: return "SQL_FLOAT";
    case 4: return "SQL_INTEGER";
    case -4: return "SQL_LONGVARBINARY";
    case -1: return "SQL_LONGVARCHAR";
    case 2: return "SQL_NUMERIC";
    case 7: return "SQL_REAL";
    case 5: return "SQL_SMALLINT";
    case 10: return "SQL_TIME";
    case 11: return "SQL_TIMESTAMP";
    case -6: return "SQL_TINYINT";
    case -3: return "SQL_VARBINARY";
    case 12: return "SQL_VARCHAR";
    case -8: return "SQL_WCHAR";
    case -9: return "SQL_WVARCHAR";
    case -10: return "SQL_WLONGVARCHAR";
    case -11: return "SQL_GUID";
    case -98:
    case -402: return "BLOB";
    case -99:
    case -401: return "CLOB";
    default: return "SQL_UNKNOWN_TYPE";
    }
}

bool isBinaryLongType(int32_t sqlType) { return sqlType == -4 || sqlType == -98 || sqlType == -402; }

// The codes of isBinaryLongType must all stand here too; the rest (-1, -10, -99, -401) are
// character types.
bool isLongType(int32_t sqlType) {
    switch (sqlType) {
    case -1:
    case -4:
    case -10:
    case -98:
    case -99:
    case -401:
    case -402:
        return true;
    default:
        return false;
    }
}

int16_t convType(const ColumnDescription& column, int32_t& size, const std::vector<DataTypeInfo>& driverTypes) {
    auto listed = [&](int32_t type) {
        return std::any_of(driverTypes.begin(), driverTypes.end(),
                           [type](const DataTypeInfo& info) { return info.dataType == type; });
    };
    // Pairs of a type and a wider substitute. The order matters, as the first listed substitute
    // wins: for -7 with a driver that lists 5 and 4 but not -6, the result is 5.
    static constexpr std::pair<int16_t, int16_t> kWider[] = {{-7, -6}, {-7, 5}, {-7, 4}, {-6, 5},
                                                             {-6, 4},  {5, 4},  {7, 8},  {6, 8}};
    const int16_t type = column.sqlType;
    if (type != -7 && listed(type)) return type;
    for (const auto& [from, to] : kWider) {
        if (from == type && listed(to)) return to;
    }
    // Only this text fallback sets size; on the earlier returns the caller's value stays as it
    // was.
    size = static_cast<int32_t>(column.columnSize);
    return 1;
}

}  // namespace vumo
