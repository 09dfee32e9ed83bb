#pragma once
// The program's cache of table names: one list per database alias, read from the alias's
// catalogue on first demand and kept until it is dropped or refreshed. A cached list is handed
// out itself, not copied: every caller of one alias shares one collection until the alias's
// entry is dropped; a caller that still holds a dropped list keeps it as it was. Alias names
// compare without regard to case. Reads run on the engine thread.

#include "automation/collection.h"

#include <memory>
#include <string>

namespace tarnwick {

class EngineRunner;

class DbInforStore {
public:
    explicit DbInforStore(EngineRunner& engine) : engine_(engine) {}

    // The alias's table names: cached, else read (IDbAlias.GetTables), cached and returned.
    // None, and nothing cached, when the engine gives no alias object or no list; errors (an
    // alias that the engine does not know) reach the caller and cache nothing.
    std::shared_ptr<automation::Collection> GetCachedTables(const std::string& aliasName);
    // The alias's list read again; errors reach the caller.
    void RefreshCachedTables(const std::string& aliasName);
    // Nothing when the alias is not cached.
    void ForgetCachedTables(const std::string& aliasName) noexcept;

    bool IsCached(const std::string& aliasName) const { return tables_.contains(aliasName); }

private:
    EngineRunner& engine_;
    automation::Collection tables_;  // by alias name: the alias's Collection of table names
};

}  // namespace tarnwick
