// List splitting and template filling over any text: no crash and no hang; an unclosed quote
// is the only failure.
#include "fuzz_input.h"

#include "zelk/sql_lists.h"

#include "automation/engine_error.h"

#include <cstdlib>

namespace {

const std::string_view kSeparators[] = {",", "", ";", "'", "ab", "\""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput input = fuzzInput(data, size);
    const std::string_view separator = pick(kSeparators, input.choice);
    const std::vector<std::string> parts = zelk::SplitList(input.text, separator);
    if (parts.empty()) std::abort();
    try {
        const automation::Collection quoted = zelk::SplitQuoted(input.text, separator);
        if (quoted.count() == 0 || quoted.count() > input.text.size() + 1) std::abort();
        zelk::FillListTemplate("$1=?", quoted, " and ");
    } catch (const automation::EngineError& error) {
        if (error.description() != "Quote is not closed" && error.number() != automation::vb_error::kOverflow)
            std::abort();
    }
    return 0;
}
