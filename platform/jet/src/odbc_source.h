#pragma once
// A connection of the extension to an ODBC source, on the shared ODBC core: its failures
// become jet::Error texts that name the source without its credentials, with the driver's
// records masked.

#include "odbc/diagnostics.h"
#include "odbc/driver_info.h"
#include "odbc/environment.h"
#include "odbc/transactions.h"

#include <optional>
#include <string>
#include <string_view>

namespace jet::odbc {

class Connection {
public:
    explicit Connection(std::string connectString);

    SQLHDBC get() const { return link_.connection.get(); }
    // Throws jet::Error with the diagnostics of handle (of the given type) for a failed rc.
    void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view what) const;
    void check(SQLRETURN rc, std::string_view what) const { check(rc, SQL_HANDLE_DBC, get(), what); }
    // Runs work that calls the shared core; its failure becomes a jet::Error as check's.
    template <typename Work>
    decltype(auto) guarded(std::string_view what, Work&& work) const {
        try {
            return work();
        } catch (const ::odbc::Error& failure) {
            raise(failure, what);
        }
    }
    // The quote for identifiers that the driver asks for (empty when it has none).
    const std::string& identifierQuote() const { return quote_; }
    const ::odbc::DriverFetching& fetching() const { return fetching_; }
    // A transaction of the source (odbc/transactions.h): begun, then committed or rolled back.
    void beginTransaction();
    void endTransaction(SQLSMALLINT completion);

private:
    [[noreturn]] void raise(const ::odbc::Error& failure, std::string_view what) const;

    std::string connectString_;
    ::odbc::Link link_;
    std::optional<::odbc::Transactions> transactions_;
    std::string quote_ = "\"";
    ::odbc::DriverFetching fetching_;
};

class Statement {
public:
    explicit Statement(const Connection& connection);

    SQLHSTMT get() const { return handle_.get(); }
    void check(SQLRETURN rc, std::string_view what) const { connection_.check(rc, SQL_HANDLE_STMT, get(), what); }

private:
    const Connection& connection_;
    ::odbc::StatementHandle handle_;
};

}  // namespace jet::odbc
