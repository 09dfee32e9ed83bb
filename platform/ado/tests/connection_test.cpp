/*
 * Runs connections against real data sources, from opening through statements, transactions,
 * properties and errors to large values. The ConnectionTest cases run once for each source, and
 * each creates its own database, so they share no tables and need no order. The later tests cover
 * failing opens, which need no server, and a column type tried on PostgreSQL alone.
 */
#include "ado/connection.h"
#include "ado/recordset.h"
#include "connection_sources.h"

#include "ado/command.h"
#include "automation/vb_text.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using ado::testing::Source;
using automation::Variant;

class ConnectionTest : public ::testing::TestWithParam<Source> {};

TEST_P(ConnectionTest, ExecuteCountsRecordsAndReturnsRows) {
    // The macro has to stand in the test body itself, since it returns from the test when the
    // server is missing. It also has to come before the connection: locals go in reverse order, so
    // this handle is released before the database is dropped.
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    std::int64_t affected = 0;
    connection->execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20))", &affected);
    connection->execute("INSERT INTO t (id, name) VALUES (1, 'a')", &affected);
    EXPECT_EQ(affected, 1);
    connection->execute("INSERT INTO t (id, name) VALUES (2, 'b')");
    // Without a WHERE the update touches both rows, hence 2. A statement that yields no rows still
    // returns a recordset, a closed one, not null; the loop over nextRecordset() in the next test
    // relies on that difference.
    auto closed = connection->execute("UPDATE t SET name = 'x'", &affected);
    EXPECT_EQ(affected, 2);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->state(), ado::adStateClosed);
    // The count must be overwritten with 0 when nothing matches; the 2 of the update would
    // otherwise still stand here.
    connection->execute("DELETE FROM t WHERE id = 99", &affected);
    EXPECT_EQ(affected, 0);

    auto rows = connection->execute("SELECT id, name FROM t ORDER BY id", &affected);
    ASSERT_EQ(rows->state(), ado::adStateOpen);
    EXPECT_EQ(rows->recordCount(), 2);
    EXPECT_EQ(rows->fields()[0].type(), ado::adInteger);
    EXPECT_EQ(rows->fields()["name"].value().toString(), "x");
    rows->moveNext();
    EXPECT_EQ(rows->fields()["id"].value().toInt32(), 2);
}

TEST_P(ConnectionTest, NextRecordsetWalksEveryResultOfOneExecution) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    connection->execute("CREATE TABLE t (v INTEGER)");
    const std::string batch =
        "INSERT INTO t (v) VALUES (1); INSERT INTO t (v) VALUES (2); "
        "SELECT v FROM t ORDER BY v; UPDATE t SET v = v + 1";
    std::int64_t affected = 0;
    // These sources end the test here: the whole batch must throw, so there are no results to
    // walk.
    if (GetParam() == Source::OdbcSqlite || GetParam() == Source::MariaDb) {
        // the SQLite3 ODBC driver refuses a batch outright, and MariaDB without the
        // multi-statement option does too
        EXPECT_THROW(connection->execute(batch), automation::EngineError);
        if (GetParam() == Source::OdbcSqlite) {
            EXPECT_EQ(connection->properties().item("Multiple Results").value.toInt32(), 0);
        }
        return;
    }
    auto result = connection->execute(batch, &affected);
    std::vector<std::string> seen;
    // Null marks the end of the results. Each step also refreshes affected, which is read only for
    // closed results, the ones that carry a count. The batch gives 1, 1, an open recordset of two
    // rows, then 2 for the update of both rows.
    while (result) {
        if (result->state() == ado::adStateOpen)
            seen.push_back("rows:" + std::to_string(result->recordCount()));
        else
            seen.push_back(std::to_string(affected) + " records affected.");
        result = result->nextRecordset(&affected);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1 records affected.", "1 records affected.", "rows:2",
                                              "2 records affected."}));
    EXPECT_EQ(connection->properties().item("Multiple Results").value.toInt32(), 1);
}

TEST_P(ConnectionTest, RollbackUndoesAndCommitKeeps) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    connection->execute("CREATE TABLE t (v INTEGER)");
    // The return value is the nesting level, 1 for the outermost transaction.
    EXPECT_EQ(connection->beginTrans(), 1);
    connection->execute("INSERT INTO t (v) VALUES (1)");
    connection->rollbackTrans();
    connection->beginTrans();
    connection->execute("INSERT INTO t (v) VALUES (2)");
    connection->commitTrans();
    // A second connection sees only what was committed. The row with 1 was rolled back, so the row
    // with 2 must be the only one.
    auto rows = db.connect()->execute("SELECT v FROM t");
    ASSERT_EQ(rows->recordCount(), 1);
    EXPECT_EQ(rows->fields()[0].value().toInt32(), 2);
    // The commit above ended the transaction, so another commit has nothing to act on and must
    // throw.
    EXPECT_THROW(connection->commitTrans(), automation::EngineError);
}

