#include "copy_road.h"

#include "copy_binary.h"
#include "copy_text.h"
#include "db_connection.h"
#include "rowset_writer.h"
#include "vumo_error.h"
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
        const CopyOutcome outcome = inFlight_.outcome.get();
        if (outcome.unknown) writer_.destination().setCommitOutcomeUnknown(true);
        if (!outcome.written) return;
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
    size_t index = gathering_ * groupSets_ + gathered_.size();
    std::string encoded = session_->emptyBlock();
    const std::optional<CopySession::Format> format = encode(encoded, sets_[index], rows);
    if (!format) {
        // A value COPY cannot carry (cut short, or no text of its type): what came before
        // goes first, then this row set by statement.
        endGroup();
        settle(inFlight_);
        return writeByStatement(sets_[index], rows);
    }
    if (!gathered_.empty() && *format != groupFormat_) {
        // One COPY carries one form: the row sets gathered go first, in a COPY of their own,
        // and this one starts the next group.
        endGroup();
        if (!session_) return writeByStatement(sets_[index], rows);
        const size_t first = gathering_ * groupSets_;
        sets_[first] = sets_[index];
        index = first;
    }
    groupFormat_ = *format;
    session_->put(std::move(encoded), *format);
    gathered_.push_back({index, rows});
    if (gathered_.size() == groupSets_) endGroup();
}

std::optional<CopySession::Format> CopyRoad::encode(std::string& out, const std::vector<ColumnBuffer>& set,
                                                    int32_t rows) const {
    if (format_ == CopySession::Format::Binary && appendBinaryCopyRows(out, set, rows, session_->columnTypes()))
        return CopySession::Format::Binary;
    if (appendCopyRows(out, set, rows)) return CopySession::Format::Text;
    return std::nullopt;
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
    if (outcome.unknown) endInDoubt(group, outcome);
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

void CopyRoad::endInDoubt(Group& group, const CopyOutcome& outcome) {
    group.rowsets.clear();
    close();
    DbConnection& destination = writer_.destination();
    destination.setCommitOutcomeUnknown(true);
    destination.setErrorText(outcome.message);
    raiseError(ErrorCode::SqlError);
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
