// The record editor's field grid and record list as the user moves through them: the movable
// text box following the current field row, and the key columns' headers, at the window's
// design size and after each Execute.
#include "record_editor_fixture.h"

#include "common/results/data_grid.h"
#include "common/testing/widget_finder.h"
#include "common/testing/window_look.h"
#include "controls/draggable_text.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QTableWidget>
#include <QTest>

namespace tarnwick::testing {
namespace {

using RecordEditorCellsTest = RecordEditorFixture;

// The movable text box shows the value of the field row that is current, however the row
// became current: a click, Down in the edit box, Up and Down in the grid, a value typed over
// the cell (the box shows it once committed), and a click into Define Restriction's check
// column of another row.
TEST_F(RecordEditorCellsTest, LargeTextBoxFollowsTheCurrentCell) {
    useSqlite();
    showInMain("select * from rec_items order by id");
    ASSERT_TRUE(editFromMain([&](DlgZiRaDuviza& editor) {
        DraggableText& box = editor.controls().DragText1();
        QTableWidget& grid = editor.controls().Fg1();
        clickValue(editor, "name");
        EXPECT_TRUE(editor.controls().txtEdit().isVisible());
        EXPECT_EQ(box.text(), "apple");
        QTest::keyClick(&editor.controls().txtEdit(), Qt::Key_Down);
        EXPECT_EQ(grid.currentRow(), rowOf(editor, "qty"));
        EXPECT_EQ(box.text(), "5");
        clickValue(editor, "price", 0);
        EXPECT_EQ(box.text(), "1.25");
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_Up);
        EXPECT_EQ(box.text(), "5");
        QTest::keyClick(&grid, Qt::Key_Down);
        EXPECT_EQ(grid.currentRow(), rowOf(editor, "price"));
        EXPECT_EQ(box.text(), "1.25");
        EXPECT_TRUE(editor.controls().Text2().text().startsWith("price"))
            << editor.controls().Text2().text().toStdString();

        typeValue(editor, "name", "apricot");
        EXPECT_EQ(box.text(), "apricot");
        editor.controls().Check1().click();
        ASSERT_TRUE(editor.controls().Check1().isChecked());
        clickValue(editor, "qty", 2);
        EXPECT_EQ(box.text(), "5");
        look(editor, "editor-text-box-follows");
    }));
}

// The record list shows the key columns under their whole names (each header's section as
// wide as its text in the header's font needs), at the window's design size and after every
// Execute, each of which binds the list again.
TEST_F(RecordEditorCellsTest, KeyHeadersShowTheirWholeNamesAfterEachExecute) {
    useSqlite(
        {"CREATE TABLE orders (customer_id integer, employee_id integer, note varchar(20), "
         "PRIMARY KEY (customer_id, employee_id))",
         "INSERT INTO orders VALUES (1, 7, 'first')", "INSERT INTO orders VALUES (2, 8, 'second')"});
    showInMain("select * from orders order by customer_id");
    ASSERT_TRUE(editFromMain([&](DlgZiRaDuviza& editor) {
        DataGrid& records = editor.controls().SelectionGrid();
        const auto expectWholeHeaders = [&](const std::string& when) {
            EXPECT_EQ(shownColumns(records), (QStringList{"customer_id", "employee_id"})) << when;
            const QHeaderView& header = *records.horizontalHeader();
            const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
            for (int column = 0; column < header.count(); ++column) {
                if (records.isColumnHidden(column)) continue;
                const QString name = records.model()->headerData(column, Qt::Horizontal).toString();
                EXPECT_GE(header.sectionSize(column), header.fontMetrics().horizontalAdvance(name) + 2 * margin)
                    << name.toStdString() << " " << when;
                // the whole section lies inside the list, not scrolled or cut at its edge
                EXPECT_LE(header.sectionViewportPosition(column) + header.sectionSize(column),
                          records.viewport()->width())
                    << name.toStdString() << " " << when;
            }
            EXPECT_EQ(CutTexts(editor), std::vector<std::string>{}) << when;
        };
        expectWholeHeaders("at the design size");
        look(editor, "editor-key-headers");
        const int width = records.width();
        for (int round = 1; round <= 3; ++round) {
            typeValue(editor, "note", QString("note %1").arg(round));
            execute(editor);
            EXPECT_EQ(panel(editor, 1), "1 rows affected");
            expectWholeHeaders("after Execute " + std::to_string(round));
            EXPECT_EQ(records.width(), width) << round;
        }
        look(editor, "editor-key-headers-after-execute");
    }));
    EXPECT_EQ(valueOf("SELECT note FROM orders WHERE customer_id = 1"), "note 3");
}

}  // namespace
}  // namespace tarnwick::testing
