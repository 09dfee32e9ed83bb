// The task window on a fresh application database with the main window's schedule and a clock
// of the test's own: the modes, the checks of its entries, submitting, updating and deleting
// with what the schedule learns of each, rows changed elsewhere, tasks loaded by a click in the
// list, and tasks that the job timer runs, shown when the run ends, a failed one marked with
// its notes (a nightly batch on PostgreSQL whose second job fails).

#include "job_windows_fixture.h"

#include "core/jobs/job_store.h"
#include "jobs/dlg_task.h"
#include "jobs/task_commands.h"

#include "main/task_schedule.h"

#include "common/helpers/date_time_patterns.h"
#include "common/store/app_db_statements.h"
#include "common/testing/recording_program.h"
#include "common/testing/scripted_file_chooser.h"
#include "common/testing/window_look.h"

#include "ado/connection.h"
#include "automation/vb_date.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

constexpr double kSecond = 1.0 / 86400;
constexpr double kMinute = 1.0 / 1440;
constexpr double kHour = 1.0 / 24;

class DlgTaskTest : public JobWindowsFixture {
protected:
    void SetUp() override {
        JobWindowsFixture::SetUp();
        main->taskSchedule().setClock({[this] { return now; }, [] {}});
        main->taskSchedule().ScheduleNextTask();
        store = std::make_unique<JobStore>(AppDatabaseOf(*context, nullptr), context->userId());
    }

    DlgTask& window(int number) {
        QWidget* form = context->openForms().Item("dlgTask" + std::to_string(number));
        if (!form) throw WidgetNotFound("no dlgTask" + std::to_string(number));
        return dynamic_cast<DlgTask&>(*form);
    }
    DlgTask& openWindow() {
        OpenTaskManagement(*context);
        return window(++opened);
    }

    static QComboBox& combo(QWidget& w, const char* name) { return findWidget<QComboBox>(w, name); }
    static QLineEdit& box(QWidget& w, const char* name) { return findWidget<QLineEdit>(w, name); }
    static QTreeWidget& taskView(QWidget& w) { return findWidget<QTreeWidget>(w, "TaskView"); }
    static QPushButton& button(QWidget& w, const char* name) { return findWidget<QPushButton>(w, name); }
    static void press(QWidget& w, const char* name) { QTest::mouseClick(&button(w, name), Qt::LeftButton); }

    // A time typed into a masked box as a user does: the digits only, the mask skips the rest.
    static void typeTime(QLineEdit& timeBox, const QString& shown) {
        timeBox.clear();
        timeBox.setFocus();
        timeBox.setCursorPosition(0);
        QString digits;
        for (QChar c : shown)
            if (c.isDigit()) digits += c;
        QTest::keyClicks(&timeBox, digits);
    }
    // A moment as the boxes show it.
    static QString shown(double moment) {
        return QString::fromStdString(FormatDatePattern("mm-dd-yyyy hh:mm:ss", moment).value_or("?"));
    }

    // The entries of a new task typed in: log file, status, asking time.
    static void enter(QWidget& w, const QString& log, const QString& status, const QString& askTime) {
        box(w, "LogFileText").setText(log);
        if (!status.isEmpty()) pick(combo(w, "StatusCombo"), status);
        typeTime(box(w, "AskingTimeText"), askTime);
    }

    // JOB_NAME and STATUS of the list's entries, in order.
    static QStringList listed(QWidget& w) {
        QStringList rows;
        QTreeWidget& view = taskView(w);
        for (int row = 0; row < view.topLevelItemCount(); ++row)
            rows << view.topLevelItem(row)->text(0) + "=" + view.topLevelItem(row)->text(1);
        return rows;
    }
    static void selectEntry(QWidget& w, const QString& jobName) {
        QTreeWidget& view = taskView(w);
        for (int row = 0; row < view.topLevelItemCount(); ++row)
            if (view.topLevelItem(row)->text(0) == jobName) {
                QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                                  view.visualItemRect(view.topLevelItem(row)).center());
                return;
            }
        throw WidgetNotFound("no task entry " + jobName.toStdString());
    }

    std::string storedAskTime(const std::string& jobName) {
        const std::optional<Task> task = store->readTask(jobName);
        return task ? automation::isoDateText(task->askTime) + " " + automation::isoTimeText(task->askTime) : "none";
    }
    std::string storedStatus(const std::string& jobName) {
        const std::optional<Task> task = store->readTask(jobName);
        return task ? task->status : "none";
    }
    std::string storedNotes(const std::string& jobName) {
        const std::optional<Task> task = store->readTask(jobName);
        return task ? task->notes : "none";
    }

    // The job timer's tick at the test's moment, its click handled.
    void tick() {
        main->taskSchedule().JobTimer_Timer();
        QCoreApplication::sendPostedEvents();
    }
    static QString notesShown(QWidget& w) { return findWidget<QPlainTextEdit>(w, "NotesText").toPlainText(); }
    // The list's entry of the job: marked as a failed run, with the notes as its tip.
    static bool markedFailed(QWidget& w, const QString& jobName) {
        QTreeWidget& view = taskView(w);
        for (int row = 0; row < view.topLevelItemCount(); ++row)
            if (view.topLevelItem(row)->text(0) == jobName) return !view.topLevelItem(row)->icon(1).isNull();
        throw WidgetNotFound("no task entry " + jobName.toStdString());
    }
    static QString tipOf(QWidget& w, const QString& jobName) {
        QTreeWidget& view = taskView(w);
        for (int row = 0; row < view.topLevelItemCount(); ++row)
            if (view.topLevelItem(row)->text(0) == jobName) return view.topLevelItem(row)->toolTip(1);
        throw WidgetNotFound("no task entry " + jobName.toStdString());
    }

    double now = automation::DateSerial(2026, 12, 15) + automation::TimeSerial(3, 0, 0);
    std::unique_ptr<JobStore> store;
};

