// Saving and copying a result writes the values as the database gave them: a long text whole
// (not the 500 characters and the cell key that its grid cell shows), a blob's bytes (not the
// path of its temporary file), a Null as the format's empty value.

#include "dbwindow/form_sub_main.h"
#include "dbwindow/query_results.h"
#include "dbwindow/sub_main_commands.h"

#include "query_window_fixture.h"

#include "common/framework/clipboard_commands.h"
#include "common/framework/program_context.h"
#include "common/results/data_grid.h"
#include "common/results/result_cells.h"
#include "common/testing/program_fixture.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/value_text.h"
#include "automation/vb_text.h"

#include <QApplication>
#include <QClipboard>

#include <string>

namespace tarnwick {
namespace {

using testing::fileContents;

// 100,000 characters, two of them of two bytes, that a cut at any character count would change.
std::string longText() {
    std::string text = "\xC3\xA9";
    for (int i = 0; text.size() < 2 + 99'998; ++i) text += static_cast<char>('0' + i % 10);
    return text + "\xC3\xA9";
}

automation::ByteArray binaryValue() {
    automation::ByteArray bytes(1000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 % 256);
    return bytes;
}

// The text of the bytes as SQL's hexadecimal digits.
std::string hexDigits(const automation::ByteArray& bytes) { return ado::displayText(automation::Variant(bytes)); }

// The delimited text file of the result "id, memo, pic, nulls" with its one row.
std::string expectedTextFile() {
    return "id,memo,pic,nulls\r\n1," + longText() + "," + hexDigits(binaryValue()) + ",\r\n";
}

class ResultSavingTest : public testing::QueryWindowFixture {
protected:
    // Runs the query in the window, checks that the grid shows the shortened cells, and saves
    // the result as a delimited text file and as the clipboard's text.
    void checkSavedWhole(FormSubMain& form, const std::string& table) {
        run(form, "select id, memo, pic, nulls from " + table);
        ASSERT_EQ(shown(form).recordCount(), 1) << panel(form, "general").toStdString();
        const ResultCells& cells = form.queryResults().resultCells();
        ASSERT_TRUE(cells.LongTextGroup());
        EXPECT_TRUE(cell(form, 1, 1).ends_with("...... (data is truncated)1_2"));
        EXPECT_EQ(automation::Len(cell(form, 1, 1)), 500 + std::string_view("...... (data is truncated)1_2").size());
        ASSERT_TRUE(cells.BlobGroup());
        EXPECT_EQ(cell(form, 1, 2), cells.BlobGroup()->item("1_3").toString());

        const std::string file = home + "/saved.txt";
        dialogs->expectSaveResult({true, file, "", false, ""});
        form.commands().doSaveResult();
        EXPECT_EQ(fileContents(file), expectedTextFile());

        context->setCopyFormat("Text");
        form.DataGridQuery().setFocus();
        EditCopy(*context, form);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expectedTextFile());
        // the grid still shows its shortened cells
        EXPECT_NE(cell(form, 1, 1).find("(data is truncated)"), std::string::npos);
    }

    void fill(ado::Connection& connection, const std::string& table, const std::string& memoType,
              const std::string& blobType, const std::string& blobLiteral) {
        connection.execute("drop table if exists " + table);
        connection.execute("create table " + table + " (id integer, memo " + memoType + ", pic " + blobType +
                           ", nulls " + memoType + ")");
        connection.execute("insert into " + table + " values (1, '" + longText() + "', " + blobLiteral + ", null)");
    }
};

TEST_F(ResultSavingTest, SqliteResultsAreSavedWhole) {
    const std::string values = "(1, '" + longText() + "', x'" + hexDigits(binaryValue()) + "', NULL)";
    for (const std::string alias : {"lab", "labodbc"}) {
        SCOPED_TRACE(alias);
        FormSubMain& form = openSqlite(alias, {"CREATE TABLE cells (id INTEGER, memo TEXT, pic BLOB, nulls TEXT)",
                                               "INSERT INTO cells VALUES " + values});
        checkSavedWhole(form, "cells");
    }
}

TEST_F(ResultSavingTest, PostgreSqlResultsAreSavedWhole) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::Postgres);
    auto connection = addServerAlias("pg", source);
    const std::string table = serverTableName("saved");
    fill(*connection, table, "text", "bytea", "decode('" + hexDigits(binaryValue()) + "', 'hex')");
    checkSavedWhole(openWindow("pg"), table);
    connection->execute("drop table " + table);
}

