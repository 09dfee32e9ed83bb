/*
 * Turns a criteria text into an OR of ANDs of comparisons and tests rows of values against it. The
 * lexer hands out one token at a time, and the recursive-descent parser keeps only the current
 * one, resolving field names to indexes and converting literals to the field's kind as it goes.
 * Matching therefore reads no criteria text, but rows must hold their values in the order of the
 * fields given to the parser. Criteria that cannot be parsed raise a recordset error and give no
 * expression. The criteria and fields are held by reference, and only while parsing.
 */
#include "filter_expression.h"

#include "ado/ado_error.h"
#include "ado/value_compare.h"
#include "field_value.h"

#include "automation/vb_date.h"
#include "automation/vb_number.h"
#include "automation/vb_text.h"

#include <cctype>
#include <cstdio>
#include <optional>

namespace ado {

using automation::Variant;

namespace {

// Word covers keywords, numbers and unbracketed names alike; the parser tells them apart by where
// they stand. Name is a bracketed name, so it is never taken for a keyword.
enum class TokenKind { End, LeftParen, RightParen, Operator, Word, Name, Text, DateLiteral };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
};

[[noreturn]] void refuse(const std::string& why) { raiseRecordsetError(error::adErrInvalidArgument, "Filter: " + why); }

// An operator or quote ends a word without a space: price>=10 gives price, >= and 10. Signs and
// dots do not, so -1.5 and t.x are one word each.
bool isWordEnd(char c) {
    return std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == ')' || c == '<' || c == '>' || c == '=' ||
           c == '\'' || c == '#';
}

class Lexer {
public:
    explicit Lexer(const std::string& text) : text_(text) {}

    // Keeps returning End once the text is used up, so the parser may advance past the end without
    // a check.
    Token next() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        if (pos_ >= text_.size()) return {TokenKind::End, ""};
        char c = text_[pos_];
        if (c == '(') return single(TokenKind::LeftParen);
        if (c == ')') return single(TokenKind::RightParen);
        if (c == '<' || c == '>' || c == '=') return op();
        if (c == '\'') return quoted();
        if (c == '#') return enclosed('#', TokenKind::DateLiteral, "a date without its closing #");
        if (c == '[') return enclosed(']', TokenKind::Name, "a field name without its closing ]");
        std::size_t start = pos_;
        while (pos_ < text_.size() && !isWordEnd(text_[pos_])) ++pos_;
        return {TokenKind::Word, text_.substr(start, pos_ - start)};
    }

private:
    Token single(TokenKind kind) { return {kind, std::string(1, text_[pos_++])}; }

    Token op() {
        std::string symbol(1, text_[pos_++]);
        // < may be followed by = or >, > only by =, and = stands alone. So a == 1 gives two
        // operators, and the second is refused where a value is expected.
        if (pos_ < text_.size() && (text_[pos_] == '=' || (symbol == "<" && text_[pos_] == '>')) && symbol != "=")
            symbol += text_[pos_++];
        return {TokenKind::Operator, symbol};
    }

    Token quoted() {
        std::string value;
        for (++pos_; pos_ < text_.size(); ++pos_) {
            if (text_[pos_] == '\'') {
                // A doubled quote stands for one quote and does not end the text: 'O''Brien' gives
                // O'Brien.
                if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                    value += '\'';
                    ++pos_;
                    continue;
                }
                ++pos_;
                return {TokenKind::Text, value};
            }
            value += text_[pos_];
        }
        refuse("a text without its closing quote");
    }

    Token enclosed(char close, TokenKind kind, const char* error) {
        // The first closing character ends the token, as there is no escape for it: a name
        // containing ] cannot be written in brackets.
        std::size_t end = text_.find(close, pos_ + 1);
        if (end == std::string::npos) refuse(error);
        Token token{kind, text_.substr(pos_ + 1, end - pos_ - 1)};
        pos_ = end + 1;
        return token;
    }

    const std::string& text_;
    std::size_t pos_ = 0;
};

