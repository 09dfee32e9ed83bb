/*
 * Tests the helpers that show one database record as rows of a QTableWidget, with field names in
 * column 0 and values in column 1. The tests follow the data: FillRecordRows copies the current
 * record into the grid and a parallel list of strings, leaves long fields out and reports them,
 * then the layout helpers size the columns and a line edit is laid over the current value cell.
 * The database tests run against a real SQLite file through two drivers, the widget tests against
 * a shown window. Some pure functions, such as FitRecordGrid and CaretIndexAt, are checked without
 * either.
 */
#include "controls/record_grid_helpers.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "test_services.h"
#include "ui/headless_user_interface.h"

#include <QLineEdit>
#include <QPixmap>
#include <QTableWidget>
#include <QTest>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace tarnwick;

// A row takes 240 twips and the grid 90 more, so 14 rows give 14 x 240 + 90 = 3450, which may
// exceed the height passed in because the fitting count is rounded. The value column gets 6000 -
// 100 - 1500 = 4400, less 248 for the scroll bar when the rows overflow. No rows leave just the
// 90.
TEST(RecordGridLayoutTest, RowsThatFit) {
    struct Case {
        std::int32_t rows;
        float height;
        bool overflow;
        float newHeight, valueWidth;
    };
    const std::vector<Case> cases = {
        {14, 3375, false, 3450, 4400},  // (3375 - 90) / 240 = 13.69: 14 rows fit
        {15, 3375, true, 3375, 4152},   // a 15th row keeps the height and makes room for a bar
        {0, 3375, false, 90, 4400},    {2, 450, false, 570, 4400},  // (450 - 90) / 240 = 1.5: halves to even, 2 fit
        {3, 690, true, 690, 4152},                                  // 2.5 rounds to 2
    };
    for (const Case& c : cases) {
        const RecordGridFit fit = FitRecordGrid(c.rows, 6000, c.height);
        EXPECT_EQ(fit.overflow, c.overflow) << c.rows << " in " << c.height;
        EXPECT_EQ(fit.height, c.newHeight) << c.rows << " in " << c.height;
        EXPECT_EQ(fit.valueWidth, c.valueWidth) << c.rows << " in " << c.height;
    }
}

// Indexes count from 1 and name the character before which the caret stands, so length + 1 is the
// place after the last one. With characters 100 wide, a click exactly on the middle of one goes to
// its right: x = 250 is the middle of the third, which gives 4. Clicks outside the text go to the
// nearer end, and an empty text has the single index 1.
TEST(RecordGridLayoutTest, CaretIndexes) {
    const auto width = [](std::size_t characters) { return static_cast<float>(characters) * 100; };
    struct Case {
        std::size_t length;
        float x;
        std::size_t index;
    };
    const std::vector<Case> cases = {
        {5, -1, 1},  {5, 0, 1},   {5, 49, 1},  {5, 50, 2}, {5, 149, 2}, {5, 250, 4},
        {5, 499, 6}, {5, 500, 6}, {5, 501, 6}, {0, 0, 1},  {0, 7, 1},   {1, 60, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(CaretIndexAt(c.length, c.x, width), c.index) << c.length << " at " << c.x;
    // The same rule for one character, here the second, reaching from 100 to 200: its middle at
    // 150 already belongs to the next index.
    EXPECT_EQ(NearestCaret(100, 200, 150, 2), 3u);
    EXPECT_EQ(NearestCaret(100, 200, 149, 2), 2u);
}

namespace {

// A SQLite file with ID, NAME, PHOTO BLOB and NOTES CLOB, read through the desktop-database
// provider (the road of a SQLite alias) or the SQLite3 ODBC driver.
class RecordFixture : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        file = tarnwick::testing::makeTempFolder("record_grid_") + "/records.db";
        sqlite3* database = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &database), SQLITE_OK);
        // Values longer than the 255 the ODBC driver reports make long fields on both roads.
        const std::string photo(2000, 'A');
        const std::string notes(300, 'n');
        // The photo is written as a hexadecimal literal, so its 2000 digits store 1000 bytes. The
        // second row holds NULL in NAME and PHOTO to show how missing values are filled in.
        const std::string script =
            "CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(50), PHOTO BLOB, NOTES CLOB);"
            "INSERT INTO T VALUES (1, 'one', X'" +
            photo + "', '" + notes +
            "');"
            "INSERT INTO T VALUES (2, NULL, NULL, 'second');";
        ASSERT_EQ(sqlite3_exec(database, script.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        // The handle that wrote the table is closed before the connection under test opens the
        // same file.
        sqlite3_close(database);
        connection.open(std::string(GetParam()) + file);
        grid.setColumnCount(4);
    }

    std::shared_ptr<ado::Recordset> read(const std::string& statement) { return connection.execute(statement); }

    // The grid, the loaded values, the omitted-field report and the recorded messages belong to
    // the fixture and carry over from one call to the next. A test that checks messages again
    // after another fill must clear the user interface first.
    bool fill(ado::Recordset& recordset, const char* mode, bool report = true) {
        return FillRecordRows(loaded, recordset, grid, mode, report, describe, omitted, userInterface);
    }

    std::vector<QString> column(int c) const {
        std::vector<QString> texts;
        for (int row = 0; row < grid.rowCount(); ++row) texts.push_back(GetGridCell(grid, row, c));
        return texts;
    }

    std::string file;
    ado::Connection connection;
    QTableWidget grid;
    std::vector<std::string> loaded;
    OmittedLongFieldReport omitted;
    ui::HeadlessUserInterface userInterface;
    FieldDescriber describe = [](const ado::Field& field) {
        return field.name() + " type " + std::to_string(field.type());
    };
};

}  // namespace

