#pragma once
// The buffers behind the "?" markers of one execution: bound before it, read back after it
// for output parameters. The buffers live as long as this object.

#include "../provider.h"
#include "ado/parameter.h"
#include "odbc/column_array.h"
#include "odbc/driver_info.h"
#include "odbc_core.h"

#include <vector>

namespace ado::odbc {

class BoundParameters {
public:
    BoundParameters(const StatementHandle& statement, std::vector<ParameterInfo>& parameters,
                    const ::odbc::DriverWriting& writing);
    BoundParameters(const BoundParameters&) = delete;
    BoundParameters& operator=(const BoundParameters&) = delete;

    // Writes the values that the driver returned into the output parameters.
    void readOutputs();

private:
    struct Buffer {
        SQLSMALLINT cType = SQL_C_CHAR;
        std::vector<char> data;
        SQLLEN indicator = 0;
    };
    void bind(const StatementHandle& statement, SQLUSMALLINT number, ParameterInfo& parameter, Buffer& buffer,
              const ::odbc::DriverWriting& writing);

    std::vector<ParameterInfo>& parameters_;
    std::vector<Buffer> buffers_;
};

// The values of many rows behind the input markers of one prepared statement, column-wise as a
// parameter array binds them: a block of rows is gathered, bound and run at once. Each
// column's elements are as wide as its longest value in the block, and a block ends early
// when its values grow large, so memory stays bounded however long the values are.
class ParameterArrays {
public:
    ParameterArrays(const std::vector<ParameterInfo>& parameters, const ::odbc::DriverWriting& writing);

    // Gathers the next block of rows that nextRow gives; returns how many (0 once it gave none).
    std::size_t gather(const NextRow& nextRow);
    // Binds the gathered rows as the statement's parameter arrays.
    void bind(const StatementHandle& statement);
    // Runs the prepared statement for the gathered rows; raises odbc::Error with the
    // statement's records when the driver refused any of them.
    void execute(const StatementHandle& statement);

private:
    static constexpr std::size_t kRowsPerArray = 500;
    static constexpr std::size_t kBytesPerArray = 8u << 20;

    struct Column {
        SQLSMALLINT cType;
        std::string bytes;            // the block's values one after another
        std::vector<SQLLEN> lengths;  // each row's, or SQL_NULL_DATA
        std::size_t longest = 0;
        SQLSMALLINT fractionDigits = 0;  // of the timestamps' fractions of a second
    };
    // Whether the column's timestamps go as texts: they need microseconds the driver would cut.
    bool sendsStampTexts(const Column& column) const;
    static Column stampTexts(const Column& stamps);

    const std::vector<ParameterInfo>& parameters_;
    ::odbc::DriverWriting writing_;
    std::vector<Column> columns_;
    std::vector<automation::Variant> values_ = std::vector<automation::Variant>(parameters_.size());
    std::vector<::odbc::ColumnArray> arrays_;
    std::vector<SQLUSMALLINT> statuses_;
    SQLULEN processed_ = 0;
    std::size_t rows_ = 0;
    bool ended_ = false;
};

}  // namespace ado::odbc