// "m/d/yyyy [time]", the date form of ADO's filter literals besides ISO dates.
std::optional<double> usDate(const std::string& text) {
    int month = 0, day = 0, year = 0, used = 0;
    // sscanf does not count %n, so three conversions mean a whole date, and used then tells where
    // it ends.
    if (std::sscanf(text.c_str(), " %d/%d/%d%n", &month, &day, &year, &used) != 3) return std::nullopt;
    // Two-digit years fall between 1930 and 2029: 29 gives 2029 and 30 gives 1930.
    if (year < 100) year += year < 30 ? 2000 : 1900;
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    double date = automation::DateSerial(year, month, day);
    // DateSerial carries a day that the month lacks into the next month: 2/30/2023 becomes March
    // 2, whose day 2 is not 30.
    if (automation::Day(date) != day) return std::nullopt;
    std::string rest = automation::Trim(text.substr(std::size_t(used)));
    if (rest.empty()) return date;
    auto time = automation::parseDate(rest);
    // The rest must be a time alone, because it is added as a fraction of a day (12:00 adds 0.5);
    // a second date would shift the first.
    if (!time || !automation::isTimeOnly(*time)) return std::nullopt;
    return date + *time;
}

}  // namespace

class FilterParser {
public:
    // Reads the first token: the parsing methods expect token_ to be the first one not yet used,
    // and leave it so when they return.
    FilterParser(const std::string& text, const std::vector<FieldInfo>& fields) : lexer_(text), fields_(fields) {
        advance();
    }

    std::vector<std::vector<Comparison>> parse() {
        auto result = orExpression();
        // Catches what is left after complete criteria, such as a surplus ')' or a clause without
        // AND or OR before it.
        if (token_.kind != TokenKind::End) refuse("unexpected '" + token_.text + "'");
        return result;
    }

private:
    void advance() { token_ = lexer_.next(); }

    bool atKeyword(const char* word) const {
        return token_.kind == TokenKind::Word && automation::equalsNoCase(token_.text, word);
    }

    // Joins the alternatives of its operands into one list: a = 1 OR b = 2 AND c = 3 gives {{a},
    // {b, c}}, since andExpression() has already taken the AND.
    std::vector<std::vector<Comparison>> orExpression() {
        auto result = andExpression();
        while (atKeyword("OR")) {
            advance();
            auto more = andExpression();
            result.insert(result.end(), more.begin(), more.end());
        }
        return result;
    }

    std::vector<std::vector<Comparison>> andExpression() {
        std::vector<std::vector<std::vector<Comparison>>> terms{term()};
        while (atKeyword("AND")) {
            advance();
            terms.push_back(term());
        }
        // A lone term keeps its alternatives, so (a = 1 OR b = 2) is accepted as long as no AND
        // joins it to another clause.
        if (terms.size() == 1) return terms[0];
        std::vector<Comparison> all;
        for (const auto& group : terms) {
            // Only groups with a single alternative merge into one conjunction: (a = 1 AND b = 2)
            // AND c = 3 gives {{a, b, c}}.
            if (group.size() != 1) refuse("a group of clauses joined by OR cannot be joined to other clauses by AND");
            all.insert(all.end(), group[0].begin(), group[0].end());
        }
        return {all};
    }

    std::vector<std::vector<Comparison>> term() {
        if (token_.kind == TokenKind::LeftParen) {
            advance();
            auto inner = orExpression();
            if (token_.kind != TokenKind::RightParen) refuse("a missing ')'");
            advance();
            return inner;
        }
        return {{comparison()}};
    }

    Comparison comparison() {
        if (token_.kind != TokenKind::Word && token_.kind != TokenKind::Name) refuse("a field name was expected");
        // Only unbracketed words are refused, so a field called Not can still be written as [Not].
        if (token_.kind == TokenKind::Word && (atKeyword("NOT") || atKeyword("AND") || atKeyword("OR")))
            refuse("'" + token_.text + "' is not supported here");
        Comparison result;
        // The lookup comes before the operator is read, so an unknown field is reported ahead of
        // any error later in the clause.
        result.field = fieldIndex(token_.text);
        advance();
        if (atKeyword("IS")) return nullTest(result);
        if (atKeyword("LIKE")) return likeTest(result);
        if (token_.kind != TokenKind::Operator) refuse("a comparison operator was expected");
        result.op = operatorOf(token_.text);
        advance();
        value(result);
        return result;
    }

