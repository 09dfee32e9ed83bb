// The tables and all their columns of a catalogue of 2,000 tables of 20 columns, listed
// through an alias (its table list, then its columns rowset for each table, and the driver's
// column files through the native link), beside the bare ODBC catalogue calls: SQLTables,
// then SQLColumns for each table, and one SQLColumns for all of them. Run through
// bench/aliases/run.sh.

#include "ado/recordset.h"
#include "aliases/db_alias.h"
#include "bare_odbc.h"
#include "bench_sources.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 20;
// Picked by column number modulo 5, so c1 is VARCHAR(40), c4 is VARCHAR(200) and c5 is INTEGER; 20
// columns hold four of each type.
const char* const kColumnTypes[] = {"INTEGER", "VARCHAR(40)", "NUMERIC(12,2)", "TIMESTAMP", "VARCHAR(200)"};

// Pads to four digits, so 7 gives bench_cat_0007. aliasTables picks the benchmark's tables by this
// prefix, so the two must change together.
std::string tableName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "bench_cat_%04d", i);
    return name;
}

// Puts the whole catalogue into one transaction, which spares a commit for each statement; 2,000
// tables make 4,002 statements. It relies on runStatements keeping to one connection. Each table
// is dropped first, so tables left by an earlier run do not stop the new one.
void createTables(const BenchSource& source, int tables) {
    std::vector<std::string> statements{"BEGIN"};
    for (int i = 1; i <= tables; ++i) {
        std::string columns;
        for (int c = 1; c <= kColumns; ++c)
            columns += (c > 1 ? ", c" : "c") + std::to_string(c) + " " + kColumnTypes[c % 5];
        statements.push_back("DROP TABLE IF EXISTS " + tableName(i));
        statements.push_back("CREATE TABLE " + tableName(i) + " (" + columns + ")");
    }
    statements.push_back("COMMIT");
    runStatements(source, statements);
}

// Rows of a catalogue function, counted.
long long countRows(bench::OdbcStatement& statement) {
    long long rows = 0;
    // The end of the rows is tested before check sees the return code, so it is not handled as a
    // failed fetch.
    for (SQLRETURN rc = SQLFetch(statement.handle); rc != SQL_NO_DATA; rc = SQLFetch(statement.handle)) {
        statement.check(rc, "fetch");
        ++rows;
    }
    // Closes the cursor but keeps the statement handle, which bareColumnsPerTable uses again for
    // its next table. With the cursor still open, that next SQLColumns call would be refused.
    SQLFreeStmt(statement.handle, SQL_CLOSE);
    return rows;
}

std::vector<std::string> bareTables(bench::OdbcConnection& connection) {
    bench::OdbcStatement statement(connection);
    // Restricts the list to plain tables, leaving out views and system tables. The null catalogue,
    // schema and name arguments restrict nothing, so tables that the benchmark did not make are
    // listed too.
    SQLCHAR type[] = "TABLE";
    statement.check(SQLTables(statement.handle, nullptr, 0, nullptr, 0, nullptr, 0, type, SQL_NTS), "SQLTables");
    std::vector<std::string> names;
    SQLCHAR name[256];
    SQLLEN length = 0;
    for (SQLRETURN rc = SQLFetch(statement.handle); rc != SQL_NO_DATA; rc = SQLFetch(statement.handle)) {
        statement.check(rc, "fetch");
        // Column 3 of the SQLTables result is the table name.
        statement.check(SQLGetData(statement.handle, 3, SQL_C_CHAR, name, sizeof name, &length), "name");
        names.emplace_back(reinterpret_cast<char*>(name));
    }
    return names;
}

long long bareColumnsPerTable(bench::OdbcConnection& connection, const std::vector<std::string>& tables) {
    bench::OdbcStatement statement(connection);
    long long columns = 0;
    // Each name is copied because SQLColumns takes a pointer to non-const characters. It reads the
    // name as a search pattern in which an underscore matches any one character; among the
    // bench_cat_ names each pattern still finds just its own table.
    for (std::string table : tables) {
        statement.check(SQLColumns(statement.handle, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(table.data()),
                                   SQL_NTS, nullptr, 0),
                        "SQLColumns");
        columns += countRows(statement);
    }
    return columns;
}

