/*
 * Searches SQL text for whole keywords, marks and tokens. Positions are 1-based and 0 means not
 * found, hence the "- 1" wherever a position becomes an index. Keyword search runs on a masked
 * upper-case copy, but the position found is applied to the original text, so masking and
 * upper-casing must keep the length. The token readers take the position by reference and move it
 * past what they read, so calls can be chained over one text.
 */
#include "zelk/sql_keyword_search.h"

#include "sql/short_text.h"
#include "zelk/blank_trimming.h"
#include "zelk/sql_char_classes.h"

#include "automation/runtime_errors.h"
#include "automation/vb_text.h"
#include "sqltext/scanner.h"

#include <algorithm>

namespace zelk {

using automation::InStrB;

namespace {

// An upper-case copy in which every character inside quoted text, quoted or bracketed names and
// comments is replaced by "x"; the quote characters and brackets stay.
std::string maskQuotedText(std::string_view text) {
    return automation::UCase(sqltext::maskQuotedAndBracketed(text, 'x'));
}

// Checks a side only where the word itself has an identifier character at that edge, so " FROM "
// with its blanks needs no further edge. after is the 1-based position just behind the hit; when
// it lies past the end, the end of the text serves as the edge.
bool boundaryHolds(std::string_view masked, std::size_t pos, std::string_view word) {
    bool startOk = pos == 1 || !isIdentChar(word.front()) || !isIdentChar(masked[pos - 2]);
    std::size_t after = pos + word.size();
    bool endOk = after > masked.size() || !isIdentChar(word.back()) || !isIdentChar(masked[after - 1]);
    return startOk && endOk;
}

// Leaves position on the character that stopped the run. If the first non-blank is not a name
// character, the result is empty and only the blanks are passed, so a caller looping over names
// must step over that character itself.
template <typename IsNameChar>
std::string nextRun(std::string_view text, std::size_t& position, IsNameChar isNameChar) {
    requireShortText(text);
    std::size_t first = SkipBlanks(text, position);
    std::size_t end = first;
    while (end <= text.size() && isNameChar(text[end - 1])) ++end;
    position = end;
    return std::string(text.substr(first - 1, end - first));
}

}  // namespace

std::size_t FindSqlKeyword(std::size_t start, std::string_view text, std::string_view word) {
    requireShortText(text);
    return FindSqlKeywordAnyLength(start, text, word);
}

// In "fromage from t" the search for "from" hits at 1, where after is 5 and the "A" there rejects
// it; the search resumes at 2 and returns 9.
std::size_t FindSqlKeywordAnyLength(std::size_t start, std::string_view text, std::string_view word) {
    // boundaryHolds reads the word's first and last character, so an empty word must not get that
    // far.
    if (word.empty()) automation::raiseRuntimeError(automation::vb_error::kInvalidProcedureCall);
    const std::string masked = maskQuotedText(text);
    const std::string upperWord = automation::UCase(word);
    for (std::size_t from = std::max<std::size_t>(start, 1); from <= text.size();) {
        std::size_t pos = InStrB(from, masked, upperWord);
        if (pos == 0) return 0;
        if (boundaryHolds(masked, pos, word)) return pos;
        // Moving one character, not the word's length, keeps a hit that overlaps the rejected one
        // within reach.
        from = pos + 1;
    }
    return 0;
}

// Replaces the first whole-word hit outside quoted text and comments; without a hit the text
// stays.
void ReplaceKeyword(std::string& text, std::string_view word, std::string_view replacement) {
    std::size_t pos = FindSqlKeyword(1, text, word);
    if (pos != 0) text.replace(pos - 1, word.size(), replacement);
}

// Does no masking and no edge check, so text inside quotes or inside longer words is replaced as
// well.
void ReplaceFirst(std::string& text, std::string_view find, std::string_view replacement) {
    requireShortText(text);
    std::size_t pos = InStrB(text, find);
    if (pos != 0) text.replace(pos - 1, find.size(), replacement);
}

// When two candidates match at the same position, the one earlier in the list wins, so a longer
// mark must stand before its own prefix. index is 0 both for the first candidate and for no match;
// only the return value tells them apart.
std::size_t FindEarliestOf(std::size_t start, std::size_t& index, std::string_view text,
                           const std::vector<std::string>& candidates) {
    // One pass from start, trying every candidate at each position, so that the cost is that of
    // the distance to the match (splitting a long list calls this once per item).
    index = 0;
    // Position size + 1 leaves an empty rest, which only an empty candidate matches.
    for (std::size_t pos = std::max<std::size_t>(start, 1); pos <= text.size() + 1; ++pos) {
        const std::string_view rest = text.substr(pos - 1);
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (rest.starts_with(candidates[i])) {
                index = i;
                return pos;
            }
        }
    }
    return 0;
}

