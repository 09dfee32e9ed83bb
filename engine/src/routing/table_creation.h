#pragma once
// Tables made on one alias from the result of a query on any alias (or several), filled with
// the query's rows, and the removal of long columns from such a copy.

#include <cstdint>
#include <string>

namespace automation {
class Variant;
}

namespace zelk {

class AliasLookup;
class EngineLog;
class StatementRunner;

class TableCreation {
public:
    TableCreation(AliasLookup& aliases, StatementRunner& runner, EngineLog& log)
        : aliases_(aliases), runner_(runner), log_(log) {}

    // tableName is "[alias].table". msg, when given, receives the long columns left out.
    void CreateTableAs(const std::string& tableName, std::string& query, automation::Variant* msg);
    // Drops the long columns of the read query qryR from it and names the target's matching
    // columns in the write text qryW ("INSERT INTO [alias].table"); msg gets their names.
    void RemoveLongField(std::string& qryR, std::string& qryW, automation::Variant& msg);
    // Creates the empty table from the fields of the query's result in the target's own
    // types; the number of fields.
    std::int32_t CreateTableFromQuery(const std::string& query, const std::string& tableName);

private:
    void createTableBySelectInto(const std::string& tableName, std::string& query);
    bool hasLongField(const std::string& query);
    void createTable(const std::string& tableName, const std::string& query, std::int32_t targetKind);
    // "[alias].name" with the name quoted where the target needs it.
    std::string writtenTableName(const std::string& tableName, const std::string& targetAlias);
    void runCreateTable(const std::string& text, const std::string& targetAlias);

    AliasLookup& aliases_;
    StatementRunner& runner_;
    EngineLog& log_;
};

}  // namespace zelk
