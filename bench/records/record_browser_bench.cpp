// Usage: record_browser_bench [rows]   (50 when not given; QT_QPA_PLATFORM defaults to offscreen)
// or, with the servers: bash bench/common/run_with_services.sh record_browser_bench --
//   '$build/bench/records/record_browser_bench' [rows]
// A SQLite table of rows records, each with a picture, a long text and ordinary fields (copied
// to PostgreSQL and MariaDB when the run script started the servers), read as the main window
// reads a result (the long values prepared into their files), then the record browser opened on
// it twice in the same process as the main window opens it: the table's key read, the window
// made, loaded, shown and painted, then the photo typed as the main image and the notes as text,
// as the user does in the BLOB/CLOB area, and the first record's picture shown. The picture
// files carry no image extension, so the picture reader learns their kind from the file itself.
// The first opening stands beside the second; what the first pays for that the second does not
// shows in its stages.

#include "records/dlg_do_zo_doreri.h"

#include "common/framework/program_context.h"
#include "common/results/data_grid.h"
#include "common/results/result_cells.h"
#include "common/store/table_key_fields.h"

#include "ado/recordset.h"
#include "ui/headless_user_interface.h"
#include "zelk/tarnwick.h"
#include "zelk/user_interface.h"

#include "bench_services.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <sqlite3.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

