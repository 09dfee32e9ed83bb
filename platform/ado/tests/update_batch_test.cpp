#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "connection_sources.h"
#include "stamp_forms.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using ado::testing::Source;
using automation::Variant;

std::string tableText(ado::Connection& connection) {
    auto rows = connection.execute("SELECT id, name FROM person ORDER BY id");
    std::string text;
    for (; !rows->eof(); rows->moveNext())
        text += rows->fields()["id"].value().toString() + "=" + rows->fields()["name"].value().textOrEmpty() + ";";
    return text;
}

class UpdateBatchTest : public ::testing::TestWithParam<Source> {
protected:
    std::shared_ptr<ado::Connection> open(ado::testing::TestDatabase& db) {
        auto connection = db.connect();
        connection->execute("CREATE TABLE person (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(30))");
        connection->execute("INSERT INTO person (id, name) VALUES (1, 'ann'), (2, 'bob'), (3, 'cy')");
        return connection;
    }

    // Edits row 1, deletes row 2 and adds a row with the id given.
    static void changeRows(ado::Recordset& rows, std::int32_t newId) {
        rows.moveFirst();
        rows.fields()["name"].setValue(Variant("anna"));
        rows.update();
        rows.moveNext();
        rows.deleteRecord();
        rows.addNew();
        rows.fields()["id"].setValue(Variant(newId));
        rows.fields()["name"].setValue(Variant("dee"));
        rows.update();
    }
};

TEST_P(UpdateBatchTest, WritesEditedAddedAndDeletedRowsByKey) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = open(db);
    auto rows = connection->execute("SELECT id, name FROM person ORDER BY id");
    changeRows(*rows, 4);
    rows->updateBatch();
    EXPECT_TRUE(rows->pendingChanges().empty());
    EXPECT_EQ(tableText(*connection), "1=anna;3=cy;4=dee;");
}

TEST_P(UpdateBatchTest, OneRefusedRowRollsBackTheWholeBatch) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = open(db);
    auto rows = connection->execute("SELECT id, name FROM person ORDER BY id");
    changeRows(*rows, 3);  // the new row's key is taken
    EXPECT_THROW(rows->updateBatch(), automation::EngineError);
    EXPECT_GE(connection->errors().count(), 1u);
    EXPECT_EQ(tableText(*connection), "1=ann;2=bob;3=cy;");
    EXPECT_EQ(rows->pendingChanges().size(), 3u);  // nothing was accepted
}

TEST_P(UpdateBatchTest, RowChangedByAnotherSinceReadingIsRefused) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = open(db);
    auto rows = connection->execute("SELECT id, name FROM person ORDER BY id");
    connection->execute("DELETE FROM person WHERE id = 1");
    rows->moveFirst();
    rows->fields()["name"].setValue(Variant("late"));
    rows->update();
    rows->moveLast();
    rows->fields()["name"].setValue(Variant("kept?"));
    rows->update();
    EXPECT_THROW(rows->updateBatch(), automation::EngineError);
    EXPECT_EQ(tableText(*connection), "2=bob;3=cy;");
}

// With a primary key the row is found by its key alone: a change of another column since
// reading does not hide it.
TEST_P(UpdateBatchTest, DeleteFindsTheRowByItsKeyAlone) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = open(db);
    auto rows = connection->execute("SELECT id, name FROM person ORDER BY id");
    connection->execute("UPDATE person SET name = 'zed' WHERE id = 3");
    rows->moveLast();
    rows->deleteRecord();
    rows->updateBatch();
    EXPECT_EQ(tableText(*connection), "1=ann;2=bob;");
}

// The buffer pattern: a statement that selects no row collects new rows, sends them in
// batches and is read again to start the next batch empty.
TEST_P(UpdateBatchTest, RowsAddedToAnEmptySelectionAreSentAndRequeryEmptiesIt) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = open(db);
    // opened as Recordset.Open does it: the caller's recordset, filled on the connection
    auto buffer = ado::Recordset::create();
    buffer->setCursorType(ado::adOpenKeyset);
    buffer->setLockType(ado::adLockBatchOptimistic);
    ado::Command open;
    open.setActiveConnection(connection);
    open.setCommandText("select * from person where 1=2");
    open.openInto(buffer);
    ASSERT_EQ(buffer->state(), ado::adStateOpen);
    EXPECT_EQ(buffer->fields().count(), 2u);
    EXPECT_THROW(open.openInto(buffer), automation::EngineError);
    for (std::int32_t batch = 0; batch < 2; ++batch) {
        for (std::int32_t i = 0; i < 2; ++i) {
            buffer->addNew();
            buffer->fields()["id"].setValue(Variant(10 + batch * 2 + i));
            buffer->fields()["name"].setValue(Variant("n" + std::to_string(batch * 2 + i)));
            buffer->update();
        }
        buffer->updateBatch(ado::adAffectAll);
        buffer->requery();
        EXPECT_EQ(buffer->recordCount(), 0);
    }
    EXPECT_EQ(tableText(*connection), "1=ann;2=bob;3=cy;10=n0;11=n1;12=n2;13=n3;");
}

