/*
 * Checks how a statement's text is taken apart and how its effect is carried over to rows held in
 * memory. The splitting and unquoting helpers come first, then the UPDATE and INSERT parsers, then
 * the query that reads touched rows again. The later tests apply statements to a small recordset
 * in two ways: by the statement's own filter and values, or by matching the keys of a second
 * recordset. A shadow recordset tells beforehand whether the first way is open. No database is
 * involved.
 */
#include "core/records/statement_read_back.h"
#include "core/records/local_recordset_changes.h"

#include "core/testing/scripted_user_interface.h"

#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "automation/vb_date.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using testing::ScriptedUserInterface;

TEST(SplitOutsideQuotes, SplitsOutsideQuotesAndParentheses) {
    ScriptedUserInterface ui;
    using Items = std::vector<std::string>;
    // A comma inside quotes or parentheses does not split, so this gives two items and not four.
    // The items come back trimmed.
    EXPECT_EQ(SplitOutsideQuotes("a = 'x, y', b = f(1, 2)", ",", ui), (Items{"a = 'x, y'", "b = f(1, 2)"}));
    // Empty items are kept, at the end as well, and an empty text gives one empty item; the
    // parsers can therefore pair columns and values by position.
    EXPECT_EQ(SplitOutsideQuotes("a,,b", ",", ui), (Items{"a", "", "b"}));
    EXPECT_EQ(SplitOutsideQuotes("a,", ",", ui), (Items{"a", ""}));
    EXPECT_EQ(SplitOutsideQuotes("", ",", ui), (Items{""}));
    EXPECT_EQ(SplitOutsideQuotes("n='O''Brien', \"a,b\"=1", ",", ui), (Items{"n='O''Brien'", "\"a,b\"=1"}));
    EXPECT_EQ(SplitOutsideQuotes("a='it''s', b", ",", ui), (Items{"a='it''s'", "b"}));
    // A quote that is never closed counts as an ordinary character, so the comma after it still
    // splits.
    EXPECT_EQ(SplitOutsideQuotes("x ' y, z", ",", ui), (Items{"x ' y", "z"}));
    // TO_DATE is reduced to its plain date text as part of the splitting, so its format argument
    // never reaches an item.
    EXPECT_EQ(SplitOutsideQuotes("d = TO_DATE('2024-01-02 10:00:00', 'YYYY-MM-DD HH24:MI:SS'), q = 1", ",", ui),
              (Items{"d = '2024-01-02 10:00:00'", "q = 1"}));
}

TEST(NormaliseToDate, UndoesTheOracleDateForm) {
    ScriptedUserInterface ui;
    // A midnight time is dropped and the date alone remains. In the next case the zero date
    // 1899-12-30 is dropped instead and the time alone remains.
    EXPECT_EQ(NormaliseToDate("TO_DATE('2024-01-02 00:00:00', 'YYYY-MM-DD HH24:MI:SS')", ui), "'2024-01-02'");
    EXPECT_EQ(NormaliseToDate("x=to_date('1899-12-30 10:20:30', 'YYYY-MM-DD HH24:MI:SS')", ui), "x='10:20:30'");
    EXPECT_EQ(NormaliseToDate("f(1, 2)", ui), "f(1, 2)");
    // Without a quoted date inside, the call is left as it stands.
    EXPECT_EQ(NormaliseToDate("TO_DATE(x)", ui), "TO_DATE(x)");
    // A date that cannot be read is reported to the user and the text comes back unchanged; verify
    // at the end makes sure that the message was shown.
    ui.expectMessage("Type mismatch: \"02-JAN-24\" is no date.");
    EXPECT_EQ(NormaliseToDate("TO_DATE('02-JAN-24', 'DD-MON-YY')", ui), "TO_DATE('02-JAN-24', 'DD-MON-YY')");
    ui.verify();
}