TEST_F(DlgTaskTest, AUserWithoutRegistrationGetsNoWindowAndNoMessage) {
    context->setUserId("");
    OpenTaskManagement(*context);
    trigger("mnuTask");
    EXPECT_FALSE(context->openForms().Exists("dlgTask1"));
    EXPECT_TRUE(ui->asked().empty());
}

TEST_F(DlgTaskTest, WindowsAreNumberedAndAJobWithoutTaskOffersSubmit) {
    store->insertBatchJob("nightly", "WRITE x");
    DlgTask& first = openWindow();
    EXPECT_EQ(first.windowTitle(), "Task Management");
    DlgTask& second = openWindow();
    EXPECT_EQ(&window(2), &second);
    EXPECT_EQ(button(first, "ApplyCmd").text(), "Apply");
    EXPECT_EQ(first.JobNameCombo().currentIndex(), -1);
    EXPECT_FALSE(button(first, "ReadLogCmd").isEnabled());
    EXPECT_EQ(comboItems(combo(first, "StatusCombo")), QStringList({"WAITING", "INACTIVE"}));

    pick(first.JobNameCombo(), "nightly");
    EXPECT_EQ(button(first, "ApplyCmd").text(), "Submit");
    EXPECT_TRUE(button(first, "DelTaskCmd").isHidden());
    EXPECT_TRUE(button(first, "ReadLogCmd").isHidden());
    EXPECT_EQ(box(first, "AskingTimeText").displayText(), "__-__-____ __:__:__");
    EXPECT_EQ(combo(first, "StatusCombo").currentIndex(), -1);

    press(second, "ExitCmd");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(context->openForms().Exists("dlgTask2"));
}

TEST_F(DlgTaskTest, WaitingOneSecondInThePastIsRefusedAndInactiveIsStored) {
    store->insertBatchJob("nightly", "WRITE x");
    const double scheduled = main->TaskRunTime;
    DlgTask& w = openWindow();
    pick(w.JobNameCombo(), "nightly");
    enter(w, "/tmp/nightly.log", "WAITING", shown(now - kSecond));
    ui->expectMessage("Asking time must be a later time.");
    press(w, "ApplyCmd");
    EXPECT_EQ(storedStatus("nightly"), "none");
    EXPECT_EQ(button(w, "ApplyCmd").text(), "Submit");

    pick(combo(w, "StatusCombo"), "INACTIVE");
    press(w, "ApplyCmd");
    EXPECT_EQ(storedStatus("nightly"), "INACTIVE");
    EXPECT_EQ(storedAskTime("nightly"), "2026-12-15 02:59:59");
    EXPECT_EQ(listed(w), QStringList({"nightly=INACTIVE"}));
    EXPECT_EQ(button(w, "ApplyCmd").text(), "Update");
    EXPECT_FALSE(button(w, "DelTaskCmd").isHidden());
    EXPECT_DOUBLE_EQ(main->TaskRunTime, scheduled);  // an inactive task is no news to the schedule
}

