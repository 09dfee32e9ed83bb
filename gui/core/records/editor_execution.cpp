/*
 * Carries a change made in the database over to the editor's local result. PlanDeleteMirror has to
 * run before a DELETE, because its rows cannot be read afterwards; MirrorExecutedStatement runs
 * after the statement and takes the path for its kind. Each path first relies on what the one-row
 * shadow accepts, so that the local result is not touched by a trial. If the shadow refuses, rows
 * read from the database are matched by key, or appended for an INSERT.
 */
#include "core/records/editor_execution.h"

#include "core/records/local_recordset_changes.h"
#include "core/records/statement_read_back.h"

#include "common/helpers/sql_text_helpers.h"

#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "zelk/sql_keyword_search.h"

namespace tarnwick {
namespace {

// The number of local rows that the WHERE text selects as a filter; the filter is removed.
std::int64_t localRowsSelected(ado::Recordset& local, const std::string& where) {
    if (!TryFilter(local, where)) return 0;
    // A recordset that is at both its beginning and its end has no rows, so the count is asked for
    // only when there are some.
    const std::int64_t rows = local.bof() && local.eof() ? 0 : local.recordCount();
    // The callers go on to change the local result, which must not stay narrowed to this filter.
    local.clearFilter();
    return rows;
}

std::string localText(const MirrorTarget& target, const std::string& statement) {
    return LocalStatementText(statement, target.dialect.rules, target.dialect.identifierQuote);
}

std::string quotedName(const MirrorTarget& target, const std::string& name) {
    return QuoteIdentifier(name, target.dialect.identifierQuote, target.dialect.dbmsName);
}

std::vector<std::string> quotedKeys(const MirrorTarget& target) {
    std::vector<std::string> names;
    for (const std::string& key : target.keyFields) names.push_back(quotedName(target, key));
    return names;
}

// For "SET a=2 WHERE a=1" the changed rows no longer have a=1, so reading with the same condition
// after the update would miss them. A column name found anywhere in the condition is enough to
// give up.
bool setsAColumnOfItsCondition(const std::vector<std::string>& names, const std::string& where) {
    for (const std::string& name : names)
        if (zelk::FindSqlKeywordAnyLength(1, where, name) > 0) return true;
    return false;
}

bool mirrorUpdate(const MirrorTarget& target, const std::string& statement, std::int64_t rowsAffected) {
    const std::string local = localText(target, statement);
    std::string where;
    automation::Collection values;
    std::vector<std::string> names;
    ParseUpdateStatement(local, where, values, &names, target.userInterface);
    // Both trials run on the shadow. The statement's own text is used only if its values and its
    // condition are both accepted.
    const bool canSet = SetFieldValues(values, target.shadow);
    const bool canFilter = FilterIsValid(where, target.shadow);
    if (canSet && canFilter) {
        // If the filter finds 3 local rows and the database changed 2, the local comparison is the
        // wider one, and nothing is changed here. Fewer local rows are accepted, as the result may
        // hold only part of the table.
        if (localRowsSelected(target.local, where) > rowsAffected) return false;
        MirrorUpdate(target.local, local, target.userInterface);
        return true;
    }
    if (target.keyFields.empty() || setsAColumnOfItsCondition(names, where)) return false;
    // Built from the statement as executed, not from its local form, since the server reads this
    // query.
    const std::string select =
        BuildReselectQuery(statement, target.table, "update", quotedKeys(target), target.userInterface);
    if (select.empty()) return false;
    const std::shared_ptr<ado::Recordset> rows = target.read(select);
    // The key fields pair the rows; names are the columns that the statement sets.
    UpdateMatchingRows(*rows, target.local, target.keyFields, names);
    rows->close();
    return true;
}

bool mirrorDelete(const MirrorTarget& target, const std::string& statement, std::int64_t rowsAffected,
                  const DeleteMirrorPlan& plan) {
    if (plan.canFilter) {
        const std::string local = localText(target, statement);
        std::string where = local;
        where = CutWhereClause(where);
        if (localRowsSelected(target.local, where) > rowsAffected) return false;
        MirrorDelete(target.local, local);
        return true;
    }
    // Empty when the plan had no query or no keys, or when its read failed.
    if (!plan.deletedRows) return false;
    DeleteMatchingRows(*plan.deletedRows, target.local, target.keyFields);
    plan.deletedRows->close();
    return true;
}

bool mirrorInsert(const MirrorTarget& target, const std::string& statement) {
    const std::string local = localText(target, statement);
    automation::Collection values;
    ParseInsertStatement(local, values, nullptr, target.userInterface);
    if (SetFieldValues(values, target.shadow)) {
        MirrorInsert(target.local, local, target.userInterface);
        return true;
    }
    if (target.keyFields.empty()) return false;
    // the key values as the statement wrote them, for the server to read
    automation::Collection asRead;
    // The statement is parsed again in its original form. Only the written texts are used below;
    // the values as read are not.
    automation::Collection written;
    ParseInsertStatement(statement, asRead, &written, target.userInterface);
    std::vector<std::string> conditions;
    // A key id written as 7 gives the condition id=7, with the name quoted where the dialect needs
    // it.
    for (const std::string& key : target.keyFields)
        conditions.push_back(quotedName(target, key) + "=" + written.item(key).toString());
    const std::string select = BuildReselectQuery(statement, target.table, "insert", conditions, target.userInterface);
    if (select.empty()) return false;
    const std::shared_ptr<ado::Recordset> rows = target.read(select);
    AppendAllRows(*rows, target.local);
    rows->close();
    return true;
}

}  // namespace

// Blanks in front are trimmed first, so " delete from t" gives "DELETE". Without a blank, find
// returns npos and the whole text is the kind.
std::string StatementKind(const std::string& statement) {
    const std::string trimmed = automation::Trim(statement);
    return automation::UCase(trimmed.substr(0, trimmed.find(' ')));
}

DeleteMirrorPlan PlanDeleteMirror(const MirrorTarget& target, const std::string& statement) {
    DeleteMirrorPlan plan;
    std::string select;
    plan.canFilter = PrepareDeleteMirror(target.shadow, statement, localText(target, statement), target.table,
                                         quotedKeys(target), select);
    // Rows are read only when the filter cannot serve, and only if there are keys to match them by
    // later.
    if (plan.canFilter || select.empty() || target.keyFields.empty()) return plan;
    // A failed read is swallowed so that it does not keep the caller from running the DELETE; only
    // its display is lost.
    try {
        plan.deletedRows = target.read(select);
    } catch (const std::exception&) {
        plan.deletedRows.reset();  // the delete is then not shown
    }
    return plan;
}

bool MirrorExecutedStatement(const MirrorTarget& target, const std::string& kind, const std::string& statement,
                             std::int64_t rowsAffected, const DeleteMirrorPlan& plan) {
    // The comparison is by exact upper-case text, as StatementKind returns it. The plan matters to
    // DELETE alone.
    if (kind == "UPDATE") return mirrorUpdate(target, statement, rowsAffected);
    if (kind == "DELETE") return mirrorDelete(target, statement, rowsAffected, plan);
    if (kind == "INSERT") return mirrorInsert(target, statement);
    return false;
}

}  // namespace tarnwick
