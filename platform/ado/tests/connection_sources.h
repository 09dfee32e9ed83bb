#pragma once
// The data sources that the connection tests run against: a SQLite file through the
// desktop-database provider, the same kind of file through the SQLite3 ODBC driver, and the
// PostgreSQL test server. Each test gets its own file or its own PostgreSQL schema.

#include "ado/connection.h"
#include "test_services.h"

#include <memory>
#include <string>

namespace ado::testing {

enum class Source { Desktop, OdbcSqlite, Postgres, MariaDb };

std::string sourceName(Source source);

// A fresh, empty database of the source, removed when the object goes.
class TestDatabase {
public:
    explicit TestDatabase(Source source);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // Nothing when the source's server is not running.
    static std::unique_ptr<TestDatabase> make(Source source);

    Source source() const { return source_; }
    const std::string& connectionString() const { return connectionString_; }
    const std::string& file() const { return file_; }  // the SQLite file (SQLite sources)
    // The catalog and schema restrictions that name this test's database alone (Empty where
    // the source has one database only).
    automation::Variant catalog() const;
    automation::Variant schema() const;
    // A connection opened on the database (with the schema as search path on PostgreSQL).
    std::shared_ptr<Connection> connect() const;

private:
    Source source_;
    std::string connectionString_;
    std::string file_;
    std::string schema_;  // PostgreSQL schema or MariaDB database of the test
    std::string adminString_;
};

}  // namespace ado::testing

// Opens the source's test database, or ends the test when its server is missing (failure in
// CI, skip elsewhere).
#define ADO_REQUIRE_DATABASE(var, source)                                            \
    auto var##_owner = ::ado::testing::TestDatabase::make(source);                   \
    if (!var##_owner) {                                                              \
        if (::tarnwick::testing::inCi()) FAIL() << "the test server is not running"; \
        GTEST_SKIP() << "the test server is not running; run scripts/test.sh";       \
    }                                                                                \
    ::ado::testing::TestDatabase& var = *var##_owner
