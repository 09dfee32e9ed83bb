// The task schedule on the application database's TASK table, with a clock and a beep of the
// test's own.

#include "form_main_fixture.h"

#include "main/task_schedule.h"

#include "common/testing/widget_finder.h"

#include "ado/connection.h"
#include "automation/vb_date.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// The text of a time as table TASK keeps it.
std::string taskTime(double time) { return automation::isoDateText(time) + " " + automation::isoTimeText(time); }

double at(int hour, int minute = 0) {
    return automation::DateSerial(2031, 3, 4) + automation::TimeSerial(hour, minute, 0);
}

class TaskScheduleTest : public FormMainFixture {
protected:
    void SetUp() override {
        FormMainFixture::SetUp();
        main->taskSchedule().setClock({[this] { return now; }, [this] { ++beeps; }});
        ProgramEntries entries;
        entries.RunDueTasks = [this](ProgramContext&, FormMain&) {
            ++runs;
            if (runnerFails) throw std::runtime_error("The task runner failed.");
            context->appDbConnection()->execute("UPDATE TASK SET STATUS='DONE' WHERE ASK_TIME <= '" + taskTime(now) +
                                                "'");
        };
        main->setEntries(entries);
    }

    void addTask(int userId, const std::string& jobName, double askTime, const std::string& status = "WAITING") {
        context->appDbConnection()->execute(
            "INSERT INTO TASK (USER_ID, JOB_NAME, LOG_FILE_NAME, STATUS, ASK_TIME) VALUES (" + std::to_string(userId) +
            ", '" + jobName + "', 'task.log', '" + status + "', '" + taskTime(askTime) + "')");
    }

    // A tick of the job timer and what it queued.
    void tick() {
        main->taskSchedule().JobTimer_Timer();
        QCoreApplication::sendPostedEvents();
    }

    void expectNext(double time, const std::string& jobName) {
        EXPECT_EQ(taskTime(main->TaskRunTime), taskTime(time));
        EXPECT_EQ(main->Task1Name, jobName);
    }

    double now = at(9);
    int beeps = 0;
    int runs = 0;
    bool runnerFails = false;
};

TEST_F(TaskScheduleTest, WithoutAWaitingTaskTheNextRunIsAYearAheadAndTheTimerStaysQuiet) {
    context->setUserId("1");
    addTask(2, "others", at(10));
    addTask(1, "done", at(10), "DONE");
    main->taskSchedule().ScheduleNextTask();
    expectNext(now + 365, "");
    tick();
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(runs, 0);
}

TEST_F(TaskScheduleTest, TheEarliestWaitingTaskIsNextAndAnOverdueOneRunsAtTheFirstTick) {
    context->setUserId("1");
    addTask(1, "later", at(12));
    addTask(1, "missed", at(8));  // its time passed while the program was closed
    main->taskSchedule().ScheduleNextTask();
    expectNext(at(8), "missed");

    tick();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(runs, 1);
    expectNext(at(12), "later");
    tick();
    EXPECT_EQ(beeps, 1);

    now = at(12);
    tick();
    EXPECT_EQ(runs, 2);
    expectNext(now + 365, "");
}

TEST_F(TaskScheduleTest, SavedAndDeletedTasksMoveTheNextTimeOnlyWhenTheyMust) {
    context->setUserId("1");
    addTask(1, "first", at(11));
    addTask(1, "second", at(13));
    main->taskSchedule().ScheduleNextTask();
    expectNext(at(11), "first");

    main->UpdateTaskRunTime("late", at(12), false);
    expectNext(at(11), "first");
    main->UpdateTaskRunTime("early", at(10), false);
    expectNext(at(10), "early");
    main->UpdateTaskRunTime("other", at(10), true);  // same time, another job
    expectNext(at(10), "early");
    main->UpdateTaskRunTime("early", at(10), true);  // the next one goes: the table is read again
    expectNext(at(11), "first");
}

TEST_F(TaskScheduleTest, AnUnreadableScheduleWaitsAYearSilently) {
    context->setUserId("1");
    context->appDbConnection()->execute("DROP TABLE TASK");
    main->taskSchedule().ScheduleNextTask();
    expectNext(now + 365, "");
}