// Each check of the entries, in its order; nothing is stored by any of them.
TEST_F(DlgTaskTest, EachMissingOrBadEntryIsRefusedWithItsMessage) {
    store->insertBatchJob("nightly", "WRITE x");
    const QString later = shown(now + kHour);
    struct Case {
        const char* what;
        bool pickJob;
        QString log;
        QString status;
        QString askTime;
        std::string message;
        bool fragment = false;
    };
    const Case cases[] = {
        {"no job", false, "a.log", "WAITING", later, "No job name has been selected"},
        {"no log", true, "", "WAITING", later, "No Log File Name has been entered."},
        {"log of blanks", true, "   ", "WAITING", later, "No Log File Name has been entered."},
        {"no status", true, "a.log", "", later, "No status has been selected."},
        {"no asking time", true, "a.log", "WAITING", "", "No Asking Time has been entered."},
        {"month 13", true, "a.log", "WAITING", "13-01-2027 10:00:00", "Error: bad month."},
        {"hour 24", true, "a.log", "WAITING", "12-01-2027 24:00:00", "Error: bad hour."},
        {"year 3001", true, "a.log", "WAITING", "12-01-3001 10:00:00", "Error: bad year."},
        {"30 February", true, "a.log", "WAITING", "02-30-2027 10:00:00", "Error: bad date or time"},
        {"time unfilled", true, "a.log", "WAITING", "12-01-2027", "is not a whole number.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DlgTask& w = openWindow();
        if (c.pickJob) pick(w.JobNameCombo(), "nightly");
        enter(w, c.log, c.status, c.askTime);
        if (c.fragment)
            ui->expectMessageContaining(c.message);
        else
            ui->expectMessage(c.message);
        press(w, "ApplyCmd");
        ui->verify();
        EXPECT_EQ(storedStatus("nightly"), "none");
        Unload(w);
    }
}

TEST_F(DlgTaskTest, AYearBelowTwoHundredCountsFromTwoThousand) {
    store->insertBatchJob("nightly", "WRITE x");
    DlgTask& w = openWindow();
    pick(w.JobNameCombo(), "nightly");
    enter(w, "a.log", "WAITING", "01-02-0150 10:00:00");
    press(w, "ApplyCmd");
    EXPECT_EQ(storedAskTime("nightly"), "2150-01-02 10:00:00");
}

TEST_F(DlgTaskTest, UpdateRefusesABadTimeAndWritesNothing) {
    store->insertBatchJob("nightly", "WRITE x");
    store->insertTask("nightly", "a.log", "WAITING", now + kHour);
    DlgTask& w = openWindow();
    pick(w.JobNameCombo(), "nightly");
    ASSERT_EQ(button(w, "ApplyCmd").text(), "Update");
    typeTime(box(w, "AskingTimeText"), "12-16-2026");
    ui->expectMessageContaining("is not a whole number.");
    press(w, "ApplyCmd");
    ui->verify();
    typeTime(box(w, "AskingTimeText"), shown(now));
    ui->expectMessage("Asking time must be a later time.");
    press(w, "ApplyCmd");
    EXPECT_EQ(storedAskTime("nightly"), "2026-12-15 04:00:00");
}

TEST_F(DlgTaskTest, SubmitThenUpdateWritesTheRowJustSubmittedAndTellsTheSchedule) {
    store->insertBatchJob("nightly", "WRITE x");
    DlgTask& w = openWindow();
    pick(w.JobNameCombo(), "nightly");
    enter(w, "it's.log", "WAITING", shown(now + kHour));
    press(w, "ApplyCmd");
    EXPECT_EQ(storedStatus("nightly"), "WAITING");
    EXPECT_EQ(main->Task1Name, "nightly");
    EXPECT_DOUBLE_EQ(main->TaskRunTime, store->readTask("nightly")->askTime);

    pick(combo(w, "StatusCombo"), "INACTIVE");
    press(w, "ApplyCmd");
    EXPECT_EQ(storedStatus("nightly"), "INACTIVE");
    EXPECT_EQ(listed(w), QStringList({"nightly=INACTIVE"}));

    pick(combo(w, "StatusCombo"), "WAITING");
    typeTime(box(w, "AskingTimeText"), shown(now + 2 * kHour));
    press(w, "ApplyCmd");
    EXPECT_EQ(storedStatus("nightly"), "WAITING");
    EXPECT_EQ(storedAskTime("nightly"), "2026-12-15 05:00:00");
    EXPECT_EQ(listed(w), QStringList({"nightly=WAITING"}));
    EXPECT_EQ(store->readTask("nightly")->logFileName, "it's.log");
}

TEST_F(DlgTaskTest, AnUnchangedUpdateWritesNothingButStillTellsTheSchedule) {
    store->insertBatchJob("nightly", "WRITE x");
    store->insertTask("nightly", "a.log", "WAITING", now + 2 * kHour);
    DlgTask& w = openWindow();
    pick(w.JobNameCombo(), "nightly");
    EXPECT_EQ(box(w, "AskingTimeText").text(), "12-15-2026 05:00:00");
    EXPECT_EQ(box(w, "RunTimeText").displayText(), "__-__-____ __:__:__");
    EXPECT_EQ(comboItems(combo(w, "StatusCombo")), QStringList({"WAITING", "INACTIVE"}));
    // changed elsewhere after loading: an update that writes nothing leaves it
    WriteAppDb(*AppDatabaseOf(*context, nullptr), "UPDATE [zelk_default_dbalias].TASK SET LOG_FILE_NAME = 'other.log'",
               {});
    main->TaskRunTime = now + 3 * kHour;
    main->Task1Name = "later";
    press(w, "ApplyCmd");
    EXPECT_EQ(store->readTask("nightly")->logFileName, "other.log");
    EXPECT_EQ(main->Task1Name, "nightly");
    EXPECT_DOUBLE_EQ(main->TaskRunTime, store->readTask("nightly")->askTime);
}

TEST_F(DlgTaskTest, DeletingTheScheduledTaskRereadsTheScheduleAndAnotherLeavesIt) {
    for (const char* job : {"first", "second", "third"}) store->insertBatchJob(job, "WRITE x");
    store->insertTask("first", "a.log", "WAITING", now + kHour);
    store->insertTask("second", "b.log", "WAITING", now + 2 * kHour);
    store->insertTask("third", "c.log", "WAITING", now + 3 * kHour);
    main->taskSchedule().ScheduleNextTask();
    ASSERT_EQ(main->Task1Name, "first");
    DlgTask& w = openWindow();

    pick(w.JobNameCombo(), "third");
    press(w, "DelTaskCmd");
    EXPECT_EQ(storedStatus("third"), "none");
    EXPECT_EQ(main->Task1Name, "first");
    EXPECT_EQ(button(w, "ApplyCmd").text(), "Submit");
    EXPECT_EQ(box(w, "LogFileText").text(), "c.log");  // kept, to submit again

    pick(w.JobNameCombo(), "first");
    press(w, "DelTaskCmd");
    EXPECT_EQ(main->Task1Name, "second");
    EXPECT_EQ(listed(w), QStringList({"second=WAITING"}));
}

TEST_F(DlgTaskTest, ARunningTaskCanBeNeitherEditedNorDeleted) {
    store->insertBatchJob("busy", "WRITE x");
    store->insertTask("busy", "a.log", "RUNNING", now - kMinute);
    DlgTask& w = openWindow();
    ui->expectMessage("This job is executing. It can't be edited.");
    pick(w.JobNameCombo(), "busy");
    ui->verify();
    EXPECT_EQ(w.JobNameCombo().currentIndex(), -1);  // back on no job
    EXPECT_EQ(button(w, "ApplyCmd").text(), "Apply");

    ui->expectMessage("This job is executing. It can't be edited.");  // the click loads it
    selectEntry(w, "busy");
    ui->verify();
    EXPECT_EQ(w.JobNameCombo().currentIndex(), -1);
    ui->expectMessage("This job is executing. It can't be edited.");
    ui->expectMessage("This job is executing. It can't be deleted.");
    press(w, "DelTaskCmd");
    EXPECT_EQ(storedStatus("busy"), "RUNNING");
    EXPECT_EQ(listed(w), QStringList({"busy=RUNNING"}));
}

// Both windows read the task while it waited; a task runner of another program on the same
// application database then claims it. Neither the update nor the delete may touch the row
// under the runner: the change would be lost to its DONE, the deletion would lose the run.
TEST_F(DlgTaskTest, ATaskClaimedByARunnerAfterLoadingIsNeitherChangedNorDeletedUnderIt) {
    store->insertBatchJob("nightly", "WRITE x");
    store->insertTask("nightly", "a.log", "WAITING", now + kHour);
    DlgTask& editing = openWindow();
    pick(editing.JobNameCombo(), "nightly");
    DlgTask& deleting = openWindow();
    pick(deleting.JobNameCombo(), "nightly");
    JobStore runner(AppDatabaseOf(*context, nullptr), context->userId());
    ASSERT_TRUE(runner.claimTask("nightly"));

    box(editing, "LogFileText").setText("b.log");
    pick(combo(editing, "StatusCombo"), "INACTIVE");
    ui->expectMessage("This job is executing. It can't be edited.");
    press(editing, "ApplyCmd");
    ui->verify();
    ui->expectMessage("This job is executing. It can't be deleted.");
    press(deleting, "DelTaskCmd");
    ui->verify();
    ASSERT_EQ(storedStatus("nightly"), "RUNNING");
    EXPECT_EQ(store->readTask("nightly")->logFileName, "a.log");
    for (DlgTask* w : {&editing, &deleting}) EXPECT_EQ(listed(*w), QStringList({"nightly=RUNNING"}));
    EXPECT_EQ(button(deleting, "ApplyCmd").text(), "Update");

    // the run is over: the task is the user's again
    runner.markTaskDone("nightly", std::nullopt, now, 5);
    press(editing, "RefreshCmd");
    pick(combo(editing, "StatusCombo"), "INACTIVE");
    press(editing, "ApplyCmd");
    EXPECT_EQ(storedStatus("nightly"), "INACTIVE");
    EXPECT_EQ(store->readTask("nightly")->timeUsed, 5);
}

TEST_F(DlgTaskTest, RowsDeletedElsewhereAreReportedAndRefreshShowsTheTableAgain) {
    store->insertBatchJob("nightly", "WRITE x");
    store->insertBatchJob("weekly", "WRITE x");
    store->insertTask("nightly", "a.log", "WAITING", now + kHour);
    store->insertTask("weekly", "b.log", "WAITING", now + kHour);
    DlgTask& w = openWindow();
    pick(w.JobNameCombo(), "nightly");
    store->deleteTask("nightly");
    store->deleteTask("weekly");

    // its row is gone: an update is no success
    pick(combo(w, "StatusCombo"), "INACTIVE");
    ui->expectMessage("The result set for nightly has been externally deleted from the TASK table.");
    press(w, "ApplyCmd");
    ui->verify();
    ui->expectMessage("The result set for weekly has been externally deleted from the TASK table.");
    pick(w.JobNameCombo(), "weekly");
    ui->verify();
    EXPECT_EQ(listed(w), QStringList({"nightly=WAITING", "weekly=WAITING"}));

    press(w, "RefreshCmd");
    EXPECT_EQ(listed(w), QStringList());
    EXPECT_EQ(button(w, "ApplyCmd").text(), "Submit");
    EXPECT_EQ(box(w, "LogFileText").text(), "");
    EXPECT_EQ(storedStatus("nightly"), "none");
}

TEST_F(DlgTaskTest, ATaskWhoseJobIsGoneCanOnlyBeDeleted) {
    store->insertTask("ghost", "a.log", "WAITING", now + kHour);
    DlgTask& w = openWindow();
    EXPECT_EQ(w.JobNameCombo().count(), 0);
    ui->expectMessage("No job name has been selected");
    press(w, "ApplyCmd");
    ui->verify();
    // the click loads it as far as it can, and says why it cannot be edited
    ui->expectMessage("Error! The selected JOB_NAME in the task list is not found in the job name ComboBox ");
    selectEntry(w, "ghost");
    ui->verify();
    press(w, "DelTaskCmd");
    EXPECT_EQ(storedStatus("ghost"), "none");
    EXPECT_EQ(listed(w), QStringList());
}

TEST_F(DlgTaskTest, AJobSubmittedTwiceIsRefused) {
    store->insertBatchJob("nightly", "WRITE x");
    DlgTask& early = openWindow();
    pick(early.JobNameCombo(), "nightly");
    DlgTask& other = openWindow();
    pick(other.JobNameCombo(), "nightly");
    enter(other, "a.log", "WAITING", shown(now + kHour));
    press(other, "ApplyCmd");
    ASSERT_EQ(storedStatus("nightly"), "WAITING");

    // the first window read its list before: the table keeps one task per job
    enter(early, "b.log", "INACTIVE", shown(now + 2 * kHour));
    ui->expectMessageContaining("UNIQUE");
    press(early, "ApplyCmd");
    ui->verify();
    EXPECT_EQ(store->readTask("nightly")->logFileName, "a.log");
    EXPECT_EQ(button(early, "ApplyCmd").text(), "Submit");
}

TEST_F(DlgTaskTest, ApostrophesAreStoredFoundAndShownUnchanged) {
    store->insertBatchJob("Bob's job", "WRITE x");
    DlgTask& w = openWindow();
    pick(w.JobNameCombo(), "Bob's job");
    enter(w, "/tmp/Bob's.log", "WAITING", shown(now + kHour));
    press(w, "ApplyCmd");
    DlgTask& again = openWindow();
    EXPECT_EQ(listed(again), QStringList({"Bob's job=WAITING"}));
    pick(again.JobNameCombo(), "Bob's job");
    EXPECT_EQ(box(again, "LogFileText").text(), "/tmp/Bob's.log");
    EXPECT_EQ(button(again, "ApplyCmd").text(), "Update");
}

TEST_F(DlgTaskTest, TheLogFileChooserSavesAndACancelPutsBackTheSharedName) {
    auto chooser = std::make_shared<ScriptedFileChooser>();
    context->fileDialog().setChooser(chooser);
    chooser->expectSave(QString::fromStdString(home + "/task.log")).expectSave(std::nullopt);
    DlgTask& w = openWindow();
    press(w, "SelFileCmd");
    EXPECT_EQ(box(w, "LogFileText").text().toStdString(), home + "/task.log");
    box(w, "LogFileText").setText("typed.log");
    press(w, "SelFileCmd");
    EXPECT_EQ(box(w, "LogFileText").text().toStdString(), home + "/task.log");
    ASSERT_EQ(chooser->requests().size(), 2u);
    EXPECT_EQ(chooser->requests().front().mode, FileRequest::Mode::Save);  // asks before replacing a file
    EXPECT_EQ(chooser->requests().front().filters, QStringList({"(*.log)"}));
}

// The whole road: submitted here, run by the job timer at its time, shown DONE when the run
// ends, and the same after Refresh.
TEST_F(DlgTaskTest, ATaskSubmittedHereRunsAtItsTimeAndShowsDoneWhenTheRunEnds) {
    store->insertBatchJob("nightly", "WRITE ran by the timer");
    main->taskSchedule().AutoRunSwitch();
    const std::string log = home + "/nightly.log";
    DlgTask& w = openWindow();
    pick(w.JobNameCombo(), "nightly");
    enter(w, QString::fromStdString(log), "WAITING", shown(now + 2 * kMinute));
    press(w, "ApplyCmd");
    ASSERT_EQ(main->Task1Name, "nightly");

    const auto tick = [this] {
        main->taskSchedule().JobTimer_Timer();
        QCoreApplication::sendPostedEvents();
    };
    now += kMinute;
    tick();
    EXPECT_EQ(storedStatus("nightly"), "WAITING");
    now += kMinute;
    tick();
    EXPECT_EQ(storedStatus("nightly"), "DONE");
    EXPECT_NE(fileContents(log).find("ran by the timer"), std::string::npos);
    EXPECT_EQ(listed(w), QStringList({"nightly=DONE"}));
    EXPECT_EQ(combo(w, "StatusCombo").currentText(), "DONE");

    press(w, "RefreshCmd");
    EXPECT_EQ(listed(w), QStringList({"nightly=DONE"}));
    EXPECT_EQ(combo(w, "StatusCombo").currentText(), "DONE");
    EXPECT_EQ(comboItems(combo(w, "StatusCombo")), QStringList({"WAITING", "DONE", "INACTIVE"}));
    EXPECT_EQ(box(w, "RunTimeText").text(), shown(now));
    EXPECT_EQ(box(w, "TimeUsedText").text(), "0");
    EXPECT_TRUE(button(w, "ReadLogCmd").isEnabled());
    RecordingProgram editor;
    const ScopedEnvironment visual("VISUAL", editor.path());
    press(w, "ReadLogCmd");
    EXPECT_EQ(editor.waitForArguments(), QStringList({QString::fromStdString(log)}));

    // waiting again: the run's figures leave the boxes, not the row
    pick(combo(w, "StatusCombo"), "WAITING");
    EXPECT_EQ(box(w, "RunTimeText").displayText(), "__-__-____ __:__:__");
    EXPECT_EQ(box(w, "TimeUsedText").text(), "");
    typeTime(box(w, "AskingTimeText"), shown(now + kHour));
    press(w, "ApplyCmd");
    EXPECT_EQ(storedStatus("nightly"), "WAITING");
    EXPECT_TRUE(store->readTask("nightly")->runTime.has_value());
    EXPECT_FALSE(button(w, "ReadLogCmd").isEnabled());
}

TEST_F(DlgTaskTest, AClickInTheListLoadsTheTaskAndAFinishedRunShowsWithoutRefresh) {
    store->insertBatchJob("nightly", "WRITE ran");
    store->insertBatchJob("weekly", "DOJOB missing");
    store->insertBatchJob("fresh", "WRITE x");
    store->insertTask("nightly", home + "/nightly.log", "WAITING", now + kMinute);
    store->insertTask("weekly", home + "/weekly.log", "INACTIVE", now + kHour);
    main->taskSchedule().ScheduleNextTask();
    main->taskSchedule().AutoRunSwitch();
    DlgTask& w = openWindow();

    selectEntry(w, "weekly");
    EXPECT_EQ(w.JobNameCombo().currentText(), "weekly");
    EXPECT_EQ(button(w, "ApplyCmd").text(), "Update");
    EXPECT_EQ(box(w, "LogFileText").text().toStdString(), home + "/weekly.log");
    EXPECT_EQ(combo(w, "StatusCombo").currentText(), "INACTIVE");
    // another status, then the entry clicked again: the stored task shown afresh
    pick(combo(w, "StatusCombo"), "WAITING");
    selectEntry(w, "weekly");
    EXPECT_EQ(combo(w, "StatusCombo").currentText(), "INACTIVE");
    pick(combo(w, "StatusCombo"), "WAITING");
    typeTime(box(w, "AskingTimeText"), shown(now + kMinute));
    press(w, "ApplyCmd");
    ASSERT_EQ(storedStatus("weekly"), "WAITING");
    selectEntry(w, "nightly");
    EXPECT_EQ(w.JobNameCombo().currentText(), "nightly");
    EXPECT_EQ(box(w, "LogFileText").text().toStdString(), home + "/nightly.log");
    EXPECT_EQ(taskView(w).selectedItems().size(), 1);

    // a second window keeps a new task typed for another job through the run
    DlgTask& typing = openWindow();
    pick(typing.JobNameCombo(), "fresh");
    box(typing, "LogFileText").setText("typed.log");

    now += kMinute;
    tick();
    ASSERT_EQ(storedStatus("nightly"), "DONE");
    ASSERT_EQ(storedNotes("weekly"), "failed: missing: Cannot find job missing");
    for (DlgTask* window : {&w, &typing}) {
        EXPECT_EQ(listed(*window), QStringList({"nightly=DONE", "weekly=DONE"}));
        EXPECT_FALSE(markedFailed(*window, "nightly"));
        EXPECT_TRUE(markedFailed(*window, "weekly"));
        EXPECT_EQ(tipOf(*window, "weekly"), "failed: missing: Cannot find job missing");
    }
    // the chosen task ran: shown as the run left it
    EXPECT_EQ(combo(w, "StatusCombo").currentText(), "DONE");
    EXPECT_EQ(box(w, "RunTimeText").text(), shown(now));
    EXPECT_EQ(notesShown(w), "");
    EXPECT_TRUE(button(w, "ReadLogCmd").isEnabled());
    EXPECT_EQ(typing.JobNameCombo().currentText(), "fresh");
    EXPECT_EQ(box(typing, "LogFileText").text(), "typed.log");
    EXPECT_EQ(button(typing, "ApplyCmd").text(), "Submit");

    selectEntry(w, "weekly");
    EXPECT_EQ(notesShown(w), "failed: missing: Cannot find job missing");
    // waiting again: the last run's figures leave the boxes
    pick(combo(w, "StatusCombo"), "WAITING");
    EXPECT_EQ(notesShown(w), "");
}

// View Log on a machine where nothing shows a text file: no $VISUAL or $EDITOR, and a search
// path that holds no viewer, or only a desktop opener that gives up as a bare desktop's does (it
// finds no application and cannot start a terminal). The log shows in the program's own window;
// a log that is gone is said in a message.
TEST_F(DlgTaskTest, ViewLogWithoutAViewerShowsTheLogInTheProgramOrSaysWhy) {
    const std::string log = home + "/nightly.log";
    store->insertBatchJob("nightly", "WRITE ran");
    store->insertTask("nightly", log, "WAITING", now - kHour);
    store->markTaskDone("nightly", std::nullopt, now - kHour, 2);
    { std::ofstream(log, std::ios::binary) << "Job nightly started\r\nran\r\n"; }
    const std::string emptyFolder = home + "/no-programs";
    const std::string bareDesktop = home + "/bare-desktop";
    std::filesystem::create_directories(emptyFolder);
    std::filesystem::create_directories(bareDesktop);
    {
        std::ofstream opener(bareDesktop + "/xdg-open");
        opener << "#!/bin/sh\necho 'x-terminal-emulator: not found' >&2\nexit 3\n";
    }
    std::filesystem::permissions(bareDesktop + "/xdg-open", std::filesystem::perms::owner_all);
    ScopedEnv noEditor;
    noEditor.set("VISUAL", std::nullopt).set("EDITOR", std::nullopt);
    DlgTask& w = openWindow();
    selectEntry(w, "nightly");
    ASSERT_TRUE(button(w, "ReadLogCmd").isEnabled());

    for (const std::string& searchPath : {emptyFolder, bareDesktop}) {
        SCOPED_TRACE(searchPath);
        const ScopedEnvironment path("PATH", searchPath);
        const std::size_t before = dialogs->longTextsShown().size();
        press(w, "ReadLogCmd");
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs->longTextsShown().size() > before; }, 5000));
        ASSERT_EQ(dialogs->longTextsShown().size(), before + 1);
        EXPECT_EQ(dialogs->longTextsShown().back(), "Job nightly started\nran\n");
    }

    std::filesystem::remove(log);
    const ScopedEnvironment path("PATH", emptyFolder);
    ui->expectMessage("Cannot show " + log + ": the file does not exist.");
    press(w, "ReadLogCmd");
    ui->verify();
}

