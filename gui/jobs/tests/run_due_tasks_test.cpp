// Due tasks run through the main window's real timer hook (a tick clicks the hidden button) with
// the test's clock, on a fresh application database with real logs: the running-task notice and
// status text, order and DONE rows, tasks that never run, a click while a run is going on, a task
// missed while the program was closed, a second program on the same application database,
// programs opened and closed beside, Cancel in a task's progress window, and another program
// holding the application database at a tick.

#include "jobs/run_due_tasks.h"

#include "core/jobs/tests/program_store_fixture.h"

#include "main/form_main.h"
#include "main/task_schedule.h"

#include "common/framework/form_controls.h"
#include "common/framework/my_msg_box.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"

#include "sqlite_locks.h"

#include "automation/collection.h"
#include "automation/vb_date.h"
#include "zelk/db_alias.h"
#include "zelk/tarnwick.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iomanip>
#include <sstream>

using namespace tarnwick;
using tarnwick::testing::fileContents;

namespace {

constexpr double kMinute = 1.0 / 1440;

// What the running-task notice showed when it was first painted in a run.
struct Notice {
    std::string text;
    int pointSize = 0;
    bool buttonHidden = false;
    std::string status;
    bool busy = false;
};

// Watches the program's windows: each first paint of the notice, with the main window's state
// at that moment; an action to take then, once.
class NoticeWatch : public QObject {
public:
    NoticeWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~NoticeWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    FormMain* main = nullptr;
    std::vector<Notice> notices;
    std::function<void()> atFirstPaint;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched->objectName() != "myMsgBox") return false;
        if (event->type() == QEvent::Show) painted_ = false;
        if (event->type() != QEvent::Paint || painted_) return false;
        painted_ = true;
        auto& box = static_cast<myMsgBox&>(*watched);
        notices.push_back({box.Message().text().toStdString(), box.Message().font().pointSize(),
                           tarnwick::testing::findWidget<QPushButton>(box, "OKButton").isHidden(),
                           main ? main->GetTaskStatus() : "", main && main->ZelkIsBusy});
        if (atFirstPaint) std::exchange(atFirstPaint, {})();
        return false;
    }

private:
    bool painted_ = false;
};

class RunDueTasksTest : public tarnwick::testing::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        main = std::make_unique<FormMain>(*context, nullptr);
        hookUp(*main);
        watch.main = main.get();
    }

    void TearDown() override {
        main.reset();
        StoreFixture::TearDown();
    }

    // As the start-up leaves a registered user's main window: the entry, auto-run on, the next
    // task read.
    void hookUp(FormMain& window) {
        window.taskSchedule().setClock({[this] {
                                            if (atClock) atClock();
                                            return now;
                                        },
                                        [] {}});
        ProgramEntries entries;
        entries.RunDueTasks = [this](ProgramContext& programContext, FormMain& clicked) {
            entered.push_back(clicked.ZelkIsBusy);
            RunDueTasks(programContext, clicked);
        };
        window.setEntries(entries);
        window.taskSchedule().AutoRunSwitch();
        window.taskSchedule().ScheduleNextTask();
    }

    // A tick of the job timer and the click it posted.
    static void tick(FormMain& window) {
        window.taskSchedule().JobTimer_Timer();
        QCoreApplication::sendPostedEvents();
    }

    void addBatchTask(const std::string& name, const std::string& script, double askTime,
                      const std::string& status = "WAITING") {
        store->insertBatchJob(name, script);
        store->insertTask(name, logOf(name), status, askTime);
    }
    std::string ranLog(const std::string& job, const std::string& middle) const {
        return StoreFixture::ranLog(job, middle, now);
    }

    double now = automation::DateSerial(2026, 12, 15) + automation::TimeSerial(3, 0, 0);
    std::unique_ptr<FormMain> main;
    NoticeWatch watch;
    std::vector<bool> entered;      // the busy flag at each entry into the runner
    std::function<void()> atClock;  // called whenever the schedule or the runner reads the time
};

