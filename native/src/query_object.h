#pragma once
// A statement of a connection: its ODBC statement handle and the driver's message of its last
// failed call.

#include <sql.h>

#include <string>

#include "odbc_handles.h"

namespace vumo {

class DbConnection;

class QueryObject {
public:
    QueryObject(DbConnection& owner, StatementHandle handle);
    QueryObject(const QueryObject&) = delete;
    QueryObject& operator=(const QueryObject&) = delete;
    virtual ~QueryObject() = default;

    SQLHSTMT handle() const { return handle_.get(); }
    DbConnection& owner() const { return owner_; }
    const std::string& errorText() const { return errorText_; }

    // Checks a call on this statement: the driver's message of a failure goes into this
    // statement's and the connection's error texts and raises VumoError -5.
    virtual SQLRETURN checkStatementResult(SQLRETURN rc);

    // The connection was closed: the driver manager freed the statement handle with it.
    void abandonHandle() { handle_.abandon(); }

private:
    DbConnection& owner_;
    StatementHandle handle_;
    std::string errorText_;
};

}  // namespace vumo
