#pragma once
// How the rows of a pair are classified: by merging both sides read in key order, or, when
// one side is far larger and the operation does not need that side's extra rows (or the key
// types of the two sides differ), by reading only the larger side's rows whose keys the
// smaller side has (key region). The choice rests on the row counts within the filters, the
// key types, their ratio and the tables the operation needs. Pairs where both sides are large
// are first measured on the common range of their first key; one that stays large is refused.

#include "automation/variant.h"
#include "sqltext/literals.h"
#include "sync/class_tables.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zelk {

class AliasLookup;
class StatementRunner;

enum class ClassificationMethod : std::int16_t {
    BothEmpty = 0,
    SourceEmpty = 1,
    TargetEmpty = 2,
    TooLarge = 3,
    KeyRegionSingle = 4,  // key region, one key per read
    KeyRegion = 5,        // key region, ten keys per read
    Merge = 7,
};

// Above this many rows a side is large (at steps that say so: this many is already too large).
inline constexpr std::int64_t kLargeSideRows = 100000;
// Sides whose row counts are at most this far apart are merged.
inline constexpr double kMaxSideRatio = 3.0;

struct MethodChoice {
    ClassificationMethod method = ClassificationMethod::BothEmpty;
    std::int64_t sourceRows = 0;  // within the filters (and the common range, when measured there)
    std::int64_t targetRows = 0;
    // The common range of the first key, when both sides were measured on it; Empty otherwise.
    automation::Variant upper;
    automation::Variant lower;
};

// The two sides' counts and key types decide; the pair's filters are read, not changed.
MethodChoice ChooseClassificationMethod(AliasLookup& aliases, StatementRunner& runner, ClassTableMask mask,
                                        const ParsedSyncPair& pair);

// True for equal ADO types, or two integers, two floating-point types, two dates or two texts.
bool SameKeyTypeGroup(std::int16_t a, std::int16_t b);
// "(filter) AND ((c>=lower) AND (c<=upper))", the column qualified by the letter when there is
// one; without a filter the range condition alone, in parentheses.
// The bounds are written as literals by the rules of the server that reads the filter.
std::string AddKeyRangeFilter(std::string_view filter, std::string_view column, std::string_view letter,
                              const automation::Variant& upper, const automation::Variant& lower,
                              const sqltext::LiteralRules& rules = {});
// A value as an SQL literal of a server read by rules: a text quoted (its quotes doubled, and
// its backslashes where the server reads escapes), a number as it is with "." as its decimal
// point, a date as an ISO text quoted.
std::string RangeLiteral(const automation::Variant& value, const sqltext::LiteralRules& rules = {});

}  // namespace zelk
