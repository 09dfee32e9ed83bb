/*
 * Opens database windows on real data sources and checks the object tree, the popups, the title
 * and the property report. Each test registers an alias with the engine, opens a window on it
 * through the fixture, then expands nodes or right-clicks them and compares what the tree shows
 * with what the popup action received. SQLite files stand in for Access databases, while the
 * PostgreSQL and MariaDB tests ask for a server source first. A node has to be expanded before its
 * children can be compared, because object names are read only then.
 */
#include "dbwindow/form_sub_main.h"
#include "window_fixture.h"

#include "dbwindow/dbo_tree.h"
#include "dbwindow/object_tree.h"
#include "dbwindow/sub_main_commands.h"

#include "core/catalogues/jet_db.h"

#include "common/testing/program_fixture.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"

#include "zelk/application_database_setup.h"
#include "zelk/db_alias.h"

#include "ado/connection.h"
#include "automation/engine_error.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTreeWidgetItem>

#include <sqlite3.h>

#include <cstdlib>
#include <fstream>

namespace tarnwick {
namespace {

using testing::childNamed;
using testing::childTexts;
using testing::countOf;
using testing::DatabaseWindowFixture;
using testing::expandNode;

class DatabaseWindowTest : public DatabaseWindowFixture {};

// Changes the file over a connection of its own, behind the window's back. A failed ASSERT returns
// from this helper only, so the calling test goes on.
void runOnSqlite(const std::string& path, const std::string& statement) {
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &database), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(database, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << statement;
    sqlite3_close(database);
}

// The folders in tree order. Comparisons with this list check the order too, and the tests that
// take child(0) as the table folder rely on it.
const std::vector<std::string> kFolders{"Table", "View", "Synonym", "Procedure"};

TEST_F(DatabaseWindowTest, AccessDatabaseShowsItsFoldersAndUserTables) {
    const std::string path = labPath();
    engine->AddDbAlias("lab", path, "", "", "");
    FormSubMain& form = openWindow("lab");

    EXPECT_TRUE(form.objectTree().dbms().isJetServer());
    EXPECT_EQ(form.windowTitle().toStdString(), "lab: Database=" + path + " DBMS= ACCESS");
    DBOTree& tree = form.objectTree().DBOTreeControl();
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem& root = *tree.topLevelItem(0);
    EXPECT_EQ(root.text(0), "Database");
    EXPECT_EQ(childTexts(root), kFolders);
    QTreeWidgetItem& tables = *root.child(0);
    // Before its first expansion a folder holds one "Dummy" child, which gives it something to
    // expand; the real names then replace it.
    EXPECT_EQ(childTexts(tables), std::vector<std::string>{"Dummy"});
    expandNode(form, tables);
    EXPECT_EQ(childTexts(tables), (std::vector<std::string>{"LAB_SAMPLE", "LAB_SAMPLE_ARCHIVE"}));
    ASSERT_NE(form.Jdb(), nullptr);
    EXPECT_TRUE(form.Jdb()->ConnectionOk());
    // The window adapts its menus to the DBMS: on an Access database the query objects item shows,
    // while the SQL*Plus item and the separator OraSep stay hidden.
    EXPECT_TRUE(testing::findWidget<QAction>(form, "mnuJetQuery").isVisible());
    EXPECT_FALSE(testing::findWidget<QAction>(form, "mnuSQLPlus").isVisible());
    EXPECT_FALSE(testing::findWidget<QAction>(form, "OraSep").isVisible());
}

TEST_F(DatabaseWindowTest, AFolderExpandedTwiceReadsItsObjectsOnce) {
    const std::string path = makeSqliteFile("twice.db", {"CREATE TABLE first_table (x)"});
    engine->AddDbAlias("twice", path, "", "", "");
    FormSubMain& form = openWindow("twice");
    QTreeWidgetItem& tables = *form.objectTree().DBOTreeControl().topLevelItem(0)->child(0);
    expandNode(form, tables);
    // The second table is made after the folder was read. Had the second expansion queried the
    // file again, later_table would appear beside first_table.
    runOnSqlite(path, "CREATE TABLE later_table (x)");
    tables.setExpanded(false);
    expandNode(form, tables);
    EXPECT_EQ(childTexts(tables), std::vector<std::string>{"first_table"});
}

TEST_F(DatabaseWindowTest, NamesAreShownExactlyAndGoToTheActionQuoted) {
    // The doubled quotes are SQL escaping inside a quoted identifier: the third table is really
    // named it's "q", and the tree has to show it in just that form.
    const std::string path = makeSqliteFile(
        "names.db", {"CREATE TABLE \"Order Details\" (x)", "CREATE TABLE \"Ünïcødé\" (x)",
                     "CREATE TABLE \"it's \"\"q\"\"\" (x)", "CREATE VIEW \"Big View\" AS SELECT 1 AS x"});
    engine->AddDbAlias("names", path, "", "", "");
    FormSubMain& form = openWindow("names");
    QTreeWidgetItem& root = *form.objectTree().DBOTreeControl().topLevelItem(0);
    QTreeWidgetItem& tables = childNamed(root, "Table");
    expandNode(form, tables);
    const auto names = childTexts(tables);
    EXPECT_EQ(countOf(names, "Order Details"), 1);
    EXPECT_EQ(countOf(names, "Ünïcødé"), 1);
    EXPECT_EQ(countOf(names, "it's \"q\""), 1);

    rightClickChoosing(childNamed(tables, "Order Details"), "pmnuTable", "Data");
    EXPECT_EQ(chosen.action, "Data");
    // The tree shows the bare name, but the action gets it in double quotes, since a name with a
    // space could not stand unquoted in a statement.
    EXPECT_EQ(chosen.object, "\"Order Details\"");

    QTreeWidgetItem& views = childNamed(root, "View");
    expandNode(form, views);
    rightClickChoosing(childNamed(views, "Big View"), "pmnuView", "Data");
    // The same popup text leads to different actions: "Data" on a table arrives as Data, on a view
    // as DataV.
    EXPECT_EQ(chosen.action, "DataV");
    EXPECT_EQ(chosen.object, "\"Big View\"");
}

TEST_F(DatabaseWindowTest, SynonymsAndEmptyFoldersOpenNoPopup) {
    const std::string path = labPath();
    engine->AddDbAlias("lab", path, "", "", "");
    FormSubMain& form = openWindow("lab");
    QTreeWidgetItem& root = *form.objectTree().DBOTreeControl().topLevelItem(0);
    QTreeWidgetItem& synonyms = childNamed(root, "Synonym");
    expandNode(form, synonyms);
    // Expanding removes the placeholder even when the folder has no objects, so an empty folder
    // ends with no children at all. Neither it nor the root offers a popup.
    EXPECT_EQ(synonyms.childCount(), 0);
    rightClickWithoutPopup(synonyms);
    rightClickWithoutPopup(root);
}

TEST_F(DatabaseWindowTest, AccessPropertyReportListsTheDataSourceInGroups) {
    const std::string path = labPath();
    engine->AddDbAlias("lab", path, "", "", "");
    FormSubMain& form = openWindow("lab");
    // The version depends on the installed library, so it is read from the connection and must not
    // be empty; otherwise the comparison below would prove little.
    const std::string version = ConnProperty(form.con().get(), "DBMS Version");
    ASSERT_FALSE(version.empty());
    // The whole text is compared, so it also fixes the layout: lines end in CR LF, an empty line
    // parts the groups, and the report closes with one.
    EXPECT_EQ(form.commands().ConnectionPropertiesText(), "DBMS Name: ACCESS\r\nDBMS Version: " + version +
                                                              "\r\n\r\nData Source: " + path +
                                                              "\r\nRead Only: False\r\n\r\n");
    // Asking for a property the connection does not have gives an empty string instead of an
    // exception.
    EXPECT_EQ(ConnProperty(form.con().get(), "No Such Property"), "");
}

// The engine gives an alias on a data source of the SQLite driver the file itself: it is a
// desktop database, read through the desktop-database provider like an Access file.
TEST_F(DatabaseWindowTest, SqliteDataSourceTakesTheDesktopRoute) {
    const std::string path = labPath();
    addUserDsn("[lab_odbc]\nDriver=SQLite3\nDatabase=" + path + "\n");
    // This alias has no path, only the name of the data source. The title checked below must still
    // show the file, which comes from the Database line of that source.
    engine->AddDbAlias("labodbc", "", "lab_odbc", "", "");
    FormSubMain& form = openWindow("labodbc");

    EXPECT_TRUE(form.objectTree().dbms().isJetServer());
    EXPECT_EQ(form.windowTitle().toStdString(), "labodbc: Database=" + path + " DBMS= ACCESS");
    EXPECT_NE(form.Jdb(), nullptr);
}

TEST_F(DatabaseWindowTest, PostgreSqlSchemasAreReadOnceEachUnderEveryFolder) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::Postgres);
    auto con = addServerAlias("pg", source);
    // The statements prepare two schemas whose names differ only in case, and a table whose name
    // needs quoting. They run before the window opens, so that its tree can include them.
    for (const char* statement :
         {"CREATE SCHEMA IF NOT EXISTS dbo", "CREATE SCHEMA IF NOT EXISTS \"DBO\"", "CREATE SCHEMA IF NOT EXISTS sales",
          "CREATE TABLE IF NOT EXISTS sales.\"Order Details\" (id integer)"}) {
        try {
            con->execute(statement);
        } catch (const automation::EngineError&) {
            // a test beside this one made it at the same moment
        }
    }
    FormSubMain& form = openWindow("pg");
    EXPECT_TRUE(form.objectTree().dbms().isUnknownODBC());
    DBOTree& tree = form.objectTree().DBOTreeControl();
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem& root = *tree.topLevelItem(0);
    EXPECT_EQ(form.objectTree().DefaultDbName(), root.text(0).toStdString());
    EXPECT_EQ(childTexts(root), kFolders);
    for (int folder = 0; folder < root.childCount(); ++folder) {
        const auto schemas = childTexts(*root.child(folder));
        // The two spellings must share one node, and either may be the one shown: 1 + 0 and 0 + 1
        // both pass, while listing both would give 2.
        EXPECT_EQ(countOf(schemas, "dbo") + countOf(schemas, "DBO"), 1);
        EXPECT_EQ(countOf(schemas, "sales"), 1);
        // psqlODBC does not list the system schemata (pg_catalog, information_schema)
        EXPECT_EQ(countOf(schemas, "pg_catalog"), 0);
    }
    QTreeWidgetItem& tables = childNamed(root, "Table");
    QTreeWidgetItem& sales = childNamed(tables, "sales");
    // Here the objects sit one level deeper than in an Access tree: the folder holds schemas, and
    // a schema is expanded to read its tables.
    expandNode(form, sales);
    EXPECT_EQ(countOf(childTexts(sales), "Order Details"), 1);

