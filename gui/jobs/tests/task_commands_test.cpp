// The main window's task commands, clicked in its menus: Submit Job with and without a task,
// with no job and without a user, and the hidden items over JOB_ORDER and JOB_RESULT.

#include "job_windows_fixture.h"

#include "core/jobs/job_store.h"
#include "jobs/dlg_task.h"

#include "common/store/app_db_statements.h"
#include "common/testing/when_shown.h"

#include "automation/vb_date.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// Looked up one by one through item(), the separator included, so each name here must belong to a
// QAction of the main window or the test ends in WidgetNotFound.
constexpr const char* kHiddenItems[] = {"mnuNewTask", "mnuDeleteTask",  "mnuEditTask",
                                        "mnuTaskSep", "mnuViewTaskRes", "mnuDeleteTaskRes"};

class TaskCommandsTest : public JobWindowsFixture {
protected:
    // The base fixture must run first, because the store is built from its context. This store
    // works on the same application database and user as the window's commands, so a row inserted
    // through it is one they can find.
    void SetUp() override {
        JobWindowsFixture::SetUp();
        store = std::make_unique<JobStore>(AppDatabaseOf(*context, nullptr), context->userId());
    }

    // Throws with the name instead of handing back null, so a renamed or dropped item fails the
    // test readably rather than through a null dereference.
    QAction& item(const char* name) {
        auto* action = main->findChild<QAction*>(QLatin1String(name));
        if (!action) throw WidgetNotFound(std::string("no item ") + name);
        return *action;
    }

    // The modal picker of that name: the entry picked, then its button.
    static std::unique_ptr<WhenShown> answerPicker(const char* picker, const QString& choice, const char* button,
                                                   QString* caption = nullptr, QString* label = nullptr) {
        // The callback runs later, while trigger() is inside the modal dialog, so it must be set
        // up before the trigger and its result kept until then. It captures by value: the choice
        // is copied, but caption and label are plain pointers whose targets have to outlive the
        // dialog.
        return std::make_unique<WhenShown>(picker, [=](QWidget& dialog) {
            if (caption) *caption = dialog.windowTitle();
            if (label) *label = findWidget<QLabel>(dialog, "ObjectLbl").text();
            findWidget<QComboBox>(dialog, "ObjectCmb").setCurrentText(choice);
            clickButton(dialog, button);
        });
    }

    // Forms are found by key, "dlgTask" plus a number that goes up with each task window opened. A
    // form of another type under that key makes the reference cast throw std::bad_cast.
    DlgTask& taskWindow(int number) {
        QWidget* form = context->openForms().Item("dlgTask" + std::to_string(number));
        if (!form) throw WidgetNotFound("no dlgTask" + std::to_string(number));
        return dynamic_cast<DlgTask&>(*form);
    }

    // Counts the rows of all users, since no USER_ID condition is added; the delete test relies on
    // this to see that another user's row survives.
    std::int32_t rowsOf(const std::string& table) {
        return ReadAppDbValue(*AppDatabaseOf(*context, nullptr), "SELECT COUNT(*) FROM [zelk_default_dbalias]." + table,
                              {})
            .toInt32();
    }

    std::unique_ptr<JobStore> store;
};

// Only "weekly" gets a task. Choosing "nightly" must therefore give an empty window offering
// Submit, and choosing "weekly" one filled from the stored task and offering Update.
TEST_F(TaskCommandsTest, SubmitJobOpensTheTaskWindowOnTheChosenJob) {
    store->insertBatchJob("nightly", "WRITE x");
    store->insertBatchJob("weekly", "WRITE y");
    store->insertTask("weekly", "weekly.log", "INACTIVE", automation::DateSerial(2030, 1, 2));
    ASSERT_TRUE(item("mnuSubmitJob").isEnabled());

    QString caption;
    QString label;
    auto answer = answerPicker("DlgGetJobItem", "nightly", "OkCmd", &caption, &label);
    trigger("mnuSubmitJob");
    EXPECT_EQ(caption, "Submit Job");
    EXPECT_EQ(label, "Select Job to Submit");
    DlgTask& fresh = taskWindow(1);
    EXPECT_TRUE(fresh.isVisible());
    EXPECT_EQ(fresh.JobNameCombo().currentText(), "nightly");
    EXPECT_EQ(findWidget<QPushButton>(fresh, "ApplyCmd").text(), "Submit");

    answer = answerPicker("DlgGetJobItem", "weekly", "OkCmd");
    trigger("mnuSubmitJob");
    // The first window is still open, so this one is number 2.
    DlgTask& loaded = taskWindow(2);
    EXPECT_EQ(findWidget<QPushButton>(loaded, "ApplyCmd").text(), "Update");
    EXPECT_EQ(findWidget<QLineEdit>(loaded, "LogFileText").text(), "weekly.log");
    EXPECT_EQ(findWidget<QComboBox>(loaded, "StatusCombo").currentText(), "INACTIVE");

    // Leaving the picker by Exit must open nothing; the next window would have been dlgTask3.
    answer = answerPicker("DlgGetJobItem", "nightly", "ExitCmd");
    trigger("mnuSubmitJob");
    EXPECT_FALSE(context->openForms().Exists("dlgTask3"));
}

