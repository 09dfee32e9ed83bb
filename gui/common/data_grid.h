#pragma once
// The data grid of the result windows: a table over a recordset (DataSource), whose current row
// and the recordset's position follow each other: choosing a row moves the recordset there,
// moving the recordset moves the grid. Rows have one height, so a grid of any length binds,
// paints and scrolls at once.

#include "common/recordset_model.h"

#include "ado/recordset.h"
#include "ado/recordset_event.h"

#include <QTableView>

#include <memory>

namespace tarnwick {

class DataGrid : public QTableView {
public:
    explicit DataGrid(QWidget* parent = nullptr);

    // None unbinds the grid.
    void setDataSource(std::shared_ptr<ado::Recordset> recordset);
    const std::shared_ptr<ado::Recordset>& dataSource() const { return model_->recordset(); }
    RecordsetModel& recordsetModel() { return *model_; }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void followRecordset();

    RecordsetModel* model_;
    ado::Subscription subscription_;
    bool following_ = false;  // the grid moves because the recordset moved
};

}  // namespace tarnwick
