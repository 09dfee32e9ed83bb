#pragma once
// The transactions of one connection, as ODBC has them: with autocommit off a transaction is
// open, and ending it (commit or roll back) opens the next.
//
// ODBC opens a transaction by switching autocommit off; the driver begins it at the next
// statement. The SQLite3 driver begins it with a plain BEGIN, which takes no lock until a
// statement reads or writes: a transaction that reads before it writes holds the file's read
// lock when it asks for the write lock, and two such transactions of two connections each
// hold what the other waits for. SQLite then fails one of them at once with "database is
// locked" (no wait helps a reader that keeps its read lock). On that driver the transaction is
// begun here as a writer, by BEGIN IMMEDIATE, which waits for another writer as long as the
// driver's Timeout says; the driver itself stays in autocommit mode, and the transaction ends
// with COMMIT or ROLLBACK.

#include <sql.h>

namespace odbc {

class Transactions {
public:
    // For a connected connection; asks its driver's name. Raises odbc::Error.
    explicit Transactions(SQLHDBC connection);

    // The connection's autocommit mode. Switching it off opens a transaction; switching it on
    // commits the open one. Raises odbc::Error.
    bool autocommit();
    void setAutocommit(bool on);
    // Commits (SQL_COMMIT) or rolls back (SQL_ROLLBACK) the open transaction and, with
    // autocommit off, opens the next; nothing in autocommit mode. Raises odbc::Error.
    void end(SQLSMALLINT completion);
    // Ends the open transaction as end() does, then switches autocommit on; when the end
    // fails, autocommit stays off. Raises odbc::Error.
    void finish(SQLSMALLINT completion);
    // Rolls back and switches autocommit on, whatever fails: for a caller that gives up.
    void abandon() noexcept;

    // The driver's transactions begin here as writers (the SQLite3 driver).
    bool beginsAsWriter() const { return beginsAsWriter_; }

private:
    void run(const char* statement);
    void begin();
    void close(SQLSMALLINT completion);

    SQLHDBC connection_;
    bool beginsAsWriter_;
    // As writer: autocommit off, and whether its transaction is open.
    bool manual_ = false;
    bool open_ = false;
};

}  // namespace odbc
