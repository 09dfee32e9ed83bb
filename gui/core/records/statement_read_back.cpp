/*
 * Takes INSERT, UPDATE and DELETE texts apart into conditions, column names and values, and builds
 * the SELECT that reads changed rows back. The parsers cut the text step by step: CutWhereClause
 * and TakeColumnList shorten the string they are given, so the order of calls matters.
 * SplitOutsideQuotes then divides a list, turning date calls into quoted dates on the way, and
 * StripQuotes makes each literal a value. Keyword positions count from 1, with 0 for not found,
 * which explains the small corrections wherever they meet substr.
 */
#include "core/records/statement_read_back.h"

#include "sqltext/date_time_ranges.h"

#include "common/helpers/sql_text_helpers.h"
#include "core/records/value_literals.h"

#include "automation/engine_error.h"
#include "automation/vb_date.h"
#include "automation/vb_text.h"
#include "sqltext/scanner.h"
#include "zelk/sql_keyword_search.h"
#include "zelk/text_values.h"

#include <algorithm>

namespace tarnwick {
namespace {

[[noreturn]] void raiseMalformed(const std::string& what, std::string_view statement) {
    automation::raiseRuntimeError(automation::vb_error::kInvalidProcedureCall, what + ": " + std::string(statement));
}

std::string itemText(std::string_view item, ui::UserInterface& userInterface) {
    std::string text = automation::Trim(item);
    // Only an item with a parenthesis can hold a date call, so plain literals skip the search.
    if (text.find('(') != std::string::npos) text = NormaliseToDate(text, userInterface);
    return text;
}

std::size_t findKeyword(std::string_view text, std::string_view word, std::size_t start = 1) {
    return zelk::FindSqlKeywordAnyLength(start, text, word);
}

bool isNullWord(std::string_view text) { return automation::equalsNoCase(automation::trimView(text), "NULL"); }

// "name = value" split at its first "=" (the item is raised when it has none).
std::pair<std::string, std::string> assignment(std::string_view item, std::string_view statement) {
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) raiseMalformed("An item of the SET list has no \"=\"", statement);
    // Only the first "=" divides, so a value may contain others: NAME='a=b' gives NAME and 'a=b'.
    return {UnquoteName(automation::Trim(item.substr(0, equals))), automation::Trim(item.substr(equals + 1))};
}

}  // namespace

std::vector<std::string> SplitOutsideQuotes(std::string_view text, std::string_view separators,
                                            ui::UserInterface& userInterface) {
    std::vector<std::string> items;
    std::size_t itemStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'' || c == '"' || c == '(') {
            // Jumps to the closing character, so separators in between do not count:
            // "1,'a,b',f(2,3)" gives three items. A doubled quote, as in 'O''Brien', is passed as
            // two quoted stretches in a row. An opening character that is never closed counts as
            // ordinary text.
            const std::size_t close = text.find(c == '(' ? ')' : c, i + 1);
            if (close != std::string_view::npos) i = close;
        } else if (separators.find(c) != std::string_view::npos) {
            items.push_back(itemText(text.substr(itemStart, i - itemStart), userInterface));
            itemStart = i + 1;
        }
    }
    // The last item has no separator after it and is added here, so empty text gives one empty
    // item, not none.
    items.push_back(itemText(text.substr(itemStart), userInterface));
    return items;
}

std::string NormaliseToDate(const std::string& item, ui::UserInterface& userInterface) {
    std::size_t call = automation::InStr(item, "TO_DATE", automation::CompareMethod::Text);
    if (call == 0) call = automation::InStr(item, "TO_TIMESTAMP", automation::CompareMethod::Text);
    if (call == 0) return item;
    const std::size_t open = item.find('(', call - 1);
    if (open == std::string::npos) return item;
    const std::size_t firstQuote = item.find('\'', open);
    const std::size_t secondQuote = firstQuote == std::string::npos ? firstQuote : item.find('\'', firstQuote + 1);
    if (secondQuote == std::string::npos) return item;
    const std::string quoted = item.substr(firstQuote + 1, secondQuote - firstQuote - 1);
    // The quoted text is parsed by itself; the format mask in the call is not consulted.
    const std::optional<double> moment = automation::parsePreciseDate(quoted);
    if (!moment) {
        userInterface.message("Type mismatch: \"" + quoted + "\" is no date.");
        // The call stays as it was, and StripQuotes later takes it for an expression.
        return item;
    }
    // a fraction of a second (TO_TIMESTAMP) is kept
    const bool whole = automation::preciseDateParts(*moment).microsecond == 0;
    // The text before the call is kept, and what follows the second quote is dropped, mask and
    // parenthesis included. In "D=TO_DATE('...','...')" the call is at position 3, so the first
    // two characters, "D=", stay in front of the quoted date.
    return item.substr(0, call - 1) + "'" +
           (whole ? automation::dateText(*moment) : automation::preciseDateTimeText(*moment)) + "'";
}

