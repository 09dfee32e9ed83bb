/*
 * Brings the target in line with its source along one of three paths, then, for a relocation,
 * removes the source rows that the target holds. Each path resets the counts it shares with its
 * caller and fills them as steps finish or fail, so a failed run still reports the rows it
 * committed. Classified sorts the rows first and passes the numbers of differing and source-only
 * rows to the writers, which skip a step whose number is zero. Native writes of a relocation list
 * the keys they wrote in ok-record files; these become success tables, and the source deletion
 * reads its keys from them. Updates come before inserts there, and the deletion comes last, so a
 * failed write leaves the source untouched.
 */
#include "sync/transfer_paths.h"

#include "ado/recordset.h"
#include "aliases/db_alias.h"
#include "aliases/vumo_link.h"
#include "automation/vb_text.h"
#include "base/engine_services.h"
#include "facade/engine_shared.h"
#include "sync/class_tables.h"
#include "sync/native_transfer.h"
#include "sync/overlapped_update.h"
#include "sync/row_classification.h"
#include "sync/sync_statements.h"
#include "sync/sync_templates.h"
#include "zelk/engine_errors.h"

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <mutex>

namespace zelk {
namespace statements = sync_statements;

namespace {

// The native library keeps one log head and one ok-record file for the process: a step that
// sets them holds them until it has put them back.
std::mutex& nativeRecordingMutex() {
    // Not recursive: a thread that holds it must not call WriteThroughNativeLink, which locks it
    // again.
    static std::mutex mutex;
    return mutex;
}

// Leaving the scope sets an empty head, not the one that was there before, so two of these scopes
// must not be nested.
class LogHeadScope {
public:
    LogHeadScope(EngineLog& log, const std::string& head) : log_(log) { log_.SetLogHead(head); }
    ~LogHeadScope() { log_.SetLogHead({}); }
    LogHeadScope(const LogHeadScope&) = delete;
    LogHeadScope& operator=(const LogHeadScope&) = delete;

private:
    EngineLog& log_;
};

// The ok-record file of one native write: open while the rows are written, closed after it
// whatever happens.
class OkRecordScope {
public:
    // An empty path makes the whole scope a no-op. When opening fails the constructor throws, so
    // the destructor does not run and no file is closed that was never opened.
    OkRecordScope(EngineLog& log, const std::string& path, const std::string& fields) : log_(log) {
        if (path.empty()) return;
        if (!log_.OpenOkRecordFile(path, fields)) RaiseTextError("Cannot open the record file " + path);
        open_ = true;
    }
    ~OkRecordScope() {
        if (open_) log_.CloseOkRecordFile();
    }
    OkRecordScope(const OkRecordScope&) = delete;
    OkRecordScope& operator=(const OkRecordScope&) = delete;

private:
    EngineLog& log_;
    bool open_ = false;
};

// A file of this run alone in the process's private temporary folder.
std::string runFileName(StatementRunner& runner, std::string_view stem) {
    // The counter is shared by all stems and threads, so no two calls in one process get the same
    // name. In process 4242 the first two calls could give UPDATED_REC_4242_1.XML and
    // INSERTED_REC_4242_2.XML. The folder is joined without a separator and therefore has to end
    // with one.
    static std::atomic<std::uint64_t> runs{0};
    std::string folder = runner.Shared().TempFolder();
    if (folder.empty()) folder = std::filesystem::temp_directory_path().string() + "/";
    return folder + std::string(stem) + "_" + std::to_string(::getpid()) + "_" + std::to_string(++runs) + ".XML";
}

// Runs a native write and keeps its count, also the rows committed before a failure.
template <typename Write>
void countWritten(std::int32_t& count, Write&& write) {
    // Only a TransferFailure carries a committed count. Any other exception passes through and
    // leaves count as it was.
    try {
        count = static_cast<std::int32_t>(write());
    } catch (const TransferFailure& failure) {
        count = failure.RowsCommitted();
        throw;
    }
}

std::int64_t routedWrite(StatementRunner& runner, std::string_view templ, const ParsedSyncPair& pair) {
    std::string statement = ExpandTemplate(templ, pair);
    return runner.SQLWrite(statement);
}

// The rows an ok-record file lists, stored as the success table and the file removed.
void loadOkRecords(StatementRunner& runner, const std::string& file, std::int32_t successBit,
                   const ParsedSyncPair& pair) {
    // The file is removed before the save, so a failed save leaves no file behind. The save's
    // error is kept until the recordset is closed and is raised after that.
    std::shared_ptr<ado::Recordset> records = ado::Recordset::create();
    records->openFile(file);
    std::filesystem::remove(file);
    std::string error;
    const bool saved =
        runner.SaveRecordsetToTable(records, ClassTableReference(ClassTableName(successBit, pair)), error);
    records->close();
    if (!saved) RaiseTextError(error);
}

}  // namespace

std::int64_t WriteThroughNativeLink(StatementRunner& runner, EngineLog& log, std::string_view writeTemplate,
                                    std::string read, const ParsedSyncPair& pair, const std::string& alias,
                                    const std::string& logHead, const std::string& okRecordFile) {
    // Only the write template is expanded here; the read has to arrive expanded. The lock is taken
    // first and so released last: the head is cleared and the record file closed while it is still
    // held. When this returns, the file is closed and loadOkRecords can open it.
    std::string write = ExpandTemplate(writeTemplate, pair);
    const std::scoped_lock recording(nativeRecordingMutex());
    const OkRecordScope okRecords(log, okRecordFile,
                                  ListColumns("$1", pair.sourceColumns, pair.keyFlags, ColumnSelection::Keys));
    const LogHeadScope head(log, logHead);
    return runner.FastTransferRows(write, read, alias);
}

// An empty text tells the native step that nothing is to be removed. For a relocation the delete
// is worded in the dialect of the source table, since it runs on that side.
std::string TransferPaths::sourceRemoval() {
    if (!relocates()) return {};
    NativeTransfer transfer(engine_, engine_, engine_);
    return ExpandTemplate(statements::RemoveSourceRows(transfer.SourceDialect(run_.pair.sourceTable)), run_.pair);
}

void TransferPaths::EmptyTarget() {
    counts_.clear();
    // A task with the update bit alone has no work here, because an empty target has no row to
    // update.
    if (!inserts()) {
        engine_.LogProgress("Nothing to be updated.");
        return;
    }
    const ParsedSyncPair& pair = run_.pair;
    // The last member, the key list, stays empty because every source row is read; KeysOnly fills
    // it to limit its reads to certain keys.
    NativeTransferStatements step{"Insert", ExpandTemplate(statements::kReadSourceRows, pair),
                                  ExpandTemplate(statements::kInsertTargetRow, pair), sourceRemoval(), ""};
    TransferCounts written;
    runNativeStep(step, written, counts_.inserted);
}

void TransferPaths::KeysOnly() {
    counts_.clear();
    const ParsedSyncPair& pair = run_.pair;
    // The copy keeps everything but the columns, including the suffix of the classification
    // tables, so the statements expanded for the full pair below belong to the same set of tables.
    ParsedSyncPair keys = pair;
    keys.sourceColumns.clear();
    keys.targetColumns.clear();
    keys.keyFlags = {};
    for (std::size_t i = 0; i < pair.columnCount(); ++i) {
        if (!pair.isKey(i)) continue;
        // The flag is set before the push, while the size is still the index the column will get.
        // With the columns ID (key), Notes and Line (key), the flags set are 0 and 1, although
        // Line stands at index 2 in the full pair.
        keys.keyFlags[keys.sourceColumns.size()] = true;
        keys.sourceColumns.push_back(pair.sourceColumns[i]);
        keys.targetColumns.push_back(pair.targetColumns[i]);
    }
    keys.hasNonKey = false;

    RowClassification classification(engine_, engine_, &engine_);
    const ClassTableMask mask = classification.ClassifyRows(kTaskKeysOnly, keys);
    const ClassTableCounts classified = classification.Tables().Counts(mask, keys.classTableSuffix);
    // With no key on both sides there is nothing to update and every source row is missing from
    // the target, so the plain read of EmptyTarget gives the same result without a key list. The
    // counts are read before the tables are dropped.
    if (classified.equal == 0) {
        classification.Tables().DropClassTables(keys.classTableSuffix);
        EmptyTarget();
        return;
    }

    TransferCounts written;
    if (inserts() && classified.sourceOnly > 0) {
        // Reads only the source rows whose keys the target lacks, using the key list in the last
        // member.
        NativeTransferStatements step{"Insert", ExpandTemplate(statements::kReadSourceRowByKey, pair),
                                      ExpandTemplate(statements::kInsertTargetRow, pair), "",
                                      ExpandTemplate(statements::kSourceExtraKeyList, pair)};
        runNativeStep(step, written, counts_.inserted);
    }
    if (!updates()) return;
    NativeTransferStatements step{"Update", ExpandTemplate(statements::kReadSourceValuesByKey, pair),
                                  ExpandTemplate(statements::kUpdateTargetRow, pair), sourceRemoval(),
                                  ExpandTemplate(statements::kSourceLikeKeyList, pair)};
    // The struct still holds the rows of the insert step, and runNativeStep copies ok even after a
    // failure. Zeroing it keeps inserted rows out of the updated count.
    written.ok = 0;
    runNativeStep(step, written, counts_.updated);
}

// The step reports through written, a reference owned by the caller, so the number of rows
// survives an exception, which a return value would not.
void TransferPaths::runNativeStep(const NativeTransferStatements& step, TransferCounts& written, std::int32_t& count) {
    try {
        NativeTransfer(engine_, engine_, engine_).Run(step, run_.pair.sourceTable, run_.pair.targetTable, written);
    } catch (...) {  // any failure is raised again after this
        count = static_cast<std::int32_t>(written.ok);
        throw;
    }
    count = static_cast<std::int32_t>(written.ok);
}

void TransferPaths::Classified() {
    // The overlapped update is only for an ODBC target and a task that updates, and Suits is asked
    // only when both hold. In the other cases classification finishes before the first row is
    // written.
    if (run_.target.channel == kChannelOdbc && updates() && OverlappedUpdate::Suits(engine_, engine_, run_.pair)) {
        classifiedWithOverlappedUpdate();
        return;
    }
    RowClassification classification(engine_, engine_, &engine_);
    const ClassTableMask mask = classification.ClassifyRows(taskType_, run_.pair);
    const ClassTableCounts classified = classification.Tables().Counts(mask, run_.pair.classTableSuffix);
    if (run_.target.channel == kChannelOdbc)
        writeThroughNativeLink(classified.differing, classified.sourceOnly);
    else
        writeByStatements(classified.differing, classified.sourceOnly);
}

// The update is written part by part while the walk goes on; the inserts follow as they
// always do.
void TransferPaths::classifiedWithOverlappedUpdate() {
    // From here on the file name doubles as a flag: a name that is not empty tells the removal
    // step that updated rows were recorded.
    std::string updatedFile = relocates() ? runFileName(engine_, "UPDATED_REC") : std::string();
    ClassTableCounts classified;
    try {
        classified = classifyWhileUpdating(updatedFile);
    } catch (...) {               // any failure is raised again after this
        // The overload with an error code does not throw, so a file that cannot be removed does
        // not replace the failure being passed on.
        std::error_code ignored;  // a run that failed keeps no file of its own
        if (!updatedFile.empty()) std::filesystem::remove(updatedFile, ignored);
        throw;
    }
    // The record file is opened before the walk knows whether any row differs. With none it lists
    // nothing, so it is removed and its name cleared; otherwise the removal step would load it as
    // a success table.
    if (classified.differing <= 0) {
        engine_.LogProgress("0 rows updated.");
        if (!updatedFile.empty()) std::filesystem::remove(updatedFile);
        updatedFile.clear();
    }
    // Runs after classifyWhileUpdating has returned and released the recording mutex, which the
    // inserts lock again.
    writeInserts(classified.sourceOnly, updatedFile);
}

// Under the log head and into the ok-record file of the update step, from the walk's start to
// the last part written.
ClassTableCounts TransferPaths::classifyWhileUpdating(const std::string& updatedFile) {
    const ParsedSyncPair& pair = run_.pair;
    const std::scoped_lock recording(nativeRecordingMutex());
    const OkRecordScope okRecords(engine_, updatedFile,
                                  ListColumns("$1", pair.sourceColumns, pair.keyFlags, ColumnSelection::Keys));
    const LogHeadScope head(engine_, "***Update Failure: ");
    // Declared after the lock, the record file and the log head, so it is destroyed before them
    // and its work stays inside all three.
    OverlappedUpdate update(engine_, engine_, engine_, pair, run_.target.name);
    try {
        // The callbacks hold update by reference, so the watch must not outlive it. ClassifyRows
        // reports row numbers through them during the walk, and Finish then gets the full number
        // of differing rows and returns the rows updated.
        const UnlikeRowsWatch watch{OverlappedUpdate::kPartRows, [&](std::int64_t rows) { update.PartCommitted(rows); },
                                    [&](std::int64_t rows) { update.WalkCommitted(rows); }};
        RowClassification classification(engine_, engine_, &engine_);
        const ClassTableMask mask = classification.ClassifyRows(taskType_, pair, &watch);
        const ClassTableCounts classified = classification.Tables().Counts(mask, pair.classTableSuffix);
        const std::int64_t updated = update.Finish(classified.differing);
        counts_.clear();
        counts_.updated = static_cast<std::int32_t>(updated);
        return classified;
    } catch (...) {  // any failure is raised again after this
        // Rows written before the failure are counted as one write's would be.
        if (const std::optional<std::int64_t> committed = update.Abandon()) {
            counts_.clear();
            counts_.updated = static_cast<std::int32_t>(*committed);
        }
        throw;
    }
}

void TransferPaths::writeThroughNativeLink(std::int64_t differing, std::int64_t sourceOnly) {
    counts_.clear();
    const ParsedSyncPair& pair = run_.pair;
    const std::string& targetAlias = run_.target.name;
    std::string updatedFile;
    if (updates()) {
        if (differing > 0) {
            // Named only when there are rows to write, so an empty name later means that no update
            // took place.
            if (relocates()) updatedFile = runFileName(engine_, "UPDATED_REC");
            countWritten(counts_.updated, [&] {
                return WriteThroughNativeLink(engine_, engine_, statements::kUpdateTargetRow,
                                              ExpandTemplate(statements::kSourceUnlikeValues, pair), pair, targetAlias,
                                              "***Update Failure: ", updatedFile);
            });
        } else {
            engine_.LogProgress("0 rows updated.");
        }
    }
    writeInserts(sourceOnly, updatedFile);
}

// Does not clear the counts, because the updated count is already in them. A failed insert leaves
// by exception before the source removal is reached.
void TransferPaths::writeInserts(std::int64_t sourceOnly, const std::string& updatedFile) {
    const ParsedSyncPair& pair = run_.pair;
    const std::string& targetAlias = run_.target.name;
    std::string insertedFile;
    if (inserts()) {
        if (sourceOnly > 0) {
            if (relocates()) insertedFile = runFileName(engine_, "INSERTED_REC");
            countWritten(counts_.inserted, [&] {
                return WriteThroughNativeLink(engine_, engine_, statements::kInsertTargetRow,
                                              ExpandTemplate(statements::kSourceExtraRows, pair), pair, targetAlias,
                                              "***Insert Failure: ", insertedFile);
            });
        } else {
            engine_.LogProgress("0 rows inserted.");
        }
    }
    if (relocates()) removeWrittenSourceRows(updatedFile, insertedFile);
}

void TransferPaths::removeWrittenSourceRows(const std::string& updatedFile, const std::string& insertedFile) {
    const ParsedSyncPair& pair = run_.pair;
    const bool updated = !updatedFile.empty();
    const bool inserted = !insertedFile.empty();
    // A success table exists only for a step that has a file, so each statement below names a
    // table only under the same flag. The loading comes first because those statements read the
    // tables.
    if (updated) loadOkRecords(engine_, updatedFile, kSuccessUnlike, pair);
    if (inserted) loadOkRecords(engine_, insertedFile, kSuccessSourceExtra, pair);

    const std::int32_t sourceChannel = run_.source.channel;
    // A source on another channel is deleted from key by key through the native link, on the
    // source's alias rather than the target's. A Jet or file source takes one routed statement
    // instead.
    if (sourceChannel != kChannelJet && sourceChannel != kChannelFile) {
        std::vector<std::string> keyReads;
        if (inserted) keyReads.push_back(ExpandTemplate(statements::kInsertedSourceKeys, pair));
        if (updated) keyReads.push_back(ExpandTemplate(statements::kUpdatedSourceKeys, pair));
        // Rows that were equal from the start were never written and so stand in no record file.
        // Their keys are added in every case, which also keeps the union from being empty.
        keyReads.push_back(ExpandTemplate(statements::kSourceLikeKeys, pair));
        engine_.LogProgress("Delete from " + pair.sourceTable);
        countWritten(counts_.deleted, [&] {
            return WriteThroughNativeLink(engine_, engine_, statements::kDeleteSourceRow,
                                          statements::UnionOfMembers(keyReads), pair, run_.source.name,
                                          "***Delete Failure: ");
        });
    } else {
        engine_.LogProgress("delete from " + pair.sourceTable);
        // A source row goes when any one of the lists holds its key. After inserts without updates
        // the condition is SourceLikeKey OR SUCCESS_SEXTRA.
        std::vector<std::string> conditions{statements::SourceKeyListed("SourceLikeKey", pair)};
        if (inserted) conditions.push_back(statements::SourceKeyListed("SUCCESS_SEXTRA", pair));
        if (updated) conditions.push_back(statements::SourceKeyListed("SUCCESS_UNLIKE", pair));
        const std::string templ =
            std::string(statements::kDeleteFromSourceWhere) + automation::Join(conditions, " OR ");
        const std::int64_t deleted = routedWrite(engine_, templ, pair);
        counts_.deleted = static_cast<std::int32_t>(deleted);
        if (deleted > 0)
            engine_.LogProgress(std::to_string(deleted) + (deleted == 1 ? " row" : " rows") + " deleted from " +
                                pair.sourceTable);
    }
    if (updated) engine_.DropTable(ClassTableReference(ClassTableName(kSuccessUnlike, pair)));
    if (inserted) engine_.DropTable(ClassTableReference(ClassTableName(kSuccessSourceExtra, pair)));
}

void TransferPaths::writeByStatements(std::int64_t differing, std::int64_t sourceOnly) {
    counts_.clear();
    const ParsedSyncPair& pair = run_.pair;
    if (updates()) {
        if (differing > 0) {
            // The statement may reach fewer rows than were classified. With 10 differing rows and
            // 8 written, the log gets "8 rows updated." and then a line saying that 2 failed.
            counts_.updated =
                static_cast<std::int32_t>(routedWrite(engine_, statements::kUpdateTargetFromUnlike, pair));
            if (counts_.updated > 0) engine_.LogProgress(std::to_string(counts_.updated) + " rows updated.");
            // A differing row whose key the update no longer reaches is not written, and the log says so.
            if (counts_.updated < differing)
                engine_.LogProgress(std::to_string(differing - counts_.updated) +
                                    " rows failed to be updated: their keys reach no row of the target.");
        } else {
            engine_.LogProgress("0 rows updated.");
        }
    }
    if (inserts()) {
        if (sourceOnly > 0) {
            counts_.inserted =
                static_cast<std::int32_t>(routedWrite(engine_, statements::kInsertTargetFromExtra, pair));
            if (counts_.inserted > 0) engine_.LogProgress(std::to_string(counts_.inserted) + " rows inserted.");
        } else {
            engine_.LogProgress("0 rows inserted.");
        }
    }
    if (!relocates()) return;
    // These tables describe the rows as they were before the writes, so they are dropped before
    // clearSource_ compares both sides as they now stand. A row whose update failed still differs
    // from its target row and therefore stays in the source.
    RowClassification(engine_, engine_).Tables().DropClassTables(run_.pair.classTableSuffix);
    counts_.deleted = static_cast<std::int32_t>(clearSource_());
}

}  // namespace zelk
