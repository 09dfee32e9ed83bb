/*
 * Owns ODBC connections and statements and turns failed calls into exceptions. The process-wide
 * environment comes first, then a Connection made from it, then Statements made from the
 * Connection. Failures run through Connection::check, which collects the driver's diagnostic
 * records and passes them through scrubSecrets before they enter an error text.
 */
#include "odbc_handles.h"

#include "credential_scrubber.h"
#include "jet/error.h"

namespace jet::odbc {
namespace {

// One ODBC 3 environment for the whole process, made on first use.
SQLHENV environment() {
    // Initialisation of a local static is thread-safe, and if it throws, the next call tries
    // again.
    static const SQLHENV env = [] {
        SQLHENV handle = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle)))
            throw Error("cannot create an ODBC environment");
        // The version has to be set before a connection is allocated from the environment.
        SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return handle;
    }();
    return env;
}

std::string diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::string text;
    // Records are numbered from 1 and read until the driver has no more. A message longer than the
    // buffer is cut, yet still counts as a success and is kept.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc =
            SQLGetDiagRec(handleType, handle, record, state, &native, message, sizeof message, &length);
        if (!SQL_SUCCEEDED(rc)) break;
        if (!text.empty()) text += "; ";
        text += "[" + std::string(reinterpret_cast<char*>(state)) + "] " + reinterpret_cast<char*>(message);
    }
    return text.empty() ? "no diagnostic from the driver" : text;
}

}  // namespace

Connection::Connection(std::string connectString) : connectString_(std::move(connectString)) {
    // The connection has no handle yet, so the diagnostics are read from the environment.
    check(SQLAllocHandle(SQL_HANDLE_DBC, environment(), &dbc_), SQL_HANDLE_ENV, environment(), "allocate a connection");
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(connectString_.data()),
                                          static_cast<SQLSMALLINT>(connectString_.size()), out, sizeof out,
                                          &outLength, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // Diagnostics live in the handle and must be read before it is freed. It is freed here
        // because the destructor does not run when a constructor throws.
        const std::string detail = scrubSecrets(diagnostics(SQL_HANDLE_DBC, dbc_), connectString_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        dbc_ = SQL_NULL_HDBC;
        throw Error("cannot connect to " + describeSource(connectString_) + ": " + detail);
    }
    connected_ = true;
    SQLCHAR quote[8] = {};
    SQLSMALLINT quoteLength = 0;
    // If the driver does not answer, quote_ keeps its default double quote.
    if (SQL_SUCCEEDED(SQLGetInfo(dbc_, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &quoteLength)))
        quote_ = reinterpret_cast<char*>(quote);
}

Connection::~Connection() {
    // ODBC requires the disconnect before the handle is freed.
    if (connected_) SQLDisconnect(dbc_);
    if (dbc_ != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
}

void Connection::check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view what) const {
    // SQL_NO_DATA passes as no error, so a caller that fetches must look at rc itself to see the
    // end of the rows.
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) return;
    throw Error(describeSource(connectString_) + ": cannot " + std::string(what) + ": " +
                scrubSecrets(diagnostics(handleType, handle), connectString_));
}

void Connection::setAutocommit(bool on) {
    // The attribute's value is itself passed in the pointer argument, not the address of a
    // variable.
    check(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                            SQL_IS_UINTEGER),
          "switch autocommit");
}

// Keeps a reference, so the Connection must outlive the Statement. A failed allocation is reported
// from the connection's diagnostics, as there is no statement handle yet.
Statement::Statement(const Connection& connection) : connection_(connection) {
    connection_.check(SQLAllocHandle(SQL_HANDLE_STMT, connection_.get(), &stmt_), "allocate a statement");
}

Statement::~Statement() {
    if (stmt_ != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
}

}  // namespace jet::odbc
