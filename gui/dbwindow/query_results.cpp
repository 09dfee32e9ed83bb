/*
 * Runs a statement on the window's alias and shows its results one at a time. doExecuteQuery
 * prepares the text, runPreparedQuery runs it and showFirstResult shows the first item; a
 * statement refused for its long columns goes on to doExecuteBlobQuery, which ends in
 * showFirstResult too. QueryResults_ is kept while further results wait for doNextResult and is
 * released once the last one is shown, while ResultIndex_ holds the place in it, counted from 1.
 * display_ does the showing and is handed the pane's index, query, alias, table and key fields.
 */
#include "dbwindow/query_results.h"

#include "dbwindow/form_sub_main.h"

#include "dbwindow/dbo_tree.h"
#include "dbwindow/object_tree.h"
#include "dbwindow/query_text.h"
#include "dbwindow/sub_main_commands.h"

#include "main/command_rows.h"
#include "main/form_main.h"

#include "controls/stretchable.h"

#include "common/framework/clipboard_commands.h"
#include "common/framework/hour_glass_on2.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/helpers/single_table_query.h"
#include "common/helpers/sql_text_helpers.h"
#include "common/results/data_grid.h"
#include "common/results/guarded_query_runner.h"
#include "common/results/long_value_display.h"
#include "common/results/recordset_utilities.h"
#include "common/store/table_key_fields.h"

#include "zelk/db_alias.h"
#include "zelk/engine_errors.h"
#include "zelk/tarnwick.h"

#include "ado/recordset.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolBar>

