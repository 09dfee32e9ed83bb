#include "sync/overlapped_update.h"

#include "ado/cancellation.h"
#include "aliases/vumo_link.h"
#include "automation/vb_text.h"
#include "base/engine_services.h"
#include "routing/link_statements.h"
#include "sqltext/identifiers.h"
#include "sync/side_reading.h"
#include "sync/sync_statements.h"
#include "sync/sync_templates.h"

#include <algorithm>
#include <array>

namespace zelk {
namespace statements = sync_statements;
namespace {

// The name by which the parts read the differing rows' table in the order they were written;
// a source column of that name would hide it.
constexpr std::string_view kRowOrder = "_rowid_";

bool hidesRowOrder(const std::string& column) {
    static constexpr std::array<std::string_view, 3> kRowIdNames = {"rowid", "_rowid_", "oid"};
    const std::string name = sqltext::unquoteName(column);
    return std::any_of(kRowIdNames.begin(), kRowIdNames.end(),
                       [&](std::string_view hidden) { return automation::equalsNoCase(name, hidden); });
}

}  // namespace

bool OverlappedUpdate::Suits(AliasLookup& aliases, StatementRunner& runner, const ParsedSyncPair& pair) {
    // The target's own connection, which the walk reads it on, tells the same server as the link.
    const SqlDialect target = ConnectSide(aliases, runner, pair.targetTable).dialect;
    if (target != SqlDialect::PostgreSql && target != SqlDialect::MariaDb) return false;
    return std::none_of(pair.sourceColumns.begin(), pair.sourceColumns.end(), hidesRowOrder);
}

OverlappedUpdate::OverlappedUpdate(AliasLookup& aliases, StatementRunner& runner, EngineLog& log,
                                   const ParsedSyncPair& pair, std::string targetAlias)
    : aliases_(aliases), runner_(runner), log_(log), pair_(pair), targetAlias_(std::move(targetAlias)) {}

OverlappedUpdate::~OverlappedUpdate() { stopAndJoin(); }

void OverlappedUpdate::PartCommitted(std::int64_t rows) {
    enqueue(rows, false);
    const std::scoped_lock lock(mutex_);
    if (failure_) std::rethrow_exception(failure_);
}

void OverlappedUpdate::WalkCommitted(std::int64_t rows) {
    if (rows > queuedRows_) enqueue(rows, true);
}

std::int64_t OverlappedUpdate::Finish(std::int64_t rows) {
    if (rows > queuedRows_) enqueue(rows, true);
    if (parts_.empty()) return 0;
    waitForParts();
    stopAndJoin();
    if (failure_) std::rethrow_exception(failure_);
    for (const std::string& line : TransferOutcomeLines(writeSql_, ok_, failed_)) log_.LogProgress(line);
    return written_;
}

std::optional<std::int64_t> OverlappedUpdate::Abandon() noexcept {
    stopAndJoin();
    if (!begun_) return std::nullopt;
    try {
        log_.LogProgress(TransferFailureLine(writeSql_, ok_, commitOutcomeUnknown_));
    } catch (...) {
        // the failure that ended the run is what the caller is told
    }
    return ok_;
}

// The rows after the parts before, up to the count (the last part: to the table's end); the
// whole table when it is the only part, so that a run of one part writes as it always did. A
// part that has not begun is taken back, and its rows go with these.
void OverlappedUpdate::enqueue(std::int64_t upTo, bool last) {
    std::int64_t after = queuedRows_;
    {
        const std::scoped_lock lock(mutex_);
        if (!pending_.empty()) {
            after = pending_.back()->after;
            pending_.pop_back();
        }
    }
    std::string read = ExpandTemplate(statements::kSourceUnlikeValues, pair_);
    const std::string order = "s." + std::string(kRowOrder);
    if (after > 0 || !last) read += "WHERE " + order + " > " + std::to_string(after);
    if (!last) read += " AND " + order + " <= " + std::to_string(upTo);
    std::string write = ExpandTemplate(statements::kUpdateTargetRow, pair_);
    Part part{PrepareNativeTransfer(aliases_, runner_, write, read, targetAlias_), after};
    queuedRows_ = upTo;

    const std::scoped_lock lock(mutex_);
    if (writeSql_.empty()) writeSql_ = part.sides.write.sql;
    if (failure_) return;
    parts_.push_back(std::move(part));
    pending_.push_back(&parts_.back());
    if (!writer_.joinable()) writer_ = std::thread(&OverlappedUpdate::writeParts, this, ado::currentCancellation());
    changed_.notify_all();
}

void OverlappedUpdate::writeParts(std::shared_ptr<ado::Cancellation> cancellation) {
    // The caller's cancellation reaches the parts as it reaches the caller's own statements.
    const ado::CancellationScope scope(std::move(cancellation));
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
        if (pending_.empty()) return;
        Part& part = *pending_.front();
        pending_.pop_front();
        busy_ = true;
        begun_ = true;
        const std::int64_t okBefore = ok_;
        lock.unlock();

        std::int32_t ok = 0, failed = 0;
        std::int64_t moved = 0;
        std::exception_ptr failure;
        bool commitOutcomeUnknown = false;
        const NativeTransferSides& sides = part.sides;
        try {
            moved = sides.writeLink->FastDataTransfer(sides.write.sql, *sides.writeLink, sides.read.sql,
                                                      *sides.readLink, ok, failed);
        } catch (const TransferFailure& partFailure) {
            commitOutcomeUnknown = partFailure.CommitOutcomeUnknown();
            failure = std::make_exception_ptr(partFailure.AfterEarlierRows(okBefore));
        } catch (...) {  // any failure is kept, to be raised again where it is awaited
            failure = std::current_exception();
        }

        lock.lock();
        busy_ = false;
        ok_ += ok;
        failed_ += failed;
        written_ += moved;
        if (failure) {
            failure_ = failure;
            commitOutcomeUnknown_ = commitOutcomeUnknown;
            pending_.clear();
        }
        changed_.notify_all();
        if (failure_) return;
    }
}

void OverlappedUpdate::waitForParts() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failure_ || (pending_.empty() && !busy_); });
}

void OverlappedUpdate::stopAndJoin() noexcept {
    {
        const std::scoped_lock lock(mutex_);
        stopping_ = true;
        pending_.clear();
        changed_.notify_all();
    }
    if (writer_.joinable()) writer_.join();
}

}  // namespace zelk
