/*
 * Keeps a table's current row and a recordset's position in step, and gives columns their width as
 * they come into view. A recordset event leads to followRecordset, which makes the matching row
 * current; a row the user chooses leads through currentChanged to setAbsolutePosition. The flag
 * following_ breaks the circle, since currentChanged does nothing while followRecordset is at
 * work. A model reset clears sized_ and sizes again; scrolling sideways or resizing reaches
 * sizeColumnsInView, which passes over the columns already flagged there.
 */
#include "common/results/data_grid.h"

#include "automation/engine_error.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace tarnwick {
namespace {

// A longer text is wider than any column may be: only its start is measured.
constexpr int kMeasuredCharacters = 1024;

int textWidth(const QFontMetrics& metrics, const QString& text) {
    return metrics.horizontalAdvance(text.size() > kMeasuredCharacters ? text.left(kMeasuredCharacters) : text);
}

}  // namespace

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), model_(new RecordsetModel(this)) {
    // Comes before the modelReset connection below: Qt calls slots in the order they were
    // connected, so the header handles a reset first and the widths set by the lambda last.
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // the header has put every column back to its default width by then
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        sizeColumnsAnew();
        followRecordset();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &DataGrid::sizeColumnsInView);
}

void DataGrid::setDataSource(std::shared_ptr<ado::Recordset> recordset) {
    // The old subscription goes first, so that no event of the old recordset moves the grid while
    // the model changes over.
    subscription_.reset();
    model_->setRecordset(recordset);
    if (recordset)
        subscription_ = recordset->subscribe([this](const ado::RecordsetEvent& event) {
            if (event.kind == ado::RecordsetEventKind::CurrentRowChanged) followRecordset();
        });
    followRecordset();
}

void DataGrid::setEditableFields(std::vector<std::string> names) {
    // The names are tested here because the next statement moves them away. AllEditTriggers
    // includes CurrentChanged, which followRecordset has to mask.
    setEditTriggers(names.empty() ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
    model_->setEditableFields(std::move(names));
}

void DataGrid::sizeColumnsAnew() {
    // One flag per column, by logical index. Clearing them also gives up widths the user has
    // dragged.
    sized_.assign(static_cast<std::size_t>(model_->columnCount()), false);
    sizeColumnsInView();
}

void DataGrid::sizeColumnsInView() {
    const QHeaderView& header = *horizontalHeader();
    // Before the first sizeColumnsAnew sized_ is empty, so an early resize event ends at the zero
    // check.
    const int columns = std::min(header.count(), static_cast<int>(sized_.size()));
    if (columns == 0) return;
    // a grid bound before its window is laid out is still small: the room its window can show
    const int viewWidth = std::max(viewport()->width(), window()->width());
    const int viewHeight = std::max(viewport()->height(), window()->height());
    const int rowHeight = std::max(verticalHeader()->defaultSectionSize(), 1);
    // rowAt gives -1 when no row lies at the top, as in an empty grid; that counts as row 0. The
    // extra row below is the one partly shown: 400 pixels at 22 a row give 18 + 1.
    const int firstRow = std::max(rowAt(0), 0);
    const int rows = std::min(model_->rowCount() - firstRow, viewHeight / rowHeight + 1);
    for (int visual = std::max(header.visualIndexAt(0), 0); visual < columns; ++visual) {
        const int column = header.logicalIndex(visual);
        // The position is read after the columns before it got their widths: in a view 900 wide,
        // three columns of 300 put the fourth at 900, and the walk ends with that one left for a
        // later scroll.
        if (header.sectionViewportPosition(column) >= viewWidth) break;
        if (column < 0 || sized_[static_cast<std::size_t>(column)] || header.isSectionHidden(column)) continue;
        // Flagged before the resize, so a call that comes back here meanwhile passes the column
        // over. A hidden column is skipped unflagged and can still be sized once it is shown.
        sized_[static_cast<std::size_t>(column)] = true;
        sizeColumnToShownRows(column, firstRow, rows);
    }
}

int DataGrid::columnsRoom() const {
    // a grid bound before its window is laid out has a viewport of its first size still
    const int rowHeader = verticalHeader()->isHidden() ? 0 : verticalHeader()->sizeHint().width();
    // A grid 800 wide with a frame of 1 and a row header of 30 has 800 - 2 - 30 = 768, taken when
    // the viewport is still narrower.
    return std::max(viewport()->width(), width() - 2 * frameWidth() - rowHeader);
}

int DataGrid::cellMargins() const {
    // The grid line adds 1 when shown: a focus margin of 2 gives 2 * 3 + 2 * 2 + 1 = 11.
    return 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) +
           2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + showGrid();
}

