// The query pane of a database window: a statement prefixed with the window's alias (on Oracle
// DESC read from the data dictionary and PL/SQL blocks sent as the client expects them) runs
// through the guarded query runner, or again through the engine's blob path when the engine
// refuses its long columns; the results are shown one at a time, long cells prepared first.
// Also the SELECT of a table's columns, the record tools on the shown result and Copy.

#include "dbwindow/form_sub_main.h"

#include "dbwindow/dbo_tree.h"
#include "dbwindow/query_text.h"

#include "main/command_rows.h"
#include "main/form_main.h"

#include "controls/stretchable.h"

#include "common/clipboard_commands.h"
#include "common/data_grid.h"
#include "common/guarded_query_runner.h"
#include "common/hour_glass_on2.h"
#include "common/long_value_display.h"
#include "common/program_context.h"
#include "common/recordset_utilities.h"
#include "common/shared_procedures.h"
#include "common/sql_text_helpers.h"
#include "common/single_table_query.h"
#include "common/table_key_fields.h"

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

constexpr const char* kOnlyBrowse = "Only RiRoro";

bool isRecordset(const automation::Variant& value) {
    return value.type() == automation::VarType::Object && value.object<ado::Recordset>();
}

bool isNothing(const automation::Variant& value) {
    return value.type() == automation::VarType::Object && !value.toObject();
}

QString counterText(std::int32_t index, std::size_t count) {
    return QString("Result Count: %1 of %2").arg(index).arg(count);
}

}  // namespace

void FormSubMain::doExecuteQuery(const std::string& statement, const std::string& title) {
    std::string prepared;
    bool plSql = false;
    try {
        SetSwitchState("");
        std::string text = TrimWhitespace(statement.empty() ? txtQuery_->toPlainText().toStdString() : statement);
        if (text.empty()) return;
        if (IsOracle())
            if (std::optional<std::string> describe = OracleDescribeQuery(text)) text = *describe;
        text = WithAliasPrefix(text, dbAlias_->name());
        EzQuery_ = text;
        prepared = text;
        QueryResults_.reset();
        plSql = IsOracle() && IsPlSqlBlock(text);
        runPreparedQuery(plSql ? StripCarriageReturns(text) : text, title);
    } catch (const std::exception& error) {
        const std::string errorText = ErrorDescription(error);
        if (plSql && offerCompileErrors(prepared, errorText)) return;
        if (statusWriter_) statusWriter_->Reset();
        if (zelk::IsLongColumnsRefusal(error))
            doExecuteBlobQuery(prepared);
        else
            showMessage(errorText);
    }
}

void FormSubMain::runPreparedQuery(const std::string& text, const std::string& title) {
    QueryResults_ = RunSafeQuery(context_, this, text, context_.requireEngine(), DataGridQuery_, true);
    ShowDT(context_.queryTimeText());
    if (!QueryResults_) {
        showMessage("No result obtained");
        return;
    }
    showFirstResult(title);
}

// The first result of the list and the counter; false for a list of one empty reference,
// which shows nothing.
bool FormSubMain::showFirstResult(const std::string& title) {
    const std::size_t count = QueryResults_->count();
    if (count == 1 && isNothing(QueryResults_->item(1))) return false;
    if (count >= 1) {
        ResultIndex_ = 1;
        ShowResult(QueryResults_->item(1));
    }
    StatusPanel("general").clear();
    if (count > 1) {
        setNextResultEnabled(true);
        StatusPanel("ResCount").setText(counterText(ResultIndex_, count));
        return true;
    }
    QueryResults_.reset();
    setNextResultEnabled(false);
    StatusPanel("ResCount").setText(!title.empty() ? QString::fromStdString(title)
                                                   : QString("Result Count: %1").arg(count));
    return true;
}

// True when the block's compile errors were offered (and the failure so answered).
bool FormSubMain::offerCompileErrors(const std::string& prepared, const std::string& errorText) {
    const std::size_t colon = prepared.find(':');
    const std::string errorQuery = MakeOraErrorQuery(prepared.substr(colon + 1));
    if (errorQuery.empty()) return false;
    const ui::Answer answer = context_.userInterface().question(
        errorText + "\r\nDo you want to see compilation error message?", {}, ui::Buttons::YesNo);
    if (answer != ui::Answer::Yes) return true;
    statusWriter_->Setup("compilation", "error");
    doExecuteQuery(dbAlias_->name() + ":" + errorQuery, {});
    statusWriter_->WriteIf("");
    statusWriter_->Reset();
    return true;
}

