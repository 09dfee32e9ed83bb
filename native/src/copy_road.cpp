#include "copy_road.h"

#include <algorithm>
#include <utility>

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
      groupBytes_(std::max<size_t>(roadSettings().copyGroupBytes, 1)),
      transactionBytes_(std::max<size_t>(roadSettings().copyTransactionBytes, 1)),
      commitRows_(std::max(roadSettings().rowsPerGroup, 1)),
      format_(copiesInBinary(buffers, session_->columnTypes()) ? CopySession::Format::Binary
                                                               : CopySession::Format::Text) {
    for (const ColumnBuffer& buffer : buffers) shape_.push_back({buffer.rows(), buffer.width(), buffer.typeTag()});
}

CopyRoad::~CopyRoad() {
    // A transfer ended by a failure elsewhere (its reading, most often, or Cancel): the open
    // transaction is given up, and the rows of one whose commit was asked and done are
    // committed, so they are counted and listed all the same.
    if (!session_) return;
    session_->abandon();
    if (!committing_.outcome.valid()) return;
    try {
        const CopyOutcome committed = committing_.outcome.get();
        if (committed.unknown) writer_.destination().setCommitOutcomeUnknown(true);
        if (!committed.written) return;
        for (Group& group : committing_.groups) {
            if (!group.outcome.get().written) continue;
            for (const Rowset& rowset : group.rowsets) acceptWritten(rowset);
        }
    } catch (...) {
        // The transfer fails already; its own failure is the one reported.
    }
}

std::vector<ColumnBuffer>& CopyRoad::nextBuffers() {
    if (!next_) next_ = takeSet();
    return sets_[*next_];
}

std::vector<ColumnBuffer> CopyRoad::freshSet() const {
    std::vector<ColumnBuffer> set;
    set.reserve(shape_.size());
    for (const BufferShape& buffer : shape_) set.emplace_back(buffer.rows, buffer.width, buffer.typeTag);
    return set;
}

size_t CopyRoad::takeSet() {
    if (freeSets_.empty()) {
        sets_.push_back(freshSet());
        return sets_.size() - 1;
    }
    const size_t set = freeSets_.back();
    freeSets_.pop_back();
    return set;
}

void CopyRoad::releaseSet(size_t set) {
    // Buffers widened for long values are filled again by the next rows rather than made anew,
    // unless they hold more than a transaction may (a row that large comes seldom).
    if (heldBytes(sets_[set]) > transactionBytes_) sets_[set] = freshSet();
    freeSets_.push_back(set);
}

void CopyRoad::add(int32_t rows) {
    const Rowset rowset{next_ ? *next_ : takeSet(), rows};
    next_.reset();
    if (!session_) return writeByStatement(rowset);
    std::string encoded = session_->emptyBlock();
    const std::optional<CopySession::Format> format = encode(encoded, sets_[rowset.set], rows);
    if (!format) {
        // A value COPY cannot carry (cut short, or no text of its type): what came before goes
        // first, committed, then this row set by statement.
        commitTransaction();
        settle(committing_);
        return writeByStatement(rowset);
    }
    // One COPY carries one form and up to its bytes, one transaction up to its bytes: a row set
    // that would take either past them starts the next one (alone when it is larger itself).
    const size_t bytes = heldBytes(sets_[rowset.set]);
    const bool nextGroup =
        !gathering_.rowsets.empty() && (*format != groupFormat_ || gatheringBytes_ + bytes > groupBytes_);
    const bool nextTransaction = open_.bytes > 0 && open_.bytes + bytes > transactionBytes_;
    if (nextGroup || nextTransaction) {
        endGroup();
        if (nextTransaction || open_.rows >= commitRows_) commitTransaction();
        if (!session_) return writeByStatement(rowset);
    }
    groupFormat_ = *format;
    session_->put(std::move(encoded), *format);
    gathering_.rowsets.push_back(rowset);
    gatheringBytes_ += bytes;
    open_.rows += rows;
    open_.bytes += bytes;
    // Row sets come mostly alike: where one more like this one would not fit, the group (and
    // the transaction) ends now rather than after the next is read, which frees their buffers a
    // row set sooner.
    const bool transactionFull = open_.bytes + bytes > transactionBytes_;
    if (gatheringBytes_ + bytes <= groupBytes_ && !transactionFull) return;
    endGroup();
    // A transaction is committed at the end of the group that brings it to the commit count.
    if (open_.rows >= commitRows_ || transactionFull) commitTransaction();
}

