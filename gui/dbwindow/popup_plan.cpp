/*
 * Decides what the popups of the object tree offer for a family of DBMS, and which route a chosen
 * action takes. PlanPopups starts with the items fixed for the family, adds those that follow from
 * the catalogue's group names, and closes with the query and data items. RouteOf later maps the
 * chosen action back to the kind of handler. The remaining functions take apart object references
 * and build small texts for those handlers. Everything works on its arguments and returns a new
 * value, with no shared state, so the order of the calls is free.
 */
#include "dbwindow/popup_plan.h"

#include "dbwindow/dbms_kind.h"

#include "zelk/text_values.h"

#include "automation/vb_text.h"

#include <algorithm>
#include <array>

namespace tarnwick {
namespace {

constexpr int kOverloadItems = 20;

// Group names that become items of the table popup. They are matched by exact spelling and case.
constexpr std::array kTableGroups{"Checks", "Constraint", "Constraints", "FK",        "Index",
                                  "Keys",   "PK",         "PK/FK",       "References"};

// Numbers an item by its place in the list, counted from 1: added to a list of three, the next
// caption gets 4.
void addFixed(std::vector<PopupItem>& items, std::initializer_list<const char*> captions) {
    for (const char* caption : captions) items.push_back({caption, static_cast<std::int16_t>(items.size() + 1)});
}

// Offers an item where the matching catalogue function is available. Numbers close up over those
// left out: with primary keys alone, "PrimaryKey" is 1.
void addCatalogueItems(PopupPlan& plan, const CatalogueFunctions& functions) {
    if (functions.statistics) addFixed(plan.table, {"Index"});
    if (functions.primaryKeys) addFixed(plan.table, {"PrimaryKey"});
    if (functions.foreignKeys) addFixed(plan.table, {"ForeignKey"});
}

void addFixedItems(PopupPlan& plan, DbmsFamily family, const CatalogueFunctions& functions) {
    switch (family) {
    case DbmsFamily::Access:
        addFixed(plan.table, {"Index", "PK/FK", "Select Query", "Data"});
        addFixed(plan.view, {"Definition", "Select Query", "Data"});
        // a stored query with parameters shows its rows through its parameter dialog
        addFixed(plan.proc, {"Definition", "Execute", "Data"});
        break;
    case DbmsFamily::Oracle:
        // The captions are bare numbers here; chooseOverload rewrites them with the real overloads
        // before the popup shows.
        for (int n = 1; n <= kOverloadItems; ++n)
            plan.procVersion.push_back({std::to_string(n), static_cast<std::int16_t>(n)});
        break;
    case DbmsFamily::DB2: addFixed(plan.proc, {"Execute"}); break;
    case DbmsFamily::Sybase: addCatalogueItems(plan, functions); break;
    case DbmsFamily::Other:
        addCatalogueItems(plan, functions);
        addFixed(plan.table, {"Select Query", "Data"});
        addFixed(plan.view, {"Select Query", "Data"});
        addFixed(plan.proc, {"Execute"});
        break;
    // Nothing is fixed for SQL Server: its items come from the group names.
    case DbmsFamily::SqlServer: break;
    }
}

// Items made from a group carry the group's place in specInfoEntries, not their place in the
// popup. For the groups Checks, View, Index the table popup gets Checks with 1 and Index with 3.
void addGroupItems(PopupPlan& plan, DbmsFamily family, const std::string& name, std::int16_t entry) {
    if (std::find(kTableGroups.begin(), kTableGroups.end(), name) != kTableGroups.end()) {
        // Sybase is left out because addCatalogueItems already gave its table popup the index and
        // key items.
        if (family != DbmsFamily::Sybase) plan.table.push_back({name, entry});
    } else if (name == "Procedure" || name == "Procedures") {
        // DB2 already has its "Execute" from the fixed items and gets no "Definition".
        if (family == DbmsFamily::DB2) return;
        if (plan.proc.empty()) plan.proc.push_back({"Definition", entry});
        addFixed(plan.proc, {"Execute"});
    } else if (name == "View") {
        plan.view.push_back({"Definition", entry});
    }
}

}  // namespace

DbmsFamily FamilyOf(const DbmsKind& dbms) {
    if (dbms.isJetServer()) return DbmsFamily::Access;
    if (dbms.isSqlServer()) return DbmsFamily::SqlServer;
    if (dbms.isOracle()) return DbmsFamily::Oracle;
    if (dbms.isDB2()) return DbmsFamily::DB2;
    if (dbms.isSybase()) return DbmsFamily::Sybase;
    return DbmsFamily::Other;
}

// An empty word means that the family has no catalogue groups; PlanPopups relies on this to stop
// early for Access and Other.
std::string CatalogueWord(DbmsFamily family) {
    switch (family) {
    case DbmsFamily::SqlServer: return "SQL";
    case DbmsFamily::Oracle: return "ORACLE";
    case DbmsFamily::DB2: return "DB2";
    case DbmsFamily::Sybase: return "SYBASE";
    default: return {};
    }
}

PopupPlan PlanPopups(DbmsFamily family, const CatalogueFunctions& functions, const std::vector<std::string>& groupNames,
                     bool complete) {
    PopupPlan plan;
    addFixedItems(plan, family, functions);
    if (CatalogueWord(family).empty()) return plan;
    for (const std::string& name : groupNames) {
        plan.specInfoEntries.push_back(name);
        // The name is stored first, so the size is already the entry's number counted from 1.
        addGroupItems(plan, family, name, static_cast<std::int16_t>(plan.specInfoEntries.size()));
    }
    // An incomplete plan ends with the group items, without the closing query and data items or
    // Oracle's extra entries.
    if (!complete) return plan;
    // Added to a popup that has items already; an empty one stays empty.
    if (!plan.table.empty()) addFixed(plan.table, {"Select Query", "Data"});
    if (!plan.view.empty()) addFixed(plan.view, {"Select Query", "Data"});
    if (family == DbmsFamily::Oracle)
        plan.specInfoEntries.insert(plan.specInfoEntries.end(), {"Dictionary", "Invalid Object"});
    return plan;
}

// The first test that fits wins, so the order matters. "Index" goes to Jet in a Jet window, to
// CatalogueFunction for Sybase, to OracleIndex for Oracle and to Group for SQL Server.
NodeRoute RouteOf(DbmsFamily family, bool jetWindow, std::string_view action, std::string_view overloadNo) {
    if (jetWindow && automation::isOneOf(action, {"Index", "PK/FK", "Arguments", "Definition", "DataV", "Execute"}))
        return NodeRoute::Jet;
    if (action == "Execute") return NodeRoute::Execute;
    // The family Other stops here with whatever action is left, so the tests below deal with the
    // named families.
    if (action == "Columns" || family == DbmsFamily::Other ||
        (family == DbmsFamily::Sybase &&
         automation::isOneOf(action, {"Index", "PrimaryKey", "ForeignKey", "Select Query", "Data"})))
        return NodeRoute::CatalogueFunction;
    // Without a chosen overload, "Arguments" falls through to Group.
    if (action == "Arguments" && !overloadNo.empty()) return NodeRoute::Overload;
    if (family == DbmsFamily::Oracle && action == "Index") return NodeRoute::OracleIndex;
    if (action == "Select Query" || action == "Data") return NodeRoute::SelectOrData;
    return NodeRoute::Group;
}

// "hr ,emp" gives owner "hr" and name "emp". The owner is trimmed, the name is kept as written;
// without a comma the owner is empty.
OwnerAndName SplitAtFirstComma(const std::string& reference) {
    const auto comma = reference.find(',');
    if (comma == std::string::npos) return {{}, reference};
    return {automation::Trim(reference.substr(0, comma)), reference.substr(comma + 1)};
}

OwnerAndName SplitOracleIndexReference(const std::string& reference) {
    OwnerAndName parts{{}, reference};
    if (const auto comma = parts.name.find(','); comma != std::string::npos) {
        parts.owner = parts.name.substr(0, comma);
        parts.name = parts.name.substr(comma + 1);
    }
    // Searched in what the comma left over, so an owner before the point replaces the one before
    // the comma: "HR,SCOTT.EMP_IX" gives SCOTT and EMP_IX.
    if (const auto point = parts.name.find('.'); point != std::string::npos) {
        parts.owner = parts.name.substr(0, point);
        parts.name = parts.name.substr(point + 1);
    }
    return parts;
}

std::string WithoutGroupNumber(const std::string& reference) {
    const auto semicolon = reference.find(';');
    if (semicolon == std::string::npos) return reference;
    std::string cut = reference.substr(0, semicolon);
    // In a quoted reference such as "calc;1" the closing quote stands behind the number and is
    // lost with it, so it is put back.
    if (cut.starts_with('"')) cut += '"';
    return cut;
}

// The number is cut before the split: hr,calc;2 gives the two names hr and calc. Without a comma
// there is one name.
std::vector<std::string> GroupObjectNames(const std::string& reference) {
    const std::string cut = WithoutGroupNumber(reference);
    const auto comma = cut.find(',');
    if (comma == std::string::npos) return {cut};
    return {cut.substr(0, comma), cut.substr(comma + 1)};
}

std::string StatusObjectWord(const std::string& reference) {
    const auto comma = reference.find(',');
    return comma == std::string::npos ? reference : reference.substr(comma + 1);
}

// Cuts at the first point, so a.b.c gives b.c.
std::string ObjectAfterOwner(const std::string& name) {
    const auto point = name.find('.');
    return point == std::string::npos ? name : name.substr(point + 1);
}

// Compares the title trimmed and in lower case. A title that fits no case comes back in that form
// without parentheses: " Indexes " gives "indexes".
std::string PropertyName(const std::string& title, DbmsFamily family) {
    const std::string t = automation::LCase(automation::Trim(title));
    if (automation::isOneOf(t, {"view", "views"})) return "(definition)";
    if (t == "system table") return "(data)";
    if (automation::isOneOf(t, {"function", "functions", "procedure", "procedures"}))
        return family == DbmsFamily::DB2 ? "(parameters)" : "(definition)";
    if (automation::isOneOf(t, {"trigger", "triggers"}))
        return family == DbmsFamily::SqlServer || family == DbmsFamily::Sybase ? "(definition)" : "(triggers)";
    return t;
}

// INDEX_NAME gives "No INDEX found."; a name without an underscore is used whole.
std::string NoMatchingResultMessage(const std::string& columnName) {
    return "No " + columnName.substr(0, columnName.find('_')) + " found.";
}

// Replaces the first marker and leaves later ones in place; a query without a marker comes back
// unchanged.
std::string WithFirstMarkerAsLiteral(const std::string& query, const std::string& value) {
    const auto marker = query.find('?');
    if (marker == std::string::npos) return query;
    return query.substr(0, marker) + zelk::TextLiteral(value) + query.substr(marker + 1);
}

}  // namespace tarnwick
