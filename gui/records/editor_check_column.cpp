/*
 * Draws the two check box pictures once, then keeps each row's check in two places: in the grid
 * cell, as role data and picture, and in rowChecks_. Switching a row updates both together, and
 * the vector is handed to the layout helper along with the pictures.
 */
#include "records/editor_check_column.h"

#include "controls/record_grid_helpers.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>

namespace tarnwick {
namespace {

constexpr int kCheckColumn = 2;

QPixmap checkPicture(const QWidget& window, bool on) {
    QPixmap picture(13, 13);
    // A new QPixmap has undefined content, so it is cleared before the style paints on it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QStyleOptionButton option;
    option.rect = picture.rect();
    option.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
    window.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, &window);
    return picture;
}

}  // namespace

EditorCheckColumn::EditorCheckColumn(QTableWidget& grid, const QWidget& window)
    : grid_(grid), CheckOnImg(checkPicture(window, true)), CheckOffImg(checkPicture(window, false)) {}

void EditorCheckColumn::MySetColumnWidth() { SetRecordGridLayout(grid_, ShowCheck, ValueColWidth); }

void EditorCheckColumn::MySetW1_W2() {
    SetCheckColumn(grid_, ShowCheck, ValueColWidth, CheckOnImg, CheckOffImg, &rowChecks_);
}

void EditorCheckColumn::SwitchGridCheck() {
    const int row = grid_.currentRow();
    if (row < 0) return;
    QTableWidgetItem* cell = grid_.item(row, kCheckColumn);
    // A cell never filled has no item; one is made and fetched again. Its missing role data reads
    // as false, so the first switch ticks it.
    if (!cell) {
        SetGridCell(grid_, row, kCheckColumn, {});
        cell = grid_.item(row, kCheckColumn);
    }
    const bool checked = !cell->data(kCheckStateRole).toBool();
    cell->setData(kCheckStateRole, checked);
    cell->setData(Qt::DecorationRole, checked ? CheckOnImg : CheckOffImg);
    // Grows the vector to reach the row: with size 2 and row 4 it becomes 5, rows 2 and 3
    // unchecked.
    if (rowChecks_.size() <= static_cast<std::size_t>(row)) rowChecks_.resize(static_cast<std::size_t>(row) + 1);
    rowChecks_[static_cast<std::size_t>(row)] = checked ? 1 : 0;
}

void EditorCheckColumn::release() {
    CheckOnImg = {};
    CheckOffImg = {};
}

}  // namespace tarnwick
