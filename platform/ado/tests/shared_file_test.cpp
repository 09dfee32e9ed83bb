// One SQLite file open through the desktop-database provider and through the SQLite3 ODBC
// driver at the same time, as the program and the native library keep it.

#include "ado/connection.h"
#include "ado/forward_cursor.h"
#include "ado/lock_wait.h"
#include "ado/recordset.h"
#include "connection_sources.h"
#include "event_log.h"
#include "test_services.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using ado::testing::Source;
using tarnwick::testing::EventLog;
using Events = std::vector<std::string>;

// Gives a statement started on another thread the time to reach the lock it waits for. A
// statement that does not wait ends meanwhile, and the event order shows it.
void letItReachTheLock() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

std::int32_t countRows(ado::Connection& connection) {
    return connection.execute("SELECT COUNT(*) AS n FROM shared")->fields()[0].value().toInt32();
}

// Sets the file's journal mode through the SQLite C API; its bytes as they are on disk.
void setJournalMode(const std::string& path, const std::string& mode) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> database(raw, &sqlite3_close);
    const std::string sql =
        "PRAGMA journal_mode=" + mode + "; CREATE TABLE kept (v TEXT); INSERT INTO kept VALUES ('x')";
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
}

std::shared_ptr<ado::Connection> openDesktop(const std::string& path) {
    auto connection = ado::Connection::create();
    connection->open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
    return connection;
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The system's own databases are made in WAL mode, which the provider keeps, so that one
// connection reads while the other writes.
struct SharedFile : ::testing::Test {
    ado::testing::TestDatabase db{Source::Desktop};
    const bool wal = [this] {
        setJournalMode(db.file(), "WAL");
        return true;
    }();
    std::shared_ptr<ado::Connection> desktop = db.connect();
    std::shared_ptr<ado::Connection> odbc = [this] {
        auto connection = ado::Connection::create();
        connection->open("DRIVER=SQLite3;Database=" + db.file());
        return connection;
    }();

    void SetUp() override { desktop->execute("CREATE TABLE shared (v INTEGER)"); }
};

TEST_F(SharedFile, WritesThroughOneAreReadThroughTheOther) {
    desktop->execute("INSERT INTO shared (v) VALUES (1)");
    EXPECT_EQ(countRows(*odbc), 1);
    odbc->execute("INSERT INTO shared (v) VALUES (2)");
    EXPECT_EQ(countRows(*desktop), 2);
    EXPECT_EQ(desktop->execute("PRAGMA journal_mode")->fields()[0].value().toString(), "wal");
}

TEST_F(SharedFile, ReaderSeesCommittedRowsOnlyAndIsNotLockedOut) {
    desktop->beginTrans();
    desktop->execute("INSERT INTO shared (v) VALUES (1)");
    EXPECT_EQ(countRows(*odbc), 0);  // reading during the other's write transaction
    desktop->commitTrans();
    EXPECT_EQ(countRows(*odbc), 1);
}

// The holder writes in a transaction of its own while write runs on another thread: the write
// waits for the holder's commit, ending after it, instead of failing with "database is locked".
void expectWriteWaitsForTheCommit(ado::Connection& holder, const std::function<void()>& write) {
    holder.beginTrans();
    holder.execute("INSERT INTO shared (v) VALUES (1)");
    EventLog log;
    auto writing = std::async(std::launch::async, [&] {
        write();
        log.note("write ended");
    });
    letItReachTheLock();
    log.note("commit");
    holder.commitTrans();
    EXPECT_NO_THROW(writing.get());
    EXPECT_EQ(log.events(), (Events{"commit", "write ended"}));
}

// A writer that meets the other's open write transaction waits for it, in both directions.
TEST_F(SharedFile, WriterWaitsForTheOthersTransaction) {
    for (auto [holder, waiter] : {std::pair{desktop, odbc}, std::pair{odbc, desktop}})
        expectWriteWaitsForTheCommit(*holder,
                                     [waiter = waiter] { waiter->execute("INSERT INTO shared (v) VALUES (2)"); });
    EXPECT_EQ(countRows(*desktop), 4);
    EXPECT_EQ(countRows(*odbc), 4);
}

// While a write waits for the other's transaction, the lock wait installed on its thread names
// the file, for the caller to show; once the write has gone through it names none. A thread
// without a lock wait waits all the same.
TEST_F(SharedFile, AWaitingWriteNamesItsFileInTheLockWaitOfItsThread) {
    auto wait = std::make_shared<ado::LockWait>();
    odbc->beginTrans();
    odbc->execute("INSERT INTO shared (v) VALUES (1)");
    auto writing = std::async(std::launch::async, [&] {
        ado::LockWaitScope scope(wait);
        desktop->execute("INSERT INTO shared (v) VALUES (2)");
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    std::string named;
    while (named.empty() && std::chrono::steady_clock::now() < deadline) {
        named = wait->waitedFile();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(named, db.file());
    odbc->commitTrans();
    EXPECT_NO_THROW(writing.get());
    EXPECT_EQ(wait->waitedFile(), "");
    expectWriteWaitsForTheCommit(*odbc, [this] { desktop->execute("INSERT INTO shared (v) VALUES (3)"); });
    EXPECT_EQ(countRows(*odbc), 4);
}

// The first write of a deferred transaction, as the comparison's groups of rows write the
// application database, holds no lock while it waits: it waits for the other's transaction as
// a write outside a transaction does, past SQLite's own short try, instead of ending with
// "database is locked" after that try while the other connection still writes.
TEST_F(SharedFile, DeferredTransactionsFirstWriteWaitsForTheOthersTransaction) {
    for (const auto& holder : {odbc, openDesktop(db.file())})
        expectWriteWaitsForTheCommit(*holder, [this] {
            desktop->execute("BEGIN");
            desktop->execute("INSERT INTO shared (v) VALUES (2)");
            desktop->execute("COMMIT");
        });
    EXPECT_EQ(countRows(*odbc), 4);
}

// A transaction that read the file before the other connection wrote it cannot wait for the
// other: its write fails at once, and the message says why instead of telling of a wait. After
// a rollback the write goes through.
TEST_F(SharedFile, AWriteAfterTheOthersCommitSaysItsTransactionMustStartAgain) {
    desktop->execute("BEGIN");
    EXPECT_EQ(countRows(*desktop), 0);
    odbc->execute("INSERT INTO shared (v) VALUES (1)");
    try {
        desktop->execute("INSERT INTO shared (v) VALUES (2)");
        ADD_FAILURE() << "the write went through on a stale read";
    } catch (const std::exception& failure) {
        const std::string message = failure.what();
        EXPECT_NE(message.find("database is locked (the file " + db.file() +
                               " was written by another connection after this connection's transaction read it: "
                               "the transaction cannot wait for it and has to start again)"),
                  std::string::npos)
            << message;
        EXPECT_EQ(message.find("seconds waited"), std::string::npos) << message;
    }
    desktop->execute("ROLLBACK");
    desktop->execute("INSERT INTO shared (v) VALUES (2)");
    EXPECT_EQ(countRows(*odbc), 2);
}

// A user's file keeps its journal mode and its bytes when the provider opens and reads it.
TEST(DesktopFile, OpeningAndReadingChangesNothing) {
    for (const char* mode : {"delete", "wal"}) {  // the modes a file keeps
        SCOPED_TRACE(mode);
        const std::string path = tarnwick::testing::makeTempFolder("ado_mode_") + "/user.sqlite";
        setJournalMode(path, mode);
        const std::string before = fileBytes(path);
        {
            auto connection = ado::Connection::create();
            connection->open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
            EXPECT_EQ(connection->execute("SELECT v FROM kept")->fields()[0].value().toString(), "x");
            EXPECT_EQ(connection->execute("PRAGMA journal_mode")->fields()[0].value().toString(), mode);
            connection->openSchema(ado::adSchemaTables, {});
            connection->close();
        }
        EXPECT_EQ(fileBytes(path), before);
    }
}

// One thread reads a file through one connection and, before that read ends, through a second
// connection, while another thread's write waits for the first read to end. With one long
// wait each, the write and the second read waited for each other until one gave up with
// "database is locked"; each lets go and tries again instead, and both end well.
TEST(DesktopFile, ReadThroughASecondConnectionWhileAWriteWaitsForTheFirst) {
    const std::string path = tarnwick::testing::makeTempFolder("ado_locks_") + "/user.sqlite";
    setJournalMode(path, "delete");
    auto first = openDesktop(path), second = openDesktop(path), writer = openDesktop(path);
    first->execute("INSERT INTO kept (v) VALUES ('y')");

    auto reading = first->openForwardCursor("SELECT v FROM kept");
    ASSERT_TRUE(reading->moveNext());
    EventLog log;
    auto write = std::async(std::launch::async, [&] {
        writer->execute("INSERT INTO kept (v) VALUES ('z')");
        log.note("write ended");
    });
    // The write holds its pending lock and waits for the first read; the second read meets it.
    letItReachTheLock();
    log.note("second read");
    EXPECT_EQ(second->execute("SELECT COUNT(*) FROM kept")->fields()[0].value().toInt32(), 2);
    log.note("second read ended");
    // The first read lets go of the file as its cursor reaches the end, so that is noted first:
    // from then on the write may end at any moment.
    log.note("first read ends");
    EXPECT_TRUE(reading->moveNext());
    EXPECT_FALSE(reading->moveNext());
    reading.reset();
    EXPECT_NO_THROW(write.get());
    EXPECT_EQ(log.events(), (Events{"second read", "second read ended", "first read ends", "write ended"}));
    EXPECT_EQ(second->execute("SELECT COUNT(*) FROM kept")->fields()[0].value().toInt32(), 3);
}

// A table another connection made is found while a third one holds the file locked. The
// reader's copy of the schema is older than the table; SQLite reads the schema again before it
// calls a name unknown, and a lock at that moment made it report "no such table".
TEST(DesktopFile, ATableMadeElsewhereIsFoundWhileTheFileIsLocked) {
    const std::string path = tarnwick::testing::makeTempFolder("ado_schema_") + "/user.sqlite";
    setJournalMode(path, "delete");
    auto reader = openDesktop(path);
    ASSERT_EQ(reader->execute("SELECT COUNT(*) FROM kept")->fields()[0].value().toInt32(), 1);

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> other(raw, &sqlite3_close);
    ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE later (v TEXT); BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EventLog log;
    auto read = std::async(std::launch::async, [&] {
        const std::int32_t count = reader->execute("SELECT COUNT(*) FROM later")->fields()[0].value().toInt32();
        log.note("read ended");
        return count;
    });
    letItReachTheLock();
    log.note("commit");
    ASSERT_EQ(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(read.get(), 0);
    EXPECT_EQ(log.events(), (Events{"commit", "read ended"})) << "the read waits";
}

// A statement that names a table of another database file attaches that file, reading its
// schema: while another connection holds the file locked, the attach waits like any read.
TEST(DesktopFile, AnotherFilesTableIsReadWhileThatFileIsLocked) {
    const std::string folder = tarnwick::testing::makeTempFolder("ado_attach_");
    const std::string other = folder + "/other.sqlite";
    setJournalMode(other, "delete");
    setJournalMode(folder + "/user.sqlite", "delete");
    auto reader = openDesktop(folder + "/user.sqlite");

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &raw), SQLITE_OK);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> holder(raw, &sqlite3_close);
    ASSERT_EQ(sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EventLog log;
    auto read = std::async(std::launch::async, [&] {
        const std::int32_t count =
            reader->execute("SELECT COUNT(*) FROM [;database=" + other + "].kept")->fields()[0].value().toInt32();
        log.note("read ended");
        return count;
    });
    letItReachTheLock();
    log.note("commit");
    ASSERT_EQ(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(read.get(), 1);
    EXPECT_EQ(log.events(), (Events{"commit", "read ended"})) << "the read waits";
}

}  // namespace
