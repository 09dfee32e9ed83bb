/*
 * Reads the rows of many keys with one statement, where the source text would be run once per key.
 * KeySetStatement::parse accepts a plain SELECT with markers in its WHERE and keeps its parts;
 * forKeys and forKeysByJoin build from them a text for a given number of keys, with an added last
 * column that holds the key's number. KeySetRead prepares such texts, has bindKeys_ bind the keys,
 * and hands back the executed statement. The caller then uses keyOfCurrentRow to tell which key a
 * row belongs to; rows come sorted by that number.
 */
#include "key_set_read.h"

#include <sqlext.h>

#include <algorithm>
#include <array>

#include "db_connection.h"
#include "odbc/long_value.h"
#include "query_object.h"
#include "reading_beside_writes.h"
#include "sqltext/scanner.h"
#include "statement_results.h"
#include "vumo_error.h"

namespace vumo {
namespace {

using sqltext::Token;
using sqltext::TokenKind;

constexpr const char* kKeyColumn = "tarnwick_key_row";
constexpr const char* kKeyValues = "tarnwick_keys";
// Markers of one statement: SQLite's limit, which the other servers exceed.
constexpr size_t kMaxMarkers = 32766;
// The conditions of one statement take at most this much text.
constexpr size_t kConditionText = 256u << 10;
constexpr int32_t kMaxKeys = 500;

// Words that end the condition at its own level: a clause the set statement could not keep.
constexpr std::array kClauseWords{"ORDER",  "GROUP",     "HAVING",  "LIMIT",   "UNION", "INTERSECT",
                                  "EXCEPT", "MINUS",     "OFFSET",  "FETCH",   "FOR",   "WINDOW",
                                  "INTO",   "RETURNING", "QUALIFY", "CONNECT", "START"};

// Goes by the token's kind alone, so a keyword passes as a name too; callers that care must test
// for the keyword first.
bool isName(const Token& token) {
    return token.kind == TokenKind::Word || token.kind == TokenKind::QuotedName || token.kind == TokenKind::Bracket;
}

// The select list's items are column names, qualified or not, "*" or "table.*", each with an
// optional alias: tokens from begin to end (significant ones only).
bool selectsNamesOnly(std::string_view text, const std::vector<Token>& tokens, size_t begin, size_t end) {
    size_t i = begin;
    // Stepping is capped at end, so a test against end is enough to notice that the list has run
    // out.
    auto next = [&](size_t at) { return std::min(sqltext::nextSignificant(tokens, at), end); };
    if (i < end && (sqltext::isWord(text, tokens[i], "DISTINCT") || sqltext::isWord(text, tokens[i], "ALL")))
        i = next(i);
    while (i < end) {
        // A name, its qualifiers, or a star.
        for (;;) {
            if (sqltext::isPunct(text, tokens[i], '*')) {
                i = next(i);
                break;
            }
            if (!isName(tokens[i])) return false;
            i = next(i);
            if (i == end || !sqltext::isPunct(text, tokens[i], '.')) break;
            i = next(i);
            // A list that stops after a dot, as in "t.", is refused; the test after the comma
            // further down does the same for "a,".
            if (i == end) return false;
        }
        if (i < end && sqltext::isWord(text, tokens[i], "AS")) {
            i = next(i);
            if (i == end || !isName(tokens[i])) return false;
            i = next(i);
        } else if (i < end && isName(tokens[i])) {
            i = next(i);
        }
        if (i == end) return true;
        if (!sqltext::isPunct(text, tokens[i], ',')) return false;
        i = next(i);
        if (i == end) return false;
    }
    // Reached when there is no item at all, as with a bare DISTINCT.
    return false;
}

bool isClauseWord(std::string_view text, const Token& token) {
    return std::any_of(kClauseWords.begin(), kClauseWords.end(),
                       [&](const char* word) { return sqltext::isWord(text, token, word); });
}

// "(c0) OR (c1) ..." over keys lo to hi - 1, nested in halves so that no server meets a
// chain of hundreds of ORs as one deep expression.
void appendConditions(std::string& out, const std::string& condition, int32_t lo, int32_t hi) {
    // Three keys give "((c) OR ((c) OR (c)))", and 500 keys nest about nine levels deep. hi must
    // be greater than lo, since an empty range would recurse without end.
    if (hi - lo == 1) {
        out += '(';
        out += condition;
        out += ')';
        return;
    }
    const int32_t middle = lo + (hi - lo) / 2;
    out += '(';
    appendConditions(out, condition, lo, middle);
    out += " OR ";
    appendConditions(out, condition, middle, hi);
    out += ')';
}

// The column of a condition "column = ?" (in parentheses or not), which a set reads by
// "column IN (?, ...)": one index lookup for the list, where a chain of ORs has each row
// checked against every key.
std::string comparedColumn(std::string_view condition) {
    const std::vector<Token> tokens = sqltext::tokenize(condition);
    std::vector<size_t> significant;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != TokenKind::Space) significant.push_back(i);
    }
    size_t first = 0, last = significant.size();
    // The outer parentheses need not be a pair, as in "(a = 1) OR (b = ?)". What is left after
    // stripping them then fails the alternation of names and dots below.
    while (last - first >= 2 && sqltext::isPunct(condition, tokens[significant[first]], '(') &&
           sqltext::isPunct(condition, tokens[significant[last - 1]], ')')) {
        ++first;
        --last;
    }
    // name [. name]... = ?
    if (last - first < 3 || !sqltext::isPunct(condition, tokens[significant[last - 1]], '?') ||
        !sqltext::isPunct(condition, tokens[significant[last - 2]], '='))
        return {};
    for (size_t i = first; i < last - 2; ++i) {
        const Token& token = tokens[significant[i]];
        const bool nameExpected = (i - first) % 2 == 0;
        if (nameExpected ? !isName(token) : !sqltext::isPunct(condition, token, '.')) return {};
    }
    // Names and dots alternate, so a complete name has an odd count of tokens: "t.id" has three,
    // while "t." has two and is refused.
    if ((last - 2 - first) % 2 == 0) return {};
    const Token& from = tokens[significant[first]];
    const Token& to = tokens[significant[last - 3]];
    // Cut from the condition's own text, so quoting and spacing stay as written: "(t.id = ?)"
    // gives "t.id".
    return std::string(condition.substr(from.begin, to.end - from.begin));
}

