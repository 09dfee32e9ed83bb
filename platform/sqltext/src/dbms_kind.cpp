/*
 * Turns a DBMS name and a driver name into a DbmsKind. The tests on the DBMS name run in order and
 * the first hit wins; the driver name is looked at only when none of them matches, and Other is
 * the answer when neither name is known.
 */
#include "sqltext/dbms_kind.h"

#include "ascii_case.h"

#include <string>

namespace sqltext {
namespace {

// Only text is folded, so upperWord must already be in capitals or it is never found.
bool hasNoCase(std::string_view text, std::string_view upperWord) {
    return detail::asciiUpper(text).find(upperWord) != std::string::npos;
}

DbmsKind kindOfDriver(std::string_view driverName) {
    if (hasNoCase(driverName, "PSQLODBC")) return DbmsKind::PostgreSql;
    if (hasNoCase(driverName, "MAODBC")) return DbmsKind::MariaDb;
    if (hasNoCase(driverName, "MYODBC")) return DbmsKind::MySql;
    if (hasNoCase(driverName, "SQLITE")) return DbmsKind::Sqlite;
    return DbmsKind::Other;
}

}  // namespace

DbmsKind dbmsKindOf(std::string_view dbmsName, std::string_view driverName) {
    // These two names must match whole and in this exact case: "Access" misses here and ends up
    // with the driver name.
    if (dbmsName == "ACCESS") return DbmsKind::Access;
    if (dbmsName == "Microsoft SQL Server") return DbmsKind::SqlServer;
    if (hasNoCase(dbmsName, "ORACLE")) return DbmsKind::Oracle;
    if (hasNoCase(dbmsName, "DB2")) return DbmsKind::Db2;
    if (hasNoCase(dbmsName, "SYBASE") || hasNoCase(dbmsName, "ANYWHERE")) return DbmsKind::Sybase;
    if (hasNoCase(dbmsName, "POSTGRESQL")) return DbmsKind::PostgreSql;
    if (hasNoCase(dbmsName, "MARIADB")) return DbmsKind::MariaDb;
    if (hasNoCase(dbmsName, "MYSQL")) return DbmsKind::MySql;
    if (hasNoCase(dbmsName, "SQLITE")) return DbmsKind::Sqlite;
    return kindOfDriver(driverName);
}

bool isNamedDbms(DbmsKind kind) {
    return kind == DbmsKind::Access || kind == DbmsKind::SqlServer || kind == DbmsKind::Oracle ||
           kind == DbmsKind::Db2 || kind == DbmsKind::Sybase;
}

}  // namespace sqltext
