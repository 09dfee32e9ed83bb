#pragma once
// What the database window makes of the connection behind its alias: the DBMS told apart by the
// connection's "DBMS Name", one property of the connection read as text, and the short report
// of the data source that the Data Source Properties dialog shows.

#include "sqltext/dbms_kind.h"

#include <memory>
#include <string>
#include <string_view>

namespace ado {
class Connection;
}
namespace ui {
class UserInterface;
}
namespace zelk {
class IDbAlias;
}

namespace tarnwick {

// The DBMS tests on a "DBMS Name" text; they are independent of each other.
struct DbmsKind {
    std::string name;

    bool isJetServer() const;    // exactly "ACCESS"
    bool isSqlServer() const;    // exactly "Microsoft SQL Server"
    bool isOracle() const;       // "ORACLE" in the upper-cased name
    bool isDB2() const;          // "DB2" in the upper-cased name
    bool isSybase() const;       // "SYBASE" or "ANYWHERE" in the upper-cased name
    bool isUnknownODBC() const;  // none of the five
    bool isPostgreSql() const;   // an other ODBC source that folds unquoted names to lower case

    sqltext::DbmsKind kind() const;
};

// The connection's property of that name as text; "" when it is missing, Null, or cannot be
// read. Never raises.
std::string ConnProperty(const ado::Connection* con, std::string_view name);

// The report of the data source, read through the alias: DBMS and version, server, data
// source, location, current catalog and user, in groups separated by blank lines. A property
// that cannot be read shows its error text in a message box and counts as empty.
std::string ConnectionPropertiesText(zelk::IDbAlias& alias, ui::UserInterface& userInterface);

}  // namespace tarnwick
