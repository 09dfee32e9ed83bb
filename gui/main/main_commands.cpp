/*
 * Builds the main window's menus and toolbar and connects their items to actions. One table pairs
 * item names with an action, so a menu item and a toolbar button can share a row, and each action
 * is wrapped by ReportedCommand() before it is connected. Commands of optional program parts reach
 * them through the window's entries, read at the moment of the click. Copying, the copy format,
 * the create-table dialog and the application path panel are handled by methods here.
 */
#include "main/main_commands.h"

#include "main/command_rows.h"
#include "main/dlg_add_user.h"
#include "main/dlg_new_table.h"
#include "main/form_main.h"
#include "main/main_menus.h"
#include "main/main_toolbar.h"
#include "main/object_pane_commands.h"
#include "main/outside_programs.h"
#include "main/shared_menus.h"
#include "main/task_schedule.h"

#include "common/framework/clipboard_commands.h"
#include "common/framework/form_controls.h"
#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/system/browser_automation.h"

#include "zelk/engine_errors.h"

#include <QAction>
#include <QLabel>

#include <functional>
#include <vector>

namespace tarnwick {
namespace {

constexpr const char* kCrystalOnLinux = "Crystal Reports is not available on Linux";
constexpr const char* kNoHiddenBrowser = "Cannot start IE browser";

// The job-type indexes of the data services.
constexpr std::int16_t kCompareData = 0;
constexpr std::int16_t kTransferData = 1;
constexpr std::int16_t kDeleteData = 2;
constexpr std::int16_t kDeleteLikeData = 3;
// There is no 4 in this list. The numbers are passed to DoDataService as they stand, so the gap
// must not be closed by renumbering.
constexpr std::int16_t kRelocateData = 5;

// The menus before the toolbar: the window's smallest size counts the toolbar built before the
// status bar.
QToolBar& buildMenusAndToolbar(QWidget& form) {
    BuildMainMenus(form);
    return BuildMainToolbar(form);
}

}  // namespace

// Initialising toolbar_ builds the menus as well, so the items exist before connectCommands()
// looks for them by name. The window is the QObject parent and owns this object.
MainCommands::MainCommands(FormMain& form)
    : QObject(&form), form_(form), context_(form.context()), toolbar_(buildMenusAndToolbar(form)) {
    connectCommands();
}

void MainCommands::connectCommands() {
    // Has to be a reference: the lambdas below keep references to its members, which would dangle
    // if this were a local copy.
    const ProgramEntries& entries = form_.entries();
    // an entry that is empty leaves its items disabled; the guard covers a call made anyway
    const auto call = [this](const auto& entry, auto... arguments) {
        // The entry is captured by reference and tested at each click, so one that is set later
        // works without a new connection. The arguments are captured by value because call() has
        // returned long before the click.
        return [this, &entry, arguments...] {
            if (entry) entry(context_, arguments...);
        };
    };
    // One action with the names of the menu items and toolbar buttons that trigger it.
    struct Command {
        std::vector<const char*> names;
        std::function<void()> run;
    };
    // The names are lookup keys and must match those given where the menus and toolbar are built,
    // odd spellings included. As an example, "mnuDataMove" runs DoDataService with the context and
    // 5, provided that entry is set.
    const Command commands[] = {
        {{"mnuAddUser"}, [this] { DlgAddUser(context_, &form_).exec(); }},
        {{"mnuNewODBC"}, [this] { OpenOdbcAdministrator(context_.watchedPrograms(), context_.sharedUserInterface()); }},
        {{"mnuExit"}, [this] { Unload(context_.frame() ? *context_.frame() : static_cast<QWidget&>(form_)); }},
        {{"mnuHTMLFormat"}, [this] { chooseCopyFormat("HTML"); }},
        {{"mnuFixTextFormat"}, [this] { chooseCopyFormat("FixedText"); }},
        {{"mnuVarTextFormat"}, [this] { chooseCopyFormat("Text"); }},
        {{"mnuCopyDB", "mnuNewClone", "copyDB"}, call(entries.doNewCopyDbJob)},
        {{"mnuOldCopyDB"}, call(entries.doEditCopyDbJob)},
        {{"mnuNewTable2", "create_table"}, [this] { doCreateTable(); }},
        {{"mnuDataCopy", "data_srv"}, call(entries.DoDataService, kTransferData)},
        {{"mnuDataMove"}, call(entries.DoDataService, kRelocateData)},
        {{"mnuDataComp"}, call(entries.DoDataService, kCompareData)},
        {{"mnuDeleteDiff"}, call(entries.DoDataService, kDeleteData)},
        {{"mnuDeleteRepeat"}, call(entries.DoDataService, kDeleteLikeData)},
        {{"mnuValidation", "mnuNewValidation", "validation"}, call(entries.OpenValidationJob, std::string())},
        {{"mnuUnique"}, call(entries.ShowCheckKey)},
        {{"mnuRelated", "check_fk"}, call(entries.ShowCheckMapping)},
        {{"mnySaveBlob"}, call(entries.doSaveBlobToFile)},
        {{"mnuLoadBlob"}, call(entries.doLoadBlobFromFile)},
        {{"mnuShowBlob", "picture"}, call(entries.ShowBlobViewer)},
        {{"mnuNewDataTrans"}, call(entries.OpenDataTransJob, std::string(), std::string())},
        {{"mnuNewBatch"}, call(entries.OpenBatchJob, std::string())},
        {{"mnuDeleteJob"}, call(entries.doDeleteJob)},
        {{"mnuEditJob"}, call(entries.doEditJob)},
        {{"mnuSubmitJob"}, call(entries.doSubmitJob)},
        {{"mnuTask", "task"}, call(entries.OpenTaskManagement)},
        {{"mnuDeleteTask"}, call(entries.doDeleteTask)},
        {{"mnuEditTask"}, call(entries.doEditTask)},
        {{"mnuViewTaskRes"}, call(entries.doViewTaskResult)},
        {{"mnuDeleteTaskRes"}, call(entries.doDeleteTaskResult)},
        {{"mnuAutoRun"}, [this] { form_.taskSchedule().AutoRunSwitch(); }},
        {{"mnuAppPath"}, [this] { switchAppPath(); }},
    };
    // Makes one connection for each name. The table is gone once this method returns, so a
    // connected command must hold its own copy of the action.
    for (const auto& [names, command] : commands)
        for (const char* name : names) connectCommand(form_, name, ReportedCommand(context_, command));
    // Copy is passed in as this window's own action, because what it does here depends on which
    // control has the focus.
    ConnectSharedCommands(form_, context_, [this] { doCopy(); });
    disableCrystalItems();
}

void MainCommands::SetMenuState(const std::string& state) { ApplyMenuState(form_, state); }

void MainCommands::doCopy() {
    // focusWidget() gives the child that last had the focus within this window, or null if there
    // was none. The table list goes to the object pane's doSelectQuery(); everything else, null
    // included, goes to EditCopy().
    QWidget* active = form_.focusWidget();
    if (active && active->objectName() == "DBO_TableList")
        form_.objectPane().doSelectQuery({});
    else
        EditCopy(context_, form_);
}

void MainCommands::doCreateTable() {
    try {
        auto& dialog = context_.defaultInstance<DlgNewTable>();
        // The dialog may be left over from an earlier use, so the editor and the empty boxes are
        // set at each opening rather than left to its constructor.
        dialog.setColumnEditor(form_.entries().DlgColEdit2, form_.entries().missingReason("DlgColEdit2"));
        ClearTextControls(dialog);
        dialog.show();
        // show() changes nothing for a dialog that is already visible, so raise() is needed to
        // bring it to the front.
        dialog.raise();
    } catch (const std::exception&) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

// The clipboard takes HTML directly here, so the hidden browser is always there and "HTML
// format" always takes effect; the check stays for a system where it could be missing.
void MainCommands::chooseCopyFormat(const std::string& format) {
    // Kept so that the choice can be taken back. Choosing the format already in force ends here,
    // without opening or closing the browser.
    const std::string previous = context_.copyFormat();
    if (previous == format) return;
    context_.setCopyFormat(format);
    if (format != "HTML") {
        CloseHiddenBrowser();
        return;
    }
    OpenHiddenBrowser();
    if (!HiddenBrowserIsOpen()) {
        context_.userInterface().message(kNoHiddenBrowser);
        // The new format was stored before the browser was tried, so a failure has to restore the
        // old one: going from "Text" to "HTML" without a browser ends at "Text" again.
        context_.setCopyFormat(previous);
    }
}

void MainCommands::switchAppPath() {
    // This flag decides both the panel and the menu text, so the two change together. The item
    // names the next action: "Hide App Path" while the path is shown.
    appPathShown_ = !appPathShown_;
    QLabel& panel = form_.StatusPanel("AppPath");
    if (appPathShown_) {
        // The path is read again at each showing, not kept from the first one.
        panel.setText(QString::fromStdString(context_.programDir()));
        panel.show();
    } else {
        panel.hide();
    }
    if (auto* item = form_.findChild<QAction*>("mnuAppPath"))
        item->setText(appPathShown_ ? "Hide App Path" : "Show App Path");
}

// No Crystal print engine or designer exists for this system.
void MainCommands::disableCrystalItems() {
    // The items stay visible but disabled, with the reason as their tool tip; a name that is not
    // found is passed over.
    for (const char* name : {"mnuMakeRpt", "mnuEditCrystal", "mnuRstToRpt"}) {
        if (auto* item = form_.findChild<QAction*>(QLatin1String(name))) {
            item->setEnabled(false);
            item->setToolTip(kCrystalOnLinux);
        }
    }
}

}  // namespace tarnwick
