#include "odbc/transactions.h"

#include "odbc/diagnostics.h"
#include "odbc/driver_info.h"
#include "odbc/handle.h"

#include <sqlext.h>

namespace odbc {

Transactions::Transactions(SQLHDBC connection)
    : connection_(connection), beginsAsWriter_(isSqliteDriverFile(infoText(connection, SQL_DRIVER_NAME))) {}

bool Transactions::autocommit() {
    if (beginsAsWriter_) return !manual_;
    SQLUINTEGER value = SQL_AUTOCOMMIT_ON;
    check(SQLGetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT, &value, SQL_IS_UINTEGER, nullptr), SQL_HANDLE_DBC,
          connection_, "SQLGetConnectAttr");
    return value != SQL_AUTOCOMMIT_OFF;
}

void Transactions::setAutocommit(bool on) {
    if (!beginsAsWriter_) {
        const SQLULEN value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
        check(SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), SQL_IS_UINTEGER),
              SQL_HANDLE_DBC, connection_, "SQLSetConnectAttr");
        return;
    }
    if (on) {
        // as a driver does when autocommit comes back on: the open transaction is committed
        close(SQL_COMMIT);
        manual_ = false;
    } else if (!manual_) {
        begin();
        manual_ = true;
    }
}

void Transactions::end(SQLSMALLINT completion) {
    if (!beginsAsWriter_) {
        check(SQLEndTran(SQL_HANDLE_DBC, connection_, completion), SQL_HANDLE_DBC, connection_, "SQLEndTran");
        return;
    }
    if (!manual_) return;
    close(completion);
    begin();
}

void Transactions::finish(SQLSMALLINT completion) {
    if (!beginsAsWriter_) {
        check(SQLEndTran(SQL_HANDLE_DBC, connection_, completion), SQL_HANDLE_DBC, connection_, "SQLEndTran");
        setAutocommit(true);
        return;
    }
    close(completion);
    manual_ = false;
}

void Transactions::abandon() noexcept {
    try {
        finish(SQL_ROLLBACK);
    } catch (const Error&) {
        // the connection rolls back at its disconnect; autocommit is on again for the next use
        if (!beginsAsWriter_)
            SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                              SQL_IS_UINTEGER);
        manual_ = false;
    }
}

// Ends the open writer's transaction, if any.
void Transactions::close(SQLSMALLINT completion) {
    if (!open_) return;
    if (completion == SQL_COMMIT) {
        run("COMMIT");
    } else {
        // SQLite may have rolled the transaction back itself (after a full disk, say): then
        // there is nothing left to roll back.
        try {
            run("ROLLBACK");
        } catch (const Error&) {
        }
    }
    open_ = false;
}

void Transactions::begin() {
    run("BEGIN IMMEDIATE");
    open_ = true;
}

void Transactions::run(const char* statement) {
    StatementHandle handle = allocateStatement(connection_);
    check(SQLExecDirect(handle.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(statement)), SQL_NTS), handle,
          "SQLExecDirect");
}

}  // namespace odbc
