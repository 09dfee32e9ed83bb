/*
 * Fills a hidden menu bar from tables of rows, with one function for each menu it holds itself,
 * and later switches the finished items by name or by program entry. BuildMainMenus has to run
 * first, because both Apply functions search the form for actions that already exist and pass over
 * a name they do not find. ApplyMenuState works on two menus as a whole and on single items, while
 * ApplyProgramEntries works on the actions that carry an entry name, toolbar buttons included.
 * Object names are the only link between the tables and the lookups, so a renamed row must be
 * renamed in both.
 */
#include "main/main_menus.h"

#include "main/command_rows.h"
#include "main/mdi_form1.h"
#include "main/program_entries.h"
#include "main/shared_menus.h"

#include "common/framework/form_conventions.h"
#include "common/framework/win_menu.h"

#include "automation/vb_text.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace tarnwick {
namespace {

// No row here names an entry, so ApplyProgramEntries leaves this menu alone. ApplyMenuState finds
// mnuSaveSpace and mnuSubAlias by these names; a changed name would drop the item from the alias
// states without any error.
void addManagementMenu(QMenuBar& bar) {
    QMenu& menu = addMenu(bar, "mnuFile", "Management");
    addRows(menu, {
                      {"mnuNewSpace", "New WkSpace"},
                      {"mnuSaveSpace", "Save WkSpace"},
                      {"mnuLoadSpace", "Load WkSpace"},
                      {"mnuAddAlias", "Add Alias"},
                      {"mnuSubAlias", "Remove Alias"},
                      {"mnuRefresh", "Refresh"},
                      {"mnuAddUser", "Add User"},
                      {"spe_x", kSeparator},
                      {"mnuNewODBC", "ODBC32 Admin"},
                      {"sep_y", kSeparator},
                      {"mnuExit", "Exit"},
                  });
    bar.addMenu(&menu);
}

// The third word of a row is the program entry it calls. Five rows share DoDataService, so one
// unfilled entry disables them together, and only the item name tells them apart. The hidden rows
// stay in the tree and can still be found by name; they are merely invisible.
void addDataServiceMenu(QMenuBar& bar) {
    QMenu& menu = addMenu(bar, "mnuDataMenu", "Data Service");
    addRows(menu, {
                      {"mnuCopyDB", "CreateTables (New Job)", "doNewCopyDbJob"},
                      {"mnuOldCopyDB", "Create Tables (Existing Job)", "doEditCopyDbJob"},
                      {"mnuNewTable2", "Create Table (Multi-Src)"},
                      {"mnuDataCopy", "Transfer Data", "DoDataService"},
                      {"mnuDataMove", "Relocate Data", "DoDataService"},
                      {"mnuDataComp", "Compare Data", "DoDataService"},
                      {"mnuDeleteDiff", "Delete Data", "DoDataService"},
                      {"mnuDeleteRepeat", "Delete Like Data", "DoDataService"},
                      {"sep2", kSeparator},
                      {"mnuValidation", "Data Validation", "OpenValidationJob"},
                      {"mnuUnique", "Check Uniqueness", "ShowCheckKey"},
                      {"mnuRelated", "Check Key Mapping", "ShowCheckMapping"},
                      {"seps", kSeparator},
                      {"mnySaveBlob", "Save Blob To File", "doSaveBlobToFile"},
                      {"mnuLoadBlob", "Load Blob From File", "doLoadBlobFromFile"},
                      {"mnuShowBlob", "Blob Viewer", "ShowBlobViewer"},
                  });
    // items that are never shown
    for (const char* hidden : {"mnuDeleteRepeat", "mnuUnique", "mnuRelated"})
        if (auto* item = menu.findChild<QAction*>(hidden)) item->setVisible(false);
    bar.addMenu(&menu);
}

// These rows name no entry either. With no alias the menu is switched off through its own action,
// mnuQueryMenu, not row by row.
void addQueryMenu(QMenuBar& bar) {
    QMenu& menu = addMenu(bar, "mnuQueryMenu", "Query");
    addRows(menu, {
                      {"mnuClear", "Clear Qry"},
                      {"mnuExecute", "Execute Qry"},
                      {"mnuExecBlob", "Execute Blob Qry"},
                      {"mnuRiRoroer", "Record Browser"},
                      {"mnuRuZuzadr", "Zi RaDuviza"},
                      {"mnuFilter", "Filtering Result"},
                      {"mnuSort", "Sorting Result"},
                      {"mnuNextRes", "Next Result"},
                      {"mnuSaveRes", "Save Result"},
                      {"sep3", kSeparator},
                      {"mnuSaveQuery", "Save Query"},
                      {"mnuLoadQry", "Load Query"},
                      {"mnuDeleteQuery", "Delete Query"},
                      {"sepCrystal", kSeparator},
                      {"mnuMakeRpt", "Define New Crystal Report"},
                      {"mnuEditCrystal", "Edit Crystal Report"},
                      {"mnuRstToRpt", "View Result In Crystal Report"},
                  });
    bar.addMenu(&menu);
}

// The rows are read in order: those between submenu and endSubmenu belong to New Job, the ones
// after it to Job itself. mnuTaskSep is hidden along with the task items below it, otherwise the
// visible menu would end in a separator after Auto Run Switch.
void addJobMenu(QMenuBar& bar) {
    QMenu& menu = addMenu(bar, "mnuJob", "Job");
    addRows(menu, {
                      submenu("mnuNewJob", "New Job"),
                      {"mnuNewValidation", "Validation Job", "OpenValidationJob"},
                      {"mnuNewDataTrans", "Data Trans Job", "OpenDataTransJob"},
                      {"mnuNewBatch", "Batch Job", "OpenBatchJob"},
                      {"mnuNewClone", "Clone Table Job", "doNewCopyDbJob"},
                      endSubmenu(),
                      {"mnuDeleteJob", "Delete Job", "doDeleteJob"},
                      {"mnuEditJob", "Edit Job", "doEditJob"},
                      {"mnuSubmitJob", "Submit Job", "doSubmitJob"},
                      {"mnuJobSep1", kSeparator},
                      {"mnuTask", "Task Management", "OpenTaskManagement"},
                      {"mnuAutoRun", "Auto Run Switch"},
                      {"mnuNewTask", "New Task"},
                      {"mnuDeleteTask", "Delete Task", "doDeleteTask"},
                      {"mnuEditTask", "Edit Task", "doEditTask"},
                      {"mnuTaskSep", kSeparator},
                      {"mnuViewTaskRes", "View Task Result", "doViewTaskResult"},
                      {"mnuDeleteTaskRes", "Delete Task Result", "doDeleteTaskResult"},
                  });
    // items that are never shown
    for (const char* hidden :
         {"mnuNewTask", "mnuDeleteTask", "mnuEditTask", "mnuTaskSep", "mnuViewTaskRes", "mnuDeleteTaskRes"})
        if (auto* item = menu.findChild<QAction*>(hidden)) item->setVisible(false);
    bar.addMenu(&menu);
}

// Searches the form's whole tree and takes the first action of that name; an unknown name does
// nothing. The toolbar's actions lie in the same tree, so a toolbar key must not repeat a menu
// name used here.
void setEnabled(QWidget& form, const char* name, bool enabled) {
    if (auto* item = form.findChild<QAction*>(QLatin1String(name))) item->setEnabled(enabled);
}

}  // namespace

