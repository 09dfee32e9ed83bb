// The task window: the modes, the checks of its entries, submitting, updating and deleting
// with what the schedule learns of each, rows changed elsewhere and read again at Refresh, the
// wait for an application database that another program holds, and tasks loaded by a click in
// the list or run by the job timer, shown when the run ends.

#include "dlg_task_fixture.h"

#include "common/store/app_db_statements.h"
#include "common/testing/recording_program.h"
#include "common/testing/scripted_file_chooser.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"
#include "common/testing/window_look.h"
#include "sqlite_locks.h"

#include "zelk/db_alias.h"
#include "zelk/tarnwick.h"

#include <QLabel>
#include <QTest>

#include <optional>

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// A log-on without a registered user (an empty user name): the command opens no window and
// says why, from the menu item, the toolbar button and the entry alike.
TEST_F(DlgTaskTest, AUserWithoutRegistrationGetsNoWindowAndIsToldWhy) {
    // The fixture otherwise has a user logged on; clearing the id before the first opening makes
    // the three ways in below meet the same refusal.
    context->setUserId("");
    const std::string why =
        "No registered user is logged on, so there are no tasks to list: tasks belong to the registered user "
        "logged on. Log on with a registered user name and password, or add a user with Add User.";
    // One expectation for each way in, used up in the order of the calls below: the direct call,
    // the menu item, the toolbar button. A way that stayed silent would leave one over for verify
    // to report.
    ui->expectMessage(why).expectMessage(why).expectMessage(why);
    OpenTaskManagement(*context);
    trigger("mnuTask");
    trigger("task");
    ui->verify();
    EXPECT_FALSE(context->openForms().Exists("dlgTask1"));
    // The texts were matched by the expectations, so the titles are checked here from the record
    // of what was asked.
    for (const auto& asked : ui->asked()) EXPECT_EQ(asked.request.title, "Task Management");
}

// Jobs saved and tasks submitted after the window opened (by the job editors, another task
// window) are listed at Refresh, and a job picked stays picked; a job deleted meanwhile leaves
// the list, and nothing of it stays in the entries.
TEST_F(DlgTaskTest, RefreshListsTheJobsAndTasksSavedSinceTheWindowOpened) {
    // These two rows are there before the window opens, so its first listing comes from opening
    // and the later ones from Refresh.
    store->insertBatchJob("nightly", "WRITE x");
    store->insertTask("nightly", "/tmp/nightly.log", "WAITING", now + kHour);
    DlgTask& w = openWindow();
    // neither list orders its rows: they are compared as sets
    const auto sorted = [](QStringList rows) {
        // The list comes in by value, so the sort works on a copy and the widget keeps its own
        // order.
        rows.sort();
        return rows;
    };
    // This pick is the one that the first Refresh has to keep, together with the task loaded by
    // it.
    pick(w.JobNameCombo(), "nightly");
    EXPECT_EQ(comboItems(w.JobNameCombo()), QStringList({"nightly"}));

    // These rows go straight into the store, past the window, which learns of them when RefreshCmd
    // is pressed.
    store->insertBatchJob("weekly", "WRITE y");
    store->insertBatchJob("monthly", "WRITE z");
    store->insertTask("weekly", "/tmp/weekly.log", "INACTIVE", now + kHour);
    press(w, "RefreshCmd");
    EXPECT_EQ(sorted(comboItems(w.JobNameCombo())), QStringList({"monthly", "nightly", "weekly"}));
    EXPECT_EQ(w.JobNameCombo().currentText(), "nightly");
    // "Update" shows that the window still holds the stored task of nightly; for a job without a
    // task the button would read "Submit".
    EXPECT_EQ(button(w, "ApplyCmd").text(), "Update");
    EXPECT_EQ(box(w, "LogFileText").text(), "/tmp/nightly.log");
    EXPECT_EQ(sorted(listed(w)), QStringList({"nightly=WAITING", "weekly=INACTIVE"}));
    // LookAtWindow gives back a list of strings, and the test passes when that list is empty.
    EXPECT_EQ(LookAtWindow(w, "task-window-refreshed"), std::vector<std::string>{});

    // the job saved since is one to submit a task for
    pick(w.JobNameCombo(), "monthly");
    // enter fills the log name, the status and the asking time; nothing is stored before ApplyCmd
    // is pressed. The asking time lies an hour ahead because a WAITING task with a past time is
    // refused.
    enter(w, "/tmp/monthly.log", "WAITING", shown(now + kHour));
    press(w, "ApplyCmd");
    EXPECT_EQ(storedStatus("monthly"), "WAITING");

    // monthly is the picked job at this point. Its job and its task both go, so Refresh has
    // nothing to keep picked and must empty the boxes as well.
    store->deleteJob(JobTable::BatchJob, "monthly");
    store->deleteTask("monthly");
    press(w, "RefreshCmd");
    EXPECT_EQ(sorted(comboItems(w.JobNameCombo())), QStringList({"nightly", "weekly"}));
    EXPECT_EQ(w.JobNameCombo().currentIndex(), -1);
    EXPECT_EQ(box(w, "LogFileText").text(), "");
    // displayText includes the input mask with its open places, so an empty time shows as
    // underscores here and not as an empty string.
    EXPECT_EQ(box(w, "AskingTimeText").displayText(), "__-__-____ __:__:__");
    EXPECT_EQ(sorted(listed(w)), QStringList({"nightly=WAITING", "weekly=INACTIVE"}));
}

