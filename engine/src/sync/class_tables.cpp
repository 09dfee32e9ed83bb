/*
 * Names, drops, creates and counts the tables into which a synchronisation sorts its rows. A task
 * type becomes a mask of table bits, and the mask decides which counts are read. The tables are
 * reached through the statement runner, by names made of a fixed part and a suffix. Creation takes
 * the suffix from the pair, while dropping and counting take it as an argument, so the caller must
 * pass the same one to reach the same tables.
 */
#include "sync/class_tables.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "base/engine_services.h"
#include "facade/alias_registry.h"
#include "facade/engine_shared.h"
#include "sql/qualified_names.h"
#include "storage/result_helpers.h"
#include "sync/classification_buffer.h"
#include "sync/sync_statements.h"
#include "sync/sync_templates.h"
#include "zelk/engine_errors.h"

namespace zelk {

// Expects one bit at a time; a combined mask such as 9 matches no case and gives an empty name.
std::string_view ClassTableName(std::int32_t bit) {
    switch (bit) {
    case kSourceExtraAll: return "SourceExtraAll";
    case kSourceExtraKey: return "SourceExtraKey";
    case kTargetExtraKey: return "TargetExtraKey";
    case kSourceUnlikeAll: return "SourceUnlikeAll";
    case kTargetUnlikeAll: return "TargetUnlikeAll";
    case kTargetUnlikeKey: return "TargetUnlikeKey";
    case kSourceLikeKey: return "SourceLikeKey";
    case kTargetLikeKey: return "TargetLikeKey";
    case kTargetCommonKey: return "TargetCommonKey";
    case kSuccessSourceExtra: return "SUCCESS_SEXTRA";
    case kSuccessUnlike: return "SUCCESS_UNLIKE";
    default: return {};
    }
}

std::string ClassTableName(std::int32_t bit, const ParsedSyncPair& pair) {
    return ClassTableName(ClassTableName(bit), pair);
}

std::string ClassTableName(std::string_view table, const ParsedSyncPair& pair) {
    return std::string(table) + pair.classTableSuffix;
}

std::string ClassTableReference(std::string_view table) {
    return std::string("[") + kBuiltInAliasName + "]." + std::string(table);
}

ClassTableMask ClassTableMaskFor(std::int32_t taskType) {
    // The keys-only task is compared as a whole value and returns before the bit tests, so nothing
    // else is added to its two tables.
    if (taskType == kTaskKeysOnly) return kSourceExtraKey | kSourceLikeKey;
    ClassTableMask mask = 0;
    if (HasTaskBits(taskType, kTaskInsert)) mask = kSourceExtraAll;
    if (HasTaskBits(taskType, kTaskUpdate)) mask += kSourceUnlikeAll;
    // Assigned, not added: insert or update may have set the same bits already, and adding 1 to 1
    // would give 2, the bit of another table.
    if (HasTaskBits(taskType, kTaskRelocate)) mask = kSourceExtraAll | kSourceUnlikeAll | kSourceLikeKey;
    if (HasTaskBits(taskType, kClearTargetExtra)) mask += kTargetExtraKey;
    // Clearing the common rows is 48, which contains both 16 (equal) and 32 (differing), so it
    // must be tested first; otherwise 48 would end at the equal rows' table. One table of target
    // keys is chosen at most.
    if (HasTaskBits(taskType, kClearCommon))
        mask += kTargetCommonKey;
    else if (HasTaskBits(taskType, kClearLike))
        mask += kTargetLikeKey;
    else if (HasTaskBits(taskType, kClearUnlike))
        mask += kTargetUnlikeKey;
    if (HasTaskBits(taskType, kListSourceExtra)) mask += kSourceExtraKey;
    if (HasTaskBits(taskType, kListTargetExtra)) mask += kTargetExtraKey;
    if (HasTaskBits(taskType, kListUnlike)) mask += kSourceUnlikeAll | kTargetUnlikeAll;
    return mask;
}

// The tables live in the application database's own file: "main." keeps a table of the same
// name in a file attached to its connection out of reach. One transaction for the drops, so
// that the database syncs its log once, not once per table that existed.
void ClassTables::DropClassTables(std::string_view suffix) {
    const auto appDb = runner_.Shared().AppDbConnection();
    ScratchWriteGroup drops(runner_);
    drops.Begin();
    // The whole list is tried whatever mask the last run used, so tables left by a different task
    // go as well; IF EXISTS passes over the absent ones.
    for (const std::string_view table : kClassTableDropList)
        appDb->execute("DROP TABLE IF EXISTS main." + DesktopIdentifier(std::string(table) + std::string(suffix)),
                       nullptr, ado::adExecuteNoRecords);
    drops.Commit();
}

// Builds the table from a query rather than from a column list: the bit selects a template for the
// source or target side, whole rows or keys only, the pair fills it in, and the recordset read
// from it gives the new table its columns. The two success tables hold source keys.
void ClassTables::CreateEmptyClassTable(std::int32_t bit, const ParsedSyncPair& pair) {
    namespace statements = sync_statements;
    std::string_view shape;
    switch (bit) {
    case kSourceExtraAll:
    case kSourceUnlikeAll: shape = statements::kSourceRowShape; break;
    case kSourceExtraKey:
    case kSourceLikeKey:
    case kSuccessSourceExtra:
    case kSuccessUnlike: shape = statements::kSourceKeyShape; break;
    case kTargetExtraKey:
    case kTargetUnlikeKey:
    case kTargetLikeKey:
    case kTargetCommonKey: shape = statements::kTargetKeyShape; break;
    case kTargetUnlikeAll: shape = statements::kTargetRowShape; break;
    // A combined mask ends here too, so a caller with several tables to make must call once for
    // each bit.
    default: RaiseTextError("No classification table has the bit " + std::to_string(bit) + ".");
    }
    std::string query = ExpandTemplate(shape, pair);
    std::shared_ptr<ado::Recordset> empty = runner_.SQLRead(query);
    // Closes the recordset on leaving, also when saving it throws.
    const OpenRowset closing(empty);
    std::string ignored;  // a table that exists already is left as it is
    runner_.SaveRecordsetToTable(empty, ClassTableReference(ClassTableName(bit, pair)), ignored);
}

std::int64_t ClassTables::rowsOf(std::int32_t bit, std::string_view suffix) {
    std::string count =
        "SELECT Count(*) from " + ClassTableReference(std::string(ClassTableName(bit)) + std::string(suffix));
    return runner_.SQLReadOne(count).toInt64();
}

// Leaves -1 for a class without a table in the mask, so that "not counted" differs from 0 rows.
// Mask 73 (1 + 8 + 64) fills sourceOnly, differing and equal, and leaves targetOnly and common at
// -1; common is not derived from equal and differing.
ClassTableCounts CountClassRows(ClassTableMask mask, const std::function<std::int64_t(ClassTableBit)>& rowsOf) {
    ClassTableCounts counts;
    if (HasMaskBit(mask, kSourceExtraAll)) counts.sourceOnly = rowsOf(kSourceExtraAll);
    // Comes after the full-row table so that its count replaces that one; with both bits set, both
    // tables are read.
    if (HasMaskBit(mask, kSourceExtraKey)) counts.sourceOnly = rowsOf(kSourceExtraKey);
    if (HasMaskBit(mask, kTargetExtraKey)) counts.targetOnly = rowsOf(kTargetExtraKey);
    if (HasMaskBit(mask, kSourceUnlikeAll)) counts.differing = rowsOf(kSourceUnlikeAll);
    // Below 0 means not counted yet. With mask 24, SourceUnlikeAll supplies the number and
    // TargetUnlikeAll is not read, even when that number is 0.
    if (HasMaskBit(mask, kTargetUnlikeAll) && counts.differing < 0) counts.differing = rowsOf(kTargetUnlikeAll);
    if (HasMaskBit(mask, kTargetUnlikeKey) && counts.differing < 0) counts.differing = rowsOf(kTargetUnlikeKey);
    if (HasMaskBit(mask, kSourceLikeKey)) counts.equal = rowsOf(kSourceLikeKey);
    if (HasMaskBit(mask, kTargetLikeKey) && counts.equal < 0) counts.equal = rowsOf(kTargetLikeKey);
    if (HasMaskBit(mask, kTargetCommonKey)) counts.common = rowsOf(kTargetCommonKey);
    return counts;
}

ClassTableCounts ClassTables::Counts(ClassTableMask mask, std::string_view suffix) {
    // Binds the suffix here, so the choice of tables in CountClassRows stays independent of how
    // they are named and read.
    return CountClassRows(mask, [&](ClassTableBit bit) { return rowsOf(bit, suffix); });
}

}  // namespace zelk
