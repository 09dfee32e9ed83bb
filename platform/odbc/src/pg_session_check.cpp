/*
 * Tells whether a libpq session reaches the same server, database and user as an ODBC connection.
 * The constructor asks for the facts over ODBC and keeps them; reachedBy asks the same over libpq
 * and compares the texts. An incomplete answer on either side counts as no match.
 */
#include "odbc/pg_session_check.h"

#ifdef TARNWICK_WITH_LIBPQ

#include "odbc/diagnostics.h"
#include "odbc/handle.h"
#include "odbc/long_value.h"
#include "odbc/pg_client.h"

namespace odbc::pg {
namespace {

constexpr const char* kFacts = "SELECT current_database()::text, current_user::text, pg_postmaster_start_time()::text";
constexpr SQLUSMALLINT kFactCount = 3;

}  // namespace

SessionCheck::SessionCheck(SQLHDBC connection) {
    const StatementHandle statement = allocateStatement(connection);
    check(SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(kFacts)), SQL_NTS), statement,
          "SQLExecDirect");
    // Without a row facts_ stays empty, and reachedBy then returns false.
    if (check(SQLFetch(statement.get()), statement, "SQLFetch") == SQL_NO_DATA) return;
    for (SQLUSMALLINT column = 1; column <= kFactCount; ++column)
        facts_.push_back(readWhole(statement.get(), column, SQL_C_CHAR).value_or(""));
}

bool SessionCheck::reachedBy(PGconn* session) const {
    if (facts_.size() != kFactCount) return false;
    const Result seen{PQexec(session, kFacts)};
    if (PQresultStatus(seen.get()) != PGRES_TUPLES_OK || PQntuples(seen.get()) != 1 ||
        PQnfields(seen.get()) != kFactCount)
        return false;
    for (int i = 0; i < kFactCount; ++i) {
        // A NULL seen here matches nothing, even though the constructor stores a NULL as empty
        // text.
        if (PQgetisnull(seen.get(), 0, i) || facts_[static_cast<std::size_t>(i)] != PQgetvalue(seen.get(), 0, i))
            return false;
    }
    return true;
}

}  // namespace odbc::pg

#endif
