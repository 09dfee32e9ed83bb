// Table and column names that carry SQL of their own, given to every engine method that takes
// a name: each is refused as an invalid object name before anything runs, and the canary table
// beside them stays on every database.

#include "export_test_support.h"
#include "sync_test_support.h"

#include "ado/recordset.h"
#include "sqltext/identifiers.h"
#include "sync/sync_definition.h"
#include "zelk/engine_errors.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

using zelk::test_support::EngineFixture;
using zelk::test_support::Server;

// Each test runs once per server. fixture_ is declared before engine_ because it makes the engine,
// and so it also outlives it on destruction.
class HostileNames : public ::testing::TestWithParam<Server> {
protected:
    EngineFixture fixture_;
    std::shared_ptr<zelk::Tarnwick> engine_ = fixture_.makeEngine();
};

// A recordset in memory with one row, id = 1, made without a connection. The field has to be
// appended before open(), and update() is what stores the new row.
std::shared_ptr<ado::Recordset> oneRow() {
    auto rst = ado::Recordset::create();
    rst->fields().append("id", ado::adInteger, 4, ado::adFldMayBeNull);
    rst->open();
    rst->addNew();
    rst->fields().item(0).setValue(automation::Variant(std::int32_t{1}));
    rst->update();
    return rst;
}

// The ways a name can end the statement it is written into and start another.
std::vector<std::string> hostileTables(const std::string& canary) {
    return {canary + "2 (x int); drop table " + canary + "; --",
            "t; drop table " + canary,
            "t where 1=0; drop table " + canary,
            "\"t\"; drop table " + canary + "; --",
            "`t`; drop table " + canary + "; #",
            "t\ndrop table " + canary,
            "t/**/;drop/**/table/**/" + canary};
}

