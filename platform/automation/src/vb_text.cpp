/*
 * VB's string functions over UTF-8 text, with 1-based positions and 0 as the result for not found.
 * The plain functions count characters and the ones ending in B count bytes. A character function
 * turns its positions into byte offsets with byteOffset, works on bytes, and turns a hit back with
 * charPosition; the byte functions share the same searches without that conversion. The functions
 * that return a view point into the caller's text, which must outlive the result.
 */
#include "automation/vb_text.h"

#include "sqltext/scanner.h"

#include <algorithm>

namespace automation {
namespace {

// Every byte of a UTF-8 character after its first has the form 10xxxxxx, so the other bytes mark
// where characters begin.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offset of the character with the 0-based index chars; text.size() past the end.
std::size_t byteOffset(std::string_view text, std::size_t chars) {
    std::size_t i = 0;
    for (; i < text.size() && chars > 0; --chars) {
        // Steps over the first byte of a character and then its continuation bytes: in "aéb" two
        // characters end at offset 3. A count past the end just stops at the end.
        ++i;
        while (i < text.size() && isContinuationByte(text[i])) ++i;
    }
    return i;
}

// The 1-based character position of the byte at the 0-based offset.
std::size_t charPosition(std::string_view text, std::size_t offset) { return Len(text.substr(0, offset)) + 1; }

// The caller must make sure that find fits into text at pos, as the loop below reads text without
// a bounds check.
bool sameAt(std::string_view text, std::size_t pos, std::string_view find, CompareMethod compare) {
    if (compare == CompareMethod::Binary) return text.compare(pos, find.size(), find) == 0;
    for (std::size_t i = 0; i < find.size(); ++i)
        if (foldCase(text[pos + i]) != foldCase(find[i])) return false;
    return true;
}

// 0-based position of find at or after from, or npos.
std::size_t findFrom(std::string_view text, std::string_view find, std::size_t from, CompareMethod compare) {
    if (find.size() > text.size()) return std::string_view::npos;
    // Stepping by bytes is enough: in well-formed UTF-8 a character's first byte never equals a
    // continuation byte, so a binary match cannot begin inside a character.
    for (std::size_t pos = from; pos + find.size() <= text.size(); ++pos)
        if (sameAt(text, pos, find, compare)) return pos;
    return std::string_view::npos;
}

// 0-based position of the last find that ends at or before end, or npos.
std::size_t findLastBefore(std::string_view text, std::string_view find, std::size_t end, CompareMethod compare) {
    // Without this check the unsigned subtraction below would wrap around.
    if (find.size() > end) return std::string_view::npos;
    // Testing before decrementing lets the unsigned counter reach 0 and stop. With end 5 and a
    // find of 2 bytes the first position tried is 3.
    for (std::size_t pos = end - find.size() + 1; pos-- > 0;)
        if (sameAt(text, pos, find, compare)) return pos;
    return std::string_view::npos;
}

}  // namespace

std::size_t InStr(std::string_view text, std::string_view find, CompareMethod compare) {
    return InStr(1, text, find, compare);
}

std::size_t InStr(std::size_t start, std::string_view text, std::string_view find, CompareMethod compare) {
    if (start == 0) start = 1;
    // One place past the last character is still a valid start, where an empty find is found and
    // any other is not.
    if (start > Len(text) + 1) return 0;
    if (find.empty()) return start;
    // Looking for "b" in "aéb" from 1 hits byte offset 3, which charPosition reports as character
    // 3.
    std::size_t pos = findFrom(text, find, byteOffset(text, start - 1), compare);
    return pos == std::string_view::npos ? 0 : charPosition(text, pos);
}

std::size_t InStrRev(std::string_view text, std::string_view find, std::size_t start, CompareMethod compare) {
    const std::size_t length = Len(text);
    // Start 0 stands for the end of the text.
    if (start == 0) start = length;
    if (start > length) return 0;
    if (find.empty()) return start;
    // The whole match must end at or before character start: "abc" in "abcabc" from 5 gives 1,
    // because the second one ends at 6.
    std::size_t pos = findLastBefore(text, find, byteOffset(text, start), compare);
    return pos == std::string_view::npos ? 0 : charPosition(text, pos);
}

std::string_view midView(std::string_view text, std::size_t start, std::size_t length) {
    if (start == 0) start = 1;
    // byteOffset never exceeds the text's size, so a start past the end gives an empty view where
    // substr would otherwise throw.
    const std::string_view rest = text.substr(byteOffset(text, start - 1));
    return rest.substr(0, byteOffset(rest, length));
}

std::string Mid(std::string_view text, std::size_t start, std::size_t length) {
    return std::string(midView(text, start, length));
}

std::string Left(std::string_view text, std::size_t length) {
    return std::string(text.substr(0, byteOffset(text, length)));
}

std::string Right(std::string_view text, std::size_t length) {
    const std::size_t total = Len(text);
    // Comparing first keeps the unsigned difference from wrapping when more characters are asked
    // for than there are.
    return std::string(length >= total ? text : text.substr(byteOffset(text, total - length)));
}

std::size_t Len(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !isContinuationByte(c); }));
}

