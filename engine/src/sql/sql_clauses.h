#pragma once
// Cutting clauses, target tables, assignments and column names out of statement texts by the
// positions of their keywords (FindSqlKeyword). Positions are 1-based.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

// The trimmed text between startWord and endWord (to the end of the text when endWord is
// empty): startPos is the position of startWord, endPos that of endWord (Len + 1 for none).
// "" and both positions 0 when either word is missing.
std::string ExtractClause(std::string_view text, std::string_view startWord, std::string_view endWord,
                          std::size_t& startPos, std::size_t& endPos);

// The target table of "select ... into T from", "insert into T values/select" or
// "update T set"; "" (positions unchanged) for any other statement. A select or insert
// without "into" raises engine message 46.
std::string ExtractTargetTable(std::string_view statement, std::size_t& startPos, std::size_t& endPos);

// Splits "c1 = v1, c2 = v2" into "c1, c2" and "v1, v2"; returns the number of assignments.
// An assignment without "=" raises engine message 50.
std::size_t SplitSetClause(std::string_view setText, std::string& columns, std::string& values);

// The distinct names that follow alias + "." (exact search) from start on, joined by ", " in
// order of first appearance.
std::string CollectTableColumns(std::string_view text, std::string_view alias, std::size_t start);

// The distinct names that follow qualifier + "." from start on, the qualifier compared without
// regard to case and standing as a word of its own ("xn.id" is no "n.id"); each name once, in
// the spelling and order of its first appearance. A name is a bare word, a name in brackets or
// backquotes ("[made at]", brackets kept) or a quoted name that the statement's literals were set aside as
// (its placeholder, kept).
std::vector<std::string> CollectQualifiedColumns(std::string_view text, std::string_view qualifier, std::size_t start);

// The output name of a select-list item ("t.a as x" gives "x", "t.a y" gives "y"), lower case.
std::string SelectItemName(std::string_view item);

}  // namespace zelk
