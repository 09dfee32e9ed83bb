// The struct/data switch of a database window: armed by a click on a table, view or synonym,
// its Data View shows that object's rows and its Struct View points to the tree's popups; and
// the data-type help that the toolbar opens.

#include "dbwindow/form_sub_main.h"

#include "dbwindow/dlg_type_help.h"

#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "automation/vb_text.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>

namespace tarnwick {
namespace {

constexpr const char* kDataShown = "DONE";

}  // namespace

void FormSubMain::SetSwitchState(const std::string& name) {
    SwitchTarget_ = automation::Trim(name);
    const bool on = !SwitchTarget_.empty();
    Toolbar1_->findChild<QAction*>("switch")->setEnabled(on);
    findChild<QAction*>("mnuSwitch")->setEnabled(on);
    if (!on) return;
    if (SwitchTarget_ == kDataShown)
        SetDataViewState();
    else
        SetStructViewState();
}

void FormSubMain::SetStructViewState() {
    for (const char* name : {"schemaV", "mnuSchemaV"}) findChild<QAction*>(name)->setEnabled(false);
    for (const char* name : {"dataV", "mnuDataV"}) findChild<QAction*>(name)->setEnabled(true);
}

void FormSubMain::SetDataViewState() {
    for (const char* name : {"schemaV", "mnuSchemaV"}) findChild<QAction*>(name)->setEnabled(true);
    for (const char* name : {"dataV", "mnuDataV"}) findChild<QAction*>(name)->setEnabled(false);
}

void FormSubMain::doStructView() {
    try {
        SetStructViewState();
        DBOTree_DblClick();
    } catch (const std::exception& error) {
        showMessage(ErrorDescription(error));
    }
}

void FormSubMain::doDataView() {
    if (SwitchTarget_.empty()) return;
    try {
        if (SwitchTarget_ == kDataShown) {
            DBOTree_DblClick();
            SetDataViewState();
            return;
        }
        // a copy: the run switches the switch off before it shows the rows
        const std::string target = SwitchTarget_;
        ShowTableData(target);
        StatusPanel("general").clear();
        QLabel& results = StatusPanel("ResCount");
        results.setText(results.text() + " (data)");
        SetSwitchState(kDataShown);
    } catch (const std::exception& error) {
        showMessage(ErrorDescription(error));
    }
}

void FormSubMain::doShowTypeHelp() {
    try {
        DlgTypeHelp::Show(context_);
    } catch (const std::exception& error) {
        showMessage(ErrorDescription(error));
    }
}

}  // namespace tarnwick