// Another program holds the application database while a task is submitted: the wait box names
// the file and says that another program holds it, and once that program lets go the task is
// stored and the note is gone.
TEST_F(DlgTaskTest, TheWaitForAHeldApplicationDatabaseNamesTheFileAndItsHolder) {
    store->insertBatchJob("nightly", "WRITE x");
    DlgTask& w = openWindow();
    pick(w.JobNameCombo(), "nightly");
    enter(w, "/tmp/nightly.log", "INACTIVE", shown(now + kHour));
    // The same path serves twice: to lock the file below and to check the name given in the note.
    const std::string path = engine->GetDbAlias("zelk_default_dbalias")->database();
    // The holder sits in an optional so that the callback below can end the lock with reset()
    // while the submit is still waiting. std::in_place builds it inside the optional, without a
    // copy or a move.
    std::optional<ExclusiveHolder> other(std::in_place, path, "TASK");
    // Without the lock the submit would go straight through and the wait would never be seen, so
    // the test stops here if it was not taken.
    ASSERT_TRUE(other->holding());
    QString told;
    bool noteGone = false;
    // This has to stand before the press: press does not return until the write is over, and the
    // write cannot go on until this callback lets the file go.
    WhenShown waitBox("EngineProgress", [&](QWidget& box) {
        QLabel& note = findWidget<QLabel>(box, "lblWaitedFile");
        // The box can be up before its note is, so this waits up to four seconds for the note
        // while events keep running.
        EXPECT_TRUE(QTest::qWaitFor([&] { return note.isVisible(); }, 4000));
        // The text is copied out now, while the box surely exists; the check of it comes after the
        // press.
        told = note.text();
        EXPECT_EQ(LookAtWindow(box, "wait-for-held-application-database"), std::vector<std::string>{});
        other.reset();  // the other program lets go: the write goes on
        // The note counts as gone in either of two ways: the whole box has closed, or the box
        // stays and the note alone is hidden.
        noteGone = QTest::qWaitFor([&] { return !box.isVisible() || note.isHidden(); }, 4000);
    });
    press(w, "ApplyCmd");
    // The expectations inside the callback prove nothing if it never ran, so that is checked
    // first.
    EXPECT_TRUE(waitBox.fired());
    EXPECT_EQ(told.toStdString(), "Another program holds the file\n" + path + "\nWaiting for it to be free.");
    EXPECT_TRUE(noteGone);
    EXPECT_EQ(storedStatus("nightly"), "INACTIVE");
    EXPECT_EQ(button(w, "ApplyCmd").text(), "Update");
}

