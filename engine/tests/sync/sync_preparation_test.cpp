// Preparation of definition pairs against real tables: query sources copied into the
// application database, keys put first, filters prefixed, the key required, probes of long
// columns, and bad definitions refused with their messages before anything is written.

#include "sync_test_support.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "facade/tarnwick.h"
#include "sync/sync_preparation.h"
#include "zelk/engine_errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using zelk::test_support::Rows;
using zelk::test_support::SyncFixture;
using zelk::test_support::uniqueName;

// Holds the full error number, not the bare message code, because some cases below expect errors
// that come from the database instead of the engine.
struct Raised {
    std::int32_t number = 0;
    std::string description;
};

// Gives nullopt when the call returns normally; an exception that is no EngineError passes through
// to the test framework.
std::optional<Raised> raised(const std::function<void()>& call) {
    try {
        call();
    } catch (const automation::EngineError& error) {
        return Raised{error.number(), error.description()};
    }
    return std::nullopt;
}

class SyncPreparationTest : public SyncFixture {
protected:
    // Rewrites source and target in place with keys first and filters cut off. longColumns goes in
    // as the permission to have long columns and comes back as whether the operation has to deal
    // with them. The one engine of the fixture fills all three roles of the constructor.
    zelk::ParsedSyncPair prepare(std::string& source, std::string& target, bool& longColumns) {
        return zelk::SyncPreparation(*engine_, *engine_, *engine_).PrepareSyncDefinitions(source, target, longColumns);
    }

    // For calls that care only about the pair or the error: it works on its own copies of the
    // texts and allows no long columns. The inner call reaches the overload above because it
    // passes three arguments.
    zelk::ParsedSyncPair prepare(std::string source, std::string target) {
        bool longColumns = false;
        return prepare(source, target, longColumns);
    }
};

// The names on the two sides do not match, so position alone decides the pairs: code goes with
// name and label with the key id. The key then moves to the front on both sides, which turns the
// query's order code, label into label, code.
TEST_F(SyncPreparationTest, AQuerySourceIsCopiedAndPairedByPosition) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string table = uniqueName("tw_q");
    createTable(*pgServer_, "pg", table, "code integer, label varchar(20), x integer",
                {"1, 'one', 1", "2, 'two', 1", "3, 'three', 0"});
    const std::string target = uniqueName("tw_u");
    createTable(*mariaServer_, "maria", target, "name integer, id varchar(20)", {});

    // The same query in its two forms, with the alias in brackets before the table and with the
    // alias as a prefix of the whole text. Both must end in the same rewritten definitions.
    for (const std::string& query : {"select code, label from [pg]." + table + " where x = 1",
                                     "pg: select code, label from " + table + " where x = 1"}) {
        SCOPED_TRACE(query);
        std::string source = query;
        std::string targetText = "[maria]." + target + "(name, *id)";
        bool longColumns = false;
        const auto pair = prepare(source, targetText, longColumns);
        // rfind with position 0 tests for a prefix. The check is fatal because the expected texts
        // below are built from the copy's name.
        ASSERT_EQ(pair.tempTable.rfind("TEMP_", 0), 0u);
        const std::string copy = "[zelk_default_dbalias]." + pair.tempTable;
        // The query text has been replaced by an ordinary table definition that points at the copy
        // in the application database.
        EXPECT_EQ(source, copy + "(*label, code)");
        EXPECT_EQ(targetText, "[maria]." + target + "(*id, name)");
        EXPECT_EQ(pair.sourceTable, copy);
        EXPECT_EQ(pair.sourceColumns, (std::vector<std::string>{"label", "code"}));
        EXPECT_EQ(pair.targetColumns, (std::vector<std::string>{"id", "name"}));
        EXPECT_TRUE(pair.hasNonKey);
        // The row with x = 0 was dropped by the query's own condition, so the copy holds two of
        // the three rows.
        EXPECT_EQ(appDbRows("select code, label from " + pair.tempTable + " order by code"),
                  (Rows{{"1", "one"}, {"2", "two"}}));
    }

    // Result columns that are no plain names are quoted for the application database.
    std::string source = "select code as \"Order No\", label from [pg]." + table;
    // The key is already the first target column, so the order of the query's columns stays as it
    // is.
    std::string targetText = "[maria]." + target + "(*name, id)";
    bool longColumns = false;
    const auto pair = prepare(source, targetText, longColumns);
    EXPECT_EQ(pair.sourceColumns, (std::vector<std::string>{"\"Order No\"", "label"}));
    // This query has no condition, so all three rows of the table were copied.
    EXPECT_EQ(zelk::SyncPreparation(*engine_, *engine_, *engine_).CountTableRows(pair.sourceTable), 3);
}

