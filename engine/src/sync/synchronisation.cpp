/*
 * Compares two tables, deletes classified target rows, and transfers or relocates rows between
 * them. Each operation begins in startRun, which prepares the pair, resolves both sides and yields
 * a SyncRun with its own classification table suffix. Comparison and deletion then sort the rows
 * into classes and read or delete them, while TransferData chooses one of the routes of
 * TransferPaths. The SyncRun must outlive the use of its classification tables, since its
 * destructor drops them; the copy made of a query source is dropped separately, by dropQueryCopy.
 */
#include "sync/synchronisation.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "aliases/db_alias.h"
#include "automation/collection.h"
#include "automation/vb_text.h"
#include "base/engine_services.h"
#include "facade/engine_shared.h"
#include "sync/class_tables.h"
#include "sync/row_classification.h"
#include "sync/sync_statements.h"
#include "sync/sync_templates.h"
#include "sync/transfer_paths.h"
#include "zelk/engine_errors.h"

#include <functional>
#include <limits>

namespace zelk {
namespace statements = sync_statements;

namespace {

constexpr std::string_view kNoKeysOutside = " does not have key values outside the common key value region.";

// A classification table of target keys and the read of its keys.
struct TargetKeyTable {
    // Used when the deletion is one routed statement: TargetKeyListed makes a condition from it.
    std::string_view name;
    // Used for an ODBC target, where the keys are read and passed to a parameterised DELETE.
    std::string_view keyRead;
};

// The classification tables that hold the target rows a deletion asks for, the target-only
// keys first.
std::vector<TargetKeyTable> targetKeyTables(std::int32_t taskType) {
    std::vector<TargetKeyTable> tables;
    if (HasTaskBits(taskType, kClearTargetExtra)) {
        tables.push_back({"TargetExtraKey", statements::kTargetExtraKeys});
        // Taking this bit off lets the switch compare the rest as a whole value. When target-only
        // rows are all that was asked for, 0 is left and the default adds nothing.
        taskType -= kClearTargetExtra;
    }
    switch (taskType) {
    case kClearCommon: tables.push_back({"TargetCommonKey", statements::kTargetCommonKeys}); break;
    case kClearLike: tables.push_back({"TargetLikeKey", statements::kTargetLikeKeys}); break;
    case kClearUnlike: tables.push_back({"TargetUnlikeKey", statements::kTargetUnlikeKeys}); break;
    default: break;
    }
    return tables;
}

// The read of the rows a comparison reports from the table of the bit.
std::string_view classRowsRead(ClassTableBit bit) {
    switch (bit) {
    case kSourceExtraKey: return statements::kSourceExtraKeys;
    case kTargetExtraKey: return statements::kTargetExtraKeys;
    case kSourceUnlikeAll: return statements::kSourceUnlikeRows;
    // Stands for kTargetUnlikeAll, the one other bit that comparisonResult asks for.
    default: return statements::kTargetUnlikeRows;
    }
}

// The comparison's result from the counts of its classes and the rows of each class.
std::shared_ptr<automation::Collection> comparisonResult(
    const ParsedSyncPair& pair, const ClassTableCounts& counts,
    const std::function<automation::Variant(ClassTableBit)>& rowsOf) {
    // The number of items tells the outcome: one when nothing differs, three when only keys
    // differ, four when common rows differ as well. The source-only keys or their message come
    // first, the target-only ones second.
    auto result = std::make_shared<automation::Collection>();
    if (counts.sourceOnly <= 0 && counts.targetOnly <= 0 && counts.differing <= 0) {
        result->add(automation::Variant(std::string("No difference found.")));
        return result;
    }
    // Rows are fetched just for a class that has some; an empty class is reported as a sentence
    // naming its table.
    result->add(counts.sourceOnly > 0 ? rowsOf(kSourceExtraKey)
                                      : automation::Variant(pair.sourceTable + std::string(kNoKeysOutside)));
    result->add(counts.targetOnly > 0 ? rowsOf(kTargetExtraKey)
                                      : automation::Variant(pair.targetTable + std::string(kNoKeysOutside)));
    if (counts.differing > 0) {
        result->add(rowsOf(kSourceUnlikeAll));
        result->add(rowsOf(kTargetUnlikeAll));
    } else {
        result->add(automation::Variant(std::string("No difference found in non-key values.")));
    }
    return result;
}

}  // namespace

SyncRun::SyncRun(EngineServices& engine, ParsedSyncPair prepared) : engine(engine), pair(std::move(prepared)) {
    // A name the engine makes for nobody else, in this process or another one.
    pair.classTableSuffix = "_" + engine.NewTempTableName();
}

// Runs on every way out of an operation, exceptions included. An exception leaving a destructor
// would end the process, so a failed drop is swallowed.
SyncRun::~SyncRun() {
    try {
        ClassTables(engine).DropClassTables(pair.classTableSuffix);
    } catch (...) {
        // the engine's temporary tables go with the engine object
    }
}

// The order matters: the table names to resolve come from the prepared pair, and the text
// date-time keys can be marked only once both sides are resolved. longColumnMode is passed on to
// the preparation, and TransferData reads it again afterwards.
std::unique_ptr<SyncRun> Synchronisation::startRun(std::string source, std::string target, bool& longColumnMode) {
    SyncPreparation preparation(engine_, engine_, engine_);
    auto run = std::make_unique<SyncRun>(engine_, preparation.PrepareSyncDefinitions(source, target, longColumnMode));
    // A run that fails to start leaves no copy of a query source behind.
    try {
        run->source = preparation.ResolveTableAlias(run->pair.sourceTable);
        run->target = preparation.ResolveTableAlias(run->pair.targetTable);
        // Compares the resolved names, so one table reached through two spellings is refused too
        // when both resolve to the same name.
        if (run->source.name == run->target.name) RaiseEngineError(59);  // both lower-cased
        preparation.MarkTextMomentKeys(run->pair, run->source, run->target);
    } catch (...) {
        // The inner try keeps a failing drop from replacing the error that stopped the run. Once
        // its handler is done, the plain throw below passes on the first exception.
        try {
            dropQueryCopy(run->pair);
        } catch (...) {
            // the copy goes with the engine object; the caller learns why the run did not start
        }
        throw;
    }
    return run;
}

// Clearing the name makes a second call do nothing. If the drop itself throws, the name stays, so
// the copy is still known.
void Synchronisation::dropQueryCopy(ParsedSyncPair& pair) {
    if (pair.tempTable.empty()) return;
    engine_.Shared().AppDbConnection()->execute("drop table " + pair.tempTable);
    pair.tempTable.clear();
}

// --- comparison and deletion

std::shared_ptr<automation::Collection> Synchronisation::CompareData(const std::string& Source,
                                                                     const std::string& target) {
    bool longColumns = false;
    const auto run = startRun(Source, target, longColumns);
    const ParsedSyncPair& pair = run->pair;
    std::shared_ptr<automation::Collection> result;
    // The result is assigned only when it is complete, so giving up on the in-memory way leaves
    // nothing half built for the fallback.
    try {
        // The differences are only read back whole, each once in key order: they stay in memory.
        ClassRecordsets classified(ClassTableMaskFor(kTaskCompare));
        RowClassification(engine_, engine_, &engine_).ClassifyRows(kTaskCompare, pair, classified);
        result = comparisonResult(pair, classified.Counts(),
                                  [&](ClassTableBit bit) { return automation::Variant(classified.Rows(bit)); });
    } catch (const ClassRecordsets::ValuesNeedTables&) {
        // Starts the classification again from the beginning, this time into tables of the
        // application database, and takes counts and rows from there.
        RowClassification classification(engine_, engine_, &engine_);
        const ClassTableCounts counts =
            classification.Tables().Counts(classification.ClassifyRows(kTaskCompare, pair), pair.classTableSuffix);
        result = comparisonResult(pair, counts, [&](ClassTableBit bit) {
            std::string query = ExpandTemplate(classRowsRead(bit), pair);
            return automation::Variant(engine_.SQLRead(query));
        });
    }
    dropQueryCopy(run->pair);
    return result;
}

std::int16_t Synchronisation::ClearData(const std::string& Source, const std::string& target, std::int32_t& TaskType) {
    // A count of 40000 comes back as 32767; a negative count from the write is passed on as it is.
    const std::int64_t deleted = ClearRows(Source, target, TaskType);
    // The interface counts in 16 bits: a larger deletion is done and reported as the largest.
    return static_cast<std::int16_t>(std::min<std::int64_t>(deleted, std::numeric_limits<std::int16_t>::max()));
}

std::int64_t Synchronisation::ClearRows(const std::string& Source, const std::string& target, std::int32_t taskType) {
    // Checked before startRun, so a wrong task fails before a query is copied or a table made.
    if (!IsClearTask(taskType))
        RaiseTextError("ClearData takes the task 8, 16, 32 or 48, or 8 added to one of the others, not " +
                       std::to_string(taskType) + ".");
    bool longColumns = false;
    const auto run = startRun(Source, target, longColumns);
    // Without a ClassRecordsets argument the classes go into tables, which the deletion needs
    // because its statements read them.
    RowClassification(engine_, engine_, &engine_).ClassifyRows(taskType, run->pair);
    const std::int64_t deleted = deleteClassifiedTargetRows(*run, taskType);
    dropQueryCopy(run->pair);
    return deleted;
}

// The classification tables for this task must already be filled. An ODBC target gets its
// deletions through the native link, driven by a list of keys; other targets get one routed DELETE
// whose condition looks the keys up.
std::int64_t Synchronisation::deleteClassifiedTargetRows(const SyncRun& run, std::int32_t taskType) {
    const ParsedSyncPair& pair = run.pair;
    const std::vector<TargetKeyTable> tables = targetKeyTables(taskType);
    if (run.target.channel == kChannelOdbc) {
        std::vector<std::string> keyReads;
        for (const TargetKeyTable& table : tables) keyReads.push_back(ExpandTemplate(table.keyRead, pair));
        engine_.LogProgress("Delete from " + pair.targetTable);
        // The union joins the keys of the requested classes into one read. Its columns and the
        // marks of kDeleteTargetRow both follow the pair's column order, so each value meets its
        // own key.
        return WriteThroughNativeLink(engine_, engine_, statements::kDeleteTargetRow,
                                      statements::UnionOfMembers(keyReads), pair, run.target.name,
                                      "***Delete Failure: ");
    }
    std::vector<std::string> conditions;
    for (const TargetKeyTable& table : tables) conditions.push_back(statements::TargetKeyListed(table.name, pair));
    // A row goes when any of the requested classes lists its key, hence OR.
    const std::string condition = automation::Join(conditions, " OR ");
    std::string statement = ExpandTemplate(std::string(statements::kDeleteFromTargetWhere) + condition, pair);
    const std::int64_t deleted = engine_.SQLWrite(statement);
    // A negative count is returned but not logged as a number of deleted rows.
    if (deleted >= 0) engine_.LogProgress(std::to_string(deleted) + " rows deleted from " + pair.targetTable);
    return deleted;
}

// --- transfer and relocation

void Synchronisation::TransferData(const std::string& Source, const std::string& target, std::int32_t& TaskType,
                                   std::int32_t& rowsUpdated, std::int32_t& rowsInserted, std::int32_t& rowsDeleted) {
    const std::int32_t taskType = TaskType;
    // A query's copy is no place to remove moved rows from: refused before anything is made.
    if (taskType == kTaskRelocate && IsQuerySource(Source)) RaiseEngineError(63);
    // Goes in as true here, but as false for comparison and deletion; the value left after
    // startRun helps choose the route below.
    bool longColumns = true;
    const auto run = startRun(Source, target, longColumns);
    SyncPreparation preparation(engine_, engine_, engine_);
    const bool targetEmpty = preparation.TargetIsEmpty(run->pair);
    const bool jetPair = engine_.IsJetPair(run->source.name, run->target.name);

    // The sides are exchanged on purpose: ClearRows deletes from its second argument, so here the
    // source loses the rows classed as like those of the target. It starts a run of its own with
    // separate classification tables. The lambda refers to this method's arguments and must not be
    // called after it returns.
    const auto clearSource = [&, this] { return ClearRows(target, Source, kClearLike); };
    TransferPaths paths(engine_, *run, taskType, SyncCounts{rowsUpdated, rowsInserted, rowsDeleted}, clearSource);
    // An empty target is tested before long columns, so a pair with both takes EmptyTarget. A Jet
    // pair goes to Classified whatever the other two say.
    if (!jetPair && targetEmpty) {
        paths.EmptyTarget();
    } else if (!jetPair && longColumns) {
        paths.KeysOnly();
    } else {
        paths.Classified();
        dropQueryCopy(run->pair);
    }
}

void Synchronisation::RelocateData(const std::string& Source, const std::string& target, std::int32_t& rowsUpdated,
                                   std::int32_t& rowsInserted, std::int32_t& rowsDeleted) {
    // A variable is needed because TransferData takes the task by non-const reference, which a
    // constant cannot bind to.
    std::int32_t task = kTaskRelocate;
    TransferData(Source, target, task, rowsUpdated, rowsInserted, rowsDeleted);
}

}  // namespace zelk
