// The commands of the main window's menus and toolbar that no other file of the window holds:
// the items and buttons of the later parts' entries, the toolbar's clipboard buttons, the copy formats, the ODBC
// administrator, the program folder in the status bar, Add User, Auto Run and Exit (the Edit
// and Help items that the database windows share are connected by shared_menus.cpp).
// A command's failure that it does not show itself is shown here and the window stays as it
// was.

#include "main/form_main.h"

#include "main/command_rows.h"
#include "main/dlg_add_user.h"
#include "main/object_pane_commands.h"
#include "main/outside_programs.h"
#include "main/shared_menus.h"

#include "common/system/browser_automation.h"
#include "common/framework/clipboard_commands.h"
#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"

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
constexpr std::int16_t kRelocateData = 5;

}  // namespace

void FormMain::connectMainCommands() {
    // an entry that is empty leaves its items disabled; the guard covers a call made anyway
    const auto call = [this](const auto& entry, auto... arguments) {
        return [this, &entry, arguments...] {
            if (entry) entry(context_, arguments...);
        };
    };
    struct Command {
        std::vector<const char*> names;
        std::function<void()> run;
    };
    const Command commands[] = {
        {{"mnuAddUser"}, [this] { DlgAddUser(context_, this).exec(); }},
        {{"mnuNewODBC"}, [this] { OpenOdbcAdministrator(context_.sharedUserInterface()); }},
        {{"mnuExit"}, [this] { Unload(context_.frame() ? *context_.frame() : static_cast<QWidget&>(*this)); }},
        {{"cut"}, [this] { EditCut(context_, *this); }},
        {{"copy"}, [this] { doCopy(); }},
        {{"paste"}, [this] { EditPaste(*this); }},
        {{"mnuHTMLFormat"}, [this] { chooseCopyFormat("HTML"); }},
        {{"mnuFixTextFormat"}, [this] { chooseCopyFormat("FixedText"); }},
        {{"mnuVarTextFormat"}, [this] { chooseCopyFormat("Text"); }},
        {{"mnuCopyDB", "mnuNewClone", "copyDB"}, call(entries_.doNewCopyDbJob)},
        {{"mnuOldCopyDB"}, call(entries_.doEditCopyDbJob)},
        {{"mnuNewTable2", "create_table"}, [this] { doCreateTable(); }},
        {{"mnuDataCopy", "data_srv"}, call(entries_.DoDataService, kTransferData)},
        {{"mnuDataMove"}, call(entries_.DoDataService, kRelocateData)},
        {{"mnuDataComp"}, call(entries_.DoDataService, kCompareData)},
        {{"mnuDeleteDiff"}, call(entries_.DoDataService, kDeleteData)},
        {{"mnuDeleteRepeat"}, call(entries_.DoDataService, kDeleteLikeData)},
        {{"mnuValidation", "mnuNewValidation", "validation"}, call(entries_.OpenValidationJob, std::string())},
        {{"mnuUnique"}, call(entries_.ShowCheckKey)},
        {{"mnuRelated", "check_fk"}, call(entries_.ShowCheckMapping)},
        {{"mnySaveBlob"}, call(entries_.doSaveBlobToFile)},
        {{"mnuLoadBlob"}, call(entries_.doLoadBlobFromFile)},
        {{"mnuShowBlob", "picture"}, call(entries_.ShowBlobViewer)},
        {{"mnuSaveQuery", "save_qry"}, [this] { doSaveQuery(*txtQuery_); }},
        {{"mnuLoadQry", "load_qry"}, [this] { doLoadQuery(*txtQuery_); }},
        {{"mnuDeleteQuery"}, [this] { doDeleteQuery(); }},
        {{"mnuNewDataTrans"}, call(entries_.OpenDataTransJob, std::string(), std::string())},
        {{"mnuNewBatch"}, call(entries_.OpenBatchJob, std::string())},
        {{"mnuDeleteJob"}, call(entries_.doDeleteJob)},
        {{"mnuEditJob"}, call(entries_.doEditJob)},
        {{"mnuSubmitJob"}, call(entries_.doSubmitJob)},
        {{"mnuTask", "task"}, call(entries_.OpenTaskManagement)},
        {{"mnuDeleteTask"}, call(entries_.doDeleteTask)},
        {{"mnuEditTask"}, call(entries_.doEditTask)},
        {{"mnuViewTaskRes"}, call(entries_.doViewTaskResult)},
        {{"mnuDeleteTaskRes"}, call(entries_.doDeleteTaskResult)},
        {{"mnuAutoRun"}, [this] { AutoRunSwitch(); }},
        {{"mnuAppPath"}, [this] { switchAppPath(); }},
    };
    for (const auto& [names, command] : commands)
        for (const char* name : names) connectCommand(*this, name, ReportedCommand(context_, command));
    ConnectEditAndHelpItems(*this, context_, [this] { doCopy(); });
    disableCrystalItems();
}

void FormMain::doCopy() {
    QWidget* active = focusWidget();
    if (active && active->objectName() == "DBO_TableList")
        objectPane().doSelectQuery({});
    else
        EditCopy(context_, *this);
}

// The clipboard takes HTML directly here, so the hidden browser is always there and "HTML
// format" always takes effect; the check stays for a system where it could be missing.
void FormMain::chooseCopyFormat(const std::string& format) {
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
        context_.setCopyFormat(previous);
    }
}

void FormMain::switchAppPath() {
    appPathShown_ = !appPathShown_;
    QLabel& panel = StatusPanel("AppPath");
    if (appPathShown_) {
        panel.setText(QString::fromStdString(context_.programDir()));
        panel.show();
    } else {
        panel.hide();
    }
    if (auto* item = findChild<QAction*>("mnuAppPath"))
        item->setText(appPathShown_ ? "Hide App Path" : "Show App Path");
}

// No Crystal print engine or designer exists for this system.
void FormMain::disableCrystalItems() {
    for (const char* name : {"mnuMakeRpt", "mnuEditCrystal", "mnuRstToRpt"}) {
        if (auto* item = findChild<QAction*>(QLatin1String(name))) {
            item->setEnabled(false);
            item->setToolTip(kCrystalOnLinux);
        }
    }
}

}  // namespace tarnwick
