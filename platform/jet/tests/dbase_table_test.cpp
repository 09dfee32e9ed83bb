// A dBase table read through the extension's dBase module: every field type, the memo file,
// the code page by the language byte, deleted rows left out, and clear errors.

#include <gtest/gtest.h>

#include "dbase_files.h"
#include "file_fixture.h"
#include "jet/statement_resolver.h"
#include "sqlite_fixture.h"

namespace {

using jet::testing::rowsOf;

// Each test gets its own folder with freshly written tables, so one may damage its files without
// touching another. Members are destroyed in reverse order, so the database goes before the
// folder.
class DbaseTableTest : public ::testing::Test {
protected:
    DbaseTableTest() { tarnwick::testing::writePeopleTable(folder.path()); }

    std::string query(const std::string& statement) { return jet::testing::resolvedRows(db.get(), statement); }
    std::string errorOf(const std::string& statement) { return jet::testing::resolveError(db.get(), statement); }

    // Ends in "]." so that a table name can be appended directly, bare or in brackets.
    std::string reference() const { return "[dBase 5.0;DATABASE=" + folder.str() + ";]."; }

    jet::testing::TempFolder folder;
    jet::testing::SqlitePtr db = jet::testing::openDatabase();
};

TEST_F(DbaseTableTest, ReadsEveryFieldTypeWithItsMemo) {
    // Id 3 is absent from the result, and an empty field comes back as NULL of type null. The
    // expected text is split after \x9F because the following e would be read as another hex
    // digit.
    EXPECT_EQ(query("SELECT id, typeof(id), name, amount, typeof(amount), born, active, note FROM " + reference() +
                    "people ORDER BY id"),
              "1|integer|Ann|12.5|real|1980-03-01|1|first line\r\nsecond\n"
              "2|integer|Stra\xC3\x9F"
              "e|NULL|null|NULL|NULL|NULL\n"
              "4|integer|Bob|-3.25|real|2024-02-29|0|Bob's \xC3\xA9t\xC3\xA9");
    // The file name with its extension and in capitals finds the same table.
    EXPECT_EQ(query("SELECT count(*) FROM " + reference() + "[PEOPLE.DBF]"), "3");
}

TEST_F(DbaseTableTest, MissingAndDamagedTablesGiveClearErrors) {
    EXPECT_NE(errorOf("SELECT * FROM " + reference() + "nosuch").find("has no table nosuch"), std::string::npos);
    folder.write("broken.dbf", "not a dBase table");
    EXPECT_NE(errorOf("SELECT * FROM " + reference() + "broken").find("cannot be read"), std::string::npos);
    // Only the first 600 bytes of the memo file are kept. The query asks for the note column, so
    // the memo has to be read, and the error must name the memo file rather than the table.
    const std::string memo = folder.read("people.dbt");
    folder.write("people.dbt", memo.substr(0, 600));
    EXPECT_NE(errorOf("SELECT note FROM " + reference() + "people").find("people.dbt is damaged"), std::string::npos);
}

}  // namespace
