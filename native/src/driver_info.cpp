/*
 * Turns the driver's SQLGetInfo answers, and some facts the connection keeps itself, into text for
 * callers. Both a lookup by property name and a block of information lines go through DriverFacts,
 * whose flag decides how a driver error ends. The lookup asks checked, so a failure raises and
 * leaves its message in the connection's error text. The block asks unchecked, so a failed
 * question does not stop the lines after it. Small functions between the two turn numeric codes
 * and bit masks into words.
 */
#include "driver_info.h"

#include <sqlext.h>

#include <array>
#include <functional>

#include "automation/vb_text.h"
#include "db_connection.h"
#include "odbc/driver_info.h"
#include "text_copy.h"

namespace vumo {
namespace {

// An answer of SQLGetInfo; checked raises on a driver error, unchecked gives the empty answer instead.
template <typename Read>
auto readInfo(DbConnection& connection, bool checked, Read&& read) -> decltype(read()) {
    // guarded empties the connection's error text before the call, so a checked question also
    // wipes the message of an earlier failure.
    if (checked) return connection.guarded(read);
    try {
        return read();
    } catch (const odbc::Error&) {
        // Only odbc::Error is absorbed, and the connection's error text stays as it was. The empty
        // answer is an empty string for a text and zero for a number; other exceptions still reach
        // the caller.
        return {};
    }
}

std::string readInfoText(DbConnection& connection, SQLUSMALLINT infoType, bool checked) {
    return readInfo(connection, checked, [&] { return odbc::infoText(connection.handle(), infoType); });
}

template <typename Number>
Number readInfoNumber(DbConnection& connection, SQLUSMALLINT infoType, bool checked) {
    return readInfo(connection, checked, [&] { return odbc::infoNumber<Number>(connection.handle(), infoType); });
}

// A DBMS name beginning with "Oracle" is cut to that word.
std::string dbmsName(std::string name) {
    // The comparison ignores case and resize keeps the driver's own spelling, so "ORACLE8" becomes
    // "ORACLE". A name of six characters or fewer has nothing to cut.
    if (name.size() > 6 && automation::equalsNoCase(std::string_view(name).substr(0, 6), "Oracle")) name.resize(6);
    return name;
}

std::string apiConformanceText(SQLUSMALLINT level) {
    switch (level) {
    case 0: return "None";
    case 1: return "Level_1";
    case 2: return "Level_2";
    default: return "";
    }
}

// Joins the words of the set bits in table order: mask 5 (1 + 4) gives "statement, table
// definition". Bits outside the table are ignored, and a mask without known bits gives an empty
// text.
std::string ownerUsageText(SQLUINTEGER mask) {
    static constexpr std::array<std::pair<SQLUINTEGER, const char*>, 4> kWords = {
        {{1, "statement"}, {2, "procedure call"}, {4, "table definition"}, {8, "index definition"}}};
    std::string text;
    for (const auto& [flag, word] : kWords) {
        if ((mask & flag) == 0) continue;
        if (!text.empty()) text += ", ";
        text += word;
    }
    return text;
}

// With separator "." location 1 gives "DbName.TblName" and location 2 gives "TblName.DbName". Any
// other location gives an empty text, whatever the separator.
std::string qualifierText(const std::string& separator, SQLUSMALLINT location) {
    if (location == 1) return "DbName" + separator + "TblName";
    if (location == 2) return "TblName" + separator + "DbName";
    return "";
}

// Holds the connection by reference, so it must not outlive it.
struct DriverFacts {
    DbConnection& connection;
    bool checked;

