/*
 * Turns a script's text into numbered statements and labels, and sorts statements into kinds.
 * ParseBatchScript splits the text, drops blank and comment lines, joins continued lines, takes
 * labels off and checks the limits, using LineKind to follow the IF nesting. The interpreter sorts
 * the same statements again through LineKind and KindOfNormalized as it walks them, so a change to
 * the kinds affects both parse and run.
 */
#include "core/jobs/batch_script.h"

#include "common/framework/shared_procedures.h"
#include "common/helpers/sql_text_helpers.h"
#include "core/jobs/job_outcome.h"
#include "core/jobs/job_store.h"

#include "automation/vb_text.h"
#include "ui/user_interface.h"
#include "zelk/blank_trimming.h"
#include "zelk/sql_keyword_search.h"

#include <algorithm>

namespace tarnwick {

namespace {

constexpr std::int16_t kScriptError = 1;

// The underscore must be the very last character; a blank after it ends the statement there.
bool EndsWithContinuation(std::string_view line) { return line.size() >= 2 && line.ends_with(" _"); }

// The wrapper's open block: a JOB line opens it, an END JOB line closes it.
void CheckWrapper(const std::string& logicalLine, std::string& openBlock, ui::UserInterface& userInterface) {
    const std::string line = automation::UCase(TrimWhitespace(logicalLine));
    if (line.starts_with("JOB ")) {
        if (!openBlock.empty()) userInterface.message("invalid job file");
        // A second JOB line replaces the open name after the message, so one END JOB then closes
        // the wrapper.
        openBlock = automation::Trim(std::string_view(line).substr(4));
    } else if (line.starts_with("END ") && automation::Trim(std::string_view(line).substr(4)) == "JOB") {
        if (openBlock.empty()) userInterface.message("invalid job file");
        openBlock.clear();
    }
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string WithThousands(std::size_t number) {
    std::string digits = std::to_string(number);
    // Works from the right so that earlier inserts do not shift later ones: 4194304 becomes
    // 4194,304 and then 4,194,304.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

// Shows which line passes which limit and ends the parse with the same text.
[[noreturn]] void RefuseScript(std::size_t line, const std::string& what, ui::UserInterface& userInterface) {
    const std::string text = "The script is refused at line " + std::to_string(line) + ": " + what;
    userInterface.message(text);
    RaiseProgramError(kScriptError, text);
}

}  // namespace

LineKindCode LineKind(std::string_view statement) {
    return KindOfNormalized(automation::UCase(zelk::TrimmedBlankChars(statement)));
}

// The order of the tests matters: "ELSEIF " has to come before "ELSE", which would match it too. A
// block IF must end in THEN; with more text behind it, it is a one-line IF.
LineKindCode KindOfNormalized(std::string_view s) {
    if (s.empty()) return LineKindCode::Blank;
    if (s.starts_with('\'')) return LineKindCode::Comment;
    if (s.starts_with("IF ")) {
        if (!Contains(s, " THEN")) return LineKindCode::IfWithoutThen;
        return s.ends_with(" THEN") ? LineKindCode::BlockIf : LineKindCode::OneLineIf;
    }
    if (s.starts_with("ELSEIF ")) return Contains(s, " THEN") ? LineKindCode::ElseIf : LineKindCode::IfWithoutThen;
    if (s.starts_with("ELSE")) return Contains(s, " IF ") ? LineKindCode::ElseIf : LineKindCode::Else;
    if (s.starts_with("END ")) {
        if (Contains(s, " IF")) return LineKindCode::EndIf;
        // Any other END line gets the kind OneLineIf, which the interpreter passes over because it
        // has no THEN part.
        return Contains(s, " JOB") ? LineKindCode::EndJob : LineKindCode::OneLineIf;
    }
    if (s.starts_with("ENDIF")) return LineKindCode::EndIf;
    if (s.starts_with("GOTO ")) return LineKindCode::Goto;
    return LineKindCode::Command;
}

std::size_t SplitLines(std::string_view text, std::vector<std::string>& lines) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        // Drops the CR of a CR LF pair; i > start keeps the look back inside the line. "a\r\nb\n"
        // gives "a", "b" and an empty line.
        const std::size_t end = i > start && text[i - 1] == '\r' ? i - 1 : i;
        lines.emplace_back(text.substr(start, end - start));
        start = i + 1;
    }
    if (!text.empty()) lines.emplace_back(text.substr(start));
    return lines.size();
}

std::size_t FindFirstOfFrom(std::size_t start, std::string_view text, std::string_view characters) {
    for (std::size_t p = std::max<std::size_t>(start, 1); p <= text.size(); ++p)
        if (characters.find(text[p - 1]) != std::string_view::npos) return p;
    return 0;
}

std::size_t FindFirstOf(std::string_view text, std::string_view characters) {
    return FindFirstOfFrom(1, text, characters);
}

void ParseBatchScript(std::string_view text, BatchStatements& statements, BatchLabels& labels,
                      ui::UserInterface& userInterface) {
    std::vector<std::string> lines;
    SplitLines(text, lines);
    // Only statements is emptied. Labels already in the map would win over this script's and carry
    // foreign numbers, so callers pass an empty map.
    statements.clear();
    std::string openBlock;
    int ifNesting = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        // Taken before continued lines are joined, so a refusal names the line on which the
        // statement begins.
        const std::size_t lineNumber = n + 1;
        std::string line = std::move(lines[n]);
        const std::size_t first = zelk::NextNonBlank(line, 1);
        // Comments are dropped before the joining, so one that ends in an underscore does not
        // swallow the next line.
        if (first == 0 || line[first - 1] == '\'') continue;
        while (EndsWithContinuation(line)) {
            if (n + 1 >= lines.size()) {
                userInterface.message("Invalid job file");
                RaiseProgramError(kScriptError, "The script's last line goes on in a line that does not exist.");
            }
            // Only the underscore goes; the blank before it stays and parts the words, so "WRITE a
            // _" and "b" become "WRITE a b".
            line.pop_back();
            line += lines[++n];
            // Stops joining as soon as the limit is passed, so an endless chain of continued lines
            // is not gathered first.
            if (line.size() > kMaxBatchStatementLength) break;
        }
        if (line.size() > kMaxBatchStatementLength)
            RefuseScript(lineNumber,
                         "a statement longer than " + WithThousands(kMaxBatchStatementLength) + " characters.",
                         userInterface);
        if (statements.size() == kMaxBatchStatements)
            RefuseScript(lineNumber, "more than " + WithThousands(kMaxBatchStatements) + " statements.", userInterface);
        // A colon marks a label only if no quote or apostrophe comes before it. "next: DOJOB a"
        // gives label NEXT and statement "DOJOB a", while a colon in WRITE text needs quotes in
        // front.
        const std::size_t mark = FindFirstOf(line, ":'\"");
        if (mark != 0 && line[mark - 1] == ':') {
            statements.push_back(automation::Trim(std::string_view(line).substr(mark)));
            const std::string label = automation::UCase(automation::Trim(std::string_view(line).substr(0, mark - 1)));
            // The statement is already stored, so the size is its number from 1. A label alone on
            // its line stores an empty statement, which gives a GOTO its target.
            labels.try_emplace(label, static_cast<std::int32_t>(statements.size()));
        } else {
            statements.push_back(line);
        }
        const LineKindCode kind = LineKind(statements.back());
        if (kind == LineKindCode::BlockIf && ++ifNesting > kMaxBatchIfNesting)
            RefuseScript(lineNumber, "IF blocks nested deeper than " + WithThousands(kMaxBatchIfNesting) + ".",
                         userInterface);
        // A stray END IF must not take the count below 0, or later blocks could nest deeper than
        // the limit.
        if (kind == LineKindCode::EndIf && ifNesting > 0) --ifNesting;
        CheckWrapper(line, openBlock, userInterface);
    }
    if (statements.empty()) RaiseProgramError(kScriptError, "The script holds no statement.");
}

BatchStatements LoadBatchScript(JobStore& store, const std::string& jobName, BatchLabels& labels,
                                ui::UserInterface& userInterface) {
    const std::optional<std::string> script = store.readBatchJobDef(jobName);
    // A missing row is kept apart from an empty script: BatchInterpreter turns JobNotFound into a
    // failed outcome, while an empty text raises in the parse.
    if (!script) throw JobNotFound(jobName);
    BatchStatements statements;
    ParseBatchScript(*script, statements, labels, userInterface);
    return statements;
}

}  // namespace tarnwick
