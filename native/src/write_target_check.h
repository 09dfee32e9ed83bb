#pragma once
// Telling a row the destination refuses from a write that cannot succeed at all: after a
// failed write the transfer asks whether the connection is lost and whether the write
// statement's table can still be read; when not, the transfer ends instead of counting every
// further row as bad. A statement that the destination refuses for every row of the first
// batch, for no reason of the rows' own (a missing column, a wrong number of values), ends
// the transfer too.

#include <optional>
#include <string>
#include <string_view>

namespace vumo {

class DbConnection;
class QueryObject;

// A data exception (class 22) or an integrity constraint violation (class 23): the row's own
// reason, which another row need not meet.
bool isRowRefusalState(std::string_view sqlState);

class WriteTargetCheck {
public:
    WriteTargetCheck(DbConnection& destination, const std::string& writeStatement);

    // Raises -5 (with the driver's message in the destination's error text) when the failed
    // write on the statement came from a lost connection or the destination no longer takes
    // the statement at all.
    // failure: the driver's message of the failed write.
    void afterFailedWrite(QueryObject& statement, const std::string& failure);

    // A row refused before it reached the destination (a value cut short).
    void afterRefusedValue() { rowsOwnReason_ = true; }

    // Called after every batch; after the first one, raises -5 with the driver's message
    // when every row of it failed and none for a reason of its own (a data or constraint
    // error of that row).
    void afterBatch(int32_t rows, int32_t written);

    // The statement's last write was refused for a reason of the rows' own (read from its
    // diagnostics, before any further call on it).
    bool isRowsOwnReason(QueryObject& statement) const;

private:
    DbConnection& destination_;
    std::optional<std::string> probe_;  // a query of the written columns that returns no row
    bool firstBatchDone_ = false;
    bool rowsOwnReason_ = false;
    std::string lastFailure_;
};

}  // namespace vumo
