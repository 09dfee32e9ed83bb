#pragma once
// Rows of a table or query checked against validation rules: Validate with conditions over
// the row's columns and look-up rules, Validate2 with expressions that may call the user's own
// functions kept in "UserFun.mdb" and report through the value they return.

#include <memory>
#include <string>
#include <vector>

namespace ado {
class Recordset;
}

namespace zelk {

class AliasLookup;
class EngineLog;
class StatementRunner;

class Validation {
public:
    Validation(AliasLookup& aliases, StatementRunner& runner, EngineLog& log)
        : aliases_(aliases), runner_(runner), log_(log) {}

    // The failed rows: their key values and the broken rules as bit masks; the log gets one
    // line per failed row with the messages of its broken rules.
    std::shared_ptr<ado::Recordset> Validate(const std::string& TableOrQuery, const std::string& keyFields,
                                             const std::vector<std::string>& rules,
                                             std::vector<std::string>& errMessages, std::string& logMessage);
    // The failed rows whole; the log gets one line per broken rule of each failed row.
    std::shared_ptr<ado::Recordset> Validate2(const std::string& tableName, const std::string& keyFields,
                                              const std::vector<std::string>& rules, std::string& errLogBuffer);

private:
    AliasLookup& aliases_;
    StatementRunner& runner_;
    EngineLog& log_;
};

}  // namespace zelk
