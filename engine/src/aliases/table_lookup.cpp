// Whether a name in a statement reaches a table of the alias, asked of its catalogue: each
// database compares names its own way, so a driver's error for a missing table is not needed.

#include "aliases/db_alias.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/schema.h"
#include "automation/vb_text.h"
#include "sql/qualified_names.h"

namespace zelk {
namespace {

enum class IdentifierCase {
    Insensitive,     // SQLite, Access, SQL Server, text files: any case reaches the table
    LowerUnquoted,   // PostgreSQL: unquoted names are folded to lower case
    UpperUnquoted,   // Oracle, DB2: unquoted names are folded to upper case
    Exact,           // MariaDB and MySQL on a case-sensitive file system
};

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// MariaDB and MySQL keep table names as files: lower_case_table_names 0 compares them
// exactly, 1 and 2 without regard to case.
IdentifierCase mysqlTableCase(ado::Connection& connection) {
    auto result = connection.execute("SELECT @@lower_case_table_names");
    const std::int32_t setting = result->eof() ? 0 : result->fields().item(std::size_t{0}).value().toInt32();
    result->close();
    return setting == 0 ? IdentifierCase::Exact : IdentifierCase::Insensitive;
}

IdentifierCase identifierCase(const std::string& dbmsName, ado::Connection& connection) {
    const std::string dbms = automation::UCase(dbmsName);
    if (contains(dbms, "POSTGRES")) return IdentifierCase::LowerUnquoted;
    if (contains(dbms, "ORACLE") || contains(dbms, "DB2")) return IdentifierCase::UpperUnquoted;
    if (contains(dbms, "MYSQL") || contains(dbms, "MARIADB")) return mysqlTableCase(connection);
    return IdentifierCase::Insensitive;
}

bool sameName(const std::string& stored, const NamePart& written, IdentifierCase rule) {
    switch (rule) {
    case IdentifierCase::Insensitive: return automation::equalsNoCase(stored, written.name);
    case IdentifierCase::Exact: return stored == written.name;
    case IdentifierCase::LowerUnquoted: return stored == (written.quoted ? written.name : automation::LCase(written.name));
    case IdentifierCase::UpperUnquoted: return stored == (written.quoted ? written.name : automation::UCase(written.name));
    }
    return false;
}

std::string fieldText(ado::Recordset& rowset, const char* field) {
    return rowset.fields().item(field).value().textOrEmpty();
}

bool inFileList(const automation::Collection* tables, const NamePart& table) {
    if (!tables) return false;
    for (const auto& name : *tables)
        if (automation::equalsNoCase(name.textOrEmpty(), table.name)) return true;
    return false;
}

}  // namespace

bool DbAlias::ReachesTable(const std::string& name) {
    const std::vector<NamePart> parts = SplitQualifiedName(name);
    const NamePart& table = parts.back();
    if (table.name.empty()) return false;
    if (ChannelType() == kChannelFile) return inFileList(ReadTables().get(), table);

    auto connection = requireConnection();
    const IdentifierCase rule = identifierCase(DbmsName(), *connection);
    const NamePart* schema = parts.size() > 1 ? &parts[parts.size() - 2] : nullptr;
    auto rowset = connection->openSchema(ado::adSchemaTables);
    bool found = false;
    for (; !found && !rowset->eof(); rowset->moveNext()) {
        if (!sameName(fieldText(*rowset, "TABLE_NAME"), table, rule)) continue;
        if (!schema) {
            found = true;
            continue;
        }
        // Databases without schemas (MariaDB) name their database as the catalogue.
        std::string owner = fieldText(*rowset, "TABLE_SCHEMA");
        if (owner.empty()) owner = fieldText(*rowset, "TABLE_CATALOG");
        found = sameName(owner, *schema, rule);
    }
    rowset->close();
    return found;
}

}  // namespace zelk
