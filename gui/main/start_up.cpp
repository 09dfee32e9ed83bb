/*
 * Brings the main window up to a running program and takes it down again. Load works in two
 * stretches: a failure in the first goes to failStartUp and returns false, while a failure in the
 * second skips the remaining steps but still returns true. The steps pass their results on through
 * form_ and context_: the engine gives the database connection, the connection serves the user
 * check, and the user id decides whether tasks are scheduled. ShutDown gives these up again, the
 * connection before the engine.
 */
#include "main/start_up.h"

#include "main/command_rows.h"
#include "main/form_main.h"
#include "main/main_commands.h"
#include "main/mdi_form1.h"
#include "main/object_pane.h"
#include "main/query_pane.h"
#include "main/task_schedule.h"
#include "main/workspace_commands.h"
#include "main/zelk_logon_dlg.h"

#include "controls/paned_window.h"
#include "controls/stretchable.h"

#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/results/data_grid.h"
#include "common/store/user_store.h"
#include "common/system/browser_automation.h"
#include "common/system/user_places.h"

#include "ado/recordset.h"
#include "automation/file_replacement.h"
#include "automation/vb_text.h"
#include "vumo/vumo.h"
#include "zelk/application_database_setup.h"
#include "zelk/engine_errors.h"
#include "zelk/special_folders.h"
#include "zelk/tarnwick.h"
#include "zelk/workspace_file.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace tarnwick {
namespace {

constexpr const char* kTempFolderName = "Tarnwick";
constexpr const char* kApplicationDatabaseAlias = "zelk_default_dbalias";
constexpr const char* kSchemaCatalogReplacement = "DataExample/TxtF/dummy.txt";
constexpr float kPaneContainerLength = 50000;

std::string trimmedText(const QLineEdit& box) { return automation::Trim(box.text().toStdString()); }

// Prefix and suffix take nine characters together, so the size test asks for at least one between
// them: "VUMO_1.XML" matches, "VUMO_.XML" does not.
bool isStaleSchemaFile(const std::string& name) {
    return name.size() > 9 && name.starts_with("VUMO_") && name.ends_with(".XML");
}

// Put in place whole: a start cut short never leaves half a catalogue behind.
void replaceWhole(const std::string& path, std::string_view bytes) {
    automation::FileReplacement file(path);
    file.write(bytes);
    file.replaceExisting();
}

}  // namespace

StartUp::StartUp(FormMain& form) : QObject(&form), form_(form), context_(form.context()) {}

bool StartUp::Load() {
    starting_ = true;
    // Start-up runs event loops of its own, as in waitForLogOn, so a running timer could start
    // tasks before a user is known. setAutoRun(true) starts it again in finishStartUp.
    form_.taskSchedule().JobTimer().stop();
    try {
        startFoldersAndEngine();
    } catch (const std::exception&) {
        failStartUp(zelk::CurrentErrorDescription());
        return false;
    }
    try {
        form_.workspace().PrepareExampleWorkspace();
        form_.commands().SetMenuState("no_alias");
        form_.AllSchemaRst = LoadSchemaCatalog();
        logOn();
        finishStartUp();
    } catch (...) {
        // a step that does not handle its own failure ends the start-up there, without a message
    }
    starting_ = false;
    return true;
}

void StartUp::startFoldersAndEngine() {
    setProgramFolder();
    setTempFolder();
    // the instance is counted before any file is written to the temporary folder, so that the
    // last instance leaving meanwhile does not delete them
    const std::string& tempFolder = context_.programTempDir();
    context_.instanceCount().EnterInstance(tempFolder);
    // Files are swept only when no other instance is counted for this folder, since another one
    // may still be using them.
    if (context_.instanceCount().OtherInstances(tempFolder) == 0) DeleteStaleTempFiles();
    // This second count goes by program folder; TaskSchedule consults it before it finishes
    // interrupted task runs.
    context_.programFolderInstances().EnterInstance(ProgramFolderInstanceDir(context_.programDir()));
    context_.setCopyFormat("FixedText");
    layOutPanes();
    context_.winMenu().AddWindow(form_, kMainWindowCaption);
    // Inside an MDI area the surrounding subwindow is what has to be maximized, not the form it
    // holds.
    if (auto* window = qobject_cast<QMdiSubWindow*>(form_.parentWidget()))
        window->showMaximized();
    else
        form_.showMaximized();
    context_.setEngine(context_.engineCall().run(&form_, "Starting the engine", [] { return zelk::CreateTarnwick(); }));
}

// The program folder is the user's own: made when missing, refused when it is no folder of
// the user's that the user can write.
void StartUp::setProgramFolder() {
    const std::string folder = OwnProgramFolder();
    // From here on relative paths start at the program folder, and the folder is recorded only
    // once the change has succeeded.
    if (::chdir(folder.c_str()) != 0)
        throw std::runtime_error("The folder " + folder + " cannot be used: " + std::strerror(errno));
    context_.setProgramDir(folder);
}

