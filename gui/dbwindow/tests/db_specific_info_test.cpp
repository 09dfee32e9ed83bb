/*
 * Checks how catalogue rows become groups of database-specific objects, and how a group lists and
 * defines its objects. The tests build a small catalogue in memory, read the groups of one DBMS
 * word from it, and run the groups' statements against a SQLite file made for the fixture. The
 * order is the same throughout: Load fills a group's list once, then sub-objects and definitions
 * are asked for by name. The chooser dialog works on such a loaded group, and the last test reads
 * the catalogue the program ships.
 */
#include "dbwindow/db_specific_info.h"
#include "dbwindow/dlg_specific_info.h"

#include "common/testing/program_fixture.h"

#include "zelk/application_database_setup.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/engine_error.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace tarnwick {
namespace {

using automation::Variant;
using testing::ProgramFixture;

// A catalogue as the main window reads it, with rows of two DBMS words.
std::shared_ptr<ado::Recordset> catalogue(const std::vector<std::vector<Variant>>& rows) {
    // The columns are appended before the recordset opens, and loadRow takes its values by
    // position, so this order and that of row() must agree.
    auto catalogue = ado::Recordset::create();
    for (const char* name : {"DBMS", "OBJECT_NAME", "PARAM_NAME", "SELECT_ALL_SQL", "SELECT_ONE_SQL", "RESULT_TYPE"})
        catalogue->fields().append(name, ado::adVarWChar, 4000);
    catalogue->open();
    for (const auto& row : rows) catalogue->loadRow(row);
    return catalogue;
}

std::vector<Variant> row(const char* dbms, const char* name, const char* prompt, const char* all, const char* one,
                         const char* type) {
    return {Variant(dbms), Variant(name), Variant(prompt), Variant(all), Variant(one), Variant(type)};
}

class DbSpecInfoTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // The rows hold the awkward cases: a text ending in a line feed, a name with a quote and a
        // semicolon, and names padded with blanks.
        const std::string path = makeSqliteFile(
            "groups.db", {"CREATE TABLE src (obj TEXT, line INTEGER, text TEXT)",
                          "INSERT INTO src VALUES ('p1', 1, 'first'), ('p1', 2, 'second'), ('p2', 1, 'a' || char(10)),"
                          "('p2', 2, 'b'), ('it''s; x', 1, 'quoted')",
                          "CREATE TABLE cols (tab TEXT, col TEXT)",
                          "INSERT INTO cols VALUES (' t1 ', 'a '), ('t1', 'b'), ('t2', 'c')"});
        con = ado::Connection::create();
        con->open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
    }

    // Records in seen the type name of each group the reader reports. The list is not cleared
    // between calls, so a second read in one test adds to it.
    SpecInfoGroups read(ado::Recordset& rows, const std::string& word) {
        SpecInfoGroups groups;
        ReadSpecInfoGroups(rows, word, groups, [&](const DbSpecInfo& group) { seen.push_back(group.TypeName); });
        return groups;
    }

    std::shared_ptr<ado::Connection> con;
    std::vector<std::string> seen;
};