TEST_F(RunDueTasksTest, DueTasksRunInAskingOrderUnderTheNoticeAndEndDone) {
    store->insertBatchJob("mark", "WRITE mark");
    addBatchTask("late", "IF STATUS(MARK) THEN write saw mark", now - kMinute);
    addBatchTask("early", "DOJOB mark", now - 5 * kMinute);  // its status is seen by the later task
    store->insertBatchJob("unlogged", "WRITE nowhere");
    store->insertTask("unlogged", "  ", "WAITING", now - 3 * kMinute);
    addBatchTask("off", "WRITE off", now - 10 * kMinute, "INACTIVE");
    addBatchTask("old", "WRITE old", now - 10 * kMinute, "DONE");
    addBatchTask("future", "WRITE future", now + 60 * kMinute);
    main->taskSchedule().ScheduleNextTask();
    ASSERT_EQ(main->Task1Name, "early");

    tick(*main);

    ASSERT_EQ(watch.notices.size(), 1u);
    const Notice& notice = watch.notices.front();
    EXPECT_EQ(notice.text, "Task early is running.");  // the first task only
    EXPECT_EQ(notice.pointSize, 12);
    EXPECT_TRUE(notice.buttonHidden);
    EXPECT_EQ(notice.status, "Running Task");
    EXPECT_TRUE(notice.busy);

    EXPECT_EQ(fileContents(logOf("early")), ranLog("early", "mark\r\n"));
    EXPECT_EQ(fileContents(logOf("late")), ranLog("late", "SAW MARK\r\n"));
    for (const char* name : {"early", "late", "unlogged"}) expectDoneAt(name, now);
    EXPECT_EQ(store->readTask("off")->status, "INACTIVE");
    EXPECT_FALSE(store->readTask("old")->runTime.has_value());
    EXPECT_EQ(store->readTask("future")->status, "WAITING");
    for (const char* never : {"off", "old", "future"}) EXPECT_FALSE(std::filesystem::exists(logOf(never))) << never;

    // back to idle, the next task scheduled
    EXPECT_EQ(context->loadedInstance<myMsgBox>(), nullptr);
    EXPECT_EQ(main->GetTaskStatus(), "AutoRun On");
    EXPECT_FALSE(main->ZelkIsBusy);
    EXPECT_TRUE(!main->TaskCol || main->TaskCol->empty());
    EXPECT_EQ(main->Task1Name, "future");
    EXPECT_DOUBLE_EQ(main->TaskRunTime, now + 60 * kMinute);
}

TEST_F(RunDueTasksTest, NothingRunsWithoutARegisteredUserOrWithAutoRunOff) {
    addBatchTask("due", "WRITE due", now - kMinute);
    for (const bool registered : {false, true}) {
        SCOPED_TRACE(registered ? "auto-run off" : "no registered user");
        context->setUserId(registered ? "1" : "");
        main->AutoRun = registered ? false : true;
        now += kMinute;
        main->TaskRunTime = now;  // a time not tried yet: the timer clicks either way
        tick(*main);
        EXPECT_EQ(entered.size(), registered ? 2u : 1u);
        EXPECT_TRUE(watch.notices.empty());
        EXPECT_EQ(store->readTask("due")->status, "WAITING");
        EXPECT_FALSE(std::filesystem::exists(logOf("due")));
    }
}

TEST_F(RunDueTasksTest, AClickWhileARunIsGoingOnReturnsAtOnce) {
    addBatchTask("first", "WRITE one", now - 2 * kMinute);
    addBatchTask("second", "WRITE two", now - kMinute);
    main->taskSchedule().ScheduleNextTask();
    main->taskSchedule().JobTimer_Timer();
    ClickControl(main->taskSchedule().RunTaskCmd());  // handled while the first click's run draws its notice
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(entered, (std::vector<bool>{false, true}));
    EXPECT_EQ(watch.notices.size(), 1u);
    EXPECT_EQ(fileContents(logOf("first")), ranLog("first", "one\r\n"));
    EXPECT_EQ(fileContents(logOf("second")), ranLog("second", "two\r\n"));
    EXPECT_FALSE(main->ZelkIsBusy);
    EXPECT_EQ(main->GetTaskStatus(), "AutoRun On");
}

TEST_F(RunDueTasksTest, ATaskDueWhileTheProgramWasClosedRunsAtTheFirstTick) {
    addBatchTask("missed", "WRITE late but run", now - 3.5);       // three and a half days ago
    auto started = std::make_unique<FormMain>(*context, nullptr);  // a new start-up
    watch.main = started.get();
    hookUp(*started);
    EXPECT_EQ(started->Task1Name, "missed");
    now += 0.5 * kMinute;
    tick(*started);
    EXPECT_EQ(fileContents(logOf("missed")), ranLog("missed", "late but run\r\n"));
    EXPECT_EQ(store->readTask("missed")->status, "DONE");
    watch.main = main.get();
}

