/*
 * Runs Jet statements with ODBC references against PostgreSQL, MariaDB and SQLite sources and
 * checks the rows, the writes and the error texts. Each statement goes through resolveStatement,
 * and the SQL it returns runs on a local SQLite database. A second, direct ODBC connection
 * prepares the remote tables and reads them back, so that a write is judged by what the server
 * holds. The later fixture adds text, HTML and alias files for joins across several kinds of
 * source, also run through the SQLite ODBC driver with the extension loaded.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "file_fixture.h"
#include "jet/error.h"
#include "jet/extension.h"
#include "jet/jet_forms.h"
#include "jet/odbc_sources.h"
#include "jet/statement_resolver.h"
#include "odbc_fixture.h"
#include "sqlite_fixture.h"
#include "test_services.h"

namespace {

using jet::testing::exec;
using jet::testing::rowsOf;
using tarnwick::testing::Server;

// A PostgreSQL table of this test process, dropped afterwards.
class PostgresTable {
public:
    // Leaves five rows: ids 1 to 3 with plain values, 100 with a long text and 101 with non-ASCII
    // text. Tests that count the whole table expect 5, and others filter on id < 100 to leave out
    // the last two, so a new row here changes their results.
    PostgresTable(const tarnwick::testing::DataSource& pg, const std::string& stem)
        : connection_(pg.odbcConnectionString()), name_(tarnwick::testing::uniqueName(stem)) {
        // A table of the same name left in the database would make the CREATE fail.
        jet::testing::odbcExec(connection_, "DROP TABLE IF EXISTS " + name_);
        jet::testing::odbcExec(connection_, "CREATE TABLE " + name_ +
                                                " (id integer PRIMARY KEY, name varchar(40), price numeric(10,2),"
                                                " note text, created timestamp)");
        jet::testing::odbcExec(connection_,
                               "INSERT INTO " + name_ +
                                   " VALUES (1, 'bolt', 0.25, 'a long note', '2024-01-02 03:04:05'),"
                                   " (2, 'nut', 0.10, NULL, NULL), (3, 'gear', 12.00, 'x', '2024-05-06 00:00:00')");
        // a long text beyond any bound room, read whole
        jet::testing::odbcExec(connection_,
                               "INSERT INTO " + name_ + " VALUES (100, 'long', 1, repeat('0123456789', 1500), NULL)");
        jet::testing::odbcExec(connection_, "INSERT INTO " + name_ + " VALUES (101, 'Zürich €', 2, 'Grüße', NULL)");
    }
    ~PostgresTable() {
        // An exception leaving a destructor ends the process, so a failed drop is swallowed and
        // the remaining tests still run.
        try {
            jet::testing::odbcExec(connection_, "DROP TABLE IF EXISTS " + name_);
        } catch (...) {
        }
    }
    const std::string& name() const { return name_; }
    const jet::odbc::Connection& connection() const { return connection_; }

private:
    jet::odbc::Connection connection_;
    std::string name_;
};

// Ends with the dot, so that a table name, or a schema and table such as public.x, can be appended
// directly.
std::string odbcReference(const tarnwick::testing::DataSource& pg) {
    return "[ODBC;DSN=" + pg.name + ";UID=" + pg.user + ";PWD=" + pg.password + "].";
}

class OdbcTableTest : public ::testing::Test {
protected:
    // The resolved object must outlive the call to rowsOf: its guard holds the schemas named in
    // resolved.sql, and they go when it is destroyed. Passing on only the SQL text would leave it
    // pointing at schemas that no longer exist.
    std::string query(const std::string& statement) {
        auto resolved = jet::resolveStatement(db.get(), statement);
        return rowsOf(db.get(), resolved.sql);
    }
    void run(const std::string& statement) {
        auto resolved = jet::resolveStatement(db.get(), statement);
        exec(db.get(), resolved.sql);
    }

    // The database file lies in the folder, so folder is declared first; on destruction db goes
    // before the folder and its files are removed.
    jet::testing::TempFolder folder;
    jet::testing::SqlitePtr db = jet::testing::openDatabase((folder.path() / "Zelk.mdb").string());
};

TEST_F(OdbcTableTest, ReadsAPostgresTableWithItsTypes) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    PostgresTable table(pg, "jet_items");
    // The text is 1500 times ten digits, 15000 characters. Reading from position 14991 returns the
    // last ten, which shows that the end arrived in place and not only the right length.
    EXPECT_EQ(
        query("SELECT length(note), substr(note, 14991) FROM " + odbcReference(pg) + table.name() + " WHERE id = 100"),
        "15000|0123456789");
    // SQLite's length counts characters, not bytes: the 11 bytes of this name in UTF-8 give 8.
    EXPECT_EQ(query("SELECT name, length(name), note FROM " + odbcReference(pg) + table.name() + " WHERE id = 101"),
              "Zürich €|8|Grüße");
    // The numeric column arrives as a floating-point value, so the server's 0.10 prints as 0.1 and
    // 12.00 as 12.0. Timestamps arrive as text with their time part, even at midnight.
    EXPECT_EQ(query("SELECT id, name, price, typeof(price), note, created FROM " + odbcReference(pg) + table.name() +
                    " WHERE id < 100 ORDER BY id"),
              "1|bolt|0.25|real|a long note|2024-01-02 "
              "03:04:05\n2|nut|0.1|real|NULL|NULL\n3|gear|12.0|real|x|2024-05-06 00:00:00");
    // A schema may stand before the table name. Of the five names only bolt and nut end in t.
    EXPECT_EQ(query("SELECT count(*) FROM " + odbcReference(pg) + "public." + table.name() + " WHERE name LIKE '%t'"),
              "2");
}

TEST_F(OdbcTableTest, JoinsLocalRowsWithRemoteOnesByKey) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    PostgresTable table(pg, "jet_join");
    // Key 9 has no partner in the remote table and drops out of the inner join. The products are
    // 10 * 0.25 = 2.5 and 2 * 12.00 = 24.0.
    exec(db.get(), "CREATE TABLE wanted(id INTEGER, qty INTEGER); INSERT INTO wanted VALUES (3, 2), (1, 10), (9, 1)");
    EXPECT_EQ(query("SELECT w.id, p.name, w.qty * p.price FROM wanted w INNER JOIN " + odbcReference(pg) +
                    table.name() + " p ON p.id = w.id ORDER BY w.id"),
              "1|bolt|2.5\n3|gear|24.0");
    // PostgreSQL's own comparison would tell GEAR from gear and find nothing, so the row appears
    // only if SQLite's collation decides the match.
    EXPECT_EQ(query("SELECT id FROM " + odbcReference(pg) + table.name() + " WHERE name = 'GEAR' COLLATE NOCASE"), "3");
}

TEST_F(OdbcTableTest, InsertsIntoAPostgresTable) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    PostgresTable table(pg, "jet_insert");
    exec(db.get(),
         "CREATE TABLE fresh(id, name, price); INSERT INTO fresh VALUES (4, 'washer', 0.05), (5, 'spring', NULL)");
    run("INSERT INTO " + odbcReference(pg) + table.name() + " (id, name, price) SELECT id, name, price FROM fresh");
    // Read over the table's own connection, a different session from the one that inserted, so the
    // rows are visible only once they are committed. The filter leaves out the rows the table
    // started with.
    EXPECT_EQ(jet::testing::odbcRows(table.connection(), "SELECT id, name, price FROM " + table.name() +
                                                             " WHERE id > 3 AND id < 100 ORDER BY id"),
              "4|washer|0.05\n5|spring|NULL");
}

TEST_F(OdbcTableTest, AFailedInsertWritesNothing) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    PostgresTable table(pg, "jet_rollback");
    exec(db.get(), "CREATE TABLE fresh(id, name); INSERT INTO fresh VALUES (7, 'ok'), (1, 'duplicate key')");
    // The descending order matters: row 7 is accepted first, then row 1 breaks the primary key. In
    // ascending order the first row would already fail and the test would show nothing about
    // taking an earlier row back.
    EXPECT_THROW(run("INSERT INTO " + odbcReference(pg) + table.name() +
                     " (id, name) SELECT id, name FROM fresh ORDER BY id DESC"),
                 std::runtime_error);
    // Still the five rows of the constructor; a 6 would mean that row 7 had stayed.
    EXPECT_EQ(jet::testing::odbcRows(table.connection(), "SELECT count(*) FROM " + table.name()), "5");
}

TEST_F(OdbcTableTest, AWrongPasswordNeverShowsUserOrPassword) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    std::string message;
    try {
        query("SELECT * FROM [ODBC;DSN=" + pg.name + ";UID=" + pg.user + ";PWD=Wr0ngSecret].anything");
    } catch (const std::exception& e) {
        message = e.what();
    }
    // The source itself must be named, so that the user can tell which connection failed.
    EXPECT_NE(message.find("DSN=" + pg.name), std::string::npos) << message;
    EXPECT_EQ(message.find("Wr0ngSecret"), std::string::npos) << message;
    // The user name is searched for inside double quotes, as PostgreSQL writes it, because the
    // bare name may also be part of the data-source name that the message has to show.
    EXPECT_EQ(message.find("\"" + pg.user + "\""), std::string::npos) << message;  // the server names the user
    EXPECT_EQ(rowsOf(db.get(), "SELECT count(*) FROM pragma_database_list"), "1");
}

// A failure names the source once and says what happened there: a server that answered with an
// error for a missing table was reached; one that refused the log-on could not be connected to.
TEST_F(OdbcTableTest, AFailureNamesTheSourceOnceAndSaysWhatHappenedThere) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    const std::string gone = tarnwick::testing::uniqueName("invoice_gone");
    struct Case {
        std::string reference;
        std::string said;
    };
    // 42P01 is PostgreSQL's state for an undefined table, so the first case proves that the server
    // was reached and answered. The second fails at the log-on, before the table name plays a
    // part.
    const Case cases[] = {
        {odbcReference(pg), "DSN=" + pg.name + ": cannot read the table " + gone + ": [42P01]"},
        {"[ODBC;DSN=" + pg.name + ";UID=" + pg.user + ";PWD=Wr0ngSecret].", "cannot connect to DSN=" + pg.name + ": "},
    };
    for (const Case& c : cases) {
        std::string message;
        try {
            query("SELECT * FROM " + c.reference + gone);
        } catch (const std::exception& e) {
            message = e.what();
        }
        // A search backwards from position 0 can match only at 0, so this tests that the message
        // begins with the expected text.
        EXPECT_EQ(message.rfind(c.said, 0), 0u) << message;
        // The first and the last occurrence are at the same place only if there is just one; that
        // there is one at all follows from the check before.
        EXPECT_EQ(message.find("DSN=" + pg.name), message.rfind("DSN=" + pg.name)) << message;
        EXPECT_EQ(message.find("cannot reach"), std::string::npos) << message;
    }
}

TEST_F(OdbcTableTest, TheVirtualTableDefinitionHoldsNoCredentials) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    PostgresTable table(pg, "jet_secret");
    auto resolved = jet::resolveStatement(db.get(), "SELECT count(*) FROM " + odbcReference(pg) + table.name());
    // Stops the test here if there is no schema, since front() on an empty list is undefined.
    ASSERT_EQ(resolved.guard.schemas().size(), 1u);
    const std::string schema = resolved.guard.schemas().front();
    // SQLite keeps the text of each CREATE statement in sqlite_master, where anyone who can open
    // the database may read it. The query must run while resolved is alive, because the schema
    // goes with its guard.
    const std::string definitions = rowsOf(db.get(), "SELECT name || ' ' || sql FROM " + schema + ".sqlite_master");
    // Shows that the definitions were really read; on an empty text the two checks for missing
    // credentials would pass without meaning anything.
    EXPECT_NE(definitions.find(table.name()), std::string::npos);
    EXPECT_EQ(definitions.find(pg.password), std::string::npos) << definitions;
    EXPECT_EQ(definitions.find(pg.user), std::string::npos) << definitions;
    EXPECT_EQ(resolved.sql.find(pg.password), std::string::npos);
    EXPECT_EQ(rowsOf(db.get(), resolved.sql), "5");
}

// A reference may name a connect string kept in the process instead of carrying it; the
// number then decides, whatever else the reference says.
TEST_F(OdbcTableTest, AReferenceReachesAKeptConnectStringByItsNumber) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    PostgresTable table(pg, "jet_kept");
    const int source = jet::keepOdbcSource(pg.odbcConnectionString());
    // The reference carries no password, so the rows can come only from the connect string kept
    // under this number.
    const std::string reference =
        "[ODBC;DSN=" + pg.name + ";UID=" + pg.user + ";SOURCE=" + std::to_string(source) + "].";
    EXPECT_EQ(query("SELECT count(*) FROM " + reference + table.name()), "5");
    jet::forgetOdbcSource(source);
    // Tries the number just forgotten and a text that is no number. Both must raise jet::Error
    // with the given value in the message, although the DSN beside it names a real source: there
    // is no falling back to the rest of the reference.
    for (const std::string& number : {std::to_string(source), std::string("x1")}) {
        try {
            query("SELECT count(*) FROM [ODBC;DSN=" + pg.name + ";SOURCE=" + number + "]." + table.name());
            ADD_FAILURE() << "a source that is not kept was reached: " << number;
        } catch (const jet::Error& error) {
            EXPECT_NE(std::string(error.what()).find(number), std::string::npos) << error.what();
        }
    }
    // Neither the query that worked nor the two that failed left a schema attached.
    EXPECT_EQ(rowsOf(db.get(), "SELECT count(*) FROM pragma_database_list"), "1");
}

// The MariaDB driver claims that SQLGetData reads any row of a fetched block, but gives each
// column of a block only once: long values of the later rows are read a row at a time.
TEST_F(OdbcTableTest, ReadsEveryLongValueOfAMariaDbTable) {
    TARNWICK_REQUIRE_SOURCE(maria, Server::MariaDb);
    jet::odbc::Connection connection(maria.odbcConnectionString());
    const std::string table = tarnwick::testing::uniqueName("jet_long");
    jet::testing::odbcExec(connection, "DROP TABLE IF EXISTS " + table);
    jet::testing::odbcExec(connection, "CREATE TABLE " + table + " (id INTEGER, note LONGTEXT)");
    // Each row has its own letter and its own length, with a NULL between them, so that a value
    // taken from the wrong row, cut short or carried over from the row before shows up in the
    // result.
    jet::testing::odbcExec(connection, "INSERT INTO " + table +
                                           " VALUES (1, REPEAT('a', 2001)), (2, REPEAT('b', 2002)),"
                                           " (3, NULL), (4, REPEAT('d', 2004))");
    EXPECT_EQ(query("SELECT id, length(note), substr(note, 1, 1) FROM [ODBC;DSN=" + maria.name + ";UID=" + maria.user +
                    ";PWD=" + maria.password + "]." + table + " ORDER BY id"),
              "1|2001|a\n2|2002|b\n3|NULL|NULL\n4|2004|d");
    jet::testing::odbcExec(connection, "DROP TABLE " + table);
}

// The SQLite3 ODBC driver reports declared sizes that its values may exceed. (Connected by
// file: connected by data-source name, the driver leaves allocations behind once unloaded.)
TEST_F(OdbcTableTest, ReadsASqliteDataSourceWithoutCuttingValues) {
    TARNWICK_REQUIRE_SOURCE(lite, Server::Sqlite);
    (void)lite;
    const std::string source = "DRIVER=SQLite3;Database=" + tarnwick::testing::sqliteFile();
    jet::odbc::Connection connection(source);
    const std::string table = tarnwick::testing::uniqueName("jet_short");
    jet::testing::odbcExec(connection, "DROP TABLE IF EXISTS " + table);
    jet::testing::odbcExec(connection, "CREATE TABLE " + table + " (id INTEGER, code VARCHAR(3), price REAL)");
    // SQLite does not enforce the 3 of VARCHAR(3). The printf call repeats x 300 times, so a
    // buffer sized by the declared width would lose 297 characters.
    jet::testing::odbcExec(connection,
                           "INSERT INTO " + table + " VALUES (1, 'abc', 1.5), (2, printf('%.300c', 'x'), NULL)");
    EXPECT_EQ(query("SELECT id, length(code), price FROM [ODBC;" + source + "]." + table + " ORDER BY id"),
              "1|3|1.5\n2|300|NULL");
    // Leaves out price, so the insert must also work with only some of the table's columns.
    run("INSERT INTO [ODBC;" + source + "]." + table + " (id, code) VALUES (3, 'new')");
    EXPECT_EQ(jet::testing::odbcRows(connection, "SELECT code FROM " + table + " WHERE id = 3"), "new");
    jet::testing::odbcExec(connection, "DROP TABLE " + table);
}

// Empty texts and empty byte strings read through each kind of data source stay empty and
// Nulls stay Null: a statement on the application database tells them apart as the server does.
TEST_F(OdbcTableTest, EmptyValuesStayEmptyAndNullsStayNull) {
    // What differs between the servers: the name of the byte type and how an empty and a one-byte
    // value are written in their SQL.
    struct Case {
        Server server;
        const char* bytesType;
        const char* emptyBytes;
        const char* oneByte;
    };
    const Case cases[] = {{Server::Postgres, "bytea", "''::bytea", "'\\x01'::bytea"},
                          {Server::MariaDb, "varbinary(10)", "X''", "X'01'"},
                          {Server::Sqlite, "blob", "X''", "X'01'"}};
    for (const Case& c : cases) {
        TARNWICK_REQUIRE_SOURCE(source, c.server);
        SCOPED_TRACE(source.name);
        // SQLite by file, as above
        const std::string connectString = c.server == Server::Sqlite
                                              ? "DRIVER=SQLite3;Database=" + tarnwick::testing::sqliteFile()
                                              : source.odbcConnectionString();
        jet::odbc::Connection connection(connectString);
        const std::string table = tarnwick::testing::uniqueName("jet_empty");
        jet::testing::odbcExec(connection, "DROP TABLE IF EXISTS " + table);
        jet::testing::odbcExec(connection, "CREATE TABLE " + table + " (id INTEGER, txt VARCHAR(10), bin " +
                                               c.bytesType + ", stamp VARCHAR(30))");
        jet::testing::odbcExec(connection, "INSERT INTO " + table + " VALUES (1, '', " + c.emptyBytes +
                                               ", ''), (2, NULL, NULL, NULL), (3, 'x', " + c.oneByte + ", 'y')");
        // Ends with the table name, unlike odbcReference, so it can stand directly in a FROM or
        // INTO clause.
        const std::string reference =
            "[ODBC;" +
            (c.server == Server::Sqlite ? connectString
                                        : "DSN=" + source.name + ";UID=" + source.user + ";PWD=" + source.password) +
            "]." + table;
        // quote() prints an empty text as '' and a Null as NULL, which plain output could blur.
        // For the bytes, typeof and length do the same: blob with 0 against null with NULL.
        EXPECT_EQ(
            query("SELECT id, quote(txt), typeof(bin), length(bin), quote(stamp) FROM " + reference + " ORDER BY id"),
            "1|''|blob|0|''\n2|NULL|null|NULL|NULL\n3|'x'|blob|1|'y'");
        // Only row 1 matches. In row 2 the comparison with NULL is not true, and in row 3 the text
        // has one character.
        EXPECT_EQ(query("SELECT count(*) FROM " + reference + " WHERE txt = '' AND Len(txt) = 0"), "1");
        // and written back, they arrive empty
        run("INSERT INTO " + reference + " (id, txt, bin, stamp) VALUES (4, '', X'', '')");
        // The remote database evaluates the conditions itself, so an empty value stored as NULL
        // cannot be hidden by the way a driver reads it back.
        EXPECT_EQ(
            jet::testing::odbcRows(connection, "SELECT count(*) FROM " + table +
                                                   " WHERE id = 4 AND txt = '' AND bin IS NOT NULL AND stamp = ''"),
            "1");
        jet::testing::odbcExec(connection, "DROP TABLE " + table);
    }
}

// A join that probes a remote table by integer keys more than a thousand times reads the
// table once and answers the rest of the probes itself: the rows are those of the same join
// on a local copy (repeated and missing keys, NULLs, texts, bytes), and the server saw far
// fewer reads of the table than there were probes.
TEST_F(OdbcTableTest, ManyProbesByIntegerKeysReadTheRemoteTableOnce) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    jet::odbc::Connection connection(pg.odbcConnectionString());
    const std::string table = tarnwick::testing::uniqueName("jet_probed");
    jet::testing::odbcExec(connection, "DROP TABLE IF EXISTS " + table);
    jet::testing::odbcExec(connection,
                           "CREATE TABLE " + table + " (k integer, v varchar(20), b bytea, r double precision)");
    // Makes rows that can be told apart in each column. For i = 26 the hex text is 1a, stored as
    // the bytes 31 61, and r is 26 / 4.0 = 6.5; for i = 25 r is NULL.
    jet::testing::odbcExec(connection,
                           "INSERT INTO " + table +
                               " SELECT i, 'Grüße ' || i, decode(to_hex(i), 'escape'),"
                               " CASE WHEN i % 5 = 0 THEN NULL ELSE i / 4.0 END FROM generate_series(1, 1200) i");
    // Key 7 now has two rows, and both must come back for one probe. The row with a NULL key must
    // never join, not even with the NULL in wanted.
    jet::testing::odbcExec(connection,
                           "INSERT INTO " + table + " VALUES (7, 'seven again', NULL, 7), (NULL, 'no key', NULL, 0)");
    // With the index the server can answer a probe by key without reading the whole table; such
    // reads count in idx_scan, which is why both counters are added up below.
    jet::testing::odbcExec(connection, "CREATE INDEX " + table + "_k ON " + table + " (k)");
    // 1500 keys and one NULL. Keys 1201 to 1500 have no remote row, so missing keys are also
    // looked up after the first thousand probes.
    exec(db.get(),
         "CREATE TABLE wanted(k INTEGER); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
         " WHERE i < 1500) INSERT INTO wanted SELECT i FROM n; INSERT INTO wanted VALUES (NULL)");
    const std::string remote = odbcReference(pg) + table;
    // CROSS JOIN keeps the local table outside, so that the remote one is probed for each row.
    const auto joinedWith = [&](const std::string& other) {
        return query("SELECT w.k, p.v, hex(p.b), p.r FROM wanted w CROSS JOIN " + other +
                     " p WHERE p.k = w.k ORDER BY w.k, p.v");
    };
    const std::string probed = joinedWith(remote);
    // Keys 1 to 1200 give one row each and key 7 a second one, 1201 in all, with a newline between
    // rows but none at the end.
    EXPECT_EQ(std::count(probed.begin(), probed.end(), '\n'), 1200) << "1,201 rows";
    run("CREATE TABLE local_copy AS SELECT * FROM " + remote);
    // The two texts can be compared directly because ORDER BY w.k, p.v fixes the order, also
    // between the two rows of key 7.
    EXPECT_EQ(probed, joinedWith("local_copy"));

    db.reset();  // the remote session ends and hands its statistics in
    const std::string scans =
        "SELECT coalesce(seq_scan, 0) + coalesce(idx_scan, 0) FROM pg_stat_user_tables"
        " WHERE relname = '" +
        table + "'";
    int reads = 0;
    // PostgreSQL's statistics may appear with a delay, so they are asked for up to 100 times, a
    // tenth of a second apart, about ten seconds in all. The loop ends early once a thousand reads
    // are counted.
    for (int wait = 0; wait < 100 && reads < 1000; ++wait, usleep(100000))
        reads = std::stoi(jet::testing::odbcRows(connection, scans));
    EXPECT_GE(reads, 1000) << "the first thousand probes are the server's";
    // One read per key would already make 1500. The limit leaves room for the few reads of the
    // whole table, among them the one that made local_copy.
    EXPECT_LT(reads, 1500) << "the table was read once, not probed for every row";
    jet::testing::odbcExec(connection, "DROP TABLE " + table);
}

// The statements the engine runs on the application database: an alias file, a PostgreSQL
// table, a CSV file with its schema.ini section and an HTML table in one join.
class DistributedStatementTest : public OdbcTableTest {
protected:
    // Writes the local sources and builds the joined statement. pgReference must be set before the
    // call, because its text is copied into the statement here.
    void makeSources(const std::string& pgTable) {
        auto alias = jet::testing::openDatabase(aliasFile);
        exec(alias.get(),
             "CREATE TABLE stock(part_id INTEGER, depot TEXT); INSERT INTO stock VALUES "
             "(1,'north'),(2,'south'),(3,'north')");
        // The section is named after the data file and must lie in the same folder. It gives the
        // columns their names and types, so part_id and qty are compared as numbers in the joins
        // and the WHERE.
        folder.write("schema.ini",
                     "[orders.txt]\r\nColNameHeader = True\r\nCharacterSet = 1252\r\nFormat = CSVDelimited\r\n"
                     "Col1=part_id LONG Width 11\r\nCol2=qty LONG Width 11\r\nCol3=customer CHAR Width 20\r\n");
        folder.write("orders.txt", "part_id,qty,customer\r\n1,5,Ann\r\n3,2,Bob\r\n2,7,Cy\r\n");
        folder.write("depots.html",
                     "<html><body><table><caption>Depots</caption><tr><td>depot</td><td>city</td></tr>"
                     "<tr><td>north</td><td>Oslo</td></tr><tr><td>south</td><td>Rome</td></tr></table></body></html>");
        // In the reference # stands for the dot of the file name, as a dot would separate schema
        // and table. Each join leads to the next: Ann's order has part 1, which is bolt, stocked
        // in depot north, which is in Oslo.
        statement = "SELECT o.customer, p.name, o.qty, d.city FROM [Text;DATABASE=" + folder.str() +
                    "].[orders#TXT] o"
                    " INNER JOIN " +
                    pgReference + pgTable +
                    " p ON p.id = o.part_id"
                    " INNER JOIN [;DATABASE=" +
                    aliasFile +
                    ";].stock s ON s.part_id = p.id"
                    " INNER JOIN [HTML Import;DATABASE=" +
                    folder.str() +
                    "/depots.html].Depots d ON d.depot = s.depot"
                    " WHERE o.qty > 1 ORDER BY o.customer";
    }

    // Initialised from folder, a member of the base class and therefore already built.
    std::string aliasFile = (folder.path() / "alias.sqlite").string();
    std::string pgReference;
    std::string statement;
    // Ordered by customer, not by the order of lines in orders.txt, where Cy also comes last; the
    // NULLs and long texts of the remote table are not selected.
    const std::string expected = "Ann|bolt|5|Oslo\nBob|gear|2|Oslo\nCy|nut|7|Rome";
};

TEST_F(DistributedStatementTest, JoinsFourKindsOfSourceOnTheApplicationDatabase) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    PostgresTable table(pg, "jet_parts");
    pgReference = odbcReference(pg);
    makeSources(table.name());
    EXPECT_EQ(query(statement), expected);
    // The quantities are 5, 2 and 7, so the largest belongs to Cy. TOP is translated by the
    // resolver on the way, without a separate call to rewriteJetForms.
    EXPECT_EQ(
        query("SELECT TOP 1 o.customer FROM [Text;DATABASE=" + folder.str() + "].[orders#TXT] o ORDER BY o.qty DESC"),
        "Cy");
}

TEST_F(DistributedStatementTest, InsertSelectFromPostgresAppendsToATextFile) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    PostgresTable table(pg, "jet_export");
    pgReference = odbcReference(pg);
    makeSources(table.name());
    // Only bolt at 0.25 and nut at 0.10 cost less than 1; the row with id 100 costs exactly 1 and
    // stays out. Their quantities become 10 and 20.
    run("INSERT INTO [Text;DATABASE=" + folder.str() +
        "].[orders#TXT] (part_id, qty, customer) SELECT id, id * 10, name FROM " + pgReference + table.name() +
        " WHERE price < 1 ORDER BY id");
    // The earlier lines are unchanged and the new ones follow with the same CRLF ends.
    EXPECT_EQ(folder.read("orders.txt"),
              "part_id,qty,customer\r\n1,5,Ann\r\n3,2,Bob\r\n2,7,Cy\r\n1,10,bolt\r\n2,20,nut\r\n");
}

TEST_F(DistributedStatementTest, TheSameStatementRunsThroughTheSqliteOdbcDriver) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    PostgresTable table(pg, "jet_driver");
    pgReference = odbcReference(pg);
    makeSources(table.name());
    const std::string appFile = (folder.path() / "Zelk.mdb").string();
    // LoadExt makes the driver load the extension into its own SQLite connection; what the
    // fixture's db has loaded does not carry over to it.
    jet::odbc::Connection sqlite("DRIVER=SQLite3;Database=" + appFile + ";LoadExt=" + jet::extensionPath());
    {
        // Here the resolver gets a function that runs SQL instead of a database handle, since the
        // driver keeps its sqlite3 pointer to itself. The schemas are thus attached on the same
        // connection that later runs the statement.
        auto resolved =
            jet::resolveStatement([&](const std::string& sql) { jet::testing::odbcExec(sqlite, sql); }, statement);
        EXPECT_EQ(jet::testing::odbcRows(sqlite, resolved.sql), expected);
        // Comes after odbcRows has closed its statement, because SQLite refuses to detach a
        // database that a statement still reads. The count of 1 below shows that the schemas are
        // gone.
        resolved.guard.release();
    }
    EXPECT_EQ(jet::testing::odbcRows(sqlite, "SELECT count(*) FROM pragma_database_list"), "1");
    EXPECT_EQ(
        jet::testing::odbcRows(sqlite, jet::rewriteJetForms("SELECT Left(UCase('abc'), 2), IsNull(NULL), CLng(2.5)")),
        "AB|1|2");
}

// The native library's transfer writes rows into a text table of the application database
// through the SQLite3 ODBC driver: one prepared INSERT with parameters, executed per row.
TEST_F(DistributedStatementTest, ParameterisedInsertsThroughTheDriverAppendToATextFile) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    PostgresTable table(pg, "jet_params");
    pgReference = odbcReference(pg);
    makeSources(table.name());
    jet::odbc::Connection sqlite("DRIVER=SQLite3;Database=" + (folder.path() / "Zelk.mdb").string() +
                                 ";LoadExt=" + jet::extensionPath());
    auto resolved =
        jet::resolveStatement([&](const std::string& sql) { jet::testing::odbcExec(sqlite, sql); },
                              "INSERT INTO [Text;DATABASE=" + folder.str() + "].[orders#TXT] VALUES (?, ?, ?)");
    // Declared after resolved, so the prepared statement is closed before the guard lets go of the
    // schema it writes to, and both go before the connection.
    jet::odbc::Statement insert(sqlite);
    insert.check(SQLPrepare(insert.get(), reinterpret_cast<SQLCHAR*>(resolved.sql.data()), SQL_NTS), "prepare");
    // The driver keeps the addresses of these variables and reads them at each SQLExecute, so they
    // must stay in place until the last row is inserted.
    SQLINTEGER part = 0, qty = 0;
    char customer[32] = {};
    // SQL_NTS makes the driver look for the terminating zero, so the length need not be set again
    // for each text.
    SQLLEN customerLength = SQL_NTS;
    insert.check(SQLBindParameter(insert.get(), 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &part, 0, nullptr),
                 "bind");
    insert.check(SQLBindParameter(insert.get(), 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &qty, 0, nullptr),
                 "bind");
    // The column size of 31 is the room in customer without its terminating zero.
    insert.check(SQLBindParameter(insert.get(), 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 31, 0, customer,
                                  sizeof customer, &customerLength),
                 "bind");
    for (int i = 1; i <= 3; ++i) {
        part = i, qty = i * 100;
        // The comma inside the value forces the text file to put the field in quotes; without them
        // c1, x would read back as two columns.
        std::snprintf(customer, sizeof customer, "c%d, x", i);
        insert.check(SQLExecute(insert.get()), "insert a row");
    }
    EXPECT_EQ(folder.read("orders.txt"),
              "part_id,qty,customer\r\n1,5,Ann\r\n3,2,Bob\r\n2,7,Cy\r\n"
              "1,100,\"c1, x\"\r\n2,200,\"c2, x\"\r\n3,300,\"c3, x\"\r\n");
}

}  // namespace
