// Keyword search, comment skipping and word scanning over any text: no crash, no hang, and
// every position found lies within the text.
#include "fuzz_input.h"

#include "zelk/sql_keyword_search.h"

#include "automation/engine_error.h"

#include <cstdlib>

namespace {

// No word is empty, so word.size() - 1 in the range check below cannot wrap round.
const std::string_view kWords[] = {"from", "select", "into", " FROM ", "values()", "where", "set",
                                   "x",    "'",      "\"",   "count(", "$$",       "]."};

// abort() raises no exception, so the catch block below cannot swallow a failed check.
void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput input = fuzzInput(data, size);
    const std::string& text = input.text;
    const std::string_view word = pick(kWords, input.choice);
    try {
        // Start runs from 1 to 7 and may lie beyond a short text.
        const std::size_t start = input.choice % 7 + 1;
        const std::size_t found = zelk::FindSqlKeyword(start, text, word);
        // Positions count from 1 and 0 means not found: "from" in "a from" is found at 3, and 3 +
        // 4 - 1 = 6 is the text's size.
        check(found == 0 || (found >= start && found + word.size() - 1 <= text.size()));

        std::string replaced = text;
        zelk::ReplaceKeyword(replaced, word, "[k]");
        check(zelk::SkipComments(text, 1) <= text.size() + 1);
        check(zelk::CountOccurrences(text, word) <= text.size());
        zelk::TextBetween(text, word, "'");
        zelk::StartsWithWord(text, word);

        std::size_t position = 1;
        // Turns a stalled position into an abort instead of a hang: for three characters, steps 0
        // to 3 pass and a fifth call fails.
        for (std::size_t steps = 0; position <= text.size(); ++steps) {
            zelk::NextBlankToken(text, position);
            check(steps <= text.size());
        }
        position = 1;
        zelk::NextWord(text, position);
        zelk::NextQualifiedName(text, position);
        check(position <= text.size() + 1);
    } catch (const automation::EngineError&) {
        // Overflow for texts beyond 32,767 characters is the expected outcome.
    }
    return 0;
}
