// The result area of the main window: one result of an execution at a time, a recordset in the
// grid (its long cells prepared first) or a row count or text in the text box; the record
// tools' decision on the shown result; the filter and sort of the grid; and the query
// commands of the window's menus and toolbar.

#include "main/form_main.h"

#include "main/command_rows.h"

#include "controls/stretchable.h"

#include "common/data_grid.h"
#include "common/dlg_filter_sort.h"
#include "common/hour_glass_on2.h"
#include "common/long_value_display.h"
#include "common/program_context.h"
#include "common/shared_procedures.h"
#include "common/recordset_utilities.h"
#include "common/result_grid_commands.h"
#include "common/single_table_query.h"
#include "common/table_key_fields.h"

#include "ado/recordset.h"
#include "automation/vb_number.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <functional>

namespace tarnwick {
namespace {

constexpr const char* kOnlyBrowse = "Only RiRoro";

bool isRecordset(const automation::Variant& result) {
    return result.type() == automation::VarType::Object && result.object<ado::Recordset>();
}

bool readsAsNumber(const automation::Variant& result) {
    return result.isNumberKind() || (result.isString() && automation::IsNumeric(*result.stringValue()));
}

}  // namespace

void FormMain::ShowResult(const automation::Variant& result) {
    const bool recordset = isRecordset(result);
    if (ResultIndex == 0 || ResultIndex == 1) {
        if (!recordset)
            EditQuery.clear();
        else if (!ParseSingleTableQuery(EditQuery, EditAlias, EditTable))
            EditQuery = kOnlyBrowse;
    }
    if (recordset) {
        ShowRecordset(result);
        StatusPanel("RowCount").setText(
            QString("Record Count: %1").arg(result.object<ado::Recordset>()->recordCount()));
        return;
    }
    ShowTextResult(result);
    StatusPanel("RowCount").setText("Record Count:");
}

void FormMain::ShowTextResult(const automation::Variant& result) {
    const std::string text = result.textOrEmpty();
    txtQResult_->setPlainText(QString::fromStdString(readsAsNumber(result) ? text + " rows affected" : text));
    txtQResult_->setVisible(true);
    DataGridQuery_->setVisible(false);
    ListVQuery_->setVisible(false);
    StretQryRst_->Refresh();
}

void FormMain::ShowRecordset(const automation::Variant& result) {
    std::shared_ptr<ado::Recordset> recordset = result.object<ado::Recordset>();
    // the grid never edits its cells, so the long columns need no lock of their own
    if (!LongColumnNames(*recordset).empty()) resultCells_.PrepareLongFields(context_, *recordset);
    ShowRecordsetInGrid(*DataGridQuery_, std::move(recordset));
    txtQResult_->setVisible(false);
    ListVQuery_->setVisible(false);
    StretQryRst_->Refresh();
}

bool FormMain::gridShowsResult() const { return DataGridQuery_->isVisibleTo(const_cast<FormMain*>(this)); }

void FormMain::showLongCell(const QModelIndex& index) {
    if (!index.isValid()) return;
    ShowLongCellValue(context_, *DataGridQuery_, index.column() + 1, resultCells_.LongTextGroup().get());
}

void FormMain::ShowZiRaDuviza() {
    if (!gridShowsResult() || EditQuery.empty()) {
        context_.userInterface().message("ZiRaDuviza cannot be used for this case");
        return;
    }
    if (EditQuery == kOnlyBrowse) {
        context_.userInterface().message("ZiRaDuviza cannot be used to edit data from multiple tables or views");
        return;
    }
    openRecordTool("ShowRecordEditor", [this] {
        entries_.ShowRecordEditor(context_, *DataGridQuery_, KeyFields, EditQuery, EditAlias, EditTable);
    });
}

void FormMain::ShowRecordBrowser() {
    if (!gridShowsResult() || EditQuery.empty()) {
        context_.userInterface().message("Record Browser cannot be used for this case");
        return;
    }
    const std::shared_ptr<ado::Recordset>& recordset = DataGridQuery_->dataSource();
    if (!recordset || (recordset->bof() && recordset->eof())) {
        context_.userInterface().message("Recordset is empty");
        return;
    }
    openRecordTool("ShowRecordBrowser",
                   [this] { entries_.ShowRecordBrowser(context_, *DataGridQuery_, KeyFields, resultCells_); });
}

// The key columns of the result's table read under the busy cursor, then the tool of that
// entry; a failure of either is shown.
void FormMain::openRecordTool(const char* entry, const std::function<void()>& open) {
    if (!entries_.has(entry)) {
        context_.userInterface().message(entries_.missingReason(entry));
        return;
    }
    HourGlassOn2 busy(context_.screenPointer());
    busy.SetForm(this, nullptr);
    try {
        KeyFields = GetTableKeyFields(context_, context_.requireEngine(), EditAlias, EditTable);
        busy.TurnOff();
        open();
    } catch (const std::exception& error) {
        busy.TurnOff();
        context_.userInterface().message(ErrorDescription(error));
    }
}

void FormMain::bindFilterDialog() {
    context_.defaultInstance<DlgFilter>().setExpressionEditor(entries_.dlgExprEditor,
                                                              entries_.missingReason("dlgExprEditor"));
}

void FormMain::doFilterResult() {
    bindFilterDialog();
    FilterGridResult(context_, *DataGridQuery_, StatusPanel("RowCount"));
}

void FormMain::doSortResult() { SortGridResult(context_, *DataGridQuery_); }

void FormMain::connectQueryCommands() {
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"mnuRefresh", [this] { doRefresh(); }},          {"refresh", [this] { doRefresh(); }},
        {"mnuClear", [this] { doClearQuery(); }},         {"new_qry", [this] { doClearQuery(); }},
        {"mnuExecute", [this] { doExecuteQuery(); }},     {"exe_qry", [this] { doExecuteQuery(); }},
        {"mnuExecBlob", [this] { doExecuteBlobQuery(); }}, {"exe_blob", [this] { doExecuteBlobQuery(); }},
        {"mnuRiRoroer", [this] { ShowRecordBrowser(); }}, {"RiRoro", [this] { ShowRecordBrowser(); }},
        {"mnuRuZuzadr", [this] { ShowZiRaDuviza(); }},    {"RuZuzad", [this] { ShowZiRaDuviza(); }},
        {"mnuFilter", [this] { doFilterResult(); }},      {"filterR", [this] { doFilterResult(); }},
        {"mnuSort", [this] { doSortResult(); }},          {"sortR", [this] { doSortResult(); }},
        {"mnuNextRes", [this] { doNextResult(); }},       {"next_res", [this] { doNextResult(); }},
        {"mnuSaveRes", [this] { doSaveResult(); }},       {"save_res", [this] { doSaveResult(); }},
    };
    for (const auto& [name, command] : commands) connectCommand(*this, name, command);
    connect(DataGridQuery_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { showLongCell(index); });
}

}  // namespace tarnwick