// Opening again makes a further window with the next number instead of raising the first. The text
// of ApplyCmd tells the mode: "Apply" with no job picked, "Submit" for a job without a task, and
// "Update", seen in other tests, for a stored one.
TEST_F(DlgTaskTest, WindowsAreNumberedAndAJobWithoutTaskOffersSubmit) {
    store->insertBatchJob("nightly", "WRITE x");
    DlgTask& first = openWindow();
    EXPECT_EQ(first.windowTitle(), "Task Management");
    DlgTask& second = openWindow();
    // Comparing addresses shows that the second window is the one registered under number 2.
    EXPECT_EQ(&window(2), &second);
    EXPECT_EQ(button(first, "ApplyCmd").text(), "Apply");
    EXPECT_EQ(first.JobNameCombo().currentIndex(), -1);
    EXPECT_FALSE(button(first, "ReadLogCmd").isEnabled());
    EXPECT_EQ(comboItems(combo(first, "StatusCombo")), QStringList({"WAITING", "INACTIVE"}));

    // The job exists but has no task row, so the window turns to a new task: no deleting, no log
    // to read, and an empty time and status.
    pick(first.JobNameCombo(), "nightly");
    EXPECT_EQ(button(first, "ApplyCmd").text(), "Submit");
    EXPECT_TRUE(button(first, "DelTaskCmd").isHidden());
    EXPECT_TRUE(button(first, "ReadLogCmd").isHidden());
    EXPECT_EQ(box(first, "AskingTimeText").displayText(), "__-__-____ __:__:__");
    EXPECT_EQ(combo(first, "StatusCombo").currentIndex(), -1);

    press(second, "ExitCmd");
    // A deferred delete waits for an event loop, and the test runs none here. It is delivered by
    // hand so that the closed window is gone before the open forms are asked about it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(context->openForms().Exists("dlgTask2"));
}

// The same entries are sent twice with a different status. The asking time must lie ahead for
// WAITING, while INACTIVE takes a past one.
TEST_F(DlgTaskTest, WaitingOneSecondInThePastIsRefusedAndInactiveIsStored) {
    store->insertBatchJob("nightly", "WRITE x");
    // Kept to show at the end that neither the refused nor the inactive task moved the schedule.
    const double scheduled = main->TaskRunTime;
    DlgTask& w = openWindow();
    pick(w.JobNameCombo(), "nightly");
    enter(w, "/tmp/nightly.log", "WAITING", shown(now - kSecond));
    ui->expectMessage("Asking time must be a later time.");
    press(w, "ApplyCmd");
    EXPECT_EQ(storedStatus("nightly"), "none");
    // After the refusal the window still offers "Submit" and keeps the entries, so changing the
    // status is enough for the second try.
    EXPECT_EQ(button(w, "ApplyCmd").text(), "Submit");

    pick(combo(w, "StatusCombo"), "INACTIVE");
    press(w, "ApplyCmd");
    EXPECT_EQ(storedStatus("nightly"), "INACTIVE");
    // The test clock stands at 2026-12-15 03:00:00, and one second less gives 02:59:59.
    EXPECT_EQ(storedAskTime("nightly"), "2026-12-15 02:59:59");
    EXPECT_EQ(listed(w), QStringList({"nightly=INACTIVE"}));
    EXPECT_EQ(button(w, "ApplyCmd").text(), "Update");
    EXPECT_FALSE(button(w, "DelTaskCmd").isHidden());
    EXPECT_DOUBLE_EQ(main->TaskRunTime, scheduled);  // an inactive task is no news to the schedule
}

// Each check of the entries, in its order; nothing is stored by any of them.
TEST_F(DlgTaskTest, EachMissingOrBadEntryIsRefusedWithItsMessage) {
    store->insertBatchJob("nightly", "WRITE x");
    // A valid time for the cases that test something else, so that the time check cannot be what
    // refuses them.
    const QString later = shown(now + kHour);
    // One row of the table below. Without pickJob the job box stays on no job; with fragment set,
    // message is compared as a part of the text shown and not as the whole.
    struct Case {
        const char* what;
        bool pickJob;
        QString log;
        QString status;
        QString askTime;
        std::string message;
        bool fragment = false;
    };
    // Each row spoils one entry and leaves the others good, so its message can come from one check
    // alone. Times are typed month-day-year: 13-01-2027 has a bad month, while 02-30-2027 has
    // month, day and year each in range and fails as a date. The last row types the date and
    // leaves the time of day open.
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
        // A new window for each case, unloaded at the end, so that no entry or pick is carried
        // over to the next one.
        DlgTask& w = openWindow();
        if (c.pickJob) pick(w.JobNameCombo(), "nightly");
        enter(w, c.log, c.status, c.askTime);
        if (c.fragment)
            ui->expectMessageContaining(c.message);
        else
            ui->expectMessage(c.message);
        press(w, "ApplyCmd");
        // Verified inside the loop, so a missing message is reported under the trace of its own
        // case and not at the end.
        ui->verify();
        EXPECT_EQ(storedStatus("nightly"), "none");
        Unload(w);
    }
}

