/*
 * Runs SQL over one unixODBC connection and hands back rows, row counts or cursors. The
 * constructor connects and then reads the driver's traits, which later calls use to choose fetch
 * and parameter buffers. A call that runs SQL on this connection takes a fresh statement handle
 * from it. While such a statement executes or fetches, its handle sits in one mutex-guarded slot,
 * where interrupt() on another thread can find and cancel it. A separate flag tracks the open
 * transaction and also decides whether a COPY cursor may be opened.
 */
#include "odbc_provider.h"

#include "ado/forward_cursor.h"

#include "odbc/connection_loss.h"
#include "odbc/result_columns.h"
#include "odbc_column_names.h"
#include "odbc_info.h"
#include "odbc_parameters.h"
#include "odbc_results.h"
#include "odbc_schema.h"
#include "sqltext/identifiers.h"

#include <sqlext.h>

namespace ado::odbc {

// An open transaction is rolled back by the connection's owner when the provider goes.
OdbcProvider::OdbcProvider(const std::optional<std::string>& driverText, const ConnectionString& given,
                           const std::string& dataSource) {
    // The connection comes first because each later step queries its handle. No handle is passed
    // for error reporting here, since none exists until the lambda has connected.
    reportingOdbcFailures([&] {
        link_ = driverText ? ::odbc::connectByString(*driverText)
                           : ::odbc::connectByName(given.value("DSN").value_or(""), given.value("UID").value_or(""),
                                                   given.value("PWD").value_or(""));
        fetching_ = ::odbc::driverFetching(link_.connection.get());
        writing_ = ::odbc::driverWriting(link_.connection.get());
        quote_ = ::odbc::identifierQuote(link_.connection.get());
        transactions_.emplace(link_.connection.get());
        probesLoss_ = ::odbc::isPostgresDriverFile(::odbc::infoText(link_.connection.get(), SQL_DRIVER_NAME));
        readProperties(dataSource);
    });
    // Kept even when the driver text made the connection. A missing DSN becomes an empty data
    // source, which openCopyCursor later takes as its reason to decline.
    copyLogOn_ = {given.value("DSN").value_or(""), given.value("DATABASE").value_or(""),
                  given.value("UID").value_or(""), given.value("PWD").value_or("")};
}

bool OdbcProvider::sessionLost() { return ::odbc::connectionLost(link_.connection.get(), probesLoss_); }

namespace {

// Makes the statement reachable by interrupt() for as long as it lives.
class InterruptibleStatement {
public:
    // The lock covers only the store, not the driver call that follows; otherwise interrupt()
    // would wait for the very call it is meant to cancel. There is a single slot, so a second
    // registration replaces the first.
    InterruptibleStatement(std::mutex& mutex, SQLHSTMT& running, SQLHSTMT statement)
        : mutex_(mutex), running_(running) {
        std::lock_guard lock(mutex_);
        running_ = statement;
    }
    // Waits for an SQLCancel in progress under the same lock. The owner of the handle must
    // therefore be declared before this object, so that the handle is freed after the slot is
    // emptied.
    ~InterruptibleStatement() {
        std::lock_guard lock(mutex_);
        running_ = SQL_NULL_HSTMT;
    }
    InterruptibleStatement(const InterruptibleStatement&) = delete;
    InterruptibleStatement& operator=(const InterruptibleStatement&) = delete;

private:
    std::mutex& mutex_;
    SQLHSTMT& running_;
};

// A query's statement, its rows read a block at a time as the cursor moves. Each fetch makes
// the statement reachable by the provider's interrupt() while it runs.
class OdbcForwardCursor final : public ForwardCursor {
public:
    OdbcForwardCursor(StatementHandle statement, const ::odbc::DriverFetching& fetching, SQLHDBC connection,
                      std::mutex& runningMutex, SQLHSTMT& running)
        : statement_(std::move(statement)),
          reader_(statement_, fetching),
          connection_(connection),
          runningMutex_(runningMutex),
          running_(running) {}

