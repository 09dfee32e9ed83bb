/*
 * Holds the rules for writing delimited values and schema.ini sections: when a value needs quotes,
 * how it is quoted, and how a section takes the place of an older one. The record writer asks
 * needsQuotes first and then calls appendQuoted. mergeSchemaIniSection works on lines in memory
 * and leaves file access to its caller.
 */
#include "jet/text_file_format.h"

#include "automation/vb_text.h"
#include "sql_scanner.h"

namespace jet {
namespace {

bool isSectionHeader(std::string_view line) {
    line = sql::trimBlanks(line);
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

}  // namespace

bool needsQuotes(std::string_view text, char delimiter, char quote) {
    return text.find(delimiter) != std::string_view::npos || text.find_first_of("\r\n") != std::string_view::npos ||
           (quote != '\0' && text.find(quote) != std::string_view::npos) ||
           (!text.empty() && (text.front() == ' ' || text.back() == ' '));
}

// Quotes inside the text are doubled: a"b becomes "a""b".
void appendQuoted(std::string& out, std::string_view text, char quote) {
    out += quote;
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find(quote, from);
        if (at == std::string_view::npos) {
            out.append(text.substr(from));
            break;
        }
        out.append(text.substr(from, at + 1 - from));
        out += quote;
        from = at + 1;
    }
    out += quote;
}

std::vector<std::string> mergeSchemaIniSection(const std::vector<std::string>& lines,
                                               const std::vector<std::string>& section) {
    std::vector<std::string> out;
    if (section.empty()) return lines;
    bool replaced = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Only the first matching header is replaced, at its old position; its former body is
        // skipped up to the next section header or the end.
        if (replaced || !automation::equalsNoCase(lines[i], section.front())) {
            out.push_back(lines[i]);
            continue;
        }
        out.insert(out.end(), section.begin(), section.end());
        replaced = true;
        while (i + 1 < lines.size() && !isSectionHeader(lines[i + 1])) ++i;
    }
    if (!replaced) out.insert(out.end(), section.begin(), section.end());
    return out;
}

}  // namespace jet
