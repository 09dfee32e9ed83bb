/*
 * Checks, without opening a window, how a DBMS name becomes a family, how that family, the
 * driver's catalogue functions and the catalogue groups become popup items, and how a chosen
 * action is routed and its object reference split. The larger tests are tables of cases run in a
 * loop. Lists of items and names are flattened to one string first, so that a mismatch shows the
 * whole menu in its order and not just one element.
 */
#include "dbwindow/popup_plan.h"

#include "dbwindow/dbms_kind.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// An empty list gives an empty string, which is how the case table writes a popup without items.
// The separator depends on the text gathered so far, so none is left at either end.
std::string captions(const std::vector<PopupItem>& items) {
    std::string text;
    for (const PopupItem& item : items) text += (text.empty() ? "" : ",") + item.caption;
    return text;
}

// Joins with a bar, since the names and references that pass through here may themselves be split
// at commas.
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : "|") + part;
    return text;
}

// The pairs pin how strict each match is. ACCESS matches but Access does not, and a trailing blank
// takes the SQL Server name out of its family, while oracle in lower case and DB2 with a suffix
// still match. An empty name gives Other.
TEST(PopupPlanTest, DbmsNamesChooseTheFamilyInTheOrderOfTheTests) {
    const std::pair<const char*, DbmsFamily> cases[] = {
        {"ACCESS", DbmsFamily::Access},
        {"Access", DbmsFamily::Other},
        {"Microsoft SQL Server", DbmsFamily::SqlServer},
        {"Microsoft SQL Server ", DbmsFamily::Other},
        {"oracle", DbmsFamily::Oracle},
        {"DB2/LINUXX8664", DbmsFamily::DB2},
        {"Adaptive Server Anywhere", DbmsFamily::Sybase},
        {"", DbmsFamily::Other},
        {"PostgreSQL", DbmsFamily::Other},
    };
    for (const auto& [name, family] : cases) EXPECT_EQ(FamilyOf(DbmsKind{name}), family) << name;
}

// One row of the plan table: the three inputs, then the expected table, view and procedure
// captions joined by commas, and the expected entries joined by bars.
struct PlanCase {
    DbmsFamily family;
    CatalogueFunctions functions;
    std::vector<std::string> groups;
    const char* table;
    const char* view;
    const char* proc;
    const char* entries;
};

// In the long SQL Server row, Constraints feeds the table popup, View the view popup, and
// Procedure with Procedures gives one Definition but two Execute items; Triggers adds an entry and
// no item to these popups. Oracle puts Dictionary and Invalid Object after its groups, even when
// there are none.
TEST(PopupPlanTest, ItemsFollowTheDbmsTheDriverAndTheGroups) {
    const CatalogueFunctions none;
    const CatalogueFunctions all{true, true, true};
    // The second flag by itself must bring PrimaryKey without Index or ForeignKey, which ties the
    // position of each flag to its item.
    const CatalogueFunctions keysOnly{false, true, false};
    const PlanCase cases[] = {
        {DbmsFamily::Access,
         none,
         {"View"},
         "Index,PK/FK,Select Query,Data",
         "Definition,Select Query,Data",
         "Definition,Execute,Data",
         ""},
        {DbmsFamily::Other, none, {}, "Select Query,Data", "Select Query,Data", "Execute", ""},
        {DbmsFamily::Other,
         all,
         {},
         "Index,PrimaryKey,ForeignKey,Select Query,Data",
         "Select Query,Data",
         "Execute",
         ""},
        {DbmsFamily::Other, keysOnly, {}, "PrimaryKey,Select Query,Data", "Select Query,Data", "Execute", ""},
        // SQL Server without catalogue rows: element 0 alone everywhere
        {DbmsFamily::SqlServer, none, {}, "", "", "", ""},
        {DbmsFamily::SqlServer,
         none,
         {"Procedure", "Triggers", "Procedures", "View", "Constraints"},
         "Constraints,Select Query,Data",
         "Definition,Select Query,Data",
         "Definition,Execute,Execute",
         "Procedure|Triggers|Procedures|View|Constraints"},
        {DbmsFamily::Oracle,
         none,
         {"Index", "Package"},
         "Index,Select Query,Data",
         "",
         "",
         "Index|Package|Dictionary|Invalid Object"},
        {DbmsFamily::Oracle, none, {}, "", "", "", "Dictionary|Invalid Object"},
        // DB2: procedures run, their groups add nothing to the popup
        {DbmsFamily::DB2, none, {"Procedure", "PK/FK"}, "PK/FK,Select Query,Data", "", "Execute", "Procedure|PK/FK"},
        // Sybase: the driver's keys, no table items of groups
        {DbmsFamily::Sybase,
         all,
         {"Keys", "View"},
         "Index,PrimaryKey,ForeignKey,Select Query,Data",
         "Definition,Select Query,Data",
         "",
         "Keys|View"},
    };
    for (const PlanCase& c : cases) {
        const PopupPlan plan = PlanPopups(c.family, c.functions, c.groups);
        // The label holds the family's number and the groups but not the catalogue functions, so
        // the three rows of Other share one label and differ by their expected table captions.
        const std::string label = std::to_string(static_cast<int>(c.family)) + " " + joined(c.groups);
        EXPECT_EQ(captions(plan.table), c.table) << label;
        EXPECT_EQ(captions(plan.view), c.view) << label;
        EXPECT_EQ(captions(plan.proc), c.proc) << label;
        EXPECT_EQ(joined(plan.specInfoEntries), c.entries) << label;
    }
}

