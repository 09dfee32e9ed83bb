/*
 * Drives the popup and menu actions of a database window and reads what they leave in the status
 * panels, the grid, the text result and the query box. A test adds an alias to the engine, opens a
 * window on it, expands a folder of the object tree and chooses an action on a node below. One
 * fixture works on a SQLite file opened as an Access database, the derived one on a PostgreSQL
 * schema it creates itself. Messages a test provokes have to be announced to the ui object before
 * the action that shows them.
 */
#include "dbwindow/node_actions.h"

#include "window_fixture.h"

#include "core/catalogues/jet_db.h"

#include "common/results/data_grid.h"
#include "common/testing/widget_finder.h"

#include "ado/connection.h"
#include "ado/recordset.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QToolBar>

namespace tarnwick {
namespace {

using testing::childNamed;
using testing::DatabaseWindowFixture;
using testing::expandNode;

// The counts expected below come from these rows: two of the three detail rows have a qty above 1,
// so "Big Orders" gives 2. The blanks in "Order Details" and "Big Orders" make the quoting of
// names visible, while Orders needs none.
const std::vector<std::string> kShop{
    "CREATE TABLE Orders (id INTEGER PRIMARY KEY, customer TEXT)",
    "CREATE TABLE \"Order Details\" (order_id INTEGER REFERENCES Orders (id), product TEXT, qty INTEGER, "
    "PRIMARY KEY (order_id, product))",
    "CREATE INDEX ix_qty ON \"Order Details\" (qty)",
    "CREATE VIEW \"Big Orders\" AS SELECT order_id, qty FROM \"Order Details\" WHERE qty > 1",
    "INSERT INTO Orders VALUES (1, 'Ann'), (2, 'Bob')",
    "INSERT INTO \"Order Details\" VALUES (1, 'tea', 3), (1, 'cup', 1), (2, 'tea', 2)",
};

// Helpers that find a node by folder and name, and read back the panels and the grid after an
// action.
class NodeActionsTest : public DatabaseWindowFixture {
protected:
    // Expands the folder before it looks for the child, so callers need not open the tree first.
    // The item returned belongs to the tree widget.
    QTreeWidgetItem& objectNode(const char* folder, const std::string& name) {
        QTreeWidgetItem& folderNode = childNamed(*window->objectTree().DBOTreeControl().topLevelItem(0), folder);
        expandNode(*window, folderNode);
        return childNamed(folderNode, name);
    }

