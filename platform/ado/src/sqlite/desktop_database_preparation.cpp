#include "ado/desktop_database_preparation.h"

#include <mutex>

namespace ado {
namespace {

std::mutex preparationMutex;
std::shared_ptr<DesktopDatabasePreparation>& currentPreparation() {
    static std::shared_ptr<DesktopDatabasePreparation> preparation;
    return preparation;
}

}  // namespace

void DesktopDatabasePreparation::prepareConnection(sqlite3*, const std::string&) {}

std::string DesktopDatabasePreparation::prepareStatement(sqlite3*, const std::string& sql) { return sql; }

void setDesktopDatabasePreparation(std::shared_ptr<DesktopDatabasePreparation> preparation) {
    std::lock_guard lock(preparationMutex);
    currentPreparation() = std::move(preparation);
}

std::shared_ptr<DesktopDatabasePreparation> desktopDatabasePreparation() {
    std::lock_guard lock(preparationMutex);
    if (!currentPreparation()) currentPreparation() = std::make_shared<DesktopDatabasePreparation>();
    return currentPreparation();
}

}  // namespace ado
