/*
 * Builds the parsed pair from two definition texts and tests it by reads before the operation
 * starts. The texts pass through NormalizeSyncDefinitions, CutDefinitionFilter and ParseTableInfo
 * in that order, each relying on the form the one before leaves; names, filters and keys are then
 * checked, and the templates expanded from the finished pair are probed for long columns. The
 * caller's two texts are rewritten on the way. The remaining methods answer questions about a
 * table or a finished pair through the same statement runner.
 */
#include "sync/sync_preparation.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "aliases/db_alias.h"
#include "base/engine_services.h"
#include "facade/alias_registry.h"
#include "facade/engine_shared.h"
#include "routing/statement_executors.h"
#include "sql/qualified_names.h"
#include "storage/result_helpers.h"
#include "sync/sync_statements.h"
#include "sync/sync_templates.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_alias_prefixes.h"

namespace zelk {
namespace {

const std::string kAppDbPrefix = std::string("[") + kBuiltInAliasName + "].";

// "[zelk_default_dbalias].t(*c1, c2)": the temporary columns marked as the target's items are.
std::string queryCopyDefinition(const std::string& table, const std::vector<std::string>& columns,
                                const std::vector<std::string>& targetItems) {
    std::string text = table + "(";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) text += ", ";
        // Reads the target's item at the same position, so targetItems must be at least as long as
        // columns; NormalizeSyncDefinitions compares the counts first.
        if (targetItems[i].find('*') != std::string::npos) text += '*';
        text += columns[i];
    }
    return text + ")";
}

}  // namespace

ParsedSyncPair SyncPreparation::PrepareSyncDefinitions(std::string& source, std::string& target, bool& longColumnMode) {
    ParsedSyncPair pair;
    // Has to come first: it may replace a query by a table definition and move columns, and it
    // carries the filters along with the texts. Only then can they be cut off and the columns
    // parsed.
    pair.tempTable = NormalizeSyncDefinitions(source, target);
    const std::string sourceFilter = CutDefinitionFilter(source);
    const std::string targetFilter = CutDefinitionFilter(target);
    ParseTableInfo(source, target, pair);
    aliases_.Aliases().RequireTableName(pair.sourceTable);
    aliases_.Aliases().RequireTableName(pair.targetTable);
    // An empty item stays an empty name (the statement fails on it); any other must be a name.
    for (const auto* columns : {&pair.sourceColumns, &pair.targetColumns})
        for (const std::string& column : *columns)
            if (!column.empty()) RequireColumnName(column);
    // The prefixes tie each filter to its own side in statements that name the source s and the
    // target t, where a column name found in both tables would otherwise be ambiguous.
    if (!sourceFilter.empty()) pair.sourceFilter = PrefixIdentifiers(sourceFilter, "s.");
    if (!targetFilter.empty()) pair.targetFilter = PrefixIdentifiers(targetFilter, "t.");

    bool anyKey = false;
    for (std::size_t i = 0; i < pair.columnCount(); ++i) {
        if (pair.isKey(i))
            anyKey = true;
        else
            pair.hasNonKey = true;
    }
    // At least one key is required, but a pair made of keys alone is accepted, with hasNonKey left
    // false.
    if (!anyKey) RaiseEngineError(58);

    // Without long columns, either side's probe raises 62. With them, a long column in the target
    // is only reported back through longColumnMode, and just the source's keys are still refused,
    // with 66. Each branch reads both tables, so a table or column that cannot be read fails here.
    if (!longColumnMode) {
        probe(sync_statements::kSourceProbe, pair, 62);
        probe(sync_statements::kTargetProbe, pair, 62);
    } else {
        longColumnMode = hasLongColumn(sync_statements::kTargetProbe, pair);
        probe(sync_statements::kSourceKeyProbe, pair, 66);
    }
    return pair;
}

