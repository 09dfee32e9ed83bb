// The Job menu of the main window with the program's own entries, clicked as a user does on a
// fresh application database: its items enabled, Edit Job opening the editor of each kind of
// job (the copy-database wizard for a copy job), Delete Job, the pickers' messages when there
// is no job, and nothing at all for a user without a registration.

#include "app/program.h"

#include "core/jobs/job_store.h"
#include "jobs/dlg_batch_job.h"
#include "jobs/dlg_data_trans.h"
#include "jobs/dlg_validation.h"
#include "jobs/tests/job_windows_fixture.h"

#include "core/copyplan/copy_plan.h"

#include "common/store/app_db_statements.h"
#include "common/testing/when_shown.h"

#include "automation/vb_text.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// The fixture gives each test a main window with the entries of LaterParts() and a JobStore on the
// application database of the same context. A job saved through the store is therefore what the
// menu commands find, and a job deleted in a dialog is missing from store->jobNames().
class JobMenuTest : public JobWindowsFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because main and context, used on the next lines, belong to
        // it.
        JobWindowsFixture::SetUp();
        main->setEntries(LaterParts());
        // User "1" is the owner throughout: the store, the copy plan and the USER_ID of the row
        // written by hand must agree, or the pickers would not list the saved jobs together.
        store = std::make_unique<JobStore>(AppDatabaseOf(*context, nullptr), "1");
        InitCopyDB("1");
    }
    void TearDown() override {
        // The plan is reached through the free function CopyJob() and is no member of the fixture,
        // so it is initialised again here with an empty user instead of being left with user "1".
        InitCopyDB("");
        JobWindowsFixture::TearDown();
    }

    // One job of each kind.
    void saveJobsOfEveryKind() {
        store->insertDataTransJob({"compare job", "COMPARE_DATA", 0, "[A].s", "id*", "", "[B].t", "id*", "", "", {}});
        store->insertValidationJob({0, "check job", "VALIDATION", "[A].t", "ID"});
        store->insertBatchJob("batch job", "WRITE hello");
        // The copy job names this one alias as both source and target, so a single file is enough
        // and the wizard's plan later reads "src>src".
        const std::string file = makeSqliteFile("copy-source.db", {"CREATE TABLE t (id INTEGER)"});
        engine->AddDbAlias("src", file);
        // The copy job is written straight into COPY_DB, while the other three go through the
        // store. The values follow the column list, in which the target alias stands before the
        // source alias.
        WriteAppDb(*AppDatabaseOf(*context, nullptr),
                   "INSERT INTO [zelk_default_dbalias].COPY_DB (USER_ID, JOB_NAME, TGT_DB_ALIAS, SRC_DB_ALIAS) "
                   "VALUES (?, ?, ?, ?)",
                   {automation::Variant(std::int32_t{1}), automation::Variant("copy job"), automation::Variant("src"),
                    automation::Variant("src")});
    }

    // Edit Job with the job chosen in its picker.
    void editJob(const QString& name) {
        // The handler has to exist before the menu item is triggered, because it answers the
        // picker while trigger() is still running; fired() is checked as soon as that call
        // returns.
        WhenShown picker("DlgGetJobItem", [name](QWidget& window) {
            findWidget<QComboBox>(window, "ObjectCmb").setCurrentText(name);
            clickButton(window, "OkCmd");
        });
        trigger("mnuEditJob");
        EXPECT_TRUE(picker.fired());
    }

    template <typename Window>
    Window& registered(const std::string& key) {
        // A missing form throws WidgetNotFound and a form of another class throws std::bad_cast
        // from the reference cast, so a wrong editor fails the test and the caller never gets an
        // unusable reference.
        QWidget* form = context->openForms().Item(key);
        if (!form) throw WidgetNotFound("no " + key);
        return dynamic_cast<Window&>(*form);
    }

    std::unique_ptr<JobStore> store;
};

TEST_F(JobMenuTest, EveryJobItemWithAFilledEntryIsEnabled) {
    const ProgramEntries& entries = main->entries();
    struct Item {
        const char* name;
        const char* entry;
    };
    // Two entries appear twice because two menu items lead to each: OpenValidationJob and
    // doNewCopyDbJob.
    const Item items[] = {
        {"mnuNewValidation", "OpenValidationJob"}, {"mnuNewDataTrans", "OpenDataTransJob"},
        {"mnuNewBatch", "OpenBatchJob"},           {"mnuNewClone", "doNewCopyDbJob"},
        {"mnuDeleteJob", "doDeleteJob"},           {"mnuEditJob", "doEditJob"},
        {"mnuOldCopyDB", "doEditCopyDbJob"},       {"mnuDataComp", "DoDataService"},
        {"mnuValidation", "OpenValidationJob"},    {"mnuCopyDB", "doNewCopyDbJob"},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        EXPECT_TRUE(entries.has(item.entry));
        auto* action = main->findChild<QAction*>(QLatin1String(item.name));
        // A missing action must end the test here, since the next lines dereference the pointer.
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled());
        EXPECT_EQ(action->toolTip().toStdString().find("Not available"), std::string::npos);
    }
    // No item in the table above leads to this entry, so it is checked on its own.
    EXPECT_TRUE(entries.has("EditCopyDbJob"));
}

