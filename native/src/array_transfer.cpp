/*
 * Moves the rows of a read statement into a write statement, trying the cheapest road first. The
 * rows are counted; a known empty source ends the work, and the attached road may then take the
 * whole transfer. Otherwise the reader, either SQLite's own interface or the driver, fills column
 * buffers that a BulkWriter's sink hands out and takes back, one row set per turn. Results with a
 * long column leave that loop for gathered row sets or, where the writer cannot carry long values
 * in them, for rowTransfer. The columns must be described and checked before writing begins.
 */
#include "array_transfer.h"

#include <sqlext.h>

#include <algorithm>

#include "attached_transfer.h"
#include "bulk_writer.h"
#include "db_connection.h"
#include "gathered_rows.h"
#include "odbc/sql_types.h"
#include "progress_notifier.h"
#include "query_object.h"
#include "reading_beside_writes.h"
#include "record_files.h"
#include "row_transfer.h"
#include "source_count.h"
#include "sqlite_file.h"
#include "sqlite_file_road.h"
#include "sqlite_source.h"
#include "transfer_roads.h"
#include "transfer_source_columns.h"
#include "vumo_error.h"

namespace vumo {
namespace {

// The source's rows read through SQLite's own interface where the reader is a SQLite file that
// the transfer does not write into.
std::unique_ptr<SqliteSource> openFileSource(const TransferRequest& request) {
    // Null means that the driver reads the rows instead.
    if (!roadSettings().sqliteSource || !request.reader.isSqliteDriver()) return nullptr;
    // With a SQLite file as destination, the source file must be identified and proven to be
    // another one; an unknown source location counts as a refusal.
    if (const std::optional<SqliteFileLocation> written = sqliteFileOf(request.writer)) {
        const std::optional<SqliteFileLocation> read = sqliteFileToRead(request.reader);
        if (!read || isSameFile(read->path, written->path)) return nullptr;
    }
    return SqliteSource::open(request.reader, request.readStatement);
}

// A result with a long column, read a row at a time (long values whole) and written in row
// sets by the same roads. It stands for the row path: its result is the rows read, and it
// reports progress as the row path does, for every counted total.
int32_t gatheredTransfer(const TransferRequest& request, QueryObject& source, SqliteSource* file,
                         std::unique_ptr<QueryObject> destination, std::vector<ColumnDescription> parameters,
                         std::vector<ColumnDescription>& columns, const std::optional<int32_t>& counted) {
    const TransferProgress progress(counted.value_or(0));
    std::vector<SQLUSMALLINT> status(1);
    SQLULEN fetched = 0;
    // One row per fetch, since addCurrentRow takes a single current row from the source.
    if (!file) source.setRowArrayMode(1, status.data(), &fetched);
    GatheredRows gathered(columns, request.reader.dataTypes(), kTransferBatchRows);
    BulkWriter bulk(request, std::move(destination), std::move(parameters), columns, gathered.shape(),
                    kTransferBatchRows, !counted || *counted > kTransferBatchRows,
                    readsOnDestination(request.reader, request.writer));

    progress.start();
    writeRecordHeaders(columns);
    int32_t total = 0;
    for (;;) {
        stopWhenCancelled(request.writer);
        if (file) {
            if (!file->next()) break;
            gathered.addCurrentRow(*file);
        } else {
            if (source.fetch() == SQL_NO_DATA) break;
            gathered.addCurrentRow(source);
        }
        progress.advance(++total);
        gathered.sendTo(bulk.sink());
    }
    // The end of the source is announced explicitly, because the last rows seldom fill a whole row
    // set.
    gathered.sendTo(bulk.sink(), true);
    bulk.finish();
    if (file) lastRoadUse().readFromFile = total;
    writeRecordFooters();
    progress.finish();
    return total;
}

}  // namespace

int32_t arrayTransfer(const TransferRequest& request) {
    // Reset before the early returns, so that an empty source does not leave the counts of an
    // earlier run in the request.
    request.okCount = 0;
    request.badCount = 0;
    lastRoadUse() = {};
    // Into a SQLite file the rows may go inside SQLite, where no description is needed.
    const std::optional<CountedSource> counting =
        sqliteFileOf(request.writer) ? std::nullopt
                                     : describeCountedSqliteSource(request.reader, request.readStatement);
    // No value means the total is unknown, which is different from zero: an unknown total goes on
    // as if there were many rows.
    const std::optional<int32_t> counted =
        counting ? counting->rows : countSourceRows(request.reader, request.readStatement);
    if (counted && *counted == 0) return 0;
    // No value here means the attached road declined and kept no rows, so reading from the start
    // duplicates nothing. A cancel leaves it as an exception instead.
    if (const std::optional<int32_t> attached = attachedTransfer(request, counted)) return *attached;
    // A count of 120 gives buffers of 120 rows; 1,201 or an unknown count gives
    // kTransferBatchRows. Zero has already returned above.
    const int32_t batchRows = counted && *counted <= kTransferBatchRows ? *counted : kTransferBatchRows;

    std::unique_ptr<QueryObject> source = request.reader.newStatement();
    std::unique_ptr<QueryObject> destination = request.writer.newStatement();
    std::vector<SQLUSMALLINT> fetchStatuses(static_cast<size_t>(batchRows));
    SQLULEN fetched = 0;
    std::vector<ColumnDescription> parameters = destination->describeWriteParameters(request.writeStatement);

    // From a SQLite file the driver only describes the result; SQLite's own interface reads it.
    std::unique_ptr<SqliteSource> file = openFileSource(request);
    if (file) {
        source->prepare(request.readStatement);
    } else {
        source->setRowArrayMode(batchRows, fetchStatuses.data(), &fetched);
        prepareReadBesideWrites(*source, request.writer);
        source->execDirectPlain(request.readStatement);
    }
    std::vector<ColumnDescription> columns = source->describeResultColumns();
    if (columns.empty()) raiseError(ErrorCode::CannotGetColumnInfo);
    checkWriteAgainstSource(request.writeStatement, columns, request.reader.dataTypes());
    // The description made while counting is reused only if the driver now describes the same
    // columns; otherwise the source is described afresh.
    if (counting && counting->described == columns) {
        columns = counting->columns;
    } else {
        describeTransferSource(request.reader, *source, request.readStatement, columns);
    }
    if (hasLongColumn(columns)) {
        if (carriesLongValuesInRowsets(request.writer))
            return gatheredTransfer(request, *source, file.get(), std::move(destination), std::move(parameters),
                                    columns, counted);
        // rowTransfer receives only the request and starts over, so the statements and the file
        // reader opened here are released first.
        file.reset();
        source.reset();
        destination.reset();
        return rowTransfer(request);
    }
    std::vector<ColumnBuffer> buffers = makeColumnBuffers(batchRows, columns, request.reader.dataTypes());
    // A total that fits in one row set is passed as 0, unlike in gatheredTransfer, which passes
    // every counted total.
    const TransferProgress progress(counted && *counted > kTransferBatchRows ? *counted : 0);
    BulkWriter bulk(
        request, std::move(destination), std::move(parameters), columns, buffers, batchRows,
        !counted || *counted > kTransferBatchRows, readsOnDestination(request.reader, request.writer),
        [&](int64_t affected) { progress.advance(static_cast<int32_t>(std::min<int64_t>(affected, INT32_MAX))); });

    progress.start();
    writeRecordHeaders(columns);
    const std::vector<ColumnBuffer>* bound = nullptr;
    int64_t readFromFile = 0;
    for (;;) {
        stopWhenCancelled(request.writer);
        std::vector<ColumnBuffer>& set = bulk.sink().nextBuffers();
        int32_t rows = 0;
        if (file) {
            rows = file->fill(set);
            if (rows == 0) break;
            readFromFile += rows;
        } else {
            // Binding is repeated only when the sink hands out a different set than last time;
            // without it the driver would fetch into the earlier buffers. ODBC numbers columns
            // from 1, so set[0] is bound as column 1.
            if (&set != bound) {
                for (size_t i = 0; i < set.size(); ++i) source->bindColumn(static_cast<SQLUSMALLINT>(i + 1), set[i]);
                bound = &set;
            }
            if (source->fetch() == SQL_NO_DATA) break;
            // The driver stores the size of the row set in fetched: with sets of 500, a source of
            // 1,201 rows gives 500, 500 and 201.
            rows = static_cast<int32_t>(fetched);
        }
        if (rows > 0) bulk.sink().add(rows);
    }
    bulk.finish();
    lastRoadUse().readFromFile = readFromFile;
    writeRecordFooters();
    progress.finish();
    // Read after finish, as the result is what the writer counted as affected and not the rows
    // read; larger totals are capped at INT32_MAX.
    return static_cast<int32_t>(std::min<int64_t>(bulk.affected(), INT32_MAX));
}

}  // namespace vumo
