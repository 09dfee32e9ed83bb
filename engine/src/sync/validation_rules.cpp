/*
 * Turns the text of a look-up rule into a RuleState and then judges rows of the validation query
 * against it. ParseRule cuts the rule into fields and an optional quoted query, runs one look-up
 * statement and keeps its rows sorted in a LookupRows. For each result the caller gets positions
 * from RuleFieldPositions once and hands them to RowPassesRule with the same state, which searches
 * the sorted rows in memory. Sorting and searching must share one ordering, and the look-up
 * columns must stand in the order of the rule's fields.
 */
#include "sync/validation_rules.h"

#include "ado/recordset.h"
#include "ado/value_compare.h"
#include "automation/engine_error.h"
#include "automation/vb_text.h"
#include "base/engine_services.h"
#include "sync/sync_statements.h"
#include "zelk/blank_trimming.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_alias_prefixes.h"
#include "zelk/sql_lists.h"
#include "zelk/text_values.h"
#include "zelk/user_interface.h"

#include <algorithm>
#include <optional>

namespace zelk {
namespace {

using automation::Variant;
using automation::VarType;

constexpr std::size_t kMaxRuleFields = 11;

bool isNumberOrDateKind(VarType kind) {
    switch (kind) {
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date:
    case VarType::Decimal:
    case VarType::Byte:
    case VarType::LongLong: return true;
    default: return false;
    }
}

// Orders rows by their first differing column, so (1, 5) comes before (2, 0) whatever the second
// values are. The loop is bounded by a alone, so b must have at least as many values. Equal rows
// give false both ways, as std::sort and std::binary_search require.
bool rowLess(const std::vector<Variant>& a, const std::vector<Variant>& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (const int order = ado::compareValues(a[i], b[i]); order != 0) return order < 0;
    return false;
}

// The value as the column's values are held, so that it compares with them as a filter's
// literal would; none when it cannot be taken so.
std::optional<Variant> inKindOf(const Variant& value, VarType kind) {
    // An Empty kind means that no look-up row had a value in this column, so nothing can match.
    if (kind == VarType::Empty) return std::nullopt;
    // Numbers and dates pass unconverted because the comparison takes them by value. A Double 2.5
    // tested against a Long column stays 2.5; converting it first could round it into a false
    // match.
    if (value.type() == kind || (isNumberOrDateKind(value.type()) && isNumberOrDateKind(kind))) return value;
    // A value that does not convert, such as a word tested against a numeric column, is an
    // ordinary "not found" and must not end the validation with an error.
    try {
        return value.convertTo(kind);
    } catch (const automation::EngineError&) {
        return std::nullopt;
    }
}

std::size_t fieldPosition(const ado::Recordset& rows, const std::string& name) {
    int index = rows.fields().indexOf(name);
    // The full name is tried first, so a field really called "t.x" wins over "x"; only when it is
    // absent is the part after the last dot looked up.
    if (const std::size_t dot = name.rfind('.'); index < 0 && dot != std::string::npos)
        index = rows.fields().indexOf(std::string_view(name).substr(dot + 1));
    if (index < 0) return rows.fields().item(name).index();  // raises that the item is missing
    return static_cast<std::size_t>(index);
}

[[noreturn]] void refuseRule(std::string_view rule, std::string_view why) {
    RaiseTextError("The validation rule " + std::string(rule) + " " + std::string(why));
}

struct LookupRuleText {
    std::vector<std::string> fields;
    std::optional<std::string> query;  // the quoted look-up query of a membership check
};

// The inner text of "Keyword(inner)": a field list, then optionally a quoted look-up query.
LookupRuleText splitLookupRule(const std::string& text, std::size_t keywordLength) {
    // The last character is dropped as the closing bracket without being looked at. "Unique(a, b)"
    // has 12 characters and a keyword of 7, so 12 - 7 - 1 = 4 characters remain: "a, b".
    const std::string inner =
        text.size() > keywordLength
            ? TrimBlankChars(std::string_view(text).substr(keywordLength, text.size() - keywordLength - 1))
            : std::string();
    LookupRuleText parts;
    std::string fieldPart = inner;
    std::size_t quote = inner.find('"');
    if (quote == std::string::npos) quote = inner.find('\'');
    if (quote != std::string::npos) {
        // Leaves out the opening quote and the last character, taken as the closing quote. For "a,
        // 'SELECT x FROM t'" the size is 20 and the quote is at 3, so the query is the 15
        // characters from position 4. The size test keeps the unsigned subtraction from wrapping
        // when the quote is the last character.
        const std::size_t length = inner.size() >= quote + 2 ? inner.size() - quote - 2 : 0;
        parts.query = TrimBlankChars(std::string_view(inner).substr(quote + 1, length));
        fieldPart = TrimBlankChars(std::string_view(inner).substr(0, quote));
        if (!fieldPart.empty()) fieldPart.pop_back();  // the comma before the query
    }
    for (auto& name : SplitList(fieldPart, ","))
        if (!name.empty()) parts.fields.push_back(std::move(name));
    return parts;
}

}  // namespace

// Copies the values out of the recordset, so the caller may close it afterwards. An empty result
// leaves no rows and all kinds Empty, and contains then finds nothing.
LookupRows::LookupRows(ado::Recordset& rows, const std::vector<std::string>& columns)
    : kinds_(columns.size(), VarType::Empty) {
    std::vector<std::size_t> positions;
    for (const auto& column : columns) positions.push_back(fieldPosition(rows, column));
    if (!(rows.bof() && rows.eof())) rows.moveFirst();
    for (; !rows.eof(); rows.moveNext()) {
        std::vector<Variant> values;
        values.reserve(positions.size());
        for (std::size_t i = 0; i < positions.size(); ++i) {
            values.push_back(rows.fields().item(positions[i]).value());
            // The first value that is not Null fixes the column's kind: Null, Null, Long gives
            // Long. Later rows do not change it.
            if (kinds_[i] == VarType::Empty && !values.back().isNull()) kinds_[i] = values.back().type();
        }
        rows_.push_back(std::move(values));
    }
    // contains searches by halving, which is only right while the rows stay in rowLess order.
    std::sort(rows_.begin(), rows_.end(), rowLess);
}

// The values must be as many as the columns given to the constructor and in the same order, since
// they are paired with kinds_ and with each row by position.
bool LookupRows::contains(const std::vector<Variant>& values) const {
    std::vector<Variant> probe;
    probe.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto value = inKindOf(values[i], kinds_[i]);
        if (!value) return false;
        probe.push_back(std::move(*value));
    }
    return std::binary_search(rows_.begin(), rows_.end(), probe, rowLess);
}