automation::Variant StripQuotes(std::string_view text) {
    std::string value = automation::Trim(text);
    if (value.empty()) return automation::Variant(value);
    // Compares the whole text, so NULL is a null but the quoted 'NULL' remains a word. It must
    // come before the expression test, which would refuse the bare word.
    if (isNullWord(value)) return automation::Variant::null();
    // Binary literals give their bare hex digits: X'4142' has 7 characters, and the 4 after the
    // first two are kept, "4142". These forms are handled before the expression test, which would
    // refuse the X form for not starting with a quote.
    if (value.size() >= 3 && (value[0] == 'X' || value[0] == 'x') && value[1] == '\'' && value.back() == '\'')
        return automation::Variant(value.substr(2, value.size() - 3));
    constexpr std::string_view kByteaTail = "'::bytea";
    // The first three characters and the tail go: '\x4142'::bytea gives "4142" as well.
    if (value.starts_with("'\\x") && value.ends_with(kByteaTail))
        return automation::Variant(value.substr(3, value.size() - 3 - kByteaTail.size()));
    const bool singleQuoted = value.size() >= 2 && value.front() == '\'' && value.back() == '\'';
    const bool quoted = value.front() == '\'' || value.front() == '"' || value.front() == '#';
    // An expression (a function call, arithmetic) says nothing of the value it makes: no field
    // takes it, so the caller reads the row back instead.
    if (!quoted && !IsNumberText(value) && !automation::equalsNoCase(value, "TRUE") &&
        !automation::equalsNoCase(value, "FALSE"))
        return automation::Variant::errorValue(automation::vb_error::kTypeMismatch);
    if (quoted) value.erase(0, 1);
    // A lone quote is already empty after the erase, so back() must not be called on it. Numbers,
    // TRUE and FALSE come through unchanged, as text.
    if (!value.empty() && (value.back() == '\'' || value.back() == '"' || value.back() == '#')) value.pop_back();
    // Doubled quotes are undone only inside single quotes, after the outer ones are gone:
    // 'O''Brien' becomes O'Brien.
    if (singleQuoted) value = ReplaceAll(value, "''", "'");
    return automation::Variant(value);
}

std::string LocalStatementText(std::string_view written, const sqltext::LiteralRules& rules,
                               std::string_view identifierQuote) {
    const std::string statement = sqltext::dateTimeRangesAsMoments(written);
    // a bracketed name is already the filter's form
    const char nameQuote = identifierQuote == "\"" || identifierQuote == "`" ? identifierQuote.front() : '\0';
    std::string local;
    local.reserve(statement.size());
    // The loop has no step of its own; each branch moves i on or leaves the loop. Literals and
    // quoted names are consumed whole, so a name quote inside a literal is not taken for a name.
    for (std::size_t i = 0; i < statement.size();) {
        if (statement[i] == '\'') {
            const sqltext::LiteralText literal = sqltext::readTextLiteral(statement, i, rules);
            if (!literal.closed) {  // the rest as it stands: the filter refuses it
                local += statement.substr(i);
                break;
            }
            // Read by the given rules and written again as a plain literal for the filter.
            local += zelk::TextLiteral(literal.text);
            i = literal.end;
        } else if (statement[i] == nameQuote && nameQuote != '\0') {
            const std::size_t end = sqltext::quotedStretchAt(statement, i).end;
            // Puts the name into the filter's brackets: "MY COL" becomes [MY COL].
            local += "[" + UnquoteName(statement.substr(i, end - i)) + "]";
            i = end;
        } else {
            local += statement[i++];
        }
    }
    return local;
}

std::string CutWhereClause(std::string& statement) {
    const std::size_t where = findKeyword(statement, "WHERE");
    if (where == 0) return {};
    // In "DELETE FROM T WHERE ID=5" the word is at position 15, so the condition is read from
    // offset 14 + 5 = 19 and the statement keeps its first 14 characters, trimmed. Without a WHERE
    // the statement stays as it is and the condition is empty.
    std::string condition = automation::Trim(std::string_view(statement).substr(where - 1 + 5));
    statement = automation::Trim(std::string_view(statement).substr(0, where - 1));
    return condition;
}

void ParseUpdateStatement(std::string statement, std::string& where, automation::Collection& values,
                          std::vector<std::string>* names, ui::UserInterface& userInterface) {
    // Kept for the error messages, because the next step shortens the statement.
    const std::string original = statement;
    where = CutWhereClause(statement);
    // With the condition already cut off, the rest of the text after SET is the list: "UPDATE T
    // SET A=1,B=NULL WHERE ID=5" gives A the text "1" and B a null.
    const std::size_t set = findKeyword(statement, "SET");
    if (set == 0) raiseMalformed("The statement has no SET list", original);
    for (const std::string& item :
         SplitOutsideQuotes(std::string_view(statement).substr(set - 1 + 3), ",", userInterface)) {
        const auto [name, literal] = assignment(item, original);
        values.add(StripQuotes(literal), name);
        if (names) names->push_back(name);
    }
}

std::string TakeColumnList(std::string& statement) {
    const std::size_t open = statement.find('(');
    const std::size_t close = open == std::string::npos ? open : statement.find(')', open);
    // Covers both a missing "(" and a missing ")", and raises before the statement is changed.
    if (close == std::string::npos) raiseMalformed("The statement has no column list", statement);
    std::string columns = statement.substr(open + 1, close - open - 1);
    // "INSERT INTO T (A,B) VALUES (1,2)" returns "A,B" and leaves " VALUES (1,2)", which
    // ParseInsertStatement goes on with.
    statement = statement.substr(close + 1);
    return columns;
}

