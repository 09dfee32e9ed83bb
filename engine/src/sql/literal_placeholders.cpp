#include "sql/literal_placeholders.h"

#include "zelk/engine_errors.h"

#include "sqltext/scanner.h"

#include <algorithm>
#include <charconv>

namespace zelk {
namespace {

// The end (one past) of the literal, quoted name or comment that starts at position, or
// position itself when none starts there. A line comment stops before its line end.
std::size_t protectedStretchEnd(const std::string& text, std::size_t position) {
    const sqltext::Stretch stretch = sqltext::quotedStretchAt(text, position);
    if (stretch.end == position) return position;
    const char c = text[position];
    if (c == '\'' || c == '"' || c == '`') {
        if (!stretch.closed) RaiseEngineError(47);
        return stretch.end;
    }
    if (c == '-' && text[stretch.end - 1] == '\n') return stretch.end - 1;
    return stretch.end;
}

// A line comment kept as a block comment, so that text which the engine appends to a statement
// (" where 1=2") never ends up inside it. The blank after "/*" keeps it from reading as a
// server's hint or executable comment ("/*+", "/*!").
std::string asBlockComment(std::string_view lineComment) {
    std::string text(lineComment.substr(2));
    for (std::size_t close = text.find("*/"); close != std::string::npos; close = text.find("*/", close))
        text.insert(close + 1, " ");
    return "/* " + text + " */";
}

std::string placeholder(std::size_t number) { return kLiteralMarker + std::to_string(number) + kLiteralEnd; }

}  // namespace

ProtectedLiterals ProtectedLiterals::Protect(std::string& statement) {
    ProtectedLiterals protectedLiterals;
    std::string result;
    result.reserve(statement.size());
    std::size_t position = 0;
    while (position < statement.size()) {
        const std::size_t end = protectedStretchEnd(statement, position);
        if (end == position) {
            result += statement[position++];
            continue;
        }
        std::string stretch = statement.substr(position, end - position);
        if (stretch.starts_with("--")) stretch = asBlockComment(stretch);
        protectedLiterals.literals_.push_back(std::move(stretch));
        result += placeholder(protectedLiterals.literals_.size());
        position = end;
    }
    statement = std::move(result);
    return protectedLiterals;
}

void ProtectedLiterals::Restore(std::string& text) const {
    if (literals_.empty() || text.find(kLiteralMarker) == std::string::npos) return;
    std::string result;
    result.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t marker = text.find(kLiteralMarker, position);
        const std::size_t end = marker == std::string::npos ? std::string::npos : text.find(kLiteralEnd, marker);
        std::size_t number = 0;
        const char* first = text.data() + marker + 1;
        const char* last = text.data() + (end == std::string::npos ? marker + 1 : end);
        const bool isPlaceholder = end != std::string::npos && first != last &&
                                   std::from_chars(first, last, number).ptr == last && number >= 1 &&
                                   number <= literals_.size();
        if (!isPlaceholder) {
            const std::size_t copyEnd = marker == std::string::npos ? text.size() : marker + 1;
            result.append(text, position, copyEnd - position);
            position = copyEnd;
            continue;
        }
        result.append(text, position, marker - position);
        result += literals_[number - 1];
        position = end + 1;
    }
    text = std::move(result);
}

}  // namespace zelk