void FormSubMain::doExecuteBlobQuery(const std::string& statement) {
    HourGlassOn2 busy(context_.screenPointer());
    busy.SetForm(this, nullptr);
    try {
        QueryResults_.reset();
        if (!stopwatch_) stopwatch_ = std::make_unique<dt>();
        stopwatch_->TStart();
        std::string query = statement;
        zelk::ITarnwick& engine = context_.requireEngine();
        QueryResults_ =
            context_.engineCall().run(this, "Running the query", [&] { return engine.SQLExecuteBlob(query); });
        ShowDT(stopwatch_->TStop());
        if (!QueryResults_) {
            busy.TurnOff();
            showMessage("No result obtained");
            return;
        }
        if (QueryResults_->count() == 1 && isNothing(QueryResults_->item(1))) return;
        // the blob path's cells name files of its own: the lists start afresh, their files stay
        if (QueryResults_->count() >= 1) resultCells_->Drop();
        showFirstResult({});
    } catch (const std::exception& error) {
        busy.TurnOff();
        showMessage(ErrorDescription(error));
    }
}

void FormSubMain::ShowResult(const automation::Variant& value) {
    const bool recordset = isRecordset(value);
    if (ResultIndex_ == 0 || ResultIndex_ == 1) {
        if (!recordset)
            EzQuery_.clear();
        else if (!ParseSingleTableQuery(EzQuery_, EzAlias_, EzTable_))
            EzQuery_ = kOnlyBrowse;
    }
    StatusPanel("general").clear();
    if (!recordset) {
        ShowTextResult(value);
        StatusPanel("RowCount").setText("Record Count: ");
        return;
    }
    ShowRecordset(value);
    const ado::Recordset& shown = *value.object<ado::Recordset>();
    if (shown.state() == ado::adStateOpen)
        StatusPanel("RowCount").setText(QString("Record Count: %1").arg(shown.recordCount()));
}

void FormSubMain::ShowRecordset(const automation::Variant& value) {
    std::shared_ptr<ado::Recordset> recordset = value.object<ado::Recordset>();
    // the grid never edits its cells, so the long columns need no lock of their own
    if (!LongColumnNames(*recordset).empty()) resultCells_->PrepareLongFields(context_, *recordset);
    ShowRecordsetInGrid(*DataGridQuery_, std::move(recordset));
    txtQResult_->hide();
    StretQryRst_->Refresh();
}

void FormSubMain::ShowTextResult(const automation::Variant& value) {
    const std::string text = value.textOrEmpty();
    txtQResult_->setPlainText(QString::fromStdString(value.isNumberKind() ? text + " rows affected" : text));
    txtQResult_->show();
    DataGridQuery_->hide();
    StretQryRst_->Refresh();
}

void FormSubMain::doNextResult() {
    if (!QueryResults_) {
        showMessage("No next result");
        return;
    }
    try {
        const auto count = static_cast<std::int32_t>(QueryResults_->count());
        if (++ResultIndex_ > count) return;
        ShowResult(QueryResults_->item(static_cast<std::size_t>(ResultIndex_)));
        StatusPanel("ResCount").setText(counterText(ResultIndex_, QueryResults_->count()));
        if (ResultIndex_ >= count) {
            QueryResults_.reset();
            ResultIndex_ = 0;
            setNextResultEnabled(false);
        }
    } catch (const std::exception& error) {
        showMessage(ErrorDescription(error));
    }
}

void FormSubMain::ShowMultipleResults(std::shared_ptr<automation::Collection> results, const std::string& title) {
    QueryResults_ = std::move(results);
    if (!QueryResults_) {
        showMessage("No result obtained");
        return;
    }
    try {
        if (showFirstResult(title) && !title.empty()) StatusPanel("general").setText(QString::fromStdString(title));
    } catch (const std::exception&) {
        // what was shown stays; the procedure dialog has reported its own run
    }
}

// The probe's field names in order; long fields (adFldLong) go to longFields when given.
std::vector<std::string> FormSubMain::probeFields(const std::string& objectName, std::vector<std::string>* longFields) {
    std::string probe = dbAlias_->name() + ": SELECT * FROM " + objectName + " WHERE 1=2";
    zelk::ITarnwick& engine = context_.requireEngine();
    std::shared_ptr<ado::Recordset> rowset =
        context_.engineCall().run(this, "Reading the columns", [&] { return engine.SQLRead(probe); });
    std::vector<std::string> names;
    for (std::size_t i = 0; i < rowset->fields().count(); ++i) {
        const ado::Field& field = rowset->fields().item(i);
        // the SQLite provider marks its blobs long; psqlODBC's long texts carry only their type
        const bool isLong = (field.attributes() & ado::adFldLong) != 0 || ado::isLongType(field.type());
        if (longFields && isLong)
            longFields->push_back(field.name());
        else
            names.push_back(field.name());
    }
    rowset->close();
    return names;
}