QMenuBar& BuildMainMenus(QWidget& form) {
    auto* bar = new QMenuBar(&form);
    // The frame looks for this name among the form's direct children only. With another name or
    // parent it would find no menus and go on showing those of the previous child.
    bar->setObjectName(kMenuBarName);
    // The frame adds this bar's actions to its own menu bar, so a visible bar would show the menus
    // a second time inside the window.
    bar->hide();
    // The order of the calls is the order of the menus from left to right. The frame copies the
    // list of actions once when it switches to this form, so a menu added to the bar after that
    // stays unseen until another child's menus have been shown in between.
    addManagementMenu(*bar);
    AddEditMenu(*bar, MenuOwner::MainWindow);
    addDataServiceMenu(*bar);
    addQueryMenu(*bar);
    addJobMenu(*bar);
    addWindowsMenu(*bar);
    AddHelpMenu(*bar, MenuOwner::MainWindow);
    return *bar;
}

void ApplyMenuState(QWidget& form, const std::string& state) {
    const std::string word = automation::LCase(state);
    const bool hasAlias = word == "has_alias";
    // "Has_Alias" becomes "has_alias" and goes on with hasAlias true; "no_alias" goes on with
    // false; "other" is also false but leaves here, so an unknown word cannot disable anything.
    if (!hasAlias && word != "no_alias") return;
    // Two whole menus and two single items. Add Alias and Load WkSpace are not in the list, so
    // they keep their state when there is no alias.
    for (const char* name : {"mnuQueryMenu", "mnuDataMenu", "mnuSaveSpace", "mnuSubAlias"})
        setEnabled(form, name, hasAlias);
    // One-way: "has_alias" leaves the Edit menu as it finds it.
    if (!hasAlias) setEnabled(form, "mnuEdit", true);
}

void ApplyProgramEntries(QWidget& form, const ProgramEntries& entries) {
    // Takes in the toolbar's actions as well as the menu rows, so both must be built before this
    // runs.
    for (QAction* item : form.findChildren<QAction*>()) {
        const QVariant entry = item->property(kEntryProperty);
        // An action without the property calls no program entry, and its state and tool tip stay
        // untouched.
        if (!entry.isValid()) continue;
        const std::string reason = entries.missingReason(entry.toString().toStdString());
        item->setEnabled(reason.empty());
        // Starts from the design tip, not from the current one, so repeated calls do not pile up
        // reasons: "data validation" with reason R becomes "data validation (R)", and plain "data
        // validation" again once the entry is filled.
        const QVariant designed = item->property(kDesignToolTipProperty);
        QString tip = designed.toString();
        if (!reason.empty())
            tip = tip.isEmpty() ? QString::fromStdString(reason) : tip + " (" + QString::fromStdString(reason) + ")";
        // Without a design tip, a missing entry shows the reason alone and a filled one the item's
        // text.
        item->setToolTip(tip.isEmpty() ? item->text() : tip);
    }
}

}  // namespace tarnwick
