/*
 * Turns each "[alias]." reference of a statement into the text through which a desktop database
 * reaches that alias's tables. FormatQuery hides the quoted literals, sends the rest through
 * ReferenceRewriter and puts the literals back. The rewriter scans from left to right and builds a
 * new string, so text it inserts is not scanned again. A file alias gets a template chosen by its
 * type, another alias the reference its lookup supplies. Where the replacement includes the table
 * name, the scan position moves past that name in the source.
 */
#include "routing/query_formatting.h"

#include "aliases/db_alias.h"
#include "automation/collection.h"
#include "automation/vb_text.h"
#include "base/engine_services.h"
#include "facade/alias_registry.h"
#include "sql/literal_placeholders.h"
#include "sql/short_text.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_char_classes.h"
#include "zelk/sql_keyword_search.h"

#include <array>
#include <vector>

namespace zelk {
namespace {

struct IsamGroup {
    const char* typeWord;
    int group;
};

// The size is stated by hand and must match the entries: with fewer than 20, the rest would hold a
// null typeWord, which IsamReferenceTemplate would then compare.
constexpr std::array<IsamGroup, 20> kIsamTypes{{
    {"Access", 1},      {"dBaseIII", 1},    {"dBaseIV", 1},     {"dBase 5.0", 1}, {"Lotus WJ2", 1},
    {"Lotus WJ3", 1},   {"Lotus WK1", 1},   {"Lotus WK3", 1},   {"Lotus WK4", 1}, {"Paradox 3.X", 1},
    {"Paradox 4.X", 1}, {"Paradox 5.X", 1}, {"Paradox 7.X", 1}, {"Excel 3.0", 2}, {"Excel 4.0", 2},
    {"Excel 5.0", 2},   {"Excel 8.0", 2},   {"Text", 3},        {"HTML", 4},      {"Text;FMT=Fixed", 5},
}};

// Templates of groups 1 and 4 end in a dot, so the table name stays in the statement and follows
// them. Those of groups 2, 3 and 5 have a third place, so the caller must take the name out of the
// statement. The default branch serves group 5.
const char* templateOfGroup(int group) {
    switch (group) {
    case 1: return "[%s;DATABASE=%s;].";
    case 2: return "[%s;DATABASE=%s;].[%s$]";
    case 3: return "[%s;DATABASE=%s].[%s#TXT]";
    case 4: return "[%s Import;DATABASE=%s].";
    default: return "[%s;DATABASE=%s;].[%s#TXT]";
    }
}

// The template with its "%s" places filled in order; a value's own text is never searched.
std::string filledTemplate(const std::string& templ, const std::vector<std::string>& values) {
    // With "[%s;DATABASE=%s;]." and the values "dBaseIV" and "C:\d" this gives
    // "[dBaseIV;DATABASE=C:\d;].". The search runs over the template alone, from just after the
    // last filled place. Values beyond the last place are dropped.
    std::string result;
    std::size_t from = 0;
    for (const std::string& value : values) {
        const std::size_t place = templ.find("%s", from);
        if (place == std::string::npos) break;
        result.append(templ, from, place - from);
        result += value;
        from = place + 2;
    }
    return result + templ.substr(from);
}

std::size_t placeCount(const std::string& templ) {
    std::size_t count = 0;
    for (std::size_t at = templ.find("%s"); at != std::string::npos; at = templ.find("%s", at + 2)) ++count;
    return count;
}

// The table name after a reference: a bracketed name or an identifier, blanks skipped
// before it. position (0-based) moves past it.
std::string tableAfterReference(const std::string& text, std::size_t& position) {
    // For " [Orders] x" from position 0, start becomes 1 and the closing bracket is at 8, so
    // "Orders" is returned and position becomes 9.
    std::size_t start = position;
    while (start < text.size() && isWhitespaceChar(text[start])) ++start;
    if (start < text.size() && text[start] == '[') {
        const std::size_t close = text.find(']', start);
        if (close != std::string::npos) {
            position = close + 1;
            return text.substr(start + 1, close - start - 1);
        }
    }
    // An unbracketed name, or a "[" that is never closed, ends up here. NextWord counts from 1
    // within the slice, so position advances by one less than the count it leaves.
    const std::string_view rest = std::string_view(text).substr(position);
    std::size_t oneBased = 1;
    std::string name = NextWord(rest.substr(0, kShortTextLimit), oneBased);
    position += oneBased - 1;
    return name;
}

bool isFileAlias(const DbAlias& alias) { return !DbAlias::IsDbTypeName(alias.DbType()); }

// Rewrites for one target engine. The excepted alias is the one whose connection runs the
// statement, so its tables need no reference there.
class ReferenceRewriter {
public:
    ReferenceRewriter(AliasLookup& aliases, std::string exceptAlias)
        : aliases_(aliases), except_(std::move(exceptAlias)), runKind_(EngineKindOf(aliases, except_)) {}

