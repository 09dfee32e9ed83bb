// Usage: gui_grid_bench [rows]   (100000 when not given; QT_QPA_PLATFORM defaults to offscreen)
// A SQLite table of 20 columns (integers, texts, doubles, dates) read into a recordset through
// the desktop-database provider, then shown in the program's DataGrid: bind and first paint,
// every page scrolled and painted from top to bottom, and a sort of the recordset painted.
// Beside it, measured in the same run: the same rows copied into a QStandardItemModel under a
// QTableView (the grid one would write without a model over the recordset), and the sqlite3
// shell printing the rows (unsorted and sorted). Goal: bind and first paint under 300 ms, and
// the grid's memory does not grow with the rows (no row is copied).

#include "bare_odbc.h"
#include "common/results/data_grid.h"

#include "ado/connection.h"
#include "ado/recordset.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <sqlite3.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int kColumns = 20;

// Resident memory of the process in MB.
double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

void run(sqlite3* database, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), message);
        std::exit(1);
    }
}

// Columns c0..c19: INTEGER, TEXT, REAL, DATETIME in turn.
void writeTable(const std::string& path, int rows) {
    std::filesystem::remove(path);
    sqlite3* database = nullptr;
    sqlite3_open(path.c_str(), &database);
    const char* types[] = {"INTEGER", "VARCHAR(40)", "DOUBLE", "DATETIME"};
    std::string create = "CREATE TABLE t (";
    for (int c = 0; c < kColumns; ++c) create += (c ? ", c" : "c") + std::to_string(c) + " " + types[c % 4];
    run(database, create + ")");
    run(database, "BEGIN");
    std::string insert = "INSERT INTO t VALUES (";
    for (int c = 0; c < kColumns; ++c) insert += c ? ", ?" : "?";
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database, (insert + ")").c_str(), -1, &statement, nullptr);
    std::srand(11);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const unsigned random = static_cast<unsigned>(std::rand());
            switch (c % 4) {
            case 0: sqlite3_bind_int64(statement, c + 1, c == 0 ? r + 1 : random % 100000); break;
            case 1: {
                const std::string text = "customer " + std::to_string(random % 50000) + " & sons";
                sqlite3_bind_text(statement, c + 1, text.c_str(), -1, SQLITE_TRANSIENT);
                break;
            }
            case 2: sqlite3_bind_double(statement, c + 1, (random % 1000000) / 100.0); break;
            default: {
                char date[32];
                std::snprintf(date, sizeof date, "20%02u-%02u-%02u %02u:%02u:00", random % 30, 1 + random % 12,
                              1 + random % 28, random % 24, random % 60);
                sqlite3_bind_text(statement, c + 1, date, -1, SQLITE_TRANSIENT);
            }
            }
        }
        sqlite3_step(statement);
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    run(database, "COMMIT");
    sqlite3_close(database);
}

void paint(QTableView& view) {
    view.viewport()->repaint();
    QApplication::processEvents();
}

// Every page from the first row to the last, each painted. Returns the pages.
int scrollEndToEnd(QTableView& view) {
    QScrollBar& bar = *view.verticalScrollBar();
    int pages = 0;
    for (int value = 0;; value += bar.pageStep()) {
        bar.setValue(std::min(value, bar.maximum()));
        paint(view);
        ++pages;
        if (value >= bar.maximum()) return pages;
    }
}

void showGridFigures(tarnwick::DataGrid& grid, const std::shared_ptr<ado::Recordset>& rs) {
    const double before = residentMb();
    const double bind = bench::millisecondsOf([&] {
        grid.setDataSource(rs);
        grid.show();
        paint(grid);
    });
    const double grown = residentMb() - before;
    int pages = 0;
    const double scroll = bench::millisecondsOf([&] { pages = scrollEndToEnd(grid); });
    grid.scrollToTop();
    const double sort = bench::millisecondsOf([&] {
        rs->setSort("c6 DESC");
        paint(grid);
    });
    std::printf("DataGrid over the recordset:   bind + first paint %7.1f ms (goal < 300), memory +%.1f MB\n", bind,
                grown);
    std::printf("                               scroll end to end %7.0f ms (%d pages, %.2f ms a page)\n", scroll, pages,
                scroll / pages);
    std::printf("                               sort c6 DESC + paint %7.1f ms\n", sort);
}

void showCopyingGridFigures(const std::shared_ptr<ado::Recordset>& rs) {
    const double before = residentMb();
    // Left to the end of the process: Qt 6.4 frees the items of a sorted QStandardItemModel in a
    // time that grows with the square of their number (29 s for 400,000 items here).
    auto owned = std::make_unique<QStandardItemModel>();
    QStandardItemModel& model = *owned;
    QTableView view;
    view.resize(1200, 800);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    const double bind = bench::millisecondsOf([&] {
        model.setRowCount(static_cast<int>(rs->recordCount()));
        model.setColumnCount(kColumns);
        rs->moveFirst();
        for (int row = 0; !rs->eof(); rs->moveNext(), ++row)
            for (int c = 0; c < kColumns; ++c)
                model.setItem(row, c,
                              new QStandardItem(QString::fromStdString(
                                  rs->fields()[static_cast<std::size_t>(c)].value().textOrEmpty())));
        view.setModel(&model);
        view.show();
        paint(view);
    });
    const double grown = residentMb() - before;
    int pages = 0;
    const double scroll = bench::millisecondsOf([&] { pages = scrollEndToEnd(view); });
    const double sort = bench::millisecondsOf([&] {
        model.sort(6, Qt::DescendingOrder);
        paint(view);
    });
    view.setModel(nullptr);
    (void)owned.release();
    std::printf("QStandardItemModel copy:       bind + first paint %7.1f ms, memory +%.1f MB\n", bind, grown);
    std::printf("                               scroll end to end %7.0f ms (%d pages)\n", scroll, pages);
    std::printf("                               sort c6 DESC + paint %7.1f ms\n", sort);
}

void showShellFigures(const std::string& path) {
    const double all =
        bench::millisecondsOf([&] { std::system(("sqlite3 '" + path + "' 'SELECT * FROM t' > /dev/null").c_str()); });
    const double sorted = bench::millisecondsOf(
        [&] { std::system(("sqlite3 '" + path + "' 'SELECT * FROM t ORDER BY c6 DESC' > /dev/null").c_str()); });
    std::printf("sqlite3 shell:                 all rows to /dev/null %7.1f ms, sorted by c6 DESC %7.1f ms\n", all,
                sorted);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string path = (std::filesystem::temp_directory_path() / "tarnwick_gui_grid_bench.db").string();
    writeTable(path, rows);

    auto connection = ado::Connection::create();
    connection->open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
    std::shared_ptr<ado::Recordset> rs;
    const double load = bench::millisecondsOf([&] { rs = connection->execute("SELECT * FROM t"); });
    std::printf("%d rows x %d columns; recordset read through the desktop provider in %.0f ms\n", rows, kColumns, load);

    {
        tarnwick::DataGrid grid;
        grid.resize(1200, 800);
        showGridFigures(grid, rs);
    }
    rs->setSort("");
    showCopyingGridFigures(rs);
    showShellFigures(path);
    connection->close();
    std::filesystem::remove(path);
    return 0;
}