void ParseInsertStatement(std::string statement, automation::Collection& values, automation::Collection* written,
                          ui::UserInterface& userInterface) {
    const std::string original = statement;
    const std::vector<std::string> columns = SplitOutsideQuotes(TakeColumnList(statement), ",", userInterface);
    std::string rest = TrimWhitespace(statement);
    // One closing semicolon is removed, since the test below expects ")" as the last character.
    if (rest.ends_with(';')) rest = TrimWhitespace(rest.substr(0, rest.size() - 1));
    const std::size_t open = rest.find('(');
    if (open == std::string::npos || !rest.ends_with(')')) raiseMalformed("The statement has no VALUES list", original);
    // Runs from the first "(" to the final ")", so parentheses of calls inside the list are kept.
    const std::string valuesText = TrimWhitespace(std::string_view(rest).substr(open + 1, rest.size() - open - 2));
    const std::vector<std::string> raw = SplitOutsideQuotes(valuesText, ",", userInterface);
    // Values beyond the number of columns are not an error; they are ignored.
    if (raw.size() < columns.size()) raiseMalformed("The statement has fewer values than columns", original);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string column = UnquoteName(columns[i]);
        values.add(StripQuotes(raw[i]), column);
        // Receives the literal with its quotes still on, while values holds the stripped form.
        if (written) written->add(automation::Variant(automation::Trim(raw[i])), column);
    }
}

std::string StatementColumnList(std::string_view statement, std::string_view kind,
                                const std::vector<std::string>* exclude, ui::UserInterface& userInterface) {
    if (kind == "insert") {
        const std::size_t valuesWord = findKeyword(statement, "Values");
        const std::size_t close = findKeyword(statement, ")");
        const std::size_t open = findKeyword(statement, "(");
        // The parentheses must close before VALUES; otherwise they belong to the values and the
        // statement names no columns.
        if (valuesWord == 0 || close == 0 || open == 0 || open > close || close > valuesWord) return {};
        // As a position counted from 1, open is also the offset just after the "(". With "(" at 15
        // and ")" at 19, three characters from offset 15 are taken: "A,B".
        return automation::Trim(statement.substr(open, close - open - 1));
    }
    if (kind != "update") return {};
    const std::size_t set = findKeyword(statement, "set");
    if (set == 0) return {};
    const std::size_t where = findKeyword(statement, "Where", set);
    // Without a WHERE, the end is one past the last position, so the list runs to the end of the
    // text.
    const std::size_t end = where == 0 ? statement.size() + 1 : where;
    std::vector<std::string> names;
    // With SET at 10 and WHERE at 18, the 5 characters from offset 12 are " A=1 ".
    for (const std::string& item : SplitOutsideQuotes(statement.substr(set + 2, end - set - 3), ",", userInterface)) {
        const std::size_t equals = findKeyword(item, "=");
        const std::string name =
            automation::Trim(equals == 0 ? std::string_view(item) : std::string_view(item).substr(0, equals - 1));
        // The names stay as written, quotes included, because they go back into a query; exclude
        // must spell them the same way.
        if (!exclude || NotInCollection(*exclude, name)) names.push_back(name);
    }
    return JoinItems(names, ",");
}

std::string BuildReselectQuery(std::string statement, std::string_view table, std::string_view kind,
                               const std::vector<std::string>& items, ui::UserInterface& userInterface) {
    // Here items are column names, left out of the SET columns so that none is selected twice:
    // with ID as the item, "UPDATE T SET A=2 WHERE B=3" gives "SELECT ID,A FROM T WHERE B=3".
    if (kind == "update") {
        const std::string where = CutWhereClause(statement);
        const std::string columns = StatementColumnList(statement, "update", &items, userInterface);
        if (columns.empty()) return {};
        // an UPDATE without a condition changed every row: read them all
        return "SELECT " + JoinItems(items, ",") + "," + columns + " FROM " + std::string(table) +
               (where.empty() ? "" : " WHERE " + where);
    }
    if (kind == "insert") {
        const std::string columns = StatementColumnList(statement, "insert", nullptr, userInterface);
        // For an insert, items are whole conditions such as "ID=5", joined by AND. Without a
        // column list there is nothing to select, and the empty result tells the caller so.
        if (columns.empty()) return {};
        return "SELECT " + columns + " FROM " + std::string(table) + " WHERE " + JoinItems(items, " AND ");
    }
    return {};
}

// Compares exactly, so names that differ only in case count as different.
bool NotInCollection(const std::vector<std::string>& items, std::string_view value) {
    return std::find(items.begin(), items.end(), value) == items.end();
}

std::string JoinItems(const std::vector<std::string>& items, std::string_view separator) {
    // An empty separator means a comma, so items never run together.
    return automation::Join(items, separator.empty() ? std::string_view(",") : separator);
}

}  // namespace tarnwick