TEST_F(JobMenuTest, EditJobOpensTheEditorOfTheTableThatHoldsTheJob) {
    saveJobsOfEveryKind();

    editJob("compare job");
    EXPECT_EQ(registered<DlgDataTrans>("DlgDataTrans1").openedJobName(), "compare job");

    editJob("CHECK JOB");  // typed in another case: the job's table is found all the same
    auto& validation = registered<DlgValidation>("DlgValidation1");
    // The window may show the name as typed or as stored; both spellings pass. The table name
    // below proves that the stored job was really loaded.
    EXPECT_TRUE(automation::equalsNoCase(validation.loadedJobName(), "check job")) << validation.loadedJobName();
    EXPECT_EQ(findWidget<QLineEdit>(validation, "TableTxt").text(), "[A].t");

    editJob("batch job");
    auto& batch = registered<DlgBatchJob>("DlgBatchJob1");
    EXPECT_TRUE(batch.isVisible());
    EXPECT_EQ(findWidget<QLineEdit>(batch, "JobNameTxt").text(), "batch job");

    // The plan is read while the wizard is open and copied out, to be compared after the wizard
    // has closed. If the wizard never appears, the string stays empty and the comparison fails
    // too.
    std::string planned;
    WhenShown wizard("DlgCopyDB2", [&planned](QWidget& window) {
        planned = CopyJob().jname + ": " + CopyJob().srcAlias + ">" + CopyJob().tgtAlias;
        window.close();
    });
    editJob("copy job");
    EXPECT_TRUE(wizard.fired());
    EXPECT_EQ(planned, "copy job: src>src");
}

TEST_F(JobMenuTest, DeleteJobDeletesThePickedJobs) {
    saveJobsOfEveryKind();
    // One showing of the dialog serves both deletions: it stays open after DeleteCmd, so the
    // second job can be picked in the same list, and ExitCmd ends it.
    WhenShown picker("DlgDeleteJob", [](QWidget& window) {
        findWidget<QComboBox>(window, "ObjectCmb").setCurrentText("batch job");
        clickButton(window, "DeleteCmd");
        findWidget<QComboBox>(window, "ObjectCmb").setCurrentText("copy job");
        clickButton(window, "DeleteCmd");
        clickButton(window, "ExitCmd");
    });
    trigger("mnuDeleteJob");
    EXPECT_TRUE(picker.fired());
    // The batch job and the copy job lived in different tables, and both are gone from the store's
    // list; the other two keep their order.
    EXPECT_EQ(store->jobNames(), std::vector<std::string>({"compare job", "check job"}));
}

TEST_F(JobMenuTest, WithoutAJobThePickersSaySoAndNothingOpens) {
    ui->expectMessage("No Job to edit.");
    trigger("mnuEditJob");
    // Each message is announced just before the command that should raise it, so the two commands
    // cannot swap their texts unnoticed.
    ui->expectMessage("No Job to delete.");
    trigger("mnuDeleteJob");
    ui->verify();
    EXPECT_EQ(context->openForms().Count(), 0u);
}

TEST_F(JobMenuTest, WithoutARegisteredUserTheCommandsDoNothing) {
    saveJobsOfEveryKind();
    // The user is cleared only after the jobs are saved, so the commands have jobs they could
    // offer and the missing user is the one reason for their silence.
    context->setUserId("");
    for (const char* item : {"mnuEditJob", "mnuDeleteJob"}) {
        SCOPED_TRACE(item);
        // Both dialogs are watched for either item. A dialog that did appear would be closed by
        // its handler and reported through fired(), and would not leave the test waiting for a
        // user.
        WhenShown edit("DlgGetJobItem", [](QWidget& window) { window.close(); });
        WhenShown remove("DlgDeleteJob", [](QWidget& window) { window.close(); });
        trigger(item);
        // A dialog whose opening was merely queued gets its chance to appear before the checks.
        QCoreApplication::processEvents();
        EXPECT_FALSE(edit.fired());
        EXPECT_FALSE(remove.fired());
    }
    ui->verify();  // no message either
    EXPECT_EQ(store->jobNames().size(), 4u);
}

}  // namespace