    std::string rewrite(const std::string& text) const {
        std::string result;
        result.reserve(text.size());
        std::size_t position = 0;
        while (position < text.size()) {
            const std::size_t open = text.find('[', position);
            const std::size_t close = open == std::string::npos ? open : text.find(']', open);
            // With no "[" left, or one that is never closed, nothing more can be a reference and
            // the rest is copied as it stands.
            if (close == std::string::npos) {
                result.append(text, position);
                break;
            }
            result.append(text, position, open - position);
            position = close + 1;
            // The dot must follow the bracket directly; a bracketed column or table name without
            // one is copied unchanged.
            const bool isReference = position < text.size() && text[position] == '.';
            const auto alias = isReference ? aliasNamed(text.substr(open + 1, close - open - 1)) : nullptr;
            if (!alias) {
                result.append(text, open, close + 1 - open);
                continue;
            }
            // Steps over the dot, because each replacement brings its own or, where the reference
            // is removed, needs none: "[x].T" becomes "T".
            ++position;
            result += replacement(*alias, text, position);
        }
        return result;
    }

private:
    std::shared_ptr<DbAlias> aliasNamed(const std::string& bracketed) const {
        const std::string name = automation::LCase(automation::Trim(bracketed));
        // The built-in alias is answered before the registered ones are searched. A null result
        // tells rewrite to leave the brackets as written.
        if (name == kBuiltInAliasName) return aliases_.Aliases().BuiltIn();
        if (!aliases_.Aliases().All()->contains(name)) return nullptr;
        return aliases_.Aliases().Get(name);
    }

    // What stands in place of "[alias]." (and, for the templates that name the table, of the
    // table name after it, which position then moves past).
    std::string replacement(const DbAlias& alias, const std::string& text, std::size_t& position) const {
        const std::string name = automation::LCase(alias.Name());
        // Both removals come before the engine check, so a reference that simply disappears cannot
        // raise message 36.
        if (automation::equalsNoCase(name, except_)) return {};
        if (name == kBuiltInAliasName && except_.empty()) return {};
        if (runKind_ != kChannelJet) RaiseEngineError(36);
        if (!isFileAlias(alias)) return odbcReference(alias, text, position);
        const std::string templ = IsamReferenceTemplate(alias);
        // Access has no type word in its connect text, so its reference starts "[;DATABASE=".
        std::vector<std::string> values{alias.DbType() == "Access" ? std::string() : alias.DbType(), alias.Database()};
        // Only a template with a third place consumes the table name; otherwise the name is still
        // in text and rewrite copies it after the replacement.
        if (placeCount(templ) > 2) values.push_back(tableAfterReference(text, position));
        return filledTemplate(templ, values);
    }

    // DB2 keeps unquoted names in capitals: the name after the reference is written so.
    std::string odbcReference(const DbAlias& alias, const std::string& text, std::size_t& position) const {
        std::string reference = aliases_.OdbcExternalReference(alias);
        if (alias.DbType() != "DB2") return reference;
        const std::string_view rest = std::string_view(text).substr(position, kShortTextLimit);
        std::size_t oneBased = 1;
        const std::size_t start = SkipBlanks(rest, oneBased) - 1;
        const std::string name = NextQualifiedName(rest, oneBased);
        // Blanks before the name are kept as they were and only the name is capitalised; position
        // then moves past both so that the name is not copied a second time.
        reference += std::string(rest.substr(0, start)) + automation::UCase(name);
        position += oneBased - 1;
        return reference;
    }

    AliasLookup& aliases_;
    // Must stay declared before runKind_: members are initialised in declaration order, and the
    // constructor computes runKind_ from except_ after the parameter has been moved from.
    std::string except_;
    std::int32_t runKind_;
};

}  // namespace

std::string IsamReferenceTemplate(const DbAlias& alias) {
    for (const auto& entry : kIsamTypes)
        if (automation::equalsNoCase(entry.typeWord, alias.DbType())) return templateOfGroup(entry.group);
    RaiseEngineError(52);
}

std::int32_t EngineKindOf(const AliasLookup& aliases, const std::string& name) {
    // These names are answered without a lookup and are matched with exact case; other names go to
    // FindAlias.
    if (name.empty() || name == "Vyr" || name == "Kesh") return kChannelJet;
    return aliases.FindAlias(name)->ChannelType();
}

std::string FormatQuery(AliasLookup& aliases, std::string& statement, const std::string& exceptAlias) {
    const std::string except =
        exceptAlias.find("].") != std::string::npos ? ExtractAliasName(exceptAlias) : exceptAlias;
    std::string text = statement;
    // Brackets inside quoted text must not be read as references, so protection comes before the
    // rewrite and Restore after it.
    const ProtectedLiterals literals = ProtectedLiterals::Protect(text);
    text = ReferenceRewriter(aliases, except).rewrite(text);
    literals.Restore(text);
    // Assigned only once everything has succeeded, so an error raised during the rewrite leaves
    // the caller's statement unchanged.
    statement = std::move(text);
    return statement;
}

}  // namespace zelk