// The year typed is 0150, and 2000 + 150 gives the stored 2150. The year 3001 in the table above
// is refused instead.
TEST_F(DlgTaskTest, AYearBelowTwoHundredCountsFromTwoThousand) {
    store->insertBatchJob("nightly", "WRITE x");
    DlgTask& w = openWindow();
    pick(w.JobNameCombo(), "nightly");
    enter(w, "a.log", "WAITING", "01-02-0150 10:00:00");
    press(w, "ApplyCmd");
    EXPECT_EQ(storedAskTime("nightly"), "2150-01-02 10:00:00");
}

// Two refusals of an update, one for a time that cannot be read and one for a time that is not
// ahead. The row must keep its first asking time through both.
TEST_F(DlgTaskTest, UpdateRefusesABadTimeAndWritesNothing) {
    store->insertBatchJob("nightly", "WRITE x");
    store->insertTask("nightly", "a.log", "WAITING", now + kHour);
    DlgTask& w = openWindow();
    pick(w.JobNameCombo(), "nightly");
    ASSERT_EQ(button(w, "ApplyCmd").text(), "Update");
    // The date alone is typed, so the hour, minute and second stay open in the mask.
    typeTime(box(w, "AskingTimeText"), "12-16-2026");
    ui->expectMessageContaining("is not a whole number.");
    press(w, "ApplyCmd");
    ui->verify();
    // This is exactly the clock's time. It is refused too, so the comparison is strict: equal is
    // not later.
    typeTime(box(w, "AskingTimeText"), shown(now));
    ui->expectMessage("Asking time must be a later time.");
    press(w, "ApplyCmd");
    // Still the inserted value, 03:00:00 plus one hour.
    EXPECT_EQ(storedAskTime("nightly"), "2026-12-15 04:00:00");
}

// Three presses in one window without a Refresh between them: an insert, then two updates. The
// window must take over the row it has just submitted, or the second press would try to insert the
// job's task again.
TEST_F(DlgTaskTest, SubmitThenUpdateWritesTheRowJustSubmittedAndTellsTheSchedule) {
    store->insertBatchJob("nightly", "WRITE x");
    DlgTask& w = openWindow();
    pick(w.JobNameCombo(), "nightly");
    // The apostrophe would end a quoted SQL string early, so this name also checks that the entry
    // reaches the row whole.
    enter(w, "it's.log", "WAITING", shown(now + kHour));
    press(w, "ApplyCmd");
    EXPECT_EQ(storedStatus("nightly"), "WAITING");
    // Task1Name and TaskRunTime hold the schedule's next task. This is the one waiting task, so
    // the submit alone must have put it there.
    EXPECT_EQ(main->Task1Name, "nightly");
    // Compared with the time read back from the row, not with now + kHour, so a rounding through
    // the typed text does not matter.
    EXPECT_DOUBLE_EQ(main->TaskRunTime, store->readTask("nightly")->askTime);

    pick(combo(w, "StatusCombo"), "INACTIVE");
    press(w, "ApplyCmd");
    EXPECT_EQ(storedStatus("nightly"), "INACTIVE");
    EXPECT_EQ(listed(w), QStringList({"nightly=INACTIVE"}));

    // Both the status and the time change here; 03:00:00 plus two hours gives the 05:00:00 checked
    // below.
    pick(combo(w, "StatusCombo"), "WAITING");
    typeTime(box(w, "AskingTimeText"), shown(now + 2 * kHour));
    press(w, "ApplyCmd");
    EXPECT_EQ(storedStatus("nightly"), "WAITING");
    EXPECT_EQ(storedAskTime("nightly"), "2026-12-15 05:00:00");
    EXPECT_EQ(listed(w), QStringList({"nightly=WAITING"}));
    // The log name has been through all three writes, and the apostrophe is still single.
    EXPECT_EQ(store->readTask("nightly")->logFileName, "it's.log");
}

