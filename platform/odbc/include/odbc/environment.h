#pragma once
// The environment policy: every connection has an environment of its own, made here with the
// behaviour its caller asks for. ODBC 3 behaviour unless a caller needs the date, time and
// timestamp type codes of ODBC 2 (9, 10 and 11).

#include "odbc/handle.h"

#include <string>

namespace odbc {

enum class Behaviour { Odbc2, Odbc3 };

// Raises odbc::Error when the driver manager refuses.
EnvironmentHandle makeEnvironment(Behaviour behaviour = Behaviour::Odbc3);

// Connects the connection handle by driver connection string, without prompting; marks it
// connected. Raises odbc::Error with the driver's records when the driver refuses.
void driverConnect(ConnectionHandle& connection, const std::string& connectionString);

// Connects the connection handle by data-source name, user id and password as they stand
// (SQLConnect), for values that the driver cannot read back from a connection string; marks it
// connected. Raises odbc::Error with the driver's records when the driver refuses.
void connectByName(ConnectionHandle& connection, const std::string& dataSource, const std::string& user,
                   const std::string& password);

// An environment and one connection made in it, connected by driver connection string
// ("DSN=...;UID=...;PWD=..." or "DRIVER=..."), without prompting. The connection goes first.
struct Link {
    EnvironmentHandle environment;
    ConnectionHandle connection;
};

// Raises odbc::Error with the driver's records when the driver refuses the connection.
Link connectByString(const std::string& connectionString, Behaviour behaviour = Behaviour::Odbc3);
// The same, connected by name (connectByName).
Link connectByName(const std::string& dataSource, const std::string& user, const std::string& password,
                   Behaviour behaviour = Behaviour::Odbc3);

}  // namespace odbc
