#include "odbc_provider.h"

#include "odbc_check.h"
#include "odbc_info.h"
#include "odbc_parameters.h"
#include "odbc_results.h"
#include "odbc_schema.h"

#include <sqlext.h>

namespace ado::odbc {
namespace {

EnvironmentHandle makeEnvironment() {
    EnvironmentHandle environment(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    check(SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          environment, "SQLSetEnvAttr");
    return environment;
}

}  // namespace

OdbcProvider::OdbcProvider(const std::string& connectionString, const std::string& dataSource)
    : environment_(makeEnvironment()), connection_(std::make_unique<ConnectionHandle>(environment_.get())) {
    SQLSMALLINT outLength = 0;
    check(SQLDriverConnect(connection_->get(), nullptr,
                           reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectionString.c_str())),
                           static_cast<SQLSMALLINT>(connectionString.size()), nullptr, 0, &outLength,
                           SQL_DRIVER_NOPROMPT),
          *connection_, "SQLDriverConnect");
    connection_->markConnected();
    quote_ = infoText(*connection_, SQL_IDENTIFIER_QUOTE_CHAR);
    if (quote_ == " ") quote_.clear();
    readProperties(dataSource);
}

OdbcProvider::~OdbcProvider() {
    if (inTransaction_) SQLEndTran(SQL_HANDLE_DBC, connection_->get(), SQL_ROLLBACK);
}

namespace {

// Makes the statement reachable by interrupt() for as long as it lives.
class InterruptibleStatement {
public:
    InterruptibleStatement(std::mutex& mutex, SQLHSTMT& running, SQLHSTMT statement) : mutex_(mutex), running_(running) {
        std::lock_guard lock(mutex_);
        running_ = statement;
    }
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

}  // namespace

std::vector<Result> OdbcProvider::execute(const std::string& sql, std::vector<ParameterInfo>& parameters) {
    StatementHandle statement(SQL_HANDLE_STMT, connection_->get());
    InterruptibleStatement interruptible(runningMutex_, running_, statement.get());
    BoundParameters bound(statement, parameters);
    // SQL_NO_DATA (a statement that changed no row) still has a count and may have further results
    check(SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                        static_cast<SQLINTEGER>(sql.size())),
          statement, "SQLExecDirect");
    auto results = readResults(statement);
    bound.readOutputs();
    return results;
}

// ODBC lets another thread cancel a function that runs on the statement.
void OdbcProvider::interrupt() {
    std::lock_guard lock(runningMutex_);
    if (running_ != SQL_NULL_HSTMT) SQLCancel(running_);
}

void OdbcProvider::beginTransaction() {
    if (inTransaction_)
        raiseProviderError(kProviderFailure, kOdbcProviderSource, "Only one transaction can be open on a connection");
    check(SQLSetConnectAttr(connection_->get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
          *connection_, "SQLSetConnectAttr");
    inTransaction_ = true;
}

void OdbcProvider::commitTransaction() { endTransaction(SQL_COMMIT); }
void OdbcProvider::rollbackTransaction() { endTransaction(SQL_ROLLBACK); }

void OdbcProvider::endTransaction(SQLSMALLINT completion) {
    if (!inTransaction_) raiseProviderError(kProviderFailure, kOdbcProviderSource, "No transaction is active");
    check(SQLEndTran(SQL_HANDLE_DBC, connection_->get(), completion), *connection_, "SQLEndTran");
    inTransaction_ = false;
    check(SQLSetConnectAttr(connection_->get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
          *connection_, "SQLSetConnectAttr");
}

std::string OdbcProvider::defaultDatabase() {
    char catalog[512] = {};
    SQLINTEGER length = 0;
    check(SQLGetConnectAttr(connection_->get(), SQL_ATTR_CURRENT_CATALOG, catalog, sizeof catalog, &length),
          *connection_, "SQLGetConnectAttr");
    return catalog;
}

void OdbcProvider::readProperties(const std::string& dataSource) {
    properties_ = readInfoProperties(*connection_);
    properties_.emplace_back("Data Source", dataSource);
    properties_.emplace_back("Provider Name", "MSDASQL");
    try {
        properties_.emplace_back("Current Catalog", defaultDatabase());
    } catch (const ProviderError&) {
        // a driver without catalogs has no current catalog
    }
}

Rowset OdbcProvider::schema(SchemaEnum kind, const std::vector<automation::Variant>& restrictions) {
    return catalogueRowset(*connection_, kind, restrictions);
}

std::string OdbcProvider::quoteIdentifier(const std::string& name) {
    if (quote_.empty()) return name;
    std::string quoted = quote_;
    for (char c : name) quoted += c == quote_[0] ? quote_ + quote_ : std::string(1, c);
    return quoted + quote_;
}

}  // namespace ado::odbc