// An item's number is the one-based place of its group: View stands third and gives 3, and the
// single Definition of the two procedure groups carries 1, the place of the first.
TEST(PopupPlanTest, GroupItemsCarryTheirEntryAndTwoProcedureGroupsGiveOneDefinition) {
    const PopupPlan plan = PlanPopups(DbmsFamily::SqlServer, {}, {"Procedure", "Procedures", "View"});
    // Stops the test on a wrong size, because the next line indexes the list. The three items are
    // one Definition and two Execute.
    ASSERT_EQ(plan.proc.size(), 3u);
    EXPECT_EQ(plan.proc[0], (PopupItem{"Definition", 1}));
    EXPECT_EQ(plan.view.front(), (PopupItem{"Definition", 3}));
    const PopupPlan oracle = PlanPopups(DbmsFamily::Oracle, {}, {});
    ASSERT_EQ(oracle.procVersion.size(), 20u);
    EXPECT_EQ(oracle.procVersion.back(), (PopupItem{"20", 20}));
}

// With false as the last argument the FK item stays, but Select Query and Data do not follow it,
// nor do Dictionary and Invalid Object follow the entry.
TEST(PopupPlanTest, AnEndedGroupPassKeepsItsItemsWithoutClosingOnes) {
    const PopupPlan plan = PlanPopups(DbmsFamily::Oracle, {}, {"FK"}, false);
    EXPECT_EQ(captions(plan.table), "FK");
    EXPECT_EQ(joined(plan.specInfoEntries), "FK");
}

// The same action can take different routes: Index goes to Jet for Access, to OracleIndex for
// Oracle and to Group for SQL Server. For Oracle's Arguments the overload decides, with 2 giving
// Overload and an empty text giving Group.
TEST(PopupPlanTest, RoutesByDbmsActionAndOverload) {
    struct Route {
        DbmsFamily family;
        bool jet;
        const char* action;
        const char* overload;
        NodeRoute route;
    };
    const Route cases[] = {
        {DbmsFamily::Access, true, "Index", "", NodeRoute::Jet},
        {DbmsFamily::Access, true, "DataV", "", NodeRoute::Jet},
        {DbmsFamily::Access, true, "Columns", "", NodeRoute::CatalogueFunction},
        {DbmsFamily::Access, true, "Data", "", NodeRoute::SelectOrData},
        {DbmsFamily::Other, false, "Execute", "", NodeRoute::Execute},
        {DbmsFamily::Other, false, "Arguments", "", NodeRoute::CatalogueFunction},
        {DbmsFamily::Sybase, false, "PrimaryKey", "", NodeRoute::CatalogueFunction},
        {DbmsFamily::Sybase, false, "Definition", "", NodeRoute::Group},
        {DbmsFamily::Oracle, false, "Arguments", "2", NodeRoute::Overload},
        {DbmsFamily::Oracle, false, "Arguments", "", NodeRoute::Group},
        {DbmsFamily::Oracle, false, "Index", "", NodeRoute::OracleIndex},
        {DbmsFamily::SqlServer, false, "Index", "", NodeRoute::Group},
        {DbmsFamily::SqlServer, false, "Select Query", "", NodeRoute::SelectOrData},
        {DbmsFamily::DB2, false, "Arguments", "", NodeRoute::Group},
    };
    for (const Route& c : cases)
        EXPECT_EQ(RouteOf(c.family, c.jet, c.action, c.overload), c.route)
            << c.action << " " << static_cast<int>(c.family);
}

