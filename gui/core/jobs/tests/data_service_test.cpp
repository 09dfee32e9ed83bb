// The data-service operations on PostgreSQL and MariaDB: a source of 20 rows and targets that
// lack three of its keys and differ in two rows. Each operation writes its heading and the
// engine's lines to a real log file and a text box; the comparison's text is checked byte for
// byte against the files in data/, which both servers must give alike (the aliases are "src"
// and "tgt" on either).

#include "core/jobs/data_service.h"

#include "core/testing/engine_fixture.h"
#include "core/testing/recorded_progress_box.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "zelk/tarnwick.h"
#include "zelk/user_interface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

using namespace tarnwick;
using tarnwick::testing::fileContents;
using tarnwick::testing::Server;

namespace {

// The ids run from 1 to 20 and the numbers expected below rest on that: 18 to 20 are the keys a
// target can lack, 4 and 9 the rows that can differ.
constexpr int kSourceRows = 20;

using TextBox = tarnwick::testing::RecordedProgressBox;

class DataServiceTest : public tarnwick::testing::CoreFixture, public ::testing::WithParamInterface<Server> {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        log = home + "/service.log";
    }

    // The tests of one server run side by side, each on tables of its own: stem_src, stem_tgt.
    void connect(const tarnwick::testing::DataSource& source, const std::string& stem) {
        // Both aliases lead to the same server, so the one connection kept here can create, fill
        // and count the source and the target alike.
        server = addServerAlias("src", source);
        addServerAlias("tgt", source);
        srcTable = stem + "_src";
        tgtTable = stem + "_tgt";
        sourceDef = "[src]." + srcTable + "(*id, name, qty)";
        targetDef = "[tgt]." + tgtTable + "(*id, name, qty)";
        for (const std::string& table : {srcTable, tgtTable}) {
            // Tables left behind by a run that broke off would make CREATE fail, so they are
            // dropped first.
            server->execute("DROP TABLE IF EXISTS " + table);
            server->execute("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, name VARCHAR(20), qty INTEGER)");
        }
    }

    void TearDown() override {
        // A test that ended before connect has no connection and no tables to drop. The connection
        // is let go before the base fixture takes down what it set up.
        if (server)
            for (const std::string& table : {srcTable, tgtTable}) server->execute("DROP TABLE IF EXISTS " + table);
        server.reset();
        CoreFixture::TearDown();
    }

    // Both ends are included. The values follow from the id, so row 4 is 'row 4' with 40 in either
    // table, and rows of the same id are equal until makeTarget changes them.
    void fill(const std::string& table, int from, int to) {
        for (int id = from; id <= to; ++id)
            server->execute("INSERT INTO " + table + " VALUES (" + std::to_string(id) + ", 'row " + std::to_string(id) +
                            "', " + std::to_string(id * 10) + ")");
    }

    // The source of 20 rows, and the target: every source row, less the last three keys when
    // asked, two rows changed when asked.
    void makeTarget(bool lackKeys, bool changeRows) {
        // The source is filled anew as well as the target, since relocating empties it and the
        // delete case takes rows out of it.
        server->execute("DELETE FROM " + srcTable);
        fill(srcTable, 1, kSourceRows);
        server->execute("DELETE FROM " + tgtTable);
        fill(tgtTable, 1, lackKeys ? kSourceRows - 3 : kSourceRows);
        // fill writes neither 'changed' nor -1, so counting the rows named 'changed' tells how
        // many an operation left untouched.
        if (changeRows) server->execute("UPDATE " + tgtTable + " SET name = 'changed', qty = -1 WHERE id IN (4, 9)");
    }

    std::int32_t rowsOf(const std::string& table, const std::string& where = "1 = 1") {
        return server->execute("SELECT COUNT(*) FROM " + table + " WHERE " + where)
            ->fields()
            .item(std::size_t{0})
            .value()
            .toInt32();
    }
    std::int32_t targetRows(const std::string& where = "1 = 1") { return rowsOf(tgtTable, where); }

    static std::string expected(const std::string& name) {
        const std::string path = std::string(JOBS_TEST_DATA) + "/" + name;
        // A file that is not there is reported with its path, apart from a text that differs.
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
        return fileContents(path);
    }

    // The operations open the log they are given and must close it again, also when they fail; the
    // tests ask this after the call.
    bool logStillOpen() { return engine->LogFileReady(); }

    DataService service() { return DataService(*engineRunner); }

    std::shared_ptr<ado::Connection> server;
    std::string log;
    std::string srcTable, tgtTable, sourceDef, targetDef;  // the tables and their definitions
};

