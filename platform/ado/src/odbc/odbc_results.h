#pragma once
// Reading what an executed statement gives: its rows with every value whole (long values
// are read in pieces until the driver has no more), and its records-affected counts.

#include "../provider.h"
#include "odbc_handles.h"

namespace ado::odbc {

// The rows of the statement's current result.
Rowset readRowset(const StatementHandle& statement);
// Every result from the current one on, each a rowset or a count.
std::vector<Result> readResults(const StatementHandle& statement);

}  // namespace ado::odbc
