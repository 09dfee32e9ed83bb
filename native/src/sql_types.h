#pragma once
// ODBC SQL type codes: their names, the long types, and the buffer type for a column.

#include <cstdint>
#include <string_view>
#include <vector>

#include "column_description.h"
#include "data_type_info.h"

namespace vumo {

// "SQL_VARCHAR" and the like; "SQL_UNKNOWN_TYPE" for a code without a name.
std::string_view sqlTypeName(int32_t sqlType);

// Long character and binary types, read piecewise and never bound as fixed buffers.
bool isLongType(int32_t sqlType);
// The binary ones among them (long binary, DB2's and Oracle's binary large objects).
bool isBinaryLongType(int32_t sqlType);

// The buffer type for a column whose type has no fixed buffer rule: the type itself when the
// driver lists it (bit excepted), else the first wider type the driver lists, else text (1)
// with size set to the column size.
int16_t convType(const ColumnDescription& column, int32_t& size, const std::vector<DataTypeInfo>& driverTypes);

}  // namespace vumo
