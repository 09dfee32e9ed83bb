#pragma once
// How results of a data source are read without holding them whole. psqlODBC reads a whole
// result into memory unless UseDeclareFetch makes it read through a server cursor in blocks:
// a data source of psqlODBC is asked for blocks unless its odbc.ini entry says itself how its
// driver reads.

#include "odbc/driver_info.h"

#include <optional>
#include <string>
#include <string_view>

namespace odbc {

// Rows psqlODBC fetches at a time when it is asked for blocks.
inline constexpr int kDeclareFetchRows = 2000;

// An odbc.ini switch as the drivers read it: a number other than 0, or yes, true or on.
bool isSwitchedOn(std::string_view value);

// The connection keys that ask the data source's driver for blocks ("UseDeclareFetch=1;
// Fetch=2000"): for a data source of psqlODBC whose odbc.ini entry does not set
// UseDeclareFetch; none for any other.
std::optional<std::string> blockReadingKeys(std::string_view dataSource);

}  // namespace odbc
