/*
 * Opens an ODBC connection, learns what its driver can do, and then owns the statements,
 * transactions and second session that hang on it. Driver calls mostly run through a guard that
 * turns a failure into the program's own error, keeping its message and noting whether the session
 * was lost. Opening goes in a fixed order: connection handle, way of connecting, the connection
 * itself, then the type list, driver flags and transaction control, which all need a live session.
 * Closing runs the other way, and statements must not outlive the connection they point to.
 */
#include "db_connection.h"

#include <sqlext.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "automation/file_check.h"
#include "automation/vb_text.h"
#include "copy_set_update.h"
#include "data_source_reading.h"
#include "driver_failures.h"
#include "driver_info.h"
#include "odbc/connection_loss.h"
#include "odbc/driver_connection_text.h"
#include "odbc/environment.h"
#include "odbc/sqlite_busy_wait.h"
#include "query_object.h"
#include "vumo_error.h"

namespace vumo {
namespace {

// Room for 127 characters and the closing NUL; the driver cuts a longer text to fit.
constexpr SQLLEN kTypeTextBufferSize = 128;

// The columns of one type-list row, bound once and refilled by each fetch.
struct TypeListRow {
    SQLCHAR typeName[kTypeTextBufferSize] = {};
    SQLSMALLINT dataType = 0;
    SQLINTEGER columnSize = 0;
    SQLCHAR createParameters[kTypeTextBufferSize] = {};
    SQLCHAR localTypeName[kTypeTextBufferSize] = {};
    SQLSMALLINT minimumScale = 0;
    SQLSMALLINT maximumScale = 0;
    // Numbered in the order of binding, not by result column: index 3 belongs to column 6, index 4
    // to column 13.
    SQLLEN indicators[7] = {};

    static std::string text(const SQLCHAR* value, SQLLEN indicator) {
        return indicator == SQL_NULL_DATA ? std::string() : std::string(reinterpret_cast<const char*>(value));
    }
    static int32_t number(SQLSMALLINT value, SQLLEN indicator) { return indicator == SQL_NULL_DATA ? 0 : value; }