long long bareColumnsAtOnce(bench::OdbcConnection& connection) {
    bench::OdbcStatement statement(connection);
    // With no table name the driver returns the columns of every table it reports. The count can
    // therefore exceed that of bareColumnsPerTable, which asks only for the names from bareTables.
    statement.check(SQLColumns(statement.handle, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), "SQLColumns");
    return countRows(statement);
}

std::vector<std::string> aliasTables(zelk::DbAlias& alias) {
    std::vector<std::string> names;
    // Kept in a variable so that the list lives through the loop; before C++23 a temporary handle
    // dereferenced in the range expression would be gone before the first pass.
    const auto listed = alias.GetTables();
    for (const auto& name : *listed)
        if (name.toString().starts_with("bench_cat_")) names.push_back(name.toString());
    return names;
}

long long aliasColumns(zelk::DbAlias& alias, const std::vector<std::string>& tables) {
    long long columns = 0;
    // One rowset is requested for each table and only its record count is used; 2,000 tables of 20
    // columns add up to 40,000.
    for (const auto& table : tables) columns += alias.GetColumns(table, "")->recordCount();
    return columns;
}

long long aliasDriverColumns(zelk::DbAlias& alias, const std::vector<std::string>& tables) {
    long long columns = 0;
    std::string msg;
    for (const auto& table : tables) {
        auto recordset = alias.GetColumnsFromODBC("", table, msg);
        // A null recordset means the call failed, with the reason in msg. Throwing here keeps a
        // failed table from passing as one without columns.
        if (!recordset) throw std::runtime_error(table + ": " + msg);
        columns += recordset->recordCount();
    }
    return columns;
}

}  // namespace

int main(int argc, char** argv) {
    const int tables = argc > 1 ? std::atoi(argv[1]) : 2000;
    try {
        for (const auto& source : benchSources()) {
            createTables(source, tables);
            std::printf("%s, %d tables of %d columns\n", source.title.c_str(), tables, kColumns);
            bench::OdbcConnection bare(source.odbcConnection);
            // The lists carry results from one step to the next: bareTables fills bareNames for
            // bareColumnsPerTable, and aliasTables fills names for both column measurements. The
            // listing steps must therefore run first.
            std::vector<std::string> bareNames, names;
            long long perTable = 0, atOnce = 0, columns = 0, driverColumns = 0;
            const double bareList = bench::secondsOf([&] { bareNames = bareTables(bare); });
            const double barePerTable = bench::secondsOf([&] { perTable = bareColumnsPerTable(bare, bareNames); });
            const double bareAtOnce = bench::secondsOf([&] { atOnce = bareColumnsAtOnce(bare); });
            source.alias->GetConnection();  // connected before the clock runs, as the bare program is
            const double list = bench::secondsOf([&] { names = aliasTables(*source.alias); });
            const double columnRowsets = bench::secondsOf([&] { columns = aliasColumns(*source.alias, names); });
            // Asked for once before the clock starts, so that the cost of a first use of the
            // native link stays out of the driver column figure.
            source.alias->NativeLink();
            const double driverFiles =
                bench::secondsOf([&] { driverColumns = aliasDriverColumns(*source.alias, names); });
            // The bare figures pass 0 as reference and print no ratio. Both alias column figures
            // are set against the bare calls made per table, since they also go table by table.
            printFigure("bare SQLTables", static_cast<long long>(bareNames.size()), "tables", bareList, 0);
            printFigure("bare SQLColumns, one call per table", perTable, "cols", barePerTable, 0);
            printFigure("bare SQLColumns, one call for all", atOnce, "cols", bareAtOnce, 0);
            printFigure("alias GetTables", static_cast<long long>(names.size()), "tables", list, bareList);
            printFigure("alias GetColumns for each table", columns, "cols", columnRowsets, barePerTable);
            printFigure("alias GetColumnsFromODBC for each table", driverColumns, "cols", driverFiles, barePerTable);
            std::printf("  alias tables and all their columns: %.3f s (bare, per table: %.3f s)\n",
                        list + columnRowsets, bareList + barePerTable);
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "alias_catalogue_bench: %s\n", failure.what());
        return 1;
    }
    return 0;
}
