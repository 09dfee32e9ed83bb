// The struct/data switch of a database window: armed by a click on a table, view or synonym,
// its Data View shows that object's rows and its Struct View points to the tree's popups; and
// the data-type help that the toolbar opens.

#include "dbwindow/sub_main_commands.h"

#include "dbwindow/dlg_type_help.h"
#include "dbwindow/form_sub_main.h"
#include "dbwindow/object_tree.h"
#include "dbwindow/query_results.h"

#include "automation/vb_text.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>

namespace tarnwick {
namespace {

constexpr const char* kDataShown = "DONE";

}  // namespace

void SubMainCommands::SetSwitchState(const std::string& name) {
    SwitchTarget_ = automation::Trim(name);
    const bool on = !SwitchTarget_.empty();
    form_.Toolbar1().findChild<QAction*>("switch")->setEnabled(on);
    form_.findChild<QAction*>("mnuSwitch")->setEnabled(on);
    if (!on) return;
    if (SwitchTarget_ == kDataShown)
        SetDataViewState();
    else
        SetStructViewState();
}

void SubMainCommands::SetStructViewState() {
    for (const char* name : {"schemaV", "mnuSchemaV"}) form_.findChild<QAction*>(name)->setEnabled(false);
    for (const char* name : {"dataV", "mnuDataV"}) form_.findChild<QAction*>(name)->setEnabled(true);
}

void SubMainCommands::SetDataViewState() {
    for (const char* name : {"schemaV", "mnuSchemaV"}) form_.findChild<QAction*>(name)->setEnabled(true);
    for (const char* name : {"dataV", "mnuDataV"}) form_.findChild<QAction*>(name)->setEnabled(false);
}

void SubMainCommands::doStructView() {
    try {
        SetStructViewState();
        form_.objectTree().DBOTree_DblClick();
    } catch (const std::exception& error) {
        showMessage(ErrorDescription(error));
    }
}

void SubMainCommands::doDataView() {
    if (SwitchTarget_.empty()) return;
    try {
        if (SwitchTarget_ == kDataShown) {
            form_.objectTree().DBOTree_DblClick();
            SetDataViewState();
            return;
        }
        // a copy: the run switches the switch off before it shows the rows
        const std::string target = SwitchTarget_;
        form_.queryResults().ShowTableData(target);
        form_.StatusPanel("general").clear();
        QLabel& results = form_.StatusPanel("ResCount");
        results.setText(results.text() + " (data)");
        SetSwitchState(kDataShown);
    } catch (const std::exception& error) {
        showMessage(ErrorDescription(error));
    }
}

void SubMainCommands::doShowTypeHelp() {
    try {
        DlgTypeHelp::Show(context_);
    } catch (const std::exception& error) {
        showMessage(ErrorDescription(error));
    }
}

}  // namespace tarnwick
