/*
 * Checks, without a database server, the exact statement texts that an editor model builds from
 * one loaded record. A recordset made in memory is loaded into the model, the tests then edit or
 * tick its rows, choose a query type and compare the built text with the expected one. An UPDATE
 * takes the rows whose text differs from the loaded one, an INSERT takes them all, and conditions
 * use the values as loaded, from the key columns or from the ticked rows. The order of calls
 * matters: choosing Insert clears the restriction flag, so a test that needs it sets it after
 * changing to another type.
 */
#include "core/records/editor_statement_model.h"

#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "automation/vb_date.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// Each name goes in both as the value and as its key. The case need not match the field's: "id"
// restricts by ID and "name" by NAME in the tests below.
std::shared_ptr<automation::Collection> keys(std::initializer_list<const char*> names) {
    auto collection = std::make_shared<automation::Collection>();
    for (const char* name : names) collection->add(automation::Variant(name), name);
    return collection;
}

// Table T: ID 5, NAME 'old', QTY 3, MADE 2024-01-02, and a long field left out.
std::shared_ptr<ado::Recordset> recordT(bool withRow = true) {
    auto recordset = ado::Recordset::create();
    recordset->fields().append("ID", ado::adInteger);
    recordset->fields().append("NAME", ado::adVarChar, 40, ado::adFldMayBeNull);
    recordset->fields().append("QTY", ado::adInteger, 0, ado::adFldMayBeNull);
    recordset->fields().append("MADE", ado::adDBTimeStamp, 0, ado::adFldMayBeNull);
    recordset->fields().append("PHOTO", ado::adLongVarBinary, 100000, ado::adFldLong);
    recordset->open();
    // Without a row the fields are still defined, so a model can be loaded from an empty but open
    // recordset.
    if (withRow) {
        // The values follow the order in which the fields were appended; the last, Null, is for
        // PHOTO.
        recordset->loadRow({automation::Variant(5), automation::Variant("old"), automation::Variant(3),
                            automation::Variant::date(automation::DateSerial(2024, 1, 2)),
                            automation::Variant::null()});
        recordset->moveFirst();
    }
    return recordset;
}

// GoogleTest makes a new fixture for each test, so edits, ticks and the query type never carry
// over from one test to the next.
class EditorStatementModelTest : public ::testing::Test {
protected:
    // MariaDB: names in capitals need no quotes there
    EditorStatementModelTest() : model("T", StatementTarget::of("MariaDB"), keys({"id"})) {
        // The recordset is released when the constructor ends, so the tests work on what the model
        // took from it.
        auto recordset = recordT();
        model.loadRecord(*recordset);
    }
    // Rows are numbered in field order: 0 is ID, 1 NAME, 2 QTY and 3 MADE. The reference lets a
    // test type straight into the row.
    std::string& value(std::size_t row) { return model.rows().at(row).value; }
    std::string build(QueryType type) {
        model.setQueryType(type);
        return model.BuildStatement();
    }

    EditorStatementModel model;
};

TEST_F(EditorStatementModelTest, LoadsTheFieldsThatAreNotLong) {
    ASSERT_EQ(model.rows().size(), 4u);
    EXPECT_EQ(model.rows()[1].typeText, "NAME: VarChar(40) NULLABLE");
    // A moment at midnight is shown as its date alone.
    EXPECT_EQ(model.rows()[3].loadedValue, "2024-01-02");
    EXPECT_FALSE(model.rows()[0].loadedNull);
    EXPECT_EQ(model.templates().updateTemplate, "UPDATE T SET ? WHERE ?");
    EXPECT_EQ(model.templates().insertHead, "INSERT INTO T( ID, NAME, QTY, MADE ) VALUES( ");
    EXPECT_EQ(model.templates().deleteHead, "DELETE FROM T WHERE ");
    EXPECT_EQ(build(QueryType::None), "");
}

