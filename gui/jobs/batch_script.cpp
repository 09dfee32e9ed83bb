/*
 * Turns the text of a batch script into numbered statements and a map from label to statement
 * number. LoadBatchScript reads the text from the job store and hands it to ParseBatchScript,
 * which splits it into lines, drops blank and comment lines, joins continued lines and takes
 * labels off. Every line that yields a statement then passes CheckWrapper, which follows the JOB
 * and END JOB lines through one string that lives for the length of the parse. Character positions
 * from the Find functions count from 1, with 0 for "not found".
 */
#include "jobs/batch_script.h"

#include "common/framework/shared_procedures.h"
#include "common/helpers/sql_text_helpers.h"
#include "jobs/job_outcome.h"
#include "jobs/job_store.h"

#include "automation/vb_text.h"
#include "ui/user_interface.h"
#include "zelk/sql_keyword_search.h"

#include <algorithm>

namespace tarnwick {

namespace {

constexpr std::int16_t kScriptError = 1;

// The blank before the underscore is required: "WRITE a _" goes on, while a name such as "a_" does
// not.
bool EndsWithContinuation(std::string_view line) { return line.size() >= 2 && line.ends_with(" _"); }

// The wrapper's open block: a JOB line opens it, an END JOB line closes it.
void CheckWrapper(const std::string& logicalLine, std::string& openBlock, ui::UserInterface& userInterface) {
    // The upper-case copy serves the comparisons only; the stored statement keeps its own case.
    const std::string line = automation::UCase(TrimWhitespace(logicalLine));
    if (line.starts_with("JOB ")) {
        // A message does not end the parse: the new JOB line replaces the open block and reading
        // goes on.
        if (!openBlock.empty()) userInterface.message("invalid job file");
        openBlock = automation::Trim(std::string_view(line).substr(4));
    } else if (line.starts_with("END ") && automation::Trim(std::string_view(line).substr(4)) == "JOB") {
        if (openBlock.empty()) userInterface.message("invalid job file");
        openBlock.clear();
    }
}

}  // namespace

// Appends to lines and returns the vector's whole size. "a\r\nb" gives "a" and "b"; text ending in
// a line break gives a last empty line, and empty text gives none.
std::size_t SplitLines(std::string_view text, std::vector<std::string>& lines) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        // The test i > start comes first, so an empty line never looks at the character before it.
        const std::size_t end = i > start && text[i - 1] == '\r' ? i - 1 : i;
        lines.emplace_back(text.substr(start, end - start));
        start = i + 1;
    }
    if (!text.empty()) lines.emplace_back(text.substr(start));
    return lines.size();
}

// A start of 0 counts as 1, which keeps text[p - 1] inside the text.
std::size_t FindFirstOfFrom(std::size_t start, std::string_view text, std::string_view characters) {
    for (std::size_t p = std::max<std::size_t>(start, 1); p <= text.size(); ++p)
        if (characters.find(text[p - 1]) != std::string_view::npos) return p;
    return 0;
}

std::size_t FindFirstOf(std::string_view text, std::string_view characters) {
    return FindFirstOfFrom(1, text, characters);
}

// Statements are replaced, but labels already in the map stay and win over equal ones found here.
void ParseBatchScript(std::string_view text, BatchStatements& statements, BatchLabels& labels,
                      ui::UserInterface& userInterface) {
    std::vector<std::string> lines;
    SplitLines(text, lines);
    statements.clear();
    std::string openBlock;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::string line = lines[n];
        const std::size_t first = zelk::NextNonBlank(line, 1);
        // Tested before the joining, so a comment that ends in " _" does not swallow the next
        // line.
        if (first == 0 || line[first - 1] == '\'') continue;
        // Only the underscore goes and its blank stays: "WRITE a _" and "b" become "WRITE a b".
        // The loop repeats because the joined line may go on too, and ++n keeps its parts from
        // being read again as statements.
        while (EndsWithContinuation(line)) {
            if (n + 1 >= lines.size()) {
                userInterface.message("Invalid job file");
                RaiseProgramError(kScriptError, "The script's last line goes on in a line that does not exist.");
            }
            line.pop_back();
            line += lines[++n];
        }
        // A colon marks a label only when no quote or apostrophe precedes it, so WRITE "a:b" has
        // none.
        const std::size_t mark = FindFirstOf(line, ":'\"");
        if (mark != 0 && line[mark - 1] == ':') {
            // In "start: DOJOB x" mark is 6: substr(6) is the statement and the first 5 characters
            // are the label, stored as START.
            statements.push_back(automation::Trim(std::string_view(line).substr(mark)));
            const std::string label = automation::UCase(automation::Trim(std::string_view(line).substr(0, mark - 1)));
            // The size after the push is the statement's number counted from 1. Of two equal
            // labels the first keeps its number.
            labels.try_emplace(label, static_cast<std::int32_t>(statements.size()));
        } else {
            statements.push_back(line);
        }
        CheckWrapper(line, openBlock, userInterface);
    }
    if (statements.empty()) RaiseProgramError(kScriptError, "The script holds no statement.");
}

BatchStatements LoadBatchScript(JobStore& store, const std::string& jobName, BatchLabels& labels,
                                ui::UserInterface& userInterface) {
    const std::optional<std::string> script = store.readBatchJobDef(jobName);
    // A job without a stored script is told apart from a script without statements, which the
    // parse reports.
    if (!script) throw JobNotFound(jobName);
    BatchStatements statements;
    ParseBatchScript(*script, statements, labels, userInterface);
    return statements;
}

}  // namespace tarnwick
