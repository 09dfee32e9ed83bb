/*
 * Shows one database record in a table grid, a row per field, and lets a separate line edit laid
 * over a cell change its value. FillRecordRows comes first, because SetRecordGridLayout fits the
 * grid to the number of rows; SetCheckColumn then divides the value width between the value and
 * check columns. BeginCellEdit places and shows the edit, and CommitCellEdit writes it back while
 * the same row is still current. Sizes are handled in twips and become pixels only at the Qt
 * calls.
 */
#include "controls/record_grid_helpers.h"

#include "common/framework/form_conventions.h"

#include "ado/value_text.h"
#include "automation/vb_text.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace tarnwick {

namespace {

// Columns count from 0, and column 0 holds the field name. A grid of two columns has no check and
// type columns, so code that uses them tests the column count or goes through SetGridCell.
constexpr int kValueColumn = 1;
constexpr int kCheckColumn = 2;
constexpr int kTypeColumn = 3;

bool isLongField(const ado::Field& field) { return (field.attributes() & ado::adFldLong) != 0; }

// The cell's item, made when the cell has none yet (the grid owns it).
QTableWidgetItem& cellItem(QTableWidget& grid, int row, int column) {
    if (!grid.item(row, column)) grid.setItem(row, column, new QTableWidgetItem);
    return *grid.item(row, column);
}

// Draws a cell's picture where its kPictureAlignmentRole says.
class PictureAlignmentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant alignment = index.data(kPictureAlignmentRole);
        // Set after the base class has filled in the option, which would overwrite it otherwise.
        // Cells without the role keep the default alignment.
        if (alignment.isValid()) option->decorationAlignment = Qt::Alignment(alignment.toInt());
    }
};

std::string longFieldMessage(const std::string& names, bool several) {
    if (names.empty()) return {};
    return several ? "BLOB/CLOB fields " + names + " are not included"
                   : "BLOB/CLOB field " + names + " is not included";
}

void reportLongFields(ado::Recordset& recordset, std::string_view mode, OmittedLongFieldReport& omitted,
                      ui::UserInterface& userInterface) {
    // The collection is emptied in place, so whoever else holds this shared pointer sees it
    // emptied as well. It is created only when mode "R" meets a long field.
    if (omitted.OmittedLongFieldIndex) omitted.OmittedLongFieldIndex->clear();
    omitted.OmittedLongFields.clear();
    std::int32_t position = 0;
    int count = 0;
    for (const ado::Field& field : recordset.fields()) {
        // Counts all fields from 1, long or not: for ID, Photo, Name and Notes with Photo and
        // Notes long, the index holds 2 and 4 and the names read "Photo, Notes".
        ++position;
        if (!isLongField(field)) continue;
        if (mode == "R") {
            if (!omitted.OmittedLongFieldIndex)
                omitted.OmittedLongFieldIndex = std::make_shared<automation::Collection>();
            omitted.OmittedLongFieldIndex->add(automation::Variant(position), field.name());
        }
        if (!omitted.OmittedLongFields.empty()) omitted.OmittedLongFields += ", ";
        omitted.OmittedLongFields += field.name();
        ++count;
    }
    std::string message = longFieldMessage(omitted.OmittedLongFields, count > 1);
    const automation::Variant filter = recordset.filter();
    // Only a text filter that is not blank adds this sentence, on a line of its own when long
    // fields were named before it.
    if (filter.isString() && !automation::Trim(*filter.stringValue()).empty())
        message += (message.empty() ? "" : "\r\n") + std::string("Recordset filter is removed.");
    if (mode == "W" && !message.empty()) userInterface.message(message);
}

}  // namespace

bool FillRecordRows(std::vector<std::string>& loadedValues, ado::Recordset& recordset, QTableWidget& grid,
                    std::string_view mode, bool report, const FieldDescriber& describe, OmittedLongFieldReport& omitted,
                    ui::UserInterface& userInterface) {
    loadedValues.clear();
    // Both ends at once mean that there are no records. The field names are still listed then,
    // with empty values, and the result is false.
    const bool empty = recordset.bof() && recordset.eof();
    int rows = 0;
    for (const ado::Field& field : recordset.fields())
        if (!isLongField(field)) ++rows;
    // The rows must exist before they are filled, since SetGridCell ignores a row outside the
    // grid.
    grid.setRowCount(rows);

    int row = 0;
    for (const ado::Field& field : recordset.fields()) {
        if (isLongField(field)) continue;
        SetGridCell(grid, row, 0, QString::fromStdString(field.name()));
        if (empty) {
            SetGridCell(grid, row, kValueColumn, QString());
            loadedValues.emplace_back();
        } else {
            const automation::Variant value = field.value();
            // binary values as hexadecimal digits, the form the record editor writes back
            SetGridCell(grid, row, kValueColumn, QString::fromStdString(ado::displayText(value)));
            // Read back from the cell, so that a later comparison with the grid's text starts from
            // exactly what the grid holds. Entry i belongs to row i, and long fields have neither.
            loadedValues.push_back(GetGridCell(grid, row, kValueColumn).toStdString());
        }
        if (mode == "W") SetGridCell(grid, row, kTypeColumn, QString::fromStdString(describe(field)));
        ++row;
    }
    if (report) reportLongFields(recordset, mode, omitted, userInterface);
    return !empty;
}

