/*
 * Drives the object pane as a user does, by choosing an alias, clicking a table and switching
 * tabs, and checks the lists, the chosen table and the SELECT statement that lands in the query
 * box. The first group runs on a SQLite file made from kShapes; the server group repeats the main
 * steps on ODBC sources, where quoting and the treatment of long columns differ. Both count the
 * runs of the Execute item, which tells a statement that was merely written from one that was also
 * run. Messages must be announced to ui before the step that shows them.
 */
#include "form_main_fixture.h"

#include "main/object_pane_commands.h"
#include "main/object_pane_entries.h"

#include "common/testing/program_fixture.h"
#include "common/testing/widget_finder.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "test_services.h"
#include "zelk/tarnwick.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// The names are picked for their quoting: "Order Details" and "Order Date" hold a blank, and "Key"
// is a word of SQL. The primary key is declared as (id, line) while the columns are ID and LINE,
// so key columns are found only if case is ignored. NOTE and PIC are the long text and the blob.
const std::vector<std::string> kShapes = {
    "CREATE TABLE \"Order Details\" (ID INTEGER, LINE INTEGER, \"Order Date\" DATE, \"Key\" VARCHAR(20), "
    "NOTE CLOB, PIC BLOB, PRIMARY KEY (id, line))",
    "CREATE UNIQUE INDEX IX_KEY ON \"Order Details\" (\"Key\", LINE)",
    "CREATE INDEX IX_DATE ON \"Order Details\" (\"Order Date\")",
    "INSERT INTO \"Order Details\" VALUES (1, 1, '2024-05-06', 'k1', 'a note', x'00ff')",
    "CREATE TABLE customers (ID INTEGER PRIMARY KEY, NAME TEXT)",
    "CREATE TABLE zones (Z TEXT)",
};

// The main window on a real engine, with the alias db1 on a file of the shapes above and the
// Execute Qry item counting its runs.
class ObjectPaneTest : public FormMainFixture {
protected:
    void SetUp() override {
        FormMainFixture::SetUp();
        addFileAlias("db1", kShapes);
        // Counts the triggers of the item itself, so a run started by the pane is seen whatever
        // the statement returns.
        QObject::connect(&executeItem(), &QAction::triggered, [this] { ++executions; });
    }

    void addFileAlias(const std::string& name, const std::vector<std::string>& statements) {
        const std::string path = makeSqliteFile(name + ".db", statements);
        // The engine knows the alias from here on, but the alias box is not told by it, so the
        // entry is added by hand.
        engine->AddDbAlias(name, path);
        aliasCombo().addItem(QString::fromStdString(name));
    }

    // The user's choice of the alias in the alias box.
    void chooseAlias(const QString& name) {
        const int index = aliasCombo().findText(name);
        aliasCombo().setCurrentIndex(index);
        // Qt sends activated for a user's choice and not for setCurrentIndex, so the signal is
        // sent by hand.
        emit aliasCombo().activated(index);
    }

    void clickTable(const QString& name, bool twice = false) {
        QListWidget& list = tableList();
        // value(0) gives null when nothing matches, which the assertion below reports with the
        // table's name.
        QListWidgetItem* item = list.findItems(name, Qt::MatchExactly).value(0);
        ASSERT_TRUE(item) << name.toStdString();
        const QPoint centre = list.visualItemRect(item).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
        // The double click follows a single one, as with a real mouse, so the table is already
        // chosen when it arrives.
        if (twice) QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centre);
    }

    void chooseTab(int tab) { findWidget<QTabWidget>(*main, "DBO_SSTab1").setCurrentIndex(tab); }

    QComboBox& aliasCombo() { return findWidget<QComboBox>(*main, "DBO_AliasCombo"); }
    QListWidget& tableList() { return findWidget<QListWidget>(*main, "DBO_TableList"); }
    QToolButton& makeQuery() { return findWidget<QToolButton>(*main, "CmdMakeQuery"); }
    QAction& executeItem() { return *main->findChild<QAction*>("mnuExecute"); }
    QString query() { return main->txtQuery().toPlainText(); }

    int executions = 0;
};

