/*
 * Keeps one status word per job and evaluates conditions over these words by rewriting text.
 * ConditionIsOk puts the recorded word in place of each STATUS term; ReduceExpression then works
 * through the brackets from the inside out and hands each piece to ReduceSimple, which applies the
 * rewrite table. No syntax tree is built: a condition holds only if the text ends up as exactly
 * TRUE. Job names are upper-cased for storing and for lookup, so their case does not matter.
 */
#include "jobs/job_status.h"

#include "common/framework/shared_procedures.h"
#include "common/helpers/sql_text_helpers.h"

#include "automation/vb_text.h"
#include "zelk/sql_char_classes.h"

#include <array>
#include <utility>

namespace tarnwick {

namespace {

constexpr std::int16_t kConditionError = 2;
constexpr const char* kBracketRunError = "RUN_ERROR: unbalanced bracket";

struct Rewrite {
    std::string_view pattern;
    std::string_view replacement;
};
// The order of the rows sets precedence: NOT, then AND, then OR. "TRUE OR FALSE AND FALSE" first
// becomes "TRUE OR FALSE" and then "TRUE"; with the OR rows first it would end as "FALSE".
constexpr std::array<Rewrite, 10> kRewrites = {{
    {"NOT TRUE", "FALSE"},
    {"NOT FALSE", "TRUE"},
    {"FALSE AND FALSE", "FALSE"},
    {"FALSE AND TRUE", "FALSE"},
    {"TRUE AND FALSE", "FALSE"},
    {"TRUE AND TRUE", "TRUE"},
    {"FALSE OR FALSE", "FALSE"},
    {"FALSE OR TRUE", "TRUE"},
    {"TRUE OR FALSE", "TRUE"},
    {"TRUE OR TRUE", "TRUE"},
}};

// Either callback may be unset. Reporting does not stop the evaluation; a caller that cannot go on
// must raise as well.
void ReportBracket(const RunReports& reports, const std::string& message) {
    if (reports.runError) reports.runError(kBracketRunError);
    if (reports.message) reports.message(message);
}

// Every STATUS(job) term replaced by the job's word.
std::string ReplaceStatusTerms(std::string text, const JobStatus& table) {
    for (std::size_t at = text.find("STATUS("); at != std::string::npos; at = text.find("STATUS(")) {
        const std::size_t close = text.find(')', at);
        if (close == std::string::npos)
            RaiseProgramError(kConditionError, "A STATUS term of a condition has no closing bracket.");
        // 7 is the length of "STATUS(". In "STATUS(LOAD) AND TRUE" the bracket closes at 11, so
        // the name is the 4 characters from 7, and 12 characters are replaced.
        const std::size_t nameStart = at + 7;
        const std::string name = TrimWhitespace(std::string_view(text).substr(nameStart, close - nameStart));
        text.replace(at, close + 1 - at, table.status(name));
    }
    return text;
}

}  // namespace

const std::string& JobStatus::status(std::string_view jobName) const {
    const auto found = statuses_.find(automation::UCase(jobName));
    if (found == statuses_.end()) RaiseProgramError(kConditionError, "The job " + std::string(jobName) + " has no status.");
    return found->second;
}

void JobStatus::setStatus(std::string_view jobName, std::string ok) {
    statuses_.insert_or_assign(automation::UCase(jobName), std::move(ok));
}

// Refuses a job that already has a status and keeps the old word, where setStatus overwrites it.
void JobStatus::add(std::string ok, std::string_view jobName) {
    if (!statuses_.try_emplace(automation::UCase(jobName), std::move(ok)).second)
        RaiseProgramError(kConditionError, "The job " + std::string(jobName) + " has a status already.");
}

bool JobStatus::ConditionIsOk(std::string_view condition, const RunReports& reports) const {
    // Status words go in as stored, and ReduceExpression upper-cases the whole text again, so a
    // stored "true" counts as TRUE. An empty condition reduces to "" and is not OK.
    const std::string text = ReplaceStatusTerms(automation::UCase(condition), *this);
    return ReduceExpression(text, reports) == "TRUE";
}

std::string CollapseWhite(std::string_view text) {
    const std::string stripped = TrimWhitespace(text);
    std::string result;
    bool inWhite = false;
    for (char c : stripped) {
        if (!zelk::isWhitespaceChar(c)) {
            result += c;
            inWhite = false;
        } else if (!inWhite) {
            result += ' ';
            inWhite = true;
        }
    }
    return result;
}

// The search restarts from the beginning because a replacement can form a new match: "FALSE AND
// FALSE AND FALSE" takes two passes to become "FALSE". The pattern must not be empty or occur in
// its own replacement, or the loop would not end.
std::string ReplaceRepeatedly(std::string text, std::string_view pattern, std::string_view replacement) {
    for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern))
        text = CollapseWhite(text.substr(0, at) + std::string(replacement) + text.substr(at + pattern.size()));
    return text;
}

std::string ReduceSimple(std::string_view text, const RunReports& reports) {
    std::string s = automation::Trim(text);
    const bool opens = s.starts_with('(');
    if (opens != s.ends_with(')')) ReportBracket(reports, "unbalanced bracket");
    // For a lone "(" the length is set to 0, since size() - 2 would wrap round.
    if (opens) s = automation::Trim(std::string_view(s).substr(1, s.size() >= 2 ? s.size() - 2 : 0));
    s = CollapseWhite(s);
    for (const Rewrite& rewrite : kRewrites) s = ReplaceRepeatedly(std::move(s), rewrite.pattern, rewrite.replacement);
    return s;
}

std::string ReduceExpression(std::string_view text, const RunReports& reports) {
    std::string s = automation::UCase(TrimWhitespace(text));
    int depth = 0;
    for (char c : s) depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    if (depth != 0) ReportBracket(reports, "Unbalanced bracket");
    for (std::size_t close = s.find(')'); close != std::string::npos; close = s.find(')')) {
        // The last "(" before the first ")" encloses no other bracket, so the innermost pair is
        // reduced first: "(TRUE OR (NOT TRUE))" becomes "(TRUE OR FALSE)", then "TRUE". With close
        // at 0, close - 1 would wrap and search the whole text. A text such as ")(" passes the
        // count above and is caught here.
        const std::size_t open = close == 0 ? std::string::npos : s.rfind('(', close - 1);
        if (open == std::string::npos) {
            ReportBracket(reports, "Unbalanced bracket");
            RaiseProgramError(kConditionError, "A condition closes a bracket that it never opened.");
        }
        s = s.substr(0, open) + ReduceSimple(std::string_view(s).substr(open, close + 1 - open), reports) +
            s.substr(close + 1);
    }
    return TrimWhitespace(ReduceSimple(s, reports));
}

}  // namespace tarnwick
