// Validation rules on every engine a table can be on: expression rules with the desktop
// database's Jet and VBA functions, Unique( and Inside( look-ups, the failed rows with their
// rule masks and the log; then the Part's edge cases on a SQLite file and bad input.

#include "sync_test_support.h"

#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "facade/tarnwick.h"
#include "zelk/engine_errors.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using zelk::test_support::raisedError;
using zelk::test_support::Rows;
using zelk::test_support::ShownMessages;
using zelk::test_support::sortedRows;
using zelk::test_support::SyncFixture;
using zelk::test_support::uniqueName;

struct Outcome {
    Rows failed;                     // rowTexts of the failed-rows recordset
    std::vector<std::string> log;    // the log's lines
    std::vector<std::string> names;  // its field names
};

class Validation : public SyncFixture {
protected:
    Outcome validate(const std::string& source, std::string keys, std::vector<std::string> rules,
                     std::vector<std::string> messages, std::string log = {}) {
        const auto failed = engine_->Validate(source, keys, rules, messages, log);
        Outcome outcome{zelk::test_support::rowTexts(*failed), automation::Split(log, "\r\n"), {}};
        for (auto& field : failed->fields()) outcome.names.push_back(field.name());
        return outcome;
    }

    // items (id, code, name, qty) and codes (code) on the side's engine.
    std::string makeItems(const zelk::test_support::SideEngine& side) {
        const std::string items = uniqueName("tw_items");
        codes_ = "[" + side.alias + "]." + uniqueName("tw_codes");
        createTable(*side.server, side.alias, items, "id integer, code varchar(10), name varchar(40), qty integer",
                    {"1, 'A1', 'Ann', 5", "2, 'B2', 'Bo', 0", "3, 'ZZ', 'Cyd', 3", "7, 'C3', 'O''Neil', 1",
                     "7, 'C3', 'Eve', 1", "5, null, 'Flo', 4", "6, 'A1', null, 2", "null, 'A1', 'K\xC3\xB6ln', 1"});
        createTable(*side.server, side.alias, codes_.substr(codes_.find("].") + 2), "code varchar(10)",
                    {"'A1'", "'B2'", "'C3'"});
        return "[" + side.alias + "]." + items;
    }

    std::string codes_;
};

TEST_F(Validation, RulesOfEveryKindOnEachEngine) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    for (const auto& side : engines()) {
        SCOPED_TRACE(side.alias);
        const std::string items = makeItems(side);
        Outcome outcome = validate(items, "id",
                                   {"qty > 0", "Len(name) > 2 AND UCase(Left(name, 1)) <> 'X'", "Unique(id)",
                                    "Inside(code, 'SELECT code FROM " + codes_ + "')"},
                                   {"No quantity", "Short name", "Duplicate id", "Unknown code"});
        EXPECT_EQ(outcome.names, (std::vector<std::string>{"id", "FailedRuleNoGroup1", "FailedRuleNoGroup2"}));
        std::sort(outcome.failed.begin(), outcome.failed.end());
        EXPECT_EQ(outcome.failed, (Rows{{std::nullopt, "4", "0"},
                                        {"2", "3", "0"},
                                        {"3", "8", "0"},
                                        {"6", "2", "0"},
                                        {"7", "4", "0"},
                                        {"7", "4", "0"}}));
        std::sort(outcome.log.begin(), outcome.log.end());
        EXPECT_EQ(outcome.log, (std::vector<std::string>{"Row(2): No quantity; Short name", "Row(3): Unknown code",
                                                         "Row(6): Short name", "Row(7): Duplicate id",
                                                         "Row(7): Duplicate id", "Row(NULL): Duplicate id"}));
    }
}

