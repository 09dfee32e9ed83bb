// The batch interpreter on scripts stored in a fresh application database, writing to the
// engine's real log: statement kinds, jobs run through the runner of their kind, IF blocks
// and one-line IFs, GOTO, END JOB, EXIT, nesting, the scripts that cannot run, and jobs that
// failed as STATUS sees them.

#include "core/jobs/batch_interpreter.h"
#include "common/store/app_db_statements.h"

#include "core/jobs/program_batch_host.h"
#include "store_fixture.h"

#include "automation/engine_error.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

using namespace tarnwick;

namespace {

// The kind is decided by the words a statement begins with, whatever their case and the blanks
// before them, and for IF and ELSEIF also by a THEN and what follows it. With nothing after THEN
// the statement opens a block, with text after it the IF is a one-line one, and without THEN both
// IF and ELSEIF come out as IfWithoutThen. Keywords count as whole words: "GOTOX" is a plain
// command.
TEST(LineKindTest, EachStatementKind) {
    struct Case {
        std::string statement;
        LineKindCode kind;
    };
    const std::vector<Case> cases = {
        {"", LineKindCode::Blank},
        {" \t", LineKindCode::Blank},
        {"  ' note", LineKindCode::Comment},
        {"if status(a)", LineKindCode::IfWithoutThen},
        {"IF STATUS(A) THEN", LineKindCode::BlockIf},
        {"IF STATUS(A) THEN WRITE x", LineKindCode::OneLineIf},
        {"ElseIf STATUS(B) Then", LineKindCode::ElseIf},
        {"ELSEIF STATUS(B)", LineKindCode::IfWithoutThen},
        {"ELSE IF STATUS(B) THEN", LineKindCode::ElseIf},
        {"else", LineKindCode::Else},
        {"END IF", LineKindCode::EndIf},
        {"endif", LineKindCode::EndIf},
        {"End Job", LineKindCode::EndJob},
        {"END WHILE", LineKindCode::OneLineIf},
        {"GOTO there", LineKindCode::Goto},
        {"DOJOB A", LineKindCode::Command},
        {"GOTOX", LineKindCode::Command},
    };
    for (const Case& c : cases) EXPECT_EQ(LineKind(c.statement), c.kind) << c.statement;
}

TEST(BatchWordsTest, TokensConditionsAndThenStatements) {
    // Positions count from 1, as in the rest of the batch code. NextToken passes over blanks and
    // tabs and leaves start on the first character of the word it returns, not behind it: from 6,
    // the blank after DOJOB, it stops at 9, the N of "Nightly". A caller that wants the next word
    // must add the word's length itself.
    std::size_t start = 1;
    EXPECT_EQ(NextToken(start, "DOJOB \t Nightly run"), "DOJOB");
    start = 6;
    EXPECT_EQ(NextToken(start, "DOJOB \t Nightly run"), "Nightly");
    EXPECT_EQ(start, 9u);
    // With nothing but blanks left the word is empty, which is how a DOJOB without a name comes to
    // look for a job named "".
    start = 6;
    EXPECT_EQ(NextToken(start, "DOJOB  "), "");

    // Both halves come back in capitals, the statement after THEN too. That is why a WRITE behind
    // a one-line IF logs "BOTH RAN" in the run tests below, while a WRITE on its own line keeps
    // its case.
    EXPECT_EQ(SplitSingleIf("if status(a) then write x"),
              std::make_pair(std::string("STATUS(A)"), std::string("WRITE X")));
    // THEN has to stand as a word of its own; run together with the next word it gives two empty
    // halves, not a guess at the split.
    EXPECT_EQ(SplitSingleIf("IF STATUS(A) THENWRITE"), std::make_pair(std::string(), std::string()));
    // What follows THEN, here a comment, is dropped, and the leading IF, ELSEIF or ELSE IF is
    // taken off, so the condition alone is left to evaluate.
    EXPECT_EQ(ExtractCondition("if status(a) then ' why"), "STATUS(A)");
    EXPECT_EQ(ExtractCondition("ElseIf TRUE Then"), "TRUE");
    EXPECT_EQ(ExtractCondition("ELSE IF NOT STATUS(B) THEN"), "NOT STATUS(B)");
}

TEST(BranchSearchTest, InnerBlocksAreSkippedWholeAndAMissingEndIfFails) {
    // Statements count from 1. The block at 1 has its branches at 5 and 6 and ends at 7; the block
    // at 2 lies inside it, with its ELSE at 3 and its END IF at 4. A search from 1 must therefore
    // pass 3 and 4 and stop at 5, while SkipToEndIf from 3 belongs to the inner block and stops at
    // 4.
    const BatchStatements script = {"IF TRUE THEN",      "IF FALSE THEN", "ELSE",  "END IF",
                                    "ELSE IF TRUE THEN", "ELSE",          "END IF"};
    std::vector<std::string> messages;
    RunReports reports{{}, [&](const std::string& text) { messages.push_back(text); }};
    EXPECT_EQ(FindNextBranch(script, 1, reports), 5u);
    EXPECT_EQ(FindNextBranch(script, 5, reports), 6u);
    EXPECT_EQ(SkipToEndIf(script, 1, reports), 7u);
    EXPECT_EQ(SkipToEndIf(script, 3, reports), 4u);

    // The END IF at 3 closes the inner IF at 2, so the search for the outer block runs off the end
    // of the script. It reports the message first and then raises.
    const BatchStatements open = {"IF TRUE THEN", "IF FALSE THEN", "END IF"};
    EXPECT_THROW(FindNextBranch(open, 1, reports), automation::EngineError);
    EXPECT_EQ(messages, std::vector<std::string>{"if block not properly ended in function "});
}

// Runs go through the real ProgramBatchHost, store and engine log; what is replaced is the job
// runner, a lambda that logs the job's kind and name and returns the outcome the test chose. The
// jobs A and B therefore need to exist in the store, but their tables are not opened.
class BatchRunTest : public tarnwick::testing::CoreStoreFixture {
protected:
    void SetUp() override {
        // The base fixture goes first, because the store filled below is its work.
        CoreStoreFixture::SetUp();
        store->insertDataTransJob({"A", "TRANSFER_DATA", 1, "[pg].src", "*id", "", "[pg].tgt", "*id", "", ""});
        store->insertValidationJob({0, "B", "VALIDATION", "[pg].src", "id"});
    }