TEST_F(ObjectPaneTest, ChoosingAnAliasFillsTheThreeListsInOneOrderAndTheDataSourcePage) {
    chooseAlias("db1");
    const QStringList tables = listItems(tableList());
    // The order ignores case: by character code the capital O of "Order Details" would come before
    // "customers".
    EXPECT_EQ(tables, QStringList({"customers", "Order Details", "zones"}));
    EXPECT_EQ(comboItems(findWidget<QComboBox>(*main, "DBO_TableCombo")), tables);
    EXPECT_EQ(comboItems(findWidget<QComboBox>(*main, "DBO_IndexTableCombo")), tables);
    // The boxes are filled but nothing is chosen in them, and without a chosen table no query can
    // be made.
    EXPECT_EQ(findWidget<QComboBox>(*main, "DBO_TableCombo").currentIndex(), -1);
    EXPECT_FALSE(makeQuery().isEnabled());
    EXPECT_EQ(findWidget<QLineEdit>(*main, "DBO_AliasText").text(), "db1");
    EXPECT_EQ(findWidget<QLineEdit>(*main, "DBO_DatabaseText").text().toStdString(), home + "/db1.db");
    // The alias points to a file, so there is a database path and no data source name.
    EXPECT_EQ(findWidget<QLineEdit>(*main, "DBO_DsnText").text(), "");
    EXPECT_FALSE(findWidget<QLineEdit>(*main, "DBO_DbmsText").text().isEmpty());
    EXPECT_EQ(findWidget<QLineEdit>(*main, "txtZelkChannelType").text(), "IS_JET");

    clickTable("Order Details");
    EXPECT_TRUE(makeQuery().isEnabled());
    // The alias stands in brackets, and the table name is quoted because of its blank.
    EXPECT_EQ(main->ChosenTable, "[db1].\"Order Details\"");

    // another alias empties every list and box first
    addFileAlias("lab", {"CREATE TABLE t (a INTEGER)"});
    chooseAlias("lab");
    EXPECT_EQ(listItems(tableList()), QStringList({"t"}));
    // The table chosen under db1 must not survive the change, or a query would name a table of the
    // wrong alias.
    EXPECT_EQ(main->ChosenTable, "");
    EXPECT_FALSE(makeQuery().isEnabled());
}

TEST_F(ObjectPaneTest, CreateSelectQueryNamesEveryColumnQuotedAndRunsNothing) {
    chooseAlias("db1");
    clickTable("Order Details");
    makeQuery().click();
    // Quotes appear only where a name needs them: "Order Date" for its blank and "Key" as a word
    // of SQL. The button names the blob PIC too, unlike the double click.
    EXPECT_EQ(query(), "SELECT ID, LINE, \"Order Date\", \"Key\", NOTE, PIC FROM [db1].\"Order Details\"");
    EXPECT_EQ(executions, 0);

    main->objectPane().doSelectQuery("");  // Copy with the table list focused
    // The same statement goes to the clipboard, and the query box keeps its text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), query());
}

TEST_F(ObjectPaneTest, DoubleClickLeavesTheBlobOutOnTheJetRouteAndRunsTheStatement) {
    chooseAlias("db1");
    ui->expectMessage("Long var field, PIC, will not be retrieved.");
    clickTable("Order Details", true);
    // PIC is dropped as a blob, while the long text NOTE stays on this route.
    EXPECT_EQ(query(), "SELECT ID, LINE, \"Order Date\", \"Key\", NOTE FROM [db1].\"Order Details\"");
    // One run for the whole gesture; the single click before the double click adds none.
    EXPECT_EQ(executions, 1);
    EXPECT_EQ(main->StatusPanel("ResCount").text(), "[db1].\"Order Details\"");
}

TEST_F(ObjectPaneTest, ColumnTabStarsBothKeyColumnsWhateverTheirCase) {
    chooseAlias("db1");
    clickTable("Order Details");
    chooseTab(1);
    EXPECT_EQ(findWidget<QComboBox>(*main, "DBO_TableCombo").currentText(), "Order Details");
    // The mark takes three characters behind each name: two blanks and a star for a key column,
    // three blanks for another. ID and LINE get the star although the key was declared in small
    // letters.
    EXPECT_EQ(listItems(findWidget<QListWidget>(*main, "DBO_ColumnList")),
              QStringList({"ID  *", "LINE  *", "Order Date   ", "Key   ", "NOTE   ", "PIC   "}));
    EXPECT_TRUE(makeQuery().isHidden());

    chooseTab(3);  // Data Surce changes nothing
    // The index box takes over the chosen table when its own tab is opened, so passing over tab 3
    // leaves it empty.
    EXPECT_EQ(findWidget<QComboBox>(*main, "DBO_IndexTableCombo").currentIndex(), -1);
    chooseTab(0);
    EXPECT_FALSE(makeQuery().isHidden());
}

