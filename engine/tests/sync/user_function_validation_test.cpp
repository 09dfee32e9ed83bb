// Validate2: rule columns that call the functions kept in "UserFun.mdb", on every engine a
// table can be on, with the log lines of each result class, look-up rules between them, the
// message for a rule column of another type, and the failures of the user-function host.

#include "sync_test_support.h"

#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "facade/engine_shared.h"
#include "facade/tarnwick.h"
#include "zelk/engine_errors.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using zelk::test_support::raisedError;
using zelk::test_support::Rows;
using zelk::test_support::ShownMessages;
using zelk::test_support::SyncFixture;
using zelk::test_support::uniqueName;

constexpr const char* kOtherTypeMessage = "User defined function should return string or boolean or integer";

class UserFunctionValidation : public SyncFixture {
protected:
    UserFunctionValidation() {
        userFunctions_ = zelk::test_support::openSqliteFile(engine_->Shared().UserFunDbPath());
        addFunctions({{"CheckCode", "code", "Text",
                       "CASE WHEN code = 'ZZ' THEN 'bad code' WHEN code IS NULL THEN '   ' ELSE '' END"},
                      {"IsPositive", "qty", "Boolean", "qty > 0"},
                      {"QtyClass", "qty", "integer", "CASE WHEN qty = 0 THEN 4 ELSE 0 END"},
                      {"KnownCode", "c", "Boolean", "EXISTS (SELECT 1 FROM ValidCodes WHERE ValidCodes.code = c)"},
                      {"NameFlag", "name, qty", "Text", "IIf(IsPositive(qty), '', 'no ' || Nz(name, '?'))"}});
        zelk::test_support::runStatements(
            *userFunctions_, {"CREATE TABLE ValidCodes (code TEXT)", "INSERT INTO ValidCodes VALUES ('A1')"});
    }

    struct Definition {
        std::string name, parameters, type, expression;
    };

    void addFunctions(const std::vector<Definition>& definitions) {
        std::vector<std::string> inserts;
        for (const auto& d : definitions)
            inserts.push_back("INSERT INTO UserFunctions (FunctionName, Parameters, ResultType, Expression) VALUES ('" +
                              d.name + "', '" + d.parameters + "', '" + d.type + "', '" +
                              automation::Replace(d.expression, "'", "''") + "')");
        zelk::test_support::runStatements(*userFunctions_, inserts);
    }

    // t (id, code, name, qty, price) and codes (code: A1 only) on the side's engine; the source
    // reads t in id order.
    std::string makeTable(const zelk::test_support::SideEngine& side) {
        const std::string t = uniqueName("tw_udf");
        codes_ = "[" + side.alias + "]." + uniqueName("tw_udf_codes");
        createTable(*side.server, side.alias, t,
                    "id integer, code varchar(10), name varchar(20), qty integer, price numeric(10,2)",
                    {"1, 'A1', 'Ann', 5, 1.5", "3, 'A1', 'Bo', 0, 2", "8, 'ZZ', 'Cy', 0, 3", "12, 'ZZ', 'Di', 5, 4",
                     "2, null, 'Ed', 1, 5"});
        createTable(*side.server, side.alias, codes_.substr(codes_.find("].") + 2), "code varchar(10)", {"'A1'"});
        return "SELECT id, code, name, qty FROM [" + side.alias + "]." + t + " ORDER BY id";
    }

    struct Outcome {
        std::vector<std::string> log;
        std::vector<std::int64_t> ids;   // of the failed rows
        std::vector<std::string> names;  // of the result's fields
        std::vector<ado::DataType> types;
    };

    Outcome validate(std::string source, std::vector<std::string> rules) {
        std::string keys = "id";
        std::string log;
        const auto failed = engine_->Validate2(source, keys, rules, log);
        Outcome outcome{automation::Split(log, "\r\n"), {}, {}, {}};
        for (auto& field : failed->fields()) {
            outcome.names.push_back(field.name());
            outcome.types.push_back(field.type());
        }
        for (; !failed->eof(); failed->moveNext()) outcome.ids.push_back(failed->fields().item(0).value().toInt64());
        return outcome;
    }

    std::shared_ptr<ado::Connection> userFunctions_;
    std::string codes_;
};

