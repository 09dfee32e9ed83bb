#pragma once
// The main window's query pane, a part of the window: the statement of txtQuery run through the
// guarded query runner or the engine's blob path, its results shown one after the other in the
// result area, the result saved, and an alias's cached table list read again after a statement
// creates or drops a table. The results still to be shown and the number of the shown one are
// kept in the window's public fields ResultCollection and ResultIndex.

#include "common/results/status_writer.h"

#include "automation/collection.h"

#include <QObject>

#include <memory>
#include <string>

namespace tarnwick {

class FormMain;
class ProgramContext;

class QueryPane : public QObject {
public:
    // The pane's commands on the window's built controls; a child of form.
    explicit QueryPane(FormMain& form);

    void doClearQuery();
    // Runs the text, or the query box's text when it is empty; results go to the result area.
    void doExecuteQuery(const std::string& text = {});
    void doExecuteBlobQuery();
    void doNextResult();
    void doSaveResult();
    void doRefresh();
    void RefreshAlias(const std::string& aliasName);
    // True when the statement creates or drops a table; alias receives the alias it names.
    static bool DetectTableDdl(const std::string& statement, std::string& alias);
    // The caption of a compilation error in the status bar; bound to the window once the
    // start-up is done.
    StatusWriter& statusWriter() { return statusWriter_; }

private:
    void connectCommands();
    void runStatement(std::string statement);
    void showFirstResult(const std::shared_ptr<automation::Collection>& results);
    void showResultCounter();
    // The result of the run before gone, with the rest of its list and its counter, when a run
    // failed or was refused in its place.
    void clearShownResult();
    bool offerCompileErrors(const std::string& statement, const std::string& errorText);
    void refreshNamedAlias(const std::string& alias);
    bool isPlSqlForOracle(const std::string& statement) const;

    FormMain& form_;
    ProgramContext& context_;
    StatusWriter statusWriter_;
};

}  // namespace tarnwick
