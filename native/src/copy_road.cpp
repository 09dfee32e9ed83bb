#include "copy_road.h"

#include "copy_binary.h"
#include "copy_text.h"
#include "rowset_writer.h"
#include "write_target_check.h"

namespace vumo {

CopyRoad::CopyRoad(std::unique_ptr<CopySession> session, const std::vector<ColumnBuffer>& buffers, RowsetWriter& writer,
                   RowsetRecorder record)
    : session_(std::move(session)),
      writer_(writer),
      record_(std::move(record)),
      groupSets_(rowsetsPerGroup(buffers)),
      sets_(2 * groupSets_, buffers),
      format_(copiesInBinary(buffers, session_->columnTypes()) ? CopySession::Format::Binary
                                                               : CopySession::Format::Text) {}

CopyRoad::~CopyRoad() {
    // A transfer ended by a failure elsewhere (its reading, most often, or Cancel): the COPY
    // being sent is given up, and the rows of a COPY that ended and wrote them are committed,
    // so they are counted and listed all the same.
    if (!session_) return;
    session_->abandon();
    if (!inFlight_.outcome.valid()) return;
    try {
        if (!inFlight_.outcome.get().written) return;
        for (const Rowset& rowset : inFlight_.rowsets) acceptWritten(rowset);
    } catch (...) {
        // The transfer fails already; its own failure is the one reported.
    }
}

std::vector<ColumnBuffer>& CopyRoad::nextBuffers() {
    if (!session_) return sets_.front();
    return sets_[gathering_ * groupSets_ + gathered_.size()];
}

void CopyRoad::add(int32_t rows) {
    if (!session_) return writeByStatement(sets_.front(), rows);
    const size_t index = gathering_ * groupSets_ + gathered_.size();
    std::vector<ColumnBuffer>& set = sets_[index];
    std::string encoded = session_->emptyBlock();
    const bool appended = format_ == CopySession::Format::Binary
                              ? appendBinaryCopyRows(encoded, set, rows, session_->columnTypes())
                              : appendCopyRows(encoded, set, rows);
    if (!appended) {
        // A value COPY cannot carry (cut short, or no text of its type): what came before
        // goes first, then this row set by statement.
        endGroup();
        settle(inFlight_);
        return writeByStatement(set, rows);
    }
    session_->put(std::move(encoded), format_);
    gathered_.push_back({index, rows});
    if (gathered_.size() == groupSets_) endGroup();
}

void CopyRoad::finish() {
    endGroup();
    settle(inFlight_);
}

void CopyRoad::endGroup() {
    if (gathered_.empty()) return;
    // The group before is settled first: what its outcome tells (a lost session, most often)
    // holds for this COPY, which the server has not committed yet.
    settle(inFlight_);
    if (!session_) {
        // The road closed and its session gave up this COPY: the rows go by statement.
        for (const Rowset& rowset : gathered_) writeByStatement(sets_[rowset.set], rowset.rows);
        gathered_.clear();
        return;
    }
    inFlight_ = Group{std::move(gathered_), session_->end()};
    gathered_.clear();
    gathering_ = 1 - gathering_;
}

void CopyRoad::settle(Group& group) {
    if (!group.outcome.valid()) return;
    const CopyOutcome outcome = group.outcome.get();
    if (!outcome.written && !isRowRefusalState(outcome.state)) close();
    for (const Rowset& rowset : group.rowsets) {
        if (!outcome.written) {
            writeByStatement(sets_[rowset.set], rowset.rows);
            continue;
        }
        acceptWritten(rowset);
    }
    group.rowsets.clear();
}

void CopyRoad::acceptWritten(const Rowset& rowset) {
    writer_.acceptWritten(rowset.rows);
    record_(sets_[rowset.set], rowset.rows, writer_.statuses(rowset.rows), writer_.reasons(rowset.rows), rowset.rows);
}

void CopyRoad::writeByStatement(std::vector<ColumnBuffer>& buffers, int32_t rows) {
    const int64_t affected = writer_.write(buffers, rows);
    record_(buffers, rows, writer_.statuses(rows), writer_.reasons(rows), affected);
}

void CopyRoad::close() {
    // The session's sender ends the COPYs handed to it before it stops; their outcomes stay.
    session_.reset();
}

}  // namespace vumo