TEST_F(ObjectPaneTest, IndexTabFollowsTheChosenTableAndShowsEachIndexsKindAndColumns) {
    chooseAlias("db1");
    clickTable("Order Details");
    chooseTab(2);
    auto& tables = findWidget<QComboBox>(*main, "DBO_IndexTableCombo");
    auto& indexes = findWidget<QComboBox>(*main, "DBO_IndexCombo");
    EXPECT_EQ(tables.currentText(), "Order Details");
    // Checked with contains, since SQLite makes an index of its own for the two-column primary key
    // and the box may list it.
    ASSERT_TRUE(comboItems(indexes).contains("IX_KEY")) << comboItems(indexes).join(",").toStdString();
    EXPECT_EQ(indexes.currentIndex(), -1);

    indexes.setCurrentIndex(indexes.findText("IX_KEY"));
    EXPECT_EQ(findWidget<QLineEdit>(*main, "DBO_IndexPropText").text(), "unique");
    // The columns come in the order of the index, Key before LINE, although the table declares
    // LINE first. They are shown without quotes.
    EXPECT_EQ(listItems(findWidget<QListWidget>(*main, "DBO_IndexColumnList")), QStringList({"Key", "LINE"}));
    indexes.setCurrentIndex(indexes.findText("IX_DATE"));
    EXPECT_EQ(findWidget<QLineEdit>(*main, "DBO_IndexPropText").text(), "");
    EXPECT_EQ(listItems(findWidget<QListWidget>(*main, "DBO_IndexColumnList")), QStringList({"Order Date"}));
}

TEST_F(ObjectPaneTest, ATableTheEngineCannotReadShowsItsTextAndLeavesTheColumnsCleared) {
    chooseAlias("db1");
    clickTable("zones");
    // The table is dropped behind the pane's back, so the click above still worked but the columns
    // can no longer be read.
    makeSqliteDatabase(home + "/db1.db", {"DROP TABLE zones"});  // the cached list still has it
    ui->expectMessageContaining("zones");
    chooseTab(1);
    EXPECT_EQ(findWidget<QListWidget>(*main, "DBO_ColumnList").count(), 0);
    // Each new attempt to read the columns reports again, so the button needs an expectation of
    // its own.
    ui->expectMessageContaining("zones");
    makeQuery().click();
    // A failed read writes nothing to the query box, not even part of a statement.
    EXPECT_EQ(query(), "");
}

TEST(ObjectPaneEntriesTest, IndexEntriesGiveNameAndKind) {
    struct Case {
        std::string entry, name, flag, kind;
    };
    // An entry is split at its last blank, so "My Index U" gives the name "My Index" and the flag
    // U. Without a blank, as in "IXU", the whole text is the name. A flag that holds P wins over
    // U: "PU" reads as primary key.
    const std::vector<Case> cases = {
        {"PK_T P", "PK_T", "P", "primary key"},
        {"IX_U PU", "IX_U", "PU", "primary key"},
        {"IX2 U", "IX2", "U", "unique"},
        {"IX3 ", "IX3", "", ""},
        {"IXU", "IXU", "", ""},
        {"My Index U", "My Index", "U", "unique"},
    };
    for (const Case& c : cases) {
        const IndexEntry entry = ParseIndexEntry(c.entry);
        EXPECT_EQ(entry.name, c.name) << c.entry;
        EXPECT_EQ(entry.flag, c.flag) << c.entry;
        EXPECT_EQ(IndexKindText(entry.flag), c.kind) << c.entry;
    }
    automation::Collection two;
    two.add(automation::Variant("A"));
    // One column gives "field", two give "fields". The names are joined by commas as they come,
    // with any quotes they carry.
    EXPECT_EQ(LongColumnsMessage(two), "Long var field, A, will not be retrieved.");
    two.add(automation::Variant("\"B c\""));
    EXPECT_EQ(LongColumnsMessage(two), "Long var fields, A, \"B c\", will not be retrieved.");
}

// --- the servers

class ServerObjectPaneTest : public ObjectPaneTest {
protected:
    // Adds the alias to the box as well, so that chooseAlias can find it. The connection returned
    // lets the test make and drop its tables without going through the pane.
    std::shared_ptr<ado::Connection> addServerAlias(const std::string& alias, const DataSource& source) {
        aliasCombo().addItem(QString::fromStdString(alias));
        return ProgramFixture::addServerAlias(alias, source);
    }

    // The first field of the first row that the query box's statement reads.
    std::string firstValue() {
        std::string statement = query().toStdString();
        auto rows = engine->SQLRead(statement);
        const std::string value = rows->fields().item(std::size_t{0}).value().toString();
        rows->close();
        return value;
    }
};

