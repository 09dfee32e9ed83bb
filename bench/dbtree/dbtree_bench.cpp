// Usage: dbtree_bench [tables]   (20000 when not given; run through bench/dbtree/run.sh)
// A database window opened on a database of that many tables, and its table folder expanded
// for the first time (one catalogue read, the nodes added), on SQLite and on PostgreSQL; beside
// the bare ODBC loop over SQLTables of the same tables, and sqlite3 ".tables" and psql "\dt".
// Goal: the expansion under a second.

#include "dbwindow/dbo_tree.h"
#include "dbwindow/form_sub_main.h"
#include "dbwindow/object_tree.h"

#include "common/framework/program_context.h"

#include "zelk/db_alias.h"
#include "zelk/tarnwick.h"
#include "zelk/user_interface.h"

#include "bare_odbc.h"
#include "bench_services.h"

#include "ui/headless_user_interface.h"

#include <QApplication>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Fills a SQLite file and a PostgreSQL schema of its own with equally many empty one-column
// tables, then times three readers on each: the database window through the engine, a plain ODBC
// loop that bypasses it, and the database's own shell. Both sets of tables are made before the
// engine starts, and the window is measured first on each database. The PostgreSQL tables are
// created and dropped by one loop that runs inside the server, and the schema is cleared before
// the tables are made as well as at the end.
constexpr const char* kSchema = "bench_tree";

void forEachPostgresTable(const bench::TestServers& servers, int tables, const std::string& statementStart,
                          const std::string& statementEnd);

// The tables go first, in the loop's batches, because a CASCADE over all of them would need every
// lock in one transaction. The final CASCADE then takes the schema and whatever is left in it,
// such as tables from an earlier run with a higher count. IF EXISTS lets both steps run when
// nothing is there.
void dropPostgresTables(const bench::TestServers& servers, int tables) {
    forEachPostgresTable(servers, tables, "DROP TABLE IF EXISTS ", "");
    bench::runShell(servers.psql("DROP SCHEMA IF EXISTS " + std::string(kSchema) + " CASCADE") + " >/dev/null");
}

void makeSqliteTables(const std::string& path, int tables) {
    sqlite3* database = nullptr;
    if (sqlite3_open(path.c_str(), &database) != SQLITE_OK) throw std::runtime_error("cannot open " + path);
    // One transaction around the whole script; otherwise SQLite would commit, and sync the file,
    // once per table.
    std::string script = "BEGIN;";
    for (int i = 1; i <= tables; ++i) script += "CREATE TABLE tree_table_" + std::to_string(i) + " (id INTEGER);";
    script += "COMMIT;";
    char* message = nullptr;
    const int rc = sqlite3_exec(database, script.c_str(), nullptr, nullptr, &message);
    // The message is null on success, and it is copied before sqlite3_free releases it. The result
    // code is tested only after the database is closed, so the handle is released on failure too.
    const std::string error = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(database);
    if (rc != SQLITE_OK) throw std::runtime_error(error);
}

// One statement per table, committed every thousand tables: one transaction would run out of
// the server's locks.
void forEachPostgresTable(const bench::TestServers& servers, int tables, const std::string& statementStart,
                          const std::string& statementEnd) {
    // The backslashes keep the shell from turning $$ into its process id. With "CREATE TABLE " and
    // " (id integer)", i = 7 executes CREATE TABLE bench_tree.tree_table_7 (id integer). The false
    // in set_config makes the setting last for the session, so it survives the commits. Tables
    // after the last full thousand are committed when the block ends.
    const std::string loop =
        "DO \\$\\$ BEGIN PERFORM set_config('client_min_messages', 'warning', false); "
        "FOR i IN 1.." +
        std::to_string(tables) + " LOOP EXECUTE '" + statementStart + kSchema + ".tree_table_' || i || '" +
        statementEnd + "'; IF i % 1000 = 0 THEN COMMIT; END IF; END LOOP; END \\$\\$";
    bench::runShell(servers.psql(loop) + " >/dev/null");
}

void makePostgresTables(const bench::TestServers& servers, int tables) {
    // Clearing first lets CREATE SCHEMA succeed even when an earlier run stopped before its own
    // cleanup.
    dropPostgresTables(servers, tables);
    bench::runShell(servers.psql("CREATE SCHEMA " + std::string(kSchema)) + " >/dev/null");
    forEachPostgresTable(servers, tables, "CREATE TABLE ", " (id integer)");
}

