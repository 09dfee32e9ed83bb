// An alias on a folder of dBase files: its tables listed and read with their types, joined
// with a table of a SQLite file in one statement and saved back to a file; what the alias
// would read through a connection of its own is empty, since none exists for dBase here.

#include "alias_test_support.h"
#include "engine_test_support.h"

#include "ado/recordset.h"
#include "aliases/db_alias.h"
#include "dbase_files.h"
#include "facade/tarnwick.h"
#include "test_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using zelk::test_support::itemTexts;
using zelk::test_support::rowTexts;
using Rows = std::vector<std::vector<std::optional<std::string>>>;

// Each test starts with a temporary folder holding the people table and an engine that knows two
// aliases, "dbf" for the folder's dBase files and "lite" for a SQLite file. The constructor body
// needs both members, so it relies on them being initialised before it runs.
class DbaseAlias : public ::testing::Test {
protected:
    DbaseAlias() {
        tarnwick::testing::writePeopleTable(folder_);
        engine_->AddDbAlias("dbf", folder_ + "/*.dbf", "", "", "");
        // City 1 and city 4 match ids in people, while 9 matches nobody and person 2 has no city.
        // An inner join must therefore give two rows.
        engine_->AddDbAlias("lite",
                            zelk::test_support::freshSqliteFile(
                                {"create table cities (id integer, city varchar(20))",
                                 "insert into cities values (1, 'Oslo'), (4, 'Bergen'), (9, 'Nowhere')"}),
                            "", "", "");
    }
    ~DbaseAlias() override {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the whole test run.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    zelk::test_support::EngineFixture fixture_;
    // Made from fixture_, so it must be declared after it; members are destroyed in reverse, so
    // this reference to the engine goes before fixture_ does.
    std::shared_ptr<zelk::Tarnwick> engine_ = fixture_.makeEngine();
    std::string folder_ = tarnwick::testing::makeTempFolder("dbase-");
};

TEST_F(DbaseAlias, ListsReadsAndJoinsItsTables) {
    auto alias = engine_->GetDbAlias("dbf");
    EXPECT_EQ(itemTexts(*alias->GetTables()), std::vector<std::string>{"people"});
    std::string people = "select id, name, amount, born, active, note from [dbf].people order by id";
    auto read = engine_->SQLRead(people);
    ASSERT_TRUE(read);
    // Fields without a value come back as null, not as "" or 0. The literal of the second name is
    // split before its "e", since a hex escape takes every hex digit that follows and would read
    // 9Fe as one number.
    EXPECT_EQ(rowTexts(*read), (Rows{{"1", "Ann", "12.5", "1980-03-01", "True", "first line\r\nsecond"},
                                     {"2",
                                      "Stra\xC3\x9F"
                                      "e",
                                      std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                                     {"4", "Bob", "-3.25", "2024-02-29", "False", "Bob's \xC3\xA9t\xC3\xA9"}}));

    std::string join = "select p.name, c.city from [dbf].people p, [lite].cities c where c.id = p.id order by p.id";
    auto joined = engine_->SQLRead(join);
    ASSERT_TRUE(joined);
    EXPECT_EQ(rowTexts(*joined), (Rows{{"Ann", "Oslo"}, {"Bob", "Bergen"}}));
    const std::string out = folder_ + "/joined.txt";
    // rowTexts has already walked through the recordset here, and the file must still get its
    // rows.
    ASSERT_TRUE(static_cast<zelk::ITarnwick&>(*engine_).SaveRecordsetToFile(joined, out));
    std::ifstream in(out, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The header is the text before the first line end. The dBase column appears as NAME although
    // the statement asks for p.name, while the SQLite column keeps its lower case.
    EXPECT_EQ(text.str().substr(0, text.str().find("\r\n")), "NAME,city");
    EXPECT_NE(text.str().find("Bob,Bergen"), std::string::npos);
}

TEST_F(DbaseAlias, WithoutAConnectionItsFactsAndIndexesAreEmpty) {
    auto alias = engine_->GetDbAlias("dbf");
    std::string dbms = "DBMS Name";
    EXPECT_EQ(alias->GetDbProperty(dbms), "");
    std::string quote = "IDENTIFIER_QUOTE_CHAR";
    EXPECT_EQ(alias->GetDbProperty(quote), "");
    EXPECT_EQ(engine_->FindAlias("dbf")->DbmsName(), "");
    // The result is a null pointer here, not a collection without items.
    EXPECT_FALSE(alias->GetTableIndexes("people"));
    // This property is answered even without a connection, unlike the two asked for above.
    std::string channel = "ZELK_CHANNEL_TYPE";
    EXPECT_EQ(alias->GetDbProperty(channel), "THROUGH_JET:dBase 5.0");
}

}  // namespace
