/*
 * Creates and removes the throwaway databases of the connection tests: an empty SQLite file in a
 * temporary folder, or a uniquely named schema or database on a server. The constructor fills the
 * string that connect() opens and, for a server, the admin string that the destructor uses again
 * to drop what was created. Server sources come through make(), because the constructor needs
 * their data source to be present.
 */
#include "connection_sources.h"

#include <sqlite3.h>
#include "test_services.h"

#include <filesystem>

namespace ado::testing {
namespace {

std::string createSqliteFile() {
    auto path = tarnwick::testing::makeTempFolder("ado_") + "/test.db";
    // Opening and closing leaves an empty file at the path. It has to exist beforehand, since the
    // Jet provider answers a missing path with "Could not find file".
    sqlite3* database = nullptr;
    sqlite3_open(path.c_str(), &database);
    sqlite3_close(database);
    return path;
}

std::string uniqueSchemaName() { return tarnwick::testing::uniqueName("ado_t"); }

}  // namespace

std::string sourceName(Source source) {
    switch (source) {
    case Source::Desktop: return "Desktop";
    case Source::OdbcSqlite: return "OdbcSqlite";
    case Source::Postgres: return "Postgres";
    case Source::MariaDb: return "MariaDb";
    }
    return "?";
}

std::unique_ptr<TestDatabase> TestDatabase::make(Source source) {
    if (source == Source::Postgres && !tarnwick::testing::dataSource(tarnwick::testing::Server::Postgres))
        return nullptr;
    if (source == Source::MariaDb && !tarnwick::testing::dataSource(tarnwick::testing::Server::MariaDb)) return nullptr;
    return std::make_unique<TestDatabase>(source);
}

TestDatabase::TestDatabase(Source source) : source_(source) {
    switch (source) {
    case Source::Desktop:
        file_ = createSqliteFile();
        connectionString_ = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file_;
        break;
    case Source::OdbcSqlite:
        file_ = createSqliteFile();
        connectionString_ = "DRIVER=SQLite3;Database=" + file_;
        break;
    case Source::Postgres: {
        adminString_ = tarnwick::testing::dataSource(tarnwick::testing::Server::Postgres)->odbcConnectionString();
        schema_ = uniqueSchemaName();
        // PostgreSQL's schema is picked per session, so a connection opened with this string
        // outside connect() does not have the test's schema on its search path.
        connectionString_ = adminString_;
        Connection admin;
        admin.open(adminString_);
        admin.execute("CREATE SCHEMA " + schema_);
        break;
    }
    case Source::MariaDb: {
        adminString_ = tarnwick::testing::dataSource(tarnwick::testing::Server::MariaDb)->odbcConnectionString();
        schema_ = uniqueSchemaName();
        // The admin connection leaves DATABASE out, because that database does not exist until the
        // CREATE below has run.
        connectionString_ = adminString_ + ";DATABASE=" + schema_;
        Connection admin;
        admin.open(adminString_);
        admin.execute("CREATE DATABASE " + schema_);
        break;
    }
    }
}

TestDatabase::~TestDatabase() {
    try {
        if (source_ == Source::Postgres || source_ == Source::MariaDb) {
            Connection admin;
            admin.open(adminString_);
            // PostgreSQL refuses to drop a schema that still holds tables unless told CASCADE;
            // MariaDB drops a database together with its tables.
            admin.execute(source_ == Source::Postgres ? "DROP SCHEMA " + schema_ + " CASCADE"
                                                      : "DROP DATABASE " + schema_);
        } else {
            std::filesystem::remove_all(std::filesystem::path(file_).parent_path());
        }
    } catch (const std::exception&) {
        // leaving a test schema behind must not hide the test's own outcome
    }
}

// What schema_ names is a catalog to MariaDB and a schema to PostgreSQL, so each source fills just
// one of the two restrictions.
automation::Variant TestDatabase::catalog() const {
    return source_ == Source::MariaDb ? automation::Variant(schema_) : automation::Variant();
}

automation::Variant TestDatabase::schema() const {
    return source_ == Source::Postgres ? automation::Variant(schema_) : automation::Variant();
}

std::shared_ptr<Connection> TestDatabase::connect() const {
    auto connection = Connection::create();
    connection->open(connectionString_);
    if (source_ == Source::Postgres) connection->execute("SET search_path TO " + schema_);
    return connection;
}

}  // namespace ado::testing