TEST_F(DlgTaskTest, AnUnchangedUpdateWritesNothingButStillTellsTheSchedule) {
    store->insertBatchJob("nightly", "WRITE x");
    // Two hours after the clock's 03:00:00, which is the 05:00:00 expected in the box.
    store->insertTask("nightly", "a.log", "WAITING", now + 2 * kHour);
    DlgTask& w = openWindow();
    pick(w.JobNameCombo(), "nightly");
    EXPECT_EQ(box(w, "AskingTimeText").text(), "12-15-2026 05:00:00");
    EXPECT_EQ(box(w, "RunTimeText").displayText(), "__-__-____ __:__:__");
    EXPECT_EQ(comboItems(combo(w, "StatusCombo")), QStringList({"WAITING", "INACTIVE"}));
    // changed elsewhere after loading: an update that writes nothing leaves it
    WriteAppDb(*AppDatabaseOf(*context, nullptr), "UPDATE [zelk_default_dbalias].TASK SET LOG_FILE_NAME = 'other.log'",
               {});
    // A made-up next task at 06:00:00, later than the stored one at 05:00:00. If the press told
    // the schedule nothing, "later" would still stand there afterwards.
    main->TaskRunTime = now + 3 * kHour;
    main->Task1Name = "later";
    press(w, "ApplyCmd");
    // The box still holds "a.log", so any write of the entries would have put that name back over
    // "other.log".
    EXPECT_EQ(store->readTask("nightly")->logFileName, "other.log");
    EXPECT_EQ(main->Task1Name, "nightly");
    EXPECT_DOUBLE_EQ(main->TaskRunTime, store->readTask("nightly")->askTime);
}

TEST_F(DlgTaskTest, DeletingTheScheduledTaskRereadsTheScheduleAndAnotherLeavesIt) {
    for (const char* job : {"first", "second", "third"}) store->insertBatchJob(job, "WRITE x");
    store->insertTask("first", "a.log", "WAITING", now + kHour);
    store->insertTask("second", "b.log", "WAITING", now + 2 * kHour);
    store->insertTask("third", "c.log", "WAITING", now + 3 * kHour);
    // The rows went in through the store and not through a window, so the schedule is made to look
    // for its next task here. Of 04:00, 05:00 and 06:00 it takes the earliest, "first".
    main->taskSchedule().ScheduleNextTask();
    ASSERT_EQ(main->Task1Name, "first");
    DlgTask& w = openWindow();

    // "third" is not the scheduled task, so its deletion must leave Task1Name alone.
    pick(w.JobNameCombo(), "third");
    press(w, "DelTaskCmd");
    EXPECT_EQ(storedStatus("third"), "none");
    EXPECT_EQ(main->Task1Name, "first");
    // The job itself is still there and picked, now without a task, so the window offers to submit
    // one.
    EXPECT_EQ(button(w, "ApplyCmd").text(), "Submit");
    EXPECT_EQ(box(w, "LogFileText").text(), "c.log");  // kept, to submit again

    // Now the scheduled task goes. With "third" deleted before, "second" is the one left to move
    // up.
    pick(w.JobNameCombo(), "first");
    press(w, "DelTaskCmd");
    EXPECT_EQ(main->Task1Name, "second");
    EXPECT_EQ(listed(w), QStringList({"second=WAITING"}));
}

TEST_F(DlgTaskTest, ARunningTaskCanBeNeitherEditedNorDeleted) {
    store->insertBatchJob("busy", "WRITE x");
    // The row is put in as RUNNING with no run behind it, so the state holds still for the whole
    // test.
    store->insertTask("busy", "a.log", "RUNNING", now - kMinute);
    DlgTask& w = openWindow();
    // Set before the pick, because the message comes up while the pick is being handled.
    ui->expectMessage("This job is executing. It can't be edited.");
    pick(w.JobNameCombo(), "busy");
    ui->verify();
    EXPECT_EQ(w.JobNameCombo().currentIndex(), -1);  // back on no job
    EXPECT_EQ(button(w, "ApplyCmd").text(), "Apply");

    ui->expectMessage("This job is executing. It can't be edited.");  // the click loads it
    selectEntry(w, "busy");
    ui->verify();
    EXPECT_EQ(w.JobNameCombo().currentIndex(), -1);
    // One press brings two messages, the refusal to load and then the refusal to delete. No job is
    // picked at this point, so the task can come only from the entry selected in the list.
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
    // A second store on the same database and for the same user plays the other program's runner.
    // Its claim changes the row to RUNNING without a word to the two windows.
    JobStore runner(AppDatabaseOf(*context, nullptr), context->userId());
    ASSERT_TRUE(runner.claimTask("nightly"));

    // The entries must differ from what was loaded, since an unchanged update writes nothing and
    // would not put the refusal to the test.
    box(editing, "LogFileText").setText("b.log");
    pick(combo(editing, "StatusCombo"), "INACTIVE");
    ui->expectMessage("This job is executing. It can't be edited.");
    press(editing, "ApplyCmd");
    ui->verify();
    ui->expectMessage("This job is executing. It can't be deleted.");
    press(deleting, "DelTaskCmd");
    ui->verify();
    ASSERT_EQ(storedStatus("nightly"), "RUNNING");
    // The log name shows that no part of the refused update got through, neither the new name nor
    // the INACTIVE status.
    EXPECT_EQ(store->readTask("nightly")->logFileName, "a.log");
    // Neither window was refreshed: the refusal itself brought the RUNNING status into each list.
    for (DlgTask* w : {&editing, &deleting}) EXPECT_EQ(listed(*w), QStringList({"nightly=RUNNING"}));
    // The refused deletion leaves the window on its task, so it does not turn to "Submit".
    EXPECT_EQ(button(deleting, "ApplyCmd").text(), "Update");

    // the run is over: the task is the user's again
    runner.markTaskDone("nightly", std::nullopt, now, 5);
    // Refresh reads the finished row into the window, so the status picked next is a change to
    // DONE and no longer to the WAITING read at first.
    press(editing, "RefreshCmd");
    pick(combo(editing, "StatusCombo"), "INACTIVE");
    press(editing, "ApplyCmd");
    EXPECT_EQ(storedStatus("nightly"), "INACTIVE");
    // The 5 comes from markTaskDone. The update writes the user's entries and leaves the figures
    // of the run in the row.
    EXPECT_EQ(store->readTask("nightly")->timeUsed, 5);
}

