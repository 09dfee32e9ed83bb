#include "odbc_source.h"

#include "credential_scrubber.h"
#include "jet/error.h"
#include "odbc/sqlite_busy_wait.h"
#include "sqltext/connection_string.h"
#include "sqltext/scanner.h"

namespace jet::odbc {
namespace {

// A connection of the SQLite3 driver, by data source or by DRIVER, waits for a locked file as
// long as every SQLite connection of the program, unless the connection string or the data
// source says otherwise.
std::string withBusyWait(const std::string& connectString) {
    const auto keys = ::odbc::sqliteBusyTimeoutKeysOf(connectString);
    return keys ? connectString + ";" + *keys : connectString;
}

std::string recordsText(const ::odbc::Error& failure) {
    const std::string text = ::odbc::recordsText(failure.records(), "; ");
    return text.empty() ? "no diagnostic from the driver" : text;
}

}  // namespace

Connection::Connection(std::string connectString) : connectString_(std::move(connectString)) {
    try {
        link_ = ::odbc::connectByString(withBusyWait(connectString_));
    } catch (const ::odbc::Error& failure) {
        throw Error("cannot connect to " + describeSource(connectString_) + ": " +
                    scrubSecrets(recordsText(failure), connectString_));
    }
    try {
        quote_ = ::odbc::identifierQuote(get());
    } catch (const ::odbc::Error&) {
        // a driver that does not say keeps the standard double quote
    }
    fetching_ = ::odbc::driverFetching(get());
    transactions_.emplace(guarded("ask the driver's name", [&] { return ::odbc::Transactions(get()); }));
}

void Connection::raise(const ::odbc::Error& failure, std::string_view what) const {
    throw Error(describeSource(connectString_) + ": cannot " + std::string(what) + ": " +
                scrubSecrets(recordsText(::odbc::namingLockedFile(failure, get())), connectString_));
}

void Connection::check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view what) const {
    guarded(what, [&] { ::odbc::check(rc, handleType, handle, "ODBC call"); });
}

void Connection::beginTransaction() {
    guarded("begin a transaction", [&] { transactions_->setAutocommit(false); });
}

void Connection::endTransaction(SQLSMALLINT completion) {
    guarded(completion == SQL_COMMIT ? "commit" : "roll back", [&] { transactions_->finish(completion); });
}

Statement::Statement(const Connection& connection)
    : connection_(connection),
      handle_(connection.guarded("allocate a statement", [&] { return ::odbc::allocateStatement(connection.get()); })) {
}

}  // namespace jet::odbc
