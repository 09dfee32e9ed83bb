/*
 * Checks, on literal strings and without opening a connection, how connection strings are parsed
 * and which provider they lead to. The parser's tests cover quoting and refusals; the provider
 * tests compare the chosen kind, the string rewritten for ODBC and the data source, with a lookup
 * function passed in where a server name must become a DSN.
 */
#include "connection_string.h"

#include "ado/connection_errors.h"

#include <gtest/gtest.h>

namespace {

using ado::ProviderKind;

TEST(ConnectionString, ReadsBracedQuotedAndPlainValues) {
    // Inside braces a semicolon is plain text and }} stands for one }, so {a;b}}c} reads as a;b}c.
    // Inside quotes '' stands for one quote. Blanks around keys and values are dropped, and the
    // final semicolon adds no pair.
    auto string = ado::parseConnectionString(" DSN = pg ;PWD={a;b}}c};UID='o''k'; Extra=1 ;");
    EXPECT_EQ(string.value("dsn"), "pg");
    EXPECT_EQ(string.value("PWD"), "a;b}c");
    EXPECT_EQ(string.value("uid"), "o'k");
    EXPECT_EQ(string.value("EXTRA"), "1");
    EXPECT_FALSE(string.value("Database"));
    // Keys keep their spelling and order, and only a value that needs braces gets them: o'k is
    // written bare.
    EXPECT_EQ(string.text(), "DSN=pg;PWD={a;b}}c};UID=o'k;Extra=1");
}

TEST(ConnectionString, RefusesUnclosedValuesAndPairsWithoutValue) {
    for (const char* text : {"DSN={pg", "DSN=pg;junk", "=x"})
        EXPECT_THROW(ado::parseConnectionString(text), ado::ProviderError) << text;
}

TEST(ChooseProvider, ByProviderNameDriverOrDataSource) {
    struct Case {
        const char* text;
        ProviderKind kind;
        const char* odbc;
        const char* dataSource;
    };
    // Provider is left out of the ODBC string and Data Source becomes DSN, while an empty UID or
    // PWD is kept. A path with a blank needs no braces. The Access driver leads to the desktop
    // provider even without a Provider key, and its DBQ is then the data source.
    const Case cases[] = {
        {"Provider=MSDASQL.1;Data Source=pg;UID=u;PWD=p", ProviderKind::Odbc, "DSN=pg;UID=u;PWD=p", "pg"},
        {"PROVIDER=MSDASQL;Driver=Microsoft ODBC for Oracle;Server=ORCL;UID=;PWD=;", ProviderKind::Odbc,
         "Driver=Microsoft ODBC for Oracle;Server=ORCL;UID=;PWD=", ""},
        {"DSN=tarnwick_sqlite", ProviderKind::Odbc, "DSN=tarnwick_sqlite", "tarnwick_sqlite"},
        {"DRIVER={SQLite3};Database=/tmp/a b.db", ProviderKind::Odbc, "DRIVER=SQLite3;Database=/tmp/a b.db", ""},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/Zelk.mdb", ProviderKind::DesktopDatabase, "",
         "/data/Zelk.mdb"},
        {"Driver={Microsoft Access Driver (*.mdb)};DBQ=/data/Lab.mdb", ProviderKind::DesktopDatabase, "",
         "/data/Lab.mdb"},
    };
    for (const auto& c : cases) {
        auto choice = ado::chooseProvider(c.text, "", "");
        EXPECT_EQ(choice.kind, c.kind) << c.text;
        EXPECT_EQ(choice.odbcConnectionString, c.odbc) << c.text;
        EXPECT_EQ(choice.dataSource, c.dataSource) << c.text;
    }
}

TEST(ChooseProvider, UserAndPasswordOfOpenFillOnlyWhatTheStringLacks) {
    // The password is braced because its semicolon would otherwise end the pair. In the next case
    // ann wins over joe, and the empty password adds no PWD.
    EXPECT_EQ(ado::chooseProvider("DSN=pg", "joe", "s;cret").odbcConnectionString, "DSN=pg;UID=joe;PWD={s;cret}");
    EXPECT_EQ(ado::chooseProvider("DSN=pg;UID=ann", "joe", "").odbcConnectionString, "DSN=pg;UID=ann");
}

TEST(ChooseProvider, OracleOleDbProviderGoesThroughTheServersOracleDataSource) {
    auto lookup = [](const std::string& server) -> std::optional<std::string> {
        if (server == "ORCL") return std::string("ora_dsn");
        return std::nullopt;
    };
    auto choice = ado::chooseProvider("Provider=MSDAORA;User ID=scott;Password=tiger;Data Source=ORCL", "", "", lookup);
    EXPECT_EQ(choice.kind, ProviderKind::Odbc);
    // DSN comes last because the data source found by the lookup is added after the renamed user
    // and password.
    EXPECT_EQ(choice.odbcConnectionString, "UID=scott;PWD=tiger;DSN=ora_dsn");
    try {
        ado::chooseProvider("Provider=MSDAORA;Data Source=OTHER", "", "", lookup);
        FAIL() << "no error";
    } catch (const ado::ProviderError& e) {
        EXPECT_EQ(e.number(), ado::adErrProviderNotFound);
        EXPECT_NE(e.description().find("'OTHER'"), std::string::npos);
    }
}

TEST(ChooseProvider, UnknownProviderIsAdoProviderNotFound) {
    try {
        ado::chooseProvider("Provider=SQLOLEDB;Data Source=x", "", "");
        FAIL() << "no error";
    } catch (const ado::ProviderError& e) {
        EXPECT_EQ(e.number(), ado::adErrProviderNotFound);
        EXPECT_NE(e.description().find("Provider cannot be found"), std::string::npos);
    }
}

}  // namespace