// Each TEST_P of the fixture runs once for each connection prefix. A prefix has to end where the
// file path belongs, because SetUp appends the path directly to it.
INSTANTIATE_TEST_SUITE_P(Roads, RecordFixture,
                         ::testing::Values("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=",
                                           "DRIVER=SQLite3;Database="));

// Long fields get no row at all, rather than an empty one. A recordset made up of nothing but long
// fields therefore fills no rows, yet the call still returns true because there is a record. The
// wording of the message changes from "field" to "fields" with more than one name.
TEST_P(RecordFixture, LongFieldsAreLeftOutAndReported) {
    struct Case {
        std::string statement;
        std::vector<QString> names;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"SELECT * FROM T ORDER BY ID", {"ID", "NAME"}, "BLOB/CLOB fields PHOTO, NOTES are not included"},
        {"SELECT ID, NAME, PHOTO FROM T ORDER BY ID", {"ID", "NAME"}, "BLOB/CLOB field PHOTO is not included"},
        {"SELECT PHOTO, NOTES FROM T ORDER BY ID", {}, "BLOB/CLOB fields PHOTO, NOTES are not included"},
    };
    for (const Case& c : cases) {
        userInterface.clear();
        auto recordset = read(c.statement);
        EXPECT_TRUE(fill(*recordset, "W"));
        EXPECT_EQ(column(0), c.names) << c.statement;
        EXPECT_EQ(userInterface.messages(), std::vector<std::string>{c.message});
    }

    auto all = read("SELECT * FROM T ORDER BY ID");
    fill(*all, "W");
    EXPECT_EQ(column(1), (std::vector<QString>{"1", "one"}));
    EXPECT_EQ(loaded, (std::vector<std::string>{"1", "one"}));
    // Field 1 matches grid row 1 only because the long fields come after it in the table; an
    // omitted field earlier in the order would shift the rows.
    EXPECT_EQ(GetGridCell(grid, 1, 3).toStdString(), describe(all->fields()[1]));
    all->moveNext();
    userInterface.clear();
    EXPECT_TRUE(fill(*all, "W", false));  // the next record: no report
    EXPECT_EQ(column(1), (std::vector<QString>{"2", ""}));
    EXPECT_EQ(loaded, (std::vector<std::string>{"2", ""}));
    EXPECT_TRUE(userInterface.requests().empty());
}

