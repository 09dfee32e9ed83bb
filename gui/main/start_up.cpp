// The main window's load handler, the program's start-up, and its unload handler, the
// shut-down.

#include "main/form_main.h"

#include "main/mdi_form1.h"
#include "main/object_pane.h"
#include "main/zelk_logon_dlg.h"

#include "controls/paned_window.h"
#include "controls/stretchable.h"

#include "common/system/browser_automation.h"
#include "common/results/data_grid.h"
#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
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

bool FormMain::Load() {
    starting_ = true;
    JobTimer_->stop();
    try {
        startFoldersAndEngine();
    } catch (...) {
        failStartUp(zelk::CurrentErrorDescription());
        return false;
    }
    try {
        PrepareExampleWorkspace();
        SetMenuState("no_alias");
        AllSchemaRst = LoadSchemaCatalog();
        logOn();
        finishStartUp();
    } catch (...) {
        // a step that does not handle its own failure ends the start-up there, without a message
    }
    starting_ = false;
    return true;
}

void FormMain::startFoldersAndEngine() {
    setProgramFolder();
    setTempFolder();
    // the instance is counted before any file is written to the temporary folder, so that the
    // last instance leaving meanwhile does not delete them
    const std::string& tempFolder = context_.programTempDir();
    context_.instanceCount().EnterInstance(tempFolder);
    if (context_.instanceCount().OtherInstances(tempFolder) == 0) DeleteStaleTempFiles();
    context_.setCopyFormat("FixedText");
    layOutPanes();
    context_.winMenu().AddWindow(*this, kMainWindowCaption);
    if (auto* window = qobject_cast<QMdiSubWindow*>(parentWidget()))
        window->showMaximized();
    else
        showMaximized();
    context_.setEngine(context_.engineCall().run(this, "Starting the engine", [] { return zelk::CreateTarnwick(); }));
}

// The program folder is the user's own: made when missing, refused when it is no folder of
// the user's that the user can write.
void FormMain::setProgramFolder() {
    const std::string folder = OwnProgramFolder();
    if (::chdir(folder.c_str()) != 0)
        throw std::runtime_error("The folder " + folder + " cannot be used: " + std::strerror(errno));
    context_.setProgramDir(folder);
}

void FormMain::setTempFolder() {
    const std::string folder = zelk::GetProductTempFolder(kTempFolderName);
    context_.setProgramTempDir(folder);
    // without a private folder the native library keeps its own
    if (!folder.empty()) PassSetting("TempDir", (folder + "/").c_str());
}

void FormMain::layOutPanes() {
    placeStretchMain();
    const TwipRect whole = twipGeometry(*StretchMain_);
    setTwipGeometry(*PWinMain_, {0, 0, whole.width - 20, whole.height - 20});
    DBO_Stretch_->findChild<QTabWidget*>("DBO_SSTab1")->setCurrentIndex(0);
    DBO_Stretch_->Init(ObjectPaneLayoutLines(), kObjectPaneBaseWidth, kObjectPaneBaseHeight);

    TwipRect paneSide = twipGeometry(*PanedWindow1_);
    paneSide.width = kPaneContainerLength;
    setTwipGeometry(*PanedWindow1_, paneSide);
    TwipRect resultArea = twipGeometry(*StretQryRst_);
    resultArea.height = kPaneContainerLength;
    setTwipGeometry(*StretQryRst_, resultArea);
    const TwipRect results = twipGeometry(*StretQryRst_);
    const TwipRect view{0, 0, results.width - 10, results.height - 10};
    for (QWidget* resultView : std::initializer_list<QWidget*>{txtQResult_, DataGridQuery_, ListVQuery_})
        setTwipGeometry(*resultView, view);
    txtQResult_->show();
    DataGridQuery_->hide();
    ListVQuery_->hide();
}

