#include "copy_set_update.h"

#include "automation/vb_text.h"
#include "copy_binary.h"
#include "copy_text.h"
#include "db_connection.h"
#include "plain_insert.h"
#include "set_update.h"
#include "transfer_roads.h"
#include "write_target_check.h"

namespace vumo {
namespace {

// The outcome of each, once the server has answered; the first refusal, or none.
std::optional<CopyOutcome> firstRefusal(std::vector<std::future<CopyOutcome>>& outcomes) {
    std::optional<CopyOutcome> refusal;
    for (std::future<CopyOutcome>& outcome : outcomes) {
        CopyOutcome answered = outcome.get();
        if (!answered.written && !refusal) refusal = std::move(answered);
    }
    outcomes.clear();
    return refusal;
}

// A session kept from an earlier transfer of the same update that still serves; else a new
// one, its staging table made. The staging table of the ODBC session's set update is made on
// the second session instead: its name, and the UPDATE joined with it, of the table as that
// session reaches it.
std::unique_ptr<StagingSession> stagingSession(DbConnection& destination, const PlainUpdate& update,
                                               MomentKeys& momentKeys) {
    std::vector<std::string> columns = update.setColumns;
    columns.insert(columns.end(), update.keyColumns.begin(), update.keyColumns.end());
    const std::string columnList = automation::Join(columns, ", ");
    const std::string key = update.table + " (" + columnList + ") " + automation::Join(update.keyColumns, ", ");
    std::unique_ptr<StagingSession> kept = std::move(destination.keptStagingSession());
    if (kept && kept->update == key && kept->session->servesAgain(destination, update.table, columnList)) return kept;
    kept.reset();
    const std::string staging = StagingTable(destination, update, momentKeys).name();
    std::unique_ptr<CopySession> session = CopySession::openBeside(destination, update.table, columnList, staging);
    if (!session) return nullptr;
    PlainUpdate reached = update;
    reached.table = session->table();
    std::string apply = StagingTable(destination, reached, momentKeys).applyStatement();
    // The columns take the target's own types, as the single UPDATE would convert to them. A
    // row set that names a key twice is refused by the key's index, and goes row by row.
    std::vector<std::future<CopyOutcome>> made;
    made.push_back(session->run("CREATE TEMPORARY TABLE " + staging + " ON COMMIT DELETE ROWS AS SELECT " + columnList +
                                " FROM " + reached.table + " WHERE 1 = 0"));
    made.push_back(session->run("CREATE UNIQUE INDEX tarnwick_update_rows_key ON " + staging + " (" +
                                automation::Join(update.keyColumns, ", ") + ")"));
    made.push_back(session->commit());
    if (firstRefusal(made)) return nullptr;
    return std::make_unique<StagingSession>(StagingSession{key, std::move(session), std::move(apply)});
}

}  // namespace

std::unique_ptr<CopySetUpdate> CopySetUpdate::open(DbConnection& destination, const PlainUpdate& update,
                                                   MomentKeys& momentKeys, const std::vector<ColumnBuffer>& shape,
                                                   const std::vector<ColumnDescription>& parameters) {
    if (!destination.isPostgresDriver() || shape.size() != update.setColumns.size() + update.keyColumns.size() ||
        parameters.size() < shape.size())
        return nullptr;
    for (size_t i = 0; i < shape.size(); ++i)
        if (!copyCarries(shape[i], parameters[i])) return nullptr;
    std::unique_ptr<StagingSession> staging = stagingSession(destination, update, momentKeys);
    if (!staging) return nullptr;
    const bool binary = copiesInBinary(shape, staging->session->columnTypes());
    return std::make_unique<CopySetUpdate>(destination, std::move(staging), binary);
}

CopySetUpdate::CopySetUpdate(DbConnection& destination, std::unique_ptr<StagingSession> staging, bool binary)
    : destination_(destination), staging_(std::move(staging)), session_(*staging_->session), binary_(binary) {}

// A session whose sets were all applied or undone is idle, its staging table empty: the
// destination's connection keeps it for its next transfer.
CopySetUpdate::~CopySetUpdate() {
    if (!pending_) destination_.keptStagingSession() = std::move(staging_);
}

bool CopySetUpdate::write(std::vector<ColumnBuffer>& buffers, int32_t rows, int64_t& affected) {
    return beginSets() && addSet(buffers, rows) && applySets(affected);
}

// The staging table is empty: its rows went at the last commit or rollback.
bool CopySetUpdate::beginSets() {
    pending_ = true;
    rowsOwnReason_ = false;
    copying_.reset();
    copies_.clear();
    return true;
}

void CopySetUpdate::endCopy() {
    if (copying_) copies_.push_back(session_.end());
    copying_.reset();
}

bool CopySetUpdate::addSet(std::vector<ColumnBuffer>& buffers, int32_t rows) {
    std::string encoded = session_.emptyBlock();
    std::optional<CopySession::Format> format;
    if (binary_ && appendBinaryCopyRows(encoded, buffers, rows, session_.columnTypes()))
        format = CopySession::Format::Binary;
    else if (appendCopyRows(encoded, buffers, rows))
        format = CopySession::Format::Text;
    if (!format) {
        // A value no COPY carries (cut short, no text of its type): a reason of its row's own.
        // The group is undone, and its sets go again by themselves.
        endCopy();
        session_.rollback().get();
        firstRefusal(copies_);
        pending_ = false;
        rowsOwnReason_ = true;
        return false;
    }
    // One COPY carries one form.
    if (copying_ && *copying_ != *format) endCopy();
    copying_ = format;
    session_.put(std::move(encoded), *format);
    return true;
}

bool CopySetUpdate::applySets(int64_t& affected) {
    endCopy();
    // The rows are written for the destination's connection: once its own session is gone,
    // none are applied here either, and the sets go again on that connection, which ends the
    // transfer as a write on a lost session does.
    if (destination_.isLost(true)) {
        session_.rollback().get();
        firstRefusal(copies_);
        pending_ = false;
        rowsOwnReason_ = false;
        return false;
    }
    std::future<CopyOutcome> applied = session_.run(staging_->apply);
    std::future<CopyOutcome> committed = session_.commit();
    std::optional<CopyOutcome> refusal = firstRefusal(copies_);
    const CopyOutcome update = applied.get();
    const CopyOutcome commit = committed.get();
    if (!refusal && !update.written) refusal = update;
    if (!refusal && !commit.written) refusal = commit;
    pending_ = false;
    if (refusal) {
        rowsOwnReason_ = isRowRefusalState(refusal->state);
        return false;
    }
    affected += update.rows;
    return true;
}

}  // namespace vumo
