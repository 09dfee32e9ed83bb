// A target whose server ends the session part-way through a transfer: the cross-alias
// INSERT ... SELECT and the synchronising transfer (into an empty target, and with its rows
// classified first: the inserts into MariaDB, the updates by sets into PostgreSQL) fail, and
// tell exactly how many rows the target committed before: in the error, in the log line and,
// for the transfer, in its count of rows inserted or updated. A classified run that failed so
// is followed by one that writes the rest.

#include "sync_test_support.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "aliases/db_alias.h"
#include "aliases/vumo_link.h"
#include "automation/collection.h"
#include "facade/tarnwick.h"
#include "sync/overlapped_update.h"
#include "sync/sync_definition.h"
#include "vumo/vumo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <thread>

namespace {

using zelk::test_support::raisedError;
using zelk::test_support::Rows;
using zelk::test_support::SyncFixture;

constexpr int kRows = 6000;

// Run at the first report of progress within the transfer that starts as the reportAtStart-th
// (1: the first) after it was set.
std::function<void()> onFirstReport;
int reportAtStart = 1;
int startsSeen = 0;

std::int32_t runOnFirstReport(std::int32_t, std::int32_t phase) {
    if (phase == 1) ++startsSeen;
    if (phase != 2 || !onFirstReport || startsSeen < reportAtStart) return 0;
    const std::function<void()> run = std::move(onFirstReport);
    onFirstReport = nullptr;
    run();
    return 0;
}

void runAtReport(std::function<void()> run, int atStart = 1) {
    startsSeen = 0;
    reportAtStart = atStart;
    onFirstReport = std::move(run);
}

struct ProgressAdvice {
    ProgressAdvice() { VumoAdvise(runOnFirstReport); }
    ~ProgressAdvice() {
        VumoUnadvise(runOnFirstReport);
        onFirstReport = nullptr;
    }
};

// The server session of the alias's native link: MariaDB's connection id or PostgreSQL's
// backend process.
std::string sessionOf(zelk::VumoLink& link, const std::string& query = "SELECT CONNECTION_ID()") {
    const std::int16_t statement = link.PrepareQuery(query);
    std::int32_t rows = 1;
    const std::shared_ptr<automation::Collection> results = link.ExecuteQuery(statement, rows);
    link.CloseQuery(statement);
    const auto recordset = results->item(1).object<ado::Recordset>();
    return recordset->fields().item(std::size_t{0}).value().toString();
}

class TransferFailuresLive : public SyncFixture {};

TEST_F(TransferFailuresLive, ATargetLostPartWayTellsTheRowsItCommitted) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const ProgressAdvice advice;
    for (const bool insertSelect : {true, false}) {
        SCOPED_TRACE(insertSelect ? "INSERT ... SELECT" : "TransferData");
        const std::string alias = insertSelect ? "lost_ins" : "lost_sync";
        engine_->AddDbAlias(alias, "", maria.name, maria.user, maria.password);
        const std::string source = fillRowsTable(*pgServer_, "tw_lost_s", kRows);
        const std::string target = emptyRowsTable(*mariaServer_, "tw_lost_t");
        const std::string session = sessionOf(*engine_->FindAlias(alias)->NativeLink());
        runAtReport([&] { mariaServer_->execute("KILL " + session); });

        std::int32_t inserted = -1;
        const std::size_t linesBefore = progressLines().size();
        const auto error = raisedError([&] {
            if (insertSelect) {
                std::string statement =
                    "insert into [" + alias + "]." + target + " select id, name, amount, day from [pg]." + source;
                engine_->SQLWrite(statement);
            } else {
                std::int32_t task = zelk::kTaskInsert, updated = -1, deleted = -1;
                engine_->TransferData("[pg]." + source + "(*id, name, amount, day)",
                                      "[" + alias + "]." + target + "(*id, name, amount, day)", task, updated, inserted,
                                      deleted);
            }
        });
        ASSERT_TRUE(error) << "the run reports its failure";
        EXPECT_FALSE(onFirstReport) << "the session was ended part-way";
        const auto counted = mariaServer_->execute("select count(*) from " + target);
        const std::int32_t committed = counted->fields().item(std::size_t{0}).value().toInt32();
        EXPECT_GT(committed, 0);
        EXPECT_LT(committed, kRows);
        const std::string told = "(" + std::to_string(committed) + " rows committed before the failure)";
        EXPECT_NE(error->description().find(told), std::string::npos) << error->description();
        const std::vector<std::string> lines = progressLines();
        const std::string line = std::to_string(committed) + " rows inserted before the failure.";
        EXPECT_NE(std::find(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end(), line), lines.end())
            << "no line \"" << line << "\"";
        if (!insertSelect) {
            EXPECT_EQ(inserted, committed);
        }
    }
}