namespace tarnwick {
namespace {

// Tells a null object reference from a value of another type: an empty or text variant is not
// "nothing" here.
bool isNothing(const automation::Variant& value) {
    return value.type() == automation::VarType::Object && !value.toObject();
}

QString counterText(std::int32_t index, std::size_t count) {
    return QString("Result Count: %1 of %2").arg(index).arg(count);
}

}  // namespace

// display_ is the last member declared in the class, so the fields handed to it are constructed
// before it; keep that order. The "next_res" action is dereferenced here, so the toolbar must own
// it before the pane is built.
QueryResults::QueryResults(FormSubMain& form, Stretchable& resultArea)
    : QObject(&form),
      form_(form),
      context_(form.context()),
      resultArea_(resultArea),
      display_(
          context_,
          {form, form.DataGridQuery(), form.txtQResult(), nullptr, [&resultArea] { resultArea.Refresh(); },
           [&form](const char* key) -> QLabel& { return form.StatusPanel(key); },
           *form.Toolbar1().findChild<QAction*>("next_res")},
          {.clearsGeneralPanel = true, .countsOpenRecordsetsOnly = true, .noRecordCountText = "Record Count: "},
          {ResultIndex_, EzQuery_, EzAlias_, EzTable_, EzKeyFields_},
          [&form](const char* entry, const std::function<void(const ProgramEntries&)>& open) {
              form.commands().openEntry(entry, open);
          },
          [this] { return readKeyFields(); }, "") {
    connectCommands();
}

void QueryResults::useAliasFiles(const std::string& aliasName) { display_.useCellFilePrefix(FileNameSafe(aliasName)); }

void QueryResults::showMessage(const std::string& text) const { context_.userInterface().message(text); }

std::string QueryResults::quotedName(const std::string& name) const {
    return QuoteIdentifier(name, form_.objectTree().IdentifierQuote(), form_.objectTree().DbmsName());
}

void QueryResults::doExecuteQuery(const std::string& statement, const std::string& title) {
    // Both stand outside the try because the handler needs them: prepared for the second run or
    // the compile errors, plSql to know whether compile errors can be offered. A failure before
    // they are set leaves them empty and false.
    std::string prepared;
    bool plSql = false;
    try {
        form_.commands().SetSwitchState("");
        std::string text = TrimWhitespace(statement.empty() ? form_.txtQuery().toPlainText().toStdString() : statement);
        if (text.empty()) return;
        // DESC is replaced before the alias prefix is added, since OracleDescribeQuery looks for
        // the word at the very start. A text that the user has already prefixed, such as "ora:
        // DESC emp", is therefore sent on unchanged.
        if (form_.IsOracle())
            if (std::optional<std::string> describe = OracleDescribeQuery(text)) text = *describe;
        text = WithAliasPrefix(text, form_.dbAlias()->name());
        EzQuery_ = text;
        prepared = text;
        QueryResults_.reset();
        plSql = form_.IsOracle() && IsPlSqlBlock(text);
        // The carriage returns are stripped from the text that is sent, while EzQuery_ and
        // prepared keep the statement with them.
        runPreparedQuery(plSql ? StripCarriageReturns(text) : text, title);
    } catch (const std::exception& error) {
        const std::string errorText = ErrorDescription(error);
        // refused for its long columns, the statement runs again through the blob path, which
        // shows its own outcome
        const bool longColumns = zelk::IsLongColumnsRefusal(error);
        if (!longColumns) ClearResult();
        // A true return means that the question has already shown errorText, so the message below
        // must not repeat it, even when the user answered No.
        if (plSql && offerCompileErrors(prepared, errorText)) return;
        if (StatusWriter* status = form_.commands().statusWriter()) status->Reset();
        if (longColumns)
            doExecuteBlobQuery(prepared);
        else
            showMessage(errorText);
    }
}

void QueryResults::runPreparedQuery(const std::string& text, const std::string& title) {
    // An exception from the runner passes through to doExecuteQuery, which picks between the blob
    // path and a message. A null list is a run without a result and is answered here.
    QueryResults_ = RunSafeQuery(context_, &form_, text, context_.requireEngine(), &form_.DataGridQuery(), true);
    if (!QueryResults_) {
        ClearResult();  // before the time, which is this run's
        ShowDT(context_.queryTimeText());
        showMessage("No result obtained");
        return;
    }
    ShowDT(context_.queryTimeText());
    showFirstResult(title);
}

void QueryResults::ClearResult() {
    QueryResults_.reset();
    display_.ClearResult();
    form_.StatusPanel("dT").clear();
}

// The first result of the list and the counter; false for a list of one empty reference,
// which shows nothing.
bool QueryResults::showFirstResult(const std::string& title) {
    // The callers have ruled out a null list. Its items count from 1.
    const std::size_t count = QueryResults_->count();
    // Leaves before the panels and the button are touched, so they keep their former state.
    if (count == 1 && isNothing(QueryResults_->item(1))) return false;
    if (count >= 1) {
        ResultIndex_ = 1;
        ShowResult(QueryResults_->item(1));
    }
    form_.StatusPanel("general").clear();
    // With three results the counter reads "Result Count: 1 of 3" and the list stays for
    // doNextResult. The title is not used for the counter here; ShowMultipleResults puts it into
    // "general" instead.
    if (count > 1) {
        setNextResultEnabled(true);
        form_.StatusPanel("ResCount").setText(counterText(ResultIndex_, count));
        return true;
    }
    // A list of one or none has nothing left to step to, so it is released. The count was read
    // before that, and without a title an empty list gives "Result Count: 0".
    QueryResults_.reset();
    setNextResultEnabled(false);
    form_.StatusPanel("ResCount")
        .setText(!title.empty() ? QString::fromStdString(title) : QString("Result Count: %1").arg(count));
    return true;
}

// True when the block's compile errors were offered (and the failure so answered).
bool QueryResults::offerCompileErrors(const std::string& prepared, const std::string& errorText) {
    // prepared carries the alias prefix, so the block starts after the first colon. Without a
    // colon, npos + 1 wraps to 0 and the whole text would be taken.
    const std::size_t colon = prepared.find(':');
    const std::string errorQuery = MakeOraErrorQuery(prepared.substr(colon + 1));
    if (errorQuery.empty()) return false;
    const ui::Answer answer = context_.userInterface().question(
        errorText + "\r\nDo you want to see compilation error message?", {}, ui::Buttons::YesNo);
    if (answer != ui::Answer::Yes) return true;
    form_.commands().statusWriter()->Setup("compilation", "error");
    // Re-enters doExecuteQuery, so the error listing takes the place of the failed block in
    // EzQuery_ and on the grid. That call reports its own failures, and the status writer is
    // finished afterwards.
    doExecuteQuery(form_.dbAlias()->name() + ":" + errorQuery, {});
    form_.commands().statusWriter()->WriteIf("");
    form_.commands().statusWriter()->Reset();
    return true;
}

// The statement must carry its alias prefix already, because none is added here; doExecuteQuery
// passes its prepared text. EzQuery_ is not set here either.
void QueryResults::doExecuteBlobQuery(const std::string& statement) {
    // Declared outside the try so that the handler can turn it off before its message waits for
    // the user.
    HourGlassOn2 busy(context_.screenPointer());
    busy.SetForm(&form_, nullptr);
    try {
        QueryResults_.reset();
        if (!stopwatch_) stopwatch_ = std::make_unique<dt>();
        stopwatch_->TStart();
        std::string query = statement;
        zelk::ITarnwick& engine = context_.requireEngine();
        QueryResults_ =
            context_.engineCall().run(&form_, "Running the query", [&] { return engine.SQLExecuteBlob(query); });
        const std::string time = stopwatch_->TStop();
        if (!QueryResults_) {
            busy.TurnOff();
            ClearResult();  // before the time, which is this run's
            ShowDT(time);
            showMessage("No result obtained");
            return;
        }
        ShowDT(time);
        // showFirstResult makes the same test, but it has to come before the cell lists are
        // dropped: a lone null reference shows its time and leaves the lists as they are.
        if (QueryResults_->count() == 1 && isNothing(QueryResults_->item(1))) return;
        // the blob path's cells name files of its own: the lists start afresh, their files stay
        if (QueryResults_->count() >= 1) display_.resultCells().Drop();
        showFirstResult({});
    } catch (const std::exception& error) {
        busy.TurnOff();
        ClearResult();
        showMessage(ErrorDescription(error));
    }
}

void QueryResults::doNextResult() {
    if (!QueryResults_) {
        showMessage("No next result");
        return;
    }
    try {
        const auto count = static_cast<std::int32_t>(QueryResults_->count());
        // The index moves before the result is shown. If showing result 3 of 3 throws, the list is
        // still held, and the next call reaches 4, which is past the end, and returns without
        // asking for an item.
        if (++ResultIndex_ > count) return;
        ShowResult(QueryResults_->item(static_cast<std::size_t>(ResultIndex_)));
        form_.StatusPanel("ResCount").setText(counterText(ResultIndex_, QueryResults_->count()));
        // With three results, two calls show "2 of 3" and "3 of 3"; the second also releases the
        // list, so a third call answers "No next result".
        if (ResultIndex_ >= count) {
            QueryResults_.reset();
            ResultIndex_ = 0;
            setNextResultEnabled(false);
        }
    } catch (const std::exception& error) {
        showMessage(ErrorDescription(error));
    }
}

void QueryResults::ShowMultipleResults(std::shared_ptr<automation::Collection> results, const std::string& title) {
    // The former list is replaced even when the new one is null.
    QueryResults_ = std::move(results);
    if (!QueryResults_) {
        showMessage("No result obtained");
        return;
    }
    try {
        // The title is written after showFirstResult because that clears the "general" panel.
        if (showFirstResult(title) && !title.empty())
            form_.StatusPanel("general").setText(QString::fromStdString(title));
    } catch (const std::exception&) {
        // what was shown stays; the procedure dialog has reported its own run
    }
}

// The probe's field names in order; long fields (adFldLong) go to longFields when given.
std::vector<std::string> QueryResults::probeFields(const std::string& objectName,
                                                   std::vector<std::string>* longFields) {
    // The condition is false for every row, so the probe brings back the fields without data. The
    // object name goes in as given and must already be in a form that the DBMS accepts.
    std::string probe = form_.dbAlias()->name() + ": SELECT * FROM " + objectName + " WHERE 1=2";
    zelk::ITarnwick& engine = context_.requireEngine();
    std::shared_ptr<ado::Recordset> rowset =
        context_.engineCall().run(&form_, "Reading the columns", [&] { return engine.SQLRead(probe); });
    std::vector<std::string> names;
    for (std::size_t i = 0; i < rowset->fields().count(); ++i) {
        const ado::Field& field = rowset->fields().item(i);
        // the SQLite provider marks its blobs long; psqlODBC's long texts carry only their type
        const bool isLong = (field.attributes() & ado::adFldLong) != 0 || ado::isLongType(field.type());
        // Without a longFields list the long columns stay among the names. MakeSelectQuery relies
        // on this to get every column, while ShowTableData passes a list to leave them out.
        if (longFields && isLong)
            longFields->push_back(field.name());
        else
            names.push_back(field.name());
    }
    rowset->close();
    return names;
}

void QueryResults::ShowTableData(const std::string& objectName) {
    std::vector<std::string> longFields;
    // A failure of the probe is not caught here and reaches the caller; doExecuteQuery below
    // handles its own.
    const std::vector<std::string> fields = probeFields(objectName, &longFields);
    const std::string select =
        SelectColumnsQuery(fields, objectName, [this](const std::string& name) { return quotedName(name); });
    if (const std::string omitted = OmittedLongFieldsMessage(longFields); !omitted.empty()) showMessage(omitted);
    doExecuteQuery(form_.dbAlias()->name() + ": " + select, objectName);
}

void QueryResults::MakeSelectQuery(const std::string& tableName) {
    if (tableName.empty() && form_.objectTree().SelectedObject().empty()) return;
    const std::string table = tableName.empty() ? form_.objectTree().SelectedObject() : tableName;
    try {
        const std::string select = SelectColumnsQuery(probeFields(table, nullptr), table,
                                                      [this](const std::string& name) { return quotedName(name); });
        // The argument decides the target, not the resolved table: a selected object's SELECT goes
        // to the clipboard, a named table's into the query box.
        if (tableName.empty())
            QApplication::clipboard()->setText(QString::fromStdString(select));
        else
            form_.txtQuery().setPlainText(QString::fromStdString(select));
    } catch (const std::exception& error) {
        form_.txtQuery().clear();
        showMessage(ErrorDescription(error));
    }
}

void QueryResults::ShowDT(const std::string& text) {
    form_.StatusPanel("dT").setText(QString::fromStdString("dt: " + text));
}

void QueryResults::doCopy() {
    // With the focus in the object tree, Copy means the SELECT of the selected object; elsewhere
    // it is the ordinary edit copy.
    if (form_.focusWidget() == &form_.objectTree().DBOTreeControl())
        MakeSelectQuery({});
    else
        EditCopy(context_, form_);
}

void QueryResults::setNextResultEnabled(bool enabled) {
    form_.Toolbar1().findChild<QAction*>("next_res")->setEnabled(enabled);
}

void QueryResults::showCellValue() {
    const QModelIndex current = form_.DataGridQuery().currentIndex();
    if (!current.isValid()) return;
    // Qt counts columns from 0 and CellColumn_ from 1, so the leftmost column is kept as 1.
    CellColumn_ = static_cast<std::int16_t>(current.column() + 1);
    display_.showLongCell(CellColumn_);
}

void QueryResults::ShowZiRaDuviza() { display_.ShowZiRaDuviza(form_.dbAlias()->name()); }

// The key columns of the result's table (on Sybase the table without its owner).
std::shared_ptr<automation::Collection> QueryResults::readKeyFields() {
    // This shortens EzTable_ itself, so EzTable() also returns the short name afterwards:
    // "dbo.orders" becomes "orders".
    if (form_.IsSybase())
        if (const std::size_t dot = EzTable_.find('.'); dot != std::string::npos) EzTable_ = EzTable_.substr(dot + 1);
    // Without a table name the result is an empty collection, not null, and the engine is not
    // asked.
    return EzTable_.empty() ? std::make_shared<automation::Collection>()
                            : GetTableKeyFields(context_, context_.requireEngine(), EzAlias_, EzTable_);
}

void QueryResults::connectCommands() {
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"mnuExecute", [this] { doExecuteQuery(); }},
        {"mnuNextRes", [this] { doNextResult(); }},
        {"mnuRiRoro", [this] { ShowRecordBrowser(); }},
        {"mnuRuZuzad", [this] { ShowZiRaDuviza(); }},
    };
    for (const auto& [name, command] : commands) connectCommand(form_, name, command);
    // Passing this as the context object ends the connection when the pane is destroyed.
    connect(&form_.DataGridQuery(), &QAbstractItemView::doubleClicked, this, [this] { showCellValue(); });
}

}  // namespace tarnwick
