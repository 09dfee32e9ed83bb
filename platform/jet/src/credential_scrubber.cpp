#include "credential_scrubber.h"

#include <cctype>

#include "automation/vb_text.h"
#include "sql_scanner.h"

namespace jet {
namespace {

bool isPasswordKey(std::string_view key) { return automation::equalsNoCase(key, "pwd") || automation::equalsNoCase(key, "password"); }
bool isUserKey(std::string_view key) { return automation::equalsNoCase(key, "uid") || automation::equalsNoCase(key, "user"); }

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string replaceAll(std::string text, std::string_view secret, bool wholeWordOnly) {
    if (secret.empty()) return text;
    std::size_t at = 0;
    while ((at = text.find(secret, at)) != std::string::npos) {
        const bool startsWord = at == 0 || !isWordChar(text[at - 1]);
        const bool endsWord = at + secret.size() >= text.size() || !isWordChar(text[at + secret.size()]);
        if (!wholeWordOnly || (startsWord && endsWord)) {
            text.replace(at, secret.size(), "***");
            at += 3;
        } else {
            at += secret.size();
        }
    }
    return text;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> connectAttributes(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> attributes;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t equals = text.find('=', i);
        const std::size_t semicolon = text.find(';', i);
        if (equals == std::string_view::npos || (semicolon != std::string_view::npos && semicolon < equals)) {
            if (semicolon == std::string_view::npos) break;
            i = semicolon + 1;
            continue;
        }
        std::string key(sql::trimBlanks(text.substr(i, equals - i)));
        std::size_t j = equals + 1;
        std::string value;
        if (j < text.size() && text[j] == '{') {
            const std::size_t close = text.find('}', j + 1);
            const std::size_t end = close == std::string_view::npos ? text.size() : close;
            value = std::string(text.substr(j + 1, end - j - 1));
            j = text.find(';', end);
        } else {
            const std::size_t end = text.find(';', j);
            value = std::string(sql::trimBlanks(text.substr(j, end == std::string_view::npos ? std::string_view::npos : end - j)));
            j = end;
        }
        attributes.emplace_back(std::move(key), std::move(value));
        if (j == std::string_view::npos) break;
        i = j + 1;
    }
    return attributes;
}

std::vector<std::string> secretsOf(std::string_view connectString) {
    std::vector<std::string> secrets;
    for (const auto& [key, value] : connectAttributes(connectString))
        if ((isPasswordKey(key) || isUserKey(key)) && !value.empty()) secrets.push_back(value);
    return secrets;
}

std::string scrubSecrets(std::string text, std::string_view connectString) {
    for (const auto& [key, value] : connectAttributes(connectString)) {
        if (isPasswordKey(key)) text = replaceAll(std::move(text), value, false);
        else if (isUserKey(key)) text = replaceAll(std::move(text), value, true);
    }
    return text;
}

std::string describeSource(std::string_view connectString) {
    std::string description;
    for (const auto& [key, value] : connectAttributes(connectString)) {
        if (!automation::equalsNoCase(key, "dsn") && !automation::equalsNoCase(key, "driver") && !automation::equalsNoCase(key, "database"))
            continue;
        if (!description.empty()) description += ";";
        description += automation::UCase(key) + "=" + value;
    }
    return description.empty() ? "an ODBC data source" : description;
}

}  // namespace jet