    void addScript(const std::string& name, const std::string& script) { store->insertBatchJob(name, script); }

    // Runs the job with the log open; the log's lines afterwards.
    bool run(const std::string& jobName, JobStatus* status = nullptr) {
        // All runs of a test share this file name, and the tests compare the whole log, so opening
        // it has to begin an empty file.
        const std::string logName = home + "/run.log";
        engine->OpenLogFile(logName);
        ProgramBatchHost host(*engineRunner, *store, *ui, [this](JobTable table, const std::string& name) {
            // The line carries the name as the caller spelt it: "DOJOB b" finds the job stored as
            // B and logs "VALIDATION_JOB b". The lookup in failures below is exact, so its key
            // must be spelt as in the script.
            engine->WriteLogFile(std::string(JobTableName(table)) + " " + name, false);
            if (whileRunning) whileRunning(name);
            const auto failing = failures.find(name);
            return failing == failures.end() ? JobOutcome::Worked() : JobOutcome::Failed(failing->second);
        });
        // The user's jobs are read once, before the first statement. A job deleted while the
        // script runs is still in this list, and its absence shows when its script is to be
        // loaded.
        const JobInfoCollection jobs = LoadUserJobs(*store);
        BatchInterpreter interpreter(host, jobs);
        bool outcome = false;
        // The log is closed and read on both ways out, so a test can still check the lines written
        // before an error. firstFailure is set on the normal way alone and keeps its old value
        // when the run raises.
        try {
            outcome = interpreter.DoJob2(jobName, status);
        } catch (...) {
            engine->CloseLogFile();
            log = readLog(logName);
            throw;
        }
        engine->CloseLogFile();
        log = readLog(logName);
        firstFailure = interpreter.firstJobFailure();
        return outcome;
    }

