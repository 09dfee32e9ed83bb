/*
 * Rotates through a fixed number of buffer sets, writing each row set at once and keeping its
 * outcome until the commit. A full round commits by itself. The caller must fill nextBuffers
 * before each add and call finish last, or a partial group is left uncommitted here.
 */
#include "commit_groups.h"

#include "rowset_writer.h"
#include "transfer_commits.h"

namespace vumo {

CommitGroups::CommitGroups(const std::vector<ColumnBuffer>& buffers, RowsetWriter& writer, TransferCommits& commits,
                           RowsetRecorder record)
    : writer_(writer), commits_(commits), record_(std::move(record)), sets_(rowsetsPerGroup(buffers), buffers) {
    commits_.commitInGroups();
}

void CommitGroups::add(int32_t rows) {
    const int64_t affected = writer_.write(nextBuffers(), rows);
    const auto statuses = writer_.statuses(rows);
    const auto reasons = writer_.reasons(rows);
    written_.push_back({rows, affected, {statuses.begin(), statuses.end()}, {reasons.begin(), reasons.end()}});
    if (written_.size() == sets_.size()) commit();
}

void CommitGroups::finish() { commit(); }

void CommitGroups::commit() {
    if (written_.empty()) return;
    commits_.commitGroup();
    for (size_t i = 0; i < written_.size(); ++i) {
        const Written& rowset = written_[i];
        record_(sets_[i], rowset.rows, rowset.statuses, rowset.reasons, rowset.affected);
    }
    // Must follow the recording: emptying the list makes nextBuffers offer the first set for
    // overwriting.
    written_.clear();
}

}  // namespace vumo
