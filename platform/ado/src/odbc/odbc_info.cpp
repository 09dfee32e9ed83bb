/*
 * Answers questions about an open connection: a fixed table pairs property names with SQLGetInfo
 * types, and one loop reads them in table order into a property list. The current catalog is read
 * and set apart from that, as a connection attribute. A property the driver refuses is skipped,
 * while a failed catalog call raises.
 */
#include "odbc_info.h"

#include "odbc/driver_info.h"

#include <sqlext.h>

namespace ado::odbc {
namespace {

// Decides the type of the property's value: Text stays a string, YesNo becomes a Boolean and
// MultipleResults a 32-bit integer.
enum class Kind { Text, YesNo, MultipleResults };

struct InfoProperty {
    const char* name;
    SQLUSMALLINT infoType;
    Kind kind;
};

constexpr InfoProperty kInfoProperties[] = {
    {"DBMS Name", SQL_DBMS_NAME, Kind::Text},
    {"DBMS Version", SQL_DBMS_VER, Kind::Text},
    {"Server Name", SQL_SERVER_NAME, Kind::Text},
    {"Data Source Name", SQL_DATA_SOURCE_NAME, Kind::Text},
    {"Driver Name", SQL_DRIVER_NAME, Kind::Text},
    {"Driver Version", SQL_DRIVER_VER, Kind::Text},
    {"Driver ODBC Version", SQL_DRIVER_ODBC_VER, Kind::Text},
    {"Catalog Term", SQL_CATALOG_TERM, Kind::Text},
    {"Schema Term", SQL_SCHEMA_TERM, Kind::Text},
    {"Procedure Term", SQL_PROCEDURE_TERM, Kind::Text},
    {"Table Term", SQL_TABLE_TERM, Kind::Text},
    {"User Name", SQL_USER_NAME, Kind::Text},
    {"Read-Only Data Source", SQL_DATA_SOURCE_READ_ONLY, Kind::YesNo},
    {"Multiple Results", SQL_MULT_RESULT_SETS, Kind::MultipleResults},
};

}  // namespace

PropertyList readInfoProperties(const ConnectionHandle& connection) {
    PropertyList properties;
    for (const auto& property : kInfoProperties) {
        std::string text;
        try {
            text = ::odbc::infoText(connection.get(), property.infoType);
        } catch (const ::odbc::Error&) {
            // One refused property does not cost the caller the others; an exception of another
            // type still leaves the function.
            continue;
        }
        switch (property.kind) {
        case Kind::Text: properties.emplace_back(property.name, text); break;
        case Kind::YesNo: properties.emplace_back(property.name, text == "Y"); break;
        // DBPROPVAL_MR_SUPPORTED (1) when the driver returns several results from one execution
        case Kind::MultipleResults: properties.emplace_back(property.name, std::int32_t{text == "Y" ? 1 : 0}); break;
        }
    }
    return properties;
}

std::string currentCatalog(const ConnectionHandle& connection) {
    char catalog[512] = {};
    SQLINTEGER length = 0;
    check(SQLGetConnectAttr(connection.get(), SQL_ATTR_CURRENT_CATALOG, catalog, sizeof catalog, &length), connection,
          "SQLGetConnectAttr");
    // The buffer starts zeroed, so a driver that succeeds without writing a name gives an empty
    // string.
    return catalog;
}

void setCurrentCatalog(const ConnectionHandle& connection, const std::string& catalog) {
    // SQLSetConnectAttr takes a pointer to non-const data, hence the copy; the length goes with it
    // in bytes, without the terminator.
    std::string value = catalog;
    check(SQLSetConnectAttr(connection.get(), SQL_ATTR_CURRENT_CATALOG, value.data(),
                            static_cast<SQLINTEGER>(value.size())),
          connection, "SQLSetConnectAttr");
}

}  // namespace ado::odbc
