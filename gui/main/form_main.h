#pragma once
// The main window: the child window "MainWindow" of the frame, shown maximised, without a
// close box, whose menus the frame shows. Its load handler (Load) is the program's start-up:
// program and temporary folders, layout, engine object, schema catalogue, log-on, the
// application database's connection, the workspace and the auto-run; its unload handler is
// the shut-down. Its toolbar and status bar, the database-object pane on the left and the
// query pane above the result area on the right are its own controls; every other window
// reaches the program's shared state through the program context and this window's public
// fields.

#include "main/alias_windows.h"
#include "main/program_entries.h"
#include "main/task_schedule.h"

#include "common/results/status_writer.h"

#include "automation/collection.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QCloseEvent;
class QComboBox;
class QLabel;
class QModelIndex;
class QPlainTextEdit;
class QPushButton;
class QResizeEvent;
class QStatusBar;
class QTimer;
class QToolBar;
class QTreeWidget;

namespace ado {
class Recordset;
}

namespace zelk {
class IDbAlias;
}

namespace tarnwick {

class DataGrid;
class ObjectPaneCommands;
class QueryPane;
class ResultArea;
class ResultCells;
class PanedWindow;
class ProgramContext;
class Stretchable;
class ZelkLogonDlg;

class FormMain : public QWidget {
public:
    // A child window of the frame when parent is the program's frame.
    FormMain(ProgramContext& context, QWidget* parent);
    ~FormMain() override;

    ProgramContext& context() const { return context_; }

    // The program's later parts, as the program has them: the items and buttons of empty
    // entries are disabled.
    const ProgramEntries& entries() const { return entries_; }
    void setEntries(ProgramEntries entries);

    // The start-up. False when it failed before the engine object was made: the error was
    // shown, the frame and this window are unloaded, and the program ends. Later failures leave
    // the window running as far as the start-up got.
    bool Load();

    // --- public fields
    std::string UserName;  // the log-on's user name, trimmed
    std::string UserCode;  // the log-on's password, trimmed
    bool GoOn = false;     // ends the start-up's wait for the log-on dialog
    bool ZelkIsBusy = false;
    bool AutoRun = false;
    double TaskRunTime = 0;  // the asking time of the user's earliest waiting task
    std::string Task1Name;
    std::string CrystalExe;
    std::shared_ptr<automation::Collection> IndexPropertyCol;
    std::shared_ptr<automation::Collection> TaskCol;
    std::shared_ptr<ado::Recordset> AllSchemaRst;  // the schema catalogue; none when there is none

    // --- users
    // The registered user's id as text; "" for a user who is not registered.
    std::string GetUserID() const;
    // Looks UserName with UserCode up in the user table once; silent on every failure.
    void SetUserID();

    // --- start-up procedures
    std::shared_ptr<ado::Recordset> LoadSchemaCatalog();
    void ConnectApplicationDatabase();
    void DeleteStaleTempFiles();

    // --- aliases and workspaces (each command shows its own failures)
    void SetMenuState(const std::string& state);
    void doAddAlias();
    void doRemoveAlias();
    void doNewWorkspace();
    // An empty fileName asks for the file.
    void doLoadWorkspace(std::string& fileName);
    void doSaveWorkspace();
    // Whether the alias's connection opens; it stays open in the alias.
    bool TestAliasConnection(const std::shared_ptr<zelk::IDbAlias>& alias);
    // The alias's database window; none when it has none.
    DatabaseWindow* FindAliasWindow(const std::string& aliasName) const;
    AliasWindowList& AliasWindows() { return aliasWindows_; }
    QComboBox& DBO_AliasCombo() const;
    // The example workspace of a new program folder.
    void PrepareExampleWorkspace();

    // --- the task schedule (task_schedule.h): these forward to it
    TaskSchedule& taskSchedule() const { return *taskSchedule_; }
    void ScheduleNextTask() { taskSchedule_->ScheduleNextTask(); }
    void UpdateTaskRunTime(const std::string& jobName, double askTime, bool deleted) {
        taskSchedule_->UpdateTaskRunTime(jobName, askTime, deleted);
    }
    void AutoRunSwitch() { taskSchedule_->AutoRunSwitch(); }
    void JobTimer_Timer() { taskSchedule_->JobTimer_Timer(); }
    using TaskClock = TaskSchedule::Clock;
    void setTaskClock(TaskClock clock) { taskSchedule_->setClock(std::move(clock)); }
    double taskClockNow() const { return taskSchedule_->now(); }

    // --- the commands of the menus and the toolbar (main_commands.cpp)
    // Copy: the SELECT of the chosen table while the table list has the focus, else the active
    // control's content.
    void doCopy();

    // --- the database-object pane (object_pane_commands.h)
    // The table chosen in the table list as "[alias].table"; "" while none is chosen.
    std::string ChosenTable;
    ObjectPaneCommands& objectPane() const { return *objectPane_; }

    // --- saved queries of the registered user (saved_queries.cpp)
    void doSaveQuery(QPlainTextEdit& queryBox);
    void doLoadQuery(QPlainTextEdit& queryBox);
    void doDeleteQuery();
    // True when the registered user has no job of that name (objectType "JOB"); errors reach
    // the caller.
    bool JobNameIsNew(const std::string& jobName, const std::string& objectType);

