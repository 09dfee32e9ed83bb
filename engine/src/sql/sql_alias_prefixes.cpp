/*
 * Handles the two ways in which a statement names an alias, a leading "name:" and a bracketed
 * "[name]." before an object, and qualifies the column names of a condition. prefixColon decides
 * for both AliasPrefixOf and StripAliasPrefix whether a leading prefix exists, so the two agree.
 * CollectAliasReferences rewrites bracketed references into one form and returns their names;
 * RemoveAliasReferences searches for that form, so it needs a statement already written that way.
 * PrefixIdentifiers stands apart: a ConditionPrefixer reads the condition once, copies it to a
 * result and decides at each word from its neighbours.
 */
#include "zelk/sql_alias_prefixes.h"

#include "zelk/blank_trimming.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_char_classes.h"

#include "automation/vb_text.h"
#include "sqltext/alias_reference.h"
#include "sqltext/scanner.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zelk {

void RemoveAliasPrefixes(std::string& text) {
    // A prefix runs from the last "[" seen outside quotes to the "." after a "]", so it is
    // always the tail of what has been copied so far: removing it cuts the copy back, and the
    // "[" seen before it becomes the candidate again.
    std::string result;
    result.reserve(text.size());
    // Positions refer to the copy, since every removal makes it shorter than what has been read.
    // In "select [x]+[db].t" they are 7 and 11; at "]." the copy is cut to 11 characters and goes
    // on as "select [x]+t".
    std::vector<std::size_t> openings;  // positions in result of the "[" outside quotes
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (const std::size_t end = sqltext::quotedStretchEnd(text, i); end != i) {
            result.append(text, i, end - i);
            i = end - 1;
        } else if (c == ']' && i + 1 < text.size() && text[i + 1] == '.' && !openings.empty()) {
            result.resize(openings.back());
            openings.pop_back();
            ++i;
        } else {
            if (c == '[') openings.push_back(result.size());
            result += c;
        }
    }
    text = std::move(result);
}

void LowerAliasPrefixes(std::string& text) {
    std::size_t searchStart = 0;
    for (std::size_t close = text.find("].", searchStart); close != std::string::npos;
         close = text.find("].", searchStart)) {
        std::size_t open = text.rfind('[', close);
        if (open != std::string::npos && open >= searchStart) {
            // The length takes in the brackets and the dot: for "[Sales].Orders" it is 6 + 2 - 0 =
            // 8.
            std::string lowered = automation::LCase(std::string_view(text).substr(open, close + 2 - open));
            text.replace(open, lowered.size(), lowered);
        }
        searchStart = close + 2;
    }
}

namespace {

bool isAliasNameChar(char c) { return isIdentChar(c) || c == '.'; }

// The position of the colon that ends the statement's alias prefix, npos when it has none.
std::size_t prefixColon(std::string_view statement) {
    const std::size_t colon = statement.find(':');
    if (colon == std::string_view::npos) return colon;
    const std::string name = TrimBlankChars(statement.substr(0, colon));
    // The text before the first colon must be a single name of identifier characters and dots.
    // "db1: select 1" has a prefix, while in "select a::int" the blank inside "select a" rules it
    // out.
    if (name.empty() || !std::all_of(name.begin(), name.end(), isAliasNameChar)) return std::string_view::npos;
    return colon;
}

// A copy of the text in which quoted stretches stand as they are; at every other position
// step(text, i, result) appends what replaces the characters it takes and returns the
// position after them, or returns i to have the character copied.
template <typename Step>
std::string rewriteOutsideQuotes(const std::string& text, Step step) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // Quotes are tested first, also at the position where a step ended, so step never sees the
        // start of a quoted stretch.
        if (const std::size_t end = sqltext::quotedStretchEnd(text, i); end != i) {
            result.append(text, i, end - i);
            i = end;
        } else if (const std::size_t next = step(text, i, result); next != i) {
            i = next;
        } else {
            result += text[i++];
        }
    }
    return result;
}

}  // namespace