TEST_P(RecordFixture, BrowserModeRecordsTheLongFieldsWithoutAMessage) {
    auto recordset = read("SELECT * FROM T");
    fill(*recordset, "R");
    EXPECT_TRUE(userInterface.requests().empty());
    EXPECT_EQ(omitted.OmittedLongFields, "PHOTO, NOTES");
    ASSERT_TRUE(omitted.OmittedLongFieldIndex);
    // The index maps a field name, in either case, to its position among all the fields counted
    // from 1: ID is 1, NAME 2, PHOTO 3 and NOTES 4.
    EXPECT_EQ(omitted.OmittedLongFieldIndex->item("photo").toInt32(), 3);
    EXPECT_EQ(omitted.OmittedLongFieldIndex->item("NOTES").toInt32(), 4);
    EXPECT_EQ(GetGridCell(grid, 0, 3), "");  // type texts in mode "W" only

    auto shorter = read("SELECT ID, NAME FROM T");
    fill(*shorter, "R", false);  // without the report flag both stay as they were
    EXPECT_EQ(omitted.OmittedLongFields, "PHOTO, NOTES");
    // With the report flag set, a recordset without long fields empties both members, so nothing
    // from the previous statement is left behind.
    fill(*shorter, "R");
    EXPECT_EQ(omitted.OmittedLongFields, "");
    EXPECT_EQ(omitted.OmittedLongFieldIndex->count(), 0u);
}

