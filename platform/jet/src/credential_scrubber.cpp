/*
 * Keeps the credentials of an ODBC connect string out of texts meant for people. The connect
 * string is split into key and value pairs, and the keys decide what happens to each value:
 * scrubSecrets masks passwords and user ids in a given text, secretsOf lists them, and
 * describeSource builds a description from the attributes that name the source.
 */
#include "credential_scrubber.h"

#include <cctype>

#include "automation/vb_text.h"
#include "sqltext/connection_string.h"

namespace jet {
namespace {

bool isPasswordKey(std::string_view key) {
    return automation::equalsNoCase(key, "pwd") || automation::equalsNoCase(key, "password");
}
bool isUserKey(std::string_view key) {
    return automation::equalsNoCase(key, "uid") || automation::equalsNoCase(key, "user");
}

// The cast matters because isalnum is undefined for negative values, which bytes above 127 can
// have as plain char.
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string replaceAll(std::string text, std::string_view secret, bool wholeWordOnly) {
    // An empty secret would be found at every position.
    if (secret.empty()) return text;
    std::size_t at = 0;
    while ((at = text.find(secret, at)) != std::string::npos) {
        const bool startsWord = at == 0 || !isWordChar(text[at - 1]);
        const bool endsWord = at + secret.size() >= text.size() || !isWordChar(text[at + secret.size()]);
        if (!wholeWordOnly || (startsWord && endsWord)) {
            text.replace(at, secret.size(), "***");
            // Going on behind the mask keeps a secret such as "*" from being found in it again
            // without end.
            at += 3;
        } else {
            at += secret.size();
        }
    }
    return text;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> connectAttributes(std::string_view text) {
    return sqltext::readConnectionPairs(text);
}

std::vector<std::string> secretsOf(std::string_view connectString) {
    std::vector<std::string> secrets;
    for (const auto& [key, value] : connectAttributes(connectString))
        if ((isPasswordKey(key) || isUserKey(key)) && !value.empty()) secrets.push_back(value);
    return secrets;
}

// Passwords are masked even inside longer words, user ids only as whole words: with UID=sa, "login
// sa" becomes "login ***" but "sales" stays readable.
std::string scrubSecrets(std::string text, std::string_view connectString) {
    for (const auto& [key, value] : connectAttributes(connectString)) {
        if (isPasswordKey(key))
            text = replaceAll(std::move(text), value, false);
        else if (isUserKey(key))
            text = replaceAll(std::move(text), value, true);
    }
    return text;
}

// For "dsn=sales;UID=u1" the result is "DSN=sales".
std::string describeSource(std::string_view connectString) {
    std::string description;
    for (const auto& [key, value] : connectAttributes(connectString)) {
        if (!automation::equalsNoCase(key, "dsn") && !automation::equalsNoCase(key, "driver") &&
            !automation::equalsNoCase(key, "database"))
            continue;
        if (!description.empty()) description += ";";
        description += automation::UCase(key) + "=" + value;
    }
    return description.empty() ? "an ODBC data source" : description;
}

}  // namespace jet