TEST_F(ServerObjectPaneTest, SqliteOdbcTakesTheDesktopRouteKeepingLongTextAndLeavingTheBlobOut) {
    TARNWICK_REQUIRE_SOURCE(lite, Server::Sqlite);
    // The blank in the name makes the quotes necessary in every statement below.
    const std::string table = "Order " + serverTableName("Details");
    auto connection = addServerAlias("lite1", lite);
    // A table left by a run that broke off would make the CREATE fail.
    connection->execute("DROP TABLE IF EXISTS \"" + table + "\"");
    connection->execute("CREATE TABLE \"" + table + "\" (ID INTEGER, \"Key\" VARCHAR(20), NOTE TEXT, PIC BLOB)");
    chooseAlias("lite1");
    // Although reached through ODBC, SQLite counts as the desktop route, so NOTE stays in the
    // statement and PIC alone is left out.
    EXPECT_EQ(findWidget<QLineEdit>(*main, "txtZelkChannelType").text(), "IS_JET");
    ui->expectMessage("Long var field, PIC, will not be retrieved.");
    clickTable(QString::fromStdString(table), true);
    EXPECT_EQ(query().toStdString(), "SELECT ID, \"Key\", NOTE FROM [lite1].\"" + table + "\"");
    EXPECT_EQ(executions, 1);
    connection->execute("DROP TABLE \"" + table + "\"");
}

TEST_F(ServerObjectPaneTest, PostgreSqlTableWithCapitalsReadsAndShowsItsKey) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    const std::string table = serverTableName("OrderLines");
    auto connection = addServerAlias("pg", pg);
    connection->execute("DROP TABLE IF EXISTS \"" + table + "\"");
    // PostgreSQL turns unquoted names into small letters, so "LineNo" and the table can be reached
    // only in quotes, while qty and note need none.
    connection->execute("CREATE TABLE \"" + table + "\" (\"LineNo\" INTEGER PRIMARY KEY, qty INTEGER, note TEXT)");
    connection->execute("INSERT INTO \"" + table + "\" VALUES (7, 3, 'x')");
    chooseAlias("pg");
    clickTable(QString::fromStdString(table));
    EXPECT_EQ(main->ChosenTable, "[pg].\"" + table + "\"");
    chooseTab(1);
    EXPECT_EQ(listItems(findWidget<QListWidget>(*main, "DBO_ColumnList")),
              QStringList({"LineNo  *", "qty   ", "note   "}));
    chooseTab(0);
    makeQuery().click();
    EXPECT_EQ(query().toStdString(), "SELECT \"LineNo\", qty, note FROM [pg].\"" + table + "\"");
    // The 7 comes from the inserted row, so the quoted name really reaches the column.
    EXPECT_EQ(firstValue(), "7");
    // an ODBC source leaves its long text out of the double click's statement
    EXPECT_EQ(findWidget<QLineEdit>(*main, "txtZelkChannelType").text(), "IS_NON_MS_ODBC");
    ui->expectMessage("Long var field, note, will not be retrieved.");
    // Here the text column note is left out, where the desktop route keeps its long text: the
    // channel type decides.
    clickTable(QString::fromStdString(table), true);
    EXPECT_EQ(query().toStdString(), "SELECT \"LineNo\", qty FROM [pg].\"" + table + "\"");
    connection->execute("DROP TABLE \"" + table + "\"");
}

TEST_F(ServerObjectPaneTest, MariaDbColumnWithABlankReadsItsValuesNotAString) {
    TARNWICK_REQUIRE_SOURCE(maria, Server::MariaDb);
    const std::string table = serverTableName("order_details");
    auto connection = addServerAlias("maria", maria);
    connection->execute("DROP TABLE IF EXISTS " + table);
    connection->execute("CREATE TABLE " + table + " (`Order Date` DATE, id INTEGER)");
    connection->execute("INSERT INTO " + table + " VALUES ('2024-05-06', 1)");
    chooseAlias("maria");
    clickTable(QString::fromStdString(table));
    makeQuery().click();
    // MariaDB by default reads double quotes as a string, so "Order Date" would give that very
    // text for each row. Backquotes make it a column name.
    EXPECT_EQ(query().toStdString(), "SELECT `Order Date`, id FROM [maria]." + table);
    EXPECT_NE(firstValue(), "Order Date");
    // Ten characters are the date; a time that may follow it is not compared.
    EXPECT_EQ(firstValue().substr(0, 10), "2024-05-06");
    connection->execute("DROP TABLE " + table);
}

}  // namespace
