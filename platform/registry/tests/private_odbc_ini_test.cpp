// The tests' own data sources in one process: each test reads its own, though the driver
// manager keeps values it read, and a test that leaves the driver manager's settings changed
// fails.

#include "private_odbc_ini.h"
#include "registry/odbc_config.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

namespace {

using tarnwick::testing::PrivateOdbcIni;
using tarnwick::testing::UserOdbcIni;

const char* kDrivers = "[SQLite3]\nDriver=/opt/drivers/libsqlite3odbc.so\n";

// Tests that follow each other within seconds, each with its data source "lab" on a file of its own.
TEST(PrivateOdbcIniTest, EachTestReadsItsOwnDataSourceOfASharedName) {
    for (const char* file : {"/data/first.db", "/data/second.db"}) {
        SCOPED_TRACE(file);
        {
            const std::string folder = tarnwick::testing::makeTempFolder("user-ini");
            UserOdbcIni user;
            user.add(folder, "[lab]\nDriver=SQLite3\nDatabase=" + std::string(file));
            EXPECT_EQ(registry::odbc::dataSourceValue("lab", "Database"), file);
            std::filesystem::remove_all(folder);
        }
        PrivateOdbcIni system(kDrivers, "[lab]\nDriver=SQLite3\nDatabase=" + std::string(file) + ".sys\n");
        EXPECT_EQ(registry::odbc::dataSourceValue("lab", "Database"), std::string(file) + ".sys");
        EXPECT_EQ(registry::odbc::driverValue("SQLite3", "Driver"), "/opt/drivers/libsqlite3odbc.so");
    }
    EXPECT_EQ(registry::odbc::dataSourceValue("lab", "Database"), "");
}

// Run by LeavingSettingsBehindFailsTheTest in a program of their own, each fails there.
TEST(LeftBehind, DISABLED_UserOdbcIni) {
    ::setenv("ODBCINI", (tarnwick::testing::testDir() + "/left-behind-odbc.ini").c_str(), 1);
}

TEST(LeftBehind, DISABLED_SystemOdbcIni) {
    std::ofstream(std::string(std::getenv("ODBCSYSINI")) + "/odbc.ini", std::ios::app) << "[left]\nDriver=SQLite3\n";
}

std::string ownProgram() {
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    path.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return path;
}

TEST(PrivateOdbcIniTest, LeavingSettingsBehindFailsTheTest) {
    const struct {
        const char* test;
        const char* said;
    } cases[] = {
        {"LeftBehind.DISABLED_UserOdbcIni", "the test left ODBCINI changed"},
        {"LeftBehind.DISABLED_SystemOdbcIni", "odbc.ini of "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.test);
        const std::string output = tarnwick::testing::commandOutput(
            "'" + ownProgram() + "' --gtest_also_run_disabled_tests --gtest_filter=" + c.test + " 2>&1");
        EXPECT_NE(output.find(c.said), std::string::npos) << output;
        EXPECT_NE(output.find("[  FAILED  ] " + std::string(c.test)), std::string::npos) << output;
    }
}

}  // namespace
