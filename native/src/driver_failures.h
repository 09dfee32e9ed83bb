#pragma once
// How the library reports a driver's failure: the driver's first message goes into the
// connection's (and the statement's) error text and the call raises VumoError -5, or, for
// long-data and blob work, gives SQL_ERROR and writes "SQL Error:" and the message to standard
// output. Every call's result goes through the shared ODBC check first.

#include <sql.h>

#include <string>

#include "odbc/diagnostics.h"

namespace vumo {

// The handles whose diagnostics are looked up, the statement's first.
struct OdbcHandles {
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHSTMT statement = SQL_NULL_HSTMT;
};

// The driver's first diagnostic message for the handles (statement, then connection, then
// environment); empty when none has one.
std::string driverMessage(const OdbcHandles& handles);

// Texts that receive the driver's message when a checked call fails.
struct MessageSinks {
    std::string* first = nullptr;
    std::string* second = nullptr;
};

// Checks an ODBC result: success, still executing, need data and no data come back as they
// are; a failure puts the driver's message into the sinks and raises VumoError -5 (with an
// empty argument); any other result (success with information) gives 1.
SQLRETURN checkOdbc(SQLRETURN rc, const OdbcHandles& handles, MessageSinks sinks);
// The same report for a failure that the shared ODBC core raised.
[[noreturn]] void raiseDriverFailure(const odbc::Error& failure, const OdbcHandles& handles, MessageSinks sinks);

// The check that never raises, for long-data and blob work: as checkOdbc, but a failure
// gives -1, the message (cut to 255 characters) goes into message when given, and the line
// "SQL Error:<message>" is written to standard output.
SQLRETURN checkOdbcResult(SQLRETURN rc, const OdbcHandles& handles, std::string* message);
// The same report for a failure that the shared ODBC core raised; gives SQL_ERROR.
SQLRETURN reportDriverFailure(const odbc::Error& failure, const OdbcHandles& handles, std::string* message);

}  // namespace vumo