std::string SyncPreparation::NormalizeSyncDefinitions(std::string& source, std::string& target) {
    if (!IsQuerySource(source)) {
        const TableDefinition targetParts = SplitTableDefinition(target);
        const TableDefinition sourceParts = SplitTableDefinition(source);
        // Compared before any reordering: PutKeysFirst walks the target's positions, so it would
        // drop surplus source items and fill missing ones with empty names.
        if (sourceParts.items.size() != targetParts.items.size()) RaiseEngineError(30, source, target);
        // One side with a key behind a plain column is enough to rebuild both, because moving
        // columns on one side alone would break the pairing by position.
        if (!KeysComeFirst(targetParts.items) || !KeysComeFirst(sourceParts.items))
            std::tie(source, target) = PutKeysFirst(sourceParts, targetParts);
        return {};
    }

    const std::string temp = tempNames_.NewTempTableName();
    std::string query = source;
    // The query runs before the target's text is split, so a malformed target or a differing
    // column count raises with the temporary table already made.
    runner_.CreateTableAs(kAppDbPrefix + temp, query, nullptr);
    std::vector<std::string> columns;
    {
        // The condition is never true: the read returns no row and serves only to learn the names
        // the query's columns got in the copy.
        const OpenRowset copy(runner_.Shared().AppDbConnection()->execute("select * from " + temp + " where 1=2"));
        const auto& fields = copy->fields();
        for (std::size_t i = 0; i < fields.count(); ++i) columns.push_back(DesktopIdentifier(fields.item(i).name()));
    }
    const TableDefinition targetParts = SplitTableDefinition(target);
    if (columns.size() != targetParts.items.size()) RaiseEngineError(30, source, target);
    // The copy's columns carry no markers, so both branches take the keys from the target: here in
    // place, below while the columns are reordered.
    if (KeysComeFirst(targetParts.items))
        source = queryCopyDefinition(kAppDbPrefix + temp, columns, targetParts.items);
    else
        std::tie(source, target) = PutKeysFirst({kAppDbPrefix + temp, columns, {}}, targetParts);
    return temp;
}

TableAlias SyncPreparation::ResolveTableAlias(const std::string& table) {
    TableAlias resolved{ExtractAliasName(table), kChannelUnknown};
    if (resolved.name.empty()) RaiseEngineError(51);
    const auto alias = aliases_.FindAlias(resolved.name);
    if (!alias) RaiseEngineError(44, resolved.name);
    resolved.channel = alias->ChannelType();
    return resolved;
}

void SyncPreparation::MarkTextMomentKeys(ParsedSyncPair& pair, const TableAlias& source, const TableAlias& target) {
    if (IsDesktopDatabaseChannel(source.channel))
        pair.sourceTextMoments = textMomentKeys(sync_statements::kSourceKeyShape, source, pair);
    if (IsDesktopDatabaseChannel(target.channel))
        pair.targetTextMoments = textMomentKeys(sync_statements::kTargetKeyShape, target, pair);
}

// The key positions of the side whose key shape the read gives, its fields in key order.
KeyFlags SyncPreparation::textMomentKeys(std::string_view keyShape, const TableAlias& side,
                                         const ParsedSyncPair& pair) {
    // The read returns the key columns only, so its fields are counted apart from the pair's
    // positions. With keys at positions 0 and 2 and fields (false, true), only flag 2 is set.
    // Positions that are not keys, or for which no field is left, stay false.
    const std::vector<bool> fields = TextMomentFields(aliases_, runner_, side.name, ExpandTemplate(keyShape, pair));
    KeyFlags flags{};
    std::size_t field = 0;
    for (std::size_t i = 0; i < pair.columnCount() && field < fields.size(); ++i)
        if (pair.isKey(i)) flags[i] = fields[field++];
    return flags;
}

std::int64_t SyncPreparation::CountTableRows(const std::string& table) {
    try {
        std::string count = "SELECT COUNT(*) FROM " + table;
        return runner_.SQLReadOne(count).toInt64();
    } catch (const std::exception&) {
        // Not 0, so that a failed count cannot pass for an empty table in TargetIsEmpty.
        return -1;
    }
}

// A target with a largest first key holds rows: told by one read that the key's index answers
// at once, where counting a large table would read all of it. Only a table without such a
// value is counted (an empty one, or one whose first keys are all Null).
bool SyncPreparation::TargetIsEmpty(const ParsedSyncPair& pair) {
    // A failure here is not final, since the count below still runs; if that fails too, -1 is not
    // 0 and the target is reported as not empty.
    try {
        std::string largest = ExpandTemplate(sync_statements::kTargetFirstKeyLargest, pair);
        const automation::Variant key = runner_.SQLReadOne(largest);
        if (!key.isNull() && !key.isEmpty()) return false;
    } catch (...) {
        // the count decides, and tells a table that cannot be read
    }
    return CountTableRows(pair.targetTable) == 0;
}

bool SyncPreparation::hasLongColumn(std::string_view templ, const ParsedSyncPair& pair) {
    return runner_.FirstLongField(ExpandTemplate(templ, pair)).has_value();
}

void SyncPreparation::probe(std::string_view templ, const ParsedSyncPair& pair, std::int32_t longColumnCode) {
    // An error of the read itself passes through unchanged; the given code is raised only when the
    // read succeeds and finds a long column.
    if (hasLongColumn(templ, pair)) RaiseEngineError(longColumnCode);
}

}  // namespace zelk
