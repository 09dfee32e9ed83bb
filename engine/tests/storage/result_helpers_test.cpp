/*
 * Checks that GetConnectionProperty gives a connection's property as text, renames one form of the
 * Oracle product name, and answers with an empty text for an unknown property or a connection that
 * is not open.
 */
#include "storage/result_helpers.h"

#include "ado/connection.h"
#include "ado/properties.h"
#include "ado/recordset.h"

#include "raised_error.h"
#include "test_services.h"

#include <gtest/gtest.h>

using namespace zelk;
using automation::Variant;

TEST(ConnectionPropertyTest, OracleNamesAndMissingProperties) {
    auto properties = [](const char* dbms) {
        return ado::Properties({{"DBMS Name", Variant(dbms)}, {"DBMS Version", Variant("8.1")}});
    };
    // ORA8 becomes Oracle, but ORACLE comes back as it is, so both spellings can reach a caller.
    EXPECT_EQ(GetConnectionProperty(properties("ORA8"), "DBMS Name"), "Oracle");
    EXPECT_EQ(GetConnectionProperty(properties("ORACLE"), "DBMS Name"), "ORACLE");
    EXPECT_EQ(GetConnectionProperty(properties("ora9"), "DBMS Version"), "8.1");
    EXPECT_EQ(GetConnectionProperty(properties("PostgreSQL"), "DBMS Name"), "PostgreSQL");
    EXPECT_EQ(GetConnectionProperty(properties("x"), "Catalog Term"), "");

    ado::Connection closed;
    EXPECT_EQ(GetConnectionProperty(closed, "DBMS Name"), "");
}

TEST(ConnectionPropertyTest, RealDriver) {
    TARNWICK_REQUIRE_SOURCE(source, tarnwick::testing::Server::Sqlite);
    ado::Connection connection;
    connection.open(source.odbcConnectionString());
    EXPECT_EQ(GetConnectionProperty(connection, "DBMS Name"), "SQLite");
    EXPECT_EQ(GetConnectionProperty(connection, "No Such Property"), "");
}
