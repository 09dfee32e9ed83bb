/*
 * Collects the servers' settings from environment variables, turns them into connection strings
 * and client command lines, and runs command lines through the shell. The servers' CPU time is
 * read from Linux's /proc, starting from the process ids in the pid files below the run's folder.
 * A missing required setting or a failed command throws, while a server whose pid file cannot be
 * read counts as 0 seconds.
 */
#include "bench_services.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace bench {

std::string requiredEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr)
        throw std::runtime_error(std::string(name) + " is not set: start the benchmark with its run.sh");
    return value;
}

TestServers::TestServers()
    : pgDsn(requiredEnv("TARNWICK_TEST_PG_DSN")),
      pgUser(requiredEnv("TARNWICK_TEST_PG_UID")),
      pgPassword(requiredEnv("TARNWICK_TEST_PG_PWD")),
      pgPort(requiredEnv("TARNWICK_TEST_PG_PORT")),
      pgBin(requiredEnv("TARNWICK_TEST_PG_BIN")),
      pgDatabase(std::getenv("TARNWICK_TEST_PG_DATABASE") ? std::getenv("TARNWICK_TEST_PG_DATABASE") : "tarnwick"),
      folder(requiredEnv("TARNWICK_TEST_DIR")) {
    // The DSN variable decides whether MariaDB takes part: without it all five fields stay empty,
    // and with it the user, password and socket become required.
    if (const char* dsn = std::getenv("TARNWICK_TEST_MARIADB_DSN")) {
        mariaDsn = dsn;
        mariaUser = requiredEnv("TARNWICK_TEST_MARIADB_UID");
        mariaPassword = requiredEnv("TARNWICK_TEST_MARIADB_PWD");
        mariaSocket = requiredEnv("TARNWICK_TEST_MARIADB_SOCKET");
        mariaDatabase =
            std::getenv("TARNWICK_TEST_MARIADB_DATABASE") ? std::getenv("TARNWICK_TEST_MARIADB_DATABASE") : "tarnwick";
    }
}

std::string TestServers::pgOdbc() const { return "DSN=" + pgDsn + ";UID=" + pgUser + ";PWD=" + pgPassword; }

std::string TestServers::mariaOdbc() const { return "DSN=" + mariaDsn + ";UID=" + mariaUser + ";PWD=" + mariaPassword; }

std::string TestServers::mariadb(const std::string& command) const {
    // The client takes the password from MYSQL_PWD and so does not prompt for it. The double
    // quotes around the command let SQL with single-quoted texts through unchanged.
    std::string line = "MYSQL_PWD='" + mariaPassword + "' mariadb --no-defaults --local-infile=1 -S '" + mariaSocket +
                       "' -u " + mariaUser + " " + mariaDatabase;
    if (!command.empty()) line += " -e \"" + command + "\"";
    return line;
}

std::string TestServers::pgNative() const { return "dsn=" + pgDsn + ";uid=" + pgUser + ";pwd=" + pgPassword; }

std::string TestServers::psql(const std::string& command) const {
    std::string line = "PGPASSWORD='" + pgPassword + "' '" + pgBin + "/psql' -q -h 127.0.0.1 -p " + pgPort + " -U " +
                       pgUser + " -d " + pgDatabase;
    if (!command.empty()) line += " -c \"" + command + "\"";
    return line;
}

namespace {

// Fields of /proc/PID/stat after the command's closing parenthesis: state is field 3.
std::vector<std::string> statFields(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    std::string line;
    std::getline(in, line);
    std::vector<std::string> fields;
    // The command name may itself hold blanks or parentheses, so the last one marks its end: in "7
    // (a) b) S 1" the fields begin at S.
    const size_t end = line.rfind(')');
    if (end == std::string::npos) return fields;
    // Skips the parenthesis and the blank. Index 0 is then field 3, so field n sits at n - 3: the
    // parent's id (4) at 1, utime (14) at 11.
    std::istringstream rest(line.substr(end + 2));
    for (std::string field; rest >> field;) fields.push_back(field);
    return fields;
}

// utime, stime and (withChildren) cutime and cstime, in clock ticks.
double ticksOf(const std::vector<std::string>& fields, bool withChildren) {
    // A process that ended before its file was read gives no fields and counts as 0.
    if (fields.size() < 15) return 0;
    double ticks = std::stod(fields[11]) + std::stod(fields[12]);
    if (withChildren) ticks += std::stod(fields[13]) + std::stod(fields[14]);
    return ticks;
}

}  // namespace

double TestServers::pgCpuSeconds() const {
    std::ifstream pidFile(folder + "/pg/postmaster.pid");
    std::string main;
    if (!std::getline(pidFile, main)) return 0;
    // Holds the main process and the children it has waited for; the live ones are added below.
    // Reading it first means that a child ending in between is missed rather than counted twice.
    double ticks = ticksOf(statFields(main), true);
    // Processes come and go while the folder is read.
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string pid = entry->path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::vector<std::string> fields = statFields(pid);
        if (fields.size() > 1 && fields[1] == main) ticks += ticksOf(fields, false);
    }
    // At 100 ticks a second, 250 ticks make 2.5 s.
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double TestServers::mariaCpuSeconds() const {
    std::ifstream pidFile(folder + "/maria/mysqld.pid");
    std::string pid;
    if (!std::getline(pidFile, pid)) return 0;
    return ticksOf(statFields(pid), true) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void runShell(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command.substr(0, 120));
}

std::string shellOutput(const std::string& command) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot start: " + command.substr(0, 120));
    std::string output;
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, read);
    if (::pclose(pipe) != 0) throw std::runtime_error("failed: " + command.substr(0, 120));
    if (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
}

// Keeps only a short tail between pieces, so memory stays small however much is printed. For
// "UPDATE " the tail is at most 6 characters: a piece ending in "UPD" leaves it there, and the
// next one starting with "ATE " completes the match. The text must not be empty, since the search
// advances by its length.
long long countInOutput(const std::string& command, const std::string& text) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot start: " + command.substr(0, 120));
    long long count = 0;
    std::string carry;
    char buffer[1 << 16];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        carry.append(buffer, read);
        for (std::size_t at = carry.find(text); at != std::string::npos; at = carry.find(text, at + text.size()))
            ++count;
        // What could still start an occurrence stays for the next piece.
        carry.erase(0, carry.size() >= text.size() ? carry.size() - (text.size() - 1) : 0);
    }
    if (::pclose(pipe) != 0) throw std::runtime_error("failed: " + command.substr(0, 120));
    return count;
}

// Deletes what an earlier run left in the folder, so callers put their own files there only
// afterwards. The variable is set for this process and the commands it starts later.
std::string freshEngineHome(const TestServers& servers, const std::string& folderName,
                            const std::string& liteFileName) {
    const std::string home = servers.folder + "/" + folderName;
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    ::setenv("TARNWICK_HOME", home.c_str(), 1);
    const std::string liteFile = home + "/" + liteFileName;
    // SQLite opens an empty file as a database without tables.
    std::fclose(std::fopen(liteFile.c_str(), "w"));
    return liteFile;
}

}  // namespace bench
