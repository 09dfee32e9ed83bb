#pragma once
// A user of a PostgreSQL or MariaDB test server made for one test, logging on with a password
// of the test's choosing and allowed everything in the test database; dropped when the object
// goes. On PostgreSQL the tables the user owns go with it; MariaDB's tables belong to their
// database, not to the user who made them, so there a test drops the tables it made itself.
// Made through the data source's own user, who may make users and grant rights
// (scripts/services.sh).

#include "odbc/environment.h"
#include "test_services.h"

#include <string>

namespace tarnwick::testing {

class ServerUser {
public:
    // Raises odbc::Error when the server refuses. The name is a fresh one unless given.
    ServerUser(const DataSource& server, const std::string& password, const std::string& name = {});
    ~ServerUser();
    ServerUser(const ServerUser&) = delete;
    ServerUser& operator=(const ServerUser&) = delete;

    // The server's data source with this user and password.
    const DataSource& source() const { return source_; }

private:
    void execute(const std::string& sql) const;
    std::string literal(const std::string& text) const;

    odbc::Link admin_;
    DataSource source_;
};

}  // namespace tarnwick::testing
