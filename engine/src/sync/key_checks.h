#pragma once
// Uniqueness of a table's key and the mapping of a foreign key onto up to five referenced
// tables: one statement each, run where the routing sends it; the offending key values come
// back as its rows.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ado {
class Recordset;
}

namespace zelk {

class AliasLookup;
class StatementRunner;

// "table(key, key...)" optionally followed by "on " and a filter, as the key checks take it.
struct KeyCheckDefinition {
    std::string table;              // the text before "(", trimmed
    std::vector<std::string> keys;  // the names between "(" and the first ")", trimmed
    std::string filter;             // "" when none
};

// Raises engine message 41 for a text without "(" or ")", whose first ")" comes before its
// first "(", or whose text after the ")" does not begin with "on " (any case).
KeyCheckDefinition ParseKeyCheckDefinition(std::string_view text);

class KeyChecks {
public:
    KeyChecks(AliasLookup& aliases, StatementRunner& runner) : aliases_(aliases), runner_(runner) {}

    bool CheckUniqueness(const std::string& Tbldef, std::shared_ptr<ado::Recordset>& badRows);
    bool CheckKeyMapping(const std::string& fkTblDef, std::shared_ptr<ado::Recordset>& badRows,
                         const std::string& pkTblDef1, const std::string& pkTblDef2, const std::string& pkTblDef3,
                         const std::string& pkTblDef4, const std::string& pkTblDef5);

private:
    // Engine message 24 for a table or key that is no name.
    void requireNames(const KeyCheckDefinition& definition) const;
    // Runs the check's statement through the routing into badRows; True when it has no rows.
    bool runCheck(std::string statement, std::shared_ptr<ado::Recordset>& badRows);

    AliasLookup& aliases_;
    StatementRunner& runner_;
};

}  // namespace zelk