std::size_t InStrB(std::string_view text, std::string_view find, CompareMethod compare) {
    return InStrB(1, text, find, compare);
}

std::size_t InStrB(std::size_t start, std::string_view text, std::string_view find, CompareMethod compare) {
    if (start == 0) start = 1;
    if (start > text.size() + 1) return 0;
    if (find.empty()) return start;
    std::size_t pos = findFrom(text, find, start - 1, compare);
    return pos == std::string_view::npos ? 0 : pos + 1;
}

std::string MidB(std::string_view text, std::size_t start, std::size_t length) {
    if (start == 0) start = 1;
    // substr throws for an offset past the end, so such a start returns an empty text here.
    if (start > text.size()) return {};
    // Cuts at bytes and may therefore split a multibyte character.
    return std::string(text.substr(start - 1, length));
}

std::string LeftB(std::string_view text, std::size_t length) { return std::string(text.substr(0, length)); }

std::string RightB(std::string_view text, std::size_t length) {
    return std::string(length >= text.size() ? text : text.substr(text.size() - length));
}

std::size_t LenB(std::string_view text) { return text.size(); }

// Removes spaces only; tabs and line breaks stay.
std::string_view trimView(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

std::string LTrim(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

// For a text of nothing but spaces the search gives npos, and npos + 1 wraps to 0, which leaves an
// empty view.
std::string_view rtrimView(std::string_view text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

std::string RTrim(std::string_view text) { return std::string(rtrimView(text)); }

std::string Trim(std::string_view text) { return std::string(trimView(text)); }

std::string UCase(std::string_view text) {
    std::string result(text);
    // Applies the folding that text comparison uses, so texts of equal UCase also match under
    // CompareMethod::Text.
    std::transform(result.begin(), result.end(), result.begin(), foldCase);
    return result;
}

std::string LCase(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return result;
}

std::string Replace(std::string_view text, std::string_view find, std::string_view replacement, CompareMethod compare) {
    // An empty find would match at the same place forever.
    if (find.empty()) return std::string(text);
    std::string result;
    std::size_t from = 0;
    // The search resumes behind each match in the original text, so a replacement is not searched
    // again: "aa" to "b" in "aaa" gives "ba".
    for (std::size_t pos; (pos = findFrom(text, find, from, compare)) != std::string_view::npos;
         from = pos + find.size()) {
        result.append(text.substr(from, pos - from));
        result.append(replacement);
    }
    result.append(text.substr(from));
    return result;
}

std::string Space(std::size_t count) { return std::string(count, ' '); }

std::string StringOf(std::size_t count, char character) { return std::string(count, character); }

int StrComp(std::string_view a, std::string_view b, CompareMethod compare) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;
        // Compared as unsigned, so that bytes of multibyte characters sort after ASCII even where
        // char is signed.
        unsigned char x = static_cast<unsigned char>(compare == CompareMethod::Text ? foldCase(a[i]) : a[i]);
        unsigned char y = static_cast<unsigned char>(compare == CompareMethod::Text ? foldCase(b[i]) : b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // When one text begins with the other, the shorter comes first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool equalsNoCase(std::string_view a, std::string_view b) { return sqltext::equalsAsciiNoCase(a, b); }

bool isOneOf(std::string_view text, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), text) != words.end();
}

std::vector<std::string> Split(std::string_view text, std::string_view delimiter) {
    // An empty text gives no items at all, while "a," gives "a" and an empty one.
    if (text.empty()) return {};
    // An empty delimiter would be found at every step without moving on, so the text stays whole.
    if (delimiter.empty()) return {std::string(text)};
    std::vector<std::string> items;
    std::size_t from = 0;
    for (std::size_t pos; (pos = text.find(delimiter, from)) != std::string_view::npos; from = pos + delimiter.size())
        items.emplace_back(text.substr(from, pos - from));
    items.emplace_back(text.substr(from));
    return items;
}

std::string Join(const std::vector<std::string>& items, std::string_view delimiter) {
    std::string result;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The delimiter goes between items only, so empty items still show: "a", "" and "b" give
        // "a,,b" with a comma.
        if (i) result.append(delimiter);
        result.append(items[i]);
    }
    return result;
}

}  // namespace automation
