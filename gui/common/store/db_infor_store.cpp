/*
 * Looks table lists up by alias and asks the engine only for those it lacks. A refresh drops the
 * entry before reading, so a failed read leaves the alias uncached.
 */
#include "common/store/db_infor_store.h"

#include "common/framework/engine_runner.h"

#include "zelk/tarnwick.h"

namespace tarnwick {

std::shared_ptr<automation::Collection> DbInforStore::GetCachedTables(const std::string& aliasName) {
    if (tables_.contains(aliasName)) return tables_.item(aliasName).object<automation::Collection>();
    zelk::ITarnwick& engine = engine_.engine();
    auto tables = engine_.call("Reading the tables of " + aliasName, [&](zelk::ITarnwick&) {
        const std::shared_ptr<zelk::IDbAlias> alias = engine.GetDbAlias(aliasName);
        return alias ? alias->GetTables() : nullptr;
    });
    // A null list is not stored, so the next request asks the engine again.
    if (tables) tables_.add(automation::Variant(tables), aliasName);
    return tables;
}

void DbInforStore::RefreshCachedTables(const std::string& aliasName) {
    ForgetCachedTables(aliasName);
    GetCachedTables(aliasName);
}

void DbInforStore::ForgetCachedTables(const std::string& aliasName) noexcept {
    // An exception leaving a noexcept function ends the program, so remove is called only for a
    // key that is present.
    if (tables_.contains(aliasName)) tables_.remove(aliasName);
}

}  // namespace tarnwick