TEST_F(ResultSavingTest, MariaDbResultsAreSavedWhole) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::MariaDb);
    auto connection = addServerAlias("maria", source);
    const std::string table = serverTableName("saved");
    fill(*connection, table, "longtext", "longblob", "x'" + hexDigits(binaryValue()) + "'");
    checkSavedWhole(openWindow("maria"), table);
    connection->execute("drop table " + table);
}

// A sorted result keeps each whole value with its own row (a save writes the rows in the
// result's own order, as a clone of the recordset has them).
TEST_F(ResultSavingTest, ASortedResultKeepsEachValueWithItsRow) {
    FormSubMain& form = openSqlite("lab", {"CREATE TABLE cells (id INTEGER, memo TEXT)",
                                           "INSERT INTO cells VALUES (1, '" + std::string(600, 'a') + "')",
                                           "INSERT INTO cells VALUES (2, '" + std::string(700, 'b') + "')"});
    run(form, "select id, memo from cells");
    shown(form).setSort("id DESC");
    const std::string file = home + "/sorted.txt";
    dialogs->expectSaveResult({true, file, "", false, ""});
    form.commands().doSaveResult();
    EXPECT_EQ(fileContents(file), "id,memo\r\n1," + std::string(600, 'a') + "\r\n2," + std::string(700, 'b') + "\r\n");
}

// Results no one designs for: 10,000 columns, one named with 1,000 characters, and a cell of
// 50 MB; what is saved is what was read.
TEST_F(ResultSavingTest, VeryWideResultsAndVeryLongCellsAreSavedWhole) {
    FormSubMain& form = openSqlite("lab", {"CREATE TABLE t (id INTEGER)"});
    auto wide = ado::Recordset::create();
    std::string header;
    std::string row;
    for (int c = 0; c < 10'000; ++c) {
        const std::string name = c == 1 ? std::string(1000, 'N') : "c" + std::to_string(c);
        wide->fields().append(name, ado::adVarWChar, 40);
        header += (c ? "," : "") + name;
        row += (c ? "," : "") + std::to_string(c);
    }
    wide->open();
    wide->addNew();
    for (int c = 0; c < 10'000; ++c)
        wide->fields().item(static_cast<std::size_t>(c)).setValue(automation::Variant(std::to_string(c)));
    wide->update();
    form.ShowRecordset(automation::Variant(wide));
    const std::string wideFile = home + "/wide.txt";
    dialogs->expectSaveResult({true, wideFile, "", false, ""});
    form.commands().doSaveResult();
    EXPECT_EQ(fileContents(wideFile), header + "\r\n" + row + "\r\n");

    auto big = ado::Recordset::create();
    big->fields().append("memo", ado::adLongVarWChar, 1 << 30);
    big->open();
    big->addNew();
    const std::string text(50'000'000, 'm');
    big->fields().item(0).setValue(automation::Variant(text));
    big->update();
    form.ShowRecordset(automation::Variant(big));
    EXPECT_EQ(cell(form, 1, 0).size(), 500 + std::string("...... (data is truncated)1_1").size());
    const std::string bigFile = home + "/big.txt";
    dialogs->expectSaveResult({true, bigFile, "", false, ""});
    form.commands().doSaveResult();
    EXPECT_TRUE(fileContents(bigFile) == "memo\r\n" + text + "\r\n");
}

}  // namespace
}  // namespace tarnwick
