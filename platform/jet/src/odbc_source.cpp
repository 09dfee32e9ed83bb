#include "odbc_source.h"

#include "credential_scrubber.h"
#include "jet/error.h"

namespace jet::odbc {
namespace {

std::string recordsText(const ::odbc::Error& failure) {
    const std::string text = ::odbc::recordsText(failure.records(), "; ");
    return text.empty() ? "no diagnostic from the driver" : text;
}

}  // namespace

Connection::Connection(std::string connectString) : connectString_(std::move(connectString)) {
    try {
        link_ = ::odbc::connectByString(connectString_);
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
}

void Connection::raise(const ::odbc::Error& failure, std::string_view what) const {
    throw Error(describeSource(connectString_) + ": cannot " + std::string(what) + ": " +
                scrubSecrets(recordsText(failure), connectString_));
}

void Connection::check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view what) const {
    guarded(what, [&] { ::odbc::check(rc, handleType, handle, "ODBC call"); });
}

void Connection::setAutocommit(bool on) {
    check(SQLSetConnectAttr(get(), SQL_ATTR_AUTOCOMMIT,
                            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                            SQL_IS_UINTEGER),
          "switch autocommit");
}

Statement::Statement(const Connection& connection)
    : connection_(connection),
      handle_(connection.guarded("allocate a statement", [&] { return ::odbc::allocateStatement(connection.get()); })) {}

}  // namespace jet::odbc
