#pragma once
// The test services that a benchmark's run script starts (bench/common/run_with_services.sh):
// the PostgreSQL server's data source and client, the run's folder, and a fresh program
// folder for an engine.

#include <string>

namespace bench {

// A variable the run script exports; without it the benchmark was not started by its script.
std::string requiredEnv(const char* name);

struct TestServers {
    TestServers();

    std::string pgDsn, pgUser, pgPassword, pgPort, pgBin, pgDatabase;
    std::string folder;  // the run's private folder
    // The MariaDB server's data source, client socket and database; empty when it does not run.
    std::string mariaDsn, mariaUser, mariaPassword, mariaSocket, mariaDatabase;

    // "dsn=...;uid=...;pwd=..." as the native library's OpenDatabase takes it.
    std::string pgNative() const;
    // The psql command line for the server's database, with "-c command" when one is given.
    std::string psql(const std::string& command = {}) const;
    // "DSN=...;UID=...;PWD=..." of the PostgreSQL and the MariaDB data sources for ODBC.
    std::string pgOdbc() const;
    std::string mariaOdbc() const;
    // The mariadb client's command line for the server's database (local files allowed), with
    // "-e command" when one is given.
    std::string mariadb(const std::string& command = {}) const;
    // The user and system time the PostgreSQL server has taken so far: its main process, the
    // processes it started that have ended, and those still running. On a busy machine the
    // difference over a piece of work tells its cost better than the time it took.
    double pgCpuSeconds() const;
    // The same of the MariaDB server (one process: its threads' time counts in it).
    double mariaCpuSeconds() const;
};

// Runs a shell command line (the reference tools: sqlite3, psql); a failure throws.
void runShell(const std::string& command);
// Runs a shell command line and gives what it printed, the last line break cut; a failure throws.
std::string shellOutput(const std::string& command);
// Runs a shell command line and counts how often the text occurs in what it prints, read as
// it comes (a reference tool's rows read back, never assumed); a failure throws.
long long countInOutput(const std::string& command, const std::string& text);

// A fresh program folder below the run's folder, made the engine's (TARNWICK_HOME), holding an
// empty file of the given name for a SQLite alias; gives that file's path.
std::string freshEngineHome(const TestServers& servers, const std::string& folderName, const std::string& liteFileName);

}  // namespace bench
