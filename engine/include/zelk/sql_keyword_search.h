#pragma once
// Searching SQL statement texts without parsing them: keywords outside quoted text and at
// word boundaries, marks, words and tokens. Positions are 1-based byte positions of the UTF-8
// text, 0 meaning "not found". The operations documented as short-text ones fail with
// "Overflow" for a text longer than 32,767 characters.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

// The position of word at or after start, outside quoted text ('...' or "..."), without
// regard to case; a word that begins (ends) with an identifier character must not have one
// just before (after) it. 0 when absent. Short-text; an empty word is an invalid argument.
std::size_t FindSqlKeyword(std::size_t start, std::string_view text, std::string_view word);
// As FindSqlKeyword for a text of any length (the statements that users run).
std::size_t FindSqlKeywordAnyLength(std::size_t start, std::string_view text, std::string_view word);

// Replaces the match of FindSqlKeyword from position 1 by replacement; unchanged when absent.
void ReplaceKeyword(std::string& text, std::string_view word, std::string_view replacement);

// Replaces the first exact occurrence of find; unchanged when absent. Short-text.
void ReplaceFirst(std::string& text, std::string_view find, std::string_view replacement);

// The smallest position at or after start at which any candidate occurs (exact search);
// index receives the candidate's index, the earlier one winning a tie. 0 and index 0 when
// none occurs.
std::size_t FindEarliestOf(std::size_t start, std::size_t& index, std::string_view text,
                           const std::vector<std::string>& candidates);

// The last position at or after start whose character is one of characters; 0 when none.
std::size_t FindLastOfChars(std::size_t start, std::string_view text, std::string_view characters);

// Non-overlapping occurrences of find; 0 for an empty find.
std::size_t CountOccurrences(std::string_view text, std::string_view find);

// The trimmed text between the first startMark and the first endMark after it; "" when
// either is missing. Short-text.
std::string TextBetween(std::string_view text, std::string_view startMark, std::string_view endMark);

// True when the text, after leading whitespace, begins with word (without regard to case)
// followed by a whitespace character. Short-text.
bool StartsWithWord(std::string_view text, std::string_view word);

// The first position at or after start that is not whitespace; Len + 1 when none.
std::size_t SkipWhitespace(std::string_view text, std::size_t start);  // short-text
std::size_t SkipBlanks(std::string_view text, std::size_t start);
// As SkipBlanks, with 0 in place of Len + 1: the first non-whitespace position at or after
// start, 0 when there is none (also when start lies beyond the end). Any length.
std::size_t NextNonBlank(std::string_view text, std::size_t start);
// The first position at or after start that is neither whitespace nor inside a comment
// (/* ... */, -- or // to the end of the line); Len + 1 when none.
std::size_t SkipComments(std::string_view text, std::size_t start);

// Skips whitespace from position and returns the run of identifier characters that follows,
// leaving position on the first character after it. Short-text.
std::string NextWord(std::string_view text, std::size_t& position);
// As NextWord, with "[", "]" and "." counted as name characters. Short-text.
std::string NextQualifiedName(std::string_view text, std::size_t& position);
// Skips whitespace and returns the run of non-whitespace characters; position moves past the
// whitespace character that ends the run (Len + 2 when the run reaches the end). "" when only
// whitespace is left.
std::string NextBlankToken(std::string_view text, std::size_t& position);

}  // namespace zelk
