#pragma once
// Finding keywords and clauses in statement texts: a statement's table, the describe query of
// a write statement, and the items of a select list. Positions are offsets into the text;
// npos stands for none.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

constexpr size_t kNone = std::string_view::npos;

// The word (without regard to case) outside quotes, at word boundaries where its ends are
// letters or digits; from start on.
size_t findKeyword(std::string_view text, std::string_view word, size_t start = 0);

// The first stop character at or after start outside quoted names, bracketed names and quoted
// text, so that a name such as "order details" stays one word; the text's size when none.
size_t wordEnd(std::string_view text, size_t start, std::string_view stops);

// The word (without regard to case, no boundary test) outside quotes.
size_t findOutsideQuotes(std::string_view text, std::string_view word);

struct TextMatch {
    size_t start;
    size_t end;  // one past the match
};

// The pattern outside quotes; a blank in it matches any run of blanks, or none.
std::optional<TextMatch> findPattern(std::string_view text, std::string_view pattern, size_t from = 0);

// After leading blanks the text begins with the keyword (without regard to case).
bool startsWithKeyword(std::string_view text, std::string_view keyword);

// The word after a keyword (the text beginning with lead, when one is given), up to the first
// stop character.
std::optional<std::string_view> clauseAfterKeyword(std::string_view text, std::string_view lead,
                                                   std::string_view keyword, std::string_view stops);

// The word before the next match of a pattern, back to the nearest delimiter outside quoted
// and bracketed names (not before from); the match's end goes into matchEnd.
std::optional<std::string_view> wordBeforePattern(std::string_view text, std::string_view pattern,
                                                  std::string_view delimiters, size_t from, size_t& matchEnd);

// The table of a SELECT, INSERT, DELETE or UPDATE.
std::optional<std::string> statementTableName(std::string_view statement);

// "SELECT columns FROM table WHERE 1=2" for the columns an INSERT lists (or *) or that an
// UPDATE or DELETE compares with "= ?"; none for other statements.
std::optional<std::string> describeQueryForWrite(std::string_view statement);

struct SelectList {
    size_t fromPosition;
    std::vector<std::string> items;  // each from its first non-blank, trailing blanks kept
};

// The items of "SELECT item, item FROM ..." cut at commas outside quotes.
std::optional<SelectList> splitSelectList(std::string_view statement);

}  // namespace vumo
