// Usage: record_mirror_bench [rows]   (100000 when not given)
// A result of rows rows (id, grp = id % 10, name, qty); an UPDATE and a DELETE each touch the
// rows of one group (a tenth). Times: the local mirror by the statement's WHERE text as a
// filter; the mirror by key, with the touched rows read from the database through the
// desktop-database provider as the program reads them (after the UPDATE, before the DELETE)
// inside the time; and, as a user would do instead, SQLite running the statement and the whole
// result read again. Each road's result is checked against SQLite's table after the same two
// statements: rows, the sum of qty, the rows named 'x' and those of group 4 left; a road whose
// result differs fails the run.

#include "core/records/local_recordset_changes.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ui/headless_user_interface.h"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// The result as the program shows it before the two statements.
std::shared_ptr<ado::Recordset> result(int rows) {
    auto rs = ado::Recordset::create();
    rs->fields().append("id", ado::adInteger);
    rs->fields().append("grp", ado::adInteger);
    rs->fields().append("name", ado::adVarWChar, 40, ado::adFldMayBeNull);
    rs->fields().append("qty", ado::adInteger, 0, ado::adFldMayBeNull);
    rs->open();
    for (int id = 1; id <= rows; ++id)
        rs->loadRow({Variant(id), Variant(id % 10), Variant("item " + std::to_string(id)), Variant(id % 97)});
    rs->moveFirst();
    return rs;
}

// The rows of the result, as the database holds them before the two statements.
const char* const kFillTable =
    "CREATE TABLE t (id INTEGER PRIMARY KEY, grp INTEGER, name TEXT, qty INTEGER); "
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %d) "
    "INSERT INTO t SELECT i, i %% 10, 'item ' || i, i %% 97 FROM n";

std::string fillTable(int rows) {
    char sql[512];
    std::snprintf(sql, sizeof sql, kFillTable, rows);
    return sql;
}

// The database opened, or the run ended with sqlite3's reason.
sqlite3* opened(const std::string& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite3 cannot open %s: %s\n", file.c_str(), sqlite3_errmsg(db));
        std::exit(1);
    }
    return db;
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

    // By key: the statements run on a file, and the touched rows read from it as the program
    // reads them, through the desktop-database provider: after the UPDATE the rows it changed,
    // before the DELETE the rows it will delete.
    char pattern[] = "/tmp/record_mirror_benchXXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("record_mirror: cannot make a folder below /tmp");
        return 1;
    }
    const std::filesystem::path folder = pattern;
    const std::string file = (folder / "mirror.db").string();
    sqlite3* database = opened(file);
    exec(database, "BEGIN; " + fillTable(rows) + "; COMMIT");
    auto provider = ado::Connection::create();
    provider->open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file);
    local = result(rows);
    exec(database, "UPDATE t SET qty=0, name='x' WHERE grp=3");
    const double updateByKey = secondsOf([&] {
        const std::shared_ptr<ado::Recordset> touched =
            provider->execute("SELECT id, grp, name, qty FROM t WHERE grp=3");
        tarnwick::UpdateMatchingRows(*touched, *local, keys, {"qty", "name"});
    });
    std::shared_ptr<ado::Recordset> deleted;
    double deleteByKey =
        secondsOf([&] { deleted = provider->execute("SELECT id, grp, name, qty FROM t WHERE grp=4"); });
    exec(database, "DELETE FROM t WHERE grp=4");
    deleteByKey += secondsOf([&] { tarnwick::DeleteMatchingRows(*deleted, *local, keys); });
    deleted.reset();
    provider->close();
    sqlite3_close(database);
    std::filesystem::remove_all(folder);
    const Digest byKey = digestOf(*local);

    sqlite3* db = opened(":memory:");
    exec(db, "BEGIN; " + fillTable(rows) + "; COMMIT");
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
    std::printf("  UPDATE  by filter %8.3f s   by key, rows re-read %8.3f s   sqlite3 run + read all %8.3f s\n",
                updateByFilter, updateByKey, sqliteUpdate);
    std::printf("  DELETE  by filter %8.3f s   by key, rows re-read %8.3f s   sqlite3 run + read all %8.3f s\n",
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
