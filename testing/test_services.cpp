/*
 * Finds the servers of a test run through environment variables and gives tests small helpers for
 * files, commands and names. An unset variable reads the same as an empty one, and a lookup
 * without a DSN name yields nothing, which the Require macros turn into a skip or a failure. The
 * spare servers are shared between test processes, so a lease takes a file lock in the run's
 * folder before a test stops or starts one through its control program.
 */
#include "test_services.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tarnwick::testing {
namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::string DataSource::nativeConnectionString() const {
    std::string text = "dsn=" + name;
    // An empty user or password is left out altogether: name "pg" with user "u" and no password
    // gives "dsn=pg;uid=u".
    if (!user.empty()) text += ";uid=" + user;
    if (!password.empty()) text += ";pwd=" + password;
    return text;
}

std::string DataSource::odbcConnectionString() const {
    std::string text = "DSN=" + name;
    if (!user.empty()) text += ";UID=" + user;
    if (!password.empty()) text += ";PWD=" + password;
    return text;
}

std::optional<DataSource> dataSource(Server server) {
    const char* prefix = server == Server::Sqlite     ? "TARNWICK_TEST_SQLITE_"
                         : server == Server::Postgres ? "TARNWICK_TEST_PG_"
                                                      : "TARNWICK_TEST_MARIADB_";
    // For Server::Postgres, var("DSN") reads TARNWICK_TEST_PG_DSN.
    auto var = [&](const char* suffix) { return env((std::string(prefix) + suffix).c_str()); };
    DataSource source{server, var("DSN"), var("UID"), var("PWD")};
    if (source.name.empty()) return std::nullopt;
    return source;
}

std::optional<DataSource> postgresReadingWhole() {
    const std::string name = env("TARNWICK_TEST_PG_WHOLE_RESULTS_DSN");
    if (name.empty()) return std::nullopt;
    return DataSource{Server::Postgres, name, env("TARNWICK_TEST_PG_UID"), env("TARNWICK_TEST_PG_PWD")};
}

std::optional<DataSource> sparePostgres() {
    const std::string name = env("TARNWICK_TEST_PG_SPARE_DSN");
    if (name.empty()) return std::nullopt;
    // The spare server has no login variables of its own; it takes those of the main PostgreSQL
    // server.
    return DataSource{Server::Postgres, name, env("TARNWICK_TEST_PG_UID"), env("TARNWICK_TEST_PG_PWD")};
}

std::optional<DataSource> spareMariaDb() {
    const std::string name = env("TARNWICK_TEST_MARIADB_SPARE_DSN");
    if (name.empty()) return std::nullopt;
    return DataSource{Server::MariaDb, name, env("TARNWICK_TEST_MARIADB_UID"), env("TARNWICK_TEST_MARIADB_PWD")};
}

SpareServerLease::SpareServerLease(Server server) {
    const bool postgres = server == Server::Postgres;
    // With no spare server in the run there is nothing to take turns for, and lockFile_ stays -1.
    if (env(postgres ? "TARNWICK_TEST_PG_SPARE_DSN" : "TARNWICK_TEST_MARIADB_SPARE_DSN").empty()) return;
    const std::string path = testDir() + (postgres ? "/spare-postgres.lock" : "/spare-mariadb.lock");
    // The lock belongs to the open file, which an inherited descriptor would share. Close-on-exec
    // keeps programs started meanwhile, such as the control program, from holding the lock after
    // the lease is gone. Each lease opens the file anew, so a second one for the same server waits
    // even within one process: a test must not hold two at once.
    lockFile_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFile_ >= 0 && ::flock(lockFile_, LOCK_EX) != 0) {
        ::close(lockFile_);
        lockFile_ = -1;
    }
}

SpareServerLease::~SpareServerLease() {
    if (lockFile_ >= 0) ::close(lockFile_);  // closing lets the lock go
}

namespace {

bool controlSpare(const char* controlVariable, const char* action) {
    const std::string control = env(controlVariable);
    if (control.empty()) return false;
    const std::string command = "'" + control + "' " + action + " >/dev/null 2>&1";
    // std::system returns once the command has ended, and only an exit status of 0 counts as
    // success.
    return std::system(command.c_str()) == 0;
}

}  // namespace

bool stopSparePostgres() { return controlSpare("TARNWICK_TEST_PG_SPARE_CONTROL", "stop"); }
bool crashSparePostgres() { return controlSpare("TARNWICK_TEST_PG_SPARE_CONTROL", "crash"); }
bool startSparePostgres() { return controlSpare("TARNWICK_TEST_PG_SPARE_CONTROL", "start"); }
bool stopSpareMariaDb() { return controlSpare("TARNWICK_TEST_MARIADB_SPARE_CONTROL", "stop"); }
bool crashSpareMariaDb() { return controlSpare("TARNWICK_TEST_MARIADB_SPARE_CONTROL", "crash"); }
bool startSpareMariaDb() { return controlSpare("TARNWICK_TEST_MARIADB_SPARE_CONTROL", "start"); }

std::string serverName(Server server) {
    switch (server) {
    case Server::Sqlite: return "SQLite";
    case Server::Postgres: return "PostgreSQL";
    case Server::MariaDb: return "MariaDB";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

std::string testDir() {
    std::string dir = env("TARNWICK_TEST_DIR");
    return dir.empty() ? std::filesystem::temp_directory_path().string() : dir;
}

std::string sqliteFile() { return env("TARNWICK_TEST_SQLITE_FILE"); }

// Only the exact text "true" counts; "1" does not.
bool inCi() { return env("CI") == "true"; }

std::string fileContents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // For a file that did not open, this inserts nothing and the result is "".
    out << in.rdbuf();
    return out.str();
}

std::string commandOutput(const std::string& command) {
    std::FILE* program = ::popen(command.c_str(), "r");
    if (!program) return {};
    std::string output;
    char buffer[4096];
    // Reads to the end of the output before pclose, so the program cannot block on a full pipe.
    // Appending by length keeps zero bytes.
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, program)) > 0;) output.append(buffer, read);
    ::pclose(program);
    return output;
}

std::string uniqueName(const std::string& stem) {
    static std::atomic<unsigned> made{0};
    // The atomic increment gives each caller its own number, on whatever thread: the first call in
    // process 4321 with "tw_user" gives "tw_user_4321_1".
    return stem + "_" + std::to_string(::getpid()) + "_" + std::to_string(++made);
}

std::string makeTempFolder(const std::string& prefix) {
    // mkdtemp needs the six X at the end and overwrites them in place, so pattern holds the new
    // folder's path afterwards.
    std::string pattern = testDir() + "/" + prefix + "XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a folder below " + testDir());
    return pattern;
}

}  // namespace tarnwick::testing
