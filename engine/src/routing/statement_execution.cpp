#include "routing/statement_execution.h"

#include "facade/not_built_yet.h"

namespace zelk {

std::shared_ptr<ado::Recordset> StatementExecution::SQLRead(std::string) { RaiseNotBuiltYet("SQLRead"); }

std::shared_ptr<ado::Recordset> StatementExecution::SQLReadTop(std::string, std::int32_t&) {
    RaiseNotBuiltYet("SQLReadTop");
}

std::int32_t StatementExecution::SQLWrite(std::string, bool) { RaiseNotBuiltYet("SQLWrite"); }

std::shared_ptr<automation::Collection> StatementExecution::SQLExecute(std::string) {
    RaiseNotBuiltYet("SQLExecute");
}

}  // namespace zelk
