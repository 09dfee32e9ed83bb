// Whether a name in a statement reaches a table of the alias, asked of its catalogue: each
// database compares names its own way, so a driver's error for a missing table is not needed.

#include "aliases/db_alias.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/schema.h"
#include "automation/vb_text.h"
#include "sql/qualified_names.h"
#include "sqltext/identifiers.h"

namespace zelk {
namespace {

enum class IdentifierCase {
    Insensitive,    // SQLite, Access, SQL Server, text files: any case reaches the table
    LowerUnquoted,  // PostgreSQL: unquoted names are folded to lower case
    UpperUnquoted,  // Oracle, DB2: unquoted names are folded to upper case
    Exact,          // MariaDB and MySQL on a case-sensitive file system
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

// The name as the database keeps it, where the database decides the case: folded as the
// databases of the rule fold unquoted names.
std::string storedName(const NamePart& written, IdentifierCase rule) {
    switch (rule) {
    case IdentifierCase::LowerUnquoted: return sqltext::storedName(written, sqltext::DbmsKind::PostgreSql);
    case IdentifierCase::UpperUnquoted: return sqltext::storedName(written, sqltext::DbmsKind::Oracle);
    default: return written.name;
    }
}

bool sameName(const std::string& stored, const NamePart& written, IdentifierCase rule) {
    if (rule == IdentifierCase::Insensitive) return automation::equalsNoCase(stored, written.name);
    return stored == storedName(written, rule);
}

// Only the rows of tables that may be the one: the catalogue's name argument is a pattern
// ("_" any character), which gives these rows and perhaps a few more. Drivers mostly compare
// it exactly: a database that ignores case is listed whole, unless its connection looks the
// name up without regard to case (the desktop database).
std::vector<automation::Variant> tableRestriction(const automation::Variant& catalog, const NamePart& table,
                                                  IdentifierCase rule, bool lookupIgnoresCase) {
    if (rule == IdentifierCase::Insensitive && !lookupIgnoresCase) return {catalog};
    return {catalog, automation::Variant(), automation::Variant(storedName(table, rule))};
}

std::string fieldText(ado::Recordset& rowset, const char* field) {
    return rowset.fields().item(field).value().textOrEmpty();
}

// A file source lists its tables by name: a text file by its name without the extension,
// with which statements write it ("orders#txt" or "[orders.txt]").
bool inFileList(const automation::Collection* tables, const NamePart& table) {
    if (!tables) return false;
    const std::string withoutExtension = table.name.substr(0, table.name.find_first_of("#."));
    for (const auto& item : *tables) {
        const std::string name = item.textOrEmpty();
        if (automation::equalsNoCase(name, table.name) || automation::equalsNoCase(name, withoutExtension)) return true;
    }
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
    // An unqualified name reaches the connection's own database only.
    const automation::Variant catalog = schema ? automation::Variant() : catalogRestriction();
    auto rowset = connection->openSchema(ado::adSchemaTables,
                                         tableRestriction(catalog, table, rule, connection->namesIgnoreCase()));
    bool found = false;
    for (; !found && !rowset->eof(); rowset->moveNext()) {
        if (!sameName(fieldText(*rowset, "TABLE_NAME"), table, rule)) continue;
        if (!schema) {
            found = true;
            continue;
        }
        // Databases without schemas (MariaDB) name their database as the catalogue; a SQLite
        // file names neither and is reached as "main".
        std::string owner = fieldText(*rowset, "TABLE_SCHEMA");
        if (owner.empty()) owner = fieldText(*rowset, "TABLE_CATALOG");
        if (owner.empty() && ChannelType() == kChannelJet) owner = "main";
        found = sameName(owner, *schema, rule);
    }
    rowset->close();
    return found;
}

}  // namespace zelk
