#pragma once
// Writing a fetched row set: the source's column buffers are the destination's parameters.
// Where the destination takes it, one INSERT of many rows carries the whole row set; else
// one execution sends it as parameter arrays. When the destination refuses the statement
// (psqlODBC and MariaDB refuse a whole array for one bad row), it is undone and the rows are
// sent again one by one, so that only the bad rows are refused. Where a refused statement
// cannot be undone (inside a caller's transaction), rows go one by one from the start.

#include <sql.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "column_buffer.h"
#include "rowset_statement.h"
#include "timestamp_texts.h"
#include "transfer_roads.h"
#include "write_target_check.h"

namespace vumo {

class DbConnection;
class MomentKeys;
class QueryObject;
class TransferCommits;

// Each parameter's description: the statement's where it is described, else the column's.
std::vector<ColumnDescription> parameterDescriptions(std::vector<ColumnDescription> parameters,
                                                     const std::vector<ColumnDescription>& columns);

// A fetched row set waiting to be written: its buffers and rows.
struct PendingRowset {
    std::vector<ColumnBuffer>* buffers;
    int32_t rows;
};

class RowsetWriter {
public:
    // Parameter i + 1 is described by parameterDescriptions(parameters, columns)[i]. arraysWhole: the driver takes
    // these buffers as whole arrays (the SQLite driver does not take binary arrays).
    // momentKeys, when given, binds the statement's date-time keys as ranges (it then runs its
    // statement) and lives as long as the writer.
    RowsetWriter(QueryObject& destination, const std::string& writeStatement, std::vector<ColumnDescription> parameters,
                 const std::vector<ColumnDescription>& columns, int32_t batchRows, TransferCommits& commits,
                 bool arraysWhole, MomentKeys* momentKeys = nullptr);
    ~RowsetWriter();

    // A statement that writes a whole row set (a multi-row INSERT, a set update), tried first
    // for each row set.
    void useRowsetStatement(std::unique_ptr<RowsetStatement> statement) { multiRow_ = std::move(statement); }

    // Writes the first rows rows of the buffers. Returns the rows the destination reports as
    // affected (at least the written rows); statuses() then holds each row's outcome and
    // reasons() the destination's reason for each refused row. Raises -5 when the statement
    // fails on every row of the first row set for no reason of the rows' own, or the
    // destination is gone.
    int64_t write(std::vector<ColumnBuffer>& buffers, int32_t rows);
    // Writes the row sets as one where the rowset statement takes several together (in one
    // transaction of the transfer's own), adding the rows the destination reports to affected;
    // each set then counts as written by acceptWritten(). False, with nothing written, where
    // they cannot go so or the destination refuses: each goes again by write().
    bool writeTogether(std::span<const PendingRowset> sets, int64_t& affected);
    // Rows that another road wrote: each counts as written, under that road.
    void acceptWritten(int32_t rows, int64_t RoadUse::*road = &RoadUse::copied);

    std::span<const SQLUSMALLINT> statuses(int32_t rows) const { return {outcomes_.data(), static_cast<size_t>(rows)}; }
    std::span<const std::string> reasons(int32_t rows) const { return {reasons_.data(), static_cast<size_t>(rows)}; }
    const RoadUse& roadUse() const { return use_; }
    // For a road's counts that are no road's rows.
    RoadUse& roadUse() { return use_; }
    // The connection the rows are written into.
    DbConnection& destination() const;

private:
    // Binds the buffers, their timestamps as texts where the destination needs that and the
    // row set's timestamps all have one.
    void bindTo(std::vector<ColumnBuffer>& buffers, int32_t rows);
    void bindFromRow(int32_t row);
    void setRowsPerExecution(int32_t rows);
    void execute();
    void startRowset(int32_t rows);
    int32_t writtenRows(int32_t rows) const;
    bool writeMultiRow(std::vector<ColumnBuffer>& buffers, int32_t rows, int64_t& affected);
    bool writeArray(int32_t rows, int64_t& affected);
    void writeRowByRow(int32_t rows, int64_t& affected, bool retried);
    int64_t rowCount();
    // Whether a row set's count says that each of its rows reached a row where it must: a
    // count of other than one row each leaves the rows to be told apart one by one.
    bool reachedEach(int64_t count, int32_t rows) const { return !mustReachRow_ || count == rows; }
    // The bytes the values of the row take.
    int64_t rowBytes(int32_t row) const;
    // Whether the values of those rows fit one message of the destination's server.
    bool fitsOneMessage(int32_t firstRow, int32_t rows);
    bool writeRowInPieces(int32_t row, std::string& reason);

    QueryObject& destination_;
    std::string writeStatement_;
    std::vector<ColumnBuffer>* buffers_ = nullptr;
    BufferBinding binding_;
    std::optional<TimestampTexts> timestampTexts_;
    bool stampsAsTexts_ = false;
    std::vector<const ColumnBuffer*> views_;
    MomentKeys* momentKeys_;
    std::vector<ColumnDescription> parameters_;
    const std::vector<ColumnDescription>& columns_;
    TransferCommits& commits_;
    bool arraysWhole_;
    std::unique_ptr<RowsetStatement> multiRow_;
    WriteTargetCheck check_;
    bool mustReachRow_;
    std::vector<SQLUSMALLINT> driverStatuses_;
    SQLULEN processed_ = 0;
    std::vector<SQLUSMALLINT> outcomes_;
    std::vector<std::string> reasons_;
    std::vector<bool> pending_;
    RoadUse use_;
};

}  // namespace vumo