// The tokens from begin to end (significant ones only) name one table: "name", "schema.name",
// each with an optional alias.
bool namesOneTable(std::string_view text, const std::vector<Token>& tokens, size_t begin, size_t end) {
    std::vector<size_t> significant;
    for (size_t i = begin; i < end; ++i) {
        if (tokens[i].kind != TokenKind::Space) significant.push_back(i);
    }
    size_t at = 0;
    const auto name = [&] {
        if (at == significant.size() || !isName(tokens[significant[at]])) return false;
        ++at;
        return true;
    };
    if (!name()) return false;
    if (at < significant.size() && sqltext::isPunct(text, tokens[significant[at]], '.')) {
        ++at;
        if (!name()) return false;
    }
    if (at < significant.size() && sqltext::isWord(text, tokens[significant[at]], "AS")) ++at;
    if (at < significant.size() && !name()) return false;
    // Anything left over means more than one plain table. In "a JOIN b" the word JOIN is taken as
    // an alias, and the remaining b makes the answer false.
    return at == significant.size();
}

}  // namespace

// Finds FROM and WHERE at the outermost level in one pass over the tokens, and gives none for any
// text that could not be rewritten for several keys. Being strict costs speed at most, as the
// caller is told that there is no set statement.
std::optional<KeySetStatement> KeySetStatement::parse(std::string_view text) {
    const std::vector<Token> tokens = sqltext::tokenize(text);
    if (sqltext::firstUnclosed(tokens)) return std::nullopt;
    const size_t select =
        !tokens.empty() && tokens.front().kind == TokenKind::Space ? sqltext::nextSignificant(tokens, 0) : 0;
    if (select == tokens.size() || !sqltext::isWord(text, tokens[select], "SELECT")) return std::nullopt;
    size_t from = tokens.size(), where = tokens.size();
    size_t markersSeen = 0;
    int depth = 0;
    for (size_t i = select + 1; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.kind == TokenKind::Space) continue;
        if (token.kind == TokenKind::Punct) {
            const char c = text[token.begin];
            if (c == '(') ++depth;
            if (c == ')' && --depth < 0) return std::nullopt;
            // A second statement or a brace escape could not be carried over into the set's text.
            if (c == ';' || c == '{' || c == '}') return std::nullopt;
            if (c == '?') {
                // Only the condition is repeated for each key. A marker in the select list or the
                // FROM clause would appear once and could not differ between keys.
                if (where == tokens.size()) return std::nullopt;
                ++markersSeen;
            }
            continue;
        }
        // Words inside parentheses belong to subqueries or function calls, and neither start nor
        // end a clause of the outer statement.
        if (depth > 0 || token.kind != TokenKind::Word) continue;
        if (where < tokens.size()) {
            if (isClauseWord(text, token) || sqltext::isWord(text, token, "WHERE")) return std::nullopt;
        } else if (from == tokens.size()) {
            if (sqltext::isWord(text, token, "FROM"))
                from = i;
            else if (sqltext::isWord(text, token, "INTO"))
                return std::nullopt;
        } else if (sqltext::isWord(text, token, "WHERE")) {
            where = i;
        } else if (isClauseWord(text, token)) {
            return std::nullopt;
        }
    }
    // Without a marker there is no key to tell rows apart by. A WHERE is accepted only after a
    // FROM, so from is set as well from here on.
    if (where == tokens.size() || depth != 0 || markersSeen == 0) return std::nullopt;
    const size_t condition = sqltext::nextSignificant(tokens, where);
    if (condition == tokens.size() || !selectsNamesOnly(text, tokens, sqltext::nextSignificant(tokens, select), from))
        return std::nullopt;

    KeySetStatement statement;
    statement.selectList_ = std::string(sqltext::trimBlanks(text.substr(0, tokens[from].begin)));
    // Runs from FROM up to and including the word WHERE; forKeysByJoin counts on that word being
    // the last five characters.
    statement.fromWhere_ = std::string(text.substr(tokens[from].begin, tokens[where].end - tokens[from].begin));
    statement.condition_ = std::string(sqltext::trimBlanks(text.substr(tokens[condition].begin)));
    statement.markers_ = markersSeen;
    // With several markers one column cannot stand for the key, and column_ stays empty, which
    // makes forKeys repeat the whole condition.
    if (markersSeen == 1) statement.column_ = comparedColumn(statement.condition_);
    for (size_t i = select + 1; i < from; ++i)
        statement.selectsStar_ = statement.selectsStar_ || sqltext::isPunct(text, tokens[i], '*');
    statement.singleTable_ = namesOneTable(text, tokens, from + 1, where);
    // A set of one key would save nothing over the plain statement.
    if (statement.keysPerStatement() < 2) return std::nullopt;
    return statement;
}

