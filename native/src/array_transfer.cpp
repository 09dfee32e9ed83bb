#include "array_transfer.h"

#include <sqlext.h>

#include <algorithm>

#include "attached_transfer.h"
#include "commit_groups.h"
#include "copy_road.h"
#include "copy_text.h"
#include "db_connection.h"
#include "multi_row_insert.h"
#include "plain_insert.h"
#include "progress_notifier.h"
#include "reading_beside_writes.h"
#include "record_files.h"
#include "row_transfer.h"
#include "rowset_writer.h"
#include "set_update.h"
#include "source_count.h"
#include "sqlite_file_road.h"
#include "odbc/sql_types.h"
#include "transfer_commits.h"
#include "transfer_roads.h"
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

// COPY serves a plain INSERT into PostgreSQL in the transfer's own transactions (the
// destination in autocommit mode), when every column's values have a COPY text for their
// destination column and there is more than one row set (a single one goes as fast by one
// statement, without a second session).
std::unique_ptr<CopySession> openCopySession(const TransferRequest& request, const std::optional<PlainInsert>& insert,
                                             const std::vector<ColumnDescription>& parameters,
                                             const std::vector<ColumnBuffer>& buffers, bool severalRowsets) {
    if (!insert || !roadSettings().copy || !severalRowsets || !request.writer.isPostgresDriver() ||
        !request.writer.autocommit())
        return nullptr;
    for (size_t i = 0; i < buffers.size(); ++i) {
        if (!copyCarries(buffers[i], parameters[i])) return nullptr;
    }
    return CopySession::open(request.writer, *insert);
}

std::unique_ptr<MultiRowInsert> prepareMultiRowInsert(const TransferRequest& request,
                                                      const std::optional<PlainInsert>& insert,
                                                      const std::vector<ColumnDescription>& parameters,
                                                      const TransferCommits& commits, int32_t batchRows) {
    if (!insert || !roadSettings().multiRowInsert || !prefersMultiRowInsert(request.writer) ||
        !commits.carriesManyRows())
        return nullptr;
    return MultiRowInsert::prepare(request.writer, *insert, parameters, batchRows);
}

// The staging table of a plain UPDATE, made while the destination still commits each
// statement by itself (a transfer's own transactions that roll back would take it along).
std::unique_ptr<StagingTable> makeStagingTable(const TransferRequest& request, bool readsOnDestination) {
    if (!roadSettings().setUpdate || readsOnDestination || !request.writer.autocommit()) return nullptr;
    const std::optional<PlainUpdate> update = parsePlainUpdate(request.writeStatement);
    return update ? StagingTable::make(request.writer, *update) : nullptr;
}

std::unique_ptr<RowsetStatement> rowsetStatement(const TransferRequest& request, const std::optional<PlainInsert>& insert,
                                                 StagingTable* staging, const std::vector<ColumnDescription>& parameters,
                                                 const TransferCommits& commits, int32_t batchRows) {
    if (staging && commits.carriesManyRows()) return SetUpdate::prepare(*staging, parameters, batchRows);
    return prepareMultiRowInsert(request, insert, parameters, commits, batchRows);
}

// Each row set written and recorded at once, committed on its own.
class RowsetByRowset : public RowsetSink {
public:
    RowsetByRowset(std::vector<ColumnBuffer>& buffers, RowsetWriter& writer, RowsetRecorder record)
        : buffers_(buffers), writer_(writer), record_(std::move(record)) {}
    std::vector<ColumnBuffer>& nextBuffers() override { return buffers_; }
    void add(int32_t rows) override {
        const int64_t affected = writer_.write(buffers_, rows);
        record_(buffers_, rows, writer_.statuses(rows), writer_.reasons(rows), affected);
    }
    void finish() override {}

private:
    std::vector<ColumnBuffer>& buffers_;
    RowsetWriter& writer_;
    RowsetRecorder record_;
};

// COPY where it serves; into SQLite, commits by groups in the transfer's own transactions;
// else each row set on its own.
std::unique_ptr<RowsetSink> rowsetSink(std::unique_ptr<CopySession> copy, const TransferRequest& request,
                                       TransferCommits& commits, std::vector<ColumnBuffer>& buffers,
                                       RowsetWriter& writer, RowsetRecorder record) {
    if (copy) return std::make_unique<CopyRoad>(std::move(copy), buffers, writer, std::move(record));
    if (request.writer.isSqliteDriver() && commits.ownsTransactions() && roadSettings().sqliteCommitGroups)
        return std::make_unique<CommitGroups>(buffers, writer, commits, std::move(record));
    return std::make_unique<RowsetByRowset>(buffers, writer, std::move(record));
}

}  // namespace

