/*
 * Writes key and value pairs as a connection string that the driver in question can read. The
 * driver is found first, from the DSN or DRIVER pair, since its kind decides how each value is
 * written; a value with no readable form raises UnwritableValue. driverConnectionTextOrNames turns
 * that error into an empty result where connecting by name can take over.
 */
#include "odbc/driver_connection_text.h"

#include "odbc/data_sources.h"
#include "sqltext/dbms_kind.h"
#include "sqltext/scanner.h"

#include <algorithm>

namespace odbc {
namespace {

using sqltext::DbmsKind;
using sqltext::equalsAsciiNoCase;

// Stays Other with an empty name when no pair names a driver.
struct Driver {
    DbmsKind kind = DbmsKind::Other;
    std::string name;  // as the data source or the connection string names it
};

// The first DSN or DRIVER pair decides, and later ones are not looked at. A data source without a
// Driver entry lends its own name to the error messages.
Driver driverNamedBy(const sqltext::ConnectionPairs& pairs) {
    for (const auto& [key, value] : pairs) {
        if (equalsAsciiNoCase(key, "DSN")) {
            const std::string name = profileString(value, "Driver", "odbc.ini");
            return {sqltext::dbmsKindOf("", driverFileOf(value)), name.empty() ? value : name};
        }
        if (equalsAsciiNoCase(key, "DRIVER")) return {sqltext::dbmsKindOf("", driverFileOfDriver(value)), value};
    }
    return {};
}

bool isPasswordKey(std::string_view key) { return equalsAsciiNoCase(key, "PWD") || equalsAsciiNoCase(key, "Password"); }

// Describes a value for an error message by its key alone, so that a password never gets into the
// text.
std::string valueKind(std::string_view key) {
    if (isPasswordKey(key)) return "a password";
    if (equalsAsciiNoCase(key, "UID") || equalsAsciiNoCase(key, "User ID")) return "a user id";
    if (equalsAsciiNoCase(key, "DSN")) return "a data-source name";
    if (equalsAsciiNoCase(key, "DATABASE")) return "a database name";
    return "the value of " + std::string(key);
}

[[noreturn]] void refuse(const Driver& driver, std::string_view key, std::string_view what) {
    throw UnwritableValue("The ODBC driver \"" + driver.name + "\" cannot read " + std::string(what) + " in " +
                          valueKind(key) + " of a connection string, in braces or not.");
}

// A value that the driver takes up to the next ";" as it stands: one that holds ";" or starts
// with a brace (which the driver manager would read as a value in braces) cannot be written.
std::string asItStands(const Driver& driver, std::string_view key, std::string_view value) {
    // Written as it stands, "a;b" would end at "a" and leave "b" to be read as the next pair.
    if (value.find(';') != std::string_view::npos) refuse(driver, key, "\";\"");
    if (value.starts_with('{')) refuse(driver, key, "\"{\" at the start");
    return std::string(value);
}

std::string written(const Driver& driver, std::string_view key, std::string_view value) {
    switch (driver.kind) {
    case DbmsKind::PostgreSql:
        // Braces serve the password alone; in other values the driver would take them as part of
        // the text.
        if (!isPasswordKey(key)) return asItStands(driver, key, value);
        // outside braces "+" and "%" would be decoded
        return value.find_first_of("+%") == std::string_view::npos ? sqltext::connectionStringValue(value)
                                                                   : sqltext::bracedConnectionValue(value);
    case DbmsKind::Sqlite: return asItStands(driver, key, value);
    case DbmsKind::MariaDb:
        // Not even braces keep these blanks for this driver, so the value is refused instead of
        // arriving changed.
        if (value != sqltext::trimBlanks(value)) refuse(driver, key, "a blank at either end");
        return sqltext::connectionStringValue(value);
    default: return sqltext::connectionStringValue(value);
    }
}

}  // namespace

std::string driverConnectionText(const sqltext::ConnectionPairs& pairs) {
    // Found before the first pair is written, because the DSN or DRIVER pair may come after values
    // whose form depends on it.
    const Driver driver = driverNamedBy(pairs);
    std::string text;
    for (const auto& [key, value] : pairs) {
        if (!text.empty()) text += ';';
        text += key + '=' + written(driver, key, value);
    }
    return text;
}

// An empty result means that the pairs are no more than connectByName takes: a DSN, perhaps with a
// user and a password, which need no quoting there. With another key, even "User ID", or without a
// DSN, the error goes on to the caller.
std::optional<std::string> driverConnectionTextOrNames(const sqltext::ConnectionPairs& pairs) {
    try {
        return driverConnectionText(pairs);
    } catch (const UnwritableValue&) {
        const bool namesOnly = std::all_of(pairs.begin(), pairs.end(), [](const auto& pair) {
            return equalsAsciiNoCase(pair.first, "DSN") || equalsAsciiNoCase(pair.first, "UID") ||
                   isPasswordKey(pair.first);
        });
        const bool named = std::any_of(pairs.begin(), pairs.end(),
                                       [](const auto& pair) { return equalsAsciiNoCase(pair.first, "DSN"); });
        if (!namesOnly || !named) throw;
        return std::nullopt;
    }
}

}  // namespace odbc
