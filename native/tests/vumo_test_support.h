#pragma once
// Helpers of the native library's tests: the drivers they run against, fresh SQLite files,
// connections that close themselves, and plain SQL on an open channel.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "test_services.h"

namespace vumo::testing {

using tarnwick::testing::Server;

// What differs between the drivers the tests run against.
struct DriverCase {
    Server server;
    const char* name;
    bool refusesCloseInTransaction;  // CloseDatabase with an open transaction gives -5
    const char* refusedLoginText;    // part of the driver's message for a wrong password; null: no passwords
    const char* identifierQuote;
};

std::vector<DriverCase> allDrivers();
void PrintTo(const DriverCase& driver, std::ostream* out);
std::string driverCaseName(const ::testing::TestParamInfo<DriverCase>& info);

// An empty SQLite database file in a fresh folder below the test folder.
std::string freshSqliteFile();

// The connection string for the case's data source: the SQLite cases use a fresh file of
// their own (by path), so that tests running side by side do not share tables.
std::string connectionStringFor(const tarnwick::testing::DataSource& source);

// Points the TempDir setting at a fresh folder, so result schema files stay out of the way.
void useFreshResultFolder();

// A table name no other call gives, in this process or another one running beside it.
std::string uniqueTableName(const std::string& stem);

// Runs SQL on an open channel through the driver; the driver's message on failure.
::testing::AssertionResult executeSql(int32_t conn, const std::string& sql);

// Creates the table afresh, with one integer column "id".
::testing::AssertionResult createScratchTable(int32_t conn, const std::string& table);

// One result of an execution as the exports hand it over.
struct FetchedResult {
    int32_t code = 0;  // NextResult's result
    std::string path;
    int32_t rows = -2;
    std::vector<std::vector<std::optional<std::string>>> values;
};

// Prepares, executes and reads every result of a statement through the exports; the code of
// the first failing export ends it (as a result with that code).
std::vector<FetchedResult> runQuery(int32_t conn, const std::string& sql);

// The values of the first result's rows.
std::vector<std::vector<std::optional<std::string>>> queryValues(int32_t conn, const std::string& sql);

// The driver's message of -5 on a channel (or, for -1, of the last failed open).
std::string lastSqlError(int32_t conn, int32_t stmt = -1);

// A channel from OpenDatabase, closed (after a roll back) when the owner goes.
class OpenChannel {
public:
    explicit OpenChannel(const std::string& connectionString);
    OpenChannel(const OpenChannel&) = delete;
    OpenChannel& operator=(const OpenChannel&) = delete;
    ~OpenChannel();
    int32_t handle() const { return handle_; }

private:
    int32_t handle_;
};

}  // namespace vumo::testing
