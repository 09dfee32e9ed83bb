#pragma once
// A query's rows read from PostgreSQL by COPY (query) TO STDOUT in the binary form, on a
// session of the client library beside the ODBC connection, instead of through the driver:
// the server sends each value in its own binary form, and no text is written or parsed on
// either side. Each value becomes the very value the ODBC connection's cursor gives for it
// (of the fields the driver describes for the query), so that a reader cannot tell the two
// apart.

#include "ado/forward_cursor.h"
#include "odbc/driver_info.h"
#include "odbc_core.h"

#include <functional>
#include <memory>
#include <string>

namespace ado::odbc {

// How the COPY's session logs on: as the ODBC connection's data source, database and user.
struct CopyLogOn {
    std::string dataSource;
    std::string database;
    std::string user;
    std::string password;
};

// The client library's session that the COPY reads of one ODBC connection share: logged on and
// checked against the connection by the first read, then lent to one cursor at a time and given
// back when the cursor has read its COPY to the end. A session that a cursor left in the middle
// of its COPY, that a failure ended or that was sent a cancel, is closed; a session found lost
// (its server restarted) is logged on anew. It closes with its owner, the connection; a cursor
// still reading then closes the session it holds when it ends.
class KeptCopySession {
public:
    KeptCopySession();
    ~KeptCopySession();
    KeptCopySession(const KeptCopySession&) = delete;
    KeptCopySession& operator=(const KeptCopySession&) = delete;

    // From any thread: the COPY of each cursor whose move runs now (waiting while the server
    // works out its first row, say) is cancelled through the client library's own cancel
    // request, which the call returned sends (none when no move runs): it connects to the
    // server, so the caller makes it outside its locks. The server ends the COPY with an error,
    // which the move raises; a COPY the server had sent whole keeps its outcome. A move that
    // begins under a cancellation already requested on its thread sends the request itself.
    std::function<void()> interruptReads();

    struct State;

private:
    friend std::unique_ptr<ForwardCursor> openCopyOutCursor(SQLHDBC, const ::odbc::DriverFetching&, const CopyLogOn&,
                                                            KeptCopySession&, const std::string&, std::string&);
    std::shared_ptr<State> state_;
};

// The cursor, or none with the reason in whyNot: the client library is missing, the data source
// is no PostgreSQL one or its session cannot log on to the same server and database as the
// same user, or a column's type has no binary form that gives the driver's value (a time, a
// timestamp with time zone, a type of the user's own...). The query is a SELECT that ends with
// its ORDER BY, without a LIMIT: it is described through the ODBC connection with " LIMIT 0"
// after it.
std::unique_ptr<ForwardCursor> openCopyOutCursor(SQLHDBC connection, const ::odbc::DriverFetching& fetching,
                                                 const CopyLogOn& logOn, KeptCopySession& kept,
                                                 const std::string& query, std::string& whyNot);

}  // namespace ado::odbc