    const std::vector<FieldInfo>& fields() const override { return reader_.fields(); }
    bool moveNext() override { return moveNextInto(values_); }
    // At the end of the rows this returns false and leaves row untouched, so after moveNext()
    // values() still shows the last row read.
    bool moveNextInto(RowValues& row) override {
        return reportingOdbcFailures(
            [&] {
                // Registered for this fetch only: between fetches the slot is free for another
                // statement on the connection.
                InterruptibleStatement interruptible(runningMutex_, running_, statement_.get());
                return reader_.next(row);
            },
            connection_);
    }
    const std::vector<automation::Variant>& values() const override { return values_; }

private:
    // Must stay declared before reader_, which is built from this member after the handle has
    // moved in, and is destroyed before the handle is freed.
    StatementHandle statement_;
    ResultReader reader_;
    SQLHDBC connection_;
    std::mutex& runningMutex_;
    SQLHSTMT& running_;
    RowValues values_;
};

void executeDirect(const StatementHandle& statement, const std::string& sql) {
    check(SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                        static_cast<SQLINTEGER>(sql.size())),
          statement, "SQLExecDirect");
}

}  // namespace

std::unique_ptr<ForwardCursor> OdbcProvider::openCursor(const std::string& sql) {
    return reportingOdbcFailures(
        [&]() -> std::unique_ptr<ForwardCursor> {
            StatementHandle statement = ::odbc::allocateStatement(link_.connection.get());
            {
                // The inner block empties the slot before the handle moves into the cursor, which
                // registers it anew for each fetch.
                InterruptibleStatement interruptible(runningMutex_, running_, statement.get());
                executeDirect(statement, sql);
            }
            // The statement has already run at this point, so one that changes data has done its
            // work before this error is raised.
            if (::odbc::resultColumnCount(statement.get()) == 0)
                raiseProviderError(kProviderFailure, kOdbcProviderSource, "The statement gives no rows to read.");
            // The cursor keeps references to the provider's mutex and slot, so it must not outlive
            // the provider.
            return std::make_unique<OdbcForwardCursor>(std::move(statement), fetching_, link_.connection.get(),
                                                       runningMutex_, running_);
        },
        link_.connection.get());
}

std::unique_ptr<ForwardCursor> OdbcProvider::openCopyCursor(const std::string& sql, std::string& whyNot) {
    // A refusal is a null cursor with the reason in whyNot, not an exception.
    if (inTransaction_) {
        whyNot = "the connection has a transaction open";
        return nullptr;
    }
    if (copyLogOn_.dataSource.empty()) {
        whyNot = "the connection names no data source";
        return nullptr;
    }
    return reportingOdbcFailures(
        [&] { return openCopyOutCursor(link_.connection.get(), fetching_, copyLogOn_, copySession_, sql, whyNot); },
        link_.connection.get());
}

// Returns the number of rows sent, not the driver's count of rows affected. With at most 500 rows
// per array, 1,200 short rows go as 500, 500 and 200, and the result is 1200. A failing block
// leaves by exception after the earlier blocks have run.
std::int64_t OdbcProvider::executeForEachRow(const std::string& sql, const std::vector<ParameterInfo>& parameters,
                                             const NextRow& nextRow) {
    return reportingOdbcFailures(
        [&] {
            StatementHandle statement = ::odbc::allocateStatement(link_.connection.get());
            InterruptibleStatement interruptible(runningMutex_, running_, statement.get());
            check(SQLPrepare(statement.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                             static_cast<SQLINTEGER>(sql.size())),
                  statement, "SQLPrepare");
            // Declared after the statement, so the bound arrays go first and the handle last.
            ParameterArrays arrays(parameters, writing_);
            std::int64_t rows = 0;
            for (std::size_t gathered; (gathered = arrays.gather(nextRow)) > 0;
                 rows += static_cast<std::int64_t>(gathered)) {
                // Bound again for each block, because element widths follow the longest value in
                // that block.
                arrays.bind(statement);
                arrays.execute(statement);
            }
            return rows;
        },
        link_.connection.get());
}

