/*
 * Runs saved jobs by name and walks batch scripts statement by statement. RunJob looks the name
 * up, hands other kinds of job to the host and gives a batch job to a ScriptWalk, whose DOJOB
 * statements come back through DoJob2, so one interpreter serves a whole chain of nested scripts.
 * The nesting depth and the first failure belong to the interpreter, while position, labels and IF
 * depth belong to each walk. Within a script control only moves forward: a skip or GOTO sets the
 * position one before its target and the walk's loop steps onto it.
 */
#include "core/jobs/batch_interpreter.h"

#include "common/framework/shared_procedures.h"
#include "common/helpers/sql_text_helpers.h"

#include "automation/vb_text.h"
#include "ui/user_interface.h"
#include "zelk/blank_trimming.h"
#include "zelk/sql_keyword_search.h"

namespace tarnwick {

namespace {

constexpr std::int16_t kRunError = 3;

std::string Normalized(std::string_view statement) { return automation::UCase(TrimWhitespace(statement)); }

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// Either callback may be unset, hence the tests before the calls. The reports go out first because
// the raise ends the run.
[[noreturn]] void FailBlockNotEnded(const RunReports& reports) {
    if (reports.runError) reports.runError("RUN_ERROR: If block not properly ended.");
    if (reports.message) reports.message("if block not properly ended in function ");
    RaiseProgramError(kRunError, "An IF block of the script has no END IF.");
}

// The first statement of kind ElseIf, Else or EndIf (answers) from index + 1, or the END IF
// (endIfOnly), block IFs on the way skipped whole: a count of the blocks entered on the way
// stands in for a search per block.
std::size_t FindAtThisLevel(const BatchStatements& statements, std::size_t index, const RunReports& reports,
                            bool endIfOnly) {
    // With IFs at 1 and 2 and END IFs at 3 and 4, a search from 1 counts up at 2, down at 3 and
    // returns 4. Only an END IF met at zero closes the block searched for.
    std::size_t innerBlocks = 0;
    for (std::size_t k = index + 1; k <= statements.size(); ++k) {
        const LineKindCode kind = LineKind(statements[k - 1]);
        if (kind == LineKindCode::BlockIf) {
            ++innerBlocks;
        } else if (kind == LineKindCode::EndIf) {
            if (innerBlocks == 0) return k;
            --innerBlocks;
        } else if (innerBlocks == 0 && !endIfOnly && (kind == LineKindCode::ElseIf || kind == LineKindCode::Else)) {
            return k;
        }
    }
    FailBlockNotEnded(reports);
}

// A one-line IF's condition and THEN statement in a stripped, upper-cased statement; both
// empty without " THEN ".
std::pair<std::string_view, std::string_view> SplitNormalizedIf(std::string_view s) {
    // The cut at 3 drops "IF ", and the min keeps substr from throwing on a shorter text. "IF A
    // THEN WRITE X" gives "A" and "WRITE X". Both results are views into s, so the caller's string
    // must outlive them.
    const std::string_view rest = zelk::TrimmedBlankChars(s.substr(std::min<std::size_t>(3, s.size())));
    const std::size_t then = rest.find(" THEN ");
    if (then == std::string_view::npos) return {};
    return {zelk::TrimmedBlankChars(rest.substr(0, then)), zelk::TrimmedBlankChars(rest.substr(then + 6))};
}

}  // namespace

JobInfoCollection LoadUserJobs(JobStore& store) {
    JobInfoCollection jobs;
    // try_emplace keeps the first entry when two names differ only in case.
    for (const JobEntry& entry : store.allJobs()) jobs.try_emplace(automation::UCase(entry.jobName), entry.tbl);
    return jobs;
}

// Positions count from 1. For "DOJOB a" and start 6 the blank moves start to 7 and the word is
// "a". start stays on the word, so a caller adds the word's length to go on; it becomes 0 when
// only blanks are left.
std::string NextToken(std::size_t& start, std::string_view text) {
    if (start == 0 || start > text.size()) return {};
    if (IsBlankOrTab(text[start - 1])) {
        start = zelk::NextNonBlank(text, start);
        if (start == 0) return {};
    }
    std::size_t end = start;
    while (end <= text.size() && !IsBlankOrTab(text[end - 1])) ++end;
    return std::string(text.substr(start - 1, end - start));
}

std::pair<std::string, std::string> SplitSingleIf(std::string_view statement) {
    const std::string s = Normalized(statement);
    const auto [condition, then] = SplitNormalizedIf(s);
    return {std::string(condition), std::string(then)};
}

// Handles the three spellings of a condition line: "ELSE IF X THEN" has " IF " at offset 4, so the
// text from offset 8 is kept and "X" comes back. Without a THEN the result is empty.
std::string ExtractCondition(std::string_view statement) {
    std::string s = Normalized(statement);
    if (s.starts_with("IF "))
        s = s.substr(3);
    else if (s.starts_with("ELSEIF "))
        s = s.substr(7);
    else if (const std::size_t at = s.find(" IF "); at != std::string::npos)
        s = s.substr(at + 4);
    s = TrimWhitespace(s);
    // The comment is cut off before THEN is looked for, so a THEN inside a comment cannot end the
    // condition.
    s = TrimWhitespace(std::string_view(s).substr(0, s.find('\'')));
    const std::size_t then = s.find(" THEN");
    return then == std::string::npos ? std::string() : TrimWhitespace(std::string_view(s).substr(0, then));
}

std::size_t FindNextBranch(const BatchStatements& statements, std::size_t index, const RunReports& reports) {
    return FindAtThisLevel(statements, index, reports, false);
}

std::size_t SkipToEndIf(const BatchStatements& statements, std::size_t index, const RunReports& reports) {
    return FindAtThisLevel(statements, index, reports, true);
}

// One run of one script: the statement index, the IF depth and the script's status table.
class ScriptWalk {
public:
    ScriptWalk(BatchInterpreter& run, const std::string& jobName, JobStatus& status)
        : run_(run), status_(status), statements_(run.host_.loadScript(jobName, labels_)) {}

