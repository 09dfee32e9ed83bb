#pragma once
// Transfer, relocation, comparison and deletion of rows between a source and a target table
// definition, by key. Each operation prepares the pair, classifies its rows into the
// classification tables of the application database and then reads or writes through them.

#include "sync/sync_definition.h"
#include "sync/sync_preparation.h"

#include <cstdint>
#include <memory>
#include <string>

namespace automation {
class Collection;
}

namespace zelk {

class EngineServices;

// One operation's prepared pair and the aliases of its two sides.
// One operation's prepared pair and the aliases of its two sides. The classification tables
// are the operation's own, and go with it.
struct SyncRun {
    SyncRun(EngineServices& engine, ParsedSyncPair prepared);
    ~SyncRun();
    SyncRun(const SyncRun&) = delete;
    SyncRun& operator=(const SyncRun&) = delete;

    EngineServices& engine;
    ParsedSyncPair pair;
    TableAlias source;
    TableAlias target;
};

// The rows an operation wrote, as the interface passes them back.
struct SyncCounts {
    std::int32_t& updated;
    std::int32_t& inserted;
    std::int32_t& deleted;

    void clear() { updated = inserted = deleted = 0; }
};

class Synchronisation {
public:
    explicit Synchronisation(EngineServices& engine) : engine_(engine) {}

    void TransferData(const std::string& Source, const std::string& target, std::int32_t& TaskType,
                      std::int32_t& rowsUpdated, std::int32_t& rowsInserted, std::int32_t& rowsDeleted);
    void RelocateData(const std::string& Source, const std::string& target, std::int32_t& rowsUpdated,
                      std::int32_t& rowsInserted, std::int32_t& rowsDeleted);
    std::shared_ptr<automation::Collection> CompareData(const std::string& Source, const std::string& target);
    std::int16_t ClearData(const std::string& Source, const std::string& target, std::int32_t& TaskType);
    // The deleted rows of ClearData, not narrowed to the interface's 16 bits.
    std::int64_t ClearRows(const std::string& Source, const std::string& target, std::int32_t taskType);

private:
    // Prepares the pair and resolves both aliases; engine message 59 when they are one.
    std::unique_ptr<SyncRun> startRun(std::string source, std::string target, bool& longColumnMode);
    std::int64_t deleteClassifiedTargetRows(const SyncRun& run, std::int32_t taskType);
    void dropQueryCopy(ParsedSyncPair& pair);

    EngineServices& engine_;
};

}  // namespace zelk
