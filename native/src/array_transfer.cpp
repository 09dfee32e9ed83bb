#include "array_transfer.h"

#include <sqlext.h>

#include <algorithm>

#include "db_connection.h"
#include "progress_notifier.h"
#include "record_files.h"
#include "row_transfer.h"
#include "rowset_writer.h"
#include "source_count.h"
#include "odbc/sql_types.h"
#include "transfer_commits.h"
#include "vumo_error.h"

namespace vumo {
namespace {

bool hasBinaryBuffer(const std::vector<ColumnBuffer>& buffers) {
    return std::any_of(buffers.begin(), buffers.end(),
                       [](const ColumnBuffer& b) { return b.typeTag() == -2 || b.typeTag() == -3; });
}

bool hasLongColumn(const std::vector<ColumnDescription>& columns) {
    return std::any_of(columns.begin(), columns.end(), [](const ColumnDescription& c) { return odbc::isLongType(c.sqlType); });
}

}  // namespace

int32_t arrayTransfer(const TransferRequest& request) {
    request.okCount = 0;
    request.badCount = 0;
    const std::optional<int32_t> counted = countSourceRows(request.reader, request.readStatement);
    if (counted && *counted == 0) return 0;
    const int32_t batchRows = counted && *counted <= kTransferBatchRows ? *counted : kTransferBatchRows;
    const TransferProgress progress(counted && *counted > kTransferBatchRows ? *counted : 0);

    std::unique_ptr<QueryObject> source = request.reader.newStatement();
    std::unique_ptr<QueryObject> destination = request.writer.newStatement();
    std::vector<SQLUSMALLINT> fetchStatuses(static_cast<size_t>(batchRows));
    SQLULEN fetched = 0;
    std::vector<ColumnDescription> parameters = destination->describeWriteParameters(request.writeStatement);

    source->setRowArrayMode(batchRows, fetchStatuses.data(), &fetched);
    source->execDirectPlain(request.readStatement);
    std::vector<ColumnDescription> columns = source->describeResultColumns();
    if (columns.empty()) raiseError(ErrorCode::CannotGetColumnInfo);
    requireOneMarkerPerColumn(request.writeStatement, columns.size());
    if (hasLongColumn(columns)) {
        source.reset();
        destination.reset();
        return rowTransfer(request);
    }
    std::vector<ColumnBuffer> buffers = makeColumnBuffers(batchRows, columns, request.reader.dataTypes());
    for (size_t i = 0; i < buffers.size(); ++i) source->bindColumn(static_cast<SQLUSMALLINT>(i + 1), buffers[i]);

    TransferCommits commits(request.writer);
    const bool oneRowPerExecution = !request.writer.bindsBinaryParameterArraysWhole() && hasBinaryBuffer(buffers);
    RowsetWriter writer(*destination, request.writeStatement, buffers, std::move(parameters), columns, batchRows,
                        commits, oneRowPerExecution);
    std::vector<const ColumnBuffer*> views;
    for (const ColumnBuffer& buffer : buffers) views.push_back(&buffer);

    progress.start();
    writeRecordHeaders(columns);
    int64_t total = 0;
    while (source->fetch() != SQL_NO_DATA) {
        const auto rows = static_cast<int32_t>(fetched);
        if (rows <= 0) continue;
        const int64_t affected = writer.write(rows);
        const int32_t written =
            recordBatch(RowBatch{writer.statuses(rows), views, columns, {}, writer.reasons(rows)});
        request.okCount += written;
        request.badCount += rows - written;
        total += affected;
        progress.advance(static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)));
    }
    writeRecordFooters();
    progress.finish();
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

}  // namespace vumo