    bool walk() {
        // The handlers may move i_, and the loop still adds one afterwards. Running off the end
        // counts as success, without the IF balance check that END JOB makes.
        for (i_ = 1; i_ <= statements_.size(); ++i_) {
            const Step step = dispatch(statements_[i_ - 1]);
            if (step != Step::Next) return step == Step::ReturnTrue;
        }
        return true;
    }

private:
    enum class Step { Next, ReturnTrue, ReturnFalse };

    void report(const std::string& runError, const std::string& message) {
        run_.PrintRunError(runError);
        run_.host_.userInterface().message(message);
    }
    bool holds(const std::string& condition) { return status_.ConditionIsOk(condition, run_.reports()); }

    // A one-line IF carries out its THEN statement (upper-cased) in its place; one-line IFs
    // inside one another are taken one after the other, on views of one upper-cased copy.
    Step dispatch(const std::string& statement) {
        const std::string upper = Normalized(statement);
        std::string_view carried = upper;
        LineKindCode kind = KindOfNormalized(carried);
        bool isThenStatement = false;
        while (kind == LineKindCode::OneLineIf) {
            // "IF A THEN IF B THEN WRITE X" takes two passes, testing A and then B. An END line
            // that is neither END IF nor END JOB also has kind OneLineIf; it splits into nothing
            // and is passed over here.
            const auto [condition, then] = SplitNormalizedIf(carried);
            if (then.empty() || !holds(std::string(condition))) return Step::Next;
            carried = then;
            kind = KindOfNormalized(carried);
            isThenStatement = true;
        }
        // A statement standing alone goes on as written, so WRITE keeps its letter case; one
        // carried out by a one-line IF is logged in upper case.
        return dispatch(kind, isThenStatement ? std::string(carried) : statement);
    }

