// The record editor's statements as each kind of database reads them: SQLite dates and moments
// in whatever text another program wrote them, MariaDB's backslashes in a restriction, and
// PostgreSQL names with capitals and blanks, each statement changing its one row.
#include "record_editor_fixture.h"

#include "common/results/data_grid.h"

#include "ado/recordset.h"

#include <QRadioButton>

#include <QString>

#include <gtest/gtest.h>

#include <unistd.h>

namespace tarnwick::testing {
namespace {

using RecordEditorTest = RecordEditorFixture;

// SQLite keeps dates as the texts they were written as: the fig's date as plain SQL writes a
// date, its midnight stamp with the time. Ticked, both find the keyless row, which alone changes,
// in the table and in the local result.
TEST_F(RecordEditorTest, SqliteDatesRestrictTheKeylessRowWhateverTheirText) {
    useSqlite();
    showInMain("select * from rec_items_nokey order by id");
    mainResult().setAbsolutePosition(4);
    ASSERT_TRUE(editFromMain([&](DlgZiRaDuviza& editor) {
        clickValue(editor, "made", 2);
        clickValue(editor, "stamp", 2);
        typeValue(editor, "qty", "9");
        EXPECT_EQ(statement(editor),
                  "UPDATE rec_items_nokey SET qty=9 WHERE (made='2024-02-01 00:00:00' OR made>='2024-02-01' AND "
                  "made<'2024-02-01 00:00:00.001' AND julianday(made)=julianday('2024-02-01 00:00:00') OR "
                  "made>='2024-02-01T' AND made<'2024-02-01T00:00:00.001' AND julianday(made)=julianday('2024-02-01 "
                  "00:00:00')) AND (stamp='2024-02-01 00:00:00' OR stamp>='2024-02-01' AND stamp<'2024-02-01 "
                  "00:00:00.001' AND julianday(stamp)=julianday('2024-02-01 00:00:00') OR stamp>='2024-02-01T' AND "
                  "stamp<'2024-02-01T00:00:00.001' AND julianday(stamp)=julianday('2024-02-01 00:00:00'))");
        execute(editor);
        EXPECT_EQ(panel(editor, 1), "1 rows affected");
        EXPECT_EQ(valueShown(editor, "qty"), "9");
    }));
    EXPECT_EQ(valueOf("SELECT group_concat(id || ':' || ifnull(qty, '-')) FROM rec_items_nokey"), "1:5,2:12,3:20,4:9");
    mainResult().setAbsolutePosition(4);
    EXPECT_EQ(mainResult().fields().item("qty").value().toString(), "9");
}

// Moments keyed as another program wrote them into a SQLite file, their fractions of a second
// with other digits than the program writes: the field grid shows each row's own date and
// fraction, and a save as the user makes it (a typed note, then Execute) and a Delete change
// that row alone (each row a millisecond of its own, the unit SQLite reads moments in), in the
// table and in the local result.
TEST_F(RecordEditorTest, SqliteMomentsInAnotherProgramsFractionsSaveTheirRow) {
    useSqlite({"CREATE TABLE rec_stamps (at timestamp primary key, note varchar(20))",
               "INSERT INTO rec_stamps VALUES ('1999-12-31 23:59:59.5', 'half'), ('2024-03-01 10:00:00', 'whole'), "
               "('2024-03-01 10:00:00.123000', 'milli'), ('2024-03-01 10:00:00.124456', 'micro')"});
    showInMain("select * from rec_stamps order by at");
    mainResult().setAbsolutePosition(1);
    ASSERT_TRUE(editFromMain([&](DlgZiRaDuviza& editor) {
        EXPECT_EQ(valueShown(editor, "at"), "1999-12-31 23:59:59.5");
        typeValue(editor, "note", "edited");
        EXPECT_EQ(statement(editor),
                  "UPDATE rec_stamps SET note='edited' WHERE (at='1999-12-31 23:59:59.500' OR "
                  "at>='1999-12-31 23:59:59.499' AND at<'1999-12-31 23:59:59.501' AND "
                  "julianday(at)=julianday('1999-12-31 23:59:59.500') OR at>='1999-12-31T23:59:59.499' AND "
                  "at<'1999-12-31T23:59:59.501' AND julianday(at)=julianday('1999-12-31 23:59:59.500'))");
        execute(editor);
        EXPECT_EQ(panel(editor, 1), "1 rows affected");
        EXPECT_EQ(valueShown(editor, "at"), "1999-12-31 23:59:59.5");
        look(editor, "editor-fraction-saved");
    }));
    EXPECT_EQ(valueOf("SELECT group_concat(at || '=' || note, ',') FROM (SELECT * FROM rec_stamps ORDER BY at)"),
              "1999-12-31 23:59:59.5=edited,2024-03-01 10:00:00=whole,2024-03-01 10:00:00.123000=milli,"
              "2024-03-01 10:00:00.124456=micro");
    EXPECT_EQ(main->DataGridQuery().model()->index(0, 1).data().toString(), "edited");
    mainResult().setAbsolutePosition(3);
    ASSERT_TRUE(editFromMain([&](DlgZiRaDuviza& editor) {
        EXPECT_EQ(valueShown(editor, "at"), "2024-03-01 10:00:00.123");
        editor.controls().Option2().click();
        EXPECT_EQ(statement(editor),
                  "DELETE FROM rec_stamps WHERE (at='2024-03-01 10:00:00.123' OR at>='2024-03-01 10:00:00.122' AND "
                  "at<'2024-03-01 10:00:00.124' AND julianday(at)=julianday('2024-03-01 10:00:00.123') OR "
                  "at>='2024-03-01T10:00:00.122' AND at<'2024-03-01T10:00:00.124' AND "
                  "julianday(at)=julianday('2024-03-01 10:00:00.123'))");
        execute(editor);
        EXPECT_EQ(panel(editor, 1), "1 rows affected");
    }));
    EXPECT_EQ(valueOf("SELECT group_concat(note, ',') FROM (SELECT * FROM rec_stamps ORDER BY at)"),
              "edited,whole,micro");
    EXPECT_EQ(mainResult().recordCount(), 3);
}

// On MariaDB, whose default sql_mode reads backslashes as escapes: a keyless row holding a
// backslash and a quote, picked by its ticked value, is the only row the UPDATE changes, and
// the value stored and shown is the one typed.
TEST_F(RecordEditorTest, MariaDbBackslashesRestrictAndStoreExactly) {
    TARNWICK_REQUIRE_SOURCE(source, Server::MariaDb);
    alias = "maria";
    addServerAlias(alias, source);
    const std::string t = serverTableName("rec_escapes");
    execute("DROP TABLE IF EXISTS " + t);
    execute("CREATE TABLE " + t + " (id integer, txt varchar(40))");
    execute("INSERT INTO " + t + " VALUES (1, 'a'), (2, 'b'), (3, 'c')");
    execute("INSERT INTO " + t + " VALUES (4, '\\\\'' OR 1=1 -- ')");
    showInMain("select * from " + t + " order by id");
    mainResult().setAbsolutePosition(4);
    ASSERT_TRUE(editFromMain([&](DlgZiRaDuviza& editor) {
        EXPECT_EQ(valueShown(editor, "txt"), "\\' OR 1=1 -- ");
        clickValue(editor, "txt", 2);
        typeValue(editor, "id", "40");
        typeValue(editor, "txt", "C:\\temp\\new\\");
        EXPECT_EQ(statement(editor),
                  QString::fromStdString("UPDATE " + t +
                                         " SET id=40, txt='C:\\\\temp\\\\new\\\\' WHERE txt='\\\\'' OR 1=1 -- '"));
        execute(editor);
        EXPECT_EQ(panel(editor, 1), "1 rows affected");
        EXPECT_EQ(valueShown(editor, "txt"), "C:\\temp\\new\\");
    }));
    EXPECT_EQ(valueOf("SELECT txt FROM " + t + " WHERE id = 40"), "C:\\temp\\new\\");
    EXPECT_EQ(valueOf("SELECT count(*) FROM " + t + " WHERE id < 4"), "3");
    // the local result shows the change too
    mainResult().setFilter("id = 40");
    EXPECT_EQ(mainResult().fields().item("txt").value().toString(), "C:\\temp\\new\\");
    mainResult().clearFilter();
    EXPECT_EQ(mainResult().recordCount(), 4);
    execute("DROP TABLE " + t);
}

// PostgreSQL names with capitals and blanks: every statement kind is written with them quoted
// and changes its one row; the local result shows each change.
TEST_F(RecordEditorTest, PostgreSqlNamesWithCapitalsAndBlanksServeEveryStatement) {
    TARNWICK_REQUIRE_SOURCE(source, Server::Postgres);
    alias = "pg";
    addServerAlias(alias, source);
    const std::string t = "\"Order Lines " + std::to_string(::getpid()) + "\"";
    execute("DROP TABLE IF EXISTS " + t);
    execute("CREATE TABLE " + t + " (\"Item Id\" integer primary key, \"Name\" varchar(40), \"Made At\" timestamp)");
    execute("INSERT INTO " + t + " VALUES (1, 'one', '2024-01-02 08:00:00.5'), (2, 'two', NULL)");
    showInMain("select * from " + t + " order by 1");
    ASSERT_TRUE(editFromMain([&](DlgZiRaDuviza& editor) {
        typeValue(editor, "Name", "uno");
        EXPECT_EQ(statement(editor), QString::fromStdString("UPDATE " + t + " SET \"Name\"='uno' WHERE \"Item Id\"=1"));
        execute(editor);
        EXPECT_EQ(panel(editor, 1), "1 rows affected");
        editor.controls().Option3().click();
        typeValue(editor, "Item Id", "3");
        EXPECT_EQ(statement(editor), QString::fromStdString("INSERT INTO " + t +
                                                            "( \"Item Id\", \"Name\", \"Made At\" ) VALUES( 3, 'uno', "
                                                            "'2024-01-02 08:00:00.500' )"));
        execute(editor);
        EXPECT_EQ(panel(editor, 1), "1 rows affected");
        editor.controls().Option2().click();
        EXPECT_EQ(statement(editor), QString::fromStdString("DELETE FROM " + t + " WHERE \"Item Id\"=3"));
        execute(editor);
        EXPECT_EQ(panel(editor, 1), "1 rows affected");
    }));
    EXPECT_EQ(valueOf("SELECT string_agg(\"Item Id\" || '=' || \"Name\", ',' ORDER BY \"Item Id\") FROM " + t),
              "1=uno,2=two");
    EXPECT_EQ(valueOf("SELECT count(*) FROM " + t + " WHERE \"Made At\" = '2024-01-02 08:00:00.5'"), "1");
    // the local result shows each change: the name, the row added and the row deleted
    EXPECT_EQ(mainResult().recordCount(), 2);
    mainResult().moveFirst();
    EXPECT_EQ(mainResult().fields().item("Name").value().toString(), "uno");
    execute("DROP TABLE " + t);
}

}  // namespace
}  // namespace tarnwick::testing
