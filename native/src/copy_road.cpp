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
    // A transfer ended by a failure elsewhere (its reading, most often) while a COPY was in
    // flight: the rows a COPY wrote are committed, so they are counted and listed all the same.
    if (!session_ || inFlight_.empty()) return;
    try {
        if (!session_->outcome().written) return;
        for (const Rowset& rowset : inFlight_) acceptWritten(rowset);
    } catch (...) {
        // The transfer fails already; its own failure is the one reported.
    }
}

std::vector<ColumnBuffer>& CopyRoad::nextBuffers() {
    if (!session_) return sets_.front();
    return sets_[gathering_ * groupSets_ + gathered_.size()];
}

void CopyRoad::add(int32_t rows) {
    const size_t set = session_ ? gathering_ * groupSets_ + gathered_.size() : 0;
    if (!session_) return writeByStatement(sets_[set], rows);
    const bool appended = format_ == CopySession::Format::Binary
                              ? appendBinaryCopyRows(lines_, sets_[set], rows, session_->columnTypes())
                              : appendCopyRows(lines_, sets_[set], rows);
    if (!appended) {
        // A value COPY cannot carry (cut short, or no text of its type): what came before
        // goes first, then this row set by statement.
        settle();
        send();
        settle();
        return writeByStatement(sets_[set], rows);
    }
    gathered_.push_back({set, rows});
    if (gathered_.size() < groupSets_) return;
    settle();
    send();
}

void CopyRoad::finish() {
    settle();
    send();
    settle();
}

void CopyRoad::send() {
    if (gathered_.empty()) return;
    if (!session_) {
        // The road closed while these were gathered: they go by statement.
        for (const Rowset& rowset : gathered_) writeByStatement(sets_[rowset.set], rowset.rows);
        gathered_.clear();
        return;
    }
    session_->send(std::move(lines_), format_);
    lines_.clear();
    inFlight_ = std::move(gathered_);
    gathered_.clear();
    gathering_ = 1 - gathering_;
}

void CopyRoad::settle() {
    if (inFlight_.empty()) return;
    const CopyOutcome outcome = session_->outcome();
    if (!outcome.written && !isRowRefusalState(outcome.state)) close();
    for (const Rowset& rowset : inFlight_) {
        if (!outcome.written) {
            writeByStatement(sets_[rowset.set], rowset.rows);
            continue;
        }
        acceptWritten(rowset);
    }
    inFlight_.clear();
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
    session_.reset();
    lines_.clear();
}

}  // namespace vumo
