#pragma once
// A statement of a connection: its ODBC statement handle, the driver's message of its last
// failed call, its parameter set, and the current result with one buffer per column.

#include <sql.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "column_buffer.h"
#include "column_description.h"
#include "odbc/block_fetcher.h"
#include "odbc/handle.h"
#include "parameter_set.h"

namespace vumo {

class DbConnection;

// The current result's rows, fetched in blocks and handed out one at a time: each column's
// type tag and the fetcher that holds the current row's values (character values whole).
struct ResultRow {
    std::vector<int16_t> tags;
    std::unique_ptr<odbc::BlockFetcher> rows;
};

class QueryObject {
public:
    QueryObject(DbConnection& owner, odbc::StatementHandle handle);
    QueryObject(const QueryObject&) = delete;
    QueryObject& operator=(const QueryObject&) = delete;
    virtual ~QueryObject() = default;

    SQLHSTMT handle() const { return handle_.get(); }
    DbConnection& owner() const { return owner_; }
    const std::string& errorText() const { return errorText_; }
    // A failure of the library's own on this statement, shown as its error text and the
    // connection's.
    void setErrorText(const std::string& text);

    // The shared ODBC check of a call on this statement named call: the driver's message of a
    // failure goes into this statement's and the connection's error texts and raises VumoError -5.
    SQLRETURN check(SQLRETURN rc, const char* call);
    // Runs work that calls the shared ODBC core on this statement, reporting its failure as
    // check does (defined with DbConnection).
    template <typename Work>
    decltype(auto) guarded(Work&& work);

    // The connection was closed: the driver manager freed the statement handle with it.
    void abandonHandle() {
        if (result_ && result_->rows) result_->rows->forgetStatement();
        handle_.release();
    }

    // Descriptions of the current result's columns (unsigned integers widened) or of the
    // prepared statement's parameters.
    std::vector<ColumnDescription> describeResultColumns();
    size_t resultColumnCount();
    std::vector<ColumnDescription> describeParameters();

    // Prepares the text; raises -5 when the driver refuses it.
    void prepare(const std::string& text);

    // Runs the text directly; the ODBC result, or the error's code when the driver refuses.
    // Oracle drivers run it in a transaction of its own.
    SQLRETURN execDirectCommitted(const std::string& text);

    // Runs the text directly without the transaction of Oracle drivers; raises -5.
    SQLRETURN execDirectPlain(const std::string& text);

    // The parameters of a write statement: the columns it feeds, described by a query that
    // returns no row where the text shows them, else the driver's description.
    std::vector<ColumnDescription> describeWriteParameters(const std::string& text);

    // Parameters bound by column, size rows per execution.
    void setParamArrayMode(int32_t size, SQLUSMALLINT* statuses, SQLULEN* processed);
    // Rows fetched by column, rows per fetch.
    void setRowArrayMode(int32_t rows, SQLUSMALLINT* statuses, SQLULEN* fetched);
    // The next row (or row set, in row-array mode).
    SQLRETURN fetch();

    // Binds a buffer as result column or as input parameter array (number from 1).
    void bindColumn(SQLUSMALLINT column, ColumnBuffer& buffer);
    // fromRow: the parameter starts at that row of the buffer (one row sent per execution).
    void bindInputParameter(SQLUSMALLINT number, ColumnBuffer& buffer, const ColumnDescription& parameter,
                            int32_t fromRow = 0);

    ParameterSet* parameters() const { return parameters_.get(); }
    void setParameters(std::unique_ptr<ParameterSet> parameters) { parameters_ = std::move(parameters); }

    const std::string& pseudoStatement() const { return pseudoStatement_; }
    void setPseudoStatement(std::string text) { pseudoStatement_ = std::move(text); }

    int32_t resultCounter() const { return resultCounter_; }
    void restartResults() { resultCounter_ = 0; }
    void countResult() { ++resultCounter_; }

    ResultRow* result() const { return result_.get(); }
    void setResult(std::unique_ptr<ResultRow> result) { result_ = std::move(result); }

    // Runs work (the ODBC call named call) with autocommit off and commits it when the owner is an Oracle driver
    // with autocommit on; a failure rolls back and gives the error's code.
    SQLRETURN committedOnOracle(const char* call, const std::function<SQLRETURN()>& work);

private:
    enum class ArrayMode { None, RowArrays, ParameterArrays };

    DbConnection& owner_;
    ArrayMode arrayMode_ = ArrayMode::None;
    odbc::StatementHandle handle_;
    std::string errorText_;
    std::unique_ptr<ParameterSet> parameters_;
    std::string pseudoStatement_;
    int32_t resultCounter_ = 0;
    std::unique_ptr<ResultRow> result_;
};

}  // namespace vumo