TEST_F(EditorStatementModelTest, BuildsTheStatementsOfTheChosenType) {
    // With nothing changed the SET list is empty, so the template's blanks on both sides of it
    // meet: "SET " and " WHERE" give two blanks in a row.
    EXPECT_EQ(build(QueryType::Update), "UPDATE T SET  WHERE ID=5");
    value(1) = "abc";
    EXPECT_EQ(build(QueryType::Update), "UPDATE T SET NAME='abc' WHERE ID=5");
    value(2) = "7";
    EXPECT_EQ(build(QueryType::Update), "UPDATE T SET NAME='abc', QTY=7 WHERE ID=5");
    // An emptied field differs from its loaded "3", so it counts as a change and is written as
    // NULL.
    value(2) = "";
    EXPECT_EQ(build(QueryType::Update), "UPDATE T SET NAME='abc', QTY=NULL WHERE ID=5");
    value(2) = "   ";  // blanks count as cleared: their literal is what the type makes of them
    EXPECT_THROW(build(QueryType::Update), automation::EngineError);
    value(2) = "3";  // typed back to its loaded text: no longer a change
    EXPECT_EQ(build(QueryType::Update), "UPDATE T SET NAME='abc' WHERE ID=5");
    EXPECT_EQ(build(QueryType::Delete), "DELETE FROM T WHERE ID=5");
    // The edited NAME goes in beside the unchanged fields, since an INSERT needs a value for each
    // column it lists.
    EXPECT_EQ(build(QueryType::Insert), "INSERT INTO T( ID, NAME, QTY, MADE ) VALUES( 5, 'abc', 3, '2024-01-02' )");
    value(1) = "";
    value(3) = "";
    EXPECT_EQ(build(QueryType::Insert), "INSERT INTO T( ID, NAME, QTY, MADE ) VALUES( 5, NULL, 3, NULL )");
}

TEST_F(EditorStatementModelTest, RestrictsByTheValuesAsLoaded) {
    model.setQueryType(QueryType::Update);
    // From here the condition comes from the ticked rows and no longer from the key ID. None is
    // ticked yet, so the texts end without a WHERE.
    model.setDefineRestriction(true);
    EXPECT_EQ(model.BuildStatement(), "UPDATE T SET ");  // trimmed before " WHERE" is cut
    EXPECT_EQ(build(QueryType::Delete), "DELETE FROM T");
    model.rows()[0].checked = true;
    model.rows()[1].checked = true;
    // SET takes the typed 6 while WHERE keeps the loaded 5; with the new value in the condition
    // the statement would look for a row that does not hold it yet.
    value(0) = "6";  // a checked row that is also changed
    value(1) = "O'Brien";
    EXPECT_EQ(build(QueryType::Update), "UPDATE T SET ID=6, NAME='O''Brien' WHERE ID=5 AND NAME='old'");
    EXPECT_EQ(build(QueryType::Delete), "DELETE FROM T WHERE ID=5 AND NAME='old'");
    // insert clears "Define Restriction"
    build(QueryType::Insert);
    EXPECT_FALSE(model.defineRestriction());
    // The flag cannot be set again while the type is Insert, which has no condition.
    model.setDefineRestriction(true);
    EXPECT_FALSE(model.defineRestriction());
}

TEST(EditorStatementModel, ANullKeyIsRestrictedWithIsNull) {
    auto recordset = recordT();
    recordset->fields().item("NAME").setValue(automation::Variant::null());
    // Commits the edited field, so that the model loads NAME as Null.
    recordset->update();
    EditorStatementModel model("T", StatementTarget::of("Oracle"), keys({"ID", "name"}));
    model.loadRecord(*recordset);
    model.rows()[3].value = "2024-05-06 07:08:09";
    model.setQueryType(QueryType::Update);
    EXPECT_EQ(model.BuildStatement(),
              "UPDATE T SET MADE=TO_DATE('2024-05-06 07:08:09', 'YYYY-MM-DD HH24:MI:SS') WHERE ID=5 AND NAME IS NULL");
    // The typed date becomes the loaded one, so MADE is no longer a change and drops out of the
    // SET list.
    model.resetLoadedValues();
    EXPECT_EQ(model.BuildStatement(), "UPDATE T SET  WHERE ID=5 AND NAME IS NULL");
}