TEST_F(TaskScheduleTest, TheSwitchOfAnUnregisteredUserBeepsAndClicksOnceThenWaitsAYear) {
    QLabel& panel = main->StatusPanel("AutoRun");
    main->taskSchedule().AutoRunSwitch();
    EXPECT_TRUE(main->AutoRun);
    EXPECT_TRUE(main->taskSchedule().JobTimer().isActive());
    EXPECT_EQ(panel.text(), "AutoRun On");
    EXPECT_EQ(main->taskSchedule().JobTimer().interval(), 60000);

    tick();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(runs, 1);
    expectNext(now + 365, "");
    tick();
    EXPECT_EQ(beeps, 1);

    main->taskSchedule().AutoRunSwitch();
    EXPECT_FALSE(main->AutoRun);
    EXPECT_FALSE(main->taskSchedule().JobTimer().isActive());
    EXPECT_EQ(panel.text(), "AutoRun Off");
}

TEST_F(TaskScheduleTest, AFailingRunnerIsReportedOnce) {
    runnerFails = true;
    ui->expectMessage("The task runner failed.");
    tick();
    EXPECT_EQ(runs, 1);
}

// A due task whose run leaves it waiting (no runner, or a failed run) is tried once for its
// due time, not at every tick with a beep; the schedule is read again after the try.
TEST_F(TaskScheduleTest, ADueTaskIsTriedOncePerDueTime) {
    context->setUserId("1");
    addTask(1, "stuck", at(8));
    main->taskSchedule().ScheduleNextTask();
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "a failed run" : "no runner");
        beeps = runs = 0;
        runnerFails = fails;
        ProgramEntries entries;
        entries.RunDueTasks = [this](ProgramContext&, FormMain&) {
            ++runs;
            if (runnerFails) throw std::runtime_error("The task runner failed.");
        };
        main->setEntries(entries);
        if (fails) ui->expectMessage("The task runner failed.").expectMessage("The task runner failed.");
        tick();
        now += 1.0 / 1440;
        tick();
        tick();
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(beeps, 1);
        expectNext(at(9) + 365, "");  // read after the try at 9:00
        // submitted again for a later time: tried again when that time comes
        context->appDbConnection()->execute("UPDATE TASK SET ASK_TIME='" + taskTime(now) + "' WHERE JOB_NAME='stuck'");
        main->taskSchedule().ScheduleNextTask();
        tick();
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(beeps, 2);
        ui->verify();
        context->appDbConnection()->execute("UPDATE TASK SET ASK_TIME='" + taskTime(at(8)) +
                                            "' WHERE JOB_NAME='stuck'");
        main->taskSchedule().ScheduleNextTask();
        now = at(9);
    }
}

// Tasks that a run leaves waiting do not hold back the tasks due after them: the next time is
// the earliest task not tried yet, and a task given a new time is tried again then.
TEST_F(TaskScheduleTest, StuckTasksDoNotHoldBackLaterOnes) {
    context->setUserId("1");
    addTask(1, "stuck", at(8));
    addTask(1, "also stuck", at(8, 30));
    addTask(1, "later", at(10));
    ProgramEntries entries;
    entries.RunDueTasks = [this](ProgramContext&, FormMain&) {
        ++runs;
        context->appDbConnection()->execute("UPDATE TASK SET STATUS='DONE' WHERE JOB_NAME='later' AND ASK_TIME <= '" +
                                            taskTime(now) + "'");
    };
    main->setEntries(entries);
    main->taskSchedule().ScheduleNextTask();
    expectNext(at(8), "stuck");

    tick();  // both stuck tasks were due and stay waiting
    EXPECT_EQ(runs, 1);
    expectNext(at(10), "later");
    now = at(9, 59);
    tick();
    EXPECT_EQ(runs, 1);

    now = at(10);
    tick();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(beeps, 2);
    expectNext(now + 365, "");

    context->appDbConnection()->execute("UPDATE TASK SET ASK_TIME='" + taskTime(at(11)) +
                                        "' WHERE JOB_NAME='also stuck'");
    main->taskSchedule().ScheduleNextTask();
    expectNext(at(11), "also stuck");
}

TEST_F(TaskScheduleTest, TheMenuItemSwitchesAndTheStatusTextIsTheTaskRunners) {
    main->findChild<QAction*>("mnuAutoRun")->trigger();
    EXPECT_EQ(main->GetTaskStatus(), "AutoRun On");
    main->SetTaskStatus("Running Task");
    EXPECT_EQ(main->StatusPanel("AutoRun").text(), "Running Task");
}

}  // namespace