// Scans backwards from the end and stops at start; the result still counts from the beginning of
// the text.
std::size_t FindLastOfChars(std::size_t start, std::string_view text, std::string_view characters) {
    std::size_t first = std::max<std::size_t>(start, 1);
    for (std::size_t pos = text.size(); pos >= first && pos > 0; --pos)
        if (characters.find(text[pos - 1]) != std::string_view::npos) return pos;
    return 0;
}

std::size_t CountOccurrences(std::string_view text, std::string_view find) {
    // An empty mark would add nothing to pos, and the loop below could not move on.
    if (find.empty()) return 0;
    std::size_t count = 0;
    // Hits do not overlap: "aa" in "aaa" counts once, since the search resumes at 3.
    for (std::size_t pos = InStrB(text, find); pos != 0; pos = InStrB(pos + find.size(), text, find)) ++count;
    return count;
}

// For "a(b )c" with "(" and ")", a is 2, from is 3 and b is 5, which cuts "b " and returns "b". A
// missing mark and blank content both give an empty text.
std::string TextBetween(std::string_view text, std::string_view startMark, std::string_view endMark) {
    requireShortText(text);
    std::size_t a = InStrB(text, startMark);
    if (a == 0) return {};
    std::size_t from = a + startMark.size();
    std::size_t b = InStrB(from, text, endMark);
    if (b == 0) return {};
    return TrimBlankChars(text.substr(from - 1, b - from));
}

// Needs a whitespace character behind the word, so a text that consists of the word alone gives
// false.
bool StartsWithWord(std::string_view text, std::string_view word) {
    requireShortText(text);
    std::size_t first = SkipBlanks(text, 1) - 1;
    std::size_t after = first + word.size();
    return after < text.size() && automation::equalsNoCase(text.substr(first, word.size()), word) &&
           isWhitespaceChar(text[after]);
}

std::size_t SkipWhitespace(std::string_view text, std::size_t start) {
    requireShortText(text);
    return SkipBlanks(text, start);
}

// The result is never 0 and never beyond size + 1, even for a start outside the text; size + 1
// means nothing but blanks was left.
std::size_t SkipBlanks(std::string_view text, std::size_t start) {
    std::size_t pos = std::max<std::size_t>(start, 1);
    while (pos <= text.size() && isWhitespaceChar(text[pos - 1])) ++pos;
    return std::min(pos, text.size() + 1);
}

std::size_t NextNonBlank(std::string_view text, std::size_t start) {
    std::size_t pos = SkipBlanks(text, start);
    return pos > text.size() ? 0 : pos;
}

// Passes over any mix of blanks and comments. A comment that is not closed, or a line comment
// without a line break, takes the rest of the text and gives size + 1.
std::size_t SkipComments(std::string_view text, std::size_t start) {
    std::size_t pos = start;
    for (;;) {
        pos = SkipBlanks(text, pos);
        if (pos > text.size()) return text.size() + 1;
        std::string_view next = text.substr(pos - 1, 2);
        std::size_t end = 0;
        if (next == "/*") {
            end = InStrB(pos + 2, text, "*/");
            if (end == 0) return text.size() + 1;
            pos = end + 2;
        } else if (next == "--" || next == "//") {
            end = InStrB(pos + 2, text, "\n");
            if (end == 0) return text.size() + 1;
            pos = end + 1;
        } else {
            return pos;
        }
    }
}

std::string NextWord(std::string_view text, std::size_t& position) {
    return nextRun(text, position, [](char c) { return isIdentChar(c); });
}

std::string NextQualifiedName(std::string_view text, std::size_t& position) {
    return nextRun(text, position, [](char c) { return isIdentChar(c) || c == '[' || c == ']' || c == '.'; });
}

// Also steps over the one blank that ended the token: in "drop table" the first call returns
// "drop" and sets position to 6. The last token leaves position at size + 2, which SkipBlanks
// brings back into range on the next call.
std::string NextBlankToken(std::string_view text, std::size_t& position) {
    std::size_t first = SkipBlanks(text, position);
    position = first;
    if (first > text.size()) return {};
    std::size_t end = first;
    while (end <= text.size() && !isWhitespaceChar(text[end - 1])) ++end;
    position = end + 1;
    return std::string(text.substr(first - 1, end - first));
}

}  // namespace zelk
