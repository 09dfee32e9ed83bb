#include "connection_string.h"

#include "ado/connection_errors.h"
#include "ado/connection_string_value.h"

#include <algorithm>

namespace ado {
namespace {

std::string trimmed(std::string_view text) {
    auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) return {};
    auto end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(begin, end - begin + 1));
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

bool sameKey(std::string_view a, std::string_view b) { return lower(std::string(a)) == lower(std::string(b)); }

[[noreturn]] void badString(const std::string& why) {
    raiseProviderError(kProviderFailure, kConnectionSource, "Invalid connection string: " + why, "08001");
}

// Reads a value that starts at pos: in braces ("}}" stands for "}"), in quotes, or up to ";".
std::string readValue(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos < text.size() && (text[pos] == '{' || text[pos] == '"' || text[pos] == '\'')) {
        char close = text[pos] == '{' ? '}' : text[pos];
        std::string value;
        for (++pos; pos < text.size(); ++pos) {
            if (text[pos] != close) {
                value += text[pos];
            } else if (pos + 1 < text.size() && text[pos + 1] == close) {
                value += close;
                ++pos;
            } else {
                ++pos;
                while (pos < text.size() && text[pos] != ';') {
                    if (text[pos] != ' ') badString("text after a closed value");
                    ++pos;
                }
                return value;
            }
        }
        badString("a value is not closed");
    }
    auto end = text.find(';', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string value = trimmed(text.substr(pos, end - pos));
    pos = end;
    return value;
}

bool isDesktopDriver(const std::string& driver) {
    auto name = lower(driver);
    return name.find("microsoft access driver") != std::string::npos;
}

bool isDesktopProvider(const std::string& provider) {
    return provider.starts_with("microsoft.jet.oledb") || provider.starts_with("microsoft.ace.oledb");
}

// The MSDASQL form: "Data Source" names the DSN, "User ID" and "Password" the credentials.
ConnectionString odbcFormOf(const ConnectionString& string) {
    const std::pair<const char*, const char*> renames[] = {
        {"Data Source", "DSN"}, {"User ID", "UID"}, {"Password", "PWD"}, {"Initial Catalog", "DATABASE"}};
    ConnectionString odbc;
    for (const auto& [key, value] : string.pairs()) {
        if (sameKey(key, "Provider") || sameKey(key, "Persist Security Info")) continue;
        std::string name = key;
        for (const auto& [from, to] : renames)
            if (sameKey(key, from)) name = to;
        if (!odbc.has(name)) odbc.set(name, value);
    }
    return odbc;
}

}  // namespace

ConnectionString ConnectionString::parse(std::string_view text) {
    ConnectionString string;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == ';' || text[pos] == ' ') {
            ++pos;
            continue;
        }
        auto equals = text.find('=', pos);
        if (equals == std::string_view::npos) badString("\"" + trimmed(text.substr(pos)) + "\" has no value");
        std::string key = trimmed(text.substr(pos, equals - pos));
        if (key.empty()) badString("a value has no name");
        pos = equals + 1;
        string.set(key, readValue(text, pos));
    }
    return string;
}

std::optional<std::string> ConnectionString::value(std::string_view key) const {
    for (const auto& [name, value] : pairs_)
        if (sameKey(name, key)) return value;
    return std::nullopt;
}

void ConnectionString::set(std::string_view key, std::string value) {
    for (auto& pair : pairs_) {
        if (sameKey(pair.first, key)) {
            pair.second = std::move(value);
            return;
        }
    }
    pairs_.emplace_back(std::string(key), std::move(value));
}

void ConnectionString::remove(std::string_view key) {
    std::erase_if(pairs_, [&](const auto& pair) { return sameKey(pair.first, key); });
}

std::string connectionStringValue(std::string_view value) {
    const bool braces = value.find_first_of(";{}") != std::string_view::npos || value != trimmed(value);
    if (!braces) return std::string(value);
    std::string text = "{";
    for (char c : value) text += c == '}' ? std::string("}}") : std::string(1, c);
    return text + '}';
}

std::string ConnectionString::text() const {
    std::string text;
    for (const auto& [key, value] : pairs_) {
        if (!text.empty()) text += ';';
        text += key + '=' + connectionStringValue(value);
    }
    return text;
}

ProviderChoice chooseProvider(std::string_view text, const std::string& user, const std::string& password,
                              const OracleLookup& findOracle) {
    auto string = ConnectionString::parse(text);
    std::string provider = lower(string.value("Provider").value_or("msdasql"));
    if (provider.starts_with("msdaora")) {
        auto server = string.value("Data Source").value_or("");
        auto dataSource = findOracle ? findOracle(server) : std::nullopt;
        if (!dataSource)
            raiseProviderError(adErrProviderNotFound, kConnectionSource,
                               "Provider cannot be found. It may not be properly installed. No ODBC data source with "
                               "an Oracle driver reaches the server '" + server + "'.");
        string.set("Provider", "MSDASQL");
        string.set("Data Source", *dataSource);
        provider = "msdasql";
    }
    if (isDesktopProvider(provider)) {
        auto file = string.value("Data Source").value_or("");
        return {ProviderKind::DesktopDatabase, {}, file};
    }
    if (!provider.starts_with("msdasql"))
        raiseProviderError(adErrProviderNotFound, kConnectionSource,
                           "Provider cannot be found. It may not be properly installed.");
    string = odbcFormOf(string);
    if (auto driver = string.value("Driver"); driver && isDesktopDriver(*driver))
        return {ProviderKind::DesktopDatabase, {}, string.value("DBQ").value_or("")};
    if (!user.empty() && !string.has("UID")) string.set("UID", user);
    if (!password.empty() && !string.has("PWD")) string.set("PWD", password);
    return {ProviderKind::Odbc, string.text(), string.value("DSN").value_or("")};
}

}  // namespace ado