// Without a record the fill returns false, but the rows for the field names are still made, with
// empty values. A filter set on the recordset is reported in the same message as the omitted
// fields, on a line of its own. A filter of nothing but spaces counts as no filter and brings no
// message.
TEST_P(RecordFixture, EmptyAndFilteredRecordsets) {
    auto none = read("SELECT * FROM T WHERE ID = 0");
    EXPECT_FALSE(fill(*none, "W"));
    // Also through the SQLite3 ODBC driver, which reports BLOB as binary(255) and CLOB as
    // varchar(255): their fields are long without a longer value in the result.
    EXPECT_EQ(column(1), (std::vector<QString>{"", ""}));
    EXPECT_EQ(loaded, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(userInterface.messages(), std::vector<std::string>{"BLOB/CLOB fields PHOTO, NOTES are not included"});

    struct Case {
        std::string statement, filter;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"SELECT * FROM T", "ID > 1", "BLOB/CLOB fields PHOTO, NOTES are not included\r\nRecordset filter is removed."},
        {"SELECT ID, NAME FROM T", "ID > 1", "Recordset filter is removed."},
        {"SELECT ID, NAME FROM T", "   ", ""},
    };
    for (const Case& c : cases) {
        userInterface.clear();
        auto recordset = read(c.statement);
        recordset->setFilter(c.filter);
        fill(*recordset, "W");
        EXPECT_EQ(userInterface.messages(),
                  c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
}

// Errors of the recordset are not turned into a message or a false result; they pass through
// FillRecordRows.
TEST_P(RecordFixture, AClosedRecordsetFailsToTheCaller) {
    auto recordset = read("SELECT * FROM T");
    recordset->close();
    EXPECT_THROW(fill(*recordset, "W"), automation::EngineError);
}

namespace {

// A grid of four columns 6000 x 3375 twips with the given field rows.
class FieldGrid : public ::testing::Test {
protected:
    void SetUp() override {
        // At 15 twips to a pixel, 400 x 225 pixels are the 6000 x 3375 twips that the tests reckon
        // with. The host owns the grid and the edit box, and they are siblings, so the edit box is
        // positioned in the host's coordinates. The window has to be exposed before cell
        // rectangles are measured.
        host.resize(600, 400);
        grid = new QTableWidget(0, 4, &host);
        grid->setGeometry(10, 10, 400, 225);
        edit = new QLineEdit(&host);
        edit->hide();
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    void setRows(int rows) {
        grid->setRowCount(rows);
        for (int row = 0; row < rows; ++row) {
            SetGridCell(*grid, row, 0, QString("F%1").arg(row));
            SetGridCell(*grid, row, 1, QString("value %1").arg(row));
        }
    }

    QWidget host;
    QTableWidget* grid = nullptr;
    QLineEdit* edit = nullptr;
};

}  // namespace

TEST_F(FieldGrid, LayoutFitsTheRows) {
    setRows(14);
    float valueWidth = 0;
    // The value width is handed back through the last argument, and SetCheckColumn needs it later
    // to divide the space again. Columns 2 and 3 are closed to width 0 until something is shown in
    // them.
    SetRecordGridLayout(*grid, false, valueWidth);
    EXPECT_EQ(grid->height(), 230);  // 14 x 240 + 90 twips
    EXPECT_EQ(valueWidth, 6000 - 100 - 1500);
    EXPECT_EQ(ColumnWidth(*grid, 0), 1500);
    EXPECT_EQ(grid->columnWidth(1), twipsToPixels(4400));
    EXPECT_EQ(ColumnWidth(*grid, 2), 0);
    EXPECT_EQ(ColumnWidth(*grid, 3), 0);
    EXPECT_EQ(grid->rowHeight(0), 16);

    // The first layout grew the grid to 230 pixels, so its starting height is restored. With
    // overflowing rows the height is left alone, and the check for 225 would otherwise meet 230.
    grid->resize(400, 225);
    setRows(15);
    SetRecordGridLayout(*grid, false, valueWidth);
    EXPECT_EQ(grid->height(), 225);
    EXPECT_EQ(valueWidth, 6000 - 100 - 1500 - 248);
}

TEST_F(FieldGrid, CheckColumnShowsEachRowsState) {
    setRows(3);
    float valueWidth = 0;
    SetRecordGridLayout(*grid, false, valueWidth);
    // The state is kept in the cell's data and the picture is only drawn from it. setRows writes
    // columns 0 and 1 alone, so the item of column 2 has to come from the grid helpers called
    // before.
    grid->item(1, 2)->setData(kCheckStateRole, true);
    QPixmap checked(8, 8);
    checked.fill(Qt::black);
    QPixmap unchecked(8, 8);
    unchecked.fill(Qt::white);
    std::vector<std::int16_t> checks;
    SetCheckColumn(*grid, true, valueWidth, checked, unchecked, &checks);
    EXPECT_EQ(checks, (std::vector<std::int16_t>{0, 1, 0}));
    EXPECT_EQ(ColumnWidth(*grid, 2), 300);
    EXPECT_EQ(grid->columnWidth(1), twipsToPixels(valueWidth - 300));
    // QPixmap offers no comparison of contents, so both are compared as images.
    EXPECT_EQ(grid->item(1, 2)->data(Qt::DecorationRole).value<QPixmap>().toImage(), checked.toImage());
    EXPECT_EQ(grid->item(0, 2)->data(kPictureAlignmentRole).toInt(),
              static_cast<int>(Qt::AlignRight | Qt::AlignVCenter));

    SetCheckColumn(*grid, false, valueWidth, checked, unchecked, &checks);
    EXPECT_FALSE(grid->item(1, 2)->data(Qt::DecorationRole).isValid());
    EXPECT_EQ(ColumnWidth(*grid, 2), 0);
    EXPECT_EQ(grid->columnWidth(1), twipsToPixels(valueWidth));
    EXPECT_TRUE(grid->item(1, 2)->data(kCheckStateRole).toBool());  // the state stays

    // A grid without a third column has no place for the checks: its value column gets the full
    // 3000 instead of 2700, and a null list of checks is accepted.
    QTableWidget two(1, 2);
    SetCheckColumn(two, true, 3000, checked, unchecked, nullptr);
    EXPECT_EQ(ColumnWidth(two, 1), 3000);
}

// Reading outside the grid gives an empty text and writing there does nothing, so callers may pass
// the row -1 that a QTableWidget reports when no cell is current. A write never adds rows.
TEST_F(FieldGrid, CellsOutsideTheGridAreNoError) {
    setRows(2);
    EXPECT_EQ(GetGridCell(*grid, 1, 1), "value 1");
    EXPECT_EQ(GetGridCell(*grid, 2, 1), "");
    EXPECT_EQ(GetGridCell(*grid, -1, 0), "");
    EXPECT_EQ(GetGridCell(*grid, 0, 4), "");
    SetGridCell(*grid, 5, 1, "x");
    SetGridCell(*grid, 0, -1, "x");
    EXPECT_EQ(grid->rowCount(), 2);
}

TEST_F(FieldGrid, EditBoxOverTheValueCell) {
    setRows(3);
    SetGridCell(*grid, 2, 1, "");
    float valueWidth = 0;
    SetRecordGridLayout(*grid, false, valueWidth);
    grid->setCurrentCell(1, 1);
    const QRect cell = grid->visualRect(grid->model()->index(1, 1));
    // BeginCellEdit takes its x in twips from the grid's own left edge, so the cell's place in the
    // viewport is mapped to the grid first.
    const float cellLeft = pixelsToTwips(grid->viewport()->mapTo(grid, cell.topLeft()).x());

    BeginCellEdit(*grid, *edit, cellLeft - 30);  // left of the text: before it
    EXPECT_FALSE(edit->isHidden());
    EXPECT_EQ(edit->text(), "value 1");
    EXPECT_EQ(edit->cursorPosition(), 0);
    const QPoint corner = grid->viewport()->mapTo(&host, cell.topLeft());
    // The edit box lies one pixel higher than the cell but has the cell's exact size.
    EXPECT_EQ(edit->geometry(), QRect(corner.x(), corner.y() - 1, cell.width(), cell.height()));

    BeginCellEdit(*grid, *edit, cellLeft + 30000);  // beyond its end: after it
    // "value 1" has 7 characters, and QLineEdit counts positions from 0, one less than the index
    // of CaretIndexAt.
    EXPECT_EQ(edit->cursorPosition(), 7);
    edit->setText("changed");
    CommitCellEdit(*grid, *edit);
    EXPECT_TRUE(edit->isHidden());
    EXPECT_EQ(GetGridCell(*grid, 1, 1), "changed");

    grid->setCurrentCell(2, 1);
    BeginCellEdit(*grid, *edit, cellLeft + 100);  // an empty cell
    EXPECT_EQ(edit->cursorPosition(), 0);

    // A value of 50,000 characters opens whole.
    const QString longValue(50000, QChar('x'));
    SetGridCell(*grid, 2, 1, longValue);
    BeginCellEdit(*grid, *edit, cellLeft + 40);
    // QLineEdit holds 32767 characters unless told otherwise, so the limit has to be raised before
    // setText or the text would be cut.
    edit->setMaxLength(100000);
    edit->setText(longValue);
    CommitCellEdit(*grid, *edit);
    EXPECT_EQ(GetGridCell(*grid, 2, 1).size(), 50000);
}

// The result tells whether the key moved the current row. From row 0, Up changes nothing, two
// Downs reach the last row, 2, and a third changes nothing again. Escape also returns false, yet
// it has an effect: it hides the edit box and leaves the cell's value as it was.
TEST_F(FieldGrid, KeysOfTheEditBox) {
    setRows(3);
    grid->setCurrentCell(0, 1);
    BeginCellEdit(*grid, *edit, 0);
    EXPECT_FALSE(CellEditKeyDown(*grid, *edit, Qt::Key_Up, Qt::NoModifier));
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_TRUE(CellEditKeyDown(*grid, *edit, Qt::Key_Down, Qt::NoModifier));
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_TRUE(CellEditKeyDown(*grid, *edit, Qt::Key_Down, Qt::NoModifier));
    EXPECT_FALSE(CellEditKeyDown(*grid, *edit, Qt::Key_Down, Qt::NoModifier));
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_TRUE(CellEditKeyDown(*grid, *edit, Qt::Key_Up, Qt::NoModifier));
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_FALSE(CellEditKeyDown(*grid, *edit, Qt::Key_A, Qt::NoModifier));

    BeginCellEdit(*grid, *edit, 0);
    EXPECT_FALSE(CellEditKeyDown(*grid, *edit, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_TRUE(edit->isHidden());
    EXPECT_EQ(GetGridCell(*grid, 1, 1), "value 1");
}

// The recordset is built in memory, with its fields appended before open. TEXT is declared 60000
// wide as adVarWChar and still gets a row, so length alone does not make a field long. The
// describer may be empty in mode "R", because type texts belong to mode "W".
TEST(RecordGridTest, FiftyThousandCharactersInAValueCell) {
    auto recordset = ado::Recordset::create();
    recordset->fields().append("ID", ado::adInteger);
    recordset->fields().append("TEXT", ado::adVarWChar, 60000);
    recordset->open();
    const std::string value(50000, 'v');
    recordset->loadRow({automation::Variant(1), automation::Variant(value)});
    recordset->moveFirst();
    QTableWidget grid(0, 4);
    std::vector<std::string> loaded;
    OmittedLongFieldReport omitted;
    ui::HeadlessUserInterface userInterface;
    EXPECT_TRUE(FillRecordRows(loaded, *recordset, grid, "R", true, {}, omitted, userInterface));
    EXPECT_EQ(GetGridCell(grid, 1, 1).size(), 50000);
    EXPECT_EQ(loaded[1], value);
}