// Two programs on one application database, each with its own engine: the second one's tick
// comes while the first one's run draws its notice, after it read its due tasks. Each task runs
// once, in the program that claimed it.
TEST_F(RunDueTasksTest, ASecondProgramOnTheSameApplicationDatabaseNeverRunsATaskTwice) {
    addBatchTask("alpha", "WRITE alpha", now - 2 * kMinute);
    addBatchTask("beta", "WRITE beta", now - kMinute);
    main->taskSchedule().ScheduleNextTask();

    ProgramContext other(ui);
    other.setProgramDir(home);
    other.setEngine(zelk::CreateTarnwick());
    other.setAppDbConnection(other.engine()->GetDbAlias("zelk_default_dbalias")->GetConnection());
    other.setUserId("1");
    FormMain otherMain(other, nullptr);
    hookUp(otherMain);
    const double otherNow = now + 30.0 / 86400;  // its clock tells the two runs apart
    otherMain.taskSchedule().setClock({[otherNow] { return otherNow; }, [] {}});
    watch.atFirstPaint = [&] { tick(otherMain); };

    tick(*main);

    EXPECT_EQ(entered, (std::vector<bool>{false, false}));
    EXPECT_EQ(watch.notices.size(), 2u);  // each program showed its own
    for (const char* name : {"alpha", "beta"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fileContents(logOf(name)), StoreFixture::ranLog(name, std::string(name) + "\r\n", otherNow));
        expectDoneAt(name, otherNow);
    }
    EXPECT_FALSE(main->ZelkIsBusy);
    EXPECT_FALSE(otherMain.ZelkIsBusy);
}

// The program of the same application database that another user's start-up opens and
// closes while this one runs: its output, "ended" when it let go of everything.
std::string runOtherProgram(const std::string& arguments) {
    return tarnwick::testing::commandOutput(std::string("'") + TASK_PROGRAM_HELPER + "' " + arguments);
}

// Three programs on one application database: this one stays; a second one is opened and
// closed; this one runs the due task; a third one, opened afterwards, ticks at a later moment.
// The task ran once, here: the others found it in the file as this one left it.
TEST_F(RunDueTasksTest, AProgramOpenedAndClosedBesideLeavesTheTaskToRunOnce) {
    addBatchTask("once", "WRITE once", now - kMinute);
    main->taskSchedule().ScheduleNextTask();
    EXPECT_EQ(runOtherProgram("open"), "ended\n");

    tick(*main);
    const std::string ranHere = ranLog("once", "once\r\n");
    EXPECT_EQ(fileContents(logOf("once")), ranHere);

    std::ostringstream later;
    later << std::setprecision(17) << now + kMinute;
    EXPECT_EQ(runOtherProgram("tick " + later.str()), "ended\n");
    EXPECT_EQ(fileContents(logOf("once")), ranHere) << "the task ran again in the program opened afterwards";
    expectDoneAt("once", now);
}

// Cancel in the progress window of a task whose job runs for minutes: the job stops there (the
// script's next line is not run), the task is DONE with the note "cancelled", the log says why,
// and the run goes on with the next task.
TEST_F(RunDueTasksTest, CancelInATasksProgressWindowEndsThatTaskAsCancelled) {
    engine->AddDbAlias(
        "lab",
        makeSqliteFile("lab.db", {"CREATE VIEW slow AS SELECT n AS id FROM (WITH RECURSIVE c(x) AS (SELECT 1 "
                                  "UNION ALL SELECT x + 1 FROM c WHERE x < 2000000000) SELECT count(*) AS n FROM c)"}));
    store->insertValidationJob({0, "slowcheck", "VALIDATION", "[lab].slow", "id"});
    store->replaceValidationRules(*store->validationJobId("slowcheck"), {{"id > 0", "not counted"}});
    addBatchTask("long", "DOJOB slowcheck\r\nWRITE after the check", now - 2 * kMinute);
    addBatchTask("next", "WRITE next ran", now - kMinute);
    main->taskSchedule().ScheduleNextTask();
    // Cancel in the task's own progress window (a short call of the run may show one too)
    bool cancelled = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (cancelled || window->objectName() != "EngineProgress" || !window->isVisible()) continue;
            if (tarnwick::testing::findWidget<QLabel>(*window, "lblOperation").text() != "Running the task long")
                continue;
            cancelled = true;
            tarnwick::testing::clickButton(*window, "cmdCancel");
        }
    });
    look.start(10);

    tick(*main);

    EXPECT_TRUE(cancelled);
    EXPECT_EQ(store->readTask("long")->status, "DONE");
    EXPECT_EQ(notesOf("long"), "failed: cancelled");
    const std::string log = fileContents(logOf("long"));
    EXPECT_TRUE(log.starts_with("Job long started at ")) << log;
    EXPECT_TRUE(log.ends_with("Job long failed. The operation was cancelled.\r\n")) << log;
    EXPECT_EQ(log.find("after the check"), std::string::npos) << log;
    EXPECT_EQ(fileContents(logOf("next")), ranLog("next", "next ran\r\n"));
    EXPECT_EQ(notesOf("next"), "");
}

