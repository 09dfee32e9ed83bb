#pragma once
// Date-time texts in the forms other programs write into SQLite files, which stores a
// date-time as the text it was given: no fraction of a second, or a fraction with one to six
// digits, trailing zeros kept or not, and a moment just before midnight. Tests write them with
// the sqlite3 shell and check that a statement keyed by each moment finds exactly its row.

#include <string>
#include <vector>

namespace tarnwick::testing {

// Each text once; no two read as the same moment (SQLite reads them to the millisecond), and
// one has a neighbour a millisecond apart ("...01.5" and "...01.501") that no condition on the
// other may reach.
const std::vector<std::string>& storedStampForms();

// Runs the sqlite3 shell on the file with the statements as its input; false when it could not
// start or reported an error.
bool runSqliteShell(const std::string& file, const std::string& statements);

}  // namespace tarnwick::testing