TEST_F(UserFunctionValidation, EachResultClassGivesItsLinesOnEachEngine) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    for (const auto& side : engines()) {
        SCOPED_TRACE(side.alias);
        const std::string source = makeTable(side);

        // One rule: the text is the line; an empty or all-blank text passes.
        Outcome outcome = validate(source, {"CheckCode(code)"});
        EXPECT_EQ(outcome.log, (std::vector<std::string>{"Row(8): bad code", "Row(12): bad code"}));
        EXPECT_EQ(outcome.ids, (std::vector<std::int64_t>{8, 12}));
        EXPECT_EQ(outcome.names, (std::vector<std::string>{"id", "code", "name", "qty", "CheckCode(code)"}));

        // Two rules: a Boolean False, a text; a row breaking both gets two lines and one copy.
        outcome = validate(source, {"CheckCode(code)", "IsPositive(qty)"});
        EXPECT_EQ(outcome.log, (std::vector<std::string>{"Row(3): Rule2broken", "Row(8): Rule1broken, bad code",
                                                         "Row(8): Rule2broken", "Row(12): Rule1broken, bad code"}));
        EXPECT_EQ(outcome.ids, (std::vector<std::int64_t>{3, 8, 12}));
        EXPECT_EQ(outcome.types[4], ado::adVarWChar);
        EXPECT_EQ(outcome.types[5], ado::adBoolean);

        // An integer code; 0 passes.
        outcome = validate(source, {"QtyClass(qty)", "CheckCode(code)"});
        EXPECT_EQ(outcome.log,
                  (std::vector<std::string>{"Row(3): Rule1broken, Value=4", "Row(8): Rule1broken, Value=4",
                                            "Row(8): Rule2broken, bad code", "Row(12): Rule2broken, bad code"}));
        EXPECT_EQ(outcome.types[4], ado::adInteger);

        // A look-up rule between expression rules: each expression rule reads its own column;
        // functions read the user-function database's tables and call each other.
        outcome = validate(
            source, {"Inside(code, 'SELECT code FROM " + codes_ + "')", "KnownCode(code)", "NameFlag(name, qty)"});
        EXPECT_EQ(outcome.log,
                  (std::vector<std::string>{"Row(2): Rule2broken", "Row(3): Rule3broken, no Bo", "Row(8): Rule1broken",
                                            "Row(8): Rule2broken", "Row(8): Rule3broken, no Cy", "Row(12): Rule1broken",
                                            "Row(12): Rule2broken"}));
        EXPECT_EQ(outcome.ids, (std::vector<std::int64_t>{2, 3, 8, 12}));

        // A rule column of a floating-point type: said once, before any row; that rule is not judged.
        ShownMessages shown;
        outcome = validate(source, {"price * 1.5", "IsPositive(qty)"});
        EXPECT_EQ(shown.texts(), std::vector<std::string>{kOtherTypeMessage});
        EXPECT_EQ(outcome.log, (std::vector<std::string>{"Row(3): Rule2broken", "Row(8): Rule2broken"}));
    }
}

TEST_F(UserFunctionValidation, FailuresOfTheHostAndOfRuleValues) {
    const std::string t = uniqueName("tw_udf_bad");
    createTable(*liteServer_, "lite", t, "id integer, qty integer", {"1, 5", "2, 0"});
    const std::string source = "[lite]." + t;
    addFunctions({{"Loop", "x", "Integer", "Loop(x) + 1"},
                  {"Maybe", "qty", "Text", "CASE WHEN qty > 3 THEN NULL ELSE '' END"},
                  {"Big", "qty", "Integer", "70000"}});
    struct Case {
        std::string rule;
        std::int32_t number;    // 0: the host's own error, described by its text
        std::string described;  // a part of the description
    };
    const std::vector<Case> cases = {
        {"NoSuch(qty)", 0, "no such function: NoSuch"},
        {"Loop(qty)", 0, "The user function Loop calls itself."},
        {"Maybe(qty)", automation::vb_error::kInvalidUseOfNull, "Invalid use of Null"},
        {"Big(qty)", automation::vb_error::kOverflow, "Overflow"},
        {"qty >", 0, "syntax error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        std::string table = source, keys = "id", log = "kept";
        std::vector<std::string> rules{c.rule};
        const auto error = raisedError([&] { engine_->Validate2(table, keys, rules, log); });
        ASSERT_TRUE(error);
        if (c.number != 0) {
            EXPECT_EQ(error->number(), c.number);
        }
        EXPECT_NE(error->description().find(c.described), std::string::npos) << error->description();
        EXPECT_EQ(log, "kept");
    }

    // A definition that does not compile stops every validation with user functions, named.
    addFunctions({{"Broken", "qty", "Text", "qty >"}});
    std::string table = source, keys = "id", log;
    std::vector<std::string> rules{"IsPositive(qty)"};
    auto error = raisedError([&] { engine_->Validate2(table, keys, rules, log); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), zelk::EngineErrorNumber(43));
    EXPECT_EQ(error->description().rfind("The user function Broken of UserFun.mdb cannot be used: ", 0), 0u)
        << error->description();
    zelk::test_support::runStatements(*userFunctions_, {"DELETE FROM UserFunctions WHERE FunctionName = 'Broken'"});

    // Without the user-function database nothing is created in its place.
    const std::string path = engine_->Shared().UserFunDbPath();
    userFunctions_->close();
    std::filesystem::rename(path, path + ".away");
    error = raisedError([&] { engine_->Validate2(table, keys, rules, log); });
    EXPECT_FALSE(std::filesystem::exists(path));
    std::filesystem::rename(path + ".away", path);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description(), "Cannot find the user-function database " + path + ".");
    EXPECT_EQ(sourceRows(*liteServer_, "select id, qty from " + t + " order by id"), (Rows{{"1", "5"}, {"2", "0"}}));
}

}  // namespace