TEST_F(Validation, EdgeCasesOfRulesAndRows) {
    const std::string t = "[lite]." + uniqueName("tw_v");
    const std::string names = "[lite]." + uniqueName("tw_names");
    createTable(*liteServer_, "lite", t.substr(7), "id varchar(10), a varchar(10), b varchar(10), n integer",
                {"'7', 'x', 'y', 1", "'7', 'x', null, 2", "'k)', null, null, 3", "'9', 'O''Neil', 'q', null"});
    createTable(*liteServer_, "lite", names.substr(7), "nm varchar(20), other varchar(20)",
                {"'O''Neil', 'q'", "'x', 'y'"});

    // Duplicated key 7: both rows fail, in row order; the mask of rule 1 is 1.
    Outcome outcome = validate(t, "id", {"Unique(id)"}, {"Duplicate id"}, "earlier line");
    EXPECT_EQ(outcome.log, (std::vector<std::string>{"earlier line", "Row(7): Duplicate id", "Row(7): Duplicate id"}));
    EXPECT_EQ(outcome.failed, (Rows{{"7", "1", "0"}, {"7", "1", "0"}}));

    // Rules 1 and 3 of three broken: messages joined by "; ", mask 5; a null condition breaks
    // its rule; a key ending in ")" gets no second one.
    outcome = validate(t, "id", {"n > 2", "n < 100", "a || b IS NOT NULL"}, {"small", "big", "no a or b"});
    EXPECT_EQ(outcome.log, (std::vector<std::string>{"Row(7): small", "Row(7): small; no a or b", "Row(k): no a or b",
                                                     "Row(9): small; big"}));
    EXPECT_EQ(outcome.failed, (Rows{{"7", "1", "0"}, {"7", "5", "0"}, {"k)", "4", "0"}, {"9", "3", "0"}}));

    // A broken rule without a message still fails its row.
    outcome = validate(t, "id", {"n = 3"}, {""});
    EXPECT_EQ(outcome.log, (std::vector<std::string>{"Row(7): ", "Row(7): ", "Row(9): "}));
    EXPECT_EQ(outcome.failed.size(), 3u);

    // A membership check of two fields: both null passes, one null fails; a text holding a
    // quote is looked up whole.
    outcome = validate(t, "id", {"Inside(a, b, \"SELECT nm, x.other FROM " + names + " x\")"}, {"not named"});
    EXPECT_EQ(outcome.log, (std::vector<std::string>{"Row(7): not named"}));
    EXPECT_EQ(outcome.failed, (Rows{{"7", "1", "0"}}));

    // A query source: its rows are validated, while its uniqueness check counts the whole table.
    outcome = validate("select id, n from " + t + " where n = 1", "id", {"Unique(id)", "n = 1"}, {"dup", "one"});
    EXPECT_EQ(outcome.log, (std::vector<std::string>{"Row(7): dup"}));

    // Rule 33 sets bit 0 of the second mask.
    std::vector<std::string> rules(33, "1 = 1");
    rules[32] = "id = '9'";
    outcome = validate(t, "id", rules, std::vector<std::string>(33, "rule"));
    EXPECT_EQ(outcome.failed, (Rows{{"7", "0", "1"}, {"7", "0", "1"}, {"k)", "0", "1"}}));

    // More than 64 rules: the masks stay 0 (with a message box per failed row); the log is kept.
    ShownMessages shown;
    rules.assign(65, "1 = 1");
    rules[64] = "n = 3";
    outcome = validate(t, "id", rules, std::vector<std::string>(65, "rule 65"));
    EXPECT_EQ(outcome.failed, (Rows{{"7", "0", "0"}, {"7", "0", "0"}, {"9", "0", "0"}}));
    EXPECT_EQ(outcome.log.size(), 3u);
    EXPECT_EQ(shown.texts(), std::vector<std::string>(3, "In Pack logical: Too many conditions"));
}

TEST_F(Validation, BadRulesEndTheValidationAndChangeNothing) {
    const std::string t = "[lite]." + uniqueName("tw_bad");
    createTable(*liteServer_, "lite", t.substr(7), "id integer, code varchar(10)", {"1, 'a'", "2, 'b'"});
    struct Case {
        std::vector<std::string> rules;
        std::int32_t number;  // 0: the database's own error
        std::string description;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {{"id >"}, 0, "", {}},
        {{"Inside(code, 'SELECT code')"}, zelk::EngineErrorNumber(45), "Invalid query", {"Invalid query: SELECT code"}},
        {{"Unique()"}, zelk::EngineErrorNumber(43), "The validation rule Unique() names no field.", {}},
        {{"Unique(a,b,c,d,e,f,g,h,i,j,k,l)"},
         zelk::EngineErrorNumber(43),
         "The validation rule Unique(a,b,c,d,e,f,g,h,i,j,k,l) names more than 11 fields.",
         {}},
        {{"Inside(id, code, 'SELECT code FROM " + t + "')"},
         zelk::EngineErrorNumber(43),
         "The validation rule Inside(id, code, 'SELECT code FROM " + t +
             "') names more fields than its look-up query gives columns.",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules.front());
        ShownMessages shown;
        std::string keys = "id";
        auto rules = c.rules;
        std::vector<std::string> messages(rules.size(), "broken");
        std::string log = "kept";
        const auto error = raisedError([&] { engine_->Validate(t, keys, rules, messages, log); });
        ASSERT_TRUE(error);
        if (c.number != 0) {
            EXPECT_EQ(error->number(), c.number);
            EXPECT_EQ(error->description(), c.description);
        } else {
            EXPECT_NE(error->description().find("syntax error"), std::string::npos) << error->description();
        }
        EXPECT_EQ(shown.texts(), c.shown);
        EXPECT_EQ(log, "kept");
    }
    EXPECT_EQ(sourceRows(*liteServer_, "select id, code from " + t.substr(7) + " order by id"),
              (Rows{{"1", "a"}, {"2", "b"}}));
    // A query source without FROM is refused before any statement runs.
    std::string keys = "id";
    std::vector<std::string> rules{"id > 0"}, messages{"m"};
    std::string log;
    const auto error = raisedError([&] { engine_->Validate("select 1", keys, rules, messages, log); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), zelk::EngineErrorNumber(45));
}