    std::string panel(const char* key) const { return window->StatusPanel(key).text().toStdString(); }
    // Dereferences the data source unchecked, so call it only after an action that has filled the
    // grid.
    const ado::Recordset& shownRows() const { return *window->DataGridQuery().dataSource(); }
    // Rows count from 1 and columns from 0: the loop therefore runs up to and including
    // recordCount(), and the field's name is turned into its index.
    std::vector<std::string> shownColumn(const char* field) const {
        auto rows = window->DataGridQuery().dataSource();
        std::vector<std::string> values;
        for (std::int64_t row = 1; row <= rows->recordCount(); ++row)
            values.push_back(rows->valueAt(row, rows->fields()[field].index()).textOrEmpty());
        return values;
    }
};

// Takes one Access window through the table and view actions in turn. Each check reads the state
// left by the action just before it, so the order matters.
TEST_F(NodeActionsTest, AccessWindowShowsIndexesKeysAndQueryDefinitions) {
    engine->AddDbAlias("shop", makeSqliteFile("shop.db", kShop), "", "", "");
    openWindow("shop", false);

    rightClickChoosing(objectNode("Table", "Order Details"), "pmnuTable", "Index");
    EXPECT_EQ(panel("ResCount"), "\"Order Details\" (Index)");
    EXPECT_EQ(panel("RowCount"), "Record Count: 2");
    // The two-column primary key is one row, its columns joined by a comma, and ix_qty is the
    // other. An index that is no primary key has an empty Type.
    EXPECT_EQ(shownColumn("Name"), (std::vector<std::string>{"PrimaryKey", "ix_qty"}));
    EXPECT_EQ(shownColumn("Type"), (std::vector<std::string>{"Primary Key", ""}));
    EXPECT_EQ(shownColumn("Columns"), (std::vector<std::string>{"order_id, product", "qty"}));

    rightClickChoosing(objectNode("Table", "Order Details"), "pmnuTable", "PK/FK");
    // kShop gives the foreign key no name. The expected one is the referenced table's name
    // followed directly by the referencing table's: "Orders" and "Order Details".
    EXPECT_EQ(shownColumn("Name"), (std::vector<std::string>{"PrimaryKey", "OrdersOrder Details"}));
    EXPECT_EQ(shownColumn("Type"), (std::vector<std::string>{"PK", "FK"}));
    EXPECT_EQ(shownColumn("Columns"), (std::vector<std::string>{"order_id, product", "order_id"}));

    // the catalogue function takes the name without the quotes the tree put around it
    rightClickChoosing(objectNode("Table", "Order Details"), "pmnuTable", "Columns");
    EXPECT_EQ(panel("ResCount"), "Order Details (Columns)");
    EXPECT_EQ(panel("RowCount"), "Record Count: 3");

    rightClickChoosing(objectNode("View", "Big Orders"), "pmnuView", "Definition");
    // A definition is text, not rows: it goes to the text result, the grid is hidden and the row
    // count is emptied instead of keeping the 3 of the Columns action.
    EXPECT_TRUE(window->DataGridQuery().isHidden());
    EXPECT_NE(window->txtQResult().toPlainText().indexOf("WHERE qty > 1"), -1);
    EXPECT_EQ(panel("RowCount"), "");

    rightClickChoosing(objectNode("View", "Big Orders"), "pmnuView", "Data");
    // The name has a blank, so the statement quotes it; Orders further down stays bare.
    EXPECT_EQ(window->txtQuery().toPlainText(), "SELECT * FROM \"Big Orders\"");
    EXPECT_EQ(shownRows().recordCount(), 2);

    rightClickChoosing(objectNode("Table", "Orders"), "pmnuTable", "Select Query");
    EXPECT_EQ(window->txtQuery().toPlainText(), "SELECT * FROM Orders");
    ui->verify();
}

// The same msg goes through all calls, so each check also shows that a call replaces what the one
// before it left there.
TEST_F(NodeActionsTest, AccessReadsOfAMissingQueryGiveTheirMessage) {
    engine->AddDbAlias("shop", makeSqliteFile("shop.db", kShop), "", "", "");
    openWindow("shop", false);
    std::string msg;
    // Orders exists, but as a table, which does not count as a query.
    EXPECT_EQ(window->Jdb()->GetQuerySQL("Orders", msg), "");
    EXPECT_EQ(msg, "Cannot find Query Orders");
    EXPECT_EQ(window->Jdb()->GetQueryParameters("nothing", msg), nullptr);
    EXPECT_EQ(msg, "Cannot find Query nothing");
    auto parameters = window->Jdb()->GetQueryParameters("Big Orders", msg);
    ASSERT_NE(parameters, nullptr);
    // A successful call clears the text: until here msg still held "Cannot find Query nothing".
    EXPECT_EQ(msg, "");
    // A query without parameters still gives a recordset with its four fields; null is the answer
    // for a query that is not found.
    EXPECT_EQ(parameters->fields().count(), 4u);
    EXPECT_FALSE(window->Jdb()->QueryHasParameter("Big Orders", msg));
    EXPECT_EQ(msg, "");
}

// Stored queries that are no views are the procedures of the tree; the store itself is in no
// table list, of the tree or of the alias on either road (the file, a SQLite data source).
TEST_F(NodeActionsTest, AccessWindowShowsStoredQueriesAndNoStore) {
    const std::string path = makeSqliteFile("shop.db", kShop);
    {
        // The writer lives in this block alone, so it is destroyed before the aliases below read
        // the file.
        JetDB writer;
        std::string msg;
        ASSERT_TRUE(writer.DbOpen(path, msg)) << msg;
        // The PARAMETERS clause makes this one a procedure in the tree. "Tea orders", a plain
        // SELECT, is listed among the views.
        ASSERT_TRUE(writer.AddQuery("Qty at least",
                                    "PARAMETERS [Min qty] Long; SELECT * FROM \"Order Details\" "
                                    "WHERE qty >= [Min qty]",
                                    msg))
            << msg;
        ASSERT_TRUE(writer.AddQuery("Tea orders", "SELECT order_id FROM \"Order Details\" WHERE product = 'tea'", msg))
            << msg;
    }
    engine->AddDbAlias("shop", path, "", "", "");
    // Both aliases lead to the same file: "shop" by its path, "shopodbc" through this data source.
    addUserDsn("[shop_odbc]\nDriver=SQLite3\nDatabase=" + path + "\n");
    engine->AddDbAlias("shopodbc", "", "shop_odbc", "", "");
    for (const char* alias : {"shop", "shopodbc"}) {
        std::vector<std::string> tables;
        const auto listed = engine->GetDbAlias(alias)->GetTables();
        for (const auto& name : *listed) tables.push_back(name.toString());
        // A table that holds the stored queries would show up here as a third name.
        EXPECT_EQ(tables, (std::vector<std::string>{"Order Details", "Orders"})) << alias;
    }
    openWindow("shop", false);

    QTreeWidgetItem& tables = childNamed(*window->objectTree().DBOTreeControl().topLevelItem(0), "Table");
    expandNode(*window, tables);
    EXPECT_EQ(tables.childCount(), 2);
    QTreeWidgetItem& views = childNamed(*window->objectTree().DBOTreeControl().topLevelItem(0), "View");
    expandNode(*window, views);
    EXPECT_EQ(views.childCount(), 2);  // Big Orders and Tea orders
    QTreeWidgetItem& procedures = childNamed(*window->objectTree().DBOTreeControl().topLevelItem(0), "Procedure");
    expandNode(*window, procedures);
    // Asserted, not just expected, because the actions below need that one procedure node.
    ASSERT_EQ(procedures.childCount(), 1);

    rightClickChoosing(objectNode("Procedure", "Qty at least"), "pmnuProc", "Definition");
    EXPECT_EQ(window->txtQResult().toPlainText().toStdString(),
              "PARAMETERS [Min qty] Long; SELECT * FROM \"Order Details\" WHERE qty >= [Min qty]");
    rightClickChoosing(objectNode("Procedure", "Qty at least"), "pmnuProc", "Arguments");
    // The parameter is named without its brackets and listed once, although the text holds [Min
    // qty] twice, in the PARAMETERS clause and in the condition.
    EXPECT_EQ(shownColumn("Name"), (std::vector<std::string>{"Min qty"}));
    EXPECT_EQ(shownColumn("Direction"), (std::vector<std::string>{"Input"}));
    EXPECT_EQ(shownColumn("Type"), (std::vector<std::string>{"Long"}));
    rightClickChoosing(objectNode("View", "Tea orders"), "pmnuView", "Definition");
    EXPECT_EQ(window->txtQResult().toPlainText().toStdString(),
              "SELECT order_id FROM \"Order Details\" WHERE product = 'tea'");
    ui->verify();
}

TEST_F(NodeActionsTest, DataTypesShowTheSameRowsEachTimeAndEmptyTheQueryBox) {
    engine->AddDbAlias("shop", makeSqliteFile("shop.db", kShop), "", "", "");
    openWindow("shop", false);
    // Text is put in first, so that the empty box checked below proves the action cleared it.
    window->txtQuery().setPlainText("select 1");
    QAction& item = testing::findWidget<QAction>(*window, "mnuDataType");
    item.trigger();
    EXPECT_EQ(panel("ResCount"), "data types");
    const std::string firstCount = panel("RowCount");
    // The number of types is left open: the first run must give some rows, and the second must
    // repeat its count rather than add to it.
    EXPECT_NE(firstCount, "Record Count: 0");
    EXPECT_EQ(window->txtQuery().toPlainText(), "");
    EXPECT_TRUE(window->txtQResult().isHidden());
    EXPECT_FALSE(window->Toolbar1().findChild<QAction*>("switch")->isEnabled());
    item.trigger();
    EXPECT_EQ(panel("RowCount"), firstCount);
}

TEST_F(NodeActionsTest, AccessWindowHasNoObjectGroupsAndItsExecuteWaitsForProcedures) {
    engine->AddDbAlias("shop", makeSqliteFile("shop.db", kShop), "", "", "");
    openWindow("shop", false);
    EXPECT_TRUE(window->nodeActions()->groups().empty());
    int executeItems = 0;
    for (QAction* item : testing::findWidget<QMenu>(*window, "pmnuProc").actions()) {
        if (item->text() != "Execute") continue;
        // Counted so that the checks in this loop cannot pass unnoticed on a popup without an
        // Execute item.
        ++executeItems;
        EXPECT_FALSE(item->isEnabled());
        EXPECT_EQ(item->toolTip(), "Not available: running query definitions is not part of this build.");
    }
    EXPECT_EQ(executeItems, 1);
    // findChild gives null when no action of that name exists below the window.
    EXPECT_EQ(window->findChild<QAction*>("mnuSpecInfoArray(1)"), nullptr);
    EXPECT_EQ(window->nodeActions()->PropertyName("Views"), "(definition)");
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// Adds a schema level to the node lookup and a server connection that creates the schema before a
// test and drops it afterwards.
class ServerNodeActionsTest : public NodeActionsTest {
protected:
    // A schema of this test process with a table of orders and its details, and a function.
    void makeShop(ado::Connection& con) {
        // The part after the first underscore is reused, which ties the three names together: a
        // schema "shop_12" would give "Order Details 12" and "add_qty_12". Without an underscore,
        // npos + 1 wraps to 0 and the whole name would be appended.
        schema = serverTableName("shop");
        details = "Order Details " + schema.substr(schema.find('_') + 1);
        function = "add_qty_" + schema.substr(schema.find('_') + 1);
        // The order counts: a schema left by an earlier run is dropped first, and orders has to
        // exist before the details table refers to it. The details name is quoted for its blanks;
        // the schema and function names are not, so PostgreSQL folds them to lower case.
        for (const std::string& statement : {
                 "DROP SCHEMA IF EXISTS " + schema + " CASCADE",
                 "CREATE SCHEMA " + schema,
                 "CREATE TABLE " + schema + ".orders (id integer PRIMARY KEY)",
                 "CREATE TABLE " + schema + ".\"" + details + "\" (order_id integer REFERENCES " + schema +
                     ".orders (id), product varchar(20), qty integer, "
                     "PRIMARY KEY (order_id, product))",
                 "CREATE INDEX ON " + schema + ".\"" + details + "\" (qty)",
                 "INSERT INTO " + schema + ".orders VALUES (1), (2)",
                 "INSERT INTO " + schema + ".\"" + details + "\" VALUES (1, 'tea', 3), (2, 'cup', 1)",
                 "CREATE FUNCTION " + schema + "." + function +
                     " (a integer, b integer) RETURNS integer LANGUAGE sql AS 'SELECT a + b'",
             })
            con.execute(statement);
    }
    void TearDown() override {
        if (server) server->execute("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
        NodeActionsTest::TearDown();
    }
    // Goes one level deeper than objectNode: folder, then schema, then object. objectNode opens
    // the folder, and the schema's own node is opened here.
    QTreeWidgetItem& schemaNode(const char* folder, const std::string& name) {
        QTreeWidgetItem& folderNode = objectNode(folder, schema);
        expandNode(*window, folderNode);
        return childNamed(folderNode, name);
    }

    // Null until a test has added its server alias. TearDown checks this, so a test that ends
    // earlier has nothing to drop.
    std::shared_ptr<ado::Connection> server;
    // makeShop fills this and the two names below; node lookups, captions and expected statements
    // are built from them, so call it first.
    std::string schema;
    std::string details;
    std::string function;
};

TEST_F(ServerNodeActionsTest, PostgreSqlTablePopupFollowsTheDriverAndListsCatalogueRows) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::Postgres);
    server = addServerAlias("pg", source);
    makeShop(*server);
    openWindow("pg", false);
    QTreeWidgetItem& table = schemaNode("Table", details);

    // Columns counts order_id, product and qty. Index counts the primary key's own index and the
    // one on qty.
    const std::pair<const char*, const char*> counts[] = {
        // one row per index and per key, its columns listed in the row
        {"Columns", "Record Count: 3"},
        {"Index", "Record Count: 2"},
        {"PrimaryKey", "Record Count: 1"},
        {"ForeignKey", "Record Count: 1"},
    };
    for (const auto& [action, count] : counts) {
        rightClickChoosing(table, "pmnuTable", action);
        // The caption shows the bare name, while the statement checked below has to quote it.
        EXPECT_EQ(panel("ResCount"), schema + "." + details + " (" + action + ")");
        EXPECT_EQ(panel("RowCount"), count) << action;
    }

    // Both actions must write the same statement; the row count is read after Data.
    rightClickChoosing(table, "pmnuTable", "Select Query");
    const QString select = QString::fromStdString("SELECT * FROM " + schema + ".\"" + details + "\"");
    EXPECT_EQ(window->txtQuery().toPlainText(), select);
    rightClickChoosing(table, "pmnuTable", "Data");
    EXPECT_EQ(window->txtQuery().toPlainText(), select);
    EXPECT_EQ(shownRows().recordCount(), 2);

    rightClickChoosing(schemaNode("Procedure", function), "pmnuProc", "Arguments");
    EXPECT_EQ(panel("ResCount"), schema + "." + function + " (Arguments)");
    EXPECT_EQ(panel("RowCount"), "Record Count: 3");  // the result and a, b
    ui->verify();
}

// The actions object is called directly here, as the test needs a batch of its own with several
// results.
TEST_F(ServerNodeActionsTest, ResultsAreKeptByTheNameOfTheirFirstColumn) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::Postgres);
    server = addServerAlias("pg", source);
    openWindow("pg", false);
    NodeActions& actions = *window->nodeActions();
    // Old text in the panel shows that the caption checked below was written by this run.
    window->StatusPanel("ResCount").setText("earlier");
    // The quoted alias stays upper case in PostgreSQL and the unquoted one is lower case, so
    // keeping both needs a comparison that ignores case. The middle result, named other, is
    // dropped: three results, two kept, and the first of these is shown.
    actions.ExecuteKeepMatchingResults("constraint_type",
                                       "SELECT CAST('PK' AS varchar(2)) AS \"CONSTRAINT_TYPE\"; SELECT 1 AS other; "
                                       "SELECT CAST('FK' AS varchar(2)) AS constraint_type",
                                       "");
    EXPECT_EQ(panel("ResCount"), "Result Count: 1 of 2");
    EXPECT_EQ(actions.keptResults().size(), 2u);
    EXPECT_TRUE(window->Toolbar1().findChild<QAction*>("next_res")->isEnabled());
    EXPECT_EQ(shownRows().valueAt(1, 0).toString(), "PK");

    // none found: nothing of the earlier results stands under the message as this run's
    ui->expectMessage("No constraint found.");
    actions.ExecuteKeepMatchingResults("constraint_type", "SELECT 1 AS a; SELECT 2 AS b", "");
    ui->verify();
    EXPECT_EQ(panel("ResCount"), "Result Count:");
    EXPECT_TRUE(actions.keptResults().empty());
    EXPECT_FALSE(window->Toolbar1().findChild<QAction*>("next_res")->isEnabled());
    // isVisibleTo tells whether the grid would show if the window did, so the check holds even
    // while the window itself is not on screen.
    EXPECT_FALSE(window->DataGridQuery().isVisibleTo(window.get()));
    EXPECT_EQ(window->DataGridQuery().dataSource(), nullptr);
    // the run ended: its time stays
    EXPECT_TRUE(panel("dT").starts_with("dt: ")) << panel("dT");
    // "dt: " is four characters long, so a longer text has something after the label.
    EXPECT_GT(panel("dT").size(), 4u);
}

}  // namespace
}  // namespace tarnwick
