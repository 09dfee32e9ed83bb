#pragma once
// A client-side recordset: rows held in memory with ADO's navigation, editing, Filter, Sort,
// Find, GetString, Clone and the persisted XML rowset format (Save, openFile).
//
// Providers fill one by appending fields, opening it, loading rows and moving to the first
// row; the changes made afterwards stay pending (pendingChanges) until a connection sends them
// (UpdateBatch) or they are accepted.

#include "ado/data_type.h"
#include "ado/field.h"
#include "ado/pending_change.h"
#include "ado/recordset_event.h"
#include "automation/variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ado {

class Connection;
class ForwardCursor;
class RecordsetConnection;
class FilterExpression;
class PackedRows;
class SortOrder;
struct Row;
struct RowStore;

class Recordset : public automation::Object {
public:
    Recordset();
    ~Recordset() override;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    static std::shared_ptr<Recordset> create() { return std::make_shared<Recordset>(); }

    // --- state and properties
    ObjectState state() const;
    CursorLocation cursorLocation() const { return cursorLocation_; }
    void setCursorLocation(CursorLocation location) { cursorLocation_ = location; }
    CursorType cursorType() const { return cursorType_; }
    void setCursorType(CursorType type) { cursorType_ = type; }
    LockType lockType() const { return lockType_; }
    void setLockType(LockType type) { lockType_ = type; }
    // The rows fetched at a time (1 unless set; at least 1). A server-side, forward-only
    // recordset opened with more reads its rows that many at a time on a thread of its own,
    // ahead of its moves (ReadAheadCursor), so that fetching the next rows overlaps the work
    // on the current ones; its connection then serves no other statement until it is closed.
    std::int32_t cacheSize() const { return cacheSize_; }
    void setCacheSize(std::int32_t rows);
    Fields& fields() { return fields_; }
    const Fields& fields() const { return fields_; }

    // --- opening and closing
    // Opens a fabricated recordset with the appended fields and no rows.
    void open();
    // Opens the rows of a query on the connection. With a server-side, forward-only cursor
    // (adUseServer and adOpenForwardOnly set before) the rows are read as the recordset moves
    // and only the current one is held: it moves forward only (MoveFirst before the first move
    // only), RecordCount is -1, and what needs every row (Save, Clone, Filter, Sort, GetString)
    // is refused. Otherwise every row is read at once, as Connection::execute reads them.
    void open(const std::string& source, const std::shared_ptr<Connection>& connection);
    // Opens a persisted XML rowset file (the native library's schema and record files too).
    void openFile(const std::string& path);
    void close();
    // Writes the rows that the filter lets through, with their pending changes, as an XML
    // rowset file. Refuses to replace an existing file.
    void save(const std::string& path, PersistFormat format = adPersistXML);

    // --- navigation
    bool bof() const;
    bool eof() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void move(std::int64_t rows);
    std::int64_t recordCount() const;
    // 1-based position in the current view, or adPosBOF / adPosEOF / adPosUnknown.
    std::int64_t absolutePosition() const;
    void setAbsolutePosition(std::int64_t position);
    // The current row's bookmark: its 1-based ordinal among the rows as they were delivered,
    // kept through Sort and Filter. Clones share bookmarks.
    automation::Variant bookmark() const;
    void setBookmark(const automation::Variant& bookmark);
    // The position (1-based) of the row with the bookmark in this view, 0 when it is not in it.
    std::int64_t positionOfBookmark(std::size_t bookmark) const;
    // The value of a field (0-based) in the row at a position (1-based) of the view, read
    // without moving, as grids read the rows they paint; the row being edited gives its edit
    // buffer. The reference holds until the recordset changes. A position outside the view
    // raises adErrInvalidArgument.
    const automation::Variant& valueAt(std::int64_t position, std::size_t field) const;
    // The same value by copy: a row whose values still wait in their source reads this one
    // alone there and keeps waiting.
    automation::Variant valueCopyAt(std::int64_t position, std::size_t field) const;

    // --- editing
    void addNew();
    void update();
    void cancelUpdate();
    // Deletes the current row; it stays current (without values) until the next move.
    void deleteRecord(AffectEnum affect = adAffectCurrent);
    EditMode editMode() const { return currentDeleted_ ? adEditDelete : editMode_; }
    RecordStatus status() const;

    // --- views
    // A recordset over the same rows with its own position, no filter and no sort, on its first row.
    std::shared_ptr<Recordset> clone();
    // The filter text, or adFilterNone (0) when there is none.
    automation::Variant filter() const;
    // ADO's criteria: "field op value" clauses joined by AND and OR, with parentheses; an empty
    // or blank text removes the filter. Moves to the first row of the new view.
    void setFilter(const std::string& criteria);
    void clearFilter();
    const std::string& sort() const { return sortText_; }
    // "field [ASC|DESC], ..." ; an empty text restores the delivered order. The current row
    // stays current.
    void setSort(const std::string& sortText);
    // One "field op value" clause; moves to the first match or to EOF (BOF going backward).
    void find(const std::string& criteria, std::int64_t skipRows = 0, SearchDirection direction = adSearchForward,
              const automation::Variant& start = {});
    // The rows from the current one, at most numRows (-1: all), leaving the recordset after them.
    std::string getString(StringFormat format = adClipString, std::int64_t numRows = -1,
                          const std::string& columnDelimiter = "\t", const std::string& rowDelimiter = "\r",
                          const std::string& nullExpr = "");