// Each control character becomes one blank, so a line break of CR and LF leaves two. ParseRule
// works on this text, so a quoted query written over several lines also reaches the database as
// one line.
std::string NormaliseRule(std::string_view rule) {
    std::string text(rule);
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
    return TrimBlankChars(text);
}

std::vector<std::string> LookupColumnNames(EngineLog& log, std::string_view query) {
    const std::string upper = automation::UCase(query);
    const std::size_t select = upper.find("SELECT");
    const std::size_t from = upper.find(" FROM ");
    // The last test also protects the length computed below: with " FROM " ahead of the first
    // "SELECT", from - select - 6 would wrap round to a huge unsigned number.
    if (select == std::string::npos || from == std::string::npos || from < select + 6) {
        log.ShowMessage("Invalid query: " + std::string(query));
        RaiseEngineError(45);
    }
    std::vector<std::string> names;
    // Positions found in the upper-cased copy are used on the query itself, which relies on both
    // having the same length. In "SELECT a FROM t", select is 0 and from is 8, so the two
    // characters " a" are split.
    for (const auto& item : SplitList(query.substr(select + 6, from - select - 6), ",")) {
        const std::size_t blank = item.find_last_of(' ');
        names.push_back(blank == std::string::npos ? item : item.substr(blank + 1));
    }
    return names;
}

// The state is written only after the look-up has succeeded, so a rule that raises leaves it
// untouched as well.
bool ParseRule(StatementRunner& runner, EngineLog& log, std::string_view rule, std::string_view keyword,
               RuleState& state, const std::string& table) {
    const std::string text = NormaliseRule(rule);
    if (text.size() < keyword.size() || !SameText(std::string_view(text).substr(0, keyword.size()), keyword))
        return false;
    LookupRuleText parts = splitLookupRule(text, keyword.size());
    if (parts.fields.empty()) refuseRule(text, "names no field.");
    if (parts.fields.size() > kMaxRuleFields) refuseRule(text, "names more than 11 fields.");

    std::string statement;
    std::vector<std::string> lookupColumns;
    if (parts.query) {
        statement = *parts.query;
        lookupColumns = LookupColumnNames(log, statement);
        if (lookupColumns.size() < parts.fields.size())
            refuseRule(text, "names more fields than its look-up query gives columns.");
        // Fields and columns are paired by position, so the query's surplus columns are ignored:
        // two fields against columns x, y, z compare with x and y.
        lookupColumns.resize(parts.fields.size());
    } else {
        statement = sync_statements::DuplicatedCombinations(table, parts.fields);
        lookupColumns = parts.fields;
    }
    LowerAliasPrefixes(statement);
    const auto rows = runner.ReadAppDbQuery(statement);
    auto lookup = std::make_shared<const LookupRows>(*rows, lookupColumns);
    rows->close();

    // The kind follows from whether a quoted query was found, not from the keyword that matched.
    state.kind = parts.query ? RuleKind::Membership : RuleKind::Uniqueness;
    state.fields = std::move(parts.fields);
    state.lookup = std::move(lookup);
    return true;
}

// The positions belong to this recordset's select list; another result needs its own.
std::vector<std::size_t> RuleFieldPositions(const ado::Recordset& rows, const RuleState& state) {
    std::vector<std::size_t> positions;
    for (const auto& field : state.fields) positions.push_back(fieldPosition(rows, field));
    return positions;
}

bool RowPassesRule(const ado::Recordset& rows, const std::vector<std::size_t>& positions, const RuleState& state) {
    std::vector<Variant> values;
    values.reserve(positions.size());
    for (const std::size_t position : positions) {
        Variant value = rows.fields().item(position).value();
        if (value.isNull()) {
            // A uniqueness check fails on a null part; a membership check passes only when
            // every part is null.
            if (state.kind == RuleKind::Uniqueness) return false;
            continue;
        }
        values.push_back(std::move(value));
    }
    // Nulls were skipped above, so fewer values than positions means that some part was Null. For
    // two fields, (Null, Null) leaves no values and passes, while (7, Null) leaves one and fails.
    // contains is thus never given a Null or a shortened row.
    if (state.kind == RuleKind::Membership && values.size() < positions.size()) return values.empty();
    const bool found = state.lookup->contains(values);
    // The same search serves both kinds with opposite meanings: the rows are duplicated
    // combinations for a uniqueness check and permitted ones for a membership check.
    return state.kind == RuleKind::Uniqueness ? !found : found;
}

}  // namespace zelk