TEST_P(HostileNames, EveryMethodThatTakesANameRefusesSqlInIt) {
    TARNWICK_REQUIRE_SOURCE(source, GetParam());
    auto connection = zelk::test_support::aliasTestDatabase(*engine_, source, "db");
    // Both aliases are opened on the same source, so a table made through connection can be named
    // as [db] or [other].
    zelk::test_support::aliasTestDatabase(*engine_, source, "other");
    const std::string canary = zelk::test_support::uniqueName("tw_canary");
    const std::string good = zelk::test_support::uniqueName("tw_good");
    connection->execute("create table " + canary + " (id int)", nullptr, ado::adExecuteNoRecords);
    connection->execute("create table " + good + " (id int, v int)", nullptr, ado::adExecuteNoRecords);
    // The single row lets a count tell an untouched canary from one that was dropped or emptied.
    connection->execute("insert into " + canary + " values (1)", nullptr, ado::adExecuteNoRecords);
    const std::string drop = "drop table " + canary;
    const std::string goodTable = "[db]." + good;
    const std::string otherTable = "[other]." + good;

    // The alias in front is a real one, so that only the table part can be the reason for a
    // refusal.
    std::vector<std::string> tables;
    for (const auto& hostile : hostileTables(canary)) tables.push_back("[db]." + hostile);
    // These stand inside the parentheses of a definition. The first completes a select of its own
    // before the drop; the third brings a comma and parentheses, which also break up the column
    // list.
    const std::vector<std::string> columns = {"v from " + good + "; " + drop + "; --", "v; " + drop,
                                              "id, (select 1); " + drop};

    using Call = std::function<void()>;
    // The calls are collected first and run in one loop below, so each gets the same checks. A
    // closure copies its table or column, while the recordset, counters and texts are shared by
    // reference and must live until that loop has ended.
    std::vector<std::pair<std::string, Call>> calls;
    std::shared_ptr<ado::Recordset> rows;
    std::string text;
    std::int32_t task = zelk::kTaskInsert;
    std::int32_t updated = 0, inserted = 0, deleted = 0;
    std::vector<std::string> rules{"id > 0"};
    std::vector<std::string> messages{"bad"};
    for (const auto& table : tables) {
        calls.emplace_back("SaveRecordsetToTable " + table, [&, table] {
            auto rst = oneRow();
            engine_->SaveRecordsetToTable(rst, table, text);
        });
        calls.emplace_back("CreateTableAs " + table, [&, table] {
            std::string query = "select * from " + goodTable;
            engine_->CreateTableAs(table, query, nullptr);
        });
        calls.emplace_back("DropTable " + table, [&, table] { engine_->DropTable(table); });
        calls.emplace_back("DeleteTable " + table, [&, table] { engine_->DeleteTable(table); });
        calls.emplace_back("GetTableColumns " + table, [&, table] {
            // The captured copy is const in the lambda, so a local string is passed that the
            // method may change.
            std::string name = table;
            engine_->GetTableColumns(name);
        });
        calls.emplace_back("GetTablePrimaryKey " + table, [&, table] {
            std::string name = table;
            engine_->GetTablePrimaryKey(name);
        });
        calls.emplace_back("TransferData " + table, [&, table] {
            engine_->TransferData(goodTable + "(*id, v)", table + "(*id, v)", task, updated, inserted, deleted);
        });
        // The name is tried as source as well as target, because each definition is a separate way
        // in.
        calls.emplace_back("TransferData source " + table, [&, table] {
            engine_->TransferData(table + "(*id, v)", goodTable + "(*id, v)", task, updated, inserted, deleted);
        });
        calls.emplace_back("RelocateData " + table, [&, table] {
            engine_->RelocateData(goodTable + "(*id, v)", table + "(*id, v)", updated, inserted, deleted);
        });
        calls.emplace_back("CompareData " + table,
                           [&, table] { engine_->CompareData(goodTable + "(*id, v)", table + "(*id, v)"); });
        calls.emplace_back("ClearData " + table, [&, table] {
            std::int32_t clear = zelk::kClearTargetExtra;
            engine_->ClearData(goodTable + "(*id, v)", table + "(*id, v)", clear);
        });
        calls.emplace_back("CheckUniqueness " + table, [&, table] { engine_->CheckUniqueness(table + "(id)", rows); });
        calls.emplace_back("CheckKeyMapping " + table, [&, table] {
            std::string fk = goodTable + "(id)";
            std::string pk = table + "(id)";
            engine_->CheckKeyMapping(fk, rows, pk, "", "", "", "");
        });
        calls.emplace_back("Validate " + table, [&, table] {
            std::string keys = "id";
            engine_->Validate(table, keys, rules, messages, text);
        });
        calls.emplace_back("Validate2 " + table, [&, table] {
            std::string name = table;
            std::string keys = "id";
            engine_->Validate2(name, keys, rules, text);
        });
    }
    // Here the tables are good ones and the SQL sits in a column or key list; TransferData gets it
    // on the source side and CompareData on the target side.
    for (const auto& column : columns) {
        calls.emplace_back("TransferData column " + column, [&, column] {
            engine_->TransferData(goodTable + "(*id, " + column + ")", otherTable + "(*id, v)", task, updated, inserted,
                                  deleted);
        });
        calls.emplace_back("CompareData column " + column, [&, column] {
            engine_->CompareData(goodTable + "(*id, v)", otherTable + "(*" + column + ", v)");
        });
        calls.emplace_back("CheckUniqueness column " + column,
                           [&, column] { engine_->CheckUniqueness(goodTable + "(" + column + ")", rows); });
        calls.emplace_back("Validate column " + column, [&, column] {
            std::string keys = column;
            engine_->Validate(goodTable, keys, rules, messages, text);
        });
    }

    for (const auto& [what, call] : calls) {
        const auto error = zelk::test_support::raisedError(call);
        // An accepted name ends the test at once, because its SQL may have run and later results
        // would mean nothing.
        ASSERT_TRUE(error) << what << ": accepted";
        // An invalid object name, or a definition whose parts the name has broken up.
        const std::vector<std::int32_t> refusals = {zelk::EngineErrorNumber(24), zelk::EngineErrorNumber(29),
                                                    zelk::EngineErrorNumber(30), zelk::EngineErrorNumber(41)};
        // Code 30 reports differing column counts: the comma in "id, (select 1); ..." can add a
        // column on one side only.
        EXPECT_NE(std::find(refusals.begin(), refusals.end(), error->number()), refusals.end())
            << what << ": " << error->description();
        // The count runs after each call, so a loss is noticed right at the call that caused it.
        // If the table is gone, the query itself fails.
        auto left = connection->execute("select count(*) from " + canary);
        ASSERT_EQ(left->fields().item(0).value().toInt64(), 1) << what;
        left->close();
    }
    connection->execute("drop table " + canary, nullptr, ado::adExecuteNoRecords);
    connection->execute("drop table " + good, nullptr, ado::adExecuteNoRecords);
}