    Step dispatch(LineKindCode kind, const std::string& statement) {
        switch (kind) {
        case LineKindCode::Blank:
        case LineKindCode::Comment:
        case LineKindCode::OneLineIf: return Step::Next;
        case LineKindCode::EndJob: return endJob();
        case LineKindCode::IfWithoutThen:
            report("RUN_ERROR: IF without THEN", "if statement Missing then: " + statement);
            return Step::Next;
        case LineKindCode::Command: return command(statement);
        case LineKindCode::BlockIf: blockIf(statement); return Step::Next;
        case LineKindCode::ElseIf:
        // Walking onto ELSEIF or ELSE means the branch above it has run, so the rest of the block
        // is skipped. Stopping one short of the END IF lets the loop walk onto it, which lowers
        // ifDepth_ again.
        case LineKindCode::Else: i_ = SkipToEndIf(statements_, i_, run_.reports()) - 1; return Step::Next;
        case LineKindCode::EndIf:
            if (--ifDepth_ < 0) report("RUN_ERROR: ENDIF without IF", "Too many end if");
            return Step::Next;
        case LineKindCode::Goto: jump(statement); return Step::Next;
        }
        return Step::Next;
    }

    Step endJob() {
        // An unbalanced script is only reported; the job still counts as worked.
        if (ifDepth_ > 0) report("RUN_ERROR: IF without ENDIF", "IF without ENDIF");
        if (ifDepth_ < 0) report("RUN_ERROR: ENDIF without IF", "ENDIF without IF");
        return Step::ReturnTrue;
    }

    Step command(const std::string& statement) {
        std::size_t start = 1;
        const std::string word = automation::UCase(NextToken(start, statement));
        // The position just behind the word: in "DOJOB a" the word starts at 1 and is 5 long,
        // giving 6, where the search for the name begins.
        const std::size_t afterWord = start + word.size();
        if (word == "DOJOB") {
            std::size_t nameStart = afterWord;
            const std::string name = NextToken(nameStart, statement);
            // No status table is passed, so the inner script starts with one of its own. Its
            // result is entered here under the upper-cased name, as conditions are upper-cased
            // before they are tested.
            const bool ok = run_.DoJob2(name, nullptr);
            status_.setStatus(automation::UCase(name), ok ? "TRUE" : "FALSE");
        } else if (word == "WRITE") {
            run_.host_.writeLog(
                WriteText(std::string_view(statement).substr(std::min(afterWord - 1, statement.size()))));
        } else if (word == "EXIT") {
            // An END JOB line is a statement too, so an EXIT just before it is not the last
            // statement and makes the job fail.
            return i_ == statements_.size() ? Step::ReturnTrue : Step::ReturnFalse;
        } else if (word != "JOB") {  // a JOB wrapper's opening line has nothing to do
            report("RUN_ERROR: UNKNOWN Command: " + statement, "Invalid job command: " + statement);
        }
        return Step::Next;
    }

    static std::string WriteText(std::string_view afterWrite) {
        const std::string text = TrimWhitespace(afterWrite);
        // Without quotes the text ends at an apostrophe, which starts a comment. Inside quotes an
        // apostrophe is plain text, and a missing closing quote takes the rest of the line.
        if (!text.starts_with('"')) return text.substr(0, text.find('\''));
        const std::size_t close = text.find('"', 1);
        return TrimWhitespace(
            std::string_view(text).substr(1, close == std::string::npos ? std::string::npos : close - 1));
    }

    void blockIf(const std::string& statement) {
        if (holds(ExtractCondition(statement))) {
            ++ifDepth_;
            return;
        }
        // Goes from branch to branch until a condition holds or ELSE is met. The search raises
        // when no END IF follows, so the loop ends in any case.
        for (;;) {
            i_ = FindNextBranch(statements_, i_, run_.reports());
            const LineKindCode kind = LineKind(statements_[i_ - 1]);
            // i_ rests on the END IF and the loop steps past it, so it is not counted; that is
            // right because no branch was entered and ifDepth_ was not raised.
            if (kind == LineKindCode::EndIf) return;
            if (kind == LineKindCode::Else || holds(ExtractCondition(statements_[i_ - 1]))) {
                ++ifDepth_;
                return;
            }
        }
    }

