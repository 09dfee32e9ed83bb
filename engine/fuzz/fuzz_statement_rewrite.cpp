// Clause extraction and statement rewriting over any text: no crash and no hang; failures are
// engine errors only.
#include "fuzz_input.h"

#include "sql/sql_clauses.h"
#include "sql/sql_distributed_split.h"
#include "sql/sql_statement_kinds.h"
#include "zelk/sql_alias_prefixes.h"

#include "automation/engine_error.h"

namespace {

// Each call gets its own wrapper, so an engine error in one does not skip the calls after it. An
// exception of another type passes through and ends the run as a failure.
template <typename Action>
void tolerateEngineErrors(Action action) {
    try {
        action();
    } catch (const automation::EngineError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput input = fuzzInput(data, size);
    const std::string& text = input.text;
    std::string a, b, c;
    std::size_t p = 0, q = 0;
    // One input exercises one case only: remainders 0 to 4 have their own, and 5 goes to default,
    // so a choice byte of 11 ends there.
    switch (input.choice % 6) {
    case 0:
        tolerateEngineErrors([&] { zelk::ExtractTargetTable(text, p, q); });
        tolerateEngineErrors([&] { zelk::SplitSetClause(text, a, b); });
        tolerateEngineErrors([&] { zelk::SelectItemName(text); });
        break;
    case 1: tolerateEngineErrors([&] { zelk::SplitSelectInto(text, a, b, c); }); break;
    case 2: tolerateEngineErrors([&] { zelk::SplitInsertSelect(text, a, b, c); }); break;
    case 3: tolerateEngineErrors([&] { zelk::SplitDistributedUpdate(text, a, b, c); }); break;
    case 4: {
        // Each in-place edit starts from a fresh copy, so the second call does not see the first
        // one's result. These calls stand outside the wrapper: even an engine error from them
        // counts as a failure.
        std::string removed = text;
        zelk::RemoveAliasPrefixes(removed);
        std::string lowered = text;
        zelk::LowerAliasPrefixes(lowered);
        zelk::PrefixIdentifiers(text, "t.");
        tolerateEngineErrors([&] { zelk::CollectTableColumns(text, "x", 1); });
        break;
    }
    default: {
        zelk::IsStoredProgramDdl(text);
        automation::Collection clobs;
        clobs.add("1 C1");
        clobs.add("3 C3");
        std::string statement = text;
        tolerateEngineErrors([&] { zelk::RewriteDb2ClobSelect(statement, clobs); });
        break;
    }
    }
    return 0;
}