    Comparison& nullTest(Comparison& result) {
        advance();
        result.op = CompareOp::IsNull;
        if (atKeyword("NOT")) {
            result.op = CompareOp::IsNotNull;
            advance();
        }
        if (!atKeyword("NULL")) refuse("IS must be followed by NULL or NOT NULL");
        advance();
        return result;
    }

    Comparison& likeTest(Comparison& result) {
        advance();
        if (token_.kind != TokenKind::Text) refuse("LIKE takes a quoted pattern");
        std::string pattern = token_.text;
        advance();
        auto isWildcard = [](char c) { return c == '*' || c == '%'; };
        result.op = CompareOp::Like;
        // The start is examined only if the end had a wildcard: *ab* leaves ab with both flags,
        // ab* sets anySuffix alone, and *ab keeps its star and is refused by the loop below. A
        // lone * leaves an empty pattern, which matches any value that is not Null.
        if (!pattern.empty() && isWildcard(pattern.back())) {
            result.anySuffix = true;
            pattern.pop_back();
            if (!pattern.empty() && isWildcard(pattern.front())) {
                result.anyPrefix = true;
                pattern.erase(0, 1);
            }
        }
        for (char c : pattern)
            if (isWildcard(c)) refuse("LIKE takes a wildcard only at the end or at both ends of its pattern");
        // Comparison::matches() upper-cases the value too, so LIKE ignores case.
        result.pattern = automation::UCase(pattern);
        return result;
    }

    static CompareOp operatorOf(const std::string& symbol) {
        if (symbol == "=") return CompareOp::Equal;
        if (symbol == "<>") return CompareOp::NotEqual;
        if (symbol == "<") return CompareOp::Less;
        if (symbol == ">") return CompareOp::Greater;
        if (symbol == "<=") return CompareOp::LessEqual;
        if (symbol == ">=") return CompareOp::GreaterEqual;
        refuse("unknown operator '" + symbol + "'");
    }

    // The first field wins where several share the name. Only the part after the last dot is tried
    // as the fallback: a.b.c is looked up whole, then as c.
    std::size_t fieldIndex(const std::string& name) const {
        auto find = [&](std::string_view wanted) -> int {
            for (std::size_t i = 0; i < fields_.size(); ++i)
                if (automation::equalsNoCase(fields_[i].name, wanted)) return static_cast<int>(i);
            return -1;
        };
        int index = find(name);
        // A qualified name (t.x) names the field x when no field is called t.x.
        std::size_t dot = name.rfind('.');
        if (index < 0 && dot != std::string::npos) index = find(std::string_view(name).substr(dot + 1));
        if (index < 0) raiseRecordsetError(error::adErrItemNotFound, "Filter field: " + name);
        return static_cast<std::size_t>(index);
    }

    void value(Comparison& result) {
        const FieldInfo& field = fields_[result.field];
        // Copied because advance() overwrites token_, and the token after the literal is needed to
        // recognise a call such as Date().
        Token literal = token_;
        advance();
        if (token_.kind == TokenKind::LeftParen) refuse("function calls and lists are not supported");
        if (literal.kind == TokenKind::Word && automation::equalsNoCase(literal.text, "NULL")) {
            if (result.op != CompareOp::Equal && result.op != CompareOp::NotEqual) refuse("NULL takes = or <> only");
            // These become null tests because an ordinary comparison treats a Null as different
            // from every value: = NULL would then match no row.
            result.op = result.op == CompareOp::Equal ? CompareOp::IsNull : CompareOp::IsNotNull;
            return;
        }
        Variant given = literalValue(literal);
        result.literal = inFieldKind(field, given, literal.text);
    }

