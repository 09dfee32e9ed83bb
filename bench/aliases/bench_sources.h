#pragma once
// The databases the alias benchmarks run on: a SQLite file made for the run, and the
// PostgreSQL data source of the private test servers when they run (bench/aliases/run.sh).

#include <memory>
#include <string>
#include <vector>

namespace zelk {
class DbAlias;
}

struct BenchSource {
    std::string title;
    std::string odbcConnection;  // what a bare ODBC program (and the ODBC provider) connects with
    std::shared_ptr<zelk::DbAlias> alias;
};

// Runs each statement on the source, through the data-access layer.
void runStatements(const BenchSource& source, const std::vector<std::string>& statements);

// SQLite always; PostgreSQL when its test server is running. The native library's result
// files go to a fresh folder.
std::vector<BenchSource> benchSources();

void printFigure(const char* what, long long count, const char* unit, double seconds, double reference);