TEST(StripQuotes, ReadsTheLiteralsTheEditorWrites) {
    EXPECT_EQ(StripQuotes("'O''Brien'").toString(), "O'Brien");
    EXPECT_EQ(StripQuotes("#1/2/2004#").toString(), "1/2/2004");
    EXPECT_EQ(StripQuotes(" 12 ").toString(), "12");
    EXPECT_EQ(StripQuotes("").toString(), "");
    EXPECT_EQ(StripQuotes("\"a\"").toString(), "a");
    // The bare word null, in any case, is a null value, while the same word in quotes is text.
    EXPECT_TRUE(StripQuotes("null").isNull());
    EXPECT_EQ(StripQuotes("'NULL'").toString(), "NULL");  // a text, not a null
    // Both binary notations lose their wrapping, so the same bytes give the same digits whichever
    // database the literal was written for.
    EXPECT_EQ(StripQuotes("X'00FF'").toString(), "00FF");
    EXPECT_EQ(StripQuotes("'\\x00FF'::bytea").toString(), "00FF");
    EXPECT_EQ(StripQuotes("-1.5e3").toString(), "-1.5e3");
    EXPECT_EQ(StripQuotes("TRUE").toString(), "TRUE");
    // An expression cannot be evaluated here, so it gives a variant of type Error. That is no
    // parse failure: the statement is still taken apart, and the caller can see that this value
    // has to be read from the database.
    EXPECT_EQ(StripQuotes("lower('A')").type(), automation::VarType::Error);
    EXPECT_EQ(StripQuotes("qty + 1").type(), automation::VarType::Error);
}

TEST(ParseUpdateStatement, ReadsTheSetListAndTheCondition) {
    ScriptedUserInterface ui;
    std::string where;
    automation::Collection values;
    std::vector<std::string> names;
    // The word where inside the last literal must not be taken for the keyword, nor the comma in
    // 'x, y' for a separator.
    ParseUpdateStatement("UPDATE T SET a = 'x, y', b = NULL, C=7 WHERE id = 5 AND n = 'where'", where, values, &names,
                         ui);
    EXPECT_EQ(where, "id = 5 AND n = 'where'");
    // names keeps the order and the case of the statement, while the lookups in values ignore
    // case: a is found as A, and C as c.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "C"}));
    EXPECT_EQ(values.item("A").toString(), "x, y");
    EXPECT_TRUE(values.item("b").isNull());
    EXPECT_EQ(values.item("c").toString(), "7");

    // A fresh collection is needed, because column a is already a key in values and a repeated
    // column raises an error.
    automation::Collection more;
    ParseUpdateStatement("update T set a=1", where, more, nullptr, ui);
    // A missing condition empties where, so nothing is left over from the previous call. The names
    // argument may be null.
    EXPECT_EQ(where, "");
    // The three faults are a missing SET, an item without an equals sign, and one column set twice
    // under different case.
    for (const char* bad : {"UPDATE T WHERE id = 1", "UPDATE T SET a WHERE id = 1", "UPDATE T SET a=1, A=2"}) {
        automation::Collection none;
        EXPECT_THROW(ParseUpdateStatement(bad, where, none, nullptr, ui), automation::EngineError) << bad;
    }
}

TEST(ParseInsertStatement, PairsColumnsAndValues) {
    ScriptedUserInterface ui;
    automation::Collection values;
    automation::Collection written;
    // values receives the unquoted content for local use, written the literal as it stands in the
    // statement for use in a condition: NAME is a, b in the one and 'a, b' with its quotes in the
    // other. The call f(1) still takes its place as the fourth entry, marked as an Error.
    ParseInsertStatement(
        "INSERT INTO T( ID, NAME, D, Q ) VALUES( 5, 'a, b', "
        "TO_DATE('2024-01-02 03:04:05', 'YYYY-MM-DD HH24:MI:SS'), f(1) )",
        values, &written, ui);
    ASSERT_EQ(values.count(), 4u);
    EXPECT_EQ(values.item("NAME").toString(), "a, b");
    EXPECT_EQ(values.item("D").toString(), "2024-01-02 03:04:05");
    EXPECT_EQ(values.item("Q").type(), automation::VarType::Error);
    EXPECT_EQ(written.item("NAME").toString(), "'a, b'");
    EXPECT_EQ(written.item("ID").toString(), "5");

    automation::Collection extra;
    // A surplus value without a column is ignored, and a closing semicolon is accepted. Too few
    // values, a missing column list or missing parentheses raise an error, as the loop shows.
    ParseInsertStatement("insert into T(a) values(1, 2);", extra, nullptr, ui);
    EXPECT_EQ(extra.count(), 1u);
    for (const char* bad :
         {"INSERT INTO T( A, B ) VALUES( 1 )", "INSERT INTO T VALUES 1", "INSERT INTO T( A ) VALUES 1"}) {
        automation::Collection none;
        EXPECT_THROW(ParseInsertStatement(bad, none, nullptr, ui), automation::EngineError) << bad;
    }
}