// Two plain statements and no block around them, because the source declared by the first must
// stay visible to the rest of the test, which may use its name and user. The semicolon comes from
// the place of use.
#define REQUIRE_SERVER(stem)                     \
    TARNWICK_REQUIRE_SOURCE(source, GetParam()); \
    connect(source, stem)

TEST_P(DataServiceTest, ComparisonTextsMatchTheStoredFilesByteForByte) {
    // The stem is part of the table names in the heading looked for below, so it cannot be changed
    // here alone.
    REQUIRE_SERVER("jobs");
    struct Case {
        bool lackKeys, changeRows;
        const char* file;
    };
    for (const Case& c : {Case{false, false, "compare_no_difference.txt"}, Case{true, false, "compare_keys_only.txt"},
                          Case{true, true, "compare_keys_and_values.txt"}}) {
        SCOPED_TRACE(c.file);
        makeTarget(c.lackKeys, c.changeRows);
        const auto box = std::make_shared<TextBox>();
        // The old text must be gone after a call that worked, which shows that the operation
        // clears errOut itself.
        std::string errOut = "stale";
        service().CompareAliases(sourceDef, targetDef, errOut, log, box);
        EXPECT_EQ(errOut, "");
        EXPECT_FALSE(logStillOpen());
        const std::string written = fileContents(log);
        EXPECT_EQ(written, expected(c.file)) << written;
        std::string boxText = box->shown();
        EXPECT_NE(boxText.find("Compare [tgt].jobs_tgt with [src].jobs_src"), std::string::npos) << boxText;
    }
}