TEST_F(EditorStatementModelTest, OnlyTheValuesThatGoInAreChecked) {
    value(2) = "2.5";  // a bad integer, but unchanged
    // The loaded text and the loaded value are both replaced, so that the row counts as unchanged
    // although it holds no integer.
    model.rows()[2].loadedValue = "2.5";
    model.rows()[2].loaded = automation::Variant("2.5");
    EXPECT_EQ(build(QueryType::Update), "UPDATE T SET  WHERE ID=5");
    EXPECT_EQ(build(QueryType::Delete), "DELETE FROM T WHERE ID=5");
    try {
        // An INSERT takes QTY too, so here the same text is refused, with the column named in the
        // error.
        build(QueryType::Insert);
        ADD_FAILURE() << "a bad integer went into an INSERT";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.description(), "Error: Invalid integer in QTY");
        EXPECT_EQ(DateHintFor(error.description()), "");
    }
    // Now a valid integer, so the date is the only value that can be refused in the UPDATE.
    value(2) = "3";
    // February 2024 has 29 days, so the text has the form of a date but names no day.
    value(3) = "2024-02-30";
    try {
        build(QueryType::Update);
        ADD_FAILURE() << "a bad date went into an UPDATE";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.description(), "Error: Invalid date in MADE");
        EXPECT_EQ(DateHintFor(error.description()), "Date Time: yyyy-MM-dd hh:mm:ss");
    }
}

// On SQLite a restriction by a moment at midnight finds the row whichever text holds it (the date
// alone, with its time, with a "T" before the time), and no text whose zone makes it another moment.
TEST(EditorStatementModel, SqliteMidnightRestrictsByBothItsTexts) {
    auto recordset = recordT();
    EditorStatementModel model("T", StatementTarget::of("ACCESS"), keys({}));
    model.loadRecord(*recordset);
    model.setQueryType(QueryType::Delete);
    model.setDefineRestriction(true);
    model.rows()[0].checked = true;
    model.rows()[3].checked = true;
    // The brackets keep the OR alternatives together, as AND binds tighter. '2024-01-02' falls in
    // the first range; '2024-01-02T00:00:00' needs the second, because "T" sorts after a blank.
    // '2024-01-02 00:00:00+02:00' also sorts into the first range, as "+" comes before ".", but
    // julianday reads it as 22:00 of the day before and so leaves it out.
    EXPECT_EQ(model.BuildStatement(),
              "DELETE FROM T WHERE ID=5 AND (MADE='2024-01-02 00:00:00' OR MADE>='2024-01-02' AND "
              "MADE<'2024-01-02 00:00:00.001' AND julianday(MADE)=julianday('2024-01-02 00:00:00') OR "
              "MADE>='2024-01-02T' AND MADE<'2024-01-02T00:00:00.001' AND "
              "julianday(MADE)=julianday('2024-01-02 00:00:00'))");
}

TEST(EditorStatementModel, WithoutARecordOnlyInsertMakesSense) {
    auto recordset = recordT(false);
    EditorStatementModel model("T", StatementTarget::of("ACCESS"), std::make_shared<automation::Collection>());
    // The rows come from the field definitions; with no record to read, their loaded values are
    // Null.
    model.loadRecord(*recordset);
    ASSERT_EQ(model.rows().size(), 4u);
    EXPECT_TRUE(model.rows()[0].loadedNull);
    model.rows()[0].value = "1";
    model.rows()[3].value = "2024-01-02";
    model.setQueryType(QueryType::Insert);
    // The untouched NAME and QTY go in as NULL, and the date typed alone gets its midnight time.
    EXPECT_EQ(model.BuildStatement(),
              "INSERT INTO T( ID, NAME, QTY, MADE ) VALUES( 1, NULL, NULL, '2024-01-02 00:00:00' )");
    model.setQueryType(QueryType::Delete);
    EXPECT_EQ(model.BuildStatement(), "DELETE FROM T");
}