float ColumnWidth(const QTableWidget& grid, int column) {
    return grid.isColumnHidden(column) ? 0 : pixelsToTwips(grid.columnWidth(column));
}

// A width of 0 or less hides the column, and ColumnWidth reports 0 for it; a positive width shows
// it again.
void SetColumnWidth(QTableWidget& grid, int column, float twips) {
    grid.horizontalHeader()->setMinimumSectionSize(1);  // a flex grid's columns take any width
    grid.setColumnHidden(column, twips <= 0);
    if (twips > 0) grid.setColumnWidth(column, twipsToPixels(twips));
}

void SetRecordGridLayout(QTableWidget& grid, bool showCheck, float& valueWidth) {
    // The fit depends on the row count and the grid's present size, so the rows have to be filled
    // before this call.
    const RecordGridFit fit = FitRecordGrid(grid.rowCount(), pixelsToTwips(grid.width()), pixelsToTwips(grid.height()));
    valueWidth = fit.valueWidth;
    // Lowers the header's limit first, so that the style's smallest section size does not bound
    // the row height.
    grid.verticalHeader()->setMinimumSectionSize(1);
    grid.verticalHeader()->setDefaultSectionSize(twipsToPixels(kRecordRowHeight));
    for (int row = 0; row < grid.rowCount(); ++row)
        cellItem(grid, row, kValueColumn).setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SetColumnWidth(grid, 0, kFieldNameWidth);
    if (grid.columnCount() > kTypeColumn) {
        SetColumnWidth(grid, kTypeColumn, 0);
        for (int row = 0; row < grid.rowCount(); ++row)
            cellItem(grid, row, kCheckColumn).setData(kCheckStateRole, false);
    }
    // Sets widths and alignment with empty pictures; the null list means that no check states are
    // handed out. The pictures appear once SetCheckColumn is called with them.
    SetCheckColumn(grid, showCheck, valueWidth, {}, {}, nullptr);
    // The grid shrinks to its rows only when they all fit; otherwise it keeps its height.
    if (!fit.overflow) grid.resize(grid.width(), twipsToPixels(fit.height));
}

void SetCheckColumn(QTableWidget& grid, bool showCheck, float valueWidth, const QPixmap& checked,
                    const QPixmap& unchecked, std::vector<std::int16_t>* checks) {
    if (grid.columnCount() == 2) {
        SetColumnWidth(grid, kValueColumn, valueWidth);
        return;
    }
    // A view does not own its delegate, so the grid is made its parent. The cast keeps repeated
    // calls from adding another one each time.
    if (!dynamic_cast<PictureAlignmentDelegate*>(grid.itemDelegateForColumn(kCheckColumn)))
        grid.setItemDelegateForColumn(kCheckColumn, new PictureAlignmentDelegate(&grid));
    const float checkWidth = showCheck ? kCheckColumnWidth : 0;
    // The list only grows, with zeros, and may stay longer than the grid has rows.
    if (checks && showCheck && checks->size() < static_cast<std::size_t>(grid.rowCount()))
        checks->resize(static_cast<std::size_t>(grid.rowCount()));
    for (int row = 0; row < grid.rowCount(); ++row) {
        QTableWidgetItem& cell = cellItem(grid, row, kCheckColumn);
        if (!showCheck) {
            // Only the picture goes. The state under kCheckStateRole remains, so showing the
            // column again brings the checks back.
            cell.setData(Qt::DecorationRole, QVariant());
            continue;
        }
        const bool isChecked = cell.data(kCheckStateRole).toBool();
        cell.setData(Qt::DecorationRole, isChecked ? checked : unchecked);
        cell.setData(kPictureAlignmentRole, static_cast<int>(Qt::AlignRight | Qt::AlignVCenter));
        if (checks) (*checks)[static_cast<std::size_t>(row)] = isChecked ? 1 : 0;
    }
    SetColumnWidth(grid, kCheckColumn, checkWidth);
    // The check column's width comes out of the value column, so the two together stay valueWidth
    // wide.
    SetColumnWidth(grid, kValueColumn, valueWidth - checkWidth);
}

