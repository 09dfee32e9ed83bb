#pragma once
// One open ODBC connection of the library: its own environment (ODBC 2 behaviour), the
// connection handle, the driver's data-type list, the driver's message of the last failed
// call, and the connection's 50 statement slots.

#include <sql.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connection_string.h"
#include "data_type_info.h"
#include "odbc/diagnostics.h"
#include "odbc/driver_info.h"
#include "odbc/handle.h"
#include "odbc/transactions.h"
#include "query_object.h"

namespace vumo {

constexpr int32_t kStatementSlots = 50;

struct StagingSession;
constexpr size_t kMaxDataTypes = 100;

class DbConnection {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    // Connects to the target; raises VumoError -5 when the driver refuses or a call fails,
    // with the driver's message in failureMessage.
    static std::unique_ptr<DbConnection> connect(const ConnectionTarget& target, std::string& failureMessage);

    explicit DbConnection(ConstructionKey);  // made only by connect()
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;
    virtual ~DbConnection();

    SQLHENV environment() const { return environment_.get(); }
    SQLHDBC handle() const { return connection_.get(); }

    // The shared ODBC check of a call of this connection (or of one of its statements, given its
    // handle) named call. A failure puts the driver's message into the connection's error text
    // (and callerText) and raises VumoError -5; without callerText the connection's text is
    // emptied first.
    SQLRETURN check(SQLRETURN rc, const char* call, SQLHSTMT statement = SQL_NULL_HSTMT,
                    std::string* callerText = nullptr);
    // Runs work that calls the shared ODBC core, reporting its failure as check does.
    template <typename Work>
    decltype(auto) guarded(Work&& work, SQLHSTMT statement = SQL_NULL_HSTMT, std::string* callerText = nullptr) {
        if (callerText == nullptr) errorText_.clear();
        try {
            return work();
        } catch (const odbc::Error& failure) {
            reportFailure(failure, statement, callerText);
        }
    }

    const std::string& errorText() const { return errorText_; }
    void setErrorText(std::string text) { errorText_ = std::move(text); }
    const std::vector<DataTypeInfo>& dataTypes() const { return dataTypes_; }
    bool supportsMultipleResults() const { return multipleResults_; }
    bool isOracleDriver() const { return oracleDriver_; }
    // The SQLite3 ODBC driver, whose diagnostics carry SQLite's result codes as native errors.
    bool isSqliteDriver() const { return sqliteDriver_; }
    bool isPostgresDriver() const { return postgresDriver_; }
    bool isMariaDbDriver() const { return mariaDbDriver_; }
    // The driver hands results over in pieces: an open result keeps a cursor on the server
    // (psqlODBC) or a read lock on the file (SQLite) until it is read to its end or closed.
    bool streamsResults() const { return streamsResults_; }
    // What OpenDatabase was given, the password included: a second session to the same
    // server logs on with it. Kept in memory only.
    const ConnectionTarget& target() const { return target_; }
    // False for the SQLite3 ODBC driver, which gives every row of a binary parameter array the
    // length of its first row: binary values must then be sent one row per execution.
    bool bindsBinaryParameterArraysWhole() const { return !sqliteDriver_; }
    // False for the SQLite3 ODBC driver, which takes one SQLPutData per data-at-execution
    // parameter ("sequence error" for a second piece): a long value must go in one piece.
    bool takesLongDataInPieces() const { return !sqliteDriver_; }
    // What the driver lets a block fetch do.
    const odbc::DriverFetching& fetching() const { return fetching_; }
    // How the session reads value literals (backslash escapes on MariaDB and MySQL), asked of
    // the session the first time and kept. A failure raises as check does.
    const sqltext::LiteralRules& literalRules();

    // Statements and their slots.
    std::unique_ptr<QueryObject> newStatement();
    odbc::StatementHandle allocateStatementHandle();
    int32_t addStatement(std::unique_ptr<QueryObject> statement);  // the slot, or -1 when all are taken
    QueryObject* findStatement(int32_t slot) const;                // none for a bad or empty slot
    int32_t freeStatement(int32_t slot);                           // 0, or -1 for a bad or empty slot

