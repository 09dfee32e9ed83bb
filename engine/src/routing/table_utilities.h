#pragma once
// The columns and primary key of an alias's table, and dropping or emptying it.

#include <memory>
#include <string>

namespace ado {
class Recordset;
}
namespace automation {
class Collection;
}

namespace zelk {

class DbAlias;
class AliasLookup;
class StatementRunner;
class TempTableNaming;

class TableUtilities {
public:
    TableUtilities(AliasLookup& aliases, StatementRunner& runner, TempTableNaming& tempNames)
        : aliases_(aliases), runner_(runner), tempNames_(tempNames) {}

    // The table's columns in the form of the columns schema rowset. A table of a file alias
    // (text, HTML, Excel) is described by an empty copy made in the application database, so
    // its TABLE_NAME is that copy's; none when the copy cannot be made.
    std::shared_ptr<ado::Recordset> GetTableColumns(std::string tblname);
    // None for a table of a file alias.
    std::shared_ptr<automation::Collection> GetTablePrimaryKey(std::string tblname);
    // True when the table existed and the statement ran; False for a table that does not exist.
    bool DropTable(const std::string& tableName);
    bool DeleteTable(const std::string& tableName);

private:
    std::shared_ptr<ado::Recordset> fileTableColumns(const std::string& tblname);
    // Runs verb + the table on the alias's own connection: a desktop database's, an ODBC
    // server's native link; a file alias's statement runs in the application database.
    void runOnAlias(const std::string& verb, const std::string& tableName);

    AliasLookup& aliases_;
    StatementRunner& runner_;
    TempTableNaming& tempNames_;
};

// A source without a catalogue of its own: neither a data source nor a desktop database file.
bool IsFileAlias(const DbAlias& alias);

}  // namespace zelk
