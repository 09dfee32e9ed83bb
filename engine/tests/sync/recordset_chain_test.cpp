// The recordset chain reads a query's rows for the keys of a key table (a SQLite file) on
// SQLite, PostgreSQL and MariaDB: batches of ten keys or one, fixed conditions for columns of
// one value, keys grouped by their leading columns, and what it gives at its ends.

#include "sync_test_support.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "sync/recordset_chain.h"

#include <gtest/gtest.h>

namespace {

using zelk::RecordsetChain;
using zelk::test_support::Rows;
using zelk::test_support::SyncFixture;
using zelk::test_support::uniqueName;

// A test makes a query table on the engine under test and a key table in the SQLite file, opens
// the chain over both and walks it to the end. The ids that come out show which keys matched, the
// rewritten statement shows how the keys became conditions, and executions() shows how many reads
// they took.
class RecordsetChainTest : public SyncFixture {
protected:
    // (g integer, id integer, code varchar(10), v varchar(10)): ids 1 to 40 but 26 to 30, g 7.
    std::string queryTable(ado::Connection& server, const std::string& alias) {
        const std::string name = uniqueName("tw_chain_q");
        std::vector<std::string> rows;
        // Odd ids get the code a, even ids it's, with the quote doubled for SQL: id 2 becomes 7,
        // 2, 'it''s', 'v2'. The gap from 26 to 30 leaves 35 rows and gives the tests keys that
        // match nothing.
        for (int id = 1; id <= 40; ++id)
            if (id < 26 || id > 30)
                rows.push_back("7, " + std::to_string(id) + ", '" + (id % 2 ? "a" : "it''s") + "', 'v" +
                               std::to_string(id) + "'");
        createTable(server, alias, name, "g integer, id integer, code varchar(10), v varchar(10)", rows);
        return name;
    }

    std::string keyTable(const std::string& columns, const std::vector<std::string>& rows) {
        // One test makes several key tables under this prefix, and the counter keeps their names
        // apart.
        const std::string name = uniqueName("tw_chain_k") + std::to_string(++keyTables_);
        createTable(*liteServer_, "lite", name, columns, rows);
        return name;
    }

    // Every row the chain gives, walked with its MoveNext: the values of id and v.
    static Rows walk(RecordsetChain& chain, std::shared_ptr<ado::Recordset> rows) {
        Rows seen;
        // The chain's own move is used and not the recordset's: at the end of one batch it goes on
        // to the next, so this loop sees the rows of all executions as one sequence. A null
        // recordset gives no rows.
        while (rows && !rows->eof()) {
            // Read by name, because the tests select the columns in different orders.
            seen.push_back({rows->fields()["id"].value().textOrEmpty(), rows->fields()["v"].value().textOrEmpty()});
            chain.MakeRecordsetMoveNext(rows);
        }
        if (rows) {
            chain.MakeRecordsetMoveNext(rows);  // at its end nothing happens
            EXPECT_TRUE(rows->eof());
        }
        return seen;
    }

    static std::vector<std::string> ids(const Rows& rows) {
        std::vector<std::string> list;
        for (const auto& row : rows) list.push_back(*row[0]);
        return list;
    }

    // Raised before it is used, so the first key table of a test ends in 1. Each test has a
    // fixture object of its own and starts again from 0.
    int keyTables_ = 0;
};

TEST_F(RecordsetChainTest, BatchesOfTenOrOneKeyOnEveryEngine) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    std::vector<std::string> keys;
    for (int id = 6; id <= 30; ++id) keys.push_back(std::to_string(id));  // 25 keys, 26 to 30 unmatched
    const std::string table = keyTable("id integer", keys);
    std::vector<std::string> expected;
    // Keys 26 to 30 have no row in the query table, so 20 of the 25 keys give one.
    for (int id = 6; id <= 25; ++id) expected.push_back(std::to_string(id));

    for (const auto& side : engines()) {
        SCOPED_TRACE(side.alias);
        const std::string query = "SELECT id, v, g FROM " + queryTable(*side.server, side.alias);
        // The server belongs to the fixture. The empty deleter lets the chain hold a shared_ptr to
        // it without closing it when the last copy goes.
        const std::shared_ptr<ado::Connection> connection(side.server, [](ado::Connection*) {});
        for (const std::int32_t single : {0, 1}) {
            RecordsetChain chain;
            // OpenRecordset writes the key conditions into the statement it is given, so each
            // round starts from a fresh copy of the query.
            std::string statement = query;
            const auto first = chain.OpenRecordset(statement, table, liteServer_, connection, single,
                                                   {" ORDER BY id", " ORDER BY id"});
            // The list has one place for each key of a batch: a single marker when one key is read
            // at a time, otherwise ten, even though the last batch has only five keys.
            EXPECT_EQ(statement,
                      query + " WHERE (id IN (" + (single ? "?" : "?, ?, ?, ?, ?, ?, ?, ?, ?, ?") + ")) ORDER BY id");
            EXPECT_EQ(ids(walk(chain, first)), expected);
            // Ten keys: 6-15, 16-25, 26-30 (the last repeated in the places left). One key: 25
            // executions, the five without rows passed over.
            EXPECT_EQ(chain.executions(), single ? 25 : 3);
        }
    }
}