long long bareSqlTables(const std::string& connection, const char* schema) {
    bench::OdbcConnection link(connection);
    bench::OdbcStatement statement(link);
    SQLCHAR type[] = "TABLE";
    const auto* schemaText = reinterpret_cast<const SQLCHAR*>(schema);
    // A null schema puts no restriction on the search. The casts are there because the ODBC call
    // takes non-const text.
    statement.check(SQLTables(statement.handle, nullptr, 0, const_cast<SQLCHAR*>(schemaText), schema ? SQL_NTS : 0,
                              nullptr, 0, type, SQL_NTS),
                    "SQLTables");
    long long rows = 0;
    SQLCHAR name[256];
    SQLLEN length = 0;
    for (SQLRETURN rc = SQLFetch(statement.handle); rc != SQL_NO_DATA; rc = SQLFetch(statement.handle)) {
        statement.check(rc, "SQLFetch");
        // Column 3 of the SQLTables result is the table name. It is fetched though not used, so
        // that the loop pays for getting the names out of the driver; a name longer than the
        // buffer is cut but its row still counts.
        SQLGetData(statement.handle, 3, SQL_C_CHAR, name, sizeof name, &length);
        ++rows;
    }
    return rows;
}

// The table folder of the window's tree: under the schema node when the tree has schemata.
QTreeWidgetItem& tableFolder(tarnwick::FormSubMain& window, const char* schema) {
    // Valid only after the window's Initialize has filled the tree. Without a schema the top
    // item's first child is the folder itself; with one, that child's own children are searched
    // for the exact name.
    QTreeWidgetItem* root = window.objectTree().DBOTreeControl().topLevelItem(0);
    QTreeWidgetItem* folder = root->child(0);
    if (!schema) return *folder;
    for (int i = 0; i < folder->childCount(); ++i)
        if (folder->child(i)->text(0) == schema) return *folder->child(i);
    throw std::runtime_error("no schema node " + std::string(schema));
}

void measureWindow(tarnwick::ProgramContext& context, const std::string& aliasName, const char* schema,
                   const char* title) {
    // The window is constructed before the clock starts, and a new one is made for each call, so
    // the folder is always expanded for the first time.
    tarnwick::FormSubMain window(context, nullptr);
    auto alias = context.engine()->GetDbAlias(aliasName);
    const double opening = bench::secondsOf([&] { window.Initialize(alias); });
    QTreeWidgetItem& folder = tableFolder(window, schema);
    // the folder is read once control is back in the event loop
    const double expanding = bench::secondsOf([&] {
        // Expanding only sets the reading off, so events are processed until no folder is being
        // filled. WaitForMoreEvents sleeps between events instead of spinning.
        folder.setExpanded(true);
        while (window.objectTree().fillingFolders()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
    std::printf("%s\n", title);
    bench::printRate("  window opened (catalogs, schemata, folders)", 1, opening);
    bench::printRate("  table folder expanded, nodes", folder.childCount(), expanding);
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int tables = argc > 1 ? std::atoi(argv[1]) : 20000;
    QApplication application(argc, argv);
    try {
        const bench::TestServers servers;
        const std::string liteFile = bench::freshEngineHome(servers, "dbtree", "tree.db");
        std::printf("dbtree_bench: %d tables\n", tables);
        makeSqliteTables(liteFile, tables);
        makePostgresTables(servers, tables);

        auto userInterface = std::make_shared<ui::HeadlessUserInterface>();
        zelk::SetUserInterface(userInterface);
        {
            // The inner block ends the context before the user interface is withdrawn and the
            // PostgreSQL tables are dropped.
            tarnwick::ProgramContext context(userInterface);
            context.setEngine(zelk::CreateTarnwick());
            context.engine()->AddDbAlias("lite", liteFile, "", "", "");
            context.engine()->AddDbAlias("pg", "", servers.pgDsn, servers.pgUser, servers.pgPassword);

            measureWindow(context, "lite", nullptr, "SQLite (desktop route)");
            const std::string liteOdbc = "DRIVER=SQLite3;Database=" + liteFile;
            long long rows = 0;
            double seconds = bench::secondsOf([&] { rows = bareSqlTables(liteOdbc, nullptr); });
            bench::printRate("  bare ODBC SQLTables loop (SQLite3 driver)", rows, seconds);
            seconds = bench::secondsOf([&] { bench::runShell("sqlite3 '" + liteFile + "' .tables >/dev/null"); });
            // The shell's output is thrown away, so the rate uses the number of tables asked for,
            // not a count; the same holds for psql below.
            bench::printRate("  sqlite3 .tables", tables, seconds);

            measureWindow(context, "pg", kSchema, "PostgreSQL");
            const std::string pgOdbc = "DSN=" + servers.pgDsn + ";UID=" + servers.pgUser + ";PWD=" + servers.pgPassword;
            seconds = bench::secondsOf([&] { rows = bareSqlTables(pgOdbc, kSchema); });
            bench::printRate("  bare ODBC SQLTables loop (psqlODBC)", rows, seconds);
            // The pattern bench_tree.* limits the listing to the benchmark's schema, as the schema
            // argument does for the ODBC loop.
            seconds = bench::secondsOf(
                [&] { bench::runShell(servers.psql("\\dt " + std::string(kSchema) + ".*") + " >/dev/null"); });
            bench::printRate("  psql \\dt", tables, seconds);
        }
        zelk::SetUserInterface(nullptr);
        // Reached only when nothing threw; after a failure the tables stay until the next run
        // clears them.
        dropPostgresTables(servers, tables);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dbtree_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
