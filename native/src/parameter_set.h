#pragma once
// The parameter set of a prepared statement: one binding per marker, each a caller's array
// of values for many rows, sent to the driver by one execution.

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "column_description.h"

namespace vumo {

// The type words of BindParamArray.
struct ParameterType {
    int16_t typeCode;   // the SQL type number of the word
    SQLSMALLINT cType;  // the C type the caller's values have
    bool characters;    // values are character arrays of the element length
};

std::optional<ParameterType> parameterTypeOfWord(std::string_view word);

struct ParameterBinding {
    bool bound = false;
    int32_t arraySize = 0;
    int32_t elementLength = 0;
    ParameterType type{};
    const int32_t* callerLengths = nullptr;  // the caller's 32-bit lengths or indicators
    std::vector<SQLLEN> lengths;             // the same, as the driver reads them
};

class ParameterSet {
public:
    explicit ParameterSet(std::vector<ColumnDescription> descriptions);

    int32_t count() const { return static_cast<int32_t>(descriptions_.size()); }
    bool complete() const { return boundCount_ == count(); }
    bool anyBound() const { return boundCount_ > 0; }
    int32_t arraySize() const { return arraySize_; }
    const ColumnDescription& description(int32_t number) const {
        return descriptions_[static_cast<size_t>(number - 1)];
    }
    ParameterBinding& binding(int32_t number) { return bindings_[static_cast<size_t>(number - 1)]; }

    // The first binding fixes the array size and makes the status array.
    void startArrays(int32_t arraySize);
    void markBound(int32_t number);

    SQLUSMALLINT* statuses() { return statuses_.data(); }
    SQLUSMALLINT status(int32_t row) const { return statuses_[static_cast<size_t>(row)]; }
    SQLULEN* rowsProcessed() { return &rowsProcessed_; }
    SQLULEN processed() const { return rowsProcessed_; }

    // Before an execution of rows rows: every status is marked as not reported yet.
    void beginExecution(int32_t rows);
    // After it: statuses that the driver did not fill (the SQLite driver fills none) are
    // settled from its processed count: rows before it were written, the rest were not.
    void settleStatuses();
    // The rows whose statuses tell the outcome of the last execution.
    int32_t rowsToInspect() const;

    // Takes the caller's current lengths and indicators for the first rows rows.
    void copyCallerLengths(int32_t rows);

private:
    std::vector<ColumnDescription> descriptions_;
    std::vector<ParameterBinding> bindings_;
    int32_t boundCount_ = 0;
    int32_t arraySize_ = 0;
    std::vector<SQLUSMALLINT> statuses_;
    SQLULEN rowsProcessed_ = 0;
    int32_t rowsExecuted_ = 0;
    bool statusesFromDriver_ = true;
};

}  // namespace vumo