// Runs one after another on one engine, as an editor runs its job again: each gives exactly its
// own failed rows and lines, after a run with more failures, one with fewer, and one that a
// row's bad value ended midway.
TEST_F(Validation, EachRunGivesOnlyItsOwnFailedRows) {
    const std::string t = "[lite]." + uniqueName("tw_again");
    createTable(*liteServer_, "lite", t.substr(7), "id integer, code varchar(10), qty integer",
                {"1, '1', -1", "2, '2', -2", "3, 'x', 3", "4, '4', -4", "5, '5', 5"});
    const auto run = [&](const std::string& rule) { return validate(t, "id, code", {rule}, {"bad"}); };

    Outcome outcome = run("qty >= 0");
    EXPECT_EQ(outcome.failed, (Rows{{"1", "1", "1", "0"}, {"2", "2", "1", "0"}, {"4", "4", "1", "0"}}));
    EXPECT_EQ(outcome.log, (std::vector<std::string>{"Row(1, 1): bad", "Row(2, 2): bad", "Row(4, 4): bad"}));

    outcome = run("qty <> 3");
    EXPECT_EQ(outcome.failed, (Rows{{"3", "x", "1", "0"}}));
    EXPECT_EQ(outcome.log, (std::vector<std::string>{"Row(3, x): bad"}));

    // rows 1 and 2 fail, then the text of row 3 is no number
    std::vector<std::string> rules{"CLng(code) > 2"}, messages{"bad"};
    std::string keys = "id, code";
    std::string log;
    const auto error = raisedError([&] { engine_->Validate(t, keys, rules, messages, log); });
    ASSERT_TRUE(error);
    EXPECT_NE(error->description().find("Type mismatch"), std::string::npos) << error->description();

    outcome = run("qty > -2");
    EXPECT_EQ(outcome.failed, (Rows{{"2", "2", "1", "0"}, {"4", "4", "1", "0"}}));
    EXPECT_EQ(outcome.log, (std::vector<std::string>{"Row(2, 2): bad", "Row(4, 4): bad"}));
}

// Thousands of rows, read one at a time while each row's look-up runs on the same connection,
// and more failed rows than go into their recordset at once: every failed row is there once,
// with its mask and its log line, on every engine; on the SQLite file in the table's order.
TEST_F(Validation, EveryFailedRowOfAThousandsRowTableIsReported) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    constexpr int kRows = 8000;
    for (const auto& side : engines()) {
        SCOPED_TRACE(side.alias);
        const std::string items = fillRowsTable(*side.server, "tw_vrows", kRows);
        const std::string known = fillRowsTable(*side.server, "tw_vknown", kRows);
        zelk::test_support::runStatements(*side.server, {"delete from " + known + " where id % 4 = 0"});
        Rows failed;
        std::vector<std::string> lines;
        for (int id = 1; id <= kRows; ++id) {
            const bool low = id % 3 == 0 || id * 7 % 1000 - 300 <= -100;  // Null or at most -100
            const bool unknown = id % 4 == 0;
            if (!low && !unknown) continue;
            failed.push_back({std::to_string(id), std::to_string((low ? 1 : 0) + (unknown ? 2 : 0)), "0"});
            lines.push_back("Row(" + std::to_string(id) + "): " +
                            (low && unknown ? "low; unknown"
                             : low          ? "low"
                                            : "unknown"));
        }
        Outcome outcome = validate("[" + side.alias + "]." + items, "id",
                                   {"amount > -100", "Inside(id, 'SELECT id FROM [" + side.alias + "]." + known + "')"},
                                   {"low", "unknown"});
        if (side.alias != "lite") {
            const auto byId = [](const auto& a, const auto& b) { return std::stol(*a[0]) < std::stol(*b[0]); };
            std::sort(outcome.failed.begin(), outcome.failed.end(), byId);
            const auto lineId = [](const std::string& line) { return std::stol(line.substr(4)); };
            std::sort(outcome.log.begin(), outcome.log.end(),
                      [&](const std::string& a, const std::string& b) { return lineId(a) < lineId(b); });
        }
        EXPECT_GT(failed.size(), 4096u);
        EXPECT_EQ(outcome.failed, failed);
        EXPECT_EQ(outcome.log, lines);
    }
}

}  // namespace
