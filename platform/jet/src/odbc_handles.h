#pragma once
// One owner per ODBC handle and one check through which every ODBC call of the
// extension goes; diagnostics become jet::Error texts with the credentials masked.

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <string_view>

namespace jet::odbc {

class Connection {
public:
    explicit Connection(std::string connectString);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    SQLHDBC get() const { return dbc_; }
    // Throws jet::Error with the diagnostics of handle (of the given type) for a failed rc.
    void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view what) const;
    void check(SQLRETURN rc, std::string_view what) const { check(rc, SQL_HANDLE_DBC, dbc_, what); }
    // The quote for identifiers that the driver asks for (a blank when it has none).
    const std::string& identifierQuote() const { return quote_; }
    void setAutocommit(bool on);

private:
    std::string connectString_;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
    std::string quote_ = "\"";
};

class Statement {
public:
    explicit Statement(const Connection& connection);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    SQLHSTMT get() const { return stmt_; }
    void check(SQLRETURN rc, std::string_view what) const { connection_.check(rc, SQL_HANDLE_STMT, stmt_, what); }

private:
    const Connection& connection_;
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
};

}  // namespace jet::odbc
