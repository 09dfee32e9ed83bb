/*
 * Ties the shared result display to the main window's controls and fields, and adds filtering and
 * sorting of its grid. Commands and double clicks arrive through the connections made in the
 * constructor and mostly pass straight on to the display. The record tools come back through
 * openEntry, which finds the program's entry and reports a missing one or a failure.
 */
#include "main/result_area.h"

#include "main/form_main.h"

#include "main/command_rows.h"

#include "controls/stretchable.h"

#include "common/dialogs/dlg_filter_sort.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/results/data_grid.h"
#include "common/results/result_grid_commands.h"
#include "common/store/table_key_fields.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QTreeWidget>

#include <functional>

namespace tarnwick {

// The display receives references to the window's controls and fields, so those must exist before
// this object and outlive it. The toolbar must already hold the "next_res" action, because the
// result of findChild is dereferenced here. The key reader looks at EditAlias and EditTable when
// it is called, and so sees the table of the current result.
ResultArea::ResultArea(FormMain& form)
    : QObject(&form),
      form_(form),
      context_(form.context()),
      display_(
          context_,
          {form, form.DataGridQuery(), form.txtQResult(), &form.ListVQuery(), [&form] { form.StretQryRst().Refresh(); },
           [&form](const char* key) -> QLabel& { return form.StatusPanel(key); },
           *form.Toolbar1().findChild<QAction*>("next_res")},
          {.numericTextCountsRows = true, .noRecordCountText = "Record Count:"},
          {form.ResultIndex, form.EditQuery, form.EditAlias, form.EditTable, form.KeyFields},
          [this](const char* entry, const std::function<void(const ProgramEntries&)>& open) { openEntry(entry, open); },
          [this] { return GetTableKeyFields(context_, context_.requireEngine(), form_.EditAlias, form_.EditTable); },
          "MainWin") {
    connectCommands();
}

void ResultArea::showLongCell(const QModelIndex& index) {
    // Qt counts columns from 0 and the display counts fields from 1, so a double click in the
    // third column, index 2, asks for field 3.
    if (index.isValid()) display_.showLongCell(index.column() + 1);
}

void ResultArea::ShowZiRaDuviza() { display_.ShowZiRaDuviza(form_.EditAlias); }

// The tool of a program entry; a missing entry or a failure is shown.
void ResultArea::openEntry(const char* entry, const std::function<void(const ProgramEntries&)>& open) {
    if (!form_.entries().has(entry)) {
        context_.userInterface().message(form_.entries().missingReason(entry));
        return;
    }
    // The display reads the table's key columns inside open, so a failure there is reported here
    // just like one of the tool itself.
    try {
        open(form_.entries());
    } catch (const std::exception& error) {
        context_.userInterface().message(ErrorDescription(error));
    }
}

// The reason goes along with the editor function, so that the dialog has a text to give when the
// entry is empty.
void ResultArea::bindFilterDialog() {
    context_.defaultInstance<DlgFilter>().setExpressionEditor(form_.entries().dlgExprEditor,
                                                              form_.entries().missingReason("dlgExprEditor"));
}

void ResultArea::doFilterResult() {
    // Bound again on each call, ahead of the filter, so that the dialog works with the entry as it
    // stands now.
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
    // Both the menu item and the button of a pair go through the same connectCommand call, under
    // their own names.
    for (const auto& [name, command] : commands) connectCommand(form_, name, command);
    connect(&form_.DataGridQuery(), &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { showLongCell(index); });
}

}  // namespace tarnwick
