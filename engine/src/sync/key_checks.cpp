/*
 * Checks keys by building one SELECT that finds the offending key values and running it through
 * the statement runner. Both public checks parse their definitions, verify the names, build the
 * statement and hand it to runCheck, where an empty result means that the check passed.
 */
#include "sync/key_checks.h"

#include "ado/recordset.h"
#include "base/engine_services.h"
#include "facade/alias_registry.h"
#include "storage/result_helpers.h"
#include "sync/sync_statements.h"
#include "zelk/blank_trimming.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_lists.h"
#include "zelk/text_values.h"

namespace zelk {

namespace statements = sync_statements;

KeyCheckDefinition ParseKeyCheckDefinition(std::string_view text) {
    const std::size_t open = text.find('(');
    const std::size_t close = text.find(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) RaiseEngineError(41);
    // The key list ends at the first ")", so a filter may have parentheses of its own: "T(a, b) on
    // f(x) = 1" gives table T, keys a and b, and filter "f(x) = 1".
    KeyCheckDefinition definition{
        TrimBlankChars(text.substr(0, open)), SplitList(text.substr(open + 1, close - open - 1), ","), {}};
    const std::string rest = TrimBlankChars(text.substr(close + 1));
    if (rest.empty()) return definition;
    // The rest is already trimmed, so a bare "on" has 2 characters and raises, as does "only x",
    // whose third character is no blank.
    if (rest.size() < 3 || !SameText(rest.substr(0, 3), "on ")) RaiseEngineError(41);
    definition.filter = TrimBlankChars(std::string_view(rest).substr(3));
    return definition;
}

// Called before a statement is built, since the names become part of its text.
void KeyChecks::requireNames(const KeyCheckDefinition& definition) const {
    aliases_.Aliases().RequireTableName(definition.table);
    for (const auto& key : definition.keys) RequireColumnName(key);
}

bool KeyChecks::runCheck(std::string statement, std::shared_ptr<ado::Recordset>& badRows) {
    auto read = runner_.SQLRead(statement);
    // A statement that the routing runs without reading (a SELECT INTO across aliases) proves
    // nothing about the keys.
    if (!read) RaiseEngineError(20, statement);
    // Assigned only after a successful read, so the caller's recordset is untouched when the check
    // raises. It is also set when no bad rows were found.
    badRows = std::move(read);
    return IsEmptyRecordset(*badRows);
}

bool KeyChecks::CheckUniqueness(const std::string& Tbldef, std::shared_ptr<ado::Recordset>& badRows) {
    const KeyCheckDefinition table = ParseKeyCheckDefinition(Tbldef);
    requireNames(table);
    return runCheck(statements::DuplicateOrNullKeys(table.table, table.keys, table.filter), badRows);
}

bool KeyChecks::CheckKeyMapping(const std::string& fkTblDef, std::shared_ptr<ado::Recordset>& badRows,
                                const std::string& pkTblDef1, const std::string& pkTblDef2,
                                const std::string& pkTblDef3, const std::string& pkTblDef4,
                                const std::string& pkTblDef5) {
    const KeyCheckDefinition referencing = ParseKeyCheckDefinition(fkTblDef);
    requireNames(referencing);
    std::vector<std::string> members;
    for (const std::string* text :
         std::initializer_list<const std::string*>{&pkTblDef1, &pkTblDef2, &pkTblDef3, &pkTblDef4, &pkTblDef5}) {
        // The dialogs pass the optional tables as their boxes hold them: a blank one is empty.
        if (TrimBlankChars(*text).empty()) break;
        const KeyCheckDefinition referenced = ParseKeyCheckDefinition(*text);
        requireNames(referenced);
        // Keys are matched by position, so two referencing keys against one referenced key cannot
        // be compared.
        if (referenced.keys.size() != referencing.keys.size()) RaiseEngineError(41);
        // The last argument is true for the first member only, as the list is still empty then.
        members.push_back(
            statements::ReferencedKeys(referenced.table, referenced.keys, referenced.filter, members.empty()));
    }
    return runCheck(statements::UnmappedKeys(referencing.table, referencing.keys, referencing.filter,
                                             statements::UnionOfMembers(members)),
                    badRows);
}

}  // namespace zelk