std::string AliasPrefixOf(std::string_view statement) {
    const std::size_t colon = prefixColon(statement);
    if (colon == std::string_view::npos) return {};
    return automation::LCase(TrimBlankChars(statement.substr(0, colon)));
}

std::string StripAliasPrefix(std::string_view statement) {
    const std::size_t colon = prefixColon(statement);
    return TrimBlankChars(colon == std::string_view::npos ? statement : statement.substr(colon + 1));
}

std::vector<std::string> CollectAliasReferences(std::string& statement) {
    std::vector<std::string> names;
    statement = rewriteOutsideQuotes(statement, [&](const std::string& text, std::size_t i, std::string& result) {
        if (text[i] != '[') return i;
        const std::size_t close = text.find(']', i + 1);
        // The statement is assigned only after the whole rewrite, so this error leaves it
        // unchanged.
        if (close == std::string::npos) RaiseEngineError(53);
        // Brackets with no dot after them are a plain quoted name, copied whole so that its inside
        // is not examined.
        if (close + 1 >= text.size() || text[close + 1] != '.') {
            result.append(text, i, close + 1 - i);
            return close + 1;
        }
        std::string name;
        // Blanks are dropped and case is folded, so "[ My Db ]." and "[mydb]." count as one alias.
        for (std::size_t j = i + 1; j < close; ++j)
            if (!isWhitespaceChar(text[j])) name += text[j];
        name = automation::LCase(name);
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        result += sqltext::aliasReference(name);
        return close + 2;
    });
    return names;
}

// The comparison is exact, case included, so a reference is found only in the form aliasReference
// gives, the one CollectAliasReferences writes.
void RemoveAliasReferences(std::string& statement, std::string_view name) {
    const std::string reference = sqltext::aliasReference(name);
    statement = rewriteOutsideQuotes(statement, [&](const std::string& text, std::size_t i, std::string&) {
        return text.compare(i, reference.size(), reference) == 0 ? i + reference.size() : i;
    });
}