TEST_F(DbSpecInfoTest, GroupsOfOneWordListAndDefineTheirObjects) {
    auto rows = catalogue({
        row("SQL", "Procedure", "Procedure", "SELECT DISTINCT obj FROM src ORDER BY obj",
            "SELECT text FROM src WHERE obj = ? ORDER BY line", "TEXT"),
        row("ORACLE", "Procedure", "x", "x", "x", "TEXT"),
        row("SQL", "Columns", "Table, Column", "SELECT tab, col FROM cols ORDER BY tab",
            "SELECT tab, col FROM cols WHERE trim(tab) = ? AND trim(col) = ?", "RECORDSET"),
    });
    SpecInfoGroups groups = read(*rows, "SQL");
    // The ORACLE row lies between the two SQL rows, so this shows that other words are passed over
    // without ending the read.
    EXPECT_EQ(seen, (std::vector<std::string>{"Procedure", "Columns"}));

    DbSpecInfo& procedures = *groups.find("Procedure");
    procedures.Load(*con);
    EXPECT_EQ(procedures.itemList, (std::vector<std::string>{"it's; x", "p1", "p2"}));
    // rows without a line feed are joined by CR LF, a row ending in one is not
    EXPECT_EQ(procedures.GetObjectDefAsTxt(con, {"p1"}), "first\r\nsecond");
    // The first row already ends in a line feed, so "b" follows directly; adding CR LF there would
    // leave an empty line between them.
    EXPECT_EQ(procedures.GetObjectDefAsTxt(con, {"p2"}), "a\nb");
    // a name with a quote and a semicolon is bound, not spliced
    EXPECT_EQ(procedures.GetObjectDefAsTxt(con, {"it's; x"}), "quoted");
    EXPECT_EQ(procedures.GetObjectDefAsTxt(con, {"none"}), "");

    DbSpecInfo& columns = *groups.find("Columns");
    columns.Load(*con);
    // The rows ' t1 ' and 't1' are trimmed to one name. They follow each other in the sorted
    // result, so they become one entry with the sub-objects a and b.
    EXPECT_EQ(columns.itemList, (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(columns.List("t1"), (std::vector<std::string>{"a", "b"}));
    // An unknown name gives an empty list, not an error.
    EXPECT_EQ(columns.List("t9"), std::vector<std::string>{});
    auto definition = columns.GetObjectDefAsRst(con, {"t1", "b"});
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->recordCount(), 1);
    EXPECT_EQ(definition->fields()[1].value().toString(), "b");
}

TEST_F(DbSpecInfoTest, AListIsReadOnceAndAFailedOneStaysEmpty) {
    DbSpecInfo group;
    group.TypeName = "Triggers";
    group.SQLGetAll = "SELECT nothing FROM missing";
    EXPECT_THROW(group.Load(*con), automation::EngineError);
    // A group counts as loaded even after its statement failed. The second Load, now with a valid
    // statement, therefore reads nothing and the list stays empty.
    EXPECT_TRUE(group.isLoaded());
    group.SQLGetAll = "SELECT obj FROM src";
    group.Load(*con);
    EXPECT_TRUE(group.itemList.empty());

    DbSpecInfo noRows;
    noRows.TypeName = "Keys";
    // A statement that runs but returns no rowset is a failure of its own kind, reported with the
    // group's type name.
    noRows.SQLGetAll = "CREATE TABLE made (x)";
    EXPECT_THROW(
        try { noRows.Load(*con); } catch (const ObjectListError& error) {
            // The message is checked inside, then the error is thrown on so that the outer
            // EXPECT_THROW can check its type.
            EXPECT_STREQ(error.what(), "Cannot load Keys list.");
            throw;
        },
        ObjectListError);
    EXPECT_THROW(noRows.GetObjectDefAsTxt(con, {}), automation::EngineError);
}

TEST_F(DbSpecInfoTest, AnObjectThatComesBackInATwoColumnListRaises) {
    DbSpecInfo group;
    // Sorting first by whether the column is 'b' puts 'a ' and 'c' ahead of it, so t1 comes back
    // after t2. Rows of one object must be adjacent in a two-column list.
    group.SQLGetAll = "SELECT tab, col FROM cols ORDER BY col = 'b', col";  // t1, t2, t1
    EXPECT_THROW(group.Load(*con), automation::EngineError);
}

TEST_F(DbSpecInfoTest, NullFieldsAndRepeatedNamesEndThePassKeepingEarlierGroups) {
    auto repeated =
        catalogue({row("DB2", "View", "View", "a", "b", "TEXT"), row("DB2", "View", "View", "a", "b", "TEXT")});
    SpecInfoGroups groups;
    EXPECT_THROW(ReadSpecInfoGroups(*repeated, "DB2", groups, [](const DbSpecInfo&) {}), automation::EngineError);
    // The first View group was stored before its repetition raised, and it stays in the
    // collection.
    EXPECT_EQ(groups.size(), 1u);

    auto withNull =
        catalogue({{Variant("DB2"), Variant("View"), Variant::null(), Variant("a"), Variant("b"), Variant("T")}});
    SpecInfoGroups none;
    EXPECT_THROW(ReadSpecInfoGroups(*withNull, "DB2", none, [](const DbSpecInfo&) {}), automation::EngineError);
    // A null prompt raises before its group is stored. Reading the same rows for another word
    // succeeds, since the row with the null is not of that word.
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(read(*withNull, "SYBASE").empty());
}

TEST_F(DbSpecInfoTest, ChooserFillsTheSubObjectsOfThePickAndRefusesBlankNames) {
    DbSpecInfo group;
    // The blank before the comma is deliberate: the prompt is split at commas and its parts are
    // trimmed, so the second label reads "Column".
    group.ParamName = "Table , Column";
    group.SQLGetAll = "SELECT tab, col FROM cols ORDER BY tab";
    group.Load(*con);
    DlgSpecificInfo chooser(*context, nullptr);
    chooser.SetDbSpecInfo(&group);
    group.LoadList(chooser.Combo1(), "");
    EXPECT_EQ(chooser.findChild<QLabel*>("Label2")->text(), "Column");
    EXPECT_FALSE(chooser.Combo2().isHidden());
    chooser.Combo1().setCurrentIndex(1);
    // Setting the index in code does not emit activated, which Qt keeps for a user's choice, so
    // the test emits it to have the second box filled. Index 1 is t2, whose only sub-object is c.
    emit chooser.Combo1().activated(1);
    EXPECT_EQ(chooser.Combo2().count(), 1);
    EXPECT_EQ(chooser.Combo2().itemText(0), "c");

    // Blanks alone count as no name: OK shows the message and leaves the dialog unfinished, with
    // its result still 0.
    chooser.Combo2().setEditText("  ");
    ui->expectMessage("Blank object name is not allowed");
    chooser.findChild<QPushButton*>("OKButton")->click();
    EXPECT_EQ(chooser.result(), 0);
    chooser.Combo2().setEditText("c");
    chooser.findChild<QPushButton*>("OKButton")->click();
    EXPECT_TRUE(chooser.ok);
    // The names keep the order of the prompts, object before sub-object, which is also the order
    // in which a definition statement takes them.
    EXPECT_EQ(chooser.ObjectNames, (std::vector<std::string>{"t2", "c"}));

    // Cancel also undoes the earlier OK: the flag falls and the names are emptied, so a caller
    // cannot pick up a former choice.
    chooser.findChild<QPushButton*>("CancelButton")->click();
    EXPECT_FALSE(chooser.ok);
    EXPECT_TRUE(chooser.ObjectNames.empty());

    DbSpecInfo single;
    single.ParamName = "Trigger";
    // The same dialog is given another group. With one prompt there is no sub-object to choose, so
    // the second box disappears again.
    chooser.SetDbSpecInfo(&single);
    EXPECT_TRUE(chooser.Combo2().isHidden());
    EXPECT_EQ(chooser.findChild<QLabel*>("Label1")->text(), "Trigger");
    ui->verify();
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// Counts each question mark, including one inside a quoted literal, so it fits only statements
// that use the character for markers alone.
std::size_t markers(const std::string& query) {
    return static_cast<std::size_t>(std::count(query.begin(), query.end(), '?'));
}

TEST_F(DbSpecInfoTest, TheShippedCatalogueGivesGroupsForEachWord) {
    zelk::SetUpApplicationDatabase(home);
    ado::Recordset shipped;
    shipped.openFile(home + "/" + zelk::kSchemaCatalogFile);
    for (const char* word : {"SQL", "ORACLE", "DB2", "SYBASE"}) {
        SpecInfoGroups groups;
        std::vector<std::string> names;
        // One recordset serves all the words and the ORACLE read at the end, so each read has to
        // start from the first row wherever the one before stopped.
        ASSERT_NO_THROW(ReadSpecInfoGroups(shipped, word, groups, [&](const DbSpecInfo& group) {
            names.push_back(group.TypeName);
            // each chosen name has its marker, in the order of the prompts
            const std::size_t prompts =
                static_cast<std::size_t>(std::count(group.ParamName.begin(), group.ParamName.end(), ',')) + 1;
            // A prompt text has one more part than it has commas: "Table, Column" means two names,
            // so its statement needs two markers. A mismatch would leave a chosen name without a
            // place or a marker without a value.
            EXPECT_EQ(markers(group.SQLGetOne), prompts) << word << " " << group.TypeName;
        })) << word;
        EXPECT_GE(groups.size(), 4u) << word;
        EXPECT_NE(std::find(names.begin(), names.end(), "View"), names.end()) << word;
        EXPECT_NE(std::find(names.begin(), names.end(), "Procedure"), names.end()) << word;
    }
    SpecInfoGroups oracle;
    ReadSpecInfoGroups(shipped, "ORACLE", oracle, [](const DbSpecInfo&) {});
    EXPECT_NE(oracle.find("Package Body"), nullptr);
}

}  // namespace
}  // namespace tarnwick
