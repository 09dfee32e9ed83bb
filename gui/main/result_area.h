#pragma once
// The main window's result area, a part of the window: the result display it shares with the
// database windows (one result at a time, the record tools on it) and the filter and sort of the
// grid. The record tools' view of the result is kept in the window's public fields ResultIndex,
// EditQuery, EditAlias, EditTable and KeyFields.

#include "main/result_display.h"

#include <QObject>

#include <functional>

class QModelIndex;

namespace tarnwick {

class FormMain;
class ProgramContext;
struct ProgramEntries;

class ResultArea : public QObject {
public:
    // The area on the window's built text box and grid; a child of form.
    explicit ResultArea(FormMain& form);

    void ShowResult(const automation::Variant& result) { display_.ShowResult(result); }
    void ClearResult() { display_.ClearResult(); }
    void ShowZiRaDuviza();
    void ShowRecordBrowser() { display_.ShowRecordBrowser(); }
    void doFilterResult();
    void doSortResult();
    // The result filter dialog's expression editor bound to the program's entry.
    void bindFilterDialog();
    // The result cells of the shown result: its blob files and whole long texts.
    ResultCells& resultCells() { return display_.resultCells(); }
    const ResultCells& resultCells() const { return display_.resultCells(); }

private:
    void connectCommands();
    void showLongCell(const QModelIndex& index);
    void openEntry(const char* entry, const std::function<void(const ProgramEntries&)>& open);

    FormMain& form_;
    ProgramContext& context_;
    ResultDisplay display_;
};

}  // namespace tarnwick
