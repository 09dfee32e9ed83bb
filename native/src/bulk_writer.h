#pragma once
// The write side of a transfer in row sets: the destination's write statement prepared for
// parameter arrays, the road each row set takes (COPY, one INSERT of many rows, a staged set
// update, parameter arrays, row by row), the commits, and each row set's outcome counted,
// logged and listed in the record files. Whoever reads the source fills the sink's buffers.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "column_buffer.h"
#include "moment_keys.h"
#include "plain_insert.h"
#include "transfer_commits.h"
#include "transfer_request.h"
#include "transfer_roads.h"

namespace vumo {

class CopySession;
class CopySetUpdate;
class QueryObject;
class RowsetWriter;
class StagingTable;

class BulkWriter {
public:
    // destination: a statement of the writer on which the parameters were described; columns:
    // the source's columns (one per parameter); shape: one row set's buffers; several: more
    // than one row set may come (COPY pays only then); readsBeside: a read cursor stays open
    // on the destination's connection. afterRowset, when given, hears the rows affected so far.
    BulkWriter(const TransferRequest& request, std::unique_ptr<QueryObject> destination,
               std::vector<ColumnDescription> parameters, const std::vector<ColumnDescription>& columns,
               const std::vector<ColumnBuffer>& shape, int32_t batchRows, bool several, bool readsBeside,
               std::function<void(int64_t affected)> afterRowset = {});
    ~BulkWriter();

    RowsetSink& sink() { return *sink_; }
    // Writes, commits and records what is left.
    void finish();
    int64_t affected() const { return affected_; }

private:
    const TransferRequest& request_;
    const std::vector<ColumnDescription>& columns_;
    std::unique_ptr<QueryObject> destination_;
    std::vector<ColumnDescription> parameters_;
    std::optional<PlainInsert> insert_;
    // The statement's date-time keys into SQLite, bound as ranges by every road.
    MomentKeys momentKeys_;
    std::unique_ptr<CopySession> copy_;
    // Made before the commits take over: the transfer's own transactions that roll back
    // would take the table along. Into PostgreSQL the updates are staged on a second session
    // where one sees the table (copySetUpdate_), else in a staging table of the destination's.
    std::unique_ptr<CopySetUpdate> copySetUpdate_;
    std::unique_ptr<StagingTable> staging_;
    TransferCommits commits_;
    std::unique_ptr<RowsetWriter> writer_;
    std::function<void(int64_t)> afterRowset_;
    int64_t affected_ = 0;
    std::unique_ptr<RowsetSink> sink_;
};

}  // namespace vumo