    void jump(const std::string& statement) {
        const std::string label = automation::Trim(std::string_view(Normalized(statement)).substr(4));
        if (label.empty()) {
            report("RUN_ERROR: GOTO without label", "Invalid job command: ");
            RaiseProgramError(kRunError, "A GOTO of the script names no label.");
        }
        const auto found = labels_.find(label);
        if (found == labels_.end()) {
            report("RUN_ERROR: GOTO unknown label", "Invalid job command: " + label);
            RaiseProgramError(kRunError, "The script has no label " + label + ".");
        }
        const auto target = static_cast<std::size_t>(found->second);
        // Refusing a jump to this statement or an earlier one keeps i_ from ever falling, so a
        // script cannot loop.
        if (target <= i_) {
            report("RUN_ERROR: forward GOTO is not allowed.", "Invalid job command: " + label);
            RaiseProgramError(kRunError, "A GOTO of the script jumps back to " + label + ".");
        }
        i_ = target - 1;
    }

    BatchInterpreter& run_;
    JobStatus& status_;
    // Must stay declared before statements_: members are built in this order, and loading the
    // statements fills the labels.
    BatchLabels labels_;
    BatchStatements statements_;
    std::size_t i_ = 0;
    // counts up to the number of statements: a GOTO out of a branch leaves it raised
    std::int32_t ifDepth_ = 0;
};

BatchInterpreter::BatchInterpreter(BatchHost& host, const JobInfoCollection& jobs) : host_(host), jobs_(jobs) {
    // The callbacks hold this object's address, so a copied or moved interpreter would still
    // report through the old one. The host and the job table are kept by reference and must
    // outlive it.
    reports_.runError = [this](const std::string& line) { PrintRunError(line); };
    reports_.message = [this](const std::string& text) { host_.userInterface().message(text); };
}

void BatchInterpreter::PrintRunError(const std::string& text) { host_.writeLog(text); }

JobOutcome BatchInterpreter::NotFound(const std::string& jobName) {
    host_.writeLog("RUN ERROR: Cannot find job " + jobName);
    return JobOutcome::Failed("Cannot find job " + jobName);
}

JobOutcome BatchInterpreter::RunJob(const std::string& jobName, JobStatus* jobStatus) {
    const bool fromScript = nesting_ > 0;
    JobOutcome outcome = RunNamed(jobName, jobStatus);
    // Only jobs started by a script are recorded, as nesting_ is 0 for the outermost call. If A
    // runs B and B runs a failing C, C is noted first and a later failure of B does not replace
    // it.
    if (fromScript && !outcome.ok && !firstJobFailure_) firstJobFailure_ = jobName + ": " + outcome.failure;
    return outcome;
}

JobOutcome BatchInterpreter::RunNamed(const std::string& jobName, JobStatus* jobStatus) {
    const auto found = jobs_.find(automation::UCase(jobName));
    if (found == jobs_.end()) return NotFound(jobName);
    const std::optional<JobTable> table = JobTableNamed(automation::Trim(found->second));
    if (!table) return JobOutcome::Worked();
    if (*table != JobTable::BatchJob) return host_.runJob(*table, jobName);
    // Checked before nesting_ is raised, so this throw leaves the count right. With a limit of 16,
    // the seventeenth script inside one another is refused.
    if (nesting_ >= kMaxBatchNesting)
        RaiseProgramError(kRunError, "Batch jobs nest deeper than " + std::to_string(kMaxBatchNesting) + " levels.");
    JobStatus ownStatus;
    ++nesting_;
    try {
        // The walk is built inside the try because its constructor loads the script, which is
        // where a deleted job shows up.
        const bool outcome = ScriptWalk(*this, jobName, jobStatus ? *jobStatus : ownStatus).walk();
        --nesting_;
        if (outcome) return JobOutcome::Worked();
        return JobOutcome::Failed("The script of " + jobName + " ended at an EXIT before its last statement.");
    } catch (const JobNotFound&) {
        --nesting_;  // deleted since the run read the user's jobs
        return NotFound(jobName);
    } catch (...) {  // any failure is raised again after this
        // Each enclosing run lowers the count by its own one as the error passes, so the
        // interpreter is back at 0 for a next job.
        --nesting_;
        throw;
    }
}

}  // namespace tarnwick
