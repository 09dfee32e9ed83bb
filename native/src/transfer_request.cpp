#include "transfer_request.h"

#include "sql_text.h"
#include "vumo_error.h"

namespace vumo {

void requireOneMarkerPerColumn(const std::string& writeStatement, size_t sourceColumns) {
    if (static_cast<size_t>(countOutsideQuotes(writeStatement, '?')) != sourceColumns)
        raiseError(ErrorCode::BadParameterCount);
}

}  // namespace vumo
