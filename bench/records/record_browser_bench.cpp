// Usage: record_browser_bench [rows]   (50 when not given; QT_QPA_PLATFORM defaults to offscreen)
// A SQLite table of rows records, each with a picture, a long text and ordinary fields, read as
// the main window reads a result (the long values prepared into their files), then the record
// browser opened on it twice in the same process as the main window opens it: the table's key
// read, the window made, loaded, shown and painted. The first opening stands beside the second;
// what the first pays for that the second does not shows in its stages.

#include "records/dlg_do_zo_doreri.h"

#include "common/framework/program_context.h"
#include "common/results/data_grid.h"
#include "common/results/result_cells.h"
#include "common/store/table_key_fields.h"

#include "ado/recordset.h"
#include "ui/headless_user_interface.h"
#include "zelk/tarnwick.h"
#include "zelk/user_interface.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>

#include <sqlite3.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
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
    double keys = 0, made = 0, loaded = 0, shown = 0;
    double total() const { return keys + made + loaded + shown; }
};

// The browser as the main window's "Record Browser" opens it, shown and painted, then closed.
Opening openBrowser(tarnwick::ProgramContext& context, tarnwick::DataGrid& grid, const tarnwick::ResultCells& cells) {
    Opening opening;
    std::shared_ptr<automation::Collection> keys;
    opening.keys =
        millisecondsOf([&] { keys = tarnwick::GetTableKeyFields(context, *context.engine(), "lite", "media"); });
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
    browser->close();
    browser.reset();
    QCoreApplication::processEvents();
    return opening;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto processStart = Clock::now();
    QApplication application(argc, argv);
    const double applicationMs = std::chrono::duration<double, std::milli>(Clock::now() - processStart).count();
    const int rows = argc > 1 ? std::atoi(argv[1]) : 50;
    const std::string home =
        std::filesystem::temp_directory_path() / ("record-browser-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("TARNWICK_HOME", home.c_str(), 1);
    const std::string data = home + "/media.db";
    writeTable(data, rows);

    auto userInterface = std::make_shared<ui::HeadlessUserInterface>();
    zelk::SetUserInterface(userInterface);
    std::vector<Opening> openings;
    {
        tarnwick::ProgramContext context(userInterface);
        context.setProgramDir(home);
        context.setEngine(zelk::CreateTarnwick());
        context.engine()->AddDbAlias("lite", data);
        QWidget frame;
        context.setFrame(&frame);
        std::shared_ptr<ado::Recordset> result = context.engine()->SQLRead("lite:SELECT * FROM media");
        tarnwick::ResultCells cells("bench");
        cells.PrepareLongFields(context, *result);
        tarnwick::DataGrid grid;
        grid.setResultCells(&cells);
        grid.setDataSource(result);
        grid.show();
        QCoreApplication::processEvents();
        for (int time = 0; time < 2; ++time) openings.push_back(openBrowser(context, grid, cells));
        cells.ClearBlobGroup();
    }
    zelk::SetUserInterface(nullptr);
    std::filesystem::remove_all(home);

    std::printf("Record browser on a SQLite result of %d records (picture and long text each)\n", rows);
    std::printf("  (the application itself started in %.1f ms)\n", applicationMs);
    std::printf("  %-28s %12s %12s\n", "", "first open", "second open");
    const auto line = [&](const char* what, double Opening::*stage) {
        std::printf("  %-28s %9.1f ms %9.1f ms\n", what, openings[0].*stage, openings[1].*stage);
    };
    line("key columns read", &Opening::keys);
    line("window made", &Opening::made);
    line("loaded (first record shown)", &Opening::loaded);
    line("shown and painted", &Opening::shown);
    std::printf("  %-28s %9.1f ms %9.1f ms\n", "whole opening", openings[0].total(), openings[1].total());
    return 0;
}
