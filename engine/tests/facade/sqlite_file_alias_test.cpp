// Aliases of one SQLite file in the rollback journal, written by several engine objects and
// programs at once: each waits for the others' locks and none fails with "database is locked".
// A file that another program keeps locked longer than the wait ends a write with that error,
// naming the file, and nothing of the write is in the file afterwards.

#include "engine_test_support.h"
#include "file_alias_writer.h"
#include "sqlite_locks.h"
#include "test_services.h"

#include "automation/engine_error.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

using zelk::test_support::EngineFixture;

constexpr int kOperations = 40;

// Runs the statements on the file (made when missing) through a connection of its own.
void runOnFile(const std::string& file, const std::string& statements) {
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &database), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(database, statements.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(database);
}

std::string firstValue(const std::string& file, const std::string& query) {
    sqlite3* database = nullptr;
    sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database, query.c_str(), -1, &statement, nullptr);
    std::string value = "(no row)";
    if (sqlite3_step(statement) == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return value;
}

// The other program's failures, each on a line of its own; "done" ends a run without one
// that stopped it.
std::vector<std::string> linesOf(std::FILE* program) {
    std::vector<std::string> lines;
    char buffer[2048];
    while (std::fgets(buffer, sizeof buffer, program)) {
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// How it was checked under load: 30 runs of 30 passed, three at a time beside
// `stress-ng --cpu 16` and other builds on eight processors (load 35 to 51). Before, at such
// load, about one run in three failed: a comparison's first write of classified rows into the
// shared application database, in a deferred transaction, gave up after SQLite's first short
// try while another engine object or program wrote its own rows there.
TEST(SqliteFileAliasWriters, TwoEngineObjectsOnTwoThreadsAndTwoProgramsNeverMeetALockedFile) {
    EngineFixture fixture;
    const std::string file = tarnwick::testing::makeTempFolder("file-alias") + "/shared.db";
    const std::array<std::string, 4> writers{"w_thread0", "w_thread1", "w_program0", "w_program1"};
    std::string tables;
    for (const std::string& writer : writers)
        for (const std::string& table : zelk::test_support::tablesOfWriter(writer))
            tables += "CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, v INTEGER);";
    runOnFile(file, tables);

    std::array<std::FILE*, 2> programs{};
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const std::string command = std::string("'") + FILE_ALIAS_WRITER_HELPER + "' '" + file + "' " + writers[2 + i] +
                                    " " + std::to_string(kOperations);
        programs[i] = ::popen(command.c_str(), "r");
        ASSERT_NE(programs[i], nullptr);
    }
    std::array<std::shared_ptr<zelk::Tarnwick>, 2> engines;
    std::array<std::vector<std::string>, 2> failures;
    for (auto& engine : engines) {
        engine = fixture.makeEngine();
        engine->AddDbAlias("db", file, "", "", "");
        engine->AddDbAlias("other", file, "", "", "");
    }
    auto run = [&](std::size_t i) {
        failures[i] = zelk::test_support::runFileAliasWriter(*engines[i], writers[i], kOperations);
    };
    std::thread second(run, 1);
    run(0);
    second.join();

    for (const auto& failed : failures) EXPECT_EQ(failed, std::vector<std::string>{});
    for (std::FILE* program : programs) {
        std::vector<std::string> lines = linesOf(program);
        EXPECT_EQ(::pclose(program), 0);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "done");
        lines.pop_back();
        EXPECT_EQ(lines, std::vector<std::string>{});
    }
    const std::string inserted = std::to_string((kOperations + 3) / 4);
    for (const std::string& writer : writers) {
        EXPECT_EQ(firstValue(file, "SELECT count(*) FROM " + writer), inserted) << writer;
        EXPECT_EQ(firstValue(file, "SELECT count(*) FROM " + writer + " NATURAL JOIN " + writer + "_mirror"), inserted)
            << writer;
    }
    EXPECT_EQ(firstValue(file, "PRAGMA journal_mode"), "delete");
}

// What a write raised: the engine's description, or "" when it ended without an error.
std::string failureOf(const std::function<void()>& write) {
    try {
        write();
    } catch (const automation::EngineError& error) {
        return error.description();
    }
    return {};
}

TEST(SqliteFileAliasLocked, AWriteWaitsThenSaysTheFileIsLockedAndLeavesNothingHalfWritten) {
    EngineFixture fixture;
    const std::string folder = tarnwick::testing::makeTempFolder("locked-alias");
    const std::string file = folder + "/locked.db", source = folder + "/source.db";
    runOnFile(file, "CREATE TABLE items (id INTEGER PRIMARY KEY, v INTEGER)");
    runOnFile(source,
              "CREATE TABLE items (id INTEGER PRIMARY KEY, v INTEGER);"
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
              "INSERT INTO items SELECT i, i FROM n");
    const auto engine = fixture.makeEngine();
    engine->AddDbAlias("db", file, "", "", "");
    engine->AddDbAlias("src", source, "", "", "");
    // the aliases' connections are open before the other program takes the file
    engine->CompareData("[src].items(*id, v)", "[db].items(*id, v)");

    struct Case {
        const char* road;
        std::function<void()> write;
    };
    const Case cases[] = {
        {"a statement", [&] { engine->SQLWrite("insert into [db].items (id, v) values (1, 1)"); }},
        {"a transfer",
         [&] {
             std::int32_t task = 1, updated = 0, inserted = 0, deleted = 0;
             engine->TransferData("[src].items(*id, v)", "[db].items(*id, v)", task, updated, inserted, deleted);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        tarnwick::testing::ExclusiveHolder other(file, "items");
        ASSERT_TRUE(other.holding());
        const std::string failure = failureOf(c.write);
        EXPECT_NE(failure.find("database is locked"), std::string::npos) << failure;
        EXPECT_NE(failure.find(file), std::string::npos) << failure;
        other.release();
        EXPECT_EQ(firstValue(file, "SELECT count(*) FROM items"), "0");
    }
}

}  // namespace
