#include "routing/distributed_blob_update.h"

#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "base/engine_services.h"
#include "facade/alias_registry.h"
#include "routing/parameterised_update.h"
#include "routing/statement_executors.h"
#include "sql/literal_placeholders.h"
#include "sql/sql_clauses.h"
#include "storage/result_helpers.h"
#include "zelk/blank_trimming.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_alias_prefixes.h"
#include "zelk/sql_keyword_search.h"
#include "zelk/sql_lists.h"

#include <vector>

namespace zelk {
namespace {

struct UpdateClauses {
    std::vector<std::string> tables;  // "[a].ORDERS o", "[b].NEWORD n"
    std::string tableList;            // as written
    std::string assignments;
    std::size_t where = 0;
};

std::vector<std::string> trimmedItems(const std::string& list) {
    std::vector<std::string> items = SplitList(list, ",");
    for (std::string& item : items) item = TrimBlankChars(item);
    return items;
}

// A FROM after WHERE belongs to a subquery of the condition, not to the table list.
UpdateClauses updateClauses(const std::string& text) {
    UpdateClauses clauses;
    clauses.where = FindSqlKeyword(1, text, "where");
    if (clauses.where == 0) RaiseEngineError(46);
    std::size_t from = FindSqlKeyword(1, text, "from");
    if (from > clauses.where) from = 0;
    const std::size_t set = FindSqlKeyword(1, text, "set");
    std::size_t start = 0, end = 0;
    clauses.tableList =
        from != 0 ? ExtractClause(text, "from", "where", start, end) : ExtractClause(text, "update", "set", start, end);
    clauses.assignments = from != 0 && set < from ? ExtractClause(text, "set", "from", start, end)
                                                  : ExtractClause(text, "set", "where", start, end);
    clauses.tables = trimmedItems(clauses.tableList);
    if (clauses.tables.size() < 2) RaiseEngineError(46);
    return clauses;
}

// "o.qty" gives "o"; a column without qualifier raises engine message 48.
std::string qualifierOf(const std::string& column) {
    const std::size_t dot = column.find('.');
    if (dot == std::string::npos) RaiseEngineError(48);
    return TrimBlankChars(column.substr(0, dot));
}

std::size_t targetIndex(const std::vector<std::string>& tables, const std::string& qualifier) {
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (automation::equalsNoCase(SelectItemName(tables[i]), qualifier)) return i;
    return tables.size() - 1;
}

void requireSourceValues(const std::vector<std::string>& values, const std::string& sourceName) {
    for (const std::string& value : values) {
        const std::size_t dot = value.find('.');
        if (dot != std::string::npos && !automation::equalsNoCase(TrimBlankChars(value.substr(0, dot)), sourceName))
            RaiseTextError("Not currently supported");
    }
}

std::vector<std::string> targetColumnNames(const std::vector<std::string>& columns, const std::string& qualifier) {
    std::vector<std::string> names;
    for (const std::string& column : columns) {
        if (!automation::equalsNoCase(qualifierOf(column), qualifier)) RaiseTextError("only one table can be updated");
        names.push_back(TrimBlankChars(column.substr(column.find('.') + 1)));
    }
    return names;
}

std::string tableOfItem(const std::string& item) { return item.substr(0, item.find_first_of(" \t\r\n")); }

}  // namespace

KeyedUpdatePlan PlanKeyedUpdate(std::string_view statement) {
    std::string text = TrimBlankChars(statement);
    const ProtectedLiterals literals = ProtectedLiterals::Protect(text);
    if (CollectAliasReferences(text).size() >= 3) RaiseEngineError(57);

    const UpdateClauses clauses = updateClauses(text);
    std::string columnText, valueText;
    SplitSetClause(clauses.assignments, columnText, valueText);
    const std::vector<std::string> columns = trimmedItems(columnText);
    const std::vector<std::string> values = trimmedItems(valueText);
    const std::string targetQualifier = qualifierOf(columns.front());
    const std::size_t target = targetIndex(clauses.tables, targetQualifier);
    const std::size_t source = target == 0 ? 1 : 0;
    const std::string sourceName = SelectItemName(clauses.tables[source]);
    requireSourceValues(values, sourceName);
    const std::vector<std::string> targetColumns = targetColumnNames(columns, targetQualifier);

    const std::vector<std::string> targetKeys = CollectQualifiedColumns(text, targetQualifier, clauses.where);
    const std::vector<std::string> sourceKeys = CollectQualifiedColumns(text, sourceName, clauses.where);
    if (targetKeys.empty() || sourceKeys.empty()) RaiseEngineError(46);

    KeyedUpdatePlan plan;
    plan.keyPairQuery = "select " + JoinPrefixed(targetKeys, targetQualifier + ".") + ", " +
                        JoinPrefixed(sourceKeys, sourceName + ".") + " from " + clauses.tableList +
                        automation::MidB(text, clauses.where - 1);
    plan.sourceRowQuery = "select " + automation::Join(values, ", ") + " from " + clauses.tables[source] + " where " +
                          FillListTemplate("$1=?", sourceKeys, " and ");
    plan.targetUpdate = "update " + tableOfItem(clauses.tables[target]) + " set " +
                        FillListTemplate("$1=?", targetColumns, ", ") + " where " +
                        FillListTemplate("$1=?", targetKeys, " and ");
    for (std::string* part : {&plan.keyPairQuery, &plan.sourceRowQuery, &plan.targetUpdate}) literals.Restore(*part);
    plan.sourceAlias = ExtractAliasName(clauses.tables[source]);
    plan.targetAlias = ExtractAliasName(clauses.tables[target]);
    plan.sourceKeys = sourceKeys;
    plan.targetKeys = targetKeys;
    return plan;
}

std::int32_t WriteBlobDistributedUpdate(AliasLookup& aliases, StatementRunner& runner, EngineLog& log,
                                        const std::string& statement) {
    const KeyedUpdatePlan plan = PlanKeyedUpdate(statement);
    const ConnectionStatement source = OnAliasConnection(aliases, runner, plan.sourceAlias, plan.sourceRowQuery);
    const ConnectionStatement target = OnAliasConnection(aliases, runner, plan.targetAlias, plan.targetUpdate);
    const OpenRowset keyPairs(runner.OpenQueryCursor(plan.keyPairQuery));
    if (!keyPairs || keyPairs->state() != ado::adStateOpen) return 0;
    return ApplyKeyedUpdates(log, *keyPairs, source.connection, target.connection, source.sql, target.sql,
                             plan.sourceKeys, plan.targetKeys);
}

}  // namespace zelk
