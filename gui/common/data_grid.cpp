/*
 * Keeps a table view's current row and a recordset's position in step. Events of the recordset
 * lead to followRecordset, which moves the view; a row chosen in the view leads to currentChanged,
 * which moves the recordset. The following_ flag stops the first path from setting off the second.
 * Columns are sized once for each binding, from the header and the rows that can be seen.
 */
#include "common/data_grid.h"

#include "automation/engine_error.h"

#include <QHeaderView>
#include <QStyle>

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
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    QHeaderView* rows = verticalHeader();
    // With fixed heights the view need not measure rows, and sizeColumnsToShownRows can divide by
    // the default height to count the visible ones.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A model reset clears the view's current index, so it is taken from the recordset again.
    connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::followRecordset);
}

void DataGrid::setDataSource(std::shared_ptr<ado::Recordset> recordset) {
    // The old recordset must stop reporting before the model changes, or its moves would steer a
    // grid that shows other rows.
    subscription_.reset();
    model_->setRecordset(recordset);
    if (recordset)
        subscription_ = recordset->subscribe([this](const ado::RecordsetEvent& event) {
            if (event.kind == ado::RecordsetEventKind::CurrentRowChanged) followRecordset();
        });
    // Later model resets do not size the columns again, so widths that the user has dragged stay
    // until the next binding.
    sizeColumnsToShownRows();
    followRecordset();
}

void DataGrid::sizeColumnsToShownRows() {
    const int columns = model_->columnCount();
    if (columns == 0) return;
    QHeaderView& header = *horizontalHeader();
    const int rowHeight = std::max(verticalHeader()->defaultSectionSize(), 1);
    // a grid bound before its window is laid out is still small: the rows its window can show
    const int viewHeight = std::max(viewport()->height(), window()->height());
    // One row more than fits covers a partly visible last row: a height of 410 with rows of 20
    // gives 20 + 1 = 21 rows, or fewer if the recordset is shorter.
    const int shownRows = std::min(model_->rowCount(), viewHeight / rowHeight + 1);
    // No column starts wider than a third of the view. Taking at least the minimum section size
    // also keeps the bounds of the clamp below in order.
    const int widest = std::max(viewport()->width() / 3, header.minimumSectionSize());
    const QFontMetrics headerFont(header.font());
    const QFontMetrics cellFont(font());
    // the room the header's and the cells' painting take beside the text
    const int headerMargins = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header) +
                              style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, &header);
    const int cellMargins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) +
                            2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + showGrid();
    for (int column = 0; column < columns; ++column) {
        int width = textWidth(headerFont, model_->headerData(column, Qt::Horizontal).toString()) + headerMargins;
        // Measuring stops once the limit is reached, since further rows could not change the
        // clamped width.
        for (int row = 0; row < shownRows && width < widest; ++row)
            width = std::max(width, textWidth(cellFont, model_->index(row, column).data().toString()) + cellMargins);
        header.resizeSection(column, std::clamp(width, header.minimumSectionSize(), widest));
    }
}

void DataGrid::followRecordset() {
    const auto& recordset = model_->recordset();
    if (!recordset || recordset->state() != ado::adStateOpen) return;
    const std::int64_t position = recordset->absolutePosition();
    // setCurrentIndex calls currentChanged before it returns; the flag keeps that call from moving
    // the recordset in turn.
    following_ = true;
    // Positions count from 1 and model rows from 0, so position 5 is row 4. A position outside the
    // rows, as before the first or after the last record, leaves the grid without a current row.
    if (position >= 1 && position <= model_->rowCount()) {
        // The current column is kept while the row changes; without a current index it is -1,
        // which becomes column 0.
        const int column = std::max(currentIndex().column(), 0);
        const QModelIndex row = model_->index(static_cast<int>(position - 1), column);
        setCurrentIndex(row);
        scrollTo(row);
    } else {
        setCurrentIndex({});
    }
    following_ = false;
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    const auto& recordset = model_->recordset();
    if (following_ || !current.isValid() || !recordset || recordset->state() != ado::adStateOpen) return;
    // Moving to another column in the same row must not reposition the recordset.
    if (recordset->absolutePosition() == current.row() + 1) return;
    try {
        recordset->setAbsolutePosition(current.row() + 1);
    } catch (const automation::EngineError&) {
        followRecordset();  // the recordset stays (its row being edited could not be written)
    }
}

}  // namespace tarnwick