namespace {

// Words of a condition that are no column names. The word after "as" or "collate" (a type or
// a collation), the word of an ODBC escape ("{d '...'}", "{fn ...}"), a type after "::", a
// word before a quoted literal (DATE '...'), a function name and the parts of a qualified
// name are none either.
bool isExpressionWord(std::string_view name) {
    static constexpr std::array<std::string_view, 37> kWords = {"and",
                                                                "or",
                                                                "not",
                                                                "null",
                                                                "like",
                                                                "between",
                                                                "is",
                                                                "in",
                                                                "true",
                                                                "false",
                                                                "exists",
                                                                "case",
                                                                "when",
                                                                "then",
                                                                "else",
                                                                "end",
                                                                "escape",
                                                                "as",
                                                                "ilike",
                                                                "similar",
                                                                "glob",
                                                                "regexp",
                                                                "rlike",
                                                                "collate",
                                                                "any",
                                                                "some",
                                                                "all",
                                                                "unknown",
                                                                "distinct",
                                                                "from",
                                                                "interval",
                                                                "current_date",
                                                                "current_time",
                                                                "current_timestamp",
                                                                "localtimestamp",
                                                                "select",
                                                                "where"};
    return std::any_of(kWords.begin(), kWords.end(),
                       [&](std::string_view w) { return automation::equalsNoCase(w, name); });
}

// Bytes from 0x80 up count as name bytes so that a UTF-8 letter does not break a word in two.
bool isNameByte(char c) { return isIdentChar(c) || static_cast<unsigned char>(c) >= 0x80; }

bool startsName(char c) { return isLetterChar(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80; }

// The end (one past) of the name or literal that opens at position: a quoted stretch runs to
// its closing character, a word over its name bytes.
std::size_t tokenEnd(std::string_view text, std::size_t position) {
    const char c = text[position];
    const char closing = c == '[' ? ']' : c;
    if (c == '\'' || c == '"' || c == '#' || c == '`' || c == '[') {
        // A doubled quote needs no case of its own in a literal: 'it''s' is read as 'it' and 's',
        // two stretches copied side by side.
        const std::size_t close = text.find(closing, position + 1);
        return close == std::string_view::npos ? text.size() : close + 1;
    }
    std::size_t end = position;
    while (end < text.size() && isNameByte(text[end])) ++end;
    return end;
}

// Makes one pass over the condition. What lies behind is judged from result_ and lastWord_, what
// lies ahead from text_. The texts behind both views must outlive the object, and run moves the
// result out, so an object serves for one run.
class ConditionPrefixer {
public:
    ConditionPrefixer(std::string_view text, std::string_view prefix) : text_(text), prefix_(prefix) {}

    std::string run() {
        for (std::size_t i = 0; i < text_.size();) {
            const char c = text_[i];
            // "[" after an operand subscripts it (PostgreSQL's arrays); anywhere else it opens a name.
            const char last = lastSignificant();
            // In "tags[1]" the last word is an operand, so the bracket is copied as a subscript;
            // in "not [a b]" the last word is a keyword, so the bracket opens a name.
            const bool afterOperand = (isNameByte(last) && !isExpressionWord(lastWord_)) || last == ']' || last == ')';
            const bool bracketName = c == '[' && !afterOperand;
            if (startsName(c) || c == '`' || bracketName) {
                i = name(i);
            } else if (c == '\'' || c == '"' || c == '#' || isDigitChar(c)) {
                // Numbers are taken with the letters that follow, or the e5 of 1e5 would pass for
                // a column. Quoted text, double quotes included, gets no prefix.
                const std::size_t end = tokenEnd(text_, i);
                result_.append(text_.substr(i, end - i));
                lastWord_.clear();
                i = end;
            } else {
                result_ += c;
                // Blanks keep the last word, so that in "x as int" the as is still known when int
                // is reached; an operator or parenthesis clears it.
                if (!isWhitespaceChar(c)) lastWord_.clear();
                ++i;
            }
        }
        return std::move(result_);
    }

private:
    char lastSignificant(std::size_t back = 0) const {
        for (std::size_t i = result_.size(); i > 0; --i) {
            if (isWhitespaceChar(result_[i - 1])) continue;
            if (back-- == 0) return result_[i - 1];
        }
        return '\0';
    }

    char nextSignificant(std::size_t from) const {
        while (from < text_.size() && isWhitespaceChar(text_[from])) ++from;
        return from < text_.size() ? text_[from] : '\0';
    }

    bool isColumnName(std::string_view word, std::size_t end) const {
        const char before = lastSignificant();
        const char after = nextSignificant(end);
        // These neighbours are read across blanks, so "count (x)" is a call as much as "count(x)".
        // In "t.a" neither word gets a prefix: t because of the dot after it, a because of the dot
        // before it.
        if (before == '.' || before == '{' || after == '.' || after == '(' || after == '\'') return false;
        // Both colons are required: a word after a single one, as in "a[1:n]", can still be a
        // column.
        if (before == ':' && lastSignificant(1) == ':') return false;
        if (automation::equalsNoCase(lastWord_, "as") || automation::equalsNoCase(lastWord_, "collate")) return false;
        // Quoting with a backtick or bracket overrides the word list, so [end] is a column.
        return word.front() == '`' || word.front() == '[' || !isExpressionWord(word);
    }

    std::size_t name(std::size_t start) {
        const std::size_t end = tokenEnd(text_, start);
        const std::string_view word = text_.substr(start, end - start);
        if (isColumnName(word, end)) result_ += prefix_;
        result_.append(word);
        // A quoted name leaves lastWord_ empty, so a column called [as] is not taken for the
        // keyword.
        lastWord_ = startsName(word.front()) ? std::string(word) : std::string();
        return end;
    }

    std::string_view text_;
    std::string_view prefix_;
    std::string result_;
    std::string lastWord_;
};

}  // namespace

// With the prefix "t." the condition qty > 5 and name like 'a%' becomes t.qty > 5 and t.name like
// 'a%'. The prefix is inserted as given, so it has to bring its own dot.
std::string PrefixIdentifiers(std::string_view expression, std::string_view prefix) {
    return ConditionPrefixer(expression, prefix).run();
}

}  // namespace zelk
