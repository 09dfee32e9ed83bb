/*
 * Runs the statement of the query box and steps through the list of results it yields. A plain run
 * goes from doExecuteQuery through runStatement to showFirstResult, while doExecuteBlobQuery calls
 * the engine itself and joins the same path there. Both leave their list in the window's
 * ResultCollection, with ResultIndex as the one-based place of the shown result, and doNextResult
 * moves on from there until the list is used up. A failed run ends in clearShownResult, so that
 * earlier output cannot pass for its outcome.
 */
#include "main/query_pane.h"

#include "main/command_rows.h"
#include "main/form_main.h"
#include "main/result_area.h"
#include "main/workspace_commands.h"

#include "common/dialogs/dlg_refresh.h"
#include "common/framework/hour_glass_on2.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/helpers/sql_text_helpers.h"
#include "common/results/data_grid.h"
#include "common/results/guarded_query_runner.h"
#include "common/results/recordset_utilities.h"

#include "automation/vb_text.h"
#include "zelk/sql_keyword_search.h"
#include "zelk/tarnwick.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolBar>

#include <functional>
#include <utility>

namespace tarnwick {
namespace {

// The object name of the toolbar action, which findChild looks up; it has to match the name bound
// to doNextResult in connectCommands.
constexpr const char* kNextResultButton = "next_res";

// A PL/SQL block whose run failed: the user may see its compile errors.
struct PlSqlFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

QueryPane::QueryPane(FormMain& form) : QObject(&form), form_(form), context_(form.context()) { connectCommands(); }

void QueryPane::connectCommands() {
    // A menu item and its toolbar button stand side by side and share one handler, so a new
    // command needs both names here to work from both places.
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"mnuRefresh", [this] { doRefresh(); }},           {"refresh", [this] { doRefresh(); }},
        {"mnuClear", [this] { doClearQuery(); }},          {"new_qry", [this] { doClearQuery(); }},
        {"mnuExecute", [this] { doExecuteQuery(); }},      {"exe_qry", [this] { doExecuteQuery(); }},
        {"mnuExecBlob", [this] { doExecuteBlobQuery(); }}, {"exe_blob", [this] { doExecuteBlobQuery(); }},
        {"mnuNextRes", [this] { doNextResult(); }},        {"next_res", [this] { doNextResult(); }},
        {"mnuSaveRes", [this] { doSaveResult(); }},        {"save_res", [this] { doSaveResult(); }},
    };
    for (const auto& [name, command] : commands) connectCommand(form_, name, command);
}

void QueryPane::doClearQuery() { form_.txtQuery().clear(); }

void QueryPane::doExecuteQuery(const std::string& text) {
    std::string statement = text.empty() ? form_.txtQuery().toPlainText().toStdString() : text;
    // EditQuery keeps the text as entered, before the carriage returns of a PL/SQL block are
    // stripped for the run.
    form_.EditQuery = statement;
    // The result display takes index 0 or 1 as the first result of a run and notes its alias and
    // table then, so the index of the previous run must be gone before anything is shown.
    form_.ResultIndex = 0;
    form_.ResultCollection.reset();
    const bool plSql = isPlSqlForOracle(statement);
    if (plSql) statement = StripCarriageReturns(statement);
    try {
        runStatement(statement);
    } catch (const std::exception& error) {
        // The old result goes before any question or message opens, so the user does not read the
        // error beside output of an earlier run.
        clearShownResult();
        // A true return means the error text was already part of the question, whether the user
        // said yes or no, so the message below would show it twice.
        if (plSql && offerCompileErrors(statement, ErrorDescription(error))) return;
        statusWriter_.Reset();
        context_.userInterface().message(ErrorDescription(error));
    }
}

// The display clears its controls and sets ResultIndex to 0, but the list belongs to the window
// and is dropped here; otherwise doNextResult could still walk through the results of an earlier
// run.
void QueryPane::clearShownResult() {
    form_.ResultCollection.reset();
    form_.resultArea().ClearResult();
}

void QueryPane::runStatement(std::string statement) {
    std::string ddlAlias;
    const bool tableDdl = DetectTableDdl(statement, ddlAlias);
    // A hidden grid is passed as null. isVisibleTo asks about the grid relative to the window, so
    // the answer does not depend on the window itself being on screen.
    QWidget* grid = form_.DataGridQuery().isVisibleTo(&form_) ? &form_.DataGridQuery() : nullptr;
    std::shared_ptr<automation::Collection> results =
        RunSafeQuery(context_, &form_, statement, context_.requireEngine(), grid, true);
    form_.ResultCollection = results;
    // No list at all counts as a run without outcome: the display is emptied and the table cache
    // is left as it was, even for a CREATE or DROP.
    if (!results) {
        clearShownResult();
        context_.userInterface().message("No result retained");
        return;
    }
    // The cells are dropped before the first result is shown, because showing a recordset prepares
    // its long columns in these same cells; dropping them afterwards would discard that work.
    form_.resultArea().resultCells().Drop();
    showFirstResult(results);
    if (tableDdl && !ddlAlias.empty()) refreshNamedAlias(ddlAlias);
}

