/*
 * Builds connection strings by joining fixed keywords to values written so that each target reader
 * takes them back whole. Strings for the data-access layer pass each value through value(), and
 * those for the native library through nativeValue(). OdbcConnectString differs: it collects raw
 * pairs and leaves the writing to the ODBC writer, which can refuse a value. No state is kept
 * between calls.
 */
#include "aliases/alias_connection_strings.h"

#include "automation/vb_text.h"
#include "odbc/driver_connection_text.h"
#include "sqltext/connection_string.h"
#include "sqltext/scanner.h"
#include "zelk/engine_errors.h"

namespace zelk {
namespace {

// A value for the data-access layer's reader, which takes braces; the ODBC provider writes it
// again as the data source's driver reads it.
std::string value(const std::string& text) { return sqltext::connectionStringValue(text); }

// A value for the native library's reader, which ends a plain value at ";" or a blank.
std::string nativeValue(const std::string& text) {
    return sqltext::connectionStringValue(text, sqltext::ValueEnd::SemicolonOrBlank);
}

}  // namespace

bool IsDesktopDatabaseFile(std::string_view database) {
    // Trimming and lower-casing serve the test alone; the caller's text stays as it was. ".mdb"
    // may stand anywhere, while the other endings must close the text, so "a.db.old" is no match.
    const std::string text = automation::LCase(automation::Trim(database));
    return text.find(".mdb") != std::string::npos || sqltext::endsWithAsciiNoCase(text, ".db") ||
           sqltext::endsWithAsciiNoCase(text, ".sqlite") || sqltext::endsWithAsciiNoCase(text, ".sqlite3");
}

std::string DsnConnectionString(const std::string& dsn, const std::string& uid, const std::string& pwd,
                                const std::string& database) {
    std::string text = "Provider=MSDASQL.1;Data Source=" + value(dsn);
    if (!database.empty()) text += ";DATABASE=" + value(database);
    if (!uid.empty()) text += ";UID=" + value(uid);
    // A password is written even without a user id, unlike in OdbcConnectString.
    if (!pwd.empty()) text += ";PWD=" + value(pwd);
    return text;
}

std::string AccessConnectionString(const std::string& database) {
    // Read by the data-access layer's desktop-database provider itself, which takes "}}".
    return "Driver={Microsoft Access Driver (*.mdb)};DBQ=" + value(database);
}

std::string OracleDriverConnectionString(const std::string& server, const std::string& uid, const std::string& pwd) {
    return "PROVIDER=MSDASQL;Driver=Microsoft ODBC for Oracle;Server=" + value(server) + ";UID=" + value(uid) +
           ";PWD=" + value(pwd) + ";";
}

std::string OracleOleDbConnectionString(const std::string& uid, const std::string& pwd, const std::string& server) {
    return "Provider=MSDAORA;User ID=" + value(uid) + ";Password=" + value(pwd) + ";Data Source=" + value(server);
}

std::string OracleDsnConnectionString(const std::string& uid, const std::string& dsn, const std::string& pwd) {
    // The three Oracle builders take their arguments in different orders, and all are strings, so
    // the compiler accepts a swapped pair.
    return "Provider=MSDASQL.1;User ID=" + value(uid) + ";Data Source=" + value(dsn) + ";Password=" + value(pwd) + ";";
}

std::string OdbcConnectString(const std::string& dsn, const std::string& database, const std::string& uid,
                              const std::string& pwd) {
    sqltext::ConnectionPairs pairs{{"DSN", dsn}};
    if (!database.empty()) pairs.emplace_back("DATABASE", database);
    // PWD travels with UID: an empty password is still passed beside a user id, and a password
    // without a user id is dropped.
    if (!uid.empty()) {
        pairs.emplace_back("UID", uid);
        pairs.emplace_back("PWD", pwd);
    }
    try {
        return odbc::driverConnectionText(pairs);
    } catch (const odbc::UnwritableValue& error) {
        RaiseTextError(error.what());
    }
}

std::string NativeConnectionString(const std::string& dsn, const std::string& uid, const std::string& pwd,
                                   const std::string& database) {
    // Without a data source the user id and password are not used, and the path is returned bare,
    // with no keyword or braces.
    if (dsn.empty()) return IsDesktopDatabaseFile(database) ? database : std::string();
    std::string text = "DSN=" + nativeValue(dsn);
    if (!database.empty()) text += ";DATABASE=" + nativeValue(database);
    if (!uid.empty()) text += ";UID=" + nativeValue(uid);
    if (!pwd.empty()) text += ";PWD=" + nativeValue(pwd);
    return text;
}

}  // namespace zelk
