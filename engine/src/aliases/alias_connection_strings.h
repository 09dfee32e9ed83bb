#pragma once
// The connection strings through which an alias reaches its source. Every value that comes
// from the alias (data-source name, database, user id, password, server) is written so that it
// reads back as itself and cannot add attributes of its own: in braces where it needs them.
// The data-access layer and the native library write the values again as the data source's
// driver reads them (odbc/driver_connection_text.h); a value that driver cannot read is
// refused there, never naming a password.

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

// An ODBC driver connect string: "DSN=dsn[;DATABASE=database][;UID=uid;PWD=pwd]", written as
// the data source's driver reads it; a value that driver cannot read raises engine message 43
// naming the character and the driver, never the value.
std::string OdbcConnectString(const std::string& dsn, const std::string& database, const std::string& uid,
                              const std::string& pwd);

// What the native library opens: "DSN=dsn[;DATABASE=database][;UID=uid][;PWD=pwd]", or
// without a data source the database when it is a desktop database file, else "". The library
// splits its parts at ";" and blanks outside braces: a value holding either, or a brace, is
// written in braces.
std::string NativeConnectionString(const std::string& dsn, const std::string& uid, const std::string& pwd,
                                   const std::string& database);

}  // namespace zelk
