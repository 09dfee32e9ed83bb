#include "bulk_writer.h"

#include <algorithm>

#include "commit_groups.h"
#include "copy_road.h"
#include "copy_set_update.h"
#include "copy_text.h"
#include "db_connection.h"
#include "multi_row_insert.h"
#include "plain_insert.h"
#include "query_object.h"
#include "record_files.h"
#include "rowset_writer.h"
#include "set_update.h"
#include "set_update_groups.h"
#include "sqlite_file_road.h"
#include "transfer_log.h"

namespace vumo {
namespace {

bool hasBinaryBuffer(const std::vector<ColumnBuffer>& buffers) {
    return std::any_of(buffers.begin(), buffers.end(),
                       [](const ColumnBuffer& b) { return b.typeTag() == -2 || b.typeTag() == -3; });
}

// The multi-row road is open for a plain INSERT of rows of these columns into the destination;
// it is taken where the statement may carry many rows (TransferCommits::carriesManyRows()).
bool multiRowRoadOpen(const TransferRequest& request, const std::optional<PlainInsert>& insert,
                      const std::vector<ColumnDescription>& columns) {
    return insert && roadSettings().multiRowInsert && prefersMultiRowInsert(request.writer, columns);
}

// COPY serves a plain INSERT into PostgreSQL in the transfer's own transactions (the
// destination in autocommit mode), when every column's values have a COPY text for their
// destination column and there is more than one row set (a single one goes as fast by one
// statement, without a second session). Rows that go faster by one INSERT of many rows go by
// it where it is taken: in those transactions, not beside the transfer's reading.
std::unique_ptr<CopySession> openCopySession(const TransferRequest& request, const std::optional<PlainInsert>& insert,
                                             const std::vector<ColumnDescription>& parameters,
                                             const std::vector<ColumnDescription>& columns,
                                             const std::vector<ColumnBuffer>& buffers, int32_t batchRows,
                                             bool severalRowsets, bool readsBeside) {
    if (!insert || !roadSettings().copy || !severalRowsets || !request.writer.isPostgresDriver() ||
        !request.writer.autocommit())
        return nullptr;
    for (size_t i = 0; i < buffers.size(); ++i) {
        if (copyCarries(buffers[i], parameters[i])) continue;
        // The rows go by the next road, whole; the log tells why they do not go by COPY.
        transferLog().writeLine("COPY cannot carry the values of column " + std::to_string(i + 1) + " (" +
                                    columns[i].name + ") into " + insert->table + ": the rows go by INSERT.",
                                false);
        return nullptr;
    }
    std::unique_ptr<CopySession> session = CopySession::open(request.writer, *insert);
    if (session && !readsBeside && multiRowRoadOpen(request, insert, columns) &&
        MultiRowInsert::fits(parameters.size(), batchRows) &&
        prefersMultiRowToCopy(columns, copiesInBinary(buffers, session->columnTypes())))
        return nullptr;
    return session;
}

std::unique_ptr<MultiRowInsert> prepareMultiRowInsert(const TransferRequest& request,
                                                      const std::optional<PlainInsert>& insert,
                                                      const std::vector<ColumnDescription>& parameters,
                                                      const std::vector<ColumnDescription>& columns,
                                                      const TransferCommits& commits, int32_t batchRows) {
    if (!multiRowRoadOpen(request, insert, columns) || !commits.carriesManyRows()) return nullptr;
    return MultiRowInsert::prepare(request.writer, *insert, parameters, batchRows);
}

// The plain UPDATE that set updates may write, in the transfer's own transactions.
std::optional<PlainUpdate> setUpdateOf(const TransferRequest& request, bool readsOnDestination) {
    if (!roadSettings().setUpdate || readsOnDestination || !request.writer.autocommit()) return std::nullopt;
    return parsePlainUpdate(request.writeStatement);
}

// The second session that stages a plain UPDATE's sets by COPY, where one serves.
std::unique_ptr<CopySetUpdate> openCopySetUpdate(const TransferRequest& request, bool readsOnDestination,
                                                 MomentKeys& momentKeys, const std::vector<ColumnBuffer>& shape,
                                                 const std::vector<ColumnDescription>& parameters) {
    if (!roadSettings().copy) return nullptr;
    const std::optional<PlainUpdate> update = setUpdateOf(request, readsOnDestination);
    return update ? CopySetUpdate::open(request.writer, *update, momentKeys, shape, parameters) : nullptr;
}

// The staging table of a plain UPDATE, made while the destination still commits each
// statement by itself.
std::unique_ptr<StagingTable> makeStagingTable(const TransferRequest& request, bool readsOnDestination,
                                               MomentKeys& momentKeys) {
    const std::optional<PlainUpdate> update = setUpdateOf(request, readsOnDestination);
    return update ? StagingTable::make(request.writer, *update, momentKeys) : nullptr;
}

std::unique_ptr<RowsetStatement> rowsetStatement(const TransferRequest& request,
                                                 const std::optional<PlainInsert>& insert,
                                                 std::unique_ptr<CopySetUpdate> copySetUpdate, StagingTable* staging,
                                                 const std::vector<ColumnDescription>& parameters,
                                                 const std::vector<ColumnDescription>& columns,
                                                 const TransferCommits& commits, int32_t batchRows) {
    if (copySetUpdate && commits.carriesManyRows()) return copySetUpdate;
    if (staging && commits.carriesManyRows()) return SetUpdate::prepare(*staging, parameters, batchRows);
    return prepareMultiRowInsert(request, insert, parameters, columns, commits, batchRows);
}

// Each row set written and recorded at once, committed on its own.
class RowsetByRowset : public RowsetSink {
public:
    RowsetByRowset(const std::vector<ColumnBuffer>& buffers, RowsetWriter& writer, RowsetRecorder record)
        : buffers_(buffers), writer_(writer), record_(std::move(record)) {}
    std::vector<ColumnBuffer>& nextBuffers() override { return buffers_; }
    void add(int32_t rows) override {
        const int64_t affected = writer_.write(buffers_, rows);
        record_(buffers_, rows, writer_.statuses(rows), writer_.reasons(rows), affected);
    }
    void finish() override {}

private:
    std::vector<ColumnBuffer> buffers_;
    RowsetWriter& writer_;
    RowsetRecorder record_;
};

// COPY where it serves; into SQLite, commits by groups in the transfer's own transactions;
// elsewhere set updates applied by groups of row sets; else each row set on its own.
std::unique_ptr<RowsetSink> rowsetSink(std::unique_ptr<CopySession> copy, const TransferRequest& request,
                                       TransferCommits& commits, const std::vector<ColumnBuffer>& buffers,
                                       RowsetWriter& writer, bool setsTogether, RowsetRecorder record) {
    if (copy) return std::make_unique<CopyRoad>(std::move(copy), buffers, writer, std::move(record));
    if (request.writer.isSqliteDriver() && commits.ownsTransactions() && roadSettings().sqliteCommitGroups)
        return std::make_unique<CommitGroups>(buffers, writer, commits, std::move(record));
    if (setsTogether) return std::make_unique<SetUpdateGroups>(buffers, writer, std::move(record));
    return std::make_unique<RowsetByRowset>(buffers, writer, std::move(record));
}

}  // namespace

BulkWriter::BulkWriter(const TransferRequest& request, std::unique_ptr<QueryObject> destination,
                       std::vector<ColumnDescription> described, const std::vector<ColumnDescription>& columns,
                       const std::vector<ColumnBuffer>& shape, int32_t batchRows, bool several, bool readsBeside,
                       std::function<void(int64_t affected)> afterRowset)
    : request_(request),
      columns_(columns),
      destination_(std::move(destination)),
      parameters_(parameterDescriptions(std::move(described), columns)),
      insert_(parsePlainInsert(request.writeStatement)),
      momentKeys_(
          request.writer, request.writeStatement,
          [&](size_t value) {
              return value < shape.size() && value < columns.size() &&
                     MomentKeys::holdsMoment(shape[value], columns[value]);
          },
          batchRows),
      copy_(openCopySession(request, insert_, parameters_, columns, shape, batchRows, several, readsBeside)),
      copySetUpdate_(copy_ ? nullptr : openCopySetUpdate(request, readsBeside, momentKeys_, shape, parameters_)),
      staging_(copy_ || copySetUpdate_ ? nullptr : makeStagingTable(request, readsBeside, momentKeys_)),
      commits_(request.writer, readsBeside),
      afterRowset_(std::move(afterRowset)) {
    const bool arraysWhole = request.writer.bindsBinaryParameterArraysWhole() || !hasBinaryBuffer(shape);
    writer_ = std::make_unique<RowsetWriter>(*destination_, request.writeStatement, parameters_, columns, batchRows,
                                             commits_, arraysWhole, &momentKeys_);
    std::unique_ptr<SqliteFileInsert> sqliteInsert =
        !copy_ && !copySetUpdate_ && !staging_ && commits_.carriesManyRows()
            ? openSqliteFileInsert(request.writer, request.reader, request.writeStatement, parameters_)
            : nullptr;
    bool setsTogether = false;
    if (!copy_ && !sqliteInsert) {
        std::unique_ptr<RowsetStatement> statement = rowsetStatement(
            request, insert_, std::move(copySetUpdate_), staging_.get(), parameters_, columns, commits_, batchRows);
        setsTogether = statement && statement->takesSetsTogether() && commits_.undoesByRollback();
        writer_->useRowsetStatement(std::move(statement));
    }

    auto record = [this](std::vector<ColumnBuffer>& set, int32_t rows, std::span<const SQLUSMALLINT> statuses,
                         std::span<const std::string> reasons, int64_t affected) {
        std::vector<const ColumnBuffer*> views;
        for (const ColumnBuffer& buffer : set) views.push_back(&buffer);
        const int32_t written = recordBatch(RowBatch{statuses, views, columns_, {}, reasons});
        request_.okCount += written;
        request_.badCount += rows - written;
        affected_ += affected;
        if (afterRowset_) afterRowset_(affected_);
    };
    sink_ = sqliteInsert ? std::make_unique<SqliteFileRoad>(std::move(sqliteInsert), shape, request.writer, *writer_,
                                                            commits_, record)
                         : rowsetSink(std::move(copy_), request, commits_, shape, *writer_, setsTogether, record);
}

BulkWriter::~BulkWriter() = default;

void BulkWriter::finish() {
    sink_->finish();
    lastRoadUse() = writer_->roadUse();
}

}  // namespace vumo