TEST_P(ConnectionTest, PropertiesAnswerByOleDbNamesWithoutRegardToCase) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    const auto& properties = connection->properties();
    // Indexed by the value of Source, so the names must keep the order of the enumerators, and a
    // new source needs its name here. The desktop provider answers ACCESS although its file is a
    // SQLite one.
    const char* names[] = {"ACCESS", "SQLite", "PostgreSQL", "MariaDB"};
    const char* dbms = names[static_cast<int>(GetParam())];
    EXPECT_EQ(properties.item("DBMS Name").value.toString(), dbms);
    EXPECT_EQ(properties.item("dbms name").value.toString(), dbms);
    EXPECT_FALSE(properties.item("DBMS Version").value.toString().empty());
    EXPECT_FALSE(properties.item("Read-Only Data Source").value.toBool());
    EXPECT_NO_THROW(properties.item("Catalog Term"));
    EXPECT_THROW(properties.item("No Such Property"), automation::EngineError);
    if (GetParam() == Source::Postgres) {
        EXPECT_EQ(connection->defaultDatabase(), properties.item("Current Catalog").value.toString());
        EXPECT_FALSE(connection->defaultDatabase().empty());
    }
    connection->close();
    EXPECT_THROW(connection->properties(), automation::EngineError);
}

TEST_P(ConnectionTest, StatementErrorKeepsTheDriversMessageInErrors) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    try {
        connection->execute("SELECT * FROM no_such_table");
        FAIL() << "no error";
    } catch (const automation::EngineError& e) {
        EXPECT_NE(e.description().find("no_such_table"), std::string::npos) << e.description();
    }
    // A driver may report several records for one failure, so the test asks for at least one and
    // looks for the table name in the first.
    ASSERT_GE(connection->errors().count(), 1u);
    EXPECT_NE(connection->errors().item(0).description.find("no_such_table"), std::string::npos);
    // The next statement that succeeds must empty the collection, so that old errors are not taken
    // for its own.
    connection->execute("SELECT 1 AS one");
    EXPECT_EQ(connection->errors().count(), 0u);
}

TEST_P(ConnectionTest, TenMegabyteTextAndBinaryMoveIntact) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    // MariaDB's BLOB stops at 64 KB just as its TEXT does, so it needs the long type for ten
    // megabytes.
    const char* binaryType = GetParam() == Source::Postgres  ? "BYTEA"
                             : GetParam() == Source::MariaDb ? "LONGBLOB"
                                                             : "BLOB";
    const char* textType = GetParam() == Source::MariaDb ? "LONGTEXT" : "TEXT";  // MariaDB's TEXT holds 64 KB
    connection->execute(std::string("CREATE TABLE big (id INTEGER NOT NULL PRIMARY KEY, body ") + textType +
                        ", image " + binaryType + ")");
    std::string text(10 * 1024 * 1024, '\0');
    // The three extra bytes keep the length off every multiple of the piece size, so the last
    // piece written below is a short one.
    automation::ByteArray bytes(10 * 1024 * 1024 + 3);
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    // As 7 and 256 share no factor, all 256 byte values occur, zero among them; a value cut at a
    // zero byte would show.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 % 256);
    // Two bytes replace two, so the length stays the same. Position 100 lies well inside the first
    // piece, so neither the 1 MB nor the 32 KB cuts split the character.
    text.replace(100, 2, "\xc3\xa9");  // a two-byte character inside

    ado::Command insert;
    insert.setActiveConnection(connection);
    insert.setCommandText("INSERT INTO big (id, body, image) VALUES (1, ?, ?)");
    auto textParameter = insert.createParameter("body", ado::adLongVarWChar, ado::adParamInput, 0);
    for (std::size_t at = 0; at < text.size(); at += 1 << 20)
        textParameter->appendChunk(Variant(text.substr(at, 1 << 20)));
    // The question marks are filled by position, so body must be appended before image.
    insert.parameters().append(textParameter);
    insert.parameters().append(
        insert.createParameter("image", ado::adLongVarBinary, ado::adParamInput, 0, Variant(bytes)));
    insert.execute();

    auto rows = connection->execute("SELECT id, body, image FROM big");
    EXPECT_EQ(rows->fields()["body"].value().toString(), text);
    EXPECT_EQ(rows->fields()["image"].value().toBytes(), bytes);
    // Pieces of 32 KB, as the blob readers take them.
    std::string pieces;
    auto& body = rows->fields()["body"];
    // Each getChunk() continues where the last one stopped and gives Null once the value is used
    // up. Ten megabytes in pieces of 32768 make 320 rounds.
    for (Variant piece = body.getChunk(32768); !piece.isNull(); piece = body.getChunk(32768))
        pieces += piece.toString();
    EXPECT_EQ(pieces.size(), text.size());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both ten-megabyte strings on a
    // failure.
    EXPECT_TRUE(pieces == text);

    // and back: a new row written piece by piece, sent by UpdateBatch
    rows->addNew();
    rows->fields()["id"].setValue(Variant(std::int32_t{2}));
    // This takes eleven pieces: ten of 1 MB and a last one of 3 bytes, which std::min cuts to the
    // end of the array.
    for (std::size_t at = 0; at < bytes.size(); at += 1 << 20) {
        auto end = std::min(bytes.size(), at + (1 << 20));
        rows->fields()["image"].appendChunk(Variant(automation::ByteArray(bytes.begin() + at, bytes.begin() + end)));
    }
    rows->fields()["body"].setValue(Variant(text));
    rows->update();
    rows->updateBatch();
    // A new query reads the row back from the database rather than from the recordset that wrote
    // it.
    auto second = connection->execute("SELECT body, image FROM big WHERE id = 2");
    EXPECT_TRUE(second->fields()["image"].value().toBytes() == bytes);
    EXPECT_TRUE(second->fields()["body"].value().toString() == text);
}

