// The read and index statements of target tables, compared exactly, from plans built in
// memory and index lists given by the test; and the quoted tail of an index statement.

#include "core/copyplan/copy_plan.h"
#include "plan_building.h"

#include "automation/engine_error.h"

#include <gtest/gtest.h>

#include <map>

using namespace tarnwick;
using tarnwick::testing::PlanColumn;
using tarnwick::testing::tableOf;

namespace {

// The two aliases are the [src] and [tgt] of the expected statements; quoting stays as the plan
// starts with it unless a test sets it.
CopyDatabase planOf() {
    CopyDatabase plan;
    plan.srcAlias = "src";
    plan.tgtAlias = "tgt";
    return plan;
}

// Statement and error text are checked separately because a table can give back both at once, as
// the blank joins do.
struct ReadCase {
    const char* what;
    std::shared_ptr<CopyTable> table;
    std::string statement;
    std::string errMsg;
};

TEST(CopyStatementsTest, ReadStatements) {
    // Title is read from the column Name, which shows the places apart: the source column behind
    // the letter, the target's name behind AS.
    const std::vector<PlanColumn> one{{"TrackId", "TrackId", "Track"}, {"Title", "Name", "Track"}};
    // Letters go to distinct source tables in order of first use: Track is A, Album is B, and the
    // third column gets A again.
    const std::vector<PlanColumn> alternating{
        {"TrackId", "TrackId", "Track"}, {"Title", "Title", "Album"}, {"Name", "Name", "Track"}};
    const std::string oneSelect = "SELECT A.TrackId AS \"TrackId\", A.Name AS \"Title\" FROM [src].Track A";
    const std::string twoSelect =
        "SELECT A.TrackId AS \"TrackId\", B.Title AS \"Title\", A.Name AS \"Name\" FROM [src].Track A, [src].Album B";
    // Table names in a filter or join become letters: album.Title turns into B.Title although its
    // case differs, while 'Track.x' inside quotes stays. Without data the filter gives way to 1=2,
    // which no row meets, but the join remains. A blank join of two sources gives the statement
    // without a WHERE, plus the error. In the tail-name case s.Track.a has to become A.a, so the
    // Track inside it must not be taken for the other table.
    const std::vector<ReadCase> cases{
        {"one source", tableOf("T", one), oneSelect, ""},
        {"one source, filter", tableOf("T", one, {true, "TrackId > 5", ""}), oneSelect + " WHERE (TrackId > 5)", ""},
        {"blank filter", tableOf("T", one, {true, "   ", ""}), oneSelect, ""},
        {"no data, filter ignored", tableOf("T", one, {false, "TrackId > 5", ""}), oneSelect + " WHERE 1=2", ""},
        {"one source ignores its join", tableOf("T", one, {true, "", "x = y"}), oneSelect, ""},
        {"two sources alternating",
         tableOf("T", alternating, {true, "album.Title <> 'Track.x'", "Track.AlbumId = Album.AlbumId"}),
         twoSelect + " WHERE (A.AlbumId = B.AlbumId) AND (B.Title <> 'Track.x')", ""},
        {"two sources, no data", tableOf("T", alternating, {false, "Track.x = 1", "Track.AlbumId = Album.AlbumId"}),
         twoSelect + " WHERE (A.AlbumId = B.AlbumId) AND (1=2)", ""},
        {"blank join", tableOf("T", alternating, {true, "", "  "}), twoSelect, "ERROR: No join between tables"},
        {"blank join, no data", tableOf("T", alternating, {false, "", ""}), twoSelect, "ERROR: No join between tables"},
        {"tail-name table",
         tableOf("T", {{"a", "a", "s.Track"}, {"b", "b", "Track"}}, {true, "", "s.Track.a = Track.b"}),
         "SELECT A.a AS \"a\", B.b AS \"b\" FROM [src].s.Track A, [src].Track B WHERE (A.a = B.b)", ""},
    };
    const CopyDatabase plan = planOf();
    for (const ReadCase& c : cases) {
        // Filled beforehand, so that a case without an error also proves that MakeReadQuery
        // empties the string.
        std::string errMsg = "left over";
        EXPECT_EQ(c.table->MakeReadQuery(plan, errMsg), c.statement) << c.what;
        EXPECT_EQ(errMsg, c.errMsg) << c.what;
    }
}

TEST(CopyStatementsTest, NamesAreQuotedAsTheSourceNeeds) {
    CopyDatabase plan = planOf();
    plan.sourceQuoting = {"`", "MySQL"};
    // Order is a reserved word and Order Lines holds a space, so both need backticks; qty needs
    // them only behind AS, where each name is quoted.
    const auto table = tableOf("T", {{"Order", "Order", "Order Lines"}, {"qty", "qty", "Order Lines"}});
    std::string errMsg;
    EXPECT_EQ(table->MakeReadQuery(plan, errMsg),
              "SELECT A.`Order` AS `Order`, A.qty AS `qty` FROM [src].`Order Lines` A");
    // PostgreSQL folds unquoted names to lower case, so Id and Orders need quotes. A dotted name
    // is quoted part by part, which leaves sales bare.
    plan.sourceQuoting = {"\"", "PostgreSQL"};
    EXPECT_EQ(tableOf("T", {{"Id", "Id", "sales.Orders"}})->MakeReadQuery(plan, errMsg),
              "SELECT A.\"Id\" AS \"Id\" FROM [src].sales.\"Orders\" A");
}

TEST(CopyStatementsTest, MoreThan26SourceTablesRaise) {
    std::vector<PlanColumn> columns;
    // Each column brings its own table, t0 to t26, one more than the letters A to Z can name.
    for (int i = 0; i < 27; ++i) columns.push_back({"c" + std::to_string(i), "c", "t" + std::to_string(i)});
    std::string errMsg;
    EXPECT_THROW(tableOf("wide", columns)->MakeReadQuery(planOf(), errMsg), automation::EngineError);
    columns.pop_back();
    EXPECT_EQ(tableOf("wide", columns)->Letters().back().letter, 'Z');
}

// The order of the columns is their order in the index statement, and the bool beside each name
// asks for DESC.
std::shared_ptr<IndexDef> indexOf(const std::string& name, std::vector<std::pair<std::string, bool>> columns,
                                  bool unique = false, bool primary = false) {
    auto index = std::make_shared<IndexDef>();
    index->Init(name);
    index->isUnique = unique;
    index->isPrimaryKey = primary;
    for (const auto& [column, desc] : columns) {
        auto field = std::make_shared<IndexField>();
        field->Init(column, desc);
        index->columns.Add(field, column);
    }
    return index;
}

// An index is copied only when each of its columns is among the target's columns from that same
// source table; IX_Dropped goes as a whole because Composer is missing. Columns take their target
// names, so Name becomes TrackName.
TEST(CopyStatementsTest, IndexStatements) {
    std::map<std::string, std::shared_ptr<Index_Collection>> indexes;
    indexes["Track"] = std::make_shared<Index_Collection>();
    // Flagged as primary key but not as unique, and still expected as CREATE UNIQUE INDEX: either
    // flag is enough.
    indexes["Track"]->Add(indexOf("PK_Track", {{"TrackId", false}}, false, true), "PK_Track");
    indexes["Track"]->Add(indexOf("IX_Dropped", {{"TrackId", false}, {"Composer", false}}), "IX_Dropped");
    indexes["Track"]->Add(indexOf("IX_Name", {{"Name", false}, {"TrackId", true}}, true), "IX_Name");
    indexes["Track"]->Add(indexOf("IX_Same", {{"TrackId", false}}), "IX_Same");
    indexes["Album"] = std::make_shared<Index_Collection>();
    indexes["Album"]->Add(indexOf("IX_Same", {{"Title", false}}), "IX_Same");
    indexes["Album"]->Add(indexOf("IX_Case", {{"title", false}}), "IX_Case");  // case counts: not copied
    const auto table = tableOf("Tracks", {{"TrackId", "TrackId", "Track"},
                                          {"Title", "Title", "Album"},
                                          {"TrackName", "Name", "Track"},
                                          {"NoIndexes", "x", "Genre"}});
    std::string errMsg = "left over";
    // Genre has no index list, so the callback gives a null pointer, which has to count as no
    // indexes.
    const std::vector<std::string> statements = table->MakeIndexQuery(
        planOf(), [&](const std::string& source) { return indexes.contains(source) ? indexes[source] : nullptr; },
        errMsg);
    // Track comes before Album as in the table's columns, not as in the sorted map. IX_Same
    // appears once per source: equal names are not merged here.
    const std::vector<std::string> expected{
        "CREATE UNIQUE INDEX PK_Track on [tgt].Tracks( TrackId)",
        "CREATE UNIQUE INDEX IX_Name on [tgt].Tracks( TrackName, TrackId DESC)",
        "CREATE INDEX IX_Same on [tgt].Tracks( TrackId)",
        "CREATE INDEX IX_Same on [tgt].Tracks( Title)",
    };
    EXPECT_EQ(statements, expected);
    EXPECT_EQ(errMsg, "");
}

// The two forms of an index statement's tail: names as the target needs them, and every name
// quoted (the index name by the caller, the columns here).
TEST(CopyStatementsTest, IndexTailsQuoted) {
    struct Case {
        IndexStatement index;
        NameQuoting quoting;
        std::string table;
        std::string plain;
        std::string quoted;
    };
    // A quote character inside a name is doubled, so a`b becomes `a``b`. The target table is
    // quoted only when needed in both forms, so Tracks stays bare even in the quoted text. The
    // forms also differ in blanks: the quoted one has none after the opening bracket or a comma.
    const std::vector<Case> cases{
        {{true, "IX_Name", {{"TrackName", false}, {"TrackId", true}}},
         {"\"", ""},
         "Tracks",
         "IX_Name on [tgt].Tracks( TrackName, TrackId DESC)",
         "\"IX_Name\" on [tgt].Tracks(\"TrackName\",\"TrackId\" DESC)"},
        {{false, "PK", {{"a", false}}}, {"`", "MySQL"}, "T", "PK on [tgt].T( a)", "`PK` on [tgt].T(`a`)"},
        {{false, "odd\"name", {{"c\"d", false}}},
         {"\"", ""},
         "x",
         "\"odd\"\"name\" on [tgt].x( \"c\"\"d\")",
         "\"odd\"\"name\" on [tgt].x(\"c\"\"d\")"},
        {{false, "a`b", {{"Key", true}}},
         {"`", "MariaDB"},
         "sales.T",
         "`a``b` on [tgt].sales.T( `Key` DESC)",
         "`a``b` on [tgt].sales.T(`Key` DESC)"},
    };
    for (const Case& c : cases) {
        // onPart begins behind the index name, so the caller has to quote that name in the same
        // form as the last argument asks for.
        EXPECT_EQ(c.quoting.whenNeeded(c.index.name) + c.index.onPart(c.quoting, "tgt", c.table, false), c.plain);
        EXPECT_EQ(c.quoting.always(c.index.name) + c.index.onPart(c.quoting, "tgt", c.table, true), c.quoted);
    }
    EXPECT_EQ(cases[0].index.head(), "CREATE UNIQUE INDEX");
    EXPECT_EQ(cases[1].index.head(), "CREATE INDEX");
}

// Names read from the source's catalogue that would end themselves in a statement stay names
// in every statement: quoted for the source in the read statement, for the target in the
// index statements and the target table's name.
TEST(CopyStatementsTest, CatalogueNamesThatWouldEndThemselvesAreQuoted) {
    // Standing bare, the brackets, semicolons and comment marks in these names would be read as
    // SQL; inside quotes they are characters of one name.
    const std::string index = "ix on T(id); drop table canary; create index ix9";
    const std::string column = "id); drop table canary; --";
    const std::string table = "N(id); drop table canary; --";
    struct Case {
        NameQuoting quoting;
        std::string read;
        std::string indexStatement;
        std::string target;
    };
    const std::vector<Case> cases{
        {{"\"", "PostgreSQL"},
         "SELECT A.\"id); drop table canary; --\" AS \"id); drop table canary; --\" FROM [src].\"N(id); drop table "
         "canary; --\" A",
         "CREATE INDEX \"ix on T(id); drop table canary; create index ix9\" on [tgt].\"N(id); drop table canary; "
         "--\"( \"id); drop table canary; --\")",
         "[tgt].\"N(id); drop table canary; --\""},
        {{"`", "MariaDB"},
         "SELECT A.`id); drop table canary; --` AS `id); drop table canary; --` FROM [src].`N(id); drop table "
         "canary; --` A",
         "CREATE INDEX `ix on T(id); drop table canary; create index ix9` on [tgt].`N(id); drop table canary; "
         "--`( `id); drop table canary; --`)",
         "[tgt].`N(id); drop table canary; --`"},
    };
    for (const Case& c : cases) {
        CopyDatabase plan = planOf();
        // Both sides get the same quoting, so one case per server covers the read, index and table
        // texts.
        plan.sourceQuoting = c.quoting;
        plan.targetQuoting = c.quoting;
        const auto target = tableOf(table, {{column, column, table}});
        std::string errMsg;
        EXPECT_EQ(target->MakeReadQuery(plan, errMsg), c.read);
        auto indexes = std::make_shared<Index_Collection>();
        indexes->Add(indexOf(index, {{column, false}}), index);
        EXPECT_EQ(target->MakeIndexQuery(
                      plan, [&](const std::string&) { return indexes; }, errMsg),
                  std::vector<std::string>{c.indexStatement});
        EXPECT_EQ(plan.TargetTableName(*target), c.target);
    }
}

// Only target names appear; x, y and s belong to the read statement. Two columns give two question
// marks, in the same order.
TEST(CopyStatementsTest, WriteStatement) {
    std::string errMsg;
    EXPECT_EQ(tableOf("T", {{"a", "x", "s"}, {"b", "y", "s"}})->MakeWriteQuery(errMsg),
              "INSERT INTO T(a, b) VALUES(?, ?)");
}

}  // namespace
