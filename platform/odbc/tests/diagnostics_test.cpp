/*
 * Checks how odbc::check turns a failed ODBC call into an odbc::Error with its SQLSTATE, native
 * code, message, call name and return code. Most failures are provoked by bad SQL sent to a live
 * server through failureOf; the case of an invalid handle needs no server at all.
 */
#include "odbc/diagnostics.h"
#include "odbc/handle.h"
#include "odbc_test_support.h"

#include <gtest/gtest.h>

namespace {

using odbc::testing::Server;

class DiagnosticsTest : public ::testing::TestWithParam<Server> {};

odbc::Error failureOf(const odbc::testing::ScratchTable& table, const std::string& sql) {
    try {
        table.execute(sql);
    } catch (const odbc::Error& error) {
        return error;
    }
    // SQL that unexpectedly succeeds must not pass for an error. This exception leaves the helper
    // and fails the test that called it.
    throw std::runtime_error("no failure: " + sql);
}

TEST_P(DiagnosticsTest, AFailureKeepsSqlStateNativeCodeAndMessage) {
    ODBC_REQUIRE_TABLE(table, GetParam(), "diag");
    struct Expected {
        const char* sqlState;
        std::int32_t nativeError;
        const char* words;
    };
    const Expected expected[] = {
        {"HY000", 1, "no such table"}, {"42P01", 1, "does not exist"}, {"42S02", 1146, "doesn't exist"}};
    // The server's enum value is the index, so the table above has to keep the order of the Server
    // enumerators: SQLite, PostgreSQL, MariaDB.
    const Expected& e = expected[static_cast<int>(GetParam())];
    const odbc::Error error = failureOf(table, "SELECT * FROM no_such_table_here");
    // Fatal, since the lines below read the first record.
    ASSERT_EQ(error.records().size(), 1u) << error.what();
    EXPECT_EQ(error.records()[0].sqlState, e.sqlState);
    EXPECT_EQ(error.records()[0].nativeError, e.nativeError);
    EXPECT_NE(error.firstMessage().find(e.words), std::string::npos) << error.firstMessage();
    EXPECT_EQ(error.call(), "SQLExecDirect");
    EXPECT_EQ(error.returnCode(), SQL_ERROR);
}

INSTANTIATE_TEST_SUITE_P(Drivers, DiagnosticsTest, ::testing::Values(Server::Sqlite, Server::Postgres, Server::MariaDb),
                         [](const auto& info) { return tarnwick::testing::serverName(info.param); });

// psqlODBC hands a message longer than the caller's buffer out as several records, each
// looking whole; read into the largest buffer, a message of 3,000 characters stays one record.
// (psqlODBC itself keeps at most 4,095 bytes of a message.)
TEST(Diagnostics, ALongMessageStaysOneWholeRecord) {
    ODBC_REQUIRE_TABLE(table, Server::Postgres, "diag_long");
    const odbc::Error error = failureOf(table, "DO $$BEGIN RAISE EXCEPTION '%', repeat('y', 3000); END$$");
    ASSERT_EQ(error.records().size(), 1u);
    EXPECT_EQ(error.records()[0].sqlState, "P0001");
    // The complete run of 3000 characters has to be found within the first message; a split
    // message would break it.
    EXPECT_NE(error.firstMessage().find(std::string(3000, 'y')), std::string::npos);
    EXPECT_NE(std::string(error.what()).find("[P0001]"), std::string::npos);
}

TEST(Diagnostics, AnInvalidHandleFailsWithoutRecords) {
    try {
        // Without a handle there is nothing to read diagnostic records from, so the error carries
        // the return code and a fixed message.
        odbc::check(SQLExecDirect(SQL_NULL_HSTMT, reinterpret_cast<SQLCHAR*>(const_cast<char*>("SELECT 1")), SQL_NTS),
                    SQL_HANDLE_STMT, SQL_NULL_HSTMT, "SQLExecDirect");
        FAIL() << "no failure";
    } catch (const odbc::Error& error) {
        EXPECT_EQ(error.returnCode(), SQL_INVALID_HANDLE);
        EXPECT_TRUE(error.records().empty());
        EXPECT_EQ(error.firstMessage(), "Invalid handle.");
    }
    // Neither code counts as a failure: check returns it unchanged, even beside a null handle, so
    // that callers can recognise the end of a result.
    EXPECT_EQ(odbc::check(SQL_NO_DATA, SQL_HANDLE_STMT, SQL_NULL_HSTMT, "SQLFetch"), SQL_NO_DATA);
    EXPECT_EQ(odbc::check(SQL_SUCCESS_WITH_INFO, SQL_HANDLE_STMT, SQL_NULL_HSTMT, "SQLFetch"), SQL_SUCCESS_WITH_INFO);
}

}  // namespace