// Without a comma the owner is empty and dotted adds no leading dot. The Oracle index form drops
// what precedes a comma and splits the rest at the dot, so X,SCOTT.EMP has the owner SCOTT. Group
// names lose a procedure number such as ;1 whether it stands inside or outside the closing quote,
// and the quotes stay paired.
TEST(PopupPlanTest, ReferencesSplitAsEachRouteReadsThem) {
    EXPECT_EQ(SplitAtFirstComma(" dbo ,Orders").owner, "dbo");
    EXPECT_EQ(SplitAtFirstComma("dbo,Orders").dotted(), "dbo.Orders");
    EXPECT_EQ(SplitAtFirstComma("Orders").dotted(), "Orders");
    EXPECT_EQ(SplitAtFirstComma("\"Order Details\"").name, "\"Order Details\"");
    EXPECT_EQ(SplitOracleIndexReference("SCOTT.EMP").dotted(), "SCOTT.EMP");
    EXPECT_EQ(SplitOracleIndexReference("EMP").owner, "");
    EXPECT_EQ(SplitOracleIndexReference("X,SCOTT.EMP").owner, "SCOTT");
    EXPECT_EQ(joined(GroupObjectNames("Sales,Orders")), "Sales|Orders");
    EXPECT_EQ(joined(GroupObjectNames("\"my proc;1\"")), "\"my proc\"");
    EXPECT_EQ(joined(GroupObjectNames("dbo,\"my proc\";2")), "dbo|\"my proc\"");
    EXPECT_EQ(StatusObjectWord("Sales,Orders"), "Orders");
    EXPECT_EQ(ObjectAfterOwner("SCOTT.EMP"), "EMP");
}

// Blanks around a group name are ignored, and a name without a wording of its own, such as Package
// Body, comes back in lower case. In the last check the first marker alone is replaced: the quote
// in the value is doubled, its semicolon stays inside the literal, and the second marker is left
// for a later value.
TEST(PopupPlanTest, PropertyNamesAndMessages) {
    EXPECT_EQ(PropertyName(" Views ", DbmsFamily::Oracle), "(definition)");
    EXPECT_EQ(PropertyName("System Table", DbmsFamily::Oracle), "(data)");
    EXPECT_EQ(PropertyName("Procedures", DbmsFamily::DB2), "(parameters)");
    EXPECT_EQ(PropertyName("Function", DbmsFamily::Oracle), "(definition)");
    EXPECT_EQ(PropertyName("Triggers", DbmsFamily::Sybase), "(definition)");
    EXPECT_EQ(PropertyName("Trigger", DbmsFamily::Oracle), "(triggers)");
    EXPECT_EQ(PropertyName("Package Body", DbmsFamily::Oracle), "package body");
    EXPECT_EQ(NoMatchingResultMessage("constraint_type"), "No constraint found.");
    EXPECT_EQ(NoMatchingResultMessage("keys"), "No keys found.");
    EXPECT_EQ(WithFirstMarkerAsLiteral("sp_helpconstraint ?, ?", "O'Brien;drop"),
              "sp_helpconstraint 'O''Brien;drop', ?");
}

}  // namespace
}  // namespace tarnwick
