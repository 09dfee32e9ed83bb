// The recordset's life: opening, closing, its shared rows, its view of them and notification.
#include "ado/recordset.h"

#include "ado/ado_error.h"
#include "ado/forward_cursor.h"
#include "ado/recordset_connection.h"
#include "field_value.h"
#include "filter_expression.h"
#include "packed_rows.h"
#include "row_store.h"
#include "sort_order.h"

#include <algorithm>
#include <map>

namespace ado {

using automation::Variant;

// Keeps a recordset open by holding a row store, which several recordsets may share, and shows the
// rows through view_, a list of row pointers after filter and sort. The store carries a version,
// and syncView rebuilds the view when that differs from the one the view was built for. The
// loading methods add rows to the store and then tell each recordset on it through notifyAllViews.
// Row statuses carry the unsent changes: pendingChanges collects them and the accept methods
// settle them.
struct Recordset::ListenerList {
    std::vector<std::pair<int, RecordsetListener>> items;
    int nextId = 1;
};

Recordset::Recordset() : fields_(*this), listeners_(std::make_shared<ListenerList>()) {}

// The store holds plain pointers to its views, so this one must leave the list before it is gone;
// notifyAllViews would otherwise call into a destroyed recordset.
Recordset::~Recordset() { detach(); }

ObjectState Recordset::state() const { return store_ ? adStateOpen : adStateClosed; }

void Recordset::requireOpen() const {
    if (!store_) raiseRecordsetError(error::adErrObjectClosed);
}

void Recordset::open() {
    if (store_) raiseRecordsetError(error::adErrObjectOpen);
    if (closedFields_.empty()) raiseRecordsetError(error::adErrIllegalOperation, "The recordset has no fields.");
    auto store = std::make_shared<RowStore>();
    store->fields = closedFields_;
    attach(std::move(store));
}

void Recordset::close() {
    requireOpen();
    // The edit is dropped while the store is still held: cancelUpdate takes an added row out of
    // it, and detach alone would leave that row to the other views.
    if (editMode_ != adEditNone) cancelUpdate();
    // Copied before detach lets go of the store, so the closed recordset keeps its fields and can
    // be opened again with them.
    closedFields_ = store_->fields;
    detach();
    forward_.reset();
    forwardMoved_ = false;
    filterText_.clear();
    filter_.reset();
    sortText_.clear();
    sortOrder_.reset();
    notify({RecordsetEventKind::RowsReset});
}

// Expects that no other store is held, for the old one would keep this recordset in its list. The
// view is rebuilt whatever its version, since a number left from a former store could match the
// new one by chance. The position then goes to the first row, or to -1 with bookmark 0 when the
// view is empty.
void Recordset::attach(std::shared_ptr<RowStore> store) {
    store_ = std::move(store);
    store_->views.push_back(this);
    fields_.rebuild(store_->fields.size());
    rebuildView();
    position_ = view_.empty() ? -1 : 0;
    currentBookmark_ = view_.empty() ? 0 : view_[0]->bookmark;
    notify({RecordsetEventKind::RowsReset});
}

void Recordset::detach() {
    if (!store_) return;
    auto& views = store_->views;
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    store_.reset();
    view_.clear();
    position_ = -1;
    currentBookmark_ = 0;
    currentDeleted_ = false;
    editMode_ = adEditNone;
    editBuffer_.clear();
}

const FieldInfo& Recordset::fieldInfo(std::size_t index) const {
    return store_ ? store_->fields.at(index) : closedFields_.at(index);
}

FieldInfo& Recordset::fieldInfoForChange(std::size_t index) {
    if (store_) raiseRecordsetError(error::adErrObjectOpen);
    return closedFields_.at(index);
}

// --- the view: the rows that the filter lets through, in the sort order

void Recordset::syncView() const {
    if (store_ && viewVersion_ != store_->version) rebuildView();
}

void Recordset::rebuildView() const {
    // Filter and Sort need every value: read them first, so that a bad one leaves the view whole.
    if (filter_ || sortOrder_) store_->readAllValues();
    // The store's list is taken whole when nothing can be hidden; otherwise deleted rows and those
    // the filter refuses are left out. The sort comes last, on the rows that remain.
    if (!filter_ && store_->deletedRows == 0) {
        view_.assign(store_->rows.begin(), store_->rows.end());
    } else {
        view_.clear();
        view_.reserve(store_->rows.size());
        for (Row* row : store_->rows)
            if (!row->isDeleted() && (!filter_ || filter_->matches(row->values()))) view_.push_back(row);
    }
    if (sortOrder_) sortOrder_->sort(view_);
    viewVersion_ = store_->version;
    // Stay on the current row when it is still there, else on the row that took its place.
    if (currentBookmark_ != 0) {
        auto it = std::find_if(view_.begin(), view_.end(),
                               [this](const Row* row) { return row->bookmark == currentBookmark_; });
        if (it != view_.end()) {
            position_ = it - view_.begin();
            return;
        }
    }
    // Reached when the current row has left the view or there was none. With three rows left, a
    // position of 1 stays and takes the bookmark of the row now there, while 4 becomes 3, the
    // place past the last row, with bookmark 0.
    position_ = std::clamp<std::ptrdiff_t>(position_, -1, static_cast<std::ptrdiff_t>(view_.size()));
    bool onRow = position_ >= 0 && position_ < static_cast<std::ptrdiff_t>(view_.size());
    currentBookmark_ = onRow ? view_[static_cast<std::size_t>(position_)]->bookmark : 0;
}

Row* Recordset::currentRow() const {
    syncView();
    // After a delete, position_ already points at the following row, so without the flag that row
    // would pass for the current one.
    if (currentDeleted_ || position_ < 0 || position_ >= static_cast<std::ptrdiff_t>(view_.size())) return nullptr;
    return view_[static_cast<std::size_t>(position_)];
}

Row& Recordset::requireCurrentRow() const {
    requireOpen();
    Row* row = currentRow();
    if (!row) raiseRecordsetError(error::adErrNoCurrentRecord);
    return *row;
}

// --- notification

Subscription Recordset::subscribe(RecordsetListener listener) {
    int id = listeners_->nextId++;
    listeners_->items.emplace_back(id, std::move(listener));
    // Held weakly, so a subscription may outlive the recordset: the lock then fails and there is
    // nothing to erase.
    std::weak_ptr<ListenerList> list = listeners_;
    return Subscription([list, id] {
        if (auto held = list.lock()) {
            auto& items = held->items;
            items.erase(std::remove_if(items.begin(), items.end(), [id](const auto& item) { return item.first == id; }),
                        items.end());
        }
    });
}

void Recordset::notify(const RecordsetEvent& event) const {
    if (listeners_->items.empty()) return;
    auto items = listeners_->items;  // a listener may subscribe or cancel while it runs
    for (const auto& item : items) item.second(event);
}

void Recordset::notifyAllViews(const RecordsetEvent& event) const {
    if (!store_) return;
    auto views = store_->views;
    for (const Recordset* view : views) view->notify(event);
}

// --- providers and connections

Row& Recordset::addLoadedRow(std::vector<Variant> values) {
    if (values.size() != store_->fields.size())
        raiseRecordsetError(error::adErrInvalidArgument, "A row needs one value per field.");
    // Every value is converted before the row is added, so a failed conversion leaves no
    // half-built row in the store.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = toFieldValue(store_->fields[i], std::move(values[i]));
    return store_->addLoaded(std::move(values));
}

void Recordset::loadRow(std::vector<Variant> values) {
    requireOpen();
    const Row& row = addLoadedRow(std::move(values));
    notifyAllViews({RecordsetEventKind::RowAdded, row.bookmark});
}

void Recordset::loadRows(std::vector<std::vector<Variant>> rows) {
    requireOpen();
    for (auto& values : rows) addLoadedRow(std::move(values));
    notifyAllViews({RecordsetEventKind::RowsReset});
}

void Recordset::loadRows(std::shared_ptr<const PackedRows> rows) {
    requireOpen();
    if (rows->fieldCount() != store_->fields.size())
        raiseRecordsetError(error::adErrInvalidArgument, "A row needs one value per field.");
    store_->addPacked(std::move(rows));
    notifyAllViews({RecordsetEventKind::RowsReset});
}

void Recordset::loadRowsOf(const Recordset& source) {
    requireOpen();
    source.requireOpen();
    source.requireScrollable("Copying the rows");
    if (source.store_->fields.size() != store_->fields.size())
        raiseRecordsetError(error::adErrInvalidArgument, "A row needs one value per field.");
    source.syncView();
    store_->rows.reserve(store_->rows.size() + source.view_.size());
    std::map<const LazyRowSource*, std::shared_ptr<const ConvertedPackedRows>> converted;
    for (const Row* row : source.view_) {
        // A row being edited in the source is copied from its edit buffer, so changes not yet
        // saved there come along.
        const bool edited = source.editMode_ != adEditNone && row->bookmark == source.editBookmark_;
        const auto* packed = dynamic_cast<const PackedRows*>(row->lazySource);
        if (!packed || edited) {
            addLoadedRow(edited ? source.editBuffer_ : row->values());
            continue;
        }
        // A reference to the map's slot, empty at the first row of a packed source and filled
        // below. A thousand rows from one source thus make one ConvertedPackedRows and a thousand
        // addLazy calls.
        std::shared_ptr<const ConvertedPackedRows>& rows = converted[packed];
        if (!rows) {
            // The row has only a plain pointer to its packed source; the search finds the shared
            // pointer that owns it, on which the converted rows are built.
            for (const auto& kept : source.store_->packedSources) {
                if (kept.get() != packed) continue;
                rows = std::make_shared<ConvertedPackedRows>(std::static_pointer_cast<const PackedRows>(kept),
                                                             store_->fields);
                store_->keepSource(rows);
            }
        }
        if (!rows) {  // not one of the source's own: its values are copied
            addLoadedRow(row->values());
            continue;
        }
        store_->addLazy(*rows, row->lazyItem);
    }
    notifyAllViews({RecordsetEventKind::RowsReset});
}

namespace {

bool sameValueShapes(const std::vector<FieldInfo>& a, const std::vector<FieldInfo>& b) {
    // Names play no part, and lists of different length are unequal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const FieldInfo& x, const FieldInfo& y) {
        return x.type == y.type && x.definedSize == y.definedSize && x.precision == y.precision &&
               x.numericScale == y.numericScale;
    });
}

}  // namespace

