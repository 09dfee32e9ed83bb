#pragma once
// The SQL entry points of the engine: each statement is classified by the aliases it names
// and run where its route sends it, coming back as client-side recordsets, row counts or
// collections of both.

#include "routing/statement_executors.h"
#include "routing/write_dispatch.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ado {
class Recordset;
}
namespace automation {
class Collection;
}

namespace zelk {

class AliasLookup;
class EngineLog;
class StatementRunner;

class StatementExecution {
public:
    StatementExecution(AliasLookup& aliases, StatementRunner& runner, EngineLog& log)
        : aliases_(aliases), executors_(aliases, runner), writes_(aliases, runner, log, executors_) {}

    // A copy of the rows on its first row; none for a statement that is not a read.
    std::shared_ptr<ado::Recordset> SQLRead(std::string query);
    // At most RowMax rows (0: none, negative: all; through a native link 0 reads all).
    std::shared_ptr<ado::Recordset> SQLReadTop(std::string query, std::int32_t& RowMax);
    // force: True takes the cross-engine write route.
    std::int32_t SQLWrite(std::string query, bool force);
    std::shared_ptr<automation::Collection> SQLExecute(std::string query);

    // The result of a routed read as the engine ran it, not copied; none for another route.
    std::shared_ptr<ado::Recordset> OpenQueryCursor(const std::string& statement);
    // A copy of the result of the statement run in the application database with its alias
    // references made external, without routing.
    std::shared_ptr<ado::Recordset> ReadAppDbQuery(std::string statement);
    // The same result as it was read, not copied: it stays tied to the shared connection.
    std::shared_ptr<ado::Recordset> ExecuteOnAppDb(std::string statement);
    std::int32_t FastTransferRows(std::string& writeStatement, std::string& readStatement, const std::string& target) {
        return writes_.FastTransferRows(writeStatement, readStatement, target);
    }

private:
    std::shared_ptr<ado::Recordset> readRouted(const std::string& query, std::int32_t rowMax);

    AliasLookup& aliases_;
    StatementExecutors executors_;
    WriteDispatch writes_;
};

}  // namespace zelk
