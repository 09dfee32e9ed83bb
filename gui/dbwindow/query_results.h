#pragma once
// The query pane of a database window, a part of the window: a statement prefixed with the
// window's alias (on Oracle DESC read from the data dictionary and PL/SQL blocks sent as the
// client expects them) runs through the guarded query runner, or again through the engine's
// blob path when the engine refuses its long columns; the results are shown one at a time, long
// cells prepared first. Also the SELECT of a table's columns, the record tools on the shown
// result and Copy.

#include "main/result_display.h"

#include "common/helpers/stopwatch.h"

#include "automation/collection.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick {

class FormSubMain;
class ProgramContext;
struct ProgramEntries;
class Stretchable;

class QueryResults : public QObject {
public:
    // The pane on the window's query box, result text box and grid in the result area, which are
    // built; a child of form.
    QueryResults(FormSubMain& form, Stretchable& resultArea);

    // The blob files of the results carry the alias's name from now on.
    void useAliasFiles(const std::string& aliasName);

    // Runs the statement (the query box's text when it is empty) on the window's alias and shows
    // its first result; a title names a single result in "ResCount".
    void doExecuteQuery(const std::string& statement = {}, const std::string& title = {});
    // Runs the statement again through the engine's blob path, without the long-value lists.
    void doExecuteBlobQuery(const std::string& statement);
    void ShowResult(const automation::Variant& value) { display_.ShowResult(value); }
    void ShowRecordset(const automation::Variant& value) { display_.ShowRecordset(value); }
    void ShowTextResult(const automation::Variant& value) { display_.ShowTextResult(value); }
    void doNextResult();
    // The results shown gone, for a run that failed or was refused in their place: the grid or
    // text, the rest of the result list, the counters and the time of the run before (a run
    // that has a time of its own shows it after this).
    void ClearResult();
    // Adopts a result list made elsewhere (the procedure dialogs).
    void ShowMultipleResults(std::shared_ptr<automation::Collection> results, const std::string& title);
    // The rows of a table or view without its long columns, titled with its name.
    void ShowTableData(const std::string& objectName);
    // The SELECT of every column of the table into the query box; for "", that of
    // SelectedObject onto the clipboard.
    void MakeSelectQuery(const std::string& tableName);
    void ShowDT(const std::string& text);
    void doCopy();
    // The record tools on the shown result.
    void ShowZiRaDuviza();
    void ShowRecordBrowser() { display_.ShowRecordBrowser(); }

    const std::string& EzQuery() const { return EzQuery_; }
    const std::string& EzTable() const { return EzTable_; }
    const ResultCells& resultCells() const { return display_.resultCells(); }
    std::int16_t CellColumn() const { return CellColumn_; }

private:
    void connectCommands();
    void runPreparedQuery(const std::string& text, const std::string& title);
    bool showFirstResult(const std::string& title);
    bool offerCompileErrors(const std::string& prepared, const std::string& errorText);
    std::vector<std::string> probeFields(const std::string& objectName, std::vector<std::string>* longFields);
    std::string quotedName(const std::string& name) const;
    void showCellValue();
    std::shared_ptr<automation::Collection> readKeyFields();
    void setNextResultEnabled(bool enabled);
    void showMessage(const std::string& text) const;

    FormSubMain& form_;
    ProgramContext& context_;
    Stretchable& resultArea_;
    std::shared_ptr<automation::Collection> QueryResults_;
    std::int32_t ResultIndex_ = 0;
    std::string EzQuery_;
    std::string EzAlias_;
    std::string EzTable_;
    std::shared_ptr<automation::Collection> EzKeyFields_;
    std::int16_t CellColumn_ = 0;
    std::unique_ptr<dt> stopwatch_;
    ResultDisplay display_;
};

}  // namespace tarnwick
