#include "jet_preparation.h"

#include "ado/connection_errors.h"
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
        jet::ResolvedStatement resolved = jet::resolveStatement(database, sql);
        if (resolved.guard.empty()) return {std::move(resolved.sql), nullptr};
        return {std::move(resolved.sql), std::make_shared<jet::ReferenceGuard>(std::move(resolved.guard))};
    } catch (const jet::Error& error) {
        raiseProviderError(kProviderFailure, kDesktopProviderSource, error.what());
    }
}

}  // namespace ado
