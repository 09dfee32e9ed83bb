/*
 * Maps a reported DBMS name to a dialect and supplies the SQL fragments whose form depends on it.
 * Callers classify the connection once and pass the result to the other functions, which are plain
 * lookups that insert their text arguments unchanged, without quoting.
 */
#include "sql/sql_dialect.h"

#include "automation/vb_text.h"

namespace zelk {

SqlDialect DialectOfDbms(std::string_view dbmsName) {
    const std::string name = automation::UCase(dbmsName);
    const auto holds = [&name](std::string_view part) { return name.find(part) != std::string::npos; };
    // "ACCESS" must be the whole name, while the other names may stand anywhere in it, so
    // "Microsoft SQL Server" still matches below. A name that matches nothing becomes Standard.
    if (holds("SQLITE") || name == "ACCESS") return SqlDialect::Desktop;
    if (holds("POSTGRES")) return SqlDialect::PostgreSql;
    if (holds("MARIADB") || holds("MYSQL")) return SqlDialect::MariaDb;
    if (holds("ORACLE")) return SqlDialect::Oracle;
    if (holds("SQL SERVER")) return SqlDialect::SqlServer;
    return SqlDialect::Standard;
}

std::string CorrelatedDeleteHead(SqlDialect dialect, std::string_view table, std::string_view correlation) {
    const std::string t(table);
    const std::string c(correlation);
    switch (dialect) {
    case SqlDialect::MariaDb:
    case SqlDialect::SqlServer: return "DELETE " + c + " FROM " + t + " AS " + c;
    case SqlDialect::Oracle: return "DELETE FROM " + t + " " + c;
    // Desktop, PostgreSql and Standard share this form.
    default: return "DELETE FROM " + t + " AS " + c;
    }
}

std::string ByteOrderedText(SqlDialect dialect, std::string_view expression) {
    const std::string e(expression);
    switch (dialect) {
    case SqlDialect::Desktop: return e + " COLLATE BINARY";
    case SqlDialect::PostgreSql: return e + " COLLATE \"C\"";
    // The text converted first, so that a column of another character set sorts as UTF-8 too.
    case SqlDialect::MariaDb: return "CAST(CONVERT(" + e + " USING utf8mb4) AS BINARY)";
    // Oracle, SqlServer and Standard get the expression back as it came, so their own collation
    // decides the order.
    default: return e;
    }
}

std::string_view NullsFirst(SqlDialect dialect) {
    // The text brings its own leading blank and can be appended directly to a sort key. Both
    // results are literals, so the returned view stays valid.
    return dialect == SqlDialect::PostgreSql || dialect == SqlDialect::Oracle ? " NULLS FIRST" : "";
}

}  // namespace zelk
