/*
 * Keeps the one preparation that callers share, behind a mutex, and makes a JetPreparation when it
 * is asked for and none is set.
 */
#include "ado/desktop_database_preparation.h"

#include <mutex>

#include "jet_preparation.h"

namespace ado {
namespace {

std::mutex preparationMutex;
std::shared_ptr<DesktopDatabasePreparation>& currentPreparation() {
    static std::shared_ptr<DesktopDatabasePreparation> preparation;
    return preparation;
}

}  // namespace

void DesktopDatabasePreparation::prepareConnection(sqlite3*, const std::string&) {}

// The base class passes the text through, with nothing to keep alive.
PreparedStatementText DesktopDatabasePreparation::prepareStatement(sqlite3*, const std::string& sql) {
    return {sql, nullptr};
}

void setDesktopDatabasePreparation(std::shared_ptr<DesktopDatabasePreparation> preparation) {
    std::lock_guard lock(preparationMutex);
    currentPreparation() = std::move(preparation);
}

std::shared_ptr<DesktopDatabasePreparation> desktopDatabasePreparation() {
    std::lock_guard lock(preparationMutex);
    // Setting a null preparation therefore brings the Jet one back at the next call.
    if (!currentPreparation()) currentPreparation() = std::make_shared<JetPreparation>();
    return currentPreparation();
}

}  // namespace ado
