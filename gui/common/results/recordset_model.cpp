/*
 * Reads cells on demand from a shared recordset for Qt's views and turns the recordset's events
 * into model signals. Once setRecordset has subscribed, rows_ and columns_ hold the counts the
 * views were last told, and they change only between beginResetModel and endResetModel. A new view
 * resets at once, added or deleted rows wait for a queued reset, and a changed field repaints its
 * cells. Edits go the other way: setData moves the recordset to the row, sets the field and
 * updates.
 */
#include "common/results/recordset_model.h"

#include "automation/engine_error.h"
#include "automation/vb_text.h"

#include <QMetaObject>

#include <algorithm>

namespace tarnwick {
namespace {

// A cell shows one line: of a longer text only its start is shown, so that a cell of many
// megabytes paints at once. The value itself stays whole.
constexpr std::size_t kShownCharacters = 4096;

QString shownText(const automation::Variant& value) {
    // The byte size is a cheap first test: a text of at most 4096 bytes cannot have more
    // characters than that, so it needs no cut.
    if (const std::string* text = value.stringValue(); text && text->size() > kShownCharacters)
        return QString::fromStdString(automation::Left(*text, kShownCharacters));
    return QString::fromStdString(value.textOrEmpty());
}

// A Boolean is of number kind too, but is left out so that it is not right-aligned like an amount.
bool isNumber(const automation::Variant& value) {
    return value.isNumberKind() && value.type() != automation::VarType::Boolean;
}

}  // namespace

RecordsetModel::RecordsetModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordsetModel::setRecordset(std::shared_ptr<ado::Recordset> recordset) {
    beginResetModel();
    // The old subscription ends before its recordset is replaced, so no event of the former one is
    // handled against the new one.
    subscription_.reset();
    recordset_ = std::move(recordset);
    if (recordset_)
        subscription_ = recordset_->subscribe([this](const ado::RecordsetEvent& event) { onRecordsetEvent(event); });
    countRowsAndColumns();
    endResetModel();
}

// Call it only inside a model reset, since the views rely on these counts staying put otherwise.
void RecordsetModel::countRowsAndColumns() {
    const bool open = ado::isOpen(recordset_);
    rows_ = open ? static_cast<int>(recordset_->recordCount()) : 0;
    columns_ = open ? static_cast<int>(recordset_->fields().count()) : 0;
}

// A valid parent is a cell, and cells of a table have no children.
int RecordsetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int RecordsetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant RecordsetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole))
        return {};
    // a row deleted a moment ago may still be counted until the reset that follows
    if (!recordset_ || index.row() >= recordset_->recordCount()) return {};
    try {
        // valueAt counts rows from 1 and columns from 0, so the view's cell (2, 0) is read as
        // valueAt(3, 0).
        const automation::Variant& value =
            recordset_->valueAt(index.row() + 1, static_cast<std::size_t>(index.column()));
        if (role == Qt::TextAlignmentRole)
            return isNumber(value) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        return shownText(value);
    } catch (const automation::EngineError&) {
        return {};  // an object reference has no text
    }
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // columns_ is above 0 only if the recordset was open at the last count, so this test also
    // guards the access to recordset_.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < columns_)
        return QString::fromStdString(recordset_->fields()[static_cast<std::size_t>(section)].name());
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool RecordsetModel::isEditableColumn(int column) const {
    if (editableFields_.empty() || column < 0 || column >= columns_) return false;
    const std::string& name = recordset_->fields()[static_cast<std::size_t>(column)].name();
    return std::any_of(editableFields_.begin(), editableFields_.end(),
                       [&](const std::string& editable) { return automation::equalsNoCase(editable, name); });
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled |
           (isEditableColumn(index.column()) ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

bool RecordsetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !isEditableColumn(index.column()) || !recordset_ ||
        index.row() >= recordset_->recordCount())
        return false;
    try {
        // Fields act on the current row, so the move must come before setValue; the recordset
        // stays on the edited row afterwards.
        recordset_->setAbsolutePosition(index.row() + 1);
        recordset_->fields()[static_cast<std::size_t>(index.column())].setValue(
            automation::Variant(value.toString().toStdString()));
        recordset_->update();
        return true;
    } catch (const std::exception&) {
        return false;  // a value the field cannot take leaves the cell as it was
    }
}

void RecordsetModel::onRecordsetEvent(const ado::RecordsetEvent& event) {
    switch (event.kind) {
    case ado::RecordsetEventKind::RowsReset: resetNow(); break;
    case ado::RecordsetEventKind::RowAdded:
    case ado::RecordsetEventKind::RowDeleted: resetSoon(); break;
    case ado::RecordsetEventKind::FieldChanged: {
        const std::int64_t position = recordset_->positionOfBookmark(event.bookmark);
        // A position below 1 or past the announced rows is no row the views know, so there is
        // nothing to repaint.
        if (position < 1 || position > rows_) break;
        const int row = static_cast<int>(position - 1);
        // A negative field stands for the whole row: position 3 with 5 columns repaints cells (2,
        // 0) to (2, 4).
        const int first = event.field < 0 ? 0 : event.field;
        const int last = event.field < 0 ? columns_ - 1 : event.field;
        emit dataChanged(index(row, first), index(row, last));
        break;
    }
    case ado::RecordsetEventKind::CurrentRowChanged: break;
    }
}

void RecordsetModel::resetNow() {
    // Clearing the flag first turns a reset still waiting in the event queue into a no-op.
    resetQueued_ = false;
    beginResetModel();
    countRowsAndColumns();
    endResetModel();
}

void RecordsetModel::resetSoon() {
    if (resetQueued_) return;
    resetQueued_ = true;
    // Deleting 100 rows in one loop queues a single call, which runs when control returns to the
    // event loop. With the model as its context, the call is dropped if the model is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (resetQueued_) resetNow();
        },
        Qt::QueuedConnection);
}

}  // namespace tarnwick
