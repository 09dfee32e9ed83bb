#include "procedures/jet_db.h"

#include "ado/connection.h"
#include "automation/engine_error.h"

namespace tarnwick {

JetDB::JetDB() = default;

JetDB::~JetDB() {
    std::string ignored;
    if (database_) DbClose(ignored);
}

bool JetDB::DbOpen(std::string& path, std::string& msg) {
    msg.clear();
    if (database_) return true;
    try {
        auto database = ado::Connection::create();
        database->open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
        if (database->state() != ado::adStateOpen) {
            msg = "Cannot open database " + path;
            return false;
        }
        database_ = std::move(database);
        path_ = path;
        return true;
    } catch (const automation::EngineError& error) {
        msg = error.description();
    } catch (const std::exception& error) {
        msg = error.what();
    }
    return false;
}

bool JetDB::DbClose(std::string& msg) {
    msg.clear();
    if (!database_) {
        msg = "No database opened";
        return false;
    }
    try {
        database_->close();
        database_.reset();
        return true;
    } catch (const automation::EngineError& error) {
        msg = error.description();
    } catch (const std::exception& error) {
        msg = error.what();
    }
    database_.reset();
    return false;
}

}  // namespace tarnwick
