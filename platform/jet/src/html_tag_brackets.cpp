// Whether the tags of an HTML page open and close in balance, outside comments and quotes.

#include "jet/html_tables.h"

namespace jet {
namespace {

// Scans from tag to tag and reports the offset of the "<" at fault, with true for a comment left
// open and false for a tag. A ">" outside tags is accepted here.
std::optional<TagFault> markupFault(std::string_view html) {
    for (std::size_t i = 0;;) {
        const std::size_t open = html.find('<', i);
        if (open == std::string_view::npos) return std::nullopt;
        if (html.substr(open, 4) == "<!--") {
            // The search starts past the opening mark, so "<!-->" does not close itself.
            const std::size_t end = html.find("-->", open + 4);
            if (end == std::string_view::npos) return TagFault{open, true};
            i = end + 3;
            continue;
        }
        std::size_t close = open + 1;
        char quote = '\0';
        // A ">" within quotes does not end the tag, as in <a title="x>y">. The loop stops at an
        // unquoted ">", at an unquoted "<", or at the end of the text; the last two are faults.
        for (; close < html.size() && (quote != '\0' || html[close] != '>'); ++close) {
            const char c = html[close];
            if (quote != '\0') {
                if (c == quote) quote = '\0';
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '<') {
                break;
            }
        }
        if (close >= html.size() || html[close] != '>') return TagFault{open, false};
        i = close + 1;
    }
}

// Counts brackets in quotes and comments too. "a<b<c>" reports offset 1, the first "<", and "a>b"
// reports offset 1, the unmatched ">".
std::optional<TagFault> plainFault(std::string_view html) {
    std::optional<std::size_t> tagStart;
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (html[i] == '<') {
            if (tagStart) return TagFault{*tagStart, false};
            tagStart = i;
        } else if (html[i] == '>') {
            if (!tagStart) return TagFault{i, false};
            tagStart.reset();
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<TagFault> findTagFault(std::string_view html, TagBrackets rules) {
    return rules == TagBrackets::Markup ? markupFault(html) : plainFault(html);
}

}  // namespace jet
