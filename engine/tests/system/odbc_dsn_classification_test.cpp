/*
 * Checks how ClassifyOdbcDsn turns a data source's entry into a class, a location and a driver
 * file name. Two tests write their own driver and data source lists through PrivateOdbcIni and
 * compare all three results with expectClass. The last three classify data sources that the test
 * services set up, reached through the driver manager's own files.
 */
#include "system/odbc_dsn_classification.h"
#include "private_odbc_ini.h"
#include "test_services.h"

#include <gtest/gtest.h>

namespace {

using tarnwick::testing::installedDriverFile;
using tarnwick::testing::PrivateOdbcIni;

struct Expected {
    std::uint8_t dsnClass;
    std::string location;
    std::string driverFile;
};

Expected classify(const std::string& dsn) {
    // Both texts are passed in and may come back untouched, so the seed tells "left alone" from
    // "set to empty": pg gives an empty location, while tds, which has no Server entry, keeps
    // "unchanged".
    Expected got{0, "unchanged", "unchanged"};
    got.dsnClass = zelk::ClassifyOdbcDsn(dsn, got.location, got.driverFile);
    return got;
}

void expectClass(const std::string& dsn, const Expected& expected) {
    Expected got = classify(dsn);
    // Cast to int so that a mismatch is printed as a number, not as a character.
    EXPECT_EQ(int(got.dsnClass), int(expected.dsnClass)) << dsn;
    EXPECT_EQ(got.location, expected.location) << dsn;
    EXPECT_EQ(got.driverFile, expected.driverFile) << dsn;
}

TEST(OdbcDsnClassification, DataSourcesOfAPrivateOdbcIni) {
    const std::string sqlite = installedDriverFile("libsqlite3odbc.so");
    const std::string postgres = installedDriverFile("psqlodbcw.so");
    const std::string maria = installedDriverFile("libmaodbc.so");
    ASSERT_FALSE(sqlite.empty() || postgres.empty() || maria.empty()) << "the ODBC drivers are not installed";
    // The first text lists the installed drivers, the second the data sources. A Driver entry is
    // either a name to look up in the first text, as in lab, or a library path, as in gone.
    PrivateOdbcIni ini("[SQLite3]\nDriver=" + sqlite + "\n\n[PostgreSQL Unicode]\nDriver=" + postgres +
                           "\n\n[MariaDB Unicode]\nDriver=" + maria +
                           "\n\n[Oracle 21 ODBC driver]\nDriver=/opt/oracle/instantclient_21/libsqora.so.21.1\n",
                       "[lab]\nDriver=SQLite3\nDatabase=/data/very long folder/lab.sqlite3\n\n"
                       "[pg]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nDatabase=tw\n\n"
                       "[maria]\nDriver=MariaDB Unicode\nServer=127.0.0.1\n\n"
                       "[gone]\nDriver=/opt/nowhere/libgoneodbc.so\nServer=x\n\n"
                       "[unknown_driver]\nDriver=No Such Driver\n\n"
                       "[nodriver]\nDatabase=/data/x.db\n\n"
                       "[ora]\nDriver=Oracle 21 ODBC driver\nServerName=  orcl.example  \n\n"
                       "[mssql]\nDriver=/opt/microsoft/msodbcsql18/lib64/libmsodbcsql-18.3.so.2.1\nServer=srv1\n\n"
                       "[tds]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so\n\n"
                       "[db2]\nDriver=/opt/ibm/db2/lib/libdb2o.so\nConnectString=DATABASE=sample\n");
    expectClass("lab", {zelk::kDsnDesktopDatabase, "/data/very long folder/lab.sqlite3", "libsqlite3odbc.so"});
    expectClass("pg", {zelk::kDsnOther, "", "psqlodbcw.so"});
    expectClass("maria", {zelk::kDsnOther, "", "libmaodbc.so"});
    // The last part of the Driver path is the file name. The location comes back empty although
    // the entry has Server=x, because this class sets no location.
    expectClass("gone", {zelk::kDsnOther, "", "libgoneodbc.so"});
    // A driver name without a section in the driver list stands in for the file name, in lower
    // case.
    expectClass("unknown_driver", {zelk::kDsnOther, "", "no such driver"});
    // Without a Driver entry, or without the data source itself, both texts stay as the caller
    // passed them.
    expectClass("nodriver", {zelk::kDsnNoDriver, "unchanged", "unchanged"});
    expectClass("nosuch", {zelk::kDsnNoDriver, "unchanged", "unchanged"});
    // The blanks around the ServerName value are gone from the location.
    expectClass("ora", {zelk::kDsnOracle, "orcl.example", "libsqora.so.21.1"});
    expectClass("mssql", {zelk::kDsnSqlServer, "srv1", "libmsodbcsql-18.3.so.2.1"});
    expectClass("tds", {zelk::kDsnSqlServer, "unchanged", "libtdsodbc.so"});
    // The value is kept whole after the first equals sign, so its own "=" survives.
    expectClass("db2", {zelk::kDsnDb2, "DATABASE=sample", "libdb2o.so"});
}

TEST(OdbcDsnClassification, JetDataSourcesAsTheWindowsRegistryHoldsThem) {
    PrivateOdbcIni ini("",
                       "[text]\nDriver=C:\\WINNT\\System32\\odbcjt32.dll\nDefaultDir=C:\\data\nFIL=text\n\n"
                       "[access]\nDriver=C:\\WINNT\\System32\\ODBCJT32.DLL\nDBQ=C:\\db\\Zelk.MDB\n\n"
                       "[dbase]\nDriver=C:\\WINNT\\System32\\odbcjt32.dll\nDefaultDir=C:\\dbf\nFIL=dBase III\n\n"
                       "[sqlsrv]\nDriver=C:\\WINNT\\System32\\SQLSRV32.dll\nServer=srv1\n");
    expectClass("text", {zelk::kDsnDesktopFiles, "C:\\data/*.txt", "odbcjt32.dll"});
    expectClass("access", {zelk::kDsnDesktopDatabase, "C:\\db\\Zelk.MDB", "odbcjt32.dll"});
    expectClass("dbase", {zelk::kDsnDesktopFiles, "C:\\dbf/*.dbf", "odbcjt32.dll"});
    expectClass("sqlsrv", {zelk::kDsnSqlServer, "srv1", "sqlsrv32.dll"});
}

// The data sources that the test services set up, through the driver manager's own files.
TEST(OdbcDsnClassification, TestServicesSqlite) {
    TARNWICK_REQUIRE_SOURCE(source, tarnwick::testing::Server::Sqlite);
    Expected got = classify(source.name);
    EXPECT_EQ(int(got.dsnClass), int(zelk::kDsnDesktopDatabase));
    EXPECT_EQ(got.location, tarnwick::testing::sqliteFile());
}

TEST(OdbcDsnClassification, TestServicesPostgres) {
    TARNWICK_REQUIRE_SOURCE(source, tarnwick::testing::Server::Postgres);
    // This server has no class of its own and falls under kDsnOther.
    EXPECT_EQ(int(classify(source.name).dsnClass), int(zelk::kDsnOther));
}

TEST(OdbcDsnClassification, TestServicesMariaDb) {
    TARNWICK_REQUIRE_SOURCE(source, tarnwick::testing::Server::MariaDb);
    EXPECT_EQ(int(classify(source.name).dsnClass), int(zelk::kDsnOther));
}

}  // namespace
