#pragma once
// Task Management: the window in which the registered user sees, submits, changes and deletes
// the tasks of his saved jobs (rows of TASK, one per job). The task list on the left shows every
// task with its status, a run that failed marked; picking a job on the right, or its task in the
// list, loads its task ("Update") with the notes of its last run, or offers a new one
// ("Submit"). Each task saved, moved or deleted is reported to the main window's schedule, so
// that the job timer fires at the earliest waiting task; when the timer's run ends, the list
// shows what it did. Modeless, one window per opening, each registered in OpenForms as
// "dlgTask" followed by its running number. The asking and run times are typed and shown in the
// pattern of Label3's caption, "mm-dd-yyyy hh:mm:ss".

#include "common/framework/dialog_form.h"

#include <optional>
#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarnwick {

class FormMain;
class JobStore;

class DlgTask : public DialogForm {
public:
    DlgTask(ProgramContext& context, QWidget* parent);

    // Fills the job list, the status choices and the task list for the logged-on user. False,
    // without a message, for a user who is not registered; False after the failure's message
    // when a list cannot be read.
    bool Init();

    // Set when the window has been built; never reset.
    bool IsLoaded = false;

    // The job list: a command that opens the window for one job selects it here, and the window
    // reacts as to the user's pick.
    QComboBox& JobNameCombo() const { return *JobNameCombo_; }

    // Exit: the window unloaded.
    void reject() override;

    // A run of due tasks has ended: the list read again; the chosen task, when it ran, shown as
    // the run left it. What the user typed for another task stays.
    void TasksRan();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static constexpr int kStatusColumn = 1;
    static constexpr const char* kExecutingNoEdit = "This job is executing. It can't be edited.";

    // The remembered task: the row as last read from or written to the table.
    struct Remembered {
        std::string jobName;
        std::string logFileName;
        std::string status;
        double askTime = 0;
        std::optional<double> runTime;
        std::optional<std::int32_t> timeUsed;
        std::string notes;
    };

    void buildControls();
    void buildDefinitionControls(QGroupBox& frame);
    void connectControls();

    // --- picking and showing (dlg_task.cpp)
    void JobNameCombo_Click();
    // A click on a task in the list: its job picked, as in the job list.
    void TaskView_Click(QTreeWidgetItem* entry);
    void StatusCombo_Click();
    void ShowSelectedTask();
    void SetEditMode();
    void setSubmitMode(bool submit);
    void fillStatusChoices(std::initializer_list<const char*> statuses);
    void fillJobList();
    void fillTaskList();
    // The entry's status, with the mark of a failed run for a DONE task whose notes say so.
    static void showEntryStatus(QTreeWidgetItem& entry, const std::string& status, const std::string& notes);
    void selectTaskEntry(QTreeWidgetItem* entry);
    void clearEntries();
    void showJobInList(const std::string& jobName);
    QTreeWidgetItem* taskEntry(const std::string& jobName) const;
    QTreeWidgetItem* selectedTaskEntry() const;
    static std::string deletedElsewhere(const std::string& jobName);
    void RefreshCmd_Click();
    void SelFileCmd_Click();
    void ReadLogCmd_Click();

    // --- applying and deleting (task_actions.cpp)
    bool CheckEntries(double& askTime);
    bool SubmitTask();
    bool UpdateTask();
    void ApplyCmd_Click();
    void DelTaskCmd_Click();
    // The asking-time box read by the pattern: the moment, or the parse's error text.
    std::optional<double> readAskingTime(std::string& failure) const;
    bool askingTimeAccepted(const std::string& status, double askTime);
    void enableViewLog();
    // The task was claimed by a runner after the list was read: its entry shows it running.
    void showRunning(const std::string& jobName);
    void showMessage(const std::string& text, bool captioned = false);

    FormMain& main() const;
    JobStore store();

    std::string formKey_;  // "dlgTask" and the window's number
    std::string userId_;
    std::string datePattern_;
    std::string lastChosenJob_;
    bool submitMode_ = false;
    Remembered task_;

    QGroupBox* TaskFrame_;
    QTreeWidget* TaskView_;
    QGroupBox* DefinitionFrame_;
    QComboBox* JobNameCombo_;
    QLineEdit* LogFileText_;
    QPushButton* SelFileCmd_;
    QComboBox* StatusCombo_;
    QLabel* Label3_;
    QLineEdit* AskingTimeText_;
    QLineEdit* RunTimeText_;
    QLineEdit* TimeUsedText_;
    QPlainTextEdit* NotesText_;
    QPushButton* ReadLogCmd_;
    QPushButton* DelTaskCmd_;
    QPushButton* ApplyCmd_;
    QPushButton* RefreshCmd_;
    QPushButton* ExitCmd_;
};

// Every open Task Management window told that a run of due tasks has ended.
void ShowFinishedTaskRuns(ProgramContext& context);

}  // namespace tarnwick