QString GetGridCell(const QTableWidget& grid, int row, int column) {
    // Qt gives -1 as the current row or column when no cell is current; callers can pass that on
    // and get an empty text.
    if (row < 0 || row >= grid.rowCount() || column < 0 || column >= grid.columnCount()) return {};
    const QTableWidgetItem* item = grid.item(row, column);
    return item ? item->text() : QString();
}

void SetGridCell(QTableWidget& grid, int row, int column, const QString& text) {
    // A cell outside the grid is skipped without an error, which lets FillRecordRows write the
    // type column without asking whether the grid has one.
    if (row < 0 || row >= grid.rowCount() || column < 0 || column >= grid.columnCount()) return;
    cellItem(grid, row, column).setText(text);
}

std::size_t CaretIndexAt(const QString& text, float x, const QFontMetricsF& metrics) {
    // Hands the search a function that measures the first characters of the text in twips, so x
    // must be in twips from the start of the text.
    return CaretIndexAt(static_cast<std::size_t>(text.size()), x, [&](std::size_t characters) {
        return static_cast<float>(metrics.horizontalAdvance(text.left(static_cast<qsizetype>(characters))) *
                                  kTwipsPerPixel);
    });
}

void BeginCellEdit(QTableWidget& grid, QLineEdit& edit, float clickX) {
    const int row = grid.currentRow();
    const int column = grid.currentColumn();
    const QString text = GetGridCell(grid, row, column);
    const QRect cell = grid.visualRect(grid.model()->index(row, column));
    // visualRect counts from the viewport, clickX from the grid's own corner, and headers and
    // frame lie between the two.
    const float cellLeft = pixelsToTwips(grid.viewport()->mapTo(&grid, cell.topLeft()).x());
    const std::size_t caret = CaretIndexAt(text, clickX - cellLeft, QFontMetricsF(edit.font()));

    edit.setText(text);
    QWidget* container = edit.parentWidget();
    // mapTo needs an ancestor of the viewport, so the edit's parent must also contain the grid.
    const QPoint corner = container ? grid.viewport()->mapTo(container, cell.topLeft()) : cell.topLeft();
    // The width loses the same 6 twips that the left edge gains, so the right edge stays on the
    // cell's.
    setTwipGeometry(edit, {pixelsToTwips(corner.x()) + 6, pixelsToTwips(corner.y()) - 20,
                           pixelsToTwips(cell.width()) - 6, pixelsToTwips(cell.height())});
    // Follows setText, which moves the cursor to the end. The caret index counts from 1 and the
    // line edit from 0, so caret 1 becomes position 0, before the first character.
    edit.setCursorPosition(static_cast<int>(caret) - 1);
    edit.show();
    edit.setFocus();
}

void CommitCellEdit(QTableWidget& grid, QLineEdit& edit) {
    // A visible edit means that one is in progress; a hidden one has nothing to commit. The target
    // is the current row, so this must run before the current cell moves.
    if (!edit.isHidden() && edit.text() != GetGridCell(grid, grid.currentRow(), grid.currentColumn()))
        SetGridCell(grid, grid.currentRow(), kValueColumn, edit.text());
    edit.hide();
}

bool CellEditKeyDown(QTableWidget& grid, QLineEdit& edit, int key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Escape) {
        // Hidden before the focus moves, so that a commit set off by the focus change finds no
        // edit in progress and the typed text is dropped.
        edit.hide();
        grid.setFocus();
        return false;
    }
    if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
    // The record editor commits the edit when its grid takes the focus: before the row moves.
    grid.setFocus();
    // Lets pending events, a commit among them, finish while the old row is current. The row is
    // read only afterwards, as a handler may have changed it.
    QCoreApplication::processEvents();
    const int row = grid.currentRow();
    const int target = key == Qt::Key_Up ? row - 1 : row + 1;
    // Up in row 0 aims at -1 and stops here, with the focus already on the grid. Without a current
    // row, Down would aim at row 0, hence the test of row itself.
    if (target < 0 || target >= grid.rowCount() || row < 0) return false;
    grid.setCurrentCell(target, grid.currentColumn());
    return true;
}

}  // namespace tarnwick