    DataTypeInfo info() const {
        return DataTypeInfo{text(typeName, indicators[0]),
                            dataType,
                            indicators[2] == SQL_NULL_DATA ? 0 : columnSize,
                            text(createParameters, indicators[3]),
                            text(localTypeName, indicators[4]),
                            number(minimumScale, indicators[5]),
                            number(maximumScale, indicators[6])};
    }
};

}  // namespace

DbConnection::DbConnection(ConstructionKey) {
    // ODBC 2 behaviour: date, time and timestamp columns come as types 9, 10 and 11.
    environment_ = guarded([] { return odbc::makeEnvironment(odbc::Behaviour::Odbc2); });
}

DbConnection::~DbConnection() {
    // Statements go before their connection; their handles are freed with it.
    for (auto& statement : statements_) statement.reset();
}

std::unique_ptr<DbConnection> DbConnection::connect(const ConnectionTarget& target, std::string& failureMessage) {
    auto connection = std::make_unique<DbConnection>(ConstructionKey{});
    try {
        connection->connectSource(target);
    } catch (...) {  // any failure is raised again after this
        // The message is copied out here because the half-made connection, which holds it, is
        // destroyed as the exception leaves.
        failureMessage = connection->errorText();
        throw;
    }
    return connection;
}

SQLRETURN DbConnection::check(SQLRETURN rc, const char* call, SQLHSTMT statement, std::string* callerText) {
    return guarded(
        [&] {
            // ODBC keeps diagnostics on the handle the call was made with, so a statement's
            // failure must be read from the statement and not from the connection.
            if (statement != SQL_NULL_HSTMT) return odbc::check(rc, SQL_HANDLE_STMT, statement, call);
            return odbc::check(rc, connection_, call);
        },
        statement, callerText);
}

void DbConnection::reportFailure(const odbc::Error& failure, SQLHSTMT statement, std::string* callerText) {
    // The loss is noted before the failure is raised. The second flag makes the next isLost() ask
    // the driver even where the records did not show a loss.
    if (odbc::isConnectionLoss(failure.records())) lost_ = true;
    failedSinceLossCheck_ = true;
    raiseDriverFailure(odbc::namingLockedFile(failure, connection_.get()),
                       OdbcHandles{environment_.get(), connection_.get(), statement},
                       MessageSinks{&errorText_, callerText});
}

void DbConnection::connectSource(const ConnectionTarget& target) {
    connection_ = guarded([&] { return odbc::allocateConnection(environment_.get()); });
    DataSourceReading reading;
    try {
        reading = dataSourceReading(target);
    } catch (const odbc::UnwritableValue& error) {
        // This failure comes from composing the text, before any driver call, so its message is
        // put in place by hand for connect() to hand on.
        errorText_ = error.what();
        raiseError(ErrorCode::SqlError);
    }
    streamsResults_ = reading.streams;
    if (target.desktopFile) {
        connectDesktopFile(target.dataSource);
    } else if (reading.driverText) {
        guarded([&] { odbc::driverConnect(connection_, *reading.driverText); });
    } else {
        guarded([&] { odbc::connectByName(connection_, target.dataSource, target.user, target.password); });
    }
    target_ = target;
    loadDataTypes();
    readDriverFlags();
    fetching_ = odbc::driverFetching(connection_.get());
    // Made only once the session is open; until then transactions_ is empty, which disconnect()
    // allows for but the transaction methods do not.
    transactions_.emplace(guarded([&] { return odbc::Transactions(connection_.get()); }));
    autocommit();
}

void DbConnection::connectDesktopFile(const std::string& path) {
    // The file is checked before opening for a clear reason, and queried after it to show that it
    // is a database.
    requireReadableFile(path);
    std::optional<std::string> driverText = desktopDriverConnectionText(path);
    if (!driverText) raiseError(ErrorCode::SqlError);
    try {
        guarded([&] { odbc::driverConnect(connection_, *driverText); });
    } catch (const VumoError&) {
        // The file's name goes in front of the message already held, which is kept at the end.
        errorText_ = "Cannot open the database file " + path + ": " + errorText_;
        throw;
    }
    requireDatabaseFile(path);
}

// The SQLite driver names neither the file nor the cause of a failed opening, and opens a
// file that is no database without complaint: both are told here, naming the file. The file
// is checked by its name only: it may be open through SQLite in this process already.
void DbConnection::requireReadableFile(const std::string& path) {
    const automation::FileCheck file = automation::checkFile(path, R_OK);
    std::string reason;
    // The tests go from the general to the particular: a path that was not found has no kind to
    // judge, and the access error counts only for a regular file.
    if (!file.found)
        reason = file.error == ENOENT || file.error == ENOTDIR ? "there is no such file" : std::strerror(file.error);
    else if (!file.regularFile)
        reason = "it is not a file";
    else if (file.error != 0)
        reason = std::strerror(file.error);
    if (reason.empty()) return;
    errorText_ = "Cannot open the database file " + path + ": " + reason + ".";
    raiseError(ErrorCode::SqlError);
}

void DbConnection::requireDatabaseFile(const std::string& path) {
    std::unique_ptr<QueryObject> probe = newStatement();
    try {
        // Counting the schema table makes SQLite read the file, which opening alone does not; a
        // file of another kind fails here.
        probe->execDirectPlain("SELECT count(*) FROM sqlite_master");
    } catch (const VumoError&) {
        // The message is taken from the probe while it still exists; it is destroyed when the
        // exception leaves this method.
        errorText_ = "Cannot open the database file " + path + ": " + probe->errorText();
        throw;
    }
}

void DbConnection::loadDataTypes() {
    odbc::StatementHandle statement = allocateStatementHandle();
    SQLHSTMT handle = statement.get();
    check(SQLGetTypeInfo(handle, SQL_ALL_TYPES), "SQLGetTypeInfo", handle);
    TypeListRow row;
    // The column numbers are those ODBC fixes for SQLGetTypeInfo. The driver writes into row at
    // every fetch, so row must stay in place until the cursor is closed.
    check(SQLBindCol(handle, 1, SQL_C_CHAR, row.typeName, kTypeTextBufferSize, &row.indicators[0]), "SQLBindCol",
          handle);
    check(SQLBindCol(handle, 2, SQL_C_SSHORT, &row.dataType, 0, &row.indicators[1]), "SQLBindCol", handle);
    check(SQLBindCol(handle, 3, SQL_C_SLONG, &row.columnSize, 0, &row.indicators[2]), "SQLBindCol", handle);
    check(SQLBindCol(handle, 6, SQL_C_CHAR, row.createParameters, kTypeTextBufferSize, &row.indicators[3]),
          "SQLBindCol", handle);
    check(SQLBindCol(handle, 13, SQL_C_CHAR, row.localTypeName, kTypeTextBufferSize, &row.indicators[4]), "SQLBindCol",
          handle);
    check(SQLBindCol(handle, 14, SQL_C_SSHORT, &row.minimumScale, 0, &row.indicators[5]), "SQLBindCol", handle);
    check(SQLBindCol(handle, 15, SQL_C_SSHORT, &row.maximumScale, 0, &row.indicators[6]), "SQLBindCol", handle);
    dataTypes_.clear();
    // The size is tested first, so a full list ends the loop without another fetch. Each pass
    // copies the row out before the next fetch overwrites it.
    while (dataTypes_.size() < kMaxDataTypes && check(SQLFetch(handle), "SQLFetch", handle) != SQL_NO_DATA)
        dataTypes_.push_back(row.info());
    check(SQLFreeStmt(handle, SQL_CLOSE), "SQLFreeStmt", handle);
}

void DbConnection::readDriverFlags() {
    multipleResults_ = equalsYes(infoText(*this, SQL_MULT_RESULT_SETS));
    const std::string dbms = automation::UCase(infoText(*this, SQL_DBMS_NAME));
    const std::string driver = automation::UCase(infoText(*this, SQL_DRIVER_NAME));
    // An Oracle server counts only when reached through a driver whose name lacks MSORCL, so both
    // the server's and the driver's names are needed.
    oracleDriver_ = dbms.find("ORACLE") != std::string::npos && driver.find("MSORCL") == std::string::npos;
    sqliteDriver_ = odbc::isSqliteDriverFile(driver);
    postgresDriver_ = odbc::isPostgresDriverFile(driver);
    mariaDbDriver_ = driver.find("MAODBC") != std::string::npos || driver.find("MYODBC") != std::string::npos;
}

odbc::StatementHandle DbConnection::allocateStatementHandle() {
    return guarded([&] { return odbc::allocateStatement(connection_.get()); });
}

std::unique_ptr<QueryObject> DbConnection::newStatement() {
    return std::make_unique<QueryObject>(*this, allocateStatementHandle());
}

int32_t DbConnection::addStatement(std::unique_ptr<QueryObject> statement) {
    auto free = std::find(statements_.begin(), statements_.end(), nullptr);
    // With every slot taken the caller gets an error code instead of a slot number, and the
    // statement passed in is destroyed with the parameter.
    if (free == statements_.end()) return codeValue(ErrorCode::InvalidHandle);
    *free = std::move(statement);
    return static_cast<int32_t>(free - statements_.begin());
}

QueryObject* DbConnection::findStatement(int32_t slot) const {
    // Slot numbers come from callers, so they are checked before indexing; an empty slot gives
    // null as well.
    if (slot < 0 || slot >= kStatementSlots) return nullptr;
    return statements_[static_cast<size_t>(slot)].get();
}

int32_t DbConnection::freeStatement(int32_t slot) {
    if (findStatement(slot) == nullptr) return codeValue(ErrorCode::InvalidHandle);
    // The emptied slot is the next one addStatement may give out, so an old number can later name
    // a different statement.
    statements_[static_cast<size_t>(slot)].reset();
    return 0;
}

bool DbConnection::isLost(bool askDriver) {
    // Once lost, a connection stays lost and the driver is not asked again. Otherwise it is asked
    // on request, or once after a failure; without either, the answer is the one already known.
    // SQLite has no server session to ask about.
    if (!lost_ && !sqliteDriver_ && (askDriver || failedSinceLossCheck_)) {
        failedSinceLossCheck_ = false;
        lost_ = odbc::connectionLost(connection_.get(), postgresDriver_);
    }
    return lost_;
}

bool DbConnection::disconnect() {
    // The SQLite3 driver refuses to disconnect within a transaction that it began itself; one
    // begun as a writer (odbc/transactions.h) is kept open alike.
    if (transactions_ && transactions_->beginsAsWriter() && !transactions_->autocommit()) {
        errorText_ = "incomplete transaction";
        return false;
    }
    // A second session kept for the connection's set updates ends with it.
    keptStagingSession_.reset();
    try {
        check(connection_.disconnect(), "SQLDisconnect");
        for (auto& statement : statements_) {
            // SQLDisconnect has already freed the statement handles of the connection, so the
            // objects must let go of theirs rather than free them a second time.
            if (statement) statement->abandonHandle();
        }
        check(connection_.free(), "SQLFreeHandle");
        return true;
    } catch (const VumoError&) {
        return false;
    }
}

void DbConnection::setAutocommit(bool on) {
    guarded([&] { transactions_->setAutocommit(on); });
}

bool DbConnection::autocommit() {
    return guarded([&] { return transactions_->autocommit(); });
}

void DbConnection::endTransaction(SQLSMALLINT completion) {
    committing(completion, [&] { transactions_->end(completion); });
}

void DbConnection::finishTransaction(SQLSMALLINT completion) {
    committing(completion, [&] { transactions_->finish(completion); });
}

// A commit whose session is lost before the server answers may have been carried out or not;
// one not sent because the session was already found lost was not.
void DbConnection::committing(SQLSMALLINT completion, const std::function<void()>& end) {
    // Only a commit can leave the outcome in doubt; a rollback and a lost session both end with
    // nothing stored.
    if (completion != SQL_COMMIT) return guarded(end);
    commitOutcomeUnknown_ = false;
    // Asked before the commit is sent, for afterwards the two cases look alike. Lost before: the
    // outcome is known, nothing was committed. Alive before and lost after: unknown. Alive after a
    // refusal: known again.
    const bool lostBefore = isLost(false);
    try {
        guarded(end);
    } catch (const VumoError&) {
        commitOutcomeUnknown_ = !lostBefore && isLost(false);
        throw;
    }
}

void DbConnection::abandonTransaction() noexcept { transactions_->abandon(); }

bool DbConnection::probeStatementAttribute(SQLINTEGER attribute) {
    odbc::StatementHandle statement = allocateStatementHandle();
    try {
        // Zero is column-wise binding, the default of both attributes probed, so the call changes
        // nothing and only shows whether the driver accepts the attribute. The statement is thrown
        // away afterwards.
        check(SQLSetStmtAttr(statement.get(), attribute, reinterpret_cast<SQLPOINTER>(0), SQL_IS_UINTEGER),
              "SQLSetStmtAttr", statement.get());
        return true;
    } catch (const VumoError&) {
        return false;
    }
}

bool DbConnection::canBindParameterArrays() { return probeStatementAttribute(SQL_ATTR_PARAM_BIND_TYPE); }

const sqltext::LiteralRules& DbConnection::literalRules() {
    // Asked of the driver at the first call and kept for the connection's life; a failure stores
    // nothing, so the next call asks again.
    if (!literalRules_) literalRules_ = guarded([&] { return odbc::literalRules(connection_.get()); });
    return *literalRules_;
}

bool DbConnection::canFetchRowArrays() { return probeStatementAttribute(SQL_ATTR_ROW_BIND_TYPE); }

int64_t DbConnection::countRows(const std::string& table) noexcept {
    odbc::StatementHandle statement;
    std::string query;
    try {
        statement = odbc::allocateStatement(connection_.get());
        query = "SELECT count(*) cnt from " + table;
    } catch (...) {  // nothing may leave this noexcept function
        return -1;
    }
    SQLHSTMT raw = statement.get();
    SQLINTEGER count = -1;
    SQLLEN indicator = 0;
    try {
        // Uses odbc::check directly and not the member check(), so a failed count gives -1 without
        // replacing the connection's error text or marking it as failed.
        odbc::check(SQLExecDirect(raw, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS), statement, "SQLExecDirect");
        odbc::check(SQLBindCol(raw, 1, SQL_C_SLONG, &count, 0, &indicator), statement, "SQLBindCol");
        if (odbc::check(SQLFetch(raw), statement, "SQLFetch") == SQL_NO_DATA) return -1;
    } catch (const odbc::Error&) {
        return -1;
    }
    // Every way of not getting a number ends in -1, which keeps it apart from 0 for an empty
    // table.
    return indicator == SQL_NULL_DATA ? -1 : count;
}

int64_t DbConnection::packetLimit() noexcept {
    if (!mariaDbDriver_) return 0;
    if (packetLimit_) return *packetLimit_;
    // Stored before asking, so a query that fails leaves 0 behind and is not repeated at each
    // call. Zero thus means that no limit is known, as it does for other drivers.
    packetLimit_ = 0;
    try {
        const odbc::StatementHandle statement = odbc::allocateStatement(connection_.get());
        std::string query = "SELECT @@max_allowed_packet";
        SQLHSTMT raw = statement.get();
        SQLBIGINT limit = 0;
        SQLLEN indicator = 0;
        odbc::check(SQLExecDirect(raw, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS), statement, "SQLExecDirect");
        odbc::check(SQLBindCol(raw, 1, SQL_C_SBIGINT, &limit, 0, &indicator), statement, "SQLBindCol");
        // The value is taken over only from a fetched row that is not NULL; otherwise the stored 0
        // stands.
        if (odbc::check(SQLFetch(raw), statement, "SQLFetch") != SQL_NO_DATA && indicator != SQL_NULL_DATA)
            packetLimit_ = limit;
    } catch (...) {
        // a session that does not tell is written to as before
    }
    return *packetLimit_;
}

}  // namespace vumo
