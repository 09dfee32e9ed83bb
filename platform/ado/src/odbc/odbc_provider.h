#pragma once
// The ODBC provider: a connection through unixODBC with any data source or driver.

#include "../connection_string.h"
#include "../provider.h"
#include "copy_out_cursor.h"
#include "odbc/driver_info.h"
#include "odbc/environment.h"
#include "odbc/transactions.h"
#include "odbc_core.h"

#include <memory>
#include <mutex>
#include <optional>

namespace ado::odbc {

class OdbcProvider : public Provider {
public:
    // Connects with the driver connection text, written from the given string's values (which
    // the COPY reads' sessions log on with), or without one by the given data source, user id
    // and password as they stand; dataSource is what "Data Source" reports.
    OdbcProvider(const std::optional<std::string>& driverText, const ConnectionString& given,
                 const std::string& dataSource);

    std::vector<Result> execute(const std::string& sql, std::vector<ParameterInfo>& parameters) override;
    std::int64_t executeForEachRow(const std::string& sql, const std::vector<ParameterInfo>& parameters,
                                   const NextRow& nextRow) override;
    std::unique_ptr<ForwardCursor> openCursor(const std::string& sql) override;
    // Only outside a transaction: the COPY's session sees none of this connection's changes
    // before they are committed.
    std::unique_ptr<ForwardCursor> openCopyCursor(const std::string& sql, std::string& whyNot) override;
    std::function<void()> interrupt() override;
    bool sessionLost() override;
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;
    PropertyList properties() override { return properties_; }
    std::string defaultDatabase() override;
    void setDefaultDatabase(const std::string& name) override;
    Rowset schema(SchemaEnum kind, const std::vector<automation::Variant>& restrictions) override;
    Rowset columnNames(const std::vector<automation::Variant>& restrictions) override;
    std::string quoteIdentifier(const std::string& name) override;

private:
    void endTransaction(SQLSMALLINT completion);
    std::string currentCatalog();
    void readProperties(const std::string& dataSource);

    ::odbc::Link link_;
    // Its transactions: on the SQLite3 driver they begin as writers.
    std::optional<::odbc::Transactions> transactions_;
    ::odbc::DriverFetching fetching_;
    ::odbc::DriverWriting writing_;
    PropertyList properties_;
    CopyLogOn copyLogOn_;
    // The COPY reads' session, kept from one read to the next; it closes with the connection.
    KeptCopySession copySession_;
    std::string quote_;
    bool inTransaction_ = false;
    // psqlODBC: its dead flag tells only what a call found (odbc/connection_loss.h).
    bool probesLoss_ = false;
    // The statement that execute runs or a cursor fetches from, for interrupt() from another
    // thread: the handle is freed only after it is taken out here, under the lock.
    std::mutex runningMutex_;
    SQLHSTMT running_ = SQL_NULL_HSTMT;
};

}  // namespace ado::odbc
