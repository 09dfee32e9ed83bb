#pragma once
// How the library's connection to a data source reads results. psqlODBC holds a whole result
// in memory unless UseDeclareFetch makes it read through a cursor in blocks: the library asks
// for blocks, unless the data source itself says how its driver reads. The SQLite3 driver
// streams when the data source sets StepAPI.

#include <optional>
#include <string>
#include <string_view>

#include "connection_string.h"

namespace vumo {

// Rows psqlODBC fetches at a time when the library asks for blocks.
constexpr int kDeclareFetchRows = 2000;

struct DataSourceReading {
    // The driver connection text that asks for blocks; none: connect by data-source name,
    // user and password as they stand.
    std::optional<std::string> driverText;
    // The driver hands a result over in pieces, keeping a cursor open on the server (or a
    // read lock on the file) until the result is read or closed.
    bool streams = false;
};

DataSourceReading dataSourceReading(const ConnectionTarget& target);

// The driver library file is psqlODBC's (ANSI or Unicode).
bool isPostgresDriverFile(std::string_view file);

}  // namespace vumo