TEST_F(DlgTaskTest, RowsDeletedElsewhereAreReportedAndRefreshShowsTheTableAgain) {
    store->insertBatchJob("nightly", "WRITE x");
    store->insertBatchJob("weekly", "WRITE x");
    store->insertTask("nightly", "a.log", "WAITING", now + kHour);
    store->insertTask("weekly", "b.log", "WAITING", now + kHour);
    DlgTask& w = openWindow();
    pick(w.JobNameCombo(), "nightly");
    // One task is loaded and the other merely listed, so the window meets the two losses
    // differently: nightly when it writes, weekly when it is picked.
    store->deleteTask("nightly");
    store->deleteTask("weekly");

    // its row is gone: an update is no success
    pick(combo(w, "StatusCombo"), "INACTIVE");
    ui->expectMessage("The result set for nightly has been externally deleted from the TASK table.");
    press(w, "ApplyCmd");
    ui->verify();
    ui->expectMessage("The result set for weekly has been externally deleted from the TASK table.");
    // The list still names weekly, but the pick reads its row from the table and finds none there.
    pick(w.JobNameCombo(), "weekly");
    ui->verify();
    // The reports do not touch the list: both lost tasks stay in it until Refresh.
    EXPECT_EQ(listed(w), QStringList({"nightly=WAITING", "weekly=WAITING"}));

    // The two task rows are gone but the jobs are not, so after reading again the window offers to
    // submit a new task.
    press(w, "RefreshCmd");
    EXPECT_EQ(listed(w), QStringList());
    EXPECT_EQ(button(w, "ApplyCmd").text(), "Submit");
    EXPECT_EQ(box(w, "LogFileText").text(), "");
    EXPECT_EQ(storedStatus("nightly"), "none");
}

TEST_F(DlgTaskTest, ATaskWhoseJobIsGoneCanOnlyBeDeleted) {
    // A task row without a batch job of that name. The job box is filled from the jobs, so it
    // stays empty while the list shows the task.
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
    // The job box has no entry to go by, so the deletion works from the entry selected in the
    // list.
    press(w, "DelTaskCmd");
    EXPECT_EQ(storedStatus("ghost"), "none");
    EXPECT_EQ(listed(w), QStringList());
}

TEST_F(DlgTaskTest, AJobSubmittedTwiceIsRefused) {
    store->insertBatchJob("nightly", "WRITE x");
    DlgTask& early = openWindow();
    // Picked while nightly has no task, so this window goes on offering "Submit" after the other
    // one has stored a task for the same job.
    pick(early.JobNameCombo(), "nightly");
    DlgTask& other = openWindow();
    pick(other.JobNameCombo(), "nightly");
    enter(other, "a.log", "WAITING", shown(now + kHour));
    press(other, "ApplyCmd");
    ASSERT_EQ(storedStatus("nightly"), "WAITING");

    // the first window read its list before: the table keeps one task per job
    enter(early, "b.log", "INACTIVE", shown(now + 2 * kHour));
    // The insert is refused by the table's own constraint. Its message is matched on one word,
    // since the rest is the database's wording.
    ui->expectMessageContaining("UNIQUE");
    press(early, "ApplyCmd");
    ui->verify();
    EXPECT_EQ(store->readTask("nightly")->logFileName, "a.log");
    // A failed insert leaves no row in this window's hands, so the button must not change to
    // "Update".
    EXPECT_EQ(button(early, "ApplyCmd").text(), "Submit");
}

