/*
 * Reads a connection string and decides which provider serves it. chooseProvider tests the
 * lower-cased provider name in a fixed order: an Oracle name is first rewritten to an ODBC data
 * source, a desktop name returns at once with its file, and what remains must be MSDASQL. Keys are
 * renamed to their ODBC forms only on that last path, and the user and password arguments are used
 * only there.
 */
#include "connection_string.h"

#include "ado/connection_errors.h"

#include "sqltext/scanner.h"

#include <algorithm>

namespace ado {
namespace {

std::string lower(std::string text) {
    // Only A to Z change, 'A' (65) becoming 'a' (97), so other bytes pass through whatever the
    // locale.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

bool sameKey(std::string_view a, std::string_view b) { return sqltext::equalsAsciiNoCase(a, b); }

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
        // The first pair to reach a name wins: if Data Source=a comes before DSN=b, the result
        // holds DSN=a and the later pair is dropped.
        if (!odbc.has(name)) odbc.set(name, value);
    }
    return odbc;
}

}  // namespace

ConnectionString parseConnectionString(std::string_view text) {
    try {
        return ConnectionString::parse(text);
    } catch (const sqltext::ConnectionStringError& error) {
        raiseProviderError(kProviderFailure, kConnectionSource,
                           std::string("Invalid connection string: ") + error.what(), "08001");
    }
}

ProviderChoice chooseProvider(std::string_view text, const std::string& user, const std::string& password,
                              const OracleLookup& findOracle) {
    auto string = parseConnectionString(text);
    std::string provider = lower(string.value("Provider").value_or("msdasql"));
    if (provider.starts_with("msdaora")) {
        auto server = string.value("Data Source").value_or("");
        // Calling an empty std::function would throw, so a missing lookup counts as no data source
        // found.
        auto dataSource = findOracle ? findOracle(server) : std::nullopt;
        if (!dataSource)
            raiseProviderError(adErrProviderNotFound, kConnectionSource,
                               "Provider cannot be found. It may not be properly installed. No ODBC data source with "
                               "an Oracle driver reaches the server '" +
                                   server + "'.");
        string.set("Provider", "MSDASQL");
        string.set("Data Source", *dataSource);
        // This is a separate copy of the name, so it must change with the string or the MSDASQL
        // test below would raise.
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
    // An ODBC string that names the Access driver also goes to the desktop provider, with its file
    // taken from DBQ.
    if (auto driver = string.value("Driver"); driver && isDesktopDriver(*driver))
        return {ProviderKind::DesktopDatabase, {}, string.value("DBQ").value_or("")};
    // This follows the renaming, so a "User ID" in the string already counts as UID and wins over
    // the argument.
    if (!user.empty() && !string.has("UID")) string.set("UID", user);
    if (!password.empty() && !string.has("PWD")) string.set("PWD", password);
    return {ProviderKind::Odbc, string.text(), string.value("DSN").value_or("")};
}

}  // namespace ado