TEST_F(TaskCommandsTest, SubmitJobWithoutJobsSaysSoAndOpensNothing) {
    ui->expectMessage("No Job to edit.");
    trigger("mnuSubmitJob");
    EXPECT_FALSE(context->openForms().Exists("dlgTask1"));
}

// Without a registered user, Task Management and Submit Job say why they open nothing; the
// hidden items do nothing.
TEST_F(TaskCommandsTest, WithoutARegisteredUserNoCommandOpensAWindow) {
    // A job is stored so that the refusal can only come from the missing user and not from an
    // empty job list.
    store->insertBatchJob("nightly", "WRITE x");
    context->setUserId("");
    // The commands open different kinds of window, so the number of open forms is compared instead
    // of looking for one name.
    const std::size_t openBefore = context->openForms().Count();
    const struct {
        const char* item;
        bool told;
    } items[] = {{"mnuSubmitJob", true},     {"mnuTask", true},      {"task", true},
                 {"mnuDeleteTask", false},   {"mnuEditTask", false}, {"mnuViewTaskRes", false},
                 {"mnuDeleteTaskRes", false}};
    // Verifying inside the loop ties each expected message to the item just triggered; a check
    // after the loop could not tell which command had stayed silent.
    for (const auto& item : items) {
        SCOPED_TRACE(item.item);
        if (item.told) ui->expectMessageContaining("No registered user is logged on");
        trigger(item.item);
        ui->verify();
    }
    EXPECT_EQ(context->openForms().Count(), openBefore);
}

TEST_F(TaskCommandsTest, TheHiddenTaskItemsStayHiddenAndWorkOnTheUsersRows) {
    for (const char* name : kHiddenItems) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(item(name).isVisible());
    }
    // a hidden action is disabled as well: its entry is what the program fills
    for (const char* entry : {"doDeleteTask", "doEditTask", "doViewTaskResult", "doDeleteTaskResult"})
        EXPECT_TRUE(main->entries().has(entry)) << entry;
    // Each table gets three rows: two of user 1 and one of user 2 that shares the name Bob's. The
    // doubled quote is SQL's way to write one quote inside a literal.
    for (const char* table : {"JOB_ORDER", "JOB_RESULT"})
        for (const char* row : {"(1, 'Bob''s')", "(1, 'other')", "(2, 'Bob''s')"})
            WriteAppDb(
                *AppDatabaseOf(*context, nullptr),
                std::string("INSERT INTO [zelk_default_dbalias].") + table + " (USER_ID, JOB_NAME) VALUES " + row, {});

    // The picker lists the name with a single quote, and the command has to double it again in its
    // statement and limit the rows to user 1.
    ui->expectMessage("SELECT * FROM [zelk_default_dbalias].JOB_ORDER WHERE USER_ID=1 AND JOB_NAME='Bob''s'");
    auto answer = answerPicker("DlgGetItem", "Bob's", "OkCmd");
    trigger("mnuEditTask");
    ui->verify();
    ui->expectMessage("SELECT * FROM [zelk_default_dbalias].JOB_RESULT WHERE USER_ID=1 AND JOB_NAME='other'");
    answer = answerPicker("DlgGetItem", "other", "OkCmd");
    trigger("mnuViewTaskRes");
    ui->verify();

    // the delete picker stays open for the next name: Exit ends it
    QString caption;
    answer = std::make_unique<WhenShown>("DlgDelete", [&](QWidget& dialog) {
        caption = dialog.windowTitle();
        findWidget<QComboBox>(dialog, "ObjectCmb").setCurrentText("Bob's");
        clickButton(dialog, "DeleteCmd");
        clickButton(dialog, "ExitCmd");
    });
    trigger("mnuDeleteTask");
    EXPECT_EQ(caption, "Delete Task");
    EXPECT_EQ(rowsOf("JOB_ORDER"), 2);  // the other user's row of that name stays
    // Deleting a task removes its order only: JOB_ORDER goes from 3 rows to 2, while the results
    // keep all 3.
    EXPECT_EQ(rowsOf("JOB_RESULT"), 3);
}

}  // namespace