    static Variant literalValue(const Token& literal) {
        switch (literal.kind) {
        case TokenKind::Text: return Variant(literal.text);
        case TokenKind::DateLiteral: {
            // usDate() is tried only on a text that parsePreciseDate() does not accept, so the
            // latter decides where both could read it.
            auto date = automation::parsePreciseDate(literal.text);
            if (!date) date = usDate(literal.text);
            if (!date) refuse("'" + literal.text + "' is not a date");
            return Variant::date(*date);
        }
        case TokenKind::Word: {
            if (automation::equalsNoCase(literal.text, "TRUE")) return Variant(true);
            if (automation::equalsNoCase(literal.text, "FALSE")) return Variant(false);
            std::string number = literal.text;
            if (!number.empty() && number[0] == '$') number.erase(0, 1);
            // Decimal is tried first so that 0.1 stays exact; a number it cannot hold, such as
            // 1e300, is left to parseNumber().
            if (auto exact = automation::Decimal::parse(number)) return Variant(*exact);
            if (auto approximate = automation::parseNumber(number)) return Variant(*approximate);
            refuse("'" + literal.text + "' is not a value; compare fields with values only");
        }
        default: refuse("a value was expected");
        }
    }

    static Variant inFieldKind(const FieldInfo& field, const Variant& given, const std::string& written) {
        if (isTextType(field.type) || field.type == adGUID) {
            // A number compared with a text field keeps its spelling: code = 007 looks for 007,
            // not for the 7 that the number would give.
            if (given.isNumberKind() && given.type() != automation::VarType::Boolean) return Variant(written);
            return Variant(given.toString());
        }
        try {
            // The size is cleared on a copy, so that the field's length limit does not refuse a
            // literal that is compared and not stored.
            FieldInfo unbounded = field;
            unbounded.definedSize = 0;
            return toFieldValue(unbounded, given);
        } catch (const automation::EngineError&) {
            refuse("'" + written + "' does not fit field '" + field.name + "'");
        }
    }

    Lexer lexer_;
    const std::vector<FieldInfo>& fields_;
    Token token_;
};

// The result holds at least one comparison, since blank criteria are refused for want of a field
// name. It keeps indexes and converted values, so it may outlive both arguments.
std::shared_ptr<const FilterExpression> FilterExpression::parse(const std::string& criteria,
                                                                const std::vector<FieldInfo>& fields) {
    auto expression = std::make_shared<FilterExpression>();
    expression->disjuncts_ = FilterParser(criteria, fields).parse();
    return expression;
}

bool FilterExpression::matches(const std::vector<Variant>& values) const {
    for (const auto& conjunction : disjuncts_) {
        bool all = true;
        // The assignment is intended: all takes each result in turn, and the first false one ends
        // this conjunction.
        for (const Comparison& comparison : conjunction)
            if (!(all = comparison.matches(values))) break;
        if (all) return true;
    }
    return false;
}

bool Comparison::matches(const std::vector<Variant>& values) const {
    // The row must have a value at this index, which was found in the field list at parse time.
    const Variant& value = values[field];
    bool isNull = value.isNull() || value.isEmpty();
    switch (op) {
    case CompareOp::IsNull: return isNull;
    case CompareOp::IsNotNull: return !isNull;
    default: break;
    }
    // A Null differs from every value and is neither smaller nor larger than one.
    if (isNull) return op == CompareOp::NotEqual;
    if (op == CompareOp::Like) {
        std::string text = automation::UCase(displayText(value));
        // likeTest() sets anyPrefix only together with anySuffix, so this is the case of a
        // wildcard at both ends and the pattern may stand anywhere.
        if (anyPrefix) return text.find(pattern) != std::string::npos;
        // A text shorter than the pattern compares unequal here, so AB does not match ABC*.
        if (anySuffix) return text.compare(0, pattern.size(), pattern) == 0;
        return text == pattern;
    }
    // Only the sign of the order counts, zero meaning equal.
    int order = compareValues(value, literal);
    switch (op) {
    case CompareOp::Equal: return order == 0;
    case CompareOp::NotEqual: return order != 0;
    case CompareOp::Less: return order < 0;
    case CompareOp::Greater: return order > 0;
    case CompareOp::LessEqual: return order <= 0;
    case CompareOp::GreaterEqual: return order >= 0;
    default: return false;
    }
}

}  // namespace ado
