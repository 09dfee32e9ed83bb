#pragma once
// What the program keeps for its whole run and every window reads: the engine object and the
// application-database connection, the logged-on user, the program and temporary folders, the
// job-type words, the registry of open windows, the settings, the user interface, the
// program-wide mouse pointer, the debug trace, the engine thread, the shared file dialog, the
// result dialogs, the instance count, the report share, the Windows menus, the table-name
// cache and the default instances of the forms. The program makes one at start-up; each test
// makes its own.

#include "common/dialogs/shared_file_dialog.h"
#include "common/framework/debug_trace.h"
#include "common/framework/default_instances.h"
#include "common/framework/engine_call.h"
#include "common/framework/open_forms.h"
#include "common/framework/program_settings.h"
#include "common/framework/screen_pointer.h"
#include "common/framework/shared_procedures.h"
#include "common/framework/win_menu.h"
#include "common/results/crystal_reports.h"
#include "common/store/db_infor_store.h"
#include "common/system/instance_count.h"
#include "common/system/watched_programs.h"

#include "ui/user_interface.h"

#include <QComboBox>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

namespace ado {
class Connection;
}
namespace zelk {
class ITarnwick;
}

namespace tarnwick {

class ResultDialogs;

class ProgramContext {
public:
    // The user interface answers every message box and input box of the program, one box per
    // failure (OneBoxPerFailure): the engine is given sharedUserInterface() for its boxes.
    explicit ProgramContext(std::shared_ptr<ui::UserInterface> userInterface);
    ~ProgramContext();
    ProgramContext(const ProgramContext&) = delete;
    ProgramContext& operator=(const ProgramContext&) = delete;

    // The engine object (FormMain.man) and the application database's connection (ZelkCon).
    const std::shared_ptr<zelk::ITarnwick>& engine() const { return engine_; }
    void setEngine(std::shared_ptr<zelk::ITarnwick> engine);
    const std::shared_ptr<ado::Connection>& appDbConnection() const { return appDbConnection_; }
    void setAppDbConnection(std::shared_ptr<ado::Connection> connection);
    // The same, raising error 91 while there is none.
    zelk::ITarnwick& requireEngine() const;
    const std::shared_ptr<ado::Connection>& requireAppDbConnection() const;

    // The logged-on user's id; "" for a user who is not registered.
    const std::string& userId() const { return userId_; }
    void setUserId(const std::string& id) { userId_ = id; }

    // ProgramDir and ProgramTempDir: without a trailing "/"; the temporary folder is "" when it
    // could not be made.
    const std::string& programDir() const { return programDir_; }
    void setProgramDir(const std::string& folder) { programDir_ = folder; }
    const std::string& programTempDir() const { return programTempDir_; }
    void setProgramTempDir(const std::string& folder) { programTempDir_ = folder; }

    JobTypeNames& jobTypeNames() { return jobTypeNames_; }
    OpenForms& openForms() { return openForms_; }
    ProgramSettings& settings() { return settings_; }
    ui::UserInterface& userInterface() { return *userInterface_; }
    const std::shared_ptr<ui::UserInterface>& sharedUserInterface() const { return userInterface_; }
    ScreenPointer& screenPointer() { return screenPointer_; }
    DebugTrace& trace() { return trace_; }
    EngineCall& engineCall() { return engineCall_; }
    // FormMain.CommonDialog1.
    SharedFileDialog& fileDialog() { return fileDialog_; }
    // Filled by the program at start-up (by a test with its scripted dialogs); none before.
    ResultDialogs* resultDialogs() const { return resultDialogs_.get(); }
    void setResultDialogs(std::shared_ptr<ResultDialogs> dialogs);
    // This instance's place among the program's running instances: those of its temporary
    // folder, and those of its program folder (ProgramFolderInstanceDir).
    InstanceCount& instanceCount() { return instanceCount_; }
    InstanceCount& programFolderInstances() { return programFolderInstances_; }
    // The report share: whether the print engine failed to start in this run.
    CrystalReports& crystalReports() { return crystalReports_; }
    // The programs started for the user whose end the program waits for (an editor showing a
    // log): let go, still running, when the context goes.
    WatchedPrograms& watchedPrograms() { return watchedPrograms_; }

    // MDIForm1, the program's frame, set by the program at start-up; none before.
    QWidget* frame() const { return frame_; }
    void setFrame(QWidget* frame) { frame_ = frame; }
    // FormMain.DBO_AliasCombo, set by the main window; none before.
    QComboBox* aliasCombo() const { return aliasCombo_; }
    void setAliasCombo(QComboBox* combo) { aliasCombo_ = combo; }
    // FormMain.wMenu.
    WinMenu& winMenu() { return winMenu_; }
    // The table names of each alias.
    DbInforStore& tableCache() { return tableCache_; }

    // The form's default instance, loaded on first use, owned by the frame.
    template <typename Form>
    Form& defaultInstance() {
        return defaultInstances_.get<Form>(*this, frame_);
    }
    // The default instance while it is loaded; none otherwise.
    template <typename Form>
    Form* loadedInstance() const {
        return defaultInstances_.loaded<Form>();
    }

    // QueryTimeText: the time of the last statement that the guarded query runner ran to its
    // end; "" before the first.
    const std::string& queryTimeText() const { return queryTimeText_; }
    void setQueryTimeText(const std::string& text) { queryTimeText_ = text; }
    // CopyFormat: how Copy puts a result grid's rows on the clipboard: "FixedText" (from
    // start-up), "Text" or "HTML"; the main window's copy-format items change it.
    const std::string& copyFormat() const { return copyFormat_; }
    void setCopyFormat(const std::string& format) { copyFormat_ = format; }

private:
    std::shared_ptr<ui::UserInterface> userInterface_;
    ProgramSettings settings_;
    ScreenPointer screenPointer_;
    DebugTrace trace_;
    OpenForms openForms_;
    SharedFileDialog fileDialog_;
    std::shared_ptr<ResultDialogs> resultDialogs_;
    InstanceCount instanceCount_;
    InstanceCount programFolderInstances_;
    CrystalReports crystalReports_{*userInterface_};
    JobTypeNames jobTypeNames_;
    std::string userId_;
    std::string programDir_;
    std::string programTempDir_;
    std::string queryTimeText_;
    std::string copyFormat_ = "FixedText";
    std::shared_ptr<ado::Connection> appDbConnection_;
    std::shared_ptr<zelk::ITarnwick> engine_;
    QPointer<QWidget> frame_;
    QPointer<QComboBox> aliasCombo_;
    WinMenu winMenu_;
    ProgramEngineRunner tableReader_{*this, nullptr};  // the table-name cache's engine calls
    DbInforStore tableCache_{tableReader_};
    // After the open-forms registry, so that the forms go first.
    DefaultInstances defaultInstances_;
    // After the engine object, so that it goes before it: the engine thread ends before the
    // engine object is let go.
    EngineCall engineCall_;
    // Last, so that it goes first: what follows a program's end uses the rest of the context.
    WatchedPrograms watchedPrograms_;
};

}  // namespace tarnwick