// The parameter may be a reference to the window's own ResultCollection, as in the blob path.
// showResultCounter can reset that pointer, so results must not be used after that call.
void QueryPane::showFirstResult(const std::shared_ptr<automation::Collection>& results) {
    if (results->count() >= 1) {
        form_.resultArea().ShowResult(results->item(1));
        form_.ResultIndex = 1;
    }
    showResultCounter();
}

// The counter and the next-result button after the first result of an execution.
void QueryPane::showResultCounter() {
    QAction* next = form_.Toolbar1().findChild<QAction*>(kNextResultButton);
    const std::size_t count = form_.ResultCollection ? form_.ResultCollection->count() : 0;
    // With a single result nothing is left to step to, so the list is released at once and a later
    // doNextResult answers "No next result". With three results the list stays and the panel reads
    // "Result Count: 1 of 3".
    if (count == 1) {
        form_.ResultCollection.reset();
        next->setEnabled(false);
        form_.StatusPanel("ResCount").setText("Result Count: 1");
        return;
    }
    next->setEnabled(true);
    form_.StatusPanel("ResCount").setText(QString("Result Count: %1 of %2").arg(form_.ResultIndex).arg(count));
}

void QueryPane::refreshNamedAlias(const std::string& alias) {
    const QComboBox* aliases = context_.aliasCombo();
    if (!aliases) return;
    for (int i = 0; i < aliases->count(); ++i) {
        const std::string entry = aliases->itemText(i).toStdString();
        // The match ignores case, but RefreshAlias compares with the combo's current text exactly.
        // Passing the combo's own spelling instead of the statement's lets that comparison
        // succeed. An alias that is not in the combo is not refreshed.
        if (automation::equalsNoCase(entry, alias)) {
            RefreshAlias(entry);
            return;
        }
    }
}

// Needs a colon, a PL/SQL block and, for the trimmed text before the first colon, a database
// window that is Oracle. If no window is found for that alias the answer is false, and the
// statement runs as it stands.
bool QueryPane::isPlSqlForOracle(const std::string& statement) const {
    const std::size_t colon = statement.find(':');
    if (colon == std::string::npos || !IsPlSqlBlock(statement)) return false;
    const DatabaseWindow* window = form_.workspace().FindAliasWindow(automation::Trim(statement.substr(0, colon)));
    return window && window->IsOracle();
}

// True when the user was asked about the compile errors (and the failure so answered).
bool QueryPane::offerCompileErrors(const std::string& statement, const std::string& errorText) {
    const std::size_t colon = statement.find(':');
    // The prefix keeps its colon so that it can be put in front of the error query unchanged. For
    // "ora1:CREATE ..." the colon is at 4, the prefix is the five characters "ora1:", and the rest
    // starts at 5.
    const std::string prefix = colon == std::string::npos ? std::string() : statement.substr(0, colon + 1);
    const std::string errorQuery = MakeOraErrorQuery(statement.substr(prefix.size()));
    // Without an error query there is nothing to offer, and false sends the caller on to its plain
    // error message.
    if (errorQuery.empty()) return false;
    const ui::Answer answer = context_.userInterface().question(
        errorText + "\r\nDo you want to see compilation error message?", {}, ui::Buttons::YesNo);
    if (answer != ui::Answer::Yes) return true;
    statusWriter_.Setup("compilation", "error");
    // This re-enters doExecuteQuery, so the error query takes the place of the failed statement in
    // EditQuery and its rows become the shown result.
    doExecuteQuery(prefix + errorQuery);
    statusWriter_.WriteIf("");
    // Set after the run, because showResultCounter writes its count into the same panel.
    form_.StatusPanel("ResCount").setText("compilation error");
    statusWriter_.Reset();
    return true;
}

