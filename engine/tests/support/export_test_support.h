#pragma once
// Helpers of the export tests: one recordset with a field of every type that results carry
// and rows that hold NULLs, quotes, commas, "<" and "&", line breaks and non-ASCII text; a
// comparison of values that came back through another database or file; and files read
// back through the desktop database's text and workbook modules.

#include "alias_test_support.h"
#include "engine_test_support.h"

#include "ado/connection.h"
#include "ado/recordset.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelk::test_support {

struct ExportFixtureOptions {
    bool lineBreaks = true;  // a fixed-width file cannot hold them
    bool binary = true;      // a workbook holds no binary cells
};

std::shared_ptr<ado::Recordset> everyTypeRecordset(const ExportFixtureOptions& options = {});

// What a kind of file keeps of a value beyond what the database and XML files keep.
enum class Keeps {
    Everything,
    TrimmedTexts,   // HTML and fixed width: texts trimmed, Null and blank texts alike
    WorkbookCells,  // numbers as doubles of 15 significant digits, empty texts as empty cells
};

// Whether actual holds the value of expected, a field of the given type: texts exactly,
// numbers by value, dates to the second, booleans as truth values, bytes as bytes or as their
// hexadecimal text, GUIDs without regard to case and braces.
::testing::AssertionResult sameValue(ado::DataType type, const automation::Variant& expected,
                                     const automation::Variant& actual, Keeps keeps = Keeps::Everything);

// Every value of expected (from its first row) against the row of actual in the same place;
// actual's fields are found by name.
void expectSameRows(ado::Recordset& expected, ado::Recordset& actual, Keeps keeps = Keeps::Everything);

// A connection of the desktop database (a fresh SQLite file) that reaches files through
// external references.
std::shared_ptr<ado::Connection> desktopConnection();

// The rows of "[Text;DATABASE=folder].[file#txt]", ordered by the first field.
std::shared_ptr<ado::Recordset> readTextFile(ado::Connection& desktop, const std::string& folder,
                                             const std::string& fileName);

// The names of the files in the folder, sorted.
std::vector<std::string> folderEntries(const std::string& folder);

// Registers the test database as an alias of the engine (the SQLite data source becomes a
// desktop-database alias of its file) and opens a connection of the test's own to it (to a
// SQLite file through the desktop database, which reads every digit of a REAL).
std::shared_ptr<ado::Connection> aliasTestDatabase(Tarnwick& engine, const DataSource& source,
                                                   const std::string& alias);

// Exports of one engine object into a fresh folder, with the messages it shows.
class ExportFileTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    bool save(std::shared_ptr<ado::Recordset>& rst, const std::string& name, const std::string& supplement = {}) {
        return engine_->SaveRecordsetToFile(rst, path(name), supplement);
    }

    EngineFixture fixture_;
    std::shared_ptr<Tarnwick> engine_ = fixture_.makeEngine();
    std::string folder_ = tarnwick::testing::makeTempFolder("export");
    ShownMessages shown_;
};

}  // namespace zelk::test_support
