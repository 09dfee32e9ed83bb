#include "chosen_transfer.h"

#include <sqlext.h>

#include <algorithm>

#include "bulk_writer.h"
#include "db_connection.h"
#include "gathered_rows.h"
#include "progress_notifier.h"
#include "query_object.h"
#include "reading_beside_writes.h"
#include "record_files.h"
#include "source_count.h"
#include "statement_results.h"
#include "vumo_error.h"

namespace vumo {
namespace {

// The control rows, fetched in sets: each row's values are the source statement's parameters.
class ControlKeys {
public:
    ControlKeys(QueryObject& control, int32_t rowsPerFetch)
        : control_(control), statuses_(static_cast<size_t>(rowsPerFetch)) {
        control_.setRowArrayMode(rowsPerFetch, statuses_.data(), &fetched_);
    }

    // Describes and binds the control result after it was executed.
    void bind(int32_t rowsPerFetch) {
        columns_ = control_.describeResultColumns();
        if (columns_.empty()) raiseError(ErrorCode::CannotGetColumnInfo);
        buffers_ = makeColumnBuffers(rowsPerFetch, columns_, control_.owner().dataTypes());
        for (size_t i = 0; i < buffers_.size(); ++i) control_.bindColumn(static_cast<SQLUSMALLINT>(i + 1), buffers_[i]);
    }

    // The number of control rows of the next set; 0 at the end.
    int32_t fetch() { return control_.fetch() == SQL_NO_DATA ? 0 : static_cast<int32_t>(fetched_); }

    // Makes row of the set the source statement's parameters.
    void bindAsParameters(QueryObject& source, int32_t row) {
        for (size_t i = 0; i < buffers_.size(); ++i)
            source.bindInputParameter(static_cast<SQLUSMALLINT>(i + 1), buffers_[i], columns_[i], row);
    }

private:
    QueryObject& control_;
    std::vector<SQLUSMALLINT> statuses_;
    SQLULEN fetched_ = 0;
    std::vector<ColumnDescription> columns_;
    std::vector<ColumnBuffer> buffers_;
};

}  // namespace

int32_t chosenTransfer(const ChosenTransferRequest& request) {
    const TransferRequest& transfer = request.transfer;
    const std::optional<int32_t> counted = countSourceRows(request.control, request.controlStatement);
    if (counted && *counted == 0) return 0;
    transfer.okCount = 0;
    transfer.badCount = 0;
    lastRoadUse() = {};
    const TransferProgress progress(counted.value_or(0));

    std::unique_ptr<QueryObject> source = transfer.reader.newStatement();
    std::unique_ptr<QueryObject> destination = transfer.writer.newStatement();
    std::unique_ptr<QueryObject> control = request.control.newStatement();
    const int32_t keysPerFetch =
        request.control.canFetchRowArrays() ? std::min(counted.value_or(kTransferBatchRows), kTransferBatchRows) : 1;
    ControlKeys keys(*control, keysPerFetch);
    prepareReadBesideWrites(*control, transfer.writer);
    prepareReadBesideWrites(*source, transfer.writer);
    if (control->execDirectCommitted(request.controlStatement) < 0) raiseError(ErrorCode::SqlError);
    source->prepare(transfer.readStatement);
    requireOneMarkerPerColumn(transfer.writeStatement, source->resultColumnCount());
    std::vector<ColumnDescription> parameters = destination->describeWriteParameters(transfer.writeStatement);
    keys.bind(keysPerFetch);
    std::vector<ColumnDescription> columns = source->describeResultColumns();
    if (columns.empty()) raiseError(ErrorCode::CannotGetColumnInfo);
    describeBlobsAsLong(*source, columns);

    // The control cursor stays open for the whole transfer; the source's for one row.
    GatheredRows gathered(columns, transfer.reader.dataTypes(), kTransferBatchRows);
    BulkWriter bulk(
        transfer, std::move(destination), std::move(parameters), columns, gathered.shape(), kTransferBatchRows,
        !counted || *counted > kTransferBatchRows,
        readsOnDestination(request.control, transfer.writer) || readsOnDestination(transfer.reader, transfer.writer));
    writeRecordHeaders(columns);
    progress.start();
    int32_t handled = 0;
    for (int32_t fetched = keys.fetch(); fetched > 0; fetched = keys.fetch()) {
        for (int32_t row = 0; row < fetched; ++row) {
            stopWhenCancelled(transfer.writer);
            keys.bindAsParameters(*source, row);
            // A control row whose source query fails or finds no row is passed over.
            const bool found = executePrepared(*source) >= 0 && source->fetch() != SQL_NO_DATA;
            if (found) gathered.addCurrentRow(*source);
            SQLFreeStmt(source->handle(), SQL_CLOSE);
            if (!found) continue;
            progress.advance(++handled);
            gathered.sendTo(bulk.sink());
        }
    }
    gathered.sendTo(bulk.sink(), true);
    bulk.finish();
    writeRecordFooters();
    progress.finish();
    return handled;
}

}  // namespace vumo
