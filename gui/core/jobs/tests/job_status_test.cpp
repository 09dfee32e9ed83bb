// Conditions of batch scripts over the statuses of the jobs a script has run: precedence,
// brackets, letter case and white space, unbalanced brackets and jobs without a status.

#include "core/jobs/job_status.h"

#include "automation/engine_error.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarnwick;

namespace {

class JobStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        table.add("TRUE", "A");
        table.add("FALSE", "b");
    }

    bool holds(const std::string& condition) { return table.ConditionIsOk(condition, reports); }

    JobStatus table;
    std::vector<std::string> runErrors;
    std::vector<std::string> messages;
    RunReports reports{[this](const std::string& line) { runErrors.push_back(line); },
                       [this](const std::string& text) { messages.push_back(text); }};
};

TEST_F(JobStatusTest, ConditionsReduceWithNotBeforeAndBeforeOr) {
    struct Case {
        std::string condition;
        bool holds;
    };
    const std::vector<Case> cases = {
        {"STATUS(A) AND NOT STATUS(B)", true},
        {"NOT (STATUS(A) OR STATUS(B))", false},
        {"status(a)", true},
        {"STATUS( b )", false},
        {"TRUE OR FALSE AND FALSE", true},
        {"(TRUE OR FALSE) AND FALSE", false},
        {"NOT NOT TRUE", true},
        {"  TRUE\t\r\n AND \t TRUE  ", true},
        {"((STATUS(A)) AND (NOT (STATUS(B) AND TRUE)))", true},
        {"STATUS (A)", false},
        {"MAYBE", false},
        {"", false},
        // each rewrite of the reduction table, alone and in chains
        {"NOT TRUE", false},
        {"NOT FALSE", true},
        {"FALSE AND FALSE", false},
        {"FALSE AND TRUE", false},
        {"TRUE AND FALSE", false},
        {"TRUE AND TRUE", true},
        {"FALSE OR FALSE", false},
        {"FALSE OR TRUE", true},
        {"TRUE OR FALSE", true},
        {"TRUE OR TRUE", true},
        {"NOT NOT FALSE", false},
        {"TRUE AND NOT FALSE", true},
        {"NOT TRUE OR NOT FALSE", true},
        {"FALSE OR FALSE OR TRUE", true},
        {"TRUE AND TRUE AND TRUE AND FALSE", false},
        {"(STATUS(A) OR STATUS(B)) AND (NOT STATUS(B))", true},
        {"true and (false or not false)", true},
        {"TRUE TRUE", false},
        {"TRUE AND", false},
        {"XSTATUS(A)", false},
    };
    for (const Case& c : cases) EXPECT_EQ(holds(c.condition), c.holds) << c.condition;
    EXPECT_TRUE(runErrors.empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(JobStatusTest, UnbalancedBracketsAreReportedAndAStrayCloseFails) {
    EXPECT_FALSE(holds("(TRUE AND TRUE"));  // the lone "(" and the last "E" are dropped
    EXPECT_EQ(runErrors, (std::vector<std::string>{"RUN_ERROR: unbalanced bracket", "RUN_ERROR: unbalanced bracket"}));
    EXPECT_EQ(messages, (std::vector<std::string>{"Unbalanced bracket", "unbalanced bracket"}));

    messages.clear();
    EXPECT_THROW(holds("TRUE) AND (TRUE"), automation::EngineError);
    EXPECT_EQ(messages, (std::vector<std::string>{"Unbalanced bracket"}));
}

// The reports of each kind of unbalanced condition, in order, and whether it holds or fails.
TEST_F(JobStatusTest, EachUnbalancedConditionReportsAsBefore) {
    struct Case {
        std::string condition;
        std::vector<std::string> messages;
        bool fails;
    };
    const std::vector<Case> cases = {
        {"(TRUE", {"Unbalanced bracket", "unbalanced bracket"}, false},
        {"TRUE AND (TRUE", {"Unbalanced bracket"}, false},
        {"TRUE)", {"Unbalanced bracket", "Unbalanced bracket"}, true},
        {"() (TRUE", {"Unbalanced bracket", "unbalanced bracket"}, false},
        {"(()) ((TRUE)", {"Unbalanced bracket", "unbalanced bracket"}, false},
        {"(FALSE) (TRUE", {"Unbalanced bracket"}, false},
        {"((TRUE)) OR (FALSE", {"Unbalanced bracket"}, false},
        {"(STATUS(A) AND TRUE)) OR (TRUE", {"Unbalanced bracket"}, true},
    };
    for (const Case& c : cases) {
        messages.clear();
        runErrors.clear();
        if (c.fails)
            EXPECT_THROW(holds(c.condition), automation::EngineError) << c.condition;
        else
            EXPECT_FALSE(holds(c.condition)) << c.condition;
        EXPECT_EQ(messages, c.messages) << c.condition;
        EXPECT_EQ(runErrors.size(), messages.size()) << c.condition;
    }
}

TEST_F(JobStatusTest, AJobWithoutAStatusOrAnOpenStatusTermFails) {
    EXPECT_THROW(holds("STATUS(C)"), automation::EngineError);
    EXPECT_THROW(holds("STATUS(A"), automation::EngineError);
    EXPECT_THROW(table.status("c"), automation::EngineError);
    EXPECT_THROW(table.add("TRUE", "a"), automation::EngineError);
    table.setStatus("a", "FALSE");
    EXPECT_EQ(table.status("A"), "FALSE");
    EXPECT_FALSE(holds("STATUS(A)"));
}

// Conditions the text reduction left half-way, and so false, are evaluated in full: a NOT or
// an operand written against a bracket, and an AND chain that met its patterns out of order.
TEST_F(JobStatusTest, ConditionsAreEvaluatedInFullWhereTheReductionStoppedHalfWay) {
    EXPECT_TRUE(holds("NOT(STATUS(B))"));
    EXPECT_TRUE(holds("(STATUS(A))AND(TRUE)"));
    EXPECT_TRUE(holds("FALSE AND TRUE AND FALSE OR TRUE"));
    EXPECT_FALSE(holds("NOT(STATUS(A))"));
    EXPECT_TRUE(messages.empty());
}

// A condition is read once: chains of any length and brackets of any depth are evaluated
// without the call stack growing with them.
TEST_F(JobStatusTest, LongChainsAndDeepBracketsAreEvaluated) {
    constexpr int kTerms = 50'000;
    std::string chain = "STATUS(A)";
    for (int i = 1; i < kTerms; ++i) chain += " AND status( a )";
    EXPECT_TRUE(holds(chain));
    EXPECT_FALSE(holds(chain + " AND STATUS(B)"));
    EXPECT_TRUE(holds(chain + " AND STATUS(B) OR TRUE"));

    constexpr int kDepth = 100'000;
    const std::string deep = std::string(kDepth, '(') + "NOT STATUS(B)" + std::string(kDepth, ')');
    EXPECT_TRUE(holds(deep));
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(holds(std::string(kDepth, '(') + "TRUE"));
    EXPECT_EQ(messages, (std::vector<std::string>{"Unbalanced bracket", "unbalanced bracket"}));
}

}  // namespace
