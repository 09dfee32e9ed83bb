#include "facade/alias_lifetime.h"

#include "aliases/db_alias.h"

namespace zelk {

std::shared_ptr<DbAlias> CreateDbAlias(const AliasDefinition& definition) {
    auto alias = std::make_shared<DbAlias>();
    alias->SetName(definition.name);
    alias->SetDatabase(definition.database);
    alias->SetDSN(definition.dsn);
    alias->SetUID(definition.uid);
    alias->SetPWD(definition.pwd);
    return alias;
}

void CloseAliasConnections(DbAlias& alias) noexcept {
    try {
        alias.CloseAdoConnection();
    } catch (...) {
    }
    try {
        alias.CloseNativeLink();
    } catch (...) {
    }
}

}  // namespace zelk
