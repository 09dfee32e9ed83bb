#pragma once
// The main window: the child window "MainWindow" of the frame, shown maximised, without a
// close box, whose menus the frame shows. Its load handler (Load) is the program's start-up:
// program and temporary folders, layout, engine object, schema catalogue, log-on, the
// application database's connection, the workspace and the auto-run; its unload handler is
// the shut-down. Its toolbar and status bar, the database-object pane on the left and the
// query pane above the result area on the right are its own controls; what they do is done by
// the window's parts, each a child object of the window. Every other window reaches the
// program's shared state through the program context and this window's public fields.

#include "main/program_entries.h"

#include "automation/collection.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class QCloseEvent;
class QLabel;
class QPlainTextEdit;
class QResizeEvent;
class QStatusBar;
class QToolBar;
class QTreeWidget;

namespace ado {
class Recordset;
}

namespace tarnwick {

class DataGrid;
class MainCommands;
class ObjectPaneCommands;
class PanedWindow;
class ProgramContext;
class QueryPane;
class ResultArea;
class SavedQueries;
class StartUp;
class Stretchable;
class TaskSchedule;
class WorkspaceCommands;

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

    // The start-up (start_up.h). False when it failed before the engine object was made: the
    // error was shown, the frame and this window are unloaded, and the program ends. Later
    // failures leave the window running as far as the start-up got.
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
    // The table chosen in the table list as "[alias].table"; "" while none is chosen.
    std::string ChosenTable;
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

    // --- users
    // The registered user's id as text; "" for a user who is not registered.
    std::string GetUserID() const;
    // Looks UserName with UserCode up in the user table once; silent on every failure.
    void SetUserID();

    // --- the window's parts
    // the aliases and their database windows, the workspace files (workspace_commands.h)
    WorkspaceCommands& workspace() const { return *workspace_; }
    TaskSchedule& taskSchedule() const { return *taskSchedule_; }
    ObjectPaneCommands& objectPane() const { return *objectPane_; }
    SavedQueries& savedQueries() const { return *savedQueries_; }
    QueryPane& queryPane() const { return *queryPane_; }
    ResultArea& resultArea() const { return *resultArea_; }
    // the menus and the toolbar (main_commands.h)
    MainCommands& commands() const { return *commands_; }

    // --- the parts' procedures that other windows call: these forward
    void UpdateTaskRunTime(const std::string& jobName, double askTime, bool deleted);
    double taskClockNow() const;
    bool JobNameIsNew(const std::string& jobName, const std::string& objectType);
    void doSaveQuery(QPlainTextEdit& queryBox);
    void doLoadQuery(QPlainTextEdit& queryBox);
    void RefreshAlias(const std::string& aliasName);
    void bindFilterDialog();

    // --- status bar
    QLabel& StatusPanel(const char* key) const;
    void SetTaskStatus(const std::string& text);
    std::string GetTaskStatus() const;

    // --- controls (the hidden button RunTaskCmd and the JobTimer are the task schedule's)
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

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();

    ProgramContext& context_;
    ProgramEntries entries_;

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

    // the parts, children of the window
    MainCommands* commands_ = nullptr;
    ObjectPaneCommands* objectPane_ = nullptr;
    TaskSchedule* taskSchedule_ = nullptr;
    WorkspaceCommands* workspace_ = nullptr;
    SavedQueries* savedQueries_ = nullptr;
    ResultArea* resultArea_ = nullptr;
    QueryPane* queryPane_ = nullptr;
    StartUp* startUp_ = nullptr;
};

}  // namespace tarnwick
