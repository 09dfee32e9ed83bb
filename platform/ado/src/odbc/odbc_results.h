#pragma once
// Reading what an executed statement gives: its rows, fetched in blocks, with every value
// whole (long values read in pieces until the driver has no more), and its records-affected
// counts.

#include "../provider.h"
#include "odbc/driver_info.h"
#include "odbc_core.h"

namespace ado::odbc {

// The rows of the statement's current result.
Rowset readRowset(const StatementHandle& statement, const ::odbc::DriverFetching& fetching);
// Every result from the current one on, each a rowset or a count.
std::vector<Result> readResults(const StatementHandle& statement, const ::odbc::DriverFetching& fetching);

}  // namespace ado::odbc
