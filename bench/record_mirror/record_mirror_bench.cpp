// Usage: record_mirror_bench [rows]   (100000 when not given)
// A result of rows rows (id, grp = id % 10, name, qty); an UPDATE and a DELETE each touch the
// rows of one group (a tenth). Times: the local mirror by the statement's WHERE text as a
// filter; the mirror by key of the touched rows read again; and, as a user would do instead,
// SQLite running the statement and the whole result read again. Each road's result is checked
// against SQLite's table after the same two statements: rows, the sum of qty, the rows named
// 'x' and those of group 4 left.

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
#include <utility>

namespace {

using automation::Variant;
using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The rows of one group as the database holds them after "UPDATE t SET qty=0, name='x'"
// (changed), or as they were.
std::shared_ptr<ado::Recordset> result(int rows, int onlyGroup = -1, bool changed = false) {
    auto rs = ado::Recordset::create();
    rs->fields().append("id", ado::adInteger);
    rs->fields().append("grp", ado::adInteger);
    rs->fields().append("name", ado::adVarWChar, 40, ado::adFldMayBeNull);
    rs->fields().append("qty", ado::adInteger, 0, ado::adFldMayBeNull);
    rs->open();
    for (int id = 1; id <= rows; ++id)
        if (onlyGroup < 0 || id % 10 == onlyGroup)
            rs->loadRow({Variant(id), Variant(id % 10),
                         Variant(changed ? std::string("x") : "item " + std::to_string(id)),
                         Variant(changed ? 0 : id % 97)});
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

// What a result holds, summed: its rows, the sum of qty, the rows named 'x', the rows of group 4.
struct Digest {
    long long rows = 0, qtySum = 0, named = 0, group4 = 0;
    bool operator==(const Digest&) const = default;
};

Digest digestOf(ado::Recordset& rs) {
    Digest digest;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        ++digest.rows;
        digest.qtySum += rs.fields().item(3).value().toInt64();
        digest.named += rs.fields().item(2).value().toString() == "x" ? 1 : 0;
        digest.group4 += rs.fields().item(1).value().toInt64() == 4 ? 1 : 0;
    }
    return digest;
}

Digest digestOf(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*), total(qty), total(name = 'x'), total(grp = 4) FROM t", -1, &statement,
                       nullptr);
    Digest digest;
    if (sqlite3_step(statement) == SQLITE_ROW)
        digest = {sqlite3_column_int64(statement, 0), sqlite3_column_int64(statement, 1),
                  sqlite3_column_int64(statement, 2), sqlite3_column_int64(statement, 3)};
    sqlite3_finalize(statement);
    return digest;
}

std::string textOf(const Digest& digest) {
    return std::to_string(digest.rows) + " rows, qty sum " + std::to_string(digest.qtySum) + ", " +
           std::to_string(digest.named) + " named 'x', " + std::to_string(digest.group4) + " of group 4";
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
    const Digest byFilter = digestOf(*local);

    local = result(rows);
    auto touched = result(rows, 3, true);
    const double updateByKey = secondsOf([&] {
        tarnwick::UpdateMatchingRows(*touched, *local, keys, {"qty", "name"});
    });
    auto deleted = result(rows, 4);
    const double deleteByKey = secondsOf([&] { tarnwick::DeleteMatchingRows(*deleted, *local, keys); });
    const Digest byKey = digestOf(*local);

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
    const Digest bySqlite = digestOf(db);
    sqlite3_close(db);

    std::printf("record_mirror: %d rows, %d touched per statement\n", rows, rows / 10);
    std::printf("  UPDATE  by filter %8.3f s   by key re-read %8.3f s   sqlite3 run + read all %8.3f s\n",
                updateByFilter, updateByKey, sqliteUpdate);
    std::printf("  DELETE  by filter %8.3f s   by key re-read %8.3f s   sqlite3 run + read all %8.3f s\n",
                deleteByFilter, deleteByKey, sqliteDelete);
    std::printf("  check: sqlite3 holds %s\n", textOf(bySqlite).c_str());
    bool same = true;
    for (const auto& [road, digest] : {std::pair{"by filter", byFilter}, std::pair{"by key", byKey}}) {
        std::printf("         mirrored %-9s %s: %s\n", road, textOf(digest).c_str(),
                    digest == bySqlite ? "the same" : "DIFFERENT");
        same = same && digest == bySqlite;
    }
    return same ? 0 : 1;
}