    // --- providers and connections
    // Adds a row as read from its source: not pending, values converted to the field types.
    void loadRow(std::vector<automation::Variant> values);
    // Adds rows as loadRow does, the views told once that their rows changed.
    void loadRows(std::vector<std::vector<automation::Variant>> rows);
    // Adds rows that a provider read compact and already of the field types; each reads its
    // values from them when they are first used.
    void loadRows(std::shared_ptr<const PackedRows> rows);
    // Adds the rows of the source's view as loadRows adds values (converted to these fields'
    // types, one field per field of the source): a row whose values still wait in the compact
    // rows a provider read reads them from there when they are first used, so that no value is
    // made or held for the copy before then.
    void loadRowsOf(const Recordset& source);
    // As loadRowsOf, for a source that is let go afterwards. Into a recordset without rows, the
    // rows of a source that nothing else looks at (no other view, filter, sort, edit or changed
    // row) and whose fields have the types, sizes, precisions and scales of these move over as
    // they are, and the source is left without rows; any other source's rows are loaded as
    // loadRowsOf loads them.
    void takeRowsOf(Recordset& source);
    // Drops every row (for a connection that reads them again).
    void removeAllRows();
    std::vector<PendingChange> pendingChanges() const;
    // The change of the row is now in the database: the row becomes unmodified (a deleted row
    // goes away).
    void acceptChange(std::size_t bookmark);
    void acceptChanges();
    void setActiveConnection(std::shared_ptr<RecordsetConnection> connection);
    const std::shared_ptr<RecordsetConnection>& activeConnection() const { return connection_; }
    // With a connection it sends the pending changes; without one it accepts them.
    void updateBatch(AffectEnum affect = adAffectAll);
    void requery();
    // The next result of the execution that gave this recordset: an open recordset, a closed
    // one for a statement without rows (its count in recordsAffected), or null after the last.
    std::shared_ptr<Recordset> nextRecordset(std::int64_t* recordsAffected = nullptr);

    // --- notification
    [[nodiscard]] Subscription subscribe(RecordsetListener listener);

private:
    friend class Field;
    friend class RowLoader;
    Row& addLoadedRow(std::vector<automation::Variant> values);
    friend class Fields;
    struct ListenerList;

    // Used by Field.
    const FieldInfo& fieldInfo(std::size_t index) const;
    FieldInfo& fieldInfoForChange(std::size_t index);
    automation::Variant currentValue(std::size_t field) const;
    const automation::Variant& currentValueRef(std::size_t field) const;  // no copy of long values
    automation::Variant originalValue(std::size_t field) const;
    void setCurrentValue(std::size_t field, automation::Variant value);
    automation::Variant nextChunk(std::size_t field, std::int64_t size);
    void appendChunk(std::size_t field, const automation::Variant& piece);
    bool appendToEditedValue(std::size_t field, const automation::Variant& piece);

    void requireOpen() const;
    // Refuses what needs more rows than a forward-only recordset holds.
    void requireScrollable(const char* operation) const;
    void readForwardRow();
    void syncView() const;
    void rebuildView() const;
    Row* currentRow() const;
    // The row at a position (1-based) of the view; raises adErrInvalidArgument outside it.
    const Row& rowAt(std::int64_t position) const;
    Row& requireCurrentRow() const;
    void moveTo(std::ptrdiff_t position);
    void finishEdit();
    void beginEdit();
    void attach(std::shared_ptr<RowStore> store);
    void detach();
    void notify(const RecordsetEvent& event) const;
    void notifyAllViews(const RecordsetEvent& event) const;
    void resetChunks();

    std::shared_ptr<RowStore> store_;
    std::vector<FieldInfo> closedFields_;  // the fields while no rows are attached
    Fields fields_;
    mutable std::vector<Row*> view_;
    mutable std::uint64_t viewVersion_ = 0;
    mutable std::ptrdiff_t position_ = -1;  // -1 BOF, view_.size() EOF
    EditMode editMode_ = adEditNone;
    std::vector<automation::Variant> editBuffer_;
    std::size_t bookmarkBeforeAdd_ = 0;
    std::size_t editBookmark_ = 0;  // the row that the edit buffer belongs to
    mutable std::size_t currentBookmark_ = 0;
    bool currentDeleted_ = false;  // the current row was deleted and stays current until a move
    std::string filterText_;
    std::shared_ptr<const FilterExpression> filter_;
    std::string sortText_;
    std::shared_ptr<const SortOrder> sortOrder_;
    CursorLocation cursorLocation_ = adUseClient;
    CursorType cursorType_ = adOpenStatic;
    LockType lockType_ = adLockBatchOptimistic;
    std::int32_t cacheSize_ = 1;
    std::shared_ptr<RecordsetConnection> connection_;
    std::shared_ptr<ListenerList> listeners_;
    int chunkField_ = -1;  // the field whose chunks are being read
    std::int64_t chunkOffset_ = 0;
    int appendField_ = -1;  // the field whose chunks are being appended
    // The query being read forward only, when the recordset was opened so.
    std::unique_ptr<ForwardCursor> forward_;
    std::vector<automation::Variant> forwardRow_;
    bool forwardMoved_ = false;  // a row after the first has been read
};

// True for a recordset that is there and open.
bool isOpen(const std::shared_ptr<Recordset>& recordset);

}  // namespace ado