TEST_F(DlgTaskTest, ApostrophesAreStoredFoundAndShownUnchanged) {
    // The apostrophe is in the job name, by which rows are looked up, and below in the log name,
    // which is merely stored.
    store->insertBatchJob("Bob's job", "WRITE x");
    DlgTask& w = openWindow();
    pick(w.JobNameCombo(), "Bob's job");
    enter(w, "/tmp/Bob's.log", "WAITING", shown(now + kHour));
    press(w, "ApplyCmd");
    // A new window reads everything from the tables, so what it shows has been through storage and
    // not through the first window's boxes.
    DlgTask& again = openWindow();
    EXPECT_EQ(listed(again), QStringList({"Bob's job=WAITING"}));
    pick(again.JobNameCombo(), "Bob's job");
    EXPECT_EQ(box(again, "LogFileText").text(), "/tmp/Bob's.log");
    EXPECT_EQ(button(again, "ApplyCmd").text(), "Update");
}

TEST_F(DlgTaskTest, TheLogFileChooserSavesAndACancelPutsBackTheSharedName) {
    auto chooser = std::make_shared<ScriptedFileChooser>();
    // The scripted chooser takes the place of the real dialog, which would wait for a user.
    context->fileDialog().setChooser(chooser);
    // The answers are given out in this order: a path for the first press, and nullopt, a cancel,
    // for the second.
    chooser->expectSave(QString::fromStdString(home + "/task.log")).expectSave(std::nullopt);
    DlgTask& w = openWindow();
    press(w, "SelFileCmd");
    EXPECT_EQ(box(w, "LogFileText").text().toStdString(), home + "/task.log");
    // A typed name that differs from the last chosen one. The cancel does not leave it standing
    // but brings back the name kept by the shared file dialog.
    box(w, "LogFileText").setText("typed.log");
    press(w, "SelFileCmd");
    EXPECT_EQ(box(w, "LogFileText").text().toStdString(), home + "/task.log");
    // Checked before front() is called on the requests, which would be undefined on an empty list.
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
    // Due at 03:02:00, so that the first tick at 03:01:00 comes too early and the second falls
    // exactly on the time.
    enter(w, QString::fromStdString(log), "WAITING", shown(now + 2 * kMinute));
    press(w, "ApplyCmd");
    ASSERT_EQ(main->Task1Name, "nightly");

    // Calls the timer's handler directly instead of waiting for real time, then delivers the
    // posted events so that the window has heard of the run before the checks.
    const auto tick = [this] {
        main->taskSchedule().JobTimer_Timer();
        QCoreApplication::sendPostedEvents();
    };
    // One minute before the asking time: the timer looks, but must leave the task WAITING.
    now += kMinute;
    tick();
    EXPECT_EQ(storedStatus("nightly"), "WAITING");
    now += kMinute;
    tick();
    EXPECT_EQ(storedStatus("nightly"), "DONE");
    EXPECT_NE(fileContents(log).find("ran by the timer"), std::string::npos);
    // No Refresh has been pressed yet: the end of the run has reached both the list and the status
    // box.
    EXPECT_EQ(listed(w), QStringList({"nightly=DONE"}));
    EXPECT_EQ(combo(w, "StatusCombo").currentText(), "DONE");

    press(w, "RefreshCmd");
    EXPECT_EQ(listed(w), QStringList({"nightly=DONE"}));
    EXPECT_EQ(combo(w, "StatusCombo").currentText(), "DONE");
    // DONE is among the choices for a task that has this status; a window without one offers just
    // WAITING and INACTIVE.
    EXPECT_EQ(comboItems(combo(w, "StatusCombo")), QStringList({"WAITING", "DONE", "INACTIVE"}));
    // The test clock does not move during the run, so the run time equals now and the time used is
    // 0.
    EXPECT_EQ(box(w, "RunTimeText").text(), shown(now));
    EXPECT_EQ(box(w, "TimeUsedText").text(), "0");
    EXPECT_TRUE(button(w, "ReadLogCmd").isEnabled());
    RecordingProgram editor;
    // A named object and not a temporary: VISUAL has to stay set until the press below has started
    // the program.
    const ScopedEnvironment visual("VISUAL", editor.path());
    press(w, "ReadLogCmd");
    EXPECT_EQ(editor.waitForArguments(), QStringList({QString::fromStdString(log)}));

    // waiting again: the run's figures leave the boxes, not the row
    pick(combo(w, "StatusCombo"), "WAITING");
    EXPECT_EQ(box(w, "RunTimeText").displayText(), "__-__-____ __:__:__");
    EXPECT_EQ(box(w, "TimeUsedText").text(), "");
    // The old asking time is past by now and would be refused for WAITING, so a new one is typed
    // first.
    typeTime(box(w, "AskingTimeText"), shown(now + kHour));
    press(w, "ApplyCmd");
    EXPECT_EQ(storedStatus("nightly"), "WAITING");
    // The boxes were emptied, yet the update left the run time of the last run in the row.
    EXPECT_TRUE(store->readTask("nightly")->runTime.has_value());
    EXPECT_FALSE(button(w, "ReadLogCmd").isEnabled());
}

