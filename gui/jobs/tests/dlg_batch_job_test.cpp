// The batch job editor on a fresh application database: the notice for a user without a
// registration, the window as it opens, the keyword buttons and the job list inserting at the
// caret, every rule of Save, and a script typed with Enter that then runs line by line.

#include "common/store/app_db_statements.h"
#include "job_windows_fixture.h"

#include "core/jobs/job_store.h"
#include "core/jobs/task_runner.h"
#include "jobs/dlg_batch_job.h"

#include "common/testing/when_shown.h"

#include "automation/vb_date.h"
#include "test_services.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// Both texts carry the capitals of the program's own messages, because they are given to the user
// interface double as the words to expect.
constexpr const char* kUsedName = "This job name is used already. CHoose another.";
constexpr const char* kRenamed = "You have changed jobname. DO you want to save it as new job?";

// The tests drive the editor through its widgets and look at the outcome through a JobStore of
// their own on the same application database, so a save is proved by what was stored and not by
// what the window shows.
class DlgBatchJobTest : public JobWindowsFixture {
protected:
    // The base set-up has to come first, as main and context are used here. The entries are needed
    // for the menu item that opens the editor, and the store can only be built once the context
    // gives its database, which is why it is held by pointer.
    void SetUp() override {
        JobWindowsFixture::SetUp();
        ProgramEntries entries;
        FillJobEntries(entries);
        main->setEntries(std::move(entries));
        store = std::make_unique<JobStore>(AppDatabaseOf(*context, nullptr), "1");
    }

    // Open editors are registered as "DlgBatchJob1", "DlgBatchJob2" and so on. A number without a
    // window throws, and so does the cast of a reference if the form is of another class, so a
    // test ends there and not on a null pointer.
    DlgBatchJob& window(int number) {
        QWidget* form = context->openForms().Item("DlgBatchJob" + std::to_string(number));
        if (!form) throw WidgetNotFound("no DlgBatchJob" + std::to_string(number));
        return dynamic_cast<DlgBatchJob&>(*form);
    }
    // The counter has to keep step with the numbers the program gives out, so editors whose window
    // is wanted should be opened through this method. An editor opened past it would make the next
    // call return the wrong window.
    DlgBatchJob& openEditor(const std::string& jobName = {}) {
        OpenBatchJob(*context, jobName);
        return window(++opened);
    }
    static QLineEdit& nameBox(QWidget& w) { return findWidget<QLineEdit>(w, "JobNameTxt"); }
    static QPlainTextEdit& scriptBox(QWidget& w) { return findWidget<QPlainTextEdit>(w, "JobDefTxt"); }
    static void save(QWidget& w) { clickButton(w, "SaveCmd"); }
    static void write(QWidget& w, const QString& name, const QString& script) {
        nameBox(w).setText(name);
        scriptBox(w).setPlainText(script);
    }
    std::optional<std::string> stored(const std::string& name) { return store->readBatchJobDef(name); }

    std::unique_ptr<JobStore> store;
};

TEST_F(DlgBatchJobTest, AUserWithoutRegistrationIsToldAndNoEditorOpens) {
    context->setUserId("");
    // One round per answer: No has to end the matter, and Yes has to lead to the dialog for adding
    // a user, which is then cancelled. Neither may leave an editor behind.
    for (const ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
        SCOPED_TRACE(answer == ui::Answer::Yes ? "Yes" : "No");
        ui->expectQuestion(kRegistrationNotice, answer);
        // Set up before the menu item is triggered, because the dialog appears while that call is
        // running and has to be answered there.
        WhenShown addUser("DlgAddUser", [](QWidget& dialog) { clickButton(dialog, "CancelButton"); });
        trigger("mnuNewBatch");
        // Qt carries out deleteLater only when such events are delivered. Doing so here keeps a
        // window that is already given up from being found among the children of the frame.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(addUser.fired(), answer == ui::Answer::Yes);
        EXPECT_TRUE(frame->findChildren<DlgBatchJob*>().isEmpty());
    }
}

