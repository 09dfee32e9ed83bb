#pragma once
// The three ways a transfer or relocation brings the target in line with its source:
// - into an empty target (of a pair the desktop database cannot serve with one statement),
//   every source row goes through the native library;
// - into a target with a long column, only the keys are classified and the rows go through
//   the native library key by key;
// - otherwise the rows are classified whole and written from the classification tables,
//   through the native library for an ODBC target, as one statement each for a target that
//   the desktop database reaches.
// Every path honours the insert and update bits of the task; a relocation (task 4) removes
// from the source only rows the target now holds.

#include "sync/class_tables.h"
#include "sync/native_transfer.h"
#include "sync/synchronisation.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zelk {

class EngineLog;
class EngineServices;
class StatementRunner;

// The rows of a read of the application database, each written on the side of the alias by
// the parameterised write template (expanded for the pair) through the native library, under
// the log head; the rows written. With an ok-record file named, it lists the source keys of
// the rows written.
std::int64_t WriteThroughNativeLink(StatementRunner& runner, EngineLog& log, std::string_view writeTemplate,
                                    std::string read, const ParsedSyncPair& pair, const std::string& alias,
                                    const std::string& logHead, const std::string& okRecordFile = {});

class TransferPaths {
public:
    // clearSource deletes, for the desktop relocation, the source rows now equal to their
    // target rows; it gives the rows deleted.
    TransferPaths(EngineServices& engine, SyncRun& run, std::int32_t taskType, SyncCounts counts,
                  std::function<std::int64_t()> clearSource)
        : engine_(engine), run_(run), taskType_(taskType), counts_(counts), clearSource_(std::move(clearSource)) {}

    void EmptyTarget();
    void KeysOnly();
    void Classified();

private:
    bool relocates() const { return taskType_ == kTaskRelocate; }
    bool inserts() const { return HasTaskBits(taskType_, kTaskInsert) || relocates(); }
    bool updates() const { return HasTaskBits(taskType_, kTaskUpdate) || relocates(); }
    std::string sourceRemoval();

    // Runs a step through the native library; count takes the rows it wrote, also when it fails.
    void runNativeStep(const NativeTransferStatements& step, TransferCounts& written, std::int32_t& count);
    void classifiedWithOverlappedUpdate();
    ClassTableCounts classifyWhileUpdating(const std::string& updatedFile);
    void writeThroughNativeLink(std::int64_t differing, std::int64_t sourceOnly);
    // The inserts through the native library, then a relocation's removal of the source rows
    // written (updatedFile: the ok-record file of the update, "" for none).
    void writeInserts(std::int64_t sourceOnly, const std::string& updatedFile);
    void writeByStatements(std::int64_t differing, std::int64_t sourceOnly);
    // The relocation's removal of the source rows that were equal or were written, read from
    // the ok-record files of the native writes.
    void removeWrittenSourceRows(const std::string& updatedFile, const std::string& insertedFile);

    EngineServices& engine_;
    SyncRun& run_;
    std::int32_t taskType_;
    SyncCounts counts_;
    std::function<std::int64_t()> clearSource_;
};

}  // namespace zelk