void FormMain::logOn() {
    GoOn = false;
    QPointer<ZelkLogonDlg> dialog = new ZelkLogonDlg(context_, context_.frame() ? context_.frame() : this);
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
    ConnectApplicationDatabase();
    std::string workspaceFile;
    if (dialog->ok) {
        UserName = trimmedText(dialog->UserTxt());
        UserCode = trimmedText(dialog->PasswordTxt());
        workspaceFile = trimmedText(dialog->WksTxt());
        SetUserID();
    }
    InitJobTypes(context_.jobTypeNames());
    // the dialog's waiting message stays on screen while the workspace loads
    if (!workspaceFile.empty()) doLoadWorkspace(workspaceFile);
}

void FormMain::waitForLogOn(ZelkLogonDlg& dialog) {
    QEventLoop loop;
    connect(&dialog, &ZelkLogonDlg::answered, &loop, [this, &loop] {
        GoOn = true;
        loop.quit();
    });
    if (!GoOn) loop.exec();
}

void FormMain::finishStartUp() {
    zelk::ITarnwick& engine = context_.requireEngine();
    const bool reportsReady = context_.engineCall().run(this, "Asking for the report engine",
                                                        [&] { return engine.CrystalAutoReportReady(); });
    if (!reportsReady) {
        for (const char* item : {"mnuMakeRpt", "mnuRstToRpt"})
            findChild<QAction*>(QLatin1String(item))->setEnabled(false);
    }
    if (!GetUserID().empty()) {
        taskSchedule_->finishInterruptedTaskRuns();
        ScheduleNextTask();
        taskSchedule_->setAutoRun(true);
    } else {
        taskSchedule_->setAutoRun(false);
    }
    statusWriter_.Init(this);
}

void FormMain::failStartUp(const std::string& description) {
    startFailed_ = true;
    context_.setEngine(nullptr);
    context_.userInterface().message(description);
    if (QWidget* frame = context_.frame())
        Unload(*frame);
    else
        Unload(*this);
}

std::shared_ptr<ado::Recordset> FormMain::LoadSchemaCatalog() {
    const fs::path folder = context_.programDir();
    const fs::path catalog = folder / zelk::kSchemaCatalogFile;
    const fs::path replacement = folder / kSchemaCatalogReplacement;
    try {
        std::error_code noFile;
        if (fs::is_regular_file(replacement, noFile) && fs::file_size(replacement, noFile) > 0) {
            std::string rowset, unused;
            zelk::ReadBytesFile(rowset, replacement.string(), unused);
            replaceWhole(catalog.string(), rowset);
            replaceWhole(replacement.string(), {});
        }
        if (!fs::exists(catalog)) return nullptr;
        auto catalogue = std::make_shared<ado::Recordset>();
        catalogue->openFile(catalog.string());
        return catalogue;
    } catch (...) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
        return nullptr;
    }
}

void FormMain::ConnectApplicationDatabase() {
    try {
        zelk::ITarnwick& engine = context_.requireEngine();
        context_.setAppDbConnection(context_.engineCall().run(this, "Connecting to the application database", [&] {
            return engine.GetDbAlias(kApplicationDatabaseAlias)->GetConnection();
        }));
    } catch (...) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

void FormMain::DeleteStaleTempFiles() {
    const std::string& tempFolder = context_.programTempDir();
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(tempFolder.empty() ? "." : tempFolder, error)) {
        if (!isStaleSchemaFile(entry.path().filename().string())) continue;
        if (entry.is_regular_file(error) || entry.is_symlink(error)) fs::remove(entry.path(), error);
    }
}

void FormMain::ShutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    hide();
    context_.instanceCount().LeaveInstance(context_.programTempDir());
    ResultCollection.reset();
    context_.setAppDbConnection(nullptr);
    context_.setEngine(nullptr);
    context_.openForms().UnloadAll();
    if (HiddenBrowserIsOpen()) CloseHiddenBrowser();
    if (AllSchemaRst) {
        try {
            AllSchemaRst->close();
        } catch (...) {
        }
        AllSchemaRst.reset();
    }
    context_.trace().CloseTraceFile();
}

}  // namespace tarnwick
