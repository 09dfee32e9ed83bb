#pragma once
// How the library connects to a data source and reads its results: psqlODBC in blocks
// (odbc/block_reading.h) unless the data source itself says how its driver reads; the SQLite3
// driver streams when the data source sets StepAPI, and waits for a locked file as long as the
// program's other SQLite connections (odbc/sqlite_busy_wait.h).

#include <optional>
#include <string>
#include <string_view>

#include "connection_string.h"
#include "odbc/block_reading.h"

namespace vumo {

struct DataSourceReading {
    // The driver connection text with the keys the program adds (blocks, the wait for a lock)
    // and the caller's database; none: connect by data-source name, user and password as they
    // stand.
    std::optional<std::string> driverText;
    // The driver hands a result over in pieces, keeping a cursor open on the server (or a
    // read lock on the file) until the result is read or closed.
    bool streams = false;
};

// Raises odbc::UnwritableValue for a target with a database of its own whose values the driver
// cannot read back as themselves from a connection string.
DataSourceReading dataSourceReading(const ConnectionTarget& target);

}  // namespace vumo
