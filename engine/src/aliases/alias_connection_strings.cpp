#include "aliases/alias_connection_strings.h"

#include "ado/connection_string_value.h"
#include "automation/vb_text.h"
#include "sqltext/connection_string.h"
#include "sqltext/scanner.h"
#include "zelk/engine_errors.h"

namespace zelk {
namespace {

// What a refused value is called in the message; the password is never shown.
struct Value {
    const char* what;
    const std::string& text;
    bool secret = false;
};

[[noreturn]] void refuse(const Value& value, std::string_view reason) {
    std::string message = "The ";
    message += value.what;
    if (!value.secret) message += " \"" + value.text + "\"";
    message += " cannot be written into a connection string: it holds ";
    message += reason;
    message += ".";
    RaiseTextError(message);
}

// A value for the data-access layer's reader, which takes braces; a closing brace is
// refused since not every ODBC driver reads one doubled inside braces.
std::string braced(const Value& value) {
    if (value.text.find('}') != std::string::npos) refuse(value, "\"}\"");
    return ado::connectionStringValue(value.text);
}

// A value of the native library that may not hold ";" or blanks; one that starts with a brace
// is written in braces, so that it reads back as itself.
std::string plain(const Value& value) {
    if (value.text.find_first_of("; \t") != std::string::npos) refuse(value, "\";\" or a blank");
    return value.text.starts_with('{') ? sqltext::bracedConnectionValue(value.text) : value.text;
}

// The database: in braces when it holds ";", blanks or braces, refused as for the data-access
// layer when it holds "}".
std::string nativeDatabase(const std::string& database) {
    const Value value{"database", database};
    if (database.find('}') != std::string::npos) refuse(value, "\"}\"");
    return database.find_first_of("; \t{") == std::string::npos ? database : sqltext::bracedConnectionValue(database);
}

}  // namespace

bool IsDesktopDatabaseFile(std::string_view database) {
    const std::string text = automation::LCase(automation::Trim(database));
    return text.find(".mdb") != std::string::npos || sqltext::endsWithAsciiNoCase(text, ".db") ||
           sqltext::endsWithAsciiNoCase(text, ".sqlite") || sqltext::endsWithAsciiNoCase(text, ".sqlite3");
}

std::string DsnConnectionString(const std::string& dsn, const std::string& uid, const std::string& pwd,
                                const std::string& database) {
    std::string text = "Provider=MSDASQL.1;Data Source=" + braced({"data-source name", dsn});
    if (!database.empty()) text += ";DATABASE=" + braced({"database", database});
    if (!uid.empty()) text += ";UID=" + braced({"user id", uid});
    if (!pwd.empty()) text += ";PWD=" + braced({"password", pwd, true});
    return text;
}

std::string AccessConnectionString(const std::string& database) {
    // Read by the data-access layer's desktop-database provider itself, which takes "}}".
    return "Driver={Microsoft Access Driver (*.mdb)};DBQ=" + ado::connectionStringValue(database);
}

std::string OracleDriverConnectionString(const std::string& server, const std::string& uid, const std::string& pwd) {
    return "PROVIDER=MSDASQL;Driver=Microsoft ODBC for Oracle;Server=" + braced({"server name", server}) +
           ";UID=" + braced({"user id", uid}) + ";PWD=" + braced({"password", pwd, true}) + ";";
}

std::string OracleOleDbConnectionString(const std::string& uid, const std::string& pwd, const std::string& server) {
    return "Provider=MSDAORA;User ID=" + braced({"user id", uid}) + ";Password=" + braced({"password", pwd, true}) +
           ";Data Source=" + braced({"server name", server});
}

std::string OracleDsnConnectionString(const std::string& uid, const std::string& dsn, const std::string& pwd) {
    return "Provider=MSDASQL.1;User ID=" + braced({"user id", uid}) +
           ";Data Source=" + braced({"data-source name", dsn}) + ";Password=" + braced({"password", pwd, true}) + ";";
}

std::string OdbcConnectString(const std::string& dsn, const std::string& database, const std::string& uid,
                              const std::string& pwd) {
    std::string text = "DSN=" + braced({"data-source name", dsn});
    if (!database.empty()) text += ";DATABASE=" + braced({"database", database});
    if (!uid.empty()) text += ";UID=" + braced({"user id", uid}) + ";PWD=" + braced({"password", pwd, true});
    return text;
}

std::string NativeConnectionString(const std::string& dsn, const std::string& uid, const std::string& pwd,
                                   const std::string& database) {
    if (dsn.empty()) return IsDesktopDatabaseFile(database) ? database : std::string();
    std::string text = "DSN=" + plain({"data-source name", dsn});
    if (!database.empty()) text += ";DATABASE=" + nativeDatabase(database);
    if (!uid.empty()) text += ";UID=" + plain({"user id", uid});
    if (!pwd.empty()) text += ";PWD=" + plain({"password", pwd, true});
    return text;
}

}  // namespace zelk