void DataGrid::sizeColumnToShownRows(int column, int firstRow, int rows) {
    QHeaderView& header = *horizontalHeader();
    // The minimum section size also keeps the clamp below valid, which needs its upper bound no
    // lower than its lower one: a viewport 60 wide would otherwise give 20.
    const int widest =
        std::max(valuesShownWhole_ ? columnsRoom() : viewport()->width() / 3, header.minimumSectionSize());
    const QFontMetrics headerFont(header.font());
    const QFontMetrics cellFont(font());
    // the room the header's painting takes beside the text
    const int headerMargins = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header) +
                              style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, &header);
    const int cellMargins = this->cellMargins();
    const int headerWidth =
        textWidth(headerFont, model_->headerData(column, Qt::Horizontal).toString()) + headerMargins;
    int width = headerWidth;
    // Stops at the first value that reaches the limit, as further rows could not change the
    // result. With no rows the header alone decides.
    for (int row = firstRow; row < firstRow + rows && width < widest; ++row)
        width = std::max(width, textWidth(cellFont, model_->index(row, column).data().toString()) + cellMargins);
    width = std::clamp(width, header.minimumSectionSize(), widest);
    // The header's width is applied after the clamp, so it may pass the limit: with a limit of 300
    // and a header of 400 the column gets 400, or 300 when headers need not be whole.
    header.resizeSection(column, headersShownWhole_ ? std::max(width, headerWidth) : width);
}

void DataGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    sizeColumnsInView();
}

bool DataGrid::isCellTextCut(const QModelIndex& index) const {
    if (!index.isValid()) return false;
    // the margins hold the grid's line, which the cell's own rectangle leaves out
    return textWidth(fontMetrics(), index.data().toString()) + cellMargins() > columnWidth(index.column());
}

bool DataGrid::viewportEvent(QEvent* event) {
    if (!valuesShownWhole_ || event->type() != QEvent::ToolTip) return QTableView::viewportEvent(event);
    const auto& help = static_cast<const QHelpEvent&>(*event);
    const QModelIndex index = indexAt(help.pos());
    if (isCellTextCut(index))
        QToolTip::showText(help.globalPos(), index.data().toString(), viewport(), visualRect(index));
    else
        QToolTip::hideText();
    // Handled here in both cases, so the base class shows no tooltip of its own.
    return true;
}

void DataGrid::followRecordset() {
    const auto& recordset = model_->recordset();
    if (!recordset || recordset->state() != ado::adStateOpen) return;
    const std::int64_t position = recordset->absolutePosition();
    following_ = true;
    // a cell the recordset's move makes current is not opened for editing, as one the user
    // chooses is
    const EditTriggers triggers = editTriggers();
    setEditTriggers(triggers & ~QAbstractItemView::CurrentChanged);
    // Positions count from 1 and model rows from 0, so position 5 is row 4. A position outside the
    // rows clears the current cell.
    if (position >= 1 && position <= model_->rowCount()) {
        const int column = std::max(currentIndex().column(), 0);
        const QModelIndex row = model_->index(static_cast<int>(position - 1), column);
        setCurrentIndex(row);
        scrollTo(row);
    } else {
        setCurrentIndex({});
    }
    setEditTriggers(triggers);
    following_ = false;
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    const auto& recordset = model_->recordset();
    if (following_ || !current.isValid() || !recordset || recordset->state() != ado::adStateOpen) return;
    // A move between cells of one row ends here and leaves the recordset alone.
    if (recordset->absolutePosition() == current.row() + 1) return;
    try {
        recordset->setAbsolutePosition(current.row() + 1);
    } catch (const automation::EngineError&) {
        followRecordset();  // the recordset stays (its row being edited could not be written)
    }
}

}  // namespace tarnwick