std::vector<Result> OdbcProvider::execute(const std::string& sql, std::vector<ParameterInfo>& parameters) {
    return reportingOdbcFailures(
        [&] {
            StatementHandle statement = ::odbc::allocateStatement(link_.connection.get());
            InterruptibleStatement interruptible(runningMutex_, running_, statement.get());
            BoundParameters bound(statement, parameters, writing_);
            // SQL_NO_DATA (a statement that changed no row) still has a count and may have further results
            executeDirect(statement, sql);
            // Every result is read before the output parameters, since a driver may fill those
            // only once SQLMoreResults has reported no more results.
            auto results = readResults(statement, fetching_);
            bound.readOutputs();
            return results;
        },
        link_.connection.get());
}

// ODBC lets another thread cancel a function that runs on the statement; a COPY read waits in
// the client library, which has a cancel of its own.
std::function<void()> OdbcProvider::interrupt() {
    {
        std::lock_guard lock(runningMutex_);
        // Cancelling under the lock keeps the handle alive during the call, as its owner cannot
        // empty the slot and free it meanwhile.
        if (running_ != SQL_NULL_HSTMT) SQLCancel(running_);
    }
    return copySession_.interruptReads();
}

void OdbcProvider::beginTransaction() {
    if (inTransaction_)
        raiseProviderError(kProviderFailure, kOdbcProviderSource, "Only one transaction can be open on a connection");
    reportingOdbcFailures([&] { transactions_->setAutocommit(false); }, link_.connection.get());
    // Set only after autocommit is off; if that fails, no transaction counts as open.
    inTransaction_ = true;
}

void OdbcProvider::commitTransaction() { endTransaction(SQL_COMMIT); }
void OdbcProvider::rollbackTransaction() { endTransaction(SQL_ROLLBACK); }

void OdbcProvider::endTransaction(SQLSMALLINT completion) {
    if (!inTransaction_) raiseProviderError(kProviderFailure, kOdbcProviderSource, "No transaction is active");
    reportingOdbcFailures(
        [&] {
            transactions_->finish(completion);
            // Reached only when finish succeeds. After a failed commit the transaction still
            // counts as open, so a rollback can follow.
            inTransaction_ = false;
        },
        link_.connection.get());
}

// The odbc:: prefix selects the free function in ado::odbc; the bare name would find this member
// instead.
std::string OdbcProvider::currentCatalog() { return odbc::currentCatalog(link_.connection); }

std::string OdbcProvider::defaultDatabase() {
    return reportingOdbcFailures([&] { return currentCatalog(); });
}

void OdbcProvider::setDefaultDatabase(const std::string& name) {
    reportingOdbcFailures([&] { odbc::setCurrentCatalog(link_.connection, name); });
}

void OdbcProvider::readProperties(const std::string& dataSource) {
    properties_ = readInfoProperties(link_.connection);
    properties_.emplace_back("Data Source", dataSource);
    properties_.emplace_back("Provider Name", "MSDASQL");
    try {
        // Calls currentCatalog() without the reportingOdbcFailures wrapper, so the driver's error
        // reaches the catch below as ::odbc::Error. The argument is evaluated first, so a failure
        // adds no entry to the list.
        properties_.emplace_back("Current Catalog", currentCatalog());
    } catch (const ::odbc::Error&) {
        // a driver without catalogs has no current catalog
    }
}

Rowset OdbcProvider::schema(SchemaEnum kind, const std::vector<automation::Variant>& restrictions) {
    return reportingOdbcFailures([&] { return catalogueRowset(link_.connection, kind, restrictions); });
}

Rowset OdbcProvider::columnNames(const std::vector<automation::Variant>& restrictions) {
    return reportingOdbcFailures([&] { return columnNameRowset(link_.connection, fetching_, writing_, restrictions); });
}

// Uses the quote character read at connect time, so no driver call is needed.
std::string OdbcProvider::quoteIdentifier(const std::string& name) { return sqltext::quoteName(name, quote_); }

}  // namespace ado::odbc
