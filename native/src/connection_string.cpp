#include "connection_string.h"

#include <vector>

#include "jet/extension.h"
#include "text_copy.h"

namespace vumo {
namespace {

constexpr size_t kMaxParts = 10;

bool endsWithIgnoreCase(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() && equalsIgnoreCase(text.substr(text.size() - ending.size()), ending);
}

bool isSeparator(char c) { return c == ';' || c == ' '; }

std::vector<std::string_view> splitParts(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && isSeparator(text[pos])) ++pos;
        const size_t start = pos;
        while (pos < text.size() && !isSeparator(text[pos])) ++pos;
        if (pos > start) parts.push_back(text.substr(start, pos - start));
    }
    return parts;
}

// Stores one "key=value" part; false for a part that is no such pair or has an unknown key.
bool storePart(std::string_view part, ConnectionTarget& target) {
    const size_t keyStart = part.find_first_not_of('=');
    if (keyStart == std::string_view::npos) return false;
    const size_t equals = part.find('=', keyStart);
    const std::string_view key = part.substr(keyStart, equals == std::string_view::npos ? part.npos : equals - keyStart);
    const std::string value(equals == std::string_view::npos ? std::string_view{} : part.substr(equals + 1));
    if (equalsIgnoreCase(key, "dsn")) {
        target.dataSource = value;
    } else if (equalsIgnoreCase(key, "uid") || equalsIgnoreCase(key, "usr")) {
        target.user = value;
    } else if (equalsIgnoreCase(key, "pwd")) {
        target.password = value;
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool isDesktopDatabasePath(std::string_view text) {
    return text.find(".mdb") != text.npos || text.find(".MDB") != text.npos || endsWithIgnoreCase(text, ".db") ||
           endsWithIgnoreCase(text, ".sqlite") || endsWithIgnoreCase(text, ".sqlite3");
}

std::optional<ConnectionTarget> parseConnectionString(std::string_view text) {
    if (isDesktopDatabasePath(text)) {
        if (!desktopDriverConnectionText(text)) return std::nullopt;
        return ConnectionTarget{true, std::string(text), {}, {}};
    }
    const std::vector<std::string_view> parts = splitParts(text);
    if (parts.size() > kMaxParts) return std::nullopt;
    ConnectionTarget target;
    for (std::string_view part : parts) {
        if (!storePart(part, target)) return std::nullopt;
    }
    if (target.dataSource.empty()) return std::nullopt;
    return target;
}

std::optional<std::string> desktopDriverConnectionText(std::string_view path) {
    if (path.empty() || path.find(';') != path.npos) return std::nullopt;
    std::string text = "DRIVER=SQLite3;Database=";
    text += path;
    text += ";NoCreat=1;LoadExt=";
    // The desktop-database extension gives the file Jet's functions and external tables.
    text += jet::extensionPath();
    return text;
}

}  // namespace vumo
