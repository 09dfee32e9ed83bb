// Batch scripts as the parser reads them: line breaks, comment and blank lines, continuation,
// labels, the JOB wrapper's checks, and loading a job's script from the application database.

#include "core/jobs/batch_script.h"
#include "common/store/app_db_statements.h"

#include "store_fixture.h"

#include "automation/engine_error.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {

// A break is LF with at most one CR before it, so "\r\r\n" leaves a line holding one CR. Text that
// ends in a break gives a last empty line, while empty text gives no line.
TEST(SplitLinesTest, CrLfAndLoneLfEndLinesALoneCrDoesNot) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"a\r\nb", {"a", "b"}},
        {"a\r\n", {"a", ""}},
        {"\r\n", {"", ""}},
        {"", {}},
        {"a\nb\r\n\r\nc", {"a", "b", "", "c"}},
        {"a\rb", {"a\rb"}},
        {"\r\r\n", {"\r", ""}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        EXPECT_EQ(SplitLines(c.text, lines), c.lines.size()) << c.text;
        EXPECT_EQ(lines, c.lines) << c.text;
    }
    // Lines are added behind those already in the vector, and the count returned is the vector's
    // whole size: one kept and two new give 3.
    std::vector<std::string> lines{"kept"};
    EXPECT_EQ(SplitLines("x\r\ny", lines), 3u);
    EXPECT_EQ(lines.front(), "kept");
}

TEST(FindFirstOfTest, FirstPositionOfAnyCharacterFromStart) {
    // Positions count from 1 and 0 means none. The start position itself is searched, so from 3
    // the colon at 3 is found, and a start behind the text, 6 here, finds nothing.
    EXPECT_EQ(FindFirstOfFrom(3, "ab:c:", ":"), 3u);
    EXPECT_EQ(FindFirstOfFrom(4, "ab:c:", ":"), 5u);
    EXPECT_EQ(FindFirstOfFrom(6, "ab:c:", ":"), 0u);
    EXPECT_EQ(FindFirstOf("WRITE \"a:b\"", ":'\""), 7u);
    EXPECT_EQ(FindFirstOf("DOJOB A", ":'\""), 0u);
    EXPECT_EQ(FindFirstOf("", ":"), 0u);
}

class ParseBatchScriptTest : public ::testing::Test {
protected:
    tarnwick::testing::ScriptedUserInterface ui;
    BatchStatements statements;
    BatchLabels labels;
};

TEST_F(ParseBatchScriptTest, StatementsAndLabelsOfWellFormedScripts) {
    struct Case {
        std::string script;
        BatchStatements statements;
        BatchLabels labels;
    };
    // A continuation joins the next line unread, so a comment there becomes text, while a comment
    // line ending in "_" continues nothing. A label is kept in capitals with its statement's
    // number, and the first of equal labels wins. A label alone on its line leaves an empty
    // statement, so it has a place to jump to. A colon outside quotes makes a label even in "WRITE
    // at 10:30"; quotes or a comment sign before it prevent that.
    const std::vector<Case> cases = {
        {"DOJOB A\r\n' a comment\r\n\r\n", {"DOJOB A"}, {}},
        {"  DOJOB A  \r\n\t\r\n   'indented comment", {"  DOJOB A  "}, {}},
        {"DOJOB _\r\nA", {"DOJOB A"}, {}},
        {"WRITE _\r\n' taken in as text", {"WRITE ' taken in as text"}, {}},
        {"a _\r\nb _\r\nc\r\nd", {"a b c", "d"}, {}},
        {"Start: DOJOB A\r\nstart:\r\nSTART: WRITE x", {"DOJOB A", "", "WRITE x"}, {{"START", 1}}},
        {"WRITE \"at 10:30\"", {"WRITE \"at 10:30\""}, {}},
        {"WRITE at 10:30", {"30"}, {{"WRITE AT 10", 1}}},
        {"' note: not a label\r\nx", {"x"}, {}},
        {"' comment _\r\nx", {"x"}, {}},
        {"JOB nightly\r\nDOJOB A\r\nEND JOB", {"JOB nightly", "DOJOB A", "END JOB"}, {}},
    };
    for (const Case& c : cases) {
        statements.clear();
        // The parser adds to the labels it is given, so those of the case before must be taken out
        // here.
        labels.clear();
        ParseBatchScript(c.script, statements, labels, ui);
        EXPECT_EQ(statements, c.statements) << c.script;
        EXPECT_EQ(labels, c.labels) << c.script;
    }
    EXPECT_TRUE(ui.asked().empty());
}

