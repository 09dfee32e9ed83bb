// What a database window shows of a result: status panels that read whole at the window's
// smallest width, and columns as wide as their header and their widest value in view.

#include "dbwindow/form_sub_main.h"

#include "query_window_fixture.h"

#include "common/results/data_grid.h"
#include "common/testing/form_geometry.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTest>

#include <filesystem>
#include <string>

namespace tarnwick {
namespace {

constexpr int kRows = 3503;

std::vector<std::string> sampleTable() {
    return {"CREATE TABLE sample (SAMPLE_ID INTEGER PRIMARY KEY, SAMPLE_NAME VARCHAR(40), TAKEN_AT VARCHAR(19))",
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kRows) +
                ") INSERT INTO sample SELECT i, 'sample number ' || i, '2024-03-04 10:11:12' FROM n"};
}

// The panel shows its text whole inside the status bar.
void expectWhole(const QLabel& panel) {
    SCOPED_TRACE(panel.objectName().toStdString());
    EXPECT_GE(panel.width(), panel.sizeHint().width()) << panel.text().toStdString();
    const QWidget& bar = *panel.parentWidget();
    EXPECT_LE(panel.mapTo(&bar, QPoint(panel.width(), 0)).x(), bar.width());
}

class ResultDisplayTest : public testing::QueryWindowFixture {
protected:
    FormSubMain& showSample() {
        FormSubMain& form = openSqlite("lab", sampleTable());
        form.resize(form.minimumWidth(), form.height());
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        dialogs->expectRowCount(kRows, kRows);
        run(form, "select * from sample");
        return form;
    }
};

TEST_F(ResultDisplayTest, StatusPanelsReadWholeAtTheSmallestWidth) {
    FormSubMain& form = showSample();
    EXPECT_EQ(form.width(), form.minimumWidth());
    EXPECT_EQ(panel(form, "RowCount"), "Record Count: 3503");
    EXPECT_TRUE(panel(form, "dT").startsWith("dt: "));
    for (const char* key : {"general", "ResCount", "RowCount", "dT"}) expectWhole(form.StatusPanel(key));
    // the longest texts the panels show
    form.StatusPanel("RowCount").setText("Record Count: 9999999999");
    form.StatusPanel("ResCount").setText("Result Count: 9999999999 of 9999999999");
    form.ShowDT("23hr 59min 59sec 999ms");
    for (const char* key : {"ResCount", "RowCount", "dT"}) expectWhole(form.StatusPanel(key));
    // nothing shows below the status bar's top, no scroll bar shows only in part
    EXPECT_EQ(testing::StatusBarEdgeFaults(form), std::vector<std::string>{});

    const std::string folder = QCoreApplication::applicationDirPath().toStdString() + "/screenshots";
    std::filesystem::create_directories(folder);
    form.resize(form.minimumWidth() + 200, form.height());
    EXPECT_EQ(testing::StatusBarEdgeFaults(form), std::vector<std::string>{});
    EXPECT_TRUE(form.grab().save(QString::fromStdString(folder + "/database-window-3503-rows.png")));
}

TEST_F(ResultDisplayTest, ColumnsTakeTheWidthOfTheirHeaderAndWidestValueInView) {
    FormSubMain& form = showSample();
    DataGrid& grid = form.DataGridQuery();
    const QHeaderView& header = *grid.horizontalHeader();
    const QFontMetrics cells(grid.font());
    const QFontMetrics names(header.font());
    const int lastShown = grid.rowAt(grid.viewport()->height() - 1);
    ASSERT_GT(lastShown, 0);
    for (int column = 0; column < grid.model()->columnCount(); ++column) {
        SCOPED_TRACE(column);
        int widest = names.horizontalAdvance(grid.model()->headerData(column, Qt::Horizontal).toString());
        for (int row = 0; row <= lastShown; ++row)
            widest = std::max(widest, cells.horizontalAdvance(grid.model()->index(row, column).data().toString()));
        EXPECT_GE(header.sectionSize(column), widest);
    }
}

// A value wider than a third of the grid is cut to that third; a row out of view does not
// widen its column.
TEST_F(ResultDisplayTest, ColumnsAreCappedAndRowsOutOfViewAreNotRead) {
    FormSubMain& form =
        openSqlite("lab", {"CREATE TABLE t (id INTEGER, wide TEXT, late TEXT)",
                           "INSERT INTO t VALUES (1, '" + std::string(300, 'w') + "', 'a')",
                           "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                           "INSERT INTO t SELECT i, 'x', 'a' FROM n",
                           "INSERT INTO t VALUES (401, 'x', '" + std::string(200, 'L') + "')"});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    run(form, "select * from t order by id");
    DataGrid& grid = form.DataGridQuery();
    const QHeaderView& header = *grid.horizontalHeader();
    EXPECT_LE(header.sectionSize(1), grid.viewport()->width() / 3);
    EXPECT_LT(header.sectionSize(1), QFontMetrics(grid.font()).horizontalAdvance(QString(300, 'w')));
    EXPECT_LT(header.sectionSize(2), QFontMetrics(grid.font()).horizontalAdvance(QString(200, 'L')));
}

}  // namespace
}  // namespace tarnwick
