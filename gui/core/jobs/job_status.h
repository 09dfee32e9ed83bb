#pragma once
// The outcome of each job a batch script has run, "TRUE" or "FALSE" under the job's name (any
// letter case), and the script's conditions over them: STATUS(job) terms and the words TRUE
// and FALSE combined with NOT, AND, OR and brackets. Each STATUS(job) becomes the job's word,
// then the condition is read once and evaluated with NOT before AND before OR and brackets
// first; it holds when it comes to TRUE. A condition that is not well formed (an unknown
// word, a missing operand, a bracket left open) does not hold. The time taken grows with the
// length of the condition alone, whatever its nesting.

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace tarnwick {

// Where a batch run reports a problem of its script: the run-error line and the message (both
// may be left empty).
struct RunReports {
    std::function<void(const std::string&)> runError;
    std::function<void(const std::string&)> message;
};

class JobStatus {
public:
    // Raises for a job without a status.
    const std::string& status(std::string_view jobName) const;
    void setStatus(std::string_view jobName, std::string ok);
    // Raises when the job has a status already.
    void add(std::string ok, std::string_view jobName);
    // Unbalanced brackets are reported: "Unbalanced bracket" when they do not add up, again
    // for a ")" that no "(" opens, which raises; "unbalanced bracket" besides when nothing but
    // empty brackets stands before the first "(" left open. A job without a status raises.
    bool ConditionIsOk(std::string_view condition, const RunReports& reports) const;

private:
    std::map<std::string, std::string, std::less<>> statuses_;  // upper-cased name
};

}  // namespace tarnwick
