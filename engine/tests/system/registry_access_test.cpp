/*
 * Checks registry-style reads that are answered from ODBC ini files, from splitting a path into
 * hive, key and value up to finding an Oracle data source for the same server as another one.
 * PrivateOdbcIni supplies the driver and data source lists that the look-ups read. Results are
 * often seeded with "stale", which shows that a call overwrites them even when it finds nothing.
 */
#include "zelk/registry_access.h"
#include "automation/collection.h"
#include "private_odbc_ini.h"

#include <gtest/gtest.h>

namespace {

using tarnwick::testing::PrivateOdbcIni;
using tarnwick::testing::ScopedEnv;

const char* kOracleDrivers =
    "[PostgreSQL Unicode]\nDriver=/usr/lib/psqlodbcw.so\n\n"
    "[Oracle 19 ODBC driver]\nDriver=/opt/oracle/libsqora.so.19.1\n";

// The order and the letter case matter to the tests: ora_u2 stands before ora_u1, so "first
// listed" and "same user" give different answers, and ORCL must match orcl. The number of sections
// is checked as well.
const char* kOracleSources =
    "[pg_orcl]\nDriver=PostgreSQL Unicode\nServerName=orcl\nUserID=u1\n\n"
    "[pg_anon]\nDriver=PostgreSQL Unicode\nServer=orcl\n\n"
    "[ora_u2]\nDriver=Oracle 19 ODBC driver\nServerName=ORCL\nUserID=u2\n\n"
    "[ora_u1]\nDriver=Oracle 19 ODBC driver\nServerName=orcl\nUserID=u1\n\n"
    "[ora_other]\nDriver=Oracle 19 ODBC driver\nServerName=elsewhere\nUserID=u1\n\n"
    "[pg_noserver]\nDriver=PostgreSQL Unicode\n\n"
    "[lab]\nDriver=PostgreSQL Unicode\nDatabase=  /data/lab.db\n";

TEST(RegistryAccess, RegistryPathsNameHiveKeyAndValue) {
    PrivateOdbcIni ini(kOracleDrivers, kOracleSources);
    // The cases show that blanks around a value name are dropped, that "/" and "," also separate
    // key names, and that blank names between separators are skipped. The hive name must match in
    // case. A path ending in a backslash has an empty value name and reads the key's default
    // value.
    struct Case {
        std::string path;
        bool found;
        std::string value;
    } cases[] = {
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\lab\\Database", true, "/data/lab.db"},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\lab\\ Database ", true, "/data/lab.db"},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE/ODBC,ODBC.INI\\\\ \\lab\\Database", true, "/data/lab.db"},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\lab\\UID", false, ""},
        {"hkey_local_machine\\SOFTWARE\\ODBC\\ODBC.INI\\lab\\Database", false, ""},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\x", false, ""},
        {"HKEY_LOCAL_MACHINE\\x", false, ""},
        {"HKEY_CLASSES_ROOT\\Access.Application\\CurVer\\", true, "Access.Application.SQLite3"},
    };
    for (const auto& c : cases) {
        std::string value = "stale";
        EXPECT_EQ(zelk::ReadRegistryPath(c.path, value), c.found) << c.path;
        EXPECT_EQ(value, c.value) << c.path;
    }
    EXPECT_EQ(zelk::ReadRegistryString(registry::kLocalMachine, "SOFTWARE\\ODBC\\ODBC.INI\\lab", "Database"),
              "/data/lab.db");
    // This reader returns the text alone, so a missing key looks the same as an empty value.
    EXPECT_EQ(zelk::ReadRegistryString(registry::kLocalMachine, "SOFTWARE\\ODBC\\ODBC.INI\\nosuch", "Database"), "");
}

TEST(RegistryAccess, ParseRegistryPathSplitsAtFirstAndLastBackslash) {
    std::uint32_t hive = 7;
    std::string key, value;
    // The text before the first backslash is the hive and the text after the last one is the
    // value, trimmed; what lies between, a\b, is the key.
    EXPECT_TRUE(zelk::ParseRegistryPath("HKEY_USERS\\a\\b\\ c ", hive, key, value));
    EXPECT_EQ(hive, registry::kUsers);
    EXPECT_EQ(key, "a\\b");
    EXPECT_EQ(value, "c");
    hive = 7;
    // An unknown hive name still parses: the result is true and the hive keeps the caller's 7, so
    // the return value alone does not prove that the hive is known.
    EXPECT_TRUE(zelk::ParseRegistryPath("HKEY_NOWHERE\\a\\", hive, key, value));
    EXPECT_EQ(hive, 7u);
    EXPECT_EQ(value, "");
    // With a single backslash there is no key between hive and value, so the parse fails.
    EXPECT_FALSE(zelk::ParseRegistryPath("HKEY_USERS\\a", hive, key, value));
}

