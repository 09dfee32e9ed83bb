#pragma once
// The two roads row sets may take into MariaDB, parameter arrays and one INSERT of many rows,
// run in turns on the same rows: plain rows and rows with long values, from SQLite and from
// PostgreSQL, chosen rows, and the staging of a set update.

#include <string>

#include "transfer_roads.h"
#include "transfer_sections.h"

namespace transfer_bench {

// The road the library takes into MariaDB for plain rows, by its title, and the settings that
// send them by the other one (one INSERT of many rows).
std::string mariaDbRoadTaken();
vumo::RoadSettings mariaDbOtherRoad();

// The rows of source's table (with the long columns, longColumns) into MariaDB by each road,
// rounds times in turns; then each round's figures side by side.
Results mariaDbTurns(const Database& source, const std::string& table, const Database& maria, long long rows,
                     bool longColumns, int rounds);
// The first rows rows of source's table chosen by TransferChosenData, by each road in turns.
Results mariaDbChosenTurns(const Database& source, const std::string& table, const Database& maria, long long rows,
                           bool longColumns, int rounds);
// The first rows rows of the SQLite source's bench_source updated by a set update (their
// target rows made beforehand with other values), its rows staged by each road in turns.
Results mariaDbSetUpdateTurns(const Database& sqlite, const Database& maria, long long rows, int rounds);

}  // namespace transfer_bench
