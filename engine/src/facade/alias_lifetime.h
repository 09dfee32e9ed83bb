#pragma once
// How the engine object makes the aliases it registers and lets them go: an alias takes its
// definition in a fixed order (the database before the data source, so that a data source
// that names its own kind has the last word), and its connections are closed before it is
// dropped.

#include <memory>
#include <string>

namespace zelk {

class DbAlias;

struct AliasDefinition {
    std::string name;
    std::string database;
    std::string dsn;
    std::string uid;
    std::string pwd;
};

std::shared_ptr<DbAlias> CreateDbAlias(const AliasDefinition& definition);

// Closes the alias's ADO connection and native link; failures are ignored, as the alias is
// dropped anyway.
void CloseAliasConnections(DbAlias& alias) noexcept;

}  // namespace zelk