    // Disconnects; false (with the driver's message in the error text) when the driver
    // refuses, the connection then staying open.
    bool disconnect();
    // True when the session on the server is gone: a call failed with a lost connection, or the
    // driver says so when asked now (odbc/connection_loss.h; on psqlODBC a constant statement
    // is described, never run, to find a session that died while the connection stood idle).
    // The driver is asked (a round trip to the server on psqlODBC and MariaDB's driver) only when
    // a call failed since it was last asked, or when askDriver says so.
    bool isLost(bool askDriver);

    // The connection's transactions (odbc/transactions.h: on the SQLite3 driver they begin as
    // writers). Ending one with autocommit off opens the next.
    void setAutocommit(bool on);
    bool autocommit();
    void endTransaction(SQLSMALLINT completion);  // SQL_COMMIT or SQL_ROLLBACK
    // Ends the transaction, then switches autocommit on; it stays off when the end fails.
    void finishTransaction(SQLSMALLINT completion);
    // Whether the session was lost while the last commit of this connection's writes was under
    // way (its own commit, or one of a second session that wrote for it): the server may have
    // kept those rows or not, and nobody can tell. A transfer forgets it as it starts; a later
    // commit of the connection's own sets it anew.
    bool commitOutcomeUnknown() const { return commitOutcomeUnknown_; }
    void setCommitOutcomeUnknown(bool unknown) { commitOutcomeUnknown_ = unknown; }
    // Rolls back and switches autocommit on, whatever fails.
    void abandonTransaction() noexcept;

    // Whether a statement can bind parameters (or fetch rows) by column, as arrays.
    bool canBindParameterArrays();
    bool canFetchRowArrays();

    // The table's row count, or -1 when counting fails; records nothing.
    int64_t countRows(const std::string& table) noexcept;

    // The largest message the server takes from this session (MariaDB's max_allowed_packet,
    // fixed when the session starts), asked once; 0 where the library knows of no such limit
    // or the server does not tell. A statement's values must fit one such message, unless they
    // are sent in pieces.
    int64_t packetLimit() noexcept;

    // The second session on which a transfer into PostgreSQL staged its set updates, kept for
    // the next transfer (copy_set_update.h); none.
    std::unique_ptr<StagingSession>& keptStagingSession() { return keptStagingSession_; }

private:
    [[noreturn]] void reportFailure(const odbc::Error& failure, SQLHSTMT statement, std::string* callerText);
    void committing(SQLSMALLINT completion, const std::function<void()>& end);
    void connectSource(const ConnectionTarget& target);
    void connectDesktopFile(const std::string& path);
    void requireReadableFile(const std::string& path);
    void requireDatabaseFile(const std::string& path);
    void loadDataTypes();
    void readDriverFlags();
    bool probeStatementAttribute(SQLINTEGER attribute);

    odbc::EnvironmentHandle environment_;
    odbc::ConnectionHandle connection_;
    std::optional<odbc::Transactions> transactions_;
    odbc::DriverFetching fetching_;
    std::optional<sqltext::LiteralRules> literalRules_;
    std::optional<int64_t> packetLimit_;
    std::unique_ptr<StagingSession> keptStagingSession_;
    std::vector<DataTypeInfo> dataTypes_;
    std::array<std::unique_ptr<QueryObject>, kStatementSlots> statements_;
    std::string errorText_;
    ConnectionTarget target_;
    bool multipleResults_ = false;
    bool oracleDriver_ = false;
    bool sqliteDriver_ = false;
    bool postgresDriver_ = false;
    bool mariaDbDriver_ = false;
    bool streamsResults_ = false;
    bool lost_ = false;
    bool commitOutcomeUnknown_ = false;
    bool failedSinceLossCheck_ = false;  // a call failed since isLost last asked the driver
};

template <typename Work>
decltype(auto) QueryObject::guarded(Work&& work) {
    errorText_.clear();
    return owner_.guarded(std::forward<Work>(work), handle(), &errorText_);
}

}  // namespace vumo