TEST_F(DlgBatchJobTest, TheEditorOpensOnTheJobWithEveryJobListedAndTwoKeywordsOffered) {
    store->insertBatchJob("nightly", "DOJOB copy\r\nWRITE done");
    // A data-management job next to the batch job, to show that the list of the editor offers both
    // kinds.
    store->insertDataTransJob({"copy", "TRANSFER_DATA", 1, "[A].s", "id*", "", "[B].t", "id*", "", "", {}});
    DlgBatchJob& w = openEditor("nightly");
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isModal());
    EXPECT_EQ(w.parentWidget(), frame.get());
    EXPECT_EQ(w.windowTitle(), "Batch Job Definition");
    EXPECT_EQ(nameBox(w).text(), "nightly");
    // The stored script has "\r\n" between its lines; the text box gives back its lines with a
    // single "\n".
    EXPECT_EQ(scriptBox(w).toPlainText(), "DOJOB copy\nWRITE done");
    auto& list = findWidget<QComboBox>(w, "JobNameCmb");
    EXPECT_EQ(comboItems(list), QStringList({"copy", "nightly"}));  // the order of the job list
    // The list stays without a choice even though "nightly" is open: it serves to insert names
    // into the script and does not tell which job is loaded.
    EXPECT_EQ(list.currentText(), "");
    EXPECT_EQ(findWidget<QPushButton>(w, "AddJNameCmd").text(), ">");

    QStringList enabled;
    // Collects the captions of the enabled buttons over the whole array, so a third keyword that
    // became usable would fail the comparison as surely as a missing one.
    for (int i = 0; i < DlgBatchJob::kKeywordCount; ++i) {
        auto& button = findWidget<QPushButton>(w, controlArrayName("KWordCmd", i));
        if (button.isEnabled()) enabled << button.text();
    }
    EXPECT_EQ(enabled, QStringList({"DOJOB", "WRITE"}));
    // A disabled button still carries its keyword: "STATUS()" is not among the enabled captions
    // above.
    EXPECT_EQ(findWidget<QPushButton>(w, "KWordCmd(5)").text(), "STATUS()");

    // a second editor has the next number; a job without its script row shows an empty script
    store->insertDataTransJob({"bare", "COMPARE_DATA", 0, "[A].s", "id*", "", "[B].t", "id*", "", "", {}});
    DlgBatchJob& second = openEditor("bare");
    EXPECT_EQ(nameBox(second).text(), "bare");
    EXPECT_EQ(scriptBox(second).toPlainText(), "");
    clickButton(w, "ExitCmd");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing the first editor takes its name out of the open forms, while the second keeps the
    // number 2 and does not move up.
    EXPECT_FALSE(context->openForms().Exists("DlgBatchJob1"));
    EXPECT_TRUE(context->openForms().Exists("DlgBatchJob2"));
}

TEST_F(DlgBatchJobTest, KeywordsAndJobNamesGoInAtTheCaretAsTheyAre) {
    // A name full of brackets and signs, to show that picking it puts in the same characters, with
    // none of them dropped or read as something else.
    const std::string odd = "a+b^[c]{d}(e)~%";
    store->insertBatchJob(odd, "WRITE odd");
    DlgBatchJob& w = openEditor();
    QPlainTextEdit& script = scriptBox(w);
    script.setPlainText("IF x THEN\n\nEND IF");
    // "IF x THEN" has nine characters and the line break is the tenth, so position 10 is the start
    // of the empty line.
    QTextCursor caret = script.textCursor();
    caret.setPosition(10);  // the empty line
    script.setTextCursor(caret);
    // Button 4 inserts DOJOB and leaves the caret behind it. The typed space and the picked name
    // therefore follow on the same line.
    clickButton(w, "KWordCmd(4)");
    QTest::keyClick(&script, Qt::Key_Space);
    pick(findWidget<QComboBox>(w, "JobNameCmb"), QString::fromStdString(odd));
    EXPECT_EQ(script.toPlainText().toStdString(), "IF x THEN\nDOJOB " + odd + "\nEND IF");

    // a selection is replaced
    caret = script.textCursor();
    // The first call moves caret and anchor to 10, the second moves the caret alone to 15, which
    // selects the five letters of DOJOB. Button 8 then puts WRITE in their place, and the rest of
    // the line stays.
    caret.setPosition(10);
    caret.setPosition(15, QTextCursor::KeepAnchor);
    script.setTextCursor(caret);
    clickButton(w, "KWordCmd(8)");
    EXPECT_EQ(script.toPlainText().toStdString(), "IF x THEN\nWRITE " + odd + "\nEND IF");
}

TEST_F(DlgBatchJobTest, SaveRefusesMissingEntriesAndNamesInUse) {
    store->insertDataTransJob({"Copy Job", "TRANSFER_DATA", 1, "[A].s", "id*", "", "[B].t", "id*", "", "", {}});
    DlgBatchJob& w = openEditor();
    struct Case {
        const char* name;
        const char* script;
        const char* says;
    };
    // The name is checked before the script, as the case with both missing shows. Blanks count as
    // nothing in either box, and the name is trimmed and compared without regard to case, so "
    // copy job " meets "Copy Job".
    const Case cases[] = {
        {"  ", "WRITE x", "Job name is missing"},
        {"fine", "   ", "Job fefinition is missing."},
        {"", "", "Job name is missing"},
        {" copy job ", "WRITE x", kUsedName},  // a data-management job has it, in another case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(w, c.name, c.script);
        ui->expectMessage(c.says);
        save(w);
    }
    // After four refusals the store still holds just the job put there at the start.
    EXPECT_EQ(store->jobNames(), std::vector<std::string>({"Copy Job"}));

    // a new job is inserted once; then the editor holds it, and the next save updates it
    write(w, " new one ", "  WRITE 'it''s' \"quoted\"  ");
    save(w);
    // The blanks around name and script are gone, while the doubled single quotes and the double
    // quotes inside come back exactly as typed.
    EXPECT_EQ(stored("new one"), "WRITE 'it''s' \"quoted\"");
    scriptBox(w).setPlainText("WRITE edited");
    save(w);
    EXPECT_EQ(stored("new one"), "WRITE edited");
    // Two saves have left one row for "new one", so the second one was an update.
    EXPECT_EQ(store->jobNames(), std::vector<std::string>({"Copy Job", "new one"}));
}

