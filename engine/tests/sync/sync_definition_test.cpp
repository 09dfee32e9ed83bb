// The definition texts of the synchronisation and key-check operations taken apart, as tables
// of cases: keys "*", several keys, filters after " on ", query sources, quoted and mixed-case
// names, alias prefixes, and each malformed text with its engine message.

#include "sync/sync_definition.h"
#include "sync/key_checks.h"
#include "zelk/engine_errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using zelk::ParsedSyncPair;

// The engine message code of the error the call raises, nullopt when it raises none.
std::optional<std::int32_t> raisedCode(const std::function<void()>& call, std::string* description = nullptr) {
    try {
        call();
    } catch (const automation::EngineError& error) {
        if (description) *description = error.description();
        // EngineErrorNumber(0) is the base of the engine's message numbers, so the subtraction
        // leaves the bare code that the case tables hold, such as 29. An exception of another type
        // is not caught here and ends the test as a failure.
        return error.number() - zelk::EngineErrorNumber(0);
    }
    return std::nullopt;
}

// keyFlags has more entries than the pair has columns. Cutting it at columnCount() lets it be
// compared with a case's short list, for example {true, false} for two columns.
std::vector<bool> keyFlagsOf(const ParsedSyncPair& pair) {
    return std::vector<bool>(pair.keyFlags.begin(), pair.keyFlags.begin() + pair.columnCount());
}

// The first name carries the key marker: count 3 with stem "c" gives "*c0, c1, c2". A count of 0
// would still give "*c0", because the first name is written before the loop.
std::string columnList(std::size_t count, const std::string& stem) {
    std::string list = "*" + stem + "0";
    for (std::size_t i = 1; i < count; ++i) list += ", " + stem + std::to_string(i);
    return list;
}