TEST_F(SyncPreparationTest, TableSourcesGetTheirKeysFirstAndTheirFiltersPrefixed) {
    const std::string table = uniqueName("tw_t");
    createTable(*liteServer_, "lite", table, "id integer, name varchar(20), x integer", {"1, 'a', 6"});
    createTable(*liteServer_, "lite", table + "_b", "id integer, name varchar(20), x integer", {});
    std::string source = "[lite]." + table + "(name, *id, x) ON name > 'k' and x is not null";
    std::string target = "[LITE]." + table + "_b(name, *id, x) on x in (1, 2)";
    // Starts as true so that the check after the call proves it was set back: long columns were
    // allowed, but neither table has one.
    bool longColumns = true;
    const auto pair = prepare(source, target, longColumns);
    EXPECT_FALSE(longColumns);
    EXPECT_EQ(source, "[lite]." + table + "(*id, name, x)");
    EXPECT_EQ(target, "[LITE]." + table + "_b(*id, name, x)");
    // Source columns get the prefix "s." and target columns "t.", also after "and", while the
    // literal 'k' is left alone. The filters are gone from the definition texts and live in the
    // pair.
    EXPECT_EQ(pair.sourceFilter, "s.name > 'k' and s.x is not null");
    EXPECT_EQ(pair.targetFilter, "t.x in (1, 2)");
    EXPECT_EQ(pair.firstSourceKey, "id");
    // A table source is read where it is, so no temporary copy is made.
    EXPECT_TRUE(pair.tempTable.empty());

    // The source's own marker at a position that is no key of the target.
    EXPECT_EQ(raised([&] { prepare("[lite]." + table + "(*id, name)", "[lite]." + table + "_b(name, *id)"); })->number,
              zelk::EngineErrorNumber(31));
    // With no marker on either side there is no order to correct; the missing key itself is
    // refused, with message 58.
    EXPECT_EQ(raised([&] { prepare("[lite]." + table + "(id, name)", "[lite]." + table + "_b(id, name)"); })->number,
              zelk::EngineErrorNumber(58));
    EXPECT_EQ(
        raised([&] { prepare("[lite]." + table + "(*id, name, x)", "[lite]." + table + "_b(*id, name)"); })->number,
        zelk::EngineErrorNumber(30));
}

// Without permission a long column on either side is refused with 62. With it, a long target
// column is reported back, a long source column going into a plain target is not, and a long key
// is still refused with 66.
TEST_F(SyncPreparationTest, LongColumnsWhereTheOperationCannotMoveThem) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    struct Side {
        std::string alias;
        ado::Connection* server;
        std::string longType;
    };
    for (const Side& side : std::vector<Side>{{"lite", liteServer_.get(), "clob"},
                                              {"pg", pgServer_.get(), "text"},
                                              {"maria", mariaServer_.get(), "longtext"}}) {
        SCOPED_TRACE(side.alias);
        const std::string plain = uniqueName("tw_plain");
        const std::string withLong = uniqueName("tw_long");
        const std::string longKey = uniqueName("tw_longkey");
        createTable(*side.server, side.alias, plain, "id integer, v varchar(10)", {"1, 'a'"});
        createTable(*side.server, side.alias, withLong, "id integer, v " + side.longType, {"1, 'a'"});
        // The long-key table is created in the file alias for every side, so on the two servers
        // this case pairs tables of different engines.
        createTable(*liteServer_, "lite", longKey, "id clob, v varchar(10)", {});
        const std::string p = "[" + side.alias + "]." + plain + "(*id, v)";
        const std::string l = "[" + side.alias + "]." + withLong + "(*id, v)";
        const std::string k = "[lite]." + longKey + "(*id, v)";
        // Turns a run into one word: the message code if it was refused, otherwise the state in
        // which the flag came back. Source, target and mode are taken by value, so the rewriting
        // done by one call does not reach the next.
        const auto outcome = [&](std::string source, std::string target, bool mode) {
            const auto error = raised([&] { prepare(source, target, mode); });
            return error ? std::to_string(error->number - zelk::EngineErrorNumber(0)) : mode ? "long" : "plain";
        };
        EXPECT_EQ(outcome(p, p, false), "plain");
        EXPECT_EQ(outcome(l, p, false), "62");
        EXPECT_EQ(outcome(p, l, false), "62");
        EXPECT_EQ(outcome(p, l, true), "long");
        EXPECT_EQ(outcome(l, p, true), "plain");
        EXPECT_EQ(outcome(k, p, true), "66");
    }
}

// Covers missing tables and columns, broken filters and queries, an unknown alias (44), a table
// without alias (28) and a query with fewer columns than the target (30).
TEST_F(SyncPreparationTest, BadDefinitionsAreRefusedBeforeAnythingIsWritten) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string table = uniqueName("tw_ok");
    createTable(*pgServer_, "pg", table, "id integer, v varchar(10)", {"1, 'a'"});
    const std::string good = "[pg]." + table + "(*id, v)";
    struct Case {
        std::string source, target;
        std::int32_t number;  // 0: the database's own error (not one of the engine's long-column messages)
    };
    const std::vector<Case> cases = {
        {"[pg].tw_missing_table(*id, v)", good, 0},
        {good, "[pg]." + table + "(*id, missing_column)", 0},
        {good + " on v >>> 'a'", good, 0},
        {good + " on (v = 'a'", good, 0},
        {"[nowhere]." + table + "(*id, v)", good, zelk::EngineErrorNumber(44)},
        {table + "(*id, v)", good, zelk::EngineErrorNumber(28)},
        {"select id from [pg]." + table, good, zelk::EngineErrorNumber(30)},
        {"select id, v from [pg]." + table + " where", good, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " / " + c.target);
        const auto error = raised([&] { prepare(c.source, c.target); });
        // Fatal, because the lines below read the error.
        ASSERT_TRUE(error);
        // The database's own numbers differ between engines, so those cases only make sure that
        // the failure was not mistaken for a long-column refusal.
        if (c.number != 0)
            EXPECT_EQ(error->number, c.number) << error->description;
        else
            for (const std::int32_t longCode : {62, 64, 66})
                EXPECT_NE(error->number, zelk::EngineErrorNumber(longCode)) << error->description;
    }
    // The table that serves as the target still holds its single original row.
    EXPECT_EQ(sourceRows(*pgServer_, "select id, v from " + table), (Rows{{"1", "a"}}));
}

