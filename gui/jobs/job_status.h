#pragma once
// The outcome of each job a batch script has run, "TRUE" or "FALSE" under the job's name (any
// letter case), and the script's conditions over them: STATUS(job) terms and the words TRUE
// and FALSE combined with NOT, AND, OR and brackets. A condition is reduced as text: each
// STATUS(job) becomes the job's word, then the innermost brackets first, NOT before AND before
// OR, until one word is left; the condition holds when that word is TRUE.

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
    bool ConditionIsOk(std::string_view condition, const RunReports& reports) const;

private:
    std::map<std::string, std::string, std::less<>> statuses_;  // upper-cased name
};

// White space stripped at both ends and every run inside it made one blank.
std::string CollapseWhite(std::string_view text);
// Replaces the first exact occurrence of pattern and collapses white space until none is left.
std::string ReplaceRepeatedly(std::string text, std::string_view pattern, std::string_view replacement);
// A text without inner brackets (it may be wrapped in one pair) rewritten NOT, AND, OR in turn.
std::string ReduceSimple(std::string_view text, const RunReports& reports);
// The innermost brackets first, then the rest. A ")" without "(" raises.
std::string ReduceExpression(std::string_view text, const RunReports& reports);

}  // namespace tarnwick