TEST_F(DlgTaskTest, AClickInTheListLoadsTheTaskAndAFinishedRunShowsWithoutRefresh) {
    store->insertBatchJob("nightly", "WRITE ran");
    // This job calls one that is not in the store, so its run is bound to fail and give the note
    // checked below.
    store->insertBatchJob("weekly", "DOJOB missing");
    store->insertBatchJob("fresh", "WRITE x");
    store->insertTask("nightly", home + "/nightly.log", "WAITING", now + kMinute);
    // INACTIVE at first, so that the window itself can bring this task into the schedule later in
    // the test.
    store->insertTask("weekly", home + "/weekly.log", "INACTIVE", now + kHour);
    // The rows were inserted past the windows, so the schedule is made to find nightly here.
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
    // The entry is already the selected one, so a click must load the task even when the selection
    // does not change.
    selectEntry(w, "weekly");
    EXPECT_EQ(combo(w, "StatusCombo").currentText(), "INACTIVE");
    pick(combo(w, "StatusCombo"), "WAITING");
    // Same minute as nightly: both tasks are due at 03:01:00, and the one tick below runs them
    // both.
    typeTime(box(w, "AskingTimeText"), shown(now + kMinute));
    press(w, "ApplyCmd");
    ASSERT_EQ(storedStatus("weekly"), "WAITING");
    selectEntry(w, "nightly");
    EXPECT_EQ(w.JobNameCombo().currentText(), "nightly");
    EXPECT_EQ(box(w, "LogFileText").text().toStdString(), home + "/nightly.log");
    EXPECT_EQ(taskView(w).selectedItems().size(), 1);

    // a second window keeps a new task typed for another job through the run
    DlgTask& typing = openWindow();
    // "fresh" has no task, so what is typed here exists in this window alone and would be lost if
    // the end of a run reloaded it.
    pick(typing.JobNameCombo(), "fresh");
    box(typing, "LogFileText").setText("typed.log");

    now += kMinute;
    tick();
    ASSERT_EQ(storedStatus("nightly"), "DONE");
    // A failed run ends as DONE like a good one. The difference is in the notes, which start with
    // "failed:", and in the mark and tip that the list makes of them.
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
    // The window shows nightly, whose run went well, so the notes of weekly must not appear here.
    EXPECT_EQ(notesShown(w), "");
    EXPECT_TRUE(button(w, "ReadLogCmd").isEnabled());
    // The list of this window was brought up to date above, while its job, log name and mode stay
    // as the user left them.
    EXPECT_EQ(typing.JobNameCombo().currentText(), "fresh");
    EXPECT_EQ(box(typing, "LogFileText").text(), "typed.log");
    EXPECT_EQ(button(typing, "ApplyCmd").text(), "Submit");

    selectEntry(w, "weekly");
    EXPECT_EQ(notesShown(w), "failed: missing: Cannot find job missing");
    // waiting again: the last run's figures leave the boxes
    pick(combo(w, "StatusCombo"), "WAITING");
    EXPECT_EQ(notesShown(w), "");
}

}  // namespace
