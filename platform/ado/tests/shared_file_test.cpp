// One SQLite file open through the desktop-database provider and through the SQLite3 ODBC
// driver at the same time, as the program and the native library keep it.

#include "ado/connection.h"
#include "ado/recordset.h"
#include "connection_sources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

using ado::testing::Source;

std::int32_t countRows(ado::Connection& connection) {
    return connection.execute("SELECT COUNT(*) AS n FROM shared")->fields()[0].value().toInt32();
}

struct SharedFile : ::testing::Test {
    ado::testing::TestDatabase db{Source::Desktop};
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

// A writer that meets the other's open write transaction waits for it instead of failing
// with "database is locked", in both directions.
TEST_F(SharedFile, WriterWaitsForTheOthersTransaction) {
    for (auto [holder, waiter] : {std::pair{desktop, odbc}, std::pair{odbc, desktop}}) {
        holder->beginTrans();
        holder->execute("INSERT INTO shared (v) VALUES (1)");
        auto write = std::async(std::launch::async, [waiter = waiter] {
            waiter->execute("INSERT INTO shared (v) VALUES (2)");
        });
        EXPECT_EQ(write.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
        holder->commitTrans();
        EXPECT_NO_THROW(write.get());
    }
    EXPECT_EQ(countRows(*desktop), 4);
    EXPECT_EQ(countRows(*odbc), 4);
}

}  // namespace
