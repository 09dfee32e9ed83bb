#include "connection_string.h"

#include <vector>

#include "automation/vb_text.h"
#include "jet/extension.h"
#include "odbc/sqlite_busy_wait.h"
#include "sqltext/connection_string.h"
#include "sqltext/scanner.h"
#include "text_copy.h"

namespace vumo {
namespace {

constexpr size_t kMaxParts = 10;

bool isSeparator(char c) { return c == ';' || c == ' '; }

// The parts of the text; none when a braced value is not closed or is followed by more than a
// separator.
std::optional<std::vector<std::string_view>> splitParts(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && isSeparator(text[pos])) ++pos;
        const size_t start = pos;
        while (pos < text.size() && !isSeparator(text[pos])) {
            // a value in braces runs to its closing brace, separators and all
            if (text[pos] == '{' && pos > start && text[pos - 1] == '=') {
                const sqltext::ClosedValue braced = sqltext::readClosedValue(text, pos);
                if (!braced.closed || (braced.end < text.size() && !isSeparator(text[braced.end]))) return std::nullopt;
                pos = braced.end;
                break;
            }
            ++pos;
        }
        if (pos > start) parts.push_back(text.substr(start, pos - start));
    }
    return parts;
}

// A value as written: in braces, "}}" stands for "}".
std::string valueOf(std::string_view written) {
    if (!written.starts_with('{')) return std::string(written);
    return sqltext::readClosedValue(written, 0).value;
}

// Stores one "key=value" part; false for a part that is no such pair or has an unknown key.
bool storePart(std::string_view part, ConnectionTarget& target) {
    const size_t keyStart = part.find_first_not_of('=');
    if (keyStart == std::string_view::npos) return false;
    const size_t equals = part.find('=', keyStart);
    const std::string_view key =
        part.substr(keyStart, equals == std::string_view::npos ? part.npos : equals - keyStart);
    const std::string value = valueOf(equals == std::string_view::npos ? std::string_view{} : part.substr(equals + 1));
    if (automation::equalsNoCase(key, "dsn")) {
        target.dataSource = value;
    } else if (automation::equalsNoCase(key, "database")) {
        target.database = value;
    } else if (automation::equalsNoCase(key, "uid") || automation::equalsNoCase(key, "usr")) {
        target.user = value;
    } else if (automation::equalsNoCase(key, "pwd")) {
        target.password = value;
    } else {
        return false;
    }
    return true;
}

// The values of a text made only of key=value parts with known keys; none for any other text.
std::optional<ConnectionTarget> dataSourceParts(std::string_view text) {
    const std::optional<std::vector<std::string_view>> parts = splitParts(text);
    if (!parts || parts->size() > kMaxParts) return std::nullopt;
    ConnectionTarget target;
    for (std::string_view part : *parts) {
        if (!storePart(part, target)) return std::nullopt;
    }
    return target;
}

}  // namespace

bool isDesktopDatabasePath(std::string_view text) {
    return text.find(".mdb") != text.npos || text.find(".MDB") != text.npos ||
           sqltext::endsWithAsciiNoCase(text, ".db") || sqltext::endsWithAsciiNoCase(text, ".sqlite") ||
           sqltext::endsWithAsciiNoCase(text, ".sqlite3");
}

std::optional<ConnectionTarget> parseConnectionString(std::string_view text) {
    // Key=value parts name a data source even when a value ends like a file ("pwd=secret.db").
    const std::optional<ConnectionTarget> parts = dataSourceParts(text);
    if (!parts && isDesktopDatabasePath(text)) {
        if (!desktopDriverConnectionText(text)) return std::nullopt;
        return ConnectionTarget{true, std::string(text), {}, {}};
    }
    if (!parts || parts->dataSource.empty()) return std::nullopt;
    return parts;
}

std::optional<std::string> desktopDriverConnectionText(std::string_view path) {
    if (path.empty() || path.find(';') != path.npos) return std::nullopt;
    std::string text = "DRIVER=SQLite3;Database=";
    text += path;
    // StepAPI=1: the driver steps through a result instead of reading it whole into memory.
    text += ";NoCreat=1;StepAPI=1;" + odbc::sqliteBusyTimeoutKey() + ";LoadExt=";
    // The desktop-database extension gives the file Jet's functions and external tables.
    text += jet::extensionPath();
    return text;
}

}  // namespace vumo