QByteArray pngBytes(int seed) {
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 200, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void writeTable(const std::string& path, int rows) {
    sqlite3* database = nullptr;
    if (sqlite3_open(path.c_str(), &database) != SQLITE_OK) std::exit(1);
    sqlite3_exec(database, "CREATE TABLE media (id INTEGER PRIMARY KEY, name VARCHAR(40), photo BLOB, notes LONGTEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(database, "INSERT INTO media VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
    for (int row = 1; row <= rows; ++row) {
        const QByteArray photo = pngBytes(row);
        const std::string name = "record " + std::to_string(row);
        const std::string notes(2000, static_cast<char>('a' + row % 26));
        sqlite3_bind_int(insert, 1, row);
        sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 3, photo.constData(), static_cast<int>(photo.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, notes.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(database);
}

struct Opening {
    double keys = 0, made = 0, loaded = 0, shown = 0, picture = 0;
    double total() const { return keys + made + loaded + shown + picture; }
};

// Types each listed long field as the user picks it in its row's box.
void chooseBlobTypes(const tarnwick::RecordBrowserControls& controls) {
    for (int row = 0; row < tarnwick::DlgDoZoDoreri::kTypeRows; ++row) {
        const QString name = controls.LongVarName(row).text();
        const QString type = name == "photo" ? "image" : name == "notes" ? "text" : QString();
        if (type.isEmpty()) continue;
        QComboBox& box = controls.LongVarType(row);
        box.setCurrentIndex(box.findText(type));
        emit box.activated(box.currentIndex());
    }
}

// The browser as the main window's "Record Browser" opens it, shown and painted, then closed.
Opening openBrowser(tarnwick::ProgramContext& context, tarnwick::DataGrid& grid, const tarnwick::ResultCells& cells,
                    const std::string& alias) {
    Opening opening;
    std::shared_ptr<automation::Collection> keys;
    opening.keys =
        millisecondsOf([&] { keys = tarnwick::GetTableKeyFields(context, *context.engine(), alias, "media"); });
    std::unique_ptr<tarnwick::DlgDoZoDoreri> browser;
    opening.made = millisecondsOf([&] { browser = std::make_unique<tarnwick::DlgDoZoDoreri>(context, nullptr); });
    opening.loaded = millisecondsOf([&] {
        browser->Init(grid, keys);
        browser->SetBlobGroup(cells.BlobGroup(), cells.LongTextGroup());
        browser->Load();
    });
    opening.shown = millisecondsOf([&] {
        browser->show();
        QCoreApplication::processEvents();
        browser->grab();
    });
    chooseBlobTypes(browser->controls());
    opening.picture = millisecondsOf([&] {
        browser->controls().cmdLonVarOK().click();
        QCoreApplication::processEvents();
        browser->grab();
    });
    if (browser->controls().Image1().pixmap().width() != 320) {
        std::fprintf(stderr, "the first record's picture was not shown (%s)\n", alias.c_str());
        std::exit(1);
    }
    browser->close();
    browser.reset();
    QCoreApplication::processEvents();
    return opening;
}

// The alias's media table read as the main window reads a result, and the browser opened on it twice.
std::vector<Opening> browseTwice(tarnwick::ProgramContext& context, const std::string& alias) {
    std::shared_ptr<ado::Recordset> result = context.engine()->SQLRead(alias + ":SELECT * FROM media");
    tarnwick::ResultCells cells("bench_" + alias);
    cells.PrepareLongFields(context, *result);
    tarnwick::DataGrid grid;
    grid.setResultCells(&cells);
    grid.setDataSource(result);
    grid.show();
    QCoreApplication::processEvents();
    std::vector<Opening> openings;
    for (int time = 0; time < 2; ++time) openings.push_back(openBrowser(context, grid, cells, alias));
    cells.ClearBlobGroup();
    return openings;
}

void printOpenings(const std::string& what, const std::vector<Opening>& openings) {
    std::printf("%s\n", what.c_str());
    std::printf("  %-28s %12s %12s\n", "", "first open", "second open");
    const auto line = [&](const char* stage, double Opening::*field) {
        std::printf("  %-28s %9.1f ms %9.1f ms\n", stage, openings[0].*field, openings[1].*field);
    };
    line("key columns read", &Opening::keys);
    line("window made", &Opening::made);
    line("loaded (first record shown)", &Opening::loaded);
    line("shown and painted", &Opening::shown);
    line("picture typed and shown", &Opening::picture);
    std::printf("  %-28s %9.1f ms %9.1f ms\n", "whole opening", openings[0].total(), openings[1].total());
}

// The SQLite table copied to a server alias (its table made first by the server's client).
void copyToServer(zelk::ITarnwick& engine, const std::string& alias, int rows) {
    std::int32_t task = zelk::kTaskInsert;
    std::int32_t updated = 0, inserted = 0, deleted = 0;
    const std::string columns = "(*id, name, photo, notes)";
    engine.TransferData("[lite].media" + columns, "[" + alias + "].media" + columns, task, updated, inserted, deleted);
    if (inserted != rows) {
        std::fprintf(stderr, "%d of %d records were copied to %s\n", inserted, rows, alias.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto processStart = Clock::now();
    QApplication application(argc, argv);
    const double applicationMs = std::chrono::duration<double, std::milli>(Clock::now() - processStart).count();
    const int rows = argc > 1 ? std::atoi(argv[1]) : 50;
    // started by the run script, the servers' tables are browsed too
    const bool withServers = std::getenv("TARNWICK_TEST_PG_DSN") != nullptr;
    std::optional<bench::TestServers> servers;
    if (withServers) servers.emplace();
    const std::string home =
        std::filesystem::temp_directory_path() / ("record-browser-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("TARNWICK_HOME", home.c_str(), 1);
    const std::string data = home + "/media.db";
    writeTable(data, rows);

    auto userInterface = std::make_shared<ui::HeadlessUserInterface>();
    zelk::SetUserInterface(userInterface);
    std::printf("Record browser on a result of %d records (picture and long text each)\n", rows);
    std::printf("  (the application itself started in %.1f ms)\n", applicationMs);
    {
        tarnwick::ProgramContext context(userInterface);
        context.setProgramDir(home);
        context.setEngine(zelk::CreateTarnwick());
        zelk::ITarnwick& engine = *context.engine();
        engine.AddDbAlias("lite", data);
        QWidget frame;
        context.setFrame(&frame);
        printOpenings("SQLite", browseTwice(context, "lite"));
        // The table made by the server's own client, copied, then browsed.
        const auto browseOnServer = [&](const char* label, const std::string& alias, const std::string& makeTable,
                                        const std::string& dsn, const std::string& user, const std::string& password) {
            bench::runShell(makeTable + " > /dev/null");
            engine.AddDbAlias(alias, "", dsn, user, password);
            copyToServer(engine, alias, rows);
            printOpenings(label, browseTwice(context, alias));
        };
        if (servers) {
            browseOnServer("PostgreSQL", "pg",
                           servers->psql("DROP TABLE IF EXISTS media; CREATE TABLE media (id INTEGER PRIMARY KEY, "
                                         "name VARCHAR(40), photo BYTEA, notes TEXT)"),
                           servers->pgDsn, servers->pgUser, servers->pgPassword);
        }
        if (servers && !servers->mariaDsn.empty()) {
            browseOnServer("MariaDB", "maria",
                           servers->mariadb("DROP TABLE IF EXISTS media; CREATE TABLE media (id INTEGER PRIMARY KEY, "
                                            "name VARCHAR(40), photo LONGBLOB, notes LONGTEXT)"),
                           servers->mariaDsn, servers->mariaUser, servers->mariaPassword);
        }
    }
    zelk::SetUserInterface(nullptr);
    std::filesystem::remove_all(home);
    return 0;
}
