// A desktop database open through the SQLite3 ODBC driver (as an alias's native connection
// keeps it) and through JetDB at once.

#include "core/catalogues/jet_db.h"

#include "jet_fixture.h"

#include "ado/connection.h"
#include "ado/recordset.h"

namespace tarnwick {
namespace {

class JetSharedFileTest : public testing::JetFileFixture {};

TEST_F(JetSharedFileTest, WritesAreSeenBothWaysWithoutLocking) {
    const std::string path = makeFile(
        "shared.db", {"CREATE TABLE items (id INTEGER PRIMARY KEY, v TEXT)", "INSERT INTO items (v) VALUES ('one')"});
    auto odbc = ado::Connection::create();
    odbc->open("DRIVER=SQLite3;Database=" + path);
    JetDB jdb;
    std::string msg;
    ASSERT_TRUE(jdb.DbOpen(path, msg)) << msg;

    auto held = jdb.SQLRead("SELECT * FROM items", msg);  // a copy holds no lock on the file
    ASSERT_NE(held, nullptr) << msg;
    odbc->execute("INSERT INTO items (v) VALUES ('two')");
    odbc->execute("CREATE TABLE added (x INTEGER NOT NULL)");
    auto rows = jdb.SQLRead("SELECT count(*) AS n FROM items", msg);
    ASSERT_NE(rows, nullptr) << msg;
    EXPECT_EQ(rows->fields()["n"].value().toInt32(), 2);
    auto tables = jdb.GetTableList(msg);
    ASSERT_NE(tables, nullptr) << msg;
    EXPECT_EQ(tables->count(), 2u);
    auto columns = jdb.GetColumns("added", msg);
    ASSERT_NE(columns, nullptr) << msg;

    jdb.database()->execute("INSERT INTO items (v) VALUES ('three')");
    EXPECT_EQ(odbc->execute("SELECT count(*) AS n FROM items")->fields()["n"].value().toInt32(), 3);
    odbc->execute("DROP TABLE added");
    EXPECT_EQ(jdb.GetColumns("added", msg), nullptr);
    EXPECT_EQ(msg, "Cannot find added");
    odbc->close();
}

}  // namespace
}  // namespace tarnwick