struct LostRunCase {
    const char* name;
    bool targetOnPostgres;  // else MariaDB; the source is on the other server
    bool updates;           // the target holds every row with another name; else its first rows alike
    int lostInWrite = 1;    // the session ends in the first write that reports progress, or a later one
};

// The rows a classified run wrote before its target's session ended: the target's rows that
// the run changed, never more than it was given.
std::int32_t committedByRun(ado::Connection& server, const std::string& target, bool updates) {
    const std::string query = updates ? "select count(*) from " + target + " where name is null or name <> 'old'"
                                      : "select count(*) from " + target + " where id > 10";
    return server.execute(query)->fields().item(std::size_t{0}).value().toInt32();
}

TEST_F(TransferFailuresLive, AClassifiedRunLostPartWayTellsTheRowsItCommitted) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const ProgressAdvice advice;
    // The differing rows are written in parts while the walk goes on: a session lost in the
    // second part still tells every row committed, the first part's included.
    for (const LostRunCase& c :
         {LostRunCase{"inserts into MariaDB", false, false}, LostRunCase{"updates into PostgreSQL by sets", true, true},
          LostRunCase{"updates into PostgreSQL, lost in the second part", true, true, 2},
          LostRunCase{"updates into MariaDB, lost in the second part", false, true, 2}}) {
        SCOPED_TRACE(c.name);
        ado::Connection& sourceServer = c.targetOnPostgres ? *mariaServer_ : *pgServer_;
        ado::Connection& targetServer = c.targetOnPostgres ? *pgServer_ : *mariaServer_;
        const std::string sourceAlias = c.targetOnPostgres ? "maria" : "pg";
        const std::string alias =
            std::string(c.targetOnPostgres ? "lost_pg_sync" : "lost_maria_sync") + std::to_string(c.lostInWrite);
        engine_->AddDbAlias(alias, "", c.targetOnPostgres ? pg.name : maria.name,
                            c.targetOnPostgres ? pg.user : maria.user,
                            c.targetOnPostgres ? pg.password : maria.password);
        const std::string source = fillRowsTable(sourceServer, "tw_lostc_s", kRows);
        const std::string target = fillRowsTable(targetServer, "tw_lostc_t", c.updates ? kRows : 10);
        if (c.updates) targetServer.execute("update " + target + " set name = 'old'");
        const std::string session =
            sessionOf(*engine_->FindAlias(alias)->NativeLink(),
                      c.targetOnPostgres ? "SELECT pg_backend_pid()" : "SELECT CONNECTION_ID()");
        // The session is gone before the part writes on: the alias, which asks the server at each
        // lookup, would otherwise give the parts after it a new session.
        runAtReport(
            [&] {
                targetServer.execute(c.targetOnPostgres ? "SELECT pg_terminate_backend(" + session + ")"
                                                        : "KILL " + session);
                const std::string alive =
                    c.targetOnPostgres ? "select count(*) from pg_stat_activity where pid = " + session
                                       : "select count(*) from information_schema.processlist where id = " + session;
                for (int tries = 0; tries < 500 && sourceRows(targetServer, alive) != Rows{{"0"}}; ++tries)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            },
            c.lostInWrite);

        std::int32_t task = zelk::kTaskInsert | zelk::kTaskUpdate, updated = -1, inserted = -1, deleted = -1;
        const std::size_t linesBefore = progressLines().size();
        const auto error = raisedError([&] {
            engine_->TransferData("[" + sourceAlias + "]." + source + "(*id, name, amount, day)",
                                  "[" + alias + "]." + target + "(*id, name, amount, day)", task, updated, inserted,
                                  deleted);
        });
        ASSERT_TRUE(error) << "the run reports its failure";
        EXPECT_FALSE(onFirstReport) << "the session was ended part-way";
        const std::int32_t committed = committedByRun(targetServer, target, c.updates);
        EXPECT_GT(committed, c.lostInWrite > 1 ? zelk::OverlappedUpdate::kPartRows : 0) << "the first part is in";
        EXPECT_LT(committed, c.updates ? kRows : kRows - 10);
        EXPECT_EQ(c.updates ? updated : inserted, committed);
        const std::string told = "(" + std::to_string(committed) + " rows committed before the failure)";
        EXPECT_NE(error->description().find(told), std::string::npos) << error->description();
        const std::vector<std::string> lines = progressLines();
        const std::string line =
            std::to_string(committed) + (c.updates ? " rows updated" : " rows inserted") + " before the failure.";
        EXPECT_NE(std::find(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end(), line), lines.end())
            << "no line \"" << line << "\"";

        // The walk stopped with its PostgreSQL side's COPY read part-way: the next run reads
        // that side by COPY again and writes the rest, each row once.
        const std::size_t linesBeforeAgain = progressLines().size();
        task = zelk::kTaskInsert | zelk::kTaskUpdate;
        engine_->TransferData("[" + sourceAlias + "]." + source + "(*id, name, amount, day)",
                              "[" + alias + "]." + target + "(*id, name, amount, day)", task, updated, inserted,
                              deleted);
        EXPECT_EQ(c.updates ? updated : inserted, (c.updates ? kRows : kRows - 10) - committed);
        EXPECT_EQ(c.updates ? inserted : updated, 0);
        const std::vector<std::string> again = progressLines();
        for (auto at = again.begin() + static_cast<std::ptrdiff_t>(linesBeforeAgain); at != again.end(); ++at)
            EXPECT_EQ(at->find("read through the driver"), std::string::npos) << *at;
    }
}

