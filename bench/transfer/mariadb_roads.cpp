/*
 * Sets up side-by-side runs of two ways to write rows into MariaDB, multi-row INSERT and parameter
 * arrays. The functions that run turns build one Road per way, holding its name, a closure that
 * does the transfer and the expected row count. inTurns arranges these for the given rounds, and
 * runTurns runs the section and prints the comparison. The plain and chosen-row copies also check
 * which way the rows really went.
 */
#include "mariadb_roads.h"

#include <stdexcept>

namespace transfer_bench {
namespace {

const std::string kArrays = "parameter arrays";
// Serves as both the printed name and the key: roadsFor and checkedRoad compare against it and
// treat any other name as parameter arrays.
const std::string kMultiRow = "multi-row INSERT";

vumo::RoadSettings roadsFor(const std::string& road) {
    vumo::RoadSettings roads;
    roads.mariaDbRowsets =
        road == kMultiRow ? vumo::MariaDbRowsets::MultiRowInsert : vumo::MariaDbRowsets::ParameterArrays;
    return roads;
}

// The transfer's rows went by the road measured, not another one.
long long checkedRoad(const std::string& road, long long rows) {
    // The transfer runs while the caller evaluates the rows argument, so this reads the counters
    // afterwards. No other transfer may come between. If 1,000 rows were copied but multiRow is
    // 990, the multi-row run throws.
    const vumo::RoadUse& use = vumo::lastRoadUse();
    const int64_t byRoad = road == kMultiRow ? use.multiRow : use.parameterArrays;
    if (byRoad != rows) throw std::runtime_error(road + " wrote " + std::to_string(byRoad) + " of the rows");
    return rows;
}

std::string columnsOf(bool longColumns) { return longColumns ? kLongColumns : kColumns; }

// Pass the same flag here and to columnsOf, so that the selected columns fit the insert's
// parameters.
std::string insertOf(bool longColumns) {
    return std::string("INSERT INTO bench_target") + (longColumns ? kLongInsert : kInsert);
}

// Each road's results, then the two side by side (multi-row INSERT first).
Results runTurns(const std::string& label, const Section& section) {
    Results results = runSection(section);
    // With no results there is nothing to compare, and the empty set is returned as it is.
    if (!results.empty()) printTurns(results, label, kMultiRow, kArrays);
    return results;
}

}  // namespace

// Goes with mariaDbOtherRoad: one names parameter arrays, the other gives settings for multi-row
// INSERT, so change them together.
std::string mariaDbRoadTaken() { return kArrays + " (the road taken)"; }
vumo::RoadSettings mariaDbOtherRoad() { return roadsFor(kMultiRow); }

Results mariaDbTurns(const Database& source, const std::string& table, const Database& maria, long long rows,
                     bool longColumns, int rounds) {
    // The filter yields the expected count only when the table's ids run from 1 to rows without
    // gaps.
    const std::string select =
        "SELECT " + columnsOf(longColumns) + " FROM " + table + " WHERE id <= " + std::to_string(rows);
    std::vector<Road> roads;
    for (const std::string& road : {kMultiRow, kArrays}) {
        // The closure copies road, because the loop's list is gone by the time runTurns calls it.
        // The two databases are held by reference and must outlive the run.
        roads.push_back({road,
                         [=, &source, &maria] {
                             return checkedRoad(road, transfer(source.native, maria.native, select,
                                                               insertOf(longColumns), roadsFor(road)));
                         },
                         rows});
    }
    const std::string label = std::string(source.name) + " to MariaDB" + (longColumns ? ", long columns" : "");
    return runTurns(label, {label + ", " + std::to_string(rows) + " rows" +
                                (longColumns ? " with a 2 KB text and a 10 KB binary value" : "") + ", roads in turns",
                            &source, table, &maria, inTurns(roads, rounds), longColumns});
}

Results mariaDbChosenTurns(const Database& source, const std::string& table, const Database& maria, long long rows,
                           bool longColumns, int rounds) {
    std::vector<Road> roads;
    for (const std::string& road : {kMultiRow, kArrays}) {
        roads.push_back({road,
                         [=, &source, &maria] {
                             // The temporary string behind c_str() lives until the whole
                             // expression ends, so the pointer stays valid throughout
                             // chosenTransfer.
                             return checkedRoad(
                                 road, chosenTransfer(source.native, maria.native, table, rows, insertOf(longColumns),
                                                      columnsOf(longColumns).c_str(), false, roadsFor(road)));
                         },
                         rows});
    }
    const std::string label = std::string("chosen rows") + (longColumns ? " with long columns" : "") + " into MariaDB";
    return runTurns(label, {std::string(source.name) + " to MariaDB, " + std::to_string(rows) + " chosen rows" +
                                (longColumns ? " with long columns" : "") + " (TransferChosenData), roads in turns",
                            &source, table, &maria, inTurns(roads, rounds), longColumns});
}

Results mariaDbSetUpdateTurns(const Database& sqlite, const Database& maria, long long rows, int rounds) {
    const std::string first = " FROM bench_source WHERE id <= " + std::to_string(rows);
    const std::string update = "UPDATE bench_target SET name = ?, amount = ?, stamp = ?, note = ? WHERE id = ?";
    // Loads rows with the source's ids but placeholder name, amount and note, so the update has
    // rows to match and values to change. The empty braces leave the road settings at their
    // defaults.
    auto before = [=, &sqlite, &maria] {
        transfer(sqlite.native, maria.native, "SELECT id, 'before', 0, stamp, 'before'" + first, insertOf(false), {});
    };
    std::vector<Road> roads;
    for (const std::string& road : {kMultiRow, kArrays}) {
        Road staged{road,
                    [=, &sqlite, &maria] {
                        // Columns follow the order of the update's placeholders, which puts id
                        // last, for the WHERE clause.
                        return transfer(sqlite.native, maria.native, "SELECT name, amount, stamp, note, id" + first,
                                        update, roadsFor(road));
                    },
                    rows};
        staged.before = before;
        roads.push_back(staged);
    }
    const std::string label = "set update into MariaDB, staged by";
    return runTurns(label, {"SQLite to MariaDB, set update of " + std::to_string(rows) + " rows, roads in turns",
                            &sqlite, "bench_source", &maria, inTurns(roads, rounds)});
}

}  // namespace transfer_bench
