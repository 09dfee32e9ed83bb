#include "bench_services.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace bench {

std::string requiredEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) throw std::runtime_error(std::string(name) + " is not set: start the benchmark with its run.sh");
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
    if (const char* dsn = std::getenv("TARNWICK_TEST_MARIADB_DSN")) {
        mariaDsn = dsn;
        mariaUser = requiredEnv("TARNWICK_TEST_MARIADB_UID");
        mariaPassword = requiredEnv("TARNWICK_TEST_MARIADB_PWD");
        mariaSocket = requiredEnv("TARNWICK_TEST_MARIADB_SOCKET");
        mariaDatabase = std::getenv("TARNWICK_TEST_MARIADB_DATABASE") ? std::getenv("TARNWICK_TEST_MARIADB_DATABASE")
                                                                      : "tarnwick";
    }
}

std::string TestServers::pgOdbc() const { return "DSN=" + pgDsn + ";UID=" + pgUser + ";PWD=" + pgPassword; }

std::string TestServers::mariaOdbc() const {
    return "DSN=" + mariaDsn + ";UID=" + mariaUser + ";PWD=" + mariaPassword;
}

std::string TestServers::mariadb(const std::string& command) const {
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

void runShell(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command.substr(0, 120));
}

std::string freshEngineHome(const TestServers& servers, const std::string& folderName, const std::string& liteFileName) {
    const std::string home = servers.folder + "/" + folderName;
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    ::setenv("TARNWICK_HOME", home.c_str(), 1);
    const std::string liteFile = home + "/" + liteFileName;
    std::fclose(std::fopen(liteFile.c_str(), "w"));
    return liteFile;
}

}  // namespace bench
