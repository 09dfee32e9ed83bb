/*
 * Answers questions about the database behind a connection. DbmsKind maps its name text to one
 * sqltext kind and tests that. ConnProperty reads a single property and stays silent on failure,
 * whereas the report reads through the alias and shows each failure. ConnectionPropertiesText
 * walks kReportRows from top to bottom, so that table fixes the order and grouping of the lines.
 */
#include "dbwindow/dbms_kind.h"

#include "zelk/db_alias.h"

#include "ado/connection.h"
#include "automation/engine_error.h"
#include "automation/vb_text.h"
#include "ui/user_interface.h"

#include <array>

namespace tarnwick {
namespace {

struct ReportRow {
    const char* property;  // none: a line break between groups
    const char* label;     // the words before ": "; none: the property's name
};

// "Data Source" has to stand before "Data Source Name", because the second is left out once the
// first has been written.
constexpr std::array kReportRows{
    ReportRow{"DBMS Name", nullptr},
    ReportRow{"DBMS Version", nullptr},
    ReportRow{nullptr, nullptr},
    ReportRow{"Server Name", nullptr},
    ReportRow{"Data Source", nullptr},
    ReportRow{"Data Source Name", nullptr},
    ReportRow{"Read-Only Data Source", "Read Only"},
    ReportRow{"Location", nullptr},
    ReportRow{"Network Address", nullptr},
    ReportRow{nullptr, nullptr},
    ReportRow{"Current Catalog", nullptr},
    ReportRow{nullptr, nullptr},
    ReportRow{"User Name", nullptr},
};

// A failure gives its own message box and then "", which the report treats as a property to leave
// out, so one unreadable property does not end the report.
std::string aliasProperty(zelk::IDbAlias& alias, ui::UserInterface& userInterface, const char* name) {
    try {
        std::string property = name;
        return alias.GetDbProperty(property);
    } catch (const automation::EngineError& error) {
        userInterface.message(error.description());
    } catch (const std::exception& error) {
        userInterface.message(error.what());
    }
    return {};
}

}  // namespace

bool DbmsKind::isJetServer() const { return kind() == sqltext::DbmsKind::Access; }
bool DbmsKind::isSqlServer() const { return kind() == sqltext::DbmsKind::SqlServer; }
bool DbmsKind::isOracle() const { return kind() == sqltext::DbmsKind::Oracle; }
bool DbmsKind::isDB2() const { return kind() == sqltext::DbmsKind::Db2; }
bool DbmsKind::isSybase() const { return kind() == sqltext::DbmsKind::Sybase; }
bool DbmsKind::isUnknownODBC() const { return !sqltext::isNamedDbms(kind()); }
bool DbmsKind::isPostgreSql() const { return kind() == sqltext::DbmsKind::PostgreSql; }

// Worked out from name at each call, so a changed name takes effect at once.
sqltext::DbmsKind DbmsKind::kind() const { return sqltext::dbmsKindOf(name); }

std::string ConnProperty(const ado::Connection* con, std::string_view name) {
    if (!con) return {};
    try {
        const auto& properties = con->properties();
        if (!properties.contains(name)) return {};
        return properties.item(name).value.toString();
    } catch (const std::exception&) {
        return {};
    }
}

std::string ConnectionPropertiesText(zelk::IDbAlias& alias, ui::UserInterface& userInterface) {
    std::string catalogTerm = aliasProperty(alias, userInterface, "Catalog Term");
    // With the term "Database" and the catalog "sales" the line reads "Current Database: sales";
    // without a term it reads "Current Catalog: sales".
    if (catalogTerm.empty()) catalogTerm = "Catalog";
    std::string text;
    bool dataSourceWritten = false;
    for (const ReportRow& row : kReportRows) {
        if (!row.property) {
            text += automation::vbCrLf;
            continue;
        }
        // The string_view makes the tests below compare characters; == between two const char*
        // would compare addresses.
        const std::string_view property = row.property;
        if (property == "Data Source Name" && dataSourceWritten) continue;
        const std::string value = aliasProperty(alias, userInterface, row.property);
        if (value.empty()) continue;
        // The break goes before a line, not after it, so together with the break of an empty table
        // row it leaves one blank line between two groups.
        if (!text.empty()) text += automation::vbCrLf;
        if (property == "Current Catalog")
            text += "Current " + catalogTerm;
        else
            text += row.label ? row.label : row.property;
        text += ": " + value;
        if (property == "Data Source") dataSourceWritten = true;
    }
    return text;
}

}  // namespace tarnwick