int32_t KeySetStatement::keysPerStatement() const {
    // Each condition appears twice, in the CASE and in the WHERE, hence the factor 2. With two
    // markers and a condition of 468 bytes the limits are 32766 / 4 = 8191 and 262144 / 1000 =
    // 262, so 262 keys go in one statement. markers_ is at least 1, as parse refuses zero.
    const size_t byMarkers = kMaxMarkers / (2 * markers_);
    const size_t byText = kConditionText / (2 * (condition_.size() + 32));
    return static_cast<int32_t>(std::min<size_t>({static_cast<size_t>(kMaxKeys), byMarkers, byText}));
}

// For "SELECT a FROM t WHERE id = ?" and two keys this gives "SELECT a, CASE WHEN (id = ?) THEN 0
// WHEN (id = ?) THEN 1 END AS tarnwick_key_row FROM t WHERE id IN (?, ?) ORDER BY
// tarnwick_key_row". The markers come in two rounds, all keys for the CASE and then all keys again
// for the WHERE. CASE takes the first match, so a row is numbered by the lowest key it meets.
std::string KeySetStatement::forKeys(int32_t keys) const {
    std::string text = selectList_;
    text.reserve(2 * static_cast<size_t>(keys) * (condition_.size() + 32) + fromWhere_.size() + text.size() + 64);
    text += ", CASE";
    for (int32_t key = 0; key < keys; ++key) {
        text += " WHEN (";
        text += condition_;
        text += ") THEN ";
        text += std::to_string(key);
    }
    text += " END AS ";
    text += kKeyColumn;
    text += ' ';
    text += fromWhere_;
    text += ' ';
    if (column_.empty()) {
        appendConditions(text, condition_, 0, keys);
    } else {
        text += column_;
        text += " IN (";
        for (int32_t key = 0; key < keys; ++key) text += key == 0 ? "?" : ", ?";
        text += ')';
    }
    text += " ORDER BY ";
    text += kKeyColumn;
    return text;
}

// Joins the table to a VALUES list of key value and key number, which SQLite names column1 and
// column2. Each key's value stands in the text once, so one round of binding is enough. It needs
// column_ to be set, and value is the text placed where each key's value goes.
std::string KeySetStatement::forKeysByJoin(int32_t keys, std::string_view value) const {
    // "FROM table" without the WHERE that ends fromWhere_.
    const std::string_view from = sqltext::trimBlanks(std::string_view(fromWhere_).substr(0, fromWhere_.size() - 5));
    std::string text =
        selectList_ + ", " + kKeyValues + ".column2 AS " + kKeyColumn + " " + std::string(from) + ", (VALUES ";
    for (int32_t key = 0; key < keys; ++key)
        text += (key == 0 ? "(" : ", (") + std::string(value) + ", " + std::to_string(key) + ")";
    return text + ") AS " + kKeyValues + " WHERE " + column_ + " = " + kKeyValues + ".column1 ORDER BY " + kKeyColumn;
}

