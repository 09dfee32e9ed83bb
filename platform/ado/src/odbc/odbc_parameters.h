#pragma once
// The buffers behind the "?" markers of one execution: bound before it, read back after it
// for output parameters. The buffers live as long as this object.

#include "ado/parameter.h"
#include "odbc_core.h"

#include <vector>

namespace ado::odbc {

class BoundParameters {
public:
    BoundParameters(const StatementHandle& statement, std::vector<ParameterInfo>& parameters);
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
    void bind(const StatementHandle& statement, SQLUSMALLINT number, ParameterInfo& parameter, Buffer& buffer);

    std::vector<ParameterInfo>& parameters_;
    std::vector<Buffer> buffers_;
};

}  // namespace ado::odbc
