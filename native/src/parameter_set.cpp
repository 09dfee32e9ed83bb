/*
 * Keeps the bindings and row statuses of array executions. An execution runs between
 * beginExecution, which marks the statuses, and settleStatuses, which replaces the marks still
 * there; rowsToInspect relies on both.
 */
#include "parameter_set.h"

#include <algorithm>

namespace vumo {

std::optional<ParameterType> parameterTypeOfWord(std::string_view word) {
    if (word == "integer") return ParameterType{5, SQL_C_SSHORT, false};
    if (word == "long") return ParameterType{4, SQL_C_SLONG, false};
    if (word == "double") return ParameterType{8, SQL_C_DOUBLE, false};
    if (word == "timestamp") return ParameterType{11, SQL_C_TIMESTAMP, false};
    if (word == "char") return ParameterType{1, SQL_C_CHAR, true};
    if (word == "bigint") return ParameterType{-5, SQL_C_SBIGINT, false};
    return std::nullopt;
}

ParameterSet::ParameterSet(std::vector<ColumnDescription> descriptions)
    : descriptions_(std::move(descriptions)), bindings_(descriptions_.size()) {}

void ParameterSet::startArrays(int32_t arraySize) {
    arraySize_ = arraySize;
    statuses_.assign(static_cast<size_t>(arraySize), SQL_PARAM_UNUSED);
}

namespace {
// Differs from the ODBC status codes; zero would not do, as it is SQL_PARAM_SUCCESS.
constexpr SQLUSMALLINT kStatusNotReported = 0xffff;
}

void ParameterSet::beginExecution(int32_t rows) {
    rowsExecuted_ = std::min(rows, arraySize_);
    rowsProcessed_ = 0;
    std::fill(statuses_.begin(), statuses_.end(), kStatusNotReported);
}

void ParameterSet::settleStatuses() {
    const auto executed = statuses_.begin() + rowsExecuted_;
    // Must be decided before the loop below overwrites the marks. With 3 rows executed in an array
    // of 5, none reported and 2 processed, this is false and the statuses become two successes and
    // three unused.
    statusesFromDriver_ = std::find(statuses_.begin(), executed, kStatusNotReported) == executed;
    for (size_t row = 0; row < statuses_.size(); ++row) {
        if (statuses_[row] != kStatusNotReported) continue;
        statuses_[row] = row < rowsProcessed_ ? SQL_PARAM_SUCCESS : SQL_PARAM_UNUSED;
    }
}

int32_t ParameterSet::rowsToInspect() const {
    if (!statusesFromDriver_) return rowsExecuted_;
    // A processed count of zero or beyond the array is not usable, so the whole array is
    // inspected.
    const bool counted = rowsProcessed_ > 0 && rowsProcessed_ <= static_cast<SQLULEN>(arraySize_);
    return counted ? static_cast<int32_t>(rowsProcessed_) : arraySize_;
}

void ParameterSet::markBound(int32_t number) {
    binding(number).bound = true;
    // Mark each marker once: complete() compares this count with the number of markers.
    ++boundCount_;
}

void ParameterSet::copyCallerLengths(int32_t rows) {
    for (ParameterBinding& binding : bindings_) {
        if (binding.callerLengths == nullptr) continue;
        const size_t count = static_cast<size_t>(std::min(rows, binding.arraySize));
        for (size_t row = 0; row < count; ++row) binding.lengths[row] = binding.callerLengths[row];
    }
}

}  // namespace vumo