    static std::vector<std::string> readLog(const std::string& path) {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            // The engine ends its lines with CR LF and getline takes off the LF, so the CR is
            // removed here. An empty line stays in the list: a bare WRITE is seen as "".
            if (line.ends_with('\r')) line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    std::vector<std::string> log;
    std::optional<std::string> firstFailure;               // of the last run
    std::map<std::string, std::string> failures;           // the jobs whose runner fails, with the reason
    std::function<void(const std::string&)> whileRunning;  // called by the runner with the job's name
};

TEST_F(BatchRunTest, ScriptsRunTheirStatementsAndLogExactly) {
    struct Case {
        std::string script;
        bool outcome;
        std::vector<std::string> log;
    };
    // The outcome is false for the bare EXIT with a statement after it, and true for END JOB, EXIT
    // JOB and a script that runs to its end. An unknown job does not stop the script: it is logged
    // and its STATUS reads false, so the ELSE IF branch writes "y". A quote left open runs to the
    // end of the line, and a comment after unquoted text is cut while the blank before it stays,
    // as in "plain ".
    const std::vector<Case> cases = {
        {"DOJOB A\r\nDOJOB b\r\nIF STATUS(A) AND STATUS(B) THEN WRITE both ran",
         true,
         {"DATA_TRANS_JOB A", "VALIDATION_JOB b", "BOTH RAN"}},
        {"DOJOB A\r\nIF STATUS(A) THEN\r\n WRITE x\r\nELSE\r\n WRITE y\r\nEND IF", true, {"DATA_TRANS_JOB A", "x"}},
        {"DOJOB nobody\r\nIF STATUS(NOBODY) THEN\r\n WRITE x\r\nELSE IF TRUE THEN\r\n WRITE y\r\nENDIF",
         true,
         {"RUN ERROR: Cannot find job nobody", "y"}},
        {"IF FALSE THEN\r\n IF TRUE THEN\r\n  WRITE inner\r\n ELSE\r\n  WRITE other\r\n END IF\r\n WRITE skipped\r\n"
         "ELSEIF TRUE THEN\r\n WRITE taken\r\nELSE\r\n WRITE not\r\nEND IF\r\nWRITE after",
         true,
         {"taken", "after"}},
        {"IF FALSE THEN WRITE no\r\nIF TRUE THEN write \"yes: quoted\"", true, {"YES: QUOTED"}},
        {"GOTO Later\r\nWRITE skipped\r\nlater: WRITE landed", true, {"landed"}},
        {"IF TRUE THEN GOTO end\r\nWRITE skipped\r\nEND:", true, {}},
        {"JOB x\r\nWRITE one\r\nEND JOB\r\nWRITE never", true, {"one"}},
        {"WRITE one\r\nEXIT\r\nWRITE never", false, {"one"}},
        {"WRITE one\r\nEXIT JOB", true, {"one"}},
        {"JOB nightly\r\nWRITE \"open quote\r\nWRITE plain ' comment\r\nEND JOB", true, {"open quote", "plain "}},
        {"DOJOB\r\nWRITE", true, {"RUN ERROR: Cannot find job ", ""}},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        // Scripts of earlier cases stay in the store, so each case takes a name of its own.
        const std::string name = "script" + std::to_string(k);
        addScript(name, cases[k].script);
        EXPECT_EQ(run(name), cases[k].outcome) << cases[k].script;
        EXPECT_EQ(log, cases[k].log) << cases[k].script;
    }
}

// A nested script's outcome is recorded under its name in the caller's table, but the outcomes of
// the jobs it ran are not. "early" has a statement left after its EXIT and reads FALSE; in "late"
// EXIT is the last statement and it reads TRUE.
TEST_F(BatchRunTest, TheTopLevelStatusTableGetsTheOutcomesNestedScriptsKeepTheirOwn) {
    addScript("early", "EXIT\r\nWRITE never");
    addScript("late", "DOJOB A\r\nEXIT");
    addScript("top", "DOJOB early\r\nDOJOB late\r\nIF STATUS(A) THEN WRITE sees nested");
    JobStatus status;
    // The value comes first, then the job. The entry is needed because STATUS of a name without
    // one raises, and the A that "late" runs makes no entry here. As A still reads FALSE, "top"
    // writes nothing.
    status.add("FALSE", "A");
    EXPECT_TRUE(run("top", &status));
    EXPECT_EQ(log, (std::vector<std::string>{"DATA_TRANS_JOB A"}));
    EXPECT_EQ(status.status("EARLY"), "FALSE");
    EXPECT_EQ(status.status("late"), "TRUE");
    EXPECT_EQ(status.status("A"), "FALSE");
}

TEST_F(BatchRunTest, ProblemsAreLoggedAndReportedAndTheRunGoesOn) {
    // An IF without THEN opens no block: the line under it runs, and its END IF finds nothing to
    // close. END JOB then meets two open blocks, which give one report between them, and ends the
    // run before "never" with a true outcome.
    addScript("bad",
              "DOJOBX A\r\nIF STATUS(A)\r\nWRITE block runs\r\nEND IF\r\nIF TRUE THEN\r\nIF TRUE THEN\r\n"
              "END JOB\r\nWRITE never");
    ui->expectMessage("invalid job file");  // END JOB without JOB, at the parse
    // The texts shown to the user and those in the log are worded apart, so a change to one has to
    // be checked against both lists. The order here is the order of the run, with the parser's
    // message ahead of the others.
    ui->expectMessage("Invalid job command: DOJOBX A");
    ui->expectMessage("if statement Missing then: IF STATUS(A)");
    ui->expectMessage("Too many end if");
    ui->expectMessage("IF without ENDIF");
    EXPECT_TRUE(run("bad"));
    EXPECT_EQ(log,
              (std::vector<std::string>{"RUN_ERROR: UNKNOWN Command: DOJOBX A", "RUN_ERROR: IF without THEN",
                                        "block runs", "RUN_ERROR: ENDIF without IF", "RUN_ERROR: IF without ENDIF"}));

    // The unmatched END IF is reported where it stands, and END JOB reports the uneven count once
    // more. The "invalid job file" ahead of them comes from the parser, as no JOB line opens the
    // script.
    addScript("closed too often", "END IF\r\nEND JOB");
    ui->expectMessage("invalid job file");
    ui->expectMessage("Too many end if");
    ui->expectMessage("ENDIF without IF");
    EXPECT_TRUE(run("closed too often"));
}

TEST_F(BatchRunTest, RunsThatCannotGoOnFailWithALogLine) {
    struct Case {
        std::string script;
        std::string message;
        std::vector<std::string> log;
    };
    // GOTO may jump forward alone: "back" writes "once" a single time and then fails, so a script
    // cannot loop. An IF left open is found when a search for its next branch or END IF runs off
    // the end: with IF FALSE that happens before any line is written, with IF TRUE after "x", when
    // the ELSE has to be skipped.
    const std::vector<Case> cases = {
        {"GOTO nowhere", "Invalid job command: NOWHERE", {"RUN_ERROR: GOTO unknown label"}},
        {"back: WRITE once\r\nGOTO back",
         "Invalid job command: BACK",
         {"once", "RUN_ERROR: forward GOTO is not allowed."}},
        {"IF FALSE THEN\r\nWRITE x",
         "if block not properly ended in function ",
         {"RUN_ERROR: If block not properly ended."}},
        {"IF TRUE THEN\r\nWRITE x\r\nELSE",
         "if block not properly ended in function ",
         {"x", "RUN_ERROR: If block not properly ended."}},
        {"IF (TRUE)) THEN WRITE x",
         "Unbalanced bracket",
         {"RUN_ERROR: unbalanced bracket", "RUN_ERROR: unbalanced bracket"}},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const std::string name = "failing" + std::to_string(k);
        addScript(name, cases[k].script);
        // The bracket error is reported twice and logged twice, so this script needs a second
        // expected message besides the one below.
        if (cases[k].script.starts_with("IF (")) ui->expectMessage("Unbalanced bracket");
        ui->expectMessage(cases[k].message);
        EXPECT_THROW(run(name), automation::EngineError) << cases[k].script;
        EXPECT_EQ(log, cases[k].log) << cases[k].script;
        ui->verify();
    }
    // C was not run before the test, so it has no status, and asking for it raises where a job
    // that was run and failed would read false.
    addScript("unknown status", "IF STATUS(C) THEN WRITE x");
    EXPECT_THROW(run("unknown status"), automation::EngineError);
    // Comments leave no statement behind, and a script without statements is refused at its parse.
    addScript("empty", "' nothing to do");
    EXPECT_THROW(run("empty"), automation::EngineError);

    addScript("bare goto", "GOTO\r\nWRITE x");  // no "GOTO " word: an unknown command
    ui->expectMessage("Invalid job command: GOTO");
    EXPECT_TRUE(run("bare goto"));
    EXPECT_EQ(log, (std::vector<std::string>{"RUN_ERROR: UNKNOWN Command: GOTO", "x"}));
}

TEST_F(BatchRunTest, ASelfCallingScriptStopsAtTheNestingBound) {
    // One "level" is written per script entered, so the log holds exactly kMaxBatchNesting lines:
    // the next call raises before its WRITE, and the error passes up through all the levels
    // instead of reading as a failed job.
    addScript("again", "WRITE level\r\nDOJOB again");
    EXPECT_THROW(run("again"), automation::EngineError);
    EXPECT_EQ(log, std::vector<std::string>(kMaxBatchNesting, "level"));
}

// Blocks as deep as a script may nest them, and one-line IFs inside one another however many,
// run with loops: nothing of the script's size reaches the call stack. A deeper script is
// refused at its parse, before anything runs.
TEST_F(BatchRunTest, DeepScriptsRunAndTooDeepOnesAreRefusedBeforeTheyRun) {
    // The IFs alternate from the outside, TRUE then FALSE, and the second loop closes them from
    // the inside, so "else i" belongs to the block i steps out from the innermost. With 1,000
    // blocks the outermost is entered, the second is false and its ELSE is number 998, which is
    // written; the outermost's ELSE, 999, is skipped because its first branch was taken.
    std::string blocks;
    for (int i = 0; i < kMaxBatchIfNesting; ++i) blocks += i % 2 ? "IF FALSE THEN\r\n" : "IF TRUE THEN\r\n";
    blocks += "WRITE never\r\n";
    for (int i = 0; i < kMaxBatchIfNesting; ++i) blocks += "ELSE\r\nWRITE else " + std::to_string(i) + "\r\nEND IF\r\n";
    addScript("deep blocks", blocks + "WRITE after");
    EXPECT_TRUE(run("deep blocks"));
    EXPECT_EQ(log, (std::vector<std::string>{"else " + std::to_string(kMaxBatchIfNesting - 2), "after"}));

    std::string chain;
    // Each link is 13 characters, so the chain is 1,300,000 long and stays under the 4,194,304 a
    // statement may have. Lengthening it much would test the parser's limit and no longer the
    // evaluation.
    constexpr int kOneLineIfs = 100'000;
    for (int i = 0; i < kOneLineIfs; ++i) chain += "if true then ";
    addScript("deep one-line ifs", chain + "write inner\r\n" + chain + "if false then write never");
    EXPECT_TRUE(run("deep one-line ifs"));
    EXPECT_EQ(log, std::vector<std::string>{"INNER"});

    addScript("too deep", "WRITE before\r\n" + std::string("IF TRUE THEN\r\n") + blocks + "END IF");
    ui->expectMessage("The script is refused at line 1002: IF blocks nested deeper than 1,000.");
    EXPECT_THROW(run("too deep"), automation::EngineError);
    EXPECT_EQ(log, std::vector<std::string>{});
}

TEST_F(BatchRunTest, JobsOfOtherKindsGoToTheirRunnersAndUnknownOnesAreLogged) {
    // A job that is no batch job can be run by name directly, in any case. A name that is not
    // found gives false and a log line, not an error.
    EXPECT_TRUE(run("a"));
    EXPECT_EQ(log, std::vector<std::string>{"DATA_TRANS_JOB a"});
    EXPECT_FALSE(run("missing"));
    EXPECT_EQ(log, std::vector<std::string>{"RUN ERROR: Cannot find job missing"});
}

// The runners' outcomes reach STATUS: a job that failed reads FALSE, and so do another user's
// job and a batch job deleted while the run goes on, each with a log line naming it. The
// script goes on; the first job that failed is kept with its reason for the task.
TEST_F(BatchRunTest, AJobThatFailedOrCannotBeFoundReadsFalseAndTheFirstFailureIsKept) {
    // The job is in the same database but under user 2, so the search must miss it because of its
    // owner and treat it like a name that does not exist.
    JobStore(database, "2")
        .insertDataTransJob({"theirs", "TRANSFER_DATA", 1, "[pg].a", "*id", "", "[pg].b", "*id", "", ""});
    addScript("inner", "WRITE inner ran");
    failures = {{"B", "relation \"tgt\" does not exist"}};
    // A and B are asked in one-line IFs and log in capitals; "theirs" is asked in a block and
    // keeps its case.
    const std::string branches =
        "IF STATUS(A) THEN WRITE A true\r\nIF NOT STATUS(B) THEN WRITE B false\r\n"
        "IF STATUS(theirs) THEN\r\n WRITE theirs true\r\nELSE\r\n WRITE theirs false\r\nEND IF";
    struct Case {
        std::string script;
        std::vector<std::string> log;
        std::optional<std::string> firstFailure;
    };
    const std::vector<Case> cases = {
        {"DOJOB A\r\nDOJOB theirs\r\nDOJOB B\r\n" + branches,
         {"DATA_TRANS_JOB A", "RUN ERROR: Cannot find job theirs", "VALIDATION_JOB B", "A TRUE", "B FALSE",
          "theirs false"},
         "theirs: Cannot find job theirs"},
        {"DOJOB B\r\nDOJOB A\r\nDOJOB theirs\r\n" + branches,
         {"VALIDATION_JOB B", "DATA_TRANS_JOB A", "RUN ERROR: Cannot find job theirs", "A TRUE", "B FALSE",
          "theirs false"},
         "B: relation \"tgt\" does not exist"},
        {"DOJOB A\r\nIF STATUS(A) THEN WRITE all well", {"DATA_TRANS_JOB A", "ALL WELL"}, std::nullopt},
        // the runner of A deletes "inner" after the run read the user's jobs
        {"DOJOB A\r\nDOJOB inner\r\nIF NOT STATUS(inner) THEN WRITE inner false",
         {"DATA_TRANS_JOB A", "RUN ERROR: Cannot find job inner", "INNER FALSE"},
         "inner: Cannot find job inner"},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].script);
        const std::string name = "statuses" + std::to_string(k);
        addScript(name, cases[k].script);
        // The index ties this deletion to the last case of the table: a case put in before it must
        // move the number too. Deleting while A runs places it after the job list was read and
        // before "inner" is loaded.
        whileRunning = [this, k](const std::string& job) {
            if (k == 3 && job == "A") store->deleteJob(JobTable::BatchJob, "inner");
        };
        EXPECT_TRUE(run(name));  // the script itself ran to its end
        EXPECT_EQ(log, cases[k].log);
        EXPECT_EQ(firstFailure, cases[k].firstFailure);
    }
}

}  // namespace
