#pragma once
// The library's description of one result column or statement parameter.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "odbc/sql_types.h"

namespace vumo {

struct ColumnDescription {
    std::string name;
    int16_t sqlType = 0;  // ODBC 2 codes: 9 date, 10 time, 11 timestamp
    uint32_t columnSize = 0;
    int16_t decimalDigits = 0;
    int16_t nullable = 0;

    bool operator==(const ColumnDescription&) const = default;
};

// Whether a column among these is long (text or binary values of any length).
inline bool hasLongColumn(const std::vector<ColumnDescription>& columns) {
    return std::any_of(columns.begin(), columns.end(),
                       [](const ColumnDescription& c) { return odbc::isLongType(c.sqlType); });
}

}  // namespace vumo
