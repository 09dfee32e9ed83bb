#pragma once
// The model of every data grid: a shared recordset shown as it stands, without copying a row.
// Rows are the recordset's current view (its Filter and Sort), columns its fields; a Null shows
// empty, dates in ISO form, numbers with "." whatever the locale, a text of thousands of
// characters by its start. Changes of the recordset (a
// new view, a value set through a Field, rows added or deleted, closing) reach the views. While
// it is bound, the recordset is read and changed on the GUI thread only.

#include "ado/recordset.h"
#include "ado/recordset_event.h"

#include <QAbstractTableModel>

#include <memory>
#include <string>
#include <vector>

namespace tarnwick {

class RecordsetModel : public QAbstractTableModel {
public:
    explicit RecordsetModel(QObject* parent = nullptr);

    // None shows nothing; so does a closed recordset.
    void setRecordset(std::shared_ptr<ado::Recordset> recordset);
    const std::shared_ptr<ado::Recordset>& recordset() const { return recordset_; }
    // The fields (by name, in any case) whose cells the user may type into: a typed cell is
    // written into its row of the recordset (as text, which the field converts to its type).
    // None by default.
    void setEditableFields(std::vector<std::string> names) { editableFields_ = std::move(names); }
    bool isEditableColumn(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void onRecordsetEvent(const ado::RecordsetEvent& event);
    void resetNow();
    void resetSoon();  // rows added or deleted one by one come out in one reset
    void countRowsAndColumns();

    std::shared_ptr<ado::Recordset> recordset_;
    ado::Subscription subscription_;
    // What the views were last told: a grid never sees a count change before its reset.
    int rows_ = 0;
    int columns_ = 0;
    bool resetQueued_ = false;
    std::vector<std::string> editableFields_;
};

}  // namespace tarnwick
