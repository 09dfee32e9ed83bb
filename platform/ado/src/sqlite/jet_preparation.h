#pragma once
// The desktop-database provider's usual preparation: the Jet layer's SQL extension on every
// connection, and Jet's external-database references and forms resolved before a statement runs.

#include "ado/desktop_database_preparation.h"

namespace ado {

class JetPreparation : public DesktopDatabasePreparation {
public:
    void prepareConnection(sqlite3* database, const std::string& path) override;
    PreparedStatementText prepareStatement(sqlite3* database, const std::string& sql) override;
};

}  // namespace ado