TEST_F(DlgBatchJobTest, ALoadedJobIsUpdatedUnderItsNameOrSavedAsANewOneOnYes) {
    store->insertBatchJob("Daily", "WRITE old");
    DlgBatchJob& w = openEditor("Daily");

    // only the case changed: the stored job's script, under its stored name
    write(w, "DAILY", "WRITE \"new\" and 'newer'");
    // No question is announced here: "DAILY" and "Daily" count as the same name, and the list
    // below still shows the stored spelling.
    save(w);
    EXPECT_EQ(stored("Daily"), "WRITE \"new\" and 'newer'");
    EXPECT_EQ(store->jobNames(), std::vector<std::string>({"Daily"}));

    write(w, "Weekly", "WRITE weekly");
    ui->expectQuestion(kRenamed, ui::Answer::No);
    // After No nothing is written, neither a new job nor the changed script under the old name.
    // The editor goes on holding "Daily", so the same save asks again.
    save(w);
    EXPECT_EQ(store->jobNames(), std::vector<std::string>({"Daily"}));

    ui->expectQuestion(kRenamed, ui::Answer::Yes);
    save(w);
    EXPECT_EQ(store->jobNames(), std::vector<std::string>({"Daily", "Weekly"}));
    EXPECT_EQ(stored("Weekly"), "WRITE weekly");
    // Saving under the new name makes a second job and leaves the script of the first alone.
    EXPECT_EQ(stored("Daily"), "WRITE \"new\" and 'newer'");

    // the editor now holds "Weekly": the next save updates it without a question
    scriptBox(w).setPlainText("WRITE weekly, edited");
    save(w);
    EXPECT_EQ(store->jobNames(), std::vector<std::string>({"Daily", "Weekly"}));
    EXPECT_EQ(stored("Weekly"), "WRITE weekly, edited");
    EXPECT_EQ(stored("Daily"), "WRITE \"new\" and 'newer'");
}

TEST_F(DlgBatchJobTest, AScriptTypedWithEnterRunsLineByLine) {
    store->insertBatchJob("inner", "WRITE inner ran");
    DlgBatchJob& w = openEditor();
    nameBox(w).setText("typed");
    QPlainTextEdit& script = scriptBox(w);
    // Typing and the keyword button have to work on one caret: the button adds DOJOB where the
    // typing stopped, and the keys that follow go on behind it, giving "DOJOB inner".
    script.setFocus();
    QTest::keyClicks(&script, "WRITE first");
    QTest::keyClick(&script, Qt::Key_Return);
    clickButton(w, "KWordCmd(4)");
    QTest::keyClicks(&script, " inner");
    // The Enter key of the number pad, after Return above: both have to make a line break that the
    // runner takes as the end of a line.
    QTest::keyClick(&script, Qt::Key_Enter);
    QTest::keyClicks(&script, "WRITE last");
    save(w);
    ASSERT_TRUE(stored("typed").has_value());

    const double now = automation::DateSerial(2026, 12, 15) + automation::TimeSerial(3, 0, 0);
    const std::string log = home + "/typed.log";
    // Such dates count in days, so 1.0 / 1440 is one minute, and the task was due at 2:59 by a
    // clock that stands at 3:00.
    store->insertTask("typed", log, "WAITING", now - 1.0 / 1440);
    ProgramEngineRunner engineCalls(*context, nullptr);
    // The first function stands in for data-management jobs, which this script does not call. The
    // second is a fixed clock, so the start and end lines in the log carry the same time and can
    // be compared exactly.
    TaskRunner runner(
        engineCalls, *store, [](JobTable, const std::string&, ui::UserInterface&) { return JobOutcome::Worked(); },
        [now] { return now; });
    runner.RunAllTasks(runner.LoadDueTasks());
    const std::string time = automation::dateText(now);
    // The line of the inner job stands between those of the outer one and has no start or end line
    // of its own, so DOJOB writes into the log of the calling task.
    EXPECT_EQ(fileContents(log),
              "Job typed started at " + time + "\r\nfirst\r\ninner ran\r\nlast\r\nJob typed done at " + time + "\r\n");
}

}  // namespace