void StartUp::setTempFolder() {
    const std::string folder = zelk::GetProductTempFolder(kTempFolderName);
    context_.setProgramTempDir(folder);
    // without a private folder the native library keeps its own
    if (!folder.empty()) PassSetting("TempDir", (folder + "/").c_str());
}

void StartUp::layOutPanes() {
    placeBetweenBars(form_, form_.Toolbar1(), form_.StatusBar1(), form_.StretchMain());
    // Read after StretchMain has been placed, because PWinMain takes its size from it: 12000 by
    // 9000 gives 11980 by 8980.
    const TwipRect whole = twipGeometry(form_.StretchMain());
    setTwipGeometry(form_.PWinMain(), {0, 0, whole.width - 20, whole.height - 20});
    form_.DBO_Stretch().findChild<QTabWidget*>("DBO_SSTab1")->setCurrentIndex(0);
    form_.DBO_Stretch().Init(ObjectPaneLayoutLines(), kObjectPaneBaseWidth, kObjectPaneBaseHeight);

    TwipRect paneSide = twipGeometry(form_.PanedWindow1());
    paneSide.width = kPaneContainerLength;
    setTwipGeometry(form_.PanedWindow1(), paneSide);
    Stretchable& resultSide = form_.StretQryRst();
    TwipRect resultArea = twipGeometry(resultSide);
    resultArea.height = kPaneContainerLength;
    setTwipGeometry(resultSide, resultArea);
    // Read again after the height was set, so that the views follow the new size: a height of
    // 50000 gives views 49990 high. All three share one rectangle, hence only the text result is
    // shown at first.
    const TwipRect results = twipGeometry(resultSide);
    const TwipRect view{0, 0, results.width - 10, results.height - 10};
    for (QWidget* resultView :
         std::initializer_list<QWidget*>{&form_.txtQResult(), &form_.DataGridQuery(), &form_.ListVQuery()})
        setTwipGeometry(*resultView, view);
    form_.txtQResult().show();
    form_.DataGridQuery().hide();
    form_.ListVQuery().hide();
}

void StartUp::logOn() {
    form_.GoOn = false;
    QPointer<ZelkLogonDlg> dialog = new ZelkLogonDlg(context_, context_.frame() ? context_.frame() : &form_);
    // The destructor also runs when a later step throws, so the dialog does not stay behind. The
    // QPointer turns null if the dialog is deleted earlier, and then nothing is left to unload.
    struct UnloadAtEnd {
        QPointer<ZelkLogonDlg>& dialog;
        ~UnloadAtEnd() {
            if (!dialog) return;
            dialog->hide();
            Unload(*dialog);
        }
    } unloadAtEnd{dialog};
    dialog->show();
    waitForLogOn(*dialog);
    // Done whatever the answer was, and before SetUserID, which hands this connection to the user
    // check.
    ConnectApplicationDatabase();
    std::string workspaceFile;
    if (dialog->ok) {
        form_.UserName = trimmedText(dialog->UserTxt());
        form_.UserCode = trimmedText(dialog->PasswordTxt());
        workspaceFile = trimmedText(dialog->WksTxt());
        SetUserID();
    }
    InitJobTypes(context_.jobTypeNames());
    // the dialog's waiting message stays on screen while the workspace loads
    if (!workspaceFile.empty()) form_.workspace().doLoadWorkspace(workspaceFile);
}

void StartUp::waitForLogOn(ZelkLogonDlg& dialog) {
    QEventLoop loop;
    // The loop is the connection's context object, so the connection ends with it and a later
    // answer cannot reach a loop that is gone.
    connect(&dialog, &ZelkLogonDlg::answered, &loop, [this, &loop] {
        form_.GoOn = true;
        loop.quit();
    });
    if (!form_.GoOn) loop.exec();
}

void StartUp::finishStartUp() {
    zelk::ITarnwick& engine = context_.requireEngine();
    const bool reportsReady = context_.engineCall().run(&form_, "Asking for the report engine",
                                                        [&] { return engine.CrystalAutoReportReady(); });
    if (!reportsReady) {
        for (const char* item : {"mnuMakeRpt", "mnuRstToRpt"})
            form_.findChild<QAction*>(QLatin1String(item))->setEnabled(false);
    }
    TaskSchedule& schedule = form_.taskSchedule();
    // Marks kept from an earlier run are written first; otherwise finishInterruptedTaskRuns could
    // treat a task that only waits for its mark as interrupted. The next task is scheduled before
    // the timer starts, so the first tick finds a current run time.
    schedule.writeSavedMarks();
    if (!form_.GetUserID().empty()) {
        schedule.finishInterruptedTaskRuns();
        schedule.ScheduleNextTask();
        schedule.setAutoRun(true);
    } else {
        schedule.setAutoRun(false);
    }
    form_.queryPane().statusWriter().Init(&form_);
}