    std::string text(SQLUSMALLINT infoType) const { return readInfoText(connection, infoType, checked); }
    std::string apiConformance() const {
        return apiConformanceText(readInfoNumber<SQLUSMALLINT>(connection, SQL_ODBC_API_CONFORMANCE, checked));
    }
    std::string ownerUsage() const {
        return ownerUsageText(readInfoNumber<SQLUINTEGER>(connection, SQL_OWNER_USAGE, checked));
    }
    std::string qualifier() const {
        const std::string separator = text(SQL_QUALIFIER_NAME_SEPARATOR);
        return qualifierText(separator, readInfoNumber<SQLUSMALLINT>(connection, SQL_QUALIFIER_LOCATION, checked));
    }
    SQLUINTEGER getDataExtensions() const {
        return readInfoNumber<SQLUINTEGER>(connection, SQL_GETDATA_EXTENSIONS, checked);
    }
};

}  // namespace

std::string infoText(DbConnection& connection, SQLUSMALLINT infoType) {
    return readInfoText(connection, infoType, true);
}

bool equalsYes(std::string_view text) { return text == "Y" || text == "y"; }

// An empty text means a known property with an empty answer, while nullopt means the name matched
// nothing.
std::optional<std::string> infoByName(DbConnection& connection, std::string_view name) {
    if (automation::equalsNoCase(name, "CONNECTION_LOST")) return std::string(connection.isLost(false) ? "Y" : "N");
    if (automation::equalsNoCase(name, "CONNECTION_LOST_ASKED"))
        return std::string(connection.isLost(true) ? "Y" : "N");
    if (automation::equalsNoCase(name, "COMMIT_UNKNOWN"))
        return std::string(connection.commitOutcomeUnknown() ? "Y" : "N");
    const DriverFacts facts{connection, true};
    struct Plain {
        const char* name;
        SQLUSMALLINT infoType;
    };
    static constexpr Plain kPlain[] = {
        {"DATA_SOURCE_NAME", SQL_DATA_SOURCE_NAME},
        {"DRIVER_NAME", SQL_DRIVER_NAME},
        {"SERVER_NAME", SQL_SERVER_NAME},
        {"DATABASE_NAME", SQL_DATABASE_NAME},
        {"DBMS_VER", SQL_DBMS_VER},
        {"READ_ONLY", SQL_DATA_SOURCE_READ_ONLY},
        {"SPECIAL_CHAR", SQL_SPECIAL_CHARACTERS},
        {"NEED_LONG_DATA_LEN", SQL_NEED_LONG_DATA_LEN},
        {"IDENTIFIER_QUOTE_CHAR", SQL_IDENTIFIER_QUOTE_CHAR},
    };
    for (const Plain& plain : kPlain) {
        if (automation::equalsNoCase(name, plain.name)) return facts.text(plain.infoType);
    }
    if (automation::equalsNoCase(name, "DBMS_NAME")) return dbmsName(facts.text(SQL_DBMS_NAME));
    if (automation::equalsNoCase(name, "ODBC_SUPPORT")) return facts.apiConformance();
    if (automation::equalsNoCase(name, "OWNER_USAGE")) return facts.ownerUsage();
    if (automation::equalsNoCase(name, "DATABASE_QUALIFIER")) return facts.qualifier();
    if (automation::equalsNoCase(name, "BACKSLASH_ESCAPES"))
        return std::string(connection.literalRules().backslashEscapes ? "Y" : "N");
    if (automation::equalsNoCase(name, "GETDATA_EX")) {
        const SQLUINTEGER mask = facts.getDataExtensions();
        // Both bits are required: a driver reporting just one of them gives "NotAnyOrder".
        const bool anyOrder = (mask & SQL_GD_ANY_COLUMN) && (mask & SQL_GD_ANY_ORDER);
        return std::string(anyOrder ? "AnyOrder" : "NotAnyOrder");
    }
    return std::nullopt;
}

std::string driverKeywords(DbConnection& connection) { return readInfoText(connection, SQL_KEYWORDS, true); }

std::string driverInfoText(DbConnection& connection, int64_t size) {
    const DriverFacts facts{connection, false};
    // The functions capture facts by reference and run only when the loop below reaches them, so
    // lines after the cut cost no driver call.
    const std::pair<const char*, std::function<std::string()>> lines[] = {
        {"DATA_SOURCE_NAME", [&] { return facts.text(SQL_DATA_SOURCE_NAME); }},
        {"DBMS_NAME", [&] { return dbmsName(facts.text(SQL_DBMS_NAME)); }},
        {"ODBC_VER", [&] { return facts.text(SQL_ODBC_VER); }},
        {"IDENTIFIER_QUOTE_CHAR", [&] { return facts.text(SQL_IDENTIFIER_QUOTE_CHAR); }},
        {"GET DATA AT ANY ORDER",
         [&] { return std::string(facts.getDataExtensions() & SQL_GD_ANY_ORDER ? "YES" : "NO"); }},
        {"NEED_LONG_DATA_LEN", [&] { return facts.text(SQL_NEED_LONG_DATA_LEN); }},
        {"ODBC_API_SUPPORT", [&] { return facts.apiConformance(); }},
        {"OWNER_USAGE", [&] { return facts.ownerUsage(); }},
        {"DATABASE_QUALIFIER", [&] { return facts.qualifier(); }},
    };
    std::string text;
    for (const auto& [name, value] : lines) {
        std::string line = std::string(name) + ":" + value() + "\n";
        // The extra 1 reserves room for the terminator: "DATA_SOURCE_NAME:db\n" has 20 characters
        // and needs a size of 21. Stopping at the first line that does not fit, even if a later
        // one would, keeps the result an unbroken start of the list. A size of zero or less gives
        // an empty text.
        if (static_cast<int64_t>(text.size() + line.size() + 1) > size) break;
        text += line;
    }
    return text;
}

}  // namespace vumo