// A failed run's reason of three lines shows whole in Notes at the window's fixed size: the box
// needs no scrolling, and every control still lies whole in its frame.
TEST_F(DlgTaskTest, ThreeLinesOfAFailedRunsReasonShowWholeInNotes) {
    store->insertBatchJob("nightly", "DOJOB gone");
    store->insertTask("nightly", home + "/nightly.log", "WAITING", now - kHour);
    const std::string reason = "gone: Cannot find job gone\r\nthe script stopped at line 1\r\nnothing else ran";
    store->markTaskDone("nightly", FailedRunNotes(reason), now - kHour, 1);
    DlgTask& w = openWindow();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    selectEntry(w, "nightly");
    auto& notes = findWidget<QPlainTextEdit>(w, "NotesText");
    EXPECT_EQ(notes.toPlainText().count('\n'), 2) << notes.toPlainText().toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(notes.verticalScrollBar()->maximum(), 0) << "the reason must be scrolled";
    EXPECT_LE(notes.document()->size().height(), notes.viewport()->height());
    EXPECT_EQ(w.size(), QSize(twipsToPixels(7800), twipsToPixels(6345))) << "the design's size";
    const QWidget& frame = findWidget<QWidget>(w, "DefinitionFrame");
    for (const QWidget* control : frame.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->objectName().isEmpty() || !control->isVisibleTo(&frame)) continue;
        EXPECT_TRUE(frame.contentsRect().contains(control->geometry())) << control->objectName().toStdString();
        for (const QWidget* other : frame.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other == control || other->objectName().isEmpty() || !other->isVisibleTo(&frame)) continue;
            EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                << control->objectName().toStdString() << " over " << other->objectName().toStdString();
        }
    }
    EXPECT_EQ(LookAtWindow(w, "task-management-three-line-notes"), std::vector<std::string>{});
}