void StartUp::failStartUp(const std::string& description) {
    // Set before anything is unloaded: starting_ is still true here, and isStarting() would
    // otherwise keep the window from closing.
    startFailed_ = true;
    context_.setEngine(nullptr);
    context_.userInterface().message(description);
    if (QWidget* frame = context_.frame())
        Unload(*frame);
    else
        Unload(form_);
}

// Returns null when there is no catalogue or it cannot be opened, so users of AllSchemaRst must
// test it, as ShutDown does.
std::shared_ptr<ado::Recordset> StartUp::LoadSchemaCatalog() {
    const fs::path folder = context_.programDir();
    const fs::path catalog = folder / zelk::kSchemaCatalogFile;
    const fs::path replacement = folder / kSchemaCatalogReplacement;
    try {
        std::error_code noFile;
        if (fs::is_regular_file(replacement, noFile) && fs::file_size(replacement, noFile) > 0) {
            std::string rowset, unused;
            zelk::ReadBytesFile(rowset, replacement.string(), unused);
            // The catalogue is written before the replacement is emptied. A stop between the two
            // only repeats the copy at the next start, and an emptied file fails the size test, so
            // each replacement is taken over once.
            replaceWhole(catalog.string(), rowset);
            replaceWhole(replacement.string(), {});
        }
        if (!fs::exists(catalog)) return nullptr;
        auto catalogue = std::make_shared<ado::Recordset>();
        catalogue->openFile(catalog.string());
        return catalogue;
    } catch (const std::exception&) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
        return nullptr;
    }
}

void StartUp::ConnectApplicationDatabase() {
    try {
        zelk::ITarnwick& engine = context_.requireEngine();
        context_.setAppDbConnection(context_.engineCall().run(&form_, "Connecting to the application database", [&] {
            return engine.GetDbAlias(kApplicationDatabaseAlias)->GetConnection();
        }));
    } catch (const std::exception&) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

void StartUp::DeleteStaleTempFiles() {
    const std::string& tempFolder = context_.programTempDir();
    std::error_code error;
    // Without a temporary folder this searches the current one, which setProgramFolder has made
    // the program folder. The error argument makes a folder that cannot be opened an empty range
    // instead of an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(tempFolder.empty() ? "." : tempFolder, error)) {
        if (!isStaleSchemaFile(entry.path().filename().string())) continue;
        // A symbolic link is removed itself, not the file it points to; a folder with a matching
        // name stays.
        if (entry.is_regular_file(error) || entry.is_symlink(error)) fs::remove(entry.path(), error);
    }
}

void StartUp::ShutDown() {
    if (shutDown_) return;
    // Set before the work begins, so that a second call made while windows are unloading returns
    // at once.
    shutDown_ = true;
    form_.hide();
    // Saved while this instance still counts for the program folder, so that another start does
    // not yet find itself alone and finish these tasks as interrupted.
    form_.taskSchedule().saveKeptMarks();
    context_.instanceCount().LeaveInstance(context_.programTempDir());
    context_.programFolderInstances().LeaveInstance(ProgramFolderInstanceDir(context_.programDir()));
    form_.ResultCollection.reset();
    context_.setAppDbConnection(nullptr);
    context_.setEngine(nullptr);
    context_.openForms().UnloadAll();
    if (HiddenBrowserIsOpen()) CloseHiddenBrowser();
    if (form_.AllSchemaRst) {
        try {
            form_.AllSchemaRst->close();
        } catch (...) {
            // the program is unloading: a schema rowset that cannot close goes with it
        }
        form_.AllSchemaRst.reset();
    }
    context_.trace().CloseTraceFile();
}

void StartUp::SetUserID() {
    // An id already set is kept, and without both name and code the database is not asked.
    if (!context_.userId().empty() || form_.UserName.empty() || form_.UserCode.empty()) return;
    try {
        const std::shared_ptr<ado::Connection> connection = context_.appDbConnection();
        std::string errorText;
        const std::int32_t userId = context_.engineCall().run(&form_, "Checking the user", [&] {
            return CheckUserLogin(form_.UserName, form_.UserCode, connection, errorText);
        });
        // Zero means no user was accepted and leaves the id empty; 42 is stored as "42", the text
        // form that statements take.
        if (userId != 0) context_.setUserId(std::to_string(userId));
    } catch (...) {
        // an unknown user, a wrong password or any failure leaves the user unregistered, silently
    }
}

}  // namespace tarnwick