// Test names may hold only letters, digits and underscores, so a new Source needs its own case in
// sourceName(): the "?" it falls back to is not accepted.
INSTANTIATE_TEST_SUITE_P(Sources, ConnectionTest,
                         ::testing::Values(Source::Desktop, Source::OdbcSqlite, Source::Postgres, Source::MariaDb),
                         [](const auto& info) { return ado::testing::sourceName(info.param); });

TEST(ConnectionOpen, FailuresAreClearAndLeaveTheConnectionClosed) {
    struct Case {
        const char* text;
        const char* expected;  // a part of the description
    };
    // The cases fail at different stages: choosing the provider, finding the file, parsing the
    // string and, for the last, looking up the DSN.
    const Case cases[] = {
        {"Provider=SQLOLEDB;Data Source=server", "Provider cannot be found"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/no/such/folder/x.mdb",
         "Could not find file '/no/such/folder/x.mdb'"},
        {"Driver={Microsoft Access Driver (*.mdb)};DBQ=/no/such.mdb", "Could not find file"},
        {"DSN={unclosed", "Invalid connection string"},
        {"DSN=no_such_data_source_here", "Data source name not found"},
    };
    for (const auto& c : cases) {
        // A new connection for each case keeps the errors of one from being counted in the next.
        ado::Connection connection;
        try {
            connection.open(c.text);
            ADD_FAILURE() << c.text << " opened";
        } catch (const automation::EngineError& e) {
            EXPECT_NE(e.description().find(c.expected), std::string::npos) << c.text << ": " << e.description();
            // The assertion guards item(0) below, which needs at least one error.
            ASSERT_GE(connection.errors().count(), 1u) << c.text;
            EXPECT_EQ(connection.errors().item(0).description, e.description());
        }
        EXPECT_EQ(connection.state(), ado::adStateClosed) << c.text;
    }
}

TEST(ConnectionOpen, FileThatIsNoDatabaseIsRefused) {
    // The stream's own block closes it, so the text is on disk before the open. SQLite looks at a
    // file's header only when it first reads from it, so open() must read something to refuse this
    // file.
    auto path = tarnwick::testing::makeTempFolder("ado_") + "/notes.mdb";
    { std::ofstream(path) << "these are plain notes, long enough to be read as a header by SQLite......"; }
    ado::Connection connection;
    EXPECT_THROW(connection.open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path), automation::EngineError);
    EXPECT_EQ(connection.state(), ado::adStateClosed);
    ASSERT_EQ(connection.errors().count(), 1u);
    EXPECT_NE(connection.errors().item(0).description.find("not a database"), std::string::npos);
}

}  // namespace

// The uuid column must come back as text that automation::Variant can hand out, not as raw bytes.
TEST(PostgresTypes, UuidValuesReadAsText) {
    ADO_REQUIRE_DATABASE(db, Source::Postgres);
    auto connection = db.connect();
    connection->execute("CREATE TABLE ids (id uuid)");
    connection->execute("INSERT INTO ids VALUES ('a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11')");
    auto rows = connection->execute("SELECT id FROM ids");
    // The driver hands GUIDs over in upper case.
    EXPECT_TRUE(
        automation::equalsNoCase(rows->fields()["id"].value().toString(), "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"));
}
