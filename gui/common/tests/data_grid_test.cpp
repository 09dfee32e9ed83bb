/*
 * Checks that a DataGrid and the recordset bound to it stay in step in both directions. Filter,
 * sort, position, field values, added rows and closing on the recordset must show in the grid's
 * model or current index, while a click in the grid must move the recordset. The fixture binds
 * five people and waits until the grid is on screen, because clicks and cell rectangles need a
 * laid-out window. A separate test with 300 columns covers the sizing of columns as they come into
 * view.
 */
#include "common/results/data_grid.h"

#include "ado/recordset.h"
#include "automation/vb_date.h"

#include <QHeaderView>
#include <QLocale>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnwick;
using automation::Variant;

namespace {

// Five people, one without a name.
std::shared_ptr<ado::Recordset> people() {
    auto rs = ado::Recordset::create();
    rs->fields().append("id", ado::adInteger);
    rs->fields().append("name", ado::adVarWChar, 20, ado::adFldMayBeNull);
    rs->fields().append("born", ado::adDBTimeStamp);
    rs->fields().append("amount", ado::adDouble);
    rs->open();
    auto date = [](int y, int m, int d) { return Variant::date(automation::DateSerial(y, m, d)); };
    rs->loadRow({Variant(1), Variant("Smith"), date(1970, 5, 1), Variant(10.5)});
    rs->loadRow({Variant(2), Variant("Jones"), date(1985, 1, 31), Variant(200.0)});
    rs->loadRow({Variant(3), Variant::null(), date(2001, 12, 24), Variant(-3.25)});
    rs->loadRow({Variant(4), Variant("Adams"), date(1999, 7, 4), Variant(99.99)});
    rs->loadRow({Variant(5), Variant("Brown"), date(1960, 2, 29), Variant(0.5)});
    rs->moveFirst();
    return rs;
}

QString cell(const DataGrid& grid, int row, int column) {
    // Asks for the display role, the default of data(), so the tests compare the text a user sees
    // and not the stored value.
    return grid.model()->data(grid.model()->index(row, column)).toString();
}

QStringList column(const DataGrid& grid, int column) {
    QStringList texts;
    for (int row = 0; row < grid.model()->rowCount(); ++row) texts << cell(grid, row, column);
    return texts;
}

class DataGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::German));  // numbers still show "."
        grid.resize(500, 300);
        grid.setDataSource(rs);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    // The default locale belongs to the whole process and would otherwise stay German for the
    // tests that follow.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Declared before the grid and so destroyed after it.
    std::shared_ptr<ado::Recordset> rs = people();
    DataGrid grid;
};

TEST_F(DataGridTest, ShowsTheFieldsAndRowsAsTheyStand) {
    const QAbstractItemModel& model = *grid.model();
    ASSERT_EQ(model.columnCount(), 4);
    ASSERT_EQ(model.rowCount(), 5);
    QStringList headers;
    for (int c = 0; c < 4; ++c) headers << model.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"id", "name", "born", "amount"}));
    EXPECT_EQ(column(grid, 1), QStringList({"Smith", "Jones", "", "Adams", "Brown"}));
    EXPECT_EQ(cell(grid, 4, 2), "1960-02-29");
    EXPECT_EQ(column(grid, 3), QStringList({"10.5", "200", "-3.25", "99.99", "0.5"}));
    // The role may combine a horizontal and a vertical flag, so only the right-hand one is tested.
    EXPECT_TRUE(model.data(model.index(0, 3), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    EXPECT_EQ(grid.currentIndex().row(), 0);
}

TEST_F(DataGridTest, FilterAndSortOfTheRecordsetChangeTheRowsShown) {
    rs->setFilter("amount > 1");
    EXPECT_EQ(column(grid, 0), QStringList({"1", "2", "4"}));
    rs->setSort("amount DESC");
    // The sort works within the filter: of the amounts 10.5, 200 and 99.99 that are left, 200
    // comes first, which gives the IDs 2, 4, 1.
    EXPECT_EQ(column(grid, 0), QStringList({"2", "4", "1"}));
    rs->setFilter("");
    rs->setSort("name");
    // The person without a name sorts ahead of all the names.
    EXPECT_EQ(column(grid, 1), QStringList({"", "Adams", "Brown", "Jones", "Smith"}));
    // Recordset positions count from 1 and model rows from 0.
    EXPECT_EQ(grid.currentIndex().row(), rs->absolutePosition() - 1);
}

TEST_F(DataGridTest, TheCurrentRowAndTheRecordsetsPositionFollowEachOther) {
    const QRect third = grid.visualRect(grid.model()->index(2, 1));
    // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // grid itself.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(rs->absolutePosition(), 3);
    // The field now reads the clicked row, ID 3, whose name is Null.
    EXPECT_TRUE(rs->fields()["name"].value().isNull());
    rs->moveNext();
    EXPECT_EQ(grid.currentIndex().row(), 3);
    // The recordset knows rows only; the column the user clicked has to survive its moves.
    EXPECT_EQ(grid.currentIndex().column(), 1);
    rs->moveLast();
    rs->moveNext();  // EOF: no current row
    EXPECT_FALSE(grid.currentIndex().isValid());
}

TEST_F(DataGridTest, AValueSetThroughAFieldRepaintsItsCell) {
    rs->setAbsolutePosition(2);
    // Created after the positioning, so that the one signal counted comes from the new value.
    QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);
    rs->fields()["name"].setValue(Variant("Murphy"));
    ASSERT_EQ(changed.count(), 1);
    // Position 2 is model row 1, and "name" is column 1: just that cell is reported, not the row.
    EXPECT_EQ(changed[0][0].value<QModelIndex>(), grid.model()->index(1, 1));
    // The new value shows while the edit is still pending; update() must not change it again.
    EXPECT_EQ(cell(grid, 1, 1), "Murphy");
    rs->update();
    EXPECT_EQ(cell(grid, 1, 1), "Murphy");
}

