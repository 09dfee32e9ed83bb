#pragma once
// How the library reports a failure that the shared ODBC check raised: the driver's first
// message goes into the connection's (and the statement's) error text and the call raises
// VumoError -5, or, for long-data and blob work, gives SQL_ERROR and writes "SQL Error:" and
// the message to standard output.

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

// A failure that the shared ODBC check raised: the driver's message goes into the sinks and
// VumoError -5 is raised (with an empty argument).
[[noreturn]] void raiseDriverFailure(const odbc::Error& failure, const OdbcHandles& handles, MessageSinks sinks);

// The report that never raises, for long-data and blob work: the message (cut to 255
// characters) goes into message when given, the line "SQL Error:<message>" is written to
// standard output, and the result is SQL_ERROR.
SQLRETURN reportDriverFailure(const odbc::Error& failure, const OdbcHandles& handles, std::string* message);
// The shared ODBC check of the statement call named call for long-data and blob work: its
// result, or SQL_ERROR with the failure reported as reportDriverFailure does.
SQLRETURN checkReporting(SQLRETURN rc, const char* call, const OdbcHandles& handles, std::string* message);

}  // namespace vumo