TEST_F(ParseBatchScriptTest, MisplacedWrapperLinesAreReportedAndTheParseGoesOn) {
    ui.expectMessage("invalid job file");
    // A misplaced JOB or END JOB brings a message but does not end the parse, and the line stays
    // among the statements.
    ParseBatchScript("DOJOB A\r\nEND JOB", statements, labels, ui);
    EXPECT_EQ(statements.size(), 2u);

    ui.expectMessage("invalid job file");
    ParseBatchScript("JOB one\r\nJOB two\r\nDOJOB A", statements, labels, ui);
    // Three and not five: the statements are replaced at each parse, not added to those of the
    // script before.
    EXPECT_EQ(statements.size(), 3u);

    ParseBatchScript("JOB one\r\nDOJOB A", statements, labels, ui);  // left open: not reported
    ui.verify();
}

TEST_F(ParseBatchScriptTest, ScriptsWithoutStatementsOrEndingInAContinuationFail) {
    // The first three scripts hold no statement and raise without a message; the last one ends in
    // a continuation with no line to join, which is shown to the user before it raises.
    for (const std::string script : {"", "\r\n  \r\n", "' only\r\n' comments", "DOJOB A\r\nDOJOB _"}) {
        if (script.ends_with(" _")) ui.expectMessage("Invalid job file");
        EXPECT_THROW(ParseBatchScript(script, statements, labels, ui), automation::EngineError) << script;
        ui.verify();
    }
}

// A script past a limit is refused, with a message that names the line where it passes it
// and the limit; a script at the limits parses.
TEST_F(ParseBatchScriptTest, ScriptsPastALimitAreRefusedNamingTheLine) {
    const auto nestedIfs = [](int depth) {
        std::string script = "DOJOB A\r\n";
        for (int i = 0; i < depth; ++i) script += "IF TRUE THEN\r\n";
        script += "WRITE x\r\n";
        for (int i = 0; i < depth; ++i) script += "END IF\r\n";
        return script;
    };
    // The blanks alone fill the limit, and the 11 letters and blanks of "IF TRUE" and "THEN" take
    // it over.
    const std::string longCondition = "IF TRUE" + std::string(kMaxBatchStatementLength, ' ') + "THEN";
    struct Case {
        std::string what;
        std::string script;
        std::string message;  // "" when the script parses
    };
    const std::vector<Case> cases = {
        {"IF blocks at the limit", nestedIfs(kMaxBatchIfNesting), ""},
        {"IF blocks one deeper", nestedIfs(kMaxBatchIfNesting + 1),
         "The script is refused at line 1002: IF blocks nested deeper than 1,000."},
        {"IF blocks one after another",
         [] {
             std::string script;
             for (int i = 0; i < 2 * kMaxBatchIfNesting; ++i) script += "IF TRUE THEN\r\nEND IF\r\n";
             return script;
         }(),
         ""},
        {"a statement too long", "DOJOB A\r\n' note\r\n" + longCondition + "\r\nEND IF",
         "The script is refused at line 3: a statement longer than 4,194,304 characters."},
        {"a statement too long through continuation lines",
         "DOJOB A\r\nIF TRUE _\r\n" + std::string(kMaxBatchStatementLength / 2, ' ') + " _\r\n" +
             std::string(kMaxBatchStatementLength / 2, ' ') + " THEN\r\nEND IF",
         "The script is refused at line 2: a statement longer than 4,194,304 characters."},
        {"too many statements",
         [] {
             std::string script;
             for (std::size_t i = 0; i <= kMaxBatchStatements; ++i) script += "W\n";
             return script;
         }(),
         "The script is refused at line 1000001: more than 1,000,000 statements."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.message.empty()) {
            EXPECT_NO_THROW(ParseBatchScript(c.script, statements, labels, ui));
        } else {
            ui.expectMessage(c.message);
            // The error is caught by hand because its description must also be the message shown
            // to the user.
            try {
                ParseBatchScript(c.script, statements, labels, ui);
                ADD_FAILURE() << "parsed";
            } catch (const automation::EngineError& error) {
                EXPECT_EQ(error.description(), c.message);
            }
        }
        ui.verify();
    }
}

using LoadBatchScriptTest = tarnwick::testing::CoreStoreFixture;

TEST_F(LoadBatchScriptTest, TheUsersScriptIsReadAndParsedAndAMissingOneFails) {
    store->insertBatchJob("Nightly", "DOJOB A\r\nlast: WRITE \"done\"");
    // The old label shows that loading adds to the caller's labels. The job's name is matched
    // without regard to case, and the label points at statement 2 with its own name cut off the
    // text.
    BatchLabels labels{{"OLD", 9}};
    EXPECT_EQ(LoadBatchScript(*store, "NIGHTLY", labels, *ui), (BatchStatements{"DOJOB A", "WRITE \"done\""}));
    EXPECT_EQ(labels, (BatchLabels{{"LAST", 2}, {"OLD", 9}}));

    EXPECT_THROW(LoadBatchScript(*store, "absent", labels, *ui), automation::EngineError);
    // The same name under another user raises just as a missing one does.
    JobStore otherUser(database, "2");
    EXPECT_THROW(LoadBatchScript(otherUser, "Nightly", labels, *ui), automation::EngineError);
}

}  // namespace
