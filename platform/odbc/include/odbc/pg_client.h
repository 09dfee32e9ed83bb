#pragma once
// A session of PostgreSQL's client library (libpq) beside an ODBC connection to a PostgreSQL
// data source: logged on to the server, port and database that the data source names, as the
// ODBC connection's user, so that bulk work (COPY in either direction) goes on a session of its
// own while the ODBC connection serves everything else. Only built with the client library.

#ifdef TARNWICK_WITH_LIBPQ

#include <libpq-fe.h>

#include <memory>
#include <string>

namespace odbc::pg {

struct FinishSession {
    void operator()(PGconn* session) const { PQfinish(session); }
};
struct ClearResult {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Session = std::unique_ptr<PGconn, FinishSession>;
using Result = std::unique_ptr<PGresult, ClearResult>;

// Logs on to the data source's server and port (odbc.ini's values) and to the database, as the
// user with the password, the data source's own where none is given, in UTF-8; none when that
// fails.
Session logOnAs(const std::string& dataSource, const std::string& database, const std::string& user,
                const std::string& password);

// Reads and drops what the server still sends for the last command.
void drain(PGconn* session);

// The server's message of a failed result, else the session's own, without the line break
// that ends it.
std::string failureText(PGconn* session, const PGresult* result);

}  // namespace odbc::pg

#endif
