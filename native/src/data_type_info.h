#pragma once
// One row of a driver's data-type list, read once when a connection opens.

#include <cstdint>
#include <string>

namespace vumo {

struct DataTypeInfo {
    std::string typeName;          // TYPE_NAME
    int32_t dataType = 0;          // DATA_TYPE (ODBC 2 codes for dates and times)
    int32_t columnSize = 0;        // COLUMN_SIZE
    std::string createParameters;  // CREATE_PARAMS, empty when the driver gives none
    std::string localTypeName;     // LOCAL_TYPE_NAME, empty when the driver gives none
    int32_t minimumScale = 0;      // MINIMUM_SCALE, 0 when the driver gives none
    int32_t maximumScale = 0;      // MAXIMUM_SCALE, 0 when the driver gives none
};

}  // namespace vumo
