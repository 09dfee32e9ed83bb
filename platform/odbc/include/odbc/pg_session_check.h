#pragma once
// Whether a session of PostgreSQL's client library reaches what an ODBC connection to a
// PostgreSQL data source reaches: the same database of the same running server, as the same
// user. The moment the server started tells apart a server restarted since and another server
// that answers to the same names (one made from a copy of the first one's files). A COPY
// beside the ODBC connection, in either direction, goes on such a session only, so that it
// reads or writes what the connection would. Only built with the client library.

#ifdef TARNWICK_WITH_LIBPQ

#include <libpq-fe.h>
#include <sql.h>

#include <string>
#include <vector>

namespace odbc::pg {

class SessionCheck {
public:
    // Asks the ODBC connection; raises odbc::Error when it cannot tell (its data source is no
    // PostgreSQL one).
    explicit SessionCheck(SQLHDBC connection);

    // True when the client library's session tells the same; false also when it cannot tell.
    bool reachedBy(PGconn* session) const;

private:
    std::vector<std::string> facts_;  // the row that both sessions read
};

}  // namespace odbc::pg

#endif
