// Usage: gui_grid_bad_input_bench   (QT_QPA_PLATFORM defaults to offscreen)
// Results that a user does not expect, bound to the program's DataGrid: 10,000 columns (one of
// them with a name of 1,000 characters) in 20 rows, and one cell of 50 MB. Each is bound and
// painted once (the columns in view sized to their header and the rows in view); goal: under a
// second. The wide result is then scrolled to its last column and painted (the columns coming
// into view are sized then). Beside it, in the same run: the same shapes in a plain QTableView
// over a QStandardItemModel with resizeColumnsToContents, what one would write without the
// program's grid. Run it from a release build.

#include "bare_odbc.h"
#include "common/results/data_grid.h"

#include "ado/recordset.h"

#include <QApplication>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int kWideColumns = 10'000;
constexpr int kWideRows = 20;
constexpr std::size_t kLongName = 1'000;
constexpr std::size_t kBigCell = 50'000'000;

std::string columnName(int column) {
    return column == 1 ? std::string(kLongName, 'N') : "column_" + std::to_string(column);
}

std::shared_ptr<ado::Recordset> wideResult() {
    auto rs = ado::Recordset::create();
    for (int c = 0; c < kWideColumns; ++c) rs->fields().append(columnName(c), ado::adVarWChar, 40);
    rs->open();
    for (int r = 0; r < kWideRows; ++r) {
        rs->addNew();
        for (int c = 0; c < kWideColumns; ++c)
            rs->fields().item(static_cast<std::size_t>(c)).setValue(automation::Variant("v" + std::to_string(r * c)));
        rs->update();
    }
    rs->moveFirst();
    return rs;
}

std::shared_ptr<ado::Recordset> bigCellResult() {
    auto rs = ado::Recordset::create();
    rs->fields().append("id", ado::adInteger);
    rs->fields().append("memo", ado::adLongVarWChar, 1 << 30);
    rs->open();
    rs->addNew();
    rs->fields().item(0).setValue(automation::Variant(1));
    rs->fields().item(1).setValue(automation::Variant(std::string(kBigCell, 'm')));
    rs->update();
    rs->moveFirst();
    return rs;
}

void paint(QTableView& view) {
    view.viewport()->repaint();
    QApplication::processEvents();
}

struct GridTimes {
    double bind = 0;
    double scrollToEnd = 0;
};

GridTimes bindDataGrid(const std::shared_ptr<ado::Recordset>& rs) {
    tarnwick::DataGrid grid;
    grid.resize(1200, 800);
    grid.show();
    GridTimes times;
    times.bind = bench::millisecondsOf([&] {
        grid.setDataSource(rs);
        paint(grid);
    });
    times.scrollToEnd = bench::millisecondsOf([&] {
        grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
        paint(grid);
    });
    return times;
}

double bindItemModel(const std::shared_ptr<ado::Recordset>& rs) {
    QStandardItemModel model;
    QTableView view;
    view.resize(1200, 800);
    view.show();
    return bench::millisecondsOf([&] {
        const int columns = static_cast<int>(rs->fields().count());
        model.setColumnCount(columns);
        for (int c = 0; c < columns; ++c)
            model.setHeaderData(c, Qt::Horizontal,
                                QString::fromStdString(rs->fields().item(static_cast<std::size_t>(c)).name()));
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            QList<QStandardItem*> row;
            for (int c = 0; c < columns; ++c)
                row << new QStandardItem(
                    QString::fromStdString(rs->fields().item(static_cast<std::size_t>(c)).value().textOrEmpty()));
            model.appendRow(row);
        }
        view.setModel(&model);
        view.resizeColumnsToContents();
        paint(view);
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const auto wide = wideResult();
    const auto big = bigCellResult();
    const GridTimes wideTimes = bindDataGrid(wide);
    std::printf("10,000 columns x 20 rows, a 1,000-character column name:\n");
    std::printf("  DataGrid bind + first paint                 %8.1f ms (goal < 1000)\n", wideTimes.bind);
    std::printf("  DataGrid scrolled to the last column        %8.1f ms\n", wideTimes.scrollToEnd);
    std::printf("  QStandardItemModel + resizeColumnsToContents %8.1f ms\n", bindItemModel(wide));
    std::printf("one cell of 50 MB:\n");
    std::printf("  DataGrid bind + first paint                 %8.1f ms (goal < 1000)\n", bindDataGrid(big).bind);
    std::printf("  QStandardItemModel + resizeColumnsToContents %8.1f ms\n", bindItemModel(big));
    return 0;
}