int32_t arrayTransfer(const TransferRequest& request) {
    request.okCount = 0;
    request.badCount = 0;
    lastRoadUse() = {};
    const std::optional<int32_t> counted = countSourceRows(request.reader, request.readStatement);
    if (counted && *counted == 0) return 0;
    if (const std::optional<int32_t> attached = attachedTransfer(request, counted)) return *attached;
    const int32_t batchRows = counted && *counted <= kTransferBatchRows ? *counted : kTransferBatchRows;
    const TransferProgress progress(counted && *counted > kTransferBatchRows ? *counted : 0);

    std::unique_ptr<QueryObject> source = request.reader.newStatement();
    std::unique_ptr<QueryObject> destination = request.writer.newStatement();
    std::vector<SQLUSMALLINT> fetchStatuses(static_cast<size_t>(batchRows));
    SQLULEN fetched = 0;
    std::vector<ColumnDescription> parameters = destination->describeWriteParameters(request.writeStatement);

    source->setRowArrayMode(batchRows, fetchStatuses.data(), &fetched);
    prepareReadBesideWrites(*source, request.writer);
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
    parameters = parameterDescriptions(std::move(parameters), columns);

    const std::optional<PlainInsert> insert = parsePlainInsert(request.writeStatement);
    std::unique_ptr<CopySession> copySession =
        openCopySession(request, insert, parameters, buffers, !counted || *counted > kTransferBatchRows);
    const bool readsBeside = readsOnDestination(request.reader, request.writer);
    const std::unique_ptr<StagingTable> staging = copySession ? nullptr : makeStagingTable(request, readsBeside);
    TransferCommits commits(request.writer, readsBeside);
    const bool arraysWhole = request.writer.bindsBinaryParameterArraysWhole() || !hasBinaryBuffer(buffers);
    RowsetWriter writer(*destination, request.writeStatement, parameters, columns, batchRows, commits, arraysWhole);
    std::unique_ptr<SqliteFileInsert> sqliteInsert =
        !copySession && !staging && commits.carriesManyRows()
            ? openSqliteFileInsert(request.writer, request.reader, request.writeStatement, parameters)
            : nullptr;
    if (!copySession && !sqliteInsert)
        writer.useRowsetStatement(rowsetStatement(request, insert, staging.get(), parameters, commits, batchRows));

    int64_t total = 0;
    auto record = [&](std::vector<ColumnBuffer>& set, int32_t rows, std::span<const SQLUSMALLINT> statuses,
                      std::span<const std::string> reasons, int64_t affected) {
        std::vector<const ColumnBuffer*> views;
        for (const ColumnBuffer& buffer : set) views.push_back(&buffer);
        const int32_t written = recordBatch(RowBatch{statuses, views, columns, {}, reasons});
        request.okCount += written;
        request.badCount += rows - written;
        total += affected;
        progress.advance(static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)));
    };
    std::unique_ptr<RowsetSink> sink =
        sqliteInsert ? std::make_unique<SqliteFileRoad>(std::move(sqliteInsert), buffers, request.writer, writer,
                                                        commits, record)
                     : rowsetSink(std::move(copySession), request, commits, buffers, writer, record);

    progress.start();
    writeRecordHeaders(columns);
    const std::vector<ColumnBuffer>* bound = nullptr;
    for (;;) {
        stopWhenCancelled(request.writer);
        std::vector<ColumnBuffer>& set = sink->nextBuffers();
        if (&set != bound) {
            for (size_t i = 0; i < set.size(); ++i) source->bindColumn(static_cast<SQLUSMALLINT>(i + 1), set[i]);
            bound = &set;
        }
        if (source->fetch() == SQL_NO_DATA) break;
        const auto rows = static_cast<int32_t>(fetched);
        if (rows > 0) sink->add(rows);
    }
    sink->finish();
    lastRoadUse() = writer.roadUse();
    writeRecordFooters();
    progress.finish();
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

}  // namespace vumo
