#pragma once
// Writes by their route: on one alias, in the application database with external references,
// row by row from a read statement into a parameterised write, or through the native
// library's transfer from a read statement on one engine into a write statement on another.

#include "routing/statement_classifier.h"

#include <cstdint>
#include <string>

namespace zelk {

class StatementExecutors;
class Tarnwick;

class WriteDispatch {
public:
    WriteDispatch(Tarnwick& engine, StatementExecutors& executors) : engine_(engine), executors_(executors) {}

    // The rows affected (0 for a route that writes nothing).
    std::int32_t DispatchWrite(const ClassifiedStatement& statement);

    // Moves the rows of readStatement into writeStatement on the target alias through the
    // native library and logs the counts; a write statement holding "values()" gets one "?"
    // per column read. The rows written.
    std::int32_t FastTransferRows(std::string& writeStatement, std::string& readStatement, const std::string& target);

private:
    std::int32_t updateRowByRow(const ClassifiedStatement& statement, const std::string& targetAlias);
    void fillValuesMarker(std::string& writeStatement, const std::string& readStatement, std::int32_t columns);
    std::int32_t columnCount(const std::string& readStatement);

    Tarnwick& engine_;
    StatementExecutors& executors_;
};

}  // namespace zelk