    // --- the Create Table dialog (dlg_new_table.cpp)
    void doCreateTable();

    // --- the query pane (query_pane.h) and the result area (result_area.h): these forward
    QueryPane& queryPane() const { return *queryPane_; }
    ResultArea& resultArea() const { return *resultArea_; }
    // Runs the text, or the query box's text when it is empty; results go to the result area.
    void doExecuteQuery(const std::string& text = {});
    void doNextResult();
    void doFilterResult();
    void RefreshAlias(const std::string& aliasName);
    void ShowRecordset(const automation::Variant& result);
    void ShowTextResult(const automation::Variant& result);
    void ShowRecordBrowser();
    void bindFilterDialog();
    const ResultCells& resultCells() const;

    // The results of the last execution still to be shown, the number of the shown one (0
    // before the first), and the record tools' view of it: the statement when they may edit
    // it, "Only RiRoro" when they may only browse it, "" when neither; its alias, table and
    // key columns.
    std::shared_ptr<automation::Collection> ResultCollection;
    std::int32_t ResultIndex = 0;
    std::string EditQuery;
    std::string EditAlias;
    std::string EditTable;
    std::shared_ptr<automation::Collection> KeyFields;

    // --- status bar
    QLabel& StatusPanel(const char* key) const;
    void SetTaskStatus(const std::string& text);
    std::string GetTaskStatus() const;
    StatusWriter& statusWriter() { return statusWriter_; }

    // --- controls
    QToolBar& Toolbar1() const { return *Toolbar1_; }
    QStatusBar& StatusBar1() const { return *StatusBar1_; }
    Stretchable& StretchMain() const { return *StretchMain_; }
    PanedWindow& PWinMain() const { return *PWinMain_; }
    Stretchable& DBO_Stretch() const { return *DBO_Stretch_; }
    PanedWindow& PanedWindow1() const { return *PanedWindow1_; }
    QPlainTextEdit& txtQuery() const { return *txtQuery_; }
    Stretchable& StretQryRst() const { return *StretQryRst_; }
    QPlainTextEdit& txtQResult() const { return *txtQResult_; }
    DataGrid& DataGridQuery() const { return *DataGridQuery_; }
    QTreeWidget& ListVQuery() const { return *ListVQuery_; }
    QPushButton& RunTaskCmd() const { return *RunTaskCmd_; }
    QTimer& JobTimer() const { return *JobTimer_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildStatusBar();
    void buildQuerySide();
    void placeDesignGeometry();
    // Resize placement: StretchMain between the toolbar and the status bar.
    void placeStretchMain();

    // The start-up in its three stretches: up to the engine object (failures end the program),
    // the log-on, and the rest.
    void startFoldersAndEngine();
    void layOutPanes();
    void logOn();
    void finishStartUp();
    void failStartUp(const std::string& description);
    void setProgramFolder();
    void setTempFolder();
    void waitForLogOn(ZelkLogonDlg& dialog);

    void ShutDown();

    void connectAliasCommands();
    // traced: the Add Alias trace lines around the making of the window.
    void openAliasWindow(const std::shared_ptr<zelk::IDbAlias>& alias, bool traced = false);
    void removeAllAliases();
    void closeAliasWindow(const std::string& aliasName);
    void removeListedAlias(const std::string& aliasName);
    // The click handler of DBO_AliasCombo: the object pane follows the entry shown.
    void refreshObjectPane();
    // After a workspace loads: the alias chosen last time when it is listed with a database
    // window, else the first such alias, with its tables in the object pane.
    void chooseStartAlias();

    // menus and toolbar
    void connectMainCommands();
    void chooseCopyFormat(const std::string& format);
    void switchAppPath();
    void disableCrystalItems();

    ProgramContext& context_;
    ProgramEntries entries_;
    AliasWindowList aliasWindows_;
    StatusWriter statusWriter_;
    bool starting_ = false;
    bool startFailed_ = false;
    bool shutDown_ = false;
    bool appPathShown_ = false;

    QToolBar* Toolbar1_ = nullptr;
    QStatusBar* StatusBar1_ = nullptr;
    Stretchable* StretchMain_ = nullptr;
    PanedWindow* PWinMain_ = nullptr;
    Stretchable* DBO_Stretch_ = nullptr;
    PanedWindow* PanedWindow1_ = nullptr;
    QPlainTextEdit* txtQuery_ = nullptr;
    Stretchable* StretQryRst_ = nullptr;
    QPlainTextEdit* txtQResult_ = nullptr;
    DataGrid* DataGridQuery_ = nullptr;
    QTreeWidget* ListVQuery_ = nullptr;
    QPushButton* RunTaskCmd_ = nullptr;
    QTimer* JobTimer_ = nullptr;
    ObjectPaneCommands* objectPane_ = nullptr;
    TaskSchedule* taskSchedule_ = nullptr;
    QueryPane* queryPane_ = nullptr;
    ResultArea* resultArea_ = nullptr;
};

}  // namespace tarnwick
