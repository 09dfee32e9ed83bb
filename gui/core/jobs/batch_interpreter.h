#pragma once
// The interpreter of batch scripts: DoJob2 runs one of the user's saved jobs by name. A batch
// job's script is walked statement by statement (DOJOB, WRITE, EXIT, END JOB, block and one-line
// IF, GOTO to a later label); every other kind of job goes to the runner of its kind. Problems
// of a script are reported as a run-error line in the engine's log and a message; a run that
// cannot go on raises, and the error ends every enclosing run too.

#include "core/jobs/batch_script.h"
#include "core/jobs/job_outcome.h"
#include "core/jobs/job_status.h"
#include "core/jobs/job_store.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ui {
class UserInterface;
}

namespace tarnwick {

// The user's saved jobs: upper-cased job name to the TBL of Q_ALL_JOBS.
using JobInfoCollection = std::map<std::string, std::string, std::less<>>;
JobInfoCollection LoadUserJobs(JobStore& store);

// What a batch run needs of the program.
class BatchHost {
public:
    virtual ~BatchHost() = default;
    virtual BatchStatements loadScript(const std::string& jobName, BatchLabels& labels) = 0;
    // The job runner of the table's kind; it logs its own outcome, returns it, and raises only
    // for the user's Cancel.
    virtual JobOutcome runJob(JobTable table, const std::string& jobName) = 0;
    // A line to the engine's open log (dropped when none is open).
    virtual void writeLog(const std::string& line) = 0;
    virtual ui::UserInterface& userInterface() = 0;
};

// The word (ended by a blank or a tab) at start, blanks before it skipped; start moves to its
// first position. "" when only white space is left.
std::string NextToken(std::size_t& start, std::string_view text);
// A one-line IF's condition and THEN statement, upper-cased; both "" without " THEN ".
std::pair<std::string, std::string> SplitSingleIf(std::string_view statement);
// The condition of a block IF or ELSEIF line.
std::string ExtractCondition(std::string_view statement);
// The next ELSEIF, ELSE or END IF of the block whose IF or ELSEIF is statement index (from 1),
// inner blocks skipped whole; raises when the script ends first.
std::size_t FindNextBranch(const BatchStatements& statements, std::size_t index, const RunReports& reports);
// The END IF that closes the block of statement index; raises when the script ends first.
std::size_t SkipToEndIf(const BatchStatements& statements, std::size_t index, const RunReports& reports);

// Batch scripts nest through DOJOB up to this depth; a deeper run fails.
inline constexpr int kMaxBatchNesting = 16;

class BatchInterpreter {
public:
    BatchInterpreter(BatchHost& host, const JobInfoCollection& jobs);

    // The job's outcome as a script sees it: true at a script's end, at END JOB, at an EXIT on
    // the last statement and for a job of any other kind that worked; false for an unknown
    // (or deleted) job, an earlier EXIT and a job of another kind that failed. Without a status
    // table the run keeps its own.
    bool DoJob2(const std::string& jobName, JobStatus* jobStatus) { return RunJob(jobName, jobStatus).ok; }
    // The same with the reason of a failure, for the task that runs the job.
    JobOutcome RunJob(const std::string& jobName, JobStatus* jobStatus);
    // The first job that a script of this interpreter ran and that failed, as "name: reason";
    // none while every one worked. The task that ran the script has failed, even when the
    // script went on and ended well.
    const std::optional<std::string>& firstJobFailure() const { return firstJobFailure_; }

    // The run-error line to the engine's open log.
    void PrintRunError(const std::string& text);
    const RunReports& reports() const { return reports_; }

private:
    friend class ScriptWalk;

    JobOutcome NotFound(const std::string& jobName);
    JobOutcome RunNamed(const std::string& jobName, JobStatus* jobStatus);

    BatchHost& host_;
    const JobInfoCollection& jobs_;
    int nesting_ = 0;
    RunReports reports_;
    std::optional<std::string> firstJobFailure_;
};

}  // namespace tarnwick
