/*
 * Checks what a StatusWriter puts into the ResCount and RowCount panels of a query window. The
 * fixture builds a small window with both labels and a result grid and binds the writer to it. The
 * tests then change the words, the grid's data or the panels, call WriteIf and read the labels
 * back by object name.
 */
#include "common/results/status_writer.h"

#include "common/results/data_grid.h"
#include "common/testing/widget_finder.h"

#include "ado/recordset.h"
#include "automation/engine_error.h"

#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::findWidget;

namespace {

// Builds the recordset in memory, without a connection: the field is appended before open, and the
// rows are loaded after it. A count of 3 gives the rows 1, 2 and 3, with the cursor back on the
// first.
std::shared_ptr<ado::Recordset> rowsOfNumbers(int count) {
    auto recordset = ado::Recordset::create();
    recordset->fields().append("n", ado::adInteger);
    recordset->open();
    for (int n = 1; n <= count; ++n) recordset->loadRow({automation::Variant(n)});
    recordset->moveFirst();
    return recordset;
}

// A query window as the writer needs it: the status bar with its panels and the result grid.
class StatusWriterTest : public ::testing::Test {
protected:
    StatusWriterTest() {
        auto* layout = new QVBoxLayout(&window);
        grid = new DataGrid(&window);
        grid->setObjectName("DataGridQuery");
        layout->addWidget(grid);
        auto* statusBar = new QStatusBar(&window);
        statusBar->setObjectName("StatusBar1");
        for (const char* key : {"ResCount", "RowCount"}) {
            auto* panel = new QLabel(statusBar);
            panel->setObjectName(key);
            statusBar->addWidget(panel);
        }
        layout->addWidget(statusBar);
        writer.Init(&window);
    }

    QString panel(const char* key) { return findWidget<QLabel>(window, key).text(); }

    // Owns the grid, the status bar and the panels through Qt's parent links, so `grid` is never
    // deleted by hand. Being declared before the writer, the window also outlives it.
    QWidget window;
    DataGrid* grid;
    StatusWriter writer;
};

TEST_F(StatusWriterTest, ATitleIsWrittenWhateverTheWords) {
    writer.Setup("compilation", "error");
    writer.WriteIf("Result Count: 3");
    EXPECT_EQ(panel("ResCount"), "Result Count: 3");
}

TEST_F(StatusWriterTest, WithoutTitleOrWordsNothingIsWritten) {
    // Both panels get a text beforehand, so that even clearing one of them would show up as a
    // write.
    findWidget<QLabel>(window, "ResCount").setText("before");
    findWidget<QLabel>(window, "RowCount").setText("Record Count: 7");
    writer.Setup("compilation", "error");
    writer.Reset();
    writer.WriteIf("");
    EXPECT_EQ(panel("ResCount"), "before");
    EXPECT_EQ(panel("RowCount"), "Record Count: 7");
}

TEST_F(StatusWriterTest, TheWordsMakeTheCaptionAndStayUntilReset) {
    writer.Setup("compilation", "error");
    writer.WriteIf("");
    EXPECT_EQ(panel("ResCount"), "compilation error");
    // Emptied so that the second write can be told from the first; the words must still be there
    // without another Setup.
    findWidget<QLabel>(window, "ResCount").clear();
    writer.WriteIf("");
    EXPECT_EQ(panel("ResCount"), "compilation error");
}

TEST_F(StatusWriterTest, TheRecordCountOfTheGridsResult) {
    writer.Setup("table", "indexes");
    auto recordset = rowsOfNumbers(42);
    grid->setDataSource(recordset);
    writer.WriteIf("");
    EXPECT_EQ(panel("RowCount"), "Record Count: 42");

    // A closed recordset still counts as a result, with 0 records, whereas a grid without a data
    // source empties the panel.
    recordset->close();
    writer.WriteIf("");
    EXPECT_EQ(panel("RowCount"), "Record Count: 0");

    grid->setDataSource(nullptr);
    writer.WriteIf("");
    EXPECT_EQ(panel("RowCount"), "");

    grid->setDataSource(rowsOfNumbers(5));
    // The window is never shown, so isVisible() is false for the grid even where 42 was written
    // above. What empties the panel here is the explicit hide().
    grid->hide();
    writer.WriteIf("");
    EXPECT_EQ(panel("RowCount"), "");
}

TEST_F(StatusWriterTest, AWindowWithoutThePanelsRaisesAndAWriterWithoutWindowWritesNothing) {
    QWidget bare;
    StatusWriter other;
    other.Init(&bare);
    EXPECT_THROW(other.WriteIf("title"), automation::EngineError);
    StatusWriter unbound;
    unbound.WriteIf("title");
    // The label goes after Init has run, so the missing panel has to be noticed at the time of
    // writing.
    delete &findWidget<QLabel>(window, "RowCount");
    try {
        writer.WriteIf("title");
        FAIL() << "nothing raised";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.number(), 35601);
    }
}

}  // namespace