TEST_P(DataServiceTest, TransferRelocateAndDeleteWriteTheirHeadingsAndTheEnginesLines) {
    REQUIRE_SERVER("jobs_run");
    struct Case {
        const char* heading;
        std::function<void(std::string&, const std::shared_ptr<TextBox>&)> run;
        std::int32_t rowsAfter, sourceRowsAfter, changedAfter;  // relocation moves the rows
    };
    std::int32_t insertAndUpdate = 3, deleteTargetOnly = 8;
    // Before each case the source has 20 rows and the target 17, two of them changed. Transfer
    // adds the 3 missing rows and corrects the 2 changed: 20, 20, 0. Relocate does the same and
    // then empties the source. Delete removes from the target what the source lacks and corrects
    // nothing, so the 2 changed rows remain.
    const std::vector<Case> cases{
        {"Transfer data from [src].jobs_run_src to [tgt].jobs_run_tgt",
         [&](std::string& errOut, const std::shared_ptr<TextBox>& box) {
             service().TransferBetweenAliases(sourceDef, targetDef, insertAndUpdate, errOut, log, box);
         },
         kSourceRows, kSourceRows, 0},
        {"Relocate data from [src].jobs_run_src to [tgt].jobs_run_tgt\ninsert and update [tgt].jobs_run_tgt",
         [&](std::string& errOut, const std::shared_ptr<TextBox>& box) {
             service().RelocateBetweenAliases(sourceDef, targetDef, errOut, log, box);
         },
         kSourceRows, 0, 0},
        {"Delete [tgt].jobs_run_tgt in comparison to [src].jobs_run_src",
         [&](std::string& errOut, const std::shared_ptr<TextBox>& box) {
             // With ids above 15 gone from the source, the target's 16 and 17 have no partner and
             // are deleted, which leaves 15 on both sides. This has to run inside the case, after
             // makeTarget has filled the tables.
             server->execute("DELETE FROM " + srcTable + " WHERE id > 15");
             service().DeleteInComparison(sourceDef, targetDef, deleteTargetOnly, errOut, log, box);
         },
         15, 15, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        makeTarget(true, true);
        const auto box = std::make_shared<TextBox>();
        std::string errOut;
        c.run(errOut, box);
        EXPECT_EQ(errOut, "");
        EXPECT_FALSE(logStillOpen());
        EXPECT_EQ(targetRows(), c.rowsAfter);
        EXPECT_EQ(rowsOf(srcTable), c.sourceRowsAfter);
        EXPECT_EQ(targetRows("name = 'changed'"), c.changedAfter);
        const std::string boxText = box->shown();
        // A find at position 0 means that the box begins with the heading.
        EXPECT_EQ(boxText.rfind(c.heading, 0), 0u) << boxText;
        // One character more than the heading would be its line end, so a longer text proves that
        // lines of the engine followed. The log's check below allows two, for CR LF.
        EXPECT_GT(boxText.size(), std::string(c.heading).size() + 1) << "no line of the engine: " << boxText;
        std::string logged = fileContents(log);
        // Relocate's heading has two lines parted by LF, while the log ends its lines with CR LF,
        // so the log is searched for the first line alone. A heading without LF is taken whole.
        EXPECT_NE(logged.find(std::string(c.heading).substr(0, std::string(c.heading).find('\n'))), std::string::npos)
            << logged;
        EXPECT_GT(logged.size(), std::string(c.heading).size() + 2) << logged;
    }
}

TEST_P(DataServiceTest, AnUnreachableTargetGivesTheDriversTextAndWritesNothing) {
    REQUIRE_SERVER("jobs_gone");
    makeTarget(true, true);
    // The alias leads to the same database with a wrong password, and the definition below names
    // the same target table. Anything written in spite of the failed login would show in the
    // counts at the end.
    engine->AddDbAlias("gone", "", source.name, source.user, "not-the-password");
    std::string errOut;
    std::int32_t insertAndUpdate = 3;
    service().TransferBetweenAliases(sourceDef, "[gone]." + tgtTable + "(*id, name, qty)", insertAndUpdate, errOut, log,
                                     nullptr);
    EXPECT_NE(errOut, "");
    EXPECT_FALSE(logStillOpen());
    const std::string logged = fileContents(log);
    // The heading is written before the target is connected, so the log tells which transfer
    // failed, with the text of errOut after it. No box is passed: the operation has to work
    // without one.
    EXPECT_EQ(logged.rfind("Transfer data from [src].jobs_gone_src to [gone].jobs_gone_tgt\r\n", 0), 0u) << logged;
    EXPECT_NE(logged.find(errOut), std::string::npos) << logged;
    // 17 rows with the two changed ones still in place: neither the insert nor the update touched
    // the target.
    EXPECT_EQ(targetRows(), kSourceRows - 3);
    EXPECT_EQ(targetRows("name = 'changed'"), 2);
}

// Each test above runs once per server, with the server's name in the name of the test.
INSTANTIATE_TEST_SUITE_P(Servers, DataServiceTest, ::testing::Values(Server::Postgres, Server::MariaDb),
                         [](const auto& info) { return tarnwick::testing::serverName(info.param); });

// Failures that need no server.
class DataServiceFailureTest : public tarnwick::testing::CoreFixture {};

// The heading needs the target's name, which is the text before its "(". Without one the call
// fails there, so neither alias has to exist and no heading is written.
TEST_F(DataServiceFailureTest, ATargetWithoutBracketFailsBeforeTheHeading) {
    const std::string callersLog = home + "/caller.log";
    ASSERT_TRUE(engine->OpenLogFile(callersLog));
    std::string errOut;
    DataService(*engineRunner).CompareAliases("[a].s(*id)", "[a].t", errOut, "", nullptr);
    EXPECT_EQ(errOut, "Invalid procedure call or argument");
    EXPECT_TRUE(engine->LogFileReady());  // the caller's log stays open
    engine->CloseLogFile();
    EXPECT_EQ(fileContents(callersLog), "Invalid procedure call or argument\r\n");

    // with its own log and a box: the log is closed again, the box is let go, the caller shows errOut
    const auto box = std::make_shared<TextBox>();
    const std::string ownLog = home + "/own.log";
    std::int32_t task = 1;
    // The source is a query here, which the heading accepts, so the error again comes from the
    // target alone.
    DataService(*engineRunner).TransferBetweenAliases("select 1", "[a].t", task, errOut, ownLog, box);
    EXPECT_EQ(errOut, "Invalid procedure call or argument");
    EXPECT_FALSE(engine->LogFileReady());
    EXPECT_EQ(fileContents(ownLog), "");
    // The engine would still write to a box it held on to. The box staying empty shows that the
    // failed call released it.
    engine->WriteProgressTextbox("after the call");
    EXPECT_EQ(box->shown(), "");
}

TEST_F(DataServiceFailureTest, HeadingNamesOfQueriesAndTables) {
    // The name is the text before the first "(" with the blanks around it taken off, for a query
    // as for a table, which is how "select name" comes about. A source without "(" is called
    // "Source"; a target has no such fallback and raises.
    EXPECT_EQ(SourceHeadingName("select * from t"), "Source");
    EXPECT_EQ(SourceHeadingName("  select name (id) from t"), "select name");
    EXPECT_EQ(SourceHeadingName(" [a].s (*id) on id > 1"), "[a].s");
    EXPECT_EQ(TargetHeadingName("[b].t(*id)"), "[b].t");
    EXPECT_THROW(TargetHeadingName("[b].t"), automation::EngineError);
}

}  // namespace
