#pragma once
// A write statement with "?" parameters run once for each row of a read statement.

#include <cstdint>
#include <memory>
#include <string>

namespace ado {
class Connection;
}

namespace zelk {

// Runs readStatement on readConnection and, for each of its rows, writeStatement on
// writeConnection with the row's values bound to its "?" marks in column order. Returns the
// sum of the rows each execution reports affected. Nothing runs in a transaction: rows
// written before a failure stay written; failures are passed on.
std::int32_t RunParameterisedUpdate(const std::shared_ptr<ado::Connection>& readConnection,
                                    const std::shared_ptr<ado::Connection>& writeConnection,
                                    const std::string& readStatement, const std::string& writeStatement);

}  // namespace zelk