// Names that PostgreSQL reads otherwise unquoted (capitals, blanks, reserved words) are
// quoted with the alias's quote in every statement; the table stays as the query named it.
TEST(EditorStatementModel, NamesAreQuotedWhereTheServerNeedsIt) {
    auto recordset = ado::Recordset::create();
    recordset->fields().append("Item Id", ado::adInteger);
    recordset->fields().append("Name", ado::adVarChar, 40, ado::adFldMayBeNull);
    recordset->fields().append("order", ado::adInteger, 0, ado::adFldMayBeNull);
    recordset->open();
    recordset->loadRow({automation::Variant(5), automation::Variant("x"), automation::Variant(1)});
    recordset->moveFirst();
    // PostgreSQL folds unquoted names to lower case, so Name needs quotes there but not on
    // MariaDB; the blank in Item Id and the reserved word order need them on both. The second
    // target is put together from its parts to give it the backtick as quote.
    struct Case {
        StatementTarget target;
        const char* update;
        const char* insert;
    } cases[] = {
        {StatementTarget::of("PostgreSQL"), "UPDATE \"Order Lines\" SET \"Name\"='y' WHERE \"Item Id\"=5",
         "INSERT INTO \"Order Lines\"( \"Item Id\", \"Name\", \"order\" ) VALUES( 5, 'y', 1 )"},
        {{"MariaDB", sqltext::literalRulesOf(sqltext::DbmsKind::MariaDb), "`"},
         "UPDATE \"Order Lines\" SET Name='y' WHERE `Item Id`=5",
         "INSERT INTO \"Order Lines\"( `Item Id`, Name, `order` ) VALUES( 5, 'y', 1 )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.dbmsName);
        EditorStatementModel model("\"Order Lines\"", c.target, keys({"item id"}));
        model.loadRecord(*recordset);
        model.rows()[1].value = "y";
        model.setQueryType(QueryType::Update);
        EXPECT_EQ(model.BuildStatement(), c.update);
        model.setQueryType(QueryType::Insert);
        EXPECT_EQ(model.BuildStatement(), c.insert);
    }
}

// The restriction and the values left as they were go in as read: a moment with its fraction,
// which the grid shows as read, in its own day and year; a value typed over it goes in as typed.
TEST(EditorStatementModel, ValuesAsReadKeepWhatTheGridDoesNotShow) {
    auto recordset = recordT();
    // The fraction is given in microseconds, so 500000 is half a second. Rounded up to a whole
    // second, the moment would land in the year 2000.
    const double moment = automation::dateFromParts({1999, 12, 31, 23, 59, 59}, 500000);
    recordset->fields().item("MADE").setValue(automation::Variant::date(moment));
    recordset->update();
    EditorStatementModel model("T", StatementTarget::of("PostgreSQL"), keys({}));
    model.loadRecord(*recordset);
    // The grid drops the trailing zeros of the fraction, while the statements write three digits:
    // .5 becomes .500.
    EXPECT_EQ(model.rows()[3].loadedValue, "1999-12-31 23:59:59.5");
    model.setDefineRestriction(true);
    model.rows()[3].checked = true;
    model.rows()[1].value = "new";
    model.setQueryType(QueryType::Update);
    EXPECT_EQ(model.BuildStatement(), "UPDATE T SET \"NAME\"='new' WHERE \"MADE\"='1999-12-31 23:59:59.500'");
    model.setQueryType(QueryType::Insert);
    EXPECT_EQ(model.BuildStatement(),
              "INSERT INTO T( \"ID\", \"NAME\", \"QTY\", \"MADE\" ) VALUES( 5, 'new', 3, '1999-12-31 23:59:59.500' )");
    model.rows()[3].value = "2000-01-01 00:00:00.25";
    EXPECT_EQ(model.BuildStatement(),
              "INSERT INTO T( \"ID\", \"NAME\", \"QTY\", \"MADE\" ) VALUES( 5, 'new', 3, '2000-01-01 00:00:00.250' )");
    model.resetLoadedValues();  // after it ran: the typed value is the one the row holds
    // The type has to leave Insert before the flag is set, or setting it has no effect. The tick
    // on MADE has stayed, so the condition needs no new one.
    model.setQueryType(QueryType::Delete);
    model.setDefineRestriction(true);  // Insert had cleared it
    EXPECT_EQ(model.BuildStatement(), "DELETE FROM T WHERE \"MADE\"='2000-01-01 00:00:00.250'");
}

}  // namespace
}  // namespace tarnwick
