#pragma once
// A batch of transferred rows as the log and the record files read it: one status per row,
// the source's column buffers (a long column has none) and the source's column descriptions.

#include <sql.h>

#include <cstdint>
#include <span>

#include "column_buffer.h"
#include "column_description.h"

namespace vumo {

struct RowBatch {
    std::span<const SQLUSMALLINT> statuses;    // one per row
    std::span<const ColumnBuffer* const> buffers;  // one per column; null for a long column
    std::span<const ColumnDescription> columns;

    int32_t rows() const { return static_cast<int32_t>(statuses.size()); }
};

// Statuses 0 (success), 1 (diagnostics unavailable) and 6 (success with information) mean
// the row was written; any other status means it was not.
inline bool isWrittenStatus(SQLUSMALLINT status) {
    return status == SQL_PARAM_SUCCESS || status == SQL_PARAM_DIAG_UNAVAILABLE ||
           status == SQL_PARAM_SUCCESS_WITH_INFO;
}

int32_t countWrittenRows(const RowBatch& batch);

}  // namespace vumo
