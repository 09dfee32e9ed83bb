// The plan's look-ups of its source alias on a SQLite file: a table made from a whole source
// table, the cached columns (read once until the plan starts afresh) and the source's table
// names.

#include "copydb/copy_plan.h"

#include "common/testing/program_fixture.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {

std::vector<std::string> textsOf(const automation::Collection& collection) {
    std::vector<std::string> texts;
    for (const automation::Variant& item : collection) texts.push_back(item.toString());
    return texts;
}

// Gives each test a source file with the tables Track and Album, and a plan whose source alias
// already points to it.
class CopyPlanTest : public tarnwick::testing::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        file = makeSqliteFile("source.db", {"CREATE TABLE Track (TrackId INTEGER, Name TEXT, AlbumId INTEGER)",
                                            "CREATE TABLE Album (AlbumId INTEGER, Title TEXT)"});
        // The alias must be registered before the plan takes it, since SetSrcDbAlias throws for an
        // unknown one.
        engine->AddDbAlias("src", file);
        plan.CopyDBInit("1");
        plan.SetSrcDbAlias(*context, "src");
    }

    std::string file;
    CopyDatabase plan;
};

TEST_F(CopyPlanTest, WholeTablesKeepTheSourceColumnsInOrder) {
    CopyTable table;
    table.Init(*context, plan, "main.Track", true, false);
    // The dot of the source name becomes an underscore in the target name, while stable below
    // keeps "main.Track" unchanged.
    EXPECT_EQ(table.name, "main_Track");
    EXPECT_TRUE(table.copyIndex);
    EXPECT_FALSE(table.copyData);
    ASSERT_EQ(table.copyFields.Count(), 3);
    // Items count from 1, so 2 is Name in TrackId, Name, AlbumId.
    const CopyField& second = *table.copyFields.Item(automation::Variant(std::int32_t{2}));
    EXPECT_EQ(second.name, "Name");
    EXPECT_EQ(second.scolumn, "Name");
    EXPECT_EQ(second.stable, "main.Track");
    // The look-up ignores letter case. Title, checked next, belongs to Album and so must not be
    // found.
    EXPECT_TRUE(CopyTable::found("NAME", table.copyFields));
    EXPECT_FALSE(CopyTable::found("Title", table.copyFields));
}

TEST_F(CopyPlanTest, ColumnsAreReadOnceUntilThePlanStartsAfresh) {
    EXPECT_EQ(textsOf(*plan.getSourceTableColumns(*context, "Album")), (std::vector<std::string>{"AlbumId", "Title"}));
    // The file now has three Album columns, but the next look-up must still give two, which shows
    // that it was answered from the cache.
    tarnwick::testing::makeSqliteDatabase(file, {"ALTER TABLE Album ADD COLUMN Year INTEGER"});
    EXPECT_EQ(plan.getSourceTableColumns(*context, "Album")->count(), 2u);
    // Starting afresh is followed by setting the alias again, as in SetUp, before columns are
    // read.
    plan.CopyDBInit("1");
    plan.SetSrcDbAlias(*context, "src");
    EXPECT_EQ(plan.getSourceTableColumns(*context, "Album")->count(), 3u);
    // An absent table raises an exception instead of giving an empty list.
    EXPECT_THROW(plan.getSourceTableColumns(*context, "Missing"), std::exception);
}

TEST_F(CopyPlanTest, SourceTableNamesFollowTheAlias) {
    const std::vector<std::string> names = textsOf(plan.GetSourceTables2());
    // Checks only that the name is present, so the list's order and further entries do not matter.
    EXPECT_NE(std::find(names.begin(), names.end(), "Track"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Album"), names.end());
    plan.SetSrcDbAlias(*context, "SRC");  // another spelling: fetched again
    EXPECT_EQ(plan.srcAlias, "SRC");
    EXPECT_EQ(textsOf(plan.GetSourceTables2()), names);
    EXPECT_THROW(plan.SetSrcDbAlias(*context, "nowhere"), std::exception);
    // The failed call still leaves the new spelling in srcAlias, so a caller that catches the
    // exception cannot count on the former alias.
    EXPECT_EQ(plan.srcAlias, "nowhere");
}

}  // namespace
