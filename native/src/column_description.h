#pragma once
// The library's description of one result column or statement parameter.

#include <cstdint>
#include <string>

namespace vumo {

struct ColumnDescription {
    std::string name;
    int16_t sqlType = 0;  // ODBC 2 codes: 9 date, 10 time, 11 timestamp
    uint32_t columnSize = 0;
    int16_t decimalDigits = 0;
    int16_t nullable = 0;
};

}  // namespace vumo
