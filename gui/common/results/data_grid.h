#pragma once
// The data grid of the result windows: a table over a recordset (DataSource), whose current row
// and the recordset's position follow each other: choosing a row moves the recordset there,
// moving the recordset moves the grid. Rows have one height, so a grid of any length binds,
// paints and scrolls at once. A column takes the width of its header and of its widest value
// among the rows in view, at most a third of the grid's width, when it first comes into view
// (on binding, or as the grid scrolls or widens); no other row or column is read for it, so a
// result of any width binds at once. A grid of a few named columns may keep every header whole
// beyond that third, and every value whole up to the grid's width, a value cut even so showing
// whole in its cell's tooltip.

#include "common/results/recordset_model.h"

#include "ado/recordset.h"
#include "ado/recordset_event.h"

#include <QTableView>

#include <memory>
#include <string>
#include <vector>

namespace tarnwick {

class ResultCells;

class DataGrid : public QTableView {
public:
    explicit DataGrid(QWidget* parent = nullptr);

    // None unbinds the grid.
    void setDataSource(std::shared_ptr<ado::Recordset> recordset);
    const std::shared_ptr<ado::Recordset>& dataSource() const { return model_->recordset(); }
    RecordsetModel& recordsetModel() { return *model_; }
    // The columns the user may type into, by field name: a click, a double click, F2 or a key
    // typed on such a cell edits it; the other columns stay read-only.
    void setEditableFields(std::vector<std::string> names);

    // Every column at least as wide as its header's text, beyond a third of the grid.
    void setHeadersShownWhole(bool whole) { headersShownWhole_ = whole; }
    // Every column as wide as its widest value in view up to the grid's whole width, and a
    // value wider than its cell even so shown whole in the cell's tooltip.
    void setValuesShownWhole(bool whole) { valuesShownWhole_ = whole; }
    // Whether the cell's text is wider than the cell shows.
    bool isCellTextCut(const QModelIndex& index) const;
    // The columns shown now sized anew, as on binding (after columns were hidden or shown).
    void sizeColumnsAnew();

    // The long cells of the shown result, kept by the window that owns both; copies of the
    // result that leave the grid take their whole values from them.
    void setResultCells(const ResultCells* cells) { resultCells_ = cells; }
    const ResultCells* resultCells() const { return resultCells_; }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void followRecordset();
    void sizeColumnsInView();
    void sizeColumnToShownRows(int column, int firstRow, int rows);
    // The room a cell's painting takes beside its text.
    int cellMargins() const;
    // The width the columns are shown in.
    int columnsRoom() const;

    RecordsetModel* model_;
    std::vector<bool> sized_;  // by column: sized once, then left to the user
    const ResultCells* resultCells_ = nullptr;
    ado::Subscription subscription_;
    bool following_ = false;  // the grid moves because the recordset moved
    bool headersShownWhole_ = false;
    bool valuesShownWhole_ = false;
};

}  // namespace tarnwick
