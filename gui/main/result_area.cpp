#include "main/result_area.h"

#include "main/form_main.h"

#include "main/command_rows.h"

#include "controls/stretchable.h"

#include "common/dialogs/dlg_filter_sort.h"
#include "common/framework/hour_glass_on2.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/helpers/single_table_query.h"
#include "common/results/data_grid.h"
#include "common/results/long_value_display.h"
#include "common/results/recordset_utilities.h"
#include "common/results/result_grid_commands.h"
#include "common/store/table_key_fields.h"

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

bool readsAsNumber(const automation::Variant& result) {
    return result.isNumberKind() || (result.isString() && automation::IsNumeric(*result.stringValue()));
}

}  // namespace

ResultArea::ResultArea(FormMain& form) : QObject(&form), form_(form), context_(form.context()) {
    form_.DataGridQuery().setResultCells(&resultCells_);
    connectCommands();
}

void ResultArea::ShowResult(const automation::Variant& result) {
    const bool recordset = IsRecordsetResult(result);
    if (form_.ResultIndex == 0 || form_.ResultIndex == 1)
        NoteEditableResult(recordset, form_.EditQuery, form_.EditAlias, form_.EditTable);
    if (recordset) {
        ShowRecordset(result);
        form_.StatusPanel("RowCount")
            .setText(QString("Record Count: %1").arg(result.object<ado::Recordset>()->recordCount()));
        return;
    }
    ShowTextResult(result);
    form_.StatusPanel("RowCount").setText("Record Count:");
}

void ResultArea::ShowTextResult(const automation::Variant& result) {
    const std::string text = result.textOrEmpty();
    form_.txtQResult().setPlainText(QString::fromStdString(readsAsNumber(result) ? text + " rows affected" : text));
    form_.txtQResult().setVisible(true);
    form_.DataGridQuery().setVisible(false);
    form_.ListVQuery().setVisible(false);
    form_.StretQryRst().Refresh();
}

void ResultArea::ShowRecordset(const automation::Variant& result) {
    std::shared_ptr<ado::Recordset> recordset = result.object<ado::Recordset>();
    // the grid never edits its cells, so the long columns need no lock of their own
    if (!LongColumnNames(*recordset).empty()) resultCells_.PrepareLongFields(context_, *recordset);
    ShowRecordsetInGrid(form_.DataGridQuery(), std::move(recordset));
    form_.txtQResult().setVisible(false);
    form_.ListVQuery().setVisible(false);
    form_.StretQryRst().Refresh();
}

bool ResultArea::gridShowsResult() const { return form_.DataGridQuery().isVisibleTo(&form_); }

void ResultArea::showLongCell(const QModelIndex& index) {
    if (!index.isValid()) return;
    ShowLongCellValue(context_, form_.DataGridQuery(), index.column() + 1, resultCells_.LongTextGroup().get());
}

void ResultArea::ShowZiRaDuviza() {
    if (const std::string refusal = RecordEditorRefusal(gridShowsResult(), form_.EditQuery); !refusal.empty()) {
        context_.userInterface().message(refusal);
        return;
    }
    openRecordTool("ShowRecordEditor", [this] {
        form_.entries().ShowRecordEditor(context_, form_.DataGridQuery(), form_.KeyFields, form_.EditQuery,
                                         form_.EditAlias, form_.EditTable);
    });
}

void ResultArea::ShowRecordBrowser() {
    const std::string refusal =
        RecordBrowserRefusal(gridShowsResult(), form_.EditQuery, form_.DataGridQuery().dataSource().get());
    if (!refusal.empty()) {
        context_.userInterface().message(refusal);
        return;
    }
    openRecordTool("ShowRecordBrowser", [this] {
        form_.entries().ShowRecordBrowser(context_, form_.DataGridQuery(), form_.KeyFields, resultCells_);
    });
}

// The key columns of the result's table read under the busy cursor, then the tool of that
// entry; a failure of either is shown.
void ResultArea::openRecordTool(const char* entry, const std::function<void()>& open) {
    if (!form_.entries().has(entry)) {
        context_.userInterface().message(form_.entries().missingReason(entry));
        return;
    }
    HourGlassOn2 busy(context_.screenPointer());
    busy.SetForm(&form_, nullptr);
    try {
        form_.KeyFields = GetTableKeyFields(context_, context_.requireEngine(), form_.EditAlias, form_.EditTable);
        busy.TurnOff();
        open();
    } catch (const std::exception& error) {
        busy.TurnOff();
        context_.userInterface().message(ErrorDescription(error));
    }
}

void ResultArea::bindFilterDialog() {
    context_.defaultInstance<DlgFilter>().setExpressionEditor(form_.entries().dlgExprEditor,
                                                              form_.entries().missingReason("dlgExprEditor"));
}

void ResultArea::doFilterResult() {
    bindFilterDialog();
    FilterGridResult(context_, form_.DataGridQuery(), form_.StatusPanel("RowCount"));
}

void ResultArea::doSortResult() { SortGridResult(context_, form_.DataGridQuery()); }

void ResultArea::connectCommands() {
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"mnuRiRoroer", [this] { ShowRecordBrowser(); }}, {"RiRoro", [this] { ShowRecordBrowser(); }},
        {"mnuRuZuzadr", [this] { ShowZiRaDuviza(); }},    {"RuZuzad", [this] { ShowZiRaDuviza(); }},
        {"mnuFilter", [this] { doFilterResult(); }},      {"filterR", [this] { doFilterResult(); }},
        {"mnuSort", [this] { doSortResult(); }},          {"sortR", [this] { doSortResult(); }},
    };
    for (const auto& [name, command] : commands) connectCommand(form_, name, command);
    connect(&form_.DataGridQuery(), &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { showLongCell(index); });
}

}  // namespace tarnwick