// Stops the spare server at the stopAt-th report of rows written (phase 2) after it was set,
// counting only the reports of transfers of fewer rows than writesBelow: those into the target,
// not the removal of every source row at the end of a relocation.
int reportsToStop = 0;
int writesBelow = 0;
int currentTotal = 0;
bool spareStopped = false;

std::int32_t stopSpareAtReport(std::int32_t count, std::int32_t phase) {
    if (phase == 1) currentTotal = count;
    if (phase == 2 && currentTotal < writesBelow && reportsToStop > 0 && --reportsToStop == 0)
        spareStopped = tarnwick::testing::stopSparePostgres();
    return 0;
}

struct SpareStopAdvice {
    SpareStopAdvice(int stopAt, int below) {
        writesBelow = below;
        currentTotal = 0;
        reportsToStop = stopAt;
        spareStopped = false;
        VumoAdvise(stopSpareAtReport);
    }
    ~SpareStopAdvice() {
        VumoUnadvise(stopSpareAtReport);
        reportsToStop = 0;
        if (spareStopped) tarnwick::testing::startSparePostgres();
    }
};

// The target's server stops part-way through a relocation into a target that holds rows
// already (a thousand equal, three thousand changed, three thousand missing), five times at
// different points: each run fails, the rows it reports as updated and inserted are the rows
// the target committed, and no source row is removed that did not arrive equal.
TEST_F(TransferFailuresLive, ARelocationWhoseTargetStopsRemovesOnlyWhatArrived) {
    TARNWICK_REQUIRE_SPARE_POSTGRES(spare);
    // The changed rows are written in parts of 500, each reported once it is committed: the
    // stops fall after the first, second... part, the last one after the updates, as the inserts
    // begin.
    constexpr int kEqual = 1000, kChanged = 3000, kSource = 7000;
    for (const int stopAt : {1, 2, 3, 5, 6}) {
        SCOPED_TRACE("stopped at report " + std::to_string(stopAt));
        const std::string alias = "spare_reloc" + std::to_string(stopAt);
        engine_->AddDbAlias(alias, "", spare.name, spare.user, spare.password);
        otherServers_.push_back(zelk::test_support::openConnection(spare));
        ado::Connection& targetServer = *otherServers_.back();
        const std::string source = fillRowsTable(*liteServer_, "tw_reloc_s", kSource);
        const std::string target = fillRowsTable(targetServer, "tw_reloc_t", kEqual + kChanged);
        targetServer.execute("update " + target + " set name = 'old' where id > " + std::to_string(kEqual));
        const Rows sourceBefore = comparableRows(*liteServer_, source);

        std::int32_t updated = -1, inserted = -1, deleted = -1;
        std::optional<automation::EngineError> error;
        {
            const SpareStopAdvice stop(stopAt, kSource);
            error = raisedError([&] {
                engine_->RelocateData("[lite]." + source + "(*id, name, amount, day)",
                                      "[" + alias + "]." + target + "(*id, name, amount, day)", updated, inserted,
                                      deleted);
            });
            ASSERT_TRUE(spareStopped) << "the spare server was stopped";
        }
        EXPECT_TRUE(error) << "the run reports its failure";

        otherServers_.push_back(zelk::test_support::openConnection(spare));
        ado::Connection& after = *otherServers_.back();
        const Rows targetAfter = comparableRows(after, target);
        std::map<long, std::vector<std::optional<std::string>>> inTarget;
        for (const auto& row : targetAfter) inTarget[std::stol(*row[0])] = row;
        std::int32_t committedUpdates = 0, committedInserts = 0;
        for (const auto& row : targetAfter) {
            const long id = std::stol(*row[0]);
            if (id > kEqual + kChanged)
                ++committedInserts;
            else if (id > kEqual && row[1] != std::optional<std::string>("old"))
                ++committedUpdates;
        }
        EXPECT_EQ(updated, committedUpdates) << "the updates reported are the committed ones";
        EXPECT_EQ(inserted, committedInserts) << "the inserts reported are the committed ones";
        const Rows sourceAfter = comparableRows(*liteServer_, source);
        std::set<long> kept;
        for (const auto& row : sourceAfter) kept.insert(std::stol(*row[0]));
        int removed = 0;
        for (const auto& row : sourceBefore) {
            const long id = std::stol(*row[0]);
            if (kept.contains(id)) continue;
            ++removed;
            const auto found = inTarget.find(id);
            EXPECT_TRUE(found != inTarget.end() && found->second == row) << "row " << id << " removed, not arrived";
        }
        EXPECT_LE(removed, committedUpdates + committedInserts + kEqual);
        EXPECT_LE(deleted, removed);
    }
}

}  // namespace

namespace {

// How often part occurs in text.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

}  // namespace

// A transfer whose source table does not exist on a server that answered: the failure says what
// the server answered, names the data source once, and does not call it unreachable.
TEST_F(TransferFailuresLive, AMissingSourceTableIsToldAsTheServerAnsweredNamingTheSourceOnce) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string gone = zelk::test_support::uniqueName("invoice_gone");
    for (const char* target : {"lite", "maria"}) {
        SCOPED_TRACE(target);
        const std::string table =
            fillRowsTable(target == std::string("lite") ? *liteServer_ : *mariaServer_, "tw_gone_t", 2);
        std::int32_t task = zelk::kTaskInsert, updated = 0, inserted = 0, deleted = 0;
        const auto error = raisedError([&] {
            engine_->TransferData("[pg]." + gone + "(*id, name)",
                                  "[" + std::string(target) + "]." + table + "(*id, name)", task, updated, inserted,
                                  deleted);
        });
        ASSERT_TRUE(error);
        const std::string text = error->description();
        EXPECT_EQ(text.find("cannot reach"), std::string::npos) << text;
        EXPECT_NE(text.find(gone), std::string::npos) << text;
        EXPECT_LE(occurrences(text, "DSN=" + pg.name), 1u) << text;
    }
}