// Positions from the keyword search count from 1, with 0 for not found. The alias comes from the
// text before the first colon or else from a bracketed qualifier after TABLE. It may be filled
// although the method returns false, and may be empty although it returns true, so callers check
// both.
bool QueryPane::DetectTableDdl(const std::string& statement, std::string& alias) {
    alias.clear();
    const std::size_t colon = statement.find(':');
    if (colon != std::string::npos) alias = automation::Trim(statement.substr(0, colon));
    std::size_t word = zelk::FindSqlKeywordAnyLength(1, statement, "DROP");
    if (word == 0) word = zelk::FindSqlKeywordAnyLength(1, statement, "CREATE");
    if (word == 0) return false;
    const std::size_t table = zelk::FindSqlKeywordAnyLength(word, statement, "TABLE");
    if (table == 0) return false;
    if (!alias.empty()) return true;
    // For "DROP TABLE [db1].t" TABLE is at 6, the search for the name starts at 11 and finds the
    // bracket at 12. As a zero-based index 12 is already the "d" after the bracket, the closing
    // "]." is found at 15, and 15 - 12 = 3 characters give "db1".
    const std::size_t name = zelk::SkipBlanks(statement, table + 5);
    // The length test comes first so that a statement ending after TABLE is not read past its end.
    if (name > statement.size() || statement[name - 1] != '[') return true;
    const std::size_t close = statement.find("].", name);
    if (close == std::string::npos) return true;
    alias = automation::Trim(statement.substr(name, close - name));
    return true;
}

void QueryPane::doExecuteBlobQuery() {
    HourGlassOn2 busy(context_.screenPointer());
    busy.SetForm(&form_, nullptr);
    std::string statement = form_.txtQuery().toPlainText().toStdString();
    form_.EditQuery = statement;
    form_.ResultIndex = 0;
    form_.ResultCollection.reset();
    try {
        zelk::ITarnwick& engine = context_.requireEngine();
        form_.ResultCollection = context_.engineCall().run(&form_, "Running the blob query",
                                                           [&] { return engine.SQLExecuteBlob(statement); });
        if (!form_.ResultCollection) {
            // The busy state is ended by hand before the message, since the object would otherwise
            // hold it until the method returns, with the message box open meanwhile.
            busy.TurnOff();
            clearShownResult();
            context_.userInterface().message("No result obtained");
            return;
        }
        if (form_.ResultCollection->count() == 1 &&
            form_.ResultCollection->item(1).type() == automation::VarType::Object &&
            !form_.ResultCollection->item(1).toObject())
            return;
        if (form_.ResultCollection->count() >= 1) form_.resultArea().resultCells().Drop();
        showFirstResult(form_.ResultCollection);
    } catch (const std::exception& error) {
        busy.TurnOff();
        clearShownResult();
        context_.userInterface().message(ErrorDescription(error));
    }
}

// With three results and the first one shown, one call shows "2 of 3" and the next "3 of 3". That
// last step also drops the list, sets the index back to 0 and turns the button off.
void QueryPane::doNextResult() {
    if (!form_.ResultCollection) {
        context_.userInterface().message("No next result");
        return;
    }
    const auto count = static_cast<std::int32_t>(form_.ResultCollection->count());
    ++form_.ResultIndex;
    if (form_.ResultIndex > count) return;
    form_.StatusPanel("ResCount").setText(QString("Result Count: %1 of %2").arg(form_.ResultIndex).arg(count));
    // The index has already moved on, so a result that cannot be shown is reported and passed
    // over, and the next call goes on to the one after it.
    try {
        form_.resultArea().ShowResult(form_.ResultCollection->item(static_cast<std::size_t>(form_.ResultIndex)));
    } catch (const std::exception& error) {
        context_.userInterface().message(ErrorDescription(error));
    }
    if (form_.ResultIndex >= count) {
        form_.ResultCollection.reset();
        form_.ResultIndex = 0;
        form_.Toolbar1().findChild<QAction*>(kNextResultButton)->setEnabled(false);
    }
}

void QueryPane::doSaveResult() {
    // A result in the text box is not saved; the command then returns without a message.
    if (!form_.DataGridQuery().isVisibleTo(&form_)) return;
    SaveGridResult(context_, form_.DataGridQuery(), context_.requireEngine());
}

void QueryPane::doRefresh() {
    auto* dialog = new DlgRefresh(context_, &form_);
    dialog->exec();
    // The answers are copied out before Unload, and the dialog is not touched after it.
    const bool ok = dialog->ok;
    const std::string alias = automation::Trim(dialog->ComboAlias().currentText().toStdString());
    Unload(*dialog);
    if (!ok) return;
    HourGlassOn2 busy(context_.screenPointer());
    busy.SetForm(&form_, nullptr);
    try {
        RefreshAlias(alias);
    } catch (const std::exception& error) {
        busy.TurnOff();
        context_.userInterface().message(ErrorDescription(error));
    }
}

void QueryPane::RefreshAlias(const std::string& aliasName) {
    const std::string alias = automation::Trim(aliasName);
    if (alias.empty()) return;
    context_.tableCache().RefreshCachedTables(alias);
    QComboBox* aliases = context_.aliasCombo();
    // the combo's own click handler refills the object pane from the fresh list
    if (aliases && automation::Trim(aliases->currentText().toStdString()) == alias)
        emit aliases->activated(aliases->currentIndex());
}

}  // namespace tarnwick
