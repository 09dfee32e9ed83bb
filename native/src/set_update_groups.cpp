#include "set_update_groups.h"

#include <algorithm>

namespace vumo {
namespace {

// Rows one joined UPDATE applies at most. PostgreSQL joins a few thousand staged rows with the
// target by its key index; far more make it read the whole target instead.
constexpr size_t kRowsPerUpdate = 2000;

size_t setsPerGroup(const std::vector<ColumnBuffer>& buffers) {
    const auto setRows = static_cast<size_t>(std::max(buffers.empty() ? 1 : buffers.front().rows(), 1));
    return std::max<size_t>(1, std::min(rowsetsPerGroup(buffers), kRowsPerUpdate / setRows));
}

}  // namespace

SetUpdateGroups::SetUpdateGroups(const std::vector<ColumnBuffer>& buffers, RowsetWriter& writer, RowsetRecorder record)
    : writer_(writer), record_(std::move(record)), sets_(setsPerGroup(buffers), buffers) {}

void SetUpdateGroups::add(int32_t rows) {
    gathered_.push_back({&sets_[gathered_.size()], rows});
    if (gathered_.size() == sets_.size()) writeGroup();
}

void SetUpdateGroups::finish() { writeGroup(); }

void SetUpdateGroups::writeGroup() {
    if (gathered_.empty()) return;
    int64_t affected = 0;
    if (gathered_.size() > 1 && writer_.writeTogether(gathered_, affected)) {
        // The UPDATE counts the group's rows: each set but the last is told its own rows, the
        // last the rest, as each set alone would tell at least its written rows.
        int64_t told = 0;
        for (size_t i = 0; i < gathered_.size(); ++i) {
            const PendingRowset& set = gathered_[i];
            writer_.acceptWritten(set.rows, &RoadUse::setUpdated);
            const bool last = i + 1 == gathered_.size();
            const int64_t setAffected = last ? std::max<int64_t>(set.rows, affected - told) : set.rows;
            told += setAffected;
            record_(*set.buffers, set.rows, writer_.statuses(set.rows), writer_.reasons(set.rows), setAffected);
        }
    } else {
        for (const PendingRowset& set : gathered_) {
            const int64_t setAffected = writer_.write(*set.buffers, set.rows);
            record_(*set.buffers, set.rows, writer_.statuses(set.rows), writer_.reasons(set.rows), setAffected);
        }
    }
    gathered_.clear();
}

}  // namespace vumo
