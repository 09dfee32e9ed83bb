#include "sync/method_choice.h"

#include "ado/cancellation.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "aliases/db_alias.h"
#include "base/engine_services.h"
#include "facade/alias_registry.h"
#include "storage/result_helpers.h"
#include "sync/key_comparison.h"
#include "sync/side_reading.h"
#include "sync/sync_statements.h"
#include "sync/sync_templates.h"
#include "zelk/blank_trimming.h"
#include "zelk/text_values.h"

#include <algorithm>
#include <array>
#include <future>
#include <optional>
#include <vector>

namespace zelk {
namespace {

namespace statements = sync_statements;
using automation::Variant;

using Method = ClassificationMethod;

std::int64_t countRows(StatementRunner& runner, std::string_view templ, const ParsedSyncPair& pair) {
    std::string count = ExpandTemplate(templ, pair);
    return runner.SQLReadOne(count).toInt64();
}

// The count on the side's own connection; nothing when it fails there.
std::optional<std::int64_t> countOnSide(const SideConnection& side, const ParsedSyncPair& pair, SyncSide which) {
    try {
        const std::string count = SideStatement(
            side, pair, which, which == SyncSide::Source ? statements::kCountSourceRows : statements::kCountTargetRows);
        const OpenRowset rows(side.connection->execute(count));
        return rows->fields().item(std::size_t{0}).value().toInt64();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Both sides' rows within their filters. Sides on connections of their own are counted at
// once, the source on a worker under the caller's cancellation, so that Cancel stops both
// counts; each on the connection its rows are later read from; a count that fails there is
// asked again by the engine's routed read, whose failure the caller knows. Sides that share a connection, or the
// application database's, are counted in turn.
void countBothSides(AliasLookup& aliases, StatementRunner& runner, const ParsedSyncPair& pair, MethodChoice& choice) {
    const SideConnection source = ConnectSide(aliases, runner, pair.sourceTable);
    const SideConnection target = ConnectSide(aliases, runner, pair.targetTable);
    std::optional<std::int64_t> sourceRows, targetRows;
    if (FetchingFor(runner, source, target) == SideFetching::ReadAhead &&
        FetchingFor(runner, target, source) == SideFetching::ReadAhead) {
        auto sourceCount = std::async(std::launch::async, [&, cancellation = ado::currentCancellation()] {
            const ado::CancellationScope scope(cancellation);
            return countOnSide(source, pair, SyncSide::Source);
        });
        targetRows = countOnSide(target, pair, SyncSide::Target);
        sourceRows = sourceCount.get();
    }
    // a count that Cancel stopped is not asked again
    if (ado::cancellationRequested()) ado::raiseCancelledWork();
    choice.sourceRows = sourceRows ? *sourceRows : countRows(runner, statements::kCountSourceRows, pair);
    choice.targetRows = targetRows ? *targetRows : countRows(runner, statements::kCountTargetRows, pair);
}

std::vector<std::int16_t> keyTypes(StatementRunner& runner, std::string_view shape, const ParsedSyncPair& pair) {
    std::string query = ExpandTemplate(shape, pair);
    const OpenRowset keys(runner.SQLRead(query));
    std::vector<std::int16_t> types;
    if (keys)
        for (auto& field : keys->fields()) types.push_back(static_cast<std::int16_t>(field.type()));
    return types;
}

bool keyTypesMatch(const std::vector<std::int16_t>& source, const std::vector<std::int16_t>& target) {
    for (std::size_t i = 0; i < source.size(); ++i)
        if (i >= target.size() || !SameKeyTypeGroup(source[i], target[i])) return false;
    return true;
}

struct KeyRange {
    Variant largest;
    Variant smallest;
};

KeyRange firstKeyRange(StatementRunner& runner, std::string_view templ, const ParsedSyncPair& pair) {
    std::string query = ExpandTemplate(templ, pair);
    const OpenRowset range(runner.SQLRead(query));
    return {range->fields()[0].value(), range->fields()[1].value()};
}

// How the server of the side's alias reads the literals of the side's statements.
sqltext::LiteralRules sideLiteralRules(AliasLookup& aliases, const std::string& table) {
    return AliasLiteralRules(*aliases.FindAlias(ExtractAliasName(table)));
}

// Values compare as what they are: numbers by value, texts by their bytes, dates in time order.
bool notAfter(const Variant& a, const Variant& b) { return CompareKeyValues(a, b, 1) <= 0; }

// The side's extra rows are wanted: the key region cannot find them on its larger side.
bool needsExtraRows(ClassTableMask mask, bool sourceSide) {
    return sourceSide ? HasMaskBit(mask, kSourceExtraAll) || HasMaskBit(mask, kSourceExtraKey)
                      : HasMaskBit(mask, kTargetExtraKey);
}

// Both sides counted again on the common range of their first key.
void measureCommonRange(AliasLookup& aliases, StatementRunner& runner, const ParsedSyncPair& pair,
                        MethodChoice& choice) {
    const KeyRange source = firstKeyRange(runner, statements::kSourceFirstKeyRange, pair);
    const KeyRange target = firstKeyRange(runner, statements::kTargetFirstKeyRange, pair);
    for (const Variant* bound : {&source.largest, &source.smallest, &target.largest, &target.smallest})
        if (bound->isNull() || bound->isEmpty()) return;  // keys without values: no range to measure
    choice.upper = notAfter(source.largest, target.largest) ? source.largest : target.largest;
    choice.lower = notAfter(source.smallest, target.smallest) ? target.smallest : source.smallest;
    ParsedSyncPair narrowed = pair;
    narrowed.sourceFilter = AddKeyRangeFilter(pair.sourceFilter, pair.sourceColumns[0], "s", choice.upper, choice.lower,
                                              sideLiteralRules(aliases, pair.sourceTable));
    narrowed.targetFilter = AddKeyRangeFilter(pair.targetFilter, pair.targetColumns[0], "t", choice.upper, choice.lower,
                                              sideLiteralRules(aliases, pair.targetTable));
    choice.sourceRows = countRows(runner, statements::kCountSourceRows, narrowed);
    choice.targetRows = countRows(runner, statements::kCountTargetRows, narrowed);
}

Method byRatio(ClassTableMask mask, std::int64_t s, std::int64_t t) {
    // First keys whose ranges do not meet: every row is one-sided, which the merge finds.
    if (s == 0 || t == 0) return Method::Merge;
    const double ratio =
        s < t ? static_cast<double>(t) / static_cast<double>(s) : static_cast<double>(s) / static_cast<double>(t);
    if (ratio <= kMaxSideRatio) return Method::Merge;
    const bool sourceLarger = s > t;
    if (!needsExtraRows(mask, sourceLarger)) return Method::KeyRegion;
    return (sourceLarger ? s : t) >= kLargeSideRows ? Method::TooLarge : Method::Merge;
}

}  // namespace

bool SameKeyTypeGroup(std::int16_t a, std::int16_t b) {
    static constexpr std::array<std::int16_t, 8> integers = {2, 3, 16, 17, 18, 19, 20, 21};
    static constexpr std::array<std::int16_t, 2> floats = {4, 5};
    static constexpr std::array<std::int16_t, 4> dates = {7, 133, 134, 135};
    static constexpr std::array<std::int16_t, 5> texts = {8, 129, 130, 200, 202};
    const auto bothIn = [a, b](const auto& group) {
        return std::find(group.begin(), group.end(), a) != group.end() &&
               std::find(group.begin(), group.end(), b) != group.end();
    };
    return a == b || bothIn(integers) || bothIn(floats) || bothIn(dates) || bothIn(texts);
}

std::string RangeLiteral(const Variant& value, const sqltext::LiteralRules& rules) {
    if (value.isString()) return sqltext::textLiteral(*value.stringValue(), rules);
    if (IsNumericType(value)) return value.toString();
    return sqltext::textLiteral(value.toString(), rules);  // dates as ISO texts, anything else as its text
}

std::string AddKeyRangeFilter(std::string_view filter, std::string_view column, std::string_view letter,
                              const Variant& upper, const Variant& lower, const sqltext::LiteralRules& rules) {
    const std::string qualified =
        letter.empty() ? std::string(column) : std::string(letter) + "." + std::string(column);
    const std::string condition = "(" + qualified + ">=" + RangeLiteral(lower, rules) + ") AND (" + qualified +
                                  "<=" + RangeLiteral(upper, rules) + ")";
    const std::string trimmed = TrimBlankChars(filter);
    return trimmed.empty() ? "(" + condition + ")" : "(" + trimmed + ") AND (" + condition + ")";
}

MethodChoice ChooseClassificationMethod(AliasLookup& aliases, StatementRunner& runner, ClassTableMask mask,
                                        const ParsedSyncPair& pair) {
    MethodChoice choice;
    countBothSides(aliases, runner, pair, choice);
    const std::int64_t s = choice.sourceRows;
    const std::int64_t t = choice.targetRows;
    if (s == 0 && t == 0) return choice;
    if (s == 0 || t == 0) {
        choice.method = s == 0 ? Method::SourceEmpty : Method::TargetEmpty;
        return choice;
    }
    const bool bothLarge = s > kLargeSideRows && t > kLargeSideRows;
    if (!keyTypesMatch(keyTypes(runner, statements::kSourceKeyShape, pair),
                       keyTypes(runner, statements::kTargetKeyShape, pair))) {
        // The key region finds no extra rows of its larger side (the source, when both are equal
        // in size): where those are wanted the sides are merged, within the size limits.
        if (!needsExtraRows(mask, s >= t)) {
            choice.method = bothLarge ? Method::TooLarge : Method::KeyRegionSingle;
            return choice;
        }
        choice.method = bothLarge ? Method::TooLarge : byRatio(mask, s, t);
        return choice;
    }
    if (bothLarge) {
        measureCommonRange(aliases, runner, pair, choice);
        if (choice.sourceRows > kLargeSideRows && choice.targetRows > kLargeSideRows) {
            choice.method = Method::TooLarge;
            return choice;
        }
    }
    choice.method = byRatio(mask, choice.sourceRows, choice.targetRows);
    return choice;
}

}  // namespace zelk
