#include "common/data_grid.h"

#include "automation/engine_error.h"

#include <QHeaderView>

namespace tarnwick {

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), model_(new RecordsetModel(this)) {
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::followRecordset);
}

void DataGrid::setDataSource(std::shared_ptr<ado::Recordset> recordset) {
    subscription_.reset();
    model_->setRecordset(recordset);
    if (recordset)
        subscription_ = recordset->subscribe([this](const ado::RecordsetEvent& event) {
            if (event.kind == ado::RecordsetEventKind::CurrentRowChanged) followRecordset();
        });
    followRecordset();
}

void DataGrid::followRecordset() {
    const auto& recordset = model_->recordset();
    if (!recordset || recordset->state() != ado::adStateOpen) return;
    const std::int64_t position = recordset->absolutePosition();
    following_ = true;
    if (position >= 1 && position <= model_->rowCount()) {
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
    if (recordset->absolutePosition() == current.row() + 1) return;
    try {
        recordset->setAbsolutePosition(current.row() + 1);
    } catch (const automation::EngineError&) {
        followRecordset();  // the recordset stays (its row being edited could not be written)
    }
}

}  // namespace tarnwick