TEST(BuildReselectQuery, ReadsTheTouchedRowsByTheirKeys) {
    ScriptedUserInterface ui;
    const std::vector<std::string> keys = {"ID", "K2"};
    // The keys lead the select list and the set columns follow, except those that are keys
    // already: ID=3 adds no second ID. Of Q=f(1, 2) the column alone is taken, since the value is
    // what has to be read.
    EXPECT_EQ(
        BuildReselectQuery("UPDATE T SET NAME='a', ID=3, Q=f(1, 2) WHERE upper(NAME)='X'", "T", "update", keys, ui),
        "SELECT ID,K2,NAME,Q FROM T WHERE upper(NAME)='X'");
    EXPECT_EQ(BuildReselectQuery("UPDATE T SET Q=1", "T", "update", keys, ui), "SELECT ID,K2,Q FROM T");
    // When nothing but a key is set there is no further column to read, and the empty text says
    // that no query can be built.
    EXPECT_EQ(BuildReselectQuery("UPDATE T SET ID=1 WHERE ID=2", "T", "update", keys, ui), "");
    // For an insert the last list holds finished conditions, not key names. They are joined with
    // AND, and the select list is the statement's own column list; without such a list the result
    // is empty, as in the next check.
    EXPECT_EQ(BuildReselectQuery("INSERT INTO T( ID, NAME ) VALUES( 5, 'a' )", "T", "insert", {"ID=5", "K2='b'"}, ui),
              "SELECT ID, NAME FROM T WHERE ID=5 AND K2='b'");
    EXPECT_EQ(BuildReselectQuery("INSERT INTO T VALUES( 5 )", "T", "insert", {"ID=5"}, ui), "");
    EXPECT_EQ(BuildReselectQuery("DELETE FROM T", "T", "delete", keys, ui), "");
    EXPECT_EQ(StatementColumnList("UPDATE T SET a=1, b=2", "update", nullptr, ui), "a,b");
    // An empty separator stands for a comma.
    EXPECT_EQ(JoinItems({"a", "b"}, ""), "a,b");
    // Unlike the collections, this test respects case: id is not found in a list that holds ID.
    EXPECT_TRUE(NotInCollection({"ID"}, "id"));
    EXPECT_FALSE(NotInCollection({"ID"}, "ID"));
}

// Rows of (ID text, NAME text or null, QTY, MADE date) as a client-side recordset.
std::shared_ptr<ado::Recordset> keyedRows() {
    // Rows 1 and 3 share the price 1.5 and differ in MADE, row 2 has a null name and a time of
    // day, and row 1 has a quote in its name. Each call builds an independent recordset, so a test
    // can change one and compare it with another.
    auto recordset = ado::Recordset::create();
    recordset->fields().append("ID", ado::adInteger);
    recordset->fields().append("NAME", ado::adVarWChar, 40, ado::adFldMayBeNull);
    recordset->fields().append("PRICE", ado::adDouble, 0, ado::adFldMayBeNull);
    recordset->fields().append("MADE", ado::adDBTimeStamp, 0, ado::adFldMayBeNull);
    recordset->open();
    const double day = automation::DateSerial(2024, 1, 2);
    recordset->loadRow({automation::Variant(1), automation::Variant("O'Brien"), automation::Variant(1.5),
                        automation::Variant::date(day)});
    recordset->loadRow({automation::Variant(2), automation::Variant::null(), automation::Variant(2.25),
                        automation::Variant::date(day + automation::TimeSerial(10, 0, 0))});
    recordset->loadRow({automation::Variant(3), automation::Variant("plain"), automation::Variant(1.5),
                        automation::Variant::date(day + 1)});
    recordset->moveFirst();
    return recordset;
}

