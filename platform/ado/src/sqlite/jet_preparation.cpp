#include "jet_preparation.h"

#include "ado/connection_errors.h"
#include "ado/sqlite_handles.h"
#include "jet/error.h"
#include "jet/extension.h"
#include "jet/statement_resolver.h"

namespace ado {

void JetPreparation::prepareConnection(sqlite3* database, const std::string&) {
    try {
        jet::registerExtension(database);
    } catch (const jet::Error& error) {
        raiseProviderError(kProviderFailure, kDesktopProviderSource, error.what());
    }
}

PreparedStatementText JetPreparation::prepareStatement(sqlite3* database, const std::string& sql) {
    try {
        // Attaching a file reads its schema, which waits for other connections' locks on it
        // like any read of the desktop database.
        jet::ResolvedStatement resolved = jet::resolveStatement(
            database, [database](const std::string& setUp) { sqlite::runWaiting(database, setUp.c_str()); }, sql);
        if (resolved.guard.empty()) return {std::move(resolved.sql), nullptr};
        return {std::move(resolved.sql), std::make_shared<jet::ReferenceGuard>(std::move(resolved.guard))};
    } catch (const jet::Error& error) {
        raiseProviderError(kProviderFailure, kDesktopProviderSource, error.what());
    }
}

}  // namespace ado
