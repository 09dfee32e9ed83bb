// Connections against the real drivers: SQLite files and the test servers.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "event_log.h"
#include "vumo/vumo.h"
#include "vumo_test_support.h"

namespace vumo::testing {
namespace {

// Runs every body below once for each driver case and takes what differs between drivers from
// GetParam(). The tests go through the exported functions: opening gives a small integer handle,
// the later calls take it, and closing ends it. An opening that fails has no handle, so its
// message is read with lastSqlError(-1), while errors on an open channel are read with that
// channel's handle. Tests that need rows make a scratch table and drop it at their end.
class ConnectionTest : public ::testing::TestWithParam<DriverCase> {};

// A macro because it brings the variable source into the calling test's own scope. It reads
// GetParam(), so it fits TEST_P bodies only; a plain TEST names its server to
// TARNWICK_REQUIRE_SOURCE directly.
#define REQUIRE_DRIVER(source) TARNWICK_REQUIRE_SOURCE(source, GetParam().server)

TEST_P(ConnectionTest, OpensByDataSourceNameAndCloses) {
    REQUIRE_DRIVER(source);
    const int32_t conn = OpenDatabase(source.nativeConnectionString().c_str());
    ASSERT_GE(conn, 0) << lastSqlError(-1);
    // Handles are slot numbers from 0 to 49.
    ASSERT_LT(conn, 50);
    char name[64];
    EXPECT_EQ(GetDbProperty(conn, "DATA_SOURCE_NAME", name, sizeof name), 1);
    EXPECT_EQ(std::string(name), source.name);
    EXPECT_EQ(CloseDatabase(conn), 0);
    // Open nothing between the first close and these checks: a freed slot is handed out again, and
    // the old number would then be a valid handle.
    EXPECT_EQ(CloseDatabase(conn), -1);
    EXPECT_EQ(GetDbProperty(conn, "DATA_SOURCE_NAME", name, sizeof name), -1);
}

TEST_P(ConnectionTest, AWrongPasswordGivesTheDriversMessage) {
    REQUIRE_DRIVER(source);
    // Has to come before the find below, which may not be given a null pointer.
    if (!GetParam().refusedLoginText) GTEST_SKIP() << GetParam().name << " has no passwords";
    // The prefix makes the password differ from the right one whatever that is, even when it is
    // empty.
    const std::string text = "dsn=" + source.name + ";uid=" + source.user + ";pwd=wrong-" + source.password;
    EXPECT_EQ(OpenDatabase(text.c_str()), -5);
    EXPECT_NE(lastSqlError(-1).find(GetParam().refusedLoginText), std::string::npos) << lastSqlError(-1);
}

TEST_P(ConnectionTest, CommittedRowsStayAndRolledBackRowsGo) {
    REQUIRE_DRIVER(source);
    OpenChannel channel(connectionStringFor(source));
    const int32_t conn = channel.handle();
    ASSERT_GE(conn, 0) << lastSqlError(-1);
    const std::string table = uniqueTableName("txn");
    ASSERT_TRUE(createScratchTable(conn, table));

    EXPECT_EQ(BeginTrans(conn), 0);
    ASSERT_TRUE(executeSql(conn, "INSERT INTO " + table + " VALUES (1)"));
    EXPECT_EQ(RollbackTrans(conn), 0);
    // WaitForTableReady serves as the row check here: 0 says that the expected count was met
    // within the limit given last.
    EXPECT_EQ(WaitForTableReady(conn, table.c_str(), 0, 10), 0);

    EXPECT_EQ(BeginTrans(conn), 0);
    ASSERT_TRUE(executeSql(conn, "INSERT INTO " + table + " VALUES (2)"));
    EXPECT_EQ(CommitTrans(conn), 0);
    EXPECT_EQ(WaitForTableReady(conn, table.c_str(), 1, 10), 0);

    // Autocommit is back on after the commit: a row written now survives a roll back.
    ASSERT_TRUE(executeSql(conn, "INSERT INTO " + table + " VALUES (3)"));
    // The result is left unchecked, since no transaction is open at this point. The count of 2
    // below is made up of rows 2 and 3; row 1 went with the first roll back.
    RollbackTrans(conn);
    EXPECT_EQ(WaitForTableReady(conn, table.c_str(), 2, 10), 0);
    executeSql(conn, "DROP TABLE " + table);
}

TEST_P(ConnectionTest, ClosingWithAnOpenTransaction) {
    REQUIRE_DRIVER(source);
    // A bare handle instead of an OpenChannel, because the result of the close is what the test is
    // about.
    const int32_t conn = OpenDatabase(connectionStringFor(source).c_str());
    ASSERT_GE(conn, 0) << lastSqlError(-1);
    const std::string table = uniqueTableName("open_txn");
    ASSERT_TRUE(createScratchTable(conn, table));
    ASSERT_EQ(BeginTrans(conn), 0);
    ASSERT_TRUE(executeSql(conn, "INSERT INTO " + table + " VALUES (1)"));
    const int32_t closed = CloseDatabase(conn);
    // Drivers differ here, and both outcomes are accepted as their case states. Where the close is
    // refused, the channel stays usable: its message is read by its own handle, and the roll back
    // has to come before the second close, which would otherwise meet the same open transaction.
    if (GetParam().refusesCloseInTransaction) {
        EXPECT_EQ(closed, -5);
        EXPECT_FALSE(lastSqlError(conn).empty());
        EXPECT_EQ(RollbackTrans(conn), 0);
        executeSql(conn, "DROP TABLE " + table);
        EXPECT_EQ(CloseDatabase(conn), 0);
    } else {
        EXPECT_EQ(closed, 0);
        OpenChannel again(connectionStringFor(source));
        // nothing to check on a fresh SQLite file; the servers keep the table
        if (GetParam().server != Server::Sqlite) {
            // The row was never committed, so a second connection to the server expects the table
            // without it.
            EXPECT_EQ(WaitForTableReady(again.handle(), table.c_str(), 0, 10), 0);
            executeSql(again.handle(), "DROP TABLE " + table);
        }
    }
}

TEST_P(ConnectionTest, DriverPropertiesComeBack) {
    REQUIRE_DRIVER(source);
    OpenChannel channel(connectionStringFor(source));
    const int32_t conn = channel.handle();
    ASSERT_GE(conn, 0) << lastSqlError(-1);
    char text[256];
    // The last name repeats DBMS_NAME in small letters: property names are matched without regard
    // to case.
    for (const char* name : {"DATA_SOURCE_NAME", "DRIVER_NAME", "SERVER_NAME", "DATABASE_NAME", "DBMS_NAME", "DBMS_VER",
                             "READ_ONLY", "SPECIAL_CHAR", "NEED_LONG_DATA_LEN", "IDENTIFIER_QUOTE_CHAR", "ODBC_SUPPORT",
                             "OWNER_USAGE", "DATABASE_QUALIFIER", "GETDATA_EX", "BACKSLASH_ESCAPES", "dbms_name"}) {
        EXPECT_EQ(GetDbProperty(conn, name, text, sizeof text), 1) << name << ": " << lastSqlError(conn);
    }
    GetDbProperty(conn, "IDENTIFIER_QUOTE_CHAR", text, sizeof text);
    EXPECT_STREQ(text, GetParam().identifierQuote);
    GetDbProperty(conn, "DBMS_NAME", text, sizeof text);
    EXPECT_STRNE(text, "");
    GetDbProperty(conn, "READ_ONLY", text, sizeof text);
    EXPECT_STREQ(text, "N");
    GetDbProperty(conn, "GETDATA_EX", text, sizeof text);
    // Which of the two words comes back depends on the driver, so either one passes.
    EXPECT_TRUE(std::string(text) == "AnyOrder" || std::string(text) == "NotAnyOrder") << text;
    // MariaDB's default sql_mode reads backslashes in texts as escapes
    GetDbProperty(conn, "BACKSLASH_ESCAPES", text, sizeof text);
    EXPECT_STREQ(text, GetParam().server == Server::MariaDb ? "Y" : "N");

    // Filled beforehand to show that an unknown name empties the buffer. An unknown or null name
    // gives 0, which keeps it apart from the -1 of a bad handle.
    std::strcpy(text, "stale");
    EXPECT_EQ(GetDbProperty(conn, "NO_SUCH_PROPERTY", text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(GetDbProperty(conn, nullptr, text, sizeof text), 0);

    // The array is one byte longer than the size passed. With 3 bytes allowed, two characters and
    // the terminator are written, and the fourth byte must still hold its mark.
    char small[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(GetDbProperty(conn, "DRIVER_NAME", small, 3), 1);
    EXPECT_EQ(std::strlen(small), 2u);
    EXPECT_EQ(small[3], '#');
    // With no buffer or no room nothing can be written, yet the property exists, so the result is
    // still 1.
    EXPECT_EQ(GetDbProperty(conn, "DRIVER_NAME", nullptr, 100), 1);
    EXPECT_EQ(GetDbProperty(conn, "DRIVER_NAME", small, 0), 1);
}

// The session is asked once, the first time: a session whose sql_mode reads backslashes as they
// are says so, and what it said is kept for the connection.
TEST(ConnectionLiteralRules, MariaDbSessionWithoutBackslashEscapes) {
    TARNWICK_REQUIRE_SOURCE(source, Server::MariaDb);
    OpenChannel channel(connectionStringFor(source));
    const int32_t conn = channel.handle();
    ASSERT_GE(conn, 0) << lastSqlError(-1);
    // Has to run before the property is first read on this channel, as the first answer is the one
    // that stays. CONCAT keeps the modes already set and adds one.
    ASSERT_TRUE(executeSql(conn, "SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',NO_BACKSLASH_ESCAPES')"));
    char text[8];
    ASSERT_EQ(GetDbProperty(conn, "BACKSLASH_ESCAPES", text, sizeof text), 1) << lastSqlError(conn);
    EXPECT_STREQ(text, "N");
    // An empty sql_mode makes backslashes escapes again, so a session asked anew would answer Y.
    // The N below can only be the kept answer.
    ASSERT_TRUE(executeSql(conn, "SET SESSION sql_mode = ''"));
    GetDbProperty(conn, "BACKSLASH_ESCAPES", text, sizeof text);
    EXPECT_STREQ(text, "N");
}

TEST_P(ConnectionTest, KeywordsComeBackWithTheirWholeLength) {
    REQUIRE_DRIVER(source);
    OpenChannel channel(connectionStringFor(source));
    const int32_t conn = channel.handle();
    ASSERT_GE(conn, 0) << lastSqlError(-1);
    std::vector<char> whole(32768);
    const int32_t length = GetDbKeywords(conn, whole.data(), static_cast<int32_t>(whole.size()));
    ASSERT_GE(length, 0) << lastSqlError(conn);
    EXPECT_EQ(std::strlen(whole.data()), static_cast<size_t>(length));
    char cut[6] = {'#', '#', '#', '#', '#', '#'};
    // The result is the length of the whole list even when the text is cut, so a caller can tell
    // how much room it needs. Of the 5 bytes allowed, 4 hold characters and one the terminator;
    // the sixth must stay untouched.
    EXPECT_EQ(GetDbKeywords(conn, cut, 5), length);
    EXPECT_EQ(std::string(cut), std::string(whole.data()).substr(0, 4));
    EXPECT_EQ(cut[5], '#');
}

TEST_P(ConnectionTest, InformationLinesComeBackAsFarAsTheyFit) {
    REQUIRE_DRIVER(source);
    OpenChannel channel(connectionStringFor(source));
    const int32_t conn = channel.handle();
    ASSERT_GE(conn, 0) << lastSqlError(-1);
    char text[2048];
    EXPECT_EQ(DbInfor(conn, text, sizeof text), 1);
    const std::string info = text;
    size_t position = 0;
    for (const char* name :
         {"DATA_SOURCE_NAME:", "DBMS_NAME:", "ODBC_VER:", "IDENTIFIER_QUOTE_CHAR:", "GET DATA AT ANY ORDER:",
          "NEED_LONG_DATA_LEN:", "ODBC_API_SUPPORT:", "OWNER_USAGE:", "DATABASE_QUALIFIER:"}) {
        // Each search starts where the previous name was found, so the order of the lines is
        // checked along with their presence.
        const size_t found = info.find(name, position);
        ASSERT_NE(found, std::string::npos) << name << " missing in " << info;
        position = found;
    }
    EXPECT_EQ(info.back(), '\n');
    EXPECT_NE(info.find("IDENTIFIER_QUOTE_CHAR:" + std::string(GetParam().identifierQuote) + "\n"), std::string::npos);

    char small[10];
    std::memset(small, '#', sizeof small);
    // Lines are written whole or not at all. DATA_SOURCE_NAME: alone has 17 characters and 10
    // bytes leave room for 9, so the result is an empty text and still 1.
    EXPECT_EQ(DbInfor(conn, small, sizeof small), 1);
    EXPECT_STREQ(small, "");
    // The inner find gives the end of line one, the outer the end of line two, and the last + 1
    // takes in its newline. For "A:1\nB:2\n" that is 3, then 7, then 8. One more byte for the
    // terminator makes a buffer that holds exactly two lines.
    const size_t firstTwo = info.find('\n', info.find('\n') + 1) + 1;
    std::vector<char> exact(firstTwo + 1, '#');
    EXPECT_EQ(DbInfor(conn, exact.data(), static_cast<int32_t>(exact.size())), 1);
    EXPECT_EQ(std::string(exact.data()), info.substr(0, firstTwo));
    EXPECT_EQ(DbInfor(conn, nullptr, 100), 1);
}

TEST_P(ConnectionTest, WaitForTableReadyCountsUntilTheRowsAreThere) {
    REQUIRE_DRIVER(source);
    const std::string connectionString = connectionStringFor(source);
    OpenChannel channel(connectionString);
    const int32_t conn = channel.handle();
    ASSERT_GE(conn, 0) << lastSqlError(-1);
    const std::string table = uniqueTableName("wait");
    ASSERT_TRUE(createScratchTable(conn, table));
    ASSERT_TRUE(executeSql(conn, "INSERT INTO " + table + " VALUES (1)"));
    ASSERT_TRUE(executeSql(conn, "INSERT INTO " + table + " VALUES (2)"));

    EXPECT_EQ(WaitForTableReady(conn, table.c_str(), 2, 1), 0);
    EXPECT_EQ(WaitForTableReady(conn, table.c_str(), 3, 50), -1);
    // The two rows are there, but a limit of 0 gives -1 all the same.
    EXPECT_EQ(WaitForTableReady(conn, table.c_str(), 2, 0), -1);
    EXPECT_EQ(WaitForTableReady(conn, "no_such_table_here", 0, 20), -1);
    // A table that cannot be counted is never ready, not even when the expected number is 0 or
    // below.
    EXPECT_EQ(WaitForTableReady(conn, "no_such_table_here", -1, 20), -1);
    EXPECT_EQ(WaitForTableReady(conn, nullptr, 0, 20), -1);
    EXPECT_EQ(WaitForTableReady(-1, table.c_str(), 2, 20), -1);
    // 49 is within the range of handles, but no channel is open in that slot.
    EXPECT_EQ(WaitForTableReady(49, table.c_str(), 2, 20), -1);
    // The driver's message of the failing count is not recorded.
    EXPECT_EQ(lastSqlError(conn), "");

    // A wait goes on counting until another channel inserts the row it waits for.
    OpenChannel other(connectionString);
    ASSERT_GE(other.handle(), 0) << lastSqlError(-1);
    tarnwick::testing::EventLog log;
    // The launch policy matters: a deferred task would not start before get(), and waitFor below
    // would wait for a note that never comes. The captured references stay valid because get() is
    // called before the locals go out of scope.
    auto waiting = std::async(std::launch::async, [&] {
        log.note("waiting");
        const int32_t result = WaitForTableReady(conn, table.c_str(), 3, 60000);
        log.note("wait ended");
        return result;
    });
    log.waitFor("waiting");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a few counts of two rows
    // Noted before the insert, not after it: once the row is in, the wait may end at any moment
    // and its note could come first. The insert goes through the other channel because conn is
    // busy in the waiting thread.
    log.note("third row inserted");
    EXPECT_TRUE(executeSql(other.handle(), "INSERT INTO " + table + " VALUES (3)"));
    EXPECT_EQ(waiting.get(), 0);
    EXPECT_EQ(log.events(), (std::vector<std::string>{"waiting", "third row inserted", "wait ended"}));
    executeSql(conn, "DROP TABLE " + table);
}

TEST(Connections, BadChannelHandlesGiveMinusOne) {
    char text[16];
    // Below the range, just past its end, the last slot while nothing is open in it, and far
    // outside.
    for (int32_t conn : {-1, 50, 49, 1000}) {
        EXPECT_EQ(CloseDatabase(conn), -1);
        EXPECT_EQ(BeginTrans(conn), -1);
        EXPECT_EQ(CommitTrans(conn), -1);
        EXPECT_EQ(RollbackTrans(conn), -1);
        EXPECT_EQ(GetDbProperty(conn, "DBMS_NAME", text, sizeof text), -1);
        EXPECT_EQ(GetDbKeywords(conn, text, sizeof text), -1);
        EXPECT_EQ(DbInfor(conn, text, sizeof text), -1);
    }
}

// Its place in the file does not matter: a TEST_P of this suite written further down would run for
// the drivers as well.
INSTANTIATE_TEST_SUITE_P(Drivers, ConnectionTest, ::testing::ValuesIn(allDrivers()), driverCaseName);

// ---- Connection strings and slots (driver-independent) ----

TEST(OpenDatabase, RefusesWhatIsNoConnectionString) {
    // -4 means that the text itself is not accepted, as against -5 for an accepted text whose
    // opening failed. The last text ends like a database file but holds a semicolon.
    for (const char* text :
         {"uid=scott", "dsn=Sales;server=x", "dsn=Sales;=;uid=a", "", "DRIVER={SQLite3};Database=/tmp/x.sqlite3x",
          "DRIVER=SQLite3;Database=/tmp/x", "/data/Lab.Mdb", "/tmp/a;b.mdb"}) {
        EXPECT_EQ(OpenDatabase(text), -4) << text;
    }
    EXPECT_EQ(OpenDatabase(nullptr), -4);
}

TEST(OpenDatabase, OpensADesktopFileInADeepFolder) {
    std::string folder = tarnwick::testing::makeTempFolder("vumo-deep-");
    // Each round adds a name of 28 characters, so the path grows past 200 while every single
    // folder name stays short enough for the file system.
    for (int i = 0; folder.size() < 200; ++i) folder += "/a-rather-long-folder-name-" + std::to_string(i);
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/Lab.mdb";
    ASSERT_GT(path.size(), 199u);
    EXPECT_EQ(OpenDatabase(path.c_str()), -5) << "a missing file must not be created";
    EXPECT_FALSE(std::filesystem::exists(path));
    // Creates an empty file, which SQLite takes as a database with nothing in it, so the same path
    // that was just refused now opens.
    std::ofstream(path).flush();
    OpenChannel channel(path);
    ASSERT_GE(channel.handle(), 0) << lastSqlError(-1);
    char name[64];
    EXPECT_EQ(GetDbProperty(channel.handle(), "DRIVER_NAME", name, sizeof name), 1);
    EXPECT_NE(std::string(name).find("sqlite"), std::string::npos) << name;
}

// A desktop file that cannot be a database is refused at opening, with a message that names
// the file and the reason; the SQLite driver itself said only "connect failed" for a missing
// file and opened a file that is no database.
TEST(OpenDatabase, ADesktopFileThatIsNoDatabaseIsRefusedNamingTheFileAndTheReason) {
    const std::string folder = tarnwick::testing::makeTempFolder("vumo-notdb-");
    const std::string notes = folder + "/notes.db";
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // file is opened.
    std::ofstream(notes) << "These are plain notes, long enough for SQLite to read them as a database header.";
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {{folder + "/missing.sqlite", "there is no such file"},
                 {notes, "file is not a database"},
                 {folder + "/folder.db", "it is not a file"}};
    // The name ends like a database file and so passes as one by its text; the refusal has to come
    // from looking at what is there.
    std::filesystem::create_directory(folder + "/folder.db");
    for (const Case& c : cases) {
        EXPECT_EQ(OpenDatabase(c.path.c_str()), -5) << c.path;
        const std::string message = lastSqlError(-1);
        // Position 0 demands that the message begins with these words, while the reason may stand
        // anywhere in it.
        EXPECT_EQ(message.find("Cannot open the database file " + c.path + ": "), 0u) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/missing.sqlite"));
}

TEST(OpenDatabase, ADesktopFileHasTheDesktopDatabaseFunctions) {
    OpenChannel channel(freshSqliteFile());
    ASSERT_GE(channel.handle(), 0) << lastSqlError(-1);
    // SQLite has neither Nz nor UCase of its own, so the query works only when they have been
    // added to this connection.
    const auto rows = queryValues(channel.handle(), "SELECT Nz(NULL, 'none'), UCase('abc')");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], std::optional<std::string>("none"));
    EXPECT_EQ(rows[0][1], std::optional<std::string>("ABC"));
}

TEST(OpenDatabase, AnUnknownDataSourceGivesMinusFive) {
    EXPECT_EQ(OpenDatabase("dsn=no_such_source_anywhere"), -5);
    EXPECT_NE(lastSqlError(-1), "");
    // Key=value parts name a data source even when a value ends like a database file.
    for (const char* text : {"dsn=orders.sqlite", "dsn=no_such_source_anywhere;uid=scott;pwd=secret.db"}) {
        EXPECT_EQ(OpenDatabase(text), -5) << text;
        // The message for files must not appear: it would mean that the ending of a value had
        // turned the text into a file path.
        EXPECT_EQ(lastSqlError(-1).find("Cannot open the database file"), std::string::npos) << lastSqlError(-1);
    }
}

TEST(OpenDatabase, FiftySlotsThenMinusTwo) {
    // Held by pointer so that one channel in the middle can be closed by reset() while the others
    // stay open.
    std::vector<std::unique_ptr<OpenChannel>> channels;
    const std::string path = freshSqliteFile();
    for (int i = 0; i < 50; ++i) {
        channels.push_back(std::make_unique<OpenChannel>(path));
        // Slots are given out from 0 upwards, which holds here only if no earlier test left a
        // channel open.
        ASSERT_EQ(channels.back()->handle(), i) << lastSqlError(-1);
    }
    EXPECT_EQ(OpenDatabase(path.c_str()), -2);
    // With every slot taken, an unknown source still gives -5 and not -2, so a failed connection
    // is reported ahead of the lack of a slot.
    EXPECT_EQ(OpenDatabase("dsn=no_such_source_anywhere"), -5);
    // Slot 7 is now the only free one, so the next opening has to get it. The element stays in the
    // vector as a null pointer, and the new channel goes to the end.
    channels[7].reset();
    channels.push_back(std::make_unique<OpenChannel>(path));
    EXPECT_EQ(channels.back()->handle(), 7);
}

}  // namespace
}  // namespace vumo::testing
