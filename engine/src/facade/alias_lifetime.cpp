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
        // the native link is closed too, whatever closing the connection meets
    }
    try {
        alias.CloseNativeLink();
    } catch (...) {
        // the alias is let go whatever closing its link meets
    }
}

}  // namespace zelk
