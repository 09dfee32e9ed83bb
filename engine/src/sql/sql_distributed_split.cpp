/*
 * Rewrites one statement that reads and writes different databases as a read statement and a
 * parameterised write statement. Inserts carry a marker for the values; updates and deletes name
 * their "?" parameters column by column, in the same order as the select list of the read. That
 * order is the contract between the two texts: a row read can be bound to the write from left to
 * right. Statements that lack a needed clause raise an engine error.
 */
#include "sql/sql_distributed_split.h"

#include "sql/select_lists.h"
#include "sql/sql_clauses.h"
#include "zelk/blank_trimming.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_keyword_search.h"
#include "zelk/sql_lists.h"

#include "automation/vb_text.h"

namespace zelk {

using automation::MidB;

std::string MakeValuesPlaceholders(std::string_view) {
    // Every select list, "*" ones included, gets the marker: the writer counts the columns of
    // the read statement itself, which a count of commas in the list could not give for "*".
    return " values()";
}

// The statement is cut at "into" and resumed at "from". In "select a into t from r" these are at
// 10 and 17, so "select a " and "from r" join with the blank already in place. A zero position
// means that no complete "into ... from" was found.
void SplitSelectInto(std::string_view statement, std::string& select, std::string& insert, std::string& table) {
    std::size_t into = 0, from = 0;
    const std::string target = ExtractTargetTable(statement, into, from);
    if (into == 0) RaiseEngineError(46);
    select = std::string(statement.substr(0, into - 1)) + MidB(statement, from);
    insert = "insert into " + target + " " + MakeValuesPlaceholders(select);
    table = target;
}

void SplitInsertSelect(std::string_view statement, std::string& select, std::string& insert, std::string& table) {
    std::size_t into = 0, end = 0;
    const std::string target = ExtractTargetTable(statement, into, end);
    std::size_t s = FindSqlKeyword(1, statement, "select");
    // Returning before the first assignment is what leaves the outputs unchanged.
    if (s == 0) return;
    select = MidB(statement, s);
    insert = "insert into " + target + MakeValuesPlaceholders(select);
    table = target;
}

namespace {

// The part of the target list ("[a].t x, [b].u y") whose alias is the given one (compared
// without regard to case), else the last part.
std::string tablePartOf(const std::string& target, const std::string& alias) {
    const std::vector<std::string> parts = SplitList(target, ",");
    for (const std::string& part : parts)
        if (automation::equalsNoCase(SelectItemName(part), alias)) return part;
    return parts.back();
}

// The set columns without their "alias." prefix; all must carry the same alias.
std::vector<std::string> unprefixedColumns(const std::string& columns, const std::string& alias) {
    std::vector<std::string> names;
    for (const std::string& column : SplitList(columns, ",")) {
        if (column.find('.') == std::string::npos) RaiseEngineError(48);
        if (!column.starts_with(alias + ".")) RaiseTextError("only one table can be updated");
        names.push_back(column.substr(alias.size() + 1));
    }
    return names;
}

}  // namespace

void SplitDistributedUpdate(std::string_view statement, std::string& select, std::string& update, std::string& table,
                            std::vector<std::string>* keys) {
    std::size_t a = 0, b = 0;
    const std::string target = ExtractTargetTable(statement, a, b);

    std::size_t setPos = FindSqlKeyword(1, statement, "set");
    // The assignments end at a "from" after "set", else at "where", else at the end of the text. A
    // missing "where" is reported only further down, after the column prefixes have been checked.
    const char* setEnd = setPos != 0 && FindSqlKeyword(setPos, statement, "from") != 0 ? "from" : "where";
    if (FindSqlKeyword(1, statement, "where") == 0 && std::string_view(setEnd) == "where") setEnd = "";
    const std::string setText = ExtractClause(statement, "set", setEnd, a, b);

    std::string columns, values;
    SplitSetClause(setText, columns, values);
    std::size_t dot = columns.find('.');
    if (dot == std::string::npos) RaiseEngineError(48);
    // The first assigned column decides which table is updated; unprefixedColumns then holds the
    // others to the same alias.
    const std::string alias = TrimBlankChars(std::string_view(columns).substr(0, dot));

    const std::string tablePart = tablePartOf(target, alias);
    const std::size_t where = FindSqlKeyword(1, statement, "where");
    const std::vector<std::string> names = unprefixedColumns(columns, alias);
    if (where == 0) RaiseEngineError(46);
    // Keys are the updated table's columns named from "where" on, each taken once.
    const std::vector<std::string> keyNames = SplitList(CollectTableColumns(statement, alias, where), ",");

    // Values come first and keys second, matching the update below, where the "set" parameters
    // precede those of its "where". Changing one order without the other would bind values to the
    // wrong columns. Starting at where - 1 takes along the blank before the keyword.
    select = "select " + values + ", " + FillListTemplate(alias + ".$1", keyNames, ", ") + " from " + target +
             MidB(statement, where - 1);
    // Cutting at the first blank drops the alias, so "[a].t x" gives "[a].t"; with no blank the
    // whole part is used.
    const std::size_t blank = tablePart.find(' ');
    update = "update " + tablePart.substr(0, blank) + " set " + FillListTemplate("$1=?", names, ", ") + " where " +
             FillListTemplate("$1=?", keyNames, " and ");
    table = tablePart;
    if (keys) *keys = keyNames;
}

namespace {

struct DeleteTarget {
    std::string table;        // after "]." up to the first blank
    std::string correlation;  // the rest, without a leading "as "
};

// DistributedDeleteTarget has already made sure that "]." is present, so the find cannot fail. For
// "[a].t as x" the table starts at index 4 and the blank is at 5, which gives table "t" and, once
// "as " is removed, correlation "x".
DeleteTarget deleteTargetParts(std::string_view statement) {
    const std::string from = DistributedDeleteTarget(statement);
    const std::size_t afterAlias = from.find("].") + 2;
    const std::size_t blank = from.find(' ', afterAlias);
    DeleteTarget target{from.substr(afterAlias, blank == std::string::npos ? std::string::npos : blank - afterAlias),
                        blank == std::string::npos ? std::string() : TrimBlankChars(from.substr(blank + 1))};
    if (target.correlation.size() > 3 && automation::equalsNoCase(target.correlation.substr(0, 3), "as "))
        target.correlation = TrimBlankChars(target.correlation.substr(3));
    return target;
}

}  // namespace

std::string DistributedDeleteTarget(std::string_view statement) {
    // The WHERE must be the DELETE's own: one inside a subquery of its FROM leaves the
    // DELETE without any and would have it empty the whole table.
    const std::string text(statement);
    const std::size_t from = TopLevelKeyword(text, "from", 1);
    const std::size_t where = from == 0 ? 0 : TopLevelKeyword(text, "where", from + 4);
    if (where == 0) RaiseEngineError(53);
    // The index from + 3 is the character after "from", and the length stops just before "where".
    // In "delete from [a].t x where ..." the positions are 8 and 21, so nine characters from index
    // 11 trim to "[a].t x".
    const std::string target = TrimBlankChars(text.substr(from + 3, where - from - 4));
    if (!target.starts_with("[") || target.find("].") == std::string::npos) RaiseEngineError(53);
    return target;
}

void SplitDistributedDelete(std::string_view statement, std::string& select, std::string& remove) {
    const DeleteTarget target = deleteTargetParts(statement);
    const std::size_t exists = FindSqlKeyword(1, statement, "exists");
    if (exists == 0) RaiseEngineError(53);
    // Only text from "exists" on is scanned, so conditions before it add no keys. The correlation
    // name takes precedence over the table name as the qualifier.
    const std::vector<std::string> keys =
        CollectQualifiedColumns(statement, target.correlation.empty() ? target.table : target.correlation, exists);
    if (keys.empty()) RaiseEngineError(53);
    select = "select " + automation::Join(keys, ", ") + " " + MidB(statement, FindSqlKeyword(1, statement, "from"));
    // Both statements list the same keys in the same order, so a row read supplies the parameters
    // directly. The table stands here without its "[a]." prefix.
    remove = "delete from " + target.table + " where " + FillListTemplate("$1=?", keys, " and ");
}

}  // namespace zelk
