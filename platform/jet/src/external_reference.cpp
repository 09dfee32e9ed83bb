/*
 * Turns the text of an external-database reference into an ExternalSource and gives that source
 * its names. parseExternalSource() splits the text at the first semicolon into a type and
 * attributes; ODBC keeps a connect string, the other kinds keep a file or folder. A malformed or
 * unsupported reference ends in an Error, so a returned source has its connect string or its
 * database filled in.
 */
#include "external_reference.h"

#include "automation/vb_text.h"
#include "credential_scrubber.h"
#include "jet/error.h"
#include "source_registry.h"
#include "sql_scanner.h"

#include <charconv>

namespace jet {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && automation::equalsNoCase(text.substr(0, prefix.size()), prefix);
}

// The first match wins, and a missing key gives the same empty result as an empty value.
std::string attribute(std::string_view attributes, std::string_view key) {
    for (const auto& [k, v] : connectAttributes(attributes))
        if (automation::equalsNoCase(k, key)) return v;
    return {};
}

// The connect string kept under the reference's SOURCE number; "" when it names none.
std::string keptConnectString(std::string_view attributes) {
    const std::string number = attribute(attributes, "source");
    if (number.empty()) return {};
    int source = 0;
    // The whole value must be a number: "7" is accepted, while "7a" stops before the end and
    // throws.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), source);
    if (error != std::errc() || end != number.data() + number.size())
        throw Error("the ODBC reference names no kept source by SOURCE=" + number);
    return SourceRegistry::connectString(source);
}

}  // namespace

// The prefix keeps kinds apart that share a folder, and fixed-width text apart from delimited
// text. For ODBC this holds the full connect string, so messages must use description() instead.
std::string ExternalSource::identity() const {
    switch (kind) {
    case SourceKind::JetDatabase: return "db:" + database;
    case SourceKind::Odbc: return "odbc:" + connectString;
    case SourceKind::Text: return std::string(fixedWidth ? "fixed:" : "text:") + database;
    case SourceKind::Html: return "html:" + database;
    case SourceKind::Excel: return "excel:" + database;
    case SourceKind::Dbase: return "dbase:" + database;
    }
    return {};
}

std::string ExternalSource::description() const {
    switch (kind) {
    case SourceKind::JetDatabase: return "the database " + database;
    case SourceKind::Odbc: return "the ODBC source " + describeSource(connectString);
    case SourceKind::Text: return "the text folder " + database;
    case SourceKind::Html: return "the HTML file " + database;
    case SourceKind::Excel: return "the workbook " + database;
    case SourceKind::Dbase: return "the dBase folder " + database;
    }
    return {};
}

// An empty name is ruled out first, because find() would report it in any message.
bool ExternalSource::namedIn(std::string_view message) const {
    const std::string name = kind == SourceKind::Odbc ? describeSource(connectString) : database;
    return !name.empty() && message.find(name) != std::string_view::npos;
}

ExternalSource parseExternalSource(std::string_view content) {
    const std::size_t semicolon = content.find(';');
    // Without a semicolon the whole content is the type and there are no attributes.
    // ";DATABASE=/data/a.mdb" has an empty type, which means a Jet database.
    const std::string_view type = sql::trimBlanks(content.substr(0, semicolon));
    const std::string_view attributes =
        semicolon == std::string_view::npos ? std::string_view() : content.substr(semicolon + 1);
    ExternalSource source;
    if (automation::equalsNoCase(type, "odbc")) {
        source.kind = SourceKind::Odbc;
        source.connectString = keptConnectString(attributes);
        // A kept connect string takes precedence; the attributes written in the reference are used
        // only when there is none. The DSN/DRIVER check below covers both origins.
        if (source.connectString.empty()) source.connectString = std::string(sql::trimBlanks(attributes));
        if (attribute(source.connectString, "dsn").empty() && attribute(source.connectString, "driver").empty())
            throw Error("an ODBC reference names neither DSN= nor DRIVER=");
        return source;
    }
    source.database = attribute(attributes, "database");
    // "text" must match exactly, while the prefix tests also let through types with a version or
    // suffix, such as "Excel 8.0". A type containing '=' is an attribute in the wrong place, and
    // its message leaves the text out since it could be a password.
    if (type.empty())
        source.kind = SourceKind::JetDatabase;
    else if (automation::equalsNoCase(type, "text"))
        source.kind = SourceKind::Text;
    else if (startsWithNoCase(type, "html"))
        source.kind = SourceKind::Html;
    else if (startsWithNoCase(type, "excel"))
        source.kind = SourceKind::Excel;
    else if (startsWithNoCase(type, "dbase"))
        source.kind = SourceKind::Dbase;
    else if (startsWithNoCase(type, "lotus") || startsWithNoCase(type, "paradox"))
        throw Error(std::string(type) + " files are not supported on this system");
    else if (type.find('=') != std::string_view::npos)
        throw Error("an external reference does not start with its kind of database");
    else
        throw Error("unknown kind of external database: " + std::string(type));
    if (source.database.empty())
        throw Error("an external reference of type " + std::string(type.empty() ? "Access" : type) +
                    " names no DATABASE=");
    source.fixedWidth =
        source.kind == SourceKind::Text && automation::equalsNoCase(attribute(attributes, "fmt"), "fixed");
    return source;
}

}  // namespace jet
