/*
 * Looks up catalogue functions by name and asks a connection's driver which of them it supports.
 * One table serves both the lookup and the report, so an entry added there reaches both, and its
 * order is the order of the report's lines.
 */
#include "odbc_functions.h"

#include <sqlext.h>

#include <array>
#include <utility>

#include "automation/vb_text.h"
#include "db_connection.h"
#include "text_copy.h"

namespace vumo {
namespace {

constexpr std::array<std::pair<std::string_view, SQLUSMALLINT>, 6> kCatalogueFunctions = {{
    {"SQLStatistics", SQL_API_SQLSTATISTICS},
    {"SQLTables", SQL_API_SQLTABLES},
    {"SQLForeignKeys", SQL_API_SQLFOREIGNKEYS},
    {"SQLPrimaryKeys", SQL_API_SQLPRIMARYKEYS},
    {"SQLProcedureColumns", SQL_API_SQLPROCEDURECOLUMNS},
    {"SQLProcedures", SQL_API_SQLPROCEDURES},
}};

}  // namespace

std::optional<SQLUSMALLINT> catalogueFunctionNamed(std::string_view name) {
    for (const auto& [known, function] : kCatalogueFunctions) {
        if (automation::equalsNoCase(name, known)) return function;
    }
    return std::nullopt;
}

bool driverSupports(DbConnection& connection, SQLUSMALLINT function) {
    SQLUSMALLINT supported = SQL_FALSE;
    try {
        // A driver that fails the question itself counts as not supporting the function, so a
        // report still gets its line for it.
        odbc::check(SQLGetFunctions(connection.handle(), function, &supported), SQL_HANDLE_DBC, connection.handle(),
                    "SQLGetFunctions");
    } catch (const odbc::Error&) {
        return false;
    }
    return supported == SQL_TRUE;
}

std::string catalogueFunctionReport(DbConnection& connection) {
    std::string report;
    for (const auto& [name, function] : kCatalogueFunctions) {
        // The separator goes before each line but the first, which leaves no newline at the end.
        if (!report.empty()) report += '\n';
        report += name;
        report += driverSupports(connection, function) ? "  Y" : "  N";
    }
    return report;
}

}  // namespace vumo
