#pragma once
// A batch of transferred rows as the log and the record files read it: one status per row,
// the source's column buffers (a long column has none), the source's column descriptions, the
// long values of a single row where the row path kept them, and the destination's reason for
// each refused row.

#include <sql.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "column_buffer.h"
#include "column_description.h"

namespace vumo {

// A long value that the row path read whole; bytes null for NULL.
struct LongValue {
    const std::string* bytes = nullptr;
    bool binary = false;
};

struct RowBatch {
    std::span<const SQLUSMALLINT> statuses;        // one per row
    std::span<const ColumnBuffer* const> buffers;  // one per column; null for a long column
    std::span<const ColumnDescription> columns;
    // One per column of a one-row batch (empty otherwise); none where no value was kept.
    std::span<const std::optional<LongValue>> longValues = {};
    // One per row, empty for a row written or refused without a reason (may be empty).
    std::span<const std::string> reasons = {};

    int32_t rows() const { return static_cast<int32_t>(statuses.size()); }
    std::string_view reason(int32_t row) const {
        return static_cast<size_t>(row) < reasons.size() ? std::string_view(reasons[static_cast<size_t>(row)])
                                                         : std::string_view();
    }
};

// Statuses 0 (success), 1 (diagnostics unavailable) and 6 (success with information) mean
// the row was written; any other status means it was not.
inline bool isWrittenStatus(SQLUSMALLINT status) {
    return status == SQL_PARAM_SUCCESS || status == SQL_PARAM_DIAG_UNAVAILABLE || status == SQL_PARAM_SUCCESS_WITH_INFO;
}

int32_t countWrittenRows(const RowBatch& batch);

}  // namespace vumo
