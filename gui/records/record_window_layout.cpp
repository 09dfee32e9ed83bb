/*
 * Builds and places the parts that the record windows share, calculating in twips and turning to
 * pixels where Qt needs them. Growing the field grid and fitting the window are two steps: the
 * first returns the grid's former height, from which the caller gets the change that the second
 * applies to the controls below and to the window. Pop-up frames are created hidden and appear
 * only when placed beside a control. Binding the selection grid hides the columns that are not
 * keys, then narrows the grid through FitGridWidth, which needs the data source and column widths
 * already set.
 */
#include "records/record_window_layout.h"

#include "common/framework/form_conventions.h"
#include "common/results/data_grid.h"

#include "ado/recordset.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tarnwick {
namespace {

// The button width plus a margin of 120 on both sides: 120 + 1575 + 120 = 1815.
constexpr float kPopupWidth = 1815;
constexpr float kPopupButtonLeft = 120;
constexpr float kPopupButtonWidth = 1575;
constexpr float kPopupButtonHeight = 375;
// From one button's top to the next: 375 of button and 105 of gap.
constexpr float kPopupButtonStep = 480;
constexpr float kScrollBarRoom = 260;

// A widget without a screen falls back to the primary one.
const QScreen& screenOf(const QWidget& window) {
    return window.screen() ? *window.screen() : *QGuiApplication::primaryScreen();
}

// The control's place in the window: its own offset plus those of its containers.
QPointF placeInWindow(const QWidget& control) {
    QPointF place(twipGeometry(control).left, twipGeometry(control).top);
    // Stops below the window itself, whose own offset is a place on the screen and would shift the
    // result.
    for (const QWidget* container = control.parentWidget(); container && !container->isWindow();
         container = container->parentWidget())
        place += QPointF(twipGeometry(*container).left, twipGeometry(*container).top);
    return place;
}

}  // namespace

QLabel& AddLabel(QWidget& parent, const char* name, const QString& caption, const TwipRect& place) {
    QLabel& label = addControl<QLabel>(parent, name);
    label.setText(caption);
    setTwipGeometry(label, place);
    return label;
}

void MoveDownBy(QWidget& control, float d) {
    TwipRect place = twipGeometry(control);
    place.top += d;
    setTwipGeometry(control, place);
}

float GrowFieldGridToScreen(QWidget& window, QTableWidget& grid) {
    const float designHeight = twipGeometry(grid).height;
    // Example in twips: a screen of 16200 and a window of 9000 leave 15390 - 9000 = 6390, so a
    // grid of 3000 becomes 9390 and 3000 is returned.
    const float spare = 0.95F * pixelsToTwips(screenOf(window).geometry().height()) - pixelsToTwips(window.height());
    setTwipHeight(grid, designHeight + spare);
    return designHeight;
}

void FitWindowToFieldGrid(QWidget& window, float d, std::initializer_list<QWidget*> below) {
    for (QWidget* control : below) MoveDownBy(*control, d);
    window.setFixedSize(window.width(), twipsToPixels(pixelsToTwips(window.height()) + d));
    // Comes after the resize, because rect() must already have the new size for the window to be
    // centred.
    window.move(screenOf(window).geometry().center() - window.rect().center());
}

QFrame& AddPopupFrame(QWidget& window, const char* name, const std::vector<std::pair<const char*, QString>>& buttons) {
    QFrame& frame = addControl<QFrame>(window, name);
    frame.setFrameShape(QFrame::Box);
    // Without a filled background the controls beneath would show through the frame.
    frame.setAutoFillBackground(true);
    float top = kPopupButtonLeft;
    for (const auto& [buttonName, caption] : buttons) {
        setTwipGeometry(addCommandButton(frame, buttonName, caption),
                        {kPopupButtonLeft, top, kPopupButtonWidth, kPopupButtonHeight});
        top += kPopupButtonStep;
    }
    // The loop leaves top one step past the last button, so a step is taken back before the button
    // height and lower margin are added. Three buttons: 1560 - 480 + 375 + 120 = 1575.
    setTwipGeometry(frame, {0, 0, kPopupWidth, top - kPopupButtonStep + kPopupButtonHeight + kPopupButtonLeft});
    frame.hide();
    return frame;
}

// Looks at direct children only and throws std::logic_error for an unknown name, so callers get a
// usable reference without a null check.
QPushButton& PopupButton(const QFrame& frame, const char* name) {
    auto* button = frame.findChild<QPushButton*>(name, Qt::FindDirectChildrenOnly);
    if (!button) throw std::logic_error(std::string("no button ") + name + " in " + frame.objectName().toStdString());
    return *button;
}