// The alias is found without regard to case or blanks inside the brackets and comes back in lower
// case, so " [ Maria ].t" gives "maria".
TEST_F(SyncPreparationTest, AliasesChannelsAndCounts) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string table = uniqueName("tw_count");
    createTable(*mariaServer_, "maria", table, "id integer", {"1", "2", "3"});
    zelk::SyncPreparation preparation(*engine_, *engine_, *engine_);
    struct Case {
        std::string table, alias;
        // Not unique to an alias: the file alias and the application database share channel 2.
        std::int32_t channel;
    };
    for (const Case& c : std::vector<Case>{{"[LITE].t", "lite", 2},
                                           {" [ Maria ].t", "maria", 4},
                                           {"[txt].regions", "txt", 3},
                                           {"[zelk_default_dbalias].x", "zelk_default_dbalias", 2}}) {
        const auto resolved = preparation.ResolveTableAlias(c.table);
        EXPECT_EQ(resolved.name, c.alias) << c.table;
        EXPECT_EQ(resolved.channel, c.channel) << c.table;
    }
    // A name without brackets and an alias nobody defined are different errors, 51 and 44.
    EXPECT_EQ(raised([&] { preparation.ResolveTableAlias("plain_table"); })->number, zelk::EngineErrorNumber(51));
    EXPECT_EQ(raised([&] { preparation.ResolveTableAlias("[nowhere].t"); })->number, zelk::EngineErrorNumber(44));

    EXPECT_EQ(preparation.CountTableRows("[maria]." + table), 3);
    EXPECT_EQ(preparation.CountTableRows("[txt].regions"), 3);
    // A count that cannot be taken gives -1 instead of an error, so callers can tell it from an
    // empty table's 0.
    EXPECT_EQ(preparation.CountTableRows("[maria].tw_no_such_table"), -1);
    EXPECT_EQ(preparation.CountTableRows("[nowhere].t"), -1);

    // A query without any row raises an error here rather than giving an empty value.
    std::string empty = "select id from [maria]." + table + " where id > 10";
    EXPECT_TRUE(raised([&] { engine_->SQLReadOne(empty); }));
    std::string one = "select max(id) from [maria]." + table;
    EXPECT_EQ(engine_->SQLReadOne(one).toInt32(), 3);
}

}  // namespace

namespace {

// A target is empty only when its whole table holds no row: rows outside the target's filter
// or rows whose first key is Null make it occupied, and a table that cannot be read is not
// empty.
class TargetEmptinessTest : public SyncPreparationTest {};

TEST_F(TargetEmptinessTest, OnlyATableWithoutAnyRowIsEmpty) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    struct Case {
        std::string what;
        std::vector<std::string> rows;
        // Whether the table is dropped between preparation and the check.
        bool dropped;
        bool empty;
    };
    const std::vector<Case> cases = {{"no row", {}, false, true},
                                     {"rows outside the filter only", {"5, 'e'", "6, 'f'"}, false, false},
                                     {"only a row whose first key is Null", {"NULL, 'n'"}, false, false},
                                     {"a table gone after the preparation", {}, true, false}};
    const std::vector<std::pair<std::string, ado::Connection*>> sides = {
        {"lite", liteServer_.get()}, {"pg", pgServer_.get()}, {"maria", mariaServer_.get()}};
    for (const auto& [alias, server] : sides) {
        for (const Case& c : cases) {
            SCOPED_TRACE(alias + ": " + c.what);
            const std::string table = uniqueName("tw_empty");
            createTable(*server, alias, table, "id integer, name varchar(20)", c.rows);
            // The same table serves as source and target, and the target's filter lets through ids
            // below 3. Ids 5 and 6 fail that filter and must still make the table count as
            // occupied.
            const auto pair = prepare("[" + alias + "]." + table + "(*id, name)",
                                      "[" + alias + "]." + table + "(*id, name) on id < 3");
            // The drop has to come after the preparation, which itself refuses a table that does
            // not exist.
            if (c.dropped) server->execute("DROP TABLE " + table);
            EXPECT_EQ(zelk::SyncPreparation(*engine_, *engine_, *engine_).TargetIsEmpty(pair), c.empty);
        }
    }
}

}  // namespace