TEST(KeyFilterText, FindsEachRowByItsKeysThroughTheFilter) {
    auto rows = keyedRows();
    auto target = keyedRows();
    // Each set picks out one row. PRICE and MADE need both parts: 1.5 alone fits rows 1 and 3, but
    // 1.5 with 2 January fits row 1 only.
    const std::vector<std::vector<std::string>> keySets = {{"NAME"}, {"PRICE", "MADE"}, {"ID"}, {"MADE", "NAME"}};
    EXPECT_EQ(KeyFilterText(*rows, {"ID", "NAME"}), "ID=1 AND NAME='O''Brien'");
    for (const auto& keys : keySets) {
        for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
            const std::string filter = KeyFilterText(*rows, keys);
            target->setFilter(filter);
            ASSERT_EQ(target->recordCount(), 1) << filter;
            EXPECT_EQ(target->fields().item("ID").value().toInt32(), rows->fields().item("ID").value().toInt32())
                << filter;
        }
    }
    rows->moveFirst();
    rows->moveNext();
    // A null key must become IS NULL, because an equals sign would not find it, and a date with a
    // time is written with that time.
    EXPECT_EQ(KeyFilterText(*rows, {"NAME", "MADE"}), "NAME IS NULL AND MADE='2024-01-02 10:00:00'");
}

TEST(LocalChanges, MirrorUpdateDeleteAndInsertByFilter) {
    ScriptedUserInterface ui;
    auto rows = keyedRows();
    // Rows 1 and 3 match, and the update overwrites the very column it filters on. Both must still
    // be changed, although a changed row no longer meets PRICE=1.5.
    MirrorUpdate(*rows, "UPDATE T SET NAME='a''b', PRICE=NULL WHERE PRICE=1.5", ui);
    // All three rows are visible again, so the mirror does not leave its own filter behind.
    EXPECT_EQ(rows->recordCount(), 3);
    rows->setFilter("NAME='a''b'");
    EXPECT_EQ(rows->recordCount(), 2);
    EXPECT_TRUE(rows->fields().item("PRICE").value().isNull());
    rows->clearFilter();
    MirrorDelete(*rows, "DELETE FROM T WHERE ID=1");
    EXPECT_EQ(rows->recordCount(), 2);
    MirrorInsert(*rows, "INSERT INTO T( ID, NAME, PRICE, MADE ) VALUES( 9, NULL, 4.5, '2024-05-06' )", ui);
    EXPECT_EQ(rows->recordCount(), 3);
    rows->setFilter("ID=9");
    EXPECT_TRUE(rows->fields().item("NAME").value().isNull());
    EXPECT_EQ(rows->fields().item("MADE").value().toDate(), automation::DateSerial(2024, 5, 6));
    rows->clearFilter();
    // Without a WHERE every row is changed, including those whose PRICE was null.
    MirrorUpdate(*rows, "UPDATE T SET PRICE=0", ui);
    rows->setFilter("PRICE=0");
    EXPECT_EQ(rows->recordCount(), 3);
    rows->clearFilter();
    MirrorDelete(*rows, "DELETE FROM T");
    EXPECT_EQ(rows->recordCount(), 0);
}

