#pragma once
// One step of a synchronisation that moves rows through the native library: from a read
// statement on the source into a parameterised write statement on the target (all rows read,
// or only those whose keys a control statement of the application database lists), with its
// counts written to the engine's log and, for a relocation, the moved rows removed from the
// source when nothing failed. Each side is reached through the native link that serves it:
// its alias's own, or the application database's for a file that the desktop database
// reaches.

#include "sql/sql_dialect.h"

#include <cstdint>
#include <string>

namespace zelk {

class AliasLookup;
class EngineLog;
class StatementRunner;

struct NativeTransferStatements {
    std::string verb;     // "Insert" or "Update": the log line before the step; any other: none
    std::string read;     // on the source; with a control statement, one "?" per source key
    std::string write;    // parameterised, on the target; the read's columns feed its markers
    std::string removal;  // on the source, once every row was written; "" for none
    std::string control;  // key rows on the application database's native link; "" for all rows
};

struct TransferCounts {
    std::int64_t ok = 0;   // rows written by this step
    std::int64_t bad = 0;  // in: rows an earlier step of the operation failed; out: this step's
};

class NativeTransfer {
public:
    NativeTransfer(AliasLookup& aliases, StatementRunner& runner, EngineLog& log)
        : aliases_(aliases), runner_(runner), log_(log) {}

    // The statements are expanded and still name their tables as "[alias].table". Every
    // failure is raised with its number and source and "Transfer data failed. " before its
    // description; rows written before it stay written, counted in counts and told in the log,
    // and nothing is removed. Rows the
    // target refuses are counted and logged by the native library, and block the removal.
    void Run(const NativeTransferStatements& statements, const std::string& sourceTable, const std::string& targetTable,
             TransferCounts& counts);

    // The SQL of the engine that the removal statement for this source runs on.
    SqlDialect SourceDialect(const std::string& sourceTable);

private:
    AliasLookup& aliases_;
    StatementRunner& runner_;
    EngineLog& log_;
};

}  // namespace zelk