// A table keyed by a date-time in each form that other programs write: on SQLite written by the
// sqlite3 shell, as its text; on the servers as the moment.
std::shared_ptr<ado::Connection> openStamps(ado::testing::TestDatabase& db) {
    const std::vector<std::string>& forms = tarnwick::testing::storedStampForms();
    std::string rows;
    for (std::size_t i = 0; i < forms.size(); ++i)
        rows += std::string(i ? ", " : "") + "('" + forms[i] + "', 'row" + std::to_string(i) + "')";
    const bool sqlite = db.source() == Source::Desktop || db.source() == Source::OdbcSqlite;
    const std::string type = db.source() == Source::MariaDb ? "DATETIME(6)" : "TIMESTAMP";
    const std::string create = "CREATE TABLE stamp (at " + type + " NOT NULL PRIMARY KEY, name VARCHAR(20))";
    const std::string insert = "INSERT INTO stamp (at, name) VALUES " + rows;
    if (sqlite) {
        EXPECT_TRUE(tarnwick::testing::runSqliteShell(db.file(), create + ";\n" + insert + ";\n"));
        return db.connect();
    }
    auto connection = db.connect();
    connection->execute(create);
    connection->execute(insert);
    return connection;
}

// The rows' names in order, each followed by ";".
std::string stampNames(ado::Connection& connection) {
    auto rows = connection.execute("SELECT name FROM stamp ORDER BY name");
    std::string text;
    for (; !rows->eof(); rows->moveNext()) text += rows->fields()["name"].value().textOrEmpty() + ";";
    return text;
}

std::string joined(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += name + ";";
    return text;
}

// A fresh read of the table, at the row of that name.
std::shared_ptr<ado::Recordset> readAtRow(ado::Connection& connection, const std::string& name) {
    auto rows = connection.execute("SELECT at, name FROM stamp");
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        if (rows->fields()["name"].value().textOrEmpty() == name) break;
    return rows;
}

// The key's moment finds its row whatever digits the file holds the fraction in, and no other
// row: on SQLite the condition is the range of the texts that read as the moment.
TEST_P(UpdateBatchTest, ADateTimeKeyFindsItsRowInEveryFractionForm) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = openStamps(db);
    const std::vector<std::string>& forms = tarnwick::testing::storedStampForms();
    std::set<std::string> names;
    for (std::size_t i = 0; i < forms.size(); ++i) names.insert("row" + std::to_string(i));
    for (std::size_t form = 0; form < forms.size(); ++form) {
        SCOPED_TRACE(forms[form]);
        auto rows = readAtRow(*connection, "row" + std::to_string(form));
        ASSERT_FALSE(rows->eof());
        rows->fields()["name"].setValue(Variant("edited" + std::to_string(form)));
        rows->update();
        ASSERT_NO_THROW(rows->updateBatch());
        names.erase("row" + std::to_string(form));
        names.insert("edited" + std::to_string(form));
        EXPECT_EQ(stampNames(*connection), joined(names));
    }
    for (std::size_t form = 0; form < forms.size(); ++form) {
        SCOPED_TRACE(forms[form]);
        auto rows = readAtRow(*connection, "edited" + std::to_string(form));
        ASSERT_FALSE(rows->eof());
        rows->deleteRecord();
        ASSERT_NO_THROW(rows->updateBatch());
        names.erase("edited" + std::to_string(form));
        EXPECT_EQ(stampNames(*connection), joined(names));
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, UpdateBatchTest,
                         ::testing::Values(Source::Desktop, Source::OdbcSqlite, Source::Postgres, Source::MariaDb),
                         [](const auto& info) { return ado::testing::sourceName(info.param); });

}  // namespace