TEST(RegistryAccess, KeyPathsOfMoreThan51NamesFail) {
    std::string names51, names52;
    // Fifty names here and one more below make 51, the largest count that splits; one further name
    // goes over the limit.
    for (int i = 0; i < 50; ++i) names51 += "k,";
    names51 += "k";
    names52 = names51 + ",k";
    EXPECT_EQ(zelk::SplitKeyPath(names51, "").size(), 51u);
    EXPECT_THROW(zelk::SplitKeyPath(names52, ","), std::out_of_range);
    std::string text;
    std::int32_t number = 0;
    // The same overlong path gives -1 here instead of an exception.
    EXPECT_EQ(zelk::ReadRegistryValue(registry::kLocalMachine, names52, "", text, number), -1);
    // Names are trimmed but empty ones are kept, so the double separator and the blank end each
    // give an empty name. An empty text gives one empty name, not an empty list.
    EXPECT_EQ(zelk::SplitKeyPath(" a ;b;; ", ";"), (std::vector<std::string>{"a", "b", "", ""}));
    EXPECT_EQ(zelk::SplitKeyPath("", ""), (std::vector<std::string>{""}));
    // The explicit length 5 keeps the NUL inside the string; without it the literal would already
    // end at "ab".
    EXPECT_EQ(zelk::CutAtNul(std::string("ab\0cd", 5)), "ab");
}

TEST(RegistryAccess, SubkeysAndAppPaths) {
    PrivateOdbcIni ini(kOracleDrivers, kOracleSources);
    ScopedEnv env;
    env.set("TARNWICK_HOME", std::string("/srv/tarnwick"));
    std::string message = "stale";
    auto sources = zelk::ListRegistrySubkeys("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\", message);
    ASSERT_TRUE(sources);
    EXPECT_EQ(sources->count(), 7u);
    // Items count from 1 and follow the order of the ini text; the name look-up below ignores
    // case.
    EXPECT_EQ(sources->item(1).toString(), "pg_orcl");
    EXPECT_TRUE(sources->contains("ORA_U1"));
    EXPECT_EQ(message, "");
    EXPECT_FALSE(zelk::ListRegistrySubkeys("HKEY_LOCAL_MACHINE\\SOFTWARE\\Nowhere\\", message));
    EXPECT_EQ(zelk::FindAppPath("Tarnwick.exe"), "/srv/tarnwick/");
    EXPECT_EQ(zelk::FindAppPath("nothing.exe"), "");
}

TEST(RegistryAccess, OracleDataSourceOfTheSameServer) {
    PrivateOdbcIni ini(kOracleDrivers, kOracleSources);
    struct Case {
        std::string dsn, result, message;
    } cases[] = {
        {"ora_u2", "ora_u2", ""},   // already the Oracle driver
        {"pg_orcl", "ora_u1", ""},  // user u1: the data source of the same user
        {"pg_anon", "ora_u2", ""},  // no user: the first one listed
        {"pg_noserver", "", "Cannot find ODBC DSN pg_noserver"},
        {"nosuch", "", "Cannot find ODBC DSN nosuch"},
    };
    for (const auto& c : cases) {
        std::string message = "stale";
        // For pg_orcl the match needs both server and user, which passes over ora_u2 (other user)
        // and ora_other (other server). A data source without a server gets the same message as
        // one that does not exist.
        EXPECT_EQ(zelk::FindOracleDsnServer(c.dsn, message), c.result) << c.dsn;
        EXPECT_EQ(message, c.message) << c.dsn;
    }
}

TEST(RegistryAccess, NoOracleDriverInstalled) {
    // The sources still name the Oracle driver, but the driver list lacks it, and that gives a
    // message of its own.
    PrivateOdbcIni ini("[PostgreSQL Unicode]\nDriver=/usr/lib/psqlodbcw.so\n", kOracleSources);
    std::string message;
    EXPECT_EQ(zelk::FindOracleDsnServer("pg_orcl", message), "");
    EXPECT_EQ(message, "Cannot find Oracle ODBC driver");
}

}  // namespace