void Recordset::takeRowsOf(Recordset& source) {
    requireOpen();
    source.requireOpen();
    source.requireScrollable("Copying the rows");
    RowStore& from = *source.store_;
    // Rows can change stores only when no other view sees them and no value needs converting: the
    // target is empty, each store has a single view, the source has no filter, sort, edit or
    // unsent change, and both field lists hold values alike. In any other case the rows are copied
    // and the source keeps its own.
    const bool movable =
        store_->rows.empty() && store_->views.size() == 1 && from.views.size() == 1 && !source.filter_ &&
        !source.sortOrder_ && source.editMode_ == adEditNone && from.deletedRows == 0 &&
        sameValueShapes(from.fields, store_->fields) &&
        std::all_of(from.rows.begin(), from.rows.end(), [](const Row* row) { return row->status == adRecUnmodified; });
    if (!movable) return loadRowsOf(source);
    store_->takeRows(from);
    // The bookmark's row has left, so the next rebuild of the view must not look for it.
    source.currentBookmark_ = 0;
    source.currentDeleted_ = false;
    source.notifyAllViews({RecordsetEventKind::RowsReset});
    notifyAllViews({RecordsetEventKind::RowsReset});
}

void Recordset::removeAllRows() {
    requireOpen();
    // Must come before the clear, since cancelling an AddNew looks up the added row in the store.
    if (editMode_ != adEditNone) cancelUpdate();
    store_->clear();
    currentBookmark_ = 0;
    currentDeleted_ = false;
    notifyAllViews({RecordsetEventKind::RowsReset});
}