class NightlyBatchTest : public DlgTaskTest {
protected:
    void TearDown() override {
        if (pg)
            for (const std::string& table : {src, first, third}) {
                try {
                    pg->execute("DROP TABLE " + table);
                } catch (...) {
                }
            }
        pg.reset();
        DlgTaskTest::TearDown();
    }

    std::int32_t rowsOf(const std::string& table) {
        return engine->SQLReadOne("select count(*) from [pg]." + table).toInt32();
    }
    // A transfer job from a table of one alias to a table of another (the engine refuses one
    // alias on both sides).
    void transfer(const std::string& job, const std::string& from, const std::string& to) {
        store->insertDataTransJob({job, "TRANSFER_DATA", 1, from, "*id, name", "", to, "*id, name", "", ""});
    }

    std::shared_ptr<ado::Connection> pg;
    std::string src = serverTableName("nightly_src");
    std::string first = serverTableName("nightly_first");
    std::string third = serverTableName("nightly_third");
};

// A batch of three transfers whose second fails, once on a missing table and once on an
// alias that is not defined: the script's branches see the failure, the third job still runs,
// and the task fails with the second job's reason in its log, its notes and the open window.
TEST_F(NightlyBatchTest, TheSecondJobFailsAndTheScriptTheLogTheNotesAndTheWindowSeeIt) {
    TARNWICK_REQUIRE_SOURCE(source, Server::Postgres);
    pg = addServerAlias("pg", source);
    addServerAlias("pg2", source);  // the same database under another alias, as a target
    for (const std::string& table : {src, first, third}) {
        pg->execute("DROP TABLE IF EXISTS " + table);
        pg->execute("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, name VARCHAR(20))");
    }
    pg->execute("INSERT INTO " + src + " VALUES (1, 'a'), (2, 'b'), (3, 'c')");
    transfer("first", "[pg]." + src, "[pg2]." + first);
    transfer("third", "[pg]." + src, "[pg2]." + third);
    store->insertBatchJob("nightly",
                          "DOJOB first\r\nDOJOB second\r\nDOJOB third\r\n"
                          "IF STATUS(first) THEN\r\n WRITE first worked\r\nELSE\r\n WRITE first failed\r\nEND IF\r\n"
                          "IF NOT STATUS(second) THEN\r\n WRITE second failed\r\nELSE\r\n WRITE second worked\r\n"
                          "END IF\r\nIF STATUS(second) THEN\r\n WRITE wrong turn\r\nELSE\r\n WRITE second else\r\n"
                          "END IF");
    main->taskSchedule().AutoRunSwitch();
    DlgTask& w = openWindow();

    struct Case {
        std::string from, to;
        std::string reason;  // a part of the second job's failure
    };
    const std::string missing = serverTableName("invoice_copy");
    const Case cases[] = {
        {"[pg]." + src, "[pg2]." + missing, missing},
        {"[chinook]." + src, "[pg2]." + first, "Alias chinook is not defined yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        pg->execute("DELETE FROM " + first);
        pg->execute("DELETE FROM " + third);
        WriteAppDb(*AppDatabaseOf(*context, nullptr),
                   "DELETE FROM [zelk_default_dbalias].DATA_TRANS_JOB WHERE JOB_NAME = 'second'", {});
        transfer("second", c.from, c.to);
        const std::string log = home + "/nightly.log";
        std::filesystem::remove(log);
        if (store->readTask("nightly"))
            store->updateTask("nightly", log, "WAITING", now + kMinute);
        else
            store->insertTask("nightly", log, "WAITING", now + kMinute);
        main->taskSchedule().ScheduleNextTask();
        press(w, "RefreshCmd");
        selectEntry(w, "nightly");
        ASSERT_EQ(combo(w, "StatusCombo").currentText(), "WAITING");

        now += kMinute;
        tick();
        const std::string lines = fileContents(log);
        const auto at = [&lines](const std::string& line) { return lines.find("\r\n" + line + "\r\n"); };
        EXPECT_LT(at("first worked"), at("second failed")) << lines;
        EXPECT_LT(at("second failed"), at("second else")) << lines;
        EXPECT_NE(at("second else"), std::string::npos) << lines;
        for (const char* wrong : {"first failed", "second worked", "wrong turn"})
            EXPECT_EQ(at(wrong), std::string::npos) << wrong;
        EXPECT_EQ(rowsOf(first), 3);
        EXPECT_EQ(rowsOf(third), 3);  // the script went on

        const std::string notes = storedNotes("nightly");
        EXPECT_EQ(storedStatus("nightly"), "DONE");
        EXPECT_TRUE(notes.starts_with("failed: second: ")) << notes;
        EXPECT_NE(notes.find(c.reason), std::string::npos) << notes;
        EXPECT_TRUE(lines.ends_with("Job nightly failed. " + notes.substr(8) + "\r\n")) << lines;
        EXPECT_TRUE(markedFailed(w, "nightly"));
        EXPECT_EQ(notesShown(w).toStdString(), notes);
        EXPECT_EQ(combo(w, "StatusCombo").currentText(), "DONE");
    }
}

}  // namespace