// Example: a control at 6000, 375 high, and a frame 1575 high give a top of 4425 for "above", 6375
// for "below" and 6000 + 375 - 1575 = 4800 for "bottom-lineup".
void PlacePopupFrame(QWidget& frame, const QWidget& control, std::string_view position) {
    const QPointF place = placeInWindow(control);
    const TwipRect own = twipGeometry(frame);
    const float controlHeight = twipGeometry(control).height;
    float top = static_cast<float>(place.y());
    if (position == "above")
        top -= own.height;
    else if (position == "below")
        top += controlHeight;
    else if (position == "bottom-lineup")
        top += controlHeight - own.height;
    setTwipGeometry(frame, {static_cast<float>(place.x()), top, own.width, own.height});
    frame.raise();
    frame.show();
}

void FitGridWidth(DataGrid& grid, float& widthLeft, float& heightLeft, bool shrink) {
    const QHeaderView& columns = *grid.horizontalHeader();
    int first = 0;
    for (int column = 0; column < columns.count(); ++column)
        if (!grid.isColumnHidden(column)) {
            first = column;
            break;
        }
    // a column's left and top as the grid draws it: past the frame, the row header and the
    // column header
    const QPoint origin = grid.viewport()->mapTo(&grid, QPoint(0, 0));
    // In a grid scrolled sideways the first column can start left of the viewport; the negative
    // position is held at 0.
    const int columnLeft = origin.x() + std::max(columns.count() ? columns.sectionViewportPosition(first) : 0, 0);
    const float columnTop = pixelsToTwips(origin.y());
    heightLeft = std::round(pixelsToTwips(grid.height()) - columnTop);
    widthLeft = std::round(pixelsToTwips(grid.width() - columnLeft));
    float edge = std::round(pixelsToTwips(columnLeft));
    const float rowHeight = pixelsToTwips(std::max(grid.verticalHeader()->defaultSectionSize(), 1));
    const auto& recordset = grid.dataSource();
    const std::int64_t rows = ado::isOpen(recordset) ? recordset->recordCount() : 0;
    // Up to a tenth more rows than fit are tolerated: 3000 of height at 300 a row gives 11, so 11
    // rows need no scroll bar and 12 do. The bar's room then leaves widthLeft and joins edge, so
    // that the narrowed grid still has space for it.
    if (std::nearbyint(heightLeft / rowHeight * 1.1) < static_cast<double>(rows)) {
        widthLeft -= kScrollBarRoom;
        edge += kScrollBarRoom;
    }
    // Both results are already set here, so a caller can measure without resizing.
    if (!shrink) return;
    // Example without a scroll bar: a grid 6000 wide with edge 300 leaves 5700; columns totalling
    // 2400 narrow it to 2700 plus the frame. Columns that fill the room or exceed it leave the
    // width alone.
    float total = 0;
    for (int column = 0; column < columns.count(); ++column)
        if (!grid.isColumnHidden(column)) total += pixelsToTwips(columns.sectionSize(column));
    // the frame's right edge beside the columns, as it stands left of them
    if (total < widthLeft) setTwipWidth(grid, edge + total + pixelsToTwips(grid.frameWidth()));
}

void BindSelectionGrid(DataGrid& grid, std::shared_ptr<ado::Recordset> recordset,
                       const automation::Collection& keyFields, float homeWidth, float homeHeight) {
    // back at home first: the columns are sized by the room of the home size, not by that of
    // the grid as the last binding narrowed it
    setTwipWidth(grid, homeWidth);
    setTwipHeight(grid, homeHeight);
    // Bound before the columns are hidden, as they come from the recordset. A null recordset is
    // passed on too, and the hiding is skipped.
    grid.setDataSource(recordset);
    if (recordset)
        for (std::size_t column = 0; column < recordset->fields().count(); ++column)
            grid.setColumnHidden(static_cast<int>(column),
                                 !keyFields.contains(recordset->fields().item(column).name()));
    // the key columns now in view take their widths, their names whole
    grid.sizeColumnsAnew();
    // FitGridWidth requires these two, but only its narrowing is wanted here.
    float widthLeft = 0;
    float heightLeft = 0;
    FitGridWidth(grid, widthLeft, heightLeft, true);
}

QTableWidget& AddFieldGrid(QWidget& window, int columns, const TwipRect& place) {
    auto& grid = addControl<QTableWidget>(window, "Fg1");
    grid.setColumnCount(columns);
    grid.horizontalHeader()->hide();
    grid.verticalHeader()->hide();
    // Keeps Qt from opening its own cell editor; the record editor lays its txtEdit box over the
    // cell instead.
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.setWordWrap(false);
    setTwipGeometry(grid, place);
    return grid;
}

}  // namespace tarnwick
