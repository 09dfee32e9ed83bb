#pragma once
// Writing a fetched row set through parameter arrays: the source's column buffers are the
// destination's parameter arrays, and one execution sends the whole row set. When the driver
// refuses the array (psqlODBC and MariaDB refuse a whole array for one bad row), the array
// is undone and its rows are sent again one by one, so that only the bad rows are refused.
// Inside a caller's transaction nothing can be undone, so rows go one by one from the start.

#include <sql.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "column_buffer.h"
#include "write_target_check.h"

namespace vumo {

class QueryObject;
class TransferCommits;

class RowsetWriter {
public:
    // Binds buffer i as parameter i + 1, described by parameters[i] (or by columns[i] when the
    // statement's parameters are not described). oneRowPerExecution: the driver cannot take
    // these arrays whole (binary arrays on the SQLite driver).
    RowsetWriter(QueryObject& destination, const std::string& writeStatement, std::vector<ColumnBuffer>& buffers,
                 std::vector<ColumnDescription> parameters, const std::vector<ColumnDescription>& columns,
                 int32_t batchRows, TransferCommits& commits, bool oneRowPerExecution);

    // Writes the first rows rows of the buffers. Returns the rows the destination reports as
    // affected (at least the written rows); statuses() then holds each row's outcome and
    // reasons() the destination's reason for each refused row. Raises -5 when the statement
    // fails on every row of the first row set for no reason of the rows' own.
    int64_t write(int32_t rows);
    std::span<const SQLUSMALLINT> statuses(int32_t rows) const { return {outcomes_.data(), static_cast<size_t>(rows)}; }
    std::span<const std::string> reasons(int32_t rows) const { return {reasons_.data(), static_cast<size_t>(rows)}; }

private:
    void bindFromRow(int32_t row);
    void setRowsPerExecution(int32_t rows);
    void execute();
    bool writeArray(int32_t rows, int64_t& affected);
    void writeRowByRow(int32_t rows, int64_t& affected);
    int64_t rowCount();

    QueryObject& destination_;
    const std::string& writeStatement_;
    std::vector<ColumnBuffer>& buffers_;
    std::vector<const ColumnBuffer*> views_;
    std::vector<ColumnDescription> parameters_;
    const std::vector<ColumnDescription>& columns_;
    TransferCommits& commits_;
    bool oneRowPerExecution_;
    WriteTargetCheck check_;
    std::vector<SQLUSMALLINT> driverStatuses_;
    SQLULEN processed_ = 0;
    std::vector<SQLUSMALLINT> outcomes_;
    std::vector<std::string> reasons_;
    std::vector<bool> pending_;
};

}  // namespace vumo