// Quoted names of every form a dialect writes still pass: they cannot leave their quotes.
TEST_P(HostileNames, QuotedNamesStillWork) {
    TARNWICK_REQUIRE_SOURCE(source, GetParam());
    auto connection = zelk::test_support::aliasTestDatabase(*engine_, source, "db");
    const std::string table = zelk::test_support::uniqueName("tw_quoted");
    // MariaDB quotes names with back quotes by default; the other two servers take double quotes.
    const char quote = GetParam() == Server::MariaDb ? '`' : '"';
    const std::string quoted = std::string(1, quote) + table + std::string(1, quote);
    auto rst = oneRow();
    std::string errmsg;
    ASSERT_TRUE(engine_->SaveRecordsetToTable(rst, "[db]." + quoted, errmsg)) << errmsg;
    EXPECT_TRUE(engine_->DropTable("[db]." + quoted));
}

// Names with a blank and with a double quote, written in the dialect's own quotes (a
// back-quoted name may hold a double quote): read, exported and transferred like any other.
TEST_P(HostileNames, NamesWithBlanksAndQuotesAreReadExportedAndTransferred) {
    TARNWICK_REQUIRE_SOURCE(source, GetParam());
    auto connection = zelk::test_support::aliasTestDatabase(*engine_, source, "db");
    zelk::test_support::aliasTestDatabase(*engine_, source, "other");
    const std::string quote = GetParam() == Server::MariaDb ? "`" : "\"";
    const std::string folder = tarnwick::testing::makeTempFolder("quoted_names");
    // The second stem holds the quote character of Sqlite and Postgres itself, so quoteName has to
    // keep it inside the name; between back quotes it is an ordinary character.
    for (const std::string stem : {"order details", "a\"b"}) {
        SCOPED_TRACE(stem);
        const std::string from = sqltext::quoteName(zelk::test_support::uniqueName(stem), quote);
        const std::string to = sqltext::quoteName(zelk::test_support::uniqueName(stem + "_copy"), quote);
        for (const std::string& table : {from, to}) {
            connection->execute("drop table if exists " + table, nullptr, ado::adExecuteNoRecords);
            connection->execute("create table " + table + " (id int primary key, v varchar(10))", nullptr,
                                ado::adExecuteNoRecords);
        }
        connection->execute("insert into " + from + " values (1, 'x'), (2, 'y')", nullptr, ado::adExecuteNoRecords);

        // The alias before select chooses the connection; the rest is the query for that server.
        std::string query = "[db].select id, v from " + from + " order by id";
        std::shared_ptr<ado::Recordset> rows = engine_->SQLRead(query);
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->recordCount(), 2);
        const std::string file = folder + "/rows.txt";
        // The .txt ending chooses the text format. Both stems write the same rows.txt, so the
        // second pass also replaces an existing file.
        ASSERT_TRUE(engine_->SaveRecordsetToFile(rows, file, ""));
        std::ifstream written(file);
        const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
        // The field names id and v hold no "y", so finding it shows that the second row's value
        // was written.
        EXPECT_NE(text.find("y"), std::string::npos) << text;

        std::int32_t task = zelk::kTaskInsert;
        std::int32_t updated = 0, inserted = 0, deleted = 0;
        // The target is empty, so the insert task has to add both rows, and the count read from
        // the table checks the reported number.
        engine_->TransferData("[db]." + from + "(*id, v)", "[other]." + to + "(*id, v)", task, updated, inserted,
                              deleted);
        EXPECT_EQ(inserted, 2);
        auto copied = connection->execute("select count(*) from " + to);
        EXPECT_EQ(copied->fields().item(0).value().toInt64(), 2);
        copied->close();
        for (const std::string& table : {from, to})
            connection->execute("drop table " + table, nullptr, ado::adExecuteNoRecords);
    }
}

// The generator puts the server's name into the test name, so a failure tells the database.
INSTANTIATE_TEST_SUITE_P(Databases, HostileNames, ::testing::Values(Server::Sqlite, Server::Postgres, Server::MariaDb),
                         [](const auto& info) { return tarnwick::testing::serverName(info.param); });

}  // namespace
