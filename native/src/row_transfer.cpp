#include "row_transfer.h"

#include <sqlext.h>

#include <algorithm>
#include <functional>

#include "db_connection.h"
#include "long_columns_last.h"
#include "moment_keys.h"
#include "progress_notifier.h"
#include "reading_beside_writes.h"
#include "record_files.h"
#include "row_writer.h"
#include "source_count.h"
#include "transfer_commits.h"
#include "transfer_roads.h"
#include "transfer_source_columns.h"
#include "vumo_error.h"

namespace vumo {
namespace {

// Into SQLite, where each commit is a write to disk, rows are committed in groups: SQLite
// undoes a refused row alone. A transfer that fails part-way commits the rows it wrote and
// counted before the failure goes on.
class RowGroups {
public:
    RowGroups(TransferCommits& commits, DbConnection& destination) : commits_(commits), destination_(destination) {
        if (destination.isSqliteDriver() && commits.ownsTransactions() && roadSettings().sqliteCommitGroups) {
            commits_.commitInGroups();
            rowsPerGroup_ = std::max(roadSettings().rowsPerGroup, 1);
        }
    }
    void rowWritten() {
        if (rowsPerGroup_ > 0 && ++rows_ % rowsPerGroup_ == 0) commits_.commitGroup();
    }
    void finish() {
        if (rowsPerGroup_ > 0) commits_.commitGroup();
    }
    // The transfer's own failure is the one reported, with its text, whatever the commit meets.
    void finishAfterFailure() noexcept {
        const std::string failure = destination_.errorText();
        try {
            finish();
        } catch (...) {
            // the transfer's own failure is the one reported
        }
        destination_.setErrorText(failure);
    }

private:
    TransferCommits& commits_;
    DbConnection& destination_;
    int32_t rowsPerGroup_ = 0;
    int64_t rows_ = 0;
};

// Whether the value that marker i (from 0, as written) takes is a date or timestamp, as the
// row's buffers hold it (order: the marker of each column; empty: the same number).
std::function<bool(size_t)> momentMarkers(const SingleRowBinding& binding, const std::vector<int>& order) {
    std::vector<bool> moments(binding.columns.size(), false);
    for (size_t i = 0; i < binding.columns.size(); ++i) {
        const size_t marker = i < order.size() ? static_cast<size_t>(order[i] - 1) : i;
        if (marker < moments.size() && binding.buffers[i])
            moments[marker] = MomentKeys::holdsMoment(*binding.buffers[i], binding.columns[i]);
    }
    return [moments](size_t marker) { return marker < moments.size() && moments[marker]; };
}

}  // namespace

int32_t rowTransfer(const TransferRequest& request) {
    request.okCount = 0;
    request.badCount = 0;
    const std::optional<int32_t> counted = countSourceRows(request.reader, request.readStatement);
    if (counted && *counted == 0) return 0;
    const TransferProgress progress(counted.value_or(0));

    std::unique_ptr<QueryObject> source = request.reader.newStatement();
    std::unique_ptr<QueryObject> destination = request.writer.newStatement();
    const std::optional<ReorderedSelect> reordered =
        moveLongColumnsLast(request.reader, source->handle(), request.readStatement);
    prepareReadBesideWrites(*source, request.writer);
    const std::string& readStatement = reordered ? reordered->text : request.readStatement;
    if (source->execDirectCommitted(readStatement) < 0) raiseError(ErrorCode::SqlError);
    std::vector<ColumnDescription> columns = source->describeResultColumns();
    if (columns.empty()) raiseError(ErrorCode::CannotGetColumnInfo);
    checkWriteAgainstSource(request.writeStatement, columns, request.reader.dataTypes());
    describeTransferSource(request.reader, *source, readStatement, columns);
    const std::vector<ColumnDescription> parameters = destination->describeWriteParameters(request.writeStatement);
    const std::vector<int> order = reordered ? reordered->order : std::vector<int>{};
    SingleRowBinding binding = singleRowBuffers(*source, std::move(columns));
    MomentKeys momentKeys(request.writer, request.writeStatement, momentMarkers(binding, order), 1);
    destination->prepare(momentKeys.statement());
    bindSingleRows(binding, *source, *destination, parameters, order, &momentKeys);

    TransferCommits commits(request.writer, readsOnDestination(request.reader, request.writer));
    RowWriter writer(*source, *destination, request.writeStatement, commits, binding, &momentKeys);
    RowGroups groups(commits, request.writer);
    writeRecordHeaders(binding.columns);
    progress.start();
    int32_t total = 0;
    try {
        for (;;) {
            stopWhenCancelled(request.writer);
            if (source->fetch() == SQL_NO_DATA) break;
            writer.writeAndRecord(request.okCount, request.badCount);
            groups.rowWritten();
            progress.advance(++total);
        }
    } catch (const VumoError&) {
        groups.finishAfterFailure();
        throw;
    }
    groups.finish();
    writeRecordFooters();
    progress.finish();
    return total;
}

}  // namespace vumo
