#pragma once
// The connection strings through which an alias reaches its source. Every value that comes
// from the alias (data-source name, database, user id, password, server) is written so that
// it cannot add attributes of its own: in braces where the reader understands braces, and
// refused (engine message 43, never naming a password) where it cannot be carried safely.

#include "zelk/file_checks.h"

#include <string>
#include <string_view>

namespace zelk {

// "Provider=MSDASQL.1;Data Source=dsn[;DATABASE=database][;UID=uid][;PWD=pwd]": the database,
// when given, stands over the data source's own.
std::string DsnConnectionString(const std::string& dsn, const std::string& uid, const std::string& pwd,
                                const std::string& database = {});
// "Driver={Microsoft Access Driver (*.mdb)};DBQ=database"
std::string AccessConnectionString(const std::string& database);
// "PROVIDER=MSDASQL;Driver=Microsoft ODBC for Oracle;Server=server;UID=uid;PWD=pwd;"
std::string OracleDriverConnectionString(const std::string& server, const std::string& uid, const std::string& pwd);
// "Provider=MSDAORA;User ID=uid;Password=pwd;Data Source=server"
std::string OracleOleDbConnectionString(const std::string& uid, const std::string& pwd, const std::string& server);
// "Provider=MSDASQL.1;User ID=uid;Data Source=dsn;Password=pwd;"
std::string OracleDsnConnectionString(const std::string& uid, const std::string& dsn, const std::string& pwd);

// An ODBC driver connect string: "DSN=dsn[;DATABASE=database][;UID=uid;PWD=pwd]".
std::string OdbcConnectString(const std::string& dsn, const std::string& database, const std::string& uid,
                              const std::string& pwd);

// What the native library opens: "DSN=dsn[;DATABASE=database][;UID=uid][;PWD=pwd]", or
// without a data source the database when it is a desktop database file, else "". The library
// splits its parts at ";" and blanks outside braces: the database is written in braces where it
// needs them, any other value holding either is refused.
std::string NativeConnectionString(const std::string& dsn, const std::string& uid, const std::string& pwd,
                                   const std::string& database);

}  // namespace zelk
