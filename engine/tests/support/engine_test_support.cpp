/*
 * Gives each engine test a temporary program folder, removed again at the end, and looks into the
 * application database there through SQLite directly, without the engine.
 */
#include "engine_test_support.h"

#include "test_services.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

namespace zelk::test_support {

// home_ is declared before homeSetting_, so the folder path is ready when the environment variable
// takes it.
EngineFixture::EngineFixture()
    : home_(tarnwick::testing::makeTempFolder("engine-home")), homeSetting_("TARNWICK_HOME", home_) {}

EngineFixture::~EngineFixture() {
    std::error_code ignored;
    // The error_code overload keeps a failed deletion, such as a file still open, from throwing
    // out of the destructor.
    std::filesystem::remove_all(home_, ignored);
}

std::shared_ptr<Tarnwick> EngineFixture::makeEngine() const { return std::make_shared<Tarnwick>(); }

bool applicationTableExists(const std::string& home, const std::string& table) {
    sqlite3* db = nullptr;
    // Opened read-only without the create flag, so asking cannot bring the database into being.
    sqlite3_open_v2((home + "/Zelk.mdb").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "select count(*) from sqlite_master where type = 'table' and name = ?", -1, &statement,
                       nullptr);
    sqlite3_bind_text(statement, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    const bool found = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) > 0;
    // The statement must go first; sqlite3_close refuses to close a connection that still has one.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return found;
}

}  // namespace zelk::test_support