    QStringList items;
    for (QAction* item : testing::findWidget<QMenu>(form, "pmnuTable").actions()) items << item->text();
    // Joining the texts checks the popup's items and their order in one comparison.
    EXPECT_EQ(items.join(","), "Columns,Index,PrimaryKey,ForeignKey,Select Query,Data");
    rightClickChoosing(childNamed(sales, "Order Details"), "pmnuTable", "Data");
    EXPECT_EQ(chosen.action, "Data");
    // Schema and name are quoted separately and only where needed: sales stays bare, Order Details
    // gets its quotes. Quotes around the whole would make it one identifier with a dot in it.
    EXPECT_EQ(chosen.object, "sales.\"Order Details\"");

    const std::string report = form.commands().ConnectionPropertiesText();
    // A search by rfind from position 0 can match only at the start, so this tests the beginning
    // of the report and leaves the version after it open.
    EXPECT_EQ(report.rfind("DBMS Name: PostgreSQL\r\nDBMS Version: ", 0), 0u) << report;
    EXPECT_NE(report.find("\r\n\r\nServer Name: "), std::string::npos) << report;
    EXPECT_EQ(report.find("Data Source Name: "), std::string::npos) << report;
}

TEST_F(DatabaseWindowTest, MariaDbWithSeveralDatabasesHasAServerRoot) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::MariaDb);
    auto con = addServerAlias("maria", source);
    // The second database makes sure the server has several to list, which is what puts a "Server"
    // node at the root instead of a single database.
    con->execute("CREATE DATABASE IF NOT EXISTS tarnwick_second");
    FormSubMain& form = openWindow("maria");
    DBOTree& tree = form.objectTree().DBOTreeControl();
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem& root = *tree.topLevelItem(0);
    EXPECT_EQ(root.text(0), "Server");
    EXPECT_EQ(form.objectTree().TreeLevel(0), "ROOT");
    QTreeWidgetItem& current = childNamed(root, form.objectTree().DefaultDbName());
    EXPECT_EQ(childTexts(current), kFolders);
    QTreeWidgetItem& second = childNamed(root, "tarnwick_second");
    // Only the current database gets the four folders; another one is listed by name, with no
    // children and no popup.
    EXPECT_EQ(second.childCount(), 0);
    rightClickWithoutPopup(second);

    const std::string report = form.commands().ConnectionPropertiesText();
    EXPECT_EQ(report.rfind("DBMS Name: ", 0), 0u) << report;
    // The driver supplies its own word for a catalog, so the expected line is built from that
    // property instead of a fixed word.
    EXPECT_NE(report.find("\r\nCurrent " + ConnProperty(form.con().get(), "Catalog Term") + ": " +
                          form.objectTree().DefaultDbName()),
              std::string::npos)
        << report;
}

