#include "rowset_writer.h"

#include <sqlext.h>

#include <algorithm>

#include "db_connection.h"
#include "query_object.h"
#include "row_batch.h"
#include "row_writer.h"
#include "transfer_commits.h"
#include "vumo_error.h"

namespace vumo {
namespace {

// A status the driver has not written: the SQLite driver fills none.
constexpr SQLUSMALLINT kNotReported = 0xffff;

}  // namespace

RowsetWriter::RowsetWriter(QueryObject& destination, const std::string& writeStatement,
                           std::vector<ColumnBuffer>& buffers, std::vector<ColumnDescription> parameters,
                           const std::vector<ColumnDescription>& columns, int32_t batchRows, TransferCommits& commits,
                           bool oneRowPerExecution)
    : destination_(destination), writeStatement_(writeStatement), buffers_(buffers), parameters_(std::move(parameters)),
      columns_(columns), commits_(commits),
      // A refused array cannot be undone inside the caller's transaction, and psqlODBC then
      // drops rows of it that it reported as written: rows go one by one there.
      oneRowPerExecution_(oneRowPerExecution || !commits.ownsTransactions()),
      check_(destination.owner(), writeStatement), driverStatuses_(static_cast<size_t>(batchRows), kNotReported),
      outcomes_(static_cast<size_t>(batchRows), SQL_PARAM_UNUSED), reasons_(static_cast<size_t>(batchRows)),
      pending_(static_cast<size_t>(batchRows), false) {
    for (const ColumnBuffer& buffer : buffers_) views_.push_back(&buffer);
    destination_.setParamArrayMode(batchRows, driverStatuses_.data(), &processed_);
    // Prepared once: the server parses the statement once, not once per row set.
    destination_.prepare(writeStatement_);
    bindFromRow(0);
}

void RowsetWriter::execute() { destination_.checkStatementResult(SQLExecute(destination_.handle())); }

void RowsetWriter::bindFromRow(int32_t row) {
    for (size_t i = 0; i < buffers_.size(); ++i) {
        const ColumnDescription& description = i < parameters_.size() ? parameters_[i] : columns_[i];
        destination_.bindInputParameter(static_cast<SQLUSMALLINT>(i + 1), buffers_[i], description, row);
    }
}

void RowsetWriter::setRowsPerExecution(int32_t rows) {
    destination_.checkStatementResult(SQLSetStmtAttr(destination_.handle(), SQL_ATTR_PARAMSET_SIZE,
                                                     reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(rows)), 0));
}

int64_t RowsetWriter::rowCount() {
    SQLLEN count = 0;
    destination_.checkStatementResult(SQLRowCount(destination_.handle(), &count));
    return count;
}

int64_t RowsetWriter::write(int32_t rows) {
    int64_t affected = 0;
    bool anyCut = false;
    for (int32_t row = 0; row < rows; ++row) {
        outcomes_[static_cast<size_t>(row)] = SQL_PARAM_UNUSED;
        reasons_[static_cast<size_t>(row)].clear();
        pending_[static_cast<size_t>(row)] = true;
        anyCut = anyCut || firstCutColumn(views_, row).has_value();
    }
    // Rows with a value cut short are never sent as they are; their row set goes row by row.
    const bool whole = !oneRowPerExecution_ && !anyCut;
    if (!whole || !writeArray(rows, affected)) writeRowByRow(rows, affected);
    int32_t written = 0;
    for (int32_t row = 0; row < rows; ++row) written += isWrittenStatus(outcomes_[static_cast<size_t>(row)]) ? 1 : 0;
    check_.afterBatch(rows, written);
    return std::max<int64_t>(affected, written);
}

bool RowsetWriter::writeArray(int32_t rows, int64_t& affected) {
    setRowsPerExecution(rows);
    std::fill(driverStatuses_.begin(), driverStatuses_.end(), kNotReported);
    processed_ = 0;
    try {
        execute();
    } catch (const VumoError&) {
        // Arrays go only in the transfer's own transactions: the whole array is undone, and
        // every row of it goes again alone.
        const std::string failure = destination_.errorText();
        commits_.rollback();
        check_.afterFailedWrite(destination_, failure);
        return false;
    }
    for (int32_t row = 0; row < rows; ++row) {
        const SQLUSMALLINT status = driverStatuses_[static_cast<size_t>(row)];
        outcomes_[static_cast<size_t>(row)] = status == kNotReported ? SQL_PARAM_SUCCESS : status;
    }
    affected += rowCount();
    commits_.commit();
    return true;
}

void RowsetWriter::writeRowByRow(int32_t rows, int64_t& affected) {
    // Rows that always go one by one share one transaction: the SQLite driver (and, inside the
    // caller's transaction, every driver here) undoes a refused statement alone. Rows retried
    // after a refused array are committed one by one, since a refused statement may spoil a
    // whole transaction of the transfer's own (PostgreSQL).
    const bool commitEachRow = !oneRowPerExecution_;
    setRowsPerExecution(1);
    for (int32_t row = 0; row < rows; ++row) {
        if (!pending_[static_cast<size_t>(row)]) continue;
        SQLUSMALLINT& outcome = outcomes_[static_cast<size_t>(row)];
        std::string& reason = reasons_[static_cast<size_t>(row)];
        if (const std::optional<size_t> cut = firstCutColumn(views_, row)) {
            reason = cutValueMessage(columns_[*cut]);
            destination_.owner().setErrorText(reason);
            check_.afterRefusedValue();
            outcome = SQL_PARAM_ERROR;
            continue;
        }
        bindFromRow(row);
        try {
            execute();
        } catch (const VumoError&) {
            reason = destination_.errorText();
            if (commitEachRow) commits_.rollback();
            check_.afterFailedWrite(destination_, reason);
            outcome = SQL_PARAM_ERROR;
            continue;
        }
        affected += std::max<int64_t>(rowCount(), 0);
        if (commitEachRow) commits_.commit();
        outcome = SQL_PARAM_SUCCESS;
    }
    if (!commitEachRow) commits_.commit();
    bindFromRow(0);
}

}  // namespace vumo
