#pragma once
// What the object tree's popups of a database window offer and where a chosen item goes, by
// the DBMS behind the alias: the items of the table, view and procedure popups (fixed ones and
// those of the DBMS's object groups), the entries that the groups add to the DB Info menu, the
// route that a chosen item takes, and the splits of the object reference that the tree hands
// over ("name", "owner,name" or "owner.name"). Plain text only: nothing here touches a widget
// or a database.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

struct DbmsKind;

// The DBMS as the popups tell it apart: the first of the DBMS tests that holds, in this order.
enum class DbmsFamily { Access, SqlServer, Oracle, DB2, Sybase, Other };
DbmsFamily FamilyOf(const DbmsKind& dbms);

// The word of the DBMS's rows in the schema catalogue; "" for Access and other ODBC sources,
// which have no object groups.
std::string CatalogueWord(DbmsFamily family);

// Which of the catalogue functions behind the popup items the alias's driver has.
struct CatalogueFunctions {
    bool statistics = false;   // SQLStatistics: "Index"
    bool primaryKeys = false;  // SQLPrimaryKeys: "PrimaryKey"
    bool foreignKeys = false;  // SQLForeignKeys: "ForeignKey"
};

// Tag of element 0 of the table, view and procedure popups.
inline constexpr std::int16_t kFirstItemTag = -1;

struct PopupItem {
    std::string caption;
    std::int16_t tag = 0;  // the group's DB Info entry for a group item; else the item's place
    bool operator==(const PopupItem&) const = default;
};

// The items that follow element 0 of each popup, and the DB Info entries after "Database
// Property" (entry n stands for group n).
struct PopupPlan {
    std::vector<PopupItem> table;
    std::vector<PopupItem> view;
    std::vector<PopupItem> proc;
    std::vector<PopupItem> procVersion;
    std::vector<std::string> specInfoEntries;
};

// The popups of a window whose object groups are groupNames, in catalogue order. A group pass
// that ended early (complete false) keeps what its groups added and gets no closing items.
PopupPlan PlanPopups(DbmsFamily family, const CatalogueFunctions& functions, const std::vector<std::string>& groupNames,
                     bool complete = true);

// Where the node-action dispatcher carries a chosen item.
enum class NodeRoute {
    Jet,                // the Access database's own catalogue and query definitions
    Execute,            // the procedure dialog
    CatalogueFunction,  // the ODBC catalogue functions, Select Query and Data
    Overload,           // the argument rows of an Oracle overload
    OracleIndex,        // the ODBC indexes of an Oracle table named owner.table
    SelectOrData,       // a SELECT of the object into the query box, run for Data
    Group,              // the definition query of an object group
};
NodeRoute RouteOf(DbmsFamily family, bool jetWindow, std::string_view action, std::string_view overloadNo);

// A reference split at its first comma: the part before it trimmed, the part after it as it is;
// without a comma the first part is empty.
struct OwnerAndName {
    std::string owner;
    std::string name;
    // "owner.name" or the name alone.
    std::string dotted() const { return owner.empty() ? name : owner + "." + name; }
};
OwnerAndName SplitAtFirstComma(const std::string& reference);
// owner,rest or owner.name; the owner of "owner,schema.name" is the schema.
OwnerAndName SplitOracleIndexReference(const std::string& reference);
// Cut at the first ";" (a procedure's group number); a cut quoted name gets its closing quote.
std::string WithoutGroupNumber(const std::string& reference);
// The names that a group's definition query binds: "owner,name" gives both, in that order.
std::vector<std::string> GroupObjectNames(const std::string& reference);
// The object word of the status bar: the part after the first comma, else the reference.
std::string StatusObjectWord(const std::string& reference);
// The object word of a chosen name: the part after its first point, else the name.
std::string ObjectAfterOwner(const std::string& name);

// The display word of an object kind for the status bar.
std::string PropertyName(const std::string& title, DbmsFamily family);

// "No constraint found." for "constraint_type": the column name up to its first "_".
std::string NoMatchingResultMessage(const std::string& columnName);

// The first "?" of the query replaced by the value as an SQL string literal.
std::string WithFirstMarkerAsLiteral(const std::string& query, const std::string& value);

}  // namespace tarnwick