// Another program holds the application database longer than the wait at a tick: the run
// finds the file locked when it claims the task (reads go on beside the other program's write). The task is not
// pushed a year ahead and no message box holds the program: once the file is free, a later
// tick runs it, once.
TEST_F(RunDueTasksTest, ATaskThatMeetsTheApplicationDatabaseLockedRunsOnceAtALaterTick) {
    addBatchTask("held", "WRITE held then run", now - kMinute);
    main->taskSchedule().ScheduleNextTask();
    ASSERT_EQ(main->Task1Name, "held");
    const double due = main->TaskRunTime;
    {
        tarnwick::testing::ExclusiveHolder other(engine->GetDbAlias("zelk_default_dbalias")->database(), "TASK");
        ASSERT_TRUE(other.holding());
        tick(*main);
        EXPECT_EQ(entered.size(), 1u);
        EXPECT_EQ(main->Task1Name, "held");
        EXPECT_DOUBLE_EQ(main->TaskRunTime, due);
    }
    EXPECT_EQ(store->readTask("held")->status, "WAITING");
    EXPECT_FALSE(std::filesystem::exists(logOf("held")));

    now += kMinute;
    tick(*main);
    const std::string ran = ranLog("held", "held then run\r\n");
    EXPECT_EQ(fileContents(logOf("held")), ran);
    expectDoneAt("held", now);
    EXPECT_EQ(main->Task1Name, "");

    now += kMinute;
    tick(*main);
    EXPECT_EQ(entered.size(), 2u);
    EXPECT_EQ(fileContents(logOf("held")), ran);
}

// Another program takes the application database while a task runs and holds it past the wait
// when the run marks the task DONE, after a job that worked and after one that failed: the task
// stays RUNNING, so that no tick runs it again, and the first tick that finds the file free
// writes its mark, with the run's start and notes.
TEST_F(RunDueTasksTest, ADoneMarkThatMeetsTheApplicationDatabaseLockedIsWrittenAtALaterTick) {
    struct Case {
        std::string name;
        std::string script;
        std::string logged;  // the job's part of the task's log, written before the mark
        std::string notes;
    };
    const std::vector<Case> cases = {
        {"held", "WRITE held then run", "held then run\r\n", ""},
        {"broken", "DOJOB nowhere", "Job broken failed. nowhere: Cannot find job nowhere\r\n",
         "failed: nowhere: Cannot find job nowhere"},
    };
    const std::string path = engine->GetDbAlias("zelk_default_dbalias")->database();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addBatchTask(c.name, c.script, now - kMinute);
        main->taskSchedule().ScheduleNextTask();
        ASSERT_EQ(main->Task1Name, c.name);
        const std::size_t entries = entered.size();
        const double ranAt = now;

        std::optional<tarnwick::testing::ExclusiveHolder> other;
        atClock = [&] {
            if (!other && fileContents(logOf(c.name)).find(c.logged) != std::string::npos) other.emplace(path, "TASK");
        };
        tick(*main);
        atClock = {};
        ASSERT_TRUE(other && other->holding());
        other.reset();
        EXPECT_EQ(entered.size(), entries + 1);
        EXPECT_EQ(store->readTask(c.name)->status, "RUNNING");
        const std::string log = fileContents(logOf(c.name));
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;

        now += kMinute;
        tick(*main);
        EXPECT_EQ(entered.size(), entries + 1);
        EXPECT_EQ(fileContents(logOf(c.name)), log);
        const std::optional<Task> task = store->readTask(c.name);
        ASSERT_TRUE(task.has_value());
        EXPECT_EQ(task->status, "DONE");
        EXPECT_DOUBLE_EQ(task->runTime.value_or(0), ranAt);
        EXPECT_EQ(notesOf(c.name), c.notes);
        EXPECT_EQ(main->Task1Name, "");

        now += kMinute;
        tick(*main);
        EXPECT_EQ(entered.size(), entries + 1);
    }
}

}  // namespace
