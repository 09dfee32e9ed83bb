#pragma once
// Telling a row the destination refuses from a destination that is gone: after a failed
// write the transfer asks whether the write statement's table can still be read and the
// connection still answers; when not, the transfer ends instead of counting every further
// row as bad.

#include <optional>
#include <string>

namespace vumo {

class DbConnection;
class QueryObject;

class WriteTargetCheck {
public:
    WriteTargetCheck(DbConnection& destination, const std::string& writeStatement);

    // Raises -5 (with the driver's message in the destination's error text) when the failed
    // write on the statement came from a lost connection or the destination no longer takes
    // the statement at all.
    // failure: the driver's message of the failed write.
    void afterFailedWrite(QueryObject& statement, const std::string& failure);

private:
    DbConnection& destination_;
    std::optional<std::string> probe_;  // a query of the written columns that returns no row
};

}  // namespace vumo
