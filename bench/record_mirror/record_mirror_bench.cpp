// Usage: record_mirror_bench [rows]   (100000 when not given)
// A result of rows rows (id, grp = id % 10, name, qty); an UPDATE and a DELETE each touch the
// rows of one group (a tenth). Times: the local mirror by the statement's WHERE text as a
// filter; the mirror by key of the touched rows read again; and, as a user would do instead,
// SQLite running the statement and the whole result read again.

#include "core/records/local_recordset_changes.h"

#include "ado/recordset.h"
#include "ui/headless_user_interface.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

using automation::Variant;
using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::shared_ptr<ado::Recordset> result(int rows, int onlyGroup = -1) {
    auto rs = ado::Recordset::create();
    rs->fields().append("id", ado::adInteger);
    rs->fields().append("grp", ado::adInteger);
    rs->fields().append("name", ado::adVarWChar, 40, ado::adFldMayBeNull);
    rs->fields().append("qty", ado::adInteger, 0, ado::adFldMayBeNull);
    rs->open();
    for (int id = 1; id <= rows; ++id)
        if (onlyGroup < 0 || id % 10 == onlyGroup)
            rs->loadRow({Variant(id), Variant(id % 10), Variant("item " + std::to_string(id)), Variant(id % 97)});
    rs->moveFirst();
    return rs;
}

void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite3: %s\n", error);
        std::exit(1);
    }
}

std::size_t readAll(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, grp, name, qty FROM t ORDER BY id", -1, &statement, nullptr);
    std::size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        for (int column = 0; column < 4; ++column)
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
    sqlite3_finalize(statement);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    ui::HeadlessUserInterface ui;
    const std::vector<std::string> keys = {"id"};

    auto local = result(rows);
    const double updateByFilter =
        secondsOf([&] { tarnwick::MirrorUpdate(*local, "UPDATE t SET qty=0, name='x' WHERE grp=3", ui); });
    const double deleteByFilter = secondsOf([&] { tarnwick::MirrorDelete(*local, "DELETE FROM t WHERE grp=4"); });

    local = result(rows);
    auto touched = result(rows, 3);
    const double updateByKey = secondsOf([&] {
        tarnwick::UpdateMatchingRows(*touched, *local, keys, {"qty", "name"});
    });
    auto deleted = result(rows, 4);
    const double deleteByKey = secondsOf([&] { tarnwick::DeleteMatchingRows(*deleted, *local, keys); });

    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    exec(db, "CREATE TABLE t (id INTEGER PRIMARY KEY, grp INTEGER, name TEXT, qty INTEGER)");
    exec(db, "BEGIN");
    exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
                 ") INSERT INTO t SELECT i, i % 10, 'item ' || i, i % 97 FROM n");
    exec(db, "COMMIT");
    const double sqliteUpdate = secondsOf([&] {
        exec(db, "UPDATE t SET qty=0, name='x' WHERE grp=3");
        readAll(db);
    });
    const double sqliteDelete = secondsOf([&] {
        exec(db, "DELETE FROM t WHERE grp=4");
        readAll(db);
    });
    sqlite3_close(db);

    std::printf("record_mirror: %d rows, %d touched per statement\n", rows, rows / 10);
    std::printf("  UPDATE  by filter %8.3f s   by key re-read %8.3f s   sqlite3 run + read all %8.3f s\n",
                updateByFilter, updateByKey, sqliteUpdate);
    std::printf("  DELETE  by filter %8.3f s   by key re-read %8.3f s   sqlite3 run + read all %8.3f s\n",
                deleteByFilter, deleteByKey, sqliteDelete);
    return 0;
}
