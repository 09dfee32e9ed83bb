/*
 * Decides where a statement runs from the number of aliases it refers to: one, several, or none,
 * in which case the prefix must name one. ClassifyStatement hides the literals, collects the
 * references, and lets one of three functions fill the shared ClassifiedStatement with route,
 * target and any read and write parts. The literals are put back last, so the splitting and
 * keyword searches in between work on text without quoted content.
 */
#include "routing/statement_classifier.h"

#include "aliases/db_alias.h"
#include "facade/alias_registry.h"
#include "sql/literal_placeholders.h"
#include "sql/sql_distributed_split.h"
#include "sql/sql_statement_kinds.h"
#include "sql/table_qualification.h"
#include "zelk/blank_trimming.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_alias_prefixes.h"
#include "zelk/sql_keyword_search.h"

#include <vector>

namespace zelk {
namespace {

// The channel type of a registered alias. An alias that names neither a database nor a data
// source (kind 0) is refused: its statement would otherwise run on the application
// database's own tables.
std::int32_t kindOf(const AliasRegistry& aliases, const std::string& name) {
    const std::int32_t kind = aliases.Get(name)->ChannelType();
    if (kind == kChannelUnknown) RaiseEngineError(36);
    return kind;
}

StatementRoute oneAliasRoute(std::int32_t kind) {
    if (kind == kChannelJet) return kRouteJetAlias;
    if (kind == kChannelOdbc) return kRouteOdbcAlias;
    return kRouteApplicationDatabase;  // a file alias, through its external reference
}

// "create table T as select L from R" -> "select L into T from R".
std::string createAsToSelectInto(const std::string& text) {
    const std::size_t table = FindSqlKeyword(7, text, "table");
    const std::size_t select = FindSqlKeyword(18, text, "select");
    const std::size_t as = FindSqlKeyword(13, text, "as");
    // Keyword positions count from 1, and 0 means not found. An "as" standing before "table" is
    // refused too, since the name is cut from between them.
    if (table == 0 || select == 0 || as == 0 || as < table) RaiseEngineError(46);
    const std::string selectText = text.substr(select - 1);
    // In "create table T as select L from R", table is 8 and as is 16, so three characters are
    // taken from offset 12: " T ", trimmed to "T".
    const std::string newTable = TrimBlankChars(text.substr(table + 4, as - table - 5));
    const std::size_t from = FindSqlKeyword(9, selectText, "from");
    if (from == 0) RaiseEngineError(46);
    return selectText.substr(0, from - 1) + " into " + newTable + " " + selectText.substr(from - 1);
}

void classifySelectInto(const AliasRegistry& aliases, ClassifiedStatement& c) {
    std::string table;
    SplitSelectInto(c.statement, c.readPart, c.writePart, table);
    const std::string targetAlias = ExtractAliasName(table);
    if (targetAlias.empty()) RaiseEngineError(51);
    // Keeps the whole "[alias].table" here, unlike a distributed write, whose target is the alias
    // name alone.
    c.target = table;
    switch (kindOf(aliases, targetAlias)) {
    case kChannelJet: c.route = kRouteSelectIntoJet; break;
    case kChannelFile: c.route = kRouteSelectIntoFile; break;
    // Only the ODBC route has the references removed from its write part; the other two keep them.
    default: c.route = kRouteSelectIntoOdbc; RemoveAliasReferences(c.writePart, targetAlias);
    }
}

void classifyDistributedWrite(const AliasRegistry& aliases, ClassifiedStatement& c) {
    c.mode = "W";
    std::string table;
    bool isDelete = false;
    if (StartsWithWord(c.statement, "insert")) {
        SplitInsertSelect(c.statement, c.readPart, c.writePart, table);
    } else if (StartsWithWord(c.statement, "update")) {
        SplitDistributedUpdate(c.statement, c.readPart, c.writePart, table, &c.writeKeys);
    } else if (StartsWithWord(c.statement, "delete")) {
        // A delete only has its target read at this point. For desktop-database and file targets
        // it is never split, so readPart and writePart stay empty, which SQLWrite tests before
        // forcing a route.
        table = DistributedDeleteTarget(c.statement);
        isDelete = true;
    } else {
        RaiseEngineError(46);
    }
    if (table.empty()) RaiseEngineError(46);
    const std::string targetAlias = ExtractAliasName(table);
    const std::int32_t kind = kindOf(aliases, targetAlias);
    c.target = targetAlias;
    switch (kind) {
    case kChannelJet: c.route = kRouteWriteIntoJet; break;
    case kChannelFile: c.route = kRouteWriteIntoFile; break;
    default:
        c.route = kRouteWriteIntoOdbc;
        // The split has to come first, as it produces the writePart from which the references are
        // then removed.
        if (isDelete) SplitDistributedDelete(c.statement, c.readPart, c.writePart);
        RemoveAliasReferences(c.writePart, targetAlias);
    }
}

void classifyDistributed(const AliasRegistry& aliases, const std::string& prefix, ClassifiedStatement& c) {
    if (!prefix.empty()) RaiseEngineError(28);
    // Rewritten before the tests below, so that a "create table ... as select" goes on as a SELECT
    // INTO.
    if (StartsWithWord(c.statement, "create")) c.statement = createAsToSelectInto(c.statement);
    if (!StartsWithWord(c.statement, "select")) {
        classifyDistributedWrite(aliases, c);
    } else if (FindSqlKeyword(6, c.statement, "into") == 0) {
        c.mode = "R";
        c.route = kRouteDistributedRead;
    } else {
        classifySelectInto(aliases, c);
    }
}

void classifyOneAlias(const AliasRegistry& aliases, const std::string& alias, const std::string& prefix,
                      ClassifiedStatement& c) {
    // A prefix beside references is accepted only if it names the same alias.
    if (!prefix.empty() && prefix != alias) RaiseEngineError(28);
    c.target = alias;
    c.statement = StripAliasPrefix(c.statement);
    const std::int32_t kind = kindOf(aliases, alias);
    // A file alias keeps its references: its statement runs in the application database, where
    // FormatQuery turns them into the external reference.
    if (kind != kChannelFile) RemoveAliasReferences(c.statement, alias);
    c.route = oneAliasRoute(kind);
}

void classifyByPrefix(const AliasRegistry& aliases, const std::string& prefix, ClassifiedStatement& c) {
    if (prefix.empty()) RaiseEngineError(28);
    const std::int32_t kind = kindOf(aliases, prefix);
    c.statement = StripAliasPrefix(c.statement);
    if (c.statement.empty()) RaiseEngineError(28);
    // Without references in the text, FormatQuery would have nothing to rewrite, so a file alias
    // is added to the table names here.
    if (kind == kChannelFile) AddAliasToTables(c.statement, prefix);
    c.target = prefix;
    c.route = oneAliasRoute(kind);
}

}  // namespace

ClassifiedStatement ClassifyStatement(const AliasRegistry& aliases, std::string_view statement, std::string_view mode) {
    ClassifiedStatement c;
    c.mode = mode;
    c.statement = TrimBlankChars(statement);
    ProtectedLiterals literals;
    std::vector<std::string> named;
    // A stored program's body is the server's own text, taken whole.
    if (!IsStoredProgramDdl(c.statement)) {
        literals = ProtectedLiterals::Protect(c.statement);
        named = CollectAliasReferences(c.statement);
        // Called only for the error it raises on a name that is not registered; the result is not
        // used. This way a bad name is refused before any splitting.
        for (const std::string& name : named) aliases.Get(name);
    }
    // For stored program text named is still empty, so such a statement needs a prefix.
    const std::string prefix = AliasPrefixOf(c.statement);
    if (named.size() == 1)
        classifyOneAlias(aliases, named.front(), prefix, c);
    else if (named.size() > 1)
        classifyDistributed(aliases, prefix, c);
    else
        classifyByPrefix(aliases, prefix, c);
    // The parts were cut from the protected text, so any of them may carry placeholders.
    for (std::string* text : {&c.statement, &c.readPart, &c.writePart, &c.target}) literals.Restore(*text);
    return c;
}

}  // namespace zelk