TEST_F(DatabaseWindowTest, MariaDbSourceWithoutADatabaseFailsNamingTheAlias) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::MariaDb);
    std::string port;
    const char* sysIni = std::getenv("ODBCSYSINI");
    ASSERT_NE(sysIni, nullptr);
    // The new data source must reach the same server, so its port is taken from the section of the
    // known source in the ODBC ini file.
    std::ifstream ini(std::string(sysIni) + "/odbc.ini");
    std::string line;
    bool inMaria = false;
    while (std::getline(ini, line)) {
        // Each section header sets the flag anew, so a Port line counts only below the wanted
        // header. There "Port=3307" gives "3307", the text after the first five characters.
        if (!line.empty() && line[0] == '[') inMaria = line == "[" + source.name + "]";
        if (inMaria && line.rfind("Port=", 0) == 0) port = line.substr(5);
    }
    ASSERT_FALSE(port.empty());
    // The entry names no database, which is the condition under test.
    addUserDsn("[maria_nodb]\nDriver=MariaDB Unicode\nServer=127.0.0.1\nPort=" + port + "\n");
    engine->AddDbAlias("nodb", "", "maria_nodb", source.user, source.password);
    // The window is built by hand because Initialize is expected to throw, and the test must catch
    // that error and then still look at the window.
    window = std::make_unique<FormSubMain>(*context, nullptr);
    auto alias = engine->GetDbAlias("nodb");
    try {
        window->Initialize(alias);
        FAIL() << "Initialize went through";
    } catch (const automation::EngineError& error) {
        EXPECT_NE(error.description().find("nodb"), std::string::npos) << error.description();
    }
    // the main window unloads the failed window; until then it shows nothing half-built
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace tarnwick
