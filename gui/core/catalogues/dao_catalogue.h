#pragma once
// DAO's view of a desktop database's catalogue, read from the desktop-database provider's
// schema rowsets: its tables (TableDefs) with their fields and indexes, and its relations.
// A SQLite foreign key stands for both a DAO relation and the foreign index it gives the
// child table.

#include "automation/variant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ado {
class Connection;
}

namespace tarnwick {

struct DaoTableDef {
    std::string Name;
    std::int32_t Attributes = 0;
};

struct DaoIndex {
    std::string Name;
    bool Primary = false;
    bool Unique = false;
    bool Foreign = false;
    std::vector<std::string> Fields;  // the columns in index order
};

struct DaoTableField {
    std::string Name;
    int Type = 0;
    std::int32_t Size = 0;
    bool Required = false;
    std::string DefaultValue;
};

struct DaoRelation {
    std::string Name;
    std::string Table;         // the primary table
    std::string ForeignTable;  // the table whose key refers to it
    std::int32_t Attributes = 0;
    std::vector<std::pair<std::string, std::string>> Fields;  // (primary column, foreign column)
};

// DAO's relation attributes for cascading updates and deletions.
inline constexpr std::int32_t dbRelationUpdateCascade = 0x100;
inline constexpr std::int32_t dbRelationDeleteCascade = 0x1000;

// Whether GetTableList lists a table of these attributes: all but exactly 2 and exactly
// 0x80000000, so that a system object (0x80000002) stays listed.
bool ListsTableOfAttributes(std::int32_t attributes);

class DaoCatalogue {
public:
    explicit DaoCatalogue(ado::Connection& database) : database_(database) {}

    // The tables by name; views are query definitions and SQLite's own tables no table of
    // the user's, so neither is listed. Every table's Attributes are 0.
    std::vector<DaoTableDef> tableDefs() const;
    // Raises "Cannot find " and the name when the database has no such table.
    void requireTable(const std::string& table) const;
    std::vector<DaoTableField> fields(const std::string& table) const;
    // The table's indexes: its own in the provider's order, then its foreign ones in the
    // order the table declares them.
    std::vector<DaoIndex> indexes(const std::string& table) const;
    std::vector<DaoRelation> relations() const;

private:
    std::vector<DaoIndex> foreignIndexes(const std::string& table) const;

    ado::Connection& database_;
};

// The columns joined by ", ".
std::string ColumnList(const std::vector<std::string>& columns);

}  // namespace tarnwick
