#pragma once
// Writes by their route: on one alias, in the application database with external references,
// row by row from a read statement into a parameterised write, or through the native
// library's transfer from a read statement on one engine into a write statement on another.

#include "routing/link_statements.h"
#include "routing/statement_classifier.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zelk {

class StatementExecutors;
class AliasLookup;
class EngineLog;
class StatementRunner;
class VumoLink;

// Replaces the first "values()" of the write statement by one "?" per column of the read
// statement: columns of them, or as many as a probe of the read statement gives when columns
// is negative. A write statement without the marker stays as it is.
void FillValuesMarker(StatementRunner& runner, std::string& writeStatement, const std::string& readStatement,
                      std::int32_t columns = -1);

// The two sides of a transfer through the native library, each with its link and its
// statement as that link runs it (references it names reachable while this lives). The links
// are held for as long as the sides live, also when their alias meanwhile replaced a link that
// lost its session: the transfer then fails on the link it was prepared for.
struct NativeTransferSides {
    std::shared_ptr<VumoLink> readLink;
    LinkStatement read;
    std::shared_ptr<VumoLink> writeLink;
    LinkStatement write;
};

// The sides of a transfer of readStatement's rows into writeStatement on the target alias (a
// write statement holding "values()" gets one "?" per column read first).
NativeTransferSides PrepareNativeTransfer(AliasLookup& aliases, StatementRunner& runner, std::string& writeStatement,
                                          const std::string& readStatement, const std::string& target);

class WriteDispatch {
public:
    WriteDispatch(AliasLookup& aliases, StatementRunner& runner, EngineLog& log, StatementExecutors& executors)
        : aliases_(aliases), runner_(runner), log_(log), executors_(executors) {}

    // The rows affected (0 for a route that writes nothing).
    std::int32_t DispatchWrite(const ClassifiedStatement& statement);

    // Moves the rows of readStatement into writeStatement on the target alias through the
    // native library and logs the counts; a write statement holding "values()" gets one "?"
    // per column read. The rows written.
    std::int32_t FastTransferRows(std::string& writeStatement, std::string& readStatement, const std::string& target);

private:
    std::int32_t updateRowByRow(const ClassifiedStatement& statement, const std::string& targetAlias);

    AliasLookup& aliases_;
    StatementRunner& runner_;
    EngineLog& log_;
    StatementExecutors& executors_;
};

}  // namespace zelk