TEST(LocalChanges, ShadowTriesValuesAndFilters) {
    ScriptedUserInterface ui;
    auto rows = keyedRows();
    // The named field MADE is left out of the shadow, hence three fields of four. It has a single
    // row, on which values and filters are tried.
    auto shadow = MakeShadowRecordset(*rows, "MADE", ui);
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->fields().count(), 3u);
    EXPECT_EQ(shadow->recordCount(), 1);
    EXPECT_TRUE(FilterIsValid("ID=1 AND NAME='x'", shadow.get()));
    EXPECT_TRUE(FilterIsValid("", shadow.get()));
    EXPECT_FALSE(FilterIsValid("upper(NAME)='X'", shadow.get()));
    // Without a shadow no filter counts as valid, so the caller takes the way through the keys.
    EXPECT_FALSE(FilterIsValid("ID=1", nullptr));
    automation::Collection values;
    values.add(automation::Variant("3.5"), "PRICE");
    values.add(automation::Variant::null(), "NAME");
    EXPECT_TRUE(SetFieldValues(values, shadow.get()));
    // One value that does not fit its field, here a word for an integer, refuses the whole set.
    values.add(automation::Variant("abc"), "ID");
    EXPECT_FALSE(SetFieldValues(values, shadow.get()));

    std::string select = "untouched";
    EXPECT_TRUE(
        PrepareDeleteMirror(shadow.get(), "DELETE FROM T WHERE ID=2", "DELETE FROM T WHERE ID=2", "T", {"ID"}, select));
    // select is written only when the filter cannot be used and the keys have to be read first.
    EXPECT_EQ(select, "untouched");
    EXPECT_FALSE(PrepareDeleteMirror(shadow.get(), "DELETE FROM T WHERE lower(NAME)='x'",
                                     "DELETE FROM T WHERE lower(NAME)='x'", "T", {"ID"}, select));
    EXPECT_EQ(select, "SELECT ID FROM T WHERE lower(NAME)='x'");
    EXPECT_FALSE(PrepareDeleteMirror(nullptr, "DELETE FROM T", "DELETE FROM T", "T", {"ID"}, select));

    // A source without rows still yields a shadow with one row, so values can be tried before the
    // first insert.
    auto empty = keyedRows();
    MirrorDelete(*empty, "DELETE FROM T");
    auto emptyShadow = MakeShadowRecordset(*empty, "", ui);
    ASSERT_TRUE(emptyShadow);
    EXPECT_EQ(emptyShadow->recordCount(), 1);
    EXPECT_EQ(emptyShadow->fields().count(), 4u);
}

TEST(LocalChanges, KeyBasedChangesMatchRowsByKey) {
    ScriptedUserInterface ui;
    auto target = keyedRows();
    auto source = keyedRows();
    // source is left with rows 1 and 3, and row 1 gets the price 7. Deleting its keys from target
    // therefore leaves row 2 alone, and appending source brings the count back to three.
    MirrorDelete(*source, "DELETE FROM T WHERE ID=2");
    source->moveFirst();
    source->fields().item("PRICE").setValue(automation::Variant(7.0));
    source->update();
    UpdateMatchingRows(*source, *target, {"ID"}, {"PRICE"});
    target->setFilter("PRICE=7");
    EXPECT_EQ(target->recordCount(), 1);
    target->clearFilter();
    DeleteMatchingRows(*source, *target, {"ID"});
    EXPECT_EQ(target->recordCount(), 1);
    AppendAllRows(*source, *target);
    EXPECT_EQ(target->recordCount(), 3);

    // by a composite key holding a NULL and a date, as the key filter finds rows
    auto nulls = keyedRows();
    // Only row 2 remains, whose key is the null name together with 2 January at 10:00.
    MirrorDelete(*nulls, "DELETE FROM T WHERE ID<>2");
    auto rows = keyedRows();
    DeleteMatchingRows(*nulls, *rows, {"NAME", "MADE"});
    EXPECT_EQ(rows->recordCount(), 2);
    rows->setFilter("NAME IS NULL");
    EXPECT_EQ(rows->recordCount(), 0);
    rows->clearFilter();
    // a text key matches without regard to case, as the filter does
    auto upper = keyedRows();
    // rows still holds 1 and 3, and the key PLAIN has to find the name plain of row 3, which takes
    // over the price 9.
    MirrorUpdate(*upper, "UPDATE T SET NAME='PLAIN', PRICE=9 WHERE ID=3", ui);
    UpdateMatchingRows(*upper, *rows, {"NAME"}, {"PRICE"});
    rows->setFilter("PRICE=9");
    EXPECT_EQ(rows->recordCount(), 1);
}

}  // namespace
}  // namespace tarnwick