void FormSubMain::ShowTableData(const std::string& objectName) {
    std::vector<std::string> longFields;
    const std::vector<std::string> fields = probeFields(objectName, &longFields);
    const std::string select = SelectColumnsQuery(fields, objectName, [this](const std::string& name) {
        return QuoteIdentifier(name, IdentifierQuote_, DbmsName_);
    });
    if (const std::string omitted = OmittedLongFieldsMessage(longFields); !omitted.empty()) showMessage(omitted);
    doExecuteQuery(dbAlias_->name() + ": " + select, objectName);
}

void FormSubMain::MakeSelectQuery(const std::string& tableName) {
    if (tableName.empty() && SelectedObject_.empty()) return;
    const std::string table = tableName.empty() ? SelectedObject_ : tableName;
    try {
        const std::string select = SelectColumnsQuery(probeFields(table, nullptr), table, [this](const std::string& name) {
            return QuoteIdentifier(name, IdentifierQuote_, DbmsName_);
        });
        if (tableName.empty())
            QApplication::clipboard()->setText(QString::fromStdString(select));
        else
            txtQuery_->setPlainText(QString::fromStdString(select));
    } catch (const std::exception& error) {
        txtQuery_->clear();
        showMessage(ErrorDescription(error));
    }
}

void FormSubMain::ShowDT(const std::string& text) { StatusPanel("dT").setText(QString::fromStdString("dt: " + text)); }

void FormSubMain::doCopy() {
    if (focusWidget() == DBOTree_)
        MakeSelectQuery({});
    else
        EditCopy(context_, *this);
}

void FormSubMain::setNextResultEnabled(bool enabled) { Toolbar1_->findChild<QAction*>("next_res")->setEnabled(enabled); }

bool FormSubMain::gridShowsResult() const { return DataGridQuery_->isVisibleTo(const_cast<FormSubMain*>(this)); }

void FormSubMain::showCellValue() {
    const QModelIndex current = DataGridQuery_->currentIndex();
    if (!current.isValid()) return;
    CellColumn_ = static_cast<std::int16_t>(current.column() + 1);
    ShowLongCellValue(context_, *DataGridQuery_, CellColumn_, resultCells_->LongTextGroup().get());
}

void FormSubMain::ShowZiRaDuviza() {
    if (!gridShowsResult() || EzQuery_.empty()) {
        showMessage("ZiRaDuviza cannot be used for this case");
        return;
    }
    if (EzQuery_ == kOnlyBrowse) {
        showMessage("ZiRaDuviza cannot be used to edit data from multiple tables or views");
        return;
    }
    openRecordTool("ShowRecordEditor", [this](const ProgramEntries& entries) {
        entries.ShowRecordEditor(context_, *DataGridQuery_, EzKeyFields_, EzQuery_, dbAlias_->name(), EzTable_);
    });
}

void FormSubMain::ShowRecordBrowser() {
    if (!gridShowsResult() || EzQuery_.empty()) {
        showMessage("Record Browser cannot be used for this case");
        return;
    }
    const std::shared_ptr<ado::Recordset>& recordset = DataGridQuery_->dataSource();
    if (!recordset || (recordset->bof() && recordset->eof())) {
        showMessage("Recordset is empty");
        return;
    }
    openRecordTool("ShowRecordBrowser", [this](const ProgramEntries& entries) {
        entries.ShowRecordBrowser(context_, *DataGridQuery_, EzKeyFields_, *resultCells_);
    });
}

// The key columns of the result's table under the busy cursor (on Sybase the table without its
// owner), then the tool of that entry; a failure of either is shown.
void FormSubMain::openRecordTool(const char* entry, const std::function<void(const ProgramEntries&)>& open) {
    openEntry(entry, [&](const ProgramEntries& entries) {
        {
            HourGlassOn2 busy(context_.screenPointer());
            busy.SetForm(this, nullptr);
            if (IsSybase())
                if (const std::size_t dot = EzTable_.find('.'); dot != std::string::npos)
                    EzTable_ = EzTable_.substr(dot + 1);
            EzKeyFields_ = EzTable_.empty() ? std::make_shared<automation::Collection>()
                                            : GetTableKeyFields(context_, context_.requireEngine(), EzAlias_, EzTable_);
        }
        open(entries);
    });
}

void FormSubMain::connectQueryCommands() {
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"mnuExecute", [this] { doExecuteQuery(); }},  {"mnuNextRes", [this] { doNextResult(); }},
        {"mnuRiRoro", [this] { ShowRecordBrowser(); }},
        {"mnuRuZuzad", [this] { ShowZiRaDuviza(); }},  {"mnuSchemaV", [this] { doStructView(); }},
        {"schemaV", [this] { doStructView(); }},       {"mnuDataV", [this] { doDataView(); }},
        {"dataV", [this] { doDataView(); }},           {"mnuTypeHelp", [this] { doShowTypeHelp(); }},
    };
    for (const auto& [name, command] : commands) connectCommand(*this, name, command);
    connect(DataGridQuery_, &QAbstractItemView::doubleClicked, this, [this] { showCellValue(); });
}

}  // namespace tarnwick
