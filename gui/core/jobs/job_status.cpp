#include "core/jobs/job_status.h"

#include "common/framework/shared_procedures.h"
#include "common/helpers/sql_text_helpers.h"

#include "automation/vb_text.h"
#include "zelk/sql_char_classes.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tarnwick {

namespace {

constexpr std::int16_t kConditionError = 2;
constexpr const char* kBracketRunError = "RUN_ERROR: unbalanced bracket";
constexpr std::string_view kStatusTerm = "STATUS(";

enum class Token : std::uint8_t { True, False, Not, And, Or, Open, Close, Other };

void ReportBracket(const RunReports& reports, const std::string& message) {
    if (reports.runError) reports.runError(kBracketRunError);
    if (reports.message) reports.message(message);
}

// Every STATUS(job) term replaced by the job's word in one walk. A replacement (TRUE or FALSE)
// cannot complete a new term with the text around it, so this is the same as replacing the
// first term again and again.
std::string ReplaceStatusTerms(std::string_view text, const JobStatus& table) {
    std::string replaced;
    replaced.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(kStatusTerm); at != std::string_view::npos; at = text.find(kStatusTerm, from)) {
        const std::size_t close = text.find(')', at);
        if (close == std::string_view::npos)
            RaiseProgramError(kConditionError, "A STATUS term of a condition has no closing bracket.");
        const std::size_t nameStart = at + kStatusTerm.size();
        replaced.append(text.substr(from, at - from));
        replaced += table.status(TrimWhitespace(text.substr(nameStart, close - nameStart)));
        from = close + 1;
    }
    replaced.append(text.substr(from));
    return replaced;
}

Token TokenOf(std::string_view word) {
    if (word == "TRUE") return Token::True;
    if (word == "FALSE") return Token::False;
    if (word == "NOT") return Token::Not;
    if (word == "AND") return Token::And;
    if (word == "OR") return Token::Or;
    return Token::Other;
}

bool EndsWord(char c) { return zelk::isWhitespaceChar(c) || c == '(' || c == ')'; }

// Brackets stand alone; any other word ends at white space or a bracket.
std::vector<Token> Tokens(std::string_view text) {
    std::vector<Token> tokens;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (zelk::isWhitespaceChar(c)) {
            ++at;
        } else if (c == '(' || c == ')') {
            tokens.push_back(c == '(' ? Token::Open : Token::Close);
            ++at;
        } else {
            const std::size_t start = at;
            while (at < text.size() && !EndsWord(text[at])) ++at;
            tokens.push_back(TokenOf(text.substr(start, at - start)));
        }
    }
    return tokens;
}

// "Unbalanced bracket" when the brackets do not add up; again, and the evaluation fails, at a
// ")" that no "(" opens; "unbalanced bracket" besides when nothing but empty brackets stands
// before the first "(" that is never closed.
void CheckBrackets(const std::vector<Token>& tokens, const RunReports& reports) {
    long balance = 0;
    for (const Token token : tokens) balance += token == Token::Open ? 1 : token == Token::Close ? -1 : 0;
    if (balance != 0) ReportBracket(reports, "Unbalanced bracket");
    std::vector<char> groupHasWords;  // one entry per open bracket
    bool wordsOutside = false;
    bool wordsBeforeOutermostOpen = false;
    const auto noteWords = [&](bool words) {
        if (!words) return;
        if (groupHasWords.empty())
            wordsOutside = true;
        else
            groupHasWords.back() = 1;
    };
    for (const Token token : tokens) {
        if (token == Token::Open) {
            if (groupHasWords.empty()) wordsBeforeOutermostOpen = wordsOutside;
            groupHasWords.push_back(0);
        } else if (token == Token::Close) {
            if (groupHasWords.empty()) {
                ReportBracket(reports, "Unbalanced bracket");
                RaiseProgramError(kConditionError, "A condition closes a bracket that it never opened.");
            }
            const bool words = groupHasWords.back() != 0;
            groupHasWords.pop_back();
            noteWords(words);
        } else {
            noteWords(true);
        }
    }
    if (!groupHasWords.empty() && !wordsBeforeOutermostOpen) ReportBracket(reports, "unbalanced bracket");
}

int PrecedenceOf(Token op) {
    switch (op) {
    case Token::Not: return 3;
    case Token::And: return 2;
    case Token::Or: return 1;
    default: return 0;
    }
}

// The value of a well-formed condition: NOT before AND before OR, brackets first. Anything
// else (an unknown word, a missing operand, an unclosed bracket) does not hold. The operators
// and values wait on stacks of their own, so no length of chain or depth of brackets reaches
// the call stack.
bool Holds(const std::vector<Token>& tokens) {
    std::vector<Token> operators;
    std::vector<char> values;
    const auto apply = [&](Token op) {
        if (op == Token::Not) {
            values.back() = values.back() ? 0 : 1;
            return;
        }
        const char right = values.back();
        values.pop_back();
        values.back() = op == Token::And ? (values.back() && right) : (values.back() || right);
    };
    bool operandNext = true;
    for (const Token token : tokens) {
        switch (token) {
        case Token::True:
        case Token::False:
            if (!operandNext) return false;
            values.push_back(token == Token::True ? 1 : 0);
            operandNext = false;
            break;
        case Token::Not:
        case Token::Open:
            if (!operandNext) return false;
            operators.push_back(token);
            break;
        case Token::And:
        case Token::Or:
            if (operandNext) return false;
            while (!operators.empty() && PrecedenceOf(operators.back()) >= PrecedenceOf(token)) {
                apply(operators.back());
                operators.pop_back();
            }
            operators.push_back(token);
            operandNext = true;
            break;
        case Token::Close:
            if (operandNext) return false;
            while (!operators.empty() && operators.back() != Token::Open) {
                apply(operators.back());
                operators.pop_back();
            }
            if (operators.empty()) return false;
            operators.pop_back();
            break;
        case Token::Other: return false;
        }
    }
    if (operandNext) return false;
    for (; !operators.empty(); operators.pop_back()) {
        if (operators.back() == Token::Open) return false;
        apply(operators.back());
    }
    return values.size() == 1 && values.back() != 0;
}

}  // namespace

const std::string& JobStatus::status(std::string_view jobName) const {
    const auto found = statuses_.find(automation::UCase(jobName));
    if (found == statuses_.end())
        RaiseProgramError(kConditionError, "The job " + std::string(jobName) + " has no status.");
    return found->second;
}

void JobStatus::setStatus(std::string_view jobName, std::string ok) {
    statuses_.insert_or_assign(automation::UCase(jobName), std::move(ok));
}

void JobStatus::add(std::string ok, std::string_view jobName) {
    if (!statuses_.try_emplace(automation::UCase(jobName), std::move(ok)).second)
        RaiseProgramError(kConditionError, "The job " + std::string(jobName) + " has a status already.");
}

bool JobStatus::ConditionIsOk(std::string_view condition, const RunReports& reports) const {
    const std::vector<Token> tokens = Tokens(ReplaceStatusTerms(automation::UCase(condition), *this));
    CheckBrackets(tokens, reports);
    return Holds(tokens);
}

}  // namespace tarnwick
