/*
 * Checks what the registry keys under SOFTWARE, ODBC answer for given ini texts. Each test builds
 * a PrivateOdbcIni first, from a text of drivers, one of system data sources and, in one test, one
 * of the user's own, and then reads through registry::Key or registryText while that object is in
 * scope.
 */
#include "private_odbc_ini.h"
#include "registry/odbc_config.h"
#include "registry/registry_key.h"

#include <gtest/gtest.h>

namespace {

using tarnwick::testing::PrivateOdbcIni;
using tarnwick::testing::registryText;

// The path below the hive, one element for each key level: no names give the ODBC.INI key itself,
// {"lab"} the key of that data source.
std::vector<std::string> odbcIni(std::vector<std::string> names) {
    std::vector<std::string> key{"SOFTWARE", "ODBC", "ODBC.INI"};
    key.insert(key.end(), names.begin(), names.end());
    return key;
}

const char* kDrivers =
    "[SQLite3]\nDriver=/opt/drivers/libsqlite3odbc.so\n\n"
    "[PostgreSQL Unicode]\nDriver=psqlodbcw.so\n\n"
    "[Oracle 19 ODBC driver]\nDriver=/opt/oracle/libsqora.so.19.1\n";

TEST(OdbcKeys, DataSourcesComeFromUserAndSystemOdbcIniOnceEach) {
    PrivateOdbcIni ini(kDrivers, "[lab]\nDriver=SQLite3\nDatabase=/data/lab.db\n\n[shared]\nDriver=SQLite3\n",
                       "[mine]\nDriver=PostgreSQL Unicode\nServername=db1\n\n[shared]\nDriver=SQLite3\n");
    auto names = registry::odbc::dataSourceNames();
    // The user's names come first, then the system's that are not yet listed, so "shared", which
    // stands in both texts, appears once.
    EXPECT_EQ(names, (std::vector<std::string>{"mine", "shared", "lab"}));
    auto key = registry::Key::open(registry::kLocalMachine, odbcIni({}));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->subkeys(), names);
}

TEST(OdbcKeys, DriverValueIsTheDriversLibraryFile) {
    PrivateOdbcIni ini(kDrivers,
                       "[lab]\nDriver=SQLite3\nDatabase=/data/lab.db\n\n"
                       "[pg]\nDriver=PostgreSQL Unicode\nServername=db1\n\n"
                       "[byfile]\nDriver=/usr/local/lib/libfoo.so\n");
    struct Case {
        std::string dsn, value;
        std::optional<std::string> expected;
    } cases[] = {
        {"lab", "Driver", "/opt/drivers/libsqlite3odbc.so"},
        {"LAB", "database", "/data/lab.db"},
        {"pg", "Driver", "psqlodbcw.so"},
        {"pg", "ServerName", "db1"},
        {"pg", "UID", std::nullopt},
        {"byfile", "Driver", "/usr/local/lib/libfoo.so"},
    };
    // A Driver that names a section of kDrivers is answered with that section's library, so "lab"
    // gives the SQLite path; "byfile" names no section and comes back as written. Key and value
    // names match in either case.
    for (const auto& c : cases)
        EXPECT_EQ(registryText(registry::kLocalMachine, odbcIni({c.dsn}), c.value), c.expected)
            << c.dsn << " " << c.value;
    EXPECT_FALSE(registry::Key::open(registry::kLocalMachine, odbcIni({"nosuch"})));
    // This key maps a data source to its driver's name, not to the library.
    EXPECT_EQ(registryText(registry::kLocalMachine, odbcIni({"ODBC Data Sources"}), "pg"), "PostgreSQL Unicode");
}

TEST(OdbcKeys, InstalledDriversAndOraclesDriverUnderItsWindowsName) {
    PrivateOdbcIni ini(kDrivers, "");
    std::vector<std::string> inst{"SOFTWARE", "ODBC", "ODBCINST.INI"};
    auto key = registry::Key::open(registry::kLocalMachine, inst);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->subkeys(), (std::vector<std::string>{"SQLite3", "PostgreSQL Unicode", "Oracle 19 ODBC driver"}));
    // No section has this name: the section "Oracle 19 ODBC driver" answers for it, though the
    // list of subkeys above shows only the names as written.
    inst.push_back("Oracle ODBC Driver");
    EXPECT_EQ(registryText(registry::kLocalMachine, inst, "Driver"), "/opt/oracle/libsqora.so.19.1");
}

TEST(OdbcKeys, NoOracleDriverMeansNoOracleKey) {
    PrivateOdbcIni ini("[SQLite3]\nDriver=libsqlite3odbc.so\n", "");
    EXPECT_FALSE(
        registry::Key::open(registry::kLocalMachine, {"SOFTWARE", "ODBC", "ODBCINST.INI", "Oracle ODBC Driver"}));
}

}  // namespace
