/*
 * Finds a DAO engine, opens and closes one desktop database through it and reads statements from
 * it. The constructor settles the engine for the life of the object; DbOpen uses it to fill
 * database_, and DbClose empties that again. CheckReady tests these two members before a read
 * touches the connection. Errors raised inside guarded come back as msg with an empty result.
 */
#include "core/catalogues/jet_db.h"

#include "core/catalogues/dao_recordset.h"
#include "core/catalogues/jet_db_calls.h"
#include "core/catalogues/jet_text_recordset.h"

#include "core/registry/registry_lookups.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/schema.h"
#include "automation/vb_text.h"
#include "ui/headless_user_interface.h"
#include "zelk/text_values.h"

#include <filesystem>

namespace tarnwick {

// The DAO engine: the desktop-database provider, which the platform registers under the DAO
// engine's class names ("DAO.DBEngine", and the same with a version after a point).
class DesktopDatabaseEngine {
public:
    // Case does not matter, but the point before a version does: "dao.dbengine.1" is accepted,
    // "DAO.DBEngine1" gives no object.
    static std::unique_ptr<DesktopDatabaseEngine> create(const std::string& className) {
        const std::string name = automation::UCase(className);
        if (name != "DAO.DBENGINE" && !name.starts_with("DAO.DBENGINE.")) return nullptr;
        return std::make_unique<DesktopDatabaseEngine>();
    }

    std::shared_ptr<ado::Connection> OpenDatabase(const std::string& path) {
        auto database = ado::Connection::create();
        database->open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
        // A connection that is not open becomes a null pointer, which DbOpen reports as "Cannot
        // open database".
        return database->state() == ado::adStateOpen ? database : nullptr;
    }
};

namespace {

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ignored;
    // Equal spellings match without a look at the disk. With the error code, equivalent answers
    // false for a file it cannot examine instead of throwing.
    return a == b || std::filesystem::equivalent(a, b, ignored);
}

}  // namespace

JetDB::JetDB(EngineNames engineNames, ui::UserInterface* lookupFailures) : daoEngineNames_(std::move(engineNames)) {
    if (!daoEngineNames_) {
        // without an interface the look-up's message is dropped: an object without an engine
        // says so when it is used
        ui::HeadlessUserInterface dropped;
        daoEngineNames_ = ListDaoEngines(lookupFailures ? *lookupFailures : dropped);
    }
    if (!daoEngineNames_) return;
    // The first name that create accepts wins; when none is accepted, engine_ stays null.
    for (const std::string& name : *daoEngineNames_)
        if ((engine_ = DesktopDatabaseEngine::create(name))) return;
}

JetDB::~JetDB() {
    std::string ignored;
    // DbClose runs the close inside guarded, which keeps its exceptions from leaving the
    // destructor.
    if (database_) DbClose(ignored);
}

bool JetDB::CheckReady(std::string& msg) const {
    msg.clear();
    if (!engine_)
        msg = "Cannot find DbEngine";
    else if (!database_)
        msg = "Database not open";
    return msg.empty();
}

bool JetDB::DbOpen(const std::string& path, std::string& msg) {
    msg.clear();
    if (!engine_) {
        msg = "Cannot find dbEngine";
        return false;
    }
    if (database_) {
        // one database per object: another file is refused rather than named without being open
        if (!sameFile(path, dbName_)) {
            msg = "Database " + dbName_ + " is already open";
            return false;
        }
        // Same file, perhaps spelled differently: the latest spelling is kept.
        dbName_ = path;
        return true;
    }
    return guarded(msg, [&] {
        database_ = engine_->OpenDatabase(path);
        if (!database_) {
            msg = "Cannot open database " + path;
            return false;
        }
        // Set only after success, so a failed open leaves the earlier path in DbName.
        dbName_ = path;
        return true;
    });
}

bool JetDB::DbClose(std::string& msg) {
    msg.clear();
    if (!database_) {
        msg = "No database opened";
        return false;
    }
    return guarded(msg, [&] {
        database_->close();
        // Comes after close: if that raises, database_ is kept and ConnectionOk still says True.
        database_.reset();
        return true;
    });
}

bool JetDB::GetNextToken(std::size_t& start, const std::string& s, char sep, std::string& token) {
    return zelk::GetNextToken(start, s, sep, token);
}

std::shared_ptr<ado::Recordset> JetDB::SQLRead(const std::string& query, std::string& msg) {
    return guarded(msg, [&]() -> std::shared_ptr<ado::Recordset> {
        if (!CheckReady(msg)) return nullptr;
        return CopyDaoRecordset(OpenDaoRecordset(*database_, query));
    });
}

}  // namespace tarnwick