std::optional<CopySession::Format> CopyRoad::encode(std::string& out, const std::vector<ColumnBuffer>& set,
                                                    int32_t rows) const {
    if (format_ == CopySession::Format::Binary && appendBinaryCopyRows(out, set, rows, session_->columnTypes()))
        return CopySession::Format::Binary;
    if (appendCopyRows(out, set, rows)) return CopySession::Format::Text;
    return std::nullopt;
}

void CopyRoad::finish() {
    if (session_) commitTransaction();
    settle(committing_);
}

void CopyRoad::endGroup() {
    if (gathering_.rowsets.empty()) return;
    gathering_.outcome = session_->end();
    open_.groups.push_back(std::move(gathering_));
    gathering_ = Group{};
    gatheringBytes_ = 0;
}

void CopyRoad::commitTransaction() {
    endGroup();
    if (open_.groups.empty()) return;
    // The transaction before is settled first: what its outcome tells (a lost session, most
    // often) holds for this one, which the server has not committed yet.
    settle(committing_);
    // Rolled back by the settling, its rows written by statement.
    if (open_.groups.empty()) return;
    Transaction ended = std::exchange(open_, Transaction{});
    if (!session_) {
        // The road closed and its session gave these rows up: they go by statement.
        for (const Group& group : ended.groups) {
            for (const Rowset& rowset : group.rowsets) writeByStatement(rowset);
        }
        return;
    }
    ended.outcome = session_->commit();
    committing_ = std::move(ended);
}

void CopyRoad::settle(Transaction& transaction) {
    if (transaction.groups.empty()) return;
    Transaction settled = std::exchange(transaction, Transaction{});
    const CopyOutcome committed = settled.outcome.get();
    if (committed.unknown) endInDoubt(committed);
    std::vector<bool> written;
    bool refused = !committed.written;
    bool rowsOwnReason = isRowRefusalState(committed.state);
    for (Group& group : settled.groups) {
        const CopyOutcome outcome = group.outcome.get();
        written.push_back(committed.written && outcome.written);
        refused = refused || !outcome.written;
        rowsOwnReason = rowsOwnReason || (!outcome.written && isRowRefusalState(outcome.state));
    }
    // A refusal for no reason of the rows' own (a lost session, most often) closes the road. A
    // group refused for its rows rolls the whole transaction back: its row sets, and those of
    // the others, go again by statement, which writes every row once and refuses the bad ones.
    if (refused && !rowsOwnReason) close();
    // The refused rows go again on the destination's own session, where a row whose key a COPY
    // of the open transaction holds would wait for that transaction, whose commit only this
    // thread asks: the open transaction is rolled back first, and its row sets go by statement
    // after these.
    const Transaction undone = refused && session_ ? rollBackOpen() : Transaction{};
    RoadUse& use = writer_.roadUse();
    if (committed.written) ++use.copyTransactions;
    for (size_t i = 0; i < settled.groups.size(); ++i) {
        if (written[i]) ++use.copyGroups;
        for (const Rowset& rowset : settled.groups[i].rowsets) {
            if (written[i]) {
                acceptWritten(rowset);
            } else {
                writeByStatement(rowset);
            }
        }
    }
    for (const Group& group : undone.groups) {
        for (const Rowset& rowset : group.rowsets) writeByStatement(rowset);
    }
}

CopyRoad::Transaction CopyRoad::rollBackOpen() {
    endGroup();
    if (open_.groups.empty()) return {};
    Transaction undone = std::exchange(open_, Transaction{});
    // Whatever the session answers, the server keeps none of these rows; a session lost shows at
    // the next COPY, which closes the road.
    session_->rollback().wait();
    return undone;
}

void CopyRoad::endInDoubt(const CopyOutcome& outcome) {
    close();
    DbConnection& destination = writer_.destination();
    destination.setCommitOutcomeUnknown(true);
    destination.setErrorText(outcome.message);
    raiseError(ErrorCode::SqlError);
}

void CopyRoad::acceptWritten(const Rowset& rowset) {
    std::vector<ColumnBuffer>& buffers = sets_[rowset.set];
    writer_.acceptWritten(rowset.rows);
    record_(buffers, rowset.rows, writer_.statuses(rowset.rows), writer_.reasons(rowset.rows), rowset.rows);
    releaseSet(rowset.set);
}

void CopyRoad::writeByStatement(const Rowset& rowset) {
    std::vector<ColumnBuffer>& buffers = sets_[rowset.set];
    const int64_t affected = writer_.write(buffers, rowset.rows);
    record_(buffers, rowset.rows, writer_.statuses(rowset.rows), writer_.reasons(rowset.rows), affected);
    releaseSet(rowset.set);
}

void CopyRoad::close() {
    // The session's sender gives up what was queued after the last commit asked, and rolls
    // back the transaction it was sending.
    session_.reset();
}

}  // namespace vumo
