#pragma once
// The main window's result area, a part of the window: one result of an execution at a time, a
// recordset in the grid (its long cells prepared first) or a row count or text in the text box;
// the record tools' decision on the shown result; the filter and sort of the grid. The record
// tools' view of the result is kept in the window's public fields EditQuery, EditAlias,
// EditTable and KeyFields.

#include "common/results/result_cells.h"

#include "automation/collection.h"

#include <QObject>

#include <functional>

class QModelIndex;

namespace tarnwick {

class FormMain;
class ProgramContext;

class ResultArea : public QObject {
public:
    // The area on the window's built text box and grid; a child of form.
    explicit ResultArea(FormMain& form);

    void ShowResult(const automation::Variant& result);
    void ShowRecordset(const automation::Variant& result);
    void ShowTextResult(const automation::Variant& result);
    void ShowZiRaDuviza();
    void ShowRecordBrowser();
    void doFilterResult();
    void doSortResult();
    // The result filter dialog's expression editor bound to the program's entry.
    void bindFilterDialog();
    // The result cells of the shown result: its blob files and whole long texts.
    ResultCells& resultCells() { return resultCells_; }
    const ResultCells& resultCells() const { return resultCells_; }

private:
    void connectCommands();
    void showLongCell(const QModelIndex& index);
    bool gridShowsResult() const;
    void openRecordTool(const char* entry, const std::function<void()>& open);

    FormMain& form_;
    ProgramContext& context_;
    ResultCells resultCells_{"MainWin"};
};

}  // namespace tarnwick
