#pragma once
// IDbAlias: a database alias as the program sees it. The engine creates and owns the
// aliases and hands them out; an alias names one database (an ODBC data source, a SQLite or
// Access database file, a folder of text files, an HTML page or a workbook), opens its
// connections when they are first needed, and answers what the database holds.
//
// Texts are UTF-8. Failures are raised as automation::EngineError: the engine's own with
// their message codes (zelk/engine_errors.h), those of the data source with its number and
// text. "None" results are null pointers.

#include "automation/collection.h"
#include "automation/variant.h"
#include "sqltext/literals.h"

#include <memory>
#include <string>

namespace ado {
class Connection;
class Recordset;
}  // namespace ado

namespace zelk {

class IDbAlias : public automation::Object {
public:
    // The alias's ADO connection, opened on first use (a file alias keeps one that is never
    // opened).
    virtual std::shared_ptr<ado::Connection> GetConnection() = 0;
    virtual void OpenConnection() = 0;
    virtual void CloseConnection() = 0;
    // True when an ADO connection object exists, open or not.
    virtual bool IsOpened() = 0;
    virtual std::string name() const = 0;
    virtual std::string database() const = 0;
    virtual std::string DSN() const = 0;
    virtual std::string uid() const = 0;
    // A fact of the source by name: "ZELK_CHANNEL_TYPE" ("IS_JET", "THROUGH_JET:" and the
    // file type, "IS_NON_MS_ODBC", or ""), "DATABASE_NAME", "IDENTIFIER_QUOTE_CHAR",
    // "BACKSLASH_ESCAPES" ("Y" when the session that runs the alias's statements reads a
    // backslash in a quoted text as an escape, else "N"), or any property of the ADO
    // connection ("" when it has none). The password is not one of them.
    virtual std::string GetDbProperty(const std::string& propName) = 0;

    // --- the catalogue
    virtual std::shared_ptr<ado::Recordset> getDataTypes() = 0;
    virtual std::shared_ptr<automation::Collection> GetTables() = 0;
    virtual std::shared_ptr<automation::Collection> GetViews() = 0;
    virtual std::shared_ptr<automation::Collection> GetSynonyms() = 0;
    virtual void Refresh() = 0;
    // tableName: a table, or "schema.table"; databaseName, when not empty, the catalog.
    virtual std::shared_ptr<ado::Recordset> GetColumns(const std::string& tableName,
                                                       const std::string& databaseName = {}) = 0;
    // The columns of every table and view of the alias's database in one catalogue read, named
    // and placed as GetColumns gives them (TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION;
    // other fields only where the source reads them anyway). Raises when it cannot be read.
    virtual std::shared_ptr<ado::Recordset> GetColumnsOfAllTables() = 0;
    virtual std::shared_ptr<automation::Collection> GetPrimarykey(const std::string& tableName,
                                                                  const std::string& databaseName = {}) = 0;
    virtual bool TableExist(const std::string& tableName) = 0;
    virtual std::shared_ptr<automation::Collection> GetTableIndexes(const std::string& tableName,
                                                                    const std::string& databaseName = {}) = 0;
    virtual std::shared_ptr<automation::Collection> GetIndexColumns(const std::string& tableName,
                                                                    const std::string& idx,
                                                                    const std::string& databaseName = {}) = 0;
    virtual std::shared_ptr<ado::Recordset> GetIndexRst(const std::string& tableName) = 0;

    // --- the catalogue as the ODBC driver gives it; failures only through msg
    virtual std::shared_ptr<ado::Recordset> GetColumnsFromODBC(const std::string& SchemaName,
                                                               const std::string& tableName, std::string& msg) = 0;
    virtual std::shared_ptr<ado::Recordset> GetParametersFromODBC(const std::string& SchemaName,
                                                                  const std::string& procName, std::string& msg) = 0;
    virtual std::shared_ptr<ado::Recordset> GetPrimaryKeyFromODBC(const std::string& SchemaName,
                                                                  const std::string& tableName, std::string& msg) = 0;
    virtual std::shared_ptr<ado::Recordset> GetForeignKeyFromODBC(const std::string& SchemaName,
                                                                  const std::string& tableName, std::string& msg) = 0;
    virtual std::shared_ptr<ado::Recordset> GetIndexFromODBC(const std::string& SchemaName,
                                                             const std::string& tableName, std::string& msg) = 0;
    virtual bool IsOdbcFunOk(const std::string& OdbcFunName, std::string& msg) = 0;

    // The driver's keyword list; "" when it cannot be read.
    virtual std::string GetDbKeywords() = 0;
};

// The alias's password, for the code that builds a connection or a log-on from it; it is not
// to be shown, logged or stored anywhere else.
std::string ConnectionPassword(const IDbAlias& alias);

// How the alias's database reads the value literals of its statements: its kind by its DBMS
// name and whether its session reads backslash escapes. Raises what GetDbProperty raises.
sqltext::LiteralRules AliasLiteralRules(IDbAlias& alias);

// "Provider=MSDAORA;User ID=uid;Password=pwd;Data Source=server" with the alias's user and
// password, each value written so that it adds no attribute of its own; a value that cannot be
// written so is refused without naming the password.
std::string OracleOleDbConnectionString(const IDbAlias& alias, const std::string& server);

}  // namespace zelk
