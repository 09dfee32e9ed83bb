// The query pane of the main window: the statement of txtQuery run through the guarded query
// runner or the engine's blob path, its results shown one after the other, the result saved,
// and an alias's cached table list read again after a statement creates or drops a table.

#include "main/form_main.h"

#include "common/data_grid.h"
#include "common/dlg_refresh.h"
#include "common/guarded_query_runner.h"
#include "common/hour_glass_on2.h"
#include "common/program_context.h"
#include "common/shared_procedures.h"
#include "common/recordset_utilities.h"
#include "common/sql_text_helpers.h"

#include "automation/vb_text.h"
#include "zelk/sql_keyword_search.h"
#include "zelk/tarnwick.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolBar>

namespace tarnwick {
namespace {

constexpr const char* kNextResultButton = "next_res";

// A PL/SQL block whose run failed: the user may see its compile errors.
struct PlSqlFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

void FormMain::doClearQuery() { txtQuery_->clear(); }

void FormMain::doExecuteQuery(const std::string& text) {
    std::string statement = text.empty() ? txtQuery_->toPlainText().toStdString() : text;
    EditQuery = statement;
    ResultIndex = 0;
    ResultCollection.reset();
    const bool plSql = isPlSqlForOracle(statement);
    if (plSql) statement = StripCarriageReturns(statement);
    try {
        runStatement(statement);
    } catch (const std::exception& error) {
        if (plSql && offerCompileErrors(statement, ErrorDescription(error))) return;
        statusWriter_.Reset();
        context_.userInterface().message(ErrorDescription(error));
    }
}

void FormMain::runStatement(std::string statement) {
    std::string ddlAlias;
    const bool tableDdl = DetectTableDdl(statement, ddlAlias);
    QWidget* grid = DataGridQuery_->isVisibleTo(this) ? DataGridQuery_ : nullptr;
    std::shared_ptr<automation::Collection> results =
        RunSafeQuery(context_, this, statement, context_.requireEngine(), grid, true);
    ResultCollection = results;
    if (!results) {
        context_.userInterface().message("No result retained");
        return;
    }
    resultCells_.Drop();
    showFirstResult(results);
    if (tableDdl && !ddlAlias.empty()) refreshNamedAlias(ddlAlias);
}

void FormMain::showFirstResult(const std::shared_ptr<automation::Collection>& results) {
    if (results->count() >= 1) {
        ShowResult(results->item(1));
        ResultIndex = 1;
    }
    showResultCounter();
}

// The counter and the next-result button after the first result of an execution.
void FormMain::showResultCounter() {
    QAction* next = Toolbar1_->findChild<QAction*>(kNextResultButton);
    const std::size_t count = ResultCollection ? ResultCollection->count() : 0;
    if (count == 1) {
        ResultCollection.reset();
        next->setEnabled(false);
        StatusPanel("ResCount").setText("Result Count: 1");
        return;
    }
    next->setEnabled(true);
    StatusPanel("ResCount").setText(QString("Result Count: %1 of %2").arg(ResultIndex).arg(count));
}

void FormMain::refreshNamedAlias(const std::string& alias) {
    const QComboBox* aliases = context_.aliasCombo();
    if (!aliases) return;
    for (int i = 0; i < aliases->count(); ++i) {
        const std::string entry = aliases->itemText(i).toStdString();
        if (automation::equalsNoCase(entry, alias)) {
            RefreshAlias(entry);
            return;
        }
    }
}

bool FormMain::isPlSqlForOracle(const std::string& statement) const {
    const std::size_t colon = statement.find(':');
    if (colon == std::string::npos || !IsPlSqlBlock(statement)) return false;
    const DatabaseWindow* window = FindAliasWindow(automation::Trim(statement.substr(0, colon)));
    return window && window->IsOracle();
}

// True when the user was asked about the compile errors (and the failure so answered).
bool FormMain::offerCompileErrors(const std::string& statement, const std::string& errorText) {
    const std::size_t colon = statement.find(':');
    const std::string prefix = colon == std::string::npos ? std::string() : statement.substr(0, colon + 1);
    const std::string errorQuery = MakeOraErrorQuery(statement.substr(prefix.size()));
    if (errorQuery.empty()) return false;
    const ui::Answer answer = context_.userInterface().question(
        errorText + "\r\nDo you want to see compilation error message?", {}, ui::Buttons::YesNo);
    if (answer != ui::Answer::Yes) return true;
    statusWriter_.Setup("compilation", "error");
    doExecuteQuery(prefix + errorQuery);
    statusWriter_.WriteIf("");
    StatusPanel("ResCount").setText("compilation error");
    statusWriter_.Reset();
    return true;
}

bool FormMain::DetectTableDdl(const std::string& statement, std::string& alias) {
    alias.clear();
    const std::size_t colon = statement.find(':');
    if (colon != std::string::npos) alias = automation::Trim(statement.substr(0, colon));
    std::size_t word = zelk::FindSqlKeywordAnyLength(1, statement, "DROP");
    if (word == 0) word = zelk::FindSqlKeywordAnyLength(1, statement, "CREATE");
    if (word == 0) return false;
    const std::size_t table = zelk::FindSqlKeywordAnyLength(word, statement, "TABLE");
    if (table == 0) return false;
    if (!alias.empty()) return true;
    const std::size_t name = zelk::SkipBlanks(statement, table + 5);
    if (name > statement.size() || statement[name - 1] != '[') return true;
    const std::size_t close = statement.find("].", name);
    if (close == std::string::npos) return true;
    alias = automation::Trim(statement.substr(name, close - name));
    return true;
}

void FormMain::doExecuteBlobQuery() {
    HourGlassOn2 busy(context_.screenPointer());
    busy.SetForm(this, nullptr);
    std::string statement = txtQuery_->toPlainText().toStdString();
    EditQuery = statement;
    ResultIndex = 0;
    ResultCollection.reset();
    try {
        zelk::ITarnwick& engine = context_.requireEngine();
        ResultCollection = context_.engineCall().run(this, "Running the blob query",
                                                     [&] { return engine.SQLExecuteBlob(statement); });
        if (!ResultCollection) {
            busy.TurnOff();
            context_.userInterface().message("No result obtained");
            return;
        }
        if (ResultCollection->count() == 1 && ResultCollection->item(1).type() == automation::VarType::Object &&
            !ResultCollection->item(1).toObject())
            return;
        if (ResultCollection->count() >= 1) resultCells_.Drop();
        showFirstResult(ResultCollection);
    } catch (const std::exception& error) {
        busy.TurnOff();
        context_.userInterface().message(ErrorDescription(error));
    }
}

void FormMain::doNextResult() {
    if (!ResultCollection) {
        context_.userInterface().message("No next result");
        return;
    }
    const auto count = static_cast<std::int32_t>(ResultCollection->count());
    ++ResultIndex;
    if (ResultIndex > count) return;
    StatusPanel("ResCount").setText(QString("Result Count: %1 of %2").arg(ResultIndex).arg(count));
    try {
        ShowResult(ResultCollection->item(static_cast<std::size_t>(ResultIndex)));
    } catch (const std::exception& error) {
        context_.userInterface().message(ErrorDescription(error));
    }
    if (ResultIndex >= count) {
        ResultCollection.reset();
        ResultIndex = 0;
        Toolbar1_->findChild<QAction*>(kNextResultButton)->setEnabled(false);
    }
}

void FormMain::doSaveResult() {
    if (!DataGridQuery_->isVisibleTo(this)) return;
    SaveGridResult(context_, *DataGridQuery_, context_.requireEngine());
}

void FormMain::doRefresh() {
    auto* dialog = new DlgRefresh(context_, this);
    dialog->exec();
    const bool ok = dialog->ok;
    const std::string alias = automation::Trim(dialog->ComboAlias().currentText().toStdString());
    Unload(*dialog);
    if (!ok) return;
    HourGlassOn2 busy(context_.screenPointer());
    busy.SetForm(this, nullptr);
    try {
        RefreshAlias(alias);
    } catch (const std::exception& error) {
        busy.TurnOff();
        context_.userInterface().message(ErrorDescription(error));
    }
}

void FormMain::RefreshAlias(const std::string& aliasName) {
    const std::string alias = automation::Trim(aliasName);
    if (alias.empty()) return;
    context_.tableCache().RefreshCachedTables(alias);
    QComboBox* aliases = context_.aliasCombo();
    // the combo's own click handler refills the object pane from the fresh list
    if (aliases && automation::Trim(aliases->currentText().toStdString()) == alias)
        emit aliases->activated(aliases->currentIndex());
}

}  // namespace tarnwick