TEST(SyncDefinition, PairsParse) {
    struct Case {
        // These two texts go to ParseTableInfo; the fields after them are what the parsed pair
        // must hold, names without their key markers.
        std::string source, target;
        std::string sourceTable, targetTable;
        std::vector<std::string> sourceColumns, targetColumns;
        // One flag per column pair, by position. Both sides mark the same positions, so a single
        // list serves source and target.
        std::vector<bool> keys;
        std::string firstSourceKey, firstTargetKey;
    };
    const std::vector<Case> cases = {
        {"[a].orders(*id, name, qty)",
         "[b].orders2(*oid, label, amount)",
         "[a].orders",
         "[b].orders2",
         {"id", "name", "qty"},
         {"oid", "label", "amount"},
         {true, false, false},
         "id",
         "oid"},
        // The marker at either end; several keys, the first one by position.
        {" [Sales] . Lines ( k1* , v , *k2 ) ",
         "[W].lines(*K1, V, K2*)",
         "[Sales] . Lines",
         "[W].lines",
         {"k1", "v", "k2"},
         {"K1", "V", "K2"},
         {true, false, true},
         "k1",
         "K1"},
        // Quoted and mixed-case names keep their quotes and case; the table keeps its case.
        {"[pg].\"MixedCase\"(*\"Order Id\", `a b`, [c d])",
         "[maria].`Target`(\"Id\"*, x, y)",
         "[pg].\"MixedCase\"",
         "[maria].`Target`",
         {"\"Order Id\"", "`a b`", "[c d]"},
         {"\"Id\"", "x", "y"},
         {true, false, false},
         "\"Order Id\"",
         "\"Id\""},
        // Text after the ")" is not the parse's business; an empty item is an empty name.
        {"[a].t(*id, ) trailing",
         "[b].u(*id, x)",
         "[a].t",
         "[b].u",
         {"id", ""},
         {"id", "x"},
         {true, false},
         "id",
         "id"},
        // Only the first marker counts.
        {"[a].t(*id*)", "[b].u(*id)", "[a].t", "[b].u", {"id*"}, {"id"}, {true}, "id*", "id"},
        // A function call in the list ends the list at its ")".
        {"[a].t(*id, upper(x), y)",
         "[b].u(*id, a)",
         "[a].t",
         "[b].u",
         {"id", "upper(x"},
         {"id", "a"},
         {true, false},
         "id",
         "id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // A fresh pair for each case, so that no columns or flags of the case before can satisfy
        // the checks.
        ParsedSyncPair pair;
        zelk::ParseTableInfo(c.source, c.target, pair);
        EXPECT_EQ(pair.sourceTable, c.sourceTable);
        EXPECT_EQ(pair.targetTable, c.targetTable);
        EXPECT_EQ(pair.sourceColumns, c.sourceColumns);
        EXPECT_EQ(pair.targetColumns, c.targetColumns);
        EXPECT_EQ(keyFlagsOf(pair), c.keys);
        EXPECT_EQ(pair.firstSourceKey, c.firstSourceKey);
        EXPECT_EQ(pair.firstTargetKey, c.firstTargetKey);
        // The flag just past the last column must be unset, so code that walks the flags finds no
        // key beyond the columns. The entry exists because these cases have three columns at most,
        // far below the 51 a pair can take.
        EXPECT_FALSE(pair.keyFlags[pair.columnCount()]);
    }
}

// The cases also fix the order of the checks: shape of the text (29), then column counts (30),
// then matching key positions (31). Code 32 stands for a marker inside a name, as in "i*d", on
// either side.
TEST(SyncDefinition, MalformedPairsRaiseTheirMessages) {
    struct Case {
        std::string source, target;
        // Message code without the engine's base number; 0 marks a well-formed pair that must
        // raise nothing.
        std::int32_t code;
        std::string description;
    };
    const std::vector<Case> cases = {
        {"[a].t *id, x", "[b].u(*id, x)", 29, "Invalid table specification in [a].t *id, x"},
        {"[a].t(*id, x)", "[b].u(*id, x", 29, "Invalid table specification in [b].u(*id, x"},
        {"[a].t)(*id", "[b].u(*id)", 29, "Invalid table specification in [a].t)(*id"},
        // Counts first: the missing marker of the third column is never looked at.
        {"[a].t(*id, x, y)", "[b].u(id, x)", 30, "Column count do not match in [a].t(*id, x, y) and [b].u(id, x)"},
        {"[a].t(*id, x)", "[b].u(*id, *x)", 31, "Primary key columns do not match in [a].t(*id, x) and [b].u(*id, *x)"},
        {"[a].t(*id, x)", "[b].u(id, x)", 31, "Primary key columns do not match in [a].t(*id, x) and [b].u(id, x)"},
        {"[a].t(i*d, x)", "[b].u(*id, x)", 32, "Primary key indicator not in right position: i*d"},
        {"[a].t(*id, x)", "[b].u(*id, x)", 0, ""},
        {"[a].t(id*, x)", "[b].u(i*d, x)", 32, "Primary key indicator not in right position: i*d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " / " + c.target);
        std::string description;
        ParsedSyncPair pair;
        // description is filled only when an error is raised, so it stays empty for an accepted
        // pair.
        const auto code = raisedCode([&] { zelk::ParseTableInfo(c.source, c.target, pair); }, &description);
        if (c.code == 0) {
            EXPECT_FALSE(code);
            // An accepted pair has no message to compare, so the two checks below are left out.
            continue;
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(description, c.description);
    }
}

// The limit is tested from both sides: c0 to c50 make 51 columns and are taken, one name more is
// refused.
TEST(SyncDefinition, FiftyOneColumnPairsAreTheMost) {
    ParsedSyncPair pair;
    const std::string columns = columnList(51, "c");
    zelk::ParseTableInfo("[a].t(" + columns + ")", "[b].u(" + columns + ")", pair);
    EXPECT_EQ(pair.columnCount(), 51u);
    const std::string tooMany = columnList(52, "c");
    try {
        // The refusal is the runtime's subscript error rather than one of the engine's messages.
        // That is why the error is caught here and its full number compared, instead of going
        // through raisedCode, which subtracts the engine's base.
        zelk::ParseTableInfo("[a].t(" + tooMany + ")", "[b].u(" + tooMany + ")", pair);
        FAIL() << "52 column pairs were taken";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.number(), automation::vb_error::kSubscriptOutOfRange);
    }
}

// PutKeysFirst orders both lists by the target's markers and marks the source names at those
// positions. In the first case the target's key is its second item, so the source's second item,
// name, becomes "*name" and moves to the front. The source's own "*id" keeps its marker, which
// leaves the source with two keys and the target with one.
TEST(SyncDefinition, DefinitionsSplitAndPutTheirKeysFirst) {
    struct Case {
        std::string source, target;
        // True when neither list has a key after a non-key. A list without any marker counts as in
        // order too, as the case with v and w shows.
        bool keysFirst;  // both
        std::string newSource, newTarget;
    };
    const std::vector<Case> cases = {
        {"[a].t(*id, name) ON name > 'k'", "[b].t(name, *id)", false, "[a].t(*name, *id) ON name > 'k'",
         "[b].t(*id, name)"},
        {"[a].t(k1, v, k2) on v is null", "[b].t(*K1, V, *K2) on V > 0", false, "[a].t(*k1, *k2, v) on v is null",
         "[b].t(*K1, *K2, V) on V > 0"},
        {"[a].t(*id, v)", "[b].t(*id, v)", true, "", ""},
        {"[a].t(v, w)", "[b].t(v, w)", true, "", ""},
        {"[a].t(*a, *b)", "[b].t(*a, *b)", true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const auto source = zelk::SplitTableDefinition(c.source);
        const auto target = zelk::SplitTableDefinition(c.target);
        // One list out of order is enough for false: in the first case the source "*id, name" is
        // in order by itself, but the target "name, *id" is not.
        EXPECT_EQ(zelk::KeysComeFirst(source.items) && zelk::KeysComeFirst(target.items), c.keysFirst);
        // Cases already in order have no rewritten texts to compare with.
        if (c.keysFirst) continue;
        const auto [newSource, newTarget] = zelk::PutKeysFirst(source, target);
        EXPECT_EQ(newSource, c.newSource);
        EXPECT_EQ(newTarget, c.newTarget);
    }
    // Blanks around the table, the items and the remainder are trimmed. The remainder keeps its
    // "on", whereas CutDefinitionFilter returns the filter without it.
    const auto parts = zelk::SplitTableDefinition("  [a].t ( *id ,name )  on x = 1 ");
    EXPECT_EQ(parts.table, "[a].t");
    EXPECT_EQ(parts.items, (std::vector<std::string>{"*id", "name"}));
    EXPECT_EQ(parts.remainder, "on x = 1");
    std::string description;
    EXPECT_EQ(raisedCode([] { zelk::SplitTableDefinition("[a].t"); }), 29);
    EXPECT_EQ(raisedCode([] { zelk::SplitTableDefinition("[a].t( *id, x "); }, &description), 29);
    // The message quotes what follows the "(", trimmed, and not the whole definition as the
    // messages of ParseTableInfo do.
    EXPECT_EQ(description, "Invalid table specification in *id, x");
}

// A query begins with the whole word select, in any case and followed by a blank or line break, or
// has an alias and a colon before it. Names such as "selected" do not count, nor does a colon in a
// literal like '10:30' or in a "::" cast.
TEST(SyncDefinition, SourcesThatAreQueries) {
    struct Case {
        std::string text;
        bool query;
    };
    const std::vector<Case> cases = {
        {"select code, label from [a].t where x = 1", true},
        {"  SELECT\n* from [a].t", true},
        {"pg: select * from t", true},
        {"pg : select * from t", true},
        {"[a].t(*id, x) on x > '10:30'", false},
        {"[a].t(*id, x) on x::int > 3", false},
        {"[a].selection(*id)", false},
        {"selected(*id)", false},
    };
    for (const Case& c : cases) EXPECT_EQ(zelk::IsQuerySource(c.text), c.query) << c.text;
}

// The word "on" starts a filter only directly after the column list, apart from blanks. In
// "[on].on(*id, on_hand) on on_hand > 0" the earlier uses belong to names, and a text that goes on
// with "where_on" or "x = 'on'" is left whole.
TEST(SyncDefinition, FiltersAreCutAfterTheColumnList) {
    struct Case {
        std::string definition, table, filter;
    };
    const std::vector<Case> cases = {
        {"[a].t(*id, x) ON x > 5", "[a].t(*id, x)", "x > 5"},
        {"[a].t(*id, x)on x > 5", "[a].t(*id, x)", "x > 5"},
        {"[a].t(*id, x) oN   name = 'on' ", "[a].t(*id, x)", "name = 'on'"},
        {"[a].t(*id, x) where_on", "[a].t(*id, x) where_on", ""},
        {"[a].t(*id, x) x = 'on'", "[a].t(*id, x) x = 'on'", ""},
        {"[on].on(*id, on_hand) on on_hand > 0", "[on].on(*id, on_hand)", "on_hand > 0"},
        {"[a].t(*id, x)", "[a].t(*id, x)", ""},
    };
    for (const Case& c : cases) {
        // CutDefinitionFilter shortens its argument in place and returns the filter, so it works
        // on a copy and both results are checked.
        std::string definition = c.definition;
        EXPECT_EQ(zelk::CutDefinitionFilter(definition), c.filter) << c.definition;
        EXPECT_EQ(definition, c.table) << c.definition;
    }
}

// The accepted values are the sums of 8, 16 and 32 with no other bit set, such as 24 = 8 + 16. The
// range takes in 0, which has none of the bits, -1, which has every bit, and values with higher
// bits, such as 72 = 64 + 8; these are refused.
TEST(SyncDefinition, TaskTypesOfClearData) {
    for (std::int32_t value = -1; value <= 600; ++value) {
        const bool expected =
            value == 8 || value == 16 || value == 32 || value == 48 || value == 24 || value == 40 || value == 56;
        EXPECT_EQ(zelk::IsClearTask(value), expected) << value;
    }
    EXPECT_TRUE(zelk::HasTaskBits(zelk::kTaskCompare, zelk::kListSourceExtra + zelk::kListTargetExtra));
    EXPECT_TRUE(zelk::HasTaskBits(3, zelk::kTaskInsert));
    EXPECT_FALSE(zelk::HasTaskBits(5, zelk::kTaskUpdate));
}

// The list ends at the first ")", so parentheses in the filter stay in the filter. Empty
// parentheses give one empty key name rather than no key, and a missing table name gives an empty
// table; neither is an error at this stage.
TEST(KeyCheckDefinition, DefinitionsParse) {
    struct Case {
        std::string text, table;
        std::vector<std::string> keys;
        std::string filter;
    };
    const std::vector<Case> cases = {
        {"[a].t(id)", "[a].t", {"id"}, ""},
        {"[a].t(id, code) on qty > 0", "[a].t", {"id", "code"}, "qty > 0"},
        {" [a].t ( id ,code )ON qty > 0", "[a].t", {"id", "code"}, "qty > 0"},
        {"[a].t(id) on (x>1) or (y<2)", "[a].t", {"id"}, "(x>1) or (y<2)"},
        {"[a].t()", "[a].t", {""}, ""},
        {"(id)", "", {"id"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = zelk::ParseKeyCheckDefinition(c.text);
        EXPECT_EQ(parsed.table, c.table);
        EXPECT_EQ(parsed.keys, c.keys);
        EXPECT_EQ(parsed.filter, c.filter);
    }
    // Missing or reversed parentheses, an "on" with no blank after it, another word in its place
    // and an "on" with nothing behind it share one code and one message. A blank before "on" is
    // not needed, as the case with ")ON qty" above shows.
    for (const std::string bad : {"[a].t id", "[a].t(id", "[a].t id)", "[a].t)id(", "[a].t(id) onqty > 0",
                                  "[a].t(id) where qty > 0", "[a].t(id) on"}) {
        std::string description;
        EXPECT_EQ(raisedCode([&] { zelk::ParseKeyCheckDefinition(bad); }, &description), 41) << bad;
        EXPECT_EQ(description, "Bad arguments to fuction IsUnique() or IsRelated()");
    }
}

}  // namespace