std::vector<PendingChange> Recordset::pendingChanges() const {
    requireOpen();
    std::vector<PendingChange> changes;
    // Walks the store and not the view, so deleted rows and rows hidden by a filter are reported
    // too. An edit still in the buffer is not: its values reach the row in update.
    for (const Row* row : store_->rows) {
        if (row->status == adRecUnmodified) continue;
        std::vector<Variant> original = row->status == adRecNew ? std::vector<Variant>{} : row->originalValues();
        changes.push_back({row->status, row->bookmark, std::move(original), row->values()});
    }
    return changes;
}

void Recordset::acceptChange(std::size_t bookmark) {
    requireOpen();
    Row* row = store_->find(bookmark);
    if (!row)
        raiseRecordsetError(error::adErrInvalidArgument, "No row has the bookmark " + std::to_string(bookmark) + ".");
    if (row->isDeleted()) {
        store_->erase(row);
        return;
    }
    row->status = adRecUnmodified;
    row->original.reset();
}

void Recordset::acceptChanges() {
    requireOpen();
    auto& rows = store_->rows;
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const Row* row) { return row->isDeleted(); }), rows.end());
    store_->deletedRows = 0;
    for (Row* row : rows) {
        row->status = adRecUnmodified;
        row->original.reset();
    }
    // The list was edited directly, so the version is moved here to make each view on the store
    // rebuild at its next syncView.
    ++store_->version;
}

void Recordset::setActiveConnection(std::shared_ptr<RecordsetConnection> connection) {
    connection_ = std::move(connection);
}

void Recordset::updateBatch(AffectEnum affect) {
    requireOpen();
    // Saved first, so that the buffered edit counts among the pending changes.
    finishEdit();
    if (connection_)
        connection_->updateBatch(*this, affect);
    else
        acceptChanges();
}

void Recordset::requery() {
    requireOpen();
    if (!connection_) raiseRecordsetError(error::adErrFeatureNotAvailable, "The recordset has no connection.");
    finishEdit();
    connection_->requery(*this);
}

std::shared_ptr<Recordset> Recordset::nextRecordset(std::int64_t* recordsAffected) {
    if (!connection_) {
        if (recordsAffected) *recordsAffected = -1;
        return nullptr;
    }
    return connection_->nextRecordset(*this, recordsAffected);
}

bool isOpen(const std::shared_ptr<Recordset>& recordset) { return recordset && recordset->state() == adStateOpen; }

}  // namespace ado
