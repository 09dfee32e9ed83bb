#include "chosen_transfer.h"

#include <sqlext.h>

#include "db_connection.h"
#include "long_columns_last.h"
#include "progress_notifier.h"
#include "reading_beside_writes.h"
#include "record_files.h"
#include "row_writer.h"
#include "source_count.h"
#include "statement_results.h"
#include "transfer_commits.h"
#include "vumo_error.h"

namespace vumo {
namespace {

// The control result's buffers, each at once a result column of the control statement and
// a parameter of the source statement: a fetched control row is the source's parameters.
std::vector<ColumnBuffer> bindControlToSource(QueryObject& control, QueryObject& source,
                                              std::vector<ColumnDescription>& columns) {
    columns = control.describeResultColumns();
    if (columns.empty()) raiseError(ErrorCode::CannotGetColumnInfo);
    std::vector<ColumnBuffer> buffers = makeColumnBuffers(1, columns, control.owner().dataTypes());
    for (size_t i = 0; i < buffers.size(); ++i) {
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        control.bindColumn(number, buffers[i]);
        source.bindInputParameter(number, buffers[i], columns[i]);
    }
    return buffers;
}

}  // namespace

int32_t chosenTransfer(const ChosenTransferRequest& request) {
    const TransferRequest& transfer = request.transfer;
    const std::optional<int32_t> counted = countSourceRows(request.control, request.controlStatement);
    if (counted && *counted == 0) return 0;
    transfer.okCount = 0;
    transfer.badCount = 0;
    const TransferProgress progress(counted.value_or(0));

    std::unique_ptr<QueryObject> source = transfer.reader.newStatement();
    std::unique_ptr<QueryObject> destination = transfer.writer.newStatement();
    std::unique_ptr<QueryObject> control = request.control.newStatement();
    const std::optional<ReorderedSelect> reordered =
        moveLongColumnsLast(transfer.reader, source->handle(), transfer.readStatement);
    prepareReadBesideWrites(*control, transfer.writer);
    prepareReadBesideWrites(*source, transfer.writer);
    if (control->execDirectCommitted(request.controlStatement) < 0) raiseError(ErrorCode::SqlError);
    source->prepare(reordered ? reordered->text : transfer.readStatement);
    requireOneMarkerPerColumn(transfer.writeStatement, source->resultColumnCount());
    const std::vector<ColumnDescription> parameters = destination->describeWriteParameters(transfer.writeStatement);
    destination->prepare(transfer.writeStatement);
    std::vector<ColumnDescription> controlColumns;
    const std::vector<ColumnBuffer> controlBuffers = bindControlToSource(*control, *source, controlColumns);
    SingleRowBinding binding =
        bindSingleRows(*source, *destination, parameters, reordered ? reordered->order : std::vector<int>{});

    // The control cursor stays open for the whole transfer; the source's for one row.
    TransferCommits commits(transfer.writer, readsOnDestination(request.control, transfer.writer) ||
                                                 readsOnDestination(transfer.reader, transfer.writer));
    RowWriter writer(*source, *destination, transfer.writeStatement, commits, binding);
    writeRecordHeaders(binding.columns);
    progress.start();
    int32_t handled = 0;
    for (;;) {
        stopWhenCancelled(transfer.writer);
        if (control->fetch() == SQL_NO_DATA) break;
        // A control row whose source query fails or finds no row is passed over.
        if (executePrepared(*source) < 0 || source->fetch() == SQL_NO_DATA) {
            SQLFreeStmt(source->handle(), SQL_CLOSE);
            continue;
        }
        writer.writeAndRecord(transfer.okCount, transfer.badCount);
        progress.advance(++handled);
        SQLFreeStmt(source->handle(), SQL_CLOSE);
    }
    writeRecordFooters();
    progress.finish();
    return handled;
}

}  // namespace vumo