TEST_F(DataGridTest, RowsAddedOrAClosedRecordsetReachTheGrid) {
    rs->loadRow({Variant(6), Variant("Kelly"), Variant::date(0), Variant(1.0)});
    rs->loadRow({Variant(7), Variant("Lee"), Variant::date(0), Variant(2.0)});
    // Lets pending events run before the new rows are counted. Closing the recordset, further
    // down, must show without such a wait.
    QTest::qWait(0);
    EXPECT_EQ(grid.model()->rowCount(), 7);
    EXPECT_EQ(cell(grid, 6, 1), "Lee");
    rs->close();
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_EQ(grid.model()->columnCount(), 0);
    grid.setDataSource(nullptr);
    EXPECT_EQ(grid.dataSource(), nullptr);
}

// A wide result: only the columns in view are sized on binding; the others keep the default
// width until the grid scrolls or widens to them. A column sized once keeps the user's width.
TEST(DataGridColumns, ColumnsAreSizedAsTheyComeIntoView) {
    constexpr int kColumns = 300;
    auto wide = ado::Recordset::create();
    for (int c = 0; c < kColumns; ++c) wide->fields().append("c" + std::to_string(c), ado::adVarWChar, 40);
    wide->open();
    std::vector<Variant> row;
    for (int c = 0; c < kColumns; ++c) row.emplace_back("value number " + std::to_string(c));
    wide->loadRow(row);
    wide->moveFirst();

    DataGrid grid;
    grid.resize(600, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Bound after the grid is on screen, so that the viewport already has its real width when the
    // columns in view are worked out.
    grid.setDataSource(wide);
    QHeaderView& header = *grid.horizontalHeader();
    const QFontMetrics cells(grid.font());
    const int valueWidth = cells.horizontalAdvance("value number 299");
    // The column under the viewport's last pixel. columnAt() gives -1 where there is none, which
    // the first check below rules out; the second makes sure that the last columns really are out
    // of view.
    const int lastInView = grid.columnAt(grid.viewport()->width() - 1);
    ASSERT_GT(lastInView, 0);
    ASSERT_LT(lastInView, kColumns - 10);
    for (int c = 0; c <= lastInView; ++c)
        EXPECT_GE(header.sectionSize(c), cells.horizontalAdvance("value number " + QString::number(c))) << c;
    EXPECT_EQ(header.sectionSize(kColumns - 1), header.defaultSectionSize());

    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    EXPECT_GE(header.sectionSize(kColumns - 1), valueWidth);
    grid.resize(1200, 200);  // columns that the wider grid shows are sized too
    const int firstInView = grid.columnAt(0);
    // columnAt() may give -1, so the loop starts at 0 at the least.
    for (int c = std::max(firstInView, 0); c < kColumns; ++c)
        EXPECT_NE(header.sectionSize(c), header.defaultSectionSize()) << c;

    // Above the header's minimum, so resizeSection() takes it as it is.
    const int usersWidth = header.minimumSectionSize() + 7;
    header.resizeSection(0, usersWidth);
    // Column 0 comes back into view here; as it was sized once already, it must keep the user's
    // width.
    grid.horizontalScrollBar()->setValue(0);
    EXPECT_EQ(header.sectionSize(0), usersWidth);
}

}  // namespace
