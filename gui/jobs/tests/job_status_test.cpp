// Conditions of batch scripts over the statuses of the jobs a script has run: precedence,
// brackets, letter case and white space, unbalanced brackets and jobs without a status.

#include "jobs/job_status.h"

#include "automation/engine_error.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarnwick;

namespace {

// A table of job statuses is asked whether a condition holds: STATUS(x) terms stand for the status
// of job x, and the text is then reduced until it is TRUE or something else. Job names are matched
// without regard to case. Unbalanced brackets go to two collectors, one for run errors and one for
// messages, while a missing status or a stray closing bracket throws.
class JobStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The status comes first and the job name second.
        table.add("TRUE", "A");
        table.add("FALSE", "b");
    }

    bool holds(const std::string& condition) { return table.ConditionIsOk(condition, reports); }

    JobStatus table;
    std::vector<std::string> runErrors;
    std::vector<std::string> messages;
    // The first callback takes the run error lines, the second the message texts.
    RunReports reports{[this](const std::string& line) { runErrors.push_back(line); },
                       [this](const std::string& text) { messages.push_back(text); }};
};

TEST_F(JobStatusTest, ConditionsReduceWithNotBeforeAndBeforeOr) {
    struct Case {
        std::string condition;
        bool holds;
    };
    // "TRUE OR FALSE AND FALSE" becomes TRUE OR FALSE and so TRUE; working from left to right
    // would give FALSE. "STATUS (A)", with a space before the bracket, is not taken as a status
    // term. Text that does not reduce to TRUE counts as false, and so does an empty condition.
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
    // One bracket of each kind, but the closing one comes first, so equal numbers are not enough.
    // The message is given once, and then the call throws.
    EXPECT_THROW(holds("TRUE) AND (TRUE"), automation::EngineError);
    EXPECT_EQ(messages, (std::vector<std::string>{"Unbalanced bracket"}));
}

TEST_F(JobStatusTest, AJobWithoutAStatusOrAnOpenStatusTermFails) {
    EXPECT_THROW(holds("STATUS(C)"), automation::EngineError);
    EXPECT_THROW(holds("STATUS(A"), automation::EngineError);
    EXPECT_THROW(table.status("c"), automation::EngineError);
    // "a" is already taken by "A", so add refuses it; setStatus is the way to change an existing
    // status.
    EXPECT_THROW(table.add("TRUE", "a"), automation::EngineError);
    table.setStatus("a", "FALSE");
    EXPECT_EQ(table.status("A"), "FALSE");
    EXPECT_FALSE(holds("STATUS(A)"));
}

TEST(ConditionTextTest, WhiteSpaceCollapsesAndPatternsRepeat) {
    EXPECT_EQ(CollapseWhite(" \ta \r\n b\t\tc  "), "a b c");
    // The first replacement leaves "TRUE AND TRUE", which matches again, so the replacing goes on
    // until nothing matches.
    EXPECT_EQ(ReplaceRepeatedly("TRUE AND TRUE AND TRUE", "TRUE AND TRUE", "TRUE"), "TRUE");
    // The pattern is matched with its exact case.
    EXPECT_EQ(ReplaceRepeatedly("true and true", "TRUE AND TRUE", "TRUE"), "true and true");
    EXPECT_EQ(ReduceSimple("( NOT  FALSE )", {}), "TRUE");
}

}  // namespace
