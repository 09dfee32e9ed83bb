/*
 * Gives the synchronisation tests the same data on several database engines and a form in which
 * results can be compared. The add methods fill the connection members, engines() lists those that
 * are set, and a test can loop over that list, fill a table on each server and read it back
 * through comparableRows. The application database is reached through the connection of the engine
 * under test, so engine_ must be there first.
 */
#include "sync_test_support.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "facade/engine_shared.h"

#include <algorithm>
#include <cstdio>

namespace zelk::test_support {

// Only an EngineError is turned into a result; an exception of another type passes through to the
// test.
std::optional<automation::EngineError> raisedError(const std::function<void()>& call) {
    try {
        call();
    } catch (const automation::EngineError& error) {
        return error;
    }
    return std::nullopt;
}

Rows sortedRows(ado::Recordset& recordset) {
    Rows rows = rowTexts(recordset);
    std::sort(rows.begin(), rows.end());
    return rows;
}

void SyncFixture::addSqliteDsnAlias(const DataSource& sqlite) {
    engine_->AddDbAlias("sqlite", "", sqlite.name, sqlite.user, sqlite.password);
    sqliteServer_ = openConnection(sqlite);
}

// The list holds plain pointers into the fixture's members, so it must not outlive the test. An
// alias is left out while its connection is null.
std::vector<SideEngine> SyncFixture::engines() const {
    std::vector<SideEngine> list{{"lite", liteServer_.get()}};
    if (sqliteServer_) list.push_back({"sqlite", sqliteServer_.get()});
    if (pgServer_) list.push_back({"pg", pgServer_.get()});
    if (mariaServer_) list.push_back({"maria", mariaServer_.get()});
    return list;
}

void SyncFixture::runOnAppDb(const std::vector<std::string>& statements) {
    runStatements(*engine_->Shared().AppDbConnection(), statements);
}

Rows SyncFixture::appDbRows(const std::string& query) {
    return sourceRows(*engine_->Shared().AppDbConnection(), query);
}

void SyncFixture::dropClassTables() {
    for (const char* table :
         {"SourceExtraAll", "SourceExtraKey", "TargetExtraKey", "SourceUnlikeAll", "TargetUnlikeAll", "TargetUnlikeKey",
          "SourceLikeKey", "TargetLikeKey", "TargetCommonKey", "SUCCESS_UNLIKE", "SUCCESS_SEXTRA", "KEY_REGION"})
        runOnAppDb({std::string("drop table if exists ") + table});
}

std::string SyncFixture::fillRowsTable(ado::Connection& server, const std::string& stem, int count) {
    static const char* const kNames[] = {"'K\xC3\xB6ln'", "'it''s'", "null", "'{x} at 10:30'", "'[a].b; c'"};
    std::vector<std::string> rows;
    // Values depend on the id alone, so tables of equal count hold equal rows on every server. Id
    // 7 gives null for the name (7 % 5 = 2), -251.07 for the amount (49 - 300, then 07) and
    // '2007-08-08' for the day.
    for (int id = 1; id <= count; ++id) {
        const bool nulls = id % 3 == 0;
        char amount[32];
        std::snprintf(amount, sizeof amount, "%d.%02d", id * 7 % 1000 - 300, id % 100);
        char day[16];
        // The day of the month runs from 1 to 28, which keeps the date valid in every month,
        // February included.
        std::snprintf(day, sizeof day, "'20%02d-%02d-%02d'", id % 30, id % 12 + 1, id % 28 + 1);
        rows.push_back(std::to_string(id) + ", " + kNames[id % 5] + ", " + (nulls ? "null" : amount) + ", " +
                       (nulls ? "null" : day));
    }
    const std::string table = uniqueName(stem);
    createTable(server, "", table, "id integer primary key, name varchar(60), amount numeric(12,2), day date", {});
    // One statement per thousand rows keeps the set-up quick on every server.
    for (std::size_t first = 0; first < rows.size(); first += 1000) {
        // With 2500 rows this makes inserts of 1000, 1000 and 500; with none the loop is skipped
        // and the table stays empty.
        std::string insert = "insert into " + table + " values ";
        for (std::size_t i = first; i < std::min(rows.size(), first + 1000); ++i)
            insert += (i == first ? "(" : ", (") + rows[i] + ")";
        runStatements(server, {insert});
    }
    return table;
}

std::string SyncFixture::emptyRowsTable(ado::Connection& server, const std::string& stem) {
    return fillRowsTable(server, stem, 0);
}

Rows SyncFixture::comparableRows(ado::Connection& server, const std::string& table) {
    Rows rows = sourceRows(server, "select id, name, amount, day from " + table + " order by id");
    for (auto& row : rows) {
        if (row[2]) {
            char amount[32];
            // Servers may write the same number as 12.5 or 12.50; both become 12.50 here. Nulls
            // are left as they are.
            std::snprintf(amount, sizeof amount, "%.2f", std::stod(*row[2]));
            row[2] = amount;
        }
        if (row[3]) row[3] = row[3]->substr(0, 10);
    }
    return rows;
}

}  // namespace zelk::test_support