TEST_F(RecordsetChainTest, ColumnsOfOneValueBecomeFixedConditions) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    for (const auto& side : engines()) {
        SCOPED_TRACE(side.alias);
        const std::string table = queryTable(*side.server, side.alias);
        // The query brings a condition of its own, so the key conditions have to be joined to it
        // with AND and not open a second WHERE.
        const std::string query = "SELECT g, id, code, v FROM " + table + " WHERE v <> 'v3'";
        const std::shared_ptr<ado::Connection> connection(side.server, [](ado::Connection*) {});
        {
            SCOPED_TRACE("a constant number before a varying column; the query's own WHERE");
            RecordsetChain chain;
            std::string statement = query;
            // g is 7 in every key row and becomes a fixed condition; the three ids vary and share
            // one list, hence one execution. Id 3 is a key, but the query's own condition on v
            // drops its row, which leaves 1 and 4.
            const auto first =
                chain.OpenRecordset(statement, keyTable("g integer, id integer", {"7, 1", "7, 3", "7, 4"}), liteServer_,
                                    connection, 0, {" ORDER BY id", " ORDER BY id"});
            EXPECT_NE(statement.find(" WHERE v <> 'v3' AND (g=? ) AND (id IN (?,"), std::string::npos) << statement;
            EXPECT_EQ(ids(walk(chain, first)), (std::vector<std::string>{"1", "4"}));
            EXPECT_EQ(chain.executions(), 1);
        }
        {
            // MariaDB reads a backslash in a literal as an escape: written into the statement,
            // this key ended the literal early and the statement failed
            SCOPED_TRACE("a constant text holding a backslash and a quote, bound: no such row, no failure");
            RecordsetChain chain;
            std::string statement = "SELECT id, code, v FROM " + table;
            // The C++ text 'a\\''b' reaches SQLite as 'a\''b' and is stored as a, a backslash, a
            // quote and b. No row of the query table has that code.
            const auto first =
                chain.OpenRecordset(statement, keyTable("id integer, code varchar(10)", {"5, 'a\\''b'", "9, 'a\\''b'"}),
                                    liteServer_, connection, 1, {" ORDER BY id", " ORDER BY id"});
            EXPECT_NE(statement.find("(code=? ) AND (id IN (?))"), std::string::npos) << statement;
            EXPECT_EQ(ids(walk(chain, first)), std::vector<std::string>{});
        }
        {
            SCOPED_TRACE("a constant text holding a quote after a varying column");
            RecordsetChain chain;
            std::string statement = "SELECT id, code, v FROM " + table;
            // Ids 2 and 8 are even and so have the code it's. The fixed condition is written ahead
            // of the list although code is the second column of the key table.
            const auto first =
                chain.OpenRecordset(statement, keyTable("id integer, code varchar(10)", {"2, 'it''s'", "8, 'it''s'"}),
                                    liteServer_, connection, 1, {" ORDER BY id", " ORDER BY id"});
            EXPECT_NE(statement.find("(code=? ) AND (id IN (?))"), std::string::npos) << statement;
            EXPECT_EQ(ids(walk(chain, first)), (std::vector<std::string>{"2", "8"}));
        }
        {
            SCOPED_TRACE("every column of one value: the fixed conditions alone, once");
            RecordsetChain chain;
            std::string statement = query;
            // With a single key row both columns have one value, so no column is left for a list
            // and nothing needs repeating. The order texts are left out here.
            const auto first = chain.OpenRecordset(statement, keyTable("g integer, id integer", {"7, 12"}), liteServer_,
                                                   connection, 0);
            EXPECT_EQ(ids(walk(chain, first)), (std::vector<std::string>{"12"}));
            EXPECT_EQ(chain.executions(), 1);
        }
    }
}

TEST_F(RecordsetChainTest, KeysWithTheSameLeadingValuesShareAnExecution) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    for (const auto& side : engines()) {
        SCOPED_TRACE(side.alias);
        const std::string query = "SELECT code, id, v FROM " + queryTable(*side.server, side.alias);
        const std::shared_ptr<ado::Connection> connection(side.server, [](ado::Connection*) {});
        RecordsetChain chain;
        std::string statement = query;
        // Code has two values here, so it is not fixed for the whole table; it is bound anew for
        // each group of ids. The key 'a', 4 finds nothing because id 4 has the code it's, so 4
        // appears once, from the second group.
        const auto first = chain.OpenRecordset(
            statement,
            keyTable("code varchar(10), id integer", {"'a', 1", "'a', 3", "'a', 4", "'it''s', 2", "'it''s', 4"}),
            liteServer_, connection, 0, {" ORDER BY code, id", " ORDER BY code, id"});
        // The leading column is compared with a single marker and only the last column gets a
        // list, so one execution can never mix ids of two codes.
        EXPECT_NE(statement.find("(code=? ) AND (id IN (?, "), std::string::npos) << statement;
        EXPECT_EQ(ids(walk(chain, first)), (std::vector<std::string>{"1", "3", "2", "4"}));
        EXPECT_EQ(chain.executions(), 2);  // one for "a", one for "it's"
    }
}

TEST_F(RecordsetChainTest, AKeyTableWithoutRowsGivesNoRecordset) {
    RecordsetChain chain;
    const std::string query = "SELECT id, v FROM " + queryTable(*liteServer_, "lite");
    std::string statement = query;
    // Without keys there is nothing to read, and the answer is a null recordset and not an empty
    // one, so callers have to test the pointer before they ask for eof.
    EXPECT_EQ(chain.OpenRecordset(statement, keyTable("id integer", {}), liteServer_, liteServer_, 0), nullptr);
    // The columns of the query, id and v, are known even though no recordset was given.
    EXPECT_EQ(chain.fields().size(), 2u);

    std::string bad = "SELECT id, v FROM no_such_table";
    // A failing query raises, so a null result is not how an error is told. The key table has a
    // row here, unlike the one above.
    EXPECT_THROW(chain.OpenRecordset(bad, keyTable("id integer", {"1"}), liteServer_, liteServer_, 0),
                 automation::EngineError);
}

}  // namespace
