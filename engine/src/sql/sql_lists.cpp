/*
 * Takes separated lists apart and builds list texts and SQL pieces from templates with the marks
 * $1 and $2. SplitList cuts at each separator character, while SplitQuoted uses FindEarliestOf to
 * jump over quoted stretches. The template functions for lists all end in appendFilled and differ
 * in the container they read. AppendItem changes the caller's text; the others return new values.
 */
#include "zelk/sql_lists.h"

#include "zelk/blank_trimming.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_keyword_search.h"

#include "automation/vb_text.h"

namespace zelk {

using automation::InStrB;

// Only the first character of separator counts, and an empty one means a comma. Empty items are
// kept: "a,,b" gives three, and an empty text gives one empty item.
std::vector<std::string> SplitList(std::string_view text, std::string_view separator) {
    const char sep = separator.empty() ? ',' : separator.front();
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at = text.find(sep); at != std::string_view::npos; at = text.find(sep, from)) {
        parts.push_back(TrimBlankChars(text.substr(from, at - from)));
        from = at + 1;
    }
    parts.push_back(TrimBlankChars(text.substr(from)));
    return parts;
}

// In "a,'b,c'" the comma at 2 ends "a" and sets partStart to 3; the quote at 3 closes at 7, so the
// search goes on at 8 and the last part is "'b,c'". A doubled quote inside quoted text works too,
// being read as one quoted stretch directly followed by another.
automation::Collection SplitQuoted(std::string_view text, std::string_view separator) {
    automation::Collection parts;
    std::vector<std::string> marks = {"'", "\""};
    if (!separator.empty()) marks.insert(marks.begin(), std::string(separator));
    // Without a separator this is an index that no mark has, so the text stays one part while its
    // quotes are still checked.
    const std::size_t separatorIndex = separator.empty() ? marks.size() : 0;

    std::size_t partStart = 1;  // 1-based start of the part being collected
    std::size_t searchFrom = 1;
    for (;;) {
        std::size_t index = 0;
        std::size_t pos = FindEarliestOf(searchFrom, index, text, marks);
        if (pos == 0) {
            // The last part is added as it stands; only parts ended by a separator are trimmed.
            parts.add(std::string(text.substr(partStart - 1)));
            return parts;
        }
        if (index == separatorIndex) {
            parts.add(TrimBlankChars(text.substr(partStart - 1, pos - partStart)));
            // A separator moves both positions; a closed quote moves only searchFrom, which keeps
            // the quoted text in the current part.
            partStart = searchFrom = pos + separator.size();
            continue;
        }
        std::size_t close = InStrB(pos + 1, text, marks[index]);
        if (close == 0) RaiseCodeError("Quote is not closed", 0);
        searchFrom = close + 1;
    }
}

namespace {

// Fills the first $1 of each copy only. The separator depends on result being non-empty, so
// leading items that fill to nothing leave no separator behind.
void appendFilled(std::string& result, std::string_view templ, const std::string& item, std::string_view separator) {
    std::string filled(templ);
    ReplaceFirst(filled, "$1", item);
    if (!result.empty()) result += separator;
    result += filled;
}

}  // namespace

std::string FillListTemplate(std::string_view templ, const std::vector<std::string>& items,
                             std::string_view separator) {
    std::string result;
    for (const std::string& item : items) appendFilled(result, templ, item, separator);
    return result;
}

std::string FillListTemplate(std::string_view templ, const automation::Collection& items, std::string_view separator) {
    std::string result;
    for (const automation::Variant& item : items) appendFilled(result, templ, item.textOrEmpty(), separator);
    return result;
}

// Accepts only a Variant that holds a Collection object; anything else raises an error before the
// template is used.
std::string FillListTemplate(std::string_view templ, const automation::Variant& items, std::string_view separator) {
    auto collection = items.type() == automation::VarType::Object ? items.object<automation::Collection>() : nullptr;
    if (!collection) RaiseTextError("Invalid argument.");
    return FillListTemplate(templ, *collection, separator);
}

// Both marks are located before anything is inserted, so a "$2" inside the first value stays as
// text. "$2=$1" with "a" and "b" gives "b=a".
std::string FillPairTemplate(std::string_view templ, std::string_view first, std::string_view second) {
    struct Mark {
        std::size_t at;
        std::string_view value;
    };
    Mark marks[] = {{templ.find("$1"), first}, {templ.find("$2"), second}};
    // A missing mark is npos, the largest value, so it sorts last and is skipped below.
    if (marks[1].at < marks[0].at) std::swap(marks[0], marks[1]);
    std::string result;
    std::size_t from = 0;
    for (const Mark& mark : marks) {
        if (mark.at == std::string_view::npos) continue;
        result.append(templ.substr(from, mark.at - from));
        result.append(mark.value);
        from = mark.at + 2;
    }
    result.append(templ.substr(from));
    return result;
}

// A count of 3 gives "?, ?, ?" and 0 gives an empty text.
std::string ParameterMarks(std::size_t count) {
    std::string marks;
    for (std::size_t i = 0; i < count; ++i) marks += i == 0 ? "?" : ", ?";
    return marks;
}

std::string JoinPrefixed(const std::vector<std::string>& items, std::string_view prefix) {
    std::string result;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) result += ", ";
        result += prefix;
        result += items[i];
    }
    return result;
}

// While list is empty no separator is written, so an empty first item leaves no trace.
void AppendItem(std::string& list, std::string_view item, std::string_view separator) {
    if (!list.empty()) list += separator;
    list += item;
}

}  // namespace zelk
