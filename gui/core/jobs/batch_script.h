#pragma once
// The text of a batch job's script and its parse into statements and labels. A script is lines
// separated by CR LF (a lone LF also ends a line; a lone CR stays inside its line). Blank lines
// and lines whose first non-white character is an apostrophe are left out; a line ending in a
// blank and an underscore goes on in the next line; "label:" in front of a line names its
// statement. Positions are 1-based, 0 meaning "none".

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class UserInterface;
}

namespace tarnwick {

class JobStore;

// Statement k of the script is entry k - 1.
using BatchStatements = std::vector<std::string>;
// Upper-cased label to the number (from 1) of the statement that stands on its line.
using BatchLabels = std::map<std::string, std::int32_t, std::less<>>;

// What a script may hold; the parse refuses a script that passes a limit, naming the line.
inline constexpr std::size_t kMaxBatchStatements = 1'000'000;
inline constexpr std::size_t kMaxBatchStatementLength = 4 * 1024 * 1024;  // characters of one statement
inline constexpr int kMaxBatchIfNesting = 1'000;                          // IF blocks inside one another

// Statement kinds.
enum class LineKindCode : std::int16_t {
    OneLineIf = 0,
    BlockIf = 1,
    ElseIf = 2,
    Else = 3,
    EndIf = 4,
    EndJob = 5,
    IfWithoutThen = 6,
    Command = 7,
    Comment = 8,
    Blank = 9,
    Goto = 10,
};
LineKindCode LineKind(std::string_view statement);
// The kind of a statement already stripped of white space and upper-cased.
LineKindCode KindOfNormalized(std::string_view statement);

// Appends the lines of text to lines and returns how many lines then holds. A line break at the
// very end gives one more, empty line; an empty text gives none.
std::size_t SplitLines(std::string_view text, std::vector<std::string>& lines);

// The first position from start whose character is one of characters; 0 when there is none.
std::size_t FindFirstOfFrom(std::size_t start, std::string_view text, std::string_view characters);
std::size_t FindFirstOf(std::string_view text, std::string_view characters);

// Fills statements and labels (the first of a repeated label wins). A misplaced JOB or END JOB
// line shows "invalid job file" and the parse goes on. A continuation on the last line shows
// "Invalid job file" and raises; so does a script without any statement. A script beyond the
// limits above shows which line passes which limit and raises with the same text.
void ParseBatchScript(std::string_view text, BatchStatements& statements, BatchLabels& labels,
                      ui::UserInterface& userInterface);

// The statements of the user's batch job jobName; its labels are added to labels. A job the
// user has no script row of raises JobNotFound.
BatchStatements LoadBatchScript(JobStore& store, const std::string& jobName, BatchLabels& labels,
                                ui::UserInterface& userInterface);

}  // namespace tarnwick