KeySetRead::KeySetRead(KeySetStatement statement, DbConnection& source, DbConnection& destination, KeyBinder bindKeys,
                       bool joinValues)
    : statement_(std::move(statement)),
      source_(source),
      destination_(destination),
      bindKeys_(std::move(bindKeys)),
      joinValues_(joinValues && statement_.joinsValues()) {}

KeySetRead::~KeySetRead() = default;

KeySetRead::Prepared& KeySetRead::preparedFor(int32_t keys) {
    // The first size asked for settles in full_, any other size uses last_. For 1200 keys in sets
    // of 500 the sizes are 500, 500 and 200, so two statements are prepared and the first is used
    // twice.
    Prepared& prepared = full_.keys == 0 || full_.keys == keys ? full_ : last_;
    if (prepared.keys == keys) return prepared;
    // Emptied before the work starts, so that a throw further down does not leave the slot marked
    // as ready for the old size.
    prepared = Prepared{};
    // Once switched off, the join stays off for later sizes too.
    if (joinValues_ && !joinUsesTableIndex(keys)) joinValues_ = false;
    std::unique_ptr<QueryObject> statement = source_.newStatement();
    prepareReadBesideWrites(*statement, destination_);
    if (joinValues_) {
        try {
            statement->prepare(statement_.forKeysByJoin(keys));
        } catch (const VumoError&) {
            // A name of the select list that the join makes ambiguous: the sets go by CASEs.
            source_.setErrorText({});
            joinValues_ = false;
            statement = source_.newStatement();
            prepareReadBesideWrites(*statement, destination_);
        }
    }
    if (!joinValues_) statement->prepare(statement_.forKeys(keys));
    // The last argument is the number of rounds the markers make: one in the join, two in the CASE
    // form.
    bindKeys_(*statement, keys, joinValues_ ? 1 : 2);
    prepared.statement = std::move(statement);
    // Set last: the size is what marks the slot as usable.
    prepared.keys = keys;
    return prepared;
}

bool KeySetRead::joinUsesTableIndex(int32_t keys) {
    try {
        std::unique_ptr<QueryObject> plan = source_.newStatement();
        // NULL takes the place of the values, so the plan can be asked for without binding
        // anything.
        plan->execDirectPlain("EXPLAIN QUERY PLAN " + statement_.forKeysByJoin(keys, "NULL"));
        bool indexed = false;
        while (plan->fetch() != SQL_NO_DATA) {
            // Column 4 of SQLite's EXPLAIN QUERY PLAN is the readable description of the step.
            const std::optional<std::string> detail =
                plan->guarded([&] { return odbc::readWhole(plan->handle(), 4, SQL_C_CHAR); });
            if (!detail) continue;
            // An automatic index is one SQLite builds for this query alone by reading the table
            // through, which is the cost the join is meant to avoid.
            if (detail->find("AUTOMATIC") != std::string::npos) return false;
            if (detail->starts_with("SEARCH") &&
                (detail->find("INDEX") != std::string::npos || detail->find("PRIMARY KEY") != std::string::npos))
                indexed = true;
        }
        return indexed;
    } catch (const VumoError&) {
        // A failed question counts as no index. Its error text is cleared so that it does not show
        // up as the error of the transfer.
        source_.setErrorText({});
        return false;
    }
}

// Gives null when the set cannot be prepared, bound or executed, with the source's error text
// cleared. The returned statement stays owned by this object, and a later call may replace or
// execute it again, so its rows must be read before that.
QueryObject* KeySetRead::execute(int32_t keys) {
    try {
        Prepared& prepared = preparedFor(keys);
        if (executePrepared(*prepared.statement) >= 0) return prepared.statement.get();
    } catch (const VumoError&) {
    }
    source_.setErrorText({});
    return nullptr;
}

// columns counts the result columns before the added one: with three of them the key number is
// column 4. A NULL number gives -1, which is no key's number.
int32_t KeySetRead::keyOfCurrentRow(QueryObject& statement, size_t columns) {
    SQLINTEGER key = -1;
    SQLLEN indicator = 0;
    statement.check(
        SQLGetData(statement.handle(), static_cast<SQLUSMALLINT>(columns + 1), SQL_C_SLONG, &key, 0, &indicator),
        "SQLGetData");
    return indicator == SQL_NULL_DATA ? -1 : key;
}

}  // namespace vumo
